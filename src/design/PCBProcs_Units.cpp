// Unit conversions, length and dimension texts, locale and font routines of RT_PCBProcs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/Format.h"
#include "base/Idl.h"
#include "runtime/Assert.h"
#include "base/SafeCall.h"
#include "design/PCBProcs.h"
#include "design/RT_PCB_Objects.idl.h"
#include "runtime/Strings.h"

namespace qw {

using namespace RT_PCB;

namespace {

// Converts between board coordinates, mils and millimetres, reads and writes lengths, areas,
// angles and dimension texts, and computes some board geometry. Mils are the pivot: a coordinate
// is a 32-bit count of 1/10000 mil, and metric values go through the factor below. The digit
// settings are shared state that SetFractionalDigits changes; they steer both the rounding of
// converted values and the decimals of their texts. The geometry routines take untyped object
// pointers and ask the PCB server for an interface, giving zero or false when there is none.
constexpr double UnitsPerMil = 10000.0;
constexpr double MMPerMil = 0.0254;

// Power is 10 to the Digits and has to change together with it: one drives the rounding, the other
// the printed decimals.
struct TDigits {
  Integer Digits;
  double Power;
};
TDigits GMilDigits{3, 1000.0};
TDigits GMMDigits{5, 100000.0};

/// Round to the nearest integer, ties to even; a value beyond 64 bits is an invalid operation.
Int64 RoundEven(double X) {
  double R = std::nearbyint(X);
  // The test is negated so that NaN, which fails any comparison, raises too. The upper bound is
  // exclusive because 2^63 itself does not fit.
  if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0)) throw EInvalidOp("Invalid floating point operation");
  return Int64(R);
}

/// A rounded length as a coordinate; one that does not fit 32 bits raises instead of wrapping.
Integer RoundCoord(double X) {
  Int64 R = RoundEven(X);
  // Compared in 64 bits before the narrowing cast. The largest coordinate, 2147483647, is
  // 214748.3647 mil.
  if (R < -Int64(MaxInt) - 1 || R > MaxInt) throw ERangeError("Coordinate out of range");
  return Integer(R);
}

// Scales the fraction alone, so the whole part stays exact: 1234.56789 with Power 1000 rounds
// 567.89 to 568 and gives 1234.568. Truncation goes towards zero, so negative values mirror
// positive ones.
double RoundFraction(double X, double Power) {
  double Whole = std::trunc(X);
  return Whole + double(RoundEven((X - Whole) * Power)) / Power;
}

// Negative decimals count as 0; they can arise when RealUnitToStringExtraDigits gets a negative
// ExtraDigits.
AnsiString Fixed(double V, Integer Decimals) { return FloatToStrF(V, ffFixed, 18, Decimals < 0 ? 0 : Decimals); }

/// Drops trailing zeros and then one trailing point.
AnsiString TrimZeros(AnsiString S) {
  // Without this test "100" would shrink to "1". With a point, "2.500" becomes "2.5" and "3.000"
  // becomes "3".
  if (S.find('.') == AnsiString::npos) return S;
  while (!S.empty() && S.back() == '0') S.pop_back();
  if (!S.empty() && S.back() == '.') S.pop_back();
  return S;
}

void RemoveBlanks(AnsiString& S) { std::erase(S, ' '); }

/// A finite decimal number; false for anything else.
bool TryReadFloat(std::string_view S, double& Value) {
  double V;
  if (!TryStrToFloat(S, V) || !std::isfinite(V)) return false;
  // Value is written on success alone, so ReadLength can preset its 0 and keep it when the text is
  // no number.
  Value = V;
  return true;
}

/// Brings huge angles near the range in one step, so that the loops below stay short.
double ReduceAngle(double Angle) {
  // For 1000000 the quotient truncates to 2777, and subtracting 999720 leaves 280. The sign is
  // kept; the callers' loops lift negative angles.
  if (Angle > 720 || Angle < -720) Angle -= std::trunc(Angle / 360) * 360;
  return Angle;
}

