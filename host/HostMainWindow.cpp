#include "HostMainWindow.h"

#include <algorithm>
#include <cstring>

#include "Host.h"
#include "HostScripting.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "rtl/ClientProcs.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

TDockSide DockSideOf(const std::string& PanelName) {
  if (SameText(PanelName, "QuillworkObjectInspector")) return TDockSide::Left;
  for (const char* Bottom : {"QuillworkCallStack", "QuillworkWatchList", "QuillworkBreakPoints"})
    if (SameText(PanelName, Bottom)) return TDockSide::Bottom;
  return TDockSide::Right;
}

class TDockHolder : public qw::RT_ClientServerInterface::TFakeIExternalFormHolder {
public:
  explicit TDockHolder(TWinControl* Site) : FSite(Site) {
    FSite->OnResize = TNotifyEvent([this](TObject*) { Fit(); });
  }
  // The site outlives its holder (a tab's sheet goes after its holder): it must not call back.
  ~TDockHolder() {
    Remove();
    FSite->OnResize = TNotifyEvent();
  }

  HRESULT GetParentWindow(Cardinal* Result) override {
    return SafeCall([&] { *Result = Cardinal(FSite->Handle()); });
  }
  void Place(IExternalForm* Form) {
    Remove();
    FForm = Form;
    if (!FForm) return;
    OleCheck(FForm->SetParentWindow(this));
    OleCheck(FForm->ParentWindowCreated());
    Fit();
    OleCheck(FForm->Show());
  }
  void Fit() {
    if (FForm) FForm->SetBounds(0, 0, FSite->ClientWidth(), FSite->ClientHeight());
  }
  void Remove() {
    if (!FForm) return;
    ComPtr<IExternalForm> Form = std::move(FForm);
    Form->SetParentWindow(nullptr);
  }
  IExternalForm* Form() const { return FForm.Get(); }

private:
  TWinControl* FSite;
  ComPtr<IExternalForm> FForm;
};

struct TMainWindow::TDocumentTab {
  ComPtr<IServerDocument> Document;
  TTabSheet* Sheet;
  std::unique_ptr<TDockHolder> Holder;
};

struct TMainWindow::TPanelTab {
  ComPtr<IServerView> View;
  bool OfDocument = false;  // a panel view of the front document
  TTabSheet* Sheet;
  std::unique_ptr<TDockHolder> Holder;
};

namespace {

/// The module's commands in the host's Script menu: caption, command and shortcut.
struct TCommandItem {
  const char* Caption;
  const char* Command;
  Word Key;
  TShiftState Shift;
};
const TCommandItem cScriptCommands[] = {
    {"&Run", "RunMacro", VK_F9, {}},
    {"Run to &Cursor", "RunToCursor", VK_F4, {}},
    {"Step &Into", "StepInto", VK_F7, {}},
    {"Step &Over", "StepOver", VK_F8, {}},
    {"&Stop", "Stop", VK_F2, {ssCtrl}},
    {"-", "", 0, {}},
    {"Toggle &Breakpoint", "ToggleBreakPoint", VK_F5, {}},
    {"&Add Breakpoint...", "AddBreakPoint", 0, {}},
    {"Add &Watch...", "AddWatch", VK_F5, {ssCtrl}},
    {"&Evaluate...", "ShowEvaluateDialog", VK_F7, {ssCtrl}},
    {"-", "", 0, {}},
    {"Set Project Start&up Procedure", "SetProjectStartupProc", 0, {}},
    {"Toggle &Form Designer", "ToggleFormDesigner", VK_F12, {}},
};

TMenuItem* AddItem(TMenuItem* Parent, const AnsiString& Caption, TNotifyEvent OnClick = nullptr, TShortCut Key = 0) {
  auto* Item = new TMenuItem(Parent->Owner());
  Item->SetCaption(Caption);
  Item->SetShortCut(Key);
  Item->OnClick = std::move(OnClick);
  Parent->Add(Item);
  return Item;
}

TPageControl* DockPages(TWinControl* Parent, TAlign Align, Integer Size) {
  auto* Pages = new TPageControl(Parent->Owner());
  Pages->SetParent(Parent);
  Pages->SetAlign(Align);
  if (Align == alBottom) Pages->SetHeight(Size);
  else Pages->SetWidth(Size);
  auto* Split = new TSplitter(Parent->Owner());
  Split->SetParent(Parent);
  Split->SetAlign(Align);
  return Pages;
}

}  // namespace

