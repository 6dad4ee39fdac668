/*
 * Checks how Pascal-style routine declarations are parsed and how routines of the C library are
 * called through them. A call takes one path: a library handle and a declaration go to
 * LoadExternalProc, which gives back a launcher Variant, and CallExternalProc runs that launcher
 * with the arguments last first. Parsing errors and refused declarations are tested directly, with
 * no library loaded. ScriptExternalCalls is a global switch that reaches beyond a single test, so
 * it has to be on again before the next one starts.
 */
#include "script-engine/pascal/External.h"

#include <gtest/gtest.h>

#include "BuiltinCalls.h"

namespace qw {

namespace {

using test::BuiltinTest;

class External : public BuiltinTest {
protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    RegisterExternalTypeNames();
  }
  void TearDown() override {
    // Restored here as well as in the test that clears it: a failed assertion can leave that test
    // before its own line runs, and later tests would then find external calls switched off.
    ScriptExternalCalls = true;
    BuiltinTest::TearDown();
  }
  /// The script library handle of the C library, loaded as a script loads it.
  Variant LoadC() {
    TMethodInfo* M = FindClassMethod(nullptr, "LoadLibrary");
    Variant Args[] = {Variant("libc.so.6")}, Handle;
    InvokeRegisteredMethod(nullptr, nullptr, M, Args, Handle);
    EXPECT_NE(Handle.AsInteger(), 0);
    return Handle;
  }
  /// The launcher LoadExternalProc gives the script for a routine of the C library.
  Variant Declare(const Variant& Lib, const char* Name, const char* Declaration) {
    return Call("LoadExternalProc", {Lib, Variant(Name), Variant(Declaration)});
  }
  // Takes the arguments in declared order and reverses them, so {P, C, N} is passed as {N, C, P}.
  // The list holds copies, so a var argument must be wrapped with VarByRef for its new value to
  // reach the caller's variable. Exceptions pass through, which the EXPECT_THROW checks rely on.
  static Variant Run(const Variant& Proc, std::vector<Variant> Args) {
    std::vector<Variant> LastFirst(Args.rbegin(), Args.rend());
    Variant Result;
    EXPECT_TRUE(CallExternalProc(Proc, int(LastFirst.size()), LastFirst.data(), Result));
    return Result;
  }
};

// Gives an empty string when the text parses, so a declaration accepted by mistake shows up as a
// mismatch with the expected message.
AnsiString ParseError(const char* Text) {
  try {
    ParseRoutineDeclaration(Text);
  } catch (const Exception& E) {
    return E.Message;
  }
  return {};
}

}  // namespace

TEST_F(External, DeclarationsGiveParametersResultAndConvention) {
  // Three groups make four parameters: lpText and lpCaption share one type, and each gets an entry
  // of its own.
  auto M = ParseRoutineDeclaration("function(hWnd: HWND; lpText, lpCaption: PChar; uType: UINT): Integer; stdcall");
  ASSERT_EQ(M->ParamCount, 4);
  EXPECT_EQ(M->ParamTypeNames, (std::vector<AnsiString>{"HWND", "PChar", "PChar", "UINT"}));
  EXPECT_EQ(M->ParamTypes[1], tePChar);
  EXPECT_EQ(M->ParamTypes[3], *LookupTypeByName("Cardinal"));
  EXPECT_EQ(M->ResultType, *LookupTypeByName("integer"));
  EXPECT_EQ(M->CallConv, cvStdCall);
  EXPECT_FALSE(M->OfObject);

  // An untyped var parameter is valid. Its type name stays empty, and the by-reference flag marks
  // how it is passed.
  M = ParseRoutineDeclaration("procedure(var Buf; Count: Integer)");
  ASSERT_EQ(M->ParamCount, 2);
  EXPECT_EQ(M->ParamKinds, (std::vector<Byte>{pkVar, pkValue}));
  EXPECT_EQ(M->ParamTypeNames[0], "");
  EXPECT_EQ(M->Params[0].Size, 4);
  EXPECT_EQ(M->Params[0].Flags, cParamByRef);
  EXPECT_EQ(M->ResultType, teNone);
  EXPECT_EQ(M->CallConv, cvCdecl) << "no directive: the platform's C convention";

  // Parsing accepts more than a launcher can call: open arrays and "of object" are recorded here
  // and refused only when a launcher is built. The kind of "array of const" is pkOpenArray, not
  // pkConst.
  M = ParseRoutineDeclaration(
      "function(A: integer = 5; const S: STRING; out N: dword; V: array of const): double; "
      "cdecl of object");
  EXPECT_EQ(M->ParamKinds, (std::vector<Byte>{pkValue, pkConst, pkOut, pkOpenArray}));
  EXPECT_EQ(M->ParamTypeNames[0], "integer") << "the default value is dropped, the type kept";
  EXPECT_EQ(M->ParamTypes[3], teConstArray);
  EXPECT_EQ(M->CallConv, cvCdecl);
  EXPECT_TRUE(M->OfObject);

  EXPECT_EQ(ParseRoutineDeclaration("function: Integer")->ParamCount, 0);
}

