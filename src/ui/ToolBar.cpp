// Tool bars and tool buttons: the buttons' order and layout in rows, check and grouped buttons,
// drop-down menus, flat and hot looks, and captions.
#include <algorithm>

#include "base/Published.h"
#include "ui/ActnList.h"
#include "ui/ComCtrls.h"
#include "ui/ControlProps.h"
#include "ui/CustomDraw.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "ui/ToolBarDock.h"

namespace qw {

QW_PUBLISHED(TToolButton, "ComCtrls", Property("Action"),
             Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false),
             Property("AutoSize"), Property("Caption"),
             Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false), Property("DragCursor"),
             Property("DragMode"), Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu),
             Property("Enabled"), Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false),
             Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1),
             Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate).Default(false),
             Property("Marked", &TToolButton::Marked, &TToolButton::SetMarked).Default(false),
             Property("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem), Property("ParentShowHint"),
             Property("PopupMenu"), Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false),
             Property("ShowHint"), Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton),
             Property("Visible"), QW_MOUSE_EVENTS, Message(CM_TEXTCHANGED, &TToolButton::CMTextChanged),
             Message(CM_ENABLEDCHANGED, &TToolButton::CMEnabledChanged),
             Message(CM_MOUSEENTER, &TToolButton::CMMouseEnter), Message(CM_MOUSELEAVE, &TToolButton::CMMouseLeave))
QW_CLASS_IMPL(TToolButtonActionLink, "ComCtrls")
QW_CLASS_IMPL(TToolBarDockObject, "ComCtrls")
QW_PUBLISHED(
    TToolBar, "ComCtrls", Property("Align").Default(alTop), Property("AutoSize"),
    Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22),
    Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23), Property("Caption"),
    Property("Color"), Property("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages),
    Property("EdgeBorders", &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders).Default(TEdgeBorders{ebTop}),
    Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false),
    Property("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages),
    Property("Images", &TToolBar::Images, &TToolBar::SetImages),
    Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent).Default(0),
    Property("List", &TToolBar::List, &TToolBar::SetList).Default(false),
    Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false),
    Property("DrawingStyle", &TToolBar::DrawingStyle, &TToolBar::SetDrawingStyle).Default(tbdsNormal),
    Property("GradientEndColor", &TToolBar::GradientEndColor, &TToolBar::SetGradientEndColor)
        .As(TypeInfoTColor())
        .Default(clBtnFace),
    Property("GradientStartColor", &TToolBar::GradientStartColor, &TToolBar::SetGradientStartColor)
        .As(TypeInfoTColor())
        .Default(clWindow),
    Event("OnAdvancedCustomDraw", &TToolBar::OnAdvancedCustomDraw),
    Event("OnAdvancedCustomDrawButton", &TToolBar::OnAdvancedCustomDrawButton),
    Event("OnCustomDraw", &TToolBar::OnCustomDraw), Event("OnCustomDrawButton", &TToolBar::OnCustomDrawButton),
    QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(false),
    Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true), Event("OnClick"),
    Event("OnContextPopup"), Event("OnDblClick"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"),
    Event("OnResize"), Message(WM_SIZE, &TToolBar::WMSize))

namespace {

// ArrangeButtons adds this to the button's width, Paint takes it off the face and OnArrow tests
// against it, so all three must use the same value.
constexpr Integer cArrowWidth = 12;  // the drop-down part of a tbsDropDown button
// Given only to a button that still has the constructor's width; see SetStyle.
constexpr Integer cSeparatorWidth = 8;

}  // namespace

// ---- TToolButton

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = {csCaptureMouse, csSetCaption};
  FWidth = 23;
  FHeight = 22;
}

// The bar keeps plain pointers in FButtons, so the button has to take itself out before it is
// gone.
TToolButton::~TToolButton() {
  Destroying();
  if (auto* Bar = dynamic_cast<TToolBar*>(FParent)) Bar->RemoveButton(this);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

// The place in the bar's order, counted from 0; -1 without a tool bar as parent, or when the bar
// does not list the button.
Integer TToolButton::Index() const {
  TToolBar* Bar = ToolBar();
  if (!Bar) return -1;
  auto It = std::find(Bar->FButtons.begin(), Bar->FButtons.end(), this);
  return It == Bar->FButtons.end() ? -1 : Integer(It - Bar->FButtons.begin());
}

// The old bar lets go first and the new one inserts last, after the base class has changed the
// parent, so that the new bar arranges a button that is already its child.
void TToolButton::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (auto* Old = dynamic_cast<TToolBar*>(FParent)) Old->RemoveButton(this);
  TGraphicControl::SetParent(AParent);
  if (auto* Bar = dynamic_cast<TToolBar*>(AParent)) Bar->InsertButton(this);
}

