// Running and debugging scripts in the real program: output in the window, errors reported once
// and marked, the edited text run and debugged, steps through two units and the call stack.
#include <algorithm>
#include <chrono>
#include <thread>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

/// How many rows of the answer contain Text.
int CountRows(const TLines& Lines, const std::string& Text) {
  TLines R = Rows(Lines);
  return int(std::count_if(R.begin(), R.end(), [&](const std::string& Row) { return Row.find(Text) != npos; }));
}

/// The rows contain the texts in this order.
bool InOrder(const TLines& Lines, const std::vector<std::string>& Texts) {
  TLines R = Rows(Lines);
  auto It = R.begin();
  for (const std::string& T : Texts) {
    It = std::find_if(It, R.end(), [&](const std::string& Row) { return Row.find(T) != npos; });
    if (It == R.end()) return false;
    ++It;
  }
  return true;
}

const char* const cCounting =
    "var I: Integer;\n"
    "begin\n"
    "  for I := 1 to 3 do\n"
    "    WriteLn('Line ' + IntToStr(I));\n"
    "  Write('done');\n"
    "end.\n";

TEST_F(E2E, RunningAScriptShowsItsOutputInTheWindow) {
  std::string File = Write("Hello.pas", cCounting);
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return InOrder(L, {"Line 1", "Line 2", "Line 3", "done"}); },
                         Last))
      << "F9 runs the script and its Write/WriteLn output shows in the messages panel:\n" << Joined(Last);
  if (!HasFailure()) S->SavePicture("ide-main-window.png");

  // The same from the menu bar: Script, then Run by its key.
  TPoint Script;
  ASSERT_TRUE(S->Place("place menubar Script", Script)) << "the main window's menu bar has a Script menu";
  S->X.Click(Script);
  EXPECT_TRUE(S->WaitFor("popups", [](const TLines& L) { return Contains(L, "menu Script") && Contains(L, "row Run"); },
                         Last))
      << Joined(Last);
  S->X.Key("r");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "Line 3") == 2; }, Last))
      << "Script > Run runs it again:\n" << Joined(Last);
}

// A form holding a control of the control library and an instrument, as their Tool Palette
// pages place them, runs with F9: the run's engine knows their classes.
TEST_F(E2E, RunningAFormWithThemedAndInstrumentControls) {
  std::string Unit =
      Write("Panel.pas", FormUnit("Panel", "    XPButton1: TXPButton;\n    InstrumentButton1: TInstrumentButton;\n",
                                  "procedure RunForm;\nbegin\n  Form1.ShowModal;\nend;\n\n"));
  Write("Panel.dfm",
        "object Form1: TForm1\n"
        "  Caption = 'Form1'\n"
        "  ClientHeight = 120\n"
        "  ClientWidth = 200\n"
        "  object XPButton1: TXPButton\n"
        "    Left = 16\n"
        "    Top = 16\n"
        "    Width = 75\n"
        "    Height = 25\n"
        "    Caption = 'Themed'\n"
        "  end\n"
        "  object InstrumentButton1: TInstrumentButton\n"
        "    Left = 16\n"
        "    Top = 64\n"
        "    Width = 75\n"
        "    Height = 25\n"
        "    Caption = 'Panel'\n"
        "  end\n"
        "end\n");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  EXPECT_TRUE(S->WaitFor("dialog Form1",
                         [](const TLines& L) {
                           return Contains(L, "control TXPButton XPButton1") &&
                                  Contains(L, "control TInstrumentButton InstrumentButton1");
                         },
                         Last))
      << "the form runs with both controls:\n" << Joined(Last) << Joined(S->Ask("messages"));
  EXPECT_FALSE(Contains(S->Ask("messages"), "not found"));
}

