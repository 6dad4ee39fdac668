/*
 * Adds a drop part to the right edge of a push button. A press there flips FDropped and posts a
 * show or hide message to the button, so the pop-up opens or closes after the mouse handling has
 * finished. ShowPopup runs the menu or, if a PopupControl is set, moves that control into a
 * borderless top-level form; losing activation, the Close button and the end of the menu all post
 * the hide message that leads to HidePopup. While the form is open, the top-level window's
 * procedure is replaced so that its title bar keeps its active look. That replacement can outlive
 * the button, so its state sits in a shared hook object.
 */
#include "controls/SplitButton.h"

#include <utility>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "runtime/Windows.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TPopupContainer, "XPSplitButton")
TClass TXPWinControl::StaticClass() {
  // This class is known by the name _TWinControl, not by its C++ name. The static is built on the
  // first call, and later calls return the same address.
  static const TMetaClass Meta("_TWinControl", inherited::StaticClass(), "XPSplitButton",
                               ConstructorOf<TXPWinControl>());
  return &Meta;
}

QW_PUBLISHED(TXPSplitButton, "XPSplitButton", Property("Action"), Property("Align"), Property("Anchors"),
             Property("AutoAddCloseButton", &TXPSplitButton::AutoAddCloseButton, &TXPSplitButton::SetAutoAddCloseButton)
                 .Default(true),
             Property("Cancel"), Property("Caption"), Property("Constraints"), Property("Default"),
             Property("DragCursor"), Property("DragMode"),
             Property("DropDownMenu", &TXPSplitButton::DropDownMenu, &TXPSplitButton::SetDropDownMenu),
             Property("Enabled"), Property("Font"), Property("Glyph"), Property("Layout"), Property("Margin"),
             Property("ModalResult"), Property("NumGlyphs"), Property("ParentFont"), Property("ParentShowHint"),
             Property("PopupControl", &TXPSplitButton::PopupControl, &TXPSplitButton::SetPopupControl),
             Property("PopupMenu"), Property("ShowHint"), Property("SmoothDraw"), Property("Spacing"),
             Property("TabOrder"), Property("TabStop"), Property("Visible"), Property("WordWrap"),
             Event("OnAfterHidePopup", &TXPSplitButton::OnAfterHidePopup),
             Event("OnBeforeShowPopup", &TXPSplitButton::OnBeforeShowPopup), Event("OnClick"), Event("OnContextPopup"),
             Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"),
             Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"),
             Message(WM_XPSHOWPOPUP, &TXPSplitButton::WMShowPopup),
             Message(WM_XPHIDEPOPUP, &TXPSplitButton::WMHidePopup), Message(WM_LBUTTONUP, &TXPSplitButton::WMLButtonUp))

namespace {
// Hit testing, caption and painting all use this width and must agree on it.
constexpr Integer cDropWidth = 16;
}  // namespace

// ---- TPopupContainer

TPopupContainer::TPopupContainer(TXPSplitButton* AButton, HWND AParentWindow)
    : TForm(AButton, 0), FButton(AButton), FParentWindowHandle(AParentWindow) {}

void TPopupContainer::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Drops the styles the form has chosen; the border is set in ShowPopup once the window exists.
  Params.Style = 0;
  Params.ExStyle |= WS_EX_TOPMOST;
  // For a window that is not a child this is the owner, above which Windows keeps the pop-up.
  Params.WndParent = FParentWindowHandle;
}

void TPopupContainer::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  // Acts when the pop-up loses activation (WParam 0). The button's state is checked because its
  // destructor deletes this form, which can deactivate it on the way.
  if (Message.Msg != WM_NCACTIVATE || Message.WParam != 0 || FButton->ComponentState().Contains(csDestroying) ||
      !FButton->HandleAllocated())
    return;
  // A press on the drop part closes the pop-up itself; closing it here as well would let that
  // press open it again.
  TPoint P;
  GetCursorPos(&P);
  if (GetAsyncKeyState(VK_LBUTTON) && FButton->DropRect().Contains(FButton->ScreenToClient(P))) return;
  // Posted and not called, because HidePopup deletes this form while its window procedure is still
  // running.
  PostMessage(FButton->Handle(), WM_XPHIDEPOPUP, 0, 0);
}

// ---- TXPSplitButton

