// The tabbed notebook: a page per name, the page of the chosen tab shown, a change the handler
// refuses, and the tab font.
#include <memory>
#include <string>

#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/TabNotBk.h"

namespace qw::test {
namespace {

class Notebooks : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 320, 260);
    N = new TTabbedNotebook(F.get());
    N->SetParent(F.get());
    N->SetBounds(10, 10, 300, 200);
    N->Pages()->SetCommaText("General,Colours,Keys");
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  /// Which pages are visible, as 0s and 1s.
  std::string Shown() {
    std::string S;
    for (Integer I = 0; I < N->Pages()->Count(); ++I) S += N->Page(I)->Visible() ? '1' : '0';
    return S;
  }
  std::unique_ptr<TForm> F;
  TTabbedNotebook* N = nullptr;
};

TEST_F(Notebooks, APagePerNameAndOneShown) {
  EXPECT_EQ(Shown(), "100");
  EXPECT_EQ(N->Page(1)->Caption(), "Colours");
  EXPECT_EQ(N->GetIndexForPage("keys"), 2);
  EXPECT_EQ(N->GetIndexForPage("Fonts"), -1);
  N->SetActivePage("Keys");
  EXPECT_EQ(Shown(), "001");
  EXPECT_EQ(N->PageIndex(), 2);
  // A page of a name taken away goes; the others keep theirs.
  TTabPage* Keys = N->Page(2);
  N->Pages()->Delete(0);
  EXPECT_EQ(N->Pages()->Count(), 2);
  EXPECT_EQ(N->Page(1), Keys);
  N->Pages()->Add("Fonts");
  EXPECT_EQ(N->Page(2)->Caption(), "Fonts");
  EXPECT_EQ(N->ControlCount(), 3);
}

TEST_F(Notebooks, TabsChooseThePageUnlessTheHandlerRefuses) {
  Integer Asked = -1;
  bool Allow = false;
  N->OnPageChange = [&](TObject*, Integer NewTab, bool& AllowChange) {
    Asked = NewTab;
    AllowChange = Allow;
  };
  // Two clicks far enough apart not to make a double click.
  const TRect Tab = N->TabRect(1);
  InjectClick(mbLeft, At(N, {Tab.Left + 3, (Tab.Top + Tab.Bottom) / 2}));
  Pump();
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Shown(), "100");
  Allow = true;
  InjectClick(mbLeft, At(N, {Tab.Right - 3, (Tab.Top + Tab.Bottom) / 2}));
  Pump();
  EXPECT_EQ(Shown(), "010");
  EXPECT_EQ(N->ActivePage(), "Colours");
}

TEST_F(Notebooks, TheTopFontFollowsTheTabFont) {
  N->TabFont()->SetSize(14);
  EXPECT_EQ(N->TopFont()->Size(), 14);
}

// Forms and scripts link a notebook's OnChange to a handler that may refuse the page.
TEST_F(Notebooks, OnChangeIsThePageChangeEvent) {
  const TPropInfo* Info = GetPropInfo(N, "OnChange");
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(std::string(Info->PropType->Name), "TPageChangeEvent");
}

}  // namespace
}  // namespace qw::test
