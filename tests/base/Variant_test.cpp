/*
 * Checks what Variant holds, how it copies, converts and prints, and which exception it raises
 * when it cannot. Most tests walk a table of cases: a value goes through one Variant operation,
 * and Show or Outcome turns the result into text such as "Integer 5" or "Class: message", so the
 * type, the value and the failure are compared in one string. The rest follow one value through a
 * sequence of changes, where the order of the statements matters because a later expectation
 * depends on an earlier assignment. The rules for Null and Boolean text are shared by the whole
 * module, so the test that changes them restores them through TRulesGuard.
 */
#include "base/Variant.h"

#include <gtest/gtest.h>

#include "VarTesting.h"

#include <cmath>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/VarArray.h"

namespace qw {
namespace {

using namespace testing;

// Pins both the size and the type each constructor picks. The expected text is the type name, a
// space and the value as text, so Byte(200) must give "Byte 200" and not "Integer 200". Empty and
// Null have no text of their own here, which leaves the trailing space in their rows.
TEST(Variant, IsSixteenBytesAndHoldsEveryScalarInItsOwnType) {
  EXPECT_EQ(sizeof(Variant), 16u);
  struct Case {
    Variant V;
    const char* Shown;
  } Cases[] = {
      {Variant(), "Empty "},
      {Null(), "Null "},
      {Variant(true), "Boolean True"},
      {Variant(ShortInt(-5)), "ShortInt -5"},
      {Variant(Byte(200)), "Byte 200"},
      {Variant(SmallInt(-300)), "Smallint -300"},
      {Variant(Word(60000)), "Word 60000"},
      {Variant(-7), "Integer -7"},
      {Variant(4000000000u), "LongWord 4000000000"},
      {Variant(Int64(1) << 40), "Int64 1099511627776"},
      {Variant(~0ull), "Double 1.84467440737096E19"},  // above the Int64 range
      {Variant(0.1f), "Single 0.100000001490116"},
      {Variant(2.5), "Double 2.5"},
      {Variant(Currency::FromRaw(15000)), "Currency 1.5"},
      {VarFromDateTime(0), "Date 12/30/1899"},
      {Variant('c'), "String c"},
      {Variant("text"), "String text"},
      {Variant(AnsiString("ä")), "String ä"},
      {Variant(u"wide ß"), "OleStr wide ß"},
      {Variant(WideString(u"w")), "OleStr w"},
      {VarAsError(E_FAIL), "Error "},
  };
  for (const Case& C : Cases) {
    // An error value is checked by its type name alone and never passed to Show, so the text in
    // its row is not compared.
    if (VarIsError(C.V)) EXPECT_EQ(VarTypeAsText(VarType(C.V)), "Error");
    else EXPECT_EQ(Show(C.V), C.Shown);
  }
}

// A copy keeps its own value when the source is assigned again, even to another type: B still
// reads "first" after A becomes 5. For interfaces the copy shares the object, and the reference
// count shows who holds it.
TEST(Variant, CopiesAreIndependentValuesAndInterfacesAreCounted) {
  Variant A = "first";
  Variant B = A;
  A = 5;
  EXPECT_EQ(VarToStr(B), "first");
  B = A;
  EXPECT_EQ(Show(B), "Integer 5");

  auto* Obj = new TCounted;
  // Keep holds the reference that keeps the object alive to the end of the test; Obj is a plain
  // pointer used only to read the count.
  ComPtr<IInterface> Keep(static_cast<IInterface*>(Obj));
  {
    Variant U = Keep;
    EXPECT_EQ(VarType(U), varUnknown);
    Variant Copy = U;
    // Keep, U and Copy hold one reference each, which makes three.
    EXPECT_EQ(Obj->RefCount(), 3);
    Variant Moved = std::move(Copy);
    // The move hands Copy's reference to Moved without adding one, so the count stays at three.
    EXPECT_EQ(Obj->RefCount(), 3);
    EXPECT_EQ(Moved.AsInterface(), Keep.Get());
    U = Unassigned();
    // Assigning Unassigned releases U's reference at once, leaving Keep and Moved. Moved lets go
    // at the end of the block, and the count falls to one.
    EXPECT_EQ(Obj->RefCount(), 2);
  }
  EXPECT_EQ(Obj->RefCount(), 1);
}

// SetString reuses the payload of a string only its own Variant holds, where the payload keeps no
// more room than the new text brings; a shared one, and any other value, is let go, and whoever
// shared it keeps the old text. A held text outlives the Variant's change.
TEST(Variant, SetStringAndHeldStringsLeaveSharersTheirText) {
  const AnsiString Long = "a longer text than fits in the string itself";
  const struct {
    const char* What;
    Variant Before;
    bool Shared;
    AnsiString Text;
    // Whether the payload keeps its address across SetString. This is compared only in rows where
    // the Variant held a string beforehand; for a number, a wide string or Null there is no
    // earlier address.
    bool Reused;
  } Cases[] = {
      {"a short text held alone", Variant("old"), false, "new text", true},
      {"a short text shared", Variant("old"), true, "new", false},
      {"an empty text, then a long one", Variant(""), false, Long, true},
      {"a long text, then a longer one", Variant(Long), false, Long + Long, true},
      {"a long text, then a short one: its room is not kept", Variant(Long), false, "", false},
      {"a long text shared", Variant(Long), true, "x", false},
      {"a number", Variant(7), false, "seven", false},
      {"a wide string", Variant(u"wide"), false, "narrow", false},
      {"Null", Null(), false, "", false},
  };
  for (const auto& C : Cases) {
    Variant V = C.Before;                                               // shares Before's payload
    // Assigning from the text builds a new payload that only V holds, while Before keeps its own
    // for the check at the end of the loop. Values of other types skip this step.
    if (!C.Shared && V.Type() == varString) V = Variant(V.AsString());  // a payload of its own
    const AnsiString Old = VarToStr(C.Before);
    // Taken before the change and afterwards compared only as an address, never read through,
    // since SetString may let the payload go.
    const AnsiString* Payload = V.StringIfHeld();
    // Passes a temporary copy, so C.Text stays intact for the comparisons that follow.
    V.SetString(AnsiString(C.Text));
    EXPECT_EQ(Show(V), "String " + C.Text) << C.What;
    // Stops the test here on null, because the next line reads through the pointer.
    ASSERT_NE(V.StringIfHeld(), nullptr) << C.What;
    EXPECT_EQ(*V.StringIfHeld(), C.Text) << C.What;
    if (Payload) {
      EXPECT_EQ(V.StringIfHeld() == Payload, C.Reused) << C.What;
    }
    // Matters most in the shared rows: with "old" shared and "new" set, V moves to another payload
    // and Before must still read "old".
    EXPECT_EQ(VarToStr(C.Before), Old) << C.What;
  }
  EXPECT_EQ(Variant(5).StringIfHeld(), nullptr);
  EXPECT_EQ(Variant(u"wide").StringIfHeld(), nullptr);
  EXPECT_EQ(Variant().StringIfHeld(), nullptr);
  // A by-reference value is not the string it points at.
  Variant Target("t");
  EXPECT_EQ(VarByRef(Target).StringIfHeld(), nullptr);

  Variant Source(AnsiString(40, 'h'));
  // Held must keep the text readable after Source turns into a number. A THeldString made from a
  // value that is not a string answers null instead.
  THeldString Held(Source);
  Source = 1;
  ASSERT_NE(Held.Text(), nullptr);
  EXPECT_EQ(*Held.Text(), AnsiString(40, 'h'));
  EXPECT_EQ(THeldString(Source).Text(), nullptr);
}

// Covers rounding, ranges, text parsing and the special values through VarAsType. Two kinds of
// failure are kept apart: text that is no number, such as "abc", is a type cast error, while
// "99999999999" is a number too big for Integer and is an overflow. Currency counts in steps of
// 1/10000, so 922337203685478 would need 9223372036854780000 steps, just above the Int64 maximum
// of 9223372036854775807, and overflows. True is -1, with every bit set, which becomes 255 in a
// Byte.
TEST(Variant, ConversionsFollowTheClassLibraryRules) {
  ComPtr<IInterface> Intf(static_cast<IInterface*>(new TCounted));
  struct Case {
    const char* Why;
    Variant In;
    TVarType To;
    const char* Expected;  // "Type text", or "Class: message" when it raises
  } Cases[] = {
      {"rounds half to even", 2.5, varInteger, "Integer 2"},
      {"rounds half to even", 3.5, varInteger, "Integer 4"},
      {"rounds half to even", -2.5, varInteger, "Integer -2"},
      {"currency rounds too", Currency(2.5), varInteger, "Integer 2"},
      {"range of the target", 300, varByte,
       "EVariantOverflowError: Overflow while converting variant of type (Integer) into type (Byte)"},
      {"no negative words", -1, varWord,
       "EVariantOverflowError: Overflow while converting variant of type (Integer) into type (Word)"},
      {"no silent truncation", Int64(1) << 40, varInteger,
       "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
      {"double out of range", 1e10, varInteger,
       "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Integer)"},
      {"single out of range", 1e39, varSingle,
       "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Single)"},
      {"decimal text", " 42 ", varInteger, "Integer 42"},
      {"hex text", "$1F", varInteger, "Integer 31"},
      {"real text rounds", "2.5", varSmallint, "Smallint 2"},
      {"Boolean text", "True", varInteger, "Integer -1"},
      {"not a number", "abc", varInteger,
       "EVariantTypeCastError: Could not convert variant of type (String) into type (Integer)"},
      {"not a number", u"1x", varDouble,
       "EVariantTypeCastError: Could not convert variant of type (OleStr) into type (Double)"},
      {"wide text", u"3.25", varDouble, "Double 3.25"},
      {"text too big", "99999999999", varInteger,
       "EVariantOverflowError: Overflow while converting variant of type (String) into type (Integer)"},
      {"True has every bit set", true, varByte, "Byte 255"},
      {"True is -1", true, varInteger, "Integer -1"},
      {"True is -1", true, varDouble, "Double -1"},
      {"False is 0", false, varCurrency, "Currency 0"},
      {"Boolean text any case", "tRUE", varBoolean, "Boolean True"},
      {"numeric text to Boolean", "0", varBoolean, "Boolean False"},
      {"numeric text to Boolean", "2.5", varBoolean, "Boolean True"},
      {"other text to Boolean", "yes", varBoolean,
       "EVariantTypeCastError: Could not convert variant of type (String) into type (Boolean)"},
      {"number to Boolean", 0.0, varBoolean, "Boolean False"},
      {"Empty is zero", Variant(), varInteger, "Integer 0"},
      {"Empty is empty text", Variant(), varOleStr, "OleStr "},
      {"Empty is False", Variant(), varBoolean, "Boolean False"},
      {"Null does not convert", Null(), varInteger,
       "EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)"},
      {"Null does not convert", Null(), varString,
       "EVariantTypeCastError: Could not convert variant of type (Null) into type (String)"},
      {"Null does not convert", Null(), varOleStr,
       "EVariantTypeCastError: Could not convert variant of type (Null) into type (OleStr)"},
      {"to Empty", 5, varEmpty, "Empty "},
      {"to Null", 5, varNull, "Null "},
      {"double to currency", 1.23456, varCurrency, "Currency 1.2346"},
      {"currency range", 1e300, varCurrency,
       "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Currency)"},
      {"integer to currency", Int64(922337203685478), varCurrency,
       "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Currency)"},
      {"text to currency", "-0.5", varCurrency, "Currency -0.5"},
      {"number to text", 1e20, varString, "String 1E20"},
      {"small number to text", 0.00001, varString, "String 1E-5"},
      {"fixed below the limit", 0.0001, varString, "String 0.0001"},
      {"fifteen digits stay fixed", 123456789012345.0, varString, "String 123456789012345"},
      {"sixteen digits go scientific", 1e15, varString, "String 1E15"},
      {"fractions", -123.456, varOleStr, "OleStr -123.456"},
      {"Int64 to text", Int64(-9000000000), varString, "String -9000000000"},
      {"text to wide", "ß", varOleStr, "OleStr ß"},
      {"date from text", "2/29/2024 12:30", varDate, "Date 2/29/2024 12:30:00 PM"},
      {"not a date", "2/30/2024", varDate,
       "EVariantTypeCastError: Could not convert variant of type (String) into type (Date)"},
      {"interface to number", Variant(Intf), varInteger,
       "EVariantTypeCastError: Could not convert variant of type (Unknown) into type (Integer)"},
      {"array to text", VarArrayOf({1, 2}), varString,
       "EVariantTypeCastError: Could not convert variant of type (Array Variant) into type (String)"},
      {"error value to number", VarAsError(E_FAIL), varInteger,
       "EVariantTypeCastError: Could not convert variant of type (Error) into type (Integer)"},
  };
  for (const Case& C : Cases) {
    // Outcome catches the exception inside the loop, so a row that raises is compared like any
    // other and the rows after it still run.
    EXPECT_EQ(Outcome([&] { return VarAsType(C.In, C.To); }), C.Expected) << C.Why;
  }
}

// The C++ casts must agree with VarAsType: 3.5 rounds to the even 4, True becomes 255 as a Byte,
// and 256 raises an overflow instead of wrapping to 0.
TEST(Variant, CppConversionsUseTheSameRules) {
  EXPECT_EQ(int(Variant("17")), 17);
  EXPECT_EQ(Int64(Variant(3.5)), 4);
  EXPECT_DOUBLE_EQ(double(Variant("2.25")), 2.25);
  EXPECT_TRUE(bool(Variant("TRUE")));
  EXPECT_FALSE(bool(Variant()));
  EXPECT_EQ(AnsiString(Variant(12)), "12");
  EXPECT_EQ(WideString(Variant("ab")), u"ab");
  EXPECT_EQ(Currency(Variant(1.5)), Currency::FromRaw(15000));
  EXPECT_EQ(Byte(Variant(true)), 255);
  EXPECT_THROW((void)Byte(Variant(256)), EVariantOverflowError);
  EXPECT_THROW((void)int(Variant("x")), EVariantTypeCastError);
}

// Each %s takes the text of its Variant whatever the type, and Null contributes nothing, so the
// result ends right after the last bar.
TEST(Variant, FormatTakesVariantArguments) {
  Variant Number = 2.5, Text = u"wide", Flag = true;
  EXPECT_EQ(Format("%s|%s|%s|%s", {Number, Text, Flag, Null()}), "2.5|wide|True|");
}

TEST(Variant, NullAndBooleanTextRules) {
  // Must come before the first rule is changed: it records the rules when constructed and puts
  // them back when the test ends, so later tests see the rules they expect.
  TRulesGuard Guard;
  EXPECT_EQ(VarToStr(Null()), "");
  NullAsStringValue = "<null>";
  EXPECT_EQ(VarToStr(Null()), "<null>");
  EXPECT_EQ(VarToWideStr(Null()), u"<null>");
  // The default replaces Null only, and it wins over NullAsStringValue. An Empty value still gives
  // empty text, as the next line shows.
  EXPECT_EQ(VarToStrDef(Null(), "none"), "none");
  EXPECT_EQ(VarToStrDef(Variant(), "none"), "");
  // Runs while strict conversion is still on, so reading Null as a number raises. Once the rule is
  // switched off below, the same call answers 0 and AsString answers the configured Null text.
  EXPECT_THROW(Null().AsInteger(), EVariantTypeCastError);
  NullStrictConvert = false;
  EXPECT_EQ(Null().AsInteger(), 0);
  EXPECT_EQ(Null().AsString(), "<null>");
  BooleanToStringRule = bsrLower;
  EXPECT_EQ(VarToStr(true), "true");
  BooleanToStringRule = bsrUpper;
  EXPECT_EQ(VarToStr(false), "FALSE");
}

TEST(Variant, TypeTests) {
  ComPtr<IInterface> Intf(static_cast<IInterface*>(new TCounted));
  struct Case {
    Variant V;
    // Expected answers, in the same order as the checks in the loop. The less obvious ones:
    // Boolean counts as ordinal and numeric, a date is neither numeric nor a float, and a null
    // interface is clear without being empty, while Null is not clear.
    bool Empty, Null, Clear, Ordinal, Float, Numeric, Str, Array;
  } Cases[] = {
      {Variant(), true, false, true, false, false, false, false, false},
      {Null(), false, true, false, false, false, false, false, false},
      {Variant(true), false, false, false, true, false, true, false, false},
      {Variant(Byte(1)), false, false, false, true, false, true, false, false},
      {Variant(Int64(1)), false, false, false, true, false, true, false, false},
      {Variant(1.5), false, false, false, false, true, true, false, false},
      {Variant(Currency(1)), false, false, false, false, true, true, false, false},
      {VarFromDateTime(1), false, false, false, false, false, false, false, false},
      {Variant("s"), false, false, false, false, false, false, true, false},
      {Variant(u"s"), false, false, false, false, false, false, true, false},
      {Variant(static_cast<IInterface*>(nullptr)), false, false, true, false, false, false, false, false},
      {Variant(Intf), false, false, false, false, false, false, false, false},
      {VarArrayOf({1}), false, false, false, false, false, false, false, true},
  };
  for (const Case& C : Cases) {
    // Adds the type name to a failure message, since the rows carry no label and the flags alone
    // would not tell which one failed.
    SCOPED_TRACE(VarTypeAsText(VarType(C.V)));
    EXPECT_EQ(VarIsEmpty(C.V), C.Empty);
    EXPECT_EQ(VarIsNull(C.V), C.Null);
    EXPECT_EQ(VarIsClear(C.V), C.Clear);
    EXPECT_EQ(VarIsOrdinal(C.V), C.Ordinal);
    EXPECT_EQ(VarIsFloat(C.V), C.Float);
    EXPECT_EQ(VarIsNumeric(C.V), C.Numeric);
    EXPECT_EQ(VarIsStr(C.V), C.Str);
    EXPECT_EQ(VarIsArray(C.V), C.Array);
  }
  EXPECT_TRUE(VarIsEmptyParam(EmptyParam));
  // Being an error value is not enough to count as the empty parameter; the code it carries
  // matters too.
  EXPECT_FALSE(VarIsEmptyParam(VarAsError(E_FAIL)));
  // Starts at 0 so that the later comparison proves VarIsError wrote the code through its second
  // argument.
  HRESULT Code = 0;
  EXPECT_TRUE(VarIsError(VarAsError(E_FAIL), Code));
  EXPECT_EQ(Code, E_FAIL);
  EXPECT_TRUE(VarIsType(Variant(1), {varSmallint, varInteger}));
  EXPECT_EQ(ErrorOf([] { VarCheckEmpty(Variant()); }), "EVariantError: Variant is empty");
  EXPECT_TRUE(VarSupports(Variant(Intf), IInterface::IID));
  EXPECT_FALSE(VarSupports(Variant(5), IInterface::IID));
}

TEST(Variant, TypeNames) {
  struct Case {
    TVarType Type;
    const char* Name;
  } Cases[] = {
      {varEmpty, "Empty"},
      {varSmallint, "Smallint"},
      {varOleStr, "OleStr"},
      {varVariant, "Variant"},
      {varShortInt, "ShortInt"},
      {varLongWord, "LongWord"},
      {varInt64, "Int64"},
      {varString, "String"},
      {varArray | varVariant, "Array Variant"},
      {varByRef | varInteger, "ByRef Integer"},
      {0x0123, "$0123"},
  };
  // The array and by-reference bits become a prefix to the name of the element type, and a type
  // without a name is shown as a dollar sign and four hex digits.
  for (const Case& C : Cases) EXPECT_EQ(VarTypeAsText(C.Type), C.Name);
}

TEST(Variant, ByReferenceValuesAreReadThrough) {
  Variant Target = 5;
  // Ref points at Target and holds no copy, so Target has to outlive it, and later changes to
  // Target show through Ref, including a change of type.
  Variant Ref = VarByRef(Target);
  EXPECT_EQ(VarType(Ref), varByRef | varVariant);
  EXPECT_TRUE(VarIsByRef(Ref));
  EXPECT_EQ(Show(Ref + 1), "Integer 6");
  Target = "now text";
  EXPECT_EQ(VarToStr(Ref), "now text");
  Target = Variant();
  EXPECT_TRUE(VarIsEmpty(Ref));

  Integer Number = 41;
  // Refers to a plain C++ variable; the type passed must match what the pointer points at, as it
  // tells the Variant how to read it.
  Variant IntRef = VarByRef(varInteger, &Number);
  EXPECT_EQ(VarType(IntRef), varByRef | varInteger);
  Number = 42;
  EXPECT_EQ(IntRef.AsInteger(), 42);
  EXPECT_TRUE(IntRef == 42);
  Variant Plain;
  // Follows the reference and stores the value itself, so Plain is an ordinary Integer, unlike the
  // copy made by assignment below.
  VarCopyNoInd(Plain, IntRef);
  EXPECT_EQ(Show(Plain), "Integer 42");
  Variant Copy = IntRef;  // an ordinary copy keeps the reference
  EXPECT_EQ(VarType(Copy), varByRef | varInteger);

  WideString Text = u"wide";
  EXPECT_EQ(VarToStr(VarByRef(varOleStr, &Text)), "wide");
  // True is stored as -1 here, and the conversion to Integer through the reference gives the same
  // -1.
  WordBool Flag = -1;
  EXPECT_EQ(Show(VarAsType(VarByRef(varBoolean, &Flag), varInteger)), "Integer -1");
}

// Success codes, S_FALSE included, raise nothing, which ErrorOf reports as an empty string. A code
// without an exception class of its own, such as E_ACCESSDENIED, falls back to EVariantError with
// the code in hex and the system's text on a second line.
TEST(Variant, ResultCodesBecomeTheirVariantErrors) {
  struct Case {
    HRESULT Code;
    const char* Expected;
  } Cases[] = {
      {S_OK, ""},
      {S_FALSE, ""},
      {DISP_E_TYPEMISMATCH, "EVariantTypeCastError: Invalid variant type conversion"},
      {DISP_E_BADVARTYPE, "EVariantBadVarTypeError: Invalid variant type"},
      {DISP_E_EXCEPTION, "EVariantInvalidOpError: Invalid variant operation"},
      {DISP_E_OVERFLOW, "EVariantOverflowError: Variant overflow"},
      {DISP_E_BADINDEX, "EVariantBadIndexError: Variant or safe array index out of bounds"},
      {DISP_E_ARRAYISLOCKED, "EVariantArrayLockedError: Variant or safe array is locked"},
      {E_NOTIMPL, "EVariantNotImplError: Operation not supported"},
      {E_OUTOFMEMORY, "EVariantOutOfMemoryError: Variant operation ran out memory"},
      {E_INVALIDARG, "EVariantInvalidArgError: Invalid argument"},
      {E_UNEXPECTED, "EVariantUnexpectedError: Unexpected variant error"},
      {E_ACCESSDENIED, "EVariantError: Invalid variant operation ($80070005)\nAccess is denied"},
  };
  for (const Case& C : Cases) EXPECT_EQ(ErrorOf([&] { VarResultCheck(C.Code); }), C.Expected);
  EXPECT_EQ(ErrorOf([] { VarRangeCheckError(varInteger, varByte); }),
            "EVariantRangeCheckError: Range check error while converting variant of type (Integer) "
            "into type (Byte)");
  // HandleConversionException is called inside a catch block, while the EConvertError is still
  // being handled. The error that leaves names the two Variant types, and the original text "bad"
  // does not appear in it.
  EXPECT_EQ(ErrorOf([] {
              try {
                throw EConvertError("bad");
              } catch (...) {
                HandleConversionException(varString, varDate);
              }
            }),
            "EVariantTypeCastError: Could not convert variant of type (String) into type (Date)");
}

}  // namespace
}  // namespace qw
