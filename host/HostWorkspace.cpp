/*
 * Answers questions about projects, documents, parameters and messages from lists that the host
 * keeps. Fixed answers are stored in Results, while the functions in On run at each call and so
 * follow the lists as they grow. A project reads its file once, in its constructor. The workspace
 * becomes reachable through the workspace library after Publish, and its destructor withdraws it
 * again.
 */
#include "HostWorkspace.h"

#include <dlfcn.h>

#include <algorithm>

#include "Host.h"
#include "base/Files.h"
#include "base/IniFiles.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_Workspace;

THostDocument::THostDocument(const std::string& APath, THostProject* Project) : Path(APath) {
  Results.DM_FullPath = Utf8ToWide(Path);
  Results.DM_FileName = Utf8ToWide(ExtractFileName(Path));
  Results.DM_Project = Project;
}

THostProject::THostProject(const std::string& Path) {
  Results.DM_ProjectFullPath = Utf8ToWide(Path);
  Results.DM_ProjectFileName = Utf8ToWide(ExtractFileName(Path));
  // These functions capture this, so a project must stay at one address; the workspace keeps its
  // projects behind unique_ptr for that, and its list can grow without moving them.
  On.DM_LogicalDocumentCount = [this] { return Integer(Documents.size()); };
  // An index outside the list, negative ones included, answers nil.
  On.DM_LogicalDocuments = [this](Integer I) {
    return ComPtr<IDocument>(I >= 0 && size_t(I) < Documents.size() ? Documents[size_t(I)].get() : nullptr);
  };
  On.DM_ParameterCount = [this] { return Integer(Parameters.size()); };
  On.DM_Parameters = [this](Integer I) {
    return ComPtr<IParameter>(I >= 0 && size_t(I) < Parameters.size() ? Parameters[size_t(I)].get() : nullptr);
  };
  // An outputer is made at the first request for its generator and kept in Outputers, under the
  // generator's own spelling and not the caller's.
  On.DM_Outputers = [this](const WideString& Name) -> ComPtr<IOutputer> {
    const std::string Wanted = WideToUtf8(Name);
    for (const auto& O : Outputers)
      if (SameText(O->GeneratorName, Wanted)) return O.get();
    for (const std::string& Generator : OutputGeneratorNames())
      if (SameText(Generator, Wanted))
        return Outputers.emplace_back(std::make_unique<THostOutputer>(*this, Generator)).get();
    return nullptr;
  };
  std::string Folder = ExtractFileDir(Path);
  // A name without a folder ends here, as "Free Documents" does: the lookups above work, but there
  // is no output path and no file is read.
  if (Folder.empty()) return;
  Results.DM_GetOutputPath = Utf8ToWide(Folder + "/Project Outputs");
  // A project whose file is missing keeps its output path and has no documents or parameters.
  if (!FileExists(Path)) return;
  TMemIniFile File(Path);
  // Numbering starts at 1 and stops at the first gap: with sections 1, 2 and 4, only the first two
  // documents are loaded.
  for (int N = 1;; ++N) {
    AnsiString Document = File.ReadString("Document" + std::to_string(N), "DocumentPath", "");
    if (Document.empty()) break;
    std::replace(Document.begin(), Document.end(), '\\', '/');  // files written on Windows
    // In a project in /work/demo, "src\main.pas" becomes /work/demo/src/main.pas.
    AddDocument(ExpandFileName(IncludeTrailingPathDelimiter(Folder) + Document));
  }
  for (int N = 1;; ++N) {
    const std::string Section = "Parameter" + std::to_string(N);
    const AnsiString Name = File.ReadString(Section, "Name", "");
    // A parameter without a name ends the list, while one with an empty value is kept.
    if (Name.empty()) break;
    auto& P = Parameters.emplace_back(std::make_unique<TFakeIParameter>());
    P->Results.DM_Name = Utf8ToWide(Name);
    P->Results.DM_Value = Utf8ToWide(File.ReadString(Section, "Value", ""));
  }
}

THostDocument& THostProject::AddDocument(const std::string& Path) {
  // Duplicates are not looked for here. The returned reference stays valid when the list grows,
  // since each document has its own allocation.
  Documents.push_back(std::make_unique<THostDocument>(Path, this));
  return *Documents.back();
}