TMainWindow::TMainWindow(THost& Host) : FHost(Host), FForm(Construct<TForm>(nullptr, 0)) {
  FForm->SetCaption("Quillwork");
  FForm->SetBounds(60, 40, 1000, 680);
  FForm->OnClose = TCloseEvent([this](TObject*, TCloseAction&) { FClosed = true; });
  BuildMenu();
  // Below: the messages and the debugger's panels; left and right: the other panels.
  FBottom = DockPages(FForm, alBottom, 150);
  TTabSheet* Messages = NewSheet(FBottom, "Messages");
  FMessages = new TListBox(FForm);
  FMessages->SetParent(Messages);
  FMessages->SetAlign(alClient);
  FLeft = DockPages(FForm, alLeft, 210);
  FRight = DockPages(FForm, alRight, 210);
  FDocuments = new TPageControl(FForm);
  FDocuments->SetParent(FForm);
  FDocuments->SetAlign(alClient);
  FDocuments->OnChange = TNotifyEvent([this](TObject*) { CurrentChanged(); });
  // The status bar lies below everything.
  FStatus = new TStatusBar(FForm);
  FStatus->SetParent(FForm);
  FStatus->SetTop(FForm->ClientHeight());
  for (Integer Width : {360, 160, 160, 160}) FStatus->Panels()->Add()->SetWidth(Width);
  UpdateDocks();
  Refresh();
}

TMainWindow::~TMainWindow() {
  // The module's forms leave the frame before it goes.
  FDocumentTabs.clear();
  FPanelTabs.clear();
  FPanelsOf = nullptr;
  Free(FForm);
}

void TMainWindow::BuildMenu() {
  FMenu = new TMainMenu(FForm);
  TMenuItem* File = AddItem(FMenu->Items(), "&File");
  AddItem(File, "&Save", TNotifyEvent([this](TObject*) { SaveCurrent(); }), ShortCut('S', {ssCtrl}));
  AddItem(File, "&Close", TNotifyEvent([this](TObject*) { CloseCurrent(); }), ShortCut(VK_F4, {ssCtrl}));
  AddItem(File, "-");
  AddItem(File, "E&xit", TNotifyEvent([this](TObject*) { FForm->Close(); }));
  FScriptMenu = AddItem(FMenu->Items(), "&Script", TNotifyEvent([this](TObject*) { UpdateCommands(); }));
  for (const TCommandItem& C : cScriptCommands) {
    std::string Command = C.Command;
    TMenuItem* Item = AddItem(FScriptMenu, C.Caption, nullptr, C.Key ? ShortCut(C.Key, C.Shift) : 0);
    if (!Command.empty()) Item->OnClick = TNotifyEvent([this, Command](TObject*) { RunCommand(Command); });
  }
  // The host's own: a running script pauses at its next line.
  AddItem(FScriptMenu, "-");
  AddItem(FScriptMenu, "&Pause", TNotifyEvent([this](TObject*) { FHost.Scripting->Pause(); }),
          ShortCut(VK_PAUSE, {ssCtrl}));
  FForm->SetMenu(FMenu);
}

TTabSheet* TMainWindow::NewSheet(TPageControl* Pages, const std::string& Caption) {
  auto* Sheet = new TTabSheet(FForm);
  Sheet->SetPageControl(Pages);
  Sheet->SetCaption(Caption);
  return Sheet;
}

TPageControl* TMainWindow::Dock(TDockSide Side) const {
  return Side == TDockSide::Left ? FLeft : Side == TDockSide::Right ? FRight : FBottom;
}

// ---- Documents

void TMainWindow::AddDocument(IServerDocument* Document) {
  if (!Document) return;
  std::string File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document));
  auto Tab = std::make_unique<TDocumentTab>();
  Tab->Document = Document;
  Tab->Sheet = NewSheet(FDocuments, ExtractFileName(File));
  Tab->Holder = std::make_unique<TDockHolder>(Tab->Sheet);
  FDocuments->SetActivePage(Tab->Sheet);
  if (OleCheck(&IServerDocument::GetCount, Document) > 0) {
    ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Document, 0);
    if (View) Tab->Holder->Place(View.As<IExternalForm>().Get());
  }
  FDocumentTabs.push_back(std::move(Tab));
  CurrentChanged();
}

