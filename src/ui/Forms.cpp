// TCustomForm and TForm: creation from form streams, showing and placing, activation and focus,
// the close protocol, the modal loop, dialog keys, shortcuts and the main menu's bar; frames and
// data modules.
#include "ui/Forms.h"

#include <algorithm>
#include <utility>

#include "base/Filer.h"
#include "base/Format.h"
#include "base/Lifetime.h"
#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/Dialogs.h"
#include "ui/FormInterfaces.h"
#include "ui/FormParts.h"
#include "ui/Hooks.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"

namespace qw {

// Builds forms, frames and data modules from their form streams and runs a form through showing,
// placing, focus, closing and the modal loop. The tables tie property names, events and window
// messages to methods, so much of the control flow arrives as messages: a change of visibility
// comes back as CM_SHOWINGCHANGED, a focus change goes out as CM_EXIT and CM_ENTER. FFormState
// carries requests between phases: what is asked while the stream loads is noted there and done by
// AfterConstruction. Focus is kept in the form's FActiveControl and FFocusedControl and the
// screen's FFocusedForm. OnDestroy belongs to BeforeDestruction, while the derived class still
// exists.
QW_PUBLISHED(
    TCustomForm, "Forms",
    Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl).Unpublished(),
    Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize})
        .Unpublished(),
    Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable).Unpublished(),
    Property("ClientHeight", &TCustomForm::ClientHeightProp, &TCustomForm::SetClientHeightProp)
        .Stored(&TCustomForm::IsClientSizeStored)
        .Unpublished(),
    Property("ClientWidth", &TCustomForm::ClientWidthProp, &TCustomForm::SetClientWidthProp)
        .Stored(&TCustomForm::IsClientSizeStored)
        .Unpublished(),
    Property("DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor)
        .Default(dmActiveForm)
        .Unpublished(),
    Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal).Unpublished(),
    Property("HelpFile", &TCustomForm::HelpFile, &TCustomForm::SetHelpFile).Unpublished(),
    Property("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon).Unpublished(),
    Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false).Unpublished(),
    Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu).Unpublished(),
    Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Unpublished(),
    Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).Unpublished(),
    Property("PopupMode", &TCustomForm::PopupMode, &TCustomForm::SetPopupMode).Default(pmNone).Unpublished(),
    Property("PopupParent", &TCustomForm::PopupParent, &TCustomForm::SetPopupParent).Unpublished(),
    Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned).Unpublished(),
    Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true).Unpublished(),
    Property("Visible", &TControl::Visible, &TCustomForm::SetVisible).Default(false).Unpublished(),
    Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal).Unpublished(),
    Event("OnActivate", &TCustomForm::OnActivate).Unpublished(), Event("OnClose", &TCustomForm::OnClose).Unpublished(),
    Event("OnCloseQuery", &TCustomForm::OnCloseQuery).Unpublished(),
    Event("OnCreate", &TCustomForm::OnCreate).Unpublished(),
    Event("OnDeactivate", &TCustomForm::OnDeactivate).Unpublished(),
    Event("OnDestroy", &TCustomForm::OnDestroy).Unpublished(), Event("OnHelp", &TCustomForm::OnHelp).Unpublished(),
    Event("OnHide", &TCustomForm::OnHide).Unpublished(), Event("OnPaint", &TCustomForm::OnPaint).Unpublished(),
    Event("OnShortCut", &TCustomForm::OnShortCut).Unpublished(), Event("OnShow", &TCustomForm::OnShow).Unpublished(),
    Message(WM_ACTIVATE, &TCustomForm::WMActivate), Message(WM_PAINT, &TCustomForm::WMPaint),
    Message(WM_CLOSE, &TCustomForm::WMClose), Message(WM_NCCALCSIZE, &TCustomForm::WMNCCalcSize),
    Message(WM_NCPAINT, &TCustomForm::WMNCPaint), Message(WM_NCHITTEST, &TCustomForm::WMNCHitTest),
    Message(WM_NCLBUTTONDOWN, &TCustomForm::WMNCLButtonDown), Message(WM_SYSCOMMAND, &TCustomForm::WMSysCommand),
    Message(WM_GETMINMAXINFO, &TCustomForm::WMGetMinMaxInfo), Message(WM_SIZE, &TCustomForm::WMSize),
    Message(CM_ACTIVATE, &TCustomForm::CMActivate), Message(CM_DEACTIVATE, &TCustomForm::CMDeactivate),
    Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey), Message(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged),
    Message(CM_RELEASE, &TCustomForm::CMRelease), Message(CM_MENUCHANGED, &TCustomForm::CMMenuChanged))


QW_PUBLISHED(TForm, "Forms", Property("Action"), Property("ActiveControl"), Property("Align"), Property("Anchors"),
             Property("AutoScroll"), Property("AutoSize"), Property("BorderIcons"), Property("BorderStyle"),
             Property("BorderWidth"), Property("Caption"), Property("ClientHeight"), Property("ClientWidth"),
             Property("Color").Stored(&TCustomForm::IsColorStored), Property("Constraints"), Property("Padding"),
             Property("DefaultMonitor"), Property("DoubleBuffered"), Property("DragMode"), Property("Enabled"),
             Property("ParentFont").Default(false), Property("Font").Stored(&TCustomForm::IsFormFontStored),
             Property("FormStyle"), Property("Height").Stored(&TCustomForm::IsBoundsSizeStored), Property("HelpFile"),
             Property("HorzScrollBar"), Property("Icon"), Property("KeyPreview"), Property("Menu"),
             Property("OldCreateOrder"), Property("PixelsPerInch"), Property("PopupMenu"), Property("PopupMode"),
             Property("PopupParent"), Property("Position"), Property("Scaled"), Property("ShowHint"),
             Property("VertScrollBar"), Property("Visible"), Property("Width").Stored(&TCustomForm::IsBoundsSizeStored),
             Property("WindowState"), Event("OnActivate"), Event("OnCanResize"), Event("OnClick"), Event("OnClose"),
             Event("OnCloseQuery"), Event("OnConstrainedResize"), Event("OnContextPopup"), Event("OnCreate"),
             Event("OnDblClick"), Event("OnDestroy"), Event("OnDeactivate"), Event("OnDragDrop"), Event("OnDragOver"),
             Event("OnHelp"), Event("OnHide"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"),
             Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),
             Event("OnMouseUp"), Event("OnMouseWheel"), Event("OnMouseWheelDown"), Event("OnMouseWheelUp"),
             Event("OnPaint"), Event("OnResize"), Event("OnShortCut"), Event("OnShow"))

