/*
 * Starts a command-line tool as a child process, polls it until it ends or runs out of time, and
 * turns its raw output into line events. RunAndWait repeats a short wait, a turn for the user
 * interface and a read of the output; the fresh bytes go to a local splitter, which calls the
 * handlers from inside that loop. FRunning and FProcess are the state shared with Terminate, which
 * a handler or a processed message can call in mid-run.
 */
#include "fpga/ConsoleApplication.h"

#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Strings.h"
#include "ui/Forms.h"

namespace qw {

QW_CLASS_IMPL(TConsoleAppWrapper, "Rt_ConsoleApplication")

// -- TConsoleLineSplitter -------------------------------------------------------------------------

void TConsoleLineSplitter::Reset() {
  FBuffer.clear();
  FHeld.clear();
  FNewLine = true;
  FAfterCR = false;
  FCut = false;
}

// State carries over between calls, so a line may arrive in several pieces. "10%\r20%\r\n" gives
// "10%" as a new line and "20%" as an update; the closing line feed dispatches nothing and only
// makes the next line new.
void TConsoleLineSplitter::Feed(std::string_view Bytes) {
  for (char C : Bytes) {
    if (C == '\n') {
      // A line feed after a carriage return only marks the next line as new; alone it also ends
      // the line, as the programs of this system write them.
      if (!FAfterCR && !(FCut && FBuffer.empty())) Dispatch();
      FCut = false;
      FNewLine = true;
      FAfterCR = false;
      continue;
    }
    FAfterCR = C == '\r';
    if (C == '\r') {
      // The end of a line that was just cut at its full length adds no empty line.
      if (!(FCut && FBuffer.empty())) Dispatch();
      FCut = false;
      continue;
    }
    FBuffer += C;
    // 300 characters and a line feed give two new lines, of 257 and 43 characters. FCut is set
    // after Dispatch because Dispatch clears it.
    if (FBuffer.size() >= cMaxLine) {
      FNewLine = true;
      Dispatch();
      FCut = true;
    }
  }
}

void TConsoleLineSplitter::Dispatch() {
  if (OnDispatch) OnDispatch();
  // The rest of a line that was cut is a new line too.
  if (FCut) FNewLine = true;
  FCut = false;
  AnsiString Line = std::move(FBuffer);
  FBuffer.clear();
  // A held line returns before FNewLine is touched, so the joined line still counts as new: "File:
  // a.v" followed by "  Error" comes out as "File: a.v: Error".
  if (Line.starts_with("File:") || Line.ends_with("file Not found")) {
    FHeld = std::move(Line);
    return;
  }
  if (!FHeld.empty()) {
    Line = FHeld + ": " + Trim(Line);
    FHeld.clear();
  }
  if (FNewLine) {
    FNewLine = false;
    if (OnNewLine) OnNewLine(Line);
  } else if (OnLineUpdate) {
    OnLineUpdate(Line);
  }
}

// -- TConsoleAppWrapper ---------------------------------------------------------------------------

TConsoleAppWrapper::TConsoleAppWrapper(std::string_view AExecutable, std::string_view AParameters,
                                       std::vector<std::pair<AnsiString, AnsiString>> AEnvironment,
                                       std::string_view AWorkingDir, TConsoleLineEvent AOnNewLine,
                                       TConsoleLineEvent AOnLineUpdate, bool ARedirect, bool AProcessMessages)
    : FExecutable(AExecutable),
      FParameters(AParameters),
      FEnvironment(std::move(AEnvironment)),
      FWorkingDir(AWorkingDir),
      FOnNewLine(std::move(AOnNewLine)),
      FOnLineUpdate(std::move(AOnLineUpdate)),
      FCaptureOutput(ARedirect),
      FHideWindow(ARedirect),
      FWaitForExit(ARedirect),
      FProcessMessages(AProcessMessages) {}

TConsoleAppWrapper::~TConsoleAppWrapper() { Terminate(); }

AnsiString TConsoleAppWrapper::CommandLine() const {
  AnsiString Exe = FExecutable;
  if (Exe.find(' ') != AnsiString::npos) {
    if (!Exe.starts_with('"')) Exe = '"' + Exe;
    if (Exe.size() < 2 || !Exe.ends_with('"')) Exe += '"';
  }
  return Exe + " " + FParameters;
}

std::vector<AnsiString> TConsoleAppWrapper::CommandArguments() const {
  std::vector<AnsiString> Args = SplitCommandLine(CommandLine());
  if (Args.empty()) return Args;
  // The child's PATH, when it has one of its own, is where its program is looked for.
  if (Args[0].find('/') == AnsiString::npos) {
    for (const auto& [Name, Value] : FEnvironment) {
      if (!SameText(Name, "PATH")) continue;
      size_t Start = 0;
      // With "/a:/b" the candidates are "/a" and "/b" plus the name, and the first existing file
      // wins. The last folder sets Start to size + 1, which ends the loop. Empty entries are
      // skipped, and without a match the bare name stays.
      while (Start <= Value.size()) {
        size_t End = Value.find(':', Start);
        if (End == AnsiString::npos) End = Value.size();
        AnsiString Folder = Value.substr(Start, End - Start);
        if (!Folder.empty()) {
          AnsiString Candidate = IncludeTrailingPathDelimiter(Folder) + Args[0];
          if (FileExists(Candidate)) {
            Args[0] = Candidate;
            return Args;
          }
        }
        Start = End + 1;
      }
    }
  }
  return Args;
}

void TConsoleAppWrapper::LetUserInterfaceRun() {
  if (FProcessMessages && Application) Application->ProcessMessages();
  else std::this_thread::yield();
}

Cardinal TConsoleAppWrapper::RunAndWait(Integer TimeoutSeconds, bool ResetTimeoutOnOutput, Cardinal) {
  // Messages processed during the wait can lead back here; the nested call must not replace the
  // FProcess the outer loop is using.
  if (FRunning) return 0;
  TProcessStartInfo Info;
  Info.Arguments = CommandArguments();
  Info.WorkingFolder = FWorkingDir;
  Info.Environment = FEnvironment;
  Info.Hidden = FHideWindow;
  Info.CaptureOutput = FCaptureOutput;
  Info.ErrorToOutput = true;  // one stream, as the tools write it
  FProcess = std::make_unique<TProcess>(Info);
  // Set only once the process object exists, so a failed start leaves the wrapper ready for
  // another run.
  FRunning = true;
  Cardinal ExitCode = 0;
  // Clears the run state on every way out, including an exception from a line handler.
  struct TEnd {
    TConsoleAppWrapper* Self;
    ~TEnd() {
      Self->FRunning = false;
      Self->FProcess.reset();
    }
  } End{this};
  if (!FWaitForExit) return 0;

  Int64 Steps = 0;
  TConsoleLineSplitter Splitter;
  Splitter.OnNewLine = FOnNewLine;
  Splitter.OnLineUpdate = FOnLineUpdate;
  Splitter.OnDispatch = [&] {
    // Only a dispatched line restarts the count; bytes of an unfinished line do not.
    if (ResetTimeoutOnOutput) Steps = 0;
  };
  size_t OutRead = 0;
  auto ReadPipe = [&] {
    if (!FProcess || !FCaptureOutput) return;
    // Output() is taken as everything captured so far, so OutRead marks where the unread part
    // begins.
    AnsiString Out = FProcess->Output();
    if (Out.size() > OutRead) {
      Splitter.Feed(std::string_view(Out).substr(OutRead));
      OutRead = Out.size();
    }
  };
  bool TimedOut = false;
  while (FProcess && !FProcess->WaitFor(100)) {
    LetUserInterfaceRun();
    ReadPipe();
    ++Steps;
    // Counts waits of 100 ms, not clock time: a limit of 2 seconds passes at 20 steps and stops at
    // the 21st. Time spent in handlers is not counted.
    if (float(Steps) * 100.0f > float(TimeoutSeconds) * 1000.0f) {
      TimedOut = true;
      break;
    }
  }
  if (FProcess) {
    // Picks up what the child wrote after the last read in the loop; it has to come before Finish,
    // which closes the last line.
    ReadPipe();
    if (FProcess) ExitCode = Cardinal(FProcess->ExitCode());
  }
  Splitter.Finish();
  LetUserInterfaceRun();
  if (TimedOut && FProcess) FProcess->Terminate(0);
  return ExitCode;
}

// Leaves FProcess in place, since RunAndWait may be further up the call stack; its loop sees the
// child end and cleans up.
void TConsoleAppWrapper::Terminate() {
  if (FRunning && FProcess) FProcess->Terminate(0);
}

AnsiString TConsoleAppWrapper::GetEnvironmentValue(std::string_view Name) { return GetEnvironmentVariable(Name); }

void TConsoleAppWrapper::SetEnvironmentValue(std::string_view Name, std::string_view Value) {
  SetEnvironmentVariable(Name, Value);
}

}  // namespace qw
