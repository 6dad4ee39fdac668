/*
 * Tests a navigation view at three levels: the model alone, with calls in place of mouse and keys;
 * the cross references it writes to schematic ports; and the real pop-up over an editor window,
 * driven by injected input. Browsing an object fills a header and the lists around it. Pressing an
 * entry broadcasts a notification, which a hook on the design's fake client collects in Heard, and
 * may also call a handler that counts the jumps. The form tests build on the same model, so a
 * difference between the two levels, such as the order of entries, comes from the form.
 */
#include "design/NavigationPanel.h"

#include <gtest/gtest.h>

#include "ConnectivityDesign.h"
#include "base/SafeCall.h"
#include "platform/Window.h"
#include "design/RT_Sch.fakes.h"
#include "runtime/Colors.h"
#include "components/editor/EasyEdit.h"
#include "components/grid/TreeList.h"
#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "platform/Screenshot.h"
#include "platform/Input.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

using namespace RT_Workspace;
using RT_ClientServerInterface::TFakeIServerDocument;
using TTexts = std::vector<std::string>;

/// What the host heard: the navigation notifications broadcast to it.
struct TNavigationHeard {
  Integer Code;
  // Held without a reference, for comparing with the design's own objects.
  IDMObject* Object;
  THighlightMethodSet Methods;
  std::string Path;
};

/// Records what the design's host hears of navigation.
void ListenForNavigation(TConnectivityDesign& D, std::vector<TNavigationHeard>& Heard) {
  D.Client.On.BroadcastNotification = [&Heard](INotification* N) {
    ComPtr<INavigationNotification> Nav;
    // Other kinds of notification are passed over, so the size of Heard counts navigation alone.
    if (!Supports(N, Nav)) return;
    Heard.push_back({OleCheck(&INavigationNotification::GetCode, Nav),
                     OleCheck(&INavigationNotification::GetObject, Nav).Get(),
                     OleCheck(&INavigationNotification::GetHighlightMethods, Nav),
                     WideToUtf8(OleCheck(&INavigationNotification::GetDocumentPath, Nav))});
  };
}

struct NavigationPanelTest : ::testing::Test {
  TConnectivityDesign D;
  // Built on D's project, which is why D is declared first.
  TNavigationModel Model{&D.Project};
  std::vector<TNavigationHeard> Heard;
  Integer Navigated = 0;

  NavigationPanelTest() {
    ListenForNavigation(D, Heard);
    Model.OnNavigated = [this] { ++Navigated; };
  }

  // Flattens a tree into lines with two spaces for each level, the children right after their
  // parent: U2 with the child U2A gives "U2" and "  U2A".
  static TTexts Texts(const std::vector<TNavigationNode>& Nodes, int Depth = 0) {
    TTexts Result;
    for (const auto& N : Nodes) {
      Result.push_back(std::string(size_t(Depth) * 2, ' ') + WideToUtf8(N.Text));
      for (auto& Child : Texts(N.Children, Depth + 1)) Result.push_back(Child);
    }
    return Result;
  }
  TTexts Texts(TNavigationList L) { return Texts(Model.List(L).Nodes); }
};

TEST_F(NavigationPanelTest, BrowsingFillsTheHeaderCaptionsAndLists) {
  Model.BrowseObject(&D.U2_1);
  EXPECT_EQ(Model.HeaderText(), u"Pin U2-1");
  EXPECT_EQ(Model.HeaderImage(), 19);
  EXPECT_EQ(Model.List(nlParentInstances).Caption, u"U2-1 belongs to part");
  EXPECT_EQ(Model.List(nlDocuments).Caption, u"Documents for Design.PrjPcb");
  // The model keeps U2A before U2B. The form sorts its lists itself and shows these two the other
  // way round.
  EXPECT_EQ(Texts(nlParentInstances), (TTexts{"U2", "  U2A", "  U2B"}));
  EXPECT_TRUE(Model.List(nlParentInstances).Nodes[0].Expanded);
  // The list holds what hangs on the pin's net, the browsed pin included.
  EXPECT_EQ(Texts(nlChildNets), (TTexts{"R1-2", "U2-1", "E1 (S1)", "P1", "L1"}));
  for (TNavigationList L : cRelatedLists) EXPECT_TRUE(Model.List(L).Visible) << L;
  // The documents below the top level; the pin lies on A, the current document.
  EXPECT_EQ(Texts(nlDocuments),
            (TTexts{"Document Top.SchDoc", "  Document A.SchDoc", "    Pin U2-1", "  Document B.SchDoc"}));
  const TNavigationNode* Current = Model.List(nlDocuments).Focused;
  ASSERT_TRUE(Current);
  EXPECT_EQ(Current->Text, u"Document A.SchDoc");
  EXPECT_TRUE(Current->Selected);
  // When selected, the pin's entry takes the image of its document; otherwise it shows image 19,
  // the one in the header.
  EXPECT_EQ(Current->Children[0].SelectedIndex, Current->ImageIndex);
  EXPECT_EQ(Current->Children[0].ImageIndex, 19) << "the plain image";
}

TEST_F(NavigationPanelTest, TheDocumentTreeEndsABranchThatLeadsBackUp) {
  // A lies below Top and B, and holds Top again: each branch stops where it would repeat.
  D.Top.Children = {&D.A, &D.B};
  D.B.Children = {&D.A};
  D.A.Children = {&D.Top, &D.A};
  Model.BrowseObject(&D.U2_1);
  EXPECT_EQ(Texts(nlDocuments), (TTexts{"Document Top.SchDoc", "  Document A.SchDoc", "    Pin U2-1",
                                        "  Document B.SchDoc", "    Document A.SchDoc", "      Pin U2-1"}));
}

