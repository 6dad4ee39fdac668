/*
 * Implements the runtime's text helpers, from comparison, padding and quoting to token reading,
 * control strings, a simple wildcard test, stepping of designators and reading a file into lines.
 * Many take views and return a new string; the token readers, IncrementStringAsText and TrimPChar
 * instead change or replace what they are given. The padding routines share PlacedIn, the token
 * readers share ScanToken, and both control string forms end in ReplaceEvery. No state is kept
 * between calls, so a token loop carries its progress in the text or pointer passed in.
 */
#include "runtime/Text.h"

#include <cstring>

#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TextFile.h"
#include "base/TextRec.h"
#include "host-contract/VFSAPI.h"
#include "runtime/StrUtils.h"

namespace qw {

using namespace VFSAPI;

// ---- Comparison -------------------------------------------------------------------------------

bool StringsEqual(std::string_view A, std::string_view B) { return SameText(A, B); }

bool SameString(std::string_view A, std::string_view B, bool CaseSensitive) {
  return CaseSensitive ? A == B : SameText(A, B);
}

// Exact equality is tried first and saves the trimming; otherwise outer blanks and case are
// ignored.
bool TokenEqual(std::string_view A, std::string_view B) { return A == B || SameText(Trim(A), Trim(B)); }

Integer SortedListBoxCompareCaseSensitive(std::string_view A, std::string_view B) {
  return CompareTextNatural(A, B, true);
}

// ---- Edges, padding and quoting ---------------------------------------------------------------

AnsiString AddTrailingChar(std::string_view S, AnsiChar Ch) {
  AnsiString R(S);
  if (R.empty() || R.back() != Ch) R += Ch;
  return R;
}

AnsiString RemoveTrailingChar(std::string_view S, AnsiChar Ch) {
  if (!S.empty() && S.back() == Ch) S.remove_suffix(1);
  return AnsiString(S);
}

AnsiString AddLeadingChar(std::string_view S, AnsiChar Ch) {
  // An empty string stays empty here, whereas AddTrailingChar turns one into the single character.
  if (S.empty() || S.front() == Ch) return AnsiString(S);
  return Ch + AnsiString(S);
}

AnsiString AddAnySlash(std::string_view S) {
  // Either slash at the end counts as present, but the one added is PathDelim. An empty string
  // becomes PathDelim alone.
  if (!S.empty() && (S.back() == '/' || S.back() == '\\')) return AnsiString(S);
  return AnsiString(S) + PathDelim;
}

AnsiString RemoveStartSlash(std::string_view S) {
  if (!S.empty() && (S.front() == '/' || S.front() == '\\')) S.remove_prefix(1);
  return AnsiString(S);
}

// The test comes before the cast, since a negative N would become a huge unsigned length.
AnsiString CharStr(AnsiChar Ch, Integer N) { return N > 0 ? AnsiString(size_t(N), Ch) : AnsiString(); }

namespace {
/// S placed Before characters Ch from the left in a string of N characters (at least S), made in
/// one allocation: a pad to a length near the Integer range must not copy gigabytes twice.
AnsiString PlacedIn(std::string_view S, AnsiChar Ch, Integer N, size_t Before) {
  // Text already as long as N is returned whole; padding does not cut.
  if (N <= Integer(S.size())) return AnsiString(S);
  AnsiString R(size_t(N), Ch);
  // Overwrites part of the fill, so Before + S.size() must not exceed N or the result would grow.
  // "42" padded left with "0" to 5 has Before = 3 and gives "00042".
  R.replace(Before, S.size(), S);
  return R;
}
}  // namespace

AnsiString PadRightCh(std::string_view S, AnsiChar Ch, Integer N) { return PlacedIn(S, Ch, N, 0); }

AnsiString PadLeftCh(std::string_view S, AnsiChar Ch, Integer N) {
  // The test keeps the unsigned subtraction from wrapping when S is longer than N.
  return PlacedIn(S, Ch, N, N > Integer(S.size()) ? size_t(N) - S.size() : 0);
}

AnsiString PadRight(std::string_view S, Integer N) { return PadRightCh(S, ' ', N); }
AnsiString LeftJust(std::string_view S, Integer N) { return PadRightCh(S, ' ', N); }
AnsiString PadLeft(std::string_view S, Integer N) { return PadLeftCh(S, ' ', N); }
AnsiString RightJust(std::string_view S, Integer N) { return PadLeftCh(S, ' ', N); }

AnsiString CenterCh(std::string_view S, AnsiChar Ch, Integer N) {
  const Integer D = N - Integer(S.size());
  // An odd surplus goes to the right: "ab" in 5 characters has D = 3, so 1 goes before it and 2
  // after it.
  return PlacedIn(S, Ch, N, D > 0 ? size_t(D / 2) : 0);
}

AnsiString Center(std::string_view S, Integer N) { return CenterCh(S, ' ', N); }
AnsiString TrimLead(std::string_view S) { return TrimLeft(S); }
AnsiString TrimTrail(std::string_view S) { return TrimRight(S); }
// Cuts first and trims afterwards, so leading blanks use up length: two blanks and "abcd" cropped
// to 4 give "ab".
AnsiString CropStringToLength(std::string_view S, Integer N) { return Trim(Copy(S, 1, N)); }
AnsiString IndentString(Integer N) { return CharStr(' ', N); }

AnsiString QuoteWith(std::string_view S, AnsiChar Ch) {
  // At least two characters are needed, so a lone quote is not taken for a quoted text and gets
  // wrapped. Quotes inside the text are not doubled.
  if (S.size() >= 2 && S.front() == Ch && S.back() == Ch) return AnsiString(S);
  return Ch + AnsiString(S) + Ch;
}

AnsiString UnQuoteWith(std::string_view S, AnsiChar Ch) {
  if (S.size() >= 2 && S.front() == Ch && S.back() == Ch) S = S.substr(1, S.size() - 2);
  return AnsiString(S);
}

AnsiString Quote(std::string_view S) { return QuoteWith(S, '"'); }
AnsiString UnQuote(std::string_view S) { return UnQuoteWith(S, '"'); }

AnsiString ConvertPCharToString(const AnsiChar* P) { return P ? AnsiString(P) : AnsiString(); }

// Takes over P, which must come from new[], and returns a new array that the caller frees with
// delete[]. Only spaces are removed, not tabs or line ends.
AnsiChar* TrimPChar(AnsiChar* P) {
  if (!P) return nullptr;
  std::string_view S(P);
  while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  auto* R = new AnsiChar[S.size() + 1];
  std::memcpy(R, S.data(), S.size());
  R[S.size()] = '\0';
  // Must come after the copy, because S still points into the old array.
  delete[] P;
  return R;
}

// ---- Tokens -----------------------------------------------------------------------------------

namespace {

bool IsSeparator(char C) {
  switch (C) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '(':
    case ')':
    case ',':
    case '\'': return true;
    default: return false;
  }
}

// The apostrophe ends a plain token but is not skipped, because it opens a quoted one.
bool IsSkipped(char C) { return C != '\'' && IsSeparator(C); }

/// Reads a token from the front of S; answers how many characters it used up.
size_t ScanToken(std::string_view S, AnsiString& Token, bool TakeQuoteAfterQuote) {
  Token.clear();
  size_t I = 0;
  while (I < S.size() && IsSkipped(S[I])) ++I;
  if (I < S.size() && S[I] == '\'') {
    ++I;
    // With the flag set, the character after the opening quote is taken even if it is a quote
    // itself: ''a' gives 'a with the flag, and an empty token without it.
    if (TakeQuoteAfterQuote && I < S.size()) Token += S[I++];
    while (I < S.size() && S[I] != '\'') Token += S[I++];
    // Steps over the closing quote; if there is none, the token runs to the end of the text.
    if (I < S.size()) ++I;
  } else {
    while (I < S.size() && !IsSeparator(S[I])) Token += S[I++];
  }
  while (I < S.size() && IsSkipped(S[I])) ++I;
  // Separators behind the token are already used up, so the next call starts on a token: "R1, 'a
  // b' C" gives "R1", then "a b", then "C". The trim also takes outer blanks from a quoted token.
  Token = Trim(Token);
  return I;
}

}  // namespace

