// The terminal's text: storing, backspace, wrapping, the capped scroll-back and selections.
#include "instruments/InstrumentComms.h"

#include <algorithm>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "base/StringList.h"
#include "platform/Window.h"
#include "instruments/InstrumentScrolls.h"
#include "ui/Menus.h"

namespace qw {

// Keeps a terminal's text in a line buffer and shows it in a scrolling control with a caret and a
// mouse selection. A typed key goes through KeyPress and PutChar to OnTransmitChar and, with echo
// on, joins the received characters in AddChar, which stores it, corrects the top line for dropped
// lines and then updates scroll bar, view and caret. Relayout turns font and client size into cell
// size, rows and columns, so it has to run after either changes. FTopLine ties the parts together:
// painting, caret and mouse hits convert between buffer lines and pixels through it.
QW_PUBLISHED(TCustomInstrumentTerminal, "InstrumentComms",
             Property("CaretStyle", &TCustomInstrumentTerminal::CaretStyle, &TCustomInstrumentTerminal::SetCaretStyle)
                 .Default(csDOS)
                 .Unpublished(),
             Property("TxColor", &TCustomInstrumentTerminal::TxColor, &TCustomInstrumentTerminal::SetTxColor)
                 .As(TypeInfoTColor())
                 .Default(0x008000)
                 .Unpublished(),
             Property("RxColor", &TCustomInstrumentTerminal::RxColor, &TCustomInstrumentTerminal::SetRxColor)
                 .As(TypeInfoTColor())
                 .Default(0)
                 .Unpublished(),
             Property("Options", &TCustomInstrumentTerminal::Options, &TCustomInstrumentTerminal::SetOptions)
                 .Default(TTerminalOptions{toEchoTransmit})
                 .Unpublished(),
             Property("ScrollBack", &TCustomInstrumentTerminal::ScrollBack, &TCustomInstrumentTerminal::SetScrollBack)
                 .Default(cDefaultScrollBack)
                 .Unpublished(),
             Event("OnTransmitChar", &TCustomInstrumentTerminal::OnTransmitChar).Unpublished(),
             Message(WM_SIZE, &TCustomInstrumentTerminal::WMSize),
             Message(WM_SETFOCUS, &TCustomInstrumentTerminal::WMSetFocus),
             Message(WM_KILLFOCUS, &TCustomInstrumentTerminal::WMKillFocus),
             Message(CM_FONTCHANGED, &TCustomInstrumentTerminal::CMFontChanged))
QW_PUBLISHED(TInstrumentTerminal, "InstrumentComms", QW_TERMINAL_PROPS)

namespace {
bool IsLineEnd(char C) { return C == '\r' || C == '\n'; }
}  // namespace

// The two deques run in step: a character and its attribute share line and column, so a change to
// one must be made to the other.
void TTerminalBuffer::Push(std::string Chars, std::string Attrs) {
  FChars.push_back(std::move(Chars));
  FAttrs.push_back(std::move(Attrs));
}

// Counts the removed lines in FDropped, which a view compares with the count it last saw. As
// FScrollBack is at least 1, the last line, where new text goes, survives.
void TTerminalBuffer::Trim() {
  while (Integer(FChars.size()) > FScrollBack) {
    FChars.pop_front();
    FAttrs.pop_front();
    ++FDropped;
  }
}

void TTerminalBuffer::SetScrollBack(Integer Value) {
  FScrollBack = std::max(Value, 1);
  Trim();
}

// FDropped keeps its count, so a view that remembers it does not mistake a cleared buffer for
// dropped lines.
void TTerminalBuffer::Clear() {
  FChars.clear();
  FAttrs.clear();
}

// After a stored character the last line has room for the next one, because a finished or full
// line is followed at once by an empty line.
TTerminalBuffer::TChange TTerminalBuffer::AddChar(char Ch, bool Transmit) {
  const Byte C = Byte(Ch);
  if (C == 7) return tcBeep;
  // The remaining control characters are ignored. Comparing the unsigned byte keeps characters
  // from 128 up, which may be negative as char, from being dropped here.
  if (C < 32 && C != 8 && C != 10 && C != 13) return tcNone;
  if (C == 8) {
    // An empty last line only marks a fresh row, so it goes first and the backspace then takes the
    // character before it: "AB\r" and "" become "AB", with the line end erased.
    if (!FChars.empty() && FChars.back().empty()) {
      FChars.pop_back();
      FAttrs.pop_back();
    }
    if (!FChars.empty() && !FChars.back().empty()) {
      FChars.back().pop_back();
      FAttrs.back().pop_back();
    }
    return tcChanged;
  }
  // Printable characters get 0x80 when received and 0x81 when transmitted. A line end stores its
  // own code, whose top bit is clear, so IsTransmitted is false for it.
  const char Attr = C >= 32 ? char(0x80 | (Transmit ? 1 : 0)) : Ch;
  if (!FChars.empty() && Integer(FChars.back().size()) < FColumns) {
    FChars.back() += Ch;
    FAttrs.back() += Attr;
  } else Push(std::string(1, Ch), std::string(1, Attr));
  // Given enough columns, "AB\r\n" ends up as "AB\r", "\n" and an empty line, since each of the
  // two characters closes a line.
  if (IsLineEnd(Ch) || Integer(FChars.back().size()) >= FColumns) Push({}, {});
  Trim();
  return tcChanged;
}

// Joins the kept lines and cuts them again by AddChar's rule, after a line end or at the full
// width. With 3 columns "ABCDE\r" becomes "ABC", "DE\r" and an empty line.
void TTerminalBuffer::SetColumns(Integer Value) {
  Value = std::max(Value, 1);
  if (Value == FColumns) return;
  FColumns = Value;
  std::string Chars, Attrs;
  for (size_t I = 0; I < FChars.size(); ++I) {
    Chars += FChars[I];
    Attrs += FAttrs[I];
  }
  Clear();
  size_t Pos = 0;
  while (Pos < Chars.size()) {
    size_t End = std::min(Chars.size(), Pos + size_t(FColumns));
    for (size_t K = Pos; K < End; ++K)
      if (IsLineEnd(Chars[K])) {
        End = K + 1;
        break;
      }
    Push(Chars.substr(Pos, End - Pos), Attrs.substr(Pos, End - Pos));
    Pos = End;
  }
  // Restores the empty line after a finished or full one. The pieces pushed above hold at least
  // one character, so back().back() has something to read.
  if (!FChars.empty() && (IsLineEnd(FChars.back().back()) || Integer(FChars.back().size()) >= FColumns)) Push({}, {});
  Trim();
}

// The view points into the stored line and is good only until the buffer changes. Index must be
// below LineCount().
std::string_view TTerminalBuffer::Visible(Integer Index) const {
  std::string_view S = FChars[size_t(Index)];
  while (!S.empty() && IsLineEnd(S.back())) S.remove_suffix(1);
  return S;
}

TTerminalCell TTerminalBuffer::CaretCell() const {
  if (FChars.empty()) return {};
  const Integer Last = LineCount() - 1, Col = Integer(Visible(Last).size());
  return Col >= FColumns ? TTerminalCell{0, Last + 1} : TTerminalCell{Col, Last};
}

// Rows broken only by the width are joined without a separator, so the result does not depend on
// the column count.
std::string TTerminalBuffer::Text() const {
  std::string S;
  for (const std::string& L : FChars) S += L;
  return S;
}

std::string TTerminalBuffer::TextBetween(TTerminalCell Start, TTerminalCell End) const {
  if (End < Start) std::swap(Start, End);
  std::string S;
  for (Integer L = std::max(Start.Line, 0); L <= End.Line && L < LineCount(); ++L) {
    const std::string& Line = FChars[size_t(L)];
    const size_t From = L == Start.Line ? size_t(std::max(Start.Col, 0)) : 0;
    const size_t To = L == End.Line ? size_t(std::max(End.Col, 0)) : Line.size();
    if (From < std::min(To, Line.size())) S.append(Line, From, std::min(To, Line.size()) - From);
  }
  return S;
}

// ---- Terminal control

namespace {
constexpr TRect cPadding{8, 6, 4, 4};
}  // namespace

// Relayout does nothing until a window exists, so CreateHandle calls it again for the first real
// measurement.
TCustomInstrumentTerminal::TCustomInstrumentTerminal(TComponent* AOwner) : TCustomInstrumentPanel(AOwner) {
  FScrollBar = new TCustomInstrumentScrollBar(this);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetBorderless(true);
  FScrollBar->SetTabStop(false);
  FScrollBar->SetSmallChange(1);
  FScrollBar->SetParent(this);
  FScrollBar->SetWidth(16);
  FScrollBar->SetAlign(alRight);
  // SetTopLine does not write back to the bar, so this handler cannot start a loop.
  FScrollBar->OnChange = TNotifyEvent([this](TObject*) { SetTopLine(FScrollBar->Position()); });
  FMenu = new TPopupMenu(this);
  for (const char* Caption : {"Copy to Clipboard", "-", "Cancel"}) {
    auto* Item = new TMenuItem(FMenu);
    Item->SetCaption(Caption);
    FMenu->Items()->Add(Item);
  }
  FMenu->Items()->Items(0)->OnClick = TNotifyEvent([this](TObject*) { CopySelection(); });
  SetParentFont(false);
  Font()->SetName("Courier New");
  Font()->SetSize(10);
  Font()->SetStyle({fsBold});
  SetTabStop(true);
  SetBounds(Left(), Top(), 100, 100);
  Relayout();
}

TCustomInstrumentTerminal::~TCustomInstrumentTerminal() = default;

// A caret's shape is fixed when it is created, so a focused control has to destroy it and make a
// new one. The zeroed message tells WMSetFocus to skip the inherited focus handling.
void TCustomInstrumentTerminal::SetCaretStyle(TCaretStyle Value) {
  if (FCaretStyle == Value) return;
  FCaretStyle = Value;
  if (Focused()) {
    DestroyCaret();
    TMessage M{};
    WMSetFocus(M);
  }
}

void TCustomInstrumentTerminal::SetTxColor(TColor Value) {
  if (FTxColor == Value) return;
  FTxColor = Value;
  Invalidate();
}

void TCustomInstrumentTerminal::SetRxColor(TColor Value) {
  if (FRxColor == Value) return;
  FRxColor = Value;
  Invalidate();
}

void TCustomInstrumentTerminal::SetScrollBack(Integer Value) {
  FBuffer.SetScrollBack(Value);
  SetTopLine(FTopLine);
  UpdateScrollRange();
  Invalidate();
}

void TCustomInstrumentTerminal::DoTransmitChar(char Ch) {
  if (OnTransmitChar) OnTransmitChar(this, Ch);
}

// The event comes before the echo, so a handler that puts a reply at once gets it stored ahead of
// the echoed character.
void TCustomInstrumentTerminal::PutChar(char Ch, bool Transmit) {
  if (Transmit) DoTransmitChar(Ch);
  if (!Transmit || FOptions.Contains(toEchoTransmit)) AddChar(Ch, Transmit);
}

void TCustomInstrumentTerminal::PutString(std::string_view S, bool Transmit) {
  for (char C : S) PutChar(C, Transmit);
}

void TCustomInstrumentTerminal::AddChar(char Ch, bool Transmit) {
  // A bell stores nothing; the display system here has no sound to give it.
  if (FBuffer.AddChar(Ch, Transmit) != TTerminalBuffer::tcChanged) return;
  // Lines dropped from the front move what is shown up with them.
  if (FBuffer.Dropped() != FDroppedSeen) {
    FTopLine = std::max<Integer>(0, FTopLine - Integer(FBuffer.Dropped() - FDroppedSeen));
    FDroppedSeen = FBuffer.Dropped();
  }
  if (HandleAllocated() && FBuffer.LineCount() > 0) {
    const Integer Last = FBuffer.LineCount() - 1, Len = Integer(FBuffer.Line(Last).size());
    TRect Cell = Bounds(std::max(Len - 1, 0) * FCell.cx + FTextArea.Left, (Last - FTopLine) * FCell.cy + FTextArea.Top,
                        FCell.cx, FCell.cy);
    InvalidateRect(Handle(), &Cell, false);
  }
  UpdateScrollRange();
  // Each change to the text, received or echoed, brings the last line back into view, even if the
  // user had scrolled up.
  ScrollIntoView(FBuffer.LineCount() - 1);
  PlaceCaret();
}

void TCustomInstrumentTerminal::Clear() {
  FBuffer.Clear();
  FTopLine = 0;
  // Both the dragged selection and the one kept for copying name cells of lines that are gone.
  FAnchor = FEnd = {-1, -1};
  FSelStart = FSelEnd = {};
  UpdateScrollRange();
  PlaceCaret();
  Invalidate();
}

void TCustomInstrumentTerminal::GetLines(TStrings* Strings) { Strings->SetText(FBuffer.Text()); }

void TCustomInstrumentTerminal::SetTopLine(Integer Value) {
  Value = std::max(Value, 0);
  if (Value == FTopLine) return;
  FTopLine = Value;
  PlaceCaret();
  Invalidate();
}

void TCustomInstrumentTerminal::ScrollIntoView(Integer Line) {
  Integer Top = FTopLine;
  if (FRows >= FBuffer.LineCount()) Top = 0;
  else if (Line >= FTopLine + FRows) Top = Line + 1 - FRows;
  else if (Line < FTopLine) Top = Line;
  Top = std::max(Top, 0);
  if (Top == FTopLine) return;
  FScrollBar->SetPosition(Top);
  SetTopLine(Top);
}

void TCustomInstrumentTerminal::UpdateScrollRange() {
  FScrollBar->SetMin(0);
  // The maximum is a line index counted from 0. Text shorter than the view still spans one page: 5
  // lines in 20 rows give 19.
  FScrollBar->SetMax(std::max(FBuffer.LineCount(), FRows) - 1);
  FScrollBar->SetPosition(FTopLine);
}

void TCustomInstrumentTerminal::CreateHandle() {
  TCustomInstrumentPanel::CreateHandle();
  Relayout();
}

// A client width of 100 with the 16 pixel bar leaves 8 to 76 for text, 68 pixels, or 8 columns of
// 8 pixels. The right padding counts twice, on both sides of the bar.
void TCustomInstrumentTerminal::Relayout() {
  if (!HandleAllocated()) return;
  TRect R = ClientRect();
  R = {R.Left + cPadding.Left, R.Top + cPadding.Top, R.Right - cPadding.Right - FScrollBar->Width() - cPadding.Right,
       R.Bottom - cPadding.Bottom};
  FTextArea = R;
  TBitmap Measure;
  Measure.SetSize(1, 1);
  Measure.Canvas()->SetFont(Font());
  FCell = Measure.Canvas()->TextExtent("W");
  // Both sizes are divisors here and in CellAt, so neither may be 0.
  FCell.cx = std::max<Integer>(FCell.cx, 1);
  FCell.cy = std::max<Integer>(FCell.cy, 1);
  const Integer Cols = R.Width() / FCell.cx, Rows = R.Height() / FCell.cy;
  FRows = Rows < 2 ? 1 : Rows;
  FScrollBar->SetPageSize(FRows);
  FScrollBar->SetLargeChange(std::max(FRows - 1, 1));
  // Re-wrapping can change the line count, so the scroll range and the caret are set after it.
  FBuffer.SetColumns(Cols < 2 ? 1 : Cols);
  UpdateScrollRange();
  PlaceCaret();
  Invalidate();
}

void TCustomInstrumentTerminal::WMSize(TMessage& Message) {
  InheritedMessage(TCustomInstrumentTerminal::StaticClass(), &Message);
  Relayout();
}

void TCustomInstrumentTerminal::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentTerminal::StaticClass(), &Message);
  Relayout();
}