// Builds the two-byte UTF-8 form of C. This holds from 160 up, where the code page agrees with
// Unicode: 176 becomes C2 B0, the degree sign, and 248 becomes C3 B8.
AnsiString Cp1252Char(unsigned char C) {
  // The two characters of the ANSI code page that dimension texts use, as UTF-8.
  AnsiString S;
  S += char(0xC0 | (C >> 6));
  S += char(0x80 | (C & 0x3F));
  return S;
}

}  // namespace

double RealToMils(double C) { return C / UnitsPerMil; }
double RealToMMs(double C) { return C * MMPerMil / UnitsPerMil; }
namespace {
// Rounds to the digits currently set for the unit, so the result depends on SetFractionalDigits.
// Any unit other than eImperial is treated as metric.
double CoordToUnit(double C, TUnit U) {
  return U == eImperial ? RoundFraction(C / UnitsPerMil, GMilDigits.Power)
                        : RoundFraction(C * MMPerMil / UnitsPerMil, GMMDigits.Power);
}
}  // namespace
double CoordToMils(Integer C) { return CoordToUnit(C, eImperial); }
double CoordToMMs(Integer C) { return CoordToUnit(C, eMetric); }
// Skips the rounding of CoordToMMs and so does not depend on the digit settings.
double CoordToMMs_FullPrecision(Integer C) { return C * MMPerMil / UnitsPerMil; }
Integer MilsToCoord(double M) { return RoundCoord(M * UnitsPerMil); }
// 1 mm is 393700.787 units and is stored as 393701. That converts back to 1.00000054 mm, which
// CoordToMMs rounds to 1 again.
Integer MMsToCoord(double M) { return RoundCoord(M * UnitsPerMil / MMPerMil); }
// The two Real variants neither round nor check the range, unlike MilsToCoord and MMsToCoord.
double MilsToRealCoord(double M) { return M * UnitsPerMil; }
double MMsToRealCoord(double M) { return M * UnitsPerMil / MMPerMil; }

// Returns the earlier digit count, so that a caller can restore it afterwards. The change affects
// all later conversions and texts for that unit.
Integer SetFractionalDigits(TUnit Unit, Integer Digits) {
  TDigits* Target;
  Integer Low = 3, High;
  if (Unit == eImperial) {
    Target = &GMilDigits;
    High = 4;
  } else if (Unit == eMetric) {
    Target = &GMMDigits;
    High = 5;
  } else {
    AssertFailure("Unexpected Unit");
    return 0;
  }
  Integer Previous = Target->Digits;
  // Mils take 3 to 4 digits and millimetres 3 to 5; a request for 6 metric digits is stored as 5.
  // The power is then derived from the clamped count.
  Digits = Digits < Low ? Low : Digits > High ? High : Digits;
  *Target = {Digits, double(RoundEven(std::pow(10.0, Digits)))};
  return Previous;
}

Integer FractionalDigits(TUnit Unit) { return Unit == eImperial ? GMilDigits.Digits : GMMDigits.Digits; }

// The value is rounded and printed with the same digit count before the zeros go: 15000 becomes
// 1.5, "1.500" and then "1.5mil".
AnsiString CoordUnitToString(Integer C, TUnit U) {
  if (U == eImperial) return TrimZeros(Fixed(CoordToMils(C), GMilDigits.Digits)) + "mil";
  return TrimZeros(Fixed(CoordToMMs(C), GMMDigits.Digits)) + "mm";
}

// Starts from the unrounded value, so the extra digits carry information: 12345 with one extra
// digit gives "1.2345mil", with the default setting.
AnsiString RealUnitToStringExtraDigits(double R, TUnit U, Integer ExtraDigits) {
  if (U == eImperial) return TrimZeros(Fixed(RealToMils(R), GMilDigits.Digits + ExtraDigits)) + "mil";
  return TrimZeros(Fixed(RealToMMs(R), GMMDigits.Digits + ExtraDigits)) + "mm";
}

AnsiString RealUnitToString(double R, TUnit U) { return RealUnitToStringExtraDigits(R, U, 0); }

