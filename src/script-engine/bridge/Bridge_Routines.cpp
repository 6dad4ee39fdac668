// The script routines the engine registers itself (set routines, Chr, CreateObject,
// LoadLibrary, FreeLibrary) and the native call shapes of the virtual machine.
#include "script-engine/bridge/Bridge.h"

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
#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineBase.h"
#include "script-engine/bridge/Invokers.h"
#include "script-engine/bridge/BridgeImpl.h"

namespace qw {

using namespace se;

// --- Script routines ---------------------------------------------------------------------------

bool ScriptLibraryAccess = true;

namespace se {

/// A set value as its byte string (lowest elements in the last byte): strings as they are,
/// anything else as the four bytes of its integer, most significant first.
AnsiString SetBytes(const Variant& Src) {
  // A byte string is ordered like the digits of a number: element 0 is bit 0 of the last byte, and
  // higher elements lie further to the front.
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varOleStr) {
    AnsiString S;
    // BytesVariant stores one byte per UTF-16 unit, so the low eight bits of each unit give the
    // byte back.
    for (char16_t C : V.AsWideString()) S += char(C & 0xFF);
    return S;
  }
  if (V.Type() == varString) return V.AsString();
  // The cast keeps the low 32 bits, so the integer 5 (elements 0 and 2) becomes the bytes 00 00 00
  // 05.
  Cardinal Bits = Cardinal(V.AsInt64());
  return AnsiString{char(Bits >> 24), char(Bits >> 16), char(Bits >> 8), char(Bits)};
}

// Turns set bytes into a wide string Variant, one unit per byte, which SetBytes can read back.
// Going through Byte keeps values from 0x80 up from being sign-extended: 0x80 must become 0x0080,
// not 0xFF80.
Variant BytesVariant(const AnsiString& Bytes) {
  WideString W;
  W.reserve(Bytes.size());
  for (char C : Bytes) W += char16_t(Byte(C));
  return Variant(std::move(W));
}

// Brings two byte strings to the same length by putting zero bytes in front of the shorter one.
// The front holds the highest elements, so the padding adds no element and leaves element 0 in the
// last byte of both. Padding at the end would shift every element of the shorter set.
void PadFront(AnsiString& A, AnsiString& B) {
  if (A.size() < B.size()) A.insert(0, B.size() - A.size(), '\0');
  if (B.size() < A.size()) B.insert(0, A.size() - B.size(), '\0');
}

// Applies F to two sets. Two varInteger operands are combined as 32-bit masks and give an integer;
// any other pairing goes byte by byte over the padded strings. A string result keeps the longer
// operand's length even when its front bytes become zero. F is called with Cardinals or with
// Bytes, so it has to accept both.
template <class Op>
Variant SetOp(const Variant& A, const Variant& B, Op F) {
  const Variant& X = DerefVariant(A);
  const Variant& Y = DerefVariant(B);
  if (X.Type() == varInteger && Y.Type() == varInteger)
    return Variant(Integer(F(Cardinal(X.RawInteger()), Cardinal(Y.RawInteger()))));
  AnsiString SA = SetBytes(X), SB = SetBytes(Y);
  PadFront(SA, SB);
  for (size_t I = 0; I < SA.size(); ++I) SA[I] = char(F(Byte(SA[I]), Byte(SB[I])));
  return BytesVariant(SA);
}

Integer SetElement(const Variant& V) {
  Int64 E = DerefVariant(V).AsInt64();
  if (E < 0 || E > 255) throw EScriptError("Set element %d is out of the range 0..255", {E});
  return Integer(E);
}

// Expects Bytes to hold Highest / 8 + 1 bytes and E to lie in 0..Highest. With Highest 40 there
// are six bytes: element 3 goes to byte 5 - 0 = 5 as bit 3, element 40 to byte 5 - 5 = 0 as bit 0.
void SetBit(AnsiString& Bytes, Integer Highest, Integer E) { Bytes[size_t(Highest / 8 - E / 8)] |= char(1 << (E % 8)); }

}  // namespace se

