// The class library's controls: TControl (visual components), TWinControl (those with a window),
// TGraphicControl and TCustomControl (those that paint themselves on a canvas), with alignment,
// anchors, constraints, focus and tab order, mouse and keyboard events and the CM_ messages.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/ScopeExit.h"
#include "ui/ActnList.h"
#include "ui/Graphics.h"
#include "platform/Input.h"
#include "ui/ValueSets.h"
#include "platform/Window.h"

namespace qw {

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TDragObject;
class TDragDockObject;
class TControlCanvas;
class TDragImageList;
class TCustomPanningWindow;
struct IDockManager;

// ---- Control messages: the class library's own message numbers

inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_GOTFOCUS = CM_BASE + 2,
                      CM_LOSTFOCUS = CM_BASE + 3, CM_CANCELMODE = CM_BASE + 4, CM_DIALOGKEY = CM_BASE + 5,
                      CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
                      CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_HITTEST = CM_BASE + 10, CM_VISIBLECHANGED = CM_BASE + 11,
                      CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13, CM_FONTCHANGED = CM_BASE + 14,
                      CM_CURSORCHANGED = CM_BASE + 15, CM_CTL3DCHANGED = CM_BASE + 16,
                      CM_PARENTCTL3DCHANGED = CM_BASE + 17, CM_TEXTCHANGED = CM_BASE + 18, CM_MOUSEENTER = CM_BASE + 19,
                      CM_MOUSELEAVE = CM_BASE + 20, CM_MENUCHANGED = CM_BASE + 21, CM_APPKEYDOWN = CM_BASE + 22,
                      CM_APPSYSCOMMAND = CM_BASE + 23, CM_BUTTONPRESSED = CM_BASE + 24,
                      CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26, CM_EXIT = CM_BASE + 27,
                      CM_DESIGNHITTEST = CM_BASE + 28, CM_ICONCHANGED = CM_BASE + 29, CM_WANTSPECIALKEY = CM_BASE + 30,
                      CM_INVOKEHELP = CM_BASE + 31, CM_WINDOWHOOK = CM_BASE + 32, CM_RELEASE = CM_BASE + 33,
                      CM_SHOWHINTCHANGED = CM_BASE + 34, CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
                      CM_SYSCOLORCHANGE = CM_BASE + 36, CM_WININICHANGE = CM_BASE + 37, CM_FONTCHANGE = CM_BASE + 38,
                      CM_TIMECHANGE = CM_BASE + 39, CM_TABSTOPCHANGED = CM_BASE + 40, CM_UIACTIVATE = CM_BASE + 41,
                      CM_UIDEACTIVATE = CM_BASE + 42, CM_DOCWINDOWACTIVATE = CM_BASE + 43,
                      CM_CONTROLLISTCHANGE = CM_BASE + 44, CM_GETDATALINK = CM_BASE + 45, CM_CHILDKEY = CM_BASE + 46,
                      CM_DRAG = CM_BASE + 47, CM_HINTSHOW = CM_BASE + 48, CM_DIALOGHANDLE = CM_BASE + 49,
                      CM_ISTOOLCONTROL = CM_BASE + 50, CM_RECREATEWND = CM_BASE + 51, CM_INVALIDATE = CM_BASE + 52,
                      CM_SYSFONTCHANGED = CM_BASE + 53, CM_CONTROLCHANGE = CM_BASE + 54, CM_CHANGED = CM_BASE + 55,
                      CM_BORDERCHANGED = CM_BASE + 59, CM_BIDIMODECHANGED = CM_BASE + 60,
                      CM_PARENTBIDIMODECHANGED = CM_BASE + 61, CM_ACTIONUPDATE = CM_BASE + 63,
                      CM_ACTIONEXECUTE = CM_BASE + 64, CM_HINTSHOWPAUSE = CM_BASE + 65, CM_MOUSEWHEEL = CM_BASE + 67,
                      CM_ISSHORTCUT = CM_BASE + 68;
/// Messages a window reflects back to its control (CN_KEYDOWN = CN_BASE + WM_KEYDOWN, ...).
inline constexpr UINT CN_BASE = 0xBC00;
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP, CN_CHAR = CN_BASE + WM_CHAR,
                      CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN, CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
                      CN_COMMAND = CN_BASE + WM_COMMAND, CN_NOTIFY = CN_BASE + WM_NOTIFY;


// ---- Enumerations and small types

QW_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
QW_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
QW_SET(TAnchors, TAnchorKind)
QW_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
        csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning, csRecreating,
        csAligning, csGlassPaint, csPrintClient)
QW_SET(TControlState, TControlStateItem)
QW_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
        csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
        csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint,
        csParentBackground, csPannable, csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass, csOverrideStylePaint)
