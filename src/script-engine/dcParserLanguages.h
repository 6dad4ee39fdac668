// The language tokenizers: each class installs its language (keywords and handlers per lexer
// state) in its constructor.
#pragma once

#include "script-engine/dcParser.h"

namespace qw {

using TLanguageParserBase = TCustomDCParser;

class TDelphiParser : public TLanguageParserBase {
  QW_CLASS(TDelphiParser, TLanguageParserBase)
public:
  TDelphiParser();
};

class TVBScriptParser : public TLanguageParserBase {
  QW_CLASS(TVBScriptParser, TLanguageParserBase)
public:
  TVBScriptParser();
};

/// JavaScript: keywords match with their letter case.
class TJavaScriptParser : public TLanguageParserBase {
  QW_CLASS(TJavaScriptParser, TLanguageParserBase)
public:
  TJavaScriptParser();
};

/// Python: "#" comments and strings in three quotes that run over lines (states 8 and 9).
class TPythonParser : public TLanguageParserBase {
  QW_CLASS(TPythonParser, TLanguageParserBase)
public:
  TPythonParser();
};

/// Perl: keywords match with their letter case; here-documents run over lines (state 11).
class TPerlParser : public TLanguageParserBase {
  QW_CLASS(TPerlParser, TLanguageParserBase)
public:
  TPerlParser();

private:
  friend struct TLanguageHandlers;
  AnsiString FTerminator;     // the word that ends the open here-document
  TSysCharSet FTerminatorSet;  // the characters its words are made of
};

class TSqlParser : public TLanguageParserBase {
  QW_CLASS(TSqlParser, TLanguageParserBase)
public:
  TSqlParser();
};

/// HTML: tags (kind 10) with attribute names (kind 11); no keywords.
class THTMLParser : public TLanguageParserBase {
  QW_CLASS(THTMLParser, TLanguageParserBase)
public:
  THTMLParser();
};

std::span<const char* const> PythonKeywords();
std::span<const char* const> PerlKeywords();
std::span<const char* const> SqlKeywords();

}  // namespace qw
