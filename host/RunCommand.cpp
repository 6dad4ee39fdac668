/*
 * Turns the command line after "run" into one script run and an exit code. The arguments yield a
 * file, an optional routine name and the strings for that routine, and the path is checked before
 * any part of the engine starts. The run then keeps a strict order: Ctrl+C is blocked, the
 * libraries are offered, the units start, a watching thread begins, the script runs, the thread is
 * joined, and the module is unloaded last. The watch reaches the script through the stop procedure
 * alone, which it calls from its own thread.
 */
#include "RunCommand.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "ModuleLibrary.h"
#include "script-engine/hosting/ActiveScript.h"

// The module's entries for `quillwork run` (src/Library.cpp), linked into this program.
extern "C" {
void QuillworkStartUnits();
int QuillworkRunScript(const char* File, const char* Proc, int ArgCount, const char* const* Args);
void QuillworkStopScript();
void QuillworkUnload();
}

using namespace qw;

namespace qwhost {

namespace {

using TStopScript = void (*)();

void PrintRunHelp() {
  std::printf(
      "Usage: quillwork run FILE [--proc NAME] [ARGS...]\n"
      "\n"
      "Compiles FILE, a QuillPascal script, with the routines and classes every script of the\n"
      "module knows (the class library's and the host's), and runs its main block, or with --proc\n"
      "the routine NAME with ARGS as its string arguments. Write and Writeln without a file write to\n"
      "standard output. A file whose extension names another language the engine hosts (.js, .py,\n"
      ".pl) runs in that language's engine. The script runs in the module's engine, which this\n"
      "program holds, as the host runs it. A routine that shows a window (ShowMessage, MessageDlg,\n"
      "InputBox) shows it on the display DISPLAY names, and fails saying so without one.\n"
      "\n"
      "An error prints to standard error the file with the line and column as an editor counts\n"
      "them, \"FILE(L,C): \", then the message of a compile error or of a run-time error no script\n"
      "handler takes. Both exit with code 1; a script that ran exits with 0, a wrong command line\n"
      "with 2. Ctrl+C stops the script: its finally blocks run, \"Stopped\" is printed and the exit\n"
      "code is 130.\n");
}

/// Waits for Ctrl+C on a thread of its own and stops the script then; SIGUSR2 ends the watch.
/// Both signals are blocked from its making on, before the module's units start, so that every
/// thread the module starts inherits the mask and only the watch takes them; a Ctrl+C before the
/// watch starts waits for it.
class TInterruptWatch {
public:
  TInterruptWatch() {
    sigemptyset(&FSignals);
    sigaddset(&FSignals, SIGINT);
    sigaddset(&FSignals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &FSignals, &FSaved);
  }
  ~TInterruptWatch() {
    // SIGUSR2 wakes the thread out of sigwait and, being no SIGINT, ends its loop. The join
    // guarantees that the stop procedure is not called once the watch is gone, so unloading the
    // module afterwards cannot race with it.
    if (FStarted) {
      pthread_kill(FThread, SIGUSR2);
      pthread_join(FThread, nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &FSaved, nullptr);
  }
  TInterruptWatch(const TInterruptWatch&) = delete;
  TInterruptWatch& operator=(const TInterruptWatch&) = delete;

  void Start(TStopScript Stop) {
    // Stored before the thread exists, since Watch reads it without a lock. When the thread cannot
    // be made, FStarted stays false and the destructor signals and joins nothing.
    FStop = Stop;
    FStarted = pthread_create(&FThread, nullptr, &Watch, this) == 0;
  }

private:
  static void* Watch(void* Self) {
    auto* W = static_cast<TInterruptWatch*>(Self);
    int Signal = 0;
    while (sigwait(&W->FSignals, &Signal) == 0 && Signal == SIGINT) W->FStop();
    return nullptr;
  }
  TStopScript FStop = nullptr;
  sigset_t FSignals, FSaved;
  pthread_t FThread{};
  bool FStarted = false;
};

}  // namespace

int RunScriptCommand(int ArgCount, char** Args) {
  std::string File, Proc;
  std::vector<const char*> ProcArgs;
  for (int I = 0; I < ArgCount; ++I) {
    std::string_view Arg = Args[I];
    if (File.empty() && (Arg == "--help" || Arg == "-h")) {
      PrintRunHelp();
      return 0;
    }
    // --proc counts before the file or right after it: "--proc Main a.pas x" and "a.pas --proc
    // Main x" both give Proc "Main" and the argument x. In "a.pas x --proc y" an argument came
    // first, so x, --proc and y all go to the routine.
    if (File.empty() && Arg == "--proc" && I + 1 < ArgCount) {
      Proc = Args[++I];
    } else if (File.empty()) {
      File = std::string(Arg);
    } else if (Arg == "--proc" && Proc.empty() && I + 1 < ArgCount && ProcArgs.empty()) {
      Proc = Args[++I];
    } else {
      ProcArgs.push_back(Args[I]);
    }
  }
  if (File.empty()) {
    std::fprintf(stderr, "quillwork run: no script file (try quillwork run --help)\n");
    return 2;
  }
  if (DirectoryExists(File)) {
    std::fprintf(stderr, "quillwork run: %s is a folder, not a script file\n", File.c_str());
    return 2;
  }
  if (!FileExists(File)) {
    std::fprintf(stderr, "quillwork run: %s: no such file\n", File.c_str());
    return 2;
  }
  const std::string Path = ExpandFileName(File);

  int Code;
  {
    // The enclosing block ends the watch before the flush and the unload below.
    TInterruptWatch Watch;
    OfferHostLibraries();
    // The Python and Perl engines' libraries lie beside this program.
    SetScriptEngineFolder(ProgramFolder());
    QuillworkStartUnits();
    Watch.Start(&QuillworkStopScript);
    Code = QuillworkRunScript(Path.c_str(), Proc.c_str(), int(ProcArgs.size()), ProcArgs.data());
  }
  std::fflush(stdout);
  QuillworkUnload();
  return Code;
}

}  // namespace qwhost
