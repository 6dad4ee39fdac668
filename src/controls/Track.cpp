#include "controls/Track.h"

#include <algorithm>
#include <cmath>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "controls/Skins.h"
#include "controls/ThemeContainers.h"
#include "controls/Utils.h"
#include "ui/Forms.h"

namespace qw {

QW_PUBLISHED(
    TXPTrackBar, "XPTrack", Property("Align"), Property("Anchors"), Property("Constraints"), Property("DragCursor"),
    Property("DragMode"), Property("Enabled"),
    Property("Frequency", &TXPTrackBar::Frequency, &TXPTrackBar::SetFrequency).Default(1),
    Property("LineSize", &TXPTrackBar::LineSize, &TXPTrackBar::SetLineSize).Default(1),
    Property("Max", &TXPTrackBar::Max, &TXPTrackBar::SetMax).Default(10),
    Property("Min", &TXPTrackBar::Min, &TXPTrackBar::SetMin).Default(0),
    Property("Orientation", &TXPTrackBar::Orientation, &TXPTrackBar::SetOrientation).Default(trHorizontal),
    Property("PageSize", &TXPTrackBar::PageSize, &TXPTrackBar::SetPageSize).Default(2), Property("ParentShowHint"),
    Property("PopupMenu"), Property("Position", &TXPTrackBar::Position, &TXPTrackBar::SetPosition).Default(0),
    Property("PositionToolTip", &TXPTrackBar::PositionToolTip, &TXPTrackBar::SetPositionToolTip).Default(ptNone),
    Property("SelEnd", &TXPTrackBar::SelEnd, &TXPTrackBar::SetSelEnd).Default(0),
    Property("SelStart", &TXPTrackBar::SelStart, &TXPTrackBar::SetSelStart).Default(0), Property("ShowHint"),
    Property("SliderVisible", &TXPTrackBar::SliderVisible, &TXPTrackBar::SetSliderVisible).Default(true),
    Property("TabOrder"), Property("TabStop").Default(true),
    Property("ThumbLength", &TXPTrackBar::ThumbLength, &TXPTrackBar::SetThumbLength).Default(20),
    Property("TickMarks", &TXPTrackBar::TickMarks, &TXPTrackBar::SetTickMarks).Default(tmBottomRight),
    Property("TickStyle", &TXPTrackBar::TickStyle, &TXPTrackBar::SetTickStyle).Default(tsAuto), Property("Visible"),
    Event("OnChange", &TXPTrackBar::OnChange), Event("OnContextPopup"), Event("OnDragDrop"), Event("OnDragOver"),
    Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"),
    Event("OnStartDrag"), Message(WM_SETFOCUS, &TXPTrackBar::WMFocusChanged),
    Message(WM_KILLFOCUS, &TXPTrackBar::WMFocusChanged), Message(WM_GETDLGCODE, &TXPTrackBar::WMGetDlgCode),
    Message(WM_LBUTTONDOWN, &TXPTrackBar::WMLButtonDown), Message(WM_LBUTTONUP, &TXPTrackBar::WMLButtonUp),
    Message(WM_MOUSEMOVE, &TXPTrackBar::WMMouseMove), Message(WM_MOUSEWHEEL, &TXPTrackBar::WMMouseWheel),
    Message(CM_ENABLEDCHANGED, &TXPTrackBar::CMEnabledChanged))

namespace {

TPoint MessagePoint(const TMessage& M) { return {SmallInt(M.LParam & 0xFFFF), SmallInt((M.LParam >> 16) & 0xFFFF)}; }
bool Inside(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

/// Stretches a cell of Image into R through its alpha.
void DrawCell(HDC DC, TAlphaImage* Image, const TRect& Cell, const TRect& R) {
  HDC Mem = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(Mem, Image->Handle());
  AlphaStretchBlt(DC, R.Left, R.Top, R.Width(), R.Height(), Mem, Cell.Left, Cell.Top, Cell.Width(), Cell.Height(),
                  SRCCOPY);
  SelectObject(Mem, Old);
  DeleteDC(Mem);
}

}  // namespace

TXPTrackBar::TXPTrackBar(TComponent* AOwner)
    : TXPCustomControl(AOwner), FHintWindow(new THintWindow(this)), FRepeatTimer(new TTimer(this)) {
  FHintWindow->SetColor(clInfoBk);
  FHintWindow->Font()->SetColor(clInfoText);
  FRepeatTimer->SetInterval(500);
  FRepeatTimer->SetEnabled(false);
  SetDoubleBuffered(true);
  SetBounds(Left(), Top(), 150, 45);
  FControlStyle.Exclude(csDoubleClicks);
  SetTabStop(true);
}

TXPTrackBar::~TXPTrackBar() = default;

// ---- Properties

void TXPTrackBar::SetPosition(Integer Value) {
  Value = std::max(Value, FMin);
  Value = std::min(Value, FMax);
  if (Value == FPosition) return;
  FPosition = Value;
  DoChange();
  Invalidate();
}

void TXPTrackBar::SetMin(Integer Value) {
  FMin = Value;
  SetPosition(FPosition);
  Invalidate();
}

void TXPTrackBar::SetMax(Integer Value) {
  FMax = Value;
  SetPosition(FPosition);
  Invalidate();
}

void TXPTrackBar::SetOrientation(TTrackBarOrientation Value) {
  if (FOrientation == Value) return;  // the bar is already the right way round
  FOrientation = Value;
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csUpdating))
    SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

#define QW_XP_TRACK_SETTER(Name, Type, Field) \
  void TXPTrackBar::Set##Name(Type Value) {   \
    if (Field == Value) return;               \
    Field = Value;                            \
    Invalidate();                             \
  }