void ReadToken(AnsiString& Text, AnsiString& Token) { Text.erase(0, ScanToken(Text, Token, false)); }

void ReadTokenFromString(AnsiString& Text, AnsiString& Token) {
  ReadToken(Text, Token);
  // Cuts the token to 255 bytes; the text has already lost the whole token, so the rest does not
  // come back as the next one.
  if (Token.size() > 255) Token.resize(255);
}

void ReadTokenFromPChar(const AnsiChar*& P, AnsiString& Token) {
  if (!P) {
    Token.clear();
    return;
  }
  // Moves the caller's pointer to the next token or to the closing zero, where further calls give
  // empty tokens and do not move.
  P += ScanToken(P, Token, true);
}

// ---- Control strings --------------------------------------------------------------------------

namespace {

/// Every Search in Text replaced by Substitute, left to right, never searching a substitute.
WideString ReplaceEvery(std::u16string_view Text, std::u16string_view Search, std::u16string_view Substitute,
                        bool IgnoreCase) {
  // Matches are found in the folded copies but cut out of Text by the same positions, so folding
  // must keep each character in its place.
  const WideString FoldedText = IgnoreCase ? WideUpperCase(Text) : WideString(Text);
  const WideString FoldedSearch = IgnoreCase ? WideUpperCase(Search) : WideString(Search);
  WideString Out;
  size_t I = 0;
  for (size_t At; (At = FoldedText.find(FoldedSearch, I)) != WideString::npos; I = At + Search.size()) {
    Out.append(Text.substr(I, At - I));
    Out.append(Substitute);
  }
  Out.append(Text.substr(I));
  return Out;
}

}  // namespace

