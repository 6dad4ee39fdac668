// Printing: the module-wide print settings, and a print job that lays a source's text out in
// pages (header, line numbers, page numbers, margins, the scheme's styles) and draws them on a
// paint device or writes them as a PDF file. Pages are laid out in points (1/72 inch) with a
// fixed-pitch print font, so a page looks the same on every device.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Set.h"
#include "base/TypInfo.h"
#include "platform/Geometry.h"

struct _cairo;          // cairo_t
struct _cairo_surface;  // cairo_surface_t

namespace qw {

class TEasyEditSource;

QW_ENUM(TPrintOption, peLineNumbers, peWrapLines, peInColour, peHeader, pePageNumbers, peUsePrinterFont, peSyntax,
        peShowProgress)
QW_SET(TPrintOptions, TPrintOption)
QW_ENUM(TPrintScope, pscAll, pscSelection)
QW_ENUM(TEasyPaper, epLetter, epLegal, epExecutive, epA3, epA4, epA5, epEnvelope10, epEnvelopeDL, epEnvelopeC5,
        epEnvelopeMonarch, epOther)
QW_ENUM(TEasyOrientation, orPortrait, orLandscape)

class TEasyPrintSettings {
public:
  TPrintScope Scope = pscAll;
  /// The header's text (the editor sets its print title here while it prints).
  AnsiString Header;
  /// Left indent of the text in points.
  Integer Indent = 0;
  AnsiString FontName = "Courier New";
  Integer FontSize = 10;
  TPrintOptions Options{peHeader, pePageNumbers, peSyntax, peShowProgress};
  TEasyPaper Paper = epA4;
  TEasyOrientation Orientation = orPortrait;
  /// Margins in millimetres.
  double MarginLeft = 20, MarginTop = 15, MarginRight = 15, MarginBottom = 15;
};

/// The paper's size in points (the "other" size is A4).
TSize PaperSizePoints(TEasyPaper Paper, TEasyOrientation Orientation);

/// A PDF document drawn through cairo and kept in memory until Save writes it (atomically), so a
/// printout that fails or is stopped half way leaves no file behind and no file cut short.
class TPdfDocument {
public:
  TPdfDocument(double Width, double Height);
  ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  /// The drawing context of the pages (a cairo_t).
  struct _cairo* Context() const { return FContext; }
  void SetTitle(std::string_view Title);
  /// True while nothing drawn so far failed (a context in an error state draws nothing more).
  bool Good() const;
  /// Finishes the document and writes it to the file; false when drawing failed or the file
  /// cannot be written.
  bool Save(std::string_view FileName);

private:
  std::string FBytes;
  struct _cairo_surface* FSurface;
  struct _cairo* FContext;
};

namespace ed {
struct TPrintPage;
}

class TEasyPrintJob {
public:
  /// Lays out the source's text (the selection only when the settings say so and there is one).
  TEasyPrintJob(TEasyEditSource* Source, const TEasyPrintSettings& Settings);
  ~TEasyPrintJob();
  TEasyPrintJob(const TEasyPrintJob&) = delete;
  TEasyPrintJob& operator=(const TEasyPrintJob&) = delete;

  Integer PageCount() const;
  /// The page's size in points.
  TSize PageSize() const { return FPage; }
  /// Draws page Index scaled into Target (device units of DC) on a white ground.
  void DrawPage(Integer Index, HDC DC, const TRect& Target) const;
  /// The page as a bitmap at a resolution (dots per inch); the caller deletes it.
  HBITMAP RenderPage(Integer Index, Integer Dpi) const;
  /// Writes every page to a PDF file, which replaces the file only once every page is drawn
  /// (base/AtomicFile.h); false when a page cannot be drawn or the file cannot be written.
  /// Progress, when given, hears of each page (one-based) before it is drawn, and answers false
  /// to stop: then nothing is written and the answer is false.
  bool SaveToPDF(std::string_view FileName,
                 const std::function<bool(Integer Page, Integer Count)>& Progress = {}) const;

private:
  std::vector<std::unique_ptr<ed::TPrintPage>> FPages;
  TSize FPage;
  AnsiString FFamily;
  double FFontSize;
};

}  // namespace qw
