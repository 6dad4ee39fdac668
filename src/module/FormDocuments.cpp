/*
 * Keeps a script unit and its form or data module together as one document with a Code page and a
 * Form page. The first LoadFile builds tabs, panel, root, code designer and designer, then fills
 * the root from the form file; SaveFile writes the unit and then the form. The base document fixes
 * these orders, while the form documents own their root and designer and the data-module documents
 * borrow theirs from the data-module manager. Two states run through it all: Loading mutes change
 * notices during reads and writes, and a non-empty FormLoadError keeps the Form page shut and the
 * form file unwritten.
 */
#include "module/FormDocuments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/Files.h"
#include "base/FormReadErrors.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectInspector.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"
#include "module/ComponentPalette.h"
#include "module/DataModuleManager.h"
#include "module/DesignRegistrations.h"
#include "module/FormDesignerSupport.h"
#include "module/MenuDesigner.h"
#include "module/PascalCodeDesigners.h"
#include "module/QuillworkModule.h"
#include "module/ScriptingServices.h"
#include "platform/Window.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "runtime/Param.h"
#include "host-contract/Workspace.h"
#include "instruments/DigitalIO.h"
#include "instruments/DigitalIOControls.h"
#include "server/FileOwnership.h"
#include "server/ModuleForms.h"
#include "runtime/Dialogs.h"
#include "controls/Split.h"
#include "script-engine/core/Hub.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/TabSet.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TScriptFormPanel, "FormDocuments")

void TScriptFormPanel::SetHosted(TWinControl* Value) {
  // The hosted window hangs on the panel's raw window handle, not in its list of controls. Passing
  // null only forgets it; the caller detaches the window itself, as the data-module document's
  // FreeDesigner does.
  FHosted = Value;
  if (FHosted) FHosted->SetParentWindow(Handle());
}

void TScriptFormPanel::CreateWnd() {
  TScrollBox::CreateWnd();
  // A window made anew takes the designed window with it.
  if (FHosted) FHosted->SetParentWindow(Handle());
}

// The base class gets the wheel first. After that the vertical bar scrolls, or the horizontal one
// when Shift is down or no vertical bar shows. With 3 wheel lines and an Increment of 8, a notch
// of 120 moves the bar by 120 * 3 * 8 / 120 = 24; multiplying before dividing keeps the
// part-notches of fine wheels, so a delta of 40 still moves it by 8.
bool TScriptFormPanel::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TScrollBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  TControlScrollBar* Bar = VertScrollBar();
  if (Shift.Contains(ssShift) || !Bar->IsScrollBarVisible()) Bar = HorzScrollBar();
  // With neither bar showing there is nothing to scroll, and the wheel is reported as not handled.
  if (!Bar->IsScrollBarVisible()) return false;
  // A notch moves as many of the bar's lines as a turn scrolls lines of text.
  Bar->SetPosition(Bar->Position() - WheelDelta * Mouse->WheelScrollLines() * Bar->Increment() / WHEEL_DELTA);
  return true;
}

// Left and Top are published through accessors that add the panel's scroll position, so that a
// form's place does not depend on how far the page happens to be scrolled.
QW_PUBLISHED(TScriptForm, "FormDocuments", Property("Left", &TScriptForm::DesignLeft, &TScriptForm::SetDesignLeft),
             Property("Top", &TScriptForm::DesignTop, &TScriptForm::SetDesignTop))
QW_CLASS_IMPL(TScriptDataModuleWrapper, "FormDocuments")
QW_CLASS_IMPL(TFormScriptEditor, "FormDocuments")
QW_CLASS_IMPL(TScriptDocumentWithDesignerView, "FormDocuments")
QW_CLASS_IMPL(TScriptDocumentWithDesigner, "FormDocuments")
QW_CLASS_IMPL(TScriptFormDocument, "FormDocuments")
QW_CLASS_IMPL(TScriptDataModuleDocument, "FormDocuments")
QW_CLASS_IMPL(TDSScriptFormDocument, "FormDocuments")
QW_CLASS_IMPL(TDSScriptDMDocument, "FormDocuments")
QW_CLASS_IMPL(TVBSScriptFormDocument, "FormDocuments")
QW_CLASS_IMPL(TVBSScriptDMDocument, "FormDocuments")
QW_CLASS_IMPL(TJSScriptFormDocument, "FormDocuments")
QW_CLASS_IMPL(TJSScriptDMDocument, "FormDocuments")

namespace {

// The index is the page number and the tab index alike: 0 for the code, 1 for the form. The names
// are also written into the view state, so renaming one makes states saved earlier open on the
// Code page.
const char* const cPageNames[2] = {"Code", "Form"};

/// The project of the file's workspace document; none for a free document.
ComPtr<RT_Workspace::IProject> GetProjectOfFile(const AnsiString& FileName) {
  using namespace RT_Workspace;
  // Each step runs only if the one before gave something, so a missing workspace, document or
  // project ends in null.
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  ComPtr<IDocument> Document =
      Workspace ? OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Utf8ToWide(FileName)) : nullptr;
  ComPtr<IProject> Project = Document ? OleCheck(&IDocument::DM_Project, Document) : nullptr;
  // Documents outside a project still report one, the shared project of free documents; it is
  // compared by pointer and counted as no project.
  ComPtr<IProject> Free = Project ? OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace) : nullptr;
  return Project && Project != Free ? Project : nullptr;
}

/// The data-module manager of the module that made the document.
TDataModuleManager* DataModulesOf(TServerDocument* Document) {
  // Null when the document has no module or the module does not offer the script services. The
  // callers differ on that: LinkDataModules skips its work, GetDataModuleData throws.
  ComPtr<IServerModule> Module;
  if (FAILED(Document->GetServerModule(Module.Put())) || !Module) return nullptr;
  ComPtr<ScriptModule::IScriptModuleServices> Services;
  return Supports(Module.Get(), Services) ? Services->GetDataModuleManager() : nullptr;
}

/// Moves From over To in one step (To replaced when it exists); false with errno set otherwise.
bool MoveReplacing(const AnsiString& From, const AnsiString& To) { return std::rename(From.c_str(), To.c_str()) == 0; }

}  // namespace

// --- The designed windows ------------------------------------------------------------------------

template <class TBase>
HRESULT TDesignedWindow<TBase>::GetDesignedFormDocument(IServerDocument** Result) {
  // The pointer leaves as a reference that the caller has to release; it is null once the document
  // has let go of the window.
  return SafeCall([&] {
    *Result = FormDocument ? ComPtr<IServerDocument>(static_cast<IServerDocument*>(static_cast<TServerDocument*>(FormDocument))).Detach()
                           : nullptr;
  });
}

