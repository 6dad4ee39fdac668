// The gauge: arc geometry, measuring, scale, numbers and needle.
#include "instruments/InstrumentGauges.h"

#include <cmath>

#include "base/Format.h"
#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "base/Strings.h"
#include "instruments/InstrumentClasses.h"
#include "instruments/SmoothGraphics.h"

namespace qw {

// Turns a value range, two angles and a radius into a drawn dial. ForEachScaleValue picks the
// values, ValueAngle maps them to screen angles, and DrawTicks, DrawNumbers and DrawNeedle place
// their output by those angles. MeasureGauge works out the space and the centre from the same
// settings, and CentreAt gives that centre to both paint methods, so scale and needle stay on one
// axis. The scale is drawn with the background and the needle with the foreground. Setters that
// affect the measured space call AdjustSize before Invalidate. The defaults registered here must
// match the field initialisers and the Is...Stored tests.
QW_PUBLISHED(
    TGaugeNeedle, "InstrumentGauges",
    Property("CenterSize", &TGaugeNeedle::CenterSize, &TGaugeNeedle::SetCenterSize).Default(8),
    Property("EdgeSize", &TGaugeNeedle::EdgeSize, &TGaugeNeedle::SetEdgeSize).Default(1),
    Property("FillColor", &TGaugeNeedle::FillColor, &TGaugeNeedle::SetFillColor).As(TypeInfoTColor()).Default(0),
    Property("Kind", &TGaugeNeedle::Kind, &TGaugeNeedle::SetKind).Default(gnkPin),
    Property("LineColor", &TGaugeNeedle::LineColor, &TGaugeNeedle::SetLineColor).As(TypeInfoTColor()).Default(0x0000FF),
    Property("LineWidth", &TGaugeNeedle::LineWidth, &TGaugeNeedle::SetLineWidth).Default(0),
    Property("Options", &TGaugeNeedle::Options, &TGaugeNeedle::SetOptions).Default(TGaugeNeedleOptions{}),
    Property("Visible", &TGaugeNeedle::Visible, &TGaugeNeedle::SetVisible).Default(true))
QW_PUBLISHED(
    TLargeGaugeTicks, "InstrumentGauges",
    Property("DrawBaseLine", &TLargeGaugeTicks::DrawBaseLine, &TLargeGaugeTicks::SetDrawBaseLine).Default(false),
    Property("Length").Stored(&TLargeGaugeTicks::IsLengthStored),
    Property("Width").Stored(&TLargeGaugeTicks::IsWidthStored),
    Property("Step").Stored(&TLargeGaugeTicks::IsStepStored))
QW_PUBLISHED(TMediumGaugeTicks, "InstrumentGauges", Property("Length").Stored(&TMediumGaugeTicks::IsLengthStored),
             Property("Width").Stored(&TMediumGaugeTicks::IsWidthStored),
             Property("Step").Stored(&TMediumGaugeTicks::IsStepStored))
QW_PUBLISHED(TSmallGaugeTicks, "InstrumentGauges", Property("Length").Stored(&TSmallGaugeTicks::IsLengthStored),
             Property("Width").Stored(&TSmallGaugeTicks::IsWidthStored),
             Property("Step").Stored(&TSmallGaugeTicks::IsStepStored))
QW_PUBLISHED(TGaugeNumbers, "InstrumentGauges", Property("Gap").Default(4), Property("Visible").Default(true))
QW_PUBLISHED(
    TCustomInstrumentGauge, "InstrumentGauges",
    Property("Min", &TCustomInstrumentGauge::Min, &TCustomInstrumentGauge::SetMin)
        .Stored(&TCustomInstrumentGauge::IsMinStored)
        .Unpublished(),
    Property("Max", &TCustomInstrumentGauge::Max, &TCustomInstrumentGauge::SetMax)
        .Stored(&TCustomInstrumentGauge::IsMaxStored)
        .Unpublished(),
    Property("Position", &TCustomInstrumentGauge::Position, &TCustomInstrumentGauge::SetPosition)
        .Stored(&TCustomInstrumentGauge::IsPositionStored)
        .Unpublished(),
    Property("StartAngle", &TCustomInstrumentGauge::StartAngle, &TCustomInstrumentGauge::SetStartAngle)
        .Default(135)
        .Unpublished(),
    Property("EndAngle", &TCustomInstrumentGauge::EndAngle, &TCustomInstrumentGauge::SetEndAngle)
        .Default(45)
        .Unpublished(),
    Property("Radius", &TCustomInstrumentGauge::Radius, &TCustomInstrumentGauge::SetRadius).Default(100).Unpublished(),
    Property("Options", &TCustomInstrumentGauge::Options, &TCustomInstrumentGauge::SetOptions)
        .Default(TGaugeOptions{goClockwise})
        .Unpublished(),
    Property("DrawMode", &TCustomInstrumentGauge::DrawMode, &TCustomInstrumentGauge::SetDrawMode)
        .Default(gdmFull)
        .Unpublished(),
    Property("InactiveColor", &TCustomInstrumentGauge::InactiveColor, &TCustomInstrumentGauge::SetInactiveColor)
        .As(TypeInfoTColor())
        .Default(0xC0C0C0)
        .Unpublished(),
    Property("LargeTicks", &TCustomInstrumentGauge::LargeTicks, &TCustomInstrumentGauge::SetLargeTicks).Unpublished(),
    Property("MediumTicks", &TCustomInstrumentGauge::MediumTicks, &TCustomInstrumentGauge::SetMediumTicks)
        .Unpublished(),
    Property("SmallTicks", &TCustomInstrumentGauge::SmallTicks, &TCustomInstrumentGauge::SetSmallTicks).Unpublished(),
    Property("Numbers", &TCustomInstrumentGauge::Numbers, &TCustomInstrumentGauge::SetNumbers).Unpublished(),
    Property("Needle", &TCustomInstrumentGauge::Needle, &TCustomInstrumentGauge::SetNeedle).Unpublished(),
    Event("OnGetScaleLabel", &TCustomInstrumentGauge::OnGetScaleLabel).Unpublished(),
    Message(CM_FONTCHANGED, &TCustomInstrumentGauge::CMFontChanged))
QW_PUBLISHED(TInstrumentGauge, "InstrumentGauges", QW_GAUGE_PROPS)

// ---- Geometry

TGaugeArc GaugeArc(Integer StartAngle, Integer EndAngle, bool Clockwise) {
  // Negating turns counter-clockwise angles into clockwise screen angles. Start 135 and end 45
  // give -135 to -45, a quarter turn over the top; start 45 and end 135 give -45 to 225, the
  // remaining three quarters.
  if (Clockwise) return {double(-StartAngle), StartAngle > EndAngle ? double(-EndAngle) : 360.0 - EndAngle};
  // Counter-clockwise, the arc begins at the maximum and the minimum sits at E. Start 135 and end
  // 45 give -45 to 225, so values run from 225 down to -45.
  return {double(-EndAngle), StartAngle > EndAngle ? 360.0 - StartAngle : double(-StartAngle)};
}

// Interpolates linearly along the arc. An empty range counts as fraction 0, which avoids a
// division by zero. V is not clamped here, so a value outside Min to Max lands beyond the arc.
// With 0 to 100 on the arc -135 to -45, clockwise, 75 gives -135 + 90 * 0.75 = -67.5.
double GaugeValueAngle(const TGaugeArc& Arc, bool Clockwise, double V, double Min, double Max) {
  const double D = Max == Min ? 0 : (V - Min) / (Max - Min);
  return Clockwise ? Arc.S + (Arc.E - Arc.S) * D : Arc.E - (Arc.E - Arc.S) * D;
}

bool GaugeArcPasses(const TGaugeArc& Arc, double Angle) {
  // Both ends are normalised first because GaugeArc can return negative angles. E is then raised
  // past S, so an arc that crosses 3 o'clock stays one interval.
  const double S = NormalizeAngle(float(Arc.S));
  double E = NormalizeAngle(float(Arc.E));
  while (E <= S) E += 360;
  // The second test catches directions behind the wrap. An arc from -45 to 225 becomes 315 to 585;
  // direction 0 fails the first test but passes as 360.
  return (Angle >= S && Angle <= E) || (Angle + 360 >= S && Angle + 360 <= E);
}

// The tolerance hides the rounding error of fractional steps: 4.9999999999 is 1e-10 away from 5
// and prints as 5, while 2.5 goes through the general format.
AnsiString GaugeNumberText(double V) {
  const double R = std::round(V);
  if (std::abs(R - V) < 1e-9) return IntToStr(Int64(R));
  return FloatToStrF(V, ffGeneral, 15, 0);
}

namespace {

// The point on the circle around C in screen direction Angle; measuring and drawing both go
// through it, so they agree on where a radius and an angle lead.
TSinglePoint At(TSinglePoint C, double Radius, double Angle) {
  TSinglePoint P;
  PointOnCircle(C, P, float(Radius), float(Angle));
  return P;
}

/// The values of a scale kind from the first multiple of Step not below Min up to End.
template <class F>
void ForEachScaleValue(double Min, double Max, double Step, double End, F&& Fn) {
  // A step of zero or less is turned away before it is used as a divisor. A step that cuts the
  // range into more than 1000 parts yields no values at all. The test uses Max and not End, so a
  // partial scale does not appear or vanish as the position moves.
  if (Step <= 0 || (Max - Min) / Step > 1000) return;
  // Rounds to the nearest multiple, which may lie just below Min. Min 20 with step 50 gives 0,
  // which the next line raises to 50; Min 30 gives 50 at once.
  double V = Step * std::round(Min / Step);
  if (V < Min) V += Step;
  ForEachScaleStep(V, End, Step, Fn);
}

// The first index is the goInnerScale flag, the second the octant found in DrawNumbers. The codes
// differ between the two tables: 1 means the right edge here but the vertical centre in cAlignV.
constexpr Byte cAlignH[2][8] = {{0, 0, 2, 1, 1, 1, 2, 0}, {1, 1, 2, 0, 0, 0, 2, 1}};
constexpr Byte cAlignV[2][8] = {{1, 0, 0, 0, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 0, 0, 0}};

}  // namespace

// ---- Needle and scale settings

void TGaugeNeedle::Changed(bool Adjust) {
  // A needle without an owner just keeps its settings, with nothing to resize or repaint.
  if (!FOwner) return;
  if (Adjust) FOwner->AdjustSize();
  FOwner->Invalidate();
}

// Copies the fields directly instead of through the setters, so the gauge is resized and repainted
// once and not per property. FOwner is left alone: the needle stays with its own gauge. A source
// of another class, or null, goes to TPersistent.
void TGaugeNeedle::Assign(TPersistent* Source) {
  auto* N = dynamic_cast<TGaugeNeedle*>(Source);
  if (!N) return TPersistent::Assign(Source);
  FCenterSize = N->FCenterSize;
  FEdgeSize = N->FEdgeSize;
  FFillColor = N->FFillColor;
  FKind = N->FKind;
  FLineColor = N->FLineColor;
  FLineWidth = N->FLineWidth;
  FOptions = N->FOptions;
  FVisible = N->FVisible;
  Changed(true);
}

// These values must equal those tested by IsLengthStored, IsWidthStored and IsStepStored. If they
// drift apart, a value that is not saved comes back as a different one.
TLargeGaugeTicks::TLargeGaugeTicks(TComponent* AOwner) : TInstrumentTicksFloat(AOwner) {
  FLength = 20;
  FWidth = 3;
  FStep = 50;
}

void TLargeGaugeTicks::Assign(TPersistent* Source) {
  // The flag is taken over only from another large tick object; for other sources it keeps its
  // value and the base class still gets the source.
  if (auto* T = dynamic_cast<TLargeGaugeTicks*>(Source)) FDrawBaseLine = T->FDrawBaseLine;
  TInstrumentTicksFloat::Assign(Source);
}

void TLargeGaugeTicks::SetDrawBaseLine(bool Value) {
  if (FDrawBaseLine == Value) return;
  FDrawBaseLine = Value;
  // The base line runs along the radius and plays no part in MeasureGauge, so a repaint is enough.
  if (Control()) Control()->Invalidate();
}

// With step 25 half of these ticks fall on the large ones at multiples of 50; DrawTicks leaves
// those out.
TMediumGaugeTicks::TMediumGaugeTicks(TComponent* AOwner) : TInstrumentTicksFloat(AOwner) {
  FLength = 15;
  FWidth = 2;
  FStep = 25;
}

TSmallGaugeTicks::TSmallGaugeTicks(TComponent* AOwner) : TInstrumentTicksFloat(AOwner) {
  FLength = 10;
  FWidth = 1;
  FStep = 5;
}

// The gap and visibility must match the defaults registered for Gap and Visible.
TGaugeNumbers::TGaugeNumbers(TComponent* AOwner) : TInstrumentNumbersFloat(AOwner) {
  FGap = 4;
  FVisible = true;
}

// ---- Gauge

TCustomInstrumentGauge::TCustomInstrumentGauge(TComponent* AOwner)
    : TCustomGraphicInstrumentWithNoise(AOwner),
      FLargeTicks(std::make_unique<TLargeGaugeTicks>(this)),
      FMediumTicks(std::make_unique<TMediumGaugeTicks>(this)),
      FSmallTicks(std::make_unique<TSmallGaugeTicks>(this)),
      FNumbers(std::make_unique<TGaugeNumbers>(this)),
      FNeedle(std::make_unique<TGaugeNeedle>(this)) {
  // The ticks, numbers and needle already exist at this point, which matters because sizing goes
  // through MeasureGauge and that reads all of them.
  SetAutoSize(true);
  AdjustSize();
}

TCustomInstrumentGauge::~TCustomInstrumentGauge() = default;

// The repaint is requested separately because a change such as the draw mode can leave the size as
// it was.
void TCustomInstrumentGauge::Changed() {
  AdjustSize();
  Invalidate();
}

void TCustomInstrumentGauge::ClampPosition() {
  // While a form is being read the properties arrive one by one. A position of 150 meeting a
  // maximum still at its default of 100 would be cut to 100 and lost.
  if (IsLoadingOrReading(this)) return;
  if (FPosition > FMax) FPosition = FMax;
  // The minimum is applied last, so it wins if the limits are crossed: with minimum 80 and maximum
  // 60 the position becomes 80.
  if (FPosition < FMin) FPosition = FMin;
  Invalidate();
}

// Changing a limit may move the position too. No resize is needed, because MeasureGauge reserves
// room for numbers by font height and not by their text.
void TCustomInstrumentGauge::SetMin(double Value) {
  if (FMin == Value) return;
  FMin = Value;
  ClampPosition();
}

void TCustomInstrumentGauge::SetMax(double Value) {
  if (FMax == Value) return;
  FMax = Value;
  ClampPosition();
}

void TCustomInstrumentGauge::SetPosition(double Value) {
  // Compares with the stored, already clamped value. Setting 150 on a scale that ends at 100
  // therefore stores 100 and repaints again on a repeated call.
  if (FPosition == Value) return;
  FPosition = Value;
  ClampPosition();
}

void TCustomInstrumentGauge::SetStartAngle(Integer Value) {
  FStartAngle = std::clamp(Value, 0, 360);
  Changed();
}

void TCustomInstrumentGauge::SetEndAngle(Integer Value) {
  FEndAngle = std::clamp(Value, 0, 360);
  Changed();
}

void TCustomInstrumentGauge::SetRadius(Integer Value) {
  // A radius of at least 1 keeps the arc from collapsing or turning inside out.
  FRadius = std::max(Value, 1);
  Changed();
}

void TCustomInstrumentGauge::SetDrawMode(TGaugeDrawMode Value) {
  FDrawMode = Value;
  Changed();
}

void TCustomInstrumentGauge::SetOptions(TGaugeOptions Value) {
  // Direction and scale side decide which way the arc runs and where ticks and numbers reach, so a
  // change in either calls for a new measurement. It has to be compared before FOptions is
  // overwritten.
  const bool Geometry = (Value.Contains(goClockwise) != FOptions.Contains(goClockwise)) ||
                        (Value.Contains(goInnerScale) != FOptions.Contains(goInnerScale));
  FOptions = Value;
  if (Geometry) AdjustSize();
  Invalidate();
}

void TCustomInstrumentGauge::SetInactiveColor(TColor Value) {
  FInactiveColor = Value;
  Invalidate();
}

void TCustomInstrumentGauge::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentGauge::StaticClass(), &Message);
  // Font changes during loading need no work here, as Loaded sizes the gauge at the end. Later
  // ones do, since MeasureGauge reserves three font heights for the numbers.
  if (IsLoadingOrReading(this)) return;
  AdjustSize();
  Invalidate();
}

