// Scripts the host's debugging tests run, and the host's libraries registered in the test's own
// process, where the module finds them.
#pragma once

#include "Host.h"
#include "HostScripting.h"
#include "base/Modules.h"
#include "editor/Startup.h"
#include "host-contract/ClientProcs.h"
#include "server/ScriptingSystem.h"
#include "host-contract/Workspace.h"

namespace qwhost::fixtures {

/// A unit that uses a second one and calls its routine; lines are numbered from 0.
inline const char* const cUnit1 =
    "uses Unit2;\n"       // 0
    "var X, Y;\n"         // 1
    "begin\n"             // 2
    "  X := 5;\n"         // 3
    "  Y := Twice(X);\n"  // 4
    "  X := Y + 1;\n"     // 5
    "end.\n";             // 6

inline const char* const cUnit2 =
    "var Calls;\n"                   // 0
    "function Twice(a): Integer;\n"  // 1
    "begin\n"                        // 2
    "  Calls := Calls + 1;\n"        // 3
    "  Result := a * 2;\n"           // 4
    "end;\n"                         // 5
    "begin\n"                        // 6
    "  Calls := 0;\n"                // 7
    "end.\n";                        // 8

/// The host's workspace and scripting-system libraries, answering the host given, while it lives.
/// It also does for the module object made in the test's process what loading the module's
/// library does: the engine and the code-insight languages start (so opened scripts are parsed),
/// and the module's synchronize calls reach the host's queue.
class THostLibraries {
public:
  explicit THostLibraries(THost& Host) {
    Current = &Host;
    qw::RegisterInProcessModule(qw::cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&Workspace)}});
    qw::RegisterInProcessModule(qw::cScriptingSystemLibraryName,
                                {{"GetScriptingSystem", reinterpret_cast<void*>(&Scripting)}});
    FWorkspace = qw::LoadLibrary(qw::cWorkspaceLibraryName);
    FScripting = qw::LoadLibrary(qw::cScriptingSystemLibraryName);
    auto& Slots = qw::ClientProcs::ClientApiSlots;
    FSlots = Slots;
    Slots.ClientAPI_Synchronize = [](qw::RT_ThreadSync::IThreadSynchronize* S) { Current->Synchronize(S); };
    Slots.ClientAPI_CheckSynchronize = [] { Current->CheckSynchronize(); };
    Slots.ClientAPI_RemoveSynchronize = [](qw::RT_ThreadSync::IThreadSynchronize* S) { Current->RemoveSynchronize(S); };
    THostScriptingSystem::StartEngine();
    qw::Initialize_PascalCrossInfo();
    qw::Initialize_VBCrossInfo();
    qw::Initialize_JSCrossInfo();
    qw::Initialize_TclCrossInfo();
  }
  ~THostLibraries() {
    qw::Finalize_TclCrossInfo();
    qw::Finalize_JSCrossInfo();
    qw::Finalize_VBCrossInfo();
    qw::Finalize_PascalCrossInfo();
    qw::Finalize_GlobalCrossInfo();
    THostScriptingSystem::StopEngine();
    qw::ClientProcs::ClientApiSlots = FSlots;
    qw::FreeLibrary(FScripting);
    qw::FreeLibrary(FWorkspace);
    qw::UnregisterInProcessModule(qw::cScriptingSystemLibraryName);
    qw::UnregisterInProcessModule(qw::cWorkspaceLibraryName);
    Current = nullptr;
  }
  THostLibraries(const THostLibraries&) = delete;
  THostLibraries& operator=(const THostLibraries&) = delete;

private:
  static qw::HRESULT Workspace(qw::RT_Workspace::IWorkspace** Result) {
    *Result = &Current->Workspace;
    (*Result)->AddRef();
    return qw::S_OK;
  }
  static qw::HRESULT Scripting(qw::RT_ClientServerInterface::IScriptingSystem** Result) {
    *Result = Current->Scripting.get();
    (*Result)->AddRef();
    return qw::S_OK;
  }
  static inline THost* Current = nullptr;
  qw::HMODULE FWorkspace = 0, FScripting = 0;
  qw::ClientProcs::TClientApiSlots FSlots;
};

}  // namespace qwhost::fixtures
