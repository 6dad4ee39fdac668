// The text a terminal holds: lines of characters with one attribute byte each (received,
// transmitted, or the control character itself), wrapped at the column count, carriage return
// and line feed each ending a line and kept at its end. The scroll-back is capped: the oldest
// lines go first, and re-wrapping after a resize works on what is kept.
#pragma once

#include <deque>
#include <string>

#include "base/Types.h"

namespace qw {

/// Lines kept by default.
inline constexpr Integer cDefaultScrollBack = 5000;

/// A cell: column and line.
struct TTerminalCell {
  Integer Col = 0, Line = 0;
  bool operator==(const TTerminalCell&) const = default;
  auto operator<=>(const TTerminalCell& O) const {
    return Line != O.Line ? Line <=> O.Line : Col <=> O.Col;
  }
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

}  // namespace qw