QW_SET(TControlStyle, TControlStyleItem)
QW_ENUM_INFO(TMouseButton, mbLeft, mbRight, mbMiddle)
QW_ENUM(TDragMode, dmManual, dmAutomatic)
QW_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
QW_ENUM(TDragKind, dkDrag, dkDock)
QW_ENUM(TDockOrientation, doNoOrient, doHorizontal, doVertical)
QW_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
/// The border of a control: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;
QW_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
QW_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
/// The reading order a control asks for; text and layout here stay left to right whatever it is,
/// as on a system without a right-to-left locale.
QW_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
QW_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
QW_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)

using TCaption = AnsiString;
using TTabOrder = SmallInt;

/// The button that closed a modal form (the platform's IDOK ... values).
using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                              mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

/// A cursor: an index into Screen->Cursors.
using TCursor = SmallInt;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                         crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                         crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                         crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                         crSizeAll = -22, crSize = -22;
const TTypeInfo* TypeInfoTCursor();
bool CursorToIdent(Integer Cursor, AnsiString& Ident);
bool IdentToCursor(std::string_view Ident, Integer& Cursor);
AnsiString CursorToString(TCursor Cursor);
TCursor StringToCursor(std::string_view S);

/// The anchors an alignment gives a control.
TAnchors AnchorAlign(TAlign Align);
/// The shift state of a key message's data (Alt from bit 29) and the keys held now.
TShiftState KeyDataToShiftState(LPARAM KeyData);
/// The shift state of a mouse message's key flags (MK_xxx) and the Alt key held now.
TShiftState KeysToShiftState(WPARAM Keys);

// ---- Events

QW_EVENT(TMouseEvent, void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y),
         "procedure(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer) of object");
QW_EVENT(TMouseMoveEvent, void(TObject* Sender, TShiftState Shift, Integer X, Integer Y),
         "procedure(Sender: TObject; Shift: TShiftState; X, Y: Integer) of object");
QW_EVENT(TKeyEvent, void(TObject* Sender, Word& Key, TShiftState Shift),
         "procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object");
/// Key is the typed character (a UTF-16 unit; characters beyond ASCII arrive as typed).
QW_EVENT(TKeyPressEvent, void(TObject* Sender, WideChar& Key), "procedure(Sender: TObject; var Key: Char) of object");
QW_EVENT(TContextPopupEvent, void(TObject* Sender, TPoint MousePos, bool& Handled),
         "procedure(Sender: TObject; MousePos: TPoint; var Handled: Boolean) of object");
QW_EVENT(TCanResizeEvent, void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize),
         "procedure(Sender: TObject; var NewWidth, NewHeight: Integer; var Resize: Boolean) of object");
QW_EVENT(TConstrainedResizeEvent,
         void(TObject* Sender, Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight),
         "procedure(Sender: TObject; var MinWidth, MinHeight, MaxWidth, MaxHeight: Integer) of object");
QW_EVENT(TMouseWheelEvent, void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled),
         "procedure(Sender: TObject; Shift: TShiftState; WheelDelta: Integer; MousePos: TPoint; var Handled: Boolean) "
         "of object");
QW_EVENT(TMouseWheelUpDownEvent, void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled),
         "procedure(Sender: TObject; Shift: TShiftState; MousePos: TPoint; var Handled: Boolean) of object");
QW_EVENT(TDragOverEvent, void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept),
         "procedure(Sender, Source: TObject; X, Y: Integer; State: TDragState; var Accept: Boolean) of object");
QW_EVENT(TDragDropEvent, void(TObject* Sender, TObject* Source, Integer X, Integer Y),
         "procedure(Sender, Source: TObject; X, Y: Integer) of object");
QW_EVENT(TStartDragEvent, void(TObject* Sender, TDragObject*& DragObject),
         "procedure(Sender: TObject; var DragObject: TDragObject) of object");
QW_EVENT(TDockDropEvent, void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y),
         "procedure(Sender: TObject; Source: TDragDockObject; X, Y: Integer) of object");
QW_EVENT(TUnDockEvent, void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow),
         "procedure(Sender: TObject; Client: TControl; NewTarget: TWinControl; var Allow: Boolean) of object");
QW_EVENT(TEndDragEvent, void(TObject* Sender, TObject* Target, Integer X, Integer Y),
         "procedure(Sender, Target: TObject; X, Y: Integer) of object");

// ---- Helpers of the controls

/// Minimum and maximum sizes of a control (0: no limit).
class TSizeConstraints : public TPersistent {
  QW_CLASS(TSizeConstraints, TPersistent)
public:
  explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
  void Assign(TPersistent* Source) override;
  /// The control has been freed (constraints a script made for it): they have none from then on.
  void OwnerFreed() { FControl = nullptr; }

  Integer MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer Value);
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  TControl* Control() const { return FControl; }

  TNotifyEvent OnChange;

private:
  void Changed();
  TControl* FControl;
  Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

