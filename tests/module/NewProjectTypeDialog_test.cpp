/*
 * Drives the new-project dialog through a scripted answer: the script picks a list item, the
 * dialog ends, and the asking function returns a row number, or 0 when nothing is selected or the
 * dialog is cancelled. The script has to be in place before the question is asked. A second test
 * builds the dialog directly and reads the captions of its items.
 */
#include "module/NewProjectTypeDialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/InputDialogKit.h"
#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"

namespace qw {
namespace {

using NewProjectType = test::FormTest;

TEST_F(NewProjectType, TheChoiceGivesItsNewDocumentRow) {
  struct TCase {
    const char* Why;
    std::function<void(TfrmAppSelect*)> Choose;
    TModalResult Result;
    // Not the list index plus a fixed offset: item 1 gives row 4, item 3 gives row 2 and item 4
    // gives row 6.
    Integer Row;
  };
  auto Select = [](Integer I) { return [I](TfrmAppSelect* D) { D->ListView->SetItemIndex(I); }; };
  const TCase Cases[] = {
      {"OK at once: the first item", [](TfrmAppSelect*) {}, mrOk, 3},
      {"the Pascal-syntax form", Select(1), mrOk, 4},
      {"the JScript form", Select(7), mrOk, 10},
      {"the VBScript unit", Select(4), mrOk, 6},
      {"no selection", Select(-1), mrOk, 0},
      {"cancelled", Select(2), mrCancel, 0},
      {"a double click on the Tcl unit",
       [](TfrmAppSelect* D) {
         D->ListView->SetItemIndex(3);
         D->ListViewDblClick(D->ListView);
       },
       mrOk, 2},
  };
  for (const TCase& C : Cases) {
    TDialogAnswer A;
    A.Result = C.Result;
    AnsiString Caption;
    TModalResult ClosedWith = mrNone;
    A.Apply = [&](TObject* F) {
      auto* D = static_cast<TfrmAppSelect*>(F);
      Caption = D->ListView->Items()->Item(3)->Caption();
      C.Choose(D);
      // Taken right after the handler ran, because the double-click case is also scripted to end
      // with mrOk and its row alone would not show that the handler closed the dialog.
      ClosedWith = D->ModalResult();
    };
    TDialogScript Script{A};
    EXPECT_EQ(AskNewProjectType(), C.Row) << C.Why;
    EXPECT_EQ(Caption, "TCL/TK Unit");
    if (C.Row == 2) {
      EXPECT_EQ(ClosedWith, mrOk) << "a double click closes the dialog with OK";
    }
    EXPECT_EQ(Script.Requests().back().Caption, "Select New Project Type");
  }
}

// The VBScript kinds stay on offer (their documents open and save) and say beside them that their
// scripts do not run on this system; the kinds that run say nothing.
TEST_F(NewProjectType, KindsThatCannotRunHereSaySo) {
  auto D = NewDialog<TfrmAppSelect>(Application);
  for (Integer I = 0; I < D->ListView->Items()->Count(); ++I) {
    const AnsiString Caption = D->ListView->Items()->Item(I)->Caption();
    // Comparing the two conditions checks both directions: a VB Script kind without the note
    // fails, and so does another kind that carries it.
    EXPECT_EQ(Caption.find("(cannot run here)") != AnsiString::npos, Caption.starts_with("VB Script")) << Caption;
  }
  EXPECT_EQ(D->ListView->Items()->Count(), 8);
}

}  // namespace
}  // namespace qw
