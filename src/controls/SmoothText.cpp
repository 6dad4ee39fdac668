/*
 * Draws and measures text with smoothed edges: each character is rendered enlarged in black on
 * white, then averaged down to one coverage byte per pixel, where 0 is full ink and 255 is none.
 * The glyphs are kept per font in a shared cache of a fixed number of slots. A layout object
 * breaks text into lines and adds up glyph sizes; the drawing pass copies the glyphs into one
 * coverage block and blends the ink over the background, turned for vertical text. Measuring and
 * drawing open a cache scope first, because trimming frees sets and glyphs that a running layout
 * still points to, so it has to wait until the outermost scope closes.
 */
#include "controls/SmoothText.h"

#include <cmath>

#include "base/ScopeExit.h"
#include "base/Utf16.h"
#include "controls/StrUtils.h"
#include "controls/Startup.h"
#include "runtime/Windows.h"

namespace qw {

QW_CLASS_IMPL(TFastBMP, "SmoothText")
QW_CLASS_IMPL(TSmoothSymbolSet, "SmoothText")

namespace {

// What the cache counts for a set and for each glyph besides its coverage bytes.
constexpr Int64 cSetOverhead = sizeof(TSmoothSymbolSet) + sizeof(TFont);
constexpr Int64 cGlyphOverhead = sizeof(TSmoothGlyph) + sizeof(char32_t) + 2 * sizeof(void*);

struct TCache {
  // Slots are numbered from 1, hence the extra element; index 0 is left free so that 0 can mean
  // "no slot" in the results and "nothing evicted yet" in Cursor.
  std::unique_ptr<TSmoothSymbolSet> Slots[xp::SmoothCacheSlots + 1];
  Integer Cursor = 0;
  Integer Depth = 0;  // nesting of the public entries; the limit is enforced when it returns to 0

  Int64 Memory() const {
    Int64 M = 0;
    for (const auto& S : Slots)
      if (S) M += S->Memory();
    return M;
  }
  /// Moves the cursor to the next used slot (wrapping from the last to slot 1) and frees it.
  Integer EvictNext(const TSmoothSymbolSet* Keep = nullptr) {
    for (Integer Tries = 0; Tries < xp::SmoothCacheSlots; ++Tries) {
      Cursor = Cursor >= xp::SmoothCacheSlots ? 1 : Cursor + 1;
      if (Slots[Cursor] && Slots[Cursor].get() != Keep) {
        Slots[Cursor].reset();
        return Cursor;
      }
    }
    return 0;
  }
  /// Frees sets until the cache is within its limit; a set too large alone loses its glyphs.
  void Trim() {
    while (Memory() > xp::SmoothCacheLimit) {
      Integer Used = 0, Last = 0;
      for (Integer I = 1; I <= xp::SmoothCacheSlots; ++I)
        if (Slots[I]) ++Used, Last = I;
      // With a single set left, evicting would throw away the font in use, so only its glyphs go;
      // they are rendered again on demand. Returning here also ends the loop should the bare set
      // overhead alone exceed the limit.
      if (Used <= 1) {
        if (Last) Slots[Last]->Clear();
        return;
      }
      EvictNext();
    }
  }
};

TCache& Cache() {
  static TCache C;
  return C;
}

/// Counts the nesting of the renderer's entries; leaving the outermost trims the cache.
struct TCacheScope {
  TCacheScope() { ++Cache().Depth; }
  ~TCacheScope() {
    if (--Cache().Depth == 0) Cache().Trim();
  }
};

/// The code point at I and its length in code units.
char32_t CodePointAt(std::u16string_view S, size_t I, size_t& Len) {
  size_t Next = I;
  const char32_t C = DecodeUtf16(S, Next);
  Len = Next - I;
  return C;
}

WideString Encode(char32_t C) {
  WideString S;
  AppendUtf16(S, C);
  return S;
}

// Decides where lines may break: a run of these characters is kept together. Surrogates (0xD800 to
// 0xDFFF) fall in the accepted range, so a pair is not split between two lines. 0xD7 and 0xF7 are
// the multiplication and division signs, which sit among the Latin letters.
bool IsWordChar(char16_t C) {
  if (C < 0x80) return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
  // Letters of the other scripts; general punctuation and the ideographic space are not.
  return C >= 0xC0 && !(C >= 0x2000 && C <= 0x206F) && C != 0x3000 && C != 0xD7 && C != 0xF7;
}

/// The length of the token at P: CR LF, a run of word characters, or one character.
size_t TokenLength(std::u16string_view S, size_t P) {
  if (P >= S.size()) return 0;
  if (S[P] == '\r' && P + 1 < S.size() && S[P + 1] == '\n') return 2;
  if (!IsWordChar(S[P])) {
    size_t Len;
    CodePointAt(S, P, Len);
    return Len;
  }
  size_t N = P;
  while (N < S.size() && IsWordChar(S[N])) ++N;
  return N - P;
}

std::u16string_view TrimRight(std::u16string_view S) {
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  return S;
}

struct TLine {
  // Trailing spaces are kept, but the CR LF is not; EndedByCRLF lets the drawing pass count those
  // two code units when it looks for the accelerator character.
  WideString Text;
  bool EndedByCRLF = false;
};

// Holds a borrowed pointer to the cached set of the font, so a layout is meant to be a short-lived
// local inside a TCacheScope. Constructing one may add a set to the cache.
class TLayout {
public:
  explicit TLayout(TFont* Font) : FSet(xp::SmoothSymbolSet(Font)) {}
  TSmoothSymbolSet* Set() const { return FSet; }

