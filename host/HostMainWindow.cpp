/*
 * Builds the host's main window and keeps its tabs, menus and panels in step with the front
 * document. Each document or panel view sits in a tab sheet through a TDockHolder, which ties the
 * foreign form to the sheet's window and size. Changes of the front tab end in CurrentChanged,
 * which sets the host's current view, tells the old and new views, swaps the document's panels and
 * renews the caption. Menu clicks and keys lead to a THostCommand, whose state CommandEnabled
 * works out and which RunCommand sends to the host, the front document's editor or the first
 * module. When a tab goes, its holder must let go of the view before the sheet is freed, so tab
 * records are erased first and sheets after.
 */
#include "HostMainWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "Host.h"
#include "HostCommands.h"
#include "HostScripting.h"
#include "HostWindows.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qwhost {

namespace {

/// The file types the Open and Save As dialogs list.
constexpr const char* cScriptFilesFilter =
    "Scripts (*.pas;*.vbs;*.js;*.bas;*.tcl;*.inc;*.Instrument)|*.pas;*.vbs;*.js;*.bas;*.tcl;*.inc;*.Instrument|"
    "All files (*)|*";

}  // namespace

using namespace qw;
using namespace qw::RT_ClientServerInterface;

// Names are compared without regard to case, and a name not listed here docks on the right.
TDockSide DockSideOf(const std::string& PanelName) {
  if (SameText(PanelName, "QuillworkObjectInspector")) return TDockSide::Left;
  for (const char* Bottom : {"QuillworkCallStack", "QuillworkWatchList", "QuillworkBreakPoints"})
    if (SameText(PanelName, Bottom)) return TDockSide::Bottom;
  return TDockSide::Right;
}

// Ties one external form to a control that serves as its site. It keeps a reference to the form
// but only a plain pointer to the site, so it must be destroyed while the site still exists.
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
  // Swaps the form shown in the site; null just empties it. The form gets its parent and its size
  // before it is shown, so it first appears in its final place. If a step fails, OleCheck throws
  // with FForm already set, and a later Remove still detaches the form.
  void Place(IExternalForm* Form) {
    Remove();
    FForm = Form;
    if (!FForm) return;
    OleCheck(FForm->SetParentWindow(this));
    OleCheck(FForm->ParentWindowCreated());
    Fit();
    OleCheck(FForm->Show());
  }
  // Runs on each resize of the site, also while no form is placed, hence the test.
  void Fit() {
    if (FForm) FForm->SetBounds(0, 0, FSite->ClientWidth(), FSite->ClientHeight());
  }
  // The reference moves to a local first: a resize that arrives while the form is leaving then
  // finds no form to fit, and the form stays alive until the call returns.
  void Remove() {
    if (!FForm) return;
    ComPtr<IExternalForm> Form = std::move(FForm);
    Form->SetParentWindow(nullptr);
  }
  // Lends the pointer without a reference; it holds only as long as the form stays placed.
  IExternalForm* Form() const { return FForm.Get(); }

private:
  TWinControl* FSite;
  ComPtr<IExternalForm> FForm;
};

// The holder is declared last and so is destroyed first, while the document reference is still
// held. The sheet belongs to the form, not to this record: whoever erases the record frees the
// sheet afterwards.
struct TMainWindow::TDocumentTab {
  ComPtr<IServerDocument> Document;
  TTabSheet* Sheet;
  std::unique_ptr<TDockHolder> Holder;
};

// Follows the same ownership as TDocumentTab: erasing the record detaches the view, and the sheet
// is freed separately.
struct TMainWindow::TPanelTab {
  ComPtr<IServerView> View;
  bool OfDocument = false;  // a panel view of the front document
  TTabSheet* Sheet;
  std::unique_ptr<TDockHolder> Holder;
};

namespace {

// The new item shares its parent's owner, which frees it. A caption of "-" makes a separator line,
// and a Key of 0 means no shortcut.
TMenuItem* AddItem(TMenuItem* Parent, const AnsiString& Caption, TNotifyEvent OnClick = nullptr, TShortCut Key = 0) {
  auto* Item = new TMenuItem(Parent->Owner());
  Item->SetCaption(Caption);
  Item->SetShortCut(Key);
  Item->OnClick = std::move(OnClick);
  Parent->Add(Item);
  return Item;
}

/// The most files the File menu lists as recent.
constexpr size_t cRecentCount = 8;
// The section holds the keys File1 to File8, newest first.
constexpr std::string_view cRecentSection = "Recent Files";

// A document that fails the call counts as unmodified, so QuerySave does not ask about it.
bool IsModified(IServerDocument* Document) {
  LongBool Modified = 0;
  return SUCCEEDED(Document->GetModified(&Modified)) && Modified;
}

std::string FileNameOf(IServerDocument* Document) {
  return WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document));
}

/// Whether two names reach one file: the same name, or the same file on disk (a link, another
/// spelling of the folder).
bool SameFile(const std::string& A, const std::string& B) {
  // Comparing expanded names first also settles names whose file does not exist yet, where stat
  // has nothing to tell.
  if (ExpandFileName(A) == ExpandFileName(B)) return true;
  struct stat SA, SB;
  // Device and inode together identify a file. If either stat fails the names count as different
  // files, as with a Save As to a name not yet on disk.
  return stat(A.c_str(), &SA) == 0 && stat(B.c_str(), &SB) == 0 && SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
}

