// Instrument panels, silk screens, the background plate and the style routines.
#include "instruments/InstrumentPanels.h"

#include <cmath>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "instruments/InstrumentArt.h"
#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentLabels.h"
#include "controls/BitmapUtils.h"
#include "ui/StdCtrls.h"

namespace qw {


// Builds an instrument front plate and the panels and silk screens on it. The plate keeps one
// cached image of gradient, holes, printed controls, noise and grooves; changes just mark it
// invalid, and the next Paint rebuilds it. Styles flow downwards: the plate sends its panel style
// through its children, and a panel that follows it turns this into a display style and sends that
// to its own children. Both searches for a parent walk up the Parent chain, so they work only once
// a control has been given its parent.
QW_PUBLISHED(TCustomInstrumentPanel, "InstrumentPanels",
             Property("DisplayStyle", &TCustomInstrumentPanel::DisplayStyle, &TCustomInstrumentPanel::SetDisplayStyle)
                 .Default(dsCream)
                 .Unpublished(),
             Property("ParentDisplayStyle", &TCustomInstrumentPanel::ParentDisplayStyle,
                      &TCustomInstrumentPanel::SetParentDisplayStyle)
                 .Default(true)
                 .Unpublished())
QW_PUBLISHED(TInstrumentPanel, "InstrumentPanels", Property("DisplayStyle"), Property("ParentDisplayStyle"),
             QW_PANEL_PROPS)
QW_CLASS_IMPL(TCustomInstrumentSilkScreen, "InstrumentPanels")
QW_PUBLISHED(TInstrumentSilkScreen, "InstrumentPanels", QW_PANEL_PROPS)

QW_PUBLISHED(
    TCustomInstrumentBackgroundPanel, "InstrumentPanels",
    Property("Style", &TCustomInstrumentBackgroundPanel::Style, &TCustomInstrumentBackgroundPanel::SetStyle)
        .Default(ipsMidGray)
        .Unpublished(),
    Property("Title", &TCustomInstrumentBackgroundPanel::Title, &TCustomInstrumentBackgroundPanel::SetTitle)
        .Unpublished(),
    Property("CoreName", &TCustomInstrumentBackgroundPanel::CoreName, &TCustomInstrumentBackgroundPanel::SetCoreName)
        .Stored(&TCustomInstrumentBackgroundPanel::IsCoreNameStored)
        .Unpublished(),
    Property("JtagID", &TCustomInstrumentBackgroundPanel::JtagID, &TCustomInstrumentBackgroundPanel::SetJtagID)
        .Default(-1)
        .Unpublished(),
    Property("PortID", &TCustomInstrumentBackgroundPanel::PortID, &TCustomInstrumentBackgroundPanel::SetPortID)
        .NoDefault()
        .Unpublished(),
    Property("Primary", &TCustomInstrumentBackgroundPanel::Primary, &TCustomInstrumentBackgroundPanel::SetPrimary)
        .Default(false)
        .Unpublished(),
    Property("ShowCoreName", &TCustomInstrumentBackgroundPanel::ShowCoreName,
             &TCustomInstrumentBackgroundPanel::SetShowCoreName)
        .Default(true)
        .Unpublished(),
    Property("ShowGrooves", &TCustomInstrumentBackgroundPanel::ShowGrooves,
             &TCustomInstrumentBackgroundPanel::SetShowGrooves)
        .Default(true)
        .Unpublished(),
    Property("ShowJTAG", &TCustomInstrumentBackgroundPanel::ShowJTAG, &TCustomInstrumentBackgroundPanel::SetShowJTAG)
        .Default(true)
        .Unpublished(),
    Property("ShowMountingHoles", &TCustomInstrumentBackgroundPanel::ShowMountingHoles,
             &TCustomInstrumentBackgroundPanel::SetShowMountingHoles)
        .Default(true)
        .Unpublished(),
    Property("ShowTitle", &TCustomInstrumentBackgroundPanel::ShowTitle, &TCustomInstrumentBackgroundPanel::SetShowTitle)
        .Default(true)
        .Unpublished(),
    Event("OnPaint", &TCustomInstrumentBackgroundPanel::OnPaint).Unpublished(),
    Message(WM_SIZE, &TCustomInstrumentBackgroundPanel::WMSize))
QW_PUBLISHED(TInstrumentBackgroundPanel, "InstrumentPanels", QW_BACKGROUND_PANEL_PROPS, Property("Align"),
             Property("ShowCoreName"), Property("ShowJTAG"), Property("ShowTitle"), Property("Style"))

// ---- Style routines

namespace {

// One plate style. Display is what panels on such a plate take on; R, G, B and Br scale the
// channels and brightness of the base colour for the plate, and BR, BG and BB scale the channels
// for buttons.
struct TPanelStyleRow {
  TDisplayStyle Display;
  double R, G, B, Br;
  double BR, BG, BB;
};

// The row number is the numeric value of TInstrumentPanelStyle, so the rows must keep the order of
// that enum and a new style needs its row at the matching place.
constexpr TPanelStyleRow cPanelStyles[] = {
    {dsCream, 1, 1, 1, 1, 0.9, 0.9, 0.9},
    {dsWhite, 1.6, 1.65, 1.5, 0.7, 1.0, 1.03, 0.95},
    {dsGray, 1, 1, 1, 0.8, 0.9, 0.9, 0.9},
    {dsGray, 1, 0.25, 0.25, 1, 1.1, 0.7, 0.7},
    {dsCream, 1, 1.2, 0.8, 0.75, 0.95, 1.05, 0.95},
    {dsWhite, 0.6, 0.87, 0.82, 0.8, 0.9, 1.05, 1.05},
    {dsCream, 1.2, 1.0, 0.8, 0.8, 1.05, 0.9, 0.85},
    {dsGray, 0.85, 0.9, 1.05, 0.8, 1.0, 1.0, 1.05},
    {dsBronze, 0.75, 1.18, 0.65, 0.75, 0.95, 1.1, 0.95},
    {dsWhite, 0, 0.8, 1.2, 1, 0.5, 0.8, 1.1},
    {dsLilac, 1.6, 1.65, 1.5, 0.75, 0.9, 0.9, 0.9},
    {dsOrange, 1.6, 1.65, 1.5, 0.75, 0.9, 0.9, 0.9},
    {dsBlue, 1.6, 1.65, 1.5, 0.75, 0.9, 0.9, 0.9},
};
// TColor keeps blue in the high byte, so this is red and green 0x9B with blue 0xA5, a slightly
// bluish grey.
constexpr TColor cPlateBase = 0xA59B9B;

const TPanelStyleRow& StyleRow(TInstrumentPanelStyle Style) {
  // A style beyond the table falls back to the first row: of the 13 rows, 12 is the last index and
  // 13 gives row 0.
  return cPanelStyles[Style < std::size(cPanelStyles) ? Style : 0];
}

}  // namespace

TCustomInstrumentPanel* GetParentInstrumentPanel(TControl* Control) {
  // Starts at the parent, so a panel does not find itself. A null Control gives null.
  for (TWinControl* P = Control ? Control->Parent() : nullptr; P; P = P->Parent())
    if (auto* Panel = dynamic_cast<TCustomInstrumentPanel*>(P)) return Panel;
  return nullptr;
}

TCustomInstrumentBackgroundPanel* GetParentInstrumentBackgroundPanel(TControl* Control, bool AcrossPanels) {
  for (TWinControl* P = Control ? Control->Parent() : nullptr; P; P = P->Parent()) {
    if (auto* Plate = dynamic_cast<TCustomInstrumentBackgroundPanel*>(P)) return Plate;
    // Without AcrossPanels the plate counts only when no instrument panel or silk screen lies
    // between. For a label in a panel on a plate, false gives null and true gives the plate.
    if (!AcrossPanels && (dynamic_cast<TCustomInstrumentPanel*>(P) || dynamic_cast<TCustomInstrumentSilkScreen*>(P)))
      return nullptr;
  }
  return nullptr;
}

TDisplayStyle GetPanelDisplayStyle(TInstrumentPanelStyle Style) { return StyleRow(Style).Display; }

TColor GetPanelBackgroundColor(TInstrumentPanelStyle Style) {
  const TPanelStyleRow& R = StyleRow(Style);
  // Channels are scaled first, then the brightness. The fourth row keeps red at 155 and brings
  // green to about 39 and blue to about 41, which makes a red plate.
  return ScaleColorBrightness(ScaleColorRGB(cPlateBase, R.R, R.G, R.B), R.Br);
}

TColor GetButtonBaseColor(TInstrumentPanelStyle Style) {
  const TPanelStyleRow& R = StyleRow(Style);
  return ScaleColorBrightness(ScaleColorRGB(cPlateBase, R.BR, R.BG, R.BB), 1.05);
}

TColor GetLabelOnPanelFontColor(TDisplayStyle Style) {
  switch (Style) {
    case dsWhite: return 0x464646;
    case dsGray: return 0x3C3C3C;
    case dsRed: return 0x19193C;
    case dsOrange: return 0x142846;
    case dsLilac: return 0x321E32;
    case dsBlue: return 0x503200;
    case dsGreen:
    case dsPaleGreen: return 0x1E3214;
    case dsBronze: return 0x1E283C;
    // Red is the low byte of a TColor, so this is pure red.
    case dsRedLed: return 0x0000FF;
    // dsCream has no case of its own and gets this colour.
    default: return 0x5A3830;
  }
}

void UpdateParentBackgroundPanel(TControl* Control) {
  // While loading, nothing is marked; the plate rebuilds its image in its own Loaded.
  if (!Control || IsLoadingOrReading(Control)) return;
  // Stops at panels and silk screens, so a change inside one of them does not cost a rebuild of
  // the plate image.
  if (TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(Control, false))
    Plate->UpdateBackgroundImage();
}

TRect RectOnPanel(TControl* Control, TWinControl* Panel) {
  // Converts through the levels in between, so the result is right for a control nested in other
  // containers too.
  const TPoint P = Control->ClientToParent({0, 0}, Panel);
  return Bounds(P.X, P.Y, Control->Width(), Control->Height());
}

// ---- Instrument panel

TCustomInstrumentPanel::TCustomInstrumentPanel(TComponent* AOwner) : TXPCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  SetDoubleBuffered(true);
  SetTabStop(false);
  SetBounds(Left(), Top(), 100, 50);
}