TEST_F(NavigationPanelTest, AnUnknownObjectShowsNothing) {
  // Browses a pin first, so that the next call has something to clear.
  Model.BrowseObject(&D.U2_1);
  Model.BrowseObject(&D.Project);
  EXPECT_EQ(Model.HeaderText(), u"No Browsed Object");
  EXPECT_EQ(Model.HeaderImage(), -1);
  for (TNavigationList L : cRelatedLists) {
    EXPECT_FALSE(Model.List(L).Visible);
    EXPECT_TRUE(Model.List(L).Nodes.empty());
  }
}

TEST_F(NavigationPanelTest, ChildNetsSayWhatTheBrowsedObjectIsLinkedTo) {
  Model.BrowseObject(&D.P1);
  // The addition goes to the entry the browsed port is linked to. The same entry reads plain "E1
  // (S1)" when a pin is browsed.
  EXPECT_EQ(Texts(nlChildNets), (TTexts{"R1-2", "U2-1", "E1 (S1) linked to Port P1", "P1", "L1"}));
  EXPECT_EQ(Texts(nlChildInstances), (TTexts{"E1 (S1)"}));
}

TEST_F(NavigationPanelTest, NavigatingTellsTheHostWithTheMethodsOfTheKeysHeld) {
  Model.BrowseObject(&D.U2_1);
  // This reference and the node pointers stay in use across the presses, so a model that rebuilt
  // its lists on navigating would break the test.
  auto& PI = Model.List(nlParentInstances);
  // The two flags tell whether the press hit the text and whether it was the left button; a jump
  // needs both.
  Model.MouseDown(nlParentInstances, &PI.Nodes[0], true, true, {});
  Model.MouseDown(nlParentInstances, &PI.Nodes[0].Children[0], true, true, {ssShift});
  ASSERT_EQ(Heard.size(), 2u);
  EXPECT_EQ(Heard[0].Code, cObjectNavigated);
  EXPECT_EQ(Heard[0].Object, static_cast<IDMObject*>(&D.U2));
  EXPECT_EQ(Heard[0].Methods, (THighlightMethodSet{eHighlight_Zoom, eHighlight_Select, eHighlight_Graph}));
  EXPECT_EQ(Heard[0].Path, "/design/A.SchDoc");
  // Shift leaves the graph out of the three methods of a plain press.
  EXPECT_EQ(Heard[1].Methods, (THighlightMethodSet{eHighlight_Zoom, eHighlight_Select}));
  EXPECT_EQ(Navigated, 2);
  // Beside the text, or with the right button: selected, not navigated.
  Model.MouseDown(nlParentInstances, &PI.Nodes[0].Children[1], false, true, {});
  Model.MouseDown(nlParentInstances, &PI.Nodes[0], true, false, {});
  EXPECT_EQ(Heard.size(), 2u);
  // The right press moved the selection here from U2B, which the press beside the text had
  // selected.
  EXPECT_TRUE(PI.Nodes[0].Selected);
  EXPECT_FALSE(PI.Nodes[0].Children[1].Selected);
}

TEST_F(NavigationPanelTest, AltCrossProbesOnTheFocusedHighlightedDocument) {
  RT_ClientServerInterface::TFakeIHighlightedDocument Highlighted;
  Highlighted.Results.GetFileName = u"/design/A.SchDoc";
  // Puts the highlighted document where the design looks up open documents, under the full path of
  // sheet A.
  D.OpenDocuments[D.A.Results.DM_FullPath] = &Highlighted;
  Model.BrowseObject(&D.P1);
  // Alt sends two notifications: first the jump, with the path of the sheet that holds the entry,
  // then the cross probe, with no methods and the path of the highlighted document.
  Model.NavigateTo(&D.E1, {ssAlt});
  ASSERT_EQ(Heard.size(), 2u);
  EXPECT_EQ(Heard[1].Code, cObjectCrossprobed);
  EXPECT_TRUE(Heard[1].Methods.Empty());
  EXPECT_EQ(Heard[1].Path, "/design/A.SchDoc");
  EXPECT_EQ(Heard[0].Path, "/design/Top.SchDoc") << "where the sheet entry lies";
  EXPECT_EQ(D.Client.FakeJournal().Count("ShowDocument"), 1u);
  EXPECT_EQ(Highlighted.FakeJournal().Count("Focus"), 1u);
  // Takes the workspace away. The next jump is an ordinary one, so it would add a third
  // notification if it were still sent.
  D.Host.Unload();
  Model.NavigateTo(&D.E1, {});
  EXPECT_EQ(Heard.size(), 2u) << "without a workspace nothing is told";
}