// Rounds the side of the equivalent square and squares it again, so the digit settings apply to
// the side and not to the area. 100000000 has the side 10000, or 1 mil, and so reads as 1 sq.
// mils. The root of a negative area is NaN and makes RoundEven raise.
AnsiString SqrCoordToUnitString(double Area, TUnit U, Cardinal DecDigits) {
  // The side of a very large area does not fit a coordinate: keep it whole.
  double S = CoordToUnit(double(RoundEven(std::sqrt(Area))), U);
  return FloatToStrF(S * S, ffGeneral, Integer(DecDigits), 0) + (U == eImperial ? " sq. mils" : " sq. mm");
}

AnsiString GetStringFromRealEx(double N) { return Fixed(N, 2); }

namespace {

// Cuts S at the first unit found, dropping what follows it, and tells whether that unit was First.
// First is searched before Second, and Default answers when neither occurs. S comes back in
// capitals either way.
bool CutUnit(AnsiString& S, const char* First, const char* Second, bool Default) {
  S = UpperCase(S);
  if (size_t P = S.find(First); P != AnsiString::npos) {
    S.resize(P);
    return true;
  }
  if (size_t P = S.find(Second); P != AnsiString::npos) {
    S.resize(P);
    return false;
  }
  return Default;
}

// S must not be empty; ReadLength checks that first.
bool StartsWithLetter(std::string_view S) {
  char C = S[0];
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

}  // namespace

bool MetricString(AnsiString& S, TUnit DefaultUnits) { return CutUnit(S, "MM", "MIL", DefaultUnits == eMetric); }

bool ImperialString(AnsiString& S, TUnit DefaultUnits) { return CutUnit(S, "MIL", "MM", DefaultUnits == eImperial); }

namespace {

/// Reads a length typed with or without a unit into Value (0 when the number is not valid) and
/// its unit into U; false, with U unchanged, for text that starts with a letter.
bool ReadLength(std::string_view Text, TUnit& U, double& Value) {
  AnsiString S(Text);
  RemoveBlanks(S);
  if (S.empty() || StartsWithLetter(S)) return false;
  // U goes in as the unit to assume and comes out as the unit found: "12.5 mm" leaves "12.5" and
  // eMetric whatever U was.
  U = MetricString(S, U) ? eMetric : eImperial;
  Value = 0;
  TryReadFloat(S, Value);
  return true;
}

}  // namespace

void StringToCoordUnit(std::string_view Text, Integer& C, TUnit& U) {
  double Value;
  // ReadLength runs before U is tested, so the conversion uses the unit from the text. "1mil"
  // gives 10000; text starting with a letter gives 0, and a length beyond 32 bits raises.
  C = ReadLength(Text, U, Value) ? (U == eMetric ? MMsToCoord(Value) : MilsToCoord(Value)) : 0;
}

void StringToRealUnit(std::string_view Text, double& R, TUnit& U) {
  double Value;
  R = ReadLength(Text, U, Value) ? (U == eMetric ? MMsToRealCoord(Value) : MilsToRealCoord(Value)) : 0;
}

double UnitStrToSqrCoords(std::string_view Text, TUnit U) {
  AnsiString S(Text);
  // Blanks go first so that " sq. mils", as SqrCoordToUnitString writes it, matches "sq.mils". The
  // match is case-sensitive.
  RemoveBlanks(S);
  if (size_t P = S.find("sq.mils"); P != AnsiString::npos) {
    S.erase(P, 7);
    U = eImperial;
  } else if (size_t P = S.find("sq.mm"); P != AnsiString::npos) {
    S.erase(P, 5);
    U = eMetric;
  }
  double Value;
  // Text that is not a number counts as an area of 1 in the chosen unit, not 0.
  if (!TryReadFloat(S, Value)) Value = 1;
  // The side is rounded to a whole coordinate before squaring: "4 sq. mils" has the side 2 mil, or
  // 20000, and gives 400000000. A negative area raises, as its root is NaN.
  double Side = U == eImperial ? MilsToCoord(std::sqrt(Value)) : MMsToCoord(std::sqrt(Value));
  return Side * Side;
}

AnsiString UnitToString(TUnit U) { return idl::Enum_TUnit.Texts[U == eMetric ? eMetric : eImperial]; }

// Any text other than the metric unit's name, compared without regard to case, means eImperial.
TUnit StringToUnit(std::string_view S) {
  return UpperCase(S) == UpperCase(idl::Enum_TUnit.Texts[eMetric]) ? eMetric : eImperial;
}

AnsiString ShapeToString(TShape S) {
  const auto& Texts = idl::Enum_TShape.Texts;
  // The unsigned cast turns a negative value into a huge one, so a single comparison rejects both
  // ends.
  return size_t(S) < Texts.size() ? AnsiString(Texts[S]) : AnsiString();
}

// The position in the text table is the enum value, which ties the order of the texts to TShape.
// Unknown text gives eNoShape.
TShape StringToShape(std::string_view S) {
  AnsiString Upper = UpperCase(S);
  const auto& Texts = idl::Enum_TShape.Texts;
  for (size_t I = 0; I < Texts.size(); ++I)
    if (Upper == UpperCase(Texts[I])) return TShape(I);
  return eNoShape;
}

AnsiString DisplayModeToName(TModelDisplayMode DisplayMode) { return AnsiString(ModelDisplayModeName(DisplayMode)); }

// The angle is brought into 0 to 360 first, so -90 is converted as 270.
double Degrees2Radians(double Angle) {
  Angle = ReduceAngle(Angle);
  while (Angle > 360) Angle -= 360;
  while (Angle < 0) Angle += 360;
  return Angle * std::numbers::pi / 180;
}

// Both ends of the range are possible: 360 stays 360 and does not become 0. Code that tests for 0
// has to allow for that.
void NormalizeAngle(double& Angle) {
  Angle = ReduceAngle(Angle);
  while (Angle > 360) Angle -= 360;
  while (Angle < 0) Angle += 360;
}

void RotateCoordsAroundXY(Integer& x, Integer& y, Integer Xr, Integer Yr, double Angle) {
  NormalizeAngle(Angle);
  // The offsets are taken in 64 bits, because two 32-bit coordinates can lie further apart than 32
  // bits hold.
  Int64 Dx = Int64(x) - Xr, Dy = Int64(y) - Yr, Rx, Ry;
  // Quarter turns swap and negate integers, with no floating-point error: (10, 0) about the origin
  // at 90 degrees becomes (0, 10). An angle of 360 takes the general branch, where rounding brings
  // the offsets back.
  if (Angle == 0) {
    Rx = Dx;
    Ry = Dy;
  } else if (Angle == 90) {
    Rx = -Dy;
    Ry = Dx;
  } else if (Angle == 180) {
    Rx = -Dx;
    Ry = -Dy;
  } else if (Angle == 270) {
    Rx = Dy;
    Ry = -Dx;
  } else {
    double R = Angle * std::numbers::pi / 180, C = std::cos(R), S = std::sin(R);
    Rx = RoundEven(double(Dx) * C - double(Dy) * S);
    Ry = RoundEven(double(Dx) * S + double(Dy) * C);
  }
  x = Integer(Rx + Xr);
  y = Integer(Ry + Yr);
}

bool CoordsEqual(double c1, double c2) { return std::fabs(c1 - c2) <= 0.0001; }

namespace {

/// The interface T of the object at P, as the PCB server answers it; nil without a server.
template <class T>
ComPtr<T> PCBObjectAs(Pointer P) {
  static_assert(HasOwnPCBIdentity<T>);
  ComPtr<T> Result;
  ComPtr<IPCB_ServerInterface> Server = PCBServer();
  // P must be the address of a TObject, as the cast from an untyped pointer cannot verify it. When
  // the server answers no, Result is reset, so callers need to test for nil alone.
  if (Server && P &&
      !OleCheck(&IPCB_ServerInterface::ObjectSupports, Server, static_cast<TObject*>(P), T::IID,
                static_cast<void*>(Result.Put())))
    Result.Reset();
  return Result;
}

enum TCorner { cBottomLeft, cTopLeft, cTopRight, cBottomRight };

// Picks the corner in the unrotated rectangle, moves it outwards by ExpandBy and turns it about
// the centre. For (0, 0) to (100, 40), ExpandBy 10 and 90 degrees, the top right corner (110, 50)
// turns about (50, 20) to (20, 80). The corner names thus describe the object before rotation.
TPoint FillCorner(Pointer P, Integer ExpandBy, TCorner Corner) {
  ComPtr<IPCB_RectangularPrimitive> Rect = PCBObjectAs<IPCB_RectangularPrimitive>(P);
  if (!Rect) return {};
  TObjectId Kind = OleCheck(&IPCB_Primitive::GetState_ObjectID, Rect);
  // Other kinds of object give (0, 0), which cannot be told from a real corner at the origin.
  if (Kind != eTextObject && Kind != eFillObject) return {};
  Int64 X1 = OleCheck(&IPCB_RectangularPrimitive::GetState_X1Location, Rect),
        Y1 = OleCheck(&IPCB_RectangularPrimitive::GetState_Y1Location, Rect),
        X2 = OleCheck(&IPCB_RectangularPrimitive::GetState_X2Location, Rect),
        Y2 = OleCheck(&IPCB_RectangularPrimitive::GetState_Y2Location, Rect), E = ExpandBy;
  bool Left = Corner == cBottomLeft || Corner == cTopLeft, Bottom = Corner == cBottomLeft || Corner == cBottomRight;
  Integer X = Integer(Left ? X1 - E : X2 + E), Y = Integer(Bottom ? Y1 - E : Y2 + E);
  RotateCoordsAroundXY(X, Y, Integer((X1 + X2) / 2), Integer((Y1 + Y2) / 2),
                       OleCheck(&IPCB_RectangularPrimitive::GetState_Rotation, Rect));
  return {X, Y};
}

}  // namespace

// Each of these getters works out a whole corner and keeps one axis, so reading both X and Y
// queries the server twice.
Integer GetFillBLX(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cBottomLeft).X; }
Integer GetFillBLY(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cBottomLeft).Y; }
Integer GetFillTLX(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cTopLeft).X; }
Integer GetFillTLY(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cTopLeft).Y; }
Integer GetFillTRX(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cTopRight).X; }
Integer GetFillTRY(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cTopRight).Y; }
Integer GetFillBRX(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cBottomRight).X; }
Integer GetFillBRY(Pointer P, Integer ExpandBy) { return FillCorner(P, ExpandBy, cBottomRight).Y; }

