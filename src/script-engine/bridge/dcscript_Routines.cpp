// The script routines the engine registers itself (set routines, Chr, CreateObject,
// LoadLibrary, FreeLibrary) and the native call shapes of the virtual machine.
#include "script-engine/bridge/dcscript.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "base/Component.h"
#include "base/Events.h"
#include "base/Extended.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "base/VarRec.h"
#include "script-engine/Startup.h"
#include "script-engine/core/dchook.h"
#include "script-engine/core/dcsystem.h"
#include "script-engine/bridge/dcscriptImpl.h"

namespace qw {

using namespace se;

// --- Script routines ---------------------------------------------------------------------------

bool ScriptLibraryAccess = true;

namespace se {

/// A set value as its byte string (lowest elements in the last byte): strings as they are,
/// anything else as the four bytes of its integer, most significant first.
AnsiString SetBytes(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varOleStr) {
    AnsiString S;
    for (char16_t C : V.AsWideString()) S += char(C & 0xFF);
    return S;
  }
  if (V.Type() == varString) return V.AsString();
  Cardinal Bits = Cardinal(V.AsInt64());
  return AnsiString{char(Bits >> 24), char(Bits >> 16), char(Bits >> 8), char(Bits)};
}

// Widens each byte to one character, so the set can travel as a wide string that SetBytes later
// narrows back. The cast through Byte keeps 0x80 as the character 0x0080; a signed char would
// otherwise become 0xFF80.
Variant BytesVariant(const AnsiString& Bytes) {
  WideString W;
  W.reserve(Bytes.size());
  for (char C : Bytes) W += char16_t(Byte(C));
  return Variant(std::move(W));
}

// Zero bytes go in front because the last byte holds elements 0 to 7, so padding there moves no
// element. For lengths 2 and 5 the shorter string gets three leading zeros; for equal lengths
// nothing is inserted.
void PadFront(AnsiString& A, AnsiString& B) {
  if (A.size() < B.size()) A.insert(0, B.size() - A.size(), '\0');
  if (B.size() < A.size()) B.insert(0, A.size() - B.size(), '\0');
}

// Two integer sets are combined as 32-bit masks and stay integers. Any other pair goes through
// byte strings of equal length and yields a byte string, even if the result would fit in 32 bits.
// For the union of [1] and [33], 00 00 00 02 is padded to 00 00 00 00 02, joined with 02 00 00 00
// 00, and gives 02 00 00 00 02.
template <class Op> Variant SetOp(const Variant& A, const Variant& B, Op F) {
  const Variant& X = DerefVariant(A);
  const Variant& Y = DerefVariant(B);
  if (X.Type() == varInteger && Y.Type() == varInteger)
    return Variant(Integer(F(Cardinal(X.RawInteger()), Cardinal(Y.RawInteger()))));
  AnsiString SA = SetBytes(X), SB = SetBytes(Y);
  PadFront(SA, SB);
  for (size_t I = 0; I < SA.size(); ++I) SA[I] = char(F(Byte(SA[I]), Byte(SB[I])));
  return BytesVariant(SA);
}

// The range is checked on the 64-bit value before it is narrowed, so a huge number cannot wrap
// round into 0..255.
Integer SetElement(const Variant& V) {
  Int64 E = DerefVariant(V).AsInt64();
  if (E < 0 || E > 255) throw EScriptError("Set element %d is out of the range 0..255", {E});
  return Integer(E);
}

// Bytes must be Highest / 8 + 1 long and E must not exceed Highest, or the index leaves the
// string. With Highest 40 and E 33 the index is 5 - 4 = 1 and the bit is 33 % 8 = 1.
void SetBit(AnsiString& Bytes, Integer Highest, Integer E) {
  Bytes[size_t(Highest / 8 - E / 8)] |= char(1 << (E % 8));
}

}  // namespace se

// An element the set has no room for is simply not in it: the answer is false, not an error. That
// holds for negative elements, for elements past the front of a byte string, and for 32 and above
// in an integer set.
bool InSet(Integer Element, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varOleStr || V.Type() == varString) {
    AnsiString Bytes = SetBytes(V);
    if (Element < 0) return false;
    size_t K = size_t(Element / 8);
    if (K >= Bytes.size()) return false;
    // Counts back from the last byte. Element 33 in a five-byte set has K = 4, so it is bit 1 of
    // byte 0.
    return (Byte(Bytes[Bytes.size() - 1 - K]) >> (Element % 8)) & 1;
  }
  if (Element < 0 || Element >= 32) return false;
  return (Cardinal(V.AsInt64()) >> Element) & 1;
}

