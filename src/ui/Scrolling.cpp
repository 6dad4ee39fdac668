// Scrolling controls: the range of their children, scroll bars that move them, scroll boxes.
#include <algorithm>

#include "base/Published.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "platform/ScrollBars.h"

namespace qw {

QW_PUBLISHED(TControlScrollBar, "Forms",
             Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8),
             Property("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0),
             Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0),
             Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0),
             Property("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false),
             Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true))

QW_PUBLISHED(TScrollingWinControl, "Forms",
             Property("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll)
                 .Default(true)
                 .Unpublished(),
             Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar)
                 .Unpublished(),
             Property("VertScrollBar", &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar)
                 .Unpublished(),
             Message(WM_HSCROLL, &TScrollingWinControl::WMHScroll),
             Message(WM_VSCROLL, &TScrollingWinControl::WMVScroll), Message(WM_SIZE, &TScrollingWinControl::WMSize))

QW_PUBLISHED(TScrollBox, "Forms", Property("Align"), Property("Anchors"), Property("AutoScroll"), Property("AutoSize"),
             Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle),
             Property("Color"), Property("Constraints"), Property("Enabled"), Property("Font"),
             Property("HorzScrollBar"), Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowHint"), Property("TabOrder"), Property("TabStop"),
             Property("VertScrollBar"), Property("Visible"), Event("OnClick"), Event("OnDblClick"), Event("OnEnter"),
             Event("OnExit"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnMouseWheel"),
             Event("OnResize"))

// ---- TControlScrollBar

TControlScrollBar::TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind)
    : FControl(Control), FKind(Kind) {}

// The range is copied before the position because SetPosition clamps to it. Going through
// SetPosition also moves the children; a plain field copy would leave them where they were.
void TControlScrollBar::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TControlScrollBar*>(Source)) {
    FVisible = S->FVisible;
    FRange = S->FRange;
    FIncrement = S->FIncrement;
    FMargin = S->FMargin;
    FTracking = S->FTracking;
    SetPosition(S->FPosition);
    return;
  }
  TPersistent::Assign(Source);
}

// Until the window exists there is no client area to ask for, so the outer width or height stands
// in. Neither flag is used.
Integer TControlScrollBar::ControlSize(bool, bool) {
  if (!FControl->HandleAllocated()) return FKind == sbHorizontal ? FControl->Width() : FControl->Height();
  TRect R = FControl->TWinControl::ClientRect();
  return FKind == sbHorizontal ? R.Width() : R.Height();
}

// A range equal to the client size needs no bar; only a larger one does.
bool TControlScrollBar::IsScrollBarVisible() {
  return FVisible && FControl->HandleAllocated() && FRange > ControlSize(false, false);
}

// Moves the children against the scroll direction: going from 0 to 30 shifts them by -30. With a
// range of 500 and a client size of 200 the position stays within 0 to 300.
void TControlScrollBar::SetPosition(Integer Value) {
  Integer MaxPos = std::max(0, FRange - ControlSize(false, false));
  // While a form is being read, a position may arrive before the range that allows it, so the
  // limit is raised to the value instead of cutting it to 0.
  if (FControl->ComponentState().Contains(csReading)) MaxPos = std::max(MaxPos, Value);
  Value = std::clamp(Value, 0, MaxPos);
  if (Value == FPosition) return;
  Integer Old = FPosition;
  FPosition = Value;
  if (FKind == sbHorizontal) FControl->ScrollBy(Old - Value, 0);
  else FControl->ScrollBy(0, Old - Value);
  if (FControl->HandleAllocated())
    SetScrollPos(FControl->Handle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT, Value, true);
}

// A negative range counts as 0. While AutoScroll is on, the next CalcAutoRange replaces a range
// set here.
void TControlScrollBar::SetRange(Integer Value) {
  FRange = std::max(Value, 0);
  FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value) {
  FVisible = Value;
  FControl->UpdateScrollBars();
}

