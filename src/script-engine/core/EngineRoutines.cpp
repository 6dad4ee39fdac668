/*
 * Supplies free functions for text matching and editing, hexadecimal coding, type name lookup,
 * simple stream output, component naming and dialog layout. Many hand their result back through a
 * reference parameter, and the search and edit routines count string positions from 1, with 0
 * meaning not found. Larger routines build on smaller ones: RemoveCharsOf fills a set with
 * MakeCharSet and passes it to RemoveChars, and MakeUniqueName tries candidates through
 * IsNameFree. HexEncode and HexDecode are a pair that must agree on the zero separators. The one
 * piece of changeable shared state is ComponentDisplayTextHook, which takes over
 * GetComponentDisplayText when set.
 */
#include "script-engine/core/EngineRoutines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Collection.h"
#include "base/Component.h"
#include "base/Dispatch.h"
#include "base/Exceptions.h"
#include "base/Lists.h"
#include "base/Streams.h"
#include "base/Format.h"
#include "base/Guid.h"
#include "base/Strings.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

// Changes only a to z, whatever the locale, so bytes of multi-byte characters pass unaltered.
constexpr char UpAscii(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }

}  // namespace

// --- Matching and searching ------------------------------------------------------------------

// Greedy matching with one backtracking point, the last star: linear in the usual case and
// never exponential, whatever the mask.
bool WildcardMatch(std::string_view Text, std::string_view Mask, bool CaseSensitive) {
  auto Same = [CaseSensitive](char M, char T) { return CaseSensitive ? M == T : UpAscii(M) == UpAscii(T); };
  size_t T = 0, M = 0;
  size_t StarMask = std::string_view::npos, StarText = 0;
  while (T < Text.size()) {
    // Tested before the literal comparison, so a star in the mask is always a wildcard, even where
    // the text has a star too.
    if (M < Mask.size() && Mask[M] == '*') {
      // The star first matches nothing. The mask position after it and the current text position
      // are kept as the place to return to.
      StarMask = ++M;
      StarText = T;
    } else if (M < Mask.size() && (Mask[M] == '?' || Same(Mask[M], Text[T]))) {
      ++M;
      ++T;
    } else if (StarMask != std::string_view::npos) {
      // Lets the last star swallow one more character and tries again from there. With text
      // "abcbd" and mask "a*bd", the first "b" fits but "c" is not "d"; the star then takes "b"
      // and "c", and "bd" matches. Earlier stars never need another try.
      M = StarMask;
      T = ++StarText;
    } else {
      return false;
    }
  }
  while (M < Mask.size() && Mask[M] == '*') ++M;
  // The text is used up, so only trailing stars may remain in the mask. An empty mask therefore
  // matches only empty text.
  return M == Mask.size();
}

Integer BackPos(std::string_view SubStr, std::string_view S, Integer StartPos) {
  // The size check also keeps the unsigned subtraction below from wrapping.
  if (SubStr.empty() || S.empty() || S.size() < SubStr.size()) return 0;
  Integer Last = static_cast<Integer>(S.size() - SubStr.size()) + 1;
  // StartPos is the highest position where a match may begin, cut down to the last one that fits.
  // Looking for "bc" in "abcabc" gives 5 from StartPos 5 or more, but 2 from StartPos 4.
  for (Integer P = std::min(StartPos, Last); P >= 1; --P)
    if (S.substr(static_cast<size_t>(P - 1), SubStr.size()) == SubStr) return P;
  return 0;
}

Integer PosFrom(std::string_view SubStr, std::string_view S, Integer StartPos) {
  if (SubStr.empty() || S.empty()) return 0;
  return PosEx(SubStr, S, StartPos);
}

bool IsInStringArray(std::string_view S, std::initializer_list<std::string_view> Items) {
  return std::any_of(Items.begin(), Items.end(), [&](std::string_view Item) { return AnsiSameText(S, Item); });
}

bool IsInStringArray(std::string_view S, std::span<const AnsiString> Items) {
  return std::any_of(Items.begin(), Items.end(), [&](const AnsiString& Item) { return AnsiSameText(S, Item); });
}

// --- String edits ------------------------------------------------------------------------------

void AssignStr(AnsiString& Dest, std::string_view S) { Dest.assign(S); }

// Returns the address of the caller's own string, not of a new one, so the pointer is valid only
// as long as S is.
AnsiString* AppendString(AnsiString& S, std::string_view Suffix) {
  S += Suffix;
  return &S;
}

AnsiString Spaces(Integer Count) { return StringOfChar(' ', Count); }

