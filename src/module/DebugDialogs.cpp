/*
 * Builds and runs three debugger dialogs on top of the host's scripting services. The evaluate
 * window is modeless: ShowEvaluateForm reuses the one that is open, and each evaluation goes from
 * the expression box through the debugger into the result memo. The watch and breakpoint dialogs
 * are modal and live for one call of their Execute function, which fills the controls, waits for
 * OK and copies them back to the caller's variables; Cancel leaves those variables alone.
 * Breakpoint lines are zero-based for callers and one-based on screen, so they are converted on
 * the way in and out.
 */
#include "module/DebugDialogs.h"

#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "module/ScriptModule.idl.h"
#include "module/ScriptingServices.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "runtime/Dialogs.h"
#include "controls/PushButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/ExtEdits.h"
#include "controls/Labels.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TForm_Evaluate, "DebugDialogs")
QW_CLASS_IMPL(TfrmWatch, "DebugDialogs")
QW_CLASS_IMPL(TfrmBreakPoint, "DebugDialogs")

using namespace RT_ClientServerInterface;

namespace {

// The window that ShowEvaluateForm reuses. Application owns the form; this pointer does not, and
// it is cleared both on close and on destruction.
TForm_Evaluate* GEvaluateForm = nullptr;

bool NoModifiers(TShiftState Shift) {
  return !(Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt));
}

bool Blank(const AnsiString& S) { return Trim(S).empty(); }

/// The host's debugger object; nil without a scripting system or debugger.
ComPtr<IScriptDebugger> OptionalDebugger() {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  return System ? OleCheck(&IScriptingSystem::GetDebugger, System.Get()) : nullptr;
}

TXPLabel* BoundLabel(TComponent* Owner, TWinControl* Parent, const char* Name, const AnsiString& Caption,
                     TWinControl* FocusControl, Integer Left, Integer Top) {
  // The letter after & in Caption is an access key that moves the focus to FocusControl, so
  // callers create the control before its label.
  auto* L = PlaceControl<TXPLabel>(Owner, Parent, Name, Left, Top, 120, 16);
  L->SetCaption(Caption);
  L->SetFocusControl(FocusControl);
  return L;
}

}  // namespace

// -- Evaluate ---------------------------------------------------------------------------------

TForm_Evaluate::TForm_Evaluate(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  SetCaption("Evaluate");
  SetBorderIcons({biSystemMenu});
  // The form sees keys before the focused control does, so FormKeyDown catches Esc even while the
  // expression box or the memo has the focus.
  SetKeyPreview(true);
  SetWidth(594);
  SetHeight(281);
  // Equal minimum and maximum pin the height at 281; no limit is put on the width.
  Constraints()->SetMinHeight(281);
  Constraints()->SetMaxHeight(281);
  txtExpression = PlaceControl<TXPHistoryEdit>(this, this, "txtExpression", 8, 24, 570, 21);
  // The text is set before OnChange is attached: txtExpressionChange uses btnEvaluate, which is
  // still null at this point.
  txtExpression->SetText("");
  txtExpression->OnChange = TNotifyEvent(&TForm_Evaluate::txtExpressionChange, this);
  txtExpression->OnKeyDown = TKeyEvent(&TForm_Evaluate::txtExpressionKeyDown, this);
  BoundLabel(this, this, "lblExpression", "&Expression :", txtExpression, 8, 6);
  txtResult = PlaceControl<TMemo>(this, this, "txtResult", 8, 70, 570, 140);
  txtResult->SetReadOnly(true);
  txtResult->SetScrollBars(ssVertical);
  txtResult->Lines()->Clear();
  BoundLabel(this, this, "lblResult", "&Result :", txtResult, 8, 52);
  btnEvaluate = PlaceControl<TXPBitBtn>(this, this, "btnEvaluate", 414, 218, 75, 25);
  btnEvaluate->SetCaption("E&valuate");
  btnEvaluate->SetDefault(true);
  btnEvaluate->SetEnabled(false);
  btnEvaluate->OnClick = TNotifyEvent(&TForm_Evaluate::btnEvaluateClick, this);
  btnClose = PlaceControl<TXPBitBtn>(this, this, "btnClose", 503, 218, 75, 25);
  btnClose->SetCaption("&Close");
  btnClose->SetCancel(true);
  btnClose->OnClick = TNotifyEvent(&TForm_Evaluate::btnCloseClick, this);
  OnKeyDown = TKeyEvent(&TForm_Evaluate::FormKeyDown, this);
  OnClose = TCloseEvent(&TForm_Evaluate::FormClose, this);
}

TForm_Evaluate::~TForm_Evaluate() {
  // A closed window is destroyed later, when a newer one may already be registered. The comparison
  // keeps the old window from clearing the newer one's pointer.
  if (GEvaluateForm == this) GEvaluateForm = nullptr;
}

