// The Unicode drop-down combo of the grid's drop-down and pick cells, and its pop-up list.
#include "controls/GridCombo.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/ClassRegistry.h"
#include "base/Hooks.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/TreeList.h"
#include "controls/Utils.h"

namespace qw {

// The list handles key messages although it is the combo that gets the focus: while the list is
// open, TXPDXCustomComboBox::WndProc passes each keyboard message on with Perform, and these
// handlers either use it or call the combo's KeyDown or KeyPress.
QW_PUBLISHED(TXPDXPopupListBox, "XPDXCombo", Message(WM_LBUTTONDOWN, &TXPDXPopupListBox::WMLButtonDown),
             Message(WM_MOUSEMOVE, &TXPDXPopupListBox::WMMouseMove), Message(WM_KEYDOWN, &TXPDXPopupListBox::WMKeyDown),
             Message(WM_SYSKEYDOWN, &TXPDXPopupListBox::WMSysKeyDown), Message(WM_CHAR, &TXPDXPopupListBox::WMChar),
             Message(CM_WANTSPECIALKEY, &TXPDXPopupListBox::CMWantSpecialKey))
QW_PUBLISHED(TXPDXCustomComboBox, "XPDXCombo", Message(CM_ENABLEDCHANGED, &TXPDXCustomComboBox::CMEnabledChanged),
             Message(WM_SETFOCUS, &TXPDXCustomComboBox::WMSetFocus),
             Message(WM_KILLFOCUS, &TXPDXCustomComboBox::WMKillFocus),
             Message(CM_WANTSPECIALKEY, &TXPDXCustomComboBox::CMWantSpecialKey),
             Message(WM_SETTEXT, &TXPDXCustomComboBox::WMSetText),
             Message(WM_MOUSEWHEEL, &TXPDXCustomComboBox::WMMouseWheel))
QW_CLASS_IMPL(TXPDXCombobox, "XPDXCombo")
QW_CLASS_IMPL(TdxInplaceTreeListDropDownEditW, "XPDXCombo")
QW_CLASS_IMPL(TdxInplaceTreeListPickEditW, "XPDXCombo")

namespace {

// A list-style combo starts a new search when keys come further apart than this.
constexpr DWORD cSearchRestart = 499;

// The length test comes first, so an item shorter than the prefix never matches. An empty prefix
// would match every item; FindAndComplete turns that case away before it searches.
bool StartsWithNoCase(const WideString& Item, const WideString& Prefix) {
  return Item.size() >= Prefix.size() && WideCompareText(Item.substr(0, Prefix.size()), Prefix) == 0;
}

}  // namespace

// ---- The pop-up list

TXPDXPopupListBox::TXPDXPopupListBox(TXPDXCustomComboBox* ACombo) : TXPCustomPopupListBox(ACombo), FCombo(ACombo) {}

TXPDXPopupListBox::~TXPDXPopupListBox() {
  if (IsOpenList()) CloseUp(false);
}

void TXPDXPopupListBox::CreateParams(TCreateParams& Params) {
  TXPCustomPopupListBox::CreateParams(Params);
  // With CS_SAVEBITS the system keeps the screen image the window covers and can restore it on
  // closing, which spares the windows below a repaint.
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TXPDXPopupListBox::PressedOutside(TPoint, bool InCombo) {
  CloseUp(false);
  // ButtonClick reads this note when the mouse button is released. A press elsewhere passes false,
  // which also clears a note left from before.
  FCombo->NoteClosingClick(InCombo);
}

void TXPDXPopupListBox::Popup(Integer X, Integer Y) {
  TXPDXCustomComboBox* C = FCombo;
  SetParentFont(true);
  Font()->Assign(C->Font());
  if (C->HotTrack()) Font()->SetStyle(Font()->Style() - TFontStyles{fsUnderline});
  Handle();
  UpdateItemHeight();
  Integer W = C->Width();
  // The automatic width is the widest item plus scroll bar and borders, cut to 400, raised to the
  // combo's width and widened by 8. With borders of 1, a scroll bar of 17, a combo of 120 and a
  // widest item of 150 in a list that scrolls: 150 + 17 + 2 + 4 = 173, so 181. A combo 500 wide
  // gives 508, since the cut at 400 comes before the combo's width is applied.
  if (C->FAutoDropWidth) {
    Integer Widest = 0;
    Canvas()->Font()->Assign(Font());
    for (Integer I = 0; I < Count(); ++I) {
      const AnsiString& S = (*Items())[I];
      if (S.empty()) continue;
      TRect R;
      DrawText(Canvas()->Handle(), S.data(), Integer(S.size()), &R, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      Widest = std::max(Widest, R.Width());
    }
    if (Count() > C->FDropDownCount) Widest += XPScrollBarSize;
    Widest += 2 * GetSystemMetrics(SM_CXBORDER) + 4;
    W = std::max(std::min(Widest, 400), C->Width()) + 8;
  }
  // Kept inside the work area of the monitor that holds the point.
  ShowAt(X, Y, W, C->FDropDownCount, 0, true);
  // The row follows the combo's text each time the list opens; a text that is no item gives -1, so
  // no row is selected.
  SetItemIndexQuietly(C->IndexOfText());
  StartWatching();
}

// CloseUp and SetDroppedDown call each other, and either may start. The recursion ends because
// SetDroppedDown stores FDroppedDown before it calls here, so the nested SetDroppedDown(false)
// finds nothing to change. When closing starts here, OnCloseUp has already run, from within
// SetDroppedDown, by the time an accepted item's text is put into the combo.
void TXPDXPopupListBox::CloseUp(bool Accept) {
  StopWatching();
  if (HandleAllocated())
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  SetVisible(false);
  TXPDXCustomComboBox* C = FCombo;
  C->SetDroppedDown(false);
  if (Accept) {
    if (ItemIndex() >= 0) C->SetUnicodeText(Utf8ToWide((*Items())[ItemIndex()]));
    C->CreateCaret();
    if (C->FStyle == csDropDown) C->SelectAll();
  } else {
    // Moving the mouse over the rows changes the current index, and the combo's ItemIndex is this
    // same index. A cancelled list must therefore return to the item of the text, or the combo
    // would report a row nobody chose.
    ++C->FChangeLock;
    TScopeExit Unlock([&] { --C->FChangeLock; });
    SetItemIndexQuietly(C->IndexOfText());
  }
}

void TXPDXPopupListBox::Click() {
  TXPDXCustomComboBox* C = FCombo;
  {
    // The inner block releases the lock before Change and Select run, so their handlers work with
    // an unlocked combo. With no current row the text becomes empty.
    ++C->FChangeLock;
    TScopeExit Unlock([&] { --C->FChangeLock; });
    C->SetUnicodeText(ItemIndex() >= 0 ? Utf8ToWide((*Items())[ItemIndex()]) : WideString());
  }
  C->Change();
  C->Select();
}

void TXPDXPopupListBox::KeyDown(Word& Key, TShiftState Shift) {
  // Only the plain keys close the list; with Shift, Ctrl or Alt held they go to the inherited
  // handler. Setting Key to 0 marks the key as used up.
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && (Shift * TShiftState{ssShift, ssCtrl, ssAlt}).Empty()) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
    return;
  }
  TCustomXPListBox::KeyDown(Key, Shift);
}

void TXPDXPopupListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomXPListBox::MouseUp(Button, Shift, X, Y);
  // The release accepts the row; the press in WMLButtonDown only selects it. FDroppedDown is read
  // after the inherited call, so a list that was closed during that call is not closed a second
  // time.
  if (Button == mbLeft && FCombo->FDroppedDown) CloseUp(true);
}

