/*
 * Turns mouse, keyboard and timer input into positions within a range and paints the bar to match.
 * Input ends in DoScroll, which clamps a step, offers it to Scroll and stores it through
 * SetPosition and SetParams, where Change and the repaint follow. The geometry is computed afresh
 * from the client size, range and position, and both hit testing and painting use it. A press
 * records its part, rectangle method and scroll code, which UpdateHotPart and the repeat timer
 * then work from until the button is released.
 */
#include "controls/Scrolls.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/ThemeParts.h"

namespace qw {

// The defaults repeat the field initialisers in the class, so a change to one has to be made to
// the other.
QW_PUBLISHED(
    TCustomXPScrollBar, "XPScrolls",
    Property("Kind", &TCustomXPScrollBar::Kind, &TCustomXPScrollBar::SetKind).Default(sbHorizontal).Unpublished(),
    Property("LargeChange", &TCustomXPScrollBar::LargeChange, &TCustomXPScrollBar::SetLargeChange)
        .Default(1)
        .Unpublished(),
    Property("Max", &TCustomXPScrollBar::Max, &TCustomXPScrollBar::SetMax).Default(100).Unpublished(),
    Property("Min", &TCustomXPScrollBar::Min, &TCustomXPScrollBar::SetMin).Default(0).Unpublished(),
    Property("PageSize", &TCustomXPScrollBar::PageSize, &TCustomXPScrollBar::SetPageSize).Default(0).Unpublished(),
    Property("Position", &TCustomXPScrollBar::Position, &TCustomXPScrollBar::SetPosition).Default(0).Unpublished(),
    Property("SmallChange", &TCustomXPScrollBar::SmallChange, &TCustomXPScrollBar::SetSmallChange)
        .Default(1)
        .Unpublished(),
    Event("OnChange", &TCustomXPScrollBar::OnChange).Unpublished(),
    Event("OnScroll", &TCustomXPScrollBar::OnScroll).Unpublished(),
    Message(CM_ENABLEDCHANGED, &TCustomXPScrollBar::CMEnabledChanged),
    Message(CM_MOUSEENTER, &TCustomXPScrollBar::CMMouseEnter),
    Message(CM_MOUSELEAVE, &TCustomXPScrollBar::CMMouseLeave),
    Message(WM_LBUTTONDOWN, &TCustomXPScrollBar::WMLButtonDown),
    Message(WM_MOUSEMOVE, &TCustomXPScrollBar::WMMouseMove), Message(WM_LBUTTONUP, &TCustomXPScrollBar::WMLButtonUp),
    Message(WM_LBUTTONDBLCLK, &TCustomXPScrollBar::WMLButtonDblClk),
    Message(WM_GETDLGCODE, &TCustomXPScrollBar::WMGetDlgCode), Message(WM_KEYDOWN, &TCustomXPScrollBar::WMKeyDown),
    Message(WM_KEYUP, &TCustomXPScrollBar::WMKeyUp))

// The order of the published names is the order form streams write them.
QW_PUBLISHED(TXPScrollBar, "XPScrolls", Property("Align"), Property("Anchors"), Property("Constraints"),
             Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Kind"),
             Property("LargeChange"), Property("Max"), Property("Min"), Property("PageSize"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("Position"), Property("ShowHint"),
             Property("SmallChange"), Property("TabOrder"), Property("TabStop").Default(true), Property("Visible"),
             Event("OnContextPopup"), Event("OnChange"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),
             Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"),
             Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnScroll"), Event("OnStartDrag"))

Integer XPMulDiv(Integer A, Integer B, Integer C) {
  if (C == 0) return -1;
  const Int64 P = Int64(A) * B;
  // Adding half the divisor before dividing rounds the magnitude, and the sign is put back last: 5
  // * 3 / 2 gives (15 + 1) / 2 = 8, and -5 * 3 / 2 gives -8. C is widened before it is negated, so
  // the lowest Integer does not overflow.
  const Int64 Half = (C < 0 ? -Int64(C) : Int64(C)) / 2;
  const bool Negative = (P < 0) != (C < 0);
  const Int64 Q = ((P < 0 ? -P : P) + Half) / (C < 0 ? -Int64(C) : Int64(C));
  return Integer(Negative ? -Q : Q);
}

TCustomXPScrollBar::TCustomXPScrollBar(TComponent* AOwner) : TXPCustomControl(AOwner) {
  SetDoubleBuffered(true);
  SetParentColor(false);
  FButtonSize = XPScrollBarSize;
  // No window exists yet, so UpdateButtonSize returns early and the button size set above stands
  // until CreateHandle.
  SetBounds(Left(), Top(), 121, XPScrollBarSize);
  SetTabStop(true);
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csDisplayDragImage);
  FControlStyle.Exclude(csSetCaption);
  FMaxPosition = FMax;
  FRepeatTimer = new TTimer(this);
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetOnTimer(TNotifyEvent(&TCustomXPScrollBar::RepeatTick, this));
}

TCustomXPScrollBar::~TCustomXPScrollBar() { delete FRepeatTimer; }

void TCustomXPScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // The bounds stay as they are; the call is made for UpdateButtonSize, since length and thickness
  // have changed places.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Width(), Height());
}

void TCustomXPScrollBar::SetPageSize(Integer Value) {
  // SetParams refuses a maximum below the minimum, so the upper limit here is at least 1, as
  // std::clamp requires.
  Value = std::clamp(Value, 0, FMax - FMin + 1);
  if (Value == FPageSize) return;
  FPageSize = Value;
  // The last page starts at the largest position: a range of 0 to 100 with a page of 10 ends at
  // 91, where 91 to 100 are in view.
  FMaxPosition = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
  Invalidate();
}

void TCustomXPScrollBar::SetBorderless(bool Value) {
  if (FBorderless == Value) return;
  FBorderless = Value;
  // The edge is a window style chosen in CreateParams, so it takes a new window to change it.
  RecreateWnd();
}

void TCustomXPScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  // The request is compared before clamping, so asking for a position beyond the end runs Change
  // even if the bar already stands there.
  if ((APosition == FPosition && AMin == FMin && AMax == FMax) || AMax < AMin) return;
  FMin = AMin;
  FMax = AMax;
  // Without a page the thumb reaches the maximum itself, never a position beyond it.
  FMaxPosition = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
  FPosition = std::min(std::max(APosition, FMin), FMaxPosition);
  // Range and position are settled by now, so handlers read the new values.
  Change();
  Invalidate();
}

