// The editor control's painting: the gutter (line-style images or drawn marks, bookmarks, line
// numbers, outline buttons and lines, change marks) and the text in runs of one look (style,
// selection, search match, temporary highlights, bracket marks, line styles), each run one
// ExtTextOut at the measured positions, and the error marks underlined after it.
#include <algorithm>
#include <cstring>

#include "components/editor/EasyEdit.h"
#include "components/editor/Folding.h"
#include "components/editor/SchemeLexer.h"
#include "components/editor/Styler.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/TextBuffer.h"
#include "components/editor/ViewLayout.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

using namespace ed;

namespace {

COLORREF Rgb(TColor C) { return COLORREF(ColorToRGB(C)); }

COLORREF Blend(COLORREF A, COLORREF B, Integer Percent) {
  // Signed arithmetic lets a channel go down as well as up: from 255 to 55 at 8 percent gives 255
  // - 16 = 239.
  auto Mix = [&](Byte X, Byte Y) { return Byte(X + (Integer(Y) - Integer(X)) * Percent / 100); };
  return RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B)));
}

// An opaque ExtTextOut without text fills the rectangle and needs no brush. It leaves C as the
// DC's background colour, so callers that draw opaque text afterwards must set their own.
void Fill(HDC DC, const TRect& R, COLORREF C) {
  if (R.IsEmpty()) return;
  SetBkColor(DC, C);
  ExtTextOut(DC, 0, 0, ETO_OPAQUE, &R, nullptr, 0, nullptr);
}

/// A Latin-1 character (the formatting marks) as UTF-8.
std::string Latin1(char C) {
  // char may be signed, so the shifts work on the unsigned value. The middle dot 183 (0xB7)
  // becomes the bytes 0xC2 0xB7.
  unsigned char U = static_cast<unsigned char>(C);
  if (U < 0x80) return std::string(1, C);
  return {char(0xC0 | (U >> 6)), char(0x80 | (U & 0x3F))};
}

/// What the rows of one paint share.
struct TPaintPass {
  COLORREF Background;
  COLORREF CurrentLine;
  bool Focused;
  TPoint SelStart, SelEnd;
  TSelKind SelKind;
  Integer CaretLine;
};

}  // namespace

// PaintLine asks for kind 0 for a blank, 1 for a tab, 2 for a line break and 3 for the end of the
// last line. The codes are Latin-1 and go through Latin1 before they are drawn.
char TEasyEdit::GetSpecialSymbol(Integer Kind) {
  switch (Kind) {
    case 0: return char(183);
    case 1: return char(187);
    case 2: return char(182);
    case 3: return char(167);
    default: return 0;
  }
}

// Brings colours and styles up to date first, then paints gutter and text row by row for the
// clipped part, and lays the margin line over them. OnCustomDraw is called before and after with
// line -1, and the colours it returns there are not used.
void TEasyEdit::Paint() {
  HDC DC = Canvas()->Handle();
  TRect Clip;
  GetClipBox(DC, &Clip);
  TEasySyntaxParser* P = Parser();
  if (P) P->GetEditColors(FColors, false);
  if (OnCustomDraw) {
    TColor T = 0, B = 0;
    OnCustomDraw(this, Canvas(), cdsBeforePaint, -1, -1, T, B);
  }
  Integer Last = LastVisibleLine();
  FSource->SetStyleHorizon(Last);
  // Styling is brought up to the last visible line once, before the rows ask for their styles.
  FSource->Styler().EnsureStyled(Last);

  SetBkMode(DC, OPAQUE);
  SetTextAlign(DC, TA_LEFT | TA_TOP);
  Integer FirstRow = FTopRow + std::max(Clip.Top, 0) / FLineHeight;
  // The clip's bottom is exclusive, hence the - 1. With rows 16 high, a clip from 20 to 48 covers
  // rows 1 and 2 below FTopRow; without it row 3 would be painted too.
  Integer LastRow = FTopRow + std::max(Clip.Bottom - 1, 0) / FLineHeight;
  // Rows past the end of the text are painted as well, which clears what was there before.
  for (Integer Row = FirstRow; Row <= LastRow; ++Row) {
    Integer Y = (Row - FTopRow) * FLineHeight;
    PaintGutter(DC, Row, Y);
    PaintLine(DC, Row, Y, Clip);
  }
  if (FOptions.Contains(eoShowMargin) && FMarginPos > 0) {
    Integer X = TextLeft() + FMarginPos * FCharWidth - FLeftPixel;
    // The margin can be scrolled out to the left; the test keeps its line off the gutter.
    if (X >= TextLeft() && X < ClientWidth()) Fill(DC, {X, Clip.Top, X + 1, Clip.Bottom}, RGB(192, 192, 192));
  }
  if (OnCustomDraw) {
    TColor T = 0, B = 0;
    OnCustomDraw(this, Canvas(), cdsAfterPaint, -1, -1, T, B);
  }
}

