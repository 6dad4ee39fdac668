// The file search and the folder-browse dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Files.h"
#include "base/Lists.h"
#include "controls/FileUtils.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"

namespace qw::test {
namespace {

// Builds a small folder tree on disk for each test and compares it with what FindFiles lists, then
// runs the folder dialog against scripted answers. Find strips the temporary path, so the expected
// lists can be written as relative names. Most lists are compared whole, which fixes their order
// as well.
class XPFileUtils : public FormTest {
protected:
  void SetUp() override {
    for (const char* F :
         {"Alpha.TXT", "beta.txt", "Gamma.pas", "sub/Delta.txt", "sub/deep/Eps.TXT", ".hidden/h.txt", "sub/.dot.txt"}) {
      // Opening an ofstream does not create folders, so the parent has to exist first.
      std::filesystem::create_directories(std::filesystem::path(T.Path(F)).parent_path());
      std::ofstream(T.Path(F)) << "x";
    }
  }
  /// The found paths relative to the temporary folder.
  std::vector<std::string> Find(const char* Masks, Integer Attr, bool SubFolders) {
    TStringList L;
    FindFiles(T.Path().c_str(), Masks, Attr, SubFolders, &L);
    std::vector<std::string> R;
    // The extra 1 drops the separator after the folder's path.
    for (Integer I = 0; I < L.Count(); ++I) R.push_back(L[I].substr(T.Path().size() + 1));
    return R;
  }
  TTempFolder T;
};

using TNames = std::vector<std::string>;

TEST_F(XPFileUtils, FindFilesListsEachMatchOnceWithItsOwnCase) {
  // An empty mask text finds everything while a lone semicolon finds nothing. Two masks matching
  // one file list it once. The order ignores case, so deep comes before Delta.
  struct {
    const char* Masks;
    bool SubFolders;
    TNames Found;
  } const Cases[] = {
      {"*.txt;;*.TXT", false, {"Alpha.TXT", "beta.txt"}},
      {"*.txt\r\n*.pas", false, {"Alpha.TXT", "beta.txt", "Gamma.pas"}},
      {"", false, {"Alpha.TXT", "beta.txt", "Gamma.pas"}},
      {";", false, {}},
      {"*.txt", true, {"Alpha.TXT", "beta.txt", "sub/deep/Eps.TXT", "sub/Delta.txt"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Find(C.Masks, faArchive, C.SubFolders), C.Found) << C.Masks;
  // Hidden files are reported only when asked for; hidden folders are never entered.
  EXPECT_EQ(Find("*.txt", faArchive | faHidden, true),
            (TNames{"Alpha.TXT", "beta.txt", "sub/.dot.txt", "sub/deep/Eps.TXT", "sub/Delta.txt"}));
}

TEST_F(XPFileUtils, AFolderLinkIsNotSearchedTwice) {
  std::filesystem::create_directory_symlink(T.Path("sub"), T.Path("again"));
  std::filesystem::create_directory_symlink(T.Path(), T.Path("sub/up"));
  // The four are Alpha, beta, Delta and Eps. Whether the last two appear under sub or again is
  // left open, so the size is checked and not the names.
  const TNames Found = Find("*.txt", faArchive, true);
  EXPECT_EQ(Found.size(), 4u) << "the loop back up and the second name of sub add nothing";
  EXPECT_EQ(std::count(Found.begin(), Found.end(), "Alpha.TXT"), 1);
}

TEST_F(XPFileUtils, TheFolderDialogRefusesAChoiceThatIsNoFolderWhenAskedTo) {
  auto Folder = [](const std::string& Path) {
    TDialogAnswer A;
    A.Text = Path;
    return A;
  };
  TDialogScript Script;
  // Three answers for one call: a missing folder, OK to the error message, then a real folder when
  // the picker returns. The message is therefore request 1.
  Script.Answer(Folder(T.Path("missing")));
  Script.Answer(mrOk);
  Script.Answer(Folder(T.Path("sub")));
  AnsiString Dir = "/no/such/folder";
  EXPECT_TRUE(SelectDirectoryDialog("Pick", u"", Dir, TSelectDirExtOpts{sdValidateDir}, nullptr));
  EXPECT_EQ(Dir, T.Path("sub"));
  ASSERT_EQ(Script.Requests().size(), 3u);
  EXPECT_EQ(Script.Requests()[1].Text, "\"" + T.Path("missing") + "\" is an invalid path");
  Script.Answer(mrCancel);
  EXPECT_FALSE(SelectDirectoryDialog("Pick", u"", Dir, {}, nullptr));
  EXPECT_EQ(Dir, T.Path("sub")) << "a cancelled dialog leaves the folder";
}

}  // namespace
}  // namespace qw::test
