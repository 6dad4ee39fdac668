// Printing: laying a source out in pages, drawing a page through the GDI and writing the pages
// as PDF through cairo. Both draw the same laid-out runs.

#include <algorithm>
#include <cmath>

#include "base/AtomicFile.h"
#include "base/Strings.h"
#include "base/TextFile.h"
#include "base/Utf8.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/EditSource.h"
#include "components/editor/Print.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/TextBuffer.h"
#include "platform/DrawingLibraries.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"

namespace qw {

namespace ed {

/// One piece of text of one look, at a place on the page (points; Y is the top of its line).
struct TPrintRun {
  double X, Y;
  AnsiString Text;
  COLORREF Color;
  Byte Style;
};

struct TPrintRule {
  double X1, Y1, X2, Y2;
};

// Everything on a page is in points, so the screen, the printer and the PDF break lines and pages
// at the same places.
struct TPrintPage {
  std::vector<TPrintRun> Runs;
  std::vector<TPrintRule> Rules;
};

}  // namespace ed

using namespace ed;

namespace {

// A point is 1/72 inch and an inch 25.4 mm: 10 mm are about 28.35 points.
constexpr double cPointsPerMm = 72.0 / 25.4;
// The print font is fixed-pitch: each character cell is this part of the font size.
constexpr double cAdvance = 0.6, cLineSpacing = 1.2, cAscent = 0.8;

/// Code points of UTF-8 text, each as its bytes.
std::vector<std::string_view> Characters(std::string_view S) {
  // A character is its first byte and the continuation bytes (10xxxxxx) after it, so "aé" gives
  // pieces of one and two bytes. The pieces point into S.
  std::vector<std::string_view> R;
  for (size_t I = 0; I < S.size();) {
    size_t N = 1;
    while (I + N < S.size() && (static_cast<unsigned char>(S[I + N]) & 0xC0) == 0x80) ++N;
    R.push_back(S.substr(I, N));
    I += N;
  }
  return R;
}

/// The Windows-1252 character of a byte, as UTF-8 (the strings live as long as the program).
std::string_view Cp1252Cell(Byte B) {
  // Built on the first call and not changed afterwards, which keeps the returned views valid.
  static const std::vector<AnsiString> Cells = [] {
    std::vector<AnsiString> C(256);
    for (int I = 0; I < 256; ++I) C[size_t(I)] = RepairUtf8(std::string(1, char(I)));
    return C;
  }();
  return Cells[B];
}

// The default "Courier New" becomes DejaVu Sans Mono too. Another font keeps its name; SaveToPDF
// sets each character in its cell, so the layout does not depend on the family.
AnsiString PdfFamily(std::string_view Name) {
  AnsiString Lower = LowerCase(Name);
  if (Lower.find("courier") != AnsiString::npos || Lower.find("mono") != AnsiString::npos ||
      Lower.find("consol") != AnsiString::npos || Lower.empty())
    return "DejaVu Sans Mono";
  return AnsiString(Name);
}

}  // namespace

// A paper not listed is taken as A4, which gives 595 by 842 points, or 842 by 595 in landscape.
TSize PaperSizePoints(TEasyPaper Paper, TEasyOrientation Orientation) {
  double W = 210, H = 297;  // millimetres
  switch (Paper) {
    case epLetter: W = 215.9, H = 279.4; break;
    case epLegal: W = 215.9, H = 355.6; break;
    case epExecutive: W = 184.15, H = 266.7; break;
    case epA3: W = 297, H = 420; break;
    case epA5: W = 148, H = 210; break;
    case epEnvelope10: W = 104.775, H = 241.3; break;
    case epEnvelopeDL: W = 110, H = 220; break;
    case epEnvelopeC5: W = 162, H = 229; break;
    case epEnvelopeMonarch: W = 98.425, H = 190.5; break;
    default: break;
  }
  TSize S{Integer(std::lround(W * cPointsPerMm)), Integer(std::lround(H * cPointsPerMm))};
  return Orientation == orLandscape ? TSize{S.cy, S.cx} : S;
}

// The whole layout happens here, in three steps: the page's geometry, the rows of all lines, then
// the pages cut from those rows. The texts are copied into the runs, so later edits of the source
// do not reach the job.
TEasyPrintJob::TEasyPrintJob(TEasyEditSource* Source, const TEasyPrintSettings& Settings) {
  FPage = PaperSizePoints(Settings.Paper, Settings.Orientation);
  FFamily = Settings.FontName.empty() ? AnsiString("Courier New") : Settings.FontName;
  FFontSize = std::clamp(Settings.FontSize, 4, 72);
  const TPrintOptions& O = Settings.Options;
  double CW = cAdvance * FFontSize, LH = cLineSpacing * FFontSize;
  double Left = Settings.MarginLeft * cPointsPerMm, Right = FPage.cx - Settings.MarginRight * cPointsPerMm;
  double Top = Settings.MarginTop * cPointsPerMm, Bottom = FPage.cy - Settings.MarginBottom * cPointsPerMm;
  // The header and the page number each take two lines from the body.
  double BodyTop = Top + (O.Contains(peHeader) ? 2 * LH : 0);
  double BodyBottom = Bottom - (O.Contains(pePageNumbers) ? 2 * LH : 0);
  // At least one row, even where the margins leave no room: PageCount is found by dividing by
  // this.
  Integer RowsPerPage = std::max(Integer((BodyBottom - BodyTop) / LH), 1);

  // The lines printed: all, or those of a stream selection with its ends cut.
  Integer FirstLine = 0, LastLine = Source->LineCount() - 1;
  // Without a selection the start cuts nothing, and MaxInt is later brought down to the length of
  // the last line.
  TPoint SelA{0, 0}, SelB{MaxInt, LastLine};
  if (Settings.Scope == pscSelection && Source->HasSelection() && Source->SelKind() != selColumn) {
    SelA = Source->SelStart();
    SelB = Source->SelEnd();
    FirstLine = SelA.Y;
    LastLine = SelB.Y;
  }
  // The last printed line has the longest number. If that is 120, three digits and a blank make
  // four cells, 24 points at size 10.
  Integer Digits = Integer(std::to_string(LastLine + 1).size());
  double NumberWidth = O.Contains(peLineNumbers) ? (Digits + 1) * CW : 0;
  double TextLeft = Left + Settings.Indent + NumberWidth;
  Integer Columns = std::max(Integer((Right - TextLeft) / CW), 1);
  // Without a parser every character stays black and plain.
  TEasySyntaxParser* Parser = O.Contains(peSyntax) ? Source->Parser() : nullptr;

  // Every printed row: its line's number (or -1 on a continuation) and its runs.
  struct TRow {
    Integer Number;
    std::vector<TPrintRun> Runs;  // X as a cell, Y unused
  };
  std::vector<TRow> Rows;
  std::vector<Byte> Styles;
  for (Integer L = FirstLine; L <= LastLine; ++L) {
    AnsiString Text = Source->LineText(L);
    Source->GetLineStyles(L, Styles);
    // Only the first and last lines are cut, and a selection within one line is cut at both ends.
    // The limits keep a position past the line's end inside the text.
    Integer From = L == SelA.Y ? std::min(SelA.X, Integer(Text.size())) : 0;
    Integer To = L == SelB.Y ? std::min(SelB.X, Integer(Text.size())) : Integer(Text.size());
    // Cells of the line: tabs become blanks to the next stop; each cell keeps its look.
    struct TCell {
      std::string_view Ch;
      COLORREF Color;
      Byte Style;
    };
    std::vector<TCell> Cells;
    std::string_view All(Text);
    for (Integer I = From; I < To;) {
      // A byte that starts no well-formed character prints as its Windows-1252 character, and a
      // control character as a blank: neither may reach the drawing as it stands.
      size_t Next = size_t(I);
      // The text handed over stops at To, so a character the selection cuts through is not read
      // beyond the cut.
      const char32_t Ch = DecodeUtf8(All.substr(0, size_t(To)), Next);
      const Integer N = Integer(Next) - I;
      std::string_view Shown = Ch == Utf8Invalid ? Cp1252Cell(Byte(All[size_t(I)]))
                               : Ch < 0x20 || Ch == 0x7F ? std::string_view(" ")
                                                         : All.substr(size_t(I), size_t(N));
      COLORREF Color = 0;
      Byte Style = 0;
      // Styles are kept per byte, and a character takes that of its first. Without peInColour the
      // font style still applies and only the colour is dropped.
      if (Parser && I < Integer(Styles.size())) {
        const TStyleAttr& A = Parser->AttrOf(Styles[size_t(I)]);
        Style = A.FontStyle;
        if (O.Contains(peInColour)) Color = COLORREF(ColorToRGB(A.Color));
      }
      if (All[size_t(I)] == '\t') {
        // Stops are counted in printed cells, not bytes. With 3 cells so far and the next stop at
        // 8, five blanks are added.
        Integer Stop = Source->NextTabStop(Integer(Cells.size()));
        while (Integer(Cells.size()) < Stop) Cells.push_back({" ", Color, Style});
      } else {
        Cells.push_back({Shown, Color, Style});
      }
      I += N;
    }
    // Rounded up: 170 cells in 80 columns make 3 rows, 160 make 2, and an empty line still takes
    // one. Without wrapping there is one row, and cells past Columns are not printed.
    Integer Pieces = O.Contains(peWrapLines) ? std::max((Integer(Cells.size()) + Columns - 1) / Columns, 1) : 1;
    for (Integer P = 0; P < Pieces; ++P) {
      TRow Row{P == 0 ? L + 1 : -1, {}};
      Integer C0 = P * Columns, C1 = std::min(C0 + Columns, Integer(Cells.size()));
      for (Integer C = C0; C < C1; ++C) {
        const TCell& Cell = Cells[size_t(C)];
        // Neighbouring cells of one look join into one run, which keeps the number of drawing
        // calls low.
        if (!Row.Runs.empty() && Row.Runs.back().Color == Cell.Color && Row.Runs.back().Style == Cell.Style)
          Row.Runs.back().Text += Cell.Ch;
        else Row.Runs.push_back({double(C - C0), 0, AnsiString(Cell.Ch), Cell.Color, Cell.Style});
      }
      Rows.push_back(std::move(Row));
    }
  }

  // Rounded up: 120 rows at 56 a page make 3 pages. With no rows there is still one page. The rows
  // must all exist by now, as each page prints the total.
  Integer PageCount = std::max((Integer(Rows.size()) + RowsPerPage - 1) / RowsPerPage, 1);
  for (Integer P = 0; P < PageCount; ++P) {
    auto Page = std::make_unique<TPrintPage>();
    if (O.Contains(peHeader)) {
      Page->Runs.push_back({Left, Top, RepairUtf8(Settings.Header), 0, efsBold});
      // The line lies within the two lines kept for the header, below its text.
      Page->Rules.push_back({Left, Top + 1.4 * LH, Right, Top + 1.4 * LH});
    }
    if (O.Contains(pePageNumbers)) {
      AnsiString N = "Page " + std::to_string(P + 1) + " of " + std::to_string(PageCount);
      double W = double(Characters(N).size()) * CW;
      Page->Runs.push_back({(Left + Right - W) / 2, Bottom - LH, N, 0, 0});
    }
    for (Integer R = 0; R < RowsPerPage; ++R) {
      Integer Index = P * RowsPerPage + R;
      if (Index >= Integer(Rows.size())) break;
      double Y = BodyTop + R * LH;
      TRow& Row = Rows[size_t(Index)];
      if (O.Contains(peLineNumbers) && Row.Number > 0) {
        AnsiString N = std::to_string(Row.Number);
        // Numbers are aligned on the right: with three digits, 7 starts two cells further in than
        // 120.
        Page->Runs.push_back({Left + Settings.Indent + (Digits - Integer(N.size())) * CW, Y, N, RGB(128, 128, 128), 0});
      }
      for (TPrintRun& Run : Row.Runs) {
        // The cell within the row becomes a place on the page. Rows is not read again, so the run
        // can be moved out.
        Run.X = TextLeft + Run.X * CW;
        Run.Y = Y;
        Page->Runs.push_back(std::move(Run));
      }
    }
    FPages.push_back(std::move(Page));
  }
}

TEasyPrintJob::~TEasyPrintJob() = default;

Integer TEasyPrintJob::PageCount() const { return Integer(FPages.size()); }

// The page is scaled to fill Target, each direction by its own factor; an index out of range draws
// nothing.
void TEasyPrintJob::DrawPage(Integer Index, HDC DC, const TRect& Target) const {
  if (Index < 0 || Index >= PageCount()) return;
  const TPrintPage& Page = *FPages[size_t(Index)];
  double SX = double(Target.Width()) / FPage.cx, SY = double(Target.Height()) / FPage.cy;
  auto DevX = [&](double X) { return Target.Left + Integer(std::lround(X * SX)); };
  auto DevY = [&](double Y) { return Target.Top + Integer(std::lround(Y * SY)); };
  SetBkColor(DC, RGB(255, 255, 255));
  ExtTextOut(DC, 0, 0, ETO_OPAQUE, &Target, nullptr, 0, nullptr);
  TDCSaver Saver(DC);
  SetBkMode(DC, TRANSPARENT);
  SetTextAlign(DC, TA_LEFT | TA_TOP);
  HFONT Fonts[8] = {};
  auto FontFor = [&](Byte Style) {
    // The mask keeps the index within the eight fonts, which are made only when a run first needs
    // them.
    Style &= 7;
    if (!Fonts[Style]) {
      LOGFONT L;
      // A negative height asks for the size of the characters without the font's internal leading,
      // which is what a point size means.
      L.lfHeight = -std::max(Integer(std::lround(FFontSize * SY)), 1);
      L.lfWeight = Style & efsBold ? FW_BOLD : FW_NORMAL;
      L.lfItalic = Style & efsItalic ? 1 : 0;
      L.lfUnderline = Style & efsUnderline ? 1 : 0;
      L.lfPitchAndFamily = FIXED_PITCH;
      size_t N = std::min(FFamily.size(), size_t(LF_FACESIZE - 1));
      std::copy_n(FFamily.data(), N, L.lfFaceName);
      Fonts[Style] = CreateFontIndirect(L);
    }
    return Fonts[Style];
  };
  std::vector<int> Dx;
  for (const TPrintRun& Run : Page.Runs) {
    SelectObject(DC, FontFor(Run.Style));
    SetTextColor(DC, Run.Color);
    // Each character takes exactly its cell of the page, whatever the device's font measures.
    Dx.clear();
    std::vector<std::string_view> Chars = Characters(Run.Text);
    // Widths are differences of rounded edges, so rounding does not add up along a line. Cells of
    // 7.5 pixels from 0 have edges at 8, 15 and 23 and get widths of 8, 7 and 8.
    for (size_t I = 0; I < Chars.size(); ++I)
      Dx.push_back(DevX(Run.X + (I + 1) * cAdvance * FFontSize) - DevX(Run.X + I * cAdvance * FFontSize));
    ExtTextOut(DC, DevX(Run.X), DevY(Run.Y), 0, nullptr, Run.Text.data(), UINT(Run.Text.size()), Dx.data());
  }
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ Old = SelectObject(DC, Pen);
  for (const TPrintRule& R : Page.Rules) {
    MoveToEx(DC, DevX(R.X1), DevY(R.Y1), nullptr);
    LineTo(DC, DevX(R.X2), DevY(R.Y2));
  }
  SelectObject(DC, Old);
  DeleteObject(Pen);
  // The last font used is still selected; it has to be replaced before the fonts are deleted.
  SelectObject(DC, GetStockObject(SYSTEM_FONT));
  for (HFONT F : Fonts)
    if (F) DeleteObject(F);
}

// The caller owns the bitmap and must delete it. At 96 dpi an A4 page becomes 793 by 1123 pixels.
HBITMAP TEasyPrintJob::RenderPage(Integer Index, Integer Dpi) const {
  Integer W = std::max(Integer(std::lround(FPage.cx * Dpi / 72.0)), 1);
  Integer H = std::max(Integer(std::lround(FPage.cy * Dpi / 72.0)), 1);
  HBITMAP Bm = CreateBitmap(W, H, 1, 32, nullptr);
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Bm);
  DrawPage(Index, DC, {0, 0, W, H});
  // The bitmap is taken out of the DC before the caller gets it, as it can be selected into only
  // one DC at a time.
  SelectObject(DC, Old);
  DeleteDC(DC);
  return Bm;
}

