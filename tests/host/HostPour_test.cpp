// Polygon pours of the test host's board model: copper clipped to the outline, kept clear of the
// other nets' objects by their clearance, dead copper left out, in the board file and undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "PcbBoard.h"
#include "PcbFaults.h"
#include "PourBoards.h"

namespace qwhost {
namespace {

using namespace qw::RT_PCB;

const std::filesystem::path cBoards = std::filesystem::path(QW_SOURCE_DIR) / "tests/host/boards";

double PointToSegment(double PX, double PY, double AX, double AY, double BX, double BY) {
  const double RunX = BX - AX, RunY = BY - AY, SquaredLength = RunX * RunX + RunY * RunY;
  const double Along =
      SquaredLength > 0 ? std::clamp(((PX - AX) * RunX + (PY - AY) * RunY) / SquaredLength, 0.0, 1.0) : 0;
  return std::hypot(PX - AX - Along * RunX, PY - AY - Along * RunY);
}

/// The least distance between the centre line of a pour track and a segment (a point when A = B),
/// sampled finely enough for the checks here.
double Distance(const TPcbObject& T, double AX, double AY, double BX, double BY) {
  double Least = HUGE_VAL;
  for (int K = 0; K <= 200; ++K) {
    const double X = T.X1 + (T.X2 - T.X1) * K / 200.0, Y = T.Y1 + (T.Y2 - T.Y1) * K / 200.0;
    Least = std::min(Least, PointToSegment(X, Y, AX, AY, BX, BY));
  }
  return Least;
}

std::vector<const TPcbObject*> PourOf(const TPcbBoard& B) {
  std::vector<const TPcbObject*> Out;
  for (const TPcbObject* O : B.Objects)
    if (O->Polygon) Out.push_back(O);
  return Out;
}

TEST(PcbPour, TheExampleBoardPoursClearOfOtherNetsAndOverItsOwn) {
  // Settings in the polygon's line, and what the pour must then show.
  const struct {
    const char* Settings;
    bool RightStrip;     // copper right of the supply track, where no ground object is
    bool OverGroundPad;  // copper across the ground pad
    // The hatch inside the border: the directions of its lines, and how far apart the
    // horizontal lines are (0: none).
    bool Horizontal, Vertical, Diagonal;
    int Spacing;
  } Cases[] = {
      {"hatch=Hatch90 removedead=1", false, true, true, true, false, 500000},
      {"hatch=Hatch90 removedead=0", true, true, true, true, false, 500000},
      {"hatch=Hatch90 pourover=None removedead=0", true, false, true, true, false, 500000},
      {"hatch=HHatch removedead=0", true, true, true, false, false, 500000},
      {"hatch=VHatch removedead=0", true, true, false, true, false, 0},
      {"hatch=Hatch45 removedead=0", true, true, false, false, true, 0},
      {"hatch=Solid removedead=0", true, true, true, false, false, 100000},
      {"hatch=NoHatch removedead=0", true, false, false, false, false, 0},
  };
  std::string Base = TPcbBoard::Load((cBoards / "pour.qwpcb").string())->Text();
  Base = Base.substr(0, Base.find("polygon "));
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Settings);
    auto B = TPcbBoard::Parse(Base + "polygon layer=TopLayer points=\"0,0 6000000,0 6000000,4000000 0,4000000\""
                                     " grid=500000 track=100000 net=\"GND\" " + C.Settings + "\n");
    const auto Pour = PourOf(*B);
    ASSERT_FALSE(Pour.empty());
    bool Right = false, OverPad = false, Horizontal = false, Vertical = false, Diagonal = false;
    std::vector<int> Rows;
    for (const TPcbObject* T : Pour) {
      EXPECT_EQ(T->Layer, eV6_TopLayer);
      EXPECT_EQ(T->Width, 100000);
      ASSERT_TRUE(T->Net);
      EXPECT_EQ(T->Net->Name, "GND");
      for (auto [X, Y] : {std::pair{T->X1, T->Y1}, {T->X2, T->Y2}}) {
        EXPECT_TRUE(X >= -1 && X <= 6000001 && Y >= -1 && Y <= 4000001) << X << "," << Y;
        Right = Right || X > 5000000;
      }
      // Clearance from the supply net: the wider of the two rules, from copper edge to copper edge.
      EXPECT_GE(Distance(*T, 3000000, 2000000, 3000000, 2000000), 250000 + 150000 + 50000 - 2);
      EXPECT_GE(Distance(*T, 5000000, -1000000, 5000000, 5000000), 100000 + 150000 + 50000 - 2);
      OverPad = OverPad || Distance(*T, 1000000, 1000000, 1000000, 1000000) < 300000;
      auto Edge = [](int A, int B, int Far) { return A == B && (A == 0 || A == Far); };
      if (Edge(T->X1, T->X2, 6000000) || Edge(T->Y1, T->Y2, 4000000)) continue;  // the border
      Horizontal = Horizontal || T->Y1 == T->Y2;
      Vertical = Vertical || T->X1 == T->X2;
      Diagonal = Diagonal || (T->X1 != T->X2 && T->Y1 != T->Y2);
      if (T->Y1 == T->Y2) Rows.push_back(T->Y1);
    }
    std::sort(Rows.begin(), Rows.end());
    Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
    int Spacing = 0;
    for (size_t K = 1; K < Rows.size(); ++K) Spacing = K == 1 ? Rows[1] - Rows[0] : std::min(Spacing, Rows[K] - Rows[K - 1]);
    EXPECT_EQ(Spacing, C.Spacing);
    EXPECT_EQ(Right, C.RightStrip);
    EXPECT_EQ(OverPad, C.OverGroundPad);
    EXPECT_EQ(Horizontal, C.Horizontal);
    EXPECT_EQ(Vertical, C.Vertical);
    EXPECT_EQ(Diagonal, C.Diagonal);
  }
}

