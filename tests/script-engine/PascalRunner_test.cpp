#include "script-engine/pascal/PascalRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "base/Component.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/pascal/ExprParser.h"
#include "script-engine/pascal/Runtime.h"
#include "script-engine/core/Hub.h"

#include "DispatchTarget.h"
#include "TestDebugger.h"

namespace qw {

namespace {

// A scripter as the runner sees it: its debugger, form class name and global names.
class TPlainScripter : public TScripterBase {
public:
  TPlainScripter() : TScripterBase(nullptr) {}
  void RunScript(Variant&) override {}
  bool Stopped() override { return false; }
  TComponent* GetModuleOwner() override { return nullptr; }
};

// The scripter holds its debugger as an object.
class TObjectDebugger : public TObject, public TTestDebugger {
public:
  TComponent* Script = nullptr;
  bool IsBreakpoint(TComponent* AScript, Integer Line) override {
    Script = AScript;
    return TTestDebugger::IsBreakpoint(AScript, Line);
  }
};

class DelphiRunner : public ::testing::Test {
protected:
  TPlainScripter Scripter;
  void SetUp() override {
    Initialize_dcscript();
    RegisterDelphiRunner();
    Runner = new TDelphiRunner(nullptr);
    ComPtr<IDispatch> Own(new TDCompWrapper);
    static_cast<TDCompWrapper*>(Own.Get())->BindRunner(TDelphiRunner::StaticClass(), nullptr, nullptr);
    Runner->AddNamedItem("@@@", true, Own.Get());
  }
  void TearDown() override {
    Runner->ClearNamedItems();
    Runner->ReleaseRunner();
    FreeScriptBlocks();
    Finalize_dcscript();
  }
  void Compile(const char* Text) { ASSERT_TRUE(Runner->CompileScript(Text, "")); }
  DISPID IdOf(const char* Name) {
    const WideString W = Utf8ToWide(Name);
    DISPID ID = 0;
    Runner->GetIDsOfNames(GUID_NULL, &W, 1, 0, &ID);
    return ID;
  }
  /// Invokes Name with Args in call order; Status gets the answer.
  Variant Invoke(const char* Name, Word Flags, std::vector<Variant> Args, HRESULT& Status, EXCEPINFO* Info = nullptr) {
    std::vector<Variant> LastFirst(Args.rbegin(), Args.rend());
    DISPPARAMS P{LastFirst.data(), nullptr, Cardinal(LastFirst.size()), 0};
    Variant Result;
    EXCEPINFO Local;
    Status = Runner->Invoke(IdOf(Name), GUID_NULL, 0, Flags, P, &Result, Info ? Info : &Local, nullptr);
    return Result;
  }
  /// The value's text, or "!" and the evaluator's error message.
  AnsiString EvaluateText(const char* Expression) {
    try {
      Variant V;
      Runner->Evaluate(Expression, V);
      return VarToStr(V);
    } catch (const EExpressionParser& E) {
      return "!" + E.Message;
    }
  }
  TDelphiRunner* Runner = nullptr;
};

const char* const cScript =
    "var Text, Total, Grid;\n"
    "function Add(a, b = 10): Integer;\n"
    "begin\n"
    "  Result := a + b;\n"
    "end;\n"
    "procedure TForm1.Button1Click(Sender);\n"
    "begin\n"
    "  Total := 'clicked';\n"
    "end;\n"
    "begin\n"
    "  Text := 'abc';\n"
    "  Total := 0;\n"
    "end.";

}  // namespace

TEST_F(DelphiRunner, RoutinesAreCalledByNameWithTheirParameterCounts) {
  Compile(cScript);
  const struct {
    std::vector<Variant> Args;
    HRESULT Status;
    Integer Result;
  } Cases[] = {
      {{Variant(1)}, S_OK, 11},
      {{Variant(1), Variant(2)}, S_OK, 3},
      {{}, DISP_E_BADPARAMCOUNT, 0},
      {{Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT, 0},
  };
  for (const auto& C : Cases) {
    HRESULT Status;
    EXCEPINFO Info;
    Variant R = Invoke("add", DISPATCH_METHOD, C.Args, Status, &Info);
    EXPECT_EQ(Status, C.Status);
    if (Status == S_OK) EXPECT_EQ(R.AsInteger(), C.Result);
    else EXPECT_EQ(WideToUtf8(Info.Description), "Bad parameters count");
  }
}

TEST_F(DelphiRunner, NamesResolveToGlobalsFormHandlersNamedItemsAndNothingElse) {
  Compile(cScript);
  EXPECT_GT(IdOf("Total"), 0);
  EXPECT_EQ(IdOf("Button1Click"), -1) << "without a module component the handler keeps its class name";
  TComponent Form(nullptr);
  Form.SetName("Form1");
  Runner->ModuleOwner = &Form;
  EXPECT_GT(IdOf("Button1Click"), 0);
  Runner->ModuleOwner = nullptr;
  Runner->Scripter = &Scripter;
  Scripter.FormClassName = "TForm1";
  EXPECT_GT(IdOf("Button1Click"), 0) << "the class name of the scripter's form";
  Runner->ModuleOwner = &Form;
  EXPECT_LT(IdOf("@@@"), 0);
  EXPECT_EQ(IdOf("Nothing"), -1);
  HRESULT Status;
  Invoke("Button1Click", DISPATCH_METHOD, {Variant()}, Status);
  EXPECT_EQ(Status, S_OK);
  EXPECT_TRUE(Invoke("Total", DISPATCH_PROPERTYGET, {}, Status) == Variant("clicked"));
}

TEST_F(DelphiRunner, GlobalsAreReadWrittenAndIndexed) {
  Compile(cScript);
  Runner->RunMain();
  HRESULT Status;
  const struct {
    Integer Index;
    const char* Expected;
  } Chars[] = {{1, "a"}, {3, "c"}, {0, ""}, {4, ""}};
  for (const auto& C : Chars)
    EXPECT_TRUE(Invoke("Text", DISPATCH_PROPERTYGET, {Variant(C.Index)}, Status) == Variant(C.Expected)) << C.Index;
  Invoke("Total", DISPATCH_PROPERTYPUT, {Variant(42)}, Status);
  EXPECT_EQ(Status, S_OK);
  EXPECT_EQ(Invoke("Total", DISPATCH_PROPERTYGET, {}, Status).AsInteger(), 42);

  TStringList Names;
  Runner->GetGlobalNames(&Names);
  EXPECT_EQ(Names.CommaText(), "Grid,Text,Total") << "parameters, locals and results are left out";
}

TEST_F(DelphiRunner, RunTimeErrorsStopTheRunAndReachTheCaller) {
  Compile("var a, z;\nbegin\n  z := 0;\n  NoSuchRoutine(1);\n  a := 5;\nend.");
  try {
    Runner->RunMain();
    FAIL() << "an error outside any try with no handler is not silent";
  } catch (const EScriptError& E) {
    EXPECT_EQ(E.Message, "Undeclared identifier: NoSuchRoutine");
  }
  Integer Line = -1, Column = -1;
  ASSERT_TRUE(Runner->ErrorPosition(Line, Column));
  EXPECT_EQ(Line, 3);

  // A handler that does not take the error stops the run; one that takes it lets it go on.
  for (bool Take : {false, true}) {
    Integer Seen = 0;
    Runner->OnError = TScriptErrorHandler([&](TObject*, const EXCEPINFO&, Integer, Integer, bool& Handled) {
      ++Seen;
      Handled = Take;
    });
    Runner->RunMain();
    HRESULT Status;
    EXPECT_EQ(Seen, 1);
    EXPECT_EQ(Invoke("a", DISPATCH_PROPERTYGET, {}, Status).Type() == varInteger, Take);
    EXPECT_EQ(Runner->ErrorLine, 3);
  }
}

// The machine keeps what a call by name found among the global items; each change of what the
// name could reach must show in the next call. Items are asked last added first.
TEST_F(DelphiRunner, CallsByNameFollowChangesOfWhatTheNameReaches) {
  RegisterRunnerRoutine(
      TDelphiRunner::StaticClass(), "CachedGreeting", nullptr, {},
      [](void*, std::span<Variant>, Variant& R) { R = Variant("first"); }, ccRegister, mkiRoutineAdapter);
  RegisterRunnerRoutine(
      TScriptRunner::StaticClass(), "CachedGreeting", nullptr, {},
      [](void*, std::span<Variant>, Variant& R) { R = Variant("second"); }, ccRegister, mkiRoutineAdapter);
  ComPtr<IDispatch> Second(new TDCompWrapper), Third(new TDCompWrapper);
  auto* SecondWrapper = static_cast<TDCompWrapper*>(Second.Get());
  SecondWrapper->BindRunner(TScriptRunner::StaticClass(), nullptr, nullptr);
  Runner->AddNamedItem("second", true, Second.Get());
  Runner->AddNamedItem("third", true, Third.Get());
  TComponent Item(nullptr);
  Compile("function Probe: Variant;\nbegin\n  Result := CachedGreeting;\nend;\nbegin\nend.");
  Runner->RunMain();

  const struct {
    const char* Change;
    std::function<void()> Make;
    const char* Expected;  // nullptr: the named item
  } Steps[] = {
      {"the last item that knows the name answers", [] {}, "second"},
      {"a wrapper bound again", [&] { SecondWrapper->BindRunner(nullptr, nullptr, nullptr); }, "first"},
      {"a new registration", [] { RegisterConstant("CachedGreeting", Variant("constant")); }, "constant"},
      {"a named item of the name",
       [&] { Runner->AddNamedItem("CachedGreeting", false, GetObjectDispatch(&Item).Get()); }, nullptr},
      {"the named item gone", [&] { Runner->DeleteNamedItem("CachedGreeting"); }, "constant"},
  };
  for (const auto& S : Steps) {
    S.Make();
    for (int Round = 0; Round < 2; ++Round) {
      HRESULT Status;
      const Variant R = Invoke("Probe", DISPATCH_METHOD, {}, Status);
      ASSERT_EQ(Status, S_OK) << S.Change;
      if (S.Expected) EXPECT_TRUE(R == Variant(S.Expected)) << S.Change << ": " << R.AsString();
      else EXPECT_EQ(ScriptVariantToObject(R), &Item) << S.Change;
    }
  }
}

// A kept call of a built-in gives way to a global name of the scripter with a handler, however
// the handler comes or goes between calls: the list of global names changed, its mode switched,
// a handler given to a record already listed, another scripter.
TEST_F(DelphiRunner, KeptBuiltInCallsGiveWayToGlobalNameHandlers) {
  Integer Handled = 0;
  TGlobalNameCall Plain, Handler, Other;
  const auto Count = [](void* Data, Integer, Variant*) { ++*static_cast<Integer*>(Data); };
  Handler.Handler = Other.Handler = Count;
  Handler.HandlerData = Other.HandlerData = &Handled;
  TPlainScripter Second;
  Second.GlobalNames()->AddObject("Length", &Other);
  Second.GlobalNameMode = true;
  Runner->Scripter = &Scripter;
  Compile("function Probe: Variant;\nbegin\n  Result := Length('abc');\nend;\nbegin\nend.");
  Runner->RunMain();

  const struct {
    const char* Change;
    std::function<void()> Make;
    bool Handles;  // else the built-in answers
  } Steps[] = {
      {"no global names", [] {}, false},
      {"a handler listed, the mode off", [&] { Scripter.GlobalNames()->AddObject("Length", &Handler); }, false},
      {"the mode on", [&] { Scripter.GlobalNameMode = true; }, true},
      {"the mode off again", [&] { Scripter.GlobalNameMode = false; }, false},
      {"a record without handler",
       [&] {
         Scripter.GlobalNames()->Clear();
         Scripter.GlobalNames()->AddObject("Length", &Plain);
         Scripter.GlobalNameMode = true;
       },
       false},
      {"the record given a handler", [&] { Plain.Handler = Count, Plain.HandlerData = &Handled; }, true},
      {"the list changed inside an update",
       [&] {
         Scripter.GlobalNames()->BeginUpdate();
         Scripter.GlobalNames()->Clear();
       },
       false},
      {"another scripter", [&] { Runner->Scripter = &Second; }, true},
      {"no scripter", [&] { Runner->Scripter = nullptr; }, false},
  };
  for (const auto& S : Steps) {
    S.Make();
    for (int Round = 0; Round < 2; ++Round) {
      Handled = 0;
      HRESULT Status;
      const Variant R = Invoke("Probe", DISPATCH_METHOD, {}, Status);
      ASSERT_EQ(Status, S_OK) << S.Change;
      EXPECT_EQ(Handled, S.Handles ? 1 : 0) << S.Change << ", round " << Round;
      if (!S.Handles) EXPECT_EQ(VarToStr(R), "3") << S.Change << ", round " << Round;
    }
  }
  Scripter.GlobalNames()->EndUpdate();
}

// A built-in that a call by name found once is called directly afterwards (and its PopObject
// left out): outside the debugger that must give what the plain code gives under it, values,
// errors and their lines alike, and a script routine of the same name reaches the calls it
// reached before.
// Runs of instructions that the machine takes as one operation outside the debugger leave
// every variable that the script reads again as the plain code does: a routine's local that
// holds an operator's result, steps that end a loop's body (also in a protected block).
TEST_F(DelphiRunner, FusedRunsLeaveTheVariablesAsThePlainCode) {
  const struct {
    const char* Source;
    const char* Result;  // the global r's text
  } Cases[] = {
      {"var r;\nfunction Rest(n): Integer;\nvar t;\nbegin\n  Result := 0;\n  t := n;\n  t := t mod 4;\n"
       "  Result := Result + t;\n  Result := Result + t;\nend;\nbegin\n  r := Rest(7) * 100 + Rest(-9);\nend.",
       "598"},
      {"var r, i;\nbegin\n  r := 0;\n  i := 10;\n  while i > 0 do begin\n    r := r + i;\n    i := i - 3;\n"
       "  end;\n  r := r * 10 + i;\nend.",
       "218"},
      {"var r, i;\nbegin\n  r := '';\n  i := 0;\n  while True do begin\n    try\n      i := i + 1;\n"
       "      if i > 2 then break;\n    finally\n      r := r + 'f';\n    end;\n  end;\n  r := r + Copy('0123', i + 1, 1);\nend.",
       "fff3"},
  };
  for (const auto& C : Cases) {
    for (bool Plain : {false, true}) {
      Compile(C.Source);
      Runner->Program()->DebugMode = Plain;
      Runner->RunMain();
      HRESULT Status;
      EXPECT_EQ(VarToStr(Invoke("r", DISPATCH_PROPERTYGET, {}, Status)), C.Result)
          << C.Source << (Plain ? " (plain)" : " (fused)");
    }
  }
}

// An operator answers the same for constants and for variables of their values, folded or run,
// plain or fused: the lowest Integer divided by -1 is the Int64 its literal gives, and a real
// constant keeps real arithmetic on the left of an operator as on the right. A whole real
// constant assigned alone is still loaded as an Integer.
TEST_F(DelphiRunner, ConstantsAndVariablesOfOneValueGiveOneResult) {
  const struct {
    const char* Expression;
    const char* Text;
    TVarType Type;
  } Cases[] = {
      {"i div -1", "2147483648", varInt64},
      {"i div m", "2147483648", varInt64},
      {"(-2147483647 - 1) div -1", "2147483648", varInt64},
      {"-2147483648 div -1", "2147483648", varInt64},
      {"i mod -1", "0", varInteger},
      {"(-2147483647 - 1) mod -1", "0", varInteger},
      {"2.0 * j", "6", varDouble},
      {"j * 2.0", "6", varDouble},
      {"1.0 + j", "4", varDouble},
      {"j + 1.0", "4", varDouble},
      {"5.0 - j", "2", varDouble},
      {"j + 1", "4", varInteger},
      {"2.0", "2", varInteger},
  };
  for (const auto& C : Cases) {
    const std::string Source = std::string("var r, i, j, m;\nbegin\n  i := -2147483647 - 1;\n  j := 3;\n  m := -1;\n") +
                               "  r := " + C.Expression + ";\nend.";
    for (bool Plain : {false, true}) {
      Compile(Source.c_str());
      Runner->Program()->DebugMode = Plain;
      Runner->RunMain();
      HRESULT Status;
      const Variant R = Invoke("r", DISPATCH_PROPERTYGET, {}, Status);
      EXPECT_EQ(VarToStr(R), C.Text) << C.Expression << (Plain ? " (plain)" : " (fused)");
      EXPECT_EQ(R.Type(), C.Type) << C.Expression << (Plain ? " (plain)" : " (fused)");
    }
  }
}

TEST_F(DelphiRunner, KeptBuiltInCallsAgreeWithThePlainCode) {
  const struct {
    const char* Source;
    const char* Result;  // the global r's text; nullptr: an error
    const char* Error;
    Integer Line;
    bool Debugged = true;  // also run under the debugger, which reports an error where it arises
  } Cases[] = {
      {"var r, i;\nbegin\n  r := 0;\n  for i := 1 to 5 do r := r + Length(Copy('abcdef', i, 3));\nend.", "14", "", -1},
      {"var r, i, s;\nbegin\n  s := 'ab';\n  r := '';\n  for i := 1 to 3 do r := r + Copy(s + s, i, 2);\nend.",
       "abbaab", "", -1},
      // Empty texts: an empty argument, and results past the end that are empty.
      {"var r, i;\nbegin\n  r := '';\n  for i := 1 to 4 do r := r + '[' + Copy('', i, 2) + Copy('abc', i, 1) + "
       "Copy('xyz', 1, Length(Copy('ab', i, 5))) + ']';\nend.",
       "[axy][bx][c][]", "", -1},
      // A result kept in a variable while the next call's result takes its slot, and an argument
      // whose variable changes after the call.
      {"var r, i, x, y, t;\nbegin\n  r := '';\n  x := '';\n  t := 'abc';\n  for i := 1 to 3 do begin\n    y := x;\n"
       "    x := Copy('abcdef', i, 2);\n    r := r + y + x + Copy(t, i, 1) + ',';\n    t := t + Copy('123', i, 1);\n  "
       "end;\n"
       "  r := r + x + t;\nend.",
       "aba,abbcb,bccdc,cdabc123", "", -1},
      // A result written to the argument's own variable; both arguments one variable; a number
      // taken as a text.
      {"var r, i, s;\nbegin\n  s := 'abcdefgh';\n  for i := 1 to 3 do s := Copy(s, 2, Length(s));\n"
       "  r := s + Copy('0123', Pos(s, s) + 1, 1) + Copy(12345, 2, 3);\nend.",
       "defgh1234", "", -1},
      // Arguments in global variables and in a routine's parameters, under its frame; the result
      // into a global.
      {"var a, b, r, i;\nfunction F(x, y): Integer;\nbegin\n  Result := Pos(x, y);\nend;\nbegin\n  a := 'cd';\n"
       "  b := 'abcd';\n  for i := 1 to 2 do r := Pos(a, b);\n  r := r * 10 + F(b, a) + F('b', b);\nend.",
       "32", "", -1},
      // Declared after the routine that calls it: that call keeps reaching the built-in.
      {"var r;\nprocedure P;\nbegin\n  r := r * 100 + Length('abc');\nend;\n"
       "function Length(S): Integer;\nbegin\n  Result := 99;\nend;\n"
       "begin\n  r := 0;\n  P;\n  P;\n  r := r * 100 + Length('abc');\nend.",
       "30399", "", -1},
      // The built-in raises on the third round, after two kept calls.
      {"var r, i, c;\nbegin\n  r := '';\n  for i := 1 to 3 do begin\n    if i = 3 then c := 'x' else c := i;\n"
       "    r := r + Copy('abc', c, 1);\n  end;\nend.",
       nullptr, "Could not convert variant of type (String) into type", 5},
      {"var r, i, c;\nbegin\n  r := '';\n  try\n    for i := 1 to 3 do begin\n      if i = 3 then c := 'x' else c := "
       "i;\n"
       "      r := r + Copy('abc', c, 1);\n    end;\n  except\n    r := r + '!';\n  end;\nend.",
       "ab!", "", -1, false},
  };
  for (const auto& C : Cases) {
    for (bool Plain : {false, true}) {
      if (Plain && !C.Debugged) continue;
      Compile(C.Source);
      Runner->Program()->DebugMode = Plain;
      const char* Code = Plain ? "plain" : "fused";
      AnsiString Error;
      try {
        Runner->RunMain();
      } catch (const Exception& E) {
        Error = E.Message;  // under the debugger with the position before it
      }
      if (!C.Result) {
        EXPECT_NE(Error.find(C.Error), AnsiString::npos) << C.Source << " (" << Code << "): " << Error;
        Integer Line = -1, Column = -1;
        EXPECT_TRUE(Runner->ErrorPosition(Line, Column));
        EXPECT_EQ(Line, C.Line) << C.Source << " (" << Code << ")";
        continue;
      }
      EXPECT_EQ(Error, "") << C.Source << " (" << Code << ")";
      HRESULT Status;
      EXPECT_EQ(VarToStr(Invoke("r", DISPATCH_PROPERTYGET, {}, Status)), C.Result) << C.Source << " (" << Code << ")";
    }
  }
}

TEST_F(DelphiRunner, CompiledProgramsAreSavedAndLoaded) {
  HRESULT Status;
  TDelphiRunner Fresh(nullptr);
  TMemoryStream Stream;
  EXPECT_THROW(Fresh.SaveCompiled(Stream), Exception);
  EXPECT_EQ(Fresh.Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, *std::make_unique<DISPPARAMS>(), nullptr, nullptr, nullptr),
            DISP_E_EXCEPTION)
      << "Compile before run";

  Compile(cScript);
  Runner->SaveCompiled(Stream);
  Stream.SetPosition(0);
  Fresh.LoadCompiled(Stream);
  TMemoryStream Again;
  Fresh.SaveCompiled(Again);  // no source held: the loaded tables and code
  EXPECT_GT(Again.Size(), 0);
  Fresh.RunMain();
  const WideString Name = u"Add";
  DISPID ID = 0;
  ASSERT_EQ(Fresh.GetIDsOfNames(GUID_NULL, &Name, 1, 0, &ID), S_OK);
  Variant Args[] = {Variant(4), Variant(3)};
  DISPPARAMS P{Args, nullptr, 2, 0};
  Variant R;
  EXPECT_EQ(Fresh.Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, P, &R, nullptr, nullptr), S_OK);
  EXPECT_EQ(R.AsInteger(), 7);
  (void)Status;
}

