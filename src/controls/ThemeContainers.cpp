/*
 * Paints the themed look of tabs, group boxes, track bars and progress bars with nothing but solid
 * rectangles in fixed theme colours. Each drawing call works straight on the given device context,
 * and larger shapes are built from one-pixel strips. Only the two progress sizes are kept between
 * calls.
 */
#include "controls/ThemeContainers.h"

#include <algorithm>

#include "controls/Graphics.h"
#include "controls/ThemeParts.h"

namespace qw::xp {

namespace {

// Negative means not set, so the getters answer their defaults of 8 and 2; zero is a real setting.
Integer GChunkSize = -1, GSpaceSize = -1;

void Frame(HDC DC, const TRect& R, TColor C) {
  FillSolid(DC, {R.Left, R.Top, R.Right, R.Top + 1}, C);
  FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, C);
  FillSolid(DC, {R.Left, R.Top, R.Left + 1, R.Bottom}, C);
  FillSolid(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, C);
}

// One strip per row, with both end rows in the pure colours: at a height of 5, row 2 mixes at 2/4
// = 0.5. A height of 1 uses 0, which avoids dividing by zero.
void VGradient(HDC DC, const TRect& R, TColor Top, TColor Bottom) {
  const Integer H = R.Height();
  for (Integer Y = 0; Y < H; ++Y)
    FillSolid(DC, {R.Left, R.Top + Y, R.Right, R.Top + Y + 1},
              InterpolateColor(Top, Bottom, H > 1 ? double(Y) / (H - 1) : 0));
}

}  // namespace

void DrawThemeTabPane(HDC DC, const TRect& R) {
  FillSolid(DC, R, cThemeTabFace);
  Frame(DC, R, cThemeTabBorder);
}

// For a square pane: size 10 gives 2, 2, 8, 8, which leaves out the border and one pixel of face
// inside it.
TRect ThemeTabPaneContent(Integer Size) { return {2, 2, Size - 2, Size - 2}; }

void DrawThemeTabItem(HDC DC, const TRect& R, Integer Element) {
  Integer Base = ttTabItem;
  // The first base not above Element wins, so this list has to run from the highest base to the
  // lowest. An element below all three counts from ttTabItem.
  for (Integer B : {ttTabItemBothEdges, ttTabItemRightEdge, ttTabItemLeftEdge})
    if (Element >= B) {
      Base = B;
      break;
    }
  // An element two above its base gets state 2 and draws as selected; offsets outside 0 to 4 are
  // clamped.
  const Integer State = std::clamp<Integer>(Element - Base, 0, 4);
  const bool Selected = State == 2 || State == 4;
  if (State == 3) FillSolid(DC, R, cThemeDisabledFace);
  else if (Selected) FillSolid(DC, R, cThemeTabFace);
  else VGradient(DC, R, State == 1 ? cThemeHotFace : cThemeTabFace, cThemeTabLowFace);
  const TColor Border = State == 3 ? cThemeDisabledBorder : cThemeTabBorder;
  // The top line stops a pixel short of both sides, which softens the corners. No bottom line is
  // drawn, so the tab stays open towards the pane.
  FillSolid(DC, {R.Left + 1, R.Top, R.Right - 1, R.Top + 1}, Border);
  FillSolid(DC, {R.Left, R.Top + 1, R.Left + 1, R.Bottom}, Border);
  FillSolid(DC, {R.Right - 1, R.Top + 1, R.Right, R.Bottom}, Border);
  if (State == 1 || Selected)
    FillSolid(DC, {R.Left + 1, R.Top + 1, R.Right - 1, R.Top + 3}, State == 4 ? cThemeTabFocusLine : cThemeTabHotLine);
}

// Draws the outline only; whatever lies inside R is left as it was.
void DrawThemeGroupBox(HDC DC, const TRect& R, bool Enabled) {
  const TColor C = Enabled ? cThemeGroupBorder : cThemeDisabledBorder;
  FillSolid(DC, {R.Left + 2, R.Top, R.Right - 2, R.Top + 1}, C);
  FillSolid(DC, {R.Left + 2, R.Bottom - 1, R.Right - 2, R.Bottom}, C);
  FillSolid(DC, {R.Left, R.Top + 2, R.Left + 1, R.Bottom - 2}, C);
  FillSolid(DC, {R.Right - 1, R.Top + 2, R.Right, R.Bottom - 2}, C);
  // One pixel on each diagonal joins the shortened lines into rounded corners.
  for (auto [X, Y] : {std::pair{R.Left + 1, R.Top + 1},
                      {R.Right - 2, R.Top + 1},
                      {R.Left + 1, R.Bottom - 2},
                      {R.Right - 2, R.Bottom - 2}})
    FillSolid(DC, {X, Y, X + 1, Y + 1}, C);
}