void TXPDXPopupListBox::WMLButtonDown(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (IsPointOnScrollBars(P)) return;
  InheritedMessage(TXPDXPopupListBox::StaticClass(), &Message);
  const Integer I = ItemAtPos(P, true);
  if (I >= 0) SetItemIndex(I);
}

void TXPDXPopupListBox::WMMouseMove(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (!IsPointOnScrollBars(P)) {
    const Integer I = ItemAtPos(P, true);
    // The row under the pointer becomes current, so that a release takes it. The comparison with
    // ItemIndex keeps moves within one row from selecting it again.
    if (I >= 0 && I < Count() && I != ItemIndex()) SetItemIndexQuietly(I);
  }
  InheritedMessage(TXPDXPopupListBox::StaticClass(), &Message);
}

void TXPDXPopupListBox::WMKeyDown(TMessage& Message) {
  switch (Message.WParam) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: InheritedMessage(TXPDXPopupListBox::StaticClass(), &Message); return;
    default: {
      // Every other key edits the combo's text.
      Word Key = Word(Message.WParam);
      // This has to be a direct method call. A key message sent to the combo would be passed
      // straight back by its WndProc while the list is open, and the two would recurse without
      // end. WMChar calls KeyPress for the same reason.
      FCombo->KeyDown(Key, KeyDataToShiftState(Message.LParam));
    }
  }
}

