// Forms and the application: scrolling controls, frames, forms with their modal loop and close
// protocol, data modules, the screen with its monitors and cursors, hints, and the application
// object with its message loop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/Controls.h"

namespace qw {

class TMainMenu;
class TMenuItem;
class TCustomForm;
class TForm;
class TDataModule;
class THintWindow;
class TScrollingWinControl;
class TGlassFrame;
class TMonitor;

QW_ENUM(TScrollBarStyle, ssRegular, ssFlat, ssHotTrack)
QW_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
QW_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
QW_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
QW_SET(TBorderIcons, TBorderIcon)
QW_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
        poMainFormCenter, poOwnerFormCenter)
QW_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)
QW_ENUM(TPrintScale, poNone, poProportional, poPrintToFit)
QW_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
QW_ENUM(TFormStateItem, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated)
QW_SET(TFormState, TFormStateItem)
QW_ENUM(TPopupMode, pmNone, pmAuto, pmExplicit)
QW_ENUM(TMonitorDefaultTo, mdNearest, mdNull, mdPrimary)

/// What a hint shows and where: filled by the application, changed by CM_HINTSHOW and OnShowHint.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;
  TPoint CursorPos;
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  AnsiString HintStr;
  Pointer HintData = nullptr;
};

QW_EVENT(TCloseEvent, void(TObject* Sender, TCloseAction& Action),
         "procedure(Sender: TObject; var Action: TCloseAction) of object");
QW_EVENT(TCloseQueryEvent, void(TObject* Sender, bool& CanClose),
         "procedure(Sender: TObject; var CanClose: Boolean) of object");
QW_EVENT(TExceptionEvent, void(TObject* Sender, Exception* E), "procedure(Sender: TObject; E: Exception) of object");
QW_EVENT(TIdleEvent, void(TObject* Sender, bool& Done), "procedure(Sender: TObject; var Done: Boolean) of object");
QW_EVENT(TMessageEvent, void(MSG& Msg, bool& Handled), "procedure(var Msg: TMsg; var Handled: Boolean) of object");
QW_EVENT(TShortCutEvent, void(TMessage& Msg, bool& Handled),
         "procedure(var Msg: TWMKey; var Handled: Boolean) of object");
QW_EVENT(TShowHintEvent, void(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo),
         "procedure(var HintStr: string; var CanShow: Boolean; var HintInfo: THintInfo) of object");
/// The help command of HelpContext.
inline constexpr Word HELP_CONTEXT = 1;

QW_EVENT(THelpEvent, bool(Word Command, Integer Data, bool& CallHelp),
         "function(Command: Word; Data: Integer; var CallHelp: Boolean): Boolean of object");

// ---- Scrolling controls

/// One scroll bar of a scrolling control: the range scrolled and the position in it.
class TControlScrollBar : public TPersistent {
  QW_CLASS(TControlScrollBar, TPersistent)
public:
  TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind);
  void Assign(TPersistent* Source) override;

  TScrollBarKind Kind() const { return FKind; }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  /// The size of the content scrolled; 0 with AutoScroll until the children are measured.
  Integer Range() const { return FRange; }
  void SetRange(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value) { FMargin = Value; }
  /// Whether the bar is shown now (the content is larger than the view).
  bool IsScrollBarVisible();
  Integer ScrollPos() { return IsScrollBarVisible() ? FPosition : 0; }

private:
  friend class TScrollingWinControl;
  Integer ControlSize(bool ControlSB, bool AssumeSB);
  void ScrollMessage(TMessage& Msg);
  void Update(bool ControlSB, bool AssumeSB);
  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  Integer FPosition = 0, FRange = 0, FIncrement = 8, FMargin = 0, FCalcRange = 0;
  bool FVisible = true, FTracking = false, FUpdateNeeded = true;
};

