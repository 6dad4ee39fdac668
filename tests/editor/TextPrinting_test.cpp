/*
 * Prints through the editor's print command, its options dialog, print jobs, a rich edit and the
 * host's preview, then reads the resulting PDF files back with pdfinfo, pdftotext and pdffonts.
 * Hooks on TextPrinters() stand in for the system: one lists the printers, Check is asked before
 * the pages are laid out, and Send gets the finished PDF and answers an empty text or the reason
 * for a refusal. Dialogs are answered in order by a TDialogScript that lives while the command
 * runs. Printers, print settings and preferences are shared by the process, so the fixture resets
 * them after each test.
 */
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "MemoryOptions.h"
#include "base/AtomicFile.h"
#include "TextDocumentFixture.h"
#include "components/editor/Print.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextPrinting.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"
#include "runtime/System.h"
#include "controls/PushButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/Track.h"
#include "platform/Gdi.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/Hooks.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// Runs a command and answers its standard output.
std::string Output(const std::string& Command) {
  std::string Out;
  // The command goes through the shell, which is why callers put file names in single quotes. If
  // it cannot start or its tool is missing, the answer is empty and the text searches that use it
  // fail.
  if (FILE* P = popen(Command.c_str(), "r")) {
    char Buffer[4096];
    while (size_t N = fread(Buffer, 1, sizeof Buffer, P)) Out.append(Buffer, N);
    pclose(P);
  }
  return Out;
}

/// A script of 80 lines on a host with the system printers the test names ("Office" and "Lab",
/// "Lab" the default, unless a test says otherwise).
class TextPrinting : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    FreeEditorPreferences();
    SetEditorIniFileName(Temp.Path("TextEditGaldric.INI"));
    // With the PDF file always listed first, the indexes are 0 for the PDF file, 1 for Office and
    // 2 for Lab, the default.
    UseSystemPrinters({"Office", "Lab"}, "Lab");
    AnsiString Text;
    // Eighty lines are enough to spill onto a second page, and the tests count on exactly two.
    for (int I = 1; I <= 80; ++I) Text += "  WriteLn('line " + std::to_string(I) + "');\n";
    WithText(Text);
  }
  void TearDown() override {
    // The hooks hold references to locals of the test body, which are gone by now, so they are
    // removed before anything else runs. The refresh must come after that, or it would list the
    // test's printers once more.
    TextPrinters().ListSystemPrinters = nullptr;
    TextPrinters().Send = nullptr;
    TextPrinters().Check = nullptr;
    TextPrinters().Refresh();
    EasyPrintSettingsReset();
    TextDocumentTest::TearDown();
    FreeEditorPreferences();
  }
  static void EasyPrintSettingsReset() { TEasyEdit::PrintSettings() = TEasyPrintSettings{}; }
  void UseSystemPrinters(std::vector<AnsiString> Names, AnsiString Default) {
    // The names are captured by value because the hook outlives this call. It answers the list and
    // hands the default printer back through D.
    TextPrinters().ListSystemPrinters = [=](AnsiString& D) {
      D = Default;
      return Names;
    };
    // The list is kept between calls; without a refresh the old names and the old selection would
    // remain.
    TextPrinters().Refresh();
  }
  /// Answers the print options dialog: Setup fills it, Result closes it.
  static TDialogAnswer PrintOptions(TModalResult Result, std::function<void(TPrintForm&)> Setup = {}) {
    TDialogAnswer A{Result};
    // Apply is handed the dialog as a plain object. The cast holds only if the options dialog is
    // the one being asked, so this answer has to stand at its place in the script.
    A.Apply = [Setup](TObject* Dialog) {
      if (Setup) Setup(*static_cast<TPrintForm*>(Dialog));
    };
    return A;
  }
  static std::string PdfPages(const AnsiString& File) {
    const std::string Info = Output("pdfinfo '" + File + "' 2>/dev/null");
    // The label "Pages:" has six characters, so the number lies between At + 6 and the end of the
    // line: "Pages:   2" gives "2". A file that is missing or is no PDF gives an empty text.
    const size_t At = Info.find("Pages:");
    return At == std::string::npos ? "" : Trim(Info.substr(At + 6, Info.find('\n', At) - At - 6));
  }
  TMemoryOptions Store{Client};
};