void TCustomInstrumentPanel::SetDisplayStyle(TDisplayStyle Value) {
  if (FDisplayStyle == Value) return;
  FDisplayStyle = Value;
  // A style set by hand ends following the plate. During loading both properties are being read,
  // so setting one must not change the other.
  if (!IsLoadingOrReading(this)) FParentDisplayStyle = false;
  SendDisplayStyle(this);
  Invalidate();
}

void TCustomInstrumentPanel::SetParentDisplayStyle(bool Value) {
  if (FParentDisplayStyle == Value) return;
  FParentDisplayStyle = Value;
  // Switching on takes the plate's style at once. Switching off changes nothing on screen, as
  // UpdateFromPanelStyle returns early and the current style stays.
  UpdateFromBackgroundPanel();
}

void TCustomInstrumentPanel::UpdateFromPanelStyle(TInstrumentPanelStyle Style) {
  // Panels lower than 20 keep their own style, among them the 14 high displays that NewDisplay
  // puts on the plate.
  if (!FParentDisplayStyle || Height() < 20) return;
  SetDisplayStyle(GetPanelDisplayStyle(Style));
  // SetDisplayStyle treats the change as made by hand and clears the flag. Without setting it
  // again, the panel would follow one style change and ignore later ones.
  FParentDisplayStyle = true;
}

