// Search: the shared settings, PCRE2 expressions and text search over the buffer and over lines.
#include "components/editor/Search.h"

#include <cstring>

#include "base/RegexLibrary.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/TextBuffer.h"

namespace qw {

// Search runs over two kinds of text: an edit buffer addressed by byte position, through
// TBufferSearch, and a list of strings addressed by line and column, through SearchLines. Both
// hand expressions to TEasyRegExpr, which keeps the groups of its latest match for Substitute. For
// the buffer, a successful Prepare must come first; it decides whether Find goes to FindExpr or to
// FindLiteral, and Replacement then works on the match that Find gave. The options shared by the
// commands live in one global object, made and loaded when first asked for.
QW_CLASS_IMPL(TEasySearchSettings, "EasySearch")

// ---- Settings

void TEasySearchSettings::Assign(TPersistent* Source) {
  // The cast gives null for a null Source or one of another class, and the base then decides what
  // to do with it.
  auto* S = dynamic_cast<TEasySearchSettings*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  TextToFind = S->TextToFind;
  ReplaceWith = S->ReplaceWith;
  PromptOnReplace = S->PromptOnReplace;
  CaseSensitive = S->CaseSensitive;
  WholeWordsOnly = S->WholeWordsOnly;
  RegularExpr = S->RegularExpr;
  WrapSearch = S->WrapSearch;
  ShowNotFound = S->ShowNotFound;
  ReplaceAll = S->ReplaceAll;
  InReplace = S->InReplace;
  FirstSearch = S->FirstSearch;
  GotoLineNumber = S->GotoLineNumber;
  FileMask = S->FileMask;
  IncludeSubDirs = S->IncludeSubDirs;
  SearchHiddenText = S->SearchHiddenText;
  OpenInEditor = S->OpenInEditor;
  Target = S->Target;
  Direction = S->Direction;
  Scope = S->Scope;
  Origin = S->Origin;
}

namespace {

// A static inside the function is built on the first call, so code that runs during start-up can
// set the class without depending on the order in which globals are built.
TClass& SettingsClass() {
  static TClass C = TEasySearchSettings::StaticClass();
  return C;
}

std::unique_ptr<TEasySearchSettings>& GlobalSettings() {
  static std::unique_ptr<TEasySearchSettings> S;
  return S;
}

// Folding touches only A to Z ('A' 65 becomes 'a' 97) and keeps the byte count, so a place in
// folded text is the same place in the original.
char FoldAscii(char C) { return C >= 'A' && C <= 'Z' ? char(C + 32) : C; }

bool IsAscii(std::string_view S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) >= 0x80) return false;
  return true;
}

// The line feed ends a word whatever the set holds, because the buffer search looks at
// neighbouring bytes across line ends.
bool IsDelimiter(const TSysCharSet& D, char C) { return C == '\n' || D.Contains(C); }

}  // namespace

// A null Class brings back the base class. Dropping the object frees it, so a pointer got earlier
// from EasySearchSettings must not be used after this call.
void SetEasySearchSettingsClass(TClass Class) {
  SettingsClass() = Class ? Class : TEasySearchSettings::StaticClass();
  GlobalSettings().reset();
}

TEasySearchSettings* EasySearchSettings() {
  auto& S = GlobalSettings();
  if (!S) {
    // The cast is unchecked: the registered class has to descend from TEasySearchSettings. The
    // object stays owned here, and Load runs once for each object made.
    S.reset(static_cast<TEasySearchSettings*>(SettingsClass()->Create()));
    S->Load();
  }
  return S.get();
}

TSysCharSet DefaultWordDelimiters() {
  TSysCharSet D;
  D.Include('\t');
  for (int C = 32; C <= 47; ++C) D.Include(char(C));
  for (int C = 58; C <= 64; ++C) D.Include(char(C));
  // The range stops at 94, '^', which leaves out 95 and 96; with '_' no delimiter, foo_bar counts
  // as one word.
  for (int C = 91; C <= 94; ++C) D.Include(char(C));
  for (int C = 123; C <= 126; ++C) D.Include(char(C));
  return D;
}

// ---- Expressions

TEasyRegExpr::TEasyRegExpr() = default;

TEasyRegExpr::~TEasyRegExpr() {
  if (FData) pcre2_match_data_free(static_cast<pcre2_match_data*>(FData));
  if (FCode) pcre2_code_free(static_cast<pcre2_code*>(FCode));
}