void TCustomInstrumentGauge::Loaded() {
  TCustomGraphicInstrumentWithNoise::Loaded();
  // Sizes the gauge once more when all properties are in place.
  AdjustSize();
}

void TCustomInstrumentGauge::DoGetScaleLabel(double Value, AnsiString& Text) {
  // Text arrives holding the default number text, so without a handler that text stands.
  if (OnGetScaleLabel) OnGetScaleLabel(this, Text, Value);
}

// Collects extreme points in a trial coordinate system whose centre is (FRadius, FRadius), then
// expresses the centre relative to the resulting rectangle. The centre can lie outside that
// rectangle: the default arc over the top leaves it far below the scale unless gnoCenterInView is
// set.
void TCustomInstrumentGauge::MeasureGauge(TRect& Bounds, TSinglePoint& Centre) {
  const TSinglePoint C{float(FRadius), float(FRadius)};
  // Starts inside out, so the first included point sets all four sides.
  Bounds = {10000, 10000, -10000, -10000};
  auto Include = [&](TSinglePoint P) {
    const Integer X = Integer(std::lround(P.X)), Y = Integer(std::lround(P.Y));
    Bounds.Left = std::min(Bounds.Left, X);
    Bounds.Top = std::min(Bounds.Top, Y);
    Bounds.Right = std::max(Bounds.Right, X);
    Bounds.Bottom = std::max(Bounds.Bottom, Y);
  };
  // Only visible ticks claim space; the longest and the widest of them may belong to different
  // kinds.
  Integer L = 0, W = 0;
  for (TInstrumentTicksFloat* T : {FLargeTicks.get(), FMediumTicks.get(), FSmallTicks.get()})
    if (T->Visible()) {
      L = std::max(L, T->Length());
      W = std::max(W, T->Width());
    }
  const TGaugeArc A = Arc();
  const bool Inner = FOptions.Contains(goInnerScale);
  const double Dirs[4] = {0, 90, 180, 270};
  // An arc's extent is fixed by its two ends and by the axis directions it passes. This covers the
  // ends; the loops over Dirs cover the axes.
  auto Ends = [&](double Radius) {
    Include(At(C, Radius, A.S));
    Include(At(C, Radius, A.E));
  };
  if (!Inner) {
    Ends(FRadius - W);
    // With radius 100, length 20 and width 3 the outer reach is 123 and the inner one 97; the
    // width leaves room for the thickness of the pen.
    Ends(FRadius + L + W);
    for (double D : Dirs)
      if (GaugeArcPasses(A, D)) Include(At(C, FRadius + L + W, D));
  } else {
    Ends(FRadius + W);
    Ends(FRadius - L - W);
    for (double D : Dirs)
      if (GaugeArcPasses(A, D)) Include(At(C, FRadius + W, D));
  }
  if (FNeedle->Visible() && FNeedle->Options().Contains(gnoCenterInView)) {
    // The trapezoid needs more room because its base lies behind the centre. With CenterSize 8 its
    // rear corners are about 5.7 away and 6.4 is reserved; the other kinds get about 5.3. The line
    // width is added on top.
    const double B = FNeedle->LineWidth() + (FNeedle->Kind() == gnkTrapezoid ? FNeedle->CenterSize() * 4.0 / 5
                                                                             : FNeedle->CenterSize() * 2.0 / 3);
    Include({float(C.X - B), float(C.Y - B)});
    Include({float(C.X + B), float(C.Y + B)});
  }
  if (FNumbers->Visible()) {
    const Integer H = std::abs(Font()->Height()), Gap = FNumbers->Gap();
    // The text width is unknown here, so three font heights stand in for it: a height of 16 and a
    // gap of 4 reserve 52.
    const double Around = 3.0 * H + Gap;
    // Numbers of an inner scale lie towards the centre, so on the axes they cannot reach past the
    // arc and the two ends suffice.
    if (Inner) Ends(FRadius - L - Around);
    else {
      Ends(FRadius + L + Around);
      // Left and right of the dial a number needs its width, above and below just its height,
      // hence the two radii.
      for (double D : Dirs)
        if (GaugeArcPasses(A, D)) Include(At(C, D == 0 || D == 180 ? FRadius + L + Around : FRadius + L + Gap + H, D));
    }
  }
  Integer Grow = Margin() + (BackgroundOptions().Contains(iboDrawBorder) ? 1 : 0);
  Bounds.Inflate(Grow, Grow);
  // Taken after the inflation, so the margin and border are part of the offset.
  Centre = {C.X - Bounds.Left, C.Y - Bounds.Top};
}

