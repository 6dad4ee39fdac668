/*
 * Exercises script runners, scripters and the process-wide lists that connect them, with fakes in
 * place of a real script language. TCountedDispatch makes references and calls countable,
 * TFakeRunner hands such an object out as its script, and TFakeScripter records in flags and
 * static counters what was done to it. The fixture registers two runner classes once for the suite
 * and starts and ends the engine around each test. The count of freed scripters runs on from test
 * to test, so tests compare it with a value taken beforehand.
 */
#include "script-engine/bridge/Runner.h"

#include <gtest/gtest.h>

#include "base/Process.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/core/Hub.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

/// A dispatch object that counts its references and answers one method, "Twice".
class TCountedDispatch : public IDispatch {
public:
  // Starts at 0, not 1, because the test itself owns the object as a local variable: Refs is then
  // exactly the number of references held by others.
  Integer Refs = 0;
  Integer Calls = 0;
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    if (IID == IDispatch::IID || IID == IInterface::IID) {
      *Obj = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  Integer AddRef() override { return ++Refs; }
  // Only counts and never deletes, since the tests keep these objects on the stack.
  Integer Release() override { return --Refs; }
  HRESULT GetTypeInfoCount(Integer* Count) override {
    *Count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer, LCID, DISPID* IDs) override {
    // Only the first name is looked up, ignoring letter case, so "twice" also gives 7, the one id
    // that Invoke accepts.
    IDs[0] = WideSameText(Names[0], u"Twice") ? 7 : DISPID_UNKNOWN;
    return IDs[0] == 7 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID ID, const GUID&, LCID, Word, DISPPARAMS& P, Variant* Result, EXCEPINFO*, Cardinal*) override {
    if (ID != 7) return DISP_E_MEMBERNOTFOUND;
    ++Calls;
    // The argument may arrive by reference, so it is dereferenced before it is read; 21 gives 42.
    // Result is null when the caller wants no value.
    if (Result) *Result = Variant(DerefVariant(P.Args[0]).AsInteger() * 2);
    return S_OK;
  }
};

/// A scripter whose run does what the test says.
class TFakeScripter : public TScripterBase {
  QW_CLASS(TFakeScripter, TScripterBase)
public:
  using TCreateArg = TComponent*;
  explicit TFakeScripter(TComponent* AOwner) : TScripterBase(AOwner) { ++Made; }
  ~TFakeScripter() override { ++Freed; }
  // Static, so that Freed can still be read after the scripter it counts has been destroyed.
  static inline Integer Made = 0, Freed = 0, Hook1 = 0;
  // Static because RunProgram makes the scripter itself: a test has no instance to set this on
  // before the run.
  static inline bool StopOnRun = false;
  bool RanScript = false, FormHooked = false;
  // Adds the first and the last argument, so that one number shows both arrived in their places.
  void RunnerHook1(Integer A, Integer, Integer, Integer, Integer E) override { Hook1 = A + E; }
  void RunScript(Variant& Result) override {
    RanScript = true;
    Result = Variant(1);
    // Enters itself in the live list during the run: a run that goes on then counts as active, and
    // one that stops has an entry to be removed.
    AddLiveScripter(this);
  }
  bool Stopped() override { return StopOnRun; }
  TComponent* GetModuleOwner() override { return nullptr; }
  void HookModuleFormClose() override { FormHooked = true; }
};
QW_CLASS_IMPL(TFakeScripter, "dcRunner_test")

/// A runner whose script object is a given dispatch.
class TFakeRunner : public TScriptRunner {
  QW_CLASS(TFakeRunner, TScriptRunner)
public:
  using TScriptRunner::TScriptRunner;
  // A plain pointer without a reference of its own; null means there is no script object yet.
  IDispatch* Script = nullptr;
  ComPtr<IDispatch> GetScriptDispatch() override { return ComPtr<IDispatch>(Script); }
  bool CompileScript(const AnsiString&, const AnsiString&) override { return true; }
  void GetGlobalNames(TStrings*) override {}
};
QW_CLASS_IMPL(TFakeRunner, "dcRunner_test")

class TOtherRunner : public TFakeRunner {
  // Adds nothing but a class of its own, so that a lookup can tell which of the two registrations
  // answered.
  QW_CLASS(TOtherRunner, TFakeRunner)
public:
  using TFakeRunner::TFakeRunner;
};
QW_CLASS_IMPL(TOtherRunner, "dcRunner_test")

class Runner : public ::testing::Test {
protected:
  // Done once for the suite, so the tests rely on both registrations outliving the
  // Finalize_dcscript that ends each test.
  static void SetUpTestSuite() {
    RegisterScriptRunner(TFakeRunner::StaticClass(), "fake", "FakeScript");
    RegisterScriptRunner(TOtherRunner::StaticClass(), "vbs", "VBScript");
  }
  void SetUp() override {
    Initialize_dcscript();
    TFakeScripter::StopOnRun = false;
  }
  void TearDown() override {
    // Frees the scripters a test left in the live list while the engine is still up.
    FinalizeLiveScripters();
    Finalize_dcscript();
  }
};

}  // namespace