// The pages gather in memory and the file is written only by Save at the end, so a cancelled or
// failed run leaves an existing file as it was.
bool TEasyPrintJob::SaveToPDF(std::string_view FileName,
                              const std::function<bool(Integer Page, Integer Count)>& Progress) const {
  TPdfDocument Pdf(FPage.cx, FPage.cy);
  cairo_t* CR = Pdf.Context();
  AnsiString Family = PdfFamily(FFamily);
  const double CW = cAdvance * FFontSize;
  std::vector<cairo_glyph_t> Placed;
  for (const auto& Page : FPages) {
    // The address within the vector gives the page's index; Progress counts from 1 and stops the
    // job by returning false.
    if (Progress && !Progress(Integer(&Page - FPages.data()) + 1, PageCount())) return false;
    for (const TPrintRun& Run : Page->Runs) {
      cairo_select_font_face(CR, Family.c_str(),
                             Run.Style & efsItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                             Run.Style & efsBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(CR, FFontSize);
      cairo_set_source_rgb(CR, GetRValue(Run.Color) / 255.0, GetGValue(Run.Color) / 255.0,
                           GetBValue(Run.Color) / 255.0);
      // Cairo places text by its baseline while Y is the top of the line: at size 10, Y 100 gives
      // 108.
      const double Base = Run.Y + cAscent * FFontSize;
      // One drawing call for the run: its glyphs, each character's set in its own cell.
      cairo_glyph_t* Glyphs = nullptr;
      cairo_text_cluster_t* Clusters = nullptr;
      int GlyphCount = 0, ClusterCount = 0;
      cairo_text_cluster_flags_t Flags{};
      if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(CR), Run.X, Base, Run.Text.data(),
                                           int(Run.Text.size()), &Glyphs, &GlyphCount, &Clusters, &ClusterCount,
                                           &Flags) != CAIRO_STATUS_SUCCESS)
        return false;
      Placed.assign(Glyphs, Glyphs + GlyphCount);
      size_t Byte = 0, Glyph = 0;
      Integer Cell = 0;
      for (int C = 0; C < ClusterCount; ++C) {
        // The distance from where the font put the cluster to where its cell starts. With X 50 and
        // cells of 6, the third character belongs at 62. All glyphs of the cluster move by the
        // same amount, so an accent stays over its letter.
        const double Shift = Run.X + Cell * CW - (Glyph < Placed.size() ? Placed[Glyph].x : 0);
        for (int G = 0; G < Clusters[C].num_glyphs && Glyph < Placed.size(); ++G) Placed[Glyph++].x += Shift;
        // Continuation bytes are not counted, so a cluster of two characters takes two cells, as
        // in the layout.
        for (int B = 0; B < Clusters[C].num_bytes; ++B, ++Byte)
          if ((static_cast<unsigned char>(Run.Text[Byte]) & 0xC0) != 0x80) ++Cell;
      }
      // Passing the text and clusters with the glyphs keeps the PDF's text searchable and fit for
      // copying.
      cairo_show_text_glyphs(CR, Run.Text.data(), int(Run.Text.size()), Placed.data(), GlyphCount, Clusters,
                             ClusterCount, Flags);
      cairo_glyph_free(Glyphs);
      cairo_text_cluster_free(Clusters);
      if (Run.Style & efsUnderline) {
        // Cairo's simple font selection has no underline, so it is drawn as a thin bar over the
        // cells of the run.
        cairo_rectangle(CR, Run.X, Base + 1, Cell * CW, 0.6);
        cairo_fill(CR);
      }
    }
    // The colour of the last run is still set; the rules are black.
    cairo_set_source_rgb(CR, 0, 0, 0);
    cairo_set_line_width(CR, 0.5);
    for (const TPrintRule& R : Page->Rules) {
      cairo_move_to(CR, R.X1, R.Y1);
      cairo_line_to(CR, R.X2, R.Y2);
      cairo_stroke(CR);
    }
    cairo_show_page(CR);
    // A context that failed draws nothing more: the printout would be cut short.
    if (!Pdf.Good()) return false;
  }
  return Pdf.Save(FileName);
}