/// The space round a control that alignment keeps free when the control aligns with margins
/// (TControl::Margins), 3 on each side by default.
class TMargins : public TPersistent {
  QW_CLASS(TMargins, TPersistent)
public:
  /// What the class reference's constructor takes: the control.
  using TCreateArg = TObject*;
  explicit TMargins(TObject* Control);
  void Assign(TPersistent* Source) override;
  /// The control has been freed (margins a script made for it): they are margins of no control
  /// from then on.
  void OwnerFreed() { FControl = nullptr; }
  /// Gives Margins the defaults of this class.
  static void InitDefaults(TMargins* Margins);

  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FRight, FBottom); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FRight, FBottom); }
  Integer Right() const { return FRight; }
  void SetRight(Integer Value) { SetBounds(FLeft, FTop, Value, FBottom); }
  Integer Bottom() const { return FBottom; }
  void SetBottom(Integer Value) { SetBounds(FLeft, FTop, FRight, Value); }
  /// Sets the four sides at once, with one change; a negative side counts as 0.
  void SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
  TControl* Control() const { return FControl; }

  /// The control's bounds with its margins round them (its own bounds when it does not align
  /// with margins or has no parent): Index 0 to 3 for left, top, width and height.
  virtual Integer GetControlBound(Integer Index);
  Integer ControlLeft() { return GetControlBound(0); }
  Integer ControlTop() { return GetControlBound(1); }
  Integer ControlWidth() { return GetControlBound(2); }
  Integer ControlHeight() { return GetControlBound(3); }
  /// The same round the bounds the control was last given explicitly.
  Integer ExplicitLeft();
  Integer ExplicitTop();
  Integer ExplicitWidth();
  Integer ExplicitHeight();
  /// Places the control so that its bounds with margins are the rectangle given; Aligning
  /// places it for its parent's alignment, which leaves its explicit bounds as they were.
  void SetControlBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight, bool Aligning = false);
  void SetControlBounds(const TRect& R, bool Aligning = false) {
    SetControlBounds(R.Left, R.Top, R.Width(), R.Height(), Aligning);
  }

  TNotifyEvent OnChange;
  virtual void Change();

protected:
  TMargins(TObject* Control, Integer Side);

private:
  bool Applies() const;
  TControl* FControl;
  Integer FLeft, FTop, FRight, FBottom;
};

/// The space inside a window control's client area that its aligned children keep free
/// (TWinControl::Padding), 0 on each side by default.
class TPadding : public TMargins {
  QW_CLASS(TPadding, TMargins)
public:
  using TCreateArg = TObject*;
  explicit TPadding(TObject* Control) : TMargins(Control, 0) {}
  static void InitDefaults(TMargins* Margins);
};

/// What is dragged: the control that started the drag, where the pointer is and over what, and
/// how the drag ends. While a drag lasts, the window that has the mouse (DragHandle) passes its
/// mouse and key messages to WndProc.
class TDragObject : public TObject {
  QW_CLASS(TDragObject, TObject)
public:
  TControl* Control = nullptr;
  /// The control under the pointer (nil: none).
  TControl* DragTarget = nullptr;
  /// The window that captured the mouse for the drag.
  HWND DragHandle = 0;
  /// The pointer, on the screen and in the target's client area.
  TPoint DragPos;
  TPoint DragTargetPos;
  /// Where the control was taken, as fractions of its width and height.
  double MouseDeltaX = 0, MouseDeltaY = 0;
  bool Dropped = false;
  /// Set while the drag ends without a drop (Esc, or the right button with RightClickCancels).
  bool Cancelling = false;
  bool RightClickCancels = false;
  bool AlwaysShowDragImages = false;

  /// Copies the state of another drag object.
  virtual void Assign(TDragObject* Source);
  virtual AnsiString GetName() { return AnsiString(ClassName()); }
  /// The module the drag object's code belongs to.
  virtual HINSTANCE Instance();
  virtual void HideDragImage();
  virtual void ShowDragImage();
  /// The drag ended over Target (nil: nowhere), dropped there when Accepted.
  virtual void Finished(TObject*, Integer, Integer, bool) {}
  /// The cursor shown over a target that accepts the drag or refuses it.
  virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
  /// The images dragged with the pointer (nil: none).
  virtual TDragImageList* GetDragImages() { return nullptr; }
  /// The drag's own message handling: the pointer moves it, the left button drops, Esc (and the
  /// right button when it cancels) ends it without a drop.
  virtual void WndProc(TMessage& Msg);
};

/// The parameters a windowed control is created with.
struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  Pointer Param = nullptr;
  WNDCLASSEX WindowClass;
  AnsiString WinClassName;
};

// ---- TControl

/// A visual component: bounds in its parent, alignment and anchors, visibility, colour and font,
/// mouse events, hints and an action.
class TControl : public TComponent {
  QW_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  /// A freed control leaves at once, while it is whole (see Leave).
  void BeforeDestruction() override;

