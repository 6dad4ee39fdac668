#include "HostWorkspace.h"

#include <dlfcn.h>

#include "Host.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "rtl/RT_Workspace.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_Workspace;

THostProject::THostProject(const std::string& Path) {
  Results.DM_ProjectFullPath = Utf8ToWide(Path);
  Results.DM_ProjectFileName = Utf8ToWide(ExtractFileName(Path));
  std::string Folder = ExtractFileDir(Path);
  if (!Folder.empty()) Results.DM_GetOutputPath = Utf8ToWide(Folder + "/Project Outputs");
}

HRESULT THostMessagesManager::AddMessage(const WideString& MessageClass,
                                         const WideString& MessageText, const WideString&,
                                         const WideString&, const WideString&, const WideString&,
                                         Integer, Boolean, Integer, Integer) {
  return SafeCall([&] {
    // The panel shows the class in brackets; classes such as "[Locked File]" bring their own.
    std::string Class = WideToUtf8(MessageClass);
    if (Class.size() >= 2 && Class.front() == '[' && Class.back() == ']')
      Class = Class.substr(1, Class.size() - 2);
    FMessages.Add(Class, WideToUtf8(MessageText));
  });
}

THostWorkspace::THostWorkspace(TMessages& Messages) : MessagesManager(Messages) {
  Preferences.Results.GetFileOwnership_Enabled = true;
  Preferences.Results.GetFileOwnership_WarningLevelOpen = eFileOwnershipWarningLevel_Message;
  Preferences.Results.GetFileOwnership_WarningLevelSave = eFileOwnershipWarningLevel_Message;
  Results.DM_Preferences = &Preferences;
  Results.DM_MessagesManager = &MessagesManager;
  Results.DM_FreeDocumentsProject = &FreeDocuments;
  On.DM_ProjectCount = [this] { return Integer(Projects.size()); };
  On.DM_Projects = [this](Integer I) {
    return ComPtr<IProject>(I >= 0 && size_t(I) < Projects.size() ? Projects[size_t(I)].get()
                                                                  : nullptr);
  };
}

THostWorkspace::~THostWorkspace() {
  if (FSetWorkspace) FSetWorkspace(nullptr);
  // The library stays loaded: the module may still hold the entry's address until it goes.
  Results.DM_Preferences = nullptr;
  Results.DM_MessagesManager = nullptr;
  Results.DM_FreeDocumentsProject = nullptr;
}

void THostWorkspace::AddProject(const std::string& Path) {
  Projects.push_back(std::make_unique<THostProject>(Path));
}

bool THostWorkspace::Publish() {
  std::string Lib = IncludeTrailingPathDelimiter(ProgramFolder()) + cWorkspaceLibraryName;
  FLibrary = dlopen(Lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FLibrary) return false;
  FSetWorkspace =
      reinterpret_cast<void (*)(IInterface*)>(dlsym(FLibrary, "QuillworkHost_SetWorkspace"));
  if (!FSetWorkspace) return false;
  FSetWorkspace(static_cast<IWorkspace*>(this));
  return true;
}

}  // namespace qwhost
