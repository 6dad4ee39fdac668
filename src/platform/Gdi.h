// Drawing on pixel surfaces: device contexts, drawing objects, regions, primitives, transfers and
// text, by the platform's names. Surfaces are 32-bit top-down BGRA; every handle is a 32-bit value.
#pragma once

#include <string_view>

#include "platform/Geometry.h"

namespace qw {

// Object types (GetObjectType).
inline constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
                       OBJ_REGION = 8, OBJ_MEMDC = 10, OBJ_EXTPEN = 11;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                     NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
                     ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
                     DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19;

// Pen styles.
inline constexpr DWORD PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                       PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F,
                       PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
                       PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
                       PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000;

// Brush styles and hatches.
inline constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5,
                      BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7;
// CreateHatchBrush checks the range from HS_HORIZONTAL to HS_DIAGCROSS, so these values must stay
// contiguous, with those two as its ends.
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
                     HS_DIAGCROSS = 5;

// Background modes, mixes, stretch and fill modes, mapping modes.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Each value less one is a four-bit truth table, indexed by pen bit times two plus destination
// bit. R2_COPYPEN is 13, and 12 is 1100 in binary: the result is 1 exactly where the pen is 1.
// R2_XORPEN is 7, and 6 is 0110.
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
                     R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
                     R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// The STRETCH_ names repeat the values of the first four, so a test against either name matches
// both.
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4, STRETCH_ANDSCANS = 1,
                     STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4;
// The two differ only where outlines overlap: ALTERNATE leaves an area enclosed twice empty, while
// WINDING fills it if both outlines run the same way round.
inline constexpr int ALTERNATE = 1, WINDING = 2;
// In MM_TEXT one unit is one pixel and y grows downwards. Only MM_ISOTROPIC and MM_ANISOTROPIC use
// extents chosen by the program.
inline constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
                     MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                       SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
                       MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                       DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
                       NOMIRRORBITMAP = 0x80000000, CAPTUREBLT = 0x40000000;
/// MaskBlt's combined code: the foreground operation in the high byte of the high word.
constexpr DWORD MAKEROP4(DWORD Fore, DWORD Back) { return ((Back << 8) & 0xFF000000) | Fore; }

// Region results and combine modes.
inline constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
// RGN_DIFF depends on the order of its sources: it keeps the part of the first that lies outside
// the second. RGN_COPY uses only the first.
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

// Text alignment.
inline constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
                      TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256;
inline constexpr UINT ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80;

// DrawText.
inline constexpr UINT DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
                      DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
                      DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                      DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
                      DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000,
                      DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000,
                      DT_PREFIXONLY = 0x200000;

// Fonts.
inline constexpr int LF_FACESIZE = 32;
inline constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
                     FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
inline constexpr Byte ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255;
inline constexpr Byte DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
                      ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5;
// Pitch sits in the low bits and family in the high four, so one of each is combined with OR:
// VARIABLE_PITCH with FF_SWISS is 0x22.
inline constexpr Byte DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 0x10,
                      FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50;
// On the platform, a set TMPF_FIXED_PITCH bit in tmPitchAndFamily means a variable-pitch font, the
// reverse of what the name suggests.
inline constexpr Byte TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4;

// Bitmaps.
inline constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;

// AlphaBlend and GradientFill.
inline constexpr Byte AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
// The mode also fixes the type of GradientFill's mesh: GRADIENT_RECT entries for the two rectangle
// modes, GRADIENT_TRIANGLE entries for the third.
inline constexpr DWORD GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2;

// GetDeviceCaps.
inline constexpr int HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24,
                     RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104, PHYSICALWIDTH = 110,
                     PHYSICALHEIGHT = 111, SHADEBLENDCAPS = 120;
inline constexpr int RC_BITBLT = 1, RC_STRETCHBLT = 0x800, RC_DI_BITMAP = 0x80;

// DrawEdge and DrawFrameControl.
inline constexpr UINT BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8, BDR_OUTER = 3,
                      BDR_INNER = 0xC, EDGE_RAISED = 5, EDGE_SUNKEN = 10, EDGE_ETCHED = 6, EDGE_BUMP = 9;
// The low four bits choose sides and can be combined freely; BF_RECT (15) is all four. The bits
// from BF_MIDDLE up change how DrawEdge paints or whether it hands back the inner rectangle.
inline constexpr UINT BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_TOPLEFT = 3, BF_TOPRIGHT = 6,
                      BF_BOTTOMLEFT = 9, BF_BOTTOMRIGHT = 12, BF_RECT = 15, BF_DIAGONAL = 0x10, BF_MIDDLE = 0x800,
                      BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;
inline constexpr UINT DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4;
// Kinds in the low byte are numbered anew for each DFC_ type: 0 is a close button, a menu arrow,
// an up arrow or a check box. Read them only together with the type. The values from 0x100 up are
// flags that combine with a kind.
inline constexpr UINT DFCS_CAPTIONCLOSE = 0, DFCS_CAPTIONMIN = 1, DFCS_CAPTIONMAX = 2, DFCS_CAPTIONRESTORE = 3,
                      DFCS_CAPTIONHELP = 4, DFCS_MENUARROW = 0, DFCS_MENUCHECK = 1, DFCS_MENUBULLET = 2,
                      DFCS_SCROLLUP = 0, DFCS_SCROLLDOWN = 1, DFCS_SCROLLLEFT = 2, DFCS_SCROLLRIGHT = 3,
                      DFCS_SCROLLCOMBOBOX = 5, DFCS_SCROLLSIZEGRIP = 8, DFCS_BUTTONCHECK = 0, DFCS_BUTTONRADIOIMAGE = 1,
                      DFCS_BUTTONRADIOMASK = 2, DFCS_BUTTONRADIO = 4, DFCS_BUTTON3STATE = 8, DFCS_BUTTONPUSH = 0x10,
                      DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_TRANSPARENT = 0x800,
                      DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000;

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  // Only X carries the width; CreatePen stores {Width, 0}.
  TPoint lopnWidth;
  // A COLORREF holds red in its low byte, then green, then blue: pure red is 0x0000FF.
  COLORREF lopnColor = 0;
};

