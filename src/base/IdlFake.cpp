/*
 * Journals the calls that recording fakes receive and renders their arguments as readable text.
 * The TextOf functions make one text per argument; FakeRecord joins these into a single line and
 * adds the call to the journal in use, the fake's own or a shared one. Every journal method holds
 * the lock while it works and hands out copies, so callers can inspect results while other threads
 * go on recording. FakeQuery answers interface requests from the fake's own descriptor chain
 * first, then from the objects registered with FakeAnswer.
 */
#include "base/IdlFake.h"

#include <charconv>
#include <cstdio>

#include "base/Guid.h"
#include "base/Strings.h"

namespace qw::idl {

void TFakeJournal::Add(TFakeCall Call) {
  std::lock_guard Guard(FLock);
  FCalls.push_back(std::move(Call));
}

std::vector<TFakeCall> TFakeJournal::Calls() const {
  std::lock_guard Guard(FLock);
  return FCalls;
}

std::vector<std::string> TFakeJournal::Texts() const {
  std::lock_guard Guard(FLock);
  std::vector<std::string> Out;
  Out.reserve(FCalls.size());
  for (const TFakeCall& C : FCalls) Out.push_back(C.Text);
  return Out;
}

std::size_t TFakeJournal::Count() const {
  std::lock_guard Guard(FLock);
  return FCalls.size();
}

std::size_t TFakeJournal::Count(std::string_view OpName) const {
  std::lock_guard Guard(FLock);
  std::size_t N = 0;
  // The name is resolved against each call's own interface, because fakes of different interfaces
  // may share this journal. An unknown name resolves to nullptr, which equals no recorded
  // operation, so the count is 0.
  for (const TFakeCall& C : FCalls)
    if (C.Intf->FindOp(OpName) == C.Op) ++N;
  return N;
}

std::string TFakeJournal::Last() const {
  std::lock_guard Guard(FLock);
  return FCalls.empty() ? std::string() : FCalls.back().Text;
}

void TFakeJournal::Clear() {
  std::lock_guard Guard(FLock);
  FCalls.clear();
}

// Keeps one target per IID: a later call replaces the earlier one, and a nullptr target makes
// FakeQuery pass the entry over. No reference is taken here, so Obj must stay alive as long as it
// can be asked for.
void TFake::FakeAnswer(const GUID& IID, IInterface* Obj) {
  for (auto& [Id, Target] : FAnswers)
    if (Id == IID) {
      Target = Obj;
      return;
    }
  FAnswers.emplace_back(IID, Obj);
}

HRESULT TFake::FakeQuery(const GUID& IID, void** Obj, IInterface* Self) {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  // The fake's own interface and its parents win over an answer registered for the same IID. Only
  // this path raises the fake's count.
  for (const TInterfaceDesc* I = FDesc; I; I = I->Parent)
    if (I->IID == IID) {
      *Obj = Self;
      FakeAddRef();
      return S_OK;
    }
  for (auto& [Id, Target] : FAnswers)
    if (Id == IID && Target) return Target->QueryInterface(IID, Obj);
  return E_NOINTERFACE;
}

void TFake::FakeRecord(const TOperationDesc& Op, std::vector<std::any> Args,
                       std::initializer_list<std::string> ArgTexts) {
  std::string Text = Op.Name;
  Text += '(';
  bool First = true;
  for (const std::string& A : ArgTexts) {
    if (!First) Text += ", ";
    Text += A;
    First = false;
  }
  Text += ')';
  FJournal->Add({FDesc, &Op, std::move(Args), std::move(Text)});
}

std::string TextOfInt(Int64 Value) { return std::to_string(Value); }
std::string TextOfUInt(UInt64 Value) { return std::to_string(Value); }
std::string TextOfBool(bool Value) { return Value ? "True" : "False"; }

std::string TextOfFloat(Double Value) {
  char Buf[64];
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, Value);
  return Ec == std::errc() ? std::string(Buf, End) : std::string("?");
}

std::string TextOfCurrency(Currency Value) {
  Int64 Raw = Value.Raw();
  // Adding 1 before negating keeps the lowest Int64 from overflowing. Raw -12500 gives Abs 12500,
  // so "-1" is followed by ".2500", cut to ".25": the text is "-1.25".
  UInt64 Abs = Raw < 0 ? UInt64(-(Raw + 1)) + 1 : UInt64(Raw);
  std::string Text = (Raw < 0 ? "-" : "") + std::to_string(Abs / 10000);
  if (UInt64 Frac = Abs % 10000) {
    char Buf[8];
    std::snprintf(Buf, sizeof Buf, ".%04u", unsigned(Frac));
    std::string F(Buf);
    while (F.back() == '0') F.pop_back();
    Text += F;
  }
  return Text;
}

std::string TextOfAnsi(std::string_view Value) {
  std::string Text = "'";
  for (char C : Value) {
    // A quote inside the text is doubled: it's becomes 'it''s'.
    if (C == '\'') Text += '\'';
    Text += C;
  }
  return Text + "'";
}

std::string TextOfWide(std::u16string_view Value) { return TextOfAnsi(WideToUtf8(Value)); }
std::string TextOfPChar(const AnsiChar* Value) { return Value ? TextOfAnsi(Value) : "nil"; }
std::string TextOfPWideChar(const WideChar* Value) { return Value ? TextOfWide(Value) : "nil"; }

std::string TextOfEnum(const TEnumDesc& Desc, Integer Ordinal) {
  const char* Name = Desc.NameOf(Ordinal);
  return Name ? std::string(Name) : Desc.Name + ("(" + std::to_string(Ordinal) + ")");
}

std::string TextOfGUID(const GUID& Value) { return GUIDToString(Value); }

std::string TextOfPointer(const void* Value) {
  if (!Value) return "nil";
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "$%p", Value);
  return Buf;
}

std::string TextOfIntf(const void* Value, const char* TypeName) {
  return Value ? std::string(TypeName) : std::string("nil");
}

std::string TextOfSet(const TEnumDesc* Names, std::string_view Bytes) {
  std::string Text = "[";
  for (std::size_t I = 0; I < Bytes.size() * 8; ++I) {
    // The bytes 05 02 (hexadecimal) have bits 0, 2 and 9 set, which without names reads "[0, 2,
    // 9]".
    if (!(static_cast<unsigned char>(Bytes[I / 8]) >> (I % 8) & 1)) continue;
    if (Text.size() > 1) Text += ", ";
    const char* Name = Names ? Names->NameOf(Integer(I)) : nullptr;
    Text += Name ? std::string(Name) : std::to_string(I);
  }
  return Text + "]";
}

std::string TextOfArray(std::size_t Count) { return "[" + std::to_string(Count) + " items]"; }

void CheckSlot(std::vector<std::string>& Errors, const char* Name, Integer Actual, Integer Slot) {
  if (Actual != Slot)
    Errors.push_back(std::string(Name) + " is at slot " + std::to_string(Actual) + ", declared at " +
                     std::to_string(Slot));
}

}  // namespace qw::idl