template <class TBase>
HRESULT TDesignedWindow<TBase>::QueryInterface(const GUID& IID, void** Obj) {
  // No reference is counted here: the window's life is not governed by its interface pointers, so
  // a caller must not keep one longer than the window.
  if (IID == IInterface::IID || IID == IDesignedFormOwner::IID) {
    *Obj = static_cast<IDesignedFormOwner*>(this);
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

template <class TBase>
void* TDesignedWindow<TBase>::InterfaceOf(const GUID& IID) {
  if (IID == IDesignedFormOwner::IID) return static_cast<IDesignedFormOwner*>(this);
  return TBase::InterfaceOf(IID);
}

template <class TBase>
void TDesignedWindow<TBase>::MakeActiveReceiver() {
  // Leaves this window as the one receiver of its kind, so that a component picked in the palette
  // lands in the root activated last. The walk runs backwards because removing an entry shifts
  // those behind it, and the index is tested again in case the list has shrunk by more than one.
  TList* L = GetMessageReceivers();
  for (Integer I = L->Count() - 1; I >= 0; --I) {
    if (I >= L->Count()) continue;
    auto* O = static_cast<TObject*>(L->Get(I));
    auto* Same = dynamic_cast<TDesignedWindow<TBase>*>(O);
    if (O != this && Same) {
      // Cleared so that the other window's WM_DESTROY or destructor does not remove it from the
      // list a second time.
      Same->FRegistered = false;
      RemoveMessageReceiver(O);
    }
  }
  AddMessageReceiver(this);
  FRegistered = true;
}

template <class TBase>
void TDesignedWindow<TBase>::CreateParams(TCreateParams& Params) {
  TBase::CreateParams(Params);
  // FormPanel has to be set before the window is made: without it the window gets its ordinary
  // style instead of becoming a visible child of the panel.
  if (!FormPanel) return;
  Params.Style |= WS_CHILD | WS_VISIBLE;
  // A data module has no window of its own to design, so its wrapper loses caption and frame and
  // gets a sunken edge; a form keeps its caption and border as designed.
  if constexpr (std::is_base_of_v<TDCDataModuleWrapper, TBase>) {
    Params.Style &= ~(WS_CAPTION | WS_BORDER | WS_THICKFRAME);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

template <class TBase>
void TDesignedWindow<TBase>::CreateWnd() {
  TBase::CreateWnd();
  this->UpdateControlState();
}

template <class TBase>
void TDesignedWindow<TBase>::DefaultHandler(void* Message) {
  auto* M = static_cast<TMessage*>(Message);
  if (M->Msg == dmPaletteItemChosen && FormDocument) {
    // Only a double-click inserts; the chosen item is taken by this root.
    if (M->LParam & cPaletteDoubleClick) {
      // Clearing LParam in the sender's own message removes the double-click flag, so a receiver
      // that gets the same message later inserts nothing. It is done before the insertion, which
      // may itself set off further messages.
      M->LParam = 0;
      // WParam carries the address of the component's class name; it is used only within this
      // call.
      if (auto* Name = reinterpret_cast<const AnsiString*>(M->WParam); Name && FormDocument->Designer())
        FormDocument->Designer()->InsertComponent(*Name);
    }
    return;
  }
  // This is a test on a numeric range, so it depends on the order of the message constants. A
  // palette message that arrives while FormDocument is null is tested here too.
  if (M->Msg >= dmComponentChanged && M->Msg <= dmSelectionListChanged) return;  // other designer messages
  TBase::DefaultHandler(Message);
}

template <class TBase>
void TDesignedWindow<TBase>::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The designed window's keys are the host's shortcuts (the designer took its own).
      ForwardKeyToHost(Word(Message.WParam));
      // The key stops here: the designed form's own key handling does not see it, since the form
      // is being edited and not run.
      return;
    case WM_DESTROY:
      // The window leaves the receiver list as its handle goes, so that palette messages no longer
      // reach it. Clearing the flag keeps the destructor from removing it again.
      if (FRegistered) {
        RemoveMessageReceiver(this);
        FRegistered = false;
      }
      if (!FDestroying) {
        FDestroying = true;
        TScopeExit Done([&] { FDestroying = false; });
        TBase::WndProc(Message);
        return;
      }
      break;
  }
  TBase::WndProc(Message);
}

TScriptForm::TScriptForm(TComponent* AOwner) : TDesignedWindow<TForm>(AOwner, 0) {}

TScriptForm::~TScriptForm() {
  // Covers a form that is freed while still registered, with no WM_DESTROY having cleared the
  // flag.
  if (FRegistered) RemoveMessageReceiver(this);
}

TPoint TScriptForm::PageScroll() const {
  // Outside the panel there is no scrolling to make up for, and the offsets are zero.
  if (!FormPanel || Parent() != FormPanel) return {};
  return {FormPanel->HorzScrollBar()->Position(), FormPanel->VertScrollBar()->Position()};
}

// The design position is the window position plus the scroll offset. With the page scrolled by 40,
// a form designed at 30 stands at -10 in the panel: reading gives -10 + 40 = 30, and setting 30
// puts it back at -10.
Integer TScriptForm::DesignLeft() const { return Left() + PageScroll().X; }
void TScriptForm::SetDesignLeft(Integer Value) { SetLeft(Value - PageScroll().X); }
Integer TScriptForm::DesignTop() const { return Top() + PageScroll().Y; }
void TScriptForm::SetDesignTop(Integer Value) { SetTop(Value - PageScroll().Y); }

TScriptDataModuleWrapper::TScriptDataModuleWrapper(TComponent* AOwner) : TDesignedWindow<TDCDataModuleWrapper>(AOwner) {
  Constraints()->SetMinWidth(100);
  Constraints()->SetMinHeight(100);
}

TScriptDataModuleWrapper::~TScriptDataModuleWrapper() {
  if (FRegistered) RemoveMessageReceiver(this);
}

// --- The window and the view ---------------------------------------------------------------------

void TFormScriptEditor::SetFocus() {
  // The document window's focus belongs to whichever page shows. Without a document or a designer
  // it behaves as a plain script editor.
  if (!FormDocument || !FormDocument->Designer() || !FormDocument->DesignerShown()) return TScriptEditor::SetFocus();
  FormDocument->FocusPage();
}

AnsiString TScriptDocumentWithDesignerView::GetViewStateString() {
  // Appends the page to the text view's own state, for example "|Tab=Form", which DoSetViewState
  // reads back.
  AnsiString State = TTextServerDocumentView::GetViewStateString();
  auto* Window = dynamic_cast<TFormScriptEditor*>(this->Window());
  if (Window && Window->FormDocument) State += AnsiString("|Tab=") + cPageNames[Window->FormDocument->DesignerShown() ? 1 : 0];
  return State;
}

void TScriptDocumentWithDesignerView::DoReceiveNotification(INotification* ANotification) {
  ComPtr<IDocumentFormNotification> Form;
  if (!Supports(static_cast<IInterface*>(ANotification), Form)) return;
  auto* Window = dynamic_cast<TFormScriptEditor*>(this->Window());
  // The designer is switched on and off with the document's window. A window without a designer,
  // as before the first load, has nothing to switch.
  TDCLiteDesigner* D = Window && Window->FormDocument ? Window->FormDocument->Designer() : nullptr;
  if (!D) return;
  switch (OleCheck(&IDocumentFormNotification::GetCode, Form)) {
    case cDocumentFormActivated: D->SetActive(true); break;
    case cDocumentFormDeActivated: D->SetActive(false); break;
    default: break;
  }
}

void TScriptDocumentWithDesignerView::DoSetViewState(const WideString& State) {
  TTextServerDocumentView::DoSetViewState(State);
  auto* Window = dynamic_cast<TFormScriptEditor*>(this->Window());
  if (!Window || !Window->FormDocument) return;
  // Starts empty, and anything but the form page's name selects Code. ShowDesigner still refuses
  // the Form page when the form could not be read.
  AnsiString Tab;
  GetState_ParameterFromString(WideToUtf8(State), "Tab", Tab);
  Window->FormDocument->ShowDesigner(SameText(Trim(Tab), cPageNames[1]));
}

// --- The document --------------------------------------------------------------------------------

TScriptDocumentWithDesigner::TScriptDocumentWithDesigner(IServerModule* Module, const AnsiString& Kind,
                                                         const AnsiString& FileName)
    : TScriptDocument(Module, Kind, FileName) {
  // Registered for the designer's component broadcasts, which DefaultHandler turns into symbol
  // refreshes; the destructor takes the document off the list again.
  AddMessageReceiver(this);
}

TScriptDocumentWithDesigner::~TScriptDocumentWithDesigner() {
  RemoveMessageReceiver(this);
  // The derived documents free their designer, code designer and root in their own destructors
  // (this one runs after theirs), then the panel goes here.
  Free(FormPanel);
}

TClass TScriptDocumentWithDesigner::GetWindowClass() { return TFormScriptEditor::StaticClass(); }

TTextServerDocumentView* TScriptDocumentWithDesigner::CreateEditorView() {
  return new TScriptDocumentWithDesignerView(GetViewName(), Window(), this);
}

void TScriptDocumentWithDesigner::CreateWindow() {
  TScriptDocument::CreateWindow();
  // This back pointer is how the view and the window's SetFocus reach the designer. The window has
  // to exist first, so it is set after the base class has made it.
  if (auto* W = dynamic_cast<TFormScriptEditor*>(Window())) W->FormDocument = this;
}

void TScriptDocumentWithDesigner::LoadFile(LongBool& Success) {
  TScriptDocument::LoadFile(Success);
  // The first load builds the pages and the designer once; a later one reads the files again, and
  // then only documents whose ReloadsDesign agrees get a fresh root.
  if (!FDesignSetUp) {
    FDesignSetUp = true;
    // A document with a new-document name has no form file yet, so LoadRoot starts an empty root
    // for it.
    SetupDesign(!TQuillworkModule::IsNewDocumentName(FileName()));
  } else if (ReloadsDesign()) {
    ReloadDesign();
  }
  // Remembers the form file as it was read, for the comparison with the disk later on. A form that
  // failed to load, or that has no file yet, has nothing to compare, so the old record is dropped.
  if (FormLoadError.empty() && ReloadsDesign() && !TQuillworkModule::IsNewDocumentName(FileName())) FFormCopy.Take(FormFileName());
  else FFormCopy.Forget();
  DesignModified = false;
  if (Success) {
    // Comes after the set-up because both calls need the designer and the root to be in place.
    LinkDataModules();
    Loaded();
  }
}

void TScriptDocumentWithDesigner::ReloadDesign() {
  // The designer points at the root, so it goes first. The code designer outlives both and is
  // handed the new root below; otherwise it would keep pointing at the freed one.
  FreeDesigner();
  FreeRoot();
  // A failed load had cut the tabs down to Code. Both are put back before the next try, which cuts
  // them again if it fails too.
  if (!FormLoadError.empty()) PageTabs->Tabs()->SetText(" Code \r\n Form ");
  FormLoadError.clear();
  CreateRoot();
  if (TCodeDesigner* Code = GetCodeDesigner()) Code->RootComponent = GetRootComponent();
  ConfigureDesigner();
  // The disk is asked now, since the form file may have come or gone since the last load.
  LoadRootQuietly(FileExists(FormFileName()));
  // The new root has a new window, so an open Form page is shown again to create it and give it
  // the focus.
  if (DesignerShown()) ShowPage(1);
}

std::vector<TTextDocument::TDiskFile> TScriptDocumentWithDesigner::DiskFiles() {
  std::vector<TDiskFile> Files = TScriptDocument::DiskFiles();
  // An empty name marks a forgotten form copy. Listing the form file beside the unit makes a check
  // of the document's files on disk take in both.
  if (!FFormCopy.FileName().empty()) Files.push_back({&FFormCopy, FormFileName()});
  return Files;
}

// The order matters: the root is parented to the panel, the code designer is given the root, and
// the designer is given the code link. The form file is read last, when all of them are connected.
void TScriptDocumentWithDesigner::SetupDesign(bool FormFileExists) {
  CreateTabSet();
  CreateFormPanel();
  CreateRoot();
  LinkCodeDesigner();
  ConfigureDesigner();
  LoadRootQuietly(FormFileExists);
}

void TScriptDocumentWithDesigner::CreateTabSet() {
  // The window owns the tab set and frees it along with its other components.
  PageTabs = new TTabSet(Window());
  PageTabs->SetParent(Window()->BottomPanel);
  PageTabs->SetAlign(alClient);
  PageTabs->Tabs()->SetText(" Code \r\n Form ");
  // The page that shows stands out in the window's colour; the other one lies back.
  PageTabs->SetSelectedColor(clWindow);
  PageTabs->SetUnselectedColor(clBtnFace);
  PageTabs->SetTabIndex(0);
  // Connected last, so that setting the first index above cannot reach ShowPage while FormPanel
  // does not exist yet.
  PageTabs->OnChange = [this](TObject*, Integer NewTab, bool&) { ShowPage(NewTab); };
}

void TScriptDocumentWithDesigner::CreateFormPanel() {
  // Made without an owner, because the document frees it itself after the derived documents have
  // let go of their roots.
  FormPanel = new TScriptFormPanel(nullptr);
  FormPanel->SetName("FormPanel");
  FormPanel->SetParent(Window());
  FormPanel->SetAlign(alClient);
  // Hidden at first, to match the Code tab that starts out selected.
  FormPanel->SetVisible(false);
  FormPanel->SetAutoScroll(true);
  FormPanel->SetTabStop(true);
  FormPanel->SetBorderStyle(bsSingle);
}

void TScriptDocumentWithDesigner::LinkCodeDesigner() {
  CreateCodeDesigner();
  TCodeDesigner* Code = GetCodeDesigner();
  // Without a code designer for this kind of unit FCodeLink stays null, and ConfigureDesigner
  // passes that null on.
  if (!Code) return;
  Code->RootComponent = GetRootComponent();
  // The code designer works on the editor's own lines, so a handler it writes appears in the open
  // text at once and is saved with it.
  Code->SetStrings(static_cast<TEasyEditSource*>(Window()->Source())->Lines());
  Code->OnShowSource = TShowSourceEvent(&TScriptDocumentWithDesigner::ShowSourceHandler, this);
  FCodeLink = std::make_unique<TCodeDesignerLink>(Code);
}

void TScriptDocumentWithDesigner::ConfigureDesigner() {
  CreateDesigner();
  TDCLiteDesigner* D = Designer();
  if (!D) return;
  D->SetCodeDesigner(FCodeLink.get());
  D->ShowPalette = false;
  D->ShowInspector = false;
  D->NeedRecreateWnd = true;
  TDCFormDesignerOptions Options = D->Options();
  Options.Include(fdCloseFormIgnored);
  D->SetOptions(Options);
  // A data module's designer comes from the manager and may already be designing this root;
  // setting it again is skipped then.
  if (D->DesignedComponent() != GetRootComponent()) D->SetDesignedComponent(GetRootComponent());
  D->SetCodeDesigner(FCodeLink.get());
  // From here on, edits on the form reach the document: changes set the modified mark, components
  // coming or going refresh the symbols, and activation makes the root the palette's receiver.
  D->OnChange() = TNotifyEvent(&TScriptDocumentWithDesigner::DesignerChanged, this);
  D->OnGetRootClassName() = [this](TObject*, AnsiString& Name) { GetRootClassName(Name); };
  D->OnAfterInsertComponent() = TDesignComponentEvent(&TScriptDocumentWithDesigner::ComponentCameOrWent, this);
  D->OnDeleteComponent() = TDesignComponentEvent(&TScriptDocumentWithDesigner::ComponentCameOrWent, this);
  D->OnActivated() = TNotifyEvent(&TScriptDocumentWithDesigner::DesignerActivated, this);
  ApplyDesignerOptions();
  D->SetActive(true);
}

void TScriptDocumentWithDesigner::LoadRootQuietly(bool FormFileExists) {
  std::vector<AnsiString> NotOpened;
  {
    // While Loading is set, the changes that reading itself makes neither mark the document
    // modified nor refresh the symbols. The scope ends before the messages and the refresh below.
    auto Quiet = ScopedValue(Loading, true);
    try {
      // A component that does not open once read (a connection whose database file is gone) is
      // left closed and the form opens, so that it can be put right in the Object Inspector.
      TLoadFailure Ignored;
      // ScopedValue needs something to swap; with no designer it works on the dummy, which is
      // thrown away. The designer's former handler is back once the block ends, so the lambda's
      // references do not outlive what they refer to.
      auto Failures = ScopedValue(Designer() ? Designer()->OnLoadFailure() : Ignored,
                                  [&](TComponent* C, const Exception& E) {
                                    // A data error names its component already.
                                    AnsiString Why = E.Message;
                                    // For a component Table1, the message "Table1: file not found"
                                    // becomes "Table1 could not be opened: file not found", with
                                    // the name said once.
                                    if (Why.starts_with(C->Name() + ": ")) Why.erase(0, C->Name().size() + 2);
                                    NotOpened.push_back(C->Name() + " could not be opened: " + Why);
                                  });
      LoadRoot(FormFileExists);
    } catch (const std::exception& E) {
      // A non-empty FormLoadError is what marks the form as unread from now on. Putting the file
      // name in front when the message lacks it also keeps an exception with an empty text from
      // passing for success.
      FormLoadError = E.what();
      if (FormLoadError.find(FormFileName()) == AnsiString::npos) FormLoadError = FormFileName() + ": " + FormLoadError;
      // Drops whatever was read before the failure and leaves an empty root, so that the code that
      // expects a root still finds one.
      ResetRoot();
    }
  }
  if (!FormLoadError.empty()) {
    // The unit opens alone: its Form page would show a root that is not the form file's, and
    // a save of that root would replace the file.
    PageTabs->Tabs()->SetText(" Code ");
    PageTabs->SetTabIndex(0);
    ReportFileMessage("[Form Not Loaded]", "The form could not be read: " + FormLoadError +
                                               ". The unit is open without its form; saving it leaves the form file as it is.");
  } else {
    for (const AnsiString& Text : NotOpened)
      ReportFileMessage("[Component Not Opened]",
                        Text + ". It stays closed while the form is designed; the form file keeps it as it was.");
  }
  // Loading muted the refreshes for the single components, so one refresh afterwards covers them
  // all.
  RefreshSymbols();
}

// The fallback for a host that gives no designer options: the designer takes the settings used for
// new forms.
void ApplyDefaultDesignerOptions(TDCLiteDesigner* Designer) {
  const TNewFormOptions& O = NewFormOptions();
  Designer->SetGridStepX(O.GridStepX);
  Designer->SetGridStepY(O.GridStepY);
  Designer->SetSnapToGrid(O.SnapToGrid);
  Designer->SetShowGrid(O.ShowGrid);
  Designer->SetShowCaptions(O.ShowCaptions);
  Designer->SetShowHints(O.ShowHints);
}

void TScriptDocumentWithDesigner::ApplyDesignerOptions() {
  TDCLiteDesigner* D = Designer();
  if (!D) return;
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  ComPtr<IFormDesignerOptions> Options;
  if (!System || FAILED(System->GetFormDesignerOptions(Options.Put())) || !Options) return ApplyDefaultDesignerOptions(D);
  // Starting values in case a getter succeeds without writing its result. A LongBool is -1 for
  // true and 0 for false, so below each one is compared with 0 instead of with true.
  Integer X = 8, Y = 8;
  LongBool Snap = -1, Grid = -1, Captions = 0, Hints = -1;
  OleCheck(Options->GetGridStepX(&X));
  OleCheck(Options->GetGridStepY(&Y));
  OleCheck(Options->GetSnapToGrid(&Snap));
  OleCheck(Options->GetShowGrid(&Grid));
  OleCheck(Options->GetShowCaptions(&Captions));
  OleCheck(Options->GetShowHints(&Hints));
  D->SetGridStepX(X);
  D->SetGridStepY(Y);
  D->SetSnapToGrid(Snap != 0);
  D->SetShowGrid(Grid != 0);
  D->SetShowCaptions(Captions != 0);
  D->SetShowHints(Hints != 0);
}

// Decides everything that can be refused before it writes anything: the state of the files on
// disk, then the missing handlers. The unit goes first and the form second, and a form failure is
// reported as a failed save.
void TScriptDocumentWithDesigner::SaveFile(const WideString& Kind, LongBool& Success) {
  if (!FormLoadError.empty()) {
    // The form file did not read: only the unit is written.
    TScriptDocument::SaveFile(Kind, Success);
    if (Success)
      ReportFileMessage("[Form Not Saved]", ExtractFileName(FileName()) + " was saved; its form file " + FormFileName() +
                                                " was left as it was (it could not be read: " + FormLoadError + ")");
    return;
  }
  // The files on disk first, then the handlers the form references are checked against the
  // unit: a No or a Cancel there writes nothing.
  if (!ConfirmSaveOverDisk()) {
    Success = 0;
    return;
  }
  if (TDCLiteDesigner* D = Designer();
      D && !D->CheckReferencedMethods([](const AnsiString& Question) {
        return MessageDlg(Question, mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
      })) {
    Success = 0;
    ReportFileMessage("[File Not Saved]", ExtractFileName(FileName()) + " was not saved: the save was cancelled");
    return;
  }
  // Has to come before WriteText, so that the fields put back are in the unit that is written.
  RestoreComponentFields();
  WriteText(Kind, Success);
  // A unit that could not be written leaves the form file alone too, so that the form does not run
  // ahead of its code.
  if (!Success || !GetRootComponent() || !Designer()) return;
  AnsiString FormFile = FormFileName();
  try {
    // When the document is being saved under a ".$$$" name, the form goes beside its real file:
    // Unit1.dfm is written as Unit1.dfm.$$$. The flag tells SetFileName to move it into place
    // afterwards.
    FormSavedAsBackup = SameText(ExtractFileExt(FileName()), ".$$$");
    if (FormSavedAsBackup) FormFile = ChangeFileExt(FormFile, ".dfm.$$$");
    {
      auto Quiet = ScopedValue(Loading, true);
      Designer()->SaveToFile(FormFile);
    }
    // Reached only when the file was written; an exception from SaveToFile skips it, and the
    // design keeps its modified state.
    Designer()->FormDesigner()->Document()->SetClean();
    DesignModified = false;
    // Takes the file as just written, so that the document's own save is not mistaken later for a
    // change made from outside. A backup is taken in SetFileName, once it has become the form
    // file.
    if (!FormSavedAsBackup && ReloadsDesign()) FFormCopy.Take(FormFile);
  } catch (const Exception& E) {
    // The unit is written but the form is not (the old form file is whole): the document stays
    // modified, so that closing it asks again instead of losing the design.
    ReportFileMessage("[Form Not Saved]", E.Message);
    ShowError(E.Message);
    Success = 0;
    SetDesignModified(true);
  }
}

void TScriptDocumentWithDesigner::RestoreComponentFields() {
  // Only units in the Delphi language have fields declared in a form class; for the other script
  // languages the cast gives null and nothing is done.
  auto* Code = dynamic_cast<TDelphiCodeDesigner*>(GetCodeDesigner());
  TComponent* Root = GetRootComponent();
  if (!Code || !Root || !Code->GetStrings()) return;
  AnsiString Restored;
  for (Integer I = 0; I < Root->ComponentCount(); ++I) {
    TComponent* C = Root->Components(I);
    // A component without a name can have no field, and a declared one needs none. If the form
    // holds Button1 and Edit1 and the unit declares just Button1, only Edit1 is written back and
    // reported.
    if (C->Name().empty() || Code->DeclaresField(C->Name())) continue;
    Code->ComponentInserted(C, {});
    Restored += (Restored.empty() ? "" : ", ") + C->Name();
  }
  if (!Restored.empty())
    ReportFileMessage("[Field Restored]", ExtractFileName(FileName()) + " declared no field for " + Restored +
                                              " of its form: the field was written back into the form's class");
}

HRESULT TScriptDocumentWithDesigner::SetFileName(const WideString& AFileName, WideString* Result) {
  return SafeCall([&] {
    // Finishes a save that went to a backup. The form file's name is derived from FileName, so it
    // is worked out before the base class changes that below.
    if (FormSavedAsBackup) {
      const AnsiString FormFile = FormFileName();
      const AnsiString Backup = ChangeFileExt(FormFile, ".dfm.$$$");
      // The backup replaces the form file in one step: when it cannot be moved, the form file
      // stays as it was and the backup with it.
      if (!MoveReplacing(Backup, FormFile)) {
        ShowError(SysErrorMessage(errno));
      } else {
        FormSavedAsBackup = false;
        if (ReloadsDesign()) FFormCopy.Take(FormFile);
      }
    }
    // The rename goes ahead even if the backup could not be moved. FormSavedAsBackup stays set in
    // that case, so the next SetFileName tries the move again.
    OleCheck(TScriptDocument::SetFileName(AFileName, Result));
  });
}

HRESULT TScriptDocumentWithDesigner::GetModified(LongBool* Result) {
  return SafeCall([&] {
    // The base class answers for the text; a changed design can add a yes but does not take one
    // away.
    OleCheck(TScriptDocument::GetModified(Result));
    if (DesignModified) *Result = -1;
  });
}

void TScriptDocumentWithDesigner::SetDesignModified(bool Value) {
  DesignModified = Value;
  // The document's flag covers both halves: a design that becomes clean must not hide unsaved
  // text, so the editor's own flag is asked as well.
  TServerDocument::SetModified(Value || Window()->Source()->Modified() ? -1 : 0);
  Window()->UpdateStatusBar();
}

void TScriptDocumentWithDesigner::DesignerChanged(TObject*) {
  if (Loading) return;
  TDCLiteDesigner* D = Designer();
  // Takes over the design document's own flag instead of just setting true, so that the mark can
  // go off again when that document reports itself unmodified.
  SetDesignModified(D && D->FormDesigner()->Document() && D->FormDesigner()->Document()->Modified());
}

void TScriptDocumentWithDesigner::DesignerActivated(TObject*) { ActivateRoot(); }

void TScriptDocumentWithDesigner::GetRootClassName(AnsiString& Name) {
  TComponent* Root = GetRootComponent();
  // A root named Form1 has the class TForm1. Without a root the name is empty.
  Name = Root ? "T" + Root->Name() : AnsiString();
}

void TScriptDocumentWithDesigner::ComponentCameOrWent(TObject*, TComponent*) { RefreshSymbols(); }

void TScriptDocumentWithDesigner::RefreshSymbols() {
  // The parse is only scheduled, so that several changes in a row do not each wait for one.
  if (auto* Info = crossinfo::GetGlobalCrossInfo()) Info->ScheduleParse(FileName());
}

void TScriptDocumentWithDesigner::DefaultHandler(void* Message) {
  auto* M = static_cast<TMessage*>(Message);
  if (M->Msg == dmComponentChanged && !Loading) {
    auto* C = reinterpret_cast<TComponent*>(M->WParam);
    TComponent* Root = GetRootComponent();
    // The broadcast also reaches documents it does not concern, so only this root and the
    // components it owns count.
    if (C && Root && (C == Root || C->Owner() == Root)) RefreshSymbols();
    return;
  }
  TScriptDocument::DefaultHandler(Message);
}

// --- Pages ---------------------------------------------------------------------------------------

bool TScriptDocumentWithDesigner::DesignerShown() const { return FPage == 1; }

bool TScriptDocumentWithDesigner::CodeShown() const { return !DesignerShown(); }

void TScriptDocumentWithDesigner::ShowPage(Integer Page) {
  // With an unread form the Code page stays, whatever page was asked for, because the empty root
  // is not what the form file holds.
  if (!FormLoadError.empty()) Page = 0;
  FPage = Page;
  const bool Code = Page == 0;
  Window()->SplitPanel->SetVisible(Code);
  FormPanel->SetVisible(!Code);
  if (TWinControl* Root = RootWindow(); Root && !Code) {
    // A child window is not activated by Windows the way a top-level one is, so its title bar is
    // told to paint itself as active. That takes a window handle, which may not have been created
    // yet.
    Root->HandleNeeded();
    SendMessage(Root->Handle(), WM_NCACTIVATE, 1, 0);
  }
  FocusPage();
}

void TScriptDocumentWithDesigner::FocusPage() {
  if (TDCLiteDesigner* D = Designer()) D->SetActive(true);
  // Focus moves only to a window that can be seen, so calling this while the document is in the
  // background takes the keyboard from nobody.
  TWinControl* Root = RootWindow();
  // The designed window takes the keys (the designer's hook reads them there); it is no form
  // of the screen's, so the window system's focus is set directly.
  if (DesignerShown() && Root && Root->HandleAllocated() && IsWindowVisible(Root->Handle())) ::qw::SetFocus(Root->Handle());
  else if (!DesignerShown() && Window()->Showing()) Window()->FocusActivePane();
}

HRESULT TScriptDocumentWithDesigner::GetRootName(WideString* Result) {
  return SafeCall([&] { *Result = GetRootComponent() ? Utf8ToWide(GetRootComponent()->Name()) : WideString(); });
}

HRESULT TScriptDocumentWithDesigner::ShowCode() {
  return SafeCall([&] {
    // Goes through the tab set so that tab and page stay in step: its OnChange calls ShowPage. The
    // tabs do not exist before the first load, hence the test.
    if (PageTabs) PageTabs->SetTabIndex(0);
  });
}

HRESULT TScriptDocumentWithDesigner::GetDesignerShown(Boolean* Result) {
  *Result = DesignerShown();
  return S_OK;
}

HRESULT TScriptDocumentWithDesigner::ShowDesigner(Boolean Show) {
  return SafeCall([&] {
    // A form that did not load turns the request into one for the Code page, matching the single
    // tab that is left.
    if (PageTabs) PageTabs->SetTabIndex(Show && FormLoadError.empty() ? 1 : 0);
  });
}

void TScriptDocumentWithDesigner::ShowSourceHandler(TObject*, Integer X, Integer Y) {
  // The Code page comes up first because the editor is hidden behind the form, and a hidden window
  // cannot take the focus. X is the column and Y the line.
  OleCheck(ShowCode());
  TScriptDocument::MoveCaretTo(X, Y);
  FocusEditor();
}

void TScriptDocumentWithDesigner::MoveCaretTo(Integer Column, Integer Line) {
  // Whoever moves the caret, a jump to an error for instance, wants to see the line, so the Form
  // page gives way.
  OleCheck(ShowCode());
  TScriptDocument::MoveCaretTo(Column, Line);
}

HRESULT TScriptDocumentWithDesigner::GetFormText(WideString* Result) {
  return SafeCall([&] {
    Result->clear();
    if (!Designer()) return;
    // Writing the form out must not count as editing it. The text comes from the live design,
    // unsaved changes included, and no file is touched.
    auto Quiet = ScopedValue(Loading, true);
    TMemoryStream Text;
    Designer()->SaveToStream(Text);
    *Result = Utf8ToWide(AnsiString(static_cast<const char*>(Text.Memory()), size_t(Text.Size())));
  });
}

AnsiString TScriptDocumentWithDesigner::FormFileName() {
  // The lookup comes first; if it finds no form file, the unit's name with the extension .dfm is
  // used, so that Unit1.pas saves its form as Unit1.dfm.
  const AnsiString FormFile = GetFormFileOfUnit(FileName());
  return FormFile.empty() ? ChangeFileExt(FileName(), ".dfm") : FormFile;
}

// Lets a caller use the form as it stands in an open designer rather than the file on disk. False
// means that no open document can supply it and the file has to be read.
bool FindOpenFormText(IServerModule* Module, const AnsiString& FormFile, AnsiString& Text) {
  // Both names are expanded before they are compared, so that a relative path finds the document
  // opened by its full path.
  const AnsiString Wanted = ExpandFileName(FormFile);
  const Integer Count = OleCheck(&IServerModule::GetDocumentCount, Module);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IServerDocument> Document = OleCheck(&IServerModule::GetDocuments, Module, I);
    // The static_cast relies on the module's documents being TServerDocument objects; the
    // dynamic_cast then passes over those that have no form.
    auto* Form = Document ? dynamic_cast<TScriptDocumentWithDesigner*>(static_cast<TServerDocument*>(Document.Get()))
                          : nullptr;
    if (!Form || !Form->Designer() || ExpandFileName(Form->FormFileName()) != Wanted) continue;
    // A form that did not read is the file's business: the run reads it and says what is wrong.
    if (!Form->FormLoadError.empty()) return false;
    WideString Current;
    OleCheck(Form->GetFormText(&Current));
    Text = WideToUtf8(Current);
    return true;
  }
  return false;
}

HRESULT TScriptDocumentWithDesigner::GetDesigner(TComponent** Result) {
  *Result = Designer();
  return S_OK;
}

void TScriptDocumentWithDesigner::HandleNotification(INotification* ANotification) {
  TScriptDocument::HandleNotification(ANotification);
  ComPtr<ISystemNotification> System;
  // On this system code the options are read again, so that a designer already open takes the new
  // settings without its document being reopened.
  if (Supports(ANotification, System) && OleCheck(&ISystemNotification::GetCode, System) == 14) ApplyDesignerOptions();
}

void TScriptDocumentWithDesigner::ShowFindDialog(TCommandBuffer Params) {
  // Searching works on the text, so while the Form page hides it this command, Replace and Find
  // Next do nothing.
  if (CodeShown()) TScriptDocument::ShowFindDialog(Params);
}

void TScriptDocumentWithDesigner::ShowReplaceDialog(TCommandBuffer Params) {
  if (CodeShown()) TScriptDocument::ShowReplaceDialog(Params);
}

void TScriptDocumentWithDesigner::FindNext(TCommandBuffer Params) {
  if (CodeShown()) TScriptDocument::FindNext(Params);
}

// --- The Edit commands ---------------------------------------------------------------------------

namespace {

/// The object inspector that has the keyboard, if any.
TDCObjectInspector* FocusedInspector() {
  // The focus usually sits in a control inside the inspector, such as its edit field, so the
  // search climbs through the parent windows.
  for (HWND W = GetFocus(); W; W = GetParent(W))
    if (auto* Inspector = dynamic_cast<TDCObjectInspector*>(FindControl(W))) return Inspector;
  return nullptr;
}

}  // namespace

// Decides who gets an Edit command: a designer here means the form, null means the text. With the
// Form page open it is the form; on the Code page it is the form only while the keyboard is in an
// inspector that shows this very form.
TDCFormDesigner* TScriptDocumentWithDesigner::EditTarget() {
  TDCLiteDesigner* D = Designer();
  if (!D || !D->FormDesigner()) return nullptr;
  if (DesignerShown()) return D->FormDesigner();
  TDCObjectInspector* Inspector = FocusedInspector();
  return Inspector && Inspector->Designer() == D->FormDesigner() ? D->FormDesigner() : nullptr;
}

// Name is the document's command and Action the designer method that serves it; without a designer
// as target the command goes on to the text editor.
#define QW_EDIT_COMMAND(Name, Action)                                  \
  void TScriptDocumentWithDesigner::Name(TCommandBuffer Params) {      \
    if (TDCFormDesigner* D = EditTarget()) D->Action();                \
    else TScriptDocument::Name(Params);                                \
  }
QW_EDIT_COMMAND(Undo, Undo)
QW_EDIT_COMMAND(Redo, Redo)
QW_EDIT_COMMAND(Cut, CutSelection)
QW_EDIT_COMMAND(Copy, CopySelection)
QW_EDIT_COMMAND(Paste, Paste)
QW_EDIT_COMMAND(DeleteSelection, DeleteSelection)
QW_EDIT_COMMAND(SelectAll, SelectAll)
#undef QW_EDIT_COMMAND

namespace {

/// Something other than the root is selected.
bool ComponentsSelected(TDCFormDesigner* D) {
  // The root alone does not count, since a form cannot be cut out of itself. Selecting Button1
  // gives true, selecting just the form gives false.
  const auto& S = D->Selection();
  return !S.empty() && !(S.size() == 1 && S.front() == D->Root());
}

}  // namespace

// Test is pasted in where the local D is in scope, so the expressions below depend on that name.
// With the designer as target only Enabled is set, to -1 or 0; the other state arguments stay as
// they came.
#define QW_EDIT_STATE(Name, Test)                                                                                      \
  void TScriptDocumentWithDesigner::Name(std::string_view Params, LongBool& Enabled, LongBool& Checked,              \
                                         LongBool& Visible, TCommandBuffer Caption, TCommandBuffer ImageFile) {      \
    if (TDCFormDesigner* D = EditTarget()) Enabled = (Test) ? -1 : 0;                                                \
    else TScriptDocument::Name(Params, Enabled, Checked, Visible, Caption, ImageFile);                               \
  }
// The design document can be missing, so it is tested before it is asked.
QW_EDIT_STATE(UndoState, D->Document() && D->Document()->CanUndo())
QW_EDIT_STATE(RedoState, D->Document() && D->Document()->CanRedo())
QW_EDIT_STATE(CutState, ComponentsSelected(D) && D->CanDelete())
QW_EDIT_STATE(CopyState, ComponentsSelected(D))
QW_EDIT_STATE(PasteState, D->CanPaste())
#undef QW_EDIT_STATE

#define QW_CODE_PAGE_STATE(Name)                                                                                      \
  void TScriptDocumentWithDesigner::Name(std::string_view Params, LongBool& Enabled, LongBool& Checked,              \
                                         LongBool& Visible, TCommandBuffer Caption, TCommandBuffer ImageFile) {      \
    TScriptDocument::Name(Params, Enabled, Checked, Visible, Caption, ImageFile);                                    \
    if (!CodeShown()) Enabled = 0;                                                                                   \
  }
QW_CODE_PAGE_STATE(EnabledState1)
QW_CODE_PAGE_STATE(EnabledState2)
QW_CODE_PAGE_STATE(EnabledState3)
#undef QW_CODE_PAGE_STATE

// --- Script forms --------------------------------------------------------------------------------

TScriptFormDocument::~TScriptFormDocument() {
  // Called here and not in the base destructor, where virtual calls would no longer reach these
  // overrides. The designer goes first because it refers to both the code designer and the form.
  FreeDesigner();
  FreeCodeDesigner();
  FreeRoot();
}

void TScriptFormDocument::CreateRoot() {
  Form = new TScriptForm(nullptr);
  // Panel and document are set before the parent, because CreateParams looks at FormPanel when the
  // window is made.
  Form->FormPanel = FormPanel;
  Form->FormDocument = this;
  Form->SetParent(FormPanel);
}

void TScriptFormDocument::FreeRoot() {
  // The document is unlinked first, so that messages sent while the window is torn down do not
  // come back to it; exchange then clears Form before the object dies.
  if (Form) Form->FormDocument = nullptr;
  Free(std::exchange(Form, nullptr));
}

void TScriptFormDocument::LoadRoot(bool FormFileExists) {
  TMemoryStream Text;
  const AnsiString FormFile = GetFormFileOfUnit(FileName());
  if (FormFileExists) ReadFormFile(FormFile, Text);
  // An empty form file is a damaged one, not a new form.
  if (FormFileExists && Text.Size() == 0 && FileExists(FormFile))
    throw EReadError(FormFile + ": the form file is empty");
  // Nothing was read because there is no form file, so this is a new form. The unit's skeleton is
  // written only into a text of at most one blank line; code that is already there is not
  // overwritten.
  if (Text.Size() == 0) {
    Form->SetName(MakeDataModuleName(FileName(), "Form"));
    TDelphiCodeDesigner::DefaultAncestorClassName = "TForm";
    // A new unit gets the form unit's text around the new form.
    if (FCodeDesigner && Window()->GetLineCount() <= 1 && Trim(Window()->GetLineText(0)).empty())
      FCodeDesigner->InitSource(ChangeFileExt(ExtractFileName(FileName()), ""), true, false);
    // As a loaded form is, the new one is selected: the Object Inspector shows it at once.
    if (TDCFormDesigner* D = FDesigner->FormDesigner()) D->SelectComponent(Form);
  } else {
    try {
      // The stream names the root: LoadFromStream returns that name and the form takes it.
      Form->SetName(FDesigner->LoadFromStream(Text));
    } catch (const Exception& E) {
      // Thrown anew with the file and the reader's message worked into the text; LoadRootQuietly
      // catches it and keeps that text as FormLoadError.
      throw EReadError(FormReadErrorText(FormFile, Text, E.Message));
    }
    // A loaded form shows the program's icon (a damaged one leaves the form's own).
    if (std::span<const Byte> Icon = FindResourceData("MAINICON", "ICON"); !Icon.empty()) try {
        TMemoryStream Bytes;
        Bytes.WriteBuffer(Icon.data(), Integer(Icon.size()));
        // Writing leaves the position at the end, so the icon would find nothing to read without
        // going back to the start.
        Bytes.SetPosition(0);
        Form->Icon()->LoadFromStream(&Bytes);
      } catch (const EInvalidGraphic&) {
      }
  }
  // Designing now, the form and its controls show in the panel whatever their Visible says.
  Form->HandleNeeded();
  Form->UpdateControlState();
}

void TScriptFormDocument::ResetRoot() {
  // The designer goes first, and without its code link, so that the unit keeps every field the
  // half-read form had.
  FreeDesigner();
  FreeRoot();
  CreateRoot();
  if (FCodeDesigner) FCodeDesigner->RootComponent = Form;
  // The new designer gets no code link, so naming the empty form below does not rename anything in
  // the unit.
  CreateDesigner();
  FDesigner->SetDesignedComponent(Form);
  Form->SetName(MakeDataModuleName(FileName(), "Form"));
}

void TScriptFormDocument::CreateCodeDesigner() {
  // The file's extension picks the class. With none registered FCodeDesigner stays null, and the
  // form is designed without help in its code.
  TClass Class = FindCodeDesignerClass(ExtractFileExt(FileName()));
  if (Class) FCodeDesigner.reset(static_cast<TCodeDesigner*>(CreateComponent(Class, nullptr)));
}

void TScriptFormDocument::FreeCodeDesigner() { FCodeDesigner.reset(); }

void TScriptFormDocument::CreateDesigner() { FDesigner = std::make_unique<TDCLiteDesigner>(nullptr); }

void TScriptFormDocument::FreeDesigner() {
  // Unlinked before it is destroyed, so that components going away with the designer are not
  // reported to the unit as deleted.
  if (FDesigner) FDesigner->SetCodeDesigner(nullptr);
  FDesigner.reset();
}

void TScriptFormDocument::ActivateRoot() {
  if (Form) Form->MakeActiveReceiver();
}

void TScriptFormDocument::LinkDataModules() {
  TDataModuleManager* Manager = DataModulesOf(this);
  if (!Manager || !FDesigner) return;
  ComPtr<RT_Workspace::IProject> Project = GetProjectOfFile(FileName());
  // A free document belongs to no project and therefore has no data modules to offer its form.
  if (!Project) return;
  // Gives the form's designer the data modules of the same project; records whose module does not
  // exist at the moment are passed over.
  for (TDataModuleDocumentData* Data : Manager->GetProjectData(Project.Get()))
    if (Data->DataModule()) FDesigner->AddDataModule(Data->DataModule());
}

// --- Script data modules -------------------------------------------------------------------------

TScriptDataModuleDocument::~TScriptDataModuleDocument() {
  // These calls give back what the manager lent: the module, its designer and its code designer go
  // on existing without the document.
  FreeDesigner();
  FreeCodeDesigner();
  FreeRoot();
}

// Throws instead of returning null, so its callers use the result without a test.
TDataModuleDocumentData* TScriptDataModuleDocument::GetDataModuleData() {
  TDataModuleManager* Manager = DataModulesOf(this);
  if (!Manager) throw EDataModuleError("The data-module manager is not there");
  ComPtr<RT_Workspace::IProject> Project = GetProjectOfFile(FileName());
  AnsiString ProjectPath = Project ? WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_ProjectFullPath, Project)) : AnsiString();
  // Asked for again at each step of set-up and teardown, so the document relies on getting the
  // same record for the same file name each time.
  TDataModuleDocumentData* Data = Manager->AddData(FileName(), ProjectPath, false);
  if (!Data) throw EDataModuleError("Cannot open the data module " + ExtractFileName(FileName()));
  return Data;
}