// A breakpoint in a handler of the script's modal form: while it is paused the program's window
// takes the mouse and the keys (the form's modal loop had disabled it) and the form does not (a
// click there would run the handler inside the pause); going on gives the form its input back.
TEST_F(E2E, DebuggingAHandlerOfTheScriptsModalForm) {
  std::string Unit =
      Write("Clicked.pas",
            FormUnit("Clicked", "    Button1: TButton;\n    Edit1: TEdit;\n    procedure Button1Click(Sender: TObject);\n",
                     "procedure TForm1.Button1Click(Sender: TObject);\nbegin\n  Edit1.Text := Edit1.Text + 'x';\nend;\n\n"
                     "procedure RunForm;\nbegin\n  Form1.ShowModal;\nend;\n\n"));
  Write("Clicked.dfm",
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
        "  object Edit1: TEdit\n"
        "    Left = 16\n"
        "    Top = 64\n"
        "    Width = 121\n"
        "    Height = 21\n"
        "    TabOrder = 1\n"
        "  end\n"
        "end\n");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  S->ClickText(24, 3);
  S->X.Key("F5");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 24 BreakPoint"); }, Last))
      << Joined(Last);
  S->X.Key("F9");
  TPoint Button;
  ASSERT_TRUE(S->WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TButton Button1"); }, Last))
      << Joined(Last) << Joined(S->Ask("messages"));
  ASSERT_TRUE(S->Place("place control Button1", Button));
  S->X.Click(Button);
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 24 ExecutionPoint"); }, Last))
      << "the click pauses at the handler's breakpoint:\n" << Joined(Last);

  // The form is out of the way of the pause: a second click runs nothing.
  S->X.Click(Button);
  // The program's window takes the mouse: the call stack shows the handler.
  S->ClickTab("Call Stack");
  EXPECT_TRUE(S->WaitFor("callstack", [](const TLines& L) { return Joined(Rows(L)).find("Button1Click") != npos; }, Last))
      << "the Call Stack panel answers the mouse while the form's handler is paused:\n" << Joined(Last);
  // And the keys: F9 goes on.
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return !Contains(L, "ExecutionPoint"); }, Last))
      << "F9 reaches the program and the handler goes on:\n" << Joined(Last);
  EXPECT_TRUE(S->WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TEdit Edit1 x"); }, Last))
      << "the handler ran once:\n" << Joined(Last);
  EXPECT_FALSE(Contains(Last, "Edit1 xx")) << Joined(Last);

  // The form has its input back: the next click pauses again.
  S->X.Click(Button);
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 24 ExecutionPoint"); }, Last))
      << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TEdit Edit1 xx"); }, Last))
      << Joined(Last);
}

/// A form unit whose button's OnClick runs Body; Body starts at line 23.
std::string ClickedUnit(const std::string& Name, const std::string& Body) {
  return FormUnit(Name, "    Button1: TButton;\n    procedure Button1Click(Sender: TObject);\n",
                  "procedure TForm1.Button1Click(Sender: TObject);\nbegin\n" + Body + "end;\n\n");
}

const char* const cClickedForm =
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
    "end\n";

/// Runs the front form unit with F9 from its text and clicks the running form's button; false
/// when the form does not show.
bool RunAndClick(TSession& S) {
  S.ClickText(1, 1);
  S.X.Key("F9");
  TLines Last;
  TPoint Button;
  if (!S.WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TButton Button1"); }, Last) ||
      !S.Place("place control Button1", Button)) {
    ADD_FAILURE() << "the form runs:\n" << Joined(Last) << Joined(S.Ask("messages"));
    return false;
  }
  S.X.Click(Button);
  return true;
}

bool FormGone(const TLines& L) { return !L.empty() && !Contains(L, "window Form1"); }

// A handler of the running form that never ends: Ctrl+F2 from the form ends the run and closes
// the form within a second; Ctrl+Break pauses it in the handler, and Ctrl+F2 then ends it too.
// Each time the program takes the mouse and the keys again (the next round starts with a click
// into its editor).
TEST_F(E2E, AFormsEndlessHandlerIsStoppedAndPausedByTheKeys) {
  std::string Unit = Write("Looping.pas", ClickedUnit("Looping", "  while True do\n    Tag := Tag + 1;\n"));
  Write("Looping.dfm", cClickedForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  for (const bool Pause : {false, true}) {
    SCOPED_TRACE(Pause ? "paused first" : "stopped");
    ASSERT_TRUE(RunAndClick(*S));
    // The handler runs a while; the status bar offers the pause.
    ASSERT_TRUE(S->WaitFor("status", [](const TLines& L) { return Contains(L, "Ctrl+Break"); }, Last)) << Joined(Last);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (Pause) {
      S->X.Key("Ctrl+Pause");
      EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "ExecutionPoint"); }, Last, 1000))
          << "Ctrl+Break pauses the handler within a second:\n" << Joined(Last) << Joined(S->Ask("messages"));
      EXPECT_TRUE(Contains(Last, "mark 23 ExecutionPoint") || Contains(Last, "mark 24 ExecutionPoint")) << Joined(Last);
    }
    S->X.Key("Ctrl+F2");
    EXPECT_TRUE(S->WaitFor("windows", FormGone, Last, 1000))
        << "Ctrl+F2 ends the run and its form within a second:\n" << Joined(Last);
    EXPECT_TRUE(S->WaitFor("status", [](const TLines& L) { return !Contains(L, "Ctrl+Break"); }, Last)) << Joined(Last);
    EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return !Contains(L, "ExecutionPoint"); }, Last)) << Joined(Last);
  }
}

