/*
 * Starts child processes with posix_spawn, collects their output on a background thread, and
 * builds the command-line and desktop-opening routines on top of that. The TProcess constructor
 * prepares pipes, signals and environment, spawns the child and hands a shared state to a detached
 * pump thread. The pump fills the output buffers and records the end of the process, and the
 * waiting methods sleep on the state's condition variable until it reports a change. One mutex
 * guards what both sides change. The state is owned jointly, so a process may outlive its TProcess
 * object and still be reaped.
 */
#include "base/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Strings.h"

extern char** environ;

namespace qw {

// Shared by the TProcess object and its pump thread, which reads the pipes, notices the end of
// the process and, once the object is gone, reaps it. The ended process stays a zombie while the
// object lives, so its id and its group's id cannot be reused under Terminate.
struct TProcess::TState {
  // Guards the members that change after the pump has started. Pid is set before that and stays
  // the same, so ProcessId reads it without the lock.
  std::mutex Mutex;
  std::condition_variable Cond;
  pid_t Pid = 0;
  int ExitFd = -1;  // readable when the process has ended
  int OutFd = -1, ErrFd = -1, InFd = -1;
  // An eventfd that the destructor signals to get the pump out of poll.
  int WakeFd = -1;
  // Exited means that the process has ended but may still be a zombie; Reaped means that its id
  // has been given back to the system. Detached is set by the destructor, PumpDone by the pump as
  // its last step.
  bool Exited = false, Reaped = false, Detached = false, PumpDone = false;
  siginfo_t Info{};
  bool Terminated = false;
  Integer TerminateCode = 0;
  AnsiString Out, Err;

