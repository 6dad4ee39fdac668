// The editor's pop-up windows: the base, the hint window and the completion list.
#include "components/editor/EditPopups.h"

#include <algorithm>
#include <cstdlib>

#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/ScrollBars.h"

namespace qw {

// Three windows float over the editor: a base that creates, places and hides them, a hint that
// lays out marked-up text, and a scrolling list of rows. The hint and the list each work out the
// size they need and hand a screen rectangle to Popup, which shows the window without activating
// it. The hint measures and paints through one line routine, so both agree on widths. The list
// paints from two numbers, the selected row and the first row in view, which its mouse, wheel and
// scroll-bar handlers change before asking for a repaint.
QW_PUBLISHED(TEasyPopup, "EasyEdit", Message(WM_MOUSEACTIVATE, &TEasyPopup::WMMouseActivate))
QW_PUBLISHED(TEasyHintWindow, "EasyEdit", Message(WM_NCHITTEST, &TEasyHintWindow::WMNCHitTest))
QW_PUBLISHED(TEasyCompletionPopup, "EasyEdit", Message(WM_VSCROLL, &TEasyCompletionPopup::WMVScroll),
             Message(WM_LBUTTONDBLCLK, &TEasyCompletionPopup::WMLButtonDblClk))

// ---- The base

TEasyPopup::TEasyPopup(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
}

// The style is assigned, not added to, so nothing of the child style survives and positions are
// screen coordinates. WS_BORDER takes a pixel on each side, which is why ShowAt and ShowFor add 2
// to their sizes.
void TEasyPopup::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = 0;
}

// A click on the pop-up leaves the editor active and with the keyboard: the editor closes its
// pop-ups when it loses the keyboard, which would take the click's row away.
void TEasyPopup::WMMouseActivate(TMessage& Message) { Message.Result = MA_NOACTIVATE; }

