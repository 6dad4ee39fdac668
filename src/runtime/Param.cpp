/*
 * Parameter texts are cut into lists of items, searched, converted to typed values, changed and
 * joined back into text. Parsing hands each NAME=VALUE pair to SetState_AddParameter, and the
 * typed getters all end in Find before they convert what it returns. The free lookups share one
 * parsed list behind a mutex, so an item of that list may be used only while the lock is held. The
 * rewriting routines parse into a local list instead, change it there and write the whole text
 * back at the end.
 */
#include "runtime/Param.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/NameMap.h"
#include "base/Strings.h"
#include "runtime/Numbers.h"
#include "runtime/StrUtils.h"
#include "runtime/Startup.h"

namespace qw {

QW_CLASS_IMPL(TParameter, "Rt_Param")
QW_CLASS_IMPL(TParameterList, "Rt_Param")

namespace {

/// Drops the control characters (not the blanks) at both ends.
std::string_view WithoutControlEnds(std::string_view S) {
  while (!S.empty() && Byte(S.front()) < 32) S.remove_prefix(1);
  while (!S.empty() && Byte(S.back()) < 32) S.remove_suffix(1);
  return S;
}

/// The name rule: equal after dropping control ends, ASCII letters without regard to case.
bool NamesMatch(std::string_view A, std::string_view B) {
  // Only bytes below 32 were dropped, so a blank at either end still takes part in the comparison.
  return SameName(WithoutControlEnds(A), WithoutControlEnds(B));
}

std::string_view ZeroTerminated(const AnsiChar* Text) { return Text ? std::string_view(Text) : std::string_view(); }

/// The text held by a caller's buffer of Size bytes, never read past its end.
std::string_view BufferText(const AnsiChar* Buffer, Integer Size) {
  // A buffer without an ending zero gives all Size bytes, because strnlen stops there.
  return Buffer && Size > 0 ? std::string_view(Buffer, strnlen(Buffer, size_t(Size))) : std::string_view();
}

/// Copies Text and its ending zero into Buffer when they fit.
bool CopyToBuffer(std::string_view Text, AnsiChar* Buffer, Integer Size) {
  // One byte is kept for the zero: with Size 4, "abc" fits and "abcd" does not. The test comes
  // before the first write, so a refused buffer is untouched, and SetState_Parameter relies on
  // that to keep the old text.
  if (!Buffer || Size <= 0 || Text.size() >= size_t(Size)) return false;
  std::memcpy(Buffer, Text.data(), Text.size());
  Buffer[Text.size()] = '\0';
  return true;
}

// One writable array serves every absent name in GetState_ParameterAsPChar, whose out parameter is
// a pointer to non-const characters.
AnsiChar EmptyText[1] = "";

}  // namespace

TParameter::TParameter(std::string_view AName, std::string_view AValue) : Name(AName), Value(Trim(AValue)) {}

// ---- TParameterList ---------------------------------------------------------------------------

void TParameterList::Parse(std::string_view Text) {
  // Clear frees the old items, so Text must not view a name or value held by this list.
  Clear();
  size_t ItemStart = 0, ValueStart = 0;
  bool InValue = false;
  std::string_view Name;
  // The loop runs one step past the end so that the last item is closed by the same branch as the
  // others. "A=1|B|C=x=y" gives A with "1" and C with "x=y": B never enters a value, and only the
  // first "=" of an item splits it.
  for (size_t I = 0; I <= Text.size(); ++I) {
    if (I == Text.size() || Text[I] == '|') {
      if (InValue) SetState_AddParameter(Name, Text.substr(ValueStart, I - ValueStart));
      ItemStart = I + 1;
      InValue = false;
    } else if (Text[I] == '=' && !InValue) {
      Name = Text.substr(ItemStart, I - ItemStart);
      ValueStart = I + 1;
      InValue = true;
    }
  }
}

void TParameterList::SetState(const AnsiChar* Text) { Parse(ZeroTerminated(Text)); }

void TParameterList::SetState_FromString(std::string_view Text) { Parse(TextBeforeZero(Text)); }

AnsiString TParameterList::GetState_ToString() const {
  AnsiString S;
  for (Integer I = 0; I < Count(); ++I) {
    const TParameter* P = Items(I);
    if (I) S += '|';
    S += P->Name;
    S += '=';
    // An empty value is written as one blank, so A without a value becomes "A= ". The trim in the
    // TParameter constructor makes it empty again when the text is parsed.
    S += P->Value.empty() ? std::string_view(" ") : std::string_view(P->Value);
  }
  return S;
}

bool TParameterList::GetState(AnsiChar* Buffer, Integer Size) const {
  if (!Buffer || Size <= 0) return false;
  // Emptying the buffer before the copy is what leaves it empty when the text does not fit.
  Buffer[0] = '\0';
  return CopyToBuffer(GetState_ToString(), Buffer, Size);
}

const TParameter* TParameterList::Find(std::string_view Name) const {
  for (Integer I = 0; I < Count(); ++I)
    if (NamesMatch(Items(I)->Name, Name)) return Items(I);
  return nullptr;
}

TParameter* TParameterList::GetState_ParameterByName(std::string_view Name) const {
  // The items themselves are not const, so the cast only takes off what Find added. SetInList
  // changes the value through this pointer.
  return const_cast<TParameter*>(Find(Name));
}

bool TParameterList::SetState_RemoveByName(std::string_view Name) {
  for (Integer I = 0; I < Count(); ++I)
    if (NamesMatch(Items(I)->Name, Name)) {
      // Deleting shifts the later items down, so the loop must end here; further items of the same
      // name stay.
      Delete(I);
      return true;
    }
  return false;
}

void TParameterList::SetState_AddParameter(std::string_view Name, std::string_view Value) {
  AnsiString Trimmed = Trim(Name);
  // The list takes ownership of the new item.
  if (!Trimmed.empty()) Add(new TParameter(Trimmed, Value));
}

void TParameterList::SetState_AddParameterAsString(std::string_view Name, std::string_view Value) {
  SetState_AddParameter(Name, TextBeforeZero(Value));
}

void TParameterList::SetState_AddParameterAsBoolean(std::string_view Name, bool Value) {
  SetState_AddParameter(Name, Value ? "True" : "False");
}

void TParameterList::SetState_AddParameterAsInteger(std::string_view Name, Integer Value) {
  SetState_AddParameter(Name, IntToStr(Value));
}

void TParameterList::SetState_AddParameterAsDouble(std::string_view Name, Double Value) {
  SetState_AddParameter(Name, FloatToStr(Value, DefaultFormatSettings()));
}

bool TParameterList::GetState_ParameterAsString(std::string_view Name, AnsiString& Value) const {
  Value.clear();
  const TParameter* P = Find(Name);
  if (!P) return false;
  // Value is a public field that can be set without the constructor's trim, so it is trimmed again
  // on the way out.
  Value = Trim(P->Value);
  return true;
}

bool TParameterList::GetState_ParameterAsShortString(std::string_view Name, AnsiString& Value) const {
  const bool Found = GetState_ParameterAsString(Name, Value);
  if (Value.size() > size_t(cMaxShortParameterValue)) Value.resize(size_t(cMaxShortParameterValue));
  return Found;
}

bool TParameterList::GetState_ParameterAsPChar(std::string_view Name, AnsiChar*& Value) const {
  const TParameter* P = Find(Name);
  if (!P) {
    Value = EmptyText;
    return false;
  }
  // The extra byte holds the ending zero, which the copy from c_str() brings along.
  Value = new AnsiChar[P->Value.size() + 1];
  std::memcpy(Value, P->Value.c_str(), P->Value.size() + 1);
  return true;
}

bool TParameterList::GetState_ParameterAsLongInt(std::string_view Name, Integer& Value) const {
  const TParameter* P = Find(Name);
  if (!P) return false;
  const AnsiString Text = Trim(P->Value);
  return !Text.empty() && ValLongInt(Text, Value) == 0;
}

bool TParameterList::GetState_ParameterAsInteger(std::string_view Name, Integer& Value) const {
  return GetState_ParameterAsLongInt(Name, Value);
}

bool TParameterList::GetState_ParameterAsSmallInt(std::string_view Name, SmallInt& Value) const {
  Integer V;
  if (!GetState_ParameterAsLongInt(Name, V)) return false;
  // Only the low 16 bits stay: 40000 is answered as -25536.
  Value = SmallInt(V);
  return true;
}

bool TParameterList::GetState_ParameterAsWord(std::string_view Name, Word& Value) const {
  Integer V;
  if (!GetState_ParameterAsLongInt(Name, V)) return false;
  // The same cut without a sign: 65537 is answered as 1 and -1 as 65535.
  Value = Word(V);
  return true;
}

bool TParameterList::GetState_ParameterAsReal(std::string_view Name, Single& Value) const {
  const TParameter* P = Find(Name);
  Double V;
  // The conversion goes into a local, so Value keeps its old content when the text is no number.
  if (!P || ValDouble(Trim(P->Value), V) != 0) return false;
  Value = Single(V);
  return true;
}

bool TParameterList::GetState_ParameterAsDouble(std::string_view Name, Double& Value) const {
  const TParameter* P = Find(Name);
  if (!P) return false;
  // When StrToFloat raises, the assignment has not happened yet and Value is unchanged.
  Value = StrToFloat(Trim(P->Value), DefaultFormatSettings());
  return true;
}

bool TParameterList::GetState_ParameterAsBoolean(std::string_view Name, bool& Value) const {
  const TParameter* P = Find(Name);
  if (!P) return false;
  // Any other text, such as "1" or "yes", gives false in Value while the answer is still true,
  // because the name was found.
  Value = NamesMatch(Trim(P->Value), "True");
  return true;
}

bool TParameterList::GetState_ParameterAsWordBool(std::string_view Name, WordBool& Value) const {
  bool B;
  if (!GetState_ParameterAsBoolean(Name, B)) return false;
  Value = B ? WordBool(-1) : WordBool(0);
  return true;
}

// ---- The cached lookup ------------------------------------------------------------------------

namespace {

/// The last text parsed by a lookup and its items.
struct TParameterCache {
  // Guards both Text and List, which must change together.
  std::mutex Lock;
  // The key of the cache: when not empty, it is exactly the text List was parsed from. Empty means
  // that nothing valid is cached.
  AnsiString Text;
  std::unique_ptr<TParameterList> List;
};

TParameterCache& Cache() {
  static TParameterCache C;
  return C;
}

/// Runs Use on the item named Name in the cached parse of Text; false when it is absent.
template <class F>
bool WithCachedParameter(std::string_view Text, std::string_view Name, F&& Use) {
  // An empty text would equal the empty key of an unfilled cache, so it is answered before the
  // cache is looked at.
  if (Text.empty()) return false;
  TParameterCache& C = Cache();
  std::lock_guard<std::mutex> Guard(C.Lock);
  if (!C.List) C.List = std::make_unique<TParameterList>();
  // Contents are compared, not addresses, so a caller may reuse one buffer for different texts.
  if (C.Text != Text) {
    C.Text.clear();  // no stale copy is left behind should the parse fail
    C.List->SetState_FromString(Text);
    C.Text.assign(Text);
  }
  const TParameter* P = C.List->GetState_ParameterByName(Name);
  if (!P) return false;
  // Use runs with the lock held. It must copy what it needs and must not start another cached
  // lookup, since std::mutex cannot be locked twice by one thread.
  return Use(*P);
}

}  // namespace

bool GetState_ParameterFromString(std::string_view Text, std::string_view Name, AnsiString& Value) {
  // Value is emptied before the text is read, so neither Text nor Name may view it.
  Value.clear();
  return WithCachedParameter(TextBeforeZero(Text), Name, [&](const TParameter& P) {
    Value = P.Value;
    return true;
  });
}

bool GetState_ParameterValue(const AnsiChar* Text, std::string_view Name, AnsiString& Value) {
  return GetState_ParameterFromString(ZeroTerminated(Text), Name, Value);
}

bool GetState_Parameter(const AnsiChar* Text, std::string_view Name, AnsiString& Value) {
  const size_t Max = size_t(cMaxShortParameterValue);
  // The name is cut to 255 characters too, before the lookup.
  const bool Found = GetState_ParameterValue(Text, Name.substr(0, Max), Value);
  if (Value.size() > Max) Value.resize(Max);
  return Found;
}

bool GetState_ParameterPChar(const AnsiChar* Text, std::string_view Name, AnsiChar* Value, Integer Size) {
  if (!Value || Size <= 0) return false;
  Value[0] = '\0';
  return WithCachedParameter(ZeroTerminated(Text), Name,
                             [&](const TParameter& P) { return CopyToBuffer(P.Value, Value, Size); });
}

// ---- Rewriting a text -------------------------------------------------------------------------

namespace {

void SetInList(TParameterList& List, std::string_view Name, std::string_view Value) {
  // Assigning the field bypasses the constructor, hence the trim here. Setting "b" to 5 turns
  // "A=1|B=2" into "A=1|B=5", with the stored spelling of the name kept, while setting "C" appends
  // "|C=5".
  if (TParameter* P = List.GetState_ParameterByName(Name)) P->Value = Trim(Value);
  else List.SetState_AddParameter(Name, Value);
}

}  // namespace

bool SetState_Parameter(AnsiChar* Buffer, Integer Size, std::string_view Name, std::string_view Value) {
  if (!Buffer || Size <= 0) return false;
  TParameterList List;
  // The items hold copies, so the buffer can be overwritten while the list is still in use.
  List.SetState_FromString(BufferText(Buffer, Size));
  SetInList(List, Name, Value);
  return CopyToBuffer(List.GetState_ToString(), Buffer, Size);
}

bool SetState_ParameterPChar(AnsiChar* Buffer, Integer Size, std::string_view Name, const AnsiChar* Value) {
  return SetState_Parameter(Buffer, Size, Name, ZeroTerminated(Value));
}

void SetState_ParameterInString(AnsiString& Text, std::string_view Name, std::string_view Value) {
  TParameterList List;
  List.SetState_FromString(Text);
  SetInList(List, Name, Value);
  // Text is replaced last, so Name and Value may view it.
  Text = List.GetState_ToString();
}

bool SetState_RemoveParameter(AnsiChar* Buffer, Integer Size, std::string_view Name) {
  if (!Buffer || Size <= 0) return false;
  TParameterList List;
  List.SetState_FromString(BufferText(Buffer, Size));
  // An absent name is no failure: the answer only tells whether the rewritten text fits. That text
  // can be longer than the old one, as "A=" comes back as "A= ".
  List.SetState_RemoveByName(Name);
  return CopyToBuffer(List.GetState_ToString(), Buffer, Size);
}

// ---- Escaping ---------------------------------------------------------------------------------

AnsiString EncodeParameterString(std::string_view S) {
  // "a|b=c" becomes "a[]b{}c", which Parse can no longer split.
  return StringReplace(StringReplace(S, "|", "[]", {rfReplaceAll}), "=", "{}", {rfReplaceAll});
}

AnsiString DecodeParameterString(std::string_view S) {
  return StringReplace(StringReplace(S, "[]", "|", {rfReplaceAll}), "{}", "=", {rfReplaceAll});
}

void Finalize_Rt_Param() {
  TParameterCache& C = Cache();
  std::lock_guard<std::mutex> Guard(C.Lock);
  C.List.reset();
  // Swapping with an empty string also gives up the memory, which clear() need not do. A later
  // lookup finds no list and an empty key, and fills the cache afresh.
  AnsiString().swap(C.Text);
}

}  // namespace qw