// The old code and match data go first, so after a failed compile the object is not Compiled and
// Exec answers false instead of running the previous pattern.
bool TEasyRegExpr::Compile(std::string_view Pattern, bool CaseSensitive, bool Literal) {
  if (FData) pcre2_match_data_free(static_cast<pcre2_match_data*>(FData));
  if (FCode) pcre2_code_free(static_cast<pcre2_code*>(FCode));
  FData = FCode = nullptr;
  FError.clear();
  // With PCRE2_MATCH_INVALID_UTF a subject holding broken UTF-8 can still be searched; without it
  // one bad byte would make the whole match call fail.
  uint32_t Options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!CaseSensitive) Options |= PCRE2_CASELESS;
  if (Literal) Options |= PCRE2_LITERAL;
  int Err = 0;
  PCRE2_SIZE Offset = 0;
  pcre2_code* Code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.data()), Pattern.size(), Options, &Err, &Offset, nullptr);
  if (!Code) {
    PCRE2_UCHAR Buf[256];
    pcre2_get_error_message(Err, Buf, sizeof Buf);
    FError = AnsiString(reinterpret_cast<char*>(Buf)) + " at offset " + std::to_string(Offset);
    return false;
  }
  pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE);  // faster when available; plain matching otherwise
  FCode = Code;
  // The match data is sized from the pattern: one pair of offsets for the whole match and one for
  // each group. Substitute reads that count to tell which group numbers exist.
  FData = pcre2_match_data_create_from_pattern(Code, nullptr);
  return true;
}

// The whole subject is passed with a start offset, not cut at Start, so ^ and lookbehind still see
// the text before it. Start may equal the size, where an empty match is possible. Offsets and
// lengths are in bytes, and the outputs are written only on success.
bool TEasyRegExpr::Exec(std::string_view Subject, Integer Start, Integer& MatchStart, Integer& MatchLength) {
  if (!FCode || Start < 0 || size_t(Start) > Subject.size()) return false;
  int Rc = pcre2_match(static_cast<pcre2_code*>(FCode), reinterpret_cast<PCRE2_SPTR>(Subject.data()), Subject.size(),
                       PCRE2_SIZE(Start), 0, static_cast<pcre2_match_data*>(FData), nullptr);
  if (Rc < 0) return false;
  PCRE2_SIZE* V = pcre2_get_ovector_pointer(static_cast<pcre2_match_data*>(FData));
  MatchStart = Integer(V[0]);
  MatchLength = Integer(V[1] - V[0]);
  return true;
}

// PCRE2 matches only forwards, so this walks the matches from the start and remembers the latest
// one below Limit. With \d on "a1b2" and Limit 3, the match at 1 is kept, the one at 3 ends the
// loop, and the answer is 1.
bool TEasyRegExpr::ExecLast(std::string_view Subject, Integer Limit, Integer& MatchStart, Integer& MatchLength) {
  bool Found = false;
  Integer S = 0, L = 0;
  for (Integer From = 0; Exec(Subject, From, S, L) && S < Limit;) {
    MatchStart = S;
    MatchLength = L;
    Found = true;
    // An empty match still moves on by one byte; otherwise the loop would find it again without
    // end.
    From = S + std::max(L, 1);
  }
  if (Found) Exec(Subject, MatchStart, S, L);  // leave the groups of the match answered
  return Found;
}

// Subject must be the text the last Exec ran on, since the groups are stored as offsets into it.
// For groups "key" and "val", the replacement \2=\1 gives val=key.
AnsiString TEasyRegExpr::Substitute(std::string_view Subject, std::string_view Replacement) const {
  if (!FData) return AnsiString(Replacement);
  auto* Data = static_cast<pcre2_match_data*>(FData);
  PCRE2_SIZE* V = pcre2_get_ovector_pointer(Data);
  uint32_t Pairs = pcre2_get_ovector_count(Data);
  AnsiString R;
  for (size_t I = 0; I < Replacement.size(); ++I) {
    char C = Replacement[I];
    if (C == '\\' && I + 1 < Replacement.size()) {
      char N = Replacement[I + 1];
      // Just one digit is read, so \10 means group 1 followed by a 0. A group that is absent or
      // took no part in the match adds nothing.
      if (N >= '0' && N <= '9') {
        uint32_t G = uint32_t(N - '0');
        if (G < Pairs && V[2 * G] != PCRE2_UNSET && V[2 * G + 1] <= Subject.size())
          R.append(Subject.substr(V[2 * G], V[2 * G + 1] - V[2 * G]));
        ++I;
        continue;
      }
      if (N == '\\') {
        R += '\\';
        ++I;
        continue;
      }
    }
    // A backslash before another character, or at the very end, is copied as it stands.
    R += C;
  }
  return R;
}

