// The gradient editor: a modal dialog on a copy of a multi-stop colour gradient. The sample bar
// shows the gradient with a handle under it for every stop; a click under the bar adds a stop, a
// handle is dragged to move its stop (off the strip to delete it), the location is typed or
// wheeled, the colour comes from a box of named colours or the host's colour dialog. The edited
// gradient changes only on OK.
#pragma once

#include <functional>

#include <vector>

#include "base/Strings.h"
#include "components/designer/DesignEditors.h"
#include "ui/Controls.h"
#include "ui/Forms.h"

namespace qw {

class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TPaintBox;
class TPopupMenu;
class TSpeedButton;
class TXPGradient;
class TXPGradientColorStop;

/// Where the handle of a stop at Position stands under a sample of Left and Width, and back.
Integer GradientHandleLeft(Integer Position, Integer SampleLeft, Integer SampleWidth);
Integer GradientPositionAt(Integer HandleLeft, Integer SampleLeft, Integer SampleWidth);
/// Adds a black stop at Position (recolouring one that stands there) and gives it its neighbours'
/// colour: the second stop's when it is first, the one before when it is last, else the colour
/// between its neighbours. Answers the stop.
TXPGradientColorStop* AddGradientStop(TXPGradient* Gradient, Integer Position);

class TGradientEditorForm;

/// The marker of one stop under the sample.
class TColorStopHandle : public TGraphicControl {
  QW_CLASS(TColorStopHandle, TGraphicControl)
public:
  explicit TColorStopHandle(TComponent* AOwner);
  TXPGradientColorStop* ColorStop = nullptr;
  Integer Selected = 0;
  bool Dragging = false;
  Integer DragStartLeft = 0, DragStartScreenX = 0;

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  TGradientEditorForm* Editor() const;
};

class TGradientEditorForm : public TForm {
  QW_CLASS(TGradientEditorForm, TForm)
public:
  explicit TGradientEditorForm(TComponent* AOwner);
  ~TGradientEditorForm() override;

  TXPGradient* SourceGradient = nullptr;
  TXPGradient* Gradient = nullptr;
  std::vector<TColorStopHandle*> Handles;
  bool Updating = false;

  TPaintBox *Gradient_Sample = nullptr, *Area_Hint = nullptr, *Area_Color = nullptr;
  TGroupBox* Group_Stops = nullptr;
  TLabel *Label_Color = nullptr, *Label_Location = nullptr, *Label_Percent = nullptr;
  TSpeedButton* Button_Color = nullptr;
  TEdit* Edit_Location = nullptr;
  TButton *Button_Delete = nullptr, *Button_OK = nullptr, *Button_Cancel = nullptr;
  TPopupMenu* Popup_Colors = nullptr;

  /// The handles again for the working copy's stops; Select (a stop, or nil) is shown selected.
  void RebuildHandles(TXPGradientColorStop* Select);
  void UpdateStopControls(TColorStopHandle* Handle);
  void SelectHandle(TColorStopHandle* Handle);
  TColorStopHandle* HandleOf(TXPGradientColorStop* Stop) const;
  TColorStopHandle* SelectedHandle() const;
  /// A click under the bar at X (in the sample's parent's coordinates).
  void AddStopAt(Integer X);
  void SetStopPosition(TColorStopHandle* Handle, Integer Position);
  void SetStopColor(TColor Color);
  void DeleteSelected();
  /// The host's colour dialog (the class library's without a host) for the selected stop.
  void ChooseColor();

private:
  friend class TColorStopHandle;
  void PaintSample(TObject*);
  void PaintColor(TObject*);
  void LocationChange(TObject*);
  /// The wheel over the location edit: the selected stop one percent down (-1) or up (1).
  void LocationWheel(Integer Step, bool& Handled);
};

/// Edits Gradient in the dialog; true (the gradient changed) on OK.
bool EditGradient(TXPGradient* Gradient);
/// What the gradient property runs on its copy of the gradient (EditGradient; tests answer here).
std::function<bool(TXPGradient*)>& GradientDialog();

/// The inspector's editor of gradient properties: the gradient editor as its dialog.
class TXPGradientProperty : public TDCDsgnClassProperty {
  QW_CLASS(TXPGradientProperty, TDCDsgnClassProperty)
public:
  Integer GetAttributes() override { return paDialog | paReadOnly; }
  void Edit() override;
};

}  // namespace qw
