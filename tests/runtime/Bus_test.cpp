/*
 * Checks the parsing of bus names, the display of designators and the conversion of measure units,
 * mostly with tables of an input and its expected results. A parser returns its results through
 * reference parameters, so the tests fill these beforehand or reuse them from row to row; a result
 * that a routine forgets to set then shows up as a mismatch.
 */
#include "runtime/Bus.h"

#include <gtest/gtest.h>

namespace qw {
namespace {

TEST(RtUtilBus, AnalyseBusString) {
  // Width is the number of lines, 7 - 0 + 1 = 8, and is -1 unless the kind is low-first or
  // high-first. A bound that is no number gives -1 but keeps its text. In the row with blanks " 4"
  // still reads as 4 while "4 " does not. Without brackets a trailing number becomes Index,
  // provided something precedes it and it fits an Integer; otherwise the prefix is emptied too.
  struct {
    const char* Text;
    const char* Prefix;
    Integer Index, Width;
    TBusKind Kind;
    const char *StartText, *EndText;
    Integer Start, End;
  } const Cases[] = {
      {"D[0..7]", "D", -1, 8, eBusKindLowValueFirst, "0", "7", 0, 7},
      {"D[7..0]", "D", -1, 8, eBusKindHighValueFirst, "7", "0", 7, 0},
      {"D[a..b]", "D", -1, -1, eBusKindGeneric, "a", "b", -1, -1},
      {"D[3]", "D", -1, -1, eBusKindUndefined, "", "", -1, -1},
      {"D[2..]", "D", -1, -1, eBusKindUndefined, "2", "", 2, -1},
      {"ADDR[ 4..4 ]", "ADDR", -1, -1, eBusKindGeneric, " 4", "4 ", 4, -1},  // blanks stay
      {"D[-1..3]", "D", -1, -1, eBusKindGeneric, "-1", "3", -1, 3},
      {"A12", "A", 12, -1, eBusKindUndefined, "", "", -1, -1},
      {"_N3", "_N", 3, -1, eBusKindUndefined, "", "", -1, -1},
      {"12", "", -1, -1, eBusKindUndefined, "", "", -1, -1},
      {"A12B", "", -1, -1, eBusKindUndefined, "", "", -1, -1},
      {"A99999999999", "", -1, -1, eBusKindUndefined, "", "", -1, -1},
      {"", "", -1, -1, eBusKindUndefined, "", "", -1, -1},
  };
  for (const auto& C : Cases) {
    // Start values that no row expects, so each of these results must really be written. Kind is
    // the exception: eBusKindGeneric is also a valid outcome, and only the rows with another kind
    // prove that it is set.
    AnsiString Prefix = "x", StartText = "x", EndText = "x";
    Integer Index = 9, Width = 9, Start = 9, End = 9;
    TBusKind Kind = eBusKindGeneric;
    AnalyseBusString(C.Text, Prefix, Index, Width, Kind, StartText, EndText, Start, End);
    EXPECT_EQ(Prefix, C.Prefix) << C.Text;
    EXPECT_EQ(Index, C.Index) << C.Text;
    EXPECT_EQ(Width, C.Width) << C.Text;
    EXPECT_EQ(Kind, C.Kind) << C.Text;
    EXPECT_EQ(StartText, C.StartText) << C.Text;
    EXPECT_EQ(EndText, C.EndText) << C.Text;
    EXPECT_EQ(Start, C.Start) << C.Text;
    EXPECT_EQ(End, C.End) << C.Text;
  }
  EXPECT_EQ(GetBusPrefixFromId("DATA[15..0]"), "DATA");
  // Stricter than AnalyseBusString, which still reports the prefix "D" for "D[a..b]": here a range
  // without numbers yields no prefix.
  EXPECT_EQ(GetBusPrefixFromId("DATA[a..b]"), "");
  EXPECT_EQ(GetBusPrefixFromId("A12"), "");
  EXPECT_EQ(GetBusKindFromId("Q[1..4]"), eBusKindLowValueFirst);
}

TEST(RtUtilBus, RangesAndNames) {
  AnsiString P, S, E;
  // Brackets without ".." still count as success, but both range texts stay empty.
  EXPECT_TRUE(GetBusPrefixAndRangeFromString("D[3]", P, S, E));
  EXPECT_EQ(P + "|" + S + "|" + E, "D||");
  EXPECT_TRUE(GetBusPrefixAndRangeFromString("\tBus\t[\t1..2\t]", P, S, E));
  EXPECT_EQ(P + "|" + S + "|" + E, "Bus|1|2") << "control characters at the ends go";
  EXPECT_FALSE(GetBusPrefixAndRangeFromString("D3]", P, S, E));
  EXPECT_EQ(P + S + E, "");

  // This form takes round, angle or square brackets and a colon. A single index serves as both
  // ends, so "D<5>" gives 5 and 5. A missing closing bracket fails and must empty P, S and E,
  // which still hold the results of the row before.
  struct {
    const char *Text, *Prefix, *Start, *End;
    bool Ok;
  } const Edif[] = {{"D(7:0)", "D", "7", "0", true}, {"D<5>", "D", "5", "5", true},
                    {"D[3:1]", "D", "3", "1", true}, {" A ( 2 : 9 ) ", "A", "2", "9", true},
                    {"D(7:0", "", "", "", false},    {"D<5", "", "", "", false},
                    {"plain", "", "", "", false}};
  for (const auto& C : Edif) {
    EXPECT_EQ(GetEdifBusPrefixAndRangeFromString(C.Text, P, S, E), C.Ok) << C.Text;
    EXPECT_EQ(P + "|" + S + "|" + E, AnsiString(C.Prefix) + "|" + C.Start + "|" + C.End) << C.Text;
  }

  EXPECT_TRUE(IsBusString("D[0..7]"));
  // The dots have to stand between the opening bracket and the first closing one, and the closing
  // bracket may not be absent.
  EXPECT_FALSE(IsBusString("D[0]..7]"));
  EXPECT_FALSE(IsBusString("D..[0]"));
  EXPECT_FALSE(IsBusString("D[0..7"));
  AnsiString Prefix, Number;
  SplitStringIntoStringAndNumber("U12", Prefix, Number);
  EXPECT_EQ(Prefix + "|" + Number, "U|12");
  SplitStringIntoStringAndNumber("U1A", Prefix, Number);
  EXPECT_EQ(Prefix + "|" + Number, "U1A|");
}

TEST(RtUtilBus, DesignatorDisplay) {
  // The designator splits at the first underscore, so "U1_A_B" has the channel "A_B". Channel
  // numbers map to letters from 1 = A to 26 = Z; 27 has no letter and leaves nothing. Without an
  // underscore, or with an empty template, the designator is shown unchanged.
  struct {
    const char *Designator, *Template, *Shown;
  } const Cases[] = {
      {"U1_CH3", "$Component-$ChannelAlpha", "U1-C"},
      {"U1_CH3", "$Channel", "CH3"},
      {"U1_CH3", "$ChannelName/$ChannelNumber", "CH/3"},
      {"U1_CH27", "[$ChannelAlpha]", "[]"},
      {"U1_CH26", "$ChannelAlpha", "Z"},
      {"U1", "$Component-$Channel", "U1"},
      {"U1_CH3", "", "U1_CH3"},
      {"U1_A_B", "$Channel", "A_B"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(GetDesignatorDisplayStringFromDesignator(C.Designator, C.Template), C.Shown)
        << C.Designator << " " << C.Template;
}

TEST(RtUtilBus, MeasureUnits) {
  EXPECT_EQ(ConvertMeasureUnits(1, cUnitIN, cUnitMil), 1000);
  EXPECT_EQ(ConvertMeasureUnits(1, cUnitKelvo, cUnitMM), 0.254);
  EXPECT_EQ(ConvertMeasureUnits(3, cUnitMM, cUnitMM), 3);
  EXPECT_EQ(ConvertMeasureUnits(2, cUnitM, cUnitCM), 200);
  // Converts 7 to every unit and back. Counting through a Byte relies on the enumerators being
  // contiguous from cUnitMil to cUnitM. The tolerance absorbs rounding in the two conversions.
  for (Byte From = cUnitMil; From <= cUnitM; ++From)
    for (Byte To = cUnitMil; To <= cUnitM; ++To)
      EXPECT_NEAR(ConvertMeasureUnits(ConvertMeasureUnits(7, TMeasureUnit(From), TMeasureUnit(To)), TMeasureUnit(To),
                                      TMeasureUnit(From)),
                  7, 1e-12)
          << MeasureUnitSuffix(TMeasureUnit(From)) << " " << MeasureUnitSuffix(TMeasureUnit(To));

  // Suffixes are case-sensitive, and "10mm" must be taken as millimetres although it also ends in
  // "m". Only the first occurrence is removed, so "1mm2mm" becomes "12mm".
  struct {
    const char *Text, *Left;
    bool Found;
    TMeasureUnit Unit;
  } const Strips[] = {
      {"10mm", "10", true, cUnitMM},   {"5m", "5", true, cUnitM},         {"2cm", "2", true, cUnitCM},
      {"7mil", "7", true, cUnitMil},   {"3kelvo", "3", true, cUnitKelvo}, {"1in", "1", true, cUnitIN},
      {"12", "12", false, cUnitKelvo}, {"4MM", "4MM", false, cUnitKelvo}, {"1mm2mm", "12mm", true, cUnitMM}};
  for (const auto& C : Strips) {
    AnsiString Text = C.Text;
    Double Value = 42;
    // Rows without a suffix expect this value back, which shows that Unit is left alone when
    // nothing is found.
    TMeasureUnit Unit = cUnitKelvo;
    EXPECT_EQ(StripMeasureUnits(Text, Value, Unit), C.Found) << C.Text;
    EXPECT_EQ(Text, C.Left) << C.Text;
    EXPECT_EQ(Unit, C.Unit) << C.Text;
    EXPECT_EQ(Value, 42) << "the value is not touched";
  }
}

}  // namespace
}  // namespace qw