// ---- Lists of lines

bool SearchLines(TStrings* Lines, std::string_view Text, Byte Flags, Integer& Line, Integer& Col, Integer& Length,
                 TEasyRegExpr* RegExpr, const TSysCharSet* Delimiters) {
  // Empty text would match at each position, so it is refused; with an expression Text plays no
  // part and may be empty.
  if (!Lines || (!RegExpr && Text.empty())) return false;
  TSysCharSet Delims = Delimiters ? *Delimiters : DefaultWordDelimiters();
  bool Forward = Flags & sfForward, Case = Flags & sfCaseSensitive, Whole = Flags & sfWholeWords;
  AnsiString Pattern = Case ? AnsiString(Text) : AnsiLowerCase(Text);
  Integer Count = Lines->Count();
  // The ends of the line count as word ends. For "cat", the match at 2 in "a cat" passes, while
  // the one at 3 in "concat" fails because an n stands before it.
  auto IsWord = [&](std::string_view S, Integer P, Integer N) {
    return (P == 0 || IsDelimiter(Delims, S[size_t(P) - 1])) &&
           (size_t(P + N) >= S.size() || IsDelimiter(Delims, S[size_t(P + N)]));
  };
  // The matches of one line, in order, handed to Take until it answers true.
  auto Matches = [&](const AnsiString& S, auto&& Take) {
    if (RegExpr) {
      Integer P = 0, N = 0;
      for (Integer From = 0; RegExpr->Exec(S, From, P, N); From = P + std::max(N, 1))
        if ((!Whole || IsWord(S, P, N)) && Take(P, N)) return true;
      return false;
    }
    AnsiString Hay = Case ? S : AnsiLowerCase(S);
    // Stepping one byte past the last hit also finds overlapping matches: "aa" occurs in "aaa" at
    // 0 and at 1.
    for (size_t P = Hay.find(Pattern); P != AnsiString::npos; P = Hay.find(Pattern, P + 1))
      if ((!Whole || IsWord(S, Integer(P), Integer(Pattern.size()))) && Take(Integer(P), Integer(Pattern.size())))
        return true;
    return false;
  };
  if (Forward) {
    for (Integer L = std::max(Line, 0); L < Count; ++L) {
      // Col applies to the starting line alone. A match beginning exactly at Col counts, so a
      // caller going on to the next match has to move Col past the current one first.
      Integer From = L == Line ? Col : 0;
      if (Matches(Lines->Strings(L), [&](Integer P, Integer N) {
            if (P < From) return false;
            Line = L, Col = P, Length = N;
            return true;
          }))
        return true;
    }
    return false;
  }
  for (Integer L = std::min(Line, Count - 1); L >= 0; --L) {
    AnsiString S = Lines->Strings(L);
    // On the lines above the starting one the limit is one past the size, so that an empty match
    // at the very end of the line still counts.
    Integer Limit = L == Line ? Col : Integer(S.size()) + 1;
    Integer BestP = -1, BestN = 0;
    Matches(S, [&](Integer P, Integer N) {
      // Matches come in ascending order, so the last one kept before Limit is the nearest. In "ab
      // ab" with Col 3, the match at 3 stops the walk and the one at 0 is answered.
      if (P >= Limit) return true;
      BestP = P, BestN = N;
      return false;
    });
    if (BestP >= 0) {
      Line = L, Col = BestP, Length = BestN;
      return true;
    }
  }
  return false;
}

// ---- The buffer

