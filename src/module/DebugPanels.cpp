/*
 * Shows breakpoints, watches and the call stack in grids that mirror the state of the host.
 * Commands in the breakpoint and watch panels change the host's lists and do not touch the rows;
 * the host then sends a notification, and Notify adds, refills or deletes the matching row. The
 * call stack has no such notifications and is rebuilt as a whole from the paused debugger. Values
 * that depend on the debugger are computed while a panel is visible; a refresh that finds it
 * hidden clears ValuesCurrent, and the next change of visibility makes up for it.
 */
#include "module/DebugPanels.h"

#include <algorithm>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "module/DebugDialogs.h"
#include "module/ScriptModule.idl.h"
#include "module/ScriptingServices.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "controls/TreeList.h"
#include "ui/ActnList.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TDebugPanelForm, "DebugPanels")
QW_CLASS_IMPL(TfrmQuillworkBreakPoints, "DebugPanels")
QW_CLASS_IMPL(TWatchForm, "DebugPanels")
QW_CLASS_IMPL(TForm_CallStack, "DebugPanels")

using namespace RT_ClientServerInterface;

namespace {

constexpr char cNotAccessible[] = "Process not accessible";
constexpr TColor cPanelBackground = TColor(0xF8F8F8), cPanelGridLines = TColor(0xE8E8E8);
// Notification codes, used in the same way by the breakpoint and the watch notifications.
enum : Integer { cAdded = 0, cRemoved = 1, cChanged = 2 };

/// The host's debugger object; nil without a scripting system or debugger.
ComPtr<IScriptDebugger> OptionalDebugger() {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  return System ? OleCheck(&IScriptingSystem::GetDebugger, System.Get()) : nullptr;
}

/// The module's own server module, as the host knows it.
ComPtr<IServerModule> OwnServerModule() {
  ComPtr<IClient> Host = Client();
  return Host ? OleCheck(&IClient::GetServerModuleByName, Host.Get(), WideString(u"Quillwork")) : nullptr;
}

// An item with an action takes its caption, shortcut and state from that action, and Caption is
// ignored. With neither an action nor a caption the default "-" makes a separator line.
TMenuItem* AddMenuItem(TComponent* Owner, TMenuItem* Parent, TBasicAction* Action, const AnsiString& Caption = "-") {
  auto* Item = new TMenuItem(Owner);
  if (Action) Item->SetAction(Action);
  else Item->SetCaption(Caption);
  Parent->Add(Item);
  return Item;
}

/// A page with a bar beside it, in 16 by 16 pixels on the transparent colour.
void AddBreakPointImage(TCustomImageList* Images, TColor Bar) {
  TBitmap B;
  B.SetSize(16, 16);
  TCanvas* C = B.Canvas();
  // The background is painted in the same colour that AddMasked is given as its mask, so whatever
  // the page and the bar leave uncovered becomes transparent.
  C->Brush()->SetColor(TColor(0xFF00FF));
  C->FillRect(TRect(0, 0, 16, 16));
  C->Brush()->SetColor(clWhite);
  C->Pen()->SetColor(clGray);
  C->Rectangle(4, 1, 14, 15);
  C->Brush()->SetColor(Bar);
  // Right and bottom edges are exclusive: the bar covers columns 1 to 14 and rows 6 to 9, and so
  // sticks out of the page, which covers columns 4 to 13.
  C->FillRect(TRect(1, 6, 15, 10));
  Images->AddMasked(&B, TColor(0xFF00FF));
}

}  // namespace

void ShowModulePanel(const WideString& PanelName) {
  ComPtr<IClient> Host = Client();
  ComPtr<IGUIManager> GUI = Host ? OleCheck(&IClient::GetGUIManager, Host.Get()) : nullptr;
  if (!GUI) return;
  // The panel is made visible before it is activated. The -1 is the true value of a COM-style
  // boolean, as in the breakpoint calls further down.
  OleCheck(GUI->SetPanelVisibleInCurrentForm(PanelName, -1));
  OleCheck(GUI->SetPanelActiveInCurrentForm(PanelName));
}