// The box answers this expression, with its value or why it has none; never with an earlier one.
void TForm_Evaluate::Evaluate() {
  txtResult->SetText("");
  ComPtr<IScriptDebugger> Debugger = OptionalDebugger();
  if (!Debugger) return;
  WideString Result;
  try {
    // OleCheck turns a failed result into an exception, so a script error lands in the handler
    // below and its message is shown in place of a value. The debugger is looked up outside this
    // try, so a failure there reaches the caller.
    OleCheck(Debugger->Evaluate(Utf8ToWide(txtExpression->GetText()), -1, &Result));
  } catch (const Exception& E) {
    Result = Utf8ToWide(E.Message);
  }
  txtResult->SetText(WideToUtf8(Result));
}

void TForm_Evaluate::txtExpressionChange(TObject*) { btnEvaluate->SetEnabled(!Blank(txtExpression->GetText())); }

void TForm_Evaluate::btnEvaluateClick(TObject*) { Evaluate(); }

void TForm_Evaluate::btnCloseClick(TObject*) { Close(); }

void TForm_Evaluate::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && NoModifiers(Shift)) {
    // Zero marks the key as handled, so the focused control does not process it again.
    Key = 0;
    Close();
  }
}

// Enter evaluates even a blank expression, which the button refuses.
void TForm_Evaluate::txtExpressionKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && NoModifiers(Shift)) {
    Key = 0;
    Evaluate();
  }
}

void TForm_Evaluate::FormClose(TObject*, TCloseAction& Action) {
  // With caFree the form is destroyed after closing, not just hidden. The destruction comes later,
  // so the pointer is cleared at once and a ShowEvaluateForm call in between builds a new window.
  Action = caFree;
  GEvaluateForm = nullptr;
}

TForm_Evaluate* EvaluateForm() { return GEvaluateForm; }

void ShowEvaluateForm(const AnsiString& Expression) {
  if (!GEvaluateForm) {
    auto* Form = new TForm_Evaluate(Application);
    Form->AfterConstruction();
    // Registered before the first evaluation: if that raises, the next call still finds this
    // window and shows it.
    GEvaluateForm = Form;
    Form->txtExpression->SetText(Expression);
    if (!Expression.empty()) Form->Evaluate();
  }
  GEvaluateForm->Show();
}

void CloseEvaluateForm() {
  if (GEvaluateForm) GEvaluateForm->Close();
}

// -- Watch ------------------------------------------------------------------------------------

TfrmWatch::TfrmWatch(TComponent* AOwner, bool IsNew, const WideString& Expression) : TInputDialog(AOwner) {
  SetCaption(IsNew ? "Add New Watch" : "Watch Properties");
  AddLabel("lblExpression", "&Expression", 12);
  txtExpression = AddEdit("txtExpression", 30);
  txtExpression->SetText(WideToUtf8(Expression));
  txtExpression->OnChange = TNotifyEvent(&TfrmWatch::txtExpressionChange, this);
  OKButton->SetName("btnOk");
  CancelButton->SetName("btnCancel");
  PlaceButtons(62);
  // The text was set before OnChange was attached, so the first state of the OK button is computed
  // here: disabled for a blank expression, enabled otherwise.
  txtExpressionChange(nullptr);
}

void TfrmWatch::txtExpressionChange(TObject*) { OKButton->SetEnabled(!Blank(txtExpression->GetText())); }

bool TfrmWatch::FieldsFilled() { return Required(txtExpression); }

bool ExecuteWatchDialog(bool IsNew, WideString& Expression) {
  auto D = NewDialog<TfrmWatch>(Application, IsNew, Expression);
  if (D->ShowModal() != mrOk) return false;
  Expression = Utf8ToWide(D->txtExpression->GetText());
  return true;
}

// -- Breakpoint -------------------------------------------------------------------------------

