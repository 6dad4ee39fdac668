/*
 * Starts the active script project, either through an installed in-process routine or as a
 * separate runner process, and brings the script errors of that process back to the host. The
 * runner's reports travel through a queue in shared memory: a writer fills a slot and then raises
 * a count, and a watcher thread of the host copies slots out and shows them through Synchronize.
 * The run handle and its thread share one state object, whose lock guards the process. The channel
 * has to be open before the process starts, and the exit code stands only once the thread has
 * waited for the process. The verbs at the end drive all this from the project's current run.
 */
#include "script-engine/scripter/RunVerbs.h"

#include <link.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/NamedObjects.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/SpecialFolders.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "script-engine/core/Hub.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace qw {

namespace {

// Not owned. While it is nil the verbs are disabled and the run and reset routines return without
// doing anything.
IScriptIDE* GIDE = nullptr;

// Allocated on first use and never freed, so it can be set during static initialization and is
// still there while other statics are destroyed.
TInternalRunProc& InternalRunProc() {
  static auto* Proc = new TInternalRunProc;
  return *Proc;
}

}  // namespace

void SetScriptIDE(IScriptIDE* IDE) { GIDE = IDE; }
void SetInternalRunProc(TInternalRunProc Proc) { InternalRunProc() = std::move(Proc); }

// Positions come in zero-based and are shown one-based: LineNo 4 and CharNo 0 give "Line:5,
// Char:1". An empty source or file name drops its line altogether.
AnsiString FormatScriptErrorMessage(const EXCEPINFO& ExcepInfo, std::string_view FileName, Integer CharNo,
                                    Integer LineNo) {
  AnsiString Msg = WideToUtf8(ExcepInfo.Source);
  if (!Msg.empty()) Msg += "\r\n";
  Msg += WideToUtf8(ExcepInfo.Description);
  if (!FileName.empty()) Msg += "\r\nFile : " + AnsiString(FileName);
  Msg += Format("\r\n at Line:%d, Char:%d. ", {LineNo + 1, CharNo + 1});
  return Msg;
}

AnsiString ExternalRunnerPath() {
  return IncludeTrailingPathDelimiter(ProgramFolder()) + AnsiString(cRunnerProgramName);
}

// Joins the paths of the loaded modules with ";", as in "a.bpl;b.dpl". The extension is compared
// in upper case, so any spelling matches; without packages the result is empty.
AnsiString LoadedPackageList() {
  std::vector<AnsiString> Names;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        AnsiString Name = Info->dlpi_name ? Info->dlpi_name : "";
        AnsiString Ext = UpperCase(ExtractFileExt(Name));
        if (Ext == ".BPL" || Ext == ".DPL") static_cast<std::vector<AnsiString>*>(Data)->push_back(Name);
        // Zero keeps the iteration going; any other value would end it at this module.
        return 0;
      },
      &Names);
  AnsiString List;
  for (const AnsiString& N : Names) List += (List.empty() ? "" : ";") + N;
  return List;
}

// Writes a length followed by the serialized report. Returns false, with the block untouched, when
// even the shortened report does not fit; the file name is not shortened, so a very long one can
// cause that.
bool WriteScriptErrorBlock(void* Block, size_t BlockSize, const TScriptErrorInfo& Info) {
  TDCScriptErrorInfoWrapper Wrapper;
  Wrapper.FilerID = Info.FilerID;
  Wrapper.FileName = Info.FileName;
  Wrapper.CharPos = Info.CharPos;
  Wrapper.LinePos = Info.LinePos;
  TDCExcepInfoWrapper* E = Wrapper.GetExcepInfo();
  E->wCode = Info.ExcepInfo.Code;
  E->bstrSource = Info.ExcepInfo.Source;
  E->bstrDescription = Info.ExcepInfo.Description;
  E->bstrHelpFile = Info.ExcepInfo.HelpFile;
  E->dwHelpContext = Integer(Info.ExcepInfo.HelpContext);
  E->scode = Info.ExcepInfo.SCode;
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    TMemoryStream Stream;
    WriteObjectToStream(Stream, &Wrapper);
    size_t N = size_t(Stream.Size());
    // The first test keeps the subtraction from wrapping around for a block smaller than the
    // length field.
    if (BlockSize >= sizeof(Cardinal) && N <= BlockSize - sizeof(Cardinal)) {
      Cardinal Length = Cardinal(N);
      // Copied bytewise because a slot may start at an address that is not aligned for a Cardinal.
      std::memcpy(Block, &Length, sizeof Length);
      std::memcpy(static_cast<Byte*>(Block) + sizeof Length, Stream.Memory(), N);
      return true;
    }
    // Too long for the block: the description is what can grow without bound.
    E->bstrDescription = E->bstrDescription.substr(0, std::min<size_t>(E->bstrDescription.size(), 1024));
    E->bstrSource.clear();
    E->bstrHelpFile.clear();
  }
  return false;
}