// ---- Creation and destruction

TCustomForm::TCustomForm(TComponent* AOwner, Integer) : TScrollingWinControl(AOwner) {
  // Stays true only when this constructor is called directly; AfterConstruction then skips the
  // form stream and the form is built by code alone.
  FCreatedNew = true;
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FIcon = std::make_unique<TIcon>();
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // The defaults go straight into the fields, so no setter runs and no window is touched this
  // early.
  FLeft = 0;
  FTop = 0;
  FWidth = 320;
  FHeight = 240;
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  // Without a screen object the form is not registered anywhere; the destructor tests the same
  // pointer before it takes the form off again.
  if (Screen) {
    FPixelsPerInch = Screen->PixelsPerInch();
    Screen->AddForm(this);
  }
}

// The delegated constructor has run to its end before the flag is reset, so a false FCreatedNew
// tells AfterConstruction to load the stream.
TCustomForm::TCustomForm(TComponent* AOwner) : TCustomForm(AOwner, 0) { FCreatedNew = false; }

void TCustomForm::AfterConstruction() {
  // TForm itself has no stream to load, and in the designer the stream is not read from here; only
  // a derived class made by the one-argument constructor goes on.
  if (!FCreatedNew && ClassType() != TForm::StaticClass() && !ComponentState().Contains(csDesigning)) {
    bool Found;
    {
      // While fsCreating is in the set, SetVisible only notes fsVisible, so a Visible = True in
      // the stream cannot show a half-loaded form. The scope closes before OnCreate, where setting
      // Visible works at once.
      auto Creating = ScopedInclude(FFormState, fsCreating);
      Found = InitInheritedComponent(this, TForm::StaticClass());
    }
    if (!Found) throw EResNotFound(Format("Resource %s not found", {AnsiString(ClassName())}));
  }
  // The order is OnCreate, then the noted activation, then the noted showing. The OnCreate handler
  // thus finds the components loaded before the stream's own Visible takes effect.
  DoCreate();
  if (FFormState.Contains(fsActivated)) {
    FFormState.Exclude(fsActivated);
    Activate();
  }
  if (FFormState.Contains(fsVisible)) {
    FFormState.Exclude(fsVisible);
    SetVisible(true);
  }
}

void TCustomForm::BeforeDestruction() {
  Destroying();
  // The form leaves the screen's list before OnHide and OnDestroy run, so a handler that walks the
  // list does not meet a form on its way out.
  if (Screen) std::erase(Screen->FCustomForms, this);
  if (FHandle && FVisible && FFormStyle != fsMDIChild) {
    // With no application object, CMShowingChanged lets an exception from OnHide through; it ends
    // here so that OnDestroy and the rest of the destruction still run.
    try {
      Hide();
    } catch (...) {}
  }
  // The derived class is still whole here, so its handler can use its own members. DestroyOnce
  // sets FDestroyed, and the call in the destructor then does nothing.
  DoDestroy();
  TScrollingWinControl::BeforeDestruction();
}

TCustomForm::~TCustomForm() {
  Destroying();
  // Freed with a plain delete: the form's own class is gone already, so a compiled handler of
  // its own cannot run any more; forms are freed with Free, which runs OnDestroy in time.
  if (!OnDestroy.IsDynamic() && OnDestroy.Data() == static_cast<const TObject*>(this)) FDestroyed = true;
  // Fires only where BeforeDestruction did not run and the handler is a dynamic one or belongs to
  // another object; otherwise FDestroyed is already set.
  DoDestroy();
  FormDestroying(this);
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
  if (Screen) Screen->RemoveForm(this);
  SetMenu(nullptr);
  // The window is destroyed while the object is still a TCustomForm: once the base destructor
  // runs, virtual calls no longer reach the overrides of this class.
  if (FHandle) DestroyHandle();
}

void TCustomForm::DoCreate() { OnCreate(this); }

namespace {

/// Fires OnDestroy of a form or data module once; what it raises goes to the application, and
/// without one it is dropped, as the object is on its way out.
void DestroyOnce(TObject* Sender, bool& Destroyed, const TNotifyEvent& OnDestroy) {
  if (Destroyed) return;
  // Set before the event fires, so a handler whose work leads back to the destruction does not run
  // a second time.
  Destroyed = true;
  try {
    OnDestroy(Sender);
  } catch (...) {
    if (Application) Application->HandleException(Sender);
  }
}

}  // namespace

void TCustomForm::DoDestroy() { DestroyOnce(this, FDestroyed, OnDestroy); }

// ---- Streams

namespace {

/// The width of the vertical scroll bar and the height of the horizontal one the window shows now.
TSize ShownScrollBars(TWinControl& Control) {
  // Without a window there are no bars to measure, and the sizes count as zero.
  if (!Control.HandleAllocated()) return {0, 0};
  const LongInt Style = GetWindowLong(Control.Handle(), GWL_STYLE);
  return {Style & WS_VSCROLL ? GetSystemMetrics(SM_CXVSCROLL) : 0,
          Style & WS_HSCROLL ? GetSystemMetrics(SM_CYHSCROLL) : 0};
}

}  // namespace

void TCustomForm::ReadState(TReader* Reader) {
  TAlignScope Align(*this);
  // Zero means that the stream gave no client size. The two setters fill these fields while the
  // properties are read, and the outer size is worked out once, after the last of them.
  FClientWidth = FClientHeight = 0;
  TScrollingWinControl::ReadState(Reader);
  if (FClientWidth <= 0 && FClientHeight <= 0) return;
  // The stored size is without scroll bars, whether or not the read range shows them yet.
  const TRect C = ClientRect();
  const TSize Bars = ShownScrollBars(*this);
  // Outer size minus client area and scroll bar leaves the frame, to which the stored client size
  // is added. With FWidth 320, a client area of 304 and no bar, a stored 400 gives 320 - 304 + 400
  // = 416; with a bar of 17 the client area is 287, and 320 - 287 - 17 + 400 is 416 again. A side
  // that was not stored keeps its outer size.
  SetBounds(FLeft, FTop, FClientWidth > 0 ? FWidth - C.Right - Bars.cx + FClientWidth : FWidth,
            FClientHeight > 0 ? FHeight - C.Bottom - Bars.cy + FClientHeight : FHeight);
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // An active control named in the stream is dropped only if it is hidden as well as unable to
  // take the focus; one that is visible but disabled stays.
  if (FActiveControl && !FActiveControl->CanFocus() && !FActiveControl->Visible()) FActiveControl = nullptr;
}