void TCustomInstrumentTerminal::WMSetFocus(TMessage& Message) {
  if (Message.Msg) InheritedMessage(TCustomInstrumentTerminal::StaticClass(), &Message);
  // csDOS gives a 2 pixel underline as wide as the cell, csWindows a 2 pixel bar as high as the
  // cell, and csBlock the whole cell.
  const Integer W = FCaretStyle == csWindows ? 2 : FCell.cx, H = FCaretStyle == csDOS ? 2 : FCell.cy;
  CreateCaret(Handle(), 0, W, H);
  PlaceCaret();
  ShowCaret(Handle());
}

// Windows has one caret per message queue, so it is given up when the focus leaves.
void TCustomInstrumentTerminal::WMKillFocus(TMessage& Message) {
  HideCaret(Handle());
  DestroyCaret();
  InheritedMessage(TCustomInstrumentTerminal::StaticClass(), &Message);
}

void TCustomInstrumentTerminal::PlaceCaret() {
  if (!HandleAllocated() || !Focused()) return;
  const TTerminalCell C = FBuffer.CaretCell();
  const Integer H = FCaretStyle == csDOS ? 2 : FCell.cy;
  // The caret's lower edge meets the cell's: with 16 pixel rows and a text top of 6, the underline
  // on the first row starts at 16 + 6 - 2 = 20.
  SetCaretPos(C.Col * FCell.cx + FTextArea.Left, (C.Line - FTopLine + 1) * FCell.cy + FTextArea.Top - H);
}

