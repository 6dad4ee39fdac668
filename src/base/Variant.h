// Variant: the OLE-style tagged value with the class library's conversion, arithmetic and
// comparison rules. 16 bytes: the type code, then the value; numbers need no heap, strings are
// shared payloads (changed in place only by += while one Variant holds them), interfaces are held
// with a reference.
#pragma once

#include <atomic>
#include <concepts>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

#include "base/Currency.h"
#include "base/Forward.h"

namespace qw {

using TVarType = Word;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

/// The operators of variant arithmetic and comparison, numbered as the class library does.
enum TVarOp : Byte {
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,
  opIntDivide,
  opModulus,
  opShiftLeft,
  opShiftRight,
  opAnd,
  opOr,
  opXor,
  opCompare,
  opNegate,
  opNot,
  opCmpEQ,
  opCmpNE,
  opCmpLT,
  opCmpLE,
  opCmpGT,
  opCmpGE
};

/// The answer of VarCompareValue.
enum TVariantRelationship : Byte { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

/// How comparisons treat Null: raise, always unequal (strict), or Null equal to Null and less
/// than anything else (loose).
enum TNullCompareRule : Byte { ncrError, ncrStrict, ncrLoose };
/// The text of True and False when a Boolean becomes a string.
enum TBooleanToStringRule : Byte { bsrAsIs, bsrLower, bsrUpper };

// Module-wide rules, as in the class library (scripts can change them).
extern TNullCompareRule NullEqualityRule;         // ncrLoose
extern TNullCompareRule NullMagnitudeRule;        // ncrLoose
extern bool NullStrictConvert;                    // true: Null to a value raises
extern AnsiString NullAsStringValue;              // "": what VarToStr makes of Null
extern bool PackVarCreation;                      // true; kept for scripts, no effect here
extern TBooleanToStringRule BooleanToStringRule;  // bsrAsIs: "True" / "False"
extern bool OleVariantInt64AsDouble;              // false; kept for scripts, no effect here

namespace detail {
/// A string payload, shared by the Variants that hold it. Its text changes only while one
/// Variant holds it (Refs is 1): appending then keeps the string's spare capacity.
template <class S>
struct TVarStrRec {
  explicit TVarStrRec(S&& V) : Value(std::move(V)) {}
  std::atomic<Integer> Refs{1};
  S Value;
};
struct TVarAnsi : TVarStrRec<AnsiString> {
  using TVarStrRec::TVarStrRec;
};
struct TVarWide : TVarStrRec<WideString> {
  using TVarStrRec::TVarStrRec;
};
struct TVarArray;
}  // namespace detail

class Variant {
public:
  Variant() noexcept { FInt64 = 0; }
  Variant(const Variant& V) {
    if (V.IsManaged()) CopyManaged(V);
    else CopyBits(V);
  }
  Variant(Variant&& V) noexcept {
    CopyBits(V);
    V.FType = varEmpty;
  }
  ~Variant() {
    if (IsManaged()) ReleaseManaged();
  }
  Variant& operator=(const Variant& V) {
    if (!IsManaged() && !V.IsManaged()) {
      CopyBits(V);
      return *this;
    }
    return AssignSlow(V);
  }
  Variant& operator=(Variant&& V) noexcept {
    if (this != &V) {
      if (IsManaged()) ReleaseManaged();
      CopyBits(V);
      V.FType = varEmpty;
    }
    return *this;
  }

  // From C++ values. Integers keep their width; TDateTime is a double, so dates are made with
  // VarFromDateTime.
  template <class T>
  requires std::same_as<T, bool> Variant(T Value)
  noexcept : FType(varBoolean) {
    FInt64 = 0;
    FBoolean = Value ? -1 : 0;
  }
  Variant(signed char Value) noexcept : Variant(varShortInt, Int64(Value)) {}
  Variant(unsigned char Value) noexcept : Variant(varByte, Int64(Value)) {}
  Variant(short Value) noexcept : Variant(varSmallint, Int64(Value)) {}
  Variant(unsigned short Value) noexcept : Variant(varWord, Int64(Value)) {}
  Variant(int Value) noexcept : Variant(varInteger, Int64(Value)) {}
  Variant(unsigned Value) noexcept : Variant(varLongWord, Int64(Value)) {}
  Variant(long Value) noexcept : Variant(varInt64, Int64(Value)) {}
  Variant(long long Value) noexcept : Variant(varInt64, Int64(Value)) {}
  /// Values above the Int64 range become Double.
  Variant(unsigned long Value) noexcept : Variant((unsigned long long)Value) {}
  Variant(unsigned long long Value) noexcept;
  Variant(float Value) noexcept : FType(varSingle) {
    FInt64 = 0;
    FSingle = Value;
  }
  Variant(double Value) noexcept : FType(varDouble) { FDouble = Value; }
  Variant(long double Value) noexcept : Variant(double(Value)) {}
  Variant(Currency Value) noexcept : FType(varCurrency) { FInt64 = Value.Raw(); }
  /// A one-character string, as a Char becomes in the class library.
  Variant(char Value) : Variant(std::string_view(&Value, 1)) {}
  Variant(char16_t Value) : Variant(std::u16string_view(&Value, 1)) {}
  Variant(const char* Value) : Variant(std::string_view(Value ? Value : "")) {}
  Variant(std::string_view Value);
  Variant(const AnsiString& Value) : Variant(std::string_view(Value)) {}
  Variant(AnsiString&& Value);
  Variant(const char16_t* Value) : Variant(std::u16string_view(Value ? Value : u"")) {}
  Variant(std::u16string_view Value);
  Variant(const WideString& Value) : Variant(std::u16string_view(Value)) {}
  Variant(WideString&& Value);
  /// Holds the interface with a new reference (varUnknown, or varDispatch for IDispatch).
  Variant(IInterface* Value) noexcept;
  Variant(IDispatch* Value) noexcept;
  template <class T>
  Variant(const ComPtr<T>& Value) noexcept : Variant(Value.Get()) {}

