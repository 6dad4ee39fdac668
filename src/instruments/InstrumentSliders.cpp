// Track bars and knobs: clamping, value and position maps, mouse drags and painting.
#include "instruments/InstrumentSliders.h"

#include <cmath>
#include <map>
#include <numbers>

#include "base/Format.h"
#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "base/Strings.h"
#include "instruments/InstrumentArt.h"
#include "instruments/InstrumentClasses.h"
#include "instruments/SmoothGraphics.h"
#include "controls/AlphaImage.h"
#include "controls/BitmapUtils.h"
#include "controls/Utils.h"

namespace qw {

// Implements a value slider in two shapes, a straight track bar and a turning knob. The base class
// holds the limits, the value, the drag state and the order of painting; the two shapes supply the
// geometry, from mouse to value and from value to tick, number and handle. Value changes, whether
// from the mouse or a setter, pass through ClampAndStore, which limits, snaps, stores, notifies
// and repaints. On a background plate the slot and the scale go into the plate's picture through
// PaintOnPanel, and Paint adds the numbers and the handle.
#define QW_SLIDER_TICK_PROPS(Class) Property("Step").Stored(&Class::IsStepStored)
// Visible and Length start out differently in the three tick sets of a slider, so no single
// default fits them. The defaults for Color and Width must match what the constructor sets.
QW_PUBLISHED(TInstrumentSliderTicks, "InstrumentSliders", QW_SLIDER_TICK_PROPS(TInstrumentSliderTicks),
             Property("Color").Default(0xC8C8C8), Property("Visible").NoDefault(), Property("Length").NoDefault(),
             Property("Width").Default(1))
QW_PUBLISHED(TInstrumentTrackBarNumbers, "InstrumentSliders",
             Property("Sides", &TInstrumentTrackBarNumbers::Sides, &TInstrumentTrackBarNumbers::SetSides)
                 .Default(TInstrumentSides{isdLeftOrTop, isdRightOrBottom}),
             Property("VerticalText", &TInstrumentTrackBarNumbers::VerticalText,
                      &TInstrumentTrackBarNumbers::SetVerticalText)
                 .Default(false))
QW_PUBLISHED(
    TCustomInstrumentSlider, "InstrumentSliders",
    Property("Value", &TCustomInstrumentSlider::Value, &TCustomInstrumentSlider::SetValue)
        .Stored(&TCustomInstrumentSlider::IsValueStored)
        .Unpublished(),
    Property("MaxValue", &TCustomInstrumentSlider::MaxValue, &TCustomInstrumentSlider::SetMaxValue)
        .Stored(&TCustomInstrumentSlider::IsMaxValueStored)
        .Unpublished(),
    Property("MinValue", &TCustomInstrumentSlider::MinValue, &TCustomInstrumentSlider::SetMinValue)
        .Stored(&TCustomInstrumentSlider::IsMinValueStored)
        .Unpublished(),
    Property("Discrete", &TCustomInstrumentSlider::Discrete, &TCustomInstrumentSlider::SetDiscrete)
        .Default(false)
        .Unpublished(),
    Property("ValueIncrement", &TCustomInstrumentSlider::ValueIncrement, &TCustomInstrumentSlider::SetValueIncrement)
        .Stored(&TCustomInstrumentSlider::IsValueIncrementStored)
        .Unpublished(),
    Property("LargeTicks", &TCustomInstrumentSlider::LargeTicks, &TCustomInstrumentSlider::SetLargeTicks).Unpublished(),
    Property("MediumTicks", &TCustomInstrumentSlider::MediumTicks, &TCustomInstrumentSlider::SetMediumTicks)
        .Unpublished(),
    Property("SmallTicks", &TCustomInstrumentSlider::SmallTicks, &TCustomInstrumentSlider::SetSmallTicks).Unpublished(),
    Property("Numbers", &TCustomInstrumentSlider::Numbers, &TCustomInstrumentSlider::SetNumbers).Unpublished(),
    Property("Increment", &TCustomInstrumentSlider::Increment, &TCustomInstrumentSlider::SetIncrement)
        .Stored(false)
        .Unpublished(),
    Property("ScaleVisible", &TCustomInstrumentSlider::ScaleVisible, &TCustomInstrumentSlider::SetScaleVisible)
        .Stored(false)
        .Unpublished(),
    Property("ShowToolTip", &TCustomInstrumentSlider::ShowToolTip, &TCustomInstrumentSlider::SetShowToolTip)
        .Default(ptNone)
        .Unpublished(),
    Property("HandleSize", &TCustomInstrumentSlider::HandleSize, &TCustomInstrumentSlider::SetHandleSize)
        .Default(isLarge)
        .Unpublished(),
    Event("OnChange", &TCustomInstrumentSlider::OnChange).Unpublished(),
    Event("OnGetHintText", &TCustomInstrumentSlider::OnGetHintText).Unpublished(),
    Event("OnGetScaleLabel", &TCustomInstrumentSlider::OnGetScaleLabel).Unpublished())
QW_PUBLISHED(TCustomInstrumentTrackBar, "InstrumentSliders",
             Property("Horizontal", &TCustomInstrumentTrackBar::Horizontal, &TCustomInstrumentTrackBar::SetHorizontal)
                 .Default(false)
                 .Unpublished(),
             Message(CM_FONTCHANGED, &TCustomInstrumentTrackBar::CMFontChanged))
QW_PUBLISHED(TInstrumentTrackBar, "InstrumentSliders", QW_TRACKBAR_PROPS)
QW_PUBLISHED(TCustomInstrumentKnob, "InstrumentSliders",
             Property("KnobColor", &TCustomInstrumentKnob::KnobColor, &TCustomInstrumentKnob::SetKnobColor)
                 .Default(ikcBlack)
                 .Unpublished(),
             Property("KnobSize", &TCustomInstrumentKnob::HandleSize, &TCustomInstrumentKnob::SetHandleSize)
                 .Default(isLarge)
                 .Unpublished(),
             Property("Style", &TCustomInstrumentKnob::Style, &TCustomInstrumentKnob::SetStyle)
                 .Default(iksStandard)
                 .Unpublished(),
             Property("Sensitivity", &TCustomInstrumentKnob::Sensitivity, &TCustomInstrumentKnob::SetSensitivity)
                 .Default(100)
                 .Unpublished(),
             Property("TickStartRadius", &TCustomInstrumentKnob::TickStartRadius,
                      &TCustomInstrumentKnob::SetTickStartRadius)
                 .Stored(&TCustomInstrumentKnob::IsTickStartRadiusStored)
                 .Unpublished(),
             Property("SideLength", &TCustomInstrumentKnob::SideLength, &TCustomInstrumentKnob::SetSideLength)
                 .Stored(&TCustomInstrumentKnob::IsSideLengthStored)
                 .Unpublished())
QW_PUBLISHED(TInstrumentKnob, "InstrumentSliders", QW_KNOB_PROPS)

namespace {

// Both are indexed by handle size. The end margin is the start margin plus the shadow, so a large
// handle keeps 9 pixels at the start and 11 at the end.
constexpr Integer cShadow[3] = {1, 1, 2}, cStartMargin[3] = {5, 7, 9};
constexpr const char* cHandleNames[2][3] = {
    {"INSTRUMENT_SLIDER_SMALL_VERT", "INSTRUMENT_SLIDER_MEDIUM_VERT", "INSTRUMENT_SLIDER_LARGE_VERT"},
    {"INSTRUMENT_SLIDER_SMALL_HORZ", "INSTRUMENT_SLIDER_MEDIUM_HORZ", "INSTRUMENT_SLIDER_LARGE_HORZ"}};
// One row for each knob style, one column for each handle size. The last two rows repeat one
// number because those styles have a single size of picture.
constexpr Integer cKnobSide[4][3] = {{24, 32, 48}, {35, 52, 70}, {35, 35, 35}, {26, 26, 26}};
constexpr Integer cKnobRadius[4][3] = {{15, 19, 27}, {20, 29, 38}, {20, 20, 20}, {16, 16, 16}};
// Shift of the picture for each style, applied both across and down in DrawHandle.
constexpr Integer cKnobOffset[4] = {0, -1, 0, 1};
// Which part of a number's text touches its anchor point, by octant. Across, 0 is the left edge, 1
// the right edge and 2 the centre; down, 0 is the top, 1 the middle and 2 the bottom.
constexpr Byte cOctantH[8] = {0, 0, 2, 1, 1, 1, 2, 0}, cOctantV[8] = {1, 0, 0, 0, 1, 2, 2, 2};

template <class T>
T& Cached(std::map<std::string, std::unique_ptr<T>>& Map, const std::string& Name) {
  // Indexing makes an empty slot for a new name, so a picture is loaded on first use and found
  // ready afterwards. Entries are not removed, which keeps the returned references valid.
  auto& Slot = Map[Name];
  if (!Slot) {
    Slot = std::make_unique<T>();
    if constexpr (std::is_same_v<T, TAlphaBitmap>) {
      // The art has to be registered before it can be loaded by name.
      RegisterInstrumentKnobArt();
      LoadAlphaBitmapFromResource(Slot.get(), Name);
    } else {
      RegisterInstrumentArt();
      Slot->LoadFromResourceName(0, Name);
    }
  }
  return *Slot;
}

TBitmap& HandleBitmap(bool Horizontal, TInstrumentSize Size) {
  static std::map<std::string, std::unique_ptr<TBitmap>> Handles;
  return Cached(Handles, cHandleNames[Horizontal][Size]);
}

// Builds the resource name from the parts that matter for the style: standard knobs use size and
// colour, iksX50B uses size alone, and the other two use neither. A large black standard knob
// gives INSTRUMENT_KNOB_LARGE_BLACK. The standard names run from XSMALL, so their small size is
// not the SMALL of the other styles.
TAlphaBitmap& KnobStrip(TInstrumentKnobStyle Style, TInstrumentSize Size, TInstrumentKnobColor Color) {
  static std::map<std::string, std::unique_ptr<TAlphaBitmap>> Strips;
  static constexpr const char* cColors[] = {"BLACK", "BLUE", "GREEN", "RED", "YELLOW"};
  static constexpr const char* cStandardSizes[] = {"XSMALL", "SMALL", "LARGE"};
  static constexpr const char* cSizes[] = {"SMALL", "MEDIUM", "LARGE"};
  std::string Name = "INSTRUMENT_KNOB_";
  switch (Style) {
    case iksStandard: Name += std::string(cStandardSizes[Size]) + "_" + cColors[Color]; break;
    case iksX50B: Name += std::string(cSizes[Size]) + "_X50B"; break;
    case iksX80A: Name += "SMALL_X80A"; break;
    default: Name += "SMALL_X80B"; break;
  }
  return Cached(Strips, Name);
}

TXPDrawCaptionFlags NumberFlags(bool Vertical) {
  TXPDrawCaptionFlags F{dcfNoPrefix, dcfSmoothText};
  if (Vertical) F.Include(dcfVertical);
  return F;
}

}  // namespace

AnsiString FormatScaleValue(double V) {
  // Rounding to six decimals hides the error that adding up steps leaves: 0.30000000000000004
  // shows as 0.3, and 4.99999999 becomes whole and shows as 5 without decimals.
  const double R = std::round(V * 1e6) / 1e6;
  if (R == std::round(R)) return IntToStr(Int64(std::round(R)));
  return FloatToStrF(R, ffGeneral, 15, 0);
}

// ---- Scale settings

TInstrumentSliderTicks::TInstrumentSliderTicks(TComponent* AOwner, Integer ALength, double AStep, bool AVisible)
    : TInstrumentTicksFloat(AOwner), FDefaultStep(AStep) {
  FColor = 0xC8C8C8;
  FWidth = 1;
  FVisible = AVisible;
  FLength = ALength;
  FStep = AStep;
}

// The two own fields are written directly, without the SizeChanged call of their setters. A source
// of another class is left entirely to the base.
void TInstrumentTrackBarNumbers::Assign(TPersistent* Source) {
  if (auto* N = dynamic_cast<TInstrumentTrackBarNumbers*>(Source)) {
    FSides = N->FSides;
    FVerticalText = N->FVerticalText;
  }
  TInstrumentNumbersFloat::Assign(Source);
}

void TInstrumentTrackBarNumbers::SetSides(TInstrumentSides Value) {
  FSides = Value;
  SizeChanged();
}

void TInstrumentTrackBarNumbers::SetVerticalText(bool Value) {
  FVerticalText = Value;
  SizeChanged();
}

// ---- Slider

TCustomInstrumentSlider::TCustomInstrumentSlider(TComponent* AOwner, bool Track)
    : TXPCustomControl(AOwner),
      FLargeTicks(std::make_unique<TInstrumentSliderTicks>(this, 10, 100, false)),
      FMediumTicks(std::make_unique<TInstrumentSliderTicks>(this, 7, 50, false)),
      FSmallTicks(std::make_unique<TInstrumentSliderTicks>(this, 4, 20, Track)) {
  // DrawNumbers tells the two shapes apart by the class of this object, and the track bar reads
  // its sides and text direction from it.
  if (Track) FNumbers = std::make_unique<TInstrumentTrackBarNumbers>(this);
  else FNumbers = std::make_unique<TInstrumentNumbersFloat>(this);
  SetDoubleBuffered(true);
  Font()->SetName("Arial");
  Font()->SetSize(7);
  Font()->SetStyle({fsBold, fsItalic});
  Font()->SetColor(clWhite);
}

TCustomInstrumentSlider::~TCustomInstrumentSlider() = default;

Integer TCustomInstrumentSlider::StartMargin() const { return cStartMargin[FHandleSize]; }
// The shadow falls towards the end of the track, so the handle needs that much more room there.
Integer TCustomInstrumentSlider::EndMargin() const { return cStartMargin[FHandleSize] + cShadow[FHandleSize]; }

void TCustomInstrumentSlider::ClampAndStore(double V) {
  // While properties are being loaded, the value may arrive before its limits and would be cut by
  // the old ones. With the minimum above the maximum there is no range to limit to, so the value
  // is kept as given.
  if (!IsLoadingOrReading(this) && FMinValue <= FMaxValue) {
    if (V < FMinValue) V = FMinValue;
    if (V > FMaxValue) V = FMaxValue;
    // Steps count from the minimum, not from zero: with minimum 1 and increment 3, the value 6 is
    // 1.67 steps up, rounds to 2 and becomes 7. An increment of 0 turns snapping off, which also
    // avoids the division.
    if (FDiscrete && FValueIncrement != 0)
      V = FMinValue + FValueIncrement * std::round((V - FMinValue) / FValueIncrement);
  }
  if (!std::isfinite(V) || V == FValue) return;  // no value (0 / 0) or none that can be shown
  // Stored before the event, so that an OnChange handler reads the new value. A handler that sets
  // the same value again ends at the test above and does not start a loop.
  FValue = V;
  Changed();
  Invalidate();
}

void TCustomInstrumentSlider::SetValue(double Value) { ClampAndStore(Value); }

void TCustomInstrumentSlider::SetMinValue(double Value) {
  if (FMinValue == Value) return;
  FMinValue = Value;
  // Brings the current value inside the new limit: raising the minimum to 10 moves a value of 5 to
  // 10 and fires OnChange.
  ClampAndStore(FValue);
  // The thickness of a track bar depends on the text length of both limits.
  AdjustSize();
  Invalidate();
}

void TCustomInstrumentSlider::SetMaxValue(double Value) {
  if (FMaxValue == Value) return;
  FMaxValue = Value;
  ClampAndStore(FValue);
  AdjustSize();
  Invalidate();
}

void TCustomInstrumentSlider::SetDiscrete(bool Value) {
  FDiscrete = Value;
  // Switching to discrete snaps the current value at once, which can fire OnChange. Switching back
  // leaves the value where it is.
  ClampAndStore(FValue);
  Invalidate();
}

void TCustomInstrumentSlider::SetValueIncrement(double Value) {
  FValueIncrement = Value;
  ClampAndStore(FValue);
  Invalidate();
}

void TCustomInstrumentSlider::SetHandleSize(TInstrumentSize Value) {
  FHandleSize = Value;
  AdjustSize();
  Invalidate();
}

void TCustomInstrumentSlider::Changed() {
  if (OnChange) OnChange(this);
}

AnsiString TCustomInstrumentSlider::HintText() {
  AnsiString Text = FormatScaleValue(FValue);
  // The handler is given the formatted value as a starting text, along with the number itself.
  if (OnGetHintText) OnGetHintText(this, Text, FValue);
  return Text;
}

AnsiString TCustomInstrumentSlider::ScaleLabel(double V, TInstrumentSide Side) {
  AnsiString Text = FormatScaleValue(V);
  if (OnGetScaleLabel) OnGetScaleLabel(this, Text, V, Side);
  return Text;
}

// Whichever button is pressed starts the drag. The press itself does not move the value:
// FGrabOffset keeps the distance between the value under the mouse and the current one, and
// MouseMove takes it off again. With value 40 and a press at 43.2 the offset is 3, so a move to
// 53.2 sets 50.2.
void TCustomInstrumentSlider::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Capture keeps the moves and the release coming when the mouse leaves the control in mid-drag.
  SetMouseCapture(true);
  FDragging = true;
  // A whole number, kept in a double: the values may lie beyond the range of an Integer.
  FGrabOffset = std::nearbyint(GetPositionFromMouse(X, Y)) - std::nearbyint(FValue);
  TXPCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomInstrumentSlider::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // The position may lie beyond the range; SetValue holds it at the limit.
  if (FDragging) SetValue(GetPositionFromMouse(X, Y) - FGrabOffset);
  TXPCustomControl::MouseMove(Shift, X, Y);
}