TEST_F(NavigationPanelTest, KeysMoveTheFocusAndEnterNavigates) {
  Model.BrowseObject(&D.U2_1);
  // The result names the list that should have the focus afterwards, here the same one. The last
  // argument tells whether an incremental search is running.
  EXPECT_EQ(Model.KeyUp(nlChildNets, VK_RETURN, {}, false), nlChildNets);
  ASSERT_EQ(Heard.size(), 1u) << "the first node is focused and navigated to";
  EXPECT_EQ(Heard[0].Object, static_cast<IDMObject*>(&D.R1_2));
  // During a search Enter belongs to the search text, so it must not jump.
  Model.KeyUp(nlChildNets, VK_RETURN, {ssShift}, true);
  EXPECT_EQ(Heard.size(), 1u) << "typing into the incremental search";
  TNavigationNode& U2 = Model.List(nlParentInstances).Nodes[0];
  Model.List(nlParentInstances).Focused = &U2;
  Model.KeyUp(nlParentInstances, VK_LEFT, {}, false);
  EXPECT_FALSE(U2.Expanded);
  Model.KeyUp(nlParentInstances, VK_RIGHT, {}, false);
  EXPECT_TRUE(U2.Expanded);
  // A hidden list hands the focus to the first visible one.
  Model.BrowseObject(&D.L1);
  EXPECT_FALSE(Model.List(nlChildInstances).Visible);
  EXPECT_EQ(Model.KeyUp(nlChildInstances, VK_DOWN, {}, false), nlParentInstances);
}

TEST_F(NavigationPanelTest, ADoubleClickNavigatesWithGraphAndFindsTheHeaderObjectInTheLists) {
  Model.BrowseObject(&D.U2_1);
  EXPECT_FALSE(Model.DoubleClick(nlParentNets)) << "no focused node";
  // A double click acts on the focused node, which a real click would have set before.
  Model.List(nlParentNets).Focused = &Model.List(nlParentNets).Nodes[0];
  EXPECT_TRUE(Model.DoubleClick(nlParentNets));
  ASSERT_EQ(Heard.size(), 1u);
  EXPECT_EQ(Heard[0].Object, static_cast<IDMObject*>(&D.Data));
  EXPECT_EQ(Heard[0].Methods, (THighlightMethodSet{eHighlight_Zoom, eHighlight_Select, eHighlight_Graph}));
  EXPECT_EQ(Navigated, 0) << "a double click does not close the panel";
  const TNavigationNode* Found = Model.FindNode(nlChildNets, &D.U2_1);
  ASSERT_TRUE(Found);
  EXPECT_EQ(Found->Text, u"U2-1");
  // In the document tree the pin lies below its sheet, so the search has to go deeper than the top
  // level.
  EXPECT_EQ(Model.FindNode(nlDocuments, &D.U2_1)->Text, u"Pin U2-1");
  EXPECT_EQ(Model.FindNode(nlParentNets, &D.U2_1), nullptr);
}

TEST_F(NavigationPanelTest, CellsOffTheCurrentDocumentAreDarkerAndTheHotNodeUnderlined) {
  Model.BrowseObject(&D.U2_1);
  // Browsing the pin makes A the current document, which puts U2A on it and U2B off it.
  auto& Nodes = Model.List(nlParentInstances).Nodes[0].Children;  // U2A on A, U2B on B
  const TColor Back = 0xF0F0F0, Font = 0x000000;
  TNavigationCellStyle OnA = Model.CellStyle(nlParentInstances, Nodes[0], Back, Font, {});
  EXPECT_EQ(OnA.Background, Back);
  EXPECT_FALSE(OnA.Underline);
  TNavigationCellStyle OnB = Model.CellStyle(nlParentInstances, Nodes[1], Back, Font, {});
  EXPECT_EQ(OnB.Background, ApplyDark(Back, 32));
  // The text colour is worked out from the darkened background rather than from the font colour
  // passed in, so the entry looks faded.
  EXPECT_EQ(OnB.FontColor, ApplyLight(ApplyDark(Back, 32), 32));
  EXPECT_TRUE(Model.HotTrack(&Nodes[1], true));
  TNavigationCellStyle Hot = Model.CellStyle(nlParentInstances, Nodes[1], Back, Font, {ssShift});
  EXPECT_TRUE(Hot.Underline && Hot.Italic);
  // Beside the text nothing is hot, and the answer turns false.
  EXPECT_FALSE(Model.HotTrack(&Nodes[1], false)) << "beside the text";
  TNavigationNode& Doc = Model.List(nlDocuments).Nodes[0];
  Model.HotTrack(&Doc, true);
  // Shift makes a hot instance italic as well, but a hot document just underlined.
  TNavigationCellStyle DocStyle = Model.CellStyle(nlDocuments, Doc, Back, Font, {ssShift});
  EXPECT_EQ(DocStyle.Background, Back);
  EXPECT_TRUE(DocStyle.Underline);
  EXPECT_FALSE(DocStyle.Italic);
}

TEST_F(NavigationPanelTest, TheStatusBarShowsTheHotNodesHint) {
  RT_ClientServerInterface::TFakeIGUIManager Gui;
  // Refers to the local Gui, so the hook is taken off again at the end, before Gui goes; D
  // outlives it.
  D.Client.On.GetGUIManager = [&] { return ComPtr<RT_ClientServerInterface::IGUIManager>(&Gui); };
  Model.BrowseObject(&D.U2_1);
  Model.HotTrack(&Model.List(nlParentNets).Nodes[0], true);
  Model.MouseMove();
  // With no hot node the next move sends an empty text, which wipes the old hint off the status
  // bar.
  Model.HotTrack(nullptr, false);
  Model.MouseMove();
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (TTexts{"StatusBar_SetState(2, 'Scope: Local To Document')", "StatusBar_SetState(2, '')"}));
  D.Client.On.GetGUIManager = nullptr;
}

