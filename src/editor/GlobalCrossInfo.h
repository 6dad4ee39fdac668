// The module's registry of symbol information: one cross-reference info per script language,
// requests about a file routed to the language that handles it, and the parse thread that keeps
// the units' modules current.
//
// Units are parsed one at a time on a thread of lower priority. A request is either immediate
// (the unit goes to the thread now) or deferred (it waits in Pending; a 1000 ms timer of the
// main thread hands one pending unit per tick to the thread). The text is copied on the main
// thread; each result comes back through the host's synchronize service, and the main thread
// installs it and tells the handlers. A unit has at most one waiting job, which always carries
// its latest text.
#pragma once

#include <memory>
#include <vector>

#include "base/Clock.h"
#include "base/Threads.h"
#include "editor/CrossInfoClasses.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {
class TTimer;
}

namespace qw::crossinfo {

class TGlobalCrossInfo;
struct TParseQueue;

/// Told on the main thread after a unit got its new module: (FileName, Module).
using TUnitParsedEvent = TEventOf<void(const AnsiString& FileName, IModuleInfo* Module)>;

/// How long a symbol search waits for one unit's pending parse before it reads what is there.
inline constexpr Cardinal cWaitForUnitLimit = 10000;

/// The thread that parses the queued units.
class TParseThread : public TThread {
  QW_CLASS(TParseThread, TThread)
public:
  /// Created suspended; Start runs it.
  explicit TParseThread(TGlobalCrossInfo* Owner);
  ~TParseThread() override;

  /// Main thread: queues the unit with its current text, or gives its waiting job the new text.
  /// A unit without text is not queued.
  void Enqueue(TUnit* Unit);
  /// Main thread: the unit's jobs are dropped, the one being parsed and those parsed but not yet
  /// installed included.
  void CancelUnit(TUnit* Unit);
  /// Main thread: returns once the unit's newest queued or running job has been handed back,
  /// running the host's synchronize queue meanwhile; false when TimeoutMs passed first.
  bool WaitForUnit(TUnit* Unit, Cardinal TimeoutMs = cWaitForUnitLimit);
  /// Main thread: ends the thread, runs what it handed back, and frees it (also when it never
  /// ran). The object is gone afterwards.
  void Stop();

  /// The jobs waiting or running (for tests).
  Integer JobCount();

protected:
  void Execute() override;

private:
  void ProcessJob(const std::shared_ptr<struct TParseJob>& Job);
  std::shared_ptr<TParseQueue> FQueue;
};

/// The registry. Main thread only.
class TGlobalCrossInfo : public TInterfacedObject, public RT_ClientServerInterface::INotificationHandler {
  QW_CLASS(TGlobalCrossInfo, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, RT_ClientServerInterface::INotificationHandler)
public:
  /// Starts the parse thread and the timer, and registers with the host client for its
  /// shut-down notification.
  TGlobalCrossInfo();
  ~TGlobalCrossInfo() override;

  /// The registry owns Info from now on.
  void AddCrossInfo(TCrossInfo* Info);
  /// Removes and frees Info.
  void RemoveCrossInfo(TCrossInfo* Info);
  Integer GetCrossInfoCount() const { return Integer(FCrossInfos.size()); }
  TCrossInfo* GetCrossInfo(Integer Index) const { return FCrossInfos[size_t(Index)].get(); }
  /// The first language whose info handles FileName; nil when none does.
  TCrossInfo* FindCrossInfo(std::string_view FileName) const;

  /// Adds a unit to the handling language (callers check FindUnit first).
  void AddUnit(const AnsiString& FileName);
  /// Cancels the unit's jobs, removes it from its language and from Pending.
  void RemoveUnit(std::string_view FileName);
  void RequestParse(std::string_view FileName, bool Immediate);
  /// Deferred: the unit waits for the timer.
  void ScheduleParse(std::string_view FileName) { RequestParse(FileName, false); }
  /// Immediate: the unit goes to the thread now.
  void ParseNow(std::string_view FileName) { RequestParse(FileName, true); }
  /// Waits for the unit's pending parse (one waiting for the timer starts now); true when there
  /// was none or it was handed back. With LatestText the unit's text as it stands is parsed
  /// whether or not a parse was asked for (an edit's notice can come after the key that waits).
  bool WaitForUnit(TUnit* Unit, Cardinal TimeoutMs = cWaitForUnitLimit, bool LatestText = false);

  void AddUnitParsedHandler(const TUnitParsedEvent& Handler) { FUnitParsedHandlers.push_back(Handler); }
  void RemoveUnitParsedHandler(const TUnitParsedEvent& Handler);

  /// The host's notifications: "cApplicationShutdownStarted" stops the parse thread.
  HRESULT HandleNotification(RT_ClientServerInterface::INotification* Notification) override;

  /// One tick of the deferred parses: the oldest pending unit goes to the thread.
  void TimerTick(TObject* Sender);
  /// Main thread, from the hand-back: tells the unit's language (code 1) and the handlers.
  void UnitParsed(TUnit* Unit);
  /// Stops the parse thread (the host's shut-down); requests then only wait in Pending.
  void StopParsing();
  /// Registers for the host's notifications when a client is there and it has not been done:
  /// the module, started before the host hands it the client, calls it once it has one.
  void ConnectClient();

  TParseThread* ParseThread() const { return FParseThread; }
  TTimer* Timer() const { return FTimer.get(); }
  bool IsPending(TUnit* Unit) const;
  Integer PendingCount() const { return Integer(FPending.size()); }

private:
  TUnit* FindUnitOf(std::string_view FileName, TCrossInfo** Info = nullptr) const;
  void RemovePending(TUnit* Unit);

  std::vector<std::unique_ptr<TCrossInfo>> FCrossInfos;
  std::vector<TUnitParsedEvent> FUnitParsedHandlers;
  TParseThread* FParseThread = nullptr;
  std::vector<TUnit*> FPending;
  std::unique_ptr<TTimer> FTimer;
  bool FRegistered = false;
};

/// The single registry, created on first use.
TGlobalCrossInfo* GetGlobalCrossInfo();
/// Whether the registry exists (without creating it).
bool GlobalCrossInfoExists();
/// A language unit's start-up: Slot keeps Info, which the registry now owns.
void RegisterCrossInfo(TCrossInfo*& Slot, TCrossInfo* Info);
/// A language unit's shut-down: the registry frees the info in Slot.
void UnregisterCrossInfo(TCrossInfo*& Slot);

}  // namespace qw::crossinfo
