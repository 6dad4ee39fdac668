/*
 * Paints push buttons, check boxes, radio buttons and scroll bar parts in flat colours with plain
 * GDI. A look number (0 normal, 1 hot, 2 pressed, 3 disabled) is turned by ThemeLook into a border
 * and a face colour, from which the drawing helpers work. DrawThemeButton first splits its single
 * state number into a kind of button and such a look. Nothing is kept between calls: brushes and
 * pens are made and deleted where they are used.
 */
#include "controls/ThemeParts.h"

#include "controls/Graphics.h"

namespace qw::xp {

namespace {

void Frame(HDC DC, const TRect& R, TColor C) {
  HBRUSH B = CreateSolidBrush(ColorToRGB(C));
  FrameRect(DC, R, B);
  DeleteObject(B);
}

/// A one-pixel frame without its corner pixels, which keep what is behind them.
void RoundedFrame(HDC DC, const TRect& R, TColor C) {
  FillSolid(DC, {R.Left + 1, R.Top, R.Right - 1, R.Top + 1}, C);
  FillSolid(DC, {R.Left + 1, R.Bottom - 1, R.Right - 1, R.Bottom}, C);
  FillSolid(DC, {R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, C);
  FillSolid(DC, {R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, C);
}

/// A push button's face and rounded border in a look.
void Face(HDC DC, const TRect& R, const TThemeLook& L) {
  // Only the inside is filled, so the four corner pixels keep the background. For a button 23 high
  // the inside is 21: 10 light rows above 11 darker ones.
  TRect In = R;
  In.Inflate(-1, -1);
  FillSolid(DC, In, L.Face);
  // The lower half a shade darker, as a gentle gradient.
  FillSolid(DC, {In.Left, In.Top + In.Height() / 2, In.Right, In.Bottom}, ScaleColorBrightness(L.Face, 0.95));
  RoundedFrame(DC, R, L.Border);
}

void PushButton(HDC DC, const TRect& R, Integer State) {
  // The defaulted state has no look of its own: it is the normal button with a second frame just
  // inside the border.
  const bool Defaulted = State == tbPushButtonDefaulted;
  const TThemeLook L = ThemeLook(Defaulted ? 0 : State - tbPushButtonNormal, false);
  Face(DC, R, L);
  if (!Defaulted) return;
  TRect Inner = R;
  Inner.Inflate(-1, -1);
  Frame(DC, Inner, cThemeDefaultFrame);
}

/// Kind 0 unchecked, 1 checked, 2 mixed.
void Box(HDC DC, const TRect& R, Integer Look, Integer Kind) {
  const TThemeLook L = ThemeLook(Look, true);
  FillSolid(DC, R, L.Face);
  Frame(DC, R, L.Border);
  const TColor Mark = Look == 3 ? cThemeDisabledMark : cThemeMark;
  if (Kind == 2) {
    TRect M = R;
    // In a box of 13 this leaves a square of 7 in the middle.
    M.Inflate(-3, -3);
    FillSolid(DC, M, Mark);
  } else if (Kind == 1) {
    // A mark three pixels thick: down from the left, then up to the right.
    static constexpr int cTop[7] = {2, 3, 4, 3, 2, 1, 0};
    // Each step fills one column, three pixels high. In a box of 13 the first covers rows 5 to 7,
    // the third is lowest at 7 to 9 and the last ends at 3 to 5.
    for (int I = 0; I < 7; ++I)
      FillSolid(DC, {R.Left + 3 + I, R.Top + 3 + cTop[I], R.Left + 4 + I, R.Top + 6 + cTop[I]}, Mark);
  }
}

void Circle(HDC DC, const TRect& R, Integer Look, bool Checked) {
  const TThemeLook L = ThemeLook(Look, true);
  HPEN Pen = CreatePen(PS_SOLID, 1, ColorToRGB(L.Border));
  HBRUSH B = CreateSolidBrush(ColorToRGB(L.Face));
  HGDIOBJ OP = SelectObject(DC, Pen), OB = SelectObject(DC, B);
  Ellipse(DC, R.Left, R.Top, R.Right, R.Bottom);
  // The old pen and brush go back first, because GDI objects must not be deleted while selected.
  SelectObject(DC, OP);
  SelectObject(DC, OB);
  DeleteObject(Pen);
  DeleteObject(B);
  if (!Checked) return;
  const TColor Mark = Look == 3 ? cThemeDisabledMark : cThemeMark;
  TRect Dot = R;
  // A circle of 13 gets a dot of 5; the two overlapping fills leave out its corners, which makes
  // it look round.
  Dot.Inflate(-4, -4);
  FillSolid(DC, {Dot.Left + 1, Dot.Top, Dot.Right - 1, Dot.Bottom}, Mark);
  FillSolid(DC, {Dot.Left, Dot.Top + 1, Dot.Right, Dot.Bottom - 1}, Mark);
}

}  // namespace

void FillSolid(HDC DC, const TRect& R, TColor Color) {
  HBRUSH B = CreateSolidBrush(ColorToRGB(Color));
  // FillRect leaves out the right and bottom edges, so a rectangle from X to X + 1 is one pixel
  // wide; the marks and arrows here count on that.
  FillRect(DC, R, B);
  DeleteObject(B);
}

// Box matters only for the normal look, which also serves any number outside 1 to 3.
TThemeLook ThemeLook(Integer Look, bool Box) {
  switch (Look) {
    case 1: return {cThemeHotBorder, cThemeHotFace};
    case 2: return {cThemePressedBorder, cThemePressedFace};
    case 3: return {cThemeDisabledBorder, cThemeDisabledFace};
    default: return {cThemeBorder, Box ? cThemeBox : cThemeFace};
  }
}

// A push button has no fixed size and fills its rectangle, hence the zeros.
TPoint ThemePartSize(Integer Part) { return Part == BP_PUSHBUTTON ? TPoint{0, 0} : TPoint{13, 13}; }

void DrawThemeButton(HDC DC, const TRect& R, Integer State) {
  if (State >= tbPushButtonNormal && State <= tbPushButtonDefaulted) {
    PushButton(DC, R, State);
    return;
  }
  const TPoint S = ThemePartSize(BP_CHECKBOX);
  // The 13-pixel cell is centred: in an area of 100 x 21 it starts at column 43, row 4.
  const TRect Cell = Bounds(R.Left + (R.Width() - S.X) / 2, R.Top + (R.Height() - S.Y) / 2, S.X, S.Y);
  if (State >= tbRadioButtonUncheckedNormal && State < tbCheckBoxUncheckedNormal) {
    const Integer I = State - tbRadioButtonUncheckedNormal;
    Circle(DC, Cell, I % 4, I >= 4);
  } else if (State >= tbCheckBoxUncheckedNormal && State <= tbCheckBoxMixedDisabled) {
    // The states run in groups of four looks, so the remainder is the look and the quotient the
    // kind: offset 9 is look 1 of kind 2, a hot mixed box.
    const Integer I = State - tbCheckBoxUncheckedNormal;
    Box(DC, Cell, I % 4, I / 4);
  }
}

void DrawThemeScrollArrow(HDC DC, const TRect& R, Integer Direction, Integer Look) {
  Face(DC, R, ThemeLook(Look, false));
  // A triangle four rows deep, pointing the arrow's way.
  const TColor C = Look == 3 ? cThemeDisabledArrow : cThemeArrow;
  // For direction 0, the row at CY - 2 is one pixel wide and the one at CY + 1 seven, so the tip
  // points up. The others are 1 down, 2 left and anything else right.
  const int CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
  for (int I = 0; I < 4; ++I) {
    switch (Direction) {
      case 0: FillSolid(DC, {CX - I, CY - 2 + I, CX + I + 1, CY - 1 + I}, C); break;
      case 1: FillSolid(DC, {CX - I, CY + 1 - I, CX + I + 1, CY + 2 - I}, C); break;
      case 2: FillSolid(DC, {CX - 2 + I, CY - I, CX - 1 + I, CY + I + 1}, C); break;
      default: FillSolid(DC, {CX + 1 - I, CY - I, CX + 2 - I, CY + I + 1}, C); break;
    }
  }
}

void DrawThemeScrollTrack(HDC DC, const TRect& R, Integer Look) {
  static constexpr TColor cTracks[] = {cThemeTrack, cThemeHotTrack, cThemePressedTrack, cThemeDisabledTrack};
  // The mask keeps the index inside the four colours, so a look of 4 is drawn as 0.
  FillSolid(DC, R, cTracks[Look & 3]);
}

void DrawThemeScrollThumb(HDC DC, const TRect& R, Integer Look) { Face(DC, R, ThemeLook(Look, false)); }

void DrawThemeScrollGripper(HDC DC, const TRect& R, bool Vertical, Integer Look) {
  const TColor C = ThemeLook(Look, false).Border;
  const int CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
  // Three one-pixel lines, at -3, 0 and 3 from the centre, run across the whole of R, so the
  // caller's rectangle sets their length.
  for (int D = -3; D <= 3; D += 3) {
    if (Vertical) FillSolid(DC, {R.Left, CY + D, R.Right, CY + D + 1}, C);
    else FillSolid(DC, {CX + D, R.Top, CX + D + 1, R.Bottom}, C);
  }
}

}  // namespace qw::xp
