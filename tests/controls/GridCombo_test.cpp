// The grid's Unicode drop-down combo on its own: the button toggles the list, a press elsewhere
// closes it, Escape gives back the selection that matches the text, the list's size and place, and searches in a list style that
// start again after a pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Clock.h"
#include "base/StringList.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/Combo.h"
#include "controls/GridCombo.h"
#include "ControlsTestKit.h"

namespace qw::test {
namespace {

class XPDXComboTest : public XPFormTest {
protected:
  static void SetUpTestSuite() {
    XPFormTest::SetUpTestSuite();
    Initialize_XPDXCombo();
  }
  static void TearDownTestSuite() {
    Finalize_XPDXCombo();
    XPFormTest::TearDownTestSuite();
  }
  void SetUp() override {
    XPFormTest::SetUp();
    C = Put<TXPDXCombobox>(10, 10, 150, 21);
    C->Items()->SetText("abcdef\nabx\nxyz");
    ShowForm();
    C->SetFocus();
    Pump();
  }
  /// A click, late enough after the last one not to make a double click.
  void ClickAt(TPoint P) {
    Clock->Advance(1000);
    InjectClick(mbLeft, P);
    Pump();
  }
  TPoint DropButton() { return C->Button()->ClientToScreen({C->Button()->Width() / 2, C->Button()->Height() / 2}); }
  TManualClockScope Clock;
  TXPDXCombobox* C = nullptr;
};

TEST_F(XPDXComboTest, TheButtonTogglesTheListAndEscapeGivesBackTheSelectionOfTheText) {
  ClickAt(DropButton());
  ASSERT_TRUE(C->DroppedDown());
  ClickAt(DropButton());
  EXPECT_FALSE(C->DroppedDown()) << "the press closes the list and its release does not open it again";

  C->SetItemIndex(1);
  ClickAt(DropButton());
  ASSERT_TRUE(C->DroppedDown());
  TXPDXPopupListBox* L = C->List();
  EXPECT_EQ(L->ItemIndex(), 1);
  // Hovering marks another item; Escape closes and marks the text's item again.
  const Integer Row = L->RowHeight();
  InjectMouseMove(L->ClientToScreen({10, 2 * Row + Row / 2}));
  Pump();
  EXPECT_EQ(L->ItemIndex(), 2);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->UnicodeText(), u"abx");
  EXPECT_EQ(L->ItemIndex(), 1);
}

TEST_F(XPDXComboTest, APressOffTheComboClosesTheListAndLeavesTheNextButtonClickFree) {
  ClickAt(DropButton());
  ASSERT_TRUE(C->DroppedDown());
  ClickAt(Form->ClientToScreen({300, 200}));
  EXPECT_FALSE(C->DroppedDown()) << "a press outside the list and the combo closes the list";
  ClickAt(DropButton());
  EXPECT_TRUE(C->DroppedDown()) << "only a press on the combo turns the next button click into a close";
  // Closed by the program, the list no longer watches the mouse: a press elsewhere changes nothing.
  C->SetDroppedDown(false);
  ClickAt(Form->ClientToScreen({300, 200}));
  ClickAt(DropButton());
  EXPECT_TRUE(C->DroppedDown());
  C->SetDroppedDown(false);
}

// Scripts and the editor's member lists walk the registered parent classes: the combos' lists
// must reach the list box's members.
TEST(XPComboLists, AreListBoxesToScripts) {
  for (TClass List : {TXPPopupListBox::StaticClass(), TXPDXPopupListBox::StaticClass()})
    EXPECT_EQ(List->ClassParent(), TCustomXPListBox::StaticClass()) << List->ClassName();
}

TEST_F(XPDXComboTest, TheListIsAsHighAsItsRowsAndAsWideAsItsWidestItemWithinLimits) {
  C->SetDropDownCount(2);
  ClickAt(DropButton());
  ASSERT_TRUE(C->DroppedDown());
  TXPDXPopupListBox* L = C->List();
  EXPECT_EQ(L->Height(), 2 * GetSystemMetrics(SM_CYBORDER) + 2 * L->RowHeight()) << "two rows of three items";
  EXPECT_EQ(L->Top(), C->ClientToScreen({0, C->Height()}).Y - GetSystemMetrics(SM_CYEDGE) - 1);
  EXPECT_GE(L->Width(), C->Width() + 8);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  C->Items()->Add(std::string(300, 'w'));
  ClickAt(DropButton());
  EXPECT_EQ(L->Width(), 408) << "no wider than 400 and the frame, the combo being narrower";
  InjectKeyStroke(VK_ESCAPE);
  Pump();

  // Near the bottom-right corner of the screen the list moves inside the work area.
  MONITORINFO Info;
  GetMonitorInfo(MonitorFromPoint({0, 0}, 2), &Info);
  Form->SetBounds(Info.rcWork.Right - 200, Info.rcWork.Bottom - 60, 190, 55);
  Pump();
  ClickAt(DropButton());
  ASSERT_TRUE(C->DroppedDown());
  EXPECT_LE(L->Left() + L->Width(), Info.rcWork.Right);
  EXPECT_EQ(L->Top() + L->Height(), Info.rcWork.Bottom) << "moved up, not flipped above the combo";
}

TEST_F(XPDXComboTest, AListStyleSearchesWhatWasTypedUntilAPause) {
  C->SetItemIndex(-1);
  C->Items()->SetText("apple\nbanana\nblueberry");
  C->SetStyle(csDropDownList);
  struct TStep {
    const char* Typed;
    Cardinal Pause;
    const char16_t* Shown;
  };
  const TStep Steps[] = {{"b", 0, u"banana"}, {"l", 100, u"blueberry"}, {"a", 600, u"apple"}};
  for (const TStep& S : Steps) {
    Clock->Advance(S.Pause);
    InjectText(S.Typed);
    Pump();
    EXPECT_EQ(C->UnicodeText(), S.Shown) << S.Typed;
  }
}

}  // namespace
}  // namespace qw::test
