/*
 * Keeps the data modules of script projects loaded with their designers, in step with the
 * workspace. Notifications drive it: opening a project loads its data modules, closing releases
 * them, and a change of its documents is queued and handled later through a window message. Each
 * record lists the projects that use it and is removed with the last of them. A record has to be
 * added before LoadDataModule can find it.
 */
#include "module/DataModuleManager.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "components/designer/LiteDesigner.h"
#include "module/FormDesignerSupport.h"
#include "module/PascalCodeDesigners.h"
#include "module/ScriptingServices.h"
#include "platform/Messages.h"
#include "runtime/Dialogs.h"
#include "runtime/Windows.h"
#include "script-engine/core/Hub.h"
#include "script-engine/scripter/ScriptForms.h"
#include "ui/Forms.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

QW_CLASS_IMPL(EDataModuleError, "DataModuleManager")

namespace {

// Paths compare without regard to letter case. A string list honours dupIgnore only while sorted,
// so the unsorted pending list can hold the same project twice, one entry for each posted message.
std::unique_ptr<TStringList> NewPathList(bool Sorted) {
  auto L = std::make_unique<TStringList>();
  L->SetCaseSensitive(false);
  L->SetSorted(Sorted);
  L->SetDuplicates(dupIgnore);
  return L;
}

AnsiString FullPathOf(IDocument* Document) { return WideToUtf8(OleCheck(&IDocument::DM_FullPath, Document)); }

AnsiString ProjectPathOf(IProject* Project) { return WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Project)); }

/// Calls Visit with the full path of each of the project's logical documents, in order.
template <class F>
void ForEachDocumentPath(IProject* Project, F Visit) {
  // The count is read once, so Visit must not add or remove documents of the project.
  const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, Project);
  for (Integer I = 0; I < Count; ++I)
    if (ComPtr<IDocument> D = OleCheck(&IProject::DM_LogicalDocuments, Project, I)) Visit(FullPathOf(D.Get()));
}

bool IsScriptProjectPath(const WideString& Path) {
  ComPtr<IClient> C = Client();
  return C && WideSameText(OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path), u"SCRIPTPROJECT");
}

/// The script project whose project file the notification's document is.
ComPtr<IProject> GetScriptProject(IDocumentNotification* Notification) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return {};
  ComPtr<IServerDocument> Document = OleCheck(&IDocumentNotification::GetServerDocument, Notification);
  if (!Document) return {};
  ComPtr<IProject> Project =
      OleCheck(&IWorkspace::DM_GetProjectFromPath, Workspace, OleCheck(&IServerDocument::GetFileName, Document));
  if (!Project || !IsScriptProjectPath(OleCheck(&IProject::DM_ProjectFullPath, Project))) return {};
  return Project;
}

}  // namespace

AnsiString MakeDataModuleName(const AnsiString& FileName, const AnsiString& Prefix) {
  // Only digits at the end of the name count. "Unit12.pas" becomes "Unit12", Start stops at 4 and
  // the prefix "DataModule" gives "DataModule12"; "Main.pas" has no digits and gives
  // "DataModule1".
  const AnsiString Base = ChangeFileExt(FileName, "");
  size_t Start = Base.size();
  while (Start > 0 && Base[Start - 1] >= '0' && Base[Start - 1] <= '9') --Start;
  const AnsiString Digits = Base.substr(Start);
  return Prefix + (Digits.empty() ? AnsiString("1") : Digits);
}

bool IsDataModuleUnit(const AnsiString& UnitFileName) {
  const AnsiString FormFile = GetFormFileOfUnit(UnitFileName);
  if (FormFile.empty() || !FileExists(FormFile)) return false;
  TMemoryStream Stream;
  ReadFormFile(FormFile, Stream);
  // A form text that does not read is no data module's: the unit opens as a form's, whose load
  // says what is wrong with the file and never writes it.
  try {
    return IsEmptyFormStream(Stream);
  } catch (const EParserError&) {
    return false;
  } catch (const EFilerError&) {
    return false;
  }
}

// --- Records -------------------------------------------------------------------------------------

QW_CLASS_IMPL(TDataModuleDocumentData, "DataModuleManager")

TDataModuleDocumentData::TDataModuleDocumentData(const AnsiString& AFileName) : FileName(AFileName) {
  // The designer edits the unit's code through its language's code designer; a language without
  // one cannot have its data modules designed.
  TClass DesignerClass = FindCodeDesignerClass(ExtractFileExt(AFileName));
  // Thrown from the constructor, so AddData stores no record for such a unit.
  if (!DesignerClass)
    throw EDataModuleError("Cannot open the data module " + ExtractFileName(AFileName) +
                           ": no code designer is registered for \"" + ExtractFileExt(AFileName) + "\" files.");
  FCodeDesigner.reset(static_cast<TCodeDesigner*>(CreateComponent(DesignerClass, nullptr)));
  // Made without an owner and held by a plain pointer, so the destructor has to free it.
  FDataModule = new TDataModule(nullptr, 0);
  FDataModule->DesignSize = TPoint{400, 200};
  FLiteDesigner = std::make_unique<TDCLiteDesigner>(nullptr);
  FLiteDesigner->SetDesignedComponent(FDataModule);
  FCodeLink = std::make_unique<TCodeDesignerLink>(FCodeDesigner.get());
  FLiteDesigner->SetCodeDesigner(FCodeLink.get());
  FProjects = NewPathList(true);
}

