// The virtual screen: its monitors and colour depth, set by the host or a test.
#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace qw {

struct TMonitorSetup {
  TRect Bounds;
  TRect WorkArea;  // empty: the whole monitor
};

/// Replaces the monitors (the first is the primary one) and the colour depth. The default is
/// one 1920x1080 monitor of 32 bits per pixel.
void ConfigureScreen(const std::vector<TMonitorSetup>& Monitors, int ColorDepth = 32);
int ScreenColorDepth();
/// The bounds of all monitors together.
TRect VirtualScreenRect();

}  // namespace qw