// Describes a brush for CreateBrushIndirect, which accepts the solid, null, hatched and pattern
// styles and answers 0 for others.
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  NativeUInt lbHatch = 0;  // hatch style, or the pattern bitmap for BS_PATTERN
};

struct LOGFONT {
  LongInt lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  LongInt lfWidth = 0;
  LongInt lfEscapement = 0;  // tenths of a degree, counter-clockwise
  LongInt lfOrientation = 0;
  LongInt lfWeight = FW_NORMAL;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = DEFAULT_CHARSET;
  Byte lfOutPrecision = 0;
  Byte lfClipPrecision = 0;
  Byte lfQuality = DEFAULT_QUALITY;
  Byte lfPitchAndFamily = DEFAULT_PITCH;
  // Holds at most 31 bytes of name and a terminating zero; CreateFontIndirect forces the last byte
  // to zero. Names outside ASCII take several bytes per character in UTF-8, so fewer characters
  // fit.
  char lfFaceName[LF_FACESIZE] = {};
};

// Unlike the structures around it, this one has no default values: a local variable holds
// undefined numbers until a metrics call fills it.
struct TEXTMETRIC {
  // tmHeight is tmAscent plus tmDescent and already contains tmInternalLeading. tmExternalLeading
  // is extra space between lines and must be added separately.
  LongInt tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth, tmWeight,
      tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
  char tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  Byte tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};

// A character advances by abcA + abcB + abcC. The outer two may be negative when a glyph overhangs
// its cell: -1, 8 and 1 advance by 8. abcB is unsigned, so convert it to int before testing such a
// sum for a negative value.
struct ABC {
  int abcA = 0;
  UINT abcB = 0;
  int abcC = 0;
};

struct BITMAP {
  LongInt bmType = 0;
  LongInt bmWidth = 0;
  LongInt bmHeight = 0;
  // Bytes from one row to the next, padding included. GetObject takes it from
  // TBitmapObject::Stride, which rounds monochrome device bitmaps to 2 bytes and DIB rows to 4.
  LongInt bmWidthBytes = 0;
  Word bmPlanes = 1;
  Word bmBitsPixel = 0;
  // GetObject sets this only for a DIB section. It points into memory the bitmap owns, so it must
  // not be freed or used after the bitmap is deleted.
  Pointer bmBits = nullptr;
};

// Blue comes first here, while a COLORREF has red in its low byte. Converting between them means
// swapping red and blue, not copying the four bytes.
struct RGBQUAD {
  Byte rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFOHEADER {
  // The fields add up to 40 bytes without padding, so the structure matches the header as stored
  // in a bitmap.
  DWORD biSize = 40;
  LongInt biWidth = 0;
  LongInt biHeight = 0;  // > 0 bottom-up, < 0 top-down
  Word biPlanes = 1;
  Word biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LongInt biXPelsPerMeter = 0;
  LongInt biYPelsPerMeter = 0;
  // Zero means a full table for the depth, such as 16 colours at 4 bits. ReadPalette cuts larger
  // counts down to that size.
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

/// Header and colour table; callers fill as many colours as the depth uses.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // With BI_BITFIELDS, SetDIBits reads the first three entries as red, green and blue masks
  // instead of colours.
  RGBQUAD bmiColors[256];
};

struct DIBSECTION {
  // Must stay the first member: a caller with a buffer only as large as BITMAP gets just this part
  // from GetObject.
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3] = {};
  HANDLE dshSection = 0;
  DWORD dsOffset = 0;
};