// Paints one row from left to right: the runs of text, the selected line break or end mark, the
// rest of the row, the collapsed box and the error marks. Text is drawn opaque, so each run brings
// its own background.
void TEasyEdit::PaintLine(HDC DC, Integer Row, Integer Y, const TRect& Clip) {
  Integer Left = TextLeft(), Right = ClientWidth();
  // Starts 2 pixels before the text, where the line-number column of PaintGutter stops.
  TRect RowRect(std::max(Left - 2, Clip.Left), Y, std::min(Right, Clip.Right), Y + FLineHeight);
  if (RowRect.IsEmpty()) return;
  TEasySyntaxParser* Parser = FSource->Parser();
  COLORREF Bk = Rgb(Parser && Parser->DefaultAttr().Background != clNone ? Parser->DefaultAttr().Background : FColor);
  Integer Line = Row < RowCount() ? LineOfRow(Row) : -1;
  if (Line < 0 || Line >= FSource->LineCount()) {
    Fill(DC, RowRect, Bk);
    return;
  }

  // The whole line's look: a line style that colours it, or the current-line highlight.
  TPoint Caret = FSource->Caret();
  bool Focused = HandleAllocated() && GetFocus() == FHandle;
  const TEasyLineStyle* LS = nullptr;
  Cardinal Marks = FSource->LineStyles(Line);
  for (size_t I = 0; Marks && I < FLineStyles.size(); ++I)
    if ((Marks >> I & 1) && !FLineStyles[I].IgnoreColors) {
      LS = &FLineStyles[I];
      break;
    }
  COLORREF LineBk = LS ? Rgb(LS->BackColor) : Bk;
  if (!LS && FOptions.Contains(eoHighlightCurrentLine) && Line == Caret.Y && Focused && !FSource->HasSelection())
    LineBk = Blend(Bk, Rgb(FColors.SelBack), 8);

  std::string_view S = FSource->Buffer().LineView(Line);
  Integer Len = Integer(S.size());
  const TLineLayout& L = Layout(Line);
  Integer Origin = Left - FLeftPixel;
  // Only the bytes in view are looked at and drawn: from the character at the clip's left edge to
  // the first one past its right edge (a long line is measured no further than a view can show).
  auto Inside = [&](Integer I) { return I < Len && (static_cast<unsigned char>(S[size_t(I)]) & 0xC0) == 0x80; };
  const Integer Measured = std::min(L.Measured(), Len);
  // The last position not past the left edge. With positions 0, 8, 16, 24 and an edge at 10, the
  // first greater one is 16 at index 2, so byte 1, which spans 8 to 16, comes first.
  Integer First = Integer(std::upper_bound(L.X.begin(), L.X.begin() + Measured + 1, std::max(RowRect.Left, Left) - Origin) -
                          L.X.begin()) - 1;
  // Kept within the measured bytes, then moved back to the start of a UTF-8 character so that none
  // is drawn from its middle.
  First = std::clamp(First, 0, Measured);
  while (First > 0 && Inside(First)) --First;
  Integer Last = Integer(std::lower_bound(L.X.begin() + First, L.X.begin() + Measured + 1, RowRect.Right - Origin) -
                         L.X.begin());
  // One byte more than the search found, within what is measured, and then on to the end of the
  // character.
  Last = std::min(Last + 1, Measured);
  while (Inside(Last)) ++Last;
  // Kept between rows to save allocations. The contents hold only for the row being painted.
  static thread_local std::vector<Byte> Styles;
  // Styles[0] belongs to byte First, so LookAt subtracts First from its index.
  FSource->GetLineStyles(Line, First, Last - First, Styles);
  S = FSource->Buffer().LineView(Line);  // styling may have moved the gap

  // The selected columns of this line; SelEol: the line break is selected too.
  Integer SelFrom = -1, SelTo = -1;
  bool SelEol = false;
  if (FSource->SelKind() == selColumn) {
    FSource->ColumnRange(Line, SelFrom, SelTo);
    // An empty column range becomes -1 to -1, which contains no byte.
    if (SelFrom >= SelTo) SelFrom = SelTo = -1;
  } else if (FSource->HasSelection()) {
    TPoint A = FSource->SelStart(), B = FSource->SelEnd();
    if (Line >= A.Y && Line <= B.Y) {
      SelFrom = Line == A.Y ? A.X : 0;
      SelTo = Line == B.Y ? B.X : Len;
      SelEol = Line < B.Y;
    }
  }
  COLORREF SelText = Rgb(Focused ? FColors.SelText : FColors.InactiveSelText);
  COLORREF SelBack = Rgb(Focused ? FColors.SelBack : FColors.InactiveSelBack);

  // Text past the right margin is tinted.
  Integer LongFrom = -1;
  // Multiplied in 64 bits so that a large margin cannot overflow the comparison. With a margin of
  // 80 and characters 8 wide, bytes starting at 640 or beyond are tinted.
  if (FOptions.Contains(eoShowMargin) && FMarginPos > 0 && L.Width() > Int64(FMarginPos) * FCharWidth)
    LongFrom = Integer(std::lower_bound(L.X.begin(), L.X.end(), FMarginPos * FCharWidth) - L.X.begin());

  // The look of byte I: colours and font.
  struct TLook {
    COLORREF Text, Back;
    Byte Font;
    bool operator==(const TLook&) const = default;
  };
  // Layers the looks, each one overriding those before it: syntax style, line style or margin
  // tint, highlights, brackets, the found match and last the selection. Changing the order changes
  // which one shows when they overlap.
  auto LookAt = [&](Integer I) {
    Byte St = I >= First && I - First < Integer(Styles.size()) ? Styles[size_t(I - First)] : 0;
    TLook K{Rgb(FFont->Color()), LineBk, 0};
    if (Parser) {
      const TStyleAttr& A = Parser->AttrOf(St);
      K.Text = Rgb(A.Color);
      // A line style keeps its background across the whole text, so the syntax background is left
      // out.
      if (A.Background != clNone && !LS) K.Back = Rgb(A.Background);
      K.Font = A.FontStyle;
    }
    if (LS) K.Text = Rgb(LS->TextColor);
    else if (LongFrom >= 0 && I >= LongFrom) K.Back = Blend(K.Back, RGB(255, 160, 160), 20);  // past the margin
    for (const THighlight& H : FHighlights)
      if (H.Pos.Y == Line && I >= H.Pos.X && I < H.Pos.X + H.Length) {
        const TEditorElementStyle& E = EditorGlobalStyles().Styles[size_t(std::clamp(H.Element, 0, 31))];
        K.Text = Rgb(E.ForegroundColor);
        // A highlight with the editor's general background counts as having none, and the line's
        // own colour stays.
        if (E.BackgroundColor != EditorGlobalStyles().BackgroundColor) K.Back = Rgb(E.BackgroundColor);
        K.Font = E.FontStyle;
      }
    for (const TPoint& Br : FBrackets)
      if (Br.Y == Line && Br.X == I) {
        const TEditorElementStyle& E = EditorGlobalStyles().Styles[etBraces];
        K.Text = Rgb(E.ForegroundColor);
        K.Back = Rgb(E.BackgroundColor);
        K.Font = E.FontStyle;
      }
    if (FFound.Pos.Y == Line && I >= FFound.Pos.X && I < FFound.Pos.X + FFound.Length) {
      K.Text = Rgb(FColors.SearchMatchText);
      K.Back = Rgb(FColors.SearchMatchBack);
    }
    if (I >= SelFrom && I < SelTo) {
      K.Text = SelText;
      K.Back = SelBack;
    }
    return K;
  };

  static thread_local std::vector<int> Dx;
  std::string Symbol;
  for (Integer A = First; A < Last;) {
    // A run: bytes of one look, no tab inside, cut where OnSplitDraw asks.
    TLook K = LookAt(A);
    // A tab makes a run of its own: its width comes from the layout and not from a glyph.
    bool Tab = S[size_t(A)] == '\t';
    Integer B = A + 1;
    if (!Tab)
      while (B < Last && S[size_t(B)] != '\t') {
        // Continuation bytes join without a test, so a run never ends inside a character.
        if ((static_cast<unsigned char>(S[size_t(B)]) & 0xC0) == 0x80) {
          ++B;
          continue;
        }
        // Asked before the looks are compared, so the handler can cut a run even where the look
        // stays the same.
        if (OnSplitDraw) {
          bool Split = false;
          OnSplitDraw(this, Line, B, Split);
          if (Split) break;
        }
        TLook N = LookAt(B);
        // A blank shows only its background: it joins a run of the same background.
        if (!(N == K) && !(S[size_t(B)] == ' ' && N.Back == K.Back && !(N.Font & efsUnderline))) break;
        ++B;
      }
    Integer X0 = Origin + L.X[size_t(A)], X1 = Origin + L.X[size_t(B)];
    if (X1 > Clip.Left && X0 < Clip.Right) {
      // The handler may change the colours of this piece. K is a local copy, so the next run is
      // not affected.
      if (OnCustomDraw) {
        TColor T = TColor(K.Text), Bg = TColor(K.Back);
        OnCustomDraw(this, Canvas(), cdsPiece, Line, A, T, Bg);
        K.Text = Rgb(T);
        K.Back = Rgb(Bg);
      }
      // The rectangle stops at the text's left edge while the text still starts at X0. Clipping
      // cuts off the part scrolled under the gutter.
      TRect R(std::max(X0, Left), Y, X1, Y + FLineHeight);
      SetBkColor(DC, K.Back);
      SetTextColor(DC, K.Text);
      if (Tab) {
        if (FOptions.Contains(eoShowSpecialSymbols)) {
          // The mark is drawn at the tab's start, and the opaque rectangle fills the rest of its
          // width.
          Symbol = Latin1(GetSpecialSymbol(1));
          SelectObject(DC, StyleFont(0));
          ExtTextOut(DC, X0, Y, ETO_OPAQUE | ETO_CLIPPED, &R, Symbol.data(), UINT(Symbol.size()), nullptr);
        } else {
          Fill(DC, R, K.Back);
        }
      } else {
        SelectObject(DC, StyleFont(K.Font));
        // Holds one width per character, taken from the measured positions, so the glyphs land
        // where the layout and the mouse expect them. A two-byte character at bytes 3 and 4 gets
        // X[5] - X[3].
        Dx.clear();
        const char* Text = S.data() + A;
        std::string Shown;
        if (FOptions.Contains(eoShowSpecialSymbols) && std::memchr(Text, ' ', size_t(B - A))) {
          std::string Dot = Latin1(GetSpecialSymbol(0));
          // The dot takes two bytes where the blank took one. The widths are still taken from the
          // original line, so showing the marks does not move the text.
          for (Integer I = A; I < B; ++I) Shown += S[size_t(I)] == ' ' ? Dot : std::string(1, S[size_t(I)]);
          for (Integer I = A; I < B; ++I)
            if ((static_cast<unsigned char>(S[size_t(I)]) & 0xC0) != 0x80) {
              Integer J = I + 1;
              while (J < B && (static_cast<unsigned char>(S[size_t(J)]) & 0xC0) == 0x80) ++J;
              Dx.push_back(L.X[size_t(J)] - L.X[size_t(I)]);
            }
          ExtTextOut(DC, X0, Y, ETO_OPAQUE | ETO_CLIPPED, &R, Shown.data(), UINT(Shown.size()), Dx.data());
        } else {
          for (Integer I = A; I < B; ++I)
            if ((static_cast<unsigned char>(S[size_t(I)]) & 0xC0) != 0x80) {
              Integer J = I + 1;
              while (J < B && (static_cast<unsigned char>(S[size_t(J)]) & 0xC0) == 0x80) ++J;
              Dx.push_back(L.X[size_t(J)] - L.X[size_t(I)]);
            }
          // A monospaced font already advances by the right width, so no widths are passed.
          ExtTextOut(DC, X0, Y, ETO_OPAQUE | ETO_CLIPPED, &R, Text, UINT(B - A), FMonospace ? nullptr : Dx.data());
        }
      }
    }
    A = B;
  }

  // After the text: a selected line break, a column selection in virtual space, the rest.
  auto OnScreen = [&](Int64 At) { return Integer(std::clamp<Int64>(At, Left - FCharWidth, Right + FCharWidth)); };
  // The positions are computed in 64 bits and held to one character beyond the view, so the end of
  // a very long line still gives usable coordinates.
  Integer X = OnScreen(Origin + L.Width());
  if (SelEol) {
    // A selected line break shows as a block one character wide. X moves past it so that the later
    // fills do not paint over it.
    Fill(DC, {std::max(X, Left), Y, X + FCharWidth, Y + FLineHeight}, SelBack);
    X += FCharWidth;
  } else if (SelTo > Len) {
    Integer XEnd = OnScreen(Origin + L.Width() + Int64(SelTo - std::max(SelFrom, Len)) * FCharWidth);
    Integer XStart = OnScreen(Origin + L.Width() + Int64(std::max(SelFrom, Len) - Len) * FCharWidth);
    Fill(DC, {std::max(X, Left), Y, std::max(XStart, Left), Y + FLineHeight}, LineBk);
    Fill(DC, {std::max(XStart, Left), Y, XEnd, Y + FLineHeight}, SelBack);
    X = XEnd;
  }
  if (FOptions.Contains(eoShowSpecialSymbols) && X < Right) {
    // The last line has no break after it and gets its own mark.
    Integer Kind = Line + 1 < FSource->LineCount() ? 2 : 3;
    Symbol = Latin1(GetSpecialSymbol(Kind));
    SetTextColor(DC, RGB(160, 160, 160));
    SetBkColor(DC, LineBk);
    SelectObject(DC, StyleFont(0));
    TRect R(std::max(X, Left), Y, X + FCharWidth, Y + FLineHeight);
    ExtTextOut(DC, X, Y, ETO_OPAQUE | ETO_CLIPPED, &R, Symbol.data(), UINT(Symbol.size()), nullptr);
    X += FCharWidth;
  }
  // Without eoLineStyleBeyondEol a line style colours the row only as far as the text and its
  // marks go.
  COLORREF Rest = LS && !FOptions.Contains(eoLineStyleBeyondEol) ? Bk : LineBk;
  // When the end of the text is scrolled out to the left, the fill starts at the row's left edge.
  Fill(DC, {std::max(X, RowRect.Left), Y, RowRect.Right, Y + FLineHeight}, Rest);
  // A collapsed region shows "..." after its header.
  if (FCollapseOptions.Contains(coPaintCollapsedButtons) && FSource->Options().Contains(soAllowHiddenLines))
    if (const TOutline* R = FSource->Folding().RegionAt(Line); R && R->Collapsed) {
      // Leaves a gap of one character, then a box of three characters plus 4 pixels: 28 pixels
      // when a character is 8 wide. The smaller fill inside leaves a one-pixel frame.
      TRect Box(X + FCharWidth, Y + 1, X + FCharWidth + 3 * FCharWidth + 4, Y + FLineHeight - 1);
      Fill(DC, Box, RGB(160, 160, 160));
      Fill(DC, {Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1}, Rest);
      SetTextColor(DC, RGB(128, 128, 128));
      // Keeps the dots from painting their own background over the box. OPAQUE is set again
      // afterwards because the line numbers count on it.
      SetBkMode(DC, TRANSPARENT);
      SelectObject(DC, StyleFont(0));
      ExtTextOut(DC, Box.Left + 2, Y, ETO_CLIPPED, &Box, "...", 3, nullptr);
      SetBkMode(DC, OPAQUE);
    }
  // Comes last, since the text and the fills would paint over the zigzag.
  PaintErrorMarks(DC, Line, Y, Origin, Clip);
}

