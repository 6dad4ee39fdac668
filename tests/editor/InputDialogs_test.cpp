/*
 * Opens the small input dialogs without a user and checks what they accept, what they show and
 * what they hand back. Some tests create a form and call its handlers directly; others call the
 * routine that runs the dialog, with a TDialogScript set up beforehand whose answers stand in for
 * the user. An answer's Apply step works on the open form, and its Result decides how the form
 * ends. The edits are found by component name, so renaming one on a form breaks these tests.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/CommentDialog.h"
#include "editor/DualLineDialog.h"
#include "editor/NumbersDialog.h"
#include "editor/SingleLineDialog.h"
#include "editor/StringDialog.h"
#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "controls/Labels.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

namespace qw {
namespace {

using InputDialogs = test::FormTest;

// The cast is unchecked: Name must belong to a TXPEdit of the form.
TXPEdit* Edit(TComponent* Form, const char* Name) { return static_cast<TXPEdit*>(Form->FindComponent(Name)); }

// OK closes a dialog only when its required fields are filled; otherwise the first blank one
// gets the focus and the dialog stays.
TEST_F(InputDialogs, OKNeedsTheRequiredFields) {
  struct TCase {
    const char* Why;
    std::function<TDialogPtr<TInputDialog>()> Make;
    std::vector<std::pair<const char*, const char*>> Texts;
    const char* Blank;  // the edit that gets the focus; nullptr: the dialog closes
  };
  // The derived form is released into an owner that points to the base class, still freed by Free,
  // so that a single table can hold every kind of dialog.
  auto Single = [] { return TDialogPtr<TInputDialog>(NewDialog<TSingleLineForm>(nullptr).release(), &Free); };
  auto Dual = [] { return TDialogPtr<TInputDialog>(NewDialog<TDualLineForm>(nullptr).release(), &Free); };
  // The inner lambda runs later, when the table is walked, so it keeps Kind by value. The kind is
  // set on the radio group before OK is tried, as it decides whether RightEdit is required.
  auto Comment = [](Integer Kind) {
    return [Kind] {
      auto D = NewDialog<TCommentForm>(nullptr);
      D->CommentTypeRG->SetItemIndex(Kind);
      return TDialogPtr<TInputDialog>(D.release(), &Free);
    };
  };
  auto String = [] { return TDialogPtr<TInputDialog>(NewDialog<TStringForm>(nullptr).release(), &Free); };
  auto Number = [](Integer Kind) {
    return [Kind] { return TDialogPtr<TInputDialog>(NewDialog<TNumbersForm>(nullptr, false, Kind).release(), &Free); };
  };
  const TCase Cases[] = {
      {"single: blanks only", Single, {{"DelimiterEdit", "   "}}, "DelimiterEdit"},
      {"single: a text", Single, {{"DelimiterEdit", " x "}}, nullptr},
      {"dual: the first first", Dual, {{"LeftDelimiterEdit", ""}, {"RightDelimiterEdit", ""}}, "LeftDelimiterEdit"},
      {"dual: then the second", Dual, {{"LeftDelimiterEdit", "a"}, {"RightDelimiterEdit", " "}}, "RightDelimiterEdit"},
      {"comment, single line: no right", Comment(0), {{"LeftEdit", "//"}}, nullptr},
      {"comment, full line: no right", Comment(2), {{"LeftEdit", "#"}}, nullptr},
      {"comment, multi line: the right", Comment(1), {{"LeftEdit", "{"}}, "RightEdit"},
      {"comment: the left always", Comment(1), {{"RightEdit", "}"}}, "LeftEdit"},
      {"string: both, single line too", String, {{"LeftEdit", "'"}}, "RightEdit"},
      {"number, prefix: the left", Number(0), {{"RightEdit", "h"}}, "LeftEdit"},
      {"number, prefix", Number(0), {{"LeftEdit", "$"}}, nullptr},
      {"number, both: the right too", Number(2), {{"LeftEdit", "0x"}}, "RightEdit"},
  };
  for (const TCase& C : Cases) {
    TDialogPtr<TInputDialog> D = C.Make();
    // Edits a case does not list keep what a new form gives them. With the left text alone, a
    // multi-line comment stops at RightEdit, while kinds 0 and 2 close.
    for (auto [Name, Text] : C.Texts) Edit(D.get(), Name)->SetText(Text);
    // The handler is called without showing the form, so ModalResult can be read straight
    // afterwards; mrNone means that the dialog would stay open.
    D->OKButtonClick(nullptr);
    if (C.Blank) {
      EXPECT_EQ(D->ModalResult(), mrNone) << C.Why;
      EXPECT_EQ(D->ActiveControl(), Edit(D.get(), C.Blank)) << C.Why;
    } else {
      EXPECT_EQ(D->ModalResult(), mrOk) << C.Why;
    }
  }
}

TEST_F(InputDialogs, TheRoutinesCopyBackOnlyOnOK) {
  TDialogAnswer Ok;
  Ok.Apply = [](TObject* F) {
    auto* D = static_cast<TComponent*>(F);
    Edit(D, "LeftDelimiterEdit")->SetText("  name ");
    Edit(D, "RightDelimiterEdit")->SetText("desc");
  };
  TDialogAnswer Cancel;
  Cancel.Result = mrCancel;
  // Answers are used in the order given: the first call below gets Ok, the second Cancel.
  TDialogScript Script{Ok, Cancel};
  AnsiString First = "a", Second = "b";
  EXPECT_TRUE(InputDualLine(nullptr, "New Code Template", "Name :", "Description :", First, Second));
  EXPECT_EQ(First, "  name ") << "returned as typed";
  EXPECT_EQ(Second, "desc");
  EXPECT_EQ(Script.Requests().back().Caption, "New Code Template");
  First = "kept";
  EXPECT_FALSE(InputDualLine(nullptr, "Edit", "Name :", "Description :", First, Second));
  EXPECT_EQ(First, "kept");
}

TEST_F(InputDialogs, TheCommentDialogEnablesTheRightDelimiterForMultiLineOnly) {
  TDialogAnswer Answer;
  // Starts as true so that the check below also fails if the dialog does not open and Apply does
  // not run.
  bool EnabledAtShow = true;
  Answer.Apply = [&](TObject* F) {
    auto* D = static_cast<TCommentForm*>(F);
    EnabledAtShow = D->RightEdit->Enabled();
    D->CommentTypeRG->SetItemIndex(1);
    D->UpdateControls();
  };
  TDialogScript Script{Answer};
  AnsiString Left = "//", Right = "ignored";
  Integer Kind = 0;
  EXPECT_TRUE(EditCommentDelimiters(nullptr, Left, Right, Kind));
  EXPECT_FALSE(EnabledAtShow) << "a single-line comment has no right delimiter";
  EXPECT_EQ(Kind, 1);
  EXPECT_EQ(Right, "ignored") << "whatever the edit holds";
  EXPECT_EQ(Script.Requests().back().Caption, " Edit Comment");
}

TEST_F(InputDialogs, TheNumberDialogFollowsTheCheckedKind) {
  // Prefix alone and suffix alone share LeftEdit, whose label changes with the kind; the right
  // edit appears when both are asked for. That is why the suffix "h" is typed into LeftEdit
  // further down.
  const struct {
    Integer Kind;
    bool Allowed;
    bool BothEnabled;
    const char *Left, *Right;
    bool RightVisible;
  } Cases[] = {
      {0, false, false, "Prefix :", "", false},
      {1, false, false, "Suffix :", "", false},
      {2, false, true, "Prefix :", "Suffix :", true},  // offered although not allowed
      {0, true, true, "Prefix :", "", false},
      {7, false, false, "Prefix :", "Suffix :", true},  // any other kind checks both
  };
  for (const auto& C : Cases) {
    auto D = NewDialog<TNumbersForm>(nullptr, C.Allowed, C.Kind);
    D->UpdateControls();
    EXPECT_EQ(D->PrefixAndSuffixRadio->Enabled(), C.BothEnabled) << C.Kind;
    EXPECT_EQ(D->LeftLabel->Caption(), C.Left) << C.Kind;
    EXPECT_EQ(D->RightLabel->Caption(), C.Right) << C.Kind;
    EXPECT_EQ(D->RightEdit->Visible(), C.RightVisible) << C.Kind;
    // An unknown kind is not kept: 7 goes in and 2, prefix and suffix, is read back.
    EXPECT_EQ(D->Kind(), C.Kind == 7 ? 2 : C.Kind);
  }
  TDialogAnswer Answer;
  Answer.Apply = [](TObject* F) {
    auto* D = static_cast<TNumbersForm*>(F);
    D->SuffixRadio->SetChecked(true);
    D->LeftEdit->SetText("h");
  };
  TDialogScript Script{Answer};
  AnsiString Left, Right;
  Integer Kind = 0;
  EXPECT_TRUE(EditNumberAffixes(nullptr, true, Left, Right, Kind));
  EXPECT_EQ(Kind, 1);
  EXPECT_EQ(Left, "h");
  EXPECT_EQ(Script.Requests().back().Caption, "Edit Number");
}

}  // namespace
}  // namespace qw