// The rectangle is moved, never resized. On a desktop from 0 to 1920, one from 1800 to 2100 moves
// left by 180. The left and top edges are corrected last, so a window larger than the desktop
// keeps its top-left corner visible.
void TEasyPopup::Popup(TRect R) {
  TRect Desk = Screen ? Screen->DesktopRect() : R;
  if (R.Right > Desk.Right) R.Offset(Desk.Right - R.Right, 0);
  if (R.Bottom > Desk.Bottom) R.Offset(0, Desk.Bottom - R.Bottom);
  R.Offset(std::max(0, Desk.Left - R.Left), std::max(0, Desk.Top - R.Top));
  HandleNeeded();
  SetWindowPos(FHandle, HWND_TOPMOST, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // SetWindowPos has already moved and shown the window, so the fields are only brought in line
  // with it.
  FLeft = R.Left, FTop = R.Top, FWidth = R.Width(), FHeight = R.Height();
  FVisible = true;
  Invalidate();
}

// The window is hidden but not destroyed, so the next Popup uses it again. Without a handle only
// the flag changes, and no window is made just to be hidden.
void TEasyPopup::ClosePopup() {
  if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
  FVisible = false;
}

// ---- The hint window

TEasyHintWindow::TEasyHintWindow(TComponent* AOwner) : TEasyPopup(AOwner) {
  FColor = clInfoBk;
  FBrush->SetColor(clInfoBk);
  if (Screen) FFont->Assign(Screen->HintFont());
}

// Each point counts as client area, the border too, so clicks anywhere on the hint arrive as
// ordinary mouse messages.
void TEasyHintWindow::WMNCHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

namespace {

/// The lines of a hint.
std::vector<std::string_view> HintLines(std::string_view Text) {
  // The pieces point into Text, which must outlive them. There is at least one line, even for an
  // empty text, and a break at the end adds an empty line: "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::string_view> R;
  size_t From = 0;
  while (true) {
    size_t Nl = Text.find('\n', From);
    std::string_view L = Text.substr(From, Nl == std::string_view::npos ? std::string_view::npos : Nl - From);
    if (!L.empty() && L.back() == '\r') L.remove_suffix(1);
    R.push_back(L);
    if (Nl == std::string_view::npos) break;
    From = Nl + 1;
  }
  return R;
}

}  // namespace

// Characters gather in a run that is put out when the weight changes or the line ends. Measure
// calls this with Draw false to get only the width; Paint draws with the same steps. In "\b Hi\b0
// ()" the run "Hi" is bold and "()" plain.
void TEasyHintWindow::DrawLine(HDC DC, std::string_view Line, Integer X, Integer Y, bool Draw, Integer& Width) {
  // The markup: "\b " and "\b0 " switch bold on and off; "\\", "\{" and "\}" stand for themselves.
  LOGFONT L;
  GetObject(FFont->Handle(), sizeof L, &L);
  HFONT Plain = FFont->Handle();
  L.lfWeight = FW_BOLD;
  HFONT Bold = CreateFontIndirect(L);
  bool IsBold = false;
  Integer X0 = X;
  AnsiString Run;
  auto Flush = [&] {
    if (Run.empty()) return;
    SelectObject(DC, IsBold ? Bold : Plain);
    TSize Sz{};
    GetTextExtentPoint32(DC, Run.data(), Integer(Run.size()), &Sz);
    if (Draw) ExtTextOut(DC, X, Y, 0, nullptr, Run.data(), UINT(Run.size()), nullptr);
    X += Sz.cx;
    Run.clear();
  };
  for (size_t I = 0; I < Line.size(); ++I) {
    // A backslash at the end of the line, or before any other character, falls through and is
    // drawn as itself.
    if (Line[I] == '\\' && I + 1 < Line.size()) {
      if (Line.compare(I, 3, "\\b ") == 0) {
        Flush();
        IsBold = true;
        // With the loop's own step this skips three characters: the blank belongs to the mark and
        // is not drawn.
        I += 2;
        continue;
      }
      if (Line.compare(I, 4, "\\b0 ") == 0) {
        Flush();
        IsBold = false;
        I += 3;
        continue;
      }
      if (Line[I + 1] == '\\' || Line[I + 1] == '{' || Line[I + 1] == '}') {
        Run += Line[++I];
        continue;
      }
    }
    Run += Line[I];
  }
  Flush();
  // The bold font must not be selected in the DC when it is deleted.
  SelectObject(DC, Plain);
  DeleteObject(Bold);
  Width = X - X0;
}

// Lines are stacked: the widest gives the width and the heights add up. Two lines of 100 and 60
// pixels in a font 16 high need 108 by 36 with the margins. What the handler leaves in Size at
// hsBefore is the start the lines are added to.
TSize TEasyHintWindow::Measure() {
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, FFont->Handle());
  TEXTMETRIC TM{};
  GetTextMetrics(DC, &TM);
  TSize Size{0, 0};
  bool Handled = false;
  if (OnCalcSize) OnCalcSize(this, FText, Size, hsBefore, 0, Handled);
  std::vector<std::string_view> Lines = HintLines(FText);
  for (size_t I = 0; I < Lines.size(); ++I) {
    TSize Line{0, TM.tmHeight};
    Handled = false;
    if (OnCalcSize) OnCalcSize(this, FText, Line, hsBeforeLine, Integer(I), Handled);
    if (!Handled) {
      Integer W = 0;
      DrawLine(DC, Lines[I], 0, 0, false, W);
      // A width set by the handler without Handled acts as a minimum.
      Line.cx = std::max(Line.cx, W);
    }
    if (OnCalcSize) OnCalcSize(this, FText, Line, hsAfterLine, Integer(I), Handled);
    Size.cx = std::max(Size.cx, Line.cx);
    Size.cy += Line.cy;
  }
  // Paint leaves the same margins: 4 pixels left and right, 2 above and below.
  Size.cx += 8;
  Size.cy += 4;
  Handled = false;
  if (OnCalcSize) OnCalcSize(this, FText, Size, hsAfter, 0, Handled);
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  return Size;
}

