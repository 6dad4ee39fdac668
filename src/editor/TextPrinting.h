// Printing of the text editor: the printers it prints to (a PDF file, then the system's printers
// through CUPS), the "Print Options" dialog an editor pane shows before printing, the fader that
// sets an editor window's mask level, and opening a document with its caret at a position.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "server/ModuleForms.h"

namespace qw {

class TCustomRichEdit;
class TEasyEditSource;
class TEasyPrintSettings;
class TTextEditorPreferences;
class TTextView;
class TTextWindow;
class TXPBitBtn;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPGroupBox;
class TXPLabel;
class TXPTrackBar;
class TPanel;

/// The printers the editor prints to, in order: "PDF file" (always there), then the system's
/// printers. The selected one is the system's default printer when there is one.
class TTextPrinters {
public:
  static constexpr const char* cPdfPrinter = "PDF file";

  Integer Count();
  AnsiString Name(Integer Index);
  std::vector<AnsiString> Names();
  Integer Selected();
  void SetSelected(Integer Index);
  /// Reads the system's printers again.
  void Refresh();
  /// Prints the source's text laid out by the settings on the selected printer: a PDF file asks
  /// for its name first, a system printer is asked whether it takes jobs; the pages are laid out
  /// only then. False when the user cancelled or the printer refused the job (the user has been
  /// told why). With ShowProgress a small window ("PrintProgress") tells which page is printing
  /// until the printer has the pages, and its Cancel stops the printout between pages.
  bool Print(TEasyEditSource* Source, const TEasyPrintSettings& Settings, const AnsiString& Title,
             bool ShowProgress = false);
  /// Writes pages into a PDF file, asking Progress (when given) before each page, one-based, and
  /// stopping when it answers false; false when it stopped or the file cannot be written.
  using TPdfWriter =
      std::function<bool(std::string_view FileName, const std::function<bool(Integer Page, Integer Count)>& Progress)>;
  /// Print for any pages, which Write puts in a PDF file, without telling the user of a failure:
  /// false with an empty Error when the user cancelled, with the reason in Error when the pages
  /// could not be printed.
  bool PrintPages(const TPdfWriter& Write, const AnsiString& Title, bool ShowProgress, AnsiString& Error);

  /// Where the system's printers come from, whether one takes jobs now and how a PDF file
  /// reaches one; CUPS unless replaced. Check answers an empty text when the printer takes jobs
  /// (or the system cannot say), else why not; Send an empty text when the printer took the
  /// file, else what went wrong.
  std::function<std::vector<AnsiString>(AnsiString& Default)> ListSystemPrinters;
  std::function<AnsiString(const AnsiString& Printer)> Check;
  std::function<AnsiString(const AnsiString& Printer, const AnsiString& PdfFile, const AnsiString& Title)> Send;

private:
  void Read();
  std::vector<AnsiString> FNames;
  Integer FSelected = 0;
  bool FRead = false;
};

/// The module's printers.
TTextPrinters& TextPrinters();

/// Prints a rich edit on the selected printer as the job Title, asking nothing (but the name of the
/// file when the printer is the PDF file): its text in its fonts, colours and alignment, wrapped
/// at blanks, on pages of the module's paper inside the print margins (or inside the edit's
/// PageRect, in points, when it has one), a new page where one is full. Raises when the printer
/// cannot take the job. The class library's PrintRichEdit hook while the text editor runs.
void PrintRichEdit(TCustomRichEdit* Edit, const AnsiString& Title);

/// The "Print Options" dialog.
class TPrintForm : public TServerDialog {
  QW_CLASS(TPrintForm, TServerDialog)
public:
  explicit TPrintForm(TComponent* AOwner);

  void PrintButtonClick(TObject* Sender);
  /// False, after the error box, when the margin is not a number.
  bool MarginEditExit(TObject* Sender = nullptr);
  void ChoosePrinterComboChange(TObject* Sender);
  void SetupButtonClick(TObject* Sender);
  void FillPrinters();

  TXPBitBtn *CancelButton, *OkButton, *PrintButton;
  TXPGroupBox *FileToPrintGroup, *OptionsGroup, *ChoosePrinterGroup;
  TXPLabel* lblFileName;
  TXPCheckBox *PrintSelCheck, *HeaderCheck, *LineNumbersCheck, *SyntaxPrintCheck, *WrapLinesCheck, *UseColorCheck,
      *ShowPrintProgress;
  TXPLabel* Label1;
  TXPEdit* MarginEdit;
  TXPComboBox* ChoosePrinterCombo;
  TXPBitBtn* SetupButton;

  TTextEditorPreferences* Preferences = nullptr;
  bool PrintSelected = false;
  AnsiString Title;
  bool PrintNow = false;
  bool HasSelection = false;
};

/// Shows the print options for Pane; true (with the choices in Preferences, PrintNow and
/// PrintSelected) when the user pressed OK or Print. Cancel selects the former printer again.
bool ShowPrintOptions(TTextView* Pane, const AnsiString& Title, bool HasSelection, bool& PrintNow, bool& PrintSelected,
                      TTextEditorPreferences& Preferences);

/// The pop-up track bar that sets a window's mask level.
class TTextFaderControl : public TForm {
  QW_CLASS(TTextFaderControl, TForm)
public:
  TTextFaderControl(TComponent* AOwner, TTextWindow* Window);
  void TrackBarChange(TObject* Sender);
  TPanel *Panel1, *Panel2;
  TXPTrackBar* TeThemeTrackBar1;
  TTextWindow* Window;

protected:
  void WMActivate(TMessage& Message);
  void FormClose(TObject* Sender, TCloseAction& Action);
};

/// Shows the fader for Window with its bottom right corner at the mouse.
TTextFaderControl* ShowFader(TTextWindow* Window);

/// Opens (or finds) the document of FileName, shows it and puts its caret at Position (column,
/// line, zero-based), centred when asked; nothing when the host cannot open the file.
void OpenTextDocumentAtPosition(const AnsiString& FileName, TPoint Position, bool Center);

}  // namespace qw