TEST_F(TextPrinting, TheSystemsDefaultPrinterIsSelectedAfterThePdfFile) {
  EXPECT_EQ(TextPrinters().Names(), (std::vector<AnsiString>{TTextPrinters::cPdfPrinter, "Office", "Lab"}));
  EXPECT_EQ(TextPrinters().Selected(), 2);
  // Refreshing also moves the selection: index 2 no longer exists, and the PDF file at 0 takes
  // over.
  UseSystemPrinters({}, "");
  EXPECT_EQ(TextPrinters().Count(), 1) << "a PDF file can always be printed";
  EXPECT_EQ(TextPrinters().Selected(), 0);
}

TEST_F(TextPrinting, ATwoPagePrintoutToPdfHasItsHeaderAndPageNumbers) {
  // Index 0 is the PDF file, so the command asks for a file name instead of sending to a printer.
  TextPrinters().SetSelected(0);
  const AnsiString File = Temp.Path("out.pdf");
  {
    // The answer both accepts the save dialog and supplies its file name.
    TDialogScript Script{TDialogAnswer{mrOk, File}};
    Run(&ITextEditorCommands::Print, "");
    ASSERT_EQ(Script.Requests().size(), 1u);
    EXPECT_EQ(Script.Requests()[0].Kind, dkSave);
  }
  EXPECT_EQ(PdfPages(File), "2");
  // The lone dash sends the text to standard output, and -layout keeps what stands on one printed
  // line together.
  const std::string Text = Output("pdftotext -layout '" + File + "' - 2>/dev/null");
  EXPECT_NE(Text.find("Page 1 of 2"), std::string::npos) << Text.substr(0, 400);
  EXPECT_NE(Text.find("Page 2 of 2"), std::string::npos);
  EXPECT_NE(Text.find(GetCurrentDateString()), std::string::npos) << "the header carries the date";
  EXPECT_NE(Text.find("WriteLn('line 1');"), std::string::npos);
  EXPECT_NE(Text.find("WriteLn('line 80');"), std::string::npos);
  // The command gave the pages a header but must not leave it in the shared settings, where the
  // next job would pick it up.
  EXPECT_EQ(TEasyEdit::PrintSettings().Header, "") << "the header is the print's only";
}

TEST_F(TextPrinting, ThePrintButtonOfTheDialogPrintsOnce) {
  TextPrinters().SetSelected(0);
  const AnsiString File = Temp.Path("once.pdf");
  // Two answers in the order they are needed: the options dialog, then the save dialog. The print
  // button is pressed inside the first, which afterwards also closes with OK; that must not add a
  // second print.
  TDialogScript Script{PrintOptions(mrOk,
                                    [](TPrintForm& D) {
                                      D.LineNumbersCheck->SetChecked(true);
                                      D.PrintButtonClick(nullptr);
                                    }),
                       TDialogAnswer{mrOk, File}};
  Run(&ITextEditorCommands::Print, "ShowDialog=true");
  // Nothing pending means that both answers were used; a second print would have raised the
  // request count to three.
  EXPECT_EQ(Script.Pending(), 0u);
  EXPECT_EQ(Script.Requests().size(), 2u) << "one print: no second file asked for";
  EXPECT_EQ(PdfPages(File), "2");
  EXPECT_TRUE(EditorPreferences().PrintLineNumbers) << "the chosen options are the module's";
  EXPECT_EQ(Store.Values["TextEdit/Text Preferences"]["PrintLineNumbers"], "1") << "and stored";
}

TEST_F(TextPrinting, TheDialogShowsTheOptionsAndACancelKeepsThePrinter) {
  EditorPreferences().PrintIndent = 0.5;
  EditorPreferences().PrintHeader = false;
  // Both flags go in by reference. They start as true so that a cancel which reset them would
  // show.
  bool PrintNow = true, Selected = true;
  TDialogScript Script{PrintOptions(mrCancel, [](TPrintForm& D) {
    EXPECT_EQ(D.MarginEdit->Text(), "0.50");
    EXPECT_FALSE(D.HeaderCheck->Checked());
    EXPECT_FALSE(D.PrintSelCheck->Enabled()) << "no selection";
    EXPECT_TRUE(D.PrintSelCheck->Checked()) << "yet the state passed in";
    EXPECT_EQ(D.ChoosePrinterCombo->Text(), "Lab");
    // Index 1 is Office. The handler selects it at once, while the dialog is still open, so a
    // cancel has something to undo.
    D.ChoosePrinterCombo->SetItemIndex(1);
    D.ChoosePrinterComboChange(nullptr);
    EXPECT_EQ(TextPrinters().Selected(), 1);
  })};
  EXPECT_FALSE(ShowPrintOptions(Doc->ActivePane(), "unit.pas", false, PrintNow, Selected, EditorPreferences()));
  EXPECT_EQ(TextPrinters().Selected(), 2) << "the former printer again";
  EXPECT_TRUE(PrintNow) << "untouched on cancel";
}