TEST_F(DelphiRunner, GlobalNamesOfTheScripterAreNativeCallsOrHandlers) {
  TGlobalNameCall Twice, Note;
  Twice.Native = TNativeCall::Of<TNativeShape::Float>(+[](void*, double X) { return 2 * X; });
  std::vector<Variant> Noted;
  Note.Handler = [](void* Data, Integer Count, Variant* Args) {
    static_cast<std::vector<Variant>*>(Data)->assign(Args, Args + Count);
  };
  Note.HandlerData = &Noted;
  Scripter.GlobalNames()->AddObject("Twice", &Twice);
  Scripter.GlobalNames()->AddObject("Note", &Note);
  Scripter.GlobalNameMode = true;
  Runner->Scripter = &Scripter;
  Compile("var X;\nbegin\n  X := Twice(21);\n  Note(X + 1, 'b');\nend.");
  Runner->RunMain();
  HRESULT Status;
  EXPECT_EQ(Invoke("X", DISPATCH_PROPERTYGET, {}, Status).AsInteger(), 42) << "a native call of kind 3";
  ASSERT_EQ(Noted.size(), 2u) << "a name with only a handler is called by name";
  EXPECT_EQ(Noted[0].AsString(), "b");
  EXPECT_EQ(Noted[1].AsInteger(), 43);
  Scripter.GlobalNames()->Clear();
}

