/*
 * Draws and runs a combo box whose text lives either in a child edit or, for the list styles, in a
 * field of its own, and whose items live in a pop-up list box. Button, key and wheel input ends in
 * SetDroppedDown, SetItemIndex or Complete, which keep text and list index in step. While a list
 * is open, a mouse hook on the thread closes it on clicks outside. FChangeLock tells the code's
 * own text changes from the user's. SetDroppedDown and the list's Close call each other, and
 * FDroppedDown, set before the call, ends that loop.
 */
#include "rtl/xp/XPCombo.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Clock.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "platform/Window.h"
#include "rtl/xp/Startup.h"
#include "rtl/xp/XPThemeParts.h"

namespace qw {

namespace {

// Set as the last step of Popup and cleared first in Close, so the hook sees a list only once it
// is fully shown. One list at a time can be held here.
TXPPopupListBox* GActivePopup = nullptr;
HHOOK GPopupMouseHook = 0;

/// Every mouse message of the thread while a list is open: a press or release outside the list
/// closes it, noting whether it fell in the combo's window.
LRESULT PopupMouseProc(int Code, WPARAM W, LPARAM L) {
  // Close sets the global handle to 0, so the handle is kept here for the CallNextHookEx at the
  // end.
  const HHOOK Hook = GPopupMouseHook;
  if (Code >= 0 && GActivePopup) {
    const auto* M = reinterpret_cast<const MOUSEHOOKSTRUCT*>(L);
    const bool Button = W == WM_LBUTTONDOWN || W == WM_LBUTTONUP || W == WM_NCLBUTTONDOWN || W == WM_NCLBUTTONUP;
    TRect ListRect;
    GetWindowRect(GActivePopup->Handle(), &ListRect);
    if (Button && !ListRect.Contains(M->pt)) {
      TXPPopupListBox* List = GActivePopup;
      TXPCustomComboBox* Combo = List->Combo();
      TRect ComboRect;
      GetWindowRect(Combo->Handle(), &ComboRect);
      // Close comes before the note because the combo's button click is still to come: the hook
      // sees the press before the combo's window does.
      List->Close(false);
      // Only a press on what opens the list (the button; all of a list-style combo) may turn the
      // click that follows into a close; a press elsewhere in the combo leaves the next one free.
      Combo->NoteClosingClick(ComboRect.Contains(M->pt) &&
                              (Combo->IsListStyle() || Combo->ButtonRect().Contains(Combo->ScreenToClient(M->pt))));
    }
  }
  // The next hook always hears of the message.
  return CallNextHookEx(Hook, Code, W, L);
}

}  // namespace


// The accessors and defaults are given here with every property unpublished, so that a descendant
// such as TXPComboBox publishes one by its name alone. The Message entries route window messages
// to the handlers below.
QW_PUBLISHED(TXPCustomComboBox, "XPCombo",
             Property("AutoComplete", &TXPCustomComboBox::AutoComplete, &TXPCustomComboBox::SetAutoComplete)
                 .Default(true)
                 .Unpublished(),
             Property("AutoCompleteDelay", &TXPCustomComboBox::AutoCompleteDelay,
                      &TXPCustomComboBox::SetAutoCompleteDelay)
                 .Default(500)
                 .Unpublished(),
             Property("AutoDropDown", &TXPCustomComboBox::AutoDropDown, &TXPCustomComboBox::SetAutoDropDown)
                 .Default(false)
                 .Unpublished(),
             Property("AutoDropWidth", &TXPCustomComboBox::AutoDropWidth, &TXPCustomComboBox::SetAutoDropWidth)
                 .Default(true)
                 .Unpublished(),
             Property("CaseSensitive", &TXPCustomComboBox::CaseSensitive, &TXPCustomComboBox::SetCaseSensitive)
                 .Default(true)
                 .Unpublished(),
             Property("DropDownCount", &TXPCustomComboBox::DropDownCount, &TXPCustomComboBox::SetDropDownCount)
                 .Default(8)
                 .Unpublished(),
             Property("ItemHeight", &TXPCustomComboBox::ItemHeight, &TXPCustomComboBox::SetItemHeight)
                 .Default(16)
                 .Unpublished(),
             Property("Items", &TXPCustomComboBox::Items, &TXPCustomComboBox::SetItems).Unpublished(),
             Property("ItemIndex", &TXPCustomComboBox::ItemIndex, &TXPCustomComboBox::SetItemIndex)
                 .Default(-1)
                 .Unpublished(),
             Property("ReadOnly", &TXPCustomComboBox::ReadOnly, &TXPCustomComboBox::SetReadOnly)
                 .Default(false)
                 .Unpublished(),
             Property("Sorted", &TXPCustomComboBox::Sorted, &TXPCustomComboBox::SetSorted).Default(false).Unpublished(),
             Property("Style", &TXPCustomComboBox::Style, &TXPCustomComboBox::SetStyle).NoDefault().Unpublished(),
             Event("OnChange", &TXPCustomComboBox::OnChange).Unpublished(),
             Event("OnCloseUp", &TXPCustomComboBox::OnCloseUp).Unpublished(),
             Event("OnDropDown", &TXPCustomComboBox::OnDropDown).Unpublished(),
             Event("OnSelect", &TXPCustomComboBox::OnSelect).Unpublished(),
             Message(WM_LBUTTONDOWN, &TXPCustomComboBox::WMLButtonDown),
             Message(WM_LBUTTONUP, &TXPCustomComboBox::WMLButtonUp),
             Message(WM_KILLFOCUS, &TXPCustomComboBox::WMKillFocus),
             Message(WM_SETFOCUS, &TXPCustomComboBox::WMSetFocus),
             Message(WM_MOUSEWHEEL, &TXPCustomComboBox::WMMouseWheel),
             Message(WM_KEYDOWN, &TXPCustomComboBox::WMKeyDown),
             Message(WM_CHAR, &TXPCustomComboBox::WMChar),
             Message(WM_SIZE, &TXPCustomComboBox::WMSize),
             Message(CM_WANTSPECIALKEY, &TXPCustomComboBox::CMWantSpecialKey),
             Message(CM_ENABLEDCHANGED, &TXPCustomComboBox::CMEnabledChanged))

// The order of the published names is the order form streams write them; Style comes before
// Items and ItemIndex so that a list style checks the text against the items read before it.
QW_PUBLISHED(TXPComboBox, "XPCombo", Property("Align"),
             Property("Anchors"), Property("AutoComplete"), Property("AutoCompleteDelay"), Property("AutoDropDown"),
             Property("AutoDropWidth"), Property("CaseSensitive"), Property("Color").Default(clWindow),
             Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("DropDownCount"),
             Property("Enabled"), Property("Font"), Property("ItemHeight"), Property("Style"), Property("Items"),
             Property("ItemIndex"), Property("ParentColor").Default(false), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ReadOnly"), Property("ShowHint"),
             Property("Sorted"), Property("TabOrder"), Property("TabStop").Default(true), Property("Text"),
             Property("Visible"), Event("OnChange"), Event("OnClick"), Event("OnCloseUp"),
             Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),
             Event("OnDropDown"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"),
             Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"),
             Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnSelect"),
             Event("OnStartDrag"))

QW_PUBLISHED(TXPPopupListBox, "XPCombo", Message(WM_LBUTTONDOWN, &TXPPopupListBox::WMLButtonDown),
             Message(WM_LBUTTONUP, &TXPPopupListBox::WMLButtonUp),
             Message(WM_MOUSEMOVE, &TXPPopupListBox::WMMouseMove))

// ---- The popping list

TXPPopupListBox::TXPPopupListBox(TXPCustomComboBox* ACombo) : TCustomXPListBox(ACombo), FCombo(ACombo) {
  FControlStyle.Include(csNoDesignVisible);
  SetVisible(false);
  SetTabStop(false);
  SetFrameColor(clWindowFrame);
}

// A list destroyed while open must still be closed, or the hook would go on using GActivePopup
// after the object is gone. Close works on FCombo, so the combo must still exist here.
TXPPopupListBox::~TXPPopupListBox() {
  if (GActivePopup == this) Close(false);
}

void TXPPopupListBox::CreateParams(TCreateParams& Params) {
  TCustomXPListBox::CreateParams(Params);
  // The inherited styles are replaced, not extended: the list is a top-level pop-up owned by the
  // combo's window, not a child clipped to it. WS_EX_NOACTIVATE leaves the keyboard focus with the
  // combo, which is why ComboKeyDown hands the list its keys.
  Params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = FCombo->Handle();
}

// Shows the list with its top left corner at the screen point X, Y, sized to its items and moved
// to fit the monitor. SetDroppedDown calls it after the OnDropDown event, so items filled in by
// that handler are already counted.
void TXPPopupListBox::Popup(Integer X, Integer Y) {
  TXPCustomComboBox* C = FCombo;
  // Both hint settings are saved before hints are switched off for the time the list is open;
  // Close puts them back. Popup must therefore come before the Close that restores them.
  C->FSavedShowHint = C->ShowHint();
  C->FSavedParentShowHint = C->ParentShowHint();
  C->SetShowHint(false);
  Font()->Assign(C->Font());
  Handle();
  UpdateItemHeight();
  const bool Classic = GetThemeDrawMode() == tdmClassic;
  Integer W = C->Width();
  if (C->FAutoDropWidth) {
    Integer Widest = 0;
    for (Integer I = 0; I < Count(); ++I) Widest = std::max(Widest, C->GetPopupItemWidth(I));
    if (Count() > C->FDropDownCount) Widest += XPScrollBarSize;
    Widest += 2 * (GetSystemMetrics(SM_CXBORDER) + (Classic ? 2 : 3));
    // The width is at most 400, but never less than the combo's own. For a combo 145 wide, items
    // needing 90 give 145 and items needing 620 give 400; a combo 500 wide gets a list of 500.
    W = std::max(std::min(Widest, 400), C->Width());
  }
  // At least one row, so that an empty list still has a visible body; with DropDownCount 8, three
  // items give 3 rows and twenty give 8.
  const Integer Rows = std::max(std::min(C->FDropDownCount, Count()), 1);
  // Borders plus whole rows: with a border of 1 and three rows of 16, a themed list is 2 * (1 + 1)
  // + 48 = 52 high and a classic one 50.
  Integer H = 2 * (GetSystemMetrics(SM_CYBORDER) + (Classic ? 0 : 1)) + RowHeight() * Rows;
  if (HorzScrollBar()->Parent()->Visible()) H += HorzScrollBar()->Height();
  // Kept on the monitor: moved left and up by what would reach past its edges.
  MONITORINFO Info;
  GetMonitorInfo(MonitorFromPoint({X, Y}, 2), &Info);
  // For example, X = 1800 and W = 200 on a monitor ending at 1920 reach 80 too far, so X becomes
  // 1720. A list that fits gives a negative excess, which max turns into no move.
  X -= std::max(X + W - Info.rcMonitor.Right, 0);
  Y -= std::max(Y + H - Info.rcMonitor.Bottom, 0);
  SetBounds(X, Y, W, H);
  SetWindowPos(Handle(), HWND_TOPMOST, X, Y, W, H, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetTopIndex(ItemIndex());
  SetVisible(true);
  // The index is set from the combo's text each time the list opens, without a click; text that
  // matches no item leaves nothing selected.
  SetItemIndexQuietly(C->FindExact(C->Text()));
  GActivePopup = this;
  if (!GPopupMouseHook) GPopupMouseHook = SetWindowsHookEx(WH_MOUSE, PopupMouseProc, 0, GetCurrentThreadId());
}

// Hides the list, ends the hook and updates the combo. With Accept the combo takes the current
// item's text, and an edit-style combo has it all selected; otherwise the list returns to the item
// that matches the text.
void TXPPopupListBox::Close(bool Accept) {
  if (GActivePopup == this) {
    // Cleared before anything else, so that a nested call, which comes back through
    // SetDroppedDown, skips the hook and capture steps.
    GActivePopup = nullptr;
    if (GPopupMouseHook) UnhookWindowsHookEx(GPopupMouseHook);
    GPopupMouseHook = 0;
    // A window still holding the mouse capture, for instance in a drag begun in the list, is told
    // to give it up before the list disappears.
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  }
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  SetVisible(false);
  TXPCustomComboBox* C = FCombo;
  // When the list closes itself this tells the combo, which calls Close(false) again; that inner
  // call finds FDroppedDown already false and stops there. It also sets the index by the combo's
  // text, so the Accept branch below works with the item matching that text, which Click put there
  // earlier.
  C->SetDroppedDown(false);
  if (Accept) {
    if (ItemIndex() >= 0) C->SetComboText((*Items())[ItemIndex()]);
    if (C->FStyle == csDropDown) C->FEdit->SelectAll();
  } else {
    SetItemIndexQuietly(C->FindExact(C->Text()));
  }
  C->SetShowHint(C->FSavedShowHint);
  C->SetParentShowHint(C->FSavedParentShowHint);
}

// Copies the current item's text to the combo, or clears it when there is none. The lock makes a
// Click raised during the copy return at once; Change and Select run after it is released, so
// their handlers may set the text normally.
void TXPPopupListBox::Click() {
  if (FCombo->FChangeLock > 0) return;
  ++FCombo->FChangeLock;
  FCombo->SetComboText(ItemIndex() >= 0 ? (*Items())[ItemIndex()] : AnsiString());
  --FCombo->FChangeLock;
  FCombo->Change();
  FCombo->Select();
}

// Enter and the Alt+Up or Alt+Down pair close the list and accept; Escape closes it without
// accepting. Key is set to 0 so that the caller sees it as used; the other keys go to the
// inherited list movement.
void TXPPopupListBox::KeyDown(Word& Key, TShiftState Shift) {
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && Shift.Empty()) {
    Close(Key == VK_RETURN);
    Key = 0;
    return;
  }
  if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
    Close(true);
    Key = 0;
    return;
  }
  TCustomXPListBox::KeyDown(Key, Shift);
}

