/*
 * Draws two arrow halves in one control and turns mouse input into steps. Button, move and leave
 * messages end in UpdateHotButtons, which recomputes the hot and pressed flags and repaints when
 * one changed; Paint draws both halves from them. A press notes its half in FRepeatUp and starts a
 * timer whose ticks step again and again, while Click makes the single step. Timer and Click meet
 * in StepUp and StepDown, which move the host's value before they raise the event.
 */
#include "controls/UpDown.h"

#include "base/Published.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "controls/SpeedButtons.h"
#include "controls/Utils.h"

namespace qw {

QW_PUBLISHED(TXPUpDown, "XPExtCtrls", Property("Align"), Property("Anchors"), Property("Constraints"),
             Property("DragCursor"), Property("DragMode"), Property("Enabled"),
             Property("Flat", &TXPUpDown::Flat, &TXPUpDown::SetFlat).Default(false),
             Property("Kind", &TXPUpDown::Kind, &TXPUpDown::SetKind).Default(udkHorizontal), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowHint"), Property("Visible"),
             Event("OnDownClick", &TXPUpDown::OnDownClick), Event("OnUpClick", &TXPUpDown::OnUpClick),
             Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"),
             Message(WM_LBUTTONDOWN, &TXPUpDown::WMLButtonDown), Message(WM_LBUTTONUP, &TXPUpDown::WMLButtonUp),
             Message(WM_LBUTTONDBLCLK, &TXPUpDown::WMLButtonDblClk), Message(WM_MOUSEMOVE, &TXPUpDown::WMMouseMove),
             Message(CM_MOUSEENTER, &TXPUpDown::CMMouseEnter), Message(CM_MOUSELEAVE, &TXPUpDown::CMMouseLeave),
             Message(CM_ENABLEDCHANGED, &TXPUpDown::CMEnabledChanged))

namespace {

// The halves of LParam are signed. Without the SmallInt casts a captured mouse one pixel left of
// the control, sent as 0xFFFF, would read as 65535 instead of -1.
TPoint MessagePoint(const TMessage& M) { return {SmallInt(M.LParam & 0xFFFF), SmallInt((M.LParam >> 16) & 0xFFFF)}; }

// Right and Bottom are excluded, so touching rectangles share no pixel: at width 32, X = 15 is in
// the up half and X = 16 in the down half.
bool Inside(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// The flat theme's spin element: fill per state (normal, hot, pressed, disabled), one border.
constexpr TColor cThemedSpinFill[] = {TColor(0xF7EBE3), TColor(0xFFF6EF), TColor(0xE3CBB9), TColor(0xF4F4F4)};
constexpr TColor cThemedSpinBorder = TColor(0xB99D7F), cThemedSpinBorderDisabled = TColor(0xC8D0D4);

}  // namespace

// Builds the arrow from filled strips one pixel thick and uses no pen. The canvas brush keeps
// Colour afterwards, so a caller must set it again before its next fill.
void DrawFlatArrow(TCanvas* Canvas, const TRect& ARect, TColor Colour, bool IsUp, bool Vertical) {
  Canvas->Brush()->SetColor(Colour);
  Canvas->Brush()->SetStyle(bsSolid);
  // Rows along the arrow's base, in the arrow's own coordinates: Along runs across the base,
  // Step from the base to the tip.
  auto Run = [&](Integer Step, Integer From, Integer Length) {
    if (Vertical) {
      // Centres a box 7 wide and 4 high. In a half of 16 by 16 at the origin X0 is 4 and Y0 is 6,
      // so an up arrow has its base in row 9 and its tip in row 6.
      const Integer X0 = (ARect.Left + ARect.Right - 7) / 2, Y0 = (ARect.Top + ARect.Bottom - 4) / 2;
      const Integer Y = IsUp ? Y0 + 3 - Step : Y0 + Step;
      Canvas->FillRect({X0 + From, Y, X0 + From + Length, Y + 1});
    } else {
      const Integer X0 = (ARect.Left + ARect.Right - 4) / 2, Y0 = (ARect.Top + ARect.Bottom - 7) / 2;
      const Integer X = IsUp ? X0 + 3 - Step : X0 + Step;
      Canvas->FillRect({X, Y0 + From, X + 1, Y0 + From + Length});
    }
  };
  // These two runs cover pixels 0 to 2 and 4 to 6 of the base and leave pixel 3 open.
  Run(0, 0, 3);
  Run(0, 4, 3);
  // Each row starts one pixel further in and is two shorter: lengths 5, 3 and 1.
  for (Integer Step = 1; Step <= 3; ++Step) Run(Step, Step, 7 - 2 * Step);
}

TXPUpDown::TXPUpDown(TComponent* AOwner) : TXPCustomControl(AOwner) {
  LoadExtCtrlsImages();
  SetDoubleBuffered(true);
  SetTabStop(false);
  // Matches the initial udkHorizontal and gives two halves of 16 by 16; SetKind uses the same
  // sizes.
  SetBounds(Left(), Top(), 32, 16);
}

TXPUpDown::~TXPUpDown() = default;  // the repeat timer is owned

// Null without a parent or when the parent is no host. It is looked up at each use, so a change of
// parent needs no bookkeeping.
TXPUpDownHost* TXPUpDown::Host() { return dynamic_cast<TXPUpDownHost*>(Parent()); }

TRect TXPUpDown::UpRect() {
  return FKind == udkVertical ? TRect{0, 0, Width(), Height() / 2} : TRect{0, 0, Width() / 2, Height()};
}

TRect TXPUpDown::DownRect() {
  // Measured from the far edge so that both halves are equally large. At an odd height of 33 they
  // cover rows 0 to 15 and 17 to 32, and row 16 belongs to neither.
  return FKind == udkVertical ? TRect{0, Height() - Height() / 2, Width(), Height()}
                              : TRect{Width() - Width() / 2, 0, Width(), Height()};
}

bool TXPUpDown::InUp(TPoint P) { return Inside(UpRect(), P); }

// The order of the tests is the precedence: disabled hides pressed, and pressed hides hot. The
// result also indexes cThemedSpinFill, so the numbers and that array must stay in step.
Integer TXPUpDown::HalfState(bool Up) {
  if (!Enabled() || !(Up ? FUpEnabled : FDownEnabled)) return 3;
  if (Up ? FUpPressed : FDownPressed) return 2;
  if (Up ? FUpHot : FDownHot) return 1;
  return 0;
}

void TXPUpDown::StepUp() {
  if (!FUpEnabled) return;
  // A read-only host ends the step before UpClick, so the event stays silent too. Without a host
  // the event is the whole effect.
  if (TXPUpDownHost* H = Host()) {
    if (H->UpDownReadOnly()) return;
    H->UpDownStep(true);
  }
  UpClick();
}

void TXPUpDown::StepDown() {
  if (!FDownEnabled) return;
  if (TXPUpDownHost* H = Host()) {
    if (H->UpDownReadOnly()) return;
    H->UpDownStep(false);
  }
  DownClick();
}

void TXPUpDown::SetUpEnabled(bool Value) {
  if (FUpEnabled == Value) return;
  FUpEnabled = Value;
  // A running repeat timer is left alone here; its ticks do nothing more because StepUp tests
  // FUpEnabled itself.
  FUpPressed = false;
  Invalidate();
}

void TXPUpDown::SetDownEnabled(bool Value) {
  if (FDownEnabled == Value) return;
  FDownEnabled = Value;
  FDownPressed = false;
  Invalidate();
}

void TXPUpDown::SetKind(TUpDownKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // A change of kind replaces whatever size was set before, so a custom size has to be assigned
  // after the kind.
  if (Value == udkHorizontal) SetBounds(Left(), Top(), 32, 16);
  else SetBounds(Left(), Top(), 16, 32);
  Invalidate();
}

void TXPUpDown::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

void TXPUpDown::WMLButtonDown(TMessage& Message) {
  // Set before UpdateHotButtons, which shows a half as pressed only while this flag is on. The
  // press itself does not step.
  FPressing = true;
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
  // The focus moves only to a parent that is a host; in a plain container the press leaves the
  // focus to the inherited handling.
  if (auto* Edit = dynamic_cast<TWinControl*>(Parent()); Edit && Host() && Edit->CanFocus()) Edit->SetFocus();
  const TPoint P = MessagePoint(Message);
  UpdateHotButtons(P);
  // Made at the first press and kept for later ones. It is disabled at once so that it cannot run
  // before its handler and interval are set.
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetOnTimer(TNotifyEvent(&TXPUpDown::RepeatTimerTick, this));
  }
  // The ticks shorten the interval to 100, so the long first delay must be put back at each press.
  // Held for one second, the button ticks at about 500, 600 and so on to 1000 ms, six steps.
  FRepeatTimer->SetInterval(500);
  FRepeatTimer->SetEnabled(true);
  FRepeatUp = InUp(P);
}

void TXPUpDown::RepeatTimerTick(TObject*) {
  FRepeatTimer->SetInterval(100);
  if (FRepeatUp) StepUp();
  else StepDown();
}

void TXPUpDown::WMMouseMove(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  // Repeating pauses while the mouse is off the half where the press began and resumes on its
  // return. The ClientRect test is needed because InUp is also false outside the control, which
  // would otherwise pass for the down half.
  if (FPressing && FRepeatTimer) FRepeatTimer->SetEnabled(InUp(P) == FRepeatUp && Inside(ClientRect(), P));
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
  UpdateHotButtons(P);
}

void TXPUpDown::WMLButtonUp(TMessage& Message) {
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  FPressing = false;
  const TPoint P = MessagePoint(Message);
  // Taken again from the release point before the inherited handler runs, because Click has no
  // coordinates and reads the half from this field.
  FRepeatUp = InUp(P);
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
  UpdateHotButtons(P);
}

void TXPUpDown::WMLButtonDblClk(TMessage& Message) {
  // A double click counts as two clicks.
  Perform(WM_LBUTTONUP, Message.WParam, Message.LParam);
  // Windows sends the double-click message in place of a second press, so this call sets FPressing
  // and the timer again; without it, holding the second click would not repeat.
  Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam);
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
}

