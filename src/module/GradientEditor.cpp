/*
 * Edits the color stops of a gradient in a modal dialog, with a sample bar, a draggable handle
 * below it per stop, and controls for the selected stop. The property editor hands a copy of the
 * gradient to the dialog function, which edits a further copy of its own, so a cancelled dialog
 * changes nothing outside it. Clicks, drags, typed locations and color choices change that working
 * gradient first; the handles, the controls and the bar are then brought into line with it.
 * Handles are matched to stops by index, so after a change of order code must find a handle again
 * through its stop.
 */
#include "module/GradientEditor.h"

#include <algorithm>
#include <cmath>

#include "base/TypInfo.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/InspectorEditors.h"
#include "instruments/InstrumentClasses.h"
#include "instruments/InstrumentGraphics.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Param.h"
#include "controls/Graphics.h"
#include "ui/Buttons.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TColorStopHandle, "GradientEditor")
QW_CLASS_IMPL(TGradientEditorForm, "GradientEditor")
QW_CLASS_IMPL(TXPGradientProperty, "GradientEditor")

namespace {

// The odd width puts the handle's tip on its pixel 5, the offset the two position functions below
// use. The height equals that of Area_Hint, the strip the handles lie on.
constexpr Integer cHandleWidth = 11, cHandleHeight = 17;

/// Rounds to the nearest integer, halves to even.
Integer RoundEven(double V) { return Integer(std::nearbyint(V)); }

}  // namespace

// The bar less its one-pixel border is split into 101 equal slots, one for each position from 0 to
// 100, and the handle's tip goes to the middle of its slot. With the dialog's bar (left 24, width
// 406) a slot is 404 / 101 = 4 pixels, so position 50 gives 50.5 * 4 + 24 - 5 = 221.
Integer GradientHandleLeft(Integer Position, Integer SampleLeft, Integer SampleWidth) {
  return RoundEven((Position + 0.5) * ((SampleWidth - 2) / 101.0)) + SampleLeft - 5;
}

// The inverse of GradientHandleLeft: a left edge of 221 gives (221 - 24 + 5) / 4 - 0.5 = 50. The
// clamp matters because a drag can go well past either end of the bar.
Integer GradientPositionAt(Integer HandleLeft, Integer SampleLeft, Integer SampleWidth) {
  const Integer P = RoundEven((HandleLeft - SampleLeft + 5) / ((SampleWidth - 2) / 101.0) - 0.5);
  return std::clamp(P, 0, 100);
}

// The stop goes in black and is recolored once its index shows its neighbors. At either end it
// takes the color of the one stop beside it; a stop that is alone stays black.
TXPGradientColorStop* AddGradientStop(TXPGradient* Gradient, Integer Position) {
  Gradient->InsertColorStop(TXPPercent(Position), clBlack);
  const Integer I = Gradient->FindColorStopIndex(TXPPercent(Position)), N = Gradient->Count();
  // An index outside the list means the stop was not found; callers must cope with the null
  // result.
  if (I >= N) return nullptr;
  TXPGradientColorStop* Stop = Gradient->Stop(I);
  if (I == 0 && N >= 2) Stop->SetColor(Gradient->Stop(1)->Color());
  else if (I == N - 1 && N > 1) Stop->SetColor(Gradient->Stop(N - 2)->Color());
  else if (N > 2) {
    TXPGradientColorStop *A = Gradient->Stop(I - 1), *B = Gradient->Stop(I + 1);
    // Kept as a double so that the division below gives a fraction: a stop added at 30 between 20
    // and 60 takes the color (30 - 20) / 40 = 0.25 of the way from A to B. Neighbors at one
    // position would make the span zero, and then A's color is used.
    const double Span = B->Position() - A->Position();
    Stop->SetColor(InterpolateColor(A->Color(), B->Color(), Span > 0 ? (Position - A->Position()) / Span : 0));
  }
  return Stop;
}

// ---- The handles

TColorStopHandle::TColorStopHandle(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, cHandleWidth, cHandleHeight);
  SetCursor(crSizeWE);
}

