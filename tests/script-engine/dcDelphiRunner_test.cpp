/*
 * Drives TDelphiRunner as a script host does: compile a text, look up names as dispatch IDs, then
 * invoke them or run the main block. The fixture sets up the script library and a runner whose own
 * routines are reachable through a global named item, and takes both down again after each test.
 * Its Invoke helper goes through IdOf, so a call covers the name lookup as well as the run. The
 * tests cover parameter counts, name lookup, globals, run-time errors, cached lookups, saved
 * programs and the runner's lifetime.
 */
#include "script-engine/dcDelphiRunner.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Component.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/dcBuiltins.h"
#include "script-engine/dchook.h"

namespace qw {

namespace {

class DelphiRunner : public ::testing::Test {
protected:
  // The library and the runner class must be registered before the runner is created. The wrapper
  // bound to the runner class then makes the routines registered for that class callable by plain
  // name.
  void SetUp() override {
    Initialize_dcscript();
    RegisterDelphiRunner();
    Runner = new TDelphiRunner(nullptr);
    ComPtr<IDispatch> Own(new TDCompWrapper);
    static_cast<TDCompWrapper*>(Own.Get())->BindRunner(TDelphiRunner::StaticClass(), nullptr, nullptr);
    Runner->AddNamedItem("@@@", true, Own.Get());
  }
  // Undoes SetUp from the inside out: the named items go first, then the runner, and the library
  // is closed last.
  void TearDown() override {
    Runner->ClearNamedItems();
    Runner->ReleaseRunner();
    FreeScriptBlocks();
    Finalize_dcscript();
  }
  // A failed assertion here leaves only this helper; the calling test is marked as failed but runs
  // on.
  void Compile(const char* Text) { ASSERT_TRUE(Runner->CompileScript(Text, "")); }
  DISPID IdOf(const char* Name) {
    const WideString W = Utf8ToWide(Name);
    // The answer of the lookup is not checked, since the tests read the ID itself: above 0 for the
    // script's own globals and routines, -1 for an unknown name.
    DISPID ID = 0;
    Runner->GetIDsOfNames(GUID_NULL, &W, 1, 0, &ID);
    return ID;
  }
  /// Invokes Name with Args in call order; Status gets the answer.
  Variant Invoke(const char* Name, Word Flags, std::vector<Variant> Args, HRESULT& Status, EXCEPINFO* Info = nullptr) {
    // DISPPARAMS holds arguments last first, so a call Add(1, 2) is passed as 2, 1. The vector
    // must live until the call returns because P only points into it.
    std::vector<Variant> LastFirst(Args.rbegin(), Args.rend());
    DISPPARAMS P{LastFirst.data(), nullptr, Cardinal(LastFirst.size()), 0};
    Variant Result;
    EXCEPINFO Local;
    Status = Runner->Invoke(IdOf(Name), GUID_NULL, 0, Flags, P, &Result, Info ? Info : &Local, nullptr);
    return Result;
  }
  TDelphiRunner* Runner = nullptr;
};

// Add has one required and one default parameter, Button1Click belongs to a form class, and Grid
// is declared but not assigned. Text and Total get their values only once the main block runs.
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
  // With one argument b takes its default, so 1 + 10 gives 11. No argument leaves a without a
  // value and three are too many, so both are refused. The name is asked for as "add", which shows
  // that case does not matter.
  for (const auto& C : Cases) {
    HRESULT Status;
    EXCEPINFO Info;
    Variant R = Invoke("add", DISPATCH_METHOD, C.Args, Status, &Info);
    EXPECT_EQ(Status, C.Status);
    if (Status == S_OK)
      EXPECT_EQ(R.AsInteger(), C.Result);
    else
      EXPECT_EQ(WideToUtf8(Info.Description), "Bad parameters count");
  }
}

TEST_F(DelphiRunner, NamesResolveToGlobalsFormHandlersNamedItemsAndNothingElse) {
  Compile(cScript);
  EXPECT_GT(IdOf("Total"), 0);
  EXPECT_EQ(IdOf("Button1Click"), -1) << "without a module component the handler keeps its class name";
  TComponent Form(nullptr);
  Form.SetName("Form1");
  // With an owner named Form1, the methods of TForm1 can be found by their bare names.
  Runner->ModuleOwner = &Form;
  EXPECT_GT(IdOf("Button1Click"), 0);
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
  // An index passed to a property read picks one character, counted from 1. Outside the text the
  // answer is an empty string, not an error.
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
  // The names come back in alphabetical order, not in the order declared (Text, Total, Grid), and
  // the routines are left out too.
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
    // The assignment to a follows the failing call, so a is an Integer exactly when the run went
    // on.
    EXPECT_EQ(Invoke("a", DISPATCH_PROPERTYGET, {}, Status).Type() == varInteger, Take);
    EXPECT_EQ(Runner->ErrorLine, 3);
  }
}

