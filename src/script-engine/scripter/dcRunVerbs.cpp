/*
 * Runs the script project that is active in the registered IDE, either through a registered
 * in-process procedure or in a separate runner process, and enables or disables the Run and Reset
 * verbs to match. An external run is one shared state (process, event, memory block) held by both
 * the handle and a watcher thread. The thread polls the process, shows script errors on the main
 * thread and ends the runner when it leaves. Errors cross the process boundary as a length
 * followed by a streamed object. Until an IDE is set, the run commands do nothing.
 */
#include "script-engine/scripter/dcRunVerbs.h"

#include <link.h>

#include <cstring>
#include <mutex>

#include "base/Clock.h"
#include "base/NamedObjects.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/SpecialFolders.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "script-engine/core/dchook.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace qw {

namespace {

// Not owned. Null until SetScriptIDE is called, which the verbs treat like having no active
// project.
IScriptIDE* GIDE = nullptr;

// The procedure lives on the heap and is never destroyed, so a use late in program exit still
// finds it whole.
TInternalRunProc& InternalRunProc() {
  static auto* Proc = new TInternalRunProc;
  return *Proc;
}

}  // namespace

void SetScriptIDE(IScriptIDE* IDE) { GIDE = IDE; }
void SetInternalRunProc(TInternalRunProc Proc) { InternalRunProc() = std::move(Proc); }

AnsiString FormatScriptErrorMessage(const EXCEPINFO& ExcepInfo, std::string_view FileName, Integer CharNo,
                                    Integer LineNo) {
  AnsiString Msg = WideToUtf8(ExcepInfo.Source);
  if (!Msg.empty()) Msg += "\r\n";
  Msg += WideToUtf8(ExcepInfo.Description);
  if (!FileName.empty()) Msg += "\r\nFile : " + AnsiString(FileName);
  Msg += Format("\r\n at Line:%d, Char:%d. ", {LineNo + 1, CharNo + 1});
  return Msg;
}

AnsiString ExternalRunnerPath() { return IncludeTrailingPathDelimiter(ProgramFolder()) + AnsiString(cRunnerProgramName); }

// Joins the paths with ";" and no trailing separator, as in "/a/x.bpl;/a/y.dpl"; without packages
// the result is empty.
AnsiString LoadedPackageList() {
  std::vector<AnsiString> Names;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        // The extension is upper-cased before the comparison, so ".bpl" counts too. Returning 0
        // keeps dl_iterate_phdr going; any other value would end the walk.
        AnsiString Name = Info->dlpi_name ? Info->dlpi_name : "";
        AnsiString Ext = UpperCase(ExtractFileExt(Name));
        if (Ext == ".BPL" || Ext == ".DPL") static_cast<std::vector<AnsiString>*>(Data)->push_back(Name);
        return 0;
      },
      &Names);
  AnsiString List;
  for (const AnsiString& N : Names) List += (List.empty() ? "" : ";") + N;
  return List;
}

// Writes a Cardinal length and then the streamed wrapper. The block is touched only once the whole
// fits, so a false result leaves it as it was.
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
    // The first test guards the unsigned subtraction, which would wrap to a huge limit for a tiny
    // block. With a 4-byte Cardinal, a block of 100 bytes takes a stream of at most 96.
    if (BlockSize >= sizeof(Cardinal) && N <= BlockSize - sizeof(Cardinal)) {
      Cardinal Length = Cardinal(N);
      std::memcpy(Block, &Length, sizeof Length);
      std::memcpy(static_cast<Byte*>(Block) + sizeof Length, Stream.Memory(), N);
      return true;
    }
    // Too long for the block: the description is what can grow without bound.
    E->bstrDescription = E->bstrDescription.substr(0, std::min<size_t>(E->bstrDescription.size(), 1024));
    // The file name is kept for the second attempt, so a very long one can still make that fail.
    E->bstrSource.clear();
    E->bstrHelpFile.clear();
  }
  return false;
}

// --- The external run --------------------------------------------------------------------------

struct TExternalRun::TState {
  std::unique_ptr<TProcess> Process;
  std::unique_ptr<TNamedEvent> Event;
  std::unique_ptr<TSharedMemory> Block;
  std::mutex Lock;  // the process is ended from either thread
};

// Holds its own reference to the state, which therefore lives as long as the thread needs it.
class TRunThread : public TThread {
public:
  explicit TRunThread(std::shared_ptr<TExternalRun::TState> State) : TThread(true), FState(std::move(State)) {}

protected:
  void Execute() override {
    try {
      while (!Terminated()) {
        Sleep(100);
        // The event is tested before the process, so an error signalled by now is shown even when
        // the runner has already ended. Without a block the run is only watched for its end.
        if (FState->Block && FState->Event->WaitFor(0) == wrSignaled) ReadError();
        if (!Running()) break;
      }
    } catch (...) {
    }
    // Queued, not synchronized: the thread does not wait for the main thread here.
    Queue([] { BroadcastVerbsChanged(); });
    // Lock is not recursive, so the process is asked directly; calling Running() here would
    // deadlock. A runner still alive after Terminate or an exception is ended with its watcher.
    std::lock_guard Guard(FState->Lock);
    if (FState->Process->Running()) FState->Process->Terminate(0);
  }

private:
  bool Running() {
    std::lock_guard Guard(FState->Lock);
    return FState->Process->Running();
  }