void TXPUpDown::Click() {
  TXPCustomControl::Click();
  if (FRepeatUp) StepUp();
  else StepDown();
}

void TXPUpDown::CMMouseEnter(TMessage& Message) {
  // No point comes with this message, so the hot state waits for the next mouse move.
  FMouseInControl = true;
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
}

void TXPUpDown::CMMouseLeave(TMessage& Message) {
  FMouseInControl = false;
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
  // This point lies outside both halves, so the hot and pressed flags all go off.
  UpdateHotButtons({-1, -1});
}

void TXPUpDown::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPUpDown::StaticClass(), &Message);
  Invalidate();
}

void TXPUpDown::UpdateHotButtons(TPoint P) {
  const bool UpHot = FMouseInControl && Inside(UpRect(), P);
  const bool DownHot = FMouseInControl && Inside(DownRect(), P);
  const bool UpPressed = UpHot && FPressing, DownPressed = DownHot && FPressing;
  // Comparing first avoids a repaint for each mouse move within the same half.
  if (UpHot != FUpHot || UpPressed != FUpPressed || DownHot != FDownHot || DownPressed != FDownPressed) {
    FUpHot = UpHot;
    FUpPressed = UpPressed;
    FDownHot = DownHot;
    FDownPressed = DownPressed;
    Invalidate();
  }
}