/// A document still without a file of its own: a new one, named without a folder.
bool IsUnnamed(IServerDocument* Document) { return ExtractFilePath(FileNameOf(Document)).empty(); }

// Size is the height for pages at the bottom and the width for pages at a side.
TPageControl* DockPages(TWinControl* Parent, TAlign Align, Integer Size) {
  auto* Pages = new TPageControl(Parent->Owner());
  Pages->SetParent(Parent);
  Pages->SetAlign(Align);
  if (Align == alBottom) Pages->SetHeight(Size);
  else Pages->SetWidth(Size);
  // The splitter takes the same alignment as the pages and comes after them, so it lies along
  // their inner edge and drags their size.
  auto* Split = new TSplitter(Parent->Owner());
  Split->SetParent(Parent);
  Split->SetAlign(Align);
  return Pages;
}

}  // namespace

TMainWindow::TMainWindow(THost& Host) : FHost(Host), FForm(Construct<TForm>(nullptr, 0)) {
  FForm->SetCaption("Quillwork");
  FForm->SetBounds(60, 40, 1000, 680);
  // A running script's modal form disables this window and holds the keyboard: the keys that
  // stop and pause the run still reach it from there (and from every other window).
  Application->OnShortCut = TShortCutEvent([this](TMessage& Message, bool& Handled) {
    // A key that another handler has already taken is left alone.
    if (!Handled) Handled = RunControlKey(Message);
  });
  FForm->OnCloseQuery = TCloseQueryEvent([this](TObject*, bool& CanClose) { CanClose = QueryClose(); });
  // Closing only sets the flag; the form itself lives until the destructor frees it.
  FForm->OnClose = TCloseEvent([this](TObject*, TCloseAction&) { FClosed = true; });
  // The program coming to the front brings its front document there too.
  FForm->OnActivate = TNotifyEvent([this](TObject*) { AnnounceFront(true); });
  BuildMenu();
  // Below: the messages and the debugger's panels; left and right: the other panels.
  FBottom = DockPages(FForm, alBottom, 150);
  TTabSheet* Messages = NewSheet(FBottom, "Messages");
  FMessages = new TListBox(FForm);
  FMessages->SetParent(Messages);
  FMessages->SetAlign(alClient);
  FMessages->OnDblClick = TNotifyEvent([this](TObject*) {
    const Integer Row = FMessages->ItemIndex();
    // A double click below the last line gives no row.
    if (Row < 0) return;
    // The row serves as the message's index, which holds because Refresh adds one row per message
    // line in order.
    const TMessages::TAction Action = FHost.Messages.ActionOf(std::size_t(Row));
    if (Action.Process.empty()) return;
    AnsiString Parameters = Action.Parameters;
    // The launcher gets a writable buffer, so the text is padded with zeros to at least 256 bytes
    // and always has room for a terminator: 10 characters grow to 256, 300 grow to 301.
    Parameters.resize(std::max<std::size_t>(Parameters.size() + 1, 256));
    FHost.Launcher.Run(Action.Process, Parameters.data(), Integer(Parameters.size()), nullptr);
  });
  FLeft = DockPages(FForm, alLeft, 210);
  FRight = DockPages(FForm, alRight, 210);
  // The documents take whatever room the docked sides leave.
  FDocuments = new TPageControl(FForm);
  FDocuments->SetParent(FForm);
  FDocuments->SetAlign(alClient);
  FDocuments->OnChange = TNotifyEvent([this](TObject*) { CurrentChanged(); });
  // A right click on a tab brings it to the front and offers to close it.
  FTabMenu = new TPopupMenu(FForm);
  AddItem(FTabMenu->Items(), "&Close", TNotifyEvent([this](TObject*) { CloseCurrent(); }));
  FDocuments->OnContextPopup = TContextPopupEvent([this](TObject*, TPoint MousePos, bool& Handled) {
    const Integer Tab = FDocuments->IndexOfTabAt(MousePos.X, MousePos.Y);
    // Set before the tab is looked up, so a right click beside the tabs is used up too and opens
    // nothing.
    Handled = true;
    if (Tab < 0) return;
    FDocuments->SetActivePage(FDocuments->Pages(Tab));
    // Close in the popup acts on the current document, so the clicked tab has to be fully in front
    // before the menu opens.
    CurrentChanged();
    const TPoint At = FDocuments->ClientToScreen(MousePos);
    FTabMenu->Popup(At.X, At.Y);
  });
  // The status bar lies below everything.
  FStatus = new TStatusBar(FForm);
  FStatus->SetParent(FForm);
  // Controls aligned to the bottom stack by their Top, so starting at the client height puts the
  // bar beneath the bottom pages.
  FStatus->SetTop(FForm->ClientHeight());
  // The number of panes is set only here; the loops in CurrentChanged and Refresh go by the panel
  // count.
  for (Integer Width : {360, 160, 160, 160}) FStatus->Panels()->Add()->SetWidth(Width);
  UpdateDocks();
  // Brings in the messages logged before this window existed.
  Refresh();
}

TMainWindow::~TMainWindow() {
  // The handler captured this window, so it must go before the members it uses.
  Application->OnShortCut = nullptr;
  // The module's forms leave the frame before it goes.
  FFrontView = nullptr;
  // Clearing the records detaches the views while their sheets still exist; freeing the form at
  // the end takes the sheets, menus and page controls it owns.
  FDocumentTabs.clear();
  FPanelTabs.clear();
  FPanelsOf = nullptr;
  Free(FForm);
}

