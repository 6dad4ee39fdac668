/*
 * Folds a panel down to its caption bar, or to a narrow strip when it collapses sideways, and
 * unfolds it to its former size. The expanded state lives in the expand button's Inverted flag;
 * SwitchHeight sets it, saves or restores the size and arranges the shield. Changes of font, size
 * or options run PlaceButtons and then ArrangeShield, in that order, because the shield is laid
 * out from the expand button's position. While the panel is collapsed the shield covers the bar
 * and paints the caption, reading text and options back from its owner.
 */
#include "controls/ExtPanels.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/Utils.h"

namespace qw {

// Declared with accessors and defaults but unpublished; TXPCollapsePanel publishes these
// properties by naming them again. The defaults equal the initial values of the fields, so a
// change to one has to be made to the other as well.
QW_PUBLISHED(
    TXPCustomCollapsePanel, "XPExtPanels",
    Property("Expanded", &TXPCustomCollapsePanel::Expanded, &TXPCustomCollapsePanel::SetExpanded)
        .Stored(false)
        .Unpublished(),
    Property("Options", &TXPCustomCollapsePanel::Options, &TXPCustomCollapsePanel::SetOptions)
        .Default(TXPCollapsePanelOptions{cpoDrawCollapsedCaption})
        .Unpublished(),
    Property("ShowCloseButton", &TXPCustomCollapsePanel::ShowCloseButton, &TXPCustomCollapsePanel::SetShowCloseButton)
        .Default(true)
        .Unpublished(),
    Property("CaptionIndent", &TXPCustomCollapsePanel::CaptionIndent, &TXPCustomCollapsePanel::SetCaptionIndent)
        .Default(4)
        .Unpublished(),
    Property("SmoothDraw", &TXPCustomCollapsePanel::SmoothDraw, &TXPCustomCollapsePanel::SetSmoothDraw)
        .Default(false)
        .Unpublished(),
    Event("OnExpandClick", &TXPCustomCollapsePanel::OnExpandClick).Unpublished(),
    Event("OnCloseClick", &TXPCustomCollapsePanel::OnCloseClick).Unpublished(),
    Message(CM_FONTCHANGED, &TXPCustomCollapsePanel::CMFontChanged), Message(WM_SIZE, &TXPCustomCollapsePanel::WMSize))

QW_PUBLISHED(TXPCollapsePanel, "XPExtPanels", Property("Align"), Property("Alignment"), Property("Anchors"),
             Property("AutoSize"), Property("BeginColor"), Property("Bitmap"), Property("BitmapTransparent"),
             Property("BorderColor"), Property("BorderWidth"), Property("Caption"), Property("CaptionIndent"),
             Property("Color").Default(clWindow), Property("Constraints"), Property("DragCursor"), Property("DragMode"),
             Property("Enabled"), Property("EndColor"), Property("Expanded"), Property("Font"),
             Property("GradientStyle"), Property("Kind"), Property("Layout"), Property("Options"),
             Property("ParentColor").Default(false), Property("ParentFont"), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowBorder"), Property("ShowBottom"), Property("ShowCloseButton"),
             Property("ShowHint"), Property("ShowLeft"), Property("ShowRight"), Property("ShowTop"),
             Property("SmoothDraw"), Property("Stretch"), Property("TabOrder"), Property("TabStop").Default(false),
             Property("Transparent"), Property("UseDefaultColor"), Property("Visible"), Event("OnCanResize"),
             Event("OnClick"), Event("OnCloseClick"), Event("OnConstrainedResize"), Event("OnContextPopup"),
             Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),
             Event("OnExit"), Event("OnExpandClick"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnResize"), Event("OnStartDrag"))

QW_CLASS_IMPL(TXPShieldPanel, "XPExtPanels")

// ---- TXPCustomCollapsePanel

TXPCustomCollapsePanel::TXPCustomCollapsePanel(TComponent* AOwner)
    : TXPCustomExtPanel(AOwner),
      FExpandButton(new TXPTransButton(this, cXPPanelExpandBtn, true)),
      FCloseButton(new TXPTransButton(this, cXPPanelCloseBtn, false)),
      FShield(new TXPShieldPanel(this)) {
  FExpandButton->SetParent(this);
  FCloseButton->SetParent(this);
  // Both handlers are virtual and by default only raise the panel's events; the folding itself
  // runs through SwitchHeight.
  FExpandButton->OnClick = TNotifyEvent(&TXPCustomCollapsePanel::DoExpandClick, this);
  FCloseButton->OnClick = TNotifyEvent(&TXPCustomCollapsePanel::DoCloseClick, this);
  // Has to come before SetExpanded(true) below, which may run SwitchHeight and give the panel this
  // size; left at 0, the saved values would shrink it to nothing.
  FSavedWidth = Width();
  FSavedHeight = Height();
  for (TControl* B : {static_cast<TControl*>(FExpandButton), static_cast<TControl*>(FCloseButton)}) {
    TControlStyle S = B->ControlStyle();
    // Without this style a control whose Visible is false still shows in the form designer, so
    // hiding the close button would have no effect there.
    S.Include(csNoDesignVisible);
    B->SetControlStyle(S);
  }
  FShield->SetParent(this);
  FShield->SetVisible(false);
  SetExpanded(true);
  LoadGlyphs();
  PlaceButtons();
}

void* TXPCustomCollapsePanel::InterfaceOf(const GUID& IID) {
  // The cast yields the address of the IXPPanelCollapse part of the object, which is not the
  // address of the panel itself.
  if (IID == IXPPanelCollapse::IID) return static_cast<IXPPanelCollapse*>(this);
  return TXPCustomExtPanel::InterfaceOf(IID);
}

HRESULT TXPCustomCollapsePanel::QueryInterface(const GUID& IID, void** Obj) {
  *Obj = InterfaceOf(IID);
  return *Obj ? S_OK : E_NOINTERFACE;
}

bool TXPCustomCollapsePanel::GetExpanded() { return FExpandButton->Inverted(); }

void TXPCustomCollapsePanel::SetExpanded(bool Value) {
  if (GetExpanded() != Value) SwitchHeight(Value);
}

// FSwitching keeps a second switch from starting inside a running one and tells SetBounds to leave
// the saved size alone. Inverted is set first because GetExpanded reads the new state from it.
// Example: a panel 200 high with a caption of 18 saves 200 and shrinks to 18; expanding it sets
// 200 again.
void TXPCustomCollapsePanel::SwitchHeight(bool AExpanded) {
  if (FSwitching) return;
  FSwitching = true;
  TScopeExit Clear([this] { FSwitching = false; });
  FExpandButton->SetInverted(AExpanded);
  const bool Horizontal = FOptions.Contains(cpoHorizontalCollapse);
  if (GetExpanded()) {
    if (Horizontal) SetWidth(FSavedWidth);
    else SetHeight(FSavedHeight);
  } else {
    FSavedWidth = Width();
    FSavedHeight = Height();
    if (Horizontal) SetWidth(GetCaptionHeight());
    else SetHeight(GetCaptionHeight());
  }
  ArrangeShield();
  // Controls placed on the panel may lie where the shield goes, so it is raised above them. The
  // buttons stay reachable, as its bounds stop short of them.
  FShield->BringToFront();
}

Integer TXPCustomCollapsePanel::GetCaptionHeight() {
  // Text is not measured before there is a window; 18 is also what a text height of 13 would give.
  if (!HandleAllocated()) return 18;
  Canvas()->SetFont(Font());
  return Canvas()->TextHeight("Wj") + 5;
}

void TXPCustomCollapsePanel::ClickExpandButton() { FExpandButton->Click(); }

void TXPCustomCollapsePanel::GetExpandButtonResName(AnsiString& Name) {
  if (FOptions.Contains(cpoUseFramedButtons)) Name = cXPPanelPlusMinusBtn;
  else Name = FOptions.Contains(cpoHorizontalCollapse) ? cXPPanelExpandBtnHorz : cXPPanelExpandBtn;
}

void TXPCustomCollapsePanel::GetCloseButtonResName(AnsiString& Name) {
  Name = FOptions.Contains(cpoUseFramedButtons) ? cXPPanelXPCloseBtn : cXPPanelCloseBtn;
}

void TXPCustomCollapsePanel::LoadGlyphs() {
  AnsiString Name;
  GetExpandButtonResName(Name);
  FExpandButton->UpdateGlyph(Name);
  GetCloseButtonResName(Name);
  FCloseButton->UpdateGlyph(Name);
}

void TXPCustomCollapsePanel::PlaceButtons() {
  // Moving a button can make the panel align its children again and lead back here; FArranging
  // breaks that circle.
  if (!HandleAllocated() || FArranging) return;
  FArranging = true;
  TScopeExit Clear([this] { FArranging = false; });
  ArrangeButtons();
}

void TXPCustomCollapsePanel::ArrangeButtons() {
  const Integer C = GetCaptionHeight();
  if (!FOptions.Contains(cpoHorizontalCollapse)) {
    // The glyphs are square: the buttons' heights serve as their widths.
    Integer X = Width();
    // Works from the right edge inwards. Example: with width 200, caption 18 and buttons of 14,
    // Top is 2, the close button goes to 200 - 16 = 184 and the expand button to 184 - 14 - 4 =
    // 166. Without the close button the expand button goes to 182.
    if (FCloseButton->Visible()) {
      const Integer Top = (C - FCloseButton->Height()) / 2;
      X -= FCloseButton->Height() + Top;
      FCloseButton->SetBounds(X, Top, FCloseButton->Width(), FCloseButton->Height());
    }
    FExpandButton->SetBounds(X - FExpandButton->Height() - 4, (C - FExpandButton->Height()) / 2, FExpandButton->Width(),
                             FExpandButton->Height());
  } else {
    // Sideways the buttons stand one below the other. With the same sizes the close button runs
    // from 2 to 16 and the expand button starts at 20.
    Integer Y = 0;
    if (FCloseButton->Visible()) {
      const Integer L = (C - FCloseButton->Width()) / 2;
      FCloseButton->SetBounds(L, L, FCloseButton->Width(), FCloseButton->Height());
      Y = L + FCloseButton->Height();
    }
    FExpandButton->SetBounds((C - FExpandButton->Width()) / 2, Y + 4, FExpandButton->Width(), FExpandButton->Height());
  }
}

// The shield ends where the expand button begins, or starts below it in the strip, so the buttons
// still get the mouse. It relies on the buttons having been placed before.
void TXPCustomCollapsePanel::ArrangeShield() {
  if (!HandleAllocated()) return;
  const bool Collapsed = !GetExpanded();
  FShield->SetVisible(Collapsed);
  if (!Collapsed) return;
  const TRect R = ClientRect();
  if (!FOptions.Contains(cpoHorizontalCollapse)) {
    FShield->SetBounds(0, 0, FExpandButton->Left(), R.Height());
  } else {
    const Integer Y = FExpandButton->Top() + FExpandButton->Height();
    FShield->SetBounds(0, Y, R.Width(), R.Height() - Y);
  }
}

TXPDrawingMode TXPCustomCollapsePanel::GetDrawingMode() {
  return GetExpanded() ? TXPCustomExtPanel::GetDrawingMode() : xdmBackground;
}

void TXPCustomCollapsePanel::Loaded() {
  TXPCustomExtPanel::Loaded();
  // The size read from the form replaces the one taken in the constructor as the size to return
  // to.
  FSavedWidth = Width();
  FSavedHeight = Height();
  PlaceButtons();
  ArrangeShield();
}

void TXPCustomCollapsePanel::CreateHandle() {
  TXPCustomExtPanel::CreateHandle();
  // ArrangeShield does nothing without a window, so the effect of earlier calls is made good here.
  ArrangeShield();
}

void TXPCustomCollapsePanel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // On expanding, GetExpanded is already true when SwitchHeight sets the size; without the
  // FSwitching test the collapsed size would be saved over the one being restored.
  if (GetExpanded() && !FSwitching) {
    FSavedWidth = Width();
    FSavedHeight = Height();
  }
  TXPCustomExtPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TXPCustomCollapsePanel::AlignControls(TControl* AControl, TRect& Rect) {
  TXPCustomExtPanel::AlignControls(AControl, Rect);
  if (AControl) return;
  PlaceButtons();
  ArrangeShield();
}

void TXPCustomCollapsePanel::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCustomCollapsePanel::StaticClass(), &Message);
  PlaceButtons();
  ArrangeShield();
}