// -- the panels' common part ------------------------------------------------------------------

TDebugPanelForm::TDebugPanelForm(TComponent* AOwner, const AnsiString& Caption, const char* GridName)
    : TServerPanelForm(AOwner, 0) {
  SetCaption(Caption);
  Grid = new TXPTreeList(this);
  Grid->SetName(GridName);
  Grid->SetParent(this);
  Grid->SetAlign(alClient);
  Grid->SetLookAndFeel(lfFlat);
  Grid->SetShowGrid(true);
  Grid->SetShowLines(false);
  Grid->SetShowRoot(false);
  Grid->SetShowButtons(false);
  // Defaults for the derived panels, which may replace them after this constructor; the call stack
  // does. Row selection makes the commands act on a whole row.
  Grid->SetOptions({aoColumnSizing, aoColumnMoving, aoAutoWidth, aoRowSelect});
  Grid->SetRectangularSelection(false);
  Grid->SetColor(cPanelBackground);
  Grid->SetGridLineColor(cPanelGridLines);
}

TDebugPanelForm::~TDebugPanelForm() {
  // The host holds a pointer to this panel while it is registered, so the registration must end
  // before the panel is gone. FListening skips this for a panel that never registered or whose
  // registration failed.
  if (FListening)
    if (ComPtr<IClient> Host = Client()) Host->UnregisterNotificationHandler(this);
}

// Derived constructors call this as their last step, because a notification may need the grid, its
// columns and its images. Without a host the panel simply stays unregistered.
void TDebugPanelForm::ListenToHost() {
  ComPtr<IClient> Host = Client();
  if (!Host) return;
  OleCheck(Host->RegisterNotificationHandler(this));
  FListening = true;
}

HRESULT TDebugPanelForm::QueryInterface(const GUID& IID, void** Obj) {
  // The pointer is handed out without counting a reference here, so holding it does not by itself
  // keep the panel alive.
  if (IID == INotificationHandler::IID) {
    *Obj = static_cast<INotificationHandler*>(this);
    return S_OK;
  }
  return TServerPanelForm::QueryInterface(IID, Obj);
}

HRESULT TDebugPanelForm::HandleNotification(INotification* ANotification) {
  // Exceptions from Notify stop here. The result of SafeCall is dropped and the host is told S_OK,
  // so a row that cannot be updated is not reported to it as a failed notification.
  SafeCall([&] { Notify(ANotification); });
  return S_OK;
}

TdxTreeListNode* TDebugPanelForm::FocusedRow() const { return Grid->FocusedNode(); }

void TDebugPanelForm::WndProc(TMessage& Message) {
  // The base class goes first so that the change of visibility has been processed when Refresh
  // looks at the panel.
  TServerPanelForm::WndProc(Message);
  if (Message.Msg == CM_VISIBLECHANGED && !ValuesCurrent) Refresh();
}

bool TDebugPanelForm::NoModifiers(TShiftState Shift) {
  return !(Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt));
}

// -- breakpoints ------------------------------------------------------------------------------