// The result is not limited to the text: points outside the area can give negative columns or
// lines past the end.
TTerminalCell TCustomInstrumentTerminal::CellAt(TPoint P) const {
  return {(P.X - FTextArea.Left) / FCell.cx, (P.Y - FTextArea.Top) / FCell.cy + FTopLine};
}

// Covers the drag in progress only; a negative anchor line means there is none. The end cell is
// excluded, as in TextBetween, so the highlight matches the text that will be copied.
bool TCustomInstrumentTerminal::InSelection(Integer Col, Integer Line) const {
  if (FAnchor.Line < 0) return false;
  const TTerminalCell Start = std::min(FAnchor, FEnd), End = std::max(FAnchor, FEnd), C{Col, Line};
  return Start <= C && C < End;
}

void TCustomInstrumentTerminal::SetSelection(TTerminalCell Start, TTerminalCell End) {
  FSelStart = std::min(Start, End);
  FSelEnd = std::max(Start, End);
}

std::string TCustomInstrumentTerminal::SelectedText() const { return FBuffer.TextBetween(FSelStart, FSelEnd); }

void TCustomInstrumentTerminal::CopySelection() {
  const std::string S = SelectedText();
  if (!OpenClipboard(HandleAllocated() ? Handle() : 0)) return;
  EmptyClipboard();
  // The extra byte is the terminating zero that CF_TEXT needs.
  SetClipboardData(CF_TEXT, S.c_str(), S.size() + 1);
  CloseClipboard();
}