// Works in two passes, because the highest element decides both the form of the result and the
// length of a byte string. Duplicates just set the same bit again, and no arguments give the
// integer 0, the empty set.
void MkSet(int ArgCount, Variant* Args, Variant& Result) {
  std::vector<Integer> Elements;
  Integer Highest = 0;
  for (int I = 0; I < ArgCount; ++I) {
    Elements.push_back(SetElement(Args[I]));
    Highest = std::max(Highest, Elements.back());
  }
  // Elements up to 31 fit in one 32-bit integer. Element 31 sets the sign bit, so the stored
  // Integer can be negative; readers turn it back into a Cardinal before shifting.
  if (Highest <= 31) {
    Cardinal Bits = 0;
    for (Integer E : Elements) Bits |= 1u << E;
    Result = Variant(Integer(Bits));
    return;
  }
  AnsiString Bytes(size_t(Highest / 8 + 1), '\0');
  for (Integer E : Elements) SetBit(Bytes, Highest, E);
  Result = BytesVariant(Bytes);
}

// The upper bound alone picks the form: 0..31 becomes an integer, 30..40 a string of six bytes. If
// Lo is above Hi the loops do not run and the set comes out empty.
Variant MkSetRange(Integer Lo, Integer Hi) {
  if (Lo < 0 || Lo > 255 || Hi < 0 || Hi > 255)
    throw EScriptError("Set range %d..%d is out of the range 0..255", {Lo, Hi});
  if (Hi < 32) {
    Cardinal Bits = 0;
    for (Integer E = Lo; E <= Hi; ++E) Bits |= 1u << E;
    return Variant(Integer(Bits));
  }
  AnsiString Bytes(size_t(Hi / 8 + 1), '\0');
  for (Integer E = Lo; E <= Hi; ++E) SetBit(Bytes, Hi, E);
  return BytesVariant(Bytes);
}

Variant SetUnion(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return X | Y; });
}
Variant SetIntersection(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return X & Y; });
}
Variant SetDifference(const Variant& A, const Variant& B) {
  // The complement of a byte is computed as an int with its high bits set, and the cast back to
  // the operand's type drops them again. For 7 and 2 the result is 5.
  return SetOp(A, B, [](auto X, auto Y) { return decltype(X)(X & ~Y); });
}

// A is a subset when intersecting it with B leaves A unchanged, so an empty A is a subset of every
// B. As in SetOp, mixed forms are compared as byte strings padded to one length.
bool SubSet(const Variant& A, const Variant& B) {
  const Variant& X = DerefVariant(A);
  const Variant& Y = DerefVariant(B);
  if (X.Type() == varInteger && Y.Type() == varInteger)
    return (X.RawInteger() & Y.RawInteger()) == X.RawInteger();
  AnsiString SA = SetBytes(X), SB = SetBytes(Y);
  PadFront(SA, SB);
  for (size_t I = 0; I < SA.size(); ++I)
    if ((SA[I] & SB[I]) != SA[I]) return false;
  return true;
}

// The arguments arrive last first, so the class is the last entry of Args and the constructor's
// own arguments are the ArgCount - 1 entries before it. Result stays Null when there is no class
// or no registered constructor; a wrong number of arguments throws.
void CreateObject(int ArgCount, Variant* Args, Variant& Result) {
  Result = Null();
  if (ArgCount < 1 || !Regs) return;
  ComPtr<IDispatch> D;
  VariantToDispatch(Args[ArgCount - 1], D);
  TClass Class = GetWrappedClass(D.Get());
  if (!Class) return;
  // Walks from the class towards its ancestors and stops at the nearest registered Create. An
  // entry of that name that is not a constructor is passed over, and the search goes on in the
  // parent.
  TMethodInfo* Ctor = nullptr;
  for (TClass C = Class; C && !Ctor; C = C->ClassParent())
    if (TRegisteredClassInfo* E = FindEntryNoAdd(C, Regs->Classes))
      if (auto It = E->Methods.find("Create"); It != E->Methods.end() && It->second->Kind == mkiConstructor)
        Ctor = It->second;
  if (!Ctor) return;
  // The constructor's invoker reads as many arguments as it declares.
  if (ArgCount - 1 != Ctor->ParamCount)
    throw EScriptError("%s.Create takes %d arguments, not %d", {AnsiString(Class->ClassName()), Ctor->ParamCount,
                                                                  ArgCount - 1});
  InvokeRegisteredMethod(nullptr, Class, Ctor, ArgCount - 1, Args, Result);
  // The script's references decide the new object's life, unless an owner frees it.
  ComPtr<IDispatch> NewDisp;
  VariantToDispatch(Result, NewDisp);
  // A result that is not one of our wrappers, or whose wrapper no longer holds an object, is
  // handed back as it is.
  TDCompWrapper* W = WrapperOf(NewDisp.Get());
  if (!W || !W->WrappedObject()) return;
  auto* C = dynamic_cast<TComponent*>(W->WrappedObject());
  // A component with an owner is freed by that owner, so the wrapper must not take it over too, or
  // the object would be freed twice.
  if (C && C->Owner()) return;
  W->TakeOwnership();
}