void TXPDXPopupListBox::WMSysKeyDown(TMessage& Message) {
  // Alt with an arrow closes the list and takes the row, the counterpart of
  // TXPDXCustomComboBox::KeyDown, where the same keys press the button of a closed combo.
  if (Message.WParam == VK_UP || Message.WParam == VK_DOWN) {
    CloseUp(true);
    return;
  }
  InheritedMessage(TXPDXPopupListBox::StaticClass(), &Message);
}

void TXPDXPopupListBox::WMChar(TMessage& Message) {
  WideChar Key = WideChar(Message.WParam);
  FCombo->KeyPress(Key);
}

void TXPDXPopupListBox::CMWantSpecialKey(TMessage& Message) {
  // Claims Enter and Escape so that they reach KeyDown and close the list instead of working a
  // form's default or cancel button.
  Message.Result = Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ? 1 : 0;
}

// ---- The combo

TXPDXCustomComboBox::TXPDXCustomComboBox(TComponent* AOwner) : TXPDXCustomButtonEdit(AOwner) {
  FList = new TXPDXPopupListBox(this);
  FList->SetItemIndex(-1);
  FList->SetParent(this);
  // The items and CaseSensitive are one setting: the item list's, off at first.
  FList->Items()->SetCaseSensitive(false);
  FButton2 = new TXPDXEditButton(this);
  FButton2->SetLeft(Width());
  FButton2->SetAlign(alRight);
  FButton2->SetParent(this);
  FButton2->OnClick = TNotifyEvent(&TXPDXCustomComboBox::Button2Clicked, this);
  // Needs FButton2, so it can only run once the second button exists.
  SetButtonVisibility();
  FAutoDropWidth = true;
}

TXPDXCustomComboBox::~TXPDXCustomComboBox() {
  // CloseUp calls back into the combo (SetDroppedDown, IndexOfText), so an open list is closed
  // here, while the combo's own members still exist.
  if (FList->IsOpenList()) FList->CloseUp(false);
}

bool TXPDXCustomComboBox::CaseSensitive() const { return FList->Items()->CaseSensitive(); }

void TXPDXCustomComboBox::SetCaseSensitive(bool Value) {
  if (CaseSensitive() != Value) FList->Items()->SetCaseSensitive(Value);
}

void TXPDXCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // A list style cannot keep a free text: when no item is current and the text matches none, it is
  // emptied. A text that equals an item stays.
  if (IsListStyle() && ItemIndex() < 0 && IndexOfText() < 0) SetUnicodeText(WideString());
  Invalidate();
}

void TXPDXCustomComboBox::SetPickList(const TStrings* AItems, bool ASorted, bool ACaseSensitive) {
  // Cells of kind ekDropDown may only choose from the items; other kinds get csDropDown and accept
  // typed text as well.
  SetStyle(EditKind() == ekDropDown ? csDropDownList : csDropDown);
  FList->Items()->Assign(const_cast<TStrings*>(AItems));
  SetSorted(ASorted);
  SetCaseSensitive(ACaseSensitive);
}

