/*
 * Paints group boxes for the themed, classic and remaining draw modes, and keeps a radio group's
 * buttons in step with its Items. A change of the strings runs through UpdateButtons, which
 * matches the number of buttons, sets their captions and has ArrangeButtons place them. Buttons
 * enter and leave the group's FButtons in their own constructor and destructor, so both classes
 * depend on that vector. FReading holds back list events and layout while a form stream is read,
 * and FUpdating keeps a check made by UpdateButtons from counting as a click.
 */
#include "controls/Groups.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "runtime/Windows.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/StrUtils.h"
#include "controls/ThemeContainers.h"
#include "controls/Utils.h"

namespace qw {

QW_PUBLISHED(TXPCustomGroupBox, "XPGroups", Message(WM_ERASEBKGND, &TXPCustomGroupBox::WMEraseBkgnd),
             Message(CM_ENABLEDCHANGED, &TXPCustomGroupBox::CMEnabledChanged),
             Message(CM_DIALOGCHAR, &TXPCustomGroupBox::CMDialogChar),
             Message(CM_TEXTCHANGED, &TXPCustomGroupBox::CMTextChanged))

QW_PUBLISHED(TXPGroupBox, "XPGroups", Property("Align"), Property("Anchors"), Property("Caption"),
             Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"),
             Property("Font"), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
             Property("ShowHint"), Property("SmoothDraw"), Property("TabOrder"), Property("TabStop"),
             Property("Visible"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),
             Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnMouseDown"),
             Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"),
             Event("OnStartDrag"))

QW_PUBLISHED(
    TXPCustomRadioGroup, "XPGroups",
    Property("Columns", &TXPCustomRadioGroup::Columns, &TXPCustomRadioGroup::SetColumns).Default(1).Unpublished(),
    Property("ItemIndex", &TXPCustomRadioGroup::ItemIndex, &TXPCustomRadioGroup::SetItemIndex)
        .Default(-1)
        .Unpublished(),
    Property("Items", &TXPCustomRadioGroup::Items, &TXPCustomRadioGroup::SetItems).Unpublished(),
    Message(CM_ENABLEDCHANGED, &TXPCustomRadioGroup::CMEnabledChanged),
    Message(CM_FONTCHANGED, &TXPCustomRadioGroup::CMFontChanged), Message(WM_SIZE, &TXPCustomRadioGroup::WMSize))

// Items come before ItemIndex, so that a stream's index finds its button.
QW_PUBLISHED(TXPRadioGroup, "XPGroups", Property("Align"), Property("Anchors"), Property("Caption"),
             Property("Columns"), Property("Constraints"), Property("DragCursor"), Property("DragMode"),
             Property("Enabled"), Property("Font"), Property("Items"), Property("ItemIndex"), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("SmoothDraw"),
             Property("TabOrder"), Property("TabStop"), Property("Visible"), Event("OnClick"), Event("OnContextPopup"),
             Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),
             Event("OnExit"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),
             Event("OnMouseUp"), Event("OnStartDrag"))

QW_CLASS_IMPL(TXPGroupButton, "XPGroups")

// ---- TXPCustomGroupBox

TXPCustomGroupBox::TXPCustomGroupBox(TComponent* AOwner) : TXPCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csDisplayDragImage);
  FControlStyle.Exclude(csParentBackground);
  SetDoubleBuffered(true);
  SetParentColor(true);
  SetBounds(Left(), Top(), 185, 105);
}

void TXPCustomGroupBox::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  // Keeps the box's own painting out of its child windows, which would otherwise be painted over
  // and flicker.
  Params.Style |= WS_CLIPCHILDREN;
  // Without these class styles Windows does not invalidate the whole window on each change of
  // size.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Reserves one text line at the top for the caption, also when the caption is empty. With a text
// height of 13, a 185 x 105 client area shrinks to left 2, top 15, right 183, bottom 103.
void TXPCustomGroupBox::AdjustClientRect(TRect& Rect) {
  Canvas()->SetFont(Font());
  Rect.Top += Canvas()->TextHeight("0");
  // The frame's two pixels (one more for the three-dimensional look, always on here).
  Rect.Inflate(-2, -2);
}

