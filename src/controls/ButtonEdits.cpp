/*
 * Builds an edit control with a button embedded at its right edge. A click on the button, or
 * Ctrl+Enter in the edit, ends in EmbeddedClick, which calls the OnButtonClick handler or else
 * ButtonClick. Painting goes the other way: the button hands its Paint to the parent edit, whose
 * PaintButton draws the face for the current theme and then has PaintGlyph put the picture on it.
 * The stock glyphs are drawn on first request and kept in file-wide slots shared by all edits
 * until FreeButtonEditGlyphs empties them.
 */
#include "controls/ButtonEdits.h"

#include <cstdlib>
#include <memory>

#include "base/Published.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "controls/Graphics.h"
#include "controls/Utils.h"

namespace qw {

QW_PUBLISHED(TXPEditButton, "XPEdits", Message(WM_LBUTTONDOWN, &TXPEditButton::WMLButtonDown),
             Message(CM_MOUSEENTER, &TXPEditButton::CMMouseEnter), Message(CM_MOUSELEAVE, &TXPEditButton::CMMouseLeave))

QW_PUBLISHED(TXPCustomButtonEdit, "XPEdits",
             Property("ShowButton", &TXPCustomButtonEdit::ShowButton, &TXPCustomButtonEdit::SetShowButton)
                 .Default(true)
                 .Unpublished(),
             Event("OnButtonClick", &TXPCustomButtonEdit::OnButtonClick).Unpublished(),
             Message(CM_WANTSPECIALKEY, &TXPCustomButtonEdit::CMWantSpecialKey),
             Message(CM_ENABLEDCHANGED, &TXPCustomButtonEdit::CMEnabledChanged),
             Message(CM_MOUSEENTER, &TXPCustomButtonEdit::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TXPCustomButtonEdit::CMMouseLeave))

namespace {

// The glyphs are drawn from pictures: '#' ink, 'o' fill, anything else transparent. The strip
// holds the enabled image and, right of it, the disabled one; the bottom-left pixel is always
// transparent.
constexpr const char* cComboXP[] = {"         ", " ####### ", "  #####  ", "   ###   ", "    #    ", "         "};
constexpr const char* cComboStd[] = {"       ", "#######", " ##### ", "  ###  ", "   #   ", "       "};
constexpr const char* cEllipsis[] = {"           ", "##  ##  ## ", "##  ##  ## ", "           "};
constexpr const char* cDirectory[] = {"            ", " ###        ", "#ooo#       ", "##########  ", "#oooooooo#  ",
                                      "#oooooooo#  ", "#oooooooo#  ", "#oooooooo#  ", "##########  ", "            "};
constexpr const char* cFileName[] = {"          ", " ######   ", " #oooo##  ", " #oooo#o# ",
                                     " #oooo####", " #ooooooo#", " #ooooooo#", " #ooooooo#",
                                     " #ooooooo#", " #ooooooo#", " #########", "          "};

// No ink or fill may use this colour, because PaintGlyph leaves out every pixel that matches the
// strip's bottom-left one.
constexpr TColor cTransparent = clFuchsia;

// The slots own the bitmaps; the getters hand out plain pointers that callers must not free.
std::unique_ptr<TBitmap> GComboXP, GComboStd, GEllipsis, GDirectory, GFileName;

// Draws Picture into Slot once; later calls return the stored strip and ignore the picture and
// colours passed. The width comes from the first row, so every row must be as long. A 9 x 6
// picture gives an 18 x 6 strip, with the disabled image starting at column 9.
template <size_t Rows>
TBitmap* GlyphStrip(std::unique_ptr<TBitmap>& Slot, const char* const (&Picture)[Rows], TColor Ink, TColor Fill) {
  if (Slot) return Slot.get();
  const Integer W = Integer(std::char_traits<char>::length(Picture[0])), H = Integer(Rows);
  Slot = std::make_unique<TBitmap>();
  Slot->SetSize(2 * W, H);
  TCanvas* C = Slot->Canvas();
  C->Brush()->SetColor(cTransparent);
  C->FillRect({0, 0, 2 * W, H});
  const TColor Colours[2][2] = {{Ink, Fill}, {clBtnShadow, clBtnFace}};
  for (Integer Image = 0; Image < 2; ++Image)
    for (Integer Y = 0; Y < H; ++Y)
      for (Integer X = 0; X < W; ++X) {
        const char P = Picture[Y][X];
        if (P == '#' || P == 'o') C->SetPixels(Image * W + X, Y, Colours[Image][P == 'o']);
      }
  return Slot.get();
}

// The flat theme's drop-down button: fill per draw state (normal, hot, pressed, disabled).
constexpr TColor cThemedButtonFill[] = {TColor(0xF7EBE3), TColor(0xFFF6EF), TColor(0xE3CBB9), TColor(0xF4F4F4)};
constexpr TColor cThemedArrow = TColor(0x4D3D2F);

}  // namespace

// Compares by hue, saturation and lightness. Two near-greys need only close lightness, and two
// near-blacks or near-whites always match, since hue says little for such colours. Otherwise all
// three must be close: lightness 100 and 130 can match, 100 and 131 cannot.
bool ColorsSimilar(TColor C1, TColor C2) {
  Byte H1 = 0, S1, L1, H2 = 0, S2, L2;
  ColorToHSL(C1, H1, S1, L1);
  ColorToHSL(C2, H2, S2, L2);
  const int DH = std::abs(H1 - H2), DS = std::abs(S1 - S2), DL = std::abs(L1 - L2);
  return (S1 < 8 && S2 < 8 && DL < 31) || (L1 < 8 && L2 < 8) || (L1 > 240 && L2 > 240) ||
         (DL < 31 && DH < 31 && DS < 41);
}

// Wipes marks off a button face, row by row. A run of a differing colour between two other
// stretches is replaced by a gradient from the pixel before it to the pixel after it. If columns 3
// to 5 of a row hold the arrow, they are blended from column 2 to column 6.
void CleanFaceRuns(TCanvas* Canvas, const TRect& Rect) {
  auto P = [&](Integer X, Integer Y) { return Canvas->Pixels(X, Y); };
  for (Integer Y = Rect.Top; Y < Rect.Bottom; ++Y) {
    Integer X = Rect.Left;
    while (X < Rect.Right - 1) {
      const TColor Base = P(X, Y);
      Integer Start = X + 1;
      while (Start < Rect.Right && ColorsSimilar(P(Start, Y), Base)) ++Start;
      if (Start >= Rect.Right) break;
      const TColor RunColour = P(Start, Y);
      Integer End = Start + 1;
      while (End < Rect.Right && ColorsSimilar(P(End, Y), RunColour)) ++End;
      // A run that reaches the right edge has no pixel after it to blend towards, so it is left as
      // it is.
      if (End >= Rect.Right) break;
      DrawLinearGradient(Canvas, {Start, Y, End, Y + 1}, P(Start - 1, Y), P(End, Y), true);
      X = End;
    }
  }
}

TBitmap* GetComboButtonGlyphXP() { return GlyphStrip(GComboXP, cComboXP, TColor(0x6D4D2F), clWhite); }
TBitmap* GetComboButtonGlyphStd() { return GlyphStrip(GComboStd, cComboStd, clBtnText, clWhite); }
// Asks for the theme on each call; as the two looks have separate slots, a change of theme needs
// no redrawing of strips.
TBitmap* GetComboButtonGlyph() {
  return GetThemeDrawMode() != tdmClassic ? GetComboButtonGlyphXP() : GetComboButtonGlyphStd();
}
TBitmap* GetEllipsisGlyph() { return GlyphStrip(GEllipsis, cEllipsis, clBtnText, clWhite); }
TBitmap* GetDirectoryGlyph() { return GlyphStrip(GDirectory, cDirectory, TColor(0x0080A0), TColor(0x80E0FF)); }
TBitmap* GetFileNameGlyph() { return GlyphStrip(GFileName, cFileName, clBtnText, clWhite); }

// Pointers obtained from the getters are invalid after this; the next getter call draws its strip
// anew.
void FreeButtonEditGlyphs() {
  for (auto* Slot : {&GComboXP, &GComboStd, &GEllipsis, &GDirectory, &GFileName}) Slot->reset();
}

// ---- TXPEditButton

TXPEditButton::TXPEditButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  XPEdits2::LoadThemeImages();
  SetWidth(19);
}

