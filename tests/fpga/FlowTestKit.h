// Flow nodes for tests: a stage whose output lives in memory and whose job is logged, and a helper
// that turns a failure status into the message it carries.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Modules.h"
#include "base/SafeCall.h"
#include "softdevices/SoftDeviceProcs.h"
#include "softdevices/RT_SoftDevices.fakes.h"
#include "design/RT_VHDLSynthesis.fakes.h"
#include "design/VHDLSynthesis.h"
#include "fpga/ProcessFlow.h"
#include "support/TestSupport.h"

namespace qw {

/// The message of a failed interface call; empty for success.
inline AnsiString FailureOf(HRESULT Status) {
  try {
    OleCheck(Status);
  } catch (const Exception& E) {
    return E.Message;
  }
  return {};
}

/// A stage that logs its runs into a shared log; a successful run makes its output newer than
/// everything before.
class TLoggedStage : public TProcessFlowStage {
public:
  TLoggedStage(std::string_view AName, std::vector<std::string>& ALog, TDateTime& AClock)
      : TProcessFlowStage(AName, AName, AName), Log(ALog), Clock(AClock) {}

  bool Exists = true;
  TDateTime Date = 1;
  TFlowRunResult Answer = RT_SoftDevices::eFlowRun_Success;
  std::function<void()> OnExecute;

protected:
  TFlowRunResult Execute(IProcessFlowRunner*) override {
    Log.push_back(Name());
    if (OnExecute) OnExecute();
    if (StopRequested()) return RT_SoftDevices::eFlowRun_Cancelled;
    if (Answer == RT_SoftDevices::eFlowRun_Success) {
      Exists = true;
      Date = Clock += 1;
    }
    return Answer;
  }
  AnsiString NodeInputDescription() override { return Name() + ".in"; }
  AnsiString NodeOutputDescription() override { return Name() + ".out"; }
  bool NodeOutputExists() override { return Exists; }
  TDateTime NodeOutputDate() override { return Exists ? Date : 0; }

private:
  std::vector<std::string>& Log;
  TDateTime& Clock;
};

/// The host's soft-device library while the object lives, answering a fake device manager with
/// devices (their information) and families.
class TDeviceHost {
public:
  // Held fakes first, so that they outlive the manager that answers them.
  RT_SoftDevices::TFakeIDeviceFamilyManager Families;
  RT_SoftDevices::TFakeIDeviceManager Manager;

  TDeviceHost() {
    Current = &Manager;
    Manager.Results.GetDeviceFamilyManager = &Families;
    RegisterInProcessModule(cSoftDeviceLibraryName, {{"GetDeviceManager", reinterpret_cast<void*>(&Entry)}});
    ForgetSoftDeviceLibraries();
  }
  ~TDeviceHost() {
    UnregisterInProcessModule(cSoftDeviceLibraryName);
    ForgetSoftDeviceLibraries();
    Current = nullptr;
  }

private:
  static inline RT_SoftDevices::IDeviceManager* Current = nullptr;
  static HRESULT Entry(RT_SoftDevices::IDeviceManager** Result) {
    *Result = Current;
    if (Current) Current->AddRef();
    return S_OK;
  }
};

/// Device information answering a family, base name, package and speed grade.
template <class TFakeDevice>
void DescribeDevice(TFakeDevice& D, const char16_t* Name, const char16_t* Family, const char16_t* Base,
                    const char16_t* Package, const char16_t* Speed) {
  D.Results.GetDeviceName = Name;
  D.Results.GetFamilyName = Family;
  D.Results.GetBaseName = Base;
  D.Results.GetPackageName = Package;
  D.Results.GetPackageId = Package;
  D.Results.GetSpeedGradeName = Speed;
  D.Results.GetSpeedGradeId = Speed;
}

/// Whether a message-panel call of the fake's journal holds Text.
template <class TFakeMessages>
bool Posted(TFakeMessages& Messages, const std::string& Text) {
  for (const std::string& M : Messages.FakeJournal().Texts())
    if (M.find(Text) != std::string::npos) return true;
  return false;
}

/// The summary lines a runner fake received, as the journal writes the calls.
template <class TFakeRunner>
std::vector<std::string> SummaryCalls(TFakeRunner& Runner) {
  std::vector<std::string> R;
  for (const std::string& C : Runner.FakeJournal().Texts())
    if (C.starts_with("AddSummaryLine")) R.push_back(C);
  return R;
}

/// The pieces of a text between separators (an empty piece after a final separator dropped).
inline std::vector<AnsiString> SplitText(std::string_view Text, char Separator) {
  std::vector<AnsiString> R;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find(Separator, Start);
    if (End == std::string_view::npos) End = Text.size();
    R.emplace_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return R;
}

// The host's VHDL editor, answering the project's synthesizer.
struct TEditorHost {
  static inline RT_VHDLSynthesis::TFakeIVHDLSynthesizer* Current = nullptr;
  static HRESULT Entry(RT_VHDLSynthesis::IVHDLSynthesizer** R) {
    *R = Current;
    Current->AddRef();
    return S_OK;
  }
  HMODULE Library;
  explicit TEditorHost(RT_VHDLSynthesis::TFakeIVHDLSynthesizer& S) {
    Current = &S;
    RegisterInProcessModule(cVHDLEditorLibraryName, {{"GetEditVHDLSynthesizer", reinterpret_cast<void*>(&Entry)}});
    Library = LoadLibrary(cVHDLEditorLibraryName);
  }
  ~TEditorHost() {
    FreeLibrary(Library);
    UnregisterInProcessModule(cVHDLEditorLibraryName);
  }
};

/// A folder of fake vendor tools: the fake tool program linked under each tool's name, the
/// scenario it plays and the log of its calls (one line per call: the name it was started by, its
/// working folder and its arguments, separated by tabs).
class TToolTree {
public:
  test::TTempFolder Temp;

  std::string Path(const std::string& Rel = "") const { return Temp.Path(Rel); }
  /// Links the tool under Folder/Name (folders made as needed) and answers the path.
  std::string AddTool(const std::string& Folder, const std::string& Name) {
    std::filesystem::create_directories(Path(Folder));
    const std::string Link = Path(Folder + "/" + Name);
    std::filesystem::create_symlink(QW_FAKE_TOOL, Link);
    return Link;
  }
  void Scenario(const std::string& Text) { Write("fake-tool-scenario.txt", Text); }
  void Write(const std::string& Rel, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path(Rel)).parent_path());
    std::ofstream(Path(Rel), std::ios::binary) << Text;
  }
  std::string Read(const std::string& Rel) const {
    std::ifstream In(Path(Rel), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  bool Exists(const std::string& Rel) const { return std::filesystem::exists(Path(Rel)); }
  std::vector<std::string> Calls() const {
    std::vector<std::string> R;
    std::istringstream In(Read("fake-tool-log.txt"));
    for (std::string L; std::getline(In, L);) R.push_back(L);
    return R;
  }
  /// The names the tools were started by, in order, separated by blanks.
  std::string CalledTools() const {
    std::string R;
    for (const std::string& C : Calls()) R += (R.empty() ? "" : " ") + C.substr(0, C.find('\t'));
    return R;
  }
};

}  // namespace qw