// The caption's accelerator moves the focus to a control inside the box. A result of 1 marks the
// key as handled; a key that does not match, or a box that cannot take the focus, goes to the
// inherited handler.
void TXPCustomGroupBox::CMDialogChar(TMessage& Message) {
  if (IsAccel(WideChar(Message.WParam), Caption()) && CanFocus()) {
    SelectFirst();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TXPCustomGroupBox::StaticClass(), &Message);
}

void TXPCustomGroupBox::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomGroupBox::StaticClass(), &Message);
  Invalidate();
  // The children's own Enabled flags have not changed, so they would not hear of the box's new
  // state without this message.
  for (Integer I = 0; I < ControlCount(); ++I) Controls(I)->Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TXPCustomGroupBox::CMTextChanged(TMessage& Message) {
  InheritedMessage(TXPCustomGroupBox::StaticClass(), &Message);
  Invalidate();
  Realign();
}

// Draws only when there is no double buffer or in the designer; otherwise Paint covers the
// background itself. The result is 1 either way, so that Windows does not erase the window with
// the class brush.
void TXPCustomGroupBox::WMEraseBkgnd(TMessage& Message) {
  if (!DoubleBuffered() || ComponentState().Contains(csDesigning)) {
    HDC DC = HDC(Message.WParam);
    if (GetThemeDrawMode() == tdmThemed) PaintThemed(DC);
    else XPPaintParentBackground(this, DC);
  }
  Message.Result = 1;
}

void TXPCustomGroupBox::PaintThemed(HDC DC) {
  TCanvas C;
  C.SetHandle(DC);
  // The DC belongs to the caller. Taking it out of the canvas on every way out keeps the local
  // canvas from holding it when it is destroyed.
  TScopeExit Release([&] { C.SetHandle(0); });
  XPPaintParentBackground(this, DC);
  C.SetFont(Font());
  const AnsiString Text = RemoveAccelChars(Caption());
  const Integer TH = C.TextHeight(Text.empty() ? AnsiString("0") : Text);
  TRect Frame = ClientRect();
  // Moves the frame's top edge to the middle of the caption line: 6 pixels down for a text height
  // of 13. An empty caption is measured as "0", so the edge stays at about the same height.
  Frame.Top += TH / 2;
  HRGN Saved = 0;
  TRect TextRect = Bounds(8, 0, C.TextWidth(Text), TH);
  // Leaves a gap in the frame for the caption, 4 pixels wider than the text on both sides. A text
  // 60 pixels wide spans 8 to 68, so the gap spans 4 to 72.
  if (!Caption().empty()) {
    TRect Out = TextRect;
    Out.Inflate(4, 0);
    ClipRectSave(DC, Out, Saved, true);
  }
  xp::DrawThemeGroupBox(DC, Frame, Enabled());
  if (Caption().empty()) return;
  // The old clip region must be back before the caption is drawn, since the text lies in the very
  // area that was cut out. The early return above needs no restore, because nothing was saved for
  // an empty caption.
  ClipRegionRestore(DC, Saved);
  TXPDrawCaptionFlags Flags;
  if (SmoothDraw()) Flags.Include(dcfSmoothText);
  // The raw caption goes in, with its accelerator marks, while the rectangle was measured from the
  // text without them.
  DrawCaption(&C, TextRect, Utf8ToWide(Caption()), Font(), xp::ThemeGroupTextColor(Enabled()), taLeftJustify, tlCenter,
              Flags, epNone);
}

