/*
 * Implements a combo box out of three parts: the combo itself, which paints the frame, the buttons
 * and the text of the list styles; an inner edit that holds the text of the editable style; and a
 * popup list that holds the items. The text decides which item is current, found by exact match.
 * Opening and closing pass through SetDroppedDown, which the list's Close also calls, so
 * FDroppedDown is what ends their mutual calls. FChangeLock keeps text written by code from being
 * reported as typing. Keys reach ComboKeyDown and ComboKeyPress both from the combo's own messages
 * and from the edit's events.
 */
#include "controls/Combo.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Clock.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/ButtonEdits.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "ui/TextEditing.h"

namespace qw {

/// The edit of the editable style; in a transparent combo it lets the parent show through.
class TXPComboEdit : public TEdit {
public:
  explicit TXPComboEdit(TXPCustomComboBox* ACombo) : TEdit(ACombo), FCombo(ACombo) {}

  void Paint(HDC DC) override {
    if (!FCombo->Transparent() || !HandleAllocated()) {
      TEdit::Paint(DC);
      return;
    }
    // Drawn once over white and once over black, each pixel tells how much of what lies behind
    // shows through it (anti-aliased text edges included): over a background G it becomes
    // Black + (White - Black) * G / 255, channel by channel.
    const TRect C = ClientRect();
    // At least one pixel each way, so that the three buffers below have a size even when the edit
    // has been squeezed to nothing.
    const int W = std::max<Integer>(C.Width(), 1), H = std::max<Integer>(C.Height(), 1);
    xp::TPixelDC Back(W, H), White(W, H), Black(W, H);
    XPPaintParentBackground(this, Back.DC());
    // The two passes may differ in the background colour alone, or the difference between them
    // would not measure transparency. The edit's own colour has to be back in place before
    // leaving.
    const TColor Own = FColor;
    FColor = clWhite;
    TEdit::Paint(White.DC());
    FColor = clBlack;
    TEdit::Paint(Black.DC());
    FColor = Own;
    // GDI may still hold drawing calls in its batch, and the loop reads the pixels directly from
    // memory, so the batch has to be carried out first.
    GdiFlush();
    for (size_t I = 0; I < size_t(W) * size_t(H); ++I) {
      DWORD Out = 0;
      // Shifts 0, 8 and 16 visit the three colour bytes; the top byte of the result stays 0.
      for (int Shift = 0; Shift < 24; Shift += 8) {
        const DWORD Wc = (White.Bits()[I] >> Shift) & 0xFF, Bc = (Black.Bits()[I] >> Shift) & 0xFF,
                    Gc = (Back.Bits()[I] >> Shift) & 0xFF;
        // The values are unsigned, so a channel that came out darker over white would wrap to a
        // huge number. It counts as fully opaque instead.
        const DWORD Through = Wc > Bc ? Wc - Bc : 0;
        // Adding 127 rounds the division to the nearest value. With Wc 191, Bc 64 and Gc 200, 127
        // parts show through: (127 * 200 + 127) / 255 is 100, and the pixel becomes 164. Plain
        // background (255 and 0) gives exactly Gc.
        Out |= std::min<DWORD>(Bc + (Through * Gc + 127) / 255, 255) << Shift;
      }
      Back.Bits()[I] = Out;
    }
    BitBlt(DC, 0, 0, W, H, Back.DC(), 0, 0, SRCCOPY);
  }

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    // A press in the text is a press elsewhere in the combo: the next button click opens the list.
    if (Button == mbLeft) FCombo->FClosedByComboClick = false;
    TEdit::MouseDown(Button, Shift, X, Y);
  }

private:
  TXPCustomComboBox* FCombo;
};

