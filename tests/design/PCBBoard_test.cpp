/*
 * Checks how a TPcbBoard trades its state with the PCB editor: Exchange(1) reads the editor into
 * the board and Exchange(2) writes the board back. TFakePcbEditor stands in for the editor, giving
 * prepared answers and recording each call by name, so both the results and the order of queries
 * can be compared. The stack walk and the names of layer pairs depend on the links between layers,
 * which a read fills in or a test sets by hand.
 */
#include "design/PCBBoard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FakePcbEditor.h"

namespace qw {
namespace {

TV7_Layer L(Integer Legacy) { return TV7_Layer::FromV6(Legacy); }

TEST(PcbBoard, WithoutTheEditorTheBoardKeepsItsDefaultsAndReportsFailure) {
  TPcbBoard Board(0);
  EXPECT_EQ(Board.Exchange(1), RT_PCBApi::cPcbApiMissing);
  EXPECT_EQ(Board.TopDielectric.Material.Get(), "FR-4");
  EXPECT_EQ(Board.BottomDielectric.Constant, 4.8);
  EXPECT_EQ(Board.TopDielectric.Height, 126000);
  EXPECT_EQ(Board.SplitPlaneMode, 1);
  EXPECT_TRUE(Board.LayerPairs.empty());
  // Numbers 39 to 54 are the sixteen internal planes, and the cast relies on Layer returning a
  // TInternalPlane for them.
  for (Integer Plane = 39; Plane <= 54; ++Plane)
    EXPECT_EQ(static_cast<TInternalPlane*>(Board.Layer(Plane))->NetName.Get(), "(No Net)") << Plane;
  EXPECT_EQ(Board.Layer(1)->Name.Get(), "TopLayer");
  EXPECT_EQ(Board.Layer(82)->Name.Get(), "ViaHoleLayer");
  // Legacy layer numbers run from 1 to 82, and the neighbours on both sides give null rather than
  // a layer.
  EXPECT_EQ(Board.Layer(0), nullptr);
  EXPECT_EQ(Board.Layer(83), nullptr);
}

struct PcbBoardTest : ::testing::Test {
  // Editor is declared before Board, so it exists before the board is constructed and is destroyed
  // after it.
  TFakePcbEditor Editor;
  TPcbBoard Board{77};