TEST_F(NavigationPanelTest, TheReportTakesTheListLastPressed) {
  Model.BrowseObject(&D.U2_1);
  TReportTree Tree;
  WideString Title;
  // Until a list has been pressed there is nothing to report.
  EXPECT_FALSE(Model.ReportTree(Tree, Title));
  Model.List(nlParentInstances).ColumnWidth = 106;
  // A press on empty space, without a node, is enough to make this the list to report.
  Model.MouseDown(nlParentInstances, nullptr, false, true, {});
  ASSERT_TRUE(Model.ReportTree(Tree, Title));
  EXPECT_EQ(Title, u"U2-1 belongs to part");
  // The first line holds both field and title, and ends the field with the column width of 106 set
  // above. U2 gets no line, as it is the parent of the two that follow.
  EXPECT_EQ(ReportDataLines(Tree, WideToUtf8(Title), false, false),
            (std::vector<AnsiString>{"Field=U2-1 belongs to part~String~U2-1 belongs to part~106|"
                                     "Title=U2-1 belongs to part",
                                     "U2A", "U2B"}));
  // The title still holds the last list's caption here, so the call has to overwrite it with an
  // empty text.
  Model.MouseDown(nlDocuments, nullptr, false, true, {});
  ASSERT_TRUE(Model.ReportTree(Tree, Title));
  EXPECT_EQ(Title, u"") << "the document tree has no title";
}

TEST(NavigationLayout, ListsInTheFourQuartersAndTheHeaderInTheMiddle) {
  // The arguments are the panel's width and height and the label's width. Columns of 106 leave a
  // gap from 106 to 130, and rows of 78 leave a band from 78 to 108. The label spans 68 to 168
  // around the middle at 118, with the 18-pixel image against its left edge; both stand 6 pixels
  // inside the band, from 84 to 102.
  const TNavigationLayout L = NavigationLayout(237, 186, 100);
  EXPECT_EQ(L.Lists[nlParentInstances], TRect(0, 0, 106, 78));
  EXPECT_EQ(L.Lists[nlParentNets], TRect(130, 0, 236, 78));
  EXPECT_EQ(L.Lists[nlChildInstances], TRect(0, 108, 106, 186));
  EXPECT_EQ(L.Lists[nlChildNets], TRect(130, 108, 236, 186));
  EXPECT_EQ(L.Label, TRect(68, 84, 168, 102));
  EXPECT_EQ(L.Image, TRect(50, 84, 68, 102));
}

/// Sheets open in the host and known to the schematic editor, with their ports' sheet objects.
struct CrossReferenceTest : NavigationPanelTest {
  RT_Sch::TFakeISch_ServerInterface Sch;
  RT_ClientServerInterface::TFakeIServerModule SchModule;
  RT_Sch::TFakeISch_Document TopSheet, SheetA;
  RT_Sch::TFakeISch_Port Port;
  RT_Sch::TFakeISch_SheetEntry Entry;
  TFakeIServerDocument OpenTop, OpenA;

  CrossReferenceTest() {
    // The module hands out the schematic interface on request, which is how the model gets from a
    // server module to the editor.
    SchModule.FakeAnswer(RT_Sch::ISch_ServerInterface::IID, &Sch);
    // Ignores the name, so a lookup of whatever module gives this one until the hook is removed.
    D.Client.On.GetServerModuleByName = [this](const WideString&) {
      return ComPtr<RT_ClientServerInterface::IServerModule>(&SchModule);
    };
    Sch.On.GetSchDocumentByPath = [this](const WideString& Path) {
      return ComPtr<RT_Sch::ISch_Document>(Path == u"/design/Top.SchDoc" ? &TopSheet
                                           : Path == u"/design/A.SchDoc" ? &SheetA
                                                                         : nullptr);
    };
    TopSheet.On.ObjectReferenceZone = [](RT_Sch::ISch_BasicContainer*) { return WideString(u"C4"); };
    // A zone asked of the port's own sheet instead of the linked entry's would show up as "wrong"
    // in the port's text.
    SheetA.On.ObjectReferenceZone = [](RT_Sch::ISch_BasicContainer*) { return WideString(u"wrong"); };
    // Ties the port and the entry of the design to their counterparts on the sheets; the text is
    // written to the one and the zone is asked for the other.
    D.P1.Results.DM_SCHObjectHandle = static_cast<IInterface*>(&Port);
    D.E1.Results.DM_SCHObjectHandle = static_cast<IInterface*>(&Entry);
    for (auto* Doc : {&OpenTop, &OpenA}) Doc->Results.GetKind = u"sch";
    OpenTop.Results.GetFileName = u"/design/Top.SchDoc";
    OpenA.Results.GetFileName = u"/design/A.SchDoc";
    // Just sheet A is open at first; the test opens Top when it needs it.
    D.OpenDocuments[u"/design/A.SchDoc"] = &OpenA;
  }
};

