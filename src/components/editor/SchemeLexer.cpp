// The scheme lexer: tokens of one line from the rules of a scheme's first block.
#include "components/editor/SchemeLexer.h"

#include <algorithm>

#include "components/editor/SyntaxScheme.h"

namespace qw::ed {

namespace {

// Folds ASCII letters only: 'A' (65) gives 'a' (97), and bytes from 0x80 up pass unchanged,
// whatever the locale.
char Lower(char C) { return C >= 'A' && C <= 'Z' ? char(C + 32) : C; }
bool IsHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

// Starts from a blank lexer, so nothing of an earlier scheme stays behind when it is compiled
// again. Rules with an empty left delimiter are dropped throughout: an empty string matches at any
// position, and the first-byte index below reads Left[0].
void TSchemeLexer::Compile(const TSyntaxScheme* Scheme) {
  *this = TSchemeLexer();
  // The classes do not depend on the scheme. Bytes from 0x80 up count as letters, so in UTF-8 text
  // a character of several bytes is not split between tokens. Control bytes other than tab, and
  // 127, stay ccOther.
  for (int C = 0; C < 256; ++C) {
    TCharClass K = ccOther;
    if (C == ' ' || C == '\t') K = ccBlank;
    else if (IsDigit(char(C))) K = ccDigit;
    else if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C >= 0x80) K = ccIdentStart;
    else if (C > 32 && C < 127) K = ccSymbol;
    FClass[C] = K;
  }
  const TSyntaxBlock* B = Scheme ? Scheme->MainBlock() : nullptr;
  if (!B) return;
  FActive = true;
  FCaseSensitive = B->CaseSensitive;
  FUseNumbers = B->UseNumbers;
  FUseSymbols = B->UseSymbols;
  FUseKeywords = B->UseKeywords;
  // A meta symbol of 0 counts as none, even when the scheme switches it on.
  FUseMeta = B->UseMetaSymbol && B->MetaSymbol;
  FMeta = B->MetaSymbol;
  FMetaWraps = FUseMeta && B->UseMetaToWrapLines;
  FMultipleSuffixes = B->UseMultipleNumSuffixes;
  FText = StyleOfFont(B->FIText);
  // Where a kind is switched off its style falls back to that of plain text, so the token
  // functions can use these fields without testing the switch again.
  FInt = B->UseNumbers ? StyleOfFont(B->FIIntNum) : FText;
  FFloat = B->UseNumbers ? StyleOfFont(B->FIFloatNum) : FText;
  FSymbol = B->UseSymbols ? StyleOfFont(B->FISymbol) : FText;
  FIdent = B->UseIdentifiers ? StyleOfFont(B->FIIdentifier) : FText;
  FDirective = StyleOfFont(B->FIDirective);
  if (B->UseLineDirectives) FDirectivePrefix = B->LineDirectivePrefix;