// The themed mode is left to PaintThemed. The other two modes share the caption's measuring,
// clipping and drawing, and differ in the frame and the text colour.
void TXPCustomGroupBox::Paint() {
  HDC DC = Canvas()->Handle();
  const Byte Mode = GetThemeDrawMode();
  if (Mode == tdmThemed) {
    PaintThemed(DC);
    return;
  }
  XPPaintParentBackground(this, DC);
  Canvas()->SetFont(Font());
  TXPDrawCaptionFlags Flags;
  if (SmoothDraw()) Flags.Include(dcfSmoothText);
  const bool HasCaption = !Caption().empty();
  const AnsiString Text = RemoveAccelChars(Caption());
  const Integer TH = Canvas()->TextHeight(HasCaption ? Text : AnsiString("0"));
  const TRect TextRect = Bounds(8, 0, Canvas()->TextWidth(Text), TH);
  HRGN Saved = 0;
  if (HasCaption) {
    TRect Out = TextRect;
    Out.Inflate(4, 0);
    ClipRectSave(DC, Out, Saved, true);
  }
  const TRect C = ClientRect();
  TColor TextColor = Font()->Color();
  if (Mode == tdmClassic) {
    // In the classic look a box without a caption has its frame at the very top, unlike the other
    // two looks.
    const Integer Half = HasCaption ? TH / 2 : 0;
    // The etched line is two rectangles one pixel apart. The highlight goes first, because the
    // shadow has to cover it where they cross.
    Canvas()->Brush()->SetColor(clBtnHighlight);
    Canvas()->FrameRect({C.Left + 1, C.Top + Half + 1, C.Right, C.Bottom});
    Canvas()->Brush()->SetColor(clBtnShadow);
    Canvas()->FrameRect({C.Left, C.Top + Half, C.Right - 1, C.Bottom - 1});
    if (!Enabled()) Flags.Include(dcfSunkenDisabled);
  } else {
    // A frame whose corners are cut by two-pixel steps.
    const TColor Border = XPShadowColor;
    // R and B are one past the last pixel, so the path below stays within R - 1 and B - 1. With a
    // text height of 13 the top edge is at 13 / 2 - 1 = 5.
    const Integer L = 0, T = Canvas()->TextHeight("0") / 2 - 1, R = Width(), B = Height();
    Canvas()->Pen()->SetColor(Border);
    const TPoint Path[] = {
        {L + 2, T},     {R - 3, T},     {R - 3, T + 1}, {R - 2, T + 1}, {R - 2, T + 2}, {R - 1, T + 2}, {R - 1, B - 3},
        {R - 2, B - 3}, {R - 2, B - 2}, {R - 3, B - 2}, {R - 3, B - 1}, {L + 2, B - 1}, {L + 2, B - 2}, {L + 1, B - 2},
        {L + 1, B - 3}, {L, B - 3},     {L, T + 2},     {L + 1, T + 2}, {L + 1, T + 1}, {L + 2, T + 1}, {L + 2, T}};
    // LineTo leaves out its end pixel and the next segment then starts on it. The last point
    // repeats the first to close the outline, and the loop's first LineTo, to the starting point,
    // draws nothing.
    Canvas()->MoveTo(Path[0].X, Path[0].Y);
    for (const TPoint& P : Path) Canvas()->LineTo(P.X, P.Y);
    // A disabled caption takes the frame's colour here; the sunken text belongs to the classic
    // look.
    TextColor = Enabled() ? TColor(13977088) : Border;
  }
  if (!HasCaption) return;
  ClipRegionRestore(DC, Saved);
  DrawCaption(Canvas(), TextRect, Utf8ToWide(Caption()), Font(), TextColor, taLeftJustify, tlCenter, Flags, epNone);
}

// ---- TXPCustomRadioGroup

TXPCustomRadioGroup::TXPCustomRadioGroup(TComponent* AOwner)
    : TXPCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
  // Callers may edit the strings through Items() directly; the list's change event brings the
  // buttons up to date.
  FItems->OnChange = TNotifyEvent(&TXPCustomRadioGroup::ItemsChanged, this);
  // The children are the group's own buttons, so the designer must not drop other controls into
  // it.
  FControlStyle.Exclude(csAcceptsControls);
}

// The buttons have to go while FButtons is still alive, because each one's destructor erases
// itself from it. Detaching the event keeps the list from calling into a group that is being
// destroyed.
TXPCustomRadioGroup::~TXPCustomRadioGroup() {
  SetButtonCount(0);
  FItems->OnChange = nullptr;
}

