// A form's OnShortCut answered by a script routine, as `quillwork run` meets it: the routine gets
// the key message as a key record (TWMKey) it reads and may change, and its Handled makes the
// form's IsShortCut answer True. Assigning such a routine was refused.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"

namespace qw {
namespace {

/// The routine notes the message it got, answers Handled from Answer, and may change the key;
/// the form's IsShortCut gets a key-down of 'A' (65), and the script prints its answer and the
/// key the record holds afterwards.
std::string Script(const std::string& Body) {
  return "var F, Q, Answer, NewKey;\n"
         "procedure ShortCut(var Msg; var Handled);\n"
         "begin\n"
         "  WriteLn('got ' + IntToStr(Msg.Msg) + ' ' + IntToStr(Msg.CharCode));\n"
         "  if NewKey > 0 then Msg.CharCode := NewKey;\n"
         "  Handled := Answer;\n"
         "end;\n"
         "begin\n"
         "  Answer := False; NewKey := 0;\n"
         "  F := TForm.CreateNew(nil, 0);\n"
         "  try\n"
         "    F.OnShortCut := ShortCut;\n"
         "    " +
         Body +
         "\n"
         "    Q := TMessage; Q.Msg := WM_KEYDOWN; Q.WParam := 65;\n"
         "    WriteLn('answer ' + BoolToStr(F.IsShortCut(Q), True) + ' ' + IntToStr(Q.WParam));\n"
         "  except\n"
         "    WriteLn(ExceptionMessage);\n"
         "  end;\n"
         "  F.Free;\n"
         "end.\n";
}

TEST(FormShortCut, AScriptRoutineSeesTheKeyAndItsHandledAnswersIsShortCut) {
  const struct {
    const char* Body;
    const char* Printed;
  } Cases[] = {
      // WM_KEYDOWN is 256.
      {"Answer := True;", "got 256 65\nanswer True 65\n"},
      {"Answer := False;", "got 256 65\nanswer False 65\n"},
      // The routine's change of the key comes back in the caller's record.
      {"Answer := True; NewKey := 66;", "got 256 65\nanswer True 66\n"},
  };
  test::TTempFolder Folder;
  for (const auto& Case : Cases) {
    int ExitCode = 0;
    EXPECT_EQ(test::RunHostScript(Folder, "shortcut.pas", Script(Case.Body), ExitCode), Case.Printed) << Case.Body;
    EXPECT_EQ(ExitCode, 0) << Case.Body;
  }
}

}  // namespace
}  // namespace qw