  /// Builds a value of the given simple type from raw data (no reference taken for
  /// interfaces); used by the conversions.
  static Variant FromRaw(TVarType Type, Int64 Raw) noexcept { return Variant(Type, Raw); }

  TVarType Type() const noexcept { return FType; }
  /// The element block of an array held directly (Type has varArray without varByRef); for the
  /// element access of base/VarArray.h.
  const detail::TVarArray* ArrayBlock() const noexcept { return FArray; }

  // Conversions: each follows the class library's rules and raises EVariantTypeCastError when
  // the value cannot convert, EVariantOverflowError when it does not fit.
  explicit operator bool() const;
  explicit operator signed char() const;
  explicit operator unsigned char() const;
  explicit operator short() const;
  explicit operator unsigned short() const;
  explicit operator int() const { return FType == varInteger ? FInteger : AsInteger(); }
  explicit operator unsigned() const;
  explicit operator long() const { return AsInt64(); }
  explicit operator long long() const { return AsInt64(); }
  explicit operator unsigned long() const;
  explicit operator unsigned long long() const;
  explicit operator float() const;
  explicit operator double() const { return FType == varDouble ? FDouble : AsDouble(); }
  explicit operator Currency() const { return AsCurrency(); }
  explicit operator AnsiString() const { return AsString(); }
  explicit operator WideString() const { return AsWideString(); }

  Integer AsInteger() const;
  Int64 AsInt64() const;
  Double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  AnsiString AsString() const;
  WideString AsWideString() const;
  /// The interface of a varUnknown or varDispatch (no reference added); Empty gives nil.
  IInterface* AsInterface() const;
  /// The text a varString holds, without a copy; nil for any other type. It stays as it is while
  /// this Variant holds it unchanged and another Variant shares it (only += of a string held
  /// alone changes the text in place).
  const AnsiString* StringIfHeld() const noexcept { return FType == varString ? &FAnsi->Value : nullptr; }
  /// As *this = Variant(std::move(S)); a string this Variant alone holds takes the new text in
  /// its place, without a new payload, where it keeps no more room than S brings.
  void SetString(AnsiString&& S) {
    if (FType == varString && FAnsi->Refs.load(std::memory_order_acquire) == 1 &&
        FAnsi->Value.capacity() <= S.capacity())
      FAnsi->Value = std::move(S);
    else *this = Variant(std::move(S));
  }

  /// Raw payload access for code that has checked Type() (the interpreter's fast paths).
  Integer RawInteger() const noexcept { return FInteger; }
  Int64 RawInt64() const noexcept { return FInt64; }
  Double RawDouble() const noexcept { return FDouble; }
  void* RawPointer() const noexcept { return FPointer; }

  /// As *this = *this + B; a string held by this Variant alone is appended to in place.
  Variant& operator+=(const Variant& B);
  Variant& operator-=(const Variant& B);
  Variant& operator*=(const Variant& B);
  Variant& operator/=(const Variant& B);

private:
  friend struct VariantAccess;
  friend class THeldString;

  Variant(TVarType Type, Int64 Raw) noexcept : FType(Type) { FInt64 = Raw; }

