// The line syntax shared by the scheme (".syn") and template (".tpl") files: a line is a list of
// words and double-quoted strings ("\\", "\"", "\t", "\xHH" escapes); "#" starts a comment line.
// Private to src/components/editor/.
#pragma once

#include <string_view>
#include <vector>

#include "base/Types.h"

namespace qw::ed {

struct TFileWord {
  AnsiString Text;
  bool Quoted = false;
};

/// Reads one data file line by line and reports errors as "<file>:<line>: <reason>".
class TDataFileReader {
public:
  /// FirstLine - 1 lines come before Text in its file.
  TDataFileReader(std::string_view Text, std::string_view SourceName, Integer FirstLine = 1)
      : FText(Text), FSource(SourceName), FLine(FirstLine - 1) {}

  /// The next line that is not blank and not a comment, as words; false at the end.
  bool NextLine(std::vector<TFileWord>& Words);
  /// The next line as it stands (templates' code lines); false at the end.
  bool NextRawLine(std::string_view& Line);
  Integer LineNumber() const { return FLine; }
  /// Raises EParserError for the current line.
  [[noreturn]] void Fail(std::string_view Reason) const;
  Integer ToInteger(const TFileWord& W) const;
  bool ToBool(const TFileWord& W) const;

private:
  std::string_view FText;
  AnsiString FSource;
  size_t FPos = 0;
  Integer FLine;
};

/// A string as the reader reads it back: bare when it is a plain word, otherwise quoted.
AnsiString QuoteWord(std::string_view S, bool AlwaysQuote = false);

/// Reads a whole file into memory; raises EFOpenError when it cannot be read.
AnsiString ReadDataFile(std::string_view FileName);
/// Writes a file whole (atomically); raises EFCreateError when it cannot be written.
void WriteDataFile(std::string_view FileName, std::string_view Text);

}  // namespace qw::ed
