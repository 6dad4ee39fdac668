/*
 * Runs the script editor's server module: it sets up the debugger helper, the data-module manager
 * and the docked panels, and turns document kinds or file names into document objects. Two tables
 * drive the document side: one maps a kind to its class, server kind, open key and factory, the
 * other maps a row number to a kind that can be created new. A request enters through NewDocument,
 * which either opens an existing file by extension and form type or makes a fresh document under
 * an unused name. The helpers exist from Started until destruction, so code reachable outside that
 * span tests them for null.
 */
#include "module/QuillworkModule.h"

#include <cstdlib>
#include <cstring>

#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "module/DataModuleManager.h"
#include "module/DebugDialogs.h"
#include "module/ComponentPalette.h"
#include "module/DebugPanels.h"
#include "module/InspectForm.h"
#include "module/NewProjectTypeDialog.h"
#include "module/ScriptCommands.h"
#include "module/FormDocuments.h"
#include "module/ScriptDocuments.h"
#include "module/ScriptingServices.h"
#include "server/ServerImplementation_Views.h"
#include "host-contract/Workspace.h"
#include "runtime/Dialogs.h"
#include "script-engine/scripter/ScriptForms.h"
#include "server/FileOwnership.h"
#include "ui/HeadlessDialogs.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

QW_CLASS_IMPL(TQuillworkModule, "QuillworkModule")

namespace {

// Kept at file level so the free function WatchListForm() can reach the panel without a module. It
// is null before the panels are created and again after the module is destroyed.
TWatchForm* GWatchListForm = nullptr;

// Gives each document class a factory with one common signature, so that a table row can hold it
// as a plain function pointer.
template <class T>
ComPtr<IServerDocument> MakeDocument(IServerModule* Module, const AnsiString& ServerKind, const AnsiString& FileName) {
  return ComPtr<IServerDocument>(
      static_cast<TServerDocument*>(TServerDocument::New<T>(Module, ServerKind, FileName).Get()));
}

// Stores the addresses of StaticClass and of the factory without calling either, so a row can be
// built as a constant. The class is asked for when a lookup needs it.
template <class T>
constexpr TScriptKind Kind(const char* DocumentKind, const char* ServerKind, const char* OpenKey) {
  return {DocumentKind, &T::StaticClass, ServerKind, OpenKey, &MakeDocument<T>};
}

// Ignores case and returns null for an unknown kind, which each caller has to handle.
const TScriptKind* FindKind(std::string_view DocumentKind) {
  for (const TScriptKind& K : cScriptKinds)
    if (SameText(K.DocumentKind, DocumentKind)) return &K;
  return nullptr;
}

}  // namespace

// Document kinds and open keys are both unique here, which matters because lookups stop at the
// first match. Server kinds repeat: the unit, form and data-module rows of one language share
// theirs. An open key is the extension, "|" and Unit, Form or DM, and must keep the spelling
// OpenDocumentFile builds.
const TScriptKind cScriptKinds[13] = {
    Kind<TDSScriptDocument>("QUILLWORKDSUNIT", "QUILLWORKDS", ".pas|Unit"),
    Kind<TDSScriptFormDocument>("QUILLWORKDSFORM", "QUILLWORKDS", ".pas|Form"),
    Kind<TDSScriptDMDocument>("QUILLWORKDSDATAMODULE", "QUILLWORKDS", ".pas|DM"),
    Kind<TVBSScriptDocument>("QUILLWORKVBSUNIT", "QUILLWORKVBS", ".vbs|Unit"),
    Kind<TVBSScriptFormDocument>("QUILLWORKVBSFORM", "QUILLWORKVBS", ".vbs|Form"),
    Kind<TVBSScriptDMDocument>("QUILLWORKVBSDATAMODULE", "QUILLWORKVBS", ".vbs|DM"),
    Kind<TJSScriptDocument>("QUILLWORKJSUNIT", "QUILLWORKJS", ".js|Unit"),
    Kind<TJSScriptFormDocument>("QUILLWORKJSFORM", "QUILLWORKJS", ".js|Form"),
    Kind<TJSScriptDMDocument>("QUILLWORKJSDATAMODULE", "QUILLWORKJS", ".js|DM"),
    Kind<TBasScriptDocument>("QUILLWORKBAS", "QUILLWORKBAS", ".bas|Unit"),
    Kind<TScriptDocument>("QUILLWORKTCL", "QUILLWORKTCL", ".tcl|Unit"),
    Kind<TInstrumentScriptDocument>("QUILLWORKINSTRUMENT", "QUILLWORKINSTRUMENT", ".Instrument|Unit"),
    Kind<TDSScriptDocument>("QUILLWORKINCLUDE", "QUILLWORKINCLUDE", ".inc|Unit"),
};

