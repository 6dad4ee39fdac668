// The class library's graphics objects: colours, fonts, pens, brushes, the canvas, and the
// graphic classes (bitmap, icon, picture) with their file-format registry.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "base/Events.h"
#include "base/Persistent.h"
#include "platform/Geometry.h"
#include "ui/ValueSets.h"

namespace qw {

class TStream;
class TFiler;
class TCanvas;
class TBitmap;
class TGraphic;
class TIcon;

// ---- Colours

/// A system colour: resolved through GetSysColor when drawn.
constexpr TColor SystemColor(int Index) { return TColor(0x80000000u | unsigned(Index)); }

inline constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1), clActiveCaption = SystemColor(2),
                        clInactiveCaption = SystemColor(3), clMenu = SystemColor(4), clWindow = SystemColor(5),
                        clWindowFrame = SystemColor(6), clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                        clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10),
                        clInactiveBorder = SystemColor(11), clAppWorkSpace = SystemColor(12),
                        clHighlight = SystemColor(13), clHighlightText = SystemColor(14), clBtnFace = SystemColor(15),
                        clBtnShadow = SystemColor(16), clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                        clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                        cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22), clInfoText = SystemColor(23),
                        clInfoBk = SystemColor(24), clHotLight = SystemColor(26),
                        clGradientActiveCaption = SystemColor(27), clGradientInactiveCaption = SystemColor(28),
                        clMenuHighlight = SystemColor(29), clMenuBar = SystemColor(30);
inline constexpr TColor clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
                        clLtGray = 0xC0C0C0, clDkGray = 0x808080;

/// The RGB value of a colour; system colours are looked up, clNone and clDefault stay as they are.
Integer ColorToRGB(TColor Color);
/// "clRed" for a named colour, else "$00BBGGRR".
AnsiString ColorToString(TColor Color);
/// A colour name or a number ("$FF8000", "255"); raises EConvertError for anything else.
TColor StringToColor(std::string_view S);
bool ColorToIdent(Integer Color, AnsiString& Ident);
bool IdentToColor(std::string_view Ident, Integer& Color);
/// Calls Proc with each colour name of the table.
void GetColorValues(const std::function<void(const AnsiString&)>& Proc);
/// The descriptor of TColor: an Integer type whose values stream as colour names.
const TTypeInfo* TypeInfoTColor();
/// The descriptor of TFontCharset (a Byte that streams as a charset name).
const TTypeInfo* TypeInfoTFontCharset();
bool CharsetToIdent(Integer Charset, AnsiString& Ident);
bool IdentToCharset(std::string_view Ident, Integer& Charset);

// ---- Enumerations

QW_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
QW_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural)
QW_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate)
QW_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
        pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
QW_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)
QW_ENUM(TFillStyle, fsSurface, fsBorder)
QW_ENUM(TFillMode, fmAlternate, fmWinding)
QW_ENUM(TCanvasState, csHandleValid, csFontValid, csPenValid, csBrushValid)
QW_SET(TCanvasStates, TCanvasState)
QW_ENUM(TTextFormats, tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
        tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading, tfSingleLine, tfTop,
        tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak, tfPrefixOnly, tfTabStop, tfWordEllipsis,
        tfComposited)
QW_SET(TTextFormat, TTextFormats)
QW_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
QW_ENUM(TTransparentMode, tmAuto, tmFixed)
QW_ENUM(TBitmapHandleType, bmDIB, bmDDB)

using TFontCharset = Byte;
/// A raster operation for CopyRect and Draw (the platform's SRCCOPY and the rest).
using TCopyMode = Integer;
inline constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                           cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                           cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                           cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                           cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

// ---- Drawing objects

/// The base of fonts, pens and brushes: a logical description, a handle made from it on demand,
/// and a change notification.
class TGraphicsObject : public TPersistent {
  QW_CLASS(TGraphicsObject, TPersistent)
public:
  TNotifyEvent OnChange;
  /// Whether the object has its own (not the stock) handle now.
  bool HandleAllocated() const { return FHandle != 0; }

protected:
  /// Drops the handle and tells OnChange.
  virtual void Changed();
  void FreeHandle();
  HGDIOBJ FHandle = 0;
  bool FOwnsHandle = true;
};

class TFont : public TGraphicsObject {
  QW_CLASS(TFont, TGraphicsObject)
public:
  TFont();
  ~TFont() override;
  void Assign(TPersistent* Source) override;

  HFONT Handle();
  /// Takes over the description of a font handle (the handle stays the caller's).
  void SetHandle(HFONT Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  /// Character height in pixels, negative as the platform wants it.
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  /// Size in points at PixelsPerInch.
  Integer Size() const;
  void SetSize(Integer Value);
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }

private:
  TColor FColor;
  Integer FHeight = -11;
  AnsiString FName = "Tahoma";
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = 1;  // DEFAULT_CHARSET
  Integer FOrientation = 0;
  TFontQuality FQuality = fqDefault;
  Integer FPixelsPerInch = 96;
};

