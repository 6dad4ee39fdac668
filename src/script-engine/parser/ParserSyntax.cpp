// The syntaxes that TCustomDCParser installs itself: Pascal syntax, VBScript and the C-like
// part shared by JavaScript.
#include "script-engine/parser/Parser.h"
#include "script-engine/parser/ParserChars.h"

#include "base/StringList.h"
#include "base/Strings.h"

namespace qw {

namespace {

// "asm" must stay in this list: PascalIdentifier enters the assembler states only for a word that
// was recognised as a keyword, so without the entry assembler blocks would be scanned as ordinary
// Pascal.
constexpr const char* PascalWords[] = {"absolute",
                                       "abstract",
                                       "and",
                                       "array",
                                       "as",
                                       "asm",
                                       "assembler",
                                       "automated",
                                       "begin",
                                       "between",
                                       "break",
                                       "case",
                                       "cdecl",
                                       "class",
                                       "const",
                                       "constructor",
                                       "continue",
                                       "default",
                                       "deprecated",
                                       "destructor",
                                       "dispid",
                                       "dispinterface",
                                       "div",
                                       "do",
                                       "downto",
                                       "dynamic",
                                       "else",
                                       "end",
                                       "except",
                                       "exit",
                                       "export",
                                       "exports",
                                       "external",
                                       "far",
                                       "file",
                                       "finalization",
                                       "finally",
                                       "for",
                                       "forward",
                                       "function",
                                       "goto",
                                       "if",
                                       "implementation",
                                       "in",
                                       "index",
                                       "inherited",
                                       "initialization",
                                       "inline",
                                       "interface",
                                       "is",
                                       "label",
                                       "library",
                                       "like",
                                       "message",
                                       "mod",
                                       "near",
                                       "nil",
                                       "nodefault",
                                       "not",
                                       "object",
                                       "of",
                                       "or",
                                       "out",
                                       "overload",
                                       "override",
                                       "packed",
                                       "pascal",
                                       "platform",
                                       "private",
                                       "procedure",
                                       "program",
                                       "property",
                                       "protected",
                                       "public",
                                       "published",
                                       "raise",
                                       "read",
                                       "readonly",
                                       "record",
                                       "register",
                                       "reintroduce",
                                       "repeat",
                                       "resident",
                                       "resourcestring",
                                       "safecall",
                                       "set",
                                       "shl",
                                       "shr",
                                       "stdcall",
                                       "stored",
                                       "string",
                                       "stringresource",
                                       "then",
                                       "threadvar",
                                       "to",
                                       "try",
                                       "type",
                                       "unit",
                                       "until",
                                       "uses",
                                       "var",
                                       "virtual",
                                       "while",
                                       "with",
                                       "write",
                                       "writeonly",
                                       "xor"};
static_assert(std::size(PascalWords) == 107);

// "Rem" is more than a word to highlight here. InitVBScriptSyntax looks it up to find the keyword
// that starts a comment; if it were removed, the text behind REM would be scanned as code.
constexpr const char* VBScriptWords[] = {
    "And",      "As",      "Call",    "Const",    "Date",   "Dim",   "Do",        "Empty",    "Exit", "False",
    "For",      "Each",    "Elseif",  "Function", "If",     "Then",  "Else",      "Is",       "Loop", "Mod",
    "Next",     "Not",     "Nothing", "Null",     "On",     "Error", "Option",    "Explicit", "Base", "Compare",
    "Or",       "Private", "Public",  "ReDim",    "Select", "Case",  "Set",       "String",   "Sub",  "True",
    "While",    "Wend",    "Xor",     "Rem",      "end",    "ByVal", "Attribute", "Declare",  "To",   "Type",
    "property", "get",     "let",     "friend",   "With",   "Class"};
static_assert(std::size(VBScriptWords) == 56);

constexpr const char* JavaScriptWords[] = {
    "abstract",   "boolean",      "break",   "byte",       "case",   "catch",     "char",     "class",  "const",
    "continue",   "debugger",     "default", "delete",     "do",     "double",    "else",     "enum",   "export",
    "extends",    "false",        "final",   "finally",    "float",  "for",       "function", "goto",   "if",
    "implements", "import",       "in",      "instanceof", "int",    "interface", "long",     "native", "new",
    "null",       "package",      "private", "protected",  "public", "return",    "short",    "static", "super",
    "switch",     "synchronized", "this",    "throw",      "throws", "transient", "true",     "try",    "typeof",
    "var",        "void",         "while",   "with"};
static_assert(std::size(JavaScriptWords) == 58);

}  // namespace

// These three functions feed the set-ups below. They hand out views of constant arrays, so the
// result stays valid for the whole run of the program.
std::span<const char* const> PascalKeywords() { return PascalWords; }
std::span<const char* const> VBScriptKeywords() { return VBScriptWords; }
std::span<const char* const> JavaScriptKeywords() { return JavaScriptWords; }

// The handlers below are members so that they reach the scanner state; they are installed
// only by the set-ups of this file.
struct TSyntaxHandlers {
  using P = TCustomDCParser;