// Tests one element in either form of a set. An element outside what the set can hold is simply
// absent and raises nothing; the range error for scripts comes from ScriptInSet.
bool InSet(Integer Element, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varOleStr || V.Type() == varString) {
    AnsiString Bytes = SetBytes(V);
    if (Element < 0) return false;
    // K counts bytes from the end of the string. Element 40 gives K = 5, which in a six-byte set
    // is byte 0; a shorter string does not reach that far and does not contain the element.
    size_t K = size_t(Element / 8);
    if (K >= Bytes.size()) return false;
    return (Byte(Bytes[Bytes.size() - 1 - K]) >> (Element % 8)) & 1;
  }
  // An integer set holds elements 0..31, and shifting a 32-bit value by 32 or more is undefined in
  // C++.
  if (Element < 0 || Element >= 32) return false;
  return (Cardinal(V.AsInt64()) >> Element) & 1;
}

// Builds a set from single elements. The first pass checks them and finds the highest, which
// decides the form of the result, so a bad element throws before Result is touched. Duplicates set
// the same bit again, and no arguments give the integer 0.
void MkSet(std::span<Variant> Args, Variant& Result) {
  std::vector<Integer> Elements;
  Integer Highest = 0;
  for (const Variant& A : Args) {
    Elements.push_back(SetElement(A));
    Highest = std::max(Highest, Elements.back());
  }
  // Elements up to 31 fit an integer, and SetOp and SubSet have a direct path for integers.
  // Element 31 sets the sign bit, so the Integer may be negative; InSet and SetOp go back through
  // Cardinal to read the bits.
  if (Highest <= 31) {
    Cardinal Bits = 0;
    for (Integer E : Elements) Bits |= 1u << E;
    Result = Variant(Integer(Bits));
    return;
  }
  // For the elements 3 and 40 this makes six bytes: 01 00 00 00 00 08.
  AnsiString Bytes(size_t(Highest / 8 + 1), '\0');
  for (Integer E : Elements) SetBit(Bytes, Highest, E);
  Result = BytesVariant(Bytes);
}

// Builds the set Lo..Hi with both ends included. Hi alone decides the form and the length. When Lo
// is above Hi the loops do not run, and the result is an empty set: the integer 0, or a string of
// zero bytes.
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

// The lambdas of the three set operations are generic because SetOp calls them with whole 32-bit
// masks as well as with single bytes.
Variant SetUnion(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return X | Y; });
}
Variant SetIntersection(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return X & Y; });
}
// The complement widens a byte to int, so the result is cast back to the operand's type. With X =
// 0x0F and Y = 0x05, X & ~Y leaves 0x0A.
Variant SetDifference(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return decltype(X)(X & ~Y); });
}

// A is a subset of B when masking A with B loses no bit of A. The empty set therefore passes
// against any B, and equal sets pass too. Padding lets sets of different lengths be compared, as
// in SetOp.
bool SubSet(const Variant& A, const Variant& B) {
  const Variant& X = DerefVariant(A);
  const Variant& Y = DerefVariant(B);
  if (X.Type() == varInteger && Y.Type() == varInteger) return (X.RawInteger() & Y.RawInteger()) == X.RawInteger();
  AnsiString SA = SetBytes(X), SB = SetBytes(Y);
  PadFront(SA, SB);
  for (size_t I = 0; I < SA.size(); ++I)
    if ((SA[I] & SB[I]) != SA[I]) return false;
  return true;
}

// The first argument is a class reference and the rest go to its constructor. Without arguments, a
// class or a registered constructor the Result stays Null; a wrong number of constructor arguments
// throws.
void CreateObject(std::span<Variant> Args, Variant& Result) {
  Result = Null();
  if (Args.empty() || !Regs) return;
  ComPtr<IDispatch> D;
  VariantToDispatch(Args[0], D);
  TClass Class = GetWrappedClass(D.Get());
  if (!Class) return;
  // Climbs from the class to its ancestors and takes the nearest registered Create that is a
  // constructor. An entry of that name with another kind does not end the search. The constructor
  // may come from an ancestor, but the call below still receives Class, the class the script
  // named.
  TMethodInfo* const Ctor = LookUpInClass(Class, [&](TRegistries& R) -> TMethodInfo* {
    for (TClass C = Class; C; C = C->ClassParent())
      if (TRegisteredClassInfo* E = FindEntryNoAdd(C, R.Classes))
        if (auto It = E->Methods.find("Create"); It != E->Methods.end() && It->second->Kind == mkiConstructor)
          return It->second;
    return nullptr;
  });
  if (!Ctor) return;
  // The constructor's invoker reads as many arguments as it declares.
  if (Integer(Args.size()) - 1 != Ctor->ParamCount)
    throw EScriptError("%s.Create takes %d arguments, not %d",
                       {AnsiString(Class->ClassName()), Ctor->ParamCount, Integer(Args.size()) - 1});
  // The class reference itself is not a constructor argument: a call with a class and two values
  // has three Args and passes on two.
  InvokeRegisteredMethod(nullptr, Class, Ctor, Args.subspan(1), Result);
}

