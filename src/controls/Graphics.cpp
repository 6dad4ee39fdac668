/*
 * Draws captions, gradients, masked and alpha blits and nine-part skin bitmaps through GDI, and
 * does the colour and angle arithmetic that goes with them. A caption enters at DrawCaption, which
 * hands smooth text to SmoothDrawText and the rest to DrawCaptionDC; that one clips, measures,
 * then places the block with DrawPlacedText. Vertical captions take the same path on a turned
 * pixel copy of the area, which must be committed to reach the target. Gradients follow one
 * process-wide routine setting, and the colour helpers resolve colours with ColorToRGB before
 * splitting them into channels.
 */
#include "controls/Graphics.h"

#include <cmath>
#include <numbers>

#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "controls/SmoothText.h"
#include "controls/StrUtils.h"
#include "runtime/Windows.h"

namespace qw {

namespace {

// Shared by every DrawLinearGradient call in the process; any value but Software leads to
// GradientFill.
TGradientRoutine GGradient = TGradientRoutine::System;

// Red is the lowest byte. Pass colours through ColorToRGB first: a system colour constant holds an
// index, not channels.
Byte R_(Integer C) { return Byte(C); }
Byte G_(Integer C) { return Byte(C >> 8); }
Byte B_(Integer C) { return Byte(C >> 16); }
// Rounds to nearest, and in the default rounding mode a tie goes to the even number: 127.5 gives
// 128, 2.5 gives 2.
Integer Round(double V) { return Integer(std::lrint(V)); }
Byte Clamp255(Integer V) { return Byte(std::clamp(V, 0, 255)); }

UINT TextFlags(TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis) {
  // Indexed by the enum value, so the entries must stay in the order of TEllipsisPosition.
  static constexpr UINT cEllipsis[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
  return (Flags.Contains(dcfMultiline) ? DT_WORDBREAK : DT_SINGLELINE) | cEllipsis[Ellipsis] |
         (Flags.Contains(dcfNoPrefix) ? DT_NOPREFIX : 0);
}

UINT AlignFlag(TAlignment Alignment) {
  return Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
}

/// Step 6 of the system caption: places the measured block and draws it.
void DrawPlacedText(HDC DC, const TRect& Rect, std::u16string_view Text, TColor Color, TAlignment Alignment,
                    TTextLayout Layout, TXPDrawCaptionFlags Flags, UINT F, Integer TW, Integer TH) {
  // T starts as the whole of Rect, is moved by the spare space, then cut to the measured size.
  // Centring a 40 wide text in 100 shifts it by 30. A block larger than Rect gets a negative shift
  // when centred and relies on the caller's clip.
  TRect T = Rect;
  if (Alignment == taRightJustify) T.Offset(Rect.Width() - TW, 0);
  else if (Alignment == taCenter) T.Offset((Rect.Width() - TW) / 2, 0);
  if (Layout == tlCenter) T.Offset(0, (Rect.Height() - TH) / 2);
  else if (Layout == tlBottom) T.Offset(0, Rect.Height() - TH);
  T.Right = T.Left + TW;
  T.Bottom = T.Top + TH;
  // The block is as wide as its widest line, so the alignment flag matters mainly for the shorter
  // lines of a multiline caption.
  UINT DrawFlags = AlignFlag(Alignment) | F;
  // Where is a copy, so the sunken look can draw twice from the same T.
  auto Draw = [&](TRect Where, TColor C) {
    SetTextColor(DC, ColorToRGB(C));
    DrawTextW(DC, Text.data(), Integer(Text.size()), &Where, DrawFlags);
  };
  if (Flags.Contains(dcfSunkenDisabled)) {
    // The highlight goes first, one pixel right and down, so that the shadow text covers it where
    // they overlap. Color is not used in this mode.
    Draw(T.Translated(1, 1), clBtnHighlight);
    Draw(T, clBtnShadow);
  } else {
    Draw(T, Color);
  }
  if (Flags.Contains(dcfFocusRect) && !Text.empty()) {
    xp::DrawCaptionFocusRect(DC, T.Intersect(Rect));
  }
}

// Computes only the first row (or column) pixel by pixel and copies it across the rest by reading
// it back from the DC. C1 and C2 must already be plain RGB, as R_, G_ and B_ read their bytes
// directly.
void SoftwareGradient(HDC DC, const TRect& R, TColor C1, TColor C2, bool Horizontal) {
  Integer N = Horizontal ? R.Width() : R.Height();
  if (N <= 0 || R.IsEmpty()) return;
  for (Integer I = 0; I < N; ++I) {
    auto Ch = [&](Byte A, Byte B) {
      // Dividing by N - 1 makes the last pixel exactly the end colour: 0 to 200 over 5 pixels
      // gives 0, 50, 100, 150, 200. A single pixel takes the first colour, which avoids a division
      // by zero.
      return N == 1 ? A : Byte(A + Round(double(I) * (Integer(B) - Integer(A)) / (N - 1)));
    };
    COLORREF C = RGB(Ch(R_(C1), R_(C2)), Ch(G_(C1), G_(C2)), Ch(B_(C1), B_(C2)));
    if (Horizontal) SetPixelV(DC, R.Left + I, R.Top, C);
    else SetPixelV(DC, R.Left, R.Top + I, C);
  }
  if (Horizontal)
    for (Integer Y = R.Top + 1; Y < R.Bottom; ++Y) BitBlt(DC, R.Left, Y, R.Width(), 1, DC, R.Left, R.Top, SRCCOPY);
  else
    for (Integer X = R.Left + 1; X < R.Right; ++X) BitBlt(DC, X, R.Top, 1, R.Height(), DC, R.Left, R.Top, SRCCOPY);
}

/// A monochrome mask of the source area: 1 where the source has TransparentColor.
struct TMask {
  TMask(HDC SrcDC, int SrcX, int SrcY, int W, int H, TColor TransparentColor) {
    DC = CreateCompatibleDC(0);
    Bitmap = CreateBitmap(W, H, 1, 1, nullptr);
    Old = SelectObject(DC, Bitmap);
    // When GDI copies colour to monochrome, pixels equal to the source DC's background colour
    // become 1 and all others 0. The caller's background colour is put back straight after the
    // copy.
    COLORREF OldBk = SetBkColor(SrcDC, ColorToRGB(TransparentColor));
    BitBlt(DC, 0, 0, W, H, SrcDC, SrcX, SrcY, SRCCOPY);
    SetBkColor(SrcDC, OldBk);
  }
  ~TMask() {
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back in first.
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
};

// Read in both directions, by XPColorToString and XPStringToColor, so a new entry here serves
// both.
const struct {
  TColor Color;
  const char* Name;
} cExtraColors[] = {
    {clMSMoneyGreen, "clMSMoneyGreen"}, {clMSMoneySand, "clMSMoneySand"}, {clMSMoneyViolet, "clMSMoneyViolet"},
    {clMSMoneyBlue, "clMSMoneyBlue"},   {clMSMoneyPink, "clMSMoneyPink"}, {clMSMoneyApricot, "clMSMoneyApricot"},
    {clMSMoneyCyan, "clMSMoneyCyan"},   {clMSMoneyTeal, "clMSMoneyTeal"},
};

}  // namespace

// ---- Clip and turned areas

namespace xp {

// The caller owns the returned bitmap; Bits receives its pixel memory, which lives as long as the
// bitmap. A negative height makes row 0 the top row.
HBITMAP NewDIBSection(int Width, int Height, Word BitCount, bool TopDown, void** Bits) {
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = Width;
  BI.bmiHeader.biHeight = TopDown ? -Height : Height;
  BI.bmiHeader.biBitCount = BitCount;
  return CreateDIBSection(0, &BI, DIB_RGB_COLORS, Bits, 0, 0);
}

// R grows by one pixel on each side, which is why DrawCaptionDC clips one pixel outside its
// rectangle. The text and background colours stay changed on the DC.
void DrawCaptionFocusRect(HDC DC, TRect R) {
  R.Inflate(1, 1);
  SetTextColor(DC, ColorToRGB(clWindowFrame));
  SetBkColor(DC, ColorToRGB(clBtnFace));
  DrawFocusRect(DC, R);
}

TPixelDC::TPixelDC(int Width, int Height) : FWidth(Width), FHeight(Height), FDC(CreateCompatibleDC(0)) {
  // 32 bits per pixel and top-down, so rows have no padding and the pixel (x, y) is FBits[y *
  // Width + x]; Turn_ depends on this.
  FBitmap = NewDIBSection(Width, Height, 32, true, reinterpret_cast<void**>(&FBits));
  FOld = SelectObject(FDC, FBitmap);
}

TPixelDC::~TPixelDC() {
  SelectObject(FDC, FOld);
  DeleteObject(FBitmap);
  DeleteDC(FDC);
}

namespace {
// Keeps the bitmaps of an empty area at least 1 x 1.
int AtLeastOne(int N) { return std::max(N, 1); }
}  // namespace

// Copies the target's pixels and turns them, so that drawing on the turned DC blends with the
// existing background. FTurned takes its size from FAreaCopy, with the sides swapped when there is
// a turn, so FAreaCopy must be constructed first.
TTurnedArea::TTurnedArea(HDC Target, const TRect& Area, TTurn Turn)
    : FTarget(Target),
      FArea(Area),
      FTurn(Turn),
      FAreaCopy(AtLeastOne(Area.Width()), AtLeastOne(Area.Height())),
      FTurned(Turn == TTurn::None ? FAreaCopy.Width() : FAreaCopy.Height(),
              Turn == TTurn::None ? FAreaCopy.Height() : FAreaCopy.Width()) {
  BitBlt(FAreaCopy.DC(), 0, 0, FAreaCopy.Width(), FAreaCopy.Height(), Target, Area.Left, Area.Top, SRCCOPY);
  Turn_(false);
  // Makes the logical point (Area.Left, Area.Top) the first pixel of the turned bitmap, so callers
  // keep using the target's coordinates.
  SetWindowOrgEx(FTurned.DC(), Area.Left, Area.Top, nullptr);
}

TTurnedArea::~TTurnedArea() = default;

// Bottom to top, turned pixel (u, v) is area pixel (v, H - 1 - u); top to bottom it is
// (W - 1 - v, u).
void TTurnedArea::Turn_(bool ToTarget) {
  // GDI may still hold batched drawing; it has to finish before the pixels are read or written
  // directly.
  GdiFlush();
  const int W = FAreaCopy.Width(), H = FAreaCopy.Height(), TW = FTurned.Width(), TH = FTurned.Height();
  for (int V = 0; V < TH; ++V)
    for (int U = 0; U < TW; ++U) {
      // For an area 20 wide and 100 high the turned bitmap is 100 x 20. Its pixel (0, 0) is area
      // pixel (0, 99) when turned bottom to top, so text starts at the bottom left, and (19, 0)
      // when clockwise, so it starts at the top right.
      int X = FTurn == TTurn::None ? U : FTurn == TTurn::Clockwise ? W - 1 - V : V;
      int Y = FTurn == TTurn::None ? V : FTurn == TTurn::Clockwise ? U : H - 1 - U;
      DWORD& A = FAreaCopy.Bits()[Y * W + X];
      DWORD& T = FTurned.Bits()[V * TW + U];
      if (ToTarget) A = T;
      else T = A;
    }
}

// Turns the drawing back and copies it to the target. Without this call whatever was drawn on the
// turned DC is lost.
void TTurnedArea::Commit() {
  Turn_(true);
  BitBlt(FTarget, FArea.Left, FArea.Top, FArea.Width(), FArea.Height(), FAreaCopy.DC(), 0, 0, SRCCOPY);
}

}  // namespace xp

// ---- Captions

void DrawCaption(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color,
                 TAlignment Alignment, TTextLayout Layout, TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis) {
  if (Color == clDefault) Color = Font->Color();
  if (Flags.Contains(dcfSmoothText))
    SmoothDrawText(Canvas, Rect, Text, Font, Color, Alignment, Layout, Flags, Ellipsis);
  else DrawCaptionDC(Canvas->Handle(), Rect, Text, Font, Color, Alignment, Layout, Flags, Ellipsis);
}

void DrawCaptionDC(HDC DC, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color, TAlignment Alignment,
                   TTextLayout Layout, TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis) {
  // Repeated from DrawCaption because this function can also be called directly with clDefault.
  if (Color == clDefault) Color = Font->Color();
  TDCSaver Saver(DC);
  HGDIOBJ OldFont = SelectObject(DC, Font->Handle());
  HRGN Saved;
  // The extra pixel on each side leaves room for the focus rectangle, which is drawn just outside
  // the text.
  ClipRectSave(DC, {Rect.Left - 1, Rect.Top - 1, Rect.Right + 1, Rect.Bottom + 1}, Saved, false);
  // Runs on both ways out, the horizontal return and the end of the vertical path.
  TScopeExit Restore([&] {
    SelectObject(DC, OldFont);
    ClipRegionRestore(DC, Saved);
  });
  bool Vertical = Flags.Contains(dcfVertical);
  // For vertical text the layout rectangle keeps its corner and swaps its sides, matching the
  // turned DC: 20 x 100 becomes 100 x 20.
  TRect R = Vertical ? Bounds(Rect.Left, Rect.Top, Rect.Height(), Rect.Width()) : Rect;
  UINT F = TextFlags(Flags, Ellipsis);
  // DT_CALCRECT draws nothing and writes the needed size into M, hence the copy of R. This also
  // sets the transparent background mode that the later drawing on the same DC needs.
  auto Measure = [&](HDC On) {
    SetBkMode(On, TRANSPARENT);
    TRect M = R;
    DrawTextW(On, Text.data(), Integer(Text.size()), &M, F | DT_CALCRECT);
    return M;
  };
  if (!Vertical) {
    TRect M = Measure(DC);
    DrawPlacedText(DC, R, Text, Color, Alignment, Layout, Flags, F, M.Width(), M.Height());
    return;
  }
  // No world transforms here: the text is drawn horizontally on a turned copy of the area.
  xp::TTurnedArea Area(DC, Rect, xp::VerticalTurn(Flags));
  HDC T = Area.DC();
  // The turned DC is a separate DC and doesn't share the font selected into the target.
  SelectObject(T, Font->Handle());
  TRect M = Measure(T);
  DrawPlacedText(T, R, Text, Color, Alignment, Layout, Flags, F, M.Width(), M.Height());
  Area.Commit();
}

void MeasureCaption(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font,
                    TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis, TPoint& Size) {
  Canvas->SetFont(Font);
  if (Flags.Contains(dcfSmoothText)) {
    WideString S(Text);
    // The smooth measuring works on the text as displayed, so accelerator marks are removed first
    // unless dcfNoPrefix says they are ordinary characters.
    if (!Flags.Contains(dcfNoPrefix)) S = RemoveAccelCharsW(S);
    // Both branches measure as horizontal text; the swap at the end alone accounts for the turn,
    // so an 80 x 14 caption is reported as 14 x 80 when vertical.
    TXPDrawCaptionFlags F = Flags - TXPDrawCaptionFlags{dcfVertical, dcfVertClockwise};
    Size.X = SmoothTextWidthInRect(Canvas, S, Rect, F);
    Size.Y = SmoothTextHeightInRect(Canvas, S, Rect, F);
  } else {
    TRect M = Rect;
    HDC DC = Canvas->Handle();
    HGDIOBJ Old = SelectObject(DC, Font->Handle());
    DrawTextW(DC, Text.data(), Integer(Text.size()), &M, TextFlags(Flags, Ellipsis) | DT_CALCRECT);
    SelectObject(DC, Old);
    Size = {M.Width(), M.Height()};
  }
  if (Flags.Contains(dcfVertical)) std::swap(Size.X, Size.Y);
}

// ---- Gradients and blits

TGradientRoutine GradientRoutine() { return GGradient; }
void SetGradientRoutine(TGradientRoutine Value) { GGradient = Value; }

void DrawLinearGradient(TCanvas* Canvas, const TRect& Rect, TColor BeginColor, TColor EndColor, bool Horizontal) {
  Integer C1 = ColorToRGB(BeginColor), C2 = ColorToRGB(EndColor);
  HDC DC = Canvas->Handle();
  if (GGradient == TGradientRoutine::Software) {
    SoftwareGradient(DC, Rect, C1, C2, Horizontal);
    return;
  }
  TRIVERTEX V[2];
  V[0].x = Rect.Left;
  V[0].y = Rect.Top;
  // GradientFill takes 16-bit channels, so each byte moves to the high half: 0xD2 becomes 0xD200.
  V[0].Red = COLOR16(R_(C1) << 8);
  V[0].Green = COLOR16(G_(C1) << 8);
  V[0].Blue = COLOR16(B_(C1) << 8);
  V[1].x = Rect.Right;
  V[1].y = Rect.Bottom;
  V[1].Red = COLOR16(R_(C2) << 8);
  V[1].Green = COLOR16(G_(C2) << 8);
  V[1].Blue = COLOR16(B_(C2) << 8);
  // The one rectangle of the mesh, given as indexes into V: its upper left and lower right
  // corners.
  GRADIENT_RECT Mesh{0, 1};
  GradientFill(DC, V, 2, &Mesh, 1, Horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void TransparentBlit(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY,
                     TColor TransparentColor) {
  if (Width <= 0 || Height <= 0) return;
  TMask Mask(SrcDC, SrcX, SrcY, Width, Height, TransparentColor);
  // Where the mask is 1 (the transparent colour) the destination stays; where it is 0 the source
  // is copied. The mask covers just the source area, so its offset is 0, 0.
  MaskBlt(DestDC, X, Y, Width, Height, SrcDC, SrcX, SrcY, Mask.Bitmap, 0, 0, 0xCCAA0029);
}

void TransparentStretchBlit(HDC DestDC, int X, int Y, int DestWidth, int DestHeight, HDC SrcDC, int SrcX, int SrcY,
                            int SrcWidth, int SrcHeight, TColor TransparentColor) {
  if (SrcWidth <= 0 || SrcHeight <= 0 || DestWidth <= 0 || DestHeight <= 0) return;
  TMask Mask(SrcDC, SrcX, SrcY, SrcWidth, SrcHeight, TransparentColor);
  // Copying a monochrome bitmap to a colour DC paints 1 bits in the background colour and 0 bits
  // in the text colour. White and black turn the mask into "keep" and "clear" for the AND step.
  COLORREF OldBk = SetBkColor(DestDC, 0xFFFFFF), OldText = SetTextColor(DestDC, 0);
  // XOR, AND, XOR: after the first step a pixel holds D ^ S. The mask clears it to 0 where the
  // source is opaque, so the last step leaves S there; elsewhere D ^ S ^ S gives D back. Both
  // source copies must be stretched identically for this to cancel out.
  StretchBlt(DestDC, X, Y, DestWidth, DestHeight, SrcDC, SrcX, SrcY, SrcWidth, SrcHeight, SRCINVERT);
  StretchBlt(DestDC, X, Y, DestWidth, DestHeight, Mask.DC, 0, 0, SrcWidth, SrcHeight, SRCAND);
  StretchBlt(DestDC, X, Y, DestWidth, DestHeight, SrcDC, SrcX, SrcY, SrcWidth, SrcHeight, SRCINVERT);
  SetBkColor(DestDC, OldBk);
  SetTextColor(DestDC, OldText);
}

void AlphaBitBlt(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY, DWORD Rop) {
  AlphaStretchBlt(DestDC, X, Y, Width, Height, SrcDC, SrcX, SrcY, Width, Height, Rop);
}

// The last parameter is ignored: the operation is always a source-over blend. AC_SRC_ALPHA expects
// source colours already multiplied by their alpha.
void AlphaStretchBlt(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY, int SrcWidth,
                     int SrcHeight, DWORD) {
  BLENDFUNCTION B{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(DestDC, X, Y, Width, Height, SrcDC, SrcX, SrcY, SrcWidth, SrcHeight, B);
}

void AlphaBlendDC(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY, Byte Opacity,
                  bool PerPixelAlpha) {
  // Opacity applies to the whole bitmap and, with PerPixelAlpha, multiplies with each pixel's own
  // alpha; the source must then be premultiplied.
  BLENDFUNCTION B{AC_SRC_OVER, 0, Opacity, Byte(PerPixelAlpha ? AC_SRC_ALPHA : 0)};
  AlphaBlend(DestDC, X, Y, Width, Height, SrcDC, SrcX, SrcY, Width, Height, B);
}

// Draws a bitmap in nine parts: corners at their own size, edges stretched along one direction,
// the middle along both. Inner is relative to Source's top-left corner, not to the bitmap's.
// Bitmap must not be selected into another DC during the call.
void DrawSkinBitmap(const TRect& Dest, const TRect& Inner, const TRect& Source, HDC DC, HBITMAP Bitmap, bool Alpha) {
  SetStretchBltMode(DC, HALFTONE);
  HDC Mem = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(Mem, Bitmap);
  TScopeExit Release([&] {
    SelectObject(Mem, Old);
    DeleteDC(Mem);
  });
  const int L = Inner.Left, T = Inner.Top;
  // The right and bottom borders are what Source has beyond Inner. With Source 30 wide and Inner
  // from 8 to 22, both side borders are 8 and the middle is 14; a Dest 100 wide leaves 84 for the
  // stretched middle.
  const int RW = Source.Width() - Inner.Right, BH = Source.Height() - Inner.Bottom;
  const int MW = Inner.Right - Inner.Left, MH = Inner.Bottom - Inner.Top;
  const int DW = Dest.Width() - L - RW, DH = Dest.Height() - T - BH;
  const int SX = Source.Left, SY = Source.Top;
  auto Corner = [&](int X, int Y, int W, int H, int SrcX, int SrcY) {
    if (W <= 0 || H <= 0) return;
    if (Alpha) AlphaBitBlt(DC, X, Y, W, H, Mem, SrcX, SrcY, SRCCOPY);
    else BitBlt(DC, X, Y, W, H, Mem, SrcX, SrcY, SRCCOPY);
  };
  auto Stretch = [&](int X, int Y, int W, int H, int SrcX, int SrcY, int SW, int SH) {
    // A Dest smaller than its two borders makes DW or DH negative; those parts are skipped and the
    // corners overlap.
    if (W <= 0 || H <= 0 || SW <= 0 || SH <= 0) return;
    if (Alpha) AlphaStretchBlt(DC, X, Y, W, H, Mem, SrcX, SrcY, SW, SH, SRCCOPY);
    else StretchBlt(DC, X, Y, W, H, Mem, SrcX, SrcY, SW, SH, SRCCOPY);
  };
  const int X1 = Dest.Left + L, X2 = Dest.Right - RW, Y1 = Dest.Top + T, Y2 = Dest.Bottom - BH;
  Corner(Dest.Left, Dest.Top, L, T, SX, SY);
  Stretch(Dest.Left, Y1, L, DH, SX, SY + T, L, MH);
  Corner(Dest.Left, Y2, L, BH, SX, SY + Inner.Bottom);
  Stretch(X1, Dest.Top, DW, T, SX + L, SY, MW, T);
  Stretch(X1, Y1, DW, DH, SX + L, SY + T, MW, MH);
  Stretch(X1, Y2, DW, BH, SX + L, SY + Inner.Bottom, MW, BH);
  Corner(X2, Dest.Top, RW, T, SX + Inner.Right, SY);
  Stretch(X2, Y1, RW, DH, SX + Inner.Right, SY + T, RW, MH);
  Corner(X2, Y2, RW, BH, SX + Inner.Right, SY + Inner.Bottom);
}

// ---- Angles

float NormalizeAngle(float Angle) {
  // The remainder at once: stepping by 360 would never end for an angle far out (1e30 - 360 is
  // 1e30 again in single precision).
  if (Angle < 0) {
    // fmod keeps the sign of its first argument, so -370 gives -10 and then 350.
    Angle = std::fmod(Angle, 360.0f);
    if (Angle < 0) Angle += 360;
  } else if (Angle > 360) {
    Angle = std::fmod(Angle, 360.0f);
    // A full turn stays 360 rather than becoming 0: 720 gives 360, just as 360 itself passes
    // through unchanged.
    if (Angle == 0) Angle = 360;
  }
  return Angle;
}

// Angle is in degrees. With y growing downwards angles run clockwise: radius 10 at 90 gives the
// point 10 below the centre.
void PointOnCircle(TSinglePoint Centre, TSinglePoint& Point, float Radius, float Angle) {
  double A = Angle * std::numbers::pi / 180;
  Point.X = float(Centre.X + Radius * std::cos(A));
  Point.Y = float(Centre.Y + Radius * std::sin(A));
}

// ---- Colours

void ColorToHSL(TColor Color, Byte& H, Byte& S, Byte& L) {
  Integer C = ColorToRGB(Color);
  double R = R_(C) / 255.0, G = G_(C) / 255.0, B = B_(C) / 255.0;
  double Max = std::max({R, G, B}), Min = std::min({R, G, B});
  double Light = (Max + Min) / 2;
  // A grey has no hue, so H is left as the caller had it; set it beforehand if it is read
  // afterwards.
  if (Max == Min) {
    S = 0;
    L = Byte(Round(Min * 255));
    return;
  }
  double D = Max - Min;
  double Sat = Light < 0.5 ? D / (Max + Min) : D / (2 - Max - Min);
  // Each channel owns a third of the circle, at 0, 2 and 4 of six sectors. With red largest and
  // blue above green the value is negative and is wrapped by adding 1 below.
  double Hue = R == Max ? (G - B) / D : G != Max ? (R - G) / D + 4 : (B - R) / D + 2;
  Hue /= 6;
  if (Hue < 0) Hue += 1;
  H = Byte(Round(Hue * 255));
  S = Byte(Round(Sat * 255));
  L = Byte(Round(Light * 255));
}

TColor HSLToColor(Byte H, Byte S, Byte L) {
  double Sat = S / 255.0;
  if (Sat == 0) return RGB(L, L, L);
  double Light = L / 255.0;
  // M2 is the level of the strongest channel and M1 of the weakest; HueToChannel picks a point
  // between them. Byte rounding makes the round trip inexact: 0, 255, 128 comes back as 255, 1, 1,
  // not pure red.
  double M2 = Light >= 0.5 ? Light + Sat - Light * Sat : Light * (1 + Sat);
  double M1 = 2 * Light - M2;
  double Hue = H / 255.0;
  auto HueToChannel = [&](double X) {
    if (X < 0) X += 1;
    else if (X > 1) X -= 1;
    double V = 6 * X < 1   ? M1 + (M2 - M1) * 6 * X
               : 2 * X < 1 ? M2
               : 3 * X < 2 ? M1 + (M2 - M1) * (2.0 / 3 - X) * 6
                           : M1;
    return Byte(Round(V * 255));
  };
  return RGB(HueToChannel(Hue + 1.0 / 3), HueToChannel(Hue), HueToChannel(Hue - 1.0 / 3));
}

TColor LightenColor(TColor Color, Byte Amount) {
  Integer C = ColorToRGB(Color);
  // Stops at 255 instead of wrapping: 240 lightened by 32 gives 255.
  auto L = [&](Byte V) { return V < 255 - Amount ? Byte(V + Amount) : Byte(255); };
  return (C & 0xFF000000) | RGB(L(R_(C)), L(G_(C)), L(B_(C)));
}

TColor ScaleColorBrightness(TColor Color, double Factor) {
  Integer C = ColorToRGB(Color);
  // The shift by one lets black brighten too: with factor 2, 0 becomes 1 and 127 becomes 255.
  // Factor 1 changes nothing, and factor 0 gives -1, clamped to 0.
  auto S = [&](Byte V) { return Clamp255(Round((V + 1) * Factor - 1)); };
  return (C & 0xFF000000) | RGB(S(R_(C)), S(G_(C)), S(B_(C)));
}

// Plain multiplication, so unlike in ScaleColorBrightness a channel of 0 stays 0 whatever its
// factor.
TColor ScaleColorRGB(TColor Color, double RedFactor, double GreenFactor, double BlueFactor) {
  Integer C = ColorToRGB(Color);
  return (C & 0xFF000000) | RGB(Clamp255(Round(R_(C) * RedFactor)), Clamp255(Round(G_(C) * GreenFactor)),
                                Clamp255(Round(B_(C) * BlueFactor)));
}

TColor InterpolateColor(TColor Color1, TColor Color2, double T) {
  Integer A = ColorToRGB(Color1), B = ColorToRGB(Color2);
  DWORD Result = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Integer X = (DWORD(A) >> Shift) & 0xFF, Y = (DWORD(B) >> Shift) & 0xFF;
    // T is expected within 0 to 1. Outside it the mask wraps the byte instead of clamping: from
    // 200 to 250 at 1.5 gives 275, stored as 19. The top byte is interpolated like the others.
    Result |= DWORD((X + Round((Y - X) * T)) & 0xFF) << Shift;
  }
  return TColor(Result);
}

// The weights add up to 256, so the shift by 8 maps white to exactly 255.
Byte GreyValue(Byte R, Byte G, Byte B) { return Byte((77 * R + 151 * G + 28 * B) >> 8); }

TColor ColorToGrey(TColor Color) {
  Integer C = ColorToRGB(Color);
  Byte G = GreyValue(R_(C), G_(C), B_(C));
  return RGB(G, G, G);
}

AnsiString XPColorToString(TColor Color) {
  for (const auto& E : cExtraColors)
    if (E.Color == Color) return E.Name;
  return ColorToString(Color);
}

TColor XPStringToColor(std::string_view Text) {
  for (const auto& E : cExtraColors)
    if (SameText(Text, E.Name)) return E.Color;
  return StringToColor(Text);
}

AnsiString XPColorToDisplayName(TColor Color) {
  AnsiString S = XPColorToString(Color);
  // Turns clMSMoneySand into MSMoneySand, which the table lookup in XPStringToColor no longer
  // matches. Text without the prefix is returned whole.
  if (S.size() >= 2 && SameText(std::string_view(S).substr(0, 2), "cl")) S.erase(0, 2);
  return S;
}

}  // namespace qw
