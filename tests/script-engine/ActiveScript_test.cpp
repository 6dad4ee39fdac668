/*
 * Runs script code through the active-script runners and checks what crosses the border between
 * scripts and native objects: properties, method calls, events, errors and reference counts.
 * TCounter is the native object, TFakeScripter the host behind a runner, and TErrorLog collects
 * reported errors as text. A typical test takes a runner from NewRunner, adds named items,
 * compiles and then calls routines. The items go in before compilation, because top-level script
 * code may already use them.
 */
#include "script-engine/hosting/ActiveScript.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Component.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/Events.h"
#include "script-engine/core/Hub.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

class TCounter : public TComponent {
  QW_CLASS(TCounter, TComponent)
public:
  explicit TCounter(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  // Not among the published members below; Add includes it in its sum, so a result of 107 for 5
  // and 2 proves that the call reached this native instance.
  Integer Count = 100;
  TNotifyEvent OnClick;

private:
  AnsiString FCaption = "start";
};

QW_PUBLISHED(TCounter, "dcAxScript_test", Property("Caption", &TCounter::Caption, &TCounter::SetCaption),
             Event("OnClick", &TCounter::OnClick))

namespace {

struct TFakeScripter : IAxScriptHost {
  int Entered = 0;
  void InitializeScript() override { ++Entered; }
  bool IsDebugging() override { return false; }
};

struct TErrorLog {
  std::vector<std::string> Lines;
  bool Continue = false;
  TScriptErrorHandler Handler() {
    // Formats an error as "source @line:char description", the form the tests search for. The
    // lambda holds this, so the log must outlive the runner it is given to.
    return [this](TObject*, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
      Lines.push_back(WideToUtf8(E.Source) + " @" + std::to_string(Line) + ":" + std::to_string(Char) + " " +
                      WideToUtf8(E.Description));
      // The answer decides what happens next: true lets the script go on, false stops it.
      Handled = Continue;
    };
  }
};

class AxScript : public ::testing::Test {
protected:
  void SetUp() override {
    Initialize_dcscript();
    Initialize_dcAxScript();
    // The three type entries stand for the two parameters and the result. The body receives the
    // instance as an untyped pointer and casts it back to TCounter.
    RegisterMethod(TCounter::StaticClass(), "Add", NewMethodTypeInfo("T", "function(A: Integer; B: Integer): Integer"),
                   {TE<Integer>(), TE<Integer>(), TE<Integer>()}, [](void* I, std::span<Variant> A, Variant& R) {
                     R = Variant(A[0].AsInteger() + A[1].AsInteger() + static_cast<TCounter*>(I)->Count);
                   });
    Counter.SetName("Counter1");
  }
  void TearDown() override {
    // The runner goes before the units it works with are finalized. Its member destructor would
    // come too late, since members are destroyed only after TearDown.
    Runner.reset();
    Finalize_dcEvents();
    Finalize_dchook();
    Finalize_dcscript();
  }
  // Replaces the fixture's runner: the new one is built first and the old one destroyed on
  // assignment, so a reference from an earlier call is dead after the next. The error log is
  // shared by all runners of a test.
  TJavaScriptRunner& NewRunner() {
    Runner = std::make_unique<TJavaScriptRunner>(&Scripter, "Unit1.js");
    Runner->OnError = Errors.Handler();
    return static_cast<TJavaScriptRunner&>(*Runner);
  }
  TCounter Counter{nullptr};
  TFakeScripter Scripter;
  TErrorLog Errors;
  std::unique_ptr<TAxScriptRunner> Runner;
};

TEST_F(AxScript, AJScriptUnitCallsANativeObjectsMethodAndProperty) {
  TJavaScriptRunner& R = NewRunner();
  ComPtr<IDispatch> D = GetObjectDispatch(&Counter);
  R.AddNamedItem("Counter1", true, D.Get());
  ASSERT_TRUE(
      R.CompileScript("var Loaded = Counter1.Caption;\n"
                      "function Run(n) {\n"
                      "  Counter1.Caption = 'was ' + Counter1.Caption;\n"
                      "  return Counter1.Add(n, 2);\n"
                      "}\n",
                      "Unit1.js"));
  Variant Args[1] = {Variant(5)};
  Variant Result;
  // Top-level code has stored Caption in Loaded before Run changes it, so Loaded still reads
  // "start" below while the counter holds "was start".
  R.CallRoutine("Run", 1, Args, Result);
  EXPECT_EQ(Result.AsInteger(), 107);
  EXPECT_EQ(Counter.Caption(), "was start");
  EXPECT_GE(Scripter.Entered, 1);
  Variant Value;
  R.Evaluate("Loaded", Value);
  EXPECT_EQ(VarToStr(Value), "start");
  R.Evaluate("6 * 7", Value);
  EXPECT_EQ(Value.AsInteger(), 42);
  // Calling an unknown routine is not reported as an error: the result is cleared and the log
  // stays empty.
  R.CallRoutine("NoSuchRoutine", 0, nullptr, Result);
  EXPECT_TRUE(VarIsClear(Result));
  EXPECT_TRUE(Errors.Lines.empty());
}

TEST_F(AxScript, MembersOfGlobalItemsAreReachedByTheirBareNames) {
  RegisterRoutine(
      nullptr, "Twice", mkiRoutine, NewMethodTypeInfo("T", "function(N: Integer): Integer"),
      {TE<Integer>(), TE<Integer>()},
      [](void*, std::span<Variant> A, Variant& R) { R = Variant(2 * A[0].AsInteger()); }, ccRegister);
  struct TCase {
    const char* Script;
    const char* Caption;
    Integer Result;
  } Cases[] = {
      {"var Count = 1;\nfunction Run() { Caption = 'bare ' + Caption; return Twice(Count + 20); }", "bare start", 42},
      // A name the script declares is its own, though an item knows it too.
      {"var Caption = 'mine';\nfunction Run() { Caption = Caption + '!'; return Caption == 'mine!' ? 1 : 0; }", "start",
       1},
      // Strings, comments and member names are not read as names.
      {"function Run() { /* Twice */ var s = 'Caption';\n"
       "  return Object.keys(this).indexOf('Twice') < 0 && Object.keys(this).indexOf('Caption') < 0 ? 2 : 0; }",
       "start", 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Script);
    Counter.SetCaption("start");
    TJavaScriptRunner& R = NewRunner();
    // The dispatch made for no object gives the script the registered routine Twice, and the
    // counter's gives it Caption. In the first case the script's own Count of 1 is used, so
    // Twice(1 + 20) returns 42.
    R.AddNamedItem("vcl", true, GetObjectDispatch(nullptr).Get());
    R.AddNamedItem("Counter1", true, GetObjectDispatch(&Counter).Get());
    ASSERT_TRUE(R.CompileScript(C.Script, "Unit1.js"));
    Variant Result;
    R.CallRoutine("Run", 0, nullptr, Result);
    EXPECT_TRUE(Errors.Lines.empty()) << Errors.Lines.front();
    EXPECT_EQ(Result.AsInteger(), C.Result);
    EXPECT_EQ(Counter.Caption(), C.Caption);
  }
}

TEST_F(AxScript, AComponentEventRunsAJScriptRoutine) {
  RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
  TJavaScriptRunner& R = NewRunner();
  R.AddNamedItem("Counter1", true, GetObjectDispatch(&Counter).Get());
  ASSERT_TRUE(R.CompileScript("function Counter1Click(Sender) { Sender.Caption = 'clicked'; }", "Unit1.js"));
  // The link consists of a plain function and an untyped pointer. The function turns the pointer
  // back into the runner and calls the routine by name, so the runner must live as long as the
  // event can fire.
  TScriptCallTarget Target{[](void* Obj, const char* Name, int N, Variant* Args, Variant& Res) {
                             static_cast<TAxScriptRunner*>(Obj)->CallRoutine(Name, N, Args, Res);
                           },
                           &R};
  ASSERT_TRUE(LinkEventByName(&Counter, "OnClick", true, "Counter1Click", Target));
  Counter.OnClick(&Counter);
  EXPECT_EQ(Counter.Caption(), "clicked");
}

TEST_F(AxScript, ErrorsReachTheScripterWithTheirPositions) {
  TJavaScriptRunner& R = NewRunner();
  EXPECT_FALSE(R.CompileScript("var a = 1;\nvar b = ;\n", "Unit1.js"));
  ASSERT_EQ(Errors.Lines.size(), 1u);
  // Lines are counted from 0, so the faulty second line is reported as 1. rfind with position 0
  // can match only at the start, which makes this a prefix test.
  EXPECT_EQ(Errors.Lines[0].rfind("JavaScript compilation error @1:0 ", 0), 0u) << Errors.Lines[0];
  EXPECT_EQ(R.ErrorLine, 1);

  struct TCase {
    bool Continue;
    int ResultAfter;
  };
  // With true the script goes on and Two returns 2. With false the failed call stops it, and Two
  // leaves a cleared result, which counts as 0 here.
  for (TCase C : {TCase{true, 2}, TCase{false, 0}}) {
    SCOPED_TRACE(C.Continue);
    Errors.Lines.clear();
    Errors.Continue = C.Continue;
    TJavaScriptRunner& R2 = NewRunner();
    ASSERT_TRUE(R2.CompileScript("function Bad() { return missing + 1; }\nfunction Two() { return 2; }", "U.js"));
    Variant Result;
    R2.CallRoutine("Bad", 0, nullptr, Result);
    ASSERT_EQ(Errors.Lines.size(), 1u);
    EXPECT_NE(Errors.Lines[0].find("JavaScript runtime error @0:0"), std::string::npos) << Errors.Lines[0];
    R2.CallRoutine("Two", 0, nullptr, Result);  // a stopped script runs nothing more
    EXPECT_EQ(VarIsClear(Result) ? 0 : Result.AsInteger(), C.ResultAfter);
  }
}

TEST_F(AxScript, ANativeFailureIsAScriptErrorTheScriptMayCatch) {
  RegisterMethod(TCounter::StaticClass(), "Fail", NewMethodTypeInfo("T", "procedure"), {},
                 [](void*, std::span<Variant>, Variant&) { throw EConvertError("bad value"); });
  TJavaScriptRunner& R = NewRunner();
  R.AddNamedItem("Counter1", true, GetObjectDispatch(&Counter).Get());
  ASSERT_TRUE(
      R.CompileScript("function Caught() { try { Counter1.Fail(); } catch (e) { return 'caught ' + e.message; } }\n"
                      "function Uncaught() { Counter1.Fail(); }\n",
                      "Unit1.js"));
  Variant Result;
  R.CallRoutine("Caught", 0, nullptr, Result);
  // A native exception arrives in the script as an error object whose message is the exception's
  // text; one that the script catches is not reported to OnError.
  EXPECT_EQ(VarToStr(Result), "caught bad value");
  EXPECT_TRUE(Errors.Lines.empty());
  R.CallRoutine("Uncaught", 0, nullptr, Result);
  ASSERT_EQ(Errors.Lines.size(), 1u);
  EXPECT_NE(Errors.Lines[0].find("@1:0 bad value"), std::string::npos) << Errors.Lines[0];
}

TEST_F(AxScript, LanguagesWithoutAnEngineAreNotAvailable) {
  struct TCase {
    std::function<void()> Make;
    const char* Language;
  } Cases[] = {{[&] { TVbScriptRunner(&Scripter, "a.vbs"); }, "VBScript"},
               {[&] { TVbScriptEncodeRunner(&Scripter, "a.vbe"); }, "VBScriptEncode"},
               {[&] { TJavaScriptEncodeRunner(&Scripter, "a.jse"); }, "JavaScriptEncode"}};
  for (TCase& C : Cases) {
    try {
      // The constructor has to throw, so the failure line after it is reached only when an engine
      // did start.
      C.Make();
      ADD_FAILURE() << C.Language << " started";
    } catch (const EScriptError& E) {
      EXPECT_EQ(E.Message, AnsiString("The ") + C.Language + " script engine is not available on this system");
    }
  }
  struct TExt {
    const char* Extension;
    TClass Runner;
  };
  for (TExt E : {TExt{"VBS", TVbScriptRunner::StaticClass()}, TExt{"scrjs", TJavaScriptRunner::StaticClass()},
                 TExt{"vbe", TVbScriptEncodeRunner::StaticClass()}}) {
    SCOPED_TRACE(E.Extension);
    // The runner class is looked up by its extension parameter without regard to case, as "VBS"
    // shows.
    EXPECT_EQ(FindClassByParams(TAbstractScriptRunner::StaticClass(), {"ScriptRun.Extension"}, moIgnoreCase,
                                {Variant(AnsiString(E.Extension))}),
              E.Runner);
  }
}

TEST_F(AxScript, TheSiteHoldsItsItemsAndAnswersTheEnginesQuestions) {
  ComPtr<IDispatch> D = GetObjectDispatch(&Counter);
  auto* Wrapper = static_cast<TDCompWrapper*>(D.Get());
  Integer Before = Wrapper->RefCount();
  TJavaScriptRunner& R = NewRunner();
  R.AddNamedItem("Counter1", false, D.Get());
  R.AddNamedItem("counter1", false, GetObjectDispatch(nullptr).Get());  // the first of a name stays
  EXPECT_EQ(Wrapper->RefCount(), Before + 2);                           // the site's and the script object's
  TActiveScriptSite* Site = R.Run()->Site();
  ComPtr<IInterface> Item;
  // Starts as something other than null, so the check below proves that the site cleared it.
  ITypeInfo* Info = reinterpret_cast<ITypeInfo*>(1);
  // A request that includes type information succeeds but hands out neither the item nor the info;
  // the plain request that follows gets the object. Names match without regard to case.
  EXPECT_EQ(Site->GetItemInfo(u"COUNTER1", SCRIPTINFO_IUNKNOWN | SCRIPTINFO_ITYPEINFO, &Item, &Info), S_OK);
  EXPECT_FALSE(Item);
  EXPECT_EQ(Info, nullptr);
  EXPECT_EQ(Site->GetItemInfo(u"COUNTER1", SCRIPTINFO_IUNKNOWN, &Item, nullptr), S_OK);
  EXPECT_EQ(Item.Get(), static_cast<IInterface*>(static_cast<IDispatch*>(Wrapper)));
  EXPECT_EQ(Site->GetItemInfo(u"Nobody", SCRIPTINFO_IUNKNOWN, &Item, nullptr), S_OK);
  EXPECT_FALSE(Item);
  EXPECT_EQ(Site->GetItemInfo(u"unit1.JS", SCRIPTINFO_IUNKNOWN, &Item, nullptr), S_OK);
  EXPECT_TRUE(Item);  // the script's own name: the global namespace
  EXPECT_EQ(Site->GetItemInfo(u"", SCRIPTINFO_IUNKNOWN, &Item, nullptr), E_NOTIMPL);
  bool Enter = true, Call = true;
  // The debug query is declined until the site is marked aborted; then it succeeds and switches
  // both flags off.
  EXPECT_EQ(Site->OnScriptErrorDebug(nullptr, Enter, Call), E_FAIL);
  Site->Aborted = true;
  EXPECT_EQ(Site->OnScriptErrorDebug(nullptr, Enter, Call), S_OK);
  EXPECT_FALSE(Enter || Call);
  // Item still refers to the script's global namespace, so it is released before the runner.
  // Afterwards the count must be back at its start, which shows that the site and the script
  // object gave back their references.
  Item.Reset();
  Runner.reset();
  EXPECT_EQ(Wrapper->RefCount(), Before);
}

}  // namespace
}  // namespace qw
