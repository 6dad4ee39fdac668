/*
 * Pins down the conversions between integer schematic coordinates and lengths, the texts written
 * and read for them, grid alignment, and the choice of unit for a document. One mil is 10000
 * coordinate units, and the other units follow from that. Rounding matters throughout: exact
 * halves go to the even neighbor, and a result too large for an Integer raises an error. The last
 * test builds fakes for the server, preferences and sheet, then switches them on and off to see
 * which one supplies the unit.
 */
#include "design/SchUnits.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "support/SchTestKit.h"

namespace qw::sch {

using namespace RT_Sch;

namespace {

TEST(SchUnits, CoordinatesToLengthsRoundHalfToEven) {
  struct TCase {
    double (*Convert)(Integer);
    Integer C;
    double Expected;
  };
  // Mils are rounded to three decimals: 5 units are 0.0005, whose half goes down to the even 0.0,
  // while 15 units are 0.0015 and go up to 0.002. Millimeters keep at least four, as 0.0254 shows.
  const TCase Cases[] = {
      {CoordToMils, 15000, 1.5},       {CoordToMils, -15000, -1.5}, {CoordToMils, 5, 0.0},
      {CoordToMils, 15, 0.002},  // 0.0015: the half goes to even
      {CoordToMils, 25, 0.002},        {CoordToMils, -25, -0.002},  {CoordToKelvos, 100000, 1.0},
      {CoordToInches, 12700000, 1.27}, {CoordToMMs, 393701, 1.0},   {CoordToCMs, 3937008, 1.0},
      {CoordToMs, 393700787, 1.0},     {CoordToMMs, 10000, 0.0254},
  };
  for (const TCase& C : Cases) EXPECT_DOUBLE_EQ(C.Convert(C.C), C.Expected) << C.C;
}

TEST(SchUnits, LengthsToCoordinates) {
  struct TCase {
    Integer (*Convert)(double);
    double M;
    Integer Expected;
  };
  // Results go to the nearest unit: 0.00004 mil is 0.4 units and becomes 0, 0.00006 mil is 0.6 and
  // becomes 1. One millimeter is 10000000 / 25.4 = 393700.787, hence 393701.
  const TCase Cases[] = {
      {MilsToCoord, 1.5, 15000},    {MilsToCoord, 0.00004, 0},   {MilsToCoord, 0.00006, 1}, {KelvosToCoord, 1, 100000},
      {InchesToCoord, 1, 10000000}, {MMsToCoord, 1.5, 590551},   {MMsToCoord, 1, 393701},   {CMsToCoord, 1, 3937008},
      {MsToCoord, 1, 393700787},    {MilsToCoord, -1.5, -15000},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Convert(C.M), C.Expected) << C.M;
  // 1000 inches are 10000000000 units, above the 32-bit limit of 2147483647.
  EXPECT_THROW(InchesToCoord(1000), ERangeError) << "beyond 32 bits does not wrap";
}

TEST(SchUnits, CoordinateTexts) {
  struct TCase {
    Integer C;
    TUnit U;
    const char* Text;
    const char* NoUnit;
  };
  // The automatic units choose by the raw coordinate before rounding. 4999999 is still below the
  // switch to inches, so its 499.9999 mils print as "500mil", while 5000000 prints as "0.5in". The
  // same happens between 39370077 and 39370078 for millimeters and centimeters. A unit value
  // outside the enum is treated as mils.
  const TCase Cases[] = {
      {123450000, eMil, "12345mil", "12345"},
      {15000, eMil, "1.5mil", "1.5"},
      {12700000, eAutoImperial, "1.27in", "1.27"},
      {0, eMM, "0mm", "0"},
      {100000, eKelvo, "1", "1"},
      {4999999, eAutoImperial, "500mil", "500"},
      {5000000, eAutoImperial, "0.5in", "0.5"},
      {39370077, eAutoMetric, "100mm", "100"},
      {39370078, eAutoMetric, "10cm", "10"},
      {393700787, eAutoMetric, "1m", "1"},
      {-15000, eMil, "-1.5mil", "-1.5"},
      {15000, TUnit(9), "1.5mil", "1.5"},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(CoordUnitToString(C.C, C.U), C.Text) << C.C;
    EXPECT_EQ(CoordUnitToStringNoUnit(C.C, C.U), C.NoUnit) << C.C;
  }
  // Fixed decimals keep trailing zeros, which the plain form drops.
  EXPECT_EQ(CoordUnitToStringFixedDecimals(10000, eMil, 2), "1.00mil");
  EXPECT_EQ(CoordUnitToStringFixedDecimals(10000, eMil, 5), "1.000mil") << "no more than the unit's";
  EXPECT_EQ(CoordUnitToStringFixedDecimals(393701, eMM, 1), "1.0mm");
  EXPECT_EQ(CoordUnitToStringWithAccuracy(1000000, eMil, 0, 0), "100mil");
  EXPECT_EQ(CoordUnitToStringWithAccuracy(15000, eMil, -1, 0), "1.5mil");
  EXPECT_EQ(CoordUnitToStringWithAccuracy(12345, eMil, 3, 1), "1.234mil") << "1.2345: the half goes to even";
  EXPECT_EQ(CoordUnitToStringWithAccuracy(12345, TUnit(12), 1, 1), "1.2mil");
}

TEST(SchUnits, LocationTexts) {
  EXPECT_EQ(GetStateString_Location({-10, 250000}), "(-10,250000)");
  EXPECT_EQ(GetStateString_LocationUnit({15000, 0}, eMil), "(1.5mil,0mil)");
  // Each coordinate picks its own automatic unit, so one location can mix inches and mils. 393701
  // units are 39.3701 mils, which round to 39.370 and lose the final zero.
  EXPECT_EQ(GetDisplayStringFromLocation({12700000, 393701}, eAutoImperial), "(1.27in,39.37mil)");
}

TEST(SchUnits, ValuesAndUnitsFromTexts) {
  struct TCase {
    const char* Text;
    TUnit Default;
    bool Found;
    const char* Value;
    TUnit Unit;
  };
  // Without a suffix the result is false, yet Value and Unit are still filled: the whole text and
  // the default, with automatic units resolved to eMM or eMil. A blank before the suffix stays in
  // Value.
  const TCase Cases[] = {
      {"12.5mm", eMil, true, "12.5", eMM},    {"2 CM", eMil, true, "2 ", eCM}, {"7", eAutoMetric, false, "7", eMM},
      {"7", eAutoImperial, false, "7", eMil}, {"3mil", eMM, true, "3", eMil},  // "mil" is searched before "m"
      {"1.5in", eMM, true, "1.5", eIN},       {"4m", eMil, true, "4", eM},
  };
  for (const TCase& C : Cases) {
    AnsiString Value;
    TUnit Unit = eM;
    EXPECT_EQ(ExtractValueAndUnitFromString(C.Text, C.Default, Value, Unit), C.Found) << C.Text;
    EXPECT_EQ(Value, C.Value) << C.Text;
    EXPECT_EQ(Unit, C.Unit) << C.Text;
  }

  struct TCoordCase {
    const char* Text;
    TUnit Default;
    bool Result;
    Integer C;
  };
  // A suffix in the text wins over the default unit. Blanks are dropped even between digits, so "
  // 1 0 mil" reads as 10 mils, or 100000 units.
  const TCoordCase Coords[] = {
      {"1.5mm", eMil, true, 590551},
      {"1.5mm", eIN, true, 590551},
      {"mm", eMil, false, 0},
      {"", eMil, false, 0},
      {"10", eMil, true, 100000},
      {" 1 0 mil", eMM, true, 100000},
      {"10", eAutoMetric, true, 3937008},
      {"2in", eMil, true, 20000000},
      {"1kelvo", eMil, true, 0},
      {"x1", eMil, false, 0},
  };
  for (const TCoordCase& C : Coords) {
    // A failed reading has to write 0, and starting at -1 shows whether it did.
    Integer Coord = -1;
    EXPECT_EQ(StringToCoordUnit(C.Text, Coord, C.Default), C.Result) << C.Text;
    EXPECT_EQ(Coord, C.C) << C.Text;
  }

  AnsiString S = "12.5Mm";
  // The text is changed in place: the suffix is cut off, whatever its case.
  EXPECT_TRUE(MetricString(S, eMil));
  EXPECT_EQ(S, "12.5");
  S = "12.5mil";
  EXPECT_TRUE(MetricString(S, eMil)) << "the name m is found inside MIL";
  EXPECT_EQ(S, "12.5");
  S = "12.5";
  EXPECT_FALSE(ImperialString(S, eMil));
  S = "3 In";
  EXPECT_TRUE(ImperialString(S, eMM));
  // Only the unit name goes; the blank before it remains.
  EXPECT_EQ(S, "3 ");
}

TEST(SchUnits, GridAlignmentAndTheOlderCoordinateForm) {
  struct TCase {
    Integer (*Align)(Integer, Integer);
    Integer Value, Grid, Expected;
  };
  // Increase and decrease refer to distance from zero, so -5 increases to -10 and -15 decreases to
  // -10. Closest sends halves to the even multiple: 15 / 10 = 1.5 becomes 2 and 25 / 10 = 2.5 also
  // becomes 2, both giving 20. A grid of zero or less returns the value unchanged.
  const TCase Cases[] = {
      {AlignToGridIncrease, -5, 10, -10},  {AlignToGridIncrease, 11, 10, 20},  {AlignToGridIncrease, 20, 10, 20},
      {AlignToGridDecrease, -15, 10, -10}, {AlignToGridDecrease, 19, 10, 10},  {AlignToGridClosest, 15, 10, 20},
      {AlignToGridClosest, 25, 10, 20},    {AlignToGridClosest, -15, 10, -20}, {AlignToGridClosest, 7, 0, 7},
      {AlignToGridIncrease, 7, -3, 7},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Align(C.Value, C.Grid), C.Expected) << C.Value;

  Integer Whole = 0, Fraction = 0;
  // The split truncates toward zero, so both parts carry the sign: -250000 is -2 * 100000 plus
  // -50000, and joining them restores the coordinate.
  GetWholeAndFractionalPart_Kelvo2004SP2_To_Kelvo2004SP1(-250000, Whole, Fraction);
  EXPECT_EQ(Whole, -2);
  EXPECT_EQ(Fraction, -50000);
  EXPECT_EQ(GetCoord_Kelvo2004SP1_To_Kelvo2004SP2(Whole, Fraction), -250000);
}


// The schematic server as the client's module "SCH", with preferences and maybe a current sheet.
TEST(SchUnits, UnitsOfTheCurrentDocumentAndOfAnObjectsDocument) {
  // These two checks must come before Host is built, as they cover the built-in defaults.
  EXPECT_EQ(GetCurrentDocumentUnit(), eMil) << "no client";
  EXPECT_EQ(GetCurrentDocumentUnitSystem(), eImperial);
  TFakeISch_Preferences Preferences;
  TFakeISch_Document Sheet;
  // Preferences and sheet get different units, so the answer reveals its source.
  Preferences.Results.Get_DefaultUnit = eCM;
  Preferences.Results.Get_DefaultUnitSystem = eMetric;
  Sheet.Results.GetState_Unit = eIN;
  Sheet.Results.GetState_UnitSystem = eImperial;
  TSchHost Host;
  Host.Server.Results.GetState_SchPreferences = &Preferences;
  // A reference, so assigning to it later changes the host itself. WithSheet is captured by
  // reference in the lambdas for the same effect.
  bool& WithServer = Host.Present;
  bool WithSheet = false;
  Host.Server.On.GetCurrentSchDocument = [&]() -> ISch_Document* { return WithSheet ? &Sheet : nullptr; };
  TFakeISch_BasicContainer Object;
  Object.On.GetState_OwnerSchDocument = [&]() -> ISch_Document* { return WithSheet ? &Sheet : nullptr; };

  struct TCase {
    bool Server, Sheet;
    TUnit Unit;
    TUnitSystem System;
  };
  const TCase Cases[] = {
      {false, false, eMil, eImperial},
      {true, false, eCM, eMetric},  // the preferences' defaults
      {true, true, eIN, eImperial},
  };
  for (const TCase& C : Cases) {
    WithServer = C.Server;
    WithSheet = C.Sheet;
    EXPECT_EQ(GetCurrentDocumentUnit(), C.Unit) << C.Server << C.Sheet;
    EXPECT_EQ(GetCurrentDocumentUnitSystem(), C.System) << C.Server << C.Sheet;
    // An object without a document falls back like the current document does: to the preferences,
    // then to mils.
    EXPECT_EQ(GetSchObjectOwnerDocumentUnit(&Object), C.Unit) << C.Server << C.Sheet;
  }
  // This combination stays out of the table because the loop expects the same unit from both
  // functions, and here only the object's own document is asked.
  WithServer = false;
  WithSheet = true;
  EXPECT_EQ(GetSchObjectOwnerDocumentUnit(&Object), eIN) << "the object's document needs no server";
}

}  // namespace
}  // namespace qw::sch