TEST(PcbPour, TheFileKeepsThePolygonAndNotItsCopper) {
  auto B = TPcbBoard::Load((cBoards / "pour.qwpcb").string());
  const std::string Text = B->Text();
  EXPECT_EQ(Text.find("track layer=TopLayer x1=0"), std::string::npos) << Text;
  EXPECT_NE(Text.find("polygon layer=TopLayer name=\"GroundPour\" points=\"0,0 6000000,0 6000000,4000000 0,4000000\" "
                      "hatch=Hatch90 pourover=SameNet grid=500000 track=100000 mintrack=0 removedead=1 avoid=1 "
                      "pourindex=0 net=\"GND\"\n"),
            std::string::npos)
      << Text;
  auto Again = TPcbBoard::Parse(Text);
  EXPECT_EQ(Again->Text(), Text);
  EXPECT_EQ(PourOf(*Again).size(), PourOf(*B).size());
  EXPECT_EQ(B->UndoSteps(), 0u) << "pouring as the board is read is no change to undo";

  const struct {
    const char* Line;
    const char* Fault;
  } Faults[] = {
      {"polygon hatch=Crosswise\n", "b.qwpcb:1: hatch has no value called Crosswise"},
      {"polygon pourover=Others\n", "b.qwpcb:1: pourover has no value called Others"},
      {"polygon removedead=yes\n", "b.qwpcb:1: removedead is neither 0 nor 1: yes"},
      {"polygon grid=-5\n", "b.qwpcb:1: a polygon's grid and track size must be more than 0"},
  };
  for (const auto& F : Faults) {
    EXPECT_EQ(BoardFault(F.Line), F.Fault) << F.Line;
  }
}

