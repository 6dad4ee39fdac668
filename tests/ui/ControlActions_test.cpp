// Control actions: their menus are references that go when the menus go, and a change of them is
// a change of the action its clients hear of.
#include "support/FormTestKit.h"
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

}  // namespace
}  // namespace qw::test
