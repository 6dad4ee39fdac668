// Status bars, track bars, progress bars, up-down buttons and header controls, and the
// registration of the common controls.
#include "ui/ComCtrls.h"

#include <algorithm>
#include <cstdlib>

#include "base/ClassRegistry.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/ActnList.h"
#include "ui/Calendars.h"
#include "ui/CoolBar.h"
#include "ui/ComboBoxEx.h"
#include "ui/HotKey.h"
#include "ui/PageScroller.h"
#include "ui/ControlProps.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "ui/Startup.h"

namespace qw {

namespace {
// Nodes and items go with their parent node, their list and its view.
[[maybe_unused]] const bool ViewsHoldTheirItems = [] {
  // Tells the lifetime code which object another one is destroyed with. A child node leads to its
  // parent node, a top-level node to its node list, and the list to its view, so a chain of
  // answers ends at the control. For objects of other classes the answer is null. Registration
  // happens during static initialisation.
  RegisterDestroyedWith([](const TObject* Obj) -> TObject* {
    if (auto* N = dynamic_cast<const TTreeNode*>(Obj)) return N->Parent() ? static_cast<TObject*>(N->Parent()) : N->Owner();
    if (auto* Nodes = dynamic_cast<const TTreeNodes*>(Obj)) return Nodes->Owner();
    if (auto* Item = dynamic_cast<const TListItem*>(Obj)) return Item->Owner();
    if (auto* Items = dynamic_cast<const TListItems*>(Obj)) return Items->Owner();
    return nullptr;
  });
  return true;
}();
}  // namespace

// The tables from here on tie property names to getters and setters, and messages to handlers. The
// custom classes mark their entries Unpublished and a descendant such as TStatusBar lists them
// again by name, so a property added to a custom class needs an entry in both tables to be
// published.
QW_PUBLISHED(TStatusPanel, "ComCtrls",
             Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify),
             Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered),
             Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText),
             Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText),
             Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth))
QW_CLASS_IMPL(TStatusPanels, "ComCtrls")
QW_PUBLISHED(
    TCustomStatusBar, "ComCtrls",
    Property("AutoHint", &TCustomStatusBar::AutoHint, &TCustomStatusBar::SetAutoHint).Default(false).Unpublished(),
    Property("Panels", &TCustomStatusBar::Panels, &TCustomStatusBar::SetPanels).Unpublished(),
    Property("SimplePanel", &TCustomStatusBar::SimplePanel, &TCustomStatusBar::SetSimplePanel)
        .Default(false)
        .Unpublished(),
    Property("SimpleText", &TCustomStatusBar::SimpleText, &TCustomStatusBar::SetSimpleText).Unpublished(),
    Property("SizeGrip", &TCustomStatusBar::SizeGrip, &TCustomStatusBar::SetSizeGrip).Default(true).Unpublished(),
    Property("UseSystemFont", &TCustomStatusBar::UseSystemFont, &TCustomStatusBar::SetUseSystemFont)
        .Default(true)
        .Unpublished(),
    Event("OnDrawPanel", &TCustomStatusBar::OnDrawPanel).Unpublished(),
    Event("OnHint", &TCustomStatusBar::OnHint).Unpublished(), Message(WM_SIZE, &TCustomStatusBar::WMSize))
QW_PUBLISHED(TStatusBar, "ComCtrls", Property("Align").Default(alBottom), Property("AutoHint"), Property("Color"),
             Property("Panels"), Property("SimplePanel"), Property("SimpleText"), Property("SizeGrip"),
             Property("UseSystemFont"), QW_CONTROL_PROPS, Property("ParentColor").Default(false), Event("OnClick"),
             Event("OnContextPopup"), Event("OnDblClick"), Event("OnDrawPanel"), Event("OnHint"), Event("OnMouseDown"),
             Event("OnMouseMove"), Event("OnMouseUp"), Event("OnResize"))