bool TCustomInstrumentGauge::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  // FNeedle is the last member to be built; once it is set, the ticks and numbers that
  // MeasureGauge reads exist as well.
  if (!FNeedle) return false;
  TRect B;
  TSinglePoint C;
  MeasureGauge(B, C);
  NewWidth = B.Width();
  NewHeight = B.Height();
  return true;
}

TSinglePoint TCustomInstrumentGauge::CentreAt(Integer X, Integer Y) {
  TRect B;
  TSinglePoint C;
  MeasureGauge(B, C);
  C.X += X;
  C.Y += Y;
  // With a fixed size the dial is centred in the spare space, rounded to whole pixels: 5 spare
  // pixels shift it by 3. If the control is too small there is no shift, and the excess is cut at
  // the right and bottom.
  if (!AutoSize()) {
    if (Width() > B.Width()) C.X += float(std::lround((Width() - B.Width()) / 2.0));
    if (Height() > B.Height()) C.Y += float(std::lround((Height() - B.Height()) / 2.0));
  }
  return C;
}

std::vector<std::pair<double, AnsiString>> TCustomInstrumentGauge::ScaleNumbers() {
  std::vector<std::pair<double, AnsiString>> R;
  if (!FNumbers->Visible()) return R;
  // A partial scale ends at the position, so later numbers are left out altogether instead of
  // being recoloured.
  const double End = FDrawMode == gdmPartial ? FPosition : FMax;
  ForEachScaleValue(FMin, FMax, FNumbers->Step(), End, [&](double V) {
    AnsiString Text = GaugeNumberText(V);
    DoGetScaleLabel(V, Text);
    R.emplace_back(V, Text);
  });
  return R;
}