// FText must be set before Measure, which reads it. FPos keeps the point asked for, not the one
// Popup may have moved the window to, so SetHintText starts from it again.
void TEasyHintWindow::ShowAt(const AnsiString& Text, TPoint ScreenPos) {
  FText = Text;
  FPos = ScreenPos;
  TSize Sz = Measure();
  Popup(Bounds(ScreenPos.X, ScreenPos.Y, Sz.cx + 2, Sz.cy + 2));
}

void TEasyHintWindow::SetHintText(const AnsiString& Text) {
  FText = Text;
  if (Visible()) ShowAt(Text, FPos);
}

void TEasyHintWindow::Paint() {
  HDC DC = Canvas()->Handle();
  TRect R = ClientRect();
  bool Handled = false;
  if (OnCustomPaint) OnCustomPaint(this, Canvas(), FText, R, hsBefore, 0, Handled);
  if (!Handled && !Transparent) {
    SetBkColor(DC, COLORREF(ColorToRGB(FColor)));
    ExtTextOut(DC, 0, 0, ETO_OPAQUE, &R, nullptr, 0, nullptr);
  }
  SelectObject(DC, FFont->Handle());
  TEXTMETRIC TM{};
  GetTextMetrics(DC, &TM);
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, COLORREF(ColorToRGB(clInfoText)));
  std::vector<std::string_view> Lines = HintLines(FText);
  Integer Y = R.Top + 2;
  for (size_t I = 0; I < Lines.size(); ++I) {
    TRect LR(R.Left + 4, Y, R.Right - 4, Y + TM.tmHeight);
    Handled = false;
    if (OnCustomPaint) OnCustomPaint(this, Canvas(), FText, LR, hsBeforeLine, Integer(I), Handled);
    Integer W = 0;
    if (!Handled) DrawLine(DC, Lines[I], LR.Left, LR.Top, true, W);
    Handled = false;
    if (OnCustomPaint) OnCustomPaint(this, Canvas(), FText, LR, hsAfterLine, Integer(I), Handled);
    // The handler gets LR by reference and may change its bottom; the next line starts there.
    Y = LR.Bottom;
  }
  Handled = false;
  if (OnCustomPaint) OnCustomPaint(this, Canvas(), FText, R, hsAfter, 0, Handled);
}

void TEasyHintWindow::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TEasyPopup::MouseDown(Button, Shift, X, Y);  // OnMouseDown
}

// ---- The completion list

TEasyCompletionPopup::TEasyCompletionPopup(TComponent* AOwner)
    : TEasyPopup(AOwner), FStrings(std::make_unique<TStringList>()) {}

// Defined here because the header only declares TStringList, and the unique_ptr needs the full
// type to delete it.
TEasyCompletionPopup::~TEasyCompletionPopup() = default;

TStrings* TEasyCompletionPopup::Strings() const { return FShown ? FShown : FStrings.get(); }

// Only the pointer changes. The selection keeps its number until SetItemIndex fits it to the new
// rows.
void TEasyCompletionPopup::ShowStrings(TStrings* Rows) { FShown = Rows; }

// One pixel is left above and below the text. The minimum keeps the height from being zero, as
// MouseDown divides by it and Paint's loop advances by it.
Integer TEasyCompletionPopup::RowHeight() { return std::max(ScreenTextMetrics(FFont->Handle()).tmHeight + 2, 8); }

// With 5 rows, 9 becomes 4 and -3 becomes 0; only an empty list gives -1.
void TEasyCompletionPopup::SetItemIndex(Integer Value) {
  Integer N = Strings()->Count();
  Value = N == 0 ? -1 : std::clamp(Value, 0, N - 1);
  FItemIndex = Value;
  if (Value >= 0) FTopIndex = ScrollToShow(Value, FTopIndex, DropDownCount);
  UpdateScroll();
  Invalidate();
}

void TEasyCompletionPopup::MoveSelection(Integer Delta) { SetItemIndex(std::max(FItemIndex, 0) + Delta); }