// Null when the owner is not the dialog; the mouse methods test for that before they use it.
TGradientEditorForm* TColorStopHandle::Editor() const { return dynamic_cast<TGradientEditorForm*>(Owner()); }

// Draws a pointer above a square box. At 11 by 17 the box starts at y = 6, and the two lines run
// from the tip at (5, 0) down to its upper corners.
void TColorStopHandle::Paint() {
  TCanvas* C = Canvas();
  const Integer W = Width(), H = Height();
  C->Pen()->SetColor(clBtnText);
  C->Pen()->SetWidth(Selected ? 2 : 0);
  C->MoveTo(W / 2, 0);
  C->LineTo(0, H - W);
  C->MoveTo(W / 2, 0);
  C->LineTo(W - 1, H - W);
  TRect R{0, H - W, W, H};
  // BF_ADJUST shrinks R to the inside of the edge, so the fill below leaves the edge visible.
  DrawEdge(C->Handle(), R, Selected ? EDGE_RAISED : BDR_RAISEDOUTER, BF_RECT | BF_ADJUST);
  C->Brush()->SetColor(ColorStop ? ColorStop->Color() : clBtnFace);
  C->FillRect(R);
}

void TColorStopHandle::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  TGradientEditorForm* E = Editor();
  if (Button != mbLeft || Dragging || !E) return;
  BringToFront();
  Dragging = true;
  DragStartLeft = Left();
  // The drag is measured in screen coordinates because X is relative to the handle, which itself
  // moves during the drag.
  TPoint P;
  GetCursorPos(&P);
  DragStartScreenX = P.X;
  E->SelectHandle(this);
  E->UpdateStopControls(this);
}

// Each move works from the left edge and cursor position saved at the mouse press, not from the
// last move, so rounding to whole positions does not add up over a long drag.
void TColorStopHandle::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  TGradientEditorForm* E = Editor();
  if (!Dragging || !E || !ColorStop) return;
  TPoint P;
  GetCursorPos(&P);
  TPaintBox* S = E->Gradient_Sample;
  const Integer Position = GradientPositionAt(DragStartLeft + (P.X - DragStartScreenX), S->Left(), S->Width());
  ColorStop->SetPosition(TXPPercent(Position));
  // Near the strip under the bar the stop belongs to the gradient; away from it, it is taken out.
  TRect Strip = E->Area_Hint->BoundsRect();
  // BoundsRect is relative to the parent, so the parent's screen origin is added before the test
  // against the cursor. The 10 pixels on each side let the hand stray a little without losing the
  // stop.
  const TPoint Origin = E->Area_Hint->Parent()->ClientToScreen({0, 0});
  Strip = {Strip.Left + Origin.X - 10, Strip.Top + Origin.Y - 10, Strip.Right + Origin.X + 10,
           Strip.Bottom + Origin.Y + 10};
  const bool Inside = Strip.Contains(P);
  if (Inside && ColorStop->Collection() != E->Gradient) ColorStop->SetCollection(E->Gradient);
  // Outside the strip the stop belongs to no collection but still exists, held by this handle
  // alone. Moving back inside puts the same stop, with its color, into the gradient again.
  if (!Inside && ColorStop->Collection()) ColorStop->SetCollection(nullptr);
  E->Gradient->SortColorStops();
  // Only this handle is moved. RebuildHandles would deal the stops out by index again and could
  // give the dragged handle another stop as soon as it passed a neighbor. Outside the strip the
  // handle is placed out of sight at -1000.
  SetBounds(GradientHandleLeft(Position, S->Left(), S->Width()), Inside ? S->Top() + S->Height() : -1000, Width(),
            Height());
  S->Invalidate();
  E->UpdateStopControls(Inside ? this : nullptr);
}

void TColorStopHandle::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  TGradientEditorForm* E = Editor();
  if (!Dragging || !E) return;
  Dragging = false;
  if (ColorStop && !ColorStop->Collection()) {
    // Dropped away from the bar: the stop is gone.
    delete ColorStop;
    ColorStop = nullptr;
    E->RebuildHandles(nullptr);
  }
}

