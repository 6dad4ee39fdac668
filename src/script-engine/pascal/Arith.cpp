/*
 * Runs the script operators on operands that the header's inline Integer paths pass on, and turns
 * opcode numbers into calls of those operators. The functions in arith leave their result in D or
 * return a truth value. ApplyBinary and ApplyUnary pick one by opcode, and the Fold pair wrap them
 * to return a new value.
 */
#include "script-engine/pascal/Arith.h"

#include <cmath>

#include "base/Strings.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/Instructions.h"
#include "script-engine/pascal/Runtime.h"

namespace qw {

namespace arith {

void AddGeneral(Variant& D, const Variant& S) { D += S; }

void VariantOperator(Variant& D, const Variant& S, TVarOp Op) { D = VarBinaryOp(D, S, Op); }

// Two Booleans give a Boolean. On that path an Op other than opOr or opXor counts as And.
void LogicalGeneral(Variant& D, const Variant& S, TVarOp Op) {
  if (D.Type() == varBoolean && S.Type() == varBoolean) {
    const bool A = D.AsBoolean(), B = S.AsBoolean();
    D = Op == opOr ? (A || B) : Op == opXor ? (A != B) : (A && B);
  } else {
    D = VarBinaryOp(D, S, Op);
  }
}

void NotGeneral(Variant& D) {
  if (D.Type() == varBoolean) {
    D = !D.AsBoolean();
    return;
  }
  if (D.Type() == varString || D.Type() == varOleStr) {
    const AnsiString Text = D.AsString();
    // Letter case is ignored, and the text becomes a Boolean: "false" turns into True.
    if (SameText(Text, "True") || SameText(Text, "False")) {
      D = !SameText(Text, "True");
      return;
    }
  }
  D = VarUnaryOp(D, opNot);
}

void NegateGeneral(Variant& D) { D = VarUnaryOp(D, opNegate); }

void StepGeneral(Variant& D, Integer Step) {
  // The step's size and sign are split, so -1 computes D - 1 with opSubtract.
  D = VarBinaryOp(D, Variant(Step < 0 ? -Step : Step), Step < 0 ? opSubtract : opAdd);
}

bool CompareGeneral(const Variant& A, const Variant& B, TVarOp Op) { return VarCompareOp(A, B, Op); }

bool Equals(const Variant& A, const Variant& B) { return VariantsEqual(A, B); }

// Both ends are included; High is not compared when X lies below Low.
bool Between(const Variant& X, const Variant& Low, const Variant& High) {
  return VarCompareOp(Low, X, opCmpLE) && VarCompareOp(X, High, opCmpLE);
}

void Divide(Variant& D, const Variant& S) { D = VarBinaryOp(D, S, opDivide); }
void Like(Variant& D, const Variant& S) { D = ScriptLike(D.AsString(), S.AsString()); }

void Cos(Variant& D) { D = std::cos(D.AsDouble()); }
void Sin(Variant& D) { D = std::sin(D.AsDouble()); }
void Exp(Variant& D) { D = std::exp(D.AsDouble()); }
void Ln(Variant& D) { D = std::log(D.AsDouble()); }
void ArcTan(Variant& D) { D = std::atan(D.AsDouble()); }
void Sqr(Variant& D) { D = VarBinaryOp(D, D, opMultiply); }
void Sqrt(Variant& D) { D = std::sqrt(D.AsDouble()); }

}  // namespace arith

void ApplyBinary(Integer Op, Variant& D, const Variant& S) {
  switch (Op) {
// A name added to the operator list needs both an opcode and an arith function spelled alike.
#define QW_APPLY(Name) \
  case oc##Name: arith::Name(D, S); return;
    QW_BINARY_OPERATORS(QW_APPLY)
#undef QW_APPLY
    default: throw EScriptError("Invalid operation code");
  }
}

void ApplyUnary(Integer Op, Variant& D) {
  switch (Op) {
#define QW_APPLY(Name) \
  case oc##Name: arith::Name(D); return;
    QW_UNARY_OPERATORS(QW_APPLY)
#undef QW_APPLY
    default: throw EScriptError("Invalid operation code");
  }
}

Variant FoldBinary(Integer Op, const Variant& L, const Variant& R) {
  // ApplyBinary overwrites its left operand, hence the copy: 7 and 2 under ocSub return 5, and L
  // stays 7.
  Variant D = L;
  ApplyBinary(Op, D, R);
  return D;
}

Variant FoldUnary(Integer Op, const Variant& V) {
  Variant D = V;
  ApplyUnary(Op, D);
  return D;
}

}  // namespace qw
