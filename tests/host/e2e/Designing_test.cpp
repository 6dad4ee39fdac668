// Designing a script form in the real program: arranging its components with the mouse and the
// keys, undo and redo, the double-click that writes a handler, save, close, open again, change a
// caption without saving and run what the designer shows; typed characters are no keys of the
// designer.
#include <algorithm>
#include <filesystem>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

using qw::test::ReadFileText;

const std::string cUnit =
    FormUnit("Designed", "    Button1: TButton;\n    Edit1: TEdit;\n  private\n  public\n",
             "procedure RunForm;\nbegin\n  Form1.ShowModal;\nend;\n\n");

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
    "  object Edit1: TEdit\n"
    "    Left = 16\n"
    "    Top = 64\n"
    "    Width = 121\n"
    "    Height = 21\n"
    "    TabOrder = 1\n"
    "  end\n"
    "end\n";

/// The screen place of a visible control by name ("" when none shows).
std::string PlaceOf(TSession& S, const std::string& Name) { return Field(S.Ask("place control " + Name), "at"); }

std::string Shifted(TPoint P, int DX, int DY) { return std::to_string(P.X + DX) + " " + std::to_string(P.Y + DY); }

/// Waits until the control shows at the place (or, with an empty place, shows nowhere).
bool ShowsAt(TSession& S, const std::string& Name, const std::string& At) {
  return PollUntil([&] { return PlaceOf(S, Name) == At; }, 10000);
}