void TXPCustomCollapsePanel::WMSize(TMessage& Message) {
  InheritedMessage(TXPCustomCollapsePanel::StaticClass(), &Message);
  PlaceButtons();
  ArrangeShield();
}

void TXPCustomCollapsePanel::SetOptions(TXPCollapsePanelOptions Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  // The options choose both glyphs and layout, so the glyphs are loaded before the buttons are
  // placed. The shield is repainted because its caption also follows the options.
  LoadGlyphs();
  PlaceButtons();
  ArrangeShield();
  FShield->Invalidate();
}

void TXPCustomCollapsePanel::SetShowCloseButton(bool Value) {
  if (FShowCloseButton == Value) return;
  FShowCloseButton = Value;
  FCloseButton->SetVisible(Value);
  PlaceButtons();
  ArrangeShield();
}

void TXPCustomCollapsePanel::SetCaptionIndent(Integer Value) {
  if (FCaptionIndent == Value) return;
  FCaptionIndent = Value;
  Invalidate();
}

void TXPCustomCollapsePanel::SetSmoothDraw(bool Value) {
  if (FSmoothDraw == Value) return;
  FSmoothDraw = Value;
  if (FShield->Visible() && FShield->HandleAllocated())
    RedrawWindow(FShield->Handle(), nullptr, 0, RDW_ERASE | RDW_INVALIDATE);
}

