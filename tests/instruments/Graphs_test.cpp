// Graphs: splitting segments at thresholds, capacity and scrolling with the grid, polling on the
// clock, padding of multi-signal graphs and the value-to-height map.
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "instruments/InstrumentGraphs.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

using enum TGraphZone;

TEST(GraphSegments, SplitAtTheThresholdsTheyCross) {
  // Heights grow downwards: the high threshold lies at y 20, the low one at y 80.
  struct {
    Integer Y1;
    TGraphZone Z1;
    Integer Y2;
    TGraphZone Z2;
    std::vector<TGraphPiece> Pieces;
  } Cases[] = {
      {50, Normal, 60, Normal, {{0, 50, 10, 60, Normal}}},
      {50, Normal, 50, High, {{0, 50, 10, 50, Normal}}},  // same height: one normal piece
      {50, Normal, 10, High, {{0, 50, 8, 20, Normal}, {8, 20, 10, 10, High}}},
      {10, High, 50, Normal, {{0, 10, 2, 20, High}, {2, 20, 10, 50, Normal}}},  // 2.5 rounds to even
      {50, Normal, 90, Low, {{0, 50, 8, 80, Normal}, {8, 80, 10, 90, Low}}},
      {90, Low, 10, High, {{0, 90, 1, 80, Low}, {1, 80, 9, 20, Normal}, {9, 20, 10, 10, High}}},
      {10, High, 90, Low, {{0, 10, 1, 20, High}, {1, 20, 9, 80, Normal}, {9, 80, 10, 90, Low}}},
  };
  for (auto& C : Cases)
    EXPECT_EQ(SplitGraphSegment(0, C.Y1, C.Z1, C.Y2, C.Z2, 10, 80, 20), C.Pieces) << C.Y1 << " to " << C.Y2;
}

class Graphs : public InstrumentTest {
protected:
  // The default width of 106 gives room for 50 samples, as the capacity test below works out.
  TInstrumentGraph* Graph(Integer Width = 106) {
    auto* G = Put<TInstrumentGraph>(nullptr, 10, 10, Width, 60);
    return G;
  }
};

TEST_F(Graphs, ANewGraphHoldsOneSampleAtZero) {
  auto* G = Graph();
  ASSERT_EQ(G->SignalForm()->Samples.size(), 1u);
  EXPECT_EQ(G->Value(), 0);
  // The lower bound 57 is exclusive: the values 0 to 100 are spread over the rows 56 up to 3.
  EXPECT_EQ(G->ValueToY(0, 3, 57), 56) << "the bottom row";
  EXPECT_EQ(G->ValueToY(100, 3, 57), 3);
  G->SetMax(0);
  EXPECT_EQ(G->ValueToY(70, 3, 57), 56) << "an empty range draws on the bottom row";
}

TEST_F(Graphs, TheOldestSampleGoesWhenTheGraphIsFullAndTheGridMovesWithIt) {
  auto* G = Graph(106);  // 106 - 2 * 2 margin - 2 border = 100 pixels, 50 samples of 2
  G->Polling()->SetEnabled(false);
  EXPECT_EQ(G->Capacity(), 50);
  // These 49 values and the initial zero fill the graph exactly, so nothing has scrolled yet.
  for (Integer I = 1; I < 50; ++I) G->SetValue(I);
  EXPECT_EQ(G->SignalForm()->Samples.size(), 50u);
  EXPECT_EQ(G->Grid()->ScrollOffset(), 0);
  G->SetValue(50);
  ASSERT_EQ(G->SignalForm()->Samples.size(), 50u);
  EXPECT_EQ(G->SignalForm()->Samples.front(), 1) << "the first sample dropped";
  // One sample is 2 pixels wide, and the grid moves by the same amount so that it stays fixed to
  // the curve.
  EXPECT_EQ(G->Grid()->ScrollOffset(), 2);
}