void TEasyEdit::PaintErrorMarks(HDC DC, Integer Line, Integer Y, Integer Origin, const TRect& Clip) {
  static thread_local std::vector<TPoint> Wave;
  for (const TEditErrorMark& M : FSource->ErrorMarks()) {
    if (M.Pos.Y != Line) continue;
    // A red zigzag under the marked columns, in the row's last three pixels.
    Integer X0 = std::max({Origin + XOfColumn(Line, M.Pos.X), TextLeft(), Clip.Left});
    // Both ends are cut to the clip, and a mark that lies wholly outside it is skipped.
    Integer X1 = std::min(Origin + XOfColumn(Line, M.Pos.X + M.Length), Clip.Right);
    if (X1 <= X0) continue;
    Wave.clear();
    const Integer Bottom = Y + FLineHeight - 1;
    // The phase follows the window's columns, so pieces painted apart join.
    for (Integer X = X0;; X = (X | 1) + 1) {
      const Integer At = std::min(X, X1 - 1);
      // The steps go to even columns, and bit 1 of the column chooses the height. From X0 = 5 the
      // points are 5 low, 6 high, 8 low, 10 high, a wave that repeats every 4 pixels.
      Wave.push_back({At, (At >> 1 & 1) ? Bottom - 2 : Bottom});
      // The last point is held at X1 - 1, which keeps the wave inside the mark and ends the loop.
      if (At == X1 - 1) break;
    }
    HPEN Pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ Old = SelectObject(DC, Pen);
    Polyline(DC, Wave.data(), int(Wave.size()));
    // A pen must not be deleted while it is selected, so the old one goes back first.
    SelectObject(DC, Old);
    DeleteObject(Pen);
  }
}

