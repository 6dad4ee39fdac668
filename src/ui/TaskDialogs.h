// The task dialog: a message with a title, a text, buttons of its own and common ones, radio
// buttons, a verification check box, expandable details, a footer and a progress bar. Execute runs
// it through the dialog service (a test's scripted answer gives the button pressed, the radio
// button chosen by caption and the flags) or shows it as one of our forms.
#pragma once

#include "base/Collection.h"
#include "base/Enumerators.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"

namespace qw {

class TCustomTaskDialog;
class TTaskDialogForm;

QW_ENUM(TTaskDialogFlag, tfEnableHyperlinks, tfUseHiconMain, tfUseHiconFooter, tfAllowDialogCancellation,
        tfUseCommandLinks, tfUseCommandLinksNoIcon, tfExpandFooterArea, tfExpandedByDefault,
        tfVerificationFlagChecked, tfShowProgressBar, tfShowMarqueeProgressBar, tfCallbackTimer,
        tfPositionRelativeToWindow, tfRtlLayout, tfNoDefaultRadioButton, tfCanBeMinimized)
QW_SET(TTaskDialogFlags, TTaskDialogFlag)
QW_ENUM(TTaskDialogCommonButton, tcbOk, tcbYes, tcbNo, tcbCancel, tcbRetry, tcbClose)
QW_SET(TTaskDialogCommonButtons, TTaskDialogCommonButton)
/// The icons a task dialog shows (tdiNone ... tdiShield).
using TTaskDialogIcon = Integer;
inline constexpr TTaskDialogIcon tdiNone = 0, tdiWarning = 1, tdiError = 2, tdiInformation = 3, tdiShield = 4;
/// The notifications a task dialog's window sends its callback.
inline constexpr UINT TDN_CREATED = 0, TDN_NAVIGATED = 1, TDN_BUTTON_CLICKED = 2, TDN_HYPERLINK_CLICKED = 3,
                      TDN_TIMER = 4, TDN_DESTROYED = 5, TDN_RADIO_BUTTON_CLICKED = 6, TDN_DIALOG_CONSTRUCTED = 7,
                      TDN_VERIFICATION_CLICKED = 8, TDN_HELP = 9, TDN_EXPANDO_BUTTON_CLICKED = 10;
/// The result of the Close button (the platform's IDCLOSE).
inline constexpr TModalResult mrTaskClose = 8;

QW_EVENT(TTaskDlgClickEvent, void(TObject* Sender, TModalResult ModalResult, bool& CanClose),
         "procedure(Sender: TObject; ModalResult: TModalResult; var CanClose: Boolean) of object");
QW_EVENT(TTaskDlgTimerEvent, void(TObject* Sender, Cardinal TickCount, bool& Reset),
         "procedure(Sender: TObject; TickCount: Cardinal; var Reset: Boolean) of object");

/// A button of a task dialog: a push button or a radio button.
class TTaskDialogBaseButtonItem : public TCollectionItem {
  QW_CLASS(TTaskDialogBaseButtonItem, TCollectionItem)
public:
  explicit TTaskDialogBaseButtonItem(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  AnsiString TextWStr() { return GetButtonText(); }
  /// Presses the button of the dialog while it is shown.
  void Click();
  virtual void DoButtonClick() {}
  virtual void DoSetEnabled() {}
  virtual AnsiString GetButtonText() { return FCaption; }
  virtual void SetInitialState() {}
  /// The dialog this button belongs to (nil outside one).
  TCustomTaskDialog* Client() const;

protected:
  AnsiString GetDisplayName() override { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }

private:
  friend class TTaskDialogButtons;
  AnsiString FCaption;
  TModalResult FModalResult;
  bool FDefault = false, FEnabled = true;
};

/// A push button of its own; with command links, the hint is the second line.
class TTaskDialogButtonItem : public TTaskDialogBaseButtonItem {
  QW_CLASS(TTaskDialogButtonItem, TTaskDialogBaseButtonItem)
public:
  explicit TTaskDialogButtonItem(TCollection* Collection) : TTaskDialogBaseButtonItem(Collection) {}
  const AnsiString& CommandLinkHint() const { return FCommandLinkHint; }
  void SetCommandLinkHint(const AnsiString& Value) { FCommandLinkHint = Value; }
  bool ElevationRequired() const { return FElevationRequired; }
  void SetElevationRequired(bool Value) { FElevationRequired = Value; }
  AnsiString GetButtonText() override;

private:
  AnsiString FCommandLinkHint;
  bool FElevationRequired = false;
};

class TTaskDialogRadioButtonItem : public TTaskDialogBaseButtonItem {
  QW_CLASS(TTaskDialogRadioButtonItem, TTaskDialogBaseButtonItem)
public:
  explicit TTaskDialogRadioButtonItem(TCollection* Collection);
};

class TTaskDialogButtonsEnumerator;

/// The buttons or the radio buttons of a task dialog.
class TTaskDialogButtons : public TOwnedCollection {
  QW_CLASS(TTaskDialogButtons, TOwnedCollection)
public:
  TTaskDialogButtons(TPersistent* AOwner, TClass ItemClass);
  /// The dialog the buttons belong to (nil when the owner is no task dialog).
  TCustomTaskDialog* Client() const { return FClient; }
  TTaskDialogBaseButtonItem* Add() { return static_cast<TTaskDialogBaseButtonItem*>(TCollection::Add()); }
  TTaskDialogBaseButtonItem* Items(Integer Index) const {
    return static_cast<TTaskDialogBaseButtonItem*>(TCollection::Items(Index));
  }
  void SetItems(Integer Index, TTaskDialogBaseButtonItem* Value) { TCollection::SetItems(Index, Value); }
  /// The button whose modal result is AModalResult; nil when there is none.
  TTaskDialogBaseButtonItem* FindButton(TModalResult AModalResult) const;
  /// The button marked Default; nil when there is none.
  TTaskDialogBaseButtonItem* DefaultButton() const { return FDefaultButton; }
  void SetDefaultButton(TTaskDialogBaseButtonItem* Value);
  /// Sets every button's state as the dialog opens.
  void SetInitialState();

private:
  friend class TTaskDialogBaseButtonItem;
  TCustomTaskDialog* FClient;
  TTaskDialogBaseButtonItem* FDefaultButton = nullptr;

protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
};

class TTaskDialogButtonsEnumerator : public detail::TEnumeration {
  QW_CLASS(TTaskDialogButtonsEnumerator, TObject)
public:
  explicit TTaskDialogButtonsEnumerator(TTaskDialogButtons* ACollection) : FItems(ACollection) {}
  TTaskDialogBaseButtonItem* GetCurrent() const { return FItems->Items(FIndex); }
  bool MoveNext() { return FItems && Step(FItems->Count()); }

private:
  TTaskDialogButtons* FItems;
};

/// The progress bar a task dialog shows with tfShowProgressBar.
class TTaskDialogProgressBar : public TPersistent {
  QW_CLASS(TTaskDialogProgressBar, TPersistent)
public:
  explicit TTaskDialogProgressBar(TCustomTaskDialog* AClient) : FClient(AClient) {}
  /// The dialog has been freed (a bar a script made for it): the bar shows in none from then on.
  void OwnerFreed() { FClient = nullptr; }
  void Assign(TPersistent* Source) override;
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer MarqueeSpeed() const { return FMarqueeSpeed; }
  void SetMarqueeSpeed(Integer Value) { FMarqueeSpeed = Value; }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  TProgressBarState State() const { return FState; }
  void SetState(TProgressBarState Value);
  /// Shows the bar's range, position and state on the dialog while it is shown.
  void Initialize();

private:
  TCustomTaskDialog* FClient;
  Integer FMax = 100, FMin = 0, FMarqueeSpeed = 0, FPosition = 0;
  TProgressBarState FState = pbsNormal;
};

class TCustomTaskDialog : public TComponent {
  QW_CLASS(TCustomTaskDialog, TComponent)
public:
  explicit TCustomTaskDialog(TComponent* AOwner);
  ~TCustomTaskDialog() override;
  /// Shows the dialog; true when it was shown and closed (ModalResult says by which button).
  bool Execute();
  /// Execute, owned by the window ParentWnd.
  virtual bool DoExecute(HWND ParentWnd);

