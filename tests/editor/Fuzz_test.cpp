// Robustness of the imports of another editor's settings: a damaged settings file or settings
// store is taken over or refused through the library's exceptions, in bounded time, and whatever
// was taken over leaves the editor working (its panes type, indent and paint).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MemoryOptions.h"
#include "TextDocumentFixture.h"
#include "base/Registry.h"
#include "base/SpecialFolders.h"
#include "editor/TextEditorPreferences.h"
#include "platform/Window.h"
#include "support/FuzzInputs.h"
#include "support/Mutate.h"

namespace qw::test {
namespace {

std::string ReadData(const std::string& Name) {
  std::ifstream In(std::string(QW_EDITOR_TEST_DATA) + "/" + Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

class SettingsImportFuzz : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    FreeEditorPreferences();
    SetEditorIniFileName(Temp.Path("TextEditGaldric.INI"));
    std::filesystem::create_directories(Temp.Path("home/settings"));
    std::filesystem::create_directories(Temp.Path("home/machine"));
    std::filesystem::create_directories(Temp.Path("ide/bin"));
    SetMachineSettingsFolder(Temp.Path("home/machine"));
    std::ofstream(Temp.Path("home/machine/HKEY_LOCAL_MACHINE.settings"))
        << "[Software\\Brindle\\EmbeddedWorkbench\\4.0]\n\"InstallDir\"=\"" << Temp.Path("ide") << "\"\n";
  }
  void TearDown() override {
    SetMachineSettingsFolder("");
    TextDocumentTest::TearDown();
    FreeEditorPreferences();
    CustomSchemeStyles() = TEditorElementStyles{};
  }
  /// Runs one import of a damaged input; false (the failure added) when it fails in another way
  /// than a refusal, or takes too long.
  bool Survives(const std::string& Input, const std::function<void()>& Import) {
    WithText("begin\n\tx := 1;\nend");
    TStopwatch Watch;
    try {
      Import();
      // What was taken over is in force: the panes still type, indent and paint.
      Run(&ITextEditorCommands::MoveDocumentEnd, "");
      Run(&ITextEditorCommands::NewLine, "");
      Run(&ITextEditorCommands::Tab, "");
      Run(&ITextEditorCommands::InsertText, "");
      Run(&ITextEditorCommands::IndentBlock, "");
      Doc->Window()->Repaint();
    } catch (const Exception&) {
    } catch (const std::exception& E) {
      ADD_FAILURE() << typeid(E).name() << " (" << E.what() << "): " << Escaped(Input);
      return false;
    }
    if (Watch.Milliseconds() > FuzzInputLimitMs) {
      ADD_FAILURE() << "took " << Watch.Milliseconds() << " ms: " << Escaped(Input);
      return false;
    }
    return true;
  }
  TMemoryOptions Store{Client};
  TEnvScope HomeVar{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

TEST_F(SettingsImportFuzz, DamagedIdeIniFiles) {
  const std::vector<std::string_view> Pieces = {
      "[Editor]", "[Extension.c]", "[Colors]", "CUA_flags=", "ExtSetBufFlags=", "BufSetMarginColumns=",
      "BufSetTabStr=", "_RestoreSysFlags=", "_DefaultViewSetup=", "0x", "0xffffffff", "0xfffffffc", ",", "\"", "=",
      "\n", "-1", "0", "99999999999"};
  TFuzzInputs Inputs;
  const std::vector<std::string> Corpus = Inputs.Corpus({ReadData("brindle/bin/osgrave.ini")}, 150, Pieces, 300);
  for (const std::string& Input : Corpus) {
    if (FuzzBudgetSpent()) break;
    std::ofstream(Temp.Path("ide/bin/osgrave.ini"), std::ios::binary) << Input;
    if (!Survives(Input, [&] { Text().ImportBrindleSettings(true); })) return;
    if (&Input == &Corpus.front()) EXPECT_EQ(EditorPreferences().KeyMapping, "cua") << "the seed is taken over";
  }
}

TEST_F(SettingsImportFuzz, DamagedSettingsStores) {
  const std::vector<std::string_view> Pieces = {
      "[Software\\Microsoft\\VisualStudio\\9.0\\Text Editor\\C/C++]", "\"Indent Size\"=", "\"Tab Size\"=",
      "\"Indent Style\"=", "\"Keyword Foreground\"=", "\"Comment FontFlags\"=", "dword:", "dword:ffffffff",
      "dword:80000000", "hex:", "\"", "=", "\\", "[", "]", "\n", "-1", "4294967295"};
  TFuzzInputs Inputs;
  const std::vector<std::string> Corpus = Inputs.Corpus({ReadData("HKEY_CURRENT_USER.settings")}, 150, Pieces, 300);
  for (const std::string& Input : Corpus) {
    if (FuzzBudgetSpent()) break;
    std::ofstream(RegistryStoreFile(HKEY_CURRENT_USER), std::ios::binary) << Input;
    if (!Survives(Input, [&] { Text().ImportVisualStudioSettings(true); })) return;
    if (&Input == &Corpus.front()) EXPECT_EQ(EditorPreferences().BlockIndent, 4) << "the seed is taken over";
  }
}

}  // namespace
}  // namespace qw::test