void TMainWindow::RemoveDocument(IServerDocument* Document) {
  auto It = std::find_if(FDocumentTabs.begin(), FDocumentTabs.end(),
                         [&](const auto& T) { return T->Document.Get() == Document; });
  if (It == FDocumentTabs.end()) return;
  TTabSheet* Sheet = (*It)->Sheet;
  FDocumentTabs.erase(It);  // the view leaves the sheet first
  Free(Sheet);
  CurrentChanged();
}

void TMainWindow::ShowDocument(IServerDocument* Document) {
  for (const auto& T : FDocumentTabs)
    if (T->Document.Get() == Document) FDocuments->SetActivePage(T->Sheet);
  CurrentChanged();
}

ComPtr<IServerDocument> TMainWindow::CurrentDocument() const {
  for (const auto& T : FDocumentTabs)
    if (T->Sheet == FDocuments->ActivePage()) return T->Document;
  return nullptr;
}

// The front tab's view is the host's current view; the frame names its document.
void TMainWindow::CurrentChanged() {
  ComPtr<IServerDocumentView> View;
  for (const auto& T : FDocumentTabs)
    if (T->Sheet == FDocuments->ActivePage() && T->Holder->Form()) {
      IExternalForm* Form = T->Holder->Form();
      Form->QueryInterface(IServerDocumentView::IID, reinterpret_cast<void**>(View.Put()));
    }
  FHost.CurrentView = View;
  if (View) View->UpdateStatusBar();
  ComPtr<IServerDocument> Doc = CurrentDocument();
  ShowDocumentPanels(Doc.Get());
  FForm->SetCaption(Doc ? "Quillwork - " + WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc))
                        : AnsiString("Quillwork"));
}

void TMainWindow::SaveCurrent() {
  ComPtr<IServerDocument> Doc = CurrentDocument();
  if (!Doc) return;
  LongBool Saved = 0;
  WideString Kind = OleCheck(&IServerDocument::GetKind, Doc);
  bool Ok = SUCCEEDED(Doc->DoSafeFileSave(Kind, &Saved)) && Saved;
  std::string File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc));
  FHost.Messages.Add("Documents", (Ok ? "saved " : "could not save ") + File);
}

void TMainWindow::CloseCurrent() {
  ComPtr<IServerDocument> Doc = CurrentDocument();
  if (!Doc) return;
  RemoveDocument(Doc.Get());
  FHost.CloseDocument(Doc.Get());
}

// ---- Panels

void TMainWindow::AddPanel(IServerView* View) { DockPanel(View, false); }

void TMainWindow::DockPanel(IServerView* View, bool OfDocument) {
  if (!View) return;
  std::string Name = WideToUtf8(OleCheck(&IServerView::GetViewName, View));
  std::string Caption = WideToUtf8(OleCheck(&IServerView::GetCaption, View));
  auto Tab = std::make_unique<TPanelTab>();
  Tab->View = View;
  Tab->OfDocument = OfDocument;
  Tab->Sheet = NewSheet(Dock(DockSideOf(Name)), Caption.empty() ? Name : Caption);
  Tab->Holder = std::make_unique<TDockHolder>(Tab->Sheet);
  Tab->Holder->Place(ComPtr<IServerView>(View).As<IExternalForm>().Get());
  FPanelTabs.push_back(std::move(Tab));
  UpdateDocks();
}

void TMainWindow::ShowPanel(const std::string& ViewName) {
  for (const auto& Tab : FPanelTabs)
    if (SameText(WideToUtf8(OleCheck(&IServerView::GetViewName, Tab->View)), ViewName))
      if (auto* Pages = dynamic_cast<TPageControl*>(Tab->Sheet->Parent())) Pages->SetActivePage(Tab->Sheet);
}

// A side without panels takes no room.
void TMainWindow::UpdateDocks() {
  for (TPageControl* Side : {FLeft, FRight}) Side->SetVisible(Side->PageCount() > 0);
}