  // A pipe that was never opened is -1 as well, so without CaptureOutput this holds from the
  // start.
  bool Drained() const { return OutFd < 0 && ErrFd < 0; }
  // Call with Mutex held, and only once the object is gone: after waitpid the id may be reused,
  // and Terminate would then signal a stranger's group.
  void Reap() {
    if (Exited && !Reaped) {
      waitpid(Pid, nullptr, 0);
      Reaped = true;
    }
  }
};

namespace {

// Resetting to -1 makes a second call harmless and marks the pipe as drained for Drained.
void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

void Pump(std::shared_ptr<TProcess::TState> S) {
  for (;;) {
    pollfd Fds[4];
    int N = 0;
    {
      std::lock_guard<std::mutex> G(S->Mutex);
      // With no object left to read the output, the rest is dropped: closing both pipes makes
      // Drained true, and the next test leaves the loop.
      if (S->Detached && S->Exited) {
        S->Reap();
        CloseFd(S->OutFd);
        CloseFd(S->ErrFd);
      }
      if (S->Exited && S->Drained()) break;
      Fds[N++] = {S->WakeFd, POLLIN, 0};
      // The exit descriptor stays readable once the process has ended, so it is polled only until
      // then; otherwise poll would return at once every time.
      if (!S->Exited) Fds[N++] = {S->ExitFd, POLLIN, 0};
      if (S->OutFd >= 0 && !S->Detached) Fds[N++] = {S->OutFd, POLLIN, 0};
      if (S->ErrFd >= 0 && !S->Detached) Fds[N++] = {S->ErrFd, POLLIN, 0};
    }
    // The mutex is not held while sleeping here, so callers can read the state and the destructor
    // can set Detached.
    if (poll(Fds, nfds_t(N), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    std::lock_guard<std::mutex> G(S->Mutex);
    for (int I = 0; I < N; ++I) {
      // Any event counts, not just POLLIN: a pipe whose writers are gone reports POLLHUP, and the
      // read below then meets the end of file and closes it.
      if (!Fds[I].revents) continue;
      const int Fd = Fds[I].fd;
      if (Fd == S->WakeFd) {
        eventfd_t Ignored;
        // Reading resets the counter, so the next poll sleeps again.
        eventfd_read(Fd, &Ignored);
        if (S->Detached) {  // nobody will read the output any more
          CloseFd(S->OutFd);
          CloseFd(S->ErrFd);
        }
      } else if (Fd == S->ExitFd) {
        // WNOWAIT fetches the exit status but leaves the zombie in place, which keeps the process
        // id reserved for Terminate.
        if (waitid(P_PID, id_t(S->Pid), &S->Info, WEXITED | WNOWAIT) == 0) S->Exited = true;
      } else {
        int& Pipe = Fd == S->OutFd ? S->OutFd : S->ErrFd;
        AnsiString& Sink = Fd == S->OutFd ? S->Out : S->Err;
        char Buf[8192];
        const ssize_t R = read(Fd, Buf, sizeof Buf);
        if (R > 0) Sink.append(Buf, size_t(R));
        else if (R == 0 || (errno != EINTR && errno != EAGAIN)) CloseFd(Pipe);
      }
    }
    // Waiters recheck their own conditions, so one wake-up per round serves both WaitFor and
    // WaitForOutput.
    S->Cond.notify_all();
  }
  std::lock_guard<std::mutex> G(S->Mutex);
  // If the object still lives, its destructor sees PumpDone and reaps instead.
  if (S->Detached) S->Reap();
  CloseFd(S->ExitFd);
  CloseFd(S->WakeFd);
  S->PumpDone = true;
  S->Cond.notify_all();
}

// The program to run: a path containing '/' made absolute against our current folder, or a name
// looked up on PATH.
AnsiString ResolveProgram(const AnsiString& Program) {
  // The path is made absolute now because the child changes to WorkingFolder before the program is
  // executed.
  if (Program.find('/') != AnsiString::npos) return ExpandFileName(Program);
  const char* PathVar = std::getenv("PATH");
  std::string_view Path = PathVar ? PathVar : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t I = Path.find(':');
    // An empty PATH entry, as between the colons of "/bin::/usr/bin", means the current folder.
    std::string_view Dir = Path.substr(0, I);
    const AnsiString Candidate = AnsiString(Dir.empty() ? "." : Dir) + "/" + Program;
    struct stat St;
    // A folder or a file without execute permission is passed over, and the search goes on with
    // the next entry.
    if (stat(Candidate.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Candidate.c_str(), X_OK) == 0)
      return Candidate;
    if (I == std::string_view::npos) break;
    Path.remove_prefix(I + 1);
  }
  return AnsiString();
}

std::vector<AnsiString> BuildEnvironment(const TProcessStartInfo& Info) {
  std::vector<AnsiString> Env;
  for (char** E = environ; E && *E; ++E) {
    std::string_view Entry(*E);
    const std::string_view Name = Entry.substr(0, Entry.find('='));
    bool Replaced = false;
    // An inherited variable that Info also names is left out; with both in the block, getenv would
    // find the inherited one first.
    for (const auto& [N, V] : Info.Environment) Replaced = Replaced || N == Name;
    if (!Replaced) Env.emplace_back(Entry);
  }
  for (const auto& [N, V] : Info.Environment) Env.push_back(N + "=" + V);
  return Env;
}

// Owns the descriptors and attributes of one spawn until it is done.
struct TSpawnSetup {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attr;
  int In[2] = {-1, -1}, Out[2] = {-1, -1}, Err[2] = {-1, -1};
  TSpawnSetup() {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attr);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attr);
    for (int* P : {In, Out, Err}) {
      CloseFd(P[0]);
      CloseFd(P[1]);
    }
  }
};

[[noreturn]] void RaiseSpawnError(const AnsiString& Program, int Err) {
  throw EOSError(Format("Cannot run \"%s\": %s", {Program, SysErrorMessage(Err)}), DWORD(Err));
}

}  // namespace