void TCustomXPScrollBar::Change() {
  if (Parent()) Parent()->Perform(CM_CHANGED, 0, LPARAM(this));
  OnChange(this);
}

void TCustomXPScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) {
  // The position is passed by reference: a handler can replace it before DoScroll stores it.
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

// ---- Geometry

Integer TCustomXPScrollBar::Length() {
  const TRect R = ClientRect();
  return FKind == sbVertical ? R.Height() : R.Width();
}

Integer TCustomXPScrollBar::Thickness() {
  const TRect R = ClientRect();
  return FKind == sbVertical ? R.Width() : R.Height();
}

TRect TCustomXPScrollBar::Span(Integer From, Integer To) {
  const TRect R = ClientRect();
  return FKind == sbVertical ? TRect(0, From, R.Width(), To) : TRect(From, 0, To, R.Height());
}

void TCustomXPScrollBar::UpdateButtonSize() {
  if (!HandleAllocated()) return;
  const Integer L = Length(), T = Thickness();
  // Buttons are square unless the bar is too short for two of them: at thickness 17 a length of
  // 100 gives 17, and a length of 20 gives 10, which leaves no track.
  FButtonSize = L < 2 * T ? L / 2 : T;
  Invalidate();
}

TRect TCustomXPScrollBar::StartButtonRect() { return Span(0, FButtonSize); }
TRect TCustomXPScrollBar::EndButtonRect() { return Span(Length() - FButtonSize, Length()); }

Integer TCustomXPScrollBar::ThumbStart() {
  const Integer Track = Length() - 2 * FButtonSize;
  // Also stores FThumbLength, so callers must run this before they read it. With a length of 134,
  // buttons and thickness of 17, a range of 0 to 100 and a page of 10, the track is 100 and the
  // proportional thumb 10, raised to 17. Position 45 then starts at 17 + 45 * 83 / 91, rounded to
  // 58.
  FThumbLength = std::max(XPMulDiv(FPageSize, Track, FMax - FMin + 1), Thickness());
  // With a single position there is nothing to divide by, and XPMulDiv would return -1.
  if (FMaxPosition == FMin) return FButtonSize;
  return FButtonSize + XPMulDiv(FPosition - FMin, Track - FThumbLength, FMaxPosition - FMin);
}

TRect TCustomXPScrollBar::ThumbRect() {
  const Integer S = ThumbStart();
  return Span(S, S + FThumbLength);
}

TRect TCustomXPScrollBar::BeforeThumbRect() { return Span(FButtonSize, ThumbStart()); }

TRect TCustomXPScrollBar::AfterThumbRect() {
  // Must come before FThumbLength is read in the next line.
  const Integer S = ThumbStart();
  return Span(S + FThumbLength, Length() - FButtonSize);
}

TRect TCustomXPScrollBar::GripperRect() {
  const TRect T = ThumbRect();
  const Integer Q = Thickness() / 4, Centre = FKind == sbVertical ? (T.Top + T.Bottom) / 2 : (T.Left + T.Right) / 2;
  // Centred on the thumb along the bar, then drawn in by a quarter of the thickness at both sides:
  // a bar 17 thick leaves 4 free on each.
  TRect G = Span(Centre - GripperSize / 2, Centre + GripperSize / 2);
  if (FKind == sbVertical) G.Left += Q, G.Right -= Q;
  else G.Top += Q, G.Bottom -= Q;
  return G;
}

TXPScrollBarPart TCustomXPScrollBar::PartAt(TPoint P) {
  // The buttons are tested first because the thumb can overlap them. A bar 40 long and 17 thick
  // has a track of 6 but a thumb of 17, which reaches into the end button.
  if (StartButtonRect().Contains(P)) return pseStartButton;
  if (EndButtonRect().Contains(P)) return pseEndButton;
  if (BeforeThumbRect().Contains(P)) return pseBeforeThumb;
  if (AfterThumbRect().Contains(P)) return pseAfterThumb;
  if (ThumbRect().Contains(P)) return pseThumb;
  return pseNone;
}

void TCustomXPScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TXPCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  UpdateButtonSize();
}

