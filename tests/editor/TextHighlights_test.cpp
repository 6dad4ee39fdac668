/*
 * Checks how an editor window turns registered design objects into coloured text areas, and how
 * the user picks such an object by probe, place or mouse. The fixtures build on each other: the
 * first opens a netlist, the next puts a fake project behind it, and the last shows the window so
 * that messages and pixels can be tested. Objects reach the window through the fake highlighted
 * document, which reads the test's list when asked. Design objects and areas use one-based columns
 * and lines, while panes and the source count from zero.
 */
#include "TextDocumentFixture.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/Input.h"
#include "design/NavigationPanel.h"
#include "controls/FlatButtons.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "support/WindowShot.h"
#include "support/WorkspaceFixture.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

constexpr const char* cNetlist =
    "U1 RES_0805 R12 here\n"  // 1
    "entity counter is\n"     // 2
    "  NET_A U1-3\n";         // 3

/// A netlist in an editor window, and a highlighted document whose objects the tests register.
class TextHighlights : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    WithText(cNetlist);
    Window = Doc->Window();
    Highlighted.Results.GetFileName = Utf8ToWide(Path);
    // Both callbacks read Objects when they are called, so a test can fill the list after the
    // set-up and before it calls HighlightAreas.
    Highlighted.On.HL_ObjectCount = [this] { return Integer(Objects.size()); };
    Highlighted.On.HL_Objects = [this](Integer I) { return ComPtr<IDMObject>(Objects[size_t(I)]); };
  }
  void TearDown() override {
    // The objects were locals of the test body and are gone by now, so the list is emptied before
    // the base closes the document and could ask for them.
    Objects.clear();
    TextDocumentTest::TearDown();
  }
  /// A plain design object at a one-based column and line of the file (or of Owner).
  template <class T = TFakeIDMObject>
  T& Place(T& Object, Integer Column, Integer Line, const AnsiString& Owner = "") {
    Object.Results.DM_LocationX = Column;
    Object.Results.DM_LocationY = Line;
    Object.Results.DM_OwnerDocumentFullPath = Utf8ToWide(Owner.empty() ? Path : Owner);
    return Object;
  }
  std::vector<THighlightedArea> Areas() { return Window->HighlightedAreas(); }
  TTextWindow* Window = nullptr;
  TFakeIHighlightedDocument Highlighted;
  // Plain pointers: the tests' own fakes go before the fixture would release references to them.
  std::vector<IDMObject*> Objects;
};

TEST_F(TextHighlights, RegisteredObjectsGiveOneAreaEachOfTheirLength) {
  TFakeIDMObject R12, Twice, Elsewhere;
  TFakeIComponent U1;
  TFakeIPartProperties Properties;
  TFakeIVHDLEntity Entity;
  TFakeIBus Bus;
  // The component's length comes from this text and not from the word at its place: RES_0805 has 8
  // characters, which gives the area {1, 1, 8} although U1 stands there.
  Properties.Results.DM_DesignItemID = u"RES_0805";
  U1.FakeAnswer(IPartProperties::IID, &Properties);
  Objects = {static_cast<IDMObject*>(&Place(R12, 13, 1)),
             static_cast<IDMObject*>(&Place(Twice, 13, 1)),
             static_cast<IDMObject*>(&Place(U1, 1, 1)),
             static_cast<IDMObject*>(&Place(Entity, 5, 2)),
             static_cast<IDMObject*>(&Place(Elsewhere, 3, 3, "/other.net")),
             static_cast<IDMObject*>(&Place(Bus, 3, 3, "/other.net"))};
  // Six objects give four areas. Twice repeats the place of R12 and adds nothing, and Elsewhere is
  // dropped for its other file, while the bus with the same path is kept. The entity is placed at
  // column 5 but gets its line from column 1: "entity counter is" has 17 characters.
  Window->HighlightAreas(&Highlighted, hkSelect);
  EXPECT_EQ(Areas(), (std::vector<THighlightedArea>{{13, 1, 3}, {1, 1, 8}, {1, 2, 17}, {3, 3, 5}}))
      << "an identifier, the design item of a component, the whole line of an entity, a bus of any file";
}

