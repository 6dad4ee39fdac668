// What the debugger shows while a script is paused is true: Evaluate and the watches show objects
// and read the whole expression, each watch answers on its own, a breakpoint stands where the run
// can stop, and an error's mark goes once the script compiles.
#include <sstream>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

/// The 1-based line of Text that contains Needle first; 0 when none does.
int LineOf(const std::string& Text, const std::string& Needle) {
  std::istringstream In(Text);
  int Line = 0;
  for (std::string L; std::getline(In, L);) {
    ++Line;
    if (L.find(Needle) != npos) return Line;
  }
  return 0;
}

/// The value the Watches panel shows for Expression ("row Expression | Value"); "-" without the row.
std::string WatchValue(const TLines& Watches, const std::string& Expression) {
  for (const std::string& Row : Rows(Watches))
    if (Row.starts_with(Expression + " | ")) return Row.substr(Expression.size() + 3);
  return "-";
}

/// Adds a watch with Ctrl+F5 from the editor, which has the keyboard: the expression typed into
/// the dialog once it has the keyboard, Return once it stands whole there.
void AddWatch(TSession& S, const std::string& Expression) {
  S.X.Key("Ctrl+F5");
  TLines Last;
  ASSERT_TRUE(S.WaitFor("focus", [](const TLines& L) { return Field(L, "window") == "Add New Watch"; }, Last))
      << Joined(Last);
  S.X.Key("Ctrl+A");
  S.X.Type(Expression);
  ASSERT_TRUE(S.WaitFor("focus", [&](const TLines& L) { return Field(L, "text") == Expression; }, Last))
      << Joined(Last);
  S.X.Key("Return");
  ASSERT_TRUE(S.WaitFor("watches", [&](const TLines& L) { return WatchValue(L, Expression) != "-"; }, Last))
      << Joined(Last);
}

/// Types Expression into the open Evaluate dialog's box and evaluates it with Return; answers
/// whether the Result box came to show Expected, with the dialog's last answer in Last.
bool Evaluate(TSession& S, const std::string& Expression, const std::string& Expected, TLines& Last) {
  S.X.Key("Home");
  S.X.Key("Shift+End");
  S.X.Type(Expression);
  if (!S.WaitFor("focus", [&](const TLines& L) { return Field(L, "text") == Expression; }, Last)) return false;
  S.X.Key("Return");
  return S.WaitFor("dialog Evaluate", [&](const TLines& L) { return Field(L, "control TMemo txtResult") == Expected; },
                   Last, 5000);
}

/// Puts the caret on a line that may be out of view: a click on the first line, then Down.
void GoToLine(TSession& S, int Line) {
  S.ClickText(1, 1);
  for (int L = 1; L < Line; ++L) S.X.Key("Down");
  TLines Last;
  const std::string At = std::to_string(Line) + " ";
  EXPECT_TRUE(S.WaitFor("document", [&](const TLines& L) { return Field(L, "caret").starts_with(At); }, Last))
      << Joined(Last);
}

/// Opens the Evaluate dialog with Ctrl+F7 and waits until its expression box has the keyboard.
void OpenEvaluate(TSession& S) {
  S.X.Key("Ctrl+F7");
  TLines Last;
  ASSERT_TRUE(S.WaitFor("focus", [](const TLines& L) { return Field(L, "window") == "Evaluate"; }, Last))
      << Joined(Last) << Joined(S.Ask("windows"));
}