// The chooser's answer is used directly as an index into this table, so reordering rows changes
// what each answer creates. Row 0 is a blank that stands for "nothing chosen".
const TNewScriptKind cNewScriptKinds[13] = {
    {"", ""},
    {"QUILLWORKBAS", ".bas"},
    {"QUILLWORKTCL", ".tcl"},
    {"QUILLWORKDSUNIT", ".pas"},
    {"QUILLWORKDSFORM", ".pas"},
    {"QUILLWORKDSDATAMODULE", ".pas"},
    {"QUILLWORKVBSUNIT", ".vbs"},
    {"QUILLWORKVBSFORM", ".vbs"},
    {"QUILLWORKVBSDATAMODULE", ".vbs"},
    {"QUILLWORKJSUNIT", ".js"},
    {"QUILLWORKJSFORM", ".js"},
    {"QUILLWORKJSDATAMODULE", ".js"},
    {"QUILLWORKINCLUDE", ".inc"},
};

TWatchForm* WatchListForm() { return GWatchListForm; }

// The chooser is a replaceable member; when it is unset, an unknown kind simply yields no
// document.
TQuillworkModule::TQuillworkModule(IClient* AClient)
    : TUniTextModule(AClient, "Quillwork"), ChooseNewDocumentKind(&AskNewProjectType) {}

TQuillworkModule::~TQuillworkModule() {
  // Dialogs are switched back only if this module switched them off in Started.
  if (FHeadlessDialogs) SetHeadlessDialogs(false);
  // The panel forms belong to their views, which the host and the server module release.
  FCallStackForm = nullptr;
  GWatchListForm = nullptr;
  FDataModuleManager.reset();
  FDebuggerUI.reset();
}

void TQuillworkModule::Started() {
  TUniTextModule::Started();
  // A host without a display has no one to answer a dialog: each takes its safe answer and says
  // so in the messages panel (and on standard error), where the host sees that the run failed.
  const char* Headless = std::getenv("QUILLWORK_HEADLESS");
  const char* Display = std::getenv("DISPLAY");
  // Headless mode needs exactly "1" in the first variable, or a DISPLAY that is unset or empty.
  // With QUILLWORK_HEADLESS=0 and DISPLAY=:0 dialogs stay on; with 1 they are off even on a
  // display.
  if ((Headless && std::strcmp(Headless, "1") == 0) || !Display || !*Display) {
    FHeadlessDialogs = true;
    SetHeadlessDialogs(true, [](const AnsiString& Line) { AddDocumentMessage("[No Display]", Line, "", 3); });
  }
  FDebuggerUI = std::make_unique<TDebuggerUIHelper>(static_cast<IServerModule*>(this));
  FDataModuleManager = std::make_unique<TDataModuleManager>();
  RegisterScriptDebuggerCommands(*CommandLauncher());
  CreateDebugPanels();
  AddPanel("QuillworkComponentPalette", new TForm_ComponentPalette(nullptr));
  AddPanel("QuillworkObjectInspector", new TInspectForm(nullptr));
  FDataModuleManager->ScanScriptProjects();
}

void TQuillworkModule::CreateDebugPanels() {
  FCallStackForm = new TForm_CallStack(nullptr);
  GWatchListForm = new TWatchForm(nullptr);
  auto* BreakPoints = new TfrmQuillworkBreakPoints(nullptr);
  AddPanel("QuillworkBreakPoints", BreakPoints);
  AddPanel("QuillworkCallStack", FCallStackForm);
  AddPanel("QuillworkWatchList", GWatchListForm);
}