class TPen : public TGraphicsObject {
  QW_CLASS(TPen, TGraphicsObject)
public:
  TPen() = default;
  ~TPen() override;
  void Assign(TPersistent* Source) override;

  HPEN Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);

private:
  TColor FColor = clBlack;
  TPenMode FMode = pmCopy;
  TPenStyle FStyle = psSolid;
  Integer FWidth = 1;
};

class TBrush : public TGraphicsObject {
  QW_CLASS(TBrush, TGraphicsObject)
public:
  TBrush() = default;
  ~TBrush() override;
  void Assign(TPersistent* Source) override;

  HBRUSH Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  /// A pattern bitmap (the brush keeps its own copy); nil for a plain brush.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* Value);
  /// Drops a handle made from a system colour, which may have changed since.
  void SysColorChanged();

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  std::unique_ptr<TBitmap> FBitmap;
};

/// The platform's raster mix of a pen mode.
int PenModeToRop2(TPenMode Mode);

// ---- Canvas

/// Drawing on a device context with a pen, a brush and a font that are selected when needed.
class TCanvas : public TPersistent {
  QW_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  /// The device context; CreateHandle makes one when there is none.
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != 0; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TPoint PenPos();
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
  TColor Pixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);
  /// The clipping box in the canvas's coordinates.
  TRect ClipRect();
  /// The flags TextOut and TextRect pass on (ETO_OPAQUE, ETO_CLIPPED...).
  Integer TextFlags() const { return FTextFlags; }
  void SetTextFlags(Integer Value) { FTextFlags = Value; }
  TCanvasStates State() const { return FState; }

  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Polygon(std::span<const TPoint> Points);
  void Polyline(std::span<const TPoint> Points);
  void PolyBezier(std::span<const TPoint> Points);
  /// Fills with the brush, no outline.
  void FillRect(const TRect& R);
  /// A one-pixel border drawn with the brush.
  void FrameRect(const TRect& R);
  void DrawFocusRect(const TRect& R);
  /// Fills the area around (X, Y) with the brush: the pixels of Color (fsSurface) or every pixel
  /// up to a border of Color (fsBorder), four-connected.
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);
  void TextOut(Integer X, Integer Y, std::string_view Text);
  /// Text at (X, Y) clipped to R; the background of R is filled when the brush is not clear.
  void TextRect(const TRect& R, Integer X, Integer Y, std::string_view Text);
  /// Formatted text in R; with tfCalcRect R receives the bounds and nothing is drawn.
  void TextRect(TRect& R, AnsiString& Text, TTextFormat Format);
  Integer TextWidth(std::string_view Text);
  Integer TextHeight(std::string_view Text);
  TSize TextExtent(std::string_view Text);
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  /// Copies Source's rectangle to Dest with CopyMode, stretched as needed.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  /// Copies with the pixels of Color made the brush's colour.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
  /// Drops the selected objects so that the next call selects them again.
  void Refresh();

  /// Serialises drawing from several threads; the canvas keeps its handle while locked.
  void Lock();
  void Unlock();
  bool TryLock();
  Integer LockCount() const { return FLockCount; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changing();
  virtual void Changed();
  /// Makes a device context when the canvas needs one and has none.
  virtual void CreateHandle() {}
  /// Makes sure the handle and the selected objects are ready.
  void RequiredState(TCanvasStates ReqState);
  void DeselectHandles();

private:
  friend class TBitmap;
  void CreateFont();
  void CreatePen();
  void CreateBrush();
  void ObjectChanged(TObject* Sender);

  HDC FHandle = 0;
  TCanvasStates FState;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TPoint FPenPos;
  TCopyMode FCopyMode = cmSrcCopy;
  Integer FTextFlags = 0;
  HGDIOBJ FOldFont = 0, FOldPen = 0, FOldBrush = 0;
  std::recursive_mutex FLock;
  Integer FLockCount = 0;
};

/// The platform's DrawText flags of a text format.
UINT TextFormatToFlags(TTextFormat Format);

// ---- Graphics

/// An image that can be drawn on a canvas and kept in a stream.
class TGraphic : public TPersistent {
  QW_CLASS(TGraphic, TPersistent)
public:
  TGraphic() = default;

  virtual bool Empty() = 0;
  virtual Integer Width() = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual Integer Height() = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual void SetSize(Integer AWidth, Integer AHeight);
  bool Transparent() { return GetTransparent(); }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  virtual void LoadFromFile(const AnsiString& FileName);
  virtual void SaveToFile(const AnsiString& FileName);
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  /// Draws the image stretched into R.
  virtual void Draw(TCanvas* ACanvas, const TRect& R) = 0;