  // --- Pascal syntax ---------------------------------------------------------------------

  static Integer PascalIdentifier(P& Parser) {
    Integer Kind = P::ScanIdentifier(Parser);
    // The word "asm" itself is still returned as a keyword; only what follows is scanned in lsAsm.
    // In "asm nop end" the word "nop" therefore goes to AsmText. The test needs the token's text,
    // so it has to come after ScanIdentifier has moved FPtr behind the word.
    if (Kind == ttKeyword && Parser.FState == lsNormal && chars::SameWord(Parser.TokenView(), "asm"))
      Parser.FState = lsAsm;
    return Kind;
  }

  static Integer PascalSlash(P& Parser) {
    if (Parser.FPtr[1] == '/') return P::ScanLineComment(Parser);
    return P::ScanSymbol(Parser);
  }

  // Only the "(" is stepped over, so the opening star may also close: "(*)" is a whole comment.
  static Integer PascalParen(P& Parser) {
    if (Parser.FPtr[1] == '*') {
      ++Parser.FPtr;
      return Parser.ScanStarComment(')');
    }
    return P::ScanSymbol(Parser);
  }

  // Takes up an open comment again. Unlike PascalParen it must not step over a character first,
  // because the "*" that closes the comment may be the very first one.
  static Integer PascalStarComment(P& Parser) { return Parser.ScanStarComment(')'); }

  // "end" closes an assembler block unless it is part of a longer word.
  static bool AtAsmEnd(const P& Parser, const char* S) {
    // The characters are tested in order and the test stops at the first NUL, so a text that ends
    // after "e" or "en" is not read past its end. It also makes the three-character view below
    // valid.
    if (!S[0] || !S[1] || !S[2]) return false;
    // With CaseSensitive on only the lower-case "end" counts; otherwise "END" and "End" close the
    // block as well.
    bool Match = Parser.FCaseSensitive ? S[0] == 'e' && S[1] == 'n' && S[2] == 'd'
                                       : chars::SameWord(std::string_view(S, 3), "end");
    if (!Match) return false;
    // At the very start of the text there is no previous character to read. Elsewhere a letter,
    // "_", "$" or "@" in front means that "end" is the tail of a longer word; the range from "@"
    // to "Z" covers "@", so the label "@end" does not close the block.
    if (S > Parser.FSource) {
      unsigned char B = static_cast<unsigned char>(S[-1]);
      if (B == '$' || (B >= '@' && B <= 'Z') || B == '_' || (B >= 'a' && B <= 'z')) return false;
    }
    // The character behind is checked too: "end;" closes the block, while "endp" is a different
    // word. A NUL counts as the end of the word.
    return !S[3] || !chars::IsIdent(S[3]);
  }

  // Reads a run of assembler text up to a blank, a control character, the closing "end" or the
  // start of a comment. Whatever stops the run is left unread, and FState is switched so that the
  // next handler picks it up there. For "ax,bx//swap" the token is "ax,bx", the state becomes
  // lsAsmSlash, and AsmSlash then reads the rest as a comment.
  static Integer AsmText(P& Parser) {
    const char* S = Parser.FPtr;
    for (;;) {
      // The unsigned type matters for the comparison with a blank: where char is signed, bytes
      // from 128 up would be negative and would end the run. NUL is below a blank too, so the loop
      // cannot leave the text.
      unsigned char C = static_cast<unsigned char>(*S);
      if (C <= ' ') break;
      // FPtr stays in front of "end", so the scanner, back in lsNormal, reads it as an ordinary
      // keyword. If the run starts with "end", the token returned here is empty; it is the change
      // of state that lets the scan move on.
      if (AtAsmEnd(Parser, S)) {
        Parser.FState = lsNormal;
        break;
      }
      // A "(" without a star is plain assembler text and stays in the run, as in "(bx)". The same
      // goes for a single slash below: "ax/2" is one token.
      if (C == '(' && S[1] == '*') {
        Parser.FState = lsAsmStarComment;
        break;
      }
      if (C == '/' && S[1] == '/') {
        Parser.FState = lsAsmSlash;
        break;
      }
      if (C == '{') {
        Parser.FState = lsAsmBraceComment;
        break;
      }
      ++S;
    }
    Parser.FPtr = S;
    return ttAsm;
  }

