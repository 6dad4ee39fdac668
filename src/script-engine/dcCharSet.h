// TCharSet: a set of 8-bit characters ("set of AnsiChar"), the character classes of the
// tokenizers and the filters of the engine's string routines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace qw {

class TCharSet {
public:
  constexpr TCharSet() = default;
  constexpr TCharSet(std::initializer_list<unsigned char> Chars) {
    for (unsigned char C : Chars) Include(C);
  }
  /// Every character of Chars.
  static constexpr TCharSet Of(std::string_view Chars) {
    TCharSet S;
    for (char C : Chars) S.Include(static_cast<unsigned char>(C));
    return S;
  }
  /// The characters From..To.
  static constexpr TCharSet Range(unsigned char From, unsigned char To) {
    TCharSet S;
    for (unsigned C = From; C <= To; ++C) S.Include(static_cast<unsigned char>(C));
    return S;
  }

  constexpr bool Contains(unsigned char C) const { return (FBits[C >> 6] >> (C & 63)) & 1; }
  constexpr bool Contains(char C) const { return Contains(static_cast<unsigned char>(C)); }
  constexpr TCharSet& Include(unsigned char C) {
    FBits[C >> 6] |= std::uint64_t(1) << (C & 63);
    return *this;
  }
  constexpr TCharSet& Exclude(unsigned char C) {
    FBits[C >> 6] &= ~(std::uint64_t(1) << (C & 63));
    return *this;
  }
  constexpr bool IsEmpty() const { return !(FBits[0] | FBits[1] | FBits[2] | FBits[3]); }

  friend constexpr TCharSet operator+(TCharSet A, const TCharSet& B) {
    for (int I = 0; I < 4; ++I) A.FBits[I] |= B.FBits[I];
    return A;
  }
  friend constexpr TCharSet operator-(TCharSet A, const TCharSet& B) {
    for (int I = 0; I < 4; ++I) A.FBits[I] &= ~B.FBits[I];
    return A;
  }
  friend constexpr bool operator==(const TCharSet& A, const TCharSet& B) {
    for (int I = 0; I < 4; ++I)
      if (A.FBits[I] != B.FBits[I]) return false;
    return true;
  }

  /// Calls F for every member, lowest first.
  template <class Fn> constexpr void ForEach(Fn&& F) const {
    for (unsigned C = 0; C < 256; ++C)
      if (Contains(static_cast<unsigned char>(C))) F(static_cast<unsigned char>(C));
  }

private:
  std::uint64_t FBits[4] = {0, 0, 0, 0};
};

}  // namespace qw
