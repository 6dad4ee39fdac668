/*
 * Builds seven language tokenizers by filling the handler tables of the shared scanner in their
 * constructors. After that the current character and FState choose a handler, which starts at
 * FPtr, moves FPtr behind the token and returns the token's kind. What must outlive a line is kept
 * in FState and, for Perl here-documents, also in the terminator word and its character set.
 * Delphi, VBScript and JavaScript take complete set-ups from the base class. Python, Perl, SQL and
 * HTML start from the default set-up and add handlers of their own and, except for HTML, a keyword
 * list.
 */
#include "script-engine/parser/ParserLanguages.h"

#include "base/Published.h"
#include "script-engine/parser/ParserChars.h"

namespace qw {

// Registers the classes under one unit name and publishes CaseSensitive for six of them.
// TPythonParser goes through the macro that names no property.
QW_PUBLISHED(TDelphiParser, "dcparser", Property("CaseSensitive"))
QW_PUBLISHED(TVBScriptParser, "dcparser", Property("CaseSensitive"))
QW_PUBLISHED(TJavaScriptParser, "dcparser", Property("CaseSensitive"))
QW_CLASS_IMPL(TPythonParser, "dcparser")
QW_PUBLISHED(TPerlParser, "dcparser", Property("CaseSensitive"))
QW_PUBLISHED(TSqlParser, "dcparser", Property("CaseSensitive"))
QW_PUBLISHED(THTMLParser, "dcparser", Property("CaseSensitive"))

namespace {

constexpr const char* PythonWords[] = {"and",    "assert", "break",  "class", "continue", "def",    "del",
                                       "elif",   "else",   "except", "exec",  "finally",  "for",    "from",
                                       "global", "if",     "import", "in",    "is",       "lambda", "not",
                                       "or",     "pass",   "print",  "raise", "return",   "try",    "while"};
// The count guards the table against a lost comma: C++ joins two neighbouring string literals into
// one, so two keywords would silently become a single wrong one. Whoever adds or removes a word
// must change the number too.
static_assert(std::size(PythonWords) == 28);

constexpr const char* PerlWords[] = {
    "and",     "cmp",     "continue", "do",     "else",  "elsif",  "eq",     "for",   "foreach", "ge",    "goto",
    "gt",      "if",      "last",     "le",     "local", "lt",     "my",     "ne",    "next",    "not",   "or",
    "package", "require", "return",   "strict", "sub",   "switch", "unless", "until", "use",     "while", "xor"};
static_assert(std::size(PerlWords) == 33);

// The order is only roughly alphabetical: DOMAIN stands before DO, and NULL before LEADING. Code
// that needs sorted words has to sort them itself.
constexpr const char* SqlWords[] = {
    "ACTIVE",    "ALL",        "AFTER",       "ALTER ",     "AND",         "ANY",
    "AS",        "ASC",        "ASCENDING",   "AT",         "AUTO",        "AUTOINC",
    "BASE_NAME", "BEFORE",     "BEGIN",       "BETWEEN",    "BLOB",        "BOOLEAN",
    "BOTH",      "BY",         "BYTES",       "CACHE",      "CAST",        "CHARACTER",
    "CHECK",     "COLUMN",     "COMMIT",      "COMMITTED",  "COMPUTED",    "CONDITIONAL",
    "CONNECT",   "CONSTRAINT", "CONTAINING",  "COUNT",      "CREATE",      "CURRENT",
    "CURSOR",    "DATABASE",   "DATE",        "DEBUG",      "DECIMAL",     "DECLARE",
    "DEFAULT",   "DELETE",     "DESC",        "DESCENDING", "DISTINCT",    "DOMAIN",
    "DO",        "DROP",       "ELSE",        "END",        "ENTRY_POINT", "ESCAPE",
    "EXCEPTION", "EXECUTE",    "EXISTS",      "EXIT",       "EXTERNAL",    "EXTRACT",
    "FILTER",    "FLOAT",      "FOR",         "FOREIGN",    "FROM",        "FULL",
    "FUNCTION",  "GENERATOR",  "GO",          "GRANT",      "GROUP",       "HAVING",
    "IF",        "IN",         "INACTIVE",    "INDEX",      "INNER",       "INSERT",
    "INTEGER",   "INTO",       "IS",          "ISOLATION",  "JOIN",        "KEY",
    "NULL",      "LEADING",    "LEFT",        "LEVEL",      "LIKE",        "MERGE",
    "MONEY",     "NAMES",      "NO",          "NOT",        "NUMERIC",     "OF",
    "ON",        "ONLY",       "OR",          "ORDER",      "OUTER",       "PARAMETER",
    "PASSWORD",  "PIVOT",      "PLAN",        "POSITION",   "PROCEDURE",   "PROTECTED",
    "PRIMARY",   "PRIVILEGES", "READ",        "REFERENCES", "RETAIN",      "RETURNING_VALUES",
    "RETURNS",   "REVOKE",     "RIGHT",       "ROLLBACK",   "SCHEMA",      "SELECT",
    "SET",       "SHARED",     "SHADOW",      "SMALLINT",   "SNAPSHOT",    "SOME",
    "SUSPEND",   "TABLE",      "THEN",        "TIME",       "TIMESTAMP",   "TO",
    "TRAILING",  "TRANSFORM",  "TRANSACTION", "TRIGGER",    "UNCOMMITTED", "UNION",
    "UNIQUE",    "UPDATE",     "USER",        "USING",      "VALUES",      "VARCHAR",
    "VARIABLE",  "VIEW",       "WAIT",        "WHEN",       "WHERE",       "WHILE",
    "WITH",      "WORK"};
static_assert(std::size(SqlWords) == 152);

/// The end of a line for the scanners that stop only there: NUL, CR and LF.
constexpr bool AtLineBreak(char C) { return C == 0 || C == '\r' || C == '\n'; }

}  // namespace

// The spans refer to constant arrays with static lifetime, so callers may keep them and must not
// free anything.
std::span<const char* const> PythonKeywords() { return PythonWords; }
std::span<const char* const> PerlKeywords() { return PerlWords; }
std::span<const char* const> SqlKeywords() { return SqlWords; }

// The handlers are static members of one struct because TPerlParser names that struct as a friend;
// free functions could not reach FTerminator and FTerminatorSet.
struct TLanguageHandlers {
  using P = TCustomDCParser;