void TXPPopupListBox::WMLButtonDown(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // A press on a scroll bar goes no further, so the inherited handler does not take it for a press
  // on an item.
  if (IsPointOnScrollBars(P)) return;
  InheritedMessage(TXPPopupListBox::StaticClass(), &Message);
}

void TXPPopupListBox::WMMouseMove(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (IsPointOnScrollBars(P)) return;
  // Hovering makes the item under the pointer current, without a click.
  const Integer I = ItemAtPos(P, true);
  // The comparison with the current index keeps small moves within one item from selecting it
  // again and again.
  if (I >= 0 && I < Count() && I != ItemIndex()) SelectByMouse(I);
  InheritedMessage(TXPPopupListBox::StaticClass(), &Message);
}

void TXPPopupListBox::WMLButtonUp(TMessage& Message) {
  InheritedMessage(TXPPopupListBox::StaticClass(), &Message);  // clicks: the combo takes the item
  // Checked only after the inherited handler, because the click's own event handlers may have
  // closed the list already.
  if (FCombo->FDroppedDown) Close(true);
}

// ---- The combo box

TXPCustomComboBox::TXPCustomComboBox(TComponent* AOwner) : TXPCustomControl(AOwner) {
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FControlStyle.Include(csClickEvents);
  FPopupList = new TXPPopupListBox(this);
  FPopupList->SetItemIndex(-1);
  // A new combo compares its items as CaseSensitive says.
  FPopupList->Items()->SetCaseSensitive(FCaseSensitive);
  // The edit's key events go to the same ComboKeyDown and ComboKeyPress as the combo's own window
  // messages, so both kinds of style share one set of key rules whichever control has the focus.
  FEdit = new TEdit(this);
  FEdit->SetBorderStyle(bsNone);
  FEdit->SetParent(this);
  FEdit->OnChange = TNotifyEvent(&TXPCustomComboBox::EditChanged, this);
  FEdit->OnKeyDown = TKeyEvent([this](TObject*, Word& Key, TShiftState Shift) { ComboKeyDown(Key, Shift); });
  FEdit->OnKeyPress = TKeyPressEvent([this](TObject*, WideChar& Key) { ComboKeyPress(Key); });
  PlaceEdit();
}