WideString ModifyStringByControlStringW(std::u16string_view Text, std::u16string_view Control,
                                        std::u16string_view Replacement, bool IgnoreCase) {
  // Control works in three ways: with both braces it is a list of {search=substitute} groups,
  // without them it replaces each Replacement found in Text, and with an empty Replacement it
  // becomes the whole result.
  if (Control.find(u'{') != Control.npos && Control.find(u'}') != Control.npos) {
    WideString Result(Text), Rest(Control);
    for (;;) {
      Rest = Trim(Rest);
      const size_t Open = Rest.find(u'{'), Close = Rest.find(u'}');
      // Ends the loop when no well-formed group is left. Each pass erases the group it read, so
      // Rest keeps shrinking.
      if (Open == Rest.npos || Close == Rest.npos || Open > Close) break;
      WideString Group = Trim(std::u16string_view(Rest).substr(Open, Close - Open + 1));
      Rest.erase(Open, Close - Open + 1);
      Group = Group.substr(1, Group.size() - 2);
      bool NoCase = IgnoreCase;
      // An exclamation mark anywhere in the group makes that group ignore case; the first one is
      // removed and does not become part of the search.
      if (const size_t Bang = Group.find(u'!'); Bang != Group.npos) {
        NoCase = true;
        Group.erase(Bang, 1);
      }
      const size_t Eq = Group.find(u'=');
      // A group without "=" or with an empty search ends the work: later groups are not applied,
      // and earlier replacements stay.
      if (Eq == Group.npos) break;
      const WideString Search = Trim(std::u16string_view(Group).substr(0, Eq));
      // Splits at the first "=", so the substitute may contain more of them; an empty one deletes
      // each match.
      const WideString Substitute = Trim(std::u16string_view(Group).substr(Eq + 1));
      if (Search.empty()) break;
      // Each group works on the result of the one before: "{R=C}{C=L}" turns "R1" into "C1" and
      // then into "L1".
      Result = ReplaceEvery(Result, Search, Substitute, NoCase);
    }
    return Result;
  }
  // Case is ignored here whatever IgnoreCase says.
  if (!Replacement.empty()) return ReplaceEvery(Text, Replacement, Control, true);
  return WideString(Control);
}

AnsiString ModifyStringByControlString(std::string_view Text, std::string_view Control, std::string_view Replacement,
                                       bool IgnoreCase) {
  return WideToUtf8(
      ModifyStringByControlStringW(Utf8ToWide(Text), Utf8ToWide(Control), Utf8ToWide(Replacement), IgnoreCase));
}