void TCustomInstrumentSlider::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FDragging = false;
  SetMouseCapture(false);
  TXPCustomControl::MouseUp(Button, Shift, X, Y);
}

// Draws the tick sets from large to small and leaves out a tick where the set drawn before it
// already has one, so that long and short ticks do not overlap.
void TCustomInstrumentSlider::DrawScale(TCanvas* Canvas, TPoint Origin) {
  const double Range = FMaxValue - FMinValue;
  TSmoothGraphics G(Canvas->Handle(), Bounds(Origin.X, Origin.Y, Width(), Height()));
  double Larger = 0;
  for (TInstrumentTicksFloat* T : {FLargeTicks.get(), FMediumTicks.get(), FSmallTicks.get()}) {
    const double Step = T->Step();
    // A step of zero or less is caught before the division. A set with more than 1000 steps is
    // left out whole rather than filling the scale with lines.
    if (!T->Visible() || Step <= 0 || Range / Step > 1000) continue;
    G.SetPen(T->Color(), std::max(T->Width(), 1), true);
    ForEachScaleStep(FMinValue, FMaxValue, Step, [&](double V) {
      const double K = (V - FMinValue) / Larger;
      // A whole K means that V also falls on the larger step. With steps 100 and 50 from 0, the
      // value 100 gives K = 1 and is skipped, while 50 gives 0.5 and is drawn. The tolerance takes
      // up rounding in fractional steps. For the first set Larger is 0 and K is not looked at.
      if (Larger != 0 && std::abs(K - std::round(K)) < 1e-6) return;
      DrawTick(G, Origin, T, V);
    });
    // Reached by drawn sets alone, so a hidden set does not suppress the ticks of a smaller one.
    Larger = Step;
  }
}