// The list is closed while the combo's members still exist, since Close uses them. OnChange is
// cleared so that a late change in the edit cannot call into a combo being destroyed.
TXPCustomComboBox::~TXPCustomComboBox() {
  if (GActivePopup == FPopupList) FPopupList->Close(false);
  FEdit->OnChange = nullptr;
}

// The inner edit is made by the constructor, so it is left out of the children given to a form
// stream; otherwise it would be written and then created twice on reading.
void TXPCustomComboBox::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TXPCustomControl::GetChildren([&](TComponent* C) { if (C != FEdit) Proc(C); }, Root);
}

TRect TXPCustomComboBox::ComboClientRect() {
  // Before the window exists its client area cannot be asked for, so the full bounds stand in;
  // WMSize places the edit again once there is a window.
  return HandleAllocated() ? ClientRect() : TRect(0, 0, Width(), Height());
}

TRect TXPCustomComboBox::ButtonRect() {
  const TRect C = ComboClientRect();
  // A combo narrower than a scroll bar is all button, instead of having a button that starts left
  // of its edge.
  const Integer W = std::min<Integer>(XPScrollBarSize, C.Width());
  return {C.Right - W, C.Top, C.Right, C.Bottom};
}

void TXPCustomComboBox::PlaceEdit() {
  const TRect C = ComboClientRect(), B = ButtonRect();
  // The edit ends one pixel short of the button: with the button at 124 it starts at 2 and is 121
  // wide, so it ends at 123. The max calls keep a very small combo from giving negative sizes.
  FEdit->SetBounds(C.Left + 2, C.Top + 2, std::max<Integer>(B.Left - 3, 0), std::max<Integer>(C.Height() - 4, 0));
  FEdit->SetVisible(!IsListStyle());
}

