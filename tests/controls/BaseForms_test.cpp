// The library's controls in the module's base forms: dialogs that follow the drawing mode, and
// option pages that learn of changes from the controls themselves.
#include <gtest/gtest.h>

#include <functional>

#include "base/Published.h"
#include "base/SafeCall.h"
#include "server/ServerImplementation_Options.h"
#include "server/ModuleForms.h"
#include "controls/Startup.h"
#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"
#include "ControlsTestKit.h"

namespace qw {

// The two names have to be one message number: the controls send theirs and an option page listens
// for its own, so a difference would leave pages deaf without any error.
static_assert(WM_CONTROLMODIFIED == WM_XPVALUEMODIFIED, "option pages ask the library's own message");

namespace {

/// A dialog designed with the window colour.
class TWindowColouredDialog : public TServerDialog {
  QW_CLASS(TWindowColouredDialog, TServerDialog)
public:
  using TServerDialog::TServerDialog;
};
QW_CLASS_IMPL(TWindowColouredDialog, "XPBaseForms_test")

void RegisterWindowColouredDialog() {
  RegisterFormText("TWindowColouredDialog",
                   "object WindowColouredDialog: TWindowColouredDialog\n  Width = 300\n  Height = 200\n"
                   "  Color = clWindow\n  Caption = 'Colours'\nend\n");
}

using BaseFormsWithTheLibrary = test::XPControlTest<Initialize_WinXPButtons>;

// The registered form text asks for clWindow, so clBtnFace in the themed row can only come from
// the dialog replacing its designed colour. The other two rows show that the replacement stays
// away otherwise.
TEST_F(BaseFormsWithTheLibrary, DialogsTakeTheButtonFaceColourWhenTheLibraryDrawsThemed) {
  RegisterWindowColouredDialog();
  const struct {
    const char* Name;
    bool Themed, Luna;
    TXPSystemVersion Version;
    TColor Color;
  } Cases[] = {
      {"classic", false, false, {6, 1}, clWindow},
      {"themed", true, false, {6, 1}, clBtnFace},
      {"the library's own skin", false, true, {5, 0}, clWindow},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetXPThemesEnabled(C.Themed);
    UseLunaLook = C.Luna;
    SetXPSystemVersion(C.Version);
    // The dialog is built after the three settings and anew for each row, so it meets the row's
    // drawing mode while it is being created.
    std::unique_ptr<TWindowColouredDialog> Dialog(Construct<TWindowColouredDialog>(nullptr));
    EXPECT_EQ(Dialog->Color(), C.Color);
  }
  // The look and the version are global and outlive the dialog. Without this reset the last row's
  // values would reach the tests that run next.
  UseLunaLook = false;
  SetXPSystemVersion({});
}

/// A page of the library's controls, filled when it is loaded.
class TLibraryControlsPage : public TOptionsForm {
  QW_CLASS(TLibraryControlsPage, TOptionsForm)
public:
  explicit TLibraryControlsPage(TComponent* AOwner) : TOptionsForm(AOwner, 0) {
    SetBounds(0, 0, 300, 200);
    TabWidth = new TXPEdit(this);
    TabWidth->SetParent(this);
    // Wrap sits in a panel instead of directly on the page, so a page that looked only at its
    // direct children would miss it.
    auto* Box = new TPanel(this);
    Box->SetParent(this);
    Box->SetBounds(0, 40, 300, 100);
    Wrap = new TXPCheckBox(this);
    Wrap->SetParent(Box);
  }
  TXPEdit* TabWidth;
  TXPCheckBox* Wrap;

protected:
  // These values are the reference the test compares with: "4" and checked count as unmodified,
  // anything else as a change.
  void LoadControls() override {
    TabWidth->SetText("4");
    Wrap->SetChecked(true);
  }
};
QW_CLASS_IMPL(TLibraryControlsPage, "XPBaseForms_test")

TEST_F(BaseFormsWithTheLibrary, OptionPagesLearnOfChangesFromTheLibrarysControls) {
  ComPtr<RT_ClientServerInterface::IOptionsPage> Page = CreateOptionsPageFromClass(TLibraryControlsPage::StaticClass());
  ASSERT_TRUE(Page);
  // The casts hold only because the page was created from TLibraryControlsPage just above. Form is
  // borrowed and usable while Page is held.
  auto* Form = static_cast<TLibraryControlsPage*>(static_cast<TOptionsPage*>(Page.Get())->Form());
  auto Modified = [&] { return bool(OleCheck(&RT_ClientServerInterface::IOptionsPage::GetModified, Page)); };
  ASSERT_EQ(Page->SetStateControls(), S_OK);
  EXPECT_FALSE(Modified()) << "what loading put into the controls is their reference";
  // The rows run in order on one page, each from the state the last one left: "8" differs from
  // "4", "4" matches again, and then the box alone differs. Reordering them changes the expected
  // results.
  const struct {
    const char* Name;
    std::function<void()> Change;
    bool Modified;
  } Cases[] = {
      {"an edit's text", [&] { Form->TabWidth->SetText("8"); }, true},
      {"the text changed back", [&] { Form->TabWidth->SetText("4"); }, false},
      {"a check box inside a panel", [&] { Form->Wrap->SetChecked(false); }, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Change();
    EXPECT_EQ(Modified(), C.Modified);
  }
  // The box is unchecked here although it was loaded checked. An unmodified page afterwards means
  // the reference moved to the control, and the last check rules out the opposite, a box set back
  // to true.
  ASSERT_EQ(Page->SetModified(false), S_OK);
  EXPECT_FALSE(Modified()) << "every control takes its value as the new reference";
  EXPECT_FALSE(Form->Wrap->Checked());
}

}  // namespace
}  // namespace qw