  TNotifyEvent OnChange;

protected:
  friend class TCanvas;
  friend class TPicture;
  virtual void Changed(TObject* Sender);
  virtual bool GetTransparent() { return FTransparent; }
  void DefineProperties(TFiler* Filer) override;
  /// What form streams keep: the image as its own file format.
  virtual void ReadData(TStream* Stream);
  virtual void WriteData(TStream* Stream);
  virtual bool Equals(TGraphic* Graphic);
  bool FTransparent = false;

private:
  bool FModified = false;
};

using TGraphicClass = TClass;

class TBitmapCanvas;

/// A device-independent bitmap with a canvas; rows are reachable through ScanLine.
class TBitmap : public TGraphic {
  QW_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  ~TBitmap() override;
  void Assign(TPersistent* Source) override;

  bool Empty() override { return FHandle == 0; }
  Integer Width() override { return FWidth; }
  void SetWidth(Integer Value) override { SetSize(Value, FHeight); }
  Integer Height() override { return FHeight; }
  void SetHeight(Integer Value) override { SetSize(FWidth, Value); }
  /// Resizes, keeping the top-left part of the image; new pixels are white.
  void SetSize(Integer AWidth, Integer AHeight) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  /// Reads the named bitmap resource (a BMP, with or without its file header, or a PNG).
  void LoadFromResourceName(NativeUInt Instance, std::string_view ResName);
  void Draw(TCanvas* ACanvas, const TRect& R) override;

  /// The bitmap handle (a top-down DIB section of the pixel format's depth).
  HBITMAP Handle();
  /// Takes ownership of a bitmap handle.
  void SetHandle(HBITMAP Value);
  /// Gives the handle up to the caller, leaving the bitmap empty.
  HBITMAP ReleaseHandle();
  /// A monochrome mask: white where the image has TransparentColor.
  HBITMAP MaskHandle();
  void SetMaskHandle(HBITMAP Value);
  /// Makes MaskHandle from the pixels of TransparentColor.
  void Mask(TColor TransparentColor);
  TCanvas* Canvas();
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  /// Converts the image to another depth.
  void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value) { SetPixelFormat(Value ? pf1bit : pfDevice); }
  TBitmapHandleType HandleType() const { return bmDIB; }
  /// The first byte of row Row (top row 0); raises EInvalidGraphicOperation outside the image.
  void* ScanLine(Integer Row);
  /// The bottom-left pixel's colour in tmAuto, else the colour set.
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  void FreeImage();
  void Dormant() {}

protected:
  bool Equals(TGraphic* Graphic) override;
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

private:
  friend class TBitmapCanvas;
  void NewImage(Integer AWidth, Integer AHeight, TPixelFormat Format, HBITMAP CopyFrom);
  void DropMask();

  HBITMAP FHandle = 0;
  HBITMAP FMaskHandle = 0;
  bool FMaskValid = false;
  Integer FWidth = 0, FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

/// An icon: an image and its mask, read from icon files (the first image).
class TIcon : public TGraphic {
  QW_CLASS(TIcon, TGraphic)
public:
  TIcon();
  ~TIcon() override;
  void Assign(TPersistent* Source) override;
  bool Empty() override;
  Integer Width() override;
  void SetWidth(Integer Value) override;
  Integer Height() override;
  void SetHeight(Integer Value) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& R) override;
  /// The image with alpha (32 bits per pixel); transparent pixels have alpha 0.
  TBitmap* Image() const { return FImage.get(); }

protected:
  bool GetTransparent() override { return true; }

private:
  std::unique_ptr<TBitmap> FImage;
};

/// Holds one graphic of any registered class; picks the class by file extension.
class TPicture : public TPersistent {
  QW_CLASS(TPicture, TPersistent)
public:
  TPicture() = default;
  ~TPicture() override;
  void Assign(TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  /// Takes a copy of Value (nil empties the picture).
  void SetGraphic(TGraphic* Value);
  /// The graphic as a bitmap: an empty bitmap replaces a graphic of another class.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TIcon* Icon();
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  Integer Width() const;
  Integer Height() const;
  /// Raises EInvalidGraphic for an extension no class is registered for.
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName);

  /// Registers a graphic class for files of extension Extension ("bmp").
  static void RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                 TGraphicClass GraphicClass);
  static void UnregisterGraphicClass(TGraphicClass GraphicClass);
  /// "Bitmaps (*.bmp)|*.bmp|..." for the classes derived from GraphicClass.
  static AnsiString GraphicFilter(TGraphicClass GraphicClass);
  static AnsiString GraphicExtension(TGraphicClass GraphicClass);

  TNotifyEvent OnChange;

protected:
  void DefineProperties(TFiler* Filer) override;
  virtual void Changed(TObject* Sender);

private:
  void ForceType(TGraphicClass GraphicClass);
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  void Adopt(std::unique_ptr<TGraphic> Value);

  std::unique_ptr<TGraphic> FGraphic;
};

QW_EXCEPTION(EOutOfResources, EOutOfMemory)
QW_EXCEPTION(EInvalidGraphic, Exception)
QW_EXCEPTION(EInvalidGraphicOperation, Exception)

}  // namespace qw
