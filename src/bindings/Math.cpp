// The maths unit for scripts: trigonometry, angle units, hyperbolic functions, logarithms and
// powers, statistics over arrays, tests and ranges, financial functions and the floating-point
// unit's settings.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "base/Maths.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/FloatChecks.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;
using TWhen = TPaymentTime;

// The conversions between angle units and ArcCot at zero use this value. It is pi rounded to a
// double, so results carry that rounding: DegToRad(180) gives this number and not pi itself.
constexpr double cPi = std::numbers::pi;

/// A script's array argument (an array, or one value) as numbers.
std::vector<double> Numbers(const Variant& Value) {
  // A script may pass a variable by reference. Following the reference first lets the tests below
  // see the array or number itself and not the reference around it.
  const Variant& V = DerefVariant(Value);
  std::vector<double> Out;
  // One value counts as a list of one, so Sum(5) works like Sum of an array holding 5. Empty and
  // Null count as no value and give an empty list, which each caller has to be ready for.
  if (!VarIsArray(V)) {
    if (V.Type() != varEmpty && V.Type() != varNull) Out.push_back(V.AsDouble());
    return Out;
  }
  // The bounds come from the array because a script array need not start at 0: bounds 1 to 3 give
  // three numbers, with element 1 at Out[0]. When the high bound is below the low one the loop
  // does not run and the list stays empty. Unlike the single value above, empty elements are not
  // skipped but go through AsDouble, so the positions of the others do not shift. That matters to
  // callers for which the place in the list has a meaning, such as Poly and the cash flows.
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I)
    Out.push_back(VarArrayGet(V, {I}).AsDouble());
  return Out;
}
// Makes a script routine out of a statistic that works on a span. The statistic is a template
// argument, so each use, such as OfArray<&Mean>, is a separate plain function whose address the
// table can take. It fits functions that need the numbers alone; those with more arguments or
// results have lambdas of their own in the table.
template <double (*F)(std::span<const double>)>
double OfArray(const Variant& Data) {
  // The list is a temporary that lives until the end of this statement, so the span stays valid
  // while F runs, and F must not keep it. An empty list is passed on unchanged, which leaves the
  // answer for no data to F.
  return F(Numbers(Data));
}

// Ceil and Floor use this to bring a rounded double into an Integer.
Integer CheckedInteger(double X) {
  // The test has to come before the cast, because converting a double that does not fit is
  // undefined in C++. NaN needs the isfinite part, as every comparison with it is false and the
  // range test alone would let it through. Ceil(2147483646.5) gives 2147483647 and passes;
  // Ceil(2147483647.5) gives 2147483648 and raises.
  if (!std::isfinite(X) || std::fabs(X) > 2147483647.0) throw EInvalidOp("Invalid floating point operation");
  // The cast drops a fraction, but the callers have already rounded, so none is left. The rounding
  // must stay with them: Floor(-1.5) is -2, while a bare cast would give -1.
  return Integer(X);
}

// One generator serves RandG, RandomRange and RandomFrom, so a draw by one of them moves the
// sequence on for the others. Its state changes without a lock, so draws belong on one thread.
std::mt19937& Generator() {
  // Seeded once, at the first draw, from the system's random source; sequences therefore differ
  // from run to run, and no entry in the table sets a seed.
  static std::mt19937 G(std::random_device{}());
  return G;
}
// Gives a number from 0 to N - 1, each equally likely: N = 6 gives 0 to 5. Zero or a negative N
// gives 0 without a draw, because the distribution requires its lower bound not to exceed its
// upper one, and N = 0 would ask for 0 to -1.
Integer RandomBelow(Integer N) { return N <= 0 ? 0 : std::uniform_int_distribution<Integer>(0, N - 1)(Generator()); }

