// GUID: the 128-bit identity of an interface or a class.
#pragma once

#include <functional>

#include "base/Types.h"

namespace qw {

namespace detail {
[[noreturn]] void RaiseInvalidGUID(std::string_view Text);
}  // namespace detail

struct GUID {
  LongWord D1 = 0;
  Word D2 = 0;
  Word D3 = 0;
  Byte D4[8] = {};

  constexpr GUID() = default;
  constexpr GUID(LongWord A, Word B, Word C, Byte E0, Byte E1, Byte E2, Byte E3, Byte E4, Byte E5, Byte E6, Byte E7)
      : D1(A), D2(B), D3(C), D4{E0, E1, E2, E3, E4, E5, E6, E7} {}
  /// From the braced text form, at compile time when given a literal:
  /// `static constexpr GUID IID{"{AFC2251E-CC50-4C65-B58F-4C87F5F19584}"};`
  /// Malformed text does not compile in a constant expression and raises EConvertError otherwise.
  template <std::size_t N>
  constexpr GUID(const char (&Text)[N]) {
    if (!TryParse(std::string_view(Text, N - 1), *this)) detail::RaiseInvalidGUID(Text);
  }

  /// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case).
  static constexpr bool TryParse(std::string_view S, GUID& Out) {
    if (S.size() != 38 || S[0] != '{' || S[37] != '}' || S[9] != '-' || S[14] != '-' || S[19] != '-' || S[24] != '-')
      return false;
    UInt64 Parts[4] = {};
    constexpr int Starts[4] = {1, 10, 15, 20}, Lengths[4] = {8, 4, 4, 4};
    for (int P = 0; P < 4; ++P)
      for (int I = 0; I < Lengths[P]; ++I) {
        int Digit = HexDigit(S[Starts[P] + I]);
        if (Digit < 0) return false;
        Parts[P] = Parts[P] * 16 + UInt64(Digit);
      }
    GUID G;
    G.D1 = LongWord(Parts[0]);
    G.D2 = Word(Parts[1]);
    G.D3 = Word(Parts[2]);
    G.D4[0] = Byte(Parts[3] >> 8);
    G.D4[1] = Byte(Parts[3]);
    for (int I = 0; I < 6; ++I) {
      int Hi = HexDigit(S[25 + 2 * I]), Lo = HexDigit(S[26 + 2 * I]);
      if (Hi < 0 || Lo < 0) return false;
      G.D4[2 + I] = Byte(Hi * 16 + Lo);
    }
    Out = G;
    return true;
  }

  constexpr bool IsEmpty() const { return *this == GUID(); }

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;

private:
  static constexpr int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
  }
};

using TGUID = GUID;
using TIID = GUID;
using TCLSID = GUID;

inline constexpr GUID GUID_NULL{};

/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
AnsiString GUIDToString(const GUID& G);
/// Raises EConvertError "'text' is not a valid GUID value" for malformed text.
GUID StringToGUID(std::string_view S);
bool TryStringToGUID(std::string_view S, GUID& Out);
/// A new random (version 4) GUID.
GUID CreateGUID();

}  // namespace qw

template <>
struct std::hash<qw::GUID> {
  std::size_t operator()(const qw::GUID& G) const noexcept {
    qw::UInt64 Lo = (qw::UInt64(G.D1) << 32) | (qw::UInt64(G.D2) << 16) | G.D3, Hi = 0;
    for (qw::Byte B : G.D4) Hi = (Hi << 8) | B;
    return std::size_t(Lo * 0x9E3779B97F4A7C15ull ^ (Hi + 0x632BE59BD9B4E019ull + (Lo << 6)));
  }
};
