/*
 * Checks that the search settings travel through the host's options store. The fixture links a
 * fake client to a fake manager, reader and writer, and answers reads from a map of texts that a
 * test fills. SetClient puts this client in place before Load or Save runs and removes it
 * afterwards. One test looks at the fields after a load, the other at the journal of calls the
 * writer received.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/Strings.h"
#include "editor/SearchSettings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;

/// The host's options store for the module: one section of stored texts.
class SearchSettingsStore : public ::testing::Test {
protected:
  void SetUp() override {
    Client.Results.GetOptionsManager = &Manager;
    Manager.Results.GetOptionsReader = &Reader;
    Manager.Results.GetOptionsWriter = &Writer;
    // Gives the stored text, or null for a key the map lacks, and checks the section on each read.
    // The readers below copy this lambda, so they still work after SetUp has returned.
    auto Stored = [this](const WideString& Section, const WideString& Key) -> const AnsiString* {
      EXPECT_EQ(WideToUtf8(Section), "SearchSettings");
      auto It = Values.find(WideToUtf8(Key));
      return It == Values.end() ? nullptr : &It->second;
    };
    Reader.On.ReadString = [=](const WideString& S, const WideString& K, const WideString& D) {
      const AnsiString* V = Stored(S, K);
      return V ? Utf8ToWide(*V) : D;
    };
    Reader.On.ReadBoolean = [=](const WideString& S, const WideString& K, LongBool D) -> LongBool {
      const AnsiString* V = Stored(S, K);
      // A stored "1" reads as -1, the LongBool form of true; other stored texts read as false.
      return V ? (*V == "1" ? -1 : 0) : D;
    };
    Reader.On.ReadInteger = [=](const WideString& S, const WideString& K, Integer D) {
      const AnsiString* V = Stored(S, K);
      return V ? StrToInt(*V) : D;
    };
    SetClient(&Client);
  }
  void TearDown() override { SetClient(nullptr); }

  TFakeIOptionsReader Reader;
  TFakeIOptionsWriter Writer;
  TFakeIOptionsManager Manager;
  TFakeIClient Client;
  std::map<std::string, AnsiString> Values;
};

// Every key is read with the value held as its default, so keys the store lacks keep theirs.
TEST_F(SearchSettingsStore, LoadsWhatIsStored) {
  Values = {{"TextToFind", "needle"},
            {"CaseSensitive", "1"},
            {"PromptOnReplace", "0"},
            {"Target", "2"},
            {"FileMask", "*.pas"},
            {"InFilesMemory", "16"}};
  TTextEditorSearchSettings S;
  S.ReplaceWith = "kept";
  // Differs from the 0 that a new object saves for Origin, so finding 1 after the load proves the
  // value was kept.
  S.Origin = soEntireScope;
  S.Load();
  EXPECT_EQ(S.TextToFind, "needle");
  EXPECT_TRUE(S.CaseSensitive);
  EXPECT_FALSE(S.PromptOnReplace);
  EXPECT_EQ(S.Target, 2);
  EXPECT_EQ(S.FileMask, "*.pas");
  EXPECT_EQ(S.ReplaceWith, "kept");
  EXPECT_EQ(S.Origin, 1);
  EXPECT_EQ(S.InFilesMemory, 16);
  // One read for each of the 21 keys, though only six are stored.
  EXPECT_EQ(Reader.FakeJournal().Count(), 21u);
  EXPECT_EQ(Reader.FakeJournal().Texts()[0], "ReadString('SearchSettings', 'TextToFind', '')");
}

TEST_F(SearchSettingsStore, SavesEveryKeyInOrder) {
  TTextEditorSearchSettings S;
  S.TextToFind = "a";
  S.WholeWordsOnly = true;
  S.GotoLineNumber = 12;
  S.Save();
  // Three fields are set above; the other lines show the values of a new object, such as '*.*' for
  // FileMask and 64 for InFilesMemory. Order counts, since the whole journal is compared.
  const std::vector<std::string> Expected = {
      "WriteString('SearchSettings', 'TextToFind', 'a')",
      "WriteString('SearchSettings', 'ReplaceWith', '')",
      "WriteBoolean('SearchSettings', 'PromptOnReplace', True)",
      "WriteBoolean('SearchSettings', 'CaseSensitive', False)",
      "WriteBoolean('SearchSettings', 'WholeWordsOnly', True)",
      "WriteBoolean('SearchSettings', 'RegularExpr', False)",
      "WriteBoolean('SearchSettings', 'WrapSearch', False)",
      "WriteBoolean('SearchSettings', 'ShowNotFound', True)",
      "WriteBoolean('SearchSettings', 'ReplaceAll', False)",
      "WriteBoolean('SearchSettings', 'InReplace', False)",
      "WriteBoolean('SearchSettings', 'FirstSearch', True)",
      "WriteInteger('SearchSettings', 'GotoLineNumber', 12)",
      "WriteString('SearchSettings', 'FileMask', '*.*')",
      "WriteBoolean('SearchSettings', 'IncludeSubDirs', False)",
      "WriteBoolean('SearchSettings', 'SearchHiddenText', False)",
      "WriteBoolean('SearchSettings', 'OpenInEditor', False)",
      "WriteInteger('SearchSettings', 'Target', 1)",
      "WriteInteger('SearchSettings', 'Direction', 0)",
      "WriteInteger('SearchSettings', 'Scope', 0)",
      "WriteInteger('SearchSettings', 'Origin', 0)",
      "WriteInteger('SearchSettings', 'InFilesMemory', 64)",
  };
  EXPECT_EQ(Writer.FakeJournal().Texts(), Expected);
}

}  // namespace
}  // namespace qw
