/*
 * Converts schematic coordinates, 10,000 to the mil, to lengths in user units and back, and turns
 * them into text and text into them. Going out, a unit is first settled by ResolveAutoUnit, then
 * CoordIn converts and NumberText writes the digits. Coming in, ExtractValueAndUnitFromString
 * splits number from unit, and the matching ...ToCoord function scales the number. Results that
 * could leave the coordinate range go through ToCoord, which raises instead of wrapping. The rest
 * asks documents or preferences for their unit and snaps values to a grid.
 */
#include "design/SchUnits.h"

#include <algorithm>
#include <cmath>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "design/SchProcs.h"

namespace qw::sch {

using namespace RT_Sch;

namespace {

using TExt = long double;

constexpr TExt cMMPerMil = 0.0254L;
// Indexed by the ordinal of TUnit, so the order must follow the enumeration. The empty entry is a
// unit without a name, which text searches have to skip.
const char* const cUnitNames[] = {"mil", "mm", "in", "cm", "", "m", "AutoImperial", "AutoMetric"};

bool IsUnit(TUnit U) { return Integer(U) <= Integer(eAutoMetric); }  // the enumeration is unsigned

// Keeps the integral part and rounds the fraction to ADecimals, halves to even.
double RoundDecimals(TExt X, Integer ADecimals) {
  // Only the fraction is scaled, so a large whole part costs it no precision. 625 coordinates are
  // 0.0625 mil: 0.0625 x 1000 = 62.5, which rounds to the even 62 and gives 0.062.
  const TExt Power = std::pow(10.0L, ADecimals);
  const TExt Whole = std::trunc(X);
  return double(Whole + std::nearbyint((X - Whole) * Power) / Power);
}

Integer ToCoord(TExt X) {
  const TExt R = std::nearbyint(X);
  // The test is negated so that a NaN, for which both comparisons are false, raises too. Rounding
  // comes first, so 2147483647.4 still fits.
  if (!(R >= TExt(-2147483648.0L) && R <= TExt(2147483647.0L))) throw ERangeError("Coordinate out of range");
  return Integer(R);
}

double CoordIn(Integer C, TUnit U) {
  switch (U) {
    case eMM: return CoordToMMs(C);
    case eIN: return CoordToInches(C);
    case eCM: return CoordToCMs(C);
    case eKelvo: return CoordToKelvos(C);
    case eM: return CoordToMs(C);
    default: return CoordToMils(C);
  }
}

// Fewer than the 5 decimals that the metric conversions keep: 10000 coordinates are 0.0254 mm and
// are written as 0.03mm.
Integer UnitDecimals(TUnit U) { return U == eMM || U == eCM || U == eM ? 2 : 3; }

// Fixed notation with "." and no separators; trailing zeros after the point go, down to
// AMinDecimals, and then a bare point.
AnsiString NumberText(double V, Integer ADecimals, Integer AMinDecimals) {
  static const TFormatSettings cPoint{};
  AnsiString S = FloatToStrF(V, ffFixed, 18, std::max(ADecimals, 0), cPoint);
  // Without a point there are no decimals to trim; going on would strip the zeros of a whole
  // number such as 100.
  const size_t Point = S.find('.');
  if (Point == AnsiString::npos) return S;
  // The length that trimming must not go below. "1.500" with a minimum of 2 keeps 4 characters,
  // "1.50"; with 0 it ends as "1.5", and "2.000" becomes "2." and then "2". A minimum above
  // ADecimals adds no zeros.
  const size_t Keep = Point + 1 + size_t(std::max(AMinDecimals, 0));
  while (S.size() > Keep && S.back() == '0') S.pop_back();
  if (S.back() == '.') S.pop_back();
  return S;
}

AnsiString CoordText(Integer C, TUnit U, Integer AMinDecimals, bool AWithName) {
  // The unit must be settled before CoordIn and UnitDecimals see it, since both treat an automatic
  // unit as mil.
  U = ResolveAutoUnit(C, IsUnit(U) ? U : eMil);
  AnsiString S = NumberText(CoordIn(C, U), UnitDecimals(U), AMinDecimals);
  return AWithName ? S + SchUnitName(U) : S;
}

// S upper-cased and cut before the first name of AUnits, in their order, that it holds.
template <size_t N>
bool CutAtUnitName(AnsiString& S, const TUnit (&AUnits)[N]) {
  // S stays upper-cased even when no name is found and the result is false.
  S = UpperCase(S);
  for (TUnit U : AUnits) {
    const size_t P = S.find(UpperCase(SchUnitName(U)));
    if (P != AnsiString::npos) {
      S.resize(P);
      return true;
    }
  }
  return false;
}

}  // namespace

double CoordToMils(Integer C) { return RoundDecimals(TExt(C) / 10000, 3); }
double CoordToKelvos(Integer C) { return RoundDecimals(TExt(C) / 100000, 3); }
double CoordToInches(Integer C) { return RoundDecimals(TExt(C) / 10000000, 3); }
// Dividing by 10000 gives mils, and the factor turns them into millimetres. The two lines below
// fold a further 10 and 1000 into the divisor.
double CoordToMMs(Integer C) { return RoundDecimals(TExt(C) * cMMPerMil / 10000, 5); }
double CoordToCMs(Integer C) { return RoundDecimals(TExt(C) * cMMPerMil / 100000, 5); }
double CoordToMs(Integer C) { return RoundDecimals(TExt(C) * cMMPerMil / 10000000, 5); }

Integer MilsToCoord(double M) { return ToCoord(TExt(M) * 10000); }
Integer KelvosToCoord(double M) { return ToCoord(TExt(M) * 10 * 10000); }
Integer InchesToCoord(double M) { return ToCoord(TExt(M) * 1000 * 10000); }
// Scaled in extended precision and rounded once, in ToCoord: 25.4 mm is 1000 mil, so 10,000,000.
Integer MMsToCoord(double M) { return ToCoord(TExt(M) * 10000 / cMMPerMil); }
Integer CMsToCoord(double M) { return ToCoord(TExt(M) * 10 * 10000 / cMMPerMil); }
Integer MsToCoord(double M) { return ToCoord(TExt(M) * 1000 * 10000 / cMMPerMil); }

const char* SchUnitName(TUnit U) { return IsUnit(U) ? cUnitNames[Integer(U)] : ""; }

TUnit ResolveAutoUnit(Integer C, TUnit U) {
  // Widened first, because the lowest Integer has no positive counterpart in 32 bits.
  const Int64 A = std::abs(Int64(C));
  // Inches begin at 500 mil, half an inch.
  if (U == eAutoImperial) return A >= 5000000 ? eIN : eMil;
  // Centimetres begin at 100 mm and metres at 1000 mm, each limit cut to a whole coordinate.
  if (U == eAutoMetric) return A >= 393700787 ? eM : A >= 39370078 ? eCM : eMM;
  return U;
}

AnsiString CoordUnitToString(Integer C, TUnit U) { return CoordText(C, U, 0, true); }
AnsiString CoordUnitToStringNoUnit(Integer C, TUnit U) { return CoordText(C, U, 0, false); }
AnsiString CoordUnitToStringFixedDecimals(Integer C, TUnit U, Integer AFixedDecimals) {
  return CoordText(C, U, AFixedDecimals, true);
}

AnsiString CoordUnitToStringWithAccuracy(Integer ACoord, TUnit AUnit, Integer ARounding, Integer AFixedDecimals) {
  const TUnit U = ResolveAutoUnit(ACoord, IsUnit(AUnit) ? AUnit : eMil);
  // CoordIn has already rounded to 3 or 5 decimals, so a larger ARounding can only add zeros.
  return NumberText(CoordIn(ACoord, U), ARounding < 0 ? 2 : ARounding, AFixedDecimals) + SchUnitName(U);
}

AnsiString GetStateString_Location(const TSchLocation& N) {
  return "(" + std::to_string(N.X) + "," + std::to_string(N.Y) + ")";
}

AnsiString GetDisplayStringFromLocation(const TSchLocation& ALocation, TUnit AUnit) {
  return "(" + CoordUnitToString(ALocation.X, AUnit) + "," + CoordUnitToString(ALocation.Y, AUnit) + ")";
}

AnsiString GetStateString_LocationUnit(const TSchLocation& N, TUnit U) {
  AnsiString S = GetDisplayStringFromLocation(N, U);
  if (S.size() > 255) S.resize(255);
  return S;
}

bool ExtractValueAndUnitFromString(std::string_view AInString, TUnit ADefaultUnit, AnsiString& AValue, TUnit& AUnit) {
  AValue = AnsiString(AInString);
  // An automatic default becomes a concrete unit here, as there is no coordinate yet whose size
  // could decide.
  AUnit = ADefaultUnit == eAutoImperial ? eMil : ADefaultUnit == eAutoMetric ? eMM : ADefaultUnit;
  const AnsiString Upper = UpperCase(AInString);
  // The first name in unit order wins, not the leftmost in the text. "mil", "mm" and "cm" must be
  // tried before "m", which they contain: "2.54cm" is cut at CM and leaves "2.54".
  for (Integer I = 0; I <= Integer(eAutoMetric); ++I) {
    const AnsiString Name = UpperCase(cUnitNames[I]);
    if (Name.empty()) continue;
    const size_t P = Upper.find(Name);
    if (P == AnsiString::npos) continue;
    AValue = Upper.substr(0, P);
    AUnit = TUnit(I);
    return true;
  }
  return false;
}

bool StringToCoordUnit(std::string_view S, Integer& C, TUnit ADefaultUnit) {
  C = 0;
  AnsiString Text(S);
  std::erase(Text, ' ');
  // Tested after the blanks are gone, so " mm" is refused as well.
  if (Text.empty() || (Text[0] >= 'A' && Text[0] <= 'Z') || (Text[0] >= 'a' && Text[0] <= 'z')) return false;
  AnsiString Value;
  TUnit Unit;
  if (!ExtractValueAndUnitFromString(Text, ADefaultUnit, Value, Unit)) {
    Value = Text;
    // Puts back the default as the caller gave it, so an automatic unit can reach the switch:
    // eAutoMetric is read as millimetres, eAutoImperial falls to the mils of the default branch.
    Unit = ADefaultUnit;
  }
  static const TFormatSettings cPoint{};
  const double V = StrToFloatDef(Value, 0, cPoint);
  // "1.27in" gives 12,700,000. A number too large for a coordinate, such as 300in, raises
  // ERangeError rather than returning false.
  switch (Unit) {
    case eMM:
    case eAutoMetric: C = MMsToCoord(V); break;
    case eIN: C = InchesToCoord(V); break;
    case eCM: C = CMsToCoord(V); break;
    case eKelvo: C = KelvosToCoord(V); break;
    case eM: C = MsToCoord(V); break;
    default: C = MilsToCoord(V); break;
  }
  return true;
}

bool MetricString(AnsiString& S, TUnit) {
  // eCM has to stand before eM: "5cm" would otherwise be cut at the M and leave "5C".
  static const TUnit cMetric[] = {eMM, eCM, eM, eAutoMetric};
  return CutAtUnitName(S, cMetric);
}

bool ImperialString(AnsiString& S, TUnit) {
  static const TUnit cImperial[] = {eMil, eIN, eAutoImperial};
  return CutAtUnitName(S, cImperial);
}

namespace {

// The current document's answer when there is one, else the preferences'; AWithout without a
// schematic server.
template <class T>
T FromCurrentDocument(HRESULT (ISch_Document::*ADocumentValue)(T*), HRESULT (ISch_Preferences::*APreferencesValue)(T*),
                      T AWithout) {
  ComPtr<ISch_ServerInterface> Server = SchServer();
  if (!Server) return AWithout;
  if (ComPtr<ISch_Document> Document = OleCheck(&ISch_ServerInterface::GetCurrentSchDocument, Server))
    return OleCheck(ADocumentValue, Document);
  return OleCheck(APreferencesValue, OleCheck(&ISch_ServerInterface::GetState_SchPreferences, Server));
}

}  // namespace

TUnit GetCurrentDocumentUnit() {
  return FromCurrentDocument(&ISch_Document::GetState_Unit, &ISch_Preferences::Get_DefaultUnit, eMil);
}

TUnitSystem GetCurrentDocumentUnitSystem() {
  return FromCurrentDocument(&ISch_Document::GetState_UnitSystem, &ISch_Preferences::Get_DefaultUnitSystem, eImperial);
}

TUnit GetSchObjectOwnerDocumentUnit(ISch_BasicContainer* AObject) {
  // The object's own document decides, which need not be the current one.
  if (ComPtr<ISch_Document> Owner = OleCheck(&ISch_BasicContainer::GetState_OwnerSchDocument, AObject))
    return OleCheck(&ISch_Document::GetState_Unit, Owner);
  ComPtr<ISch_ServerInterface> Server = SchServer();
  if (!Server) return eMil;
  return OleCheck(&ISch_Preferences::Get_DefaultUnit, OleCheck(&ISch_ServerInterface::GetState_SchPreferences, Server));
}

Integer AlignToGridIncrease(Integer AValue, Integer AGridSize) {
  if (AGridSize <= 0) return AValue;
  const Int64 A = std::abs(Int64(AValue)), G = AGridSize;
  // Works on the magnitude, so both signs move outward: on a grid of 5, 7 gives (7 + 4) / 5 * 5 =
  // 10 and -7 gives -10. Near the ends of the range the result may no longer fit, hence ToCoord.
  const Int64 R = (A + G - 1) / G * G;
  return ToCoord(TExt(AValue < 0 ? -R : R));
}

Integer AlignToGridDecrease(Integer AValue, Integer AGridSize) {
  if (AGridSize <= 0) return AValue;
  const Int64 A = std::abs(Int64(AValue)), G = AGridSize;
  const Int64 R = A / G * G;
  // Moving toward zero cannot leave the range, so a plain cast is enough: on a grid of 5, 7 gives
  // 5 and -7 gives -5.
  return Integer(AValue < 0 ? -R : R);
}

Integer AlignToGridClosest(Integer AValue, Integer AGridSize) {
  if (AGridSize <= 0) return AValue;
  // On a grid of 10, 15 is 1.5 steps and goes to 20, while 25 is 2.5 steps and goes to 20 as well.
  return ToCoord(std::nearbyint(TExt(AValue) / AGridSize) * AGridSize);
}

void GetWholeAndFractionalPart_Kelvo2004SP2_To_Kelvo2004SP1(Integer ACoord, Integer& AWholePart,
                                                            Integer& AFractionalPart) {
  // Integer division truncates toward zero, so -250000 splits into -2 and -50000, and the two
  // parts add up again in the function below.
  AWholePart = ACoord / 100000;
  AFractionalPart = ACoord % 100000;
}

Integer GetCoord_Kelvo2004SP1_To_Kelvo2004SP2(Integer AWholePart, Integer AFractionalPart) {
  // Multiplied in extended precision, so that too many whole kelvos raise ERangeError instead of
  // overflowing.
  return ToCoord(TExt(AWholePart) * 100000 + AFractionalPart);
}

}  // namespace qw::sch
