/*
 * Checks how script routines are attached to component events and detached again. Linking puts a
 * generated handler, a stub, on an event; raising the event boxes the arguments as variants, last
 * one first, and passes them to TFakeScript::Call, which logs the call and runs the body a test
 * supplied. A stub remembers the handler it replaced, so restoring can put that back. The
 * EventStubs tests run twice, with handlers of the event's own signature and with handlers that
 * take arguments by address. Event types are registered after Initialize_dcscript, and the events
 * are finalized before the script runtime.
 */
#include "script-engine/scripter/Events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Component.h"
#include "base/Published.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/ScriptForms.h"

namespace qw {

QW_EVENT(TEvQueryEvent, void(TObject* Sender, bool& CanClose),
         "procedure(Sender: TObject; var CanClose: Boolean) of object");
QW_EVENT(TEvCountEvent, Integer(TObject* Sender, Integer N),
         "function(Sender: TObject; N: Integer): Integer of object");
// RegisterEventTypes leaves this type out, which gives the tests an event that cannot be linked.
QW_EVENT(TEvOtherEvent, void(TObject* Sender, Integer X), "procedure(Sender: TObject; X: Integer) of object");

class TEvComp : public TComponent {
  QW_CLASS(TEvComp, TComponent)
public:
  explicit TEvComp(TComponent* AOwner) : TComponent(AOwner) {}
  TNotifyEvent OnClick;
  TEvQueryEvent OnQuery;
  TEvCountEvent OnCount;
  TEvOtherEvent OnOther;
  Integer Count(Integer N) { return OnCount(this, N); }
  // CanClose starts as true, so a false result proves that a handler's write to the var parameter
  // came back.
  bool Query() {
    bool CanClose = true;
    OnQuery(this, CanClose);
    return CanClose;
  }
  // A handler of the component's own class, so that it has a published name.
  void Clicked(TObject*) { Log.push_back("native Clicked"); }
  Integer Counted(TObject*, Integer N) {
    Log.push_back("native Counted " + std::to_string(N));
    return N * 100;
  }
  std::vector<std::string> Log;
};

// Links find events by these names, and automatic linking takes the script routine's name from the
// published name of the handler already assigned, such as "Clicked".
QW_PUBLISHED(TEvComp, "dcEvents_test", Event("OnClick", &TEvComp::OnClick), Event("OnQuery", &TEvComp::OnQuery),
             Event("OnCount", &TEvComp::OnCount), Event("OnOther", &TEvComp::OnOther),
             Method("Clicked", &TEvComp::Clicked), Method("Counted", &TEvComp::Counted))

namespace {

/// A script as the handlers see it: each call is logged as "Name(arg, ...)" with the arguments
/// in declaration order; Body runs the routine.
struct TFakeScript {
  std::vector<std::string> Calls;
  std::function<void(const char* Name, int ArgCount, Variant* Args, Variant& Result)> Body;

  static void Call(void* Object, const char* Name, int ArgCount, Variant* Args, Variant& Result) {
    auto* Self = static_cast<TFakeScript*>(Object);
    std::string Line = std::string(Name) + "(";
    // Args holds the last parameter at index 0, so counting down logs them in declaration order:
    // for OnQuery, Args[1] is Sender and Args[0] is CanClose.
    for (int I = ArgCount - 1; I >= 0; --I) {
      const Variant& V = DerefVariant(Args[I]);
      Line += VarIsByRef(Args[I]) ? "var " : "";
      Line += V.Type() == varDispatch ? "obj" : std::string(VarToStr(V));
      if (I) Line += ", ";
    }
    // The line is stored before Body runs, so it shows the values as passed in and is there even
    // when Body throws.
    Self->Calls.push_back(Line + ")");
    if (Self->Body) Self->Body(Name, ArgCount, Args, Result);
  }
  TScriptCallTarget Target() { return {&TFakeScript::Call, this}; }
};

/// Registers the test's event types either with a handler of their own signature or as plain
/// registrations (handlers that take their arguments by address).
void RegisterEventTypes(bool Typed) {
  std::initializer_list<TTypeEntry> Notify{TE<TObject*>()};
  std::initializer_list<TTypeEntry> Query{TE<TObject*>(), TE<bool>()};
  // The third entry is the type of the result; the two before it are the parameters.
  std::initializer_list<TTypeEntry> Count{TE<TObject*>(), TE<Integer>(), TE<Integer>()};
  if (Typed) {
    RegisterEventAdapter<TNotifyEvent>(Notify);
    RegisterEventAdapter<TEvQueryEvent>(Query);
    RegisterEventAdapter<TEvCountEvent>(Count);
  } else {
    RegisterEvent(static_cast<const TMethodTypeInfo*>(TNotifyEvent::TypeInfo()), Notify);
    RegisterEvent(static_cast<const TMethodTypeInfo*>(TEvQueryEvent::TypeInfo()), Query);
    RegisterEvent(static_cast<const TMethodTypeInfo*>(TEvCountEvent::TypeInfo()), Count);
  }
}

class EventStubs : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    Initialize_dcscript();
    if (GetParam()) RegisterEventTypes(true);
    else RegisterEventTypes(false);
  }
  // TearDown runs before Comp and Script are destroyed, so the stubs go while the component and
  // the target they point to still exist.
  void TearDown() override {
    Finalize_dcEvents();
    Finalize_dcscript();
  }
  TFakeScript Script;
  TEvComp Comp{nullptr};
};