  // Comments inside an assembler block leave the scanner in the block's own states.
  static void BackToAsm(P& Parser) {
    // The comment scanners are shared with ordinary Pascal and know only its states. A comment
    // that was closed leaves lsNormal, which has to become lsAsm here, or the rest of the block
    // would be scanned as Pascal. One left open is moved to the matching assembler comment state,
    // so that the way back into the block is still known when it closes.
    if (Parser.FState == lsNormal) Parser.FState = lsAsm;
    else if (Parser.FState == lsBraceComment) Parser.FState = lsAsmBraceComment;
    else if (Parser.FState == lsBlockComment) Parser.FState = lsAsmStarComment;
  }

  // Serves both for the opening brace and for every later piece of the same comment, so each piece
  // passes through BackToAsm.
  static Integer AsmBrace(P& Parser) {
    Integer Kind = Parser.ScanBraceComment();
    BackToAsm(Parser);
    return Kind;
  }

  static Integer AsmSlash(P& Parser) {
    Integer Kind = PascalSlash(Parser);
    // A line comment cannot stay open, so lsAsm is right in every case, and it also ends
    // lsAsmSlash if AsmText had set it. A single slash comes back as a symbol and is reported as
    // assembler text, like its surroundings.
    Parser.FState = lsAsm;
    return Kind == ttSymbol ? ttAsm : Kind;
  }

  static Integer AsmParen(P& Parser) {
    Integer Kind = PascalParen(Parser);
    // No comment was opened, so there is no state to translate; the parenthesis just takes the
    // kind of the text around it.
    if (Kind == ttSymbol) return ttAsm;
    BackToAsm(Parser);
    return Kind;
  }

  // Continues an open comment, and is also the first to read it when AsmText stopped in front of
  // "(*". In that case the scan starts at the "(".
  static Integer AsmStarComment(P& Parser) {
    Integer Kind = Parser.ScanStarComment(')');
    BackToAsm(Parser);
    return Kind;
  }

  // --- VBScript --------------------------------------------------------------------------

  static Integer VBIdentifier(P& Parser) {
    Integer Kind = P::ScanIdentifier(Parser);
    // A negative index means that the list holds no comment keyword, and the comparison is
    // skipped. For "Rem total" ScanIdentifier has already moved FPtr behind "Rem", so the line
    // comment goes on from there to the end of the line.
    if (Kind == ttKeyword && Parser.FLineCommentKeyword >= 0 && Parser.FWordId == Parser.FLineCommentKeyword)
      return P::ScanLineComment(Parser);
    return Kind;
  }

  static Integer VBAmpersand(P& Parser) {
    const char* S = Parser.FPtr;
    // The prefix is accepted in either case: "&HFF" is read whole as one integer, two characters
    // for the prefix and then the hexadecimal digits. In "a & b" a blank follows, so the ampersand
    // is just a symbol.
    if (S[1] != 'H' && S[1] != 'h') return P::ScanSymbol(Parser);
    S += 2;
    while (chars::IsHex(*S)) ++S;
    Parser.FPtr = S;
    return ttInteger;
  }

  // --- JavaScript ------------------------------------------------------------------------