void TCustomXPScrollBar::RequestAlign() {
  TXPCustomControl::RequestAlign();
  // FKind is written directly, so SetKind does not call SetBounds in the middle of aligning.
  switch (Align()) {
    case alTop:
    case alBottom: FKind = sbHorizontal; break;
    case alLeft:
    case alRight: FKind = sbVertical; break;
    default: break;
  }
}

void TCustomXPScrollBar::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  if (GetThemeDrawMode() == tdmClassic && !FBorderless) Params.ExStyle |= WS_EX_STATICEDGE;
}

void TCustomXPScrollBar::CreateHandle() {
  TXPCustomControl::CreateHandle();
  // Sizes set before the window existed were skipped by UpdateButtonSize; this catches up.
  UpdateButtonSize();
}

// ---- Stepping and the mouse

void TCustomXPScrollBar::DoScroll(TScrollCode Code) {
  // Each step sets the short delay. UpdateHotPart puts the longer one back after the first step of
  // a press, so a held button steps at once, after 200 ms, and then every 30 ms.
  FRepeatTimer->SetInterval(SBButtonRepeatInterval);
  Integer P = FPosition;
  switch (Code) {
    case scLineUp: P -= FSmallChange; break;
    case scLineDown: P += FSmallChange; break;
    case scPageUp: P -= FLargeChange; break;
    case scPageDown: P += FLargeChange; break;
    case scTop: P = FMin; break;
    case scBottom: P = FMaxPosition; break;
    // Track, position and end codes move nothing; they report the current position to Scroll.
    default: break;
  }
  // Clamped before Scroll, so the handler is offered a position the bar can reach. SetPosition
  // clamps again whatever the handler leaves in P.
  P = std::min(std::max(P, FMin), FMaxPosition);
  Scroll(Code, P);
  SetPosition(P);
}