TfrmQuillworkBreakPoints::TfrmQuillworkBreakPoints(TComponent* AOwner)
    : TDebugPanelForm(AOwner, "Breakpoints", "grdBreakPoints") {
  SetWidth(696);
  SetHeight(168);
  SetPosition(poScreenCenter);
  struct TColumnSpec {
    const char* Caption;
    Integer Width;
  };
  // The order of the columns is fixed by FillRow, which writes the file to 0, the line to 1 and
  // the condition to 2.
  for (TColumnSpec C : {TColumnSpec{"Module name", 200}, {"Line", 50}, {"Condition", 200}}) {
    TdxTreeListColumn* Column = Grid->CreateColumn();
    Column->SetCaption(C.Caption);
    Column->SetWidth(C.Width);
  }
  Images = new TCustomImageList(this, 16, 16);
  // FillRow selects these by position: 0 is the red bar of an enabled breakpoint, 1 the grey bar
  // of a disabled one.
  AddBreakPointImage(Images, clRed);
  AddBreakPointImage(Images, clGray);
  Grid->SetImages(Images);

  ActionList = new TActionList(this);
  // The action is passed by reference so that the member itself is set. An empty Keys leaves the
  // action without a shortcut, and Secondary adds a further key, such as Del beside Ctrl+D.
  auto MakeAction = [this](TAction*& A, const char* Name, const char* Caption, const char* Keys,
                           void (TfrmQuillworkBreakPoints::*Handler)(TObject*), const char* Secondary = nullptr) {
    A = new TAction(this);
    A->SetName(Name);
    A->SetCaption(Caption);
    if (*Keys) A->SetShortCut(TextToShortCut(Keys));
    if (Secondary) A->SecondaryShortCuts()->Add(Secondary);
    A->SetOnExecute(TNotifyEvent(Handler, this));
    A->SetActionList(ActionList);
  };
  using T = TfrmQuillworkBreakPoints;
  MakeAction(actEnabled, "actEnabled", "&Enabled", "Ctrl+N", &T::actEnabledExecute);
  MakeAction(actDelete, "actDelete", "&Delete", "Ctrl+D", &T::actDeleteExecute, "Del");
  MakeAction(actViewSource, "actViewSource", "&View Source", "Ctrl+V", &T::actViewSourceExecute);
  MakeAction(actEditSource, "actEditSource", "Edit &Source", "Ctrl+E", &T::actEditSourceExecute);
  MakeAction(actProperties, "actProperties", "&Properties...", "Ctrl+E", &T::actPropertiesExecute);
  MakeAction(actAdd, "actAdd", "&Add...", "Ctrl+A", &T::actAddExecute, "Ins");
  MakeAction(actDeleteAll, "actDeleteAll", "&Delete All", "", &T::actDeleteAllExecute);
  MakeAction(actDisableAll, "actDisableAll", "D&isable All", "", &T::actDisableAllExecute);
  MakeAction(actEnableAll, "actEnableAll", "&Enable All", "", &T::actEnableAllExecute);

  mnuItem = new TPopupMenu(this);
  mnuItem->SetName("mnuItem");
  TMenuItem* Root = mnuItem->Items();
  // Each null entry becomes a separator, because AddMenuItem then falls back to its default
  // caption.
  for (TAction* A : {actEnabled, actDelete, static_cast<TAction*>(nullptr), actViewSource, actEditSource,
                     static_cast<TAction*>(nullptr), actProperties, static_cast<TAction*>(nullptr)})
    AddMenuItem(this, Root, A);
  TMenuItem* Sub = AddMenuItem(this, Root, nullptr, "Breakpoints");
  mnuGlobal = new TPopupMenu(this);
  mnuGlobal->SetName("mnuGlobal");
  // The same four actions serve the submenu of the row menu and the menu for the empty area, so
  // both stay alike in caption and behaviour.
  for (TAction* A : {actAdd, actDeleteAll, actDisableAll, actEnableAll}) {
    AddMenuItem(this, Sub, A);
    AddMenuItem(this, mnuGlobal->Items(), A);
  }
  Grid->SetPopupMenu(mnuGlobal);
  Grid->OnDblClick = TNotifyEvent(&T::grdDblClick, this);
  Grid->OnKeyDown = TKeyEvent(&T::grdKeyDown, this);
  Grid->OnMouseDown = TMouseEvent(&T::grdMouseDown, this);
  ListenToHost();
}

TfrmQuillworkBreakPoints::~TfrmQuillworkBreakPoints() {
  // The rows go before the breakpoints they show.
  Grid->ClearNodes();
}

// The row carries a plain pointer. FShown holds the breakpoint for as long as its row exists, so
// the two must be added and removed together.
IBreakPoint* TfrmQuillworkBreakPoints::RowBreakPoint(TdxTreeListNode* Row) const {
  return static_cast<IBreakPoint*>(Row->Data());
}

// Rows are matched by pointer identity, not by file and line. A breakpoint without a row gives
// null, and Notify then ignores the notification.
TdxTreeListNode* TfrmQuillworkBreakPoints::FindRow(IBreakPoint* BreakPoint) const {
  for (Integer I = 0; I < Grid->Count(); ++I)
    if (RowBreakPoint(Grid->Items(I)) == BreakPoint) return Grid->Items(I);
  return nullptr;
}

