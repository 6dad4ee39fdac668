// The text editor's preferences: every option of editing, display, printing, key mapping, tab
// stops, the editor font and the colours of the 32 display elements. One object serves the module
// (EditorPreferences); it is kept in the host's options store under the server name "TextEdit",
// section "Text Preferences", and read from the older INI file only while the store holds none.
// Each editor pane keeps a copy of its own and applies it.
#pragma once

#include <array>
#include <memory>

#include "base/Object.h"
#include "components/editor/ElementStyles.h"

namespace qw {

class TFont;

class TTextEditorPreferences : public TObject {
  QW_CLASS(TTextEditorPreferences, TObject)
public:
  TTextEditorPreferences();
  ~TTextEditorPreferences() override;

  /// Every option to its default; the styles are those of the colour scheme "Default".
  virtual void SetDefaults();
  /// Copies every option, the styles, both flag arrays and the font's attributes.
  virtual void Assign(const TTextEditorPreferences& Source);
  /// The styles of the named scheme (when there is one) into Styles; the flag arrays to their
  /// defaults in every case.
  void LoadSchemeStyles(std::string_view SchemeName);

  bool InsertMode = true;
  bool AutoIndentMode = true;
  bool SmartTab = true;
  bool BackspaceUnindents = true;
  bool ShowLineNumbers = false;
  bool LineNumbersOnGutter = false;
  bool ShowAllLineNumbers = false;
  bool GroupUndo = true;
  bool CursorBeyondEOF = false;
  bool CursorBeyondEOL = true;
  bool PersistentBlocks = false;
  bool OverwriteBlocks = true;
  bool DoubleClickLine = false;
  bool FindTextAtCursor = true;
  bool FindTextUsingSelected = false;
  bool SelectFoundText = true;
  bool UseSyntaxHighlighting = true;
  bool OverwriteCursorAsBlock = false;
  bool UseTabCharacter = false;
  bool CursorOnTabs = false;
  bool OptimalFill = false;
  bool DisableDragging = false;
  bool UseSpecialSymbols = false;
  Integer BlockIndent = 1;
  AnsiString TabStops = "4";
  /// The editor font (owned).
  TFont& Font() const { return *FFont; }
  bool WordWrap = false;
  bool WrapAtMargin = false;
  bool VisibleMargin = true;
  Integer MarginWidth = 80;
  AnsiString KeyMapping = "Default";
  bool HighlightBrackets = true;
  bool PrintHeader = true;
  bool PrintLineNumbers = false;
  bool PrintSyntax = true;
  bool PrintInColour = false;
  bool ShowPrintProgress = true;
  bool WrapLinesForPrinting = false;
  /// Inches.
  Double PrintIndent = 0;
  bool Outlining = true;
  bool UseOutLines = true;
  bool OutlineButtonsOnGutter = false;
  /// The colour scheme in use; "<Custom>" (or empty) is the module's own custom scheme.
  AnsiString ColorSpeedSetting = "Default";
  bool UnixEOL = false;
  bool CompressUndoMotion = false;
  bool SmartIndentMode = true;
  bool HighlightBlocks = true;
  bool UnderlineErrors = false;
  bool UndoAfterSave = true;
  bool PaintLineModificators = true;
  bool EmulateUltraEdit = true;
  bool SmartHomeKey = true;
  TEditorElementStyles Styles{};
  std::array<bool, EditorElementCount> UseDefaultForeground{};
  std::array<bool, EditorElementCount> UseDefaultBackground{};

private:
  std::unique_ptr<TFont> FFont;
};

/// The name of the module's own scheme.
inline constexpr const char* cCustomSchemeName = "<Custom>";

/// The default of UseDefaultBackground for each element.
const std::array<bool, EditorElementCount>& DefaultUseDefaultBackground();

/// The module's preferences, made with their defaults on first use.
TTextEditorPreferences& EditorPreferences();
/// Makes the module's preferences of a class of its own (a descendant of TTextEditorPreferences),
/// points the older INI file at its place and loads them from the options store: the text
/// module's first step. FreeEditorPreferences lets them go at its end.
void CreateEditorPreferences(TClass PreferencesClass = nullptr);
void FreeEditorPreferences();

/// The styles array of a scheme: the custom scheme for an empty name or "<Custom>" (letter case
/// ignored), else the editor control's scheme of that name, or nullptr.
TEditorElementStyles* FindSchemeStyles(std::string_view SchemeName);
/// The custom scheme (all zero until first filled).
TEditorElementStyles& CustomSchemeStyles();
/// Makes Styles the custom scheme when SchemeName is empty or exactly "<Custom>".
void StoreCustomSchemeStyles(std::string_view SchemeName, const TEditorElementStyles& Styles);
/// StoreCustomSchemeStyles with the module's ColorSpeedSetting and Styles.
void UpdateCustomScheme();
/// The editor control's global styles take the named scheme, and their background element 0's.
void ApplyColorScheme(std::string_view SchemeName);
/// The ten colours of an editor's colour set from a styles array.
void ApplyEditorColors(TEditColors& Colors, const TEditorElementStyles& Styles);
/// The background of element 0 of the editor control's global styles.
TColor GetEditorBackgroundColor();

/// Reads the module's preferences from the options store, or from the older INI file when the
/// store has none; the loaded styles become the custom scheme when that scheme is in use.
void LoadTextEditorPreferences();
/// Writes every option to the options store.
void SaveTextEditorPreferences();
/// The older settings file: the product's application-data folder + "TextEditGaldric.INI".
AnsiString GetEditorIniFileName();
void SetEditorIniFileName(const AnsiString& Path);
const AnsiString& EditorIniFileName();

/// Colour-scheme files (".clr"): the element styles and both flag arrays in an INI file,
/// section "Text Preferences". Reading keeps the value of every key the file lacks.
void LoadColorSchemeFile(const AnsiString& FileName, TEditorElementStyles& Styles,
                         std::array<bool, EditorElementCount>& UseDefaultForeground,
                         std::array<bool, EditorElementCount>& UseDefaultBackground);
void SaveColorSchemeFile(const AnsiString& FileName, const TEditorElementStyles& Styles,
                         const std::array<bool, EditorElementCount>& UseDefaultForeground,
                         const std::array<bool, EditorElementCount>& UseDefaultBackground);

}  // namespace qw
