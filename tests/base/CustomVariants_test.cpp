/*
 * Exercises user-defined variant types with a point of two numbers that lives on the heap. The
 * variant code finds the type through the code in VType and calls its hooks to copy, clear,
 * convert, compare and calculate, while VPointer owns the point. The fixture makes a type for each
 * test and checks after freeing it that no point is left. Further tests look types up by code and
 * by name, read through references, and let a value outlive its type.
 */
#include <gtest/gtest.h>

#include "VarTesting.h"

#include <cmath>
#include <functional>
#include <memory>

#include "base/CustomVariants.h"
#include "base/Format.h"
#include "base/VarArray.h"

namespace qw {
namespace {

using namespace testing;

/// A point held on the heap, so that a lost copy or a double free shows in Live.
struct TPoint2 {
  Double X, Y;
  static inline int Live = 0;
  TPoint2(Double AX, Double AY) : X(AX), Y(AY) { ++Live; }
  // Has to count like the other constructor. An implicit copy would skip the increment while the
  // destructor still counts down, and Live would go below zero.
  TPoint2(const TPoint2& P) : X(P.X), Y(P.Y) { ++Live; }
  ~TPoint2() { --Live; }
};

// Every variant of this type owns one point: Copy and Cast allocate one for Dest, and Clear frees
// it.
class TPointType : public TCustomVariantType {
public:
  static TPoint2& Of(const TVarData& V) { return *static_cast<TPoint2*>(V.VPointer); }
  // The pointer is stored before the type code, so V never claims to be a point while it has none.
  Variant Make(Double X, Double Y) {
    Variant V;
    VarData(V).VPointer = new TPoint2(X, Y);
    VarData(V).VType = VarType();
    return V;
  }