void TCustomInstrumentPanel::UpdateFromBackgroundPanel() {
  if (IsLoadingOrReading(this)) return;
  if (TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, true))
    UpdateFromPanelStyle(Plate->Style());
}

// Visits this panel and the whole tree of controls below it. A control without the interface is
// still repainted and its children are still reached.
void TCustomInstrumentPanel::SendDisplayStyle(TControl* Control) {
  Control->Invalidate();
  if (auto* D = InstrumentIntf<IDependsOnDisplayStyle>(Control)) D->UpdateFromDisplayStyle(FDisplayStyle);
  if (auto* W = dynamic_cast<TWinControl*>(Control))
    for (Integer I = 0; I < W->ControlCount(); ++I) SendDisplayStyle(W->Controls(I));
}

void TCustomInstrumentPanel::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  DrawDisplayStyleBackground(Panel->Image(), RectOnPanel(this, Panel), Panel->Primary(), FDisplayStyle, false);
}

void TCustomInstrumentPanel::Paint() {
  auto B = NewBitmap32(Width(), Height());
  if (Width() <= 0 || Height() <= 0) return;
  TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, true);
  // Drawn into a bitmap and copied in one step. The plate is looked up for its Primary state; with
  // no plate that counts as false.
  DrawDisplayStyleBackground(B.get(), {0, 0, Width(), Height()}, Plate && Plate->Primary(), FDisplayStyle, true);
  Canvas()->Draw(0, 0, B.get());
}