  Integer LineWidth(std::u16string_view Line) const {
    Integer W = 0;
    for (size_t I = 0, Len; I < Line.size(); I += Len) {
      const TSmoothGlyph& G = FSet->Glyph(CodePointAt(Line, I, Len));
      // Inner glyphs count by their advance, the last one by its full cell, so that ink reaching
      // past the advance still fits. Advances of 7 and 7 and a last width of 8 give 22.
      W += I + Len < Line.size() ? G.Advance : G.Width;
    }
    return W;
  }

  // Removes the next line from the front of Text and returns it. Tokens are added while the line
  // fits Avail; CR LF ends a line at once and is dropped. Every call on non-empty text removes at
  // least one code unit, which the loop in Lines relies on to finish.
  TLine TakeLine(WideString& Text, Integer Avail) const {
    TLine Line;
    if (Text.empty()) return Line;
    auto Cut = [&](size_t N, size_t Skip, bool CRLF) {
      Line.Text = Text.substr(0, N);
      Line.EndedByCRLF = CRLF;
      Text.erase(0, std::min(Text.size(), N + Skip));
    };
    // Without a usable width there is no wrapping, only the breaks at CR LF. SmoothTextWidth and
    // SmoothTextHeight use this by passing an empty rectangle.
    if (Avail <= 0) {
      size_t Pos = Text.find(u"\r\n");
      if (Pos == WideString::npos) Cut(Text.size(), 0, false);
      else Cut(Pos, 2, true);
      return Line;
    }
    size_t P = 0;
    for (;;) {
      size_t N = TokenLength(Text, P);
      if (N == 0) {
        Cut(Text.size(), 0, false);
        return Line;
      }
      // The length alone is not enough, since a two-letter word also gives 2.
      if (N == 2 && Text[P] == '\r' && Text[P + 1] == '\n') {
        Cut(P, 2, true);
        return Line;
      }
      // Spaces at the end are left out of the measurement, so they stay on the line they follow
      // instead of pushing a fitting word to the next one. The line is measured again from its
      // start for each token.
      if (LineWidth(TrimRight(std::u16string_view(Text).substr(0, P + N))) <= Avail) {
        P += N;
        continue;
      }
      // A first token wider than Avail gets a line of its own and overflows; cutting at P = 0
      // would remove nothing and the caller would loop forever.
      Cut(P == 0 ? N : P, 0, false);
      return Line;
    }
  }

