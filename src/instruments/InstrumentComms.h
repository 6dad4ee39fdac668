// The text a terminal holds: lines of characters with one attribute byte each (received,
// transmitted, or the control character itself), wrapped at the column count, carriage return
// and line feed each ending a line and kept at its end. The scroll-back is capped: the oldest
// lines go first, and re-wrapping after a resize works on what is kept.
#pragma once

#include <deque>
#include <string>

#include "instruments/InstrumentPanels.h"

namespace qw {

/// Lines kept by default.
inline constexpr Integer cDefaultScrollBack = 5000;

/// A cell: column and line.
struct TTerminalCell {
  Integer Col = 0, Line = 0;
  bool operator==(const TTerminalCell&) const = default;
  auto operator<=>(const TTerminalCell& O) const { return Line != O.Line ? Line <=> O.Line : Col <=> O.Col; }
};

class TTerminalBuffer {
public:
  enum TChange : Byte { tcNone, tcBeep, tcChanged };

  Integer Columns() const { return FColumns; }
  /// Re-wraps the kept text when the count changes (at least 1).
  void SetColumns(Integer Value);
  Integer ScrollBack() const { return FScrollBack; }
  /// At least 1; the oldest lines beyond it go at once.
  void SetScrollBack(Integer Value);

  /// Stores a character; answers whether it beeped, changed the text or was ignored.
  TChange AddChar(char Ch, bool Transmit);
  void Clear();

  Integer LineCount() const { return Integer(FChars.size()); }
  const std::string& Line(Integer Index) const { return FChars[size_t(Index)]; }
  const std::string& Attributes(Integer Index) const { return FAttrs[size_t(Index)]; }
  /// The line without its ending carriage return or line feed.
  std::string_view Visible(Integer Index) const;
  /// Where the next character goes.
  TTerminalCell CaretCell() const;
  /// All the text, line ends as stored.
  std::string Text() const;
  /// The characters from Start (inclusive) to End (exclusive), in reading order, line ends kept.
  std::string TextBetween(TTerminalCell Start, TTerminalCell End) const;
  /// Lines dropped from the front since the buffer was made (for a view keeping its place).
  Int64 Dropped() const { return FDropped; }

  static bool IsTransmitted(char Attribute) { return (Byte(Attribute) & 0x81) == 0x81; }

private:
  void Push(std::string Chars, std::string Attrs);
  void Trim();
  std::deque<std::string> FChars, FAttrs;
  Integer FColumns = 1, FScrollBack = cDefaultScrollBack;
  Int64 FDropped = 0;
};

class TStrings;
class TCustomInstrumentScrollBar;
class TPopupMenu;

QW_ENUM(TCaretStyle, csDOS, csWindows, csBlock)
QW_ENUM(TTerminalOption, toEchoTransmit)
QW_SET(TTerminalOptions, TTerminalOption)
QW_EVENT(TTransmitCharEvent, void(TObject* Sender, char AChar), "procedure(Sender: TObject; AChar: Char) of object");

/// The console of a front panel: received characters in one colour, transmitted (echoed) ones
/// in another, wrapped at the control's width, scrolled by a bar on the right, with a caret and a
/// mouse selection that can be copied.
class TCustomInstrumentTerminal : public TCustomInstrumentPanel {
  QW_CLASS(TCustomInstrumentTerminal, TCustomInstrumentPanel)
public:
  explicit TCustomInstrumentTerminal(TComponent* AOwner);
  ~TCustomInstrumentTerminal() override;

  /// Transmitted characters go to OnTransmitChar and are shown when echoed.
  void PutChar(char Ch, bool Transmit);
  /// Hands a transmitted character to OnTransmitChar.
  virtual void DoTransmitChar(char Ch);
  void PutString(std::string_view S, bool Transmit);
  void Clear();
  void GetLines(TStrings* Strings);

  TCaretStyle CaretStyle() const { return FCaretStyle; }
  void SetCaretStyle(TCaretStyle Value);
  TColor TxColor() const { return FTxColor; }
  void SetTxColor(TColor Value);
  TColor RxColor() const { return FRxColor; }
  void SetRxColor(TColor Value);
  TTerminalOptions Options() const { return FOptions; }
  void SetOptions(TTerminalOptions Value) { FOptions = Value; }
  Integer ScrollBack() const { return FBuffer.ScrollBack(); }
  void SetScrollBack(Integer Value);
  TTransmitCharEvent OnTransmitChar;

  const TTerminalBuffer& Buffer() const { return FBuffer; }
  Integer TopLine() const { return FTopLine; }
  Integer VisibleRows() const { return FRows; }
  TSize CellSize() const { return FCell; }
  TRect TextArea() const { return FTextArea; }
  /// Shows Line, moving the top line as little as needed.
  void ScrollIntoView(Integer Line);
  /// The cell under a client point.
  TTerminalCell CellAt(TPoint P) const;
  /// The selection kept at the last mouse release, as text.
  std::string SelectedText() const;
  void SetSelection(TTerminalCell Start, TTerminalCell End);
  void CopySelection();
  TPopupMenu* SelectionMenu() const { return FMenu; }
  void Relayout();

  void Paint() override;
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

protected:
  void CreateHandle() override;
  void WMSize(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CMFontChanged(TMessage& Message);

private:
  void AddChar(char Ch, bool Transmit);
  void UpdateScrollRange();
  void PlaceCaret();
  void SetTopLine(Integer Value);
  bool InSelection(Integer Col, Integer Line) const;
  TTerminalBuffer FBuffer;
  TCustomInstrumentScrollBar* FScrollBar;
  TPopupMenu* FMenu;
  TRect FTextArea;
  TSize FCell{1, 1};
  Integer FRows = 1, FTopLine = 0;
  Int64 FDroppedSeen = 0;
  TTerminalCell FAnchor{-1, -1}, FEnd{-1, -1}, FSelStart, FSelEnd;
  bool FSelecting = false;
  TCaretStyle FCaretStyle = csDOS;
  TColor FTxColor = 0x008000, FRxColor = 0x000000;
  TTerminalOptions FOptions{toEchoTransmit};
};

class TInstrumentTerminal : public TCustomInstrumentTerminal {
  QW_CLASS(TInstrumentTerminal, TCustomInstrumentTerminal)
public:
  explicit TInstrumentTerminal(TComponent* AOwner) : TCustomInstrumentTerminal(AOwner) {}
};

}  // namespace qw
