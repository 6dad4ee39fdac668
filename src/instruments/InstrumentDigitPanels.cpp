// The digit panels: cell codes, layout, sizing, clicks, and the three ways of painting a cell.
#include "instruments/InstrumentDigitPanels.h"

#include <cmath>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "instruments/InstrumentChecks.h"
#include "controls/AlphaImage.h"

namespace qw {


// Shows a number as a row of equal digit cells, drawn as lamps, font characters or seven-segment
// digits. BuildDigitCodes turns value and format into one code per cell, LayoutDigits gives each
// code a position, and painting and mouse hits both go through CellRect. The value is a raw
// integer; precision only says where the point falls in it. Derived constructors must call Init
// once their digit size can be measured, since layout and automatic sizing stay off until then.
// After that, a change of codes, spacing, font or bounds has to be followed by a new layout,
// because the positions are stored.
QW_PUBLISHED(TDigitsPanelMetrics, "InstrumentDigitPanels",
             Property("Space", &TDigitsPanelMetrics::Space, &TDigitsPanelMetrics::SetSpace).Default(0),
             Property("GroupSpace", &TDigitsPanelMetrics::GroupSpace, &TDigitsPanelMetrics::SetGroupSpace).Default(8),
             Property("StartSpace", &TDigitsPanelMetrics::StartSpace, &TDigitsPanelMetrics::SetStartSpace).Default(0),
             Property("EndSpace", &TDigitsPanelMetrics::EndSpace, &TDigitsPanelMetrics::SetEndSpace).Default(0))
QW_PUBLISHED(TLEDDigitsMetrics, "InstrumentDigitPanels",
             Property("Gap", &TLEDDigitsMetrics::Gap, &TLEDDigitsMetrics::SetGap).Default(1),
             Property("Height", &TLEDDigitsMetrics::Height, &TLEDDigitsMetrics::SetHeight).Default(13),
             Property("Thickness", &TLEDDigitsMetrics::Thickness, &TLEDDigitsMetrics::SetThickness).Default(2))
QW_PUBLISHED(
    TCustomInstrumentDigitsPanel, "InstrumentDigitPanels",
    Property("Alignment", &TCustomInstrumentDigitsPanel::Alignment, &TCustomInstrumentDigitsPanel::SetAlignment)
        .Default(taLeftJustify)
        .Unpublished(),
    Property("Digits", &TCustomInstrumentDigitsPanel::Digits, &TCustomInstrumentDigitsPanel::SetDigits)
        .Default(8)
        .Unpublished(),
    Property("DigitsInGroup", &TCustomInstrumentDigitsPanel::DigitsInGroup,
             &TCustomInstrumentDigitsPanel::SetDigitsInGroup)
        .Default(4)
        .Unpublished(),
    Property("Metrics", &TCustomInstrumentDigitsPanel::Metrics, &TCustomInstrumentDigitsPanel::SetMetrics)
        .Unpublished(),
    Property("Options", &TCustomInstrumentDigitsPanel::Options, &TCustomInstrumentDigitsPanel::SetOptions)
        .Default(TDigitsPanelOptions{dpoGroupDigits, dpoLeadingZeros})
        .Unpublished(),
    Property("NumberType", &TCustomInstrumentDigitsPanel::NumberType, &TCustomInstrumentDigitsPanel::SetNumberType)
        .Default(ntUnsignedInt)
        .Unpublished(),
    Property("Precision", &TCustomInstrumentDigitsPanel::Precision, &TCustomInstrumentDigitsPanel::SetPrecision)
        .Default(0)
        .Unpublished(),
    Property("Radix", &TCustomInstrumentDigitsPanel::Radix, &TCustomInstrumentDigitsPanel::SetRadix)
        .Default(rdxBinary)
        .Unpublished(),
    Event("OnDigitClick", &TCustomInstrumentDigitsPanel::OnDigitClick).Unpublished())
QW_PUBLISHED(TCustomInstrumentDigitsPanelWithBackground, "InstrumentDigitPanels",
             Property("CreamBackground", &TCustomInstrumentDigitsPanelWithBackground::CreamBackground,
                      &TCustomInstrumentDigitsPanelWithBackground::SetCreamBackground)
                 .Default(true)
                 .Unpublished())
QW_PUBLISHED(TCustomInstrumentLEDsPanel, "InstrumentDigitPanels",
             Property("Style", &TCustomInstrumentLEDsPanel::Style, &TCustomInstrumentLEDsPanel::SetStyle)
                 .Default(icsRed)
                 .Unpublished(),
             Property("Value", &TCustomInstrumentLEDsPanel::Value, &TCustomInstrumentLEDsPanel::SetValue)
                 .Default(0)
                 .Unpublished(),
             Property("MinValue", &TCustomInstrumentLEDsPanel::MinValue, &TCustomInstrumentLEDsPanel::SetMinValue)
                 .Default(0)
                 .Unpublished(),
             Property("MaxValue", &TCustomInstrumentLEDsPanel::MaxValue, &TCustomInstrumentLEDsPanel::SetMaxValue)
                 .Default(0)
                 .Unpublished())
QW_PUBLISHED(TInstrumentLEDsPanel, "InstrumentDigitPanels", QW_DIGITS_PROPS, Property("CreamBackground"),
             Property("Margin").Default(2), Property("Style"), Property("Value"), Property("MinValue"),
             Property("MaxValue"))
QW_PUBLISHED(TCustomInstrumentNumericPanel, "InstrumentDigitPanels",
             Property("GroupSeparator", &TCustomInstrumentNumericPanel::GroupSeparator,
                      &TCustomInstrumentNumericPanel::SetGroupSeparator)
                 .Default('-')
                 .Unpublished(),
             QW_DIGITS_NUMBER_DECLS(TCustomInstrumentNumericPanel),
             Message(CM_FONTCHANGED, &TCustomInstrumentNumericPanel::CMFontChanged))
QW_PUBLISHED(TInstrumentNumericPanel, "InstrumentDigitPanels", QW_DIGITS_PROPS, QW_DIGITS_NUMBER_PROPS,
             Property("CreamBackground"), Property("Margin").Default(2), Property("GroupSeparator"), Property("Font"),
             Property("ParentFont"))
QW_PUBLISHED(
    TCustomInstrumentLEDDigits, "InstrumentDigitPanels",
    Property("ActiveColor", &TCustomInstrumentLEDDigits::ActiveColor, &TCustomInstrumentLEDDigits::SetActiveColor)
        .As(TypeInfoTColor())
        .Stored(&TCustomInstrumentLEDDigits::IsCustomColors)
        .Unpublished(),
    Property("InactiveColor", &TCustomInstrumentLEDDigits::InactiveColor, &TCustomInstrumentLEDDigits::SetInactiveColor)
        .As(TypeInfoTColor())
        .Stored(&TCustomInstrumentLEDDigits::IsCustomColors)
        .Unpublished(),
    Property("ColorScheme", &TCustomInstrumentLEDDigits::ColorScheme, &TCustomInstrumentLEDDigits::SetColorScheme)
        .Default(lcsGreen)
        .Unpublished(),
    QW_DIGITS_NUMBER_DECLS(TCustomInstrumentLEDDigits),
    Message(CM_COLORCHANGED, &TCustomInstrumentLEDDigits::CMColorChanged))
QW_PUBLISHED(TInstrumentLEDDigits, "InstrumentDigitPanels", QW_DIGITS_PROPS, QW_DIGITS_NUMBER_PROPS,
             Property("Margin").Default(1), Property("ActiveColor"), Property("InactiveColor"), Property("ColorScheme"))

// ---- Cell codes

Integer RadixDivisor(TRadix Radix) {
  // A radix other than octal, decimal and hexadecimal counts as binary.
  switch (Radix) {
    case rdxOctal: return 8;
    case rdxDecimal: return 10;
    case rdxHexadecimal: return 16;
    default: return 2;
  }
}

std::vector<Byte> BuildDigitCodes(const TDigitCodeFormat& F, Int64 Value) {
  const bool Float = F.NumberType == ntFloat, Signed = F.NumberType == ntSignedInt;
  const bool Group = F.Options.Contains(dpoGroupDigits);
  const Integer G = std::max(F.DigitsInGroup, 1), P = Float ? F.Precision : 0;
  const Cardinal R = Cardinal(RadixDivisor(F.Radix));
  Integer N = F.Digits;
  // Only whole digits are grouped, and no separator stands before the first group. A float with 8
  // digits, precision 2 and groups of 3 gets (6 - 1) / 3 = 1 separator, and with sign and point 11
  // cells.
  if (Group) N += std::max((Float ? F.Digits - P : F.Digits) - 1, 0) / G;
  if (Signed) N += 1;
  if (Float) N += P > 0 ? 2 : 1;
  std::vector<Byte> Codes(size_t(std::max(N, 0)), cdBlank);
  // S is the leftmost cell meant for digits; cell 0 is set aside for the sign when the type has
  // one.
  const Integer S = Signed || Float ? 1 : 0;
  // Negating in unsigned arithmetic also gives the right magnitude for the smallest Int64, where
  // negating the signed value would overflow.
  UInt64 Mag = Value < 0 ? UInt64(0) - UInt64(Value) : UInt64(Value);
  // Whole counts the whole digits placed so far and drives the grouping. Frac counts fraction
  // digits and turns to -1 once the whole part has begun.
  Integer I = N - 1, Whole = 0, Frac = 0;
  auto Put = [&](Byte Code) { Codes[size_t(I--)] = Code; };
  auto AtBoundary = [&] { return Group && Whole > 0 && Whole % G == 0; };

  while (Mag != 0 && I >= 0) {
    // The point is due once P fraction digits are down. Raw 1234 with precision 2 places 4 and 3,
    // then the point, then 2 and 1, which reads 12.34.
    if (Float && P > 0 && Frac == P) {
      Put(cdPoint);
      if (I < 0) break;
      Frac = -1;
    }
    // A separator goes in only when another digit follows and a cell remains for it.
    if (AtBoundary() && I > S) {
      Put(cdSeparator);
      if (I < 0) break;
    }
    Put(Byte(Mag % R));
    Mag /= R;
    if (Float && P > 0 && Frac >= 0 && Frac < P) ++Frac;
    else {
      ++Whole;
      Frac = -1;
    }
  }
  // The value ran out exactly at the end of the fraction: raw 34 with precision 2 has placed 34
  // and still needs its point. The zero before it comes from the next block.
  if (Float && P > 0 && Frac == P && I >= 0) Put(cdPoint);
  // Small values are padded to at least one whole digit. Raw 5 with precision 2 gets a 0, the
  // point and another 0 to read 0.05, and raw 0 reads 0.00; without a fraction, zero is a single
  // 0.
  if (Whole == 0) {
    if (Float && P > 0 && Frac >= 0 && Frac < P) {
      for (Integer K = Frac; K < P && I >= 0; ++K) Put(0);
      if (I >= 0) Put(cdPoint);
    }
    if (I >= 0) {
      Put(0);
      ++Whole;
    }
  }
  // Zeros stop at S and leave the sign cell free. An unsigned 5 with 8 digits in groups of 4
  // becomes 0000, a separator and 0005.
  if (F.Options.Contains(dpoLeadingZeros))
    while (I >= S) {
      if (AtBoundary()) {
        Put(cdSeparator);
        if (I < S) break;
      }
      Put(0);
      ++Whole;
    }
  // The sign takes the next free cell, so it touches the number when there are no leading zeros
  // and stands in cell 0 when there are.
  if (I >= 0 && S == 1) Put(Value < 0 ? cdMinus : cdPlus);
  // Blanks count as whole digits for the grouping, so group gaps keep their places however short
  // the number is. For -1234 in groups of 4 the gap follows to the left of the sign.
  while (I >= 0) {
    if (AtBoundary()) {
      Put(F.Options.Contains(dpoLeadingZeros) ? cdSeparator : cdGroupBlank);
      if (I < 0) break;
    }
    Put(cdBlank);
    ++Whole;
  }
  return Codes;
}

// Gives a bit mask of lit segments, bit 0 to bit 6, in the order in which PaintDigit draws them.
Byte SegmentsOf(Byte Code) {
  // top 1, upper left 2, upper right 4, middle 8, lower left 16, lower right 32, bottom 64
  static constexpr Byte cDigits[16] = {0x77, 0x24, 0x5D, 0x6D, 0x2E, 0x6B, 0x7B, 0x25,
                                       0x7F, 0x6F, 0x3F, 0x7A, 0x53, 0x7C, 0x5B, 0x1B};
  if (Code < 16) return cDigits[Code];
  if (Code == cdMinus) return 0x08;
  if (Code == cdPoint) return 0x40;
  // A blank cell lights nothing, yet the LED painter still draws its segments in the inactive
  // colour.
  return 0;
}

// ---- Metrics

void TDigitsPanelMetrics::SetField(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  Changed();
}

// The layout uses the spacing and the automatic size adds it up, so both are redone before the
// repaint.
void TDigitsPanelMetrics::Changed() {
  if (!FOwner) return;
  FOwner->LayoutDigits();
  FOwner->AdjustSize();
  FOwner->Invalidate();
}

void TDigitsPanelMetrics::Assign(TPersistent* Source) {
  auto* M = dynamic_cast<TDigitsPanelMetrics*>(Source);
  if (!M) return TPersistent::Assign(Source);
  FSpace = M->FSpace;
  FGroupSpace = M->FGroupSpace;
  FStartSpace = M->FStartSpace;
  FEndSpace = M->FEndSpace;
  Changed();
}

// Writes the fields directly: the setters would call Changed on an owner that does not hold this
// object yet.
TLEDDigitsMetrics::TLEDDigitsMetrics(TCustomInstrumentDigitsPanel* AOwner) : TDigitsPanelMetrics(AOwner) {
  FSpace = 2;
  FStartSpace = 4;
  FEndSpace = 4;
}

// The LED fields are copied first because the inherited Assign ends in Changed, which lays out the
// owner with the complete set. A plain metrics source passes on its spacing only.
void TLEDDigitsMetrics::Assign(TPersistent* Source) {
  if (auto* M = dynamic_cast<TLEDDigitsMetrics*>(Source)) {
    FGap = M->FGap;
    FHeight = M->FHeight;
    FThickness = M->FThickness;
  }
  TDigitsPanelMetrics::Assign(Source);
}

// ---- Engine

TCustomInstrumentDigitsPanel::TCustomInstrumentDigitsPanel(TComponent* AOwner)
    : TCustomGraphicInstrumentWithInterior(AOwner) {
  FControlStyle.Exclude(csOpaque);
  FControlStyle.Include(csParentBackground);
  SetColor(clBtnFace);
  FMetrics = std::make_unique<TDigitsPanelMetrics>(this);
}

// Takes ownership of Metrics; null keeps the plain metrics made in the constructor. FReady must be
// set before AdjustSize, as CanAutoSize refuses until then.
void TCustomInstrumentDigitsPanel::Init(TDigitsPanelMetrics* Metrics) {
  if (Metrics) FMetrics.reset(Metrics);
  FReady = true;
  BuildDigitCodes();
  SetAutoSize(true);
  AdjustSize();
}

TCustomInstrumentDigitsPanel::~TCustomInstrumentDigitsPanel() = default;

// An out-of-range value is stored first and then corrected by ClampValue, which calls back here
// with the limited value. That inner call finds nothing more to limit, so the recursion ends
// there.
void TCustomInstrumentDigitsPanel::SetRawValue(Int64 Value) {
  if (Value == FValue) return;
  FValue = Value;
  ClampValue();
  ValueChanged();
  BuildDigitCodes();
  Invalidate();
}

// The new limit applies at once against the other one as it stands. From 0 and 0, setting the
// maximum to 100 and then the minimum to 10 leaves a value of 50 alone, whereas the minimum first
// would bring it to 0.
void TCustomInstrumentDigitsPanel::SetRawMinValue(Int64 Value) {
  FMinValue = Value;
  ClampValue();
}

void TCustomInstrumentDigitsPanel::SetRawMaxValue(Int64 Value) {
  FMaxValue = Value;
  ClampValue();
}

// Both limits at 0 mean no limits. As the maximum is tested last, it wins over a larger minimum:
// with 10 and 5, a value of 7 becomes 5.
void TCustomInstrumentDigitsPanel::ClampValue() {
  if (FMinValue == 0 && FMaxValue == 0) return;
  Int64 V = FValue;
  if (V < FMinValue) V = FMinValue;
  if (V > FMaxValue) V = FMaxValue;
  if (V != FValue) SetRawValue(V);
}

// Raw 1234 with precision 2 in decimal gives 12.34; with precision 0 the raw value comes back as
// it is.
double TCustomInstrumentDigitsPanel::Scaled(Int64 Raw) const {
  double V = double(Raw);
  for (Integer K = 0; K < FFormat.Precision; ++K) V /= RadixDivisor(FFormat.Radix);
  return V;
}

// The reverse of Scaled. Rounding to the nearest integer keeps 12.34 at 1234 even if the binary
// product lands slightly below it.
Int64 TCustomInstrumentDigitsPanel::Unscaled(double Value) const {
  for (Integer K = 0; K < FFormat.Precision; ++K) Value *= RadixDivisor(FFormat.Radix);
  return Int64(std::nearbyint(Value));
}

void TCustomInstrumentDigitsPanel::FormatChanged(bool Adjust) {
  BuildDigitCodes();
  if (Adjust) AdjustSize();
  Invalidate();
}

void TCustomInstrumentDigitsPanel::SetDigits(Integer Value) {
  Value = std::max(Value, 1);
  if (FFormat.Digits == Value) return;
  FFormat.Digits = Value;
  FormatChanged(true);
}

void TCustomInstrumentDigitsPanel::SetDigitsInGroup(Integer Value) {
  Value = std::max(Value, 1);
  if (FFormat.DigitsInGroup == Value) return;
  FFormat.DigitsInGroup = Value;
  FormatChanged(true);
}

// Keeps the format consistent together with SetPrecision and SetRadix: only a float has a
// precision, and signed and float numbers are decimal. An unsigned number keeps its radix.
void TCustomInstrumentDigitsPanel::SetNumberType(TNumberType Value) {
  FFormat.NumberType = Value;
  if (Value == ntUnsignedInt) FFormat.Precision = 0;
  if (Value == ntSignedInt) {
    FFormat.Precision = 0;
    FFormat.Radix = rdxDecimal;
  }
  if (Value == ntFloat) FFormat.Radix = rdxDecimal;
  FormatChanged(true);
}

// A precision above 0 turns the number into a decimal float. Going back to 0 leaves the type as it
// is.
void TCustomInstrumentDigitsPanel::SetPrecision(Integer Value) {
  Value = std::clamp(Value, 0, 15);
  // These must be taken before the precision changes, since Scaled reads the current one.
  const double Min = Scaled(FMinValue), Max = Scaled(FMaxValue), V = Scaled(FValue);
  FFormat.Precision = Value;
  if (Value != 0) {
    FFormat.Radix = rdxDecimal;
    FFormat.NumberType = ntFloat;
  }
  // In user units the number shown stays and the raw value moves: 5 at precision 0 becomes raw 500
  // at precision 2 and reads 5.00. Otherwise the raw value stays and only the point moves.
  if (FUserUnits) {
    FMinValue = Unscaled(Min);
    FMaxValue = Unscaled(Max);
    const Int64 Raw = Unscaled(V);
    if (Raw != FValue) {
      FValue = Raw;
      ClampValue();
      ValueChanged();
    }
  }
  FormatChanged(true);
}

// A radix other than decimal ends any float or signed format. Choosing decimal with grouping on
// sets groups of 3, so a different group size has to be set after the radix.
void TCustomInstrumentDigitsPanel::SetRadix(TRadix Value) {
  FFormat.Radix = Value;
  if (Value != rdxDecimal) {
    FFormat.Precision = 0;
    FFormat.NumberType = ntUnsignedInt;
  } else if (FFormat.Options.Contains(dpoGroupDigits)) FFormat.DigitsInGroup = 3;
  FormatChanged(true);
}

void TCustomInstrumentDigitsPanel::SetOptions(TDigitsPanelOptions Value) {
  const TDigitsPanelOptions Old = FFormat.Options;
  FFormat.Options = Value;
  // Leading zeros change what the cells hold but not how many there are, so only a change of
  // grouping needs a new size.
  const bool Zeros = Old.Contains(dpoLeadingZeros) != Value.Contains(dpoLeadingZeros);
  const bool Groups = Old.Contains(dpoGroupDigits) != Value.Contains(dpoGroupDigits);
  if (Zeros || Groups) BuildDigitCodes();
  if (Groups) AdjustSize();
  Invalidate();
}

void TCustomInstrumentDigitsPanel::SetAlignment(TAlignment Value) {
  // Centring is not supported and falls back to the left.
  if (Value == taCenter) Value = taLeftJustify;
  FAlignment = Value;
  LayoutDigits();
  Invalidate();
}

void TCustomInstrumentDigitsPanel::BuildDigitCodes() {
  // The qualifier is needed because this method hides the free function of the same name.
  FCodes = qw::BuildDigitCodes(FFormat, FValue);
  LayoutDigits();
}

// Keeps one position for each code, which CellRect relies on when it indexes FPositions. Before
// Init it does nothing, as the digit size may not be available.
void TCustomInstrumentDigitsPanel::LayoutDigits() {
  if (!FReady) return;
  const TRect C = ContentRect();
  const Integer W = GetDigitWidth();
  // A digit's step already includes Space, so a separator adds only the rest of GroupSpace. With
  // digits 10 wide, Space 2 and GroupSpace 8, digits at 0 and 12 put the separator at 24 and the
  // next digit at 30, 8 after the last one ends at 22.
  auto Advance = [&](Byte Code) {
    return IsSeparatorCode(Code) ? FMetrics->GroupSpace() - FMetrics->Space() : FMetrics->Space() + W;
  };
  FPositions.assign(FCodes.size(), 0);
  if (FAlignment == taRightJustify) {
    Integer X = C.Right - FMetrics->StartSpace() - W;
    // Walks from the last code back to the first, so the rightmost digit stays put and the others
    // line up to its left.
    for (size_t I = FCodes.size(); I-- > 0;) {
      FPositions[I] = X;
      X -= Advance(FCodes[I]);
    }
  } else {
    Integer X = C.Left + FMetrics->StartSpace();
    for (size_t I = 0; I < FCodes.size(); ++I) {
      FPositions[I] = X;
      X += Advance(FCodes[I]);
    }
  }
}

// Gives a separator the full digit width too, so its rectangle can overlap the neighbouring digit.
TRect TCustomInstrumentDigitsPanel::CellRect(size_t Index) {
  const TRect C = ContentRect();
  const Integer H = GetDigitHeight();
  return Bounds(FPositions[Index], (C.Top + C.Bottom - H) / 2, GetDigitWidth(), H);
}

void TCustomInstrumentDigitsPanel::Loaded() {
  TCustomGraphicInstrumentWithInterior::Loaded();
  BuildDigitCodes();
  AdjustSize();
}

void TCustomInstrumentDigitsPanel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomGraphicInstrumentWithInterior::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Positions are worked out from the content rectangle, so new bounds make the old ones stale.
  LayoutDigits();
}