void TCustomInstrumentPanel::SetParent(TWinControl* AParent) {
  TXPCustomControl::SetParent(AParent);
  // Runs after the base has linked the parent, since the plate is found through it.
  UpdateFromBackgroundPanel();
}

void TCustomInstrumentPanel::Loaded() {
  TXPCustomControl::Loaded();
  UpdateFromBackgroundPanel();
  // Sent here explicitly because SetDisplayStyle returns early when the style is unchanged, and
  // children that were loaded later would then miss it.
  SendDisplayStyle(this);
}

// ---- Silk screen

TCustomInstrumentSilkScreen::TCustomInstrumentSilkScreen(TComponent* AOwner) : TXPCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  SetDoubleBuffered(true);
  SetBounds(Left(), Top(), 100, 100);
}

void TCustomInstrumentSilkScreen::PaintSilkScreen(TBitmap* Bitmap, const TRect& Rect) {
  TColor C = Color();
  if (TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, true)) {
    const TRect R = RectOnPanel(this, Plate);
    TBitmap* Image = Plate->Image();
    // The corner may lie outside the image, for instance before the image is first built; the
    // control's own colour is used then. Otherwise the plate's pixel there is made 5 percent
    // brighter, so a channel of 100 becomes 105.
    if (R.Left >= 0 && R.Top >= 0 && R.Left < Image->Width() && R.Top < Image->Height())
      C = ScaleColorBrightness(TColor(Image->Canvas()->Pixels(R.Left, R.Top)), 1.05);
  }
  DrawFourBandGradient(Bitmap->Canvas(), Rect, C, 1, 1, 1, 1, 1, 0.25, 0.5, 0.75, false);
  AddBitmapNoise(Bitmap, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, 5);
}

void TCustomInstrumentSilkScreen::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  const TRect R = RectOnPanel(this, Panel);
  TBitmap* Image = Panel->Image();
  PaintSilkScreen(Image, R);
  // The strips lie across the edges, so the screen blends into the plate: a left edge at 50 is
  // smoothed from 47 to 52.
  SmoothRect32(Image, R.Left - 3, R.Top - 2, R.Left + 2, R.Bottom + 2, 5);
  SmoothRect32(Image, R.Left - 1, R.Top - 2, R.Right + 2, R.Top + 2, 5);
  SmoothRect32(Image, R.Left - 1, R.Bottom - 2, R.Right + 2, R.Bottom + 2, 5);
}

