// Text output and measurement: glyph runs rasterised by cairo from FreeType faces.
#include <cmath>
#include <optional>
#include <cstring>

#include "platform/Fonts.h"
#include "platform/GdiObjects.h"
#include "platform/GlyphSink.h"
#include "platform/TextRender.h"
#include "platform/Window.h"

namespace qw {

namespace {

// Decodes to code points. A negative Count means the text runs to its terminating zero; a null Str
// gives empty text.
std::u32string Utf8Of(const char* Str, int Count) {
  if (!Str) return {};
  return CodePoints(Count < 0 ? std::string_view(Str) : std::string_view(Str, size_t(Count)));
}

std::u32string Utf16Of(const WideChar* Str, int Count) {
  if (!Str) return {};
  return CodePoints(Count < 0 ? std::u16string_view(Str) : std::u16string_view(Str, size_t(Count)));
}

}  // namespace

// Common body of all text output. It measures the run, finds the first glyph's baseline origin,
// moves the current position if asked, then paints the background, the lines and the glyphs in
// that order, so that later layers cover earlier ones.
BOOL TextRun(HDC DC, int X, int Y, UINT Options, const TRect* R, std::u32string_view Text, const int* Dx) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TFontInstance* F = FontOfDC(T);
  TDCState& S = T.State();
  TPixelSurface& Sf = T.Surface();
  const TEXTMETRIC& M = F->Metrics();
  // Fonts are shared between escapements: the angle comes from the selected font itself.
  TFontObject* Selected = FindFont(S.Font);
  double Angle = Selected ? Selected->Log.lfEscapement * M_PI / 1800 : 0;  // tenths of a degree