// Has to add up the same steps as LayoutDigits. Eight digits 10 wide, no Space, groups of 4,
// GroupSpace 8 and margin 2 give 80 + 4 + 8 = 92. Returning false before Init leaves the size
// unset.
bool TCustomInstrumentDigitsPanel::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  if (!FReady) return false;
  const TDigitsPanelMetrics& M = *FMetrics;
  const Integer W = GetDigitWidth(), D = FFormat.Digits, P = FFormat.Precision;
  const bool Float = FFormat.NumberType == ntFloat;
  Integer Width = W * D + M.StartSpace() + M.EndSpace() + (D - 1) * M.Space() + 2 * Margin();
  if (FFormat.Options.Contains(dpoGroupDigits))
    Width += std::max((Float ? D - P : D) - 1, 0) / std::max(FFormat.DigitsInGroup, 1) * (M.GroupSpace() - M.Space());
  // The sign, and below it the point, take a full digit cell each, as in the free BuildDigitCodes.
  if (Float || FFormat.NumberType == ntSignedInt) Width += W + M.Space();
  if (Float && P > 0) Width += W + M.Space();
  Integer Height = GetDigitHeight() + 2 * Margin();
  // The border takes one pixel on each side.
  if (BackgroundOptions().Contains(iboDrawBorder)) {
    Width += 2;
    Height += 2;
  }
  NewWidth = Width;
  NewHeight = Height;
  return true;
}