void TCustomInstrumentSlider::DrawNumbers(TCanvas* Canvas, TPoint Origin) {
  const double Step = FNumbers ? FNumbers->Step() : 0;
  if (!FNumbers->Visible() || Step <= 0 || (FMaxValue - FMinValue) / Step > 1000) return;
  auto* Track = dynamic_cast<TInstrumentTrackBarNumbers*>(FNumbers.get());
  ForEachScaleStep(FMinValue, FMaxValue, Step, [&](double V) {
    // A track bar can show the same number on both sides. A knob has no sides and gets one number,
    // passed as isdLeftOrTop.
    for (TInstrumentSide Side : {isdLeftOrTop, isdRightOrBottom})
      if (Track ? Track->Sides().Contains(Side) : Side == isdLeftOrTop) DrawNumber(Canvas, Origin, V, Side);
  });
}

void TCustomInstrumentSlider::Paint() {
  TGdiPlusScope Smooth;
  TCanvas* C = Canvas();
  XPPaintParentBackground(this, C->Handle());
  // On a plate the slot and the scale are part of the plate's picture, so they are not painted a
  // second time here, except in the designer.
  if (!GetParentInstrumentBackgroundPanel(this, false) || IsDesigning(this)) {
    DrawSlot(C, {0, 0});
    DrawScale(C, {0, 0});
  }
  DrawNumbers(C, {0, 0});
  // Comes last so that the handle lies over the numbers.
  DrawHandle(C, {0, 0});
  if (IsDesigning(this)) {
    C->Pen()->SetStyle(psDot);
    C->Pen()->SetColor(clSilver);
    // Without a clear brush the rectangle would be filled and cover the control just painted.
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(ClientRect());
  }
}