  auto AddLine = [&](const TOwnedList<TLineToken>& L, TDelimKind Kind, TTokenClass Class) {
    for (const auto& T : L)
      if (!T->LeftDelimiter.empty()) FDelims.push_back({T->LeftDelimiter, {}, Class, StyleOfFont(T->FontID), 0, Kind});
  };
  // With States given, a rule gets a number within its kind, and States leads from that number
  // back to its place in FDelims. The third block comment gets Index 2: a line that ends inside it
  // leaves state 0x1002, and Continue finds the rule again through FBlockComments[2]. Kinds that
  // cannot run past a line pass nullptr.
  auto AddBlock = [&](const TOwnedList<TBlockToken>& L, TDelimKind Kind, TTokenClass Class,
                      std::vector<Integer>* States) {
    for (const auto& T : L) {
      if (T->LeftDelimiter.empty()) continue;
      Integer Index = States ? Integer(States->size()) : 0;
      if (States) States->push_back(Integer(FDelims.size()));
      FDelims.push_back({T->LeftDelimiter, T->RightDelimiter, Class, StyleOfFont(T->FontID), Index, Kind});
    }
  };
  if (B->UseComments) {
    if (B->UseSingleLineComments) AddLine(B->SingleLineCommentDelimiters, dkLineComment, tcComment);
    if (B->UseMultiLineComments)
      AddBlock(B->MultiLineCommentDelimiters, dkBlockComment, tcBlockComment, &FBlockComments);
    // Kept out of FDelims, because these count only as the first non-blank thing on a line; Next
    // tries them separately, before the general delimiters.
    if (B->UseFullLineComments)
      for (const auto& T : B->FullLineCommentDelimiters)
        if (!T->LeftDelimiter.empty())
          FFullLine.push_back({T->LeftDelimiter, {}, tcFullLineComment, StyleOfFont(T->FontID), 0, dkLineComment});
  }
  if (B->UseStrings) {
    if (B->UseSingleLineStrings) AddBlock(B->SingleLineStringDelimiters, dkLineString, tcString, &FLineStrings);
    if (B->UseMultiLineStrings)
      AddBlock(B->MultiLineStringDelimiters, dkBlockString, tcMultiLineString, &FBlockStrings);
  }
  if (B->UseNumbers) {
    if (B->UsePrefixedNumbers) AddLine(B->NumPrefixes, dkNumPrefix, tcAffixedNumber);
    if (B->UsePrefixedSuffixedNumbers) AddBlock(B->NumPrefixesSuffixes, dkNumPrefixSuffix, tcAffixedNumber, nullptr);
    if (B->UseSuffixedNumbers)
      for (const auto& T : B->NumSuffixes)
        if (!T->LeftDelimiter.empty()) FNumSuffixes.emplace_back(T->LeftDelimiter, StyleOfFont(T->FontID));
    // The two conditions exclude each other, so the suffix list is filled once at most.
    if (B->UsePSNumComposition && !B->UseSuffixedNumbers)
      for (const auto& T : B->NumSuffixes)
        if (!T->LeftDelimiter.empty()) FNumSuffixes.emplace_back(T->LeftDelimiter, StyleOfFont(T->FontID));
  }
  if (B->UsePrefixedIdentifiers) AddLine(B->IdentPrefixes, dkIdentPrefix, tcIdentifier);
  if (B->UsePrefixedSuffixedIdentifiers) AddBlock(B->IdentPrefixesSuffixes, dkIdentPrefixSuffix, tcIdentifier, nullptr);
  if (B->UseSuffixedIdentifiers)
    for (const auto& T : B->IdentSuffixes)
      if (!T->LeftDelimiter.empty()) FIdentSuffixList.emplace_back(T->LeftDelimiter, StyleOfFont(T->FontID));
  FIdentSuffixes = !FIdentSuffixList.empty();
  // Longest suffixes first, so that "UL" wins over "U".
  auto Longest = [](const auto& A, const auto& B) { return A.first.size() > B.first.size(); };
  std::stable_sort(FNumSuffixes.begin(), FNumSuffixes.end(), Longest);
  std::stable_sort(FIdentSuffixList.begin(), FIdentSuffixList.end(), Longest);

  // Built after all rules are in, since the buckets hold indexes into FDelims. Without case
  // sensitivity a delimiter that starts with a letter goes into the buckets of both cases: "rem"
  // is listed under 'r' and 'R', so Next can look up the raw byte of the line.
  FByFirst.assign(256, {});
  for (Integer I = 0; I < Integer(FDelims.size()); ++I) {
    unsigned char F = static_cast<unsigned char>(FDelims[size_t(I)].Left[0]);
    FByFirst[F].push_back(I);
    if (!FCaseSensitive && Lower(char(F)) != char(F)) FByFirst[static_cast<unsigned char>(Lower(char(F)))].push_back(I);
    if (!FCaseSensitive && F >= 'a' && F <= 'z') FByFirst[F - 32].push_back(I);
  }
  // In each bucket the longest delimiter is tried first; among equals, the order of the lists
  // (comments, strings, numbers, identifiers) decides.
  for (auto& Bucket : FByFirst)
    std::stable_sort(Bucket.begin(), Bucket.end(), [&](Integer A, Integer B) {
      return FDelims[size_t(A)].Left.size() > FDelims[size_t(B)].Left.size();
    });