TEST_F(TextHighlights, KindsAccumulateAndTheAreasGoWithTheLast) {
  TFakeIDMObject R12;
  Objects = {static_cast<IDMObject*>(&Place(R12, 13, 1))};
  // Both kinds share one set of areas. Each call adds its bit to the kinds, and each removal takes
  // one bit away, so the areas stay until no bit is left.
  Window->HighlightAreas(&Highlighted, hkDim);
  Window->HighlightAreas(&Highlighted, hkSelect);
  EXPECT_EQ(Window->HighlightKinds(), hkDim | hkSelect);
  Window->RemoveObjectHighlights(hkSelect);
  EXPECT_EQ(Areas().size(), 1u) << "the dim kind still shows them";
  Window->RemoveObjectHighlights(hkDim);
  EXPECT_TRUE(Areas().empty());
}

// "Clear" clears the object highlights and lets the selection go; the selected text stays.
TEST_F(TextHighlights, ClearTakesTheHighlightsAwayAndKeepsTheText) {
  TFakeIDMObject R12;
  Objects = {static_cast<IDMObject*>(&Place(R12, 13, 1))};
  Window->HighlightAreas(&Highlighted, hkDim);
  Window->HighlightAreas(&Highlighted, hkGraph);
  const AnsiString Text = Window->Source()->Text();
  // Selects the first five characters of the second line, so that the later check for no selection
  // has something to clear.
  Window->Source()->SetSelection({0, 1}, {5, 1});
  Window->ClearFilterButton->Click();
  EXPECT_EQ(Window->HighlightKinds(), 0);
  EXPECT_TRUE(Areas().empty());
  EXPECT_FALSE(Window->Source()->HasSelection());
  EXPECT_EQ(Window->Source()->Text(), Text);
}

TEST(MaskBlend, TextMovesTowardTheBackgroundByTheLevel) {
  // Each channel moves by Level percent of its distance to the background. At 75, red goes from
  // 200 to 50 and blue from 0 to 150, while green is 100 on both sides and stays. At 10, black
  // toward white gives 25.5, and the fraction is dropped.
  struct {
    TColor Text, Back;
    Integer Level;
    TColor Expected;
  } Cases[] = {
      {TColor(RGB(0, 0, 0)), TColor(RGB(255, 255, 255)), 100, TColor(RGB(255, 255, 255))},
      {TColor(RGB(0, 0, 0)), TColor(RGB(255, 255, 255)), 10, TColor(RGB(25, 25, 25))},
      {TColor(RGB(200, 100, 0)), TColor(RGB(0, 100, 200)), 75, TColor(RGB(50, 100, 150))},
      {TColor(RGB(10, 20, 30)), TColor(RGB(0, 0, 0)), 0, TColor(RGB(10, 20, 30))},
  };
  for (const auto& C : Cases) EXPECT_EQ(MaskBlend(C.Text, C.Back, C.Level), C.Expected) << C.Level;
}