TEST_F(Runner, NamedItemsKeepTheFirstOfANameAndHoldOneReferenceEach) {
  // Declared outside the inner block because the runner's destructor still calls Release on C.
  TCountedDispatch A, B, C;
  {
    TFakeRunner R(nullptr);
    R.AddNamedItem("Form", true, &A);
    R.AddNamedItem("FORM", false, &B);  // the name is taken: B is neither listed nor held
    R.AddNamedItem("app", false, &C);
    // A null object makes no entry, so the count below is 2: "app" and "Form".
    R.AddNamedItem("none", true, nullptr);
    EXPECT_EQ(A.Refs, 1);
    EXPECT_EQ(B.Refs, 0);
    EXPECT_EQ(C.Refs, 1);
    ASSERT_EQ(R.NamedItemCount(), 2);
    EXPECT_EQ(R.NamedItemName(0), "app");  // sorted, letter case ignored
    EXPECT_EQ(R.NamedItem(1), &A);
    // Only names added with true as the second argument are global, which leaves "app" out.
    EXPECT_EQ(R.GlobalItems(), std::vector<AnsiString>{"Form"});

    R.RemoveNamedItem("form");  // released, still listed
    EXPECT_EQ(A.Refs, 0);
    EXPECT_EQ(R.NamedItemCount(), 2);
    // The emptied entry keeps its place, so the indexes of the other items do not move.
    EXPECT_EQ(R.NamedItem(1), nullptr);
    R.DeleteNamedItem("Form");  // gone from both lists
    EXPECT_EQ(R.NamedItemCount(), 1);
    EXPECT_TRUE(R.GlobalItems().empty());
  }
  EXPECT_EQ(C.Refs, 0) << "the runner's destruction releases what it holds";
}

TEST_F(Runner, ClearNamedItemsReleasesEverythingAndUnbindsTheOwnWrapper) {
  TCountedDispatch A;
  TFakeRunner R(nullptr);
  R.AddNamedItem("a", true, &A);
  // Own keeps the wrapper alive to the end of the test, whatever ClearNamedItems does with
  // R.OwnWrapper.
  ComPtr<IDispatch> Own(new TDCompWrapper);
  R.OwnWrapper = static_cast<TDCompWrapper*>(Own.Get());
  R.OwnWrapper->BindRunner(TFakeRunner::StaticClass(), nullptr, nullptr);
  R.ClearNamedItems();
  EXPECT_EQ(A.Refs, 0);
  EXPECT_EQ(R.NamedItemCount(), 0);
  EXPECT_TRUE(R.GlobalItems().empty());
  EXPECT_EQ(R.OwnWrapper, nullptr);
}

TEST_F(Runner, CallRoutineGoesThroughTheScriptDispatchAndCountsItsDepth) {
  TCountedDispatch Script;
  TFakeRunner R(nullptr);
  // Filled beforehand, so that a call that merely left Result alone would be noticed.
  Variant Result = Variant("stale");
  Variant Args[] = {Variant(21)};
  R.CallRoutine("Twice", 1, Args, Result);  // no script dispatch yet
  EXPECT_EQ(Result.Type(), varEmpty);
  EXPECT_EQ(R.GetDispID("Twice"), -1);

  R.Script = &Script;
  EXPECT_EQ(R.GetDispID("twice"), 7);
  EXPECT_EQ(R.GetDispID("Other"), -1);
  R.CallRoutine("Twice", 1, Args, Result);
  EXPECT_EQ(Result.AsInteger(), 42);
  Result = Variant("stale");
  // An unknown name also empties Result, and nothing is invoked: Script.Calls stays at 1 from the
  // call before.
  R.CallRoutine("Other", 1, Args, Result);
  EXPECT_EQ(Result.Type(), varEmpty);
  EXPECT_EQ(Script.Calls, 1);
  // Back at 0 after three calls, two of which found nothing to call, so the depth has to be
  // restored on those paths too.
  EXPECT_EQ(R.CallDepth, 0);
  EXPECT_EQ(Script.Refs, 0);
}

