/*
 * Keeps one table that maps custom type codes to type objects, and routes the operations of
 * Variants carrying such codes to those objects. Constructing a type object claims a slot in the
 * table and destroying it frees the slot, so an object must outlive the Variants that depend on
 * its behaviour. The functions in detail look the object up by code on each call; binary operators
 * and comparisons first pass through Promote, which brings both operands to one type and decides
 * whether the custom object or the built-in rules finish the work.
 */
#include "base/CustomVariants.h"

#include <array>
#include <atomic>
#include <mutex>
#include <typeinfo>

#include "base/Exceptions.h"
#include "base/Strings.h"

namespace qw {

QW_CLASS_IMPL(TCustomVariantType, "Variants")
QW_CLASS_IMPL(TInvokeableVariantType, "Variants")

namespace {

// Both end codes are usable, hence the + 1. A code's slot is its distance from CFirstUserType:
// 0x010F is slot 0, 0x0111 is slot 2.
constexpr size_t cSlots = size_t(varTypeMask - CFirstUserType + 1);

/// The type objects by code. Lookups read without a lock; creation and destruction take it.
struct TRegistry {
  std::mutex Lock;
  std::array<std::atomic<TCustomVariantType*>, cSlots> Types{};
};

// Built on first use, so a type object with static storage can register during start-up. Its
// constructor calls this, so the table is complete before that object and is destroyed after it.
TRegistry& Registry() {
  static TRegistry R;
  return R;
}

bool IsCustomCode(TVarType T) { return T >= CFirstUserType && T <= varTypeMask; }

}  // namespace

TCustomVariantType* CustomVariantTypeOf(TVarType AVarType) noexcept {
  if (!IsCustomCode(AVarType)) return nullptr;
  // The acquire pairs with the release store in the constructor, so a reader that sees the pointer
  // also sees its FVarType. A free slot gives nullptr.
  return Registry().Types[AVarType - CFirstUserType].load(std::memory_order_acquire);
}

bool FindCustomVariantType(TVarType AVarType, TCustomVariantType*& CustomVariantType) {
  CustomVariantType = CustomVariantTypeOf(AVarType);
  return CustomVariantType != nullptr;
}

bool FindCustomVariantType(std::string_view TypeName, TCustomVariantType*& CustomVariantType) {
  TRegistry& R = Registry();
  // The search calls ClassName on the objects it meets, so it holds the lock that the destructor
  // needs to empty a slot.
  std::lock_guard Guard(R.Lock);
  // Slots are visited in ascending code order; of two objects with the same class name the one
  // with the lower code is found.
  for (auto& Slot : R.Types) {
    TCustomVariantType* T = Slot.load(std::memory_order_relaxed);
    if (T && SameText(T->ClassName(), TypeName)) {
      CustomVariantType = T;
      return true;
    }
  }
  CustomVariantType = nullptr;
  return false;
}

bool VarIsCustom(const Variant& V) { return CustomVariantTypeOf(V.Type()) != nullptr; }

// The type objects

TCustomVariantType::TCustomVariantType() {
  TRegistry& R = Registry();
  std::lock_guard Guard(R.Lock);
  // The lowest free code wins, including one given up by a destroyed type: with 0x010F and 0x0111
  // taken, the new type gets 0x0110.
  for (size_t I = 0; I < cSlots; ++I)
    if (!R.Types[I].load(std::memory_order_relaxed)) {
      // The code must be set before the store, because lookups without the lock can see the object
      // from then on.
      FVarType = TVarType(CFirstUserType + I);
      R.Types[I].store(this, std::memory_order_release);
      return;
    }
  throw EVariantError("Custom variant type ($" + IntToHex(varTypeMask, 4) + ") is out of range", E_FAIL);
}

TCustomVariantType::TCustomVariantType(TVarType RequestedVarType) : FVarType(RequestedVarType) {
  // This check must come before the subtraction below, which would otherwise index outside the
  // table.
  if (!IsCustomCode(RequestedVarType))
    throw EVariantError("Custom variant type ($" + IntToHex(RequestedVarType, 4) + ") is out of range", E_FAIL);
  TRegistry& R = Registry();
  std::lock_guard Guard(R.Lock);
  TCustomVariantType* Expected = nullptr;
  // On failure the exchange leaves the present holder in Expected, which the message names. The
  // throw leaves construction unfinished, so the destructor does not run and the holder keeps its
  // slot.
  if (!R.Types[RequestedVarType - CFirstUserType].compare_exchange_strong(Expected, this))
    throw EVariantError(
        "Custom variant type ($" + IntToHex(RequestedVarType, 4) + ") already used by " + Expected->ClassName(),
        E_FAIL);
}

TCustomVariantType::~TCustomVariantType() {
  TRegistry& R = Registry();
  std::lock_guard Guard(R.Lock);
  TCustomVariantType* Self = this;
  R.Types[FVarType - CFirstUserType].compare_exchange_strong(Self, nullptr);
}

bool TCustomVariantType::HasPlainData() const {
  // Compares the exact dynamic type: a derived class answers false even if it overrides neither
  // Copy nor Clear.
  return typeid(*this) == typeid(TCustomVariantType) || typeid(*this) == typeid(TInvokeableVariantType);
}

void* TCustomVariantType::InterfaceOf(const GUID& IID) {
  // IInterface is not the first base, so the cast must adjust the pointer before it becomes a
  // void*.
  return IID == IInterface::IID ? static_cast<IInterface*>(this) : nullptr;
}

void TCustomVariantType::RaiseCastError() const { VarCastError(); }
void TCustomVariantType::RaiseInvalidOp() const { VarInvalidOp(); }

bool TCustomVariantType::IsClear(const TVarData&) { return false; }
void TCustomVariantType::Cast(TVarData&, const TVarData& Source) { VarCastError(Source.VType, FVarType); }
void TCustomVariantType::CastTo(TVarData&, const TVarData& Source, TVarType AVarType) {
  VarCastError(Source.VType, AVarType);
}
void TCustomVariantType::CastToOle(TVarData& Dest, const TVarData& Source) {
  // An OlePromotion override may replace this with another type; one that returns true without
  // touching it gets varOleStr.
  TVarType Required = varOleStr;
  if (!OlePromotion(Source, Required)) RaiseCastError();
  CastTo(Dest, Source, Required);
}
void TCustomVariantType::Clear(TVarData& V) {
  V = TVarData{};
  V.VType = varEmpty;
}
void TCustomVariantType::Copy(TVarData& Dest, const TVarData& Source, bool) { Dest = Source; }
void TCustomVariantType::BinaryOp(TVarData&, const TVarData&, TVarOp) { RaiseInvalidOp(); }
void TCustomVariantType::UnaryOp(TVarData&, TVarOp) { RaiseInvalidOp(); }

bool TCustomVariantType::CompareOp(const TVarData& Left, const TVarData& Right, TVarOp Operator) {
  // A type that overrides only Compare gets all six relations from here. For crLessThan, opCmpLE
  // holds because the answer is not crGreaterThan, while opCmpGE fails.
  TVarCompareResult R = crEqual;
  Compare(Left, Right, R);
  switch (Operator) {
    case opCmpEQ: return R == crEqual;
    case opCmpNE: return R != crEqual;
    case opCmpLT: return R == crLessThan;
    case opCmpLE: return R != crGreaterThan;
    case opCmpGT: return R == crGreaterThan;
    case opCmpGE: return R != crLessThan;
    default: RaiseInvalidOp();
  }
}
void TCustomVariantType::Compare(const TVarData&, const TVarData&, TVarCompareResult&) { RaiseInvalidOp(); }

bool TCustomVariantType::LeftPromotion(const TVarData&, TVarOp, TVarType& RequiredVarType) {
  RequiredVarType = FVarType;
  return true;
}
bool TCustomVariantType::RightPromotion(const TVarData&, TVarOp, TVarType& RequiredVarType) {
  RequiredVarType = FVarType;
  return true;
}
bool TCustomVariantType::OlePromotion(const TVarData&, TVarType& RequiredVarType) {
  RequiredVarType = varOleStr;
  return true;
}

AnsiString TInvokeableVariantType::FixupIdent(const AnsiString& AText) { return AText; }
bool TInvokeableVariantType::DoFunction(TVarData&, const TVarData&, const AnsiString&, std::span<const TVarData>) {
  return false;
}
bool TInvokeableVariantType::DoProcedure(const TVarData&, const AnsiString&, std::span<const TVarData>) {
  return false;
}
bool TInvokeableVariantType::GetProperty(TVarData&, const TVarData&, const AnsiString&) { return false; }
bool TInvokeableVariantType::SetProperty(const TVarData&, const AnsiString&, const TVarData&) { return false; }

// What the Variant operations call for custom codes

namespace detail {

void CustomCopy(Variant& Dest, const Variant& Source) {
  TCustomVariantType* T = CustomVariantTypeOf(Source.Type());
  if (!T) return;  // a code whose type is gone: its data is copied as it is
  TVarData& D = VarData(Dest);
  // Overwrites the code without releasing old data, so Dest must own nothing on entry. If Copy
  // throws before setting a code, Dest stays empty.
  D.VType = varEmpty;
  T->Copy(D, VarData(Source), false);
}

void CustomClear(Variant& V) noexcept {
  if (TCustomVariantType* T = CustomVariantTypeOf(V.Type())) try {
      T->Clear(VarData(V));
    } catch (...) {}
  // Runs on each path, even after a swallowed exception, so the same data is not cleared twice.
  VarData(V).VType = varEmpty;
}

bool CustomCast(Variant& Dest, const Variant& Source, TVarType AVarType) {
  // The result is built apart, so a failed conversion leaves Dest unchanged and Dest may be Source
  // itself.
  Variant R;
  // The source type goes first: between two custom types its CastTo decides, and the target's Cast
  // is not asked.
  if (TCustomVariantType* T = CustomVariantTypeOf(Source.Type())) {
    T->CastTo(VarData(R), VarData(Source), AVarType);
    // A type may answer another built-in type than the one asked for; the built-in rules finish.
    if (R.Type() != AVarType) {
      if (IsCustomCode(R.Type())) VarCastError(Source.Type(), AVarType);
      R = VarAsType(R, AVarType);
    }
  } else if (TCustomVariantType* T = CustomVariantTypeOf(AVarType)) {
    T->Cast(VarData(R), VarData(Source));
  } else {
    return false;
  }
  Dest = std::move(R);
  return true;
}

namespace {

/// Applies the custom operand's promotion to L Op R: false when neither operand is of a custom
/// type. L2 and R2 receive the operands converted to the type the promotion asked for, and T the
/// type that works on them (nullptr when that is a built-in type).
bool Promote(const Variant& L, const Variant& R, TVarOp Op, Variant& L2, Variant& R2, TCustomVariantType*& T) {
  TCustomVariantType* LT = CustomVariantTypeOf(L.Type());
  // The left operand's type takes precedence; the right one is consulted only when the left is not
  // custom.
  TCustomVariantType* RT = LT ? nullptr : CustomVariantTypeOf(R.Type());
  if (!LT && !RT) return false;
  T = LT ? LT : RT;
  TVarType Required = T->VarType();
  // The method is named after the side of the other operand. For P + 2 with P custom, P's type
  // gets RightPromotion with 2; for 2 + P it gets LeftPromotion.
  if (!(LT ? LT->RightPromotion(VarData(R), Op, Required) : RT->LeftPromotion(VarData(L), Op, Required)))
    VarInvalidOp();
  L2 = L.Type() == Required ? L : VarAsType(L, Required);
  R2 = R.Type() == Required ? R : VarAsType(R, Required);
  // The custom operand was converted too. If P's type asked for varDouble, L2 and R2 are now both
  // doubles and the built-in operator takes over.
  if (Required != T->VarType()) T = nullptr;
  return true;
}

}  // namespace

bool CustomBinaryOp(Variant& Result, const Variant& L, const Variant& R, TVarOp Op) {
  Variant L2, R2;
  TCustomVariantType* T;
  if (!Promote(L, R, Op, L2, R2, T)) return false;
  if (!T) {
    Result = VarBinaryOp(L2, R2, Op);
    return true;
  }
  // BinaryOp overwrites its left operand, here the private L2, so L stays intact and Result may be
  // the same Variant as L or R.
  T->BinaryOp(VarData(L2), VarData(R2), Op);
  Result = std::move(L2);
  return true;
}

bool CustomUnaryOp(Variant& Result, const Variant& V, TVarOp Op) {
  TCustomVariantType* T = CustomVariantTypeOf(V.Type());
  if (!T) return false;
  Variant R(V);
  T->UnaryOp(VarData(R), Op);
  Result = std::move(R);
  return true;
}

bool CustomCompareOp(bool& Holds, const Variant& L, const Variant& R, TVarOp Op) {
  Variant L2, R2;
  TCustomVariantType* T;
  if (!Promote(L, R, Op, L2, R2, T)) return false;
  Holds = T ? T->CompareOp(VarData(L2), VarData(R2), Op) : VarCompareOp(L2, R2, Op);
  return true;
}

bool CustomCompare(int& Relation, const Variant& L, const Variant& R) {
  Variant L2, R2;
  TCustomVariantType* T;
  if (!Promote(L, R, opCompare, L2, R2, T)) return false;
  if (T) {
    TVarCompareResult C = crEqual;
    T->Compare(VarData(L2), VarData(R2), C);
    Relation = C == crLessThan ? -1 : C == crEqual ? 0 : 1;
    return true;
  }
  switch (VarCompareValue(L2, R2)) {
    case vrEqual: Relation = 0; break;
    case vrLessThan: Relation = -1; break;
    case vrGreaterThan: Relation = 1; break;
    // Only the built-in path can give 2, as TVarCompareResult has no unordered value. A caller
    // testing just Relation > 0 would take it for greater.
    default: Relation = 2;  // unordered
  }
  return true;
}

}  // namespace detail

}  // namespace qw