TXPSplitButton::TXPSplitButton(TComponent* AOwner) : TXPBitBtn(AOwner), FHook(std::make_shared<TTopWindowHook>()) {
  // The second of two quick presses then counts as an ordinary press, so it toggles the drop part
  // again.
  FControlStyle.Exclude(csDoubleClicks);
  // The procedure holds the hook, not the button: it keeps working for a window whose later
  // subclass still calls it after the button is gone.
  FHook->Self = MakeObjectInstance([H = FHook](TMessage& M) {
    // Opening the pop-up deactivates the top-level window. Answering 1 without passing the message
    // on keeps the default procedure from redrawing the title bar as inactive.
    if (H->Answering && M.Msg == WM_NCACTIVATE) {
      M.Result = 1;
      return;
    }
    M.Result = CallWindowProc(H->Saved, H->Wnd, M.Msg, M.WParam, M.LParam);
    // WM_NCDESTROY is the last message a window gets, so no one can call an orphaned procedure
    // after it. Chained is cleared before the free, as freeing the procedure can release the last
    // reference to H.
    if (M.Msg == WM_NCDESTROY && H->Orphaned) {
      H->Chained = false;
      FreeObjectInstance(H->Self);
    }
  });
}

TXPSplitButton::~TXPSplitButton() {
  // The top-level window gets its procedure back before anything of the button goes.
  UnhookTopWindow();
  // The pop-up goes while the button is whole (its closing asks the button), and sees it going.
  Destroying();
  if (FContainer) {
    // The form would free a control still inside it, and the pop-up control is not the button's to
    // free.
    if (FPopupControl && FPopupControl->Parent() == FContainer) FPopupControl->SetParent(nullptr);
    delete std::exchange(FContainer, nullptr);
  }
  // If a later subclass may still call the procedure, it stays alive and frees itself when the
  // window is destroyed; otherwise it goes now.
  if (FHook->Chained) FHook->Orphaned = true;
  else FreeObjectInstance(FHook->Self);
}

void TXPSplitButton::HookTopWindow(HWND Top) {
  FHook->Answering = true;
  if (FHook->Chained && FHook->Wnd == Top) return;  // still in the chain, under a later subclass
  FHook->Wnd = Top;
  // The old procedure must be saved before the swap, as messages can reach the new one at once and
  // it forwards to Saved.
  FHook->Saved = reinterpret_cast<WNDPROC>(GetWindowLongPtr(Top, GWLP_WNDPROC));
  SetWindowLongPtr(Top, GWLP_WNDPROC, NativeInt(FHook->Self));
  FHook->Chained = true;
}

void TXPSplitButton::UnhookTopWindow() {
  // Switched off first, so activation messages pass through again even when the procedure has to
  // stay in the chain.
  FHook->Answering = false;
  if (!FHook->Chained) return;
  // A destroyed window has no procedure left to restore.
  if (!IsWindow(FHook->Wnd)) {
    FHook->Chained = false;
    return;
  }
  // Only a procedure still on top is taken off: a subclass put on after it keeps its place (and
  // this procedure, now passing everything on, stays in its chain).
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(FHook->Wnd, GWLP_WNDPROC)) == FHook->Self) {
    SetWindowLongPtr(FHook->Wnd, GWLP_WNDPROC, NativeInt(FHook->Saved));
    FHook->Chained = false;
  }
}

void TXPSplitButton::SetDropped(bool Value) {
  if (FDropped == Value) return;
  FDropped = Value;
  // FDropped changes the look alone; opening and closing go through the messages.
  Invalidate();
}

void TXPSplitButton::SetDropDownMenu(TPopupMenu* Value) { ReplaceReference(FDropDownMenu, Value); }

void TXPSplitButton::SetPopupControl(TWinControl* Value) {
  ReplaceReference(FPopupControl, Value);
  // At run time the control leaves its place on the form and stays hidden until ShowPopup takes it
  // in. In the designer it remains where it is, so that it can be edited.
  if (!Value || ComponentState().Contains(csDesigning)) return;
  Value->SetParent(nullptr);
  Value->SetVisible(false);
}

void TXPSplitButton::Notification(TComponent* AComponent, TOperation Operation) {
  TXPBitBtn::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clears each matching reference, so a menu, control or form freed elsewhere is not used again.
  if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
  if (AComponent == FPopupControl) FPopupControl = nullptr;
  if (AComponent == FContainer) FContainer = nullptr;
}

TRect TXPSplitButton::DropRect() {
  TRect R = ClientRect();
  // In a button 100 wide the drop part runs from 84 to 100.
  R.Left = R.Right - cDropWidth;
  return R;
}