// The accessors and defaults are given here but marked Unpublished; the table of TXPComboBox below
// publishes them by name alone. WM_SYSKEYDOWN shares the handler of WM_KEYDOWN because Windows
// sends keys pressed with Alt that way, and Alt+Up and Alt+Down work the list.
QW_PUBLISHED(
    TXPCustomComboBox, "XPCombo",
    Property("AutoComplete", &TXPCustomComboBox::AutoComplete, &TXPCustomComboBox::SetAutoComplete)
        .Default(true)
        .Unpublished(),
    Property("AutoCompleteDelay", &TXPCustomComboBox::AutoCompleteDelay, &TXPCustomComboBox::SetAutoCompleteDelay)
        .Default(500)
        .Unpublished(),
    Property("AutoDropDown", &TXPCustomComboBox::AutoDropDown, &TXPCustomComboBox::SetAutoDropDown)
        .Default(false)
        .Unpublished(),
    Property("AutoDropWidth", &TXPCustomComboBox::AutoDropWidth, &TXPCustomComboBox::SetAutoDropWidth)
        .Default(true)
        .Unpublished(),
    Property("BorderStyle", &TXPCustomComboBox::BorderStyle, &TXPCustomComboBox::SetBorderStyle)
        .Default(bsSingle)
        .Unpublished(),
    Property("CharCase", &TXPCustomComboBox::CharCase, &TXPCustomComboBox::SetCharCase).Default(ecNormal).Unpublished(),
    Property("HideSelection", &TXPCustomComboBox::HideSelection, &TXPCustomComboBox::SetHideSelection)
        .Default(true)
        .Unpublished(),
    Property("ImeMode", &TXPCustomComboBox::ImeMode, &TXPCustomComboBox::SetImeMode).Default(imDontCare).Unpublished(),
    Property("ImeName", &TXPCustomComboBox::ImeName, &TXPCustomComboBox::SetImeName).Unpublished(),
    Property("MaxLength", &TXPCustomComboBox::MaxLength, &TXPCustomComboBox::SetMaxLength).Default(0).Unpublished(),
    Property("OEMConvert", &TXPCustomComboBox::OEMConvert, &TXPCustomComboBox::SetOEMConvert)
        .Default(false)
        .Unpublished(),
    Property("ShowButton", &TXPCustomComboBox::ShowButton, &TXPCustomComboBox::SetShowButton)
        .Default(true)
        .Unpublished(),
    Event("OnButtonClick", &TXPCustomComboBox::OnButtonClick).Unpublished(),
    Property("CaseSensitive", &TXPCustomComboBox::CaseSensitive, &TXPCustomComboBox::SetCaseSensitive)
        .Default(true)
        .Unpublished(),
    Property("DropDownCount", &TXPCustomComboBox::DropDownCount, &TXPCustomComboBox::SetDropDownCount)
        .Default(8)
        .Unpublished(),
    Property("ItemHeight", &TXPCustomComboBox::ItemHeight, &TXPCustomComboBox::SetItemHeight).Default(16).Unpublished(),
    Property("Items", &TXPCustomComboBox::Items, &TXPCustomComboBox::SetItems).Unpublished(),
    Property("ItemIndex", &TXPCustomComboBox::ItemIndex, &TXPCustomComboBox::SetItemIndex).Default(-1).Unpublished(),
    Property("ReadOnly", &TXPCustomComboBox::ReadOnly, &TXPCustomComboBox::SetReadOnly).Default(false).Unpublished(),
    Property("Sorted", &TXPCustomComboBox::Sorted, &TXPCustomComboBox::SetSorted).Default(false).Unpublished(),
    Property("ShowButton2", &TXPCustomComboBox::ShowButton2, &TXPCustomComboBox::SetShowButton2)
        .Default(false)
        .Unpublished(),
    Property("HotTrack", &TXPCustomComboBox::HotTrack, &TXPCustomComboBox::SetHotTrack).Default(false).Unpublished(),
    Property("Transparent", &TXPCustomComboBox::Transparent, &TXPCustomComboBox::SetTransparent)
        .Default(false)
        .Unpublished(),
    Event("OnButton2Click", &TXPCustomComboBox::OnButton2Click).Unpublished(),
    Event("OnDrawItem", &TXPCustomComboBox::GetOnDrawItem, &TXPCustomComboBox::SetOnDrawItem).Unpublished(),
    Property("Style", &TXPCustomComboBox::Style, &TXPCustomComboBox::SetStyle).NoDefault().Unpublished(),
    Event("OnChange", &TXPCustomComboBox::OnChange).Unpublished(),
    Event("OnCloseUp", &TXPCustomComboBox::OnCloseUp).Unpublished(),
    Event("OnDropDown", &TXPCustomComboBox::OnDropDown).Unpublished(),
    Event("OnSelect", &TXPCustomComboBox::OnSelect).Unpublished(),
    Message(WM_LBUTTONDOWN, &TXPCustomComboBox::WMLButtonDown), Message(WM_LBUTTONUP, &TXPCustomComboBox::WMLButtonUp),
    Message(WM_KILLFOCUS, &TXPCustomComboBox::WMKillFocus), Message(WM_SETFOCUS, &TXPCustomComboBox::WMSetFocus),
    Message(WM_MOUSEWHEEL, &TXPCustomComboBox::WMMouseWheel), Message(WM_KEYDOWN, &TXPCustomComboBox::WMKeyDown),
    Message(WM_SYSKEYDOWN, &TXPCustomComboBox::WMKeyDown), Message(WM_CHAR, &TXPCustomComboBox::WMChar),
    Message(WM_SIZE, &TXPCustomComboBox::WMSize), Message(CM_WANTSPECIALKEY, &TXPCustomComboBox::CMWantSpecialKey),
    Message(CM_ENABLEDCHANGED, &TXPCustomComboBox::CMEnabledChanged),
    Message(CM_FONTCHANGED, &TXPCustomComboBox::CMFontChanged),
    Message(CM_MOUSEENTER, &TXPCustomComboBox::CMMouseEnter), Message(CM_MOUSELEAVE, &TXPCustomComboBox::CMMouseLeave),
    Message(WM_MOUSEMOVE, &TXPCustomComboBox::WMMouseMove))

