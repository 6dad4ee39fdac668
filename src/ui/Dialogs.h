// The dialog service behind every modal dialog and message box, and the class library's dialogs:
// message dialogs and boxes, input queries, file, font, colour, print, find and replace dialogs,
// and the folder picker. The service shows our own forms (interactive), takes a test's script of
// answers (scripted), or writes the dialog's text to standard output and ends the process with
// exit code 1 (unattended).
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui/Forms.h"

namespace qw {

class TButton;

// ---- Message boxes by the platform's names

inline constexpr UINT MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                      MB_RETRYCANCEL = 5, MB_TYPEMASK = 0xF, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10,
                      MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
                      MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0, MB_DEFBUTTON1 = 0,
                      MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00, MB_APPLMODAL = 0,
                      MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;

/// A message box (through the dialog service); answers the ID of the button pressed.
Integer MessageBox(HWND Owner, const char* Text, const char* Caption, UINT Type);

// ---- Message dialogs

QW_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
QW_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp)
QW_SET(TMsgDlgButtons, TMsgDlgBtn)
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo}, mbYesNoCancel{mbYes, mbNo, mbCancel},
    mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel}, mbOKCancel{mbOK, mbCancel},
    mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore}, mbAbortIgnore{mbAbort, mbIgnore};

/// The class of the message dialogs' forms.
class TMessageForm : public TForm {
  QW_CLASS(TMessageForm, TForm)
public:
  explicit TMessageForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

/// The form of a message dialog: an icon for its kind, the text and a row of buttons.
TForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
Integer MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
/// MessageDlg at a screen position (-1 for both: centred on the screen).
Integer MessageDlgPos(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx, Integer X,
                      Integer Y);
/// MessageDlgPos with a caption of its own in place of the kind's.
Integer MessageDlgCaption(const AnsiString& Caption, const AnsiString& Msg, TMsgDlgType DlgType,
                          TMsgDlgButtons Buttons, Integer HelpCtx = 0, Integer X = -1, Integer Y = -1);
void ShowMessage(const AnsiString& Msg);
void ShowMessagePos(const AnsiString& Msg, Integer X, Integer Y);
/// Asks for a value; true (with Value changed) when the user pressed OK.
bool InputQuery(const AnsiString& ACaption, const AnsiString& APrompt, AnsiString& Value);
AnsiString InputBox(const AnsiString& ACaption, const AnsiString& APrompt, const AnsiString& ADefault);
/// The folder picker: true (with Directory set) when a folder was chosen under Root.
bool SelectDirectory(const AnsiString& Caption, const AnsiString& Root, AnsiString& Directory);

// ---- The service

QW_ENUM(TDialogServiceMode, dsmInteractive, dsmScripted, dsmUnattended)
QW_ENUM(TDialogKind, dkMessage, dkModalForm, dkInput, dkOpen, dkSave, dkFont, dkColor, dkPrint, dkPrinterSetup, dkFind,
        dkReplace, dkFolder, dkTask, dkPageSetup)

/// What a dialog asks: its kind, caption and text (message, prompt, title or class name).
struct TDialogRequest {
  TDialogKind Kind = dkMessage;
  AnsiString Caption;
  AnsiString Text;
};

/// A scripted answer: the button pressed and what the dialog's fields take.
struct TDialogAnswer {
  TModalResult Result = mrOk;
  AnsiString Text;                // an input value, a file or folder name, the text to find
  std::vector<AnsiString> Files;  // the files of a multiple selection
  AnsiString ReplaceText;         // the replacement of a replace dialog
  TColor Color = clBlack;         // a colour dialog's choice
  Integer Options = -1;           // option bits to set (-1: keep the dialog's)
  /// Fills the form or dialog before it closes (a modal form's controls, a font).
  std::function<void(TObject* Dialog)> Apply;
};

QW_EXCEPTION(EDialogScriptError, Exception)
/// Raised where a dialog needs a newer platform than the one running.
QW_EXCEPTION(EPlatformVersionException, Exception)

/// How dialogs are answered now (interactive unless a host or a test says otherwise).
TDialogServiceMode DialogServiceMode();
void SetDialogServiceMode(TDialogServiceMode Mode);
/// Hands a dialog to the service. Scripted: records it and answers it from the script (raises
/// EDialogScriptError when the script has no answer left); unattended: writes Line to standard
/// output and ends the process with exit code 1; interactive: answers false, the dialog is shown
/// (unless no one can see it: headless answers, or the program's refusal, see HeadlessDialogs.h).
bool DialogServiceAnswer(const TDialogRequest& Request, const AnsiString& Line, TDialogAnswer& Answer);
/// The service's part of TCustomForm::ShowModal: true with the result when it answered.
bool DialogServiceShowModal(TCustomForm* Form, TModalResult& Result);

/// A script of answers for the dialogs a test triggers: the service is scripted while it lives.
class TDialogScript {
public:
  TDialogScript();
  explicit TDialogScript(std::initializer_list<TDialogAnswer> Answers);
  ~TDialogScript();
  TDialogScript(const TDialogScript&) = delete;
  TDialogScript& operator=(const TDialogScript&) = delete;