void TXPSplitButton::PostHidePopup(TObject*) {
  // Also serves as the Close button's OnClick: posting lets that click finish before the form that
  // owns the button is deleted.
  if (HandleAllocated()) PostMessage(Handle(), WM_XPHIDEPOPUP, 0, 0);
}

void TXPSplitButton::AfterHidePopup() {
  // The reverse order of BeforeShowPopup: the control's own exit event comes first, then the
  // button's event.
  if (FPopupControl && FPopupControl->OnExit) FPopupControl->OnExit(FPopupControl);
  OnAfterHidePopup(this);
}

void TXPSplitButton::BeforeShowPopup() {
  OnBeforeShowPopup(this);
  if (FPopupControl && FPopupControl->OnEnter) FPopupControl->OnEnter(FPopupControl);
}

void TXPSplitButton::ButtonMouseDown(Integer X, Integer Y) {
  if (!DropRect().Contains(TPoint(X, Y))) {
    TXPBitBtn::ButtonMouseDown(X, Y);
    return;
  }
  // The state after the flip picks the message: the first press shows, the next one hides.
  SetDropped(!FDropped);
  if (HandleAllocated()) PostMessage(Handle(), FDropped ? WM_XPSHOWPOPUP : WM_XPHIDEPOPUP, 0, 0);
}

void TXPSplitButton::WMLButtonUp(TMessage& Message) {
  const TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  if (!DropRect().Contains(P)) {
    InheritedMessage(TXPSplitButton::StaticClass(), &Message);
    return;
  }
  // The drop part never clicks.
  TControlState S = ControlState();
  // The inherited handler, which would click, is skipped, so the pressed state and the mouse
  // capture have to be cleared here.
  S.Exclude(csLButtonDown);
  S.Exclude(csClicked);
  SetControlState(S);
  SetMouseCapture(false);
}

void TXPSplitButton::WMShowPopup(TMessage&) { ShowPopup(); }
void TXPSplitButton::WMHidePopup(TMessage&) { HidePopup(); }

