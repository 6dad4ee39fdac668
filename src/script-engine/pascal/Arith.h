// The operators of the Pascal-syntax language, each defined once: the machine runs them in its
// two-address form (D := D op S), and the compiler's constant folding and the expression
// evaluator call the same functions, so that compile time, run time and evaluation agree. Two
// Integers take the fast path inline (32-bit wrap, shifts by the low five bits, `div` and `mod`
// truncating toward zero); everything else goes through the Variant operators, out of line.
#pragma once

#include <new>

#include "base/Variant.h"

namespace qw {

/// The binary operators, by the name of their opcode (ocAdd ...) and of their function below.
#define QW_BINARY_OPERATORS(X)                                                                                \
  X(Add)                                                                                                      \
  X(Sub) X(Mul) X(IntDiv) X(Mod) X(Like) X(Shl) X(Shr) X(Or) X(Xor) X(And) X(Divide) X(GreaterEqual) X(Equal) \
      X(LessEqual) X(NotEqual) X(Greater) X(Less)
/// The operators of one operand, likewise.
#define QW_UNARY_OPERATORS(X) \
  X(Not) X(Negate) X(Increment) X(Decrement) X(Cos) X(Sin) X(Exp) X(Ln) X(ArcTan) X(Sqr) X(Sqrt)

namespace arith {

[[gnu::always_inline]] inline bool IsInt(const Variant& V) { return V.Type() == varInteger; }
[[gnu::always_inline]] inline bool BothInt(const Variant& A, const Variant& B) { return IsInt(A) && IsInt(B); }
/// The truth of a Boolean, read from its 16-bit word (what AsBoolean answers for one).
[[gnu::always_inline]] inline bool BooleanTrue(const Variant& V) { return static_cast<uint16_t>(V.RawInt64()) != 0; }
[[gnu::always_inline]] inline Integer Wrap(Int64 V) { return static_cast<Integer>(static_cast<uint32_t>(V)); }
/// Stores over a variable known to own nothing (an Integer, on the fast paths) without the general
/// assignment.
template <class T>
[[gnu::always_inline]] inline void PutPlain(Variant& D, T Value) {
  ::new (static_cast<void*>(&D)) Variant(Value);
}

/// The Integer two Integers give under a binary operator whose Integer path makes one (the
/// arithmetic, shift and bitwise operators; `div` and `mod` by anything but zero, `div` of the
/// lowest Integer by -1 apart). False, and R untouched, where the operator takes its general path
/// or makes no Integer. The machine's fused
/// operations compute with these on plain numbers; the operators below are made of them.
struct IntPath {
  static bool Add(Integer X, Integer Y, Integer& R) { return R = Wrap(Int64(X) + Y), true; }
  static bool Sub(Integer X, Integer Y, Integer& R) { return R = Wrap(Int64(X) - Y), true; }
  static bool Mul(Integer X, Integer Y, Integer& R) { return R = Wrap(Int64(X) * Y), true; }
  // In 32 bits, which divide several times faster than 64. The lowest Integer divided by -1 has
  // a quotient only 64 bits hold (and the processor's 32-bit division traps on it): it takes the
  // general path, which answers it as an Int64, as a constant of that value divides.
  static bool IntDiv(Integer X, Integer Y, Integer& R) {
    if (Y == 0 || (Y == -1 && X == -MaxInt - 1)) return false;
    R = X / Y;
    return true;
  }
  static bool Mod(Integer X, Integer Y, Integer& R) {
    if (Y == 0) return false;
    R = Y == -1 ? 0 : X % Y;
    return true;
  }
  static bool Shl(Integer X, Integer Y, Integer& R) { return R = Integer(uint32_t(X) << (Y & 31)), true; }
  static bool Shr(Integer X, Integer Y, Integer& R) { return R = Integer(uint32_t(X) >> (Y & 31)), true; }
  static bool Or(Integer X, Integer Y, Integer& R) { return R = X | Y, true; }
  static bool Xor(Integer X, Integer Y, Integer& R) { return R = X ^ Y, true; }
  static bool And(Integer X, Integer Y, Integer& R) { return R = X & Y, true; }
  static bool Like(Integer, Integer, Integer&) { return false; }
  static bool Divide(Integer, Integer, Integer&) { return false; }
  static bool GreaterEqual(Integer, Integer, Integer&) { return false; }
  static bool Equal(Integer, Integer, Integer&) { return false; }
  static bool LessEqual(Integer, Integer, Integer&) { return false; }
  static bool NotEqual(Integer, Integer, Integer&) { return false; }
  static bool Greater(Integer, Integer, Integer&) { return false; }
  static bool Less(Integer, Integer, Integer&) { return false; }
};

// The general cases.
void AddGeneral(Variant& D, const Variant& S);
void VariantOperator(Variant& D, const Variant& S, TVarOp Op);
void LogicalGeneral(Variant& D, const Variant& S, TVarOp Op);
void NotGeneral(Variant& D);
void NegateGeneral(Variant& D);
void StepGeneral(Variant& D, Integer Step);
bool CompareGeneral(const Variant& A, const Variant& B, TVarOp Op);
bool Equals(const Variant& A, const Variant& B);

// Comparisons as truth values (the compare-and-skip opcodes); Equals is the language's `=`.
[[gnu::always_inline]] inline bool IsGreaterEqual(const Variant& A, const Variant& B) {
  return BothInt(A, B) ? A.RawInteger() >= B.RawInteger() : CompareGeneral(A, B, opCmpGE);
}
[[gnu::always_inline]] inline bool IsLessEqual(const Variant& A, const Variant& B) {
  return BothInt(A, B) ? A.RawInteger() <= B.RawInteger() : CompareGeneral(A, B, opCmpLE);
}
[[gnu::always_inline]] inline bool IsGreater(const Variant& A, const Variant& B) {
  return BothInt(A, B) ? A.RawInteger() > B.RawInteger() : CompareGeneral(A, B, opCmpGT);
}
[[gnu::always_inline]] inline bool IsLess(const Variant& A, const Variant& B) {
  return BothInt(A, B) ? A.RawInteger() < B.RawInteger() : CompareGeneral(A, B, opCmpLT);
}
/// `X between Low and High`.
bool Between(const Variant& X, const Variant& Low, const Variant& High);

// The binary operators: D := D op S. `+` onto a string this variable alone holds appends in place.
[[gnu::always_inline]] inline void Add(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Add(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else AddGeneral(D, S);
}
[[gnu::always_inline]] inline void Sub(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Sub(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else VariantOperator(D, S, opSubtract);
}
[[gnu::always_inline]] inline void Mul(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Mul(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else VariantOperator(D, S, opMultiply);
}
[[gnu::always_inline]] inline void IntDiv(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::IntDiv(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else VariantOperator(D, S, opIntDivide);
}
[[gnu::always_inline]] inline void Mod(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Mod(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else VariantOperator(D, S, opModulus);
}
[[gnu::always_inline]] inline void Shl(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Shl(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else VariantOperator(D, S, opShiftLeft);
}
[[gnu::always_inline]] inline void Shr(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Shr(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else VariantOperator(D, S, opShiftRight);
}
// The logical operators: bitwise on two Integers, logical on two Booleans, else the Variant form.
[[gnu::always_inline]] inline void Or(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Or(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else LogicalGeneral(D, S, opOr);
}
[[gnu::always_inline]] inline void Xor(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::Xor(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else LogicalGeneral(D, S, opXor);
}
[[gnu::always_inline]] inline void And(Variant& D, const Variant& S) {
  Integer R;
  if (BothInt(D, S) && IntPath::And(D.RawInteger(), S.RawInteger(), R)) PutPlain(D, R);
  else LogicalGeneral(D, S, opAnd);
}
void Divide(Variant& D, const Variant& S);
/// `like`: "*" any run, "?" one character, letter case ignored.
void Like(Variant& D, const Variant& S);
[[gnu::always_inline]] inline void GreaterEqual(Variant& D, const Variant& S) {
  if (BothInt(D, S)) PutPlain(D, D.RawInteger() >= S.RawInteger());
  else D = CompareGeneral(D, S, opCmpGE);
}
[[gnu::always_inline]] inline void LessEqual(Variant& D, const Variant& S) {
  if (BothInt(D, S)) PutPlain(D, D.RawInteger() <= S.RawInteger());
  else D = CompareGeneral(D, S, opCmpLE);
}
[[gnu::always_inline]] inline void Greater(Variant& D, const Variant& S) {
  if (BothInt(D, S)) PutPlain(D, D.RawInteger() > S.RawInteger());
  else D = CompareGeneral(D, S, opCmpGT);
}
[[gnu::always_inline]] inline void Less(Variant& D, const Variant& S) {
  if (BothInt(D, S)) PutPlain(D, D.RawInteger() < S.RawInteger());
  else D = CompareGeneral(D, S, opCmpLT);
}
inline void Equal(Variant& D, const Variant& S) { D = Equals(D, S); }
inline void NotEqual(Variant& D, const Variant& S) { D = !Equals(D, S); }

// The unary operators: D := op D.
/// Integer: the bitwise complement; Boolean and a text that reads as one: the opposite Boolean.
[[gnu::always_inline]] inline void Not(Variant& D) {
  if (IsInt(D)) PutPlain(D, ~D.RawInteger());
  else NotGeneral(D);
}
[[gnu::always_inline]] inline void Negate(Variant& D) {
  if (IsInt(D)) PutPlain(D, Wrap(-Int64(D.RawInteger())));
  else NegateGeneral(D);
}
[[gnu::always_inline]] inline void Increment(Variant& D) {
  if (IsInt(D)) PutPlain(D, Wrap(Int64(D.RawInteger()) + 1));
  else StepGeneral(D, 1);
}
[[gnu::always_inline]] inline void Decrement(Variant& D) {
  if (IsInt(D)) PutPlain(D, Wrap(Int64(D.RawInteger()) - 1));
  else StepGeneral(D, -1);
}
void Cos(Variant& D);
void Sin(Variant& D);
void Exp(Variant& D);
void Ln(Variant& D);
void ArcTan(Variant& D);
/// x * x, by the multiplication.
void Sqr(Variant& D);
void Sqrt(Variant& D);

}  // namespace arith

/// D := D op S for a binary operator opcode (ocAdd ... ocLess); EScriptError for any other.
void ApplyBinary(Integer Op, Variant& D, const Variant& S);
/// D := op D for an opcode of QW_UNARY_OPERATORS; EScriptError for any other.
void ApplyUnary(Integer Op, Variant& D);
/// The value of L op R (constant folding, evaluation).
Variant FoldBinary(Integer Op, const Variant& L, const Variant& R);
Variant FoldUnary(Integer Op, const Variant& V);

}  // namespace qw