// Decides who frees an object a script has just constructed; InvokeRegisteredMethod calls it after
// a constructor. Reference-counted objects and components with an owner are left alone, since a
// second party freeing them would free them twice. For others the wrapper takes over, and the
// object goes with the last reference to it.
void AdoptConstructed(const Variant& Result) {
  ComPtr<IDispatch> NewDisp;
  VariantToDispatch(Result, NewDisp);
  TDCompWrapper* W = WrapperOf(NewDisp.Get());
  if (!W || !W->WrappedObject()) return;
  TObject* Obj = W->WrappedObject();
  if (dynamic_cast<TInterfacedObject*>(Obj)) return;  // its interface references decide its life
  auto* C = dynamic_cast<TComponent*>(Obj);
  if (C && C->Owner()) return;
  W->TakeOwnership();
}

namespace se {

/// Script library handles are indices into the table of libraries scripts loaded.
HMODULE* ScriptLibrary(Int64 Handle) {
  // Handles start at 1, because 0 is what ScriptLoadLibrary returns on failure; handle 1 is entry
  // 0 of the table.
  if (!Regs || Handle <= 0 || Handle > Int64(Regs->ScriptLibraries.size())) return nullptr;
  HMODULE* M = &Regs->ScriptLibraries[size_t(Handle - 1)];
  // A freed library leaves a null entry behind, which counts as an unknown handle.
  return *M ? M : nullptr;
}

// Called first by loading and freeing alike, so a refused script changes neither the table nor the
// loaded modules.
void CheckLibraryAccess() {
  if (!ScriptLibraryAccess) throw EScriptError("Scripts may not load libraries here");
}

// The handle is the table's size after the new entry is added: the first library gets 1, the
// second 2. ScriptFreeLibrary empties entries without removing them, so the handles given out
// earlier keep their meaning.
Cardinal ScriptLoadLibrary(const AnsiString& Name) {
  CheckLibraryAccess();
  HMODULE M = LoadLibrary(Name);
  if (!M) return 0;
  Regs->ScriptLibraries.push_back(M);
  return Cardinal(Regs->ScriptLibraries.size());
}

bool ScriptFreeLibrary(Int64 Handle) {
  CheckLibraryAccess();
  HMODULE* M = ScriptLibrary(Handle);
  // The entry is cleared before the module is released, so a second call with the same handle
  // finds nothing and returns false.
  return M && FreeLibrary(std::exchange(*M, nullptr));
}

// SetElement makes an element outside 0..255 an error for scripts, where InSet by itself would
// answer false.
bool ScriptInSet(const Variant& Element, const Variant& SetValue) { return InSet(SetElement(Element), SetValue); }
AnsiString ScriptChr(Byte Code) { return AnsiString(1, char(Code)); }
void ScriptMkSet(void*, std::span<Variant> Args, Variant& Result) { MkSet(Args, Result); }
void ScriptCreateObject(void*, std::span<Variant> Args, Variant& Result) { CreateObject(Args, Result); }

}  // namespace se

HMODULE ScriptLibraryModule(Int64 Handle) {
  HMODULE* M = ScriptLibrary(Handle);
  return M ? *M : nullptr;
}