// Draws one kind of tick and returns the step that the next finer kind has to leave out. A hidden
// kind, or one without a positive step, passes on the Skip it was given.
double TCustomInstrumentGauge::DrawTicks(TSmoothGraphics& G, TInstrumentTicksFloat* Ticks, TSinglePoint C, double Skip,
                                         double RangeEnd) {
  if (!Ticks->Visible()) return Skip;
  const double Step = Ticks->Step();
  const bool Inner = FOptions.Contains(goInnerScale);
  ForEachScaleValue(FMin, FMax, Step, RangeEnd, [&](double V) {
    // Leaves out values on the coarser grid. With Skip 50, value 50 is dropped and 25 is drawn.
    // One step is remembered, so large ticks off the medium grid are not left out for the small
    // ones.
    if (Skip > 0 && std::abs(Skip * std::round(V / Skip) - V) < 1e-9) return;
    const bool Inactive = FDrawMode == gdmHighlighted && V > FPosition;
    G.SetPen(Inactive ? FInactiveColor : Ticks->Color(), std::max(Ticks->Width(), 1), true);
    const double A = ValueAngle(V);
    const TSinglePoint P1 = At(C, FRadius, A),
                       P2 = At(C, Inner ? FRadius - Ticks->Length() : FRadius + Ticks->Length(), A);
    G.DrawLine(P1.X, P1.Y, P2.X, P2.Y);
  });
  // The base line follows the full arc in the tick colour, whatever the draw mode. It comes after
  // the visibility test, so hiding the large ticks hides it too.
  if (auto* Large = dynamic_cast<TLargeGaugeTicks*>(Ticks); Large && Large->DrawBaseLine()) {
    const TGaugeArc A = Arc();
    G.SetPen(Ticks->Color(), std::max(Ticks->Width(), 1), true);
    G.DrawArc(C.X, C.Y, FRadius, A.S, A.E - A.S);
  }
  return Step > 0 ? Step : Skip;
}