  // Without dcfMultiline the text stays one line, CR LF included. With it, vertical text wraps at
  // the height of the rectangle, as its lines run along that side. Empty text gives no lines in
  // multiline mode, and a CR LF at the very end adds no empty last line.
  std::vector<TLine> Lines(std::u16string_view Text, const TRect& Rect, TXPDrawCaptionFlags Flags) const {
    std::vector<TLine> Result;
    if (!Flags.Contains(dcfMultiline)) {
      Result.push_back({WideString(Text), false});
      return Result;
    }
    Integer Avail = Flags.Contains(dcfVertical) ? Rect.Height() : Rect.Width();
    WideString Rest(Text);
    while (!Rest.empty()) Result.push_back(TakeLine(Rest, Avail));
    return Result;
  }

  Integer Width(std::u16string_view Text, const TRect& Rect, TXPDrawCaptionFlags Flags) const {
    if (Text.empty()) return 0;
    Integer W = 0;
    for (const TLine& L : Lines(Text, Rect, Flags)) W = std::max(W, LineWidth(L.Text));
    return W;
  }

  // Takes the rounded mean of the glyph heights times the number of lines, so 3 lines of 13 pixels
  // give 39. Empty text is measured as an X and counts as one line.
  Integer Height(std::u16string_view Text, const TRect& Rect, TXPDrawCaptionFlags Flags) const {
    std::u16string_view T = Text.empty() ? u"X" : Text;
    Int64 Sum = 0, Count = 0;
    for (size_t I = 0, Len; I < T.size(); I += Len, ++Count) Sum += FSet->Glyph(CodePointAt(T, I, Len)).Height;
    Integer H = Count ? Integer(std::lrint(double(Sum) / Count)) : 0;
    Integer N = Flags.Contains(dcfMultiline) ? Integer(Lines(Text, Rect, Flags).size()) : 1;
    return H * std::max(N, 1);
  }

private:
  TSmoothSymbolSet* FSet;
};

/// The placement of a vertical block on the screen (bottom to top, or top to bottom).
void ScreenPlacement(TXPDrawCaptionFlags Flags, TAlignment Alignment, TTextLayout Layout, TAlignment& ScreenAlignment,
                     TTextLayout& ScreenLayout) {
  ScreenAlignment = Alignment;
  ScreenLayout = Layout;
  if (!Flags.Contains(dcfVertical)) return;
  if (Flags.Contains(dcfVertClockwise)) {
    // Both tables are indexed by the enum values, in the order left, right, centre for Alignment
    // and top, centre, bottom for Layout; reordering either enum breaks them. Clockwise text
    // starts at the top, so left becomes top, and the upper side of its lines faces right, so top
    // becomes right.
    static constexpr TTextLayout cLayout[] = {tlTop, tlBottom, tlCenter};
    static constexpr TAlignment cAlign[] = {taRightJustify, taCenter, taLeftJustify};
    ScreenLayout = cLayout[Alignment];
    ScreenAlignment = cAlign[Layout];
  } else {
    static constexpr TTextLayout cLayout[] = {tlBottom, tlTop, tlCenter};
    static constexpr TAlignment cAlign[] = {taLeftJustify, taCenter, taRightJustify};
    ScreenLayout = cLayout[Alignment];
    ScreenAlignment = cAlign[Layout];
  }
}

}  // namespace

// ---- TFastBMP

TFastBMP::TFastBMP(Integer AWidth, Integer AHeight)
    : FWidth(std::max<Integer>(AWidth, 1)), FHeight(std::max<Integer>(AHeight, 1)) {
  FDC = CreateCompatibleDC(0);
  FHandle = xp::NewDIBSection(FWidth, FHeight, 24, true, reinterpret_cast<void**>(&FBits));
  if (!FHandle) {
    // The destructor does not run when a constructor throws, so the DC has to be released here.
    DeleteDC(FDC);
    throw EOutOfResources("Out of system resources");
  }
  FOld = SelectObject(FDC, FHandle);
}

TFastBMP::~TFastBMP() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(FDC, FOld);
  DeleteObject(FHandle);
  DeleteDC(FDC);
}

// The height comes before the width in the parameters, unlike in Bounds. The flush makes sure the
// fill has reached the pixels before they are accessed directly.
void TFastBMP::FillRectColor(Integer X, Integer Y, TColor Color, Integer AHeight, Integer AWidth) {
  HBRUSH Brush = CreateSolidBrush(ColorToRGB(Color));
  FillRect(FDC, Bounds(X, Y, AWidth, AHeight), Brush);
  DeleteObject(Brush);
  GdiFlush();
}