void TXPUpDown::Paint() {
  Canvas()->Brush()->SetColor(ParentOrOwnColor(this));
  Canvas()->Brush()->SetStyle(bsSolid);
  // The background comes first because the halves leave a middle strip uncovered when the size is
  // odd.
  Canvas()->FillRect(ClientRect());
  ReDrawButton(UpRect(), FUpPressed, FUpHot, true);
  ReDrawButton(DownRect(), FDownPressed, FDownHot, false);
}

void TXPUpDown::ReDrawButton(const TRect& ARect, bool APressed, bool AHot, bool AIsUp) {
  TCanvas* C = Canvas();
  const Integer S = HalfState(AIsUp);
  const bool HalfEnabled = S != 3;
  const bool Vertical = FKind == udkVertical;
  if (FFlat) {
    TColor Fill = clBtnFace;
    // Only a disabled control gets the light fill; one disabled half in an enabled control keeps
    // the button face and shows it by its arrow alone.
    if (!Enabled()) Fill = XPLightColor;
    else if (HalfEnabled && APressed) Fill = TColor(0xB59285);
    else if (HalfEnabled && AHot) Fill = TColor(0xD2BDB6);
    C->Brush()->SetColor(Fill);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(ARect);
    if (HalfEnabled && (APressed || AHot)) {
      C->Brush()->SetColor(TColor(0x6A240A));
      C->FrameRect(ARect);
    }
    const TColor Arrow = !HalfEnabled ? XPShadowColor : APressed ? clWindow : clWindowText;
    DrawFlatArrow(C, ARect, Arrow, AIsUp, Vertical);
    return;
  }
  switch (GetThemeDrawMode()) {
    case tdmThemed: {
      XPPaintParentBackground(this, C->Handle(), &ARect);
      C->Brush()->SetColor(cThemedSpinFill[S]);
      C->Brush()->SetStyle(bsSolid);
      C->FillRect(ARect);
      C->Brush()->SetColor(S == 3 ? cThemedSpinBorderDisabled : cThemedSpinBorder);
      C->FrameRect(ARect);
      DrawFlatArrow(C, ARect, S == 3 ? TColor(0xA0A0A0) : TColor(0x6D4D2F), AIsUp, Vertical);
      break;
    }
    default: {
      // The classic face and its own small arrow (the own-skin mode draws the same).
      TRect R = ARect;
      UINT State = DFCS_BUTTONPUSH;
      if (S == 3) State |= DFCS_INACTIVE;
      if (AHot) State |= DFCS_HOT;
      if (APressed) State |= DFCS_PUSHED;
      DrawFrameControl(C->Handle(), R, DFC_BUTTON, State);
      TRect A = ARect;
      // Shifting the arrow by one pixel down and right makes it move with the pushed face.
      if (APressed) A = {A.Left + 1, A.Top + 1, A.Right + 1, A.Bottom + 1};
      if (S == 3) {
        // The highlight copy lies one pixel down and right and must be drawn first, so that the
        // shadow arrow covers it and leaves an engraved edge.
        DrawFlatArrow(C, {A.Left + 1, A.Top + 1, A.Right + 1, A.Bottom + 1}, clBtnHighlight, AIsUp, Vertical);
        DrawFlatArrow(C, A, clBtnShadow, AIsUp, Vertical);
      } else {
        DrawFlatArrow(C, A, clBtnText, AIsUp, Vertical);
      }
      break;
    }
  }
}

}  // namespace qw