QW_XP_TRACK_SETTER(Frequency, Integer, FFrequency)
QW_XP_TRACK_SETTER(SelStart, Integer, FSelStart)
QW_XP_TRACK_SETTER(SelEnd, Integer, FSelEnd)
QW_XP_TRACK_SETTER(SliderVisible, bool, FSliderVisible)
QW_XP_TRACK_SETTER(ThumbLength, Integer, FThumbLength)
QW_XP_TRACK_SETTER(TickMarks, TTickMark, FTickMarks)
QW_XP_TRACK_SETTER(TickStyle, TTickStyle, FTickStyle)
#undef QW_XP_TRACK_SETTER

void TXPTrackBar::SetTick(Integer Value) {
  FTicks.insert(std::upper_bound(FTicks.begin(), FTicks.end(), Value), Value);
  if (HandleAllocated()) Repaint();
}

// ---- Geometry

Integer TXPTrackBar::TrackLength() { return (FOrientation == trVertical ? Height() : Width()) - 14; }

Integer TXPTrackBar::ThumbBreadth() {
  Integer B = FThumbLength / 2;
  if (B % 2 == 0) B += GetThemeDrawMode() != tdmClassic ? 1 : -1;
  return B;
}

TRect TXPTrackBar::TrackRect() {
  const Integer A = FTickMarks != tmBottomRight && FTickStyle != tsNone ? 14 : 3;
  const Integer L = TrackLength();
  if (FOrientation == trHorizontal) return {7, A, 7 + L, A + FThumbLength - 5};
  return {A, 7, A + FThumbLength - 5, 7 + L};
}

Integer TXPTrackBar::PixelOf(Integer Value) {
  const Integer Span = TrackLength() - ThumbBreadth();
  if (FMax == FMin || Span <= 0) return 0;
  return Integer(std::lrint(double(Span) * (double(Value) - FMin) / (double(FMax) - FMin)));
}

Integer TXPTrackBar::ValueAt(Integer Coordinate) {
  const Integer Span = TrackLength() - ThumbBreadth();
  // A track no longer than the thumb has no room to move it: every point is the start.
  if (Span <= 0) return FMin;
  const double V = double(Coordinate - ThumbBreadth() / 2 - 7) * (double(FMax) - FMin) / Span;
  return FMin + Integer(std::lrint(V));
}

TRect TXPTrackBar::ThumbRect() {
  const TRect T = TrackRect();
  const Integer P = PixelOf(FPosition), TB = ThumbBreadth(), TL = FThumbLength;
  const Integer Shift = FTickMarks == tmBottomRight ? 1 : FTickMarks == tmTopLeft ? -1 : 0;
  if (FOrientation == trHorizontal) return Bounds(T.Left + P, (T.Top + T.Bottom - TL) / 2 + Shift, TB, TL);
  return Bounds((T.Left + T.Right - TL) / 2 + Shift, T.Top + P, TL, TB);
}

// ---- Painting

void TXPTrackBar::DrawTick(TCanvas* C, Integer At, Integer Length) {
  const TRect T = TrackRect();
  const bool Horizontal = FOrientation == trHorizontal;
  auto Line = [&](Integer From, Integer To) {
    if (Horizontal) C->FillRect({At, From, At + 1, To});
    else C->FillRect({From, At, To, At + 1});
  };
  const Integer Far = Horizontal ? T.Bottom : T.Right, Near = Horizontal ? T.Top : T.Left;
  if (FTickMarks != tmTopLeft) Line(Far + 4, Far + 4 + Length + 1);
  if (FTickMarks != tmBottomRight) Line(Near - 6 - Length, Near - 6 + 1);
}