void TControlScrollBar::Update(bool, bool) {
  if (!FControl->HandleAllocated()) return;
  HWND H = FControl->Handle();
  int Bar = FKind == sbHorizontal ? SB_HORZ : SB_VERT;
  Integer Size = ControlSize(false, false);
  // Everything fits or the bar is switched off. The position goes back to 0 first, so that
  // children scrolled out of sight return before the bar that could fetch them is gone.
  if (!FVisible || FRange <= Size) {
    if (FPosition) SetPosition(0);
    ShowScrollBar(H, Bar, false);
    return;
  }
  // A window that grows can leave the position too far along: range 500, size up from 200 to 350,
  // position 300 is pulled back to 150.
  if (FPosition > FRange - Size) SetPosition(FRange - Size);
  // The maximum is the last unit, not the count. Under the Win32 rule a thumb stops at maximum -
  // page + 1, here FRange - Size, which is also SetPosition's limit.
  SetScrollBar(H, Bar, FRange - 1, Size, FPosition);
}

// ScrollRequest works out the wanted position in Pos, starting from the present one; SetPosition
// then clamps it and moves the children.
void TControlScrollBar::ScrollMessage(TMessage& Msg) {
  Integer Page = ControlSize(false, false);
  Integer Pos = FPosition;
  if (ScrollRequest(Msg, Pos, FIncrement, Page, FRange, FTracking)) SetPosition(Pos);
}

// ---- TScrollingWinControl

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical)) {
  FAutoScroll = true;
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  if (!Value) {
    // The fields are set directly so that the bars are updated once, after both ranges are 0. That
    // update also scrolls back to 0.
    FHorzScrollBar->FRange = 0;
    FVertScrollBar->FRange = 0;
  }
  UpdateScrollBars();
}

// Ends one hold on the automatic range. Only the call that brings the count to 0 recalculates, and
// a call without a hold does nothing.
void TScrollingWinControl::EnableAutoRange() {
  if (FAutoRangeCount > 0 && --FAutoRangeCount == 0) CalcAutoRange();
}

void TScrollingWinControl::CalcAutoRange() {
  if (!FAutoScroll || FAutoRangeCount > 0 || !HandleAllocated()) return;
  Integer Right = 0, Bottom = 0;
  for (Integer I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    // What shows counts: a designed control shows whatever its Visible says (a designed form in
    // the panel that hosts it).
    if (!C->Visible() && !C->ComponentState().Contains(csDesigning) && !ComponentState().Contains(csDesigning)) continue;
    // Controls aligned to the right, the bottom or the whole client area take their place from the
    // parent, so counting them would make the range depend on itself. For the same reason alTop
    // adds only height and alLeft only width.
    if (C->Align() == alNone || C->Align() == alLeft || C->Align() == alTop) {
      // Adding the position undoes the scrolling: a child 100 wide that now stands at -30 with
      // position 30 still reaches to 100.
      if (C->Align() != alTop) Right = std::max(Right, C->Left() + C->Width() + FHorzScrollBar->FPosition);
      if (C->Align() != alLeft) Bottom = std::max(Bottom, C->Top() + C->Height() + FVertScrollBar->FPosition);
    }
  }
  // The margin is added only when some child counts, so an empty control gets range 0 and no bar.
  FHorzScrollBar->FRange = Right ? Right + FHorzScrollBar->FMargin : 0;
  FVertScrollBar->FRange = Bottom ? Bottom + FVertScrollBar->FMargin : 0;
  UpdateScrollBars();
}

// Showing or hiding a bar changes the client size, and the resulting WM_SIZE leads back here
// through WMSize; the flag stops that recursion.
void TScrollingWinControl::UpdateScrollBars() {
  if (FUpdatingScrollBars || !HandleAllocated()) return;
  FUpdatingScrollBars = true;
  // The order matters, as one bar takes room from the other. Children 195 wide fit in 200, but a
  // vertical bar 16 wide leaves 184, and then the horizontal bar is needed too.
  FVertScrollBar->Update(false, true);
  FHorzScrollBar->Update(false, true);
  FVertScrollBar->Update(false, true);  // the horizontal bar may have taken height
  FUpdatingScrollBars = false;
}