  // Advances in device pixels.
  std::vector<TFontInstance::TGlyph> Run;
  F->Layout(Text, Run);
  std::vector<double> Adv(Text.size());
  double Width = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    // Dx holds logical distances, one for each code point, and replaces the font's advances: 8 at
    // scale 1.5 moves 12 pixels. Without it the layout's own advances count.
    Adv[I] = Dx ? Dx[I] * std::abs(T.ScaleX()) : Run[I].Advance;
    Width += Adv[I];
  }

  bool UpdateCP = S.TextAlign & TA_UPDATECP;
  TPoint Ref = UpdateCP ? S.CurPos : TPoint{X, Y};
  double PX = T.ToSurfaceX(Ref.X), PY = T.ToSurfaceY(Ref.Y);
  // The alignments are bit fields, not single flags: TA_CENTER includes the bit of TA_RIGHT, and
  // TA_BASELINE that of TA_BOTTOM. So the field is masked out whole and compared, never tested bit
  // by bit.
  UINT HAlign = S.TextAlign & TA_CENTER, VAlign = S.TextAlign & TA_BASELINE;
  double Shift = HAlign == TA_CENTER ? -Width / 2 : HAlign == TA_RIGHT ? -Width : 0;
  // Distance from the reference point down to the baseline. With ascent 12, descent 3 and a
  // reference at 100, the baseline is at 112 for top, 97 for bottom and 100 for baseline
  // alignment.
  double Drop = VAlign == TA_BASELINE ? 0 : VAlign == TA_BOTTOM ? -M.tmDescent : M.tmAscent;
  double CosA = std::cos(Angle), SinA = std::sin(Angle);
  // Baseline origin of the first glyph on the surface (y grows downwards; angles turn left).
  double OX = PX + Shift * CosA + Drop * SinA;
  // Shift runs along the text and Drop across it, both turned by the angle. At 90 degrees Shift
  // acts only vertically: centred text starts half its width below the reference point and climbs.
  double OY = PY - Shift * SinA + Drop * CosA;
  // Done before the clipping is looked at, so the position advances even for text out of view.
  // Left-aligned text moves it by the width, right-aligned text back by it, centred text not at
  // all. Dividing by the scale returns to logical units.
  if (UpdateCP) {
    double Move = HAlign == TA_CENTER ? 0 : HAlign == TA_RIGHT ? -Width : Width;
    S.CurPos.X += Integer(std::lround(Move / (T.ScaleX() ? T.ScaleX() : 1)));
  }

  std::optional<TRegion> Clipped;
  TRect Box;
  if (R) Box = T.ToSurface(*R);
  if ((Options & ETO_OPAQUE) && R) {
    // The background colour goes through a copied state, which leaves the DC's own brush colour
    // untouched.
    TDCState Bk = S;
    Bk.DCBrushColor = S.BkColor;
    FillRectWith(T, Box, TBrushPaint(Bk, GetStockObject(DC_BRUSH), {}), R2_COPYPEN);
  }
  // Clipped holds the narrowed region for as long as the reference below needs it; the DC's own
  // clipping is not changed.
  if ((Options & ETO_CLIPPED) && R) Clipped = T.Clip().Intersected(Box);
  const TRegion& Clip = Clipped ? *Clipped : T.Clip();
  if (Clip.IsEmpty()) return 1;

  // Cairo draws straight into the surface's pixels, with no copy in between. That is why each way
  // out below flushes before it lets go of the surface.
  cairo_surface_t* CS = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Sf.Bits),
                                                            CAIRO_FORMAT_ARGB32, Sf.Width, Sf.Height, Sf.Width * 4);
  cairo_t* CR = cairo_create(CS);
  // The clipping is set while the context is still upright, as its rectangles are surface pixels.
  // After the translation and rotation they would turn with the text.
  for (const TRect& C : Clip.Rects()) cairo_rectangle(CR, C.Left, C.Top, C.Width(), C.Height());
  cairo_clip(CR);
  cairo_translate(CR, OX, OY);
  // Cairo's positive angles turn clockwise when y grows downwards, while the font's turn left,
  // hence the minus.
  cairo_rotate(CR, -Angle);
  COLORREF BkC = ResolveColor(S.BkColor), TxC = ResolveColor(S.TextColor);
  cairo_set_antialias(CR, CAIRO_ANTIALIAS_NONE);
  // With ETO_OPAQUE the rectangle serves as background, so the text cell is not painted as well.
  if (S.BkMode == OPAQUE && !(Options & ETO_OPAQUE)) {
    cairo_set_source_rgb(CR, GetRValue(BkC) / 255.0, GetGValue(BkC) / 255.0, GetBValue(BkC) / 255.0);
    cairo_rectangle(CR, 0, -M.tmAscent, std::round(Width), M.tmHeight);
    cairo_fill(CR);
  }
  cairo_set_source_rgb(CR, GetRValue(TxC) / 255.0, GetGValue(TxC) / 255.0, GetBValue(TxC) / 255.0);
  std::vector<cairo_glyph_t> Glyphs;
  Glyphs.reserve(Text.size());
  double Pen = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    // Every glyph sits on the baseline, y = 0 in the turned context. Positions stay fractional, so
    // rounding errors do not add up along the line.
    Glyphs.push_back({Run[I].Index, Pen, 0});
    Pen += Adv[I];
  }
  double Th = F->LineThickness();
  if (F->Log().lfUnderline) cairo_rectangle(CR, 0, F->UnderlinePos(), std::round(Width), Th);
  if (F->Log().lfStrikeOut) cairo_rectangle(CR, 0, -F->StrikePos(), std::round(Width), Th);
  // One fill paints both lines, if present. It comes before antialiasing is switched on again for
  // the glyphs, which keeps the lines' edges hard.
  cairo_fill(CR);
  cairo_set_antialias(CR, CAIRO_ANTIALIAS_DEFAULT);
  if (T.DC().GlyphSink) {
    // The glyphs go to the sink (a printer's page) instead of the pixels.
    TGlyphRun Run{F->Scaled(), OX, OY, Angle, TxC, Glyphs, {}};
    // The rectangles are copied into the run, so it does not depend on the region held in this
    // call.
    Run.Clip.assign(Clip.Rects().begin(), Clip.Rects().end());
    cairo_destroy(CR);
    cairo_surface_flush(CS);
    cairo_surface_destroy(CS);
    // Called only after cairo has let go of the pixels, so no context is open on the surface while
    // the sink runs.
    T.DC().GlyphSink(Run);
    return 1;
  }
  if (Angle == 0) {
    cairo_set_scaled_font(CR, F->Scaled());
  } else {
    // A turned context needs the font rebuilt for it; the scaled font is upright.
    cairo_matrix_t FontMatrix;
    cairo_font_options_t* Opt = cairo_font_options_create();
    cairo_scaled_font_get_font_matrix(F->Scaled(), &FontMatrix);
    cairo_scaled_font_get_font_options(F->Scaled(), Opt);
    cairo_set_font_face(CR, cairo_scaled_font_get_font_face(F->Scaled()));
    cairo_set_font_matrix(CR, &FontMatrix);
    cairo_set_font_options(CR, Opt);
    // Setting the options copied them into the context, so this object can go before the glyphs
    // are shown.
    cairo_font_options_destroy(Opt);
  }
  cairo_show_glyphs(CR, Glyphs.data(), int(Glyphs.size()));
  cairo_destroy(CR);
  cairo_surface_flush(CS);
  cairo_surface_destroy(CS);
  return 1;
}

