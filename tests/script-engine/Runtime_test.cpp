/*
 * Checks the helpers a running script leans on: comparing values, matching masks, indexing texts
 * and arrays, wording errors, reading stored constants and calling object members by name. Several
 * tests are tables run in a loop, where a new case is a new row. The tests share no state and
 * start no engine; the calls by name go to a TDispatchTarget created for that test.
 */
#include "script-engine/pascal/Runtime.h"

#include <gtest/gtest.h>

#include "base/Dispatch.h"
#include "base/Filer.h"
#include "base/Streams.h"
#include "base/VarArray.h"

#include "DispatchTarget.h"

namespace qw {
namespace {

TEST(Runtime, VariantsEqual) {
  // A typed null pointer, so that the Variant made from it holds an object that is nil and is not
  // simply Null.
  IDispatch* NilDispatch = nullptr;
  struct Case {
    Variant A, B;
    bool Equal;
    const char* Why;
  } Cases[] = {
      {Variant(), Variant(), true, "Empty equals Empty"},
      {Variant(), Null(), false, "Empty equals only Empty"},
      {Null(), Variant(), false, "nothing equals Empty but Empty"},
      {Null(), Variant(0), true, "Null reads as 0"},
      {Variant(short(5)), Variant(5), true, "Smallint and Integer by value"},
      {Variant(NilDispatch), Null(), true, "a nil object is the script's nil"},
      {Variant(NilDispatch), Variant(), false, "a nil object is not Empty"},
      {Variant(7), Variant(8), false, "different integers"},
      {Variant("12"), Variant(12), true, "a text against an integer goes by the Variant equality"},
      {Variant(2.0), Variant(2), true, "a Double against an integer goes by the Variant equality"},
      {Variant("a"), Variant("A"), false, "texts by their characters"},
  };
  // Each row goes through both entry points, which have to agree; the last argument of
  // CompareEqual turns the answer round, as for "not equal".
  for (const Case& C : Cases) {
    EXPECT_EQ(VariantsEqual(C.A, C.B), C.Equal) << C.Why;
    Variant R;
    CompareEqual(R, C.A, C.B, false);
    EXPECT_EQ(R.Type(), varBoolean);
    EXPECT_EQ(R.AsBoolean(), C.Equal) << C.Why;
    CompareEqual(R, C.A, C.B, true);
    EXPECT_EQ(R.AsBoolean(), !C.Equal) << C.Why;
  }
  // A value without an ordinal gives -1, whereas Null counts as 0, in line with the row above
  // where Null equals 0.
  EXPECT_EQ(VariantOrdinal(Variant("x")), -1);
  EXPECT_EQ(VariantOrdinal(Null()), 0);
}

TEST(Runtime, ScriptLike) {
  // The mask has to cover the whole text, ignoring letter case: "b*" fails on "abc" because of the
  // leading "a". A "*" may stand for nothing, a "?" needs exactly one character.
  struct Case {
    const char *Text, *Mask;
    bool Match;
  } Cases[] = {
      {"abc", "A*", true}, {"abc", "?b?", true}, {"abc", "b*", false}, {"abc", "*", true},
      {"", "*", true},     {"abc", "??", false}, {"ABC", "a?c", true}, {"abc", "abc*d", false},
  };
  for (const Case& C : Cases) EXPECT_EQ(ScriptLike(C.Text, C.Mask), C.Match) << C.Text << " like " << C.Mask;
}

TEST(Runtime, CharAt) {
  // Positions count from 1. Anything outside the text gives an empty string and no error, even the
  // largest Integer.
  struct Case {
    Integer Position;
    const char* Result;
  } Cases[] = {{1, "a"}, {3, "c"}, {0, ""}, {4, ""}, {-1, ""}, {0x7FFFFFFF, ""}};
  for (const Case& C : Cases) {
    // Starts as a number, so that the type check proves an out-of-range position also writes a
    // string.
    Variant R = 99;
    CharAt("abc", C.Position, R);
    EXPECT_EQ(R.Type(), varString) << C.Position;
    EXPECT_EQ(R.AsString(), C.Result) << C.Position;
  }
}

TEST(Runtime, ArraysFromZeroAndElementsByIndexList) {
  Variant A;
  // The argument is the number of elements: 3 gives the indexes 0 to 2.
  MakeVariantArray(A, 3);
  EXPECT_EQ(VarArrayLowBound(A, 1), 0);
  EXPECT_EQ(VarArrayHighBound(A, 1), 2);
  // Bounds come in pairs of low and high, here 1..2 by 0..3, and the index list holds one index
  // per dimension.
  Variant M = VarArrayCreate({1, 2, 0, 3}, varVariant);
  const Integer At[] = {2, 3};
  VarArrayPutIndexed(M, Variant("x"), At);
  EXPECT_EQ(VarArrayGet(M, {2, 3}).AsString(), "x");
  EXPECT_TRUE(VarArrayGet(M, {1, 3}).Type() == varEmpty);
}

TEST(Runtime, DispatchErrorTexts) {
  // The texts are compared exactly, spaces included. A code outside the known set is no dispatch
  // error and gets the general text.
  struct Case {
    HRESULT Code;
    bool IsError;
    const char* Text;
  } Cases[] = {
      {DispUnknownIdentifier, true, "Unknown identifier: "},
      {DISP_E_UNKNOWNINTERFACE, true, "Unknown interface"},
      {DISP_E_MEMBERNOTFOUND, true, "Property does not exist or is readonly"},
      {DISP_E_PARAMNOTFOUND, true, "Parameter not fond"},
      {DISP_E_TYPEMISMATCH, true, "Parameter type mismatch"},
      {DISP_E_NONAMEDARGS, true, "Named arguments are not supported"},
      {DISP_E_BADVARTYPE, true, "One of the params is not a valid variant type"},
      {DISP_E_OVERFLOW, true, " Wrong  number of params"},
      {DISP_E_BADPARAMCOUNT, true, " Wrong  number of params"},
      {DISP_E_PARAMNOTOPTIONAL, true, "A required parameter was omitted"},
      {E_OUTOFMEMORY, true, "Not enough storage is available to complete this operation."},
      {DISP_E_UNKNOWNNAME, false, "Unknown error"},
      {S_OK, false, "Unknown error"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(IsDispatchError(C.Code), C.IsError) << C.Text;
    EXPECT_EQ(DispatchErrorText(C.Code), C.Text);
  }
}

TEST(Runtime, CompileErrorText) {
  // The character comes before the line in the arguments, but the text names the line first: 4, 12
  // becomes "Line: 12  Char: 4".
  EXPECT_EQ(CompileErrorText("Undeclared identifier: x", 4, 12),
            "Error at Line: 12  Char: 4\r\nUndeclared identifier: x");
}

// Constants come back in the types the machine computes with.
TEST(Runtime, ConstantsReadBack) {
  TStringStream S;
  {
    // The writer is gone before S is read, so nothing it might still hold back is missing from
    // Bytes.
    TWriter W(&S);
    WriteConstValue(W, Variant(5));
    WriteConstValue(W, Variant(u"\u00e9"));
  }
  // The length 7 is passed because the bytes contain zeros, at which a plain C string would end.
  std::string Bytes = S.DataString() + std::string("\x14\x02\0\0\0\xC3\xA9", 7);  // UTF-8 text "é"
  TStringStream In(Bytes);
  TReader R(&In);
  Variant V;
  ReadConstValue(R, V);
  EXPECT_EQ(V.Type(), varInteger);
  EXPECT_EQ(V.AsInteger(), 5);
  ReadConstValue(R, V);
  EXPECT_EQ(V.Type(), varOleStr);
  ReadConstValue(R, V);
  EXPECT_EQ(V.Type(), varString);
  // The text comes back as its two UTF-8 bytes, not converted to a wide string.
  EXPECT_EQ(V.AsString(), "\xC3\xA9");
}

TEST(Runtime, CallsByName) {
  ComPtr<TDispatchTarget> Target(new TDispatchTarget);
  IDispatch* Disp = Target.Get();
  Variant Result = 1;
  bool Found = true;
  // An arbitrary value that shows whether the call wrote to Code at all.
  HRESULT Code = 12345;
  InvokeByName(nullptr, u"Value", nullptr, Result, Found, Code, nullptr, DISPATCH_PROPERTYGET, 0);
  EXPECT_TRUE(Found && Code == 12345 && Result.AsInteger() == 1) << "a nil object changes nothing";
  InvokeByName(Disp, u"Missing", nullptr, Result, Found, Code, nullptr, DISPATCH_PROPERTYGET, 0);
  EXPECT_FALSE(Found);
  EXPECT_EQ(Code, 12345) << "an unknown name leaves the code";
  // Unlike a nil object, an unknown name does empty Result.
  EXPECT_EQ(Result.Type(), varEmpty);

  Variant Put[] = {Variant(42)};
  InvokeByName(Disp, u"Value", Put, Result, Found, Code, nullptr, DISPATCH_PROPERTYPUT, 1);
  EXPECT_TRUE(Found);
  // A property put passes the new value as a named argument with this id, as COM requires.
  EXPECT_EQ(Target->LastNamed, DISPID_PROPERTYPUT);
  EXPECT_EQ(Target->Value.AsInteger(), 42);

  AnsiString Error = "old";
  Variant Args[] = {Variant("b"), Variant("a")};  // last argument first
  EXPECT_TRUE(InvokeMember(Disp, u"Concat", 2, Error, Result, Args));
  EXPECT_EQ(Result.AsString(), "ab");
  // Success clears the error text left from before.
  EXPECT_EQ(Error, "");
  EXPECT_FALSE(InvokeMember(Disp, u"Fail", 0, Error, Result, nullptr));
  EXPECT_EQ(Error, "Cannot do that");

  // No member name is given: the index goes to the object's default member.
  EXPECT_EQ(GetDefaultIndexed(Disp, Variant(3), Result), S_OK);
  EXPECT_EQ(Result.AsInteger(), 30);
}

}  // namespace
}  // namespace qw