TEST_F(TextHighlights, PanesColourExactlyTheCharactersOfAnArea) {
  TFakeIDMObject R12;
  Objects = {static_cast<IDMObject*>(&Place(R12, 13, 1))};  // "R12": zero-based columns 12 to 14
  Window->HighlightAreas(&Highlighted, hkSelect);
  TTextView* Pane = Window->GetActiveView();
  // A piece of text is drawn in one colour, so the pane has to split where an area begins and just
  // past its end: at 12 and 15, but not inside at 13.
  auto SplitAt = [&](Integer Col) {
    bool Split = false;
    Window->PaneSplitDraw(Pane, 0, Col, Split);
    return Split;
  };
  EXPECT_TRUE(SplitAt(12));
  EXPECT_TRUE(SplitAt(15));
  EXPECT_FALSE(SplitAt(13));
  // The draw callback changes the colours it is given by reference. Starting from white makes an
  // untouched background recognisable.
  auto Back = [&](Integer Col) {
    TColor T = clBlack, B = clWhite;
    Window->PaneCustomDraw(Pane, nullptr, cdsPiece, 0, Col, T, B);
    return B;
  };
  EXPECT_EQ(Back(12), Pane->Colors().SelBack);
  EXPECT_EQ(Back(11), clWhite);
  EXPECT_EQ(Back(15), clWhite);

  // The select kind goes first, so that the dim kind is tested alone.
  Window->RemoveObjectHighlights(hkSelect);
  Window->HighlightAreas(&Highlighted, hkDim);
  // Half of the way from 0 to 200 gives the 100 expected for each channel.
  Window->MaskLevel = 50;
  TColor T = TColor(RGB(0, 0, 0)), B = TColor(RGB(200, 200, 200));
  Window->PaneCustomDraw(Pane, nullptr, cdsPiece, 0, 0, T, B);
  EXPECT_EQ(T, TColor(RGB(100, 100, 100))) << "outside the area the text is dimmed";
  T = TColor(RGB(0, 0, 0));
  Window->PaneCustomDraw(Pane, nullptr, cdsPiece, 0, 12, T, B);
  EXPECT_EQ(T, TColor(RGB(0, 0, 0)));

  // The key is passed by reference, and the handler sets it to 0 to keep it from being typed.
  WideChar Key = 'C';
  Window->PaneKeyPress(Pane, Key);
  EXPECT_EQ(Key, 0) << "an upper-case C clears the dim highlight and is not typed";
  EXPECT_EQ(Window->HighlightKinds(), 0);
}

/// A focused project whose flattened document holds the component U7 at (1, 1) and the net GND
/// at (7, 3) with the pin U7-3 at (9, 3).
class DesignSearch : public TextHighlights {
protected:
  void SetUp() override {
    TextHighlights::SetUp();
    // The search walks this chain from the workspace through the focused project and its flattened
    // document. The pin is not listed by the document itself but is reached through its net.
    Workspace.Workspace.Results.DM_FocusedProject = &Project;
    Project.Results.DM_DocumentFlattened = &Design;
    Design.Results.DM_ComponentCount = 1;
    Design.Results.DM_Components = &U7;
    Design.Results.DM_NetCount = 1;
    Design.Results.DM_Nets = &Gnd;
    U7.Results.DM_LogicalDesignator = u"U7";
    Place(U7, 1, 1);
    Gnd.Results.DM_FullNetName = u"GND";
    Place(Gnd, 7, 3);
    Gnd.Results.DM_PinCount = 1;
    Gnd.Results.DM_Pins = &Pin;
    Pin.Results.DM_FullPinName = u"U7-3";
    Place(Pin, 9, 3);
  }
  // Each fake is declared before the one that refers to it. Members are destroyed in reverse
  // order, so the workspace goes first and U7 last.
  TFakeIComponent U7;
  TFakeINetItem Pin;
  TFakeINet Gnd;
  TFakeIDocument Design;
  TFakeIProject Project;
  TWorkspaceFixture Workspace;
};

// The name is matched without regard to case and to a line break at its end: "u7\r\n" finds U7. A
// name that the design lacks gives false and a null object.
TEST_F(DesignSearch, AProbeFindsTheObjectNamedByTheSelection) {
  struct {
    const char* Selection;
    IDMObject* Expected;
  } Cases[] = {{"u7\r\n", &U7}, {"GND", &Gnd}, {"U7-3\n", &Pin}, {"U8", nullptr}};
  for (const auto& C : Cases) {
    Source().SetText(C.Selection);
    const Integer Last = Source().LineCount() - 1;
    // Selects from the start of the text to the end of its last line, so that a trailing line
    // break can be part of the probe.
    Source().SetSelection({0, 0}, {Source().LineLength(Last), Last});
    ComPtr<IDMObject> Found;
    EXPECT_EQ(Window->ChooseObjectByProbe(&Highlighted, Found), C.Expected != nullptr) << C.Selection;
    EXPECT_EQ(Found.Get(), C.Expected) << C.Selection;
  }
}

