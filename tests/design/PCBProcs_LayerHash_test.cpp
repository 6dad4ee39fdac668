/*
 * Checks the tables keyed by layer and the routines built on them: lookup with or without the
 * layer class tree, conversion to and from text, release of stored objects, and the map that
 * mirrors a board's layers. Values are plain integers that may also hold object pointers or other
 * layers, so several tests fix who owns a value and what a zero means. The mirror test drives
 * GetMirrorLayers with scripted iterators in place of a real board.
 */
#include <gtest/gtest.h>

#include "design/RT_PCB.fakes.h"
#include "design/PCBProcs.h"
#include "design/RT_PCB_Objects.fakes.h"

namespace qw {

using namespace RT_PCB;

namespace {

using L = TV7_Layer;

TEST(LayerHash, HierarchicalLookupFollowsTheClassTree) {
  // Passing true turns on the class lookup. A layer without an entry of its own takes the value of
  // a class that contains it, so BottomLayer gets 5 from SignalLayers, while TopLayer keeps its
  // own 9.
  TLayerHash H(true);
  H.SetValue(L::SignalLayers(), 5);
  H.SetValue(L::TopLayer(), 9);
  EXPECT_EQ(H.GetValue(L::TopLayer()), 9);
  EXPECT_EQ(H.GetValue(L::BottomLayer()), 5);
  EXPECT_EQ(H.GetValue(L::MidLayer(3)), 5);
  EXPECT_EQ(H.GetValue(L::SignalLayer(4000)), 5);
  try {
    // Mechanical layers lie outside SignalLayers, so nothing on the way up the tree has a value
    // yet and the lookup throws.
    H.GetValue(L::MechanicalLayer(1));
    FAIL();
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message, "Could not find value for Layer=Mechanical Layer 1");
  }
  // An explicit 0 hides the class's value instead of removing the entry.
  H.SetValue(L::BottomLayer(), 0);
  EXPECT_EQ(H.GetValue(L::BottomLayer()), 0);
  // AllLayers is the last resort for every lookup below, including NoLayer.
  H.SetValue(L::AllLayers(), 2);
  EXPECT_EQ(H.GetValue(L::MechanicalLayer(1)), 2);
  EXPECT_EQ(H.GetValue(L::NoLayer()), 2);
}

TEST(LayerHash, FlatLookupUsesTheTableError) {
  // Without the argument the lookup is flat: the entry for SignalLayers is ignored and TopLayer
  // throws until it has its own.
  TLayerHash H;
  H.SetValue(L::SignalLayers(), 5);
  EXPECT_THROW(H.GetValue(L::TopLayer()), EListError);
  H.SetValue(L::TopLayer(), 0);  // the module's tables keep explicit zeroes
  EXPECT_TRUE(H.Exists(L::TopLayer()));
}

TEST(LayerHash, SerializedText) {
  TLayerHash H;
  EXPECT_EQ(SerializeLayerHash(&H), "SerializeLayerHash.Version=2,ClassName=TLayerHash");
  H.SetValue(L::TopLayer(), 1);
  H.SetValue(L::MechanicalLayer(1), 7);
  H.SetValue(L::MechanicalLayer(300), -4);
  H.SetValue(L::AllLayers(), 3);
  AnsiString Text = SerializeLayerHash(&H);
  // The entries follow neither insertion nor numeric order: 25165829, added last, comes before
  // 16908588. The exact text is fixed here, so a change in how the table is traversed shows up.
  EXPECT_EQ(Text,
            "SerializeLayerHash.Version=2,ClassName=TLayerHash,16777217=1,16908289=7,"
            "25165829=3,16908588=-4");
  // The text names TLayerHash but is read into a TLayerToLayer, so the class name need not match
  // the receiving table.
  TLayerToLayer Copy;
  DeserializeLayerHash(&Copy, Text);
  EXPECT_EQ(Copy.Count(), 4);
  EXPECT_EQ(Copy.GetValue(L::MechanicalLayer(300)), -4);
  EXPECT_EQ(Copy.GetValue(L::AllLayers()), 3);
  EXPECT_EQ(SerializeLayerHash(&H, '~', '_'),
            "SerializeLayerHash.Version~2_ClassName~TLayerHash_16777217~1_16908289~7_25165829~3_16908588~-4");

  // Reading replaces the contents, so a text with only the header empties a table that held four
  // entries.
  DeserializeLayerHash(&Copy, "SerializeLayerHash.Version=2,ClassName=TLayerHash");
  EXPECT_EQ(Copy.Count(), 0);
}

TEST(LayerHash, ReadingByLayerName) {
  struct Case {
    const char* Text;
    int Count;
  };
  // A nonempty Text item switches the keys from integers to layer names. In the first case the
  // unknown name and the value "x" are skipped without an error, which leaves only Top Layer.
  const Case Cases[] = {
      {"Text=1,\"Top Layer=4\",Bogus=5,\"Mid Layer 2=x\"", 1},
      {"Text=1,Top Layer=4,Bogus=5,Mid Layer 2=x", 0},  // unquoted blanks split the items
      {"Text=,16777217=4", 1},                          // an empty Text keeps the integer names
  };
  for (const Case& C : Cases) {
    TLayerHash H;
    DeserializeLayerHash(&H, C.Text);
    EXPECT_EQ(H.Count(), C.Count) << C.Text;
    if (C.Count) {
      EXPECT_EQ(H.GetValue(L::TopLayer()), 4);
    }
  }
}

TEST(LayerHash, BadEntryLeavesTheTableAsItWas) {
  TLayerHash H;
  H.SetValue(L::BottomLayer(), 8);
  // Each text starts with a good entry and ends with a bad one. The count must stay 1, so the good
  // entry may not reach the table before the whole text has been accepted.
  for (const char* Text : {"16777217=1,5=2", "16777217=1,16777216=2"}) {
    EXPECT_THROW(DeserializeLayerHash(&H, Text), ELayerException) << Text;
    EXPECT_EQ(H.Count(), 1);
    EXPECT_EQ(H.GetValue(L::BottomLayer()), 8);
  }
}

class TCounted : public TObject {
public:
  // The counter is held by reference and must outlive the objects, since the destructor lowers it.
  explicit TCounted(int& Live) : FLive(Live) { ++FLive; }
  ~TCounted() override { --FLive; }

private:
  int& FLive;
};

TEST(LayerHash, FreeValuesFreesObjectsOnly) {
  int Live = 0;
  TLayerHash H;
  H.SetObject(L::TopLayer(), new TCounted(Live));
  H.SetObject(L::BottomLayer(), new TCounted(Live));
  H.SetValue(L::MidLayer(1), 12345);  // a number, not an object
  ASSERT_EQ(Live, 2);
  TCounted* Replaced = new TCounted(Live);
  H.SetObject(L::MidLayer(4), Replaced);
  // Overwriting an object does not delete it, so the test keeps its own pointer and deletes it at
  // the end.
  H.SetValue(L::MidLayer(4), 77);  // the object is no longer the value: it is the caller's again
  EXPECT_TRUE(H.FreeValues());
  // Three objects were alive and the two still stored are freed. Their entries stay with the value
  // 0, which lets a second call run without freeing them twice.
  EXPECT_EQ(Live, 1);
  EXPECT_EQ(H.GetValue(L::TopLayer()), 0);
  EXPECT_EQ(H.GetValue(L::MidLayer(1)), 12345);
  EXPECT_EQ(H.GetValue(L::MidLayer(4)), 77);
  EXPECT_TRUE(H.FreeValues());  // nothing left to free
  delete Replaced;
}

TEST(LayerHash, TableRoutines) {
  const L A = L::TopLayer(), B = L::BottomLayer(), C = L::MidLayer(1);
  EXPECT_TRUE(LayerPairsEqual(A, B, A, B));
  EXPECT_TRUE(LayerPairsEqual(A, B, B, A));
  EXPECT_FALSE(LayerPairsEqual(A, B, A, C));
  // Both layers of the first pair occur in the second, yet the pairs differ, so testing membership
  // alone would not do.
  EXPECT_FALSE(LayerPairsEqual(A, A, A, B));

  TLayerHash H;
  for (auto [Layer, V] : {std::pair{A, 4}, {B, 0}, {C, -3}, {L::MidLayer(2), 9}}) H.SetValue(Layer, V);
  // ForEach hands these variables to the callback as the running result, so their starting values
  // take part in the comparison. Over 4, 0, -3 and 9 they end as 9 and -3.
  NativeInt Max = 0, Min = 1000;
  H.ForEach(&MaxNonZeroInteger, Max);
  H.ForEach(&MinNonZeroInteger, Min);
  EXPECT_EQ(Max, 9);
  EXPECT_EQ(Min, -3);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

/// A layer-object iterator over fixed layer objects, as the PCB editor hands them out.
class TLayerObjectList {
public:
  // First must run before LayerObject, because the position starts at -1. The handlers capture
  // this, so a copied or moved list would still refer to the original object.
  explicit TLayerObjectList(std::vector<IPCB_LayerObject*> Objects) : FObjects(std::move(Objects)) {
    It.On.First = [this] { return (FPos = 0) < Integer(FObjects.size()); };
    It.On.Next = [this] { return ++FPos < Integer(FObjects.size()); };
    It.On.LayerObject = [this] { return ComPtr<IPCB_LayerObject>(FObjects[size_t(FPos)]); };
  }
  TFakeIPCB_LayerObjectIterator It;

private:
  std::vector<IPCB_LayerObject*> FObjects;
  Integer FPos = -1;
};

TEST(MirrorLayers, BoardStackAndMechanicalPairs) {
  using L = TV7_Layer;
  TFakeIPCB_LayerObject Stack[4];
  // Mirroring swaps layers by their distance from the two ends of the stack: first with fourth,
  // second with third. That pairs MidLayer 1 with InternalPlane 1, although they are of different
  // kinds.
  const L StackLayers[] = {L::TopLayer(), L::MidLayer(1), L::InternalPlaneLayer(1), L::BottomLayer()};
  for (int I = 0; I < 4; ++I) Stack[I].Results.V7_LayerID = StackLayers[I];
  TLayerObjectList Electrical({&Stack[0], &Stack[1], &Stack[2], &Stack[3]});

  TFakeIPCB_MechanicalLayer Mech[3];
  const L MechLayers[] = {L::MechanicalLayer(1), L::MechanicalLayer(2), L::MechanicalLayer(40)};
  for (int I = 0; I < 3; ++I) Mech[I].Results.V7_LayerID = MechLayers[I];
  // The partner comes back through the reference and the result says whether there is one. The
  // third mechanical layer is given no handler and maps to itself.
  Mech[0].On.GetState_PairedLayer = [](L& Pair) {
    Pair = L::MechanicalLayer(2);
    return true;
  };
  Mech[1].On.GetState_PairedLayer = [](L& Pair) {
    Pair = L::MechanicalLayer(1);
    return true;
  };
  TLayerObjectList Mechanical({&Mech[0], &Mech[1], &Mech[2]});
  TLayerObjectList Odd({&Stack[0], &Stack[1], &Stack[3]});
  TLayerObjectList None({});

  TFakeIPCB_Board Board;  // after the iterators its results hold
  Board.Results.ElectricalLayerIterator = &Electrical.It;
  Board.Results.MechanicalLayerIterator = &Mechanical.It;

  TLayerToLayer Map;
  Map.SetLayer(L::MidLayer(9), L::MidLayer(9));  // cleared first
  GetMirrorLayers(&Board, &Map);
  const std::pair<L, L> Expected[] = {
      {L::TopLayer(), L::BottomLayer()},
      {L::BottomLayer(), L::TopLayer()},
      {L::MidLayer(1), L::InternalPlaneLayer(1)},
      {L::InternalPlaneLayer(1), L::MidLayer(1)},
      {L::TopOverlay(), L::BottomOverlay()},
      {L::BottomSolder(), L::TopSolder()},
      {L::BottomPaste(), L::TopPaste()},
      {L::MultiLayer(), L::MultiLayer()},
      {L::KeepOutLayer(), L::KeepOutLayer()},
      {L::DrillDrawing(), L::DrillDrawing()},
      {L::DrillGuide(), L::DrillGuide()},
      {L::MechanicalLayer(1), L::MechanicalLayer(2)},
      {L::MechanicalLayer(2), L::MechanicalLayer(1)},
      {L::MechanicalLayer(40), L::MechanicalLayer(40)},
  };
  for (auto [From, To] : Expected) EXPECT_EQ(Map.GetLayer(From), To) << From.ToString();
  // Twelve entries remain even when both iterators are empty, as the end of the test shows. The
  // two inner stack layers and three mechanical layers bring the total to 17.
  EXPECT_EQ(Map.Count(), 17);
  EXPECT_FALSE(Map.Exists(L::MidLayer(9)));

  // An odd stack keeps its middle layer; an empty one adds nothing.
  Board.Results.ElectricalLayerIterator = &Odd.It;
  Board.Results.MechanicalLayerIterator = &None.It;
  GetMirrorLayers(&Board, &Map);
  EXPECT_EQ(Map.GetLayer(L::MidLayer(1)), L::MidLayer(1));
  Board.Results.ElectricalLayerIterator = &None.It;
  GetMirrorLayers(&Board, &Map);
  EXPECT_EQ(Map.Count(), 12);
}

}  // namespace
}  // namespace qw
