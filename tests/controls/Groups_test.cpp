// Group boxes and radio groups: the group box's client area and accelerator, the radio group's
// buttons made from Items, its index rules, its columns and the arrow keys inside it.
#include <gtest/gtest.h>

#include <memory>

#include "base/Streams.h"
#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/Groups.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

void StartGroups() {
  Initialize_WinXPButtons();
  Initialize_XPGroups();
}

// Puts a radio group without items on the form F of the base fixture. F owns the group, so tests
// do not delete it.
class XPGroups : public XPFormControlTest<StartGroups> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 420, 320);
    G = new TXPRadioGroup(F.get());
    G->SetParent(F.get());
    G->SetBounds(10, 10, 250, 160);
    G->SetCaption("Scope");
  }
  // Adds "Item 0" to "Item N-1". The buttons follow the list at once, so tests can use Buttons(I)
  // before the form is shown.
  void Fill(Integer N) {
    for (Integer I = 0; I < N; ++I) G->Items()->Add(AnsiString("Item ") + std::to_string(I));
  }
  TXPRadioGroup* G = nullptr;
};

TEST_F(XPGroups, TheGroupBoxKeepsItsChildrenBelowTheCaption) {
  auto* B = new TXPGroupBox(F.get());
  B->SetParent(F.get());
  B->SetBounds(10, 180, 185, 105);
  F->Show();
  Pump();
  TRect R = B->ClientRect();
  B->AdjustClientRect(R);
  // The canvas must carry the box's font, or TextHeight would measure a different one than the
  // caption uses.
  B->Canvas()->SetFont(B->Font());
  // A 2-pixel frame on the sides and bottom gives 185 - 2 = 183 and 105 - 2 = 103; the top also
  // leaves room for a line of text.
  EXPECT_EQ(R, TRect(2, B->Canvas()->TextHeight("0") + 2, 183, 103));
  EXPECT_TRUE(B->ParentColor());
  EXPECT_TRUE(B->DoubleBuffered());
}

TEST_F(XPGroups, AnAcceleratorSelectsTheFirstControlInTheBox) {
  auto* B = new TXPGroupBox(F.get());
  B->SetParent(F.get());
  B->SetBounds(10, 180, 185, 105);
  B->SetCaption("&Options");
  auto* E = new TEdit(F.get());
  E->SetParent(B);
  E->SetBounds(10, 30, 80, 20);
  auto* Other = new TEdit(F.get());
  Other->SetParent(F.get());
  Other->SetBounds(300, 10, 80, 20);
  F->Show();
  // Focus starts outside the box, so finding it in E shows that the accelerator moved it.
  Other->SetFocus();
  Pump();
  InjectKeyStroke('O', false, false, true);
  Pump();
  EXPECT_TRUE(E->Focused());
}

TEST_F(XPGroups, ColumnsAndIndexesAreClamped) {
  Fill(3);
  struct {
    // Columns are held to 1 to 16: 0 becomes 1 and 20 becomes 16.
    Integer Set, Columns;
  } const ColumnCases[] = {{0, 1}, {20, 16}, {4, 4}};
  for (const auto& C : ColumnCases) {
    G->SetColumns(C.Set);
    EXPECT_EQ(G->Columns(), C.Columns) << C.Set;
  }
  struct {
    // With three items the index runs from -1, nothing checked, to 2.
    Integer Set, Index;
  } const IndexCases[] = {{5, 2}, {-3, -1}, {1, 1}};
  for (const auto& C : IndexCases) {
    G->SetItemIndex(C.Set);
    EXPECT_EQ(G->ItemIndex(), C.Index) << C.Set;
    for (Integer I = 0; I < 3; ++I) EXPECT_EQ(G->Buttons(I)->Checked(), I == C.Index);
  }
}

