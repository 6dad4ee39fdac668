/*
 * Checks how TProjectCalculator decides which document an object lies on, which document is
 * current and which net, bus or component owns an item. The fixture builds a small project from
 * fakes, with U1 split over sheets A and B and pin U1-1 on its first part and on net N1. Tests
 * change what the fakes answer between calls and expect the same calculator to follow, so a result
 * must not be remembered from an earlier state. A calculator made for a scrap path behaves
 * differently: its document wins over the focus and its nets stay logical.
 */
#include "design/ProjectCalculator.h"

#include <gtest/gtest.h>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "design/RT_NavigationPanel.fakes.h"
#include "support/DesignModel.h"

namespace qw {
namespace {

using namespace RT_Workspace;

/// A compiled project of a top sheet with two child sheets, a two-part component and a net.
struct ProjectCalculatorTest : ::testing::Test {
  // Must stay the first member: the references below are made by it and Calc points at its
  // project, and members are built in order of declaration.
  TDesignModel M;
  TDMDocument& Top = M.Document(u"Top");
  TDMDocument& A = M.Document(u"A");
  TDMDocument& B = M.Document(u"B");
  TDMNet& Net = M.Net(u"N1");
  TDMComponent& U1 = M.Component(u"U1", {&A, &B});
  TDMNetItem& Pin = M.Pin(M.SubPart(U1, 0), u"U1-1", &Net);
  TProjectCalculator Calc{&M.Project, WideString()};
  RT_ClientServerInterface::TFakeIServerDocument Editor;

  ProjectCalculatorTest() { Top.Children = {&A, &B}; }

