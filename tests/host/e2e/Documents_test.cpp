// A person's files change only when they say so: a file changed by another program is not saved
// over unseen, Save As never takes another tab's file, and Cancel in the questions of a save
// writes nothing.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

using qw::test::ReadFileText;

const char* const cScript = "begin\n  WriteLn('steps');\nend.\n";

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

const std::string cFormUnit = FormUnit("MainForm", "    Button1: TButton;\n  private\n  public\n");

/// Waits for the message dialog of that caption saying Text, and answers it with the button.
/// False (with the windows in the failure) when it does not come.
bool Answer(TSession& S, const std::string& Caption, const std::string& Text, const std::string& Button) {
  TLines Last;
  if (!S.WaitFor("dialog " + Caption, [&](const TLines& L) { return Contains(L, Text); }, Last)) {
    ADD_FAILURE() << "no " << Caption << " saying " << Text << ":\n" << Joined(Last) << Joined(S.Ask("windows"));
    return false;
  }
  TPoint At;
  if (!S.Place("place control " + Button, At)) {
    ADD_FAILURE() << "no button " << Button << ":\n" << Joined(Last);
    return false;
  }
  S.X.Click(At);
  return S.WaitFor("windows", [&](const TLines& L) { return !Contains(L, "window " + Caption); }, Last);
}

void Append(const std::string& File, const std::string& Text) { std::ofstream(File, std::ios::app) << Text; }

/// Types a line at the start of the front document's text and saves it with Ctrl+S.
void TypeAndSave(TSession& S) {
  S.ClickText(1, 1);
  S.X.Type("// typed\n");
  S.X.Key("Ctrl+S");
}

// Save As in the form's tab onto the script's file: No keeps both documents as they were, on disk
// and in their tabs; Yes closes the script's tab first, so one document holds the file.
TEST_F(E2E, SavingAsOntoAnotherTabsFile) {
  for (const char* Choice : {"No", "Yes"}) {
    SCOPED_TRACE(Choice);
    const std::string Steps = Write("Steps.pas", cScript);
    const std::string Unit = Write("MainForm.pas", cFormUnit);
    Write("MainForm.dfm", cForm);
    const std::string StepsForm = Folder.Path("Steps.dfm");
    std::filesystem::remove(StepsForm);
    auto S = Start({"--open", Steps, "--open", Unit}, Unit);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    S->SaveAs(Steps);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Answer(*S, "Warning", "already exists", "Yes"));
    ASSERT_TRUE(Answer(*S, "Confirm", Steps + " is open in the tab Steps.pas", Choice));
    TLines Last;
    TPoint Tab;
    if (std::string(Choice) == "No") {
      EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "not saved as " + Steps); }, Last))
          << Joined(Last);
      EXPECT_EQ(ReadFileText(Steps), cScript) << "the script stays on disk";
      EXPECT_FALSE(std::filesystem::exists(StepsForm));
      EXPECT_EQ(ReadFileText(Unit), cFormUnit);
      EXPECT_EQ(Field(S->Ask("document"), "file"), Unit) << "the form keeps its file";
      EXPECT_EQ(S->Ask("text").front(), "unit MainForm;");
      EXPECT_TRUE(S->Place("place tab MainForm.pas", Tab));
      EXPECT_TRUE(S->Place("place tab Steps.pas", Tab));
      // The script's tab still writes the script.
      S->ClickTab("Steps.pas");
      ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") == Steps; }, Last)) << Joined(Last);
      S->ClickText(1, 1);
      S->X.Type("// kept\n");
      S->X.Key("Ctrl+S");
      EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "saved " + Steps); }, Last)) << Joined(Last);
      EXPECT_EQ(ReadFileText(Steps), std::string("// kept\n") + cScript);
    } else {
      ASSERT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "saved " + Steps); }, Last)) << Joined(Last);
      EXPECT_FALSE(S->Place("place tab MainForm.pas", Tab));
      EXPECT_TRUE(S->Place("place tab Steps.pas", Tab)) << "one tab holds the file";
      EXPECT_EQ(Field(S->Ask("document"), "file"), Steps);
      EXPECT_EQ(S->Ask("text").front(), "unit Steps;");
      EXPECT_NE(ReadFileText(Steps).find("TForm1 = class(TForm)"), npos) << ReadFileText(Steps);
      EXPECT_TRUE(std::filesystem::exists(StepsForm));
      EXPECT_TRUE(Contains(S->Ask("messages"), "closed " + Steps)) << Joined(S->Ask("messages"));
    }
  }
}

