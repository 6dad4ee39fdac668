// A form with every container of the library nested in a page control: written to a form file,
// read back into a new form and written again to the same text; on the form read back, Ctrl+Tab
// turns the pages and the arrow keys move through a radio group.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/FlatButtons.h"
#include "controls/CheckSet.h"
#include "controls/Edits.h"
#include "controls/ExtPanels.h"
#include "controls/Groups.h"
#include "controls/PageControl.h"
#include "controls/Panels.h"
#include "controls/Split.h"
#include "controls/Status.h"
#include "ControlsTestKit.h"
#include "support/ComponentText.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Builds one form whose page control holds nested containers, sends it through a binary stream
// into an empty form, and tests the form that was read. BuildForm fills the fixture's Form, and
// the form owns what it makes, so later lookups go by name through FindComponent. Both tests write
// the form, rewind the stream, replace Form and read into the new one; pointers taken while
// building are dead from then on. One test compares the text of the two forms and some restored
// properties, the other shows the restored form and drives it with injected keys.
class XPContainersForm : public XPFormTest {
protected:
  static void SetUpTestSuite() {
    XPFormTest::SetUpTestSuite();
    // Runs once for the suite, in the order listed. The edits used below are not in the list
    // because the base suite has already started their unit.
    for (auto* Start : {Initialize_XPLabels, Initialize_WinXPButtons, Initialize_XPExtCtrls, Initialize_XPPanels,
                        Initialize_XPExtPanels, Initialize_XPSplit, Initialize_XPPageControl, Initialize_XPGroups,
                        Initialize_XPStatus, Initialize_XPButton, Initialize_XPCheckSet})
      Start();
  }
  // Makes the form the owner whatever the parent is, so a control deep inside a container is still
  // found by Form->FindComponent. Bounds holds left, top, right and bottom, not a width and
  // height: {8, 8, 540, 380} gives 532 x 372. This template hides the four-number Put of the base
  // fixture.
  template <class T>
  T* Put(TWinControl* Parent, const char* Name, TRect Bounds) {
    auto* C = new T(Form.get());
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBoundsRect(Bounds);
    return C;
  }
  /// The form of the test: a page control whose pages hold the containers, some inside others.
  void BuildForm() {
    NewForm(false, "Containers");
    Form->SetName("ContainersForm");
    Form->SetBounds(20, 20, 560, 420);
    auto* Pages = Put<TWinXPPageControl>(Form.get(), "Pages", {8, 8, 540, 380});
    // Sheets join through SetPageControl instead of SetParent, and the order of the calls is the
    // page order: Panels 0, Groups 1, More 2. The keyboard test depends on that order.
    auto Sheet = [&](const char* Name, const char* Caption) {
      auto* S = new TWinXPTabSheet(Form.get());
      S->SetName(Name);
      S->SetCaption(Caption);
      S->SetPageControl(Pages);
      return S;
    };
    TWinXPTabSheet* Panels = Sheet("PanelsSheet", "&Panels");
    auto* Ext = Put<TXPExtPanel>(Panels, "Ext", {4, 4, 200, 60});
    Ext->SetKind(epkGradient);
    Ext->SetGradientStyle(gsLeftToRight);
    Ext->SetBorderWidth(3);
    auto* Collapse = Put<TXPCollapsePanel>(Panels, "Collapse", {4, 70, 200, 150});
    Collapse->SetCaption("Collapsible");
    Collapse->SetOptions(TXPCollapsePanelOptions{cpoDrawCollapsedCaption, cpoUseFramedButtons});
    Put<TXPEdit>(Collapse, "InCollapse", {8, 30, 120, 51});
    auto* Split = Put<TXPSplitPanel>(Panels, "Split", {210, 4, 400, 200});
    Split->SetSplitting(xskVertical);
    // Both edits start on the form itself and are then handed to the split panel. After reading,
    // Control1 must be the component named Left in the new form.
    Split->SetControl1(Put<TXPEdit>(Form.get(), "Left", {0, 0, 50, 21}));
    Split->SetControl2(Put<TXPEdit>(Form.get(), "Right", {0, 0, 50, 21}));
    // Comes after the direction and both controls, so that 70 is the last value set before
    // writing.
    Split->SetSplitterPosition(70);
    TWinXPTabSheet* Groups = Sheet("GroupsSheet", "&Groups");
    auto* Box = Put<TXPGroupBox>(Groups, "Box", {4, 4, 200, 100});
    Box->SetCaption("Options");
    Put<TXPCheckBox>(Box, "InBox", {8, 20, 150, 37})->SetCaption("Check");
    auto* Radio = Put<TXPRadioGroup>(Groups, "Radio", {210, 4, 400, 120});
    Radio->SetCaption("Scope");
    Radio->Items()->SetCommaText("First,Second,Third");
    // Needs the items to be there first. Index 1 is "Second", which leaves one button on each side
    // for the arrow keys.
    Radio->SetItemIndex(1);
    auto* Set = Put<TXPCheckBoxesControl>(Groups, "Boxes", {4, 130, 300, 180});
    // Add returns the collection's general item type, so the cast is needed to reach SetCaption.
    for (const char* C : {"One", "Two"}) static_cast<TXPCheckBoxItem*>(Set->CheckBoxes()->Add())->SetCaption(C);
    TWinXPTabSheet* More = Sheet("MoreSheet", "&More");
    auto* Scroll = Put<TXPScrollBox>(More, "Scroll", {4, 4, 200, 100});
    Put<TXPEdit>(Scroll, "InScroll", {4, 4, 100, 25});
    auto* TabPanel = Put<TXPPanel>(More, "TabPanel", {210, 4, 400, 100});
    TabPanel->SetCaption("Tools");
    TabPanel->SetCaptionPos(cpLeft);
    auto* Inner = Put<TWinXPTabControl>(More, "InnerTabs", {4, 110, 300, 220});
    Inner->Tabs()->SetCommaText("A,B");
    Inner->SetTabPosition(tpBottom);
    auto* Nested = Put<TWinXPPageControl>(More, "Nested", {310, 110, 520, 300});
    // Made by hand because the Sheet helper attaches its sheets to the outer page control.
    auto* NestedSheet = new TWinXPTabSheet(Form.get());
    NestedSheet->SetName("NestedSheet");
    NestedSheet->SetCaption("Inside");
    NestedSheet->SetPageControl(Nested);
    auto* Bar = Put<TXStatusBar>(More, "Bar", {0, 300, 520, 320});
    Bar->Panels()->Add()->SetText("Ready");
    // Picks the middle page, so a form read back with its first page active would fail the
    // comparison. It also puts the radio group on the visible page, where its buttons can take the
    // focus.
    Pages->SetActivePage(Groups);
  }
};