TEST_F(DesignSearch, ObjectsAreFoundByTheirPlace) {
  EXPECT_EQ(Window->FindObjectAt(1, 1).Get(), static_cast<IDMObject*>(&U7));
  EXPECT_EQ(Window->FindObjectAt(9, 3).Get(), static_cast<IDMObject*>(&Pin));
  // Only the exact starting place matches: column 2 is still inside the word at U7's place, yet
  // finds nothing.
  EXPECT_EQ(Window->FindObjectAt(2, 1).Get(), nullptr);
  Workspace.Workspace.Results.DM_FocusedProject = nullptr;
  EXPECT_EQ(Window->FindObjectAt(1, 1).Get(), nullptr) << "no focused project, no design";
}

/// A window whose message runs a test's code when the choice loop dispatches it.
class TProbe : public TWinControl {
public:
  static constexpr UINT cProbe = WM_USER + 77;
  explicit TProbe(TWinControl* Parent) : TWinControl(Parent) {
    SetParent(Parent);
    SetBounds(0, 0, 1, 1);
  }
  void WndProc(TMessage& Message) override {
    // Without a callback the probe message goes to the base class like any other message.
    if (Message.Msg == cProbe && OnProbe) OnProbe();
    else TWinControl::WndProc(Message);
  }
  std::function<void()> OnProbe;
};

