// The external runner program: started by the run verb "Run.Run" with the script project file
// and the host's package list, it runs the project and reports each script error to the host
// that started it, through the named event and shared-memory block of that host instance.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/IniFiles.h"
#include "base/NamedObjects.h"
#include "base/Paths.h"
#include "base/Files.h"
#include "base/Strings.h"
#include "base/StringList.h"
#include "script-engine/Startup.h"
#include "script-engine/hosting/dcAxScript.h"
#include "script-engine/scripter/dcRunVerbs.h"
#include "script-engine/core/dchook.h"

using namespace qw;

namespace {

/// The documents of a project file, in order ([DocumentN] DocumentPath, relative to the file).
std::vector<AnsiString> ProjectUnits(const AnsiString& Project) {
  std::vector<AnsiString> Units;
  TMemIniFile File(Project);
  AnsiString Folder = IncludeTrailingPathDelimiter(ExtractFileDir(ExpandFileName(Project)));
  for (int N = 1;; ++N) {
    AnsiString Document = File.ReadString("Document" + std::to_string(N), "DocumentPath", "");
    if (Document.empty()) break;
    std::replace(Document.begin(), Document.end(), '\\', '/');
    Units.push_back(ExpandFileName(Folder + Document));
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
  void Report(const AnsiString& FileName, const AnsiString& Message, Integer Line = 0, Integer Char = 0) {
    TScriptErrorInfo Info;
    Info.FileName = FileName;
    Info.LinePos = Line;
    Info.CharPos = Char;
    Info.ExcepInfo.Description = Utf8ToWide(Message);
    if (WriteScriptErrorBlock(FBlock->Memory(), FBlock->Size(), Info)) FEvent->SetEvent();
  }

private:
  std::unique_ptr<TNamedEvent> FEvent;
  std::unique_ptr<TSharedMemory> FBlock;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 2) {
    std::fprintf(stderr, "usage: %s PROJECT [PACKAGES]\n", argv[0]);
    return 2;
  }
  TReporter Reporter;
  if (!Reporter.Open()) {
    std::fprintf(stderr, "%s: no host instance waits for this run\n", argv[0]);
    return 3;
  }
  AnsiString Project = argv[1];
  if (!FileExists(Project)) {
    Reporter.Report(Project, "Project file not found");
    return 1;
  }
  std::vector<AnsiString> Units = ProjectUnits(Project);
  if (Units.empty()) {
    Reporter.Report(Project, "Can't run");
    return 1;
  }
  Initialize_dcscript();
  Initialize_dcAxScript();
  // The first unit whose language has a runner is the program.
  for (const AnsiString& Unit : Units) {
    AnsiString Ext = ExtractFileExt(Unit);
    Ext.erase(std::remove(Ext.begin(), Ext.end(), '.'), Ext.end());
    TClass RunnerClass = FindClassByParams(TAbstractScriptRunner::StaticClass(), {"ScriptRun.Extension"}, moIgnoreCase,
                                           {Variant(Ext)});
    if (!RunnerClass) continue;
    bool Failed = false;
    try {
      std::unique_ptr<TAxScriptRunner> Runner = CreateAxScriptRunner(RunnerClass, nullptr, Unit);
      if (!Runner) continue;
      Runner->OnError = [&](TObject*, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
        Reporter.Report(Unit, WideToUtf8(E.Description), Line, Char);
        Failed = true;
        Handled = false;
      };
      TStringList Text;
      Text.LoadFromFile(Unit);
      if (Runner->CompileScript(Text.Text(), Unit)) {
        ComPtr<IDispatch> Globals;
        Runner->GetScriptDispatch(Globals);  // runs the unit's main body
      }
    } catch (const Exception& E) {
      Reporter.Report(Unit, E.Message);
      Failed = true;
    }
    return Failed ? 1 : 0;
  }
  AnsiString Ext = ExtractFileExt(Units.front());
  Ext.erase(std::remove(Ext.begin(), Ext.end(), '.'), Ext.end());
  Reporter.Report(Units.front(), Format("No Script Runner registered for %s file type", {Ext}));
  return 1;
}