// Draws the parts that do not move with the value into the plate's picture, at the place where the
// control sits on it.
void TCustomInstrumentSlider::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  TGdiPlusScope Smooth;
  const TRect R = RectOnPanel(this, Panel);
  DrawSlot(Panel->Image()->Canvas(), R.TopLeft());
  // Smoothing comes between the two steps: it softens the slot and the plate one pixel around it,
  // while the ticks drawn afterwards stay sharp.
  SmoothRect32(Panel->Image(), R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1, 20);
  DrawScale(Panel->Image()->Canvas(), R.TopLeft());
}

// ---- Track bar

TCustomInstrumentTrackBar::TCustomInstrumentTrackBar(TComponent* AOwner) : TCustomInstrumentSlider(AOwner, true) {
  // 19 is the thickness that CanAutoSize finds for the starting settings: small ticks of length 4
  // take 8 pixels on each side of the 3 pixel slot.
  SetBounds(Left(), Top(), 19, 100);
  SetAutoSize(true);
  AdjustSize();
}

// The bitmap belongs to the shared cache and serves all track bars of this direction and size, so
// callers must neither change nor free it.
TBitmap* TCustomInstrumentTrackBar::HandleImage() { return &HandleBitmap(FHorizontal, HandleSize()); }

void TCustomInstrumentTrackBar::SetHorizontal(bool Value) {
  if (FHorizontal == Value) return;
  FHorizontal = Value;
  // While loading, width and height are read for the final direction, and swapping them would turn
  // the bar back.
  if (IsLoadingOrReading(this)) return;
  // Swaps the sides, so 19 by 100 becomes 100 by 19; AdjustSize then works out the thickness
  // again.
  SetBounds(Left(), Top(), Height(), Width());
  AdjustSize();
  Invalidate();
  // The plate's picture still holds the slot and scale in the old direction.
  UpdateParentBackgroundPanel(this);
}