void TCustomXPScrollBar::RepeatTick(TObject*) { DoScroll(FRepeatCode); }

void TCustomXPScrollBar::UpdateHotPart(TPoint P) {
  FHotPart = PartAt(P);
  Invalidate();
  // A dragged thumb follows the mouse and does not repeat.
  if (FPressedPart == pseThumb) return;
  // The rectangle is asked for anew, as the track pieces change with the thumb. Leaving the
  // pressed part stops the timer and coming back restarts it; with no part pressed it stays off.
  const bool Repeat = FPressedPart != pseNone && FPressedPartRect && (this->*FPressedPartRect)().Contains(P);
  FRepeatTimer->SetEnabled(Repeat);
  if (Repeat) {
    RepeatTick(FRepeatTimer);
    // Has to follow the step, because DoScroll sets the short delay.
    FRepeatTimer->SetInterval(SBButtonStartInterval);
  }
}

void TCustomXPScrollBar::UpdateHotPartAtCursor() {
  if (!HandleAllocated()) return;
  TPoint P;
  GetCursorPos(&P);
  // Outside the bar no rectangle contains the point, so the hot part becomes pseNone.
  UpdateHotPart(ScreenToClient(P));
}

void TCustomXPScrollBar::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  Invalidate();
}

void TCustomXPScrollBar::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  UpdateHotPartAtCursor();
}

void TCustomXPScrollBar::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  UpdateHotPartAtCursor();
}

void TCustomXPScrollBar::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  if (!FBorderless) {
    if (CanFocus()) SetFocus();
  } else if (auto* W = dynamic_cast<TWinControl*>(Owner()); W && W->CanFocus()) {
    W->SetFocus();
  }
  // With the capture, moves and the release still arrive when the mouse is outside the bar. The
  // coordinates can then be negative, which the signed LPARAM macros keep.
  SetMouseCapture(true);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  struct {
    TRectOf Rect;
    TScrollCode Code;
    TXPScrollBarPart Part;
  } const Parts[] = {{&TCustomXPScrollBar::StartButtonRect, scLineUp, pseStartButton},
                     {&TCustomXPScrollBar::EndButtonRect, scLineDown, pseEndButton},
                     {&TCustomXPScrollBar::BeforeThumbRect, scPageUp, pseBeforeThumb},
                     {&TCustomXPScrollBar::AfterThumbRect, scPageDown, pseAfterThumb}};
  // The thumb is what remains when none of the four repeating parts contains the point. It has no
  // rectangle method, so nothing repeats.
  FPressedPart = pseThumb;
  FPressedPartRect = nullptr;
  for (const auto& Part : Parts)
    if ((this->*Part.Rect)().Contains(P)) {
      FRepeatCode = Part.Code;
      FPressedPartRect = Part.Rect;
      FPressedPart = Part.Part;
      break;
    }
  // The offset holds the button size plus the grab point within the thumb: pressing at 60 on a
  // thumb that starts at 58, with buttons of 17, gives 19.
  if (FPressedPart == pseThumb) FDragOffset = FButtonSize + (Along(P) - ThumbStart());
  // Comes last because it makes the first step at once, using the code and rectangle recorded
  // above.
  UpdateHotPart(P);
}

