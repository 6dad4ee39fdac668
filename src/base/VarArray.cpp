/*
 * Creates, reads, writes and resizes variant arrays, each a reference-counted header with its
 * bounds and one flat block of elements. Several variants may share an array until one of them is
 * written. Reading goes from the variant to its array, then to an offset worked out from the
 * indices. Storing an element finds the slot that holds the array, checks the indices and converts
 * the value, and only then calls Unique, which may replace the array in the slot.
 */
#include "base/VarArray.h"

#include <new>
#include <vector>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/VariantImpl.h"

namespace qw {

using A = VariantAccess;
using detail::TVarArray;

namespace {

enum TElemClass : Byte { ecPlain, ecWide, ecIntf, ecVariant };

// A type not listed counts as plain and is copied bytewise, so a new element type that owns
// something needs a case here.
TElemClass ClassOf(TVarType T) {
  switch (T) {
    case varOleStr: return ecWide;
    case varDispatch:
    case varUnknown: return ecIntf;
    case varVariant: return ecVariant;
    default: return ecPlain;
  }
}

// Every type VarTypeIsValidArrayType accepts needs a size here; the 0 for others would give its
// elements no room.
Word SizeOf(TVarType T) {
  switch (T) {
    case varShortInt:
    case varByte: return 1;
    case varSmallint:
    case varBoolean:
    case varWord: return 2;
    case varInteger:
    case varSingle:
    case varError:
    case varLongWord: return 4;
    case varDouble:
    case varCurrency:
    case varDate:
    case varInt64: return 8;
    case varOleStr: return sizeof(WideString);
    case varDispatch:
    case varUnknown: return sizeof(IInterface*);
    case varVariant: return sizeof(Variant);
    default: return 0;
  }
}

template <class T>
T* Elements(const TVarArray* Arr) {
  return static_cast<T*>(Arr->Data);
}

/// Allocates Count elements; the first Filled are copied from Source, the rest start empty.
void* AllocateElements(TVarType Type, Integer Count, const void* Source, Integer Filled) {
  Word Size = SizeOf(Type);
  void* Data = ::operator new(std::max<size_t>(size_t(Count) * Size, 1));
  switch (ClassOf(Type)) {
    case ecPlain:
      std::memset(Data, 0, size_t(Count) * Size);
      // With nothing to copy Source may be null, which memcpy does not allow even for a length of
      // zero.
      if (Filled) std::memcpy(Data, Source, size_t(Filled) * Size);
      break;
    case ecWide:
      for (Integer I = 0; I < Count; ++I)
        new (static_cast<WideString*>(Data) + I)
            WideString(I < Filled ? static_cast<const WideString*>(Source)[I] : WideString());
      break;
    case ecIntf:
      for (Integer I = 0; I < Count; ++I) {
        IInterface* P = I < Filled ? static_cast<IInterface* const*>(Source)[I] : nullptr;
        // The new block needs a reference of its own, as the source block still releases its one.
        if (P) P->AddRef();
        static_cast<IInterface**>(Data)[I] = P;
      }
      break;
    case ecVariant:
      for (Integer I = 0; I < Count; ++I)
        new (static_cast<Variant*>(Data) + I) Variant(I < Filled ? static_cast<const Variant*>(Source)[I] : Variant());
      break;
  }
  return Data;
}

// Count must be the number of elements built in Data; their destructors or Release run first,
// since operator delete only returns the raw memory.
void FreeElements(TVarType Type, void* Data, Integer Count) noexcept {
  switch (ClassOf(Type)) {
    case ecPlain: break;
    case ecWide:
      for (Integer I = 0; I < Count; ++I) static_cast<WideString*>(Data)[I].~WideString();
      break;
    case ecIntf:
      for (Integer I = 0; I < Count; ++I)
        if (IInterface* P = static_cast<IInterface**>(Data)[I]) P->Release();
      break;
    case ecVariant:
      for (Integer I = 0; I < Count; ++I) static_cast<Variant*>(Data)[I].~Variant();
      break;
  }
  ::operator delete(Data);
}

// A by-reference variant stores the address of another slot, hence the extra step. The result is
// borrowed.
const TVarArray* ArrayOf(const Variant& V) {
  if (!(V.Type() & varArray)) VarNotArrayError();
  if (V.Type() & varByRef) return *static_cast<TVarArray**>(A::PointerOf(V));
  return A::ArrayOf(V);
}

/// The slot holding the array of V (the referenced one for a by-reference array).
TVarArray** SlotOf(Variant& V) {
  if (!(V.Type() & varArray)) VarNotArrayError();
  if (V.Type() & varByRef) return static_cast<TVarArray**>(A::PointerOf(V));
  return A::ArraySlot(V);
}

/// Gives the slot an array of its own before a change.
TVarArray* Unique(TVarArray** Slot) {
  // The acquire load pairs with the decrement in ReleaseArray, so what a former holder did with
  // the array is finished before it is changed in place.
  if ((*Slot)->Refs.load(std::memory_order_acquire) > 1) {
    // Cloned before the old share is dropped, so a failed clone leaves the slot as it was.
    TVarArray* Copy = detail::CloneArray(*Slot);
    detail::ReleaseArray(*Slot);
    *Slot = Copy;
  }
  return *Slot;
}

// The first dimension runs fastest. With sizes 2 and 3 and low bounds 1 and 0, indices 2, 2 give 1
// * 1 + 2 * 2 = 5, the last of six elements. A wrong number of indices or one out of bounds ends
// in VarBadIndexError.
Integer OffsetOf(const TVarArray* Arr, std::span<const Integer> Indices) {
  if (Indices.size() != Arr->Bounds.size()) VarBadIndexError();
  Int64 Offset = 0, Stride = 1;
  for (size_t D = 0; D < Indices.size(); ++D) {
    const detail::TVarBound& B = Arr->Bounds[D];
    Int64 I = Int64(Indices[D]) - B.LowBound;
    if (I < 0 || I >= B.ElementCount) VarBadIndexError();
    Offset += I * Stride;
    Stride *= B.ElementCount;
  }
  return Integer(Offset);
}

const detail::TVarBound& BoundOf(const Variant& V, Integer Dim) {
  const TVarArray* Arr = ArrayOf(V);
  if (Dim < 1 || size_t(Dim) > Arr->Bounds.size()) VarBadIndexError();
  return Arr->Bounds[Dim - 1];
}

}  // namespace

void detail::AddRefArray(TVarArray* Arr) noexcept { Arr->Refs.fetch_add(1, std::memory_order_relaxed); }

void detail::ReleaseArray(TVarArray* Arr) noexcept {
  if (Arr->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Arrays held by arrays are freed one after another, not one inside the other: an array whose
  // last reference goes while this thread frees another one waits in line, so that freeing arrays
  // nested however deep takes the native stack of one level.
  thread_local std::vector<TVarArray*> Waiting;
  thread_local bool Freeing = false;
  if (Freeing) {
    try {
      Waiting.push_back(Arr);
      return;
    } catch (...) {
      // No memory for the line: this one is freed at once.
    }
  }
  // False only when the line could not grow: this call then frees its one array and leaves the
  // line and the flag to the outer call.
  const bool Outermost = !Freeing;
  Freeing = true;
  for (;;) {
    // May put nested arrays in line, so the line is looked at again after each array.
    FreeElements(Arr->ElementType, Arr->Data, Arr->Count);
    delete Arr;
    if (!Outermost || Waiting.empty()) break;
    Arr = Waiting.back();
    Waiting.pop_back();
  }
  if (!Outermost) return;
  Freeing = false;
  if (Waiting.capacity() > 4096) std::vector<TVarArray*>().swap(Waiting);  // after a deep nesting
}

// Copies every element, but not the reference and lock counts of the original.
TVarArray* detail::CloneArray(const TVarArray* Arr) {
  auto* Copy = new TVarArray;
  Copy->ElementType = Arr->ElementType;
  Copy->ElementSize = Arr->ElementSize;
  Copy->Bounds = Arr->Bounds;
  Copy->Count = Arr->Count;
  try {
    Copy->SetData(AllocateElements(Arr->ElementType, Arr->Count, Arr->Data, Arr->Count));
  } catch (...) {
    delete Copy;
    throw;
  }
  return Copy;
}

bool VarTypeIsValidArrayType(TVarType AVarType) {
  switch (AVarType) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varDispatch:
    case varError:
    case varBoolean:
    case varVariant:
    case varUnknown:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool VarTypeIsValidElementType(TVarType AVarType) { return VarTypeIsValidArrayType(AVarType) || AVarType == varString; }

// Bounds holds low and high pairs: 0, 9, 1, 3 makes 10 by 3, or 30 elements. A high bound one
// below the low one makes an empty dimension.
Variant VarArrayCreate(std::span<const Integer> Bounds, TVarType AVarType) {
  constexpr size_t MaxDims = 64;
  constexpr Int64 MaxElements = 0x7FFFFFFF;
  if (Bounds.empty() || Bounds.size() % 2 || Bounds.size() / 2 > MaxDims || !VarTypeIsValidArrayType(AVarType))
    VarArrayCreateError();
  auto* Arr = new TVarArray;
  Arr->ElementType = AVarType;
  Arr->ElementSize = SizeOf(AVarType);
  Int64 Count = 1;
  for (size_t I = 0; I < Bounds.size(); I += 2) {
    Int64 N = Int64(Bounds[I + 1]) - Bounds[I] + 1;
    // The limit is on bytes, so doubles stop at 268435455 elements. Testing at each dimension
    // keeps the running product within Int64.
    if (N < 0 || (Count *= N) * Arr->ElementSize > MaxElements) {
      delete Arr;
      VarArrayCreateError();
    }
    Arr->Bounds.push_back({Integer(N), Bounds[I]});
  }
  Arr->Count = Integer(Count);
  try {
    Arr->SetData(AllocateElements(AVarType, Arr->Count, nullptr, 0));
  } catch (...) {
    delete Arr;
    throw;
  }
  return A::Array(Arr);
}

// Three values get bounds 0 to 2; no values get 0 to -1, an empty array.
Variant VarArrayOf(std::span<const Variant> Values) {
  Variant Result = VarArrayCreate({0, Integer(Values.size()) - 1}, varVariant);
  Variant* Data = Elements<Variant>(A::ArrayOf(Result));
  for (size_t I = 0; I < Values.size(); ++I) VarCopyNoInd(Data[I], Values[I]);
  return Result;
}

// The result points at V's own slot, so V must outlive it. A by-reference V is returned as it is,
// not wrapped again.
Variant VarArrayRef(Variant& V) {
  if (!(V.Type() & varArray)) VarNotArrayError();
  if (V.Type() & varByRef) return V;
  return A::ByRef(V.Type(), A::ArraySlot(V));
}

Integer VarArrayDimCount(const Variant& V) { return (V.Type() & varArray) ? Integer(ArrayOf(V)->Bounds.size()) : 0; }

Integer VarArrayLowBound(const Variant& V, Integer Dim) { return BoundOf(V, Dim).LowBound; }

Integer VarArrayHighBound(const Variant& V, Integer Dim) {
  const detail::TVarBound& B = BoundOf(V, Dim);
  return B.LowBound + B.ElementCount - 1;
}

Variant VarArrayGet(const Variant& V, std::span<const Integer> Indices) {
  const TVarArray* Arr = ArrayOf(V);
  Integer I = OffsetOf(Arr, Indices);
  switch (Arr->ElementType) {
    case varSmallint: return Variant(Elements<SmallInt>(Arr)[I]);
    case varInteger: return Variant(Elements<Integer>(Arr)[I]);
    case varSingle: return Variant(Elements<Single>(Arr)[I]);
    case varDouble: return Variant(Elements<Double>(Arr)[I]);
    case varCurrency: return Variant(Currency::FromRaw(Elements<Int64>(Arr)[I]));
    // TDateTime is a plain double in C++, so the date type has to be given back explicitly.
    case varDate: return VarFromDateTime(Elements<TDateTime>(Arr)[I]);
    case varOleStr: return Variant(Elements<WideString>(Arr)[I]);
    case varDispatch: return Variant(Elements<IDispatch*>(Arr)[I]);
    case varUnknown: return Variant(Elements<IInterface*>(Arr)[I]);
    case varError: return VarAsError(Elements<HRESULT>(Arr)[I]);
    case varBoolean: return Variant(Elements<WordBool>(Arr)[I] != 0);
    case varShortInt: return Variant(Elements<ShortInt>(Arr)[I]);
    case varByte: return Variant(Elements<Byte>(Arr)[I]);
    case varWord: return Variant(Elements<Word>(Arr)[I]);
    case varLongWord: return Variant(Elements<LongWord>(Arr)[I]);
    case varInt64: return Variant(Elements<Int64>(Arr)[I]);
    default: return Elements<Variant>(Arr)[I];
  }
}

// The first lookup spares a failing index the cost of a clone; the second is needed because Unique
// may move the elements to a new block. V must hold its array directly, not by reference.
Variant* detail::VarArrayElementForWriteShared(Variant& V, Integer Index) {
  if (!VariantElement(A::ArrayOf(V), Index)) return nullptr;
  return VariantElement(Unique(A::ArraySlot(V)), Index);
}

void VarArrayPut(Variant& V, const Variant& Value, std::span<const Integer> Indices) {
  TVarArray** Slot = SlotOf(V);
  Integer I = OffsetOf(*Slot, Indices);
  TVarType Type = (*Slot)->ElementType;
  switch (ClassOf(Type)) {
    case ecPlain: {
      // Convert first: a failed conversion leaves the array as it was.
      Variant Converted = VarAsType(Value, Type);
      // True is stored as -1, all bits set. The copy below takes the first ElementSize bytes of
      // Raw, the low ones on a little-endian machine.
      Int64 Raw = Type == varBoolean ? (Converted.AsBoolean() ? -1 : 0) : Converted.RawInt64();
      TVarArray* Arr = Unique(Slot);
      std::memcpy(static_cast<char*>(Arr->Data) + size_t(I) * Arr->ElementSize, &Raw, Arr->ElementSize);
      break;
    }
    case ecWide: {
      WideString S = Value.AsWideString();
      Elements<WideString>(Unique(Slot))[I] = std::move(S);
      break;
    }
    case ecIntf: {
      Variant Converted = VarAsType(Value, Type);
      IInterface* P = Converted.AsInterface();
      IInterface*& Element = Elements<IInterface*>(Unique(Slot))[I];
      // Added before the old one is released, so putting back the same pointer cannot free the
      // object in between.
      if (P) P->AddRef();
      if (Element) Element->Release();
      Element = P;
      break;
    }
    case ecVariant: {
      Variant Copy;
      VarCopyNoInd(Copy, Value);
      Elements<Variant>(Unique(Slot))[I] = std::move(Copy);
      break;
    }
  }
}

// Only the last dimension changes. For 2 by 3 elements with low bounds 0, HighBound 4 gives
// NewLast 5, Inner 6 / 3 = 2 and NewCount 10; the six old elements are kept and four start empty.
void VarArrayRedim(Variant& V, Integer HighBound) {
  TVarArray** Slot = SlotOf(V);
  TVarArray* Old = *Slot;
  // A lock means a pointer to the old block may be in use.
  if (Old->LockCount > 0) VarArrayLockedError();
  detail::TVarBound Last = Old->Bounds.back();
  Int64 NewLast = Int64(HighBound) - Last.LowBound + 1;
  if (NewLast < 0) VarResultCheck(E_INVALIDARG);
  Int64 Inner = Last.ElementCount ? Old->Count / Last.ElementCount : 1;
  // With an empty last dimension Count is 0 and tells nothing of the others, so their sizes are
  // multiplied instead.
  if (Last.ElementCount == 0)
    for (size_t D = 0; D + 1 < Old->Bounds.size(); ++D) Inner *= Old->Bounds[D].ElementCount;
  Int64 NewCount = Inner * NewLast;
  if (NewCount * Old->ElementSize > 0x7FFFFFFF) VarResultCheck(E_OUTOFMEMORY);
  // The last dimension runs slowest, so the elements that remain are the leading ones.
  auto* Arr = new TVarArray;
  Arr->ElementType = Old->ElementType;
  Arr->ElementSize = Old->ElementSize;
  Arr->Bounds = Old->Bounds;
  Arr->Bounds.back().ElementCount = Integer(NewLast);
  Arr->Count = Integer(NewCount);
  try {
    Arr->SetData(AllocateElements(Arr->ElementType, Arr->Count, Old->Data, std::min(Arr->Count, Old->Count)));
  } catch (...) {
    delete Arr;
    throw;
  }
  detail::ReleaseArray(Old);
  *Slot = Arr;
}

// Unique comes first, so writes through the returned pointer do not reach other holders. The count
// makes VarArrayRedim refuse until a matching VarArrayUnlock.
void* VarArrayLock(Variant& V) {
  TVarArray* Arr = Unique(SlotOf(V));
  ++Arr->LockCount;
  return Arr->Data;
}

void VarArrayUnlock(Variant& V) {
  // No Unique here: a clone would not carry the lock count.
  TVarArray* Arr = *SlotOf(V);
  if (Arr->LockCount == 0) VarResultCheck(E_UNEXPECTED);
  --Arr->LockCount;
}

}  // namespace qw