// Item tags and click handlers keep pointers to the commands that HostMenus returns, so that table
// must stay in place as long as the menus do.
void TMainWindow::BuildMenu() {
  FMenu = new TMainMenu(FForm);
  FTextMenu = new TPopupMenu(FForm);
  for (const THostMenu& M : HostMenus()) {
    // The context menu's commands come by menu, a line between two menus' groups.
    bool TextGroup = false;
    TMenuItem* Top = AddItem(FMenu->Items(), M.Caption);
    // A menu opening shows its commands' states.
    Top->OnClick = TNotifyEvent([this, Top](TObject*) {
      // The recent items are rebuilt at each opening of the File menu, since the list may have
      // changed since the last one.
      if (Top == FFileMenu) UpdateRecentItems();
      UpdateItems(Top);
    });
    // The first menu in the table is taken as the File menu.
    if (!FFileMenu) FFileMenu = Top;
    for (const THostCommand& C : M.Commands) {
      const THostCommand* Command = &C;
      TNotifyEvent Click = C.IsLine() ? TNotifyEvent() : TNotifyEvent([this, Command](TObject*) { RunCommand(*Command); });
      TMenuItem* Item = AddItem(Top, C.Caption, Click, C.Key);
      // The tag leads UpdateItems from an item back to its command.
      Item->SetTag(NativeInt(Command));
      if (!C.InTextMenu) continue;
      // A line comes only before the first command of a later group: the first menu with text
      // commands gets none, the next gets one.
      if (!TextGroup && FTextMenu->Items()->Count() > 0) AddItem(FTextMenu->Items(), "-");
      TextGroup = true;
      AddItem(FTextMenu->Items(), C.Caption, Click, C.Key)->SetTag(NativeInt(Command));
    }
  }
  // The recent files go between two lines before Exit.
  TMenuItem* Exit = FFileMenu->Items(FFileMenu->Count() - 1);
  FRecentLine = new TMenuItem(FForm);
  FRecentLine->SetCaption("-");
  // This line marks the place for the recent files: UpdateRecentItems inserts them just above it.
  FFileMenu->Insert(FFileMenu->IndexOf(Exit), FRecentLine);
  FForm->SetMenu(FMenu);
  UpdateRecentItems();
}

// FForm owns the sheet, so a sheet whose tab closes earlier has to be freed explicitly.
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
  // Only view 0 goes into the document's tab; ShowDocumentPanels looks at the views from 1 on. A
  // document without views gets an empty sheet.
  if (OleCheck(&IServerDocument::GetCount, Document) > 0) {
    ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Document, 0);
    if (View) Tab->Holder->Place(View.As<IExternalForm>().Get());
  }
  // The record must be in the list before CurrentChanged runs, which finds the front document by
  // searching it.
  FDocumentTabs.push_back(std::move(Tab));
  CurrentChanged();
}

// Takes the tab away without asking or closing anything; CloseDocument does both around it. A
// document without a tab is ignored.
void TMainWindow::RemoveDocument(IServerDocument* Document) {
  auto It = std::find_if(FDocumentTabs.begin(), FDocumentTabs.end(),
                         [&](const auto& T) { return T->Document.Get() == Document; });
  if (It == FDocumentTabs.end()) return;
  // Read before the erase, which destroys the record that holds it.
  TTabSheet* Sheet = (*It)->Sheet;
  // Forgotten so that this pointer, should it come to the front again, counts as newly arrived and
  // is announced.
  if (FAnnounced == Document) FAnnounced = nullptr;
  FDocumentTabs.erase(It);  // the view leaves the sheet first
  Free(Sheet);
  CurrentChanged();
}

// CurrentChanged runs even if the document has no tab or is in front already; then it mainly
// renews the focus and the caption.
void TMainWindow::ShowDocument(IServerDocument* Document) {
  for (const auto& T : FDocumentTabs)
    if (T->Document.Get() == Document) FDocuments->SetActivePage(T->Sheet);
  CurrentChanged();
}

void TMainWindow::FocusCurrentView() {
  // A dialog in front keeps the keyboard (and stays in front): the window takes it only while it
  // is the active one.
  if (!FForm->Visible() || !FForm->HandleAllocated() || GetActiveWindow() != FForm->Handle()) return;
  for (const auto& T : FDocumentTabs)
    if (T->Sheet == FDocuments->ActivePage() && T->Holder->Form()) T->Holder->Form()->SetFocus();
}

ComPtr<IServerDocument> TMainWindow::CurrentDocument() const {
  for (const auto& T : FDocumentTabs)
    if (T->Sheet == FDocuments->ActivePage()) return T->Document;
  return nullptr;
}