/// Waits until the messages panel has a line containing Text.
bool Told(TSession& S, const std::string& Text) {
  TLines Last;
  const bool Done = S.WaitFor("messages", [&](const TLines& L) { return Contains(L, Text); }, Last);
  EXPECT_TRUE(Done) << "no message " << Text << ":\n" << Joined(Last) << Joined(S.Ask("windows"));
  return Done;
}

// Another program appends a line to the open script's file, or deletes it; the person types and
// saves: the save asks first, No leaves the disk as it is, Yes writes the text.
TEST_F(E2E, ASaveOverAFileChangedOnDiskAsksFirst) {
  struct TCase {
    bool Deletes;
    const char* Question;
  };
  const TCase Cases[] = {{false, "Steps.pas has been changed by another program since it was read. Save over it?"},
                         {true, "Steps.pas has been deleted since it was read. Save it again?"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Question);
    const std::string Steps = Write("Steps.pas", cScript);
    auto S = Start({"--open", Steps}, Steps);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    if (C.Deletes) std::filesystem::remove(Steps);
    else Append(Steps, "// from elsewhere\n");
    const std::string OnDisk = C.Deletes ? std::string() : ReadFileText(Steps);
    S->X.Type("// typed\n");
    S->X.Key("Ctrl+S");
    ASSERT_TRUE(Answer(*S, "Confirm", C.Question, "No"));
    ASSERT_TRUE(Told(*S, "could not save " + Steps));
    EXPECT_EQ(std::filesystem::exists(Steps), !C.Deletes);
    if (!C.Deletes) {
      EXPECT_EQ(ReadFileText(Steps), OnDisk) << "No leaves the disk as it is";
    }
    EXPECT_EQ(Field(S->Ask("document"), "modified"), "yes");

    S->X.Key("Ctrl+S");
    ASSERT_TRUE(Answer(*S, "Confirm", C.Question, "Yes"));
    ASSERT_TRUE(Told(*S, "saved " + Steps));
    EXPECT_EQ(ReadFileText(Steps), std::string("// typed\n") + cScript);
    // Saved over, the file is the document's again: the next save asks nothing.
    S->X.Type("// more\n");
    S->X.Key("Ctrl+S");
    TLines Last;
    EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) {
      return std::count_if(L.begin(), L.end(), [&](const std::string& Row) { return Row.find("saved " + Steps) != npos && Row.find("could not") == npos; }) == 2;
    }, Last)) << Joined(Last) << Joined(S->Ask("windows"));
  }
}