// ---- TPdfDocument

namespace {
// Cairo hands over the PDF in pieces as it is produced; Closure is the string that collects them.
cairo_status_t AppendPdf(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// Cairo keeps the address of FBytes, so the object must stay where it is while the surface lives.
// A failed creation still gives objects that carry an error status, which Good reports.
TPdfDocument::TPdfDocument(double Width, double Height)
    : FSurface(cairo_pdf_surface_create_for_stream(&AppendPdf, &FBytes, Width, Height)),
      FContext(cairo_create(FSurface)) {}

// Destroying the surface may still write to FBytes, which exists until this body has ended.
TPdfDocument::~TPdfDocument() {
  cairo_destroy(FContext);
  cairo_surface_destroy(FSurface);
}

void TPdfDocument::SetTitle(std::string_view Title) {
  cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_TITLE, RepairUtf8(Title).c_str());
}

// Cairo keeps its first error, so one check after a page covers all the calls before it.
bool TPdfDocument::Good() const {
  return cairo_status(FContext) == CAIRO_STATUS_SUCCESS && cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS;
}

bool TPdfDocument::Save(std::string_view FileName) {
  if (!Good()) return false;
  // Finishing writes the closing parts of the PDF, so FBytes is complete only after this. It can
  // fail, hence the second check, and nothing can be drawn afterwards.
  cairo_surface_finish(FSurface);
  return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS && WriteFileAtomic(FileName, FBytes);
}

// One set of settings serves all editors until the program ends; a change through the reference is
// seen by each of them.
TEasyPrintSettings& TEasyEdit::PrintSettings() {
  static TEasyPrintSettings S;
  return S;
}

}  // namespace qw