// Paused in a form's handler: Evaluate shows the form, the sender and a list as objects, and the
// watches below one that fails still show this stop's values.
TEST_F(E2E, EvaluateAndWatchesShowObjectsAndEachWatchAnswersOnItsOwn) {
  const std::string Text =
      FormUnit("Objects", "    Button1: TButton;\n    procedure Button1Click(Sender: TObject);\n",
               "var Clicks: Integer;\n\n"
               "procedure TForm1.Button1Click(Sender: TObject);\n"
               "var L: TStringList;\n"
               "begin\n"
               "  Clicks := Clicks + 1;\n"
               "  L := TStringList.Create;\n"
               "  L.Add('a');\n"
               "  L.Free;\n"
               "end;\n\n"
               "procedure RunForm;\nbegin\n  Form1.ShowModal;\nend;\n\n");
  std::string Unit = Write("Objects.pas", Text);
  Write("Objects.dfm",
        "object Form1: TForm1\n"
        "  Caption = 'Form1'\n"
        "  ClientHeight = 120\n"
        "  ClientWidth = 200\n"
        "  object Button1: TButton\n"
        "    Left = 16\n"
        "    Top = 16\n"
        "    Width = 75\n"
        "    Height = 25\n"
        "    Caption = 'Button1'\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "end\n");
  const int Stop = LineOf(Text, "L.Free");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  GoToLine(*S, Stop);
  S->X.Key("F5");
  TLines Last;
  const std::string Marked = "mark " + std::to_string(Stop) + " BreakPoint";
  ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Contains(L, Marked); }, Last)) << Joined(Last);
  // An object (which failed), one that fails for good, and a value below them.
  for (const char* W : {"Sender", "Missing", "Clicks"}) {
    AddWatch(*S, W);
    if (HasFatalFailure()) return;
  }
  S->X.Key("F9");
  TPoint Button;
  ASSERT_TRUE(S->WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TButton Button1"); }, Last))
      << Joined(Last) << Joined(S->Ask("messages"));
  ASSERT_TRUE(S->Place("place control Button1", Button));
  const std::string Paused = "mark " + std::to_string(Stop) + " ExecutionPoint";
  for (int Click = 1; Click <= 2; ++Click) {
    SCOPED_TRACE("click " + std::to_string(Click));
    S->X.Click(Button);
    ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Contains(L, Paused); }, Last)) << Joined(Last);
    S->ClickTab("Watch List");
    EXPECT_TRUE(S->WaitFor("watches", [&](const TLines& L) { return WatchValue(L, "Clicks") == std::to_string(Click); },
                           Last))
        << "the watch below the failing one shows this stop's value:\n" << Joined(Last);
    EXPECT_EQ(WatchValue(Last, "Sender"), "Button1: TButton") << Joined(Last);
    EXPECT_NE(WatchValue(Last, "Missing").find("Undeclared identifier"), npos)
        << "the failure shows in its own row:\n" << Joined(Last);
    if (Click == 1) {
      // Going on gives the form its input back once the pause has ended.
      S->X.Key("F9");
      ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return !Contains(L, "ExecutionPoint"); }, Last))
          << Joined(Last);
    }
  }

  S->ClickText(Stop, 5);
  OpenEvaluate(*S);
  if (HasFatalFailure()) return;
  const struct {
    const char* Expression;
    const char* Shows;
  } Cases[] = {
      {"Self", "Form1: TForm1"},
      {"Sender", "Button1: TButton"},
      {"L", "TStringList"},
      {"Clicks", "2"},
      // After a failure the box holds the failure, not the value before it.
      {"Clicks +", "Syntax error: operand expected"},
      {"L.Count", "1"},
  };
  for (const auto& C : Cases)
    EXPECT_TRUE(Evaluate(*S, C.Expression, C.Shows, Last))
        << C.Expression << " shows " << C.Shows << ":\n" << Joined(Last);
  EXPECT_FALSE(Contains(S->Ask("windows"), "active Error")) << "no message box";
  if (!HasFailure()) S->SavePicture("ide-evaluate.png");
  S->X.Key("Escape");
  S->ClickText(Stop, 3);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("document", [&](const TLines& L) { return !Contains(L, "ExecutionPoint"); }, Last))
      << Joined(Last);
}

// A malformed expression is a syntax error in Evaluate and in a watch, never the value of the
// part that was read.
TEST_F(E2E, AMalformedExpressionIsASyntaxErrorInEvaluateAndInAWatch) {
  const std::string Text =
      "var I, AName, Times;\n"
      "begin\n"
      "  I := 1;\n"
      "  AName := 'Ann';\n"
      "  Times := 0;\n"
      "  WriteLn('paused');\n"
      "end.\n";
  std::string File = Write("Malformed.pas", Text);
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  const struct {
    const char* Expression;
    const char* Error;
  } Cases[] = {
      {"I 5", "Syntax error: unexpected 5"},
      {"I +", "Syntax error: operand expected"},
      {"AName +", "Syntax error: operand expected"},
      {"Times div", "Syntax error: operand expected"},
  };
  S->ClickText(6, 3);
  S->X.Key("F5");
  for (const auto& C : Cases) {
    AddWatch(*S, C.Expression);
    if (HasFatalFailure()) return;
  }
  AddWatch(*S, "AName + 'x'");
  if (HasFatalFailure()) return;
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 6 ExecutionPoint"); }, Last))
      << Joined(Last);
  S->ClickTab("Watch List");
  EXPECT_TRUE(S->WaitFor("watches", [](const TLines& L) { return WatchValue(L, "AName + 'x'") == "Annx"; }, Last))
      << Joined(Last);
  for (const auto& C : Cases) EXPECT_EQ(WatchValue(Last, C.Expression), C.Error) << Joined(Last);

  S->ClickText(6, 5);
  OpenEvaluate(*S);
  if (HasFatalFailure()) return;
  for (const auto& C : Cases) {
    // A good value first, so that a stale one would show (one the box's history does not complete).
    EXPECT_TRUE(Evaluate(*S, "0 + I", "1", Last)) << Joined(Last);
    EXPECT_TRUE(Evaluate(*S, C.Expression, C.Error, Last)) << C.Expression << ":\n" << Joined(Last);
  }
  S->X.Key("Escape");
  S->ClickText(6, 3);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(Rows(L), "paused"); }, Last))
      << Joined(Last);
}

