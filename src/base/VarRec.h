// TVarRec: one element of an "array of const", the argument list of Format and friends.
#pragma once

#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "base/Forward.h"

namespace qw {

/// A typed reference to one argument. String, Variant and Currency arguments are held by
/// address, so a TVarRec lives no longer than the full expression that built it.
struct TVarRec {
  enum : Byte {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16
  };

  Byte VType = vtInteger;
  union {
    Integer VInteger = 0;
    Boolean VBoolean;
    AnsiChar VChar;
    WideChar VWideChar;
    Int64 VInt64;
    Extended VExtended;
    const char* VPChar;
    const WideChar* VPWideChar;
    const void* VPointer;
    const AnsiString* VAnsiString;
    const WideString* VWideString;
    const Variant* VVariant;
    const Currency* VCurrency;
    TObject* VObject;
    TClass VClass;
    IInterface* VInterface;
  };

  TVarRec() = default;
  TVarRec(int V) : VType(vtInteger), VInteger(V) {}
  TVarRec(unsigned V) : VType(vtInt64), VInt64(V) {}
  TVarRec(long V) : VType(vtInt64), VInt64(V) {}
  TVarRec(unsigned long V) : VType(vtInt64), VInt64(Int64(V)) {}
  TVarRec(long long V) : VType(vtInt64), VInt64(V) {}
  TVarRec(unsigned long long V) : VType(vtInt64), VInt64(Int64(V)) {}
  TVarRec(short V) : VType(vtInteger), VInteger(V) {}
  TVarRec(unsigned short V) : VType(vtInteger), VInteger(V) {}
  TVarRec(signed char V) : VType(vtInteger), VInteger(V) {}
  TVarRec(unsigned char V) : VType(vtInteger), VInteger(V) {}
  TVarRec(bool V) : VType(vtBoolean), VBoolean(V) {}
  TVarRec(char V) : VType(vtChar), VChar(V) {}
  TVarRec(char16_t V) : VType(vtWideChar), VWideChar(V) {}
  TVarRec(double V) : VType(vtExtended), VExtended(V) {}
  TVarRec(float V) : VType(vtExtended), VExtended(V) {}
  TVarRec(const char* V) : VType(vtPChar), VPChar(V) {}
  TVarRec(const char16_t* V) : VType(vtPWideChar), VPWideChar(V) {}
  TVarRec(const AnsiString& V) : VType(vtAnsiString), VAnsiString(&V) {}
  TVarRec(const WideString& V) : VType(vtWideString), VWideString(&V) {}
  TVarRec(const Variant& V) : VType(vtVariant), VVariant(&V) {}
  TVarRec(const Currency& V) : VType(vtCurrency), VCurrency(&V) {}
  TVarRec(TObject* V) : VType(vtObject), VObject(V) {}
  TVarRec(TClass V) : VType(vtClass), VClass(V) {}
  TVarRec(IInterface* V) : VType(vtInterface), VInterface(V) {}
  TVarRec(const void* V) : VType(vtPointer), VPointer(V) {}
  TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
};

/// An "array of const" argument: a braced list at the call (`Format(Fmt, {1, S})`) or an array
/// filled at run time (`Format(Fmt, Vector)`). It views the arguments and does not own them.
class TVarRecs {
public:
  constexpr TVarRecs() = default;
  // The list's array lives until the end of the full expression holding the call.
  constexpr TVarRecs(std::initializer_list<TVarRec> Args) : FData(std::data(Args)), FSize(Args.size()) {}
  /// Any contiguous array of TVarRec: std::vector, std::array, std::span.
  template <class Range>
  requires std::is_convertible_v<decltype(std::data(std::declval<const Range&>())), const TVarRec*>
  constexpr TVarRecs(const Range& Args) : FData(std::data(Args)), FSize(std::size(Args)) {}

  constexpr const TVarRec* begin() const { return FData; }
  constexpr const TVarRec* end() const { return FData + FSize; }
  constexpr std::size_t size() const { return FSize; }
  constexpr bool empty() const { return FSize == 0; }
  constexpr const TVarRec& operator[](std::size_t I) const { return FData[I]; }

private:
  const TVarRec* FData = nullptr;
  std::size_t FSize = 0;
};

}  // namespace qw