void TCustomInstrumentSilkScreen::Paint() {
  // Off a plate, inside a panel or when designing, no plate image shows the screen, so it is drawn
  // here.
  if (!GetParentInstrumentBackgroundPanel(this, false) || IsDesigning(this)) {
    auto B = NewBitmap32(Width(), Height());
    if (Width() <= 0 || Height() <= 0) return;
    PaintSilkScreen(B.get(), {0, 0, Width(), Height()});
    Canvas()->Draw(0, 0, B.get());
  } else {
    // The plate image already contains the screen, so copying the parent's background is enough to
    // show it.
    XPPaintParentBackground(this, Canvas()->Handle());
  }
}

// ---- Background plate

namespace {

void SetPartFont(TFont* F, const char* Name, Integer Size, TFontStyles Style, TColor Color) {
  F->SetName(Name);
  F->SetSize(Size);
  F->SetStyle(Style);
  F->SetColor(Color);
}

TInstrumentLabel* NewCaption(TCustomInstrumentBackgroundPanel* Plate, const char* Text, TRect B) {
  auto* L = new TInstrumentLabel(Plate);
  // Lets UpdateDisplays hide the part in the designer too, where controls otherwise stay visible
  // regardless of Visible.
  L->SetControlStyle(L->ControlStyle() + TControlStyle{csNoDesignVisible});
  // Comes before the caption is set, because a text change with AutoSize on would resize the label
  // and lose B.
  L->SetAutoSize(false);
  L->SetAlignment(taRightJustify);
  L->SetTransparent(true);
  L->SetParentFont(false);
  SetPartFont(L->Font(), "Arial", 7, TFontStyles{fsBold, fsItalic}, clWhite);
  L->SetBoundsRect(B);
  L->SetCaption(Text);
  L->SetParent(Plate);
  return L;
}

TCustomInstrumentPanel* NewDisplay(TCustomInstrumentBackgroundPanel* Plate, TRect B) {
  auto* D = new TCustomInstrumentPanel(Plate);
  D->SetControlStyle(D->ControlStyle() + TControlStyle{csNoDesignVisible});
  // Outside loading this also clears FParentDisplayStyle, so the display stays red when the
  // plate's style changes.
  D->SetDisplayStyle(dsRedLed);
  D->SetBoundsRect(B);
  D->SetParent(Plate);
  return D;
}

TLabel* NewText(TCustomInstrumentPanel* Display, TRect B) {
  // Takes the display's owner, which is the plate, so the plate frees the text together with its
  // other parts.
  auto* L = new TLabel(Display->Owner());
  L->SetControlStyle(L->ControlStyle() + TControlStyle{csNoDesignVisible});
  L->SetAutoSize(false);
  L->SetAlignment(taLeftJustify);
  L->SetTransparent(true);
  L->SetParentFont(false);
  SetPartFont(L->Font(), "Arial", 8, {}, 0x0000E6);
  L->SetBoundsRect(B);
  L->SetParent(Display);
  return L;
}

}  // namespace