bool Board_IsEmbeddedArray(Pointer ABoard) {
  ComPtr<IPCB_Board> Board = PCBObjectAs<IPCB_Board>(ABoard);
  if (!Board) return false;
  // The iterator comes from the board itself: its type is never asked for by GUID.
  ComPtr<IPCB_BoardIterator> It = OleCheck(&IPCB_Board::BoardIterator_Create, Board);
  if (!It) return false;
  // Hands the iterator back to the board on each later return and on exceptions. It is declared
  // after Board and It and is therefore destroyed before them, while both are still valid.
  struct TDestroy {
    IPCB_Board* Board;
    ComPtr<IPCB_BoardIterator>& It;
    ~TDestroy() {
      // Detached first, so that It does not release the iterator again after the board has
      // destroyed it.
      IPCB_BoardIterator* Raw = It.Detach();
      Board->BoardIterator_Destroy(&Raw);  // releases the iterator and clears the slot
      if (Raw) Raw->Release();
    }
  } Destroy{Board.Get(), It};
  TV6_LayerSet Layers;
  for (Integer L = eV6_TopLayer; L <= 67; ++L) Layers.Include(TV6_Layer(L));
  // The filters must be in place before FirstPCBObject starts the search; a single embedded board
  // is enough for the answer.
  OleCheck(&IPCB_AbstractIterator::AddFilter_ObjectSet, It, TObjectSet{eEmbeddedBoardObject});
  OleCheck(&IPCB_AbstractIterator::AddFilter_LayerSet, It, Layers);
  OleCheck(&IPCB_BoardIterator::AddFilter_Method, It, eProcessFree);
  ComPtr<IPCB_Primitive> First = OleCheck(&IPCB_AbstractIterator::FirstPCBObject, It);
  return QueryPCB<IPCB_EmbeddedBoard>(First.Get()) != nullptr;
}

