// Helpers for tables of tokenizer cases: a source and the tokens it must give.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "script-engine/parser/Parser.h"

namespace qw::test {

/// One expected token. Column and line are 0-based; -1 leaves them unchecked, as does a word
/// id of -1 (only keywords have one).
struct Tok {
  Integer Kind;
  std::string Text;
  Integer Column = -1;
  Integer Line = -1;
  Integer Word = -1;
};

inline std::ostream& operator<<(std::ostream& Os, const Tok& T) {
  Os << "{" << T.Kind << ", \"" << T.Text << "\"";
  if (T.Column >= 0) Os << ", col " << T.Column;
  if (T.Line >= 0) Os << ", line " << T.Line;
  if (T.Word >= 0) Os << ", word " << T.Word;
  return Os << "}";
}

/// Reads every token with NextToken; texts are the raw bytes (TokenView), or GetTokenText
/// when Decoded is set.
inline std::vector<Tok> ReadTokens(TCustomDCParser& P, bool Decoded = false) {
  std::vector<Tok> Out;
  for (int Guard = 0; Guard < 10000 && P.NextToken() != ttEOF; ++Guard)
    Out.push_back({P.Token(), Decoded ? P.GetTokenText() : std::string(P.TokenView()), P.GetTokenColumn(),
                   P.CurrentLine(), P.Token() == ttKeyword ? P.WordId() : -1});
  return Out;
}

/// Compares the tokens read with the expected ones, field by field where given.
inline void ExpectTokens(const std::vector<Tok>& Got, const std::vector<Tok>& Want, const std::string& Source) {
  SCOPED_TRACE("source: \"" + Source + "\"");
  ASSERT_EQ(Got.size(), Want.size()) << ::testing::PrintToString(Got);
  for (size_t I = 0; I < Want.size(); ++I) {
    SCOPED_TRACE("token " + std::to_string(I));
    EXPECT_EQ(Got[I].Kind, Want[I].Kind) << Got[I];
    EXPECT_EQ(Got[I].Text, Want[I].Text);
    if (Want[I].Column >= 0) {
      EXPECT_EQ(Got[I].Column, Want[I].Column) << Got[I];
    }
    if (Want[I].Line >= 0) {
      EXPECT_EQ(Got[I].Line, Want[I].Line) << Got[I];
    }
    if (Want[I].Word >= 0) {
      EXPECT_EQ(Got[I].Word, Want[I].Word) << Got[I];
    }
  }
}

struct TokenCase {
  const char* Name;
  std::string Source;
  std::vector<Tok> Tokens;
};

/// Colours Lines one after the other (each starting in the state the previous one ended in)
/// and answers the colour strings, blanks shown as ".", and the state after each line.
template <class Parser>
std::vector<std::pair<std::string, Integer>> Colorize(Parser& P, const std::vector<std::string>& Lines) {
  std::vector<std::pair<std::string, Integer>> Out;
  Integer State = lsNormal;
  for (const std::string& Line : Lines) {
    std::string Colors(Line.size(), '\xff');
    State = P.ColorizeLine(Line, State, Colors);
    std::string Shown;
    for (char C : Colors) Shown += C == '\xff' ? '.' : static_cast<char>('0' + C);
    Out.emplace_back(Shown, State);
  }
  return Out;
}

}  // namespace qw::test