// The front document's panel views (its code explorer) are docked while it is in front.
void TMainWindow::ShowDocumentPanels(IServerDocument* Document) {
  if (Document == FPanelsOf.Get()) return;
  for (size_t I = FPanelTabs.size(); I-- > 0;)
    if (FPanelTabs[I]->OfDocument) {
      TTabSheet* Sheet = FPanelTabs[I]->Sheet;
      FPanelTabs.erase(FPanelTabs.begin() + std::ptrdiff_t(I));
      Free(Sheet);
    }
  FPanelsOf = Document;
  for (Integer I = 1, N = Document ? OleCheck(&IServerDocument::GetCount, Document) : 0; I < N; ++I) {
    ComPtr<IServerView> View(OleCheck(&IServerDocument::GetView, Document, I));
    if (View && OleCheck(&IServerView::GetIsPanel, View)) DockPanel(View.Get(), true);
  }
  UpdateDocks();
}

void TMainWindow::RemovePanel(IServerView* View) {
  auto It = std::find_if(FPanelTabs.begin(), FPanelTabs.end(), [&](const auto& T) { return T->View.Get() == View; });
  if (It == FPanelTabs.end()) return;
  TTabSheet* Sheet = (*It)->Sheet;
  FPanelTabs.erase(It);
  Free(Sheet);
  UpdateDocks();
}

// ---- Commands, messages and the status bar

void TMainWindow::UpdateCommands() {
  ComPtr<ICommandLauncher> Launcher;
  if (!FHost.Modules.empty()) Launcher = OleCheck(&IServerModule::GetCommandLauncher, FHost.Modules.front());
  // The module's commands come first; the host's Pause follows them.
  for (Integer I = 0; I < Integer(std::size(cScriptCommands)); ++I) {
    TMenuItem* Item = FScriptMenu->Items(I);
    const TCommandItem& C = cScriptCommands[I];
    if (!*C.Command) continue;
    LongBool Enabled = Launcher ? -1 : 0, Checked = 0, Visible = -1;
    char Caption[256] = {}, Image[256] = {};
    char Params[1] = {};
    if (Launcher && FAILED(Launcher->GetCommandState(const_cast<AnsiChar*>(C.Command), Params, FHost.CurrentView.Get(),
                                                     Enabled, Checked, Visible, Caption, Image)))
      Enabled = 0;
    Item->SetEnabled(Enabled != 0);
    Item->SetChecked(Checked != 0);
    Item->SetVisible(Visible != 0);
    Item->SetCaption(*Caption ? AnsiString(Caption) : AnsiString(C.Caption));
  }
  FScriptMenu->Items(FScriptMenu->Count() - 1)
      ->SetEnabled(FHost.Scripting && FHost.Scripting->State() == THostScriptingSystem::dsRunning);
}

void TMainWindow::RunCommand(const std::string& Name) {
  if (FHost.Modules.empty()) return;
  ComPtr<ICommandLauncher> Launcher = OleCheck(&IServerModule::GetCommandLauncher, FHost.Modules.front());
  if (!Launcher) return;
  std::vector<char> Params(qw::ClientProcs::cHostTextBufferSize, 0);
  HRESULT Status = Launcher->LaunchCommand(const_cast<AnsiChar*>(Name.c_str()), Params.data(), Integer(Params.size()),
                                           FHost.CurrentView.Get());
  if (FAILED(Status)) FHost.Messages.Add("Commands", Name + " failed");
}

void TMainWindow::Refresh() {
  std::vector<std::string> Lines = FHost.Messages.LinesSince(FMessagesShown);
  FMessagesShown += Lines.size();
  for (const std::string& Line : Lines) FMessages->Items()->Add(Line);
  if (!Lines.empty()) FMessages->SetItemIndex(FMessages->Items()->Count() - 1);
  for (Integer Pane = 0; Pane < FStatus->Panels()->Count(); ++Pane) {
    AnsiString Text = WideToUtf8(FHost.GUIManager.Pane(Pane));
    if (FStatus->Panels()->Items(Pane)->Text() != Text) FStatus->Panels()->Items(Pane)->SetText(Text);
  }
}

}  // namespace qwhost