/// The floating-point unit's settings as scripts set them: kept for the script to read back; the
/// arithmetic of the process keeps its own (round to nearest, every exception checked by the
/// routines that can raise it).
struct TFpuSettings {
  // The numbers are those of the rm constants in the table, 0 to 3.
  Integer RoundMode = 0;                                       // rmNearest
  // The numbers are those of the pm constants in the table, 0 to 3.
  Integer PrecisionMode = 3;                                   // pmExtended
  // Bit n stands for the exception whose ex constant is n. Bits 1, 4 and 5 make 2 + 16 + 32, so
  // GetExceptionMask returns 50 until a script sets something else.
  Cardinal ExceptionMask = (1u << 1) | (1u << 4) | (1u << 5);  // denormalized, underflow, precision
};
// The reference is not const, as the setters in the table and ResetMathSettings write through it.
// There is one set of settings for the process, so what one script sets, the next one reads until
// a reset.
TFpuSettings& Fpu() {
  // Starts with the member defaults above at the first use.
  static TFpuSettings S;
  return S;
}
// The script's setters return the setting that was in force before, so a script can put it back
// later. After a reset SetRoundMode(2) returns 0, and GetRoundMode then gives 2.
Integer Swap(Integer& Field, Integer New) { return std::exchange(Field, New); }

