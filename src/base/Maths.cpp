/*
 * Rounds doubles, compares them with a tolerance, evaluates polynomials, and computes statistics,
 * depreciation and annuities, keeping no state between calls. The payment functions share one
 * balance, PresentValue * Compound + Payment * A + FutureValue = 0, with A and Compound as Annuity
 * yields them, and solve it for different unknowns; money paid and money received therefore carry
 * opposite signs. The two rate searches use Newton's method and raise EInvalidArgument when it
 * does not converge.
 */
#include "base/Maths.h"

#include <algorithm>
#include <cmath>

#include "base/Exceptions.h"

namespace qw {

namespace {

constexpr double cResolution = 1e-15;  // the relative resolution of a double's comparisons

void NeedData(std::span<const double> Data) {
  if (Data.empty()) throw EInvalidArgument("Invalid argument");
}
double Power10(Integer Digit) { return std::pow(10.0, Digit); }

/// The annuity factor of N periods at rate R and (1 + R)^N.
double Annuity(double R, Integer N, TPaymentTime When, double& Compound) {
  if (R == 0) {
    Compound = 1;
    return N;
  }
  if (R <= -1) throw EInvalidArgument("Invalid argument");
  // log1p and expm1 keep the digits that (1 + R)^N - 1 would lose for a small R. For R 0.1 and N
  // 2, Compound is 1.21 and A is 2.1, or 2.31 with payments at the start.
  Compound = std::exp(N * std::log1p(R));
  double A = std::expm1(N * std::log1p(R)) / R;
  if (When == TPaymentTime::StartOfPeriod) A *= 1 + R;
  return A;
}

}  // namespace

// Digit is a power of ten, so -2 rounds to hundredths. In the default rounding mode ties go to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RoundTo(double Value, Integer Digit) {
  const double Factor = Power10(Digit);
  return std::nearbyint(Value / Factor) * Factor;
}
// Ties go away from zero: 2.5 gives 3 and -2.5 gives -3.
double SimpleRoundTo(double Value, Integer Digit) {
  const double Factor = Power10(Digit);
  return (Value < 0 ? std::trunc(Value / Factor - 0.5) : std::trunc(Value / Factor + 0.5)) * Factor;
}
bool SameValue(double A, double B, double Epsilon) {
  // Scales with the smaller magnitude, about 1e-12 near 1000, but does not drop below 1e-15, so
  // values around zero can still match.
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * cResolution, cResolution);
  return std::fabs(A - B) <= Epsilon;
}
Integer CompareValue(double A, double B, double Epsilon) {
  if (SameValue(A, B, Epsilon)) return 0;
  return A < B ? -1 : 1;
}
bool IsZero(double A, double Epsilon) { return std::fabs(A) <= (Epsilon == 0 ? cResolution * 1000 : Epsilon); }