TEST_F(Runner, HandleErrorRecordsTheErrorAndCallsTheHandlerWithTheRunner) {
  TFakeRunner R(nullptr);
  TObject* SeenSender = nullptr;
  Integer SeenLine = -1;
  R.OnError = TScriptErrorHandler([&](TObject* Sender, const EXCEPINFO&, Integer, Integer Line, bool& Handled) {
    SeenSender = Sender;
    SeenLine = Line;
    Handled = true;
  });
  EXCEPINFO Info;
  Info.Description = u"Division by zero";
  bool Handled = false;
  // Passed as the sender only to show that the handler is given the runner instead.
  TObject Other;
  // The character position comes before the line, 4 and then 9; two different numbers reveal a
  // swap.
  R.HandleError(&Other, Info, 4, 9, Handled);
  EXPECT_EQ(R.ErrorLine, 9);
  EXPECT_EQ(R.ErrorChar, 4);
  EXPECT_EQ(R.ErrorMessage, "Division by zero");
  EXPECT_EQ(SeenSender, &R);
  EXPECT_EQ(SeenLine, 9);
  EXPECT_TRUE(Handled);
}

TEST_F(Runner, BaseBehaviourOfTheOptionalOperations) {
  TFakeScripter Scripter(nullptr);
  TFakeRunner R(&Scripter);
  TMemoryStream Stream;
  // EXPECT_THROW checks only the type, so the message is checked in an inner catch that throws the
  // exception on.
  EXPECT_THROW(
      try { R.SaveCompiled(Stream); } catch (const Exception& E) {
        EXPECT_EQ(E.Message, "Not implemented");
        throw;
      },
      Exception);
  EXPECT_THROW(R.LoadCompiled(Stream), Exception);
  Variant V;
  // The base class does not compute the expression: "1 + 1" yields a Byte 1, not 2.
  R.Evaluate("1 + 1", V);
  EXPECT_EQ(V.Type(), varByte);
  EXPECT_EQ(V.AsInteger(), 1);
  EXPECT_EQ(R.GetCurrentLine(), -1);
  AnsiString Name = "x";
  R.GetSelfName(Name);
  EXPECT_EQ(Name, "");
  // The runner passes the call on to the scripter it was constructed with, where 3 + 4 is kept as
  // 7.
  R.ForwardHook1(3, 0, 0, 0, 4);
  EXPECT_EQ(TFakeScripter::Hook1, 7);

  EXPECT_FALSE(R.IsSilent());
  Scripter.SilentRun = true;
  EXPECT_TRUE(R.IsSilent());
  // Switched off again so that the next check depends on the runner's own flag alone; either flag
  // is enough to make it silent.
  Scripter.SilentRun = false;
  R.Silent = true;
  EXPECT_TRUE(R.IsSilent());
}

TEST_F(Runner, RunnersAreMadeThroughTheirClassAndFoundByExtensionOrLanguage) {
  TScriptRunner* R = CreateScriptRunner(TFakeRunner::StaticClass(), nullptr, "Unit1");
  EXPECT_EQ(R->ClassType(), TFakeRunner::StaticClass());
  EXPECT_EQ(R->ScriptName, "Unit1");
  // The runner is ended through this call, not with delete.
  R->ReleaseRunner();
  // A class that is not a script runner is refused with an exception, not with a null result.
  EXPECT_THROW(CreateScriptRunner(TFakeScripter::StaticClass(), nullptr, ""), EScriptError);

  const struct {
    const char* Extension;
    TClass Expected;
  } Cases[] = {{"fake", TFakeRunner::StaticClass()},
               {"VBS", TOtherRunner::StaticClass()},
               {"Vbs", TOtherRunner::StaticClass()},
               {"pl", nullptr},
               {"", nullptr}};
  // Extensions are given without the dot and match in any letter case; an unknown or empty one
  // finds no class.
  for (const auto& C : Cases) EXPECT_EQ(FindRunnerByExtension(C.Extension), C.Expected) << C.Extension;
  EXPECT_EQ(FindRunnerByLanguage("vbscript"), TOtherRunner::StaticClass());
  EXPECT_EQ(FindRunnerByLanguage("Pascal"), nullptr);
  EXPECT_TRUE(HasScriptRunnerForFile("/x/Unit1.FAKE", ""));
  EXPECT_FALSE(HasScriptRunnerForFile("/x/Unit1.txt", ""));
}