// The plus sign before a lambda turns it into a plain function pointer, which can be a template
// argument. Parameters are matched by place, so a lambda and its declaration text must list them
// in the same order. Most results go through Checked together with the arguments they were
// computed from. Reciprocal functions are built on the basic ones: ArcSec(2) is the arc cosine of
// 1/2, about 1.0472. ArcCot treats 0 apart, since 1/X has no finite value there, and returns half
// of pi.
const TEntry cEntries[] = {
    // Trigonometry, angle units, reciprocal and hyperbolic functions, logarithms
    Routine<+[](Extended X) { return Checked(std::acos(X), {X}); }>("ArcCos", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::asin(X), {X}); }>("ArcSin", "function(const X: Extended): Extended"),
    Routine<+[](Extended Y, Extended X) {
      // Y comes first, in the script as in std::atan2. The signs of both choose the quadrant: Y =
      // 1 and X = -1 give three quarters of pi, where the arc tangent of the quotient -1 would
      // give minus a quarter of pi.
      return Checked(std::atan2(Y, X), {Y, X});
    }>("ArcTan2", "function(const Y: Extended; const X: Extended): Extended"),
    Routine<+[](Extended T, Extended& S, Extended& C) {
      // One check covers both results: sine and cosine are finite for every finite angle and NaN
      // for the rest. The sine goes first, so if the check raises, neither variable of the script
      // has been changed.
      S = Checked(std::sin(T), {T});
      C = std::cos(T);
    }>("SinCos", "procedure(const Theta: Extended; var Sin: Extended; var Cos: Extended)"),
    Routine<+[](Extended X) { return Checked(std::tan(X), {X}); }>("Tan", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::tan(X), {X}); }>("Cotan",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::cos(X), {X}); }>("Secant",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::sin(X), {X}); }>("Cosecant",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X, Extended Y) {
      // std::hypot avoids overflow on the way: sides of 3e200 and 4e200 give 5e200, although their
      // squares do not fit a double.
      return Checked(std::hypot(X, Y), {X, Y});
    }>("Hypot", "function(const X: Extended; const Y: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * (180 / cPi), {X}); }>("RadToDeg",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * (200 / cPi), {X}); }>("RadToGrad",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X / (2 * cPi), {X}); }>("RadToCycle",
                                                                     "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * (cPi / 180), {X}); }>("DegToRad",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * (200.0 / 180), {X}); }>("DegToGrad",
                                                                         "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X / 360, {X}); }>("DegToCycle", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * (cPi / 200), {X}); }>("GradToRad",
                                                                       "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * (180.0 / 200), {X}); }>("GradToDeg",
                                                                         "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X / 400, {X}); }>("GradToCycle", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * 2 * cPi, {X}); }>("CycleToRad",
                                                                   "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * 360, {X}); }>("CycleToDeg", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X * 400, {X}); }>("CycleToGrad", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::tan(X), {X}); }>("Cot", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::cos(X), {X}); }>("Sec", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::sin(X), {X}); }>("Csc", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::cosh(X), {X}); }>("Cosh", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::sinh(X), {X}); }>("Sinh", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::tanh(X), {X}); }>("Tanh", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::tanh(X), {X}); }>("CotH",
                                                                        "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::cosh(X), {X}); }>("SecH",
                                                                        "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(1 / std::sinh(X), {X}); }>("CscH",
                                                                        "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(X == 0 ? cPi / 2 : std::atan(1 / X), {X}); }>(
        "ArcCot", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::acos(1 / X), {X}); }>("ArcSec",
                                                                        "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::asin(1 / X), {X}); }>("ArcCsc",
                                                                        "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::acosh(X), {X}); }>("ArcCosh",
                                                                     "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::asinh(X), {X}); }>("ArcSinh",
                                                                     "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::atanh(X), {X}); }>("ArcTanh",
                                                                     "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::atanh(1 / X), {X}); }>("ArcCotH",
                                                                         "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::acosh(1 / X), {X}); }>("ArcSecH",
                                                                         "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::asinh(1 / X), {X}); }>("ArcCscH",
                                                                         "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::log1p(X), {X}); }>("LnXP1", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::log10(X), {X}); }>("Log10", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::log2(X), {X}); }>("Log2", "function(const X: Extended): Extended"),
    Routine<+[](Extended B, Extended X) {
      // Divides natural logarithms, so LogN(2, 8) is 3 up to rounding. Base 1 has the logarithm 0
      // and makes the quotient infinite, or NaN when X is 1 too; that is why the base is handed to
      // Checked along with X.
      return Checked(std::log(X) / std::log(B), {B, X});
    }>("LogN", "function(const Base: Extended; const X: Extended): Extended"),
    // Powers, Ceil and Floor
    Routine<+[](Extended B, Integer E) {
      // The exponent is converted only so that the list of arguments has one type; a double holds
      // every 32-bit integer exactly. A negative exponent gives the reciprocal, as IntPower(2, -3)
      // = 0.125, and exponent 0 gives 1 even for base 0.
      return Checked(std::pow(B, E), {B, double(E)});
    }>("IntPower", "function(const Base: Extended; const Exponent: Integer): Extended"),
    Routine<+[](Extended B, Extended E) {
      // std::pow gives NaN for a negative base with a fractional exponent, so Power(-8, 0.5) has
      // no real result, while Power(-2, 3) is -8.
      return Checked(std::pow(B, E), {B, E});
    }>("Power", "function(const Base: Extended; const Exponent: Extended): Extended"),
    Routine<+[](Extended X, Extended& M, Integer& E) {
      // std::frexp writes through a pointer to int, so the exponent lands in a local first and is
      // then copied to the script's variable.
      int Exp = 0;
      // The mantissa's size is at least 0.5 and below 1, and it keeps the sign of X: 8 gives 0.5
      // and exponent 4. Zero gives 0 and 0. Ldexp undoes the split, as 0.5 times 2 to the 4th is 8
      // again.
      M = std::frexp(X, &Exp);
      E = Exp;
    }>("Frexp", "procedure(const X: Extended; var Mantissa: Extended; var Exponent: Integer)"),
    Routine<+[](Extended X, Integer P) { return Checked(std::ldexp(X, P), {X}); }>(
        "Ldexp", "function(const X: Extended; const P: Integer): Extended"),
    Routine<+[](Extended X) { return CheckedInteger(std::ceil(X)); }>("Ceil", "function(const X: Extended): Integer"),
    Routine<+[](Extended X) { return CheckedInteger(std::floor(X)); }>("Floor", "function(const X: Extended): Integer"),
    Routine<+[](Extended X, const Variant& C) { return Poly(X, Numbers(C)); }>(
        "Poly", "function(const X: Extended; const Coefficients: array of Double): Extended"),
    // Statistics
    Routine<&OfArray<&Mean>>("Mean", "function(const Data: array of Double): Extended"),
    Routine<&OfArray<&Sum>>("Sum", "function(const Data: array of Double): Extended"),
    Routine<&OfArray<&SumOfSquares>>("SumOfSquares", "function(const Data: array of Double): Extended"),
    Routine<+[](const Variant& Data, Extended& S, Extended& Q) {
      // The array is converted once for both results. An element that cannot be read as a number
      // raises here, before either variable of the script is written. The numbers 1, 2 and 3 give
      // a sum of 6 and a sum of squares of 14.
      const std::vector<double> D = Numbers(Data);
      S = Sum(D);
      Q = SumOfSquares(D);
    }>("SumsAndSquares", "procedure(const Data: array of Double; var Sum: Extended; var SumOfSquares: Extended)"),
    Routine<&OfArray<&MinValue>>("MinValue", "function(const Data: array of Double): Double"),
    Routine<+[](Integer A, Integer B) { return std::min(A, B); }>(
        "Min", "function(const A: Integer; const B: Integer): Integer"),
    Routine<&OfArray<&MaxValue>>("MaxValue", "function(const Data: array of Double): Double"),
    Routine<+[](Integer A, Integer B) { return std::max(A, B); }>(
        "Max", "function(const A: Integer; const B: Integer): Integer"),
    Routine<&OfArray<&StdDev>>("StdDev", "function(const Data: array of Double): Extended"),
    Routine<+[](const Variant& Data, Extended& M, Extended& S) {
      // Both results come from the same converted list and from the same functions as the Mean and
      // StdDev entries, so a script gets equal numbers whichever way it asks.
      const std::vector<double> D = Numbers(Data);
      M = Mean(D);
      S = StdDev(D);
    }>("MeanAndStdDev", "procedure(const Data: array of Double; var Mean: Extended; var StdDev: Extended)"),
    Routine<&OfArray<&PopnStdDev>>("PopnStdDev", "function(const Data: array of Double): Extended"),
    Routine<&OfArray<&Variance>>("Variance", "function(const Data: array of Double): Extended"),
    Routine<&OfArray<&PopnVariance>>("PopnVariance", "function(const Data: array of Double): Extended"),
    Routine<&OfArray<&TotalVariance>>("TotalVariance", "function(const Data: array of Double): Extended"),
    Routine<&OfArray<&Norm>>("Norm", "function(const Data: array of Double): Extended"),
    Routine<+[](const Variant& Data, Extended& M1, Extended& M2, Extended& M3, Extended& M4, Extended& Skew,
                Extended& Kurtosis) { MomentSkewKurtosis(Numbers(Data), M1, M2, M3, M4, Skew, Kurtosis); }>(
        "MomentSkewKurtosis",
        "procedure(const Data: array of Double; var M1: Extended; var M2: Extended; "
        "var M3: Extended; var M4: Extended; var Skew: Extended; var Kurtosis: Extended)"),
    Routine<+[](Extended Mean, Extended StdDev) {
      // A new distribution is made for each call. A normal distribution may hold back a second
      // number for its next use; here that is dropped, so one call's mean and deviation cannot
      // affect another's result.
      return std::normal_distribution<double>(Mean, StdDev)(Generator());
    }>("RandG", "function(Mean: Extended; StdDev: Extended): Extended"),
    // Tests, comparison and ranges
    Routine<+[](double V) { return std::isnan(V); }>("IsNan", "function(const AValue: Double): Boolean"),
    Routine<+[](double V) { return std::isinf(V); }>("IsInfinite", "function(const AValue: Double): Boolean"),
    Routine<+[](Integer V) { return (V > 0) - (V < 0); }>("Sign", "function(const AValue: Integer): TValueSign"),
    Routine<+[](Extended A, Extended B, Extended E) { return CompareValue(A, B, E); }>(
        "CompareValue", "function(const A: Extended; const B: Extended; Epsilon: Extended): TValueRelationship"),
    Routine<+[](Extended A, Extended B, Extended E) { return SameValue(A, B, E); }>(
        "SameValue", "function(const A: Extended; const B: Extended; Epsilon: Extended): Boolean"),
    Routine<+[](Extended A, Extended E) { return IsZero(A, E); }>(
        "IsZero", "function(const A: Extended; Epsilon: Extended): Boolean"),
    Routine<+[](bool V, Integer T, Integer F) { return V ? T : F; }>(
        "IfThen", "function(AValue: Boolean; const ATrue: Integer; const AFalse: Integer): Integer"),
    Routine<+[](Integer From, Integer To) {
      // The lower end can be drawn and the upper one cannot, whichever order they come in:
      // RandomRange(1, 7) and RandomRange(7, 1) both give 1 to 6. Equal ends give that value,
      // since RandomBelow(0) is 0.
      return (From > To) ? RandomBelow(From - To) + To : RandomBelow(To - From) + From;
    }>("RandomRange", "function(const AFrom: Integer; const ATo: Integer): Integer"),
    Routine<+[](const Variant& Values) {
      const std::vector<double> V = Numbers(Values);
      // Needed before the draw: RandomBelow(0) returns 0, and element 0 of an empty list does not
      // exist.
      if (V.empty()) throw EInvalidArgument("Invalid argument");
      // The elements were read as doubles, and the result is cut to an Integer towards zero, so an
      // element of 2.9 comes back as 2.
      return Integer(V[size_t(RandomBelow(Integer(V.size())))]);
    }>("RandomFrom", "function(const AValues: array of Integer): Integer"),
    Routine<+[](Integer V, Integer Lo, Integer Hi) { return V >= Lo && V <= Hi; }>(
        "InRange", "function(const AValue: Integer; const AMin: Integer; const AMax: Integer): Boolean"),
    Routine<+[](Integer V, Integer Lo, Integer Hi) { return std::min(std::max(V, Lo), Hi); }>(
        "EnsureRange", "function(const AValue: Integer; const AMin: Integer; const AMax: Integer): Integer"),
    Routine<+[](Cardinal Dividend, Word Divisor, Word& Result, Word& Remainder) {
      // Integer division by zero is undefined in C++, so it is turned into the script's error
      // before either result is written.
      if (Divisor == 0) throw EDivByZero("Division by zero");
      // The quotient keeps its low 16 bits only: 100000 divided by 1 gives 34464. The remainder on
      // the next line always fits, being smaller than a divisor that is itself a Word.
      Result = Word(Dividend / Divisor);
      Remainder = Word(Dividend % Divisor);
    }>("DivMod", "procedure(Dividend: Cardinal; Divisor: Word; var Result: Word; var Remainder: Word)"),
    Routine<+[](double V, Integer Digit) { return RoundTo(V, Digit); }>(
        "RoundTo", "function(const AValue: Double; const ADigit: TRoundToRange): Double"),
    RoutineByCount<+[](double V, Integer Digit) { return SimpleRoundTo(V, Digit); }, -2>(
        "SimpleRoundTo", "function(const AValue: Double; const ADigit: TRoundToRange): Double"),
    // Financial
    Routine<&DoubleDecliningBalance>(
        "DoubleDecliningBalance",
        "function(const Cost: Extended; const Salvage: Extended; Life: Integer; Period: Integer): Extended"),
    Routine<&FutureValue>("FutureValue",
                          "function(const Rate: Extended; NPeriods: Integer; const Payment: Extended; "
                          "const PresentValue: Extended; PaymentTime: TPaymentTime): Extended"),
    Routine<&InterestPayment>("InterestPayment",
                              "function(const Rate: Extended; Period: Integer; NPeriods: Integer; "
                              "const PresentValue: Extended; const FutureValue: Extended; "
                              "PaymentTime: TPaymentTime): Extended"),
    Routine<&InterestRate>("InterestRate",
                           "function(NPeriods: Integer; const Payment: Extended; const PresentValue: "
                           "Extended; const FutureValue: Extended; PaymentTime: TPaymentTime): Extended"),
    Routine<+[](Extended Guess, const Variant& Flows) { return InternalRateOfReturn(Guess, Numbers(Flows)); }>(
        "InternalRateOfReturn", "function(const Guess: Extended; const CashFlows: array of Double): Extended"),
    Routine<&NumberOfPeriods>("NumberOfPeriods",
                              "function(const Rate: Extended; Payment: Extended; const PresentValue: "
                              "Extended; const FutureValue: Extended; PaymentTime: TPaymentTime): Extended"),
    Routine<+[](Extended Rate, const Variant& Flows, TWhen When) {
      // The lambda is there only to turn the script's array into numbers; financial functions
      // without an array are bound directly by their address. The flows keep the order they have
      // in the array.
      return NetPresentValue(Rate, Numbers(Flows), When);
    }>("NetPresentValue",
       "function(const Rate: Extended; const CashFlows: array of Double; PaymentTime: TPaymentTime): Extended"),
    Routine<&Payment>("Payment",
                      "function(Rate: Extended; NPeriods: Integer; const PresentValue: Extended; "
                      "const FutureValue: Extended; PaymentTime: TPaymentTime): Extended"),
    Routine<&PeriodPayment>("PeriodPayment",
                            "function(const Rate: Extended; Period: Integer; NPeriods: Integer; "
                            "const PresentValue: Extended; const FutureValue: Extended; "
                            "PaymentTime: TPaymentTime): Extended"),
    Routine<&PresentValue>("PresentValue",
                           "function(const Rate: Extended; NPeriods: Integer; const Payment: Extended; "
                           "const FutureValue: Extended; PaymentTime: TPaymentTime): Extended"),
    Routine<&SLNDepreciation>("SLNDepreciation",
                              "function(const Cost: Extended; const Salvage: Extended; Life: Integer): Extended"),
    Routine<&SYDDepreciation>(
        "SYDDepreciation",
        "function(const Cost: Extended; const Salvage: Extended; Life: Integer; Period: Integer): Extended"),
    // The floating-point unit
    Routine<+[]() { return Fpu().RoundMode; }>("GetRoundMode", "function: TFPURoundingMode"),
    Routine<+[](Integer M) { return Swap(Fpu().RoundMode, M & 3); }>(
        "SetRoundMode", "function(const RoundMode: TFPURoundingMode): TFPURoundingMode"),
    Routine<+[]() { return Fpu().PrecisionMode; }>("GetPrecisionMode", "function: TFPUPrecisionMode"),
    Routine<+[](Integer M) { return Swap(Fpu().PrecisionMode, M & 3); }>(
        "SetPrecisionMode", "function(const Precision: TFPUPrecisionMode): TFPUPrecisionMode"),
    Routine<+[]() { return Integer(Fpu().ExceptionMask); }>("GetExceptionMask", "function: TFPUExceptionMask"),
    Routine<+[](const Variant& Mask) { return Integer(std::exchange(Fpu().ExceptionMask, SetBits(Mask) & 0x3F)); }>(
        "SetExceptionMask", "function(const Mask: TFPUExceptionMask): TFPUExceptionMask"),
    RoutineByCount<+[](bool) { std::feclearexcept(FE_ALL_EXCEPT); }, true>("ClearExceptions",
                                                                           "procedure(RaisePending: Boolean)"),

    Class<EInvalidArgument>(),

    RealConstant("MinSingle", 1.5e-45),
    RealConstant("MaxSingle", 3.4e+38),
    RealConstant("MinDouble", 5.0e-324),
    RealConstant("MaxDouble", 1.7e+308),
    RealConstant("MinExtended", 0),  // 3.4E-4932 is below a double
    RealConstant("MinComp", -9223372036854775807.0),
    RealConstant("MaxComp", 9223372036854775807.0),
    RealConstant("NaN", -std::numeric_limits<double>::quiet_NaN()),
    RealConstant("Infinity", HUGE_VAL),
    RealConstant("NegInfinity", -HUGE_VAL),
    TypedConstant("NegativeValue", -1, varShortInt),
    Constant("ZeroValue", 0),
    TypedConstant("PositiveValue", 1, varShortInt),
    Constant("ptEndOfPeriod", 0),
    Constant("ptStartOfPeriod", 1),
    Constant("rmNearest", 0),
    Constant("rmDown", 1),
    Constant("rmUp", 2),
    Constant("rmTruncate", 3),
    Constant("pmSingle", 0),
    Constant("pmReserved", 1),
    Constant("pmDouble", 2),
    Constant("pmExtended", 3),
    Constant("exInvalidOp", 0),
    Constant("exDenormalized", 1),
    Constant("exZeroDivide", 2),
    Constant("exOverflow", 3),
    Constant("exUnderflow", 4),
    Constant("exPrecision", 5),
};

}  // namespace

// Puts the three settings back to their defaults. It is not in the table, so scripts cannot call
// it; being outside the unnamed namespace, it is there for other C++ code. The random generator is
// separate and carries on with its sequence.
void ResetMathSettings() { Fpu() = TFpuSettings(); }

// The reference stays valid to the end of the program, and callers share the one unit. Resetting
// the settings above does not affect it.
const bind::TUnit& Math_2007() {
  // The unit is made at the first call; the settings and the generator are separate statics that
  // start at their own first use.
  static const bind::TUnit Unit{"Math_2007", cEntries};
  return Unit;
}

}  // namespace qw
