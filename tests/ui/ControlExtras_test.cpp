// The smaller pieces of the control unit: what a control's action link says about a control
// action's menus and hint, the drag image list, and the panning window.
#include <memory>

#include "support/FormTestKit.h"
#include "ui/ControlActions.h"
#include "ui/DragImageList.h"
#include "base/Exceptions.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/PanningWindow.h"

namespace qw::test {
namespace {

class ControlExtras : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    Panel = new TPanel(F.get());
    Panel->SetParent(F.get());
    Panel->SetBounds(0, 0, 100, 80);
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TPanel* Panel = nullptr;
};

TEST_F(ControlExtras, ActionLinksFollowAControlActionsMenus) {
  auto* Action = new TControlAction(F.get());
  auto *M1 = new TPopupMenu(F.get()), *M2 = new TPopupMenu(F.get());
  Action->SetPopupMenu(M1);
  Panel->SetAction(Action);
  TControlActionLink* Link = Panel->ActionLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_TRUE(Link->IsDropdownMenuLinked() && Link->IsEnableDropdownLinked());
  // The panel's menu is linked while it is the action's.
  EXPECT_FALSE(Link->IsPopupMenuLinked());
  Link->SetPopupMenu(M2);
  EXPECT_EQ(Panel->PopupMenu(), nullptr);
  Panel->SetPopupMenu(M1);
  EXPECT_TRUE(Link->IsPopupMenuLinked());
  Link->SetPopupMenu(M2);
  EXPECT_EQ(Panel->PopupMenu(), M2);
  // A plain action has no menus to give.
  auto* Plain = new TAction(F.get());
  Panel->SetAction(Plain);
  EXPECT_FALSE(Panel->ActionLink()->IsDropdownMenuLinked() || Panel->ActionLink()->IsPopupMenuLinked());
}

// A link takes only clients of its kind, and a window control's link is a window control's.
TEST_F(ControlExtras, ActionLinksTakeOnlyClientsOfTheirKind) {
  auto* Image = new TImage(F.get());
  Image->SetParent(Panel);
  auto* Action = new TAction(F.get());
  Panel->SetAction(Action);
  Image->SetAction(Action);
  EXPECT_EQ(Panel->ActionLink()->ClassType(), TWinControlActionLink::StaticClass());
  EXPECT_EQ(Image->ActionLink()->ClassType(), TControlActionLink::StaticClass());
  // The image's link moves to the panel: the action's caption now reaches the panel.
  Image->ActionLink()->AssignClient(Panel);
  EXPECT_EQ(Image->ActionLink()->Client(), Panel);
  TMenuItem Item(nullptr);
  TBasicActionLink Plain(nullptr);
  Plain.AssignClient(&Item);  // a plain link keeps no client
  struct TCase {
    TBasicActionLink* Link;
    TObject* Client;
  } Cases[] = {{Panel->ActionLink(), Image}, {Panel->ActionLink(), nullptr}, {Image->ActionLink(), &Item}};
  for (const TCase& C : Cases) EXPECT_THROW(C.Link->AssignClient(C.Client), EInvalidCast);
  EXPECT_EQ(Panel->ActionLink()->Client(), Panel);
  Item.SetAction(Action);
  EXPECT_THROW(Item.ActionLink()->AssignClient(Panel), EInvalidCast);
  EXPECT_THROW(TWinControlActionLink{Image}, EInvalidCast);
}

// The action's new menus pass through its clients' links, which compare with the old ones.
TEST_F(ControlExtras, AControlActionsMenusReachItsClientsThroughTheirLinks) {
  auto* Action = new TControlAction(F.get());
  auto *M1 = new TPopupMenu(F.get()), *M2 = new TPopupMenu(F.get());
  Action->SetPopupMenu(M1);
  auto* Other = new TPanel(F.get());
  Other->SetParent(F.get());
  Panel->SetPopupMenu(M1);
  Panel->SetAction(Action);
  Other->SetAction(Action);
  Action->SetPopupMenu(M2);
  EXPECT_EQ(Panel->PopupMenu(), M2);       // it had the action's menu
  EXPECT_EQ(Other->PopupMenu(), nullptr);  // it had its own (none)
  EXPECT_EQ(Action->PopupMenu(), M2);
  delete M2;
  EXPECT_EQ(Action->PopupMenu(), nullptr);
  EXPECT_EQ(Panel->PopupMenu(), nullptr);
}

TEST_F(ControlExtras, TheHintOfAnActionShowsItsShortcut) {
  auto* Action = new TAction(F.get());
  Action->SetHint("Save");
  Action->SetShortCut(ShortCut('S', {ssCtrl}));
  Panel->SetAction(Action);
  struct TCase {
    bool ShortCuts;
    const char* Hint;
    const char* Shown;
  };
  const TCase Cases[] = {{true, "Save", "Save (Ctrl+S)"}, {false, "Save", "Save"}, {true, "", ""}};
  const bool Was = Application->HintShortCuts();
  for (const TCase& C : Cases) {
    Application->SetHintShortCuts(C.ShortCuts);
    AnsiString Hint = C.Hint;
    EXPECT_TRUE(Panel->ActionLink()->DoShowHint(Hint));
    EXPECT_EQ(Hint, C.Shown);
  }
  Application->SetHintShortCuts(Was);
}

TEST_F(ControlExtras, TheDragImageFollowsThePointerUntilTheDragEnds) {
  TDragImageList L(nullptr);
  L.SetWidth(8);
  L.SetHeight(8);
  auto B = std::make_unique<TBitmap>();
  B->SetSize(16, 8);
  L.AddMasked(B.get(), clLime);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_FALSE(L.BeginDrag(Panel->Handle(), 10, 10));  // no image chosen
  EXPECT_FALSE(L.SetDragImage(2, 0, 0));
  ASSERT_TRUE(L.SetDragImage(1, 3, 4));
  F->Show();
  Pump();
  ASSERT_TRUE(L.BeginDrag(Panel->Handle(), 50, 40));
  EXPECT_TRUE(L.Dragging());
  EXPECT_EQ(L.ImageRect(), TRect(47, 36, 55, 44));
  EXPECT_TRUE(L.DragMove(20, 30));
  EXPECT_EQ(L.ImageRect(), TRect(17, 26, 25, 34));
  L.HideDragImage();
  EXPECT_EQ(L.ImageRect(), TRect());
  EXPECT_TRUE(L.DragMove(21, 30));  // moves hidden
  L.ShowDragImage();
  EXPECT_EQ(L.ImageRect(), TRect(18, 26, 26, 34));
  EXPECT_TRUE(L.EndDrag());
  EXPECT_FALSE(L.Dragging());
  EXPECT_FALSE(L.EndDrag());
  EXPECT_FALSE(L.DragMove(1, 1));
}

TEST_F(ControlExtras, APanningWindowPansPannableControlsOnly) {
  TCustomPanningWindow W(nullptr);
  EXPECT_FALSE(W.StartPanning(0, Panel));
  EXPECT_FALSE(W.GetIsPanning());
  Panel->SetControlStyle(Panel->ControlStyle() + TControlStyle{csPannable});
  ASSERT_TRUE(W.StartPanning(0, Panel));
  EXPECT_TRUE(W.GetIsPanning());
  EXPECT_TRUE(Panel->ControlState().Contains(csPanning));
  W.StopPanning();
  EXPECT_FALSE(Panel->ControlState().Contains(csPanning));
  // A control that goes while it is panned ends the panning.
  ASSERT_TRUE(W.StartPanning(0, Panel));
  delete Panel;
  Panel = nullptr;
  EXPECT_FALSE(W.GetIsPanning());
}

}  // namespace
}  // namespace qw::test