  void Copy(TVarData& Dest, const TVarData& Source, bool) override {
    Dest.VPointer = new TPoint2(Of(Source));
    Dest.VType = VarType();
  }
  // The code is reset as well as the point freed, or a later clear would free the same point
  // again.
  void Clear(TVarData& V) override {
    delete &Of(V);
    V.VType = varEmpty;
  }
  bool IsClear(const TVarData& V) override { return Of(V).X == 0 && Of(V).Y == 0; }
  // A number N becomes the point (N, 0), so (3, 4) + 2 gives (5, 4). Text that is no number raises
  // in AsDouble before a point is constructed.
  void Cast(TVarData& Dest, const TVarData& Source) override {
    Dest.VPointer = new TPoint2(AsVariant(Source).AsDouble(), 0);
    Dest.VType = VarType();
  }
  // Only text gets a form of its own; booleans are refused, and other targets receive the distance
  // from the origin, which is 5 for (3, 4).
  void CastTo(TVarData& Dest, const TVarData& Source, TVarType AVarType) override {
    if (AVarType == varString) AsVariant(Dest) = "(" + FloatToStr(Of(Source).X) + ", " + FloatToStr(Of(Source).Y) + ")";
    else if (AVarType == varBoolean) RaiseCastError();
    else AsVariant(Dest) = std::hypot(Of(Source).X, Of(Source).Y);  // the caller converts the number
  }
  // The result is written into Left, so the caller must pass a value that may change. Both sides
  // must already be points, since Of reads VPointer without looking at the type code.
  void BinaryOp(TVarData& Left, const TVarData& Right, TVarOp Op) override {
    if (Op != opAdd) RaiseInvalidOp();
    Of(Left).X += Of(Right).X;
    Of(Left).Y += Of(Right).Y;
  }
  void UnaryOp(TVarData& V, TVarOp Op) override {
    if (Op != opNegate) RaiseInvalidOp();
    Of(V).X = -Of(V).X;
    Of(V).Y = -Of(V).Y;
  }
  // Points are ordered by length alone, so (3, 4) and (4, 3) compare equal, both having length 5.
  void Compare(const TVarData& L, const TVarData& R, TVarCompareResult& Rel) override {
    const Double A = std::hypot(Of(L).X, Of(L).Y), B = std::hypot(Of(R).X, Of(R).Y);
    Rel = A < B ? crLessThan : A > B ? crGreaterThan : crEqual;
  }
};

class CustomVariants : public ::testing::Test {
protected:
  // The variants local to a test body are destroyed before this runs, so a count other than zero
  // means that copies and frees did not match.
  void TearDown() override {
    Type.reset();
    EXPECT_EQ(TPoint2::Live, 0) << "a point was lost or freed twice";
  }
  std::unique_ptr<TPointType> Type = std::make_unique<TPointType>();
};

TEST_F(CustomVariants, ValuesCopyAndClearThroughTheirType) {
  {
    Variant A = Type->Make(3, 4);
    Variant B = A;  // a copy of its own
    TPointType::Of(VarData(B)).X = 30;
    EXPECT_EQ(TPointType::Of(VarData(A)).X, 3);
    Variant C;
    C = B;
    C = A;  // the point C held is freed
    // The move hands over B's point instead of copying it, so three points remain: those of A, C
    // and Moved.
    Variant Moved = std::move(B);
    EXPECT_TRUE(VarIsEmpty(B));
    EXPECT_EQ(TPoint2::Live, 3);
    Variant Arr = VarArrayOf({A, Moved});
    // Index 1 is the copy of Moved, whose X became 30 while the point still belonged to B.
    Variant Copy = VarArrayGet(Arr, {1});
    EXPECT_EQ(TPointType::Of(VarData(Copy)).X, 30);
    VarClear(A);
    EXPECT_TRUE(VarIsEmpty(A));
    EXPECT_FALSE(VarIsClear(Moved));
    EXPECT_TRUE(VarIsClear(Type->Make(0, 0)));
  }
  // Leaving the block destroyed the array too, so this also shows that its elements were cleared
  // through the type.
  EXPECT_EQ(TPoint2::Live, 0);
}

TEST_F(CustomVariants, TheCodeNamesTheType) {
  const Variant A = Type->Make(1, 2);
  EXPECT_GE(VarType(A), CFirstUserType);
  EXPECT_TRUE(VarIsCustom(A));
  EXPECT_FALSE(VarIsCustom(Variant(1)));
  TCustomVariantType* Found = nullptr;
  EXPECT_TRUE(FindCustomVariantType(VarType(A), Found));
  EXPECT_EQ(Found, Type.get());
  // The lookup ignores case. TPointType declares no class name of its own, so it answers to its
  // base's name.
  EXPECT_TRUE(FindCustomVariantType("tcustomvarianttype", Found));  // by class name
  EXPECT_FALSE(FindCustomVariantType("TNoSuchType", Found));
  EXPECT_FALSE(FindCustomVariantType(varInteger, Found));
  // A failed lookup sets the result to null, so the pointer from an earlier success does not
  // linger.
  EXPECT_EQ(Found, nullptr);

  // Each type has a code of its own; a freed type's code is free again.
  const TVarType Code = Type->VarType();
  auto Other = std::make_unique<TCustomVariantType>();
  EXPECT_NE(Other->VarType(), Code);
  EXPECT_TRUE(Other->HasPlainData());
  EXPECT_FALSE(Type->HasPlainData());
  // An invokeable type answers its interface; no type counts references.
  TInvokeableVariantType Invokeable;
  void* Calls = nullptr;
  EXPECT_TRUE(Invokeable.GetInterface(IVarInvokeable::IID, &Calls));
  // The -1 says that nothing was counted. Invokeable lives on the stack, so a Release must not
  // free it.
  EXPECT_EQ(static_cast<IVarInvokeable*>(Calls)->Release(), -1);
  EXPECT_FALSE(Other->GetInterface(IVarInvokeable::IID, &Calls));
  EXPECT_TRUE(Other->GetInterface(IInterface::IID, &Calls));
  // The code in the message is assigned at run time, so only the start of the text is compared.
  EXPECT_EQ(ErrorOf([&] { TCustomVariantType Twice(Code); }).find("EVariantError: Custom variant type ($"), 0u);
  EXPECT_EQ(ErrorOf([] { TCustomVariantType Low(varInteger); }),
            "EVariantError: Custom variant type ($0003) is out of range");
  const TVarType OtherCode = Other->VarType();
  Other.reset();
  EXPECT_FALSE(FindCustomVariantType(OtherCode, Found));
  TCustomVariantType Again(OtherCode);
  EXPECT_EQ(Again.VarType(), OtherCode);
}

TEST_F(CustomVariants, AReferenceReadsTheVariantItPointsAt) {
  Variant A = Type->Make(3, 4);
  const TVarType Code = Type->VarType();
  const Variant Ref = VarByRef(Code, &A);
  EXPECT_TRUE(VarIsByRef(Ref));
  EXPECT_EQ(VarTypeAsText(Code), "CustomVariantType");  // the class's name without its T
  EXPECT_EQ(VarTypeAsText(VarType(Ref)), "ByRef CustomVariantType");
  TPointType::Of(VarData(A)).X = 6;  // the reference sees the change
  Variant Copy;
  // Follows the reference and gives Copy a point of its own, under the plain type code without the
  // by-reference mark.
  VarCopyNoInd(Copy, Ref);
  EXPECT_EQ(VarType(Copy), Code);
  EXPECT_EQ(TPointType::Of(VarData(Copy)).X, 6);
  EXPECT_EQ(VarToStr(Ref), "(6, 4)");
  // The reference claims to lead to a point but leads to an integer. That must be refused, because
  // Of would take the data for a pointer.
  Variant NotAPoint = 5;
  EXPECT_EQ(ErrorOf([&] { VarCopyNoInd(Copy, VarByRef(Code, &NotAPoint)); }),
            "EVariantInvalidOpError: Invalid variant operation");
}

TEST_F(CustomVariants, ConversionsComparisonsAndOperatorsAskTheType) {
  const Variant P = Type->Make(3, 4), Q = Type->Make(1, 1);
  // Outcome returns the result's type name and text, or the error class and message. For the
  // integer case CastTo answers Double 5, which is then converted. P + "x" fails inside Cast, so
  // its message names String and Double rather than the point type. Q has length about 1.41
  // against 5 for P, so comparing Q with P gives "less", which is 1 as a number.
  const struct {
    const char* Why;
    std::function<Variant()> Fn;
    const char* Expected;
  } Cases[] = {
      {"to string", [&] { return Variant(VarToStr(P)); }, "String (3, 4)"},
      {"as type", [&] { return VarAsType(P, varString); }, "String (3, 4)"},
      {"to a number", [&] { return Variant(P.AsDouble()); }, "Double 5"},
      {"to another type, by way of what the type answers", [&] { return VarAsType(P, varInteger); }, "Integer 5"},
      {"add", [&] { return Variant(VarToStr(P + Q)); }, "String (4, 5)"},
      {"a number on the right is cast to the type", [&] { return Variant(VarToStr(P + 2)); }, "String (5, 4)"},
      {"a number on the left too", [&] { return Variant(VarToStr(Variant(2) + P)); }, "String (5, 4)"},
      {"negate", [&] { return Variant(VarToStr(-P)); }, "String (-3, -4)"},
      {"compare", [&] { return Variant(P > Q && Q < P && P == Type->Make(4, 3) && P != Q); }, "Boolean True"},
      {"compare value", [&] { return Variant(Integer(VarCompareValue(Q, P))); }, "Integer 1"},
      {"an operator the type lacks", [&] { return P * Q; }, "EVariantInvalidOpError: Invalid variant operation"},
      {"a conversion the type lacks", [&] { return Variant(VarAsType(P, varBoolean)); },
       "EVariantTypeCastError: Invalid variant type conversion"},
      {"a value the type cannot take", [&] { return P + "x"; },
       "EVariantTypeCastError: Could not convert variant of type (String) into type (Double)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Outcome(C.Fn), C.Expected) << C.Why;
}

TEST_F(CustomVariants, AValueOutlivingItsTypeIsInert) {
  auto Plain = std::make_unique<TCustomVariantType>();
  Variant V;
  // Filled in by hand, since the base type has no Make. The data is a plain integer that owns
  // nothing.
  VarData(V).VType = Plain->VarType();
  VarData(V).VInteger = 7;
  Variant Copy = V;  // the default copy takes the data as it is
  EXPECT_EQ(VarData(Copy).VInteger, 7);
  EXPECT_EQ(ErrorOf([&] { (void)(V + V); }), "EVariantInvalidOpError: Invalid variant operation");
  // V and Copy still carry the code of the type freed here. Copying or destroying them from now on
  // must not call into it.
  Plain.reset();
  Variant After = V;
  EXPECT_FALSE(VarIsCustom(After));
  EXPECT_EQ(ErrorOf([&] { (void)VarToStr(After); }).find("EVariantTypeCastError"), 0u);
}

}  // namespace
}  // namespace qw
