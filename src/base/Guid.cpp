/*
 * Converts GUIDs to and from braced text, leaving the parsing to GUID::TryParse, and makes random
 * ones.
 */
#include "base/Guid.h"

#include <random>

#include "base/Exceptions.h"

namespace qw {

void detail::RaiseInvalidGUID(std::string_view Text) {
  throw EConvertError("'%s' is not a valid GUID value", {AnsiString(Text)});
}

AnsiString GUIDToString(const GUID& G) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  AnsiString S;
  S.reserve(38);
  auto Put = [&](UInt64 V, int Digits) {
    // Highest digit first, with leading zeros: 0x1F in four digits gives "001F".
    for (int I = Digits - 1; I >= 0; --I) S += Hex[(V >> (4 * I)) & 0xF];
  };
  S += '{';
  Put(G.D1, 8);
  S += '-';
  Put(G.D2, 4);
  S += '-';
  Put(G.D3, 4);
  S += '-';
  Put(G.D4[0], 2);
  Put(G.D4[1], 2);
  S += '-';
  for (int I = 2; I < 8; ++I) Put(G.D4[I], 2);
  S += '}';
  return S;
}

bool TryStringToGUID(std::string_view S, GUID& Out) { return GUID::TryParse(S, Out); }

GUID StringToGUID(std::string_view S) {
  GUID G;
  if (!GUID::TryParse(S, G)) detail::RaiseInvalidGUID(S);
  return G;
}

GUID CreateGUID() {
  // Each thread seeds its own generator once, so calls need no lock.
  thread_local std::mt19937_64 Gen{std::random_device{}()};
  // Two draws give 128 bits; version and variant overwrite six, leaving 122 random.
  UInt64 A = Gen(), B = Gen();
  GUID G;
  G.D1 = LongWord(A >> 32);
  G.D2 = Word(A >> 16);
  G.D3 = Word((A & 0x0FFF) | 0x4000);  // version 4
  for (int I = 0; I < 8; ++I) G.D4[I] = Byte(B >> (8 * I));
  G.D4[0] = Byte((G.D4[0] & 0x3F) | 0x80);  // variant 10xx
  return G;
}

}  // namespace qw