TCustomInstrumentBackgroundPanel::TCustomInstrumentBackgroundPanel(TComponent* AOwner) : TXPCustomExtPanel(AOwner) {
  SetBounds(Left(), Top(), 724, 50);
  SetKind(epkBitmap);
  SetTransparent(false);
  Bitmap()->SetPixelFormat(pf32bit);
  SetDoubleBuffered(true);
  FCoreCaption = NewCaption(this, "CORE", Bounds(120, 7, 30, 13));
  FJtagCaption = NewCaption(this, "JTAG", Bounds(32, 7, 40, 13));
  // On the initial 724 x 50 plate the title starts at 414, 30 and ends 50 pixels before the right
  // edge; the anchors keep these distances when the plate is resized.
  FTitleLabel = NewCaption(this, "Instrument Title", Bounds(Width() - 310, Height() - 20, 260, 14));
  FTitleLabel->SetAnchors({akRight, akBottom});
  FCoreDisplay = NewDisplay(this, Bounds(155, 6, 500, 14));
  FJtagDisplay = NewDisplay(this, Bounds(75, 6, 35, 14));
  FCoreText = NewText(FCoreDisplay, Bounds(5, 0, 480, 13));
  FJtagText = NewText(FJtagDisplay, Bounds(5, 0, 35, 13));
  FPrimaryLamp = new TInstrumentCheckBox(this);
  FPrimaryLamp->SetControlStyle(FPrimaryLamp->ControlStyle() + TControlStyle{csNoDesignVisible});
  FPrimaryLamp->SetBounds(660, 8, 13, 13);
  // The lamp just reports the Primary state, so clicks must not toggle it; UpdateDisplays sets it.
  FPrimaryLamp->SetEnabled(false);
  FPrimaryLamp->SetParent(this);
  FStyle = ipsMidGray;
  FBackgroundColor = GetPanelBackgroundColor(FStyle);
  // Needs the displays, captions, texts and lamp created above, as it uses their pointers without
  // a test. The property setters rely on them too.
  UpdateDisplays();
  UpdateChildControls();
}

TCustomInstrumentBackgroundPanel::~TCustomInstrumentBackgroundPanel() = default;

// Copies the plate's state into its parts and can be called repeatedly. It does not ask for a new
// plate image itself; ShowChanged does that where visibility changes.
void TCustomInstrumentBackgroundPanel::UpdateDisplays() {
  FCoreText->SetCaption(FCoreName);
  FJtagText->SetCaption(GetJtagText());
  for (TLabel* T : {FCoreText, FJtagText}) {
    T->Font()->SetStyle(FPrimary ? TFontStyles{fsBold} : TFontStyles{});
    T->Font()->SetColor(FPrimary ? 0x1018FF : 0x0000E6);
  }
  FPrimaryLamp->SetChecked(FPrimary);
  FCoreDisplay->SetVisible(FShowCoreName);
  FCoreCaption->SetVisible(FShowCoreName);
  FPrimaryLamp->SetVisible(FShowCoreName);
  FJtagDisplay->SetVisible(FShowJTAG);
  FJtagCaption->SetVisible(FShowJTAG);
  FTitleLabel->SetVisible(FShowTitle);
}

void TCustomInstrumentBackgroundPanel::SetStyle(TInstrumentPanelStyle Value) {
  // There is no early return for an equal value, so setting the same style again sends it once
  // more to the children.
  FStyle = Value;
  FBackgroundColor = GetPanelBackgroundColor(Value);
  UpdateChildControls();
}

void TCustomInstrumentBackgroundPanel::SetTitle(const AnsiString& Value) {
  FTitle = Value;
  // The title is printed into the plate image, and the label's handler for text changes marks that
  // image for rebuilding.
  FTitleLabel->SetCaption(Value);
  FTitleLabel->Invalidate();
}

void TCustomInstrumentBackgroundPanel::SetCoreName(const AnsiString& Value) {
  FCoreName = Value;
  // This text sits in a display that paints itself, so the plate image can stay as it is.
  FCoreText->SetCaption(Value);
}

void TCustomInstrumentBackgroundPanel::SetJtagID(Integer Value) {
  FJtagID = Value;
  FJtagText->SetCaption(GetJtagText());
}

void TCustomInstrumentBackgroundPanel::SetPortID(Integer Value) {
  FPortID = Value;
  FJtagText->SetCaption(GetJtagText());
}

void TCustomInstrumentBackgroundPanel::SetPrimary(bool Value) {
  if (FPrimary == Value) return;
  FPrimary = Value;
  UpdateDisplays();
  // The displays pass the Primary state on when they draw their background, so they need
  // repainting along with their texts.
  FCoreDisplay->Invalidate();
  FJtagDisplay->Invalidate();
}

void TCustomInstrumentBackgroundPanel::ShowChanged() {
  UpdateDisplays();
  // Hidden controls are left out when the image is built, so showing or hiding a caption needs a
  // new image and not just a repaint. Grooves and holes are part of the image as well.
  UpdateBackgroundImage();
  Invalidate();
}