// Gives 1 normal, 2 hot, 3 pressed, 4 disabled, where disabled wins over pressed and pressed over
// hot. PaintButton uses the value less one as an index into cThemedButtonFill, so the numbers and
// that table must stay in step.
Integer TXPEditButton::DrawState() {
  if (!Enabled()) return 4;
  if (State() == bsDown) return 3;
  return FHot ? 2 : 1;
}

// The edit draws its button, so that one place decides on face and glyph; under any other parent
// the button looks like a plain speed button.
void TXPEditButton::Paint() {
  if (auto* Edit = dynamic_cast<TXPCustomButtonEdit*>(Parent())) Edit->PaintButton(this);
  else TSpeedButton::Paint();
}

void TXPEditButton::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TXPEditButton::StaticClass(), &Message);
  // A click on the button puts the focus in the edit, so that typing goes on there.
  if (Parent() && Parent()->CanFocus()) Parent()->SetFocus();
  Invalidate();
}

void TXPEditButton::CMMouseEnter(TMessage& Message) {
  // Set before the inherited handler runs, so that anything painted from there already sees the
  // new state.
  FHot = true;
  InheritedMessage(TXPEditButton::StaticClass(), &Message);
  Invalidate();
}

void TXPEditButton::CMMouseLeave(TMessage& Message) {
  FHot = false;
  InheritedMessage(TXPEditButton::StaticClass(), &Message);
  Invalidate();
}