// What the evaluator gives against an idle program ("!" starts an expected error message).
TEST_F(DelphiRunner, EvaluatorExpressions) {
  Compile(
      "const Limit = 10;\n"
      "var Text, Items;\n"
      "function Add(a, b = 10): Integer;\n"
      "begin\n  Result := a + b;\nend;\n"
      "procedure Touch;\nbegin\n  Text := 'touched';\nend;\n"
      "begin\n  Text := 'abc';\n  Items := [1, 'two', 3.5];\nend.");
  Runner->RunMain();
  ComPtr<TDispatchTarget> Box(new TDispatchTarget);
  Box->Value = Variant(5);
  Runner->AddNamedItem("Box", true, Box.Get());
  const struct {
    const char* Expression;
    const char* Expected;
  } Cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"7 div 2", "3"},
      {"7 / 2", "3.5"},
      {"7 mod 4 xor 1", "2"},
      {"$FF shl 4", "4080"},
      {"-Limit + 1", "-9"},
      {"1 < 2 < 3", "!Syntax error: unexpected <"},
      {"2 >= 3", "False"},
      {"2 <> 3", "True"},
      {"not True", "False"},
      {"nil", "0"},
      {"'it''s'", "it's"},
      {"'a'#66'c'", "aBc"},
      {"Text like 'A?C'", "True"},
      {"Text like 'b*'", "False"},
      {"Text[2]", "b"},
      {"Text[9]", ""},
      {"Items[2] * 2", "7"},
      {"pi > 3.14", "True"},
      {"Add(1, 2)", "3"},
      {"Add(Add(1, 2), Limit) * 2", "26"},
      {"Copy(Text, 2, 2)", "bc"},
      {"Box.Value + Value", "10"},
      {"Box.Concat('a', 'b')", "ab"},
      {"Box[3]", "30"},
      {"Box.Fail", "!Cannot do that"},
      {"Box.Nope", "!Nope : Property Nope does not exist"},
      {"Text.Length", "!Object type required"},
      {"Add(1)", "!Bad parameters count"},
      {"Touch", "!Can't evaluate : Touch"},
      {"Nothing + 1", "!Undeclared identifier: Nothing"},
      {"(1 + 2", "!Syntax error: ')' expected"},
      {"* 2", "!Syntax error: unexpected *"},
      {"begin", "!Syntax error: unexpected begin"},
  };
  for (const auto& C : Cases) EXPECT_EQ(EvaluateText(C.Expression), C.Expected) << C.Expression;
  AnsiString Many = "Box.Concat('x'";
  for (Integer K = 1; K < 150; ++K) Many += ", 'x'";
  EXPECT_EQ(EvaluateText((Many + ")").c_str()), AnsiString(150, 'x')) << "any number of arguments";
  for (Integer Depth : {900, 100000}) {
    const AnsiString Nested = AnsiString(size_t(Depth), '(') + "1" + AnsiString(size_t(Depth), ')');
    EXPECT_EQ(EvaluateText(Nested.c_str()), Depth < 1000 ? "1" : "!Nesting too deep") << Depth;
    EXPECT_EQ(EvaluateText((AnsiString(size_t(Depth), '-') + "1").c_str()), Depth < 1000 ? "1" : "!Nesting too deep")
        << Depth;
  }
}