void TCustomInstrumentDigitsPanel::PaintInterior(TCanvas* Canvas, const TRect&) {
  for (size_t I = 0; I < FCodes.size(); ++I) PaintDigit(Canvas, FCodes[I], CellRect(I));
}

// Digits are numbered from the right, starting at 0, with separators, sign and point left out: in
// 1234-5678 a click on the 4 reports 4. The bounds test is needed because a captured mouse can be
// released outside the control.
void TCustomInstrumentDigitsPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (ClientRect().Contains({X, Y}))
    for (size_t I = 0; I < FCodes.size(); ++I) {
      // Codes above 15 are not digits. Skipping them also keeps a separator from taking a click on
      // the digit it overlaps.
      if (FCodes[I] > 15 || !CellRect(I).Contains({X, Y})) continue;
      Integer Right = 0;
      for (size_t K = I + 1; K < FCodes.size(); ++K) Right += FCodes[K] <= 15;
      DigitClick(Right, Button);
      // Leaving the loop at once matters, since the click handler may change the value and with it
      // FCodes.
      break;
    }
  TCustomGraphicInstrumentWithInterior::MouseUp(Button, Shift, X, Y);
}

void TCustomInstrumentDigitsPanel::DigitClick(Integer DigitIndex, TMouseButton Button) {
  if (OnDigitClick) OnDigitClick(this, DigitIndex, Button);
}

