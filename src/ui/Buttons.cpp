// Speed buttons and bitmap buttons: glyphs and their state images, the layout of glyph and
// caption, grouped buttons that stay down, and the standard kinds of bitmap buttons.
#include "ui/Buttons.h"

#include <algorithm>
#include <mutex>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "ui/ActnList.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "ui/Startup.h"

namespace qw {

// Works inward from Client, one pixel a ring: the optional dark frame, then BevelWidth bevel
// rings, then the face fill. A focused 75 by 25 face with BevelWidth 1 goes from (0, 0, 75, 25) to
// (1, 1, 74, 24) after the frame and returns (2, 2, 73, 23).
TRect DrawButtonFace(TCanvas* Canvas, const TRect& Client, Integer BevelWidth, TButtonStyle Style, bool IsRounded,
                     bool IsDown, bool IsFocused) {
  TRect R = Client;
  auto Shrink = [&R] { R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}; };
  if (IsFocused || (Style == bsWin31 && IsRounded)) {
    Canvas->Brush()->SetColor(clWindowFrame);
    Canvas->FrameRect(R);
    Shrink();
  }
  // Stops early once the rectangle is used up, so a wide bevel on a tiny button draws no crossed
  // lines; the result may then be empty.
  for (Integer I = 0; I < BevelWidth && !R.IsEmpty(); ++I) {
    Canvas->Pen()->SetColor(IsDown ? clBtnShadow : clBtnHighlight);
    // GDI lines leave out their end point. The light stroke therefore owns the bottom-left and
    // top-right corners, and the dark stroke starts one pixel below the top and ends one pixel
    // short of the left edge.
    Canvas->MoveTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right, R.Top);
    Canvas->Pen()->SetColor(IsDown ? clBtnFace : clBtnShadow);
    Canvas->MoveTo(R.Right - 1, R.Top + 1);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Bottom - 1);
    Shrink();
  }
  Canvas->Brush()->SetColor(clBtnFace);
  if (!R.IsEmpty()) Canvas->FillRect(R);
  return R;
}

// Each Default in the tables below repeats the initial value of the matching field, so change both
// together. GroupIndex is listed ahead of Down because SetDown turns true into false while the
// group is 0.
QW_CLASS_IMPL(TSpeedButtonActionLink, "Buttons")
QW_CLASS_IMPL(TBitBtnActionLink, "Buttons")
QW_PUBLISHED(TSpeedButton, "Buttons", Property("Action"), Property("Align"),
             Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false),
             Property("Anchors"), Property("Constraints"),
             Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0),
             Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false), Property("Caption"),
             Property("Enabled"), Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false),
             Property("Font"), Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph),
             Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft),
             Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1),
             Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),
             Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4),
             Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true),
             Property("Visible"), Event("OnClick"), Event("OnDblClick"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"),
             Message(CM_BUTTONPRESSED, &TSpeedButton::CMButtonPressed),
             Message(CM_DIALOGCHAR, &TSpeedButton::CMDialogChar),
             Message(CM_ENABLEDCHANGED, &TSpeedButton::CMEnabledChanged),
             Message(CM_TEXTCHANGED, &TSpeedButton::CMTextChanged), Message(CM_MOUSEENTER, &TSpeedButton::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TSpeedButton::CMMouseLeave))
QW_PUBLISHED(TBitBtn, "Buttons", Property("Cancel").Stored(&TBitBtn::IsCustom),
             Property("Caption").Stored(&TBitBtn::IsCustomCaption), Property("Default").Stored(&TBitBtn::IsCustom),
             Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph).Stored(&TBitBtn::IsCustom),
             Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom),
             Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft),
             Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1),
             Property("ModalResult").Stored(&TBitBtn::IsCustom),
             Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1),
             Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4),
             Property("Style", &TBitBtn::Style, &TBitBtn::SetStyle).Default(bsAutoDetect))

// ---- TButtonGlyph