void TfrmQuillworkBreakPoints::FillRow(TdxTreeListNode* Row) {
  IBreakPoint* B = RowBreakPoint(Row);
  Row->SetStrings(0, WideToUtf8(OleCheck(&IBreakPoint::GetFileName, B)));
  Row->SetStrings(1, IntToStr(OleCheck(&IBreakPoint::GetLine, B) + 1));
  Row->SetStrings(2, WideToUtf8(OleCheck(&IBreakPoint::GetCondition, B)));
  Integer Image = OleCheck(&IBreakPoint::GetEnabled, B) ? 0 : 1;
  Row->SetImageIndex(Image);
  // The selected image is set as well, so that the picture does not change when the row is
  // selected.
  Row->SetSelectedIndex(Image);
}

void TfrmQuillworkBreakPoints::Notify(INotification* ANotification) {
  ComPtr<IBreakPointNotification> N;
  if (!Supports(ANotification, N)) return;
  Integer Code = OleCheck(&IBreakPointNotification::GetCode, N.Get());
  ComPtr<IBreakPoint> B = OleCheck(&IBreakPointNotification::GetBreakPoint, N.Get());
  if (!B) return;
  if (Code == cAdded) {
    // FShown takes the breakpoint before the row stores its plain pointer, so the pointer is never
    // without an owner.
    FShown.push_back(B);
    TdxTreeListNode* Row = Grid->Add();
    Row->SetData(B.Get());
    FillRow(Row);
    return;
  }
  TdxTreeListNode* Row = FindRow(B.Get());
  if (!Row) return;
  if (Code == cRemoved) {
    // The row goes first, while the breakpoint it points to is still held.
    Row->Delete();
    FShown.erase(std::find(FShown.begin(), FShown.end(), B));
  } else if (Code == cChanged) {
    FillRow(Row);
  }
}

void TfrmQuillworkBreakPoints::AddBreakPoint() {
  ComPtr<IServerModule> Module = OwnServerModule();
  WideString FileName, Condition;
  // -1 and the empty file name open the dialog with no line and no file chosen, so the user has to
  // fill in both.
  Integer Line = -1;
  bool Enabled = true;
  if (!ExecuteBreakPointDialog(true, Module.Get(), FileName, Line, Condition, Enabled)) return;
  OleCheck(RequireBreakPointList()->Add(FileName, Line, Condition, Enabled ? -1 : 0));
}

void TfrmQuillworkBreakPoints::actEnabledExecute(TObject*) {
  TdxTreeListNode* Row = FocusedRow();
  if (!Row) return;
  IBreakPoint* B = RowBreakPoint(Row);
  // File and line tell the list which breakpoint is meant, the condition is passed back as it was,
  // and the enabled state is inverted: enabled sends 0, disabled sends -1. The tick and the image
  // follow from the host's state later, not from here.
  OleCheck(RequireBreakPointList()->Update(OleCheck(&IBreakPoint::GetFileName, B), OleCheck(&IBreakPoint::GetLine, B),
                                           OleCheck(&IBreakPoint::GetCondition, B),
                                           OleCheck(&IBreakPoint::GetEnabled, B) ? 0 : -1));
}

void TfrmQuillworkBreakPoints::actDeleteExecute(TObject*) {
  TdxTreeListNode* Row = FocusedRow();
  if (!Row) return;
  IBreakPoint* B = RowBreakPoint(Row);
  OleCheck(RequireBreakPointList()->Remove(OleCheck(&IBreakPoint::GetFileName, B), OleCheck(&IBreakPoint::GetLine, B)));
}