// ---- TXPCustomButtonEdit

TXPCustomButtonEdit::TXPCustomButtonEdit(TComponent* AOwner) : TCustomXPEdit(AOwner) {
  SetWidth(145);
  // The edit is both owner, which frees the button, and parent, through which the button's Paint
  // finds it. The other methods use FButton without a test for null, so it must exist from here
  // on.
  FButton = new TXPEditButton(this);
  FButton->SetAlign(alRight);
  FButton->SetParent(this);
  FButton->OnClick = TNotifyEvent(&TXPCustomButtonEdit::EmbeddedClick, this);
}

// A handler replaces the built-in ButtonClick rather than adding to it, and receives the button as
// its sender, not the edit.
void TXPCustomButtonEdit::EmbeddedClick(TObject*) {
  if (OnButtonClick) OnButtonClick(FButton);
  else ButtonClick();
}

// Goes through the button's own Click, so the keyboard and the mouse take the same path. It
// depends on FShowButton alone, so the key also works while a transparent edit hides its button.
void TXPCustomButtonEdit::CtrlEnterClick() {
  if (FShowButton) FButton->Click();
}

bool TXPCustomButtonEdit::GetButtonVisible(TXPEditButton*, bool AVisible) {
  return AVisible && EmbeddedButtonVisible();
}

// The form designer shows even invisible controls unless csNoDesignVisible is set, so the style
// flag and Visible are changed together.
void TXPCustomButtonEdit::SetButtonVisibility() {
  const bool Visible = GetButtonVisible(FButton, FShowButton);
  TControlStyle Style = FButton->ControlStyle();
  if (Visible) Style.Exclude(csNoDesignVisible);
  else Style.Include(csNoDesignVisible);
  FButton->SetControlStyle(Style);
  FButton->SetVisible(Visible);
}

void TXPCustomButtonEdit::SetShowButton(bool Value) {
  if (FShowButton == Value) return;
  FShowButton = Value;
  SetButtonVisibility();
  Invalidate();
}

void TXPCustomButtonEdit::SetTransparent(bool Value) {
  TCustomXPEdit::SetTransparent(Value);
  // Without a window this step is left out; Paint makes up for it when the edit is transparent.
  if (HandleAllocated()) SetButtonVisibility();
}

void TXPCustomButtonEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomXPEdit::KeyDown(Key, Shift);
  // The product of the sets is their intersection, so Ctrl must be down with neither Shift nor
  // Alt, while mouse buttons in Shift do not matter. The base class runs first and may clear Key,
  // which stops the click. Setting Key to 0 marks the keystroke as used.
  if (Key == VK_RETURN && Shift * TShiftState{ssShift, ssAlt, ssCtrl} == TShiftState{ssCtrl}) {
    CtrlEnterClick();
    Key = 0;
  }
}

void TXPCustomButtonEdit::CMWantSpecialKey(TMessage& Message) {
  DefaultHandler(&Message);
  // Claims Ctrl+Enter for the edit; otherwise the form could take Enter for its default button
  // before KeyDown sees it. A negative GetKeyState means that the key is down.
  if (Message.WParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0) Message.Result = 1;
}

void TXPCustomButtonEdit::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomButtonEdit::StaticClass(), &Message);
  // PaintButton takes the face from the button's state but PaintGlyph picks the image by the
  // edit's, so the two must agree.
  FButton->SetEnabled(Enabled());
}

void TXPCustomButtonEdit::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomButtonEdit::StaticClass(), &Message);
  // Visibility is worked out again after the base class has handled the message, so that
  // EmbeddedButtonVisible is asked with the hover state up to date.
  SetButtonVisibility();
  Invalidate();
}

void TXPCustomButtonEdit::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomButtonEdit::StaticClass(), &Message);
  SetButtonVisibility();
  Invalidate();
}

