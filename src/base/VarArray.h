// Variant arrays: one or more dimensions, each with its own bounds, of one element type
// (varVariant holds any value). Copies share the elements until one of them changes.
#pragma once

#include <atomic>
#include <vector>

#include "base/Variant.h"

namespace qw {

namespace detail {

struct TVarBound {
  Integer ElementCount;
  Integer LowBound;
};

/// A shared, counted block of array elements.
struct TVarArray {
  std::atomic<Integer> Refs{1};
  Integer LockCount = 0;
  TVarType ElementType = varVariant;
  Word ElementSize = 0;
  std::vector<TVarBound> Bounds;  // the first dimension first
  Integer Count = 0;              // elements in all
  void* Data = nullptr;
  // For a one-dimensional array of Variants, what an element's read needs in one place: its
  // elements, low bound and length (Variants is nil for any other array).
  Variant* Variants = nullptr;
  Integer Low = 0;
  Integer Length = 0;

  /// Takes the elements, once the type and bounds are set.
  void SetData(void* P) {
    Data = P;
    const bool Plain = ElementType == varVariant && Bounds.size() == 1;
    Variants = Plain ? static_cast<Variant*>(P) : nullptr;
    Low = Plain ? Bounds[0].LowBound : 0;
    Length = Plain ? Bounds[0].ElementCount : 0;
  }
};

/// The element of a one-dimensional array of Variants, or nil (see VarArrayElement).
inline Variant* VariantElement(const TVarArray* Arr, Integer Index) noexcept {
  const Int64 I = Int64(Index) - Arr->Low;
  return Arr->Variants && UInt64(I) < UInt64(Arr->Length) ? Arr->Variants + I : nullptr;
}

Variant* VarArrayElementForWriteShared(Variant& A, Integer Index);

}  // namespace detail

/// A new array; Bounds holds a low and a high bound per dimension ({0, 9} is ten elements).
/// Raises EVariantArrayCreateError for an odd bound list, bad bounds or a bad element type.
Variant VarArrayCreate(std::span<const Integer> Bounds, TVarType AVarType);
inline Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType) {
  return VarArrayCreate(std::span<const Integer>(Bounds.begin(), Bounds.size()), AVarType);
}
/// A one-dimensional array of Variant from 0 holding the values.
Variant VarArrayOf(std::span<const Variant> Values);
inline Variant VarArrayOf(std::initializer_list<Variant> Values) {
  return VarArrayOf(std::span<const Variant>(Values.begin(), Values.size()));
}
/// A by-reference value for the array held by A: changes through it change A.
Variant VarArrayRef(Variant& A);

bool VarTypeIsValidArrayType(TVarType AVarType);
bool VarTypeIsValidElementType(TVarType AVarType);

/// The number of dimensions; 0 for a value that is not an array.
Integer VarArrayDimCount(const Variant& A);
/// Bounds of dimension Dim (from 1).
Integer VarArrayLowBound(const Variant& A, Integer Dim);
Integer VarArrayHighBound(const Variant& A, Integer Dim);

Variant VarArrayGet(const Variant& A, std::span<const Integer> Indices);
inline Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices) {
  return VarArrayGet(A, std::span<const Integer>(Indices.begin(), Indices.size()));
}
/// The element at Index of a one-dimensional array of Variants held directly (not by reference);
/// nil when A is no such array or Index is outside it, and the caller takes the general path.
/// Element reads and writes of interpreters go this way.
inline const Variant* VarArrayElement(const Variant& A, Integer Index) noexcept {
  return A.Type() == (varArray | varVariant) ? detail::VariantElement(A.ArrayBlock(), Index) : nullptr;
}
/// As VarArrayElement, for a change: the array is made A's own first (copy on write).
inline Variant* VarArrayElementForWrite(Variant& A, Integer Index) {
  if (A.Type() != (varArray | varVariant)) return nullptr;
  const detail::TVarArray* Arr = A.ArrayBlock();
  if (Arr->Refs.load(std::memory_order_acquire) == 1) return detail::VariantElement(Arr, Index);
  return detail::VarArrayElementForWriteShared(A, Index);
}
/// Stores Value, converted to the element type, at Indices.
void VarArrayPut(Variant& A, const Variant& Value, std::span<const Integer> Indices);
inline void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices) {
  VarArrayPut(A, Value, std::span<const Integer>(Indices.begin(), Indices.size()));
}
/// Gives the last dimension the new high bound, keeping the elements that remain.
void VarArrayRedim(Variant& A, Integer HighBound);

/// The elements in memory (the first index runs fastest), until VarArrayUnlock. While locked the
/// array cannot be resized or cleared, and a copy of it gets its own elements.
void* VarArrayLock(Variant& A);
void VarArrayUnlock(Variant& A);

}  // namespace qw
