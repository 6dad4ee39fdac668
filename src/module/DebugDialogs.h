// The debugger's small dialogs: the modeless Evaluate dialog, which evaluates an expression in
// the paused script through the host's debugger; the watch dialog, which asks for a watch
// expression; and the breakpoint dialog, which asks for the file, line, condition and enabled
// state of a breakpoint and checks them. The watch and breakpoint dialogs only collect values:
// their callers hand them to the host's lists.
#pragma once

#include <vector>

#include "base/Com.h"
#include "editor/InputDialogKit.h"
#include "host-contract/RT_ClientServerInterface.idl.h"

namespace qw {

class TCheckBox;
class TMemo;
class TXPCheckBox;
class TXPComboBox;
class TXPHistoryEdit;

class TForm_Evaluate : public TServerDialog {
  QW_CLASS(TForm_Evaluate, TServerDialog)
public:
  explicit TForm_Evaluate(TComponent* AOwner);
  ~TForm_Evaluate() override;

  /// Evaluates the expression box's text in the paused script (mode -1) into the result memo,
  /// or the failure's message; the memo is emptied without a debugger object.
  void Evaluate();
  void txtExpressionChange(TObject* Sender);
  void btnEvaluateClick(TObject* Sender);
  void btnCloseClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void txtExpressionKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormClose(TObject* Sender, TCloseAction& Action);

  TXPHistoryEdit* txtExpression = nullptr;
  TMemo* txtResult = nullptr;
  TXPBitBtn* btnEvaluate = nullptr;
  TXPBitBtn* btnClose = nullptr;
};

/// The open Evaluate dialog; nil while none is open.
TForm_Evaluate* EvaluateForm();
/// Opens the Evaluate dialog with Expression (evaluated at once when not empty), or shows the
/// open one unchanged.
void ShowEvaluateForm(const AnsiString& Expression);
void CloseEvaluateForm();

class TfrmWatch : public TInputDialog {
  QW_CLASS(TfrmWatch, TInputDialog)
public:
  TfrmWatch(TComponent* AOwner, bool IsNew, const WideString& Expression);
  /// OK is enabled exactly while the expression is not blank.
  void txtExpressionChange(TObject* Sender);

  TXPEdit* txtExpression = nullptr;

protected:
  bool FieldsFilled() override;
};

/// Asks for a watch expression; true on OK, Expression then holds the text as typed.
bool ExecuteWatchDialog(bool IsNew, WideString& Expression);

class TfrmBreakPoint : public TInputDialog {
  QW_CLASS(TfrmBreakPoint, TInputDialog)
public:
  TfrmBreakPoint(TComponent* AOwner, bool IsNew, RT_ClientServerInterface::IServerModule* Module);
  ~TfrmBreakPoint() override;

  /// Shows the values: the file's entry selected when listed, Line zero-based (-1: none).
  void SetValues(const WideString& FileName, Integer Line, const WideString& Condition, bool Enabled);
  /// Checks the input in order; the first failure focuses its control, shows its message and
  /// answers false.
  bool ValidateInput();

  bool IsAdding = false;
  TXPComboBox* cbxFileName = nullptr;
  TXPEdit* txtLineNumber = nullptr;
  TXPEdit* txtCondition = nullptr;
  TXPCheckBox* chkEnabled = nullptr;
  /// The script document each entry of the file list names.
  std::vector<ComPtr<RT_ClientServerInterface::IServerDocument>> Documents;

protected:
  bool FieldsFilled() override { return ValidateInput(); }
};

/// Asks for a breakpoint; Line is zero-based (-1: none). True when the user confirmed and the
/// input passed the checks; the values then hold the dialog's, otherwise they are unchanged.
bool ExecuteBreakPointDialog(bool IsNew, RT_ClientServerInterface::IServerModule* Module, WideString& FileName,
                             Integer& Line, WideString& Condition, bool& Enabled);

}  // namespace qw