// The evaluator reads the whole text: what is left over, and an operand that is missing, make a
// syntax error instead of a value made of the part read. The debugger's Evaluate, its watches
// and its breakpoint conditions all read through it.
TEST_F(DelphiRunner, AMalformedExpressionIsASyntaxError) {
  Compile(
      "var I, AName, Times, Items;\n"
      "function Add(a, b): Integer;\nbegin\n  Result := a + b;\nend;\n"
      "begin\n  I := 1;\n  AName := 'Ann';\n  Times := 0;\n  Items := [1, 2];\nend.");
  Runner->RunMain();
  ComPtr<TDispatchTarget> Box(new TDispatchTarget);
  Runner->AddNamedItem("Box", true, Box.Get());
  const struct {
    const char* Expression;
    const char* Expected;
  } Cases[] = {
      {"I 5", "!Syntax error: unexpected 5"},
      {"I +", "!Syntax error: operand expected"},
      {"AName +", "!Syntax error: operand expected"},
      {"Times div", "!Syntax error: operand expected"},
      {"I <", "!Syntax error: operand expected"},
      {"I and not", "!Syntax error: operand expected"},
      {"-", "!Syntax error: operand expected"},
      {"I I", "!Syntax error: unexpected I"},
      {"I)", "!Syntax error: unexpected )"},
      {"I;", "!Syntax error: unexpected ;"},
      {"(I", "!Syntax error: ')' expected"},
      {"Add(1 2)", "!Syntax error: ')' expected but 2 found"},
      {"Add(1,", "!Syntax error: operand expected"},
      {"Items[1", "!Syntax error: ']' expected"},
      {"Box.", "!Syntax error: member name expected"},
      {"Box.+", "!Syntax error: unexpected +"},
      {"'Ann", "!Syntax error: unterminated string"},
      // Well-formed: the value, comments aside.
      {"I + 5", "6"},
      {"AName + 'x'", "Annx"},
      {"Times div 1", "0"},
      {"I { note } + 1 (* more *)", "2"},
      {"Add(I, 2) * -I", "-3"},
      {"Items[1] + 1", "3"},
      {"Times div 0", "!Division by zero"},
  };
  for (const auto& C : Cases) {
    AnsiString Got;
    try {
      Got = EvaluateText(C.Expression);
    } catch (const Exception& E) {
      Got = "!" + E.Message;
    }
    EXPECT_EQ(Got, C.Expected) << C.Expression;
  }
}