void TfrmQuillworkBreakPoints::actEditSourceExecute(TObject*) {
  TdxTreeListNode* Row = FocusedRow();
  ComPtr<IClient> Host = Client();
  if (!Row || !Host) return;
  IBreakPoint* B = RowBreakPoint(Row);
  WideString FileName = OleCheck(&IBreakPoint::GetFileName, B);
  Integer Line = OleCheck(&IBreakPoint::GetLine, B);
  // OpenDocument needs the document kind as well as the path, so the host is asked to derive it
  // from the path first.
  WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, Host.Get(), FileName);
  ComPtr<IServerDocument> Document = OleCheck(&IClient::OpenDocument, Host.Get(), Kind, FileName);
  if (!Document) return;
  OleCheck(Host->ShowDocument(Document.Get()));
  ComPtr<ITextDocument> Text;
  // The caret takes the zero-based line unchanged, unlike the grid text. A document without a text
  // interface is shown with no caret move.
  if (Supports(Document, Text)) Text->SetCaretPos(0, Line, true);
}

void TfrmQuillworkBreakPoints::actViewSourceExecute(TObject* Sender) {
  if (!FocusedRow()) return;
  actEditSourceExecute(Sender);
  // This is what separates viewing from editing: the focus returns to the panel after the source
  // is shown. The test avoids focusing a window that cannot take it, which would raise an
  // exception.
  if (Visible() && CanFocus()) SetFocus();
}

void TfrmQuillworkBreakPoints::actPropertiesExecute(TObject*) {
  TdxTreeListNode* Row = FocusedRow();
  if (!Row) return;
  IBreakPoint* B = RowBreakPoint(Row);
  // All values are copied out before the modal dialog opens, so nothing is read from the row or
  // its breakpoint afterwards, even if a notification deletes them meanwhile.
  WideString FileName = OleCheck(&IBreakPoint::GetFileName, B);
  Integer Line = OleCheck(&IBreakPoint::GetLine, B);
  WideString Condition = OleCheck(&IBreakPoint::GetCondition, B);
  bool Enabled = OleCheck(&IBreakPoint::GetEnabled, B) != 0;
  ComPtr<IServerModule> Module = OwnServerModule();
  if (!ExecuteBreakPointDialog(false, Module.Get(), FileName, Line, Condition, Enabled)) return;
  OleCheck(RequireBreakPointList()->Update(FileName, Line, Condition, Enabled ? -1 : 0));
}

void TfrmQuillworkBreakPoints::actAddExecute(TObject*) { AddBreakPoint(); }

void TfrmQuillworkBreakPoints::actDeleteAllExecute(TObject*) {
  if (Grid->Count() == 0) return;
  ComPtr<IScriptBreakPointList> List = RequireBreakPointList();
  // Each removal's notification deletes the row behind the walk.
  for (Integer I = Grid->Count() - 1; I >= 0; --I) {
    // Guards against the grid shrinking by more than one row per removal. With 3 rows, if removing
    // row 2 leaves a single row, index 1 is skipped and the walk goes on with 0.
    if (I >= Grid->Count()) continue;
    IBreakPoint* B = RowBreakPoint(Grid->Items(I));
    OleCheck(List->Remove(OleCheck(&IBreakPoint::GetFileName, B), OleCheck(&IBreakPoint::GetLine, B)));
  }
}

void TfrmQuillworkBreakPoints::EnableAll(bool Enabled) {
  if (Grid->Count() == 0) return;
  ComPtr<IScriptBreakPointList> List = RequireBreakPointList();
  // Counting upwards works here because an update refills rows and removes none. Breakpoints
  // already in the wanted state are sent as well.
  for (Integer I = 0; I < Grid->Count(); ++I) {
    IBreakPoint* B = RowBreakPoint(Grid->Items(I));
    OleCheck(List->Update(OleCheck(&IBreakPoint::GetFileName, B), OleCheck(&IBreakPoint::GetLine, B),
                          OleCheck(&IBreakPoint::GetCondition, B), Enabled ? -1 : 0));
  }
}

void TfrmQuillworkBreakPoints::actDisableAllExecute(TObject*) { EnableAll(false); }
void TfrmQuillworkBreakPoints::actEnableAllExecute(TObject*) { EnableAll(true); }

void TfrmQuillworkBreakPoints::grdDblClick(TObject* Sender) { actEditSourceExecute(Sender); }

