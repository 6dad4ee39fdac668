// Dimensions of the board model: the value each kind measures between its points, and its text.
#include <cmath>
#include <numbers>

#include "PcbBoard.h"
#include "design/PCBProcs.h"

namespace qwhost {

using namespace qw::RT_PCB;

double DimensionValue(const TPcbObject& D) {
  const TPoints P = D.MeasuredPoints();
  if (P.size() < 2) return 0;
  const double DX = double(P.back().first) - P[0].first, DY = double(P.back().second) - P[0].second;
  switch (D.Dimension.Kind) {
    case eLinearDimension:
    case eLinearDiameterDimension:
    case eBaselineDimension:
    case eDatumDimension:
    case eOriginalDimension: {
      // The distance from the first point to the last along the dimension's direction.
      const double A = D.Rotation * std::numbers::pi / 180;
      auto Exact = [](double V) { return std::abs(V) < 1e-12 ? 0 : V; };  // along an axis, exactly
      return std::abs(DX * Exact(std::cos(A)) + DY * Exact(std::sin(A)));
    }
    case eRadialDimension: return std::hypot(DX, DY);
    case eRadialDiameterDimension: return 2 * std::hypot(DX, DY);
    case eAngularDimension: {
      // Counter-clockwise from the ray through the second point to the ray through the third.
      if (P.size() < 3) return 0;
      auto Dir = [&](size_t K) { return std::atan2(double(P[K].second) - P[0].second, double(P[K].first) - P[0].first); };
      double Degrees = (Dir(2) - Dir(1)) * 180 / std::numbers::pi;
      if (Degrees < 0) Degrees += 360;
      return Degrees;
    }
    default: return 0;  // leaders and centre marks measure nothing
  }
}

std::string DimensionText(const TPcbObject& D) {
  const TDimensionSettings& S = D.Dimension;
  if (!S.Text.empty()) return S.Text;
  switch (S.Kind) {
    case eAngularDimension:
      return qw::AngleToFormattedString(DimensionValue(D), S.Format, S.Unit, S.Precision, S.Prefix, S.Suffix, false);
    case eLeaderDimension:
    case eCenterDimension: return S.Prefix + S.Suffix;
    default:
      return qw::DistanceToFormattedString(DimensionValue(D), S.Format, S.Unit, S.Precision, S.Prefix, S.Suffix,
                                           eImperial, S.Kind, false);
  }
}

}  // namespace qwhost