// ---- With background

void TCustomInstrumentDigitsPanelWithBackground::SetCreamBackground(bool Value) {
  FCreamBackground = Value;
  UpdateParentBackgroundPanel(this);
  BackgroundChanged();
  Invalidate();
}

void TCustomInstrumentDigitsPanelWithBackground::BackgroundOptionsChanged(TInstrumentBackgroundOptions Changed) {
  TCustomInstrumentDigitsPanel::BackgroundOptionsChanged(Changed);
  // The other options are left to the inherited method; only switching the background on or off
  // concerns the parent panel.
  if (!Changed.Contains(iboDrawBackground)) return;
  UpdateParentBackgroundPanel(this);
  BackgroundChanged();
  Invalidate();
}

// Draws the control into the panel's own image, at the place it covers on that panel.
void TCustomInstrumentDigitsPanelWithBackground::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  const TRect R = RectOnPanel(this, Panel);
  DoPaint(Panel->Image()->Canvas(), R.Left, R.Top);
}

void TCustomInstrumentDigitsPanelWithBackground::UpdateFromPanelStyle(TInstrumentPanelStyle) {
  BackgroundChanged();
  Invalidate();
}

// ---- LEDs panel

TCustomInstrumentLEDsPanel::TCustomInstrumentLEDsPanel(TComponent* AOwner)
    : TCustomInstrumentDigitsPanelWithBackground(AOwner) {
  Init();
}