// Registers the view with this module first and then with the client, if there is one. A failing
// call raises through OleCheck, so later panels are not added.
ComPtr<IServerView> TQuillworkModule::AddPanel(const AnsiString& ViewName, TCustomForm* PanelForm) {
  ComPtr<IServerView> View(static_cast<IServerView*>(new TServerPanelView(ViewName, PanelForm)));
  OleCheck(AddServerView(View.Get()));
  if (FClient) OleCheck(FClient->AddServerView(View.Get()));
  return View;
}

void* TQuillworkModule::InterfaceOf(const GUID& IID) {
  // The debugger interface is answered by the helper object, not by the module, and is null while
  // the helper does not exist.
  if (IID == IScriptDebuggerUI::IID) return FDebuggerUI ? static_cast<IScriptDebuggerUI*>(FDebuggerUI.get()) : nullptr;
  if (void* Found = detail::FindInterface<ScriptModule::IObjectInspectorAccess, ScriptModule::IOpenFormTexts,
                                             IScriptModuleServices>(this, IID))
    return Found;
  return TUniTextModule::InterfaceOf(IID);
}

HRESULT TQuillworkModule::ReceiveNotification(INotification* ANotification) {
  return SafeCall([&] {
    // The base class goes first; if it fails, the exception skips the steps below and SafeCall
    // reports the failure to the caller.
    OleCheck(TUniTextModule::ReceiveNotification(ANotification));
    ComPtr<IDocumentNotification> Doc;
    if (FDebuggerUI && Supports(ANotification, Doc) &&
        OleCheck(&IDocumentNotification::GetCode, Doc) == cDocumentNameChanging) {
      // The old name comes from the notification and the other one from the document itself.
      ComPtr<IServerDocument> Document = OleCheck(&IDocumentNotification::GetServerDocument, Doc);
      if (Document)
        FDebuggerUI->RenameFile(WideToUtf8(OleCheck(&IDocumentNotification::GetOldFileName, Doc)),
                                WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document)));
    }
    if (FDataModuleManager) FDataModuleManager->HandleNotification(ANotification);
  });
}

HRESULT TQuillworkModule::GetOpenFormText(const WideString& AFormFileName, WideString& AText, LongBool* Result) {
  return SafeCall([&] {
    // True is returned as -1, the usual LongBool value, and the text is emptied when no form is
    // found.
    AnsiString Text;
    *Result = FindOpenFormText(this, WideToUtf8(AFormFileName), Text) ? -1 : 0;
    AText = *Result ? Utf8ToWide(Text) : WideString();
  });
}

HRESULT TQuillworkModule::ShowObjectInspector() {
  // The name must match the one given to AddPanel in Started.
  return SafeCall([&] { ShowModulePanel(u"QuillworkObjectInspector"); });
}

void TQuillworkModule::RefreshDebugPanels() {
  if (FCallStackForm) FCallStackForm->RefreshCallStack();
  if (GWatchListForm) GWatchListForm->RefreshValues();
  // The evaluate window is closed once the debugger is idle, while the other panels are just
  // refreshed.
  if (ScriptDebuggerState() == cDebuggerIdle) CloseEvaluateForm();
  for (Integer I = 0, N = OleCheck(&IServerModule::GetDocumentCount, this); I < N; ++I)
    if (auto* Document = dynamic_cast<TScriptDocument*>(OleCheck(&IServerModule::GetDocuments, this, I).Get()))
      Document->SyncDebuggerState();
}

// -- Document kinds -------------------------------------------------------------------------------

TClass TQuillworkModule::GetDocumentClass(std::string_view Kind) {
  const TScriptKind* K = FindKind(Kind);
  // Unknown kinds fall back to the plain script document class, whereas GetServerKind answers them
  // with an empty string.
  return K ? K->DocumentClass() : TScriptDocument::StaticClass();
}

AnsiString TQuillworkModule::GetServerKind(std::string_view Kind) {
  const TScriptKind* K = FindKind(Kind);
  return K ? AnsiString(K->ServerKind) : AnsiString();
}