double Poly(double X, std::span<const double> Coefficients) {
  double R = 0;
  // Horner's scheme from the highest power down; Coefficients[0] is the constant. Coefficients 1,
  // 2, 3 at X 2 run 3, 8, 17.
  for (size_t I = Coefficients.size(); I-- > 0;) R = R * X + Coefficients[I];
  return R;
}
double Sum(std::span<const double> Data) {
  double S = 0;
  for (double D : Data) S += D;
  return S;
}
double SumOfSquares(std::span<const double> Data) {
  double S = 0;
  for (double D : Data) S += D * D;
  return S;
}
double Mean(std::span<const double> Data) {
  NeedData(Data);
  return Sum(Data) / double(Data.size());
}
double MinValue(std::span<const double> Data) {
  NeedData(Data);
  return *std::min_element(Data.begin(), Data.end());
}
double MaxValue(std::span<const double> Data) {
  NeedData(Data);
  return *std::max_element(Data.begin(), Data.end());
}
double TotalVariance(std::span<const double> Data) {
  if (Data.size() < 2) return 0;
  const double M = Mean(Data);
  double S = 0;
  for (double D : Data) S += (D - M) * (D - M);
  return S;
}
// Divides by one less than the count: 1, 2, 3, 4 has a total of 5 and a variance of 5/3, where
// PopnVariance gives 1.25.
double Variance(std::span<const double> Data) {
  return Data.size() < 2 ? 0 : TotalVariance(Data) / double(Data.size() - 1);
}
double StdDev(std::span<const double> Data) { return std::sqrt(Variance(Data)); }
double PopnVariance(std::span<const double> Data) {
  return Data.empty() ? 0 : TotalVariance(Data) / double(Data.size());
}
double PopnStdDev(std::span<const double> Data) { return std::sqrt(PopnVariance(Data)); }
double Norm(std::span<const double> Data) { return std::sqrt(SumOfSquares(Data)); }
void MomentSkewKurtosis(std::span<const double> Data, double& M1, double& M2, double& M3, double& M4, double& Skew,
                        double& Kurtosis) {
  M1 = Mean(Data);
  M2 = M3 = M4 = 0;
  for (double D : Data) {
    const double X = D - M1, X2 = X * X;
    M2 += X2;
    M3 += X2 * X;
    M4 += X2 * X2;
  }
  const double N = double(Data.size());
  M2 /= N;
  M3 /= N;
  M4 /= N;
  Skew = M2 > 0 ? M3 / (M2 * std::sqrt(M2)) : 0;
  Kurtosis = M2 > 0 ? M4 / (M2 * M2) : 0;
}