  TDialogScript& Answer(TDialogAnswer A);
  TDialogScript& Answer(TModalResult Result);
  /// The dialogs asked so far, oldest first.
  const std::vector<TDialogRequest>& Requests() const;
  /// The answers not used yet.
  size_t Pending() const;

private:
  TDialogServiceMode FSavedMode;
};

// ---- Common dialogs

/// The base of the dialogs that Execute shows.
class TCommonDialog : public TComponent {
  QW_CLASS(TCommonDialog, TComponent)
public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  /// Shows the dialog; true when the user accepted it.
  virtual bool Execute() = 0;
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

  virtual void DoShow() { OnShow(this); }
  virtual void DoClose() { OnClose(this); }
  /// The dialog's window (none: the dialogs are our own forms, made while they are shown).
  HWND Handle() const { return 0; }
  /// A message to the dialog: it goes to the handler the dialog's class has for it.
  virtual void WndProc(TMessage& Message) { Dispatch(&Message); }
  /// Sees a message before the dialog's window does; true when it was handled here. The dialogs'
  /// help request opens the dialog's help topic when it has one.
  virtual bool MessageHook(TMessage& Msg);
  /// A platform dialog function run modally for this dialog with its data.
  using TDialogFunc = LongBool (*)(void* DialogData);
  /// Runs DialogFunc on DialogData as the dialog's modal step and answers its result; false when
  /// there is no function to run.
  virtual LongBool TaskModalDialog(TDialogFunc DialogFunc, void* DialogData);

private:
  THelpContext FHelpContext = 0;
  bool FCtl3D = true;
};

QW_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
        ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
        ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
        ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
QW_SET(TOpenOptions, TOpenOption)
QW_ENUM(TFileEditStyle, fsEdit, fsComboBox)

/// Choosing files to open.
class TOpenDialog : public TCommonDialog {
  QW_CLASS(TOpenDialog, TCommonDialog)
public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;

  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  TStrings* Files() const { return FFiles.get(); }
  const AnsiString& Filter() const { return FFilter; }
  void SetFilter(const AnsiString& Value) { FFilter = Value; }
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const AnsiString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const AnsiString& Value) { FInitialDir = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  const AnsiString& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const AnsiString& Value) { FDefaultExt = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  /// How the name is typed: an edit box, or a combo box offering HistoryList.
  TFileEditStyle FileEditStyle() const { return FFileEditStyle; }
  void SetFileEditStyle(TFileEditStyle Value) { FFileEditStyle = Value; }
  /// The names a combo-box name field offers.
  TStrings* HistoryList() const { return FHistoryList.get(); }
  void SetHistoryList(TStrings* Value) { FHistoryList->Assign(Value); }
  /// The (description, masks) pairs of the filter ("Text files|*.txt|All|*.*").
  std::vector<std::pair<AnsiString, AnsiString>> FilterItems() const;

  TCloseQueryEvent OnCanClose;
  TNotifyEvent OnFolderChange;
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnTypeChange;

protected:
  // What the user does in the running dialog: OnCanClose asked once the names chosen passed the
  // options' checks, then the events of a new folder, a new selection and a new file type.
  virtual bool DoCanClose();
  virtual void DoSelectionChange();
  virtual void DoFolderChange();
  virtual void DoTypeChange();
  /// The dialog's area while it runs (its client rectangle), empty when it does not.
  virtual TRect GetStaticRect();
  /// Runs the dialog for opening (false) or saving (true).
  bool DoExecute(bool Save);
  /// Checks the names chosen against the options; false (after telling the user) to go on asking.
  bool ValidateNames(bool Save);

private:
  AnsiString FFileName;
  std::unique_ptr<TStringList> FFiles;
  AnsiString FFilter;
  Integer FFilterIndex = 1;
  AnsiString FInitialDir;
  AnsiString FTitle;
  AnsiString FDefaultExt;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  TFileEditStyle FFileEditStyle = fsEdit;
  std::unique_ptr<TStringList> FHistoryList;
  TCustomForm* FRunning = nullptr;  // our own dialog form while it shows
};

/// Choosing a file to save.
class TSaveDialog : public TOpenDialog {
  QW_CLASS(TSaveDialog, TOpenDialog)
public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  bool Execute() override;
};

QW_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel,
        fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
        fdScalableOnly, fdApplyButton)