TEST_F(CrossReferenceTest, PortsNameTheSheetAndZoneOfTheirLinkedEntry) {
  Model.AddCrossReferences(&D.A);
  EXPECT_EQ(Port.FakeJournal().Count("SetState_CrossRef"), 0u) << "the entry's sheet is not open";
  D.OpenDocuments[u"/design/Top.SchDoc"] = &OpenTop;
  // Works on the current document, sheet A, without being given it. The port's text joins the name
  // of the entry's sheet, without its extension, and the zone in brackets: "Top[C4]".
  Model.AddCrossRefCurrent();
  EXPECT_EQ(Port.FakeJournal().Last(), "SetState_CrossRef('Top[C4]')");
  // The sheet has to be redrawn, since the port's text on it has changed.
  EXPECT_EQ(SheetA.FakeJournal().Last(), "GraphicallyInvalidate()");
  Model.RemoveCrossRefCurrent();
  EXPECT_EQ(Port.FakeJournal().Texts(), (TTexts{"SetState_CrossRef('Top[C4]')", "SetState_CrossRef('')"}));
  // Without the module the schematic editor cannot be reached, so the next call changes no port
  // and the count stays at 2.
  D.Client.On.GetServerModuleByName = nullptr;
  Model.AddCrossReferences(&D.A);
  EXPECT_EQ(Port.FakeJournal().Count(), 2u) << "nothing without the schematic editor";
}

TEST(NavigationNotification, TheDocumentPathOfADocumentOrOfWhatHoldsTheObject) {
  TConnectivityDesign D;
  // A document gives its own path and an item that of the sheet it lies on. The cross probe keeps
  // the path it was given, although its object L1 lies on B.
  ComPtr<INavigationNotification> OfDocument(new TNavigationNotification(150, &D.B, {}));
  ComPtr<INavigationNotification> OfItem(new TNavigationNotification(150, &D.L1, {}));
  ComPtr<INavigationNotification> Probe(new TCrossProbeNotification(180, &D.L1, {}, u"/x.SchDoc"));
  EXPECT_EQ(OleCheck(&INavigationNotification::GetDocumentPath, OfDocument), u"/design/B.SchDoc");
  EXPECT_EQ(OleCheck(&INavigationNotification::GetDocumentPath, OfItem), u"/design/B.SchDoc");
  EXPECT_EQ(OleCheck(&INavigationNotification::GetDocumentPath, Probe), u"/x.SchDoc");
  EXPECT_EQ(OleCheck(&INavigationNotification::GetCode, Probe), 180);
  EXPECT_TRUE(Supports(Probe, RT_ClientServerInterface::IViewNotification::IID));
}

struct NavigationPopupTest : test::FormTest {};

TEST_F(NavigationPopupTest, ThePopupIsReusedClosedAndFreedAndIgnoresCallsWhileItShows) {
  TConnectivityDesign D;
  std::unique_ptr<TForm, void (*)(TObject*)> Editor(new TForm(nullptr, 0), &Free);
  Editor->SetBounds(100, 100, 500, 400);
  Editor->Show();
  Pump();
  ShowNavigationPopup(Editor.get(), 10, 20, &D.U2_1, nullptr);
  TNavigationPopup* Popup = NavigationPopup();
  ASSERT_TRUE(Popup);
  EXPECT_EQ(Popup->Model().HeaderText(), u"Pin U2-1");
  EXPECT_EQ(Popup->Form()->Parent(), Popup);
  EXPECT_EQ(Popup->Form()->ClientWidth(), 237) << "the panel fills the pop-up within its frame";
  // The position is given in the editor's client coordinates, while the pop-up stands in the
  // screen's.
  EXPECT_EQ(TPoint(Popup->Left(), Popup->Top()), Editor->ClientToScreen({10, 20}));
  EXPECT_EQ(Popup->ClientWidth(), 237) << "a one-pixel frame around the panel";
  // The panel's 237 pixels and one pixel of frame on either side: 237 + 2 = 239.
  EXPECT_EQ(Popup->Width(), 239);

  ShowNavigationPopup(Editor.get(), 30, 40, &D.P1, nullptr);
  EXPECT_EQ(NavigationPopup(), Popup) << "the open pop-up is reused";
  EXPECT_EQ(Popup->Model().HeaderText(), u"Port P1");
  EXPECT_EQ(TPoint(Popup->Left(), Popup->Top()), Editor->ClientToScreen({30, 40}));

  // A call made while the pop-up processes its messages does nothing.
  const UINT Nested = WM_USER + 71;
  TWndMethod Original = Editor->WindowProc();
  // The nested call passes no object, which closes an open pop-up, as the end of the test shows. A
  // pop-up that is still there afterwards proves that the call was ignored.
  Editor->SetWindowProc([&](TMessage& M) {
    if (M.Msg == Nested) ShowNavigationPopup(Editor.get(), 0, 0, nullptr, nullptr);
    else Original(M);
  });
  // Posted before the call so that the message is waiting when the pop-up processes its queue.
  PostMessage(Editor->Handle(), Nested, 0, 0);
  ShowNavigationPopup(Editor.get(), 30, 40, &D.L1, nullptr);
  EXPECT_EQ(NavigationPopup(), Popup);
  // Put back while the locals that the handler refers to are still alive.
  Editor->SetWindowProc(Original);

  // Without an object to browse, the call closes the pop-up.
  ShowNavigationPopup(Editor.get(), 0, 0, nullptr, nullptr);
  EXPECT_EQ(NavigationPopup(), nullptr);
  // The editor is the one form left.
  EXPECT_EQ(Screen->CustomFormCount(), 1) << "the closed pop-up was freed";
}

/// The pop-up shown over an editor window for the design's pin U2-1; the handler counts the jumps.
struct NavigationFormTest : test::FormTest {
  TConnectivityDesign D;
  std::vector<TNavigationHeard> Heard;
  Integer Navigated = 0;
  std::unique_ptr<TForm, void (*)(TObject*)> Editor{nullptr, &Free};
  TNavigationInfoForm* Form = nullptr;