TXPGroupButton* TXPCustomRadioGroup::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount()) TList::Error("List index out of bounds (%d)", Index);
  return FButtons[size_t(Index)];
}

// Both loops come to an end only because a button's constructor adds it to FButtons and its
// destructor takes it out. Without that registration they would run forever, so keep the two sides
// together.
void TXPCustomRadioGroup::SetButtonCount(Integer Value) {
  while (ButtonCount() < Value) new TXPGroupButton(this);
  while (ButtonCount() > Value) delete FButtons.back();
}

void TXPCustomRadioGroup::CreateHandle() {
  TXPCustomGroupBox::CreateHandle();
  // ArrangeButtons does nothing while there is no window handle, so any layout asked for earlier
  // is done here.
  ArrangeButtons();
}

// While the stream is read, SetItemIndex stores its value unchecked, since the buttons it refers
// to may not exist yet. The flag is cleared even when reading throws.
void TXPCustomRadioGroup::ReadState(TReader* Reader) {
  FReading = true;
  {
    TScopeExit Clear([this] { FReading = false; });
    TXPCustomGroupBox::ReadState(Reader);
  }
  // Has to follow the block above: with FReading still set, ArrangeButtons would return without
  // placing anything.
  UpdateButtons();
}

void TXPCustomRadioGroup::SetColumns(Integer Value) {
  // Out-of-range values are pulled in rather than refused: 0 becomes 1 and 20 becomes 16. This
  // also keeps ArrangeButtons from dividing by zero.
  Value = std::clamp<Integer>(Value, 1, 16);
  if (FColumns == Value) return;
  FColumns = Value;
  ArrangeButtons();
  Invalidate();
}

void TXPCustomRadioGroup::SetItemIndex(Integer Value) {
  if (FReading) {
    FItemIndex = Value;
    return;
  }
  // With three buttons, 7 becomes 2 and -5 becomes -1; with no buttons only -1 is left.
  Value = std::clamp<Integer>(Value, -1, ButtonCount() - 1);
  if (FItemIndex == Value) return;
  // The old index can lie outside the buttons, for example one read from a stream, so it is tested
  // before use.
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) FButtons[size_t(FItemIndex)]->SetChecked(false);
  // The index is stored before the button is checked, so that a click raised by the check finds
  // the new value already in place.
  FItemIndex = Value;
  if (FItemIndex >= 0) FButtons[size_t(FItemIndex)]->SetChecked(true);
}

void TXPCustomRadioGroup::SetItems(TStrings* Value) {
  FItems->Assign(Value);
  // Assign normally gets here through ItemsChanged, but that returns early while FReading is set.
  // The direct call makes the buttons in that case as well.
  UpdateButtons();
}

void TXPCustomRadioGroup::SmoothDrawChanged() {
  for (TXPGroupButton* B : FButtons) B->SetSmoothDraw(SmoothDraw());
  TXPCustomGroupBox::SmoothDrawChanged();
}

void TXPCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomRadioGroup::StaticClass(), &Message);
  // The inherited handler only sends the buttons a message; this sets their own Enabled flags to
  // the group's.
  for (TXPGroupButton* B : FButtons) B->SetEnabled(Enabled());
}

void TXPCustomRadioGroup::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCustomRadioGroup::StaticClass(), &Message);
  // A font message during creation is passed over; CreateHandle lays the buttons out afterwards.
  if (!ControlState().Contains(csCreating)) ArrangeButtons();
}

void TXPCustomRadioGroup::WMSize(TMessage& Message) {
  InheritedMessage(TXPCustomRadioGroup::StaticClass(), &Message);
  ArrangeButtons();
}

// Reuses the buttons that exist and makes or deletes only the difference, then rewrites all
// captions. An index outside the buttons is kept but checks nothing.
void TXPCustomRadioGroup::UpdateButtons() {
  SetButtonCount(FItems->Count());
  for (Integer I = 0; I < ButtonCount(); ++I) FButtons[size_t(I)]->SetCaption(FItems->Strings(I));
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
    // Checking the button can raise its click event. The flag makes ButtonClick ignore it, as the
    // user has chosen nothing.
    FUpdating = true;
    TScopeExit Clear([this] { FUpdating = false; });
    FButtons[size_t(FItemIndex)]->SetChecked(true);
  }
  ArrangeButtons();
  Invalidate();
}

