// The printer: a job of pages drawn on a canvas, printed on the system's printers or written into
// a PDF file.
//
// The printers are "PDF file", then the system's printers. A page is 210 by 297 mm at 300 dots
// per inch, turned for landscape. What the canvas draws goes into the page's pixels, except text,
// which stays text on the page: it is laid over the page's other drawing in the order drawn. The
// PDF file's name is the printer's port (SetPrinter's APort); without one, BeginDoc asks for it.
#pragma once

#include <memory>

#include "base/StringList.h"
#include "ui/Graphics.h"

namespace qw {

QW_EXCEPTION(EPrinter, Exception)

QW_ENUM(TPrinterState, psNoHandle, psHandleIC, psHandleDC)
QW_ENUM(TPrinterOrientation, poPortrait, poLandscape)
QW_ENUM(TPrinterCapability, pcCopies, pcOrientation, pcCollation)
QW_SET(TPrinterCapabilities, TPrinterCapability)

class TPrinter : public TObject {
  QW_CLASS(TPrinter, TObject)
public:
  static constexpr const char* cPdfPrinter = "PDF file";
  static constexpr Integer cDotsPerInch = 300;

  TPrinter();
  ~TPrinter() override;

  /// Ends the job without printing it (a PDF file is not written).
  void Abort();
  void BeginDoc();
  /// Ends the last page and prints the job; raises EPrinter when the printer does not take it.
  void EndDoc();
  void NewPage();
  /// The selected printer's name, its driver (empty) and port (the PDF file, or the printer's
  /// name).
  void GetPrinter(AnsiString& ADevice, AnsiString& ADriver, AnsiString& APort, Cardinal& ADeviceMode);
  /// Selects the printer named ADevice with APort as its port (for "PDF file", the file to
  /// write); EPrinter when no printer has that name.
  void SetPrinter(const AnsiString& ADevice, const AnsiString& ADriver, const AnsiString& APort, Cardinal ADeviceMode);
  /// Reads the system's printers again.
  void Refresh();

  bool Aborted() const { return FAborted; }
  TCanvas* Canvas();
  TPrinterCapabilities Capabilities();
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value);
  TStrings* Fonts();
  HDC Handle();
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  Integer PageHeight() const;
  Integer PageWidth() const;
  Integer PageNumber() const { return FPageNumber; }
  Integer PrinterIndex();
  void SetPrinterIndex(Integer Value);
  bool Printing() const { return FPrinting; }
  TStrings* Printers();
  AnsiString Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  TPrinterState State() const { return FState; }

private:
  struct TJob;
  void CheckPrinting(bool Value);
  void ReadPrinters();
  void StartPage();
  void EndPage();
  std::unique_ptr<TStringList> FPrinters;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TJob> FJob;
  Integer FPrinterIndex = -1;
  AnsiString FPort;
  Integer FCopies = 1;
  TPrinterOrientation FOrientation = poPortrait;
  Integer FPageNumber = 0;
  bool FPrinting = false;
  bool FAborted = false;
  AnsiString FTitle;
  TPrinterState FState = psNoHandle;
};

/// The current printer, made on first use.
TPrinter* Printer();
/// Makes NewPrinter the current printer and answers the one it replaced, which the caller owns.
TPrinter* SetPrinter(TPrinter* NewPrinter);

}  // namespace qw
