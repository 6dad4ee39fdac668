// Set<E>: a Pascal set of an enumeration (or of characters) over a fixed bit array.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Types.h"

namespace qw {

/// A set of up to 256 elements of E. Count is the number of possible elements (the ordinal of the
/// highest one plus one); it fixes the byte size a script sees: 1, 2 or 4 bytes up to 32
/// elements, (Count + 7) / 8 beyond. Elements outside 0..Count-1 are never members.
template <class E, std::size_t Count = 256>
class Set {
  static_assert(Count >= 1 && Count <= 256, "a set has 1 to 256 possible elements");
  static constexpr std::size_t WordCount = (Count + 63) / 64;
  using Words = std::array<std::uint64_t, WordCount>;

public:
  using value_type = E;
  /// Bytes of the set's storage in the class library's layout.
  static constexpr std::size_t ByteSize = Count <= 8 ? 1 : Count <= 16 ? 2 : Count <= 32 ? 4 : (Count + 7) / 8;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> Elements) {
    for (E Element : Elements) Include(Element);
  }

  /// The ordinal of an element, as the bit index.
  static constexpr std::size_t Ord(E Element) {
    if constexpr (std::is_enum_v<E>)
      return static_cast<std::size_t>(static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(Element));
    else return static_cast<std::size_t>(static_cast<std::make_unsigned_t<E>>(Element));
  }

  constexpr bool Contains(E Element) const {
    std::size_t I = Ord(Element);
    return I < Count && (FBits[I / 64] >> (I % 64) & 1) != 0;
  }
  constexpr Set& Include(E Element) {
    std::size_t I = Ord(Element);
    if (I < Count) FBits[I / 64] |= std::uint64_t(1) << (I % 64);
    return *this;
  }
  constexpr Set& Exclude(E Element) {
    std::size_t I = Ord(Element);
    if (I < Count) FBits[I / 64] &= ~(std::uint64_t(1) << (I % 64));
    return *this;
  }

  constexpr bool Empty() const {
    for (std::uint64_t W : FBits)
      if (W) return false;
    return true;
  }
  /// Number of members.
  constexpr int Size() const {
    int N = 0;
    for (std::uint64_t W : FBits) N += __builtin_popcountll(W);
    return N;
  }

  friend constexpr Set operator+(Set A, const Set& B) { return A += B; }
  friend constexpr Set operator-(Set A, const Set& B) { return A -= B; }
  friend constexpr Set operator*(Set A, const Set& B) { return A *= B; }
  constexpr Set& operator+=(const Set& B) {
    for (std::size_t I = 0; I < WordCount; ++I) FBits[I] |= B.FBits[I];
    return *this;
  }
  constexpr Set& operator-=(const Set& B) {
    for (std::size_t I = 0; I < WordCount; ++I) FBits[I] &= ~B.FBits[I];
    return *this;
  }
  constexpr Set& operator*=(const Set& B) {
    for (std::size_t I = 0; I < WordCount; ++I) FBits[I] &= B.FBits[I];
    return *this;
  }
  friend constexpr bool operator==(const Set& A, const Set& B) { return A.FBits == B.FBits; }
  /// Subset: every member of A is in B.
  friend constexpr bool operator<=(const Set& A, const Set& B) {
    for (std::size_t I = 0; I < WordCount; ++I)
      if (A.FBits[I] & ~B.FBits[I]) return false;
    return true;
  }
  /// Superset.
  friend constexpr bool operator>=(const Set& A, const Set& B) { return B <= A; }

  /// The set as the integer a script sees (sets of up to 32 elements only).
  constexpr Cardinal ToInteger() const {
    static_assert(Count <= 32, "only sets of up to 32 elements convert to an integer");
    return static_cast<Cardinal>(FBits[0]);
  }
  static constexpr Set FromInteger(Cardinal Value) {
    static_assert(Count <= 32, "only sets of up to 32 elements convert from an integer");
    Set S;
    S.FBits[0] = Value & LowMask(Count);
    return S;
  }

  /// The bytes of the set's storage, ByteSize long, lowest element in bit 0 of the first byte.
  std::string ToBytes() const {
    std::string Bytes(ByteSize, '\0');
    for (std::size_t I = 0; I < ByteSize && I / 8 < WordCount; ++I)
      Bytes[I] = static_cast<char>(FBits[I / 8] >> (I % 8 * 8) & 0xFF);
    return Bytes;
  }
  /// From stored bytes: missing bytes count as empty, bits beyond Count are dropped.
  static Set FromBytes(std::string_view Bytes) {
    Set S;
    for (std::size_t I = 0; I < Bytes.size() && I < WordCount * 8; ++I)
      S.FBits[I / 8] |= std::uint64_t(static_cast<unsigned char>(Bytes[I])) << (I % 8 * 8);
    if constexpr (Count % 64 != 0) S.FBits[WordCount - 1] &= LowMask(Count % 64);
    return S;
  }

  /// Iterates the members in ascending order.
  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = E;
    using difference_type = std::ptrdiff_t;
    using pointer = const E*;
    using reference = E;

    constexpr Iterator() = default;
    constexpr Iterator(const Set* S, std::size_t I) : FSet(S), FIndex(I) { Skip(); }
    constexpr E operator*() const { return static_cast<E>(FIndex); }
    constexpr Iterator& operator++() {
      ++FIndex;
      Skip();
      return *this;
    }
    constexpr Iterator operator++(int) {
      Iterator Old = *this;
      ++*this;
      return Old;
    }
    constexpr bool operator==(const Iterator& Other) const { return FIndex == Other.FIndex; }

  private:
    constexpr void Skip() {
      while (FIndex < Count) {
        std::uint64_t W = FSet->FBits[FIndex / 64] >> (FIndex % 64);
        if (W) {
          FIndex += static_cast<std::size_t>(__builtin_ctzll(W));
          return;
        }
        FIndex = (FIndex / 64 + 1) * 64;
      }
      FIndex = Count;
    }
    const Set* FSet = nullptr;
    std::size_t FIndex = Count;
  };
  constexpr Iterator begin() const { return Iterator(this, 0); }
  constexpr Iterator end() const { return Iterator(this, Count); }

private:
  static constexpr std::uint64_t LowMask(std::size_t Bits) {
    return Bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << Bits) - 1;
  }
  Words FBits{};
};

/// A set of 8-bit characters (`set of Char`).
using TSysCharSet = Set<AnsiChar>;

}  // namespace qw