TComponent* TScriptDataModuleDocument::GetRootComponent() { return FDataModule; }

void TScriptDataModuleDocument::CreateRoot() { FDataModule = GetDataModuleData()->DataModule(); }

// Only forgotten, not freed: the module belongs to the manager's record and may be in use by the
// project's forms.
void TScriptDataModuleDocument::FreeRoot() { FDataModule = nullptr; }

void TScriptDataModuleDocument::LoadRoot(bool FormFileExists) {
  if (TDataModuleManager* Manager = DataModulesOf(this)) Manager->LoadDataModule(FileName(), FormFileExists);
}

void TScriptDataModuleDocument::CreateCodeDesigner() { FCodeDesigner = GetDataModuleData()->CodeDesigner(); }

void TScriptDataModuleDocument::FreeCodeDesigner() { FCodeDesigner = nullptr; }

void TScriptDataModuleDocument::CreateDesigner() {
  FDesigner = GetDataModuleData()->LiteDesigner();
  // The wrapper has this type because Initialize_FormDocuments registered the class; one of
  // another class is left unhosted. FormPanel is set before SetHosted, so that a window made there
  // gets the child style.
  if (auto* Wrapper = dynamic_cast<TScriptDataModuleWrapper*>(FDesigner->DataModuleWrapper())) {
    Wrapper->FormPanel = FormPanel;
    Wrapper->FormDocument = this;
    FormPanel->SetHosted(Wrapper);
  }
}