void TXPCustomComboBox::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  if (GetThemeDrawMode() == tdmClassic) Params.ExStyle |= WS_EX_CLIENTEDGE;
  else Params.Style |= WS_BORDER;
  // Keeps Paint, which fills the whole area left of the button, from drawing over the edit.
  Params.Style |= WS_CLIPCHILDREN;
}

void TXPCustomComboBox::WMSize(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  PlaceEdit();
}

// Answers the first match, so of several equal items only the first can be found from the text; -1
// when there is none.
Integer TXPCustomComboBox::FindExact(const AnsiString& Text) {
  for (Integer I = 0; I < Items()->Count(); ++I)
    if (FCaseSensitive ? (*Items())[I] == Text : SameText((*Items())[I], Text)) return I;
  return -1;
}

AnsiString TXPCustomComboBox::GetText() { return IsListStyle() ? FText : FEdit->Text(); }

// Sets the text with no check, no event and no change of the list's index; callers see to those.
// The lock is needed because setting the edit's text raises EditChanged, which would report it as
// typing.
void TXPCustomComboBox::SetComboText(const AnsiString& Value) {
  if (IsListStyle()) {
    FText = Value;
    Invalidate();
  } else {
    ++FChangeLock;
    FEdit->SetText(Value);
    --FChangeLock;
  }
}

