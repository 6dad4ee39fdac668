// Files in the real program: find in files and its results, printing to a PDF file, saving under
// another name (and failing to), and closing with unsaved changes.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

using qw::test::ReadFileText;

/// The text pdftotext reads from a PDF file (empty when it cannot).
std::string PdfText(const std::string& Pdf) {
  std::string Out;
  if (FILE* P = popen(("pdftotext '" + Pdf + "' - 2>/dev/null").c_str(), "r")) {
    char Buffer[4096];
    for (size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, P)) > 0;) Out.append(Buffer, Got);
    pclose(P);
  }
  return Out;
}

TEST_F(E2E, FindInFilesListsTheMatchesAndOpensOne) {
  std::string First = Write("First.pas", "begin\n  WriteLn('needle one');\nend.\n");
  std::string Second = Write("Second.pas", "begin\n  // nothing here\n  // a needle\n  // another needle\nend.\n");
  auto S = Start({"--open", Second, "--open", First}, First);
  ASSERT_TRUE(S->Ready());
  // Another panel of the bottom dock is in front: the results' comes forward when the search starts.
  S->ClickTab("Breakpoints");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("docks", [](const TLines& L) { return Contains(L, "dock bottom Breakpoints"); }, Last))
      << Joined(Last);
  S->ClickText(1, 1);
  S->X.Key("Ctrl+Shift+F");
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "window") == "Find Text"; }, Last))
      << "Ctrl+Shift+F opens the find dialog on its Find in Files page:\n" << Joined(Last);
  S->X.Type("needle");
  // Where: the open files, which the open documents make possible.
  const TLines Dialog = S->Ask("dialog Find Text");
  EXPECT_TRUE(std::any_of(Dialog.begin(), Dialog.end(), [](const std::string& L) {
    return L.find(" rbnF2FindInOpened ") != npos && !L.ends_with("(disabled)");
  })) << Joined(Dialog);
  TPoint Open;
  ASSERT_TRUE(S->Place("place control Search all open files", Open)) << Joined(Dialog);
  S->X.Click(Open);
  S->X.Key("Return");
  auto Matches = [&](const TLines& L) {
    int N = 0;
    for (const std::string& Row : Rows(L))
      if (Row.find("needle") != npos && (Row.find("First.pas") != npos || Row.find("Second.pas") != npos)) ++N;
    return N;
  };
  ASSERT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Matches(L) == 3; }, Last))
      << "one result per matching line of the open files:\n" << Joined(Last);
  EXPECT_TRUE(Contains(Last, "First.pas (2, 12): ")) << "line, then column, as other messages give them:\n"
                                                     << Joined(Last);
  EXPECT_TRUE(Contains(S->Ask("docks"), "dock bottom Messages")) << Joined(S->Ask("docks"));
  if (!HasFailure()) S->SavePicture("ide-find-in-files.png");

  // A result opens its file at its line.
  int Row = 0, Index = 0;
  for (const std::string& R : Rows(Last)) {
    ++Index;
    if (R.find("Second.pas") != npos && R.find("another needle") != npos) Row = Index;
  }
  ASSERT_GT(Row, 0) << Joined(Last);
  TPoint At;
  ASSERT_TRUE(S->Place("place row messages " + std::to_string(Row), At));
  S->X.DoubleClick(At);
  EXPECT_TRUE(S->WaitFor("document",
                         [&](const TLines& L) { return Field(L, "file") == Second && Field(L, "caret").starts_with("4 "); },
                         Last))
      << Joined(Last);
}

TEST_F(E2E, PrintingToAPdfFile) {
  std::string File = Write("Printed.pas", "begin\n  WriteLn('printed on paper');\nend.\n");
  std::string Pdf = Folder.Path("Printed.pdf");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TLines Last;
  S->X.Key("Ctrl+P");
  ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "window Print Options"); }, Last))
      << "Ctrl+P opens the print dialog:\n" << Joined(Last);
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "window") == "Print Options"; }, Last))
      << Joined(Last);
  // The PDF file printer is the first of the printers and chosen at first.
  S->X.Key("Return");
  ASSERT_TRUE(S->WaitFor("focus", [](const TLines& L) { return Field(L, "window") == "Print to PDF File"; }, Last))
      << "printing to the PDF printer asks for the file:\n" << Joined(Last);
  S->X.Type(Pdf + "\n");
  TLines Windows;
  EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return !Contains(L, "window Print"); }, Windows))
      << Joined(Windows);
  std::string Text;
  PollUntil([&] { return (Text = PdfText(Pdf)).find("printed on paper") != npos; }, 10000);
  EXPECT_NE(Text.find("WriteLn('printed on paper');"), npos) << "the PDF holds the script's text:\n" << Text;
}

// A file that does not exist yet opens as a new, empty script under its own name: the first
// save writes it there without asking for a name.
TEST_F(E2E, OpeningAFileThatDoesNotExistYet) {
  const std::string File = Write("Placeholder.pas", "");
  const std::string Fresh = (std::filesystem::path(File).parent_path() / "Fresh.pas").string();
  auto S = Start({"--open", Fresh}, Fresh);
  ASSERT_TRUE(S->Ready());
  EXPECT_EQ(Field(S->Ask("document"), "file"), Fresh);
  S->ClickText(1, 1);
  S->X.Type("begin end.");
  S->X.Key("Ctrl+S");
  TLines Last;
  EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "saved " + Fresh); }, Last))
      << Joined(Last) << Joined(S->Ask("windows"));
  EXPECT_EQ(ReadFileText(Fresh), "begin end.");
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "no");
}

