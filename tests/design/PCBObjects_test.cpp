/*
 * Checks the PCB objects that mirror editor objects by handle, and the table of editor entry
 * points beneath them. An object is built directly or by CreatePCBObjectFromHandle, which also
 * fills it; Exchange(1) reads and Exchange(2) writes. TFakePcbEditor holds the editor's side in
 * Objects, keyed by handle, and logs calls in Calls, so tests prepare an entry, run an object
 * against it and compare both sides. The entry points are bound only while a fake editor is alive,
 * which the first two tests use to check failure.
 */
#include "design/PCBObjects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FakePcbEditor.h"
#include "design/PCBApi.h"

namespace qw {
namespace {

using RT_PCBApi::cPcbApiMissing;

TEST(PcbApi, EveryEntryPointIsBoundByNameFromTheLoadedEditor) {
  EXPECT_EQ(RT_PCBApi::PcbApiProcedureNames().size(), 278u);
  const auto Names = RT_PCBApi::PcbApiProcedureNames();
  // The comparison is case-sensitive: three names spell the prefix in capitals, and changing their
  // case changes this count.
  EXPECT_EQ(std::count_if(Names.begin(), Names.end(),
                          [](const char* N) { return std::string_view(N).starts_with("PCBAPI_"); }),
            3);
  {
    TFakePcbEditor Editor;
    EXPECT_TRUE(PcbApiModuleFound());
    EXPECT_EQ(RT_PCBApi::PcbApiBoundCount(), 278);
  }
  {
    // The names passed in are the entry points this editor lacks, so 278 less 2 leaves 276 bound.
    TFakePcbEditor Editor({"PcbApi_QueryTrack", "PcbApi_ExecuteMacro"});
    EXPECT_EQ(RT_PCBApi::PcbApiBoundCount(), 276);
    Editor.Objects[5] = {.Kind = RT_PCB::eTrackObject, .X = 100};
    TPcbTrack Track(5);
    EXPECT_EQ(Track.Exchange(1), cPcbApiMissing) << "a missing entry point is a failure";
    EXPECT_EQ(Track.GetX(), 0) << "and reads nothing";
    EXPECT_FALSE(CreatePCBObjectFromHandle(5)) << "an object the editor could not fill";
  }
  // Both fakes have gone out of scope by now, and the bindings must go with the module.
  EXPECT_FALSE(PcbApiModuleFound());
  EXPECT_EQ(RT_PCBApi::PcbApiBoundCount(), 0);
}

TEST(PcbApi, WithoutTheEditorModuleEveryCallFails) {
  TPcbTrack Track(5);
  // A value set beforehand shows that a failed read leaves the object's fields as they were
  // instead of clearing them.
  Track.SetX(42);
  EXPECT_EQ(Track.Exchange(1), cPcbApiMissing);
  EXPECT_EQ(Track.GetX(), 42);
  EXPECT_FALSE(Track.ImportFromUser());
  EXPECT_EQ(Track.GraphicallyInvalidate(), cPcbApiMissing);
  EXPECT_FALSE(CreatePCBObjectFromHandle(5));
  EXPECT_EQ(TPcbVia(6).GetSizeOnLayer(1), 0);
  EXPECT_EQ(GetDesignatorText(7), "");
}

// GoogleTest builds a new fixture for each test, so objects and logged calls do not carry over
// from one test to the next.
struct PcbObjectsTest : ::testing::Test {
  TFakePcbEditor Editor;
};

TEST_F(PcbObjectsTest, TheFactoryBuildsTheClassOfTheObjectsKind) {
  const struct {
    Integer Kind;
    const char* Class;
  } Cases[] = {
      {1, "TPcbArc"},
      {2, "TPcbPad"},
      {3, "TPcbVia"},
      {4, "TPcbTrack"},
      {5, "TPcbText"},
      {6, "TPcbFill"},
      {7, "TPcbFromTo"},
      {8, "TPcbNet"},
      {9, "TPcbComponent"},
      {10, "TPcbPolygon"},
      {11, "TPCBRegion"},
      {12, "TPcbComponentBody"},
      {13, "TPcbDimension"},
      {14, "TPcbCoordinate"},
      {15, "TPCBObjectClass"},
      {16, "TPcbRule"},
      {17, "TPcbManualFromTo"},
      {18, "TPcbDifferentialPair"},
      {19, "TPcbViolation"},
      {20, "TPcbEmbedded"},
      {21, "TPcbEmbeddedBoard"},
      {22, "TPcbSplitPlane"},
      {26, "TPcbBoardOutline"},
      {0, nullptr},
      {23, nullptr},
      {24, nullptr},
      {25, nullptr},
      {27, nullptr},
  };
  for (const auto& C : Cases) {
    // The handle is offset by 100 so that it cannot be confused with the kind: kind 4 sits at
    // handle 104 and must give a TPcbTrack reporting 4 and 104 separately. Kinds without a class
    // must give no object.
    Editor.Objects[100 + C.Kind].Kind = C.Kind;
    std::unique_ptr<TPCBObject> Object = CreatePCBObjectFromHandle(100 + C.Kind);
    if (!C.Class) {
      EXPECT_FALSE(Object) << C.Kind;
      continue;
    }
    ASSERT_TRUE(Object) << C.Kind;
    EXPECT_STREQ(Object->ClassName(), C.Class);
    EXPECT_EQ(Object->GetObjectId(), C.Kind);
    EXPECT_EQ(Object->GetHandle(), 100 + C.Kind);
  }
}

TEST_F(PcbObjectsTest, AnObjectArrivesFilledAndWritesItselfBack) {
  Editor.Objects[5] = {.Kind = RT_PCB::eTrackObject,
                       .Flags = 0x0100,
                       .BitField3 = 4,
                       .Layer = TV7_Layer::FromV6(32),
                       .X = 10,
                       .Y = 20,
                       .X2 = 110,
                       .Y2 = 20,
                       .Width = 8};
  auto Track = CreatePCBObjectFromHandle(5);
  ASSERT_TRUE(Track);
  EXPECT_EQ(Track->GetX2(), 110);
  EXPECT_EQ(Track->GetLayer(), 32);
  EXPECT_TRUE(Track->GetIsTenting()) << "only the bottom side is tented";
  // The setter acts on both sides together, while the getter above is already true when one side
  // is tented.
  Track->SetIsTenting(false);
  EXPECT_FALSE(Track->GetIsTenting_Top() || Track->GetIsTenting_Bottom());
  // The property is the inverse of the bit: Flags starts as 0x0100, so bit 8 is set and "clear" is
  // false.
  EXPECT_FALSE(Track->GetFlagBit8Clear());
  Editor.Calls.clear();
  Track->SetFlagBit8Clear(true);
  EXPECT_EQ(Editor.Objects[5].Flags, 0) << "bit 8 cleared and written back";
  // Setting the flag reaches the editor at once, without an explicit Exchange, through exactly
  // these three calls in this order.
  EXPECT_EQ(Editor.TakeCalls(),
            (std::vector<std::string>{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", "PcbApi_QueryTrack"}));
  // Both ends of the track move together, so the second end goes from (110, 20) to (115, 15).
  Track->MoveByXY(5, -5);
  EXPECT_EQ(Track->GetX2(), 115);
  EXPECT_EQ(Track->GetY2(), 15);
  EXPECT_EQ(Track->GetBoundingLeft(), 10);
  EXPECT_EQ(Track->GetWidthOnLayer(32), 8);
  EXPECT_EQ(Track->GetWidthOnLayer(1), 0) << "not the track's layer";
}

TEST_F(PcbObjectsTest, CornersOfTheTurnedRectangleAroundTheTwoPoints) {
  // Corners come in the order low left, low right, high left, high right, as seen before turning.
  // In the third case the centre is (50, 10); the first corner lies at (-50, -10) from it, a
  // quarter turn makes that (10, -50), and the result is (60, -40). The last case gives its points
  // in reverse and must still yield the same order as the first.
  const struct {
    TPoint P1, P2;
    Double Rotation;
    // E grows the rectangle on every side: with 10, the flat line from (0, 0) to (100, 0) becomes
    // a box from (-10, -10) to (110, 10).
    Integer E;
    std::array<TPoint, 4> Corners;
  } Cases[] = {
      {{0, 0}, {100, 0}, 0, 0, {{{0, 0}, {100, 0}, {0, 0}, {100, 0}}}},             // no height
      {{0, 0}, {100, 0}, 0, 10, {{{-10, -10}, {110, -10}, {-10, 10}, {110, 10}}}},  // grown: general form
      {{0, 0}, {100, 20}, 90, 0, {{{60, -40}, {60, 60}, {40, -40}, {40, 60}}}},
      {{100, 0}, {0, 0}, 0, 0, {{{0, 0}, {100, 0}, {0, 0}, {100, 0}}}},
  };
  for (const auto& C : Cases) {
    TPcbFill Fill(1);
    Fill.SetX(C.P1.X), Fill.SetY(C.P1.Y), Fill.SetX2(C.P2.X), Fill.SetY2(C.P2.Y), Fill.SetRotation(C.Rotation);
    const std::array<TPoint, 4> Got{{{Fill.GetCornerX1(C.E), Fill.GetCornerY1(C.E)},
                                     {Fill.GetCornerX2(C.E), Fill.GetCornerY2(C.E)},
                                     {Fill.GetCornerX3(C.E), Fill.GetCornerY3(C.E)},
                                     {Fill.GetCornerX4(C.E), Fill.GetCornerY4(C.E)}}};
    EXPECT_EQ(Got, C.Corners) << C.Rotation << " " << C.E;
  }
}

TEST_F(PcbObjectsTest, PadsKeepTheirSizesPerLayer) {
  TPcbPad Pad(9);
  Pad.SetX(1000), Pad.SetY(500);
  // The two ends are those of the centre line along the pad's longer side. For 100 by 40 at x 1000
  // they lie (100 - 40) / 2 = 30 from the centre, at 970 and 1030, and the shorter side is the
  // width. Equal sides put both ends on the centre.
  const struct {
    Integer XSize, YSize;
    Double Rotation;
    TPoint End1, End2;
  } Cases[] = {
      {60, 60, 0, {1000, 500}, {1000, 500}},
      {100, 40, 0, {970, 500}, {1030, 500}},
      {40, 100, 0, {1000, 530}, {1000, 470}},
      {100, 40, 90, {1000, 470}, {1000, 530}},
  };
  for (const auto& C : Cases) {
    Pad.SetSizeOnLayer(1, C.XSize, C.YSize);
    Pad.SetRotation(C.Rotation);
    EXPECT_EQ(TPoint(Pad.GetX1OnLayer(1), Pad.GetY1OnLayer(1)), C.End1);
    EXPECT_EQ(TPoint(Pad.GetX2OnLayer(1), Pad.GetY2OnLayer(1)), C.End2);
    EXPECT_EQ(Pad.GetWidthOnLayer(1), std::min(C.XSize, C.YSize));
  }
  EXPECT_EQ(Pad.GetXSizeOnLayer(200), 0) << "outside the legacy layers";
  Pad.SetName("A-very-long-pad-name-of-30-chars");
  // Pad names hold 20 characters, and the rest is dropped without an error.
  EXPECT_EQ(Pad.GetName(), "A-very-long-pad-name");
  TPcbText Text(3);
  Text.SetText(std::string(300, 't'));
  EXPECT_EQ(Text.GetText().size(), 254u);
}

// The same limit of 20 must hold when the name comes from the editor instead of the setter.
TEST_F(PcbObjectsTest, TextsTheEditorWritesAreCutToTheirRoom) {
  Editor.Objects[9] = {.Kind = RT_PCB::ePadObject, .Name = "PAD-NAME-OF-MORE-THAN-TWENTY", .TextLength = 200};
  auto Pad = CreatePCBObjectFromHandle(9);
  ASSERT_TRUE(Pad);
  EXPECT_EQ(Pad->GetName(), "PAD-NAME-OF-MORE-THA");
}

TEST_F(PcbObjectsTest, AViaAsksTheEditorForItsSizeOnEveryLayer) {
  Editor.Objects[6] = {.Kind = RT_PCB::eViaObject, .Layer = TV7_Layer::FromV6(74), .Size = 50};
  // Only layer 1 has a size of its own. The general Size of 50 is no fallback for other layers, so
  // layer 32 answers 0.
  Editor.Objects[6].SizeOnLayer[1] = {40, 40};
  auto Via = CreatePCBObjectFromHandle(6);
  ASSERT_TRUE(Via);
  EXPECT_EQ(Via->GetLayer(), 74) << "the legacy layer byte comes back";
  Editor.Calls.clear();
  EXPECT_EQ(Via->GetSizeOnLayer(1), 40);
  EXPECT_EQ(Via->GetSizeOnLayer(32), 0) << "the editor reports failure";
  // One call for each size asked: the via does not answer from values stored by the earlier read.
  EXPECT_EQ(Editor.Calls.size(), 2u);
}

TEST_F(PcbObjectsTest, ATextReportsAFailureOfAnyOfItsQueries) {
  // The first nonzero result wins, in the order text, TrueType, bar code: 4, 3, 1 reports 4, and
  // 0, 3, 0 reports 3. The text itself is kept even when a query fails.
  const struct {
    Integer Text, TrueType, BarCode, Result;
  } Cases[] = {{0, 0, 0, 0}, {5, 0, 0, 5}, {0, 3, 0, 3}, {0, 0, 1, 1}, {4, 3, 1, 4}};
  for (const auto& C : Cases) {
    Editor.Objects[3] = {.Kind = RT_PCB::eTextObject,
                         .Text = "R12",
                         .Result = C.Text,
                         .TrueTypeResult = C.TrueType,
                         .BarCodeResult = C.BarCode};
    TPcbText Text(3);
    EXPECT_EQ(Text.Exchange(1), C.Result);
    EXPECT_EQ(Text.DisplayString(), "R12");
  }
}

TEST_F(PcbObjectsTest, ClassMembersAreReadAfreshAndWrittenInOrder) {
  Editor.Objects[15] = {.Kind = RT_PCB::eClassObject, .Name = "Power", .Members = {"VCC", "GND"}};
  TPCBObjectClass Class(15);
  EXPECT_EQ(Class.Exchange(1), 0) << "running out of members is the end of a good read";
  EXPECT_EQ(Class.Exchange(1), 0);
  EXPECT_EQ(Class.Members(), (std::vector<AnsiString>{"VCC", "GND"})) << "not read twice over";
  // Members returns the object's own list, so this changes what the next write sends.
  Class.Members().push_back("V5");
  Editor.Calls.clear();
  EXPECT_EQ(Class.Exchange(2), 0);
  EXPECT_EQ(Editor.Objects[15].Members, (std::vector<AnsiString>{"VCC", "GND", "V5"}));
  // Writing clears the editor's class once and then adds the whole list, which keeps the order and
  // avoids duplicates.
  EXPECT_EQ(std::count(Editor.Calls.begin(), Editor.Calls.end(), "PcbApi_RemoveAllMembersFromClass"), 1);
}

TEST_F(PcbObjectsTest, ADimensionReadsNoMoreReferencesThanItHasRoomFor) {
  // The editor claims 500 references, but reading stops at 200, so index 199 is the last one
  // filled.
  Editor.Objects[13] = {.Kind = RT_PCB::eDimensionObject, .ReferenceCount = 500};
  TPcbDimension Dimension(13);
  EXPECT_EQ(Dimension.Exchange(1), 0);
  EXPECT_EQ(Dimension.ReferenceCount(), cPcbMaxReferences);
  EXPECT_EQ(Dimension.Reference(199)[0], 200);
  EXPECT_EQ(std::count(Editor.Calls.begin(), Editor.Calls.end(), "PcbApi_References_At"), 200);
  Editor.Objects[13].Result = 7;
  EXPECT_EQ(Dimension.Exchange(1), 7) << "a failed dimension query is a failure";
}

TEST_F(PcbObjectsTest, AComponentIsNamedByItsDesignatorText) {
  // The component has no name of its own here: DesignatorHandle leads to the text object at 10,
  // whose text becomes the name. A handle of 0 gives an empty text.
  Editor.Objects[9] = {.Kind = RT_PCB::eComponentObject, .Layer = TV7_Layer::FromV6(1), .DesignatorHandle = 10};
  Editor.Objects[10] = {.Kind = RT_PCB::eTextObject, .Text = "U7"};
  auto Component = CreatePCBObjectFromHandle(9);
  ASSERT_TRUE(Component);
  EXPECT_EQ(Component->GetName(), "U7");
  EXPECT_EQ(Component->GetLayer(), 1);
  EXPECT_EQ(GetDesignatorText(0), "");
}

}  // namespace
}  // namespace qw
