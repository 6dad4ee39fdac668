// Taking over another editor's settings: the embedded-tools IDE's "osgrave.ini" (found through
// its install folder in the machine's settings) and the other IDE's keys in the user's settings.
// Both write into the active pane's preferences, then store them as the module's.
#include <cstdlib>
#include <memory>

#include "base/Files.h"
#include "base/IniFiles.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/ElementStyles.h"
#include "editor/TextDocument.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"

namespace qw {

namespace {

/// Where the embedded-tools IDE keeps its install folder under HKEY_LOCAL_MACHINE.
constexpr const char* cBrindleKey = "Software\\Brindle\\EmbeddedWorkbench\\4.0";
// Parent key under the user's root. Its subkeys are named by version, and
// ImportVisualStudioSettings picks among those that start with a digit.
constexpr const char* cVisualStudioKey = "Software\\Microsoft\\VisualStudio";

/// A number as the ini file writes it: decimal, or hexadecimal after "0x"; of a comma-separated
/// list the item Index counts. Anything unreadable is 0.
Cardinal IniNumber(const AnsiString& Value, Integer Index = 0) {
  AnsiString Item = Value;
  // Every round drops one item with its comma: for "10, 72" and Index 1 the rest is " 72", which
  // is trimmed below and read as 72. A list with too few items gives 0.
  for (Integer I = 0; I < Index; ++I) {
    const size_t Comma = Item.find(',');
    if (Comma == AnsiString::npos) return 0;
    Item = Item.substr(Comma + 1);
  }
  Item = Trim(Item.substr(0, Item.find(',')));
  const bool Hex = Item.size() > 2 && Item[0] == '0' && (Item[1] == 'x' || Item[1] == 'X');
  char* End = nullptr;
  // The base is chosen here, not left to strtoull, so that a leading zero does not mean octal:
  // "010" gives 10 and "0x10" gives 16.
  const unsigned long long N = std::strtoull(Item.c_str() + (Hex ? 2 : 0), &End, Hex ? 16 : 10);
  // A character left unread makes the whole item 0: "12ab" is 0, not 12.
  return Item.empty() || *End ? 0 : Cardinal(N);
}

// N counts from the lowest bit and must lie in 0..31. In 0x44 the bits 2 and 6 are set.
bool Bit(Cardinal Flags, Integer N) { return (Flags >> N) & 1; }

// Takes off one pair of equal quotes. The size check keeps a lone quote character from counting as
// both ends of a pair.
AnsiString StripQuotes(const AnsiString& S) {
  if (S.size() >= 2 && (S.front() == '"' || S.front() == '\'') && S.back() == S.front())
    return S.substr(1, S.size() - 2);
  return S;
}

void Finish(TTextDocument& Document, bool Apply) {
  if (Apply) Document.ApplyPreferences();
  else Document.StorePreferences();
}

}  // namespace

// Without the install folder or the ini file the preferences stay untouched and nothing is stored.
// Once the file is open, a missing flags entry reads as 0 and so overwrites its options.
void TTextDocument::ImportBrindleSettings(Boolean Apply) {
  AnsiString Folder;
  {
    TRegistry R(KEY_READ);
    R.SetRootKey(HKEY_LOCAL_MACHINE);
    if (R.OpenKeyReadOnly(cBrindleKey) && R.ValueExists("InstallDir")) Folder = R.ReadString("InstallDir");
  }
  if (Folder.empty()) return;
  const AnsiString File = IncludeTrailingPathDelimiter(Folder) + "bin" + PathDelim + "osgrave.ini";
  if (!FileExists(File)) return;
  TMemIniFile Ini(File);
  TTextEditorPreferences& P = ActivePane()->Preferences();
  // May become empty or a name the editor does not know; ApplyPreferencesToView then leaves the
  // pane's key map as it is.
  P.KeyMapping = Ini.ReadString("DefaultKeymap", "DefaultKeymap", "");
  if (SameText(P.KeyMapping, "CUA")) {
    const Cardinal Flags = IniNumber(Ini.ReadString("Editor", "CUA_flags", ""));
    P.CursorBeyondEOL = Bit(Flags, 0);
    P.PersistentBlocks = Bit(Flags, 1);
  }
  // One number carries several options. 0x100046 has the bits 1, 2, 6 and 20 set: caret beyond the
  // end of the file, no tab characters, Unix line ends and word wrap.
  const Cardinal Buf = IniNumber(Ini.ReadString("Extension.c", "ExtSetBufFlags", ""));
  P.CursorBeyondEOF = Bit(Buf, 1);
  P.WordWrap = Bit(Buf, 20);
  P.WrapAtMargin = P.WordWrap;
  P.UseTabCharacter = !Bit(Buf, 2);
  P.UnixEOL = Bit(Buf, 6);
  // The margin is the second item of the list: "1,80" gives 80.
  P.MarginWidth = Integer(IniNumber(Ini.ReadString("Extension.c", "BufSetMarginColumns", ""), 1));
  P.TabStops = StripQuotes(Ini.ReadString("Extension.c", "BufSetTabStr", "")).substr(0, 255);
  TStringList Entries;
  Ini.ReadSectionValues("Editor", &Entries);
  for (Integer I = 0; I < Entries.Count(); ++I) {
    const AnsiString Line = Entries.Strings(I);
    const size_t Eq = Line.find('=');
    if (Eq == AnsiString::npos || !SameText(Trim(Line.substr(0, Eq)), "_RestoreSysFlags")) continue;
    const AnsiString Value = Line.substr(Eq + 1);
    const AnsiString Upper = UpperCase(Value);
    // The mask in the value tells which flags the line carries; the flags themselves are the first
    // item. "0x2004,0xFFFFFFFF" has the bits 13 and 2 set, so it disables dragging and compresses
    // undo motion.
    if (Upper.find("0XFFFFFFFF") != AnsiString::npos) {
      const Cardinal Flags = IniNumber(Value);
      P.DisableDragging = Bit(Flags, 13);
      P.CompressUndoMotion = Bit(Flags, 2);
    } else if (Upper.find("0XFFFFFFFC") != AnsiString::npos) P.OverwriteBlocks = Bit(IniNumber(Value), 24);
  }
  Entries.Clear();
  Ini.ReadSectionValues("Colors", &Entries);
  for (Integer I = 0; I < Entries.Count(); ++I) {
    const AnsiString Line = Entries.Strings(I);
    const size_t Eq = Line.find('=');
    if (Eq != AnsiString::npos && SameText(Trim(Line.substr(0, Eq)), "_DefaultViewSetup"))
      P.ColorSpeedSetting = StripQuotes(Line.substr(Eq + 1)).substr(0, 255);
  }
  Finish(*this, Apply);
}

// Values that are absent leave their preference as it was. Finish runs once a version key is
// found, even if none of its subkeys can be opened.
void TTextDocument::ImportVisualStudioSettings(Boolean Apply) {
  TRegistry R(KEY_READ);
  R.SetRootKey(HKEY_CURRENT_USER);
  if (!R.OpenKeyReadOnly(cVisualStudioKey)) return;
  AnsiString Version;
  // The names are not compared: of the keys that start with a digit, the one listed last is taken.
  for (const AnsiString& K : R.KeyNames())
    if (!K.empty() && K[0] >= '0' && K[0] <= '9') Version = K;
  R.CloseKey();
  if (Version.empty()) return;
  const AnsiString Base = AnsiString(cVisualStudioKey) + "\\" + Version;
  TTextEditorPreferences& P = ActivePane()->Preferences();
  // Returns whether the value exists, not what it holds, so that callers can tie a second option
  // to its presence. Inverted serves options that state the opposite of the value.
  auto Bool = [&](const char* Name, bool& Option, bool Inverted = false) {
    if (!R.ValueExists(Name)) return false;
    Option = R.ReadBool(Name) != Inverted;
    return true;
  };

  if (R.OpenKeyReadOnly(Base + "\\FontAndColors\\{A27B4E24-A735-4D1D-B8E7-9716E1E3D8E0}")) {
    // The base is the built-in scheme when there is one, so elements without stored colours keep
    // the scheme's.
    TEditorElementStyles Table{};
    if (const TEditorElementStyles* S = FindSchemeStyles("Visual Studio")) Table = *S;
    const std::pair<const char*, std::vector<Integer>> Items[] = {
        {"Plain Text", {0}},
        {"String", {1}},
        {"Comment", {2}},
        {"Identifier", {3}},
        {"Number", {4, 5}},
        {"Keyword", {6, 7, 8}},
        {"Visible White Space", {11}},
        {"Preprocessor Keyword", {12}},
        {"User Keyword", {13, 14, 15}},
        {"Brace Matching", {19}},
        {"Selected Text", {20}},
        {"Inactive Selected Text", {21}},
        {"Read-Only Region", {24}},
        {"Compiler Error", {25}},
        {"Current Statement", {26}},
        {"Breakpoint Mapped Enabled", {27}},
        {"Breakpoint Mapped Disabled", {28}},
    };
    for (const auto& [Item, Elements] : Items) {
      const AnsiString Name = Item;
      for (Integer E : Elements) {
        TEditorElementStyle& S = Table[size_t(E)];
        if (R.ValueExists(Name + " Foreground")) S.ForegroundColor = TColor(R.ReadInteger(Name + " Foreground"));
        if (R.ValueExists(Name + " Background")) S.BackgroundColor = TColor(R.ReadInteger(Name + " Background"));
        // Bit 0 decides bold alone; the other style bits stay as the scheme has them.
        if (R.ValueExists(Name + " FontFlags")) {
          if (R.ReadInteger(Name + " FontFlags") & 1) S.FontStyle = Byte(S.FontStyle | efsBold);
          else S.FontStyle = Byte(S.FontStyle & ~efsBold);
        }
      }
    }
    // The imported colours become the custom scheme, which the preferences then name: applying
    // them keeps them.
    EditorGlobalStyles().Assign(Table);
    EditorGlobalStyles().Changed();
    StoreCustomSchemeStyles("", Table);
    P.Styles = Table;
    // Has to be empty: ApplyPreferencesToView prefers a named scheme to Styles, and the imported
    // table would not be used.
    P.ColorSpeedSetting.clear();
    R.CloseKey();
  }
  if (R.OpenKeyReadOnly(Base + "\\Text Editor")) {
    if (Bool("Automatic Delimiter Highlighting", P.HighlightBrackets)) P.HighlightBlocks = P.HighlightBrackets;
    Bool("Drag Drop Editing", P.DisableDragging, true);
    Bool("Undo Caret Movements", P.CompressUndoMotion, true);
    Bool("Indicator Margin", P.VisibleMargin);
    R.CloseKey();
  }
  if (R.OpenKeyReadOnly(Base + "\\Text Editor\\C/C++")) {
    if (R.ValueExists("Indent Size")) P.BlockIndent = R.ReadInteger("Indent Size");
    // Style 0 leaves SmartIndentMode alone, and an unknown number changes neither mode.
    if (R.ValueExists("Indent Style")) switch (R.ReadInteger("Indent Style")) {
        case 0: P.AutoIndentMode = false; break;
        case 1:
          P.AutoIndentMode = true;
          P.SmartIndentMode = false;
          break;
        case 2: P.AutoIndentMode = P.SmartIndentMode = true; break;
        default: break;
      }
    if (Bool("Insert Tabs", P.UseTabCharacter) && P.UseTabCharacter) P.OptimalFill = true;
    Bool("Line Numbers", P.ShowLineNumbers);
    if (R.ValueExists("Tab Size")) P.TabStops = IntToStr(R.ReadInteger("Tab Size"));
    Bool("Virtual Space", P.CursorBeyondEOL);
    // Turning word wrap on turns wrapping at the margin off. When word wrap is off, WrapAtMargin
    // keeps its value.
    if (Bool("Word Wrap", P.WordWrap) && P.WordWrap) P.WrapAtMargin = false;
    R.CloseKey();
  }
  Finish(*this, Apply);
}

}  // namespace qw
