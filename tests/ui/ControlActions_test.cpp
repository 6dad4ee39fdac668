// Control actions: their menus are references that go when the menus go, and a change of them is
// a change of the action its clients hear of.
#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"
#include "ui/ControlActions.h"
#include "ui/Menus.h"

namespace qw::test {
namespace {

class ControlActions : public FormTest {};

/// Counts the changes the action announces.
struct TCountingAction : TControlAction {
  using TControlAction::TControlAction;
  Integer Changes = 0;
  void Change() override {
    ++Changes;
    TControlAction::Change();
  }
};

TEST_F(ControlActions, MenusAreForgottenWhenTheyGoAndChangesAreHeard) {
  TForm F(Application, 0);
  auto* Action = new TCountingAction(&F);
  auto* Menu = new TPopupMenu(&F);
  Action->SetPopupMenu(Menu);
  Action->SetDropdownMenu(Menu);
  Action->SetEnableDropdown(true);
  Action->SetEnableDropdown(true);  // no change
  EXPECT_EQ(Action->Changes, 3);
  EXPECT_EQ(Action->PopupMenu(), Menu);
  delete Menu;
  EXPECT_EQ(Action->PopupMenu(), nullptr);
  EXPECT_EQ(Action->DropdownMenu(), nullptr);
  EXPECT_TRUE(Action->EnableDropdown());
}

// A tool button linked to a control action shows the action's drop-down menu as it changes.
TEST_F(ControlActions, ToolButtonsTakeTheActionsDropdownMenu) {
  TForm F(Application, 0);
  auto* Bar = new TToolBar(&F);
  Bar->SetParent(&F);
  auto* Button = new TToolButton(&F);
  Button->SetParent(Bar);
  auto* Action = new TControlAction(&F);
  auto* First = new TPopupMenu(&F);
  auto* Second = new TPopupMenu(&F);
  Button->SetAction(Action);
  Action->SetDropdownMenu(First);
  EXPECT_EQ(Button->DropdownMenu(), First);
  Action->SetDropdownMenu(Second);
  EXPECT_EQ(Button->DropdownMenu(), Second);
}

}  // namespace
}  // namespace qw::test
