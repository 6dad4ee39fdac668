// LED check boxes, radio buttons, radio groups and their lamp images.
#include "instruments/InstrumentChecks.h"

#include <algorithm>
#include <cstdlib>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "instruments/InstrumentArt.h"
#include "controls/AlphaImage.h"
#include "controls/BitmapUtils.h"
#include "controls/Utils.h"

namespace qw {


// Draws LED check boxes, radio buttons and radio groups as a lamp with a caption, and registers
// their properties and messages. A state change runs through SetChecked, which stores the value,
// calls the virtual Changed and then fires OnClick; radio buttons use Changed to switch their
// siblings off. A radio group keeps one owned button per item and hears of lamp changes through
// each button's OnClick, which leads to ButtonClick. Painting takes the lamp from a shared image
// cache that is built on first use and kept until FreeCheckBitmaps.
QW_PUBLISHED(TCustomInstrumentCheckBox, "InstrumentChecks",
             Property("Alignment", &TCustomInstrumentCheckBox::Alignment, &TCustomInstrumentCheckBox::SetAlignment)
                 .Default(taRightJustify)
                 .Unpublished(),
             Property("Checked", &TCustomInstrumentCheckBox::Checked, &TCustomInstrumentCheckBox::SetChecked)
                 .Default(false)
                 .Unpublished(),
             Property("GlyphStyle", &TCustomInstrumentCheckBox::GlyphStyle, &TCustomInstrumentCheckBox::SetGlyphStyle)
                 .Default(icsRed)
                 .Unpublished(),
             Property("ReadOnly", &TCustomInstrumentCheckBox::ReadOnly, &TCustomInstrumentCheckBox::SetReadOnly)
                 .Default(false)
                 .Unpublished(),
             Message(CM_TEXTCHANGED, &TCustomInstrumentCheckBox::CMTextChanged))
QW_PUBLISHED(TInstrumentCheckBox, "InstrumentChecks", QW_CHECK_PROPS)
QW_PUBLISHED(TCustomInstrumentRadioButton, "InstrumentChecks",
             Property("GroupIndex", &TCustomInstrumentRadioButton::GroupIndex,
                      &TCustomInstrumentRadioButton::SetGroupIndex)
                 .NoDefault()
                 .Unpublished())
QW_PUBLISHED(TInstrumentRadioButton, "InstrumentChecks", QW_CHECK_PROPS, Property("GroupIndex"))
QW_CLASS_IMPL(TInstrumentGroupButton, "InstrumentChecks")
QW_PUBLISHED(
    TCustomInstrumentRadioGroup, "InstrumentChecks",
    Property("Items", &TCustomInstrumentRadioGroup::Items, &TCustomInstrumentRadioGroup::SetItems).Unpublished(),
    Property("ItemIndex", &TCustomInstrumentRadioGroup::ItemIndex, &TCustomInstrumentRadioGroup::SetItemIndex)
        .Default(-1)
        .Unpublished(),
    Property("GlyphStyle", &TCustomInstrumentRadioGroup::GlyphStyle, &TCustomInstrumentRadioGroup::SetGlyphStyle)
        .Default(icsRed)
        .Unpublished(),
    Property("LEDClickAction", &TCustomInstrumentRadioGroup::LEDClickAction,
             &TCustomInstrumentRadioGroup::SetLEDClickAction)
        .Default(lcaRadioButton)
        .Unpublished(),
    Property("Background", &TCustomInstrumentRadioGroup::Background, &TCustomInstrumentRadioGroup::SetBackground)
        .Default(true)
        .Unpublished(),
    Message(CM_ENABLEDCHANGED, &TCustomInstrumentRadioGroup::CMEnabledChanged),
    Message(CM_FONTCHANGED, &TCustomInstrumentRadioGroup::CMFontChanged),
    Message(WM_SIZE, &TCustomInstrumentRadioGroup::WMSize))
QW_PUBLISHED(TInstrumentRadioGroup, "InstrumentChecks", QW_RADIO_GROUP_PROPS)

// ---- Lamp images

namespace {

// The place of a name in this table is the numeric value of its TInstrumentCheckStyle. Images and
// GetInstrumentCheckBitmap both index by that number, so a new style needs its entry at the
// matching position.
constexpr const char* cCheckResources[] = {
    "INSTRUMENT_CHECK_MIXED",       "INSTRUMENT_CHECK_RED",         "INSTRUMENT_CHECK_GREEN",
    "INSTRUMENT_CHECK_BUTTON",      "INSTRUMENT_CHECK_RECT_AMBER",  "INSTRUMENT_CHECK_RECT_BLUE",
    "INSTRUMENT_CHECK_RECT_GREEN",  "INSTRUMENT_CHECK_RECT_PURPLE", "INSTRUMENT_CHECK_RECT_RED",
    "INSTRUMENT_CHECK_RECT_YELLOW", "INSTRUMENT_CHECK_ORANGE",      "INSTRUMENT_CHECK_BLUE",
    "INSTRUMENT_CHECK_PURPLE",      "INSTRUMENT_CHECK_YELLOW",      "INSTRUMENT_CHECK_WHITE"};

// ByPanel holds the button lamp once per plate style, because only that lamp takes on the plate's
// hue. Its size of 13 must agree with the loop in Images and the range test in
// GetInstrumentCheckBitmap.
struct TCheckImages {
  std::unique_ptr<TAlphaBitmap> ByStyle[std::size(cCheckResources)];
  std::unique_ptr<TAlphaBitmap> ByPanel[13];
};
std::unique_ptr<TCheckImages> GImages;

// The range test relies on the icsRect styles lying next to one another in the enumeration.
bool IsBitmapStyle(Integer S) { return S == icsButton || (S >= icsRectAmber && S <= icsRectYellow); }

/// A bitmap lamp: made 32-bit, optionally recoloured, keyed on its bottom-left colour and
/// premultiplied.
std::unique_ptr<TAlphaBitmap> BitmapLamp(const char* Name, const TInstrumentPanelStyle* Recolor) {
  TBitmap B;
  B.LoadFromResourceName(0, Name);
  // The 32-bit format has to be set before recolouring, since RecolorToPanelHue reads each row as
  // whole DWORD pixels.
  B.SetPixelFormat(pf32bit);
  B.SetTransparent(false);
  if (Recolor) RecolorToPanelHue(&B, *Recolor);
  auto A = std::make_unique<TAlphaBitmap>();
  A->Assign(&B);
  // Premultiplying comes last: once the colours are scaled by alpha, a change of hue would start
  // from darkened values.
  PremultiplyAlpha(A.get());
  return A;
}

TCheckImages& Images() {
  if (!GImages) {
    RegisterInstrumentArt();
    // The set is filled in a local and moved to GImages only when complete, so an exception during
    // loading leaves GImages null and the next call starts again.
    auto I = std::make_unique<TCheckImages>();
    for (Integer S = 0; S < Integer(std::size(cCheckResources)); ++S) {
      if (IsBitmapStyle(S)) {
        I->ByStyle[S] = BitmapLamp(cCheckResources[S], nullptr);
      } else {
        I->ByStyle[S] = std::make_unique<TAlphaBitmap>();
        LoadAlphaBitmapFromResource(I->ByStyle[S].get(), cCheckResources[S]);
      }
    }
    for (Integer P = 0; P < 13; ++P) {
      const auto Style = TInstrumentPanelStyle(P);
      I->ByPanel[P] = BitmapLamp("INSTRUMENT_CHECK_BUTTON", &Style);
    }
    GImages = std::move(I);
  }
  return *GImages;
}

}  // namespace

void RecolorToPanelHue(TBitmap* Bitmap, TInstrumentPanelStyle PanelStyle) {
  Byte H = 0, S = 0, L = 0;
  // Only H of the plate colour is used. Each pixel keeps its own saturation and lightness, which
  // preserves the shading of the lamp.
  ColorToHSL(GetPanelBackgroundColor(PanelStyle), H, S, L);
  for (Integer Y = 0; Y < Bitmap->Height(); ++Y) {
    DWORD* R = Row32(Bitmap, Y);
    for (Integer X = 0; X < Bitmap->Width(); ++X) {
      const DWORD P = R[X];
      Byte PH = 0, PS = 0, PL = 0;
      // The DWORD holds alpha, red, green and blue from the top byte down, while a TColor has red
      // in its lowest byte, so the channels are taken apart and reassembled. A pixel 0x80102030
      // goes in as red 0x10, green 0x20 and blue 0x30, and its alpha 0x80 is put back unchanged.
      ColorToHSL(RGB(Byte(P >> 16), Byte(P >> 8), Byte(P)), PH, PS, PL);
      const TColor C = HSLToColor(H, PS, PL);
      R[X] = (P & 0xFF000000u) | DWORD(GetRValue(C)) << 16 | DWORD(GetGValue(C)) << 8 | GetBValue(C);
    }
  }
}

TAlphaBitmap* GetInstrumentCheckBitmap(TInstrumentCheckStyle Style, TInstrumentPanelStyle PanelStyle) {
  TCheckImages& I = Images();
  // A plate style from 13 up falls back to ipsDarkGray and a lamp style past the table to icsRed.
  // The cache keeps ownership, so callers must not delete the result.
  if (Style == icsButton) return I.ByPanel[PanelStyle < 13 ? PanelStyle : ipsDarkGray].get();
  return I.ByStyle[Style < std::size(cCheckResources) ? Style : icsRed].get();
}

// Pointers handed out earlier dangle after this; a later request builds the cache anew.
void FreeCheckBitmaps() { GImages.reset(); }

// ---- Check box

TCustomInstrumentCheckBox::TCustomInstrumentCheckBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Without csDoubleClicks the second press of a quick pair arrives as an ordinary click, so rapid
  // clicking toggles each time.
  FControlStyle.Exclude(csDoubleClicks);
  SetParentFont(false);
  Font()->SetName("Arial Black");
  Font()->SetSize(7);
  Font()->SetStyle({});
  Font()->SetColor(clWhite);
  SetBounds(Left(), Top(), 150, 17);
}

