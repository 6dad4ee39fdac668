/*
 * Supplies the targets that event closures run, and carries event arguments between their typed
 * storage and Variants. Member functions get interned targets shared by the whole process, while a
 * dynamic handler gets a target of its own without a signature and sees the arguments by address.
 * FromVariants builds on the dynamic kind: ValueToVariant reads the arguments, the handler runs,
 * and VariantToValue stores var parameters and the result. Objects on that path go through the
 * hooks when they are installed.
 */
#include "base/Events.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Hooks.h"
#include "base/Variant.h"

namespace qw {

namespace {

// Signature stays nullptr here, and that is the mark by which InvokeDynamic knows it may cast a
// target to this type.
struct TDynamicTarget : TClosureTarget {
  std::function<void(TEventCall&)> Handler;
};

}  // namespace

const TClosureTarget* InternMemberTarget(const void* Signature, TClosureTarget::TGenericProc Invoke, const void* Fn,
                                         size_t Size) {
  // Never destroyed: closures keep these targets as long as the process lives, and a module whose
  // units stop after the program's statics are gone (at its unloading) still makes events.
  static std::mutex& Lock = *new std::mutex;
  static auto& Targets = *new std::map<std::string, std::unique_ptr<TMemberTarget>>;
  // The trampoline is part of the key because it is instantiated for one class and signature,
  // while the bytes of a member pointer alone can be the same in two classes, as with virtual
  // functions in the same table slot.
  std::string Key(reinterpret_cast<const char*>(&Invoke), sizeof Invoke);
  Key.append(static_cast<const char*>(Fn), Size);
  // The guard covers both lookup and filling, so two threads asking for the same function can't
  // see a half-filled target or make two. The target sits on the heap, so its address holds while
  // the map grows.
  std::lock_guard Guard(Lock);
  std::unique_ptr<TMemberTarget>& Slot = Targets[Key];
  if (!Slot) {
    Slot = std::make_unique<TMemberTarget>();
    Slot->Signature = Signature;
    Slot->Invoke = Invoke;
    std::memcpy(Slot->Fn, Fn, Size);
  }
  return Slot.get();
}

TClosure TClosure::Dynamic(std::function<void(TEventCall& Call)> Handler, const void* Data) {
  auto T = std::make_shared<TDynamicTarget>();
  T->Handler = std::move(Handler);
  // The address is taken while T still owns the target, since T is moved into the closure next.
  // Each call makes a new target, so two closures made from one function differ, while copies of
  // one closure compare equal.
  const TClosureTarget* Code = T.get();
  return TClosure(Code, Data, std::move(T));
}

void TClosure::InvokeDynamic(const TClosureTarget* Target, TEventCall& Call) {
  // A target with a signature has no Handler member, so the cast below would be wrong for it.
  if (Target->Signature) RaiseInvalidCast();
  static_cast<const TDynamicTarget*>(Target)->Handler(Call);
}

void TClosure::CheckSignature(const TClosureTarget* Target, const void* Signature) {
  // Signatures are compared by address, one key for each C++ signature. Unassigned and dynamic
  // targets pass whatever the event's type.
  if (Target && Target->Signature && Target->Signature != Signature) throw EInvalidCast("Incompatible event handler");
}

namespace {

Variant DefaultObjectToVariant(TObject* Obj) { return Obj ? Variant(Int64(reinterpret_cast<NativeInt>(Obj))) : Null(); }

TObject* DefaultVariantToObject(const Variant& V) {
  return VarIsClear(V) || VarIsNull(V) ? nullptr : reinterpret_cast<TObject*>(NativeInt(V.AsInt64()));
}

Int64 ReadOrdinal(TOrdType OrdType, const void* Address) {
  // The exact stored width and sign matter here: the byte 0xFF reads as -1 for otSByte and as 255
  // for otUByte.
  switch (OrdType) {
    case otSByte: return *static_cast<const std::int8_t*>(Address);
    case otUByte: return *static_cast<const std::uint8_t*>(Address);
    case otSWord: return *static_cast<const std::int16_t*>(Address);
    case otUWord: return *static_cast<const std::uint16_t*>(Address);
    case otSLong: return *static_cast<const std::int32_t*>(Address);
    default: return *static_cast<const std::uint32_t*>(Address);
  }
}

void WriteOrdinal(TOrdType OrdType, void* Address, Int64 Value) {
  // Signed and unsigned types share a store because narrowing keeps the low bits either way: -1 is
  // written to a byte as 0xFF. There is no range check, so 300 stored in a byte becomes 44.
  switch (OrdType) {
    case otSByte:
    case otUByte: *static_cast<std::uint8_t*>(Address) = std::uint8_t(Value); break;
    case otSWord:
    case otUWord: *static_cast<std::uint16_t*>(Address) = std::uint16_t(Value); break;
    default: *static_cast<std::uint32_t*>(Address) = std::uint32_t(Value); break;
  }
}

Variant OrdinalVariant(TOrdType OrdType, Int64 Value) {
  switch (OrdType) {
    case otSByte: return Variant(std::int8_t(Value));
    case otUByte: return Variant(std::uint8_t(Value));
    case otSWord: return Variant(std::int16_t(Value));
    case otUWord: return Variant(std::uint16_t(Value));
    // For example, 4294967295 travels as -1, and WriteOrdinal turns that back into the same 32
    // bits.
    default: return Variant(Integer(Value));  // unsigned 32-bit values travel as Integer too
  }
}

}  // namespace

Variant ObjectToVariant(TObject* Obj) {
  auto Hook = BaseHooks().ObjectToVariant;
  return Hook ? Hook(Obj) : DefaultObjectToVariant(Obj);
}

TObject* VariantToObject(const Variant& V) {
  auto Hook = BaseHooks().VariantToObject;
  return Hook ? Hook(V) : DefaultVariantToObject(V);
}

Variant ValueToVariant(const TTypeInfo* Type, const void* Address) {
  switch (Type->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration: {
      const auto* Ord = static_cast<const TOrdinalTypeInfo*>(Type);
      Int64 Value = ReadOrdinal(Ord->OrdType, Address);
      // bool is told apart by its descriptor, not its kind, so that it travels as a Boolean and
      // not as a number.
      if (Type == TypeInfo<bool>()) return Variant(Value != 0);
      return OrdinalVariant(Ord->OrdType, Value);
    }
    case tkSet: {
      const auto* Set = static_cast<const TSetTypeInfo*>(Type);
      return OrdinalVariant(Set->OrdType, ReadOrdinal(Set->OrdType, Address));
    }
    case tkInt64: return Variant(*static_cast<const Int64*>(Address));
    case tkFloat:
      switch (static_cast<const TFloatTypeInfo*>(Type)->FloatType) {
        case ftSingle: return Variant(double(*static_cast<const float*>(Address)));
        case ftCurr: return Variant(*static_cast<const Currency*>(Address));
        default: return Variant(*static_cast<const double*>(Address));
      }
    case tkString:
    case tkLString: return Variant(*static_cast<const AnsiString*>(Address));
    case tkWString: return Variant(*static_cast<const WideString*>(Address));
    case tkVariant: return *static_cast<const Variant*>(Address);
    case tkClass: return ObjectToVariant(*static_cast<TObject* const*>(Address));
    case tkInterface: return Variant(static_cast<const ComPtr<IInterface>*>(Address)->Get());
    default: return Variant();
  }
}

// Mirrors ValueToVariant kind by kind, so a new kind needs a case in both. Each conversion is done
// before its assignment, so one that raises leaves the old value at Address.
void VariantToValue(const Variant& V, const TTypeInfo* Type, void* Address) {
  switch (Type->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
      if (Type == TypeInfo<bool>()) *static_cast<bool*>(Address) = V.AsBoolean();
      else WriteOrdinal(static_cast<const TOrdinalTypeInfo*>(Type)->OrdType, Address, V.AsInt64());
      break;
    case tkSet: WriteOrdinal(static_cast<const TSetTypeInfo*>(Type)->OrdType, Address, V.AsInt64()); break;
    case tkInt64: *static_cast<Int64*>(Address) = V.AsInt64(); break;
    case tkFloat:
      switch (static_cast<const TFloatTypeInfo*>(Type)->FloatType) {
        case ftSingle: *static_cast<float*>(Address) = float(V.AsDouble()); break;
        case ftCurr: *static_cast<Currency*>(Address) = V.AsCurrency(); break;
        default: *static_cast<double*>(Address) = V.AsDouble(); break;
      }
      break;
    case tkString:
    case tkLString: *static_cast<AnsiString*>(Address) = VarToStr(V); break;
    case tkWString: *static_cast<WideString*>(Address) = VarToWideStr(V); break;
    case tkVariant: *static_cast<Variant*>(Address) = V; break;
    case tkClass: {
      TObject* Obj = VariantToObject(V);
      // A class's type descriptor is its metaclass, which lets the object be checked against the
      // declared class before it is stored; nullptr fits any class.
      if (Obj && !Obj->InheritsFrom(static_cast<const TMetaClass*>(Type))) RaiseInvalidCast();
      *static_cast<TObject**>(Address) = Obj;
      break;
    }
    case tkInterface: {
      ComPtr<IInterface> Intf;
      if (IInterface* P = V.AsInterface()) {
        void* Found = nullptr;
        // The Variant may hold some other interface of the object, so the declared one is asked
        // for by its GUID. The reference that QueryInterface hands back is taken over by Intf.
        if (FAILED(P->QueryInterface(static_cast<const TInterfaceTypeInfo*>(Type)->Guid, &Found))) RaiseIntfCastError();
        Intf = ComPtr<IInterface>::Take(static_cast<IInterface*>(Found));
      }
      *static_cast<ComPtr<IInterface>*>(Address) = Intf;
      break;
    }
    // Kinds without a case leave the value as it was, just as ValueToVariant answers an empty
    // Variant for them.
    default: break;
  }
}

TClosure TClosure::FromVariants(TVariantHandler Handler, const void* Data) {
  return Dynamic(
      [Handler = std::move(Handler)](TEventCall& Call) {
        // The order is reversed for the handler: of three arguments, the first lands in Args[2]
        // and the last in Args[0]. The write-back must use the same N - 1 - I.
        Integer N = Integer(Call.Args.size());
        std::vector<Variant> Args(static_cast<size_t>(N));
        for (Integer I = 0; I < N; ++I)
          Args[size_t(N - 1 - I)] = ValueToVariant(Call.Args[size_t(I)].Type, Call.Args[size_t(I)].Address);
        Variant Result;
        Handler(N, Args.data(), Result);
        // Runs only once the handler has returned, so a handler that throws leaves the caller's
        // var parameters alone. If a conversion raises here, the parameters before it have already
        // been written.
        for (Integer I = 0; I < N; ++I)
          if (Call.Args[size_t(I)].ByRef)
            VariantToValue(Args[size_t(N - 1 - I)], Call.Args[size_t(I)].Type, Call.Args[size_t(I)].Address);
        // A procedure has no result address, so whatever the handler put in Result is dropped.
        if (Call.Result.Address) VariantToValue(Result, Call.Result.Type, Call.Result.Address);
      },
      Data);
}

// One shared descriptor stands for every type without its own; its kind falls to the default cases
// above, so such arguments reach a variant handler empty and are not written back.
const TTypeInfo* UnknownTypeInfo() {
  static const TTypeInfo Info{tkUnknown, ""};
  return &Info;
}

}  // namespace qw
