// The text editor's preferences: defaults, the options store, the older INI file and the colour
// schemes.
#include "editor/TextEditorPreferences.h"

#include "base/Files.h"
#include "base/IniFiles.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "server/FormHooks.h"
#include "ui/Graphics.h"

namespace qw {

// Holds the text editor's shared set of options and moves it between memory, the host's options
// store and INI files. VisitOptions names the stored fields once, and TStoreReader and
// TStoreWriter are the visitors run over it, so loading and saving agree on the keys; the font has
// its own pair of functions. CreateEditorPreferences makes the shared object, sets the INI path
// and loads, in that order, because a load without a stored section falls back on the INI file.
// Colour schemes are found by name, and the custom one is kept here and refreshed after each load.
QW_CLASS_IMPL(TTextEditorPreferences, "TextEditorPreferences")

using namespace RT_ClientServerInterface;

namespace {

constexpr const char* cServerName = "TextEdit";
// Names the section both in the options store and in colour-scheme files; with another text here,
// settings and schemes already saved would no longer be found.
constexpr const char* cSection = "Text Preferences";
constexpr const char* cIniSection = "TextEditorPreferences";
// Counted in bytes of the UTF-8 text, not in characters.
constexpr std::size_t cMaxText = 255;

// The pointer is empty until EditorPreferences or CreateEditorPreferences fills it, and again
// after FreeEditorPreferences.
std::unique_ptr<TTextEditorPreferences>& GlobalPreferences() {
  static std::unique_ptr<TTextEditorPreferences> P;
  return P;
}

AnsiString& IniFileName() {
  static AnsiString Name;
  return Name;
}

AnsiString Cut(AnsiString S) {
  if (S.size() > cMaxText) S.resize(cMaxText);
  return S;
}

/// A colour as the settings files keep it: a system colour in the class library's encoding
/// ($FF000000 and its index: window text is -16777208), any other colour as it is.
Integer StoredColor(TColor Color) {
  // A top byte of 0x80 marks a system colour: 0x80000008 becomes 0xFF000008, which is -16777208 as
  // a signed number. Plain red, 0x000000FF, passes unchanged.
  const auto C = Cardinal(Color);
  return (C >> 24) == 0x80 ? Integer((C & 0x00FFFFFF) | 0xFF000000u) : Color;
}
TColor ColorFromStore(Integer Value) { return MapSystemColorForm(Value); }

/// A colour field for the store's visitors.
struct TColorField {
  // A type of its own selects the visitors' colour overload, which goes through StoredColor and
  // ColorFromStore; a plain number would be kept without that conversion.
  TColor& Color;
};

/// Sets or clears a font-style bit of an element.
void SetBit(Byte& Bits, Byte Bit, bool On) { Bits = On ? Byte(Bits | Bit) : Byte(Bits & ~Bit); }

/// Calls Visit(Key, Field) for every option kept in the store, in the store's order: the
/// options, the seven keys of each element, then the rest. The font goes on its own.
template <class TVisit>
void VisitOptions(TTextEditorPreferences& P, TVisit&& Visit) {
  // Fields are passed as they are, so a reader can assign them and a writer can copy them. A new
  // option needs a line here, in SetDefaults and in Assign; left out here, it is neither loaded
  // nor saved.
  Visit("InsertMode", P.InsertMode);
  Visit("AutoIndentMode", P.AutoIndentMode);
  Visit("SmartTab", P.SmartTab);
  Visit("BackspaceUnindents", P.BackspaceUnindents);
  Visit("ShowLineNumbers", P.ShowLineNumbers);
  Visit("LineNumbersOnGutter", P.LineNumbersOnGutter);
  Visit("ShowAllLineNumbers", P.ShowAllLineNumbers);
  Visit("GroupUndo", P.GroupUndo);
  Visit("CursorBeyondEOF", P.CursorBeyondEOF);
  Visit("CursorBeyondEOL", P.CursorBeyondEOL);
  Visit("PersistentBlocks", P.PersistentBlocks);
  Visit("OverwriteBlocks", P.OverwriteBlocks);
  Visit("DoubleClickLine", P.DoubleClickLine);
  Visit("FindTextAtCursor", P.FindTextAtCursor);
  Visit("FindTextUsingSelected", P.FindTextUsingSelected);
  Visit("SelectFoundText", P.SelectFoundText);
  Visit("UnseSyntaxHighlighting", P.UseSyntaxHighlighting);  // the key has always been spelled so
  Visit("OverwriteCursorAsBlock", P.OverwriteCursorAsBlock);
  Visit("UseTabCharacter", P.UseTabCharacter);
  Visit("CursorOnTabs", P.CursorOnTabs);
  Visit("OptimalFill", P.OptimalFill);
  Visit("DisableDragging", P.DisableDragging);
  Visit("UseSpecialSymbols", P.UseSpecialSymbols);
  Visit("HighlightBrackets", P.HighlightBrackets);
  Visit("UndoAfterSave", P.UndoAfterSave);
  Visit("PaintLineModificators", P.PaintLineModificators);
  Visit("EmulateUltraEdit", P.EmulateUltraEdit);
  Visit("SmartHomeKey", P.SmartHomeKey);
  // Each key is the element's own name followed by a suffix, so renaming an element would cut it
  // off from its stored values.
  for (Integer E = 0; E < EditorElementCount; ++E) {
    const AnsiString Name(ElementKey(E));
    TEditorElementStyle& S = P.Styles[size_t(E)];
    Visit(Name + "Color", TColorField{S.ForegroundColor});
    Visit(Name + "BkColor", TColorField{S.BackgroundColor});
    for (auto [Suffix, Bit] : {std::pair{"Bold", efsBold}, {"Italic", efsItalic}, {"Underline", efsUnderline}}) {
      // A single bit cannot be bound to a bool reference, so the visitor works on a copy that is
      // put back afterwards. With the writer the copy comes back unchanged.
      bool On = S.FontStyle & Bit;
      Visit(Name + Suffix, On);
      SetBit(S.FontStyle, Bit, On);
    }
    bool Fore = P.UseDefaultForeground[size_t(E)], Back = P.UseDefaultBackground[size_t(E)];
    Visit(Name + "UseDefaultForeground", Fore);
    Visit(Name + "UseDefaultBackground", Back);
    P.UseDefaultForeground[size_t(E)] = Fore;
    P.UseDefaultBackground[size_t(E)] = Back;
  }
  Visit("BlockIndent", P.BlockIndent);
  Visit("TabStops", P.TabStops);
  Visit("WordWrap", P.WordWrap);
  Visit("WrapAtMargin", P.WrapAtMargin);
  Visit("VisibleMargin", P.VisibleMargin);
  Visit("MarginWidth", P.MarginWidth);
  Visit("PrintHeader", P.PrintHeader);
  Visit("PrintLineNumbers", P.PrintLineNumbers);
  Visit("PrintSyntax", P.PrintSyntax);
  Visit("PrintInColour", P.PrintInColour);
  Visit("ShowPrintProgress", P.ShowPrintProgress);
  Visit("WrapLinesForPrinting", P.WrapLinesForPrinting);
  Visit("PrintIndent", P.PrintIndent);
  Visit("Outlining", P.Outlining);
  Visit("UseOutLines", P.UseOutLines);
  Visit("OutlineButtonsOnGutter", P.OutlineButtonsOnGutter);
  Visit("ColorSpeedSetting", P.ColorSpeedSetting);
  Visit("KeyMapping", P.KeyMapping);
  Visit("UnixEOL", P.UnixEOL);
  Visit("CompressUndoMotion", P.CompressUndoMotion);
  Visit("SmartIndentMode", P.SmartIndentMode);
  Visit("HighlightBlocks", P.HighlightBlocks);
  Visit("UnderlineErrors", P.UnderlineErrors);
}

/// The store's reader and writer of the editor's server name (nil without a client).
ComPtr<IOptionsManager> OptionsManager() {
  // The result is null without a client; loading then turns to the INI file and saving does
  // nothing.
  ComPtr<IClient> C = Client();
  return C ? OleCheck(&IClient::GetOptionsManager, C) : nullptr;
}

struct TStoreReader {
  // A bare pointer: the caller's ComPtr has to outlive the visitor.
  IOptionsReader* R;
  WideString Section = Utf8ToWide(cSection);
  void operator()(std::string_view Key, bool& V) const {
    // The field's current value goes along with the key, and the store's answer replaces it. True
    // travels as -1, and any answer other than 0 reads as true.
    V = OleCheck(&IOptionsReader::ReadBoolean, R, Section, Utf8ToWide(Key), LongBool(V ? -1 : 0)) != 0;
  }
  void operator()(std::string_view Key, Integer& V) const {
    V = OleCheck(&IOptionsReader::ReadInteger, R, Section, Utf8ToWide(Key), V);
  }
  void operator()(std::string_view Key, TColorField V) const {
    // The current colour is sent in its stored form and the answer is converted back, so both
    // directions use one encoding.
    V.Color = ColorFromStore(OleCheck(&IOptionsReader::ReadInteger, R, Section, Utf8ToWide(Key), StoredColor(V.Color)));
  }
  void operator()(std::string_view Key, Double& V) const {
    V = OleCheck(&IOptionsReader::ReadDouble, R, Section, Utf8ToWide(Key), V);
  }
  void operator()(std::string_view Key, AnsiString& V) const {
    V = Cut(WideToUtf8(OleCheck(&IOptionsReader::ReadString, R, Section, Utf8ToWide(Key), Utf8ToWide(V))));
  }
};

struct TStoreWriter {
  // Not owned, as in TStoreReader; SaveTextEditorPreferences holds the writer until the last key
  // is written.
  IOptionsWriter* W;
  WideString Section = Utf8ToWide(cSection);
  void operator()(std::string_view Key, bool V) const {
    OleCheck(&IOptionsWriter::WriteBoolean, W, Section, Utf8ToWide(Key), LongBool(V ? -1 : 0));
  }
  void operator()(std::string_view Key, Integer V) const {
    OleCheck(&IOptionsWriter::WriteInteger, W, Section, Utf8ToWide(Key), V);
  }
  // The converted colour is an Integer, so this call lands in the overload above and the colour is
  // stored as a number.
  void operator()(std::string_view Key, TColorField V) const { (*this)(Key, StoredColor(V.Color)); }
  void operator()(std::string_view Key, Double V) const {
    OleCheck(&IOptionsWriter::WriteDouble, W, Section, Utf8ToWide(Key), V);
  }
  void operator()(std::string_view Key, const AnsiString& V) const {
    OleCheck(&IOptionsWriter::WriteString, W, Section, Utf8ToWide(Key), Utf8ToWide(V));
  }
};

// Shared by ReadFont, WriteFont and the INI loader, so the three agree on the style keys.
constexpr std::pair<const char*, TFontStyle> cFontStyleKeys[] = {
    {"FontBold", fsBold}, {"FontItalic", fsItalic}, {"FontUnderline", fsUnderline}, {"FontStrikeOut", fsStrikeOut}};

void ReadFont(const TStoreReader& Read, TFont& Font) {
  // The locals start from the font's present values, which the reader passes along as the current
  // ones.
  TColor Color = Font.Color();
  Integer Height = Font.Height(), Pitch = Integer(Font.Pitch()), Size = Font.Size();
  AnsiString Name = Font.Name();
  Read("FontColor", TColorField{Color});
  Font.SetColor(Color);
  Read("FontHeight", Height);
  Font.SetHeight(Height);
  Read("FontName", Name);
  Font.SetName(Name);
  Read("FontPitch", Pitch);
  // A number outside 0 to 2 is ignored and not cast to a pitch; the font then keeps the one it
  // has.
  if (Pitch >= 0 && Pitch <= 2) Font.SetPitch(TFontPitch(Pitch));
  Read("FontSize", Size);  // read last: the size decides over the height
  Font.SetSize(Size);
  // The character set is not among the stored keys. 1 is DEFAULT_CHARSET in Windows.
  Font.SetCharset(1);
  // The style is built from nothing: a style whose key does not read as true is off afterwards,
  // whatever the font had before.
  TFontStyles Style;
  for (auto [Key, S] : cFontStyleKeys) {
    bool On = false;
    Read(Key, On);
    if (On) Style.Include(S);
  }
  Font.SetStyle(Style);
}

void WriteFont(const TStoreWriter& Write, const TFont& Font) {
  // TColorField holds a reference that is not const, so the colour needs a local variable to bind
  // to.
  TColor Color = Font.Color();
  Write("FontColor", TColorField{Color});
  Write("FontHeight", Font.Height());
  Write("FontName", Font.Name());
  Write("FontPitch", Integer(Font.Pitch()));
  Write("FontSize", Font.Size());
  for (auto [Key, S] : cFontStyleKeys) Write(Key, Font.Style().Contains(S));
}

/// The older INI file's few options; a value that is missing, empty or (for a number) no number
/// keeps the current one.
void LoadEditorPreferencesFromIni(TTextEditorPreferences& P) {
  TMemIniFile Ini(IniFileName());
  // A missing key reads as empty text, which the two helpers below take as "keep the current
  // value". Longer values are cut at 256 bytes.
  auto Text = [&](std::string_view Key) { return Ini.ReadString(cIniSection, Key, "").substr(0, 256); };
  auto Bool = [&](std::string_view Key, bool& V) {
    AnsiString S = Text(Key);
    if (S.empty()) return;
    // "1" means true as much as "True" does.
    V = Pos("TRUE", UpperCase(S)) > 0 || Trim(S) == "1";
  };
  auto Int = [&](std::string_view Key, auto Apply) {
    Integer V;
    // V has no value until the parse succeeds, so Apply runs only then.
    if (TryStrToInt(Trim(Text(Key)), V)) Apply(V);
  };
  Bool("InsertMode", P.InsertMode);
  Bool("AutoIndentMode", P.AutoIndentMode);
  Bool("BackspaceUnindents", P.BackspaceUnindents);
  Bool("OverwriteBlocks", P.OverwriteBlocks);
  // The key is spelled differently here than in the store, so the two lists of keys cannot be
  // merged as they stand.
  Bool("SyntaxHighlight", P.UseSyntaxHighlighting);
  Bool("GroupUndo", P.GroupUndo);
  TFont& F = P.Font();
  Int("FontColor", [&](Integer V) { F.SetColor(ColorFromStore(V)); });
  Int("FontHeight", [&](Integer V) { F.SetHeight(V); });
  if (AnsiString Name = Text("FontName"); !Name.empty()) F.SetName(Name);
  Int("FontPitch", [&](Integer V) {
    if (V >= 0 && V <= 2) F.SetPitch(TFontPitch(V));
  });
  // Comes after FontHeight, so that the size decides when the file holds both, as in ReadFont.
  Int("FontSize", [&](Integer V) { F.SetSize(V); });
  F.SetCharset(1);
  // Starts from the font's present style and only adds to it, unlike ReadFont, which starts from
  // none.
  TFontStyles Style = F.Style();
  for (auto [Key, S] : cFontStyleKeys) {
    bool On = false;
    Bool(Key, On);
    if (On) Style.Include(S);
  }
  F.SetStyle(Style);
}

}  // namespace

// ---- The object

TTextEditorPreferences::TTextEditorPreferences() : FFont(std::make_unique<TFont>()) {
  // The font has to exist before SetDefaults, which writes its name, size and style.
  FFont->SetCharset(1);
  SetDefaults();
}

TTextEditorPreferences::~TTextEditorPreferences() = default;

// Built once, on the first call, and shared from then on. The elements listed have the flag off,
// the rest have it on; a new element therefore starts with it on unless it is added to the list.
const std::array<bool, EditorElementCount>& DefaultUseDefaultBackground() {
  static const std::array<bool, EditorElementCount> Defaults = [] {
    std::array<bool, EditorElementCount> D{};
    D.fill(true);
    for (Integer E : {etNone, etActiveSel, etInactiveSel, etSearchMatch, etDisabled, etReadOnly, etErrorLine,
                      etExecPoint, etEnaBreakpoint, etDisBreakpoint, etInvBreakpoint})
      D[size_t(E)] = false;
    return D;
  }();
  return Defaults;
}

// Runs inside the constructor, when the shared pointer may still be empty. Nothing reached from
// here may call EditorPreferences, which would then start to build another object, and so on
// without end.
void TTextEditorPreferences::SetDefaults() {
  InsertMode = AutoIndentMode = SmartTab = BackspaceUnindents = true;
  ShowLineNumbers = LineNumbersOnGutter = ShowAllLineNumbers = false;
  // The caret stays within the lines of the text unless the person asks for room below them.
  GroupUndo = CursorBeyondEOL = true;
  CursorBeyondEOF = false;
  PersistentBlocks = false;
  OverwriteBlocks = true;
  DoubleClickLine = false;
  FindTextAtCursor = true;
  FindTextUsingSelected = false;
  SelectFoundText = UseSyntaxHighlighting = true;
  OverwriteCursorAsBlock = UseTabCharacter = CursorOnTabs = OptimalFill = DisableDragging = UseSpecialSymbols = false;
  BlockIndent = 1;
  TabStops = "4";
  FFont->SetName("Courier New");
  FFont->SetSize(9);
  FFont->SetPitch(fpDefault);
  FFont->SetStyle({});
  FFont->SetColor(clWindowText);
  FFont->SetCharset(1);
  WordWrap = WrapAtMargin = false;
  VisibleMargin = true;
  MarginWidth = 80;
  KeyMapping = "Default";
  HighlightBrackets = PrintHeader = true;
  PrintLineNumbers = false;
  PrintSyntax = true;
  PrintInColour = false;
  ShowPrintProgress = true;
  WrapLinesForPrinting = false;
  PrintIndent = 0;
  Outlining = UseOutLines = true;
  OutlineButtonsOnGutter = false;
  ColorSpeedSetting = "Default";
  UnixEOL = CompressUndoMotion = false;
  SmartIndentMode = HighlightBlocks = true;
  UnderlineErrors = false;
  UndoAfterSave = PaintLineModificators = EmulateUltraEdit = SmartHomeKey = true;
  // Fills the element styles and both sets of default flags, which the lines above do not touch.
  LoadSchemeStyles("Default");
}

void TTextEditorPreferences::Assign(const TTextEditorPreferences& Source) {
  if (&Source == this) return;
  // Every option field is a plain value; the font object stays each one's own.
  std::unique_ptr<TFont> Font = std::move(FFont);
  // The fields are copied one by one, so an option missing from this list would silently keep its
  // old value in the target.
  InsertMode = Source.InsertMode;
  AutoIndentMode = Source.AutoIndentMode;
  SmartTab = Source.SmartTab;
  BackspaceUnindents = Source.BackspaceUnindents;
  ShowLineNumbers = Source.ShowLineNumbers;
  LineNumbersOnGutter = Source.LineNumbersOnGutter;
  ShowAllLineNumbers = Source.ShowAllLineNumbers;
  GroupUndo = Source.GroupUndo;
  CursorBeyondEOF = Source.CursorBeyondEOF;
  CursorBeyondEOL = Source.CursorBeyondEOL;
  PersistentBlocks = Source.PersistentBlocks;
  OverwriteBlocks = Source.OverwriteBlocks;
  DoubleClickLine = Source.DoubleClickLine;
  FindTextAtCursor = Source.FindTextAtCursor;
  FindTextUsingSelected = Source.FindTextUsingSelected;
  SelectFoundText = Source.SelectFoundText;
  UseSyntaxHighlighting = Source.UseSyntaxHighlighting;
  OverwriteCursorAsBlock = Source.OverwriteCursorAsBlock;
  UseTabCharacter = Source.UseTabCharacter;
  CursorOnTabs = Source.CursorOnTabs;
  OptimalFill = Source.OptimalFill;
  DisableDragging = Source.DisableDragging;
  UseSpecialSymbols = Source.UseSpecialSymbols;
  BlockIndent = Source.BlockIndent;
  TabStops = Source.TabStops;
  WordWrap = Source.WordWrap;
  WrapAtMargin = Source.WrapAtMargin;
  VisibleMargin = Source.VisibleMargin;
  MarginWidth = Source.MarginWidth;
  KeyMapping = Source.KeyMapping;
  HighlightBrackets = Source.HighlightBrackets;
  PrintHeader = Source.PrintHeader;
  PrintLineNumbers = Source.PrintLineNumbers;
  PrintSyntax = Source.PrintSyntax;
  PrintInColour = Source.PrintInColour;
  ShowPrintProgress = Source.ShowPrintProgress;
  WrapLinesForPrinting = Source.WrapLinesForPrinting;
  PrintIndent = Source.PrintIndent;
  Outlining = Source.Outlining;
  UseOutLines = Source.UseOutLines;
  OutlineButtonsOnGutter = Source.OutlineButtonsOnGutter;
  ColorSpeedSetting = Source.ColorSpeedSetting;
  UnixEOL = Source.UnixEOL;
  CompressUndoMotion = Source.CompressUndoMotion;
  SmartIndentMode = Source.SmartIndentMode;
  HighlightBlocks = Source.HighlightBlocks;
  UnderlineErrors = Source.UnderlineErrors;
  UndoAfterSave = Source.UndoAfterSave;
  PaintLineModificators = Source.PaintLineModificators;
  EmulateUltraEdit = Source.EmulateUltraEdit;
  SmartHomeKey = Source.SmartHomeKey;
  Styles = Source.Styles;
  UseDefaultForeground = Source.UseDefaultForeground;
  UseDefaultBackground = Source.UseDefaultBackground;
  // The object's own font is put back before its contents are copied, so a reference obtained
  // earlier through Font() still points to a live font.
  FFont = std::move(Font);
  FFont->Assign(Source.FFont.get());
}

void TTextEditorPreferences::LoadSchemeStyles(std::string_view SchemeName) {
  // An unknown scheme name leaves the styles as they are, but the flags below are reset in either
  // case.
  if (const TEditorElementStyles* S = FindSchemeStyles(SchemeName)) Styles = *S;
  UseDefaultForeground.fill(false);
  UseDefaultBackground = DefaultUseDefaultBackground();
}

// ---- The module's object

TTextEditorPreferences& EditorPreferences() {
  // Made on first use, with the defaults only; reading the stored values is left to
  // LoadTextEditorPreferences.
  auto& P = GlobalPreferences();
  if (!P) P = std::make_unique<TTextEditorPreferences>();
  return *P;
}

void CreateEditorPreferences(TClass PreferencesClass) {
  auto& P = GlobalPreferences();
  // Without a class Made stays null; the cast below then fails as well, and deleting null does
  // nothing.
  TObject* Made = PreferencesClass ? PreferencesClass->Create(nullptr) : nullptr;
  // The shared pointer takes ownership of an object of the right type. An object of another type
  // is destroyed, and the standard class takes its place.
  if (auto* Prefs = dynamic_cast<TTextEditorPreferences*>(Made)) P.reset(Prefs);
  else {
    delete Made;
    P = std::make_unique<TTextEditorPreferences>();
  }
  // The path comes first because the load may read that file. P is filled by now, so the load
  // works on the object just made.
  SetEditorIniFileName(GetEditorIniFileName());
  LoadTextEditorPreferences();
}

// References obtained from EditorPreferences earlier are invalid after this; a later call there
// makes a new object with the defaults.
void FreeEditorPreferences() { GlobalPreferences().reset(); }

// ---- Colour schemes

TEditorElementStyles& CustomSchemeStyles() {
  // Value-initialised until StoreCustomSchemeStyles puts real styles in.
  static TEditorElementStyles Styles{};
  return Styles;
}

TEditorElementStyles* FindSchemeStyles(std::string_view SchemeName) {
  // An empty name stands for the custom scheme too. For other names the result can be null, which
  // the callers here check.
  if (SchemeName.empty() || SameText(SchemeName, cCustomSchemeName)) return &CustomSchemeStyles();
  // The cast exists for the shared return type, since the custom styles may be written. The
  // callers here only read what they get, and built-in schemes should stay unchanged.
  return const_cast<TEditorElementStyles*>(FindColorScheme(SchemeName));
}

void StoreCustomSchemeStyles(std::string_view SchemeName, const TEditorElementStyles& Styles) {
  // Other names are ignored, so built-in schemes are not overwritten by the person's current
  // colours.
  if (SchemeName.empty() || SchemeName == cCustomSchemeName) CustomSchemeStyles() = Styles;
}

void UpdateCustomScheme() {
  const TTextEditorPreferences& P = EditorPreferences();
  // ColorSpeedSetting holds the name of the selected scheme, so the custom styles change only
  // while the custom scheme is the one selected.
  StoreCustomSchemeStyles(P.ColorSpeedSetting, P.Styles);
}

void ApplyColorScheme(std::string_view SchemeName) {
  TEditorGlobalStyles& G = EditorGlobalStyles();
  if (const TEditorElementStyles* S = FindSchemeStyles(SchemeName)) G.Assign(*S);
  // The overall background follows the etNone element, the same one GetEditorBackgroundColor
  // reads. An unknown name leaves the styles, but this line and the call below still run.
  G.BackgroundColor = G.Styles[etNone].BackgroundColor;
  // Called last, when the styles and the background both hold their final values.
  G.Changed();
}

void ApplyEditorColors(TEditColors& Colors, const TEditorElementStyles& Styles) { ApplyEditColors(Colors, Styles); }

TColor GetEditorBackgroundColor() { return EditorGlobalStyles().Styles[etNone].BackgroundColor; }

// ---- The options store and the older INI file

void LoadTextEditorPreferences() {
  TTextEditorPreferences& P = EditorPreferences();
  ComPtr<IOptionsManager> Manager = OptionsManager();
  ComPtr<IOptionsReader> Reader =
      Manager ? OleCheck(&IOptionsManager::GetOptionsReader, Manager, Utf8ToWide(cServerName), WideString()) : nullptr;
  // The INI file serves when there is no client, no reader or no saved section. It holds only a
  // few options; the others keep the values they had before the load.
  if (!Reader || !OleCheck(&IOptionsReader::SectionExists, Reader, Utf8ToWide(cSection))) {
    LoadEditorPreferencesFromIni(P);
  } else {
    // Reader stays alive to the end of the function, longer than the bare pointer handed over
    // here.
    TStoreReader Read{Reader.Get()};
    VisitOptions(P, Read);
    ReadFont(Read, P.Font());
  }
  // Runs after either source, so that the custom scheme matches the styles just loaded.
  UpdateCustomScheme();
}

void SaveTextEditorPreferences() {
  ComPtr<IOptionsManager> Manager = OptionsManager();
  // Without a client there is nowhere to save, and the function returns quietly; the older INI
  // file is not written instead.
  if (!Manager) return;
  ComPtr<IOptionsWriter> Writer = OleCheck(&IOptionsManager::GetOptionsWriter, Manager, Utf8ToWide(cServerName));
  if (!Writer) return;
  TTextEditorPreferences& P = EditorPreferences();
  TStoreWriter Write{Writer.Get()};
  // VisitOptions takes the preferences by a reference that is not const for the reader's sake; run
  // with the writer, it leaves the values as they were.
  VisitOptions(P, Write);
  WriteFont(Write, P.Font());
}

// Builds the standard path on each call, whereas EditorIniFileName returns the path last set,
// which is the one the loader opens.
AnsiString GetEditorIniFileName() { return GetApplicationDataFolder() + "/TextEditGaldric.INI"; }
void SetEditorIniFileName(const AnsiString& Path) { IniFileName() = Path; }
const AnsiString& EditorIniFileName() { return IniFileName(); }

// ---- Colour-scheme files

void LoadColorSchemeFile(const AnsiString& FileName, TEditorElementStyles& Styles,
                         std::array<bool, EditorElementCount>& UseDefaultForeground,
                         std::array<bool, EditorElementCount>& UseDefaultBackground) {
  // The arrays passed in are also the defaults: a key missing from the file leaves the caller's
  // value, so a partial file changes only what it names.
  TMemIniFile Ini(FileName);
  for (Integer E = 0; E < EditorElementCount; ++E) {
    const AnsiString Name(ElementKey(E));
    TEditorElementStyle& S = Styles[size_t(E)];
    // The default is converted to the stored form first, because the result goes through
    // ColorFromStore whether it came from the file or not.
    S.ForegroundColor = ColorFromStore(Ini.ReadInteger(cSection, Name + "Color", StoredColor(S.ForegroundColor)));
    S.BackgroundColor = ColorFromStore(Ini.ReadInteger(cSection, Name + "BkColor", StoredColor(S.BackgroundColor)));
    // Flags are kept as 0 or 1 in these files, and any other number reads as set as well.
    auto Flag = [&](std::string_view Suffix, bool Current) {
      return Ini.ReadInteger(cSection, Name + AnsiString(Suffix), Current ? 1 : 0) != 0;
    };
    SetBit(S.FontStyle, efsBold, Flag("Bold", S.FontStyle & efsBold));
    SetBit(S.FontStyle, efsItalic, Flag("Italic", S.FontStyle & efsItalic));
    SetBit(S.FontStyle, efsUnderline, Flag("Underline", S.FontStyle & efsUnderline));
    UseDefaultForeground[size_t(E)] = Flag("UseDefaultForeground", UseDefaultForeground[size_t(E)]);
    UseDefaultBackground[size_t(E)] = Flag("UseDefaultBackground", UseDefaultBackground[size_t(E)]);
  }
}

void SaveColorSchemeFile(const AnsiString& FileName, const TEditorElementStyles& Styles,
                         const std::array<bool, EditorElementCount>& UseDefaultForeground,
                         const std::array<bool, EditorElementCount>& UseDefaultBackground) {
  TMemIniFile Ini(FileName);
  for (Integer E = 0; E < EditorElementCount; ++E) {
    const AnsiString Name(ElementKey(E));
    const TEditorElementStyle& S = Styles[size_t(E)];
    // The keys match those LoadColorSchemeFile reads; a suffix changed on one side only would make
    // the other fall back on its defaults.
    Ini.WriteInteger(cSection, Name + "Color", StoredColor(S.ForegroundColor));
    Ini.WriteInteger(cSection, Name + "BkColor", StoredColor(S.BackgroundColor));
    Ini.WriteInteger(cSection, Name + "Bold", (S.FontStyle & efsBold) ? 1 : 0);
    Ini.WriteInteger(cSection, Name + "Italic", (S.FontStyle & efsItalic) ? 1 : 0);
    Ini.WriteInteger(cSection, Name + "Underline", (S.FontStyle & efsUnderline) ? 1 : 0);
    Ini.WriteInteger(cSection, Name + "UseDefaultForeground", UseDefaultForeground[size_t(E)] ? 1 : 0);
    Ini.WriteInteger(cSection, Name + "UseDefaultBackground", UseDefaultBackground[size_t(E)] ? 1 : 0);
  }
  // TMemIniFile collects the values in memory; without this call nothing would reach the disk.
  Ini.UpdateFile();
}

}  // namespace qw