void TCustomXPScrollBar::WMMouseMove(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  UpdateHotPart(P);
  if (FPressedPart != pseThumb) return;
  ThumbStart();  // brings ThumbLength up to date
  const Integer Free = Length() - (2 * FButtonSize + FThumbLength);
  // The inverse of ThumbStart. With an offset of 19, 83 free pixels and positions 0 to 91, moving
  // to 80 gives 61 * 91 / 83, rounded to 67. A thumb that fills the track has no free pixels and
  // stays at the minimum.
  const Integer New = Free == 0 ? FMin : FMin + XPMulDiv(Along(P) - FDragOffset, FMaxPosition - FMin, Free);
  const Integer Old = FPosition;
  SetPosition(New);
  // Reported only if the clamped position really moved.
  if (FPosition != Old) DoScroll(scTrack);
}

void TCustomXPScrollBar::WMLButtonUp(TMessage& Message) {
  SetMouseCapture(false);
  // Sent while the thumb still counts as pressed. Clearing the part then lets UpdateHotPart stop
  // the timer, and the end of the scroll is reported after that.
  if (FPressedPart == pseThumb) DoScroll(scPosition);
  FPressedPart = pseNone;
  UpdateHotPart({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  DoScroll(scEndScroll);
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
}

void TCustomXPScrollBar::WMLButtonDblClk(TMessage& Message) {
  // Windows sends a double click in place of the second press. Replaying it as a release and a
  // press makes rapid clicks step each time.
  Perform(WM_LBUTTONUP, Message.WParam, Message.LParam);
  Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam);
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
}

void TCustomXPScrollBar::WMGetDlgCode(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  // Asks a dialog to leave the arrow keys to the bar instead of moving the focus. Added to the
  // inherited answer, so other flags remain.
  Message.Result |= DLGC_WANTARROWS;
}

namespace {

/// The step of a navigation key; false for any other key.
bool KeyCode(WPARAM Key, TScrollCode& Code) {
  switch (Key) {
    case VK_PRIOR: Code = scPageUp; return true;
    case VK_NEXT: Code = scPageDown; return true;
    case VK_END: Code = scBottom; return true;
    case VK_HOME: Code = scTop; return true;
    // Both pairs of arrow keys work whichever way the bar runs.
    case VK_LEFT:
    case VK_UP: Code = scLineUp; return true;
    case VK_RIGHT:
    case VK_DOWN: Code = scLineDown; return true;
    default: return false;
  }
}

}  // namespace

void TCustomXPScrollBar::WMKeyDown(TMessage& Message) {
  TScrollCode Code;
  // Navigation keys stop here. A held key sends this message repeatedly, one step each, and its
  // release reports a single end of scroll.
  if (KeyCode(Message.WParam, Code)) DoScroll(Code);
  else InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
}

void TCustomXPScrollBar::WMKeyUp(TMessage& Message) {
  InheritedMessage(TCustomXPScrollBar::StaticClass(), &Message);
  TScrollCode Code;
  if (KeyCode(Message.WParam, Code)) DoScroll(scEndScroll);
}

// ---- Painting

Integer TCustomXPScrollBar::PartState(TXPScrollBarPart Part) {
  // The states are 0 normal, 1 hot, 2 pressed and 3 disabled. The order of the tests decides:
  // disabled wins over pressed, and pressed over hot.
  if (!Enabled()) return 3;
  if (Part == FPressedPart) return 2;
  return Part == FHotPart ? 1 : 0;
}

void TCustomXPScrollBar::DrawShaft(TRect ARect, Integer AState) {
  HDC DC = Canvas()->Handle();
  switch (GetThemeDrawMode()) {
    case tdmClassic: {
      if (AState == 2) {
        FillRect(DC, ARect, HBRUSH(GetStockObject(BLACK_BRUSH)));
        return;
      }
      // The classic track: a checker of the highlight and face colours.
      TBitmap Pattern;
      Pattern.SetSize(8, 8);
      for (Integer Y = 0; Y < 8; ++Y)
        for (Integer X = 0; X < 8; ++X) Pattern.Canvas()->SetPixels(X, Y, (X + Y) % 2 ? clBtnFace : clBtnHighlight);
      // The brush keeps its own copy of the pattern, but it is a GDI object and must be deleted
      // after use.
      HBRUSH B = CreatePatternBrush(Pattern.Handle());
      FillRect(DC, ARect, B);
      DeleteObject(B);
      return;
    }
    case tdmSkin: xp::DrawThemeScrollTrack(DC, ARect, AState); return;
    default: return;
  }
}

void TCustomXPScrollBar::DrawArrowBtn(TRect ARect, Integer AState, Integer AOffset, bool) {
  HDC DC = Canvas()->Handle();
  switch (GetThemeDrawMode()) {
    case tdmClassic: {
      static constexpr UINT cArrows[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
      // Offsets 0, 4, 8 and 12 become indexes 0 to 3, in the order of the table; the mask keeps
      // any other offset within it.
      UINT State = cArrows[(AOffset / 4) & 3];
      if (AState == 1) State |= DFCS_HOT;
      if (AState == 2) State |= DFCS_PUSHED;
      if (AState == 3) State |= DFCS_INACTIVE;
      DrawFrameControl(DC, ARect, DFC_SCROLL, State);
      return;
    }
    case tdmSkin: xp::DrawThemeScrollArrow(DC, ARect, (AOffset / 4) & 3, AState); return;
    default: return;
  }
}

void TCustomXPScrollBar::DrawThumb(TRect ARect, Integer AState) {
  HDC DC = Canvas()->Handle();
  switch (GetThemeDrawMode()) {
    case tdmClassic:
      if (!Enabled()) {
        DrawShaft(ARect, AState);  // a disabled bar shows no thumb
        return;
      }
      DrawFrameControl(DC, ARect, DFC_BUTTON,
                       DFCS_BUTTONPUSH | (AState == 1 ? DFCS_HOT : 0) | (AState == 2 ? DFCS_PUSHED : 0));
      return;
    case tdmSkin:
      xp::DrawThemeScrollThumb(DC, ARect, AState);
      xp::DrawThemeScrollGripper(DC, GripperRect(), FKind == sbVertical, AState);
      return;
    default: return;
  }
}

void TCustomXPScrollBar::PaintThemed() {
  HDC DC = Canvas()->Handle();
  const bool V = FKind == sbVertical;
  xp::DrawThemeScrollTrack(DC, BeforeThumbRect(), PartState(pseBeforeThumb));
  xp::DrawThemeScrollTrack(DC, AfterThumbRect(), PartState(pseAfterThumb));
  if (Enabled()) {
    xp::DrawThemeScrollThumb(DC, ThumbRect(), PartState(pseThumb));
    xp::DrawThemeScrollGripper(DC, GripperRect(), V, PartState(pseThumb));
  } else {
    // A disabled bar has plain track where the thumb would be.
    xp::DrawThemeScrollTrack(DC, ThumbRect(), 3);
  }
  // These are direction indexes, a quarter of the offsets that DrawArrowBtn takes.
  xp::DrawThemeScrollArrow(DC, StartButtonRect(), V ? 0 : 2, PartState(pseStartButton));
  xp::DrawThemeScrollArrow(DC, EndButtonRect(), V ? 1 : 3, PartState(pseEndButton));
}

void TCustomXPScrollBar::Paint() {
  if (GetThemeDrawMode() == tdmThemed && !IgnoreThemePainting()) {
    PaintThemed();
    return;
  }
  const bool V = FKind == sbVertical;
  DrawShaft(BeforeThumbRect(), PartState(pseBeforeThumb));
  DrawShaft(AfterThumbRect(), PartState(pseAfterThumb));
  Integer Thumb = PartState(pseThumb);
  // A classic thumb is drawn hot while dragged, not pushed in.
  if (Thumb == 2 && GetThemeDrawMode() == tdmClassic) Thumb = 1;
  DrawThumb(ThumbRect(), Thumb);
  DrawArrowBtn(StartButtonRect(), PartState(pseStartButton), V ? 0 : 8, true);
  DrawArrowBtn(EndButtonRect(), PartState(pseEndButton), V ? 4 : 12, false);
}

void Initialize_XPScrolls() { RegisterClasses({TXPScrollBar::StaticClass()}); }

}  // namespace qw
