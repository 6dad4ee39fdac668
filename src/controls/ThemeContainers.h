// The parts of the library's flat theme (which stands in for the system's visual styles) that the
// container controls draw: tabs and their pane, the group box, the track bar and the progress bar,
// drawn with plain GDI in fixed colours.
#pragma once

#include "platform/Gdi.h"
#include "ui/Graphics.h"

namespace qw::xp {

// The theme's tab items: a base per place in the row (middle, first, last, alone), plus the state
// (0 normal, 1 hot, 2 selected, 3 disabled, 4 focused).
inline constexpr Integer ttTabItem = 22, ttTabItemLeftEdge = 27, ttTabItemRightEdge = 32, ttTabItemBothEdges = 37;
inline constexpr TColor cThemeTabBorder = 0x958C89, cThemeTabFace = 0xFCFCFE, cThemeTabLowFace = 0xE6EAEC,
                        cThemeTabHotLine = 0x3CA2E5, cThemeTabFocusLine = 0x21A121, cThemeGroupBorder = 0xBFD0D0,
                        cThemeGroupText = 0xD54600, cThemeGroupDisabledText = 0xA0A0A0, cThemeTrackTick = 0xA0A0A0,
                        cThemeProgressBorder = 0x8C8C8C, cThemeProgressChunk = 0x3CBE2C;

/// The pane under the tabs.
void DrawThemeTabPane(HDC DC, const TRect& R);
/// The pane's content area inside a box of Size x Size (its edges' widths).
TRect ThemeTabPaneContent(Integer Size);
/// A tab item of Element (a base above plus its state).
void DrawThemeTabItem(HDC DC, const TRect& R, Integer Element);

/// The group box's frame in R; the caption is the caller's.
void DrawThemeGroupBox(HDC DC, const TRect& R, bool Enabled);
TColor ThemeGroupTextColor(bool Enabled);

// Track-bar thumbs, by where they point.
enum TThemeThumb { tthDown, tthUp, tthHorz, tthRight, tthLeft, tthVert };
void DrawThemeTrack(HDC DC, const TRect& R, bool Vertical);
/// State 0 normal, 1 hot, 2 pressed, 3 focused, 4 disabled.
void DrawThemeThumb(HDC DC, const TRect& R, TThemeThumb Kind, Integer State);

/// The progress bar's trough and one chunk; the theme's chunk and space sizes (its integers
/// TMT_PROGRESSCHUNKSIZE and TMT_PROGRESSSPACESIZE).
void DrawThemeProgressBar(HDC DC, const TRect& R, bool Vertical);
void DrawThemeProgressChunk(HDC DC, const TRect& R, bool Vertical);
Integer ThemeProgressChunkSize();
Integer ThemeProgressSpaceSize();
/// Replaces the progress sizes the theme reports (for tests of themes that report none); negative
/// values go back to the theme's own.
void SetThemeProgressSizes(Integer ChunkSize, Integer SpaceSize);

}  // namespace qw::xp