TEST_F(XPContainersForm, EveryContainerInAPageControlIsReadBackAsWritten) {
  BuildForm();
  const std::string Written = ComponentText(Form.get());
  // Comparing two texts would also pass if a control were missing from both, so the first text is
  // searched for each container class.
  for (const char* Class :
       {"TWinXPPageControl", "TWinXPTabSheet", "TXPExtPanel", "TXPCollapsePanel", "TXPSplitPanel", "TXPGroupBox",
        "TXPRadioGroup", "TXPCheckBoxesControl", "TXPScrollBox", "TXPPanel", "TWinXPTabControl", "TXStatusBar"})
    EXPECT_NE(Written.find(Class), std::string::npos) << Class;
  EXPECT_EQ(Written.find("Part1"), std::string::npos) << "a split panel's own parts are not written";
  TMemoryStream Binary;
  Binary.WriteComponent(Form.get());
  // Writing leaves the position at the end of the data; reading has to start at 0.
  Binary.SetPosition(0);
  // Frees the written form before its successor is made, so nothing found later can come from the
  // old one.
  Form.reset();
  Form.reset(new TForm(Application, 0));
  Binary.ReadComponent(Form.get());
  // The form's own size is the class library's business; what it holds is compared.
  auto Contents = [](const std::string& Text) { return Text.substr(Text.find("  object Pages:")); };
  // Both texts are cut at the line of Pages, indented by two spaces as a direct child of the form.
  // If that line were missing, find would give npos and substr would throw, so the test could not
  // pass on empty text.
  EXPECT_EQ(Contents(ComponentText(Form.get())), Contents(Written));
  auto* Pages = static_cast<TWinXPPageControl*>(Form->FindComponent("Pages"));
  ASSERT_NE(Pages, nullptr);
  EXPECT_EQ(Pages->PageCount(), 3);
  EXPECT_EQ(Pages->ActivePage(), Form->FindComponent("GroupsSheet"));
  auto* Split = static_cast<TXPSplitPanel*>(Form->FindComponent("Split"));
  EXPECT_EQ(Split->Splitting(), xskVertical);
  EXPECT_EQ(Split->SplitterPosition(), 70) << "the stored position outlives the stored splitting";
  // Compares pointers: the reference must lead to the edit of the new form with that name.
  EXPECT_EQ(Split->Control1(), Form->FindComponent("Left"));
  EXPECT_EQ(static_cast<TXPRadioGroup*>(Form->FindComponent("Radio"))->ItemIndex(), 1);
}

TEST_F(XPContainersForm, CtrlTabTurnsPagesAndArrowsMoveThroughARadioGroup) {
  BuildForm();
  TMemoryStream Binary;
  Binary.WriteComponent(Form.get());
  Binary.SetPosition(0);
  Form.reset(new TForm(Application, 0));
  Binary.ReadComponent(Form.get());
  Form->Show();
  Pump();
  auto* Pages = static_cast<TWinXPPageControl*>(Form->FindComponent("Pages"));
  auto* Radio = static_cast<TXPRadioGroup*>(Form->FindComponent("Radio"));
  // The button of the stored item index 1. The form has to be shown and its messages handled
  // before a control in it can take the focus.
  Radio->Buttons(1)->SetFocus();
  Pump();
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Radio->ItemIndex(), 2);
  // Two strokes are queued before one Pump and handled in turn: index 2 to 1, then 1 to 0.
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(Radio->ItemIndex(), 0);
  // The flags are Shift, then Ctrl. The focus is still in the radio group, so the keystroke has to
  // travel from a nested button up to the outer page control: page 1 to page 2.
  InjectKeyStroke(VK_TAB, false, true);
  Pump();
  EXPECT_EQ(Pages->ActivePage(), Form->FindComponent("MoreSheet"));
  InjectKeyStroke(VK_TAB, false, true);
  Pump();
  EXPECT_EQ(Pages->ActivePage(), Form->FindComponent("PanelsSheet")) << "round to the first page";
  InjectKeyStroke(VK_TAB, true, true);
  Pump();
  EXPECT_EQ(Pages->ActivePage(), Form->FindComponent("MoreSheet")) << "Ctrl+Shift+Tab goes back";
}

}  // namespace
}  // namespace qw::test