void TCustomInstrumentTerminal::KeyPress(WideChar& Key) {
  TCustomInstrumentPanel::KeyPress(Key);
  // The inherited handler runs first and may clear Key to swallow it. Codes from 256 up do not fit
  // a char and are not sent.
  if (Key && Key < 256) PutChar(char(Key), true);
}

void TCustomInstrumentTerminal::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomInstrumentPanel::MouseDown(Button, Shift, X, Y);
  if (CanFocus()) SetFocus();
  // A drag starts only inside the text area, so the anchor line is not negative.
  if (Button != mbLeft || Shift.Contains(ssDouble) || !FTextArea.Contains({X, Y})) return;
  FAnchor = FEnd = CellAt({X, Y});
  SetMouseCapture(true);
  FSelecting = true;
}

void TCustomInstrumentTerminal::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FSelecting) {
    // The capture keeps moves coming from outside the control, so dragging a full row above the
    // text gives a line before FTopLine and scrolls up.
    FEnd = CellAt({X, Y});
    ScrollIntoView(FEnd.Line);
    Invalidate();
  }
  TCustomInstrumentPanel::MouseMove(Shift, X, Y);
}

void TCustomInstrumentTerminal::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  SetMouseCapture(false);
  if (FSelecting) {
    // The selection is stored before the menu opens because its copy item reads it. The anchor is
    // cleared only afterwards, so the highlight is still set when Popup is called.
    SetSelection(FAnchor, FEnd);
    if (Button == mbLeft && FSelStart != FSelEnd) {
      const TPoint P = ClientToScreen({X, Y});
      FMenu->Popup(P.X, P.Y);
    }
  }
  FSelecting = false;
  FAnchor = FEnd = {-1, -1};
  Invalidate();
  TCustomInstrumentPanel::MouseUp(Button, Shift, X, Y);
}