TfrmBreakPoint::TfrmBreakPoint(TComponent* AOwner, bool IsNew, IServerModule* Module) : TInputDialog(AOwner) {
  IsAdding = IsNew;
  SetCaption(IsNew ? "Add New Breakpoint" : "Breakpoint Properties");
  cbxFileName = PlaceControl<TXPComboBox>(this, Panel, "cbxFileName", 100, 12, 340, 21);
  // This style takes no free text, so the choice is read from ItemIndex, where -1 means that
  // nothing is selected.
  cbxFileName->SetStyle(csDropDownList);
  BoundLabel(this, Panel, "lblFileName", "&File Name:", cbxFileName, 12, 15);
  txtLineNumber = PlaceControl<TXPEdit>(this, Panel, "txtLineNumber", 100, 42, 80, 21);
  txtLineNumber->SetText("1");
  BoundLabel(this, Panel, "lblLineNumber", "&Line Number:", txtLineNumber, 12, 45);
  txtCondition = PlaceControl<TXPEdit>(this, Panel, "txtCondition", 100, 72, 340, 21);
  txtCondition->SetText("");
  BoundLabel(this, Panel, "lblCondition", "&Condition:", txtCondition, 12, 75);
  chkEnabled = PlaceControl<TXPCheckBox>(this, Panel, "chkEnabled", 100, 102, 120, 17);
  chkEnabled->SetCaption("&Enabled");
  chkEnabled->SetChecked(true);
  OKButton->SetName("btnOK");
  CancelButton->SetName("btnCancel");
  OKButton->SetBounds(290, 140, 75, 25);
  CancelButton->SetBounds(378, 140, 75, 25);
  SetClientWidth(465);
  SetClientHeight(177);

  if (Module) {
    Integer Count = OleCheck(&IServerModule::GetDocumentCount, Module);
    for (Integer I = 0; I < Count; ++I) {
      ComPtr<IServerDocument> Document = OleCheck(&IServerModule::GetDocuments, Module, I);
      ComPtr<ScriptModule::IScriptDocumentCommands> Commands;
      // Documents without the script commands interface are skipped before either list grows, so
      // an entry has the same index in the combo box and in Documents.
      if (!Document || !Supports(Document.Get(), Commands)) continue;
      cbxFileName->Items()->Add(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document.Get())));
      Documents.push_back(Document);
    }
  }
  // File and line identify an existing breakpoint, so editing leaves just the condition and the
  // enabled state open to change.
  cbxFileName->SetEnabled(IsNew);
  txtLineNumber->SetEnabled(IsNew);
}

TfrmBreakPoint::~TfrmBreakPoint() = default;

void TfrmBreakPoint::SetValues(const WideString& FileName, Integer Line, const WideString& Condition, bool Enabled) {
  // IndexOf gives -1 for a file that is not listed, the same as no selection, and ValidateInput
  // then refuses it.
  cbxFileName->SetItemIndex(FileName.empty() ? -1 : cbxFileName->Items()->IndexOf(WideToUtf8(FileName)));
  // Zero-based 11 is shown as 12. A negative line empties the box, replacing the 1 set by the
  // constructor.
  txtLineNumber->SetText(Line < 0 ? AnsiString() : IntToStr(Line + 1));
  txtCondition->SetText(WideToUtf8(Condition));
  chkEnabled->SetChecked(Enabled);
}

bool TfrmBreakPoint::ValidateInput() {
  // In edit mode the file list is disabled: it cannot take the focus then.
  auto Fail = [this](TWinControl* Control, const AnsiString& Message) {
    if (Control && Control->CanFocus()) SetActiveControl(Control);
    ShowError(Message, "Error");
    return false;
  };
  if (cbxFileName->ItemIndex() < 0) return Fail(cbxFileName, "Please select file name from the list");
  Integer Line = 0;
  if (!TryStrToInt(txtLineNumber->GetText(), Line)) return Fail(txtLineNumber, "Please enter valid number for line");
  WideString FileName = Utf8ToWide(cbxFileName->Items()->Strings(cbxFileName->ItemIndex()));
  ComPtr<IClient> Host = Client();
  ComPtr<IServerDocument> Document = Host ? OleCheck(&IClient::GetDocumentByPath, Host.Get(), FileName) : nullptr;
  ComPtr<ITextDocument> Text;
  // Without a document, or with one that has no text interface, the count is 0 and no number
  // passes the range test. With 40 lines, 1 and 40 pass while 0 and 41 fail.
  Integer Count = Document && Supports(Document.Get(), Text) ? Text->GetLineCount() : 0;
  if (Line < 1 || Line > Count) return Fail(txtLineNumber, Format("Please enter number from 1 to %d", {Count}));
  // An edited breakpoint would find itself in the list, so duplicates are looked for only when
  // adding. The list is asked with the zero-based line: typed 12 is searched as 11.
  if (IsAdding) {
    LongBool Found = 0;
    OleCheck(RequireBreakPointList()->Find(FileName, Line - 1, &Found));
    if (Found) return Fail(nullptr, "This breakpoint already entered");
  }
  return true;
}

bool ExecuteBreakPointDialog(bool IsNew, IServerModule* Module, WideString& FileName, Integer& Line,
                             WideString& Condition, bool& Enabled) {
  auto D = NewDialog<TfrmBreakPoint>(Application, IsNew, Module);
  D->SetValues(FileName, Line, Condition, Enabled);
  if (D->ShowModal() != mrOk) return false;
  FileName = Utf8ToWide(D->cbxFileName->Items()->Strings(D->cbxFileName->ItemIndex()));
  // ValidateInput has already parsed this text by the time OK is accepted, so StrToInt gets a
  // valid number; 12 goes back to the caller as 11.
  Line = StrToInt(D->txtLineNumber->GetText()) - 1;
  Condition = Utf8ToWide(D->txtCondition->GetText());
  Enabled = D->chkEnabled->Checked();
  return true;
}

}  // namespace qw
