// The smaller parts of the forms unit: a form's glass frame, the dock form that floats docked
// controls, the active form's base, and the records of hint and pop-up messages.
#pragma once

#include "base/OwnerRef.h"
#include "ui/Forms.h"

namespace qw {

QW_ENUM(TActiveFormBorderStyle, afbNone, afbSingle, afbSunken, afbRaised)

QW_EVENT(TGetHandleEvent, void(HWND& Handle), "procedure(var Handle: HWND) of object");
QW_EVENT(TSettingChangeEvent, void(TObject* Sender, Integer Flag, const AnsiString& Section, Integer& Result),
         "procedure(Sender: TObject; Flag: Integer; const Section: string; var Result: Integer) of object");

/// The part of a form's client area drawn as glass: margins from the edges, or the whole sheet.
/// The window system here composes no glass, so a frame is never extended; its settings are kept.
class TGlassFrame : public TPersistent {
  QW_CLASS(TGlassFrame, TPersistent)
public:
  explicit TGlassFrame(TCustomForm* Client) : FClient(Client, "The form of this glass frame has been freed") {}
  void Assign(TPersistent* Source) override;
  /// The form has been freed (a frame a script made for it): the frame refuses every change from
  /// then on, and what needs the form.
  void OwnerFreed() { FClient.Release(); }

  TCustomForm* Client() const { return FClient; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value);
  Integer Top() const { return FTop; }
  void SetTop(Integer Value);
  Integer Right() const { return FRight; }
  void SetRight(Integer Value);
  Integer Bottom() const { return FBottom; }
  void SetBottom(Integer Value);
  bool SheetOfGlass() const { return FSheetOfGlass; }
  void SetSheetOfGlass(bool Value);

  /// Whether the frame is drawn as glass: never without a compositor that draws it.
  bool FrameExtended() const { return false; }
  /// Whether Control lies in the glass margins (or anywhere, for a sheet of glass).
  bool IntersectsControl(TControl* Control) const;
  virtual void Change();

  TNotifyEvent OnChange;

private:
  TOwnerRef<TCustomForm> FClient;
  bool FEnabled = false, FSheetOfGlass = false;
  Integer FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

/// The glass frame of a form (made on first use, freed with the form), and replacing its settings.
TGlassFrame* GetCustomFormGlassFrame(TCustomForm* Form);
void SetCustomFormGlassFrame(TCustomForm* Form, TGlassFrame* GlassFrame);

/// The form a floating docked control sits in: a small tool window that holds the control.
class TCustomDockForm : public TCustomForm {
  QW_CLASS(TCustomDockForm, TCustomForm)
public:
  explicit TCustomDockForm(TComponent* AOwner);
  bool AutoScroll() const { return TScrollingWinControl::AutoScroll(); }
};

/// The base of forms that other programs embed; a form of its own here.
class TCustomActiveForm : public TCustomForm {
  QW_CLASS(TCustomActiveForm, TCustomForm)
public:
  explicit TCustomActiveForm(TComponent* AOwner);
  TActiveFormBorderStyle AxBorderStyle() const { return FAxBorderStyle; }
  void SetAxBorderStyle(TActiveFormBorderStyle Value) { FAxBorderStyle = Value; }

private:
  TActiveFormBorderStyle FAxBorderStyle = afbSingle;
};

/// CM_HINTSHOW: the hint about to show, which the control may change.
struct TCMHintShow {
  Cardinal Msg = 0;
  Integer Reserved = 0;
  THintInfo* HintInfo = nullptr;
  Integer Result = 0;
};
/// CM_HINTSHOWPAUSE: the pause before the next hint.
struct TCMHintShowPause {
  Cardinal Msg = 0;
  Integer WasActive = 0;
  Integer* Pause = nullptr;
  Integer Result = 0;
};
/// A cursor of the screen's list.
struct TCursorRec {
  TCursorRec* Next = nullptr;
  Integer Index = 0;
  HCURSOR Handle = 0;
};
/// A form shown as a pop-up and the window it belongs to.
struct TPopupForm {
  Integer FormID = 0;
  TCustomForm* Form = nullptr;
  bool WasPopup = false;
};
struct TPopupWnd {
  Integer ID = 0;
  HWND ControlWnd = 0;
};

}  // namespace qw
