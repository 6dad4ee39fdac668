// Scripts that assign their routines to the event properties of native objects.
#include <gtest/gtest.h>

#include <string>

#include "base/Component.h"
#include "base/Published.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/scripter/Events.h"

namespace qw {

QW_EVENT(TAssignQueryEvent, void(TObject* Sender, bool& CanClose),
         "procedure(Sender: TObject; var CanClose: Boolean) of object");
QW_EVENT(TAssignCountEvent, void(TObject* Sender, Integer N), "procedure(Sender: TObject; N: Integer) of object");

class TAssignComp : public TComponent {
  QW_CLASS(TAssignComp, TComponent)
public:
  explicit TAssignComp(TComponent* AOwner) : TComponent(AOwner) {}
  TNotifyEvent OnClick;
  TAssignQueryEvent OnQuery;
  TAssignCountEvent OnCount;  // a type no binding registered
  void Click() { OnClick(this); }
  bool Query() {
    bool CanClose = true;
    OnQuery(this, CanClose);
    return CanClose;
  }
  void NativeClick(TObject*) { ++NativeClicks; }
  Integer NativeClicks = 0;
};

QW_PUBLISHED(TAssignComp, "ScriptAssignedEvents_test", Event("OnClick", &TAssignComp::OnClick),
             Event("OnQuery", &TAssignComp::OnQuery), Event("OnCount", &TAssignComp::OnCount))

namespace {

const char* const cScript = R"(
var
  Log;

procedure Clicked(Sender);
begin
  Log := Log + 'clicked ';
end;

procedure Other(Sender);
begin
  Log := Log + 'other ';
end;

procedure Refuse(Sender; var CanClose);
begin
  CanClose := False;
  Log := Log + 'refused ';
end;

procedure Hook(C);
begin
  C.OnClick := Clicked;
  C.OnQuery := @Refuse;
end;

procedure Rehook(C);
begin
  C.OnClick := @Other;
end;

procedure Unhook(C);
begin
  C.OnClick := nil;
end;

procedure Copy(C, D);
begin
  D.OnClick := C.OnClick;
end;

procedure AssignNumber(C);
begin
  C.OnClick := 5;
end;

procedure AssignUnregistered(C);
begin
  C.OnCount := @Clicked;
end;

function Handler(C);
begin
  Result := C.OnClick;
end;

function TakeLog;
begin
  Result := Log;
  Log := '';
end;

begin
  Log := '';
end.
)";

class ScriptAssignedEvents : public ::testing::Test {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterDelphiRunner();
    RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
    RegisterEventAdapter<TAssignQueryEvent>({TE<TObject*>(), TE<bool>()});
    Runner = NewRunner();
  }
  void TearDown() override {
    if (Runner) Free(Runner);
    Finalize_dcEvents();
    Finalize_dcscript();
  }
  static TDelphiRunner* NewRunner() {
    auto* R = new TDelphiRunner(nullptr);
    ComPtr<IDispatch> Own(new TDCompWrapper);
    static_cast<TDCompWrapper*>(Own.Get())->BindRunner(TDelphiRunner::StaticClass(), nullptr, nullptr);
    R->AddNamedItem("@@@", true, Own.Get());
    EXPECT_TRUE(R->CompileScript(cScript, ""));
    R->RunMain();
    return R;
  }
  static void Free(TDelphiRunner* R) {
    R->ClearNamedItems();
    R->ReleaseRunner();
  }
  static Variant Call(TDelphiRunner* R, const char* Name, std::initializer_list<TObject*> Objects = {}) {
    Variant Args[2];
    Integer N = Integer(Objects.size());
    Integer I = N;
    for (TObject* Obj : Objects) ScriptObjectToVariant(Obj, Args[--I]);  // last first
    Variant Result;
    R->CallRoutine(Name, N, Args, Result);
    return Result;
  }
  std::string TakeLog() { return std::string(VarToStr(Call(Runner, "TakeLog"))); }

  TDelphiRunner* Runner = nullptr;
  TAssignComp Comp{nullptr};
};

}  // namespace