  if (B->UseKeywords)
    for (const auto& Set : B->KeywordSets)
      for (AnsiString K : Set->KeywordList()) {
        // Next lowers each word in the same way before the lookup; the two must stay in step or
        // keywords are no longer found.
        if (!FCaseSensitive) std::transform(K.begin(), K.end(), K.begin(), Lower);
        FLongestKeyword = std::max(FLongestKeyword, K.size());
        // emplace keeps an entry that is already there, so a word listed in several sets has the
        // style of the first.
        FKeywords.emplace(std::move(K), StyleOfFont(Set->FontID));
      }
}

// The length test comes first, so a delimiter that would reach past the end of the line is refused
// before a byte is compared.
bool TSchemeLexer::Matches(std::string_view Line, Integer Pos, const std::string& Delim) const {
  if (size_t(Pos) + Delim.size() > Line.size()) return false;
  if (FCaseSensitive) return Line.compare(size_t(Pos), Delim.size(), Delim) == 0;
  for (size_t I = 0; I < Delim.size(); ++I)
    if (Lower(Line[size_t(Pos) + I]) != Lower(Delim[I])) return false;
  return true;
}

// An empty Right means the string runs to the end of the line and counts as closed there.
Integer TSchemeLexer::StringEnd(std::string_view Line, Integer Pos, const std::string& Right) const {
  if (Right.empty()) return Integer(Line.size());
  Integer N = Integer(Line.size());
  for (Integer I = Pos; I < N;) {
    if (FUseMeta && Line[size_t(I)] == FMeta) {
      I += 2;
      continue;
    }
    if (Matches(Line, I, Right)) return I + Integer(Right.size());
    ++I;
  }
  return -1;
}

// The list is sorted longest first, so the first hit is the longest. Without a hit the answer is 0
// and Style is left as it was.
Integer TSchemeLexer::MatchSuffix(std::string_view Line, Integer Pos, Byte& Style) const {
  for (const auto& [S, St] : FNumSuffixes)
    if (Matches(Line, Pos, S)) {
      Style = St;
      return Integer(S.size());
    }
  return 0;
}

Integer TSchemeLexer::IdentEnd(std::string_view Line, Integer Pos) const {
  Integer N = Integer(Line.size());
  while (Pos < N) {
    TCharClass K = FClass[static_cast<unsigned char>(Line[size_t(Pos)])];
    if (K != ccIdentStart && K != ccDigit) break;
    ++Pos;
  }
  return Pos;
}

// Expects a digit at Pos, which makes the token at least one byte long. Suffixed forms are tried
// first, then a plain integer or real.
bool TSchemeLexer::ReadNumber(std::string_view Line, Integer Pos, TToken& T) const {
  Integer N = Integer(Line.size());
  if (!FNumSuffixes.empty()) {
    Integer H = Pos;
    while (H < N && IsHexDigit(Line[size_t(H)])) ++H;
    // A suffix may start inside the hexadecimal run ("1010b") as long as it ends it.
    for (Integer At = Pos + 1; At <= H; ++At) {
      Byte Style = 0;
      Integer L = MatchSuffix(Line, At, Style);
      // The suffix must reach the end of the hexadecimal run. In "1010b" the run ends at 5 and "b"
      // at 4 reaches it; in "10b1" the "b" ends at 3 while the run ends at 4, so it is refused and
      // the plain reading takes just "10".
      if (L > 0 && At + L >= H) {
        Integer E = At + L;
        Byte More = 0;
        while (FMultipleSuffixes && (L = MatchSuffix(Line, E, More)) > 0) E += L;
        T = {Pos, E, tcAffixedNumber, Style};
        return true;
      }
    }
  }
  Integer E = Pos;
  while (E < N && IsDigit(Line[size_t(E)])) ++E;
  bool Real = false;
  // A point belongs to the number only with a digit behind it: "1..5" gives the integer 1 and
  // leaves the points to later tokens.
  if (E + 1 < N && Line[size_t(E)] == '.' && IsDigit(Line[size_t(E) + 1])) {
    Real = true;
    E += 2;
    while (E < N && IsDigit(Line[size_t(E)])) ++E;
  }
  // X looks ahead and E moves only once a digit is found: "1e+5" is one real, while "2em" gives
  // the integer 2 and then a word.
  if (E < N && (Line[size_t(E)] == 'e' || Line[size_t(E)] == 'E')) {
    Integer X = E + 1;
    if (X < N && (Line[size_t(X)] == '+' || Line[size_t(X)] == '-')) ++X;
    if (X < N && IsDigit(Line[size_t(X)])) {
      Real = true;
      E = X;
      while (E < N && IsDigit(Line[size_t(E)])) ++E;
    }
  }
  T = {Pos, E, Real ? tcReal : tcInteger, Real ? FFloat : FInt};
  return true;
}

// Takes up a construct that an earlier line left open. The high bits of State name the kind and
// the rest the rule, so 0x2001 is the second block string.
TToken TSchemeLexer::Continue(std::string_view Line, Integer Pos, Integer& State) const {
  Integer N = Integer(Line.size());
  Integer Kind = State & cStateKindMask, Index = State & ~cStateKindMask;
  const std::vector<Integer>& Table = Kind == cStateBlockComment  ? FBlockComments
                                      : Kind == cStateBlockString ? FBlockStrings
                                                                  : FLineStrings;
  if (Index >= Integer(Table.size())) {  // a state of another scheme: start afresh
    State = 0;
    return Next(Line, Pos, State);
  }
  const TDelim& D = FDelims[size_t(Table[size_t(Index)])];
  Integer E;
  // Comments are searched for the bare right delimiter; strings go through StringEnd, which
  // honours the meta symbol.
  if (Kind == cStateBlockComment) {
    size_t F = std::string_view::npos;
    for (Integer I = Pos; I + Integer(D.Right.size()) <= N; ++I)
      if (Matches(Line, I, D.Right)) {
        F = size_t(I);
        break;
      }
    E = F == std::string_view::npos ? -1 : Integer(F + D.Right.size());
  } else {
    E = StringEnd(Line, Pos, D.Right);
  }
  if (E >= 0) {
    State = 0;
    return {Pos, E, D.Class, D.Style};
  }
  // A wrapped string goes on only while each line ends in the meta symbol. Block comments and
  // block strings keep their state until they are closed.
  if (Kind == cStateWrappedString && !(N > 0 && Line.back() == FMeta)) State = 0;
  return {Pos, N, D.Class, D.Style};
}

// Unless the lexer is inactive, Pos must lie inside the line, because the byte there is read. The
// order of the tests is the precedence: open construct, blanks, line-start rules, delimiters, then
// numbers, words and symbols. From state 0 each token ends past Pos, so a caller that goes on from
// End gets through the line.
TToken TSchemeLexer::Next(std::string_view Line, Integer Pos, Integer& State) const {
  Integer N = Integer(Line.size());
  if (!FActive) return {Pos, N, tcText, cNoFont};
  if (State != 0) return Continue(Line, Pos, State);
  char C = Line[size_t(Pos)];
  unsigned char U = static_cast<unsigned char>(C);
  TCharClass K = FClass[U];
  if (K == ccBlank) {
    Integer E = Pos + 1;
    while (E < N && FClass[static_cast<unsigned char>(Line[size_t(E)])] == ccBlank) ++E;
    return {Pos, E, tcText, FText};
  }
  if (!FFullLine.empty() || !FDirectivePrefix.empty()) {
    // Looks at the line from its beginning, as the blanks before Pos were already handed out as a
    // token of their own.
    bool AtStart = true;
    for (Integer I = 0; I < Pos && AtStart; ++I)
      AtStart = FClass[static_cast<unsigned char>(Line[size_t(I)])] == ccBlank;
    if (AtStart) {
      for (const TDelim& D : FFullLine)
        if (Matches(Line, Pos, D.Left)) return {Pos, N, tcFullLineComment, D.Style};
      if (!FDirectivePrefix.empty() && Matches(Line, Pos, FDirectivePrefix)) return {Pos, N, tcDirective, FDirective};
    }
  }
  if (!FByFirst.empty())
    for (Integer I : FByFirst[U]) {
      const TDelim& D = FDelims[size_t(I)];
      if (!Matches(Line, Pos, D.Left)) continue;
      Integer After = Pos + Integer(D.Left.size());
      // Inside this switch "continue" goes on with the bucket's next delimiter. A rule that finds
      // no valid body thus gives way to shorter ones and finally to the plain classes below.
      switch (D.Kind) {
        case dkLineComment: return {Pos, N, D.Class, D.Style};
        case dkBlockComment: {
          for (Integer J = After; J + Integer(D.Right.size()) <= N; ++J)
            if (Matches(Line, J, D.Right)) return {Pos, J + Integer(D.Right.size()), D.Class, D.Style};
          State = cStateBlockComment + D.Index;
          return {Pos, N, D.Class, D.Style};
        }
        case dkLineString:
        case dkBlockString: {
          Integer E = StringEnd(Line, After, D.Right);
          if (E >= 0) return {Pos, E, D.Class, D.Style};
          // An unclosed block string always carries over; a line string does so only when wrapping
          // is on and the line ends in the meta symbol. Otherwise it ends with the line and State
          // stays 0.
          if (D.Kind == dkBlockString) State = cStateBlockString + D.Index;
          else if (FMetaWraps && Line.back() == FMeta) State = cStateWrappedString + D.Index;
          return {Pos, N, D.Class, D.Style};
        }
        case dkNumPrefix: {
          Integer E = After;
          while (E < N && IsHexDigit(Line[size_t(E)])) ++E;
          // A prefix alone is no number: with "0x" as prefix, "0xg" falls through to the integer 0
          // and the word "xg".
          if (E == After) continue;
          Byte Style = D.Style, SuffixStyle = 0;
          Integer L;
          while (!FNumSuffixes.empty() && (L = MatchSuffix(Line, E, SuffixStyle)) > 0) {
            E += L;
            if (!FMultipleSuffixes) break;
          }
          return {Pos, E, tcAffixedNumber, Style};
        }
        case dkNumPrefixSuffix: {
          Integer E = After;
          // The range test relies on ccIdentStart and ccDigit being neighbours in TCharClass. The
          // body stops at the first place where the right delimiter matches, even if that begins
          // with a letter or digit.
          while (E < N && FClass[static_cast<unsigned char>(Line[size_t(E)])] >= ccIdentStart &&
                 FClass[static_cast<unsigned char>(Line[size_t(E)])] <= ccDigit && !Matches(Line, E, D.Right))
            ++E;
          if (E == After || !Matches(Line, E, D.Right)) continue;
          return {Pos, E + Integer(D.Right.size()), tcAffixedNumber, D.Style};
        }
        case dkIdentPrefix: {
          Integer E = IdentEnd(Line, After);
          if (E == After) continue;
          return {Pos, E, tcIdentifier, D.Style};
        }
        case dkIdentPrefixSuffix: {
          // Unlike the number form, anything may stand between the delimiters, blanks included.
          // Without a right delimiter on this line the rule does not apply, and no state is
          // carried over.
          for (Integer J = After; J + Integer(D.Right.size()) <= N; ++J)
            if (Matches(Line, J, D.Right)) return {Pos, J + Integer(D.Right.size()), tcIdentifier, D.Style};
          continue;
        }
      }
    }
  if (K == ccDigit) {
    // With numbers off, digits and the letters after them form one piece of plain text, so "12ab"
    // is not split.
    if (!FUseNumbers) return {Pos, IdentEnd(Line, Pos), tcText, FText};
    TToken T;
    ReadNumber(Line, Pos, T);
    return T;
  }
  if (K == ccIdentStart) {
    Integer E = IdentEnd(Line, Pos);
    // Tested before the keywords, so a word followed by a suffix is an identifier even if the word
    // alone is a keyword.
    if (FIdentSuffixes)
      for (const auto& [S, St] : FIdentSuffixList)
        if (Matches(Line, E, S)) return {Pos, E + Integer(S.size()), tcIdentifier, St};
    // A word longer than the longest keyword cannot be one and skips the copy and the hash lookup.
    if (FUseKeywords && size_t(E - Pos) <= FLongestKeyword) {
      char Buf[256];
      size_t L = size_t(E - Pos);
      if (L < sizeof(Buf)) {
        for (size_t I = 0; I < L; ++I) Buf[I] = FCaseSensitive ? Line[size_t(Pos) + I] : Lower(Line[size_t(Pos) + I]);
        auto It = FKeywords.find(std::string(Buf, L));
        if (It != FKeywords.end()) return {Pos, E, tcKeyword, It->second};
      }
    }
    // The flag marks the style as an identifier's: font 5 becomes 0x85, and no font becomes 0xFF.
    return {Pos, E, tcIdentifier, Byte(cIdentFlag | FIdent)};
  }
  if (K == ccSymbol) return {Pos, Pos + 1, tcSymbol, FSymbol};
  return {Pos, Pos + 1, tcText, FText};
}

Integer TSchemeLexer::EndState(std::string_view Line, Integer State) const {
  Integer N = Integer(Line.size());
  // Next needs a byte to read, so an empty line is settled here: it has no meta symbol at its end
  // and closes a wrapped string, while block constructs run on through it.
  if (N == 0) return (State & cStateKindMask) == cStateWrappedString ? 0 : State;
  // The tokens are dropped; only State, updated by each call, matters.
  for (Integer Pos = 0; Pos < N;) Pos = Next(Line, Pos, State).End;
  return State;
}

}  // namespace qw::ed