TButtonGlyph::TButtonGlyph() : FGlyph(std::make_unique<TBitmap>()) {
  // Editing the bitmap in place also has to drop the cached state images, not just a call to
  // SetGlyph.
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

// Unhooked first, so that nothing the bitmap does while it is destroyed calls back into this
// object.
TButtonGlyph::~TButtonGlyph() { FGlyph->OnChange = nullptr; }

void TButtonGlyph::Invalidate() {
  // The cache is emptied before the owner is told, so a repaint started by OnChange cannot pick up
  // an old picture.
  for (auto& I : FImages) I.reset();
  if (OnChange) OnChange();
}

// Copies the content of Value into the glyph's own bitmap, with null emptying it, and then guesses
// the image count from the proportions.
void TButtonGlyph::SetGlyph(TGraphic* Value) {
  if (Value) FGlyph->Assign(Value);
  else FGlyph->Assign(nullptr);
  // A glyph whose width is a multiple of its height holds that many images.
  if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
    // A 64 by 16 bitmap gives 4 images and a 16 by 16 one gives 1. An 80 by 16 bitmap gives 5,
    // which is out of range, so the earlier count stays, as it does for a width that is no
    // multiple of the height.
    Integer N = FGlyph->Width() / FGlyph->Height();
    if (N >= 1 && N <= 4) FNumGlyphs = N;
  }
  // The assignment above may already have notified the owner, but with the old FNumGlyphs; the
  // images must be dropped again now that the count is settled.
  Invalidate();
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs Value) {
  // Keeps the count from 1 to 4; Size divides by it, so it must never become 0.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

TSize TButtonGlyph::Size() const {
  if (FGlyph->Empty()) return {0, 0};
  return {FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
}

// Builds the picture for a state on first use and keeps it in FImages until Invalidate. The caller
// borrows the pointer and must not hold it across a change of the glyph. An empty glyph gives
// null.
TBitmap* TButtonGlyph::Image(TButtonState State) {
  if (FGlyph->Empty()) return nullptr;
  auto& Slot = FImages[State];
  if (Slot) return Slot.get();
  TSize S = Size();
  // The bottom-left pixel of the whole strip sets the transparent colour for all its images, so
  // that corner must stay background.
  TColor Clear = FGlyph->Canvas()->Pixels(0, FGlyph->Height() - 1);
  Slot = std::make_unique<TBitmap>();
  Slot->SetSize(S.cx, S.cy);
  TCanvas* C = Slot->Canvas();
  // The order of TButtonState is the order of the images in the strip: up 0, disabled 1, down 2,
  // stay-down 3.
  Integer Index = State;
  // Missing images: stay-down shows the down image, down the up image; disabled is made.
  if (Index >= FNumGlyphs) Index = State == bsExclusive && FNumGlyphs > 2 ? 2 : State == bsDisabled ? -1 : 0;
  if (Index >= 0) {
    // Copies one cell of the strip: with 16-pixel images, index 2 takes columns 32 up to, but not
    // including, 48.
    C->CopyRect({0, 0, S.cx, S.cy}, FGlyph->Canvas(), {Index * S.cx, 0, (Index + 1) * S.cx, S.cy});
  } else {
    // The disabled look: the dark parts of the up image embossed in the button colours.
    C->Brush()->SetColor(Clear);
    C->FillRect({0, 0, S.cx, S.cy});
    TCanvas* G = FGlyph->Canvas();
    // The highlight goes first, one pixel right and down, and the shadow second, unshifted. The
    // shadow covers the overlap, leaving a light rim at the lower right.
    for (Integer Pass = 0; Pass < 2; ++Pass) {
      TColor Ink = Pass == 0 ? clBtnHighlight : clBtnShadow;
      Integer Shift = Pass == 0 ? 1 : 0;
      for (Integer Y = 0; Y < S.cy; ++Y)
        for (Integer X = 0; X < S.cx; ++X) {
          TColor P = G->Pixels(X, Y);
          if (P == Clear) continue;
          Integer RGB = ColorToRGB(P);
          // A weighted brightness from 0 to 255, red being the low byte. Pure red gives 255 * 30 /
          // 100 = 76 and is drawn; full yellow gives 255 * 89 / 100 = 226 and is left out, so
          // light parts vanish from the disabled look.
          Integer Lum = ((RGB & 0xFF) * 30 + ((RGB >> 8) & 0xFF) * 59 + ((RGB >> 16) & 0xFF) * 11) / 100;
          if (Lum < 192 && X + Shift < S.cx && Y + Shift < S.cy) C->SetPixels(X + Shift, Y + Shift, Ink);
        }
    }
  }
  Slot->SetTransparentColor(Clear);
  Slot->SetTransparent(true);
  return Slot.get();
}

// Measures the caption, places glyph and text relative to Client along the layout's axis, then
// shifts both by the corner of Client and by Offset. Nothing is painted until both positions are
// known.
void TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const AnsiString& Caption,
                        TButtonLayout Layout, Integer Margin, Integer Spacing, TButtonState State, bool Transparent,
                        bool Enabled, TColor TextColor, TRect* TextBounds) {
  (void)Transparent;
  TSize Glyph = Size();
  TSize Text{0, 0};
  TRect TextRect;
  if (!Caption.empty()) {
    // Starts with the client width and no height; tfCalcRect makes the call measure the text
    // instead of drawing it.
    TextRect = TRect(0, 0, Client.Width(), 0);
    AnsiString S = Caption;
    Canvas->TextRect(TextRect, S, {tfCalcRect, tfSingleLine, tfCenter, tfVerticalCenter});
    Text = {TextRect.Width(), TextRect.Height()};
  }
  TSize Area{Client.Width(), Client.Height()};
  bool Across = Layout == blGlyphLeft || Layout == blGlyphRight;
  TPoint GlyphPos, TextPos;
  // Across: both centred vertically; stacked: both centred horizontally.
  if (Across) {
    GlyphPos.Y = (Area.cy - Glyph.cy + 1) / 2;
    TextPos.Y = (Area.cy - Text.cy + 1) / 2;
  } else {
    GlyphPos.X = (Area.cx - Glyph.cx + 1) / 2;
    TextPos.X = (Area.cx - Text.cx + 1) / 2;
  }
  // With only one of the two present there is no gap to keep. This also replaces a Spacing of -1,
  // so a lone glyph with Margin -1 is centred rather than placed at a third.
  if (Text.cx == 0 || Glyph.cx == 0) Spacing = 0;
  Integer Along = Across ? Area.cx : Area.cy;
  Integer GlyphAlong = Across ? Glyph.cx : Glyph.cy, TextAlong = Across ? Text.cx : Text.cy;
  // Take a width of 75, a glyph of 18 and a text of 30. Spacing 4 gives a margin of (75 - 52 + 1)
  // / 2 = 12 and the text at 34. Spacing -1 gives (75 - 48) / 3 = 9 for margin and gap, with the
  // text at 36.
  if (Margin == -1) {
    if (Spacing == -1) {
      Margin = (Along - GlyphAlong - TextAlong) / 3;
      Spacing = Margin;
    } else {
      Margin = (Along - (GlyphAlong + Spacing + TextAlong) + 1) / 2;
    }
  } else if (Spacing == -1) {
    // A fixed margin with free spacing centres the text in what is left beside the glyph: for
    // width 75, margin 5, glyph 18 and text 30 the gap is (75 - 23 - 30) / 2 = 11.
    Spacing = (Along - (Margin + GlyphAlong) - TextAlong) / 2;
  }
  // Sets only the coordinate along the layout; the other one was centred above. Right and bottom
  // layouts measure Margin from the far edge and put the text before the glyph.
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      TextPos.X = GlyphPos.X + Glyph.cx + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.X = Area.cx - Margin - Glyph.cx;
      TextPos.X = GlyphPos.X - Spacing - Text.cx;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      TextPos.Y = GlyphPos.Y + Glyph.cy + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = Area.cy - Margin - Glyph.cy;
      TextPos.Y = GlyphPos.Y - Spacing - Text.cy;
      break;
  }
  GlyphPos = GlyphPos + TPoint(Client.Left + Offset.X, Client.Top + Offset.Y);
  TRect T(TextPos.X, TextPos.Y, TextPos.X + Text.cx, TextPos.Y + Text.cy);
  T.Offset(Client.Left + Offset.X, Client.Top + Offset.Y);
  // Enabled overrides State here, so a caller that passes just up or down, as TBitBtn does, still
  // gets the disabled picture.
  if (TBitmap* Image = this->Image(Enabled ? State : bsDisabled)) Canvas->Draw(GlyphPos.X, GlyphPos.Y, Image);
  if (!Caption.empty()) {
    // A clear brush keeps the text from painting a box over the face; the solid style is put back
    // for later drawing on the same canvas.
    Canvas->Brush()->SetStyle(bsClear);
    DrawControlText(Canvas->Handle(), Caption, T, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled, TextColor);
    Canvas->Brush()->SetStyle(bsSolid);
  }
  // Includes Offset, so a focus rectangle drawn from it moves with a pressed caption. An empty
  // caption gives a rectangle of no size.
  if (TextBounds) *TextBounds = T;
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TButtonGlyph>()) {
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FWidth = 23;
  FHeight = 22;
  // Glyph setters go straight to the TButtonGlyph, so this callback is what repaints the button
  // after them.
  FGlyph->OnChange = [this] { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  // Besides releasing rivals, the broadcast carries the new AllowAllUp to the rest of the group,
  // which copies it in CMButtonPressed.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

// Changes the stay-down state and tells the group when the button goes down. Without a group the
// button cannot stay down, so true is treated as false.
void TSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // The last button of a group stays down unless AllowAllUp.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value) {
    FState = bsExclusive;
  } else {
    FState = bsUp;
  }
  Invalidate();
  // FDown must already be set, since the receivers of the broadcast read it from the sender.
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(Integer Value) {
  // Here -1 asks for centring; anything lower is ignored and the old margin stays.
  if (Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  // Carries the group in WParam and the sender in LParam. The pointer is used by the receivers
  // during the broadcast.
  TMessage M{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
  FParent->Broadcast(M);
}

// Ignores other groups and the button's own message. It writes the fields directly instead of
// calling SetDown, which would refuse to release a button without AllowAllUp, and the setters
// would broadcast again.
void TSpeedButton::CMButtonPressed(TMessage& Message) {
  if (Integer(Message.WParam) != FGroupIndex) return;
  auto* Sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  if (!Sender || Sender == this) return;
  if (Sender->FDown && FDown) {
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
  FAllowAllUp = Sender->FAllowAllUp;
}

// Once loading is done, a button that is down announces itself to its group, and the look is made
// to agree with FDown whatever order the properties came in.
void TSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  if (FDown) UpdateExclusive();
  FState = FDown ? bsExclusive : bsUp;
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

// Starts a press. Other mouse buttons and a disabled control leave FDragging false, which makes
// MouseMove and MouseUp do nothing more. A button already staying down keeps its look.
void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled) return;
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

// During a press only the look follows the pointer: it rises when the pointer leaves and sinks
// when it returns. FDown does not change before MouseUp.
void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  TButtonState New = FDown ? bsExclusive : bsUp;
  if (X >= 0 && X < FWidth && Y >= 0 && Y < FHeight) New = FDown ? bsExclusive : bsDown;
  if (New != FState) {
    FState = New;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  FDragging = false;
  // The release counts as a click only inside the button; at 23 by 22 that is X from 0 to 22 and Y
  // from 0 to 21.
  bool DoClick = X >= 0 && X < FWidth && Y >= 0 && Y < FHeight;
  if (FGroupIndex == 0) {
    FState = bsUp;
    FMouseInControl = FMouseInControl && DoClick;
    Invalidate();
  } else if (DoClick) {
    // SetDown may refuse: the last down button of a group without AllowAllUp stays down. Click
    // still follows in that case.
    SetDown(!FDown);
    if (FDown) Invalidate();
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Comes last, so that a click handler sees the new Down and a finished press.
  if (DoClick) Click();
}

void TSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
    // With CheckDefaults the action fills in only what is still at its default: Down while false,
    // GroupIndex while 0. Otherwise its values replace the button's.
    if (!CheckDefaults || !FDown) SetDown(A->Checked());
    if (!CheckDefaults || FGroupIndex == 0) SetGroupIndex(A->GroupIndex());
  }
}

TClass TSpeedButton::GetActionLinkClass() const { return TSpeedButtonActionLink::StaticClass(); }
TClass TBitBtn::GetActionLinkClass() const { return TBitBtnActionLink::StaticClass(); }

// The button follows Checked only while it agrees with the action, belongs to a group and may be
// released; without AllowAllUp, SetDown would refuse to let it up.
bool TSpeedButtonActionLink::IsCheckedLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action());
  return TControlActionLink::IsCheckedLinked() && A && Button()->GroupIndex() != 0 && Button()->AllowAllUp() &&
         Button()->Down() == A->Checked();
}

