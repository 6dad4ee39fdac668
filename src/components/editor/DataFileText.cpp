// The word and quoted-string line syntax of the scheme and template files.
#include "components/editor/DataFileText.h"

#include <cerrno>
#include <charconv>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/Strings.h"

namespace qw::ed {

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// Gives 0 to 15 for a digit in either letter case and -1 for other characters, so callers must
// test the sign before using the value.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

}  // namespace

// Line is a view into the reader's text, not a copy. A final newline adds no empty line: after
// "a\n" FPos equals the size and the next call answers false.
bool TDataFileReader::NextRawLine(std::string_view& Line) {
  if (FPos >= FText.size()) return false;
  size_t End = FText.find('\n', FPos);
  if (End == std::string_view::npos) End = FText.size();
  Line = FText.substr(FPos, End - FPos);
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  FPos = End + 1;
  ++FLine;
  return true;
}

bool TDataFileReader::NextLine(std::vector<TFileWord>& Words) {
  std::string_view Line;
  while (NextRawLine(Line)) {
    // Clearing for each raw line keeps words out of the next result; when no raw line is left,
    // Words keeps its former content.
    Words.clear();
    size_t I = 0;
    while (true) {
      while (I < Line.size() && IsBlank(Line[I])) ++I;
      if (I >= Line.size()) break;
      // Only a "#" that opens the first word starts a comment; in "a #b" the second word is "#b".
      if (Words.empty() && Line[I] == '#') break;
      TFileWord W;
      if (Line[I] == '"') {
        W.Quoted = true;
        ++I;
        while (true) {
          if (I >= Line.size()) Fail("a quoted string is not closed");
          char C = Line[I++];
          if (C == '"') break;
          if (C != '\\') {
            W.Text += C;
            continue;
          }
          if (I >= Line.size()) Fail("a quoted string is not closed");
          char E = Line[I++];
          switch (E) {
            case '\\': W.Text += '\\'; break;
            case '"': W.Text += '"'; break;
            case 't': W.Text += '\t'; break;
            case 'x': {
              // Both digits must lie inside the line. L stays -1 when the first is bad, so one
              // test covers both; "\x41" gives 4 * 16 + 1 = 65, "A".
              int H = I + 1 < Line.size() ? HexDigit(Line[I]) : -1;
              int L = H >= 0 ? HexDigit(Line[I + 1]) : -1;
              if (L < 0) Fail("\\x must be followed by two hexadecimal digits");
              W.Text += char(H * 16 + L);
              I += 2;
              break;
            }
            default: Fail(AnsiString("unknown escape \\") + E);
          }
        }
        if (I < Line.size() && !IsBlank(Line[I])) Fail("a quoted string must be followed by a blank");
      } else {
        size_t Start = I;
        while (I < Line.size() && !IsBlank(Line[I])) {
          if (Line[I] == '"') Fail("a quote inside a word; quote the whole word");
          ++I;
        }
        W.Text.assign(Line.substr(Start, I - Start));
      }
      Words.push_back(std::move(W));
    }
    // An empty quoted string still counts as a word, so a line holding just "" is returned.
    if (!Words.empty()) return true;
  }
  return false;
}

void TDataFileReader::Fail(std::string_view Reason) const {
  throw EParserError(FSource + ":" + std::to_string(FLine) + ": " + AnsiString(Reason));
}

Integer TDataFileReader::ToInteger(const TFileWord& W) const {
  Integer V = 0;
  const char* B = W.Text.data();
  const char* E = B + W.Text.size();
  auto [P, Err] = std::from_chars(B, E, V);
  // Parsing stops at the first character that doesn't fit, so "12x" leaves P short of E; a value
  // too large for Integer sets Err.
  if (Err != std::errc() || P != E || W.Text.empty()) Fail("\"" + W.Text + "\" is not a whole number");
  return V;
}

bool TDataFileReader::ToBool(const TFileWord& W) const {
  if (SameText(W.Text, "yes")) return true;
  if (SameText(W.Text, "no")) return false;
  Fail("\"" + W.Text + "\" is neither yes nor no");
}

AnsiString QuoteWord(std::string_view S, bool AlwaysQuote) {
  // An empty string written bare would vanish, and a leading "#" could turn the line into a
  // comment, so both are quoted.
  bool Plain = !AlwaysQuote && !S.empty() && S[0] != '#';
  for (char C : S)
    if (IsBlank(C) || C == '"' || C == '\\' || static_cast<unsigned char>(C) < 32) Plain = false;
  if (Plain) return AnsiString(S);
  AnsiString R = "\"";
  for (char C : S) {
    if (C == '"' || C == '\\') {
      R += '\\';
      R += C;
    } else if (C == '\t') {
      R += "\\t";
    } else if (static_cast<unsigned char>(C) < 32) {
      // Two digits are written even for small values, as the reader demands: a line feed (10)
      // becomes "\x0A", which also keeps the string on one line.
      static const char Hex[] = "0123456789ABCDEF";
      R += "\\x";
      R += Hex[(C >> 4) & 15];
      R += Hex[C & 15];
    } else {
      R += C;
    }
  }
  return R + '"';
}

AnsiString ReadDataFile(std::string_view FileName) { return ReadFileOrRaise(FileName); }

void WriteDataFile(std::string_view FileName, std::string_view Text) {
  if (!WriteFileAtomic(FileName, Text))
    throw EFCreateError("Cannot create file \"" + AnsiString(FileName) + "\". " + FileErrorText(errno));
}

}  // namespace qw::ed
