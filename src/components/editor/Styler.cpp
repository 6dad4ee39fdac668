// The styler: lazy styling of a prefix of the lines and restyling until the end states agree.
#include "components/editor/Styler.h"

#include <algorithm>

#include "components/editor/SyntaxParser.h"
#include "components/editor/TextBuffer.h"

namespace qw::ed {

// Lines are styled from the top down and on demand, each starting in the end state of the line
// before, so the styled part is a prefix that FValid counts. Changing the parser empties that
// prefix. After an edit, LinesInserted or LinesRemoved must first bring FStates in step with the
// buffer; Restyle then repairs the prefix, and answers -1 if the counts differ.
void TStyler::SetParser(TEasySyntaxParser* Parser) {
  FParser = Parser;
  FValid = 0;
}

Integer TStyler::ValidLines() const { return FParser ? FValid : FBuffer.LineCount(); }

void TStyler::PrepareStates() {
  if (FStates.Length() == FBuffer.LineCount()) return;
  FStates.Release();
  FStates.InsertSpace(0, FBuffer.LineCount());
  FValid = 0;
}

Integer TStyler::StyleOne(Integer Line) {
  Integer State = Line == 0 ? 0 : FStates[Line - 1];
  std::string_view Text = FBuffer.LineView(Line);
  if (FScratch.size() < Text.size()) FScratch.resize(Text.size());
  FParser->StyleLine(Text, Line, State, FScratch.data());
  FBuffer.SetStyles(FBuffer.LineStart(Line), FScratch.data(), Integer(Text.size()));
  FStates.At(Line) = State;
  ++FStyledCount;
  return State;
}

void TStyler::EnsureStyled(Integer Line) {
  if (!FParser) return;
  PrepareStates();
  Line = std::min(Line, FBuffer.LineCount() - 1);
  while (FValid <= Line) {
    StyleOne(FValid);
    ++FValid;
  }
}

Integer TStyler::EndState(Integer Line) {
  if (!FParser || Line < 0) return 0;
  EnsureStyled(Line);
  return FStates[std::min(Line, FBuffer.LineCount() - 1)];
}

void TStyler::Invalidate(Integer FromLine) { FValid = std::clamp(FromLine, 0, FValid); }

void TStyler::LinesInserted(Integer Line, Integer Count) {
  if (Count <= 0 || FStates.Length() == 0) return;
  FStates.InsertValue(Line, Count, 0);
  if (Line < FValid) FValid += Count;
}

void TStyler::LinesRemoved(Integer Line, Integer Count) {
  if (Count <= 0 || FStates.Length() == 0) return;
  FStates.Delete(Line, Count);
  // Only removed lines inside the prefix count: with FValid 10, removing 5 lines from 8 takes off
  // 2.
  if (Line < FValid) FValid -= std::min(Count, FValid - Line);
}

Integer TStyler::Restyle(Integer First, Integer Last, Integer Limit) {
  if (!FParser || FStates.Length() != FBuffer.LineCount()) return -1;
  Integer Done = -1;
  for (Integer L = First; L < FValid; ++L) {
    Integer Old = FStates[L];
    Integer New = StyleOne(L);
    Done = L;
    if (L >= Last && New == Old) break;  // the lines after it see the same state as before
    if (L >= Limit) {
      // States further down may rest on the old text, so the prefix is cut here and EnsureStyled
      // does the rest.
      FValid = L + 1;
      break;
    }
  }
  return Done;
}

}  // namespace qw::ed