// The front tab's view is the host's current view; the frame names its document.
void TMainWindow::CurrentChanged() {
  // Stays null when there is no tab, when the front sheet holds no form, or when the form is not a
  // document view.
  ComPtr<IServerDocumentView> View;
  for (const auto& T : FDocumentTabs)
    if (T->Sheet == FDocuments->ActivePage() && T->Holder->Form()) {
      IExternalForm* Form = T->Holder->Form();
      Form->QueryInterface(IServerDocumentView::IID, reinterpret_cast<void**>(View.Put()));
    }
  // Set before the views are told, so code that reacts to a notification already finds the new
  // current view.
  FHost.CurrentView = View;
  // The view that leaves the front hears it, then the one that comes (a form document's designer,
  // whose selection the Object Inspector shows, follows the front).
  if (View.Get() != FFrontView.Get()) {
    auto Tell = [](IServerDocumentView* To, Integer Code) {
      ComPtr<IDocumentFormNotification> N(new TDocumentFormNotification(Code));
      OleCheck(To->ReceiveNotification(N.Get()));
    };
    // The new view is stored before either one is told, so a nested call during a notification
    // sees no change and tells nobody twice.
    if (ComPtr<IServerDocumentView> Old = std::exchange(FFrontView, View)) Tell(Old.Get(), cDocumentFormDeActivated);
    if (View) Tell(View.Get(), cDocumentFormActivated);
  }
  if (View) View->UpdateStatusBar();
  // Without a document the panes that told of one (caret, mode) are empty.
  else
    for (Integer Pane = 0; Pane < FStatus->Panels()->Count(); ++Pane) FHost.GUIManager.StatusBar_SetState(Pane, {});
  FocusCurrentView();
  ComPtr<IServerDocument> Doc = CurrentDocument();
  // The panels follow the document rather than the view, so a front document without a form still
  // gets its own.
  ShowDocumentPanels(Doc.Get());
  AnnounceFront(false);
  FForm->SetCaption(Doc ? "Quillwork - " + WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc))
                        : AnsiString("Quillwork"));
}

// A document that comes to the front is told so (it looks at its file on disk then); the program
// coming to the front tells its front document again.
void TMainWindow::AnnounceFront(bool Again) {
  ComPtr<IServerDocument> Doc = CurrentDocument();
  const bool Came = Doc.Get() != FAnnounced;
  // Stored before the notification goes out, so a nested call with Again false does not repeat it.
  FAnnounced = Doc.Get();
  // With the same document in front, a switch of tabs back to itself stays silent, while
  // activating the window passes Again and tells it once more.
  if (Doc && (Again || Came)) FHost.NotifyDocument(cDocumentActivating, Doc.Get());
}

// The copies hold references of their own, so a caller can close tabs while going through the
// list.
std::vector<ComPtr<IServerDocument>> TMainWindow::OpenDocuments() const {
  std::vector<ComPtr<IServerDocument>> Result;
  for (const auto& T : FDocumentTabs) Result.push_back(T->Document);
  return Result;
}

bool TMainWindow::HasDocument() const { return FDocuments->ActivePage() && CurrentDocument(); }
bool TMainWindow::HasTextDocument() const { return EditorCommands() != nullptr; }

// Asks the document, not its view. The result is null without a document or when it offers no
// editor commands, which is how HasTextDocument tells a text from other documents.
ComPtr<ITextEditorCommands> TMainWindow::EditorCommands() const {
  ComPtr<ITextEditorCommands> Commands;
  if (ComPtr<IServerDocument> Doc = CurrentDocument()) Supports(static_cast<IInterface*>(Doc.Get()), Commands);
  return Commands;
}

// False means that nothing was saved, either because the dialog was cancelled or because the save
// failed; callers then stop closing.
bool TMainWindow::Save(IServerDocument* Document) {
  if (IsUnnamed(Document)) {
    const std::string FileName = AskSaveName(Document);
    return !FileName.empty() && SaveAs(Document, FileName);
  }
  LongBool Saved = 0;
  WideString Kind = OleCheck(&IServerDocument::GetKind, Document);
  // Success takes both a good result code and the Saved flag, since the call can return normally
  // without having saved.
  const bool Ok = SUCCEEDED(Document->DoSafeFileSave(Kind, &Saved)) && Saved;
  FHost.Messages.Add("Documents", (Ok ? "saved " : "could not save ") + FileNameOf(Document));
  return Ok;
}

// One file, one document: a Save As onto the file of another tab would leave two documents
// writing one file, and the other's text on disk nowhere. The person may close that tab first.
bool TMainWindow::SaveAs(IServerDocument* Document, const std::string& FileName) {
  for (const auto& T : FDocumentTabs) {
    // Skips the document itself, documents that have no file yet, and those with another file.
    if (T->Document.Get() == Document || IsUnnamed(T->Document.Get()) || !SameFile(FileNameOf(T->Document.Get()), FileName)) continue;
    // Closing erases the tab that T refers to, so the document and the caption are copied out
    // beforehand.
    ComPtr<IServerDocument> Other = T->Document;
    const std::string Tab = T->Sheet->Caption();
    const bool Close = MessageDlg(FileName + " is open in the tab " + Tab + ". Close that tab and save this document over its file?",
                                  mtConfirmation, mbYesNo, 0) == mrYes;
    // Closing the other tab may itself ask about unsaved changes, and a Cancel there also gives up
    // this save.
    if (!Close || !CloseDocument(Other.Get())) {
      FHost.Messages.Add("Documents", "not saved as " + FileName + ": it is open in the tab " + Tab);
      return false;
    }
    // The question about the other document may have brought its tab to the front.
    ShowDocument(Document);
    // The loop cannot go on after a close, because the erase has invalidated its position in
    // FDocumentTabs.
    break;
  }
  LongBool Saved = 0;
  WideString Kind = OleCheck(&IServerDocument::GetKind, Document);
  const bool Ok = SUCCEEDED(Document->DoSafeChangeFileNameAndSave(Utf8ToWide(FileName), Kind, &Saved)) && Saved;
  FHost.Messages.Add("Documents", (Ok ? "saved " : "could not save ") + FileName);
  if (!Ok) return false;
  // The name is read back from the document, so the tab shows what the document now calls itself.
  for (const auto& T : FDocumentTabs)
    if (T->Document.Get() == Document) T->Sheet->SetCaption(ExtractFileName(FileNameOf(Document)));
  RememberRecent(FileNameOf(Document));
  // Renews the window caption, which carries the full file name.
  CurrentChanged();
  return true;
}