  // --- Python ----------------------------------------------------------------------------

  // A string in three quotes Q, read from S: it closes at a Q followed by two more; at the end
  // of the line it stays open in state 8 (single quotes) or 9 (double quotes).
  static Integer TripleQuoted(P& Parser, char Q, const char* S) {
    // A lone quote does not end the text. In it's''' the first quote is followed by "s", so the
    // scan steps over it by one; at the next quote two more follow, and the token ends three
    // characters on.
    for (;;) {
      while (*S != Q && !chars::IsLineEnd(*S)) ++S;
      if (*S != Q) {
        // The state records which quote opened the string, so that the handler for the following
        // line looks for the same one.
        Parser.FState = Q == '\'' ? lsTripleSingle : lsTripleDouble;
        Parser.FPtr = S;
        return ttString;
      }
      if (S[1] == Q && S[2] == Q) {
        Parser.FPtr = S + 3;
        Parser.FState = lsNormal;
        return ttString;
      }
      ++S;
    }
  }
  // The second comparison runs only if the first holds, so nothing behind the terminating NUL is
  // read when the quote is the last character.
  static bool OpensTriple(const P& Parser) {
    const char* S = Parser.FPtr;
    return S[1] == S[0] && S[2] == S[0];
  }
  static Integer PythonDoubleQuote(P& Parser) {
    if (OpensTriple(Parser)) return TripleQuoted(Parser, '"', Parser.FPtr + 2);
    return P::ScanCString(Parser);
  }
  static Integer PythonSingleQuote(P& Parser) {
    if (OpensTriple(Parser)) return TripleQuoted(Parser, '\'', Parser.FPtr + 2);
    return P::ScanPascalString(Parser);
  }
  // A continued line has no opening quotes to step over, so the search starts at FPtr itself, not
  // two characters further as in the opening handlers.
  static Integer TripleSingleContinued(P& Parser) { return TripleQuoted(Parser, '\'', Parser.FPtr); }
  static Integer TripleDoubleContinued(P& Parser) { return TripleQuoted(Parser, '"', Parser.FPtr); }

