// The page set-up dialog: the paper of the current printer and four margins, answered through the
// dialog service or shown as our own form.
#include <cmath>

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Format.h"
#include "base/Strings.h"
#include "ui/DialogKit.h"
#include "ui/Dialogs.h"
#include "ui/Printers.h"

namespace qw {

using namespace dialogkit;

QW_PUBLISHED(
    TPageSetupDialog, "Dialogs",
    Property("MinMarginLeft", &TPageSetupDialog::MinMarginLeft, &TPageSetupDialog::SetMinMarginLeft).Default(0),
    Property("MinMarginTop", &TPageSetupDialog::MinMarginTop, &TPageSetupDialog::SetMinMarginTop).Default(0),
    Property("MinMarginRight", &TPageSetupDialog::MinMarginRight, &TPageSetupDialog::SetMinMarginRight).Default(0),
    Property("MinMarginBottom", &TPageSetupDialog::MinMarginBottom, &TPageSetupDialog::SetMinMarginBottom)
        .Default(0),
    Property("MarginLeft", &TPageSetupDialog::MarginLeft, &TPageSetupDialog::SetMarginLeft).Default(0),
    Property("MarginTop", &TPageSetupDialog::MarginTop, &TPageSetupDialog::SetMarginTop).Default(0),
    Property("MarginRight", &TPageSetupDialog::MarginRight, &TPageSetupDialog::SetMarginRight).Default(0),
    Property("MarginBottom", &TPageSetupDialog::MarginBottom, &TPageSetupDialog::SetMarginBottom).Default(0),
    Property("Options", &TPageSetupDialog::Options, &TPageSetupDialog::SetOptions)
        .Default(TPageSetupDialogOptions{psoDefaultMinMargins}),
    Property("PageWidth", &TPageSetupDialog::PageWidth, &TPageSetupDialog::SetPageWidth).Default(0),
    Property("PageHeight", &TPageSetupDialog::PageHeight, &TPageSetupDialog::SetPageHeight).Default(0),
    Property("Units", &TPageSetupDialog::Units, &TPageSetupDialog::SetUnits).Default(pmDefault),
    Event("BeforePaint", &TPageSetupDialog::BeforePaint))

namespace {

// The platform's page set-up flags.
constexpr Cardinal PSD_MINMARGINS = 0x1, PSD_MARGINS = 0x2, PSD_INTHOUSANDTHSOFINCHES = 0x4,
                   PSD_INHUNDREDTHSOFMILLIMETERS = 0x8, PSD_DISABLEMARGINS = 0x10, PSD_DISABLEPRINTER = 0x20,
                   PSD_NOWARNING = 0x80, PSD_DISABLEORIENTATION = 0x100, PSD_DISABLEPAPER = 0x200,
                   PSD_SHOWHELP = 0x800, PSD_DISABLEPAGEPAINTING = 0x80000, PSD_NONETWORKBUTTON = 0x200000;

// Short side first, then long side; ReadDefaults picks between them with the orientation as the
// index.
constexpr double cPaperMm[2] = {210, 297};  // the printer's paper: A4
constexpr double cDefaultMarginMm = 25;

/// Millimetres in the dialog's units: hundredths of a millimetre, or thousandths of an inch.
Integer InUnits(double Mm, TPageMeasureUnits Units) {
  return Integer(std::lround(Units == pmInches ? Mm / 25.4 * 1000 : Mm * 100));
}

}  // namespace

TPageSetupDialog::TPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

// In portrait Landscape is 0, so the width is 210 mm and the height 297 mm; in landscape the
// indexes swap. Margins already set survive only when psoMargins is among the options; otherwise
// all four become 25 mm. The result is always true.
bool TPageSetupDialog::ReadDefaults() {
  bool Landscape = Printer()->Orientation() == poLandscape;
  FPageWidth = InUnits(cPaperMm[Landscape], FUnits);
  FPageHeight = InUnits(cPaperMm[!Landscape], FUnits);
  Integer Margin = InUnits(cDefaultMarginMm, FUnits);
  if (!FOptions.Contains(psoMargins)) FMargins = {Margin, Margin, Margin, Margin};
  return true;
}

// Rebuilds the platform record from the properties, starting from an empty one so that nothing
// stays from an earlier call. Changes made to FRec itself are lost the next time this runs.
void TPageSetupDialog::FillRecord() {
  FRec = TPageSetupDlg{};
  Cardinal Flags = FUnits == pmInches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
  constexpr std::pair<TPageSetupDialogOption, Cardinal> cFlags[] = {
      {psoMinMargins, PSD_MINMARGINS},
      {psoMargins, PSD_MARGINS},
      {psoDisableMargins, PSD_DISABLEMARGINS},
      {psoDisablePrinter, PSD_DISABLEPRINTER},
      {psoDisableOrientation, PSD_DISABLEORIENTATION},
      {psoDisablePaper, PSD_DISABLEPAPER},
      {psoShowHelp, PSD_SHOWHELP},
      {psoDisablePagePainting, PSD_DISABLEPAGEPAINTING},
      {psoNoNetworkButton, PSD_NONETWORKBUTTON}};
  for (auto [Option, Bit] : cFlags)
    if (FOptions.Contains(Option)) Flags |= Bit;
  // This option works the other way round: the flag is set when psoWarning is absent, so it cannot
  // go in the table above.
  if (!FOptions.Contains(psoWarning)) Flags |= PSD_NOWARNING;
  FRec.Flags = Flags;
  FRec.ptPaperSize = {FPageWidth, FPageHeight};
  FRec.rtMinMargin = FMinMargins;
  FRec.rtMargin = FMargins;
}

// Reads the defaults without showing a dialog. The record is filled second, so that it holds the
// page size and margins just read.
bool TPageSetupDialog::GetDefaults() {
  bool Result = ReadDefaults();
  FillRecord();
  return Result;
}

bool TPageSetupDialog::Execute() {
  // A page size with either side still 0 counts as not set. The defaults are read before DoShow,
  // so its handlers find a size in place.
  if (!FPageWidth || !FPageHeight) ReadDefaults();
  DoShow();
  // Runs on every way out from here, including cancel and exceptions. The record is filled before
  // DoClose, so code run on closing sees the final margins. As it is declared before the form, it
  // runs after the form has been destroyed.
  TScopeExit Closing([this] {
    FillRecord();
    DoClose();
  });
  TDialogAnswer A;
  // When the dialog service answers, no form is built. Apply changes this dialog's properties
  // directly, and the closing step then copies them into the record.
  if (DialogServiceAnswer({dkPageSetup, "Page Setup", ""}, "Page setup dialog", A)) {
    if (A.Apply) A.Apply(this);
    return A.Result == mrOk;
  }
  AnsiString Unit = FUnits == pmInches ? "in" : "mm";
  // Stored units per displayed unit: a page width of 21000 shows as 210 mm, and a margin of 500 in
  // inches shows as 0.5.
  double Scale = FUnits == pmInches ? 1000.0 : 100.0;
  std::unique_ptr<TForm> Form(NewDialogForm("Page Setup", 300, 170));
  PutLabel(Form.get(), 8, 10,
           "Paper: " + FormatFloat("0.##", FPageWidth / Scale) + " x " + FormatFloat("0.##", FPageHeight / Scale) +
               " " + Unit);
  struct TMarginBox {
    const char* Caption;
    Integer* Value;
    TEdit* Edit = nullptr;
  };
  // Each box points at the margin it edits, so one loop fills the edits and another writes them
  // back. The order sets the layout: left and right share the first row, top and bottom the
  // second.
  TMarginBox Boxes[] = {{"&Left:", &FMargins.Left},
                        {"&Right:", &FMargins.Right},
                        {"&Top:", &FMargins.Top},
                        {"&Bottom:", &FMargins.Bottom}};
  for (size_t I = 0; I < 4; ++I) {
    // Columns are 145 apart and rows 30 apart; the fourth box, index 3, lands at X 153, Y 70.
    Integer X = 8 + Integer(I % 2) * 145, Y = 40 + Integer(I / 2) * 30;
    Boxes[I].Edit = Put<TEdit>(Form.get(), X + 55, Y, 60, 21);
    Boxes[I].Edit->SetText(FormatFloat("0.##", *Boxes[I].Value / Scale));
    Boxes[I].Edit->SetEnabled(!FOptions.Contains(psoDisableMargins));
    PutLabel(Form.get(), X, Y + 4, Boxes[I].Caption, Boxes[I].Edit);
  }
  PutButton(Form.get(), 136, 136, "OK", mrOk, "OKButton", true);
  PutButton(Form.get(), 217, 136, "Cancel", mrCancel, "CancelButton", false, true);
  // The margins are written only below this line, so cancelling leaves them as they were.
  if (Form->ShowModal() != mrOk) return false;
  for (const TMarginBox& B : Boxes) {
    Extended V = 0;
    // Text that is not a number, or is negative, leaves that margin unchanged while the others are
    // still taken. In millimetres, 12.5 is stored as 1250.
    if (TryStrToFloat(B.Edit->Text(), V) && V >= 0) *B.Value = Integer(std::lround(V * Scale));
  }
  return true;
}

}  // namespace qw