// Moves the children only; FPosition is the business of SetPosition, which calls this after
// storing the new value.
void TScrollingWinControl::ScrollBy(Integer DeltaX, Integer DeltaY) {
  if (!DeltaX && !DeltaY) return;
  {
    TAlignScope Align(*this);
    for (Integer I = 0; I < ControlCount(); ++I) {
      TControl* C = Controls(I);
      auto* W = dynamic_cast<TWinControl*>(C);
      if (W && W->HandleAllocated()) {
        SetWindowPos(W->Handle(), 0, W->Left() + DeltaX, W->Top() + DeltaY, W->Width(), W->Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        // A control without a live window has only its fields to move, and the Invalidate after
        // the loop redraws it in its new place.
        C->FLeft += DeltaX;
        C->FTop += DeltaY;
      }
    }
  }
  Invalidate();
}

// Gives aligned children the whole scrolled area instead of the visible part: position 30, range
// 500 and client width 200 give a left edge of -30 and a width of 500.
void TScrollingWinControl::AdjustClientRect(TRect& Rect) {
  TWinControl::AdjustClientRect(Rect);
  if (!FAutoScroll) return;
  Rect = Bounds(Rect.Left - FHorzScrollBar->FPosition, Rect.Top - FVertScrollBar->FPosition,
                std::max(FHorzScrollBar->FRange, Rect.Width()), std::max(FVertScrollBar->FRange, Rect.Height()));
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  CalcAutoRange();
  TWinControl::AlignControls(AControl, Rect);
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || !ContainsControl(AControl) || !HandleAllocated()) return;
  TRect R = AControl->BoundsRect();
  // A control nested deeper has bounds relative to its own parent, so they are converted by way of
  // the screen.
  if (AControl->Parent() != this) {
    TPoint P = AControl->Parent()->ClientToScreen(R.TopLeft());
    P = ScreenToClient(P);
    R = Bounds(P.X, P.Y, R.Width(), R.Height());
  }
  TRect C = TWinControl::ClientRect();
  // Scrolls no further than needed, and the left edge wins. With a client width of 200, a control
  // from 150 to 260 scrolls by 60, but one from 20 to 260 only by 20, which puts its left edge at
  // 0.
  if (R.Left < 0) FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + R.Left);
  else if (R.Right > C.Right)
    FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + std::min(R.Right - C.Right, R.Left));
  if (R.Top < 0) FVertScrollBar->SetPosition(FVertScrollBar->FPosition + R.Top);
  else if (R.Bottom > C.Bottom)
    FVertScrollBar->SetPosition(FVertScrollBar->FPosition + std::min(R.Bottom - C.Bottom, R.Top));
}

void TScrollingWinControl::AutoScrollInView(TControl* AControl) {
  if (FAutoScroll && AControl && !AControl->ComponentState().Contains(csLoading) &&
      !ComponentState().Contains(csLoading))
    ScrollInView(AControl);
}

// UpdateScrollBars does nothing without a window, so ranges set earlier reach the bars here.
void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateScrollBars();
}

// The raised count makes CalcAutoRange return at once while the base class realigns the children,
// so the range is worked out once, for the final size. TScopeExit lowers the count even if the
// base class throws.
void TScrollingWinControl::WMSize(TMessage& Message) {
  {
    ++FAutoRangeCount;
    TScopeExit Sized([this] { --FAutoRangeCount; });
    TWinControl::WMSize(Message);
  }
  CalcAutoRange();
  // Needed as well, since CalcAutoRange returns early when AutoScroll is off, yet ranges set by
  // hand must still follow the new size.
  UpdateScrollBars();
}

// A zero LParam means the window's own bar; otherwise it is the handle of a separate scroll bar
// control, whose message is left to the default handling.
void TScrollingWinControl::WMHScroll(TMessage& Message) {
  if (Message.LParam == 0) FHorzScrollBar->ScrollMessage(Message);
  else DefaultHandler(&Message);
}

void TScrollingWinControl::WMVScroll(TMessage& Message) {
  if (Message.LParam == 0) FVertScrollBar->ScrollMessage(Message);
  else DefaultHandler(&Message);
}

// ---- TScrollBox

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 185;
  FHeight = 41;
}

// The border is an extended style that CreateParams supplies when the window is made, so a change
// needs a new window.
void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

}  // namespace qw