// A breakpoint set on a line without code (a blank line) moves to the next line with code when
// the script runs, and the run stops there; one set so while the run is paused moves at once.
TEST_F(E2E, ABreakpointOnALineWithoutCodeMovesToTheNextCode) {
  std::string File = Write("Blank.pas",
                           "begin\n"
                           "  WriteLn('one');\n"
                           "\n"
                           "  // the second\n"
                           "  WriteLn('two');\n"
                           "\n"
                           "  WriteLn('three');\n"
                           "end.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(3, 1);
  S->X.Key("F5");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 3 BreakPoint"); }, Last))
      << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 5 ExecutionPoint"); }, Last))
      << "the run stops at the next line with code:\n" << Joined(Last) << Joined(S->Ask("messages"));
  EXPECT_TRUE(Contains(Last, "mark 5 BreakPoint")) << "the breakpoint stands there:\n" << Joined(Last);
  EXPECT_FALSE(Contains(Last, "mark 3 ")) << Joined(Last);
  S->ClickTab("Breakpoints");
  EXPECT_TRUE(
      S->WaitFor("breakpoints", [](const TLines& L) { return Rows(L).size() == 1 && Contains(L, "| 5"); }, Last))
      << "the Breakpoints panel lists it at its new line:\n" << Joined(Last);
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(Rows(L), "one"); }, Last)) << Joined(Last);
  EXPECT_FALSE(Contains(Rows(Last), "two")) << Joined(Last);

  S->ClickText(6, 1);
  S->X.Key("F5");
  EXPECT_TRUE(S->WaitFor(
      "document", [](const TLines& L) { return Contains(L, "mark 7 BreakPoint") && !Contains(L, "mark 6 "); }, Last))
      << "set while paused, it moves at once:\n" << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 7 ExecutionPoint"); }, Last))
      << Joined(Last) << Joined(S->Ask("messages"));
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(Rows(L), "two"); }, Last)) << Joined(Last);
  EXPECT_FALSE(Contains(Rows(Last), "three")) << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(Rows(L), "three"); }, Last)) << Joined(Last);
}

// A compile error marks its line in the unit where it is, also one the run had to open; the next
// run that compiles clears the mark, also when the fault went without an edit of that unit (here
// the unit is no longer used).
TEST_F(E2E, ACompileErrorsMarkGoesWhenTheScriptCompiles) {
  Write("Unit2.pas", "function Twice(A: Integer): Integer;\nbegin\n  Result := A *;\nend;\n\nbegin\nend.\n");
  std::string Unit1 = Write("Unit1.pas", "uses Unit2;\nbegin\n  WriteLn('compiled');\nend.\n");
  auto S = Start({"--open", Unit1}, Unit1);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Contains(L, "mark 3 Error line"); }, Last))
      << Joined(Last) << Joined(S->Ask("messages"));
  EXPECT_TRUE(Field(Last, "file").ends_with("Unit2.pas")) << Joined(Last);
  S->ClickTab("Unit1.pas");
  S->ClickText(1, 1);
  S->X.Key("Shift+End");
  S->X.Type("// no unit");
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(Rows(L), "compiled"); }, Last))
      << Joined(Last);
  S->ClickTab("Unit2.pas");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "file").ends_with("Unit2.pas"); }, Last))
      << Joined(Last);
  EXPECT_FALSE(Contains(Last, "Error line")) << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