void TCustomInstrumentTrackBar::SetHandleSize(TInstrumentSize Value) { TCustomInstrumentSlider::SetHandleSize(Value); }

void TCustomInstrumentTrackBar::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentTrackBar::StaticClass(), &Message);
  // The room for the numbers is measured from the font.
  AdjustSize();
  Invalidate();
}

// Room for ticks on one side of the track line: the longest visible tick plus the 4 pixels that
// DrawTick leaves free. Lengths 10 and 4 give 14; with no visible ticks it is 0.
Integer TCustomInstrumentTrackBar::TickSpace() {
  Integer L = 0;
  for (TInstrumentTicksFloat* T : {LargeTicks(), MediumTicks(), SmallTicks()})
    if (T->Visible()) L = std::max(L, T->Length());
  return L ? L + 4 : 0;
}

// Finds where the track lies across the bar. Numbers on one side alone push it to the other edge,
// leaving just the tick space there; with numbers on both sides or none it runs through the
// middle.
Integer TCustomInstrumentTrackBar::TrackLine() {
  const Integer Thickness = FHorizontal ? Height() : Width();
  if (Numbers()->Visible()) {
    const TInstrumentSides S = TrackNumbers()->Sides();
    if (S == TInstrumentSides{isdLeftOrTop}) return Thickness - TickSpace();
    if (S == TInstrumentSides{isdRightOrBottom}) return TickSpace();
  }
  return Thickness / 2;
}

// Maps a value to a pixel along the bar, with the minimum at the left or at the bottom. For 0 to
// 100 on a bar 120 long with a large handle, the margins 9 and 11 leave 100 pixels: 25 lies at 34
// when horizontal and at 84 when vertical.
double TCustomInstrumentTrackBar::ValueToPos(double V) {
  if (MaxValue() <= MinValue()) return 0;
  const double P = StartMargin(), E = EndMargin(), Range = MaxValue() - MinValue();
  if (FHorizontal) return (V - MinValue()) * (Width() - E - P) / Range + P;
  return (MaxValue() - V) * (Height() - E - P) / Range + P;
}