void TCustomInstrumentCheckBox::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomInstrumentCheckBox::SetChecked(bool Value) {
  // A handler that sets Checked again during the change is turned away here, which stops endless
  // recursion. The scope guard clears FChanging even when a handler throws.
  if (FChanging || FChecked == Value) return;
  FChanging = true;
  TScopeExit Done([this] { FChanging = false; });
  FChecked = Value;
  // Changed runs before DoClick, so a radio button's siblings are already off when its own OnClick
  // handler looks at them.
  Changed();
  DoClick();
  Invalidate();
}

void TCustomInstrumentCheckBox::SetGlyphStyle(TInstrumentCheckStyle Value) {
  if (FGlyphStyle == Value) return;
  UpdateParentBackgroundPanel(this);
  FGlyphStyle = Value;
  Invalidate();
}

void TCustomInstrumentCheckBox::Click() {
  // The inherited Click is not called, because SetChecked already fires OnClick through DoClick. A
  // click on a read-only box therefore fires nothing, while code can still call SetChecked.
  if (!FReadOnly) SetChecked(!FChecked);
}

void TCustomInstrumentCheckBox::CMTextChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentCheckBox::StaticClass(), &Message);
  Invalidate();
}

// There is no style to store: both paint paths read it from the plate each time.
void TCustomInstrumentCheckBox::UpdateFromPanelStyle(TInstrumentPanelStyle) { Invalidate(); }

