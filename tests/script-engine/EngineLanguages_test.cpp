/*
 * Runs small Python and Perl scripts, and one Pascal unit, against native objects and checks what
 * comes back. The first fixture drives a runner directly: NewRunner compiles a script with a gauge
 * as a named item, Call invokes its routines, and errors collect in a list filled by the OnError
 * handler. The second fixture writes a unit and its form to a temporary folder, runs them as a
 * program and injects mouse clicks. Much of the checking concerns endings: after a reset, an
 * abort, an exit or an unhandled error the script must run no further, yet the host goes on.
 * Registrations are global, so set-up makes them and tear-down ends the runs before finalizing
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "base/Component.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "platform/Input.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Invokers.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/core/Hub.h"
#include "script-engine/hosting/ActiveScript.h"
#include "script-engine/scripter/Events.h"
#include "script-engine/scripter/Scripter.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/StdCtrls.h"

namespace qw {

// The scripter reads uses clauses through the module layer's code designers.
void Initialize_CodeDesigners();

// The native object the scripts work on. Caption and OnClick are published, while Cells and the
// methods are registered by the fixture's SetUp; Count stays native and shows up only as the 100
// that Add puts on top of its arguments.
class TPyGauge : public TComponent {
  QW_CLASS(TPyGauge, TComponent)
public:
  explicit TPyGauge(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  Integer Count = 100;
  std::vector<Integer> Cells{0, 10, 20, 30};
  TNotifyEvent OnClick;

private:
  AnsiString FCaption = "start";
};

QW_PUBLISHED(TPyGauge, "dcEngineLanguages_test", Property("Caption", &TPyGauge::Caption, &TPyGauge::SetCaption),
             Event("OnClick", &TPyGauge::OnClick))

namespace {

// Entered counts the InitializeScript calls, which lets a test check that the runner went through
// its host at least once.
struct THost : IAxScriptHost {
  int Entered = 0;
  void InitializeScript() override { ++Entered; }
  bool IsDebugging() override { return false; }
};

// Holds one runner at a time, together with the gauge and host it uses. Perl chooses the language
// and must be set before NewRunner. Continue decides whether an error is reported back as handled,
// and Errors gathers the formatted reports until a test clears it.
class EngineScript : public ::testing::Test {
protected:
  void SetUp() override {
    SetScriptEngineFolder(QW_ENGINE_FOLDER);
    Initialize_dcscript();
    Initialize_dcAxScript();
    TClass C = TPyGauge::StaticClass();
    // Add returns A + B + Count, so Add(5, 2) on a fresh gauge gives 5 + 2 + 100 = 107. A result
    // with the 100 in it proves that the call reached the instance and not just the function.
    RegisterMethod(C, "Add", NewMethodTypeInfo("T", "function(A: Integer; B: Integer): Integer"),
                   {TE<Integer>(), TE<Integer>(), TE<Integer>()}, [](void* I, std::span<Variant> A, Variant& R) {
                     R = Variant(A[0].AsInteger() + A[1].AsInteger() + static_cast<TPyGauge*>(I)->Count);
                   });
    // Throws on purpose. Scripts see the exception in their own terms: a RuntimeError with the
    // text "bad value" in Python, and a message in $@ in Perl.
    RegisterMethod(C, "Fail", NewMethodTypeInfo("T", "procedure"), {},
                   [](void*, std::span<Variant>, Variant&) { throw EConvertError("bad value"); });
    // What the host does when a script calls it: the test decides.
    RegisterMethod(C, "Host", NewMethodTypeInfo("T", "procedure"), {}, [](void*, std::span<Variant>, Variant&) {
      // An empty HostCall makes Host do nothing, so a script may call it in tests that set no
      // action.
      if (HostCall) HostCall();
    });
    // The default indexed property: the getter receives the index, the setter the index and the value.
    RegisterProperty(
        C, "Cells", 1, true,
        [](void* I, std::span<Variant> A, Variant& R) { R = Variant(Self(I)->Cells.at(size_t(A[0].AsInteger()))); },
        [](void* I, std::span<Variant> A, Variant&) { Self(I)->Cells.at(size_t(A[0].AsInteger())) = A[1].AsInteger(); },
        "Integer");
    // Registered without a class, so scripts call Twice by its bare name with no object in front.
    RegisterRoutine(
        nullptr, "Twice", mkiRoutine, NewMethodTypeInfo("T", "function(N: Integer): Integer"),
        {TE<Integer>(), TE<Integer>()},
        [](void*, std::span<Variant> A, Variant& R) { R = Variant(2 * A[0].AsInteger()); }, ccRegister);
    Gauge.SetName("Gauge1");
  }
  void TearDown() override {
    // HostCall is static and outlives the test, while the lambdas put in it capture the test's
    // locals by reference. It is cleared before the runner closes, so that no script code run
    // during closing can reach locals that are gone.
    HostCall = nullptr;
    // The runner goes before the finalizers, because closing a run can still execute script code
    // such as Perl destructors and END blocks.
    Runner.reset();
    Finalize_dcEvents();
    Finalize_dchook();
    Finalize_dcscript();
  }
  static TPyGauge* Self(void* I) { return static_cast<TPyGauge*>(static_cast<TObject*>(I)); }
  /// A runner with the gauge as a global item, its script compiled.
  TAxScriptRunner& NewRunner(const char* Script, bool WithItems = true) {
    if (Perl) Runner = std::make_unique<TPerlScriptRunner>(&Host, "Unit1.pl");
    else Runner = std::make_unique<TPythonScriptRunner>(&Host, "Unit1.py");
    // The report reads "Source @line:column description" with both numbers counted from 0.
    // Continue is read when the error arrives, so a test can change it after the runner has been
    // made.
    Runner->OnError = [this](TObject*, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
      Errors.push_back(WideToUtf8(E.Source) + " @" + std::to_string(Line) + ":" + std::to_string(Char) + " " +
                       WideToUtf8(E.Description));
      Handled = Continue;
    };
    if (WithItems) {
      // Both items are added before compiling, because a script's main body already runs during
      // CompileScript and may use them, as the line Loaded = Gauge1.Caption does.
      Runner->AddNamedItem("vcl", true, GetObjectDispatch(nullptr).Get());
      Runner->AddNamedItem("Gauge1", true, GetObjectDispatch(&Gauge).Get());
    }
    Compiled = Runner->CompileScript(Script, "Unit1");
    return *Runner;
  }
  // Takes the arguments in natural order and reverses its own copy, since CallRoutine expects the
  // last one first. Result stays clear when the routine does not exist or the run has ended, which
  // is how the tests recognise a call that ran nothing.
  Variant Call(const char* Name, std::vector<Variant> Args = {}) {
    std::reverse(Args.begin(), Args.end());  // last argument first
    Variant Result;
    // Runner must not be touched after this call: a script's host call may release it and set the
    // pointer to null. Only the local Result is used from here on.
    Runner->CallRoutine(Name, Integer(Args.size()), Args.data(), Result);
    return Result;
  }
  // Static because the registered Host method is a lambda without captures and has no other way to
  // find the running test's action.
  static inline std::function<void()> HostCall;
  TPyGauge Gauge{nullptr};
  THost Host;
  std::vector<std::string> Errors;
  bool Continue = false;
  bool Compiled = false;
  bool Perl = false;
  std::unique_ptr<TAxScriptRunner> Runner;
};

TEST_F(EngineScript, AUnitReadsWritesAndCallsANativeObjectThroughItsItem) {
  TAxScriptRunner& R = NewRunner(
      "Loaded = Gauge1.Caption\n"
      "def Run(n):\n"
      "    Gauge1.Caption = 'was ' + Gauge1.Caption\n"
      "    Gauge1[1] = Gauge1[2] + Gauge1.Cells[3]\n"
      "    return Gauge1.Add(n, 2)\n");
  ASSERT_TRUE(Compiled);
  // 5 + 2 + 100 = 107. The same run stores Gauge1[2] + Gauge1.Cells[3] = 20 + 30 = 50 in cell 1,
  // through the default property on the left and by name on the right.
  EXPECT_EQ(Call("Run", {Variant(5)}).AsInteger(), 107);
  EXPECT_EQ(Gauge.Caption(), "was start");
  EXPECT_EQ(Gauge.Cells[1], 50);
  EXPECT_GE(Host.Entered, 1);
  Variant Value;
  R.Evaluate("Loaded", Value);
  EXPECT_EQ(VarToStr(Value), "start");
  R.Evaluate("6 * 7", Value);
  EXPECT_EQ(Value.AsInteger(), 42);
  // A missing routine gives a clear result and no error report, as the check on Errors below
  // confirms.
  EXPECT_TRUE(VarIsClear(Call("NoSuchRoutine")));
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EngineScript, MembersOfGlobalItemsAreReadAndCalledByTheirBareNames) {
  // In the first case Count is the script's own 1, so Twice(1 + 20) gives 42, while Caption comes
  // from the gauge and Twice from the registered routines.
  struct TCase {
    const char* Script;
    Integer Result;
  } Cases[] = {
      {"Count = 1\ndef Run():\n    return Twice(Count + 20) if Caption == 'start' else 0\n", 42},
      // A name the script defines is its own, though an item knows it too.
      {"Caption = 'mine'\ndef Run():\n    return 1 if Caption == 'mine' and Gauge1.Caption == 'start' else 0\n", 1},
      // Built-ins keep their meaning; names nobody knows raise NameError.
      {"def Run():\n    try:\n        Nobody\n    except NameError:\n        return len('ab')\n", 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Script);
    NewRunner(C.Script);
    ASSERT_TRUE(Compiled);
    EXPECT_EQ(Call("Run").AsInteger(), C.Result);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
  }
}

TEST_F(EngineScript, ValuesConvertBothWays) {
  NewRunner(
      "def Echo(x):\n    return x\n"
      "def TypeOf(x):\n    return type(x).__name__\n");
  ComPtr<IDispatch> D = GetObjectDispatch(&Gauge);
  // An empty Out stands for "the same as In", except where In is itself empty or null: both become
  // None and come back as an empty Variant, so Null does not survive the round trip. The
  // AnsiString row states its Out because a Python str returns as a wide string.
  struct TCase {
    Variant In;
    const char* PythonType;
    Variant Out;  // Empty: the same as In
  } Cases[] = {
      {Variant(7), "int", {}},
      {Variant(Int64(1) << 40), "int", {}},
      {Variant(2.5), "float", {}},
      {Variant(true), "bool", {}},
      {Variant(u"h\u00e9llo"), "str", {}},
      {Variant(AnsiString("plain")), "str", Variant(u"plain")},
      {Null(), "NoneType", Variant()},
      {Variant(), "NoneType", Variant()},
      {VarArrayOf({Variant(1), Variant(u"two")}), "list", {}},
      {Variant(D.Get()), "NativeObject", {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.PythonType);
    EXPECT_EQ(VarToStr(Call("TypeOf", {C.In})), C.PythonType);
    Variant Back = Call("Echo", {C.In});
    // Picks In when Out was left empty and In holds a real value, otherwise Out. For Variant(7)
    // that is In; for Null() it is the empty Out.
    const Variant& Want = VarIsEmpty(C.Out) && !VarIsEmpty(C.In) && !VarIsNull(C.In) ? C.In : C.Out;
    if (VarIsArray(Want)) {
      ASSERT_TRUE(VarIsArray(Back));
      EXPECT_EQ(VarArrayHighBound(Back, 1), 1);
      Integer I = 1;
      EXPECT_EQ(VarToStr(VarArrayGet(Back, {&I, 1})), "two");
    } else if (Want.Type() == varDispatch) {
      EXPECT_EQ(Back.Type(), varDispatch);
      // Comparing the unwrapped pointer shows that the script handed back the gauge itself and not
      // a copy or a second object.
      EXPECT_EQ(ScriptVariantToObject(Back), &Gauge);
    } else {
      EXPECT_EQ(Back.Type(), Want.Type());
      EXPECT_EQ(VarToStr(Back), VarToStr(Want));
    }
  }
  // Python values that have no Variant of their own: big integers, tuples, other objects.
  NewRunner(
      "def Big():\n    return 10 ** 30\n"
      "def Pair():\n    return (1, 'a')\n"
      "def Other():\n    return {'k': 1}\n");
  // 10 ** 30 does not fit in 64 bits and arrives as a double. A tuple becomes an array like a list
  // does, and a dict falls back to its str() text.
  EXPECT_DOUBLE_EQ(Call("Big").AsDouble(), 1e30);
  EXPECT_TRUE(VarIsArray(Call("Pair")));
  EXPECT_EQ(VarToStr(Call("Other")), "{'k': 1}");
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EngineScript, ErrorsReachTheScripterWithLineAndColumn) {
  NewRunner("a = 1\nb = (1 +\n");
  EXPECT_FALSE(Compiled);
  ASSERT_EQ(Errors.size(), 1u);
  // The line is counted from 0, so the unclosed bracket on the script's second line is reported as
  // 1. Just the start of the report and the exception's name are compared, which leaves the column
  // and the wording open.
  EXPECT_EQ(Errors[0].rfind("Python compilation error @1:", 0), 0u) << Errors[0];
  EXPECT_NE(Errors[0].find("SyntaxError"), std::string::npos) << Errors[0];
  EXPECT_EQ(Runner->ErrorLine, 1);

  struct TCase {
    bool Continue;
    int ResultAfter;
  };
  // With Continue true the error counts as handled and Two still returns 2. With false the run
  // stops, the later call comes back clear and is mapped to 0.
  for (TCase C : {TCase{true, 2}, TCase{false, 0}}) {
    SCOPED_TRACE(C.Continue);
    Errors.clear();
    Continue = C.Continue;
    NewRunner(
        "def Two():\n    return 2\n"
        "def Bad():\n    x = 1\n    return x + missing\n");
    ASSERT_TRUE(Compiled);
    Call("Bad");
    ASSERT_EQ(Errors.size(), 1u);
    // Both positions count from 0. "return x + missing" is the fifth line, hence 4, and the name
    // starts after 4 spaces, "return " (7) and "x + " (4), hence column 15.
    EXPECT_EQ(Errors[0], "Python runtime error @4:15 NameError: name 'missing' is not defined");
    EXPECT_EQ(Runner->ErrorLine, 4);
    EXPECT_EQ(Runner->ErrorChar, 15);
    Variant After = Call("Two");  // a stopped script runs nothing more
    EXPECT_EQ(VarIsClear(After) ? 0 : After.AsInteger(), C.ResultAfter);
  }

  // A native failure is an exception the script may catch.
  Errors.clear();
  NewRunner(
      "def Caught():\n"
      "    try:\n"
      "        Gauge1.Fail()\n"
      "    except RuntimeError as e:\n"
      "        return 'caught ' + str(e)\n"
      "def Uncaught():\n"
      "    Gauge1.Fail()\n"
      "def Unknown():\n"
      "    Gauge1.NoSuchMember = 1\n");
  EXPECT_EQ(VarToStr(Call("Caught")), "caught bad value");
  EXPECT_TRUE(Errors.empty());
  // Needed before Uncaught: with Continue false its error would stop the run, and Unknown would
  // not execute to give the second report.
  Continue = true;
  Call("Uncaught");
  Call("Unknown");
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[0], "Python runtime error @6:4 RuntimeError: bad value");
  EXPECT_EQ(Errors[1].rfind("Python runtime error @8:4 AttributeError:", 0), 0u) << Errors[1];
}

TEST_F(EngineScript, RunsSeeNeitherEachOthersGlobalsNorModulesAndLetGoOfTheirItems) {
  ComPtr<IDispatch> D = GetObjectDispatch(&Gauge);
  auto* Wrapper = static_cast<TDCompWrapper*>(D.Get());
  // The baseline includes the reference held by D. D stays alive to the end of the test, so the
  // wrapper can still be asked for its count after the run has closed.
  Integer Before = Wrapper->RefCount();
  auto First = std::make_unique<TPythonScriptRunner>(&Host, "First.py");
  First->AddNamedItem("Gauge1", true, D.Get());
  // The script plants values in sys and builtins, the places two runs would share if they had
  // modules in common. Kept holds the item and a bound method of it, and Cycle is a list that
  // contains itself, which reference counting alone cannot free.
  ASSERT_TRUE(
      First->CompileScript("import sys, builtins, json  # the standard library is there\n"
                           "sys.shared = 1\n"
                           "builtins.planted = 1\n"
                           "Kept = [Gauge1, Gauge1.Add]\n"
                           "Cycle = []\n"
                           "Cycle.append(Cycle)\n"
                           "Cycle.append(Gauge1)\n",
                           "First.py"));
  Variant Value;
  First->Evaluate("sys.shared + planted", Value);
  // sys.shared is 1 and planted, found through builtins, is 1. The sum shows that both were
  // visible in their own run.
  EXPECT_EQ(Value.AsInteger(), 2);
  EXPECT_GT(Wrapper->RefCount(), Before);

  // Compiled while First is still open, so the values it planted exist at that moment. No items
  // are added, which keeps this run from holding any references to the gauge.
  NewRunner(
      "import sys\n"
      "def Seen():\n"
      "    return [hasattr(sys, 'shared'), 'planted' in dir(__builtins__), 'Kept' in globals()]\n",
      false);
  Variant Seen = Call("Seen");
  ASSERT_TRUE(VarIsArray(Seen));
  for (Integer I = 0; I < 3; ++I) EXPECT_FALSE(VarArrayGet(Seen, {&I, 1}).AsBoolean()) << I;

  First.reset();  // the run's objects, cycles included, let go of the item
  EXPECT_EQ(Wrapper->RefCount(), Before);
}

TEST_F(EngineScript, AComponentEventRunsAPythonRoutine) {
  // The adapter describes the event's single TObject* argument. It has to be registered before
  // LinkEventByName can connect a TNotifyEvent to a routine.
  RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
  NewRunner("def Gauge1Click(Sender):\n    Sender.Caption = 'clicked ' + str(Sender == Gauge1)\n");
  // The target is a plain function with an untyped pointer to the runner. The pointer does not own
  // it, so the runner has to outlive the event's last firing.
  TScriptCallTarget Target{[](void* Obj, const char* Name, int N, Variant* Args, Variant& Res) {
                             static_cast<TAxScriptRunner*>(Obj)->CallRoutine(Name, N, Args, Res);
                           },
                           Runner.get()};
  ASSERT_TRUE(LinkEventByName(&Gauge, "OnClick", true, "Gauge1Click", Target));
  Gauge.OnClick(&Gauge);
  // The handler compares its Sender with the global item, so "True" shows that the object passed
  // by the event and the named item count as equal in the script.
  EXPECT_EQ(Gauge.Caption(), "clicked True");
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EngineScript, AnEngineWhoseLibraryCannotBeOpenedFailsToStart) {
  test::TTempFolder Empty;
  // Replaces the folder chosen in SetUp. The setting is global, but SetUp in both fixtures sets it
  // again, so later tests are not affected.
  SetScriptEngineFolder(Empty.Path());
  for (bool P : {false, true}) {
    Perl = P;
    try {
      NewRunner("x = 1");
      ADD_FAILURE() << (P ? "Perl" : "Python") << " started";
    } catch (const EScriptError& E) {
      AnsiString Expected = AnsiString("The ") + (P ? "Perl" : "Python") + " script engine cannot be loaded: ";
      // The message must begin with the language's name and also contain the full path that was
      // tried, such as the folder followed by /libqw_python.so.
      EXPECT_EQ(E.Message.rfind(Expected, 0), 0u) << E.Message;
      EXPECT_NE(E.Message.find(Empty.Path() + (P ? "/libqw_perl.so" : "/libqw_python.so")), std::string::npos)
          << E.Message;
    }
  }
}

// A script whose host call closes its run (a Stop or a reset during a modal form) or frees its
// runner is stopped when the call returns to it: the engine ends only after the outermost call
// into it has returned, and the runner with it.
TEST_F(EngineScript, ARunClosedFromInsideTheScriptsHostCallEndsWhenTheCallReturns) {
  // Two of the scripts wrap the host call in a handler that catches everything. The stop must get
  // through it too, or the handler would swallow it and the caption would become "went on".
  struct TCase {
    bool Perl;
    const char* Script;  // Go calls the host, then writes the gauge's caption
  } Cases[] = {
      {false, "def Go():\n    Gauge1.Host()\n    Gauge1.Caption = 'went on'\n"},
      {false,
       "def Go():\n    try:\n        Gauge1.Host()\n    except BaseException:\n        pass\n"
       "    Gauge1.Caption = 'went on'\n"},
      {true, "sub Go { $Gauge1->Host(); $Gauge1->{Caption} = 'went on'; }\n"},
      {true, "sub Go { eval { $Gauge1->Host(); }; $Gauge1->{Caption} = 'went on'; }\n"},
  };
  for (const TCase& C : Cases) {
    for (bool Free : {false, true}) {
      SCOPED_TRACE(std::string(C.Script) + (Free ? " (the runner freed)" : " (the run reset)"));
      Perl = C.Perl;
      Gauge.SetCaption("start");
      NewRunner(C.Script);
      ASSERT_TRUE(Compiled);
      bool Gone = false;
      // One handler for adding and removing: two lambdas would be two different functions.
      const auto MarkGone = +[](void* Data, TObject*) { *static_cast<bool*>(Data) = true; };
      // Gone turns true when the runner is destroyed, which makes the moment of its destruction
      // visible to the checks inside and after the call.
      AddFreeNotification(Runner.get(), {MarkGone, &Gone});
      HostCall = [&] {
        if (!Free) return Runner->Reset();
        // Ownership leaves the unique_ptr first, so that ReleaseRunner alone decides when the
        // object goes. At this point the script's call is still on the stack, hence the check that
        // Gone is still false.
        TAxScriptRunner* R = Runner.release();
        R->ReleaseRunner();
        EXPECT_FALSE(Gone) << "the runner goes only after the script's call has returned";
      };
      Call("Go");
      EXPECT_EQ(Gauge.Caption(), "start");
      // A freed runner must be gone by now, and a reset one must still exist.
      EXPECT_EQ(Gone, Free);
      if (!Free) {
        EXPECT_TRUE(VarIsClear(Call("Go"))) << "a closed run runs nothing more";
        // Gone is local to this pass, but the reset runner lives until the next NewRunner or
        // TearDown. Without the removal its destruction would write through a dangling pointer.
        RemoveFreeNotification(Runner.get(), {MarkGone, &Gone});
      }
      EXPECT_TRUE(Errors.empty()) << Errors.front();
      HostCall = nullptr;
    }
  }
}

// A stop from another thread reaches a script in an endless loop, which its own handlers do not
// keep going, and the script's engine takes no more calls.
TEST_F(EngineScript, AScriptInAnEndlessLoopIsStoppedFromAnotherThread) {
  struct TCase {
    bool Perl;
    const char* Script;
  } Cases[] = {
      {false,
       "def Spin():\n    Gauge1.Host()\n    while True:\n        try:\n            pass\n"
       "        except BaseException:\n            pass\n"},
      {true, "sub Spin { $Gauge1->Host(); while (1) { eval { 1 }; } }\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Script);
    Perl = C.Perl;
    NewRunner(C.Script);
    ASSERT_TRUE(Compiled);
    std::thread Stopper;
    // The stopping thread starts from within the script's call, so the abort cannot come before
    // Spin is running. The 50 ms pause lets the host call return and the loop begin.
    HostCall = [&] {
      Stopper = std::thread([R = Runner.get()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        R->Abort();
      });
    };
    const auto Start = std::chrono::steady_clock::now();
    Call("Spin");
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
    // The join has to come before the thread object is destroyed or the runner is replaced:
    // destroying a joinable std::thread terminates the process, and the thread uses the raw runner
    // pointer.
    Stopper.join();
    EXPECT_TRUE(Errors.empty()) << Errors.front() << " (a stop is no error)";
    EXPECT_TRUE(VarIsClear(Call("Spin")));
  }
}

// Python scripts cannot start threads (one left running would keep the run from closing); one
// started past the refusal runs beside the host's calls into the script without harm, and is
// stopped when the run closes, which ends in bounded time.
TEST_F(EngineScript, PythonScriptsStartNoThreadsAndCloseInBoundedTime) {
  // Refused tries both ways of starting a thread and collects the messages. PastTheRefusal loads a
  // fresh copy of the _thread module and starts an endless thread from that; it waits for running
  // to be filled, so the thread is truly active when the call returns.
  NewRunner(
      "import threading, _thread\n"
      "def Refused():\n"
      "    out = []\n"
      "    for start in (lambda: threading.Thread(target=print).start(),\n"
      "                  lambda: _thread.start_new_thread(print, ())):\n"
      "        try:\n"
      "            start()\n"
      "            out.append('started')\n"
      "        except RuntimeError as e:\n"
      "            out.append(str(e))\n"
      "    return ', '.join(out)\n"
      "def PastTheRefusal():\n"
      "    import importlib.util\n"
      "    spec = importlib.util.find_spec('_thread')\n"
      "    fresh = importlib.util.module_from_spec(spec)\n"
      "    spec.loader.exec_module(fresh)\n"
      "    running = []\n"
      "    def spin():\n"
      "        running.append(True)\n"
      "        while True:\n"
      "            pass\n"
      "    fresh.start_new_thread(spin, ())\n"
      "    while not running:\n"
      "        pass\n"
      "def Total(n):\n"
      "    return sum(i for i in range(n))\n");
  ASSERT_TRUE(Compiled);
  EXPECT_EQ(VarToStr(Call("Refused")), "Scripts cannot start threads, Scripts cannot start threads");
  Call("PastTheRefusal");
  // While that thread runs Python, the host's calls wait for the lock instead of running beside it.
  for (int I = 0; I < 40; ++I) ASSERT_EQ(Call("Total", {Variant(Integer(1000))}).AsInteger(), 499500) << I;
  const auto Start = std::chrono::steady_clock::now();
  // The endless thread is still running here, so closing has to stop it rather than wait for it to
  // finish.
  Runner.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// --- Perl ----------------------------------------------------------------------------------------

// A Perl script's exit ends the script, however it is spelt and wherever it runs: in a sub the
// host calls by name, inside an eval, in the main body, and in a destructor or END block that runs
// when the run closes. The host process lives on, and the run lets go of its items.
TEST_F(EngineScript, APerlExitEndsTheScriptAndNeverTheHost) {
  Perl = true;
  const char* const Subs[] = {
      "sub Quit { exit 3; }",
      "sub Quit { CORE::exit(3); }",
      "sub Quit { &CORE::exit(3); }",
      "sub Quit { my $e = \\&CORE::exit; $e->(3); }",
      "sub Quit { eval { CORE::exit(3); }; $Gauge1->{Caption} = 'went on'; }",
      "sub Quit { $Gauge1->Host(); }",  // the host calls Inner, which exits
  };
  for (const char* Sub : Subs) {
    SCOPED_TRACE(Sub);
    Gauge.SetCaption("start");
    // Inner and Two are appended to each variant: Inner for the nested case, Two as the probe that
    // must return nothing once the script has exited.
    NewRunner((AnsiString(Sub) + "\nsub Inner { CORE::exit(4); }\nsub Two { 2 }\n").c_str());
    ASSERT_TRUE(Compiled);
    HostCall = [&] { Call("Inner"); };
    Call("Quit");
    EXPECT_EQ(Gauge.Caption(), "start");
    EXPECT_TRUE(VarIsClear(Call("Two"))) << "the script has ended";
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    HostCall = nullptr;
  }

  // The last script's runner still has the gauge as an item. It is closed before Before is taken,
  // otherwise its references would be part of the baseline.
  Runner.reset();
  ComPtr<IDispatch> D = GetObjectDispatch(&Gauge);
  auto* Wrapper = static_cast<TDCompWrapper*>(D.Get());
  const Integer Before = Wrapper->RefCount();
  // One destructor exits and the other loops forever. The package variable Kept holds the object
  // until the run closes, so DESTROY runs during Runner.reset(), and the END block exits at that
  // stage as well.
  for (const char* Ending : {"sub DESTROY { CORE::exit(5); }", "sub DESTROY { 1 while 1; }"}) {
    SCOPED_TRACE(Ending);
    NewRunner((AnsiString("package Held;\nsub new { bless { gauge => $main::Gauge1 }, shift }\n") + Ending +
               "\npackage main;\nour $Kept = Held->new;\nEND { CORE::exit(6); }\nsub Two { 2 }\n")
                  .c_str());
    ASSERT_TRUE(Compiled);
    EXPECT_EQ(Call("Two").AsInteger(), 2);
    const auto Start = std::chrono::steady_clock::now();
    Runner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
    // The Held object carries its own reference to the gauge, so the count returns to Before only
    // if that object is released although its destructor did not finish normally.
    EXPECT_EQ(Wrapper->RefCount(), Before);
  }
}

TEST_F(EngineScript, APerlUnitReadsWritesAndCallsNativeObjectsAndBareNames) {
  Perl = true;
  TAxScriptRunner& R = NewRunner(
      "our $Loaded = $Gauge1->{Caption};\n"
      "sub Run {\n"
      "  my ($n) = @_;\n"
      "  $Gauge1->{Caption} = 'was ' . $Gauge1->{Caption};\n"
      "  return $Gauge1->Add($n, 2) + $Gauge1->Cells(3);\n"
      "}\n"
      "sub Bare { return Twice(20) + (Caption() eq 'was start' ? 2 : 0); }\n");
  ASSERT_TRUE(Compiled) << Errors.front();
  // Add gives 5 + 2 + 100 = 107 and Cells(3) adds 30, so 137. The indexed property is read with
  // call syntax here, unlike the brackets in Python.
  EXPECT_EQ(Call("Run", {Variant(5)}).AsInteger(), 137);
  EXPECT_EQ(Gauge.Caption(), "was start");
  // Twice(20) is 40, and the bare Caption() adds 2 because Run has already changed the caption to
  // "was start". The order of the two calls therefore matters.
  EXPECT_EQ(Call("Bare").AsInteger(), 42);
  Variant Value;
  R.Evaluate("$Loaded", Value);
  EXPECT_EQ(VarToStr(Value), "start");
  R.Evaluate("6 * 7", Value);
  EXPECT_EQ(Value.AsInteger(), 42);
  EXPECT_TRUE(VarIsClear(Call("NoSuchSub")));
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EngineScript, PerlValuesConvertBothWays) {
  Perl = true;
  // TypeOf tells apart undef, a reference (by its type or package name) and a plain scalar.
  // Numbers, booleans and strings all report "scalar", so the type check after Echo is what
  // distinguishes them.
  NewRunner(
      "sub Echo { return $_[0]; }\n"
      "sub TypeOf { my $x = shift; return !defined $x ? 'undef' : ref($x) ? ref($x) : 'scalar'; }\n");
  ComPtr<IDispatch> D = GetObjectDispatch(&Gauge);
  struct TCase {
    Variant In;
    const char* PerlType;
    Variant Out;
  } Cases[] = {
      {Variant(7), "scalar", Variant(7)},
      {Variant(Int64(1) << 40), "scalar", Variant(Int64(1) << 40)},
      {Variant(2.5), "scalar", Variant(2.5)},
      {Variant(true), "scalar", Variant(true)},
      {Variant(u"h\u00e9llo"), "scalar", Variant(u"h\u00e9llo")},
      {Null(), "undef", Variant()},
      {Variant(), "undef", Variant()},
      {VarArrayOf({Variant(1), Variant(u"two")}), "ARRAY", {}},
      {Variant(D.Get()), "Quillwork::Native", {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.PerlType);
    EXPECT_EQ(VarToStr(Call("TypeOf", {C.In})), C.PerlType);
    Variant Back = Call("Echo", {C.In});
    // Arrays and objects are checked by content or identity, so the empty Out in their rows is not
    // consulted.
    if (VarIsArray(C.In)) {
      ASSERT_TRUE(VarIsArray(Back));
      Integer I = 1;
      EXPECT_EQ(VarToStr(VarArrayGet(Back, {&I, 1})), "two");
    } else if (C.In.Type() == varDispatch) {
      EXPECT_EQ(ScriptVariantToObject(Back), &Gauge);
    } else {
      EXPECT_EQ(Back.Type(), C.Out.Type());
      EXPECT_EQ(VarToStr(Back), VarToStr(C.Out));
    }
  }
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EngineScript, PerlErrorsReachTheScripterWithTheirLine) {
  Perl = true;
  NewRunner("my $a = 1;\nmy $b = (1 + ;\n");
  EXPECT_FALSE(Compiled);
  ASSERT_GE(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].rfind("Perl compilation error @1:0 syntax error", 0), 0u) << Errors[0];

  for (bool Go : {true, false}) {
    SCOPED_TRACE(Go);
    Errors.clear();
    Continue = Go;
    NewRunner(
        "sub Two { return 2; }\n"
        "sub Bad {\n"
        "  die 'broken';\n"
        "}\n");
    Call("Bad");
    ASSERT_EQ(Errors.size(), 1u);
    // The die stands on the third line, so 2 counted from 0, and the description is just the text
    // given to die, without Perl's own "at ... line" ending.
    EXPECT_EQ(Errors[0], "Perl runtime error @2:0 broken");
    EXPECT_EQ(Runner->ErrorLine, 2);
    Variant After = Call("Two");
    EXPECT_EQ(VarIsClear(After) ? 0 : After.AsInteger(), Go ? 2 : 0);
  }

  // exit ends the script, not the process, and is no error.
  for (const char* Script : {"sub Quit { exit 3; }\nsub Two { 2 }\n", "exit 0;\nsub Quit { 1 }\nsub Two { 2 }\n"}) {
    SCOPED_TRACE(Script);
    Errors.clear();
    NewRunner(Script);
    Call("Quit");
    EXPECT_TRUE(VarIsClear(Call("Two")));
    EXPECT_TRUE(Errors.empty()) << Errors.front();
  }

  Errors.clear();
  NewRunner("sub Caught { eval { $Gauge1->Fail(); 1 } or return 'caught ' . $@; }\n");
  // The block ends in 1, so the part after "or" runs only if Fail raised an error. The line in $@
  // is Perl's own and counts from 1, unlike the reported ErrorLine.
  EXPECT_EQ(VarToStr(Call("Caught")).rfind("caught bad value at script line 1", 0), 0u);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EngineScript, PerlRunsShareNothingAndLetGoOfTheirItems) {
  Perl = true;
  ComPtr<IDispatch> D = GetObjectDispatch(&Gauge);
  auto* Wrapper = static_cast<TDCompWrapper*>(D.Get());
  Integer Before = Wrapper->RefCount();
  auto First = std::make_unique<TPerlScriptRunner>(&Host, "First.pl");
  First->AddNamedItem("Gauge1", true, D.Get());
  // Kept takes two references to the item, which have to be released when First closes for the
  // final count to match.
  ASSERT_TRUE(First->CompileScript("our $Shared = 1;\nour @Kept = ($Gauge1, $Gauge1);\n", "First.pl"));
  Variant Value;
  First->Evaluate("$Shared", Value);
  EXPECT_EQ(Value.AsInteger(), 1);
  EXPECT_GT(Wrapper->RefCount(), Before);
  NewRunner("sub Seen { return defined($main::Shared) ? 1 : 0; }\n", false);
  EXPECT_EQ(Call("Seen").AsInteger(), 0);
  First.reset();
  EXPECT_EQ(Wrapper->RefCount(), Before);
}

// The form that goes with the unit scripts. The button names Button1Click as its handler, so a
// script used with it has to define a routine of that name. The edit's initial text and the
// button's caption reappear in the expected results.
const char* const cFormFile = R"(object Form1: TForm1
  Left = 20
  Top = 20
  Width = 260
  Height = 200
  Caption = 'Python form'
  object Button1: TButton
    Left = 10
    Top = 10
    Width = 80
    Height = 25
    Caption = 'Greet'
    OnClick = Button1Click
  end
  object Edit1: TEdit
    Left = 100
    Top = 12
    Width = 140
    Height = 21
    Text = 'start'
  end
  object ListBox1: TListBox
    Left = 10
    Top = 45
    Width = 230
    Height = 100
  end
end
)";

const char* const cPythonUnit =
    "Clicks = 0\n"
    "def Button1Click(Sender):\n"
    "    global Clicks\n"
    "    Clicks += 1\n"
    "    Edit1.Text = Edit1.Text + ' clicked'\n"
    "    ListBox1.Items.Add(Sender.Caption + str(Clicks))\n"
    "    if Clicks == 2:\n"
    "        raise ValueError('second click')\n";

const char* const cPerlUnit =
    "our $Clicks = 0;\n"
    "sub Button1Click {\n"
    "  my ($Sender) = @_;\n"
    "  $Clicks++;\n"
    "  Edit1()->{Text} = Edit1()->{Text} . ' clicked';\n"
    "  ListBox1()->{Items}->Add($Sender->{Caption} . $Clicks);\n"
    "  die 'second click' if $Clicks == 2;\n"
    "}\n";

// The temporary stream closes at the end of the statement, so the file is complete before the
// caller goes on to run it. Binary mode keeps the line ends as given.
void WriteText(const std::string& Path, std::string_view Text) { std::ofstream(Path, std::ios::binary) << Text; }

// Tests whole programs: script units with forms, loaded from files in Dir and driven by injected
// input.
class EngineUnit : public test::FormTest {
protected:
  void SetUp() override {
    Finalize_dchook();  // the runners other suites registered
    SetScriptEngineFolder(QW_ENGINE_FOLDER);
    Initialize_CodeDesigners();
    Initialize_dcscript();
    Initialize_dcAxScript();
    Initialize_dcDelphiRunner();
    Initialize_dcScripter();
    RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
    // Makes Add on a string list callable from scripts. The unit handlers need it for
    // ListBox1.Items.Add.
    RegisterNative<&TStrings::Add>(TStrings::StaticClass(), "Add", "function(const S: string): Integer");
  }
  void TearDown() override {
    // Live runs are ended first, while the event links and registrations they rely on still exist.
    FinalizeLiveScripters();
    Finalize_dcEvents();
    Finalize_dcscript();
    Finalize_dchook();
    test::FormTest::TearDown();
  }
  test::TTempFolder Dir;
};

TEST_F(EngineUnit, AClickRunsTheUnitsHandlerAndItsErrorReachesTheScripter) {
  struct TCase {
    const char* File;
    const char* Script;
    const char* Error;  // line:column, 1-based
  } Cases[] = {{"Unit1.py", cPythonUnit, "8:9 ValueError: second click"}, {"Unit2.pl", cPerlUnit, "7:1 second click"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    // "Unit1.py" gives "Unit1". The .dfm with the same base name is written beside the script
    // before the program starts.
    std::string Base = std::string(C.File).substr(0, 5);
    WriteText(Dir.Path(C.File), C.Script);
    WriteText(Dir.Path(Base + ".dfm"), cFormFile);
    TScripterBase* Run = RunProgram({{Base, Dir.Path(C.File), ""}});
    ASSERT_NE(Run, nullptr);
    auto* S = static_cast<TDCScripter*>(Run);
    std::vector<std::string> Errors;
    S->OnError = [&](TObject*, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
      Errors.push_back(std::to_string(Line) + ":" + std::to_string(Char) + " " + WideToUtf8(E.Description));
      Handled = true;
    };
    auto* Form = dynamic_cast<TCustomForm*>(S->GetModuleOwner());
    ASSERT_NE(Form, nullptr);
    auto* Button = static_cast<TButton*>(Form->FindComponent("Button1"));
    auto* Edit = static_cast<TEdit*>(Form->FindComponent("Edit1"));
    auto* List = static_cast<TListBox*>(Form->FindComponent("ListBox1"));
    ASSERT_TRUE(Button && Edit && List);
    Pump();
    // The first click adds "Greet1". The second adds "Greet2" and then fails, so two updates and
    // exactly one error are expected.
    for (int I = 0; I < 2; ++I) {
      InjectClick(mbLeft, Centre(Button));
      Pump();
    }
    EXPECT_EQ(Edit->Text(), "start clicked clicked");
    // The first error is added to the message if there is one, as a handler that failed early
    // would explain a missing entry.
    ASSERT_EQ(List->Items()->Count(), 2) << (Errors.empty() ? "" : Errors[0]);
    EXPECT_EQ(List->Items()->Strings(1), "Greet2");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], C.Error);
    Form->Close();
    Pump();
  }
}

// The run stopped from inside a handler's host call (the host's Reset while the handler shows a
// modal form): the handler's script stops when the call returns, and the host goes on.
TEST_F(EngineUnit, AResetDuringAHandlersHostCallEndsTheRun) {
  struct TCase {
    const char* File;
    const char* Script;
  } Cases[] = {
      {"Unit1.py", "def Button1Click(Sender):\n    EndRun()\n    WentOn()\n"},
      {"Unit2.pl", "sub Button1Click { EndRun(); WentOn(); }\n"},
      {"Unit3.pas", "procedure Button1Click(Sender);\nbegin\n  EndRun;\n  WentOn;\nend;\nbegin end.\n"},
  };
  // Static so that the registered lambdas, which capture nothing, can use them. Running is
  // assigned after RunProgram returns, which is early enough because EndRun is called only from
  // the click handler.
  static TScripterBase* Running = nullptr;
  static bool WentOn = false;
  RegisterRoutine(
      nullptr, "EndRun", mkiRoutine, NewMethodTypeInfo("T", "procedure"), {},
      [](void*, std::span<Variant>, Variant&) {
        // Stops the run while its own handler is still waiting for this call to return. WentOn,
        // the next statement in the script, must then not execute.
        StopRun({nullptr, Running});
      },
      ccRegister);
  RegisterRoutine(
      nullptr, "WentOn", mkiRoutine, NewMethodTypeInfo("T", "procedure"), {},
      [](void*, std::span<Variant>, Variant&) { WentOn = true; }, ccRegister);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    std::string Base = std::string(C.File).substr(0, 5);
    WriteText(Dir.Path(C.File), C.Script);
    WriteText(Dir.Path(Base + ".dfm"), cFormFile);
    Running = RunProgram({{Base, Dir.Path(C.File), ""}});
    ASSERT_NE(Running, nullptr);
    auto* Form = dynamic_cast<TCustomForm*>(Running->GetModuleOwner());
    ASSERT_NE(Form, nullptr);
    auto* Button = static_cast<TButton*>(Form->FindComponent("Button1"));
    Pump();
    // Cleared before the click, so that a value left from an earlier language cannot decide this
    // case.
    WentOn = false;
    InjectClick(mbLeft, Centre(Button));
    Pump();
    EXPECT_FALSE(WentOn) << "the handler stops with its run";
    // The run has ended by now, so Running is handed over for a lookup and is not dereferenced by
    // the test. The count of 0 shows that no other scripter was left behind.
    EXPECT_FALSE(IsLiveScripter(Running));
    EXPECT_EQ(LiveScripterCount(), 0);
  }
}

}  // namespace
}  // namespace qw