  // Place
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  /// Moves and sizes the control in one step (constraints and OnCanResize apply).
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  /// The client area in the control's own coordinates.
  virtual TRect ClientRect();
  Integer ClientWidth() { return ClientRect().Right; }
  void SetClientWidth(Integer Value) { SetClientSize({Value, ClientHeight()}); }
  Integer ClientHeight() { return ClientRect().Bottom; }
  void SetClientHeight(Integer Value) { SetClientSize({ClientWidth(), Value}); }
  /// The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(const TPoint& P) { return P + ClientOrigin(); }
  TPoint ScreenToClient(const TPoint& P) { return P - ClientOrigin(); }
  /// A point of the client area in the coordinates of AParent (the parent when nil).
  TPoint ClientToParent(const TPoint& P, TWinControl* AParent = nullptr);
  TPoint ParentToClient(const TPoint& P, TWinControl* AParent = nullptr);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  /// Resizes an auto-sized control to what CanAutoSize proposes.
  void AdjustSize();
  /// The space alignment keeps round the control when AlignWithMargins is set.
  TMargins* Margins() const { return FMargins.get(); }
  void SetMargins(TMargins* Value) { FMargins->Assign(Value); }
  bool AlignWithMargins() const { return FAlignWithMargins; }
  void SetAlignWithMargins(bool Value);

  // Docking
  /// The window control the control is docked in (nil: not docked).
  TWinControl* HostDockSite() const { return FHostDockSite; }
  void SetHostDockSite(TWinControl* Value);
  /// The class of the window made to hold the control when it floats (nil: it floats alone).
  TClass FloatingDockSiteClass() const { return FFloatingDockSiteClass; }
  void SetFloatingDockSiteClass(TClass Value) { FFloatingDockSiteClass = Value; }
  /// Docked in a window of its floating class.
  bool Floating() const;
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind Value) { FDragKind = Value; }
  TDockOrientation DockOrientation() const { return FDockOrientation; }
  void SetDockOrientation(TDockOrientation Value) { FDockOrientation = Value; }
  /// The size the control takes when it floats, and its size docked beside (LR) or above and
  /// below (TB) other clients; 0 until it has been docked or floated (its size then).
  Integer UndockWidth() const { return FUndockWidth ? FUndockWidth : FWidth; }
  void SetUndockWidth(Integer Value) { FUndockWidth = Value; }
  Integer UndockHeight() const { return FUndockHeight ? FUndockHeight : FHeight; }
  void SetUndockHeight(Integer Value) { FUndockHeight = Value; }
  Integer LRDockWidth() const { return FLRDockWidth ? FLRDockWidth : UndockWidth(); }
  void SetLRDockWidth(Integer Value) { FLRDockWidth = Value; }
  Integer TBDockHeight() const { return FTBDockHeight ? FTBDockHeight : UndockHeight(); }
  void SetTBDockHeight(Integer Value) { FTBDockHeight = Value; }
  /// Docks the control into NewDockSite beside DropControl on ControlSide (nil: floats it);
  /// false when the site it leaves refuses.
  bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
  /// Floats the control at a screen rectangle; false when its site refuses to let it go.
  bool ManualFloat(const TRect& ScreenPos);
  /// Moves the control into NewDockSite (nil: out of any) at ARect, in the site's client area.
  virtual void Dock(TWinControl* NewDockSite, const TRect& ARect);
  /// Puts the control in the dock site that held Control, in its place, and docks Control in
  /// NewDockSite instead.
  bool ReplaceDockedControl(TControl* Control, TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide);

  // Looks
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show();
  void Hide() { SetVisible(false); }
  /// Visible, and every parent up to the form too.
  bool IsVisible();
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  /// The caption or text (the same text under the two names the class library uses).
  AnsiString Caption() { return GetText(); }
  void SetCaption(const AnsiString& Value) { SetText(Value); }
  AnsiString Text() { return GetText(); }
  void SetText(const AnsiString& Value);
  /// Copies the text into Buffer, cut to its size less one, with a closing zero; the number of
  /// characters copied.
  Integer GetTextBuf(std::span<char> Buffer);
  /// Sets the text up to the first zero of Buffer.
  void SetTextBuf(std::string_view Buffer);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  virtual void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  virtual void SetParentBiDiMode(bool Value);
  /// A device context on the control's own area (its window's, or its parent's moved and clipped
  /// to it); WindowHandle gets the window to release it with.
  virtual HDC GetDeviceContext(HWND& WindowHandle);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  TDragMode DragMode() const { return FDragMode; }
  virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value) { FHelpType = Value; }
  const AnsiString& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const AnsiString& Value);
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value);

  // Actions
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TControlActionLink* ActionLink() const { return FActionLink.get(); }
  /// The class of the link the control makes for its action (TControlActionLink or a
  /// descendant that carries more of the action's state to the control).
  virtual TClass GetActionLinkClass() const;
  /// Lets the control's action update it (the application calls this when idle).
  virtual void InitiateAction();
  /// Handles an action sent round the controls of the active form (a hint action, say);
  /// true when it took it.
  virtual bool ExecuteAction(TBasicAction*) { return false; }

  // Messages and painting
  /// Sends a message straight to the control's window procedure.
  LRESULT Perform(UINT Msg, WPARAM W, LPARAM L);
  /// The control's window procedure; replace it to subclass the control.
  const TWndMethod& WindowProc() const { return FWindowProc; }
  void SetWindowProc(TWndMethod Value) { FWindowProc = std::move(Value); }
  virtual void WndProc(TMessage& Message);
  void DefaultHandler(void* Message) override;
  virtual void Invalidate();
  virtual void Repaint();
  virtual void Update();
  void Refresh() { Repaint(); }
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }
  virtual void SetZOrder(bool TopMost);

  // Mouse and dragging
  bool MouseCapture();
  void SetMouseCapture(bool Value);
  void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);

  // Streams
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TReader* Reader) override;
  void Loaded() override;
  /// Renames the control; a caption that was the old name follows (csSetCaption).
  void SetName(const AnsiString& NewName) override;

  /// The control's own click: its action, or OnClick.
  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;
  TContextPopupEvent OnContextPopup;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDrag;

  // The class library's protected interface, public here for descendants, scripts and tests.
  /// Takes the control into NewDockSite at ARect (site coordinates): the parent and bounds.
  virtual void DoDock(TWinControl* NewDockSite, TRect& ARect);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  /// Offers a WM_MOUSEWHEEL to DoMouseWheel with its keys, turn and point; true when handled.
  bool MouseWheelHandled(const TMessage& Message);
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  virtual void Resize();
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
  /// The size an auto-sized control wants; false when it keeps its size.
  virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight);
  virtual void ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight);
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  virtual AnsiString GetText();
  virtual void SetTextValue(const AnsiString& Value);
  /// Invalidates the control's part of its parent.
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  /// Asks the parent to align the control again (controls that follow their side override it).
  virtual void RequestAlign();
  void UpdateAnchorRules();
  /// The parent's colour, font or hint setting when the Parent... property says so.
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  bool IsShowHintStored() const { return !FParentShowHint; }
  /// Whether the action decides the property (it is not written to form streams then).
  bool IsCaptionStored() const;
  bool IsEnabledStored() const;
  bool IsHintStored() const;
  bool IsVisibleStored() const;
  bool IsHelpContextStored() const;
  bool IsOnClickStored() const;

