// DrawText: lines, word breaks, prefixes, tabs, the three ellipses and alignment in a rectangle.
#include <algorithm>

#include "platform/Fonts.h"
#include "platform/GdiObjects.h"
#include "platform/TextRender.h"

namespace qw {

namespace {

constexpr std::u32string_view cEllipsis = U"...";

struct TLine {
  std::u32string Text;
  int Underline = -1;  // index of the prefixed character, -1 for none
};

/// The longest length up to Count that Fits takes (0 when none does), for a test that holds up to
/// some length and fails beyond it. Lengths are tried from the short end, doubling, then halving
/// the last step: the cost follows the answer, not Count, so a line far wider than its box is
/// shortened at the price of what shows.
template <class TFits>
size_t LongestFitting(size_t Count, TFits Fits) {
  size_t Fit = 0, Step = 1;
  while (Step <= Count - Fit && Fits(Fit + Step)) {
    Fit += Step;
    Step *= 2;
  }
  for (Step /= 2; Step > 0; Step /= 2)
    if (Step <= Count - Fit && Fits(Fit + Step)) Fit += Step;
  return Fit;
}

class TFormatter {
public:
  TFormatter(HDC DC, UINT Format, int TabChars) : FDC(DC), FFormat(Format) {
    TEXTMETRIC M;
    GetTextMetrics(DC, &M);
    FLineHeight = M.tmHeight + (Format & DT_EXTERNALLEADING ? M.tmExternalLeading : 0);
    FTab = std::max(1, (TabChars ? TabChars : 8) * M.tmAveCharWidth);
    FAscent = M.tmAscent;
  }

  int LineHeight() const { return FLineHeight; }
  int Ascent() const { return FAscent; }

  /// Width of a line, tabs expanded to the next stop when asked.
  int Width(std::u32string_view S) const {
    if (!(FFormat & DT_EXPANDTABS) || S.find(U'\t') == S.npos) return TextExtent(FDC, S).cx;
    int X = 0;
    size_t Start = 0;
    for (;;) {
      size_t Tab = S.find(U'\t', Start);
      X += TextExtent(FDC, S.substr(Start, Tab == S.npos ? S.npos : Tab - Start)).cx;
      if (Tab == S.npos) return X;
      X = (X / FTab + 1) * FTab;
      Start = Tab + 1;
    }
  }

  /// Draws a line at X, Y (top), tab segments at their stops.
  void Draw(const TLine& L, int X, int Y, const TRect* Clip) const {
    UINT Opt = Clip ? ETO_CLIPPED : 0;
    bool Text = !(FFormat & DT_PREFIXONLY);
    std::u32string_view S = L.Text;
    if (Text) {
      if (!(FFormat & DT_EXPANDTABS)) {
        TextRun(FDC, X, Y, Opt, Clip, S, nullptr);
      } else {
        size_t Start = 0;
        int PX = 0;
        for (;;) {
          size_t Tab = S.find(U'\t', Start);
          std::u32string_view Part = S.substr(Start, Tab == S.npos ? S.npos : Tab - Start);
          TextRun(FDC, X + PX, Y, Opt, Clip, Part, nullptr);
          PX += TextExtent(FDC, Part).cx;
          if (Tab == S.npos) break;
          PX = (PX / FTab + 1) * FTab;
          Start = Tab + 1;
        }
      }
    }
    if (L.Underline >= 0 && L.Underline < int(S.size()) && !(FFormat & DT_HIDEPREFIX)) {
      int UX = X + Width(S.substr(0, size_t(L.Underline)));
      int UW = TextExtent(FDC, S.substr(size_t(L.Underline), 1)).cx;
      int UY = Y + FAscent + 1;
      TRect U(UX, UY, UX + UW, UY + 1);
      if (Clip) U = U.Intersect(*Clip);
      TDCObject* D = FindDC(FDC);
      HBRUSH B = CreateSolidBrush(D ? D->State.TextColor : 0);
      FillRect(FDC, U, B);
      DeleteObject(B);
    }
  }

  /// Shortens a line that is wider than Max with the format's ellipsis.
  void Ellipsize(TLine& L, int Max) const {
    if (Width(L.Text) <= Max) return;
    std::u32string& S = L.Text;
    const std::u32string Dots(cEllipsis);
    if (FFormat & DT_PATH_ELLIPSIS) {
      size_t Sep = S.find_last_of(U"\\/");
      size_t TailStart = Sep == S.npos ? 0 : Sep;
      std::u32string Tail = S.substr(TailStart), Head = S.substr(0, TailStart);
      // As much of the head as fits before the dots and the last part.
      auto HeadFits = [&](size_t Len) { return Width(Head.substr(0, Len) + Dots + Tail) <= Max; };
      if (!Head.empty() && HeadFits(0)) {
        const size_t N = LongestFitting(Head.size() - 1, HeadFits);
        S = Head.substr(0, N) + Dots + Tail;
        if (L.Underline >= int(N)) L.Underline = -1;
        return;
      }
      // Not even the last part fits: keep as much of its end as fits.
      const size_t Kept =
          LongestFitting(Tail.size(), [&](size_t Len) { return Width(Dots + Tail.substr(Tail.size() - Len)) <= Max; });
      S = Dots + Tail.substr(Tail.size() - Kept);
      L.Underline = -1;
      return;
    }
    if (!(FFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))) return;
    size_t N = LongestFitting(S.size(), [&](size_t Len) { return Width(S.substr(0, Len) + Dots) <= Max; });
    if (FFormat & DT_WORD_ELLIPSIS) {
      // Cut at the end of a whole word where there is one.
      size_t Space = S.find_last_of(U' ', N);
      if (Space != S.npos && Space > 0 && N < S.size() && S[N] != U' ') N = Space;
    }
    while (N > 0 && S[N - 1] == U' ' && (FFormat & DT_WORD_ELLIPSIS)) --N;
    S = S.substr(0, N) + Dots;
    if (L.Underline >= int(N)) L.Underline = -1;
  }

private:
  HDC FDC;
  UINT FFormat;
  int FLineHeight = 0, FTab = 1, FAscent = 0;
};

// Removes the "&" prefixes: "&&" is a literal ampersand, "&x" underlines x.
TLine StripPrefix(std::u32string_view S, bool Prefix) {
  TLine L;
  if (!Prefix) {
    L.Text = S;
    return L;
  }
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == U'&' && I + 1 < S.size()) {
      ++I;
      if (S[I] != U'&') L.Underline = int(L.Text.size());
    } else if (S[I] == U'&') {
      continue;
    }
    L.Text += S[I];
  }
  return L;
}