namespace se {

/// Script library handles are indices into the table of libraries scripts loaded.
HMODULE* ScriptLibrary(Int64 Handle) {
  // Handles start at 1, which leaves 0 free to mean failure. A released library leaves a null
  // entry behind, and its handle is then treated like one that was never given out.
  if (!Regs || Handle <= 0 || Handle > Int64(Regs->ScriptLibraries.size())) return nullptr;
  HMODULE* M = &Regs->ScriptLibraries[size_t(Handle - 1)];
  return *M ? M : nullptr;
}

void CheckLibraryAccess() {
  if (!ScriptLibraryAccess) throw EScriptError("Scripts may not load libraries here");
}

void ScriptLoadLibrary(void*, int, Variant* Args, Variant& Result) {
  CheckLibraryAccess();
  AnsiString Name = DerefVariant(Args[0]).AsString();
  HMODULE M = LoadLibrary(Name);
  if (!M) {
    Result = Variant(Cardinal(0));
    return;
  }
  // The handle is the table's size after the push, which is the new entry's index plus one: the
  // first library gets 1. Entries are not removed on release, so older handles keep their meaning.
  Regs->ScriptLibraries.push_back(M);
  Result = Variant(Cardinal(Regs->ScriptLibraries.size()));
}

void ScriptFreeLibrary(void*, int, Variant* Args, Variant& Result) {
  CheckLibraryAccess();
  HMODULE* M = ScriptLibrary(DerefVariant(Args[0]).AsInt64());
  // The entry is cleared before the library is released, so a second call with the same handle
  // finds nothing and returns False. An unknown handle gives False without calling FreeLibrary.
  Result = Variant(bool(M && FreeLibrary(std::exchange(*M, nullptr))));
}

// Arguments arrive last first, so the element, declared first, is Args[1]. Unlike a direct call of
// InSet, an element outside 0..255 raises an error here.
void ScriptInSet(void*, int, Variant* Args, Variant& Result) {
  Result = Variant(InSet(SetElement(Args[1]), Args[0]));
}
void ScriptMkSet(void*, int ArgCount, Variant* Args, Variant& Result) { MkSet(ArgCount, Args, Result); }
void ScriptMkSetRange(void*, int, Variant* Args, Variant& Result) {
  Result = MkSetRange(DerefVariant(Args[1]).AsInteger(), DerefVariant(Args[0]).AsInteger());
}
// Only the low byte of the code counts, so 321 gives the same character as 65. Code 0 still gives
// a string of length one.
void ScriptChr(void*, int, Variant* Args, Variant& Result) {
  Result = Variant(AnsiString(1, char(Byte(DerefVariant(Args[0]).AsInteger()))));
}
void ScriptCreateObject(void*, int ArgCount, Variant* Args, Variant& Result) { CreateObject(ArgCount, Args, Result); }
// The set operations get A from Args[1] and B from Args[0]. The order matters for SetDifference
// and SubSet, where swapping them changes the answer.
void ScriptSetUnion(void*, int, Variant* Args, Variant& Result) { Result = SetUnion(Args[1], Args[0]); }
void ScriptSetIntersection(void*, int, Variant* Args, Variant& Result) {
  Result = SetIntersection(Args[1], Args[0]);
}
void ScriptSetDifference(void*, int, Variant* Args, Variant& Result) { Result = SetDifference(Args[1], Args[0]); }
void ScriptSubSet(void*, int, Variant* Args, Variant& Result) { Result = Variant(SubSet(Args[1], Args[0])); }

}  // namespace se

HMODULE ScriptLibraryModule(Int64 Handle) {
  HMODULE* M = ScriptLibrary(Handle);
  return M ? *M : nullptr;
}

