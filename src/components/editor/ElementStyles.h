// The 32 display elements the editor colours (syntax styles, selection, search match, line marks),
// their styles, the named colour schemes and the global style settings every editor reads.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace qw {

/// Each element once: its identifier, its key name (schemes and settings refer to it) and the
/// caption people see.
#define QW_EDITOR_ELEMENTS(X)                                                   \
  X(etNone, "tnone", "<default>")                                               \
  X(etString, "tstring", "String")                                              \
  X(etComment, "tcomment", "Comment")                                           \
  X(etIdent, "tident", "Ident")                                                 \
  X(etInteger, "tinteger", "Integer")                                           \
  X(etFloat, "tfloat", "Float")                                                 \
  X(etResword, "tresword", "Resword")                                           \
  X(etResword1, "tresword1", "Resword 1")                                       \
  X(etResword2, "tresword2", "Resword 2")                                       \
  X(etAssembler, "tassembler", "Assembler")                                     \
  X(etUrl, "turl", "URL")                                                       \
  X(etWhitespace, "twhitespace", "White Space")                                 \
  X(etDirective, "tdirective", "Directive")                                     \
  X(etFunction, "tfunction", "Function")                                        \
  X(etDefine, "tdefine", "Define")                                              \
  X(etSymbol, "tsymbol", "Symbol")                                              \
  X(etFunctionHardware, "tfunctionhardware", "Function In Hardware")            \
  X(etFunctionExported, "tfunctionexported", "Function Exported From Hardware") \
  X(etCodeSymbolHardware, "tcodesymbolhardware", "Symbol In Hardware")          \
  X(etBraces, "tbraces", "Brace Matching")                                      \
  X(etActiveSel, "tactivesel", "Active Selection")                              \
  X(etInactiveSel, "tinactivesel", "Inactive Selection")                        \
  X(etSearchMatch, "tsearchmatch", "Search Match")                              \
  X(etDisabled, "tdisabled", "Disabled Color")                                  \
  X(etReadOnly, "treadonly", "ReadOnly Color")                                  \
  X(etErrorLine, "terrorline", "Error Line")                                    \
  X(etExecPoint, "texecpoint", "Execution Point")                               \
  X(etEnaBreakpoint, "tenabreakpoint", "Enabled Breakpoint")                    \
  X(etDisBreakpoint, "tdisbreakpoint", "Disabled Breakpoint")                   \
  X(etInvBreakpoint, "tinvbreakpoint", "Invalid Breakpoint")                    \
  X(etModifiedLine, "tmodifiedline", "Modified Line")                           \
  X(etSavedModifiedLine, "tsavedmodifiedline", "Saved Modified Line")

enum TEditorElement : Byte {
#define QW_ELEMENT_ID(Id, Key, Caption) Id,
  QW_EDITOR_ELEMENTS(QW_ELEMENT_ID)
#undef QW_ELEMENT_ID
      EditorElementCount
};
static_assert(EditorElementCount == 32);

/// Font style bits of an element.
inline constexpr Byte efsBold = 1, efsItalic = 2, efsUnderline = 4;

/// How one element looks. Arrays of 32 are copied whole between schemes and settings.
struct TEditorElementStyle {
  TColor ForegroundColor = clBlack;
  TColor BackgroundColor = clWhite;
  Byte FontStyle = 0;
  bool operator==(const TEditorElementStyle&) const = default;
};
using TEditorElementStyles = std::array<TEditorElementStyle, EditorElementCount>;

/// The key name of an element ("tstring") and its caption ("String").
std::string_view ElementKey(Integer Element);
std::string_view ElementCaption(Integer Element);
/// The element of a key name, letter case ignored; -1 for none.
Integer FindElement(std::string_view Key);

/// Named colour schemes: "Default" and the others shipped, and those registered later.
void RegisterColorScheme(std::string_view Name, const TEditorElementStyles& Styles);
/// The styles of a scheme (name compared ignoring case), or nullptr.
const TEditorElementStyles* FindColorScheme(std::string_view Name);
std::vector<AnsiString> ColorSchemeNames();

/// The colours an editor paints its selection, search match and marks with.
struct TEditColors {
  TColor SelText = clWhite, SelBack = TColor(0xD77800);
  TColor InactiveSelText = clBlack, InactiveSelBack = TColor(0xC8C8C8);
  TColor SearchMatchText = clBlack, SearchMatchBack = clYellow;
  TColor DisabledText = clGray, ReadOnlyText = TColor(0x606060);
  TColor ModifiedLine = TColor(0x00C8F0), SavedModifiedLine = TColor(0x50B000);
};
/// Sets a colour set from elements 20 to 24, 30 and 31 of Styles.
void ApplyEditColors(TEditColors& Colors, const TEditorElementStyles& Styles);

/// The styles every editor paints with unless its parser keeps its own fonts.
struct TEditorGlobalStyles {
  TEditorElementStyles Styles;
  TColor BackgroundColor = clWhite;
  /// Grows on every change; editors repaint when it moved.
  Integer Version = 0;

  void Assign(const TEditorElementStyles& Value);
  /// The element of that key name, or nullptr.
  TEditorElementStyle* Find(std::string_view Key);
  void Changed() { ++Version; }
};
TEditorGlobalStyles& EditorGlobalStyles();

}  // namespace qw