  // --- Perl ------------------------------------------------------------------------------

  static bool AfterSigil(const P& Parser, std::string_view Sigils) {
    // The line start is tested first, because FPtr[-1] would otherwise belong to the line before
    // or lie in front of the text.
    return Parser.FPtr > Parser.FLineStart && Sigils.find(Parser.FPtr[-1]) != std::string_view::npos;
  }

  // Reads a string in either quote up to the same quote. In 'it\'s' the second quote has a
  // backslash before it, so the loop goes on and the third one closes. An unclosed string ends
  // with its line and sets no state, so the next line is scanned afresh.
  static Integer PerlString(P& Parser) {
    if (AfterSigil(Parser, "$%&@")) return P::ScanSymbol(Parser);  // $' and the like
    char Q = *Parser.FPtr;
    const char* S = Parser.FPtr + 1;
    for (;;) {
      while (*S != Q && !chars::IsLineEnd(*S)) ++S;
      if (*S != Q) break;
      bool Escaped = S[-1] == '\\';
      ++S;
      if (!Escaped) break;
    }
    Parser.FPtr = S;
    return ttString;
  }

  // "$#array" is the symbol "$" and the word "#array"; any other "#" starts a comment.
  static Integer PerlHash(P& Parser) {
    if (!AfterSigil(Parser, "$")) return P::ScanLineComment(Parser);
    const char* S = Parser.FPtr + 1;
    // The character after "#" is taken even if it cannot be part of a name, so "$#{" yields the
    // token "#{". Only a line end is left alone, which keeps the scan inside the line.
    if (!chars::IsLineEnd(*S)) ++S;
    while (chars::IsIdent(*S)) ++S;
    Parser.FPtr = S;
    return Parser.LookupKeyword(Parser.TokenView()) ? ttKeyword : ttIdentifier;
  }

  static Integer PerlWord(P& Parser) {
    const char* S = Parser.FPtr;
    // The first character needs no test, since this handler is installed for identifier starts
    // only. An apostrophe counts as part of the word, so main'run is one token.
    do ++S;
    while (chars::IsIdent(*S) || *S == '\'');
    Parser.FPtr = S;
    return Parser.LookupKeyword(Parser.TokenView()) ? ttKeyword : ttIdentifier;
  }

  static Integer HereDocument(P& Parser) {
    auto& Perl = static_cast<TPerlParser&>(Parser);
    if (Parser.FPtr[1] != '<') return P::ScanSymbol(Parser);
    const char* S = Parser.FPtr + 2;
    TSysCharSet Set = chars::IdentChars;
    const char* Word = S;
    if (*S == '"' || *S == '\'') {
      char Q = *S++;
      Word = S;
      while (*S != Q && !chars::IsLineEnd(*S)) ++S;
      // A quoted terminator may hold characters that no identifier has. For <<"END TEXT" the space
      // joins the set, so the body scan sees END TEXT as one run; without it the two halves would
      // be compared separately and the document would never close.
      for (const char* C = Word; C < S; ++C) Set.Include(*C);
      Perl.FTerminator.assign(Word, static_cast<size_t>(S - Word));
      if (*S == Q) ++S;
    } else {
      while (chars::IsIdent(*S)) ++S;
      Perl.FTerminator.assign(Word, static_cast<size_t>(S - Word));
    }
    // FPtr has not moved yet, which is why falling back to a symbol is still possible here. In "1
    // << 2" a space follows the second "<", so no name is found.
    if (Perl.FTerminator.empty()) return P::ScanSymbol(Parser);  // only the first "<"
    Perl.FTerminatorSet = Set;
    Parser.FPtr = S;
    return HereDocumentBody(Parser);
  }