// Only the length of OldText counts; its content is not compared with S. Index 3 in "abcdef" with
// old text "cd" and new text "X" gives "abXef".
void ReplaceAt(AnsiString& S, Integer Index, std::string_view OldText, std::string_view NewText) {
  Delete(S, Index, static_cast<Integer>(OldText.size()));
  Insert(NewText, S, Index);
}

void DequoteString(std::string_view S, AnsiChar Quote, AnsiString& Result) {
  // The outer quotes go only as a pair; a single quote character on its own is kept.
  if (S.size() >= 2 && S.front() == Quote && S.back() == Quote) S = S.substr(1, S.size() - 2);
  Result.assign(S);
  // From the end down to the second character: of two quotes in a row the later one goes.
  for (size_t I = Result.size(); I-- > 1;) {
    if (Result[I] == Quote && Result[I - 1] == Quote) {
      Result.erase(I, 1);
      // Steps over the quote that was kept, so that it is not paired again with the one before it.
      // Four quotes in a row thus become two, not one.
      --I;
    }
  }
}

// Gives the part between the first and second dot: "a.b.c" and "a.b" both yield "b". Text without
// a dot is returned whole.
void ExtractMiddlePart(std::string_view S, AnsiString& Result) {
  size_t Dot = S.find('.');
  if (Dot != std::string_view::npos) {
    S.remove_prefix(Dot + 1);
    S = S.substr(0, S.find('.'));
  }
  Result.assign(S);
}

// Reads a length byte and that many characters, and moves the caller's pointer past both: a length
// of 3 advances P by 4. Nothing marks the end of the data, so P must point at a complete string.
void ReadShortStringAt(const Byte*& P, AnsiString& S) {
  Byte Length = *P++;
  S.assign(reinterpret_cast<const char*>(P), Length);
  P += Length;
}

void MakeCharSet(const TSysCharSet& Base, std::string_view Chars, bool CaseSensitive, TSysCharSet& Set) {
  // Replaces whatever Set held before; the characters are added to the base, not to the old
  // content.
  Set = Base;
  for (char C : Chars) {
    Set.Include(C);
    if (!CaseSensitive) {
      Set.Include(UpAscii(C));
      Set.Include(C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C);
    }
  }
}

void RemoveChars(const TSysCharSet& Set, std::string_view S, AnsiString& Result) {
  // Built apart from Result, because S may be a view of that very string.
  AnsiString R;
  R.reserve(S.size());
  for (char C : S)
    if (!Set.Contains(C)) R += C;
  Result = std::move(R);
}

void RemoveCharsOf(std::string_view Chars, std::string_view S, bool CaseSensitive, AnsiString& Result) {
  TSysCharSet Set;
  MakeCharSet(TSysCharSet(), Chars, CaseSensitive, Set);
  RemoveChars(Set, S, Result);
}

void HexEncode(const void* Data, Integer Count, AnsiString& Text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  const Byte* Bytes = static_cast<const Byte*>(Data);
  Text.clear();
  // Two digits per byte, a separator per full 32 bytes and the final zero: 40 bytes need 80 + 1 +
  // 1 = 82 characters.
  Text.reserve(static_cast<size_t>(std::max(Count, 0)) * 2 + static_cast<size_t>(std::max(Count, 0)) / 32 + 1);
  for (Integer I = 0; I < Count; ++I) {
    Text += Digits[Bytes[I] >> 4];
    Text += Digits[Bytes[I] & 15];
    if ((I + 1) % 32 == 0) Text += '\0';
  }
  // Written even after a separator, so 32 bytes end in two zeros, and a Count of 0 yields a single
  // zero.
  Text += '\0';
}

// Accepts digits of either case and skips zeros between pairs, so it takes HexEncode's text with
// or without its separators. Bytes are written as they are decoded, so those before a bad pair are
// already in the stream when the error is raised.
void HexDecode(std::string_view Text, TStream& Stream) {
  auto Digit = [](char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
  };
  for (size_t I = 0; I < Text.size();) {
    if (Text[I] == '\0') {
      ++I;
      continue;
    }
    std::string_view Pair = Text.substr(I, 2);
    // A lone digit at the end, or a zero in the middle of a pair, counts as invalid.
    int Hi = Digit(Pair[0]), Lo = Pair.size() > 1 ? Digit(Pair[1]) : -1;
    if (Hi < 0 || Lo < 0) throw EConvertError("'%s' is not a valid integer value", {"$" + AnsiString(Pair)});
    Byte B = static_cast<Byte>(Hi * 16 + Lo);
    Stream.WriteBuffer(&B, 1);
    I += 2;
  }
}

