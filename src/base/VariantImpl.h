// Internals shared by the Variant implementation files; not for use outside them.
#pragma once

#include <atomic>
#include <vector>

#include "base/VarArray.h"
#include "base/Variant.h"

namespace qw {

namespace detail {

void AddRefArray(TVarArray* A) noexcept;
void ReleaseArray(TVarArray* A) noexcept;
/// A copy of the block with its own elements (unlocked, one reference).
TVarArray* CloneArray(const TVarArray* A);

// Text conversions used by the Variant rules.
bool TryTextToInt64(std::string_view S, Int64& Out);
bool TryTextToFloat(std::string_view S, Double& Out);
/// Exact: no floating-point step.
bool TryTextToCurr(std::string_view S, Currency& Out);
bool TryTextToBool(std::string_view S, bool& Out);
bool TryTextToDateTime(std::string_view S, TDateTime& Out);
AnsiString FloatText(Double D);
AnsiString CurrText(Currency C);
AnsiString DateText(TDateTime D);
AnsiString BoolText(bool B);

}  // namespace detail

/// Field access for the implementation files.
struct VariantAccess {
  static TVarType& Type(Variant& V) { return V.FType; }
  static SmallInt SmallIntOf(const Variant& V) { return V.FSmallInt; }
  static Integer IntegerOf(const Variant& V) { return V.FInteger; }
  static Single SingleOf(const Variant& V) { return V.FSingle; }
  static Double DoubleOf(const Variant& V) { return V.FDouble; }
  static Int64 Int64Of(const Variant& V) { return V.FInt64; }
  static Currency CurrencyOf(const Variant& V) { return Currency::FromRaw(V.FInt64); }
  static bool BooleanOf(const Variant& V) { return V.FBoolean != 0; }
  static HRESULT ErrorOf(const Variant& V) { return V.FError; }
  static ShortInt ShortIntOf(const Variant& V) { return V.FShortInt; }
  static Byte ByteOf(const Variant& V) { return V.FByte; }
  static Word WordOf(const Variant& V) { return V.FWord; }
  static LongWord LongWordOf(const Variant& V) { return V.FLongWord; }
  static IInterface* UnknownOf(const Variant& V) { return V.FUnknown; }
  static IDispatch* DispatchOf(const Variant& V) { return V.FDispatch; }
  static const AnsiString& AnsiOf(const Variant& V) { return V.FAnsi->Value; }
  static detail::TVarAnsi* AnsiRecOf(const Variant& V) { return V.FAnsi; }
  static const WideString& WideOf(const Variant& V) { return V.FWide->Value; }
  static detail::TVarArray* ArrayOf(const Variant& V) { return V.FArray; }
  static void* PointerOf(const Variant& V) { return V.FPointer; }

  static Variant Date(TDateTime D) {
    Variant V(varDate, 0);
    V.FDate = D;
    return V;
  }
  /// Takes over one reference to the array block.
  static Variant Array(detail::TVarArray* A) {
    Variant V(TVarType(varArray | A->ElementType), 0);
    V.FArray = A;
    return V;
  }
  static Variant ByRef(TVarType Type, void* P) {
    Variant V(TVarType(Type | varByRef), 0);
    V.FPointer = P;
    return V;
  }
  /// The slot of an array value (for by-reference arrays and in-place changes).
  static detail::TVarArray** ArraySlot(Variant& V) { return &V.FArray; }
};

/// The value a by-reference variant stands for (read into Tmp for typed references); V itself
/// when it is not by reference.
const Variant& DerefSlow(const Variant& V, Variant& Tmp);
inline const Variant& Deref(const Variant& V, Variant& Tmp) { return (V.Type() & varByRef) ? DerefSlow(V, Tmp) : V; }

/// Conversions with the type named in errors.
Int64 VarToIntRange(const Variant& V, TVarType Dest, Int64 Min, Int64 Max);
Double VarToDoubleAs(const Variant& V, TVarType Dest);
Currency VarToCurrencyAs(const Variant& V);

}  // namespace qw
