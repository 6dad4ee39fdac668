// Polygon pours of the board model: hatch lines clipped to the polygon's outline and broken where
// they would come nearer the other objects on the layer than their clearance, with the border
// traced along the outline. The geometry works along one line at a time: every line is turned
// to run along x, and each shape answers the stretch of the line it covers.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "PcbBoard.h"

namespace qwhost {

using namespace qw::RT_PCB;

namespace {

/// The arc's point at the angle (degrees).
std::pair<double, double> ArcPoint(const TOutlineArc& A, double Degrees) {
  const double T = Degrees * std::numbers::pi / 180;
  return {A.CX + A.Radius * std::cos(T), A.CY + A.Radius * std::sin(T)};
}

/// The arc's sweep in degrees, more than 0 and at most 360.
double ArcSweep(const TOutlineArc& A) {
  double S = std::fmod(A.Angle2 - A.Angle1, 360.0);
  if (S <= 0) S += 360;
  return S;
}

}  // namespace

TPoints TPcbObject::Outline() const {
  TPoints Out;
  for (size_t K = 0; K < Points.size(); ++K) {
    Out.push_back(Points[K]);
    const TOutlineArc* A = ArcAt(K);
    if (!A) continue;
    // Steps of an angle whose chord strays at most 1000 units from the arc.
    const double Tolerance = 1000, R = A->Radius;
    const double Step = R <= Tolerance ? 90 : 2 * std::acos(1 - Tolerance / R) * 180 / std::numbers::pi;
    const int Steps = std::clamp(int(std::ceil(ArcSweep(*A) / Step)), 1, 720);
    for (int J = 0; J <= Steps; ++J) {
      const auto [X, Y] = ArcPoint(*A, A->Angle1 + ArcSweep(*A) * J / Steps);
      const std::pair P{int(std::lround(X)), int(std::lround(Y))};
      if (P != Out.back()) Out.push_back(P);
    }
  }
  return Out;
}

double TPcbObject::Area() const {
  // Twice the signed area: the shoelace sum of the straight stretches, and for an arc the
  // integral of x dy - y dx along it.
  double Twice = 0;
  auto Line = [&](double X1, double Y1, double X2, double Y2) { Twice += X1 * Y2 - X2 * Y1; };
  for (size_t K = 0; K < Points.size(); ++K) {
    const auto [X1, Y1] = Points[K];
    const auto [X2, Y2] = Points[(K + 1) % Points.size()];
    const TOutlineArc* A = ArcAt(K);
    if (!A) {
      Line(X1, Y1, X2, Y2);
      continue;
    }
    const auto [SX, SY] = ArcPoint(*A, A->Angle1);
    const auto [EX, EY] = ArcPoint(*A, A->Angle1 + ArcSweep(*A));
    Line(X1, Y1, SX, SY);
    const double R = A->Radius, T1 = A->Angle1 * std::numbers::pi / 180, T2 = T1 + ArcSweep(*A) * std::numbers::pi / 180;
    Twice += R * R * (T2 - T1) + A->CX * R * (std::sin(T2) - std::sin(T1)) - A->CY * R * (std::cos(T2) - std::cos(T1));
    Line(EX, EY, X2, Y2);
  }
  return std::abs(Twice) / 2;
}

bool InsideOutline(const TPoints& P, double X, double Y) {
  bool In = false;
  for (size_t K = 0, J = P.size() - 1; K < P.size(); J = K++) {
    const double XK = P[K].first, YK = P[K].second, XJ = P[J].first, YJ = P[J].second;
    if ((YK > Y) != (YJ > Y) && X < XK + (Y - YK) * (XJ - XK) / (YJ - YK)) In = !In;
  }
  return In;
}

/// Whether a rule's scope takes in the object: "All" (or nothing) takes in everything (1),
/// "InNet('X')" the objects of net X, "InComponent('X')" the members of component X (2).
static int ScopeMatch(const std::string& Scope, const TPcbObject& O) {
  if (Scope.empty() || Scope == "All") return 1;
  auto Named = [&](std::string_view Head, const TPcbObject* Group) {
    const std::string Prefix = std::string(Head) + "('";
    return Scope.starts_with(Prefix) && Scope.ends_with("')") && Group &&
           Scope.substr(Prefix.size(), Scope.size() - Prefix.size() - 2) == Group->Name;
  };
  return Named("InNet", O.Net) || Named("InComponent", O.Component) ? 2 : 0;
}

TPcbObject* TPcbBoard::DominantClearance(const TPcbObject& O) const {
  TPcbObject* Best = nullptr;
  int BestMatch = 0;
  for (TPcbObject* R : Objects)
    if (R->Kind == eRuleObject)
      if (int M = ScopeMatch(R->Scope, O); M > BestMatch) Best = R, BestMatch = M;
  return Best;
}

namespace {

struct TPoint {
  double X, Y;
};

/// A stretch [From, To] of a line.
struct TSpan {
  double From, To;
};

/// A frame in which the lines of one direction run along x.
struct TFrame {
  double C, S;  // cosine and sine of the direction
  explicit TFrame(double Degrees) : C(std::cos(Degrees * std::numbers::pi / 180)), S(std::sin(Degrees * std::numbers::pi / 180)) {
    if (std::abs(C) < 1e-12) C = 0;
    if (std::abs(S) < 1e-12) S = 0;
  }
  TPoint In(double X, double Y) const { return {X * C + Y * S, -X * S + Y * C}; }
  TPoint Out(double X, double Y) const { return {X * C - Y * S, X * S + Y * C}; }
};

/// A segment with a radius: a track, a pad or via (a point), an edge of an outline grown by a gap.
struct TCapsule {
  TPoint A, B;
  double R;
};

/// The stretch of the line y = Y that lies within the capsule; false when none does.
bool Cover(const TCapsule& K, double Y, TSpan& Out) {
  double Lo = HUGE_VAL, Hi = -HUGE_VAL;
  auto Circle = [&](const TPoint& P) {
    const double DY = Y - P.Y;
    if (std::abs(DY) > K.R) return;
    const double H = std::sqrt(K.R * K.R - DY * DY);
    Lo = std::min(Lo, P.X - H), Hi = std::max(Hi, P.X + H);
  };
  Circle(K.A);
  Circle(K.B);
  const double DX = K.B.X - K.A.X, DY = K.B.Y - K.A.Y, L = std::hypot(DX, DY);
  if (L > 0) {
    // The band beside the segment: 0 <= along <= L and |across| <= R, each linear in x.
    const double UX = DX / L, UY = DY / L, RY = Y - K.A.Y;
    double BLo = -HUGE_VAL, BHi = HUGE_VAL;
    auto Within = [&](double A, double Konst, double From, double To) {
      if (std::abs(A) < 1e-12) {
        if (Konst < From || Konst > To) BLo = HUGE_VAL;
        return;
      }
      double X1 = (From - Konst) / A, X2 = (To - Konst) / A;
      if (X1 > X2) std::swap(X1, X2);
      BLo = std::max(BLo, X1), BHi = std::min(BHi, X2);
    };
    Within(UX, -K.A.X * UX + RY * UY, 0, L);
    Within(UY, -K.A.X * UY - RY * UX, -K.R, K.R);
    if (BLo <= BHi) Lo = std::min(Lo, BLo), Hi = std::max(Hi, BHi);
  }
  if (Lo > Hi) return false;
  Out = {Lo, Hi};
  return true;
}

/// The stretches of the line y = Y inside the outline (even-odd).
void Inside(const std::vector<TPoint>& P, double Y, std::vector<TSpan>& Out) {
  std::vector<double> Xs;
  for (size_t K = 0, J = P.size() - 1; K < P.size(); J = K++)
    if ((P[K].Y > Y) != (P[J].Y > Y)) Xs.push_back(P[K].X + (Y - P[K].Y) * (P[J].X - P[K].X) / (P[J].Y - P[K].Y));
  std::sort(Xs.begin(), Xs.end());
  for (size_t K = 0; K + 1 < Xs.size(); K += 2) Out.push_back({Xs[K], Xs[K + 1]});
}

/// What the pour keeps clear of, grown by the clearance and half the pour's track width.
struct TObstacle {
  std::vector<TCapsule> Capsules;
  std::vector<TPoint> Area;  // an outline whose inside is covered too (fills, regions)
};

std::vector<TPoint> Corners(const TPcbObject& O) {
  std::vector<TPoint> P;
  if (O.Kind == eFillObject) {
    const double MX = (O.X1 + O.X2) / 2.0, MY = (O.Y1 + O.Y2) / 2.0;
    const TFrame F(-O.Rotation);  // turns by the fill's rotation about its centre
    for (auto [X, Y] : {std::pair{O.X1, O.Y1}, {O.X2, O.Y1}, {O.X2, O.Y2}, {O.X1, O.Y2}}) {
      const TPoint R = F.In(X - MX, Y - MY);
      P.push_back({R.X + MX, R.Y + MY});
    }
  } else {
    for (auto [X, Y] : O.Outline()) P.push_back({double(X), double(Y)});
  }
  return P;
}

/// A text's box: its lines stacked its height apart, each character two thirds of the height
/// wide, grown by half its stroke and turned by its rotation about its location; empty for a
/// text without characters.
std::vector<TPoint> TextBox(const TPcbObject& O) {
  size_t Lines = 1, Longest = 0, Length = 0;
  for (char C : O.Name) {
    if (C == '\n') ++Lines, Length = 0;
    else if ((C & 0xC0) != 0x80) Longest = std::max(Longest, ++Length);  // a character's first byte
  }
  if (Longest == 0) return {};
  const double Stroke = O.Width / 2.0, W = Longest * O.Size * 2.0 / 3, H = Lines * double(O.Size);
  const TFrame F(-O.Rotation);
  std::vector<TPoint> P;
  for (auto [X, Y] : {std::pair{-Stroke, -Stroke}, {W + Stroke, -Stroke}, {W + Stroke, H + Stroke}, {-Stroke, H + Stroke}}) {
    const TPoint R = F.In(X, Y);
    P.push_back({R.X + O.X1, R.Y + O.Y1});
  }
  return P;
}

/// The object's copper as capsules and an area, grown by Grow; false for objects that are no copper.
bool Shape(const TPcbObject& O, double Grow, TObstacle& Out) {
  switch (O.Kind) {
    case eTrackObject:
      Out.Capsules.push_back({{double(O.X1), double(O.Y1)}, {double(O.X2), double(O.Y2)}, O.Width / 2.0 + Grow});
      return true;
    case ePadObject:
    case eViaObject:
      Out.Capsules.push_back({{double(O.X1), double(O.Y1)}, {double(O.X1), double(O.Y1)}, O.Size / 2.0 + Grow});
      return true;
    case eArcObject: {
      double Sweep = O.EndAngle - O.StartAngle;
      if (Sweep <= 0) Sweep += 360;
      const int Steps = 32;
      TPoint Prev{};
      for (int K = 0; K <= Steps; ++K) {
        const double A = (O.StartAngle + Sweep * K / Steps) * std::numbers::pi / 180;
        const TPoint P{O.X1 + O.Size * std::cos(A), O.Y1 + O.Size * std::sin(A)};
        if (K > 0) Out.Capsules.push_back({Prev, P, O.Width / 2.0 + Grow});
        Prev = P;
      }
      return true;
    }
    case eFillObject:
    case eRegionObject:
    case eTextObject: {
      Out.Area = O.Kind == eTextObject ? TextBox(O) : Corners(O);
      if (Out.Area.size() < 3) return false;
      // The area grown by the gap: its inside and a band along every edge.
      for (size_t K = 0, J = Out.Area.size() - 1; K < Out.Area.size(); J = K++)
        Out.Capsules.push_back({Out.Area[J], Out.Area[K], Grow});
      return true;
    }
    default:
      return false;
  }
}

TObstacle Turned(const TObstacle& O, const TFrame& F) {
  TObstacle T;
  for (const TCapsule& K : O.Capsules) T.Capsules.push_back({F.In(K.A.X, K.A.Y), F.In(K.B.X, K.B.Y), K.R});
  for (const TPoint& P : O.Area) T.Area.push_back(F.In(P.X, P.Y));
  return T;
}

/// The spans less what the blocks cover.
std::vector<TSpan> Less(std::vector<TSpan> Spans, std::vector<TSpan> Blocks) {
  std::sort(Blocks.begin(), Blocks.end(), [](const TSpan& A, const TSpan& B) { return A.From < B.From; });
  std::vector<TSpan> Out;
  for (TSpan S : Spans) {
    for (const TSpan& B : Blocks) {
      if (B.To < S.From || B.From > S.To) continue;
      if (B.From > S.From) Out.push_back({S.From, B.From});
      S.From = std::max(S.From, B.To);
      if (S.From >= S.To) break;
    }
    if (S.From < S.To) Out.push_back(S);
  }
  return Out;
}

/// A piece of the pour: a track from A to B.
struct TPiece {
  TPoint A, B;
};

double SegmentDistance(const TPoint& P, const TPoint& A, const TPoint& B) {
  const double RunX = B.X - A.X, RunY = B.Y - A.Y, SquaredLength = RunX * RunX + RunY * RunY;
  const double Along =
      SquaredLength > 0 ? std::clamp(((P.X - A.X) * RunX + (P.Y - A.Y) * RunY) / SquaredLength, 0.0, 1.0) : 0;
  return std::hypot(P.X - A.X - Along * RunX, P.Y - A.Y - Along * RunY);
}

/// The distance between two segments (0 when they cross).
double SegmentsDistance(const TPoint& A, const TPoint& B, const TPoint& C, const TPoint& D) {
  auto Cross = [](const TPoint& O, const TPoint& P, const TPoint& Q) {
    return (P.X - O.X) * (Q.Y - O.Y) - (P.Y - O.Y) * (Q.X - O.X);
  };
  const double D1 = Cross(A, B, C), D2 = Cross(A, B, D), D3 = Cross(C, D, A), D4 = Cross(C, D, B);
  if (((D1 > 0 && D2 < 0) || (D1 < 0 && D2 > 0)) && ((D3 > 0 && D4 < 0) || (D3 < 0 && D4 > 0))) return 0;
  return std::min({SegmentDistance(A, C, D), SegmentDistance(B, C, D), SegmentDistance(C, A, B), SegmentDistance(D, A, B)});
}

/// The directions (degrees) of the hatch lines of the style.
std::vector<double> HatchDirections(TPolyHatchStyle Hatch) {
  switch (Hatch) {
    case ePolyHatch90: return {0, 90};
    case ePolyHatch45: return {45, 135};
    case ePolyVHatch: return {90};
    case ePolyHHatch:
    case ePolySolid: return {0};
    default: return {};
  }
}

/// How far apart the hatch lines are: the grid (solid copper: a track width, so that the tracks
/// touch).
double HatchStep(const TPourSettings& S) { return S.Hatch == ePolySolid ? S.TrackSize : S.Grid; }

/// The least and greatest y of the points.
std::pair<double, double> Extent(const std::vector<TPoint>& Points) {
  double Lo = HUGE_VAL, Hi = -HUGE_VAL;
  for (const TPoint& P : Points) Lo = std::min(Lo, P.Y), Hi = std::max(Hi, P.Y);
  return {Lo, Hi};
}

/// The most hatch lines one pour may have: ten inches square on a grid of a mil, twice over.
constexpr double cMostHatchLines = 20000;
/// The most pieces the pours of a board may have together: as many as five pours of the most
/// hatch lines have lines.
constexpr double cMostPourPieces = 5 * cMostHatchLines;

/// The outline as it stands in the frame of a hatch direction.
std::vector<TPoint> TurnedOutline(const TPoints& Edge, const TFrame& F) {
  std::vector<TPoint> Outline;
  Outline.reserve(Edge.size());
  for (auto [X, Y] : Edge) Outline.push_back(F.In(X, Y));
  return Outline;
}

/// Whether the copper of the object lies on the layer.
bool OnLayer(const TPcbObject& O, TV6_Layer Layer) {
  return O.Layer == Layer || (O.Layer == eV6_MultiLayer && (O.Kind == ePadObject || O.Kind == eViaObject));
}

}  // namespace

void TPcbBoard::Repour(TPcbObject& Poly) { Repour(Poly, CountPour(Poly), PourPieces(&Poly)); }

void TPcbBoard::Repour(TPcbObject& Poly, const TPourCount& Count, double Others) {
  BeginUndo();
  for (TPcbObject* O : std::vector<TPcbObject*>(Objects))
    if (O->Polygon == &Poly) Remove(*O);
  Poly.PourInvalid = false;
  const TPourSettings& S = Poly.Pour;
  const TPoints Edge = Poly.Outline();
  // A pour that would take more than a pour may is left out; the polygon stays out of date (the
  // file's reader and the script's setters refuse such a polygon with the reason).
  if (!PourFault(Poly, Count, Others).empty()) Poly.PourInvalid = true;
  if (!Poly.Placed || Edge.size() < 3 || S.TrackSize <= 0 || S.Grid <= 0 || Poly.PourInvalid) {
    EndUndo();
    return;
  }
  // The objects the pour keeps clear of cut its pieces further than its outline does: past the
  // pieces the board's other pours leave it, the pour is left out too.
  const size_t Budget = size_t(std::max<double>(
      0, cMostPourPieces - double(std::count_if(Objects.begin(), Objects.end(), [&](const TPcbObject* O) {
           return O->Polygon && O->Polygon != &Poly;
         }))));
  const double Half = S.TrackSize / 2.0;
  auto Gap = [&](const TPcbObject& O) {
    const TPcbObject* A = DominantClearance(Poly);
    const TPcbObject* B = DominantClearance(O);
    return std::max(A ? A->Gap : 0, B ? B->Gap : 0);
  };

  // What the pour avoids, and what of its own net it may connect to.
  std::vector<TObstacle> Avoid, Own;
  for (const TPcbObject* O : Objects) {
    if (O == &Poly || O->Polygon == &Poly || !OnLayer(*O, Poly.Layer)) continue;
    const bool SameNet = Poly.Net && O->Net == Poly.Net;
    TObstacle Ob;
    if (SameNet && Shape(*O, 0, Ob)) Own.push_back(Ob);
    const bool PouredOver = SameNet && (O->Polygon ? S.PourOver == ePolygonPourOver_SameNetPolygons
                                                   : S.PourOver != ePolygonPourOver_None);
    if (!S.AvoidObstacles || PouredOver) continue;
    TObstacle Grown;
    if (Shape(*O, Gap(*O) + Half, Grown)) Avoid.push_back(std::move(Grown));
  }

  std::vector<TPiece> Pieces;
  // The pieces of the line y = Y (in the frame) between From and To, less the obstacles.
  auto Line = [&](const TFrame& F, const std::vector<TObstacle>& Turned, double Y, std::vector<TSpan> Spans) {
    std::vector<TSpan> Blocks;
    for (const TObstacle& O : Turned) {
      for (const TCapsule& K : O.Capsules)
        if (TSpan B; Cover(K, Y, B)) Blocks.push_back(B);
      if (!O.Area.empty()) Inside(O.Area, Y, Blocks);
    }
    for (const TSpan& P : Less(std::move(Spans), std::move(Blocks)))
      if (P.To - P.From >= std::max(S.MinTrack, 1) && Pieces.size() <= Budget)
        Pieces.push_back({F.Out(P.From, Y), F.Out(P.To, Y)});
  };
  auto TurnAll = [&](const TFrame& F) {
    std::vector<TObstacle> T;
    for (const TObstacle& O : Avoid) T.push_back(Turned(O, F));
    return T;
  };

  const double Step = HatchStep(S);
  for (double Dir : HatchDirections(S.Hatch)) {
    const TFrame F(Dir);
    const std::vector<TPoint> Outline = TurnedOutline(Edge, F);
    const auto [Lo, Hi] = Extent(Outline);
    const std::vector<TObstacle> T = TurnAll(F);
    // Lines along the outline's extreme edges would only repeat the border.
    for (double Y = std::ceil(Lo / Step) * Step; Y < Hi && Pieces.size() <= Budget; Y += Step) {
      if (Y <= Lo) continue;
      std::vector<TSpan> In;
      Inside(Outline, Y, In);
      Line(F, T, Y, std::move(In));
    }
  }
  // The border: a track along every edge of the outline (an arc's every step).
  for (size_t K = 0, J = Edge.size() - 1; K < Edge.size() && Pieces.size() <= Budget; J = K++) {
    const auto [AX, AY] = Edge[J];
    const auto [BX, BY] = Edge[K];
    if (AX == BX && AY == BY) continue;
    const TFrame F(std::atan2(double(BY) - AY, double(BX) - AX) * 180 / std::numbers::pi);
    const TPoint A = F.In(AX, AY), B = F.In(BX, BY);
    Line(F, TurnAll(F), A.Y, {{std::min(A.X, B.X), std::max(A.X, B.X)}});
  }

  if (Pieces.size() > Budget) {
    Poly.PourInvalid = true;
    EndUndo();
    return;
  }

  // Dead copper: pieces that reach no object of the polygon's net, through one another.
  std::vector<bool> Live(Pieces.size(), !S.RemoveDead);
  if (S.RemoveDead) {
    std::vector<size_t> Todo;
    for (size_t K = 0; K < Pieces.size(); ++K)
      for (const TObstacle& O : Own)
        for (const TCapsule& C : O.Capsules)
          if (!Live[K] && SegmentsDistance(Pieces[K].A, Pieces[K].B, C.A, C.B) <= Half + C.R) Live[K] = true, Todo.push_back(K);
    while (!Todo.empty()) {
      const TPiece P = Pieces[Todo.back()];
      Todo.pop_back();
      for (size_t K = 0; K < Pieces.size(); ++K)
        if (!Live[K] && SegmentsDistance(P.A, P.B, Pieces[K].A, Pieces[K].B) <= S.TrackSize + 1)
          Live[K] = true, Todo.push_back(K);
    }
  }

  for (size_t K = 0; K < Pieces.size(); ++K) {
    if (!Live[K]) continue;
    TPcbObject& T = Create(eTrackObject);
    T.Layer = Poly.Layer;
    T.Net = Poly.Net;
    T.Polygon = &Poly;
    T.Width = S.TrackSize;
    T.X1 = int(std::lround(Pieces[K].A.X)), T.Y1 = int(std::lround(Pieces[K].A.Y));
    T.X2 = int(std::lround(Pieces[K].B.X)), T.Y2 = int(std::lround(Pieces[K].B.Y));
    Place(T);
  }
  EndUndo();
}

TPourCount CountPour(const TPcbObject& Poly) {
  const TPourSettings& S = Poly.Pour;
  const double Step = HatchStep(S);
  if (Step <= 0 || Poly.Points.size() < 3) return {};
  const TPoints Edge = Poly.Outline();
  // A hatch line has one stretch inside the outline for every two edges it crosses; an edge
  // crosses the lines its extent across them spans.
  TPourCount Count;
  double Crossings = 0;
  for (double Dir : HatchDirections(S.Hatch)) {
    const std::vector<TPoint> Outline = TurnedOutline(Edge, TFrame(Dir));
    const auto [Lo, Hi] = Extent(Outline);
    Count.Lines += (Hi - Lo) / Step;
    for (size_t K = 0, J = Outline.size() - 1; K < Outline.size(); J = K++)
      if (const double Across = std::abs(Outline[K].Y - Outline[J].Y); Across > 0) Crossings += std::floor(Across / Step) + 1;
  }
  Count.Pieces = Crossings / 2 + double(Edge.size());
  return Count;
}

double PourPieces(const TPcbObject& Poly) { return CountPour(Poly).Pieces; }

double TPcbBoard::PourPieces(const TPcbObject* Except) const {
  double Pieces = 0;
  for (const TPcbObject* O : Objects)
    if (O->Kind == ePolyObject && O != Except) Pieces += qwhost::PourPieces(*O);
  return Pieces;
}

std::string PourFault(const TPcbObject& Poly, double Others) { return PourFault(Poly, CountPour(Poly), Others); }

std::string PourFault(const TPcbObject& Poly, const TPourCount& Count, double Others) {
  const TPourSettings& S = Poly.Pour;
  const double Step = HatchStep(S);
  if (Step <= 0 || Poly.Points.size() < 3) return {};
  const double Lines = Count.Lines;
  const std::string Name = Poly.Name.empty() ? std::string("the polygon") : "the polygon " + Poly.Name;
  if (Lines > cMostHatchLines)
    return Name + " would pour " + std::to_string(std::llround(Lines)) + " hatch lines, more than " +
           std::to_string(int(cMostHatchLines)) + ": its " + (S.Hatch == ePolySolid ? "track size " : "grid ") +
           std::to_string(int(Step)) + " is too fine for its outline";
  const double Pieces = Count.Pieces;
  if (Others + Pieces <= cMostPourPieces) return {};
  return Name + " would pour " + std::to_string(std::llround(Pieces)) + " pieces" +
         (Others > 0 ? ", with the " + std::to_string(std::llround(Others)) + " of the board's other pours," : ",") +
         " more than the " + std::to_string(int(cMostPourPieces)) + " a board's pours may have";
}

void TPcbBoard::RepourAll() {
  std::vector<TPcbObject*> Polygons;
  for (TPcbObject* O : Objects)
    if (O->Kind == ePolyObject) Polygons.push_back(O);
  std::stable_sort(Polygons.begin(), Polygons.end(),
                   [](const TPcbObject* A, const TPcbObject* B) { return A->Pour.PourIndex < B->Pour.PourIndex; });
  // The counts stand on the outlines and settings alone, which a pour leaves as they are: each
  // polygon is counted once, and its others are the board's total less its own.
  std::vector<TPourCount> Counts;
  double Total = 0;
  for (const TPcbObject* P : Polygons) Counts.push_back(CountPour(*P)), Total += Counts.back().Pieces;
  BeginUndo();
  for (size_t K = 0; K < Polygons.size(); ++K) Repour(*Polygons[K], Counts[K], Total - Counts[K].Pieces);
  EndUndo();
}

void TPcbBoard::Spoiled(const TPcbObject& O) {
  if (O.Kind == ePolyObject || O.Polygon) return;
  for (TPcbObject* P : Objects)
    if (P->Kind == ePolyObject && (OnLayer(O, P->Layer) || O.Kind == eRuleObject)) P->PourInvalid = true;
}

}  // namespace qwhost