// The inverse of ValueToPos, so the two must change together: in the example there, X = 34 gives
// 25 again. The result is not limited to the range.
double TCustomInstrumentTrackBar::GetPositionFromMouse(Integer X, Integer Y) {
  const double P = StartMargin(), E = EndMargin(), Range = MaxValue() - MinValue();
  const TRect C = ClientRect();
  if (FHorizontal) return MinValue() + (X - P) * Range / (C.Width() - P - E);
  return MaxValue() - (Y - P) * Range / (C.Height() - P - E);
}

TRect TCustomInstrumentTrackBar::GetToolTipReferenceRect() {
  TBitmap* H = HandleImage();
  const Integer Pos = Integer(std::lround(ValueToPos(Value()))), Half = (FHorizontal ? Height() : Width()) / 2;
  return FHorizontal ? Bounds(Pos - H->Width() / 2, Half - H->Height() / 2, H->Width(), H->Height())
                     : Bounds(Half - H->Width() / 2, Pos - H->Height() / 2, H->Width(), H->Height());
}

// Works out the thickness alone; the length stays as the caller asked.
bool TCustomInstrumentTrackBar::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  if (IsLoadingOrReading(this)) return false;
  const Integer T = TickSpace(), Shadow = cShadow[HandleSize()];
  TBitmap* H = HandleImage();
  // The 3 is the slot, with tick space on both sides of it. Without ticks the handle and its
  // shadow set the size, the shadow counted twice to keep the handle centred.
  Integer Thickness = T > 0 ? 3 + 2 * T : std::max(3, (FHorizontal ? H->Height() : H->Width()) + 2 * Shadow);
  if (Numbers()->Visible()) {
    const TEXTMETRIC M = ScreenTextMetrics(Font()->Handle());
    const Integer Chars = Integer(std::max(FormatScaleValue(MinValue()).size(), FormatScaleValue(MaxValue()).size()));
    // When bar direction and text direction differ in this sense, the text lies across the track
    // and its length counts, with one character to spare; otherwise the line height does. On a
    // vertical bar from 0 to 100 with characters 5 wide and a gap of 2, each side adds (3 + 1) * 5
    // + 2 = 22.
    for (TInstrumentSide Side : {isdLeftOrTop, isdRightOrBottom})
      if (TrackNumbers()->Sides().Contains(Side))
        Thickness += FHorizontal == TrackNumbers()->VerticalText() ? (Chars + 1) * M.tmAveCharWidth + Numbers()->Gap()
                                                                   : Numbers()->Gap() + M.tmHeight;
  }
  if (FHorizontal) NewHeight = Thickness;
  else NewWidth = Thickness;
  return true;
}

void TCustomInstrumentTrackBar::DrawSlot(TCanvas* Canvas, TPoint O) {
  const Integer X1 = StartMargin(), X2 = (FHorizontal ? Width() : Height()) - EndMargin(), Y = TrackLine();
  // Along the track and across it; a vertical bar is the horizontal one turned.
  auto Shade = [&](Integer A1, Integer A2, Integer B, double F) {
    if (FHorizontal) ShadeHorzLine(Canvas, O.X + A1, O.X + A2, O.Y + B, F);
    else ShadeVertLine(Canvas, O.X + B, O.Y + A1, O.Y + A2, F);
  };
  // The slot is three pixels across, from Y - 1 to Y + 1, the same 3 that CanAutoSize counts on.
  // Its edges reach one pixel before X1 and two beyond X2.
  Shade(X1, X2, Y - 1, 0);
  Shade(X1, X2, Y, 0);
  Shade(X1 - 1, X2 + 1, Y + 1, 1.4);
  Shade(X1 - 1, X1 - 1, Y - 1, 0.5);
  Shade(X1 - 1, X1 - 1, Y, 0.5);
  Shade(X2 + 1, X2 + 1, Y - 1, 0.8);
  Shade(X2 + 1, X2 + 1, Y, 0.8);
  for (Integer B = Y - 1; B <= Y + 1; ++B) Shade(X2 + 2, X2 + 2, B, 1.1);
}

void TCustomInstrumentTrackBar::DrawTick(TSmoothGraphics& G, TPoint O, TInstrumentTicksFloat* Ticks, double V) {
  const double Pos = ValueToPos(V), Line = TrackLine(), L = Ticks->Length();
  auto Draw = [&](double A1, double A2) {
    if (FHorizontal) G.DrawLine(O.X + Pos, O.Y + A1, O.X + Pos, O.Y + A2);
    else G.DrawLine(O.X + A1, O.Y + Pos, O.X + A2, O.Y + Pos);
  };
  // The 4 pixels kept free of the track are the 4 added in TickSpace. A tick of length 4 runs from
  // 4 to 8 pixels off the line.
  Draw(Line - 4, Line - 4 - L);
  Draw(Line + 4, Line + 4 + L);
}