bool TSpeedButtonActionLink::IsGroupIndexLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action());
  return TControlActionLink::IsGroupIndexLinked() && A && Button()->GroupIndex() == A->GroupIndex();
}

void TSpeedButtonActionLink::SetChecked(bool Value) {
  // The link is tested before the value is passed on, so a button whose Down was set apart from
  // the action is left alone.
  if (IsCheckedLinked()) Button()->SetDown(Value);
}

void TSpeedButtonActionLink::SetGroupIndex(Integer Value) {
  // Likewise, a button given a group of its own keeps it.
  if (IsGroupIndexLinked()) Button()->SetGroupIndex(Value);
}

// An accelerator of the caption clicks the button if it is enabled and on show. Result 1 reports
// the key as used. Click is called directly, so Down is not toggled on this path.
void TSpeedButton::CMDialogChar(TMessage& Message) {
  if (IsAccel(WideChar(Message.WParam), Caption()) && FEnabled && FVisible && FParent && FParent->Showing()) {
    Click();
    Message.Result = 1;
  }
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
  TGraphicControl::CMEnabledChanged(Message);
  Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage&) { Invalidate(); }

void TSpeedButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::CMMouseEnter(Message);
  FMouseInControl = true;
  // Paint uses the pointer's presence only for the flat look, so other buttons need no repaint.
  if (FFlat && FEnabled) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::CMMouseLeave(Message);
  FMouseInControl = false;
  if (FFlat && FEnabled) Invalidate();
}