void TMainWindow::SaveCurrent() {
  if (ComPtr<IServerDocument> Doc = CurrentDocument()) Save(Doc.Get());
}

void TMainWindow::SaveCurrentAs() {
  ComPtr<IServerDocument> Doc = CurrentDocument();
  if (!Doc) return;
  if (const std::string FileName = AskSaveName(Doc.Get()); !FileName.empty()) SaveAs(Doc.Get(), FileName);
}

// The Save As dialog: in the document's folder (a new one's name alone), the scripts' types
// listed, the document's own extension added to a name typed without one.
std::string TMainWindow::AskSaveName(IServerDocument* Document) {
  const std::string Current = FileNameOf(Document);
  auto Dialog = std::make_unique<TSaveDialog>(nullptr);
  Dialog->SetTitle("Save As");
  Dialog->SetFilter(cScriptFilesFilter);
  // The dialog wants the extension without its dot: "Test.vbs" gives "vbs", and a name without an
  // extension gives "pas".
  Dialog->SetDefaultExt(ExtractFileExt(Current).empty() ? "pas" : ExtractFileExt(Current).substr(1));
  Dialog->SetFileName(IsUnnamed(Document) ? ExtractFileName(Current) : Current);
  Dialog->SetOptions(Dialog->Options() + TOpenOptions{ofOverwritePrompt});
  // An empty string means cancelled. The expanded name has a folder, so after saving under it the
  // document no longer counts as unnamed.
  return Dialog->Execute() ? ExpandFileName(Dialog->FileName()) : std::string();
}

// Answers whether the caller may go on. Yes goes on only if the save succeeds, No goes on with the
// changes unsaved, and Cancel or dismissing the box stops.
bool TMainWindow::QuerySave(IServerDocument* Document) {
  if (!IsModified(Document)) return true;
  // Brought to the front so that the person sees which text the question is about.
  ShowDocument(Document);
  switch (MessageDlg("Save changes to " + ExtractFileName(FileNameOf(Document)) + "?", mtConfirmation, mbYesNoCancel,
                     0)) {
    case mrYes: return Save(Document);
    case mrNo: return true;
    default: return false;
  }
}

bool TMainWindow::CloseDocument(IServerDocument* Document) {
  ComPtr<IServerDocument> Doc(Document);  // the tab's reference goes first
  if (!QuerySave(Doc.Get())) return false;
  // The view leaves the window before the host closes the document, while Doc keeps the document
  // alive between the two steps.
  RemoveDocument(Doc.Get());
  FHost.CloseDocument(Doc.Get());
  return true;
}

void TMainWindow::CloseCurrent() {
  if (ComPtr<IServerDocument> Doc = CurrentDocument()) CloseDocument(Doc.Get());
}

// Closing the window asks about every modified document, the front one first; one Cancel or a
// failed save keeps everything open.
bool TMainWindow::QueryClose() {
  // A copy, because saving under another tab's file name can close that tab during the loop.
  std::vector<ComPtr<IServerDocument>> Docs = OpenDocuments();
  if (ComPtr<IServerDocument> Front = CurrentDocument()) {
    // Moves the front document to the head: tabs A, B, C with C in front are asked in the order C,
    // A, B.
    std::erase(Docs, Front);
    Docs.insert(Docs.begin(), Front);
  }
  // No document is closed after its own answer, so a Cancel at the last one still leaves the
  // others open.
  for (const ComPtr<IServerDocument>& Doc : Docs)
    if (!QuerySave(Doc.Get())) return false;
  return true;
}

// Goes through the form's OnCloseQuery, so QueryClose asks about unsaved documents here too.
void TMainWindow::Exit() { FForm->Close(); }

// The modules are tried in order, and the first one that makes a document ends the search.
void TMainWindow::NewDocument() {
  for (const ComPtr<IServerModule>& Module : FHost.Modules) {
    // No kind: the module asks which kind of script to make.
    ComPtr<IServerDocument> Doc;
    // A failure and a success without a document are treated alike: the next module gets its turn.
    if (FAILED(Module->CreateDocument(WideString(), WideString(), Doc.Put())) || !Doc) continue;
    FHost.NotifyDocument(cDocumentOpening, Doc.Get());  // as an opened one: code insight registers the unit
    LongBool Loaded = 0;
    Doc->DoFileLoad(&Loaded);
    AddDocument(Doc.Get());
    FHost.Messages.Add("Documents", "new " + FileNameOf(Doc.Get()));
    return;
  }
}

void TMainWindow::OpenDocumentDialog() {
  auto Dialog = std::make_unique<TOpenDialog>(nullptr);
  Dialog->SetTitle("Open");
  Dialog->SetFilter(cScriptFilesFilter);
  Dialog->SetOptions(Dialog->Options() + TOpenOptions{ofFileMustExist});
  // The dialog starts in the front document's folder; an unnamed document has none to offer.
  if (ComPtr<IServerDocument> Doc = CurrentDocument(); Doc && !IsUnnamed(Doc.Get()))
    Dialog->SetInitialDir(ExtractFilePath(FileNameOf(Doc.Get())));
  if (Dialog->Execute()) OpenFile(ExpandFileName(Dialog->FileName()));
}

