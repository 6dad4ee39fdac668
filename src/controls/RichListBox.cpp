/*
 * Draws list rows whose text carries control characters that switch style, colour and position.
 * The constructor turns on owner drawing and installs DrawRichItem, which walks an item once from
 * left to right and keeps the current colour, style and x in a TRunState. Tab marks depend on
 * FTabWidth, which UpdateTabWidth works out from the items once a window exists.
 */
#include "controls/RichListBox.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/Published.h"
#include "base/Strings.h"
#include "controls/Graphics.h"
#include "controls/Utils.h"

namespace qw {

QW_PUBLISHED(TXPRichListBox, "RichListBox", Message(WM_NCCALCSIZE, &TXPRichListBox::WMNCCalcSize),
             Message(WM_NCPAINT, &TXPRichListBox::WMNCPaint))

namespace {

/// What the mark-up has set so far in one item.
struct TRunState {
  TColor Color;
  TFontStyles Style;
  Integer X;
};

bool IsMarkup(char C) {
  return C == cRichReset || C == cRichBold || C == cRichItalic || C == cRichUnderline || C == cRichColor ||
         C == cRichTab;
}

}  // namespace

TXPRichListBox::TXPRichListBox(TComponent* AOwner) : TXPListBox(AOwner) {
  SetScrollBars(pssAutoVertical);
  SetStyle(lbOwnerDrawFixed);
  OnDrawItem = TDrawItemEvent(&TXPRichListBox::DrawRichItem, this);
  FTabWidth = 1;
}

void* TXPRichListBox::InterfaceOf(const GUID& IID) {
  // The cast matters: with two base classes the interface part lies at its own address, and a
  // plain void pointer to the list would not point at it.
  if (IID == IEditorPopupListBox::IID) return static_cast<IEditorPopupListBox*>(this);
  return TXPListBox::InterfaceOf(IID);
}

HRESULT TXPRichListBox::QueryInterface(const GUID& IID, void** Obj) {
  *Obj = InterfaceOf(IID);
  return *Obj ? S_OK : E_NOINTERFACE;
}

void TXPRichListBox::CreateHandle() {
  TXPListBox::CreateHandle();
  // Measuring needs the window, so it follows the inherited call. PopupAdd does not measure again.
  UpdateTabWidth();
}

void TXPRichListBox::CreateParams(TCreateParams& Params) {
  TXPListBox::CreateParams(Params);
  // Cleared after the inherited call, so that nothing set there brings the frame back.
  Params.Style &= ~WS_BORDER;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  // Without these class styles a change of size does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// The list has no frame of its own: the client area keeps the whole window.
void TXPRichListBox::WMNCCalcSize(TMessage& Message) { InheritedMessage(TCustomXPListBox::StaticClass(), &Message); }
void TXPRichListBox::WMNCPaint(TMessage& Message) { InheritedMessage(TCustomXPListBox::StaticClass(), &Message); }

void TXPRichListBox::UpdateTabWidth() {
  if (!HandleAllocated()) return;
  Integer P = 0;
  for (Integer I = 0; I < Items()->Count(); ++I) {
    const AnsiString S = Items()->Strings(I);
    const size_t Tab = S.find(cRichTab);
    if (Tab != AnsiString::npos) P = std::max<Integer>(P, Integer(Tab) + 1);
  }
  // The tab's byte index is the number of characters before it, marks included. A tab at index 10
  // with an average width of 6 gives 10 * 6 * 0.9 = 54; with no tab P stays 0, T is negative and
  // the width becomes 1.
  const Integer W = ScreenTextMetrics(Font()->Handle()).tmAveCharWidth;
  const Integer T = Integer(std::lround(double(P - 1) * W * 9 / 10));
  FTabWidth = T < 2 ? 1 : T;
}

void TXPRichListBox::DrawRichItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  const bool Selected = State.Contains(odSelected);
  C->Brush()->SetColor(Selected ? XPHighlightColor : XPWindowColor);
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(Rect);
  // The background is already filled, so a row without an item still comes out blank.
  if (Index < 0 || Index >= Items()->Count()) return;
  AnsiString Text = Items()->Strings(Index);
  TRunState S{Selected ? XPHighlightTextColor : Font()->Color(), Font()->Style(), Rect.Left + 2};
  HDC DC = C->Handle();
  size_t At = 0;
  while (At < Text.size()) {
    // The plain text up to the next mark-up character is one run.
    size_t End = At;
    while (End < Text.size() && !IsMarkup(Text[End])) ++End;
    if (End > At) {
      const AnsiString Run = Text.substr(At, End - At);
      At = End;
      TFont F;
      F.Assign(Font());
      F.SetStyle(S.Style);
      C->SetFont(&F);
      DrawCaptionDC(DC, {S.X, Rect.Top, Rect.Right, Rect.Bottom}, Utf8ToWide(Run), &F, S.Color, taLeftJustify, tlCenter,
                    TXPDrawCaptionFlags{dcfNoPrefix}, epNone);
      // The run is measured in the font it was drawn with, to find where the next one starts. The
      // old font goes back before F leaves scope.
      HGDIOBJ Old = SelectObject(DC, F.Handle());
      TRect M{0, 0, 0, 0};
      DrawText(DC, Run.data(), Integer(Run.size()), &M, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
      SelectObject(DC, Old);
      S.X += M.Width();
      continue;
    }
    const char Mark = Text[At++];
    switch (Mark) {
      case cRichReset:
        S.Style = Font()->Style();
        if (!Selected) S.Color = Font()->Color();
        break;
      case cRichBold: S.Style.Include(fsBold); break;
      case cRichItalic: S.Style.Include(fsItalic); break;
      case cRichUnderline: S.Style.Include(fsUnderline); break;
      case cRichColor: {
        // Up to six digits are consumed even when they are invalid or the row is selected, so they
        // never show as text. The colour changes only if every one of them parses.
        const size_t N = std::min<size_t>(6, Text.size() - At);
        const char* First = Text.data() + At;
        unsigned Value = 0;
        const auto [Ptr, Ec] = std::from_chars(First, First + N, Value, 16);
        if (N > 0 && Ec == std::errc() && Ptr == First + N && !Selected) S.Color = TColor(Value);
        At += N;
        break;
      }
      case cRichTab: {
        const Integer L = Rect.Left, T = FTabWidth;
        // Rounds up to the next stop, counted from the row's left edge. With T = 54 an offset of
        // 60 moves to 108, while an offset of exactly 54 stays.
        S.X = ((S.X - L + T - 1) / T) * T + L;
        break;
      }
      default: break;
    }
  }
}

}  // namespace qw