// The debugger shows an object by its name and class, and no object as nil, where a conversion
// of the value to text would fail.
TEST_F(DelphiRunner, ValueTextShowsObjects) {
  TComponent Named(nullptr);
  Named.SetName("Button1");
  TStringList List;
  ComPtr<TDispatchTarget> Foreign(new TDispatchTarget);
  Variant OfNamed, OfList, OfNil, OfForeign(static_cast<IDispatch*>(Foreign.Get()));
  ObjectToDispatchVariant(OfNamed, &Named);
  ObjectToDispatchVariant(OfList, &List);
  ObjectToDispatchVariant(OfNil, nullptr);
  EXPECT_EQ(ValueText(OfNamed), "Button1: TComponent");
  EXPECT_EQ(ValueText(OfList), "TStringList");
  EXPECT_EQ(ValueText(OfNil), "nil");
  EXPECT_EQ(ValueText(Variant(static_cast<IDispatch*>(nullptr))), "nil");
  EXPECT_EQ(ValueText(OfForeign), "(object)");
  EXPECT_EQ(ValueText(Variant(0)), "0") << "nil of the language is the number 0";
  EXPECT_EQ(ValueText(Variant("text")), "text");
}

// The runner hands the machine the scripter's debugger: breakpoints pause the program, and the
// evaluator sees the paused routine's parameters and locals, the globals, and calls script
// functions while the program waits.
const char* const cPausedScript =
    "var Total, X, I;\n"                // 0
    "function Twice(a): Integer;\n"     // 1
    "begin\n"                           // 2
    "  Result := a * 2 + X;\n"          // 3
    "end;\n"                            // 4
    "procedure Sum(Count; var Acc);\n"  // 5
    "var X, K;\n"                       // 6
    "begin\n"                           // 7
    "  X := 100;\n"                     // 8
    "  for K := 1 to Count do\n"        // 9
    "    Acc := Acc + K;\n"             // 10
    "  Total := Acc;\n"                 // 11
    "end;\n"                            // 12
    "begin\n"                           // 13
    "  X := 1;\n"                       // 14
    "  I := 0;\n"                       // 15
    "  Sum(3, I);\n"                    // 16
    "  Total := Total + Twice(5);\n"    // 17
    "end.";                             // 18

