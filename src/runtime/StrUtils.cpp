/*
 * Cuts, compares and encodes text, and keeps string lists that can be searched quickly. For
 * natural order, CompareTextNatural draws one chunk from each text with NextChunk and passes the
 * pair to CompareChunks until two chunks differ. THashStringList picks a bucket with BucketOf and
 * leaves the search to that sorted bucket. Its buckets come into being with the first add or
 * search, so the methods that only remove entries check FCreated first.
 */
#include "runtime/StrUtils.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Strings.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"

namespace qw {

QW_CLASS_IMPL(TFastStringList, "rt_StrUtils")
QW_CLASS_IMPL(THashStringList, "rt_StrUtils")

AnsiString AddTrailingBackslash(std::string_view Path) {
  AnsiString S = GetUnixFileName(Path);
  if (!S.empty() && S.back() != PathDelim) S += PathDelim;
  return S;
}

AnsiString StripTrailingBackslash(std::string_view Path) {
  AnsiString S = GetUnixFileName(Path);
  if (!S.empty() && S.back() == PathDelim) S.pop_back();
  return S;
}

namespace {

template <class S, class V>
S Fetch(S& Text, V Delimiter) {
  // An empty delimiter would be found at position 0 and consume nothing, so a caller cutting
  // tokens until the text is empty would never finish.
  const size_t At = Delimiter.empty() ? S::npos : Text.find(Delimiter);
  if (At == S::npos) {
    S Result;
    Result.swap(Text);
    return Result;
  }
  S Result = Text.substr(0, At);
  // The delimiter goes with the token: "a,b" cut at "," returns "a" and leaves "b".
  Text.erase(0, At + Delimiter.size());
  return Result;
}

}  // namespace

AnsiString FetchToken(AnsiString& S, std::string_view Delimiter) { return Fetch(S, Delimiter); }

WideString ExtractToken(WideString& S, std::u16string_view Delimiter) { return Fetch(S, Delimiter); }

// Without a zero character find gives npos, which min brings down to the size, so the whole text
// is returned.
std::string_view TextBeforeZero(std::string_view S) { return S.substr(0, std::min(S.find('\0'), S.size())); }

AnsiString StripQuotes(std::string_view S) {
  if (S.empty() || (S[0] != '\'' && S[0] != '"')) return AnsiString(S);
  const char Quote = S[0];
  S.remove_prefix(1);
  // The emptiness test covers a text that is a single quote, which gives an empty result. A
  // different closing quote stays: "'ab\"" loses only its first character.
  if (!S.empty() && S.back() == Quote) S.remove_suffix(1);
  return AnsiString(S);
}

bool TryGetIntAfterPrefix(std::string_view Text, std::string_view Prefix, Integer& N) {
  const AnsiString Upper = UpperCase(Prefix);
  // Only the prefix is upper-cased, so with prefix "r" the text "R12" gives 12 while "r12" is
  // refused. A text equal to the prefix has no number left and is refused too.
  if (Text.size() <= Upper.size() || Text.substr(0, Upper.size()) != Upper) return false;
  return ValLongInt(Text.substr(Upper.size()), N) == 0;
}

bool CharInSet(AnsiChar C, const TSysCharSet& Set) { return Set.Contains(C); }

AnsiString ReplaceChar(AnsiChar OldChar, AnsiChar NewChar, std::string_view S) {
  AnsiString R(S);
  for (char& C : R)
    if (C == OldChar) C = NewChar;
  return R;
}

AnsiString WideToAnsiString(std::u16string_view S) { return WideToUtf8(S); }

// ---- Natural order ----------------------------------------------------------------------------

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

/// One run of digits or of other characters, its blanks left out.
struct TChunk {
  bool Digits = false;
  AnsiString Chars;
};

/// Reads the next chunk of S from I on; an exhausted string gives an empty chunk of the
/// other-characters kind.
void NextChunk(std::string_view S, size_t& I, TChunk& Chunk) {
  Chunk.Chars.clear();
  Chunk.Digits = false;
  while (I < S.size() && S[I] == ' ') ++I;
  if (I == S.size()) return;
  Chunk.Digits = IsDigit(S[I]);
  for (; I < S.size(); ++I) {
    // A blank inside a run is dropped without ending it, so "1 2" reads as the digit run "12".
    if (S[I] == ' ') continue;
    if (IsDigit(S[I]) != Chunk.Digits) break;
    Chunk.Chars += S[I];
  }
}

int Sign(Integer V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

/// Compares Shorter with Longer over Longer's length: digit runs padded with zeros on the left,
/// other runs with character 0 on the right.
int CompareChunks(const TChunk& Shorter, const TChunk& Longer, bool CaseSensitive) {
  const bool Numbers = Shorter.Digits && Longer.Digits;
  // Left padding makes digit runs of unequal length compare by value without converting them, so
  // their length cannot overflow: "9" against "10" becomes "09" against "10", and "007" equals
  // "7".
  const size_t N = Longer.Chars.size(), Pad = N - Shorter.Chars.size();
  for (size_t K = 0; K < N; ++K) {
    // Bytes are compared unsigned, so the bytes of non-ASCII UTF-8 characters rank above ASCII
    // ones.
    unsigned char A, B = Byte(Longer.Chars[K]);
    if (Numbers) A = K < Pad ? '0' : Byte(Shorter.Chars[K - Pad]);
    else A = K < Shorter.Chars.size() ? Byte(Shorter.Chars[K]) : 0;
    if (!Numbers && !CaseSensitive) {
      if (A >= 'A' && A <= 'Z') A = Byte(A + 32);
      if (B >= 'A' && B <= 'Z') B = Byte(B + 32);
    }
    if (A != B) return A < B ? -1 : 1;
  }
  return 0;
}

}  // namespace

Integer CompareTextNatural(std::string_view S1, std::string_view S2, bool CaseSensitive) {
  const int Plain = Sign(CaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2));
  if (Plain == 0) return 0;
  // An empty text comes before every other, even one made of blanks, which the chunks alone would
  // call equal.
  if (S1.empty() || S2.empty()) return Sign(Integer(S1.size()) - Integer(S2.size()));
  size_t I = 0, J = 0;
  TChunk A, B;
  while (I < S1.size() || J < S2.size()) {
    NextChunk(S1, I, A);
    NextChunk(S2, J, B);
    const bool FirstShorter = A.Chars.size() <= B.Chars.size();
    // CompareChunks needs the shorter chunk first, so the answer is negated when the two are
    // swapped.
    const int C = FirstShorter ? CompareChunks(A, B, CaseSensitive) : -CompareChunks(B, A, CaseSensitive);
    if (C != 0) return C;
  }
  // All chunks matched though the texts differ, as with "a1" and "a01"; the plain order decides,
  // so that only texts equal in that order give 0.
  return Plain;
}

