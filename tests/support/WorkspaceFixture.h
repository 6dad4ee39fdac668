// A workspace for tests: the host's workspace library, registered in-process under its file name
// and loaded while the fixture lives, answers a recording fake with preferences, a message panel
// and projects.
#pragma once

#include "base/Modules.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "host-contract/Workspace.h"

namespace qw {

class TWorkspaceFixture {
public:
  // The fakes that the workspace's results hold come first, so that they outlive it.
  RT_Workspace::TFakeIWorkspacePreferences Preferences;
  RT_Workspace::TFakeIMessagesManager Messages;
  RT_Workspace::TFakeIWorkspace Workspace;

  TWorkspaceFixture() {
    Current = &Workspace;
    Workspace.Results.DM_Preferences = &Preferences;
    Workspace.Results.DM_MessagesManager = &Messages;
    RegisterInProcessModule(cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&Entry)}});
    Library = LoadLibrary(cWorkspaceLibraryName);
  }
  ~TWorkspaceFixture() {
    Unload();
    Current = nullptr;
  }
  /// The host unloads its workspace library.
  void Unload() {
    if (Library) FreeLibrary(Library);
    Library = nullptr;
    UnregisterInProcessModule(cWorkspaceLibraryName);
  }

private:
  static inline RT_Workspace::IWorkspace* Current = nullptr;
  HMODULE Library = nullptr;

  static HRESULT Entry(RT_Workspace::IWorkspace** Result) {
    *Result = Current;
    if (Current) Current->AddRef();
    return S_OK;
  }
};

}  // namespace qw
