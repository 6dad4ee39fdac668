/*
 * Prints by drawing each page into a 300 dpi bitmap and collecting its text as glyph runs, then
 * writing both into a PDF through cairo. BeginDoc opens the PDF and sets up the page, NewPage
 * writes it out and blanks it for reuse, and EndDoc closes the file and, for a system printer,
 * sends it on and deletes it. Abort drops the job and its file. FPrinting guards this order: calls
 * that belong to the other state raise EPrinter.
 */
#include "ui/Printers.h"

#include <algorithm>
#include <cmath>

#include "base/Files.h"
#include "base/SpecialFolders.h"
#include "platform/DrawingLibraries.h"
#include "platform/Gdi.h"
#include "platform/GlyphSink.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Startup.h"
#include "ui/SystemPrinters.h"

namespace qw {

QW_CLASS_IMPL(EPrinter, "Printers")
QW_CLASS_IMPL(TPrinter, "Printers")

namespace {

constexpr double cPageMmWide = 210, cPageMmHigh = 297;  // the paper: A4
// At 300 dots per inch this is 0.24, so a portrait page 2480 dots wide becomes 595.2 points.
constexpr double cPointsPerDot = 72.0 / TPrinter::cDotsPerInch;

// 210 mm gives 210 / 25.4 * 300 = 2480.3, rounded to 2480 dots; 297 mm gives 3508.
Integer Dots(double Mm) { return Integer(std::lround(Mm / 25.4 * TPrinter::cDotsPerInch)); }

std::unique_ptr<TPrinter>& Current() {
  static std::unique_ptr<TPrinter> P;
  return P;
}

}  // namespace

/// A job in progress: the PDF file the pages go to, the page being drawn (its pixels in a DC,
/// its text as glyph runs).
struct TPrinter::TJob {
  AnsiString File;
  bool Temporary = false;  // sent to a system printer, then removed
  cairo_surface_t* Pdf = nullptr;
  cairo_t* CR = nullptr;
  HDC DC = 0;
  HBITMAP Page = 0;
  HGDIOBJ OldBitmap = 0;
  Cardinal* Bits = nullptr;
  Integer Width = 0, Height = 0;
  std::vector<TGlyphRun> Runs;

  // The bitmap is taken out of the DC before either is deleted, because a bitmap still selected
  // into a DC cannot be deleted properly.
  ~TJob() {
    ClearRuns();
    if (DC) {
      SelectObject(DC, OldBitmap);
      DeleteDC(DC);
    }
    if (Page) DeleteObject(Page);
    if (CR) cairo_destroy(CR);
    if (Pdf) cairo_surface_destroy(Pdf);
  }
  // Each kept run holds its own reference to its font, taken in StartPage, and it must be given
  // back here before the runs go.
  void ClearRuns() {
    for (TGlyphRun& R : Runs) cairo_scaled_font_destroy(R.Font);
    Runs.clear();
  }
  void Blank() {
    std::fill(Bits, Bits + size_t(Width) * size_t(Height), 0xFFFFFFu);
    ClearRuns();
  }
  /// Writes the page into the PDF file: its pixels when anything but text was drawn, then the
  /// text.
  void Write() {
    // The size applies to the current PDF page, so it has to be set before anything is drawn on
    // it.
    cairo_pdf_surface_set_size(Pdf, Width * cPointsPerDot, Height * cPointsPerDot);
    const size_t N = size_t(Width) * size_t(Height);
    // A page with nothing but text stays free of a full-page image. The top byte is masked off
    // because it is not part of the colour.
    if (std::any_of(Bits, Bits + N, [](Cardinal P) { return (P & 0xFFFFFFu) != 0xFFFFFFu; })) {
      cairo_surface_t* Img = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Bits),
                                                                 CAIRO_FORMAT_RGB24, Width, Height, Width * 4);
      cairo_save(CR);
      cairo_scale(CR, cPointsPerDot, cPointsPerDot);
      cairo_set_source_surface(CR, Img, 0, 0);
      cairo_paint(CR);
      cairo_restore(CR);
      cairo_surface_destroy(Img);
    }
    for (const TGlyphRun& R : Runs) {
      cairo_save(CR);
      cairo_scale(CR, cPointsPerDot, cPointsPerDot);
      // The rectangles together form one clip region. A run without any is drawn unclipped.
      for (const TRect& C : R.Clip) cairo_rectangle(CR, C.Left, C.Top, C.Width(), C.Height());
      if (!R.Clip.empty()) cairo_clip(CR);
      cairo_translate(CR, R.X, R.Y);
      // Cairo turns clockwise for positive angles when y points down, so the minus sign makes a
      // positive Angle turn the text counterclockwise.
      cairo_rotate(CR, -R.Angle);
      cairo_matrix_t FontMatrix;
      cairo_scaled_font_get_font_matrix(R.Font, &FontMatrix);
      cairo_set_font_face(CR, cairo_scaled_font_get_font_face(R.Font));
      cairo_set_font_matrix(CR, &FontMatrix);
      cairo_set_source_rgb(CR, GetRValue(R.Color) / 255.0, GetGValue(R.Color) / 255.0, GetBValue(R.Color) / 255.0);
      cairo_show_glyphs(CR, R.Glyphs.data(), int(R.Glyphs.size()));
      cairo_restore(CR);
    }
    cairo_show_page(CR);
    Blank();
  }
};