// ---- The dialog

TGradientEditorForm::TGradientEditorForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetName("GradientEditorForm");
  SetCaption("Gradient Editor");
  SetBorderStyle(bsDialog);
  SetClientWidth(446);
  SetClientHeight(220);
  SetPosition(poOwnerFormCenter);
  // The dialog's working gradient. It has no owner, so the destructor deletes it; the controls are
  // owned by the form.
  Gradient = new TXPGradient(nullptr);

  Gradient_Sample = new TPaintBox(this);
  Gradient_Sample->SetParent(this);
  Gradient_Sample->SetBounds(24, 24, 406, 32);
  Gradient_Sample->OnPaint = [this](TObject* S) { PaintSample(S); };
  Area_Hint = new TPaintBox(this);
  Area_Hint->SetParent(this);
  // Directly below the bar (24 + 32 = 56), where RebuildHandles also places the handles. A click
  // between them adds a stop.
  Area_Hint->SetBounds(24, 56, 406, 17);
  Area_Hint->SetCursor(crHandPoint);
  Area_Hint->SetHint("Click to add a stop");
  Area_Hint->SetShowHint(true);
  Area_Hint->OnClick = [this](TObject*) {
    TPoint P;
    GetCursorPos(&P);
    // The cursor is taken to form coordinates and moved left by about half a handle, as AddStopAt
    // expects a handle's left edge. A click at x = 226 passes 220, which gives 201 / 4 - 0.5 =
    // 49.75, rounded to position 50.
    AddStopAt(ScreenToClient(P).X - 6);
  };

  Group_Stops = new TGroupBox(this);
  Group_Stops->SetParent(this);
  Group_Stops->SetCaption("Stops");
  Group_Stops->SetBounds(24, 84, 406, 64);
  Label_Color = new TLabel(this);
  Label_Color->SetParent(Group_Stops);
  Label_Color->SetCaption("Color:");
  Label_Color->SetBounds(12, 28, 36, 16);
  Area_Color = new TPaintBox(this);
  Area_Color->SetParent(Group_Stops);
  Area_Color->SetBounds(52, 24, 40, 21);
  Area_Color->SetCursor(crHandPoint);
  Area_Color->SetHint("Change color of selected stop");
  Area_Color->SetShowHint(true);
  Area_Color->OnPaint = [this](TObject* S) { PaintColor(S); };
  Area_Color->OnClick = [this](TObject*) { ChooseColor(); };
  Button_Color = new TSpeedButton(this);
  Button_Color->SetParent(Group_Stops);
  Button_Color->SetBounds(94, 24, 18, 21);
  Button_Color->SetCaption("v");
  Button_Color->SetHint("Choose color of selected stop");
  Button_Color->SetShowHint(true);
  Label_Location = new TLabel(this);
  Label_Location->SetParent(Group_Stops);
  Label_Location->SetCaption("Lo&cation:");
  Label_Location->SetBounds(136, 28, 56, 16);
  Edit_Location = new TEdit(this);
  Edit_Location->SetParent(Group_Stops);
  Edit_Location->SetBounds(196, 24, 44, 21);
  Edit_Location->SetHint("Set the color stop location");
  Edit_Location->SetText("100");
  // Attached after the starting text is set, so that text does not reach LocationChange.
  Edit_Location->OnChange = [this](TObject* S) { LocationChange(S); };
  Edit_Location->OnMouseWheelDown = [this](TObject*, TShiftState, TPoint, bool& Handled) { LocationWheel(-1, Handled); };
  Edit_Location->OnMouseWheelUp = [this](TObject*, TShiftState, TPoint, bool& Handled) { LocationWheel(1, Handled); };
  Label_Location->SetFocusControl(Edit_Location);
  Label_Percent = new TLabel(this);
  Label_Percent->SetParent(Group_Stops);
  Label_Percent->SetCaption("%");
  Label_Percent->SetBounds(244, 28, 12, 16);
  Button_Delete = new TButton(this);
  Button_Delete->SetParent(Group_Stops);
  Button_Delete->SetCaption("&Delete");
  Button_Delete->SetHint("Delete the selected color stop");
  Button_Delete->SetBounds(316, 22, 75, 25);
  Button_Delete->OnClick = [this](TObject*) { DeleteSelected(); };

  Button_OK = new TButton(this);
  Button_OK->SetParent(this);
  Button_OK->SetCaption("OK");
  Button_OK->SetDefault(true);
  Button_OK->SetModalResult(mrOk);
  Button_OK->SetBounds(274, 184, 75, 25);
  Button_Cancel = new TButton(this);
  Button_Cancel->SetParent(this);
  Button_Cancel->SetCaption("Cancel");
  Button_Cancel->SetCancel(true);
  Button_Cancel->SetModalResult(mrCancel);
  Button_Cancel->SetBounds(355, 184, 75, 25);

  Popup_Colors = new TPopupMenu(this);
  GetColorValues([this](const AnsiString& Name) {
    Integer C = 0;
    // Names that do not convert to a color get no menu item.
    if (!IdentToColor(Name, C)) return;
    auto* M = new TMenuItem(this);
    M->SetCaption(XPColorToDisplayName(TColor(C)));
    M->SetTag(C);
    // C is captured by value, since it is gone by the time the item is clicked.
    M->OnClick = [this, C](TObject*) { SetStopColor(TColor(C)); };
    Popup_Colors->Items()->Add(M);
  });
  Button_Color->OnClick = [this](TObject*) {
    const TPoint P = Button_Color->ClientToScreen({0, Button_Color->Height()});
    Popup_Colors->Popup(P.X, P.Y);
  };
}