// Publishes the routines of this unit to scripts. The type list of each ordinary routine names its
// parameters in order and then its result, and has to agree with both the signature text and the
// C++ function behind the Invoker.
void RegisterScriptRoutines() {
  auto Sig = [](const char* Name, const char* Text) { return NewMethodTypeInfo(Name, Text); };
  const TTypeEntry Int = TE<Integer>(), Var = TE<Variant>(), Bool = TE(BooleanTypeInfo());
  RegisterRoutine(nullptr, "LoadLibrary", mkiRoutine, Sig("_TLoadLibrary", "function(LibName: PChar): Cardinal"),
                  {tePChar, TE<Cardinal>()}, Invoker<&ScriptLoadLibrary>(), ccStdCall);
  RegisterRoutine(nullptr, "FreeLibrary", mkiRoutine, Sig("_TFreeLibrary", "function(Handle: Cardinal): LongBool"),
                  {TE<Cardinal>(), Bool}, Invoker<&ScriptFreeLibrary>(), ccStdCall);
  RegisterRoutine(nullptr, "InSet", mkiRoutine,
                  Sig("DC_T_InSet", "function(Element: Integer; SetValue: Variant): Boolean"), {Int, Var, Bool},
                  Invoker<&ScriptInSet>(), ccRegister);
  // MkSet takes as many elements as the script writes, so it is registered as an adapter: it has
  // no signature and receives the raw argument span. CreateObject is registered the same way
  // because its count depends on the constructor.
  RegisterRoutine(nullptr, "MkSet", mkiRoutineAdapter, nullptr, {}, ScriptMkSet, ccRegister);
  RegisterRoutine(nullptr, "MkSetRange", mkiRoutine,
                  Sig("DC_T_MkSetRange", "function(Lo: Integer; Hi: Integer): Variant"), {Int, Int, Var},
                  Invoker<&MkSetRange>(), ccRegister);
  RegisterRoutine(nullptr, "Chr", mkiRoutine, Sig("DC_T_Chr", "function(Code: Byte): string"),
                  {TE<Byte>(), TE<AnsiString>()}, Invoker<&ScriptChr>(), ccRegister);
  RegisterRoutine(nullptr, "CreateObject", mkiRoutineAdapter, nullptr, {}, ScriptCreateObject, ccRegister);
  // One signature serves union, intersection and difference, as all three take two Variants and
  // return one.
  const TMethodTypeInfo* SetFn = Sig("DC_T_SetOp", "function(A: Variant; B: Variant): Variant");
  RegisterRoutine(nullptr, "SetUnion", mkiRoutine, SetFn, {Var, Var, Var}, Invoker<&SetUnion>(), ccRegister);
  RegisterRoutine(nullptr, "SetIntersection", mkiRoutine, SetFn, {Var, Var, Var}, Invoker<&SetIntersection>(),
                  ccRegister);
  RegisterRoutine(nullptr, "SetDifference", mkiRoutine, SetFn, {Var, Var, Var}, Invoker<&SetDifference>(), ccRegister);
  RegisterRoutine(nullptr, "SubSet", mkiRoutine, Sig("DC_T_SubSet", "function(A: Variant; B: Variant): Boolean"),
                  {Var, Var, Bool}, Invoker<&SubSet>(), ccRegister);
}

// --- Native calls from the virtual machine ----------------------------------------------------

namespace {

/// One argument of a native shape, by the parameter's type.
template <class T>
auto ShapeArgument(Variant& Arg) {
  using U = std::remove_cvref_t<T>;
  // Variants pass without being dereferenced, so a routine can see a reference as a reference. The
  // assertion depends on T and fires only when a shape with an unsupported parameter type is
  // instantiated, which turns a bad entry in the shape list into a compile error.
  if constexpr (std::is_same_v<U, AnsiString>) return DerefVariant(Arg).AsString();
  else if constexpr (std::is_same_v<U, Integer>) return DerefVariant(Arg).AsInteger();
  else if constexpr (std::is_same_v<U, double>) return DerefVariant(Arg).AsDouble();
  else if constexpr (std::is_same_v<U, TObject*>) return ScriptVariantToObject(ToOleCopy(DerefVariant(Arg)));
  else if constexpr (std::is_same_v<U, Variant>) return Variant(Arg);  // as it is
  else static_assert(std::is_same_v<U, void>, "a native shape takes no such parameter");
}

// An object pointer needs the script conversion; other results construct a Variant directly.
template <class T>
void ShapeResult(Variant& Result, T&& Value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<T>, TObject*>) ScriptObjectToVariant(Value, Result);
  else Result = Variant(std::forward<T>(Value));
}

/// A shape's call, derived from its C++ signature: Data first when the routine takes it, the
/// arguments in between, a result place last when the routine fills one.
template <class Signature>
struct TShape;
// Splits a signature at compile time. For bool(void*, const AnsiString&, Variant&), Total is 3,
// HasData and HasOut both hold, and Arguments is 3 - 1 - 1 = 1.
template <class R, class... A>
struct TShape<R(A...)> {
  using Params = std::tuple<A...>;
  static constexpr size_t Total = sizeof...(A);
  template <size_t I>
  using Param = std::tuple_element_t<I, Params>;
  static constexpr bool HasData = Total > 0 && std::is_same_v<Param<0>, void*>;
  // A last parameter counts as a result place when it is a reference to something non-const. A
  // const reference there is an ordinary argument.
  static constexpr bool HasOut = [] {
    if constexpr (Total == 0) return false;
    else {
      using L = Param<Total - 1>;
      return std::is_lvalue_reference_v<L> && !std::is_const_v<std::remove_reference_t<L>>;
    }
  }();
  static constexpr size_t Arguments = Total - HasData - HasOut;