std::vector<TLine> SplitLines(const TLine& All, bool Single) {
  std::vector<TLine> Lines;
  if (Single) return {All};
  TLine Cur;
  for (size_t I = 0; I <= All.Text.size(); ++I) {
    if (I == All.Text.size() || All.Text[I] == U'\r' || All.Text[I] == U'\n') {
      Lines.push_back(Cur);
      Cur = {};
      if (I < All.Text.size() && All.Text[I] == U'\r' && I + 1 < All.Text.size() && All.Text[I + 1] == U'\n') ++I;
      continue;
    }
    if (int(I) == All.Underline) Cur.Underline = int(Cur.Text.size());
    Cur.Text += All.Text[I];
  }
  return Lines;
}

// Breaks a line between words so that each piece fits in Max; a single word wider than Max
// stays whole.
void WrapLine(const TFormatter& F, const TLine& L, int Max, std::vector<TLine>& Out) {
  const std::u32string& S = L.Text;
  size_t Start = 0;
  while (Start < S.size() || Start == 0) {
    size_t End = Start, Fit = Start;
    while (End < S.size()) {
      size_t WordEnd = End;
      while (WordEnd < S.size() && S[WordEnd] == U' ') ++WordEnd;
      while (WordEnd < S.size() && S[WordEnd] != U' ') ++WordEnd;
      if (F.Width(std::u32string_view(S).substr(Start, WordEnd - Start)) > Max && End > Start) break;
      End = WordEnd;
      Fit = End;
    }
    if (Fit == Start) Fit = End;
    TLine Piece;
    Piece.Text = S.substr(Start, Fit - Start);
    while (!Piece.Text.empty() && Piece.Text.back() == U' ') Piece.Text.pop_back();
    if (L.Underline >= int(Start) && L.Underline < int(Fit)) Piece.Underline = L.Underline - int(Start);
    Out.push_back(Piece);
    Start = Fit;
    while (Start < S.size() && S[Start] == U' ') ++Start;
    if (Start >= S.size()) break;
  }
}

}  // namespace

int DrawTextCore(HDC DC, std::u32string_view Text, TRect* R, UINT Format) {
  if (!FindDC(DC) || !R) return 0;
  int TabChars = 8;
  if (Format & DT_TABSTOP) {  // the second byte is the tab length, not flags
    TabChars = int((Format >> 8) & 0xFF);
    Format &= ~0xFF00u;
  }
  TFormatter F(DC, Format, TabChars);
  bool Single = Format & DT_SINGLELINE;
  TLine All = StripPrefix(Text, !(Format & DT_NOPREFIX));
  std::vector<TLine> Lines;
  int Max = R->Width();
  for (TLine& L : SplitLines(All, Single)) {
    if ((Format & DT_WORDBREAK) && !Single) WrapLine(F, L, Max, Lines);
    else Lines.push_back(L);
  }
  if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (TLine& L : Lines) F.Ellipsize(L, Max);

  int LineH = F.LineHeight();
  int Height = LineH * int(Lines.size());
  int MaxW = 0;
  for (const TLine& L : Lines) MaxW = std::max(MaxW, F.Width(L.Text));
  if (Format & DT_CALCRECT) {
    R->Right = R->Left + MaxW;
    R->Bottom = R->Top + Height;
    return Height;
  }
  int Y = R->Top;
  if (Single && (Format & DT_VCENTER)) Y = R->Top + (R->Height() - LineH) / 2;
  else if (Single && (Format & DT_BOTTOM)) Y = R->Bottom - LineH;
  TDCSaver Saver(DC);
  SetTextAlign(DC, TA_LEFT | TA_TOP);
  const TRect* Clip = Format & DT_NOCLIP ? nullptr : R;
  for (const TLine& L : Lines) {
    int W = F.Width(L.Text);
    int X = Format & DT_CENTER ? R->Left + (R->Width() - W) / 2 : Format & DT_RIGHT ? R->Right - W : R->Left;
    F.Draw(L, X, Y, Clip);
    Y += LineH;
  }
  return Single && (Format & (DT_VCENTER | DT_BOTTOM)) ? Y - R->Top : Height;
}

int DrawText(HDC DC, const char* Str, int Count, TRect* R, UINT Format) {
  if (!Str) return 0;
  return DrawTextCore(DC, CodePoints(Count < 0 ? std::string_view(Str) : std::string_view(Str, size_t(Count))), R,
                      Format);
}

int DrawTextW(HDC DC, const WideChar* Str, int Count, TRect* R, UINT Format) {
  if (!Str) return 0;
  return DrawTextCore(DC, CodePoints(Count < 0 ? std::u16string_view(Str) : std::u16string_view(Str, size_t(Count))), R,
                      Format);
}

}  // namespace qw