// An error no handler takes, in a handler of the running form: the run ends, the form closes,
// the error shows once and its line is marked, and the program is usable again (its editor takes
// a click and the form runs anew).
TEST_F(E2E, AnErrorInARunningFormsHandlerEndsTheRunAndFreesTheProgram) {
  std::string Unit = Write("Failing.pas", ClickedUnit("Failing", "  Tag := 100 div Tag;\n"));
  Write("Failing.dfm", cClickedForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  ASSERT_TRUE(RunAndClick(*S));
  TLines Last;
  EXPECT_TRUE(S->WaitFor("windows", FormGone, Last)) << "the form closes with its run:\n" << Joined(Last);
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "zero") == 1; }, Last)) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 23 Error line"); }, Last))
      << Joined(Last);
  ASSERT_TRUE(RunAndClick(*S)) << "the program is usable again";
  EXPECT_TRUE(S->WaitFor("windows", FormGone, Last)) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "zero") == 2; }, Last)) << Joined(Last);
}

// What a script writes before it shows a modal form, and from the form's events, shows in the
// messages panel while the form is up: the form's own loop keeps the host's window current.
TEST_F(E2E, OutputShowsWhileTheScriptsFormIsUp) {
  std::string File = Write("Modal.pas",
                           "var Form, Button: Variant;\n"
                           "begin\n"
                           "  WriteLn('before the form');\n"
                           "  Form := TForm.CreateNew(nil, 0);\n"
                           "  Form.Caption := 'Modal';\n"
                           "  Button := TButton.Create(Form);\n"
                           "  Button.Parent := Form;\n"
                           "  Button.Caption := 'Close';\n"
                           "  Button.Default := True;\n"
                           "  Button.ModalResult := mrOk;\n"
                           "  Form.ShowModal;\n"
                           "  Form.Free;\n"
                           "  WriteLn('after the form');\n"
                           "end.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("dialog Modal", [](const TLines& L) { return Contains(L, "control TButton"); }, Last))
      << Joined(Last);
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "before the form") == 1; }, Last))
      << "the line written before the form shows while it is up:\n" << Joined(Last);
  EXPECT_EQ(CountRows(Last, "after the form"), 0);
  S->X.Key("Return");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return InOrder(L, {"before the form", "after the form"}); },
                         Last))
      << Joined(Last);
}

// A fault is reported once in the messages panel and its line is marked in the editor.
TEST_F(E2E, AnErrorIsReportedOnceAndMarkedAtItsLine) {
  struct TCase {
    const char* What;
    const char* Text;
    int Line;
    const char* Says;
  };
  const TCase Cases[] = {
      // In a loop: the first fault ends the run.
      {"run-time error", "var I, A: Integer;\nbegin\n  A := 0;\n  for I := 1 to 3 do\n    WriteLn(10 div A);\nend.\n", 5,
       "zero"},
      {"compile error", "begin\n  WriteLn('a');\n  Undeclared := 1;\nend.\n", 3, "Undeclared"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string File = Write("Fault.pas", C.Text);
    auto S = Start({"--open", File}, File);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    S->X.Key("F9");
    const std::string Mark = "mark " + std::to_string(C.Line) + " Error line";
    TLines Doc, Messages;
    EXPECT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Contains(L, Mark); }, Doc))
        << "the error line is marked:\n" << Joined(Doc);
    ASSERT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return CountRows(L, C.Says) > 0; }, Messages))
        << Joined(Messages);
    EXPECT_FALSE(S->WaitFor("messages", [&](const TLines& L) { return CountRows(L, C.Says) > 1; }, Messages, 1500))
        << "the fault is reported once:\n" << Joined(Messages);
    EXPECT_TRUE(Field(S->Ask("document"), "caret").starts_with(std::to_string(C.Line) + " "))
        << "the caret goes to the error line";
  }
}