protected:
  friend class TWinControl;
  friend class TScrollingWinControl;
  friend class TControlActionLink;
  friend class TMargins;
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void SetClientSize(TSize Value);
  virtual void VisibleChanging() {}
  void ChangeScale(Integer M, Integer D);
  /// Applies constraints, OnCanResize and auto-sizing to a proposed size; false to refuse it.
  bool CheckNewSize(Integer& NewWidth, Integer& NewHeight);
  void DoConstrainedResize(Integer& NewWidth, Integer& NewHeight);
  void SendCancelMode();
  void FontChanged(TObject* Sender);
  void DoActionChange(TObject* Sender);
  void UpdateExplicitBounds();

  // Message handlers.
  void WMLButtonDown(TMessage& Message);
  void WMRButtonDown(TMessage& Message);
  void WMMButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMRButtonDblClk(TMessage& Message);
  void WMMButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMRButtonUp(TMessage& Message);
  void WMMButtonUp(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMHitTest(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMParentBiDiModeChanged(TMessage& Message);
  void CMHintShow(TMessage& Message);
  void CMMouseWheel(TMessage& Message);
  void CMSysColorChange(TMessage& Message);

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TControlStyle FControlStyle;
  TControlState FControlState;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentFont = true;
  bool FParentColor = true;
  bool FParentShowHint = true;
  bool FShowHint = false;
  bool FParentBiDiMode = true;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FAutoSize = false;
  bool FAnchorMove = false;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TPoint FAnchorRules;
  TPoint FOriginalParentSize;
  TRect FExplicitBounds;
  std::unique_ptr<TMargins> FMargins;
  bool FAlignWithMargins = false;
  TWinControl* FHostDockSite = nullptr;
  TClass FFloatingDockSiteClass = nullptr;
  TDragKind FDragKind = dkDrag;
  TDockOrientation FDockOrientation = doNoOrient;
  Integer FUndockWidth = 0, FUndockHeight = 0, FLRDockWidth = 0, FTBDockHeight = 0;
  bool FFloatedAlone = false;  // floated without a floating site of its own
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TSizeConstraints> FConstraints;
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  TDragMode FDragMode = dmManual;
  AnsiString FText;
  AnsiString FHint;
  TPopupMenu* FPopupMenu = nullptr;
  THelpType FHelpType = htContext;
  AnsiString FHelpKeyword;
  THelpContext FHelpContext = 0;
  std::unique_ptr<TControlActionLink> FActionLink;
  TWndMethod FWindowProc;

private:
  void Leave();
  void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TMessage& Message, TMouseButton Button);
  bool DoCanResize(Integer& NewWidth, Integer& NewHeight);
};