  /// The button of Buttons that closed the dialog (nil for a common button).
  TTaskDialogBaseButtonItem* Button() const { return FButton; }
  void SetButton(TTaskDialogBaseButtonItem* Value) { FButton = Value; }
  TTaskDialogButtons* Buttons() const { return FButtons.get(); }
  void SetButtons(TTaskDialogButtons* Value) { FButtons->Assign(Value); }
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  TTaskDialogCommonButtons CommonButtons() const { return FCommonButtons; }
  void SetCommonButtons(TTaskDialogCommonButtons Value) { FCommonButtons = Value; }
  TIcon* CustomFooterIcon() const { return FCustomFooterIcon.get(); }
  void SetCustomFooterIcon(TIcon* Value);
  TIcon* CustomMainIcon() const { return FCustomMainIcon.get(); }
  void SetCustomMainIcon(TIcon* Value);
  TTaskDialogCommonButton DefaultButton() const { return FDefaultButton; }
  void SetDefaultButton(TTaskDialogCommonButton Value) { FDefaultButton = Value; }
  const AnsiString& ExpandButtonCaption() const { return FExpandButtonCaption; }
  void SetExpandButtonCaption(const AnsiString& Value) { FExpandButtonCaption = Value; }
  bool Expanded() const { return FExpanded; }
  const AnsiString& ExpandedText() const { return FExpandedText; }
  void SetExpandedText(const AnsiString& Value) { FExpandedText = Value; }
  TTaskDialogFlags Flags() const { return FFlags; }
  void SetFlags(TTaskDialogFlags Value) { FFlags = Value; }
  TTaskDialogIcon FooterIcon() const { return FFooterIcon; }
  void SetFooterIcon(TTaskDialogIcon Value) { FFooterIcon = Value; }
  const AnsiString& FooterText() const { return FFooterText; }
  void SetFooterText(const AnsiString& Value) { FFooterText = Value; }
  HWND Handle() const;
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  TTaskDialogIcon MainIcon() const { return FMainIcon; }
  void SetMainIcon(TTaskDialogIcon Value) { FMainIcon = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TTaskDialogProgressBar* ProgressBar() const { return FProgressBar.get(); }
  void SetProgressBar(TTaskDialogProgressBar* Value) { FProgressBar->Assign(Value); }
  /// The radio button chosen when the dialog closed.
  TTaskDialogRadioButtonItem* RadioButton() const { return FRadioButton; }
  TTaskDialogButtons* RadioButtons() const { return FRadioButtons.get(); }
  void SetRadioButtons(TTaskDialogButtons* Value) { FRadioButtons->Assign(Value); }
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value) { FText = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  /// The link the user followed last.
  const AnsiString& URL() const { return FURL; }
  const AnsiString& VerificationText() const { return FVerificationText; }
  void SetVerificationText(const AnsiString& Value) { FVerificationText = Value; }

  TTaskDlgClickEvent OnButtonClicked;
  TNotifyEvent OnDialogConstructed;
  TNotifyEvent OnDialogCreated;
  TNotifyEvent OnDialogDestroyed;
  TNotifyEvent OnExpanded;
  TNotifyEvent OnHyperlinkClicked;
  TNotifyEvent OnNavigated;
  TNotifyEvent OnRadioButtonClicked;
  TTaskDlgTimerEvent OnTimer;
  TNotifyEvent OnVerificationClicked;

  virtual void DoOnButtonClicked(Integer AModalResult, bool& CanClose);
  virtual void DoOnDialogContructed() { OnDialogConstructed(this); }
  virtual void DoOnDialogCreated() { OnDialogCreated(this); }
  virtual void DoOnDialogDestroyed() { OnDialogDestroyed(this); }
  virtual void DoOnExpandButtonClicked(bool Expanded);
  virtual void DoOnHelp() {}
  virtual void DoOnHyperlinkClicked(const AnsiString& AURL);
  virtual void DoOnNavigated() { OnNavigated(this); }
  virtual void DoOnRadioButtonClicked(Integer ButtonID);
  virtual void DoOnTimer(Cardinal TickCount, bool& Reset);
  virtual void DoOnVerificationClicked(bool Checked);
  /// A notification of the dialog's window (TDN_...) run as the step it names. wParam is the
  /// button's or radio button's result, the tick count or the check state; for
  /// TDN_HYPERLINK_CLICKED lParam points to the link's null-terminated UTF-16 text. S_FALSE (1)
  /// when the button's handler keeps the dialog open or the timer's asks for a reset, else S_OK.
  virtual HRESULT CallbackProc(HWND hwnd, UINT Msg, WPARAM wParam, LPARAM lParam, NativeInt lpRefData);

  /// The dialog's form while it is shown.
  TTaskDialogForm* Form() const { return FForm; }

  /// Takes a button press: false when OnButtonClicked keeps the dialog open.
  bool Pressed(TModalResult Result);

private:
  friend class TTaskDialogProgressBar;

  std::unique_ptr<TTaskDialogButtons> FButtons, FRadioButtons;
  std::unique_ptr<TIcon> FCustomFooterIcon, FCustomMainIcon;
  std::unique_ptr<TTaskDialogProgressBar> FProgressBar;
  TTaskDialogBaseButtonItem* FButton = nullptr;
  TTaskDialogRadioButtonItem* FRadioButton = nullptr;
  AnsiString FCaption, FExpandButtonCaption, FExpandedText, FFooterText, FText, FTitle, FURL, FVerificationText;
  TTaskDialogCommonButtons FCommonButtons{tcbOk, tcbCancel};
  TTaskDialogCommonButton FDefaultButton = tcbOk;
  TTaskDialogFlags FFlags{tfAllowDialogCancellation};
  TTaskDialogIcon FFooterIcon = tdiNone, FMainIcon = tdiInformation;
  THelpContext FHelpContext = 0;
  TModalResult FModalResult = mrNone;
  bool FExpanded = false;
  TTaskDialogForm* FForm = nullptr;
};

class TTaskDialog : public TCustomTaskDialog {
  QW_CLASS(TTaskDialog, TCustomTaskDialog)
public:
  explicit TTaskDialog(TComponent* AOwner) : TCustomTaskDialog(AOwner) {}
};

/// The modal result of a common button.
TModalResult TaskDialogButtonResult(TTaskDialogCommonButton Button);

}  // namespace qw