TInstrumentPanelStyle TCustomInstrumentLEDsPanel::PanelStyle() {
  TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, true);
  // Without a background panel among its parents the control uses the dark gray style.
  return Plate ? Plate->Style() : ipsDarkGray;
}

void TCustomInstrumentLEDsPanel::SetStyle(TInstrumentCheckStyle Value) {
  FStyle = Value;
  // Another style may bring a bitmap of another size. The explicit layout covers the case where
  // the control's bounds stay the same but the digit width does not.
  AdjustSize();
  LayoutDigits();
  UpdateParentBackgroundPanel(this);
  Invalidate();
}

Integer TCustomInstrumentLEDsPanel::GetDigitWidth() {
  // The bitmap holds two images side by side, for 0 and 1, so a lamp is half its width.
  return GetInstrumentCheckBitmap(FStyle, PanelStyle())->Width() / 2;
}
Integer TCustomInstrumentLEDsPanel::GetDigitHeight() {
  return GetInstrumentCheckBitmap(FStyle, PanelStyle())->Height();
}

void TCustomInstrumentLEDsPanel::PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) {
  // Only 0 and 1 have an image. Separators, blanks and larger digits leave the background showing.
  if (Code > 1) return;
  TAlphaBitmap* Image = GetInstrumentCheckBitmap(FStyle, PanelStyle());
  const Integer W = Image->Width() / 2, H = Image->Height();
  // Code * W picks the source half: 0 starts at the left edge, 1 at the middle.
  AlphaBlendDC(Canvas->Handle(), (Rect.Left + Rect.Right - W) / 2, (Rect.Top + Rect.Bottom - H) / 2, W, H,
               Image->Canvas()->Handle(), Code * W, 0, 255, true);
}