// Only the top left corner of Rect counts; the size comes from the control itself. That lets the
// same code draw on the control's own canvas and at its place in the plate image.
void TCustomInstrumentCheckBox::PaintCheck(TCanvas* Canvas, const TRect& Rect, TInstrumentPanelStyle PanelStyle) {
  TAlphaBitmap* Image = GetInstrumentCheckBitmap(FGlyphStyle, PanelStyle);
  // F is the width of one of the two frames. With a 32 by 16 image in a control of 150 by 17, F is
  // 16: the checked frame starts at source x 16, a lamp on the right lands at 150 - 16 - 1 = 133,
  // and the caption beside a left lamp runs from 19 to 148.
  const Integer F = Image->Width() / 2, H = Image->Height();
  const bool LampLeft = FAlignment != taLeftJustify;
  if (F > 0) {
    const Integer X = LampLeft ? Rect.Left : Rect.Left + Width() - F - 1;
    AlphaBlendDC(Canvas->Handle(), X, Rect.Top + (Height() - H) / 2, F, H, Image->Canvas()->Handle(),
                 F * Integer(FChecked), 0, 255, true);
  }
  TRect Text = LampLeft ? TRect(F + 3, 1, Width() - 2, Height() - 2) : TRect(1, 1, Width() - F - 3, Height() - 2);
  Text.Offset(Rect.Left, Rect.Top);
  TColor C = Font()->Color();
  if (!Enabled()) C = GetThemeDrawMode() != tdmClassic ? XPGrayTextColor : clGrayText;
  DrawCaption(Canvas, Text, Utf8ToWide(Caption()), Font(), C, taLeftJustify, tlCenter,
              TXPDrawCaptionFlags{dcfSmoothText}, epNone);
}