// Drops the reference to a menu or item that is being destroyed; a later press would otherwise
// open it through a dangling pointer.
void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDropdownMenu) FDropdownMenu = nullptr;
  if (AComponent == FMenuItem) FMenuItem = nullptr;
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // A width of 23 is the constructor's, so it is taken as not chosen and shrinks to 8; any other
  // width stays. While loading, the width is left to what is being read. FWidth is set directly
  // because ArrangeButtons keeps a separator's own width and applies it.
  if ((Value == tbsSeparator || Value == tbsDivider) && FWidth == 23 && !ComponentState().Contains(csLoading))
    FWidth = cSeparatorWidth;
  if (TToolBar* Bar = ToolBar()) Bar->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  // A grouped button going down lets the others of its group up.
  if (Value && FGrouped && FStyle == tbsCheck) {
    if (TToolBar* Bar = ToolBar()) {
      // The group is the unbroken run of grouped tbsCheck buttons on both sides; any other button
      // ends it. In check, check, separator, check, pressing the first lets up the second but not
      // the last. The calls below pass false, so they do not enter this block again.
      Integer I = Index();
      for (Integer J = I - 1;
           J >= 0 && Bar->FButtons[size_t(J)]->FGrouped && Bar->FButtons[size_t(J)]->FStyle == tbsCheck; --J)
        Bar->FButtons[size_t(J)]->SetDown(false);
      for (Integer J = I + 1;
           J < Bar->ButtonCount() && Bar->FButtons[size_t(J)]->FGrouped && Bar->FButtons[size_t(J)]->FStyle == tbsCheck;
           ++J)
        Bar->FButtons[size_t(J)]->SetDown(false);
    }
  }
  Invalidate();
}

void TToolButton::SetIndeterminate(bool Value) {
  FIndeterminate = Value;
  Invalidate();
}

void TToolButton::SetMarked(bool Value) {
  FMarked = Value;
  Invalidate();
}

// The break comes after this button, not before it: ArrangeButtons starts a new row for the next
// one it places.
void TToolButton::SetWrap(bool Value) {
  if (FWrap == Value) return;
  FWrap = Value;
  if (TToolBar* Bar = ToolBar()) Bar->ArrangeButtons();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) { ReplaceReference(FDropdownMenu, Value); }

void TToolButton::SetMenuItem(TMenuItem* Value) {
  if (!ReplaceReference(FMenuItem, Value)) return;
  // Taking an item copies its caption once, here; clearing the item leaves the caption as it was.
  if (FMenuItem) SetCaption(FMenuItem->Caption());
}

void TToolButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
    // With CheckDefaults set, the action fills in only what is still at its default (button up, no
    // image), so values set on the button itself stay. Without it the action's values replace
    // them.
    if (!CheckDefaults || !FDown) SetDown(A->Checked());
    if (!CheckDefaults || FImageIndex == -1) SetImageIndex(A->ImageIndex());
  }
}

TClass TToolButton::GetActionLinkClass() const { return TToolButtonActionLink::StaticClass(); }

bool TToolButtonActionLink::IsCheckedLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action());
  // The button follows its action only while the two agree. The comparison uses the action's
  // present value, so SetChecked has to run before the action stores the new one; afterwards the
  // two would differ and the change would not reach the button.
  return TControlActionLink::IsCheckedLinked() && A && Button()->Down() == A->Checked();
}

bool TToolButtonActionLink::IsImageIndexLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action());
  // The same rule for images: with 3 on both sides a change to 5 is passed on, while a button set
  // to 4 by itself keeps its 4.
  return TControlActionLink::IsImageIndexLinked() && A && Button()->ImageIndex() == A->ImageIndex();
}

void TToolButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) Button()->SetDown(Value);
}

void TToolButtonActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked()) Button()->SetImageIndex(Value);
}

void TToolButtonActionLink::SetDropdownMenu(TPopupMenu* Value) {
  if (IsDropdownMenuLinked()) Button()->SetDropdownMenu(Value);
}

bool TToolBarDockObject::ToolDockImage(bool) { return false; }

bool TToolButton::CheckMenuDropdown() {
  TToolBar* Bar = ToolBar();
  return Bar && Bar->CheckMenuDropdown(this);
}

void TToolButton::RefreshControl() {
  // During an update nothing is arranged or repainted; the EndUpdate that brings the count to 0
  // calls this method again and makes up for it.
  if (FUpdateCount > 0) return;
  if (TToolBar* Bar = ToolBar()) Bar->ArrangeButtons();
  Invalidate();
}

void TToolButton::UpdateControl() {
  if (FUpdateCount == 0) Invalidate();
}

void TToolButton::EndUpdate() {
  // Nested updates refresh once: from a count of 2 the first call only lowers it and the second
  // refreshes. A call at 0 does nothing, so the count cannot go negative.
  if (FUpdateCount > 0 && --FUpdateCount == 0) RefreshControl();
}