/// Links a control to its action: the action's caption, state and handler reach the control.
class TControlActionLink : public TActionLink {
  QW_CLASS(TControlActionLink, TActionLink)
public:
  /// What the class reference's constructor takes: the control.
  using TCreateArg = TObject*;
  explicit TControlActionLink(TObject* AClient);
  TControl* Client() const { return FClient; }
  /// Makes AClient (a control) the link's client; anything else raises EInvalidCast.
  void AssignClient(TObject* AClient) override;
  // A control action's menus. The client's pop-up menu is linked while it is the action's; the
  // drop-down menu and its switch are the action's to give, and only links of controls that
  // show a drop-down menu take them.
  virtual bool IsPopupMenuLinked();
  virtual bool IsDropdownMenuLinked();
  virtual bool IsEnableDropdownLinked();
  virtual void SetPopupMenu(TPopupMenu* Value);
  virtual void SetDropdownMenu(TPopupMenu*) {}
  virtual void SetEnableDropdown(bool) {}
  /// The hint the client shows for its action: the action's OnHint may change it; when it keeps
  /// it and the application shows shortcuts in hints, the action's shortcut follows in brackets.
  /// True: the hint is shown.
  virtual bool DoShowHint(AnsiString& HintStr);
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHelpLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(const AnsiString& Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const AnsiString& Value) override;
  void SetHelpContext(THelpContext Value) override;
  void SetHelpKeyword(const AnsiString& Value) override;
  void SetHelpType(THelpType Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

protected:
  TControl* FClient;
};

/// The link a window control makes to its action; its client is a window control.
class TWinControlActionLink : public TControlActionLink {
  QW_CLASS(TWinControlActionLink, TControlActionLink)
public:
  explicit TWinControlActionLink(TObject* AClient);
  void AssignClient(TObject* AClient) override;
};

// ---- TWinControl

/// A control with a window: children, focus and tab order, keyboard events, alignment of its
/// children, and the window's creation and messages.
class TWinControl : public TControl {
  QW_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  /// The window, created when first asked for.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != 0; }
  /// Makes the window now.
  void HandleNeeded();
  void SetParent(TWinControl* AParent) override;
  /// The window this control is shown in when it has no parent control.
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);
  bool Showing() const { return FShowing; }
  TBrush* Brush() const { return FBrush.get(); }

  // Children
  Integer ControlCount() const { return Integer(FControls.size() + FWinControls.size()); }
  /// Children: the non-windowed ones first, then the windowed ones, each in z-order (back first).
  TControl* Controls(Integer Index) const;
  /// Makes AControl a child (a control with another parent leaves it first).
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  /// Controls nest at most this deep, from a control without a parent down to the deepest child.
  static constexpr Integer MaxNesting = 1000;
  /// Raises unless AControl may become a child: it is neither this control nor one that holds it,
  /// and the nesting stays within MaxNesting.
  void CheckChild(TControl* AControl);
  /// Makes AControl visible, with whatever its parent needs to show it (a page, a parent).
  virtual void ShowControl(TControl* AControl);
  bool ContainsControl(TControl* Control);
  /// The non-windowed (and, when asked, windowed) child at a client point, topmost first.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);
  void PaintControls(HDC DC, TControl* First);
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  // Focus and tab order
  TTabOrder TabOrder() const;
  void SetTabOrder(TTabOrder Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  virtual bool CanFocus();
  virtual bool Focused();
  virtual void SetFocus();
  /// The windowed descendants in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  /// Focuses the next (or previous) control after CurControl.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  void SelectFirst();

  // Alignment
  void DisableAlign();
  void EnableAlign();
  bool AlignDisabled() const { return FAlignLevel != 0; }
  void Realign();
  void ReAlign() { Realign(); }
  /// Aligns the children in Rect (the client area): top, bottom, left, right, client, custom,
  /// then the anchored ones; AControl, when given, comes first among its alignment.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  void AlignControl(TControl* AControl);
  /// The part of the client area children are aligned in.
  virtual void AdjustClientRect(TRect& Rect);
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  /// Whether the pointer is over the control or one of its children.
  bool MouseInClient() const { return FMouseInClient; }
  /// The space its aligned children keep free inside the client area.
  TPadding* Padding() const { return FPadding.get(); }
  void SetPadding(TPadding* Value) { FPadding->Assign(Value); }

  // Docking
  /// Whether controls can be docked in this one.
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool Value);
  /// Whether a dock manager places the docked controls (made when the control becomes a dock
  /// site with it set, or when set on a dock site).
  bool UseDockManager() const { return FUseDockManager; }
  void SetUseDockManager(bool Value);
  IDockManager* DockManager() const { return FDockManager; }
  void SetDockManager(IDockManager* Value);
  Integer DockClientCount() const { return Integer(FDockClients.size()); }
  TControl* DockClients(Integer Index) const;
  Integer VisibleDockClientCount() const;
  /// Docks Source's control here (its dock rectangle, side and neighbour), then OnDockDrop.
  virtual void DockDrop(TDragDockObject* Source, Integer X, Integer Y);
  /// Lets Client go to NewTarget (nil: floating): OnUnDock may refuse; the dock manager
  /// forgets it.
  virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
  /// The dock manager a dock site makes for itself (a dock tree).
  virtual IDockManager* CreateDockManager();
  virtual void DoAddDockClient(TControl* Client, const TRect& ARect);
  virtual void DoRemoveDockClient(TControl* Client);