// ---- The older wildcard test ------------------------------------------------------------------

bool CheckAgainstWildCard_Old(std::string_view MaskText, std::string_view TextIn) {
  const AnsiString M = UpperCase(MaskText);
  const AnsiString T = UpperCase(TextIn);
  if (M == "*") return true;
  // A star further on stands for at least one character, so a text shorter than the mask cannot
  // match: "A*" rejects "A".
  if (T.size() < M.size()) return false;
  if (M.empty()) return T.empty();
  // Without a star the mask is compared literally, so "?" acts as a wildcard only in masks that
  // also hold a star.
  if (M.find('*') == AnsiString::npos) return M == T;
  // Positions are 0-based here; no backtracking is done. After a star the text characters that
  // differ from the next mask character are dropped: Skip counts them, so that the mask position P
  // faces the text character P + Skip (counting, not erasing, keeps a long text linear).
  bool AfterStar = false;
  size_t Skip = 0;
  for (size_t P = 0;;) {
    if (P + Skip >= T.size()) return false;
    // P moves over the star and one text character with it. For "A*C" and "ABBC" the star takes
    // the first B, Skip = 1 drops the second, and C meets C.
    if (M[P] == '*') {
      if (P + 1 == M.size()) return true;
      ++P;
      AfterStar = true;
      continue;
    }
    if (AfterStar) {
      while (P + Skip < T.size() && T[P + Skip] != M[P]) ++Skip;
      if (P + Skip >= T.size()) return false;
      AfterStar = false;
    }
    if (M[P] != '?' && M[P] != T[P + Skip]) return false;
    const size_t Left = T.size() - Skip;
    // Mask and remaining text must end together. The first match after a star is final, so "A*C"
    // rejects "ABCC": the first C matches and one character is left over.
    if (P + 1 == M.size() && P + 1 == Left) return true;
    if (P + 1 >= M.size() || P + 1 >= Left) return false;
    ++P;
  }
}

// ---- Designators and files --------------------------------------------------------------------

void IncrementStringAsText(AnsiString& Text, std::string_view Step) {
  if (Step.empty()) return;
  const char S = Step[0] >= 'a' && Step[0] <= 'z' ? char(Step[0] - 32) : Step[0];
  // Only the first letter of Step counts, in either case: "A" steps by 1, "B" by 2.
  const int By = S - 'A' + 1;
  size_t Run = Text.size();
  // Walks back over the trailing number, with its dots and dashes, to the letter in front of it;
  // text without such a letter stays unchanged.
  while (Run > 0 && ((Text[Run - 1] >= '0' && Text[Run - 1] <= '9') || Text[Run - 1] == '.' || Text[Run - 1] == '-'))
    --Run;
  if (Run == 0) return;
  const char C = Text[Run - 1];
  const char Base = C >= 'A' && C <= 'Z' ? 'A' : C >= 'a' && C <= 'z' ? 'a' : 0;
  if (!Base) return;
  const int N = C - Base + By;
  if (N < 0) return;
  // Stepping "B12" by "B" gives 1 + 2 = 3 and so "D12". Past the alphabet a letter is inserted and
  // the old one stays: "Z1" stepped by "A" gives 26, so "ZA1".
  if (N >= 26) Text.insert(Run, 1, char(Base + N % 26));
  else Text[Run - 1] = char(Base + N);
}

void ReadTextFromFile(std::string_view FileName, TStrings* List) {
  TTextRec F;
  AssignFile(F, FileName);
  // Must stand between AssignFile and Reset, so that the virtual file system's assignment is in
  // place when the file is opened.
  VFS_AssignTextFile(&F, FileName);
  Reset(F);
  // A file that does not open leaves List as it was. Otherwise the lines are added behind those it
  // already holds.
  if (!F.Open) return;
  AnsiString Bytes;
  ReadToEnd(F, Bytes);
  CloseFile(F);
  // Text files come in UTF-8 or as 8-bit Windows text; the lines are UTF-8 either way.
  for (const AnsiString& Line : SplitLines(DecodeText(Bytes))) List->Add(Line);
}

}  // namespace qw
