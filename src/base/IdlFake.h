// Recording fakes: the base of the TFake<Interface> classes that the declaration compiler
// generates, and the journal of the calls they receive. A fake answers every operation of its
// interface: it journals the call with its arguments, then takes the result from its On callback
// for that operation when one is set, else from its Results entry (value-initialised).
//
//   TFakeIGUIManager Gui;
//   Gui.On.StatusBar_GetState = [](Integer Index) { return WideString(u"Ready"); };
//   ... code under test ...
//   EXPECT_EQ(Gui.FakeJournal().Last(), "StatusBar_SetState(0, 'Busy')");
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/Com.h"
#include "base/Currency.h"
#include "base/Idl.h"

namespace qw::idl {

/// One call that a fake received.
struct TFakeCall {
  /// The fake's interface, and the operation called (declared by it or by a parent).
  const TInterfaceDesc* Intf;
  const TOperationDesc* Op;
  /// The arguments as passed: interfaces as raw pointers (no reference kept), PAnsiChar and
  /// PWideChar as copies of the text, var parameters as their value on entry, out parameters
  /// empty.
  std::vector<std::any> Args;
  /// "Name(arg, arg)": numbers, 'quoted texts', True/False, enumeration names, nil.
  std::string Text;
};

/// The calls of one fake, or of several that share it, in order of arrival. Fakes may be called
/// from several threads.
class TFakeJournal {
public:
  void Add(TFakeCall Call);
  std::vector<TFakeCall> Calls() const;
  std::vector<std::string> Texts() const;
  std::size_t Count() const;
  /// The number of calls of the named operation (ASCII case ignored).
  std::size_t Count(std::string_view OpName) const;
  /// The text of the last call, "" when there was none.
  std::string Last() const;
  void Clear();

private:
  mutable std::mutex FLock;
  std::vector<TFakeCall> FCalls;
};

class TFake {
public:
  explicit TFake(const TInterfaceDesc& Desc) : FDesc(&Desc) {}
  TFake(const TFake&) = delete;
  TFake& operator=(const TFake&) = delete;

  const TInterfaceDesc& FakeDesc() const { return *FDesc; }
  TFakeJournal& FakeJournal() { return *FJournal; }
  /// Journals into Shared from now on, so that the calls of several fakes keep one order.
  void ShareJournal(TFakeJournal& Shared) { FJournal = &Shared; }
  /// References handed out and not released yet. A fake never frees itself: its owner does.
  Integer FakeRefCount() const { return FRefCount.load(); }
  /// Makes QueryInterface for IID answer through Obj (whose own count is used).
  void FakeAnswer(const GUID& IID, IInterface* Obj);

  /// Journals a call of Op (the generated operations call it).
  void FakeRecord(const TOperationDesc& Op, std::vector<std::any> Args, std::initializer_list<std::string> ArgTexts);

protected:
  HRESULT FakeQuery(const GUID& IID, void** Obj, IInterface* Self);
  Integer FakeAddRef() { return ++FRefCount; }
  Integer FakeRelease() { return --FRefCount; }

private:
  const TInterfaceDesc* FDesc;
  TFakeJournal FOwnJournal;
  TFakeJournal* FJournal = &FOwnJournal;
  std::atomic<Integer> FRefCount{0};
  std::vector<std::pair<GUID, IInterface*>> FAnswers;
};

// Texts of the arguments in a journal line.
std::string TextOfInt(Int64 Value);
std::string TextOfUInt(UInt64 Value);
std::string TextOfBool(bool Value);
std::string TextOfFloat(Double Value);
std::string TextOfCurrency(Currency Value);
std::string TextOfAnsi(std::string_view Value);
std::string TextOfWide(std::u16string_view Value);
std::string TextOfPChar(const AnsiChar* Value);
std::string TextOfPWideChar(const WideChar* Value);
std::string TextOfEnum(const TEnumDesc& Desc, Integer Ordinal);
std::string TextOfGUID(const GUID& Value);
std::string TextOfPointer(const void* Value);
/// "nil", or the interface's type name.
std::string TextOfIntf(const void* Value, const char* TypeName);
/// "[a, b]": the members of a set from the bytes of its storage, by name when Names is given.
std::string TextOfSet(const TEnumDesc* Names, std::string_view Bytes);
std::string TextOfArray(std::size_t Count);

/// The table slot of a virtual member function, read from the member pointer as the Itanium C++
/// ABI lays it out (the table offset plus one); -1 for a function that is not virtual.
template <class M>
Integer VirtualSlotOf(M Method) {
  static_assert(sizeof(M) == 2 * sizeof(std::uintptr_t), "an Itanium member function pointer");
  std::uintptr_t Raw[2];
  std::memcpy(Raw, &Method, sizeof Raw);
  if (!(Raw[0] & 1)) return -1;
  return Integer((Raw[0] - 1) / sizeof(void*));
}

/// Adds a line to Errors when a function found at slot Actual was declared at Slot.
void CheckSlot(std::vector<std::string>& Errors, const char* Name, Integer Actual, Integer Slot);

}  // namespace qw::idl