void TCustomInstrumentBackgroundPanel::SetShowCoreName(bool Value) {
  if (FShowCoreName == Value) return;
  FShowCoreName = Value;
  ShowChanged();
}

void TCustomInstrumentBackgroundPanel::SetShowJTAG(bool Value) {
  if (FShowJTAG == Value) return;
  FShowJTAG = Value;
  ShowChanged();
}

void TCustomInstrumentBackgroundPanel::SetShowTitle(bool Value) {
  if (FShowTitle == Value) return;
  FShowTitle = Value;
  ShowChanged();
}

void TCustomInstrumentBackgroundPanel::SetShowGrooves(bool Value) {
  if (FShowGrooves == Value) return;
  FShowGrooves = Value;
  ShowChanged();
}

void TCustomInstrumentBackgroundPanel::SetShowMountingHoles(bool Value) {
  if (FShowMountingHoles == Value) return;
  FShowMountingHoles = Value;
  ShowChanged();
}

AnsiString TCustomInstrumentBackgroundPanel::GetJtagText() const {
  AnsiString S = std::to_string(FJtagID);
  // A negative port is left out: ID 2 gives "2" without a port and "1/2" with port 1.
  if (FPortID >= 0) S = std::to_string(FPortID) + "/" + S;
  return S;
}

void TCustomInstrumentBackgroundPanel::UpdateBackgroundImage() {
  if (ComponentState().Contains(csLoading)) return;
  // The image is only marked here and built in the next Paint, so several changes in a row cost
  // one build.
  FImageValid = false;
  Invalidate();
}

void TCustomInstrumentBackgroundPanel::UpdateChildControls() {
  SendPanelStyle(this);
  UpdateBackgroundImage();
  Invalidate();
}

// Starts at the plate and goes through the whole tree, passing through controls that do not take
// the style themselves. Panels that follow the plate turn it into a display style for their
// children.
void TCustomInstrumentBackgroundPanel::SendPanelStyle(TControl* Control) {
  Control->Invalidate();
  if (auto* D = InstrumentIntf<IDependsOnPanelStyle>(Control)) D->UpdateFromPanelStyle(FStyle);
  if (auto* W = dynamic_cast<TWinControl*>(Control))
    for (Integer I = 0; I < W->ControlCount(); ++I) SendPanelStyle(W->Controls(I));
}

void TCustomInstrumentBackgroundPanel::PaintMotionBlurredControls(TControl* Control) {
  // A hidden control hides its whole subtree from the image. Each control prints before its
  // children, so these appear on top of it.
  if (!Control->Visible()) return;
  if (auto* P = InstrumentIntf<IMotionBlurredPaint>(Control)) P->PaintOnPanel(this);
  if (auto* W = dynamic_cast<TWinControl*>(Control))
    for (Integer I = 0; I < W->ControlCount(); ++I) PaintMotionBlurredControls(W->Controls(I));
}

// Walks the tree in the same way for the controls that are printed last, over noise and grooves.
void TCustomInstrumentBackgroundPanel::PaintStandardControls(TControl* Control) {
  if (!Control->Visible()) return;
  if (auto* P = InstrumentIntf<IStandardPaint>(Control)) P->PaintOnPanel(this);
  if (auto* W = dynamic_cast<TWinControl*>(Control))
    for (Integer I = 0; I < W->ControlCount(); ++I) PaintStandardControls(W->Controls(I));
}

void TCustomInstrumentBackgroundPanel::DrawMountingHole(Integer X, Integer Y) {
  TBitmap* Hole = InstrumentMountingHole();
  const Integer W = Hole->Width(), H = Hole->Height();
  // X and Y are the centre of the hole: at X = 11 a 15 wide bitmap starts at column 4, and the
  // smoothing covers 2 pixels more on either side, from 2 to 20.
  TransparentBlit(Image()->Canvas()->Handle(), X - W / 2, Y - H / 2, W, H, Hole->Canvas()->Handle(), 0, 0,
                  Hole->TransparentColor());
  SmoothRect32(Image(), X - W / 2 - 2, Y - H / 2 - 2, X + W / 2 + 2, Y + H / 2 + 2, 20);
}

