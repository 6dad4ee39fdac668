/*
 * Checks region arithmetic against boxes and points worked out by hand, both through HRGN handles,
 * which each test deletes, and through TRegion values. Right and bottom edges lie outside a
 * rectangle, so 0 to 5 and 5 to 10 touch without overlapping.
 */
#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "platform/Region.h"

namespace qw {
namespace {

// Complexity is the expected return value of CombineRgn; In follows the order of Probe.
struct TCombineCase {
  int Mode;
  int Complexity;
  TRect Box;
  bool In[4];  // (2,2) only A, (7,7) both, (12,12) only B, (2,12) neither
};

TEST(Region, CombineModes) {
  // A and B overlap from 5 to 10. RGN_DIFF leaves an L shape that still has A's box, and RGN_XOR
  // has the same box as the union, so the probes are needed to tell them apart.
  const TCombineCase Cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {false, true, false, false}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {true, true, true, false}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {true, false, true, false}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {true, false, false, false}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {true, true, false, false}},
  };
  const TPoint Probe[4] = {{2, 2}, {7, 7}, {12, 12}, {2, 12}};
  HRGN A = CreateRectRgn(0, 0, 10, 10), B = CreateRectRgn(5, 5, 15, 15), D = CreateRectRgn(0, 0, 0, 0);
  for (const TCombineCase& C : Cases) {
    EXPECT_EQ(CombineRgn(D, A, B, C.Mode), C.Complexity) << C.Mode;
    TRect Box;
    GetRgnBox(D, &Box);
    EXPECT_EQ(Box, C.Box) << C.Mode;
    for (int I = 0; I < 4; ++I)
      EXPECT_EQ(bool(PtInRegion(D, Probe[I].X, Probe[I].Y)), C.In[I]) << C.Mode << " probe " << I;
  }
  // An empty result is a success with its own code, unlike ERROR.
  EXPECT_EQ(CombineRgn(D, A, A, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(D, A, 0, RGN_OR), ERROR) << "a missing operand";
  DeleteObject(A);
  DeleteObject(B);
  DeleteObject(D);
}

TEST(Region, UnionOfTouchingRectanglesIsOneRectangle) {
  TRegion R = TRegion({0, 0, 5, 10}).United(TRegion({5, 0, 10, 10}));
  EXPECT_EQ(R.Rects().size(), 1u);
  EXPECT_EQ(R.Bounds(), TRect(0, 0, 10, 10));
  TRegion S = TRegion({0, 0, 10, 5}).United(TRegion({0, 5, 10, 10}));
  EXPECT_EQ(S, TRegion({0, 0, 10, 10})) << "bands merge vertically";
}

TEST(Region, ShapesAreSymmetricAndInsideTheirBox) {
  TRegion E = TRegion::Ellipse({0, 0, 20, 10});
  EXPECT_EQ(E.Bounds(), TRect(0, 0, 20, 10));
  // Compares each pixel with its half-turn partner; columns run from 0 to 19, hence 19 - X.
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < 20; ++X) EXPECT_EQ(E.Contains(X, Y), E.Contains(19 - X, 9 - Y)) << X << "," << Y;
  EXPECT_FALSE(E.Contains(0, 0));
  TPoint Tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  int N = 3;
  TRegion T = TRegion::Polygons(Tri, &N, 1, ALTERNATE);
  EXPECT_TRUE(T.Contains(1, 1));
  EXPECT_FALSE(T.Contains(8, 8));
  // A square traced twice in the same direction: a hole when alternating, full when winding.
  TPoint Twice[8] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {8, 2}, {8, 8}, {2, 8}};
  // From (5, 5) a ray crosses both outlines: two crossings are even, so alternating leaves it out,
  // while a winding number of 2 is nonzero and counts as inside.
  int Counts[2] = {4, 4};
  EXPECT_FALSE(TRegion::Polygons(Twice, Counts, 2, ALTERNATE).Contains(5, 5));
  EXPECT_TRUE(TRegion::Polygons(Twice, Counts, 2, WINDING).Contains(5, 5));
}

TEST(Region, RoundRectCornersAreCut) {
  HRGN R = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(R, 0, 0));
  // Corners are 10 wide in total, 5 on each side, so x = 10 is on the straight part of the top
  // edge.
  EXPECT_TRUE(PtInRegion(R, 10, 0));
  EXPECT_TRUE(PtInRegion(R, 10, 10));
  HRGN Same = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_TRUE(EqualRgn(R, Same));
  // The shape stays the same, so inequality shows that position counts as well.
  OffsetRgn(Same, 1, 0);
  EXPECT_FALSE(EqualRgn(R, Same));
  DeleteObject(R);
  DeleteObject(Same);
}

}  // namespace
}  // namespace qw