TEST_F(Graphs, PollingTakesTheLastWriteOrRepeatsTheLastSample) {
  // Created before the graph, so that its polling runs on this clock and time passes just when the
  // test advances it.
  TManualClockScope Clock;
  auto* G = Graph();
  Pump();
  G->SetValue(10);
  G->SetValue(20);
  G->SetValue(30);
  EXPECT_EQ(G->SignalForm()->Samples.size(), 1u) << "pending until the tick";
  // One polling interval. The tick adds a single sample with the last value, 30; the 10 and the 20
  // are lost.
  Clock->Advance(500);
  Pump();
  EXPECT_EQ(G->SignalForm()->Samples, (std::vector<double>{0, 30}));
  Clock->Advance(500);
  Pump();
  EXPECT_EQ(G->SignalForm()->Samples, (std::vector<double>{0, 30, 30}));
  // With no write pending, the handler receives the last sample, 30, by reference and its result
  // becomes the new one, 31.
  G->OnGetValue = TGetValueEvent([](TObject*, double& V) { V += 1; });
  G->PollSignals();
  EXPECT_EQ(G->SignalForm()->Samples.back(), 31);
}

TEST_F(Graphs, SignalsOfAMultiGraphArePaddedToOneLength) {
  auto* M = Put<TInstrumentMultiGraph>(nullptr, 10, 10, 106, 60);
  M->Polling()->SetEnabled(false);
  TGraphSignal* Second = M->Signals()->Add();
  // Between begin and end the signals may differ in length: the first grows to 0, 5, 6 while the
  // second keeps its one sample. Ending the block pads the shorter one to three, so that samples
  // at the same index belong together.
  M->BeginSetValues();
  M->Signals()->Items(0)->SetValue(5);
  M->Signals()->Items(0)->SetValue(6);
  EXPECT_EQ(M->Signals()->Items(0)->Samples.size(), 3u);
  EXPECT_EQ(Second->Samples.size(), 1u) << "no scrolling while values are set";
  M->EndSetValues();
  EXPECT_EQ(Second->Samples, (std::vector<double>{0, 0, 0}));
}

TEST_F(Graphs, ThresholdsCopyAndZonesFollowThem) {
  auto* A = Graph();
  auto* B = Graph();
  A->HighThreshold()->SetEnabled(true);
  A->HighThreshold()->SetValue(80);
  A->LowThreshold()->SetEnabled(true);
  A->LowThreshold()->SetValue(20);
  // Takes over the settings of the other threshold, both the enabled flag and the value.
  B->SetHighThreshold(A->HighThreshold());
  EXPECT_TRUE(B->HighThreshold()->Enabled());
  EXPECT_EQ(B->HighThreshold()->Value(), 80);
  EXPECT_EQ(A->ZoneOf(90), High);
  EXPECT_EQ(A->ZoneOf(10), Low);
  EXPECT_EQ(A->ZoneOf(50), Normal);
  EXPECT_EQ(B->ZoneOf(10), Normal) << "the low threshold was not copied";
}

TEST_F(Graphs, ZonesArePaintedInTheirPens) {
  auto* G = Graph(106);
  G->Polling()->SetEnabled(false);
  // The grid is hidden, and the threshold's own line is cleared below, so that the counted pixels
  // come from the signal.
  G->Grid()->SetVisible(false);
  G->HighThreshold()->SetEnabled(true);
  G->HighThreshold()->SetValue(50);
  G->HighThreshold()->Pen()->SetStyle(psClear);
  G->SignalForm()->HighSignal()->SetColor(0xFF0000);
  // Swinging between 10 and 90 makes the segments cross the threshold at 50, so both pens are used
  // over the whole width.
  for (Integer I = 0; I < 40; ++I) G->SetValue(I % 2 ? 90 : 10);
  auto Shot = NewBitmap32(G->Width(), G->Height());
  // Paints straight into the bitmap, so the form need not be shown.
  G->DoPaint(Shot->Canvas(), 0, 0);
  Integer Blue = 0, Green = 0;
  for (Integer Y = 0; Y < G->Height(); ++Y)
    for (Integer X = 0; X < G->Width(); ++X) {
      const TColor C = PixelOf(Shot.get(), X, Y);
      // The comparison adds 1 or 0. Blue is the highest of the three colour bytes, so the test
      // asks for strong blue with little green and red.
      Blue += (C >> 16) > 0xC0 && (C & 0xFFFF) < 0x4040;
      Green += ((C >> 8) & 0xFF) > 0xC0 && (C & 0xFF) < 0x40 && (C >> 16) < 0x40;
    }
  EXPECT_GT(Blue, 100) << "above the threshold in the high pen";
  EXPECT_GT(Green, 100) << "below it in the normal pen";
}

}  // namespace
}  // namespace qw::test