struct BLENDFUNCTION {
  Byte BlendOp = AC_SRC_OVER;
  Byte BlendFlags = 0;
  // Scales the whole source: at 128, a source value of 200 over 100 gives about 150. The default
  // 255 leaves the source at full strength.
  Byte SourceConstantAlpha = 255;
  // With AC_SRC_ALPHA the source pixels carry their own alpha, and their colours must already be
  // multiplied by it.
  Byte AlphaFormat = 0;
};

using COLOR16 = Word;
struct TRIVERTEX {
  LongInt x = 0, y = 0;
  // Channels are 16 bits wide with the familiar 8-bit value in the high byte, so 0x80 is written
  // as 0x8000.
  COLOR16 Red = 0, Green = 0, Blue = 0, Alpha = 0;
};
// Both fields are indices into the vertex array given to GradientFill, not coordinates.
struct GRADIENT_RECT {
  UINT UpperLeft = 0, LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
  UINT Vertex1 = 0, Vertex2 = 0, Vertex3 = 0;
};

// Objects.
HGDIOBJ GetStockObject(int Index);
// Answers the object it replaces. Keep that handle and select it again before deleting your own,
// as the helpers in Frames.cpp do.
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Obj);
// Answers 1 for a stock object but leaves it in place. Answers 0 for an unknown handle, a DC, or a
// bitmap still selected in one.
BOOL DeleteObject(HGDIOBJ Obj);
/// Copies the object's logical description (LOGPEN, LOGBRUSH, LOGFONT, BITMAP or DIBSECTION);
/// with a null buffer answers the size needed.
int GetObject(HGDIOBJ Obj, int Size, void* Buffer);
DWORD GetObjectType(HGDIOBJ Obj);
HGDIOBJ GetCurrentObject(HDC DC, UINT Type);
// The handle belongs to the caller and stays in the object table until DeleteObject.
HPEN CreatePen(int Style, int Width, COLORREF Color);
HPEN CreatePenIndirect(const LOGPEN& Pen);
HBRUSH CreateSolidBrush(COLORREF Color);
HBRUSH CreateHatchBrush(int Hatch, COLORREF Color);
// Copies the bitmap's pixels, so the bitmap may be changed or deleted afterwards without affecting
// the brush.
HBRUSH CreatePatternBrush(HBITMAP Pattern);
HBRUSH CreateBrushIndirect(const LOGBRUSH& Brush);
HFONT CreateFontIndirect(const LOGFONT& Font);
// Sets the colour that the stock DC_BRUSH paints with in this DC, which saves creating a brush for
// each colour.
COLORREF SetDCBrushColor(HDC DC, COLORREF Color);
COLORREF SetDCPenColor(HDC DC, COLORREF Color);

// Device contexts and bitmaps.
HDC CreateCompatibleDC(HDC DC);
// DCs are released here; DeleteObject refuses them.
BOOL DeleteDC(HDC DC);
// Gives a monochrome bitmap if the DC is monochrome and 32 bits otherwise, also when DC is not a
// valid handle.
HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height);
/// A device-dependent bitmap; 1 and 32 bits per pixel are kept as such, other depths as 32.
HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitCount, const void* Bits);
// Bits receives a pointer to memory the bitmap owns, or null on failure. It stays usable only
// while the bitmap exists.
HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, UINT Usage, void** Bits, HANDLE Section, DWORD Offset);
// With biBitCount 0 it only fills in the header. Otherwise biWidth and the size of biHeight must
// equal the bitmap's, and at 8 bits or fewer Info needs room for the full colour table.
int GetDIBits(HDC DC, HBITMAP Bitmap, UINT Start, UINT Lines, void* Bits, BITMAPINFO* Info, UINT Usage);
int SetDIBits(HDC DC, HBITMAP Bitmap, UINT Start, UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT Usage);
// Works on the bitmap currently selected in DC, and answers 0 if that has no colour table.
UINT GetDIBColorTable(HDC DC, UINT Start, UINT Count, RGBQUAD* Colors);
UINT SetDIBColorTable(HDC DC, UINT Start, UINT Count, const RGBQUAD* Colors);
int GetDeviceCaps(HDC DC, int Index);
BOOL GdiFlush();