// Compares names without extension and without regard to case, so an open Quillwork1.pas also
// blocks Quillwork1.vbs. Files that merely lie on disk are not considered.
bool TQuillworkModule::IsDocumentBaseNameUsed(const AnsiString& Name) {
  // An open document counts whether a project lists it or not (a new one is in none).
  for (const ComPtr<IServerDocument>& Document : FDocuments)
    if (SameText(ChangeFileExt(ExtractFileName(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document))), ""), Name))
      return true;
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return false;
  for (Integer P = 0, PC = OleCheck(&IWorkspace::DM_ProjectCount, Workspace); P < PC; ++P) {
    ComPtr<IProject> Project = OleCheck(&IWorkspace::DM_Projects, Workspace, P);
    if (!Project) continue;
    for (Integer D = 0, DC = OleCheck(&IProject::DM_LogicalDocumentCount, Project); D < DC; ++D) {
      ComPtr<IDocument> Document = OleCheck(&IProject::DM_LogicalDocuments, Project, D);
      if (Document && SameText(ChangeFileExt(WideToUtf8(OleCheck(&IDocument::DM_FileName, Document)), ""), Name))
        return true;
    }
  }
  return false;
}

AnsiString TQuillworkModule::MakeNewDocumentName(const AnsiString& Base, const AnsiString& Extension) {
  // Takes the lowest free number: with Quillwork1.pas and Quillwork2.js open, a new .bas document
  // becomes Quillwork3.bas.
  for (Integer N = 1;; ++N) {
    AnsiString Name = Base + IntToStr(N);
    if (!IsDocumentBaseNameUsed(Name)) return Name + Extension;
  }
}

bool TQuillworkModule::IsNewDocumentName(const AnsiString& FileName) {
  // A name without a path counts as new even if such a file exists in the current directory.
  return ExtractFilePath(FileName).empty() || !FileExists(FileName);
}

void TQuillworkModule::NewDocument(const WideString& AKind, const WideString& AFileName,
                                   ComPtr<IServerDocument>& ADocument) {
  try {
    const AnsiString FileName = WideToUtf8(AFileName);
    ADocument = IsNewDocumentName(FileName) ? NewDocumentOfKind(WideToUtf8(AKind)) : OpenDocumentFile(FileName);
  } catch (const Exception& E) {
    // On an exception the caller gets null and the user sees the message. Null without a message
    // means that no kind matched or nothing was chosen.
    ADocument = nullptr;
    ShowError(E.Message);
  }
}

ComPtr<IServerDocument> TQuillworkModule::NewDocumentOfKind(const AnsiString& Kind) {
  // This kind has no row in the table of new documents; returning here keeps the chooser from
  // appearing for it.
  if (SameText(Kind, "QUILLWORKINSTRUMENT")) return nullptr;
  Integer Row = 0;
  // Starts at 1 because 0 means "not found yet"; the loop ends as soon as Row is set.
  for (Integer R = 1; R < Integer(std::size(cNewScriptKinds)) && !Row; ++R)
    if (SameText(cNewScriptKinds[R].DocumentKind, Kind)) Row = R;
  if (!Row && ChooseNewDocumentKind) Row = ChooseNewDocumentKind();
  // Also covers a chooser answer outside the table, so the indexing below stays in range.
  if (Row <= 0 || Row >= Integer(std::size(cNewScriptKinds))) return nullptr;
  const TScriptKind* K = FindKind(cNewScriptKinds[Row].DocumentKind);
  if (!K) return nullptr;
  return K->Make(this, K->ServerKind, MakeNewDocumentName("Quillwork", cNewScriptKinds[Row].Extension));
}

ComPtr<IServerDocument> TQuillworkModule::OpenDocumentFile(const AnsiString& FileName) {
  AnsiString SubKind = "Unit";
  const AnsiString FormFile = GetFormFileOfUnit(FileName);
  if (!FormFile.empty() && FileExists(FormFile)) {
    TMemoryStream Form;
    ReadFormFile(FormFile, Form);
    // A form text that does not read opens as a form's: its load says what is wrong with the
    // file, and the unit opens without it.
    SubKind = "Form";
    try {
      if (IsEmptyFormStream(Form)) SubKind = "DM";
    } catch (const EParserError&) {
    } catch (const EFilerError&) {
    }
  }
  // For example, a .pas file without a form file gives ".pas|Unit", one with a filled form
  // ".pas|Form", and one whose form stream is empty ".pas|DM". A key that no row has gives null.
  const AnsiString Key = ExtractFileExt(FileName) + "|" + SubKind;
  for (const TScriptKind& K : cScriptKinds)
    if (SameText(K.OpenKey, Key)) return K.Make(this, K.ServerKind, FileName);
  return nullptr;
}

}  // namespace qw