void TCustomInstrumentCheckBox::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  TRect R = RectOnPanel(this, Panel);
  PaintCheck(Panel->Image()->Canvas(), R, Panel->Style());
  // The smoothing has to follow PaintCheck, as it works on the pixels just drawn, and it reaches
  // one pixel beyond the control on each side.
  SmoothRect32(Panel->Image(), R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1, 10);
}

void TCustomInstrumentCheckBox::Paint() {
  TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, true);
  PaintCheck(Canvas(), ClientRect(), Plate ? Plate->Style() : ipsDarkGray);
}

// ---- Radio button

TCustomInstrumentRadioButton::TCustomInstrumentRadioButton(TComponent* AOwner) : TCustomInstrumentCheckBox(AOwner) {
  SetWidth(200);
}

void TCustomInstrumentRadioButton::Changed() {
  TCustomInstrumentCheckBox::Changed();
  // While loading, siblings may not have their state or group index yet, so the exclusion waits
  // for Loaded.
  if (FChecked && !ComponentState().Contains(csLoading)) TurnSiblingsOff();
}

void TCustomInstrumentRadioButton::Click() {
  // Clicking a lit button fires no OnClick, since SetChecked returns on an equal value.
  if (!ReadOnly()) SetChecked(true);
}

void TCustomInstrumentRadioButton::TurnSiblingsOff() {
  TWinControl* P = Parent();
  if (!P) return;
  // A sibling switched off here runs its own Changed and OnClick, but with FChecked false it does
  // not walk the siblings in turn.
  for (Integer I = 0; I < P->ControlCount(); ++I)
    if (auto* B = dynamic_cast<TCustomInstrumentRadioButton*>(P->Controls(I));
        B && B != this && B->FGroupIndex == FGroupIndex)
      B->SetChecked(false);
}

void TCustomInstrumentRadioButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // Entering the new group unlit keeps it from having two lit buttons. During loading the stored
  // state must survive.
  if (!ComponentState().Contains(csLoading)) SetChecked(false);
}

void TCustomInstrumentRadioButton::Loaded() {
  TCustomInstrumentCheckBox::Loaded();
  // The inherited Loaded has cleared csLoading, so Changed now reaches TurnSiblingsOff. If two
  // buttons of a group were stored as checked, the one whose Loaded runs first stays lit.
  Changed();
}

// ---- Group button