Integer TXPDXCustomComboBox::IndexOfItem(const AnsiString& S) {
  // Letter case counts exactly as CaseSensitive says, whatever order the list sorts in.
  TStrings* L = FList->Items();
  // The first match wins, so of duplicates, or of items differing only in case while CaseSensitive
  // is off, the lower index is returned.
  for (Integer I = 0; I < L->Count(); ++I)
    if (CaseSensitive() ? (*L)[I] == S : AnsiSameText((*L)[I], S)) return I;
  return -1;
}

// The items are held as UTF-8 and the text as wide characters, so the text is converted before it
// is compared.
Integer TXPDXCustomComboBox::IndexOfText() { return IndexOfItem(WideToUtf8(UnicodeText())); }

void TXPDXCustomComboBox::SetTextValue(const AnsiString& Value) {
  // A list shows only its items: a text chooses the item, or empties the combo.
  if (FStyle == csDropDownList) SetItemIndex(IndexOfItem(Value));
  else TXPDXCustomButtonEdit::SetTextValue(Value);
}

void TXPDXCustomComboBox::SetItemIndex(Integer Value) {
  FList->SetItemIndex(Value);
  // The index is read back from the list instead of using Value, so the text agrees with what the
  // list really made current; -1 empties it.
  const Integer I = FList->ItemIndex();
  SetUnicodeText(I >= 0 ? Utf8ToWide((*Items())[I]) : WideString());
}

void TXPDXCustomComboBox::SetShowButton2(bool Value) {
  if (FShowButton2 == Value) return;
  FShowButton2 = Value;
  SetButtonVisibility();
  Invalidate();
}

void TXPDXCustomComboBox::SetButtonVisibility() {
  const bool Visible = GetButtonVisible(FButton2, FShowButton2);
  if (Visible != FButton2->Visible()) {
    FButton2->SetLeft(Width());
    FButton2->SetVisible(Visible);
  }
  TXPDXCustomButtonEdit::SetButtonVisibility();
}

TRect TXPDXCustomComboBox::GetExcludeRect() {
  TRect R = TXPDXCustomButtonEdit::GetExcludeRect();
  if (FShowButton2) {
    const TRect B2 = FButton2->BoundsRect();
    // An empty rectangle must not enter the union: its zero corner would pull the result to the
    // origin and exclude nearly the whole edit. With buttons at (100,0,117,20) and (117,0,134,20)
    // the result is (100,0,134,20).
    R = R.IsEmpty() ? B2
                    : TRect(std::min(R.Left, B2.Left), std::min(R.Top, B2.Top), std::max(R.Right, B2.Right),
                            std::max(R.Bottom, B2.Bottom));
  }
  return R;
}

TRect TXPDXCustomComboBox::GetEditorBounds() {
  TRect R = TXPDXCustomButtonEdit::GetEditorBounds();
  if (FShowButton2) R.Right -= FButton2->Width();
  return R;
}

Integer TXPDXCustomComboBox::GetAutoWidth() {
  return TXPDXCustomButtonEdit::GetAutoWidth() + (FButton2->Visible() ? FButton2->Width() : 0);
}

void TXPDXCustomComboBox::CtrlEnterClick() { FButton2->Click(); }

void TXPDXCustomComboBox::Button2Clicked(TObject*) {
  if (OnButton2Click) OnButton2Click(FButton2);
  else Button2Click();
}

void TXPDXCustomComboBox::CreateHandle() {
  TXPDXCustomButtonEdit::CreateHandle();
  Button()->SetWidth(XPScrollBarSize);
  FButton2->SetWidth(XPScrollBarSize);
}

void TXPDXCustomComboBox::SetCaretPos(Integer Value) {
  // In csDropDownList the caret is pinned to 0, whatever position is asked for. KeyPress calls the
  // inherited method by name where it has to place the caret itself.
  TXPDXCustomButtonEdit::SetCaretPos(FStyle == csDropDownList ? 0 : Value);
}