void TCustomForm::DefineProperties(TFiler* Filer) {
  TScrollingWinControl::DefineProperties(Filer);
  // The height of the font's text when the form was designed, for scaling.
  Filer->DefineProperty(
      "TextHeight", [this](TReader* R) { FTextHeight = R->ReadInteger(); },
      [this](TWriter* W) {
        // Measured on the screen's device context, so it works without a window of the form's own.
        // The old font goes back before the context is released, as the form's font must not stay
        // selected in it.
        HDC DC = GetDC(0);
        HGDIOBJ Old = SelectObject(DC, FFont->Handle());
        TSize S;
        GetTextExtentPoint32(DC, "0", 1, &S);
        SelectObject(DC, Old);
        ReleaseDC(0, DC);
        W->WriteInteger(S.cy);
      },
      FIsForm);
}

// While the form is written, the bar's width is added, so the stored size does not depend on
// whether the bar shows: a client area of 383 beside a bar of 17 is stored as 400. ReadState takes
// the bar into account in the same way.
Integer TCustomForm::ClientWidthProp() {
  return ClientWidth() + (ComponentState().Contains(csWriting) ? ShownScrollBars(*this).cx : 0);
}

Integer TCustomForm::ClientHeightProp() {
  return ClientHeight() + (ComponentState().Contains(csWriting) ? ShownScrollBars(*this).cy : 0);
}

void TCustomForm::SetClientWidthProp(Integer Value) {
  // Properties read later can still change the frame, so during reading the value is only kept for
  // ReadState. At any other time it resizes the form at once.
  if (FControlState.Contains(csReadingState)) FClientWidth = Value;
  else SetClientWidth(Value);
}

void TCustomForm::SetClientHeightProp(Integer Value) {
  if (FControlState.Contains(csReadingState)) FClientHeight = Value;
  else SetClientHeight(Value);
}

bool TCustomForm::IsColorStored() const { return !(FColor == clBtnFace); }
bool TCustomForm::IsFormFontStored() const { return !FParentFont; }

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TScrollingWinControl::GetChildren(Proc, Root);
  // When another component is the root, the owned components are not this form's to list.
  if (Root != this) return;
  // The form's non-visual components follow its controls.
  for (Integer I = 0; I < ComponentCount(); ++I) {
    TComponent* C = Components(I);
    // A component with a parent is reached through that parent; passing it here too would list it
    // twice.
    if (!C->HasParent()) Proc(C);
  }
}

void TCustomForm::SetChildOrder(TComponent* Child, Integer Order) {
  if (dynamic_cast<TControl*>(Child)) {
    TScrollingWinControl::SetChildOrder(Child, Order);
    return;
  }
  // Order counts only the components without a parent, while SetComponentIndex wants a place among
  // all of them. With Button, Timer, Button, Dialog and Order 1, J reaches 1 at the dialog, so the
  // child gets index 3. An Order past the last such component leaves the child where it is.
  Integer J = 0;
  for (Integer I = 0; I < ComponentCount(); ++I) {
    TComponent* C = Components(I);
    if (C->HasParent()) continue;
    if (J == Order) {
      Child->SetComponentIndex(I);
      return;
    }
    ++J;
  }
}

void TCustomForm::ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName) {
  TScrollingWinControl::ValidateRename(AComponent, CurName, NewName);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMenu) {
    // Cleared first, because SWP_FRAMECHANGED brings WM_NCCALCSIZE during the call: WMNCCalcSize
    // must already see no menu to give the band back to the client area.
    FMenu = nullptr;
    if (FHandle)
      SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else if (AComponent == FPopupParent) {
    FPopupParent = nullptr;
  }
  // Tested apart from the references above and from each other, since one control can be both the
  // active and the focused one.
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
}

// ---- Window

