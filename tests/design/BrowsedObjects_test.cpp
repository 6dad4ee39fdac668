/*
 * Checks what the browsed wrapper of each design object reports: its four related lists and their
 * captions, icons, texts, links and document. The tests take objects from one small compiled
 * design, wrap them through D.Browse and compare the answers with tables of expected values. Sheet
 * A is the current document unless a test moves the focus, and the icons and documents expected
 * here depend on that. Some tests change the fake objects' Results before browsing; the design is
 * built anew for each test, so such changes do not carry over.
 */
#include "design/BrowsedObjects.h"

#include <gtest/gtest.h>

#include "ConnectivityDesign.h"
#include "runtime/Images.h"

namespace qw {
namespace {

using namespace RT_Workspace;
using TLines = std::vector<std::string>;

struct BrowsedObjectsTest : ::testing::Test {
  TConnectivityDesign D;
};

// The enumerators number the lists 0 to 3, and the trace of a failing case prints that number: "U1
// list 2" means the parent nets of U1.
enum TListKind { ParentInstances, ChildInstances, ParentNets, ChildNets };

// One list of one object. Lines holds the short texts as Listing gives them, two blanks per level,
// and empty Lines demand an empty list.
struct TListCase {
  const char* Object;
  TListKind List;
  const char* Caption;
  TLines Lines;
};

// Maps the names used in the tables to objects of the design. Section and Bus have names of their
// own because both display as D[0..1]. An unlisted name gives nil.
IDMObject* Find(TConnectivityDesign& D, std::string_view Name) {
  const std::pair<const char*, IDMObject*> Objects[] = {
      {"R1", &D.R1},     {"U1", &D.U1},     {"U1A", &D.SubPart(D.U1, 0)},
      {"U2-1", &D.U2_1}, {"S1", &D.S1},     {"E1", &D.E1},
      {"P1", &D.P1},     {"L1", &D.L1},     {"C1", &D.C1},
      {"PWR", &D.Pwr},   {"DATA", &D.Data}, {"Section", &D.Section},
      {"Bus", &D.Bus},   {"A", &D.A}};
  // Name is a string_view, so the comparison goes by the characters and not by the address of the
  // literal.
  for (const auto& [N, O] : Objects)
    if (N == Name) return O;
  return nullptr;
}

// Caption and lines are checked apart, since a caption can stand over an empty list, as for R1's
// documents, while L1's child instances have neither. The lines follow from the design: R1-1 is on
// VCC and R1-2 on DATA, so R1 shows DATA as its non-power net and VCC as its power net. The pin
// U2-1 appears among the items of its own net.
TEST_F(BrowsedObjectsTest, EveryKindListsItsRelatedObjectsUnderACaption) {
  const TListCase Cases[] = {
      // A one-part component lists no documents; its nets split by power objects.
      {"R1", ParentInstances, "R1 is in the documents", {}},
      {"R1", ChildInstances, "R1 contains", {"R1-1", "R1-2"}},
      {"R1", ParentNets, "R1 is connected to the non-power nets", {"DATA"}},
      {"R1", ChildNets, "R1 is connected to the power nets", {"VCC"}},
      {"U1", ParentInstances, "U1 is in the documents", {"A.SchDoc", "B.SchDoc"}},
      // A part of four, two per sheet: its sheet's parts, and those of the other sheet.
      {"U1A", ParentInstances, "U1A is on the same document as", {"U1A", "U1B"}},
      {"U1A", ChildInstances, "U1A is on a different document than", {"U1C", "U1D"}},
      {"U1A", ChildNets, "U1A is connected to the power nets", {"VCC"}},
      // A pin of a two-part component: the component, then its parts one level down.
      {"U2-1", ParentInstances, "U2-1 belongs to part", {"U2", "  U2A", "  U2B"}},
      {"U2-1", ChildInstances, "U2-1 is in the same part as", {"U2-1"}},
      {"U2-1", ParentNets, "U2-1 belongs to net", {"DATA"}},
      {"U2-1", ChildNets, "U2-1 is connected to", {"R1-2", "U2-1", "E1 (S1)", "P1", "L1"}},
      {"S1", ParentInstances, "S1 is in the same document as", {"S1"}},
      {"S1", ChildInstances, "S1 instanciates", {"E1 (S1)"}},
      {"S1", ParentNets, "S1 is connected to nets", {"DATA"}},
      // A net on both child sheets is listed once per sheet.
      {"S1", ChildNets, "S1 instanciate the nets ", {"VCC", "VCC", "DATA", "DATA", "D0", "D1"}},
      {"E1", ParentInstances, "E1 belongs to sheet symbol", {"S1"}},
      {"E1", ChildInstances, "E1 is linked to", {"P1"}},
      {"P1", ParentInstances, "P1 is connected to instances", {"R1", "U2A"}},
      {"P1", ChildInstances, "P1 is linked to", {"E1 (S1)"}},
      {"L1", ParentInstances, "L1 is connected to parts", {"R1", "U2A"}},
      {"L1", ChildInstances, "", {}},
      {"C1", ParentInstances, "C1 is connected to parts", {"R1", "U1A"}},
      {"C1", ChildInstances, "", {}},
      {"C1", ParentNets, "C1 belongs to net", {"VCC"}},
      {"PWR", ParentNets, "PWR belongs to Net", {"VCC"}},
      {"DATA", ParentInstances, "DATA is on documents", {"A.SchDoc", "Top.SchDoc", "B.SchDoc"}},
      {"DATA", ChildInstances, "DATA is connected to instances", {"R1", "U2A"}},
      {"DATA", ParentNets, "", {}},
      {"Section", ChildInstances, "D[0..1] is connected to instances", {"U1B"}},
      {"Section", ParentNets, "D[0..1] is associated with", {"D[0..1]", "  D[0..1]"}},
      {"Bus", ParentInstances, "D[0..1] is on the documents", {"A.SchDoc", "B.SchDoc"}},
      {"Bus", ChildInstances, "D[0..1] is connected to the instances", {"U1B"}},
      {"Bus", ParentNets, "D[0..1] contains the slices", {"D[0..1]"}},
      {"Bus", ChildNets, "D[0..1] contains the nets", {"D0", "D1"}},
      {"A",
       ParentInstances,
       "A contains the parts",
       {"R1", "U1", "  U1A", "  U1B", "  U1C", "  U1D", "U2", "  U2A", "  U2B"}},
      {"A", ChildInstances, "A contains the ports", {"P1"}},
      {"A", ParentNets, "A contains the buses", {"D[0..1]", "  D[0..1]"}},
      {"A", ChildNets, "A contains the nets", {"VCC", "DATA"}},
  };
  for (const TListCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Object) + " list " + std::to_string(C.List));
    auto Object = D.Browse(Find(D, C.Object));
    // A fatal check, because the calls below dereference Object; a failure here ends the test and
    // skips the remaining cases.
    ASSERT_TRUE(Object);
    // A fresh list per case keeps the lines of one case out of the next.
    TBrowsedList List;
    WideString Caption;
    switch (C.List) {
      case ParentInstances: Object->GetParentInstances(List), Caption = Object->GetParentInstancesCaption(); break;
      case ChildInstances: Object->GetChildInstances(List), Caption = Object->GetChildInstancesCaption(); break;
      case ParentNets: Object->GetParentNets(List), Caption = Object->GetParentNetsCaption(); break;
      case ChildNets: Object->GetChildNets(List), Caption = Object->GetChildNetsCaption(); break;
    }
    EXPECT_EQ(WideToUtf8(Caption), C.Caption);
    EXPECT_EQ(Listing(List), C.Lines);
  }
}