TEST_P(EventStubs, ArgumentsArriveLastFirstAndVarParametersAreWrittenBack) {
  Script.Body = [](const char*, int, Variant* Args, Variant&) { DerefVariant(Args[0]) = false; };
  ASSERT_TRUE(LinkEventByName(&Comp, "OnQuery", true, "FormCloseQuery", Script.Target()));
  EXPECT_EQ(Comp.OnQuery.IsDynamic(), !GetParam());
  EXPECT_FALSE(Comp.Query());
  EXPECT_EQ(Script.Calls, (std::vector<std::string>{"FormCloseQuery(obj, var True)"}));

  Script.Body = [](const char*, int, Variant* Args, Variant& Result) {
    Result = Variant(DerefVariant(Args[0]).AsInteger() + 1);
  };
  ASSERT_TRUE(LinkEventByName(&Comp, "OnCount", true, "Next", Script.Target()));
  EXPECT_EQ(Comp.Count(41), 42);
}

TEST_P(EventStubs, AnExceptionOfTheScriptStillWritesBackAndPassesOn) {
  Script.Body = [](const char*, int, Variant* Args, Variant&) {
    DerefVariant(Args[0]) = false;
    throw EScriptError("script failed");
  };
  ASSERT_TRUE(LinkEventByName(&Comp, "OnQuery", true, "FormCloseQuery", Script.Target()));
  // The event is raised directly, not through Query, because Query would lose its local CanClose
  // when the exception passes through.
  bool CanClose = true;
  EXPECT_THROW(Comp.OnQuery(&Comp, CanClose), EScriptError);
  EXPECT_FALSE(CanClose);
}

TEST_P(EventStubs, AReentrantCallBoxesItsOwnArguments) {
  std::vector<Integer> Seen;
  // Count(1) calls Count(2), which calls Count(3). The innermost returns 3, then 2 + 3 = 5 and 1 +
  // 5 = 6. The argument is read again after the nested call; if the calls shared one box for it,
  // Seen would hold 3, 3, 3 instead of 3, 2, 1.
  Script.Body = [&](const char*, int, Variant* Args, Variant& Result) {
    Integer N = DerefVariant(Args[0]).AsInteger();
    Integer Inner = N < 3 ? Comp.Count(N + 1) : 0;
    Seen.push_back(DerefVariant(Args[0]).AsInteger());  // still this call's argument
    Result = Variant(N + Inner);
  };
  ASSERT_TRUE(LinkEventByName(&Comp, "OnCount", true, "Sum", Script.Target()));
  EXPECT_EQ(Comp.Count(1), 6);
  EXPECT_EQ(Seen, (std::vector<Integer>{3, 2, 1}));
}

TEST_P(EventStubs, ChainingRunsThePreviousHandlerWhoseResultIsTheEvents) {
  // Handlers that take their arguments by address chain only to handlers of that kind.
  bool Typed = GetParam();
  if (Typed) Comp.OnCount = TEvCountEvent(&TEvComp::Counted, &Comp);
  else
    Comp.OnCount = TClosure::Dynamic([&](TEventCall& Call) {
      Comp.Log.push_back("dynamic previous");
      *static_cast<Integer*>(Call.Result.Address) = 7;
    });
  // The script answers 1, yet the event yields 300 or 7, so the previous handler's result wins
  // over the script's.
  Script.Body = [](const char*, int, Variant*, Variant& Result) { Result = Variant(1); };
  ASSERT_TRUE(LinkEventByName(&Comp, "OnCount", true, "Script", Script.Target()));
  EXPECT_EQ(Comp.Count(3), Typed ? 300 : 7);
  EXPECT_EQ(Comp.Log, (std::vector<std::string>{Typed ? "native Counted 3" : "dynamic previous"}));
  EXPECT_EQ(Script.Calls.size(), 1u);
}