QW_SET(TFontDialogOptions, TFontDialogOption)
QW_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)

QW_EVENT(TFDApplyEvent, void(TObject* Sender, HWND Wnd), "procedure(Sender: TObject; Wnd: HWND) of object");

/// Choosing a font.
class TFontDialog : public TCommonDialog {
  QW_CLASS(TFontDialog, TCommonDialog)
public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
  Integer MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(Integer Value) { FMinFontSize = Value; }
  Integer MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(Integer Value) { FMaxFontSize = Value; }
  TFontDialogDevice Device() const { return FDevice; }
  void SetDevice(TFontDialogDevice Value) { FDevice = Value; }
  /// What the Apply button does: runs OnApply with the dialog's window.
  virtual void Apply(HWND Wnd) { OnApply(this, Wnd); }

  /// Runs when Apply is pressed, with the dialog's window.
  TFDApplyEvent OnApply;

private:
  std::unique_ptr<TFont> FFont;
  TFontDialogOptions FOptions{fdEffects};
  Integer FMinFontSize = 0, FMaxFontSize = 0;
  TFontDialogDevice FDevice = fdScreen;
};

QW_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
QW_SET(TColorDialogOptions, TColorDialogOption)

/// Choosing a colour.
class TColorDialog : public TCommonDialog {
  QW_CLASS(TColorDialog, TCommonDialog)
public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  bool Execute() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  /// "ColorA=FFFFFF" ... "ColorP=..." lines of the custom colours.
  TStrings* CustomColors() const { return FCustomColors.get(); }
  void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

private:
  TColor FColor = clBlack;
  std::unique_ptr<TStringList> FCustomColors;
  TColorDialogOptions FOptions;
};

QW_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
QW_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
QW_SET(TPrintDialogOptions, TPrintDialogOption)

