/*
 * Exercises the script engine's hub against state that outlives a single test: message receivers,
 * verbs, class and object parameters, code designers, the component finder, free notifications,
 * window hooks and load-time class tables. Test receivers and designers append to a log, so one
 * comparison checks both who was called and in which order. The two fixtures end with
 * Finalize_dchook, which gives the next test a fresh start; the plain tests must free what they
 * watch, because several assert absolute counts. The load test at the end turns form text into a
 * binary stream and reads it back through a lent class and handler.
 */
#include "script-engine/core/Hub.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <thread>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "platform/Messages.h"
#include "support/WindowTestKit.h"
#include "script-engine/Startup.h"

namespace qw {

using Log = std::vector<std::string>;

/// A receiver that logs the messages it answers.
class TRecv : public TMessageAnswer {
  QW_CLASS(TRecv, TMessageAnswer)
public:
  TRecv(Log* L, std::string Name) : FLog(L), FName(std::move(Name)) {}
  void Handle(TMessage& M) {
    FLog->push_back(FName + ":" + std::to_string(M.Msg));
    // With Answer at 0 the incoming Result stays as it is, so this receiver can observe what an
    // earlier one left there.
    if (Answer) M.Result = Answer;
    // Runs last, after the log entry and the answer, so a callback may unregister this receiver
    // without losing its line in the log.
    if (OnMessage) OnMessage(M);
  }
  NativeInt Answer = 0;
  std::function<void(TMessage&)> OnMessage;

private:
  // Borrowed: the log has to outlive the receiver.
  Log* FLog;
  std::string FName;
};

// Only the numbers bound here reach Handle. 4000 is left out, which lets a test broadcast a
// message that has no answer.
QW_PUBLISHED(TRecv, "dchook_test", Message(DCM_VerbsChanged, &TRecv::Handle),
             Message(DCM_EndVerbUpdate, &TRecv::Handle), Message(DCM_BeginVerbUpdate, &TRecv::Handle),
             Message(DCM_ObjectsDeleted, &TRecv::Handle), Message(3000, &TRecv::Handle));

namespace {

// The log is a member, so it outlives receivers that are locals of a test body. Those locals are
// also destroyed before TearDown finalizes the hub.
class Hook : public ::testing::Test {
protected:
  void TearDown() override { Finalize_dchook(); }
  Log L;
};

TEST_F(Hook, BroadcastGoesNewestFirstAndOncePerReceiver) {
  TRecv A(&L, "a"), B(&L, "b"), C(&L, "c");
  // Construction has already registered a, b and c in that order. Adding a again moves it to the
  // end, so walking from the newest gives a, c, b.
  AddMessageReceiver(&A);  // again: once, and now the newest
  AddMessageReceiver(nullptr);
  Broadcast(3000);
  EXPECT_EQ(L, (Log{"a:3000", "c:3000", "b:3000"}));
  L.clear();
  Broadcast(4000);  // nobody answers it
  EXPECT_TRUE(L.empty());
}

TEST_F(Hook, ReceiversMayUnregisterDuringABroadcast) {
  TRecv A(&L, "a"), B(&L, "b"), C(&L, "c");
  // The receiver being called removes itself; the walk must still reach b and a, without skipping
  // or repeating one.
  C.OnMessage = [&](TMessage&) { RemoveMessageReceiver(&C); };
  Broadcast(3000);
  EXPECT_EQ(L, (Log{"c:3000", "b:3000", "a:3000"}));
  L.clear();
  TRecv* Late = nullptr;
  // c is gone by now, so b comes first. It removes a before its turn and constructs a receiver
  // that registers itself, yet the log must hold b alone.
  B.OnMessage = [&](TMessage&) {
    RemoveMessageReceiver(&A);     // one not yet called
    Late = new TRecv(&L, "late");  // added during the walk: not called
  };
  Broadcast(3000);
  EXPECT_EQ(L, (Log{"b:3000"}));
  delete Late;
}

TEST_F(Hook, BroadcastUntilHandledStopsAtTheFirstAnswer) {
  // True means that no receiver stopped the broadcast, which also holds when there are none.
  EXPECT_TRUE(BroadcastUntilHandled(nullptr, 3000, 0, 0));  // no receivers
  TRecv A(&L, "a"), B(&L, "b"), C(&L, "c");
  // A nonzero Result counts as handled. The walk goes c, b and ends there with false, so a is not
  // called.
  B.Answer = 7;
  NativeInt SeenByA = -1;
  A.OnMessage = [&](TMessage& M) { SeenByA = M.Result; };
  EXPECT_FALSE(BroadcastUntilHandled(nullptr, 3000, 1, 2));
  EXPECT_EQ(L, (Log{"c:3000", "b:3000"}));
  L.clear();
  // With the last argument false the walk goes on past b's 7 and reaches a, and the call returns
  // true although Result was set.
  EXPECT_TRUE(BroadcastToReceivers(nullptr, 3000, 0, 0, false));  // not stopping
  EXPECT_EQ(SeenByA, 7);  // one record: the later receiver sees the earlier Result
}

TEST_F(Hook, ObjectDeletionsCarryTheObjectOrTheList) {
  TRecv A(&L, "a");
  TList Objects;
  std::vector<std::pair<NativeUInt, NativeInt>> Params;
  // The two kinds of deletion use different fields: a single object travels in WParam, a list in
  // LParam. The null calls below must send nothing, which leaves two records.
  A.OnMessage = [&](TMessage& M) { Params.emplace_back(M.WParam, M.LParam); };
  TObject Obj;
  BroadcastObjectDeleted(&Obj);
  BroadcastObjectsDeleted(&Objects);
  BroadcastObjectDeleted(nullptr);
  BroadcastObjectsDeleted(nullptr);
  ASSERT_EQ(Params.size(), 2u);
  EXPECT_EQ(Params[0].first, reinterpret_cast<NativeUInt>(&Obj));
  EXPECT_EQ(Params[1].second, reinterpret_cast<NativeInt>(&Objects));
}

// --- Verbs ---------------------------------------------------------------------------------------

int GExecuted = 0;
TObjectParamListItem* GExecutedEntry = nullptr;
// Clears one bit and keeps the rest, so a state of 0xFF shows whether the caller's other flags
// survive.
void VerbState(TVerbState& State) { State &= ~vsEnabled; }
void VerbExecute(TObjectParamListItem* Entry) {
  ++GExecuted;
  GExecutedEntry = Entry;
}

TEST_F(Hook, VerbBatchesAnnounceOnce) {
  TRecv A(&L, "a");
  // Three verbs in one call form one batch: 2055 opens it, 2053 closes it and a single 2045
  // reports the change. A verb registered alone sends just the 2045.
  RegisterVerbs({{"Run.Run", &VerbState, &VerbExecute},
                 {"Run.InternalRun", &VerbState, &VerbExecute},
                 {"Run.ProgramReset", nullptr, &VerbExecute}});
  EXPECT_EQ(L, (Log{"a:2055", "a:2053", "a:2045"}));
  L.clear();
  RegisterVerb("Other", nullptr, nullptr);
  EXPECT_EQ(L, (Log{"a:2045"}));
  L.clear();
  // The unmatched end must not upset the nesting count, or the begin that follows would no longer
  // be taken as the outermost one.
  EndVerbUpdate();  // without a begin: nothing
  BeginVerbUpdate();
  BeginVerbUpdate();
  // Registered two levels deep, so its 2045 is held back. The inner end sends nothing, and the
  // outer end sends 2053 and then 2045.
  RegisterVerb("Inner", nullptr, nullptr);
  EndVerbUpdate();
  EXPECT_EQ(L, (Log{"a:2055"}));
  EndVerbUpdate();
  EXPECT_EQ(L, (Log{"a:2055", "a:2053", "a:2045"}));
}

TEST_F(Hook, VerbsAreFoundByNameInAnyCase) {
  RegisterVerb("Run.Run", &VerbState, &VerbExecute);
  // Both variables are in-out. The miss is tried with them filled and then with them null, before
  // a hit overwrites them with the registered procedures.
  TVerbStateProc State = &VerbState;
  TVerbExecuteProc Execute = &VerbExecute;
  EXPECT_EQ(FindVerb("Run.Nothing", State, Execute), nullptr);
  State = nullptr;
  Execute = nullptr;
  EXPECT_EQ(FindVerb("Run.Nothing", State, Execute), nullptr);
  EXPECT_EQ(State, nullptr);  // untouched
  TObjectParamListItem* Entry = FindVerb("RUN.run", State, Execute);
  ASSERT_NE(Entry, nullptr);
  EXPECT_EQ(State, &VerbState);
  EXPECT_EQ(Execute, &VerbExecute);
  TVerbState S = 0xFF;
  State(S);
  EXPECT_EQ(S, 0xFFu & ~vsEnabled);
  GExecuted = 0;
  ExecuteVerb("run.run");
  // An unknown name is ignored without an error, so the counter stays at 1 from the call before.
  ExecuteVerb("missing");
  EXPECT_EQ(GExecuted, 1);
  EXPECT_EQ(GExecutedEntry, Entry);
}

// --- Named parameters ------------------------------------------------------------------------------

class TBaseThing : public TPersistent {
  QW_CLASS(TBaseThing, TPersistent)
};
class TDerivedThing : public TBaseThing {
  QW_CLASS(TDerivedThing, TBaseThing)
};
class TOtherThing : public TPersistent {
  QW_CLASS(TOtherThing, TPersistent)
};

}  // namespace

// These stand outside the unnamed namespace that declares the classes. The second argument is the
// unit name that ClassServices reads back through GetObjectUnitName.
QW_CLASS_IMPL(TBaseThing, "dchook_test")
QW_CLASS_IMPL(TDerivedThing, "dchook_test")
QW_CLASS_IMPL(TOtherThing, "dchook_test")

namespace {

TEST_F(Hook, LookupsByClassRelation) {
  TClass Base = TBaseThing::StaticClass(), Derived = TDerivedThing::StaticClass();
  // All three registrations carry the same parameter and value, so only the class relation can
  // tell them apart.
  TObjectParamListItem* EBase = RegisterClassParams(Base, {"X.Ext"}, {Variant("pas")});
  TObjectParamListItem* EDerived = RegisterClassParams(Derived, {"X.Ext"}, {Variant("pas")});
  // Keyed by a plain address instead of a class, which the false states. Class searches have to
  // pass over it rather than treat the address as a class.
  RegisterObjectParams(reinterpret_cast<const void*>(&VerbState), {"X.Ext"}, false, {Variant("pas")});
  // rmOfClass accepts entries for the searched class or its ancestors, rmOfDescendant entries for
  // it or its descendants. Where several fit, the earliest registration wins: Derived with
  // rmOfClass fits both entries and gets EBase.
  struct Case {
    TClass Searched;
    Integer Mode;
    TObjectParamListItem* Want;
  } Cases[] = {
      {Derived, rmOfClass, EBase},
      {Base, rmOfClass, EBase},
      {Base, rmOfDescendant, EBase},
      {Derived, rmOfDescendant, EDerived},
      {Derived, rmExact, EDerived},
      {TOtherThing::StaticClass(), rmOfClass, nullptr},
      {TObject::StaticClass(), rmOfDescendant, EBase},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FindObjectParams(C.Searched, {"X.Ext"}, nullptr, C.Mode, 0, {Variant("pas")}), C.Want)
        << C.Searched->ClassName() << " mode " << C.Mode;
  TList All;
  // When a list is passed, the matches are collected there and the return value is null, even
  // though something was found.
  EXPECT_EQ(FindObjectParams(TObject::StaticClass(), {"X.Ext"}, &All, rmOfDescendant, 0, {Variant("pas")}), nullptr);
  EXPECT_EQ(All.Count(), 2);  // class registrations only
  EXPECT_EQ(FindClassByParams(Derived, {"X.Ext"}, 0, {Variant("pas")}), Derived);
}

TEST_F(Hook, ParameterValuesMatchByTypeAndOptions) {
  TClass Base = TBaseThing::StaticClass();
  TObjectParamListItem* E =
      RegisterClassParams(Base, {"Name", "Flag", "Count"}, {Variant("Alpha"), Variant(true), Variant(3)});
  // All names given must match, and the variant types must agree: -1 does not equal true, nor wide
  // text narrow text. moPartial works both ways, so "lph" inside "Alpha" and "xAlphax" around it
  // are both hits.
  struct Case {
    const char* Why;
    TParamNames Names;
    TParamValues Values;
    Byte Options;
    bool Found;
  } Cases[] = {
      {"exact text", {"Name"}, {Variant("Alpha")}, 0, true},
      {"other case", {"name"}, {Variant("ALPHA")}, 0, false},
      {"other case, ignored", {"Name"}, {Variant("ALPHA")}, moIgnoreCase, true},
      {"part of it", {"Name"}, {Variant("lph")}, moPartial, true},
      {"containing it", {"Name"}, {Variant("xAlphax")}, moPartial, true},
      {"part without the option", {"Name"}, {Variant("lph")}, 0, false},
      {"wide string never matches", {"Name"}, {Variant(u"Alpha")}, 0, false},
      {"Boolean", {"Flag"}, {Variant(true)}, 0, true},
      {"Boolean against integer", {"Flag"}, {Variant(-1)}, 0, false},
      {"number", {"Count"}, {Variant(3)}, 0, true},
      {"all of them", {"Name", "Count"}, {Variant("Alpha"), Variant(3)}, 0, true},
      {"one differs", {"Name", "Count"}, {Variant("Alpha"), Variant(4)}, 0, false},
      {"missing parameter", {"Other"}, {Variant("Alpha")}, 0, false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FindRegistrationExact(Base, C.Names, C.Options, C.Values), C.Found ? E : nullptr) << C.Why;
  Variant V;
  // A missing parameter is reported as Null in V.
  GetParam(E, "missing", V);
  EXPECT_TRUE(VarIsNull(V));
  // Parameter names ignore letter case, so this overwrites "Count" instead of adding a fourth
  // entry.
  SetParam(E, "COUNT", Variant(9));
  GetParam(E, "count", V);
  EXPECT_EQ(V.AsInteger(), 9);
  EXPECT_EQ(E->ParamList->Count(), 3);
}

TEST_F(Hook, WalkingDescendantsNewestFirst) {
  TClass Base = TBaseThing::StaticClass(), Derived = TDerivedThing::StaticClass();
  RegisterClassParams(Base, {}, {});
  RegisterClassParams(TOtherThing::StaticClass(), {}, {});
  RegisterClassParams(Derived, {}, {});
  std::vector<std::string> Seen;
  // The list holds Base, TOtherThing and Derived at 0, 1 and 2, and the walk starts at 2.
  // TOtherThing is no descendant of Base and is passed over.
  ForEachRegisteredDescendant(
      GetObjectParamList(), Base, nullptr, nullptr,
      [&](TObjectParamListItem* Item, void*, void*, bool& Stop, NativeInt Context) {
        Seen.push_back(Item->AsClass()->ClassName());
        EXPECT_EQ(Context, 5);
        // Deleting index 0 shifts the remaining entries down during the walk. Base must not be
        // visited afterwards, and the walk must cope with the shorter list.
        if (Seen.size() == 1) GetObjectParamList()->Delete(0);  // remove one not yet visited
        // Left false so that the walk ends by running out of entries and not by request.
        Stop = false;
      },
      5);
  EXPECT_EQ(Seen, (std::vector<std::string>{"TDerivedThing"}));
}

class TPasDesigner : public TCodeDesigner {
  QW_CLASS(TPasDesigner, TCodeDesigner)
public:
  using TCodeDesigner::TCodeDesigner;
};
class TOtherDesigner : public TCodeDesigner {
  QW_CLASS(TOtherDesigner, TCodeDesigner)
public:
  using TCodeDesigner::TCodeDesigner;
};

}  // namespace

QW_CLASS_IMPL(TPasDesigner, "dchook_test")
QW_CLASS_IMPL(TOtherDesigner, "dchook_test")

namespace {

TEST_F(Hook, CodeDesignersByExtension) {
  // Unit designers are kept apart from ordinary ones: the same extension gives a different class
  // depending on the flag passed to FindCodeDesignerEx.
  RegisterUnitCodeDesigner(TOtherDesigner::StaticClass(), "pas");
  RegisterCodeDesigner(TPasDesigner::StaticClass(), "pas");
  RegisterCodeDesigner(TOtherDesigner::StaticClass(), "pas");  // later: the first one wins
  // The lookup ignores both the leading dot and the letter case.
  EXPECT_EQ(FindCodeDesignerClass(".PAS"), TPasDesigner::StaticClass());
  EXPECT_EQ(FindCodeDesignerEx("pas", true), TOtherDesigner::StaticClass());
  EXPECT_EQ(FindCodeDesignerClass("vbs"), nullptr);
  EXPECT_EQ(TPasDesigner::StaticClass()->CanCreate(), false);
}

TEST_F(Hook, GlobalComponentFinderIsInstalledOnce) {
  TComponent Found(nullptr);
  int FirstCalls = 0;
  EXPECT_TRUE(InstallGlobalComponentFinder(TFindGlobalComponent([&](std::string_view Name) -> TComponent* {
    ++FirstCalls;
    return Name == "Main" ? &Found : nullptr;
  })));
  // A second finder is refused while one is installed. The lookup below still reaches the first,
  // as its call count shows.
  EXPECT_FALSE(
      InstallGlobalComponentFinder(TFindGlobalComponent([](std::string_view) -> TComponent* { return nullptr; })));
  EXPECT_EQ(FindGlobalComponent("Main"), &Found);
  EXPECT_EQ(FirstCalls, 1);
  // The finder captures locals by reference, so it has to be removed before the test returns.
  RemoveGlobalComponentFinder();
  EXPECT_EQ(FindGlobalComponent("Main"), nullptr);
}

TEST_F(Hook, ClassServices) {
  AddBaseClass(TBaseThing::StaticClass());
  AddBaseClass(TBaseThing::StaticClass());
  EXPECT_EQ(GetBaseClassList()->Count(), 1);
  EXPECT_TRUE(InheritsFromBaseClass(TDerivedThing::StaticClass()));
  EXPECT_FALSE(InheritsFromBaseClass(TOtherThing::StaticClass()));

  EXPECT_EQ(GetClass("TOtherThing"), nullptr);
  // Null entries and repeated classes in the list are tolerated.
  RegisterClassesIfMissing({TOtherThing::StaticClass(), nullptr, TOtherThing::StaticClass()});
  EXPECT_EQ(GetClass("TOtherThing"), TOtherThing::StaticClass());
  // The class registry is shared with other tests, so the name is taken out again.
  UnRegisterClass(TOtherThing::StaticClass());

  // TDerivedThing descends from both listed classes and follows the entry for TBaseThing;
  // TOtherThing falls under the TPersistent entry alone.
  ClassItemOptions() = {{TBaseThing::StaticClass(), 4}, {TPersistent::StaticClass(), 0}};
  EXPECT_FALSE(IsClassItemVisible(TDerivedThing::StaticClass()));
  EXPECT_TRUE(IsClassItemVisible(TOtherThing::StaticClass()));
  ClassItemOptions().clear();

  TDerivedThing Thing;
  EXPECT_EQ(GetObjectUnitName(&Thing), "dchook_test");

  // Static so that lambdas without a capture can reach it. It is set to 0 separately because a
  // static keeps its value if the test is run again in the same process.
  static int Calls;
  Calls = 0;
  CallProc([] { ++Calls; });
  CallProcIfEnabled([] { ++Calls; });
  // This switch is global, so it must be set back. It suppresses the third call, leaving 1 + 1 + 0
  // = 2.
  DesignerRegistrationsDisabled = true;
  CallProcIfEnabled([] { ++Calls; });
  DesignerRegistrationsDisabled = false;
  EXPECT_EQ(Calls, 2);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// A notification is a plain function plus a data pointer, so the log passes itself as the data.
// Only the address of the dying object is stored.
struct TFreeLog {
  std::vector<TObject*> Calls;
  static void Record(void* Data, TObject* Instance) { static_cast<TFreeLog*>(Data)->Calls.push_back(Instance); }
};

TEST(FreeNotification, EveryRegistrationIsCalledOnceAndOneRemovalTakesAll) {
  TFreeLog Log;
  auto* A = new TObject;
  auto* B = new TObject;
  TObject* AKey = A;
  AddFreeNotification(A, {TFreeLog::Record, &Log});
  // An identical registration is kept as a second one: A's deletion calls Record twice, while one
  // removal for B takes both of its entries.
  AddFreeNotification(A, {TFreeLog::Record, &Log});
  AddFreeNotification(B, {TFreeLog::Record, &Log});
  AddFreeNotification(B, {TFreeLog::Record, &Log});
  AddFreeNotification(nullptr, {TFreeLog::Record, &Log});
  RemoveFreeNotification(B, {TFreeLog::Record, &Log});
  // Counts objects, not registrations: A has two entries and counts once, B has none left, and the
  // null instance added nothing.
  EXPECT_EQ(WatchedObjectCount(), 1u);
  delete B;
  EXPECT_TRUE(Log.Calls.empty());
  delete A;
  EXPECT_EQ(Log.Calls, (std::vector<TObject*>{AKey, AKey}));
  EXPECT_EQ(WatchedObjectCount(), 0u);
}

TEST(FreeNotification, TheInstanceLeavesTheListBeforeItsMethodsRun) {
  // A method that registers anew during the call starts a new registration, which is kept.
  struct TProbe {
    TObject* Other;
    // A value the count cannot have here, so reading 0 later proves that the callback ran.
    size_t WatchedDuringCall = 99;
    static void Call(void* Data, TObject*) {
      auto* P = static_cast<TProbe*>(Data);
      P->WatchedDuringCall = WatchedObjectCount();
      // Re-enters the registration code in the middle of a notification, so the caller must not be
      // walking a list that this call changes.
      AddFreeNotification(P->Other, {Noop, nullptr});
    }
    static void Noop(void*, TObject*) {}
  };
  auto* Watched = new TObject;
  auto* Other = new TObject;
  TProbe Probe{Other};
  AddFreeNotification(Watched, {TProbe::Call, &Probe});
  delete Watched;
  EXPECT_EQ(Probe.WatchedDuringCall, 0u);
  EXPECT_EQ(WatchedObjectCount(), 1u);
  // Other still carries the registration made in the callback; freeing it brings the count back to
  // 0 for the tests that follow.
  delete Other;
  EXPECT_EQ(WatchedObjectCount(), 0u);
}

TEST(FreeNotification, ObjectsMayDieOnWorkerThreads) {
  constexpr int Threads = 4, PerThread = 200;
  std::atomic<int> Called{0};
  // Has no capture, so it converts to a plain function pointer. The counter comes in through Data
  // and is atomic because several threads raise it.
  auto Count = [](void* Data, TObject*) { static_cast<std::atomic<int>*>(Data)->fetch_add(1); };
  std::vector<std::vector<TObject*>> Batches(Threads);
  for (auto& Batch : Batches)
    for (int I = 0; I < PerThread; ++I) {
      Batch.push_back(new TObject);
      AddFreeNotification(Batch.back(), {Count, &Called});
    }
  std::vector<std::thread> Workers;
  for (auto& Batch : Batches)
    Workers.emplace_back([&Batch] {
      // Each worker deletes only its own batch. The reference stays valid because Batches is not
      // resized and outlives the join.
      for (TObject* Obj : Batch) delete Obj;
    });
  // Meanwhile the main thread watches and frees objects of its own.
  for (int I = 0; I < PerThread; ++I) {
    auto* Obj = new TObject;
    AddFreeNotification(Obj, {Count, &Called});
    delete Obj;
  }
  // Joining comes first: the totals are final only when the workers are done. 4 * 200 from them
  // plus 200 from this thread makes 1000.
  for (auto& W : Workers) W.join();
  EXPECT_EQ(Called.load(), Threads * PerThread + PerThread);
  EXPECT_EQ(WatchedObjectCount(), 0u);
}

}  // namespace
}  // namespace qw

namespace qw {

/// A designer that logs what the hook shows it and may stop the others.
class TLogDesigner : public TObject {
  QW_CLASS(TLogDesigner, TObject)
public:
  TLogDesigner(std::vector<std::string>* L, std::string N, bool Stop) : Log(L), Name(std::move(N)), Stops(Stop) {}
  void Handle(TMessage& M) {
    // WParam carries the address of the structure that Windows passes to a call-window-procedure
    // hook, valid only while the message is being handled.
    auto* Hooked = reinterpret_cast<const CWPSTRUCT*>(M.WParam);
    // The hook shows other window messages too, so only the probe sent by the test is logged. A
    // stopping designer answers whatever it is shown.
    if (Hooked->message == WM_USER + 7) Log->push_back(Name);
    if (Stops) M.Result = 1;
  }
  std::vector<std::string>* Log;
  std::string Name;
  bool Stops;
};
QW_PUBLISHED(TLogDesigner, "dchook_test", Message(DCM_DesignerMessage, &TLogDesigner::Handle))

namespace {

class Hooks : public test::WindowTest {
protected:
  void SetUp() override {
    WNDCLASSEX C;
    C.lpfnWndProc = DefWindowProc;
    C.lpszClassName = "DesignerHookTarget";
    RegisterClassEx(C);
    Wnd = CreateWindowEx(0, "DesignerHookTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    Other = CreateWindowEx(0, "DesignerHookTarget", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    DestroyWindow(Wnd);
    DestroyWindow(Other);
    Finalize_dchook();
    test::WindowTest::TearDown();
  }
  // Two windows, so that focus can move between them and each move is a real change.
  HWND Wnd = 0, Other = 0;
};

TEST_F(Hooks, DesignersSeeMessagesUntilOneHandlesThem) {
  std::vector<std::string> Log;
  TLogDesigner A(&Log, "a", false), B(&Log, "b", true), C(&Log, "c", false);
  RegisterDesignerHook(&A);
  EXPECT_TRUE(DesignerHookInstalled());
  RegisterDesignerHook(&B);
  RegisterDesignerHook(&C);
  SendMessage(Wnd, WM_USER + 7, 0, 0);
  // Designers are asked in the order of registration, unlike message receivers. b answers, so c
  // does not see the message.
  EXPECT_EQ(Log, (std::vector<std::string>{"a", "b"}));
  UnregisterDesignerHook(&A);
  UnregisterDesignerHook(&B);
  // The hook is shared: it stays while a designer is still registered and goes with the last one.
  EXPECT_TRUE(DesignerHookInstalled());
  UnregisterDesignerHook(&C);
  EXPECT_FALSE(DesignerHookInstalled());
  Log.clear();
  SendMessage(Wnd, WM_USER + 7, 0, 0);
  EXPECT_TRUE(Log.empty());
}

TEST_F(Hooks, FocusChangesReachEveryActiveNotifier) {
  int Calls = 0;
  TActiveNotifier N1(nullptr), N2(nullptr);
  N1.OnActiveChanged = [&](TObject*) { ++Calls; };
  N2.OnActiveChanged = [&](TObject*) { ++Calls; };
  SetFocus(Wnd);
  EXPECT_EQ(Calls, 2);
  SetFocus(Other);
  EXPECT_EQ(Calls, 4);
  // The IDE's notifier announces that verbs changed.
  Log L;
  TRecv R(&L, "r");
  // Asked for twice but created once: a second notifier would put another 2045 in the log.
  EnsureIDEActiveNotifier();
  EnsureIDEActiveNotifier();
  SetFocus(Wnd);
  EXPECT_EQ(L, (Log{"r:2045"}));
}

TEST(LinkedComponent, FreeingTheLinkClearsItAndTellsTheOwner) {
  std::vector<TOperation> Ops;
  TComponent Owner(nullptr);
  auto* Link = new TDCLinkedComponent(&Owner);
  // The constructor already assigns a handler; the test replaces it to record the operations.
  EXPECT_TRUE(Link->OnNotify.Assigned());
  Link->OnNotify = [&](TComponent*, TOperation Op) { Ops.push_back(Op); };
  auto* Watched = new TComponent(nullptr);
  Link->SetLinkedComponent(Watched);
  // Linking the same component again must not register it twice, or its deletion would report
  // opRemove twice.
  Link->SetLinkedComponent(Watched);
  EXPECT_EQ(WatchedObjectCount(), 1u);
  delete Watched;
  EXPECT_EQ(Link->LinkedComponent(), nullptr);
  EXPECT_EQ(Ops, (std::vector<TOperation>{opRemove}));
}

}  // namespace
}  // namespace qw

namespace qw {

class TLoadButton : public TComponent {
  QW_CLASS(TLoadButton, TComponent)
public:
  using TComponent::TComponent;
  TNotifyEvent OnClick;
};
// Publishing the event under its name lets the reader assign it from the OnClick line in the form
// text.
QW_PUBLISHED(TLoadButton, "dchook_test", Event("OnClick", &TLoadButton::OnClick))

namespace {

TEST(LoadClassTable, ScriptClassesAndHandlersAreAnsweredForOneLoadOnly) {
  const char* Text =
      "object ScriptForm1: TScriptForm1\n"
      "  object Button1: TScriptButton\n"
      "    OnClick = Button1Click\n"
      "  end\n"
      "end\n";
  // Builds a new stream for each load, since reading uses it up. Both streams are rewound because
  // writing leaves the position at the end.
  auto Binary = [&] {
    auto S = std::make_unique<TMemoryStream>();
    TMemoryStream Source;
    Source.WriteBuffer(Text, Integer(std::strlen(Text)));
    Source.SetPosition(0);
    ObjectTextToBinary(&Source, S.get());
    S->SetPosition(0);
    return S;
  };
  int Clicks = 0;
  TLoadClassTable Table;
  // The table supplies what the text refers to but nothing has registered: a class for
  // TScriptButton and a method for Button1Click, matched without regard to letter case.
  Table.RenameClass("TScriptButton", TLoadButton::StaticClass());
  Table.LendMethod("button1click", TNotifyEvent([&](TObject*) { ++Clicks; }));
  TComponent Root(nullptr);
  {
    auto S = Binary();
    TReader Reader(S.get(), 4096);
    // Has to come before the read, since names are resolved while the components are being loaded.
    Table.Attach(Reader);
    Reader.ReadRootComponent(&Root);
  }
  ASSERT_EQ(Root.ComponentCount(), 1);
  auto* Button = dynamic_cast<TLoadButton*>(Root.Components(0));
  ASSERT_NE(Button, nullptr);
  Button->OnClick(Button);
  EXPECT_EQ(Clicks, 1);
  // The renaming lives in the table alone and leaves the real class name as it was.
  EXPECT_STREQ(TLoadButton::StaticClass()->ClassName(), "TLoadButton");
  // Another load without the table knows no such class.
  TComponent Other(nullptr);
  auto S = Binary();
  TReader Plain(S.get(), 4096);
  EXPECT_THROW(Plain.ReadRootComponent(&Other), Exception);
}

}  // namespace
}  // namespace qw