TEST_F(Runner, ScripterServicesAnswerFromTheirHandlersAndTheMainScripter) {
  TFakeScripter Main(nullptr), Unit(nullptr);
  TObject Debugger;
  Unit.MainScripter = &Main;
  EXPECT_EQ(Unit.GetDebugger(), nullptr);
  Main.Debugger = &Debugger;
  // Unit has no debugger of its own set, so the answer comes from its main scripter.
  EXPECT_EQ(Unit.GetDebugger(), &Debugger);

  Variant V;
  EXPECT_FALSE(Unit.ResolveIdentifier("Pi2", V));
  Unit.OnResolveIdentifier = TResolveIdentifierEvent([](TObject*, const AnsiString& Name, Variant& Value) {
    // The value is written whatever the name is; it is the returned bool that tells whether the
    // identifier was resolved.
    Value = Variant(6.28);
    return Name == "Pi2";
  });
  EXPECT_TRUE(Unit.ResolveIdentifier("Pi2", V));
  EXPECT_DOUBLE_EQ(V.AsDouble(), 6.28);

  Unit.GlobalNames()->Add("Beta");
  Unit.GlobalNames()->Add("alpha");
  Integer Index = -1;
  EXPECT_FALSE(Unit.FindGlobalName("ALPHA", Index)) << "only in the global-name mode";
  Unit.GlobalNameMode = true;
  EXPECT_TRUE(Unit.FindGlobalName("ALPHA", Index));
  // "alpha" was added second but stands at 0, because the names are kept sorted without regard to
  // case.
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(Unit.FindGlobalName("gamma", Index));

  Extended Value = 2;
  EXPECT_FALSE(Unit.CheckConstantSuffix("k", Value));
  Unit.OnCheckConstantSuffix = TCheckConstSuffixEvent([](TObject*, const AnsiString& Suffix, Extended& X, bool& Found) {
    // Found becomes the result of CheckConstantSuffix: "k" turns 2 into 2000, while "M" is
    // reported as unknown.
    Found = Suffix == "k";
    if (Found) X *= 1000;
  });
  EXPECT_TRUE(Unit.CheckConstantSuffix("k", Value));
  EXPECT_EQ(Value, 2000);
  EXPECT_FALSE(Unit.CheckConstantSuffix("M", Value));
}

TEST_F(Runner, LiveScriptersAreFoundByFileFilerAndOwner) {
  TFakeScripter A(nullptr), B(nullptr), Owner(nullptr);
  A.ScriptFile = "/p/Unit1.pas";
  B.ScriptFile = "/p/UNIT1.PAS";
  B.FilerID = "vfs";
  B.MainScripter = &Owner;
  AddLiveScripter(&A);
  // Adding the same scripter twice keeps one entry, hence the count of 2 for A and B.
  AddLiveScripter(&A);
  AddLiveScripter(&B);
  EXPECT_EQ(LiveScripterCount(), 2);
  EXPECT_TRUE(IsLiveScripter(&A));
  EXPECT_FALSE(IsLiveScripter(&Owner));

  TScripterBase* Found = nullptr;
  // All three keys have to fit: the filer id exactly, the file name in any letter case, and the
  // owner, which for B is its MainScripter.
  EXPECT_TRUE(FindScripter("vfs", "/p/unit1.pas", &Owner, Found));
  EXPECT_EQ(Found, &B);
  // The file name fits both scripters; B is ruled out by its filer id and its owner.
  EXPECT_TRUE(FindScripter("", "/P/Unit1.pas", nullptr, Found));
  EXPECT_EQ(Found, &A);
  EXPECT_FALSE(FindScripter("VFS", "/p/unit1.pas", &Owner, Found)) << "filer ids compare exactly";

  RemoveLiveScripter(&A);
  EXPECT_FALSE(IsLiveScripter(&A));
  EXPECT_EQ(LiveScripterCount(), 1);
}