TEST(PcbPour, ARepourIsOneStepOfUndoAndLaterPoursAvoidEarlierOnes) {
  auto B = TPcbBoard::Load((cBoards / "pour.qwpcb").string());
  TPcbObject& Ground = **std::find_if(B->Objects.begin(), B->Objects.end(),
                                      [](const TPcbObject* O) { return O->Kind == ePolyObject; });
  const size_t Before = PourOf(*B).size();
  const std::string Text = B->Text();

  // A supply polygon beside the ground pour, poured after it.
  TPcbObject& Supply = B->Create(ePolyObject);
  Supply.Layer = eV6_TopLayer;
  Supply.Net = B->Find(eNetObject, "VCC");
  Supply.Points = {{0, 3000000}, {4000000, 3000000}, {4000000, 6000000}, {0, 6000000}};
  Supply.Pour.PourIndex = 1;
  B->BeginUndo();
  B->Place(Supply);
  B->Repour(Supply);
  B->EndUndo();
  size_t SupplyPieces = 0;
  for (const TPcbObject* T : PourOf(*B)) {
    if (T->Polygon != &Supply) continue;
    ++SupplyPieces;
    for (const TPcbObject* G : PourOf(*B))
      if (G->Polygon == &Ground)
        EXPECT_GE(Distance(*T, G->X1, G->Y1, G->X2, G->Y2), 150000 + 100000 - 2);
  }
  EXPECT_GT(SupplyPieces, 0u);
  ASSERT_EQ(B->UndoSteps(), 1u);

  B->BeginUndo();
  B->Touch(Ground);
  Ground.Pour.Hatch = ePolyNoHatch;
  B->Repour(Ground);
  B->EndUndo();
  for (const TPcbObject* T : PourOf(*B))
    if (T->Polygon == &Ground) EXPECT_TRUE(T->X1 == T->X2 || T->Y1 == T->Y2) << "only the border is left";
  ASSERT_TRUE(B->Undo());
  ASSERT_TRUE(B->Undo());
  EXPECT_EQ(PourOf(*B).size(), Before);
  EXPECT_EQ(B->Text(), Text);
}