TEST_P(EventStubs, RestoringPutsThePreviousHandlerBackAndForgetsTheGeneratedOne) {
  Comp.OnClick = TNotifyEvent(&TEvComp::Clicked, &Comp);
  const void* First = LinkEventByName(&Comp, "OnClick", false, "A", Script.Target());
  const void* Second = LinkEventByName(&Comp, "OnClick", false, "B", Script.Target());
  ASSERT_TRUE(First && Second);
  // The two links form a stack: the native handler lies under A and A under B. Each restore takes
  // off one layer and forgets its stub, until the count is back at 0.
  EXPECT_EQ(FindEventStub(Second)->Previous.Code(), First);
  const TPropInfo* Prop = GetPropInfo(&Comp, "OnClick");
  RestoreEventProperty(&Comp, Prop, false);
  EXPECT_EQ(Comp.OnClick.Code(), First);
  EXPECT_FALSE(IsEventStub(Second));
  RestoreEventProperty(&Comp, Prop, false);
  EXPECT_EQ(Comp.OnClick, TNotifyEvent(&TEvComp::Clicked, &Comp));
  EXPECT_EQ(EventStubCount(), 0u);
}

TEST_P(EventStubs, AutomaticLinksUseTheHandlersPublishedNameAndAFreedComponentTakesItsHandlers) {
  auto* Owner = new TComponent(nullptr);
  auto* Child = new TEvComp(Owner);
  Child->OnClick = TNotifyEvent(&TEvComp::Clicked, Child);
  Child->OnCount = TEvCountEvent(&TEvComp::Counted, Child);
  // OnQuery and OnOther have no handler and so no name to link by, which leaves two stubs, for
  // OnClick and OnCount.
  LinkModuleEvents(Owner, Script.Target(), true);
  EXPECT_EQ(EventStubCount(), 2u);
  EXPECT_TRUE(GetEventRestorer()->Holds(Child));
  Child->OnClick(Child);
  EXPECT_EQ(Script.Calls, (std::vector<std::string>{"Clicked(obj)"}));
  // CallExisting: a handler of the event's own signature passes the call on to the native one.
  EXPECT_EQ(Child->Log.size(), GetParam() ? 1u : 0u);
  Free(Owner);
  EXPECT_EQ(EventStubCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Adapters, EventStubs, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "OwnSignature" : "ByAddress"; });

// --- Linking by the stream's handler names -----------------------------------------------------

class EventLinks : public ::testing::Test {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterEventTypes(true);
  }
  void TearDown() override {
    Finalize_dcEvents();
    Finalize_dcscript();
  }
  TFakeScript Script;
};

TEST_F(EventLinks, AStreamHandlerDoesNothingUntilLinkedAndAFailedLinkIsReported) {
  TEvComp Root(nullptr);
  TMethodNameTable Names(&Root);
  // The table's handler carries a name, not code to run: it is silent when called and lets
  // LinkModuleEvents look up which script routine is meant.
  Root.OnClick = Names.Handler(Names.GetMethodID("Button1Click"));
  Root.OnOther = Names.Handler(Names.GetMethodID("OtherThing"));  // a type no binding registered
  Root.OnClick(&Root);
  Integer X = 5;
  Root.OnOther(&Root, X);
  EXPECT_TRUE(Script.Calls.empty());

  TLinkFailures Failures;
  // OnClick is linked by its stream name. OnOther is of an unregistered type, so it goes to
  // Failures with its handler and type names, and linking carries on without throwing.
  LinkModuleEvents(&Root, Script.Target(), true, &Names, &Failures);
  Root.OnClick(&Root);
  Root.OnOther(&Root, X);
  EXPECT_EQ(Script.Calls, (std::vector<std::string>{"Button1Click(obj)"}));  // never the stream's handler
  ASSERT_EQ(Failures.size(), 1u);
  EXPECT_NE(Failures[0].find("OtherThing"), AnsiString::npos);
  EXPECT_NE(Failures[0].find("TEvOtherEvent"), AnsiString::npos);

  RestoreModuleEvents(&Root, &TFakeScript::Call);
  EXPECT_TRUE(Names.Contains(Root.OnClick));
  Root.OnClick(&Root);  // unlinked again: nothing
  EXPECT_EQ(Script.Calls.size(), 1u);
}