TEST_F(TextPrinting, ThePrinterSetupBelongsToTheDialogWhileItRuns) {
  bool PrintNow = false, Selected = false;
  // Remembered from outside the dialog, to compare with the handle during and after the printer
  // setup.
  const HWND Former = Application->Handle();
  HWND During = 0;
  bool EnabledDuring = true;
  TDialogScript Script{PrintOptions(mrCancel, [&](TPrintForm& D) {
    {
      // An inner script answers the dialog opened from within the outer one. Its last field runs
      // while the printer setup is up, the only moment at which the swapped window and the
      // disabled dialog can be seen.
      TDialogScript Inner{TDialogAnswer{mrOk, {}, {}, {}, clBlack, -1, [&](TObject*) {
                                          During = Application->Handle();
                                          EnabledDuring = D.Enabled();
                                        }}};
      D.SetupButtonClick(nullptr);
      // A failing ASSERT leaves only this lambda, not the test; the outer dialog is still closed
      // by its answer.
      ASSERT_EQ(Inner.Requests().size(), 1u);
      EXPECT_EQ(Inner.Requests()[0].Kind, dkPrinterSetup);
    }
    EXPECT_EQ(During, D.Handle()) << "the dialog is the application's window meanwhile";
    EXPECT_FALSE(EnabledDuring);
    EXPECT_EQ(Application->Handle(), Former) << "and gives it back";
    EXPECT_TRUE(IsWindow(Former)) << "the application's own window stays";
    EXPECT_TRUE(IsWindow(D.Handle()) && D.Enabled()) << "the dialog stays, enabled again";
    // Three again, the PDF file and two printers: the list was refilled and not appended to.
    EXPECT_EQ(D.ChoosePrinterCombo->Items()->Count(), 3) << "the printers listed again";
  })};
  EXPECT_FALSE(ShowPrintOptions(Doc->ActivePane(), "unit.pas", false, PrintNow, Selected, EditorPreferences()));
}

TEST_F(TextPrinting, AMarginThatIsNoNumberIsRefusedAndKeepsTheIndent) {
  EditorPreferences().PrintIndent = 0.25;
  bool PrintNow = false, Selected = false;
  AnsiString Refusal;
  TDialogScript Script{PrintOptions(mrOk, [&](TPrintForm& D) {
    D.MarginEdit->SetText("wide");
    // The refusal is itself a dialog, so it needs a script of its own while the outer one is
    // running.
    TDialogScript Inner{TDialogAnswer{}};
    EXPECT_FALSE(D.MarginEditExit());
    // The text is copied out because the inner script ends with this lambda. The check for an
    // empty list is needed since back() on one is undefined.
    if (!Inner.Requests().empty()) Refusal = Inner.Requests().back().Text;
  })};
  // The dialog still closes with OK: the bad margin is dropped and 0.25 stays, while the other
  // options are accepted.
  ASSERT_TRUE(ShowPrintOptions(Doc->ActivePane(), "unit.pas", false, PrintNow, Selected, EditorPreferences()));
  EXPECT_EQ(Refusal, "Please enter a number");
  EXPECT_DOUBLE_EQ(EditorPreferences().PrintIndent, 0.25);
  // Closing with OK, without the print button, does not ask for a print.
  EXPECT_FALSE(PrintNow);
}

TEST_F(TextPrinting, APrinterThatRefusesTheJobIsReported) {
  std::vector<AnsiString> Sent;
  TextPrinters().Send = [&](const AnsiString& Printer, const AnsiString& File, const AnsiString&) {
    Sent.push_back(Printer);
    // The pages are counted inside the hook, while the file handed to it is sure to exist.
    EXPECT_EQ(PdfPages(File), "2") << "the printer gets the pages as a PDF file";
    // A text that is not empty refuses the job; it reappears after the colon of the message below,
    // with a full stop added.
    return AnsiString("the printer is out of paper");
  };
  TDialogScript Script{TDialogAnswer{}};
  Run(&ITextEditorCommands::Print, "");
  ASSERT_EQ(Script.Requests().size(), 1u);
  const AnsiString Shown = Script.Requests()[0].Text;
  EXPECT_EQ(Sent, std::vector<AnsiString>{"Lab"});
  EXPECT_EQ(Shown, "The printer \"Lab\" did not print the document: the printer is out of paper.");
}