// Takes over the sink for later TextRun calls on this DC. An empty sink brings back drawing into
// the pixels.
bool SetGlyphSink(HDC DC, TGlyphSink Sink) {
  TDCObject* D = FindDC(DC);
  if (!D) return false;
  D->GlyphSink = std::move(Sink);
  return true;
}

BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* R, const char* Str, UINT Count, const int* Dx) {
  return TextRun(DC, X, Y, Options, R, Utf8Of(Str, int(Count)), Dx);
}

BOOL ExtTextOutW(HDC DC, int X, int Y, UINT Options, const TRect* R, const WideChar* Str, UINT Count, const int* Dx) {
  return TextRun(DC, X, Y, Options, R, Utf16Of(Str, int(Count)), Dx);
}

BOOL TextOut(HDC DC, int X, int Y, const char* Str, int Count) {
  // A negative count is raised to 0 and draws nothing; passed on as it is, it would mean text up
  // to the terminating zero.
  return TextRun(DC, X, Y, 0, nullptr, Utf8Of(Str, std::max(Count, 0)), nullptr);
}

BOOL TextOutW(HDC DC, int X, int Y, const WideChar* Str, int Count) {
  return TextRun(DC, X, Y, 0, nullptr, Utf16Of(Str, std::max(Count, 0)), nullptr);
}

namespace {

// Device pixels back to logical units for measurements.
int ToLogicalX(HDC DC, int V) {
  TDCObject* D = FindDC(DC);
  const TDCState& S = D->State;
  if (S.MapMode == MM_TEXT || !S.ViewportExt.cx) return V;
  return int(std::lround(double(V) * std::abs(S.WindowExt.cx) / std::abs(S.ViewportExt.cx)));
}
int ToLogicalY(HDC DC, int V) {
  TDCObject* D = FindDC(DC);
  const TDCState& S = D->State;
  if (S.MapMode == MM_TEXT || !S.ViewportExt.cy) return V;
  return int(std::lround(double(V) * std::abs(S.WindowExt.cy) / std::abs(S.ViewportExt.cy)));
}

}  // namespace

// The height is the font's line height, whatever the text holds, even when it is empty. Without a
// font the size is 0 by 0.
TSize TextExtent(HDC DC, std::u32string_view Text) {
  TFontInstance* F = FontOfDC(DC);
  if (!F) return {};
  return {ToLogicalX(DC, F->TextWidth(Text)), ToLogicalY(DC, F->Metrics().tmHeight)};
}

BOOL GetTextExtentPoint32(HDC DC, const char* Str, int Count, TSize* Size) {
  if (!FindDC(DC) || !Size || Count < 0) return 0;
  *Size = TextExtent(DC, Utf8Of(Str, Count));
  return 1;
}

