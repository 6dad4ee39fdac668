// Printing a rich edit: its text laid out in pages in its own fonts, colours and alignment, and
// written as a PDF file through cairo, which the module's printers then print.

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Utf8.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/Print.h"
#include "editor/TextPrinting.h"
#include "platform/DrawingLibraries.h"
#include "ui/ComCtrls.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

constexpr double cPointsPerMm = 72.0 / 25.4;

using TFormat = TCharFormat;

/// A piece of one line in one formatting, placed on its page (points from the page's left).
struct TPiece {
  double X = 0, Width = 0;
  AnsiString Text;
  const TFormat* Format = nullptr;
};

struct TLine {
  double Top = 0, Ascent = 0;
  std::vector<TPiece> Pieces;
};

using TPage = std::vector<TLine>;

void SelectFont(cairo_t* CR, const TFormat& F) {
  cairo_select_font_face(CR, F.Name.empty() ? "Sans" : F.Name.c_str(),
                         F.Style.Contains(fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         F.Style.Contains(fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(CR, std::max(F.Size, 1));
}

/// Lays the text out in lines of at most Area's width, broken after blanks (inside a word only
/// when the word alone is wider), each aligned in the area, and the lines in pages of Area's
/// height. Measures with CR.
class TRichTextLayout {
public:
  TRichTextLayout(cairo_t* CR, const TRect& Area, TAlignment Alignment) : FCR(CR), FArea(Area), FAlign(Alignment) {}

  std::vector<TPage> Lay(const std::vector<TCustomRichEdit::TFormattedRun>& Runs) {
    FPages.assign(1, {});
    FY = FArea.Top;
    if (Runs.empty()) return std::move(FPages);
    for (const auto& R : Runs) FFormats.push_back(&R.Format);
    for (size_t RunIndex = 0; RunIndex < Runs.size(); ++RunIndex)
      for (char32_t C : Runs[RunIndex].Text) {
        if (C == '\n') {
          EndParagraph(RunIndex);
          continue;
        }
        Use(RunIndex);
        // The control shows a tab as four blanks.
        const double Advance = C == '\t' ? 4 * Measure(U' ') : Measure(C);
        FChars.push_back({C == '\t' ? U' ' : C, RunIndex, Advance});
      }
    EndParagraph(Runs.size() - 1);
    return std::move(FPages);
  }

private:
  struct TChar {
    char32_t Ch;
    size_t Format;
    double Advance;
  };

  void Use(size_t Format) {
    if (FUsed == Format) return;
    SelectFont(FCR, *FFormats[Format]);
    FUsed = Format;
  }
  double Measure(char32_t C) {
    AnsiString S;
    AppendUtf8(S, C);
    cairo_text_extents_t E;
    cairo_text_extents(FCR, S.c_str(), &E);
    return E.x_advance;
  }

  /// Breaks the gathered paragraph into lines; an empty one is one line in Format's height.
  void EndParagraph(size_t Format) {
    const double Width = FArea.Width();
    size_t From = 0;
    do {
      // The longest run of characters that fits, cut after its last blank when it has one.
      size_t To = From;
      double Used = 0;
      size_t AfterBlank = 0;
      while (To < FChars.size() && (To == From || Used + FChars[To].Advance <= Width)) {
        Used += FChars[To].Advance;
        if (FChars[To].Ch == ' ') AfterBlank = To + 1;
        ++To;
      }
      if (To < FChars.size() && AfterBlank > From) To = AfterBlank;
      // Blanks where a line breaks stay with it.
      while (To < FChars.size() && FChars[To].Ch == ' ') ++To;
      AddLine(From, To, Format);
      From = To;
    } while (From < FChars.size());
    FChars.clear();
  }

  void AddLine(size_t From, size_t To, size_t EmptyFormat) {
    TLine Line;
    double Ascent = 0, Descent = 0;
    auto Extend = [&](size_t Format) {
      Use(Format);
      cairo_font_extents_t E;
      cairo_font_extents(FCR, &E);
      Ascent = std::max(Ascent, E.ascent);
      Descent = std::max(Descent, E.height - E.ascent);
    };
    if (From == To) Extend(EmptyFormat);
    double X = 0, Used = 0;
    for (size_t I = From; I < To; ++I) {
      const TChar& C = FChars[I];
      if (Line.Pieces.empty() || Line.Pieces.back().Format != FFormats[C.Format]) {
        Extend(C.Format);
        Line.Pieces.push_back({X, 0, {}, FFormats[C.Format]});
      }
      TPiece& P = Line.Pieces.back();
      AppendUtf8(P.Text, C.Ch);
      P.Width += C.Advance;
      X += C.Advance;
      if (C.Ch != ' ') Used = X;
    }
    const double Free = FArea.Width() - Used;
    const double Shift = FAlign == taRightJustify ? Free : FAlign == taCenter ? Free / 2 : 0;
    for (TPiece& P : Line.Pieces) P.X += FArea.Left + std::max(Shift, 0.0);
    const double Height = Ascent + Descent;
    if (FY + Height > FArea.Bottom && !FPages.back().empty()) {
      FPages.emplace_back();
      FY = FArea.Top;
    }
    Line.Top = FY;
    Line.Ascent = Ascent;
    FY += Height;
    FPages.back().push_back(std::move(Line));
  }

  cairo_t* FCR;
  TRect FArea;
  TAlignment FAlign;
  std::vector<const TFormat*> FFormats;
  size_t FUsed = size_t(-1);
  // The paragraph being gathered: each character with its formatting and advance.
  std::vector<TChar> FChars;
  std::vector<TPage> FPages;
  double FY = 0;
};

void DrawLine(cairo_t* CR, const TLine& Line) {
  const double Base = Line.Top + Line.Ascent;
  for (const TPiece& P : Line.Pieces) {
    const TFormat& F = *P.Format;
    SelectFont(CR, F);
    const Integer RGB = ColorToRGB(F.Color);
    cairo_set_source_rgb(CR, (RGB & 0xFF) / 255.0, ((RGB >> 8) & 0xFF) / 255.0, ((RGB >> 16) & 0xFF) / 255.0);
    cairo_move_to(CR, P.X, Base);
    cairo_show_text(CR, P.Text.c_str());
    const double Rule = std::max(F.Size / 16.0, 0.5);
    if (F.Style.Contains(fsUnderline)) {
      cairo_rectangle(CR, P.X, Base + 2 * Rule, P.Width, Rule);
      cairo_fill(CR);
    }
    if (F.Style.Contains(fsStrikeOut)) {
      cairo_rectangle(CR, P.X, Base - F.Size * 0.3, P.Width, Rule);
      cairo_fill(CR);
    }
  }
}

/// Writes the edit's pages to a PDF file titled Title; false when Progress stopped it or a page
/// could not be drawn or the file written.
bool WriteRichTextPdf(TCustomRichEdit* Edit, const AnsiString& Title, std::string_view FileName,
                      const std::function<bool(Integer Page, Integer Count)>& Progress) {
  const TEasyPrintSettings& Settings = TEasyEdit::PrintSettings();
  const TSize Paper = PaperSizePoints(Settings.Paper, Settings.Orientation);
  TRect Area = Edit->PageRect();
  if (Area.IsEmpty())
    Area = TRect{Integer(Settings.MarginLeft * cPointsPerMm), Integer(Settings.MarginTop * cPointsPerMm),
                 Paper.cx - Integer(Settings.MarginRight * cPointsPerMm),
                 Paper.cy - Integer(Settings.MarginBottom * cPointsPerMm)};
  TPdfDocument Pdf(Paper.cx, Paper.cy);
  Pdf.SetTitle(Title);
  cairo_t* CR = Pdf.Context();
  const std::vector<TCustomRichEdit::TFormattedRun> Runs = Edit->FormattedText();
  const std::vector<TPage> Pages = TRichTextLayout(CR, Area, Edit->Paragraph()->Alignment()).Lay(Runs);
  for (size_t I = 0; I < Pages.size(); ++I) {
    if (Progress && !Progress(Integer(I) + 1, Integer(Pages.size()))) return false;
    for (const TLine& Line : Pages[I]) DrawLine(CR, Line);
    cairo_show_page(CR);
    if (!Pdf.Good()) return false;
  }
  return Pdf.Save(FileName);
}

}  // namespace

void PrintRichEdit(TCustomRichEdit* Edit, const AnsiString& Title) {
  AnsiString Error;
  auto Write = [&](std::string_view File, const std::function<bool(Integer, Integer)>& Progress) {
    return WriteRichTextPdf(Edit, Title, File, Progress);
  };
  if (!TextPrinters().PrintPages(Write, Title, false, Error) && !Error.empty()) throw Exception(Error);
}

}  // namespace qw