  void SetUp() override {
    ListenForNavigation(D, Heard);
    Editor.reset(new TForm(nullptr, 0));
    Editor->SetBounds(40, 40, 520, 420);
    Editor->Show();
    Pump();
    ShowNavigationPopup(Editor.get(), 60, 50, &D.U2_1, [this] { ++Navigated; });
    // Ends the set-up here if no pop-up came, before its form is asked for.
    ASSERT_TRUE(NavigationPopup());
    Form = NavigationPopup()->Form();
    // The flight of an entry to the header waits between its frames; an empty wait keeps the tests
    // fast.
    Form->FlyingFrameWait = [](Integer) {};
    Pump();
  }
  void TearDown() override {
    // Closes the pop-up while the editor it was opened over still exists. Its handler also refers
    // to this fixture.
    ShowNavigationPopup(nullptr, 0, 0, nullptr, nullptr);
    Editor.reset();
    FormTest::TearDown();
  }

  // The input driver posts what it injects: each step is handled before the test looks.
  static void Click(TPoint P) {
    InjectClick(mbLeft, P);
    Pump();
  }
  static void Key(int K) {
    InjectKeyStroke(K);
    Pump();
  }
  static void Move(TPoint P) {
    InjectMouseMove(P);
    Pump();
  }
  // Reads the rows the grid shows at the moment, indented by level, so the children of a folded
  // row are missing.
  static TTexts Shown(TdxTreeList* List) {
    TTexts Result;
    for (Integer R = 0; R < List->RowCount(); ++R)
      Result.push_back(std::string(size_t(List->Rows(R)->Level()) * 2, ' ') + List->Rows(R)->Strings(0));
    return Result;
  }
  // Compares the bare text without indentation. A missing row fails the test and gives null.
  static TdxTreeListNode* Row(TdxTreeList* List, const std::string& Text) {
    for (Integer R = 0; R < List->RowCount(); ++R)
      if (List->Rows(R)->Strings(0) == Text) return List->Rows(R);
    ADD_FAILURE() << "no row " << Text;
    return nullptr;
  }
  /// A point of a row found by the grid's own hit test: on its image, a little into its text, or
  /// at the end of the row beside the text.
  enum TPart { OnImage, OnText, BesideText };
  // Walks along the middle of the row from the left until the hit test reports the wanted part,
  // then goes 4 pixels further to be clear of its edge. Beside the text means 3 pixels from the
  // right end, which needs a text shorter than the row.
  static TPoint PointOf(TdxTreeList* List, TdxTreeListNode* Node, TPart Part) {
    const TRect R = List->CellRect(Node, nullptr);
    const Integer Y = (R.Top + R.Bottom) / 2;
    EXPECT_FALSE(R.IsEmpty()) << "the row is in view";
    if (Part == BesideText) return List->ClientToScreen({R.Right - 3, Y});
    const TdxHitTest Wanted = Part == OnImage ? htIcon : htLabel;
    for (Integer X = R.Left; X < R.Right; ++X)
      if (List->GetHitInfo({X, Y}).HitType == Wanted) return List->ClientToScreen({X + 4, Y});
    ADD_FAILURE() << "no such part";
    return {};
  }
};

TEST_F(NavigationFormTest, TheListsShowTheBrowsedObjectsConnectivity) {
  EXPECT_EQ(Form->Label_BrowsedObject->Caption(), "Pin U2-1");
  EXPECT_EQ(Shown(Form->List_ParentInstances), (TTexts{"U2", "  U2B", "  U2A"})) << "descending, expanded";
  EXPECT_EQ(Shown(Form->List_ChildNets), (TTexts{"E1 (S1)", "L1", "P1", "R1-2", "U2-1"})) << "ascending";
  EXPECT_EQ(Form->TreeListColumn_ParentInstance->Caption(), "U2-1 belongs to part");
  EXPECT_EQ(Form->Tree_DocumentsColumn1->Caption(), "Documents for Design.PrjPcb");
  // The tree is filled and has a focused node although it is hidden.
  EXPECT_FALSE(Form->Tree_Documents->Visible());
  for (TNavigationList L : cRelatedLists) EXPECT_TRUE(Form->List(L)->Visible()) << L;
  TdxTreeListNode* Current = Form->Tree_Documents->FocusedNode();
  ASSERT_TRUE(Current);
  EXPECT_EQ(Current->Strings(0), "Document A.SchDoc");
  // The four quarters around the header.
  EXPECT_EQ(Form->List_ChildNets->BoundsRect(), TRect(130, 108, 236, 186));
  // The same 84 that the layout gives for the label of a 237 by 186 panel.
  EXPECT_EQ(Form->Label_BrowsedObject->Top(), 84);
  EXPECT_EQ(Form->Image_BrowsedObject->BoundsRect().Right, Form->Label_BrowsedObject->Left());

  // The pop-up keeps its form when it is shown again, so the Form pointer of the fixture stays
  // good.
  ShowNavigationPopup(Editor.get(), 60, 50, &D.L1, nullptr);
  EXPECT_EQ(NavigationPopup()->Form(), Form) << "reused";
  EXPECT_FALSE(Form->List_ChildInstances->Visible()) << "a net label has no child instances";
  EXPECT_EQ(Shown(Form->List_ChildNets), (TTexts{"E1 (S1)", "L1", "P1", "R1-2", "U2-1"}));
  ShowNavigationPopup(Editor.get(), 60, 50, &D.Project, nullptr);
  EXPECT_EQ(Form->Label_BrowsedObject->Caption(), "No Browsed Object");
  for (TNavigationList L : cRelatedLists) EXPECT_FALSE(Form->List(L)->Visible()) << L;
}