// The order of the published names is the order form streams write them; Style comes before
// Items and ItemIndex so that a list style checks the text against the items read before it.
QW_PUBLISHED(TXPComboBox, "XPCombo", Property("Align"), Property("Anchors"), Property("AutoComplete"),
             Property("AutoCompleteDelay"), Property("AutoDropDown"), Property("AutoDropWidth"),
             Property("AutoSize").Default(true), Property("BorderStyle"), Property("CaseSensitive"),
             Property("CharCase"), Property("Color").Default(clWindow), Property("Constraints"), Property("DragCursor"),
             Property("DragMode"), Property("DropDownCount"), Property("Enabled"), Property("Font"),
             Property("HideSelection"), Property("HotTrack"), Property("ImeMode"), Property("ImeName"),
             Property("ItemHeight"), Property("Style"), Property("Items"), Property("ItemIndex"), Property("MaxLength"),
             Property("OEMConvert"), Property("ParentColor").Default(false), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ReadOnly"), Property("ShowButton"),
             Property("ShowButton2"), Property("ShowHint"), Property("Sorted"), Property("TabOrder"),
             Property("TabStop").Default(true), Property("Text"), Property("Transparent"), Property("Visible"),
             Event("OnButtonClick"), Event("OnButton2Click"), Event("OnChange"), Event("OnClick"), Event("OnCloseUp"),
             Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),
             Event("OnDrawItem"), Event("OnDropDown"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"),
             Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"),
             Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnSelect"), Event("OnStartDrag"))

QW_PUBLISHED(TXPPopupListBox, "XPCombo", Message(WM_LBUTTONDOWN, &TXPPopupListBox::WMLButtonDown),
             Message(WM_LBUTTONUP, &TXPPopupListBox::WMLButtonUp), Message(WM_MOUSEMOVE, &TXPPopupListBox::WMMouseMove))

// ---- The popping list

TXPPopupListBox::TXPPopupListBox(TXPCustomComboBox* ACombo) : TXPCustomPopupListBox(ACombo), FCombo(ACombo) {}

// Close writes to the combo and may read the text of its edit, so both must still exist when an
// open list is destroyed.
TXPPopupListBox::~TXPPopupListBox() {
  if (IsOpenList()) Close(false);
}

void TXPPopupListBox::PressedOutside(TPoint ScreenPoint, bool InCombo) {
  Close(false);
  // Only a press on what opens the list (the button; all of a list-style combo) may turn the
  // click that follows into a close; a press elsewhere in the combo leaves the next one free.
  FCombo->NoteClosingClick(InCombo && FCombo->OpensList(FCombo->ScreenToClient(ScreenPoint)));
}

// Called by SetDroppedDown once FDroppedDown is set. The font and item height must be settled
// before the widths are measured and the list is shown; the hint settings changed here are put
// back by Close.
void TXPPopupListBox::Popup(Integer X, Integer Y) {
  TXPCustomComboBox* C = FCombo;
  // Both hint settings are saved before the hint is switched off for as long as the list is open.
  C->FSavedShowHint = C->ShowHint();
  C->FSavedParentShowHint = C->ParentShowHint();
  C->SetShowHint(false);
  Font()->Assign(C->Font());
  // The underline of a hot combo is a passing state of its font, so the list's copy goes without
  // it.
  if (C->FHotTrack) Font()->SetStyle(Font()->Style() - TFontStyles{fsUnderline});
  // Called for its effect: asking for the handle creates the window if there is none yet.
  Handle();
  UpdateItemHeight();
  const bool Classic = GetThemeDrawMode() == tdmClassic;
  Integer W = C->Width();
  if (C->FAutoDropWidth) {
    Integer Widest = 0;
    // Each width already includes the item's margin of 4. The scroll bar is added when there are
    // more items than rows, then the list's frame on both sides.
    for (Integer I = 0; I < Count(); ++I) Widest = std::max(Widest, C->GetPopupItemWidth(I));
    if (Count() > C->FDropDownCount) Widest += XPScrollBarSize;
    Widest += 2 * (GetSystemMetrics(SM_CXBORDER) + (Classic ? 2 : 3));
    // The limit of 400 applies to the items, not to the combo. A combo 145 wide whose items need
    // 188 gets a list of 188; items needing 600 give 400; a combo 450 wide still gets 450.
    W = std::max(std::min(Widest, 400), C->Width());
  }
  // Kept on the whole monitor.
  ShowAt(X, Y, W, C->FDropDownCount, Classic ? 0 : 1, false);
  // The current item is worked out anew from the text at each opening, and is -1 when no item
  // matches it.
  SetItemIndexQuietly(C->FindExact(C->Text()));
  StartWatching();
}

// Accept takes the current item's text into the combo; otherwise the text stays and the current
// item is matched to it. This also runs as a nested call from SetDroppedDown, so each step must
// bear being done twice.
void TXPPopupListBox::Close(bool Accept) {
  StopWatching();
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  SetVisible(false);
  TXPCustomComboBox* C = FCombo;
  // If the list was open, this clears FDroppedDown and calls Close(false) in turn; the inner call
  // finds the flag already cleared and goes no further. The inner call also matches the current
  // item to the combo's text, and CloseUp has run by the time the accepting branch below starts.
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

// Takes the clicked item's text into the combo and reports it. A click that arrives while the lock
// is held comes from a change already under way and is ignored.
void TXPPopupListBox::Click() {
  if (FCombo->FChangeLock > 0) return;
  ++FCombo->FChangeLock;
  FCombo->SetComboText(ItemIndex() >= 0 ? (*Items())[ItemIndex()] : AnsiString());
  // Released before the notices go out, so that a text assigned by a handler brings the list into
  // step through SetTextValue.
  --FCombo->FChangeLock;
  FCombo->Change();
  FCombo->Select();
}

// Gets its keys from ComboKeyDown, as the focus stays with the combo or its edit. Enter accepts,
// Escape does not. Escape does not bring back an earlier text either: it leaves the combo's text
// as it stands. Setting Key to 0 tells the caller that the key is used up.
void TXPPopupListBox::KeyDown(Word& Key, TShiftState Shift) {
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && Shift.Empty()) {
    Close(Key == VK_RETURN);
    Key = 0;
    return;
  }
  // The counterpart of Alt+Up and Alt+Down in ComboKeyDown, which open a closed list; together
  // they make the keys a toggle.
  if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
    Close(true);
    Key = 0;
    return;
  }
  TCustomXPListBox::KeyDown(Key, Shift);
}

void TXPPopupListBox::WMLButtonDown(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // A press on a scroll bar must not count as a press on the item that would lie at that point.
  if (IsPointOnScrollBars(P)) return;
  InheritedMessage(TXPPopupListBox::StaticClass(), &Message);
}

void TXPPopupListBox::WMMouseMove(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (IsPointOnScrollBars(P)) return;
  // Hovering makes the item under the pointer current, without a click.
  const Integer I = ItemAtPos(P, true);
  // Without the comparison each small move within one item would select it again, and ItemAtPos
  // can give a place that holds no item.
  if (I >= 0 && I < Count() && I != ItemIndex()) SelectByMouse(I);
  InheritedMessage(TXPPopupListBox::StaticClass(), &Message);
}

void TXPPopupListBox::WMLButtonUp(TMessage& Message) {
  InheritedMessage(TXPPopupListBox::StaticClass(), &Message);  // clicks: the combo takes the item
  // A handler run by the click may have closed the list already; then there is nothing left to
  // accept.
  if (FCombo->FDroppedDown) Close(true);
}

// ---- The combo box