// --- The report queue -------------------------------------------------------------------------

namespace {

constexpr size_t cQueueHeaderSize = 64;  // the two counts, on a line of their own

}  // namespace

// Divides what follows the header evenly among the slots. A nil block, or one no larger than the
// header, gives a slot size of 0.
TScriptErrorQueue::TScriptErrorQueue(void* Block, size_t BlockSize)
    : FHeader(static_cast<THeader*>(Block)),
      FSlots(static_cast<Byte*>(Block) + cQueueHeaderSize),
      FSlotSize(Block && BlockSize > cQueueHeaderSize ? (BlockSize - cQueueHeaderSize) / SlotCount : 0) {
  // The counts are shared between processes, so they must be lock-free: an atomic built on a lock
  // would keep that lock in the memory of one process.
  static_assert(sizeof(THeader) <= cQueueHeaderSize && std::atomic<uint32_t>::is_always_lock_free);
}

bool TScriptErrorQueue::HasRoom() const {
  // Both counts only grow, and unsigned subtraction stays right when they wrap: Written 2 and
  // Taken 4294967294 differ by 4. The acquire pairs with the release in Take, so a slot is reused
  // only after it was copied out.
  return FHeader->Written.load(std::memory_order_relaxed) - FHeader->Taken.load(std::memory_order_acquire) < SlotCount;
}

// The slot stays the same until Publish, so only one writer may be between the two calls at a
// time.
void* TScriptErrorQueue::NextSlot() const {
  return FSlots + FHeader->Written.load(std::memory_order_relaxed) % SlotCount * FSlotSize;
}

// Call only after the slot is filled: the release makes its bytes visible to a taker before the
// raised count is.
void TScriptErrorQueue::Publish() { FHeader->Written.fetch_add(1, std::memory_order_release); }

// A full queue or an oversized report makes this return false and leaves the counts alone, so
// waiting reports are never overwritten.
bool TScriptErrorQueue::Post(const TScriptErrorInfo& Info) {
  if (!Usable() || !HasRoom() || !WriteScriptErrorBlock(NextSlot(), FSlotSize, Info)) return false;
  Publish();
  return true;
}

TScriptErrorQueue::TTaken TScriptErrorQueue::Take(TScriptErrorInfo& Info) {
  if (!Usable()) return TTaken::None;
  std::vector<Byte> Slot(FSlotSize);
  uint32_t Taken = FHeader->Taken.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t Written = FHeader->Written.load(std::memory_order_acquire);
    if (Written == Taken) return TTaken::None;
    // Also catches a Taken ahead of Written: 3 - 5 wraps to 4294967294, far above SlotCount.
    if (Written - Taken > SlotCount) {  // counts no runner writes: drop what they claim
      FHeader->Taken.store(Written, std::memory_order_release);
      return TTaken::Unreadable;
    }
    std::memcpy(Slot.data(), FSlots + Taken % SlotCount * FSlotSize, FSlotSize);
    // The slot is free again only once it was copied; another taker may have been first.
    if (FHeader->Taken.compare_exchange_strong(Taken, Taken + 1, std::memory_order_acq_rel)) break;
  }
  try {
    TDCScriptErrorInfoWrapper Wrapper;
    Wrapper.LoadFromBuffer(Slot.data(), Slot.size());
    Wrapper.ToErrorInfo(Info);
  } catch (Exception&) {
    // The slot is already consumed here, so a caller can simply go on with the next one.
    return TTaken::Unreadable;  // a slot that does not hold what its length claims is not shown
  }
  return TTaken::Report;
}

void TScriptErrorQueue::Clear() {
  if (Usable()) FHeader->Taken.store(FHeader->Written.load(std::memory_order_acquire), std::memory_order_release);
}

// --- The external run --------------------------------------------------------------------------