// Lays out the gutter from the left: images and bookmark, line numbers, outline buttons. X carries
// the start of the next column. The change marks and the dividing line are placed from the right
// edge.
void TEasyEdit::PaintGutter(HDC DC, Integer Row, Integer Y) {
  Integer GW = GutterWidth();
  Integer Line = Row < RowCount() ? LineOfRow(Row) : -1;
  bool HasLine = Line >= 0 && Line < FSource->LineCount();
  // Line numbers beside the gutter are painted in the text's background.
  if (FShowLineNumbers && !FNumbersOnGutter) {
    Integer NumRight = TextLeft() - 4;
    Fill(DC, {GW, Y, TextLeft() - 2, Y + FLineHeight}, Rgb(FColor));
    // Unless all numbers are shown, only every tenth and the caret's line get one. The test uses
    // the number as displayed, so counting from 1 gives 10, 20 and 30.
    if (HasLine && (FAllNumbers || (Line + LineNumberStart) % 10 == 0 || Line == FSource->Caret().Y)) {
      AnsiString N = std::to_string(Line + LineNumberStart);
      SelectObject(DC, StyleFont(0));
      SetTextColor(DC, RGB(128, 128, 128));
      SetBkColor(DC, Rgb(FColor));
      TSize Sz{};
      GetTextExtentPoint32(DC, N.data(), Integer(N.size()), &Sz);
      // The text's measured width is taken off the right edge, so the numbers line up on their
      // last digit.
      ExtTextOut(DC, NumRight - Sz.cx, Y, 0, nullptr, N.data(), UINT(N.size()), nullptr);
    }
  }
  // Comes after the numbers above, which are painted even when the gutter has no width.
  if (GW <= 0) return;
  COLORREF Back = Rgb(GutterColor);
  Fill(DC, {0, Y, GW, Y + FLineHeight}, Back);
  Fill(DC, {GW - 1, Y, GW, Y + FLineHeight}, Rgb(GutterLineColor));
  if (!HasLine) return;

  // The image of the first line style that has one, or a drawn mark in its colour.
  Integer IW = FGutterImages ? FGutterImages->Width() : 16;
  Cardinal Marks = FSource->LineStyles(Line);
  for (size_t I = 0; Marks && I < FLineStyles.size(); ++I) {
    if (!(Marks >> I & 1)) continue;
    const TEasyLineStyle& LS = FLineStyles[I];
    // A style with no image, or an index outside the list, falls through to the drawn circle.
    if (FGutterImages && LS.ImageIndex >= 0 && LS.ImageIndex < FGutterImages->Count()) {
      FGutterImages->Draw(DC, 1, Y + (FLineHeight - FGutterImages->Height()) / 2, LS.ImageIndex);
    } else {
      // The circle leaves 4 pixels of the smaller side free. With IW = 16 and rows 20 high it is
      // 12 across and starts at X = 3, 4 pixels below the row's top.
      Integer D = std::min(IW, FLineHeight) - 4;
      Integer X0 = 1 + (IW - D) / 2, Y0 = Y + (FLineHeight - D) / 2;
      HBRUSH Br = CreateSolidBrush(Rgb(LS.IgnoreColors ? clGreen : LS.BackColor));
      HPEN Pen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
      HGDIOBJ OB = SelectObject(DC, Br), OP = SelectObject(DC, Pen);
      Ellipse(DC, X0, Y0, X0 + D, Y0 + D);
      // The old brush and pen go back before the new ones are deleted, as GDI requires.
      SelectObject(DC, OB);
      SelectObject(DC, OP);
      DeleteObject(Br);
      DeleteObject(Pen);
    }
    // Only the first marked style is shown; later ones would cover it.
    break;
  }
  // A bookmark: a small numbered flag over the right half of the image column.
  Integer Bm = FSource->BookmarkOnLine(Line);
  if (Bm >= 0) {
    // The flag ends where the image column does: with IW = 16 it is 10 wide and starts at X = 7,
    // so the left part of the image stays visible.
    Integer W = std::min(10, IW), X0 = 1 + IW - W, H = std::min(FLineHeight - 2, 12), Y0 = Y + (FLineHeight - H) / 2;
    Fill(DC, {X0, Y0, X0 + W, Y0 + H}, RGB(0, 90, 180));
    // One character is all that is drawn, so this expects bookmark numbers from 0 to 9.
    char D = char('0' + Bm);
    SetTextColor(DC, RGB(255, 255, 255));
    SetBkMode(DC, TRANSPARENT);
    SelectObject(DC, StyleFont(efsBold));
    TSize Sz{};
    GetTextExtentPoint32(DC, &D, 1, &Sz);
    // The text is a whole row high and the flag lower, so the text starts above the flag to share
    // its centre.
    ExtTextOut(DC, X0 + (W - Sz.cx) / 2, Y0 + (H - FLineHeight) / 2, 0, nullptr, &D, 1, nullptr);
    SetBkMode(DC, OPAQUE);
  }
  Integer X = IW + 2;
  if (FShowLineNumbers && FNumbersOnGutter) {
    // The width follows the line count and not this row's number, so the column is equally wide in
    // all rows.
    Integer Digits = std::max(2, Integer(std::to_string(FSource->LineCount() + LineNumberStart).size()));
    Integer NumRight = X + Digits * FCharWidth + 2;
    if (FAllNumbers || (Line + LineNumberStart) % 10 == 0 || Line == FSource->Caret().Y) {
      AnsiString N = std::to_string(Line + LineNumberStart);
      SelectObject(DC, StyleFont(0));
      SetTextColor(DC, RGB(96, 96, 96));
      SetBkColor(DC, Back);
      TSize Sz{};
      GetTextExtentPoint32(DC, N.data(), Integer(N.size()), &Sz);
      ExtTextOut(DC, NumRight - Sz.cx, Y, 0, nullptr, N.data(), UINT(N.size()), nullptr);
    }
    // Moves on even when this row shows no number, which keeps the outline buttons in one column.
    X = NumRight + 2;
  }
  if (FCollapseOptions.Contains(coButtonsOnGutter) && FSource->Options().Contains(soAllowHiddenLines)) {
    TFolding& F = FSource->Folding();
    // The button sits in a column 12 pixels wide. GutterClick finds that column by counting back
    // from the gutter's right edge, so a change of its width must be made there too.
    Integer Mid = X + 5, MidY = Y + FLineHeight / 2;
    COLORREF Ink = RGB(128, 128, 128);
    const TOutline* R = F.RegionAt(Line);
    if (FCollapseOptions.Contains(coPaintLines)) {
      const TOutline* H = F.RegionHolding(Line);
      // The region's first line has the button and no line from above. On its last line the stroke
      // stops at mid-height and turns right in a short hook.
      if (H && H->Start < Line) {
        Integer Bottom = H->End == Line ? MidY + 1 : Y + FLineHeight;
        Fill(DC, {Mid, Y, Mid + 1, Bottom}, Ink);
        if (H->End == Line) Fill(DC, {Mid, MidY, Mid + 4, MidY + 1}, Ink);
      }
    }
    if (R) {
      // A box of 9 by 9 pixels around Mid, with a one-pixel frame left by the smaller white fill.
      // The bar inside makes a minus; the upright stroke turns it into a plus for a collapsed
      // region.
      TRect Box(Mid - 4, MidY - 4, Mid + 5, MidY + 5);
      Fill(DC, Box, Ink);
      Fill(DC, {Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1}, RGB(255, 255, 255));
      Fill(DC, {Mid - 2, MidY, Mid + 3, MidY + 1}, RGB(0, 0, 0));
      if (R->Collapsed) Fill(DC, {Mid, MidY - 2, Mid + 1, MidY + 3}, RGB(0, 0, 0));
      else if (FCollapseOptions.Contains(coPaintLines)) Fill(DC, {Mid, Box.Bottom, Mid + 1, Y + FLineHeight}, Ink);
    }
    X += 12;
  }
  if (FFlags2 & ef2PaintLineModificators) {
    Byte Flags = FSource->LineFlags(Line);
    // A strip 3 pixels wide just left of the dividing line: columns 46 to 48 in a gutter 50 wide.
    // A line with both flags shows as modified.
    if (Flags & lfModified) Fill(DC, {GW - 4, Y, GW - 1, Y + FLineHeight}, Rgb(FColors.ModifiedLine));
    else if (Flags & lfSavedModified) Fill(DC, {GW - 4, Y, GW - 1, Y + FLineHeight}, Rgb(FColors.SavedModifiedLine));
  }
}

}  // namespace qw