bool TToolBar::DoQueryInsert(Integer Index) {
  // The answer is yes unless the handler changes Allow; DoQueryDelete works the same way.
  bool Allow = true;
  OnCustomizeCanInsert(this, Index, Allow);
  return Allow;
}

bool TToolBar::DoQueryDelete(Integer Index) {
  bool Allow = true;
  OnCustomizeCanDelete(this, Index, Allow);
  return Allow;
}

// Counts the different tops among the visible buttons, which works because ArrangeButtons gives
// the buttons of a row the same top. Tops of 2, 2 and 24 make 2 rows; a bar without visible
// buttons still answers 1.
Integer TToolBar::RowCount() {
  std::vector<Integer> Tops;
  for (TToolButton* B : FButtons)
    if (B->Visible() && std::find(Tops.begin(), Tops.end(), B->Top()) == Tops.end()) Tops.push_back(B->Top());
  return std::max<Integer>(1, Integer(Tops.size()));
}

// For a tbsDropDown button 35 wide, the arrow begins at X 23.
bool TToolButton::OnArrow(Integer X) const { return FStyle == tbsDropDown && X >= FWidth - cArrowWidth; }

void TToolButton::Click() {
  // A click always puts a check button down, but lets it up only if it is ungrouped or has
  // AllowAllUp, so a group otherwise keeps its pressed button. Down changes before the base
  // class's Click, so whatever that runs sees the new state.
  if (FStyle == tbsCheck) {
    if (!FDown) SetDown(true);
    else if (!FGrouped || FAllowAllUp) SetDown(false);
  }
  TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled || FStyle == tbsSeparator || FStyle == tbsDivider) return;
  TToolBar* Bar = ToolBar();
  // Three presses open a menu: on the arrow of a tbsDropDown button, on any other style with a
  // MenuItem, and on a plain tbsButton with a DropdownMenu but no OnClick. The face of a
  // tbsDropDown button goes on to an ordinary click.
  if (Bar &&
      (OnArrow(X) || (FStyle != tbsDropDown && (FMenuItem || (FDropdownMenu && FStyle == tbsButton && !OnClick))))) {
    // The menu of the button drops down at once; the press ends with it.
    FPressed = true;
    Invalidate();
    Bar->CheckMenuDropdown(this);
    // With FPressed off, the MouseUp that follows finds no press to finish and does not click as
    // well.
    FPressed = false;
    Invalidate();
    SetMouseCapture(false);
    return;
  }
  FPressed = true;
  Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, Integer X, Integer Y) { TGraphicControl::MouseMove(Shift, X, Y); }

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Taken and cleared before the base class and the click run, so the button already stands
  // released when handlers are called.
  bool WasPressed = FPressed;
  FPressed = false;
  if (WasPressed) Invalidate();
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // A click needs both a press that began here and a release inside the button. As the mouse is
  // captured, a release can arrive with coordinates outside, and dragging off thus cancels the
  // click.
  if (Button == mbLeft && WasPressed && X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) {
    if (TToolBar* Bar = ToolBar()) Bar->ClickButton(this);
    else Click();
  }
}

void TToolButton::CMTextChanged(TMessage&) {
  Invalidate();
  // ButtonExtent sizes the buttons by the widest caption, so one new caption can move the whole
  // bar; with captions hidden a repaint is enough.
  if (TToolBar* Bar = ToolBar(); Bar && Bar->ShowCaptions()) Bar->ArrangeButtons();
}

void TToolButton::CMEnabledChanged(TMessage&) { Invalidate(); }

void TToolButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::CMMouseEnter(Message);
  FHot = true;
  Invalidate();
}

void TToolButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::CMMouseLeave(Message);
  FHot = false;
  Invalidate();
}