  /// The host shows the document in its editor and the workspace focuses it.
  void ShowInEditor(TDMDocument& D) {
    M.Focus(D);
    // Entered under the path the document has now, so a test that changes DM_FullPath must do so
    // with this in mind. The one Editor serves for whichever document is shown.
    M.OpenDocuments[D.Results.DM_FullPath] = &Editor;
  }
};

TEST_F(ProjectCalculatorTest, AnUncompiledProjectPlacesNetItemsAndSymbolsEverywhereButPartsWhereTheyAre) {
  auto& Symbol = M.SheetSymbol(Top, u"S1", {&A});
  // Null here stands for an uncompiled project. The pin and the symbol then count as lying on B,
  // where neither was placed, while the part is still judged by its own sheet.
  M.Project.Results.DM_DocumentFlattened = nullptr;
  EXPECT_TRUE(Calc.IsNetItemOnDocument(&Pin, &B));
  EXPECT_TRUE(Calc.IsSheetSymbolOnDocument(&Symbol, &B));
  EXPECT_TRUE(Calc.IsPartOnDocument(&M.SubPart(U1, 0), &A));
  EXPECT_FALSE(Calc.IsPartOnDocument(&M.SubPart(U1, 0), &B));

  M.Project.Results.DM_DocumentFlattened = &M.Flat;
  EXPECT_TRUE(Calc.IsNetItemOnDocument(&Pin, &A)) << "through the pin's part";
  EXPECT_FALSE(Calc.IsNetItemOnDocument(&Pin, &B));
  // The symbol was made on Top and leads to A. Leading to a sheet is not the same as lying on it.
  EXPECT_FALSE(Calc.IsSheetSymbolOnDocument(&Symbol, &A));
}

TEST_F(ProjectCalculatorTest, ObjectsLieOnTheDocumentsOfTheirItems) {
  // U1 has a part on both sheets, so it lies on A and B, while N1 reaches only A through its
  // single pin. A document lies on itself but not on its children, and nil lies nowhere.
  const struct {
    IDMObject* Object;
    TDMDocument* Document;
    bool On;
  } Cases[] = {
      {&U1, &A, true},   {&U1, &B, true},    {&U1, &Top, false}, {&Net, &A, true},
      {&Net, &B, false}, {&Top, &Top, true}, {&Top, &A, false},  {nullptr, &A, false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Calc.IsObjectOnDocument(C.Object, C.Document), C.On)
        << (C.Object ? WideToUtf8(OleCheck(&IDMObject::DM_ShortDescriptorString, C.Object)) : "nil") << " on "
        << WideToUtf8(C.Document->Results.DM_FileName);
}

TEST_F(ProjectCalculatorTest, LinesLieOnThePhysicalDocumentOfTheirSheetIndex) {
  // Physical documents count from 0 in the order Top, A, B, so sheet index 1 means A.
  auto& Wire = M.Line(Net, 1);
  EXPECT_EQ(Calc.GetPhysicalDocumentOf(&Wire).Get(), &A);
  // The pin and the wire both lie on A; the pin is the one returned.
  EXPECT_EQ(Calc.FindNetItemOnDocument(&Net, &A).Get(), static_cast<IDMObject*>(&Pin));
  // Both lists hold the net's items, so both are emptied to leave the wire as the only candidate.
  Net.Pins.clear();
  Net.AllItems.clear();
  EXPECT_EQ(Calc.FindNetItemOnDocument(&Net, &A).Get(), static_cast<IDMObject*>(&Wire));
  // The valid indexes are 0 to 2, so the count itself must give null instead of an access past the
  // end.
  Wire.Results.DM_SheetIndex_Physical = 3;  // the physical document count
  EXPECT_FALSE(Calc.GetPhysicalDocumentOf(&Wire));
  EXPECT_FALSE(Calc.FindNetItemOnDocument(&Net, &A));
}

TEST_F(ProjectCalculatorTest, TheCurrentDocumentIsTheFocusedOneBelowTheTopLevel) {
  EXPECT_FALSE(Calc.GetCurrentDocument()) << "nothing is focused";
  ShowInEditor(B);
  EXPECT_EQ(Calc.GetCurrentDocument().Get(), &B);
  EXPECT_EQ(Calc.GetFocusedServerDocument().Get(), &Editor);
  EXPECT_FALSE(Calc.GetFocusedHighlightedDocument()) << "a plain document does not highlight";
  // A scrap document wins over the focus.
  auto& Scrap = M.Document(u"Scrap", false);
  // B keeps the focus, so only the path given to ForScrap can account for its different answer.
  M.Project.Scrap[u"/design/Scrap.SchDoc"] = &Scrap;
  TProjectCalculator ForScrap(&M.Project, u"/design/Scrap.SchDoc");
  EXPECT_EQ(ForScrap.GetCurrentDocument().Get(), &Scrap);
  EXPECT_EQ(ForScrap.GetCompiledDocument().Get(), &Scrap);
}

TEST_F(ProjectCalculatorTest, ChildDocumentsThatLeadBackUpAreLookedAtOnce) {
  // Top holds A and B; A holds Top again and itself.
  A.Children = {&Top, &A};
  // With nothing focused no match ends the search early, so the whole looped tree has to be
  // walked.
  EXPECT_FALSE(Calc.GetCurrentDocument()) << "nothing is focused";
  ShowInEditor(B);
  EXPECT_EQ(Calc.GetCurrentDocument().Get(), &B);
}

TEST_F(ProjectCalculatorTest, AnEditorShowingARoomFocusesOnlyThatRoomOfItsLogicalSheet) {
  auto& Logical = M.Document(u"Channel", false);
  auto& Room1 = M.Document(u"Channel1");
  auto& Room2 = M.Document(u"Channel2");
  for (TDMDocument* Room : {&Room1, &Room2}) Room->Results.DM_LogicalDocument = &Logical;
  Room1.Results.DM_PhysicalRoomName = u"ROOM1";
  Room2.Results.DM_PhysicalRoomName = u"Room2";
  ShowInEditor(Logical);
  RT_NavigationPanel::TFakeIPhysicalSheetView View;
  // A writable buffer that the view's answer points to, so setting its first character to zero
  // later takes the room name away without touching the view.
  char RoomName[] = "room1";
  View.Results.GetCurrentRoomName = RoomName;
  Editor.FakeAnswer(RT_NavigationPanel::IPhysicalSheetView::IID, &View);
  // "room1" from the view matches ROOM1, so room names are compared without regard to case.
  EXPECT_TRUE(Calc.IsFocusedDocument(&Room1));
  EXPECT_FALSE(Calc.IsFocusedDocument(&Room2));
  EXPECT_FALSE(Calc.IsFocusedDocument(&Logical)) << "a room is shown, not the whole sheet";
  RoomName[0] = 0;  // no room: the paths decide, ignoring case
  EXPECT_TRUE(Calc.IsFocusedDocument(&Logical));
  // Room1 now has the path of the focused sheet apart from letter case, and with no room shown
  // that is enough.
  Room1.Results.DM_FullPath = u"/DESIGN/channel.schdoc";
  EXPECT_TRUE(Calc.IsFocusedDocument(&Room1));
}

TEST_F(ProjectCalculatorTest, ABusOfASectionNeedsItsNameAndASectionOfTheNetsExactName) {
  auto& Section = M.Net(u"D[0..1]");
  // The bus name differs from the net's only in case and is still accepted.
  auto& Bus = M.Bus(u"d[0..1]", {}, {&Section});
  EXPECT_EQ(Calc.FindBusOfSection(&Section).Get(), &Bus);
  auto& Other = M.Net(u"D[0..1]");
  Other.Results.DM_IsBusSection = true;
  Other.Results.DM_NetName = u"d[0..1]";
  // The bus keeps its name and only its section changes, so the failure below comes from d[0..1]
  // against D[0..1].
  Bus.Sections = {&Other};
  EXPECT_FALSE(Calc.FindBusOfSection(&Section)) << "the section's name must match exactly";
  Section.Results.DM_IsBusSection = false;
  EXPECT_FALSE(Calc.FindBusOfSection(&Section));

  auto& Wire = M.Net(u"D0");
  auto& Wires = M.Bus(u"D", {&Wire});
  EXPECT_EQ(Calc.FindBusOfMember(&Wire).Get(), &Wires);
}

TEST_F(ProjectCalculatorTest, ComponentsAreFoundForTheirPinsAndParts) {
  EXPECT_EQ(Calc.FindComponentOfPin(&Pin).Get(), &U1);
  EXPECT_EQ(Calc.FindComponentOfPart(&M.SubPart(U1, 1)).Get(), &U1);
  EXPECT_EQ(Calc.FindComponentOfPart(&U1).Get(), &U1);
  // Part 0 of U1 is on A and part 1 on B, so asking for B must skip the first part.
  EXPECT_EQ(Calc.FindSubPartOnDocument(&U1, &B).Get(), static_cast<IPart*>(&M.SubPart(U1, 1)));
  EXPECT_FALSE(Calc.FindSubPartOnDocument(&U1, &Top));
}

TEST_F(ProjectCalculatorTest, AnItemOnALogicalSheetBelongsToItsLogicalNet) {
  auto& Logical = M.Document(u"Source", false);
  auto& PhysicalNet = M.Net(u"P");
  auto& Port = M.NetItem(cPortKind, Logical, u"P1", &Net);
  // The port now has two owner nets, Net as the logical and PhysicalNet as the physical one. The
  // kind of its owner document picks between them.
  Port.Results.DM_OwnerNetPhysical = &PhysicalNet;
  EXPECT_EQ(Calc.GetOwnerNet(&Port).Get(), &Net);
  Port.Results.DM_OwnerDocument = &A;
  EXPECT_EQ(Calc.GetOwnerNet(&Port).Get(), &PhysicalNet);
  Port.Results.DM_OwnerDocument = &M.Flat;  // the compiled document counts as physical
  EXPECT_EQ(Calc.GetOwnerNet(&Port).Get(), &PhysicalNet);
  // The port is still on the compiled document, where Calc gives the physical net, so the path
  // alone turns the answer to the logical one.
  TProjectCalculator ForScrap(&M.Project, u"/design/A.SchDoc");
  EXPECT_EQ(ForScrap.GetOwnerNet(&Port).Get(), &Net) << "a scrap calculator keeps to logical nets";
}

}  // namespace
}  // namespace qw
