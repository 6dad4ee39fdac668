// The binary data that objects of the class library keep in form streams: little-endian integers,
// short strings, and data stored only where it differs from the ancestor's. Private to src/ui/.
#pragma once

#include <cstring>
#include <string_view>

#include "base/Filer.h"
#include "base/Streams.h"

namespace qw::streamdata {

/// A 32-bit integer, little-endian.
inline void WriteLongInt(TStream* Stream, Integer Value) {
  Byte B[4] = {Byte(Value), Byte(Value >> 8), Byte(Value >> 16), Byte(Value >> 24)};
  Stream->WriteBuffer(B, 4);
}

inline Integer LongIntAt(const Byte* P) {
  return Integer(Cardinal(P[0]) | Cardinal(P[1]) << 8 | Cardinal(P[2]) << 16 | Cardinal(P[3]) << 24);
}

inline Integer ReadLongInt(TStream* Stream) {
  Byte P[4];
  Stream->ReadBuffer(P, 4);
  return LongIntAt(P);
}

/// A length byte, then the first 255 characters of Text at most.
inline void WriteShortString(TStream* Stream, std::string_view Text) {
  Text = Text.substr(0, 255);
  Byte Len = Byte(Text.size());
  Stream->WriteBuffer(&Len, 1);
  Stream->WriteBuffer(Text.data(), Integer(Text.size()));
}

inline AnsiString ReadShortString(TStream* Stream) {
  Byte Len = 0;
  Stream->ReadBuffer(&Len, 1);
  AnsiString Text(Len, '\0');
  Stream->ReadBuffer(Text.data(), Len);
  return Text;
}

/// Whether A and B write the same bytes with Write.
template <class T>
bool WriteSameData(T* A, T* B, void (T::*Write)(TStream*)) {
  TMemoryStream DataA, DataB;
  (A->*Write)(&DataA);
  (B->*Write)(&DataB);
  return DataA.Size() == DataB.Size() && std::memcmp(DataA.Memory(), DataB.Memory(), size_t(DataA.Size())) == 0;
}

/// Declares Self's binary property Name, read by Read and written by Write: stored when HasData,
/// or, against an ancestor of Self's class, when Self writes other bytes than the ancestor does.
template <class T>
void DefineBinaryData(TFiler* Filer, std::string_view Name, T* Self, void (T::*Read)(TStream*),
                      void (T::*Write)(TStream*), bool HasData) {
  if (auto* Ancestor = dynamic_cast<T*>(Filer->Ancestor())) HasData = !WriteSameData(Self, Ancestor, Write);
  Filer->DefineBinaryProperty(
      Name, [Self, Read](TStream* S) { (Self->*Read)(S); }, [Self, Write](TStream* S) { (Self->*Write)(S); }, HasData);
}

}  // namespace qw::streamdata