void FindZoomRect(const TCoordRect& FarRect, const TCoordRect& CloseRect, TCoordRect& ZoomRect, Integer Precision) {
  ZoomRect = CloseRect;
  // Precision is a percentage: 0 frames the size of the whole far rectangle, and 100 returns the
  // close one unchanged.
  double F = (100 - Precision) / 100.0;
  if (F == 0) return;
  Int64 H = RoundEven(F * (Int64(FarRect.top) - FarRect.bottom)),
        W = RoundEven(F * (Int64(FarRect.right) - FarRect.left));
  // G: the close rectangle with a margin of a tenth of the framed size.
  Int64 GL = Int64(CloseRect.left) - W / 10, GR = Int64(CloseRect.right) + W / 10,
        GB = Int64(CloseRect.bottom) - H / 10, GT = Int64(CloseRect.top) + H / 10;
  Int64 Cx = GL / 2 + GR / 2, Cy = GT / 2 + GB / 2;
  // With a far rectangle of 0 to 1000, a close one of 400 to 500 and Precision 80, W is 200 and
  // the margin 20. The close range grows to 380 to 520, its width of 140 yields to 200, and the
  // result is 350 to 550 about the centre 450.
  Int64 Width = std::max(GR - GL, W), Height = std::max(GT - GB, H);
  Int64 L = Cx - Width / 2, R = Cx + Width / 2, B = Cy - Height / 2, T = Cy + Height / 2;
  // Halving drops the odd unit, so 141 gives a span of 140; Fit needs the size that is really in
  // use.
  Width = R - L;
  Height = T - B;
  // Back inside the far rectangle, without uncovering the close one.
  auto Fit = [](Int64& Low, Int64& High, Int64 Size, Int64 FarLow, Int64 FarHigh, Int64 GLow, Int64 GHigh) {
    // Slides the range back at unchanged size where there is room: -50 to 150 with a far limit of
    // 0 becomes 0 to 200. The bounds GLow and GHigh win over the far limits, so the result may
    // still reach outside.
    if (Low < FarLow) {
      Low = std::min(std::max(Low, FarLow), GLow);
      High = std::max(std::min(Low + Size, FarHigh), GHigh);
    }
    if (High > FarHigh) {
      High = std::max(std::min(High, FarHigh), GHigh);
      Low = std::min(std::max(High - Size, FarLow), GLow);
    }
  };
  Fit(L, R, Width, FarRect.left, FarRect.right, GL, GR);
  Fit(B, T, Height, FarRect.bottom, FarRect.top, GB, GT);
  ZoomRect.left = Integer(L);
  ZoomRect.bottom = Integer(B);
  ZoomRect.right = Integer(R);
  ZoomRect.top = Integer(T);
}