TEST_F(NavigationFormTest, ClickingAnEntrysTextJumpsAndBesideItOnlySelects) {
  TdxTreeList* List = Form->List_ParentInstances;
  // A press beside the text or on the image moves the focus without a broadcast; the one on the
  // text below makes the first.
  Click(PointOf(List, Row(List, "U2A"), BesideText));
  EXPECT_EQ(List->FocusedNode(), Row(List, "U2A"));
  Click(PointOf(List, Row(List, "U2B"), OnImage));
  EXPECT_EQ(List->FocusedNode(), Row(List, "U2B"));
  EXPECT_TRUE(Heard.empty());
  EXPECT_EQ(Navigated, 0);

  Click(PointOf(List, Row(List, "U2"), OnText));
  ASSERT_EQ(Heard.size(), 1u);
  EXPECT_EQ(Heard[0].Object, static_cast<IDMObject*>(&D.U2));
  EXPECT_EQ(Heard[0].Methods, (THighlightMethodSet{eHighlight_Zoom, eHighlight_Select, eHighlight_Graph}));
  EXPECT_EQ(Navigated, 1);
  ResetInput();
  // The key must stay down until the click has been handled, because the methods depend on the
  // keys held at that time. Click pumps the messages, so the release comes after it.
  InjectKeyDown(VK_SHIFT);
  Click(PointOf(Form->List_ChildNets, Row(Form->List_ChildNets, "P1"), OnText));
  InjectKeyUp(VK_SHIFT);
  Pump();
  ASSERT_EQ(Heard.size(), 2u);
  EXPECT_EQ(Heard[1].Object, static_cast<IDMObject*>(&D.P1));
  EXPECT_EQ(Heard[1].Methods, (THighlightMethodSet{eHighlight_Zoom, eHighlight_Select}));
  EXPECT_EQ(Navigated, 2);
}

TEST_F(NavigationFormTest, EnterJumpsToTheFocusedEntryAndArrowsFoldIt) {
  TdxTreeList* Nets = Form->List_ChildNets;
  Nets->SetFocus();
  Pump();
  Key(VK_RETURN);
  // The form sorts upwards, so the first row is E1, where the model's own first node is R1-2. One
  // step down leads to L1.
  ASSERT_EQ(Heard.size(), 1u) << "the first row is focused and jumped to";
  EXPECT_EQ(Heard[0].Object, static_cast<IDMObject*>(&D.E1));
  Key(VK_DOWN);
  Key(VK_RETURN);
  ASSERT_EQ(Heard.size(), 2u);
  EXPECT_EQ(Heard[1].Object, static_cast<IDMObject*>(&D.L1));
  EXPECT_EQ(Navigated, 2);

  TdxTreeList* Parts = Form->List_ParentInstances;
  Parts->SetFocus();
  Parts->SetFocusedNode(Row(Parts, "U2"));
  // Folding takes the children out of the shown rows and unfolding brings them back, while the
  // list keeps the focus.
  Key(VK_LEFT);
  EXPECT_EQ(Shown(Parts), (TTexts{"U2"}));
  Key(VK_RIGHT);
  EXPECT_EQ(Shown(Parts), (TTexts{"U2", "  U2B", "  U2A"}));
  EXPECT_TRUE(Parts->Focused());
}

TEST_F(NavigationFormTest, ADoubleClickJumpsAndFliesTheEntryToTheHeader) {
  Integer Frames = 0;
  // Replaces the empty wait of the set-up. It is called once for each frame, so the count can be
  // compared with cFlyingFrames.
  Form->FlyingFrameWait = [&](Integer) {
    ++Frames;
    EXPECT_FALSE(Form->Label_BrowsedObject->Visible()) << "the header hides while its copies fly";
  };
  TdxTreeList* Nets = Form->List_ChildNets;
  const TPoint Beside = PointOf(Nets, Row(Nets, "L1"), BesideText);
  // Two clicks at one point make a double click. Beside the text neither press jumps, so the
  // single notification comes from the double click.
  Click(Beside);
  Click(Beside);
  ASSERT_EQ(Heard.size(), 1u) << "presses beside the text do not jump; the double click does";
  EXPECT_EQ(Heard[0].Object, static_cast<IDMObject*>(&D.L1));
  EXPECT_EQ(Heard[0].Methods, (THighlightMethodSet{eHighlight_Zoom, eHighlight_Select, eHighlight_Graph}));
  // The handler is left out on a double click, which lets the pop-up stay open for further
  // browsing.
  EXPECT_EQ(Navigated, 0);
  EXPECT_EQ(Frames, cFlyingFrames);
  EXPECT_TRUE(Form->Label_BrowsedObject->Visible() && Form->Image_BrowsedObject->Visible());
}

