// Editing a script form in the Object Inspector of the real program: typed values, a value picked
// from its list, a new event handler named on the Events page, undo from the design surface, and
// the form file saved with what the inspector set.

#include <chrono>
#include <thread>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

using qw::test::ReadFileText;

const std::string cUnit = FormUnit("Inspected", "    Button1: TButton;\n  private\n  public\n");

const char* const cForm =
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

TEST_F(E2E, InspectingAButtonEditsItsPropertiesAndEventsAndUndoesFromTheSurface) {
  const std::string Unit = Write("Inspected.pas", cUnit);
  const std::string Form = Write("Inspected.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Button;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Button1", Button); }, 10000)) << "the form page shows";

  TLines Last;
  auto Shows = [&](const std::string& Row) {
    return S->WaitFor("inspector", [&](const TLines& L) { return Contains(L, Row); }, Last);
  };
  // A click into the value cell of a property that shows; the inspector's own keys do the rest.
  auto ClickValue = [&](const std::string& Property) {
    TPoint Cell;
    if (!S->Place("place inspector " + Property, Cell)) return false;
    S->X.Click(Cell);
    return true;
  };

  S->X.Click(Button);
  ASSERT_TRUE(Shows("row Caption | Button1")) << "the inspector shows the selected button:\n" << Joined(Last);
  EXPECT_EQ(Field(Last, "page"), "Properties");

  // A typed caption; then a click on the design surface hands the Edit keys to the designer:
  // Ctrl+Z takes the caption back, Ctrl+Shift+Z brings it again.
  ASSERT_TRUE(ClickValue("Caption"));
  S->X.Type("Press me");
  S->X.Key("Return");
  ASSERT_TRUE(Shows("row Caption | Press me")) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("dialog Quillwork - " + Unit, [](const TLines& L) { return Contains(L, "TButton Button1 Press me"); },
                         Last))
      << "the form follows at once:\n" << Joined(Last);
  EXPECT_TRUE(S->WaitFor("status", [](const TLines& L) { return Contains(L, "pane Insert, Modified"); }, Last))
      << "a change of the form alone makes the document modified:\n" << Joined(Last);
  // The host's shortcuts work while the inspector has the keyboard.
  S->X.Key("Ctrl+S");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last))
      << "Ctrl+S in the inspector saves:\n" << Joined(Last) << Joined(S->Ask("focus"));
  EXPECT_NE(ReadFileText(Form).find("    Caption = 'Press me'\n"), npos) << ReadFileText(Form);
  S->X.Click(Button);
  EXPECT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "control") == "TScriptForm Form1"; }, Last))
      << "the click gives the designed form the keyboard:\n" << Joined(Last);
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(Shows("row Caption | Button1")) << "undo after an inspector edit:\n" << Joined(Last);
  S->X.Key("Ctrl+Shift+Z");
  EXPECT_TRUE(Shows("row Caption | Press me")) << Joined(Last);

  // Left, reached with the arrow keys from the caption's row, typed over.
  ASSERT_TRUE(ClickValue("Caption"));
  auto Focused = [](const TLines& L) {
    for (const std::string& Line : L)
      if (Line.ends_with(" <")) return Line;
    return std::string();
  };
  std::string Row = Focused(S->Ask("inspector"));
  for (int Step = 0; Step < 60 && !Row.starts_with("row Left |"); ++Step) {
    const std::string Before = Row;
    S->X.Key("Down");
    S->WaitFor("inspector", [&](const TLines& L) { return (Row = Focused(L)) != Before; }, Last, 3000);
  }
  ASSERT_EQ(Row, "row Left | 16 <") << Joined(Last);
  S->X.Type("40");
  S->X.Key("Return");
  EXPECT_TRUE(Shows("row Left | 40")) << Joined(Last);

  // The Edit keys while the inspector has the keyboard and nothing typed to undo of its own:
  // the designer's steps, from the grid and from an editor just opened.
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "control").starts_with("TDCObjectInspector"); },
                         Last))
      << Joined(Last);
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(Shows("row Left | 16")) << "Ctrl+Z in the grid undoes the designer's step:\n" << Joined(Last);
  S->X.Key("Ctrl+Y");
  EXPECT_TRUE(Shows("row Left | 40")) << Joined(Last);
  ASSERT_TRUE(ClickValue("Left"));
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "control").starts_with("TdxInplace"); }, Last))
      << Joined(Last);
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(Shows("row Left | 16")) << "an unchanged editor leaves Ctrl+Z to the designer:\n" << Joined(Last);
  S->X.Key("Ctrl+Shift+Z");
  EXPECT_TRUE(Shows("row Left | 40")) << Joined(Last);

  // Enabled picked from its list: F2 opens the editor, Alt+Down the list, Up goes to False. The
  // grid kept its place over the commits: Up brings the first rows back into view.
  S->X.Key("Escape");
  TPoint Shown;
  for (int Step = 0; Step < 40 && !S->Place("place inspector Enabled", Shown); ++Step) {
    S->X.Key("Up");
    PollUntil([&] { return S->Place("place inspector Enabled", Shown); }, 200);
  }
  ASSERT_TRUE(ClickValue("Enabled")) << Joined(S->Ask("inspector"));
  S->X.Key("F2");
  S->X.Key("Alt+Down");
  S->X.Key("Up");
  S->X.Key("Return");
  S->X.Key("Return");
  EXPECT_TRUE(Shows("row Enabled | False")) << Joined(Last);
  // Undone again from the surface.
  S->X.Click(Button);
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(Shows("row Enabled | True")) << Joined(Last);

  // A new handler named on the Events page is written into the unit, which then shows.
  S->ClickTab("Events");
  ASSERT_TRUE(Shows("page Events")) << Joined(Last);
  ASSERT_TRUE(ClickValue("OnClick")) << Joined(Last);
  S->X.Type("ButtonPressed");
  S->X.Key("Return");
  ASSERT_TRUE(S->WaitFor("text", [](const TLines& L) { return Contains(L, "procedure TForm1.ButtonPressed(Sender: TObject);"); },
                         Last))
      << Joined(Last);
  EXPECT_TRUE(Contains(Last, "    procedure ButtonPressed(Sender: TObject);")) << Joined(Last);
  EXPECT_TRUE(Shows("row OnClick | ButtonPressed")) << Joined(Last);
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last)) << Joined(Last);
  S->X.Type("  Caption := 'pressed';");

  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  const std::string Saved = ReadFileText(Form);
  for (const char* Line : {"    Left = 40\n", "    Caption = 'Press me'\n", "    OnClick = ButtonPressed\n"})
    EXPECT_NE(Saved.find(Line), npos) << Line << "in\n" << Saved;
  EXPECT_EQ(Saved.find("Enabled"), npos) << "the undone change is not saved:\n" << Saved;
}

