// TSimpleParser: the component base of every tokenizer, with its line counter and the
// line-colouring entry that the syntax-highlighting editor calls.
#pragma once

#include "base/Object.h"

namespace qw {

class TSimpleParser : public TObject {
  QW_CLASS(TSimpleParser, TObject)
public:
  TSimpleParser() = default;

  Integer CurrentLine() const { return FCurrentLine; }
  virtual void SetCurrentLine(Integer Value) { FCurrentLine = Value; }
  virtual Integer QueryState(Integer) { return 0; }
  virtual bool QueryStates(Integer, Integer) { return false; }
  /// Fills Colors with one byte per character of Text (the token kind covering it) and
  /// answers the scanner state at the end of the line.
  virtual Integer ColorizeLine(const AnsiString& Text, Integer StartState, AnsiString& Colors) = 0;
  virtual bool QueryOption() { return false; }
  /// No colouring: as many 0 bytes as Text has characters.
  virtual void ColorizeText(Integer, const AnsiString& Text, AnsiString& Colors);

protected:
  Integer FCurrentLine = 0;
};

}  // namespace qw
