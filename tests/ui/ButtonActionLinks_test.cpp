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

}  // namespace
}  // namespace qw::test