TEST_F(External, DeclarationErrors) {
  // Characters count from 1 and point at the offending token: after "function " (9 characters) Foo
  // stands at 10. An unknown parameter type is reported without a position, an unknown result type
  // with one.
  const struct {
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"begin", "PROCEDURE or FUNCTION expected but begin found"},
      {"function Foo(A: Integer): Integer", "'(', ':' or ';' expected but Foo found at Line:1, Char:10. "},
      {"procedure(A: Integer): Integer", "Procedure can't have a result type at Line:1, Char:22. "},
      {"procedure(A: Widget)", "Unknown type: Widget"},
      {"function(A: Integer): Widget", "Unknown type: Widget at Line:1, Char:23. "},
  };
  for (const auto& C : Cases) EXPECT_EQ(ParseError(C.Text), C.Message) << C.Text;
}

TEST_F(External, LaunchersRefuseWhatThisMachineCannotCall) {
  const struct {
    const char* Declaration;
    const char* Message;
  } Cases[] = {
      {"function(S: PChar): Integer; register",
       "The calling convention register does not exist on this machine: declare the routine cdecl"},
      {"function(S: PChar): Integer; stdcall",
       "The calling convention stdcall does not exist on this machine: declare the routine cdecl"},
      {"procedure; pascal", "The calling convention pascal does not exist on this machine: declare the routine cdecl"},
      {"procedure; cdecl of object", "A routine of an outside library cannot be a method (of object)"},
      {"procedure(A: array of Integer); cdecl", "Parameter 1: open arrays cannot be passed to an outside routine"},
      {"procedure(X: Integer; V: Variant); cdecl",
       "Parameter 2: the type Variant cannot be passed to an outside routine"},
      {"procedure(var S: PChar); cdecl",
       "Parameter 1: only numbers can be var or out parameters of an outside routine"},
      {"function: Pointer; cdecl", "The result type Pointer cannot come back from an outside routine"},
  };
  for (const auto& C : Cases) {
    try {
      // The refusal comes from the constructor, so nothing is ever called. strlen only supplies a
      // real address, and its true signature plays no part in these cases.
      TDCExternalProcLauncher L(reinterpret_cast<void*>(&strlen), C.Declaration);
      ADD_FAILURE() << C.Declaration << " was accepted";
    } catch (const EScriptError& E) {
      EXPECT_EQ(E.Message, C.Message);
    }
  }
}

