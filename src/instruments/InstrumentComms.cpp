// The terminal's text: storing, backspace, wrapping, the capped scroll-back and selections.
#include "instruments/InstrumentComms.h"

#include <algorithm>

namespace qw {

namespace {
bool IsLineEnd(char C) { return C == '\r' || C == '\n'; }
}  // namespace

void TTerminalBuffer::Push(std::string Chars, std::string Attrs) {
  FChars.push_back(std::move(Chars));
  FAttrs.push_back(std::move(Attrs));
}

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

void TTerminalBuffer::Clear() {
  FChars.clear();
  FAttrs.clear();
}

TTerminalBuffer::TChange TTerminalBuffer::AddChar(char Ch, bool Transmit) {
  const Byte C = Byte(Ch);
  if (C == 7) return tcBeep;
  if (C < 32 && C != 8 && C != 10 && C != 13) return tcNone;
  if (C == 8) {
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
  const char Attr = C >= 32 ? char(0x80 | (Transmit ? 1 : 0)) : Ch;
  if (!FChars.empty() && Integer(FChars.back().size()) < FColumns) {
    FChars.back() += Ch;
    FAttrs.back() += Attr;
  } else
    Push(std::string(1, Ch), std::string(1, Attr));
  if (IsLineEnd(Ch) || Integer(FChars.back().size()) >= FColumns) Push({}, {});
  Trim();
  return tcChanged;
}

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
  if (!FChars.empty() && (IsLineEnd(FChars.back().back()) || Integer(FChars.back().size()) >= FColumns)) Push({}, {});
  Trim();
}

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

}  // namespace qw