TEST_F(E2E, DesigningAFormThenSavingReopeningAndRunningIt) {
  std::string Unit = Write("Designed.pas", cUnit);
  std::string Form = Write("Designed.dfm", cForm);
  TPoint Button, Edit;
  {
    auto S = Start({"--open", Unit}, Unit);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    S->X.Key("F12");
    ASSERT_TRUE(PollUntil([&] { return S->Place("place control Button1", Button); }, 10000))
        << "F12 shows the form page with the designed form";
    ASSERT_TRUE(S->Place("place control Edit1", Edit));

    // A drag selects the button and moves it by whole grid steps (8 pixels); Ctrl+arrow moves it
    // by a pixel, Shift+arrow makes it a grid step wider.
    S->X.Drag(Button, {Button.X + 42, Button.Y + 23});
    EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 40, 24))) << PlaceOf(*S, "Button1");
    S->X.Key("Ctrl+Right");
    EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 41, 24))) << PlaceOf(*S, "Button1");
    S->X.Key("Shift+Right");
    EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 45, 24))) << "eight pixels wider: " << PlaceOf(*S, "Button1");
    if (!HasFailure()) S->SavePicture("form-designer.png");

    // Undo and redo, each key press one step: the resize, then the nudge.
    S->X.Key("Ctrl+Z");
    EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 41, 24))) << PlaceOf(*S, "Button1");
    S->X.Key("Ctrl+Z");
    EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 40, 24))) << PlaceOf(*S, "Button1");
    S->X.Key("Ctrl+Y");
    S->X.Key("Ctrl+Shift+Z");
    EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 45, 24))) << PlaceOf(*S, "Button1");

    // Copy and paste makes Button2; undo takes it away again.
    S->X.Key("Ctrl+C");
    S->X.Key("Ctrl+V");
    EXPECT_TRUE(PollUntil([&] { return !PlaceOf(*S, "Button2").empty(); }, 10000)) << "the paste makes Button2";
    S->X.Key("Ctrl+Z");
    EXPECT_TRUE(ShowsAt(*S, "Button2", "")) << "undoing the paste";

    // Delete the edit, undo, redo, undo: it is back where it was.
    S->X.Click(Edit);
    S->X.Key("Delete");
    EXPECT_TRUE(ShowsAt(*S, "Edit1", ""));
    S->X.Key("Ctrl+Z");
    EXPECT_TRUE(ShowsAt(*S, "Edit1", Shifted(Edit, 0, 0)));
    S->X.Key("Ctrl+Y");
    EXPECT_TRUE(ShowsAt(*S, "Edit1", ""));
    S->X.Key("Ctrl+Z");
    EXPECT_TRUE(ShowsAt(*S, "Edit1", Shifted(Edit, 0, 0)));

    // A double-click on the button writes its handler into the unit and shows it.
    TPoint Moved;
    ASSERT_TRUE(S->Place("place control Button1", Moved));
    S->X.DoubleClick(Moved);
    TLines Last;
    ASSERT_TRUE(S->WaitFor("text", [](const TLines& L) { return Contains(L, "procedure TForm1.Button1Click(Sender: TObject);"); },
                           Last))
        << Joined(Last);
    EXPECT_TRUE(Contains(Last, "    procedure Button1Click(Sender: TObject);")) << Joined(Last);
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last))
        << "the code page shows with the caret in the handler:\n" << Joined(Last);
    S->X.Type("  Edit1.Text := 'clicked';");

    S->X.Key("Ctrl+S");
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
    const std::string Saved = ReadFileText(Form);
    for (const char* Line : {"    Left = 57\n", "    Top = 40\n", "    Width = 83\n", "    OnClick = Button1Click\n"})
      EXPECT_NE(Saved.find(Line), npos) << Line << "in\n" << Saved;
    EXPECT_NE(ReadFileText(Unit).find("  Edit1.Text := 'clicked';"), npos);

    S->X.Key("Ctrl+F4");
    EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "file").empty(); }, Last))
        << "the document closes without a question:\n" << Joined(Last);
  }

  const std::string SavedForm = ReadFileText(Form), SavedUnit = ReadFileText(Unit);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 45, 24))) << "the form opens as it was saved";
  EXPECT_TRUE(ShowsAt(*S, "Edit1", Shifted(Edit, 0, 0)));
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "no");
  EXPECT_EQ(ReadFileText(Form), SavedForm);
  EXPECT_EQ(ReadFileText(Unit), SavedUnit);

  // A caption changed in the Object Inspector and not saved: the run shows the design as it is.
  TPoint Designed, Caption;
  ASSERT_TRUE(S->Place("place control Button1", Designed));
  S->X.Click(Designed);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Caption | Button1"); }, Last))
      << Joined(Last);
  ASSERT_TRUE(S->Place("place inspector Caption", Caption));
  S->X.Click(Caption);
  S->X.Type("Run me");
  S->X.Key("Return");
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Caption | Run me"); }, Last))
      << Joined(Last);

  // Run it: the running form's button calls the handler. The key goes once the cell's editor
  // has closed and the grid has the keyboard again (a key sent to the editor as it closes is lost).
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "control") == "TDCObjectInspector Properties"; },
                         Last))
      << Joined(Last);
  S->X.Key("F12");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last))
      << Joined(Last) << Joined(S->Ask("focus")) << Joined(S->Ask("windows"));
  S->X.Key("F9");
  TPoint Running;
  ASSERT_TRUE(S->WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TButton Button1 Run me"); }, Last))
      << "the form runs as designed, unsaved:\n" << Joined(Last) << Joined(S->Ask("windows"));
  EXPECT_EQ(ReadFileText(Form), SavedForm) << "the run saves nothing";
  ASSERT_TRUE(S->Place("place control Button1", Running));
  S->X.Click(Running);
  EXPECT_TRUE(S->WaitFor("dialog Form1", [](const TLines& L) { return Contains(L, "control TEdit Edit1 clicked"); }, Last))
      << "the handler ran:\n" << Joined(Last);
}