double SLNDepreciation(double Cost, double Salvage, Integer Life) {
  if (Life <= 0) throw EInvalidArgument("Invalid argument");
  return (Cost - Salvage) / Life;
}
double SYDDepreciation(double Cost, double Salvage, Integer Life, Integer Period) {
  if (Life <= 0 || Period <= 0 || Period > Life) throw EInvalidArgument("Invalid argument");
  return (Cost - Salvage) * (Life - Period + 1) * 2 / (double(Life) * (Life + 1));
}
double DoubleDecliningBalance(double Cost, double Salvage, Integer Life, Integer Period) {
  if (Period < 1 || Life < Period || Cost <= Salvage) return 0;
  // The rate 2 / Life would reach 1 or more here, so the first period takes everything.
  if (Life <= 2) return Period == 1 ? Cost - Salvage : 0;
  const double Factor = 2.0 / Life;
  const double Left = Cost * std::pow(1 - Factor, Period - 1);
  // Stops at the salvage value: 1000 down to 100 over 5 periods gives 400, 240, 144, 86.4 and then
  // 29.6 rather than 51.84.
  return std::max(0.0, std::min(Factor * Left, Left - Salvage));
}
double FutureValue(double Rate, Integer NPeriods, double Payment, double PresentValue, TPaymentTime When) {
  double Compound;
  const double A = Annuity(Rate, NPeriods, When, Compound);
  return -Payment * A - PresentValue * Compound;
}
double PresentValue(double Rate, Integer NPeriods, double Payment, double FutureValue, TPaymentTime When) {
  double Compound;
  const double A = Annuity(Rate, NPeriods, When, Compound);
  return (-Payment * A - FutureValue) / Compound;
}
double Payment(double Rate, Integer NPeriods, double PresentValue, double FutureValue, TPaymentTime When) {
  double Compound;
  const double A = Annuity(Rate, NPeriods, When, Compound);
  if (A == 0) throw EInvalidArgument("Invalid argument");
  return -(PresentValue * Compound + FutureValue) / A;
}
double InterestPayment(double Rate, Integer Period, Integer NPeriods, double PresentValue, double FutureValue,
                       TPaymentTime When) {
  if (Period < 1 || Period > NPeriods) throw EInvalidArgument("Invalid argument");
  if (When == TPaymentTime::StartOfPeriod && Period == 1) return 0;
  const double Pmt = Payment(Rate, NPeriods, PresentValue, FutureValue, When);
  // The interest of a period is the rate on what is owed at its start.
  const double Owed = qw::FutureValue(Rate, Period - 1, Pmt, PresentValue, When);
  // For 1000 at 0.1 over 2 periods the payment is -576.19 and Owed is -1000, then -523.81, so the
  // interest is -100, then -52.38, with the sign of the payment.
  const double I = Owed * Rate;
  // With payments at the start, Owed already includes the interest run up since the previous
  // payment; dividing takes it back to the balance that earned it.
  return When == TPaymentTime::StartOfPeriod ? I / (1 + Rate) : I;
}
double PeriodPayment(double Rate, Integer Period, Integer NPeriods, double PresentValue, double FutureValue,
                     TPaymentTime When) {
  return Payment(Rate, NPeriods, PresentValue, FutureValue, When) -
         InterestPayment(Rate, Period, NPeriods, PresentValue, FutureValue, When);
}
double NumberOfPeriods(double Rate, double Payment, double PresentValue, double FutureValue, TPaymentTime When) {
  if (Rate <= -1) throw EInvalidArgument("Invalid argument");
  if (Rate == 0) {
    if (Payment == 0) throw EInvalidArgument("Invalid argument");
    return -(PresentValue + FutureValue) / Payment;
  }
  const double T = Payment * (When == TPaymentTime::StartOfPeriod ? 1 + Rate : 1) / Rate;
  // Solving the balance for the compound factor gives Q = (1 + Rate)^N, so N is a ratio of
  // logarithms and may be fractional.
  const double Q = (T - FutureValue) / (T + PresentValue);
  // Written as a negation so that a NaN is refused too.
  if (!(Q > 0)) throw EInvalidArgument("Invalid argument");
  return std::log(Q) / std::log1p(Rate);
}
double InterestRate(Integer NPeriods, double Payment, double PresentValue, double FutureValue, TPaymentTime When) {
  if (NPeriods <= 0) throw EInvalidArgument("Invalid argument");
  // Newton's method on the balance of the annuity, its slope taken numerically.
  auto Balance = [&](double R) { return qw::FutureValue(R, NPeriods, Payment, PresentValue, When) - FutureValue; };
  double R = 0.1;
  for (int I = 0; I < 100; ++I) {
    const double F = Balance(R), H = std::max(1e-7, std::fabs(R) * 1e-7);
    const double Slope = (Balance(R + H) - F) / H;
    if (Slope == 0 || !std::isfinite(Slope)) break;
    const double Next = R - F / Slope;
    // Annuity accepts no rate at or below -1, so the search gives up and falls through to the
    // throw.
    if (Next <= -1) break;
    if (std::fabs(Next - R) < 1e-12) return Next;
    R = Next;
  }
  throw EInvalidArgument("Invalid argument");
}
double NetPresentValue(double Rate, std::span<const double> CashFlows, TPaymentTime When) {
  if (Rate <= -1) throw EInvalidArgument("Invalid argument");
  const double Discount = 1 / (1 + Rate);
  // Flow K is discounted K times, flow 0 not at all; with EndOfPeriod all get one more. Flows 100
  // and 100 at 0.1 give 190.91 or 173.55.
  const double V = Poly(Discount, CashFlows);
  return When == TPaymentTime::EndOfPeriod ? V * Discount : V;
}
double InternalRateOfReturn(double Guess, std::span<const double> CashFlows) {
  NeedData(CashFlows);
  // Newton's method on the present value of the flows, its derivative exact.
  double R = Guess;
  for (int I = 0; I < 100; ++I) {
    if (R <= -1) break;
    double F = 0, D = 0, Factor = 1;
    for (size_t K = 0; K < CashFlows.size(); ++K) {
      F += CashFlows[K] * Factor;
      // Factor is (1 + R)^-K, whose derivative is -K * Factor / (1 + R). Flows -100 and 110 from a
      // guess of 0 step to 0.0909 and settle at 0.1.
      D -= double(K) * CashFlows[K] * Factor / (1 + R);
      Factor /= 1 + R;
    }
    if (D == 0) break;
    const double Next = R - F / D;
    if (std::fabs(Next - R) < 1e-12) return Next;
    R = Next;
  }
  throw EInvalidArgument("Invalid argument");
}

}  // namespace qw
