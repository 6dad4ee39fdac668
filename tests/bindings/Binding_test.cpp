#include "bindings/Binding.h"

#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "base/StringList.h"

namespace qw {

namespace {

using namespace bind;

Integer Twice(Integer V) { return V * 2; }
AnsiString Joined(std::string_view A, std::string_view B) { return AnsiString(A) + "+" + AnsiString(B); }

const TEntry cSample[] = {
    TextConstant("cText", "t"),
    Routine<&Twice>("Twice", "function(V: Integer): Integer"),
    Class<TStringList>(),
    Routine<&Joined>("Joined", "function(const A: string; const B: string): string"),
    Constant("cByte", 255), Constant("cWord", 256), Constant("cLong", 65536), Constant("cNegative", -1),
    TypedConstant("cShort", -3, varShortInt), CurrencyConstant("cMoney", 12345),
    Routine<+[]() { return 1; }>("Twice", "function: Integer"),  // a second registration is refused
};
const TUnit cSampleUnit{"Sample", cSample};

class Framework : public test::BindingTest {};

}  // namespace

TEST_F(Framework, ConstantsTakeThePackedTypeOfTheirValue) {
  const struct {
    const char* Name;
    TVarType Type;
    const char* Text;
  } Cases[] = {
      {"cByte", varByte, "255"},   {"cWord", varWord, "256"},         {"cLong", varLongWord, "65536"},
      {"cNegative", varInteger, "-1"}, {"cShort", varShortInt, "-3"}, {"cMoney", varCurrency, "1.2345"},
      {"cText", varString, "t"},
  };
  RegisterUnit(cSampleUnit);
  for (const auto& C : Cases) {
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type) << C.Name;
    EXPECT_EQ(VarToStr(V), C.Text) << C.Name;
  }
}

TEST_F(Framework, AUnitRegistersEachKindAndTheFirstRegistrationOfANameStays) {
  RegisterUnit(cSampleUnit);
  const TTotals T = CountEntries(cSampleUnit);
  EXPECT_EQ(T[size_t(TKind::Routine)], 3u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 7u);
  EXPECT_EQ(T[size_t(TKind::Class)], 1u);
  EXPECT_EQ(Eval("Twice(21)"), "42");
  EXPECT_EQ(Eval("Joined('a', 'b')"), "a+b");
  EXPECT_EQ(Eval("Twice('x')"), "!Could not convert variant of type (String) into type (Int64)");
}

}  // namespace qw