void TCustomInstrumentTrackBar::DrawNumber(TCanvas* Canvas, TPoint O, double V, TInstrumentSide Side) {
  const std::u16string Text = Utf8ToWide(ScaleLabel(V, Side));
  const TXPDrawCaptionFlags Flags = NumberFlags(FHorizontal && TrackNumbers()->VerticalText());
  TPoint Size;
  // The box is far larger than a label, so the measured size is that of the text itself.
  MeasureCaption(Canvas, {0, 0, 1000, 1000}, Text, Font(), Flags, epNone, Size);
  const Integer Pos = Integer(std::lround(ValueToPos(V))), Line = TrackLine(), T = TickSpace(), Gap = Numbers()->Gap();
  TRect R;
  TAlignment H;
  TTextLayout L;
  if (FHorizontal) {
    // Numbers start beyond the ticks and the gap. With the line at 50, tick space 8, gap 2 and
    // text 10 high, the upper one covers 30 to 40 and the lower one starts at 60.
    const Integer Top = Side == isdLeftOrTop ? Line - T - Gap - Size.Y : Line + T + Gap;
    R = Bounds(Pos - Size.X / 2, Top, Size.X, Size.Y);
    H = taCenter;
    L = Side == isdLeftOrTop ? tlBottom : tlTop;
  } else {
    const Integer Left = Side == isdLeftOrTop ? Line - T - Gap - Size.X : Line + T + Gap;
    R = Bounds(Left, Pos - Size.Y / 2, Size.X, Size.Y);
    H = Side == isdLeftOrTop ? taRightJustify : taLeftJustify;
    L = tlCenter;
  }
  // Up to here the rectangle is in the control's own coordinates.
  R.Offset(O.X, O.Y);
  DrawCaption(Canvas, R, Text, Font(), clDefault, H, L, Flags, epNone);
}

void TCustomInstrumentTrackBar::DrawHandle(TCanvas* Canvas, TPoint O) {
  TBitmap* H = HandleImage();
  const Integer Pos = Integer(std::lround(ValueToPos(Value()))), Line = TrackLine(), Shadow = cShadow[HandleSize()];
  // The middle of the handle sits on the value along the bar and on the track line across it.
  const Integer X = O.X + (FHorizontal ? Pos - H->Width() / 2 : Line - H->Width() / 2);
  const Integer Y = O.Y + (FHorizontal ? Line - H->Height() / 2 : Pos - H->Height() / 2);
  // The shadow darkens what is already on the canvas, so it has to come before the handle, which
  // then covers all but the offset strip.
  ShadeCanvasRect(Canvas, Bounds(X + Shadow, Y + Shadow, H->Width(), H->Height()), 0.7);
  Canvas->Draw(X, Y, H);
}

// ---- Knob

TCustomInstrumentKnob::TCustomInstrumentKnob(TComponent* AOwner) : TCustomInstrumentSlider(AOwner, false) {
  // 48 is the side of a large standard knob in cKnobSide, so a new knob counts as having its
  // default size.
  SetBounds(Left(), Top(), 48, 48);
}

Integer TCustomInstrumentKnob::FrameSide() const { return cKnobSide[FStyle][HandleSize()]; }
Integer TCustomInstrumentKnob::FrameCount() const { return InstrumentKnobFrames(Byte(FStyle)); }

// Lets width and tick radius follow a new style or size as long as they still have the table
// values of the old one. Going from large to medium on a standard knob turns 48 and 27 into 32 and
// 19, but a width set to 60 stays 60.
void TCustomInstrumentKnob::KeepDefaults(TInstrumentKnobStyle NewStyle, TInstrumentSize NewSize) {
  if (Width() == cKnobSide[FStyle][HandleSize()])
    SetBounds(Left(), Top(), cKnobSide[NewStyle][NewSize], cKnobSide[NewStyle][NewSize]);
  if (FTickStartRadius == cKnobRadius[FStyle][HandleSize()]) FTickStartRadius = cKnobRadius[NewStyle][NewSize];
}

void TCustomInstrumentKnob::SetHandleSize(TInstrumentSize Value) {
  // Must run before the new size is stored, since the comparison needs the old one; SetStyle keeps
  // the same order.
  KeepDefaults(FStyle, Value);
  TCustomInstrumentSlider::SetHandleSize(Value);
}

void TCustomInstrumentKnob::SetStyle(TInstrumentKnobStyle Value) {
  KeepDefaults(Value, HandleSize());
  FStyle = Value;
  Invalidate();
}

void TCustomInstrumentKnob::SetKnobColor(TInstrumentKnobColor Value) {
  FKnobColor = Value;
  Invalidate();
}

void TCustomInstrumentKnob::SetTickStartRadius(Integer Value) {
  FTickStartRadius = Value;
  AdjustSize();
  Invalidate();
}

bool TCustomInstrumentKnob::IsTickStartRadiusStored() const {
  // The same test as in KeepDefaults: a radius equal to the table value counts as not set by hand.
  return FTickStartRadius != cKnobRadius[FStyle][HandleSize()];
}
bool TCustomInstrumentKnob::IsSideLengthStored() const { return Width() != cKnobSide[FStyle][HandleSize()]; }

Integer TCustomInstrumentKnob::FrameIndex() const {
  if (MaxValue() <= MinValue()) return 0;
  const Integer N = FrameCount();
  // With 50 frames over 0 to 100, the value 50 picks frame 25, while 100 works out at 50 and is
  // held at 49, the last one.
  return std::clamp(Integer(std::nearbyint((Value() - MinValue()) * N / (MaxValue() - MinValue()))), 0, N - 1);
}