namespace ed {

// Find may be called only after this answers true. Whether FExpr is set afterwards is what Find
// uses to choose its way of searching.
bool TBufferSearch::Prepare(std::string_view Pattern, const TOptions& Options, const TSysCharSet& Delimiters,
                            AnsiString& Error) {
  FOptions = Options;
  FDelimiters = Delimiters;
  FExpr.reset();
  if (Pattern.empty()) {
    Error = "The text to find is empty";
    return false;
  }
  // Folding byte by byte cannot pair letters such as É and é, so case-blind text beyond ASCII is
  // compiled as a literal, caseless expression. Case-sensitive text needs no folding and stays a
  // plain byte search.
  if (Options.RegExpr || (!Options.CaseSensitive && !IsAscii(Pattern))) {
    FExpr = std::make_unique<TEasyRegExpr>();
    if (!FExpr->Compile(Pattern, Options.CaseSensitive, !Options.RegExpr)) {
      Error = "Invalid regular expression: " + FExpr->ErrorText();
      FExpr.reset();
      return false;
    }
    return true;
  }
  FPattern = AnsiString(Pattern);
  if (!Options.CaseSensitive)
    for (char& C : FPattern) C = FoldAscii(C);
  return true;
}

// The neighbours are read from the buffer, not from the searched range, so a range that begins in
// the middle of a word does not turn the rest into a whole word.
bool TBufferSearch::WordAt(TEditBuffer& B, Integer Pos, Integer Len) const {
  return (Pos == 0 || IsDelimiter(FDelimiters, B.CharAt(Pos - 1))) &&
         (Pos + Len >= B.Length() || IsDelimiter(FDelimiters, B.CharAt(Pos + Len)));
}

bool TBufferSearch::Find(TEditBuffer& B, Integer From, Integer To, bool Backward, Integer& MatchPos,
                         Integer& MatchLen) {
  From = std::max(From, 0);
  To = std::min(To, B.Length());
  // An empty range is let through, since an expression may match nothing at that place.
  if (From > To) return false;
  if (FExpr) return FindExpr(B, From, To, Backward, MatchPos, MatchLen);
  // The length is set before the search runs, so it says nothing about success; only the result
  // does.
  MatchLen = Integer(FPattern.size());
  return FindLiteral(B, From, To, Backward, MatchPos);
}

bool TBufferSearch::FindLiteral(TEditBuffer& B, Integer From, Integer To, bool Backward, Integer& Pos) {
  Integer M = Integer(FPattern.size());
  if (To - From < M) return false;
  const char* P = FPattern.data();
  bool Found = false;
  // A match is taken when it passes the whole-word test; forwards the first one ends the search,
  // backwards the last one before To wins.
  auto Accept = [&](Integer At) {
    if (FOptions.WholeWord && !WordAt(B, At, M)) return false;
    Pos = At;
    Found = true;
    // True stops the scan. Backwards the scan runs on through the range, and each later match
    // overwrites Pos.
    return !Backward;
  };
  // When the first byte is not a letter, Up equals Lo and the second lookup below is skipped.
  char Lo = P[0], Up = Lo >= 'a' && Lo <= 'z' ? char(Lo - 32) : Lo;
  // The comparison starts at 1 because the candidate was found by its first byte. Only the text is
  // folded here; Prepare has already folded the pattern.
  auto Equal = [&](const char* H) {
    for (Integer I = 1; I < M; ++I)
      if (FoldAscii(H[I]) != P[I]) return false;
    return true;
  };
  // The matches starting in H[0 .. Last] (H holds Last + M bytes at least), at Base on.
  auto Scan = [&](const char* H, size_t Last, Integer Base) {
    if (FOptions.CaseSensitive) {
      for (size_t At = 0; At <= Last;) {
        // The length given ends with the last byte of a match starting at Last: for 10 bytes and M
        // 3, Last is 7 and the first call covers all 10.
        const void* Hit = memmem(H + At, Last + size_t(M) - At, P, size_t(M));
        if (!Hit) return false;
        At = size_t(static_cast<const char*>(Hit) - H);
        if (Accept(Base + Integer(At))) return true;
        ++At;
      }
      return false;
    }
    // Letter case ignored (ASCII): the candidates are the places of either case of the first byte.
    const char* NextLo = nullptr;
    const char* NextUp = nullptr;
    for (size_t At = 0; At <= Last;) {
      if (!NextLo || NextLo < H + At) NextLo = static_cast<const char*>(std::memchr(H + At, Lo, Last + 1 - At));
      if (Up != Lo && (!NextUp || NextUp < H + At))
        NextUp = static_cast<const char*>(std::memchr(H + At, Up, Last + 1 - At));
      const char* C = NextLo;
      // Taking the nearer of the two keeps candidates in ascending order, on which both the first
      // match forwards and the last one backwards depend.
      if (Up != Lo && NextUp && (!C || NextUp < C)) C = NextUp;
      if (!C) return false;
      At = size_t(C - H);
      if (Equal(C) && Accept(Base + Integer(At))) return true;
      ++At;
    }
    return false;
  };
  // The text comes in pieces; a match may cross from one piece into the next, so the last M - 1
  // bytes before a piece are searched again together with its start.
  std::string Tail;
  Integer TailAt = From;
  B.ForEachPiece(From, To, [&](std::string_view Piece, Integer At) {
    if (!Tail.empty()) {
      // For "abc" in the pieces "xxab" and "cde" from 0 on, Tail is "ab" at 2, the seam is "abcd",
      // and the match is reported at 2. Starts are limited to bytes of Tail, so a match beginning
      // in the piece is left to the scan below and not reported twice.
      std::string Seam = Tail + std::string(Piece.substr(0, size_t(M - 1)));
      if (Seam.size() >= size_t(M) && Scan(Seam.data(), std::min(Tail.size() - 1, Seam.size() - size_t(M)), TailAt))
        return false;
    }
    if (Piece.size() >= size_t(M) && Scan(Piece.data(), Piece.size() - size_t(M), At)) return false;
    // The old tail is joined in because a piece may be shorter than M - 1 bytes. With M 5, the
    // pieces "ab" and "cd" leave "abcd", so a match can span more than two pieces.
    std::string Joined = Tail + std::string(Piece.substr(Piece.size() - std::min(Piece.size(), size_t(M - 1))));
    size_t Keep = std::min(Joined.size(), size_t(M - 1));
    TailAt = At + Integer(Piece.size()) - Integer(Keep);
    Tail = Joined.substr(Joined.size() - Keep);
    return true;
  });
  return Found;
}

// Each line is a subject of its own, so no match spans two lines and ^ means the start of a line.
bool TBufferSearch::FindExpr(TEditBuffer& B, Integer From, Integer To, bool Backward, Integer& Pos, Integer& Len) {
  Integer First = B.LineOf(From), Last = B.LineOf(To);
  auto InLine = [&](Integer L, bool Last_) {
    Integer Start = B.LineStart(L);
    std::string_view S = B.LineView(L);
    // The range is turned into columns of this line: with From 25, To 90 and a line of 30 bytes
    // starting at 20, Lo is 5 and Hi is 30.
    Integer Lo = std::max(From - Start, 0), Hi = std::min(To - Start, Integer(S.size()));
    Integer Best = -1, BestLen = 0, P = 0, N = 0;
    for (Integer At = Lo; At <= Hi && FExpr->Exec(S, At, P, N); At = P + std::max(N, 1)) {
      if (P + N > Hi && !(N == 0 && P == Hi)) break;
      if (FOptions.WholeWord && !WordAt(B, Start + P, N)) continue;
      Best = P;
      BestLen = N;
      if (!Last_) break;  // forward: the first one
    }
    if (Best < 0) return false;
    Pos = Start + Best;
    Len = BestLen;
    return true;
  };
  if (!Backward) {
    for (Integer L = First; L <= Last; ++L)
      if (InLine(L, false)) return true;
    return false;
  }
  for (Integer L = Last; L >= First; --L)
    if (InLine(L, true)) return true;
  return false;
}

AnsiString TBufferSearch::Replacement(TEditBuffer& B, Integer MatchPos, Integer MatchLen, std::string_view With) {
  // After a literal search, including a case-blind one run through PCRE2, the replacement is used
  // as typed, backslashes included.
  if (!FExpr || !FOptions.RegExpr) return AnsiString(With);
  // A backward search tries matches beyond the one it answers, so the stored groups may belong to
  // another attempt. If the line no longer gives the same match, With is returned unexpanded.
  Integer L = B.LineOf(MatchPos), Start = B.LineStart(L);
  std::string_view S = B.LineView(L);
  Integer P = 0, N = 0;
  // Matching again at the place answers the groups of this match.
  if (!FExpr->Exec(S, MatchPos - Start, P, N) || P != MatchPos - Start || N != MatchLen) return AnsiString(With);
  return FExpr->Substitute(S, With);
}

}  // namespace ed

}  // namespace qw