TProcess::TProcess(const TProcessStartInfo& Info) : FState(std::make_shared<TState>()) {
  // The checks up to the program lookup run before any descriptor is opened.
  if (Info.Arguments.empty()) throw EOSError("No program to run", DWORD(EINVAL));
  if (!FileNameUsable(Info.Arguments[0]) || !FileNameUsable(Info.WorkingFolder))
    RaiseSpawnError(FileNameText(Info.Arguments[0]), ENULINNAME);
  const AnsiString Program = ResolveProgram(Info.Arguments[0]);
  if (Program.empty()) RaiseSpawnError(Info.Arguments[0], ENOENT);

  // From here on a failing step throws through Check, and Setup's destructor releases the pipes
  // and spawn attributes made so far.
  TSpawnSetup Setup;
  auto Check = [&](int Err) {
    if (Err != 0) RaiseSpawnError(Info.Arguments[0], Err);
  };
  // Redirection takes precedence over Hidden: a hidden child with RedirectInput reads the pipe,
  // not /dev/null.
  if (Info.RedirectInput) {
    // Close-on-exec keeps the original pipe ends out of the child; the copies that dup2 makes on
    // 0, 1 and 2 do not inherit the flag.
    Check(pipe2(Setup.In, O_CLOEXEC) == 0 ? 0 : errno);
    Check(posix_spawn_file_actions_adddup2(&Setup.Actions, Setup.In[0], 0));
  } else if (Info.Hidden) {
    Check(posix_spawn_file_actions_addopen(&Setup.Actions, 0, "/dev/null", O_RDONLY, 0));
  }
  if (Info.CaptureOutput) {
    Check(pipe2(Setup.Out, O_CLOEXEC) == 0 ? 0 : errno);
    Check(posix_spawn_file_actions_adddup2(&Setup.Actions, Setup.Out[1], 1));
    if (Info.ErrorToOutput) {
      Check(posix_spawn_file_actions_adddup2(&Setup.Actions, Setup.Out[1], 2));
    } else {
      Check(pipe2(Setup.Err, O_CLOEXEC) == 0 ? 0 : errno);
      Check(posix_spawn_file_actions_adddup2(&Setup.Actions, Setup.Err[1], 2));
    }
  }
  // Whatever another library left open without close-on-exec stays out of the child.
  Check(posix_spawn_file_actions_addclosefrom_np(&Setup.Actions, 3));
  // File actions run in the order they were added, and all of them before the program is executed.
  if (!Info.WorkingFolder.empty())
    Check(posix_spawn_file_actions_addchdir_np(&Setup.Actions, Info.WorkingFolder.c_str()));

  // Blocked and ignored signals survive an exec, so the child gets an empty mask and default
  // handling whatever the calling thread has set up.
  sigset_t Empty, All;
  sigemptyset(&Empty);
  sigfillset(&All);
  Check(posix_spawnattr_setsigmask(&Setup.Attr, &Empty));
  Check(posix_spawnattr_setsigdefault(&Setup.Attr, &All));
  short Flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // Both choices make the child a group leader whose group id equals its process id, which
  // Terminate relies on.
  Flags |= Info.Hidden ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;  // a group of its own
  Check(posix_spawnattr_setpgroup(&Setup.Attr, 0));
  Check(posix_spawnattr_setflags(&Setup.Attr, Flags));

  // Argv and Envp hold bare pointers into Info.Arguments and Env, so those strings must stay
  // unchanged until posix_spawn returns.
  std::vector<char*> Argv;
  for (const AnsiString& A : Info.Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  const std::vector<AnsiString> Env = BuildEnvironment(Info);
  std::vector<char*> Envp;
  for (const AnsiString& E : Env) Envp.push_back(const_cast<char*>(E.c_str()));
  Envp.push_back(nullptr);

  TState& S = *FState;
  Check(posix_spawn(&S.Pid, Program.c_str(), &Setup.Actions, &Setup.Attr, Argv.data(), Envp.data()));

  // The child has its ends; keep ours.
  std::swap(S.InFd, Setup.In[1]);
  // Each swap leaves -1 in Setup, so its destructor closes just the child's ends. If we kept the
  // write ends of the output pipes open, they would never report end of file and WaitFor would not
  // see them drained.
  std::swap(S.OutFd, Setup.Out[0]);
  std::swap(S.ErrFd, Setup.Err[0]);
  S.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // A process descriptor becomes readable when the process ends, which lets poll watch it beside
  // the pipes.
  S.ExitFd = int(syscall(SYS_pidfd_open, S.Pid, 0));
  if (S.ExitFd < 0) {
    // No process descriptors: a helper thread waits for the end and signals an eventfd.
    S.ExitFd = eventfd(0, EFD_CLOEXEC);
    // The helper gets a duplicate of the eventfd, so it and the pump can each close their own
    // descriptor in any order. WNOWAIT again leaves the zombie for the pump.
    std::thread([Pid = S.Pid, Fd = dup(S.ExitFd)] {
      siginfo_t Info;
      while (waitid(P_PID, id_t(Pid), &Info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
      eventfd_write(Fd, 1);
      close(Fd);
    }).detach();
  }
  // The pump gets its own reference to the state, which keeps it alive after the TProcess is
  // destroyed.
  std::thread(Pump, FState).detach();
}

TProcess::~TProcess() {
  // Detached and PumpDone both change under this mutex, so either the pump still sees Detached and
  // reaps, or the destructor sees PumpDone and does it.
  std::lock_guard<std::mutex> G(FState->Mutex);
  FState->Detached = true;
  CloseFd(FState->InFd);
  if (FState->PumpDone) FState->Reap();  // the pump has finished: nobody else will
  else eventfd_write(FState->WakeFd, 1);
}

Integer TProcess::ProcessId() const { return Integer(FState->Pid); }

bool TProcess::WaitFor(Cardinal TimeoutMs) {
  std::unique_lock<std::mutex> Lock(FState->Mutex);
  // A descendant that inherited the output pipe can keep it open after the process itself has
  // ended, and the wait then goes on until that one closes it too.
  return WaitWithTimeout(Lock, FState->Cond, TimeoutMs, [this] { return FState->Exited && FState->Drained(); });
}

bool TProcess::Running() {
  std::lock_guard<std::mutex> G(FState->Mutex);
  return !FState->Exited;
}

Integer TProcess::ExitCode() {
  std::lock_guard<std::mutex> G(FState->Mutex);
  const TState& S = *FState;
  // A program that really exits with 259 looks the same as a running one here; Running tells them
  // apart.
  if (!S.Exited) return STILL_ACTIVE;
  // Checked before the real status, which would show the SIGKILL that Terminate sent.
  if (S.Terminated) return S.TerminateCode;
  if (S.Info.si_code == CLD_EXITED) return S.Info.si_status;
  // For a signal si_status holds its number: SIGKILL, 9, gives 137.
  return 128 + S.Info.si_status;
}

void TProcess::Terminate(Integer ExitCode) {
  std::lock_guard<std::mutex> G(FState->Mutex);
  TState& S = *FState;
  // The first call decides the code, and a process that had already ended keeps its own. The kill
  // below is sent either way, for group members that are still running.
  if (!S.Exited && !S.Terminated) {
    S.Terminated = true;
    S.TerminateCode = ExitCode;
  }
  // The group id is the (unreaped) child's own id; the rest of the group goes with it.
  kill(-S.Pid, SIGKILL);
}

AnsiString TProcess::Output() {
  std::lock_guard<std::mutex> G(FState->Mutex);
  return FState->Out;
}

AnsiString TProcess::ErrorOutput() {
  std::lock_guard<std::mutex> G(FState->Mutex);
  return FState->Err;
}

bool TProcess::WaitForOutput(std::string_view Text, Cardinal TimeoutMs) {
  std::unique_lock<std::mutex> Lock(FState->Mutex);
  // The wait also stops when the output pipe is closed, since no more text can come; without
  // CaptureOutput that is at once.
  WaitWithTimeout(Lock, FState->Cond, TimeoutMs,
                  [&] { return FState->Out.find(Text) != AnsiString::npos || FState->OutFd < 0; });
  // Searched again because the wait may have ended for another reason than finding Text.
  return FState->Out.find(Text) != AnsiString::npos;
}

bool TProcess::WriteInput(std::string_view Data) {
  int Fd;
  {
    std::lock_guard<std::mutex> G(FState->Mutex);
    // The lock is dropped before writing: a write to a full pipe blocks, and the pump needs the
    // mutex to empty the child's output meanwhile.
    Fd = FState->InFd;
  }
  if (Fd < 0) return false;
  // A child that has closed its input must not end us with SIGPIPE: block it while writing and
  // take back a signal that the write raised.
  sigset_t Pipe, Old;
  sigemptyset(&Pipe);
  sigaddset(&Pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &Pipe, &Old);
  sigset_t Pending;
  sigpending(&Pending);
  // A SIGPIPE that was pending before the write is not ours to take back, so it is left alone
  // below.
  const bool WasPending = sigismember(&Pending, SIGPIPE);
  bool Ok = true;
  while (!Data.empty()) {
    const ssize_t W = write(Fd, Data.data(), Data.size());
    if (W < 0 && errno == EINTR) continue;
    if (W <= 0) {
      Ok = false;
      break;
    }
    // A pipe may accept only part of the data, so the loop goes on with the rest.
    Data.remove_prefix(size_t(W));
  }
  if (!Ok && errno == EPIPE && !WasPending) {
    const timespec Zero{0, 0};
    // With a zero time-out this removes the pending signal without waiting; otherwise it would be
    // delivered when the old mask returns.
    sigtimedwait(&Pipe, nullptr, &Zero);
  }
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  return Ok;
}

void TProcess::CloseInput() {
  std::lock_guard<std::mutex> G(FState->Mutex);
  CloseFd(FState->InFd);
}

TProcessResult RunProcess(const TProcessStartInfo& Info, Cardinal TimeoutMs) {
  TProcessStartInfo Captured = Info;
  Captured.CaptureOutput = true;
  TProcess P(Captured);
  TProcessResult R;
  if (!P.WaitFor(TimeoutMs)) {
    R.TimedOut = true;
    P.Terminate(1);
    // Waits for the pump to record the end and read the pipes out, so that the exit code and the
    // output below are final.
    P.WaitFor(INFINITE);
  }
  R.ExitCode = P.ExitCode();
  R.Output = P.Output();
  R.ErrorOutput = P.ErrorOutput();
  return R;
}

// ---- Command lines ---------------------------------------------------------------------------

std::vector<AnsiString> SplitCommandLine(std::string_view CommandLine) {
  std::vector<AnsiString> Args;
  size_t I = 0;
  const size_t N = CommandLine.size();
  auto SkipBlanks = [&] {
    while (I < N && (CommandLine[I] == ' ' || CommandLine[I] == '\t')) ++I;
  };
  SkipBlanks();
  if (I == N) return Args;
  // The program name: quotes group, nothing escapes.
  AnsiString Arg;
  // Quotes may open and close within the name: "/opt/my app"/run gives /opt/my app/run.
  // Backslashes are ordinary characters here.
  bool Quoted = false;
  for (; I < N; ++I) {
    const char C = CommandLine[I];
    if (C == '"') {
      Quoted = !Quoted;
    } else if ((C == ' ' || C == '\t') && !Quoted) {
      break;
    } else {
      Arg += C;
    }
  }
  Args.push_back(Arg);
  for (;;) {
    SkipBlanks();
    if (I == N) break;
    Arg.clear();
    Quoted = false;
    while (I < N) {
      const char C = CommandLine[I];
      if ((C == ' ' || C == '\t') && !Quoted) break;
      if (C == '\\') {
        size_t Backslashes = 0;
        while (I < N && CommandLine[I] == '\\') {
          ++Backslashes;
          ++I;
        }
        if (I < N && CommandLine[I] == '"') {
          Arg.append(Backslashes / 2, '\\');
          if (Backslashes % 2) {
            Arg += '"';
            ++I;
          }
        } else {
          // Without a quote after them, backslashes stand for themselves, as in C:\dir.
          Arg.append(Backslashes, '\\');
        }
        continue;
      }
      if (C == '"') {
        // A doubled quote inside quotes adds one quote, and the quoting stays on.
        if (Quoted && I + 1 < N && CommandLine[I + 1] == '"') {
          Arg += '"';
          I += 2;
          continue;
        }
        Quoted = !Quoted;
        ++I;
        continue;
      }
      Arg += C;
      ++I;
    }
    // An argument written as "" is kept as an empty string, and an unclosed quote runs to the end
    // of the line.
    Args.push_back(Arg);
  }
  return Args;
}

namespace {

// Starts a program and lets it run on its own; answers 0 or an errno code.
int StartDetached(TProcessStartInfo Info) {
  try {
    // P is destroyed on return, which leaves the program running; its pump thread reaps it later.
    TProcess P(Info);
    return 0;
  } catch (const EOSError& E) {
    return int(E.ErrorCode ? E.ErrorCode : EINVAL);
  }
}

std::mutex OpenerMutex;
AnsiString Opener = "xdg-open";

bool IsAddress(std::string_view File) {
  const size_t Colon = File.find(':');
  // At least two characters must precede the colon, so "C:\x" counts as a file while "mailto:x" is
  // an address.
  if (Colon == std::string_view::npos || Colon < 2) return false;
  for (size_t I = 0; I < Colon; ++I) {
    const char C = File[I];
    const bool Letter = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
    if (!Letter && (I == 0 || !((C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.'))) return false;
  }
  return true;
}

constexpr NativeInt SE_ERR_NOASSOC = 31;
constexpr NativeInt ShellSuccess = 42;

}  // namespace

Cardinal WinExec(std::string_view CmdLine, Cardinal CmdShow) {
  TProcessStartInfo Info;
  Info.Arguments = SplitCommandLine(CmdLine);
  if (Info.Arguments.empty()) return 0;
  Info.Hidden = CmdShow == 0;
  const int Err = StartDetached(std::move(Info));
  // Success is any value above 31, so 33 serves; ENOENT becomes 2 and other failures 0.
  return Err == 0 ? 33 : Err == ENOENT ? 2 : 0;
}

void SetDesktopOpener(std::string_view Program) {
  std::lock_guard<std::mutex> G(OpenerMutex);
  Opener = Program.empty() ? AnsiString("xdg-open") : AnsiString(Program);
}

NativeInt ShellExecute(std::string_view Operation, std::string_view File, std::string_view Parameters,
                       std::string_view Directory, Integer ShowCmd) {
  if (!Operation.empty() && !SameText(Operation, "open") && !SameText(Operation, "edit") &&
      !SameText(Operation, "explore"))
    return SE_ERR_NOASSOC;
  if (File.empty()) return 2;
  TProcessStartInfo Info;
  Info.WorkingFolder = AnsiString(Directory);
  Info.Hidden = ShowCmd == 0;
  AnsiString Target(File);
  if (!IsAddress(File)) {
    // A full path: it cannot start with '-', so the opener never takes it for an option.
    if (Target[0] != '/' && !Directory.empty()) Target = IncludeTrailingPathDelimiter(Directory) + Target;
    Target = ExpandFileName(Target);
    struct stat St;
    if (stat(Target.c_str(), &St) != 0) return errno == ENOENT ? 2 : 3;
    if (S_ISREG(St.st_mode) && (St.st_mode & S_IXUSR)) {
      // The empty quoted name fills the program's place, so Parameters is split by the rules for
      // later arguments: -n "a b" gives "", -n and a b. Target then replaces the empty entry
      // whole, blanks included.
      Info.Arguments = SplitCommandLine(AnsiString("\"\" ") + AnsiString(Parameters));
      Info.Arguments[0] = Target;
      return StartDetached(std::move(Info)) == 0 ? ShellSuccess : 2;
    }
  }
  {
    // The lock covers only the copying of Opener, which SetDesktopOpener may change from another
    // thread.
    std::lock_guard<std::mutex> G(OpenerMutex);
    Info.Arguments = {Opener, Target};
  }
  return StartDetached(std::move(Info)) == 0 ? ShellSuccess : SE_ERR_NOASSOC;
}

}  // namespace qw