// The breakpoint and the execution point follow the edited, unsaved text, and the run uses it.
TEST_F(E2E, DebuggingTheEditedTextBeforeItIsSaved) {
  std::string File = Write("Pending.pas",
                           "begin\n"
                           "  WriteLn('first output');\n"
                           "  WriteLn('second output');\n"
                           "end.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  // Two new lines above the first WriteLn: the old line 3 is now line 5.
  S->ClickText(2, 1);
  S->X.Type("WriteLn('inserted output');\n// moved\n");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("text", [](const TLines& L) { return L.size() > 4 && L[4].find("'second output'") != npos; }, Last))
      << Joined(Last);
  S->ClickText(5, 3);
  S->X.Key("F5");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 5 BreakPoint"); }, Last))
      << "F5 sets a breakpoint on the caret's line:\n" << Joined(Last);
  S->ClickTab("Breakpoints");
  EXPECT_TRUE(S->WaitFor("breakpoints", [](const TLines& L) { return Rows(L).size() == 1; }, Last))
      << "the Breakpoints panel lists it:\n" << Joined(Last);
  EXPECT_TRUE(Contains(Last, "| 5")) << "at the line it has in the edited text:\n" << Joined(Last);
  S->ClickText(5, 3);
  S->X.Key("F9");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 5 ExecutionPoint"); }, Last))
      << "the script pauses at the breakpoint of the edited text:\n" << Joined(Last);
  EXPECT_EQ(Field(Last, "modified"), "yes") << "running did not save or reload the document";
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return InOrder(L, {"inserted output", "first output"}); }, Last))
      << "the edited text ran up to the breakpoint:\n" << Joined(Last);
  EXPECT_EQ(CountRows(Last, "second output"), 0) << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "second output") == 1; }, Last)) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return !Contains(L, "ExecutionPoint"); }, Last))
      << "the execution point goes when the script ends:\n" << Joined(Last);
  EXPECT_TRUE(Contains(Last, "mark 5 BreakPoint")) << Joined(Last);
}

// The Code Explorer tab beside the Tool Palette shows the front unit's routines and variables.
TEST_F(E2E, TheCodeExplorerShowsTheUnitsSymbols) {
  std::string File = Write("Explored.pas",
                           "var\n  Count: Integer;\n\nprocedure Alpha;\nbegin\nend;\n\n"
                           "function Beta(X: Integer): Integer;\nbegin\n  Result := X;\nend;\n\nbegin\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickTab("Code Explorer");
  TLines Last;
  EXPECT_TRUE(S->WaitFor("panel Code Explorer",
                         [](const TLines& L) {
                           const std::string Size = Field(L, "size");
                           return Contains(L, "row Alpha") && Contains(L, "row Count : Integer") && !Size.empty() &&
                                  Size.find("0 ") != 0 && Size.find(" 0") == std::string::npos;
                         },
                         Last))
      << "the tree lists the unit's symbols and has room to show them:\n" << Joined(Last);
}

// A new form made with File > New shows in the Object Inspector and runs before it is ever saved.
TEST_F(E2E, ANewFormRunsBeforeItIsSaved) {
  std::string File = Write("Hello.pas", cCounting);
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->NewForm();
  if (HasFatalFailure()) return;
  TLines Last;
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Caption | Form1"); }, Last))
      << "the Object Inspector shows the new form, as it shows a loaded one:\n" << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "window Form1"); }, Last))
      << "the unsaved form runs:\n" << Joined(Last) << Joined(S->Ask("messages"));
}

// A breakpoint in the body of a loop pauses at every round. A value shown by hovering while the
// script stands still goes when it goes on, and the status bar's "pause" hint goes when it ends.
TEST_F(E2E, ABreakpointInALoopPausesAtEveryRound) {
  std::string File = Write("Rounds.pas", cCounting);
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(4, 5);
  S->X.Key("F5");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 4 BreakPoint"); }, Last))
      << Joined(Last);
  S->X.Key("F9");
  for (int Round = 1; Round <= 3; ++Round) {
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 4 ExecutionPoint"); }, Last))
        << "round " << Round << " pauses at the body:\n" << Joined(Last);
    EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return CountRows(L, "Line ") == Round - 1; }, Last))
        << "round " << Round << ":\n" << Joined(Last);
    if (Round == 2) {
      // Hover over the counter: its value shows, and goes once the script runs on.
      TPoint Counter;
      ASSERT_TRUE(S->Place("place text 4 32", Counter));
      // The pointer comes to rest in two small moves over the same character.
      S->X.MoveTo(Counter);
      S->X.MoveTo({Counter.X + 1, Counter.Y});
      EXPECT_TRUE(S->WaitFor("popups", [](const TLines& L) { return Contains(L, "row I = 2"); }, Last, 5000))
          << Joined(Last);
    }
    S->X.Key("F9");
    if (Round == 2)
      EXPECT_TRUE(S->WaitFor("popups", [](const TLines& L) { return !Contains(L, "hint"); }, Last))
          << "the value shown while paused goes:\n" << Joined(Last);
  }
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return InOrder(L, {"Line 3", "done"}); }, Last))
      << Joined(Last);
  EXPECT_TRUE(S->WaitFor("status", [](const TLines& L) { return !Contains(L, "Ctrl+Break"); }, Last))
      << "the hint to pause leaves the status bar when the script ends:\n" << Joined(Last);
}