// A file changed on disk while its tab is in the back is told of when the tab comes to the front:
// Yes reloads it, No keeps the text that is open (and a save still asks before writing over the
// change).
TEST_F(E2E, AFileChangedOnDiskIsToldOfWhenItsTabComesToTheFront) {
  for (const char* Choice : {"Yes", "No"}) {
    SCOPED_TRACE(Choice);
    const std::string Steps = Write("Steps.pas", cScript);
    const std::string Other = Write("Other.pas", "begin\nend.\n");
    auto S = Start({"--open", Steps, "--open", Other}, Other);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    Append(Steps, "// from elsewhere\n");
    const std::string OnDisk = ReadFileText(Steps);
    S->ClickTab("Steps.pas");
    TLines Last;
    if (!HasFailure() && S->WaitFor("dialog Confirm", [](const TLines& L) { return Contains(L, "Reload it?"); }, Last))
      S->SavePicture("file-changed-on-disk.png");
    ASSERT_TRUE(Answer(*S, "Confirm", "Steps.pas has been changed by another program. Reload it?", Choice));
    ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") == Steps; }, Last)) << Joined(Last);
    const bool Reloaded = Contains(S->Ask("text"), "// from elsewhere");
    EXPECT_EQ(Reloaded, std::string(Choice) == "Yes") << Joined(S->Ask("text"));
    EXPECT_EQ(Field(S->Ask("document"), "modified"), "no");
    // Coming to the front again asks no more: the person has chosen.
    S->ClickTab("Other.pas");
    ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") == Other; }, Last)) << Joined(Last);
    S->ClickTab("Steps.pas");
    ASSERT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") == Steps; }, Last)) << Joined(Last);
    EXPECT_FALSE(Contains(S->Ask("windows"), "window Confirm")) << Joined(S->Ask("windows"));
    TypeAndSave(*S);
    if (Reloaded) {
      ASSERT_TRUE(Told(*S, "saved " + Steps));
      EXPECT_EQ(ReadFileText(Steps), "// typed\n" + OnDisk);
    } else {
      ASSERT_TRUE(Answer(*S, "Confirm", "Steps.pas has been changed by another program since it was read", "No"));
      ASSERT_TRUE(Told(*S, "could not save " + Steps));
      EXPECT_EQ(ReadFileText(Steps), OnDisk);
    }
  }
}

// The same for a form's file: a save over a changed form file asks first; coming to the front,
// the document reloads the form from it.
TEST_F(E2E, AFormFileChangedOnDiskIsToldOfAndReloaded) {
  const std::string Unit = Write("MainForm.pas", cFormUnit);
  const std::string Form = Write("MainForm.dfm", cForm);
  const std::string Steps = Write("Steps.pas", cScript);
  auto S = Start({"--open", Unit, "--open", Steps}, Steps);
  ASSERT_TRUE(S->Ready());
  std::string Changed = cForm;
  Changed.replace(Changed.find("Caption = 'Button1'"), 19, "Caption = 'Reloaded'");
  Write("MainForm.dfm", Changed);
  S->ClickTab("MainForm.pas");
  ASSERT_TRUE(Answer(*S, "Confirm", "MainForm.dfm has been changed by another program. Reload it?", "Yes"));
  // The Form page (a click away from the answered button, so that it is no double-click).
  S->ClickText(3, 1);
  S->X.Key("F12");
  TPoint At;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Reloaded", At); }, 10000))
      << "the form shows the button as the file has it";

  // Changed again, then a save: it asks, and No writes neither file.
  std::string Again = Changed;
  Again.replace(Again.find("Left = 16"), 9, "Left = 24");
  Write("MainForm.dfm", Again);
  const std::string UnitText = ReadFileText(Unit);
  S->X.Key("F12");
  TypeAndSave(*S);
  ASSERT_TRUE(Answer(*S, "Confirm", "MainForm.dfm has been changed by another program since it was read. Save over it?", "No"));
  ASSERT_TRUE(Told(*S, "could not save " + Unit));
  EXPECT_EQ(ReadFileText(Form), Again);
  EXPECT_EQ(ReadFileText(Unit), UnitText);
}

// A handler renamed in the code, and the form still names the old one: the save asks whether to
// drop the reference, naming the component; Cancel writes nothing.
TEST_F(E2E, CancelInTheMethodQuestionWritesNothing) {
  const std::string UnitText = FormUnit("MainForm", "    Button1: TButton;\n    procedure FormCreated(Sender: TObject);\n  private\n  public\n",
                                        "procedure TForm1.FormCreated(Sender: TObject);\nbegin\n  Caption := 'made';\nend;\n\n");
  std::string FormText = cForm;
  FormText.insert(FormText.find("  ClientHeight"), "  OnCreate = FormCreate\n");
  const std::string Unit = Write("MainForm.pas", UnitText);
  const std::string Form = Write("MainForm.dfm", FormText);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TypeAndSave(*S);
  ASSERT_TRUE(Answer(*S, "Confirm", "Referenced method FormCreate (Form1.OnCreate) does not exist. Remove the reference?", "Cancel"));
  ASSERT_TRUE(Told(*S, "could not save " + Unit));
  EXPECT_FALSE(Contains(S->Ask("messages"), "saved " + Unit)) << Joined(S->Ask("messages"));
  EXPECT_EQ(ReadFileText(Unit), UnitText);
  EXPECT_EQ(ReadFileText(Form), FormText);
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "yes");
}