  PcbBoardTest() {
    // The stack runs top, internal plane 1, bottom.
    Editor.Layers[1] = {"Top", 0, 39};
    // After the name come the previous and the next layer, and 0 ends the chain, so the walk is 1,
    // 39, 32.
    Editor.Layers[39] = {"", 1, 32};
    Editor.Layers[32] = {"Bottom", 39, 0};
    Editor.Pairs = {{L(32), L(1)}, {L(33), L(34)}};
    Editor.CurrentLayer = L(32);
    Editor.GridD3 = 2.5;
    Editor.GridD7 = 7.5;
  }
};

TEST_F(PcbBoardTest, TheExchangeRunsInItsFixedOrder) {
  ASSERT_EQ(Board.Exchange(1), 0);
  std::vector<std::string> Order;
  // Only the first occurrence of each name is kept, so repeated per-layer queries do not matter
  // and the list shows when each kind of query starts.
  for (const std::string& C : Editor.Calls)
    if (std::find(Order.begin(), Order.end(), C) == Order.end()) Order.push_back(C);
  EXPECT_EQ(Order,
            (std::vector<std::string>{
                "PcbApi_QueryBoard", "PcbApi_QueryBoardLayerInfo", "PcbApi_QueryLayer", "PcbApi_QueryLayerDielectric",
                "PcbApi_QueryInternalPlane", "PcbApi_QueryBoardSplitPlaneMode", "PcbApi_QueryBoardGridsEx",
                "PcbApi_QueryBoardOutputOptions", "PcbApi_QueryBoardOutputOptionsPlotLayers",
                "PcbApi_QueryBoardOutputOptionsFlipLayers", "PcbApi_QueryBoardGerberOptions",
                "PcbApi_QueryBoardPrinterOptions", "PcbApi_QueryBoardPrinterOptionsPlotterPen",
                "PcbApi_QueryBoardPrinterOptionsCompositeLayer", "PcbApi_QueryBoardAdvancedPlacerOptions",
                "PcbApi_QueryBoardEngineeringChangeOrderOptions", "PcbApi_QueryBoardLayerPairsCount",
                "PcbApi_QueryBoardLayerPairAt", "PcbApi_QueryBoardExternalDielectrics"}));
  // The 82 layers split into 66 read by the plain layer query and 16 by the internal plane query,
  // while layer info and dielectric are asked for all 82.
  const std::pair<const char*, long> Counts[] = {
      {"PcbApi_QueryBoardLayerInfo", 82},
      {"PcbApi_QueryLayer", 66},
      {"PcbApi_QueryInternalPlane", 16},
      {"PcbApi_QueryLayerDielectric", 82},
      {"PcbApi_QueryBoardOutputOptionsPlotLayers", 109},
      {"PcbApi_QueryBoardOutputOptionsFlipLayers", 109},
      {"PcbApi_QueryBoardPrinterOptionsPlotterPen", 8},
      {"PcbApi_QueryBoardPrinterOptionsCompositeLayer", 82},
  };
  for (const auto& [Name, Count] : Counts)
    EXPECT_EQ(std::count(Editor.Calls.begin(), Editor.Calls.end(), Name), Count) << Name;
}

TEST_F(PcbBoardTest, ReadingFillsTheBoardAndItsLayers) {
  ASSERT_EQ(Board.Exchange(1), 0);
  EXPECT_EQ(Board.FileName.Get(), "/boards/Main.PcbDoc");
  EXPECT_EQ(Board.CurrentLayer, 32);
  EXPECT_EQ(Board.SplitPlaneMode, 3);
  EXPECT_EQ(Board.GridCopy1, 2.5) << "the copies follow the grids";
  EXPECT_EQ(Board.GridCopy2, 7.5);
  EXPECT_EQ(Board.TopDielectric.Material.Get(), "Rogers");
  EXPECT_EQ(Board.TopDielectric.Constant, 3.5);
  EXPECT_EQ(Board.Layer(1)->Name.Get(), "Top");
  EXPECT_EQ(static_cast<TInternalPlane*>(Board.Layer(39))->NetName.Get(), "GND");
}

TEST_F(PcbBoardTest, PairsAreNamedTopDownAlongTheStack) {
  ASSERT_EQ(Board.Exchange(1), 0);
  ASSERT_EQ(Board.LayerPairs.size(), 2u);
  EXPECT_EQ(Board.LayerPairs[0]->Name.Get(), "Top - Bottom") << "the editor gave the bottom layer first";
  EXPECT_EQ(Board.LayerPairs[1]->Name.Get(), "BottomOverlay - TopOverlay")
      << "layers outside the stack both stand at 0: the second comes first";
  // Positions count from 1 at the top. Layer 2 is not linked into this stack and gets 3, the
  // number of layers walked, whereas overlay 33 gets 0.
  const struct { Integer Layer, Position; } Positions[] = {{1, 1}, {39, 2}, {32, 3}, {33, 0}, {2, 3}};
  for (const auto& P : Positions) EXPECT_EQ(Board.GetCopperLayerPosition(Board.Layer(P.Layer)), P.Position) << P.Layer;
  EXPECT_EQ(Board.GetFirstStackLayer(), Board.Layer(1));
  EXPECT_EQ(Board.GetNextStackLayer(Board.Layer(39)), Board.Layer(32));
  EXPECT_EQ(Board.GetNextStackLayer(Board.Layer(32)), nullptr);

  Editor.Pairs.clear();
  ASSERT_EQ(Board.Exchange(1), 0);
  EXPECT_TRUE(Board.LayerPairs.empty()) << "read again, not added to";
}

// No exchange runs here, because the links are set by hand to shapes that an endless or unchecked
// walk could not survive.
TEST_F(PcbBoardTest, TheStackWalkEndsOnCyclesAndLayersOutOfRange) {
  Board.Layer(1)->NextLayer = 2;
  Board.Layer(2)->PreviousLayer = 1;
  Board.Layer(2)->NextLayer = 1;  // back to the top
  // Layer 3 is not in the loop 1, 2, 1, so the walk must stop by itself after counting two layers.
  EXPECT_EQ(Board.GetCopperLayerPosition(Board.Layer(3)), 2);
  Board.Layer(2)->NextLayer = 200;
  EXPECT_EQ(Board.GetNextStackLayer(Board.Layer(2)), nullptr);
  EXPECT_EQ(Board.GetCopperLayerPosition(Board.Layer(3)), 2);
}

TEST_F(PcbBoardTest, WritingSendsThePairsInListOrder) {
  ASSERT_EQ(Board.Exchange(1), 0);
  Board.CurrentLayer = 1;
  ASSERT_EQ(Board.Exchange(2), 0);
  EXPECT_EQ(Editor.PairCountWritten, 2);
  ASSERT_EQ(Editor.PairsWritten.size(), 2u);
  // The first pair still starts with layer 32, although its name reads "Top - Bottom": naming
  // orders the text and leaves the stored pair alone.
  EXPECT_EQ(Editor.PairsWritten[0].first, L(32));
  EXPECT_EQ(Editor.PairsWritten[1].second, L(34));
  EXPECT_EQ(Editor.CurrentLayer, L(1));
}

}  // namespace
}  // namespace qw