void TXPDXCustomComboBox::SelectAll() {
  if (!IsListStyle()) TXPDXCustomButtonEdit::SelectAll();
}

void TXPDXCustomComboBox::CreateCaret() {
  if (!IsListStyle()) TXPDXCustomButtonEdit::CreateCaret();
}

void TXPDXCustomComboBox::DestroyCaret() {
  if (!IsListStyle()) TXPDXCustomButtonEdit::DestroyCaret();
}

void TXPDXCustomComboBox::InternalSetCursor() {
  if (!IsListStyle()) TXPDXCustomButtonEdit::InternalSetCursor();
}

void TXPDXCustomComboBox::DblClick() {
  if (!IsListStyle()) TXPDXCustomButtonEdit::DblClick();
}

void TXPDXCustomComboBox::ChangeHotFont(bool IsHot) {
  if (!FDroppedDown) TXPDXCustomButtonEdit::ChangeHotFont(IsHot);
}

void TXPDXCustomComboBox::Clear() {
  TXPDXCustomButtonEdit::Clear();
  // Clearing removes the items as well as the text; use SetItemIndex(-1) to empty the text alone.
  FList->Items()->Clear();
}

void TXPDXCustomComboBox::Click() {
  TXPDXCustomButtonEdit::Click();
  // A list style has no text to edit, so a click anywhere on it works like its button, including
  // the check for a click that has just closed the list.
  if (IsListStyle()) ButtonClick();
}

void TXPDXCustomComboBox::DrawInside(const TRect& ARect, TColor AColor, TColor AFrameColor, TColor AHLTextColor,
                                     TColor AHLColor, TColor AFontColor) {
  if (!IsListStyle() || !Focused() || FDroppedDown) {
    TXPDXCustomButtonEdit::DrawInside(ARect, AColor, AFrameColor, AHLTextColor, AHLColor, AFontColor);
    return;
  }
  // A focused list style shows its text selected, with a focus rectangle around it.
  TRect R = ARect;
  // The highlight reaches two pixels lower than the given area, and the focus rectangle lies one
  // pixel outside that: (2,2,100,18) is filled as (2,2,100,20) and framed as (1,1,101,21). A
  // transparent combo keeps its normal colours and gets only the frame.
  R.Bottom += 2;
  const bool Own = !Transparent();
  TXPDXCustomButtonEdit::DrawInside(R, Own ? AHLColor : AColor, AFrameColor, AHLTextColor, AHLColor,
                                    Own ? AHLTextColor : AFontColor);
  TRect F = R;
  F.Inflate(1, 1);
  DrawFocusRect(Canvas()->Handle(), F);
}

void TXPDXCustomComboBox::ButtonClick() {
  if (ComponentState().Contains(csLoading) || ReadOnly()) return;
  if (FClosedByComboClick) {
    // The note counts for one click. Left set, it would swallow the next click too, and the list
    // would not open.
    FClosedByComboClick = false;
    return;
  }
  SetDroppedDown(true);
}

void TXPDXCustomComboBox::SetDroppedDown(bool Value) {
  // Must come before FDroppedDown is set, because ChangeHotFont does nothing while the list is
  // open and the hot look would stay on.
  ChangeHotFont(false);
  if (FSuppressNextDrop) {
    FSuppressNextDrop = false;
    Value = false;
  }
  if (Value == FDroppedDown) return;
  // Stored before anything else is called: it stops the recursion with the list's CloseUp and lets
  // WndProc route keys to the list at once.
  FDroppedDown = Value;
  if (Value) {
    // OnDropDown runs before Popup measures and shows the list, so a handler can still fill or
    // change the items.
    DropDown();
    if (CanFocus()) SetFocus();
    const TPoint P = ClientToScreen({0, Height()});
    // The list overlaps the combo's lower edge a little: with an SM_CYEDGE of 2 it opens 3 pixels
    // above the point below the combo.
    FList->Popup(P.X, P.Y - (GetSystemMetrics(SM_CYEDGE) + 1));
  } else {
    if (FList->IsOpenList()) FList->CloseUp(false);
    FList->SetTabStop(false);
    if (CanFocus() && IsWindowVisible(Handle())) SetFocus();
  }
  Invalidate();
  if (!FDroppedDown) CloseUp();
}

