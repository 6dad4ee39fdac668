// The split button: a push button with a 16-pixel drop part on its right that pops up a menu, or
// shows a control of the form in a borderless pop-up under the button (with a Close button),
// which closes when it loses activation, when Close is clicked or when the drop part is pressed
// again.
#pragma once

#include <memory>

#include "controls/PushButtons.h"
#include "ui/Forms.h"

namespace qw {

class TPopupMenu;
class TXPSplitButton;

/// The borderless window the pop-up control is shown in; losing activation closes it.
class TPopupContainer : public TForm {
  QW_CLASS(TPopupContainer, TForm)
public:
  TPopupContainer(TXPSplitButton* AButton, HWND AParentWindow);
  void WndProc(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;

private:
  TXPSplitButton* FButton;
  HWND FParentWindowHandle;
};

/// The top-level window's procedure while a pop-up shows: the window keeps its active caption.
/// Shared with the procedure itself, which may outlive the button when another subclass was put
/// on the window after it.
struct TTopWindowHook {
  HWND Wnd = 0;
  WNDPROC Saved = nullptr;  // the procedure before this one
  WNDPROC Self = nullptr;   // this procedure
  bool Answering = false;   // WM_NCACTIVATE is answered while the pop-up shows
  bool Chained = false;     // the procedure is in the window's chain
  bool Orphaned = false;    // the button is gone: the procedure frees itself with the window
};

class TXPSplitButton : public TXPBitBtn {
  QW_CLASS(TXPSplitButton, TXPBitBtn)
public:
  explicit TXPSplitButton(TComponent* AOwner);
  ~TXPSplitButton() override;

  bool Dropped() const { return FDropped; }
  void SetDropped(bool Value);
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* Value);
  /// The control the pop-up shows; at run time it leaves its parent and hides until shown.
  TWinControl* PopupControl() const { return FPopupControl; }
  void SetPopupControl(TWinControl* Value);
  bool AutoAddCloseButton() const { return FAutoAddCloseButton; }
  void SetAutoAddCloseButton(bool Value) { FAutoAddCloseButton = Value; }
  TPopupContainer* Container() const { return FContainer; }
  HWND TopWindow() const { return FHook->Wnd; }
  const std::shared_ptr<TTopWindowHook>& Hook() const { return FHook; }
  /// The drop part: the client rectangle's right 16 pixels.
  TRect DropRect();
  void PostHidePopup(TObject* Sender = nullptr);

  virtual void AfterHidePopup();
  virtual void BeforeShowPopup();

  void ButtonMouseDown(Integer X, Integer Y) override;
  void ReDrawInside(TRect ARect, TColor AFontColor) override;
  void DrawButtonFace(TColor AFontColor, TRect ARect, const TRect* AClipRect, bool AEnabled, bool APressed, bool AHot,
                      bool ADrawInside) override;

  TNotifyEvent OnAfterHidePopup, OnBeforeShowPopup;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WMShowPopup(TMessage& Message);
  void WMHidePopup(TMessage& Message);
  void WMLButtonUp(TMessage& Message);

private:
  void ShowPopup();
  void HidePopup();
  void HookTopWindow(HWND Top);
  void UnhookTopWindow();

  bool FDropped = false;
  TPopupMenu* FDropDownMenu = nullptr;
  std::shared_ptr<TTopWindowHook> FHook;
  TPopupContainer* FContainer = nullptr;
  TWinControl* FPopupControl = nullptr;
  bool FAutoAddCloseButton = true;
};

/// The unit's plain descendant of the windowed control, known to scripts as "_TWinControl".
class TXPWinControl : public TWinControl {
  QW_CLASS(TXPWinControl, TWinControl)
public:
  explicit TXPWinControl(TComponent* AOwner) : TWinControl(AOwner) {}
};
/// The split button's messages: show and hide the pop-up.
inline constexpr UINT WM_XPSHOWPOPUP = WM_USER + 7, WM_XPHIDEPOPUP = WM_USER + 8;

}  // namespace qw
