// The language tokenizers: each class installs its language (keywords and handlers per lexer
// state) in its constructor.
#pragma once

#include "script-engine/parser/Parser.h"

namespace qw {

class TDelphiParser : public TStringsParser {
  QW_CLASS(TDelphiParser, TStringsParser)
public:
  explicit TDelphiParser(TComponent* AOwner = nullptr);
};

class TVBScriptParser : public TStringsParser {
  QW_CLASS(TVBScriptParser, TStringsParser)
public:
  explicit TVBScriptParser(TComponent* AOwner = nullptr);
};

/// JavaScript: keywords match with their letter case.
class TJavaScriptParser : public TStringsParser {
  QW_CLASS(TJavaScriptParser, TStringsParser)
public:
  explicit TJavaScriptParser(TComponent* AOwner = nullptr);
};

/// Python: "#" comments and strings in three quotes that run over lines (states 8 and 9).
class TPythonParser : public TStringsParser {
  QW_CLASS(TPythonParser, TStringsParser)
public:
  explicit TPythonParser(TComponent* AOwner = nullptr);
};

/// Perl: keywords match with their letter case; here-documents run over lines (state 11).
class TPerlParser : public TStringsParser {
  QW_CLASS(TPerlParser, TStringsParser)
public:
  explicit TPerlParser(TComponent* AOwner = nullptr);

private:
  friend struct TLanguageHandlers;
  AnsiString FTerminator;      // the word that ends the open here-document
  TSysCharSet FTerminatorSet;  // the characters its words are made of
};

class TSqlParser : public TStringsParser {
  QW_CLASS(TSqlParser, TStringsParser)
public:
  explicit TSqlParser(TComponent* AOwner = nullptr);
};

/// HTML: tags (kind 10) with attribute names (kind 11); no keywords.
class THTMLParser : public TStringsParser {
  QW_CLASS(THTMLParser, TStringsParser)
public:
  explicit THTMLParser(TComponent* AOwner = nullptr);
};

std::span<const char* const> PythonKeywords();
std::span<const char* const> PerlKeywords();
std::span<const char* const> SqlKeywords();

}  // namespace qw