// Paints from back to front: gradient or face, edges, arrow, image and caption, mark. State is
// gathered once, and the same State and Flags go to the custom-draw events before and after.
// Separators and dividers return before that, so those events do not run for them.
void TToolButton::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  TToolBar* Bar = ToolBar();
  TRect R(0, 0, FWidth, FHeight);
  if (FStyle == tbsSeparator) return;
  if (FStyle == tbsDivider) {
    // The line stands in the middle: in a divider 8 wide the rectangle runs from 3 to 5.
    TRect D(FWidth / 2 - 1, 0, FWidth / 2 + 1, FHeight);
    DrawEdge(DC, D, EDGE_ETCHED, BF_LEFT);
    return;
  }
  TCustomDrawState State;
  if (FHot) State.Include(cdsHot);
  if (FPressed) State.Include(cdsSelected);
  if (FDown) State.Include(cdsChecked);
  if (!FEnabled) State.Include(cdsDisabled);
  if (FIndeterminate) State.Include(cdsIndeterminate);
  if (FMarked) State.Include(cdsMarked);
  TTBCustomDrawFlags Flags;
  // A handler that turns the default off takes over the whole button, and the post-paint event is
  // skipped too.
  if (Bar && Bar->IsCustomDrawn(dtItem, cdPrePaint) && !Bar->CustomDrawButton(this, State, cdPrePaint, Flags)) return;
  // Has to come before the face and the edges, because it fills the whole button. It answers false
  // for a button that is neither hot, pressed nor down, which then gets the ordinary look.
  const bool Gradient = Bar && Bar->DrawingStyle() == tbdsGradient && Bar->GradientDrawButton(this, State, Flags);
  bool Flat = Bar && Bar->Flat();
  bool Sunken = FPressed || FDown;
  TRect Face = R;
  if (FStyle == tbsDropDown) Face.Right -= cArrowWidth;
  if (FDown && !FPressed && !Gradient) {
    // A button that stays down shows a lighter face.
    C->Brush()->SetColor(clBtnHighlight);
    C->FillRect(Face);
  }
  auto Frame = [&](TRect F) {
    // Sunken edges win over the rest. A flat button that is up has no edge until the mouse is over
    // it, and none while disabled.
    if (Flags.Contains(tbNoEdges) || Gradient) return;
    if (Sunken) DrawEdge(DC, F, BDR_SUNKENOUTER, BF_RECT);
    else if (!Flat) DrawEdge(DC, F, EDGE_RAISED, BF_RECT);
    else if (FHot && FEnabled) DrawEdge(DC, F, BDR_RAISEDINNER, BF_RECT);
  };
  Frame(Face);
  if (FStyle == tbsDropDown) {
    TRect A(Face.Right, 0, FWidth, FHeight);
    if (!Flat || FHot || Sunken)
      DrawEdge(DC, A, FPressed ? BDR_SUNKENOUTER : (Flat ? BDR_RAISEDINNER : EDGE_RAISED), BF_RECT);
    // The arrow: a small triangle pointing down.
    Integer Cx = A.Left + A.Width() / 2, Cy = A.Top + A.Height() / 2;
    C->Pen()->SetColor(FEnabled ? clBtnText : clGrayText);
    // The three lines are 5, 3 and 1 pixels long, since LineTo leaves out its end point.
    for (Integer I = 0; I < 3; ++I) {
      C->MoveTo(Cx - 2 + I, Cy - 1 + I);
      C->LineTo(Cx + 3 - I, Cy - 1 + I);
    }
  }
  // A sunken button moves its image and caption one pixel right and down, unless a handler set
  // tbNoOffset.
  Integer Shift = Sunken && !Flags.Contains(tbNoOffset) ? 1 : 0;
  TCustomImageList* Images = Bar ? Bar->Images() : nullptr;
  // An indeterminate button looks disabled but still takes clicks, as MouseDown asks only
  // FEnabled.
  bool Disabled = !FEnabled || FIndeterminate;
  // Each special list is optional, and without it the button falls back to Images. The disabled
  // look is tested first, so a hot button that is indeterminate shows its disabled image.
  if (Bar && Disabled && Bar->DisabledImages()) Images = Bar->DisabledImages();
  else if (Bar && FHot && FEnabled && Bar->HotImages()) Images = Bar->HotImages();
  bool ShowCaption = Bar && Bar->ShowCaptions() && !Caption().empty();
  Integer TextH = ShowCaption ? C->TextHeight("Ag") : 0;
  C->Font()->Assign(Bar ? Bar->Font() : Font());
  if (Disabled) C->Font()->SetColor(clGrayText);
  // Lets the face show behind the caption's letters; the style goes back to solid once the image
  // and caption are drawn.
  C->Brush()->SetStyle(bsClear);
  if (Bar && Bar->List()) {
    Integer X = Face.Left + 4 + Shift;
    if (Images && FImageIndex >= 0) {
      // The last argument is false only for an ordinary image on a disabled button. An image from
      // DisabledImages has its own disabled look and is drawn as it is.
      Images->Draw(C, X, (FHeight - Images->Height()) / 2 + Shift, FImageIndex,
                   !Disabled || (Bar->DisabledImages() && Images == Bar->DisabledImages()));
      X += Images->Width() + 3;
    }
    if (ShowCaption) {
      TRect T(X, Face.Top + Shift, Face.Right - 2, Face.Bottom + Shift);
      AnsiString S = Caption();
      C->TextRect(T, S, {tfSingleLine, tfVerticalCenter});
    }
  } else {
    Integer ImgH = Images && FImageIndex >= 0 ? Images->Height() : 0;
    Integer Total = ImgH + (ShowCaption ? TextH + 1 : 0);
    // Centres image and caption as one block. With a face 40 high, an image of 16 and text of 13,
    // Total is 30, so the image starts at 5 and the caption at 22.
    Integer Y = (Face.Height() - Total) / 2 + Shift;
    if (Images && FImageIndex >= 0) {
      Images->Draw(C, Face.Left + (Face.Width() - Images->Width()) / 2 + Shift, Y, FImageIndex,
                   !Disabled || (Bar->DisabledImages() && Images == Bar->DisabledImages()));
      Y += ImgH + 1;
    }
    if (ShowCaption) {
      TRect T(Face.Left + 1 + Shift, Y, Face.Right - 1 + Shift, Y + TextH);
      AnsiString S = Caption();
      C->TextRect(T, S, {tfSingleLine, tfCenter});
    }
  }
  C->Brush()->SetStyle(bsSolid);
  if (FMarked && !Flags.Contains(tbNoMark)) {
    // A marked button shows a hatch of highlight over its face.
    for (Integer Y = Face.Top + 2; Y < Face.Bottom - 2; ++Y)
      for (Integer X = Face.Left + 2 + (Y & 1); X < Face.Right - 2; X += 2)
        SetPixelV(DC, X, Y, GetSysColor(COLOR_HIGHLIGHT));
  }
  if (Bar && Bar->IsCustomDrawn(dtItem, cdPostPaint)) Bar->CustomDrawButton(this, State, cdPostPaint, Flags);
}