TEST_F(NavigationFormTest, TheEntryUnderThePointerIsUnderlinedAndItsHintShown) {
  RT_ClientServerInterface::TFakeIGUIManager Gui;
  D.Client.On.GetGUIManager = [&] { return ComPtr<RT_ClientServerInterface::IGUIManager>(&Gui); };
  TdxTreeList* Nets = Form->List_ParentNets;
  Move(PointOf(Nets, Nets->Rows(0), OnText));
  // A row of the grid carries the address of its model node, which links what is under the pointer
  // to the model.
  EXPECT_EQ(Form->Model().HotNode(), static_cast<TNavigationNode*>(Nets->Rows(0)->Data()));
  EXPECT_EQ(Nets->Cursor(), crHandPoint);
  Move(PointOf(Nets, Nets->Rows(0), BesideText));
  EXPECT_EQ(Form->Model().HotNode(), nullptr);
  EXPECT_EQ(Nets->Cursor(), crDefault);
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (TTexts{"StatusBar_SetState(2, 'Scope: Local To Document')", "StatusBar_SetState(2, '')"}));
  // The hook refers to the local Gui and must be gone before it is.
  D.Client.On.GetGUIManager = nullptr;
}

TEST_F(NavigationFormTest, ReleasingTheButtonOnThePanelsSurfaceClosesThePopup) {
  // The gap between the upper lists runs from 106 to 130 and the header starts at 84, so (118, 5)
  // meets the bare panel. The pop-up is gone afterwards, so Form must not be used any more.
  Click(Form->ClientToScreen({118, 5}));  // between the upper lists
  EXPECT_EQ(NavigationPopup(), nullptr);
  EXPECT_TRUE(Heard.empty());
}

// The pop-up over an editor showing the design's netlist, as the user sees it after asking for
// the pin's connections: docs/images/navigation-popup.png. The pop-up is a window of its own, so
// the picture lays its capture over the editor's at its place on the screen.
TEST_F(NavigationFormTest, ThePopupOverAnEditorWindow) {
  Editor->SetCaption("Design.NET");
  // Owned by the editor, which frees it in the tear-down.
  auto* Edit = new TEasyEdit(Editor.get());
  Edit->SetParent(Editor.get());
  Edit->SetAlign(alClient);
  Edit->EditSource()->SetText(
      "[\nU2\nSOIC-14\n74HC00\n]\n(\nNetU2_1\nU2-1\nR1-2\nL1\n)\n(\nP1\nU2-1\nE1\n)\n(\nGND\nU2-7\nR1-1\n)\n");
  // Lets the new text be painted before the window is captured.
  Pump();
  HBITMAP Picture = CaptureWindow(Editor->Handle());
  HBITMAP Popup = CaptureWindow(NavigationPopup()->Handle());
  ASSERT_TRUE(Picture && Popup);
  TRect EditorRect, PopupRect;
  GetWindowRect(Editor->Handle(), &EditorRect);
  GetWindowRect(NavigationPopup()->Handle(), &PopupRect);
  HDC To = CreateCompatibleDC(0), From = CreateCompatibleDC(0);
  HGDIOBJ OldTo = SelectObject(To, Picture), OldFrom = SelectObject(From, Popup);
  // Both rectangles are in screen coordinates, so their difference is the place of the pop-up
  // within the editor's picture.
  const TPoint At(PopupRect.Left - EditorRect.Left, PopupRect.Top - EditorRect.Top);
  BitBlt(To, At.X, At.Y, PopupRect.Width(), PopupRect.Height(), From, 0, 0, SRCCOPY);
  // Dark pixels (text) in a rectangle of the picture given in the screen's coordinates.
  auto Inked = [&](TPoint TopLeft, TPoint BottomRight) {
    Integer N = 0;
    for (Integer Y = TopLeft.Y; Y < BottomRight.Y; ++Y)
      for (Integer X = TopLeft.X; X < BottomRight.X; ++X) {
        // The picture begins at the window's corner, so the corner is subtracted from the screen
        // position. The bitmap has to be selected into To for as long as pixels are read.
        const COLORREF C = COLORREF(GetPixel(To, X - EditorRect.Left, Y - EditorRect.Top));
        // Adds 1 for a pixel whose three channels total less than 288, an average below 96. Black
        // totals 0 and counts; a mid grey of 128 totals 384 and does not.
        N += GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 96;
      }
    return N;
  };
  EXPECT_GT(Inked(Edit->ClientToScreen({0, 0}), Edit->ClientToScreen({50, 40})), 10)
      << "the netlist's first lines show left of the pop-up";
  TLabel* Header = Form->Label_BrowsedObject;
  // A threshold well below the real number of dark pixels tells text from an empty area without
  // depending on the exact font.
  EXPECT_GT(Inked(Header->ClientToScreen({0, 0}), Header->ClientToScreen({Header->Width(), Header->Height()})), 10)
      << "the header names the pin";
  TdxTreeList* Nets = Form->List_ChildNets;
  const TRect Cell = Nets->CellRect(Row(Nets, "P1"), nullptr);
  EXPECT_GT(Inked(Nets->ClientToScreen(Cell.TopLeft()), Nets->ClientToScreen(Cell.BottomRight())), 5)
      << "the lists show their entries";
  // GDI cannot delete a bitmap while it is selected into a device context, so the old objects go
  // back first. The checks above do not end the test when they fail, so this clean-up is reached
  // even then.
  SelectObject(To, OldTo);
  SelectObject(From, OldFrom);
  DeleteDC(To);
  DeleteDC(From);
  // Saved once the picture is free of its device context and before it is deleted.
  EXPECT_TRUE(SaveBitmapToPNG(Picture, std::string(QW_DOCS_IMAGES) + "/navigation-popup.png", true));
  DeleteObject(Picture);
  DeleteObject(Popup);
}

}  // namespace
}  // namespace qw