TXPCustomComboBox::TXPCustomComboBox(TComponent* AOwner) : TXPCustomControl(AOwner) {
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FControlStyle.Include(csClickEvents);
  TXPCustomControl::SetAutoSize(true);
  // Virtual calls made during construction do not reach a derived class, so the base's choice is
  // named outright; AfterConstruction exchanges the list if a derived combo wants another. The
  // list comes before the edit because EditChanged needs it.
  MakePopupList(TXPCustomComboBox::GetPopupListBoxClass());
  FEdit = new TXPComboEdit(this);
  FEdit->SetBorderStyle(bsNone);
  FEdit->SetParent(this);
  FEdit->OnChange = TNotifyEvent(&TXPCustomComboBox::EditChanged, this);
  // Keys pressed in the edit go through the same two routines as those the combo receives itself,
  // so the styles share one set of key rules. Key is passed by reference: setting it to 0 keeps
  // the key from the edit.
  FEdit->OnKeyDown = TKeyEvent([this](TObject*, Word& Key, TShiftState Shift) { ComboKeyDown(Key, Shift); });
  FEdit->OnKeyPress = TKeyPressEvent([this](TObject*, WideChar& Key) { ComboKeyPress(Key); });
  PlaceEdit();
}

// Makes the list, or exchanges it while keeping its items and its draw handler. Class must be
// TXPPopupListBox or descend from it, since the cast is not checked.
void TXPCustomComboBox::MakePopupList(TClass Class) {
  auto* List = static_cast<TXPPopupListBox*>(Class->Create(this));
  if (FPopupList) {
    List->SetItems(FPopupList->Items());
    List->OnDrawItem = FPopupList->OnDrawItem;
    // The old list goes after the new one has taken over its items.
    Free(FPopupList);
  }
  FPopupList = List;
  FPopupList->SetItemIndex(-1);
  // A new combo compares its items as CaseSensitive says.
  FPopupList->Items()->SetCaseSensitive(FCaseSensitive);
}

TClass TXPCustomComboBox::GetPopupListBoxClass() { return TXPPopupListBox::StaticClass(); }

// The object now has its full type, so the virtual call gives the class a derived combo asks for.
// The list from the constructor is kept if it is of that class already.
void TXPCustomComboBox::AfterConstruction() {
  TXPCustomControl::AfterConstruction();
  if (GetPopupListBoxClass() != FPopupList->ClassType()) MakePopupList(GetPopupListBoxClass());
}

TXPCustomComboBox::~TXPCustomComboBox() {
  // Closed while the combo and its edit are still whole, because Close uses both.
  if (FPopupList->IsOpenList()) FPopupList->Close(false);
  // The edit is owned by the combo and outlives this body, so a late change in it must not call
  // EditChanged on a combo being torn down.
  FEdit->OnChange = nullptr;
}

// Streaming asks for the children here. The constructor makes the edit itself, so a stored copy
// would come back as a second edit.
void TXPCustomComboBox::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TXPCustomControl::GetChildren(
      [&](TComponent* C) {
        if (C != FEdit) Proc(C);
      },
      Root);
}

// Without a window the outer size stands in for the client area, frame included; WMSize places the
// edit again once the window reports its size.
TRect TXPCustomComboBox::ComboClientRect() { return HandleAllocated() ? ClientRect() : TRect(0, 0, Width(), Height()); }

TRect TXPCustomComboBox::Button2Rect() {
  const TRect C = ComboClientRect();
  // A hidden button is an empty rectangle at the right edge: it contains no point, yet its Left
  // still serves ButtonRect as the limit.
  if (!FShowButton2) return {C.Right, C.Top, C.Right, C.Bottom};
  const Integer W = std::min<Integer>(XPScrollBarSize, C.Width());
  return {C.Right - W, C.Top, C.Right, C.Bottom};
}

// Lies directly left of the second button. In a client area 100 wide with buttons of 16, the
// second takes 84 to 100 and this one 68 to 84; with the second hidden it takes 84 to 100. In a
// narrow combo it shrinks, down to nothing.
TRect TXPCustomComboBox::ButtonRect() {
  const TRect C = ComboClientRect();
  const Integer Right = Button2Rect().Left;
  if (!FShowButton) return {Right, C.Top, Right, C.Bottom};
  const Integer W = std::min<Integer>(XPScrollBarSize, std::max<Integer>(Right - C.Left, 0));
  return {Right - W, C.Top, Right, C.Bottom};
}

bool TXPCustomComboBox::OpensList(TPoint P) {
  // Tested first, because in a list style the whole of the remaining combo opens the list.
  if (Button2Rect().Contains(P)) return false;
  return IsListStyle() || ButtonRect().Contains(P);
}

// Has to be called again after a change of size, buttons, border, style, transparency or enabled
// state, since the edit's place or visibility follows from them.
void TXPCustomComboBox::PlaceEdit() {
  const TRect C = ComboClientRect(), B = ButtonRect();
  // The width leaves one pixel before the buttons: with B.Left at 84 the edit runs from 2 to 83.
  // Limits of 0 keep a tiny combo from giving a negative size.
  FEdit->SetBounds(C.Left + 2, C.Top + 2, std::max<Integer>(B.Left - 3, 0), std::max<Integer>(C.Height() - 4, 0));
  // A disabled transparent combo draws its text itself, over its parent.
  FEdit->SetVisible(!IsListStyle() && !(FTransparent && !Enabled()));
}

void TXPCustomComboBox::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  // Transparency wins over BorderStyle: a transparent combo gets no frame. These styles are read
  // when the window is created, which is why the setters of both properties recreate it.
  if (FTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
  else if (FBorderStyle == bsNone) {
  } else if (GetThemeDrawMode() == tdmClassic) Params.ExStyle |= WS_EX_CLIENTEDGE;
  else Params.Style |= WS_BORDER;
  // Keeps the combo's own painting off the area of its edit.
  Params.Style |= WS_CLIPCHILDREN;
}

void TXPCustomComboBox::CreateWnd() {
  TXPCustomControl::CreateWnd();
  // The height depends on text metrics, which need a window, so this is the first time it can be
  // worked out.
  AdjustHeight();
}

void TXPCustomComboBox::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  AdjustHeight();
}