// ---- TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner), FImageLink(std::make_unique<TChangeLink>()) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csMenuEvents, csSetCaption};
  FAlign = alTop;
  FWidth = 150;
  FHeight = 29;
  // One link serves all three image lists, so a change in any of them arranges and repaints the
  // bar.
  FImageLink->OnChange = [this](TObject* Sender) { ImagesChanged(Sender); };
}

TToolBar::~TToolBar() {
  // Marks the bar as going first, which stops RemoveButton and ArrangeButtons from laying out a
  // half-destroyed bar. With the list emptied as well, a button destroyed later finds itself no
  // longer in it. The lists must drop the link here, as it is freed along with the bar.
  Destroying();
  FButtons.clear();
  if (FImages) FImages->UnRegisterChanges(FImageLink.get());
  if (FDisabledImages) FDisabledImages->UnRegisterChanges(FImageLink.get());
  if (FHotImages) FHotImages->UnRegisterChanges(FImageLink.get());
}

TToolButton* TToolBar::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount()) TList::Error("List index out of bounds (%d)", Index);
  return FButtons[size_t(Index)];
}

void TToolBar::InsertButton(TToolButton* Button) {
  // A button takes its place by where it stands: before the first button at or right of it
  // (or below it).
  auto It = std::find_if(FButtons.begin(), FButtons.end(), [&](TToolButton* B) {
    if (Button->Top() >= B->Top() + B->Height()) return false;      // a row below B's
    if (Button->Top() + Button->Height() <= B->Top()) return true;  // a row above
    // Within a row the left edge decides: among buttons at 0, 23 and 46, one dropped at 30 goes
    // before the one at 46.
    return B->Left() >= Button->Left();
  });
  // While loading, buttons are appended in the order they arrive and their positions are not
  // consulted.
  if (Button->ComponentState().Contains(csLoading) || ComponentState().Contains(csLoading)) It = FButtons.end();
  FButtons.insert(It, Button);
  ArrangeButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
  auto It = std::find(FButtons.begin(), FButtons.end(), Button);
  if (It == FButtons.end()) return;
  FButtons.erase(It);
  if (!ComponentState().Contains(csDestroying)) ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Goes through the setters rather than clearing the fields, so that the link is unregistered and
  // the bar redrawn. The tests are separate because one list may serve more than one property.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FDisabledImages) SetDisabledImages(nullptr);
  if (AComponent == FHotImages) SetHotImages(nullptr);
}

void TToolBar::Loaded() {
  TCustomControl::Loaded();
  // ArrangeButtons does nothing during loading, so the setters called meanwhile had no effect on
  // the layout; this one pass, after the base class has ended the loading state, makes up for
  // them.
  ArrangeButtons();
}