/// A windowed control whose children can be larger than its client area, with scroll bars.
class TScrollingWinControl : public TWinControl {
  QW_CLASS(TScrollingWinControl, TWinControl)
public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  /// Scrolls so that AControl is inside the client area.
  void ScrollInView(TControl* AControl);
  void DisableAutoRange() { ++FAutoRangeCount; }
  void EnableAutoRange();
  /// Moves the children by the given distances (what scrolling does).
  void ScrollBy(Integer DeltaX, Integer DeltaY);
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void AdjustClientRect(TRect& Rect) override;
  virtual void AutoScrollInView(TControl* AControl);

protected:
  friend class TControlScrollBar;
  void CreateWnd() override;
  void CalcAutoRange();
  void UpdateScrollBars();
  void WMHScroll(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMSize(TMessage& Message);

private:
  std::unique_ptr<TControlScrollBar> FHorzScrollBar, FVertScrollBar;
  bool FAutoScroll = false;
  bool FUpdatingScrollBars = false;
  Integer FAutoRangeCount = 0;
};

/// A scrolling container with a border.
class TScrollBox : public TScrollingWinControl {
  QW_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

protected:
  void CreateParams(TCreateParams& Params) override;

private:
  TBorderStyle FBorderStyle = bsSingle;
};

// ---- Frames

/// A reusable group of controls with its own form stream, placed inside forms.
class TCustomFrame : public TScrollingWinControl {
  QW_CLASS(TCustomFrame, TScrollingWinControl)
public:
  explicit TCustomFrame(TComponent* AOwner);
  /// Reads the frame's form stream (classes other than TFrame must have one).
  void AfterConstruction() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
};

class TFrame : public TCustomFrame {
  QW_CLASS(TFrame, TCustomFrame)
public:
  explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
};

// ---- Forms

/// A top-level window built from a form stream or in code: borders and icons, position, the
/// active control, the close protocol, modal showing, key preview and the main menu.
class TCustomForm : public TScrollingWinControl {
  QW_CLASS(TCustomForm, TScrollingWinControl)
public:
  /// The form of its class's form stream (read in AfterConstruction; classes other than TForm
  /// must have one).
  explicit TCustomForm(TComponent* AOwner);
  /// A form without a form stream ("CreateNew").
  TCustomForm(TComponent* AOwner, Integer Dummy);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  bool Active() const { return FActive; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TCanvas* Canvas() const;
  TFormState FormState() const { return FFormState; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value);
  TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
  void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TPopupMode PopupMode() const { return FPopupMode; }
  void SetPopupMode(TPopupMode Value) { FPopupMode = Value; }
  TCustomForm* PopupParent() const { return FPopupParent; }
  void SetPopupParent(TCustomForm* Value);
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
  Integer TextHeight() const { return FTextHeight; }
  void SetTextHeight(Integer Value) { FTextHeight = Value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  const AnsiString& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const AnsiString& Value) { FHelpFile = Value; }
  bool IsForm() const { return FIsForm; }
  /// Client size as streamed (kept until the window exists). The form file keeps the client size
  /// the form has without its scroll bars, which come and go with its controls' places.
  Integer ClientWidthProp();
  void SetClientWidthProp(Integer Value);
  Integer ClientHeightProp();
  void SetClientHeightProp(Integer Value);
  bool IsClientSizeStored() const { return FIsForm; }
  bool IsBoundsSizeStored() const { return !FIsForm; }
  bool IsColorStored() const;
  bool IsFormFontStored() const;
  /// Snapping to the edges of the work area when moved within SnapBuffer pixels of one.
  bool ScreenSnap() const { return FScreenSnap; }
  void SetScreenSnap(bool Value) { FScreenSnap = Value; }
  Integer SnapBuffer() const { return FSnapBuffer; }
  void SetSnapBuffer(Integer Value) { FSnapBuffer = Value; }
  bool DropTarget() const { return FDropTarget; }
  void SetDropTarget(bool Value) { FDropTarget = Value; }
  /// The monitor the form is mostly on.
  TMonitor* Monitor() const;

  void Show();
  /// The showing of a form that is already where it should be: OnShow runs (with the form marked
  /// as showing) and the window appears with the command of its window state, the form's Position
  /// left unapplied.
  void ShowInPlace();
  void Hide() { SetVisible(false); }
  void SetVisible(bool Value);
  /// Shows the form and runs the modal loop until ModalResult is set; answers it.
  virtual Integer ShowModal();
  /// Asks OnCloseQuery, then OnClose decides: hide, free, minimise or nothing.
  void Close();
  virtual bool CloseQuery();
  /// Frees the form once the messages waiting for it are handled.
  void Release();
  /// Destroys the form's window now, the form staying whole (a host takes it out of its frame);
  /// showing it again makes a new window.
  void DestroyFormWindow() { DestroyHandle(); }
  void FocusControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  /// The form's part of focus moves: exit and enter events, the active control, the focused form.
  virtual bool SetFocusedControl(TWinControl* Control);
  void SetFocus() override;
  /// Shortcuts of the form: OnShortCut, the main menu, then its action lists.
  virtual bool IsShortCut(TMessage& Message);
  virtual bool WantChildKey(TControl* Child, TMessage& Message);
  void SendCancelMode(TControl* Sender);
  /// Updates the actions of the form's controls and of its main menu's top items.
  virtual void UpdateActions();
  /// A picture of the client area.
  TBitmap* GetFormImage();
  void CloseModal();

  TNotifyEvent OnActivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TNotifyEvent OnShow;
  TShortCutEvent OnShortCut;
  THelpEvent OnHelp;

  virtual void Activate();
  virtual void Deactivate();
  virtual void DoClose(TCloseAction& Action);
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void Paint();

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void ReadState(TReader* Reader) override;
  void Loaded() override;
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PaintWindow(HDC DC) override;
  void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void SetWindowFocus();
  void SetActive(bool Value);
  void ActiveChanged() {}
  /// Places the form as Position asks (centred on the screen, the desktop or another form).
  void PlaceForm();
  void MergeMenu(bool) {}

  void WMActivate(TMessage& Message);
  void WMPaint(TMessage& Message);
  void WMClose(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMSysCommand(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void WMSize(TMessage& Message);
  void CMActivate(TMessage& Message);
  void CMDeactivate(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMMenuChanged(TMessage& Message);

private:
  friend class TApplication;
  friend class TScreen;
  friend bool DialogServiceShowModal(TCustomForm* Form, TModalResult& Result);
  friend TGlassFrame* GetCustomFormGlassFrame(TCustomForm* Form);
  /// DoShow; an exception goes to the application's exception handling when there is one.
  void RunShowEvent();
  /// Shows the window with the command of the window state (a child without activating it).
  void ShowFormWindow();

  std::unique_ptr<TControlCanvas> FCanvas;
  std::unique_ptr<TIcon> FIcon;
  std::unique_ptr<TGlassFrame> FGlassFrame;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  /// A window inside the form that had the focus when the form was deactivated and that no
  /// control of this library stands for (a module's form docked in ours): it gets the focus back.
  HWND FForeignFocus = 0;
  TMainMenu* FMenu = nullptr;
  TCustomForm* FPopupParent = nullptr;
  bool FActive = false;
  bool FKeyPreview = false;
  bool FOldCreateOrder = false;
  bool FScaled = true;
  bool FIsForm = true;
  bool FCreatedNew = false;
  bool FDestroyed = false;
  bool FScreenSnap = false;
  bool FDropTarget = false;
  Integer FSnapBuffer = 10;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormState FFormState;
  TFormStyle FFormStyle = fsNormal;
  TModalResult FModalResult = mrNone;
  TPosition FPosition = poDesigned;
  TDefaultMonitor FDefaultMonitor = dmActiveForm;
  TWindowState FWindowState = wsNormal;
  TPopupMode FPopupMode = pmNone;
  Integer FPixelsPerInch = 96;
  Integer FTextHeight = 13;
  Integer FClientWidth = 0, FClientHeight = 0;
  AnsiString FHelpFile;
};

/// The form class of applications.
class TForm : public TCustomForm {
  QW_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  TForm(TComponent* AOwner, Integer Dummy) : TCustomForm(AOwner, Dummy) {}
};

/// A container of non-visual components with its own form stream.
class TDataModule : public TComponent {
  QW_CLASS(TDataModule, TComponent)
public:
  explicit TDataModule(TComponent* AOwner);
  TDataModule(TComponent* AOwner, Integer Dummy);
  ~TDataModule() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  /// Where the designer showed the module.
  TPoint DesignOffset;
  TPoint DesignSize;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

protected:
  void DefineProperties(TFiler* Filer) override;
  /// Runs OnCreate; an exception it raises goes to HandleCreateException, and on when that
  /// answers false.
  virtual void DoCreate();
  virtual void DoDestroy();
  /// Called while the exception OnCreate raised is in hand: shows it through the application
  /// and answers true, or answers false (the exception passes on) when there is no application.
  virtual bool HandleCreateException();

private:
  bool FOldCreateOrder = false;
  bool FCreatedNew = false;
  bool FDestroyed = false;
};

/// Makes an object of class T and runs what its class reference would run after the
/// constructor (a form reads its form stream and fires OnCreate).
template <class T, class... A>
T* Construct(A&&... Args) {
  T* Obj = new T(std::forward<A>(Args)...);
  try {
    Obj->AfterConstruction();
  } catch (...) {
    delete Obj;
    throw;
  }
  return Obj;
}

// ---- Hints

/// The small window that shows a hint.
class THintWindow : public TCustomControl {
  QW_CLASS(THintWindow, TCustomControl)
public:
  explicit THintWindow(TComponent* AOwner);
  /// Shows Hint in Rect (screen coordinates).
  virtual void ActivateHint(TRect Rect, const AnsiString& AHint);
  void ReleaseHandle() { DestroyHandle(); }
  /// The size Hint needs, at most MaxWidth wide.
  virtual TRect CalcHintRect(Integer MaxWidth, const AnsiString& AHint);
  void Paint() override;
  /// Draws the hint's frame onto DC, a device context on the whole window.
  virtual void NCPaint(HDC DC);

protected:
  void CreateParams(TCreateParams& Params) override;
  void WMNCHitTest(TMessage& Message);
  void WMNCPaint(TMessage& Message);
};

/// The first part of a hint ("short|long"), and the second (the whole hint without "|").
AnsiString GetShortHint(std::string_view Hint);
AnsiString GetLongHint(std::string_view Hint);

// ---- The screen

/// One monitor of the screen.
class TMonitor : public TObject {
  QW_CLASS(TMonitor, TObject)
public:
  HMONITOR Handle() const { return FHandle; }
  Integer MonitorNum() const { return FNum; }
  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  Integer Left() const { return BoundsRect().Left; }
  Integer Top() const { return BoundsRect().Top; }
  Integer Width() const { return BoundsRect().Width(); }
  Integer Height() const { return BoundsRect().Height(); }
  bool Primary() const;

private:
  friend class TScreen;
  HMONITOR FHandle = 0;
  Integer FNum = 0;
};

/// The screen: forms and data modules in z-order, the active form and control, cursors,
/// fonts, monitors and sizes.
class TScreen : public TComponent {
  QW_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  /// The listed forms that are TForms, in the order of CustomForms (a form joins the list from
  /// its constructor, before it is whole, so its kind is asked when the list is read).
  Integer FormCount() const;
  TForm* Forms(Integer Index) const;
  Integer CustomFormCount() const { return Integer(FCustomForms.size()); }
  TCustomForm* CustomForms(Integer Index) const;
  Integer DataModuleCount() const { return Integer(FDataModules.size()); }
  TDataModule* DataModules(Integer Index) const;
  TForm* ActiveForm() const;
  TCustomForm* ActiveCustomForm() const { return FActiveCustomForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  TCustomForm* FocusedForm() const { return FFocusedForm; }
  void SetFocusedForm(TCustomForm* Value) { FFocusedForm = Value; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  HCURSOR Cursors(Integer Index) const;
  void SetCursors(Integer Index, HCURSOR Handle);
  TStrings* Fonts();
  Integer MonitorCount();
  TMonitor* Monitors(Integer Index);
  TMonitor* PrimaryMonitor();
  TMonitor* MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default = mdNearest);
  TMonitor* MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default = mdNearest);
  TMonitor* MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default = mdNearest);
  Integer Width() const;
  Integer Height() const;
  Integer PixelsPerInch() const { return 96; }
  TRect DesktopRect() const;
  Integer DesktopLeft() const { return DesktopRect().Left; }
  Integer DesktopTop() const { return DesktopRect().Top; }
  Integer DesktopWidth() const { return DesktopRect().Width(); }
  Integer DesktopHeight() const { return DesktopRect().Height(); }
  TRect WorkAreaRect() const;
  TFont* HintFont() const { return FHintFont.get(); }
  TFont* IconFont() const { return FIconFont.get(); }
  TFont* MenuFont() const { return FMenuFont.get(); }
  void DisableAlign() {}
  void EnableAlign() {}
  void Realign() {}

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

private:
  friend class TCustomForm;
  friend class TDataModule;
  friend class TApplication;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void AddDataModule(TDataModule* Module);
  void RemoveDataModule(TDataModule* Module);
  /// Moves Form to the front of the lists and makes it the active one.
  void FormFocused(TCustomForm* Form, TWinControl* Control);
  void UpdateMonitors();

  std::vector<TCustomForm*> FCustomForms;
  std::vector<TDataModule*> FDataModules;
  std::vector<std::unique_ptr<TMonitor>> FMonitors;
  TCustomForm* FActiveCustomForm = nullptr;
  TCustomForm* FFocusedForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
  std::vector<std::pair<Integer, HCURSOR>> FCursorList;
  std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont, FIconFont, FMenuFont;
};

// ---- The application

/// The application: its hidden window, main form, message loop, idle processing, hints and the
/// handling of exceptions that leave event handlers.
class TApplication : public TComponent {
  QW_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  HWND Handle();
  void SetHandle(HWND Value);
  TForm* MainForm() const { return FMainForm; }
  /// Makes a form of InstanceClass owned by the application; the first one is the main form.
  void CreateForm(TClass InstanceClass, void* Reference);
  template <class T>
  void CreateForm(T*& Reference) {
    CreateForm(T::StaticClass(), &Reference);
  }
  /// Shows the main form and runs the message loop until Terminate.
  void Run();
  /// Handles every message waiting, then returns.
  void ProcessMessages();
  /// Handles one message, or idles (waiting for one) when there is none.
  void HandleMessage();
  /// Handles one message; false when there was none.
  bool ProcessMessage(MSG& Msg);
  void Terminate();
  bool Terminated() const { return FTerminated; }
  /// Shows the exception that left an event handler (OnException may take it instead).
  void HandleException(TObject* Sender);
  void ShowException(Exception* E);
  /// A message box through the dialog service; answers the button's ID.
  Integer MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags = 0);
  bool ExecuteAction(TBasicAction* Action);
  bool UpdateAction(TBasicAction* Action);
  /// The main form's shortcuts, for keys pressed in other forms.
  bool IsShortCut(TMessage& Message);
  bool HandleAppKeyDown(TMessage& Message) { return IsShortCut(Message); }
  /// Runs the idle processing once (actions, the control under the mouse, OnIdle).
  void Idle(const MSG& Msg);
  void ModalStarted() { ++FModalLevel; }
  void ModalFinished() { --FModalLevel; }
  Integer ModalLevel() const { return FModalLevel; }
  bool Active() const { return FActive; }
  void Minimize();
  void Restore();
  void BringToFront();

  // Hints
  void HintMouseMessage(TControl* Control, TMessage& Message);
  void ActivateHint(const TPoint& CursorPos);
  void CancelHint();
  void HideHint();
  THintWindow* HintWindow() const { return FHintWindow; }
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  Integer HintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
  Integer HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool HintShortCuts() const { return FHintShortCuts; }
  void SetHintShortCuts(bool Value) { FHintShortCuts = Value; }

  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value);
  AnsiString ExeName() const;
  TIcon* Icon() const { return FIcon.get(); }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  const AnsiString& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const AnsiString& Value) { FHelpFile = Value; }
  /// Asks for help: the active form's OnHelp, then the application's; there is no help viewer,
  /// so the answer is what the handlers say.
  bool HelpCommand(Word Command, Integer Data);
  bool HelpContext(Integer Context) { return HelpCommand(HELP_CONTEXT, Context); }
  HWND DialogHandle() const { return FDialogHandle; }
  void SetDialogHandle(HWND Value) { FDialogHandle = Value; }
  /// Forgets a control that is being freed (the hint and mouse control).
  void ControlDestroyed(TControl* Control);