TEST_F(DelphiRunner, EvaluatorAgainstAPausedProgram) {
  TObjectDebugger Debugger;
  Scripter.Debugger = &Debugger;
  Runner->Scripter = &Scripter;
  Compile(cPausedScript);
  ASSERT_TRUE(Runner->Program()->DebugMode) << "the runner hands the machine the scripter's debugger";
  Debugger.Program = Runner->Program();
  Debugger.Breakpoints = {16, 11};
  const struct {
    Integer Line;
    const char* Expression;
    const char* Expected;
  } Cases[] = {
      {11, "X", "100"},  // the local shadows the global
      {11, "Count", "3"},
      {11, "Acc", "6"},  // a var parameter: its variable
      {11, "I", "6"},
      {11, "K * 10 div 4", "10"},
      {11, "Twice(Count) + 1", "8"},  // the function sees the global X
      {11, "Sum(1, 2)", "!Can't evaluate : Sum"},
      {11, "Twice(1, 2)", "!Bad parameters count"},
      {16, "X", "1"},
      {16, "I", "0"},
      {16, "Count", "!Undeclared identifier: Count"},
      {16, "Twice(I + 2)", "5"},
  };
  std::vector<AnsiString> Got(std::size(Cases));
  Debugger.OnPause = [&] {
    const Integer Line = Runner->GetCurrentLine();
    for (size_t K = 0; K < std::size(Cases); ++K) {
      if (Cases[K].Line == Line) Got[K] = EvaluateText(Cases[K].Expression);
    }
  };
  Runner->RunMain();
  EXPECT_EQ(Debugger.Pauses, (std::vector<Integer>{16, 11}));
  EXPECT_EQ(Debugger.Script, &Scripter) << "breakpoints are asked for the scripter's script";
  for (size_t K = 0; K < std::size(Cases); ++K) EXPECT_EQ(Got[K], Cases[K].Expected) << Cases[K].Expression;
  HRESULT Status;
  EXPECT_EQ(Invoke("Total", DISPATCH_PROPERTYGET, {}, Status).AsInteger(), 17)
      << "the run goes on where it paused after the calls made meanwhile";
}

TEST_F(DelphiRunner, SteppingThroughTheRunner) {
  const struct {
    const char* Name;
    void (TDelphiRunner::*Command)();
    std::vector<const char*> Actions;
    std::vector<Integer> Pauses;
    std::set<Integer> Breakpoints = {};
  } Cases[] = {
      {"trace into from the start, then step over",
       &TDelphiRunner::TraceInto,
       {"over", "over", "over"},
       {14, 15, 16, 17}},
      {"step over from the start, then into a routine",
       &TDelphiRunner::StepOver,
       {"over", "over", "into"},
       {14, 15, 16, 8}},
      // The body of the loop stands on a line of its own.
      {"a breakpoint in a loop's body pauses at every round", &TDelphiRunner::RunMain, {}, {10, 10, 10}, {10}},
      {"stepping goes round a loop through its for line",
       &TDelphiRunner::RunMain,
       {"over", "over", "over", "over", "over", "over", "over", "run"},
       {9, 10, 9, 10, 9, 10, 9, 11},
       {9}},
  };
  for (const auto& C : Cases) {
    TObjectDebugger Debugger;
    Scripter.Debugger = &Debugger;
    Runner->Scripter = &Scripter;
    Compile(cPausedScript);
    Debugger.Program = Runner->Program();
    Debugger.Actions = C.Actions;
    Debugger.Breakpoints = C.Breakpoints;
    (Runner->*C.Command)();
    EXPECT_EQ(Debugger.Pauses, C.Pauses) << C.Name;
  }
  Scripter.Debugger = nullptr;
}

TEST_F(DelphiRunner, BaseOperations) {
  Variant V = Variant(1);
  Runner->Evaluate("", V);
  EXPECT_EQ(V.Type(), varEmpty);
  AnsiString Self;
  Runner->GetSelfName(Self);
  EXPECT_EQ(Self, "self");
  EXPECT_EQ(Runner->GetCurrentLine(), -1);
  EXPECT_THROW(Runner->Resume(), Exception);
  // Other suites register runner classes for these names too: ask for this class's own entries.
  for (const char* Ext : {"PAS", "scrpas"})
    EXPECT_NE(FindRegistrationExact(TDelphiRunner::StaticClass(), {"ScriptRun.Extension", "ScriptRun.Description"},
                                    moIgnoreCase, {Variant(Ext), Variant("QuillPascal")}),
              nullptr);

  // Released while a script object is out, the runner lives until the last reference goes.
  auto* Other = new TDelphiRunner(nullptr);
  ComPtr<IDispatch> Held = Other->GetScriptDispatch();
  Other->ReleaseRunner();
  EXPECT_EQ(Held->GetTypeInfoCount(std::make_unique<Integer>().get()), S_OK);
  Held = nullptr;  // frees it (the sanitizers see a leak or a double free otherwise)
}

// --- Mended faults ----------------------------------------------------------------------------

// A routine declared forward and never given a body has no code: every way of calling it from
// outside reports it, and none runs the main block instead.
TEST_F(DelphiRunner, ARoutineWithoutBodyIsNotFoundFromOutside) {
  Compile("var Ran;\nprocedure Later; forward;\nfunction Twice(N): Integer; forward;\nbegin\n  Ran := 1;\nend.");
  HRESULT Status;
  try {
    Invoke("Later", DISPATCH_METHOD, {}, Status);
    ADD_FAILURE() << "Later ran";
  } catch (const EScriptError& E) {
    EXPECT_EQ(E.Message, "Later\r\nProcedure Later not found");
  }
  try {
    Variant V;
    Runner->Evaluate("Twice(2)", V);
    ADD_FAILURE() << "Twice ran";
  } catch (const EScriptError& E) {
    EXPECT_EQ(E.Message, "Procedure Twice not found");
  }
  Variant Result;
  Runner->CallRoutine("Twice", 0, nullptr, Result);
  EXPECT_TRUE(VarIsClear(Invoke("Ran", DISPATCH_PROPERTYGET, {}, Status))) << "the main block never ran";
}