void TXPCustomRadioGroup::ItemsChanged(TObject*) {
  if (FReading) return;
  // Keeps the index inside a list that got shorter: with index 4 and three strings left it becomes
  // 2, and with an empty list -1.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateButtons();
}

// The button's position in FButtons is its item index. The index is updated before CM_CHANGED and
// Click go out, so handlers already read the new choice. A sender that is not in the vector is
// ignored.
void TXPCustomRadioGroup::ButtonClick(TObject* Sender) {
  if (FUpdating) return;
  auto It = std::find(FButtons.begin(), FButtons.end(), Sender);
  if (It == FButtons.end()) return;
  FItemIndex = Integer(It - FButtons.begin());
  Perform(CM_CHANGED, 0, LPARAM(this));
  Click();
}

// Fills the columns from top to bottom. For a 185 x 105 group with 5 items, 2 columns and a text
// height of 13, there are 3 rows, columns 175 / 2 = 87 wide, a space of 105 - 13 - 5 = 87 and rows
// 29 high from y = 14. Item 3 then opens the second column at x = 95, y = 14.
void TXPCustomRadioGroup::ArrangeButtons() {
  // The test for no buttons also protects the divisions by Rows, which would be zero.
  if (!HandleAllocated() || FButtons.empty() || FReading) return;
  const Integer TM = ScreenTextMetrics(Font()->Handle()).tmHeight;
  const Integer N = ButtonCount();
  const Integer Rows = (N + FColumns - 1) / FColumns;
  const Integer ColumnWidth = (Width() - 10) / FColumns;
  const Integer Space = Height() - TM - 5;
  const Integer RowHeight = Space / Rows;
  // Half of the pixels left over by the row division go above the first row: 87 over 4 rows leaves
  // 3, so the buttons start 1 pixel lower.
  const Integer Top = (Space % Rows) / 2 + TM + 1;
  for (Integer I = 0; I < N; ++I) {
    TXPGroupButton* B = FButtons[size_t(I)];
    B->SetBounds((I / Rows) * ColumnWidth + 8, (I % Rows) * RowHeight + Top, ColumnWidth, RowHeight);
    // Buttons are created hidden and appear only once they have a place.
    B->SetVisible(true);
  }
}

// ---- TXPGroupButton

TXPGroupButton::TXPGroupButton(TXPCustomRadioGroup* AGroup) : TXPRadioButton(AGroup), FGroup(AGroup) {
  // SetButtonCount relies on this line both to count the new button and to keep the pointer to it.
  AGroup->FButtons.push_back(this);
  SetVisible(false);
  SetEnabled(AGroup->Enabled());
  SetParentShowHint(false);
  OnClick = TNotifyEvent(&TXPCustomRadioGroup::ButtonClick, AGroup);
  SetParent(AGroup);
  SetColor(AGroup->Color());
  SetSmoothDraw(AGroup->SmoothDraw());
  SetBounds(8, Top(), AGroup->Width() - 16, Height());
}

// Whoever deletes the button, the group is left without a dangling pointer. The group must
// therefore outlive its buttons.
TXPGroupButton::~TXPGroupButton() { std::erase(FGroup->FButtons, this); }

// Key is passed by reference, so the group sees it as the button left it, and a change by the
// group reaches the caller.
void TXPGroupButton::KeyDown(Word& Key, TShiftState Shift) {
  TXPRadioButton::KeyDown(Key, Shift);
  FGroup->KeyDown(Key, Shift);
}

void TXPGroupButton::KeyPress(WideChar& Key) {
  TXPRadioButton::KeyPress(Key);
  FGroup->KeyPress(Key);
}

void Initialize_XPGroups() { RegisterClasses({TXPGroupBox::StaticClass(), TXPRadioGroup::StaticClass()}); }

}  // namespace qw