TPrinter::TPrinter() : FPrinters(std::make_unique<TStringList>()) {}

TPrinter::~TPrinter() {
  if (FPrinting) Abort();
}

void TPrinter::ReadPrinters() {
  // An index of -1 means that the list has not been read yet, so the system is asked only once
  // until Refresh or SetPrinterIndex(-1) resets it. The PDF printer is always entry 0, which other
  // methods test for, and it stays selected when no system printer is the default.
  if (FPrinterIndex >= 0) return;
  AnsiString Default;
  const std::vector<AnsiString> System = SystemPrinters(Default);
  FPrinters->Clear();
  FPrinters->Add(cPdfPrinter);
  FPrinterIndex = 0;
  for (const AnsiString& Name : System) {
    const Integer I = FPrinters->Add(Name);
    if (Name == Default) FPrinterIndex = I;
  }
}

void TPrinter::Refresh() {
  // The selection is carried over by name, because positions may shift when the list is read
  // again. A printer that has gone leaves the default one selected.
  const AnsiString Selected = FPrinterIndex >= 0 ? FPrinters->Strings(FPrinterIndex) : AnsiString();
  FPrinterIndex = -1;
  ReadPrinters();
  const Integer Again = FPrinters->IndexOf(Selected);
  if (Again >= 0) FPrinterIndex = Again;
}

TStrings* TPrinter::Printers() {
  ReadPrinters();
  return FPrinters.get();
}

Integer TPrinter::PrinterIndex() {
  ReadPrinters();
  return FPrinterIndex;
}

void TPrinter::SetPrinterIndex(Integer Value) {
  CheckPrinting(false);
  ReadPrinters();
  // -1 chooses the default printer.
  if (Value == -1) {
    FPrinterIndex = -1;
    ReadPrinters();
  } else {
    if (Value < 0 || Value >= FPrinters->Count()) throw EPrinter("Printer selected is not valid");
    FPrinterIndex = Value;
  }
  // The port belonged to the previous choice; without it, BeginDoc asks for a file name when the
  // PDF printer is selected.
  FPort.clear();
}

void TPrinter::GetPrinter(AnsiString& ADevice, AnsiString& ADriver, AnsiString& APort, Cardinal& ADeviceMode) {
  ReadPrinters();
  ADevice = FPrinters->Strings(FPrinterIndex);
  ADriver.clear();
  APort = FPrinterIndex == 0 ? FPort : ADevice;
  ADeviceMode = 0;
}

void TPrinter::SetPrinter(const AnsiString& ADevice, const AnsiString&, const AnsiString& APort, Cardinal) {
  CheckPrinting(false);
  ReadPrinters();
  Integer I = FPrinters->IndexOf(ADevice);
  if (I < 0) throw EPrinter("Printer selected is not valid");
  FPrinterIndex = I;
  FPort = APort;
}

void TPrinter::CheckPrinting(bool Value) {
  // Value is the state the caller needs: true for calls within a job, false for those that must
  // come before or after it.
  if (FPrinting == Value) return;
  throw EPrinter(Value ? "Printer is not currently printing" : "Printing in progress");
}

TPrinterCapabilities TPrinter::Capabilities() {
  ReadPrinters();
  if (FPrinterIndex == 0) return {pcOrientation};
  return {pcCopies, pcOrientation};
}

void TPrinter::SetCopies(Integer Value) {
  CheckPrinting(false);
  FCopies = std::max(Value, 1);
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  // The page bitmap is made once per job, so the orientation must not change while pages are being
  // drawn.
  CheckPrinting(false);
  FOrientation = Value;
}

Integer TPrinter::PageWidth() const { return Dots(FOrientation == poPortrait ? cPageMmWide : cPageMmHigh); }
Integer TPrinter::PageHeight() const { return Dots(FOrientation == poPortrait ? cPageMmHigh : cPageMmWide); }

TStrings* TPrinter::Fonts() { return Screen->Fonts(); }

TCanvas* TPrinter::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return FCanvas.get();
}

HDC TPrinter::Handle() { return FJob ? FJob->DC : 0; }