namespace {

/// The named event and report block of this host instance. Runs that overlap share them: a run
/// that ends removes the names only when no other run still uses them.
struct TRunChannel {
  std::unique_ptr<TNamedEvent> Event;
  std::unique_ptr<TSharedMemory> Block;  // nil when an older, smaller block stands under the name
};

// The weak pointer lets overlapping runs share the channel without keeping it alive after the last
// of them. The queue is cleared only for a newly made channel; doing it on reuse would drop
// reports of a run in progress.
std::shared_ptr<TRunChannel> OpenRunChannel() {
  static std::mutex Lock;
  static std::weak_ptr<TRunChannel> Live;
  std::lock_guard Guard(Lock);
  if (std::shared_ptr<TRunChannel> Channel = Live.lock()) return Channel;
  auto Channel = std::make_shared<TRunChannel>();
  Channel->Event = TNamedEvent::Create(cRunnerErrorEventName, false, false);
  Channel->Block = TSharedMemory::Create(cRunnerErrorBlockName, cScriptErrorBlockSize);
  // Without a block the run still works, but its thread then polls by sleeping and has no reports
  // to take.
  if (Channel->Block->Size() < cScriptErrorBlockSize) Channel->Block.reset();
  if (Channel->Block) TScriptErrorQueue(Channel->Block->Memory(), Channel->Block->Size()).Clear();
  Live = Channel;
  return Channel;
}

}  // namespace

struct TExternalRun::TState {
  std::unique_ptr<TProcess> Process;
  std::shared_ptr<TRunChannel> Channel;
  AnsiString Runner;
  std::mutex Lock;  // the process is ended from either thread
  // Set by Stop alone; keeps a requested end from being shown or counted as a failure.
  std::atomic<bool> Stopped{false};
  std::atomic<Integer> Reports{0};
  // STILL_ACTIVE until the thread has seen the process end.
  std::atomic<Integer> ExitCode{STILL_ACTIVE};
};

class TRunThread : public TThread {
public:
  explicit TRunThread(std::shared_ptr<TExternalRun::TState> State) : TThread(true), FState(std::move(State)) {}

protected:
  void Execute() override {
    try {
      while (!Terminated()) {
        // The time limit matters as much as the event: a runner that dies silently is noticed at
        // the next round.
        if (FState->Channel->Block) FState->Channel->Event->WaitFor(100);
        else Sleep(100);
        TakeReports();
        if (!Running()) break;
      }
      TakeReports();  // what the runner wrote just before it ended
    } catch (...) {}
    {
      std::lock_guard Guard(FState->Lock);
      // Reached with a live process when the handle was destroyed or the loop threw; without this
      // the wait below could last forever.
      if (FState->Process->Running()) FState->Process->Terminate(0);
    }
    FState->Process->WaitFor(INFINITE);
    FState->ExitCode = FState->Process->ExitCode();
    ReportEnd();
    // Queued, not synchronized, so the thread does not wait for the broadcast.
    Queue([] { BroadcastVerbsChanged(); });
  }

private:
  bool Running() {
    std::lock_guard Guard(FState->Lock);
    return FState->Process->Running();
  }

  void TakeReports() {
    TSharedMemory* Block = FState->Channel->Block.get();
    if (!Block) return;
    TScriptErrorQueue Reports(Block->Memory(), Block->Size());
    // At most a queue's worth per look, so a runner that never stops writing cannot hold us.
    for (uint32_t N = 0; N < TScriptErrorQueue::SlotCount && !Terminated(); ++N) {
      TScriptErrorInfo Info;
      const TScriptErrorQueue::TTaken Taken = Reports.Take(Info);
      if (Taken == TScriptErrorQueue::TTaken::None) break;
      if (Taken == TScriptErrorQueue::TTaken::Unreadable) continue;
      ++FState->Reports;
      // Synchronize waits for the call, which keeps the reference to the local Info valid.
      // Termination is tested again inside because it may have been requested during that wait.
      Synchronize([this, &Info] {
        if (!Terminated()) ShowError(Info);
      });
    }
  }

  /// A runner that failed without saying why (it died, or could not run at all) is shown with its
  /// status: a run is never taken for a success it was not. Status 1 is the runner's own "the
  /// script failed", shown already through its reports.
  void ReportEnd() {
    const Integer Code = FState->ExitCode;
    // Status 1 without a report is still shown, and so is any other nonzero status, even after
    // reports.
    if (FState->Stopped || Code == 0 || (Code == 1 && FState->Reports > 0)) return;
    const AnsiString Text =
        Format("Error running program : %s ended with status %d", {ExtractFileName(FState->Runner), Code});
    Synchronize([this, &Text] {
      if (!Terminated() && Application) Application->MessageBox(Text, Application->Title(), MB_ICONERROR | MB_OK);
    });
  }

  static void ShowError(TScriptErrorInfo& Info) {
    // The message carries the address of a local of TakeReports, so receivers must not keep it.
    BroadcastMessage(nullptr, DCM_ScriptError, WPARAM(&Info), 0);
    AnsiString Text = FormatScriptErrorMessage(Info.ExcepInfo, Info.FileName, Info.CharPos, Info.LinePos);
    if (Application) Application->MessageBox(Text, Application->Title(), MB_ICONERROR | MB_OK);
  }