void TXPCustomComboBox::SetTextValue(const AnsiString& Value) {
  // A list style takes only an item's text (or none).
  if (IsListStyle() && !Value.empty() && !ComponentState().Contains(csLoading) && FindExact(Value) < 0) return;
  SetComboText(Value);
  if (FChangeLock == 0) SyncListToText();
}

void TXPCustomComboBox::SyncListToText() { FPopupList->SetItemIndexQuietly(FindExact(Text())); }

void TXPCustomComboBox::EditChanged(TObject*) {
  // Changes made by the code itself hold the lock and end here; what the user types moves the list
  // to the matching item and raises the change event.
  if (FChangeLock > 0) return;
  SyncListToText();
  Change();
}

// The index is read back from the list, so the text follows what the list accepted and is cleared
// when no item is current. No event is raised here: Choose and Complete call Change and Select
// themselves.
void TXPCustomComboBox::SetItemIndex(Integer Value) {
  FPopupList->SetItemIndexQuietly(Value);
  SetComboText(FPopupList->ItemIndex() >= 0 ? (*Items())[FPopupList->ItemIndex()] : AnsiString());
}

void TXPCustomComboBox::SetStyle(TComboBoxStyle Value) {
  // Two styles are mapped to their nearest supported ones before the comparison, so asking for
  // csSimple on a csDropDown combo changes nothing.
  if (Value == csSimple) Value = csDropDown;
  if (Value == csOwnerDrawVariable) Value = csOwnerDrawFixed;
  if (Value == FStyle) return;
  // Read before FStyle changes, because Text takes its value from the edit or from FText depending
  // on the style.
  const AnsiString Old = Text();
  FStyle = Value;
  FPopupList->SetStyle(Value == csOwnerDrawFixed ? lbOwnerDrawFixed : lbStandard);
  if (IsListStyle()) {
    // A list style can only keep text that matches an item: "Red" survives when it is in the list,
    // while typed text with no match is dropped.
    const Integer I = FindExact(Old);
    FText = I >= 0 ? Old : AnsiString();
    FPopupList->SetItemIndexQuietly(I);
  } else {
    SetComboText(Old);
  }
  PlaceEdit();
  Invalidate();
}

void TXPCustomComboBox::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  FPopupList->Items()->SetCaseSensitive(Value);
}

void TXPCustomComboBox::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FEdit->SetReadOnly(Value);
}