TEST_F(TextPrinting, TheProgressWindowShowsThePagesWhileTheyPrint) {
  // The progress window is looked up by name among the open forms, because the print command gives
  // no access to it. Null means that it is not open.
  auto ProgressWindow = []() -> TCustomForm* {
    for (Integer I = 0; I < Screen->CustomFormCount(); ++I)
      if (Screen->CustomForms(I)->Name() == "PrintProgress") return Screen->CustomForms(I);
    return nullptr;
  };
  for (bool Shown : {true, false}) {
    SCOPED_TRACE(Shown ? "with progress" : "without");
    // The setting belongs to the pane and reaches its view only when it is applied on the next
    // line.
    Doc->ActivePane()->Preferences().ShowPrintProgress = Shown;
    Doc->ActivePane()->ApplyPreferencesToView();
    // This value remains when the hook finds no window, so both passes can be compared with a
    // definite text.
    AnsiString Seen = "none";
    // Send is a good moment to look: all pages are written and the window is still open, so its
    // label stands at the last page, 2 of 2.
    TextPrinters().Send = [&](const AnsiString&, const AnsiString&, const AnsiString& Title) {
      if (TCustomForm* F = ProgressWindow()) {
        EXPECT_TRUE(F->Visible());
        EXPECT_EQ(static_cast<TControl*>(F->FindComponent("Title"))->Caption(), Title);
        Seen = static_cast<TControl*>(F->FindComponent("Page"))->Caption();
      }
      return AnsiString();
    };
    Run(&ITextEditorCommands::Print, "");
    EXPECT_EQ(Seen, Shown ? "Printing page 2 of 2" : "none");
    EXPECT_EQ(ProgressWindow(), nullptr) << "gone once the printer has the pages";
  }
}

// Bytes that are not UTF-8, in the text and in the header, print as the Windows-1252 characters
// they stand for: every page arrives, and a failure to draw would be reported, not printed short.
TEST_F(TextPrinting, BytesThatAreNotUtf8PrintAsWindows1252Characters) {
  AnsiString Text;
  // A lone E9 followed by a blank is not valid UTF-8, and in Windows-1252 it is an e with an acute
  // accent. The control character 01 goes along in each line and must not cut the page short.
  for (int I = 1; I <= 300; ++I) Text += "  caf\xE9 \x01 line " + std::to_string(I) + "\n";
  WithText(Text);
  TextPrinters().SetSelected(0);
  const AnsiString File = Temp.Path("bytes.pdf");
  TEasyPrintSettings& Settings = TEasyEdit::PrintSettings();
  // The reference leads to the shared settings, so this header stays until TearDown resets them.
  Settings.Header = "r\xE9sum\xE9.pas";
  const TEasyPrintJob Job(Doc->Window()->Source(), Settings);
  ASSERT_TRUE(Job.SaveToPDF(File));
  // The job's own page count must agree with the finished file, or pages were lost while drawing.
  EXPECT_EQ(PdfPages(File), std::to_string(Job.PageCount()));
  const std::string Printed = Output("pdftotext -layout '" + File + "' - 2>/dev/null");
  // pdftotext answers UTF-8, where the accented letter is the two bytes C3 A9; the single byte E9
  // went in.
  EXPECT_NE(Printed.find("r\xC3\xA9sum\xC3\xA9.pas"), std::string::npos);
  EXPECT_NE(Printed.find("caf\xC3\xA9"), std::string::npos);
  EXPECT_NE(Printed.find("line 300"), std::string::npos) << "the last line";

  // A printout stopped half way writes nothing: a file of that name keeps what it had.
  ASSERT_TRUE(WriteFileAtomic(File, "an older file"));
  // The callback says before each page whether to go on. It agrees for pages 1 and 2 and stops at
  // 3, so the text must fill at least three pages, as 300 lines do.
  EXPECT_FALSE(Job.SaveToPDF(File, [](Integer Page, Integer) { return Page < 3; }));
  AnsiString Kept;
  EXPECT_TRUE(ReadFileContent(File, Kept) && Kept == "an older file");
}

