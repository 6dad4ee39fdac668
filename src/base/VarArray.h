// Variant arrays: one or more dimensions, each with its own bounds, of one element type
// (varVariant holds any value). Copies share the elements until one of them changes.
#pragma once

#include "base/Variant.h"

namespace qw {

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
const Variant* VarArrayElement(const Variant& A, Integer Index) noexcept;
/// As VarArrayElement, for a change: the array is made A's own first (copy on write).
Variant* VarArrayElementForWrite(Variant& A, Integer Index);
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