TGradientEditorForm::~TGradientEditorForm() { delete Gradient; }

// A null stop finds no handle, not even one whose own stop is null.
TColorStopHandle* TGradientEditorForm::HandleOf(TXPGradientColorStop* Stop) const {
  for (TColorStopHandle* H : Handles)
    if (Stop && H->ColorStop == Stop) return H;
  return nullptr;
}

TColorStopHandle* TGradientEditorForm::SelectedHandle() const {
  for (TColorStopHandle* H : Handles)
    if (H->Selected) return H;
  return nullptr;
}

void TGradientEditorForm::RebuildHandles(TXPGradientColorStop* Select) {
  while (Integer(Handles.size()) < Gradient->Count()) {
    auto* H = new TColorStopHandle(this);
    H->SetParent(Gradient_Sample->Parent());
    Handles.push_back(H);
  }
  while (Integer(Handles.size()) > Gradient->Count()) {
    delete Handles.back();
    Handles.pop_back();
  }
  for (Integer I = 0; I < Gradient->Count(); ++I) {
    TColorStopHandle* H = Handles[size_t(I)];
    H->ColorStop = Gradient->Stop(I);
    H->Selected = H->ColorStop == Select ? 1 : 0;
    H->SetBounds(GradientHandleLeft(H->ColorStop->Position(), Gradient_Sample->Left(), Gradient_Sample->Width()),
                 Gradient_Sample->Top() + Gradient_Sample->Height(), cHandleWidth, cHandleHeight);
    H->Invalidate();
  }
  UpdateStopControls(HandleOf(Select));
  Gradient_Sample->Invalidate();
}

// Points the stop controls at a handle, or disables and empties them for null. The handle's
// address is kept in the tags, from which LocationChange and LocationWheel read the stop they are
// to move, so this must run whenever the handles are dealt out anew.
void TGradientEditorForm::UpdateStopControls(TColorStopHandle* Handle) {
  const bool On = Handle && Handle->ColorStop;
  for (TControl* C : std::initializer_list<TControl*>{Label_Color, Area_Color, Button_Color, Label_Location,
                                                       Edit_Location, Label_Percent, Button_Delete})
    C->SetEnabled(On);
  Area_Color->SetTag(NativeInt(Handle));
  // PaintColor fills the swatch with this color.
  Area_Color->SetColor(On ? Handle->ColorStop->Color() : Group_Stops->Color());
  Area_Color->Invalidate();
  {
    // Setting the text fires OnChange; the flag keeps LocationChange from taking it for typing and
    // moving the stop again.
    Updating = true;
    Edit_Location->SetTag(NativeInt(Handle));
    Edit_Location->SetText(On ? IntToStr(Handle->ColorStop->Position()) : AnsiString());
    Updating = false;
  }
  Button_Delete->SetTag(NativeInt(Handle));
}

