// The numeric routines beyond the C++ library's: rounding to a power of ten, statistics over a
// run of values, and the financial functions of annuities and cash flows.
#pragma once

#include <span>

#include "base/Types.h"

namespace qw {

enum class TPaymentTime : Byte { EndOfPeriod, StartOfPeriod };

/// Value rounded to the multiple of 10^Digit nearest to it, ties to even (Digit from -37 to 37).
double RoundTo(double Value, Integer Digit);
/// Value rounded to the multiple of 10^Digit nearest to it, ties away from zero.
double SimpleRoundTo(double Value, Integer Digit = -2);
/// Whether A and B differ by no more than Epsilon (0: a small part of the smaller one).
bool SameValue(double A, double B, double Epsilon = 0);
/// -1, 0 or 1, values that are the same (SameValue) being 0.
Integer CompareValue(double A, double B, double Epsilon = 0);
bool IsZero(double A, double Epsilon = 0);

/// Coefficients[0] + Coefficients[1] * X + ...
double Poly(double X, std::span<const double> Coefficients);
double Sum(std::span<const double> Data);
double SumOfSquares(std::span<const double> Data);
/// Raise EInvalidArgument for no data.
double Mean(std::span<const double> Data);
double MinValue(std::span<const double> Data);
double MaxValue(std::span<const double> Data);
/// The sum of the squared distances from the mean.
double TotalVariance(std::span<const double> Data);
/// Sample variance and deviation (divided by the count less one), population ones (by the count).
double Variance(std::span<const double> Data);
double StdDev(std::span<const double> Data);
double PopnVariance(std::span<const double> Data);
double PopnStdDev(std::span<const double> Data);
/// The Euclidean length.
double Norm(std::span<const double> Data);
void MomentSkewKurtosis(std::span<const double> Data, double& M1, double& M2, double& M3, double& M4, double& Skew,
                        double& Kurtosis);

double SLNDepreciation(double Cost, double Salvage, Integer Life);
double SYDDepreciation(double Cost, double Salvage, Integer Life, Integer Period);
double DoubleDecliningBalance(double Cost, double Salvage, Integer Life, Integer Period);
double FutureValue(double Rate, Integer NPeriods, double Payment, double PresentValue, TPaymentTime When);
double PresentValue(double Rate, Integer NPeriods, double Payment, double FutureValue, TPaymentTime When);
double Payment(double Rate, Integer NPeriods, double PresentValue, double FutureValue, TPaymentTime When);
double InterestPayment(double Rate, Integer Period, Integer NPeriods, double PresentValue, double FutureValue,
                       TPaymentTime When);
double PeriodPayment(double Rate, Integer Period, Integer NPeriods, double PresentValue, double FutureValue,
                     TPaymentTime When);
double NumberOfPeriods(double Rate, double Payment, double PresentValue, double FutureValue, TPaymentTime When);
/// The rate that balances the annuity, found by Newton's method; EInvalidArgument when it does
/// not converge.
double InterestRate(Integer NPeriods, double Payment, double PresentValue, double FutureValue, TPaymentTime When);
double NetPresentValue(double Rate, std::span<const double> CashFlows, TPaymentTime When);
double InternalRateOfReturn(double Guess, std::span<const double> CashFlows);

}  // namespace qw