bool TXPDXCustomComboBox::WantsKey(Word Key, TShiftState Shift) {
  // An open list claims every key but Tab. A closed combo still claims Up and Down, since KeyDown
  // steps through the items with them.
  if (FDroppedDown) return Key != VK_TAB;
  if (Key == VK_UP || Key == VK_DOWN) return true;
  return TXPDXCustomButtonEdit::WantsKey(Key, Shift);
}

void TXPDXCustomComboBox::WndProc(TMessage& Message) {
  // While the list is open every key goes to it.
  if (FDroppedDown && Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && FList->HandleAllocated()) {
    Message.Result = FList->Perform(Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  TXPDXCustomButtonEdit::WndProc(Message);
}

void TXPDXCustomComboBox::SelectNeighbour(Integer Delta) {
  const Integer N = Items()->Count();
  if (N == 0) return;
  // Clamping lets Home and End pass the whole count: from index 3 of 5 items, -5 gives 0 and +5
  // gives 4. With no current item (-1) either direction lands on the first. The return on an empty
  // list is required, because std::clamp is undefined when the upper bound, here -1, lies below
  // the lower. At either end nothing changes and no event is raised.
  const Integer I = std::clamp(ItemIndex() + Delta, 0, N - 1);
  if (I == ItemIndex()) return;
  SetItemIndex(I);
  Change();
  Select();
}

void TXPDXCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
  const TShiftState Keys = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  const bool AltArrow = Keys == TShiftState{ssAlt} && (Key == VK_UP || Key == VK_DOWN);
  if (ReadOnly()) {
    // A read-only combo with an edit still lets the caret move; every other key is dropped here,
    // including those that would change the item.
    if (FStyle == csDropDown &&
        (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_INSERT))
      TXPDXCustomButtonEdit::KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  if (IsListStyle()) {
    switch (Key) {
      case VK_END: SelectNeighbour(Items()->Count()); break;
      case VK_HOME: SelectNeighbour(-Items()->Count()); break;
      case VK_LEFT:
      case VK_UP:
        if (AltArrow) Button()->Click();
        else SelectNeighbour(-1);
        break;
      case VK_RIGHT:
      case VK_DOWN:
        if (AltArrow) Button()->Click();
        else SelectNeighbour(1);
        break;
      // Other keys keep their value, so the character that follows can still reach KeyPress and
      // the search.
      default: return;
    }
    Key = 0;
    return;
  }
  if (!AltArrow) TXPDXCustomButtonEdit::KeyDown(Key, Shift);
  if (AltArrow) {
    Button()->Click();
    // The plain arrow test below sees Key as the inherited handler left it, so a key that handler
    // has set to 0 does not step through the items.
    Key = 0;
  } else if (Keys.Empty() && (Key == VK_UP || Key == VK_DOWN)) {
    SelectNeighbour(Key == VK_UP ? -1 : 1);
    TXPDXCustomButtonEdit::SelectAll();
    Key = 0;
  }
}

void TXPDXCustomComboBox::KeyPress(WideChar& Key) {
  if (ReadOnly()) {
    Key = 0;
    return;
  }
  if (!FAutoComplete) {
    if (!IsListStyle()) TXPDXCustomButtonEdit::KeyPress(Key);
    return;
  }
  {
    // The edit does not insert the character itself: completion decides.
    ++FKeyLock;
    TScopeExit Unlock([&] { --FKeyLock; });
    TXPDXCustomButtonEdit::KeyPress(Key);
  }
  // The inherited handler has used up or refused the character, so there is nothing to complete.
  if (Key == 0) return;
  const WideString Text = UnicodeText();
  if (IsListStyle()) {
    const DWORD Now = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x64 it
    // gives 0x164, or 356 ms, and the search goes on.
    if (Now - FLastKeyTime > cSearchRestart) FSearchText.clear();
    FLastKeyTime = Now;
  } else {
    FSearchText = Text;
  }
  // Completion applies only when the caret or selection reaches the end of the text. In "Green"
  // with the caret at 2, 2 + 0 is less than 5, so the character is inserted normally and nothing
  // is completed.
  const bool SelectionToEnd = SelStart() + SelLength() >= Integer(Text.size());
  if (FStyle != csDropDownList && !SelectionToEnd) {
    HandleChar(Key);
    return;
  }
  if (Key == 8) {
    if (SelLength() > 0 && !IsListStyle()) {
      const Integer Start = SelStart();
      FList->SetItemIndex(-1);
      SetUnicodeText(Text.substr(0, size_t(Start)) + Text.substr(size_t(Start + SelLength())));
      TXPDXCustomButtonEdit::SetCaretPos(Start);
    } else if (IsListStyle() || Text.empty()) {
      // In a list style, Backspace shortens only the remembered search text; the shown item stays
      // until the next character searches again.
      if (!FSearchText.empty()) FSearchText.pop_back();
    } else {
      ++FChangeLock;
      {
        TScopeExit Unlock([&] { --FChangeLock; });
        FList->SetItemIndex(-1);
        const Integer Caret = CaretPos();
        if (Caret > 0) {
          SetUnicodeText(Text.substr(0, size_t(Caret - 1)) + Text.substr(size_t(Caret)));
          TXPDXCustomButtonEdit::SetCaretPos(Caret - 1);
        }
        FSearchText = UnicodeText();
      }
      Change();
    }
    Key = 0;
    return;
  }
  if (Key == 9) {
    if (FAutoDropDown && FDroppedDown) SetDroppedDown(false);
    return;
  }
  if (Key == 27) return;
  if (FAutoDropDown && !FDroppedDown) SetDroppedDown(true);
  WideString Candidate = FSearchText;
  // A selected tail is the earlier completion, not typed text, so it is left out. With "Green"
  // shown and "een" selected, typing e searches for "Gre". In a list style a character without a
  // match is forgotten, because FSearchText changes only on success.
  if (!IsListStyle() && SelLength() > 0) Candidate = Text.substr(0, size_t(SelStart()));
  Candidate += Key;
  if (FindAndComplete(Candidate)) Key = 0;
  else if (FStyle != csDropDownList) HandleChar(Key);
}

bool TXPDXCustomComboBox::FindAndComplete(const WideString& S) {
  if (S.empty()) {
    FList->SetItemIndex(-1);
    Change();
    return false;
  }
  const Integer N = Items()->Count();
  Integer Start = ItemIndex();
  // Index 0 with a different text does not mean that the first item was chosen; starting from -1
  // makes the search try that item first, not last.
  if (Start == 0 && N > 0 && UnicodeText() != Utf8ToWide((*Items())[0])) Start = -1;
  Integer Found = -1;
  for (Integer K = 1; K <= N && Found < 0; ++K) {
    // The search starts after the current item, wraps, and tries the current one last: from index
    // 3 of 5 the order is 4, 0, 1, 2, 3.
    const Integer I = ((Start + K) % N + N) % N;
    if (StartsWithNoCase(Utf8ToWide((*Items())[I]), S)) Found = I;
  }
  if (Found < 0) return false;
  const Integer Old = ItemIndex();
  FList->SetItemIndexQuietly(Found);
  const WideString Item = Utf8ToWide((*Items())[Found]);
  if (IsListStyle()) {
    FSearchText = S;
    ++FChangeLock;
    TScopeExit Unlock([&] { --FChangeLock; });
    SetUnicodeText(Item);
  } else {
    {
      ++FChangeLock;
      TScopeExit Unlock([&] { --FChangeLock; });
      // The typed characters keep their case and the item supplies the rest: "gr" with the item
      // "Green" shows "green" with the last three characters selected, so the next key replaces
      // them. The match guarantees that the item is at least as long as S.
      SetUnicodeText(S + Item.substr(S.size()));
    }
    TXPDXCustomButtonEdit::SetSelStart(Integer(S.size()));
    TXPDXCustomButtonEdit::SetSelLength(Integer(Item.size() - S.size()));
    FSearchText = S;
  }
  // Typing on within the same item raises neither event; they come only when the current index
  // moves.
  if (Found != Old) {
    Change();
    Select();
  }
  return true;
}

void TXPDXCustomComboBox::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
  SetDroppedDown(false);
  FButton2->SetEnabled(Button()->Enabled());
}

void TXPDXCustomComboBox::WMSetFocus(TMessage& Message) {
  InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
  // DrawInside paints a list style differently with focus, so gaining or losing it needs a
  // repaint.
  if (IsListStyle()) Invalidate();
}

void TXPDXCustomComboBox::WMKillFocus(TMessage& Message) {
  SetDroppedDown(false);
  InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
  if (IsListStyle()) Invalidate();
}

void TXPDXCustomComboBox::CMWantSpecialKey(TMessage& Message) {
  InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
  if (FDroppedDown && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) Message.Result = 1;
}

void TXPDXCustomComboBox::WMSetText(TMessage& Message) {
  // The guard is up while the index is being matched to the text below; a text message arriving
  // then is only stored, which keeps the two from setting each other off.
  if (FSetTextGuard > 0) {
    InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
    return;
  }
  const char* Text = reinterpret_cast<const char*>(Message.LParam);
  const AnsiString S = Text ? AnsiString(Text) : AnsiString();
  // The check is skipped while loading, when a text may arrive before its items. An empty text is
  // accepted in every style.
  if (!ComponentState().Contains(csLoading) && FStyle != csDropDown && !S.empty() && IndexOfItem(S) < 0) {
    Message.Result = 1;  // a list style shows only items
    return;
  }
  InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
  // Code that sets text and index together holds FChangeLock, so that its index is not replaced by
  // a lookup of the text.
  if (FChangeLock == 0) {
    ++FSetTextGuard;
    TScopeExit Unlock([&] { --FSetTextGuard; });
    FList->SetItemIndexQuietly(IndexOfText());
  }
}

void TXPDXCustomComboBox::WMMouseWheel(TMessage& Message) {
  if (ReadOnly()) {
    InheritedMessage(TXPDXCustomComboBox::StaticClass(), &Message);
    return;
  }
  if (FDroppedDown) {
    Message.Result = FList->Perform(Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // The wheel distance is a signed high word: 0xFF88 has to become -120, not 65416, for the
  // direction test. Each message moves one item, however large the distance.
  const SmallInt Delta = SmallInt(Message.WParamHi());
  SelectNeighbour(Delta < 0 ? 1 : -1);
  if (FStyle == csDropDown) TXPDXCustomButtonEdit::SelectAll();
  Message.Result = 1;
}

// ---- The grid's Unicode editors

TdxInplaceEdit* CreateUnicodeTreeListEditor(TdxTreeList* Owner, TdxEditKind Kind) {
  // Kinds not named here get the plain Unicode text editor, so the hook returns an editor for
  // every kind.
  switch (Kind) {
    case ekDropDown: return new TdxInplaceTreeListDropDownEditW(Owner);
    case ekPick: return new TdxInplaceTreeListPickEditW(Owner);
    case ekButton: return new TXPDXButtonEdit(Owner);
    default: return new TdxInplaceTreeListTextEditW(Owner);
  }
}

namespace {
std::unique_ptr<TScopedHooks<TGridEditorHooks>> GGridHooks;
}

void Initialize_XPDXCombo() {
  RegisterClasses({TXPTreeList::StaticClass()});
  GGridHooks =
      std::make_unique<TScopedHooks<TGridEditorHooks>>(&TGridEditorHooks::CreateEditor, &CreateUnicodeTreeListEditor);
}

// Resetting the pointer ends the hook at a defined point instead of during static destruction,
// whose order across modules is not fixed.
void Finalize_XPDXCombo() { GGridHooks.reset(); }

}  // namespace qw