// Each type list holds the parameters in declaration order and the result type last. MkSet and
// CreateObject are registered as adapters with neither signature nor types, because they accept a
// varying number of arguments.
void RegisterScriptRoutines() {
  auto Sig = [](const char* Name, const char* Text) { return NewMethodTypeInfo(Name, Text); };
  const TTypeEntry Int = TE<Integer>(), Var = TE<Variant>(), Bool = TE(BooleanTypeInfo());
  RegisterRoutine(nullptr, "LoadLibrary", mkiRoutine, Sig("_TLoadLibrary", "function(LibName: PChar): Cardinal"),
                  {tePChar, TE<Cardinal>()}, ScriptLoadLibrary, ccStdCall);
  RegisterRoutine(nullptr, "FreeLibrary", mkiRoutine, Sig("_TFreeLibrary", "function(Handle: Cardinal): LongBool"),
                  {TE<Cardinal>(), Bool}, ScriptFreeLibrary, ccStdCall);
  RegisterRoutine(nullptr, "InSet", mkiRoutine, Sig("DC_T_InSet", "function(Element: Integer; SetValue: Variant): Boolean"),
                  {Int, Var, Bool}, ScriptInSet, ccRegister);
  RegisterRoutine(nullptr, "MkSet", mkiRoutineAdapter, nullptr, {}, ScriptMkSet, ccRegister);
  RegisterRoutine(nullptr, "MkSetRange", mkiRoutine, Sig("DC_T_MkSetRange", "function(Lo: Integer; Hi: Integer): Variant"),
                  {Int, Int, Var}, ScriptMkSetRange, ccRegister);
  RegisterRoutine(nullptr, "Chr", mkiRoutine, Sig("DC_T_Chr", "function(Code: Byte): string"),
                  {TE<Byte>(), TE<AnsiString>()}, ScriptChr, ccRegister);
  RegisterRoutine(nullptr, "CreateObject", mkiRoutineAdapter, nullptr, {}, ScriptCreateObject, ccRegister);
  // The three operations share one signature, so a single type info serves them all.
  const TMethodTypeInfo* SetFn = Sig("DC_T_SetOp", "function(A: Variant; B: Variant): Variant");
  RegisterRoutine(nullptr, "SetUnion", mkiRoutine, SetFn, {Var, Var, Var}, ScriptSetUnion, ccRegister);
  RegisterRoutine(nullptr, "SetIntersection", mkiRoutine, SetFn, {Var, Var, Var}, ScriptSetIntersection, ccRegister);
  RegisterRoutine(nullptr, "SetDifference", mkiRoutine, SetFn, {Var, Var, Var}, ScriptSetDifference, ccRegister);
  RegisterRoutine(nullptr, "SubSet", mkiRoutine, Sig("DC_T_SubSet", "function(A: Variant; B: Variant): Boolean"),
                  {Var, Var, Bool}, ScriptSubSet, ccRegister);
}


// --- Native calls from the virtual machine ----------------------------------------------------