// Names are compared here as exact text, so callers should pass the full name as the documents
// report it.
void TMainWindow::OpenFile(const std::string& FileName) {
  // A document open already comes to the front.
  for (const auto& T : FDocumentTabs)
    if (FileNameOf(T->Document.Get()) == FileName) {
      ShowDocument(T->Document.Get());
      RememberRecent(FileName);
      return;
    }
  // Only a file that really opened enters the recent list.
  if (FHost.OpenDocument(WideString(u"QUILLWORK"), Utf8ToWide(FileName))) RememberRecent(FileName);
}

// OpenFile returns no document, so the tab is looked up again by name; if the opening failed, no
// tab matches and nothing is selected.
void TMainWindow::OpenFileAt(const std::string& FileName, Integer X, Integer Y, Integer Length) {
  OpenFile(FileName);
  for (const auto& T : FDocumentTabs)
    if (FileNameOf(T->Document.Get()) == FileName) {
      ComPtr<ITextDocument> Text;
      if (!Supports(static_cast<IInterface*>(T->Document.Get()), Text)) return;
      // The selection stays on line Y: X 5 with Length 3 runs from 5 to 8. A negative Length
      // counts as 0 and only places the caret.
      Text->SelectRange(X, Y, X + std::max<Integer>(Length, 0), Y);
      Text->FocusEditor();
      return;
    }
}

// Does nothing for a document that offers no print preview.
void TMainWindow::PrintPreview() {
  ComPtr<IServerDocument> Doc = CurrentDocument();
  ComPtr<ITextPrintPreview> Preview;
  if (!Doc || !Supports(static_cast<IInterface*>(Doc.Get()), Preview)) return;
  ShowPrintPreview(Preview.Get(), ExtractFileName(FileNameOf(Doc.Get())), FForm);
}

void TMainWindow::PauseScript() { FHost.Scripting->Pause(); }

// A host without a scripting system counts as not running.
bool TMainWindow::ScriptRunning() const {
  return FHost.Scripting && FHost.Scripting->State() == THostScriptingSystem::dsRunning;
}

// ---- Recent files, kept in the host's own options

std::string TMainWindow::SettingsFile() const { return FHost.Options.FileOf(u"Host"); }

// Reads the settings file at every call, so no copy in memory can go stale. Missing or empty
// entries are skipped, and the rest close up.
std::vector<std::string> TMainWindow::RecentFiles() const {
  TIniStore Store(SettingsFile());
  Store.Load();
  std::vector<std::string> Files;
  for (size_t I = 1; I <= cRecentCount; ++I)
    if (std::string F = Store.Read(cRecentSection, "File" + std::to_string(I), ""); !F.empty()) Files.push_back(F);
  return Files;
}

void TMainWindow::RememberRecent(const std::string& FileName) {
  std::vector<std::string> Files = RecentFiles();
  // Removed first, so a file opened again moves up instead of appearing twice: with a, b, c
  // stored, opening b gives b, a, c.
  std::erase_if(Files, [&](const std::string& F) { return F == FileName; });
  Files.insert(Files.begin(), FileName);
  // A ninth file pushes out the oldest.
  if (Files.size() > cRecentCount) Files.resize(cRecentCount);
  TIniStore Store(SettingsFile());
  // Loaded before writing so that the file's other sections survive the save.
  Store.Load();
  // Without this, a list shorter than the stored one would leave old numbered keys behind.
  Store.EraseSection(cRecentSection);
  for (size_t I = 0; I < Files.size(); ++I) Store.Write(cRecentSection, "File" + std::to_string(I + 1), Files[I]);
  if (!Store.Save()) FHost.Messages.Add("Documents", "could not keep the recent files in " + SettingsFile());
}

void TMainWindow::UpdateRecentItems() {
  for (TMenuItem* Item : FRecentItems) {
    // The item is taken out of the menu before it is freed, so the menu never holds a dead one.
    FFileMenu->Remove(Item);
    Free(Item);
  }
  FRecentItems.clear();
  std::vector<std::string> Files = RecentFiles();
  // Each insertion pushes the line one place down, so At counts along: with the line at 5, two
  // files land at 5 and 6 and the line ends at 7.
  Integer At = FFileMenu->IndexOf(FRecentLine);
  for (size_t I = 0; I < Files.size(); ++I) {
    // The click handler outlives this list, so it captures its own copy of the name.
    const std::string File = Files[I];
    auto* Item = new TMenuItem(FForm);
    // The digit after the ampersand is the item's access key; with at most eight files one digit
    // is enough.
    Item->SetCaption("&" + std::to_string(I + 1) + " " + File);
    Item->OnClick = TNotifyEvent([this, File](TObject*) { OpenFile(File); });
    FFileMenu->Insert(At++, Item);
    FRecentItems.push_back(Item);
  }
  // Hidden without files, or two lines could stand next to each other before Exit.
  FRecentLine->SetVisible(!Files.empty());
}

// ---- Panels

void TMainWindow::AddPanel(IServerView* View) { DockPanel(View, false); }

// The view's name picks the side and its caption labels the tab, with the name standing in for an
// empty caption. OfDocument marks panels that leave again with their document.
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