Integer CompareStringsNatural(std::string_view S1, std::string_view S2, bool CaseSensitive) {
  return CompareTextNatural(S1, S2, CaseSensitive);
}

// ---- String lists -----------------------------------------------------------------------------

void SplitToStrings(std::string_view Text, AnsiChar Separator, TStrings* Target) {
  TStringList Lines;
  Lines.SetText(ReplaceChar(Separator, '\n', Text));
  Target->AddStrings(&Lines);
}

void DeleteEmptyLines(TStrings* List) {
  // Runs from the end so that a deletion does not shift the lines still to be looked at.
  for (Integer I = List->Count() - 1; I >= 0; --I)
    if (Trim(List->Strings(I)).empty()) List->Delete(I);
}

void UpperCaseStrings(TStrings* List) {
  // The list is unsorted during the loop, so a rewritten line keeps its index and none is skipped
  // or done twice.
  ChangeStrings(List, [](TStrings* L) {
    for (Integer I = 0; I < L->Count(); ++I) L->SetStrings(I, AnsiUpperCase(L->Strings(I)));
  });
}

namespace {

/// Holds a list in an update for a scope, unsorted when it was sorted.
class TChangeGuard {
public:
  explicit TChangeGuard(TStrings* List)
      : FList(List), FSorted(List->Is<TStringList>() ? static_cast<TStringList*>(List) : nullptr) {
    FList->BeginUpdate();
    // From here on FSorted is set only when the list really was sorted, which tells the destructor
    // whether to sort again.
    if (FSorted && FSorted->Sorted()) FSorted->SetSorted(false);
    else FSorted = nullptr;
  }
  ~TChangeGuard() {
    // Sorting comes before EndUpdate so that it still belongs to the same update.
    if (FSorted) FSorted->SetSorted(true);
    FList->EndUpdate();
  }
  TChangeGuard(const TChangeGuard&) = delete;
  TChangeGuard& operator=(const TChangeGuard&) = delete;

private:
  TStrings* FList;
  TStringList* FSorted;
};

}  // namespace

void ChangeStrings(TStrings* List, const std::function<void(TStrings*)>& Proc) {
  TChangeGuard Guard(List);
  Proc(List);
}