// Each destination channel is the mean of a Factor by Factor block of source pixels; with a factor
// of 16 that is 256 samples. Coordinates past the source's edge repeat its last row or column. The
// flush comes first because GDI may still hold batched drawing that is not yet in the bits.
void TFastBMP::DownsampleTo(TFastBMP& Dest, Integer DestWidth, Integer Factor, Integer DestHeight) const {
  GdiFlush();
  const Integer Area = Factor * Factor;
  for (Integer Y = 0; Y < DestHeight && Y < Dest.FHeight; ++Y) {
    Byte* Out = Dest.Row(Y);
    for (Integer X = 0; X < DestWidth && X < Dest.FWidth; ++X)
      for (Integer C = 0; C < 3; ++C) {
        Integer Sum = 0;
        for (Integer DY = 0; DY < Factor; ++DY) {
          const Byte* In = Row(std::min(FHeight - 1, Y * Factor + DY));
          for (Integer DX = 0; DX < Factor; ++DX) Sum += In[3 * std::min(FWidth - 1, X * Factor + DX) + C];
        }
        Out[3 * X + C] = Byte(Sum / Area);
      }
  }
}

// ---- Glyph sets

TSmoothSymbolSet::TSmoothSymbolSet(TFont* AFont) : FFont(std::make_unique<TFont>()) {
  FFont->Assign(AFont);
  FMemory = cSetOverhead;
}

void TSmoothSymbolSet::Clear() {
  FGlyphs.clear();
  FMemory = cSetOverhead;
}

// Returns the cached glyph or renders it on first request. The cell height comes from the font at
// its own size, while the widths are measured on the enlarged font and divided by the factor. A 13
// pixel cell uses factor 16 and is drawn 208 pixels high before averaging.
const TSmoothGlyph& TSmoothSymbolSet::Glyph(char32_t C) {
  TSmoothGlyph& G = FGlyphs[C];
  if (G.Rendered()) return G;
  HDC DC = CreateCompatibleDC(0);
  TScopeExit FreeDC([&] { DeleteDC(DC); });
  HGDIOBJ Old = SelectObject(DC, FFont->Handle());
  TSize XSize;
  GetTextExtentPoint32W(DC, u"X", 1, &XSize);
  const Integer H = std::max<Integer>(XSize.cy, 1);
  const Integer Q = xp::SmoothRenderFactor(H);
  TFont Big;
  Big.Assign(FFont.get());
  Big.SetColor(clBlack);
  Big.SetHeight(FFont->Height() * Q);
  SelectObject(DC, Big.Handle());
  const WideString S = Encode(C);
  TSize Extent;
  GetTextExtentPoint32W(DC, S.data(), Integer(S.size()), &Extent);
  Integer E = Extent.cx, D;
  ABC Abc;
  if (GetCharABCWidths(DC, UINT(C), UINT(C), &Abc)) {
    // The sum of abcA and abcB is the right edge of the ink, which can lie beyond the advance E,
    // as with slanted letters. The call fails for fonts that are not TrueType, where the overhang
    // of the font stands in.
    D = Abc.abcA + Integer(Abc.abcB);
  } else {
    TEXTMETRIC TM;
    GetTextMetrics(DC, &TM);
    D = E + TM.tmOverhang;
  }
  // Big is destroyed before the DC is deleted, so its font must be deselected by then.
  SelectObject(DC, Old);
  // Adding 0.99 before truncating rounds up: with a factor of 16, 100 gives 7 while 96 stays 6.
  // Width covers the wider of ink and advance; Advance below uses E alone, so ink may reach into
  // the next cell.
  const Integer W = Integer(std::max(E, D) / double(Q) + 0.99);
  G.Width = W;
  G.Height = H;
  G.Advance = Integer(E / double(Q) + 0.99);
  if (W > 0) {
    TFastBMP Large(W * Q, H * Q);
    Large.FillRectColor(0, 0, clWhite, H * Q, W * Q);
    HGDIOBJ OldLarge = SelectObject(Large.DC(), Big.Handle());
    SetBkMode(Large.DC(), TRANSPARENT);
    SetTextColor(Large.DC(), 0);
    if (Big.Style().Contains(fsUnderline)) {
      // A space at the right edge carries the underline to the end of the cell.
      TSize Space;
      GetTextExtentPoint32W(Large.DC(), u" ", 1, &Space);
      TextOutW(Large.DC(), W * Q - Space.cx / 2, 0, u" ", 1);
    }
    TextOutW(Large.DC(), 0, 0, S.data(), Integer(S.size()));
    SelectObject(Large.DC(), OldLarge);
    TFastBMP Small(W, H);
    Large.DownsampleTo(Small, W, Q, H);
    G.Data.resize(size_t(W) * H);
    for (Integer Y = 0; Y < H; ++Y) {
      const Byte* P = Small.Row(Y);
      // Averaging the three channels turns any coloured edge smoothing by GDI into plain grey
      // coverage.
      for (Integer X = 0; X < W; ++X) G.Data[size_t(Y) * W + X] = Byte((P[3 * X] + P[3 * X + 1] + P[3 * X + 2]) / 3);
    }
  }
  FMemory += cGlyphOverhead + Int64(G.Data.size());
  return G;
}