double TCustomInstrumentKnob::NumberAngle(double V) const {
  if (MaxValue() == MinValue()) return 120;
  // The numbers sweep 300 degrees clockwise, with 0 pointing right: the minimum is at 120, lower
  // left, the middle at 270, straight up, and the maximum at 420, which is 60, lower right.
  return (V - MinValue()) / (MaxValue() - MinValue()) * 300 + 120;
}

double TCustomInstrumentKnob::GetPositionFromMouse(Integer, Integer Y) {
  // Without a sensitivity no travel of the mouse covers the range: the value stays.
  if (FSensitivity == 0) return Value();
  // Only vertical travel counts, and FSensitivity is the number of pixels that covers the whole
  // range. For 0 to 100 with sensitivity 200, moving up 10 pixels adds 5.
  return MaxValue() - (Y - StartMargin()) * (MaxValue() - MinValue()) / FSensitivity;
}

TRect TCustomInstrumentKnob::GetToolTipReferenceRect() {
  const Integer D = FrameSide();
  return Bounds((Width() - D) / 2, (Height() - D) / 2, D, D);
}

void TCustomInstrumentKnob::DrawTick(TSmoothGraphics& G, TPoint O, TInstrumentTicksFloat* Ticks, double V) {
  const double Step = Ticks->Step();
  const double N = std::round((MaxValue() - MinValue()) / Step);
  // A step of more than twice the range rounds to no steps at all, and the next line divides by N.
  if (N == 0) return;
  // Measured from straight up and turning the other way than NumberAngle, but over the same arc:
  // 150 at the minimum, -150 at the maximum. For 0 to 100 in steps of 20, N is 5 and the value 60
  // gives 150 - 3 * 60 = -30.
  const double A = (150 - ((V - MinValue()) / Step) * 300 / N) * std::numbers::pi / 180;
  const double CX = O.X + Width() / 2, CY = O.Y + Height() / 2, DX = -std::sin(A), DY = -std::cos(A);
  const double R1 = FTickStartRadius, R2 = FTickStartRadius + Ticks->Length();
  G.DrawLine(CX + DX * R1, CY + DY * R1, CX + DX * R2, CY + DY * R2);
}

void TCustomInstrumentKnob::DrawNumber(TCanvas* Canvas, TPoint O, double V, TInstrumentSide Side) {
  const std::u16string Text = Utf8ToWide(ScaleLabel(V, Side));
  const TXPDrawCaptionFlags Flags = NumberFlags(false);
  TPoint Size;
  MeasureCaption(Canvas, {0, 0, 1000, 1000}, Text, Font(), Flags, epNone, Size);
  const double A = NumberAngle(V);
  TSinglePoint Anchor;
  // The radius includes the length of the large ticks even when they are hidden. The origin is
  // already part of the centre, so the text needs no later offset.
  PointOnCircle({float(O.X + Width() / 2), float(O.Y + Height() / 2)}, Anchor,
                float(FTickStartRadius + LargeTicks()->Length() + Numbers()->Gap()), float(A));
  // Adding 22.5 centres the octants on the multiples of 45. An angle of 120 gives 143 / 45 = 3,
  // which puts the top right corner of the text on the anchor, so it grows away from the knob. The
  // remainder brings an angle rounded up to 360 back to octant 0.
  const Integer Octant = (Integer(std::lround(NormalizeAngle(float(A + 22.5)))) / 45) % 8;
  const Integer AX = Integer(std::lround(Anchor.X)), AY = Integer(std::lround(Anchor.Y));
  const Byte H = cOctantH[Octant], Vt = cOctantV[Octant];
  const Integer X = H == 0 ? AX : H == 1 ? AX - Size.X : AX - Size.X / 2;
  const Integer Y = Vt == 0 ? AY : Vt == 2 ? AY - Size.Y : AY - Size.Y / 2;
  DrawCaption(Canvas, Bounds(X, Y, Size.X, Size.Y), Text, Font(), clDefault,
              H == 0   ? taLeftJustify
              : H == 1 ? taRightJustify
                       : taCenter,
              Vt == 0   ? tlTop
              : Vt == 2 ? tlBottom
                        : tlCenter,
              Flags, epNone);
}

void TCustomInstrumentKnob::DrawHandle(TCanvas* Canvas, TPoint O) {
  TAlphaBitmap& Strip = KnobStrip(FStyle, HandleSize(), FKnobColor);
  const Integer D = FrameSide(), Index = FrameIndex(), Off = cKnobOffset[FStyle];
  // Standard strips hold their frames side by side, the other styles one below the other.
  const Integer SX = FStyle == iksStandard ? Index * D : 0, SY = FStyle == iksStandard ? 0 : Index * D;
  // Adding 1 before halving gives an odd spare pixel to the left and top: a 48 pixel frame in a
  // width of 51 starts at 2, before the style's own shift.
  AlphaBlendDC(Canvas->Handle(), O.X + (Width() - D + 1) / 2 + Off, O.Y + (Height() - D + 1) / 2 + Off, D, D,
               Strip.Canvas()->Handle(), SX, SY, 224, true);
}

}  // namespace qw