void TfrmQuillworkBreakPoints::grdKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && NoModifiers(Shift)) {
    Key = 0;
    actPropertiesExecute(Sender);
  }
}

// Picks the menu by what lies under the mouse: a row gets the row menu, with the tick of Enabled
// read fresh from its breakpoint, and the empty area gets the general one.
void TfrmQuillworkBreakPoints::ChoosePopup(Integer X, Integer Y) {
  TdxTreeListNode* Row = Grid->GetNodeAt(X, Y);
  if (Row) {
    Grid->SetPopupMenu(mnuItem);
    actEnabled->SetChecked(OleCheck(&IBreakPoint::GetEnabled, RowBreakPoint(Row)) != 0);
  } else {
    Grid->SetPopupMenu(mnuGlobal);
  }
}

void TfrmQuillworkBreakPoints::grdMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  // Windows opens a context menu after the button press, so the right menu is in place by the time
  // it appears.
  if (Button == mbRight) ChoosePopup(X, Y);
}

// -- watches ----------------------------------------------------------------------------------

TWatchForm::TWatchForm(TComponent* AOwner) : TDebugPanelForm(AOwner, "Watch List", "tgWatches") {
  SetWidth(408);
  SetHeight(184);
  SetBorderStyle(bsSizeToolWin);
  for (const char* Caption : {"Expression", "Value"}) {
    TdxTreeListColumn* Column = Grid->CreateColumn();
    Column->SetCaption(Caption);
    Column->SetWidth(200);
  }
  PopupMenu = new TPopupMenu(this);
  struct TItemSpec {
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TWatchForm::*Handler)(TObject*);
  };
  for (const TItemSpec& S :
       {TItemSpec{"EditWatch1", "&Edit Watch...", "Edit selected watch", &TWatchForm::EditWatch1Click},
        {"AddWatch1", "&Add Watch...", "Add new watch", &TWatchForm::AddWatch1Click},
        {"N1", "-", "", nullptr},
        {"DeleteWatch1", "&Delete Watch", "Remove selected watch", &TWatchForm::DeleteWatch1Click},
        {"DeleteAllWatches1", "Delete All Watches", "Remove all watches", &TWatchForm::DeleteAllWatches1Click}}) {
    TMenuItem* Item = AddMenuItem(this, PopupMenu->Items(), nullptr, S.Caption);
    Item->SetName(S.Name);
    Item->SetHint(S.Hint);
    // The separator has no handler and is left without a click event.
    if (S.Handler) Item->OnClick = TNotifyEvent(S.Handler, this);
  }
  Grid->SetPopupMenu(PopupMenu);
  Grid->OnDblClick = TNotifyEvent(&TWatchForm::EditWatch1Click, this);
  Grid->OnKeyDown = TKeyEvent(&TWatchForm::tgWatchesKeyDown, this);
  ListenToHost();
}

void TWatchForm::AddWatch(const WideString& Expression) {
  Integer Id = 0;
  // The returned id is not needed here: the row is made by Notify, which gets the id from the
  // notification.
  OleCheck(RequireWatchList()->Add(Expression, &Id));
}

AnsiString TWatchForm::EvaluateWatch(const AnsiString& Expression) {
  ComPtr<IScriptDebugger> Debugger = OptionalDebugger();
  // Unless the debugger is paused there is nothing to evaluate against, so running and stopped
  // scripts give the fixed text and Evaluate is not called.
  if (!Debugger || OleCheck(&IScriptDebugger::GetState, Debugger.Get()) != cDebuggerPaused) return cNotAccessible;
  // Each watch answers on its own: one that fails shows why in its row and the others go on.
  WideString Result;
  try {
    OleCheck(Debugger->Evaluate(Utf8ToWide(Expression), 0, &Result));
  } catch (const Exception& E) {
    return E.Message;
  }
  return WideToUtf8(Result);
}