void TCustomInstrumentBackgroundPanel::PaintBackgroundImage() {
  TBitmap* B = Image();
  // The image is drawn inside a paint: its change must not invalidate the panel again.
  TNotifyEvent Changed = B->OnChange;
  B->OnChange = nullptr;
  // Puts the handler back on every way out, including the early return for an empty plate and an
  // exception.
  TScopeExit Restore([&] { B->OnChange = Changed; });
  const Integer W = Width(), H = Height();
  SizeBitmap32(B, W, H);
  // Set before the controls print, so a change they signal during the build clears it again and
  // leads to another build.
  FImageValid = true;
  ++FImageBuilds;
  if (W <= 0 || H <= 0) return;
  TCanvas* C = B->Canvas();
  const TColor Dark = ScaleColorBrightness(FBackgroundColor, 0.8);
  // For a width of 724 the split is at 507: the left part shades from the plate colour to Dark,
  // and the rest stays Dark.
  const Integer Split = Integer(std::lround(W * 0.7));
  DrawLinearGradient(C, {0, 0, Split, H}, FBackgroundColor, Dark, true);
  DrawLinearGradient(C, {Split, 0, W, H}, Dark, Dark, true);
  if (FShowMountingHoles) {
    DrawMountingHole(11, 10);
    DrawMountingHole(W - 12, 10);
    DrawMountingHole(11, H - 10);
    DrawMountingHole(W - 12, H - 10);
  }
  const bool Designing = IsDesigning(this);
  // These controls print before the noise, so the streaks run over them as over the plate itself.
  // When designing, controls draw themselves and are not printed.
  if (!Designing) PaintMotionBlurredControls(this);
  AddStreakNoise(B, 10, 20, 0.002);
  if (FShowGrooves) {
    // The grooves mirror each other: on a 724 wide plate they are at columns 38 and 685. A
    // darkened, a black and a lightened column make one groove; the left one uses 0.63, 0 and
    // 1.17.
    for (auto [X, F] : {std::pair<Integer, double>{38, 0.9}, {W - 39, 1.0}}) {
      ShadeBitmapColumn(B, X - 1, 0, H, 0.7 * F);
      ShadeBitmapColumn(B, X, 0, H, 0);
      ShadeBitmapColumn(B, X + 1, 0, H, 1.3 * F);
    }
  }
  // Comes last, so neither noise nor grooves touch these controls.
  if (!Designing) PaintStandardControls(this);
}

void TCustomInstrumentBackgroundPanel::Paint() {
  // The size test also catches a resize during loading, when UpdateBackgroundImage returns without
  // marking the image. The base then draws the finished bitmap.
  if (!FImageValid || Image()->Width() != Width() || Image()->Height() != Height()) PaintBackgroundImage();
  TXPCustomExtPanel::Paint();
}

void TCustomInstrumentBackgroundPanel::Loaded() {
  TXPCustomExtPanel::Loaded();
  // The plate's height is final only now, so the title is placed 20 pixels above the bottom again.
  FTitleLabel->SetTop(Height() - 20);
  // Cleared directly, as requests made during loading were ignored.
  FImageValid = false;
  FBackgroundColor = GetPanelBackgroundColor(FStyle);
  UpdateDisplays();
  // Children added after the style was read have not received it yet, so it is sent to them here.
  UpdateChildControls();
}

void TCustomInstrumentBackgroundPanel::WMSize(TMessage& Message) {
  InheritedMessage(TCustomInstrumentBackgroundPanel::StaticClass(), &Message);
  // Gradient split, right-hand holes and right groove depend on the size, so the image cannot be
  // kept after a resize.
  UpdateBackgroundImage();
}

}  // namespace qw
