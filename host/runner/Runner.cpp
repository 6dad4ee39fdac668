// The external runner program: started by the run verb "Run.Run" with the script project file
// and the host's package list, it runs the project through the scripter, as the host's internal
// run does (the first unit whose language has a runner is the program), and reports each script
// error to the host that started it, through the named event and the report queue of that host
// instance. A report waits for room in the queue rather than overwrite one the host has not
// shown. Exit status: 0 the script ran, 1 it failed (reported), 2 a wrong command line, 3 no
// host instance waits for the run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/Clock.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFiles.h"
#include "base/NamedObjects.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/core/Hub.h"
#include "script-engine/hosting/ActiveScript.h"
#include "script-engine/scripter/RunVerbs.h"
#include "script-engine/scripter/Scripter.h"

using namespace qw;

namespace {

/// The documents of a project file, in order ([DocumentN] DocumentPath, relative to the file).
TRunUnits ProjectUnits(const AnsiString& Project) {
  TRunUnits Units;
  TMemIniFile File(Project);
  AnsiString Folder = IncludeTrailingPathDelimiter(ExtractFileDir(ExpandFileName(Project)));
  for (int N = 1;; ++N) {
    AnsiString Document = File.ReadString("Document" + std::to_string(N), "DocumentPath", "");
    if (Document.empty()) break;
    std::replace(Document.begin(), Document.end(), '\\', '/');
    const AnsiString Path = ExpandFileName(Folder + Document);
    Units.push_back({ChangeFileExt(ExtractFileName(Path), ""), Path, ""});
  }
  return Units;
}

class TReporter {
public:
  bool Open() {
    FEvent = TNamedEvent::Open(cRunnerErrorEventName);
    FBlock = TSharedMemory::Open(cRunnerErrorBlockName);
    return FEvent && FBlock;
  }
  /// Queues the report (positions 0-based); waits while the queue is full, unless the host that
  /// started the run has gone.
  void Report(const AnsiString& FileName, const AnsiString& Message, Integer Line = 0, Integer Char = 0) {
    TScriptErrorInfo Info;
    Info.FileName = FileName;
    Info.LinePos = Line;
    Info.CharPos = Char;
    Info.ExcepInfo.Description = Utf8ToWide(Message);
    TScriptErrorQueue Queue(FBlock->Memory(), FBlock->Size());
    if (!Queue.Usable()) return;
    while (!Queue.HasRoom()) {
      if (getppid() != FHost) return;
      Sleep(10);
    }
    if (Queue.Post(Info)) FEvent->SetEvent();
  }

private:
  std::unique_ptr<TNamedEvent> FEvent;
  std::unique_ptr<TSharedMemory> FBlock;
  pid_t FHost = getppid();
};

TReporter Reporter;
bool Failed = false;

/// The scripter of the run: each script error is reported and ends the run.
class TRunnerScripter : public TDCScripter {
  QW_CLASS(TRunnerScripter, TDCScripter)
public:
  explicit TRunnerScripter(TComponent* AOwner) : TDCScripter(AOwner) {
    SilentRun = true;
    OnError = [this](TObject*, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
      // The scripter hands its handler 1-based positions.
      Reporter.Report(ScriptFile, WideToUtf8(E.Description), std::max(Line - 1, 0), std::max(Char - 1, 0));
      Failed = true;
      Handled = false;
    };
  }
};

QW_CLASS_IMPL(TRunnerScripter, "Runner")

AnsiString Extension(const AnsiString& FileName) {
  AnsiString Ext = ExtractFileExt(FileName);
  Ext.erase(std::remove(Ext.begin(), Ext.end(), '.'), Ext.end());
  return Ext;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 2) {
    std::fprintf(stderr, "usage: %s PROJECT [PACKAGES]\n", argv[0]);
    return 2;
  }
  if (!Reporter.Open()) {
    std::fprintf(stderr, "%s: no host instance waits for this run\n", argv[0]);
    return 3;
  }
  AnsiString Project = argv[1];
  if (!FileExists(Project)) {
    Reporter.Report(Project, "Project file not found");
    return 1;
  }
  const TRunUnits Units = ProjectUnits(Project);
  if (Units.empty()) {
    Reporter.Report(Project, "Can't run");
    return 1;
  }
  Initialize_dcscript();
  Initialize_dcAxScript();
  Initialize_dcDelphiRunner();
  Initialize_dcScripter();
  ScripterClass = TRunnerScripter::StaticClass();
  auto Runnable = [](const TRunUnit& U) { return HasScriptRunnerForFile(U.FileName, ""); };
  if (std::none_of(Units.begin(), Units.end(), Runnable)) {
    Reporter.Report(Units.front().FileName,
                    Format("No Script Runner registered for %s file type", {Extension(Units.front().FileName)}));
    return 1;
  }
  try {
    // A modal run: a script with a form runs until its form closes.
    delete RunProgramEx(Units, true);
  } catch (const Exception& E) {
    Reporter.Report(Units.front().FileName, E.Message);
    Failed = true;
  }
  return Failed ? 1 : 0;
}