void TWatchForm::RefreshValues() {
  if (!Visible()) {
    // A hidden panel evaluates nothing and just notes that its values are stale; WndProc calls
    // Refresh when the visibility changes.
    ValuesCurrent = false;
    return;
  }
  Grid->BeginUpdate();
  try {
    for (Integer I = 0; I < Grid->Count(); ++I) {
      TdxTreeListNode* Row = Grid->Items(I);
      // The expression is read back from column 0, so that column must hold the plain expression
      // text and nothing else.
      Row->SetStrings(1, EvaluateWatch(Row->Strings(0)));
    }
  } catch (...) {
    // BeginUpdate and EndUpdate must balance, or the grid would stay frozen after a failure.
    // ValuesCurrent is then not set, since some rows may still show old values.
    Grid->EndUpdate();
    throw;
  }
  Grid->EndUpdate();
  ValuesCurrent = true;
}

// The row's data is the watch id itself, stored as a pointer value: id 7 is kept as address 7. It
// must never be dereferenced or freed.
Integer TWatchForm::RowId(TdxTreeListNode* Row) const { return Integer(reinterpret_cast<NativeInt>(Row->Data())); }

TdxTreeListNode* TWatchForm::FindRow(Integer Id) const {
  for (Integer I = 0; I < Grid->Count(); ++I)
    if (RowId(Grid->Items(I)) == Id) return Grid->Items(I);
  return nullptr;
}

void TWatchForm::FillRow(TdxTreeListNode* Row, const WideString& Expression) {
  AnsiString Text = WideToUtf8(Expression);
  Row->SetStrings(0, Text);
  // The expression is written in any case, but evaluating is left out while nobody can see the
  // value.
  if (Visible()) Row->SetStrings(1, EvaluateWatch(Text));
}

void TWatchForm::Notify(INotification* ANotification) {
  ComPtr<IWatchNotification> N;
  if (!Supports(ANotification, N)) return;
  Integer Code = OleCheck(&IWatchNotification::GetCode, N.Get());
  Integer Id = OleCheck(&IWatchNotification::GetWatchId, N.Get());
  // The expression is fetched for added and changed watches alone; for a removal the id is enough
  // to find the row.
  if (Code == cAdded) {
    TdxTreeListNode* Row = Grid->Add();
    Row->SetData(reinterpret_cast<void*>(NativeInt(Id)));
    FillRow(Row, OleCheck(&IWatchNotification::GetExpression, N.Get()));
    return;
  }
  TdxTreeListNode* Row = FindRow(Id);
  if (!Row) return;
  if (Code == cRemoved) Row->Delete();
  else if (Code == cChanged) FillRow(Row, OleCheck(&IWatchNotification::GetExpression, N.Get()));
}

void TWatchForm::EditWatch1Click(TObject*) {
  TdxTreeListNode* Row = FocusedRow();
  if (!Row) return;
  // The id is taken before the modal dialog opens, and the change is sent by id. The row may be
  // deleted while the dialog is up and is not touched again.
  Integer Id = RowId(Row);
  WideString Expression = Utf8ToWide(Row->Strings(0));
  if (ExecuteWatchDialog(false, Expression)) OleCheck(RequireWatchList()->Change(Id, Expression));
}

void TWatchForm::AddWatch1Click(TObject*) {
  WideString Expression;
  if (ExecuteWatchDialog(true, Expression)) AddWatch(Expression);
}

void TWatchForm::DeleteWatch1Click(TObject*) {
  if (TdxTreeListNode* Row = FocusedRow()) OleCheck(RequireWatchList()->Remove(RowId(Row)));
}

void TWatchForm::DeleteAllWatches1Click(TObject*) {
  // Runs from last to first, because each removal may delete its row through Notify; the test
  // skips indexes that no longer exist.
  for (Integer I = Grid->Count() - 1; I >= 0; --I)
    if (I < Grid->Count()) OleCheck(RequireWatchList()->Remove(RowId(Grid->Items(I))));
}

void TWatchForm::tgWatchesKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (!NoModifiers(Shift)) return;
  // Enter edits, Ins adds and Del deletes. Other keys give no handler and pass on unchanged, with
  // Key left as it was.
  void (TWatchForm::*Handler)(TObject*) = Key == VK_RETURN   ? &TWatchForm::EditWatch1Click
                                          : Key == VK_INSERT ? &TWatchForm::AddWatch1Click
                                          : Key == VK_DELETE ? &TWatchForm::DeleteWatch1Click
                                                             : nullptr;
  if (!Handler) return;
  Key = 0;
  (this->*Handler)(Sender);
}