// ---- TXPShieldPanel

TXPShieldPanel::TXPShieldPanel(TComponent* AOwner) : TXPExtPanel(AOwner) {
  FControlStyle.Include(csNoDesignVisible);
  SetKind(epkSimple);
  SetTransparent(true);
  // The shield draws the caption in its own font, which therefore has to follow the panel's.
  SetParentFont(true);
}

void TXPShieldPanel::Paint() {
  XPPaintParentBackground(this, Canvas()->Handle());
  // The panel is found through the owner, not the parent; with any other owner only the background
  // is painted.
  auto* Panel = dynamic_cast<TXPCustomCollapsePanel*>(Owner());
  if (!Panel || !Panel->Options().Contains(cpoDrawCollapsedCaption)) return;
  Canvas()->SetFont(Font());
  TRect R = ClientRect();
  TXPDrawCaptionFlags Flags;
  TAlignment Alignment = taLeftJustify;
  TTextLayout Layout = tlCenter;
  if (!Panel->Options().Contains(cpoHorizontalCollapse)) {
    // The indent runs along the text: from the left in the bar, from the top in the strip, where
    // the caption is vertical.
    R.Left += Panel->CaptionIndent();
  } else {
    R.Top += Panel->CaptionIndent();
    R.Offset(-1, 0);
    Flags.Include(dcfVertical);
    Alignment = taCenter;
    Layout = tlTop;
  }
  if (Panel->SmoothDraw()) Flags.Include(dcfSmoothText);
  DrawCaption(Canvas(), R, Utf8ToWide(Panel->Caption()), Canvas()->Font(), Canvas()->Font()->Color(), Alignment, Layout,
              Flags, epEndEllipsis);
}

// Registered so that forms can create the panel by class name; the shield is made by the panel's
// constructor and has no entry.
void Initialize_XPExtPanels() { RegisterClasses({TXPCollapsePanel::StaticClass()}); }

}  // namespace qw