// Fonts match by their pixel height: two heights can share a rounded point size (13 and 14
// pixels are both 10 points at 96 pixels per inch), and a set renders at its own font's height.
bool FontsMatch(TFont* A, TFont* B) {
  if (B->Height() != A->Height()) return false;
  // Colour is deliberately no part of the match: glyphs are rendered in black and take their
  // colour only in the blend, so one set serves all colours.
  return A->Name() == B->Name() && A->Pitch() == B->Pitch() && A->PixelsPerInch() == B->PixelsPerInch() &&
         A->Style() == B->Style();
}

namespace xp {

Integer SmoothRenderFactor(Integer XHeight) { return XHeight <= 50 ? 16 : XHeight <= 100 ? 8 : 4; }

Integer SmoothCacheSlotOf(TFont* Font) {
  TCache& C = Cache();
  for (Integer I = 1; I <= SmoothCacheSlots; ++I)
    if (C.Slots[I] && FontsMatch(C.Slots[I]->Font(), Font)) return I;
  return 0;
}

// Finds the set for Font or creates one in the first free slot. If the slots are full, or the walk
// meets the cursor while the cache is over its limit, a set is evicted and its slot reused. The
// cache owns the result, which is valid only until its slot is evicted or trimmed.
TSmoothSymbolSet* SmoothSymbolSet(TFont* Font) {
  TCache& C = Cache();
  if (Integer I = SmoothCacheSlotOf(Font)) return C.Slots[I].get();
  const Int64 Memory = C.Memory();
  Integer I = 1;
  bool Evict = false;
  while (C.Slots[I]) {
    if (I + 1 > SmoothCacheSlots || ((C.Cursor == 0 || C.Cursor == I) && Memory > SmoothCacheLimit)) {
      Evict = true;
      break;
    }
    ++I;
  }
  if (Evict) I = C.EvictNext();
  C.Slots[I] = std::make_unique<TSmoothSymbolSet>(Font);
  return C.Slots[I].get();
}

Int64 SmoothCacheMemory() { return Cache().Memory(); }

Integer SmoothCacheUsedSlots() {
  Integer N = 0;
  for (const auto& S : Cache().Slots) N += S != nullptr;
  return N;
}

}  // namespace xp

void Finalize_SmoothText() {
  for (auto& S : Cache().Slots) S.reset();
  Cache().Cursor = 0;
}

// ---- Measuring

Integer SmoothTextWidthInRect(TCanvas* Canvas, std::u16string_view Text, const TRect& Rect, TXPDrawCaptionFlags Flags) {
  TCacheScope Scope;
  return TLayout(Canvas->Font()).Width(Text, Rect, Flags);
}

Integer SmoothTextHeightInRect(TCanvas* Canvas, std::u16string_view Text, const TRect& Rect,
                               TXPDrawCaptionFlags Flags) {
  TCacheScope Scope;
  return TLayout(Canvas->Font()).Height(Text, Rect, Flags);
}

