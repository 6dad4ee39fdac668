// Extraction is all or nothing: entries go to temporary files of their own in the target folder
// and are renamed into place only when every one was written; a wrong password is named as such,
// and what one extraction may write is bounded by a setting.
#include "runtime/ZipWrapper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "support/TestSupport.h"
#include "support/ZipArchives.h"
#include "runtime/Startup.h"

namespace qw {
namespace {

class ZipExtraction : public ::testing::Test {
protected:
  void SetUp() override { Initialize_XCeedApi(); }
  void TearDown() override { Finalize_XCeedApi(); }

  std::string Archive(const std::string& Rel, const std::vector<test::TZipEntry>& Entries) {
    return test::WriteZipArchive(Temp.Path(Rel), Entries);
  }
  std::string Write(const std::string& Rel, const std::string& Text) {
    ForceDirectories(ExtractFileDir(Temp.Path(Rel)));
    std::ofstream(Temp.Path(Rel)) << Text;
    return Temp.Path(Rel);
  }
  static std::string Read(const std::string& Path) { return test::ReadFileText(Path); }
  /// The names in a folder, hidden ones too.
  static std::vector<std::string> Names(const std::string& Folder) {
    std::vector<std::string> Result;
    TSearchRec F;
    for (Integer R = FindFirst(Folder + "/*", faAnyFile, F); R == 0; R = FindNext(F))
      if (F.Name != "." && F.Name != "..") Result.push_back(F.Name);
    FindClose(F);
    std::sort(Result.begin(), Result.end());
    return Result;
  }
  Integer Unzip(const std::string& Archive, const std::string& Folder, const char* Password = "",
                AnsiString* Message = nullptr) {
    TXCeedZip Zip(Archive);
    Zip.SetUnzipToFolder(Folder);
    Zip.SetPreservePaths(true);
    Zip.SetEncryptionPassword(Password);
    const Integer Result = Zip.UnZip();
    if (Message) *Message = Zip.GetErrorMessage(Result);
    return Result;
  }

  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

TEST_F(ZipExtraction, AFailedEntryLeavesTheTargetAsItWas) {
  Write("out/one.txt", "mine");
  const std::string A =
      Archive("a.zip", {{"one.txt", "theirs", ZIP_EM_AES_256, "pw"}, {"new/two.txt", "two", ZIP_EM_AES_256, "other"}});
  AnsiString Message;
  EXPECT_EQ(Unzip(A, Temp.Path("out"), "pw", &Message), xerWrongPassword);
  EXPECT_EQ(Message, "The password is wrong or missing");
  EXPECT_EQ(Read(Temp.Path("out/one.txt")), "mine");
  EXPECT_EQ(Names(Temp.Path("out")), std::vector<std::string>{"one.txt"}) << "no temporaries, no new folders";

  EXPECT_EQ(Unzip(A, Temp.Path("fresh"), "pw"), xerWrongPassword);
  EXPECT_FALSE(DirectoryExists(Temp.Path("fresh"))) << "the target the run made goes again";

  const std::string Good = Archive("good.zip", {{"one.txt", "theirs"}, {"new/two.txt", "two"}});
  EXPECT_EQ(Unzip(Good, Temp.Path("out")), xerSuccess);
  EXPECT_EQ(Read(Temp.Path("out/one.txt")), "theirs");
  EXPECT_EQ(Read(Temp.Path("out/new/two.txt")), "two");
  EXPECT_EQ(Names(Temp.Path("out")), (std::vector<std::string>{"new", "one.txt"}));
}

TEST_F(ZipExtraction, AWrongPasswordIsNamedForEveryEncryption) {
  for (zip_uint16_t Method : {zip_uint16_t(ZIP_EM_TRAD_PKWARE), zip_uint16_t(ZIP_EM_AES_128)}) {
    SCOPED_TRACE(Method);
    // Data that inflates to something under any key makes the old encryption's check pass by chance.
    const std::string A = Archive("p.zip", {{"secret.txt", std::string(5000, 's'), Method, "right"}});
    for (const char* Wrong : {"wrong", "", "righ", "right "}) {
      SCOPED_TRACE(Wrong);
      AnsiString Message;
      EXPECT_EQ(Unzip(A, Temp.Path("p"), Wrong, &Message), xerWrongPassword) << Message;
      EXPECT_FALSE(FileExists(Temp.Path("p/secret.txt")));
    }
    EXPECT_EQ(Unzip(A, Temp.Path("p"), "right"), xerSuccess);
    EXPECT_EQ(Read(Temp.Path("p/secret.txt")), std::string(5000, 's'));
    DeleteFile(Temp.Path("p/secret.txt"));
  }
}

TEST_F(ZipExtraction, TemporariesNeverGoThroughALinkOrOntoAnotherEntry) {
  // A link where the old temporary name was, pointing out of the target.
  const std::string Outside = Write("outside.txt", "untouched");
  ForceDirectories(Temp.Path("out"));
  ASSERT_EQ(symlink(Outside.c_str(), Temp.Path("out/a.txt.qwpart").c_str()), 0);
  // An entry named as another's temporary would have been.
  const std::string A = Archive("a.zip", {{"b.txt.qwpart", "sibling"}, {"a.txt", "alpha"}, {"b.txt", "beta"}});
  EXPECT_EQ(Unzip(A, Temp.Path("out")), xerSuccess);
  EXPECT_EQ(Read(Outside), "untouched");
  EXPECT_EQ(Read(Temp.Path("out/a.txt")), "alpha");
  EXPECT_EQ(Read(Temp.Path("out/b.txt")), "beta");
  EXPECT_EQ(Read(Temp.Path("out/b.txt.qwpart")), "sibling");

  // An entry whose name ends on a link replaces the link, never what it points to.
  ASSERT_EQ(symlink(Outside.c_str(), Temp.Path("out/c.txt").c_str()), 0);
  EXPECT_EQ(Unzip(Archive("c.zip", {{"c.txt", "gamma"}}), Temp.Path("out")), xerSuccess);
  EXPECT_EQ(Read(Outside), "untouched");
  EXPECT_EQ(Read(Temp.Path("out/c.txt")), "gamma");

  // No folder is made beyond a link that leads out of the target.
  ForceDirectories(Temp.Path("elsewhere"));
  ASSERT_EQ(symlink(Temp.Path("elsewhere").c_str(), Temp.Path("out/away").c_str()), 0);
  EXPECT_EQ(Unzip(Archive("d.zip", {{"away/sub/x.txt", "x"}}), Temp.Path("out")), xerCannotCreateFolder);
  EXPECT_TRUE(Names(Temp.Path("elsewhere")).empty());
}

TEST_F(ZipExtraction, TheTotalSizeIsBoundedBeforeAnythingIsWritten) {
  EXPECT_EQ(ZipExtractLimit(), Int64(4) << 30) << "the default";
  {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(cZipSettingsKey, true));
    Reg.WriteInteger(cZipExtractLimitValue, 1);
  }
  EXPECT_EQ(ZipExtractLimit(), Int64(1) << 20);
  // Each entry fits; together they do not.
  const std::string Big =
      Archive("big.zip", {{"a.bin", std::string(600000, 'a')}, {"b.bin", std::string(600000, 'b')}});
  AnsiString Message;
  EXPECT_EQ(Unzip(Big, Temp.Path("out"), "", &Message), xerSizeLimit);
  EXPECT_EQ(Message, "The files to extract are larger than the extraction limit allows");
  EXPECT_FALSE(DirectoryExists(Temp.Path("out")));
  EXPECT_FALSE(ExtractFilesFromArchive(Big, Temp.Path("out"), "*"));
  EXPECT_TRUE(ExtractFilesFromArchive(Big, Temp.Path("out"), "a.bin"));
  EXPECT_EQ(Read(Temp.Path("out/a.bin")).size(), 600000u);
}

}  // namespace
}  // namespace qw
