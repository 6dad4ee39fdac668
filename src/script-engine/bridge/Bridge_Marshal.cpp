// Values between scripts and native code: following references, objects, interfaces, pointers,
// sets, and the type converters behind every registered parameter.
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
#include "script-engine/bridge/BridgeImpl.h"

namespace qw {

using namespace se;

// --- Marshalling -------------------------------------------------------------------------------

void VariantToDispatch(const Variant& Src, ComPtr<IDispatch>& Disp) {
  // Disp is written only when the value is a dispatch or a reference to one. Any other type leaves
  // it as the caller passed it, so callers hand in an empty pointer and read a still empty one as
  // "no object".
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varDispatch) Disp = static_cast<IDispatch*>(V.AsInterface());
  else if (V.Type() == (varByRef | varDispatch)) Disp = *static_cast<IDispatch* const*>(V.RawPointer());
}

// Goes through the dispatch pointer, so a plain varUnknown value does not arrive here; without a
// dispatch Intf keeps what it held.
void VariantToInterface(const Variant& V, ComPtr<IInterface>& Intf) {
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  if (D) Intf = ComPtr<IInterface>(D);
}

TObject* ScriptVariantToObject(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  // Null is a script's nil and is answered before the wrapper look-up.
  if (V.Type() == varNull) return nullptr;
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  return GetWrappedObject(D.Get());
}

bool IsNilValue(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  switch (V.Type()) {
    case varEmpty:
    case varNull: return true;
    case varDispatch:
    case varUnknown: return V.AsInterface() == nullptr;
    // A script may write nil as the number 0, so a numeric zero counts as nil as well as an empty
    // interface.
    default: return VarIsNumeric(V) && V.AsInt64() == 0;
  }
}

void ScriptObjectToVariant(TObject* Obj, Variant& V) {
  if (!Obj) {
    // nil becomes Null, which ScriptVariantToObject turns back into nil, so the pair round-trips.
    V = Null();
    return;
  }
  V = Variant(GetObjectDispatch(Obj).Get());
}

// Unlike ScriptObjectToVariant this makes no Null for nil: GetObjectDispatch decides what a nil
// Obj becomes.
void ObjectToDispatchVariant(Variant& V, TObject* Obj) { V = Variant(GetObjectDispatch(Obj).Get()); }

void* VariantToPointer(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  // A wrapped object yields the address of the native object itself, not of its wrapper.
  if (V.Type() == varDispatch || V.Type() == (varByRef | varDispatch)) {
    ComPtr<IDispatch> D;
    VariantToDispatch(V, D);
    return GetWrappedObject(D.Get());
  }
  if (V.Type() == varNull || V.Type() == varEmpty) return nullptr;
  // A script's nil is the number 0.
  if ((V.Type() == varInteger || V.Type() == varSmallint) && V.AsInteger() == 0) return nullptr;
  // Non-zero numbers end here too, so a script cannot make up an address.
  throw EScriptError("A pointer parameter takes an object or nil, not a value of type %s", {VarTypeAsText(V.Type())});
}

void PointerToVariant(void* P, Variant& V) {
  if (!P) {
    V = Null();
    return;
  }
  // P may be the address of an object that already has a wrapper; the script then gets that object
  // back instead of a number.
  ComPtr<IDispatch> D;
  if (FindWrapperDispatch(static_cast<TObject*>(P), D)) {
    V = Variant(D.Get());
    return;
  }
  // An address without a wrapper crosses as a plain number. VariantToPointer refuses it on the way
  // back, since it takes no number but 0.
  V = Variant(Int64(reinterpret_cast<NativeInt>(P)));
}

AnsiChar VariantToChar(const Variant& V) {
  // Takes the first byte of the 8-bit text; an empty text gives the zero character.
  AnsiString S = DerefVariant(V).AsString();
  return S.empty() ? '\0' : S[0];
}

void SetToVariant(const void* SetVar, Integer Size, Variant& V) {
  const Byte* B = static_cast<const Byte*>(SetVar);
  switch (Size) {
    case 1: V = Variant(B[0]); return;
    case 2: {
      Word W;
      std::memcpy(&W, B, 2);
      V = Variant(W);
      return;
    }
    case 3:
    case 4: {
      // Starts from 0 because a 3-byte set fills only the low three bytes; the top one must not
      // hold rubbish.
      Integer I = 0;
      std::memcpy(&I, B, size_t(Size));
      V = Variant(I);
      return;
    }
    default: {
      // Larger sets become a byte string in reverse order: B[0], with elements 0 to 7, is the last
      // character. A 5-byte set holding only element 0 gives four zero characters and then
      // character 1. VariantToSet reads the same form.
      AnsiString S(size_t(Size), '\0');
      for (Integer I = 0; I < Size; ++I) S[size_t(Size - 1 - I)] = char(B[I]);
      V = Variant(std::move(S));
    }
  }
}