void TScriptDataModuleDocument::FreeDesigner() {
  if (!FDesigner) return;
  // Undoes CreateDesigner. FormPanel is cleared before the window is destroyed, so that a window
  // made for the wrapper later gets its standalone style again, and the panel forgets the wrapper
  // so that it does not host it anew.
  if (auto* Wrapper = dynamic_cast<TScriptDataModuleWrapper*>(FDesigner->DataModuleWrapper())) {
    Wrapper->FormDocument = nullptr;
    Wrapper->FormPanel = nullptr;
    if (FormPanel) FormPanel->SetHosted(nullptr);
    Wrapper->DestroyFormWindow();
    Wrapper->SetParentWindow(0);
  }
  // The record's designer goes on designing the module; only this document's code link goes.
  FDesigner->SetCodeDesigner(GetDataModuleData()->CodeLink());
  FDesigner = nullptr;
}

TWinControl* TScriptDataModuleDocument::RootWindow() { return FDesigner ? FDesigner->DataModuleWrapper() : nullptr; }

void TScriptDataModuleDocument::ActivateRoot() {
  if (auto* Wrapper = dynamic_cast<TScriptDataModuleWrapper*>(RootWindow())) Wrapper->MakeActiveReceiver();
}

void TScriptDataModuleDocument::Loaded() {
  TWinControl* Wrapper = RootWindow();
  if (!Wrapper || !FDataModule) return;
  // The place and size are kept in the data module itself, so they can be applied only after it
  // has been read.
  Wrapper->SetBounds(FDataModule->DesignOffset.X, FDataModule->DesignOffset.Y, FDataModule->DesignSize.X,
                     FDataModule->DesignSize.Y);
  static_cast<TCustomForm*>(Wrapper)->SetCaption(FDataModule->Name());
}

// --- Start-up ------------------------------------------------------------------------------------

void Initialize_FormDocuments() {
  // Has to happen before data modules get their designers: only wrappers of this class can be
  // hosted on a document's Form page.
  DataModuleWrapperClass() = TScriptDataModuleWrapper::StaticClass();
  // Older forms name a control's signal: reading one finds the link of that name, so that a
  // save keeps the link.
  dio::SetLegacySignalNameHandler(&AssignLinkBySignalName);
  RegisterMenuEditors();
  RegisterDesignComponents();
  InstallToolPaletteHooks();
  InstallDesignerVerbMenu();
}

void Finalize_FormDocuments() {
  FreeDesignerVerbMenu();
  FreeToolPaletteOptions();
  FreeMenuDesigner();
  // The handler and the wrapper class go back to their defaults, so that nothing made after
  // shutdown relies on this module's versions.
  dio::SetLegacySignalNameHandler(nullptr);
  DataModuleWrapperClass() = TDCDataModuleWrapper::StaticClass();
}

}  // namespace qw