void BoolToText(bool Value, AnsiString& Text) { Text = Value ? "True" : "False"; }

// --- Conversions -------------------------------------------------------------------------------

WideString StringToBSTR(std::string_view S) { return Utf8ToWide(S); }
// The input is read as UTF-8, exactly as in StringToBSTR, and not in a local code page.
WideString AnsiToBSTR(std::string_view S) { return Utf8ToWide(S); }

void StringToCLSID(std::string_view S, GUID& Result) { Result = StringToGUID(S); }

void CLSIDToString(const GUID& Id, AnsiString& S) { S = GUIDToString(Id); }

void VarTypeToPascalTypeName(Integer VarType, AnsiString& Name) {
  static constexpr const char* Names[] = {
      "TColor",  // -1
      "",          "",        "Smallint", "Longint",  "Single",  "Double",  "Currency",  "TDateTime",
      "PWideChar", "Pointer", "Integer",  "WordBool", "Variant", "Pointer", "PWideChar", "",
      "ShortInt",  "Byte",    "Word",     "Cardinal", "Variant", "Variant", "Integer",   "Cardinal",
      "Variant",   "HResult", "Pointer",  "Variant",  "Variant", "Variant", "PChar",     "PWideChar",
  };
  static_assert(std::size(Names) == 33);
  // The table starts at type -1, hence the shift by one: type 3 reads entry 4, "Longint". Types
  // outside -1 to 31, such as those with the array flag set, give an empty name.
  Name = VarType >= -1 && VarType <= 31 ? Names[VarType + 1] : "";
}

Integer FloatTypeSize(Integer FloatType) {
  static constexpr Integer Sizes[] = {4, 8, 10, 8, 8};
  return FloatType >= 0 && FloatType < 5 ? Sizes[FloatType] : 0;
}

// --- Numbers, pointers and calls ----------------------------------------------------------------

Integer MaxOfIntArray(std::span<const Integer> Values) {
  // For an empty span max_element returns the end iterator, which must not be dereferenced.
  if (Values.empty()) throw ERangeError("Range check error");
  return *std::max_element(Values.begin(), Values.end());
}

void OrderPair(Integer& A, Integer& B) {
  if (B < A) std::swap(A, B);
}

void SwapPointers(void*& A, void*& B) { std::swap(A, B); }

void AllocZeroed(void*& P, size_t Size) {
  // At least one byte is requested, since calloc may return null for size 0 and that would be
  // taken for lack of memory. The old value of P is overwritten without being freed, and the block
  // has to be released with free.
  P = std::calloc(Size ? Size : 1, 1);
  if (!P) throw EOutOfMemory("Out of memory");
}

void CallWithSelf(void* Data, void (*Code)(void* Self)) { Code(Data); }

// --- Streams -------------------------------------------------------------------------------------

void StreamWriteShortString(TStream& Stream, std::string_view S) {
  // The length has to fit in one byte, so text of 300 bytes is cut to 255. ReadShortStringAt reads
  // this same layout.
  Byte Length = static_cast<Byte>(std::min<size_t>(S.size(), 255));
  Stream.WriteBuffer(&Length, 1);
  Stream.WriteBuffer(S.data(), Length);
}

void StreamWriteInteger(TStream& Stream, Integer Value) {
  Byte Bytes[4];
  // Shifting the value out byte by byte puts the low byte first on any host: 0x01020304 is written
  // as 04 03 02 01.
  for (int I = 0; I < 4; ++I) Bytes[I] = static_cast<Byte>(static_cast<Cardinal>(Value) >> (8 * I));
  Stream.WriteBuffer(Bytes, 4);
}

void StreamWriteWord(TStream& Stream, Word Value) {
  Byte Bytes[2] = {static_cast<Byte>(Value), static_cast<Byte>(Value >> 8)};
  Stream.WriteBuffer(Bytes, 2);
}

// --- Components and the user interface -----------------------------------------------------------

std::function<AnsiString(TPersistent* Obj, std::string_view Name)> ComponentDisplayTextHook;

void GetNamePathOf(TPersistent* Obj, AnsiString& S) { S = Obj ? Obj->GetNamePath() : ""; }

void GetComponentDisplayText(TPersistent* Obj, std::string_view Name, AnsiString& Result) {
  // The hook replaces the default text entirely and is asked even when Obj is null.
  if (ComponentDisplayTextHook) {
    Result = ComponentDisplayTextHook(Obj, Name);
    return;
  }
  Result.clear();
  if (!Obj) return;
  AnsiString Shown(Name);
  // A name from the caller wins over the object's name path. "Button1" on a TButton gives
  // "Button1: TButton", and if both names are empty the result is empty.
  if (Shown.empty()) GetNamePathOf(Obj, Shown);
  if (!Shown.empty()) Result = Shown + ": " + Obj->ClassName();
}