// Brings FState in line with FEnabled, then paints from back to front: frame or flat edge,
// dithered face, glyph and caption.
void TSpeedButton::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  TRect R(0, 0, FWidth, FHeight);
  if (!FEnabled) FState = bsDisabled;
  else if (FState == bsDisabled) FState = FDown && FGroupIndex ? bsExclusive : bsUp;
  bool Sunken = FState == bsDown || FState == bsExclusive;
  if (!FFlat) {
    DrawFrameControl(DC, R, DFC_BUTTON, DFCS_BUTTONPUSH | (Sunken ? DFCS_PUSHED : 0) | DFCS_ADJUSTRECT);
    // DFCS_ADJUSTRECT let the call change R, so R is set afresh and shrunk by a fixed 2 pixels to
    // keep the dither off the edge.
    R = TRect(0, 0, FWidth, FHeight);
    R.Inflate(-2, -2);
  } else {
    if (!FTransparent) {
      C->Brush()->SetColor(FColor);
      C->FillRect(R);
    }
    if (Sunken || (FMouseInControl && FEnabled)) {
      // Draws on a copy, leaving R as it was for the dithered face.
      TRect E = R;
      DrawEdge(DC, E, Sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    R.Inflate(-1, -1);
  }
  if (FState == bsExclusive && (!FFlat || !FMouseInControl)) {
    // Staying down: a dithered face of highlight and button colour.
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left + ((Y + R.Left) & 1); X < R.Right; X += 2)
        SetPixelV(DC, X, Y, GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  TPoint Offset = Sunken ? TPoint(1, 1) : TPoint(0, 0);
  C->Font()->Assign(FFont.get());
  // Lays out in the whole button, not in R, so glyph and caption sit in the same place whether the
  // button is flat or raised.
  FGlyph->Draw(C, {0, 0, FWidth, FHeight}, Offset, Caption(), FLayout, FMargin, FSpacing, FState, FTransparent,
               FEnabled, FFont->Color());
}

// ---- Standard kinds of bitmap buttons

namespace {

// The caption and modal result that SetKind gives a button; Kind compares the result later to see
// whether the button is still standard.
struct TKindInfo {
  const char* Caption;
  TModalResult Result;
};

// The rows follow the order of TBitBtnKind and are indexed without a check, so a new kind needs
// its row at the same place. Help and Close carry mrNone because TBitBtn::Click acts on them
// itself.
const TKindInfo& KindInfo(TBitBtnKind K) {
  static const TKindInfo Info[] = {{"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
                                   {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
                                   {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
  return Info[K];
}

constexpr TColor cGlyphBack = clOlive;  // the glyphs' transparent colour
// The square size matters: SetGlyph computes 18 / 18 = 1 image for these pictures.
constexpr Integer cGlyphSize = 18;

// Fills the square with the back colour and draws the kind's shape on it. The bottom-left pixel
// must stay untouched, since TButtonGlyph::Image reads the transparent colour there.
void DrawKindGlyph(TBitBtnKind Kind, TCanvas* C) {
  C->Brush()->SetColor(cGlyphBack);
  C->FillRect({0, 0, cGlyphSize, cGlyphSize});
  // Puts the pen width back to 1 after each stroke, so a thick line does not thicken the outline
  // of the next shape.
  auto Lines = [&](TColor Color, Integer Width, std::initializer_list<TPoint> Points) {
    C->Pen()->SetColor(Color);
    C->Pen()->SetWidth(Width);
    std::vector<TPoint> P(Points);
    C->Polyline(P);
    C->Pen()->SetWidth(1);
  };
  auto Check = [&](Integer Dx) { Lines(clGreen, 3, {{3 + Dx, 9}, {7 + Dx, 13}, {14 + Dx, 4}}); };
  auto Cross = [&](TColor Color) {
    Lines(Color, 3, {{4, 4}, {14, 14}});
    Lines(Color, 3, {{14, 4}, {4, 14}});
  };
  switch (Kind) {
    case bkOK:
    case bkYes: Check(0); break;
    case bkAll:
      // Two ticks side by side: the shifts of -2 and 2 start them at columns 1 and 5.
      Check(-2);
      Check(2);
      break;
    case bkCancel: Cross(clRed); break;
    case bkNo: {
      C->Pen()->SetColor(clRed);
      C->Pen()->SetWidth(2);
      // Keeps the ring hollow; a solid brush would fill the ellipse.
      C->Brush()->SetStyle(bsClear);
      C->Ellipse(2, 2, 16, 16);
      C->Brush()->SetStyle(bsSolid);
      Lines(clRed, 2, {{5, 5}, {13, 13}});
      break;
    }
    case bkAbort: {
      C->Brush()->SetColor(clRed);
      C->Pen()->SetColor(clMaroon);
      C->Ellipse(1, 1, 17, 17);
      Cross(clWhite);
      break;
    }
    case bkHelp: {
      C->Font()->SetName("Tahoma");
      C->Font()->SetSize(11);
      C->Font()->SetStyle({fsBold});
      C->Font()->SetColor(clNavy);
      C->Brush()->SetStyle(bsClear);
      TRect R(0, 0, cGlyphSize, cGlyphSize);
      AnsiString Q = "?";
      C->TextRect(R, Q, {tfCenter, tfVerticalCenter, tfSingleLine});
      C->Brush()->SetStyle(bsSolid);
      break;
    }
    case bkClose: {
      // A door: its frame, the open leaf and the way out.
      C->Pen()->SetColor(clBlack);
      C->Brush()->SetColor(clTeal);
      C->Rectangle(3, 1, 12, 17);
      C->Brush()->SetColor(clYellow);
      TPoint Leaf[] = {{3, 1}, {8, 3}, {8, 17}, {3, 16}};
      C->Polygon(Leaf);
      Lines(clBlack, 1, {{12, 9}, {16, 9}});
      Lines(clBlack, 1, {{14, 7}, {16, 9}, {14, 11}});
      break;
    }
    case bkRetry: {
      C->Pen()->SetColor(clGreen);
      C->Pen()->SetWidth(2);
      C->Arc(3, 3, 15, 15, 15, 9, 9, 3);
      C->Pen()->SetWidth(1);
      Lines(clGreen, 2, {{9, 1}, {11, 3}, {9, 5}});
      break;
    }
    case bkIgnore: {
      // A figure stepping over a line.
      Lines(clNavy, 2, {{2, 15}, {16, 15}});
      C->Brush()->SetColor(clNavy);
      C->Pen()->SetColor(clNavy);
      C->Ellipse(8, 1, 12, 5);
      Lines(clNavy, 2, {{10, 5}, {9, 10}, {6, 13}});
      Lines(clNavy, 2, {{9, 10}, {12, 13}});
      Lines(clNavy, 2, {{6, 7}, {13, 7}});
      break;
    }
    case bkCustom: break;
  }
}

}  // namespace

// Draws each picture on first request and keeps it in a static table, which owns it; callers only
// borrow the pointer. The lock keeps two threads from creating the same entry.
TBitmap* BitBtnGlyph(TBitBtnKind Kind) {
  static std::mutex Lock;
  static std::unique_ptr<TBitmap> Glyphs[bkAll + 1];
  if (Kind == bkCustom) return nullptr;
  std::lock_guard<std::mutex> G(Lock);
  auto& B = Glyphs[Kind];
  if (!B) {
    B = std::make_unique<TBitmap>();
    B->SetSize(cGlyphSize, cGlyphSize);
    DrawKindGlyph(Kind, B->Canvas());
  }
  return B.get();
}

// ---- TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner)
    : TButton(AOwner), FGlyph(std::make_unique<TButtonGlyph>()), FKindGlyph(std::make_unique<TButtonGlyph>()) {
  // Only FGlyph needs the callback: FKindGlyph changes in SetKind alone, which repaints by itself.
  FGlyph->OnChange = [this] { Invalidate(); };
}

TBitBtn::~TBitBtn() { FGlyph->OnChange = nullptr; }

// A getter that may write: it checks a standard kind against the button's present properties and
// drops FKind to bkCustom on a mismatch. An OK button whose ModalResult is changed is custom from
// the next call on, and restoring the result does not bring the kind back.
TBitBtnKind TBitBtn::Kind() const {
  if (FKind != bkCustom) {
    // A change of the role, the result or the glyph makes the button a custom one.
    bool DefaultKind = FKind == bkOK || FKind == bkYes, CancelKind = FKind == bkCancel || FKind == bkNo;
    if (DefaultKind != Default() || CancelKind != Cancel() || ModalResult() != KindInfo(FKind).Result || FModifiedGlyph)
      FKind = bkCustom;
  }
  return FKind;
}

void TBitBtn::SetKind(TBitBtnKind Value) {
  // Compares with Kind() rather than FKind, so a button that has drifted from its kind can be
  // given the same kind again.
  if (Value == Kind()) return;
  if (Value != bkCustom) {
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
    // While loading, a caption that is already there is kept, and only an empty one gets the
    // standard text.
    if (!ComponentState().Contains(csLoading) || Caption().empty()) SetCaption(KindInfo(Value).Caption);
    SetModalResult(KindInfo(Value).Result);
    FKindGlyph->SetGlyph(BitBtnGlyph(Value));
    // Without this, an earlier SetGlyph would make the next call to Kind turn the button custom
    // again.
    FModifiedGlyph = false;
  }
  // Written last, over whatever a call to Kind during the steps above may have made of it.
  FKind = Value;
  Invalidate();
}

bool TBitBtn::IsCustomCaption() const {
  TBitBtnKind K = Kind();
  return K == bkCustom || const_cast<TBitBtn*>(this)->Caption() != KindInfo(K).Caption;
}

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph->SetGlyph(Value);
  // The flag is set by the call itself, even with a null Value, and makes a standard kind custom
  // at the next call to Kind.
  FModifiedGlyph = true;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TBitBtn::SetMargin(Integer Value) {
  if (Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TBitBtn::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}

void TBitBtn::SetStyle(TButtonStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TBitBtn::Click() {
  switch (Kind()) {
    case bkClose:
      // Closing the form or showing help replaces the inherited click. Without a parent form, or
      // with a help context of 0, the button falls back to TButton::Click.
      if (TCustomForm* Form = GetParentForm(this)) {
        Form->Close();
        return;
      }
      break;
    case bkHelp:
      if (HelpContext() != 0 && Application) {
        Application->HelpContext(HelpContext());
        return;
      }
      break;
    default: break;
  }
  TButton::Click();
}

void TBitBtn::PaintButton(HDC DC) {
  PaintFace(DC);
  TRect Face = ClientRect();
  Face.Inflate(-1, -1);
  TCanvas C;
  C.SetHandle(DC);
  C.Font()->Assign(FFont.get());
  // The button's own glyph wins if it has one; otherwise a standard kind shows its stock picture.
  // A custom button without a glyph uses the empty FGlyph, which leaves just the caption.
  TButtonGlyph* G = !FGlyph->Glyph()->Empty() || Kind() == bkCustom ? FGlyph.get() : FKindGlyph.get();
  TRect TextBounds;
  G->Draw(&C, Face, FDown ? TPoint(1, 1) : TPoint(0, 0), Caption(), FLayout, FMargin, FSpacing, FDown ? bsDown : bsUp,
          true, FEnabled, FFont->Color(), &TextBounds);
  if (Focused()) {
    // The focus rectangle leaves 2 pixels beside the text and 1 above and below it.
    TextBounds.Inflate(2, 1);
    DrawFocusRect(DC, TextBounds);
  }
  // The DC belongs to the caller, so the local canvas lets go of it before it is destroyed.
  C.SetHandle(0);
}

// Registers just the two button classes; the action links are supplied through GetActionLinkClass.
void Initialize_Buttons() { RegisterClasses({TSpeedButton::StaticClass(), TBitBtn::StaticClass()}); }

}  // namespace qw