// An empty text matches the first row. Rows are compared as stored, marks included.
Integer TEasyCompletionPopup::FindPrefix(const AnsiString& Text) const {
  for (Integer I = 0; I < Strings()->Count(); ++I) {
    AnsiString S = Strings()->Strings(I);
    if (S.size() >= Text.size() && SameText(std::string_view(S).substr(0, Text.size()), Text)) return I;
  }
  return -1;
}

// An empty list still shows one blank row. Finding the widths reads every row; a fixed
// DropDownWidth without LineUpTabs avoids that.
void TEasyCompletionPopup::ShowFor(TEasyEdit* Edit, TRect CaretRect, bool LineUpTabs) {
  Integer Rows = std::clamp(Strings()->Count(), 1, std::max(DropDownCount, 1));
  Integer H = Rows * RowHeight() + 2;
  Integer W = DropDownWidth;
  const bool Fit = W <= 0;
  FTabColumn = cTabColumn;
  if (Fit || LineUpTabs) {
    // The parts after a tab line up past the widest part before one; a list sized to its rows
    // is as wide as they are then.
    HDC DC = GetDC(0);
    HGDIOBJ Old = SelectObject(DC, FFont->Handle());
    auto Width = [&](std::string_view Text) {
      TSize Sz{};
      GetTextExtentPoint32(DC, Text.data(), Integer(Text.size()), &Sz);
      return Sz.cx;
    };
    Integer Head = 0;
    for (Integer I = 0; I < Strings()->Count(); ++I) {
      const AnsiString S = Strings()->Strings(I);
      if (size_t Tab = S.find('\t'); Tab != AnsiString::npos)
        Head = std::max(Head, Width(std::string_view(S).substr(0, Tab)));
    }
    // The 4 is the margin where Paint starts a row and 16 the least gap. A widest first part of
    // 150 pixels gives 170; one of 80 would give 100, so the column stays at 120. This must be
    // known before the row widths below.
    FTabColumn = std::max(cTabColumn, 4 + Head + 16);
    for (Integer I = 0; Fit && I < Strings()->Count(); ++I) {
      const AnsiString Row = Strings()->Strings(I);
      const std::string_view S = Row;
      const size_t Tab = S.find('\t');
      W = std::max(W, (Tab == S.npos ? Width(S) : FTabColumn + Width(S.substr(Tab + 1))) + 8);
    }
    SelectObject(DC, Old);
    ReleaseDC(0, DC);
    if (Fit) W = std::clamp(W + GetSystemMetrics(SM_CXVSCROLL), 80, 600);
  }
  TPoint Below = Edit->ClientToScreen({CaretRect.Left, CaretRect.Bottom});
  TPoint Above = Edit->ClientToScreen({CaretRect.Left, CaretRect.Top - H});
  // The list opens at its first row, so a selection further down comes into view only with a later
  // SetItemIndex.
  FTopIndex = 0;
  Popup(Bounds(Position == pwpAbove ? Above.X : Below.X, Position == pwpAbove ? Above.Y : Below.Y, W, H));
  // Comes after Popup, which creates the handle UpdateScroll needs.
  UpdateScroll();
}

void TEasyCompletionPopup::UpdateScroll() {
  if (!HandleAllocated()) return;
  SetScrollBar(FHandle, SB_VERT, std::max(Strings()->Count() - 1, 0), DropDownCount, FTopIndex);
}

void TEasyCompletionPopup::WMVScroll(TMessage& Message) {
  Integer Top = FTopIndex;
  if (!ScrollRequest(Message, Top, 1, DropDownCount, Strings()->Count())) return;
  // The last page stays full: 20 rows with 8 in view stop at 12. The selection does not move.
  FTopIndex = std::clamp(Top, 0, std::max(Strings()->Count() - DropDownCount, 0));
  UpdateScroll();
  Invalidate();
}

