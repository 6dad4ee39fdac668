// The links of buttons to their actions: a speed button stays down while its action is checked
// and takes the action's group while its own agree; a bitmap button gets its own link.
#include <memory>

#include "support/FormTestKit.h"
#include "ui/ActnList.h"
#include "ui/Buttons.h"

namespace qw::test {
namespace {

class ButtonActionLinks : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    Action = new TAction(F.get());
    Action->SetActionList(new TActionList(F.get()));
    Action->SetGroupIndex(3);
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TAction* Action = nullptr;
};

TEST_F(ButtonActionLinks, ASpeedButtonFollowsItsActionsCheckAndGroup) {
  auto* B = new TSpeedButton(F.get());
  B->SetParent(F.get());
  B->SetAllowAllUp(true);
  B->SetAction(Action);
  auto* Link = dynamic_cast<TSpeedButtonActionLink*>(B->ActionLink());
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(B->GroupIndex(), 3);
  Action->SetChecked(true);
  EXPECT_TRUE(B->Down());
  Action->SetGroupIndex(4);
  EXPECT_EQ(B->GroupIndex(), 4);
  EXPECT_TRUE(Link->IsCheckedLinked());
  EXPECT_TRUE(Link->IsGroupIndexLinked());
  // A button whose own state differs from the action's is not linked in that respect.
  B->SetDown(false);
  EXPECT_FALSE(Link->IsCheckedLinked());
  B->SetGroupIndex(5);
  EXPECT_FALSE(Link->IsGroupIndexLinked());
  // Without AllowAllUp the check is not linked either.
  B->SetAllowAllUp(false);
  B->SetDown(true);
  EXPECT_FALSE(Link->IsCheckedLinked());
}

TEST_F(ButtonActionLinks, ABitmapButtonGetsItsOwnLink) {
  auto* B = new TBitBtn(F.get());
  B->SetParent(F.get());
  B->SetAction(Action);
  EXPECT_NE(dynamic_cast<TBitBtnActionLink*>(B->ActionLink()), nullptr);
}

// A control takes its action's help keyword and type, and follows them while its own agree.
TEST_F(ButtonActionLinks, AControlFollowsItsActionsHelp) {
  Action->SetHelpKeyword("open");
  auto* B = new TSpeedButton(F.get());
  B->SetParent(F.get());
  B->SetAction(Action);
  auto* Link = B->ActionLink();
  EXPECT_EQ(B->HelpKeyword(), "open");
  EXPECT_EQ(B->HelpType(), htKeyword);
  EXPECT_TRUE(Link->IsHelpLinked());
  Action->SetHelpType(htContext);
  EXPECT_EQ(B->HelpType(), htContext);
  // A new keyword keeps the action's type on the control.
  Action->SetHelpKeyword("save");
  EXPECT_EQ(B->HelpKeyword(), "save");
  EXPECT_EQ(B->HelpType(), htContext);
  Action->SetHelpContext(12);
  EXPECT_EQ(B->HelpContext(), 12);
  EXPECT_TRUE(Link->IsHelpLinked());
  // Once the control's own help differs, the action's changes pass it by.
  B->SetHelpKeyword("mine");
  EXPECT_FALSE(Link->IsHelpLinked());
  Action->SetHelpKeyword("other");
  Action->SetHelpType(htKeyword);
  EXPECT_EQ(B->HelpKeyword(), "mine");
  EXPECT_EQ(B->HelpType(), htKeyword);  // its own keyword chose it
  // A new action that agrees is copied whole.
  auto* Other = new TAction(F.get());
  Other->SetHelpKeyword("print");
  Other->SetHelpType(htContext);
  auto* C = new TSpeedButton(F.get());
  C->SetAction(Other);
  EXPECT_EQ(C->HelpKeyword(), "print");
  EXPECT_EQ(C->HelpType(), htContext);
}

}  // namespace
}  // namespace qw::test
