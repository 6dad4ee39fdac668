/*
 * Implements three layers of string list: TStrings builds searching, name and value access, text
 * forms and streaming on a few virtual operations, TStringList stores the items, and
 * THashedStringList puts hash tables in front of two searches. Loading text clears the list and
 * then goes through Add, so the order and duplicate rules of a sorted TStringList apply to it too.
 * Edits of a TStringList call Changing before they touch the items and Changed afterwards, and
 * both events are held back while FUpdateCount is above zero. CompareStrings decides what counts
 * as equal for searching, sorting and duplicates. Text longer than 22 bytes lives in blocks freed
 * by hand, so code that drops or replaces an item must call Release.
 */
#include "base/StringList.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Format.h"
#include "base/ListLimits.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/TextFile.h"

namespace qw {

QW_CLASS_IMPL(TStrings, "Classes")
QW_CLASS_IMPL(TStringList, "Classes")
QW_CLASS_IMPL(THashedStringList, "IniFiles")

namespace {

constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SSortedListError = "Operation not allowed on sorted list";

// Folding goes to small letters, which also fixes where punctuation sorts: '_' (0x5F) comes before
// 'Z', compared as 'z' (0x7A). FoldAscii8 has to fold the same way, or the order would depend on
// where in the text a byte stands.
Byte FoldAscii(Byte C) { return C >= 'A' && C <= 'Z' ? Byte(C + 32) : C; }

/// FoldAscii on the eight bytes of W, all below 0x80: a byte gets 0x20 when it is 'A' to 'Z'.
UInt64 FoldAscii8(UInt64 W) {
  constexpr UInt64 Ones = 0x0101010101010101ull;
  // Adding 0x3F sets a byte's top bit from 'A' (0x41) up, and adding 0x25 sets it from '[' (0x5B)
  // up, so the bit is left for 'A' to 'Z' alone. Bytes below 0x80 reach at most 0xBE, so nothing
  // carries into the next byte.
  UInt64 Capital = (W + Ones * (0x80 - 'A')) & ~(W + Ones * (0x80 - 'Z' - 1)) & Ones * 0x80;
  // Shifting 0x80 right by two gives 0x20, the difference between a capital and its small letter.
  return W | Capital >> 2;
}

/// The order of the first differing bytes of A and B (A != B), as -1 or 1.
int FirstByteOrder(UInt64 A, UInt64 B) {
  // In a little-endian load the first character is the lowest byte, so the lowest differing bit
  // lies in the first differing byte. Bit 19, for example, rounds down to a shift of 16, the third
  // byte.
  int Shift = std::countr_zero(A ^ B) & ~7;
  return Byte(A >> Shift) < Byte(B >> Shift) ? -1 : 1;
}

/// AnsiCompareStr (CaseTie) or AnsiCompareText without decoding, for text that is ASCII up to
/// where the order is decided; false when a byte beyond ASCII comes first. A longer text with
/// an equal start sorts last whatever its remaining bytes.
inline bool CompareAscii(std::string_view A, std::string_view B, bool CaseTie, int& Result) {
  const char* PA = A.data();
  const char* PB = B.data();
  const size_t N = std::min(A.size(), B.size());
  int Tie = 0;
  size_t I = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time while both are ASCII; the byte loop takes the rest.
    for (; I + 8 <= N; I += 8) {
      UInt64 WA, WB;
      std::memcpy(&WA, PA + I, 8);
      std::memcpy(&WB, PB + I, 8);
      if ((WA | WB) & 0x8080808080808080ull) break;
      if (WA == WB) continue;
      UInt64 FA = FoldAscii8(WA), FB = FoldAscii8(WB);
      if (FA != FB) {
        Result = FirstByteOrder(FA, FB);
        return true;
      }
      // Only the first difference in case is kept, and it counts only if nothing else differs. For
      // "a" and "A" FirstByteOrder gives 1, so Tie becomes -1 and "a" comes first.
      if (CaseTie && !Tie) Tie = -FirstByteOrder(WA, WB);  // the small letter first
    }
  }
  for (; I < N; ++I) {
    Byte CA = Byte(PA[I]), CB = Byte(PB[I]);
    // Result is left unset here, so the caller may read it only after a true return.
    if ((CA | CB) >= 0x80) return false;
    if (CA == CB) continue;
    Byte FA = FoldAscii(CA), FB = FoldAscii(CB);
    if (FA != FB) {
      Result = FA < FB ? -1 : 1;
      return true;
    }
    if (CaseTie && !Tie) Tie = CA < CB ? 1 : -1;  // differing only in case: the small letter first
  }
  // Length outranks case: "abc" sorts before "ABCD" whatever Tie holds.
  Result = A.size() != B.size() ? (A.size() < B.size() ? -1 : 1) : Tie;
  return true;
}

// The cast to Byte keeps bytes from 0x80 up from counting as blanks where char is signed.
bool NeedsQuotes(std::string_view S, char Delimiter, char Quote, bool Strict) {
  for (char C : S)
    if ((!Strict && Byte(C) <= ' ') || C == Delimiter || C == Quote) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const char* Msg, Integer Data) { throw EStringListError(Msg, {Data}); }

Integer TStrings::Add(const AnsiString& S) {
  Integer Result = GetCount();
  Insert(Result, S);
  return Result;
}

// Add is virtual and may choose the place itself, so the object goes to the index it returns and
// not to the end.
Integer TStrings::AddObject(const AnsiString& S, TObject* AObject) {
  Integer Result = Add(S);
  PutObject(Result, AObject);
  return Result;
}

void TStrings::AddStrings(TStrings* Strings) {
  TUpdateScope Update(*this);
  if (Strings == this) {
    // A list added to itself adds what it held: taken before the first add grows or reorders it.
    std::vector<std::pair<AnsiString, TObject*>> Held;
    Held.reserve(size_t(Count()));
    for (Integer I = 0; I < Count(); ++I) Held.emplace_back(Get(I), GetObject(I));
    for (const auto& [S, Obj] : Held) AddObject(S, Obj);
    return;
  }
  for (Integer I = 0; I < Strings->Count(); ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TStrings::Assign(TPersistent* Source) {
  if (Source == this) return;  // clearing first would lose what it copies
  // A source that is not a string list is left to TPersistent. From a string list come the
  // separator, quote and delimiter, then the strings with their objects; the line break and the
  // strict delimiter setting stay as they are here.
  auto* From = dynamic_cast<TStrings*>(Source);
  if (!From) return TPersistent::Assign(Source);
  TUpdateScope Update(*this);
  Clear();
  FNameValueSeparator = From->FNameValueSeparator;
  FQuoteChar = From->FQuoteChar;
  FDelimiter = From->FDelimiter;
  AddStrings(From);
}

// SetUpdateState runs while the count is still zero. TStringList::Changing fires OnChanging only
// at zero, so counting first would silence the event.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

// The count drops before SetUpdateState(false), so that TStringList::Changed sees zero and reports
// the whole batch once. Each BeginUpdate needs its own EndUpdate; with two open, the first
// EndUpdate reports nothing.
void TStrings::EndUpdate() {
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

// Compares the exact bytes, not through CompareStrings: "A" and "a" differ here even in a list
// that ignores case. Objects play no part.
bool TStrings::Equals(TStrings* Strings) {
  Integer N = GetCount();
  if (N != Strings->GetCount()) return false;
  for (Integer I = 0; I < N; ++I)
    if (Get(I) != Strings->Get(I)) return false;
  return true;
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
  TUpdateScope Update(*this);
  // Copies of the first item are taken because the Put to Index1 overwrites it before Index2 is
  // written.
  AnsiString TempString = Get(Index1);
  TObject* TempObject = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, TempString);
  PutObject(Index2, TempObject);
}

Integer TStrings::IndexOf(std::string_view S) {
  for (Integer I = 0; I < GetCount(); ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

Integer TStrings::IndexOfName(std::string_view Name) {
  for (Integer I = 0; I < GetCount(); ++I) {
    AnsiString S = Get(I);
    size_t P = S.find(FNameValueSeparator);
    // The name ends at the first separator, so "a=b=c" has the name "a". A string without a
    // separator has no name and is passed over, while "=x" matches an empty name.
    if (P != AnsiString::npos && CompareStrings(std::string_view(S).substr(0, P), Name) == 0) return I;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const TObject* AObject) {
  for (Integer I = 0; I < GetCount(); ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

void TStrings::InsertObject(Integer Index, const AnsiString& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// NewIndex counts places after the removal: moving 0 to 2 in a, b, c leaves b, c and inserts at 2,
// giving b, c, a.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  TUpdateScope Update(*this);
  AnsiString TempString = Get(CurIndex);
  TObject* TempObject = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, TempString, TempObject);
}

// A list that stores no objects can leave this and PutObject alone: reads give null and writes are
// ignored.
TObject* TStrings::GetObject(Integer) { return nullptr; }

// Replaces by deleting and inserting at the same index. The object is fetched first because Delete
// removes it along with the string.
void TStrings::Put(Integer Index, const AnsiString& S) {
  TObject* TempObject = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, TempObject);
}

void TStrings::PutObject(Integer, TObject*) {}

void TStrings::DoSetCapacity(Integer) {}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(std::string_view S1, std::string_view S2) { return AnsiCompareText(S1, S2); }

AnsiString TStrings::ExtractName(std::string_view S) {
  size_t P = S.find(FNameValueSeparator);
  return P == std::string_view::npos ? AnsiString() : AnsiString(S.substr(0, P));
}

AnsiString TStrings::Names(Integer Index) { return ExtractName(Get(Index)); }

AnsiString TStrings::Values(std::string_view Name) {
  Integer I = IndexOfName(Name);
  return I < 0 ? AnsiString() : ValueFromIndex(I);
}

// A missing name first gets an empty string as its place, which Put then overwrites with the full
// text: "a" and "1" give "a=1".
void TStrings::SetValues(std::string_view Name, const AnsiString& Value) {
  Integer I = IndexOfName(Name);
  if (!Value.empty()) {
    if (I < 0) I = Add("");
    Put(I, AnsiString(Name) + FNameValueSeparator + Value);
  } else if (I >= 0) {
    Delete(I);
  }
}

AnsiString TStrings::ValueFromIndex(Integer Index) {
  // Negative indexes give an empty result, so a failed IndexOfName can be passed on unchecked.
  if (Index < 0) return {};
  AnsiString S = Get(Index);
  size_t P = S.find(FNameValueSeparator);
  // The value is what follows the first separator, later ones included: "a=b=c" gives "b=c".
  return P == AnsiString::npos ? AnsiString() : S.substr(P + 1);
}

void TStrings::SetValueFromIndex(Integer Index, const AnsiString& Value) {
  if (!Value.empty()) {
    // A new string has no name, so the value "x" with index -1 is stored as "=x".
    if (Index < 0) Index = Add("");
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

AnsiString TStrings::GetTextStr() {
  AnsiString Result;
  for (Integer I = 0; I < GetCount(); ++I) {
    Result += Get(I);
    // The last string gets a line break too. SetTextStr adds no empty string for a break at the
    // end, so the count survives the round trip.
    Result += FLineBreak;
  }
  return Result;
}

void TStrings::SetTextStr(std::string_view Value) {
  TUpdateScope Update(*this);
  Clear();
  // An empty line break cannot split anything and would never move P forward, so it is left to the
  // loop for CR and LF below.
  if (FLineBreak != sLineBreak && !FLineBreak.empty()) {
    for (size_t P = 0; P < Value.size();) {
      // Without a further break, find returns npos, which min cuts down to the end of the text.
      const size_t End = std::min(Value.find(FLineBreak, P), Value.size());
      Add(AnsiString(Value.substr(P, End - P)));
      P = End == Value.size() ? End : End + FLineBreak.size();
    }
    return;
  }
  size_t P = 0;
  while (P < Value.size()) {
    size_t Start = P;
    while (P < Value.size() && Value[P] != '\n' && Value[P] != '\r') ++P;
    Add(AnsiString(Value.substr(Start, P - Start)));
    // CR and then LF are each skipped at most once, so CR LF ends one line while LF CR ends two.
    // "a", CR LF, LF, "b" gives "a", an empty string and "b".
    if (P < Value.size() && Value[P] == '\r') ++P;
    if (P < Value.size() && Value[P] == '\n') ++P;
  }
}

AnsiString TStrings::DelimitedText() {
  Integer N = GetCount();
  // A single empty string would otherwise give the same empty text as a list without strings, so
  // it is written as two quote characters.
  if (N == 1 && Get(0).empty()) return AnsiString(2, FQuoteChar);
  AnsiString Result;
  for (Integer I = 0; I < N; ++I) {
    AnsiString S = Get(I);
    if (I) Result += FDelimiter;
    // An empty string among others needs no quotes: "a", "" and "b" give a,,b, and
    // SetDelimitedText reads the gap between the delimiters as an empty string.
    Result += NeedsQuotes(S, FDelimiter, FQuoteChar, FStrictDelimiter) ? AnsiQuotedStr(S, FQuoteChar) : S;
  }
  return Result;
}

void TStrings::SetDelimitedText(std::string_view Value) {
  Value = Value.substr(0, Value.find('\0'));  // the text ends at a zero byte, as a C string does
  // Blanks separate and are skipped, unless only the delimiter separates.
  auto IsBlank = [this](char C) { return !FStrictDelimiter && Byte(C) <= ' '; };
  TUpdateScope Update(*this);
  Clear();
  size_t P = 0, N = Value.size();
  while (P < N && IsBlank(Value[P])) ++P;
  while (P < N) {
    AnsiString S;
    if (Value[P] == FQuoteChar) {
      std::string_view Rest = Value.substr(P);
      S = AnsiExtractQuotedStr(Rest, FQuoteChar);
      // Rest now starts behind the quoted text, so its remaining length gives the new position in
      // Value.
      P = N - Rest.size();
    } else {
      size_t Start = P;
      while (P < N && !IsBlank(Value[P]) && Value[P] != FDelimiter) ++P;
      S = AnsiString(Value.substr(Start, P - Start));
    }
    Add(S);
    while (P < N && IsBlank(Value[P])) ++P;
    if (P < N && Value[P] == FDelimiter) {
      // A delimiter as the very last byte stands before one more empty string. The loop is about
      // to end and would not add it: "a," gives "a" and "".
      if (P + 1 == N) Add("");
      do ++P;
      while (P < N && IsBlank(Value[P]));
    }
  }
}

namespace {

/// Comma and double quote as delimiter and quote while the scope lasts.
class TCommaScope {
public:
  // The old characters are saved by the initializers, before the body replaces them.
  explicit TCommaScope(TStrings& Strings)
      : FStrings(Strings), FDelimiter(Strings.Delimiter()), FQuote(Strings.QuoteChar()) {
    Strings.SetDelimiter(',');
    Strings.SetQuoteChar('"');
  }
  // Runs on an exception as well, so a failed read or write of CommaText leaves the list with its
  // own delimiter and quote.
  ~TCommaScope() {
    FStrings.SetDelimiter(FDelimiter);
    FStrings.SetQuoteChar(FQuote);
  }

private:
  TStrings& FStrings;
  char FDelimiter, FQuote;
};

}  // namespace

// Only the delimiter and the quote are replaced; StrictDelimiter still decides how blanks are
// treated, here and in SetCommaText.
AnsiString TStrings::CommaText() {
  TCommaScope Comma(*this);
  return DelimitedText();
}

void TStrings::SetCommaText(std::string_view Value) {
  TCommaScope Comma(*this);
  SetDelimitedText(Value);
}

TStrings::TStrings() : FLineBreak(sLineBreak) {}

// Tells the adapter to let go of the list, since it may outlive it and would keep a pointer to
// freed memory.
TStrings::~TStrings() { SetStringsAdapter(nullptr); }

HRESULT TStrings::QueryInterface(const GUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

void* TStrings::InterfaceOf(const GUID& IID) {
  // The cast matters: IStreamPersist is a second base with its own address inside the object, and
  // a plain this turned into void* would point at the wrong table of methods.
  if (IID == IStreamPersist::IID || IID == IInterface::IID) return static_cast<IStreamPersist*>(this);
  return TPersistent::InterfaceOf(IID);
}

void TStrings::SetStringsAdapter(IStringsAdapter* Value) {
  // The old adapter is told while FAdapter still holds it, before the assignment can drop the last
  // reference.
  if (FAdapter) FAdapter->ReleaseStrings();
  FAdapter = Value;
  if (FAdapter) FAdapter->ReferenceStrings(this);
}

void TStrings::LoadFromStream(TStream* Stream) {
  TUpdateScope Update(*this);
  AnsiString S(size_t(Stream->Size() - Stream->Position()), '\0');
  // The text is cut to the bytes really read. A negative result counts as zero, since as a size_t
  // it would become a huge length.
  S.resize(size_t(std::max(Stream->Read(S.data(), Integer(S.size())), 0)));
  SetTextStr(DecodeText(S));  // UTF-8 with or without a byte-order mark, or Windows-1252
}

void TStrings::LoadFromFile(const AnsiString& FileName) {
  // Only a regular file is read: a FIFO would keep the load waiting for a writer for ever.
  TStringStream Stream(ReadFileOrRaise(FileName));
  LoadFromStream(&Stream);
}

void TStrings::SaveToStream(TStream* Stream) {
  AnsiString S = GetTextStr();
  Stream->WriteBuffer(S.data(), Integer(S.size()));
}

void TStrings::SaveToFile(const AnsiString& FileName) {
  TFileStream Stream(FileName, fmCreate);
  SaveToStream(&Stream);
}

// The strings are stored only when they differ from the ancestor's, or, without an ancestor, when
// there are any. An ancestor that is not a string list counts as different. Objects are not
// written.
void TStrings::DefineProperties(TFiler* Filer) {
  bool HasData;
  if (Filer->Ancestor()) {
    auto* Ancestor = dynamic_cast<TStrings*>(Filer->Ancestor());
    HasData = !Ancestor || !Equals(Ancestor);
  } else {
    HasData = GetCount() > 0;
  }
  Filer->DefineProperty(
      "Strings",
      [this](TReader* Reader) {
        Reader->ReadListBegin();
        TUpdateScope Update(*this);
        Clear();
        while (!Reader->EndOfList()) Add(Reader->ReadString());
        Reader->ReadListEnd();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (Integer I = 0; I < GetCount(); ++I) Writer->WriteString(Get(I));
        Writer->WriteListEnd();
      },
      HasData);
}

// ---------------------------------------------------------------------------------------
// TStringList

TStringList::TStringItem TStringList::TStringItem::Make(std::string_view S, TObject* AObject) {
  TStringItem Item{};
  Item.FObject = AObject;
  // Up to 22 bytes fit, with the count in the last byte. Item starts zeroed, so unused bytes have
  // a fixed value.
  if (S.size() <= ShortMax) {
    std::memcpy(Item.FText, S.data(), S.size());
    Item.FText[23] = char(S.size());
  } else {
    char* Data = new char[S.size()];
    std::memcpy(Data, S.data(), S.size());
    size_t Size = S.size();
    // Address and size are copied as bytes into the text field. With 8-byte pointers a 30-byte
    // string has its address in bytes 0 to 7, its size in 8 to 15 and LongMark in 23, which Text
    // tells from a count because it exceeds ShortMax.
    std::memcpy(Item.FText, &Data, sizeof Data);
    std::memcpy(Item.FText + sizeof Data, &Size, sizeof Size);
    Item.FText[23] = char(LongMark);
  }
  return Item;
}

// The item keeps its old address afterwards, so the caller must drop or overwrite it at once; a
// second Release would free the block twice.
void TStringList::TStringItem::Release() noexcept {
  if (Byte(FText[23]) == LongMark) delete[] Text().data();
}

// The handlers go first so that none runs on a list being destroyed. The vector frees its array
// but not the blocks of long strings, hence ReleaseAll.
TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  ReleaseAll();
}

void TStringList::ReleaseAll() noexcept {
  for (TStringItem& Item : FList) Item.Release();
}

void TStringList::CheckIndex(Integer Index) {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

// Called after each change even during an update, when only the event is held back. Descendants
// can rely on that, as THashedStringList does.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

Integer TStringList::Add(const AnsiString& S) { return AddObject(S, nullptr); }

Integer TStringList::AddObject(const AnsiString& S, TObject* AObject) {
  Integer Result = GetCount();
  // In a sorted list Find replaces Result with the place of S, found or not; an unsorted list
  // keeps the count and appends. With dupIgnore the existing index is returned and AObject is not
  // stored. With dupAccept the new item goes in at the place found.
  if (FSorted && Find(S, Result)) {
    if (FDuplicates == dupIgnore) return Result;
    if (FDuplicates == dupError) Error("String list does not allow duplicates", 0);
  }
  // InsertItem is called directly because InsertObject refuses sorted lists.
  InsertItem(Result, S, AObject);
  return Result;
}

void TStringList::Clear() {
  // An already empty list raises no events.
  if (FList.empty()) return;
  Changing();
  ReleaseAll();
  FList.clear();
  Changed();
}

void TStringList::Delete(Integer Index) {
  CheckIndex(Index);
  Changing();
  FList[size_t(Index)].Release();
  FList.erase(FList.begin() + Index);
  Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  // Whole items trade places, objects included, so long strings move without being copied.
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
  Changed();
}

bool TStringList::Find(std::string_view S, Integer& Index) {
  // The search relies on the items being in CompareStrings order, so AddObject and IndexOf call it
  // only when FSorted is set.
  return FindSorted(
      GetCount(), FDuplicates, [&](Integer I) { return CompareStrings(FList[size_t(I)].Text(), S); }, Index);
}

AnsiString TStringList::Get(Integer Index) {
  CheckIndex(Index);
  return AnsiString(FList[size_t(Index)].Text());
}

TObject* TStringList::GetObject(Integer Index) {
  CheckIndex(Index);
  return FList[size_t(Index)].FObject;
}

Integer TStringList::IndexOf(std::string_view S) {
  if (!FSorted) {
    for (Integer I = 0; I < GetCount(); ++I)
      if (CompareStrings(FList[size_t(I)].Text(), S) == 0) return I;
    return -1;
  }
  Integer Result;
  return Find(S, Result) ? Result : -1;
}

void TStringList::Insert(Integer Index, const AnsiString& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const AnsiString& S, TObject* AObject) {
  // A place chosen by the caller could break the order that Find depends on.
  if (FSorted) Error(SSortedListError, 0);
  // Unlike CheckIndex this accepts an index equal to the count, which appends.
  if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(Integer Index, const AnsiString& S, TObject* AObject) {
  Changing();
  TStringItem Item = TStringItem::Make(S, AObject);
  try {
    // Growing the array can throw. The item is not in the list yet, so nothing else would free its
    // block.
    FList.insert(FList.begin() + Index, Item);
  } catch (...) {
    Item.Release();
    throw;
  }
  Changed();
}

void TStringList::Put(Integer Index, const AnsiString& S) {
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  TStringItem& Item = FList[size_t(Index)];
  // The new item is built before the old one is released: if its allocation throws, the list still
  // holds the old string intact. The object is carried over.
  TStringItem New = TStringItem::Make(S, Item.FObject);
  Item.Release();
  Item = New;
  Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[size_t(Index)].FObject = AObject;
  Changed();
}

void TStringList::DoSetCapacity(Integer NewCapacity) {
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) Error("List capacity out of bounds (%d)", NewCapacity);
  // A capacity not above the present one asks the vector to shrink to its count, not to
  // NewCapacity: with 3 items and room for 100, asking for 50 aims at 3. The vector may ignore the
  // request.
  if (size_t(NewCapacity) > FList.capacity()) FList.reserve(size_t(NewCapacity));
  else FList.shrink_to_fit();
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating) Changing();
  else Changed();
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) {
  int Result;
  // Plain ASCII is settled without decoding. Otherwise both strings are compared again from the
  // start by the slower functions, so the two ways must agree on the order.
  if (CompareAscii(S1, S2, FCaseSensitive, Result)) return Result;
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

template <class TCompare>
void TStringList::SortItems(TCompare Compare) {
  // A list marked sorted is left alone, so CustomSort cannot disturb the order that Find needs.
  if (FSorted || GetCount() < 2) return;
  Changing();
  // The sort works on indexes, and Compare gets the places items hold at that moment. Swapping
  // moves plain bytes, so no string is allocated or freed.
  QuickSortIndexes(0, GetCount() - 1, Compare,
                   [this](Integer I, Integer J) { std::swap(FList[size_t(I)], FList[size_t(J)]); });
  Changed();
}

void TStringList::Sort() {
  SortItems([this](Integer I, Integer J) { return CompareStrings(FList[size_t(I)].Text(), FList[size_t(J)].Text()); });
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
  SortItems([this, Compare](Integer I, Integer J) { return Compare(this, I, J); });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sort must run before FSorted is set, because SortItems returns at once on a sorted list.
  // Switching off keeps the present order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // Turning Sorted off and on forces a new sort; SetSorted(true) alone would see no change and
    // return. FCaseSensitive is already set, so the sort uses the new rule.
    SetSorted(false);
    SetSorted(true);
  }
}

// ---------------------------------------------------------------------------------------
// THashedStringList

struct THashedStringList::THashes {
  bool ValuesValid = false;
  bool NamesValid = false;
  // The settings the tables were built with. Changing the separator, or the case rule of an
  // unsorted list, does not call Changed, so the searches compare these with the current settings.
  bool CaseSensitive = false;
  char Separator = '=';
  std::unordered_map<std::string, Integer> Values;
  std::unordered_map<std::string, Integer> Names;
};

namespace {

/// What equal strings have in common: themselves, or their capitals when case does not count.
std::string HashKey(std::string_view S, bool CaseSensitive) {
  if (CaseSensitive) return std::string(S);
  std::string Key(S);
  for (char& C : Key) {
    // One byte beyond ASCII sends the whole string through AnsiUpperCase, starting from S and not
    // from the partly converted Key.
    if (Byte(C) >= 0x80) return AnsiUpperCase(S);
    if (C >= 'a' && C <= 'z') C = char(C - 32);
  }
  return Key;
}

}  // namespace

THashedStringList::THashedStringList() : FHashes(std::make_unique<THashes>()) {}

// Defined here, where THashes is complete, because unique_ptr needs the full type to delete it.
THashedStringList::~THashedStringList() = default;

// The flags are cleared before the inherited call, so a search made from OnChange rebuilds its
// table. The tables themselves are emptied only at the next rebuild.
void THashedStringList::Changed() {
  FHashes->ValuesValid = false;
  FHashes->NamesValid = false;
  TStringList::Changed();
}

Integer THashedStringList::IndexOf(std::string_view S) {
  THashes& H = *FHashes;
  bool Case = CaseSensitive();
  auto Key = [Case](std::string_view K) { return HashKey(K, Case); };
  if (!H.ValuesValid || H.CaseSensitive != Case) {
    H.Values.clear();
    // emplace leaves an existing key alone, so among equal strings the lowest index is kept, as in
    // a search from the start.
    for (Integer I = 0; I < GetCount(); ++I) H.Values.emplace(Key(Item(I)), I);
    H.ValuesValid = true;
    H.CaseSensitive = Case;
    // Both tables share one CaseSensitive field. Having just updated it, this drops the names
    // table, which could otherwise pass as built under the new rule.
    H.NamesValid = false;
  }
  auto It = H.Values.find(Key(S));
  if (It == H.Values.end()) return -1;
  if (CompareStrings(Item(It->second), S) == 0) return It->second;
  return TStringList::IndexOf(S);  // the hash folds letters unlike CompareStrings: ask the list
}

Integer THashedStringList::IndexOfName(std::string_view Name) {
  THashes& H = *FHashes;
  bool Case = CaseSensitive();
  char Sep = NameValueSeparator();
  auto Key = [Case](std::string_view K) { return HashKey(K, Case); };
  if (!H.NamesValid || H.CaseSensitive != Case || H.Separator != Sep) {
    H.Names.clear();
    for (Integer I = 0; I < GetCount(); ++I) {
      std::string_view S = Item(I);
      size_t P = S.find(Sep);
      // The first string with a name wins: "a=1" and "a=2" both have the key for "a", which keeps
      // the index of "a=1".
      if (P != std::string_view::npos) H.Names.emplace(Key(S.substr(0, P)), I);
    }
    H.NamesValid = true;
    H.CaseSensitive = Case;
    H.Separator = Sep;
    // The values table is dropped for the same reason as the names table in IndexOf: the shared
    // CaseSensitive now describes this one.
    H.ValuesValid = false;
  }
  auto It = H.Names.find(Key(Name));
  if (It == H.Names.end()) return -1;
  std::string_view S = Item(It->second);
  // A shared key is not yet a match, so the name is checked with CompareStrings; if that
  // disagrees, the inherited search goes through the strings one by one.
  if (CompareStrings(S.substr(0, S.find(Sep)), Name) == 0) return It->second;
  return TStringList::IndexOfName(Name);
}

}  // namespace qw