// The objects placed on sheet A (R1, U1A, P1, C1) have the same index twice, while L1 on sheet B
// and S1 and E1 on Top have a separate one for lying elsewhere: 83 against 22 for L1.
TEST_F(BrowsedObjectsTest, ImagesTellWhetherTheObjectIsOnTheCurrentDocument) {
  const struct {
    const char* Object;
    Integer Image, Plain;
  } Cases[] = {
      {"R1", 20, 20}, {"U1A", 2, 2},       {"L1", 83, 22},  {"P1", 17, 17}, {"C1", 91, 91},
      {"DATA", 1, 1}, {"Section", 93, 92}, {"Bus", 21, 21}, {"S1", 88, 13}, {"E1", 82, 14},
  };
  for (const auto& C : Cases) {
    auto Object = D.Browse(Find(D, C.Object));
    EXPECT_EQ(Object->GetImageIndex(), C.Image) << C.Object;
    EXPECT_EQ(Object->GetPlainImageIndex(), C.Plain) << C.Object;
  }
  // A part of a two-part component has the part icon in both lists (one rule for both).
  auto U2B = D.Browse(&D.SubPart(D.U2, 1));
  EXPECT_EQ(U2B->GetImageIndex(), 77) << "U2B is on the other sheet";
  EXPECT_EQ(U2B->GetPlainImageIndex(), 2);
  auto Sheet = D.Browse(&D.A);
  EXPECT_EQ(Sheet->GetImageIndex(), GetDocumentKindImageIndex("SCH"));
}

