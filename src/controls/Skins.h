// The skin pictures of the library's own look (drawing mode 1) for the container controls: the
// window frame and its caption buttons, the tabs and their pane, the track bar, the progress bar,
// the push-button face and the scroll box's arrows. There are no picture files: each image is
// drawn here once, in the library's compressed alpha format (bitmaps as BMP data), and added to
// the module's resources under its name, so that the controls load them as they load any skin.
#pragma once

#include <string_view>

namespace qw {

class TAlphaImage;

/// Adds every skin image to the module's resources; later calls do nothing.
void RegisterXPSkinImages();

/// The shared image of a skin resource, loaded on first use (the skins registered first); owned by
/// the library and freed by Finalize_XPSkins. SysColored images follow the system colours (white,
/// silver, grey and black become the button colours, and again on every colour change).
TAlphaImage* XPSkinImage(std::string_view Name, bool SysColored = false);

}  // namespace qw