TEST_F(EventLinks, AnAutomaticRestoreLeavesPinnedHandlersAndOnlyTheirOwnTarget) {
  TEvComp Comp(nullptr);
  TFakeScript Other;
  const void* Pinned = LinkEventByName(&Comp, "OnClick", true, "Explicit", Script.Target());
  FindEventStub(Pinned)->Pinned = true;
  LinkEventByName(&Comp, "OnQuery", true, "Q", Other.Target());
  // Only the call function is given here, not an object. Other uses the same function, so its
  // OnQuery link is removed too, while the pinned OnClick stays until it is restored with true as
  // the last argument.
  RestoreComponentEvents(&Comp, &TFakeScript::Call);
  EXPECT_EQ(Comp.OnClick.Code(), Pinned);
  EXPECT_FALSE(Comp.OnQuery.Assigned());
  RestoreEventProperty(&Comp, GetPropInfo(&Comp, "OnClick"), true);
  EXPECT_FALSE(Comp.OnClick.Assigned());
}

TEST_F(EventLinks, HandlersOfObjectsOutsideTheComponentsOwnersAreLeftAlone) {
  struct TPlain {
    int Data = 7;
  } Plain;
  TEvComp Comp(nullptr), Stranger(nullptr);
  // The closure's object is a plain struct, not a TObject, so the linker must not treat the
  // pointer as an object with class information.
  TNotifyEvent ByAddress = TClosure::Dynamic([](TEventCall&) {}, &Plain);
  struct TCase {
    TNotifyEvent Handler;
    size_t Linked;
  } Cases[] = {
      {ByAddress, 0}, {TNotifyEvent(&TEvComp::Clicked, &Stranger), 0}, {TNotifyEvent(&TEvComp::Clicked, &Comp), 1}};
  for (TCase& C : Cases) {
    Comp.OnClick = C.Handler;
    LinkComponentEvents(&Comp, true, Script.Target());
    EXPECT_EQ(EventStubCount(), C.Linked);
    RestoreAllComponentEvents(&Comp);
    EXPECT_EQ(Comp.OnClick, C.Handler);
  }
}

// --- Event items -------------------------------------------------------------------------------

struct TFakeHost : IEventLinkHost {
  TFakeScript* Script;
  // Works as a suspend counter: linking is allowed only at 0, so each suspension needs its own
  // resume.
  Integer UnlinkCount = 0;
  explicit TFakeHost(TFakeScript* S) : Script(S) {}
  bool CanLinkEvents() override { return UnlinkCount == 0; }
  TScriptCallTarget EventCallTarget() override { return Script->Target(); }
};

TEST_F(EventLinks, EventItemsLinkWhenCompleteAndFollowTheirComponent) {
  TFakeHost Host(&Script);
  TEventItems Items(nullptr, &Host);
  auto* Comp = new TEvComp(nullptr);
  auto* Item = static_cast<TEventItem*>(Items.Add());
  Item->SetComponent(Comp);
  Item->SetScriptMethod("OnIt");
  // An item links itself once component, script method and an existing event are set; here the
  // first two are there already and the event name finds nothing.
  Item->SetEvent("OnNothing");  // no such event: stays unlinked
  EXPECT_FALSE(Item->Linked());
  Item->SetEvent("OnClick");
  EXPECT_TRUE(Item->Linked());
  Comp->OnClick(Comp);
  EXPECT_EQ(Script.Calls, (std::vector<std::string>{"OnIt(obj)"}));

  // Suspended twice, one resume links nothing yet.
  Item->Unlink();
  Host.UnlinkCount = 2;
  Items.LinkAll();
  --Host.UnlinkCount;
  Items.LinkAll();
  EXPECT_FALSE(Item->Linked());
  --Host.UnlinkCount;
  Items.LinkAll();
  EXPECT_TRUE(Item->Linked());

  // Freeing the component clears the item's pointer and removes the stub, so the item cannot reach
  // a dead component.
  Free(Comp);
  EXPECT_EQ(Item->Component(), nullptr);
  EXPECT_FALSE(Item->Linked());
  EXPECT_EQ(EventStubCount(), 0u);
}

}  // namespace
}  // namespace qw