Integer TXPCustomComboBox::GetPopupItemWidth(Integer Index) {
  // Without a window there is no canvas to measure on, so the width is 0 and the list falls back
  // to the combo's own width.
  if (Index < 0 || Index >= Items()->Count() || (*Items())[Index].empty() || !HandleAllocated()) return 0;
  Canvas()->SetFont(Font());
  return Canvas()->TextWidth((*Items())[Index]) + 4;
}

void TXPCustomComboBox::SetDroppedDown(bool Value) {
  // Turns one request to open into a close, then clears itself. ButtonClick sets it right before
  // its call, so it does not linger to block a later opening.
  if (FSuppressReopen) {
    FSuppressReopen = false;
    Value = false;
  }
  if (Value == FDroppedDown) return;
  // Set before the list is opened or closed, so that the call coming back from Close returns at
  // the comparison above.
  FDroppedDown = Value;
  if (Value) {
    DropDown();
    if (CanFocus() && !Focused() && !FEdit->Focused()) (IsListStyle() ? static_cast<TWinControl*>(this) : FEdit)->SetFocus();
    TPoint P = ClientToScreen({0, Height()});
    // In classic mode the client area starts inside the sunken edge, so the point is moved back by
    // the edge to line up with the combo's outer border.
    if (GetThemeDrawMode() == tdmClassic) P.Offset(-GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    FPopupList->Popup(P.X, P.Y);
  } else {
    FPopupList->Close(false);
    FPopupList->SetTabStop(false);
  }
  Invalidate();
  if (!FDroppedDown) CloseUp();
}

// When the press that led to this click has just closed the list, the click must not open it
// again: FSuppressReopen turns the request below into false, which equals the closed state, and
// nothing happens. The next click opens the list as usual.
void TXPCustomComboBox::ButtonClick() {
  if (ComponentState().Contains(csLoading) || FReadOnly) return;
  if (FClosedByComboClick) {
    FClosedByComboClick = false;
    FSuppressReopen = true;
  }
  SetDroppedDown(true);
}

void TXPCustomComboBox::Click() {
  TXPCustomControl::Click();
  // A click on a list-style combo works its button.
  if (IsListStyle()) ButtonClick();
}

void TXPCustomComboBox::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (CanFocus() && !Focused() && !FEdit->Focused()) (IsListStyle() ? static_cast<TWinControl*>(this) : FEdit)->SetFocus();
  // The press that closed the list matters only to the button it fell on: any other press in
  // the combo forgets it, so that the next button click opens the list.
  FButtonPressed = !IsListStyle() && ButtonRect().Contains(P);
  if (!FButtonPressed && !IsListStyle()) FClosedByComboClick = false;
}

void TXPCustomComboBox::WMLButtonUp(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // The button works only when both press and release fall on it. The answer is taken before the
  // inherited handler, whose event handlers could change the combo, and acted on after it.
  const bool Button = FButtonPressed && ButtonRect().Contains(P);
  FButtonPressed = false;
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  if (Button) ButtonClick();
}

void TXPCustomComboBox::WMSetFocus(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  // In an edit style the combo's own window does not keep the focus but passes it to the edit,
  // where the typing goes.
  if (!IsListStyle()) FEdit->SetFocus();
  Invalidate();
}

void TXPCustomComboBox::WMKillFocus(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  Invalidate();
}

void TXPCustomComboBox::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  // An open list is closed whenever the enabled state changes, so a disabled combo does not leave
  // one behind.
  SetDroppedDown(false);
  FEdit->SetEnabled(Enabled());
  Invalidate();
}

void TXPCustomComboBox::CMWantSpecialKey(TMessage& Message) {
  // Claims Enter and Escape while the list is open, so that they close the list instead of
  // pressing a dialog's default or cancel button.
  if (FDroppedDown && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) Message.Result = 1;
  else InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
}

void TXPCustomComboBox::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  Word Key = Word(Message.WParam);
  ComboKeyDown(Key, KeyDataToShiftState(Message.LParam));
}

void TXPCustomComboBox::WMChar(TMessage& Message) {
  if (DoKeyPress(Message)) return;
  WideChar Key = WideChar(Message.WParam);
  ComboKeyPress(Key);
}