  static constexpr UInt64 ManagedLow = (1ull << varOleStr) | (1ull << varDispatch) | (1ull << varUnknown);
  /// Whether the value owns something (a string, an interface reference or an array).
  bool IsManaged() const noexcept { return FType < 64 ? ((ManagedLow >> FType) & 1) != 0 : (FType & varByRef) == 0; }
  /// Copies the 16 bytes as two 8-byte words. A result that was just built by two word stores
  /// is read back word by word; one 16-byte load of it would wait for both stores to retire.
  void CopyBits(const Variant& V) noexcept {
    UInt64 Head, Body;
    std::memcpy(&Head, &V, 8);
    std::memcpy(&Body, reinterpret_cast<const char*>(&V) + 8, 8);
    asm("" : "+r"(Head), "+r"(Body));  // else the compiler merges them into one vector move again
    std::memcpy(static_cast<void*>(this), &Head, 8);
    std::memcpy(reinterpret_cast<char*>(this) + 8, &Body, 8);
  }
  void CopyManaged(const Variant& V);
  void ReleaseManaged() noexcept;
  Variant& AssignSlow(const Variant& V);

  TVarType FType = varEmpty;
  Word FReserved1 = 0, FReserved2 = 0, FReserved3 = 0;
  union {
    SmallInt FSmallInt;
    Integer FInteger;
    Single FSingle;
    Double FDouble;
    Int64 FInt64;  // also Currency (scaled) and the whole payload
    TDateTime FDate;
    WordBool FBoolean;
    HRESULT FError;
    ShortInt FShortInt;
    Byte FByte;
    Word FWord;
    LongWord FLongWord;
    IInterface* FUnknown;
    IDispatch* FDispatch;
    detail::TVarAnsi* FAnsi;
    detail::TVarWide* FWide;
    detail::TVarArray* FArray;
    void* FPointer;
  };
};

static_assert(sizeof(Variant) == 16);

/// The text of a string value, held by one reference more while this lives, so that it stays as
/// it is whatever then happens to the Variant it came from; nil for any other value.
class THeldString {
public:
  explicit THeldString(const Variant& V) noexcept : FRec(V.FType == varString ? V.FAnsi : nullptr) {
    if (FRec) FRec->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  THeldString(THeldString&& H) noexcept : FRec(std::exchange(H.FRec, nullptr)) {}
  THeldString(const THeldString&) = delete;
  THeldString& operator=(const THeldString&) = delete;
  ~THeldString() {
    if (FRec && FRec->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FRec;
  }
  const AnsiString* Text() const noexcept { return FRec ? &FRec->Value : nullptr; }

private:
  detail::TVarAnsi* FRec;
};

/// The unassigned (Empty) and Null values.
inline Variant Unassigned() { return Variant(); }
inline Variant Null() { return Variant::FromRaw(varNull, 0); }
/// A varError value; EmptyParam is the one that marks an omitted optional argument.
Variant VarAsError(HRESULT Code);
extern const Variant EmptyParam;

/// The type code, flags included.
inline TVarType VarType(const Variant& V) { return V.Type(); }
bool VarIsType(const Variant& V, TVarType AVarType);
bool VarIsType(const Variant& V, std::initializer_list<TVarType> Types);
inline bool VarIsByRef(const Variant& V) { return (V.Type() & varByRef) != 0; }
/// The value a by-reference Variant stands for (followed through every level); V itself otherwise.
inline const Variant& DerefVariant(const Variant& V) {
  const Variant* P = &V;
  while (P->Type() == (varByRef | varVariant)) P = static_cast<const Variant*>(P->RawPointer());
  return *P;
}
inline Variant& DerefVariant(Variant& V) { return const_cast<Variant&>(DerefVariant(std::as_const(V))); }
bool VarIsEmpty(const Variant& V);
bool VarIsNull(const Variant& V);
/// Empty, or an interface value holding nil.
bool VarIsClear(const Variant& V);
/// The integer types and Boolean.
bool VarIsOrdinal(const Variant& V);
/// Single, Double and Currency.
bool VarIsFloat(const Variant& V);
bool VarIsNumeric(const Variant& V);
bool VarIsStr(const Variant& V);
bool VarIsArray(const Variant& V);
bool VarIsError(const Variant& V, HRESULT& Code);
bool VarIsError(const Variant& V);
bool VarIsEmptyParam(const Variant& V);
/// Raises EVariantError "Variant is empty" for an Empty value.
void VarCheckEmpty(const Variant& V);

/// The value converted to the type (a by-reference value is read first).
Variant VarAsType(const Variant& V, TVarType AVarType);
/// Null gives NullAsStringValue; everything else converts as AsString.
AnsiString VarToStr(const Variant& V);
AnsiString VarToStrDef(const Variant& V, const AnsiString& Default);
WideString VarToWideStr(const Variant& V);
WideString VarToWideStrDef(const Variant& V, const WideString& Default);
TDateTime VarToDateTime(const Variant& V);
Variant VarFromDateTime(TDateTime DateTime);
bool VarSupports(const Variant& V, const GUID& IID, void** Intf);
bool VarSupports(const Variant& V, const GUID& IID);
void VarClear(Variant& V);
/// Dest receives Source, with a by-reference Source read through.
void VarCopyNoInd(Variant& Dest, const Variant& Source);
/// The class library's name of a type code: "Integer", "String", "Array Variant".
AnsiString VarTypeAsText(TVarType AType);

/// A by-reference value pointing at Target (varByRef | varVariant); Target must outlive it.
Variant VarByRef(Variant& Target);
/// A by-reference value pointing at a typed value (varByRef | AVarType).
Variant VarByRef(TVarType AVarType, void* Target);

// Operators. Both 32-bit integer operands take an inline path; everything else goes through
// VarBinaryOp.
Variant VarBinaryOp(const Variant& A, const Variant& B, TVarOp Op);
Variant VarUnaryOp(const Variant& A, TVarOp Op);
bool VarCompareOp(const Variant& A, const Variant& B, TVarOp Op);

inline Variant operator+(const Variant& A, const Variant& B) {
  Integer R;
  if (A.Type() == varInteger && B.Type() == varInteger && !__builtin_add_overflow(A.RawInteger(), B.RawInteger(), &R))
    return Variant(R);
  return VarBinaryOp(A, B, opAdd);
}
inline Variant operator-(const Variant& A, const Variant& B) {
  Integer R;
  if (A.Type() == varInteger && B.Type() == varInteger && !__builtin_sub_overflow(A.RawInteger(), B.RawInteger(), &R))
    return Variant(R);
  return VarBinaryOp(A, B, opSubtract);
}
inline Variant operator*(const Variant& A, const Variant& B) {
  Integer R;
  if (A.Type() == varInteger && B.Type() == varInteger && !__builtin_mul_overflow(A.RawInteger(), B.RawInteger(), &R))
    return Variant(R);
  return VarBinaryOp(A, B, opMultiply);
}
/// Real division: the result is a Double (a Currency divided by an integer stays Currency).
inline Variant operator/(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opDivide); }
/// `mod`.
inline Variant operator%(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opModulus); }
inline Variant operator&(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opAnd); }
inline Variant operator|(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opOr); }
inline Variant operator^(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opXor); }
inline Variant operator<<(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opShiftLeft); }
inline Variant operator>>(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opShiftRight); }
/// `not`: logical for Booleans, bitwise for integers.
inline Variant operator~(const Variant& A) { return VarUnaryOp(A, opNot); }
inline Variant operator-(const Variant& A) { return VarUnaryOp(A, opNegate); }
/// `div`.
inline Variant VarIntDiv(const Variant& A, const Variant& B) { return VarBinaryOp(A, B, opIntDivide); }