/// Choosing what to print and how many copies. There is no printer: the dialog only answers.
class TPrintDialog : public TCommonDialog {
  QW_CLASS(TPrintDialog, TCommonDialog)
public:
  explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
  bool Collate() const { return FCollate; }
  void SetCollate(bool Value) { FCollate = Value; }
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value) { FCopies = Value; }
  Integer FromPage() const { return FFromPage; }
  void SetFromPage(Integer Value) { FFromPage = Value; }
  Integer ToPage() const { return FToPage; }
  void SetToPage(Integer Value) { FToPage = Value; }
  Integer MinPage() const { return FMinPage; }
  void SetMinPage(Integer Value) { FMinPage = Value; }
  Integer MaxPage() const { return FMaxPage; }
  void SetMaxPage(Integer Value) { FMaxPage = Value; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TPrintDialogOptions Value) { FOptions = Value; }
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool Value) { FPrintToFile = Value; }

private:
  bool FCollate = false, FPrintToFile = false;
  Integer FCopies = 0, FFromPage = 0, FToPage = 0, FMinPage = 0, FMaxPage = 0;
  TPrintDialogOptions FOptions;
  TPrintRange FPrintRange = prAllPages;
};

/// The printer set-up dialog (there is no printer to set up: the dialog only answers).
class TPrinterSetupDialog : public TCommonDialog {
  QW_CLASS(TPrinterSetupDialog, TCommonDialog)
public:
  explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
};

QW_ENUM(TPageSetupDialogOption, psoDefaultMinMargins, psoDisableMargins, psoDisableOrientation,
        psoDisablePagePainting, psoDisablePaper, psoDisablePrinter, psoMargins, psoMinMargins, psoShowHelp,
        psoWarning, psoNoNetworkButton)
QW_SET(TPageSetupDialogOptions, TPageSetupDialogOption)
QW_ENUM(TPrinterKind, pkDotMatrix, pkHPPCL)
QW_ENUM(TPageType, ptEnvelope, ptPaper)
QW_ENUM(TPageMeasureUnits, pmDefault, pmMillimeters, pmInches)

QW_EVENT(TPageSetupBeforePaintEvent,
         void(TObject* Sender, const SmallInt PaperSize, const Byte Orientation, const TPageType PageType,
              bool& DoneDrawing),
         "procedure(Sender: TObject; const PaperSize: SmallInt; const Orientation: TPrinterOrientation; "
         "const PageType: TPageType; var DoneDrawing: Boolean) of object");

/// The platform's page set-up record as the dialog last filled it (84 bytes there): the flags
/// say which margins and units were asked for; the sizes are in the dialog's units.
struct TPageSetupDlg {
  Cardinal lStructSize = 84;
  Cardinal hDevMode = 0;
  Cardinal hDevNames = 0;
  Cardinal Flags = 0;
  TPoint ptPaperSize{};
  TRect rtMinMargin{};
  TRect rtMargin{};
  Cardinal hInstance = 0;
  Integer lCustData = 0;
  Cardinal hPageSetupTemplate = 0;
};

/// The page set-up dialog: paper size, orientation and margins, in thousandths of an inch or
/// hundredths of a millimetre (Units; pmDefault is millimetres here).
class TPageSetupDialog : public TCommonDialog {
  QW_CLASS(TPageSetupDialog, TCommonDialog)
public:
  explicit TPageSetupDialog(TComponent* AOwner);
  bool Execute() override;
  /// Takes the paper size of the current printer and the default margins without asking.
  bool GetDefaults();
  Integer MarginLeft() const { return FMargins.Left; }
  void SetMarginLeft(Integer Value) { FMargins.Left = Value; }
  Integer MarginTop() const { return FMargins.Top; }
  void SetMarginTop(Integer Value) { FMargins.Top = Value; }
  Integer MarginRight() const { return FMargins.Right; }
  void SetMarginRight(Integer Value) { FMargins.Right = Value; }
  Integer MarginBottom() const { return FMargins.Bottom; }
  void SetMarginBottom(Integer Value) { FMargins.Bottom = Value; }
  Integer MinMarginLeft() const { return FMinMargins.Left; }
  void SetMinMarginLeft(Integer Value) { FMinMargins.Left = Value; }
  Integer MinMarginTop() const { return FMinMargins.Top; }
  void SetMinMarginTop(Integer Value) { FMinMargins.Top = Value; }
  Integer MinMarginRight() const { return FMinMargins.Right; }
  void SetMinMarginRight(Integer Value) { FMinMargins.Right = Value; }
  Integer MinMarginBottom() const { return FMinMargins.Bottom; }
  void SetMinMarginBottom(Integer Value) { FMinMargins.Bottom = Value; }
  TPageSetupDialogOptions Options() const { return FOptions; }
  void SetOptions(TPageSetupDialogOptions Value) { FOptions = Value; }
  Integer PageWidth() const { return FPageWidth; }
  void SetPageWidth(Integer Value) { FPageWidth = Value; }
  Integer PageHeight() const { return FPageHeight; }
  void SetPageHeight(Integer Value) { FPageHeight = Value; }
  TPageMeasureUnits Units() const { return FUnits; }
  void SetUnits(TPageMeasureUnits Value) { FUnits = Value; }
  /// The record of the last Execute or GetDefaults.
  const TPageSetupDlg& PageSetupDlgRec() const { return FRec; }

