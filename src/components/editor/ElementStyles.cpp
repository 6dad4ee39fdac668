// Element names, the shipped colour schemes and the global style settings.
#include "components/editor/ElementStyles.h"

#include "base/Strings.h"

namespace qw {

namespace {

// Keeps the built-in colour schemes, those registered at run time and the one shared set of
// element styles. An element is a number that indexes the name table and every scheme table alike,
// so their order must agree. Schemes are looked up, replaced and added in a single list; a style
// set found there can be passed to TEditorGlobalStyles::Assign or ApplyEditColors. The shared
// styles start from the Default table itself, not from the list, so registering a scheme leaves
// them as they are until they are assigned.
struct TElementNames {
  std::string_view Key, Caption;
};

// Expanded from the element list, so an entry's position is its element number. The Id is dropped,
// and the views point at string literals, which live as long as the program.
constexpr TElementNames cElements[] = {
#define QW_ELEMENT_NAMES(Id, Key, Caption) {Key, Caption},
    QW_EDITOR_ELEMENTS(QW_ELEMENT_NAMES)
#undef QW_ELEMENT_NAMES
};

// RGB puts red in the lowest byte, so C(255, 128, 0) is 0x000080FF, not 0xFF8000. Being constexpr,
// it lets the tables below be built at compile time.
constexpr TColor C(Byte R, Byte G, Byte B) { return TColor(RGB(R, G, B)); }

/// One scheme as a table: foreground, background and font style of each element in order.
using TSchemeRow = TEditorElementStyle;
using TSchemeTable = std::array<TSchemeRow, EditorElementCount>;

constexpr TColor White = C(255, 255, 255), Black = C(0, 0, 0);

// Rows are matched to elements by position alone; the trailing names are just comments. One row
// too many fails to compile, but a missing one compiles, moves every later row up an element and
// leaves the last with default values. A new element therefore needs a row at the same place in
// all three tables.
constexpr TSchemeTable cDefault = {{
    {Black, White, 0},                    // tnone
    {C(0, 0, 160), White, 0},             // tstring
    {C(0, 128, 0), White, efsItalic},     // tcomment
    {Black, White, 0},                    // tident
    {C(128, 0, 128), White, 0},           // tinteger
    {C(128, 0, 128), White, 0},           // tfloat
    {C(0, 0, 128), White, efsBold},       // tresword
    {C(0, 128, 128), White, efsBold},     // tresword1
    {C(128, 0, 0), White, efsBold},       // tresword2
    {C(128, 0, 0), White, 0},             // tassembler
    {C(0, 0, 255), White, efsUnderline},  // turl
    {Black, White, 0},                    // twhitespace
    {C(0, 128, 128), White, 0},           // tdirective
    {C(128, 64, 0), White, 0},            // tfunction
    {C(128, 0, 128), White, 0},           // tdefine
    {C(0, 96, 96), White, 0},             // tsymbol
    {C(160, 0, 160), White, efsBold},     // tfunctionhardware
    {C(160, 0, 160), White, efsItalic},   // tfunctionexported
    {C(0, 96, 160), White, 0},            // tcodesymbolhardware
    {Black, C(200, 230, 255), efsBold},   // tbraces
    {White, C(0, 120, 215), 0},           // tactivesel
    {Black, C(200, 200, 200), 0},         // tinactivesel
    {Black, C(255, 255, 0), 0},           // tsearchmatch
    {C(128, 128, 128), White, 0},         // tdisabled
    {C(96, 96, 96), White, 0},            // treadonly
    {White, C(128, 0, 0), 0},             // terrorline
    {White, C(0, 0, 255), 0},             // texecpoint
    {White, C(255, 0, 0), 0},             // tenabreakpoint
    {C(255, 0, 0), C(0, 255, 0), 0},      // tdisbreakpoint
    {White, C(128, 128, 0), 0},           // tinvbreakpoint
    {C(240, 200, 0), White, 0},           // tmodifiedline
    {C(0, 176, 80), White, 0},            // tsavedmodifiedline
}};

// Reserved words stand out by colour alone here, without bold. The two breakpoint states share
// C(150, 58, 70), as background when enabled and as text when disabled.
constexpr TSchemeTable cVisualStudio = {{
    {Black, White, 0},                      // tnone
    {C(163, 21, 21), White, 0},             // tstring
    {C(0, 128, 0), White, 0},               // tcomment
    {Black, White, 0},                      // tident
    {Black, White, 0},                      // tinteger
    {Black, White, 0},                      // tfloat
    {C(0, 0, 255), White, 0},               // tresword
    {C(0, 0, 255), White, 0},               // tresword1
    {C(43, 145, 175), White, 0},            // tresword2
    {C(128, 0, 0), White, 0},               // tassembler
    {C(0, 0, 255), White, efsUnderline},    // turl
    {Black, White, 0},                      // twhitespace
    {C(128, 128, 128), White, 0},           // tdirective
    {C(116, 83, 31), White, 0},             // tfunction
    {C(111, 0, 138), White, 0},             // tdefine
    {Black, White, 0},                      // tsymbol
    {C(116, 83, 31), White, efsBold},       // tfunctionhardware
    {C(116, 83, 31), White, efsItalic},     // tfunctionexported
    {C(43, 145, 175), White, 0},            // tcodesymbolhardware
    {Black, C(219, 224, 204), 0},           // tbraces
    {White, C(51, 153, 255), 0},            // tactivesel
    {Black, C(191, 205, 219), 0},           // tinactivesel
    {Black, C(255, 240, 140), 0},           // tsearchmatch
    {C(128, 128, 128), White, 0},           // tdisabled
    {C(96, 96, 96), White, 0},              // treadonly
    {White, C(128, 0, 0), 0},               // terrorline
    {Black, C(255, 238, 98), 0},            // texecpoint
    {White, C(150, 58, 70), 0},             // tenabreakpoint
    {C(150, 58, 70), C(235, 235, 235), 0},  // tdisbreakpoint
    {White, C(128, 128, 0), 0},             // tinvbreakpoint
    {C(239, 242, 132), White, 0},           // tmodifiedline
    {C(87, 166, 74), White, 0},             // tsavedmodifiedline
}};

// Besides being the page colour, this is the text colour of the braces, selection and search match
// rows, so changing it alters both.
constexpr TColor Navy = C(0, 0, 128);
// The background of the first row matters beyond its own element: Assign takes it as the
// background of the whole style set, which makes the page navy.
constexpr TSchemeTable cClassic = {{
    {C(255, 255, 0), Navy, 0},             // tnone
    {C(0, 255, 255), Navy, 0},             // tstring
    {C(192, 192, 192), Navy, efsItalic},   // tcomment
    {C(255, 255, 0), Navy, 0},             // tident
    {C(255, 255, 0), Navy, 0},             // tinteger
    {C(255, 255, 0), Navy, 0},             // tfloat
    {White, Navy, 0},                      // tresword
    {White, Navy, 0},                      // tresword1
    {C(0, 255, 0), Navy, 0},               // tresword2
    {C(0, 255, 0), Navy, 0},               // tassembler
    {C(0, 255, 255), Navy, efsUnderline},  // turl
    {C(255, 255, 0), Navy, 0},             // twhitespace
    {C(0, 255, 0), Navy, 0},               // tdirective
    {C(255, 255, 0), Navy, 0},             // tfunction
    {C(255, 255, 0), Navy, 0},             // tdefine
    {C(255, 255, 0), Navy, 0},             // tsymbol
    {C(255, 128, 255), Navy, 0},           // tfunctionhardware
    {C(255, 128, 255), Navy, efsItalic},   // tfunctionexported
    {C(128, 255, 255), Navy, 0},           // tcodesymbolhardware
    {Navy, C(0, 255, 255), 0},             // tbraces
    {Navy, C(192, 192, 192), 0},           // tactivesel
    {Navy, C(128, 128, 128), 0},           // tinactivesel
    {Navy, C(255, 255, 0), 0},             // tsearchmatch
    {C(128, 128, 128), Navy, 0},           // tdisabled
    {C(192, 192, 192), Navy, 0},           // treadonly
    {White, C(128, 0, 0), 0},              // terrorline
    {White, C(0, 0, 255), 0},              // texecpoint
    {White, C(255, 0, 0), 0},              // tenabreakpoint
    {C(255, 0, 0), C(0, 255, 0), 0},       // tdisbreakpoint
    {White, C(128, 128, 0), 0},            // tinvbreakpoint
    {C(255, 255, 0), Navy, 0},             // tmodifiedline
    {C(0, 255, 0), Navy, 0},               // tsavedmodifiedline
}};

struct TSchemes {
  // A vector rather than a map, so schemes keep the order they were added in, with the three
  // built-in ones first. Lookups scan it from the front.
  std::vector<std::pair<AnsiString, TEditorElementStyles>> List;
  TSchemes() {
    List.emplace_back("Default", cDefault);
    List.emplace_back("Visual Studio", cVisualStudio);
    List.emplace_back("Classic", cClassic);
  }
};

// The list is built on the first call, so a scheme can be registered even during static
// initialisation elsewhere, and the built-in ones are already in it by then.
TSchemes& Schemes() {
  static TSchemes S;
  return S;
}

}  // namespace

// Any number outside the table gives an empty view, including the -1 that FindElement returns for
// an unknown key.
std::string_view ElementKey(Integer Element) {
  return Element >= 0 && Element < EditorElementCount ? cElements[Element].Key : std::string_view();
}

std::string_view ElementCaption(Integer Element) {
  return Element >= 0 && Element < EditorElementCount ? cElements[Element].Caption : std::string_view();
}

Integer FindElement(std::string_view Key) {
  for (Integer I = 0; I < EditorElementCount; ++I)
    if (SameText(cElements[I].Key, Key)) return I;
  return -1;
}

// A name already in the list has its styles overwritten, so names stay unique; this applies to the
// built-in schemes too.
void RegisterColorScheme(std::string_view Name, const TEditorElementStyles& Styles) {
  for (auto& [N, S] : Schemes().List)
    if (SameText(N, Name)) {
      // S refers to the entry inside the list, so this changes it in place. The entry keeps its
      // position and the spelling of its name.
      S = Styles;
      return;
    }
  Schemes().List.emplace_back(AnsiString(Name), Styles);
}

// The result points into the list, or is null for an unknown name. Replacing that scheme changes
// what the pointer shows, and adding a new one may move the storage, so use or copy the styles
// before the next RegisterColorScheme.
const TEditorElementStyles* FindColorScheme(std::string_view Name) {
  for (auto& [N, S] : Schemes().List)
    if (SameText(N, Name)) return &S;
  return nullptr;
}

std::vector<AnsiString> ColorSchemeNames() {
  std::vector<AnsiString> Names;
  for (auto& Entry : Schemes().List) Names.push_back(Entry.first);
  return Names;
}

// Selections and search matches take both colours of their element, while the disabled, read-only
// and modified-line entries take just the foreground. With the Default table, SelText becomes
// white and SelBack C(0, 120, 215), while ModifiedLine becomes C(240, 200, 0).
void ApplyEditColors(TEditColors& Colors, const TEditorElementStyles& Styles) {
  Colors.SelText = Styles[etActiveSel].ForegroundColor;
  Colors.SelBack = Styles[etActiveSel].BackgroundColor;
  Colors.InactiveSelText = Styles[etInactiveSel].ForegroundColor;
  Colors.InactiveSelBack = Styles[etInactiveSel].BackgroundColor;
  Colors.SearchMatchText = Styles[etSearchMatch].ForegroundColor;
  Colors.SearchMatchBack = Styles[etSearchMatch].BackgroundColor;
  Colors.DisabledText = Styles[etDisabled].ForegroundColor;
  Colors.ReadOnlyText = Styles[etReadOnly].ForegroundColor;
  Colors.ModifiedLine = Styles[etModifiedLine].ForegroundColor;
  Colors.SavedModifiedLine = Styles[etSavedModifiedLine].ForegroundColor;
}

void TEditorGlobalStyles::Assign(const TEditorElementStyles& Value) {
  Styles = Value;
  // Plain text sets the overall background. It is updated before Changed runs, so that call sees
  // the new styles and background together.
  BackgroundColor = Value[etNone].BackgroundColor;
  Changed();
}

// Gives direct access to the stored style, or null for an unknown key. Writing through the pointer
// neither updates BackgroundColor nor calls Changed, as Assign does.
TEditorElementStyle* TEditorGlobalStyles::Find(std::string_view Key) {
  Integer I = FindElement(Key);
  return I < 0 ? nullptr : &Styles[size_t(I)];
}

// Every caller gets the same object, filled once on the first call.
TEditorGlobalStyles& EditorGlobalStyles() {
  static TEditorGlobalStyles G = [] {
    TEditorGlobalStyles S;
    S.Assign(cDefault);
    // Set after Assign, so the count starts at 0 whatever the initial assignment did to it.
    S.Version = 0;
    return S;
  }();
  return G;
}

}  // namespace qw