TEST(PcbPour, TextsOnThePoursLayerAreKeptClearOf) {
  // A text at 1000000,1000000, 600000 high with a stroke of 100000: its box (characters two
  // thirds of the height wide), and whether the pour keeps half its track and half the stroke
  // clear of it.
  const struct {
    const char* Text;
    int Left, Bottom, Right, Top;
    bool Clear;
  } Cases[] = {
      {"layer=TopLayer text=\"AB\"", 1000000, 1000000, 1800000, 1600000, true},
      {"layer=TopLayer text=\"AB\" rotation=90", 400000, 1000000, 1000000, 1800000, true},
      {"layer=TopLayer text=\"A\\nBC\"", 1000000, 1000000, 1800000, 2200000, true},
      {"layer=TopOverlay text=\"AB\"", 1000000, 1000000, 1800000, 1600000, false},
      {"layer=TopLayer text=\"\"", 1000000, 1000000, 1800000, 1600000, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    auto B = TPcbBoard::Parse(std::string("text x=1000000 y=1000000 height=600000 width=100000 ") + C.Text +
                              "\npolygon layer=TopLayer points=\"0,0 4000000,0 4000000,4000000 0,4000000\" grid=200000"
                              " track=100000\n");
    double Least = HUGE_VAL;
    for (const TPcbObject* T : PourOf(*B))
      for (int K = 0; K <= 200; ++K) {
        const double X = T->X1 + (T->X2 - T->X1) * K / 200.0, Y = T->Y1 + (T->Y2 - T->Y1) * K / 200.0;
        Least = std::min(Least, std::hypot(std::max({C.Left - X, 0.0, X - C.Right}), std::max({C.Bottom - Y, 0.0, Y - C.Top})));
      }
    if (C.Clear) {
      EXPECT_GE(Least, 100000 - 1);
      EXPECT_LT(Least, 300000);  // and pours up to it
    } else {
      EXPECT_EQ(Least, 0);
    }
  }
}

TEST(PcbPour, OutlinesWithArcEdgesPourIntoTheBulgeAndNoFurther) {
  // A square whose right edge is a half circle bulging out (centre 2000000,1000000, radius 1000000).
  const std::string Line = "polygon layer=TopLayer points=\"0,0 2000000,0 2000000,2000000 0,2000000\" "
                           "arcs=\"1:2000000,1000000,1000000,270,90\" grid=200000 track=100000";
  auto B = TPcbBoard::Parse(Line + "\n");
  const TPcbObject& Poly = *B->Objects[0];
  EXPECT_NEAR(Poly.Area(), 4e12 + std::numbers::pi * 1e12 / 2, 1e6);
  const TPoints Outline = Poly.Outline();
  EXPECT_TRUE(InsideOutline(Outline, 2900000, 1000000));
  EXPECT_FALSE(InsideOutline(Outline, 2500000, 100000));
  EXPECT_NE(B->Text().find("arcs=\"1:2000000,1000000,1000000,270,90\""), std::string::npos) << B->Text();
  EXPECT_EQ(TPcbBoard::Parse(B->Text())->Text(), B->Text());

  double Farthest = 0;
  for (const TPcbObject* T : PourOf(*B))
    for (auto [X, Y] : {std::pair{T->X1, T->Y1}, {T->X2, T->Y2}})
      if (X > 2000000) {
        const double R = std::hypot(X - 2000000.0, Y - 1000000.0);
        EXPECT_LE(R, 1000000 + 1000) << X << "," << Y;
        Farthest = std::max(Farthest, double(X));
      }
  EXPECT_GT(Farthest, 2990000);  // the border follows the arc out to its far point

  // Moving the polygon moves its arcs.
  B->Objects[0]->MoveBy(10, 20);
  EXPECT_NE(B->Text().find("arcs=\"1:2000010,1000020,1000000,270,90\""), std::string::npos) << B->Text();

  const struct {
    const char* Arcs;
    const char* Fault;
  } Cases[] = {
      {"4:0,0,1,0,90", "arcs names no corner of the outline: 4:0,0,1,0,90"},
      {"1:0,0,0,0,90", "arcs has an arc of no radius: 1:0,0,0,0,90"},
      {"1:0,0", "arcs has an entry that is not corner:cx,cy,radius,angle1,angle2: 1:0,0"},
      {"-1:0,0,1,0,90", "arcs has an entry that is not corner:cx,cy,radius,angle1,angle2: -1:0,0,1,0,90"},
      {"1:0,0,1,0,90x", "arcs has an entry that is not corner:cx,cy,radius,angle1,angle2: 1:0,0,1,0,90x"},
      {"1:0,0,1,0,90 1:5,5,1,0,90", "arcs names corner 1 twice"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Arcs);
    std::string Text = Line;
    Text.replace(Text.find("1:2000000,1000000,1000000,270,90"), 32, C.Arcs);
    EXPECT_EQ(BoardFault(Text), "b.qwpcb:1: " + std::string(C.Fault));
  }
}

// The pours of a board are bounded together by the pieces their outlines cut them into: the
// polygon that passes the bound is refused at once, naming it and its line, however few hatch
// lines it has of its own.
TEST(PcbPour, TheBoardsPoursAreBoundedTogetherAtOnce) {
  const auto Start = std::chrono::steady_clock::now();
  const std::string Comb = BoardFault(CombPolygon());
  EXPECT_TRUE(Comb.starts_with("b.qwpcb:1: the polygon Comb would pour ")) << Comb;
  EXPECT_TRUE(Comb.ends_with(" pieces, more than the 100000 a board's pours may have")) << Comb;
  EXPECT_EQ(BoardFault(PlainPolygons(160)), "b.qwpcb:5: the polygon P5 would pour 20004 pieces, with the 80016 of the "
                                            "board's other pours, more than the 100000 a board's pours may have");
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
  // A comb of few teeth is no fault.
  EXPECT_EQ(BoardFault(CombPolygon(3)), "read without a fault");
}

// Pieces that the objects a pour keeps clear of cut it into count too: a pour cut past what the
// board's other pours leave is left out, its polygon out of date, rather than poured for ever.
TEST(PcbPour, APourCutPastTheBoundIsLeftOut) {
  // The second hatch keeps clear of every line of the first; each of its lines between them is
  // cut at every line of the first across it.
  const std::string Square = "points=\"0,0 60000000,0 60000000,60000000 0,60000000\" track=10000";
  const auto Start = std::chrono::steady_clock::now();
  auto B = TPcbBoard::Parse("net name=\"A\"\nnet name=\"B\"\npolygon layer=TopLayer name=\"First\" " + Square +
                            " grid=30000 net=\"A\"\npolygon layer=TopLayer name=\"Second\" " + Square +
                            " grid=45000 pourindex=1 net=\"B\"\n");
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
  const TPcbObject& First = *B->Objects[2];
  const TPcbObject& Second = *B->Objects[3];
  const auto Pieces = [&](const TPcbObject& P) {
    return std::count_if(B->Objects.begin(), B->Objects.end(), [&](const TPcbObject* O) { return O->Polygon == &P; });
  };
  EXPECT_FALSE(First.PourInvalid);
  EXPECT_GT(Pieces(First), 4000);
  EXPECT_TRUE(Second.PourInvalid);
  EXPECT_EQ(Pieces(Second), 0);
  // The board is written and read again as it is.
  EXPECT_EQ(TPcbBoard::Parse(B->Text())->Text(), B->Text());
}

}  // namespace
}  // namespace qwhost