HRESULT THostMessagesManager::AddMessage(const WideString& MessageClass, const WideString& MessageText,
                                         const WideString&, const WideString& MessageDocument,
                                         const WideString& MessageCallBackProcess,
                                         const WideString& MessageCallBackParameters, Integer, Boolean, Integer,
                                         Integer) {
  return SafeCall([&] {
    // The panel shows the class in brackets; classes such as "[Locked File]" bring their own.
    std::string Class = WideToUtf8(MessageClass);
    // "[Locked File]" has 13 characters and keeps the 11 from index 1; "[]" becomes empty, and a
    // lone "[" is left as it is.
    if (Class.size() >= 2 && Class.front() == '[' && Class.back() == ']') Class = Class.substr(1, Class.size() - 2);
    FMessages.Add(Class, WideToUtf8(MessageText), WideToUtf8(MessageDocument),
                  {WideToUtf8(MessageCallBackProcess), WideToUtf8(MessageCallBackParameters)});
  });
}

HRESULT THostMessagesManager::AddMessageParametric(AnsiChar* MessageParams, AnsiChar*) {
  return SafeCall([&] { FMessages.Add(ParamText(MessageParams, "Class"), ParamText(MessageParams, "Text")); });
}

THostWorkspace::THostWorkspace(TMessages& Messages) : MessagesManager(Messages) {
  Preferences.Results.GetFileOwnership_Enabled = true;
  Preferences.Results.GetFileOwnership_WarningLevelOpen = eFileOwnershipWarningLevel_Message;
  Preferences.Results.GetFileOwnership_WarningLevelSave = eFileOwnershipWarningLevel_Message;
  Results.DM_Preferences = &Preferences;
  Results.DM_MessagesManager = &MessagesManager;
  Results.DM_FreeDocumentsProject = &FreeDocuments;
  On.DM_ProjectCount = [this] { return Integer(Projects.size()); };
  On.DM_GetDocumentFromPath = [this](const WideString& Path) {
    return ComPtr<IDocument>(FindDocument(WideToUtf8(Path)));
  };
  On.DM_Projects = [this](Integer I) {
    return ComPtr<IProject>(I >= 0 && size_t(I) < Projects.size() ? Projects[size_t(I)].get() : nullptr);
  };
}

THostWorkspace::~THostWorkspace() {
  // Withdrawn before anything is torn down, so the library no longer hands out a workspace that is
  // going. The pointer is null when Publish was not called or found no entry.
  if (FSetWorkspace) FSetWorkspace(nullptr);
  // The library stays loaded: the module may still hold the entry's address until it goes.
  Results.DM_Preferences = nullptr;
  // Results belongs to the base class and outlives the members of this one, so its pointers to
  // them are cleared before they are destroyed.
  Results.DM_MessagesManager = nullptr;
  Results.DM_FreeDocumentsProject = nullptr;
}

void THostWorkspace::AddProject(const std::string& Path) { Projects.push_back(std::make_unique<THostProject>(Path)); }

THostDocument* THostWorkspace::FindDocument(const std::string& Path) {
  auto Find = [&](THostProject& P) -> THostDocument* {
    for (const auto& D : P.Documents)
      if (SameText(D->Path, Path)) return D.get();
    return nullptr;
  };
  // Projects are searched in the order they were added and the free documents last; the first
  // match wins.
  for (const auto& P : Projects)
    if (THostDocument* D = Find(*P)) return D;
  return Find(FreeDocuments);
}

void THostWorkspace::AddFreeDocument(const std::string& Path) {
  // A path that a project or the free documents already hold, in whatever case, is not added
  // twice.
  if (FindDocument(Path)) return;
  // The host opens script files only, all of them text.
  THostDocument& D = FreeDocuments.AddDocument(Path);
  D.Results.DM_DocumentIsTextual = true;
  // Path is copied because the function outlives this call. IsOpen is read at each question, so it
  // may be set later; until then the document counts as not loaded.
  D.On.DM_DocumentIsLoaded = [this, Path] { return Boolean(IsOpen && IsOpen(Path)); };
}

bool THostWorkspace::Publish() {
  std::string Lib = IncludeTrailingPathDelimiter(ProgramFolder()) + cWorkspaceLibraryName;
  // RTLD_NOW makes a library with unresolved functions fail here and not at a later call;
  // RTLD_LOCAL keeps its symbols out of the lookups of other libraries.
  FLibrary = dlopen(Lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FLibrary) return false;
  FSetWorkspace = reinterpret_cast<void (*)(IInterface*)>(dlsym(FLibrary, "QuillworkHost_SetWorkspace"));
  // A library without the entry also answers false, and the destructor then has nothing to
  // withdraw.
  if (!FSetWorkspace) return false;
  FSetWorkspace(static_cast<IWorkspace*>(this));
  return true;
}

}  // namespace qwhost