AnsiString AngleToFormattedString(double TextValue, std::string_view TextFormat, TDimensionUnit TextDimensionUnit,
                                  Integer TextPrecision, std::string_view TextPrefix, std::string_view TextSuffix,
                                  bool UseTTFonts) {
  AnsiString Value;
  if (TextDimensionUnit == eRadians) {
    // Radians ignore which format is given, but an empty format leaves the value out, as it does
    // for degrees.
    if (!TextFormat.empty()) Value = Fixed(TextValue * std::numbers::pi / 180, TextPrecision);
  } else if (!TextFormat.empty()) {
    // 30.2575 splits into 30 degrees, 15.45 minutes and 27 seconds; "10*10*10**" with precision 0
    // writes them as 30, 15 and 27.
    double D = std::trunc(TextValue), Minutes = (TextValue - D) * 60, Seconds = (Minutes - std::trunc(Minutes)) * 60;
    AnsiString Degree =
        IsLocaleLanguageAsian() && UseTTFonts ? CodePageProvider().FromWide(u"\u00B0") : Cp1252Char(176);
    AnsiString Whole = IntToStr(Int64(D));
    if (TextFormat == "10") {
      Value = Whole;
    } else if (TextFormat == "10*10*" || TextFormat == "10*10*10**") {
      char Buf[32];
      // The precision of 2 pads the minutes with a zero, so 5 is written as "05".
      std::snprintf(Buf, sizeof Buf, "%.2lld", static_cast<long long>(std::trunc(Minutes)));
      Value = Whole + Degree + Buf + "'";
      // "10*10*" has six characters, so a longer text here is the format with seconds.
      if (TextFormat.size() > 6) {
        AnsiString Sec = Fixed(Seconds, TextPrecision);
        // A point in second place means a single digit before it: "7.5" becomes "07.5".
        if (Sec.size() > 1 && Sec[1] == '.') Sec.insert(0, "0");
        Value += Sec + "''";
      }
    } else {
      Value = Whole + Degree;
    }
  }
  return AnsiString(TextPrefix) + Value + AnsiString(TextSuffix);
}