// The machine keeps what a call by name found among the global items; each change of what the
// name could reach must show in the next call. Items are asked last added first.
TEST_F(DelphiRunner, CallsByNameFollowChangesOfWhatTheNameReaches) {
  RegisterRunnerRoutine(TDelphiRunner::StaticClass(), "CachedGreeting", nullptr, {},
                        [](void*, int, Variant*, Variant& R) { R = Variant("first"); }, ccRegister, mkiRoutineAdapter);
  RegisterRunnerRoutine(TScriptRunner::StaticClass(), "CachedGreeting", nullptr, {},
                        [](void*, int, Variant*, Variant& R) { R = Variant("second"); }, ccRegister, mkiRoutineAdapter);
  ComPtr<IDispatch> Second(new TDCompWrapper), Third(new TDCompWrapper);
  auto* SecondWrapper = static_cast<TDCompWrapper*>(Second.Get());
  SecondWrapper->BindRunner(TScriptRunner::StaticClass(), nullptr, nullptr);
  Runner->AddNamedItem("second", true, Second.Get());
  // The third wrapper is bound to nothing. It is asked first but does not know the name, so the
  // search has to move on to the second.
  Runner->AddNamedItem("third", true, Third.Get());
  TComponent Item(nullptr);
  Compile("function Probe: Variant;\nbegin\n  Result := CachedGreeting;\nend;\nbegin\nend.");
  Runner->RunMain();

  // The steps build on each other, so their order matters: each one changes what the previous step
  // left in place.
  const struct {
    const char* Change;
    std::function<void()> Make;
    const char* Expected;  // nullptr: the named item
  } Steps[] = {
      {"the last item that knows the name answers", [] {}, "second"},
      {"a wrapper bound again", [&] { SecondWrapper->BindRunner(nullptr, nullptr, nullptr); }, "first"},
      {"a new registration", [] { RegisterConstant("CachedGreeting", Variant("constant")); }, "constant"},
      {"a named item of the name", [&] { Runner->AddNamedItem("CachedGreeting", false, GetObjectDispatch(&Item).Get()); },
       nullptr},
      {"the named item gone", [&] { Runner->DeleteNamedItem("CachedGreeting"); }, "constant"},
  };
  for (const auto& S : Steps) {
    S.Make();
    // The first round must notice the change; the second must give the same answer from what the
    // machine has kept.
    for (int Round = 0; Round < 2; ++Round) {
      HRESULT Status;
      const Variant R = Invoke("Probe", DISPATCH_METHOD, {}, Status);
      ASSERT_EQ(Status, S_OK) << S.Change;
      if (S.Expected)
        EXPECT_TRUE(R == Variant(S.Expected)) << S.Change << ": " << R.AsString();
      else
        EXPECT_EQ(ScriptVariantToObject(R), &Item) << S.Change;
    }
  }
}

TEST_F(DelphiRunner, CompiledProgramsAreSavedAndLoaded) {
  HRESULT Status;
  // Fresh gets no script text and no named items, so the call to Add below depends on the loaded
  // stream alone.
  TDelphiRunner Fresh(nullptr);
  TMemoryStream Stream;
  EXPECT_THROW(Fresh.SaveCompiled(Stream), Exception);
  EXPECT_EQ(Fresh.Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, *std::make_unique<DISPPARAMS>(), nullptr, nullptr, nullptr),
            DISP_E_EXCEPTION)
      << "Compile before run";

  Compile(cScript);
  Runner->SaveCompiled(Stream);
  // Saving leaves the position at the end of the stream, and loading reads from the current
  // position.
  Stream.SetPosition(0);
  Fresh.LoadCompiled(Stream);
  TMemoryStream Again;
  Fresh.SaveCompiled(Again);  // no source held: the loaded tables and code
  EXPECT_GT(Again.Size(), 0);
  Fresh.RunMain();
  const WideString Name = u"Add";
  DISPID ID = 0;
  ASSERT_EQ(Fresh.GetIDsOfNames(GUID_NULL, &Name, 1, 0, &ID), S_OK);
  // Last argument first: this is Add(3, 4).
  Variant Args[] = {Variant(4), Variant(3)};
  DISPPARAMS P{Args, nullptr, 2, 0};
  Variant R;
  EXPECT_EQ(Fresh.Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, P, &R, nullptr, nullptr), S_OK);
  EXPECT_EQ(R.AsInteger(), 7);
  (void)Status;
}

TEST_F(DelphiRunner, BaseOperations) {
  // Starts as an Integer so that the check for Empty proves that Evaluate has overwritten it.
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
  // Held is now the only reference, so this call must still reach a live runner.
  EXPECT_EQ(Held->GetTypeInfoCount(std::make_unique<Integer>().get()), S_OK);
  Held = nullptr;  // frees it (the sanitizers see a leak or a double free otherwise)
}

}  // namespace qw
