#include "editor/CodeHints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "base/InterfaceList.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "editor/CodeHintsTokenizer.h"
#include "editor/UniCrossInfo.h"

namespace qw {

using namespace crossinfo;

QW_CLASS_IMPL(TCodeHints, "CodeHints")
QW_CLASS_IMPL(TUniCodeHints, "UniCodeHints")

namespace {

AnsiString Narrow(const WideString& S) { return WideToUtf8(S); }

AnsiString NameOf(ISymbolInfo* Symbol) {
  WideString Name;
  return Symbol && Symbol->SafeGetName(&Name) == S_OK ? Narrow(Name) : AnsiString();
}

ComPtr<ISymbolRefInfo> RefAt(IInterfaceList* List, Integer Index) {
  ComPtr<ISymbolRefInfo> Ref;
  Supports(List->Get(Index).Get(), Ref);
  return Ref;
}

ComPtr<ISymbolRefInfo> NewRef(ISymbolInfo* Symbol, IModuleInfo* Module) {
  auto* R = new TSymbolRefInfo;
  ComPtr<ISymbolRefInfo> Ref(R);
  R->SetSymbol(Symbol);
  R->SetModule(Module);
  return Ref;
}

bool IsBlankText(std::string_view S) { return S.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

AnsiString EscapeHintRtf(std::string_view S) {
  AnsiString R;
  R.reserve(S.size());
  for (char C : S) {
    if (C == '\\' || C == '{' || C == '}') R += '\\';
    R += C;
  }
  return R;
}

namespace {

// What the list puts before the kind word of a class's routine or variable.
constexpr std::string_view cClassPrefix = "class ";

// The colours of the kinds in the completion list (R, G, B).
constexpr unsigned char cKindColors[10][3] = {
    {0, 0, 0}, {128, 128, 128}, {0, 128, 128}, {128, 0, 0}, {0, 0, 128},
    {0, 0, 0}, {0, 255, 0},     {128, 0, 128}, {0, 0, 128}, {0, 0, 0},
};

// The colour mark of each kind, made once: the list marks every row with one.
const AnsiString& ColorMark(Integer Kind) {
  static const auto Marks = [] {
    std::array<AnsiString, std::size(cKindColors)> M;
    for (size_t K = 0; K < M.size(); ++K) {
      const auto& C = cKindColors[K];
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "%02X%02X%02X", C[2], C[1], C[0]);
      M[K] = AnsiString(1, cHintColor) + Buf;
    }
    return M;
  }();
  return Marks[size_t(Kind)];
}

// What a row of Kind starts with, up to its name: the kind's word in its colour (after Prefix),
// a tab and the start of the bold name.
AnsiString RowHead(std::string_view Prefix, Integer Kind, const AnsiString& Word) {
  AnsiString Head;
  if (!Prefix.empty() || !Word.empty()) {
    Head += ColorMark(Kind);
    Head += Prefix;
    Head += Word;
    Head += cHintReset;
  }
  Head += '\t';
  Head += cHintBold;
  return Head;
}

// Appends a row as listed: its head, its name in bold (up to the first character that is no
// identifier's), then the rest of its declaration.
void AppendRow(const AnsiString& Head, std::string_view Rest, AnsiString& Out) {
  size_t N = 0;
  while (N < Rest.size() && IsHintIdentChar(Rest[N])) ++N;
  Out += Head;
  Out += Rest.substr(0, N);
  Out += cHintReset;
  Out += Rest.substr(N);
}

/// Removes entries whose descriptions are the same as a later entry's (Same compares them).
template <class Same>
void DropRepeatedDescriptions(IInterfaceList* List, Same&& SameDescription) {
  std::vector<AnsiString> Descriptions;
  for (Integer I = 0; I < List->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> R = RefAt(List, I);
    ComPtr<ISymbolInfo> S = R ? R->GetSymbol() : ComPtr<ISymbolInfo>();
    Descriptions.push_back(S ? Narrow(S->GetDescription()) : AnsiString());
  }
  for (Integer I = Integer(Descriptions.size()) - 1; I >= 1; --I)
    for (Integer J = I - 1; J >= 0; --J)
      if (SameDescription(Descriptions[size_t(J)], Descriptions[size_t(I)])) {
        List->Delete(J);
        Descriptions.erase(Descriptions.begin() + J);
        --I;
      }
}

}  // namespace

// ---- TCodeHints

void TCodeHints::AppendLocation(ISymbolRefInfo* Ref, AnsiString& Text) {
  ComPtr<IModuleInfo> M = Ref ? Ref->GetModule() : ComPtr<IModuleInfo>();
  if (!M) return;
  AnsiString Name = Narrow(M->GetName());
  if (Name.empty()) return;
  ComPtr<ISymbolInfo> S = Ref->GetSymbol();
  Integer Line = S ? S->GetPosition().Y : -1;
  Text += "\r\n" + ExtractFileName(Name) + " (" + std::to_string(Line + 1) + ")";
}

// ---- TUniCodeHints

// A row of the completion list. Its three texts lie one after another in the text of the source
// that read it (the inserted text only when it is not the matched one, the matched one only when
// the declaration does not start with it); rows sit side by side. The row as listed is made only
// when it is shown: the head of its kind (its source's), then its declaration after the kind
// words.
struct TCompletionRow {
  const char* Text = nullptr;  // the row's texts, set once its source is read whole
  const AnsiString* Head = nullptr;
  uint32_t From = 0;           // where they start in the source's text
  uint32_t MatchLen = 0;
  uint32_t InsertLen : 31 = 0;
  uint32_t OwnInsert : 1 = 0;  // the inserted text follows the matched one (else it is that one)
  uint32_t RestLen : 31 = 0;
  uint32_t RestFirst : 1 = 0;  // the declaration comes first and starts with the matched text
  // Insert's first 16 bytes in upper case, big-endian, zero-padded: most rows are ordered by
  // these alone.
  uint64_t Order[2] = {0, 0};
  // The hash of the row as listed, as rows are told apart (letter case folded unless the
  // language keeps it): of its head and its rest, which make the listed text.
  size_t Key = 0;