void VariantToSet(void* SetVar, Integer Size, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  Byte* B = static_cast<Byte*>(SetVar);
  // Cleared first because the branches below may fill only part of the set: a short text, a list
  // of elements or a 32-bit number leaves the other elements out.
  std::memset(B, 0, size_t(Size));
  if (V.Type() == varOleStr || V.Type() == varString) {
    // A set of up to 32 elements is a number in scripts: a text is none.
    if (Size <= 4) throw EScriptError("'%s' is not a set", {V.AsString()});
    // The byte form: the last byte holds elements 0 to 7.
    AnsiString Bytes = V.Type() == varString ? V.AsString() : AnsiString();
    // Each wide character carries one byte of the set, so its low half is taken directly rather
    // than by a text conversion, which could change values above 127.
    if (V.Type() == varOleStr)
      for (char16_t C : V.AsWideString()) Bytes += char(C & 0xFF);
    Integer N = std::min<Integer>(Size, Integer(Bytes.size()));
    // Counts from the end of the text. For the two bytes 01 80 (hex), B[0] becomes 80 (element 7)
    // and B[1] becomes 01 (element 8). Leading bytes beyond Size are ignored.
    for (Integer I = 0; I < N; ++I) B[I] = Byte(Bytes[Bytes.size() - 1 - size_t(I)]);
    return;
  }
  if (VarIsArray(V)) {
    // The elements themselves, as a script writes them: [fsBold, fsItalic].
    for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I) {
      const Integer Element = VarArrayGet(V, {I}).AsInteger();
      // Checked before the write, since the element number picks the byte: element 10 sets bit 2
      // of B[1], and in a 2-byte set 16 is the first one refused.
      if (Element < 0 || Element >= Size * 8) throw EScriptError("Set element %d out of range", {Element});
      B[Element / 8] |= Byte(1u << (Element % 8));
    }
    return;
  }
  // A number is a bit mask: 5 means elements 0 and 2. It reaches elements 0 to 31 at most, and a
  // set smaller than 4 bytes takes just its low bytes.
  Cardinal Bits = Cardinal(V.AsInt64());
  std::memcpy(B, &Bits, size_t(std::min<Integer>(Size, 4)));
}

bool GetObjectInterface(TObject* Obj, const GUID& IID, ComPtr<IInterface>& Intf) {
  // Emptied first, so a false result leaves Intf nil rather than holding the caller's earlier
  // interface.
  Intf = nullptr;
  return Obj && Obj->GetInterface(IID, reinterpret_cast<void**>(Intf.Put()));
}

void GetDispatchOfInterface(IInterface* Intf, ComPtr<IDispatch>& Disp) {
  Disp = nullptr;
  // An interface that offers IDispatch itself is used as it is; otherwise the object behind it is
  // wrapped. Disp stays nil when neither way works.
  if (!Intf || Supports(Intf, Disp)) return;
  if (TObject* Obj = GetImplementingObject(Intf)) Disp = GetObjectDispatch(Obj);
}

void InterfaceToVariant(IInterface* Intf, Variant& V) {
  ComPtr<IDispatch> D;
  GetDispatchOfInterface(Intf, D);
  // A script receives the empty wrapper where there is no dispatch, not Null as
  // ScriptObjectToVariant gives for a nil object.
  V = Variant(D ? D.Get() : EmptyWrapperDispatch());
}

// A cross-cast from the interface to the object that implements it; it gives nil when the
// implementing class does not descend from TObject.
TObject* GetImplementingObject(IInterface* Intf) { return Intf ? dynamic_cast<TObject*>(Intf) : nullptr; }

// Takes over the caller's interface: Intf is nil on return. When the interface has no dispatch of
// its own, the object's wrapper holds it, so the object can outlive the caller's reference.
void InterfaceResultToVariant(ComPtr<IInterface>& Intf, Variant& V) {
  ComPtr<IDispatch> D;
  if (Intf) Supports(Intf.Get(), D);
  if (!D)
    if (TObject* Obj = GetImplementingObject(Intf.Get())) {
      TDCompWrapper* W = GetOrCreateWrapper(Obj, false);
      D = static_cast<IDispatch*>(W);
      // Whether the interface is counted does not matter: keeping a reference on an object
      // that counts none costs nothing.
      if (!W->HeldInterface()) W->SetHeldInterface(Intf.Get());
    }
  V = Variant(D ? D.Get() : EmptyWrapperDispatch());
  // Let go last, after the wrapper and V have their references; earlier, a counted object could
  // die before the script has it.
  Intf = nullptr;
}

// Gives an array as it is, an object as an array of its property values, and leaves A cleared for
// anything else; callers test VarIsArray(A) to tell. A must not be Src itself, because it is
// cleared before Src is read again.
void VariantToArray(const Variant& Src, Variant& A) {
  const Variant& V = DerefVariant(Src);
  if (VarIsArray(V)) {
    A = V;
    return;
  }
  VarClear(A);
  TObject* Obj = ScriptVariantToObject(V);
  if (!Obj) return;
  std::vector<const TPropInfo*> Props = GetPropList(Obj->ClassType(), tkProperties, false);
  // An object without properties gives the bounds 0 to -1, an array with no elements, which still
  // passes the callers' VarIsArray test.
  A = VarArrayCreate({0, Integer(Props.size()) - 1}, varVariant);
  for (size_t I = 0; I < Props.size(); ++I) VarArrayPut(A, GetPropValue(Obj, Props[I]->Name, false), {Integer(I)});
}