TEST_F(XPGroups, DeletingTheCheckedLastItemChecksTheNewLastOne) {
  Fill(3);
  G->SetItemIndex(2);
  // Index 2 no longer exists among two items, so the selection drops to 1 instead of being lost.
  G->Items()->Delete(2);
  EXPECT_EQ(G->ItemIndex(), 1);
  EXPECT_EQ(G->ButtonCount(), 2);
  EXPECT_TRUE(G->Buttons(1)->Checked());
}

TEST_F(XPGroups, ButtonsFillColumnsTopToBottom) {
  Fill(7);
  G->SetColumns(3);
  F->Show();
  Pump();
  // Integer division: 240 / 3 = 80 pixels a column.
  const Integer ColumnWidth = (250 - 10) / 3;
  for (Integer I = 0; I < 7; ++I) {
    TXPGroupButton* B = G->Buttons(I);
    // Seven items in three columns need three rows, so I / 3 is the column and I % 3 the row.
    // Button 4 is in column 1, row 1, at 80 + 8 = 88.
    EXPECT_EQ(B->Left(), (I / 3) * ColumnWidth + 8) << I;
    EXPECT_EQ(B->Width(), ColumnWidth);
    EXPECT_EQ(B->Top(), G->Buttons(I % 3)->Top()) << "three rows";
    EXPECT_TRUE(B->Visible());
  }
  EXPECT_LT(G->Buttons(0)->Top(), G->Buttons(1)->Top());
}

TEST_F(XPGroups, SettingTheIndexClicksOnceAndRebuildingDoesNot) {
  Fill(3);
  int Clicks = 0;
  G->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  // Setting the index from code raises OnClick just as a mouse click does.
  G->SetItemIndex(1);
  EXPECT_EQ(Clicks, 1);
  G->Items()->Add("More");
  EXPECT_EQ(Clicks, 1) << "the buttons are rebuilt quietly";
  EXPECT_TRUE(G->Buttons(1)->Checked());
  F->Show();
  Pump();
  // Button 3 is the one made by the Add above, so this also shows that a rebuilt button still
  // reports to the group.
  InjectClick(mbLeft, G->Buttons(3)->ClientToScreen({6, G->Buttons(3)->Height() / 2}));
  Pump();
  EXPECT_EQ(G->ItemIndex(), 3);
  EXPECT_EQ(Clicks, 2);
}

TEST_F(XPGroups, ArrowKeysMoveTheCheckThroughTheGroup) {
  Fill(3);
  G->SetItemIndex(0);
  F->Show();
  Pump();
  // The arrow keys go to the focused button, so focus starts on the checked one.
  G->Buttons(0)->SetFocus();
  Pump();
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(G->ItemIndex(), 1);
  EXPECT_TRUE(G->Buttons(1)->Focused());
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(G->ItemIndex(), 2);
  // Two strokes before one Pump: both must be handled in turn, 2 to 1 to 0.
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(G->ItemIndex(), 0);
  EXPECT_FALSE(G->Buttons(1)->Checked());
}

TEST_F(XPGroups, TheButtonsAreNotStreamedButMadeFromItems) {
  Fill(3);
  G->SetName("Scope");
  G->SetItemIndex(2);
  TStringStream S("");
  S.WriteComponent(G);
  // Writing leaves the position at the end; reading has to start from 0.
  S.SetPosition(0);
  TXPRadioGroup Copy(nullptr);
  int Clicks = 0;
  // Attached before reading, so a click raised while loading would be counted.
  Copy.OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.ButtonCount(), 3);
  EXPECT_EQ(Copy.ItemIndex(), 2);
  EXPECT_TRUE(Copy.Buttons(2)->Checked());
  EXPECT_EQ(Clicks, 0) << "reading checks the button quietly";
  // Buttons streamed along with Items would come on top of the three made from it and push the
  // count past 3.
  EXPECT_EQ(Copy.ComponentCount(), 3) << "only its own buttons";
}

}  // namespace
}  // namespace qw::test
