// The registry of the languages' symbol information and its parse thread.
//
// Jobs are shared between the queue and the hand-back objects that the host holds, so a job
// outlives whichever of the two lets go last. The queue's state lives apart from the thread
// object for the same reason: a hand-back the host runs after the thread is gone finds the
// state, sees no owner and does nothing.
#include "editor/GlobalCrossInfo.h"
#include "editor/Startup.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ThreadSync.h"
#include "ui/ExtCtrls.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TParseThread, "GlobalCrossInfo")
QW_CLASS_IMPL(TGlobalCrossInfo, "GlobalCrossInfo")

using RT_ClientServerInterface::INotification;

struct TParseJob {
  TUnitRef Unit;
  TUnitText Text;
  AnsiString Error;        // why the parse failed; written by the parse thread before the hand-back
  bool Cancelled = false;  // guarded by the queue's lock
  bool Done = false;       // guarded: handed back, or dropped
};

using TJobPtr = std::shared_ptr<TParseJob>;

struct TParseQueue {
  std::mutex Lock;
  std::condition_variable Changed;  // a job queued, handed back or done; the thread's end
  std::deque<TJobPtr> Jobs;         // the head is being parsed or comes next
  std::vector<TJobPtr> HandedBack;  // parsed, waiting for the main thread to install them
  TJobPtr Current;
  TGlobalCrossInfo* Owner = nullptr;
  bool Started = false;
  bool Finished = false;
  Int64 HandBacks = 0;  // results handed to the host so far: wakes the waiters
};

namespace {

// Main thread, run by the host's synchronize service: installs the result and tells the
// handlers. Whatever a handler raises, the job's unit reference is dropped and its waiters wake.
void UnitParsed(TParseQueue& Q, TParseJob& Job, IModuleInfo* Module) {
  TScopeExit Done([&] {
    TUnitRef Dropped;
    std::lock_guard Guard(Q.Lock);
    Dropped = std::move(Job.Unit);
    Job.Done = true;
    std::erase_if(Q.HandedBack, [&](const TJobPtr& J) { return J.get() == &Job; });
    Q.Changed.notify_all();
  });
  TGlobalCrossInfo* Owner;
  bool Cancelled;
  {
    std::lock_guard Guard(Q.Lock);
    Owner = Q.Owner;
    Cancelled = Job.Cancelled;
  }
  if (!Owner || Cancelled || !Job.Unit) return;
  Job.Unit->SetModuleInfo(Module);
  Job.Unit->SetParseError(Job.Error);
  Owner->UnitParsed(Job.Unit.Get());
}

class TUnitParsedSynchronize : public TThreadSynchronize {
public:
  TUnitParsedSynchronize(std::shared_ptr<TParseQueue> AQueue, TJobPtr AJob, IModuleInfo* AModule)
      : FQueue(std::move(AQueue)), FJob(std::move(AJob)), FModule(AModule) {}
  HRESULT Synchronize() override {
    return SafeCall([&] { UnitParsed(*FQueue, *FJob, FModule.Get()); });
  }

private:
  std::shared_ptr<TParseQueue> FQueue;
  TJobPtr FJob;
  ComPtr<IModuleInfo> FModule;
};

bool HostSynchronizes() { return ClientProcs::ClientApiSlots.ClientAPI_Synchronize != nullptr; }

}  // namespace

// --- The parse thread --------------------------------------------------------------------------

TParseThread::TParseThread(TGlobalCrossInfo* Owner) : TThread(true), FQueue(std::make_shared<TParseQueue>()) {
  FQueue->Owner = Owner;
}

TParseThread::~TParseThread() {
  std::deque<TJobPtr> Jobs;
  {
    std::lock_guard Guard(FQueue->Lock);
    FQueue->Owner = nullptr;
    Jobs.swap(FQueue->Jobs);
    Jobs.insert(Jobs.end(), FQueue->HandedBack.begin(), FQueue->HandedBack.end());
    FQueue->HandedBack.clear();
    FQueue->Current.reset();
    for (const TJobPtr& J : Jobs) J->Done = true;
    FQueue->Changed.notify_all();
  }
  for (const TJobPtr& J : Jobs) J->Unit = TUnitRef();
}