// State.
int SaveDC(HDC DC);
// A positive Saved is a number SaveDC returned; a negative one counts back, -1 being the latest
// save. Later saves are dropped too.
BOOL RestoreDC(HDC DC, int Saved);
// The setters in this group answer the previous value, so a caller can put it back afterwards.
COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
UINT SetTextAlign(HDC DC, UINT Align);
UINT GetTextAlign(HDC DC);
int SetROP2(HDC DC, int Mode);
int GetROP2(HDC DC);
int SetStretchBltMode(HDC DC, int Mode);
int GetStretchBltMode(HDC DC);
int SetPolyFillMode(HDC DC, int Mode);
int GetPolyFillMode(HDC DC);
BOOL SetBrushOrgEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetBrushOrgEx(HDC DC, TPoint* Org);

// Coordinates.
int SetMapMode(HDC DC, int Mode);
int GetMapMode(HDC DC);
// The mapping subtracts the window origin, scales by viewport extent over window extent, and adds
// the viewport origin. With window origin 10, extents 100 to 200 and viewport origin 5, logical 60
// becomes (60 - 10) * 200 / 100 + 5 = 105.
BOOL SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetWindowOrgEx(HDC DC, TPoint* Org);
BOOL SetWindowExtEx(HDC DC, int X, int Y, TSize* Old);
BOOL GetWindowExtEx(HDC DC, TSize* Ext);
BOOL SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetViewportOrgEx(HDC DC, TPoint* Org);
BOOL SetViewportExtEx(HDC DC, int X, int Y, TSize* Old);
BOOL GetViewportExtEx(HDC DC, TSize* Ext);
BOOL OffsetWindowOrgEx(HDC DC, int DX, int DY, TPoint* Old);
BOOL OffsetViewportOrgEx(HDC DC, int DX, int DY, TPoint* Old);
// Converts the points in place, so the array no longer holds the logical values afterwards.
BOOL LPtoDP(HDC DC, TPoint* Points, int Count);
BOOL DPtoLP(HDC DC, TPoint* Points, int Count);

// Regions.
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect& R);
HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int EllipseW, int EllipseH);
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateEllipticRgnIndirect(const TRect& R);
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode);
// The points of the polygons follow one another in one array: Counts of {3, 4} reads a triangle
// from the first three points and a quadrilateral from the next four.
HRGN CreatePolyPolygonRgn(const TPoint* Points, const int* Counts, int Polygons, int FillMode);
// Dest must be an existing region, whose content is replaced; it may also be one of the sources.
// The answer tells the shape of the result, with ERROR for failure.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom);
int OffsetRgn(HRGN Rgn, int DX, int DY);
int GetRgnBox(HRGN Rgn, TRect* Box);
BOOL EqualRgn(HRGN A, HRGN B);
BOOL PtInRegion(HRGN Rgn, int X, int Y);
BOOL RectInRegion(HRGN Rgn, const TRect* R);
BOOL FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush);
BOOL FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, int Width, int Height);
BOOL InvertRgn(HDC DC, HRGN Rgn);
BOOL PaintRgn(HDC DC, HRGN Rgn);

// Clipping.
int SelectClipRgn(HDC DC, HRGN Rgn);
int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode);
// The rectangle is in logical units, whereas a region selected for clipping is in device units. It
// can only narrow the clipping.
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int OffsetClipRgn(HDC DC, int DX, int DY);
int GetClipBox(HDC DC, TRect* R);
/// 1 and a copy of the application clip region in Rgn; 0 when none is selected.
int GetClipRgn(HDC DC, HRGN Rgn);
BOOL PtVisible(HDC DC, int X, int Y);
BOOL RectVisible(HDC DC, const TRect* R);

