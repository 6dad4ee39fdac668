// Variant arithmetic, logic and comparison.
#include <cmath>

#include "base/CustomVariants.h"
#include "base/Exceptions.h"
#include "base/VariantImpl.h"
#include "base/Strings.h"

namespace qw {

using A = VariantAccess;

namespace {

/// What a type code counts as in an operation.
enum TKind : Byte { vkEmpty, vkInt, vkInt64, vkFloat, vkCurr, vkDate, vkStr, vkBool, vkNull, vkOther };

// KindOf indexes this table by the raw type code, so the entries must stay in code order from
// varEmpty to varInt64, with one for each code between.
constexpr TKind LowKinds[] = {vkEmpty, vkNull,  vkInt,   vkInt,   vkFloat, vkFloat, vkCurr,
                              vkDate,  vkStr,   vkOther, vkOther, vkBool,  vkOther, vkOther,
                              vkOther, vkOther, vkInt,   vkInt,   vkInt,   vkInt,   vkInt64};

// A code with the varArray or varByRef bit lies above varInt64 and comes out as vkOther, so
// callers follow references before they ask for the kind.
TKind KindOf(TVarType T) { return T <= varInt64 ? LowKinds[T] : T == varString ? vkStr : vkOther; }

/// The type an operation works in.
enum TWork : Byte {
  wInt,    // 64-bit exact; answers Integer when the result fits, else Int64; overflow gives Double
  wInt64,  // as wInt, but answers Int64
  wCurr,   // Currency; overflow raises "Variant overflow"
  wDouble,
  wDate,   // double arithmetic answering a Date
  wConcat  // string concatenation (addition only; other operators work in Double)
};

// The promotion table of + - * for the kinds Empty..Bool (Null propagates, other kinds are
// invalid). Empty counts as 0 (or as the empty string beside a string), Boolean as -1 / 0, and a
// string beside a number as the number it holds.
constexpr TWork Promotion[8][8] = {
    //           Empty    Int      Int64    Float    Curr     Date   Str      Bool
    /* Empty */ {wInt, wInt, wInt64, wDouble, wCurr, wDate, wConcat, wInt},
    /* Int   */ {wInt, wInt, wInt64, wDouble, wCurr, wDate, wDouble, wInt},
    /* Int64 */ {wInt64, wInt64, wInt64, wDouble, wCurr, wDate, wDouble, wInt64},
    /* Float */ {wDouble, wDouble, wDouble, wDouble, wDouble, wDate, wDouble, wDouble},
    /* Curr  */ {wCurr, wCurr, wCurr, wDouble, wCurr, wDate, wDouble, wCurr},
    /* Date  */ {wDate, wDate, wDate, wDate, wDate, wDate, wDate, wDate},
    /* Str   */ {wConcat, wDouble, wDouble, wDouble, wDouble, wDate, wConcat, wDouble},
    /* Bool  */ {wInt, wInt, wInt64, wDouble, wCurr, wDate, wDouble, wInt},
};

/// The working type of + - * /, from the table with the rules of the operator: a date minus a
/// date is a number of days, dates do not multiply or divide, real division answers Double except
/// for a Currency divided by an integer.
TWork WorkOf(TVarOp Op, TKind L, TKind R) {
  // The table has rows and columns for Empty to Bool only. vkNull and vkOther would index past it,
  // and VarBinaryOp deals with both before it calls Arithmetic.
  TWork W = Promotion[L][R];
  switch (Op) {
    case opAdd: return W;
    // Two strings subtract as numbers, "5" - "2" giving the Double 3. A date minus a number is
    // still a date.
    case opSubtract: return W == wConcat ? wDouble : (L == vkDate && R == vkDate) ? wDouble : W;
    case opMultiply: return W == wConcat || W == wDate ? wDouble : W;
    default:  // opDivide
      // Only the left side can make this Currency: 10 divided by a Currency works in Double, and
      // so does one Currency divided by another.
      return L == vkCurr && (R == vkInt || R == vkInt64 || R == vkBool || R == vkEmpty) ? wCurr : wDouble;
  }
}

// The bounds are the whole Int64 range, so any integer passes. A fraction is rounded, text is
// parsed, Empty gives 0 and True gives -1, because the lower bound is negative.
Int64 IntOf(const Variant& V) { return VarToIntRange(V, varInt64, -MaxInt64 - 1, MaxInt64); }

// Wide keeps the answer an Int64 even when it is small. Without it the size decides: 2147483647 +
// 1 no longer fits an Integer and is returned as an Int64.
Variant IntResult(Int64 R, bool Wide) {
  if (!Wide && R >= -MaxInt - 1 && R <= MaxInt) return Variant(Integer(R));
  return Variant(R);
}

// Called for a zero divisor: 0/0 and NaN/0 are invalid operations, and any other dividend is a
// division by zero.
[[noreturn]] void FloatDivisionError(Double Dividend) {
  if (Dividend == 0 || std::isnan(Dividend)) throw EInvalidOp("Invalid floating point operation");
  throw EZeroDivide("Floating point division by zero");
}

Double FloatOp(Double L, Double R, TVarOp Op) {
  Double Res;
  switch (Op) {
    case opAdd: Res = L + R; break;
    case opSubtract: Res = L - R; break;
    case opMultiply: Res = L * R; break;
    default:
      if (R == 0) FloatDivisionError(L);
      Res = L / R;
  }
  // An infinity is an error only when finite operands produced it, as in 1e308 * 10. One that was
  // already an operand passes through.
  if (std::isinf(Res) && std::isfinite(L) && std::isfinite(R)) throw EOverflow("Floating point overflow");
  return Res;
}

// Both kinds must lie between Empty and Bool. WorkOf picks the working type, and each case
// converts both operands to it before calculating.
Variant Arithmetic(const Variant& L, const Variant& R, TKind KL, TKind KR, TVarOp Op) {
  switch (WorkOf(Op, KL, KR)) {
    case wInt:
    case wInt64: {
      Int64 X = IntOf(L), Y = IntOf(R), Res;
      // Division never reaches this case, since WorkOf answers wCurr or wDouble for it, so the
      // last branch can only be a multiplication.
      bool Overflow = Op == opAdd        ? __builtin_add_overflow(X, Y, &Res)
                      : Op == opSubtract ? __builtin_sub_overflow(X, Y, &Res)
                                         : __builtin_mul_overflow(X, Y, &Res);
      // The sum is done again from the operands, because Res has wrapped: MaxInt64 + 1 becomes the
      // Double 9223372036854775808, at the cost of exact low digits.
      if (Overflow) return Variant(FloatOp(Double(X), Double(Y), Op));
      return IntResult(Res, Promotion[KL][KR] == wInt64);
    }
    case wCurr: {
      // The operands are converted before the try block, so a failed conversion keeps its own
      // error and only an EOverflow from the calculation becomes the Variant overflow.
      Currency X = VarToCurrencyAs(L), Y = VarToCurrencyAs(R);
      try {
        switch (Op) {
          case opAdd: return Variant(X + Y);
          case opSubtract: return Variant(X - Y);
          case opMultiply: return Variant(X * Y);
          default:
            if (Y == Currency()) FloatDivisionError(X.ToDouble());
            return Variant(X / Y);
        }
      } catch (const EOverflow&) {
        VarOverflowError();
      }
    }
    case wDouble: return Variant(FloatOp(VarToDoubleAs(L, varDouble), VarToDoubleAs(R, varDouble), Op));
    // Asking for varDate rather than varDouble lets a string operand be read as a date first and
    // as a number only after that.
    case wDate: return VarFromDateTime(FloatOp(VarToDoubleAs(L, varDate), VarToDoubleAs(R, varDate), Op));
    case wConcat:
      // One OleStr operand is enough to make the result wide. Empty adds no text.
      if (L.Type() == varOleStr || R.Type() == varOleStr) return Variant(L.AsWideString() + R.AsWideString());
      if (L.Type() == varString && R.Type() == varString) {
        // Two varStrings are joined straight from their stored text, with the room reserved once,
        // which spares the copies AsString would make.
        const AnsiString &X = A::AnsiOf(L), &Y = A::AnsiOf(R);
        AnsiString S;
        S.reserve(X.size() + Y.size());
        S.append(X).append(Y);
        return Variant(std::move(S));
      }
      return Variant(L.AsString() + R.AsString());
  }
  VarInvalidOp();
}

/// Whether the value, taken as an integer, needs 64 bits.
bool NeedsInt64(TKind K, Int64 V) { return K == vkInt64 || V < -MaxInt - 1 || V > MaxInt; }

// At least one side must be a real Boolean. True and 1 is no such pair, so it is worked out in
// bits: -1 and 1 gives 1.
bool IsLogicalPair(TKind L, TKind R) {
  auto Fits = [](TKind K) { return K == vkBool || K == vkEmpty || K == vkStr; };
  return (L == vkBool || R == vkBool) && Fits(L) && Fits(R);
}

Variant IntegerOp(const Variant& L, const Variant& R, TKind KL, TKind KR, TVarOp Op) {
  // The test relies on opAnd, opOr and opXor coming last among the operators passed here. Both
  // sides are converted before the operator is applied, so unreadable text raises even beside
  // False.
  if (Op >= opAnd && IsLogicalPair(KL, KR)) {
    bool X = L.AsBoolean(), Y = R.AsBoolean();
    return Variant(Op == opAnd ? X && Y : Op == opOr ? X || Y : X != Y);
  }
  Int64 X = IntOf(L), Y = IntOf(R);
  // The width follows the values as well as the types: a LongWord of 3000000000 makes the
  // operation 64 bits wide, and one wide operand is enough.
  bool Wide = NeedsInt64(KL, X) || NeedsInt64(KR, Y);
  switch (Op) {
    case opIntDivide:
    case opModulus:
      if (Y == 0) throw EDivByZero("Division by zero");
      // The lowest Int64 divided by -1 has no 64-bit quotient, and C++ leaves both / and %
      // undefined for it. The remainder is 0, while the quotient raises.
      if (X == -MaxInt64 - 1 && Y == -1) {
        if (Op == opModulus) return IntResult(0, Wide);
        VarOverflowError();
      }
      // Division truncates toward zero: -7 by 2 gives -3 with remainder -1. IntResult widens the
      // one 32-bit quotient that does not fit, -2147483648 by -1.
      return IntResult(Op == opIntDivide ? X / Y : X % Y, Wide);
    case opShiftLeft:
      if (Wide) return Variant(Int64(UInt64(X) << (Y & 63)));
      // The count is taken modulo the width, so 1 shifted left by 33 gives 2. Bits pushed out of
      // the 32 are dropped, not carried into an Int64.
      return Variant(Integer(LongWord(X) << (Y & 31)));
    case opShiftRight:
      if (Wide) return Variant(Int64(UInt64(X) >> (Y & 63)));
      // The unsigned cast makes this a logical shift, with zeros coming in at the top: -1 shifted
      // right by 1 gives 2147483647.
      return Variant(Integer(LongWord(X) >> (Y & 31)));
    case opAnd: return IntResult(X & Y, Wide);
    case opOr: return IntResult(X | Y, Wide);
    default: return IntResult(X ^ Y, Wide);
  }
}

// FastDouble and FastInt treat whatever type they do not test for as an Integer, so a type added
// here needs a branch in them too.
bool IsFastNumber(TVarType T) { return T == varInteger || T == varInt64 || T == varDouble; }

Double FastDouble(const Variant& V) {
  return V.Type() == varDouble ? A::DoubleOf(V) : V.Type() == varInt64 ? Double(A::Int64Of(V)) : A::IntegerOf(V);
}

Int64 FastInt(const Variant& V) { return V.Type() == varInt64 ? A::Int64Of(V) : A::IntegerOf(V); }

}  // namespace

// Plain numbers are handled first, by the same rules as the table. All other operands are
// dereferenced, then offered to the custom types, then checked for Null, and only then reach the
// built-in operators.
Variant VarBinaryOp(const Variant& LIn, const Variant& RIn, TVarOp Op) {
  // The common lane of scripts: Integer, Int64 and Double operands of + - * /.
  if (Op <= opDivide && IsFastNumber(LIn.Type()) && IsFastNumber(RIn.Type())) {
    // Real division answers a Double even for whole operands, so 6 / 3 gives 2.0.
    if (Op == opDivide || LIn.Type() == varDouble || RIn.Type() == varDouble)
      return Variant(FloatOp(FastDouble(LIn), FastDouble(RIn), Op));
    Int64 X = FastInt(LIn), Y = FastInt(RIn), Res;
    bool Overflow = Op == opAdd        ? __builtin_add_overflow(X, Y, &Res)
                    : Op == opSubtract ? __builtin_sub_overflow(X, Y, &Res)
                                       : __builtin_mul_overflow(X, Y, &Res);
    if (Overflow) return Variant(FloatOp(Double(X), Double(Y), Op));
    return IntResult(Res, LIn.Type() == varInt64 || RIn.Type() == varInt64);
  }
  // L and R may refer to these temporaries, so both must live until the operation is done.
  Variant TL, TR;
  const Variant& L = Deref(LIn, TL);
  const Variant& R = Deref(RIn, TR);
  TKind KL = KindOf(L.Type()), KR = KindOf(R.Type());
  if (KL == vkOther || KR == vkOther) {
    // The custom types are asked before the Null test, so a custom operand beside Null gets to
    // decide the result itself.
    if (Variant Res; detail::CustomBinaryOp(Res, L, R, Op)) return Res;
    VarInvalidOp();
  }
  // Null wins over any value here, even where the other side would settle the answer, as in Null
  // and False.
  if (KL == vkNull || KR == vkNull) return Null();
  switch (Op) {
    case opAdd:
    case opSubtract:
    case opMultiply:
    case opDivide: return Arithmetic(L, R, KL, KR, Op);
    case opIntDivide:
    case opModulus:
    case opShiftLeft:
    case opShiftRight:
    case opAnd:
    case opOr:
    case opXor: return IntegerOp(L, R, KL, KR, Op);
    default: VarInvalidOp();
  }
}

Variant VarUnaryOp(const Variant& VIn, TVarOp Op) {
  Variant Tmp;
  const Variant& V = Deref(VIn, Tmp);
  TKind K = KindOf(V.Type());
  if (K == vkOther) {
    if (Variant Res; detail::CustomUnaryOp(Res, V, Op)) return Res;
    VarInvalidOp();
  }
  if (K == vkNull) return Null();
  if (Op == opNegate) {
    switch (K) {
      case vkFloat:
        if (V.Type() == varSingle) return Variant(-A::SingleOf(V));
        return Variant(-A::DoubleOf(V));
      case vkDate: return VarFromDateTime(-A::DoubleOf(V));
      case vkCurr:
        // The lowest scaled value has no positive counterpart in 64 bits, so it is refused before
        // the negation.
        if (A::Int64Of(V) == -MaxInt64 - 1) VarOverflowError();
        return Variant(-A::CurrencyOf(V));
      case vkStr: return Variant(-VarToDoubleAs(V, varDouble));
      default: {
        Int64 X = IntOf(V);
        if (X == -MaxInt64 - 1) return Variant(-Double(X));
        // Negating the Integer -2147483648 gives the Int64 2147483648, and negating True gives 1,
        // because True counts as -1.
        return IntResult(-X, K == vkInt64);
      }
    }
  }
  if (Op != opNot) VarInvalidOp();
  bool B;
  if (K == vkBool) return Variant(!A::BooleanOf(V));
  // The words True and False must be tried before IntOf, which would read them as -1 and 0 and
  // turn a logical not into one on bits. Other text is inverted as a number: not "5" gives -6.
  if (K == vkStr && detail::TryTextToBool(V.AsString(), B)) return Variant(!B);
  Int64 X = IntOf(V);
  return IntResult(~X, NeedsInt64(K, X));
}

// A string that no other Variant shares takes the text on in place, so that appending to one
// variable again and again costs the text appended (the string's capacity grows geometrically).
Variant& Variant::operator+=(const Variant& B) {
  // The acquire load pairs with the release in ReleaseManaged, so whatever a former holder did
  // with the text is finished before it is changed here.
  if (FType == varString && B.FType == varString && FAnsi->Refs.load(std::memory_order_acquire) == 1) {
    FAnsi->Value.append(B.FAnsi->Value);
    return *this;
  }
  return *this = *this + B;
}
// The result is complete before it is assigned, so an operator that raises leaves the left side as
// it was.
Variant& Variant::operator-=(const Variant& B) { return *this = *this - B; }
Variant& Variant::operator*=(const Variant& B) { return *this = *this * B; }
Variant& Variant::operator/=(const Variant& B) { return *this = *this / B; }

// Comparison

namespace {

constexpr int Unordered = 2;  // NaN, or two different interfaces

// D may be a number or the outcome of <=>, since both compare with 0. For Int64 values <=> avoids
// a subtraction that could overflow.
int Sign(auto D) { return D < 0 ? -1 : D > 0 ? 1 : 0; }

int CompareDoubles(Double X, Double Y) {
  if (std::isnan(X) || std::isnan(Y)) return Unordered;
  return X < Y ? -1 : X > Y ? 1 : 0;
}

// Strings of one type are compared as stored. A mixed pair, or Empty beside a string, is brought
// to UTF-8 first, with Empty as the empty string.
int CompareStrings(const Variant& L, const Variant& R) {
  if (L.Type() == varOleStr && R.Type() == varOleStr) return Sign(A::WideOf(L).compare(A::WideOf(R)));
  if (L.Type() == varString && R.Type() == varString) return Sign(A::AnsiOf(L).compare(A::AnsiOf(R)));
  // UTF-8 byte order is code point order.
  return Sign(L.AsString().compare(R.AsString()));
}

/// -1, 0 or 1 for less, equal, greater; Unordered when neither. Neither side is Null.
int CompareValues(const Variant& L, const Variant& R) {
  TKind KL = KindOf(L.Type()), KR = KindOf(R.Type());
  if (KL == vkOther || KR == vkOther) {
    if (int Rel; detail::CustomCompare(Rel, L, R)) return Rel;
    bool IntfL = L.Type() == varUnknown || L.Type() == varDispatch;
    bool IntfR = R.Type() == varUnknown || R.Type() == varDispatch;
    if (!IntfL || !IntfR) VarInvalidOp();
    // Two interfaces are equal when they are the same pointer. They have no order, so otherwise
    // only <> holds.
    return A::UnknownOf(L) == A::UnknownOf(R) ? 0 : Unordered;
  }
  auto IsText = [](TKind K) { return K == vkStr || K == vkEmpty; };
  if (IsText(KL) && IsText(KR)) return CompareStrings(L, R);
  // Booleans are compared as 0 and 1 so that False is less than True. The integer rule below would
  // use -1 for True and reverse that; it does apply beside a number, where True equals -1.
  if (KL == vkBool && (KR == vkBool || KR == vkStr)) return Sign(int(L.AsBoolean()) - int(R.AsBoolean()));
  if (KR == vkBool && KL == vkStr) return Sign(int(L.AsBoolean()) - int(R.AsBoolean()));
  auto IsInt = [](TKind K) { return K == vkEmpty || K == vkInt || K == vkInt64 || K == vkBool; };
  if (IsInt(KL) && IsInt(KR)) return Sign(IntOf(L) <=> IntOf(R));
  // Both sides are brought to Currency's scaled units, which keeps the comparison exact. A large
  // Int64 times the scale exceeds 64 bits, hence the 128-bit integers.
  if ((KL == vkCurr && (IsInt(KR) || KR == vkCurr)) || (KR == vkCurr && IsInt(KL))) {
    auto Scaled = [](const Variant& V, TKind K) {
      return K == vkCurr ? __int128(A::Int64Of(V)) : __int128(IntOf(V)) * Currency::Scale;
    };
    __int128 X = Scaled(L, KL), Y = Scaled(R, KR);
    return X < Y ? -1 : X > Y ? 1 : 0;
  }
  TVarType As = KL == vkDate || KR == vkDate ? varDate : varDouble;
  return CompareDoubles(VarToDoubleAs(L, As), VarToDoubleAs(R, As));
}

// Each test names the exact outcomes it accepts. Written as Rel >= 0, the greater-or-equal test
// would also accept Unordered, which is 2; as it stands, NaN satisfies only <>.
bool Holds(int Rel, TVarOp Op) {
  switch (Op) {
    case opCmpEQ: return Rel == 0;
    case opCmpNE: return Rel != 0;
    case opCmpLT: return Rel == -1;
    case opCmpLE: return Rel == -1 || Rel == 0;
    case opCmpGT: return Rel == 1;
    case opCmpGE: return Rel == 1 || Rel == 0;
    default: VarInvalidOp();
  }
}

bool CompareWithNull(bool LNull, bool RNull, TVarOp Op) {
  bool Equality = Op == opCmpEQ || Op == opCmpNE;
  // Equality and ordering operators each follow their own global rule. Under the strict rule only
  // <> is true, even for Null against Null.
  switch (Equality ? NullEqualityRule : NullMagnitudeRule) {
    case ncrError: VarInvalidNullOp();
    case ncrStrict: return Op == opCmpNE;
    default:  // loose: Null equals Null and is less than anything else
      return Holds(LNull && RNull ? 0 : LNull ? -1 : 1, Op);
  }
}

}  // namespace

bool VarCompareOp(const Variant& LIn, const Variant& RIn, TVarOp Op) {
  if (IsFastNumber(LIn.Type()) && IsFastNumber(RIn.Type())) {
    // An Int64 beside a Double is compared as a Double, so 9007199254740993 equals
    // 9007199254740992.0 after rounding.
    if (LIn.Type() == varDouble || RIn.Type() == varDouble)
      return Holds(CompareDoubles(FastDouble(LIn), FastDouble(RIn)), Op);
    return Holds(Sign(FastInt(LIn) <=> FastInt(RIn)), Op);
  }
  Variant TL, TR;
  const Variant& L = Deref(LIn, TL);
  const Variant& R = Deref(RIn, TR);
  bool LNull = L.Type() == varNull, RNull = R.Type() == varNull;
  // Null is settled before the custom types are asked, the opposite of the order in VarBinaryOp.
  if (LNull || RNull) return CompareWithNull(LNull, RNull, Op);
  // Codes up to varString are built in and skip this call. A hook that answers false leaves the
  // pair to CompareValues, which raises if it cannot compare them.
  if (bool H; (L.Type() > varString || R.Type() > varString) && detail::CustomCompareOp(H, L, R, Op)) return H;
  return Holds(CompareValues(L, R), Op);
}

TVariantRelationship VarCompareValue(const Variant& LIn, const Variant& RIn) {
  Variant TL, TR;
  const Variant& L = Deref(LIn, TL);
  const Variant& R = Deref(RIn, TR);
  auto IsClear = [](TVarType T) { return T == varEmpty || T == varNull; };
  // Empty and Null match only their own type here, whatever the global Null rules say. Empty
  // against 0 is therefore vrNotEqual, although the = operator finds them equal.
  if (IsClear(L.Type()) || IsClear(R.Type())) return L.Type() == R.Type() ? vrEqual : vrNotEqual;
  switch (CompareValues(L, R)) {
    case 0: return vrEqual;
    case -1: return vrLessThan;
    case 1: return vrGreaterThan;
    default: return vrNotEqual;
  }
}

bool VarSameValue(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }

bool VarInRange(const Variant& AValue, const Variant& AMin, const Variant& AMax) {
  // Both ends belong to the range.
  return AValue >= AMin && AValue <= AMax;
}

Variant VarEnsureRange(const Variant& AValue, const Variant& AMin, const Variant& AMax) {
  // The bound itself is returned, with its own type: 15 held between 0 and the Double 10.0 becomes
  // a Double. The lower bound is tested first and wins when the two are crossed.
  if (AValue < AMin) return AMin;
  if (AValue > AMax) return AMax;
  return AValue;
}

}  // namespace qw