  // Words made of the terminator's characters are compared with it; the line's end leaves the
  // document open in state 11.
  static Integer HereDocumentBody(P& Parser) {
    auto& Perl = static_cast<TPerlParser&>(Parser);
    const char* S = Parser.FPtr;
    for (;;) {
      while (!Perl.FTerminatorSet.Contains(*S) && !AtLineBreak(*S)) ++S;
      if (AtLineBreak(*S)) {
        Parser.FState = lsHereDoc;
        Parser.FPtr = S;
        return ttString;
      }
      const char* Word = S;
      while (Perl.FTerminatorSet.Contains(*S) && !AtLineBreak(*S)) ++S;
      // The whole run is compared, with its letter case: for the terminator EOT the run EOTX is
      // longer and does not match, so the scan goes on behind it.
      if (std::string_view(Word, static_cast<size_t>(S - Word)) == Perl.FTerminator) {
        Parser.FState = lsNormal;
        Perl.FTerminator.clear();
        Parser.FPtr = S;
        return ttString;
      }
    }
  }

  // --- SQL -------------------------------------------------------------------------------

  static Integer SqlMinus(P& Parser) {
    if (Parser.FPtr[1] == '-') return P::ScanLineComment(Parser);
    return P::ScanSymbol(Parser);
  }

  // --- HTML ------------------------------------------------------------------------------