  // "0x" followed by a hexadecimal digit is a number; "0x" followed by anything else is the
  // symbol "0" alone.
  static Integer JSZero(P& Parser) {
    if (Parser.FPtr[1] != 'x') return P::ScanNumber(Parser);
    ++Parser.FPtr;
    // FPtr now stands on the "x", which plays the part that "$" has in Pascal, where the same
    // ScanHexNumber is installed: a lead character in front of the digits. The digit is checked
    // beforehand because FPtr[1] is where the number has to begin. For "0xFF" that is the first
    // "F".
    if (chars::IsHex(Parser.FPtr[1])) return P::ScanHexNumber(Parser);
    return ttSymbol;
  }
};

// Comment states come in two families, one for ordinary Pascal and one for assembler blocks, and
// each needs handlers that return to the right place. A new kind of comment therefore has to be
// added to both, and to BackToAsm.
void TCustomDCParser::InitPascalSyntax() {
  using H = TSyntaxHandlers;
  InitDefaultSyntax();
  SetKeywords(PascalKeywords());
  SetCharHandler({'\''}, &ScanPascalString);
  SetCharHandler({'{'}, &ScanBraceCommentHandler);
  SetStateCharHandler({lsBraceComment}, &ScanBraceCommentHandler, chars::Printable);
  SetCharHandler(chars::IdentStart, &H::PascalIdentifier);
  SetCharHandler({'$'}, &ScanHexNumber);
  SetCharHandler(chars::Digits, &ScanNumber);
  SetCharHandler({'#'}, &ScanCharCode);
  SetCharHandler({'/'}, &H::PascalSlash);
  SetCharHandler({'('}, &H::PascalParen);
  SetStateCharHandler({lsBlockComment}, &H::PascalStarComment, chars::Printable);
  // The broad entry comes first and the handlers for "{", "/" and "(" in lsAsm follow, so that
  // these characters go to their own handlers when they begin a token. Set afterwards, the
  // printable range would cover them again.
  SetStateCharHandler({lsAsm}, &H::AsmText, chars::Printable);
  SetStateCharHandler({lsAsm, lsAsmBraceComment}, &H::AsmBrace, {'{'});
  SetStateCharHandler({lsAsmBraceComment}, &H::AsmBrace, chars::Printable);
  // lsAsmSlash needs an entry for "/" only, because AsmText sets that state just when FPtr stands
  // on the first of two slashes.
  SetStateCharHandler({lsAsm, lsAsmSlash}, &H::AsmSlash, {'/'});
  SetStateCharHandler({lsAsm}, &H::AsmParen, {'('});
  SetStateCharHandler({lsAsmStarComment}, &H::AsmStarComment, chars::Printable);
  SetLineBreakHandlers(lsBraceComment);
  SetLineBreakHandlers(lsBlockComment);
}

void TCustomDCParser::InitVBScriptSyntax() {
  using H = TSyntaxHandlers;
  InitDefaultSyntax();
  SetKeywords(VBScriptKeywords());
  SetCharHandler(chars::Digits, &ScanNumber);
  SetCharHandler(chars::IdentStart, &H::VBIdentifier);
  SetCharHandler({'"'}, &ScanQuotedHandler);
  SetCharHandler({'\''}, &ScanLineComment);
  SetCharHandler({'&'}, &H::VBAmpersand);
  // The index is searched for after SetKeywords, since it refers to a position in FKeywords and is
  // compared with FWordId on each keyword. It starts at -1, so a list without the word simply has
  // no comment keyword. Replacing the keywords later without repeating this search would leave an
  // index into the old list.
  FLineCommentKeyword = -1;
  for (Integer I = 0; I < FKeywords->Count(); ++I)
    if (SameText(Trim(FKeywords->Strings(I)), "REM")) {
      FLineCommentKeyword = I;
      break;
    }
}

Integer TCustomDCParser::ScanCSlash(TCustomDCParser& P) {
  char Next = P.FPtr[1];
  if (Next == '*') {
    P.FPtr += 2;
    return P.ScanStarComment('/');
  }
  if (Next == '/') return ScanLineComment(P);
  return ScanSymbol(P);
}

// Picks up an open comment where the scan resumes. The argument is the character that must follow
// the star, and it has to be the same one that ScanCSlash passes.
Integer TCustomDCParser::ScanCStarComment(TCustomDCParser& P) { return P.ScanStarComment('/'); }

// Installs no keywords and no number handler; a language built on it has to add both, as
// InitJavaScriptSyntax does. Strings in single and double quotes share one scanner.
void TCustomDCParser::InitCSyntax() {
  InitDefaultSyntax();
  SetCharHandler({'"', '\''}, &ScanCString);
  SetCharHandler(chars::IdentStart, &ScanIdentifier);
  SetCharHandler({'/'}, &ScanCSlash);
  SetStateCharHandler({lsBlockComment}, &ScanCStarComment, chars::Printable);
  SetLineBreakHandlers(lsBlockComment);
}

void TCustomDCParser::InitJavaScriptSyntax() {
  InitCSyntax();
  SetKeywords(JavaScriptKeywords());
  SetCharHandler(chars::Digits, &ScanNumber);
  // This entry has to follow the one for all digits, which would otherwise take "0" as well and
  // hide the check for "0x". Numbers such as "10" still start with ScanNumber, because only the
  // first character of a token chooses the handler.
  SetCharHandler({'0'}, &TSyntaxHandlers::JSZero);
}

}  // namespace qw