// One handler for two buttons, its body emptied: the save removes the method with both references
// (and asks nothing), so the saved form names no method the unit lacks.
TEST_F(E2E, AnEmptiedSharedHandlerGoesWithEveryReference) {
  const std::string UnitText =
      FormUnit("MainForm", "    Button1: TButton;\n    Button2: TButton;\n    procedure Button1Click(Sender: TObject);\n  private\n  public\n",
               "procedure TForm1.Button1Click(Sender: TObject);\nbegin\nend;\n\n");
  std::string FormText = cForm;
  FormText.insert(FormText.find("  end\nend\n"), "    OnClick = Button1Click\n");
  FormText.insert(FormText.rfind("end\n"),
                  "  object Button2: TButton\n    Left = 16\n    Top = 56\n    Width = 75\n    Height = 25\n"
                  "    Caption = 'Button2'\n    OnClick = Button1Click\n  end\n");
  const std::string Unit = Write("MainForm.pas", UnitText);
  const std::string Form = Write("MainForm.dfm", FormText);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TypeAndSave(*S);
  TLines Last;
  EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "saved " + Unit) || Contains(S->Ask("windows"), "window Confirm"); }, Last))
      << Joined(Last);
  ASSERT_FALSE(Contains(S->Ask("windows"), "window Confirm")) << "no question: " << Joined(S->Ask("dialog Confirm"));
  ASSERT_TRUE(Told(*S, "saved " + Unit));
  const std::string SavedForm = ReadFileText(Form), SavedUnit = ReadFileText(Unit);
  EXPECT_EQ(SavedForm.find("Button1Click"), npos) << SavedForm;
  EXPECT_EQ(SavedUnit.find("Button1Click"), npos) << SavedUnit;
  EXPECT_NE(SavedForm.find("object Button2: TButton"), npos) << SavedForm;
}

// Ctrl+Z on the Code page takes back the field the designer wrote for a label just placed: the
// save puts it back, and says so.
TEST_F(E2E, ASavedFormUnitDeclaresEveryComponentsField) {
  const std::string Unit = Write("MainForm.pas", cFormUnit);
  Write("MainForm.dfm", cForm);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Button, Item;
  ASSERT_TRUE(S->ShowFormPage("Button1", Button));
  ASSERT_TRUE(S->Place("place palette TLabel", Item));
  S->X.Click(Item);
  S->X.Click({Button.X, Button.Y + 60});
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Label1"); }, Last)) << Joined(Last);
  S->X.Key("F12");
  ASSERT_TRUE(S->WaitFor("text", [](const TLines& L) { return Contains(L, "    Label1: TLabel;"); }, Last)) << Joined(Last);
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last)) << Joined(Last);
  S->X.Key("Ctrl+Z");
  ASSERT_TRUE(S->WaitFor("text", [](const TLines& L) { return !Contains(L, "Label1: TLabel"); }, Last)) << Joined(Last);
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(Told(*S, "saved " + Unit));
  EXPECT_TRUE(Told(*S, "declared no field for Label1"));
  EXPECT_NE(ReadFileText(Unit).find("    Label1: TLabel;\n"), npos) << ReadFileText(Unit);
  EXPECT_NE(ReadFileText(Folder.Path("MainForm.dfm")).find("object Label1: TLabel"), npos);
}

}  // namespace
}  // namespace qwhost::e2e