QW_PUBLISHED(TTrackBar, "ComCtrls", Property("Align"),
             Property("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1),
             Property("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1),
             Property("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10),
             Property("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0),
             Property("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation).Default(trHorizontal),
             Property("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2),
             Property("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0),
             Property("SelEnd", &TTrackBar::SelEnd, &TTrackBar::SetSelEnd).Default(0),
             Property("SelStart", &TTrackBar::SelStart, &TTrackBar::SetSelStart).Default(0),
             Property("SliderVisible", &TTrackBar::SliderVisible, &TTrackBar::SetSliderVisible).Default(true),
             Property("ThumbLength", &TTrackBar::ThumbLength, &TTrackBar::SetThumbLength).Default(20),
             Property("TickMarks", &TTrackBar::TickMarks, &TTrackBar::SetTickMarks).Default(tmBottomRight),
             Property("TickStyle", &TTrackBar::TickStyle, &TTrackBar::SetTickStyle).Default(tsAuto), QW_CONTROL_PROPS,
             QW_TAB_PROPS(true), Event("OnChange", &TTrackBar::OnChange), Event("OnContextPopup"), Event("OnDragDrop"),
             Event("OnDragOver"), Event("OnEndDrag"), Event("OnStartDrag"), QW_KEY_EVENTS,
             Message(WM_PAINT, &TTrackBar::WMPaint), Message(WM_ERASEBKGND, &TTrackBar::WMEraseBkgnd),
             Message(WM_GETDLGCODE, &TTrackBar::WMGetDlgCode), Message(WM_KEYDOWN, &TTrackBar::WMKeyDown),
             Message(WM_LBUTTONDOWN, &TTrackBar::WMLButtonDown), Message(WM_MOUSEMOVE, &TTrackBar::WMMouseMove),
             Message(WM_LBUTTONUP, &TTrackBar::WMLButtonUp))
QW_PUBLISHED(TProgressBar, "ComCtrls", Property("Align"),
             Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100),
             Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0),
             Property("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal),
             Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0),
             Property("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false),
             Property("State", &TProgressBar::State, &TProgressBar::SetState).Default(pbsNormal),
             Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10), QW_CONTROL_PROPS,
             QW_TAB_PROPS(false), QW_MOUSE_EVENTS, Message(WM_PAINT, &TProgressBar::WMPaint),
             Message(WM_ERASEBKGND, &TProgressBar::WMEraseBkgnd))
QW_PUBLISHED(
    TCustomUpDown, "ComCtrls",
    Property("AlignButton", &TCustomUpDown::AlignButton, &TCustomUpDown::SetAlignButton).Default(udRight).Unpublished(),
    Property("ArrowKeys", &TCustomUpDown::ArrowKeys, &TCustomUpDown::SetArrowKeys).Default(true).Unpublished(),
    Property("Associate", &TCustomUpDown::Associate, &TCustomUpDown::SetAssociate).Unpublished(),
    Property("Increment", &TCustomUpDown::Increment, &TCustomUpDown::SetIncrement).Default(1).Unpublished(),
    Property("Max", &TCustomUpDown::Max, &TCustomUpDown::SetMax).Default(100).Unpublished(),
    Property("Min", &TCustomUpDown::Min, &TCustomUpDown::SetMin).Default(0).Unpublished(),
    Property("Orientation", &TCustomUpDown::Orientation, &TCustomUpDown::SetOrientation)
        .Default(udVertical)
        .Unpublished(),
    Property("Position", &TCustomUpDown::Position, &TCustomUpDown::SetPosition).Default(0).Unpublished(),
    Property("Thousands", &TCustomUpDown::Thousands, &TCustomUpDown::SetThousands).Default(true).Unpublished(),
    Property("Wrap", &TCustomUpDown::Wrap, &TCustomUpDown::SetWrap).Default(false).Unpublished(),
    Event("OnChanging", &TCustomUpDown::OnChanging).Unpublished(),
    Event("OnClick", &TCustomUpDown::OnClick).Unpublished(), Message(WM_PAINT, &TCustomUpDown::WMPaint),
    Message(WM_ERASEBKGND, &TCustomUpDown::WMEraseBkgnd), Message(WM_LBUTTONDOWN, &TCustomUpDown::WMLButtonDown),
    Message(WM_LBUTTONDBLCLK, &TCustomUpDown::WMLButtonDown), Message(WM_LBUTTONUP, &TCustomUpDown::WMLButtonUp),
    Message(WM_TIMER, &TCustomUpDown::WMTimer), Message(WM_GETDLGCODE, &TCustomUpDown::WMGetDlgCode),
    Message(WM_KEYDOWN, &TCustomUpDown::WMKeyDown))
QW_PUBLISHED(TUpDown, "ComCtrls", Property("AlignButton"), Property("Anchors"), Property("ArrowKeys"),
             Property("Associate"), Property("Enabled"), Property("Increment"), Property("Max"), Property("Min"),
             Property("Orientation"), Property("ParentShowHint"), Property("PopupMenu"), Property("Position"),
             Property("ShowHint"), QW_TAB_PROPS(false), Property("Thousands"), Property("Visible"), Property("Wrap"),
             Event("OnChanging"), Event("OnClick"), Event("OnContextPopup"), Event("OnEnter"), Event("OnExit"),
             Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"))
QW_PUBLISHED(THeaderSection, "ComCtrls",
             Property("Alignment", &THeaderSection::Alignment, &THeaderSection::SetAlignment).Default(taLeftJustify),
             Property("AllowClick", &THeaderSection::AllowClick, &THeaderSection::SetAllowClick).Default(true),
             Property("ImageIndex", &THeaderSection::ImageIndex, &THeaderSection::SetImageIndex).Default(-1),
             Property("MaxWidth", &THeaderSection::MaxWidth, &THeaderSection::SetMaxWidth).Default(10000),
             Property("MinWidth", &THeaderSection::MinWidth, &THeaderSection::SetMinWidth).Default(0),
             Property("Style", &THeaderSection::Style, &THeaderSection::SetStyle).Default(hsText),
             Property("Text", &THeaderSection::Text, &THeaderSection::SetText),
             Property("Width", &THeaderSection::Width, &THeaderSection::SetWidth))
QW_CLASS_IMPL(THeaderSections, "ComCtrls")
QW_PUBLISHED(TCustomHeaderControl, "ComCtrls",
             Property("DragReorder", &TCustomHeaderControl::DragReorder, &TCustomHeaderControl::SetDragReorder)
                 .Default(false)
                 .Unpublished(),
             Property("HotTrack", &TCustomHeaderControl::HotTrack, &TCustomHeaderControl::SetHotTrack)
                 .Default(false)
                 .Unpublished(),
             Property("Images", &TCustomHeaderControl::Images, &TCustomHeaderControl::SetImages).Unpublished(),
             Property("Sections", &TCustomHeaderControl::Sections, &TCustomHeaderControl::SetSections).Unpublished(),
             Event("OnDrawSection", &TCustomHeaderControl::OnDrawSection).Unpublished(),
             Event("OnSectionClick", &TCustomHeaderControl::OnSectionClick).Unpublished(),
             Event("OnSectionResize", &TCustomHeaderControl::OnSectionResize).Unpublished(),
             Event("OnSectionTrack", &TCustomHeaderControl::OnSectionTrack).Unpublished(),
             Event("OnSectionDrag", &TCustomHeaderControl::OnSectionDrag).Unpublished(),
             Event("OnSectionEndDrag", &TCustomHeaderControl::OnSectionEndDrag).Unpublished(),
             Message(WM_SETCURSOR, &TCustomHeaderControl::WMSetCursor))
QW_PUBLISHED(THeaderControl, "ComCtrls", Property("Align").Default(alTop), Property("DragReorder"),
             Property("HotTrack"), Property("Images"), Property("Sections"), QW_CONTROL_PROPS, Event("OnContextPopup"),
             Event("OnDrawSection"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnResize"),
             Event("OnSectionClick"), Event("OnSectionDrag"), Event("OnSectionEndDrag"), Event("OnSectionResize"),
             Event("OnSectionTrack"))

namespace {

// A TCanvas over a device context for the length of a paint.
class TDCCanvas {
public:
  explicit TDCCanvas(HDC DC) { FCanvas.SetHandle(DC); }
  // The canvas lets go of the context before it is destroyed, because the context belongs to
  // BeginPaint or to the sender of the message. The paint methods keep this object in an inner
  // block so that this happens before EndPaint.
  ~TDCCanvas() { FCanvas.SetHandle(0); }
  // Copying is barred because two canvases would then hold the same context.
  TDCCanvas(const TDCCanvas&) = delete;
  TDCCanvas& operator=(const TDCCanvas&) = delete;
  TCanvas* operator->() { return &FCanvas; }
  TCanvas* Get() { return &FCanvas; }

private:
  TCanvas FCanvas;
};

// Left alignment needs no flag of its own. Text too long for its rectangle is cut with an
// ellipsis.
TTextFormat AlignFormat(TAlignment A) {
  TTextFormat F{tfSingleLine, tfVerticalCenter, tfEndEllipsis};
  if (A == taRightJustify) F.Include(tfRight);
  else if (A == taCenter) F.Include(tfCenter);
  return F;
}

}  // namespace

// ---- TStatusPanel

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

// Copies the fields directly instead of going through the setters, so one Changed call covers the
// whole copy. A source of another class is left to the inherited method.
void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TStatusPanel*>(Source)) {
    FText = P->FText;
    FWidth = P->FWidth;
    FAlignment = P->FAlignment;
    FBevel = P->FBevel;
    FStyle = P->FStyle;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TStatusPanel::SetText(const AnsiString& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}

void TStatusPanel::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  // A new width also moves the panels after this one, so the change is reported as touching more
  // than this item.
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

// A panel without text falls back to the inherited name, so it is not listed as a blank line.
AnsiString TStatusPanel::GetDisplayName() { return FText.empty() ? TCollectionItem::GetDisplayName() : FText; }

// ---- TStatusPanels

TStatusPanels::TStatusPanels(TCustomStatusBar* AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner, "The status bar of these panels has been freed") {}

TPersistent* TStatusPanels::GetOwner() { return FOwner.Get(); }

// The item is ignored and the whole bar redrawn, since the place of one panel depends on the
// widths of those before it.
void TStatusPanels::Update(TCollectionItem*) {
  // Only a redraw: also run as an item leaves, after the owner may have been freed.
  if (auto* O = FOwner.Get()) O->Invalidate();
}

// ---- TStatusBar

TCustomStatusBar::TCustomStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
  FParentColor = false;
  FHeight = 19;
  FWidth = 200;
  FAlign = alBottom;
  // Cleared first because SetUseSystemFont returns at once when the value is unchanged; with the
  // flag already true, the menu font would not be taken.
  FUseSystemFont = false;
  SetUseSystemFont(true);
}

// Switching this off keeps the current font. Switching it on without a Screen object records the
// wish but leaves the font alone.
void TCustomStatusBar::SetUseSystemFont(bool Value) {
  if (FUseSystemFont == Value) return;
  FUseSystemFont = Value;
  if (!Value || !Screen) return;
  // Marks the coming font change as the bar's own. WndProc would otherwise take CM_FONTCHANGED for
  // a font set by the program and turn FUseSystemFont off again.
  FTakingSystemFont = true;
  Font()->Assign(Screen->MenuFont());
  FTakingSystemFont = false;
}

TCustomStatusBar::~TCustomStatusBar() = default;

TStatusPanels* TCustomStatusBar::CreatePanels() { return new TStatusPanels(this); }

TStatusPanels* TCustomStatusBar::Panels() {
  // The collection is made on first request and belongs to the bar from then on, so callers use
  // the pointer but must not delete it.
  if (!FPanels) FPanels.reset(CreatePanels());
  return FPanels.get();
}

void TCustomStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  Invalidate();
}

void TCustomStatusBar::SetSimpleText(const AnsiString& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  Invalidate();
  // Paints at once instead of waiting for the message loop, so the text shows even while the
  // program is busy.
  if (FHandle) UpdateWindow(FHandle);
}

void TCustomStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  Invalidate();
}

// The grip appears only when the direct parent is a form whose border can be dragged and which is
// not maximized. On a panel or another container the cast gives null and no grip is drawn.
bool TCustomStatusBar::GripShown() {
  if (!FSizeGrip) return false;
  auto* Form = dynamic_cast<TCustomForm*>(FParent);
  return Form && (Form->BorderStyle() == bsSizeable || Form->BorderStyle() == bsSizeToolWin) &&
         Form->WindowState() != wsMaximized;
}

// Panels stand two pixels apart and start two pixels from the top. An index out of range gives an
// empty rectangle. With widths 50 and 80 on a bar 200 wide, panel 0 covers 0 to 50 and panel 1
// covers 52 to 200.
TRect TCustomStatusBar::PanelRect(Integer Index) {
  TStatusPanels* P = Panels();
  if (Index < 0 || Index >= P->Count()) return {};
  Integer X = 0;
  for (Integer I = 0; I < Index; ++I) X += P->Items(I)->Width() + 2;
  // The last panel ignores its own width and runs to the bar's right edge. If the bar is too
  // narrow for it to start, the max below gives it zero width instead of a negative one.
  Integer Right = Index == P->Count() - 1 ? FWidth : X + P->Items(Index)->Width();
  return {X, 2, std::max(X, Right), FHeight};
}

void TCustomStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  TRect R = Rect;
  // BF_ADJUST shrinks R to the area inside the edge. The panel without a bevel is shrunk by one
  // pixel by hand, so its text lines up with that of its neighbours.
  if (Panel->Bevel() == pbLowered) DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  else if (Panel->Bevel() == pbRaised) DrawEdge(DC, R, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  else R.Inflate(-1, -1);
  if (Panel->Style() == psOwnerDraw) {
    // The handler gets the area inside the bevel and draws everything there itself; neither text
    // nor padding is added.
    OnDrawPanel(this, Panel, R);
    return;
  }
  R.Left += 2;
  R.Right -= 2;
  // A clear brush lets the text stand on the background already painted. It is made solid again
  // afterwards because later fills use the same canvas.
  C->Brush()->SetStyle(bsClear);
  AnsiString S = Panel->Text();
  C->TextRect(R, S, AlignFormat(Panel->Alignment()));
  C->Brush()->SetStyle(bsSolid);
}

void TCustomStatusBar::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  C->FillRect({0, 0, FWidth, FHeight});
  C->Font()->Assign(FFont.get());
  // A bar without panels shows the simple text as well, but without the sunken edge that
  // SimplePanel gives it.
  if (FSimplePanel || Panels()->Count() == 0) {
    TRect R(0, 2, FWidth, FHeight);
    if (FSimplePanel) DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    R.Left += 3;
    C->Brush()->SetStyle(bsClear);
    AnsiString S = FSimpleText;
    C->TextRect(R, S, {tfSingleLine, tfVerticalCenter, tfEndEllipsis});
    C->Brush()->SetStyle(bsSolid);
  } else {
    for (Integer I = 0; I < Panels()->Count(); ++I) DrawPanel(Panels()->Items(I), PanelRect(I));
  }
  if (GripShown()) {
    // A square of at most 16 pixels in the lower right corner. It is drawn last and filled first,
    // so panel edges and text do not show through the grip.
    Integer G = std::min(FHeight, 16);
    TRect R(FWidth - G, FHeight - G, FWidth, FHeight);
    C->Brush()->SetColor(FColor);
    C->FillRect(R);
    DrawFrameControl(DC, R, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// True means that a handler was there and has been given the hint, so ExecuteAction does not write
// the text itself.
bool TCustomStatusBar::DoHint() {
  if (!OnHint) return false;
  OnHint(this);
  return true;
}

bool TCustomStatusBar::ExecuteAction(TBasicAction* Action) {
  auto* Hint = dynamic_cast<THintAction*>(Action);
  // DoHint stands last in the condition because it runs the handler: OnHint is to fire only for a
  // hint action, with AutoHint on and outside the designer.
  if (FAutoHint && Hint && !ComponentState().Contains(csDesigning) && !DoHint()) {
    // The same test as in Paint, so the hint goes to the text that is visible: the simple text, or
    // else the first panel.
    if (FSimplePanel || Panels()->Count() == 0) SetSimpleText(Hint->Hint());
    else Panels()->Items(0)->SetText(Hint->Hint());
    return true;
  }
  return TCustomControl::ExecuteAction(Action);
}

void TCustomStatusBar::WndProc(TMessage& Message) {
  // A font change from elsewhere means the program chose a font, so the bar stops following the
  // system font.
  if (Message.Msg == CM_FONTCHANGED && !FTakingSystemFont) FUseSystemFont = false;
  // Answers the status bar message for a panel's rectangle: the index comes in WParam and the
  // address to fill in LParam. A null address or a bad index gives result 0 and writes nothing.
  if (Message.Msg == SB_GETRECT) {
    auto* R = reinterpret_cast<TRect*>(Message.LParam);
    Integer I = Integer(Message.WParam);
    bool Valid = R && I >= 0 && I < Panels()->Count();
    if (Valid) *R = PanelRect(I);
    Message.Result = Valid;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TCustomStatusBar::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  // The last panel and the grip hang on the right and bottom edges, so a new size calls for a full
  // redraw, not just of the uncovered strip.
  Invalidate();
}

// ---- TTrackBar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csOpaque};
  FWidth = 150;
  FHeight = 45;
  FTabStop = true;
  FClickFocus = true;
}

void TTrackBar::SetMin(Integer Value) {
  if (FMin == Value) return;
  FMin = Value;
  // Max follows a minimum raised above it. This must come before the clamp, which needs its lower
  // bound to be no greater than its upper. With range 0 to 10 and position 4, setting Min to 12
  // makes all three 12.
  if (FMax < FMin) FMax = FMin;
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TTrackBar::SetMax(Integer Value) {
  if (FMax == Value) return;
  FMax = Value;
  // The mirror of SetMin: with Min 0, setting Max to -5 pulls Min and the position down to -5.
  if (FMin > FMax) FMin = FMax;
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TTrackBar::SetPosition(Integer Value) {
  // While loading, the value is taken as it stands, because the limits may not have been read yet.
  // This setter does not call Changed; the key and mouse handlers do so after moving the thumb, so
  // setting the position from code does not announce a change here.
  Value = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, FMin, FMax);
  if (FPosition == Value) return;
  FPosition = Value;
  Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  if (FOrientation == Value) return;
  // Stored before the bounds are swapped, so whatever the resize sets off already sees the new
  // direction. A bar of 150 by 45 becomes 45 by 150.
  FOrientation = Value;
  // Turning the bar swaps its sides, as the class library does when not loading.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TTrackBar::SetFrequency(Integer Value) {
  if (FFrequency == Value) return;
  FFrequency = Value;
  Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
  if (FTickMarks == Value) return;
  FTickMarks = Value;
  Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
  if (FTickStyle == Value) return;
  FTickStyle = Value;
  Invalidate();
}

void TTrackBar::SetSelStart(Integer Value) {
  FSelStart = Value;
  Invalidate();
}

void TTrackBar::SetSelEnd(Integer Value) {
  FSelEnd = Value;
  Invalidate();
}

void TTrackBar::SetThumbLength(Integer Value) {
  // Lengths below 4 are ignored without a message, and the old length stays.
  if (FThumbLength == Value || Value < 4) return;
  FThumbLength = Value;
  Invalidate();
}

void TTrackBar::SetSliderVisible(bool Value) {
  FSliderVisible = Value;
  Invalidate();
}

void TTrackBar::SetTick(Integer Value) {
  // The two ends are refused because WMPaint adds them itself. The list is kept sorted and free of
  // duplicates: with 2 and 5 present, 3 goes in between, and a second 5 is dropped.
  if (Value <= FMin || Value >= FMax) return;
  auto It = std::lower_bound(FTicks.begin(), FTicks.end(), Value);
  if (It != FTicks.end() && *It == Value) return;
  FTicks.insert(It, Value);
  Invalidate();
}

namespace {

// The distance in pixels from the bar's edges to the channel's ends and to the near side of the
// thumb.
constexpr Integer cTrackMargin = 8;

}  // namespace

TRect TTrackBar::ChannelRect() {
  bool Horz = FOrientation == trHorizontal;
  // The channel's centre line across the bar, at the middle of the thumb. Ticks above or to the
  // left need four more pixels. With ThumbLength 20 and ticks below, this is 8 + 10 = 18, so the
  // channel runs from 16 to 20.
  Integer Across = (FTickMarks == tmBottomRight ? cTrackMargin : cTrackMargin + 4) + FThumbLength / 2;
  Integer Len = Horz ? FWidth : FHeight;
  if (Horz) return {cTrackMargin, Across - 2, Len - cTrackMargin, Across + 2};
  return {Across - 2, cTrackMargin, Across + 2, Len - cTrackMargin};
}

// Maps the position to the thumb's centre between Lo and Hi, rounding to the nearest pixel. For a
// bar 150 wide, ThumbLength 20, range 0 to 10 and position 4: the thumb is 11 wide, Lo is 13, Hi
// is 136, the centre is 13 + 49 = 62 and the thumb covers 57 to 68.
TRect TTrackBar::ThumbRect() {
  bool Horz = FOrientation == trHorizontal;
  Integer ThumbW = FThumbLength / 2 + 1;
  Integer Lo = cTrackMargin + ThumbW / 2, Hi = (Horz ? FWidth : FHeight) - cTrackMargin - ThumbW / 2 - 1;
  // At least 1, so equal limits do not lead to a division by zero. The product in the next line is
  // taken in 64 bits because a large range times the pixel length can exceed 32.
  Integer Range = std::max(FMax - FMin, 1);
  Integer At = Lo + Integer((Int64(FPosition - FMin) * (Hi - Lo) + Range / 2) / Range);
  Integer Start = FTickMarks == tmBottomRight ? cTrackMargin : cTrackMargin + 4;
  if (Horz) return {At - ThumbW / 2, Start, At - ThumbW / 2 + ThumbW, Start + FThumbLength};
  return {Start, At - ThumbW / 2, Start + FThumbLength, At - ThumbW / 2 + ThumbW};
}

// The inverse of ThumbRect, and its Lo and Hi must stay the same as there, or the thumb would jump
// when grabbed. In the example of ThumbRect, pixel 62 gives (49 * 10 + 61) / 123 = 4.
Integer TTrackBar::PosAt(TPoint P) {
  bool Horz = FOrientation == trHorizontal;
  Integer ThumbW = FThumbLength / 2 + 1;
  Integer Lo = cTrackMargin + ThumbW / 2, Hi = (Horz ? FWidth : FHeight) - cTrackMargin - ThumbW / 2 - 1;
  Integer V = Horz ? P.X : P.Y;
  // A bar too short to move the thumb has no length to divide by, so it reports the minimum.
  if (Hi <= Lo) return FMin;
  Integer Range = FMax - FMin;
  Integer Pos = FMin + Integer((Int64(V - Lo) * Range + (Hi - Lo) / 2) / (Hi - Lo));
  // Points beyond the ends count as the ends, which lets a drag go on outside the bar.
  return std::clamp(Pos, FMin, FMax);
}

// Reports the background as erased. WMPaint fills the whole area itself, and erasing it first
// would only make it flicker.
void TTrackBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TTrackBar::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  // A sender may pass its own device context in WParam to have the control drawn there. BeginPaint
  // is used only without one, and EndPaint below follows the same test so that the two stay
  // paired.
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  {
    TDCCanvas C(DC);
    bool Horz = FOrientation == trHorizontal;
    C->Brush()->SetColor(FColor);
    C->FillRect({0, 0, FWidth, FHeight});
    TRect Channel = ChannelRect();
    TRect E = Channel;
    DrawEdge(DC, E, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    C->Brush()->SetColor(clWindow);
    C->FillRect(E);
    // Ticks: at every Frequency steps (or the manual ones), the ends longer.
    if (FTickStyle != tsNone) {
      std::vector<Integer> At;
      if (FTickStyle == tsAuto) {
        // A frequency of zero or less counts as 1, since the loop would not end otherwise. Range 0
        // to 10 with frequency 3 gives 0, 3, 6 and 9; the end 10 is added below.
        for (Integer V = FMin; V <= FMax; V += std::max(FFrequency, 1)) At.push_back(V);
      } else {
        At = FTicks;
      }
      // The ends get a tick in either style. One that is already in the list is drawn twice on the
      // same pixels, which does not show.
      At.push_back(FMin);
      At.push_back(FMax);
      // Used for the thumb's near and far sides only, which are the same at every position.
      TRect Thumb0 = ThumbRect();
      C->Pen()->SetColor(clWindowText);
      for (Integer V : At) {
        Integer Saved = FPosition;
        // The position is lent to ThumbRect for one call and put back at once, so the tick stands
        // exactly where the thumb's centre would be. FPosition is set directly because SetPosition
        // would ask for another redraw.
        FPosition = V;
        TRect T = ThumbRect();
        FPosition = Saved;
        // The right and bottom sides lie one past the thumb, hence the -1: a thumb from 57 to 68
        // has its middle at (57 + 67) / 2 = 62.
        Integer Mid = Horz ? (T.Left + T.Right - 1) / 2 : (T.Top + T.Bottom - 1) / 2;
        Integer Len = (V == FMin || V == FMax) ? 4 : 3;
        auto Tick = [&](Integer From) {
          if (Horz) {
            C->MoveTo(Mid, From);
            C->LineTo(Mid, From + Len);
          } else {
            C->MoveTo(From, Mid);
            C->LineTo(From + Len, Mid);
          }
        };
        Integer End = Horz ? Thumb0.Bottom : Thumb0.Right;
        Integer Begin = Horz ? Thumb0.Top : Thumb0.Left;
        // Each test rules out only the opposite side, so a setting that is neither of the two
        // draws ticks on both. Two pixels are left free between tick and thumb.
        if (FTickMarks != tmTopLeft) Tick(End + 2);
        if (FTickMarks != tmBottomRight) Tick(Begin - 2 - Len);
      }
    }
    if (FSliderVisible) {
      TRect T = ThumbRect();
      C->Brush()->SetColor(clBtnFace);
      C->FillRect(T);
      DrawEdge(DC, T, EDGE_RAISED, BF_RECT);
    }
    // Drawn last, so the fills above do not cover the dotted frame.
    if (Focused()) C->DrawFocusRect({0, 0, FWidth, FHeight});
  }
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// Without this answer, dialog navigation would use the arrow keys to move the focus and WMKeyDown
// would not see them.
void TTrackBar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TTrackBar::WMKeyDown(TMessage& Message) {
  // True means the key has been dealt with already, so the bar must not move for it.
  if (DoKeyDown(Message)) return;
  Integer P = FPosition;
  switch (Message.WParam) {
    case VK_LEFT:
    case VK_UP: P -= FLineSize; break;
    case VK_RIGHT:
    case VK_DOWN: P += FLineSize; break;
    case VK_PRIOR: P -= FPageSize; break;
    case VK_NEXT: P += FPageSize; break;
    case VK_HOME: P = FMin; break;
    case VK_END: P = FMax; break;
    default: return DefaultHandler(&Message);
  }
  // Limited before the comparison, so a key pressed at the end of the range changes nothing and
  // announces nothing. From 9 with a page of 2 and Max 10, the result is 10.
  P = std::clamp(P, FMin, FMax);
  if (P == FPosition) return;
  SetPosition(P);
  Changed();
}

void TTrackBar::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  // Pressing the thumb starts a drag. The mouse is captured so that moves and the release still
  // arrive when the pointer leaves the bar.
  if (ThumbRect().Contains(P)) {
    FDragging = true;
    SetCapture(FHandle);
    return;
  }
  // A click beside the thumb moves it a page towards the click.
  TRect T = ThumbRect();
  bool Before = FOrientation == trHorizontal ? P.X < T.Left : P.Y < T.Top;
  Integer NewPos = std::clamp(FPosition + (Before ? -FPageSize : FPageSize), FMin, FMax);
  // The click limits the page step, so the thumb does not run past the pointer. At position 2 with
  // a page of 5, a click at 4 gives 4 instead of 7.
  Integer Target = PosAt(P);
  NewPos = Before ? std::max(NewPos, Target) : std::min(NewPos, Target);
  if (NewPos != FPosition) {
    SetPosition(NewPos);
    Changed();
  }
}

void TTrackBar::WMMouseMove(TMessage& Message) {
  TControl::WMMouseMove(Message);
  if (!FDragging) return;
  Integer P = PosAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  // Many mouse moves fall on the same position; without this test each of them would announce a
  // change.
  if (P == FPosition) return;
  SetPosition(P);
  Changed();
}

void TTrackBar::WMLButtonUp(TMessage& Message) {
  if (FDragging) {
    FDragging = false;
    // Another window may have taken the capture meanwhile, so it is released only if this window
    // still holds it.
    if (GetCapture() == FHandle) ReleaseCapture();
  }
  TControl::WMLButtonUp(Message);
}

// ---- TProgressBar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csOpaque};
  FWidth = 150;
  FHeight = 16;
}

void TProgressBar::SetMin(Integer Value) {
  if (FMin == Value) return;
  FMin = Value;
  // This setter does not move Max, so Min may lie above it for a while; the inner max keeps the
  // bounds of the clamp in order. With Max 100, setting Min to 120 puts the position at 120. While
  // loading, the position is left for the other properties to come.
  if (!ComponentState().Contains(csLoading)) FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
  Invalidate();
}

void TProgressBar::SetMax(Integer Value) {
  if (FMax == Value) return;
  FMax = Value;
  // Here the lower bound gives way: with Min 0, setting Max to -10 puts the position at -10.
  if (!ComponentState().Contains(csLoading)) FPosition = std::clamp(FPosition, std::min(FMin, FMax), FMax);
  Invalidate();
}

void TProgressBar::SetPosition(Integer Value) {
  if (!ComponentState().Contains(csLoading)) Value = std::clamp(Value, FMin, std::max(FMin, FMax));
  if (FPosition == Value) return;
  FPosition = Value;
  Invalidate();
  // Painted at once, because a bar is usually moved from a loop that does not return to the
  // message loop between steps.
  if (FHandle) UpdateWindow(FHandle);
}

void TProgressBar::SetSmooth(bool Value) {
  FSmooth = Value;
  Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  Invalidate();
}

void TProgressBar::SetState(TProgressBarState Value) {
  FState = Value;
  Invalidate();
}

// Goes round past either end and keeps the remainder. In 0 to 100, a step of 10 from 95 gives 105
// and then 5, and a step of -10 from 5 gives 95. Landing exactly on Max stays there. An empty
// range skips the modulo, which would divide by zero.
void TProgressBar::StepIt() {
  Integer P = FPosition + FStep;
  Integer Range = FMax - FMin;
  if (P > FMax && Range > 0) P = FMin + (P - FMin) % Range;
  if (P < FMin && Range > 0) P = FMax - (FMin - P) % Range;
  SetPosition(P);
}

// Unlike StepIt this does not go round: SetPosition stops it at the limits.
void TProgressBar::StepBy(Integer Delta) { SetPosition(FPosition + Delta); }

void TProgressBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TProgressBar::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  {
    TDCCanvas C(DC);
    TRect R(0, 0, FWidth, FHeight);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    R.Inflate(-1, -1);
    bool Horz = FOrientation == pbHorizontal;
    Integer Len = Horz ? R.Width() : R.Height();
    Integer Range = std::max(FMax - FMin, 1);
    // The position may have been loaded outside the limits, so it is clamped before scaling and
    // the filled length stays within 0 and Len. Position 50 of 0 to 100 on 146 pixels fills 73.
    Integer Filled = Integer(Int64(std::clamp(FPosition - FMin, 0, Range)) * Len / Range);
    TColor Bar = FState == pbsError ? clRed : FState == pbsPaused ? clOlive : clHighlight;
    C->Brush()->SetColor(Bar);
    if (FSmooth) {
      // A vertical bar fills from the bottom up, so its filled length is taken off the bottom
      // edge.
      TRect F =
          Horz ? TRect(R.Left, R.Top, R.Left + Filled, R.Bottom) : TRect(R.Left, R.Bottom - Filled, R.Right, R.Bottom);
      C->FillRect(F);
    } else {
      // Blocks two thirds as long as the bar is thick, two pixels apart.
      Integer Block = std::max(2, (Horz ? R.Height() : R.Width()) * 2 / 3);
      // The last block is drawn whole even when it passes Filled, and is cut only at the end of
      // the bar. With 12 pixels of thickness a block is 8 long and one starts every 10 pixels, so
      // a filled length of 73 draws eight blocks, the last from 70 to 78.
      for (Integer At = 0; At < Filled; At += Block + 2) {
        Integer End = std::min(At + Block, Len);
        TRect F = Horz ? TRect(R.Left + At, R.Top, R.Left + End, R.Bottom)
                       : TRect(R.Left, R.Bottom - End, R.Right, R.Bottom - At);
        C->FillRect(F);
      }
    }
  }
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// ---- TUpDown

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csCaptureMouse, csOpaque};
  FWidth = 17;
  FHeight = 25;
}

TCustomUpDown::~TCustomUpDown() {
  Destroying();
  if (FAssociate) {
    // Puts back the procedure the associate had before. Its present one calls into this object and
    // would outlive it.
    FAssociate->SetWindowProc(FSavedWndProc);
    FAssociate->RemoveFreeNotification(this);
    FAssociate = nullptr;
  }
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) {
    // The associate is going: its window procedure goes with it.
    FAssociate = nullptr;
    FSavedWndProc = nullptr;
  }
}

void TCustomUpDown::SetAssociate(TWinControl* Value) {
  // The control cannot be its own associate; such a value counts as none.
  if (Value == this) Value = nullptr;
  if (FAssociate == Value) return;
  if (FAssociate) {
    // The old associate gets its procedure back first, because FSavedWndProc is about to be
    // overwritten with that of the new one.
    FAssociate->SetWindowProc(FSavedWndProc);
    FAssociate->RemoveFreeNotification(this);
  }
  FAssociate = Value;
  if (FAssociate) {
    // Saved before it is replaced: AssociateWndProc passes on to it whatever it does not handle
    // itself.
    FSavedWndProc = FAssociate->WindowProc();
    FAssociate->SetWindowProc([this](TMessage& M) { AssociateWndProc(M); });
    FAssociate->FreeNotification(this);
    // While loading, the bounds and text of either control may still change, so placing and
    // writing wait for Loaded.
    if (!ComponentState().Contains(csLoading)) {
      PlaceBesideAssociate();
      UpdateAssociate();
    }
  }
}

void TCustomUpDown::Loaded() {
  TWinControl::Loaded();
  if (FAssociate) {
    PlaceBesideAssociate();
    UpdateAssociate();
  }
}

void TCustomUpDown::PlaceBesideAssociate() {
  // Bounds are measured within the parent, so the two can be lined up only when they share one.
  if (!FAssociate || FAssociate->Parent() != FParent) return;
  // The up-down takes the associate's height and its right (or left) edge.
  TRect A = FAssociate->BoundsRect();
  if (FAlignButton == udRight) {
    // The associate gives up the up-down's width, so together they fill its old rectangle. With a
    // width of 17, an edit 121 wide shrinks to 104 and the up-down starts where it ends.
    FAssociate->SetBounds(A.Left, A.Top, A.Width() - FWidth, A.Height());
    SetBounds(A.Right - FWidth, A.Top, FWidth, A.Height());
  } else {
    FAssociate->SetBounds(A.Left + FWidth, A.Top, A.Width() - FWidth, A.Height());
    SetBounds(A.Left, A.Top, FWidth, A.Height());
  }
}

void TCustomUpDown::UpdateAssociate() {
  if (!FAssociate) return;
  AnsiString S = IntToStr(FPosition);
  if (FThousands && std::abs(FPosition) >= 1000) {
    // The sign is kept apart so that only digits are counted. A comma goes in wherever a multiple
    // of three digits is still to come: 1234567 becomes 1,234,567 and -1234 becomes -1,234.
    AnsiString Digits = IntToStr(std::abs(FPosition));
    AnsiString Out;
    for (size_t I = 0; I < Digits.size(); ++I) {
      if (I && (Digits.size() - I) % 3 == 0) Out += ',';
      Out += Digits[I];
    }
    S = (FPosition < 0 ? "-" : "") + Out;
  }
  FAssociate->SetText(S);
}

Integer TCustomUpDown::Position() const {
  if (!FAssociate) return FPosition;
  // The associate's text, when it is a number in range, is the position.
  AnsiString S = FAssociate->Text();
  // Takes out the separators that UpdateAssociate puts in, so 1,500 reads as 1500. Text that is
  // not a number, or lies outside the limits, leaves FPosition as the answer.
  S.erase(std::remove(S.begin(), S.end(), ','), S.end());
  Integer V;
  if (TryStrToInt(Trim(S), V) && V >= std::min(FMin, FMax) && V <= std::max(FMin, FMax)) return V;
  return FPosition;
}

void TCustomUpDown::SetPosition(Integer Value) {
  // Min may be above Max here, so the limits are put in order for the clamp.
  if (!ComponentState().Contains(csLoading)) Value = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  FPosition = Value;
  // The text is written even when the position has not changed, since the user may have typed
  // something else over it.
  if (!ComponentState().Contains(csLoading)) UpdateAssociate();
}

void TCustomUpDown::SetMin(Integer Value) {
  FMin = Value;
  // Setting the position again brings it within the new limits and refreshes the associate's text.
  if (!ComponentState().Contains(csLoading)) SetPosition(FPosition);
}

void TCustomUpDown::SetMax(Integer Value) {
  FMax = Value;
  if (!ComponentState().Contains(csLoading)) SetPosition(FPosition);
}

void TCustomUpDown::SetOrientation(TUDOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // The sides trade places when the control is turned: 17 by 25 becomes 25 by 17.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton Value) {
  if (FAlignButton == Value) return;
  FAlignButton = Value;
  if (!ComponentState().Contains(csLoading)) PlaceBesideAssociate();
}

void TCustomUpDown::SetArrowKeys(bool Value) { FArrowKeys = Value; }

void TCustomUpDown::SetThousands(bool Value) {
  FThousands = Value;
  // Rewrites the text so that the separators appear or vanish right away.
  if (!ComponentState().Contains(csLoading)) UpdateAssociate();
}

bool TCustomUpDown::CanChange() {
  // The handler can clear this through the reference. Without a handler it stays true and the
  // change goes ahead.
  bool Allow = true;
  OnChanging(this, Allow);
  return Allow;
}

void TCustomUpDown::Click(TUDBtnType Button) { OnClick(this, Button); }

void TCustomUpDown::Step(TUDBtnType Button) {
  Integer Lo = std::min(FMin, FMax), Hi = std::max(FMin, FMax);
  // With Min above Max the buttons run the other way.
  Integer Dir = (Button == btNext ? 1 : -1) * (FMin <= FMax ? 1 : -1);
  // Starts from the associate's text when that holds a usable number, so a step continues from
  // what the user typed.
  Integer Cur = Position();
  Integer P = Cur + Dir * FIncrement;
  // Wrapping goes to the opposite limit and does not carry the remainder over. In 0 to 100 with an
  // increment of 5, a step up from 98 gives 0 with Wrap and 100 without.
  if (P > Hi) P = FWrap ? Lo : Hi;
  if (P < Lo) P = FWrap ? Hi : Lo;
  // The second test takes in a typed value that FPosition does not yet hold, even when the step
  // itself is stopped at a limit.
  if (P != Cur || Cur != FPosition) {
    // A refused change stores nothing and also skips the click event below. At a limit where
    // nothing changes, the click event is still raised.
    if (!CanChange()) return;
    FPosition = P;
    UpdateAssociate();
  }
  Click(Button);
}

// 0 is the button for the next value, the upper or right one, and 1 the other. FPressed holds the
// same numbers, with -1 for none, and WMPaint splits the area at the same middle.
Integer TCustomUpDown::ButtonAt(TPoint P) {
  if (FOrientation == udVertical) return P.Y < FHeight / 2 ? 0 : 1;
  return P.X >= FWidth / 2 ? 0 : 1;
}

void TCustomUpDown::AssociateWndProc(TMessage& Message) {
  // Takes the up and down keys before the associate sees them. Left and right are let through, so
  // they can still move the caret in an edit.
  if (FArrowKeys && Message.Msg == WM_KEYDOWN && (Message.WParam == VK_UP || Message.WParam == VK_DOWN)) {
    Step(Message.WParam == VK_UP ? btNext : btPrev);
    Message.Result = 0;
    return;
  }
  if (FSavedWndProc) FSavedWndProc(Message);
}

void TCustomUpDown::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomUpDown::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  bool Vert = FOrientation == udVertical;
  // The halves must match those of ButtonAt, or a click would step the button beside the one drawn
  // there.
  TRect Next = Vert ? TRect(0, 0, FWidth, FHeight / 2) : TRect(FWidth / 2, 0, FWidth, FHeight);
  TRect Prev = Vert ? TRect(0, FHeight / 2, FWidth, FHeight) : TRect(0, 0, FWidth / 2, FHeight);
  UINT Dis = FEnabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(DC, Next, DFC_SCROLL,
                   (Vert ? DFCS_SCROLLUP : DFCS_SCROLLRIGHT) | Dis | (FPressed == 0 ? DFCS_PUSHED : 0));
  DrawFrameControl(DC, Prev, DFC_SCROLL,
                   (Vert ? DFCS_SCROLLDOWN : DFCS_SCROLLLEFT) | Dis | (FPressed == 1 ? DFCS_PUSHED : 0));
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// Double clicks are routed here too, so in a quick row of clicks the second one steps as well.
void TCustomUpDown::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  if (!FEnabled) return;
  FPressed = ButtonAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  // With the mouse captured, the release arrives even outside the control, and WMLButtonUp can
  // stop the timer.
  SetCapture(FHandle);
  Invalidate();
  if (FAssociate && FAssociate->CanFocus()) FAssociate->SetFocus();
  // The first step comes with the press itself; the timer brings the repeats.
  Step(FPressed == 0 ? btNext : btPrev);
  // Held down, the button repeats: first after a pause, then faster.
  SetTimer(FHandle, 1, 400, nullptr);
}

void TCustomUpDown::WMTimer(TMessage& Message) {
  // A timer message already in the queue can still arrive after KillTimer, when FPressed is -1
  // again.
  if (Message.WParam != 1 || FPressed < 0) return;
  // Setting a timer with the same number replaces it, so the first pause of 400 milliseconds gives
  // way to 100.
  SetTimer(FHandle, 1, 100, nullptr);
  TPoint P;
  GetCursorPos(&P);
  TPoint C = ScreenToClient(P);
  // Repeats only while the pointer is over the pressed button. The timer runs on meanwhile, so
  // stepping resumes when the pointer comes back.
  if (ClientRect().Contains(C) && ButtonAt(C) == FPressed) Step(FPressed == 0 ? btNext : btPrev);
}

void TCustomUpDown::WMLButtonUp(TMessage& Message) {
  if (FPressed >= 0) {
    KillTimer(FHandle, 1);
    FPressed = -1;
    if (GetCapture() == FHandle) ReleaseCapture();
    Invalidate();
  }
  TControl::WMLButtonUp(Message);
}

void TCustomUpDown::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TCustomUpDown::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  if (FArrowKeys && (Message.WParam == VK_UP || Message.WParam == VK_DOWN || Message.WParam == VK_LEFT ||
                     Message.WParam == VK_RIGHT)) {
    // With the focus on the control itself all four arrows work, whatever its orientation: up and
    // right step to the next value, down and left to the previous one.
    Step(Message.WParam == VK_UP || Message.WParam == VK_RIGHT ? btNext : btPrev);
    return;
  }
  DefaultHandler(&Message);
}

// ---- THeaderSection

THeaderSection::THeaderSection(TCollection* Collection) : TCollectionItem(Collection) {}

void THeaderSection::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<THeaderSection*>(Source)) {
    // Fields are copied directly, so SetWidth does not clamp the new width against the old limits,
    // and one Changed call reports the whole copy.
    FText = S->FText;
    FWidth = S->FWidth;
    FMinWidth = S->FMinWidth;
    FMaxWidth = S->FMaxWidth;
    FAlignment = S->FAlignment;
    FAllowClick = S->FAllowClick;
    FStyle = S->FStyle;
    FImageIndex = S->FImageIndex;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void THeaderSection::SetText(const AnsiString& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}

void THeaderSection::SetWidth(Integer Value) {
  // If the limits contradict each other, the minimum wins: with MinWidth 50 and MaxWidth 30 the
  // width becomes 50.
  Value = std::clamp(Value, FMinWidth, std::max(FMinWidth, FMaxWidth));
  if (FWidth == Value) return;
  FWidth = Value;
  Changed(true);
}

void THeaderSection::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void THeaderSection::SetStyle(THeaderSectionStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

void THeaderSection::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}

// Adds up the widths of the sections before this one on each call, so nothing has to be kept in
// step when a width or the order changes. After widths 50 and 80 the third section starts at 130.
// A section outside a collection starts at 0.
Integer THeaderSection::Left() const {
  Integer X = 0;
  TCollection* C = Collection();
  if (!C) return 0;
  for (Integer I = 0; I < C->Count() && C->Items(I) != this; ++I)
    X += static_cast<THeaderSection*>(C->Items(I))->FWidth;
  return X;
}

AnsiString THeaderSection::GetDisplayName() { return FText.empty() ? TCollectionItem::GetDisplayName() : FText; }

// ---- THeaderSections

THeaderSections::THeaderSections(TCustomHeaderControl* AOwner)
    : TCollection(THeaderSection::StaticClass()), FOwner(AOwner, "The header control of these sections has been freed") {}

TPersistent* THeaderSections::GetOwner() { return FOwner.Get(); }

// A change in one section can move those after it, so the item is ignored and the whole header
// redrawn.
void THeaderSections::Update(TCollectionItem*) {
  // Only a redraw: also run as an item leaves, after the owner may have been freed.
  if (auto* O = FOwner.Get()) O->Invalidate();
}

// ---- THeaderControl

TCustomHeaderControl::TCustomHeaderControl(TComponent* AOwner)
    : TCustomControl(AOwner), FSections(std::make_unique<THeaderSections>(this)) {
  // The sections were created in the initialiser list above, so the methods below use FSections
  // without testing it.
  FControlStyle = {csCaptureMouse, csOpaque};
  FAlign = alTop;
  FWidth = 200;
  FHeight = 17;
  FColor = clBtnFace;
  FParentColor = false;
}

TCustomHeaderControl::~TCustomHeaderControl() = default;

void TCustomHeaderControl::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(FImages, Value)) return;
  Invalidate();
}

void TCustomHeaderControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Drops the image list when it is removed, so that Paint does not draw from a freed one.
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

Integer TCustomHeaderControl::DividerAt(Integer X) {
  for (Integer I = 0; I < FSections->Count(); ++I) {
    Integer R = FSections->Items(I)->Right();
    // A divider can be grabbed from four pixels before the edge to three after it. Just past the
    // edge, sections of zero width are skipped through to the last of them, so a hidden section
    // can be pulled open: with widths 50, 0 and 80, X 48 gives section 0 and X 51 gives section 1.
    if (X >= R - 4 && X < R + 4) {
      // Past the last divider only the last section's own edge counts.
      Integer Next = I + 1;
      while (Next < FSections->Count() && FSections->Items(Next)->Width() == 0 && X >= R) ++Next, ++I;
      return I;
    }
  }
  return -1;
}

Integer TCustomHeaderControl::SectionAt(Integer X) {
  for (Integer I = 0; I < FSections->Count(); ++I) {
    THeaderSection* S = FSections->Items(I);
    // The right edge belongs to the next section, so neighbours do not both claim a pixel and a
    // section of zero width is not found.
    if (X >= S->Left() && X < S->Right()) return I;
  }
  return -1;
}

void TCustomHeaderControl::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  C->FillRect({0, 0, FWidth, FHeight});
  C->Font()->Assign(FFont.get());
  Integer X = 0;
  for (Integer I = 0; I < FSections->Count(); ++I) {
    THeaderSection* S = FSections->Items(I);
    TRect R(X, 0, X + S->Width(), FHeight);
    bool Pressed = I == FPressed;
    // DrawEdge shrinks the copy, while R keeps the full section for the owner-draw handler.
    TRect E = R;
    DrawEdge(DC, E, Pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | BF_ADJUST);
    if (S->Style() == hsOwnerDraw) {
      DrawSection(S, R, Pressed);
    } else {
      TRect T(R.Left + 6, R.Top, R.Right - 6, R.Bottom);
      // Text and image move by one pixel together with the sunken edge, which makes the section
      // look pushed in.
      if (Pressed) T.Offset(1, 1);
      if (FImages && S->ImageIndex() >= 0) {
        FImages->Draw(C, T.Left, T.Top + (T.Height() - FImages->Height()) / 2, S->ImageIndex(), FEnabled);
        // The text begins three pixels after the image.
        T.Left += FImages->Width() + 3;
      }
      C->Brush()->SetStyle(bsClear);
      AnsiString Text = S->Text();
      C->TextRect(T, Text, AlignFormat(S->Alignment()));
      C->Brush()->SetStyle(bsSolid);
    }
    X += S->Width();
  }
  // The space after the last section is drawn as one empty raised piece.
  if (X < FWidth) {
    TRect R(X, 0, FWidth, FHeight);
    DrawEdge(DC, R, EDGE_RAISED, BF_RECT);
  }
}