TDataModuleDocumentData::~TDataModuleDocumentData() {
  FProjects.reset();
  // The designer lets go of the code link first and is destroyed before the data module it
  // designs, which goes last.
  FLiteDesigner->SetCodeDesigner(nullptr);
  FLiteDesigner.reset();
  FCodeDesigner.reset();
  Free(FDataModule);
}

void TDataModuleDocumentData::AddProject(const AnsiString& Path) { FProjects->Add(Path); }

void TDataModuleDocumentData::RemoveProject(const AnsiString& Path) {
  const Integer Index = FProjects->IndexOf(Path);
  if (Index >= 0) FProjects->Delete(Index);
}

bool TDataModuleDocumentData::HasProjects() const { return FProjects->Count() > 0; }

void TDataModuleDocumentData::Load(bool FromFile) {
  // A unit shared by two projects is loaded once; a second load would replace the design in
  // memory. The flag is set only at the end, so a load that throws can be tried again.
  if (FLoaded) return;
  const AnsiString FormFile = GetFormFileOfUnit(FileName);
  // The form file's bytes as they are: text and binary form streams alike.
  TMemoryStream Form;
  if (FromFile) ReadFormFile(FormFile, Form);
  // Covers both a new module, for which no file is read, and a form file without content: the
  // module gets a name made from the file's.
  if (Form.Size() == 0) {
    FDataModule->SetName(MakeDataModuleName(FormFile.empty() ? FileName : FormFile, "DataModule"));
    TDelphiCodeDesigner::DefaultAncestorClassName = "TDataModule";
  } else {
    // The name comes from the form stream here, not from the file name.
    FDataModule->SetName(FLiteDesigner->LoadFromStream(Form));
  }
  FLoaded = true;
}

// --- Manager -------------------------------------------------------------------------------------

QW_CLASS_IMPL(TDataModuleManager, "DataModuleManager")

TDataModuleManager::TDataModuleManager()
    : FWindow(std::make_unique<TCustomWndProcObject>()), FPendingProjects(NewPathList(false)) {
  FWindow->OnMessage = [this](TMessage& M, bool& Handled) { WndProc(M, Handled); };
}

TDataModuleManager::~TDataModuleManager() {
  FPendingProjects.reset();
  // With the window gone, no queued message can arrive while the records are being freed.
  FWindow.reset();
  FItems.clear();
}

HWND TDataModuleManager::WindowHandle() const { return FWindow->Handle; }

// Ignores letter case and answers null for an unknown file. The pointer stays good when the list
// grows, because the list holds owning pointers and not the records themselves, but not after
// DropProject removes the record.
TDataModuleDocumentData* TDataModuleManager::FindData(const AnsiString& FileName) const {
  for (const auto& R : FItems)
    if (SameText(R->FileName, FileName)) return R.get();
  return nullptr;
}

std::vector<TDataModuleDocumentData*> TDataModuleManager::GetProjectData(IProject* Project) const {
  std::vector<TDataModuleDocumentData*> Found;
  ForEachDocumentPath(Project, [&](const AnsiString& Path) {
    if (TDataModuleDocumentData* R = FindData(Path)) Found.push_back(R);
  });
  return Found;
}

TDataModuleDocumentData* TDataModuleManager::AddData(const AnsiString& FileName, const AnsiString& ProjectPath,
                                                     bool OnlyDataModules) {
  TDataModuleDocumentData* R = FindData(FileName);
  // The form file is examined only when there is no record yet. The result is null when the unit
  // is no data module, so callers have to check it.
  if (!R && (!OnlyDataModules || IsDataModuleUnit(FileName))) {
    FItems.push_back(std::make_unique<TDataModuleDocumentData>(FileName));
    R = FItems.back().get();
  }
  if (R) R->AddProject(ProjectPath);
  return R;
}

void TDataModuleManager::LoadDataModule(const AnsiString& FileName, bool FromFile) {
  if (TDataModuleDocumentData* R = FindData(FileName)) R->Load(FromFile);
}

void TDataModuleManager::ScanScriptProjects() {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return;
  ComPtr<IProject> Free = OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace);
  const Integer Count = OleCheck(&IWorkspace::DM_ProjectCount, Workspace);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IProject> Project = OleCheck(&IWorkspace::DM_Projects, Workspace, I);
    // The project of free documents is left out, as are projects of other kinds.
    if (Project && Project != Free && IsScriptProjectPath(OleCheck(&IProject::DM_ProjectFullPath, Project)))
      LoadProject(Project.Get());
  }
}

