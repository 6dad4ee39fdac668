/*
 * Turns notifications about documents and modules into additions to and removals from the global
 * cross-info. A notification whose file is a project's path acts on that project's units, else on
 * the one file. ProjectPath, written while a project is registered, is the link by which its units
 * are found again for removal. Removal passes through UnregisterUnit, whose flags let a caller
 * skip a check it has settled or that would get in its way.
 */
#include "module/UniTextModule.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/CrossInfoClasses.h"
#include "editor/GlobalCrossInfo.h"
#include "module/ScriptModule.idl.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;
using crossinfo::GetGlobalCrossInfo;
using crossinfo::TCrossInfo;
using crossinfo::TUnit;

QW_CLASS_IMPL(TUniTextModule, "UniTextModule")

namespace {

ComPtr<IProject> ProjectAt(IWorkspace* Workspace, const WideString& FileName) {
  return OleCheck(&IWorkspace::DM_GetProjectFromPath, Workspace, FileName);
}

}  // namespace

void TUniTextModule::RegisterUnit(const AnsiString& FileName) {
  crossinfo::TGlobalCrossInfo* Global = GetGlobalCrossInfo();
  TCrossInfo* Info = Global->FindCrossInfo(FileName);
  // A known unit is not parsed again, and a file without a cross-info is passed over before
  // anything is added.
  if (!Info || Info->FindUnit(FileName)) return;
  Global->AddUnit(FileName);
  Global->ParseNow(FileName);
}

void TUniTextModule::RegisterProjectUnits(IProject* Project) {
  if (!Project) return;
  const WideString P = OleCheck(&IProject::DM_ProjectFullPath, Project);
  const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, Project);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IDocument> Document = OleCheck(&IProject::DM_LogicalDocuments, Project, I);
    if (!Document) continue;
    const AnsiString Path = WideToUtf8(OleCheck(&IDocument::DM_FullPath, Document));
    TCrossInfo* Info = GetGlobalCrossInfo()->FindCrossInfo(Path);
    if (!Info) continue;
    RegisterUnit(Path);
    // Also reached when the unit was known before, so a file first opened alone is tied to the
    // project from now on. The lookup is repeated because RegisterUnit returns nothing and may not
    // have added the unit.
    if (TUnit* U = Info->FindUnit(Path)) U->ProjectPath = P;
  }
}

AnsiString TUniTextModule::GetProjectOfDocument(const AnsiString& FileName) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return {};
  ComPtr<IDocument> Document = OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Utf8ToWide(FileName));
  ComPtr<IProject> Project = Document ? OleCheck(&IDocument::DM_Project, Document) : nullptr;
  return Project ? WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Project)) : AnsiString();
}

void TUniTextModule::UnregisterUnit(const AnsiString& FileName, Integer Flags) {
  if (!(Flags & uuIgnoreProject)) {
    const AnsiString Project = GetProjectOfDocument(FileName);
    if (!Project.empty()) {
      ComPtr<IWorkspace> Workspace = GetWorkspace();
      ComPtr<IProject> Free = Workspace ? OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace) : nullptr;
      // Loose documents sit in the workspace's free-documents project, which does not count as an
      // owner. Without such a project FreePath is empty, differs from Project, and the unit stays.
      const AnsiString FreePath = Free ? WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Free)) : AnsiString();
      if (!SameText(Project, FreePath)) return;  // it belongs to a real project
    }
  }
  // Without a client there is nobody to ask, and the unit is removed.
  if (!(Flags & uuIgnoreOpen) && FClient && OleCheck(&IClient::GetDocumentByPath, FClient, Utf8ToWide(FileName)))
    return;
  GetGlobalCrossInfo()->RemoveUnit(FileName);
}

void TUniTextModule::UnregisterProjectUnits(IProject* Project) {
  if (!Project) return;
  const WideString P = OleCheck(&IProject::DM_ProjectFullPath, Project);
  crossinfo::TGlobalCrossInfo* Global = GetGlobalCrossInfo();
  for (Integer I = 0; I < Global->GetCrossInfoCount(); ++I) {
    TCrossInfo* Info = Global->GetCrossInfo(I);
    // Downwards, so a removal does not shift units still to be visited. With 5 units, if J = 4
    // removes two, 3 remain: J = 3 is skipped and the walk goes on at 2.
    for (Integer J = Info->GetUnitCount() - 1; J >= 0; --J) {
      if (J >= Info->GetUnitCount()) continue;  // an earlier removal took more than one
      TUnit* U = Info->GetUnit(J);
      if (WideSameText(U->ProjectPath, P)) UnregisterUnit(U->FileName(), uuIgnoreProject);
    }
  }
}

HRESULT TUniTextModule::ReceiveNotification(INotification* ANotification) {
  return SafeCall([&] {
    OleCheck(TAbstractTextModule::ReceiveNotification(ANotification));
    HandleCodeInsightNotification(ANotification);
  });
}

void TUniTextModule::HandleCodeInsightNotification(INotification* ANotification) {
  ComPtr<IDocumentNotification> Doc;
  if (Supports(ANotification, Doc)) {
    ComPtr<IServerDocument> Document = OleCheck(&IDocumentNotification::GetServerDocument, Doc);
    if (!Document) return;
    const WideString File = OleCheck(&IServerDocument::GetFileName, Document);
    ComPtr<IWorkspace> Workspace = GetWorkspace();
    switch (OleCheck(&IDocumentNotification::GetCode, Doc)) {
      case cDocumentOpening:
        if (ComPtr<IProject> Project = Workspace ? ProjectAt(Workspace.Get(), File) : nullptr)
          RegisterProjectUnits(Project.Get());
        else RegisterUnit(WideToUtf8(File));
        break;
      case cDocumentNameChanging: {
        ComPtr<ScriptModule::IScriptTextDocument> Text;
        if (Supports(Document, Text))
          OleCheck(Text->FileRenamed(OleCheck(&IDocumentNotification::GetOldFileName, Doc), File));
        break;
      }
      case cDocumentBeforeClose:
        if (!Workspace) break;
        // The host may still find the closing document open, so the single file is removed with
        // uuIgnoreOpen; otherwise that check could keep it.
        if (ComPtr<IProject> Project = ProjectAt(Workspace.Get(), File)) UnregisterProjectUnits(Project.Get());
        else UnregisterUnit(WideToUtf8(File), uuIgnoreOpen);
        break;
      case cDocumentProjectChanged:
        if (ComPtr<IProject> Project = Workspace ? ProjectAt(Workspace.Get(), File) : nullptr) {
          // Removing first drops closed units that left the project; those still in it are added
          // again just after, and parsed anew if they had been removed.
          UnregisterProjectUnits(Project.Get());
          RegisterProjectUnits(Project.Get());
        }
        break;
      default: break;
    }
    return;
  }
  ComPtr<IModuleNotification> Module;
  // Only this module's own loading counts: it picks up the projects already in the workspace at
  // that moment.
  if (Supports(ANotification, Module) && OleCheck(&IModuleNotification::GetCode, Module) == cModuleLoaded &&
      SameText(WideToUtf8(OleCheck(&IModuleNotification::GetModuleName, Module)), ModuleName())) {
    ComPtr<IWorkspace> Workspace = GetWorkspace();
    if (!Workspace) return;
    const Integer Count = OleCheck(&IWorkspace::DM_ProjectCount, Workspace);
    for (Integer I = 0; I < Count; ++I) RegisterProjectUnits(OleCheck(&IWorkspace::DM_Projects, Workspace, I).Get());
  }
}

}  // namespace qw