void TXPTrackBar::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const Byte Mode = GetThemeDrawMode();
  const bool Horizontal = FOrientation == trHorizontal;
  XPPaintParentBackground(this, DC);
  TRect T = TrackRect();
  switch (Mode) {
    case tdmClassic: {
      TRect E = T;
      DrawEdge(DC, E, BDR_SUNKENOUTER, BF_RECT);
      E.Inflate(-1, -1);
      DrawEdge(DC, E, BDR_SUNKENOUTER, BF_SOFT | BF_RECT);
      E.Inflate(-1, -1);
      xp::FillSolid(DC, E, clBtnHighlight);
      break;
    }
    case tdmSkin:
      DrawSkinBitmap(T, {2, 2, 3, 3}, {0, 0, 5, 5}, DC, XPSkinImage("XPSLIDERTRACK")->Handle(), true);
      break;
    default: xp::DrawThemeTrack(DC, T, !Horizontal); break;
  }
  if (FSliderVisible) {
    const Integer State = !Enabled() ? 4 : FDragging ? 2 : Focused() ? 3 : FHot ? 1 : 0;
    const Integer Kind = FTickMarks == tmBottomRight ? 0 : FTickMarks == tmTopLeft ? 1 : 2;
    static constexpr const char* cHorz[3] = {"DOWN", "UP", "HORZ"};
    static constexpr const char* cVert[3] = {"RIGHT", "LEFT", "VERT"};
    const AnsiString Suffix = Horizontal ? cHorz[Kind] : cVert[Kind];
    const TRect R = ThumbRect();
    switch (Mode) {
      case tdmClassic: {
        const Integer Second = !Enabled() || FDragging ? 1 : 0;
        const TRect Cell = Horizontal ? Bounds(9 * Second, 0, 9, 20) : Bounds(20 * Second, 0, 20, 9);
        DrawCell(DC, XPSkinImage("STDTHUMB" + Suffix, true), Cell, R);
        break;
      }
      case tdmSkin: {
        const TRect Cell = Horizontal ? Bounds(0, 21 * State, 11, 21) : Bounds(0, 11 * State, 21, 11);
        DrawCell(DC, XPSkinImage("XPTHUMB" + Suffix), Cell, R);
        break;
      }
      default: xp::DrawThemeThumb(DC, R, xp::TThemeThumb((Horizontal ? 0 : 3) + Kind), State); break;
    }
  }
  if (FTickStyle != tsNone) {
    const TColor Ink = Mode == tdmClassic ? clBtnText : Mode == tdmSkin ? clBtnShadow : xp::cThemeTrackTick;
    C->Brush()->SetColor(Ink);
    C->Brush()->SetStyle(bsSolid);
    const Integer Half = ThumbBreadth() / 2;
    const Integer C0 = (Horizontal ? T.Left : T.Top) + Half;
    DrawTick(C, C0, 4);
    if (FTickStyle == tsAuto) {
      // A frequency of 0 (or less) has no steps between the ends. Ticks closer than a pixel
      // leave no pixel between the first and the last without one, so those pixels are drawn
      // each once rather than tick by tick (a range of billions).
      const Int64 Steps = FFrequency > 0 ? (Int64(FMax) - FMin) / FFrequency : 0;
      auto TickValue = [&](Int64 I) { return Integer(FMin + I * FFrequency); };
      if (Steps - 1 > Int64(TrackLength())) {
        for (Integer P = PixelOf(TickValue(1)), Last = PixelOf(TickValue(Steps - 1)); P <= Last; ++P)
          DrawTick(C, C0 + P, 3);
      } else {
        for (Int64 I = 1; I < Steps; ++I) DrawTick(C, C0 + PixelOf(TickValue(I)), 3);
      }
    } else {
      for (Integer V : FTicks) DrawTick(C, C0 + PixelOf(V), 3);
    }
    DrawTick(C, (Horizontal ? T.Right : T.Bottom) - Half - 1, 4);
  }
  if (Focused()) {
    C->Font()->SetColor(clBlack);
    ::qw::DrawFocusRect(DC, ClientRect());
  }
}

// ---- Mouse and keys

Integer TXPTrackBar::CursorValue() {
  TPoint P;
  GetCursorPos(&P);
  P = ScreenToClient(P);
  return ValueAt(FOrientation == trHorizontal ? P.X : P.Y);
}

void TXPTrackBar::PageUp(TObject*) {
  if (CursorValue() > FPosition) SetPosition(FPosition + FPageSize);
}

void TXPTrackBar::PageDown(TObject*) {
  if (CursorValue() < FPosition) SetPosition(FPosition - FPageSize);
}

