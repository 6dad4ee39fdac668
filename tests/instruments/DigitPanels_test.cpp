// The digit panels: cell codes of values in every number type, layout and size, clamping, clicks
// on digits, precision and radix rules, and the LED digits' colour schemes.
#include <gtest/gtest.h>

#include "instruments/InstrumentDigitPanels.h"
#include "InstrumentTestKit.h"
#include "platform/Input.h"

namespace qw::test {
namespace {

// Short names keep the expected cells below readable as a row of the display.
constexpr Byte S = cdSeparator, B = cdBlank, GB = cdGroupBlank, P = cdPoint, Plus = cdPlus, Minus = cdMinus;

TEST(DigitCodes, EveryNumberTypeLaysOutItsCells) {
  const TDigitsPanelOptions Grouped{dpoGroupDigits, dpoLeadingZeros}, Plain{}, Zeros{dpoLeadingZeros},
      GroupsOnly{dpoGroupDigits};
  // Each format lists digits, digits per group, options, number type, precision and radix. Signed
  // and float types put one more cell before the digits for the sign, so four digits give five
  // codes.
  struct {
    TDigitCodeFormat Format;
    Int64 Value;
    std::vector<Byte> Codes;
  } Cases[] = {
      {{8, 4, Grouped, ntUnsignedInt, 0, rdxBinary}, 0, {0, 0, 0, 0, S, 0, 0, 0, 0}},
      {{8, 4, Grouped, ntUnsignedInt, 0, rdxBinary}, 0xA5, {1, 0, 1, 0, S, 0, 1, 0, 1}},
      {{8, 4, GroupsOnly, ntUnsignedInt, 0, rdxBinary}, 5, {B, B, B, B, GB, B, 1, 0, 1}},
      {{4, 4, GroupsOnly, ntSignedInt, 0, rdxDecimal}, -12, {B, B, Minus, 1, 2}},
      {{4, 4, Plain, ntSignedInt, 0, rdxDecimal}, 7, {B, B, B, Plus, 7}},
      {{4, 3, Grouped, ntSignedInt, 0, rdxDecimal}, -1234, {Minus, 1, S, 2, 3, 4}},
      {{4, 4, Plain, ntFloat, 2, rdxDecimal}, 5, {B, Plus, 0, P, 0, 5}},
      {{4, 4, Plain, ntFloat, 2, rdxDecimal}, 50, {B, Plus, 0, P, 5, 0}},
      {{4, 4, Plain, ntFloat, 2, rdxDecimal}, 0, {B, Plus, 0, P, 0, 0}},
      {{4, 4, Zeros, ntFloat, 2, rdxDecimal}, -1234, {Minus, 1, 2, P, 3, 4}},
      {{4, 4, Plain, ntFloat, 0, rdxDecimal}, 42, {B, B, Plus, 4, 2}},
      {{4, 4, Plain, ntUnsignedInt, 0, rdxHexadecimal}, 0x1BEEF, {0xB, 0xE, 0xE, 0xF}},
      {{3, 4, Plain, ntUnsignedInt, 0, rdxOctal}, 8, {B, 1, 0}},
      {{2, 1, GroupsOnly, ntUnsignedInt, 0, rdxDecimal}, 0, {B, GB, 0}},
  };
  // Values are whole numbers even for floats: 5 with precision 2 shows 0.05. Digits that do not
  // fit are dropped from the left, so 0x1BEEF in four cells shows BEEF. Without leading zeros, a
  // separator in front of the number becomes a group blank, which keeps its place in the layout.
  for (auto& C : Cases)
    EXPECT_EQ(BuildDigitCodes(C.Format, C.Value), C.Codes) << "value " << C.Value << " type " << C.Format.NumberType;
}

TEST(DigitCodes, AValueWiderThanThePanelShowsItsLowDigits) {
  // The smallest Int64 ends in 5808 and has no positive counterpart in the type, so plain negation
  // would overflow. Three digits plus the sign cell show its last four digits.
  TDigitCodeFormat F{3, 3, {}, ntSignedInt, 0, rdxDecimal};
  EXPECT_EQ(BuildDigitCodes(F, INT64_MIN), (std::vector<Byte>{5, 8, 0, 8})) << "the sign cell too";
}

TEST(DigitCodes, SegmentsOfTheDigitsAndSigns) {
  EXPECT_EQ(SegmentsOf(8), 0x7F);
  // One bit stands for one segment: 8 lights all seven, while 1 lights two, bits 2 and 5.
  EXPECT_EQ(SegmentsOf(1), 0x24);
  EXPECT_EQ(SegmentsOf(cdMinus), 0x08) << "the middle";
  EXPECT_EQ(SegmentsOf(cdPoint), 0x40) << "the bottom";
  EXPECT_EQ(SegmentsOf(cdPlus), 0);
  EXPECT_EQ(SegmentsOf(cdBlank), 0);
}

class DigitPanels : public InstrumentTest {};

TEST_F(DigitPanels, PrecisionAndRadixChangeTheNumberTypeAndKeepTheShownValue) {
  auto* N = Put<TInstrumentNumericPanel>(nullptr, 10, 10, 10, 10);
  N->SetNumberType(ntFloat);
  EXPECT_EQ(N->Radix(), rdxDecimal);
  N->SetPrecision(1);
  N->SetValue(12.5);
  N->SetPrecision(2);
  // The raw value counts units of the last decimal place: 12.5 is 125 with one place and has to
  // become 1250 with two.
  EXPECT_EQ(N->RawValue(), 1250);
  EXPECT_DOUBLE_EQ(N->Value(), 12.5) << "the shown number stays";
  N->SetValue(0.125);
  // 0.125 is 12.5 hundredths, halfway between 12 and 13, and the even neighbour is 12.
  EXPECT_DOUBLE_EQ(N->Value(), 0.12) << "rounded half to even";
  // A radix other than decimal has no sign or fraction here, so the panel leaves the float type
  // and drops its precision.
  N->SetRadix(rdxHexadecimal);
  EXPECT_EQ(N->NumberType(), ntUnsignedInt);
  EXPECT_EQ(N->Precision(), 0);
  N->SetOptions({dpoGroupDigits});
  // With grouping on, the change of radix also sets the group size to the three digits usual for
  // decimal numbers.
  N->SetRadix(rdxDecimal);
  EXPECT_EQ(N->DigitsInGroup(), 3);
}

TEST_F(DigitPanels, MinimumAndMaximumClampUnlessBothAreZero) {
  auto* L = Put<TInstrumentLEDsPanel>(nullptr, 10, 10, 10, 10);
  // Both limits are still zero here, which means no limit and not a range holding just zero.
  L->SetValue(999);
  EXPECT_EQ(L->Value(), 999u);
  // One limit other than zero switches clamping on, and the value already held is clamped too: 999
  // becomes 20 without a new SetValue.
  L->SetMaxValue(20);
  L->SetMinValue(10);
  EXPECT_EQ(L->Value(), 20u);
  L->SetValue(5);
  EXPECT_EQ(L->Value(), 10u);
  L->SetValue(25);
  EXPECT_EQ(L->Value(), 20u);
}

TEST_F(DigitPanels, AutoSizeFitsTheCellsAndLayoutFollowsTheAlignment) {
  auto* D = Put<TInstrumentLEDDigits>(nullptr, 10, 10, 10, 10);
  D->SetRadix(rdxDecimal);  // groups of 3
  D->SetDigits(6);
  // 6 cells of 7, one separator (8 - 2), spaces 2, start and end 4, margin 1, border 2
  const Integer W = 6 * 7 + 4 + 4 + 5 * 2 + 2 * 1 + 6 + 2;
  // W comes to 70: 42 for the digits, 8 for the start and end spaces, 10 for five gaps, 2 for the
  // margins, 6 for the separator and 2 for the border.
  EXPECT_EQ(D->Width(), W);
  EXPECT_EQ(D->Height(), 13 + 2 + 2);
  // Six digits in groups of three need one separator, which has a cell of its own at index 3.
  ASSERT_EQ(D->Codes().size(), 7u);
  EXPECT_EQ(D->Positions()[0], 1 + 1 + 4) << "border, margin, start space";
  EXPECT_EQ(D->Positions()[4] - D->Positions()[3], 8 - 2) << "a separator advances by the group space";
  // Automatic sizing goes off first, so that the 40 extra pixels hold and leave the alignment some
  // room to move the cells.
  D->SetAutoSize(false);
  D->SetBounds(10, 10, W + 40, D->Height());
  D->SetAlignment(taRightJustify);
  // The last cell starts its own width of 7 before the end space of 4, with margin and border, 2
  // together, beyond that: 110 - 13 = 97.
  EXPECT_EQ(D->Positions().back(), W + 40 - 2 - 4 - 7);
}

TEST_F(DigitPanels, AClickOnADigitCountsFromTheRight) {
  auto* D = Put<TInstrumentLEDDigits>(nullptr, 10, 10, 10, 10);
  D->SetNumberType(ntSignedInt);
  D->SetDigits(4);
  D->SetOptions({});
  D->SetValue(-12);
  std::vector<Integer> Clicks;
  D->OnDigitClick = TDigitMouseClickEvent([&](TObject*, Integer Index, TMouseButton) { Clicks.push_back(Index); });
  ShowForm();
  // Clicks the centre of a cell by real mouse input in screen coordinates, so the form has to be
  // shown first. The messages are handled before the next click.
  auto ClickCell = [&](size_t Cell) {
    const TRect R = D->CellRect(Cell);
    InjectClick(mbLeft, D->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
    Pump();
  };
  // The cell numbers clicked below rest on this layout, so the test stops here if it differs.
  ASSERT_EQ(D->Codes(), (std::vector<Byte>{B, B, Minus, 1, 2}));
  ClickCell(4);
  ClickCell(3);
  ClickCell(2);  // the sign
  ClickCell(0);  // a blank
  // Cell 4 is the last digit and reports 0, cell 3 reports 1. The sign and the blank raise no
  // event.
  EXPECT_EQ(Clicks, (std::vector<Integer>{0, 1}));
}

TEST_F(DigitPanels, ChangingAColourOfASchemeMakesItCustomAndStored) {
  auto* D = Put<TInstrumentLEDDigits>(nullptr, 10, 10, 10, 10);
  EXPECT_EQ(D->ColorScheme(), lcsGreen);
  D->SetColorScheme(lcsRed);
  EXPECT_EQ(D->ActiveColor(), TColor(0x0000FF));
  EXPECT_EQ(D->Color(), TColor(0x000020));
  EXPECT_FALSE(D->IsCustomColors());
  D->SetActiveColor(0x123456);
  EXPECT_EQ(D->ColorScheme(), lcsCustom);
  EXPECT_TRUE(D->IsCustomColors());
  // Choosing a scheme leaves custom again, so the next check cannot pass on the state left by the
  // first colour change.
  D->SetColorScheme(lcsBlue);
  D->SetColor(clWhite);
  EXPECT_EQ(D->ColorScheme(), lcsCustom) << "the background colour too";
}

TEST_F(DigitPanels, SegmentsArePaintedInTheActiveAndInactiveColours) {
  auto* D = Put<TInstrumentLEDDigits>(nullptr, 10, 10, 10, 10);
  D->SetRadix(rdxDecimal);
  D->SetOptions({});
  D->SetDigits(1);
  D->SetValue(1);
  D->SetBackgroundOptions({iboDrawBackground});
  auto Shot = NewBitmap32(D->Width(), D->Height());
  // Paints straight into a bitmap, so the form need not be shown.
  D->DoPaint(Shot->Canvas(), 0, 0);
  const TRect R = D->CellRect(0);
  const Integer M = (R.Top + R.Bottom - 1) / 2;
  // Adds up the differences of the three channels. The limit leaves room for softened edges yet
  // keeps the two greens apart: 0xFF and 0x80 differ by 127, which is over 120.
  auto Near = [](TColor A, TColor B) {
    return std::abs(Integer(A & 0xFF) - Integer(B & 0xFF)) +
               std::abs(Integer((A >> 8) & 0xFF) - Integer((B >> 8) & 0xFF)) +
               std::abs(Integer((A >> 16) & 0xFF) - Integer((B >> 16) & 0xFF)) <
           120;
  };
  EXPECT_TRUE(Near(PixelOf(Shot.get(), R.Right - 1, R.Top + 4), 0x00FF00)) << "upper right lit";
  EXPECT_TRUE(Near(PixelOf(Shot.get(), R.Left, R.Top + 4), 0x008000)) << "upper left unlit";
  EXPECT_TRUE(Near(PixelOf(Shot.get(), (R.Left + R.Right) / 2, M), 0x008000)) << "middle unlit";
}

}  // namespace
}  // namespace qw::test