void TToolBar::SetButtonWidth(Integer Value) {
  // Zero and negative values are ignored and the old width stays. With captions shown this is only
  // a minimum, as ButtonExtent may widen it.
  if (FButtonWidth == Value || Value <= 0) return;
  FButtonWidth = Value;
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(Integer Value) {
  if (FButtonHeight == Value || Value <= 0) return;
  FButtonHeight = Value;
  ArrangeButtons();
}

// Moves the bar's two ties from the old list to the new: the link reports changes of the images,
// and the free notification reports the list's destruction, on which Notification clears the
// field. Null is allowed on either side.
static void ReplaceImageList(TCustomImageList*& Field, TCustomImageList* Value, TToolBar* Bar, TChangeLink* Link) {
  if (Field == Value) return;
  if (Field) {
    Field->UnRegisterChanges(Link);
    Field->RemoveFreeNotification(Bar);
  }
  Field = Value;
  if (Field) {
    Field->RegisterChanges(Link);
    Field->FreeNotification(Bar);
  }
}

void TToolBar::SetImages(TCustomImageList* Value) {
  ReplaceImageList(FImages, Value, this, FImageLink.get());
  ArrangeButtons();
  Invalidate();
}

// Repaints without arranging, because ButtonExtent measures Images alone; the hot and disabled
// lists do not affect the size of a button.
void TToolBar::SetDisabledImages(TCustomImageList* Value) {
  ReplaceImageList(FDisabledImages, Value, this, FImageLink.get());
  Invalidate();
}

void TToolBar::SetHotImages(TCustomImageList* Value) {
  ReplaceImageList(FHotImages, Value, this, FImageLink.get());
  Invalidate();
}

void TToolBar::ImagesChanged(TObject*) {
  ArrangeButtons();
  Invalidate();
}

void TToolBar::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TToolBar::SetShowCaptions(bool Value) {
  if (FShowCaptions == Value) return;
  FShowCaptions = Value;
  ArrangeButtons();
}

void TToolBar::SetList(bool Value) {
  if (FList == Value) return;
  FList = Value;
  ArrangeButtons();
}

void TToolBar::SetWrapable(bool Value) {
  if (FWrapable == Value) return;
  FWrapable = Value;
  ArrangeButtons();
}

void TToolBar::SetIndent(Integer Value) {
  if (FIndent == Value) return;
  FIndent = Value;
  ArrangeButtons();
}

void TToolBar::SetEdgeBorders(TEdgeBorders Value) {
  if (FEdgeBorders == Value) return;
  FEdgeBorders = Value;
  // The borders take room from the client area, so the other child controls have to be aligned
  // again as well as the buttons.
  Realign();
  ArrangeButtons();
  Invalidate();
}

// Keeps 2 pixels free for each edge that Paint draws. ArrangeButtons starts from the result, so
// with ebTop the first row lies at 2.
void TToolBar::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  if (FEdgeBorders.Contains(ebLeft)) Rect.Left += 2;
  if (FEdgeBorders.Contains(ebTop)) Rect.Top += 2;
  if (FEdgeBorders.Contains(ebRight)) Rect.Right -= 2;
  if (FEdgeBorders.Contains(ebBottom)) Rect.Bottom -= 2;
}

// One size for every ordinary button, so that rows line up. Without captions it is just
// ButtonWidth by ButtonHeight, whatever the size of the images.
TSize TToolBar::ButtonExtent() {
  TSize S{FButtonWidth, FButtonHeight};
  if (!FShowCaptions) return S;
  TCanvas* C = Canvas();
  C->Font()->Assign(FFont.get());
  Integer TextW = 0;
  for (TToolButton* B : FButtons)
    if (B->FStyle != tbsSeparator && B->FStyle != tbsDivider) TextW = std::max(TextW, C->TextWidth(B->Caption()));
  Integer TextH = C->TextHeight("Ag");
  Integer ImgW = FImages ? FImages->Width() : 0, ImgH = FImages ? FImages->Height() : 0;
  // With an image of 16 by 16 and a widest caption of 40 by 13, a list bar needs 67 by 22 (caption
  // beside the image), any other 48 by 37 (caption below it). Larger ButtonWidth and ButtonHeight
  // values win.
  if (FList) {
    S.cx = std::max(S.cx, ImgW + TextW + 11);
    S.cy = std::max(S.cy, std::max(ImgH, TextH) + 6);
  } else {
    S.cx = std::max(S.cx, std::max(ImgW, TextW) + 8);
    S.cy = std::max(S.cy, ImgH + TextH + 8);
  }
  return S;
}

