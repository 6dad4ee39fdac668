// A person's forms are never lost, in the real program: a form file that does not read is left as
// it was through a save and a close, and the messages panel says which file and line and why.
#include <sys/resource.h>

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

const char* const cButtonForm =
    "object Form1: TForm1\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Caption = 'Form1'\n"
    "  ClientHeight = 200\n"
    "  ClientWidth = 300\n"
    "  object Button1: TButton\n"
    "    Left = 16\n"
    "    Top = 16\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Button1'\n"
    "  end\n"
    "end\n";

// The Font value's "..." opens the font dialog from inside the cell's editor: Bold and OK set the
// style, and the program goes on.
TEST_F(E2E, TheFontValuesButtonOpensTheFontDialogAndItsChoiceIsKept) {
  const std::string Unit = Write("Kept.pas", cUnit);
  const std::string Form = Write("Kept.dfm", cButtonForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Button;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Button1", Button); }, 10000)) << "the form page shows";
  S->X.Click(Button);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Caption | Button1"); }, Last))
      << Joined(Last);

  // The Font row is brought into view with the arrow keys from the caption's row.
  TPoint Cell;
  ASSERT_TRUE(S->Place("place inspector Caption", Cell));
  S->X.Click(Cell);
  S->X.Key("Escape");
  for (int Step = 0; Step < 40 && !S->Place("place inspector Font", Cell); ++Step) {
    S->X.Key("Down");
    PollUntil([&] { return S->Place("place inspector Font", Cell); }, 200);
  }
  ASSERT_TRUE(S->Place("place inspector Font", Cell)) << Joined(S->Ask("inspector"));
  S->X.DoubleClick(Cell);
  TPoint More;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control ...", More); }, 10000))
      << "the value's editor shows its button:\n" << Joined(S->Ask("inspector")) << Joined(S->Ask("windows"));
  S->X.Click(More);
  ASSERT_TRUE(S->WaitFor("dialog Font", [](const TLines& L) { return Contains(L, "row Bold"); }, Last))
      << "the font dialog shows:\n" << Joined(Last) << Joined(S->Ask("windows"));
  // Bold picked with the keys in the style list, then OK (the dialog's default button).
  TPoint Styles;
  ASSERT_TRUE(S->Place("place control StyleList", Styles));
  S->X.Click(Styles);
  S->X.Key("Home");
  S->X.Key("Down");
  S->X.Key("Down");
  ASSERT_TRUE(S->WaitFor("dialog Font", [](const TLines& L) { return Contains(L, "row Bold <"); }, Last)) << Joined(Last);
  S->X.Key("Return");
  ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return !L.empty() && !Contains(L, "window Font"); }, Last))
      << "the dialog closes and the program answers:\n" << Joined(Last) << S->Output();
  // The Font row, opened, shows the style.
  S->X.Key("Right");
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Style | [fsBold]"); }, Last))
      << Joined(Last);
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  EXPECT_NE(ReadFileText(Form).find("    Font.Style = [fsBold]\n"), npos) << ReadFileText(Form);
}

// A form document closed while the menu designer shows one of its menus: the document is freed at
// once with its form and designer (its handler leaves the host's timer), the menu designer closes,
// and the program goes on and ends cleanly.
TEST_F(E2E, AFormClosedWhileTheMenuDesignerShowsItsMenu) {
  const std::string Unit = Write("Kept.pas", cUnit);
  Write("Kept.dfm", cButtonForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Centre, Item;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Form1", Centre); }, 10000)) << "the form page shows";
  // A main menu placed from the Tool Palette: its icon's top left corner is where the click was.
  ASSERT_TRUE(S->Place("place palette TMainMenu", Item));
  S->X.Click(Item);
  const TPoint At{Centre.X - 40, Centre.Y + 20};
  S->X.Click(At);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | MainMenu1"); }, Last)) << Joined(Last);
  S->X.DoubleClick({At.X + 14, At.Y + 14});
  ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "window Menu Designer - MainMenu1"); }, Last))
      << "a double-click on the menu opens the menu designer:\n" << Joined(Last);

  // Saved and closed from the main window while the menu designer stays open.
  S->ClickTab("Kept.pas");
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  const int Timers = std::stoi(Field(S->Ask("timers"), "count"));
  S->X.Key("Ctrl+F4");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "file").empty(); }, Last))
      << "the document closes:\n" << Joined(Last) << S->Output();
  EXPECT_LT(std::stoi(Field(S->Ask("timers"), "count")), Timers) << "the closed document is freed";
  EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return !L.empty() && !Contains(L, "window Menu Designer"); }, Last))
      << "the menu designer closes with the form:\n" << Joined(Last);
  // The program goes on, and ends cleanly when its window closes.
  EXPECT_TRUE(S->WaitFor("ping", [](const TLines& L) { return L == TLines{"pong"}; }, Last)) << S->Output();
  S->X.Close(S->Window());
  EXPECT_EQ(S->WaitForExit(15000), 0) << S->Output();
}

// A form saved to a full disk (here a limit on the size of the files the program writes): the
// old form file stays whole and the messages panel names the file and the cause.
TEST_F(E2E, AFormSavedToAFullDiskKeepsTheOldFileAndSaysWhy) {
  const std::string Unit = Write("Full.pas", FormUnit("Full", "    Memo1: TMemo;\n  private\n  public\n"));
  std::string Old =
      "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Caption = 'Form1'\n  ClientHeight = 200\n  ClientWidth = 300\n"
      "  object Memo1: TMemo\n    Left = 8\n    Top = 8\n    Width = 280\n    Height = 180\n    Lines.Strings = (\n";
  for (int Line = 1; Line <= 400; ++Line) Old += "      'A line of the memo that makes the form file large, number " + std::to_string(Line) + "'\n";
  Old += "      'the last')\n    TabOrder = 0\n  end\nend\n";
  const std::string Form = Write("Full.dfm", Old);
  ASSERT_GT(Old.size(), 16384u);

  // The program starts with the limit (a process takes its parent's); the unit fits under it.
  rlimit Saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
  rlimit Small = Saved;
  Small.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  auto S = Start({"--open", Unit}, Unit);
  setrlimit(RLIMIT_FSIZE, &Saved);
  ASSERT_TRUE(S->Ready());

  // An edit of the unit, saved: the form file cannot be written.
  S->ClickText(1, 1);
  S->X.Key("End");
  S->X.Type(" ");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "yes"; }, Last)) << Joined(Last);
  S->X.Key("Ctrl+S");
  auto NamesFileAndCause = [](const TLines& L) { return Contains(L, "Full.dfm") && Contains(L, "File too large"); };
  // With a display the error shows in a box as well; OK closes it.
  ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "active Error"); }, Last))
      << "the program is still there:\n" << Joined(Last) << S->Output();
  S->X.Key("Return");
  EXPECT_TRUE(S->WaitFor("messages", NamesFileAndCause, Last)) << "the messages panel names the file and the cause:\n" << Joined(Last);
  EXPECT_EQ(ReadFileText(Form), Old) << "the old form file is whole";
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "yes") << "the failed save leaves the document unsaved";
}

}  // namespace
}  // namespace qwhost::e2e