#define QW_VARIANT_COMPARE(Sym, Op)                                                                 \
  inline bool operator Sym(const Variant& A, const Variant& B) {                                    \
    if (A.Type() == varInteger && B.Type() == varInteger) return A.RawInteger() Sym B.RawInteger(); \
    return VarCompareOp(A, B, Op);                                                                  \
  }
QW_VARIANT_COMPARE(==, opCmpEQ)
QW_VARIANT_COMPARE(!=, opCmpNE)
QW_VARIANT_COMPARE(<, opCmpLT)
QW_VARIANT_COMPARE(<=, opCmpLE)
QW_VARIANT_COMPARE(>, opCmpGT)
QW_VARIANT_COMPARE(>=, opCmpGE)
#undef QW_VARIANT_COMPARE

/// Equal, less, greater; Empty and Null are equal only to themselves and unequal to the rest.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
/// Whether both hold the same value (Empty and Null only match themselves).
bool VarSameValue(const Variant& A, const Variant& B);
bool VarInRange(const Variant& AValue, const Variant& AMin, const Variant& AMax);
Variant VarEnsureRange(const Variant& AValue, const Variant& AMin, const Variant& AMax);

// The variant errors, with the class library's texts.
[[noreturn]] void VarCastError();
[[noreturn]] void VarCastError(TVarType ASourceType, TVarType ADestType);
[[noreturn]] void VarInvalidOp();
[[noreturn]] void VarInvalidNullOp();
[[noreturn]] void VarOverflowError();
[[noreturn]] void VarOverflowError(TVarType ASourceType, TVarType ADestType);
[[noreturn]] void VarRangeCheckError(TVarType ASourceType, TVarType ADestType);
[[noreturn]] void VarArrayCreateError();
[[noreturn]] void VarBadIndexError();
[[noreturn]] void VarArrayLockedError();
[[noreturn]] void VarNotArrayError();
/// Raises the variant error that a failure status stands for; success does nothing.
void VarResultCheck(HRESULT AResult);
/// Inside a catch block: turns a conversion failure (EConvertError, overflow) into the variant
/// cast or overflow error for the two types; anything else is raised again.
[[noreturn]] void HandleConversionException(TVarType ASourceType, TVarType ADestType);

}  // namespace qw