void TDataModuleManager::LoadProject(IProject* Project) {
  // Can be repeated for a project already loaded: AddData finds the existing record, its project
  // list ignores the duplicate and Load returns at once. SyncProject depends on this.
  const AnsiString P = ProjectPathOf(Project);
  ForEachDocumentPath(Project, [&](const AnsiString& Path) {
    // One unit that cannot be taken (no code designer for its language, a form file that does
    // not read) must not keep the project's other data modules out.
    try {
      if (TDataModuleDocumentData* R = AddData(Path, P, true)) R->Load(true);
    } catch (const Exception& E) {
      ShowError(E.Message);
    }
  });
}

void TDataModuleManager::HandleNotification(INotification* Notification) {
  ComPtr<IDocumentNotification> Doc;
  if (Supports(Notification, Doc)) {
    // Once shutdown has begun, document notifications no longer change the records; they stay
    // until the manager itself goes.
    if (FShuttingDown) return;
    switch (OleCheck(&IDocumentNotification::GetCode, Doc)) {
      case cDocumentOpening:
        if (ComPtr<IProject> Project = GetScriptProject(Doc.Get())) LoadProject(Project.Get());
        break;
      case cDocumentNameChanging: {
        TDataModuleDocumentData* R = FindData(WideToUtf8(OleCheck(&IDocumentNotification::GetOldFileName, Doc)));
        ComPtr<IServerDocument> Document = OleCheck(&IDocumentNotification::GetServerDocument, Doc);
        // The record is found by its old name and renamed in place, so the loaded module and its
        // designer are kept.
        if (R && Document) R->FileName = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document));
        break;
      }
      case cDocumentProjectChanged:
        if (ComPtr<IProject> Project = GetScriptProject(Doc.Get())) {
          // The project's pointer only identifies the entry when the message comes back; the
          // project itself is looked up again by path.
          FPendingProjects->AddObject(ProjectPathOf(Project.Get()), reinterpret_cast<TObject*>(Project.Get()));
          // Posted, not called, so the synchronising runs after this notification has returned.
          PostMessage(FWindow->Handle, WM_USER, 0, LPARAM(Project.Get()));
        }
        break;
      case cProjectClosing:
        if (ComPtr<IProject> Project = GetScriptProject(Doc.Get())) ReleaseProject(Project.Get());
        break;
      default: break;
    }
    return;
  }
  ComPtr<IViewNotification> View;
  if (Supports(Notification, View) && OleCheck(&IViewNotification::GetCode, View) == cApplicationShutdownStarted)
    FShuttingDown = true;
}

void TDataModuleManager::WndProc(TMessage& Message, bool& Handled) {
  // Other messages leave Handled as it was.
  if (Message.Msg != WM_USER) return;
  Handled = true;
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return;
  // The pointer is only compared, never followed, since the project may have gone in the meantime.
  const Integer Index = FPendingProjects->IndexOfObject(reinterpret_cast<const TObject*>(Message.LParam));
  if (Index < 0) return;
  const AnsiString Path = FPendingProjects->Strings(Index);
  // Taken off before the work starts, so an error below cannot leave the entry behind. A project
  // queued twice is simply synchronised twice.
  FPendingProjects->Delete(Index);
  try {
    // Null if the project is no longer open, and then nothing is done.
    if (ComPtr<IProject> Project = OleCheck(&IWorkspace::DM_GetProjectFromPath, Workspace, Utf8ToWide(Path)))
      SyncProject(Project.Get());
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

void TDataModuleManager::DropProject(const AnsiString& Path, const TStringList* Keep) {
  for (size_t I = FItems.size(); I-- > 0;) {
    TDataModuleDocumentData* R = FItems[I].get();
    // Records named in Keep are left untouched; a null Keep spares none. The cast is there because
    // IndexOf is not const.
    if (Keep && const_cast<TStringList*>(Keep)->IndexOf(R->FileName) >= 0) continue;
    R->RemoveProject(Path);
    // A record that another project still uses stays.
    if (!R->HasProjects()) FItems.erase(FItems.begin() + std::ptrdiff_t(I));
  }
}

void TDataModuleManager::SyncProject(IProject* Project) {
  const AnsiString P = ProjectPathOf(Project);
  std::unique_ptr<TStringList> Names = NewPathList(true);
  ForEachDocumentPath(Project, [&](const AnsiString& Path) { Names->Add(Path); });
  // Records of documents no longer in the project go first, then LoadProject adds the new ones.
  // Those in both keep their loaded modules, with any changes made in the designer.
  DropProject(P, Names.get());
  LoadProject(Project);
}

void TDataModuleManager::ReleaseProject(IProject* Project) { DropProject(ProjectPathOf(Project), nullptr); }

}  // namespace qw