TColor ThemeGroupTextColor(bool Enabled) { return Enabled ? cThemeGroupText : cThemeGroupDisabledText; }

void DrawThemeTrack(HDC DC, const TRect& R, bool Vertical) {
  // A trough four pixels thick along the middle of R.
  TRect T = R;
  // With R from 0 to 20 across, the middle is 10 and the trough covers 8 to 12.
  if (Vertical) T = {(R.Left + R.Right) / 2 - 2, R.Top, (R.Left + R.Right) / 2 + 2, R.Bottom};
  else T = {R.Left, (R.Top + R.Bottom) / 2 - 2, R.Right, (R.Top + R.Bottom) / 2 + 2};
  FillSolid(DC, T, cThemeTrack);
  Frame(DC, T, cThemeTabBorder);
}

void DrawThemeThumb(HDC DC, const TRect& R, TThemeThumb Kind, Integer State) {
  const Integer Look = State == 4 ? 3 : State == 3 ? 0 : State;  // focused draws normal, with a mark
  const TThemeLook L = ThemeLook(Look, false);
  // Depends on the order of the enumeration: kinds from tthRight on are vertical, and their tip is
  // taken from the width instead of the height.
  const bool Vertical = Kind >= tthRight;
  const bool Pointed = Kind != tthHorz && Kind != tthVert;
  // A third of the thickness, at most 4: a height of 21 gives 4, a height of 9 gives 3, and below
  // 3 there is no point at all.
  const Integer Tip = Pointed ? std::min<Integer>(4, (Vertical ? R.Width() : R.Height()) / 3) : 0;
  TRect Body = R;
  switch (Kind) {
    case tthDown: Body.Bottom -= Tip; break;
    case tthUp: Body.Top += Tip; break;
    case tthRight: Body.Right -= Tip; break;
    case tthLeft: Body.Left += Tip; break;
    default: break;
  }
  FillSolid(DC, Body, L.Face);
  Frame(DC, Body, L.Border);
  // The point: rows (or columns) narrowing towards the tip.
  for (Integer I = 0; I < Tip; ++I) {
    // The divisor keeps the inset under half the body, so the strips narrow evenly. A body 11 wide
    // with a tip of 4 gets insets 1, 2, 3 and 4, leaving strips of 9, 7, 5 and 3 pixels.
    const Integer Inset = (I + 1) * (Vertical ? Body.Height() : Body.Width()) / (2 * (Tip + 1));
    switch (Kind) {
      case tthDown:
        FillSolid(DC, {Body.Left + Inset, Body.Bottom + I, Body.Right - Inset, Body.Bottom + I + 1}, L.Border);
        break;
      case tthUp:
        FillSolid(DC, {Body.Left + Inset, Body.Top - I - 1, Body.Right - Inset, Body.Top - I}, L.Border);
        break;
      case tthRight:
        FillSolid(DC, {Body.Right + I, Body.Top + Inset, Body.Right + I + 1, Body.Bottom - Inset}, L.Border);
        break;
      case tthLeft:
        FillSolid(DC, {Body.Left - I - 1, Body.Top + Inset, Body.Left - I, Body.Bottom - Inset}, L.Border);
        break;
      default: break;
    }
  }
  // The focus mark follows the body without its point, two pixels in.
  if (State == 3) {
    TRect M = Body;
    M.Inflate(-2, -2);
    Frame(DC, M, cThemeTabFocusLine);
  }
}

// The unnamed flag has no effect on the drawing, here or in the chunk.
void DrawThemeProgressBar(HDC DC, const TRect& R, bool) {
  FillSolid(DC, R, cThemeTabFace);
  Frame(DC, R, cThemeProgressBorder);
}

void DrawThemeProgressChunk(HDC DC, const TRect& R, bool) { FillSolid(DC, R, cThemeProgressChunk); }

Integer ThemeProgressChunkSize() { return GChunkSize >= 0 ? GChunkSize : 8; }
Integer ThemeProgressSpaceSize() { return GSpaceSize >= 0 ? GSpaceSize : 2; }

// Applies to later calls of both getters; passing -1 brings a default back.
void SetThemeProgressSizes(Integer ChunkSize, Integer SpaceSize) {
  GChunkSize = ChunkSize;
  GSpaceSize = SpaceSize;
}

}  // namespace qw::xp