// Save As lists the scripts' types, and a name typed without an extension gets the document's.
TEST_F(E2E, SavingAsUnderANameWithoutExtension) {
  std::string File = Write("Named.pas", "begin end.");
  const std::string Renamed = (std::filesystem::path(File).parent_path() / "Renamed").string();
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->SaveAs(Renamed);
  if (HasFatalFailure()) return;
  TLines Last;
  EXPECT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "saved " + Renamed + ".pas"); }, Last))
      << Joined(Last);
  EXPECT_EQ(ReadFileText(Renamed + ".pas"), "begin end.");
  EXPECT_FALSE(std::filesystem::exists(Renamed));
}

// A unit saved under another name takes that name: its "unit" line follows the file's.
TEST_F(E2E, SavingAUnitAsAnotherNameRenamesTheUnit) {
  std::string File = Write("Quillwork1.pas", "unit Quillwork1;\n\ninterface\n\nimplementation\n\nend.\n");
  const std::string Renamed = (std::filesystem::path(File).parent_path() / "MyForm.pas").string();
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(3, 1);
  S->SaveAs(Renamed);
  if (HasFatalFailure()) return;
  TLines Last;
  ASSERT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "saved " + Renamed); }, Last))
      << Joined(Last);
  EXPECT_EQ(ReadFileText(Renamed).substr(0, 14), "unit MyForm;\n\n") << ReadFileText(Renamed);
  EXPECT_EQ(S->Ask("text").front(), "unit MyForm;");
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "no");
}

// A Save As that cannot write changes nothing: the new unit keeps its name in its text, its tab
// and the window's caption; Ctrl+S asks for a name again, and the next new unit is named anew.
// The folder chosen is a file, which the system refuses to write into whoever asks.
TEST_F(E2E, AFailedSaveAsLeavesTheUnitsNameItsPathAndItsTab) {
  std::string File = Write("Other.pas", "begin\nend.\n");
  const std::string Blocked = Write("blocker", "a file where a folder would be") + "/big.pas";
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->NewForm();
  if (HasFatalFailure()) return;
  TLines Last;
  const std::string Name = Field(S->Ask("document"), "file");
  ASSERT_EQ(Name, "Quillwork1.pas");
  ASSERT_EQ(S->Ask("text").front(), "unit Quillwork1;");
  S->SaveAs(Blocked);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, "could not save " + Blocked); }, Last))
      << Joined(Last);
  EXPECT_TRUE(Contains(Last, "Could not save \"" + Blocked + "\"")) << "the reason is told:\n" << Joined(Last);
  EXPECT_FALSE(std::filesystem::exists(Blocked));
  EXPECT_EQ(S->Ask("text").front(), "unit Quillwork1;") << "the unit keeps its name";
  EXPECT_EQ(Field(S->Ask("document"), "file"), Name) << "the document its path";
  TPoint Tab;
  EXPECT_TRUE(S->Place("place tab " + Name, Tab)) << "and its tab";
  EXPECT_FALSE(S->Place("place tab big.pas", Tab));
  EXPECT_TRUE(S->X.FindWindow("Quillwork - " + Name)) << "the window's caption names it";
  if (!HasFailure()) S->SavePicture("failed-save-as.png");

  // Still unnamed: Ctrl+S asks for a name instead of trying the folder that refused.
  S->ClickText(1, 1);
  S->X.Key("Ctrl+S");
  EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "active Save As"); }, Last)) << Joined(Last);
  S->X.Key("Escape");
  ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return !Contains(L, "window Save As"); }, Last)) << Joined(Last);
  EXPECT_FALSE(Contains(S->Ask("messages"), "[Locked File]")) << Joined(S->Ask("messages"));
  S->NewForm();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(S->WaitFor("document", [&](const TLines& L) { return Field(L, "file") != Name; }, Last)) << Joined(Last);
  EXPECT_EQ(Field(Last, "file"), "Quillwork2.pas") << "no two documents of one name";
}

// Closing the main window with an unsaved change asks first: Cancel keeps everything, No ends
// without saving, Yes saves and ends.
TEST_F(E2E, ClosingWithUnsavedChanges) {
  struct TCase {
    const char* Answer;
    bool Ends;
    bool Saved;
  };
  const TCase Cases[] = {{"Cancel", false, false}, {"No", true, false}, {"Yes", true, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Answer);
    const std::string Original = "begin\nend.\n";
    std::string File = Write("Unsaved.pas", Original);
    auto S = Start({"--open", File}, File);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    S->X.Type("// changed\n");
    TLines Last;
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "yes"; }, Last))
        << Joined(Last);
    S->X.Close(S->Window());
    TPoint Button;
    ASSERT_TRUE(S->WaitFor("place control " + std::string(C.Answer), [&](const TLines& L) { return !L.empty(); }, Last))
        << "closing asks whether to save:\n" << Joined(S->Ask("windows"));
    ASSERT_TRUE(S->Place("place control " + std::string(C.Answer), Button));
    S->X.Click(Button);
    if (C.Ends) {
      EXPECT_EQ(S->WaitForExit(20000), 0) << S->Output();
    } else {
      EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Field(L, "active").starts_with("Quillwork - "); },
                             Last))
          << "the main window stays:\n" << Joined(Last);
      EXPECT_EQ(Field(S->Ask("document"), "modified"), "yes");
      EXPECT_NE(Joined(S->Ask("text")).find("// changed"), npos);
    }
    const std::string OnDisk = ReadFileText(File);
    if (C.Saved) EXPECT_NE(OnDisk.find("// changed"), npos) << OnDisk;
    else EXPECT_EQ(OnDisk, Original);
  }
}

}  // namespace
}  // namespace qwhost::e2e