// The last parameter has no name because ScaleNumbers works out the end of the range itself.
void TCustomInstrumentGauge::DrawNumbers(TCanvas* Canvas, TSinglePoint C, double) {
  const bool Inner = FOptions.Contains(goInnerScale);
  // With radius 100, tick length 20 and gap 4, numbers are anchored at 124 outside or at 76
  // inside.
  const double AnchorRadius =
      Inner ? FRadius - (FLargeTicks->Length() + FNumbers->Gap()) : FRadius + (FLargeTicks->Length() + FNumbers->Gap());
  const TXPDrawCaptionFlags Flags{dcfNoPrefix, dcfSmoothText};
  for (auto& [V, Text] : ScaleNumbers()) {
    const double A = ValueAngle(V);
    const TSinglePoint Anchor = At(C, AnchorRadius, A);
    const std::u16string Wide = Utf8ToWide(Text);
    TPoint Size;
    // Measured in a generously large box to get the natural size of the text, which then becomes
    // its drawing rectangle.
    MeasureCaption(Canvas, {0, 0, 1000, 1000}, Wide, Font(), Flags, epNone, Size);
    // Adding 22.5 centres the octants on the main directions. The top, -90, becomes 292.5, rounds
    // to 293 and gives octant 6. The modulo brings an angle that rounds up to 360 back to octant
    // 0.
    const Integer Octant = (Integer(std::lround(NormalizeAngle(float(A + 22.5)))) / 45) % 8;
    const Byte H = cAlignH[Inner][Octant], Vt = cAlignV[Inner][Octant];
    const Integer AX = Integer(std::lround(Anchor.X)), AY = Integer(std::lround(Anchor.Y));
    // Code 0 puts the left edge at the anchor, 1 the right edge and anything else the middle, so
    // the text grows away from the scale.
    const Integer X = H == 0 ? AX : H == 1 ? AX - Size.X : AX - Size.X / 2;
    const Integer Y = Vt == 0 ? AY : Vt == 2 ? AY - Size.Y : AY - Size.Y / 2;
    const bool Inactive = FDrawMode == gdmHighlighted && V > FPosition;
    DrawCaption(Canvas, Bounds(X, Y, Size.X, Size.Y), Wide, Font(), Inactive ? FInactiveColor : Font()->Color(),
                H == 0   ? taLeftJustify
                : H == 1 ? taRightJustify
                         : taCenter,
                Vt == 0   ? tlTop
                : Vt == 2 ? tlBottom
                          : tlCenter,
                Flags, epNone);
  }
}