void TPrinter::StartPage() {
  TJob& J = *FJob;
  J.Width = PageWidth();
  J.Height = PageHeight();
  BITMAPINFO Info{};
  Info.bmiHeader.biWidth = J.Width;
  // The negative height stores the top row first, which is the order cairo expects when Write
  // passes it these same pixels.
  Info.bmiHeader.biHeight = -J.Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  J.Page = CreateDIBSection(0, &Info, DIB_RGB_COLORS, &Bits, 0, 0);
  if (!J.Page || !Bits) throw EPrinter("The page cannot be made");
  J.Bits = static_cast<Cardinal*>(Bits);
  J.DC = CreateCompatibleDC(0);
  J.OldBitmap = SelectObject(J.DC, J.Page);
  J.Blank();
  // Text drawn on this DC arrives here as glyph runs. J is captured by reference, which holds
  // because the job stays at one heap address for as long as its DC exists.
  SetGlyphSink(J.DC, [&J](const TGlyphRun& Run) {
    TGlyphRun Kept = Run;
    cairo_scaled_font_reference(Kept.Font);
    J.Runs.push_back(std::move(Kept));
  });
  Canvas()->SetHandle(J.DC);
  FState = psHandleDC;
}

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  ReadPrinters();
  auto Job = std::make_unique<TJob>();
  if (FPrinterIndex == 0) {
    Job->File = FPort;
    if (Job->File.empty()) {
      TSaveDialog Dialog(nullptr);
      Dialog.SetTitle("Print to PDF File");
      Dialog.SetFilter("PDF Files (*.pdf)|*.pdf|All Files|*.*");
      Dialog.SetDefaultExt("pdf");
      if (!Dialog.Execute()) throw EAbort("Operation aborted");
      Job->File = Dialog.FileName();
    }
  } else {
    const AnsiString Why = CheckSystemPrinter(FPrinters->Strings(FPrinterIndex));
    if (!Why.empty()) throw EPrinter("The printer \"" + FPrinters->Strings(FPrinterIndex) + "\" cannot print: " + Why);
    Job->File = GetTempFileName(GetTempPath(), "qwp");
    Job->Temporary = true;
  }
  Job->Pdf = cairo_pdf_surface_create(Job->File.c_str(), PageWidth() * cPointsPerDot, PageHeight() * cPointsPerDot);
  if (cairo_surface_status(Job->Pdf) != CAIRO_STATUS_SUCCESS)
    throw EPrinter("Cannot write the file \"" + Job->File + "\"");
  if (!FTitle.empty()) cairo_pdf_surface_set_metadata(Job->Pdf, CAIRO_PDF_METADATA_TITLE, FTitle.c_str());
  Job->CR = cairo_create(Job->Pdf);
  // StartPage works on FJob, so the job is handed over first. FPrinting is set only after the page
  // exists.
  FJob = std::move(Job);
  StartPage();
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  FJob->Write();
  // The same bitmap and DC serve the next page; Write has already blanked them.
  Canvas()->Refresh();
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  FJob->Write();
  // The canvas lets go of the DC before FJob.reset() deletes it.
  Canvas()->SetHandle(0);
  cairo_destroy(FJob->CR);
  // Cleared so that the job's destructor does not destroy the context a second time.
  FJob->CR = nullptr;
  cairo_surface_finish(FJob->Pdf);
  // Errors in writing may show only once the surface is finished, so the status is read after that
  // and before the job is released. The job's state is then reset ahead of any throw, which leaves
  // the printer ready for another BeginDoc.
  const bool Written = cairo_surface_status(FJob->Pdf) == CAIRO_STATUS_SUCCESS;
  const AnsiString File = FJob->File;
  const bool Temporary = FJob->Temporary;
  FJob.reset();
  FPrinting = false;
  FState = psNoHandle;
  FPageNumber = 0;
  if (!Written) {
    DeleteFile(File);
    throw EPrinter("Cannot write the file \"" + File + "\"");
  }
  if (!Temporary) return;
  const AnsiString Printer = FPrinters->Strings(FPrinterIndex);
  const AnsiString Why = SendToSystemPrinter(Printer, File, FTitle.empty() ? AnsiString("Document") : FTitle, FCopies);
  DeleteFile(File);
  if (!Why.empty()) throw EPrinter("The printer \"" + Printer + "\" did not print the document: " + Why);
}

void TPrinter::Abort() {
  CheckPrinting(true);
  Canvas()->SetHandle(0);
  const AnsiString File = FJob->File;
  // Releasing the job closes the PDF file, so the deletion comes after it.
  FJob.reset();
  DeleteFile(File);
  FPrinting = false;
  FAborted = true;
  FState = psNoHandle;
  FPageNumber = 0;
}

TPrinter* Printer() {
  auto& P = Current();
  if (!P) P = std::make_unique<TPrinter>();
  return P.get();
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
  auto& P = Current();
  // Ownership is released, not destroyed: the caller gets the old printer, which may be null, and
  // the new one now belongs to this unit.
  TPrinter* Old = P.release();
  P.reset(NewPrinter);
  return Old;
}

void Finalize_Printers() { Current().reset(); }

}  // namespace qw
