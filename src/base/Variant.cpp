/*
 * Manages the lifetime of Variant values and converts them between types. Strings and arrays live
 * in counted blocks that copies share, and interfaces are held by reference count. A conversion
 * first follows a by-reference value to its target, then goes through one of four converters, for
 * integers, Double, Currency or text, on which the cast operators and VarAsType are built. Custom
 * types are cast to a built-in type and sent through the same converters again. Failures end in
 * error functions that throw, and global rules decide what Null and Boolean become.
 */
#include "base/Variant.h"

#include <cfloat>
#include <cmath>

#include "base/Com.h"
#include "base/CustomVariants.h"
#include "base/Dispatch.h"
#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/VarArray.h"
#include "base/VarStrings.h"
#include "base/VariantImpl.h"
#include "base/Strings.h"

namespace qw {

// These rules are plain globals, read without a lock at the moment of each operation, so set them
// while no other thread works with Variants.
TNullCompareRule NullEqualityRule = ncrLoose;
TNullCompareRule NullMagnitudeRule = ncrLoose;
// While true, turning Null into a number, a Boolean or text raises a cast error. When false, Null
// gives 0, False or NullAsStringValue.
bool NullStrictConvert = true;
AnsiString NullAsStringValue;
bool PackVarCreation = true;
TBooleanToStringRule BooleanToStringRule = bsrAsIs;
bool OleVariantInt64AsDouble = false;

// Stands for an argument left out of a call. VarIsEmptyParam knows it by the error code, so a copy
// serves as well as this object.
const Variant EmptyParam = VarAsError(DISP_E_PARAMNOTFOUND);

using A = VariantAccess;

// Construction and lifetime

Variant::Variant(unsigned long long Value) noexcept : FType(varInt64) {
  // No integer type of a Variant reaches above MaxInt64, so larger values become a Double and may
  // lose low digits: 18446744073709551615 is stored as 18446744073709551616.
  if (Value > UInt64(MaxInt64)) {
    FType = varDouble;
    FDouble = Double(Value);
  } else {
    FInt64 = Int64(Value);
  }
}

Variant::Variant(std::string_view Value) : Variant(AnsiString(Value)) {}
Variant::Variant(AnsiString&& Value) : FType(varString) { FAnsi = new detail::TVarAnsi(std::move(Value)); }
Variant::Variant(std::u16string_view Value) : Variant(WideString(Value)) {}
Variant::Variant(WideString&& Value) : FType(varOleStr) { FWide = new detail::TVarWide(std::move(Value)); }

AnsiString* VarStringForWrite(Variant& V) {
  if (V.Type() != varString) return nullptr;
  // The text is copied before the assignment gives up V's share, so the other holders keep the old
  // block. The returned pointer lasts until V is assigned or cleared, and a copy of V made
  // meanwhile would share the changes.
  if (A::AnsiRecOf(V)->Refs.load(std::memory_order_acquire) != 1) V = Variant(AnsiString(A::AnsiOf(V)));
  return &A::AnsiRecOf(V)->Value;
}

Variant::Variant(IInterface* Value) noexcept : FType(varUnknown) {
  FUnknown = Value;
  // A nil interface is allowed; the value still has the type varUnknown.
  if (Value) Value->AddRef();
}

Variant::Variant(IDispatch* Value) noexcept : FType(varDispatch) {
  FDispatch = Value;
  if (Value) Value->AddRef();
}

// Takes over the bits of V and then adds a share of whatever they point to. The former content of
// *this is overwritten without a release, so it must hold nothing managed.
void Variant::CopyManaged(const Variant& V) {
  CopyBits(V);
  switch (FType) {
    // A relaxed increment is enough, because V already holds a share and keeps the block alive.
    case varString: FAnsi->Refs.fetch_add(1, std::memory_order_relaxed); break;
    case varOleStr: FWide->Refs.fetch_add(1, std::memory_order_relaxed); break;
    case varDispatch:
    case varUnknown:
      if (FUnknown) FUnknown->AddRef();
      break;
    default:
      // An array's code also contains its element type, so it matches no case above and is told
      // from a custom type by the varArray bit.
      if (!(FType & varArray)) detail::CustomCopy(*this, V);
      // An array: a locked one is written through its lock, so copies get their own.
      else if (FArray->LockCount > 0) FArray = detail::CloneArray(FArray);
      else detail::AddRefArray(FArray);
  }
}

void Variant::ReleaseManaged() noexcept {
  switch (FType) {
    case varString:
      // The holder that takes the count from 1 to 0 frees the block. The acq_rel order makes the
      // other holders' use of it complete before the delete.
      if (FAnsi->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FAnsi;
      break;
    case varOleStr:
      if (FWide->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FWide;
      break;
    case varDispatch:
    case varUnknown:
      if (FUnknown) FUnknown->Release();
      break;
    default:
      if (FType & varArray) detail::ReleaseArray(FArray);
      else detail::CustomClear(*this);
  }
  // With the type back at varEmpty, a later release finds nothing left to give back.
  FType = varEmpty;
}

Variant& Variant::AssignSlow(const Variant& V) {
  // The copy is made before the old value goes, so a Variant can be assigned to itself or from an
  // element of its own array, and a copy that fails leaves it unchanged.
  Variant Copy(V);
  *this = std::move(Copy);
  return *this;
}

// Passing through LongWord stops the sign of a failure code from spreading: 0x80004005 is stored
// as 0x0000000080004005, not with the upper half set.
Variant VarAsError(HRESULT Code) { return Variant::FromRaw(varError, Int64(UInt64(LongWord(Code)))); }

// The result keeps only the address, so Target must outlive it.
Variant VarByRef(Variant& Target) { return A::ByRef(varVariant, &Target); }
Variant VarByRef(TVarType AVarType, void* Target) { return A::ByRef(AVarType & ~varByRef, Target); }

// Returns either the target itself or Tmp filled with a copy of the value, so the result is good
// only while both of them exist.
const Variant& DerefSlow(const Variant& V, Variant& Tmp) {
  void* P = A::PointerOf(V);
  TVarType Type = V.Type() & ~varByRef;
  if (Type & varArray) {
    // The reference points to the variable that holds the block pointer, so it sees the array that
    // variable has now. Nil reads as Empty.
    detail::TVarArray* Arr = *static_cast<detail::TVarArray**>(P);
    if (!Arr) return Tmp = Variant();
    // This adds the share that Tmp gives back when it is cleared.
    detail::AddRefArray(Arr);
    return Tmp = A::Array(Arr);
  }
  switch (Type) {
    case varVariant: {
      const Variant& Target = *static_cast<const Variant*>(P);
      // A reference to a reference is followed until a plain value is reached, and that value is
      // returned in place without a copy.
      return (Target.Type() & varByRef) ? DerefSlow(Target, Tmp) : Target;
    }
    case varSmallint: return Tmp = Variant(*static_cast<SmallInt*>(P));
    case varInteger: return Tmp = Variant(*static_cast<Integer*>(P));
    case varSingle: return Tmp = Variant(*static_cast<Single*>(P));
    case varDouble: return Tmp = Variant(*static_cast<Double*>(P));
    case varCurrency: return Tmp = Variant(*static_cast<Currency*>(P));
    case varDate: return Tmp = A::Date(*static_cast<TDateTime*>(P));
    case varOleStr: return Tmp = Variant(*static_cast<WideString*>(P));
    case varDispatch: return Tmp = Variant(*static_cast<IDispatch**>(P));
    case varError: return Tmp = VarAsError(*static_cast<HRESULT*>(P));
    // Any nonzero WordBool is True, not just -1.
    case varBoolean: return Tmp = Variant(*static_cast<WordBool*>(P) != 0);
    case varUnknown: return Tmp = Variant(*static_cast<IInterface**>(P));
    case varShortInt: return Tmp = Variant(*static_cast<ShortInt*>(P));
    case varByte: return Tmp = Variant(*static_cast<Byte*>(P));
    case varWord: return Tmp = Variant(*static_cast<Word*>(P));
    case varLongWord: return Tmp = Variant(*static_cast<LongWord*>(P));
    case varInt64: return Tmp = Variant(*static_cast<Int64*>(P));
    case varString: return Tmp = Variant(*static_cast<AnsiString*>(P));
    default: {
      // A custom type's value fills a variant: a reference to one points at that variant.
      if (!CustomVariantTypeOf(Type)) VarInvalidOp();
      const Variant& Target = *static_cast<const Variant*>(P);
      // The variant pointed at may have been given another type since the reference was made, so
      // its type is checked again.
      if (Target.Type() != Type) VarInvalidOp();
      return Target;
    }
  }
}

void VarCopyNoInd(Variant& Dest, const Variant& Source) {
  Variant Tmp;
  Dest = Deref(Source, Tmp);
}

void VarClear(Variant& V) {
  // VarArrayLock has handed out a pointer to the elements, which clearing would leave dangling. A
  // by-reference value is exempt, since clearing it drops only the reference.
  if ((V.Type() & (varArray | varByRef)) == varArray && A::ArrayOf(V)->LockCount > 0) VarArrayLockedError();
  V = Variant();
}

// Tests

bool VarIsType(const Variant& V, TVarType AVarType) { return V.Type() == AVarType; }

// The codes must match exactly and references are not followed, so a reference to an Integer does
// not count as varInteger.
bool VarIsType(const Variant& V, std::initializer_list<TVarType> Types) {
  for (TVarType T : Types)
    if (V.Type() == T) return true;
  return false;
}

namespace {
TVarType BaseType(const Variant& V) {
  Variant Tmp;
  return Deref(V, Tmp).Type();
}
}  // namespace

bool VarIsEmpty(const Variant& V) { return BaseType(V) == varEmpty; }
bool VarIsNull(const Variant& V) { return BaseType(V) == varNull; }

bool VarIsClear(const Variant& V) {
  Variant Tmp;
  const Variant& D = Deref(V, Tmp);
  // A custom type decides for itself what clear means. Among the others, Empty and a nil interface
  // are clear, but Null is not.
  if (TCustomVariantType* T = CustomVariantTypeOf(D.Type())) return T->IsClear(VarData(D));
  return D.Type() == varEmpty || ((D.Type() == varUnknown || D.Type() == varDispatch) && !A::UnknownOf(D));
}

bool VarIsOrdinal(const Variant& V) {
  switch (BaseType(V)) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool VarIsFloat(const Variant& V) {
  TVarType T = BaseType(V);
  // Currency counts as a float here and Date does not, so VarIsNumeric is false for a date but
  // true for a Boolean, which is ordinal.
  return T == varSingle || T == varDouble || T == varCurrency;
}

bool VarIsNumeric(const Variant& V) { return VarIsOrdinal(V) || VarIsFloat(V); }

bool VarIsStr(const Variant& V) {
  TVarType T = BaseType(V);
  return T == varString || T == varOleStr;
}

// Only the value's own code is examined. A reference to an array carries the bit, while a
// reference to a Variant that holds an array does not.
bool VarIsArray(const Variant& V) { return (V.Type() & varArray) != 0; }

bool VarIsError(const Variant& V, HRESULT& Code) {
  Variant Tmp;
  const Variant& D = Deref(V, Tmp);
  if (D.Type() != varError) return false;
  // Code is written only when the answer is true.
  Code = A::ErrorOf(D);
  return true;
}

bool VarIsError(const Variant& V) {
  HRESULT Code;
  return VarIsError(V, Code);
}

bool VarIsEmptyParam(const Variant& V) {
  HRESULT Code;
  return VarIsError(V, Code) && Code == DISP_E_PARAMNOTFOUND;
}

void VarCheckEmpty(const Variant& V) {
  // Only Empty raises here; Null passes.
  if (VarIsEmpty(V)) throw EVariantError("Variant is empty", E_UNEXPECTED);
}

// Type names and errors

AnsiString VarTypeAsText(TVarType AType) {
  // The position in the list is the type code, so the unnamed code 15 needs its filler to keep the
  // later names in place.
  static constexpr const char* Names[] = {"Empty",   "Null",   "Smallint", "Integer", "Single",  "Double",   "Currency",
                                          "Date",    "OleStr", "Dispatch", "Error",   "Boolean", "Variant",  "Unknown",
                                          "Decimal", "$000F",  "ShortInt", "Byte",    "Word",    "LongWord", "Int64"};
  TVarType Base = AType & varTypeMask;
  AnsiString Name;
  if (Base < std::size(Names)) {
    Name = Names[Base];
  } else if (Base == varString) {
    Name = "String";
  } else if (const TCustomVariantType* Custom = CustomVariantTypeOf(Base)) {
    // A custom type reads as its class's name without the leading letter: "TPointType" as "PointType".
    const std::string_view ClassName = Custom->ClassName();
    // substr with a start of 1 would throw on an empty class name, so that case starts at 0.
    Name = AnsiString(ClassName.substr(ClassName.empty() ? 0 : 1));
  } else {
    static constexpr char Hex[] = "0123456789ABCDEF";
    Name = "$";
    // Writes four digits, the highest first, so a code of 0x0123 reads "$0123".
    for (int Shift = 12; Shift >= 0; Shift -= 4) Name += Hex[(Base >> Shift) & 0xF];
  }
  // The flags were masked off above and return as prefixes, ByRef outermost, as in "ByRef Array
  // Integer".
  if (AType & varArray) Name = "Array " + Name;
  if (AType & varByRef) Name = "ByRef " + Name;
  return Name;
}

// None of these error functions returns. Callers that must produce a value end in one with no
// return after it.
void VarCastError() { throw EVariantTypeCastError("Invalid variant type conversion", DISP_E_TYPEMISMATCH); }

void VarCastError(TVarType ASourceType, TVarType ADestType) {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(ASourceType) + ") into type (" +
                                  VarTypeAsText(ADestType) + ")",
                              DISP_E_TYPEMISMATCH);
}

void VarInvalidOp() { throw EVariantInvalidOpError("Invalid variant operation", E_FAIL); }
void VarInvalidNullOp() { throw EVariantInvalidNullOpError("Invalid NULL variant operation", E_FAIL); }
void VarOverflowError() { throw EVariantOverflowError("Variant overflow", DISP_E_OVERFLOW); }

void VarOverflowError(TVarType ASourceType, TVarType ADestType) {
  throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(ASourceType) +
                                  ") into type (" + VarTypeAsText(ADestType) + ")",
                              DISP_E_OVERFLOW);
}

void VarRangeCheckError(TVarType ASourceType, TVarType ADestType) {
  if (ASourceType == ADestType)
    throw EVariantRangeCheckError("Range check error for variant of type (" + VarTypeAsText(ASourceType) + ")",
                                  DISP_E_OVERFLOW);
  throw EVariantRangeCheckError("Range check error while converting variant of type (" + VarTypeAsText(ASourceType) +
                                    ") into type (" + VarTypeAsText(ADestType) + ")",
                                DISP_E_OVERFLOW);
}

void VarArrayCreateError() { throw EVariantArrayCreateError("Error creating variant or safe array", E_FAIL); }
void VarBadIndexError() { throw EVariantBadIndexError("Variant or safe array index out of bounds", DISP_E_BADINDEX); }
void VarArrayLockedError() { throw EVariantArrayLockedError("Variant or safe array is locked", DISP_E_ARRAYISLOCKED); }
void VarNotArrayError() { throw EVariantNotAnArrayError("Variant is not an array", E_INVALIDARG); }

// Turns a result code into the matching exception. The cases have no break because each one
// returns or throws.
void VarResultCheck(HRESULT AResult) {
  switch (AResult) {
    case S_OK: return;
    case DISP_E_TYPEMISMATCH: VarCastError();
    case DISP_E_BADVARTYPE: throw EVariantBadVarTypeError("Invalid variant type", AResult);
    case DISP_E_EXCEPTION: VarInvalidOp();
    case DISP_E_OVERFLOW: VarOverflowError();
    case DISP_E_BADINDEX: VarBadIndexError();
    case DISP_E_ARRAYISLOCKED: VarArrayLockedError();
    case E_NOTIMPL: throw EVariantNotImplError("Operation not supported", AResult);
    case E_OUTOFMEMORY: throw EVariantOutOfMemoryError("Variant operation ran out memory", AResult);
    case E_INVALIDARG: throw EVariantInvalidArgError("Invalid argument", AResult);
    case E_UNEXPECTED: throw EVariantUnexpectedError("Unexpected variant error", AResult);
    default:
      // Success codes other than S_OK are accepted as well.
      if (SUCCEEDED(AResult)) return;
      char Code[16];
      // The unsigned cast prints a negative code as eight hex digits: E_FAIL becomes $80004005,
      // which with its terminator takes 10 of the 16 characters.
      std::snprintf(Code, sizeof Code, "$%.8X", unsigned(AResult));
      throw EVariantError("Invalid variant operation (" + AnsiString(Code) + ")\n" + HResultMessage(AResult), AResult);
  }
}

void HandleConversionException(TVarType ASourceType, TVarType ADestType) {
  try {
    // Rethrows the exception being handled in order to sort it by type, so call this only from
    // inside a catch block. A type not listed below travels on unchanged.
    throw;
  } catch (const EConvertError&) {
    VarCastError(ASourceType, ADestType);
  } catch (const EOverflow&) {
    VarOverflowError(ASourceType, ADestType);
  } catch (const ERangeError&) {
    VarRangeCheckError(ASourceType, ADestType);
  } catch (const EIntOverflow&) {
    VarOverflowError(ASourceType, ADestType);
  }
}

// Conversions

namespace {

[[noreturn]] void NullCastError(TVarType Dest) { VarCastError(varNull, Dest); }

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  // The result is a view into the caller's text, without the spaces and tabs at either end.
  return S;
}

/// The text of a string value (UTF-8), converting an OleStr into Buf.
std::string_view TextOf(const Variant& V, AnsiString& Buf) {
  // V must hold a string. The view points into V or into Buf, so both must outlive it.
  if (V.Type() == varString) return A::AnsiOf(V);
  Buf = WideToUtf8(A::WideOf(V));
  return Buf;
}

/// The value of an integer-typed Variant (Smallint .. Int64); false for any other type.
bool IntegerValue(const Variant& V, Int64& Out) {
  // Boolean is left out because its number depends on the target type, which OtherToInt64 knows.
  switch (V.Type()) {
    case varSmallint: Out = A::SmallIntOf(V); return true;
    case varInteger: Out = A::IntegerOf(V); return true;
    case varShortInt: Out = A::ShortIntOf(V); return true;
    case varByte: Out = A::ByteOf(V); return true;
    case varWord: Out = A::WordOf(V); return true;
    case varLongWord: Out = A::LongWordOf(V); return true;
    case varInt64: Out = A::Int64Of(V); return true;
    default: return false;
  }
}

Int64 RoundToInt64(Double D, TVarType Source, TVarType Dest) {
  // The test is written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(D > -9223372036854775808.5 && D < 9223372036854775808.0)) VarOverflowError(Source, Dest);
  // 2.5 becomes 2 and 3.5 becomes 4.
  Double R = std::nearbyint(D);  // half to even, as Round does
  if (R >= 9223372036854775808.0) VarOverflowError(Source, Dest);
  return Int64(R);
}

}  // namespace

namespace {

/// A value that is not of an integer type, as an integer for Dest; Max stands for "every bit
/// set" when Dest is unsigned.
Int64 OtherToInt64(const Variant& V, TVarType Dest, Int64 Min, Int64 Max) {
  switch (V.Type()) {
    case varEmpty: return 0;
    case varNull:
      if (NullStrictConvert) NullCastError(Dest);
      return 0;
    // True is -1 for a signed target and the highest value for an unsigned one: 255 for a Byte.
    case varBoolean: return A::BooleanOf(V) ? (Min < 0 ? -1 : Max) : 0;
    case varSingle: return RoundToInt64(A::SingleOf(V), V.Type(), Dest);
    case varDouble:
    case varDate: return RoundToInt64(A::DoubleOf(V), V.Type(), Dest);
    // The rounded amount needs no range test here, because a Currency is itself a scaled 64-bit
    // number.
    case varCurrency: return A::CurrencyOf(V).Round();
    case varString:
    case varOleStr: {
      AnsiString Buf;
      std::string_view S = Trimmed(TextOf(V, Buf));
      Int64 R;
      Double D;
      bool B;
      // Whole numbers are tried first because a Double would lose digits from about 16 places on,
      // as with 9007199254740993. Next comes "2.5", rounded to 2, and last the words True and
      // False.
      if (detail::TryTextToInt64(S, R)) return R;
      if (detail::TryTextToFloat(S, D)) return RoundToInt64(D, V.Type(), Dest);
      if (detail::TryTextToBool(S, B)) return B ? (Min < 0 ? -1 : Max) : 0;
      VarCastError(V.Type(), Dest);
    }
    default:
      if (VarIsCustom(V)) return VarToIntRange(VarAsType(V, Dest), Dest, Min, Max);
      VarCastError(V.Type(), Dest);
  }
}

}  // namespace

// Gets the value as an Int64 and checks it against Min and Max in one place. Dest does not set the
// limits; it names the target in errors and is the type a custom value is cast to.
Int64 VarToIntRange(const Variant& VIn, TVarType Dest, Int64 Min, Int64 Max) {
  Variant Tmp;
  const Variant& V = Deref(VIn, Tmp);
  Int64 R;
  if (!IntegerValue(V, R)) R = OtherToInt64(V, Dest, Min, Max);
  // A Byte target has the limits 0 and 255, so 300 raises here rather than wrapping to 44.
  if (R < Min || R > Max) VarOverflowError(V.Type(), Dest);
  return R;
}

Double VarToDoubleAs(const Variant& VIn, TVarType Dest) {
  Variant Tmp;
  const Variant& V = Deref(VIn, Tmp);
  // An integer beyond 2^53 in size may be rounded on the way to Double.
  if (Int64 I; IntegerValue(V, I)) return Double(I);
  switch (V.Type()) {
    case varEmpty: return 0;
    case varNull:
      if (NullStrictConvert) NullCastError(Dest);
      return 0;
    case varBoolean: return A::BooleanOf(V) ? -1 : 0;
    case varSingle: return A::SingleOf(V);
    case varDouble:
    case varDate: return A::DoubleOf(V);
    case varCurrency: return A::CurrencyOf(V).ToDouble();
    case varString:
    case varOleStr: {
      AnsiString Buf;
      std::string_view S = Trimmed(TextOf(V, Buf));
      Double D;
      bool B;
      // Only a varDate target tries the text as a date, and it does so before the number. Text
      // that is no date can still be read as a count of days.
      if (Dest == varDate && detail::TryTextToDateTime(S, D)) return D;
      if (detail::TryTextToFloat(S, D)) return D;
      if (detail::TryTextToBool(S, B)) return B ? -1 : 0;
      VarCastError(V.Type(), Dest);
    }
    default:
      // The result is a Double in any case, so a custom type is asked only for a Date or a Double,
      // even when Dest names Single or Currency.
      if (VarIsCustom(V)) return VarToDoubleAs(VarAsType(V, Dest == varDate ? varDate : varDouble), Dest);
      VarCastError(V.Type(), Dest);
  }
}

Currency VarToCurrencyAs(const Variant& VIn) {
  Variant Tmp;
  const Variant& V = Deref(VIn, Tmp);
  switch (V.Type()) {
    case varCurrency: return A::CurrencyOf(V);
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean: {
      Int64 I = VarToIntRange(V, varCurrency, -MaxInt64 - 1, MaxInt64);
      // Currency keeps four decimals in an Int64. 922337203685477 times 10000 still fits and the
      // next whole number does not.
      if (I < -922337203685477 || I > 922337203685477) VarOverflowError(V.Type(), varCurrency);
      return Currency(I);
    }
    case varString:
    case varOleStr: {
      AnsiString Buf;
      Currency C;
      // Reading the text directly as Currency avoids the rounding of a Double. Text that fails
      // falls through to the Double route, which also accepts True and False.
      if (detail::TryTextToCurr(Trimmed(TextOf(V, Buf)), C)) return C;
      [[fallthrough]];
    }
    default: {
      if (VarIsCustom(V)) return VarToCurrencyAs(VarAsType(V, varCurrency));
      // Empty, Null, the floats and dates arrive here too, so the rules for Null are those of
      // VarToDoubleAs.
      Double D = VarToDoubleAs(V, varCurrency);
      if (!DoubleFitsCurrency(D)) VarOverflowError(V.Type(), varCurrency);
      return Currency(D);
    }
  }
}

Integer Variant::AsInteger() const { return Integer(VarToIntRange(*this, varInteger, -MaxInt - 1, MaxInt)); }
Int64 Variant::AsInt64() const {
  return FType == varInt64 ? FInt64 : VarToIntRange(*this, varInt64, -MaxInt64 - 1, MaxInt64);
}
Double Variant::AsDouble() const { return VarToDoubleAs(*this, varDouble); }
Currency Variant::AsCurrency() const { return VarToCurrencyAs(*this); }
TDateTime Variant::AsDateTime() const { return VarToDoubleAs(*this, varDate); }

Variant::operator signed char() const { return ShortInt(VarToIntRange(*this, varShortInt, -128, 127)); }
Variant::operator unsigned char() const { return Byte(VarToIntRange(*this, varByte, 0, 255)); }
Variant::operator short() const { return SmallInt(VarToIntRange(*this, varSmallint, -32768, 32767)); }
Variant::operator unsigned short() const { return Word(VarToIntRange(*this, varWord, 0, 65535)); }
Variant::operator unsigned() const { return LongWord(VarToIntRange(*this, varLongWord, 0, 0xFFFFFFFF)); }
Variant::operator unsigned long() const { return (unsigned long long)*this; }
// The upper limit is MaxInt64, because the constructor stores a larger unsigned value as a Double,
// and converting that back raises an overflow.
Variant::operator unsigned long long() const { return UInt64(VarToIntRange(*this, varInt64, 0, MaxInt64)); }

Variant::operator float() const {
  Double D = VarToDoubleAs(*this, varSingle);
  // Infinity and NaN pass unchanged. A finite value beyond FLT_MAX has no float to stand for it
  // and raises.
  if (std::isfinite(D) && std::fabs(D) > FLT_MAX) VarOverflowError(BaseType(*this), varSingle);
  return float(D);
}

bool Variant::AsBoolean() const {
  Variant Tmp;
  const Variant& V = Deref(*this, Tmp);
  switch (V.Type()) {
    case varEmpty: return false;
    case varNull:
      if (NullStrictConvert) NullCastError(varBoolean);
      return false;
    case varBoolean: return A::BooleanOf(V);
    // Floats are compared with 0 unrounded, so 0.4 is True although it would convert to the
    // integer 0.
    case varSingle: return A::SingleOf(V) != 0;
    case varDouble:
    case varDate: return A::DoubleOf(V) != 0;
    // The raw scaled number is zero exactly when the amount is, so no conversion is needed.
    case varCurrency: return A::Int64Of(V) != 0;
    case varString:
    case varOleStr: {
      AnsiString Buf;
      std::string_view S = Trimmed(TextOf(V, Buf));
      bool B;
      Double D;
      // The words come first, then any number: "0" is False and "2" is True.
      if (detail::TryTextToBool(S, B)) return B;
      if (detail::TryTextToFloat(S, D)) return D != 0;
      VarCastError(V.Type(), varBoolean);
    }
    // Integers and custom types arrive here. The full Int64 range is allowed, since only zero or
    // not matters.
    default: return VarToIntRange(V, varBoolean, -MaxInt64 - 1, MaxInt64) != 0;
  }
}

Variant::operator bool() const { return FType == varBoolean ? FBoolean != 0 : AsBoolean(); }

namespace {

/// The text of V; Dest names the target type in errors.
AnsiString ToText(const Variant& VIn, TVarType Dest) {
  Variant Tmp;
  const Variant& V = Deref(VIn, Tmp);
  if (Int64 I; IntegerValue(V, I)) return std::to_string(I);
  switch (V.Type()) {
    case varEmpty: return {};
    case varNull:
      if (NullStrictConvert) NullCastError(Dest);
      return NullAsStringValue;
    case varString: return A::AnsiOf(V);
    case varOleStr: return WideToUtf8(A::WideOf(V));
    case varBoolean: return detail::BoolText(A::BooleanOf(V));
    case varSingle: return detail::FloatText(A::SingleOf(V));
    case varDouble: return detail::FloatText(A::DoubleOf(V));
    case varDate: return detail::DateText(A::DoubleOf(V));
    case varCurrency: return detail::CurrText(A::CurrencyOf(V));
    default:
      // The custom type is cast to Dest and the outcome goes through this function again.
      if (VarIsCustom(V)) return ToText(VarAsType(V, Dest), Dest);
      VarCastError(V.Type(), Dest);
  }
}

}  // namespace

AnsiString Variant::AsString() const {
  if (FType == varString) return FAnsi->Value;  // the common case, without the conversion's walk
  return ToText(*this, varString);
}

WideString Variant::AsWideString() const {
  if (FType == varOleStr) return FWide->Value;
  // Any other type is turned into UTF-8 text first and widened after that.
  return Utf8ToWide(ToText(*this, varOleStr));
}

IInterface* Variant::AsInterface() const {
  Variant Tmp;
  const Variant& V = Deref(*this, Tmp);
  if (V.Type() == varEmpty) return nullptr;
  // The pointer is lent: no reference is added for the caller, who must add one to keep it beyond
  // the life of the value.
  if (V.Type() == varUnknown || V.Type() == varDispatch) return A::UnknownOf(V);
  VarCastError(V.Type(), varUnknown);
}

// Null is caught before the conversion, so this never raises for Null, even while
// NullStrictConvert is true.
AnsiString VarToStr(const Variant& V) { return VarIsNull(V) ? NullAsStringValue : V.AsString(); }

AnsiString VarToStrDef(const Variant& V, const AnsiString& Default) { return VarIsNull(V) ? Default : V.AsString(); }

WideString VarToWideStr(const Variant& V) { return VarIsNull(V) ? Utf8ToWide(NullAsStringValue) : V.AsWideString(); }

WideString VarToWideStrDef(const Variant& V, const WideString& Default) {
  // Default replaces Null only; an Empty value gives the empty string.
  return VarIsNull(V) ? Default : V.AsWideString();
}

TDateTime VarToDateTime(const Variant& V) { return V.AsDateTime(); }
// TDateTime is the same C++ type as Double, so the ordinary constructor would make a varDouble;
// this keeps the type varDate.
Variant VarFromDateTime(TDateTime DateTime) { return A::Date(DateTime); }

bool VarSupports(const Variant& V, const GUID& IID, void** Intf) {
  Variant Tmp;
  const Variant& D = Deref(V, Tmp);
  // Cleared before the type test, so the caller finds nil when the value holds no interface.
  if (Intf) *Intf = nullptr;
  if (D.Type() != varUnknown && D.Type() != varDispatch) return false;
  return Supports(A::UnknownOf(D), IID, Intf);
}

bool VarSupports(const Variant& V, const GUID& IID) { return VarSupports(V, IID, nullptr); }

Variant VarAsType(const Variant& VIn, TVarType AVarType) {
  Variant Tmp;
  const Variant& V = Deref(VIn, Tmp);
  // A value already of the wanted type is returned without passing through any converter.
  if (V.Type() == AVarType) return V;
  // The hook is asked when either side has a code above varString. If it declines, the built-in
  // casts below are tried.
  if (Variant R; (AVarType > varString || V.Type() > varString) && detail::CustomCast(R, V, AVarType)) return R;
  switch (AVarType) {
    // Any value may be cast to Empty or Null, and its content is dropped.
    case varEmpty: return Variant();
    case varNull: return Null();
    // FromRaw stores the number under exactly this type code, and VarToIntRange has already made
    // sure that it fits.
    case varSmallint: return Variant::FromRaw(varSmallint, VarToIntRange(V, varSmallint, -32768, 32767));
    case varInteger: return Variant::FromRaw(varInteger, VarToIntRange(V, varInteger, -MaxInt - 1, MaxInt));
    case varShortInt: return Variant::FromRaw(varShortInt, VarToIntRange(V, varShortInt, -128, 127));
    case varByte: return Variant::FromRaw(varByte, VarToIntRange(V, varByte, 0, 255));
    case varWord: return Variant::FromRaw(varWord, VarToIntRange(V, varWord, 0, 65535));
    case varLongWord: return Variant::FromRaw(varLongWord, VarToIntRange(V, varLongWord, 0, 0xFFFFFFFF));
    case varInt64: return Variant::FromRaw(varInt64, VarToIntRange(V, varInt64, -MaxInt64 - 1, MaxInt64));
    case varSingle: return Variant(float(V));
    case varDouble: return Variant(VarToDoubleAs(V, varDouble));
    case varDate: return A::Date(VarToDoubleAs(V, varDate));
    case varCurrency: return Variant(VarToCurrencyAs(V));
    case varBoolean: return Variant(V.AsBoolean());
    case varString: return Variant(V.AsString());
    case varOleStr: return Variant(V.AsWideString());
    // A Variant can hold any type, so the value stays as it is, with only the reference around it
    // removed.
    case varVariant: return V;
    case varUnknown:
      if (V.Type() == varEmpty || V.Type() == varDispatch) return Variant(V.AsInterface());
      break;
    case varDispatch: {
      if (V.Type() == varEmpty) return Variant(static_cast<IDispatch*>(nullptr));
      if (V.Type() != varUnknown) break;
      ComPtr<IDispatch> Disp;
      // The object itself is asked for IDispatch. Without it the cast fails like any other
      // unsupported one.
      if (!Supports(A::UnknownOf(V), Disp)) break;
      // The Variant takes its own reference before Disp gives up the one it holds.
      return Variant(Disp.Get());
    }
    default: break;
  }
  // Every case that breaks out ends here, so an impossible cast raises instead of answering Empty.
  VarCastError(V.Type(), AVarType);
}

}  // namespace qw