// -- call stack -------------------------------------------------------------------------------

TForm_CallStack::TForm_CallStack(TComponent* AOwner) : TDebugPanelForm(AOwner, "Call Stack", "tvCallStack") {
  SetWidth(531);
  SetHeight(253);
  SetBorderStyle(bsSizeToolWin);
  Grid->SetShowHeader(false);
  // Replaces the common options: without automatic width the single column is not fitted to the
  // grid.
  Grid->SetOptions({aoColumnSizing, aoRowSelect});
  // One column shows the frame's text. The file and line that AddCallStackEntry stores at
  // positions 1 and 2 have no column and serve OpenFrame.
  Grid->CreateColumn()->SetWidth(200);
  Grid->OnDblClick = TNotifyEvent([this](TObject*) { OpenFrame(); });
  Grid->OnKeyDown = TKeyEvent(&TForm_CallStack::tvCallStackKeyDown, this);
}

HRESULT TForm_CallStack::QueryInterface(const GUID& IID, void** Obj) {
  if (IID == ICallStackReceiver::IID) {
    *Obj = static_cast<ICallStackReceiver*>(this);
    return S_OK;
  }
  return TDebugPanelForm::QueryInterface(IID, Obj);
}

HRESULT TForm_CallStack::AddCallStackEntry(Integer, const WideString& AFileName, const WideString& AText,
                                           Integer ALine) {
  // The debugger calls this back for each frame while EnumCallStack runs. SafeCall turns an
  // exception into a failure result, since none may cross the interface. The order text, file,
  // line is what OpenFrame relies on.
  return SafeCall([&] { Grid->Add()->SetTexts({WideToUtf8(AText), WideToUtf8(AFileName), IntToStr(ALine)}); });
}

void TForm_CallStack::RefreshCallStack() {
  if (!Visible()) {
    ValuesCurrent = false;
    return;
  }
  // Old frames go before the state is known, so an earlier stack does not stay on screen. Without
  // a debugger the grid ends up empty and ValuesCurrent keeps its value.
  Grid->ClearNodes();
  ComPtr<IScriptDebugger> Debugger = OptionalDebugger();
  if (!Debugger) return;
  Byte State = OleCheck(&IScriptDebugger::GetState, Debugger.Get());
  // States below paused give one disabled row with the fixed text, paused fills the grid and
  // enables it again, and a state above paused leaves it empty.
  if (State < cDebuggerPaused) {
    Grid->Add()->SetTexts({cNotAccessible, "", ""});
    Grid->SetEnabled(false);
  } else if (State == cDebuggerPaused) {
    OleCheck(Debugger->EnumCallStack(static_cast<ICallStackReceiver*>(this)));
    Grid->SetEnabled(true);
  }
  ValuesCurrent = true;
}

void TForm_CallStack::OpenFrame() {
  TdxTreeListNode* Row = FocusedRow();
  if (!Row) return;
  // The fixed text row has an empty line field, which converts to -1 and ends the call, so Enter
  // or a double click on it does nothing. A real frame with 12 goes on with 12 unchanged.
  Integer Line = StrToIntDef(Row->Strings(2), -1);
  if (Line < 0) return;
  ComPtr<IServerModule> Module = OwnServerModule();
  ComPtr<ScriptModule::IScriptDebuggerUI> UI;
  if (!Module || !Supports(Module, UI)) return;
  LongBool Found = 0;
  // The module's debugger interface opens the source at the frame's file and line. Found is
  // required by the call but not used, so a source that was not found brings no message from here.
  OleCheck(UI->ShowErrorLine(Utf8ToWide(Row->Strings(1)), Line, 0, &Found));
}

void TForm_CallStack::tvCallStackKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && NoModifiers(Shift)) {
    Key = 0;
    OpenFrame();
  }
}

}  // namespace qw