void TToolBar::ArrangeButtons() {
  // FArranging keeps a call that comes back through a button's SetBounds from starting a second
  // pass inside the loop.
  if (FArranging || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  FArranging = true;
  TRect Area(0, 0, FWidth, FHeight);
  AdjustClientRect(Area);
  TSize Size = ButtonExtent();
  Integer X = Area.Left + FIndent, Y = Area.Top, Rows = 1;
  bool WrapNext = false;
  for (TToolButton* B : FButtons) {
    // A hidden button takes no room at run time, but keeps its place in the designer, where it
    // must stay reachable.
    if (!B->Visible() && !ComponentState().Contains(csDesigning)) continue;
    // Separators and dividers keep their own width; the others share the common one, plus the
    // arrow for tbsDropDown.
    Integer W = B->FStyle == tbsSeparator || B->FStyle == tbsDivider ? B->Width()
                : B->FStyle == tbsDropDown                           ? Size.cx + cArrowWidth
                                                                     : Size.cx;
    // The first button of a row always counts as fitting, so a bar narrower than one button does
    // not open empty rows. With 60 pixels, no indent and buttons of 23, the third would end at 69
    // and moves to the next row.
    bool Fits = X + W <= Area.Right || X == Area.Left + FIndent;
    if (WrapNext || (FWrapable && !Fits)) {
      X = Area.Left + FIndent;
      Y += Size.cy;
      ++Rows;
    }
    B->SetBounds(X, Y, W, Size.cy);
    X += W;
    // A button's Wrap breaks the row even when Wrapable is off. A hidden button was skipped above,
    // so its Wrap has no effect.
    WrapNext = B->FWrap;
  }
  // Cleared before AdjustSize, so that a resize it causes can arrange the buttons again.
  FArranging = false;
  if (FAutoSize) AdjustSize();
  Invalidate();
}

// Takes the height from where ArrangeButtons has put the buttons and leaves the width alone. The
// buttons' tops already include the top border, so it is added only for an empty bar: a row of 22
// below a top border ends at 24, and an empty bar also gets 22 + 2.
bool TToolBar::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  Integer Bottom = 0;
  for (TToolButton* B : FButtons)
    if (B->Visible()) Bottom = std::max(Bottom, B->Top() + B->Height());
  if (FButtons.empty()) Bottom = ButtonExtent().cy;
  NewHeight =
      Bottom + (FEdgeBorders.Contains(ebBottom) ? 2 : 0) + (FEdgeBorders.Contains(ebTop) && FButtons.empty() ? 2 : 0);
  (void)NewWidth;
  return true;
}

void TToolBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  bool Resized = AWidth != FWidth || AHeight != FHeight;
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Once there is a window, the resize arrives as WM_SIZE and WMSize arranges the buttons; this
  // covers the time before. Without Wrapable the bar's width does not change the layout.
  if (Resized && !FHandle && FWrapable) ArrangeButtons();
}

void TToolBar::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  if (FWrapable) ArrangeButtons();
}

void TToolBar::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  TRect R(0, 0, FWidth, FHeight);
  C->Brush()->SetColor(FColor);
  // A handler that turns the default off replaces the background, the edges and the post-paint
  // event.
  if (IsCustomDrawn(dtControl, cdPrePaint) && !CustomDraw(R, cdPrePaint)) return;
  // FillRect is the fallback for every case in which no gradient was drawn.
  if (FDrawingStyle != tbdsGradient || !GradientDrawToolBar(R)) C->FillRect(R);
  UINT Sides = (FEdgeBorders.Contains(ebLeft) ? BF_LEFT : 0) | (FEdgeBorders.Contains(ebTop) ? BF_TOP : 0) |
               (FEdgeBorders.Contains(ebRight) ? BF_RIGHT : 0) | (FEdgeBorders.Contains(ebBottom) ? BF_BOTTOM : 0);
  if (Sides) DrawEdge(DC, R, EDGE_ETCHED, Sides);
  if (IsCustomDrawn(dtControl, cdPostPaint)) CustomDraw(R, cdPostPaint);
}

void TToolBar::SetDrawingStyle(TTBDrawingStyle Value) {
  if (FDrawingStyle == Value) return;
  FDrawingStyle = Value;
  Invalidate();
  // Buttons choose their own face by the bar's drawing style, so each needs a repaint too.
  for (TToolButton* B : FButtons) B->Invalidate();
}

void TToolBar::SetGradientStartColor(TColor Value) {
  FGradientStartColor = Value;
  Invalidate();
}

void TToolBar::SetGradientEndColor(TColor Value) {
  FGradientEndColor = Value;
  Invalidate();
}

bool TToolBar::IsCustomDrawn(TCustomDrawTarget Target, TControlDrawStage Stage) {
  // The simple events run before the painting only; the advanced ones at every stage.
  switch (Target) {
    case dtControl: return customdraw::DrawsCustom(OnCustomDraw, OnAdvancedCustomDraw, Stage);
    case dtItem: return customdraw::DrawsCustom(OnCustomDrawButton, OnAdvancedCustomDrawButton, Stage);
    case dtSubItem: return false;
  }
  return false;
}

bool TToolBar::CustomDraw(const TRect& ARect, TControlDrawStage Stage) {
  return customdraw::RunCustomDraw(this, OnCustomDraw, OnAdvancedCustomDraw, ARect, Stage);
}

bool TToolBar::CustomDrawButton(TToolButton* Button, TCustomDrawState State, TControlDrawStage Stage,
                                TTBCustomDrawFlags& Flags) {
  // Before the painting both events may run, the simple one first. They share Default, so the
  // advanced handler sees the simple one's answer and has the last word. Paint uses the result
  // only before the painting.
  bool Default = true;
  if (Stage == cdPrePaint && OnCustomDrawButton) OnCustomDrawButton(this, Button, State, Default);
  if (OnAdvancedCustomDrawButton) OnAdvancedCustomDrawButton(this, Button, State, Stage, Flags, Default);
  return Default;
}