void TXPCustomComboBox::AdjustHeight() {
  if (!HandleAllocated()) return;
  Canvas()->SetFont(Font());
  TEXTMETRIC TM{};
  GetTextMetrics(Canvas()->Handle(), &TM);
  // The text with a ring of margin and one of frame around it and two pixels for its descent, as
  // the library's edit measures itself; the classic look adds its sunken edge.
  Integer H = TM.tmHeight + 8;
  // A font 13 high gives 13 + 8 = 21 in the themed look. The classic look gives 13 + 4 = 17, plus
  // 4 for a sunken edge of 2 above and below, which is 21 again.
  if (GetThemeDrawMode() == tdmClassic) {
    H -= 4;
    if (!FTransparent && FBorderStyle == bsSingle) H += 2 * GetSystemMetrics(SM_CYEDGE);
  }
  // With AutoSize off a taller combo keeps its height, but one too low for the font still grows.
  if (AutoSize() || Height() < H) SetHeight(H);
}

void TXPCustomComboBox::SetAutoSize(bool Value) {
  if (AutoSize() == Value) return;
  TXPCustomControl::SetAutoSize(Value);
  if (Value) AdjustHeight();
}

void TXPCustomComboBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
  PlaceEdit();
  Invalidate();
}

void TXPCustomComboBox::SetShowButton(bool Value) {
  if (FShowButton == Value) return;
  FShowButton = Value;
  // A hidden button would otherwise keep its hot or pressed look and show it on coming back.
  FButtonHot = FButtonPressed = false;
  PlaceEdit();
  Invalidate();
}

void TXPCustomComboBox::SetCharCase(TEditCharCase Value) {
  // The edit turns its text to the new case quietly: no OnChange, and the current item stays.
  // The list styles show an item's own text.
  ++FChangeLock;
  FEdit->SetCharCase(Value);
  --FChangeLock;
}

Integer TXPCustomComboBox::GetAutoWidth() {
  // Without a window there is nothing to measure with, so the present width is the answer.
  if (!HandleAllocated()) return Width();
  Canvas()->SetFont(Font());
  // The text as the edit lays it out (glyph by glyph) or as the list styles draw it, whichever is
  // wider.
  const AnsiString T = Text();
  Integer TextW = Canvas()->TextWidth(T);
  const std::vector<TTextRow> Rows = LayoutRows(Canvas()->Handle(), ToCodePoints(T), false, false, 0);
  if (!Rows.empty()) TextW = std::max(TextW, Rows.front().X.back());
  // The frame; the text inset by 2 in the combo and by 2 and 1 in its edit, with room for the
  // caret after it and a pixel before the buttons; the buttons that show.
  const Integer Buttons = (FShowButton ? XPScrollBarSize : 0) + (FShowButton2 ? XPScrollBarSize : 0);
  // With a frame of 2, text 60 wide and one button of 16 this gives 2 + 60 + 7 + 16 = 85.
  return Width() - ClientWidth() + TextW + 7 + Buttons;
}

void TXPCustomComboBox::WMSize(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  PlaceEdit();
}

// Gives the first match, so of two items with equal text the second is not found, and -1 if there
// is none. An empty text matches an empty item.
Integer TXPCustomComboBox::FindExact(const AnsiString& Text) {
  for (Integer I = 0; I < Items()->Count(); ++I)
    if (FCaseSensitive ? (*Items())[I] == Text : SameText((*Items())[I], Text)) return I;
  return -1;
}

// The text has one home per style: FText for the list styles, the edit for the editable one.
// SetStyle carries it across.
AnsiString TXPCustomComboBox::GetText() { return IsListStyle() ? FText : FEdit->Text(); }

// Writes the text and nothing else: it neither checks it against the items nor moves the current
// item nor reports a change. That is up to the callers.
void TXPCustomComboBox::SetComboText(const AnsiString& Value) {
  if (IsListStyle()) {
    FText = Value;
    Invalidate();
  } else {
    // Assigning the edit's text can raise its OnChange, which EditChanged ignores while the lock
    // is held. The lock is a count because callers such as the list's Click already hold it.
    ++FChangeLock;
    FEdit->SetText(Value);
    --FChangeLock;
  }
}

// With the items Red and Blue, a list style ignores Green and keeps its old text, while an empty
// text clears it. During loading any text is taken.
void TXPCustomComboBox::SetTextValue(const AnsiString& Value) {
  // A list style takes only an item's text (or none).
  if (IsListStyle() && !Value.empty() && !ComponentState().Contains(csLoading) && FindExact(Value) < 0) return;
  SetComboText(Value);
  // Whoever holds the lock sees to the current item itself.
  if (FChangeLock == 0) SyncListToText();
}

void TXPCustomComboBox::SyncListToText() { FPopupList->SetItemIndexQuietly(FindExact(Text())); }

void TXPCustomComboBox::EditChanged(TObject*) {
  if (FChangeLock > 0) return;
  SyncListToText();
  Change();
}

// Sets item and text together without reporting a change; ComboKeyDown and Complete call Change
// and Select themselves.
void TXPCustomComboBox::SetItemIndex(Integer Value) {
  FPopupList->SetItemIndexQuietly(Value);
  // The index is read back from the list, so the text follows what the list took rather than what
  // was asked for. An index of -1 empties the text.
  SetComboText(FPopupList->ItemIndex() >= 0 ? (*Items())[FPopupList->ItemIndex()] : AnsiString());
}