// Handles a key from the combo or its edit, in order: the open list, the read-only rule, Alt+Up
// and Alt+Down for the button, then moves through the items. Key set to 0 means used; any other
// key stays for the edit.
void TXPCustomComboBox::ComboKeyDown(Word& Key, TShiftState Shift) {
  if (FDroppedDown) {
    // While the list is open it takes the keys that move in it.
    switch (Key) {
      case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_UP: case VK_DOWN:
        FPopupList->KeyDown(Key, Shift);
        return;
      default: break;
    }
  }
  if (FReadOnly) {
    // A read-only edit still lets the caret keys through so that its text can be looked over; a
    // read-only list style lets nothing through.
    if (IsListStyle() || !(Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_INSERT))
      Key = 0;
    return;
  }
  const Integer I = ItemIndex();
  auto Choose = [&](Integer Index) {
    // Limits the index to the items: with three items, 3 becomes 2 and -1 becomes 0. An empty list
    // would wrongly give 0, so Choose may run only after the Count check below.
    SetItemIndex(std::max(std::min(Index, Items()->Count() - 1), 0));
    if (!IsListStyle()) FEdit->SelectAll();
    Change();
    Select();
    Key = 0;
  };
  if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
    ButtonClick();
    Key = 0;
    return;
  }
  if (Items()->Count() == 0) return;
  switch (Key) {
    // Up from no selection (-1), from 0 or from 1 gives the first item; from 5 it gives 4.
    case VK_UP: Choose(I < 2 ? 0 : I - 1); break;
    case VK_DOWN: Choose(I + 1); break;
    // Left, Right, Home and End choose items only in the list styles; in an edit style they stay
    // with the edit to move its caret.
    case VK_LEFT: if (IsListStyle()) Choose(I < 2 ? 0 : I - 1); break;
    case VK_RIGHT: if (IsListStyle()) Choose(I + 1); break;
    case VK_END: if (IsListStyle()) Choose(Items()->Count() - 1); break;
    case VK_HOME: if (IsListStyle()) Choose(0); break;
    default: break;
  }
}

void TXPCustomComboBox::WMMouseWheel(TMessage& Message) {
  if (FReadOnly) {
    InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
    return;
  }
  if (FDroppedDown) {
    FPopupList->Perform(Message.Msg, Message.WParam, Message.LParam);
  } else if (Items()->Count() > 0) {
    // The high word is a signed distance: FF88h is -120, a turn towards the user, which acts as
    // the Down key. Without the cast to SmallInt it would read as 65416 and move up.
    const Integer Delta = SmallInt((Message.WParam >> 16) & 0xFFFF), I = ItemIndex();
    Word Key = Delta < 0 ? VK_DOWN : VK_UP;
    (void)I;
    ComboKeyDown(Key, {});
  }
  Message.Result = 1;
}

// Looks for an item beginning with Text and makes it current; true when one was found. Empty text
// clears the selection and answers false. Change and Select are raised only when the item found
// differs from the earlier one.
bool TXPCustomComboBox::Complete(const WideString& Text) {
  if (Text.empty()) {
    SetItemIndex(-1);
    Change();
    return false;
  }
  const Integer Old = ItemIndex();
  Integer Start = Old;
  if (Old == 0 && Items()->Count() > 0 && Utf8ToWide((*Items())[0]) != Text) Start = -1;
  const Integer Found = FPopupList->FindItemByPrefix(WideToUtf8(Text), false, Start);
  if (Found < 0) return false;
  SetItemIndex(Found);
  if (IsListStyle()) {
    // The search text grows only on success, so in a list style a character that matches nothing
    // is forgotten and the next one continues from the last good prefix.
    FSearchText = Text;
  } else {
    const WideString Item = Utf8ToWide((*Items())[Found]);
    // The item's own text, of which what was typed is the start (ignoring case).
    const WideString Whole = Item;
    // The lock keeps EditChanged quiet, so that a completion is reported once, by the Change
    // below.
    ++FChangeLock;
    FEdit->SetText(WideToUtf8(Whole));
    --FChangeLock;
    // The completed rest is selected, so that the next character replaces it.
    const Integer Typed = Integer(WideToUtf8(Text).size()), All = Integer(WideToUtf8(Whole).size());
    // With "Gr" typed and "Green" found, the selection starts at 2 and is 3 long. Lengths are
    // counted in UTF-8 bytes, the same unit ComboKeyPress uses when it cuts the edit's text at
    // SelStart.
    FEdit->SetSelStart(Typed);
    FEdit->SetSelLength(All - Typed);
  }
  if (Found != Old) {
    Change();
    Select();
    if (IsListStyle()) Click();
  }
  return true;
}