// P1 and E1 name each other in their hints because the design sets each as the other's
// DM_LinkObject. A sheet entry's short text adds its symbol, "E1 (S1)", but its hint starts with
// the bare name.
TEST_F(BrowsedObjectsTest, HintsAndShortTextsDescribeTheObject) {
  const struct {
    const char* Object;
    const char* Short;
    const char* Hint;
  } Cases[] = {
      {"R1", "R1", "R1 on Document: A.SchDoc, Part Type: Generic"},
      {"P1", "P1", "P1 on Document: A.SchDoc, Type: Passive, linked to Sheet entry E1"},
      {"E1", "E1 (S1)", "E1 on Document: Top.SchDoc, Type: Passive, linked to Port P1"},
      {"C1", "C1", "C1 on Document: A.SchDoc"},
      {"L1", "L1", "L1 on Document: B.SchDoc, Type: Passive"},
      {"S1", "S1", "S1 on Document: Top.SchDoc, File Name: A.SchDoc"},
      {"DATA", "DATA", "Scope: Local To Document"},
      {"A", "A.SchDoc", "/design/A.SchDoc"},
  };
  for (const auto& C : Cases) {
    auto Object = D.Browse(Find(D, C.Object));
    EXPECT_EQ(WideToUtf8(Object->GetShortText()), C.Short);
    EXPECT_EQ(WideToUtf8(Object->GetHintText()), C.Hint);
  }
  auto Port = D.Browse(&D.P1);
  auto Entry = D.Browse(&D.E1);
  auto Label = D.Browse(&D.L1);
  // P1 and L1 are both on net DATA, yet sharing a net does not make them linked.
  EXPECT_TRUE(Port->IsLinkedTo(Entry.get()));
  EXPECT_FALSE(Port->IsLinkedTo(Label.get()));
  EXPECT_FALSE(Label->IsLinkedTo(Port.get()));
}

TEST_F(BrowsedObjectsTest, TheFactoryPicksTheKindByInterfaceThenByKindText) {
  const struct {
    IDMObject* Object;
    const char* Class;
  } Cases[] = {
      {&D.U1, "TBrowsedPart"},         {&D.SubPart(D.U1, 2), "TBrowsedPart"},
      {&D.S1, "TBrowsedSheetSymbol"},  {&D.Bus, "TBrowsedBus"},
      {&D.Data, "TBrowsedNet"},        {&D.Top, "TBrowsedDocument"},
      {&D.R1_1, "TBrowsedPin"},        {&D.P1, "TBrowsedPort"},
      {&D.E1, "TBrowsedSheetEntry"},   {&D.L1, "TBrowsedNetLabel"},
      {&D.Pwr, "TBrowsedPowerObject"}, {&D.C1, "TBrowsedCrossSheet"},
  };
  for (const auto& C : Cases) {
    auto Object = D.Browse(C.Object);
    ASSERT_TRUE(Object) << C.Class;
    EXPECT_STREQ(Object->ClassName(), C.Class);
    EXPECT_EQ(Object->CurrentDocument().Get(), &D.A) << "created objects know the current document";
  }
  // The same object is browsed again under other kind texts. Each Browse makes a new wrapper, so
  // the changed text takes effect; one without a browsed kind gives an empty pointer.
  D.L1.Results.DM_ObjectKindString = u"NET LABEL";
  EXPECT_STREQ(D.Browse(&D.L1)->ClassName(), "TBrowsedNetLabel") << "kind texts ignore case";
  D.L1.Results.DM_ObjectKindString = u"Junction";
  EXPECT_FALSE(D.Browse(&D.L1));
  EXPECT_FALSE(D.Browse(&D.Project)) << "a project is no browsed kind";
}

TEST_F(BrowsedObjectsTest, AnObjectNoLongerValidForNavigationIsForgotten) {
  // Set before browsing: the factory still returns a wrapper, but one that holds no object, and
  // its getters must cope with that.
  D.U1.Results.DM_ValidForNavigation = false;
  auto Object = D.Browse(&D.U1);
  ASSERT_TRUE(Object);
  EXPECT_FALSE(Object->GetObject());
  // All four getters fill the same list, so one check at the end covers them.
  TBrowsedList List;
  Object->GetParentInstances(List);
  Object->GetChildInstances(List);
  Object->GetParentNets(List);
  Object->GetChildNets(List);
  EXPECT_TRUE(List.empty());
  EXPECT_EQ(Object->GetImageIndex(), -1);
  EXPECT_EQ(Object->GetPlainImageIndex(), -1);
  EXPECT_EQ(Object->GetParentInstancesCaption(), u"");
  EXPECT_EQ(Object->GetParentNetsCaption(), u" is connected to the non-power nets")
      << "a part's net captions keep their fixed text";
  EXPECT_EQ(Object->GetHintText(), u"");
}

TEST_F(BrowsedObjectsTest, AComponentIsOnTheCurrentDocumentWhenOneOfItsPartsIs) {
  // U2 has part U2A on sheet A and U2B on sheet B, so its document follows the focus: A first,
  // then B.
  EXPECT_EQ(D.Browse(&D.U2)->GetDocument().Get(), &D.A);
  D.Focus(D.B);
  // Together with Focus this repeats for B what the design's constructor did for A.
  D.OpenDocuments[D.B.Results.DM_FullPath] = &D.Editor;
  EXPECT_EQ(D.Browse(&D.U2)->GetDocument().Get(), &D.B);
  EXPECT_EQ(D.Browse(&D.R1)->GetDocument().Get(), &D.A) << "no part on B: its own document";
  EXPECT_EQ(D.Browse(&D.Top)->GetDocument().Get(), &D.Top);
}

}  // namespace
}  // namespace qw