BOOL GetTextExtentPoint32W(HDC DC, const WideChar* Str, int Count, TSize* Size) {
  if (!FindDC(DC) || !Size || Count < 0) return 0;
  *Size = TextExtent(DC, Utf16Of(Str, Count));
  return 1;
}

BOOL GetTextExtentExPoint(HDC DC, const char* Str, int Count, int MaxExtent, int* Fit, int* Dx, TSize* Size) {
  TFontInstance* F = FontOfDC(DC);
  if (!F || Count < 0) return 0;
  std::u32string Text = Utf8Of(Str, Count);
  int W = 0, N = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    // The sum stays in device pixels and is converted afresh at each step, so rounding does not
    // accumulate in Dx. Advances of 5, 6 and 7 give 5, 11 and 18 at scale 1; a MaxExtent of 12
    // fits two.
    W += F->Glyph(Text[I]).Advance;
    if (Dx) Dx[I] = ToLogicalX(DC, W);
    // The loop goes on past the limit, because Dx and Size cover the whole text and not only the
    // part that fits.
    if (ToLogicalX(DC, W) <= MaxExtent) N = int(I) + 1;
  }
  if (Fit) *Fit = N;
  if (Size) *Size = {ToLogicalX(DC, W), ToLogicalY(DC, F->Metrics().tmHeight)};
  return 1;
}

BOOL GetTextMetrics(HDC DC, TEXTMETRIC* Metrics) {
  TFontInstance* F = FontOfDC(DC);
  if (!F || !Metrics) return 0;
  // Works on a copy: the font instance's metrics are in device pixels and must stay so for TextRun
  // and the other measurements.
  TEXTMETRIC M = F->Metrics();
  for (LongInt* V : {&M.tmHeight, &M.tmAscent, &M.tmDescent, &M.tmInternalLeading, &M.tmExternalLeading})
    *V = ToLogicalY(DC, *V);
  for (LongInt* V : {&M.tmAveCharWidth, &M.tmMaxCharWidth}) *V = ToLogicalX(DC, *V);
  *Metrics = M;
  return 1;
}

TEXTMETRIC ScreenTextMetrics(HFONT Font) {
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, Font);
  TEXTMETRIC TM{};
  GetTextMetrics(DC, &TM);
  // The old font goes back before the DC is released, so the caller's font is no longer selected
  // anywhere by this call.
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  return TM;
}

BOOL GetCharWidth32(HDC DC, UINT First, UINT Last, int* Widths) {
  TFontInstance* F = FontOfDC(DC);
  if (!F || !Widths || Last < First) return 0;
  // Both ends are included, so Widths needs Last - First + 1 entries.
  for (UINT C = First; C <= Last; ++C) Widths[C - First] = ToLogicalX(DC, F->Glyph(C).Advance);
  return 1;
}

BOOL GetCharABCWidths(HDC DC, UINT First, UINT Last, ABC* Widths) {
  TFontInstance* F = FontOfDC(DC);
  if (!F || !Widths || Last < First) return 0;
  for (UINT C = First; C <= Last; ++C) Widths[C - First] = F->Glyph(C).Abc;
  return 1;
}

int GetTextFace(HDC DC, int Count, char* Face) {
  TDCObject* D = FindDC(DC);
  TFontObject* F = D ? FindFont(D->State.Font) : nullptr;
  if (!F) return 0;
  int Len = int(std::strlen(F->Log.lfFaceName));
  // Without a buffer the answer counts the terminating zero; with one it does not. "Arial" answers
  // 6 for a null Face, while a Count of 4 copies "Ari" plus the zero and answers 3.
  if (!Face) return Len + 1;
  if (Count <= 0) return 0;
  int N = std::min(Len, Count - 1);
  std::memcpy(Face, F->Log.lfFaceName, size_t(N));
  Face[N] = 0;
  return N;
}

}  // namespace qw