void RegisterClassFactory(const GUID& ClassId, TClassFactoryProc Factory) {
  if (!Regs) RaiseNotRegistered();
  // The first factory registered for a class identifier stays; a later one for the same identifier
  // is ignored.
  for (TClassFactory& F : Regs->Factories)
    if (F.ClassId == ClassId) return;
  Regs->Factories.push_back({ClassId, Factory});
}

void CreateObjectByClassId(const GUID& ClassId, ComPtr<IInterface>& Unk) {
  // Cleared first, so that the caller holds no old object when this raises.
  Unk = nullptr;
  if (Regs)
    for (TClassFactory& F : Regs->Factories)
      if (F.ClassId == ClassId) {
        Unk = F.Factory();
        if (Unk) return;
        // A factory that returns nothing is reported as a server that failed to start, to tell it
        // from an identifier nobody registered, which falls through to the last line.
        throw EOleSysError(HResultMessage(CO_E_SERVER_EXEC_FAILURE), CO_E_SERVER_EXEC_FAILURE);
      }
  throw EOleSysError(HResultMessage(REGDB_E_CLASSNOTREG), REGDB_E_CLASSNOTREG);
}

// --- Converters --------------------------------------------------------------------------------

namespace se {

// GetTypeConverter compares this address to give Booleans their own converter.
const TTypeInfo* const BooleanInfo = TypeInfo<bool>();

/// 8-bit strings become OLE strings when they travel back to a script.
Variant ToOleCopy(const Variant& V) {
  if (V.Type() == varString) return Variant(V.AsWideString());
  return V;
}

Int64 OrdinalOf(const Variant& Src, TOrdType OrdType) {
  const Variant& V = DerefVariant(Src);
  // OLE stores true as -1; it counts as 1 here, so that an unsigned slot gets 1 and not 255.
  if (V.Type() == varBoolean) return V.AsBoolean() ? 1 : 0;
  // A character parameter is given as a text: "A" yields 65, and an empty text yields 0.
  if (OrdType == otUByte && V.Type() == varOleStr) {
    WideString S = V.AsWideString();
    return S.empty() ? 0 : Byte(S[0]);
  }
  // The mask maps a negative text onto the unsigned range: "-1" becomes 4294967295.
  if (OrdType == otULong && (V.Type() == varOleStr || V.Type() == varString))
    return StrToInt64(V.AsString()) & 0xFFFFFFFF;
  return V.AsInt64();
}

template <class T>
void OrdFrom(const Variant& V, void* Dest, const void* Ref) {
  const auto* Info = static_cast<const TTypeInfo*>(Ref);
  // Sets stored in an ordinal share this converter; sizeof(T) is then the size of the set in
  // bytes.
  if (Info && Info->Kind == tkSet) {
    VariantToSet(Dest, Integer(sizeof(T)), V);
    return;
  }
  // Without type data the value is read as a signed 32-bit number. The cast below keeps the low
  // bytes: 300 in an 8-bit slot becomes 44.
  TOrdType OT = Info && Info->Kind != tkSet && OrdinalData(Info) ? OrdinalData(Info)->OrdType : otSLong;
  *static_cast<T*>(Dest) = T(OrdinalOf(V, OT));
}
template <class T>
void OrdTo(const void* Src, Variant& V, Byte) {
  T Value;
  std::memcpy(&Value, Src, sizeof(T));
  // Goes out as a signed 32-bit number, so 4294967295 reaches the script as -1; passed back, -1
  // converts to 4294967295 again.
  if constexpr (std::is_same_v<T, Cardinal>) V = Variant(Integer(Value));
  else V = Variant(Value);
}
template <class T>
void OrdAssign(void* Dest, const Variant& Src, const void* Ref) {
  const Variant& V = DerefVariant(Src);
  if constexpr (sizeof(T) <= 2 && std::is_unsigned_v<T>) {
    if (V.Type() == varString || V.Type() == varOleStr) {
      WideString S = V.AsWideString();
      // An empty text leaves the destination unchanged, whereas filling a fresh slot through
      // OrdinalOf would store 0.
      if (!S.empty()) *static_cast<T*>(Dest) = T(S[0]);
      return;
    }
  }
  OrdFrom<T>(V, Dest, Ref);
}

// Ends the life of a value that a From function built in the slot with placement new; for slots of
// strings and variants.
template <class T>
void Destroy(void* Slot) {
  std::destroy_at(static_cast<T*>(Slot));
}

// No cleanup function: an ordinal slot owns nothing.
template <class T>
TTypeConverter Ordinal(const void* Ref) {
  return {Ref, Integer(sizeof(T)), OrdFrom<T>, OrdTo<T>, OrdAssign<T>, nullptr, true};
}

TTypeConverter OrdinalConverter(TOrdType OT, const void* Ref) {
  switch (OT) {
    case otSByte: return Ordinal<std::int8_t>(Ref);
    case otUByte: return Ordinal<std::uint8_t>(Ref);
    case otSWord: return Ordinal<std::int16_t>(Ref);
    case otUWord: return Ordinal<std::uint16_t>(Ref);
    case otSLong: return Ordinal<Integer>(Ref);
    default: return Ordinal<Cardinal>(Ref);
  }
}

// Any non-zero byte is true, and the script sees a Boolean instead of a number.
void BoolTo(const void* Src, Variant& V, Byte) { V = Variant(*static_cast<const Byte*>(Src) != 0); }

template <class T>
void FloatFrom(const Variant& V, void* Dest, const void*) {
  double D = DerefVariant(V).AsDouble();
  // The 64-bit integer form rounds by the current rounding mode, by default halves to even: 2.5
  // becomes 2 and 3.5 becomes 4.
  if constexpr (std::is_same_v<T, Int64>) *static_cast<Int64*>(Dest) = Int64(std::nearbyint(D));
  else *static_cast<T*>(Dest) = T(D);
}
template <class T>
void FloatTo(const void* Src, Variant& V, Byte) {
  V = Variant(double(*static_cast<const T*>(Src)));
}
template <class T>
void FloatAssign(void* Dest, const Variant& V, const void* Ref) {
  // A float slot owns nothing, so assigning to a live one is the same as filling a new one.
  FloatFrom<T>(V, Dest, Ref);
}

void CurrFrom(const Variant& V, void* Dest, const void*) {
  *static_cast<Currency*>(Dest) = DerefVariant(V).AsCurrency();
}
void CurrTo(const void* Src, Variant& V, Byte) { V = Variant(*static_cast<const Currency*>(Src)); }
void CurrAssign(void* Dest, const Variant& V, const void* Ref) { CurrFrom(V, Dest, Ref); }

void ExtFrom(const Variant& V, void* Dest, const void*) {
  // The value passes through a double, so the ten-byte slot gets no more precision than a double
  // has.
  DoubleToExtended(DerefVariant(V).AsDouble(), *static_cast<Byte(*)[10]>(Dest));
}
void ExtTo(const void* Src, Variant& V, Byte) { V = Variant(ExtendedToDouble(*static_cast<const Byte(*)[10]>(Src))); }
void ExtAssign(void* Dest, const Variant& V, const void* Ref) { ExtFrom(V, Dest, Ref); }

// Builds the string in raw storage, so the slot must not hold a live string yet; ShortAssign is
// for one that does. Both cut the text at 255 bytes.
void ShortFrom(const Variant& V, void* Dest, const void*) {
  AnsiString S = DerefVariant(V).AsString();
  if (S.size() > 255) S.resize(255);
  new (Dest) AnsiString(std::move(S));
}
void StrTo(const void* Src, Variant& V, Byte) { V = Variant(Utf8ToWide(*static_cast<const AnsiString*>(Src))); }
void ShortAssign(void* Dest, const Variant& V, const void*) {
  AnsiString S = DerefVariant(V).AsString();
  if (S.size() > 255) S.resize(255);
  *static_cast<AnsiString*>(Dest) = std::move(S);
}
void LStrFrom(const Variant& V, void* Dest, const void*) { new (Dest) AnsiString(DerefVariant(V).AsString()); }
// Dest must already hold a constructed string, which frees its old text; LStrFrom would overwrite
// it and lose that text.
void LStrAssign(void* Dest, const Variant& V, const void*) {
  *static_cast<AnsiString*>(Dest) = DerefVariant(V).AsString();
}
void WStrFrom(const Variant& V, void* Dest, const void*) { new (Dest) WideString(DerefVariant(V).AsWideString()); }
void WStrTo(const void* Src, Variant& V, Byte) { V = Variant(*static_cast<const WideString*>(Src)); }
void WStrAssign(void* Dest, const Variant& V, const void*) {
  *static_cast<WideString*>(Dest) = DerefVariant(V).AsWideString();
}

// The slot gets the value itself, not a reference to the script's variable, so native changes to
// it stay in the slot.
void VarFrom(const Variant& V, void* Dest, const void*) { new (Dest) Variant(DerefVariant(V)); }
void VarTo(const void* Src, Variant& V, Byte) { V = ToOleCopy(*static_cast<const Variant*>(Src)); }
void VarAssign(void* Dest, const Variant& V, const void*) { *static_cast<Variant*>(Dest) = DerefVariant(V); }

void ObjFrom(const Variant& V, void* Dest, const void*) { *static_cast<TObject**>(Dest) = ScriptVariantToObject(V); }
void ObjTo(const void* Src, Variant& V, Byte) { ScriptObjectToVariant(*static_cast<TObject* const*>(Src), V); }
void ObjAssign(void* Dest, const Variant& V, const void* Ref) { ObjFrom(V, Dest, Ref); }

void IntfFrom(const Variant& V, void* Dest, const void* Ref) {
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  IInterface* Result = nullptr;
  const auto* Info = static_cast<const TInterfaceTypeInfo*>(Ref);
  // Asks for the parameter's own interface only when its type names one other than IInterface and
  // IDispatch; otherwise the dispatch pointer itself serves. Either way the slot owns one
  // reference, which IntfCleanup releases.
  if (D && Info && Info->Kind == tkInterface && Info != TypeInfoIInterface() && Info->Guid != IDispatch::IID)
    D->QueryInterface(Info->Guid, reinterpret_cast<void**>(&Result));  // nil when unsupported
  else Result = D.Detach();
  *static_cast<IInterface**>(Dest) = Result;
}
void IntfTo(const void* Src, Variant& V, Byte) {
  // A local pointer is handed on because InterfaceResultToVariant empties the one it is given; the
  // slot keeps its own.
  ComPtr<IInterface> I(*static_cast<IInterface* const*>(Src));
  InterfaceResultToVariant(I, V);
}
void IntfAssign(void* Dest, const Variant& V, const void* Ref) {
  IInterface*& Slot = *static_cast<IInterface**>(Dest);
  IInterface* Old = Slot;
  IntfFrom(V, Dest, Ref);
  // The old interface goes after the new one is stored: if both are the same object, releasing
  // first could destroy it. Should IntfFrom raise, the slot still holds the old one.
  if (Old) Old->Release();
}
void IntfCleanup(void* Slot) {
  // The slot is set to nil before the release, so a second cleanup finds nothing to do.
  if (IInterface* I = std::exchange(*static_cast<IInterface**>(Slot), nullptr)) I->Release();
}

Integer LargeSetSize(const TSetTypeInfo* Info) {
  const TOrdinalTypeInfo* Comp = OrdinalData(Info->CompType);
  // Bytes are counted from element 0, whatever the lowest element is: a highest element of 99
  // gives 13 bytes, 255 gives 32. Without data on the element type the largest size, 32, is taken.
  return Comp ? Integer(Comp->MaxValue / 8 + 1) : 32;
}
void LargeSetFrom(const Variant& V, void* Dest, const void* Ref) {
  VariantToSet(Dest, LargeSetSize(static_cast<const TSetTypeInfo*>(Ref)), V);
}

/// PChar and PWideChar slots hold a copy the call owns. A number is refused (0 is nil): a
/// script's Integer is never an address.
template <class C>
void PStrFrom(const Variant& Src, void* Dest, const void*) {
  const Variant& V = DerefVariant(Src);
  C* Copy = nullptr;
  // A Boolean is not treated as a number here but passed as its text.
  if (VarIsOrdinal(V) && V.Type() != varBoolean) {
    if (V.AsInt64() != 0) throw EScriptError("A character-pointer parameter takes a string, not a number");
  } else if (!VarIsNull(V)) {
    std::basic_string<C> S;
    if constexpr (std::is_same_v<C, char>) S = V.AsString();
    else S = V.AsWideString();
    // One more element for the terminator, which c_str() supplies to the copy. Allocated with
    // new[] to match the delete[] in PStrCleanup.
    Copy = new C[S.size() + 1];
    std::memcpy(Copy, S.c_str(), (S.size() + 1) * sizeof(C));
  }
  *static_cast<C**>(Dest) = Copy;
}
template <class C>
void PStrTo(const void* Src, Variant& V, Byte) {
  const C* P = *static_cast<const C* const*>(Src);
  // A nil pointer reads as an empty text, not as Null.
  if constexpr (std::is_same_v<C, char>) V = Variant(Utf8ToWide(P ? P : ""));
  else V = Variant(WideString(P ? P : u""));
}
template <class C>
void PStrCleanup(void* Slot) {
  delete[] std::exchange(*static_cast<C**>(Slot), nullptr);
}
template <class C>
void PStrAssign(void* Dest, const Variant& V, const void* Ref) {
  // Frees the old copy and leaves nil in the slot, so if PStrFrom raises, a later cleanup does not
  // free it twice.
  PStrCleanup<C>(Dest);
  PStrFrom<C>(V, Dest, Ref);
}

/// The 6-byte real: exponent byte (bias 129, 0 for zero), 39-bit mantissa, sign bit on top.
void Real48From(const Variant& V, void* Dest, const void*) {
  double D = DerefVariant(V).AsDouble();
  Byte* B = static_cast<Byte*>(Dest);
  std::memset(B, 0, 6);
  // Zero, infinities and NaN are all stored as six zero bytes.
  if (D == 0 || !std::isfinite(D)) return;
  int Exp;
  // For 2.5, M is 0.625 and Exp is 2: the exponent byte is 2 + 128 = 130 and the mantissa 0.25 *
  // 2^39 = 2^37, giving the bytes 82 00 00 00 00 20 (hex).
  double M = std::frexp(std::fabs(D), &Exp);  // 0.5 <= M < 1
  // Too small for the format: the slot stays zero instead of raising, unlike a value that is too
  // large.
  if (Exp + 128 <= 0) return;
  if (Exp + 128 > 255) throw EOverflow("Floating point overflow");
  UInt64 Mant = UInt64(std::ldexp(M * 2 - 1, 39) + 0.5);
  // Rounding can carry a mantissa of nearly all ones up to 2^39, one bit too many: the value is
  // then the next power of two, with mantissa 0.
  if (Mant >> 39) {
    Mant = 0;
    ++Exp;
  }
  UInt64 Bits = UInt64(Exp + 128) | (Mant << 8) | (UInt64(D < 0) << 47);
  for (int I = 0; I < 6; ++I) B[I] = Byte(Bits >> (8 * I));
}
void Real48To(const void* Src, Variant& V, Byte) {
  const Byte* B = static_cast<const Byte*>(Src);
  UInt64 Bits = 0;
  for (int I = 0; I < 6; ++I) Bits |= UInt64(B[I]) << (8 * I);
  // Exponent byte 0 means zero, whatever the other bytes hold.
  if ((Bits & 0xFF) == 0) {
    V = Variant(0.0);
    return;
  }
  // The leading 1 is not stored and is added back. With exponent byte 130 and mantissa 2^37 this
  // gives 1.25 * 2^1 = 2.5.
  double M = 1 + std::ldexp(double((Bits >> 8) & ((1ull << 39) - 1)), -39);
  double D = std::ldexp(M, int(Bits & 0xFF) - 129);
  V = Variant((Bits >> 47) ? -D : D);
}
void Real48Assign(void* Dest, const Variant& V, const void* Ref) { Real48From(V, Dest, Ref); }

/// An array-of-const slot: the records and the values they point at.
struct TConstArraySlot {
  // Records point into Strings and Currencies. These are deques because adding at the end leaves
  // earlier elements where they are; a vector would move them and break the pointers.
  std::vector<TVarRec> Items;
  std::deque<AnsiString> Strings;
  std::deque<Currency> Currencies;
  // The highest index, as open arrays pass it; -1 for an array without elements.
  Integer High = -1;
};

void ConstArrayFrom(const Variant& V, void* Dest, const void*) {
  Variant A;
  VariantToArray(V, A);
  if (!VarIsArray(A)) throw EScriptError("Parameter type mismatch");
  // Owned here until complete: an element that raises frees the slot, and Dest is not written.
  auto Slot = std::make_unique<TConstArraySlot>();
  Integer Lo = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1);
  for (Integer I = Lo; I <= Hi; ++I) {
    Variant E = VarArrayGet(A, {I});
    switch (E.Type()) {
      case varSmallint:
      case varInteger:
      case varShortInt:
      case varByte:
      case varWord: Slot->Items.emplace_back(E.AsInteger()); break;
      case varSingle:
      case varDouble: Slot->Items.emplace_back(E.AsDouble()); break;
      case varCurrency: Slot->Items.emplace_back(Slot->Currencies.emplace_back(E.AsCurrency())); break;
      case varOleStr:
      case varString: Slot->Items.emplace_back(Slot->Strings.emplace_back(E.AsString())); break;
      case varDispatch: Slot->Items.emplace_back(ScriptVariantToObject(E)); break;
      // Any other type goes in as the integer 0, so the elements after it keep their positions.
      default: Slot->Items.emplace_back(0); break;
    }
  }
  Slot->High = Integer(Slot->Items.size()) - 1;
  *static_cast<TConstArraySlot**>(Dest) = Slot.release();
}
void ConstArrayAssign(void* Dest, const Variant& V, const void* Ref) {
  // Set to nil before converting, so a conversion that raises leaves a slot that ConstArrayCleanup
  // can still take.
  delete std::exchange(*static_cast<TConstArraySlot**>(Dest), nullptr);
  ConstArrayFrom(V, Dest, Ref);
}
void ConstArrayCleanup(void* Slot) { delete std::exchange(*static_cast<TConstArraySlot**>(Slot), nullptr); }

