// The standard actions: edit commands on the focused edit, the window commands of a form and its
// child forms, help commands, the file and search commands and the actions that show a common
// dialog. An action works on the target the application finds for it (the focused control, then
// the active form); an action given its own control or form works on that one when no other
// target takes it.
#pragma once

#include <memory>

#include "ui/ActnList.h"

namespace qw {

class TCommonDialog;
class TCustomEdit;
class TCustomForm;
class TForm;
class TOpenDialog;
class TSaveDialog;
class TFindDialog;
class TReplaceDialog;
class TFontDialog;
class TColorDialog;
class TPrintDialog;
class TPrinterSetupDialog;
class TPageSetupDialog;
class TBrowseForFolder;

// ---- Edit actions

/// An edit command on the focused edit (or on Control, when set, only that one).
class TEditAction : public TAction {
  QW_CLASS(TEditAction, TAction)
public:
  explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
  virtual TCustomEdit* GetControl(TObject* Target);
  bool HandlesTarget(TObject* Target) override;
  bool Execute() override;
  bool Update() override;
  TCustomEdit* Control() const { return FControl; }
  void SetControl(TCustomEdit* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomEdit* FControl = nullptr;
};

#define QW_STD_ACTION(Name, Base)                                 \
  class Name : public Base {                                      \
    QW_CLASS(Name, Base)                                          \
  public:                                                         \
    explicit Name(TComponent* AOwner);                            \
    void ExecuteTarget(TObject* Target) override;                 \
    void UpdateTarget(TObject* Target) override;                  \
  };

QW_STD_ACTION(TEditCut, TEditAction)
QW_STD_ACTION(TEditCopy, TEditAction)
QW_STD_ACTION(TEditPaste, TEditAction)
QW_STD_ACTION(TEditSelectAll, TEditAction)
QW_STD_ACTION(TEditUndo, TEditAction)
QW_STD_ACTION(TEditDelete, TEditAction)

// ---- Window actions

/// A command on the child forms (FormStyle fsMDIChild) of a form whose style is fsMDIForm: the
/// active form, or Form when set.
class TWindowAction : public TAction {
  QW_CLASS(TWindowAction, TAction)
public:
  explicit TWindowAction(TComponent* AOwner) : TAction(AOwner) {}
  virtual TForm* GetForm(TObject* Target);
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  bool Execute() override;
  TCustomForm* Form() const { return FForm; }
  void SetForm(TCustomForm* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomForm* FForm = nullptr;
};

QW_STD_ACTION(TWindowClose, TWindowAction)
QW_STD_ACTION(TWindowCascade, TWindowAction)
QW_STD_ACTION(TWindowTileHorizontal, TWindowAction)
QW_STD_ACTION(TWindowTileVertical, TWindowAction)
QW_STD_ACTION(TWindowMinimizeAll, TWindowAction)
QW_STD_ACTION(TWindowArrange, TWindowAction)

// ---- Help actions

/// A help command through the application's help (its OnHelp and the active form's).
class THelpAction : public TAction {
  QW_CLASS(THelpAction, TAction)
public:
  explicit THelpAction(TComponent* AOwner) : TAction(AOwner) {}
  bool HandlesTarget(TObject*) override { return true; }
  void UpdateTarget(TObject* Target) override;
  bool Execute() override;
};

QW_STD_ACTION(THelpContents, THelpAction)
QW_STD_ACTION(THelpTopicSearch, THelpAction)
QW_STD_ACTION(THelpOnHelp, THelpAction)
/// The help of the focused control's help context.
QW_STD_ACTION(THelpContextAction, THelpAction)

#undef QW_STD_ACTION

// ---- File actions

/// The base of the file commands.
class TFileAction : public TAction {
  QW_CLASS(TFileAction, TAction)
public:
  explicit TFileAction(TComponent* AOwner) : TAction(AOwner) {}
};

/// Ends the application (closes its main form).
class TFileExit : public TFileAction {
  QW_CLASS(TFileExit, TFileAction)
public:
  explicit TFileExit(TComponent* AOwner);
  bool HandlesTarget(TObject*) override { return true; }
  void ExecuteTarget(TObject* Target) override;
  bool Execute() override;
};

// ---- Dialog actions

/// An action that shows its dialog: BeforeExecute, SetupDialog, the dialog, then DoAccept
/// (OnAccept) or DoCancel (OnCancel); ExecuteResult is what the dialog answered.
class TCommonDialogAction : public TCustomAction {
  QW_CLASS(TCommonDialogAction, TCustomAction)
public:
  TCommonDialogAction(TComponent* AOwner, TCommonDialog* ADialog);
  ~TCommonDialogAction() override;
  bool HandlesTarget(TObject*) override { return true; }
  void ExecuteTarget(TObject* Target) override;
  bool Execute() override;
  bool ExecuteResult() const { return FExecuteResult; }
  TCommonDialog* Dialog() const { return FDialog.get(); }
  virtual void DoAccept() { OnAccept(this); }
  virtual void DoCancel() { OnCancel(this); }
  virtual void SetupDialog() {}

