// The class library's small value types that the host contract passes (rectangles, points,
// sizes, logical fonts, window messages, colours, font styles, shift states, window and
// device-context handles).
// The window layer will own these; until it lands they are declared here, with the layout the
// contract states, and this header will then include the window layer's declarations instead.
#pragma once

#include "base/Types.h"

namespace qw {

using HWND = Cardinal;
using HDC = Cardinal;
using TColor = Integer;
using TFontCharset = Byte;

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

/// A logical font as the system describes it (60 bytes).
struct TLogFontA {
  Integer lfHeight = 0;
  Integer lfWidth = 0;
  Integer lfEscapement = 0;
  Integer lfOrientation = 0;
  Integer lfWeight = 0;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = 0;
  Byte lfOutPrecision = 0;
  Byte lfClipPrecision = 0;
  Byte lfQuality = 0;
  Byte lfPitchAndFamily = 0;
  AnsiChar lfFaceName[32] = {};
};

/// A window message as the message loop hands it over.
struct TMsg {
  HWND hwnd = 0;
  Cardinal message = 0;
  NativeUInt wParam = 0;
  NativeInt lParam = 0;
  Cardinal time = 0;
  TPoint pt;
};

/// Bold, italic, underline, strikeout from bit 0 (one byte).
using TFontStyles = Byte;
/// Shift, Alt, Ctrl, left, right and middle button, double click from bit 0.
using TShiftState = Word;

}  // namespace qw