  /// What a typed prefix is compared with.
  std::string_view Match() const { return {Text, MatchLen}; }
  /// What choosing the row inserts.
  std::string_view Insert() const { return {OwnInsert ? Text + MatchLen : Text, InsertLen}; }
  /// The declaration after its kind words.
  std::string_view Rest() const {
    return {RestFirst ? Text : Text + MatchLen + (OwnInsert ? InsertLen : 0), RestLen};
  }
  /// Appends the row as listed; rows listed alike are listed once.
  void AppendDisplay(AnsiString& Out) const { AppendRow(*Head, Rest(), Out); }
  AnsiString Display() const {
    AnsiString Out;
    AppendDisplay(Out);
    return Out;
  }
};

// A completion list: its rows in order, and the sources that keep them.
struct TCompletionRowList {
  std::vector<std::shared_ptr<const void>> Keep;
  std::vector<const TCompletionRow*> Rows;
};

namespace {

using TRows = std::vector<TCompletionRow>;

// Eight bytes of S from From on (zeros past its end), as they lie in memory.
uint64_t EightBytes(std::string_view S, size_t From) {
  uint64_t X = 0;
  // A word is one load (a call of memcpy for a few bytes costs more than the rest of a row): the
  // last bytes of a text of eight or more are the high end of the word that ends with it.
  if (From + 8 <= S.size()) {
    std::memcpy(&X, S.data() + From, 8);
  } else if (From < S.size()) {
    const size_t Left = S.size() - From;
    if (S.size() >= 8) {
      std::memcpy(&X, S.data() + S.size() - 8, 8);
      X >>= 8 * (8 - Left);
    } else {
      for (size_t I = 0; I < Left; ++I) X |= uint64_t(static_cast<unsigned char>(S[From + I])) << (8 * I);
    }
  }
  return X;
}

// Eight bytes with their ASCII small letters made capitals.
uint64_t FoldEight(uint64_t X) {
  constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  // The high bit of each byte from 'a' to 'z' (bytes of 0x80 and above are no letters).
  const uint64_t Low = X & ~Highs;
  const uint64_t Lower = (Low + (0x80 - 'a') * Ones) & ~(Low + (0x80 - 'z' - 1) * Ones) & ~X & Highs;
  return X ^ (Lower >> 2);
}

// A hash of S, eight bytes at a time; with Folded, ASCII letters hash as their capitals.
size_t HashText(std::string_view S, bool Folded) {
  uint64_t H = 14695981039346656037ull ^ S.size();
  for (size_t I = 0; I < S.size(); I += 8) {
    uint64_t X = EightBytes(S, I);
    if (Folded) X = FoldEight(X);
    H = (H ^ X) * 0x9E3779B97F4A7C15ull;
    H ^= H >> 29;
  }
  // Every byte reaches the low bits, which pick a row's place in a table.
  H ^= H >> 33;
  H *= 0xFF51AFD7ED558CCDull;
  H ^= H >> 33;
  return size_t(H);
}

void PrepareRow(TCompletionRow& Row) {
  // Big-endian, so that the numbers compare as the bytes do.
  static_assert(std::endian::native == std::endian::little);
  Row.Order[0] = __builtin_bswap64(FoldEight(EightBytes(Row.Insert(), 0)));
  Row.Order[1] = __builtin_bswap64(FoldEight(EightBytes(Row.Insert(), 8)));
}

// The list's order: by what a row inserts, letter case ignored, capitals first where names
// differ in letter case only.
bool RowBefore(const TCompletionRow* A, const TCompletionRow* B) {
  if (A->Order[0] != B->Order[0]) return A->Order[0] < B->Order[0];
  if (A->Order[1] != B->Order[1]) return A->Order[1] < B->Order[1];
  const std::string_view X = A->Insert(), Y = B->Insert();
  int Order = X.size() <= 16 && Y.size() <= 16 ? 0 : CompareNames(X, Y);
  return Order != 0 ? Order < 0 : X < Y;
}

// Rows are listed alike when their heads and their rests are alike: a head holds no identifier
// after its last control character and the name ends at the first character that is no
// identifier's, so the listed texts cannot be alike otherwise.
bool SameDisplay(const TCompletionRow* A, const TCompletionRow* B, bool Folded) {
  auto Same = [Folded](std::string_view X, std::string_view Y) { return Folded ? SameText(X, Y) : X == Y; };
  return A->Key == B->Key && (A->Head == B->Head || Same(*A->Head, *B->Head)) && Same(A->Rest(), B->Rest());
}

// The set of rows listed so far, by their listed text: one flat table, open addressing.
class TSeenRows {
public:
  TSeenRows(size_t Expected, bool Folded) : FFolded(Folded) {
    size_t N = 16;
    while (N < Expected + Expected / 2) N <<= 1;
    FSlots.assign(N, TSlot{});
    FMask = N - 1;
  }
  /// False when a row listed alike was added before.
  bool Add(const TCompletionRow* Row) {
    for (size_t I = Row->Key & FMask;; I = (I + 1) & FMask) {
      TSlot& Slot = FSlots[I];
      if (!Slot.Row) {
        Slot = {Row->Key, Row};
        return true;
      }
      if (Slot.Key == Row->Key && SameDisplay(Slot.Row, Row, FFolded)) return false;
    }
  }

private:
  // The key beside the row: a probe passes other rows without reading them.
  struct TSlot {
    size_t Key = 0;
    const TCompletionRow* Row = nullptr;
  };
  std::vector<TSlot> FSlots;
  size_t FMask;
  bool FFolded;
};

// The rows of one source made ready to be merged into a list: each row once (the first of those
// listed alike), in the list's order; the rows stay where they are.
std::vector<const TCompletionRow*> SortRows(TRows& Rows, bool Folded) {
  for (TCompletionRow& Row : Rows) PrepareRow(Row);
  std::vector<const TCompletionRow*> Kept;
  Kept.reserve(Rows.size());
  TSeenRows Seen(Rows.size(), Folded);
  for (const TCompletionRow& Row : Rows)
    if (Seen.Add(&Row)) Kept.push_back(&Row);
  std::stable_sort(Kept.begin(), Kept.end(), RowBefore);
  return Kept;
}

}  // namespace

// The rows of one source (a module, the registered names) read and sorted once, kept with it.
struct TUniCodeHints::TSourceRows {
  AnsiString Text;  // the rows' texts
  AnsiString Name, Description;  // while the rows are read: a symbol's texts
  bool HasWords = false;  // while the rows are read: the language's kind words are read
  bool Folded = false;    // rows listed alike compared without letter case
  // The head of each kind (see TUniCodeHints::FRowHeads) and its hash.
  std::vector<AnsiString> Heads;
  std::vector<size_t> HeadKeys;
  TRows Rows;
  std::vector<const TCompletionRow*> Sorted;  // each row once, in the list's order
};

struct TUniCodeHints::TCompletionCache {
  // What the last list was made of (held, so that no other object takes an address meanwhile),
  // and its rows in order.
  ComPtr<IStructInfo> Struct;
  ComPtr<IRoutineInfo> Routine;
  std::vector<ComPtr<IModuleInfo>> Modules;
  std::vector<std::shared_ptr<TSourceRows>> Sources;
  std::shared_ptr<TSourceRows> OwnRows;  // the rows of the structure or the routine the list was made for
  std::shared_ptr<const TCompletionRowList> List;
  // The rows of List that the last typed letters kept: a letter more looks at these only.
  std::shared_ptr<const TCompletionRowList> Narrowed;
  AnsiString NarrowedBy;
};


TUniCodeHints::TUniCodeHints(TStrings* ALines, TEasyEditSource* ASource) : TCodeHints(ALines, ASource) {
  ResetParamHint();
}

TUniCodeHints::~TUniCodeHints() = default;

bool TUniCodeHints::IsOneOf(std::string_view Text, std::string_view List) {
  if (Text.empty()) return false;
  for (size_t From = 0;;) {
    size_t To = List.find(cAltSeparator, From);
    if (List.substr(From, To == std::string_view::npos ? std::string_view::npos : To - From) == Text) return true;
    if (To == std::string_view::npos) return false;
    From = To + 1;
  }
}

bool TUniCodeHints::SameIdent(std::string_view A, std::string_view B) {
  return CaseSensitive() ? A == B : SameText(A, B);
}

AnsiString TUniCodeHints::KindWord(Integer Index) {
  if (Index >= 0 && Index <= 9) return KindWordRef(Index);
  TUniCrossRefInfo* Info = GetCrossInfo();
  return Info ? Info->GetKeyword(Index) : AnsiString();
}

const AnsiString& TUniCodeHints::KindWordRef(Integer Index) {
  static const AnsiString None;
  return ReadKindWords() ? FKindWords[size_t(Index)] : None;
}

bool TUniCodeHints::ReadKindWords() {
  TUniCrossRefInfo* Info = GetCrossInfo();
  if (!Info) return false;
  if (Info != FKindWordsOf) {
    FKindWords.clear();
    for (Integer K = 0; K <= 9; ++K) FKindWords.push_back(Info->GetKeyword(K));
    FKindWordMax = 0;
    FKindWordLengths = 0;
    for (const AnsiString& Word : FKindWords)
      if (!Word.empty()) {
        FKindWordMax = std::max(FKindWordMax, Word.size());
        FKindWordLengths |= Word.size() < 64 ? uint64_t(1) << Word.size() : ~uint64_t(0);
      }
    FKindWordsOf = Info;
    // What a row of each kind starts with, up to its name (without and with "class ").
    FRowHeads.clear();
    for (std::string_view Prefix : {std::string_view(), std::string_view(cClassPrefix)})
      for (Integer K = 0; K <= 9; ++K) FRowHeads.push_back(RowHead(Prefix, K, FKindWords[size_t(K)]));
  }
  return true;
}

void TUniCodeHints::ResetParamHint() {
  HintNamePos = {-1, -1};
  HintChainStart = {-1, -1};
  HintParamIndex = -1;
}

Integer TUniCodeHints::ClassifyTypedChar(char Ch) {
  const AnsiString S(1, Ch);
  if (S == OpenParen() || S == ArgSeparator()) return 1;
  if (IsOneOf(S, MemberSeparators())) return 2;
  return 0;
}

bool TUniCodeHints::IsDelimiter(char Ch) { return !IsHintIdentChar(Ch); }

bool TUniCodeHints::NeedsParentheses(const AnsiString& DisplayText, bool& HasParams) {
  (void)DisplayText;
  HasParams = false;
  return false;
}

// ---- Words and declarations

void TUniCodeHints::GetWordAt(TPoint& Pos, AnsiString& Word) {
  Word.clear();
  if (Pos.X < 0) {
    Pos.X = 0;
    return;
  }
  AnsiString L = Pos.Y >= 0 && Pos.Y < Lines->Count() ? Lines->Strings(Pos.Y) : AnsiString();
  if (Pos.X >= Integer(L.size())) return;
  size_t End = size_t(Pos.X);
  while (End < L.size() && IsHintIdentChar(L[End])) ++End;
  Word = L.substr(size_t(Pos.X), End - size_t(Pos.X));
  while (Pos.X > 0 && IsHintIdentChar(L[size_t(Pos.X - 1)])) {
    --Pos.X;
    Word.insert(Word.begin(), L[size_t(Pos.X)]);
  }
}

ComPtr<ISymbolRefInfo> TUniCodeHints::FindSymbolRef(const AnsiString& Name, const TPoint& Pos) {
  TUniCrossRefInfo* Info = GetCrossInfo();
  if (!Info) return {};
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  ComPtr<IModuleInfo> M = Info->GetModuleInfo(FileName);
  if (ComPtr<IRoutineInfo> R = M ? M->FindRoutineAt(Pos) : ComPtr<IRoutineInfo>())
    Info->FindSymbols(Utf8ToWide(NameOf(R.Get()) + "." + Name), Found.Get());
  if (Found->GetCount() == 0) Info->FindSymbols(Utf8ToWide(Name), Found.Get());
  return Found->GetCount() ? RefAt(Found.Get(), 0) : ComPtr<ISymbolRefInfo>();
}

ComPtr<ISymbolInfo> TUniCodeHints::FindMember(ISymbolInfo* Struct, const AnsiString& Name) {
  ComPtr<IStructInfo> S;
  if (!Struct || !Supports(Struct, S)) return {};
  for (Integer I = 0, N = S->GetCount(); I < N; ++I) {
    ComPtr<ISymbolInfo> Member = S->GetItem(I);
    if (Member && SameIdent(NameOf(Member.Get()), Name)) return Member;
  }
  return {};
}

ComPtr<ISymbolRefInfo> TUniCodeHints::ResolveTypeNamed(const AnsiString& TypeName, bool ByOwnName, Integer Depth) {
  TUniCrossRefInfo* Info = GetCrossInfo();
  // An alias chain that runs in a circle ends here.
  if (!Info || TypeName.empty() || Depth > 32) return {};
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  if (ByOwnName) Info->FindRegisteredType(TypeName, Found.Get(), true);
  else Info->FindSymbols(Utf8ToWide(TypeName), Found.Get());
  for (Integer I = 0; I < Found->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> Ref = RefAt(Found.Get(), I);
    ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
    ComPtr<IStructInfo> Struct;
    if (!S || !Supports(S, Struct)) continue;
    if (Struct->GetCount() > 0) return Ref;
    AnsiString Alias = Narrow(S->GetTypeName());
    if (Alias != TypeName)
      if (ComPtr<ISymbolRefInfo> R = ResolveTypeNamed(Alias, ByOwnName, Depth + 1)) return R;
  }
  return {};
}

ComPtr<ISymbolRefInfo> TUniCodeHints::ResolveSymbolType(ISymbolInfo* Symbol) {
  if (!Symbol) return {};
  AnsiString T = Narrow(Symbol->GetTypeName());
  bool ByOwnName = T.empty();
  if (ByOwnName) T = NameOf(Symbol);
  return ResolveTypeNamed(T, ByOwnName, 0);
}

ComPtr<ISymbolRefInfo> TUniCodeHints::ResolveChain(const TPoint& Pos, const std::vector<AnsiString>& Names,
                                                   bool ResolveType) {
  if (Names.empty()) return {};
  ComPtr<ISymbolRefInfo> Ref = FindSymbolRef(Names[0], Pos);
  if (!Ref) return {};
  auto Structured = [](ISymbolRefInfo* R) {
    ComPtr<ISymbolInfo> S = R->GetSymbol();
    return S && Supports(S, IStructInfo::IID);
  };
  if ((Names.size() > 1 || ResolveType) && !Structured(Ref.Get())) {
    Ref = ResolveSymbolType(Ref->GetSymbol().Get());
    if (!Ref) return {};
  }
  if (Names.size() == 1) return Ref;
  for (size_t I = 1; I + 1 < Names.size(); ++I) {
    Ref = ResolveSymbolType(FindMember(Ref->GetSymbol().Get(), Names[I]).Get());
    if (!Ref) return {};
  }
  ComPtr<ISymbolInfo> Last = FindMember(Ref->GetSymbol().Get(), Names.back());
  if (!Last) return {};
  if (ResolveType) return ResolveSymbolType(Last.Get());
  return NewRef(Last.Get(), Ref->GetModule().Get());
}

void TUniCodeHints::ParseExpressionAt(const TPoint& Pos, bool ResolveType, ComPtr<ISymbolRefInfo>& Ref,
                                      AnsiString& LastPart, bool SplitLast) {
  std::vector<AnsiString> Names;
  TBackTokenizer T(this, Pos);
  T.Scan(Names, MemberSeparators(), SplitLast, ResolveType, true);
  LastPart.clear();
  if (SplitLast && !Names.empty()) {
    LastPart = Trim(Names.back());
    Names.pop_back();
  }
  Ref = Names.empty() ? ComPtr<ISymbolRefInfo>() : ResolveChain(Pos, Names, ResolveType);
}

void TUniCodeHints::BeginCompletion() {
  // A declaration just written (a component the designer placed, a field typed) is listed: the
  // file's text as it stands is parsed now, not when code insight's timer comes.
  if (TUniCrossRefInfo* Info = GetCrossInfo()) Info->ParseLatestText(FileName);
}

void TUniCodeHints::ResolveCompletionContext(bool Explicit, const TPoint& Pos, ComPtr<ISymbolRefInfo>& Ref,
                                             AnsiString& Prefix) {
  ParseExpressionAt(Pos, true, Ref, Prefix, Explicit);
}

void TUniCodeHints::FindDeclarations(const AnsiString& Name, const TPoint& Pos, IInterfaceList* Candidates) {
  TUniCrossRefInfo* Info = GetCrossInfo();
  if (!Info) return;
  ComPtr<IModuleInfo> M = Info->GetModuleInfo(FileName);
  ComPtr<IRoutineInfo> R = M ? M->FindRoutineAt(Pos) : ComPtr<IRoutineInfo>();
  const AnsiString Scoped = R ? NameOf(R.Get()) + "." + Name : AnsiString();
  if (M) {
    if (R) M->FindSymbols(Utf8ToWide(Scoped), Candidates);
    if (Candidates->GetCount() == 0) M->FindSymbols(Utf8ToWide(Name), Candidates);
  }
  if (Candidates->GetCount() == 0 && R) Info->FindSymbols(Utf8ToWide(Scoped), Candidates);
  if (Candidates->GetCount() == 0) Info->FindSymbols(Utf8ToWide(Name), Candidates);
  DropRepeatedDescriptions(Candidates, [this](const AnsiString& A, const AnsiString& B) { return SameIdent(A, B); });
  // A name on the line of its own declaration is that declaration: no hint.
  for (Integer I = 0; I < Candidates->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> Ref = RefAt(Candidates, I);
    ComPtr<IModuleInfo> DM = Ref ? Ref->GetModule() : ComPtr<IModuleInfo>();
    ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
    if (DM && S && S->GetPosition().Y == Pos.Y && SameText(Narrow(DM->GetName()), FileName)) {
      Candidates->Clear();
      return;
    }
  }
}

Integer TUniCodeHints::FindDeclaration(const AnsiString& Name, const TPoint& Pos, IInterfaceList* Candidates) {
  Candidates->Clear();
  ComPtr<ISymbolRefInfo> Ref;
  AnsiString LastPart;
  ParseExpressionAt(Pos, false, Ref, LastPart, false);
  ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
  if (S && Supports(S, IStructInfo::IID)) {
    Candidates->Add(Ref.Get());
    return 2;
  }
  FindDeclarations(Name, Pos, Candidates);
  return Candidates->GetCount() ? 2 : 1;
}

// ---- The completion list

bool TUniCodeHints::PrefixMatches(std::string_view Name, const AnsiString& Prefix) {
  return Prefix.empty() || (Name.size() >= Prefix.size() && SameText(Name.substr(0, Prefix.size()), Prefix));
}

void TUniCodeHints::FormatKindItem(const AnsiString& Prefix, Integer Kind, AnsiString& Text, const AnsiString& Rest) {
  FormatKindItem(std::string_view(Prefix), Kind, Text, std::string_view(Rest));
}

void TUniCodeHints::FormatKindItem(std::string_view Prefix, Integer Kind, AnsiString& Text, std::string_view Rest) {
  Text.clear();
  AppendKindItem(Prefix, Kind, Text, Rest, ReadKindWords());
}

void TUniCodeHints::AppendKindItem(std::string_view Prefix, Integer Kind, AnsiString& Out, std::string_view Rest,
                                   bool HasWords) {
  // The list formats tens of thousands of rows at once, each starting with one of the heads made
  // once per kind.
  static const AnsiString None;
  AnsiString Made;
  const bool Kept = (Prefix.empty() || Prefix == cClassPrefix) && !FRowHeads.empty();
  if (!Kept) Made = RowHead(Prefix, Kind, HasWords ? FKindWords[size_t(Kind)] : None);
  const AnsiString& Head = Kept ? FRowHeads[size_t(Kind) + (Prefix.empty() ? 0 : 10)] : Made;
  AppendRow(Head, Rest, Out);
}

void TUniCodeHints::FormatListItem(const AnsiString& Description, AnsiString& Text) {
  Text.clear();
  AppendListItem(Description, Text);
}

void TUniCodeHints::AppendListItem(std::string_view Description, AnsiString& Out) {
  const bool HasWords = ReadKindWords();
  std::string_view Rest;
  const Integer Head = ListItemHead(Description, HasWords, Rest);
  AppendKindItem(Head >= 10 ? cClassPrefix : std::string_view(), Head % 10, Out, Rest, HasWords);
}

Integer TUniCodeHints::ListItemHead(std::string_view Description, bool HasWords, std::string_view& Rest) {
  // The kind named by the first word (compared in lower case), and the text after that word.
  auto Split = [this, HasWords](std::string_view S, std::string_view& After) {
    if (!HasWords) return Integer(0);
    // Only a first word as long as a kind word can be one.
    const size_t Limit = std::min(S.size(), FKindWordMax + 1);
    size_t Blank = 0;
    while (Blank < Limit && S[Blank] != ' ') ++Blank;
    if (Blank == Limit && Limit < S.size()) return Integer(0);
    if (Blank < 64 && !(FKindWordLengths >> Blank & 1)) return Integer(0);
    std::string_view W = S.substr(0, Blank);
    After = Blank < S.size() ? S.substr(Blank + 1) : std::string_view();
    for (Integer K = 1; K <= 9; ++K) {
      const AnsiString& Word = FKindWords[size_t(K)];
      if (!Word.empty() && Word.size() == W.size() &&
          std::equal(W.begin(), W.end(), Word.begin(), [](char A, char B) { return (A >= 'A' && A <= 'Z' ? char(A + 32) : A) == B; }))
        return K;
    }
    return Integer(0);
  };
  const Integer K = Split(Description, Rest);
  if (K == 0) {
    Rest = Description;
    return 0;
  }
  if (K == kiClass) {
    std::string_view Rest2;
    if (const Integer K2 = Split(Rest, Rest2); K2 != 0) {
      Rest = Rest2;
      return 10 + K2;
    }
  }
  return K;
}

void TUniCodeHints::AddCompletionItem(std::string_view Match, std::string_view Name, std::string_view Description) {
  // The row's texts go to the end of its source's text, the inserted one only where it differs.
  // Only the declaration after its kind words is kept: the row as listed is made when shown. It
  // mostly starts with the name, which is then not kept twice.
  AnsiString& Text = FRows->Text;
  TCompletionRow Row;
  Row.From = uint32_t(Text.size());
  Row.MatchLen = uint32_t(Match.size());
  Row.InsertLen = uint32_t(Name.size()) & 0x7FFFFFFF;
  Row.OwnInsert = Name != Match;
  std::string_view Rest;
  const Integer Head = ListItemHead(Description, FRows->HasWords, Rest);
  Row.Head = &FRows->Heads[size_t(Head)];
  Row.RestLen = uint32_t(Rest.size()) & 0x7FFFFFFF;
  Row.RestFirst = !Row.OwnInsert && Rest.starts_with(Match);
  if (!Row.RestFirst) {
    Text += Match;
    if (Row.OwnInsert) Text += Name;
  }
  Text += Rest;
  Row.Key = HashText(Rest, FRows->Folded) ^ FRows->HeadKeys[size_t(Head)];
  FRows->Rows.push_back(Row);
}

void TUniCodeHints::AddSymbolItem(ISymbolInfo* Symbol) {
  if (!Symbol) return;
  // The texts are copied to the rows' own text: the same two strings serve every symbol.
  AnsiString &N = FRows->Name, &D = FRows->Description;
  Symbol->GetListTexts(N, D);
  AddCompletionItem(N, N, IsBlankText(D) ? std::string_view(N) : std::string_view(D));
}

std::shared_ptr<TUniCodeHints::TSourceRows> TUniCodeHints::ReadRows(size_t Expected, const std::function<void()>& Read) {
  auto Source = std::make_shared<TSourceRows>();
  Source->Rows.reserve(Expected);
  Source->Text.reserve(Expected * 64);
  Source->HasWords = ReadKindWords();
  Source->Folded = !CaseSensitive();
  // The heads AppendKindItem starts rows with (kind words read or none).
  if (!FRowHeads.empty()) Source->Heads = FRowHeads;
  else
    for (std::string_view Prefix : {std::string_view(), std::string_view(cClassPrefix)})
      for (Integer K = 0; K <= 9; ++K) Source->Heads.push_back(RowHead(Prefix, K, AnsiString()));
  for (const AnsiString& Head : Source->Heads) Source->HeadKeys.push_back(std::rotl(HashText(Head, Source->Folded), 17));
  FRows = Source.get();
  struct TDone {
    TUniCodeHints* H;
    ~TDone() { H->FRows = nullptr; }
  } Done{this};
  Read();
  Source->Name = AnsiString();
  Source->Description = AnsiString();
  for (TCompletionRow& Row : Source->Rows) Row.Text = Source->Text.data() + Row.From;
  Source->Sorted = SortRows(Source->Rows, Source->Folded);
  return Source;
}

std::shared_ptr<TUniCodeHints::TSourceRows> TUniCodeHints::ModuleRows(IModuleInfo* Module) {
  // Kept with the module for the hints of this class (whose words and colours they carry); a
  // module parsed again is a new module.
  auto* Keeper = dynamic_cast<TModuleInfo*>(Module);
  const void* Key = &typeid(*this);
  if (Keeper)
    if (auto Kept = std::static_pointer_cast<TSourceRows>(Keeper->Derived.Find(Key))) return Kept;
  auto Rows = ReadRows(size_t(Module->GetCount()), [&] {
    for (Integer I = 0, N = Module->GetCount(); I < N; ++I) AddSymbolItem(Module->GetItem(I).Get());
  });
  if (Keeper) Keeper->Derived.Set(Key, Rows);
  return Rows;
}

std::shared_ptr<TUniCodeHints::TSourceRows> TUniCodeHints::GlobalRows(TUniCrossRefInfo* Info) {
  // Read once for the language, straight from the registries (asking them registers whatever
  // waits to be registered first): registered names stay as registered.
  const void* Key = &typeid(*this);
  if (auto Kept = std::static_pointer_cast<TSourceRows>(Info->Derived.Find(Key))) return Kept;
  struct TReader : TUniCrossRefInfo::TGlobalNameVisitor {
    TUniCodeHints* Hints;
    AnsiString Name, Listed;
    explicit TReader(TUniCodeHints* H) : Hints(H) {}
    void Expect(size_t Count) override {
      Hints->FRows->Rows.reserve(Count);
      Hints->FRows->Text.reserve(Count * 48);
    }
    void Visit(std::string_view N, std::string_view Text) override {
      Name.assign(N);
      Hints->MapGlobalName(Name, Listed);
      Hints->AddCompletionItem(Name, Listed, IsBlankText(Text) ? std::string_view(Name) : Text);
    }
  } Reader(this);
  auto Rows = ReadRows(0, [&] { Info->VisitGlobalNames(Reader); });
  Info->Derived.Set(Key, Rows);
  return Rows;
}

void TUniCodeHints::FillCompletionList(ISymbolRefInfo* Ref, const AnsiString& Prefix, TStrings* InsertTexts,
                                       TStrings* DisplayTexts) {
  InsertTexts->Clear();
  DisplayTexts->Clear();
  if (!FCompletion) FCompletion = std::make_shared<TCompletionCache>();
  TCompletionCache& C = *FCompletion;

  // Where the rows come from: the members of a structure, or what is visible at the caret (the
  // routine there, the units of the project, the registered names).
  ComPtr<IStructInfo> Struct;
  ComPtr<IRoutineInfo> Routine;
  std::vector<ComPtr<IModuleInfo>> Modules;
  TUniCrossRefInfo* Info = nullptr;
  if (Ref) {
    ComPtr<ISymbolInfo> S = Ref->GetSymbol();
    if (!S || !Supports(S, Struct)) return;
  } else {
    Info = GetCrossInfo();
    if (!Info) return;
    if (ComPtr<IModuleInfo> M = Info->GetModuleInfo(FileName)) Routine = M->FindRoutineAt(CaretPos);
    TUnit* Own = Info->FindUnit(FileName);
    const WideString Project = Own ? Own->ProjectPath : WideString();
    for (Integer U = 0; U < Info->GetUnitCount(); ++U) {
      TUnit* Unit = Info->GetUnit(U);
      if (!WideSameText(Unit->ProjectPath, Project)) continue;
      if (ComPtr<IModuleInfo> UM = Info->GetModuleInfo(Unit->FileName())) Modules.push_back(std::move(UM));
    }
  }
  std::vector<std::shared_ptr<TSourceRows>> Sources;
  if (Info) {
    Sources.reserve(Modules.size() + 1);
    for (const ComPtr<IModuleInfo>& UM : Modules) Sources.push_back(ModuleRows(UM.Get()));
    Sources.push_back(GlobalRows(Info));
  }

  if (!C.List || C.Struct != Struct || C.Routine != Routine || C.Modules != Modules || C.Sources != Sources) {
    C.List = nullptr;
    C.Narrowed = nullptr;
    C.Struct = Struct;
    C.Routine = Routine;
    C.Modules = std::move(Modules);
    C.Sources = std::move(Sources);
    if (Struct)
      C.OwnRows = ReadRows(size_t(Struct->GetCount()), [&] {
        for (Integer I = 0, N = Struct->GetCount(); I < N; ++I) AddSymbolItem(Struct->GetItem(I).Get());
      });
    else
      C.OwnRows = ReadRows(0, [&] {
        if (!Routine) return;
        for (Integer I = 0, N = Routine->GetParamCount(); I < N; ++I) AddSymbolItem(Routine->GetParam(I).Get());
        ComPtr<ISymbolList> Items;
        if (Supports(Routine, Items))
          for (Integer I = 0, N = Items->GetCount(); I < N; ++I) AddSymbolItem(Items->GetItem(I).Get());
        // A language may list only the parameters as a routine's items (Pascal syntax): its
        // locals are listed all the same (those already added drop out as repeated rows).
        if (auto* Obj = dynamic_cast<TRoutineInfo*>(Routine.Get()))
          for (const ComPtr<ISymbolInfo>& Local : Obj->Locals()) AddSymbolItem(Local.Get());
      });
    auto List = std::make_shared<TCompletionRowList>();
    List->Keep.push_back(C.OwnRows);
    std::vector<const std::vector<const TCompletionRow*>*> Parts{&C.OwnRows->Sorted};
    for (const auto& Source : C.Sources) {
      Parts.push_back(&Source->Sorted);
      List->Keep.push_back(Source);
    }
    // Each row once (the first of those listed alike, sources in order); each source is in the
    // list's order already, so they are merged, pairs of neighbours at a time, keeping the
    // earlier source's row first among equals.
    size_t Total = 0;
    for (const auto* Rows : Parts) Total += Rows->size();
    TSeenRows Seen(Total, !CaseSensitive());
    std::vector<const TCompletionRow*> Kept;
    Kept.reserve(Total);
    std::vector<size_t> Runs{0};
    for (const auto* Rows : Parts) {
      for (const TCompletionRow* Row : *Rows)
        if (Seen.Add(Row)) Kept.push_back(Row);
      if (Kept.size() > Runs.back()) Runs.push_back(Kept.size());
    }
    std::vector<const TCompletionRow*> Merged(Kept.size());
    while (Runs.size() > 2) {
      std::vector<size_t> Next{0};
      for (size_t R = 0; R + 1 < Runs.size(); R += 2) {
        const size_t From = Runs[R], Mid = Runs[R + 1], To = R + 2 < Runs.size() ? Runs[R + 2] : Mid;
        std::merge(Kept.begin() + From, Kept.begin() + Mid, Kept.begin() + Mid, Kept.begin() + To,
                   Merged.begin() + From, RowBefore);
        Next.push_back(To);
      }
      Kept.swap(Merged);
      Runs = std::move(Next);
    }
    List->Rows = std::move(Kept);
    C.List = std::move(List);
  }

  // The rows the prefix keeps: those kept for the prefix's start when it was typed letter by
  // letter, else those of the whole list.
  std::shared_ptr<const TCompletionRowList> Shown = C.List;
  if (!Prefix.empty()) {
    const bool Narrows = C.Narrowed && PrefixMatches(Prefix, C.NarrowedBy);
    const TCompletionRowList& From = Narrows ? *C.Narrowed : *C.List;
    auto Kept = std::make_shared<TCompletionRowList>();
    Kept->Keep = C.List->Keep;
    for (const TCompletionRow* Row : From.Rows)
      if (PrefixMatches(Row->Match(), Prefix)) Kept->Rows.push_back(Row);
    C.Narrowed = Kept;
    C.NarrowedBy = Prefix;
    Shown = std::move(Kept);
  }

  // A list of the rows' own texts takes them as they are; any other gets copies.
  for (TStrings* Texts : {InsertTexts, DisplayTexts}) {
    if (auto* Own = dynamic_cast<TCompletionTexts*>(Texts)) {
      Own->FList = Shown;
      continue;
    }
    const bool Display = Texts == DisplayTexts;
    Texts->BeginUpdate();
    if (Texts->Capacity() < Integer(Shown->Rows.size())) Texts->SetCapacity(Integer(Shown->Rows.size()));
    for (const TCompletionRow* Row : Shown->Rows) Texts->Add(Display ? Row->Display() : AnsiString(Row->Insert()));
    Texts->EndUpdate();
  }
}

// ---- The texts of a completion list

QW_CLASS_IMPL(TCompletionTexts, "CodeHints")

TCompletionTexts::TCompletionTexts(bool Display) : FDisplay(Display) {}

TCompletionTexts::~TCompletionTexts() = default;

void TCompletionTexts::Clear() { FList = nullptr; }

void TCompletionTexts::Delete(Integer Index) { Error("A completion list cannot be edited", Index); }

void TCompletionTexts::Insert(Integer Index, const AnsiString&) { Error("A completion list cannot be edited", Index); }

std::string_view TCompletionTexts::Text(Integer Index) const {
  if (!FList || Index < 0 || size_t(Index) >= FList->Rows.size()) return {};
  const TCompletionRow* Row = FList->Rows[size_t(Index)];
  if (!FDisplay) return Row->Insert();
  FShown.clear();
  Row->AppendDisplay(FShown);
  return FShown;
}

AnsiString TCompletionTexts::Get(Integer Index) {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  return AnsiString(Text(Index));
}

Integer TCompletionTexts::GetCount() { return FList ? Integer(FList->Rows.size()) : 0; }

// ---- Parameter hints

void TUniCodeHints::FindRoutineCandidates(const AnsiString& Name, IInterfaceList* Candidates) {
  TUniCrossRefInfo* Info = GetCrossInfo();
  if (!Info) return;
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  Info->FindRoutines(Utf8ToWide(Name), Found.Get());
  DropRepeatedDescriptions(Found.Get(), [](const AnsiString& A, const AnsiString& B) { return A == B; });
  for (Integer I = Found->GetCount() - 1; I >= 0; --I) Candidates->Add(Found->Get(I).Get());
}

bool TUniCodeHints::FindCallAtCaret(const TPoint& Pos, IInterfaceList* Candidates, TPoint& NamePos, TPoint& ChainStart,
                                    Integer& ArgIndex) {
  std::vector<AnsiString> Names;
  TBackTokenizer T(this, Pos);
  T.StepBack();
  T.Scan(Names, OpenParen(), false, false, false);
  NamePos = T.NearNamePos;
  ChainStart = T.FarNamePos;
  ArgIndex = T.ParamIndex;
  if ((ChainStart.X < 0 && ChainStart.Y < 0) || Names.empty()) return false;
  FindRoutineCandidates(Names.back(), Candidates);
  if (Candidates->GetCount() == 0)
    if (ComPtr<ISymbolRefInfo> Ref = ResolveChain(Pos, Names, false)) Candidates->Add(Ref.Get());
  return Candidates->GetCount() > 0;
}

Integer TUniCodeHints::UpdateParamHint(const TPoint& Pos, IInterfaceList* Candidates, TPoint& HintPos) {
  Candidates->Clear();
  TPoint NamePos, ChainStart;
  Integer ArgIndex = 0;
  if (!FindCallAtCaret(Pos, Candidates, NamePos, ChainStart, ArgIndex)) return 1;
  auto Matches = [](Integer Stored, Integer Now) { return Stored < 0 || Stored == Now; };
  if (!Matches(HintChainStart.X, ChainStart.X) || !Matches(HintChainStart.Y, ChainStart.Y)) return 1;
  if (HintNamePos == NamePos && HintParamIndex == ArgIndex) return 0;
  HintNamePos = NamePos;
  HintChainStart = ChainStart;
  HintParamIndex = ArgIndex;
  HintPos = NamePos;
  return 2;
}

void TUniCodeHints::FormatRoutineHint(IRoutineInfo* Routine, const AnsiString& ParamText, AnsiString& Text) {
  // A language without result types (VBScript) tells its functions by the header's first word.
  AnsiString Header = Narrow(Routine->GetDescription());
  AnsiString First = LowerCase(Header.substr(0, Header.find(' ')));
  Integer Kind = Narrow(Routine->GetResultType()).empty() ? kiProcedure : kiFunction;
  if (!First.empty() && (First == KindWord(kiFunction) || First == KindWord(kiProcedure)))
    Kind = First == KindWord(kiFunction) ? kiFunction : kiProcedure;
  AnsiString H = KindWord(Kind);
  AnsiString Name = NameOf(Routine);
  H = H.empty() ? Name : H + " " + Name;
  if (!ParamText.empty()) Text = H + EscapeHintRtf(OpenParen()) + ParamText + EscapeHintRtf(CloseParen());
  else if (AddEmptyParentheses()) Text = H + EscapeHintRtf(OpenParen() + CloseParen());
  else Text = H;
}

void TUniCodeHints::GetRoutineHint(IRoutineInfo* Routine, const AnsiString& BoldOn, AnsiString& Text,
                                   const AnsiString& BoldOff) {
  const AnsiString Sep = EscapeHintRtf(HintParamSeparator()) + " ";
  AnsiString P;
  for (Integer I = 0, N = Routine->GetParamCount(); I < N; ++I) {
    if (!P.empty()) P += Sep;
    ComPtr<IParameterInfo> Param = Routine->GetParam(I);
    AnsiString D = Param ? EscapeHintRtf(Narrow(Param->GetDescription())) : AnsiString();
    P += I == HintParamIndex - 1 ? BoldOn + D + BoldOff : D;
  }
  FormatRoutineHint(Routine, P, Text);
}

void TUniCodeHints::GetSymbolHint(ISymbolRefInfo* Ref, const AnsiString& BoldOn, AnsiString& Text,
                                  const AnsiString& BoldOff) {
  Text.clear();
  ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
  if (!S) return;
  ComPtr<IRoutineInfo> R;
  if (Supports(S, R)) GetRoutineHint(R.Get(), BoldOn, Text, BoldOff);
  else Text = NameOf(S.Get());
  AppendLocation(Ref, Text);
}

}  // namespace qw