void TCustomForm::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  // A form without a parent is a top-level window, so the child styles go and WndParent names its
  // owner. A form placed in another control stays a child window.
  if (!FParent && !FParentWindow) {
    Params.WndParent = Application ? Application->Handle() : 0;
    // Windows keeps an owned window in front of its owner, so an explicit popup parent stays
    // behind this form.
    if (FPopupMode == pmExplicit && FPopupParent) Params.WndParent = FPopupParent->Handle();
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  Params.WindowClass.style = CS_DBLCLKS;
  // A copy that the border style narrows below; the property keeps what was set, and a later
  // change of style can bring the icons back.
  TBorderIcons Icons = FBorderIcons;
  TFormBorderStyle Style = FBorderStyle;
  switch (Style) {
    case bsNone:
      if (!FParent && !FParentWindow) Params.Style |= WS_POPUP;
      Icons = {};
      break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      // A dialog keeps only these two: the default set of system menu, minimize and maximize
      // shrinks to the system menu alone.
      Icons = Icons * TBorderIcons{biSystemMenu, biHelp};
      Params.WindowClass.style |= CS_SAVEBITS;
      break;
  }
  if (Style == bsToolWindow || Style == bsSizeToolWin) {
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Icons = Icons * TBorderIcons{biSystemMenu};
  }
  if (Style == bsSingle || Style == bsSizeable || Style == bsNone) {
    if (Icons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (Icons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
    if (FWindowState == wsMinimized) Params.Style |= WS_MINIMIZE;
    else if (FWindowState == wsMaximized) Params.Style |= WS_MAXIMIZE;
  } else {
    // Dialogs and tool windows cannot start minimized or maximized. The state itself is reset, so
    // ShowFormWindow later shows them at normal size.
    FWindowState = wsNormal;
  }
  if (Icons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  // Windows draws the help button only on a caption without minimize and maximize boxes.
  if (Icons.Contains(biHelp) && !Icons.Contains(biMinimize) && !Icons.Contains(biMaximize))
    Params.ExStyle |= WS_EX_CONTEXTHELP;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // Windows picks the place when it creates the window, and the default case of PlaceForm leaves
  // it there.
  if (FPosition == poDefault || FPosition == poDefaultPosOnly) Params.X = Params.Y = CW_USEDEFAULT;
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // The menu may have been set before there was a window, when SetMenu had no frame to refresh.
  if (FMenu)
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TCustomForm::DestroyWnd() {
  // The canvas lets go of its device context while the window it belongs to still exists.
  FCanvas->FreeHandle();
  TScrollingWinControl::DestroyWnd();
}

TCanvas* TCustomForm::Canvas() const { return FCanvas.get(); }

// Border icons, border style and form style reach the window through CreateParams, so their
// setters have it made anew. In the designer the value is only kept.
void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  if (!ComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // Overrules an AutoScroll set earlier: only the two sizeable styles switch it on, and every
  // other style switches it off.
  SetAutoScroll(Value == bsSizeable || Value == bsSizeToolWin);
  if (!ComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  if (!ComponentState().Contains(csDesigning)) RecreateWnd();
}

// Nothing moves now: the value is read by CreateParams when the window is made and by PlaceForm
// when the form is shown.
void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetPopupParent(TCustomForm* Value) {
  if (!ReplaceReference(FPopupParent, Value)) return;
  // Clearing the parent leaves the mode at pmExplicit; CreateParams tests both and then uses the
  // application's window as the owner.
  if (Value) FPopupMode = pmExplicit;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  // On a form that is not showing the state is only kept; CreateParams and ShowFormWindow apply it
  // later. Minimizing here does not activate the form.
  if (!ComponentState().Contains(csDesigning) && FShowing)
    ShowWindow(FHandle, Value == wsMinimized   ? SW_SHOWMINNOACTIVE
                        : Value == wsMaximized ? SW_SHOWMAXIMIZED
                                               : SW_SHOWNORMAL);
}

void TCustomForm::WMSize(TMessage& Message) {
  if (ComponentState().Contains(csDestroying)) return;
  TScrollingWinControl::WMSize(Message);
  // The window has the last word: when the user maximizes or restores it, no setter runs, and the
  // field is brought up to date here.
  if (FHandle && !ComponentState().Contains(csDesigning))
    FWindowState = IsIconic(FHandle) ? wsMinimized : IsZoomed(FHandle) ? wsMaximized : wsNormal;
  FormResized(this);
}

void TCustomForm::WMGetMinMaxInfo(TMessage& Message) {
  DefaultHandler(&Message);
  auto* MM = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  if (!MM) return;
  // Zero means no limit, so the values the system put in stay for each constraint that is not set.
  if (FConstraints->MinWidth() > 0) MM->ptMinTrackSize.X = FConstraints->MinWidth();
  if (FConstraints->MinHeight() > 0) MM->ptMinTrackSize.Y = FConstraints->MinHeight();
  if (FConstraints->MaxWidth() > 0) MM->ptMaxTrackSize.X = FConstraints->MaxWidth();
  if (FConstraints->MaxHeight() > 0) MM->ptMaxTrackSize.Y = FConstraints->MaxHeight();
}

// ---- Showing

void TCustomForm::SetVisible(bool Value) {
  // AfterConstruction carries out the noted wish. The last value counts: true followed by false
  // leaves no trace in the set.
  if (FFormState.Contains(fsCreating)) {
    if (Value) FFormState.Include(fsVisible);
    else FFormState.Exclude(fsVisible);
    return;
  }
  TControl::SetVisible(Value);
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::PlaceForm() {
  if (!Screen) return;
  Integer X = FLeft, Y = FTop;
  TRect Desk = Screen->DesktopRect();
  switch (FPosition) {
    case poScreenCenter: {
      TRect M = Screen->PrimaryMonitor() ? Screen->PrimaryMonitor()->BoundsRect() : Desk;
      // With dmActiveForm the form is centred on the monitor of the active form, if that is
      // another form with a window; otherwise the primary monitor is used.
      if (FDefaultMonitor == dmActiveForm && Screen->ActiveCustomForm() && Screen->ActiveCustomForm() != this &&
          Screen->ActiveCustomForm()->HandleAllocated())
        if (TMonitor* Mon = Screen->MonitorFromWindow(Screen->ActiveCustomForm()->Handle())) M = Mon->BoundsRect();
      // On a monitor that runs from 1920 to 3840, a form 320 wide goes to 1920 + (1920 - 320) / 2
      // = 2720.
      X = M.Left + (M.Width() - FWidth) / 2;
      Y = M.Top + (M.Height() - FHeight) / 2;
      break;
    }
    case poDesktopCenter:
      X = Desk.Left + Desk.Width() / 2 - FWidth / 2;
      Y = Desk.Top + Desk.Height() / 2 - FHeight / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* Center = Application ? Application->MainForm() : nullptr;
      // An owner that is not a form leaves the main form as the centre, so poOwnerFormCenter then
      // acts like poMainFormCenter.
      if (FPosition == poOwnerFormCenter) {
        if (auto* O = dynamic_cast<TCustomForm*>(Owner())) Center = O;
      }
      // A main form would be centred over itself and not move; without another form to go by, the
      // desktop is used.
      if (Center == this) Center = nullptr;
      if (Center) {
        X = Center->Left() + (Center->Width() - FWidth) / 2;
        Y = Center->Top() + (Center->Height() - FHeight) / 2;
      } else {
        X = Desk.Left + (Screen->Width() - FWidth) / 2;
        Y = Desk.Top + (Screen->Height() - FHeight) / 2;
      }
      break;
    }
    // The other positions keep the bounds the form was designed with or the place Windows chose.
    default: return;
  }
  // A form larger than its target would start off the desktop: 1000 high over a height of 800
  // gives Y = -100, which is raised to 0 so that the caption stays in reach. Only the left and top
  // edges are held.
  X = std::max(X, Desk.Left);
  Y = std::max(Y, Desk.Top);
  SetBounds(X, Y, FWidth, FHeight);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  // OnShow and OnHide run with fsShowing in the set, so a change of Visible from inside them
  // arrives here again and is refused.
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  auto Showing = ScopedInclude(FFormState, fsShowing);
  if (FShowing) {
    // OnShow comes before the placing, so a size set by its handler is the one PlaceForm centres.
    RunShowEvent();
    // A FormShow hook that returns true takes the place of PlaceForm. A form inside a parent is
    // not placed at all.
    if (!FParent && !FParentWindow && !(UiHooks().FormShow && UiHooks().FormShow(this))) PlaceForm();
    ShowFormWindow();
  } else {
    // An error in OnHide goes to the application, and the window is hidden all the same; without
    // an application it reaches the caller and the window stays.
    try {
      DoHide();
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
  }
}

// The showing half of CMShowingChanged without the hook and PlaceForm, so the bounds stay as they
// are. fsShowing covers only the event here and is out again when the window appears.
void TCustomForm::ShowInPlace() {
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  {
    auto Showing = ScopedInclude(FFormState, fsShowing);
    RunShowEvent();
  }
  ShowFormWindow();
}

// With an application object, an exception in OnShow is reported there and the form still appears;
// without one it goes to the caller and the window is not shown.
void TCustomForm::RunShowEvent() {
  try {
    DoShow();
  } catch (...) {
    if (!Application) throw;
    Application->HandleException(this);
  }
}

void TCustomForm::ShowFormWindow() {
  // An embedded form is shown without being activated and without regard to FWindowState, which
  // applies only to a top-level window.
  if (FParent || FParentWindow) {
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  } else {
    int Cmd = FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
              : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                            : SW_SHOWNORMAL;
    ShowWindow(FHandle, Cmd);
  }
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }

// ---- Activation and focus

void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

void TCustomForm::CMActivate(TMessage&) {
  // During loading the activation is only noted; AfterConstruction runs it after OnCreate, so
  // OnActivate does not find components that are still being read.
  if (ComponentState().Contains(csReading)) FFormState.Include(fsActivated);
  else Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
  if (!ComponentState().Contains(csReading)) Deactivate();
}

void TCustomForm::WMActivate(TMessage& Message) {
  if (Message.WParamLo() == WA_INACTIVE) {
    // The focus leaves a window of another copy of the library for now: it comes back to it.
    const HWND Focus = GetFocus();
    // FindControl knows no control for such a window. In every other case the field is cleared, so
    // an older window is not focused by mistake.
    FForeignFocus = Focus && HandleAllocated() && IsChild(FHandle, Focus) && !FindControl(Focus) ? Focus : 0;
  }
  if (FFormStyle != fsMDIForm) SetActive(Message.WParamLo() != WA_INACTIVE);
}

void TCustomForm::SetActive(bool Value) {
  FActive = Value;
  if (!Value) return;
  // On activation without an active control, the first tab stop in tab order is chosen. If there
  // is none, SetWindowFocus gives the focus to the form's own window.
  if (!FActiveControl && !ComponentState().Contains(csDesigning))
    FActiveControl = FindNextControl(nullptr, true, true, false);
  SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  // The exchange makes the remembered window good for one use. It may have been destroyed, moved,
  // hidden or disabled since, and then the form's own active control gets the focus.
  if (const HWND Foreign = std::exchange(FForeignFocus, HWND(0));
      Foreign && IsWindow(Foreign) && IsChild(FHandle, Foreign) && IsWindowVisible(Foreign) && IsWindowEnabled(Foreign)) {
    if (GetFocus() != Foreign) ::qw::SetFocus(Foreign);
    return;
  }
  HWND FocusHandle = FActiveControl ? FActiveControl->Handle() : Handle();
  if (FocusHandle && GetFocus() != FocusHandle) ::qw::SetFocus(FocusHandle);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // The control must lie in this form and not be the form itself. CanFocus is not asked while
  // loading, because a form not yet shown would refuse every control; Loaded looks at it
  // afterwards.
  if (Control && !(Control != this && GetParentForm(Control) == this &&
                   (ComponentState().Contains(csLoading) || Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  if (!ComponentState().Contains(csLoading)) {
    // An inactive form only remembers the control; SetActive moves the focus to it when the form's
    // turn comes.
    if (FActive) SetWindowFocus();
    ActiveChanged();
  }
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // Taken before the call, which can itself change the state. On an active form SetActiveControl
  // has already moved the focus; only an inactive one needs SetFocus as well.
  bool WasActive = FActive;
  SetActiveControl(Control);
  if (!WasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // The focus path moves up to the parent, so the next SetFocusedControl does not send CM_EXIT to
  // a control that is being removed.
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

void TCustomForm::SetFocus() {
  if (!FActive) {
    if (!(FVisible && FEnabled)) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetWindowFocus();
  }
}

namespace {

// One counter for all forms. SetFocusedControl raises it on entry, so a value that changed across
// a SendMessage shows that a handler started another focus change, and the outer one gives up.
Integer gFocusCount = 0;

/// Sends a focus message; false when a handler moved the focus meanwhile.
bool SendFocusMessage(HWND Wnd, UINT Msg) {
  Integer Count = gFocusCount;
  SendMessage(Wnd, Msg, 0, 0);
  return gFocusCount == Count;
}

}  // namespace

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  ++gFocusCount;
  // The form having the focus itself counts as having no active control.
  FActiveControl = Control != this ? Control : nullptr;
  if (Screen) Screen->FormFocused(this, Control);
  // A handler that focuses the same control again ends here. The counter has been raised already,
  // so the outer call stops too.
  if (Control->FControlState.Contains(csFocusing)) return false;
  auto Focusing = ScopedInclude(Control->FControlState, csFocusing);
  if (Screen && Screen->FFocusedForm != this) {
    if (TCustomForm* Old = Screen->FFocusedForm) {
      // Cleared before the message, so if a handler moves the focus during CM_DEACTIVATE, the
      // nested call does not deactivate the old form a second time.
      Screen->FFocusedForm = nullptr;
      if (Old->HandleAllocated() && !SendFocusMessage(Old->Handle(), CM_DEACTIVATE)) return false;
    }
    Screen->FFocusedForm = this;
    if (!SendFocusMessage(Handle(), CM_ACTIVATE)) return false;
  }
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl != Control) {
    // Climbs from the old control until a container also holds the new one. From Edit1 in Panel1
    // to Edit2 in Panel2, CM_EXIT goes to Edit1 and then Panel1, and the climb stops at the form.
    while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
      HWND H = FFocusedControl->Handle();
      // Moved up before the message is sent, so a handler that changes the focus starts from a
      // path that no longer includes the control being left.
      FFocusedControl = FFocusedControl->Parent();
      if (!SendFocusMessage(H, CM_EXIT)) return false;
    }
    while (FFocusedControl != Control) {
      // Controls link only upwards, so each round climbs from the target to the child just below
      // the current place. In the same example Panel2 gets CM_ENTER first and Edit2 second.
      TWinControl* Temp = Control;
      while (Temp->Parent() != FFocusedControl) Temp = Temp->Parent();
      FFocusedControl = Temp;
      if (!SendFocusMessage(Temp->Handle(), CM_ENTER)) return false;
    }
    // Each scrolling container around the control brings it into view, from the innermost outwards
    // to the form itself.
    for (TWinControl* P = Control->Parent(); P; P = P->Parent())
      if (auto* S = dynamic_cast<TScrollingWinControl*>(P)) S->AutoScrollInView(Control);
    Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
  }
  return true;
}

// ---- Closing

bool TCustomForm::CloseQuery() {
  // Without a handler the form may close; a handler refuses by setting its argument to false.
  bool CanClose = true;
  OnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }

void TCustomForm::Close() {
  // A modal form is not closed here: the result ends the wait in ShowModal, whose loop then calls
  // CloseModal to ask OnCloseQuery and OnClose.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone) return;
  // For the main form every action but caNone ends the application, caHide and caMinimize
  // included.
  if (Application && Application->MainForm() == this) Application->Terminate();
  else if (Action == caHide) Hide();
  else if (Action == caMinimize) SetWindowState(wsMinimized);
  else Release();
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::Release() {
  // The message goes to the form's window, which dies with the form: a form freed meanwhile
  // (or released twice) hears nothing more.
  if (!ComponentState().Contains(csDestroying)) PostMessage(Handle(), CM_RELEASE, 0, 0);
}

// The form is freed when its posted message is dispatched, not inside Release, so a handler of the
// form can call Release and still return through the object.
void TCustomForm::CMRelease(TMessage&) { Free(this); }

void TCustomForm::CloseModal() {
  TCloseAction Action = caNone;
  if (CloseQuery()) {
    Action = caHide;
    DoClose(Action);
  }
  // A refusal from OnCloseQuery or OnClose sets the result back to mrNone, and the loop in
  // ShowModal goes on. With caFree the release is only posted, so ShowModal can still finish its
  // work on the form.
  if (Action == caNone) FModalResult = mrNone;
  else if (Action == caFree) Release();
}

Integer TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // The dialog service answers for the user in scripted and unattended runs.
  TModalResult Answer = mrNone;
  // Asked before any state is changed, so this way out has nothing to restore.
  if (DialogServiceShowModal(this, Answer)) return Answer;
  // The window that holds the mouse is told first, so it can end its drag or tracking before the
  // capture is taken from it.
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  if (Application) Application->ModalStarted();
  FFormState.Include(fsModal);
  HWND ActiveWindow = GetActiveWindow();
  // Forms are remembered by their windows: a form freed while this one is up is not touched.
  HWND SavedFocus =
      Screen && Screen->FFocusedForm && Screen->FFocusedForm->HandleAllocated() ? Screen->FFocusedForm->Handle() : 0;
  // Set by hand, so SetFocusedControl finds this form already in place and sends neither
  // CM_DEACTIVATE to the form before it nor CM_ACTIVATE to this one; the latter is sent below.
  if (Screen) Screen->FFocusedForm = this;
  TCursor SaveCursor = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crDefault);
  // No other window of the thread takes input while the form is up: those of every class
  // library on it (a module's forms live beside its host's), so no menu or shortcut of another
  // window starts a command under the modal one.
  // The control that had the focus gets it back: activating the window it lies in is not enough
  // where it lies in a form docked into another (a module's editor in its host's window).
  // (Known by its window, so that one freed meanwhile is not touched; the screen's active control
  // where the window that had the focus already let it go.)
  HWND FocusedBefore = GetFocus();
  if (!FocusedBefore && Screen && Screen->ActiveControl() && Screen->ActiveControl()->HandleAllocated())
    FocusedBefore = Screen->ActiveControl()->Handle();
  const std::vector<HWND> Disabled = DisableTaskWindows(0);
  // Runs on every way out, exceptions included, and after Hiding, which is declared later and so
  // destroyed first. The windows are enabled before one is activated, as a disabled window cannot
  // take the focus.
  TScopeExit Restore([&] {
    EnableTaskWindows(Disabled);
    if (Screen) {
      // If the focus has gone on to yet another form, that one stays. A form freed meanwhile is
      // not found by its window, and the field becomes null.
      if (Screen->FFocusedForm == this) Screen->FFocusedForm = dynamic_cast<TCustomForm*>(FindControl(SavedFocus));
      Screen->SetCursor(SaveCursor);
    }
    if (ActiveWindow && IsWindow(ActiveWindow)) {
      SetActiveWindow(ActiveWindow);
      // The focus goes back only within the top-level window just activated; otherwise it would
      // pull another window to the front.
      if (FocusedBefore && IsWindow(FocusedBefore) && GetFocus() != FocusedBefore &&
          GetAncestor(FocusedBefore, GA_ROOT) == GetAncestor(ActiveWindow, GA_ROOT))
        RestoreFocus(FocusedBefore);
    }
    FFormState.Exclude(fsModal);
    if (Application) Application->ModalFinished();
  });
  Show();
  TScopeExit Hiding([this] { Hide(); });
  SendMessage(Handle(), CM_ACTIVATE, 0, 0);
  // Cleared after the form is shown and activated, so a result set in OnShow or OnActivate does
  // not end the loop before it begins.
  FModalResult = mrNone;
  do {
    Application->HandleMessage();
    // Termination leaves at once without asking OnCloseQuery. A result set by a handler, such as
    // mrOk, first goes through CloseModal, which either lets it stand or puts mrNone back.
    if (Application->Terminated()) FModalResult = mrCancel;
    else if (FModalResult != mrNone) CloseModal();
  } while (FModalResult == mrNone);
  Integer Result = FModalResult;
  SendMessage(Handle(), CM_DEACTIVATE, 0, 0);
  // If another window is active by now, the Restore step must not take the activation from it;
  // zero makes it skip both window and focus.
  if (GetActiveWindow() != FHandle) ActiveWindow = 0;
  return Result;
}

// ---- Keys

void TCustomForm::CMDialogKey(TMessage& Message) {
  // GetKeyState is negative while a key is down, so the navigation keys count only without Alt.
  // With Alt held, or Ctrl with Tab, the key is broadcast to the controls.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Tab moves forward and Shift+Tab back, stopping only at controls with a tab stop.
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
          // Arrow keys stay among the controls of the same parent and, unlike Tab, do not ask for
          // a tab stop, so they can move within a group that Tab enters only once.
          FActiveControl->Parent()->SelectNext(FActiveControl, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN,
                                               false);
          Message.Result = 1;
        }
        return;
      default: break;
    }
  }
  Broadcast(Message);
}

bool TCustomForm::IsShortCut(TMessage& Message) {
  // The first taker wins: the OnShortCut handler, then the main menu, then the action lists.
  bool Handled = false;
  OnShortCut(Message, Handled);
  if (Handled) return true;
  if (FMenu && FMenu->IsShortCut(Message)) return true;
  // Goes through the ownership tree depth first, so action lists on owned frames or data modules
  // are found as well. An action list is asked itself and its own components are not entered.
  std::function<bool(TComponent*)> Dispatch = [&](TComponent* Owner) {
    for (Integer I = 0; I < Owner->ComponentCount(); ++I) {
      TComponent* C = Owner->Components(I);
      if (auto* List = dynamic_cast<TCustomActionList*>(C)) {
        if (List->IsShortCut(Message)) return true;
      } else if (Dispatch(C)) {
        return true;
      }
    }
    return false;
  };
  return Dispatch(this);
}

bool TCustomForm::WantChildKey(TControl*, TMessage&) { return false; }

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

// ---- Actions

void TCustomForm::UpdateActions() {
  if (ComponentState().Contains(csDesigning) || !FShowing) return;
  // An action's OnUpdate may free its client, or any control: what it frees waits, and one that
  // left its parent is not walked again.
  TOperationScope Walk(this, TFreeAtEnd::Never);
  InitiateAction();
  if (FMenu)
    for (Integer I = 0; I < FMenu->Items()->Count(); ++I)
      if (TMenuItem* Item = FMenu->Items()->Items(I); Item->Visible()) Item->InitiateAction();
  std::function<void(TWinControl*)> Traverse = [&](TWinControl* Container) {
    // A container that is not showing is skipped with all it holds; its actions are updated once
    // it shows.
    if (!Container->Showing()) return;
    for (Integer I = 0; I < Container->ControlCount(); ++I) {
      TControl* C = Container->Controls(I);
      if (C->ControlStyle().Contains(csActionClient) && C->Visible()) C->InitiateAction();
      if (C->Parent() != Container) {
        --I;  // it left: the next one took its place
        continue;
      }
      if (auto* W = dynamic_cast<TWinControl*>(C); W && W->ControlCount() > 0) Traverse(W);
    }
  };
  Traverse(this);
}

// ---- Painting and the menu bar

void TCustomForm::WMPaint(TMessage& Message) {
  // A minimized window shows no client area, so OnPaint is not run for it.
  if (FHandle && IsIconic(FHandle)) {
    DefaultHandler(&Message);
    return;
  }
  FControlState.Include(csCustomPaint);
  TWinControl::WMPaint(Message);
  FControlState.Exclude(csCustomPaint);
}

void TCustomForm::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(FCanvas.get(), DC);
  Paint();
}

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (!ReplaceReference(FMenu, Value)) return;
  if (FHandle)
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TCustomForm::CMMenuChanged(TMessage&) {
  // An item shown or hidden can decide whether the bar has visible items at all, so the frame is
  // worked out anew: WMNCCalcSize then adds or drops the band.
  if (FHandle)
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace {

/// The menu bar's band in window coordinates: just above the client area.
TRect MenuBarRect(HWND Wnd) {
  TRect C = ClientRectInWindow(Wnd);
  return {C.Left, C.Top - MenuBarHeight(), C.Right, C.Top};
}

}  // namespace

void TCustomForm::WMNCCalcSize(TMessage& Message) {
  // The default handler first cuts the window down to its client area; the bar's band is then
  // taken from the top of that.
  DefaultHandler(&Message);
  // WMNCPaint, WMNCHitTest and WMSysCommand use the same condition. They must change together: a
  // bar painted without its band reserved here would cover the top of the client area.
  if (!FMenu || FParent || FParentWindow || !HasVisibleItems(FMenu)) return;
  TRect* R = reinterpret_cast<TRect*>(Message.LParam);
  if (!R) return;
  // With a nonzero WParam the message carries a structure whose first rectangle is the one to
  // change; with zero it carries that rectangle alone.
  if (Message.WParam) R = &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
  // Held at the bottom edge, so a very low window does not get an inverted client area: Top 31,
  // Bottom 40 and a bar of 20 give 40 and not 51.
  R->Top = std::min(R->Top + MenuBarHeight(), R->Bottom);
}

void TCustomForm::WMNCPaint(TMessage& Message) {
  TWinControl::WMNCPaint(Message);
  if (!FMenu || FParent || FParentWindow || !HasVisibleItems(FMenu)) return;
  // A window device context reaches outside the client area and counts from the window's corner,
  // as MenuBarRect does. The bar is painted after the base class has done its part.
  HDC DC = GetWindowDC(FHandle);
  PaintMenuBar(FMenu, DC, MenuBarRect(FHandle), MenuBarHotIndex(FMenu));
  ReleaseDC(FHandle, DC);
}

void TCustomForm::WMNCHitTest(TMessage& Message) {
  if (FMenu && !FParent && !FParentWindow && HasVisibleItems(FMenu)) {
    TRect W;
    GetWindowRect(FHandle, &W);
    // The message gives screen coordinates, so the bar is moved by the window's corner: a left
    // edge of 8 in a window at -1920 becomes -1912. The signed macros keep such negative positions
    // right.
    TRect Bar = MenuBarRect(FHandle).Translated(W.Left, W.Top);
    if (Bar.Contains(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)))) {
      // With this answer Windows reports a click here as WM_NCLBUTTONDOWN with HTMENU, which
      // WMNCLButtonDown turns into a dropped menu.
      Message.Result = HTMENU;
      return;
    }
  }
  DefaultHandler(&Message);
}

void TCustomForm::WMNCLButtonDown(TMessage& Message) {
  if (Message.WParam == WPARAM(HTMENU) && FMenu) {
    TRect W;
    GetWindowRect(FHandle, &W);
    TRect Bar = MenuBarRect(FHandle).Translated(W.Left, W.Top);
    TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    Integer Index = MenuBarItemAt(FMenu, Bar, P);
    // A negative index is the empty part of the bar: nothing opens, and the click still does not
    // go on to the base class.
    if (Index >= 0) TrackMenuBar(FMenu, this, Bar, Index);
    return;
  }
  TWinControl::WMNCLButtonDown(Message);
}

void TCustomForm::WMSysCommand(TMessage& Message) {
  // Windows uses the low four bits of the command for itself, so they are masked off before the
  // comparison.
  if ((Message.WParam & 0xFFF0) == SC_KEYMENU && FMenu && !FParent && !FParentWindow && HasVisibleItems(FMenu)) {
    // With a character, the bar item that has it as its accelerator drops its menu (none: nothing
    // opens); without one, the bar's first item is selected.
    WideChar Key = WideChar(Message.LParam);
    Integer Index = Key ? MenuBarAccelItem(FMenu, Key) : MenuBarFirstItem(FMenu);
    TRect W;
    GetWindowRect(FHandle, &W);
    if (Index >= 0)
      TrackMenuBar(FMenu, this, MenuBarRect(FHandle).Translated(W.Left, W.Top), Index, Key ? mbsKeyboard : mbsSelect);
    return;
  }
  DefaultHandler(&Message);
}

TBitmap* TCustomForm::GetFormImage() {
  // The caller owns the bitmap. It is filled from the window's own device context, so it holds
  // what the window shows and not a fresh painting.
  auto* Bm = new TBitmap;
  TRect C = ClientRect();
  Bm->SetPixelFormat(pf32bit);
  Bm->SetSize(C.Width(), C.Height());
  HDC Src = GetDC(Handle());
  BitBlt(Bm->Canvas()->Handle(), 0, 0, C.Width(), C.Height(), Src, 0, 0, SRCCOPY);
  ReleaseDC(Handle(), Src);
  return Bm;
}

// ---- TCustomFrame

QW_CLASS_IMPL(TCustomFrame, "Forms")
QW_PUBLISHED(TFrame, "Forms", Property("Align"), Property("Anchors"), Property("AutoScroll"), Property("AutoSize"),
             Property("Color"), Property("Constraints"), Property("Enabled"), Property("Font"), Property("ParentColor"),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),
             Property("TabOrder"), Property("TabStop"), Property("Visible"), Event("OnClick"), Event("OnDblClick"),
             Event("OnEnter"), Event("OnExit"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"),
             Event("OnResize"))

TCustomFrame::TCustomFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 320;
  FHeight = 240;
}

void TCustomFrame::AfterConstruction() {
  // As for a form, a derived class must have its stream or creation fails. Nothing is deferred
  // here: a frame has no creation event and no showing of its own to hold back.
  if (ClassType() != TFrame::StaticClass() && !ComponentState().Contains(csDesigning)) {
    if (!InitInheritedComponent(this, TFrame::StaticClass()))
      throw EResNotFound(Format("Resource %s not found", {AnsiString(ClassName())}));
  }
  TScrollingWinControl::AfterConstruction();
}

void TCustomFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TScrollingWinControl::GetChildren(Proc, Root);
  // Components without a parent are added only when the frame is itself the root, as in
  // TCustomForm.
  if (Root != this) return;
  for (Integer I = 0; I < ComponentCount(); ++I)
    if (!Components(I)->HasParent()) Proc(Components(I));
}