// A double click on an event's value, where the cell's chooser opens under the first click,
// writes the default-named handler and shows it.
TEST_F(E2E, DoubleClickingAnEventWritesItsHandler) {
  const std::string Unit = Write("Inspected.pas", cUnit);
  Write("Inspected.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Button;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Button1", Button); }, 10000)) << "the form page shows";
  S->X.Click(Button);
  TLines Last;
  S->ClickTab("Events");
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "page Events") && Contains(L, "row OnDblClick"); },
                         Last))
      << Joined(Last);
  TPoint Cell;
  ASSERT_TRUE(S->Place("place inspector OnDblClick", Cell));
  // A click focuses the row; on the focused row the double click's first press opens the cell's
  // chooser, and its second lands on the chooser.
  S->X.Click(Cell);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  S->X.DoubleClick(Cell);
  EXPECT_TRUE(S->WaitFor("text", [](const TLines& L) { return Contains(L, "procedure TForm1.Button1DblClick(Sender: TObject);"); },
                         Last))
      << Joined(Last) << Joined(S->Ask("inspector"));
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row OnDblClick | Button1DblClick"); }, Last))
      << Joined(Last);
}


// Two form units whose forms have the same name: the Object Inspector shows the form of the
// document in front, and a value typed there changes that form alone; a plain script's tab shows
// nothing in it.
TEST_F(E2E, TheInspectorEditsTheFormOfTheDocumentInFront) {
  auto FormText = [](const std::string& Caption) {
    return "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Caption = '" + Caption +
           "'\n  ClientHeight = 200\n  ClientWidth = 300\nend\n";
  };
  const std::string A = Write("FormA.pas", FormUnit("FormA", "  private\n  public\n"));
  const std::string AForm = Write("FormA.dfm", FormText("Form A"));
  const std::string B = Write("FormB.pas", FormUnit("FormB", "  private\n  public\n"));
  const std::string BForm = Write("FormB.dfm", FormText("Form B"));
  const std::string Plain = Write("Plain.pas", "begin\nend.\n");
  auto S = Start({"--open", Plain, "--open", A, "--open", B}, B);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  auto Shows = [&](const std::string& Row) {
    return S->WaitFor("inspector", [&](const TLines& L) { return Contains(L, Row); }, Last);
  };
  auto InFront = [&](const std::string& File) {
    return S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") == File; }, Last);
  };
  ASSERT_TRUE(Shows("row Caption | Form B")) << "the inspector shows the form in front:\n" << Joined(Last);

  S->ClickTab("FormA.pas");
  ASSERT_TRUE(InFront(A)) << Joined(Last);
  EXPECT_TRUE(Shows("row Caption | Form A")) << "the inspector follows the tab:\n" << Joined(Last);
  TPoint Cell;
  ASSERT_TRUE(S->Place("place inspector Caption", Cell)) << Joined(S->Ask("inspector"));
  S->X.Click(Cell);
  S->X.Type("Edited");
  S->X.Key("Return");
  EXPECT_TRUE(Shows("row Caption | Edited")) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "yes"; }, Last))
      << "the form in front is modified:\n" << Joined(Last);
  S->X.Key("Ctrl+S");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  EXPECT_NE(ReadFileText(AForm).find("  Caption = 'Edited'\n"), npos) << ReadFileText(AForm);

  S->ClickTab("FormB.pas");
  ASSERT_TRUE(InFront(B)) << Joined(Last);
  EXPECT_EQ(Field(Last, "modified"), "no") << "the form behind was not touched";
  EXPECT_TRUE(Shows("row Caption | Form B")) << Joined(Last);
  EXPECT_EQ(ReadFileText(BForm), FormText("Form B"));

  S->ClickTab("Plain.pas");
  ASSERT_TRUE(InFront(Plain)) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Rows(L).empty(); }, Last))
      << "a script without a form shows nothing in the inspector:\n" << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