// Sets the selection marks only; callers update the stop controls themselves.
void TGradientEditorForm::SelectHandle(TColorStopHandle* Handle) {
  for (TColorStopHandle* H : Handles) {
    H->Selected = H == Handle ? 1 : 0;
    H->Invalidate();
  }
}

// X is the left edge of a handle in form coordinates. If no stop comes back, the null passes
// through all three calls and the selection is cleared.
void TGradientEditorForm::AddStopAt(Integer X) {
  TXPGradientColorStop* Stop =
      AddGradientStop(Gradient, GradientPositionAt(X, Gradient_Sample->Left(), Gradient_Sample->Width()));
  RebuildHandles(Stop);
  SelectHandle(HandleOf(Stop));
  UpdateStopControls(HandleOf(Stop));
}

void TGradientEditorForm::SetStopPosition(TColorStopHandle* Handle, Integer Position) {
  if (!Handle || !Handle->ColorStop) return;
  // A typed 250 counts as 100, and a negative number as 0.
  Position = std::clamp(Position, 0, 100);
  if (Position == Handle->ColorStop->Position()) return;
  // Saved before the rebuild, after which Handle may stand for a different stop.
  TXPGradientColorStop* Stop = Handle->ColorStop;
  Stop->SetPosition(TXPPercent(Position));
  Gradient->SortColorStops();
  RebuildHandles(Stop);
  SelectHandle(HandleOf(Stop));
  UpdateStopControls(HandleOf(Stop));
  if (Showing() && Edit_Location->CanFocus()) Edit_Location->SetFocus();
}

void TGradientEditorForm::LocationChange(TObject*) {
  if (Updating) return;
  Integer V = 0;
  // Text that is no number yet, such as an empty box or a lone minus sign, leaves the stop where
  // it is while the user types.
  if (TryStrToInt(Trim(Edit_Location->Text()), V))
    SetStopPosition(reinterpret_cast<TColorStopHandle*>(Edit_Location->Tag()), V);
}

void TGradientEditorForm::LocationWheel(Integer Step, bool& Handled) {
  auto* Handle = reinterpret_cast<TColorStopHandle*>(Edit_Location->Tag());
  if (Handle && Handle->ColorStop) {
    const Integer Position = Handle->ColorStop->Position();
    // At 0 or 100 a further step outward does nothing.
    if ((Step < 0 && Position > 0) || (Step > 0 && Position < 100)) SetStopPosition(Handle, Position + Step);
  }
  // Set even when nothing moved, so the wheel message goes no further.
  Handled = true;
}

void TGradientEditorForm::SetStopColor(TColor Color) {
  TColorStopHandle* H = SelectedHandle();
  if (!H || !H->ColorStop) return;
  H->ColorStop->SetColor(Color);
  // The same stop is passed as the selection, so it stays selected while its handle, the swatch
  // and the bar take the new color.
  RebuildHandles(H->ColorStop);
}

void TGradientEditorForm::DeleteSelected() {
  TColorStopHandle* H = SelectedHandle();
  if (!H || !H->ColorStop) return;
  Gradient->RemoveColorStop(H->ColorStop->Position());
  // Nothing is selected after a deletion, so the stop controls are disabled until another handle
  // is chosen.
  RebuildHandles(nullptr);
}

