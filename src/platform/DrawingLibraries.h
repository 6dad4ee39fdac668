// The drawing libraries (cairo, FreeType, fontconfig, libpng), opened on first use: the first
// bitmap, font, canvas or image file opens them, so that a run that draws nothing loads none of
// them nor what they bring in (the X client libraries, pixman, expat, ...). Their functions are
// declared here under their own names in namespace qw, standing in for the libraries' own
// declarations; code that draws includes this header and calls them as usual.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <png.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "base/OnDemandLibrary.h"

// Each list applies the macro X to pairs of a library object and a function name, so that one list
// serves both the table below and the definition in the source file, and the two cannot drift
// apart. With LibCairo as L it begins X(LibCairo, cairo_arc) X(LibCairo, cairo_arc_negative).
// Nothing separates the entries, so X must bring its own punctuation. Each entry but the last
// needs the trailing backslash, and a // comment inside the list would swallow the entries after
// it, since lines are joined before comments are removed.
#define QW_CAIRO_FUNCTIONS(X, L) \
  X(L, cairo_arc) \
  X(L, cairo_arc_negative) \
  X(L, cairo_clip) \
  X(L, cairo_close_path) \
  X(L, cairo_copy_path_flat) \
  X(L, cairo_create) \
  X(L, cairo_curve_to) \
  X(L, cairo_destroy) \
  X(L, cairo_fill) \
  X(L, cairo_fill_extents) \
  X(L, cairo_font_extents) \
  X(L, cairo_font_options_create) \
  X(L, cairo_font_options_destroy) \
  X(L, cairo_font_options_set_antialias) \
  X(L, cairo_font_options_set_hint_metrics) \
  X(L, cairo_font_options_set_hint_style) \
  X(L, cairo_font_options_set_subpixel_order) \
  X(L, cairo_ft_font_face_create_for_ft_face) \
  X(L, cairo_ft_scaled_font_lock_face) \
  X(L, cairo_ft_scaled_font_unlock_face) \
  X(L, cairo_get_scaled_font) \
  X(L, cairo_glyph_free) \
  X(L, cairo_image_surface_create) \
  X(L, cairo_image_surface_create_for_data) \
  X(L, cairo_image_surface_get_data) \
  X(L, cairo_image_surface_get_stride) \
  X(L, cairo_line_to) \
  X(L, cairo_matrix_init_identity) \
  X(L, cairo_matrix_init_scale) \
  X(L, cairo_move_to) \
  X(L, cairo_new_path) \
  X(L, cairo_new_sub_path) \
  X(L, cairo_paint) \
  X(L, cairo_path_destroy) \
  X(L, cairo_pattern_add_color_stop_rgb) \
  X(L, cairo_pattern_add_color_stop_rgba) \
  X(L, cairo_pattern_create_linear) \
  X(L, cairo_pattern_create_radial) \
  X(L, cairo_pattern_destroy) \
  X(L, cairo_pdf_surface_create) \
  X(L, cairo_pdf_surface_create_for_stream) \
  X(L, cairo_pdf_surface_set_metadata) \
  X(L, cairo_pdf_surface_set_size) \
  X(L, cairo_rectangle) \
  X(L, cairo_restore) \
  X(L, cairo_rotate) \
  X(L, cairo_save) \
  X(L, cairo_scale) \
  X(L, cairo_scaled_font_create) \
  X(L, cairo_scaled_font_destroy) \
  X(L, cairo_scaled_font_extents) \
  X(L, cairo_scaled_font_get_font_face) \
  X(L, cairo_scaled_font_get_font_matrix) \
  X(L, cairo_scaled_font_get_font_options) \
  X(L, cairo_scaled_font_glyph_extents) \
  X(L, cairo_scaled_font_reference) \
  X(L, cairo_scaled_font_text_to_glyphs) \
  X(L, cairo_select_font_face) \
  X(L, cairo_set_antialias) \
  X(L, cairo_set_fill_rule) \
  X(L, cairo_set_font_face) \
  X(L, cairo_set_font_matrix) \
  X(L, cairo_set_font_options) \
  X(L, cairo_set_font_size) \
  X(L, cairo_set_line_cap) \
  X(L, cairo_set_line_join) \
  X(L, cairo_set_line_width) \
  X(L, cairo_set_scaled_font) \
  X(L, cairo_set_source) \
  X(L, cairo_set_source_rgb) \
  X(L, cairo_set_source_rgba) \
  X(L, cairo_set_source_surface) \
  X(L, cairo_set_tolerance) \
  X(L, cairo_show_glyphs) \
  X(L, cairo_show_page) \
  X(L, cairo_show_text) \
  X(L, cairo_show_text_glyphs) \
  X(L, cairo_status) \
  X(L, cairo_stroke) \
  X(L, cairo_stroke_extents) \
  X(L, cairo_surface_destroy) \
  X(L, cairo_surface_finish) \
  X(L, cairo_surface_flush) \
  X(L, cairo_surface_mark_dirty) \
  X(L, cairo_surface_status) \
  X(L, cairo_text_cluster_free) \
  X(L, cairo_text_extents) \
  X(L, cairo_toy_font_face_create) \
  X(L, cairo_translate)

// FcFontList returns a set that the caller ends with FcFontSetDestroy. Strings from
// FcPatternGetString belong to their pattern, so copy them before that. FcObjectSetBuild takes
// variable arguments closed by a null pointer, which a pointer to the function can pass on but a
// plain wrapper cannot.
#define QW_FONTCONFIG_FUNCTIONS(X, L) \
  X(L, FcFontList) \
  X(L, FcFontSetDestroy) \
  X(L, FcInit) \
  X(L, FcObjectSetBuild) \
  X(L, FcObjectSetDestroy) \
  X(L, FcPatternAddString) \
  X(L, FcPatternCreate) \
  X(L, FcPatternDestroy) \
  X(L, FcPatternGetInteger) \
  X(L, FcPatternGetString)

// FT_Init_FreeType has to succeed before FT_New_Face can open a font. The table FT_Get_Sfnt_Table
// returns belongs to the face and must not be freed.
#define QW_FREETYPE_FUNCTIONS(X, L) \
  X(L, FT_Get_Char_Index) \
  X(L, FT_Get_Sfnt_Table) \
  X(L, FT_Init_FreeType) \
  X(L, FT_New_Face)

// libpng's simplified interface: beginning a read fills in the image's size and format, finishing
// it decodes into a buffer the caller provides, and png_image_free releases a read that is
// abandoned in between.
#define QW_PNG_FUNCTIONS(X, L) \
  X(L, png_image_begin_read_from_memory) \
  X(L, png_image_finish_read) \
  X(L, png_image_free) \
  X(L, png_image_write_to_file)

namespace qw {

// Declared extern because many source files may include this header, while each library must have
// a single object shared by them all.
extern TOnDemandLibrary LibCairo, LibFontconfig, LibFreetype, LibPng;
// Each table must use the same list as its library's definition. A function left out of its list
// is still declared globally by the included headers, so a call to it compiles but then needs the
// library when linking.
QW_ON_DEMAND_TABLE(LibCairo, QW_CAIRO_FUNCTIONS)
QW_ON_DEMAND_TABLE(LibFontconfig, QW_FONTCONFIG_FUNCTIONS)
QW_ON_DEMAND_TABLE(LibFreetype, QW_FREETYPE_FUNCTIONS)
QW_ON_DEMAND_TABLE(LibPng, QW_PNG_FUNCTIONS)

}  // namespace qw
