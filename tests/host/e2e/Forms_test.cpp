// A person's forms are never lost, in the real program: a form file that does not read is left as
// it was through a save and a close, and the messages panel says which file and line and why.
#include <filesystem>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

using qw::test::ReadFileText;

const std::string cUnit = FormUnit("Kept", "    Button1: TButton;\n  private\n  public\n");

TEST_F(E2E, AFormFileThatDoesNotReadIsLeftAsItWasThroughSaveAndClose) {
  const std::string Broken =
      "object Form1: TForm1\n  Caption = 'Mine'\n  object Button1: TButton\n    Caption = 'Keep me'\n  end\n"
      "  object Gauge1: TNoSuchGauge\n    Value = 3\n  end\nend\n";
  std::string Unit = Write("Kept.pas", cUnit);
  std::string Form = Write("Kept.dfm", Broken);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(L, "Kept.dfm(6): Class TNoSuchGauge not found"); },
                         Last))
      << "the messages panel says which file and line:\n" << Joined(Last);
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(L, "saving it leaves the form file as it is"); },
                         Last))
      << Joined(Last);

  // An edit of the unit, saved: the unit is written, the form file is not.
  S->ClickText(1, 1);
  S->X.Key("End");
  S->X.Type(" ");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "yes"; }, Last)) << Joined(Last);
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(L, "was left as it was"); }, Last)) << Joined(Last);
  EXPECT_NE(ReadFileText(Unit).find("unit Kept; "), npos) << "the unit is saved";
  EXPECT_EQ(ReadFileText(Form), Broken) << "the form file is byte for byte as it was";

  S->X.Key("Ctrl+F4");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "file").empty(); }, Last)) << Joined(Last);
  EXPECT_EQ(ReadFileText(Form), Broken);
}

}  // namespace
}  // namespace qwhost::e2e