  TPageSetupBeforePaintEvent BeforePaint;

private:
  /// Fills the record from the dialog's state.
  void FillRecord();
  /// Paper size and margins in the dialog's units from the current printer; false without one.
  bool ReadDefaults();
  TRect FMargins{}, FMinMargins{};
  TPageSetupDialogOptions FOptions{psoDefaultMinMargins};
  Integer FPageWidth = 0, FPageHeight = 0;
  TPageMeasureUnits FUnits = pmDefault;
  TPageSetupDlg FRec;
};

QW_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
        frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord, frShowHelp)
QW_SET(TFindOptions, TFindOption)

class TFindReplaceForm;

/// A modeless find dialog: Execute shows it; Find Next runs OnFind with FindText and Options.
class TFindDialog : public TCommonDialog {
  QW_CLASS(TFindDialog, TCommonDialog)
public:
  explicit TFindDialog(TComponent* AOwner);
  ~TFindDialog() override;
  bool Execute() override;
  /// Closes the dialog's form.
  void CloseDialog();
  const AnsiString& FindText() const { return FFindText; }
  void SetFindText(const AnsiString& Value);
  TFindOptions Options() const { return FOptions; }
  void SetOptions(TFindOptions Value) { FOptions = Value; }
  TPoint Position() const { return {FLeft, FTop}; }
  void SetPosition(const TPoint& Value);
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { SetPosition({Value, FTop}); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { SetPosition({FLeft, Value}); }
  /// The dialog's form while it is shown.
  TForm* Form() const;

  TNotifyEvent OnFind;

  /// What Find Next does: runs OnFind.
  virtual void Find() { OnFind(this); }
  /// What Replace and Replace All do: runs OnReplace of a replace dialog; nothing here.
  virtual void Replace() {}

protected:
  friend class TFindReplaceForm;
  virtual bool IsReplace() const { return false; }
  /// Applies a scripted answer: the text, the options and the button pressed.
  virtual void Answered(const TDialogAnswer& A);
  AnsiString FFindText;
  AnsiString FReplaceText;
  TFindOptions FOptions{frDown};
  Integer FLeft = -1, FTop = -1;
  TFindReplaceForm* FForm = nullptr;
};

/// A modeless find-and-replace dialog: Replace and Replace All run OnReplace.
class TReplaceDialog : public TFindDialog {
  QW_CLASS(TReplaceDialog, TFindDialog)
public:
  explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}
  const AnsiString& ReplaceText() const { return FReplaceText; }
  void SetReplaceText(const AnsiString& Value) { FReplaceText = Value; }

  TNotifyEvent OnReplace;

  void Replace() override { OnReplace(this); }

protected:
  bool IsReplace() const override { return true; }
};

}  // namespace qw