// A routine's parameters and locals are in the identifier table under dotted names; reading them
// through the dispatch answers a dispatch error.
TEST_F(DelphiRunner, ALocalByItsDottedNameIsADispatchError) {
  Compile("procedure P(N);\nvar X;\nbegin\nend;\nbegin\nend.");
  for (const char* Name : {"P.N", "P.X"}) {
    HRESULT Status = S_OK;
    EXPECT_NO_THROW(Invoke(Name, DISPATCH_PROPERTYGET, {}, Status)) << Name;
    EXPECT_EQ(Status, DISP_E_MEMBERNOTFOUND) << Name;
    EXPECT_NO_THROW(Invoke(Name, DISPATCH_PROPERTYPUT, {Variant(1)}, Status)) << Name;
    EXPECT_EQ(Status, DISP_E_MEMBERNOTFOUND) << Name;
  }
}

// Code insight reads the identifiers, the collected errors and the block lines of a compile-only
// compile through the runner.
TEST_F(DelphiRunner, CodeInsightAccessors) {
  EXPECT_EQ(Runner->GetGlobalIdentifiers(), nullptr);
  EXPECT_EQ(Runner->GetCompileErrors(), nullptr);
  EXPECT_EQ(Runner->CountBlocksStartingAt(0), 0);
  Runner->CompileOnlyMode = true;
  Runner->Silent = true;
  Runner->CompileScript(
      "procedure A;\nbegin\n  if 1 then\n  begin\n  end;\nend;\n"
      "procedure B;\nbegin\n  x := ;\nend;\nbegin\nend.",
      "");
  ASSERT_NE(Runner->GetGlobalIdentifiers(), nullptr);
  Integer Index;
  EXPECT_TRUE(Runner->GetGlobalIdentifiers()->Find("A", Index));
  EXPECT_TRUE(Runner->GetGlobalIdentifiers()->Find("B", Index));
  ASSERT_NE(Runner->GetCompileErrors(), nullptr);
  ASSERT_EQ(Runner->GetCompileErrors()->size(), 1u);
  EXPECT_EQ((*Runner->GetCompileErrors())[0].Line, 8);
  EXPECT_EQ(Runner->CountBlocksStartingAt(0), 1) << "A";
  EXPECT_EQ(Runner->CountBlocksStartingAt(2), 1) << "the if";
  EXPECT_EQ(Runner->CountBlocksEndingAt(5), 1) << "A ends";
  EXPECT_EQ(Runner->CountBlocksStartingAt(1), 0);
}

// The program reaches the debugger object through four accessors, which do nothing without one.
TEST_F(DelphiRunner, DebuggerAccessors) {
  EXPECT_FALSE(IsStepping(*Runner));
  EXPECT_FALSE(IsTerminated(*Runner));
  SetStepping(*Runner, true);
  SetPaused(*Runner, false);
  TObjectDebugger Debugger;
  Scripter.Debugger = &Debugger;
  Runner->Scripter = &Scripter;
  SetStepping(*Runner, true);
  EXPECT_TRUE(IsStepping(*Runner));
  Debugger.Terminated = true;
  EXPECT_TRUE(IsTerminated(*Runner));
  Scripter.Debugger = nullptr;
  Runner->Scripter = nullptr;
}

// A saved program ends where it ends: what follows it in the stream stays there.
TEST_F(DelphiRunner, LoadingASavedProgramStopsAtItsEnd) {
  Compile(cScript);
  TMemoryStream Stream;
  Runner->SaveCompiled(Stream);
  const Int64 End = Stream.Position();
  const char Trailer[] = "after";
  Stream.WriteBuffer(Trailer, 5);
  Stream.SetPosition(0);
  TDelphiRunner Fresh(nullptr);
  Fresh.LoadCompiled(Stream);
  EXPECT_EQ(Stream.Position(), End);
  char Read[5] = {};
  Stream.ReadBuffer(Read, 5);
  EXPECT_EQ(std::string(Read, 5), "after");
}

// Runs of the machine nested through Evaluate are counted: a script that evaluates itself ends
// in "Stack overflow", which its try catches, instead of overflowing the native stack.
TEST_F(DelphiRunner, EvaluateRecursionIsAStackOverflowTheScriptCatches) {
  Compile(
      "var Caught;\nfunction F: Integer;\nbegin\n  Result := Evaluate('F');\nend;\n"
      "begin\n  try\n    F;\n  except\n    Caught := ExceptionMessage;\n  end;\nend.");
  Runner->RunMain();
  HRESULT Status;
  EXPECT_EQ(Invoke("Caught", DISPATCH_PROPERTYGET, {}, Status).AsString(), "Stack overflow");
}

// Runaway recursion ends in "Stack overflow", which the script catches, once the machine's stacks
// reach their bound, whether the routine keeps values or none: the depth reached follows the
// bound, which a setting raises. A recursion 100,000 calls deep runs under the default bound.
TEST_F(DelphiRunner, RunawayRecursionIsAStackOverflowWithinTheBound) {
  const char* const Routines[] = {
      "procedure P;\nbegin\n  Depth := Depth + 1;\n  P;\nend;\n",
      "procedure P(N);\nvar A, B;\nbegin\n  Depth := N;\n  A := N * 2;\n  B := A + 1;\n  P(N + 1);\nend;\n"};
  const Int64 Default = ScriptStackLimit();
  struct TRestore {
    Int64 Bytes;
    ~TRestore() { SetScriptStackLimit(Bytes); }
  } Restore{Default};
  for (const char* Routine : Routines) {
    SCOPED_TRACE(Routine);
    std::vector<Integer> Depths;
    for (Int64 Limit : {Int64(4) << 20, Int64(8) << 20}) {
      SetScriptStackLimit(Limit);
      const AnsiString Text = AnsiString("var Depth, Caught;\n") + Routine +
                              (std::strchr(Routine, 'N') ? "begin\n  Depth := 0;\n  try\n    P(1);\n"
                                                         : "begin\n  Depth := 0;\n  try\n    P;\n") +
                              "  except\n    Caught := ExceptionMessage;\n  end;\nend.";
      Compile(Text.c_str());
      const auto Start = std::chrono::steady_clock::now();
      Runner->RunMain();
      EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1));
      HRESULT Status;
      EXPECT_EQ(Invoke("Caught", DISPATCH_PROPERTYGET, {}, Status).AsString(), "Stack overflow");
      const Integer Depth = Invoke("Depth", DISPATCH_PROPERTYGET, {}, Status).AsInteger();
      EXPECT_LE(Int64(Depth) * 32, Limit);  // a frame's value slot, record and return address at least
      Depths.push_back(Depth);
    }
    EXPECT_NEAR(double(Depths[1]) / Depths[0], 2.0, 0.1);
  }
  SetScriptStackLimit(Default);
  Compile(
      "function D(N): Integer;\nbegin\n  if N = 0 then Result := 0 else Result := D(N - 1) + 1;\nend;\n"
      "var R;\nbegin\n  R := D(100000);\nend.");
  Runner->RunMain();
  HRESULT Status;
  EXPECT_EQ(Invoke("R", DISPATCH_PROPERTYGET, {}, Status).AsInteger(), 100000);
}