// F7 steps into a routine of another unit, the call stack shows both frames, and its outer frame
// brings the caller's line into view; F8 steps back out.
TEST_F(E2E, SteppingThroughTwoUnitsAndTheCallStack) {
  std::string Unit2 = Write("Unit2.pas",
                            "function Twice(A: Integer): Integer;\n"
                            "begin\n"
                            "  Result := A * 2;\n"
                            "end;\n"
                            "\n"
                            "begin\n"
                            "end.\n");
  std::string Unit1 = Write("Unit1.pas",
                            "uses Unit2;\n"
                            "var X: Integer;\n"
                            "begin\n"
                            "  X := Twice(21);\n"
                            "  WriteLn(IntToStr(X));\n"
                            "end.\n");
  std::string Project = Write("Script.PrjScr", "[Document1]\nDocumentPath=Unit1.pas\n[Document2]\nDocumentPath=Unit2.pas\n");
  auto S = Start({"--project", Project, "--open", Unit2, "--open", Unit1}, Unit1);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TLines Last;
  // The first step starts the script paused on its first statement.
  S->X.Key("F7");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "mark 4 ExecutionPoint"); }, Last))
      << Joined(Last);
  S->X.Key("F7");
  ASSERT_TRUE(S->WaitFor("document",
                         [&](const TLines& L) { return Field(L, "file") == Unit2 && Contains(L, "ExecutionPoint"); },
                         Last))
      << "F7 steps into Twice, in Unit2:\n" << Joined(Last);
  S->ClickTab("Call Stack");
  EXPECT_TRUE(S->WaitFor("callstack", [](const TLines& L) { return Rows(L).size() == 2; }, Last))
      << "the call stack shows Twice and the main block:\n" << Joined(Last);
  EXPECT_NE(Joined(Rows(Last)).find("Twice"), npos) << Joined(Last);
  if (!HasFailure()) S->SavePicture("ide-debugging.png");

  // The outer frame: Unit1 comes to the front with the calling line at the caret.
  TPoint Outer;
  ASSERT_TRUE(S->Place("place row QuillworkCallStack 2", Outer)) << Joined(S->Ask("callstack"));
  S->X.DoubleClick(Outer);
  EXPECT_TRUE(S->WaitFor("document",
                         [&](const TLines& L) { return Field(L, "file") == Unit1 && Field(L, "caret").starts_with("4 "); },
                         Last))
      << "the outer frame shows its line:\n" << Joined(Last);

  // Stepping on leaves Twice and comes back to the caller.
  for (int Step = 0; Step < 4 && !Contains(Last, "mark 5 ExecutionPoint"); ++Step) {
    S->X.Key("F8");
    S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") == Unit1 && Contains(L, "ExecutionPoint"); },
               Last, 3000);
  }
  EXPECT_TRUE(Contains(Last, "mark 5 ExecutionPoint")) << "F8 steps back to the caller's next line:\n" << Joined(Last);
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "42") == 1; }, Last)) << Joined(Last);
}

// A message box that native code shows for a routine a script calls (the flash routine's
// "Unsupported Device") shows on the display and is answered there; the script then goes on. Without
// a display the same call is a script error (see the bindings' tests).
TEST_F(E2E, ARoutinesMessageBoxShowsOnTheDisplayAndTheScriptGoesOn) {
  std::string File = Write("Flash.pas",
                           "begin\n"
                           "  XilinxFPGA_ResetFlash(nil);\n"
                           "  WriteLn('after the box');\n"
                           "end.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "active Error"); }, Last))
      << "the routine's box shows:\n" << Joined(Last) << Joined(S->Ask("messages"));
  S->X.Key("Return");
  EXPECT_TRUE(S->WaitFor("messages", [](const TLines& L) { return CountRows(L, "after the box") == 1; }, Last))
      << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