void TXPCustomComboBox::SetStyle(TComboBoxStyle Value) {
  // Two styles are folded into their nearest relatives before the comparison, so the rest of the
  // code need not deal with them.
  if (Value == csSimple) Value = csDropDown;
  if (Value == csOwnerDrawVariable) Value = csOwnerDrawFixed;
  if (Value == FStyle) return;
  // Read before FStyle changes, because Text looks in the edit or in FText according to the style.
  const AnsiString Old = Text();
  FStyle = Value;
  FPopupList->SetStyle(Value == csOwnerDrawFixed ? lbOwnerDrawFixed : lbStandard);
  if (IsListStyle()) {
    const Integer I = FindExact(Old);
    // A text that is no item cannot stay in a list style; it is dropped and the current item
    // becomes -1.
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
  // Covers typing in the edit. The button, the keys and the wheel test FReadOnly on their own.
  FEdit->SetReadOnly(Value);
}

Integer TXPCustomComboBox::GetPopupItemWidth(Integer Index) {
  // An item that cannot be measured counts as 0 and so has no effect on the widest width sought in
  // Popup.
  if (Index < 0 || Index >= Items()->Count() || (*Items())[Index].empty() || !HandleAllocated()) return 0;
  Canvas()->SetFont(Font());
  return Canvas()->TextWidth((*Items())[Index]) + 4;
}

void TXPCustomComboBox::SetDroppedDown(bool Value) {
  // Must come before the flag is set, since ChangeHotFont does nothing while the list is open; a
  // hot combo would keep its underline.
  ChangeHotFont(false);
  // Uses up the mark left by ButtonClick: this one request to open becomes a request to close,
  // which changes nothing when the list is closed already.
  if (FSuppressReopen) {
    FSuppressReopen = false;
    Value = false;
  }
  if (Value == FDroppedDown) return;
  // Set before the list is shown or hidden, because the list's Close calls back here and must find
  // the new state.
  FDroppedDown = Value;
  if (Value) {
    // Comes before Popup, so that items added during it are measured and shown.
    DropDown();
    if (CanFocus() && !Focused() && !FEdit->Focused())
      (IsListStyle() ? static_cast<TWinControl*>(this) : FEdit)->SetFocus();
    TPoint P = ClientToScreen({0, Height()});
    // The point was taken from the client area, which starts inside the sunken edge. With an edge
    // of 2 it lies 2 too far right and 2 too low to meet the combo's outer corner.
    if (GetThemeDrawMode() == tdmClassic) P.Offset(-GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    FPopupList->Popup(P.X, P.Y);
  } else {
    FPopupList->Close(false);
    FPopupList->SetTabStop(false);
  }
  Invalidate();
  if (!FDroppedDown) CloseUp();
}

// Opens the list, unless the press behind this click has just closed it. Then FClosedByComboClick
// is set: the press closed the list, the release comes here, and SetDroppedDown turns the opening
// away. The flag is cleared, so the next click opens the list again.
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
  // A click on a list-style combo opens its list (the second button apart); one on its drop-down
  // button does what that button does.
  if (!IsListStyle() || FButton2Pressed) return;
  if (FButtonClicked) ClickButton();
  else ButtonClick();
}

// An assigned handler takes the place of opening the list, so it has to do that itself if the list
// is wanted.
void TXPCustomComboBox::ClickButton() {
  if (OnButtonClick) OnButtonClick(this);
  else ButtonClick();
}

void TXPCustomComboBox::ClickButton2() {
  if (OnButton2Click) OnButton2Click(this);
  else Button2Click();
}

void TXPCustomComboBox::CtrlEnterClick() {
  if (FShowButton2 && Enabled()) ClickButton2();
}

void TXPCustomComboBox::SetShowButton2(bool Value) {
  if (FShowButton2 == Value) return;
  FShowButton2 = Value;
  PlaceEdit();
  Invalidate();
}

void TXPCustomComboBox::SetHotTrack(bool Value) {
  FHotTrack = Value;
  ChangeHotFont(false);
}

void TXPCustomComboBox::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  // The extended style for transparency is given at creation, so an existing window must be made
  // anew.
  if (HandleAllocated()) RecreateWnd();
  PlaceEdit();
  Invalidate();
}

void TXPCustomComboBox::ChangeHotFont(bool IsHot) {
  if (!FTransparent || !FHotTrack || FDroppedDown) return;
  const TFontStyles S = Font()->Style();
  const TFontStyles Wanted = IsHot ? S + TFontStyles{fsUnderline} : S - TFontStyles{fsUnderline};
  // Assigning a style sends the font change round the control, with a new height to work out, so
  // an unchanged style is left alone.
  if (Wanted != S) Font()->SetStyle(Wanted);
}

// FHot must be up to date before the call: once the pointer has left, neither button can be hot,
// whatever the point. The combo is repainted just when one of the two states changes.
void TXPCustomComboBox::UpdateButtonsHot(TPoint P) {
  const bool B = FHot && ButtonRect().Contains(P), B2 = FHot && Button2Rect().Contains(P);
  if (B == FButtonHot && B2 == FButton2Hot) return;
  FButtonHot = B;
  FButton2Hot = B2;
  Invalidate();
}

void TXPCustomComboBox::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  FHot = true;
  ChangeHotFont(true);
  if (FTransparent) Invalidate();
}

void TXPCustomComboBox::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  FHot = false;
  ChangeHotFont(false);
  UpdateButtonsHot({-1, -1});
  if (FTransparent) Invalidate();
}

void TXPCustomComboBox::WMMouseMove(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  FHot = true;
  UpdateButtonsHot({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
}

void TXPCustomComboBox::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (CanFocus() && !Focused() && !FEdit->Focused())
    (IsListStyle() ? static_cast<TWinControl*>(this) : FEdit)->SetFocus();
  // The press that closed the list matters only to the button it fell on: any other press in
  // the combo forgets it, so that the next button click opens the list.
  FButtonPressed = ButtonRect().Contains(P);
  FButton2Pressed = Button2Rect().Contains(P);
  if (!OpensList(P)) FClosedByComboClick = false;
  if (FButtonPressed || FButton2Pressed) Invalidate();
}

// Pressing a button, sliding off and releasing elsewhere clicks nothing. The outcome is worked out
// before the states are cleared, and the button actions come last, when the combo is no longer
// marked as pressed.
void TXPCustomComboBox::WMLButtonUp(TMessage& Message) {
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  const bool Button = FButtonPressed && ButtonRect().Contains(P);
  const bool Button2 = FButton2Pressed && Button2Rect().Contains(P);
  const bool WasPressed = FButtonPressed || FButton2Pressed;
  FButtonPressed = false;
  // Set just for the inherited call, in which Click reads it to tell the drop-down button from the
  // rest of a list-style combo.
  FButtonClicked = Button;
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);  // Click sees FButton2Pressed
  FButtonClicked = false;
  FButton2Pressed = false;
  if (WasPressed) Invalidate();
  if (Button && !IsListStyle()) ClickButton();  // a list style's click works the button already
  if (Button2) ClickButton2();
}