// A run bounded by the runner's memory limit fails with "Out of memory", which the script's except
// and finally see.
TEST_F(DelphiRunner, AScriptPastItsMemoryLimitGetsOutOfMemory) {
  Runner->SetMemoryLimit(8 << 20);
  Compile(
      "var S, Caught, Cleaned;\nbegin\n  try\n    try\n      S := 'x';\n"
      "      while True do S := S + S;\n    finally\n      Cleaned := 1;\n    end;\n"
      "  except\n    Caught := ExceptionMessage;\n    S := '';\n  end;\nend.");
  Runner->RunMain();
  HRESULT Status;
  EXPECT_EQ(Invoke("Caught", DISPATCH_PROPERTYGET, {}, Status).AsString(), "Out of memory");
  EXPECT_EQ(Invoke("Cleaned", DISPATCH_PROPERTYGET, {}, Status).AsInteger(), 1);
}

// A loop that calls nothing can be stopped from another thread: Halt (the host's and the
// debugger's Stop) ends the run where it stands; an abort (Ctrl+C of quillwork run) runs the
// finally blocks, passes the except blocks by and ends the run with EScriptStopped.
TEST_F(DelphiRunner, ALoopThatCallsNothingCanBeStopped) {
  for (bool Abort : {false, true}) {
    std::promise<void> Running;
    TGlobalNameCall Started;
    Started.Handler = [](void* Data, Integer, Variant*) { static_cast<std::promise<void>*>(Data)->set_value(); };
    Started.HandlerData = &Running;
    Scripter.GlobalNames()->AddObject("Started", &Started);
    Scripter.GlobalNameMode = true;
    Runner->Scripter = &Scripter;
    Compile(
        "var Excepted, Cleaned;\nbegin\n  try\n    try\n      Started;\n      while True do ;\n"
        "    except\n      Excepted := 1;\n    end;\n  finally\n    Cleaned := 1;\n  end;\nend.");
    bool Stopped = false;
    std::thread Run([&] {
      try {
        Runner->RunMain();
      } catch (const EScriptStopped&) {
        Stopped = true;
      }
    });
    ASSERT_EQ(Running.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    if (Abort) Runner->Program()->Abort();
    else Runner->Halt();
    Run.join();
    HRESULT Status;
    EXPECT_EQ(Stopped, Abort);
    EXPECT_TRUE(VarIsClear(Invoke("Excepted", DISPATCH_PROPERTYGET, {}, Status))) << Abort;
    EXPECT_EQ(!VarIsClear(Invoke("Cleaned", DISPATCH_PROPERTYGET, {}, Status)), Abort);
    Scripter.GlobalNames()->Clear();
    Runner->Scripter = nullptr;
  }
}

// A value written through an object's default indexed property (Obj[I] := V) is the object's
// alone once the write is done: the run keeps no copy of it.
TEST_F(DelphiRunner, AValueWrittenThroughTheDefaultIndexedPropertyIsNotKept) {
  ComPtr<TDispatchTarget> Box(new TDispatchTarget), Item(new TDispatchTarget);
  Runner->AddNamedItem("Box", false, Box.Get());
  Runner->AddNamedItem("Item", false, Item.Get());
  const Integer Before = Item->RefCount();
  Compile(
      "procedure Fill;\n"
      "var B, I;\n"
      "begin\n"
      "  B := Box;\n"
      "  for I := 1 to 3 do\n"
      "    B[I] := Item;\n"
      "end;\n"
      "begin\n"
      "  Fill;\n"
      "end.");
  Runner->RunMain();
  ASSERT_EQ(Box->Written.size(), 3u) << Runner->ErrorMessage;
  Box->Written.clear();
  EXPECT_EQ(Item->RefCount(), Before);
}

TEST_F(DelphiRunner, HostVariablesAndMembersWrittenByNameLeaveNoObjectBehind) {
  static Integer Shared = 0;
  RegisterVariable(
      "Shared", [](void*, std::span<Variant>, Variant& R) { R = Variant(Shared); },
      [](void*, std::span<Variant> A, Variant&) { Shared = A[0].AsInteger(); });
  Runner->AddNamedItem("vcl", true, EmptyWrapperDispatch());
  ComPtr<TDispatchTarget> Box(new TDispatchTarget);
  Runner->AddNamedItem("Box", false, Box.Get());
  // Each write by name must find the variable again; a chain or a `with` that an error left
  // half done must not take the names that follow.
  Compile(
      "var z, Seen;\n"
      "begin\n"
      "  z := 0;\n"
      "  Shared := 1;\n"
      "  Shared := Shared + 2;\n"
      "  try\n"
      "    Box.Concat('a', 1 div z);\n"
      "  except\n"
      "  end;\n"
      "  Shared := Shared * 10;\n"
      "  Box.Value := Shared;\n"
      "  try\n"
      "    with Box do Value := 1 div z;\n"
      "  except\n"
      "  end;\n"
      "  try\n"
      "    Seen := Value;\n"
      "  except\n"
      "    Seen := 'none';\n"
      "  end;\n"
      "end.");
  Runner->RunMain();
  EXPECT_EQ(Shared, 30);
  EXPECT_EQ(Box->Value.AsInteger(), 30);
  HRESULT Status;
  EXPECT_EQ(Invoke("Seen", DISPATCH_PROPERTYGET, {}, Status).AsString(), "none");
}

}  // namespace qw
