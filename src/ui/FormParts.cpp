/*
 * Holds the behaviour of a form's glass frame, the choice of a form's monitor, and the starting
 * look of dock and active forms. Each glass setter first requires that the form still exists,
 * ignores an unchanged value, and otherwise stores it and calls Change, which repaints the form
 * and fires OnChange.
 */
#include "ui/FormParts.h"

#include "base/Published.h"

namespace qw {

QW_PUBLISHED(TGlassFrame, "Forms", Property("Enabled", &TGlassFrame::Enabled, &TGlassFrame::SetEnabled).Default(false),
             Property("Left", &TGlassFrame::Left, &TGlassFrame::SetLeft).Default(0),
             Property("Top", &TGlassFrame::Top, &TGlassFrame::SetTop).Default(0),
             Property("Right", &TGlassFrame::Right, &TGlassFrame::SetRight).Default(0),
             Property("Bottom", &TGlassFrame::Bottom, &TGlassFrame::SetBottom).Default(0),
             Property("SheetOfGlass", &TGlassFrame::SheetOfGlass, &TGlassFrame::SetSheetOfGlass).Default(false))

QW_CLASS_IMPL(TCustomDockForm, "Forms")
QW_CLASS_IMPL(TCustomActiveForm, "Forms")

// ---- TGlassFrame

void TGlassFrame::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TGlassFrame*>(Source);
  if (!Other) return TPersistent::Assign(Source);
  // Comes before the first write, so a frame whose form has been freed is not partly changed.
  FClient.Needed();
  // Copying the fields directly gives one Change for all six, and keeps the sheet flag as the
  // source has it, even beside a negative margin.
  FEnabled = Other->FEnabled;
  FSheetOfGlass = Other->FSheetOfGlass;
  FLeft = Other->FLeft;
  FTop = Other->FTop;
  FRight = Other->FRight;
  FBottom = Other->FBottom;
  Change();
}

void TGlassFrame::SetEnabled(bool Value) {
  FClient.Needed();
  if (FEnabled == Value) return;
  FEnabled = Value;
  Change();
}

// A margin below zero makes the frame a sheet of glass, as on systems that draw it.
#define QW_GLASS_MARGIN(Name)                  \
  void TGlassFrame::Set##Name(Integer Value) { \
    FClient.Needed();                          \
    if (F##Name == Value) return;              \
    F##Name = Value;                           \
    if (Value < 0) FSheetOfGlass = true;       \
    Change();                                  \
  }
// Setting Left to -1 turns the sheet on, but setting it back to 0 does not turn it off;
// SetSheetOfGlass(false) does that.
QW_GLASS_MARGIN(Left)
QW_GLASS_MARGIN(Top)
QW_GLASS_MARGIN(Right)
QW_GLASS_MARGIN(Bottom)
#undef QW_GLASS_MARGIN

void TGlassFrame::SetSheetOfGlass(bool Value) {
  FClient.Needed();
  if (FSheetOfGlass == Value) return;
  FSheetOfGlass = Value;
  Change();
}

bool TGlassFrame::IntersectsControl(TControl* Control) const {
  // Only direct children qualify, because a control's bounds are measured in its parent's client
  // area.
  if (!FEnabled || !Control || !FClient || Control->Parent() != FClient) return false;
  if (FSheetOfGlass) return true;
  const TRect Client = FClient->ClientRect();
  // With a 200 by 100 client and margins of 10, the inner rectangle is (10, 10, 190, 90); a
  // control starting at x = 5 touches the glass.
  const TRect Inner(Client.Left + FLeft, Client.Top + FTop, Client.Right - FRight, Client.Bottom - FBottom);
  const TRect Bounds = Control->BoundsRect();
  // Outside the inner rectangle somewhere: some part lies on the glass margins.
  return Bounds.Left < Inner.Left || Bounds.Top < Inner.Top || Bounds.Right > Inner.Right ||
         Bounds.Bottom > Inner.Bottom;
}

void TGlassFrame::Change() {
  // A form without a window has nothing to repaint, but OnChange fires either way.
  if (FClient && FClient->HandleAllocated()) FClient->Invalidate();
  OnChange(this);
}

TGlassFrame* GetCustomFormGlassFrame(TCustomForm* Form) {
  if (!Form) return nullptr;
  if (!Form->FGlassFrame) Form->FGlassFrame = std::make_unique<TGlassFrame>(Form);
  return Form->FGlassFrame.get();
}

void SetCustomFormGlassFrame(TCustomForm* Form, TGlassFrame* GlassFrame) {
  // Copies the settings into the form's own frame; GlassFrame stays the caller's. Without a form
  // nothing happens.
  if (TGlassFrame* Own = GetCustomFormGlassFrame(Form)) Own->Assign(GlassFrame);
}

TMonitor* TCustomForm::Monitor() const {
  if (!Screen) return nullptr;
  // An existing window is asked directly; before that the form's stored bounds decide.
  if (FHandle) return Screen->MonitorFromWindow(FHandle, mdNearest);
  const TRect R = const_cast<TCustomForm*>(this)->BoundsRect();
  return Screen->MonitorFromRect(R, mdNearest);
}

// ---- Dock and active forms

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner, 0) {
  SetAutoScroll(false);
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
}

TCustomActiveForm::TCustomActiveForm(TComponent* AOwner) : TCustomForm(AOwner, 0) { SetBorderStyle(bsNone); }

}  // namespace qw
