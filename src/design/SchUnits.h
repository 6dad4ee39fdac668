// Schematic coordinates (1/10,000 mil) and the units users see: conversions, texts of lengths and
// locations, lengths typed with or without a unit, grid alignment, and the older split form of
// a coordinate.
#pragma once

#include "base/Types.h"
#include "design/RT_Sch.idl.h"

// The schematic's own routines live in qw::sch: the PCB editor's routines of the same names are
// in qw.
namespace qw::sch {

using RT_Sch::TUnit;

/// A schematic location: two coordinates.
struct TSchLocation {
  Integer X = 0;
  Integer Y = 0;
};

/// Coordinates to lengths, worked out in extended precision and rounded half to even: mils,
/// kelvos (10 mil) and inches to 3 decimals, millimetres, centimetres and metres to 5.
double CoordToMils(Integer C);
double CoordToKelvos(Integer C);
double CoordToInches(Integer C);
double CoordToMMs(Integer C);
double CoordToCMs(Integer C);
double CoordToMs(Integer C);
/// Lengths to coordinates, rounded half to even; a length beyond the coordinate range raises
/// ERangeError.
Integer MilsToCoord(double M);
Integer KelvosToCoord(double M);
Integer InchesToCoord(double M);
Integer MMsToCoord(double M);
Integer CMsToCoord(double M);
Integer MsToCoord(double M);

/// "mil", "mm", "in", "cm", "", "m", "AutoImperial", "AutoMetric"; "" outside the enumeration.
const char* SchUnitName(TUnit U);
/// An automatic unit resolved for the size of C; other units unchanged.
TUnit ResolveAutoUnit(Integer C, TUnit U);

/// '1.5mil', '1.27in', '0mm'; a unit outside the enumeration counts as mil.
AnsiString CoordUnitToString(Integer C, TUnit U);
AnsiString CoordUnitToStringNoUnit(Integer C, TUnit U);
/// At least AFixedDecimals decimals stay (never more than the unit's).
AnsiString CoordUnitToStringFixedDecimals(Integer C, TUnit U, Integer AFixedDecimals);
/// Written with ARounding decimals (2 when negative), trimmed down to AFixedDecimals.
AnsiString CoordUnitToStringWithAccuracy(Integer ACoord, TUnit AUnit, Integer ARounding, Integer AFixedDecimals);

/// "(X,Y)" in coordinates; the unit form is cut to 255 characters, the display form is not.
AnsiString GetStateString_Location(const TSchLocation& N);
AnsiString GetStateString_LocationUnit(const TSchLocation& N, TUnit U);
AnsiString GetDisplayStringFromLocation(const TSchLocation& ALocation, TUnit AUnit);

/// The text before the first unit name found (names searched in unit order, upper-cased) and
/// that unit; false, with the whole text and the default unit, when it names none.
bool ExtractValueAndUnitFromString(std::string_view AInString, TUnit ADefaultUnit, AnsiString& AValue, TUnit& AUnit);
/// A length typed with or without a unit, blanks ignored. False (C = 0) only for an empty text or
/// one that begins with a letter; a value that is not a number reads as 0.
bool StringToCoordUnit(std::string_view S, Integer& C, TUnit ADefaultUnit);
/// S upper-cased and cut before the first name of a metric (imperial) unit in it.
bool MetricString(AnsiString& S, TUnit DefaultUnits);
bool ImperialString(AnsiString& S, TUnit DefaultUnits);

/// AValue on the grid: away from zero, to the nearest (halves to the even multiple), toward zero.
/// A grid of 0 or less leaves AValue as it is.
/// The unit of the current schematic document, else the schematic preferences' default unit;
/// eMil (eImperial) without a schematic server.
TUnit GetCurrentDocumentUnit();
RT_Sch::TUnitSystem GetCurrentDocumentUnitSystem();
/// The unit of the object's document; without one the preferences' default unit, and eMil
/// without a schematic server.
TUnit GetSchObjectOwnerDocumentUnit(RT_Sch::ISch_BasicContainer* AObject);

Integer AlignToGridIncrease(Integer AValue, Integer AGridSize);
Integer AlignToGridClosest(Integer AValue, Integer AGridSize);
Integer AlignToGridDecrease(Integer AValue, Integer AGridSize);

/// The older form: whole kelvos and the rest, both with the coordinate's sign.
void GetWholeAndFractionalPart_Kelvo2004SP2_To_Kelvo2004SP1(Integer ACoord, Integer& AWholePart,
                                                            Integer& AFractionalPart);
Integer GetCoord_Kelvo2004SP1_To_Kelvo2004SP2(Integer AWholePart, Integer AFractionalPart);

}  // namespace qw::sch