TInstrumentGroupButton::TInstrumentGroupButton(TCustomInstrumentRadioGroup* Group)
    : TCustomInstrumentRadioButton(Group), FGroup(Group) {
  // Hidden before it gets a parent, the button does not show until ArrangeButtons has given it
  // bounds.
  SetVisible(false);
  SetParent(Group);
  // The button enters itself in FButtons here and removes itself in its destructor, so
  // SetButtonCount only has to create and delete.
  Group->FButtons.push_back(this);
  SetEnabled(Group->Enabled());
  SetColor(Group->Color());
  OnClick = TNotifyEvent(&TCustomInstrumentRadioGroup::ButtonClick, Group);
  SetGlyphStyle(Group->GlyphStyle());
  // This needs the parent set above, because the search for the surrounding panel starts from the
  // button.
  UpdateFromDisplayStyle(Group->DisplayStyle());
}

TInstrumentGroupButton::~TInstrumentGroupButton() {
  if (FGroup) std::erase(FGroup->FButtons, this);
}

void TInstrumentGroupButton::Click() {
  switch (FGroup->LEDClickAction()) {
    case lcaToggle: SetChecked(!Checked()); break;
    case lcaRadioButton: SetChecked(true); break;
    case lcaNone: break;
  }
}

void TInstrumentGroupButton::TurnSiblingsOff() {
  // In the other modes lamps are independent, so with lcaToggle several may be lit at once.
  if (FGroup->LEDClickAction() == lcaRadioButton) TCustomInstrumentRadioButton::TurnSiblingsOff();
}

void TInstrumentGroupButton::UpdateFromDisplayStyle(TDisplayStyle Style) {
  auto* Group = dynamic_cast<TCustomInstrumentRadioGroup*>(GetParentInstrumentPanel(this));
  Font()->SetColor(Group && Group->Background() ? GetLabelOnPanelFontColor(Style) : clWhite);
}

// ---- Radio group

TCustomInstrumentRadioGroup::TCustomInstrumentRadioGroup(TComponent* AOwner)
    : TCustomInstrumentPanel(AOwner), FItems(std::make_unique<TStringList>()) {
  FControlStyle.Exclude(csAcceptsControls);
  FItems->OnChange = TNotifyEvent(&TCustomInstrumentRadioGroup::ItemsChange, this);
}

// The buttons must go while FButtons still exists, because each one erases itself from that vector
// as it is destroyed.
TCustomInstrumentRadioGroup::~TCustomInstrumentRadioGroup() {
  while (!FButtons.empty()) delete FButtons.back();
  FItems->OnChange = nullptr;
}

TStrings* TCustomInstrumentRadioGroup::Items() const { return FItems.get(); }

void TCustomInstrumentRadioGroup::SetItems(TStrings* Value) {
  FItems->Assign(Value);
  // ItemsChange returns early during loading, so this call is what creates the buttons then.
  UpdateButtons();
}

void TCustomInstrumentRadioGroup::ItemsChange(TObject*) {
  if (IsLoadingOrReading(this)) return;
  // With index 4 and only three items left the index becomes 2; an emptied list gives -1.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateButtons();
}

void TCustomInstrumentRadioGroup::SetButtonCount(Integer Count) {
  while (ButtonCount() < Count) new TInstrumentGroupButton(this);
  while (ButtonCount() > Count) delete FButtons.back();
}

void TCustomInstrumentRadioGroup::UpdateButtons() {
  SetButtonCount(FItems->Count());
  for (Integer I = 0; I < ButtonCount(); ++I) FButtons[size_t(I)]->SetCaption(FItems->Strings(I));
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
    // Lighting the stored item is not a user's choice: while FUpdating is set, ButtonClick ignores
    // the OnClick of this button and of siblings it switches off.
    FUpdating = true;
    TScopeExit Done([this] { FUpdating = false; });
    FButtons[size_t(FItemIndex)]->SetChecked(true);
  }
  ArrangeButtons();
  Invalidate();
}