/// The editor window shown, for the choice loop's messages.
class GraphicalChoice : public DesignSearch {
protected:
  void SetUp() override {
    DesignSearch::SetUp();
    Window->SetBounds(50, 50, 500, 300);
    Window->Show();
    // Pending messages are handled before a test asks the pane for character positions or posts
    // its own input.
    Pump();
    Pane = Window->GetActiveView();
  }
  // Takes a zero-based column and line and returns the middle of that character, so that rounding
  // at its edges cannot land on a neighbour.
  TPoint OnScreen(TPoint Pos) {
    const TRect R = Pane->CharRect(Pos);
    return Pane->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  TTextView* Pane = nullptr;
};

TEST_F(GraphicalChoice, EscapeEndsTheChoiceWithNothingChosenAndNoCrosshair) {
  // The mouse over blank text below the lines: the crosshair's arms cross only the background.
  const TPoint Mouse = Pane->ClientToScreen({150, Pane->ClientHeight() - 60});
  SetCursorPos(Mouse.X, Mouse.Y);
  // A point 30 pixels to the right of the mouse, on the horizontal arm of the crosshair and away
  // from its centre.
  const TPoint Arm = Pane->ScreenToClient(Mouse) + TPoint{30, 0};
  auto Look = [&] {
    TWindowShot Shot(Pane->Handle());
    return Shot.At(Pane, Arm);
  };
  // A message posted to a probe is handled inside the choice loop: it looks, then ends the choice.
  COLORREF During = 0;
  TProbe Probe(Window);
  Probe.OnProbe = [&] {
    During = Look();
    PostMessage(Pane->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  };
  // Posted before the choice starts, because that call returns only when the choice has ended. The
  // probe's callback posts the Escape that ends it, and without that key the loop would go on
  // waiting.
  PostMessage(Probe.Handle(), TProbe::cProbe, 0, 0);
  ComPtr<IDMObject> Chosen;
  EXPECT_FALSE(Window->ChooseObjectGraphically(&Highlighted, Chosen));
  EXPECT_FALSE(Chosen);
  EXPECT_FALSE(Window->Choosing());
  EXPECT_NE(GetCapture(), Pane->Handle());
  // Lets the pane repaint, so that the second look does not see old pixels.
  Pump();
  const COLORREF Background = COLORREF(ColorToRGB(Pane->Color()));
  EXPECT_NE(During, Background) << "the crosshair showed while choosing";
  EXPECT_EQ(Look(), Background) << "and is gone after";
}

TEST_F(GraphicalChoice, GraphMarkersFollowTheEndOfEachArea) {
  TFakeIDMObject R12, NetA;
  Objects = {static_cast<IDMObject*>(&Place(R12, 13, 1)), static_cast<IDMObject*>(&Place(NetA, 3, 3))};
  Window->HighlightAreas(&Highlighted, hkGraph);
  Pane->Invalidate();
  Pump();
  // Forces any paint still pending before the picture is taken.
  UpdateWindow(Pane->Handle());
  TWindowShot Shot(Pane->Handle());
  const Integer H = Pane->LineHeight();
  // Counts the pure red pixels in a strip ten wide to the right of the text's end, between two
  // heights relative to the top of the line.
  auto RedNear = [&](TPoint TextEnd, Integer Top, Integer Bottom) {
    int N = 0;
    for (Integer Y = TextEnd.Y + Top; Y < TextEnd.Y + Bottom; ++Y)
      for (Integer X = TextEnd.X; X < TextEnd.X + 10; ++X) N += Shot.At(Pane, {X, Y}) == RGB(255, 0, 0);
    return N;
  };
  // R12 ends line 1 with an area below it: its connector runs down; NET_A's runs up.
  const TPoint EndR12 = Pane->TextToClient({15, 0}), EndNet = Pane->TextToClient({7, 2});
  EXPECT_GT(RedNear(EndR12, H / 2, H), 0) << "a connector down from R12";
  EXPECT_EQ(RedNear(EndR12, 0, H / 2 - 2), 0) << "none up from the first";
  EXPECT_GT(RedNear(EndNet, 0, H / 2), 0) << "a connector up from NET_A";
  EXPECT_EQ(Window->HighlightedAreas().size(), 2u);
}

TEST_F(GraphicalChoice, AClickOnAnObjectChoosesIt) {
  const TPoint At = OnScreen({1, 0});  // on the "1" of "U1", where the design's U7 stands
  SetCursorPos(At.X, At.Y);
  const TPoint Client = Pane->ScreenToClient(At);
  // The move and the whole click are queued beforehand, so that the choice loop finds them
  // waiting. Mouse messages carry client coordinates, hence the conversion from the screen point.
  PostMessage(Pane->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(Client.X, Client.Y));
  PostMessage(Pane->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Client.X, Client.Y));
  PostMessage(Pane->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(Client.X, Client.Y));
  ComPtr<IDMObject> Chosen;
  EXPECT_TRUE(Window->ChooseObjectGraphically(&Highlighted, Chosen));
  EXPECT_EQ(Chosen.Get(), static_cast<IDMObject*>(&U7));
}

TEST_F(GraphicalChoice, CtrlOverAnObjectOpensTheNavigationPopUp) {
  const TPoint Client = Pane->ScreenToClient(OnScreen({1, 0}));
  Window->ShowNavigationAtMouse(Pane, Client.X, Client.Y);
  EXPECT_FALSE(NavigationPopup()) << "not without Ctrl";
  InjectKeyDown(VK_CONTROL);
  // The injected key has to be pumped before the window can see Ctrl as held.
  Pump();
  Window->ShowNavigationAtMouse(Pane, Client.X, Client.Y);
  // Releasing Ctrl does not close the pop-up by itself. It is still open at the next check and
  // closes on the following mouse call, which finds the key up.
  InjectKeyUp(VK_CONTROL);
  Pump();
  EXPECT_TRUE(NavigationPopup());
  Window->ShowNavigationAtMouse(Pane, Client.X, Client.Y);
  Pump();
  EXPECT_FALSE(NavigationPopup()) << "released Ctrl closes it";
}

TEST_F(GraphicalChoice, TheHostsQuitRequestOutlivesTheChoice) {
  // The quit message is queued before the choice begins, so the loop meets it at once. It must end
  // the choice and leave the message, with its exit code 7, for the host's own loop.
  PostQuitMessage(7);
  ComPtr<IDMObject> Chosen;
  EXPECT_FALSE(Window->ChooseObjectGraphically(&Highlighted, Chosen));
  MSG Msg;
  // Removes the message as well, so that it cannot end a message loop of a later test.
  ASSERT_TRUE(PeekMessage(&Msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request is still there";
  EXPECT_EQ(Msg.wParam, 7u);
}

}  // namespace
}  // namespace qw::test