// ---- TDataModule

QW_PUBLISHED(TDataModule, "Classes",
             Property("OldCreateOrder", &TDataModule::OldCreateOrder, &TDataModule::SetOldCreateOrder),
             Event("OnCreate", &TDataModule::OnCreate), Event("OnDestroy", &TDataModule::OnDestroy))

TDataModule::TDataModule(TComponent* AOwner, Integer) : TComponent(AOwner) {
  FCreatedNew = true;
  // X is the width and Y the height, the way DefineProperties stores them; a stream without these
  // entries keeps this size.
  DesignSize = {215, 150};
  if (Screen) Screen->AddDataModule(this);
}

TDataModule::TDataModule(TComponent* AOwner) : TDataModule(AOwner, 0) { FCreatedNew = false; }

TDataModule::~TDataModule() {
  Destroying();
  // Does nothing where BeforeDestruction has already fired the event; it is there for a module
  // destroyed without that call.
  DoDestroy();
  if (Screen) Screen->RemoveDataModule(this);
}

void TDataModule::AfterConstruction() {
  if (!FCreatedNew && ClassType() != TDataModule::StaticClass() && !ComponentState().Contains(csDesigning))
    if (!InitInheritedComponent(this, TDataModule::StaticClass()))
      throw EResNotFound(Format("Resource %s not found", {AnsiString(ClassName())}));
  // Runs for a module built by code too, so OnCreate does not depend on a stream having been read.
  DoCreate();
}

