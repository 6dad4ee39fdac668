// Services every control of the library shares: the drawing mode (classic, own skin, or the
// library's flat theme standing in for the system's visual styles), the library palette, the
// theme's edit colours, painting the parent behind a control, resource lookup, system-coloured
// alpha images, the check-box glyph size, glyph and caption placement in buttons, and the
// redirection of whole-window device contexts while a control prints itself.
#pragma once

#include <vector>

#include "controls/Graphics.h"
#include "ui/Buttons.h"
#include "ui/Forms.h"

namespace qw {

class TAlphaImage;

/// The drawing modes GetThemeDrawMode answers.
inline constexpr Byte tdmClassic = 0, tdmSkin = 1, tdmThemed = 2;

// The library palette: system colours in the classic and themed modes, fixed ones in the own-skin
// mode (UpdateXPColors).
extern TColor XPWindowColor, XPBtnFaceColor, XPHighlightColor, XPHighlightTextColor, XPShadowColor, XPLightColor,
    XPGrayTextColor;
extern Integer XPScrollBarSize;

/// The host's preference for the Luna look, false at load; read at every GetThemeDrawMode.
extern bool UseLunaLook;

/// Whether the visual styles (here: the library's flat theme) are on for the process.
bool XPThemesEnabled();
void SetXPThemesEnabled(bool Value);
/// The version of the system the library believes it runs on (major, minor): 6.1 by default.
struct TXPSystemVersion {
  Integer Major = 6, Minor = 1;
};
TXPSystemVersion XPSystemVersion();
void SetXPSystemVersion(TXPSystemVersion Value);

bool IsWindowsXPOrLater();
/// 2 with visual styles on; else 0 unless the Luna preference is on before Windows XP (then 1).
Byte GetThemeDrawMode();
void UpdateXPColors();

// Theme parts, states and properties the library asks its flat theme for.
inline constexpr Integer EP_EDITTEXT = 1;
inline constexpr Integer ETS_NORMAL = 1, ETS_HOT = 2, ETS_SELECTED = 3, ETS_DISABLED = 4, ETS_FOCUSED = 5,
                         ETS_READONLY = 6;
inline constexpr Integer TMT_FILLCOLOR = 3802, TMT_TEXTCOLOR = 3803, TMT_BORDERCOLOR = 3801;
/// A colour of the flat theme: false when the theme has none for that class, part, state and
/// property.
bool GetFlatThemeColor(std::string_view ClassName, Integer Part, Integer State, Integer Prop, TColor& Color);
/// Replaces the two colours by the theme's for an edit field; nothing unless the mode is 2.
void GetThemeEditColors(bool Enabled, bool ReadOnly, TColor& FillColor, TColor& TextColor);

/// Paints what Control's parent shows behind it into DC, in Control's client coordinates.
void XPPaintParentBackground(TControl* Control, HDC DC, const TRect* ClipRect = nullptr);
TColor ParentOrOwnColor(TControl* Control);
/// The module whose resources hold Name of ResType; 0 when none does.
NativeUInt FindResourceModule(std::string_view Name, std::string_view ResType);
/// The size of one cell of the check-box glyphs (X width, Y height).
void GetCheckBoxGlyphSize(TPoint& Size);

/// The alpha images that follow the system colours (not owned).
std::vector<TAlphaImage*>& SysColorImages();
/// Creates Image, loads it with ReloadSysColorAlphaImage and remembers it for colour changes.
void LoadSysColorAlphaImage(TAlphaImage*& Image, std::string_view ResName);
/// Loads the RCDATA resource ResName and gives its white, silver, grey and black pixels the
/// colours clBtnHighlight, clBtnFace, clBtnShadow and clBtnText.
void ReloadSysColorAlphaImage(TAlphaImage* Image, std::string_view ResName);
/// What the library does on a system colour change: the palette, then the images.
void XPSysColorChanged();

/// Measures Caption and places glyph and caption inside Client.
void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TFont* Font, std::u16string_view Caption, TPoint GlyphSize,
                      TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& TotalSize, TPoint& GlyphPos,
                      TRect& TextBounds, TXPDrawCaptionFlags Flags);
/// The same placement for a caption size the caller measured (Margin and Spacing -1: automatic).
void CalcButtonLayoutForTextSize(TCanvas* Canvas, const TRect& Client, TPoint GlyphSize, TPoint TextSize,
                                 TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& TotalSize,
                                 TPoint& GlyphPos, TRect& TextBounds);

/// The whole-window DC through which the library's controls paint their non-client parts: the
/// DC of the innermost print in progress (whatever window is asked for), else the window's own.
HDC XPGetWindowDC(HWND Wnd);
/// Gives back a DC from XPGetWindowDC; a print's DC stays with the print.
void XPReleaseWindowDC(HWND Wnd, HDC DC);

/// Redirects XPGetWindowDC to a print DC for its lifetime; redirections nest.
class TXPPrintRedirection {
public:
  explicit TXPPrintRedirection(HDC DC);
  ~TXPPrintRedirection();
  TXPPrintRedirection(const TXPPrintRedirection&) = delete;
  TXPPrintRedirection& operator=(const TXPPrintRedirection&) = delete;
};

/// Makes a scroll box transparent: it answers WM_ERASEBKGND by painting its parent behind it.
class TScrollBoxWrapper : public TObject {
  QW_CLASS(TScrollBoxWrapper, TObject)
public:
  explicit TScrollBoxWrapper(TScrollBox* Box);
  ~TScrollBoxWrapper() override;

private:
  void WndProc(TMessage& Message);
  TScrollBox* FBox;
  TWndMethod FOldWndProc;
};

}  // namespace qw
