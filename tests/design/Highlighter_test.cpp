/*
 * Drives the highlighter base class through a subclass whose protected hooks append their names to
 * a list, so that a test can compare the exact order of a pass. Tests clear that list just before
 * the call they check, which keeps set-up calls out of the comparison. A second group builds a
 * small design model and asks which object a given one is linked to. Where several candidates
 * exist the answer comes from a pop-up menu, and its key or click is queued beforehand because the
 * call runs the menu before it returns.
 */
#include "design/Highlighter.h"

#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/Window.h"
#include "support/DesignModel.h"
#include "support/FormTestKit.h"

namespace qw {
namespace {

using namespace RT_Workspace;
using TCalls = std::vector<std::string>;

/// A highlighter that records its hooks and keeps nothing.
class TRecordingHighlighter : public THighlighter {
public:
  using THighlighter::THighlighter;
  TCalls Calls;

  void HL_Register_DMObject(IDMObject*) override {}
  void HL_Register_NetItem(INetItem*) override {}
  void HL_Register_Net(INet*) override {}
  void HL_Register_Bus(IBus*) override {}
  void HL_Register_Part(IPart*) override {}
  void HL_Register_Component(IComponent*) override {}
  void HL_Register_VHDLEntity(IVHDLEntity*) override {}
  void HL_Register_Area(const TRect&) override {}
  void HL_UnRegister_Object(IDMObject*) override {}
  void HL_ObjectCount(Integer& Result) override { Result = 0; }
  void HL_Objects(Integer, ComPtr<IDMObject>& Result) override { Result = nullptr; }
  // Answers true when it is given a place for the object and leaves the object there unchanged.
  // The XProbe check relies on both the recorded name and the true answer.
  void HL_ChooseObjectGraphically(IDMObject** ADMObject, Boolean& Result) override {
    Calls.push_back("ChooseGraphically");
    Result = ADMObject != nullptr;
  }

protected:
  void DoBeginHighlight() override { Calls.push_back("Begin"); }
  void DoEndHighlight() override { Calls.push_back("End"); }
  void DoPerformHighlight() override { Calls.push_back("Perform"); }
  void DoHighlightFilter() override { Calls.push_back("Filter"); }
  void DoHighlightZoom() override { Calls.push_back("Zoom"); }
  void DoHighlightSelect() override { Calls.push_back("Select"); }
  void DoHighlightGraph() override { Calls.push_back("Graph"); }
  void DoHighlightDim() override { Calls.push_back("Dim"); }
  void DoClearFilter() override { Calls.push_back("ClearFilter"); }
  void DoClearGraph() override { Calls.push_back("ClearGraph"); }
  void DoClearZoom() override { Calls.push_back("ClearZoom"); }
  void DoClearSelect() override { Calls.push_back("ClearSelect"); }
  void DoClearDim() override { Calls.push_back("ClearDim"); }
};

struct HighlighterTest : test::FormTest {
  RT_ClientServerInterface::TFakeIServerDocument Document;
  // Declared after Document, whose address it takes, so the document is still there when the
  // highlighter is destroyed.
  TRecordingHighlighter H{&Document};
};

// One highlighter runs through the whole table. The last row would also show Filter, Zoom and
// Graph if HL_Begin did not empty the set left by the row before.
TEST_F(HighlighterTest, APassCallsTheHooksOfItsMethodsInAFixedOrder) {
  // The third row adds its methods in exactly the reverse of the expected order, from Dim to
  // Filter, so the hook order cannot come from the order of adding. Thicken and ZoomCursor have no
  // hook here, so a pass with them looks like an empty one.
  const struct {
    std::initializer_list<THighlightMethod> Methods;
    TCalls Calls;
  } Cases[] = {
      {{}, {"Perform"}},
      {{eHighlight_Thicken, eHighlight_ZoomCursor}, {"Perform"}},
      {{eHighlight_Dim, eHighlight_Graph, eHighlight_Select, eHighlight_Zoom, eHighlight_Filter},
       {"Perform", "Filter", "Zoom", "Select", "Graph", "Dim"}},
      {{eHighlight_Select, eHighlight_Dim}, {"Perform", "Select", "Dim"}},
  };
  for (const auto& C : Cases) {
    H.HL_Begin();
    for (THighlightMethod M : C.Methods) H.HL_HighlightMethod_Add(M);
    // Drops the "Begin" just recorded; the comparison starts at HL_End.
    H.Calls.clear();
    H.HL_End();
    // HL_End runs the pass and then the end hook, so "End" is added to what the row lists for the
    // pass.
    TCalls Expected = C.Calls;
    Expected.push_back("End");
    EXPECT_EQ(H.Calls, Expected);
  }
  // The set still holds Select and Dim from the last row, since HL_End leaves it alone. Without
  // Select, HL_Perform calls "Perform" and "Dim", and no "End".
  H.HL_HighlightMethod_Remove(eHighlight_Select);
  H.Calls.clear();
  H.HL_Perform();
  EXPECT_EQ(H.Calls, (TCalls{"Perform", "Dim"}));
}

TEST_F(HighlighterTest, ClearingAMethodCallsItsClearHookAndKeepsTheSet) {
  const std::pair<THighlightMethod, TCalls> Cases[] = {
      {eHighlight_Filter, {"ClearFilter"}}, {eHighlight_Zoom, {"ClearZoom"}}, {eHighlight_Select, {"ClearSelect"}},
      {eHighlight_Graph, {"ClearGraph"}},   {eHighlight_Dim, {"ClearDim"}},   {eHighlight_Thicken, {}},
      {eHighlight_ZoomCursor, {}},
  };
  // Zoom is in the set before the loop clears each method in turn. The later check finds it still
  // there, so clearing undoes the effect without removing the method.
  H.HL_HighlightMethod_Add(eHighlight_Zoom);
  for (const auto& [Method, Calls] : Cases) {
    H.Calls.clear();
    H.HL_HighlightMethod_Clear(Method);
    EXPECT_EQ(H.Calls, Calls);
  }
  // Starts as the opposite of the first expected answer and then carries that answer into the
  // second call, so both calls have to write it.
  Boolean Applicable = false;
  H.HL_HighlightMethod_IsApplicable(eHighlight_Zoom, Applicable);
  EXPECT_TRUE(Applicable);
  H.HL_HighlightMethod_IsApplicable(THighlightMethod(9), Applicable);
  EXPECT_FALSE(Applicable) << "a value outside the set's range";
}

TEST_F(HighlighterTest, BeginForgetsTheLastPassAndEndDoesNot) {
  TDesignModel M;
  auto& Net = M.Net(u"N");
  H.HL_HighlightMethod_Add(eHighlight_Graph);
  H.HL_SetHighlightedNet(&Net);
  H.HL_End();
  // Reused for both reads: it holds the net after the first, so being empty after HL_Begin means
  // that the getter wrote null over it.
  ComPtr<INet> Kept;
  H.HL_GetHighlightedNet(Kept);
  EXPECT_EQ(Kept.Get(), &Net);
  H.Calls.clear();
  H.HL_Begin();
  EXPECT_EQ(H.Calls, (TCalls{"Begin"}));
  H.HL_GetHighlightedNet(Kept);
  EXPECT_FALSE(Kept);
  EXPECT_TRUE(H.HighlightMethods().Empty());
  EXPECT_EQ(H.GetDocument().Get(), &Document);
  Boolean Chosen = false;
  IDMObject* Object = &Net;
  H.HL_XProbeChooseObject(&Object, Chosen);
  EXPECT_TRUE(Chosen);
  EXPECT_EQ(H.Calls.back(), "ChooseGraphically");
}

struct LinkedObjectTest : HighlighterTest {
  // Declared before the references below, whose initialisers call it; members are initialised in
  // the order of their declaration.
  TDesignModel M;
  TDMDocument& Top = M.Document(u"Top");
  TDMDocument& A = M.Document(u"A");
  TDMDocument& B = M.Document(u"B");
  TDMDocument& C = M.Document(u"C");
  TDMNet& Net = M.Net(u"N");

