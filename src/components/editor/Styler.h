// The styler: keeps the style bytes and the end state of each line for the lines styled so far
// (a prefix of the text), styles further on demand, and after an edit restyles from the first
// changed line until the end states agree with those before the edit. Private to
// src/components/editor/.
#pragma once

#include <vector>

#include "components/editor/GapBuffer.h"

namespace qw {
class TEasySyntaxParser;
}

namespace qw::ed {

class TEditBuffer;

class TStyler {
public:
  explicit TStyler(TEditBuffer& Buffer) : FBuffer(Buffer) {}

  void SetParser(TEasySyntaxParser* Parser);
  TEasySyntaxParser* Parser() const { return FParser; }
  /// Lines [0, ValidLines()) have their styles and end states.
  Integer ValidLines() const;
  /// Styles every line up to Line.
  void EnsureStyled(Integer Line);
  /// The state at the end of Line (0 without a parser).
  Integer EndState(Integer Line);
  /// Forgets the styles from FromLine on.
  void Invalidate(Integer FromLine);

  /// Count lines were inserted before Line (the old Line moves to Line + Count): the old end
  /// state of the line they split stays with its tail.
  void LinesInserted(Integer Line, Integer Count);
  /// Count lines from Line went (their text joined the line after them).
  void LinesRemoved(Integer Line, Integer Count);
  /// After an edit of lines [First, Last] (Last: the line that now ends what the edit touched),
  /// restyles from First until a line from Last on ends in the state it ended in before, but not
  /// past Limit (the rest is styled on demand). Answers the last line restyled, or -1.
  Integer Restyle(Integer First, Integer Last, Integer Limit);
  /// Lines styled since the styler was made (for tests and measurements).
  Int64 StyledCount() const { return FStyledCount; }

private:
  Integer StyleOne(Integer Line);
  void PrepareStates();

  TEditBuffer& FBuffer;
  TEasySyntaxParser* FParser = nullptr;
  TGapBuffer<Integer> FStates;  // one per line once anything was styled
  Integer FValid = 0;
  Int64 FStyledCount = 0;
  std::vector<Byte> FScratch;
};

}  // namespace qw::ed
