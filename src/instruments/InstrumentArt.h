// The artwork of the instruments: LED lamps, caption header pieces, the mounting hole, slider
// handles and knob rotation strips. Nothing is read from picture files: each image is drawn here
// and added to the module's resources under the name the controls load it by.
#pragma once

#include <string_view>

#include "instruments/InstrumentTypes.h"

namespace qw {

/// Adds the small images (lamps, header pieces, mounting hole, slider handles) to the resources;
/// later calls do nothing.
void RegisterInstrumentArt();
/// Adds the knob strips (drawn on first use: they are the largest images); later calls do nothing.
void RegisterInstrumentKnobArt();
/// The frame counts the knob strips are drawn with, by knob style.
Integer InstrumentKnobFrames(Byte Style);
/// The mounting hole of the plates, loaded once; white is its transparent colour.
TBitmap* InstrumentMountingHole();
void FreeInstrumentArt();

}  // namespace qw