// ---- One-line storage -------------------------------------------------------------------------

AnsiString EncodeMultiLineText(std::string_view Text) {
  // The tilde must be doubled first; later it would also double the tildes that the other two
  // replacements insert. "a|b~" becomes "a~2b~~". A lone CR or LF is kept as it is.
  AnsiString S = StringReplace(Text, "~", "~~", {rfReplaceAll});
  S = StringReplace(S, "\r\n", "~1", {rfReplaceAll});
  return StringReplace(S, "|", "~2", {rfReplaceAll});
}

AnsiString DecodeMultiLineText(std::string_view Line) {
  AnsiString S;
  S.reserve(Line.size());
  // Pairs are read from left to right in one pass, because separate replacements would misread
  // "~~1": it stands for "~1", not for a tilde and a line break. A single tilde at the very end is
  // kept.
  for (size_t I = 0; I < Line.size(); ++I) {
    if (Line[I] != '~' || I + 1 == Line.size()) {
      S += Line[I];
      continue;
    }
    switch (Line[++I]) {
      case '1': S += "\r\n"; break;
      case '2': S += '|'; break;
      case '~': S += '~'; break;
      default: break;  // an unknown pair stands for nothing
    }
  }
  return S;
}

// ---- TFastStringList and THashStringList --------------------------------------------------------

int TFastStringList::CompareStrings(std::string_view S1, std::string_view S2) {
  return CaseSensitive() ? TStringList::CompareStrings(S1, S2) : CompareText(S1, S2);
}

THashStringList::THashStringList(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {}

THashStringList::~THashStringList() = default;

TFastStringList* THashStringList::CreateBucket(bool ACaseSensitive) {
  auto* Bucket = new TFastStringList;
  Bucket->SetCaseSensitive(ACaseSensitive);
  Bucket->SetSorted(true);
  return Bucket;
}

// The buckets are made on first use so that a descendant's CreateBucket makes them.
void THashStringList::CreateBuckets() {
  if (FCreated) return;
  // The buckets take the case rule in force at this moment. SetCaseSensitive therefore reaches
  // both hash and buckets only before the first add or search.
  for (auto& B : FBuckets) B.reset(CreateBucket(FCaseSensitive));
  FCreated = true;
}

// Computes a 16-bit CRC over the low byte of the length and then the characters. Without case
// sensitivity ASCII letters are hashed in upper case, so "ab" and "AB" land in the same bucket,
// where the case-blind comparison can match them.
Integer THashStringList::BucketOf(std::string_view S) const {
  Word Crc = 0xFFFF;
  auto Feed = [&Crc](Byte B) {
    Byte X = Byte((Crc >> 8) ^ B);
    X ^= Byte(X >> 4);
    Crc = Word((Crc << 8) ^ (Word(X) << 12) ^ (Word(X) << 5) ^ X);
  };
  Feed(Byte(S.size()));
  for (char C : S) Feed(Byte(!FCaseSensitive && C >= 'a' && C <= 'z' ? C - 32 : C));
  // The mask keeps the low 10 bits, which works as a remainder only while BucketCount is a power
  // of two.
  return Crc & (BucketCount - 1);
}

void THashStringList::AddObject(const AnsiString& S, TObject* AObject) {
  CreateBuckets();
  FBuckets[size_t(BucketOf(S))]->AddObject(S, AObject);
}

bool THashStringList::Find(std::string_view S, TObject*& AObject, bool Remove) {
  CreateBuckets();
  TFastStringList* Bucket = FBuckets[size_t(BucketOf(S))].get();
  Integer Index;
  // AObject is left untouched when the string is absent, so callers must look at the result first.
  if (!Bucket->Find(S, Index)) return false;
  // The object is fetched before the deletion, after which Index no longer stands for this entry.
  AObject = Bucket->Objects(Index);
  if (Remove) Bucket->Delete(Index);
  return true;
}

bool THashStringList::Contains(std::string_view S) {
  TObject* Obj;
  return Find(S, Obj);
}

void THashStringList::Clear() {
  if (!FCreated) return;
  for (auto& B : FBuckets) B->Clear();
}

// The hash depends on the string alone, so an object gives no hint of its bucket and all of them
// are searched. One object may be stored under several strings.
void THashStringList::RemoveObject(const TObject* AObject) {
  if (!FCreated) return;
  for (auto& B : FBuckets)
    for (Integer I = B->Count() - 1; I >= 0; --I)
      if (B->Objects(I) == AObject) B->Delete(I);
}

}  // namespace qw