void TXPCustomComboBox::ComboKeyPress(WideChar& Key) {
  if (FReadOnly) {
    Key = 0;
    return;
  }
  if (!FAutoComplete) return;
  const DWORD Now = GetTickCount();
  if (IsListStyle()) {
    // A pause of at least AutoCompleteDelay starts a new search. The unsigned subtraction stays
    // right when the tick count wraps: from FFFFFFFBh to 5 is 10.
    if (Now - FLastKeyTime >= DWORD(FAutoCompleteDelay)) FSearchText.clear();
  } else {
    FSearchText = Utf8ToWide(FEdit->Text());
  }
  FLastKeyTime = Now;
  // Completion works only at the end of the text; typing in the middle is left to the edit, since
  // replacing the whole text would lose what follows the caret.
  if (!IsListStyle() && FEdit->SelStart() + FEdit->SelLength() < Integer(FEdit->Text().size())) return;
  if (Key == VK_BACK) {
    if (!IsListStyle() && FEdit->SelLength() > 0) {
      // Removes the selected rest of a completion and deselects the item: "Green" with "een"
      // selected becomes "Gr". No new completion is tried, or the removed part would come straight
      // back.
      FEdit->SetSelText("");
      FPopupList->SetItemIndexQuietly(-1);
      Change();
    } else if (IsListStyle()) {
      if (!FSearchText.empty()) FSearchText.pop_back();
    } else {
      return;  // the edit removes the character before the caret
    }
    Key = 0;
    return;
  }
  if (Key == VK_TAB) {
    if (FAutoDropDown && FDroppedDown) SetDroppedDown(false);
    return;
  }
  if (Key == VK_ESCAPE || Key == VK_RETURN) return;
  if (FAutoDropDown && !FDroppedDown) ButtonClick();
  WideString Candidate = FSearchText;
  // The selected rest is about to be replaced, so it does not count as typed: "Green" with "een"
  // selected and a typed "e" searches for "Gre", not "Greene".
  if (!IsListStyle() && FEdit->SelLength() > 0) Candidate = Utf8ToWide(FEdit->Text().substr(0, FEdit->SelStart()));
  Candidate += Key;
  // After a completion the edit already holds the typed character, so Key is cleared to keep it
  // from being inserted twice. Without a match an edit style lets the character through, while the
  // list styles have no edit to receive it.
  if (Complete(Candidate) || FStyle == csDropDownList || FStyle == csOwnerDrawFixed) Key = 0;
}

// Draws the background, the text of a list style and the button; in an edit style the child edit
// shows the text itself. The focus colours appear only while the list is closed.
void TXPCustomComboBox::Paint() {
  HDC DC = Canvas()->Handle();
  const TRect C = ClientRect(), B = ButtonRect();
  const bool Themed = GetThemeDrawMode() != tdmClassic;
  Canvas()->Brush()->SetColor(Enabled() ? Color() : XPLightColor);
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect({C.Left, C.Top, B.Left, C.Bottom});
  if (IsListStyle()) {
    TRect T(C.Left + 2, C.Top + 2, B.Left - 2, C.Bottom - 2);
    TColor TextColor = Enabled() ? Font()->Color() : XPGrayTextColor;
    if (Focused() && !FDroppedDown) {
      Canvas()->Brush()->SetColor(XPHighlightColor);
      Canvas()->FillRect(T);
      TextColor = XPHighlightTextColor;
    }
    TRect Inner = T;
    Inner.Left += 1;
    DrawCaptionDC(DC, Inner, Utf8ToWide(FText), Font(), TextColor, taLeftJustify, tlCenter,
                  TXPDrawCaptionFlags{dcfNoPrefix}, epEndEllipsis);
    if (Focused() && !FDroppedDown) {
      TRect F = T;
      F.Inflate(1, 1);
      ::qw::DrawFocusRect(DC, F);
    }
  }
  if (Themed) {
    // The disabled look wins over the open one, and an enabled, closed combo has the plain look.
    const Integer Look = !Enabled() ? 3 : FDroppedDown ? 2 : 0;
    xp::DrawThemeScrollArrow(DC, B, 1, Look);
  } else {
    TRect R = B;
    DrawFrameControl(DC, R, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (FDroppedDown ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  }
}

// Registering the class lets form streams create a TXPComboBox from its name.
void Initialize_XPCombo() { RegisterClasses({TXPComboBox::StaticClass()}); }

}  // namespace qw
