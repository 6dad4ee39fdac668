// The parts of the library's flat theme, which stands in for the system's visual styles: push
// buttons, check boxes, radio buttons and the parts of scroll bars in every state, drawn with
// plain GDI in fixed colours.
#pragma once

#include "platform/Gdi.h"
#include "ui/Graphics.h"

namespace qw {

// Parts of the theme's button class.
inline constexpr Integer BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3;

// States of the themed buttons, in the order the theme numbers them: each group has the looks
// normal, hot, pressed and disabled (push buttons also defaulted).
inline constexpr Integer tbPushButtonNormal = 2, tbPushButtonHot = 3, tbPushButtonPressed = 4, tbPushButtonDisabled = 5,
                         tbPushButtonDefaulted = 6, tbRadioButtonUncheckedNormal = 7, tbRadioButtonCheckedNormal = 11,
                         tbCheckBoxUncheckedNormal = 15, tbCheckBoxCheckedNormal = 19, tbCheckBoxMixedNormal = 23,
                         tbCheckBoxMixedDisabled = 26;

namespace xp {

// The theme's colours.
inline constexpr TColor cThemeBorder = 0x743C00, cThemeHotBorder = 0xE5A23C, cThemePressedBorder = 0x8B5A1C,
                        cThemeDisabledBorder = 0xBFBFBF, cThemeFace = 0xF2F2F2, cThemeHotFace = 0xFBF1E5,
                        cThemePressedFace = 0xF6E4CC, cThemeDisabledFace = 0xF4F4F4, cThemeDefaultFrame = 0xF0C08C,
                        cThemeBox = clWhite, cThemeMark = 0x21A121, cThemeDisabledMark = 0xA0A0A0;

/// The border and face colours of a look (0 normal, 1 hot, 2 pressed, 3 disabled); boxes and
/// circles are white inside when normal.
struct TThemeLook {
  TColor Border, Face;
};
TThemeLook ThemeLook(Integer Look, bool Box);

/// Draws the themed button element of State (push button, radio button or check box) in R; push
/// buttons fill R, boxes and circles are centred in it at the part size.
void DrawThemeButton(HDC DC, const TRect& R, Integer State);
/// The size a check box or radio button is drawn at (13 x 13); a push button has none.
TPoint ThemePartSize(Integer Part);
// Scroll-bar parts; Look is 0 normal, 1 hot, 2 pressed, 3 disabled.
inline constexpr TColor cThemeTrack = 0xEEEEEE, cThemeHotTrack = 0xE2E2E2, cThemePressedTrack = 0xC8C8C8,
                        cThemeDisabledTrack = 0xF7F7F7, cThemeArrow = 0x4D4D4D, cThemeDisabledArrow = 0xBFBFBF;
/// An arrow button; Direction 0 up, 1 down, 2 left, 3 right.
void DrawThemeScrollArrow(HDC DC, const TRect& R, Integer Direction, Integer Look);
void DrawThemeScrollTrack(HDC DC, const TRect& R, Integer Look);
void DrawThemeScrollThumb(HDC DC, const TRect& R, Integer Look);
/// Three ridges across the thumb, centred in R.
void DrawThemeScrollGripper(HDC DC, const TRect& R, bool Vertical, Integer Look);
/// Fills R with a solid colour.
void FillSolid(HDC DC, const TRect& R, TColor Color);

}  // namespace xp

}  // namespace qw