  TNotifyEvent BeforeExecute;
  TNotifyEvent OnAccept;
  TNotifyEvent OnCancel;

private:
  std::unique_ptr<TCommonDialog> FDialog;
  bool FExecuteResult = false;
};

template <class D, class Base = TCommonDialogAction>
class TDialogActionOf : public Base {
public:
  D* Dialog() const { return static_cast<D*>(Base::Dialog()); }

protected:
  using Base::Base;
};

class TFileOpen : public TDialogActionOf<TOpenDialog> {
  QW_CLASS(TFileOpen, TCommonDialogAction)
public:
  explicit TFileOpen(TComponent* AOwner);
};

/// Chooses a file and opens it with the program FileName names (or, without one, the system's
/// opener of its kind of file).
class TFileOpenWith : public TFileOpen {
  QW_CLASS(TFileOpenWith, TFileOpen)
public:
  explicit TFileOpenWith(TComponent* AOwner);
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  void DoAccept() override;

private:
  AnsiString FFileName;
};

class TFileSaveAs : public TDialogActionOf<TSaveDialog> {
  QW_CLASS(TFileSaveAs, TCommonDialogAction)
public:
  explicit TFileSaveAs(TComponent* AOwner);
};

class TFilePrintSetup : public TDialogActionOf<TPrinterSetupDialog> {
  QW_CLASS(TFilePrintSetup, TCommonDialogAction)
public:
  explicit TFilePrintSetup(TComponent* AOwner);
};

/// Page setup: paper, orientation and margins.
class TFilePageSetup : public TDialogActionOf<TPageSetupDialog> {
  QW_CLASS(TFilePageSetup, TCommonDialogAction)
public:
  explicit TFilePageSetup(TComponent* AOwner);
};

class TFontEdit : public TDialogActionOf<TFontDialog> {
  QW_CLASS(TFontEdit, TCommonDialogAction)
public:
  explicit TFontEdit(TComponent* AOwner);
};

class TColorSelect : public TDialogActionOf<TColorDialog> {
  QW_CLASS(TColorSelect, TCommonDialogAction)
public:
  explicit TColorSelect(TComponent* AOwner);
};

class TPrintDlg : public TDialogActionOf<TPrintDialog> {
  QW_CLASS(TPrintDlg, TCommonDialogAction)
public:
  explicit TPrintDlg(TComponent* AOwner);
};

QW_EVENT(TBrowseForFolderCallbackEvent,
         void(TBrowseForFolder* Sender, HWND Wnd, Cardinal uMsg, Integer lParam, Integer lpData, Integer& Result),
         "procedure(Sender: TBrowseForFolder; Wnd: HWND; uMsg: Cardinal; lParam: Integer; lpData: Integer; "
         "var Result: Integer) of object");

QW_ENUM(TBrowseInfoFlag, bifBrowseForComputer, bifBrowseForPrinter, bifBrowseIncludeFiles, bifBrowseIncludeURLS,
        bifDontGoBelowDomain, bifEditBox, bifNewDialogStyle, bifNoNewFolderButton, bifNoTranslateTargets,
        bifReturnFSAncestors, bifReturnOnlyFSDirs, bifShareable, bifStatusText, bifUAHint, bifUseNewUI, bifValidate)

/// Chooses a folder (Folder, also where the choice starts).
class TBrowseForFolder : public TFileAction {
  QW_CLASS(TBrowseForFolder, TFileAction)
public:
  explicit TBrowseForFolder(TComponent* AOwner);
  bool HandlesTarget(TObject*) override { return true; }
  void ExecuteTarget(TObject* Target) override;
  bool Execute() override;
  const AnsiString& Folder() const { return FFolder; }
  void SetFolder(const AnsiString& Value) { FFolder = Value; }
  const AnsiString& DialogCaption() const { return FDialogCaption; }
  void SetDialogCaption(const AnsiString& Value) { FDialogCaption = Value; }

  TNotifyEvent OnAccept;
  TNotifyEvent OnCancel;

private:
  AnsiString FFolder;
  AnsiString FDialogCaption;
};

// ---- Search actions

/// Searches the focused edit (the one focused when the action ran) for the dialog's text from
/// the selection on, down or up, whole words and letter case as the dialog's options say, and
/// selects what it found.
class TSearchAction : public TCommonDialogAction {
  QW_CLASS(TSearchAction, TCommonDialogAction)
public:
  TSearchAction(TComponent* AOwner, TFindDialog* ADialog);
  TFindDialog* FindDialog() const;
  bool HandlesTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  /// Looks for the next match; false (with a message) when there is none.
  virtual bool Search(TObject* Sender);
  TCustomEdit* Control() const { return FControl; }

protected:
  /// Searches from the start of the text rather than from the selection.
  bool FFromStart = false;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomEdit* FControl = nullptr;
};

class TSearchFind : public TSearchAction {
  QW_CLASS(TSearchFind, TSearchAction)
public:
  explicit TSearchFind(TComponent* AOwner);
};

/// Finds the first match from the start of the text.
class TSearchFindFirst : public TSearchFind {
  QW_CLASS(TSearchFindFirst, TSearchFind)
public:
  explicit TSearchFindFirst(TComponent* AOwner);
};

/// Replace and Replace All of its dialog in the edit.
class TSearchReplace : public TSearchAction {
  QW_CLASS(TSearchReplace, TSearchAction)
public:
  explicit TSearchReplace(TComponent* AOwner);
  TReplaceDialog* ReplaceDialog() const;
  /// Replaces the selection when it is a match, then the next ones (all of them for Replace
  /// All); answers how many it replaced.
  Integer Replace(bool All);
};

/// Finds the next match of SearchFind's text; shows SearchFind's dialog when there is no text.
class TSearchFindNext : public TCustomAction {
  QW_CLASS(TSearchFindNext, TCustomAction)
public:
  explicit TSearchFindNext(TComponent* AOwner);
  bool HandlesTarget(TObject*) override { return true; }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  bool Execute() override;
  TSearchFind* SearchFind() const { return FSearchFind; }
  void SetSearchFind(TSearchFind* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TSearchFind* FSearchFind = nullptr;
};

}  // namespace qw