bool IsNameFree(TComponent* Component, std::string_view Name) {
  // Searches what Component owns and then what each owner up the chain owns, so a name used by a
  // sibling or at an outer level also counts as taken.
  for (TComponent* C = Component; C; C = C->Owner())
    if (C->FindComponent(Name)) return false;
  return true;
}

void MakeUniqueName(TComponent* Component, std::string_view Base, AnsiString& Name) {
  // Counts up from 1 to the first free number: with Button1 and Button2 taken, the base "Button"
  // gives Button3. Without a component to check against, number 1 is accepted at once.
  for (Integer N = 1;; ++N) {
    Name = AnsiString(Base) + IntToStr(N);
    if (!Component || IsNameFree(Component, Name)) return;
  }
}

void ForEachComponentName(TComponent* Owner, TComponent* Root, TClass AClass,
                          const std::function<void(const AnsiString& Name)>& Callback) {
  if (!Owner) return;
  for (Integer I = 0; I < Owner->ComponentCount(); ++I) {
    TComponent* C = Owner->Components(I);
    // Unnamed components are skipped, as there would be no name to report.
    if (C->Name().empty() || !C->InheritsFrom(AClass)) continue;
    // Components owned by Root are reported bare, others with their owner's name in front, such as
    // "Form2.Timer1".
    Callback(Owner == Root ? C->Name() : Owner->Name() + "." + C->Name());
  }
}

void ForEachComponentNameInList(TList* Owners, TComponent* Root, TClass AClass,
                                const std::function<void(const AnsiString& Name)>& Callback) {
  // The list holds untyped pointers, so its entries must be TComponent pointers. A null entry is
  // harmless, because ForEachComponentName returns at once for it.
  for (Integer I = 0; I < Owners->Count(); ++I)
    ForEachComponentName(static_cast<TComponent*>(Owners->Get(I)), Root, AClass, Callback);
}

void GetDisplayNameOf(TCollectionItem* Item, AnsiString& S) { S = Item ? Item->DisplayName() : ""; }

void SetDisplayNameOf(TCollectionItem* Item, std::string_view S) { Item->SetDisplayName(AnsiString(S)); }

// The interface reference is released on return, so the plain pointer handed back does not keep
// the object alive.
TObject* ObjectOfInterface(TObject* Obj) {
  ComPtr<IDCObjectProvider> Provider;
  if (!Obj || !Supports(Obj, Provider)) return nullptr;
  return Provider->GetObject();
}

bool ObjectOfInterfaceIs(TObject* Obj, TClass AClass, TObject*& Result) {
  TObject* Found = ObjectOfInterface(Obj);
  // Result is written in every case, so after a failure the caller sees null and not an old value.
  Result = Found && Found->InheritsFrom(AClass) ? Found : nullptr;
  return Result != nullptr;
}

bool IsWindowsNT() { return true; }

HRESULT SetDispatchProperty(IDispatch* Disp, Integer DispID, const Variant& Value) {
  Variant Arg = Value;
  // COM requires the new value of a property put to be passed as an argument named
  // DISPID_PROPERTYPUT.
  DISPID Named = DISPID_PROPERTYPUT;
  DISPPARAMS Params;
  Params.Args = &Arg;
  Params.ArgCount = 1;
  Params.NamedArgs = &Named;
  Params.NamedArgCount = 1;
  // An object value is set by reference, every other value by plain assignment.
  Word Flags = VarType(Value) == varDispatch ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
  return Disp->Invoke(DispID, GUID_NULL, 0, Flags, Params, nullptr, nullptr, nullptr);
}

namespace {
const char* const SOKButton = "OK";
const char* const SCancelButton = "Cancel";
const char* const SHelpButton = "&Help";
}  // namespace

void SetupDialogButtons(TButton* OK, TButton* Cancel, TButton* Help) {
  OK->SetCaption(SOKButton);
  Cancel->SetCaption(SCancelButton);
  Help->SetCaption(SHelpButton);
  Help->SetVisible(false);
  // Saved first because Cancel moves before OK takes its place. With the buttons at 10, 90 and
  // 170, OK ends at 90 and Cancel at 170, the place of the hidden Help button.
  const Integer CancelLeft = Cancel->Left();
  Cancel->SetLeft(Help->Left());
  OK->SetLeft(CancelLeft);
}

}  // namespace qw