// ---- Numeric panel

TCustomInstrumentNumericPanel::TCustomInstrumentNumericPanel(TComponent* AOwner)
    : TCustomInstrumentDigitsPanelWithBackground(AOwner) {
  // Makes SetPrecision preserve the number shown instead of the raw integer.
  FUserUnits = true;
  Init();
}

void TCustomInstrumentNumericPanel::SetGroupSeparator(char Value) {
  FGroupSeparator = Value;
  Invalidate();
}

void TCustomInstrumentNumericPanel::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentNumericPanel::StaticClass(), &Message);
  // Cell width and height come from the font, so positions and control size both follow it.
  LayoutDigits();
  AdjustSize();
  Invalidate();
}

namespace {
// The letter A stands for every character, which gives equal cells in a proportional font too;
// PaintDigit centres each glyph in its cell. The bitmap is made on first use and then shared by
// all numeric panels.
TSize MeasureA(TFont* Font) {
  static TBitmap* Measure = [] {
    auto* B = new TBitmap;
    B->SetSize(1, 1);
    return B;
  }();
  Measure->Canvas()->SetFont(Font);
  return Measure->Canvas()->TextExtent("A");
}
}  // namespace

Integer TCustomInstrumentNumericPanel::GetDigitWidth() { return MeasureA(Font()).cx; }
Integer TCustomInstrumentNumericPanel::GetDigitHeight() { return MeasureA(Font()).cy; }