void PointerFrom(const Variant& V, void* Dest, const void*) { *static_cast<void**>(Dest) = VariantToPointer(V); }
void PointerTo(const void* Src, Variant& V, Byte) { PointerToVariant(*static_cast<void* const*>(Src), V); }
void PointerAssign(void* Dest, const Variant& V, const void* Ref) { PointerFrom(V, Dest, Ref); }

/// An open-array slot: N elements of the element converter's size, built in one block.
struct TOpenArraySlot {
  TTypeConverter Element;
  std::vector<std::max_align_t> Block;
  // The number of elements built so far; the destructor cleans up just these and leaves the zeroed
  // rest alone.
  Integer Count = 0;
  void* Data() { return Block.data(); }
  ~TOpenArraySlot() {
    if (Element.Cleanup)
      for (Integer I = 0; I < Count; ++I) Element.Cleanup(static_cast<Byte*>(Data()) + size_t(I) * Stride());
  }
  // Rounds the element size up to a multiple of 8: 4 bytes take 8, 10 take 16. Filling and cleanup
  // must both step by this, not by Size.
  size_t Stride() const { return (size_t(Element.Size) + 7) & ~size_t(7); }
};

void OpenArrayFrom(const Variant& V, void* Dest, const void* Ref) {
  Variant A;
  VariantToArray(V, A);
  if (!VarIsArray(A)) throw EScriptError("Parameter type mismatch");
  auto Slot = std::make_unique<TOpenArraySlot>();
  // Ref points at the entry in the registries' OpenArrays, a deque, so it stays valid while more
  // types are registered.
  Slot->Element = GetTypeConverter(*static_cast<const TTypeEntry*>(Ref));
  // Element types that have a size but no conversion, such as methods, are refused here.
  if (!Slot->Element.FromVariant) throw EScriptError("Parameter type mismatch");
  Integer Lo = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1);
  Integer N = Hi - Lo + 1;
  // Rounds up to whole blocks and adds one, so Data() is not nil even for no elements. With
  // 16-byte blocks, three 4-byte elements need 24 bytes: 2 blocks, plus 1 makes 3.
  Slot->Block.resize((size_t(N) * Slot->Stride() + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1);
  std::memset(Slot->Block.data(), 0, Slot->Block.size() * sizeof(std::max_align_t));
  for (Integer I = 0; I < N; ++I) {
    Slot->Element.FromVariant(ToOleCopy(VarArrayGet(A, {Lo + I})),
                              static_cast<Byte*>(Slot->Data()) + size_t(I) * Slot->Stride(), Slot->Element.TypeRef);
    // Raised only after the element is built: if element 2 raises, the destructor cleans up
    // elements 0 and 1.
    Slot->Count = I + 1;
  }
  *static_cast<TOpenArraySlot**>(Dest) = Slot.release();
}
void OpenArrayCleanup(void* Slot) { delete std::exchange(*static_cast<TOpenArraySlot**>(Slot), nullptr); }