  static const char* SkipIdent(const char* S) {
    // Takes the current character unchecked, so callers must already stand on the start of a word;
    // both are installed for identifier starts only.
    do ++S;
    while (chars::IsIdent(*S));
    return S;
  }
  static Integer HtmlWord(P& Parser) {
    Parser.FPtr = SkipIdent(Parser.FPtr);
    return ttIdentifier;
  }
  static Integer HtmlAttribute(P& Parser) {
    Parser.FPtr = SkipIdent(Parser.FPtr);
    return ttAttribute;
  }
  // A comment is read in pieces that each end after a "-"; "-->" closes it.
  static Integer HtmlComment(P& Parser) {
    // Also serves as the opening step, called with FPtr on the "<". For "<!--a-->" the first piece
    // is then "<!-", and lsBlockComment brings the following pieces back here.
    if (!Parser.ScanToChar('-')) {
      Parser.FState = lsBlockComment;
      return ttComment;
    }
    const char* S = Parser.FPtr;
    if (S[1] == '-' && S[2] == '>') {
      Parser.FPtr = S + 3;
      Parser.FState = lsNormal;
    } else {
      Parser.FPtr = S + 1;
      Parser.FState = lsBlockComment;
    }
    return ttComment;
  }
  static Integer HtmlOpen(P& Parser) {
    const char* S = Parser.FPtr;
    // The comment test must come first, or "<!--" would be taken for a tag and leave the scanner
    // in lsTag.
    if (S[1] == '!' && S[2] == '-' && S[3] == '-') return HtmlComment(Parser);
    // Slashes are read along with the name: "</p>" gives the tag token "</p", and its ">" is a tag
    // token of its own that HtmlClose returns while it leaves lsTag.
    ++S;
    while (chars::IsIdent(*S) || *S == '/') ++S;
    Parser.FPtr = S;
    Parser.FState = lsTag;
    return ttTag;
  }
  static Integer HtmlClose(P& Parser) {
    ++Parser.FPtr;
    Parser.FState = lsNormal;
    return ttTag;
  }
};

TDelphiParser::TDelphiParser(TComponent* AOwner) : TStringsParser(AOwner) { InitPascalSyntax(); }

TVBScriptParser::TVBScriptParser(TComponent* AOwner) : TStringsParser(AOwner) { InitVBScriptSyntax(); }

TJavaScriptParser::TJavaScriptParser(TComponent* AOwner) : TStringsParser(AOwner) {
  InitJavaScriptSyntax();
  SetCaseSensitive(true);
}

TPythonParser::TPythonParser(TComponent* AOwner) : TStringsParser(AOwner) {
  using H = TLanguageHandlers;
  InitDefaultSyntax();
  SetKeywords(PythonKeywords());
  SetCharHandler(chars::Digits, &ScanNumber);
  SetCharHandler(chars::IdentStart, &ScanIdentifier);
  SetCharHandler({'"'}, &H::PythonDoubleQuote);
  SetCharHandler({'\''}, &H::PythonSingleQuote);
  SetCharHandler({'#'}, &ScanLineComment);
  // A string that runs over lines needs both parts for its state: a handler that takes up the text
  // at any printable character, and the line break handlers. The two quotes have separate states,
  // so each needs its own pair.
  SetStateCharHandler({lsTripleSingle}, &H::TripleSingleContinued, chars::Printable);
  SetStateCharHandler({lsTripleDouble}, &H::TripleDoubleContinued, chars::Printable);
  SetLineBreakHandlers(lsTripleSingle);
  SetLineBreakHandlers(lsTripleDouble);
}

TPerlParser::TPerlParser(TComponent* AOwner) : TStringsParser(AOwner) {
  using H = TLanguageHandlers;
  InitDefaultSyntax();
  SetKeywords(PerlKeywords());
  SetCharHandler({'\'', '"'}, &H::PerlString);
  SetCharHandler({'#'}, &H::PerlHash);
  SetCharHandler(chars::IdentStart, &H::PerlWord);
  SetCharHandler(chars::Digits, &ScanNumber);
  SetCharHandler({'<'}, &H::HereDocument);
  SetStateCharHandler({lsHereDoc}, &H::HereDocumentBody, chars::Printable);
  SetLineBreakHandlers(lsHereDoc);
  SetCaseSensitive(true);
}

TSqlParser::TSqlParser(TComponent* AOwner) : TStringsParser(AOwner) {
  using H = TLanguageHandlers;
  InitDefaultSyntax();
  SetKeywords(SqlKeywords());
  SetCharHandler({'"'}, &ScanQuotedHandler);
  SetCharHandler({'\''}, &ScanPascalString);
  SetCharHandler(chars::IdentStart, &ScanIdentifier);
  SetCharHandler(chars::Digits, &ScanNumber);
  // The slash-star comments come from the C scanners of the base class, so lsBlockComment has to
  // be continued by ScanCStarComment, which looks for the same closing pair.
  SetCharHandler({'/'}, &ScanCSlash);
  SetStateCharHandler({lsBlockComment}, &ScanCStarComment, chars::Printable);
  SetLineBreakHandlers(lsBlockComment);
  SetCharHandler({'-'}, &H::SqlMinus);
}

THTMLParser::THTMLParser(TComponent* AOwner) : TStringsParser(AOwner) {
  using H = TLanguageHandlers;
  InitDefaultSyntax();
  SetStateCharHandler({lsNormal, lsTag}, &ScanQuotedHandler, {'"'});
  SetCharHandler(chars::IdentStart, &H::HtmlWord);
  // The same letters give an identifier in plain text and an attribute inside a tag; only the
  // state tells them apart.
  SetStateCharHandler({lsTag}, &H::HtmlAttribute, chars::IdentStart);
  SetStateCharHandler({lsNormal, lsTag}, &ScanNumber, chars::Digits);
  SetCharHandler({'<'}, &H::HtmlOpen);
  SetStateCharHandler({lsTag}, &H::HtmlClose, {'>'});
  SetStateCharHandler({lsBlockComment}, &H::HtmlComment, chars::Printable);
  SetLineBreakHandlers(lsBlockComment);
  // A tag may be split over lines, as in "<a" with its href on the next one, so lsTag gets line
  // break handlers just like the comment state.
  SetLineBreakHandlers(lsTag);
}

}  // namespace qw