THeaderSection* TCustomHeaderControl::CreateSection() { return FSections->Add(); }
THeaderSections* TCustomHeaderControl::CreateSections() { return new THeaderSections(this); }

void TCustomHeaderControl::DrawSection(THeaderSection* Section, const TRect& Rect, bool Pressed) {
  OnDrawSection(this, Section, Rect, Pressed);
}

void TCustomHeaderControl::SectionClick(THeaderSection* Section) { OnSectionClick(this, Section); }

void TCustomHeaderControl::SectionDrag(THeaderSection* FromSection, THeaderSection* ToSection, bool& AllowDrag) {
  OnSectionDrag(this, FromSection, ToSection, AllowDrag);
}

void TCustomHeaderControl::SectionEndDrag() { OnSectionEndDrag(this); }
void TCustomHeaderControl::SectionResize(THeaderSection* Section) { OnSectionResize(this, Section); }

void TCustomHeaderControl::SectionTrack(THeaderSection* Section, Integer Width, TSectionTrackState State) {
  OnSectionTrack(this, Section, Width, State);
}

void TCustomHeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Dividers are tried before sections, so a press close to an edge resizes and does not click.
  Integer D = DividerAt(X);
  if (D >= 0) {
    FTracking = D;
    FTrackStart = X;
    // The width and the place at the start are kept, and MouseMove works from these two. Changes
    // therefore do not add up, and the divider finds the pointer again after being held at a
    // limit.
    FTrackWidth = FSections->Items(D)->Width();
    SectionTrack(FSections->Items(D), FTrackWidth, tsTrackBegin);
    return;
  }
  Integer S = SectionAt(X);
  // Without AllowClick a section is not marked as pressed, so it can neither be clicked nor
  // dragged to another place.
  if (S >= 0 && FSections->Items(S)->AllowClick()) {
    FPressed = S;
    Invalidate();
  }
}

void TCustomHeaderControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FTracking < 0) return;
  THeaderSection* S = FSections->Items(FTracking);
  // The same limits as in SetWidth, applied here so that the handler is told the width the section
  // will really get. A drag from X 50 to X 65 on a section 50 wide asks for 65.
  Integer W = std::clamp(FTrackWidth + X - FTrackStart, S->MinWidth(), std::max(S->MinWidth(), S->MaxWidth()));
  SectionTrack(S, W, tsTrackMove);
  S->SetWidth(W);
  // Repaints at once, so the divider keeps up with the pointer.
  Update();
}

void TCustomHeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FTracking >= 0) {
    THeaderSection* S = FSections->Items(FTracking);
    // Cleared before the handlers run, so a mouse move that arrives during them no longer resizes
    // the section.
    FTracking = -1;
    SectionTrack(S, S->Width(), tsTrackEnd);
    SectionResize(S);
  } else if (FPressed >= 0) {
    Integer Pressed = FPressed;
    FPressed = -1;
    Invalidate();
    const Integer Over = SectionAt(X);
    // A click counts only when the button is released over the section it was pressed on and
    // within the header's height.
    if (Over == Pressed && Y >= 0 && Y < FHeight) {
      SectionClick(FSections->Items(Pressed));
    } else if (FDragReorder && Over >= 0) {
      // A section dropped on another takes its place, unless OnSectionDrag refuses; the handler
      // may have changed the sections, so the move is made only on the sections it was asked about.
      THeaderSection *From = FSections->Items(Pressed), *To = FSections->Items(Over);
      bool Allow = true;
      SectionDrag(From, To, Allow);
      // The counts are tested first so that Items is not asked for an index that has gone, and the
      // pointers are compared before From is used.
      if (Allow && Pressed < FSections->Count() && Over < FSections->Count() && FSections->Items(Pressed) == From &&
          FSections->Items(Over) == To && !WaitsToBeFreed(From) && !WaitsToBeFreed(this))
        From->SetIndex(Over);
      // Raised after a refused drop as well, so a handler can tidy up in either case.
      SectionEndDrag();
    }
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomHeaderControl::WMSetCursor(TMessage& Message) {
  TPoint P;
  GetCursorPos(&P);
  TPoint C = ScreenToClient(P);
  // The pointer's place is asked for afresh because this message carries only a hit code. While a
  // divider is dragged the split cursor stays, even when the pointer has left the divider.
  if (Screen && (FTracking >= 0 || DividerAt(C.X) >= 0) && LOWORD(Message.LParam) == HTCLIENT) {
    ::qw::SetCursor(Screen->Cursors(crHSplit));
    // A nonzero result tells the system that the cursor is set and must not be replaced.
    Message.Result = 1;
    return;
  }
  TCustomControl::WMSetCursor(Message);
}

// ---- Registration

void Initialize_ComCtrls() {
  // Hands the classes of the common controls to the class registry, including those defined in
  // other units. The list is kept by hand, so a new control class has to be added to it.
  RegisterClasses({TTabControl::StaticClass(), TTabSheet::StaticClass(), TPageControl::StaticClass(),
                   TTreeView::StaticClass(), TListView::StaticClass(), TCustomStatusBar::StaticClass(),
                   TTrackBar::StaticClass(), TProgressBar::StaticClass(), TCustomUpDown::StaticClass(),
                   TToolBar::StaticClass(), TToolButton::StaticClass(), TRichEdit::StaticClass(),
                   TCustomHeaderControl::StaticClass(), TMonthCalendar::StaticClass(), TDateTimePicker::StaticClass(),
                   THotKey::StaticClass(), TPageScroller::StaticClass(), TCoolBar::StaticClass()});
  RegisterClasses({TComboBoxEx::StaticClass(), TComboExItem::StaticClass()});
}

}  // namespace qw