void TDataModule::BeforeDestruction() {
  Destroying();
  DoDestroy();
  TComponent::BeforeDestruction();
}

void TDataModule::DoCreate() {
  try {
    OnCreate(this);
  } catch (...) {
    // Unlike a form, a module whose OnCreate raises an exception stays alive once the application
    // has reported it. Without an application the exception reaches the code that creates the
    // module.
    if (!HandleCreateException()) throw;
  }
}

bool TDataModule::HandleCreateException() {
  if (!Application) return false;
  Application->HandleException(this);
  return true;
}

void TDataModule::DoDestroy() { DestroyOnce(this, FDestroyed, OnDestroy); }

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  if (Root != this) return;
  for (Integer I = 0; I < ComponentCount(); ++I)
    if (!Components(I)->HasParent()) Proc(Components(I));
}

void TDataModule::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // One helper serves four entries: Part picks X or Y, and Where is the module's own point, held
  // by reference so that reading writes into the field itself. "Height" thus reads and writes
  // DesignSize.Y.
  auto Int = [&](const char* Name, Integer TPoint::*Part, TPoint& Where) {
    Filer->DefineProperty(
        Name, [&Where, Part](TReader* R) { Where.*Part = R->ReadInteger(); },
        [&Where, Part](TWriter* W) { W->WriteInteger(Where.*Part); }, true);
  };
  Int("Height", &TPoint::Y, DesignSize);
  Int("HorizontalOffset", &TPoint::X, DesignOffset);
  Int("VerticalOffset", &TPoint::Y, DesignOffset);
  Int("Width", &TPoint::X, DesignSize);
}

}  // namespace qw
