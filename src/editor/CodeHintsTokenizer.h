// The backward tokenizer of code insight: reads the tokens of the editor's text from a position
// towards the start, classing each character by the raw token class of the view's highlighter,
// and collects the qualified name that ends there (Scan). One tokenizer serves one walk.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Strings.h"
#include "platform/Geometry.h"

namespace qw {

class TUniCodeHints;

/// Raw token classes of the highlighter that the walk tells apart.
enum : Integer {
  rtBlank = 0,
  rtDirective = 3,
  rtFullLineComment = 4,
  rtIdentifier = 10,
  rtKeyword = 11,
  rtKindFirst = 141,
  rtKindLast = 146
};

class TBackTokenizer {
public:
  TBackTokenizer(TUniCodeHints* Hints, const TPoint& Pos);

  void ResetTo(const TPoint& Pos);
  /// Steps to the token before the current position; false when none is left (the start of the
  /// text, or the walk's line limit). ExtendRight completes a token the start position cut.
  bool PrevToken(bool ExtendRight);
  /// Collects the qualified name that ends at the current position into Names (left to right).
  void Scan(std::vector<AnsiString>& Names, std::string_view StopTokens, bool TakeCurrentWord, bool SkipIdentAtStart,
            bool StopAtOpenBracket);
  /// One character back (crossing to the end of the line before).
  void StepBack();

  TPoint Pos;
  TPoint TokenStart{-1, -1};
  Integer TokenKind = -1;
  AnsiString TokenText;
  bool AtLineBreak = false;
  bool LineBreakEnds = false;
  TPoint StartPos;
  /// Where the first and the last name that Scan took start.
  TPoint NearNamePos{0, 0}, FarNamePos{0, 0};
  Integer ParamIndex = 1;

private:
  /// The cell of a character: (token number mod 256) * 256 + its raw class.
  Integer KindAt(const TPoint& P);
  bool AtBoundary();
  AnsiString TextBetween(const TPoint& From, const TPoint& To);
  AnsiString Line(Integer Y);
  Integer LineLength(Integer Y);

  TUniCodeHints* FHints;
  // The cells of the lines read, searched by line number (a walk reads at most 100 lines).
  struct TLineCells {
    Integer Line;
    std::vector<uint16_t> Cells;
  };
  std::vector<TLineCells> FLineCache;
};

}  // namespace qw