// Rows are painted until the client height is filled; those past the last string are only cleared,
// as nothing else erases them.
void TEasyCompletionPopup::Paint() {
  HDC DC = Canvas()->Handle();
  TRect R = ClientRect();
  Integer RH = RowHeight();
  COLORREF Back = COLORREF(ColorToRGB(clWindow)), Text = COLORREF(ColorToRGB(clWindowText));
  COLORREF SelBack = COLORREF(ColorToRGB(clHighlight)), SelText = COLORREF(ColorToRGB(clHighlightText));
  LOGFONT L;
  GetObject(FFont->Handle(), sizeof L, &L);
  L.lfWeight = FW_BOLD;
  HFONT Bold = CreateFontIndirect(L);
  for (Integer Row = 0; Row * RH < R.Height(); ++Row) {
    Integer I = FTopIndex + Row;
    TRect RR(0, Row * RH, R.Right, (Row + 1) * RH);
    bool Sel = I == FItemIndex;
    SetBkColor(DC, Sel ? SelBack : Back);
    ExtTextOut(DC, 0, 0, ETO_OPAQUE, &RR, nullptr, 0, nullptr);
    if (I >= Strings()->Count()) continue;
    AnsiString S = Strings()->Strings(I);
    SetTextColor(DC, Sel ? SelText : Text);
    SetBkMode(DC, TRANSPARENT);
    // A row is drawn in parts: a tab moves to the next tab column, characters 2 and 1
    // mark a bold part, character 5 and six hexadecimal digits (blue, green, red) a coloured one
    // (character 1 ends it too).
    Integer X = 4;
    bool IsBold = false;
    size_t From = 0;
    // P also takes the position after the last character, so the end of the string puts out the
    // last part as a mark would.
    for (size_t P = 0; P <= S.size(); ++P) {
      bool End = P == S.size();
      char C = End ? 0 : S[P];
      if (!End && C != '\t' && C != cMarkStart && C != cMarkEnd && C != cMarkColor) continue;
      if (P > From) {
        SelectObject(DC, IsBold ? Bold : FFont->Handle());
        TSize Sz{};
        GetTextExtentPoint32(DC, S.data() + From, Integer(P - From), &Sz);
        ExtTextOut(DC, X, RR.Top + 1, ETO_CLIPPED, &RR, S.data() + From, UINT(P - From), nullptr);
        X += Sz.cx;
      }
      // A tab moves on even from a column's edge: with columns of 120, X 50 goes to 120 and X 120
      // to 240.
      if (C == '\t') X = (X / FTabColumn + 1) * FTabColumn;
      if (C == cMarkStart) IsBold = true;
      if (C == cMarkEnd) {
        IsBold = false;
        SetTextColor(DC, Sel ? SelText : Text);
      }
      // All six digits must be there, otherwise only the mark is dropped. Red is the low byte, so
      // "0000FF" is pure red. A selected row skips the digits but keeps its highlight colour.
      if (C == cMarkColor && P + 6 < S.size()) {
        if (!Sel) SetTextColor(DC, COLORREF(std::strtoul(S.substr(P + 1, 6).c_str(), nullptr, 16)));
        P += 6;
      }
      From = P + 1;
    }
    SetBkMode(DC, OPAQUE);
  }
  SelectObject(DC, FFont->Handle());
  DeleteObject(Bold);
}

void TEasyCompletionPopup::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TEasyPopup::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // With row 5 at the top and rows 18 high, a click at Y 40 is on row 7.
  Integer I = FTopIndex + Y / RowHeight();
  if (I < Strings()->Count()) SetItemIndex(I);
  if (CloseOnSingleClick && OnAccept) OnAccept(this);
}

void TEasyCompletionPopup::WMLButtonDblClk(TMessage& Message) {
  // The first click of the pair has already selected the row through MouseDown.
  DefaultHandler(&Message);
  if (OnAccept) OnAccept(this);
}

bool TEasyCompletionPopup::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TEasyPopup::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // One notch moves the view by one row, upwards for a positive delta, and leaves the selection
  // alone.
  FTopIndex = std::clamp(FTopIndex - WheelDelta / WHEEL_DELTA, 0, std::max(Strings()->Count() - DropDownCount, 0));
  UpdateScroll();
  Invalidate();
  return true;
}

}  // namespace qw
