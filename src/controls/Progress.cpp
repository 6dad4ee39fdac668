/*
 * Draws a progress bar in classic, skinned or themed look, filled from the left or from the
 * bottom. A change of Min, Max or Position goes through UpdatePosition, which keeps the position
 * within the bounds and asks for a repaint. Paint then takes the inner rectangle, chunk size, gap
 * and chunk count from Layout and draws them for the current theme mode. Both methods read that
 * mode themselves, so the sizes in Layout and the drawing in Paint have to agree.
 */
#include "controls/Progress.h"

#include <algorithm>
#include <cmath>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "controls/Skins.h"
#include "controls/ThemeContainers.h"
#include "controls/Utils.h"

namespace qw {

QW_PUBLISHED(
    TXPProgressBar, "XPProgress", Property("Align"), Property("Anchors"), Property("Constraints"),
    Property("DragCursor"), Property("DragMode"), Property("Enabled"),
    Property("Max", &TXPProgressBar::Max, &TXPProgressBar::SetMax).Default(100),
    Property("Min", &TXPProgressBar::Min, &TXPProgressBar::SetMin).Default(0),
    Property("Orientation", &TXPProgressBar::Orientation, &TXPProgressBar::SetOrientation).Default(pbHorizontal),
    Property("ParentShowHint"), Property("PopupMenu"),
    Property("Position", &TXPProgressBar::Position, &TXPProgressBar::SetPosition).NoDefault(), Property("ShowHint"),
    Property("Smooth", &TXPProgressBar::Smooth, &TXPProgressBar::SetSmooth).Default(false),
    Property("Step", &TXPProgressBar::Step, &TXPProgressBar::SetStep).Default(10), Property("TabOrder"),
    Property("TabStop").Default(false), Property("Visible"), Event("OnContextPopup"), Event("OnDragDrop"),
    Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnMouseDown"),
    Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"))

TXPProgressBar::TXPProgressBar(TComponent* AOwner) : TXPCustomControl(AOwner) {
  SetBounds(Left(), Top(), 150, XPScrollBarSize);
  SetColor(XPWindowColor);
  SetTabStop(false);
  // Paint lays the chunks over a background drawn just before; buffering keeps that intermediate
  // state off the screen.
  SetDoubleBuffered(true);
}

void TXPProgressBar::UpdatePosition() {
  // With bounds 0 and 100, a position of 130 becomes 100. While both bounds are 0 the position is
  // kept as given.
  if (FMin != 0 || FMax != 0) {
    FPosition = std::max(FPosition, FMin);
    FPosition = std::min(FPosition, FMax);
  }
  Invalidate();
}

void TXPProgressBar::SetMin(Integer Value) {
  if (FMin == Value) return;
  FMin = Value;
  UpdatePosition();
}

void TXPProgressBar::SetMax(Integer Value) {
  if (FMax == Value) return;
  FMax = Value;
  UpdatePosition();
}

void TXPProgressBar::SetPosition(Integer Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  UpdatePosition();
}

void TXPProgressBar::SetOrientation(TProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Turning the bar swaps its width and height, so 150 by 16 becomes 16 by 150. While loading, the
  // bounds come from the stored data, and an aligned bar gets its size from its parent, so neither
  // is swapped.
  if (!ComponentState().Contains(csLoading) && Align() == alNone) SetBounds(Left(), Top(), Height(), Width());
}

void TXPProgressBar::SetSmooth(bool Value) {
  if (FSmooth == Value) return;
  FSmooth = Value;
  Invalidate();
}

TXPProgressBar::TLayout TXPProgressBar::Layout() {
  const Byte Mode = GetThemeDrawMode();
  const bool Horizontal = FOrientation == pbHorizontal;
  const TRect Client = ClientRect();
  Integer BorderX = 2, BorderY = 2, ChunkW = 0, ChunkH = 0;
  if (Mode == tdmClassic) {
    // Classic chunks fill the bar's thickness less 2 pixels on each side and are two thirds as
    // long as they are thick: a height of 16 gives 12 by 8.
    if (Horizontal) ChunkH = Client.Height() - 4, ChunkW = Integer(std::lrint(2.0 * (Client.Height() - 4) / 3));
    else ChunkW = Client.Width() - 4, ChunkH = Integer(std::lrint(2.0 * (Client.Width() - 4) / 3));
  } else if (Horizontal) {
    BorderX = 4, BorderY = 3, ChunkW = 10, ChunkH = 12;
  } else {
    BorderX = 3, BorderY = 4, ChunkW = 12, ChunkH = 10;
  }
  TLayout L;
  L.Inner = {Client.Left + BorderX, Client.Top + BorderY, Client.Right - BorderX, Client.Bottom - BorderY};
  L.Chunk = Horizontal ? ChunkW : ChunkH;
  L.Gap = Mode == tdmSkin ? 0 : 2;
  if (Mode == tdmThemed) {
    L.Chunk = xp::ThemeProgressChunkSize();
    L.Gap = xp::ThemeProgressSpaceSize();
    L.ChunkWidthFromTheme = true;
    // A theme that gives no step at all (both 0, or sizes that cancel out) gets the usual one.
    if (L.Chunk + L.Gap <= 0) L.Chunk = 10, L.Gap = 2;
  }
  const Integer Length = Horizontal ? L.Inner.Width() : L.Inner.Height();
  // This is the distance in pixels from one chunk to the next, not the Step property.
  const Integer Step = L.Chunk + L.Gap;
  if (FMax != FMin && Step > 0) {
    // The bounds are subtracted in 64 bits (a range of all the integers does not fit in 32), and
    // no more chunks are counted than start inside the bar.
    const Int64 Num = (Int64(FPosition) - FMin) * Length, Den = (Int64(FMax) - FMin) * Step;
    // Adding just under 1 before truncating rounds up, yet leaves whole results alone. A length of
    // 142, a step of 10 and a position halfway give 7.1, so 8 chunks; exactly 7 stays 7, and the
    // minimum gives 0.
    const double Count = std::trunc(double(Num) / double(Den) + 1 - 0.000001);
    // Rounded up as well, so a last chunk that only partly fits is counted: 142 with a step of 10
    // allows 15. Paint's clipping cuts off the overhang.
    const Integer Fit = Length > 0 ? (Length + Step - 1) / Step : 0;
    L.Count = Integer(std::clamp(Count, 0.0, double(Fit)));
  }
  return L;
}

void TXPProgressBar::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const Byte Mode = GetThemeDrawMode();
  const bool Horizontal = FOrientation == pbHorizontal;
  const TRect Client = ClientRect();
  const TLayout L = Layout();
  const TRect R = L.Inner;
  const Integer Step = L.Chunk + L.Gap;
  // The clip keeps chunks inside the inner rectangle. It is selected only after the frame is
  // drawn, since the frame lies outside it.
  HRGN Clip = CreateRectRgnIndirect(R);
  // Clip regions use device coordinates. A paint copy goes to a DC supplied from elsewhere, so its
  // clipping is neither set nor reset here.
  const bool Copy = ControlState().Contains(csPaintCopy);
  auto Select = [&] {
    if (!Copy) SelectClipRgn(DC, Clip);
  };
  // Paint returns from several places; this destructor lifts the clip and frees the region on each
  // of them.
  struct TDelete {
    HRGN R;
    HDC DC;
    bool Copy;
    ~TDelete() {
      if (!Copy) SelectClipRgn(DC, 0);
      DeleteObject(R);
    }
  } Done{Clip, DC, Copy};
  if (Mode == tdmClassic) {
    TRect E = Client;
    DrawEdge(DC, E, BDR_SUNKENOUTER, BF_RECT);
    TRect F = Client;
    F.Inflate(-1, -1);
    C->Brush()->SetColor(Color());
    C->FrameRect(F);
    Select();
    const TColor Back = Color();
    if (FSmooth) {
      const Integer Length = Horizontal ? R.Width() : R.Height();
      // Smooth filling is in proportion to the position: half of a length of 146 is 73. An empty
      // range is drawn full, which also avoids dividing by zero.
      const Integer Filled =
          FMax == FMin ? Length
                       : Integer(std::lrint((double(FPosition) - FMin) * Length / (double(FMax) - FMin)));
      if (Horizontal) {
        xp::FillSolid(DC, {R.Left, R.Top, R.Left + Filled, R.Bottom}, clHighlight);
        xp::FillSolid(DC, {R.Left + Filled, R.Top, R.Right, R.Bottom}, Back);
      } else {
        xp::FillSolid(DC, {R.Left, R.Bottom - Filled, R.Right, R.Bottom}, clHighlight);
        xp::FillSolid(DC, {R.Left, R.Top, R.Right, R.Bottom - Filled}, Back);
      }
      return;
    }
    const Integer Across = Horizontal ? Client.Height() - 4 : Client.Width() - 4;
    if (Horizontal) {
      for (Integer I = 0; I < L.Count; ++I) {
        const Integer X = R.Left + I * Step;
        xp::FillSolid(DC, Bounds(X, R.Top, L.Chunk, Across), clHighlight);
        // Gaps and the remaining part are painted in the back colour too, because nothing has
        // filled the inner area before.
        xp::FillSolid(DC, Bounds(X + L.Chunk, R.Top, L.Gap, Across), Back);
      }
      xp::FillSolid(DC, {R.Left + L.Count * Step, R.Top, R.Right, R.Bottom}, Back);
    } else {
      for (Integer I = 1; I <= L.Count; ++I) {
        // Chunks are counted from 1 because they rise from the bottom. With Bottom 100, chunk 8
        // and gap 2, the first starts at 92 and its gap at 90.
        const Integer Y = R.Bottom - I * Step + L.Gap;
        xp::FillSolid(DC, Bounds(R.Left, Y, Across, L.Chunk), clHighlight);
        xp::FillSolid(DC, Bounds(R.Left, Y - L.Gap, Across, L.Gap), Back);
      }
      xp::FillSolid(DC, {R.Left, R.Top, R.Right, R.Bottom - L.Count * Step}, Back);
    }
    return;
  }
  // The skin and theme images need not cover the whole client area, so the parent's background
  // goes underneath first.
  XPPaintParentBackground(this, DC);
  if (Mode == tdmSkin) {
    if (Horizontal)
      DrawSkinBitmap(Client, {4, 3, 5, 16}, {0, 0, 9, 19}, DC, XPSkinImage("XPPROGRESSBARHORZ")->Handle(), true);
    else DrawSkinBitmap(Client, {3, 4, 16, 5}, {0, 0, 19, 9}, DC, XPSkinImage("XPPROGRESSBARVERT")->Handle(), true);
    Select();
    // The literal 10 below is the chunk length Layout sets for this mode, with no gap; changing
    // one without the other would put the count out of step with the drawing.
    for (Integer I = 0; I < L.Count; ++I) {
      if (Horizontal)
        DrawSkinBitmap(Bounds(R.Left + 10 * I, R.Top, 10, R.Height()), {0, 6, 10, 7}, {0, 0, 10, 12}, DC,
                       XPSkinImage("XPPROGRESSCHUNKHORZ")->Handle(), true);
      else
        DrawSkinBitmap(Bounds(R.Left, R.Bottom - 10 * (I + 1), R.Width(), 10), {6, 0, 7, 10}, {0, 0, 12, 10}, DC,
                       XPSkinImage("XPPROGRESSCHUNKVERT")->Handle(), true);
    }
    return;
  }
  xp::DrawThemeProgressBar(DC, Client, !Horizontal);
  Select();
  // A theme with one-pixel chunks and no gap means a continuous bar. It is drawn below as a single
  // cell, sized by the position's share of the range, instead of many one-pixel cells.
  if (L.Chunk != 1 || L.Gap != 0) {
    TRect Cell = Horizontal ? TRect{R.Left, R.Top, R.Left + L.Chunk, R.Bottom}
                            : TRect{R.Left, R.Bottom - Step, R.Right, R.Bottom};
    for (Integer I = 0; I < L.Count; ++I) {
      xp::DrawThemeProgressChunk(DC, Cell, !Horizontal);
      if (Horizontal) Cell.Offset(Step, 0);
      else Cell.Offset(0, -Step);
    }
  } else {
    TRect Cell = R;
    if (FMax != FMin) {
      const double F = (double(FPosition) - FMin) / (double(FMax) - FMin);
      if (Horizontal) Cell.Right = R.Left + Integer(std::lrint(R.Width() * F));
      else Cell.Top = R.Bottom - Integer(std::lrint(R.Height() * F));
    }
    xp::DrawThemeProgressChunk(DC, Cell, !Horizontal);
  }
}

// Adds the bar to the class registry.
void Initialize_XPProgress() { RegisterClasses({TXPProgressBar::StaticClass()}); }

}  // namespace qw