void TParseThread::Enqueue(TUnit* Unit) {
  TUnitText Text;
  bool HaveText = Unit->GetText(Text);
  std::lock_guard Guard(FQueue->Lock);
  for (const TJobPtr& J : FQueue->Jobs)
    if (J->Unit.Get() == Unit && J != FQueue->Current && !J->Cancelled) {
      // The waiting job keeps its place and takes the latest text.
      if (HaveText) J->Text = std::move(Text);
      return;
    }
  if (!HaveText) return;
  auto Job = std::make_shared<TParseJob>();
  Job->Unit = TUnitRef(Unit);
  Job->Text = std::move(Text);
  FQueue->Jobs.push_back(std::move(Job));
  FQueue->Changed.notify_all();
}

void TParseThread::CancelUnit(TUnit* Unit) {
  std::lock_guard Guard(FQueue->Lock);
  // A job parsed already may still wait in the host's queue for the main thread: its result
  // must not reach the handlers of a unit that is gone.
  auto Cancel = [&](const TJobPtr& J) {
    if (J->Unit.Get() == Unit) J->Cancelled = true;
  };
  std::for_each(FQueue->Jobs.begin(), FQueue->Jobs.end(), Cancel);
  std::for_each(FQueue->HandedBack.begin(), FQueue->HandedBack.end(), Cancel);
}

bool TParseThread::WaitForUnit(TUnit* Unit, Cardinal TimeoutMs) {
  TJobPtr Job;
  {
    std::lock_guard Guard(FQueue->Lock);
    // The newest job: one queued behind the running parse has the later text.
    auto IsOfUnit = [&](const TJobPtr& J) { return J->Unit.Get() == Unit && !J->Done; };
    auto Queued = std::find_if(FQueue->Jobs.rbegin(), FQueue->Jobs.rend(), IsOfUnit);
    if (Queued != FQueue->Jobs.rend()) {
      Job = *Queued;
    } else {
      auto Parsed = std::find_if(FQueue->HandedBack.rbegin(), FQueue->HandedBack.rend(), IsOfUnit);
      if (Parsed != FQueue->HandedBack.rend()) Job = *Parsed;
    }
  }
  if (!Job) return true;
  Int64 Deadline = DeadlineAfter(TimeoutMs);
  for (;;) {
    // The hand-backs counted before the queue is run: one the thread queues meanwhile is seen
    // as a change, so the wait does not sleep past it.
    Int64 Seen;
    {
      std::lock_guard Guard(FQueue->Lock);
      if (Job->Done) return true;
      Seen = FQueue->HandBacks;
    }
    // The hand-back this wait is for runs here, on the main thread.
    ClientProcs::ClientAPI_CheckSynchronize();
    std::unique_lock Lock(FQueue->Lock);
    if (!Clock().WaitUntil(Lock, FQueue->Changed, Deadline, [&] { return Job->Done || FQueue->HandBacks != Seen; }))
      return false;
  }
}

Integer TParseThread::JobCount() {
  std::lock_guard Guard(FQueue->Lock);
  return Integer(FQueue->Jobs.size());
}

void TParseThread::Stop() {
  SetPriority(tpNormal);
  {
    std::lock_guard Guard(FQueue->Lock);
    Terminate();
    FQueue->Changed.notify_all();
  }
  if (!Suspended()) {
    // Run the hand-backs of the host's queue until the thread has ended.
    for (;;) {
      ClientProcs::ClientAPI_CheckSynchronize();
      std::unique_lock Lock(FQueue->Lock);
      if (FQueue->Changed.wait_for(Lock, std::chrono::milliseconds(1), [&] { return FQueue->Finished; })) break;
    }
    ClientProcs::ClientAPI_CheckSynchronize();
    WaitFor();
  }
  delete this;
}

void TParseThread::Execute() {
  {
    std::lock_guard Guard(FQueue->Lock);
    FQueue->Started = true;
  }
  TScopeExit Finish([&] {
    std::lock_guard Guard(FQueue->Lock);
    FQueue->Finished = true;
    FQueue->Changed.notify_all();
  });
  for (;;) {
    TJobPtr Job;
    {
      std::unique_lock Lock(FQueue->Lock);
      Clock().WaitUntil(Lock, FQueue->Changed, -1, [&] { return Terminated() || !FQueue->Jobs.empty(); });
      if (Terminated()) return;
      Job = FQueue->Jobs.front();
    }
    ProcessJob(Job);
  }
}

