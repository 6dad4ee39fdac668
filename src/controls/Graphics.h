// Drawing routines of the control library: captions (alignment, ellipsis, accelerator, embossed
// disabled look, focus rectangle, vertical text), gradients, colour-keyed and alpha blits, the
// nine-part stretch of skin pieces, angles of dial instruments and colour arithmetic.
#pragma once

#include "base/Set.h"
#include "base/TypInfo.h"
#include "platform/Gdi.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"

namespace qw {

QW_ENUM(TXPDrawCaptionFlag, dcfFocusRect, dcfSunkenDisabled, dcfMultiline, dcfNoPrefix, dcfSmoothText, dcfVertical,
        dcfVertClockwise)
QW_SET(TXPDrawCaptionFlags, TXPDrawCaptionFlag)
QW_ENUM(TEllipsisPosition, epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis)

// The eight extra colour names.
inline constexpr TColor clMSMoneyPink = 0xAFB2D0, clMSMoneyGreen = 0xB3C7AE, clMSMoneyApricot = 0xC2F0FF,
                        clMSMoneyViolet = 0xC8AFA4, clMSMoneyTeal = 0xCBC9A3, clMSMoneyBlue = 0xD6CABC,
                        clMSMoneyCyan = 0xDAC6A3, clMSMoneySand = 0xDAECF0;

// ---- Captions

/// Draws Text in Rect; clDefault stands for the font's colour. With dcfSmoothText through the
/// anti-aliased renderer, else through the system's text output (DrawCaptionDC).
void DrawCaption(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color,
                 TAlignment Alignment, TTextLayout Layout, TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis);
void DrawCaptionDC(HDC DC, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color, TAlignment Alignment,
                   TTextLayout Layout, TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis);
/// The width (X) and height (Y) DrawCaption needs for Text in Rect.
void MeasureCaption(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font,
                    TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis, TPoint& Size);

// ---- Gradients and blits

void DrawLinearGradient(TCanvas* Canvas, const TRect& Rect, TColor BeginColor, TColor EndColor, bool Horizontal);
/// The gradient routine DrawLinearGradient uses: the system's GradientFill or the software one.
enum class TGradientRoutine { System, Software };
TGradientRoutine GradientRoutine();
void SetGradientRoutine(TGradientRoutine Value);
/// Copies an area leaving out the source pixels of TransparentColor.
void TransparentBlit(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY,
                     TColor TransparentColor);
void TransparentStretchBlit(HDC DestDC, int X, int Y, int DestWidth, int DestHeight, HDC SrcDC, int SrcX, int SrcY,
                            int SrcWidth, int SrcHeight, TColor TransparentColor);
/// BitBlt's arguments; blends through the source's per-pixel alpha (Rop is ignored).
void AlphaBitBlt(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY, DWORD Rop);
void AlphaStretchBlt(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY, int SrcWidth,
                     int SrcHeight, DWORD Rop);
void AlphaBlendDC(HDC DestDC, int X, int Y, int Width, int Height, HDC SrcDC, int SrcX, int SrcY, Byte Opacity,
                  bool PerPixelAlpha);
/// Nine-part stretch of Source (an area of Bitmap) into Dest; Inner gives, relative to Source,
/// the left and top border sizes and where the right and bottom borders begin.
void DrawSkinBitmap(const TRect& Dest, const TRect& Inner, const TRect& Source, HDC DC, HBITMAP Bitmap, bool Alpha);

// ---- Angles

struct TSinglePoint {
  float X = 0, Y = 0;
};
/// The angle folded into 0..360 (360 stays 360).
float NormalizeAngle(float Angle);
/// The point at Angle degrees (clockwise on the screen) and Radius from Centre.
void PointOnCircle(TSinglePoint Centre, TSinglePoint& Point, float Radius, float Angle);

// ---- Colours

TColor HSLToColor(Byte H, Byte S, Byte L);
/// H is not written for a grey.
void ColorToHSL(TColor Color, Byte& H, Byte& S, Byte& L);
TColor LightenColor(TColor Color, Byte Amount);
TColor ScaleColorBrightness(TColor Color, double Factor);
TColor ScaleColorRGB(TColor Color, double RedFactor, double GreenFactor, double BlueFactor);
TColor InterpolateColor(TColor Color1, TColor Color2, double T);
Byte GreyValue(Byte R, Byte G, Byte B);
TColor ColorToGrey(TColor Color);
AnsiString XPColorToString(TColor Color);
/// Raises EConvertError for a text that is neither a colour name nor a number.
TColor XPStringToColor(std::string_view Text);
AnsiString XPColorToDisplayName(TColor Color);

namespace xp {

/// A device-independent section without a colour table (16 bits and more); nil when it cannot be
/// made.
HBITMAP NewDIBSection(int Width, int Height, Word BitCount, bool TopDown, void** Bits);
/// The focus rectangle of a caption: R inflated by one, drawn in the window-frame and face colours.
void DrawCaptionFocusRect(HDC DC, TRect R);

/// How an area is turned for text that runs vertically: none, bottom to top, top to bottom.
enum class TTurn { None, CounterClockwise, Clockwise };
inline TTurn VerticalTurn(TXPDrawCaptionFlags Flags) {
  return !Flags.Contains(dcfVertical)       ? TTurn::None
         : Flags.Contains(dcfVertClockwise) ? TTurn::Clockwise
                                            : TTurn::CounterClockwise;
}

/// A 32-bit top-down picture of Width x Height pixels selected into a memory DC of its own.
class TPixelDC {
public:
  TPixelDC(int Width, int Height);
  ~TPixelDC();
  TPixelDC(const TPixelDC&) = delete;
  TPixelDC& operator=(const TPixelDC&) = delete;
  HDC DC() const { return FDC; }
  DWORD* Bits() const { return FBits; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

private:
  int FWidth, FHeight;
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
  DWORD* FBits = nullptr;
};

/// A copy of an area of a DC, turned so that vertical text is drawn horizontally (there are no
/// world transforms): DC() is a memory DC whose logical coordinates are the turned rectangle at
/// the area's top-left corner, Bits() its 32-bit top-down pixels (Width() x Height()); Commit turns
/// the result back into the target.
class TTurnedArea {
public:
  TTurnedArea(HDC Target, const TRect& Area, TTurn Turn);
  ~TTurnedArea();
  TTurnedArea(const TTurnedArea&) = delete;
  TTurnedArea& operator=(const TTurnedArea&) = delete;
  HDC DC() const { return FTurned.DC(); }
  DWORD* Bits() const { return FTurned.Bits(); }
  int Width() const { return FTurned.Width(); }
  int Height() const { return FTurned.Height(); }
  void Commit();

private:
  void Turn_(bool ToTarget);
  HDC FTarget;
  TRect FArea;
  TTurn FTurn;
  TPixelDC FAreaCopy;  // the area as it stands in the target
  TPixelDC FTurned;
};

}  // namespace xp

}  // namespace qw