void TXPSplitButton::ShowPopup() {
  // For a button at screen position 200, 300 and 25 high, the form opens at 201, 324 and the menu
  // at 200, 324, overlapping the bottom edge by one pixel.
  const TPoint P = ClientToScreen({1, Height() - 1});
  if (!FPopupControl && !FDropDownMenu) return;
  BeforeShowPopup();
  if (!FPopupControl) {
    // Popup returns once the menu has closed; the posted message then resets the dropped look and
    // raises the closing events.
    FDropDownMenu->Popup(P.X - 1, P.Y);
    PostHidePopup();
    return;
  }
  // A second show message while the form is open must not create another one.
  if (FContainer) return;
  const HWND Top = GetAncestor(Handle(), GA_ROOT);
  FContainer = new TPopupContainer(this, Top);
  FContainer->SetPosition(poDesigned);
  FContainer->SetLeft(P.X);
  FContainer->SetTop(P.Y);
  // Hooked before the form is shown, since showing it is what deactivates the top-level window.
  HookTopWindow(Top);
  const HWND C = FContainer->Handle();
  ::qw::SetParent(C, 0);
  // Windows gives an overlapped window a caption even if none was asked for, so it is removed
  // here. WS_CAPTION includes the WS_BORDER bit, which is why the border is added after the mask.
  SetWindowLong(C, GWL_STYLE, (GetWindowLong(C, GWL_STYLE) & ~LongInt(WS_CAPTION)) | LongInt(WS_BORDER));
  // Makes the new frame take effect, so the client sizes set below are reckoned with the thin
  // border.
  SetWindowPos(C, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Integer W = FPopupControl->Width(), H = FPopupControl->Height();
  if (FAutoAddCloseButton) {
    // The Close button starts 83 from the right edge, so a width of 91 leaves it 8 from the left.
    // A control of 60 by 100 gets a client area of 91 by 133, with the button in the 33 pixels
    // below it.
    W = std::max<Integer>(W, 91);
    H = FPopupControl->Height() + 33;
  }
  FContainer->SetClientWidth(W);
  FContainer->SetClientHeight(H);
  FPopupControl->SetParent(FContainer);
  FPopupControl->SetAlign(alNone);
  FPopupControl->SetLeft(0);
  FPopupControl->SetTop(0);
  // Anchors keep the distances that hold when they are set, so the form's size and the control's
  // place come first.
  FPopupControl->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  FPopupControl->SetVisible(true);
  auto* Close = new TXPBitBtn(FContainer);
  Close->SetParent(FContainer);
  Close->SetCaption("&Close");
  const Integer CW = FContainer->ClientWidth(), CH = FContainer->ClientHeight();
  Close->SetBounds(CW - 83, CH - 33, Close->Width(), Close->Height());
  Close->SetDefault(true);
  Close->SetCancel(true);
  Close->SetAnchors(TAnchors{akRight, akBottom});
  Close->OnClick = TNotifyEvent(&TXPSplitButton::PostHidePopup, this);
  if (!FAutoAddCloseButton) {
    // Out of sight, but still there for Enter and Escape.
    Close->SetLeft(CW + 10);
    Close->SetTabStop(false);
  }
  MONITORINFO Info;
  GetMonitorInfoForPoint({FContainer->Left(), FContainer->Top()}, Info);
  // Uses the full window width, border included. A form at 1850 that is 150 wide on a monitor
  // ending at 1920 sticks out by 80 and moves to 1770.
  const Integer Over = FContainer->Left() + FContainer->Width() - Info.rcMonitor.Right;
  if (Over > 0) FContainer->SetLeft(FContainer->Left() - Over);
  FContainer->Show();
  // The form must be the active window for a later loss of activation to close it.
  FContainer->SetFocus();
}

void TXPSplitButton::HidePopup() {
  // After a menu there is no form, and just the look and the events below are dealt with.
  if (FContainer) {
    if (FPopupControl) {
      // Without anchors the control keeps its size while it leaves the form, and it must be out
      // before the form is deleted.
      FPopupControl->SetAnchors(TAnchors{});
      FPopupControl->SetParent(nullptr);
    }
    // Done before the delete, so the top-level window handles its activation normally when the
    // form goes.
    UnhookTopWindow();
    TPopupContainer* C = FContainer;
    // Cleared first, so code that runs during the deletion finds no open pop-up.
    FContainer = nullptr;
    delete C;
  }
  SetDropped(false);
  AfterHidePopup();
}

// ---- Painting

void TXPSplitButton::ReDrawInside(TRect ARect, TColor AFontColor) {
  // Keeps glyph and caption within the main part.
  ARect.Right -= cDropWidth;
  TXPBitBtn::ReDrawInside(ARect, AFontColor);
}

void TXPSplitButton::DrawButtonFace(TColor AFontColor, TRect ARect, const TRect* AClipRect, bool AEnabled,
                                    bool APressed, bool AHot, bool ADrawInside) {
  TRect Main = ClientRect();
  Main.Right -= cDropWidth;
  if (AClipRect) Main = Main.Intersect(*AClipRect);
  const TRect Drop = DropRect();
  // The whole face is drawn twice under different clips: the outline stays that of one button,
  // while the drop part can look pressed alone. Its pass leaves out glyph and caption.
  TXPBitBtn::DrawButtonFace(AFontColor, ARect, &Main, AEnabled, APressed, AHot, ADrawInside);
  TXPBitBtn::DrawButtonFace(AFontColor, ARect, &Drop, AEnabled, APressed || FDropped, AHot, false);
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clBtnShadow);
  // A dark and a light column, one pixel each, form an engraved line between the parts.
  C->FillRect({Drop.Left, ARect.Top + 4, Drop.Left + 1, ARect.Bottom - 4});
  C->Brush()->SetColor(clBtnHighlight);
  C->FillRect({Drop.Left + 1, ARect.Top + 4, Drop.Left + 2, ARect.Bottom - 4});
  // The arrow is three rows of 5, 3 and 1 pixels. With the drop part at 84 and a height of 24,
  // they start at 87, 88 and 89 on rows 10, 11 and 12.
  const Integer X0 = Drop.Left + 7, Y0 = Height() / 2;
  C->Brush()->SetColor(AEnabled ? clBlack : clGrayText);
  C->FillRect({X0 - 4, Y0 - 2, X0 + 1, Y0 - 1});
  C->FillRect({X0 - 3, Y0 - 1, X0, Y0});
  C->FillRect({X0 - 2, Y0, X0 - 1, Y0 + 1});
}

void Initialize_XPSplitButton() { RegisterClasses({TXPSplitButton::StaticClass()}); }

}  // namespace qw