  // Settings the application keeps for its forms and actions.
  Integer ActionUpdateDelay = 0;
  bool AllowTesting = true;
  bool AutoDragDocking = true;
  TPopupMode ModalPopupMode = pmNone;
  TBiDiMode BiDiMode = bdLeftToRight;
  AnsiString BiDiKeyboard;
  AnsiString NonBiDiKeyboard;
  bool UpdateFormatSettings = true;
  bool UpdateMetricSettings = true;

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TShortCutEvent OnShortCut;
  TActionEvent OnActionExecute;
  TActionEvent OnActionUpdate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  THelpEvent OnHelp;

private:
  friend class TCustomForm;
  void WndProc(TMessage& Message);
  bool IsKeyMsg(MSG& Msg);
  bool IsHintMsg(const MSG& Msg);
  void DoMouseIdle();
  void DoActionIdle();
  void StartHintTimer(Integer Value, bool Show);
  void StopHintTimer();
  void CreateHandle();

  HWND FHandle = 0;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FActive = false;
  bool FShowMainForm = true;
  HWND FOwnHandle = 0;  // the window it made itself, if any
  Integer FModalLevel = 0;
  AnsiString FTitle;
  AnsiString FHint;
  AnsiString FHelpFile;
  std::unique_ptr<TIcon> FIcon;
  HWND FDialogHandle = 0;
  TControl* FMouseControl = nullptr;
  // Hints
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  bool FHintActive = false;
  bool FShowHint = true;
  bool FHintShortCuts = true;
  bool FHintTimerShow = true;
  bool FHintTimerRunning = false;
  TRect FHintCursorRect;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
};

/// The application and the screen (made by Initialize_Forms; a host may replace them).
extern TApplication* Application;
extern TScreen* Screen;

/// While it stands, the given window is the application's window, so that a dialog started
/// meanwhile belongs to it; the former window comes back when it goes, also when the dialog raised.
class TApplicationWindowScope {
public:
  explicit TApplicationWindowScope(HWND Window) : FFormer(Application->Handle()) { Application->SetHandle(Window); }
  ~TApplicationWindowScope() { Application->SetHandle(FFormer); }
  TApplicationWindowScope(const TApplicationWindowScope&) = delete;
  TApplicationWindowScope& operator=(const TApplicationWindowScope&) = delete;

private:
  HWND FFormer;
};

}  // namespace qw