// The progress window's Cancel, checked before each page, stops the printout: nothing reaches the
// printer and nobody is told of a failure.
TEST_F(TextPrinting, CancelInTheProgressWindowStopsThePrintout) {
  Doc->ActivePane()->Preferences().ShowPrintProgress = true;
  Doc->ActivePane()->ApplyPreferencesToView();
  bool Clicked = false;
  // Check is used as a point in time: the progress window is already open and no page has been
  // written.
  TextPrinters().Check = [&](const AnsiString&) {
    for (Integer I = 0; I < Screen->CustomFormCount(); ++I)
      if (Screen->CustomForms(I)->Name() == "PrintProgress") {
        auto* Cancel = static_cast<TWinControl*>(Screen->CustomForms(I)->FindComponent("CancelButton"));
        // The click is posted, not sent, so it waits in the queue until the printing code handles
        // messages, as a user's click would. The point 5, 5 counts from the button's own corner.
        PostMessage(Cancel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessage(Cancel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Clicked = true;
      }
    // The printer accepts the job, so only the cancel can be what stops it.
    return AnsiString();
  };
  bool Sent = false;
  TextPrinters().Send = [&](const AnsiString&, const AnsiString&, const AnsiString&) {
    Sent = true;
    return AnsiString();
  };
  // The script has no answers, and the test expects no dialog to ask for one.
  TDialogScript Script;
  Run(&ITextEditorCommands::Print, "");
  // Guards the test itself: had the progress window not been found, nothing would have been
  // clicked.
  EXPECT_TRUE(Clicked);
  EXPECT_FALSE(Sent);
  EXPECT_TRUE(Script.Requests().empty()) << "a cancelled printout is no failure";
}

// A printer that says it takes no jobs is told so before the pages are laid out.
TEST_F(TextPrinting, APrinterThatTakesNoJobsIsToldBeforeThePagesAreLaidOut) {
  TextPrinters().Check = [](const AnsiString& Printer) {
    // Only the selected printer refuses, which shows that Check is asked about the right one.
    return Printer == "Lab" ? AnsiString("it is not accepting jobs") : AnsiString();
  };
  Integer Written = 0;
  AnsiString Error;
  // The first argument writes the pages. It would succeed if called, so the false result comes
  // from Check alone, and the reason comes back in Error instead of a dialog.
  EXPECT_FALSE(TextPrinters().PrintPages(
      [&](std::string_view, const auto&) {
        ++Written;
        return true;
      },
      "Job", false, Error));
  EXPECT_EQ(Written, 0);
  EXPECT_EQ(Error, "The printer \"Lab\" did not print the document: it is not accepting jobs.");
}

TEST_F(TextPrinting, APrinterTheSystemDoesNotKnowIsReportedByThePrintService) {
  // No Send hook is set here, so the job really goes to the system's print service, which has to
  // reject the name.
  UseSystemPrinters({"No such printer here"}, "No such printer here");
  TDialogScript Script{TDialogAnswer{}};
  Run(&ITextEditorCommands::Print, "");
  ASSERT_EQ(Script.Requests().size(), 1u);
  const AnsiString Shown = Script.Requests()[0].Text;
  EXPECT_TRUE(Shown.starts_with("The printer \"No such printer here\" did not print the document: ")) << Shown;
  // The wording differs between systems, so only its presence is checked: the fixed beginning has
  // 63 characters, and more than 70 in all leaves at least eight for the reason and the full stop.
  EXPECT_GT(Shown.size(), 70u) << "with the service's reason";
}

/// A rich edit on a form of its own: a large bold red heading, a paragraph long enough to wrap,
/// an italic one, and then numbered paragraphs enough for several pages.
struct TRichEditToPrint {
  TRichEditToPrint() {
    Form->SetBounds(10, 10, 300, 200);
    Edit->SetParent(Form.get());
    Edit->SetBounds(0, 0, 280, 180);
    AnsiString Text = "Heading\n";
    for (int I = 1; I <= 60; ++I) Text += "word" + std::to_string(I) + " ";
    Text += "\nSlanted words\n";
    for (int I = 1; I <= 150; ++I) Text += "Paragraph " + std::to_string(I) + "\n";
    Edit->SetText(Text);
    // The first seven characters are the word Heading, without its line break.
    Style(0, 7, [](TTextAttributes* A) {
      A->SetSize(20);
      A->SetStyle({fsBold});
      A->SetColor(clRed);
    });
    // "Slanted words" has 13 characters; its start is searched for because the long paragraph
    // before it has no round length.
    Style(Integer(Text.find("Slanted")), 13, [](TTextAttributes* A) { A->SetStyle({fsItalic}); });
  }
  // Attributes apply to the current selection, so the range is selected first, changed, and then
  // the selection is collapsed so that none is left when the edit prints.
  void Style(Integer Start, Integer Length, void (*Change)(TTextAttributes*)) {
    Edit->SetSelStart(Start);
    Edit->SetSelLength(Length);
    Change(Edit->SelAttributes());
    Edit->SetSelLength(0);
  }
  // Declared before Edit, since members are initialised in this order and the edit needs its form
  // as owner. The form deletes the edit, which is why a plain pointer is enough below.
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(Application, 0);
  TRichEdit* Edit = new TRichEdit(Form.get());
};

/// Whether the pieces appear in Text in this order, blanks and line breaks aside.
bool InOrder(const std::string& Text, const std::vector<std::string>& Pieces) {
  // Blanks are dropped because a PDF's text may break or space words differently from the source.
  // The pieces must therefore contain none either, as in "Slantedwords".
  std::string Dense;
  // The cast matters for bytes above 127: isspace is undefined for negative values.
  for (char C : Text)
    if (!std::isspace(static_cast<unsigned char>(C))) Dense += C;
  size_t At = 0;
  for (const std::string& P : Pieces) {
    // Each search starts after the previous hit, so a piece that occurs only earlier in the text
    // counts as missing.
    At = Dense.find(P, At);
    if (At == std::string::npos) return false;
    At += P.size();
  }
  return true;
}

// A rich edit prints on the selected printer as a job of its own title, without a dialog: every
// paragraph arrives, in order, the long one wrapped inside the page, over as many pages as they
// take, in the edit's own fonts.
TEST_F(TextPrinting, ARichEditPrintsItsParagraphsInOrderOverItsPages) {
  // The rich edit prints through this hook, which is set for the length of the test only.
  TScopedHooks Guard(&TUiHooks::PrintRichEdit, &PrintRichEdit);
  TRichEditToPrint Rich;
  const AnsiString Copy = Temp.Path("rich.pdf");
  std::vector<AnsiString> Jobs;
  TextPrinters().Send = [&](const AnsiString& Printer, const AnsiString& File, const AnsiString& Title) {
    Jobs.push_back(Printer + ": " + Title);
    // The file is copied because it is the printing code's own and may not outlive the hook.
    // copy_file throws when the target exists, so a second job would not go unnoticed.
    std::filesystem::copy_file(File.c_str(), Copy.c_str());
    return AnsiString();
  };
  TDialogScript NoDialog;
  Rich.Edit->Print("Quarterly report");
  EXPECT_TRUE(NoDialog.Requests().empty());
  EXPECT_EQ(Jobs, std::vector<AnsiString>{"Lab: Quarterly report"});
  // The leading zero keeps stoi from throwing when no page count was found: an empty answer
  // becomes 0, and 5 becomes 05, still five.
  EXPECT_GE(std::stoi("0" + PdfPages(Copy)), 2) << "150 paragraphs take more than a page";
  const std::string Text = Output("pdftotext '" + Copy + "' - 2>/dev/null");
  std::vector<std::string> Order{"Heading", "word1", "word30", "word60", "Slantedwords"};
  for (int I = 1; I <= 150; ++I) Order.push_back("Paragraph" + std::to_string(I));
  EXPECT_TRUE(InOrder(Text, Order)) << Text.substr(0, 600);
  // The long paragraph is wrapped inside the page: its first and last words are on other lines.
  const std::string Laid = Output("pdftotext -layout '" + Copy + "' - 2>/dev/null");
  // The blank after word1 keeps the search from stopping at word10 or a later word.
  const size_t First = Laid.find("word1 "), Last = Laid.find("word60");
  ASSERT_NE(First, std::string::npos);
  ASSERT_NE(Last, std::string::npos);
  EXPECT_NE(Laid.substr(First, Last - First).find('\n'), std::string::npos);
  EXPECT_NE(Output("pdfinfo '" + Copy + "' 2>/dev/null").find("Quarterly report"), std::string::npos);
  const std::string Fonts = Output("pdffonts '" + Copy + "' 2>/dev/null");
  EXPECT_NE(Fonts.find("Bold"), std::string::npos) << Fonts;
  // Which of the two names a slanted face carries depends on the font the system supplies.
  EXPECT_TRUE(Fonts.find("Oblique") != std::string::npos || Fonts.find("Italic") != std::string::npos) << Fonts;
}

// A printer that refuses the job is the caller's to hear of: the print raises with the reason,
// and nothing is shown.
TEST_F(TextPrinting, ARichEditWhosePrinterRefusesRaisesTheReason) {
  TScopedHooks Guard(&TUiHooks::PrintRichEdit, &PrintRichEdit);
  TRichEditToPrint Rich;
  TextPrinters().Send = [](const AnsiString&, const AnsiString&, const AnsiString&) {
    return AnsiString("the printer is out of paper");
  };
  TDialogScript NoDialog;
  try {
    Rich.Edit->Print("Job");
    // Reached only if Print returns normally, which would mean that the refusal was swallowed.
    ADD_FAILURE() << "a refused job passed for printed";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "The printer \"Lab\" did not print the document: the printer is out of paper.");
  }
  EXPECT_TRUE(NoDialog.Requests().empty());
}

TEST_F(TextPrinting, TheFaderSetsTheMaskLevelBetweenItsEnds) {
  TTextWindow* Window = Doc->Window();
  TTextFaderControl* Fader = ShowFader(Window);
  EXPECT_EQ(Fader->TeThemeTrackBar1->Position(), 75) << "the window's level";
  EXPECT_EQ(Fader->Width(), 90);
  EXPECT_EQ(Fader->Height(), 180);
  // Both ends are tried with values outside the range: 0 is raised to 10, and 500 is lowered to
  // 100.
  Fader->TeThemeTrackBar1->SetPosition(0);
  EXPECT_EQ(Window->MaskLevel, 10);
  Fader->TeThemeTrackBar1->SetPosition(500);
  EXPECT_EQ(Window->MaskLevel, 100);
  Fader->Close();
  // Handles the messages left by the close before the fixture tears down.
  Pump();
}

TEST_F(TextPrinting, OpeningAnOpenDocumentAtAPositionShowsItWithTheHistoryOff) {
  TFakeINavigationSystem Navigation;
  Client.Results.GetNavigationSystem = &Navigation;
  Client.Results.IsDocumentOpen = -1;
  Client.Results.GetDocumentByPath =
      ComPtr<IServerDocument>(static_cast<IServerDocument*>(static_cast<TServerDocument*>(Doc.Get())));
  OpenTextDocumentAtPosition(Path, {4, 60}, true);
  EXPECT_EQ(Client.FakeJournal().Count("OpenDocument"), 0u) << "not opened again";
  EXPECT_EQ(Client.FakeJournal().Count("ShowDocument"), 1u);
  // Switched off once and on once: the jump is kept out of the history, and later ones are
  // recorded again.
  EXPECT_EQ(Navigation.FakeJournal().Count("DisableHistory"), 1u);
  EXPECT_EQ(Navigation.FakeJournal().Count("EnableHistory"), 1u);
  EXPECT_EQ(Source().Caret(), (TPoint{4, 60}));
  // The client would otherwise keep a reference to the document, and below a pointer to a local
  // object, beyond the end of this test.
  Client.Results.GetDocumentByPath = nullptr;
  Client.Results.GetNavigationSystem = nullptr;
}

TEST_F(TextPrinting, PreviewOptionsChooseThePaperAndTheOrientation) {
  // Names are read without regard to case, orientation 2 is landscape and 1 portrait, and a paper
  // outside the known ones becomes epOther. The last row follows B5, so its paper shows that a
  // missing size falls back to the locale's and not to the previous one; an unreadable orientation
  // gives portrait.
  struct {
    const char* Options;
    TEasyPaper Paper;
    TEasyOrientation Orientation;
  } Cases[] = {
      {"PaperSize=a3", epA3, orPortrait},
      {"PaperSize=EnvelopeDL|Orientation=2", epEnvelopeDL, orLandscape},
      {"PaperSize=B5|Orientation=1", epOther, orPortrait},
      {"Orientation=x", CurrentLocaleIsUS() ? epLetter : epA4, orPortrait},
  };
  ITextPrintPreview& Preview = *Doc;
  for (const auto& C : Cases) {
    ASSERT_EQ(Preview.PreparePreview(Utf8ToWide(C.Options)), S_OK);
    EXPECT_EQ(TEasyEdit::PrintSettings().Paper, C.Paper) << C.Options;
    EXPECT_EQ(TEasyEdit::PrintSettings().Orientation, C.Orientation) << C.Options;
    // Each preparation is ended before the next, so no row works on the preview of another.
    ASSERT_EQ(Preview.EndPreview(), S_OK);
  }
}

TEST_F(TextPrinting, AnEmptyPreviewOptionStringKeepsTheLastOptionsButPrinterFontAndProgress) {
  TEasyPrintSettings& S = TEasyEdit::PrintSettings();
  S.Scope = pscSelection;
  // Two options that should survive and two that should not, set together to show that only the
  // latter are removed.
  S.Options = {peLineNumbers, peUsePrinterFont, peShowProgress, peHeader};
  ITextPrintPreview& Preview = *Doc;
  Integer Pages = 0;
  EXPECT_NE(Preview.GetPageCount(&Pages), S_OK) << "nothing prepared yet";
  ASSERT_EQ(Preview.PreparePreview(u""), S_OK);
  EXPECT_EQ(S.Scope, pscSelection);
  EXPECT_EQ(S.Options, (TPrintOptions{peLineNumbers, peHeader}));
  EXPECT_EQ(S.Header, Path) << "the document's file heads the pages";
  // A string with content replaces the options instead of adding to them: line numbers and header,
  // both on until now, are gone and only colour remains.
  ASSERT_EQ(Preview.PreparePreview(u"Header=false|PrintSelected=TRUE|LineNumbers=no|UseColor=True"), S_OK);
  EXPECT_EQ(S.Options, (TPrintOptions{peInColour}));
  ASSERT_EQ(Preview.GetPageCount(&Pages), S_OK);
  // Nothing is selected in the document, and the count covers the whole text of 80 lines.
  EXPECT_EQ(Pages, 2);
  ASSERT_EQ(Preview.EndPreview(), S_OK);
  EXPECT_NE(Preview.GetPageCount(&Pages), S_OK) << "nothing after the end";
  EXPECT_NE(Preview.DrawPage(0, 0), S_OK);
}

/// The host's preview image: a bitmap of A4's proportions the document draws on.
class TPreviewSurface {
public:
  TPreviewSurface() {
    DC = CreateCompatibleDC(0);
    // One pixel for each millimetre of an A4 sheet, 210 by 297.
    Bitmap = CreateCompatibleBitmap(0, 210, 297);
    Old = SelectObject(DC, Bitmap);
    // The document gets this memory context whatever size it asks for. The lambda holds the
    // surface's address, so the surface must stay where it was built.
    Image.On.InitializeFullsizeDrawing = [this](Integer, Integer) { return DC; };
  }
  ~TPreviewSurface() {
    // A bitmap cannot be deleted while it is selected into a context, so the former one is put
    // back first.
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
  /// Pixels that are not white.
  /// The colour of a pixel, without the surface's alpha.
  COLORREF At(int X, int Y) { return GetPixel(DC, X, Y) & 0xFFFFFF; }
  /// Pixels that are not white.
  int Ink() {
    // Looks at all 62370 pixels, so a part of the sheet that was left unpainted and is not white
    // counts as well as the text.
    int N = 0;
    for (int Y = 0; Y < 297; ++Y)
      for (int X = 0; X < 210; ++X) N += At(X, Y) != RGB(255, 255, 255);
    return N;
  }
  TFakeIPreviewImage Image;
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
};

TEST_F(TextPrinting, TheDocumentPreviewIsItsFirstPageOnAWhiteSheet) {
  for (const char* Text : {"", "procedure Run;\nbegin\n  ShowMessage('Hello');\nend;\n"}) {
    Source().SetText(Text);
    // A new surface for each text, so that ink from one pass cannot be counted in the other.
    TPreviewSurface Surface;
    Boolean Result = false;
    ASSERT_EQ(Doc->GenerateDocumentPreview(&Surface.Image, &Result), S_OK);
    EXPECT_TRUE(Result);
    EXPECT_EQ(Surface.Image.FakeJournal().Count("FinalizeFullsizeDrawing"), 1u);
    // A point in the corner lies in the margin, where no text can cover it.
    EXPECT_EQ(Surface.At(2, 2), RGB(255, 255, 255)) << "a white sheet";
    // A low bound instead of an exact count, since fonts and smoothing change the number of
    // pixels.
    if (*Text) EXPECT_GT(Surface.Ink(), 20) << "the text is drawn";
    else EXPECT_EQ(Surface.Ink(), 0) << "no lines: a white page";
  }
}

}  // namespace
}  // namespace qw::test