void TXPCustomComboBox::WMSetFocus(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  // In the editable style the edit is where typing happens, so focus given to the combo is handed
  // on.
  if (!IsListStyle()) FEdit->SetFocus();
  Invalidate();
}

void TXPCustomComboBox::WMKillFocus(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  Invalidate();
}

void TXPCustomComboBox::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
  // A disabled combo must not keep an open list.
  SetDroppedDown(false);
  FEdit->SetEnabled(Enabled());
  // Whether the edit shows depends on Enabled when the combo is transparent.
  PlaceEdit();
  Invalidate();
}

void TXPCustomComboBox::CMWantSpecialKey(TMessage& Message) {
  // GetKeyState gives a negative value while the key is down.
  const bool CtrlEnter = Message.WParam == VK_RETURN && FShowButton2 && GetKeyState(VK_CONTROL) < 0;
  // Claims Enter and Escape while the list is open; otherwise the form could use them for its
  // default or cancel button before the list sees them.
  if ((FDroppedDown && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) || CtrlEnter) Message.Result = 1;
  else InheritedMessage(TXPCustomComboBox::StaticClass(), &Message);
}

void TXPCustomComboBox::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  // A copy: clearing it in ComboKeyDown ends the matter here, whereas for a key from the edit it
  // changes the edit's own Key.
  Word Key = Word(Message.WParam);
  ComboKeyDown(Key, KeyDataToShiftState(Message.LParam));
}

void TXPCustomComboBox::WMChar(TMessage& Message) {
  if (DoKeyPress(Message)) return;
  WideChar Key = WideChar(Message.WParam);
  ComboKeyPress(Key);
}

void TXPCustomComboBox::ComboKeyDown(Word& Key, TShiftState Shift) {
  if (FDroppedDown) {
    // While the list is open it takes the keys that move in it.
    switch (Key) {
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_UP:
      case VK_DOWN: FPopupList->KeyDown(Key, Shift); return;
      default: break;
    }
  }
  if (Key == VK_RETURN && Shift.Contains(ssCtrl) && FShowButton2) {
    CtrlEnterClick();
    Key = 0;
    return;
  }
  // A read-only list style swallows every key that gets this far. The editable style leaves End,
  // Home, Left, Right and Insert to the edit, so that the caret can still move.
  if (FReadOnly) {
    if (IsListStyle() || !(Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_INSERT))
      Key = 0;
    return;
  }
  const Integer I = ItemIndex();
  auto Choose = [&](Integer Index) {
    // Keeps the index within the items: with 5 items, Down on index 4 asks for 5 and stays at 4,
    // and Down with no current item goes from -1 to 0. Change and Select are called even if the
    // index stays the same.
    SetItemIndex(std::max(std::min(Index, Items()->Count() - 1), 0));
    if (!IsListStyle()) FEdit->SelectAll();
    Change();
    Select();
    Key = 0;
  };
  // Stands before the test for an empty list, so that these keys work without items too.
  if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
    ButtonClick();
    Key = 0;
    return;
  }
  // Choose relies on this: with no items its limits would give index 0, which does not exist.
  if (Items()->Count() == 0) return;
  switch (Key) {
    // Index 3 goes to 2; indexes 1, 0 and -1 all go to 0.
    case VK_UP: Choose(I < 2 ? 0 : I - 1); break;
    case VK_DOWN: Choose(I + 1); break;
    case VK_LEFT:
      // In the editable style Left, Right, Home and End belong to the caret, so Key is left as it
      // is for the edit.
      if (IsListStyle()) Choose(I < 2 ? 0 : I - 1);
      break;
    case VK_RIGHT:
      if (IsListStyle()) Choose(I + 1);
      break;
    case VK_END:
      if (IsListStyle()) Choose(Items()->Count() - 1);
      break;
    case VK_HOME:
      if (IsListStyle()) Choose(0);
      break;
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
    // The wheel's turn is the signed high word: 0xFF88 is -120, which counts as Down. A message
    // moves by one item, however large the turn.
    const Integer Delta = SmallInt((Message.WParam >> 16) & 0xFFFF), I = ItemIndex();
    Word Key = Delta < 0 ? VK_DOWN : VK_UP;
    (void)I;
    ComboKeyDown(Key, {});
  }
  Message.Result = 1;
}

