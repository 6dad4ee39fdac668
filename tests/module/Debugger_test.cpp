/*
 * Checks the debugger's lists of breakpoints and watches, the monitors that are told of changes,
 * and the lookup of the debugger through the client's modules. Fake monitors write the calls they
 * get to a journal as text, so a test makes a change and compares the journal with the calls it
 * expects, in order. Methods with an out parameter mostly go through OleCheck, which hands the
 * result back and raises on a failed HRESULT; calls that are meant to fail are made directly.
 * Monitors are detached before they go out of scope.
 */
#include "module/Debugger.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "module/RT_Debugger.fakes.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {
namespace {

using namespace RT_Debugger;

ComPtr<TDebugger> NewDebugger() { return ComPtr<TDebugger>(new TDebugger); }

IDebugger* AsIntf(const ComPtr<TDebugger>& D) { return D.Get(); }

/// A debugger with two monitors that share one journal.
struct TWatched {
  ComPtr<TDebugger> D = NewDebugger();
  TFakeIBreakpointMonitor First, Second;
  idl::TFakeJournal Journal;
  TWatched() {
    First.ShareJournal(Journal);
    Second.ShareJournal(Journal);
    OleCheck(D->View_AttachBreakpointMonitor(&First));
    OleCheck(D->View_AttachBreakpointMonitor(&Second));
  }
  // Detaching has to happen here, while the monitors still exist: as members they are destroyed
  // before D, which is declared first and would otherwise still have them attached.
  ~TWatched() {
    D->View_DetachBreakpointMonitor(&First);
    D->View_DetachBreakpointMonitor(&Second);
  }
  // A null result is a normal outcome, meaning that the place was taken; only a failed HRESULT
  // makes OleCheck raise.
  ComPtr<IBreakpoint> Add(const char16_t* File, Integer Line) {
    return OleCheck(&IDebugger::BreakPoint_Add, AsIntf(D), WideString(File), Line);
  }
};

TEST(Debugger, ABreakpointPlaceIsAFileIgnoringCaseAndALine) {
  TWatched W;
  ComPtr<IBreakpoint> A = W.Add(u"C:\\S\\Unit1.pas", 3);
  ASSERT_TRUE(A);
  EXPECT_FALSE(W.Add(u"c:\\s\\UNIT1.PAS", 3)) << "a place that has one gives nil";
  W.Add(u"C:\\S\\Unit1.pas", 7);
  W.Add(u"C:\\S\\Unit2.pas", 3);
  // Three of the four additions succeed and each reaches both monitors, which makes six entries;
  // the refused duplicate is told to nobody.
  EXPECT_EQ(W.Journal.Texts(),
            (std::vector<std::string>{"Added(IBreakpoint)", "Added(IBreakpoint)", "Added(IBreakpoint)",
                                      "Added(IBreakpoint)", "Added(IBreakpoint)", "Added(IBreakpoint)"}));
  EXPECT_TRUE(W.D->BreakpointsChanged());
  IDebugger* D = W.D.Get();
  // Finding by a path in other letter case gives A itself, so the refused duplicate has not
  // replaced it.
  EXPECT_EQ(OleCheck(&IDebugger::BreakPoint_Find, D, WideString(u"c:\\s\\unit1.pas"), Integer(3)), A);
  EXPECT_EQ(OleCheck(&IDebugger::BreakPoint_Count, D), 3);
  EXPECT_EQ(OleCheck(&IDebugger::BreakPoint_CountForFile, D, WideString(u"C:\\S\\UNIT1.pas")), 2);
  EXPECT_EQ(OleCheck(&IDebugger::BreakPoint_AtForFile, D, WideString(u"C:\\S\\Unit1.pas"), Integer(0)), A);
  // This index counts within one file: 0 and 1 exist for Unit1.pas, so 2 is one past the end and
  // the call still succeeds.
  EXPECT_FALSE(OleCheck(&IDebugger::BreakPoint_AtForFile, D, WideString(u"C:\\S\\Unit1.pas"), Integer(2)))
      << "beyond the file's breakpoints: nil";
  IBreakpoint* Out = nullptr;
  // The index over the whole list is stricter: with three breakpoints 0 to 2 are valid, and 3
  // fails instead of giving nil.
  EXPECT_TRUE(FAILED(D->BreakPoint_At(3, &Out))) << "a list-index error";
  W.Journal.Clear();
  OleCheck(D->BreakPoint_Remove(u"C:\\S\\unit1.pas", 3));
  // Removing a place that is no longer listed succeeds silently: the two entries expected below
  // are one removal told to two monitors.
  OleCheck(D->BreakPoint_Remove(u"C:\\S\\unit1.pas", 3));
  EXPECT_EQ(W.Journal.Texts(), (std::vector<std::string>{"Remove(IBreakpoint)", "Remove(IBreakpoint)"}));
  EXPECT_EQ(OleCheck(&IDebugger::BreakPoint_Count, D), 2);
}

TEST(Debugger, ABreakpointReportsOnlyRealChanges) {
  const struct {
    const char* Name;
    std::function<HRESULT(IBreakpoint*)> Change;
    const char* Told;  // nullptr: nobody
  } Cases[] = {
      {"the same line", [](IBreakpoint* B) { return B->SetLine(3); }, nullptr},
      {"another line", [](IBreakpoint* B) { return B->SetLine(4); }, "Moved(IBreakpoint, 'a.pas', 3)"},
      {"the name in other letter case", [](IBreakpoint* B) { return B->SetFileName(u"A.PAS"); }, nullptr},
      {"another name", [](IBreakpoint* B) { return B->SetFileName(u"b.pas"); }, "Moved(IBreakpoint, 'a.pas', 3)"},
      {"enabled again", [](IBreakpoint* B) { return B->SetEnabled(true); }, nullptr},
      {"disabled", [](IBreakpoint* B) { return B->SetEnabled(false); }, "EnabledChanged(IBreakpoint)"},
      {"valid again", [](IBreakpoint* B) { return B->SetValid(true); }, nullptr},
      {"invalid", [](IBreakpoint* B) { return B->SetValid(false); }, "ValidChanged(IBreakpoint)"},
      {"focused", [](IBreakpoint* B) { return B->SetFocus(); }, "Focused(IBreakpoint)"},
  };
  for (const auto& C : Cases) {
    // Each row gets its own debugger, so a moved or disabled breakpoint cannot influence the next
    // row.
    TWatched W;
    ComPtr<IBreakpoint> B = W.Add(u"a.pas", 3);
    // Drops the two Added entries, leaving only what the change itself reports.
    W.Journal.Clear();
    ASSERT_EQ(C.Change(B.Get()), S_OK) << C.Name;
    // The same text is expected twice because both monitors write to one journal.
    if (C.Told) EXPECT_EQ(W.Journal.Texts(), (std::vector<std::string>{C.Told, C.Told})) << C.Name;
    else EXPECT_EQ(W.Journal.Count(), 0u) << C.Name;
  }
}

// An exception in a monitor comes back to the caller as a failed HRESULT, and monitors attached
// after it are not told.
TEST(Debugger, AFailingMonitorEndsTheRound) {
  ComPtr<TDebugger> D = NewDebugger();
  TFakeIBreakpointMonitor Failing, Later;
  Failing.On.Added = [](IBreakpoint*) { throw Exception("monitor failed"); };
  OleCheck(D->View_AttachBreakpointMonitor(&Failing));
  OleCheck(D->View_AttachBreakpointMonitor(&Later));
  IBreakpoint* Result = nullptr;
  EXPECT_TRUE(FAILED(D->BreakPoint_Add(u"a.pas", 1, &Result)));
  // Later has not been given a shared journal, so a count of zero means that it was not reached.
  EXPECT_EQ(Later.FakeJournal().Count(), 0u);
  // The changed flag stays false when the round is cut short, although it is set after additions
  // whose rounds complete.
  EXPECT_FALSE(D->BreakpointsChanged());
  OleCheck(D->View_DetachBreakpointMonitor(&Failing));
  OleCheck(D->View_DetachBreakpointMonitor(&Later));
}

TEST(Debugger, WatchesAreKeyedByExpressionIgnoringCase) {
  ComPtr<TDebugger> D = NewDebugger();
  IDebugger* I = D.Get();
  ComPtr<IWatch> X = OleCheck(&IDebugger::Watch_Add, I, WideString(u"X"));
  // Unlike a breakpoint place, a repeated expression gives the existing watch, not nil.
  EXPECT_EQ(OleCheck(&IDebugger::Watch_Add, I, WideString(u"x")), X) << "an expression listed already";
  // Between BeginUpdate and EndUpdate the list is unsorted and additions skip the duplicate check,
  // so two watches for B can exist side by side.
  OleCheck(D->Watch_Add_BeginUpdate());
  EXPECT_FALSE(D->WatchListSorted());
  ComPtr<IWatch> B1 = OleCheck(&IDebugger::Watch_Add, I, WideString(u"B"));
  ComPtr<IWatch> B2 = OleCheck(&IDebugger::Watch_Add_Ext, I, WideString(u"B"), WideString(u"u.pas"), Integer(9));
  EXPECT_NE(B1, B2) << "a bulk addition does not look for the key";
  OleCheck(D->Watch_Add_EndUpdate());
  EXPECT_TRUE(D->WatchListSorted());
  ASSERT_EQ(OleCheck(&IDebugger::Watch_Count, I), 3);
  std::vector<std::u16string> Order;
  for (Integer K = 0; K < 3; ++K)
    Order.push_back(OleCheck(&IWatch::GetExpression, OleCheck(&IDebugger::Watch_At, I, K)));
  // EndUpdate has sorted the list again: X was added first but now stands after both B entries,
  // and the duplicates are kept.
  EXPECT_EQ(Order, (std::vector<std::u16string>{u"B", u"B", u"X"}));
  EXPECT_EQ(OleCheck(&IWatch::GetFullPath, B2), u"u.pas");
  EXPECT_EQ(OleCheck(&IWatch::GetLineNumber, B2), 9);
  IWatch* Out = nullptr;
  EXPECT_TRUE(FAILED(D->Watch_At(3, &Out)));
  // Removal ignores case too: "x" takes out the watch that was added as "X".
  OleCheck(D->Watch_Remove(u"x"));
  EXPECT_FALSE(OleCheck(&IDebugger::Watch_Find, I, WideString(u"X")));
  OleCheck(D->Watch_ClearAll());
  EXPECT_EQ(OleCheck(&IDebugger::Watch_Count, I), 0);
}

TEST(Debugger, UpdatingAllValuesBracketsTheWatchesMonitors) {
  ComPtr<TDebugger> D = NewDebugger();
  idl::TFakeJournal Journal;
  // Panel is attached to the debugger and Row to each watch; the shared journal shows how their
  // calls interleave.
  TFakeIWatchMonitor Panel, Row;
  Panel.ShareJournal(Journal);
  Row.ShareJournal(Journal);
  OleCheck(D->View_AttachWatchMonitor(&Panel));
  ComPtr<IWatch> A = OleCheck(&IDebugger::Watch_Add, static_cast<IDebugger*>(D.Get()), WideString(u"A"));
  ComPtr<IWatch> B = OleCheck(&IDebugger::Watch_Add, static_cast<IDebugger*>(D.Get()), WideString(u"B"));
  OleCheck(A->AttachMonitor(&Row));
  OleCheck(B->AttachMonitor(&Row));
  OleCheck(D->Watch_UpdateAllValues());
  // The journal has not been cleared since Panel was attached, so this also shows that adding
  // watches reported nothing. Two watches give two updates inside one begin and end pair.
  EXPECT_EQ(Journal.Texts(),
            (std::vector<std::string>{"BeginUpdate()", "UpdateValue(IWatch)", "UpdateValue(IWatch)", "EndUpdate()"}));
  Journal.Clear();
  OleCheck(A->SetExpression(u"A + 1"));
  OleCheck(A->SetValue(u"3"));
  OleCheck(A->SetEnable(false));
  EXPECT_EQ(Journal.Texts(), (std::vector<std::string>{"UpdateValue(IWatch)", "UpdateValue(IWatch)"}))
      << "a new expression or enable state updates the value; a value alone does not";
  OleCheck(A->DetachMonitor(&Row));
  OleCheck(B->DetachMonitor(&Row));
  OleCheck(D->View_DetachWatchMonitor(&Panel));
}

class TCodePointDebugger : public TDebugger {
public:
  HRESULT CodePoint_Count(const WideString&, Integer* Result) override {
    *Result = 2;
    return S_OK;
  }
  HRESULT CodePoint_At(const WideString&, Integer Index, Integer* Result) override {
    *Result = Index == 0 ? 4 : 9;
    return S_OK;
  }
};

TEST(Debugger, CodePointsComeFromTheDerivedDebugger) {
  ComPtr<TDebugger> Base = NewDebugger();
  // The plain debugger has no code points, so the answer is false and not an error.
  EXPECT_FALSE(
      OleCheck(&IDebugger::CodePoint_IsCodePoint, static_cast<IDebugger*>(Base.Get()), WideString(u"a"), Integer(0)));
  EXPECT_EQ(OleCheck(&IDebugger::State, static_cast<IDebugger*>(Base.Get())), eDSDisabled);
  // The three variables start with recognisable values, which shows that Found is written while
  // File and Line are left alone when there is no execution point.
  WideString File = u"kept";
  Integer Line = 7;
  Boolean Found = true;
  OleCheck(Base->Execution_GetExectionPoint(File, Line, &Found));
  EXPECT_FALSE(Found);
  EXPECT_EQ(File, u"kept");
  EXPECT_EQ(Line, 7);
  ComPtr<TDebugger> Derived(new TCodePointDebugger);
  for (Integer L : {4, 9})
    EXPECT_TRUE(
        OleCheck(&IDebugger::CodePoint_IsCodePoint, static_cast<IDebugger*>(Derived.Get()), WideString(u"a"), L));
  EXPECT_FALSE(OleCheck(&IDebugger::CodePoint_IsCodePoint, static_cast<IDebugger*>(Derived.Get()), WideString(u"a"),
                        Integer(5)));
}

TEST(Debugger, BreakpointsAndWatchesOutliveTheirDebuggerSafely) {
  // Declared outside the block so that these references outlive the debugger.
  ComPtr<IBreakpoint> B;
  ComPtr<IWatch> W;
  {
    TWatched Watched;
    B = Watched.Add(u"a.pas", 1);
    W = OleCheck(&IDebugger::Watch_Add, AsIntf(Watched.D), WideString(u"X"));
  }
  // The debugger is gone: changes are kept and reported to nobody.
  EXPECT_EQ(B->SetLine(5), S_OK);
  // The setters still take effect without a debugger: the new line is stored and can be read back.
  EXPECT_EQ(OleCheck(&IBreakpoint::GetLine, B), 5);
  EXPECT_EQ(B->SetEnabled(false), S_OK);
  EXPECT_EQ(W->SetExpression(u"Y"), S_OK);
  EXPECT_EQ(OleCheck(&IWatch::GetExpression, W), u"Y");
}

TEST(Debugger, ObjectsInUseRefuseToBeFreedDirectly) {
  ComPtr<TDebugger> D = NewDebugger();
  ComPtr<IBreakpoint> B = OleCheck(&IDebugger::BreakPoint_Add, AsIntf(D), WideString(u"a.pas"), Integer(1));
  // Free is given the object, so the test first gets from the interface to the class behind it.
  auto* Object = dynamic_cast<TBreakpoint*>(B.Get());
  ASSERT_NE(Object, nullptr);
  // B still holds a reference, so Free raises and leaves the breakpoint usable.
  EXPECT_THROW(Free(Object), EInvalidPointer) << "a script's Free of a referenced breakpoint";
  EXPECT_EQ(OleCheck(&IBreakpoint::GetLine, B), 1) << "and it is still whole";
  EXPECT_THROW(Free(D.Get()), EInvalidPointer);
  ComPtr<IWatch> W = OleCheck(&IDebugger::Watch_Add, AsIntf(D), WideString(u"X"));
  // Created without a ComPtr or a list holding it, so here Free succeeds.
  auto* Wrapper = new TWatchWrapper(W.Get());
  Free(Wrapper);  // one nobody lists goes
}

TEST(Debugger, TheEmbeddedDebuggerIsFoundThroughItsModule) {
  RT_ClientServerInterface::TFakeIClient Client;
  SetClient(&Client);
  EXPECT_FALSE(GetEmbeddedDebugger()) << "no module of that name";
  EXPECT_EQ(Client.FakeJournal().Last(), "GetServerModuleByName('ZodiRadeziva')");

  RT_ClientServerInterface::TFakeIServerModule Plain;
  // The module is now found, but it does not answer for IDebuggable, so both lookups give null
  // without raising.
  Client.Results.GetServerModuleByName = &Plain;
  EXPECT_FALSE(GetEmbeddedDebugger()) << "a module that is not debuggable";
  EXPECT_FALSE(GetEmbeddedDebugConsole());

  TFakeIDebuggable Debuggable;
  TFakeIEmbeddedDebugConsole Console;
  ComPtr<TDebugger> D = NewDebugger();
  Debuggable.Results.GetDebugger = D.Get();
  RT_ClientServerInterface::TFakeIServerModule Editor;
  // Makes the fake module answer a query for IDebuggable with Debuggable, the step by which the
  // lookup gets from module to debugger.
  Editor.FakeAnswer(IDebuggable::IID, &Debuggable);
  Client.Results.GetServerModuleByName = &Editor;
  EXPECT_EQ(GetEmbeddedDebugger(), ComPtr<IDebugger>(D.Get()));
  EXPECT_FALSE(GetEmbeddedDebugConsole()) << "a debugger without a console";

  // A failure in the host is not turned into a null result as a missing module is; the exception
  // passes through.
  Client.On.GetServerModuleByName = [](const WideString&) -> ComPtr<RT_ClientServerInterface::IServerModule> {
    throw Exception("host failed");
  };
  EXPECT_THROW(GetEmbeddedDebugger(), Exception) << "the host's failure reaches the script";
  Client.Results.GetServerModuleByName = nullptr;  // the modules above go before the client
  // Client is a local variable, so the global pointer to it has to be cleared before the test
  // returns.
  SetClient(nullptr);
}

}  // namespace
}  // namespace qw
