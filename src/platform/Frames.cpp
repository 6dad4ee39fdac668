// Three-dimensional edges and the standard frame controls, in the system colours.
#include <cmath>

#include "platform/GdiObjects.h"
#include "platform/Window.h"

namespace qw {

namespace {

// Draws a one-pixel solid line. LineTo leaves its end point out, so callers pass an end one step
// past the last pixel. The old pen goes back before the delete, because DeleteObject erases a pen
// even while a DC still has it selected.
void Line(HDC DC, int X0, int Y0, int X1, int Y1, COLORREF C) {
  HPEN Pen = CreatePen(PS_SOLID, 1, C);
  HGDIOBJ Old = SelectObject(DC, Pen);
  MoveToEx(DC, X0, Y0, nullptr);
  LineTo(DC, X1, Y1);
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

// The brush goes straight to FillRect and is not selected into the DC, so it can be deleted at
// once.
void Fill(HDC DC, const TRect& R, COLORREF C) {
  HBRUSH B = CreateSolidBrush(C);
  FillRect(DC, R, B);
  DeleteObject(B);
}

// One ring of an edge: top-left colour and bottom-right colour.
void Ring(HDC DC, TRect& R, UINT Flags, COLORREF TL, COLORREF BR) {
  // Bottom and right are drawn after top and left, so with all four flags the top-right and
  // bottom-left corners end up in BR.
  if (Flags & BF_TOP) Line(DC, R.Left, R.Top, R.Right, R.Top, TL);
  if (Flags & BF_LEFT) Line(DC, R.Left, R.Top, R.Left, R.Bottom, TL);
  if (Flags & BF_BOTTOM) Line(DC, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, BR);
  if (Flags & BF_RIGHT) Line(DC, R.Right - 1, R.Top, R.Right - 1, R.Bottom, BR);
  // Only the sides that were drawn move inward, so the next ring fits inside this one: {0, 0, 10,
  // 10} with BF_RECT becomes {1, 1, 9, 9}.
  if (Flags & BF_TOP) ++R.Top;
  if (Flags & BF_LEFT) ++R.Left;
  if (Flags & BF_BOTTOM) --R.Bottom;
  if (Flags & BF_RIGHT) --R.Right;
}

}  // namespace

// Draws the outer ring, then the inner one, on a local copy that Ring shrinks. The caller's
// rectangle changes only with BF_ADJUST.
BOOL DrawEdge(HDC DC, TRect& Rc, UINT Edge, UINT Flags) {
  if (!FindDC(DC)) return 0;
  TRect R = Rc;
  COLORREF Light = GetSysColor(COLOR_3DLIGHT), Hi = GetSysColor(COLOR_BTNHIGHLIGHT),
           Shadow = GetSysColor(COLOR_BTNSHADOW), Dark = GetSysColor(COLOR_3DDKSHADOW);
  if (Flags & BF_MONO) {
    COLORREF C = GetSysColor(COLOR_WINDOWFRAME);
    if (Edge & BDR_OUTER) Ring(DC, R, Flags, C, C);
    if (Edge & BDR_INNER) Ring(DC, R, Flags, C, C);
  } else if (Flags & BF_FLAT) {
    if (Edge & BDR_OUTER) Ring(DC, R, Flags, Shadow, Shadow);
    if (Edge & BDR_INNER) Ring(DC, R, Flags, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
  } else {
    bool Soft = Flags & BF_SOFT;
    // If both the raised and the sunken bit of a ring are set, raised wins. EDGE_RAISED (5) sets
    // both raised bits, giving Light/Dark outside and Hi/Shadow inside; BF_SOFT swaps Light and
    // Hi.
    if (Edge & BDR_RAISEDOUTER) Ring(DC, R, Flags, Soft ? Hi : Light, Dark);
    else if (Edge & BDR_SUNKENOUTER) Ring(DC, R, Flags, Soft ? Dark : Shadow, Hi);
    if (Edge & BDR_RAISEDINNER) Ring(DC, R, Flags, Soft ? Light : Hi, Shadow);
    else if (Edge & BDR_SUNKENINNER) Ring(DC, R, Flags, Soft ? Shadow : Dark, Light);
  }
  // The rings have already shrunk R, so the fill does not cover them.
  if (Flags & BF_MIDDLE) Fill(DC, R, GetSysColor(COLOR_BTNFACE));
  if (Flags & BF_ADJUST) Rc = R;
  return 1;
}

namespace {

// A filled triangle pointing in a direction (0 up, 1 down, 2 left, 3 right) centred in R.
void Arrow(HDC DC, const TRect& R, int Dir, COLORREF C) {
  // A 15 by 15 rectangle at the origin gives Size 5 and centre (7, 7), so an up arrow has its base
  // from (2, 9) to (12, 9) and its tip at (7, 4).
  int Size = std::max(2, std::min(R.Width(), R.Height()) / 3);
  int CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
  TPoint P[3];
  switch (Dir) {
    case 0:
      P[0] = {CX - Size, CY + Size / 2};
      P[1] = {CX + Size, CY + Size / 2};
      P[2] = {CX, CY - Size / 2 - 1};
      break;
    case 1:
      P[0] = {CX - Size, CY - Size / 2};
      P[1] = {CX + Size, CY - Size / 2};
      P[2] = {CX, CY + Size / 2 + 1};
      break;
    case 2:
      P[0] = {CX + Size / 2, CY - Size};
      P[1] = {CX + Size / 2, CY + Size};
      P[2] = {CX - Size / 2 - 1, CY};
      break;
    default:
      P[0] = {CX - Size / 2, CY - Size};
      P[1] = {CX - Size / 2, CY + Size};
      P[2] = {CX + Size / 2 + 1, CY};
      break;
  }
  // Polygon outlines with the pen and fills with the brush, so both carry the same colour to make
  // one solid shape.
  HBRUSH B = CreateSolidBrush(C);
  HPEN Pen = CreatePen(PS_SOLID, 1, C);
  HGDIOBJ OB = SelectObject(DC, B), OP = SelectObject(DC, Pen);
  Polygon(DC, P, 3);
  SelectObject(DC, OB);
  SelectObject(DC, OP);
  DeleteObject(B);
  DeleteObject(Pen);
}

// Places the three corners of the tick as fractions of R: in a 20 by 20 box at the origin they are
// (4, 10), (8, 14) and (16, 6).
void CheckMark(HDC DC, const TRect& R, COLORREF C) {
  int W = R.Width(), H = R.Height();
  TPoint P[3] = {{R.Left + W / 5, R.Top + H / 2},
                 {R.Left + W * 2 / 5, R.Top + H * 7 / 10},
                 {R.Left + W * 4 / 5, R.Top + H * 3 / 10}};
  // The tick is drawn twice, the second time one pixel lower, to make it two pixels thick.
  for (int D = 0; D < 2; ++D) {
    Line(DC, P[0].X, P[0].Y + D, P[1].X, P[1].Y + D, C);
    Line(DC, P[1].X, P[1].Y + D, P[2].X + 1, P[2].Y + D - 1, C);
  }
}

void Cross(HDC DC, const TRect& R, COLORREF C) {
  int S = std::min(R.Width(), R.Height()) / 4;
  int CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
  for (int D = 0; D < 2; ++D) {
    Line(DC, CX - S + D, CY - S, CX + S + 1 + D, CY + S + 1, C);
    Line(DC, CX + S - 1 + D, CY - S, CX - S - 2 + D, CY + S + 1, C);
  }
}

// The low byte of State picks the shape and the higher bits modify it. A push button fills R; the
// other kinds are drawn in a square at its left edge.
void DrawButton(HDC DC, TRect& R, UINT State) {
  COLORREF Text = GetSysColor(State & DFCS_INACTIVE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  UINT Kind = State & 0xFF;
  if (Kind == DFCS_BUTTONPUSH) {
    DrawEdge(DC, R, State & (DFCS_PUSHED | DFCS_CHECKED) ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_MIDDLE | (State & DFCS_FLAT ? BF_FLAT : 0) | (State & DFCS_ADJUSTRECT ? BF_ADJUST : 0));
    return;
  }
  int S = std::min(R.Width(), R.Height());
  // The square takes the shorter side and is centred vertically: a 10 by 20 rectangle gives a 10
  // by 10 box starting 5 pixels down.
  TRect Box = Bounds(R.Left, R.Top + (R.Height() - S) / 2, S, S);
  COLORREF Face = GetSysColor(State & (DFCS_PUSHED | DFCS_INACTIVE) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (Kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
    HBRUSH B = CreateSolidBrush(Face);
    HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ OB = SelectObject(DC, B), OP = SelectObject(DC, Pen);
    Ellipse(DC, Box.Left, Box.Top, Box.Right, Box.Bottom);
    SelectObject(DC, OP);
    SelectObject(DC, OB);
    DeleteObject(B);
    DeleteObject(Pen);
    if (State & DFCS_CHECKED) {
      TRect Dot = Box;
      // The dot is inset by a third on each side: a 13-pixel box loses 4 on each and leaves a dot
      // 5 wide.
      Dot.Inflate(-S / 3, -S / 3);
      HBRUSH DB = CreateSolidBrush(Text);
      HGDIOBJ OD = SelectObject(DC, DB);
      HGDIOBJ ON = SelectObject(DC, GetStockObject(NULL_PEN));
      Ellipse(DC, Dot.Left, Dot.Top, Dot.Right + 1, Dot.Bottom + 1);
      SelectObject(DC, ON);
      SelectObject(DC, OD);
      DeleteObject(DB);
    }
    return;
  }
  // BF_ADJUST shrinks Box to the inside of the edge, so the fill and the tick below do not
  // overwrite it.
  DrawEdge(DC, Box, EDGE_SUNKEN,
           BF_RECT | BF_ADJUST | (State & DFCS_FLAT ? BF_FLAT : 0) | (State & DFCS_MONO ? BF_MONO : 0));
  Fill(DC, Box, Face);
  if (State & DFCS_CHECKED) CheckMark(DC, Box, Text);
}

}  // namespace

// Answers 0 for an unknown DC or Type. A known Type answers 1 even if its kind matches no glyph.
BOOL DrawFrameControl(HDC DC, TRect& R, UINT Type, UINT State) {
  if (!FindDC(DC)) return 0;
  COLORREF Glyph = GetSysColor(State & DFCS_INACTIVE ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  switch (Type) {
    case DFC_BUTTON: DrawButton(DC, R, State); return 1;
    case DFC_SCROLL:
    case DFC_CAPTION: {
      TRect Face = R;
      // A size grip gets no raised face, so its three diagonal strokes sit on whatever is already
      // there.
      if (!(Type == DFC_SCROLL && (State & 0xFF) == DFCS_SCROLLSIZEGRIP))
        DrawEdge(DC, Face, State & DFCS_PUSHED ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_ADJUST | (State & DFCS_FLAT ? BF_FLAT : 0));
      UINT Kind = State & 0xFF;
      if (Type == DFC_SCROLL) {
        // The four scroll kinds, 0 to 3, have the same numbers as Arrow's directions and are
        // passed on unchanged.
        if (Kind <= DFCS_SCROLLRIGHT) Arrow(DC, Face, int(Kind), Glyph);
        else if (Kind == DFCS_SCROLLCOMBOBOX) Arrow(DC, Face, 1, Glyph);
        else if (Kind == DFCS_SCROLLSIZEGRIP)
          for (int I = 0; I < 3; ++I)
            Line(DC, R.Right - 1, R.Bottom - 4 - 4 * I, R.Right - 4 - 4 * I, R.Bottom - 1,
                 GetSysColor(COLOR_BTNSHADOW));
      } else if (Kind == DFCS_CAPTIONCLOSE) {
        Cross(DC, Face, Glyph);
      } else if (Kind == DFCS_CAPTIONMIN) {
        // A bar two pixels high, a quarter in from the sides: a 16 by 16 face at the origin gives
        // {4, 10, 12, 12}.
        Fill(DC,
             {Face.Left + Face.Width() / 4, Face.Bottom - Face.Height() / 4 - 2, Face.Right - Face.Width() / 4,
              Face.Bottom - Face.Height() / 4},
             Glyph);
      } else if (Kind == DFCS_CAPTIONMAX || Kind == DFCS_CAPTIONRESTORE) {
        TRect Box(Face.Left + Face.Width() / 4, Face.Top + Face.Height() / 4, Face.Right - Face.Width() / 4,
                  Face.Bottom - Face.Height() / 4);
        HBRUSH B = CreateSolidBrush(Glyph);
        FrameRect(DC, Box, B);
        DeleteObject(B);
        Fill(DC, {Box.Left, Box.Top, Box.Right, Box.Top + 2}, Glyph);
      } else if (Kind == DFCS_CAPTIONHELP) {
        Arrow(DC, Face, 0, Glyph);
      }
      return 1;
    }
    // Menu glyphs are drawn without a face, so the caller paints the background first.
    case DFC_MENU: {
      UINT Kind = State & 0xFF;
      if (Kind == DFCS_MENUARROW) Arrow(DC, R, 3, Glyph);
      else if (Kind == DFCS_MENUCHECK) CheckMark(DC, R, Glyph);
      else if (Kind == DFCS_MENUBULLET) {
        TRect Dot = R;
        Dot.Inflate(-R.Width() / 3, -R.Height() / 3);
        Fill(DC, Dot, Glyph);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace qw