TEST_F(Runner, RunsAreActiveWhileTheirProcessOrScripterLives) {
  TProcessStartInfo Info;
  Info.Arguments = {"true"};
  TProcess Ended(Info);
  ASSERT_TRUE(Ended.WaitFor(10000));
  EXPECT_TRUE(IsHandleSignaled(Ended));
  EXPECT_FALSE(IsRunActive({&Ended, nullptr}));

  // Sleeps far longer than the test takes, so the process can end in time only through StopRun.
  Info.Arguments = {"sleep", "30"};
  TProcess Sleeping(Info);
  EXPECT_TRUE(IsRunActive({&Sleeping, nullptr}));
  StopRun({&Sleeping, nullptr});
  ASSERT_TRUE(Sleeping.WaitFor(10000));
  // A process ended by StopRun reports exit code 0.
  EXPECT_EQ(Sleeping.ExitCode(), 0);

  auto* S = new TFakeScripter(nullptr);
  AddLiveScripter(S);
  const Integer Freed = TFakeScripter::Freed;
  EXPECT_TRUE(IsRunActive({nullptr, S}));
  // StopRun frees the scripter. From here on S is only an address to compare with the live list
  // and must not be dereferenced.
  StopRun({nullptr, S});
  EXPECT_EQ(TFakeScripter::Freed, Freed + 1);
  EXPECT_FALSE(IsRunActive({nullptr, S})) << "a freed scripter is compared, not followed";
  StopRun({nullptr, S});
  EXPECT_EQ(TFakeScripter::Freed, Freed + 1);
}

TEST_F(Runner, RunProgramRunsTheFirstUnitThatHasARunner) {
  // A global that names the class RunProgram creates; it is set back to null at the end for the
  // tests that follow.
  ScripterClass = TFakeScripter::StaticClass();
  // No runner is registered for "txt", so the second unit is run. The third could run too but is
  // not reached.
  const TRunUnits Units = {{"Notes", "/p/Notes.txt", ""}, {"Main", "/p/Main.fake", ""}, {"Other", "/p/Other.fake", ""}};
  TScripterBase* S = RunProgramEx(Units, true);
  ASSERT_NE(S, nullptr);
  auto* F = static_cast<TFakeScripter*>(S);
  EXPECT_TRUE(F->RanScript);
  EXPECT_TRUE(F->LinkModuleEvents);
  EXPECT_TRUE(F->FormHooked);
  EXPECT_EQ(S->ScriptFile, "/p/Main.fake");
  // The scripter of the unit that was started is its own main scripter.
  EXPECT_EQ(S->MainScripter, S);
  EXPECT_TRUE(S->ModalRun);
  // All units are handed over, including the one that has no runner.
  EXPECT_EQ(S->ProjectUnits.size(), 3u);
  EXPECT_TRUE(IsRunActive({nullptr, S}));
  // Frees the first scripter, without which the live count checked further down could not be 0.
  StopRun({nullptr, S});

  TFakeScripter::StopOnRun = true;
  const Integer Freed = TFakeScripter::Freed;
  EXPECT_EQ(RunProgram(Units), nullptr) << "a run that stopped leaves no scripter";
  EXPECT_EQ(TFakeScripter::Freed, Freed + 1);
  EXPECT_EQ(LiveScripterCount(), 0);

  try {
    RunProgram({{"Notes", "/p/Notes.txt", ""}});
    FAIL() << "no unit has a runner";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Can't run");
  }
  ScripterClass = nullptr;
}

TEST_F(Runner, ShutDownReleasesEveryLiveScripter) {
  const Integer Freed = TFakeScripter::Freed;
  // No pointer is kept here: the scripters can be freed only through the live list.
  for (int I = 0; I < 3; ++I) AddLiveScripter(new TFakeScripter(nullptr));
  FinalizeLiveScripters();
  EXPECT_EQ(TFakeScripter::Freed, Freed + 3);
  EXPECT_EQ(LiveScripterCount(), 0);
}

}  // namespace qw