bool TCustomInstrumentTerminal::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint) {
  const Integer N = WheelDelta / 120;
  if (N == 0) return true;
  const bool CtrlOnly = Shift == TShiftState{ssCtrl};
  const Integer Lines = CtrlOnly ? std::max(FRows - 1, 1) : 3;
  FScrollBar->SetPosition(std::max(FTopLine - N * Lines, 0));
  SetTopLine(FScrollBar->Position());
  return true;
}

void TCustomInstrumentTerminal::Paint() {
  TCustomInstrumentPanel::Paint();
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const Integer Last = std::min(FTopLine + FRows, FBuffer.LineCount());
  for (Integer L = FTopLine; L < Last; ++L) {
    const std::string_view Text = FBuffer.Visible(L);
    // Visible cuts only from the end of the line, so a column still indexes the right attribute.
    const std::string& Attrs = FBuffer.Attributes(L);
    const Integer Y = FTextArea.Top + (L - FTopLine) * FCell.cy;
    for (Integer Col = 0; Col < Integer(Text.size()); ++Col) {
      const Integer X = FTextArea.Left + Col * FCell.cx;
      if (InSelection(Col, L)) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clHighlight);
        C->Font()->SetColor(clHighlightText);
      } else {
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(TTerminalBuffer::IsTransmitted(Attrs[size_t(Col)]) ? FTxColor : FRxColor);
      }
      C->TextOut(X, Y, Text.substr(size_t(Col), 1));
    }
  }
}

}  // namespace qw