void CallNativeRoutine(const TNativeCall& Call, Variant& Result, const std::function<Integer()>& PopCount,
                       const std::function<Variant*()>& PopArgument) {
  // The signature kind selects the exact C++ type under which Call.Code is called, so it must
  // match the real function: the cast checks nothing. In most shapes the Data pointer goes in as
  // the first parameter.
  void* D = Call.Data;
  // Each use of Arg, and so of Str, Int, Dbl or Obj, pops one argument. They must be called
  // exactly once per parameter.
  auto Arg = [&]() -> const Variant& { return DerefVariant(*PopArgument()); };
  auto Str = [&] { return Arg().AsString(); };
  auto Int = [&] { return Arg().AsInteger(); };
  auto Dbl = [&] { return Arg().AsDouble(); };
  auto Obj = [&] { return ScriptVariantToObject(ToOleCopy(Arg())); };
  // The null pointer passed in only carries the function type for deduction and is never called.
  auto As = [&]<class F>(F*) { return reinterpret_cast<F*>(Call.Code); };
  using S = const AnsiString&;
  using V = const Variant&;
  // Arguments are pulled in declaration order: each one is read into a local first.
  switch (Call.SignatureKind) {
    // Out receives the value first, so Result is not touched if the native function throws.
    case 0: {
      Variant Out;
      As((void (*)(void*, Variant&))nullptr)(D, Out);
      Result = std::move(Out);
      return;
    }
    // A variable number of strings, with the count popped before them. The function runs once per
    // string, and the result is True if at least one call returned true; a count of 0 gives False.
    case 1: {
      Integer N = PopCount();
      bool Any = false;
      auto F = As((bool (*)(void*, S))nullptr);
      // The |= does not short-circuit, so the remaining strings are popped and passed on even
      // after a call has returned true.
      for (Integer I = 0; I < N; ++I) Any |= F(D, Str());
      Result = Variant(Any);
      return;
    }
    // Declarators in one declaration are initialised from left to right, whereas C++ leaves the
    // order of call arguments open. Popping inside the call could swap A and B.
    case 2: {
      AnsiString A = Str(), B = Str();
      Result = Variant(As((bool (*)(void*, S, S))nullptr)(D, A, B));
      return;
    }
    case 3: Result = Variant(As((double (*)(void*, double))nullptr)(D, Dbl())); return;
    case 4: {
      double A = Dbl(), B = Dbl();
      Result = Variant(As((bool (*)(void*, double, double))nullptr)(D, A, B));
      return;
    }
    case 5: {
      // The fourth value is named E because D already stands for the data pointer.
      double A = Dbl(), B = Dbl(), C = Dbl(), E = Dbl();
      Result = Variant(As((bool (*)(void*, double, double, double, double))nullptr)(D, A, B, C, E));
      return;
    }
    case 6: {
      Integer A = Int();
      Variant Out;
      As((void (*)(void*, Integer, Variant&))nullptr)(D, A, Out);
      Result = std::move(Out);
      return;
    }
    case 7: {
      Integer A = Int();
      AnsiString B = Str();
      Integer C = Int();
      Result = Variant(As((bool (*)(void*, Integer, S, Integer))nullptr)(D, A, B, C));
      return;
    }
    case 8: {
      Integer A = Int();
      AnsiString B = Str(), C = Str();
      Integer E = Int();
      Result = Variant(As((bool (*)(void*, Integer, S, S, Integer))nullptr)(D, A, B, C, E));
      return;
    }
    case 9: {
      AnsiString A = Str();
      Integer B = Int();
      Result = Variant(As((bool (*)(void*, S, Integer))nullptr)(D, A, B));
      return;
    }
    case 10: {
      AnsiString A = Str(), B = Str();
      Integer C = Int();
      Result = Variant(As((bool (*)(void*, S, S, Integer))nullptr)(D, A, B, C));
      return;
    }
    case 11: {
      Integer A = Int();
      AnsiString B = Str();
      Result = Variant(As((bool (*)(void*, Integer, S))nullptr)(D, A, B));
      return;
    }
    case 12: {
      Integer A = Int();
      AnsiString B = Str(), C = Str();
      Result = Variant(As((bool (*)(void*, Integer, S, S))nullptr)(D, A, B, C));
      return;
    }
    case 13: {
      // Shapes 13 to 15 take whole variants and do not receive the Data pointer. The arguments are
      // copied into locals without being dereferenced first.
      Variant A = *PopArgument(), Out;
      As((void (*)(V, Variant&))nullptr)(A, Out);
      Result = std::move(Out);
      return;
    }
    case 14: {
      Variant A = *PopArgument(), B = *PopArgument(), Out;
      As((void (*)(V, V, Variant&))nullptr)(A, B, Out);
      Result = std::move(Out);
      return;
    }
    case 15: {
      Variant A = *PopArgument(), B = *PopArgument(), C = *PopArgument(), Out;
      As((void (*)(V, V, V, Variant&))nullptr)(A, B, C, Out);
      Result = std::move(Out);
      return;
    }
    case 16: ScriptObjectToVariant(As((TObject * (*)(void*)) nullptr)(D), Result); return;
    case 17: {
      TObject* A = Obj();
      Variant Out;
      As((void (*)(void*, TObject*, Variant&))nullptr)(D, A, Out);
      Result = std::move(Out);
      return;
    }
    // The function returns its string through a reference parameter, and the finished string is
    // then moved into Result.
    case 18: {
      AnsiString A = Str(), Out;
      As((void (*)(void*, S, AnsiString&))nullptr)(D, A, Out);
      Result = Variant(std::move(Out));
      return;
    }
    case 19: {
      TObject* A = Obj();
      AnsiString B = Str();
      Result = Variant(As((bool (*)(void*, TObject*, S))nullptr)(D, A, B));
      return;
    }
    case 20: {
      TObject* A = Obj();
      AnsiString B = Str(), C = Str();
      Result = Variant(As((bool (*)(void*, TObject*, S, S))nullptr)(D, A, B, C));
      return;
    }
    case 21: {
      TObject* A = Obj();
      AnsiString B = Str();
      Integer C = Int();
      Result = Variant(As((bool (*)(void*, TObject*, S, Integer))nullptr)(D, A, B, C));
      return;
    }
    case 22: {
      TObject* A = Obj();
      AnsiString B = Str(), C = Str();
      Integer E = Int();
      Result = Variant(As((bool (*)(void*, TObject*, S, S, Integer))nullptr)(D, A, B, C, E));
      return;
    }
    // Reached before any argument is popped, so an unknown shape leaves the pending arguments
    // where they are.
    default: throw EScriptError("Unknown native call shape %d", {Integer(Call.SignatureKind)});
  }
}

}  // namespace qw