void TCustomInstrumentNumericPanel::PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) {
  char Text = 0;
  if (Code < 16) Text = "0123456789ABCDEF"[Code];
  else if (Code == cdMinus) Text = '-';
  else if (Code == cdPoint) Text = '.';
  else if (Code == cdSeparator) Text = FGroupSeparator;
  // Blank cells have no character, and a zero group separator leaves the gap empty.
  if (!Text) return;
  Canvas->SetFont(Font());
  Canvas->Brush()->SetStyle(bsClear);
  const std::string_view S(&Text, 1);
  const TSize Size = Canvas->TextExtent(S);
  Canvas->TextOut((Rect.Left + Rect.Right - Size.cx) / 2, (Rect.Top + Rect.Bottom - Size.cy) / 2, S);
}

// ---- LED digits

namespace {
// The scheme's numeric value picks the row, so the rows must stay in the order of the enumeration.
constexpr TLEDSchemeColors cSchemes[] = {
    {0, 0, 0},
    {0x0000FF, 0x000080, 0x000020},
    {0x00FF00, 0x008000, 0x002000},
    {0x0080FF, 0x004080, 0x001020},
    {0x000000, 0xC0C0C0, 0xE0E0E0},
    {0xFFE040, 0x806810, 0x201000},
    {0xFF00FF, 0x800080, 0x200020},
    {0x00FFFF, 0x008080, 0x002020},
    {0xFFFFFF, 0x707070, 0x202020},
};
}  // namespace

const TLEDSchemeColors& LEDSchemeColors(TLEDColorScheme Scheme) {
  // A value past the end of the table falls back to the first row.
  return cSchemes[Scheme < std::size(cSchemes) ? Scheme : 0];
}

// Margin and colours are set before Init on purpose: the digit size comes from the LED metrics,
// which are installed only there, and no layout asks for it earlier. Init takes over the new
// metrics object.
TCustomInstrumentLEDDigits::TCustomInstrumentLEDDigits(TComponent* AOwner) : TCustomInstrumentDigitsPanel(AOwner) {
  FUserUnits = true;
  SetMargin(1);
  ApplyColorScheme();
  Init(new TLEDDigitsMetrics(this));
}