void TXPCustomButtonEdit::AdjustClientRect(TRect& Rect) {
  TCustomXPEdit::AdjustClientRect(Rect);
  // Takes the frame off the area in which children are aligned, so the right-aligned button sits
  // inside the border instead of covering it.
  Rect.Inflate(-FrameWidth(), -FrameWidth());
}

TRect TXPCustomButtonEdit::GetEditorBounds() {
  TRect R = TCustomXPEdit::GetEditorBounds();
  // The text ends one pixel left of the button.
  if (FShowButton) R.Right += InnerMargin() - FButton->Width() - 1;
  return R;
}

TRect TXPCustomButtonEdit::GetExcludeRect() {
  return FShowButton ? FButton->BoundsRect() : TCustomXPEdit::GetExcludeRect();
}

Integer TXPCustomButtonEdit::GetAutoWidth() {
  return TCustomXPEdit::GetAutoWidth() + (FButton->Visible() ? FButton->Width() : 0);
}

void TXPCustomButtonEdit::Paint() {
  // A transparent edit may show or hide its button between paints, so this is settled before the
  // base class draws.
  if (Transparent()) SetButtonVisibility();
  else PaintMarginBefore(FButton->Left(), UseColor() ? Color() : Enabled() ? XPWindowColor : XPLightColor);
  TCustomXPEdit::Paint();
}

void TXPCustomButtonEdit::PaintButton(TXPEditButton* AButton) {
  TCanvas* C = AButton->Canvas();
  TRect R = AButton->ClientRect();
  const Integer S = AButton->DrawState();
  if (GetThemeDrawMode() == tdmClassic) {
    // DFCS_ADJUSTRECT shrinks R to the inside of the push-button edge, and PaintGlyph then centres
    // the glyph in what is left.
    UINT State = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (S == 4) State |= DFCS_INACTIVE;
    if (AButton->Hot()) State |= DFCS_HOT;
    if (AButton->State() == bsDown) State |= DFCS_PUSHED;
    DrawFrameControl(C->Handle(), R, DFC_BUTTON, State);
  } else {
    // The flat theme's combo drop-down element, arrow and all (the own-skin mode draws the same),
    // drawn aside over the parent's background; the arrow is cleaned off its face for the glyph.
    TBitmap Face;
    Face.SetSize(R.Width(), R.Height());
    TCanvas* F = Face.Canvas();
    XPPaintParentBackground(AButton, F->Handle());
    F->Brush()->SetColor(cThemedButtonFill[S - 1]);
    F->Brush()->SetStyle(bsSolid);
    F->FillRect(R);
    F->Brush()->SetColor(S == 4 ? TColor(0xC8D0D4) : TColor(0xB99D7F));
    F->FrameRect(R);
    F->Brush()->SetColor(S == 4 ? TColor(0xA0A0A0) : cThemedArrow);
    const Integer AX = (R.Left + R.Right) / 2, AY = (R.Top + R.Bottom) / 2 - 1;
    // Four rows of 7, 5, 3 and 1 pixels form the arrow. On a 19 x 17 button AX is 9 and AY is 7,
    // so the first row covers columns 6 to 12 and the last only column 9.
    for (Integer Row = 0; Row < 4; ++Row) F->FillRect({AX - 3 + Row, AY + Row, AX + 4 - Row, AY + Row + 1});
    // The one-pixel frame has to be out of the rectangle first; otherwise CleanFaceRuns would take
    // the frame as the base colour and the face as the mark to wipe.
    R.Inflate(-2, -2);
    CleanFaceRuns(F, R);
    // Copies the full client area, not R, which no longer includes the border.
    C->CopyRect(AButton->ClientRect(), F, AButton->ClientRect());
  }
  PaintGlyph(AButton, R);
}

// Centres one half of the strip in ARect: a 9-pixel glyph between 2 and 17 starts at (19 - 9) / 2
// = 5. Without a glyph only the face shows.
void TXPCustomButtonEdit::PaintGlyph(TXPEditButton* AButton, const TRect& ARect) {
  TBitmap* G = GetGlyph(AButton);
  if (!G || G->Empty()) return;
  const Integer W = G->Width() / 2, H = G->Height();
  Integer X = (ARect.Left + ARect.Right - W) / 2, Y = (ARect.Top + ARect.Bottom - H) / 2;
  // The classic look moves the glyph one pixel right and down while pressed; the flat theme shows
  // the press by its fill colour instead.
  if (AButton->State() == bsDown && GetThemeDrawMode() == tdmClassic) ++X, ++Y;
  TransparentBlit(AButton->Canvas()->Handle(), X, Y, W, H, G->Canvas()->Handle(), Enabled() ? 0 : W, 0,
                  G->Canvas()->Pixels(0, H - 1));
}

}  // namespace qw
