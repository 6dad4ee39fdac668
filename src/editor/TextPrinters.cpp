// The printers of the text editor: a PDF file, and the system's printers through CUPS, which get
// the pages as a PDF file.
#include "editor/TextPrinting.h"

#include <filesystem>
#include <optional>

#include "base/Strings.h"
#include "components/editor/Print.h"
#include "runtime/Dialogs.h"
#include "runtime/System.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/SystemPrinters.h"

namespace qw {

namespace {

/// The print-progress window: the title, "Printing page N of M", a bar and Cancel, repainted
/// for each page. Between pages it takes its own messages only (the pages are written without
/// returning to the message loop, and no other window may change the document meanwhile), so
/// Cancel, or Escape, stops the printout.
class TPrintProgress {
public:
  TPrintProgress(const AnsiString& Title, bool Shown) {
    if (!Shown) return;
    FForm.reset(new TForm(nullptr, 0));
    FForm->SetName("PrintProgress");
    FForm->SetCaption("Printing");
    FForm->SetBorderStyle(bsDialog);
    FForm->SetPosition(poScreenCenter);
    FForm->SetClientWidth(320);
    FForm->SetClientHeight(116);
    auto* Name = new TLabel(FForm.get());
    Name->SetName("Title");
    Name->SetParent(FForm.get());
    Name->SetBounds(12, 10, 296, 16);
    Name->SetCaption(Title);
    FPage = new TLabel(FForm.get());
    FPage->SetName("Page");
    FPage->SetParent(FForm.get());
    FPage->SetBounds(12, 30, 296, 16);
    FBar = new TProgressBar(FForm.get());
    FBar->SetName("Bar");
    FBar->SetParent(FForm.get());
    FBar->SetBounds(12, 54, 296, 18);
    auto* Cancel = new TButton(FForm.get());
    Cancel->SetName("CancelButton");
    Cancel->SetParent(FForm.get());
    Cancel->SetCaption("Cancel");
    Cancel->SetBounds(233, 82, 75, 25);
    Cancel->OnClick = TNotifyEvent(&TPrintProgress::CancelClick, this);
    FForm->Show();
    FForm->Update();
  }
  /// Shows the page about to print; false once the user cancelled.
  bool Page(Integer Page, Integer Count) {
    if (!FForm) return true;
    TakeMessages();
    if (FCancelled) return false;
    FPage->SetCaption("Printing page " + std::to_string(Page) + " of " + std::to_string(Count));
    FBar->SetMax(Count);
    FBar->SetPosition(Page);
    FForm->Update();
    return true;
  }
  bool Cancelled() const { return FCancelled; }

private:
  void CancelClick(TObject*) { FCancelled = true; }
  void TakeMessages() {
    MSG M;
    while (FForm->HandleAllocated() && PeekMessage(&M, FForm->Handle(), 0, 0, PM_REMOVE)) {
      if (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE) FCancelled = true;
      TranslateMessage(&M);
      DispatchMessage(&M);
    }
  }

  std::unique_ptr<TForm> FForm;
  TLabel* FPage = nullptr;
  TProgressBar* FBar = nullptr;
  bool FCancelled = false;
};

}  // namespace

TTextPrinters& TextPrinters() {
  static TTextPrinters Printers;
  return Printers;
}

void TTextPrinters::Read() {
  if (FRead) return;
  Refresh();
}

void TTextPrinters::Refresh() {
  AnsiString Default;
  std::vector<AnsiString> System = ListSystemPrinters ? ListSystemPrinters(Default) : SystemPrinters(Default);
  FNames.assign(1, cPdfPrinter);
  FNames.insert(FNames.end(), System.begin(), System.end());
  FSelected = 0;
  for (size_t I = 1; I < FNames.size(); ++I)
    if (FNames[I] == Default) FSelected = Integer(I);
  FRead = true;
}

Integer TTextPrinters::Count() {
  Read();
  return Integer(FNames.size());
}

AnsiString TTextPrinters::Name(Integer Index) {
  Read();
  return Index >= 0 && Index < Integer(FNames.size()) ? FNames[size_t(Index)] : AnsiString();
}

std::vector<AnsiString> TTextPrinters::Names() {
  Read();
  return FNames;
}

Integer TTextPrinters::Selected() {
  Read();
  return FSelected;
}

void TTextPrinters::SetSelected(Integer Index) {
  Read();
  if (Index >= 0 && Index < Integer(FNames.size())) FSelected = Index;
}

bool TTextPrinters::Print(TEasyEditSource* Source, const TEasyPrintSettings& Settings, const AnsiString& Title,
                          bool ShowProgress) {
  AnsiString Error;
  const bool Printed = PrintPages(
      [&](std::string_view File, const auto& Progress) {
        // Laid out only once the printer is known and said it takes the job.
        const TEasyPrintJob Job(Source, Settings);
        return Job.SaveToPDF(File, Progress);
      },
      Title, ShowProgress, Error);
  if (!Error.empty()) ShowError(Error);
  return Printed;
}

bool TTextPrinters::PrintPages(const TPdfWriter& Write, const AnsiString& Title, bool ShowProgress, AnsiString& Error) {
  Read();
  Error.clear();
  std::optional<TPrintProgress> Progress;
  auto Pages = [&](Integer Page, Integer Count) { return Progress->Page(Page, Count); };
  if (FSelected == 0) {
    TSaveDialog Dialog(nullptr);
    Dialog.SetTitle("Print to PDF File");
    Dialog.SetFilter("PDF Files (*.pdf)|*.pdf|All Files|*.*");
    Dialog.SetDefaultExt("pdf");
    if (!Dialog.Execute()) return false;
    Progress.emplace(Title, ShowProgress);
    if (Write(Dialog.FileName(), Pages)) return true;
    if (!Progress->Cancelled()) Error = "Cannot write the file \"" + Dialog.FileName() + "\".";
    return false;
  }
  const AnsiString Printer = FNames[size_t(FSelected)];
  Progress.emplace(Title, ShowProgress);
  // A printer that says it takes no jobs is told so before the pages are laid out.
  Error = (Check ? Check : CheckSystemPrinter)(Printer);
  bool Cancelled = false;
  if (Error.empty()) {
    const AnsiString File = GetTemporaryFileName();
    if (Write(File, Pages)) Error = Send ? Send(Printer, File, Title) : SendToSystemPrinter(Printer, File, Title);
    else if (!(Cancelled = Progress->Cancelled())) Error = "the pages could not be written to \"" + File + "\"";
    Progress.reset();
    std::error_code Ignored;
    std::filesystem::remove(File, Ignored);
  }
  if (Error.empty()) return !Cancelled;
  Error = "The printer \"" + Printer + "\" did not print the document: " + Error + ".";
  return false;
}

}  // namespace qw