  // The local ComPtr gives up its reference on return, so the result serves for comparing with the
  // model's objects, which the fixture keeps.
  IDMObject* Linked(IDMObject* AObject) {
    ComPtr<IDMObject> Result;
    H.HL_GetLinkedObject(AObject, Result);
    return Result.Get();
  }
};

TEST_F(LinkedObjectTest, ConnectorsLinksAndSingleChildSheetsNeedNoChoice) {
  auto& Alone = M.CrossSheet(A, u"X1", &Net);
  EXPECT_EQ(Linked(&Alone), &Alone) << "the only connector of its net";
  // Added after the first check, which needs X1 alone on the net. With two connectors, each has
  // one other candidate, so they name each other.
  auto& Other = M.CrossSheet(B, u"X2", &Net);
  EXPECT_EQ(Linked(&Alone), &Other);
  EXPECT_EQ(Linked(&Other), &Alone);

  auto& Port = M.NetItem(cPortKind, A, u"P", &Net);
  EXPECT_EQ(Linked(&Port), &Port) << "no link object";
  auto& Symbol = M.SheetSymbol(Top, u"S", {&A});
  auto& Entry = M.SheetEntry(Symbol, u"E", &Net);
  // The link comes from this answer of the port; while it was unset the port itself came back.
  Port.Results.DM_LinkObject = &Entry;
  EXPECT_EQ(Linked(&Port), &Entry);
  EXPECT_EQ(Linked(&Symbol), &A);
  EXPECT_EQ(Linked(&Net), &Net) << "other kinds stay";
}

TEST_F(LinkedObjectTest, SeveralCandidatesAreOfferedInAMenuAtTheMouse) {
  auto& Symbol = M.SheetSymbol(Top, u"S", {&A, &B, &C});
  // The keys go to the focused form, whose thread runs the menu.
  std::unique_ptr<TForm, void (*)(TObject*)> Editor(new TForm(nullptr, 0), &Free);
  Editor->SetBounds(100, 100, 400, 300);
  Editor->Show();
  Pump();
  // The menu opens at the mouse, so the move is pumped through before the lookup.
  TPoint Mouse{300, 200};
  InjectMouseMove(Mouse);
  Pump();
  InjectKeyStroke(VK_ESCAPE);
  EXPECT_EQ(Linked(&Symbol), &Symbol) << "the menu was dismissed";

  // The second item, where a menu of the same captions shows it at the mouse.
  auto Probe = std::make_unique<TTeThemePopupMenu>(nullptr);
  std::vector<TMenuItem*> Items;
  // These are written in the form CandidateCaption gives a document; other texts could give a
  // rectangle that misses the item in the real menu.
  for (const char* Caption : {"Document A.SchDoc", "Document B.SchDoc", "Document C.SchDoc"}) {
    Items.push_back(new TKsCustomItem(Probe.get()));
    Items.back()->SetCaption(Caption);
    Probe->Items()->Add(Items.back());
  }
  const TRect Second = MenuItemScreenRect(Items[1], Mouse);
  ASSERT_FALSE(Second.IsEmpty());
  InjectClick(mbLeft, {(Second.Left + Second.Right) / 2, (Second.Top + Second.Bottom) / 2});
  SetCursorPos(Mouse.X, Mouse.Y);  // the menu opens where the mouse was; the click is queued
  // The items follow the order of the symbol's children A, B, C, so the second one is B.
  EXPECT_EQ(Linked(&Symbol), &B);
}

// A connector's caption needs its place and sheet to tell it from others on the same net, while a
// document's file name is enough.
TEST_F(LinkedObjectTest, ConnectorCandidatesShowWhereTheyStand) {
  auto& X = M.CrossSheet(A, u"X1", &Net);
  EXPECT_EQ(THighlighter::CandidateCaption(&X), u"X1 at((100, 200)) on A.SchDoc");
  EXPECT_EQ(THighlighter::CandidateCaption(&A), u"Document A.SchDoc");
}

}  // namespace
}  // namespace qw