void TGradientEditorForm::ChooseColor() {
  TColorStopHandle* H = SelectedHandle();
  if (!H || !H->ColorStop) return;
  // With a host client the color dialog is the host's: the request and the answer share one buffer
  // of name and value pairs. Without one, the standard color dialog further down is used.
  if (Client()) {
    AnsiChar Buffer[257] = {};
    SetState_Parameter(Buffer, sizeof Buffer, "Dialog", "Color");
    SetState_Parameter(Buffer, sizeof Buffer, "Color", IntToStr(Integer(H->ColorStop->Color())));
    SendProcessLauncherMessage("Client:RunCommonDialog", Buffer, sizeof Buffer, nullptr);
    // The host has written to the buffer, so its last byte is set to zero before it is read as a
    // string.
    Buffer[sizeof Buffer - 1] = 0;
    AnsiString Result, Value;
    if (!GetState_ParameterValue(Buffer, "Result", Result) || !SameText(Result, "True") ||
        !GetState_ParameterValue(Buffer, "Color", Value))
      return;
    Integer C = 0;
    // A color that does not read as a number keeps the present one.
    SetStopColor(TryStrToInt(Value, C) ? TColor(C) : H->ColorStop->Color());
    return;
  }
  TColorDialog Dialog(this);
  Dialog.SetColor(H->ColorStop->Color());
  if (Dialog.Execute()) SetStopColor(Dialog.Color());
}

void TGradientEditorForm::PaintSample(TObject*) {
  TCanvas* C = Gradient_Sample->Canvas();
  TRect R = Gradient_Sample->ClientRect();
  // With no stops nothing is drawn over the inside, so BF_MIDDLE has DrawEdge fill it.
  DrawEdge(C->Handle(), R, EDGE_SUNKEN, BF_RECT | (Gradient->Count() == 0 ? BF_MIDDLE : 0));
  TRect Inner = Gradient_Sample->ClientRect();
  // One pixel off each side leaves the width less 2 that the position functions count on, so the
  // tips point at the colors they stand for.
  Inner = {Inner.Left + 1, Inner.Top + 1, Inner.Right - 1, Inner.Bottom - 1};
  if (Gradient->Count() > 0) DrawGradient(C, Inner, Gradient, true);
}

void TGradientEditorForm::PaintColor(TObject*) {
  TCanvas* C = Area_Color->Canvas();
  C->Pen()->SetColor(clBtnShadow);
  C->Brush()->SetColor(Area_Color->Color());
  const TRect R = Area_Color->ClientRect();
  C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
}

// The caller's gradient is written only after OK; false means it is unchanged. The dialog opens
// with no stop selected.
bool EditGradient(TXPGradient* Gradient) {
  TGradientEditorForm Form(Screen->ActiveForm());
  Form.SourceGradient = Gradient;
  Form.Gradient->Assign(Gradient);
  Form.RebuildHandles(nullptr);
  if (Form.ShowModal() != mrOk) return false;
  Gradient->Assign(Form.Gradient);
  return true;
}

// Returns a reference to the one stored function, so assigning to it replaces the dialog that the
// property editor opens. It starts as EditGradient and may be set empty.
std::function<bool(TXPGradient*)>& GradientDialog() {
  static std::function<bool(TXPGradient*)> Dialog = EditGradient;
  return Dialog;
}

// The dialog starts from the gradient of Component(), and its result goes to every component being
// edited whose property holds a TXPGradient. An empty dialog function or a cancelled dialog
// returns before ChangeContents, so nothing is changed.
void TXPGradientProperty::Edit() {
  auto* G = dynamic_cast<TXPGradient*>(GetObjectProp(Component(), Prop()));
  if (!G) return;
  // The dialog works on a copy; its OK writes the gradient back as one step.
  TXPGradient Copy(nullptr);
  Copy.Assign(G);
  if (!GradientDialog() || !GradientDialog()(&Copy)) return;
  ChangeContents(*this, [&] {
    for (TPersistent* P : Components())
      if (auto* Each = dynamic_cast<TXPGradient*>(GetObjectProp(P, Prop()))) Each->Assign(&Copy);
  });
}

}  // namespace qw