// A class chosen on the Tool Palette and clicked onto the form is placed at its size; the host's
// shortcuts work from the palette (Ctrl+S saves); the form is made larger by dragging its bottom
// right corner.
TEST_F(E2E, PlacingFromThePaletteSavingFromItAndSizingTheForm) {
  const std::string Unit = Write("Designed.pas", cUnit);
  const std::string Form = Write("Designed.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Centre;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Form1", Centre); }, 10000)) << "the form page shows";

  TPoint Item;
  ASSERT_TRUE(S->Place("place palette TLabel", Item));
  S->X.Click(Item);
  S->X.Click({Centre.X + 40, Centre.Y + 40});
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Label1"); }, Last)) << Joined(Last);
  ASSERT_TRUE(S->Place("place palette TXPButton", Item));
  S->X.Click(Item);
  S->X.Click({Centre.X + 40, Centre.Y - 60});
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | XPButton1"); }, Last))
      << Joined(Last);
  EXPECT_FALSE(Contains(Last, "row Width | 0")) << Joined(Last);
  EXPECT_FALSE(Contains(Last, "row Height | 0")) << Joined(Last);

  // The palette has the keyboard after a click on it (the choice dropped again with its arrow
  // button); Ctrl+S still saves.
  ASSERT_TRUE(S->Place("place palette TLabel", Item));
  S->X.Click(Item);
  TPoint Arrow;
  ASSERT_TRUE(S->Place("place control btnMouse", Arrow));
  S->X.Click(Arrow);
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "window").starts_with("Quillwork") &&
                                                                !Field(L, "control").starts_with("TScriptForm"); },
                         Last))
      << Joined(Last);
  S->X.Key("Ctrl+S");
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last))
      << "Ctrl+S from the palette saves:\n" << Joined(Last) << Joined(S->Ask("focus"));
  const std::string Saved = ReadFileText(Form);
  EXPECT_NE(Saved.find("  object XPButton1: TXPButton\n"), npos) << Saved;

  // The designed form grows from its corner (the last pixel of its client area).
  TPoint Corner{Centre.X + 150 - 1, Centre.Y + 100 - 1};
  S->X.Drag(Corner, {Corner.X + 48, Corner.Y + 32});
  TPoint Now;
  EXPECT_TRUE(PollUntil(
      [&] { return S->Place("place control Form1", Now) && Now.X == Centre.X + 24 && Now.Y == Centre.Y + 16; }, 10000))
      << "the form is larger by the drag: its centre went from " << Centre.X << "," << Centre.Y << " to " << Now.X
      << "," << Now.Y << "\n"
      << Joined(S->Ask("windows")) << Joined(S->Ask("focus"));
}

// The module's controls show their hints after the usual pause: the Tool Palette's arrow button.
TEST_F(E2E, HoveringAToolPaletteButtonShowsItsHint) {
  std::string Unit = Write("Designed.pas", cUnit);
  Write("Designed.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Arrow;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control btnMouse", Arrow); }, 10000)) << "the Tool Palette shows";
  S->X.MoveTo({Arrow.X - 4, Arrow.Y});
  S->X.MoveTo(Arrow);
  TLines Last;
  EXPECT_TRUE(S->WaitFor("popups", [](const TLines& L) { return Contains(L, "row Deselect the current Tool Palette item"); },
                         Last, 5000))
      << Joined(Last);
}

// F11 on the designed form brings up the floating Object Inspector on the selected component.
TEST_F(E2E, F11ShowsTheFloatingObjectInspector) {
  std::string Unit = Write("Designed.pas", cUnit);
  Write("Designed.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Button;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Button1", Button); }, 10000));
  S->X.Click(Button);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "control") == "TScriptForm Form1"; }, Last))
      << Joined(Last);
  S->X.Key("F11");
  EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "window Object Inspector"); }, Last))
      << Joined(Last);
  EXPECT_TRUE(S->WaitFor("dialog Object Inspector", [](const TLines& L) { return Contains(L, "Button1"); }, Last))
      << "it shows the selected button:\n" << Joined(Last);
}