namespace {

/// Fills R of DC from From (top) to To (bottom).
void FillGradient(HDC DC, const TRect& R, TColor From, TColor To) {
  const COLORREF A = COLORREF(ColorToRGB(From)), B = COLORREF(ColorToRGB(To));
  auto Vertex = [](Integer X, Integer Y, COLORREF C) {
    TRIVERTEX V;
    V.x = X;
    V.y = Y;
    // TRIVERTEX colours have 16 bits per channel, so the 8-bit value goes into the high byte: 0xC0
    // becomes 0xC000. Unshifted, the fill would come out almost black.
    V.Red = COLOR16(GetRValue(C) << 8);
    V.Green = COLOR16(GetGValue(C) << 8);
    V.Blue = COLOR16(GetBValue(C) << 8);
    return V;
  };
  const TRIVERTEX V[2] = {Vertex(R.Left, R.Top, A), Vertex(R.Right, R.Bottom, B)};
  // One rectangle, spanned by vertex 0 as the upper left corner and vertex 1 as the lower right;
  // the vertical mode changes the colour from top to bottom only.
  GRADIENT_RECT G{0, 1};
  GradientFill(DC, V, 2, &G, 1, GRADIENT_FILL_RECT_V);
}

}  // namespace

bool TToolBar::GradientDrawToolBar(const TRect& ARect) {
  FillGradient(Canvas()->Handle(), ARect, FGradientStartColor, FGradientEndColor);
  return true;
}

bool TToolBar::GradientDrawButton(TToolButton* Button, TCustomDrawState State, TTBCustomDrawFlags& Flags) {
  // A button at rest is left alone, so the bar's own gradient stays visible behind it.
  if (!Button || !(State.Contains(cdsHot) || State.Contains(cdsSelected) || State.Contains(cdsChecked))) return false;
  // Hot buttons light up, pressed ones darken; the gradient's face replaces the raised edges.
  const bool Pressed = State.Contains(cdsSelected) || State.Contains(cdsChecked);
  // A pressed or down button runs from the end colour to the start colour, the reverse of the bar,
  // and so stands out against it; a hot one runs from the start colour to the highlight.
  FillGradient(Button->Canvas()->Handle(), TRect(0, 0, Button->Width(), Button->Height()),
               Pressed ? FGradientEndColor : FGradientStartColor, Pressed ? FGradientStartColor : clBtnHighlight);
  Flags.Include(tbNoEtchedEffect);
  return true;
}

// Shows the button pressed while its menu is open and remembers it in FMenuButton, so that
// CancelMenu can release it without being told which one it was. Null only clears the memory.
void TToolBar::InitMenu(TToolButton* Button) {
  FMenuButton = Button;
  if (Button) {
    Button->FPressed = true;
    Button->Invalidate();
  }
}

void TToolBar::CancelMenu() {
  // FMenuButton is emptied before the button is touched, so a second call finds nothing to do.
  TToolButton* Button = FMenuButton;
  FMenuButton = nullptr;
  if (Button) {
    Button->FPressed = false;
    Button->Invalidate();
  }
}

bool TToolBar::TrackMenu(TToolButton* Button) {
  if (!Button || (!Button->FDropdownMenu && !Button->FMenuItem)) return false;
  InitMenu(Button);
  bool Shown = false;
  try {
    // An exception from a menu handler passes through here; CancelMenu runs on both ways out, or
    // the button would stay painted as pressed.
    Shown = CheckMenuDropdown(Button);
  } catch (...) {
    CancelMenu();
    throw;
  }
  CancelMenu();
  return Shown;
}

void TToolBar::ClickButton(TToolButton* Button) {
  // Separators and dividers do not click.
  if (Button->FStyle == tbsDropDown || Button->FStyle == tbsButton || Button->FStyle == tbsCheck) Button->Click();
}

bool TToolBar::CheckMenuDropdown(TToolButton* Button) {
  // The menu opens at the button's lower left corner, in screen coordinates.
  TPoint At = Button->ClientToScreen({0, Button->Height()});
  if (Button->FMenuItem) {
    // A MenuItem takes precedence over a DropdownMenu. The qualified name picks the free function;
    // the member TrackMenu takes a button and would lead back here.
    TMenuItem* Chosen = ::qw::TrackMenu(Button->FMenuItem, At);
    // Posted, not sent, so the command runs only after this call has returned and the button has
    // been released. If nothing was chosen no command goes out, yet the answer is still true, as
    // it tells that a menu was shown.
    if (Chosen && PopupList) PostMessage(PopupList->Window(), WM_COMMAND, Chosen->Command(), 0);
    return true;
  }
  if (Button->FDropdownMenu) {
    // Set before Popup, so that the menu's handlers can find out which button opened it.
    Button->FDropdownMenu->SetPopupComponent(Button);
    Button->FDropdownMenu->Popup(At.X, At.Y);
    return true;
  }
  return false;
}

}  // namespace qw