  static void Call(const TNativeCall& C, std::span<Variant* const> Args, Variant& Result) {
    // The count has to match exactly, because Invoke indexes Args by the signature without another
    // check.
    if (Args.size() != Arguments) throw EScriptError("Invalid operation code");
    Invoke(C, Args, Result, std::make_index_sequence<Arguments>());
  }

  template <size_t... I>
  static void Invoke(const TNativeCall& C, std::span<Variant* const> Args, Variant& Result, std::index_sequence<I...>) {
    // The cast trusts the shape number: C.Code must point to a function of just this signature.
    auto* F = reinterpret_cast<R (*)(A...)>(C.Code);
    // Read in declaration order, each into a local, before the call.
    std::tuple<decltype(ShapeArgument<Param<HasData + I>>(*Args[I]))...> In{
        ShapeArgument<Param<HasData + I>>(*Args[I])...};
    // Puts Data in front when the signature asks for it. The arguments are handed over from the
    // tuple In, so reference parameters stay valid until the routine returns.
    auto Prefix = [&](auto&&... Rest) -> decltype(auto) {
      if constexpr (HasData) return F(C.Data, std::forward<decltype(Rest)>(Rest)...);
      else return F(std::forward<decltype(Rest)>(Rest)...);
    };
    // With a result place, the routine's own return value is dropped and Out becomes the result.
    // Out starts value-initialised, so a routine that leaves it alone yields a defined value.
    if constexpr (HasOut) {
      std::remove_reference_t<Param<Total - 1>> Out{};
      Prefix(std::get<I>(In)..., Out);
      ShapeResult(Result, std::move(Out));
    } else {
      ShapeResult(Result, Prefix(std::get<I>(In)...));
    }
  }
};

}  // namespace

// The number of script arguments a shape takes, or -1 for EachText, which takes one or more. The
// cases come from the same list as the calls, so the counts cannot drift apart from the
// signatures.
Integer NativeArgCount(TNativeShape Shape) {
  if (Shape == TNativeShape::EachText) return -1;
  switch (Shape) {
#define QW_SHAPE_COUNT(Name, Number, Signature) \
  case TNativeShape::Name: return Integer(TShape<Signature>::Arguments);
    QW_NATIVE_SHAPES(QW_SHAPE_COUNT)
#undef QW_SHAPE_COUNT
  }
  return 0;
}

// Tests a raw number against the shape list; CallNativeRoutine throws for a shape outside it.
bool IsNativeShape(Integer Number) {
  switch (Number) {
#define QW_SHAPE_NUMBER(Name, Number, Signature) case Number:
    QW_NATIVE_SHAPES(QW_SHAPE_NUMBER)
#undef QW_SHAPE_NUMBER
    return true;
    default: return false;
  }
}

// Runs a native routine for the virtual machine, with the whole call inside CallNative. EachText
// is handled apart because its argument count is open; the other shapes are dispatched through
// TShape.
void CallNativeRoutine(const TNativeCall& Call, std::span<Variant* const> Args, Variant& Result) {
  CallNative([&] {
    if (Call.Shape == TNativeShape::EachText) {
      auto* F = reinterpret_cast<TNativeShapeOf<TNativeShape::EachText>::Type*>(Call.Code);
      if (Args.empty()) throw EScriptError("Invalid operation code");
      bool Any = false;
      // The |= does not short-circuit, so the routine sees every text even after one has returned
      // true. Answers of false, true, false give true.
      for (Variant* A : Args) Any |= F(Call.Data, DerefVariant(*A).AsString());
      Result = Variant(Any);
      return;
    }
    switch (Call.Shape) {
#define QW_SHAPE_CALL(Name, Number, Signature) \
  case TNativeShape::Name: TShape<Signature>::Call(Call, Args, Result); return;
      QW_NATIVE_SHAPES(QW_SHAPE_CALL)
#undef QW_SHAPE_CALL
    }
    throw EScriptError("Unknown native call shape %d", {Integer(Call.Shape)});
  });
}

}  // namespace qw