AnsiString DistanceToFormattedString(double TextValue, std::string_view TextFormat, TDimensionUnit TextDimensionUnit,
                                     Integer TextPrecision, std::string_view TextPrefix, std::string_view TextSuffix,
                                     TUnit DisplayUnit, TDimensionKind DimensionKind, bool UseTTFonts) {
  // Rounding to a coordinate first means that a distance beyond 32 bits raises here, whatever unit
  // is asked for.
  Integer C = RoundCoord(TextValue);
  if (TextDimensionUnit == eAutomaticUnit) TextDimensionUnit = DisplayUnit == eImperial ? eMils : eMillimeters;
  double V = 0;
  const char* UnitText = "";
  switch (TextDimensionUnit) {
    case eMils:
      // The value already carries the rounding of the digit settings, so a larger TextPrecision
      // just adds zeros.
      V = CoordToMils(C);
      UnitText = "mil";
      break;
    case eInches:
      V = CoordToMils(C) / 1000;
      UnitText = "in";
      break;
    case eMillimeters:
      V = CoordToMMs(C);
      UnitText = "mm";
      break;
    case eCentimeters:
      V = CoordToMMs(C) / 10;
      UnitText = "cm";
      break;
    default: break;
  }
  AnsiString Value;
  // The "mil" in a format is a placeholder for the actual unit: 1000000 in millimetres with "10
  // (mil)" and precision 2 gives "2.54 (mm)". An unknown format leaves the value empty.
  if (TextFormat == "10") Value = Fixed(V, TextPrecision);
  else if (TextFormat == "10mil") Value = Fixed(V, TextPrecision) + UnitText;
  else if (TextFormat == "10 (mil)") Value = Fixed(V, TextPrecision) + " (" + UnitText + ")";

  AnsiString Prefix(TextPrefix);
  if (DimensionKind == eLinearDiameterDimension || DimensionKind == eRadialDiameterDimension) {
    if (IsLocaleLanguageAsian() && UseTTFonts) {
      // Character positions count characters, not the bytes of their UTF-8 form.
      WideString Given = Utf8ToWide(TextPrefix);
      // A first character up to 248 is replaced together with the one after it, so "ø 5x" becomes
      // "Φ 5x". A prefix starting above 248, such as one with Φ already, is kept whole.
      if (Given.empty() || Given[0] <= 248) {
        Prefix = CodePageProvider().FromWide(u"\u03A6") + " ";
        if (Given.size() > 1)
          Prefix += WideToUtf8(std::u16string_view(Given).substr(std::min<size_t>(2, Given.size())));
      }
    } else {
      // In this case the diameter sign replaces the given prefix entirely.
      Prefix = Cp1252Char(248) + " ";
    }
  }
  return Prefix + Value + AnsiString(TextSuffix);
}

}  // namespace qw
