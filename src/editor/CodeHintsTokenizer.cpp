/*
 * Walks through an editor's text from a position towards the start and gathers the qualified name
 * found there, with the number of the argument the walk began in. Scan drives PrevToken, which
 * moves Pos with StepBack, ends a token where the cell from KindAt changes, and asks AtBoundary
 * whether to go on. KindAt has the highlighter lex a whole line forwards on the first question
 * about it and keeps the cells, so they hold for one text and one parser mode; ResetTo drops them.
 */
#include "editor/CodeHintsTokenizer.h"

#include <algorithm>

#include "base/StringList.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "editor/CodeHints.h"

namespace qw {

namespace {

/// A walk reads its starting line and at most this many lines above it.
constexpr Integer cMaxLinesBack = 99;

bool IsNameClass(Integer Class) { return Class == rtIdentifier || (Class >= rtKindFirst && Class <= rtKindLast); }

}  // namespace

TBackTokenizer::TBackTokenizer(TUniCodeHints* Hints, const TPoint& Pos) : FHints(Hints) { ResetTo(Pos); }

void TBackTokenizer::ResetTo(const TPoint& P) {
  FLineCache.clear();
  Pos = P;
  StartPos = P;
  TokenStart = {-1, -1};
  TokenKind = -1;
  TokenText.clear();
  AtLineBreak = false;
  LineBreakEnds = (FHints->SyntaxFlags() & 2) != 0;
  NearNamePos = FarNamePos = {0, 0};
  ParamIndex = 1;
}

AnsiString TBackTokenizer::Line(Integer Y) {
  TStrings* L = FHints->Lines;
  return Y >= 0 && Y < L->Count() ? L->Strings(Y) : AnsiString();
}

Integer TBackTokenizer::LineLength(Integer Y) { return Integer(Line(Y).size()); }

// A cell carries the token number so that neighbours of one class stay apart: two class 10 tokens
// at the head of a line give 266 and 522. The number wraps after 255, which does no harm because
// PrevToken compares adjacent characters. A column past the end of the line gives 0 and is skipped
// as blank.
Integer TBackTokenizer::KindAt(const TPoint& P) {
  if (P.Y < 0 || P.X < 0) return 0;
  auto It = std::find_if(FLineCache.begin(), FLineCache.end(), [&](const TLineCells& C) { return C.Line == P.Y; });
  if (It == FLineCache.end()) {
    TLineCells C{P.Y, {}};
    AnsiString Text = Line(P.Y);
    C.Cells.resize(Text.size());
    TEasySyntaxParser* Parser = FHints->Source->Parser();
    // The state left by the line above carries constructs that span lines.
    Integer State = P.Y > 0 ? FHints->Source->LineState(P.Y - 1) : 0;
    Integer N = Integer(Text.size());
    for (Integer At = 0, K = 1; At < N; ++K) {
      Integer From = At;
      Integer Class = Parser->NextToken(State, Text, P.Y, At);
      if (At <= From) At = From + 1;  // a highlighter that stands still still ends the token
      uint16_t Cell = uint16_t((K % 256) * 256 + (Class & 0xFF));
      std::fill(C.Cells.begin() + From, C.Cells.begin() + std::min(At, N), Cell);
    }
    FLineCache.push_back(std::move(C));
    // push_back may have moved the vector's storage, so the iterator is taken anew.
    It = FLineCache.end() - 1;
  }
  return size_t(P.X) < It->Cells.size() ? It->Cells[size_t(P.X)] : 0;
}

void TBackTokenizer::StepBack() {
  --Pos.X;
  AtLineBreak = false;
  // An empty line puts X at -1 again, so the loop goes on to the line above it.
  while (Pos.X < 0) {
    --Pos.Y;
    if (Pos.Y < 0) {
      Pos = {0, 0};
      break;
    }
    Pos.X = LineLength(Pos.Y) - 1;
    AtLineBreak = LineBreakEnds;
  }
}

// True means that PrevToken reads no further and the token fields are filled: with a line break,
// reported as a token, or with the state for no token.
bool TBackTokenizer::AtBoundary() {
  if (AtLineBreak) {
    TokenStart = {Pos.X + 1, Pos.Y};
    TokenKind = 0;
    TokenText = "\r\n";
    return true;
  }
  if ((Pos.X <= 0 && Pos.Y <= 0) || StartPos.Y - Pos.Y > cMaxLinesBack) {
    TokenStart = {-1, -1};
    TokenKind = -1;
    TokenText.clear();
    return true;
  }
  return false;
}

AnsiString TBackTokenizer::TextBetween(const TPoint& From, const TPoint& To) {
  if (From.Y == To.Y) {
    AnsiString L = Line(From.Y);
    if (From.X >= Integer(L.size())) return {};
    return L.substr(size_t(From.X), size_t(std::max(To.X - From.X + 1, 0)));
  }
  AnsiString L = Line(From.Y);
  AnsiString Text = From.X < Integer(L.size()) ? L.substr(size_t(From.X)) : AnsiString();
  for (Integer Y = From.Y + 1; Y < To.Y; ++Y) Text += "\r\n" + Line(Y);
  Text += "\r\n" + Line(To.Y).substr(0, size_t(std::max(To.X + 1, 0)));
  return Text;
}

bool TBackTokenizer::PrevToken(bool ExtendRight) {
  if (AtBoundary()) return AtLineBreak;
  bool Skipped = false;
  for (;;) {
    Integer Class = KindAt(Pos) & 0xFF;
    // Classes 0 to 2 and full-line comments are passed over; a directive, class 3, is kept because
    // Scan ends at it.
    if (!(Class < rtDirective || Class == rtFullLineComment)) break;
    Skipped = (FHints->SyntaxFlags() & 1) != 0;
    StepBack();
    if (AtBoundary()) return AtLineBreak;
  }
  if (Skipped) {
    // Blanks separate words: they are a token of their own, and the next call reads the token
    // that ended them.
    TokenText = " ";
    TokenStart = {Pos.X + 1, Pos.Y};
    TokenKind = 0;
    return true;
  }
  TPoint End = Pos;
  TokenKind = KindAt(Pos);
  if (ExtendRight)
    for (Integer N = LineLength(Pos.Y); End.X + 1 < N && KindAt({End.X + 1, End.Y}) == TokenKind;) ++End.X;
  do {
    TokenStart = Pos;
    StepBack();
  } while (!AtLineBreak && !(Pos.Y <= 0 && Pos.X <= 0) && KindAt(Pos) == TokenKind);
  TokenText = TextBetween(TokenStart, End);
  // The token number had to stay until here, since the loops above find the token's edges by it.
  TokenKind &= 0xFF;
  return true;
}

void TBackTokenizer::Scan(std::vector<AnsiString>& Names, std::string_view StopTokens, bool TakeCurrentWord,
                          bool SkipIdentAtStart, bool StopAtOpenBracket) {
  TEasySyntaxParser* Parser = FHints->Source ? FHints->Source->Parser() : nullptr;
  if (!Parser) return;
  struct TRawMode {
    TEasySyntaxParser* P;
    bool Old;
    ~TRawMode() { P->RawMode = Old; }
  } Raw{Parser, Parser->RawMode};
  // KindAt lexes lines as the walk reaches them, so raw mode has to last for the whole walk; the
  // guard restores the old mode on each way out.
  Parser->RawMode = true;

  AnsiString Name;
  Integer Paren = 0, Bracket = 0;
  bool ExpectName = true, AfterGroup = false, Taken = false;
  ParamIndex = 1;
  StartPos = Pos;
  auto AtLevel = [&] {
    return StopAtOpenBracket ? Paren == 0 && Bracket == 0 && ParamIndex == 1 : Paren < 0 || Bracket < 0;
  };
  auto Take = [&] {
    if (Name.empty()) return;
    if (!Taken) NearNamePos = TokenStart;
    Taken = true;
    Names.insert(Names.begin(), Name);
    FarNamePos = TokenStart;
    Name.clear();
  };

  // When the current word is wanted, it is cut at the position: from the u of Count it yields Cou.
  bool Has = PrevToken(!TakeCurrentWord);
  if (TakeCurrentWord) {
    if (Has && (IsNameClass(TokenKind) || TokenKind == rtKeyword)) {
      Name = TokenText;
      Has = PrevToken(true);
    } else {
      // The blank stands in for a missing word, so the last entry of Names is still the current
      // word.
      Name = " ";
    }
    Take();
  }
  if (StopAtOpenBracket && Has &&
      (TUniCodeHints::IsOneOf(TokenText, StopTokens) || (SkipIdentAtStart && TokenKind == rtIdentifier)))
    Has = PrevToken(true);

  const AnsiString Open = FHints->OpenParen(), Close = FHints->CloseParen();
  const AnsiString OpenIdx = FHints->OpenIndex(), CloseIdx = FHints->CloseIndex();
  const AnsiString ArgSep = FHints->ArgSeparator(), Members = FHints->MemberSeparators();
  const AnsiString Terms = FHints->Terminators();
  // With the usual marks and StopAtOpenBracket off, Foo.Bar(a, is read so: the comma makes
  // ParamIndex 2, a is passed, the parenthesis takes Paren to -1, then Bar and Foo are taken.
  while (Has) {
    const AnsiString& T = TokenText;
    const bool NamingKeyword = TokenKind == rtKeyword && FHints->KeywordNamesObject(T);
    if (FHints->SameIdent(T, Close)) {
      if (Paren == 0) ExpectName = false;
      ++Paren;
    } else if (FHints->SameIdent(T, Open)) {
      if (StopAtOpenBracket && Paren == 0) break;
      // The closing parenthesis cleared ExpectName, so this flag lets the name before the group
      // through: Foo in Foo(x).Bar.
      if (--Paren == 0) AfterGroup = true;
    } else if (FHints->SameIdent(T, CloseIdx)) {
      ++Bracket;
    } else if (FHints->SameIdent(T, OpenIdx)) {
      if (StopAtOpenBracket && Bracket == 0) break;
      --Bracket;
    } else if (FHints->SameIdent(T, ArgSep)) {
      if (Paren == 0 && Bracket == 0) ++ParamIndex;
    } else if (TUniCodeHints::IsOneOf(T, Members)) {
      ExpectName = true;
    } else if (TUniCodeHints::IsOneOf(T, Terms) || (TokenKind == rtKeyword && !NamingKeyword && AtLevel())) {
      break;
    } else if (TokenKind == rtDirective) {
      break;
    } else if (IsNameClass(TokenKind) || NamingKeyword) {
      Name = T;
      if (AtLevel()) {
        if (!ExpectName && !AfterGroup) break;
        Take();
        ExpectName = false;
      }
    } else {
      AfterGroup = false;
    }
    Has = PrevToken(true);
  }
  if (AtLevel() && ExpectName) Take();
}

}  // namespace qw