// Brings the panel forward within its own side only. The page control is found through the sheet's
// parent, so the side need not be worked out again.
void TMainWindow::ShowPanel(const std::string& ViewName) {
  for (const auto& Tab : FPanelTabs)
    if (SameText(WideToUtf8(OleCheck(&IServerView::GetViewName, Tab->View)), ViewName))
      if (auto* Pages = dynamic_cast<TPageControl*>(Tab->Sheet->Parent())) Pages->SetActivePage(Tab->Sheet);
}

// A side without panels takes no room.
void TMainWindow::UpdateDocks() {
  // The bottom is left out because its Messages sheet is always there.
  for (TPageControl* Side : {FLeft, FRight}) Side->SetVisible(Side->PageCount() > 0);
}

// The front document's panel views (its code explorer) are docked while it is in front.
void TMainWindow::ShowDocumentPanels(IServerDocument* Document) {
  // CurrentChanged calls this often; with the same document in front its panels stay as they are
  // and keep their state.
  if (Document == FPanelsOf.Get()) return;
  // Runs from the end, so an erase does not shift the entries still to be visited.
  for (size_t I = FPanelTabs.size(); I-- > 0;)
    if (FPanelTabs[I]->OfDocument) {
      TTabSheet* Sheet = FPanelTabs[I]->Sheet;
      FPanelTabs.erase(FPanelTabs.begin() + std::ptrdiff_t(I));
      Free(Sheet);
    }
  // The reference keeps the document alive while its panels are docked, until another document or
  // none takes its place.
  FPanelsOf = Document;
  // View 0 is already in the document's tab, so the search begins at 1. Without a document N is 0
  // and the loop does not run.
  for (Integer I = 1, N = Document ? OleCheck(&IServerDocument::GetCount, Document) : 0; I < N; ++I) {
    ComPtr<IServerView> View(OleCheck(&IServerDocument::GetView, Document, I));
    if (View && OleCheck(&IServerView::GetIsPanel, View)) DockPanel(View.Get(), true);
  }
  UpdateDocks();
}

// Keeps the order of RemoveDocument: the holder detaches the view, then the sheet is freed. A view
// that is not docked is ignored.
void TMainWindow::RemovePanel(IServerView* View) {
  auto It = std::find_if(FPanelTabs.begin(), FPanelTabs.end(), [&](const auto& T) { return T->View.Get() == View; });
  if (It == FPanelTabs.end()) return;
  TTabSheet* Sheet = (*It)->Sheet;
  FPanelTabs.erase(It);
  Free(Sheet);
  UpdateDocks();
}

// ---- Commands, messages and the status bar

bool TMainWindow::CommandEnabled(const THostCommand& C, bool* Checked) {
  // Cleared at once, so every early return leaves the item unticked.
  if (Checked) *Checked = false;
  // A host command without a state function is always enabled.
  if (C.Host) return !C.HostState || (this->*C.HostState)();
  if (C.Editor) {
    ComPtr<ITextEditorCommands> Commands = EditorCommands();
    if (!Commands) return false;
    if (!C.EditorState) return true;
    // Enabled starts as true (-1), so a state function that leaves it untouched leaves the command
    // available.
    LongBool Enabled = -1, Ticked = 0, Visible = -1;
    // The call needs buffers for a caption and an image, but only the enabled and ticked states
    // are used here.
    char Caption[cCommandStateTextSize] = {}, Image[cCommandStateTextSize] = {};
    try {
      (Commands.Get()->*C.EditorState)(C.Params, Enabled, Ticked, Visible, TCommandBuffer(Caption, sizeof Caption),
                                       TCommandBuffer(Image, sizeof Image));
    } catch (...) {
      // A state function that throws only greys its own item, so the menu still opens.
      return false;
    }
    if (Checked) *Checked = Ticked != 0;
    return Enabled != 0;
  }
  // Module commands go to the first module only, here and in RunModuleCommand.
  if (!C.Module || FHost.Modules.empty()) return false;
  ComPtr<ICommandLauncher> Launcher = OleCheck(&IServerModule::GetCommandLauncher, FHost.Modules.front());
  if (!Launcher) return false;
  LongBool Enabled = -1, Ticked = 0, Visible = -1;
  char Caption[cCommandStateTextSize] = {}, Image[cCommandStateTextSize] = {};
  char Params[1] = {};
  if (FAILED(Launcher->GetCommandState(const_cast<AnsiChar*>(C.Module), Params, FHost.CurrentView.Get(), Enabled,
                                       Ticked, Visible, Caption, Image)))
    return false;
  if (Checked) *Checked = Ticked != 0;
  // These items are not hidden, so a command the module calls invisible is shown disabled.
  return Enabled != 0 && Visible != 0;
}

void TMainWindow::UpdateItems(TMenuItem* Parent) {
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    auto* C = reinterpret_cast<const THostCommand*>(Item->Tag());
    // Recent files and the context menu's lines carry no command and keep their state.
    if (!C) continue;
    bool Checked = false;
    Item->SetEnabled(CommandEnabled(*C, &Checked));
    Item->SetChecked(Checked);
  }
}