void TCustomInstrumentRadioGroup::ArrangeButtons() {
  if (IsLoadingOrReading(this) || FButtons.empty()) return;
  // A font height may be negative, hence abs. With H at 16 the buttons start at 8, 26 and 44,
  // leaving two pixels between rows.
  const Integer H = std::max(std::abs(Font()->Height()), GetInstrumentCheckBitmap(FGlyphStyle, ipsDarkGray)->Height());
  for (Integer I = 0; I < ButtonCount(); ++I) {
    FButtons[size_t(I)]->SetBounds(8, 8 + I * (H + 2), Width() - 16, H);
    FButtons[size_t(I)]->SetVisible(true);
  }
}

void TCustomInstrumentRadioGroup::SetItemIndex(Integer Value) {
  // The buttons may not exist yet, so the raw value is kept and UpdateButtons applies it from
  // Loaded.
  if (IsLoadingOrReading(this)) {
    FItemIndex = Value;
    return;
  }
  // With three buttons 7 becomes 2 and -5 becomes -1; without buttons the result is -1.
  Value = std::clamp(Value, -1, ButtonCount() - 1);
  if (Value == FItemIndex) return;
  // Unlighting the old button runs ButtonClick, which writes the old index back to FItemIndex. The
  // new index must therefore be stored after this line.
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) FButtons[size_t(FItemIndex)]->SetChecked(false);
  FItemIndex = Value;
  if (FItemIndex >= 0) FButtons[size_t(FItemIndex)]->SetChecked(true);
}

void TCustomInstrumentRadioGroup::SetGlyphStyle(TInstrumentCheckStyle Value) {
  if (FGlyphStyle == Value) return;
  FGlyphStyle = Value;
  for (TInstrumentGroupButton* B : FButtons) B->SetGlyphStyle(Value);
  ArrangeButtons();
}

void TCustomInstrumentRadioGroup::SetBackground(bool Value) {
  if (FBackground == Value) return;
  FBackground = Value;
  // Caption colours depend on Background, so FBackground has to be set before the buttons are
  // updated.
  for (TInstrumentGroupButton* B : FButtons) B->UpdateFromDisplayStyle(DisplayStyle());
  Invalidate();
  UpdateParentBackgroundPanel(this);
}

void TCustomInstrumentRadioGroup::ButtonClick(TObject* Sender) {
  if (FUpdating) return;
  auto It = std::find(FButtons.begin(), FButtons.end(), Sender);
  if (It == FButtons.end()) return;
  // The index is stored before Changed and Click, so handlers read the new ItemIndex. When one
  // lamp replaces another, the sibling going off reports first and the newly lit one last, which
  // leaves the index on the lit one. In toggle mode a lamp switched off is recorded too.
  FItemIndex = Integer(It - FButtons.begin());
  Changed();
  Click();
}

void TCustomInstrumentRadioGroup::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentRadioGroup::StaticClass(), &Message);
  for (TInstrumentGroupButton* B : FButtons) B->SetEnabled(Enabled());
}

void TCustomInstrumentRadioGroup::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentRadioGroup::StaticClass(), &Message);
  if (!ControlState().Contains(csCreating)) ArrangeButtons();
}

void TCustomInstrumentRadioGroup::WMSize(TMessage& Message) {
  InheritedMessage(TCustomInstrumentRadioGroup::StaticClass(), &Message);
  ArrangeButtons();
}

void TCustomInstrumentRadioGroup::Loaded() {
  TCustomInstrumentPanel::Loaded();
  // The inherited call comes first, since ArrangeButtons does nothing while the group still counts
  // as loading.
  UpdateButtons();
}

void TCustomInstrumentRadioGroup::Paint() {
  if (FBackground) TCustomInstrumentPanel::Paint();
  else XPPaintParentBackground(this, Canvas()->Handle());
}

void TCustomInstrumentRadioGroup::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  // Without a background of its own the group leaves the plate image untouched.
  if (FBackground) TCustomInstrumentPanel::PaintOnPanel(Panel);
}

}  // namespace qw