void TXPTrackBar::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TXPTrackBar::StaticClass(), &Message);
  if (CanFocus()) SetFocus();
  const TPoint P = MessagePoint(Message);
  const TRect Thumb = ThumbRect();
  if (Inside(Thumb, P)) {
    SetDragging(true);
    return;
  }
  if (!Inside(TrackRect(), P)) return;
  const bool Before = FOrientation == trHorizontal ? P.X < Thumb.Left : P.Y < Thumb.Top;
  FPagingDown = Before;
  FPagingUp = !Before;
  FRepeatTimer->SetOnTimer(TNotifyEvent(Before ? &TXPTrackBar::PageDown : &TXPTrackBar::PageUp, this));
  if (Before) PageDown(this);
  else PageUp(this);
  FRepeatTimer->SetEnabled(true);
}

void TXPTrackBar::WMMouseMove(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  if (FDragging) {
    SetPosition(ValueAt(FOrientation == trHorizontal ? P.X : P.Y));
    ShowPositionTip();
  } else {
    SetHot(Inside(ThumbRect(), P));
  }
}

void TXPTrackBar::WMLButtonUp(TMessage& Message) {
  InheritedMessage(TXPTrackBar::StaticClass(), &Message);
  SetDragging(false);
  FPagingDown = FPagingUp = false;
  FRepeatTimer->SetEnabled(false);
}

void TXPTrackBar::WMMouseWheel(TMessage& Message) {
  const Integer Step = (Message.WParam & MK_SHIFT) ? FPageSize : FLineSize;
  const SmallInt Delta = SmallInt((Message.WParam >> 16) & 0xFFFF);
  if (Delta > 0) SetPosition(FPosition - Step);
  else if (Delta < 0) SetPosition(FPosition + Step);
  Message.Result = 1;
}

void TXPTrackBar::KeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case VK_PRIOR: SetPosition(FPosition - FPageSize); break;
    case VK_NEXT: SetPosition(FPosition + FPageSize); break;
    case VK_END: SetPosition(FMax); break;
    case VK_HOME: SetPosition(FMin); break;
    case VK_LEFT:
    case VK_UP: SetPosition(FPosition - FLineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(FPosition + FLineSize); break;
    default: TXPCustomControl::KeyDown(Key, Shift); break;
  }
}

void TXPTrackBar::WMGetDlgCode(TMessage& Message) {
  InheritedMessage(TXPTrackBar::StaticClass(), &Message);
  Message.Result |= DLGC_WANTARROWS;
}

void TXPTrackBar::WMFocusChanged(TMessage& Message) {
  InheritedMessage(TXPTrackBar::StaticClass(), &Message);
  Invalidate();
}

void TXPTrackBar::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPTrackBar::StaticClass(), &Message);
  Invalidate();
}

void TXPTrackBar::SetDragging(bool Value) {
  if (FDragging == Value) return;
  FDragging = Value;
  Invalidate();
  if (Value) ShowPositionTip();
  else if (FHintWindow->HandleAllocated()) FHintWindow->ReleaseHandle();
}

void TXPTrackBar::SetHot(bool Value) {
  if (FHot == Value) return;
  FHot = Value;
  Invalidate();
}

void TXPTrackBar::ShowPositionTip() {
  if (FPositionToolTip == ptNone || !HandleAllocated()) return;
  TPositionToolTip Where = FPositionToolTip;
  if (FOrientation == trVertical) {
    if (Where == ptTop) Where = ptLeft;
    else if (Where == ptBottom) Where = ptRight;
  } else {
    if (Where == ptLeft) Where = ptTop;
    else if (Where == ptRight) Where = ptBottom;
  }
  const AnsiString Text = IntToStr(FPosition);
  const TRect Size = FHintWindow->CalcHintRect(640, Text);
  const Integer W = Size.Width(), H = Size.Height();
  const TRect C = ClientRect(), R = ThumbRect();
  TPoint P;
  switch (Where) {
    case ptTop: P = {(R.Left + R.Right - W) / 2, C.Top - H - 4}; break;
    case ptLeft: P = {C.Left - W, (R.Top + R.Bottom - H) / 2}; break;
    case ptBottom: P = {(R.Left + R.Right - W) / 2, C.Bottom}; break;
    default: P = {C.Right, (R.Top + R.Bottom - H) / 2}; break;
  }
  P = ClientToScreen(P);
  FHintWindow->ActivateHint(Bounds(P.X, P.Y, W, H), Text);
}

void Initialize_XPTrack() { RegisterClasses({TXPTrackBar::StaticClass()}); }

}  // namespace qw