void TParseThread::ProcessJob(const TJobPtr& Job) {
  bool Cancelled, HandedBack = false;
  {
    std::lock_guard Guard(FQueue->Lock);
    Cancelled = Job->Cancelled;
    if (!Cancelled) FQueue->Current = Job;
  }
  if (!Cancelled) {
    // A parse that fails ends this job only: the unit gets an empty module.
    ComPtr<IModuleInfo> Module;
    try {
      Module = Job->Unit->ParseText(Job->Text);
    } catch (const std::exception& E) {
      Job->Error = E.what();
    } catch (...) {
      Job->Error = "The unit could not be parsed";
    }
    if (!Module) {
      try {
        Module = Job->Unit->CreateModuleInfo(Job->Text.FileName);
      } catch (...) {}
    }
    // The thread goes on at once: a handler on the main thread may wait for a later unit.
    if (HostSynchronizes()) {
      ComPtr<TUnitParsedSynchronize> Sync(new TUnitParsedSynchronize(FQueue, Job, Module.Get()));
      {
        std::lock_guard Guard(FQueue->Lock);
        FQueue->HandedBack.push_back(Job);
      }
      HandedBack = true;
      ClientAPI_Synchronize(Sync.Get());
      std::lock_guard Guard(FQueue->Lock);
      ++FQueue->HandBacks;
      FQueue->Changed.notify_all();
    }
  }
  // Without the host's service nothing installs the result: it is dropped, and the unit let go
  // of before its waiters hear that the job is done.
  bool Drop = false;
  TUnitRef Dropped;
  {
    std::lock_guard Guard(FQueue->Lock);
    if (!FQueue->Jobs.empty() && FQueue->Jobs.front() == Job) FQueue->Jobs.pop_front();
    FQueue->Current.reset();
    Drop = !HandedBack && !Job->Done;
    if (Drop) Dropped = std::move(Job->Unit);
  }
  Dropped = TUnitRef();
  std::lock_guard Guard(FQueue->Lock);
  if (Drop) Job->Done = true;
  FQueue->Changed.notify_all();
}

// --- The registry ------------------------------------------------------------------------------

TGlobalCrossInfo::TGlobalCrossInfo() {
  FParseThread = new TParseThread(this);
  FParseThread->SetPriority(tpLower);
  FParseThread->Start();
  FTimer = std::make_unique<TTimer>(nullptr);
  FTimer->SetInterval(1000);
  FTimer->SetOnTimer(TNotifyEvent(&TGlobalCrossInfo::TimerTick, this));
  FTimer->SetEnabled(true);
  ConnectClient();
}

void TGlobalCrossInfo::ConnectClient() {
  if (FRegistered || !FParseThread) return;
  if (ComPtr<IClient> C = Client()) FRegistered = SUCCEEDED(C->RegisterNotificationHandler(this));
}

TGlobalCrossInfo::~TGlobalCrossInfo() {
  // Never leave the thread parsing units that are about to go.
  if (FParseThread) std::exchange(FParseThread, nullptr)->Stop();
  FTimer.reset();
  FPending.clear();
  FCrossInfos.clear();
}

void TGlobalCrossInfo::StopParsing() {
  if (FParseThread) std::exchange(FParseThread, nullptr)->Stop();
  if (FRegistered) {
    FRegistered = false;
    if (ComPtr<IClient> C = Client()) C->UnregisterNotificationHandler(this);
  }
}

HRESULT TGlobalCrossInfo::HandleNotification(INotification* Notification) {
  SafeCall([&] {
    ComPtr<RT_ClientServerInterface::IViewNotification> View;
    if (!Notification || !Supports(static_cast<IInterface*>(Notification), View)) return;
    Integer Code = 0;
    if (SUCCEEDED(View->GetCode(&Code)) && Code == RT_ClientServerInterface::cApplicationShutdownStarted) {
      ComPtr<TGlobalCrossInfo> Self(this);  // unregistering drops the host's reference
      StopParsing();
    }
  });
  return S_OK;
}

void TGlobalCrossInfo::AddCrossInfo(TCrossInfo* Info) { FCrossInfos.emplace_back(Info); }

void TGlobalCrossInfo::RemoveCrossInfo(TCrossInfo* Info) {
  auto It = std::find_if(FCrossInfos.begin(), FCrossInfos.end(), [&](const auto& P) { return P.get() == Info; });
  if (It == FCrossInfos.end()) return;
  for (Integer I = 0; I < Info->GetUnitCount(); ++I) {
    TUnit* U = Info->GetUnit(I);
    if (FParseThread) FParseThread->CancelUnit(U);
    RemovePending(U);
  }
  FCrossInfos.erase(It);
}

TCrossInfo* TGlobalCrossInfo::FindCrossInfo(std::string_view FileName) const {
  for (const auto& Info : FCrossInfos)
    if (Info->HandlesFile(FileName)) return Info.get();
  return nullptr;
}