  // The window
  void RecreateWnd();
  void UpdateControlState();
  void Invalidate() override;
  void Repaint() override;
  void Update() override;
  void SetZOrder(bool TopMost) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TClass GetActionLinkClass() const override;
  HDC GetDeviceContext(HWND& WindowHandle) override;
  void SetBiDiMode(TBiDiMode Value) override;
  /// Paints the control and its children as they look onto DC (or Canvas) with the top-left
  /// corner at X, Y.
  void PaintTo(HDC DC, Integer X, Integer Y);
  void PaintTo(TCanvas* Canvas, Integer X, Integer Y);
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(void* Message) override;
  /// Calls the window procedure through the control's WindowProc, catching its exceptions.
  void MainWndProc(TMessage& Message);
  /// Takes over a window being created for this control (the library's window procedure calls it).
  LRESULT AdoptWindow(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
  void ReadState(TReader* Reader) override;
  void InitiateAction() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TDockDropEvent OnDockDrop;
  TUnDockEvent OnUnDock;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  // The class library's protected interface, public here for descendants, scripts and tests.
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(WideChar& Key);
  virtual void DoEnter();
  virtual void DoExit();
  /// KeyPreview of the parent form, then KeyDown; true when the key was taken.
  bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  virtual void PaintWindow(HDC DC);
  void PaintHandler(TMessage& Message);
  /// The control that has the mouse captured among this control's children.
  static TControl* CaptureControl();
  static void SetCaptureControl(TControl* Control);

protected:
  friend class TControl;
  friend class TCustomForm;
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void CreateHandle();
  void DestroyHandle();
  /// Called when the children have been aligned.
  virtual void ControlsAligned() {}
  void DefineProperties(TFiler* Filer) override;
  void UpdateShowing();
  void UpdateBounds();
  void UpdateTabOrder(TTabOrder Value);
  void FixupTabList();
  void RemoveFocus(bool Removing);
  void SetClientSize(TSize Value) override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  /// Sets focus to the control when clicked (edits, buttons, lists).
  bool FClickFocus = false;

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMMove(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMNCDestroy(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMSysKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMSysKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMSysColorChange(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void CNKeyUp(TMessage& Message);
  void CNChar(TMessage& Message);
  void CNSysKeyDown(TMessage& Message);
  void CNSysChar(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMFocusChanged(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  /// A key of a control inside: the parent is asked next (WParam the key, LParam the control).
  void CMChildKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMShowHintChanged(TMessage& Message);
  void CMInvalidate(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);
  void CMSysColorChange(TMessage& Message);

  HWND FHandle = 0;
  HWND FParentWindow = 0;
  WNDPROC FObjectInstance = nullptr;
  WNDPROC FDefWndProc = nullptr;
  bool FShowing = false;
  bool FTabStop = false;
  bool FDoubleBuffered = false;
  bool FMouseInClient = false;
  TTabOrder FTabOrder = -1;
  Integer FAlignLevel = 0;
  Integer FBorderWidth = 0;
  TPoint FDesignSize;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPadding> FPadding;
  bool FDockSite = false;
  bool FUseDockManager = false;
  IDockManager* FDockManager = nullptr;  // one reference held
  std::vector<TControl*> FDockClients;
  std::vector<TControl*> FControls;        // non-windowed children, back to front
  std::vector<TWinControl*> FWinControls;  // windowed children, back to front
  std::vector<TWinControl*> FTabList;      // windowed children in tab order

private:
  void Insert(TControl* AControl);
  void Remove(TControl* AControl);
  bool IsControlMouseMsg(TMessage& Message);
  bool IsMenuKey(TMessage& Message);
};

/// DisableAlign now and EnableAlign when the scope ends, also by an exception: the controls are
/// aligned once, after the whole change.
using TAlignScope = TPairScope<TWinControl, &TWinControl::DisableAlign, &TWinControl::EnableAlign>;

/// Finds the control of a window made by the class library (nil for other windows).
TWinControl* FindControl(HWND Handle);
/// Gives the keyboard back to the window Wnd: its top-level window is activated, then Wnd takes
/// the focus, through its control where it is one of this copy's (which keeps its form's active
/// control in step; not when the control cannot take it), directly otherwise. Nothing for nil or a
/// window that is gone.
void RestoreFocus(HWND Wnd);
/// Whether the window belongs to a control of a class library: of this copy, or of another copy
/// that shares the window system (a loaded module's, whose forms sit in the program's windows).
/// Such a window handles the library's control messages (CN_KEYDOWN, ...) itself.
bool IsLibraryWindow(HWND Handle);
/// The window property that marks a class library's control windows (any copy).
inline constexpr const char* cLibraryWindowProp = "QwLibraryControl";
/// The form that contains Control: the topmost one, or the nearest with TopForm false.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
/// GetParentForm, raising EInvalidOperation when there is none.
TCustomForm* ValidParentForm(TControl* Control, bool TopForm = true);
/// The control under a screen point, windowed or not (AllowDisabled finds disabled ones too).
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
/// The drag in progress: moves it to a screen point, ends it (dropping or not), tells whether
/// there is one. Window procedures route the mouse here while a drag lasts.
void DragTo(TPoint Screen);
void DragDone(bool Drop);
bool DragActive();
/// The drag object of the drag in progress (nil: none).
TDragObject* ActiveDragObject();
/// Whether Key is the accelerator (the character after "&") of Caption.
bool IsAccel(WideChar Key, std::string_view Caption);
/// The caption without its accelerator marks ("&File" gives "File").
AnsiString StripHotkey(std::string_view Text);

// ---- Controls that paint themselves

/// A canvas over a control: its own window's DC, or its parent's clipped to the control.
class TControlCanvas : public TCanvas {
  QW_CLASS(TControlCanvas, TCanvas)
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  /// Lets go of the device context (it is made again when needed).
  void FreeHandle();
  /// Restores the clipping to the control after a paint changed it.
  void UpdateTextFlags();

protected:
  void CreateHandle() override;

private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = 0;
  HWND FWindowHandle = 0;
};

/// Lends a paint DC to a control's canvas, locked, for one scope; the canvas lets go of it
/// however the scope ends.
class TCanvasPaintScope {
public:
  TCanvasPaintScope(TControlCanvas* Canvas, HDC DC);
  ~TCanvasPaintScope();
  TCanvasPaintScope(const TCanvasPaintScope&) = delete;
  TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

private:
  TControlCanvas* FCanvas;
};

/// A control without a window that paints on its parent.
class TGraphicControl : public TControl {
  QW_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const;

  virtual void Paint() {}

protected:
  void WMPaint(TMessage& Message);

private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

/// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
  QW_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const;

  virtual void Paint() {}
  void PaintWindow(HDC DC) override;

protected:
  void DestroyWnd() override;
  void WMPaint(TMessage& Message);

private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

/// The mouse: its position, capture and wheel, and the window that pans with the wheel button.
class TMouse : public TObject {
  QW_CLASS(TMouse, TObject)
public:
  TPoint CursorPos() const;
  void SetCursorPos(const TPoint& Value);
  HWND Capture() const;
  void SetCapture(HWND Value);
  bool MousePresent() const { return true; }
  bool WheelPresent() const { return true; }
  Integer WheelScrollLines() const { return FWheelScrollLines; }
  /// The number of the registered message older wheel drivers send.
  UINT RegWheelMessage() const;
  /// Reads the system's mouse settings again (Setting: the changed one, 0 for all).
  void SettingChanged(Integer Setting);
  /// The window that pans a control while the wheel button is held (nil: none); the mouse
  /// forgets it when it is freed.
  TCustomPanningWindow* PanningWindow() const { return FPanningWindow; }
  void SetPanningWindow(TCustomPanningWindow* Value);
  /// Makes a panning window, which the application owns, unless the mouse has one.
  void CreatePanningWindow();
  bool IsPanning() const;
  bool DragImmediate() const { return FDragImmediate; }
  void SetDragImmediate(bool Value) { FDragImmediate = Value; }
  Integer DragThreshold() const { return FDragThreshold; }
  void SetDragThreshold(Integer Value) { FDragThreshold = Value; }

private:
  bool FDragImmediate = true;
  Integer FDragThreshold = 5;
  Integer FWheelScrollLines = 3;
  TCustomPanningWindow* FPanningWindow = nullptr;
};

/// The mouse object.
extern TMouse* Mouse;

}  // namespace qw
