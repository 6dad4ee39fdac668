/*
 * Checks how the editor's preferences move between the module-wide object and its stores: the
 * client's option section, held in memory here, an older ini file and colour files. The round
 * trips change what EditorPreferences() answers, save, drop the object with
 * FreeEditorPreferences() and load again, so that a value can come back only through the store. A
 * second fixture adds a home folder with registry files of its own and runs two importers into the
 * same object. That object and the custom scheme outlive a test, so the fixtures clear them.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "MemoryOptions.h"
#include "TextDocumentFixture.h"
#include "base/Registry.h"
#include "base/SpecialFolders.h"
#include "components/editor/ElementStyles.h"
#include "editor/TextEditorPreferences.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

class TextPreferences : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    // An earlier test may have left its preferences in memory; dropping them makes the first use
    // in this test start anew.
    FreeEditorPreferences();
    // The path lies in the test's own folder, where no such file exists until a test writes one,
    // so a user's settings cannot leak in.
    SetEditorIniFileName(Temp.Path("TextEditGaldric.INI"));
  }
  void TearDown() override {
    // The base goes first, so that the preferences still exist while it tears down.
    TextDocumentTest::TearDown();
    FreeEditorPreferences();
    // Loading fills the custom scheme as well, and that is separate state: it needs its own reset
    // or the next test would see these colours.
    CustomSchemeStyles() = TEditorElementStyles{};
  }
  // Client belongs to the base fixture and is therefore constructed before this member takes it.
  TMemoryOptions Store{Client};
};

TEST_F(TextPreferences, WhatIsSavedIsReadBack) {
  // P is dead once FreeEditorPreferences() has run below; the values read back are looked at
  // through Q, fetched after the load.
  TTextEditorPreferences& P = EditorPreferences();
  P.InsertMode = false;
  P.MarginWidth = 120;
  P.TabStops = "2,6";
  P.PrintIndent = 0.5;
  P.ColorSpeedSetting = "<Custom>";
  P.Styles[2].ForegroundColor = 0x123456;
  P.Styles[2].FontStyle = efsItalic;
  P.UseDefaultBackground[0] = true;
  P.Font().SetName("Mono");
  P.Font().SetSize(13);
  SaveTextEditorPreferences();
  auto& Section = Store.Values["TextEdit/Text Preferences"];
  // Seven suffixes for each of 32 elements make 224 keys, so a new element or a dropped suffix
  // changes the total.
  Integer ElementKeys = 0;
  // The keys are looked up with count() because the index operator would insert the ones that are
  // missing.
  for (Integer E = 0; E < EditorElementCount; ++E)
    for (const char* Suffix :
         {"Color", "BkColor", "Bold", "Italic", "Underline", "UseDefaultForeground", "UseDefaultBackground"})
      ElementKeys += Integer(Section.count(AnsiString(ElementKey(E)) + Suffix));
  EXPECT_EQ(ElementKeys, 224);
  EXPECT_EQ(Section.count("UnseSyntaxHighlighting"), 1u) << "the key keeps its old spelling";
  // Element 2 is stored under the name tcomment, and its colour as a decimal number: 0x123456
  // becomes 1193046.
  EXPECT_EQ(Section["tcommentColor"], IntToStr(0x123456));

  FreeEditorPreferences();
  LoadTextEditorPreferences();
  const TTextEditorPreferences& Q = EditorPreferences();
  EXPECT_FALSE(Q.InsertMode);
  EXPECT_EQ(Q.MarginWidth, 120);
  EXPECT_EQ(Q.TabStops, "2,6");
  EXPECT_DOUBLE_EQ(Q.PrintIndent, 0.5);
  EXPECT_EQ(Q.Styles[2].ForegroundColor, TColor(0x123456));
  EXPECT_EQ(Q.Styles[2].FontStyle, efsItalic);
  EXPECT_TRUE(Q.UseDefaultBackground[0]);
  EXPECT_EQ(Q.Font().Name(), "Mono");
  EXPECT_EQ(Q.Font().Size(), 13);
  // Loading with the setting "<Custom>" also hands the styles to the custom scheme, which the test
  // never wrote itself.
  EXPECT_EQ(CustomSchemeStyles()[2].ForegroundColor, TColor(0x123456)) << "the custom scheme took the styles";
}

// System colours go to the store and the colour files in the class library's encoding (window
// text is -16777208), so stored settings read alike everywhere; stored that way they come back as
// the same system colours, and a plain colour is stored as it is.
TEST_F(TextPreferences, SystemColoursAreStoredInTheClassLibrarysEncoding) {
  TTextEditorPreferences& P = EditorPreferences();
  EXPECT_EQ(P.Font().Color(), clWindowText) << "the default font colour";
  P.Styles[0].BackgroundColor = clWindow;
  P.Styles[1].ForegroundColor = clRed;
  SaveTextEditorPreferences();
  auto& Section = Store.Values["TextEdit/Text Preferences"];
  // The encoding is -16777216 plus the system colour's index: window text is 8, giving -16777208,
  // and window is 5, giving -16777211.
  EXPECT_EQ(Section["FontColor"], "-16777208");
  EXPECT_EQ(Section["tnoneBkColor"], "-16777211");
  EXPECT_EQ(Section["tstringColor"], IntToStr(clRed));
  FreeEditorPreferences();
  LoadTextEditorPreferences();
  EXPECT_EQ(EditorPreferences().Font().Color(), clWindowText);
  EXPECT_EQ(EditorPreferences().Styles[0].BackgroundColor, clWindow);
  EXPECT_EQ(EditorPreferences().Styles[1].ForegroundColor, clRed);

  TEditorElementStyles Styles{};
  Styles[3].ForegroundColor = clHighlightText;
  // Both flag arrays stay all false for the save and then serve as the output of the load.
  std::array<bool, EditorElementCount> Fore{}, Back{};
  SaveColorSchemeFile(Temp.Path("system.clr"), Styles, Fore, Back);
  std::ifstream File(Temp.Path("system.clr"));
  std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  // The file is read as plain text first, since a round trip alone would also pass if writer and
  // reader shared a wrong encoding. Highlight text has index 14, hence -16777202.
  EXPECT_NE(Text.find("tidentColor=-16777202"), std::string::npos) << Text.substr(0, 200);
  TEditorElementStyles Read{};
  LoadColorSchemeFile(Temp.Path("system.clr"), Read, Fore, Back);
  EXPECT_EQ(Read[3].ForegroundColor, clHighlightText);
}

TEST_F(TextPreferences, MissingKeysAndLongTextsOnRead) {
  // The section holds two keys only; the 300 characters of the second are cut to 255 on reading.
  Store.Values["TextEdit/Text Preferences"] = {{"MarginWidth", "90"}, {"KeyMapping", AnsiString(300, 'k')}};
  // Set before the load, so that the value found afterwards shows whether a missing key overwrote
  // it.
  EditorPreferences().SmartTab = false;
  LoadTextEditorPreferences();
  const TTextEditorPreferences& P = EditorPreferences();
  EXPECT_EQ(P.MarginWidth, 90);
  EXPECT_FALSE(P.SmartTab) << "a key the store lacks keeps the current value";
  EXPECT_EQ(P.KeyMapping.size(), 255u);
  EXPECT_EQ(P.ColorSpeedSetting, "Default");
}

TEST_F(TextPreferences, TheOlderIniFileServesOnlyAnEmptyStore) {
  struct TCase {
    // Both spellings of a truth value are read, word and digit. The empty value ends as true,
    // which is what the object held before the load.
    const char* Value;
    bool InsertMode;
  } Cases[] = {{"True", true}, {"1", true}, {"false", false}, {"0", false}, {"", true}};
  for (const TCase& C : Cases) {
    FreeEditorPreferences();
    // The stream is a temporary: it truncates the file of the previous case and closes at the end
    // of the statement, so the load finds the whole text.
    std::ofstream(EditorIniFileName()) << "[TextEditorPreferences]\nInsertMode=" << C.Value
                                       << "\nFontSize=big\nFontName=Serif\nFontBold=1\n";
    // This has to stand between the drop and the load, or the false cases could not be told from
    // an unread key.
    EditorPreferences().InsertMode = true;
    LoadTextEditorPreferences();
    const TTextEditorPreferences& P = EditorPreferences();
    EXPECT_EQ(P.InsertMode, C.InsertMode) << "'" << C.Value << "'";
    EXPECT_EQ(P.Font().Size(), 9) << "a size that is no number keeps the default";
    EXPECT_EQ(P.Font().Name(), "Serif");
    EXPECT_TRUE(P.Font().Style().Contains(fsBold));
  }
  // An existing section is enough to shut out the ini file, even with no keys in it. The file of
  // the last case is still there with its Serif font, yet the default font is what comes out.
  Store.Values["TextEdit/Text Preferences"] = {};
  FreeEditorPreferences();
  LoadTextEditorPreferences();
  EXPECT_EQ(EditorPreferences().Font().Name(), "Courier New") << "a store section wins over the file";
}

TEST_F(TextPreferences, ColourFilesRoundTrip) {
  TEditorElementStyles Styles{};
  Styles[5] = {TColor(0x0000ff), TColor(0xffffff), Byte(efsBold | efsUnderline)};
  std::array<bool, EditorElementCount> Fore{}, Back{};
  Back[7] = true;
  SaveColorSchemeFile(Temp.Path("mine.clr"), Styles, Fore, Back);
  TEditorElementStyles Read{};
  // Fresh arrays receive the flags, so a true at 7 must come from the file; the false at 6 shows
  // that it landed on its own element and not on a neighbour.
  std::array<bool, EditorElementCount> F2{}, B2{};
  LoadColorSchemeFile(Temp.Path("mine.clr"), Read, F2, B2);
  EXPECT_EQ(Read[5].ForegroundColor, TColor(0x0000ff));
  EXPECT_EQ(Read[5].FontStyle, Byte(efsBold | efsUnderline));
  EXPECT_TRUE(B2[7]);
  EXPECT_FALSE(B2[6]);
}

TEST_F(TextPreferences, TogglesAreSavedAndAnnounced) {
  WithText("x");
  Integer Broadcasts = 0;
  Client.On.BroadcastNotification = [&](INotification*) { ++Broadcasts; };
  // Insert mode starts as true, so one toggle makes it false. The command saves by itself, as the
  // stored "0" shows without any call to save here.
  Run(&ITextEditorCommands::ToggleInsertMode, "");
  EXPECT_FALSE(EditorPreferences().InsertMode);
  EXPECT_EQ(Store.Values["TextEdit/Text Preferences"]["InsertMode"], "0");
  EXPECT_EQ(Broadcasts, 1);
  Run(&ITextEditorCommands::SetWrapLimit, "Limit=Sideways");
  EXPECT_EQ(Broadcasts, 2) << "an unknown limit still saves and announces";
}

// ---- Importing another editor's settings

class SettingsImport : public TextPreferences {
protected:
  void SetUp() override {
    TextPreferences::SetUp();
    std::filesystem::create_directories(Temp.Path("home/settings"));
    std::filesystem::create_directories(Temp.Path("home/machine"));
    // Machine-wide keys are now read from this folder, which has to exist before InstallBrindle
    // writes its file there.
    SetMachineSettingsFolder(Temp.Path("home/machine"));
  }
  void TearDown() override {
    // The folder is a global setting pointing into this test's files, so it is taken back before
    // the base tears down.
    SetMachineSettingsFolder("");
    TextPreferences::TearDown();
  }
  void InstallBrindle(const std::string& Folder) {
    // Writes the machine's registry store as text, with one key naming the install folder. A
    // second call replaces the file, and so moves the installation.
    std::ofstream(Temp.Path("home/machine/HKEY_LOCAL_MACHINE.settings"))
        << "[Software\\Brindle\\EmbeddedWorkbench\\4.0]\n\"InstallDir\"=\"" << Folder << "\"\n";
  }
  void InstallVisualStudio() {
    // The user's registry file may exist already, and copy_file would fail on it without the
    // overwrite option.
    std::filesystem::copy_file(QW_EDITOR_TEST_DATA "/HKEY_CURRENT_USER.settings", RegistryStoreFile(HKEY_CURRENT_USER),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Set while the fixture is constructed, hence before SetUp runs, and restored after TearDown;
  // Temp comes from the base and is ready by then.
  TEnvScope HomeVar{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

TEST_F(SettingsImport, FromTheIdesIniFile) {
  WithText("x");
  // The key exists here but its folder does not, which is a different case from no installation at
  // all.
  InstallBrindle(Temp.Path("nowhere"));
  Text().ImportBrindleSettings(false);
  EXPECT_EQ(Store.Writes, 0);
  EXPECT_EQ(EditorPreferences().KeyMapping, "Default") << "no ini file: nothing changes";

  InstallBrindle(QW_EDITOR_TEST_DATA "/brindle");
  Text().ImportBrindleSettings(false);
  const TTextEditorPreferences& P = EditorPreferences();
  EXPECT_EQ(P.KeyMapping, "cua");
  EXPECT_TRUE(P.CursorBeyondEOL);
  EXPECT_TRUE(P.PersistentBlocks);
  EXPECT_TRUE(P.CursorBeyondEOF);
  EXPECT_TRUE(P.WordWrap);
  EXPECT_TRUE(P.WrapAtMargin);
  EXPECT_TRUE(P.UseTabCharacter);
  EXPECT_TRUE(P.UnixEOL);
  EXPECT_EQ(P.MarginWidth, 100);
  EXPECT_EQ(P.TabStops, "3 6");
  EXPECT_TRUE(P.DisableDragging);
  EXPECT_TRUE(P.CompressUndoMotion);
  EXPECT_FALSE(P.OverwriteBlocks);
  EXPECT_EQ(P.ColorSpeedSetting, "Classic");
  // False as argument leaves the result in memory; the test below passes true and expects writes
  // and a broadcast.
  EXPECT_EQ(Store.Writes, 0) << "stored in the module, not yet saved";
}

TEST_F(SettingsImport, FromTheOtherIdesKeysAndKeptWhenApplied) {
  WithText("x");
  Text().ImportVisualStudioSettings(true);
  EXPECT_EQ(Store.Writes, 0) << "no keys: nothing changes";

  InstallVisualStudio();
  Integer Broadcasts = 0;
  // Counting starts after the import that found no keys, so the single broadcast belongs to the
  // second import.
  Client.On.BroadcastNotification = [&](INotification*) { ++Broadcasts; };
  Text().ImportVisualStudioSettings(true);
  const TTextEditorPreferences& P = EditorPreferences();
  EXPECT_FALSE(P.HighlightBrackets);
  EXPECT_FALSE(P.HighlightBlocks);
  EXPECT_TRUE(P.DisableDragging);
  EXPECT_FALSE(P.VisibleMargin);
  EXPECT_EQ(P.BlockIndent, 4);
  EXPECT_TRUE(P.AutoIndentMode) << "indent style 3 changes nothing";
  EXPECT_TRUE(P.UseTabCharacter);
  EXPECT_TRUE(P.OptimalFill);
  EXPECT_TRUE(P.ShowLineNumbers);
  EXPECT_EQ(P.TabStops, "8");
  EXPECT_FALSE(P.WordWrap);
  EXPECT_TRUE(P.ColorSpeedSetting.empty());
  // The imported colours survive applying the preferences.
  const TEditorGlobalStyles& G = EditorGlobalStyles();
  EXPECT_EQ(G.Styles[2].ForegroundColor, TColor(0x8000));
  // Only the bold bit is tested; other style bits may be set beside it.
  EXPECT_TRUE(G.Styles[2].FontStyle & efsBold);
  EXPECT_EQ(G.Styles[7].BackgroundColor, TColor(0xeeeeee));
  EXPECT_EQ(P.Styles[6].ForegroundColor, TColor(0xff0000));
  EXPECT_GT(Store.Writes, 0);
  EXPECT_EQ(Broadcasts, 1);
}

}  // namespace
}  // namespace qw::test