// Looks for an item that starts with Text and makes it current. The result tells ComboKeyPress
// whether the typed key has been dealt with; an empty Text clears the choice and gives false.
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
    // Kept after a match alone, so a character that fits no item does not spoil the search text
    // for the next one.
    FSearchText = Text;
  } else {
    const WideString Item = Utf8ToWide((*Items())[Found]);
    // The item's own text, of which what was typed is the start (ignoring case).
    const WideString Whole = Item;
    ++FChangeLock;
    FEdit->SetText(WideToUtf8(Whole));
    --FChangeLock;
    // The completed rest is selected, so that the next character replaces it.
    const Integer Typed = Integer(WideToUtf8(Text).size()), All = Integer(WideToUtf8(Whole).size());
    // Positions in the edit count bytes of UTF-8, as ComboKeyPress does with them. Typing Gr for
    // the item Green gives Typed 2 and All 5, so the 3 bytes of een are selected.
    FEdit->SetSelStart(Typed);
    FEdit->SetSelLength(All - Typed);
  }
  // Typing on within the same item reports nothing.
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
    // Characters typed within the delay add up to one search; after a longer pause a new one
    // starts. The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF6 to 5
    // it gives 15.
    if (Now - FLastKeyTime >= DWORD(FAutoCompleteDelay)) FSearchText.clear();
  } else {
    FSearchText = Utf8ToWide(FEdit->Text());
  }
  FLastKeyTime = Now;
  // Completion works at the end of the text. With the caret further left the edit simply takes the
  // character.
  if (!IsListStyle() && FEdit->SelStart() + FEdit->SelLength() < Integer(FEdit->Text().size())) return;
  if (Key == VK_BACK) {
    if (!IsListStyle() && FEdit->SelLength() > 0) {
      // Removes the completed rest alone: Gr with een selected goes back to Gr, which no longer
      // stands for an item.
      FEdit->SetSelText("");
      FPopupList->SetItemIndexQuietly(-1);
      Change();
    } else if (IsListStyle()) {
      // Shortens the search text without moving the current item.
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
  // Opened before the search, so that the match is picked in a list already on show.
  if (FAutoDropDown && !FDroppedDown) ButtonClick();
  WideString Candidate = FSearchText;
  // The selected rest came from completion and not from the user: Gr with een selected, followed
  // by a, searches for Gra.
  if (!IsListStyle() && FEdit->SelLength() > 0) Candidate = Utf8ToWide(FEdit->Text().substr(0, FEdit->SelStart()));
  Candidate += Key;
  // After a match Complete has already written the text, so the edit must not insert the character
  // as well. Without one the editable style lets the edit take it; a list style has no place for
  // it.
  if (Complete(Candidate) || FStyle == csDropDownList || FStyle == csOwnerDrawFixed) Key = 0;
}

void TXPCustomComboBox::Paint() {
  HDC DC = Canvas()->Handle();
  const TRect C = ClientRect(), B = ButtonRect(), B2 = Button2Rect();
  const bool Themed = GetThemeDrawMode() != tdmClassic;
  if (FTransparent) {
    XPPaintParentBackground(this, DC);
  } else {
    Canvas()->Brush()->SetColor(Enabled() ? Color() : XPLightColor);
    Canvas()->Brush()->SetStyle(bsSolid);
    // Stops at the drop-down button, since the buttons paint their own area.
    Canvas()->FillRect({C.Left, C.Top, B.Left, C.Bottom});
  }
  // Also covers the disabled transparent combo, whose edit PlaceEdit has hidden.
  if (IsListStyle() || !FEdit->Visible()) {
    TRect T(C.Left + 2, C.Top + 2, B.Left - 2, C.Bottom - 2);
    TColor TextColor = Enabled() ? Font()->Color() : XPGrayTextColor;
    const bool Selected = IsListStyle() && Focused() && !FDroppedDown;
    if (Selected && !FTransparent) {
      Canvas()->Brush()->SetColor(XPHighlightColor);
      Canvas()->FillRect(T);
      TextColor = XPHighlightTextColor;
    }
    TRect Inner = T;
    Inner.Left += 1;
    DrawCaptionDC(DC, Inner, Utf8ToWide(Text()), Font(), TextColor, taLeftJustify, tlCenter,
                  TXPDrawCaptionFlags{dcfNoPrefix}, epEndEllipsis);
    if (Selected) {
      TRect F = T;
      F.Inflate(1, 1);
      ::qw::DrawFocusRect(DC, F);
    }
  }
  // A transparent themed combo shows its button only while it is focused or hot.
  const bool Quiet = FTransparent && !Focused() && !FEdit->Focused() && !FHot && !FButtonHot && !FDroppedDown &&
                     !ComponentState().Contains(csDesigning);
  // While the mouse button is held, the pushed look goes when the pointer slides off and returns
  // with it, matching what a release would do there.
  const bool Pushed = FDroppedDown || (FButtonPressed && FButtonHot);
  if (!FShowButton) {
  } else if (Themed) {
    // The order settles overlaps: disabled hides the other states, and pushed goes before hot.
    const Integer Look = !Enabled() ? 3 : Pushed ? 2 : FButtonHot ? 1 : 0;
    if (!Quiet) xp::DrawThemeScrollArrow(DC, B, 1, Look);
  } else {
    TRect R = B;
    DrawFrameControl(DC, R, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (Pushed ? DFCS_PUSHED : 0) | (FButtonHot ? DFCS_HOT : 0) |
                         (Enabled() ? 0 : DFCS_INACTIVE));
  }
  if (FShowButton2) PaintButton2(DC, B2);
}

void TXPCustomComboBox::PaintButton2(HDC DC, const TRect& R) {
  const bool Pressed = FButton2Pressed && FButton2Hot;
  if (GetThemeDrawMode() == tdmClassic) {
    TRect F = R;
    DrawFrameControl(
        DC, F, DFC_BUTTON,
        DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0) | (FButton2Hot ? DFCS_HOT : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  } else {
    const Integer Look = !Enabled() ? 3 : Pressed ? 2 : FButton2Hot ? 1 : 0;
    // Look is added to the first push-button part, so the parts must follow one another as normal,
    // hot, pressed and disabled.
    xp::DrawThemeButton(DC, R, tbPushButtonNormal + Look);
  }
  // The ellipsis glyph: its strip holds the enabled image left of the disabled one.
  TBitmap* G = GetEllipsisGlyph();
  // A strip 20 wide gives two images of 10: the enabled one is copied from 0, the disabled one
  // from 10.
  const Integer W = G->Width() / 2, H = G->Height();
  Integer X = (R.Left + R.Right - W) / 2, Y = (R.Top + R.Bottom - H) / 2;
  // The classic look shows a press by moving the glyph one pixel right and down.
  if (Pressed && GetThemeDrawMode() == tdmClassic) ++X, ++Y;
  // The colour of the bitmap's bottom left pixel is the one left out of the copy.
  TransparentBlit(DC, X, Y, W, H, G->Canvas()->Handle(), Enabled() ? 0 : W, 0, G->Canvas()->Pixels(0, H - 1));
}

// Registration lets a stream create the combo from its class name, so it has to run before forms
// that contain one are loaded.
void Initialize_XPCombo() { RegisterClasses({TXPComboBox::StaticClass()}); }

}  // namespace qw