TUnit* TGlobalCrossInfo::FindUnitOf(std::string_view FileName, TCrossInfo** Info) const {
  for (const auto& I : FCrossInfos)
    if (TUnit* U = I->FindUnit(FileName)) {
      if (Info) *Info = I.get();
      return U;
    }
  return nullptr;
}

void TGlobalCrossInfo::AddUnit(const AnsiString& FileName) {
  if (TCrossInfo* Info = FindCrossInfo(FileName)) Info->AddUnit(FileName);
}

void TGlobalCrossInfo::RemoveUnit(std::string_view FileName) {
  TCrossInfo* Info = nullptr;
  TUnit* U = FindUnitOf(FileName, &Info);
  if (!U) return;
  if (FParseThread) FParseThread->CancelUnit(U);
  RemovePending(U);  // before the unit may go with its last reference
  Info->RemoveUnit(FileName);
}

void TGlobalCrossInfo::RequestParse(std::string_view FileName, bool Immediate) {
  TUnit* U = FindUnitOf(FileName);
  if (!U) return;
  if (Immediate && FParseThread) {
    FParseThread->Enqueue(U);
    RemovePending(U);
    return;
  }
  if (!IsPending(U)) {
    FPending.push_back(U);
    if (!FTimer->Enabled()) FTimer->SetEnabled(true);
  }
}

bool TGlobalCrossInfo::WaitForUnit(TUnit* Unit, Cardinal TimeoutMs, bool LatestText) {
  if (!FParseThread) return true;
  // A parse still waiting for the timer goes to the thread now: the wait is for the unit's text
  // as it stands.
  if (LatestText || IsPending(Unit)) {
    FParseThread->Enqueue(Unit);
    RemovePending(Unit);
  }
  return FParseThread->WaitForUnit(Unit, TimeoutMs);
}

void TGlobalCrossInfo::RemoveUnitParsedHandler(const TUnitParsedEvent& Handler) {
  auto It = std::find(FUnitParsedHandlers.begin(), FUnitParsedHandlers.end(), Handler);
  if (It != FUnitParsedHandlers.end()) FUnitParsedHandlers.erase(It);
}

void TGlobalCrossInfo::TimerTick(TObject*) {
  FTimer->SetEnabled(false);
  TScopeExit Again([&] {
    if (!FPending.empty()) FTimer->SetEnabled(true);
  });
  if (FPending.empty()) return;
  TUnit* U = FPending.front();
  FPending.erase(FPending.begin());
  // After the host's shut-down there is no thread: the unit is dropped unparsed.
  if (FParseThread) FParseThread->Enqueue(U);
}

void TGlobalCrossInfo::UnitParsed(TUnit* Unit) {
  TCrossInfo* Info = FindCrossInfo(Unit->FileName());
  if (!Info) return;
  Info->UnitChanged(Unit);
  ComPtr<IModuleInfo> M = Info->GetModuleInfo(Unit->FileName());
  std::vector<TUnitParsedEvent> Handlers = FUnitParsedHandlers;
  for (const TUnitParsedEvent& H : Handlers) H(Unit->FileName(), M.Get());
}

bool TGlobalCrossInfo::IsPending(TUnit* Unit) const {
  return std::find(FPending.begin(), FPending.end(), Unit) != FPending.end();
}

void TGlobalCrossInfo::RemovePending(TUnit* Unit) { std::erase(FPending, Unit); }

// --- The single instance -----------------------------------------------------------------------

namespace {
// A plain pointer holding one reference: no static destructor may run before the module's
// shut-down table releases it.
TGlobalCrossInfo* Global = nullptr;
}  // namespace

TGlobalCrossInfo* GetGlobalCrossInfo() {
  if (!Global) {
    Global = new TGlobalCrossInfo;
    Global->AddRef();
  }
  return Global;
}

bool GlobalCrossInfoExists() { return Global != nullptr; }

void RegisterCrossInfo(TCrossInfo*& Slot, TCrossInfo* Info) {
  Slot = Info;
  GetGlobalCrossInfo()->AddCrossInfo(Info);
}

void UnregisterCrossInfo(TCrossInfo*& Slot) {
  TCrossInfo* Info = std::exchange(Slot, nullptr);
  if (Info && GlobalCrossInfoExists()) GetGlobalCrossInfo()->RemoveCrossInfo(Info);
}

}  // namespace qw::crossinfo

void qw::Finalize_GlobalCrossInfo() {
  crossinfo::TGlobalCrossInfo* G = std::exchange(crossinfo::Global, nullptr);
  if (!G) return;
  G->StopParsing();
  G->Release();
}