void DynArrayFrom(const Variant& V, void* Dest, const void*) {
  Variant A;
  VariantToArray(V, A);
  // The slot holds the variant array itself. A value that is neither array nor object leaves an
  // empty variant here, where OpenArrayFrom would raise.
  new (Dest) Variant(std::move(A));
}

}  // namespace se

const TTypeInfo* BooleanTypeInfo() { return BooleanInfo; }

namespace se {
// An entry without type info is told by its code: the open and dynamic arrays each have a range of
// teTableLimit codes, and the offset in it indexes the registries' table.
bool IsOpenArray(TTypeEntry E) {
  return !E.Info && E.Code >= teOpenArrayBase && E.Code < teOpenArrayBase + teTableLimit;
}
bool IsDynArray(TTypeEntry E) { return !E.Info && E.Code >= teDynArrayBase && E.Code < teDynArrayBase + teTableLimit; }
}  // namespace se

// Picks the functions that move a value of type E. An empty result, or one without FromVariant,
// means that scripts cannot pass such a value. Code ranges are tested first, then the single
// codes, then the type info, which the last part may read because it is known to be set.
TTypeConverter GetTypeConverter(TTypeEntry E) {
  if (IsDynArray(E)) {
    if (!Regs || E.Code - teDynArrayBase >= Regs->DynArrays.size()) return {};
    // No ToVariant or AssignFromVariant: dynamic arrays travel from script to native code and not
    // back.
    return {Regs->DynArrays[E.Code - teDynArrayBase],
            Integer(sizeof(Variant)),
            DynArrayFrom,
            nullptr,
            nullptr,
            Destroy<Variant>,
            true};
  }
  if (IsOpenArray(E)) {
    if (!Regs || E.Code - teOpenArrayBase >= Regs->OpenArrays.size()) return {};
    return {&Regs->OpenArrays[E.Code - teOpenArrayBase],
            Integer(sizeof(void*)),
            OpenArrayFrom,
            nullptr,
            nullptr,
            OpenArrayCleanup,
            true};
  }
  if (!E.Info) {
    switch (E.Code) {
      case 1:
        return {nullptr, Integer(sizeof(char*)), PStrFrom<char>, PStrTo<char>, PStrAssign<char>, PStrCleanup<char>,
                true};
      case 2:
        return {nullptr,
                Integer(sizeof(char16_t*)),
                PStrFrom<char16_t>,
                PStrTo<char16_t>,
                PStrAssign<char16_t>,
                PStrCleanup<char16_t>,
                true};
      case 3: return {nullptr, 6, Real48From, Real48To, Real48Assign, nullptr, true};
      case 4: return {nullptr, 6, nullptr, nullptr, nullptr, nullptr, true};
      case 5:
        return {nullptr, Integer(sizeof(void*)), ConstArrayFrom, nullptr, ConstArrayAssign, ConstArrayCleanup, true};
      case 6: return {nullptr, Integer(sizeof(void*)), PointerFrom, PointerTo, PointerAssign, nullptr, true};
      default: return {};  // no type, or a code nothing defines
    }
  }
  const TTypeInfo* Info = E.Info;
  // Must come before the switch on Kind, which would not choose BoolTo.
  if (Info == BooleanInfo) return {Info, 1, OrdFrom<Byte>, BoolTo, OrdAssign<Byte>, nullptr, true};
  switch (Info->Kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkWChar: {
      const TOrdinalTypeInfo* O = OrdinalData(Info);
      return OrdinalConverter(O ? O->OrdType : otSLong, Info);
    }
    case tkFloat:
      switch (static_cast<const TFloatTypeInfo*>(Info)->FloatType) {
        case ftSingle: return {Info, 4, FloatFrom<float>, FloatTo<float>, FloatAssign<float>, nullptr, true};
        case ftDouble: return {Info, 8, FloatFrom<double>, FloatTo<double>, FloatAssign<double>, nullptr, true};
        case ftExtended: return {Info, 10, ExtFrom, ExtTo, ExtAssign, nullptr, true};
        case ftComp: return {Info, 8, FloatFrom<Int64>, FloatTo<Int64>, FloatAssign<Int64>, nullptr, true};
        case ftCurr: return {Info, 8, CurrFrom, CurrTo, CurrAssign, nullptr, true};
      }
      return {};
    case tkString: return {Info, Integer(sizeof(AnsiString)), ShortFrom, StrTo, ShortAssign, Destroy<AnsiString>, true};
    case tkClass: return {Info, Integer(sizeof(TObject*)), ObjFrom, ObjTo, ObjAssign, nullptr, true};
    case tkMethod: return {Info, 16, nullptr, nullptr, nullptr, nullptr, true};
    // Differs from the short string above in having no 255-byte limit; both go back through StrTo
    // as UTF-8.
    case tkLString: return {Info, Integer(sizeof(AnsiString)), LStrFrom, StrTo, LStrAssign, Destroy<AnsiString>, true};
    case tkWString: return {Info, Integer(sizeof(WideString)), WStrFrom, WStrTo, WStrAssign, Destroy<WideString>, true};
    case tkVariant: return {Info, Integer(sizeof(Variant)), VarFrom, VarTo, VarAssign, Destroy<Variant>, true};
    case tkInterface: return {Info, Integer(sizeof(void*)), IntfFrom, IntfTo, IntfAssign, IntfCleanup, true};
    case tkSet: {
      const auto* S = static_cast<const TSetTypeInfo*>(Info);
      const TOrdinalTypeInfo* Comp = OrdinalData(S->CompType);
      if (Comp && Comp->MaxValue - Comp->MinValue <= 32) return OrdinalConverter(S->OrdType, Info);
      // Large sets have no way back to a script here, and no cleanup, as their bytes lie in the
      // slot itself.
      return {Info, LargeSetSize(S), LargeSetFrom, nullptr, nullptr, nullptr, true};
    }
    case tkUnknown: return {Info, 0, nullptr, nullptr, nullptr, nullptr, true};
    default: return {};  // arrays, records, Int64 and dynamic arrays by descriptor cannot cross
  }
}