void TMainWindow::RunCommand(const THostCommand& C) {
  // The kinds are tried in the order host, module, editor; the first that is set runs.
  if (C.Host) {
    (this->*C.Host)();
    return;
  }
  if (C.Module) {
    RunModuleCommand(C.Module);
    return;
  }
  ComPtr<ITextEditorCommands> Commands = EditorCommands();
  if (!Commands || !C.Editor) return;
  std::vector<char> Params(qw::ClientProcs::cHostTextBufferSize, 0);
  std::string Text = C.Params;
  // A line comment command needs the marker of the script's language, so its fixed parameters are
  // replaced by one chosen from the file name.
  if (C.LineComment)
    if (ComPtr<IServerDocument> Doc = CurrentDocument())
      Text = "CommentStr=" + std::string(LineCommentOf(FileNameOf(Doc.Get())));
  // Copies at most one byte less than the buffer holds; the zero left at the end terminates even a
  // text that is cut.
  std::strncpy(Params.data(), Text.c_str(), Params.size() - 1);
  // A failing editor command becomes a line in the messages instead of an exception out of a menu
  // click or a key press.
  try {
    (Commands.Get()->*C.Editor)(TCommandBuffer(Params.data(), Integer(Params.size())));
  } catch (const std::exception& E) {
    FHost.Messages.Add("Commands", std::string(C.Caption) + ": " + E.what());
  } catch (...) {
    FHost.Messages.Add("Commands", std::string(C.Caption) + " failed");
  }
}

void TMainWindow::RunModuleCommand(const std::string& Name) {
  if (FHost.Modules.empty()) return;
  ComPtr<ICommandLauncher> Launcher = OleCheck(&IServerModule::GetCommandLauncher, FHost.Modules.front());
  if (!Launcher) return;
  std::vector<char> Params(qw::ClientProcs::cHostTextBufferSize, 0);
  // The interface takes writable text, hence the cast and the zeroed buffer for parameters.
  HRESULT Status = Launcher->LaunchCommand(const_cast<AnsiChar*>(Name.c_str()), Params.data(), Integer(Params.size()),
                                           FHost.CurrentView.Get());
  if (FAILED(Status)) FHost.Messages.Add("Commands", Name + " failed");
}

// Returns the first command with this key that is enabled at the moment, so commands may share a
// key when their states exclude each other. RunControlOnly narrows the search to those marked
// ControlsRun.
const THostCommand* TMainWindow::EnabledCommandOf(Word Key, bool Alt, bool Shift, bool Ctrl, bool RunControlOnly) {
  TShiftState State;
  if (Alt) State.Include(ssAlt);
  if (Shift) State.Include(ssShift);
  if (Ctrl) State.Include(ssCtrl);
  const TShortCut Wanted = ShortCut(Key, State);
  for (const THostMenu& M : HostMenus())
    for (const THostCommand& C : M.Commands)
      if (C.Key && C.Key == Wanted && (C.ControlsRun || !RunControlOnly) && CommandEnabled(C)) return &C;
  return nullptr;
}

// First half of a pair: it finds the command for a key and keeps it, and LaunchHotkey runs it
// later. Each call replaces what was kept, with null if no command fits.
bool TMainWindow::BufferKey(Word Key, bool Alt, bool Shift, bool Ctrl) {
  FHotkey = EnabledCommandOf(Key, Alt, Shift, Ctrl, false);
  return FHotkey != nullptr;
}

bool TMainWindow::RunControlKey(TMessage& Message) {
  // While nothing runs or is paused, keys take their normal way.
  if (!FHost.Scripting || FHost.Scripting->State() == THostScriptingSystem::dsIdle) return false;
  // Alt is read from bit 29 of the message's LParam; Shift and Ctrl come from the keyboard state,
  // where a negative value means held down.
  const THostCommand* C = EnabledCommandOf(Word(Message.WParam), Message.LParam & 0x20000000, GetKeyState(VK_SHIFT) < 0,
                                           GetKeyState(VK_CONTROL) < 0, true);
  if (C) RunCommand(*C);
  // True uses up the key, so the modal form in front does not act on it as well.
  return C != nullptr;
}

void TMainWindow::LaunchHotkey() {
  // Emptied before the command runs, so one key press runs it once even if the command leads back
  // here.
  const THostCommand* C = std::exchange(FHotkey, nullptr);
  if (C) RunCommand(*C);
}

bool TMainWindow::ShowPopupMenu(std::string_view Name) {
  if (!SameText(Name, cTextMenuName)) return false;
  // This menu has no parent item whose opening would refresh the states, so they are set just
  // before it pops up.
  UpdateItems(FTextMenu->Items());
  TPoint At;
  GetCursorPos(&At);
  FTextMenu->Popup(At.X, At.Y);
  return true;
}

void TMainWindow::ShowMessages() {
  // The list's parent is the Messages sheet, so no separate pointer to the sheet is kept.
  if (auto* Sheet = dynamic_cast<TTabSheet*>(FMessages->Parent())) FBottom->SetActivePage(Sheet);
}

void TMainWindow::Refresh() {
  std::vector<std::string> Lines = FHost.Messages.LinesSince(FMessagesShown);
  // Counts the lines already in the list, so the next call fetches only newer ones: 12 shown and 3
  // new make 15.
  FMessagesShown += Lines.size();
  for (const std::string& Line : Lines) FMessages->Items()->Add(Line);
  // Selecting the last row brings the newest message into view; without new lines the person's
  // selection stays.
  if (!Lines.empty()) FMessages->SetItemIndex(FMessages->Items()->Count() - 1);
  for (Integer Pane = 0; Pane < FStatus->Panels()->Count(); ++Pane) {
    AnsiString Text = WideToUtf8(FHost.GUIManager.Pane(Pane));
    // Text is set only where it differs, which spares the bar needless repainting.
    if (FStatus->Panels()->Items(Pane)->Text() != Text) FStatus->Panels()->Items(Pane)->SetText(Text);
  }
}

}  // namespace qwhost
