/*
 * Reaches host services by two routes. The scripting system and the scene manager come from
 * exports of libraries that are already loaded; new documents come from the workspace or from the
 * server module that owns the window kind. CreateNewFreeDocumentFromDocumentKind goes from the
 * kind to its server record, starts that server, picks an unused name through TakenNames, then
 * creates, loads and optionally shows the document. A missing object gives a nil result, while a
 * failure status that passes through OleCheck raises to the caller, since nothing here wraps the
 * calls in SafeCall.
 */
#include "server/ScriptingSystem.h"

#include <set>

#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/Workspace.h"
#include "runtime/SpecialFolders.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

AnsiString GetApplicationDataFolder() { return SpecialFolder_VerdaneApplicationData(); }

ComPtr<IScriptingSystem> GetScriptingSystem() {
  using TEntry = HRESULT (*)(IScriptingSystem * *Result);
  ComPtr<IScriptingSystem> Result;
  // GetModuleHandle finds a library that is already in the process and does not load it, so the
  // answer can change from nil to an object between two calls.
  HMODULE Module = GetModuleHandle(cScriptingSystemLibraryName);
  if (!Module) return Result;
  if (auto Entry = reinterpret_cast<TEntry>(GetProcAddress(Module, "GetScriptingSystem"))) Entry(Result.Put());
  return Result;
}

ComPtr<ISceneManager> GetSceneManager() {
  using TEntry = HRESULT (*)(ISceneManager * *Result);
  // The export is read once per loaded library: a library loaded again is looked up again.
  static HMODULE CachedModule = nullptr;
  static TEntry CachedEntry = nullptr;
  ComPtr<ISceneManager> Result;
  HMODULE Module = GetModuleHandle(cWorkspaceLibraryName);
  // When the library is gone the handle is null and differs from the cached one, so the entry is
  // dropped too; keeping it would mean calling into unmapped code. Before the first load both
  // handles are null and the entry stays null.
  if (Module != CachedModule) {
    CachedModule = Module;
    CachedEntry = Module ? reinterpret_cast<TEntry>(GetProcAddress(Module, "SceneManager")) : nullptr;
  }
  if (CachedEntry) OleCheck(CachedEntry(Result.Put()));
  return Result;
}

ComPtr<IServerDocument> CreateNewDocumentFromDocumentKind(const AnsiString& DocumentKind) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  ComPtr<IClient> C = Client();
  if (!Workspace || !C) return {};
  WideString Path = OleCheck(&IWorkspace::DM_CreateNewDocument, Workspace, Utf8ToWide(DocumentKind));
  if (Path.empty()) return {};
  // The workspace answers with a path, not an object; the client turns that path into the open
  // document.
  return OleCheck(&IClient::GetDocumentByPath, C, Path);
}

namespace {

// The file names (without folder, folded) of every open document and of the documents of the
// workspace's free-documents project.
std::set<AnsiString> TakenNames() {
  // The set merges a document that is both open and in the free-documents project into one entry.
  std::set<AnsiString> Taken;
  if (ComPtr<IClient> C = Client()) {
    Integer Modules = OleCheck(&IClient::GetCount, C);
    for (Integer M = 0; M < Modules; ++M) {
      ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModule, C, M);
      if (!Module) continue;
      Integer Documents = OleCheck(&IServerModule::GetDocumentCount, Module);
      for (Integer D = 0; D < Documents; ++D)
        if (ComPtr<IServerDocument> Doc = OleCheck(&IServerModule::GetDocuments, Module, D))
          Taken.insert(UpperCase(ExtractFileName(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc)))));
    }
  }
  if (ComPtr<IWorkspace> Workspace = GetWorkspace())
    if (ComPtr<IProject> Free = OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace)) {
      Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, Free);
      for (Integer I = 0; I < Count; ++I)
        if (ComPtr<IDocument> Doc = OleCheck(&IProject::DM_LogicalDocuments, Free, I))
          Taken.insert(UpperCase(WideToUtf8(OleCheck(&IDocument::DM_FileName, Doc))));
    }
  return Taken;
}

}  // namespace

AnsiString NewFreeDocumentFileName(const AnsiString& ACaption, const AnsiString& AExtension) {
  std::set<AnsiString> Taken = TakenNames();
  // There are only so many documents: counting on finds a free name.
  for (Integer N = 1;; ++N) {
    // With "Sheet1.SchDoc" and "SHEET2.SCHDOC" taken, caption "Sheet" and extension "SchDoc" give
    // "Sheet3.SchDoc": the comparison folds case, the returned name keeps the caller's spelling.
    AnsiString Candidate = ACaption + IntToStr(N) + "." + AExtension;
    if (!Taken.contains(UpperCase(Candidate))) return Candidate;
  }
}

ComPtr<IServerDocument> CreateNewFreeDocumentFromDocumentKind(const AnsiString& DocumentKind, bool AShow) {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  ComPtr<IServerWindowKind> Kind = OleCheck(&IClient::GetWindowKindByName, C, Utf8ToWide(DocumentKind));
  if (!Kind) return {};
  ComPtr<IServerRecord> Record = OleCheck(&IServerWindowKind::GetServerRecord, Kind);
  if (!Record) return {};
  WideString ServerName = OleCheck(&IServerRecord::GetName, Record);
  // The server has to be started before its module is asked for by name, because a server that is
  // not running has no module to answer with.
  OleCheck(&IClient::StartServer, C, ServerName);
  ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModuleByName, C, ServerName);
  if (!Module) return {};
  AnsiString FileName = NewFreeDocumentFileName(WideToUtf8(OleCheck(&IServerWindowKind::GetNewWindowCaption, Kind)),
                                                WideToUtf8(OleCheck(&IServerWindowKind::GetNewWindowExtension, Kind)));
  ComPtr<IServerDocument> Document =
      OleCheck(&IServerModule::CreateDocument, Module, Utf8ToWide(DocumentKind), Utf8ToWide(FileName));
  if (!Document) return {};
  OleCheck(&IServerDocument::DoFileLoad, Document);
  if (AShow) OleCheck(&IClient::ShowDocument, C, Document.Get());
  return Document;
}

}  // namespace qw