TEST_F(External, ScriptsCallRoutinesOfTheCLibrary) {
  const Variant Lib = LoadC();
  const Variant StrLen = Declare(Lib, "strlen", "function(S: PChar): Cardinal; cdecl");
  ASSERT_EQ(StrLen.Type(), varDispatch);
  EXPECT_TRUE(Run(StrLen, {Variant("Quillwork")}) == Variant(Cardinal(9)));
  // The wide text must be converted before the call. Handed over as raw UTF-16 on a little-endian
  // machine, strlen would stop at the zero byte after 'W' and answer 1.
  EXPECT_TRUE(Run(StrLen, {Variant(u"Wide")}) == Variant(Cardinal(4)));

  const Variant Abs = Declare(Lib, "abs", "function(X: Integer): Integer");  // no directive: C
  EXPECT_EQ(Run(Abs, {Variant(-42)}).AsInteger(), 42);
  const Variant LLAbs = Declare(Lib, "llabs", "function(X: LONGLONG): LONGLONG; cdecl");
  // The value does not fit in 32 bits, so cutting either the argument or the result to an Integer
  // would be noticed.
  EXPECT_EQ(Run(LLAbs, {Variant(Int64(-5000000000))}).AsInt64(), 5000000000);

  // Doubles, a var parameter and a PChar result.
  const Variant Frexp = Declare(Lib, "frexp", "function(X: Double; var Exp: Integer): Double; cdecl");
  Variant Exp;
  // frexp splits 8.0 into 0.5 * 2^4: the fraction is the result, and the exponent 4 comes back
  // through the var parameter.
  EXPECT_DOUBLE_EQ(Run(Frexp, {Variant(8.0), VarByRef(Exp)}).AsDouble(), 0.5);
  EXPECT_EQ(Exp.AsInteger(), 4);
  const Variant StrChr = Declare(Lib, "strchr", "function(S: PChar; C: Integer): PChar; cdecl");
  EXPECT_TRUE(Run(StrChr, {Variant("key=value"), Variant(int('='))}) == Variant("=value"));
  // strchr returns a null pointer when the character is absent, and the script sees that as an
  // empty string.
  EXPECT_TRUE(Run(StrChr, {Variant("key"), Variant(int('='))}) == Variant(""));

  // A memory block of the script passes as a buffer; a made-up number does not.
  Variant Block;
  Call("GetMem", {VarByRef(Block), Variant(5)});
  Call("FillChar", {Block, Variant(5), Variant(int('z'))});
  EXPECT_TRUE(Run(StrLen, {Block}) == Variant(Cardinal(5))) << "the block ends in a zero of its own";
  const Variant MemSet = Declare(Lib, "memset", "procedure(P: Pointer; C: Integer; N: Cardinal); cdecl");
  Variant MemSetArgs[] = {Variant(2), Variant(int('a')), Block};  // last first, as the machine passes them
  EXPECT_TRUE(CallExternalProcStatement(MemSet, 3, MemSetArgs));
  // Only the first two of the five 'z' bytes are overwritten, which proves that the count and the
  // fill value were not swapped and that the routine wrote into the script's own block.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ScriptBlock(Block.AsInteger()).data()), 5), "aazzz");
  Variant Result;
  Variant Forged[] = {Variant(0x7fff1234)};
  EXPECT_THROW(CallExternalProc(StrLen, 1, Forged, Result), EScriptError);
  EXPECT_THROW(Run(StrLen, {}), EScriptError) << "a wrong argument count";
  // False means that the value is not a launcher at all; a launcher that cannot make the call
  // throws instead.
  EXPECT_FALSE(CallExternalProc(Variant(3), 0, nullptr, Result)) << "no launcher, no call";
}

TEST_F(External, MissingRoutinesFreedLibrariesAndTheSwitchGiveClearErrors) {
  const Variant Lib = LoadC();
  try {
    Declare(Lib, "no_such_routine_here", "procedure; cdecl");
    FAIL() << "a missing routine";
  } catch (const EOSError& E) {
    EXPECT_NE(E.Message.find("has no routine no_such_routine_here"), AnsiString::npos) << E.Message;
  }
  EXPECT_THROW(Declare(Variant(999), "strlen", "function(S: PChar): Integer; cdecl"), EOSError);

  const Variant Abs = Declare(Lib, "abs", "function(X: Integer): Integer; cdecl");
  // The switch is checked both when a routine is declared and at each call. A launcher made
  // earlier stops working while it is off, and works again, without a new declaration, once it is
  // on.
  ScriptExternalCalls = false;
  EXPECT_THROW(Run(Abs, {Variant(-1)}), EScriptError);
  EXPECT_THROW(Declare(Lib, "abs", "function(X: Integer): Integer; cdecl"), EScriptError);
  ScriptExternalCalls = true;
  EXPECT_EQ(Run(Abs, {Variant(-1)}).AsInteger(), 1);

  TMethodInfo* Free = FindClassMethod(nullptr, "FreeLibrary");
  Variant Args[] = {Lib}, Freed;
  // Abs outlives its library here. The launcher must notice this and throw, since jumping to an
  // address in an unloaded library would crash the process.
  InvokeRegisteredMethod(nullptr, nullptr, Free, Args, Freed);
  try {
    Run(Abs, {Variant(-1)});
    FAIL() << "the library was freed";
  } catch (const EScriptError& E) {
    EXPECT_EQ(E.Message, "The library of this routine has been freed");
  }
}

}  // namespace qw