Integer TCustomInstrumentLEDDigits::GetDigitWidth() { return LEDMetrics()->Width(); }
Integer TCustomInstrumentLEDDigits::GetDigitHeight() { return LEDMetrics()->Height(); }

void TCustomInstrumentLEDDigits::Loaded() {
  TCustomInstrumentDigitsPanel::Loaded();
  // After loading, a named scheme writes its colours again, while lcsCustom keeps the loaded ones.
  ApplyColorScheme();
}

void TCustomInstrumentLEDDigits::ApplyColorScheme() {
  if (FColorScheme == lcsCustom) return;
  const TLEDSchemeColors& S = LEDSchemeColors(FColorScheme);
  // SetColor can lead to CMColorChanged, which would otherwise mark the scheme as custom. The flag
  // is put back even when an exception passes through, or later colour changes would go unnoticed.
  FApplyingScheme = true;
  try {
    FActiveColor = S.Active;
    FInactiveColor = S.Inactive;
    SetColor(S.Back);
  } catch (...) {
    FApplyingScheme = false;
    throw;
  }
  FApplyingScheme = false;
}

void TCustomInstrumentLEDDigits::SetActiveColor(TColor Value) {
  FActiveColor = Value;
  // A colour set by hand no longer matches a named scheme, so the panel moves to lcsCustom and
  // ApplyColorScheme leaves the colour alone from then on.
  if (!FApplyingScheme) FColorScheme = lcsCustom;
  Invalidate();
}

void TCustomInstrumentLEDDigits::SetInactiveColor(TColor Value) {
  FInactiveColor = Value;
  if (!FApplyingScheme) FColorScheme = lcsCustom;
  Invalidate();
}

void TCustomInstrumentLEDDigits::SetColorScheme(TLEDColorScheme Value) {
  FColorScheme = Value;
  ApplyColorScheme();
  Invalidate();
}

void TCustomInstrumentLEDDigits::CMColorChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentLEDDigits::StaticClass(), &Message);
  if (!FApplyingScheme) FColorScheme = lcsCustom;
  Invalidate();
}

// Draws all seven segments for each cell that is not a separator, lit ones in the active colour
// and the rest in the inactive one, so unlit segments stay faintly visible where the colours
// differ.
void TCustomInstrumentLEDDigits::PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) {
  if (IsSeparatorCode(Code)) return;
  const Byte Lit = SegmentsOf(Code);
  const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  // M is the middle row and H the last column inside the rectangle, whose right and bottom edges
  // are exclusive. With top 0 and bottom 13, M is 6.
  const Integer G = LEDMetrics()->Gap(), Th = LEDMetrics()->Thickness(), M = (T + B - 1) / 2, H = R - 1;
  TPen* Pen = Canvas->Pen();
  Pen->SetStyle(psSolid);
  Pen->SetWidth(1);
  auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
  };
  auto Segment = [&](Integer Bit) { Pen->SetColor(Lit & (1 << Bit) ? FActiveColor : FInactiveColor); };
  Segment(0);
  // Each further line starts and ends one pixel closer in, which bevels the ends. With gap 1 and
  // thickness 2 the rows run from L + 1 to R - 1 and from L + 2 to R - 2.
  for (Integer K = 0; K < Th; ++K) Line(L + G + K, T + K, R - G - K, T + K);
  Segment(1);
  for (Integer K = 0; K < Th; ++K) Line(L + K, T + G + K, L + K, M - G / 2 - K);
  Segment(2);
  for (Integer K = 0; K < Th; ++K) Line(H - K, T + G + K, H - K, M - G / 2 - K);
  Segment(3);
  // The middle segment is widest on row M and tapers both ways: this loop draws M and the rows
  // above, the next one those below. Thickness 3 gives rows M - 1, M and M + 1; thickness 2 only M
  // - 1 and M.
  for (Integer K = 0; K <= Th / 2; ++K) Line(L + G + K, M - K, R - G - K, M - K);
  for (Integer J = Th / 2 + 1; J < Th; ++J)
    Line(L + G - Th / 2 + J, M - Th / 2 + J, R - G + Th / 2 - J, M - Th / 2 + J);
  Segment(4);
  // The lower segments begin one row further from M than the upper ones end, because LineTo leaves
  // out its end point. With M 6 and gap 1 the upper one stops at row 5 and this one starts at row
  // 7.
  for (Integer K = 0; K < Th; ++K) Line(L + K, M + G / 2 + K + 1, L + K, B - G - K);
  Segment(5);
  for (Integer K = 0; K < Th; ++K) Line(H - K, M + G / 2 + K + 1, H - K, B - G - K);
  Segment(6);
  for (Integer K = 0; K < Th; ++K) Line(L + G + K, B - K - 1, R - G - K, B - K - 1);
}

}  // namespace qw