// Characters typed with a component selected are no keys of the designer: every printable one,
// '.' (the code of Delete) and '%' to '(' (the arrows') among them, leaves the form and its file as
// they were.
TEST_F(E2E, TypedCharactersLeaveADesignedFormAsItWas) {
  std::string Unit = Write("Designed.pas", cUnit);
  const std::string Form = Write("Designed.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Button;
  ASSERT_TRUE(S->ShowFormPage("Button1", Button));
  // Each save is told in the messages: the count tells when the keys before Ctrl+S are handled.
  auto Saved = [&](size_t Times) {
    TLines Last;
    const bool Done = S->WaitFor("messages", [&](const TLines& L) {
      return size_t(std::count_if(L.begin(), L.end(), [&](const std::string& Row) { return Row.find("saved " + Unit) != npos; })) == Times;
    }, Last);
    EXPECT_TRUE(Done) << Joined(Last);
    return Done;
  };
  S->X.Click(Button);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Button1"); }, Last)) << Joined(Last);
  S->X.Key("Ctrl+S");  // the form file as the designer writes it
  ASSERT_TRUE(Saved(1));
  const std::string Before = ReadFileText(Form);
  ASSERT_NE(Before.find("object Button1: TButton"), npos) << Before;

  std::string Printable;
  for (char C = ' '; C <= '~'; ++C) Printable += C;
  S->X.Type(Printable);
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(Saved(2));
  EXPECT_EQ(ReadFileText(Form), Before);
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Button1"); }, Last))
      << "the button stays selected:\n" << Joined(Last);
  EXPECT_EQ(PlaceOf(*S, "Button1"), Shifted(Button, 0, 0)) << "and where it was";
  if (!HasFailure()) S->SavePicture("typed-characters.png");
}


// A button dragged from inside a panel and dropped on the form beside it goes onto the form, where
// it was dropped, in sight; the saved form has it there.
TEST_F(E2E, AControlDraggedOutOfItsPanelStaysInSight) {
  const std::string Unit = Write("Designed.pas", FormUnit("Designed", "    Panel1: TPanel;\n    Button1: TButton;\n  private\n  public\n"));
  const std::string Form = Write("Designed.dfm",
                                 "object Form1: TForm1\n"
                                 "  Left = 0\n"
                                 "  Top = 0\n"
                                 "  Caption = 'Form1'\n"
                                 "  ClientHeight = 200\n"
                                 "  ClientWidth = 300\n"
                                 "  object Panel1: TPanel\n"
                                 "    Left = 136\n"
                                 "    Top = 16\n"
                                 "    Width = 150\n"
                                 "    Height = 120\n"
                                 "    TabOrder = 0\n"
                                 "    object Button1: TButton\n"
                                 "      Left = 16\n"
                                 "      Top = 16\n"
                                 "      Width = 75\n"
                                 "      Height = 25\n"
                                 "      Caption = 'Button1'\n"
                                 "      TabOrder = 0\n"
                                 "    end\n"
                                 "  end\n"
                                 "end\n");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Button;
  ASSERT_TRUE(S->ShowFormPage("Button1", Button));
  // Left of the panel, on the form: 128 pixels (16 grid steps) to the left.
  const TPoint Drop{Button.X - 128, Button.Y};
  // The middle of the button, where its caption is drawn (its grab handles lie at its corners).
  const qw::TRect Around{Drop.X - 12, Drop.Y - 4, Drop.X + 12, Drop.Y + 4};
  const std::vector<qw::DWORD> Before = S->X.ScreenPixels(Around);
  S->X.Drag(Button, Drop);
  EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Drop, 0, 0))) << "the button shows where it was dropped: " << PlaceOf(*S, "Button1");
  EXPECT_TRUE(PollUntil([&] { return S->X.ScreenPixels(Around) != Before; }, 5000)) << "the button's caption shows there";
  if (!HasFailure()) S->SavePicture("dragged-out-of-panel.png");

  TLines Last;
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  const std::string Saved = ReadFileText(Form);
  // The button is the form's own now, beside the panel, at the place on the form it was dropped.
  const size_t At = Saved.find("\n  object Button1: TButton\n");
  ASSERT_NE(At, npos) << "the button is a control of the form:\n" << Saved;
  EXPECT_NE(Saved.find("    Left = 24\n    Top = 32\n", At), npos) << Saved;
  EXPECT_LT(Saved.find("\n  end\n"), At) << "the panel ends before the button:\n" << Saved;

  // One undo puts it back into the panel.
  TPoint Again;
  ASSERT_TRUE(S->Place("place control Button1", Again));
  S->X.Click(Again);
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(ShowsAt(*S, "Button1", Shifted(Button, 0, 0))) << PlaceOf(*S, "Button1");
}

}  // namespace
}  // namespace qwhost::e2e
