// The debugger's panels: the breakpoints, the watch expressions and the call stack of the script
// the host's scripting system runs. The panels change nothing on their own: every change goes to
// the host's lists, and rows follow the notifications the host broadcasts. Values and frames are
// read from the host's debugger while the script is paused; a refresh asked for while a panel is
// hidden waits until it is shown.
#pragma once

#include <vector>

#include "base/Com.h"
#include "server/RT_ScriptingSystem.idl.h"
#include "server/ServerImplementation_Views.h"

namespace qw {

class TAction;
class TActionList;
class TCustomImageList;
class TdxTreeListNode;
class TMenuItem;
class TPopupMenu;
class TXPTreeList;

/// Makes the host show the module's panel of the name and activate it; nothing without a client.
void ShowModulePanel(const WideString& PanelName);

/// What the debugger panels share: a grid filling the form in their common look, registration
/// with the host's notifications, and a refresh that waits while the panel is hidden.
class TDebugPanelForm : public TServerPanelForm, public RT_ClientServerInterface::INotificationHandler {
  QW_CLASS(TDebugPanelForm, TServerPanelForm)
public:
  TDebugPanelForm(TComponent* AOwner, const AnsiString& Caption, const char* GridName);
  ~TDebugPanelForm() override;

  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  HRESULT HandleNotification(RT_ClientServerInterface::INotification* ANotification) override;

  /// True after a refresh that ran while the panel was visible, false after one asked for while
  /// it was hidden.
  bool ValuesCurrent = false;

  TXPTreeList* Grid = nullptr;

protected:
  /// Registers with the host's notifications (unregistered when the form goes).
  void ListenToHost();
  /// The refresh the panel runs when it is shown after a refresh it skipped.
  virtual void Refresh() {}
  /// Handles a notification; false when it was not one of the panel's.
  virtual void Notify(RT_ClientServerInterface::INotification*) {}
  /// The focused row; nil without one.
  TdxTreeListNode* FocusedRow() const;
  void WndProc(TMessage& Message) override;
  static bool NoModifiers(TShiftState Shift);

private:
  bool FListening = false;
};

class TfrmQuillworkBreakPoints : public TDebugPanelForm {
  QW_CLASS(TfrmQuillworkBreakPoints, TDebugPanelForm)
public:
  explicit TfrmQuillworkBreakPoints(TComponent* AOwner);
  ~TfrmQuillworkBreakPoints() override;

  /// Asks for a new breakpoint and adds it to the host's list; needs no panel.
  static void AddBreakPoint();
  /// The breakpoint a row shows.
  RT_ClientServerInterface::IBreakPoint* RowBreakPoint(TdxTreeListNode* Row) const;
  TdxTreeListNode* FindRow(RT_ClientServerInterface::IBreakPoint* BreakPoint) const;

  void actEnabledExecute(TObject* Sender);
  void actDeleteExecute(TObject* Sender);
  void actViewSourceExecute(TObject* Sender);
  void actEditSourceExecute(TObject* Sender);
  void actPropertiesExecute(TObject* Sender);
  void actAddExecute(TObject* Sender);
  void actDeleteAllExecute(TObject* Sender);
  void actDisableAllExecute(TObject* Sender);
  void actEnableAllExecute(TObject* Sender);
  void grdDblClick(TObject* Sender);
  void grdKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  /// Picks the pop-up for a right click at (X, Y): the row menu over a row, else the global one.
  void ChoosePopup(Integer X, Integer Y);

  TActionList* ActionList = nullptr;
  TAction *actEnabled = nullptr, *actDelete = nullptr, *actViewSource = nullptr, *actEditSource = nullptr,
          *actProperties = nullptr, *actAdd = nullptr, *actDeleteAll = nullptr, *actDisableAll = nullptr,
          *actEnableAll = nullptr;
  TPopupMenu *mnuItem = nullptr, *mnuGlobal = nullptr;
  TCustomImageList* Images = nullptr;

protected:
  void Notify(RT_ClientServerInterface::INotification* ANotification) override;

private:
  void FillRow(TdxTreeListNode* Row);
  /// Sets every listed breakpoint's enabled state.
  void EnableAll(bool Enabled);
  void grdMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  /// The breakpoints the rows show, kept alive while they are shown.
  std::vector<ComPtr<RT_ClientServerInterface::IBreakPoint>> FShown;
};

class TWatchForm : public TDebugPanelForm {
  QW_CLASS(TWatchForm, TDebugPanelForm)
public:
  explicit TWatchForm(TComponent* AOwner);

  /// Adds the expression to the host's watch list; its row comes with the host's notification.
  static void AddWatch(const WideString& Expression);
  /// The value text of an expression: its evaluation while the script is paused, else
  /// "Process not accessible"; a failure of the evaluation gives its message.
  static AnsiString EvaluateWatch(const AnsiString& Expression);
  void RefreshValues();
  TdxTreeListNode* FindRow(Integer Id) const;
  Integer RowId(TdxTreeListNode* Row) const;

  void EditWatch1Click(TObject* Sender);
  void AddWatch1Click(TObject* Sender);
  void DeleteWatch1Click(TObject* Sender);
  void DeleteAllWatches1Click(TObject* Sender);
  void tgWatchesKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  TPopupMenu* PopupMenu = nullptr;

protected:
  void Notify(RT_ClientServerInterface::INotification* ANotification) override;
  void Refresh() override { RefreshValues(); }

private:
  void FillRow(TdxTreeListNode* Row, const WideString& Expression);
};

class TForm_CallStack : public TDebugPanelForm, public RT_ClientServerInterface::ICallStackReceiver {
  QW_CLASS(TForm_CallStack, TDebugPanelForm)
public:
  explicit TForm_CallStack(TComponent* AOwner);

  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  HRESULT AddCallStackEntry(Integer ALevel, const WideString& AFileName, const WideString& AText,
                            Integer ALine) override;

  void RefreshCallStack();
  /// Opens the focused frame's line through the module's debugger-UI.
  void OpenFrame();
  void tvCallStackKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
  void Refresh() override { RefreshCallStack(); }
};

}  // namespace qw