  std::shared_ptr<TExternalRun::TState> FState;
};

// Terminate makes the thread leave its loop and end a runner that still runs, so dropping the last
// handle ends the program too.
TExternalRun::~TExternalRun() {
  if (FThread) {
    FThread->Terminate();
    Free(FThread);
  }
}

// Asks the process, not the thread: it can be false while the last reports are still being shown
// and ExitCode is still STILL_ACTIVE.
bool TExternalRun::IsActive() {
  std::lock_guard Guard(FState->Lock);
  return FState->Process->Running();
}

void TExternalRun::Stop() {
  std::lock_guard Guard(FState->Lock);
  if (!FState->Process->Running()) return;
  // Set before the process ends, so the thread finds it in ReportEnd. A run that had already ended
  // by itself is not marked.
  FState->Stopped = true;
  FState->Process->Terminate(0);
}

Integer TExternalRun::ProcessId() const { return FState->Process->ProcessId(); }

// Waits for the thread rather than the process, so the exit code and the report count are final
// afterwards.
void TExternalRun::WaitForEnd() {
  if (FThread) FThread->WaitFor();
}

Integer TExternalRun::ExitCode() const { return FState->ExitCode; }

// False while the run lasts and after Stop. Exit code 0 with one report counts as failed.
bool TExternalRun::Failed() const {
  const Integer Code = FState->ExitCode;
  return Code != STILL_ACTIVE && !FState->Stopped && (Code != 0 || FState->Reports > 0);
}

std::shared_ptr<TExternalRun> LaunchExternalRunner(std::string_view ProjectFile, std::string_view Runner) {
  auto State = std::make_shared<TExternalRun::TState>();
  State->Runner = AnsiString(Runner);
  // Opened before the process starts, so that clearing a new queue cannot discard this runner's
  // reports.
  State->Channel = OpenRunChannel();
  TProcessStartInfo Start;
  Start.Arguments = {AnsiString(Runner), AnsiString(ProjectFile), LoadedPackageList()};
  Start.Environment = {{"QUILLWORK_INSTANCE", HostInstanceId()}};
  try {
    State->Process = std::make_unique<TProcess>(Start);
  } catch (const Exception& E) {
    throw Exception("Error running program : %s", {E.Message});
  }
  auto Run = std::shared_ptr<TExternalRun>(new TExternalRun);
  Run->FState = State;
  Run->FThread = NewThread<TRunThread>(State);
  Run->FThread->Start();
  return Run;
}

// --- Verbs -------------------------------------------------------------------------------------

namespace {

bool IsRunning(IScriptProject* Project) {
  std::shared_ptr<TScriptRunHandle>& Run = Project->RunningProgram();
  return Run && Run->IsActive();
}

}  // namespace

void RunActiveProject(bool Internal) {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  // Saved first because the external runner gets only the file name; a save that returns false
  // cancels the run silently.
  if (!Project || !Project->Save()) return;
  if (IsRunning(Project)) throw Exception("Program is already launched");
  std::vector<TProjectUnit> Units = Project->Units();
  if (Units.empty()) return;
  if (Internal) {
    if (!InternalRunProc()) throw Exception("Can't run");
    Project->RunningProgram() = InternalRunProc()(Units);
  } else {
    Project->RunningProgram() = LaunchExternalRunner(Project->FileName());
  }
  BroadcastVerbsChanged();
}

// Only takes vsEnabled away and leaves the other bits as the caller set them.
void RunVerbState(TVerbState& State) {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  if (!Project || Project->Units().empty() || IsRunning(Project)) State &= ~vsEnabled;
}

void ResetVerbState(TVerbState& State) {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  if (!Project || !IsRunning(Project)) State &= ~vsEnabled;
}

// The ended run stays with the project, so its result can still be asked for until the next run
// replaces it.
void ProgramReset() {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  if (!Project || !Project->RunningProgram()) return;
  if (Project->RunningProgram()->IsActive()) Project->RunningProgram()->Stop();
  BroadcastVerbsChanged();
}

void RegisterRunVerbs() {
  RegisterVerbs({{"Run.InternalRun", &RunVerbState, [](TObjectParamListItem*) { RunActiveProject(true); }},
                 {"Run.Run", &RunVerbState, [](TObjectParamListItem*) { RunActiveProject(false); }},
                 {"Run.ProgramReset", &ResetVerbState, [](TObjectParamListItem*) { ProgramReset(); }}});
}

}  // namespace qw
