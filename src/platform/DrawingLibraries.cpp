/*
 * Defines the library objects the header declares, pairing each function list with the shared
 * library's name and a phrase for its use.
 */
#include "platform/DrawingLibraries.h"

namespace qw {

QW_ON_DEMAND_LIBRARY(LibCairo, QW_CAIRO_FUNCTIONS, QW_LIBCAIRO_SONAME, "Drawing")
QW_ON_DEMAND_LIBRARY(LibFontconfig, QW_FONTCONFIG_FUNCTIONS, QW_LIBFONTCONFIG_SONAME, "Finding fonts")
QW_ON_DEMAND_LIBRARY(LibFreetype, QW_FREETYPE_FUNCTIONS, QW_LIBFREETYPE_SONAME, "Drawing text")
QW_ON_DEMAND_LIBRARY(LibPng, QW_PNG_FUNCTIONS, QW_LIBPNG_SONAME, "Reading and writing PNG images")

}  // namespace qw