  void ReadError() {
    TScriptErrorInfo Info;
    try {
      TDCScriptErrorInfoWrapper Wrapper;
      Wrapper.LoadFromBuffer(FState->Block->Memory(), FState->Block->Size());
      Wrapper.ToErrorInfo(Info);
    } catch (Exception&) {
      return;  // a block that does not hold what its length claims is not shown
    }
    // Synchronize waits until the main thread has run the lambda, which is why Info can be
    // captured by reference from this stack. Terminated is tested there again, as the run may have
    // been dropped meanwhile.
    Synchronize([this, &Info] {
      if (!Terminated()) ShowError(Info);
    });
  }

  static void ShowError(TScriptErrorInfo& Info) {
    BroadcastMessage(nullptr, DCM_ScriptError, WPARAM(&Info), 0);
    AnsiString Text = FormatScriptErrorMessage(Info.ExcepInfo, Info.FileName, Info.CharPos, Info.LinePos);
    if (Application) Application->MessageBox(Text, Application->Title(), MB_ICONERROR | MB_OK);
  }

  std::shared_ptr<TExternalRun::TState> FState;
};

// Terminate only sets a flag, which the thread sees after its current sleep; it then ends the
// runner. Dropping the last handle thus stops the program.
TExternalRun::~TExternalRun() {
  if (FThread) {
    FThread->Terminate();
    Free(FThread);
  }
}

bool TExternalRun::IsActive() {
  std::lock_guard Guard(FState->Lock);
  return FState->Process->Running();
}

// The test and the termination share one lock, so the watcher cannot end the process in between.
// The watcher then notices the end and announces the verb change.
void TExternalRun::Stop() {
  std::lock_guard Guard(FState->Lock);
  if (FState->Process->Running()) FState->Process->Terminate(0);
}

Integer TExternalRun::ProcessId() const { return FState->Process->ProcessId(); }

// Returns after the watcher has ended, not merely the process.
void TExternalRun::WaitForEnd() {
  if (FThread) FThread->WaitFor();
}

std::shared_ptr<TExternalRun> LaunchExternalRunner(std::string_view ProjectFile, std::string_view Runner) {
  auto State = std::make_shared<TExternalRun::TState>();
  // Event and block are made before the process starts, so that they exist by the time the runner
  // looks for them.
  State->Event = TNamedEvent::Create(cRunnerErrorEventName, false, false);
  State->Block = TSharedMemory::Create(cRunnerErrorBlockName, cScriptErrorBlockSize);
  if (State->Block->Size() < cScriptErrorBlockSize) State->Block.reset();  // an older, smaller block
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
  // The process must be in the state before the thread starts, because the thread uses it without
  // a null test.
  Run->FThread = NewThread<TRunThread>(State);
  Run->FThread->Start();
  return Run;
}

// --- Verbs -------------------------------------------------------------------------------------

namespace {

// A finished run stays in the project until the next one replaces it, so a handle alone does not
// mean running.
bool IsRunning(IScriptProject* Project) {
  std::shared_ptr<TScriptRunHandle>& Run = Project->RunningProgram();
  return Run && Run->IsActive();
}

}  // namespace

void RunActiveProject(bool Internal) {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  // The project is saved before anything else is checked; a save that returns false ends the
  // command quietly.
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

// Only ever clears vsEnabled, so a verb disabled for another reason stays disabled.
void RunVerbState(TVerbState& State) {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  if (!Project || Project->Units().empty() || IsRunning(Project)) State &= ~vsEnabled;
}

void ResetVerbState(TVerbState& State) {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  if (!Project || !IsRunning(Project)) State &= ~vsEnabled;
}

void ProgramReset() {
  IScriptProject* Project = GIDE ? GIDE->ActiveProject() : nullptr;
  if (!Project || !Project->RunningProgram()) return;
  if (Project->RunningProgram()->IsActive()) Project->RunningProgram()->Stop();
  // Sent even when the program had already ended, so that the verbs catch up with its state.
  BroadcastVerbsChanged();
}

void RegisterRunVerbs() {
  RegisterVerbs({{"Run.InternalRun", &RunVerbState, [](TObjectParamListItem*) { RunActiveProject(true); }},
                 {"Run.Run", &RunVerbState, [](TObjectParamListItem*) { RunActiveProject(false); }},
                 {"Run.ProgramReset", &ResetVerbState, [](TObjectParamListItem*) { ProgramReset(); }}});
}

}  // namespace qw