// Copies the converter into the descriptor and works out how the parameter is passed. StackSize is
// a running total over the routine's parameters, so the caller sets it before the first one.
void InitParamDescriptor(const TTypeConverter& C, TParamDescriptor& D, Byte Flags, Integer& StackSize,
                         TTypeEntry Entry) {
  D.FromVariant = C.FromVariant;
  D.ToVariant = C.ToVariant;
  D.AssignFromVariant = C.AssignFromVariant;
  D.Size = C.Size;
  D.TypeRef = C.TypeRef;
  D.Flags = Flags;
  D.Cleanup = C.Cleanup;
  bool OpenArray = IsOpenArray(Entry);
  TTypeKind Kind = Entry.Info ? Entry.Info->Kind : tkUnknown;
  // These types are passed by address even when declared by value, so the flag is added to those
  // the caller gave.
  if (Kind == tkVariant || Kind == tkString || (Kind == tkSet && C.Size > 4)) D.Flags |= cParamByRef;
  // An open array's slot already holds a pointer, so passing it by reference would add one level
  // too many.
  if (OpenArray) D.Flags &= Byte(~cParamByRef);
  bool SingleFloat = Kind == tkFloat && C.Size == 4;
  // An Integer of 4 bytes is marked for a register; a Single of the same size is not, nor is an
  // 8-byte Double.
  D.InRegister = (Entry == teConstArray || OpenArray || (C.Size <= 4 && !SingleFloat) || Kind == tkLString) ? 1 : 0;
  // Each parameter takes whole 4-byte units: 1 byte counts as 4, 6 as 8 and 10 as 12.
  StackSize += (C.Size + 3) & ~3;
}

}  // namespace qw