void TCustomInstrumentGauge::DrawScale(TCanvas* Canvas, TSinglePoint C, const TRect& Area) {
  const double End = FDrawMode == gdmPartial ? FPosition : FMax;
  {
    TSmoothGraphics G(Canvas->Handle(), Area);
    // The order from coarse to fine is required: Skip carries the step already drawn to the next
    // kind.
    double Skip = DrawTicks(G, FLargeTicks.get(), C, 0, End);
    Skip = DrawTicks(G, FMediumTicks.get(), C, FLargeTicks->Visible() ? Skip : 0, End);
    DrawTicks(G, FSmallTicks.get(), C, FMediumTicks->Visible() || FLargeTicks->Visible() ? Skip : 0, End);
  }
  // Runs after the block has ended the life of G, so the text goes onto the canvas when the smooth
  // drawing object is gone.
  DrawNumbers(Canvas, C, End);
}

void TCustomInstrumentGauge::DrawNeedle(TCanvas* Canvas, TSinglePoint C) {
  const TGaugeNeedle& N = *FNeedle;
  TRect Clip = ContentRect();
  // C comes from CentreAt(Left, Top), so its difference from CentreAt(0, 0) is the control's
  // offset in the bitmap. The content rectangle moves by the same amount.
  Clip.Offset(Integer(C.X - CentreAt(0, 0).X), Integer(C.Y - CentreAt(0, 0).Y));
  TSmoothGraphics G(Canvas->Handle(), Clip);
  const double A = ValueAngle(FPosition);
  const double Half = FLargeTicks->Length() / 2.0;
  // The tip reaches the middle of a large tick: with radius 100 and length 20, that is 110 outside
  // or 90 inside.
  const TSinglePoint T = At(C, FOptions.Contains(goInnerScale) ? FRadius - Half : FRadius + Half, A);
  const double Hub = N.CenterSize() / 2.0, Edge = N.EdgeSize() / 2.0;
  // The default line width of 0 is drawn one pixel wide.
  G.SetPen(N.LineColor(), std::max(N.LineWidth(), 1), N.Kind() == gnkPin);
  switch (N.Kind()) {
    case gnkPin: {
      G.FillCircle(C.X, C.Y, N.CenterSize(), N.FillColor());
      G.DrawCircle(C.X, C.Y, N.CenterSize());
      // The line starts at the rim of the hub, which keeps the hub's fill clear of it.
      const TSinglePoint S = At(C, Hub, A);
      G.DrawLine(S.X, S.Y, T.X, T.Y);
      break;
    }
    case gnkTearDrop: {
      // The corners go round the shape, hub side, tip side and back, so the polygon does not cross
      // itself. The two half circles close it behind the hub and beyond the tip.
      const TSinglePoint P[4] = {At(C, Hub, A - 90), At(T, Edge, A - 90), At(T, Edge, A + 90), At(C, Hub, A + 90)};
      G.FillCircle(C.X, C.Y, N.CenterSize(), N.FillColor());
      G.DrawArc(C.X, C.Y, Hub, A + 90, 180);
      G.FillCircle(T.X, T.Y, N.EdgeSize(), N.FillColor());
      G.DrawArc(T.X, T.Y, Edge, A - 90, 180);
      G.FillPolygon(P, N.FillColor());
      // The long sides are drawn after the fill, which would otherwise cover half of their width.
      G.DrawLine(P[0].X, P[0].Y, P[1].X, P[1].Y);
      G.DrawLine(P[2].X, P[2].Y, P[3].X, P[3].Y);
      break;
    }
    case gnkTrapezoid: {
      // The base is centred half of CenterSize behind the hub, so the body covers the pivot and no
      // circle is needed.
      const TSinglePoint B = At(C, Hub, A + 180);
      const TSinglePoint P[4] = {At(T, Edge, A - 90), At(T, Edge, A + 90), At(B, Hub, A + 90), At(B, Hub, A + 270)};
      G.FillPolygon(P, N.FillColor());
      G.DrawPolygon(P);
      break;
    }
  }
  // Finishes the needle first, so that the centre mark below is set on top of it.
  G.Flush();
  if (N.Options().Contains(gnoMarkCenter))
    Canvas->SetPixels(Integer(std::lround(C.X)), Integer(std::lround(C.Y)), N.LineColor());
}

void TCustomInstrumentGauge::Paint() {
  // The scope object is held until the inherited painting returns, so that the drawing done there
  // falls within its lifetime.
  TGdiPlusScope Smooth;
  TCustomGraphicInstrumentWithNoise::Paint();
}

void TCustomInstrumentGauge::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  TGdiPlusScope Smooth;
  TCustomGraphicInstrumentWithNoise::PaintOnPanel(Panel);
}

void TCustomInstrumentGauge::PaintControlBackground(TBitmap* Bitmap, Integer Left, Integer Top) {
  // The inherited background goes first; otherwise it would cover the scale.
  TCustomGraphicInstrumentWithNoise::PaintControlBackground(Bitmap, Left, Top);
  DrawScale(Bitmap->Canvas(), CentreAt(Left, Top), Bounds(Left, Top, Width(), Height()));
}

void TCustomInstrumentGauge::PaintControlForeground(TBitmap* Bitmap, Integer Left, Integer Top) {
  if (FNeedle->Visible()) DrawNeedle(Bitmap->Canvas(), CentreAt(Left, Top));
  // Noise comes last, so it lies over the needle as well.
  PaintNoise(Bitmap, Left, Top);
}

}  // namespace qw