Integer SmoothTextWidth(TCanvas* Canvas, std::u16string_view Text) {
  return SmoothTextWidthInRect(Canvas, Text, TRect(), TXPDrawCaptionFlags{dcfMultiline});
}

Integer SmoothTextHeight(TCanvas* Canvas, std::u16string_view Text) {
  return SmoothTextHeightInRect(Canvas, Text, TRect(), TXPDrawCaptionFlags{dcfMultiline});
}

// ---- Drawing

void SmoothDrawText(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color,
                    TAlignment Alignment, TTextLayout Layout, TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis) {
  // The highlight goes first, one pixel right and down, so that the shadow copy covers it where
  // they overlap. Color is not used in this case.
  if (Flags.Contains(dcfSunkenDisabled)) {
    SmoothDrawTextPass(Canvas, Rect.Translated(1, 1), Text, Font, clBtnHighlight, Alignment, Layout, Flags, Ellipsis);
    SmoothDrawTextPass(Canvas, Rect, Text, Font, clBtnShadow, Alignment, Layout, Flags, Ellipsis);
  } else {
    SmoothDrawTextPass(Canvas, Rect, Text, Font, Color, Alignment, Layout, Flags, Ellipsis);
  }
}

void SmoothDrawTextPass(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color,
                        TAlignment Alignment, TTextLayout Layout, TXPDrawCaptionFlags Flags,
                        TEllipsisPosition Ellipsis) {
  TCacheScope Scope;
  HDC DC = Canvas->Handle();
  HRGN Saved;
  ClipRectSave(DC, {Rect.Left - 1, Rect.Top - 1, Rect.Right + 1, Rect.Bottom + 1}, Saved, false);
  TScopeExit RestoreClip([&] { ClipRegionRestore(DC, Saved); });
  Canvas->SetFont(Font);
  const bool Vertical = Flags.Contains(dcfVertical);

  WideString S(Text);
  Integer Accel = Flags.Contains(dcfNoPrefix) ? 0 : StripAccelCharsW(S);
  TAlignment ScreenAlignment;
  TTextLayout ScreenLayout;
  ScreenPlacement(Flags, Alignment, Layout, ScreenAlignment, ScreenLayout);

  TLayout L(Canvas->Font());
  Integer TH = S.empty() ? 0 : L.Height(S, Rect, Flags);
  Integer TW = L.Width(S, Rect, Flags);
  const Integer Avail = Vertical ? Rect.Height() : Rect.Width();
  if (Ellipsis != epNone && TW > Avail) {
    std::vector<WideString> Candidates;
    size_t Slash = S.rfind(u'\\');
    // Candidates run from longest to shortest, so the first that fits keeps the most text; if none
    // fits, the shortest is drawn. For C:\dir\a.txt the path form begins with C:\di...\a.txt and
    // ends with ...\a.txt. Without a backslash the text is cut at its end instead.
    if (Ellipsis == epPathEllipsis && Slash != WideString::npos) {
      WideString Tail = S.substr(Slash);
      for (Integer N = Integer(Slash) - 1; N >= 0; --N) Candidates.push_back(S.substr(0, N) + u"..." + Tail);
    } else {
      for (Integer N = Integer(S.size()); N >= 1; --N) Candidates.push_back(S.substr(0, N) + u"...");
    }
    for (const WideString& C : Candidates) {
      S = C;
      TW = L.Width(S, Rect, Flags);
      if (TW <= Avail) break;
    }
  }

  // TW runs along the lines and TH across them, so the two swap for vertical text: 60 by 13 takes
  // up 13 by 60 on the screen.
  const Integer W = Vertical ? TH : TW, H = Vertical ? TW : TH;
  const Integer X = ScreenAlignment == taLeftJustify    ? Rect.Left
                    : ScreenAlignment == taRightJustify ? Rect.Right - W
                                                        : (Rect.Left + Rect.Right - W) / 2;
  const Integer Y = ScreenLayout == tlTop      ? Rect.Top
                    : ScreenLayout == tlCenter ? (Rect.Top + Rect.Bottom - H) / 2
                                               : Rect.Bottom - H;
  if (TW > 0 && TH > 0) {
    // The coverage of the whole block, then one blend over the background.
    std::vector<Byte> Cover(size_t(TW) * TH, 255);
    TSmoothSymbolSet* Underlined = nullptr;
    if (Accel > 0) {
      TFont U;
      U.Assign(Canvas->Font());
      U.SetStyle(U.Style() + TFontStyles{fsUnderline});
      Underlined = xp::SmoothSymbolSet(&U);
    }
    const Integer LineHeight = L.Set()->Glyph(U'X').Height;
    Integer Count = 0, Row = 0;
    for (const TLine& Line : L.Lines(S, Rect, Flags)) {
      Integer LW = L.LineWidth(TrimRight(Line.Text));
      // The block is composed unturned, so the caller's Alignment applies here, while
      // ScreenAlignment only placed the block on the screen.
      Integer PX = Alignment == taLeftJustify ? 0 : Alignment == taRightJustify ? TW - LW : (TW - LW) / 2;
      for (size_t I = 0, Len; I < Line.Text.size(); I += Len) {
        char32_t C = CodePointAt(Line.Text, I, Len);
        Count += Integer(Len);
        // Accel is a position counted from 1 in code units, with dropped CR LF pairs included. In
        // "ab", CR LF, "cd" the count is 4 after the first line, so c matches an Accel of 5.
        const TSmoothGlyph& G = (Underlined && Count - Integer(Len) + 1 == Accel ? Underlined : L.Set())->Glyph(C);
        for (Integer GY = 0; GY < G.Height; ++GY) {
          Integer CY = Row * LineHeight + GY;
          if (CY < 0 || CY >= TH) continue;
          for (Integer GX = 0; GX < G.Width; ++GX) {
            Integer CX = PX + GX;
            Byte B = G.Data.empty() ? 255 : G.Data[size_t(GY) * G.Width + GX];
            // Blank pixels are skipped so that a cell does not erase ink the previous glyph left
            // inside it.
            if (B != 255 && CX >= 0 && CX < TW) Cover[size_t(CY) * TW + CX] = B;
          }
        }
        PX += G.Advance;
      }
      if (Line.EndedByCRLF) Count += 2;
      ++Row;
    }
    xp::TTurnedArea Area(DC, Bounds(X, Y, W, H), xp::VerticalTurn(Flags));
    const Integer Ink = ColorToRGB(Color);
    // The colour value holds red in its lowest byte, whereas the pixels below hold blue there, so
    // the channels are unpacked in opposite order.
    const Integer IR = Ink & 0xFF, IG = (Ink >> 8) & 0xFF, IB = (Ink >> 16) & 0xFF;
    DWORD* Bits = Area.Bits();
    for (Integer PY = 0; PY < TH && PY < Area.Height(); ++PY)
      for (Integer PX = 0; PX < TW && PX < Area.Width(); ++PX) {
        Integer C = Cover[size_t(PY) * TW + PX];
        if (C == 255) continue;
        DWORD& P = Bits[PY * Area.Width() + PX];
        Integer BB = P & 0xFF, BG = (P >> 8) & 0xFF, BR = (P >> 16) & 0xFF;
        // The shift divides by 256 although the weights add up to 255, so full ink of 255 would
        // come out as 254. Full coverage therefore takes the ink colour directly, and a coverage
        // of 255 was skipped above to leave the background exact.
        if (C != 0) {
          BR = (C * BR + (255 - C) * IR) >> 8;
          BG = (C * BG + (255 - C) * IG) >> 8;
          BB = (C * BB + (255 - C) * IB) >> 8;
        } else {
          BR = IR, BG = IG, BB = IB;
        }
        P = (P & 0xFF000000) | DWORD(BR) << 16 | DWORD(BG) << 8 | DWORD(BB);
      }
    Area.Commit();
  }
  if (Flags.Contains(dcfFocusRect)) {
    xp::DrawCaptionFocusRect(DC, Bounds(X, Y, W, H).Intersect(Rect));
  }
}

}  // namespace qw