// Lines and shapes.
BOOL MoveToEx(HDC DC, int X, int Y, TPoint* Old);
// Draws from the current position up to, but not including, the end point, which becomes the new
// current position.
BOOL LineTo(HDC DC, int X, int Y);
BOOL GetCurrentPositionEx(HDC DC, TPoint* P);
BOOL Polyline(HDC DC, const TPoint* Points, int Count);
BOOL Polygon(HDC DC, const TPoint* Points, int Count);
BOOL PolyPolygon(HDC DC, const TPoint* Points, const int* Counts, int Polygons);
// The first curve takes four points and each further one three, starting where the last ended, so
// Count is 3n + 1: 7 points make two curves.
BOOL PolyBezier(HDC DC, const TPoint* Points, DWORD Count);
BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom);
BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int Width, int Height);
BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom);
BOOL Arc(HDC DC, int L, int T, int R, int B, int XStart, int YStart, int XEnd, int YEnd);
BOOL Pie(HDC DC, int L, int T, int R, int B, int XStart, int YStart, int XEnd, int YEnd);
BOOL Chord(HDC DC, int L, int T, int R, int B, int XStart, int YStart, int XEnd, int YEnd);
// Leaves out the right and bottom edges, so adjoining rectangles do not overlap.
int FillRect(HDC DC, const TRect& R, HBRUSH Brush);
int FrameRect(HDC DC, const TRect& R, HBRUSH Brush);
BOOL InvertRect(HDC DC, const TRect& R);
// Inverts the pixels under a dotted frame, so a second call with the same rectangle removes it.
BOOL DrawFocusRect(HDC DC, const TRect& R);
BOOL DrawEdge(HDC DC, TRect& R, UINT Edge, UINT Flags);
// R changes only for a push button with DFCS_ADJUSTRECT, which hands back the area inside the
// edge.
BOOL DrawFrameControl(HDC DC, TRect& R, UINT Type, UINT State);
COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color);
BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color);
/// The pixel's colour; CLR_INVALID outside the surface or the clipping.
COLORREF GetPixel(HDC DC, int X, int Y);
// Cannot be mistaken for a pixel's colour, whose high byte is 0.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Transfers.
BOOL PatBlt(HDC DC, int X, int Y, int W, int H, DWORD Rop);
BOOL BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, DWORD Rop);
BOOL StretchBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc, DWORD Rop);
// Rop4 comes from MAKEROP4: where the mask is 1 the foreground operation applies, where it is 0
// the background one.
BOOL MaskBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, HBITMAP Mask, int XMask, int YMask,
             DWORD Rop4);
BOOL AlphaBlend(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc,
                BLENDFUNCTION Blend);
BOOL TransparentBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc,
                    UINT Transparent);
BOOL GradientFill(HDC DC, const TRIVERTEX* Vertices, UINT VertexCount, const void* Mesh, UINT MeshCount, DWORD Mode);

/// Saves a DC's state and restores it when it goes out of scope.
class TDCSaver {
public:
  // SaveDC answers 0 on failure, and the destructor then restores nothing. Because a restore also
  // drops later saves, nested savers must end in reverse order, as scopes do.
  explicit TDCSaver(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
  ~TDCSaver() {
    if (FSaved) RestoreDC(FDC, FSaved);
  }
  // A copy would restore the same saved state a second time.
  TDCSaver(const TDCSaver&) = delete;
  TDCSaver& operator=(const TDCSaver&) = delete;

private:
  HDC FDC;
  int FSaved;
};

// Text. Strings are UTF-8; a count of -1 means up to the terminating zero. Per-character
// arrays (widths, ExtTextOut's spacing) have one entry per code point.
BOOL TextOut(HDC DC, int X, int Y, const char* Str, int Count);
BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* R, const char* Str, UINT Count, const int* Dx);
/// Draws formatted text in R; answers the height of the text (with DT_CALCRECT, R is adjusted).
int DrawText(HDC DC, const char* Str, int Count, TRect* R, UINT Format);
BOOL GetTextExtentPoint32(HDC DC, const char* Str, int Count, TSize* Size);
// Dx receives running totals from the start of the string, not the width of each character.
BOOL GetTextExtentExPoint(HDC DC, const char* Str, int Count, int MaxExtent, int* Fit, int* Dx, TSize* Size);
BOOL GetTextMetrics(HDC DC, TEXTMETRIC* Metrics);
/// The metrics of a font as a screen DC measures it.
TEXTMETRIC ScreenTextMetrics(HFONT Font);
BOOL GetCharWidth32(HDC DC, UINT First, UINT Last, int* Widths);
BOOL GetCharABCWidths(HDC DC, UINT First, UINT Last, ABC* Widths);
int GetTextFace(HDC DC, int Count, char* Face);
// The wide forms take UTF-16 and count in UTF-16 code units.
BOOL TextOutW(HDC DC, int X, int Y, const WideChar* Str, int Count);
BOOL ExtTextOutW(HDC DC, int X, int Y, UINT Options, const TRect* R, const WideChar* Str, UINT Count, const int* Dx);
int DrawTextW(HDC DC, const WideChar* Str, int Count, TRect* R, UINT Format);
BOOL GetTextExtentPoint32W(HDC DC, const WideChar* Str, int Count, TSize* Size);

}  // namespace qw