// Each step: a routine of the script takes the component, then the component fires its events.
TEST_F(ScriptAssignedEvents, AssignedRoutinesAnswerEventsUntilReassignedOrUnhooked) {
  const struct {
    const char* Routine;
    const char* Log;          // after a click and a query
    bool CanClose;            // the query's var argument, as the handler left it
    const char* HandlerName;  // what reading OnClick answers; nullptr: nil
  } Steps[] = {
      {"Hook", "clicked refused ", false, "Clicked"},
      {"Rehook", "other refused ", false, "Other"},
      {"Unhook", "refused ", false, nullptr},
      {"Hook", "clicked refused ", false, "Clicked"},
  };
  const size_t Stubs = EventStubCount();
  for (const auto& S : Steps) {
    SCOPED_TRACE(S.Routine);
    Call(Runner, S.Routine, {&Comp});
    Comp.Click();
    EXPECT_EQ(Comp.Query(), S.CanClose);
    EXPECT_EQ(TakeLog(), S.Log);
    const Variant Read = Call(Runner, "Handler", {&Comp});
    if (!S.HandlerName) {
      EXPECT_TRUE(VarIsNull(Read));
      EXPECT_FALSE(Comp.OnClick.Assigned());
    } else {
      TScriptMethodValue* M = ScriptMethodOf(Read);
      ASSERT_TRUE(M);
      EXPECT_EQ(M->Name(), S.HandlerName);
      EXPECT_EQ(M->Runner(), Runner);
    }
  }
  // A replaced handler is freed, not left behind: one for OnClick, one for OnQuery.
  EXPECT_EQ(EventStubCount(), Stubs + 2);
}

TEST_F(ScriptAssignedEvents, ReadHandlersCopyToOtherObjects) {
  TAssignComp Other(nullptr);
  // A handler of the class library read from one object answers the other's event too.
  Comp.OnClick = TNotifyEvent(&TAssignComp::NativeClick, &Comp);
  Call(Runner, "Copy", {&Comp, &Other});
  Other.Click();
  EXPECT_EQ(Comp.NativeClicks, 1);
  // So does a script routine.
  Call(Runner, "Hook", {&Comp});
  Call(Runner, "Copy", {&Comp, &Other});
  Other.Click();
  EXPECT_EQ(TakeLog(), "clicked ");
}

TEST_F(ScriptAssignedEvents, WrongValuesAndUnregisteredEventsAreScriptErrors) {
  for (const char* Routine : {"AssignNumber", "AssignUnregistered"}) {
    SCOPED_TRACE(Routine);
    EXPECT_THROW(Call(Runner, Routine, {&Comp}), Exception);
  }
  EXPECT_FALSE(Comp.OnClick.Assigned());
  EXPECT_FALSE(Comp.OnCount.Assigned());
}

TEST_F(ScriptAssignedEvents, AHandlerWhoseRunnerIsGoneIsDropped) {
  const size_t Stubs = EventStubCount();
  TDelphiRunner* Second = NewRunner();
  Call(Second, "Hook", {&Comp});
  Variant Kept = Call(Second, "Handler", {&Comp});
  ASSERT_TRUE(Comp.OnClick.Assigned());
  Free(Second);
  // The events are unhooked and their handlers freed; a value still held knows its script ended.
  EXPECT_FALSE(Comp.OnClick.Assigned());
  EXPECT_FALSE(Comp.OnQuery.Assigned());
  EXPECT_TRUE(Comp.Query());
  EXPECT_EQ(EventStubCount(), Stubs);
  ASSERT_TRUE(ScriptMethodOf(Kept));
  EXPECT_EQ(ScriptMethodOf(Kept)->Runner(), nullptr);

  // An object that goes first takes its handlers with it; its runner's end touches nothing.
  Second = NewRunner();
  {
    TAssignComp Short(nullptr);
    Call(Second, "Hook", {&Short});
  }
  EXPECT_EQ(EventStubCount(), Stubs);
  Free(Second);
}

}  // namespace qw
