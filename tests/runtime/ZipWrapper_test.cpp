/*
 * Exercises TXCeedZip and the free functions over it on archives in a temporary folder, checking
 * both the returned codes and the files left on disk. The fixture initializes the library before a
 * test and finalizes it afterwards. Archives come either from the wrapper itself or from
 * RawArchive, which stores entry names as given. Later tests damage archive bytes and put a stub
 * in place of the registered library, so they look at where files land and at the order of library
 * calls.
 */
#include "runtime/ZipWrapper.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <fstream>
#include <sstream>

#include "base/Files.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "support/Mutate.h"
#include "support/TestSupport.h"
#include "support/ZipArchives.h"
#include "runtime/Startup.h"

namespace qw {

namespace {

class ZipTest : public ::testing::Test {
protected:
  void SetUp() override { Initialize_XCeedApi(); }
  void TearDown() override { Finalize_XCeedApi(); }
  // Creates the parent folders first, because std::ofstream makes none and would fail silently.
  // Returns the full path, so a call can serve directly as an argument.
  std::string Make(const std::string& Rel, const std::string& Text) {
    ForceDirectories(ExtractFileDir(Temp.Path(Rel)));
    std::ofstream(Temp.Path(Rel)) << Text;
    return Temp.Path(Rel);
  }
  static std::string Read(const std::string& Path) {
    std::ifstream In(Path);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  /// An archive written directly, with entries named as given.
  std::string RawArchive(const std::string& Rel, std::initializer_list<const char*> Names) {
    // Entries given by name alone hold the text "payload", which the tests below read back.
    return test::WriteZipArchive(Temp.Path(Rel), Names);
  }

  test::TTempFolder Temp;
};

TEST_F(ZipTest, RoundTripWithOptionsAndProgress) {
  Make("src/a.txt", "alpha");
  Make("src/sub/b.txt", std::string(100000, 'b'));
  Make("src/sub/c.log", "log");
  const std::string Archive = Temp.Path("out/x.zip");
  ForceDirectories(Temp.Path("out"));
  int Progress = 0, LastPercent = -1;
  TProcessCompletedRec Completed{};
  {
    TXCeedZip Zip(Archive);
    Zip.SetBasePath(Temp.Path("src"));
    Zip.SetPreservePaths(true);
    Zip.SetProcessSubfolders(true);
    Zip.SetCompressionLevel(9);
    Zip.OnGlobalStatus = [&](const void* R) {
      ++Progress;
      LastPercent = static_cast<const TGlobalStatusRec*>(R)->PercentComplete;
    };
    // The record is copied while the callback runs, so its fields can be checked after the wrapper
    // is destroyed.
    Zip.OnProcessCompleted = [&](const void* R) { Completed = *static_cast<const TProcessCompletedRec*>(R); };
    Zip.AddFilesToProcess("*");
    Zip.AddFilesToExclude("*.log");
    // The streamed message is evaluated only when the assertion fails, so on success Zip() runs
    // once and the callbacks count a single run.
    ASSERT_EQ(Zip.Zip(), 0) << Zip.GetErrorMessage(Zip.Zip());
  }
  EXPECT_GT(Progress, 0);
  EXPECT_EQ(LastPercent, 100);
  // These are a.txt and sub/b.txt; sub/c.log matches "*" but the exclusion takes it out again.
  EXPECT_EQ(Completed.FilesProcessed, 2);
  EXPECT_EQ(Completed.ResultCode, 0);

  TStringList Names;
  // A successful listing replaces what the list held, so this line must be gone from the text
  // compared below.
  Names.Add("stale");
  ASSERT_TRUE(ListFilesFromArchive(Archive, &Names));
  Names.Sort();
  EXPECT_EQ(Names.Text(), "a.txt\nsub/b.txt\n");

  ASSERT_TRUE(ExtractFilesFromArchiveUsingPassword(Archive, Temp.Path("kept"), "*", "", true));
  EXPECT_EQ(Read(Temp.Path("kept/sub/b.txt")), std::string(100000, 'b'));
  ASSERT_TRUE(ExtractFilesFromArchive(Archive, Temp.Path("flat"), "*.txt"));
  EXPECT_EQ(Read(Temp.Path("flat/a.txt")), "alpha");
  EXPECT_TRUE(FileExists(Temp.Path("flat/b.txt"))) << "stored folders dropped";
  EXPECT_FALSE(ExtractFilesFromArchive(Archive, Temp.Path("no/such/parent"), "*")) << "one level is made, not more";
  EXPECT_FALSE(ExtractFilesFromArchive(Temp.Path("none.zip"), Temp.Path("flat"), "*"));
}

TEST_F(ZipTest, PasswordsAndPathsWrittenWithBackslashes) {
  Make("src/secret.txt", "hidden");
  const std::string Archive = Temp.Path("s.zip");
  std::string Windows = Temp.Path("src/secret.txt");
  for (char& C : Windows)
    if (C == '/') C = '\\';
  ASSERT_TRUE(AddFilesToArchiveUsingPassword(Archive, Windows, "pass word"));
  EXPECT_FALSE(ExtractFilesFromArchiveUsingPassword(Archive, Temp.Path("x"), "*", "wrong"));
  EXPECT_FALSE(FileExists(Temp.Path("x/secret.txt")));
  ASSERT_TRUE(ExtractFilesFromArchiveUsingPassword(Archive, Temp.Path("x"), "*", "pass word"));
  EXPECT_EQ(Read(Temp.Path("x/secret.txt")), "hidden");
}

TEST_F(ZipTest, SkippingExistingAndMissingFiles) {
  const std::string Archive = RawArchive("s.zip", {"one.txt", "two.txt"});
  Make("out/one.txt", "mine");
  {
    TXCeedZip Zip(Archive);
    Zip.SetUnzipToFolder(Temp.Path("out"));
    Zip.SetSkipIfExisting(true);
    EXPECT_EQ(Zip.UnZip(), 0);
  }
  EXPECT_EQ(Read(Temp.Path("out/one.txt")), "mine") << "kept";
  EXPECT_EQ(Read(Temp.Path("out/two.txt")), "payload");
  // Removed so that the next run meets one existing and one absent file.
  DeleteFile(Temp.Path("out/two.txt"));
  {
    TXCeedZip Zip(Archive);
    Zip.SetUnzipToFolder(Temp.Path("out"));
    Zip.SetSkipIfNotExisting(true);
    EXPECT_EQ(Zip.UnZip(), 0);
  }
  EXPECT_EQ(Read(Temp.Path("out/one.txt")), "payload") << "refreshed";
  EXPECT_FALSE(FileExists(Temp.Path("out/two.txt"))) << "not made";
}

TEST_F(ZipTest, EntriesLeavingTheTargetAreRefused) {
  ForceDirectories(Temp.Path("out"));
  // "sub/../../evil.txt" goes one folder down and two up, so it ends beside the target although it
  // starts inside. Each archive stores ok.txt first; its absence afterwards shows that one refused
  // entry keeps the others from appearing too.
  for (const char* Evil : {"../evil.txt", "..\\evil.txt", "sub/../../evil.txt", "/tmp/evil.txt", "C:\\evil.txt"}) {
    const std::string Archive = RawArchive("bad.zip", {"ok.txt", Evil});
    EXPECT_FALSE(ExtractFilesFromArchive(Archive, Temp.Path("out"), "*")) << Evil;
    EXPECT_FALSE(FileExists(Temp.Path("evil.txt"))) << Evil;
    EXPECT_FALSE(FileExists(Temp.Path("out/ok.txt"))) << "nothing is written: " << Evil;
  }
  const std::string Fine = RawArchive("fine.zip", {"./a/./b.txt", "a\\c.txt"});
  // "." parts are dropped and a backslash separates folders like a slash, so both entries end in
  // out/a.
  ASSERT_TRUE(ExtractFilesFromArchiveUsingPassword(Fine, Temp.Path("out"), "*", "", true));
  EXPECT_EQ(Read(Temp.Path("out/a/b.txt")), "payload");
  EXPECT_EQ(Read(Temp.Path("out/a/c.txt")), "payload");

  // A link inside the target that leads out is not followed.
  ForceDirectories(Temp.Path("t"));
  ForceDirectories(Temp.Path("outside"));
  ASSERT_EQ(symlink(Temp.Path("outside").c_str(), Temp.Path("t/link").c_str()), 0);
  const std::string Linked = RawArchive("link.zip", {"link/x.txt"});
  EXPECT_FALSE(ExtractFilesFromArchiveUsingPassword(Linked, Temp.Path("t"), "*", "", true));
  EXPECT_FALSE(FileExists(Temp.Path("outside/x.txt")));
}

TEST_F(ZipTest, ResultCodesAreHonoured) {
  const std::string Damaged = Make("damaged.zip", "not an archive");
  TStringList Names;
  Names.Add("kept");
  EXPECT_FALSE(ListFilesFromArchive(Damaged, &Names));
  EXPECT_FALSE(ListFilesFromArchive(Temp.Path("missing.zip"), &Names));
  // Both failed listings leave the list alone, whereas a successful one replaces its lines.
  EXPECT_EQ(Names.Text(), "kept\n");
  EXPECT_FALSE(AddFilesToArchive(Temp.Path("new.zip"), Temp.Path("nothing*.txt"))) << "nothing to do";
  TXCeedZip Zip(Damaged);
  EXPECT_EQ(Zip.GetErrorMessage(xerUnsafePath), "An entry's stored path leaves the target folder");
}

TEST_F(ZipTest, TheListingWrapperCollectsNames) {
  const std::string Archive = RawArchive("a.zip", {"one.txt"});
  TXCeedZip First(Archive);
  TXCeedZip Second(Archive);
  EXPECT_EQ(First.List(), 0);
  EXPECT_EQ(First.ListResults()->Count(), 1) << "the wrapper made last does not take the names";
  EXPECT_EQ(Second.ListResults()->Count(), 0);
}

TEST_F(ZipTest, DamagedArchivesNeverWriteOutsideTheTarget) {
  const std::string Seed = RawArchive("seed.zip", {"a.txt", "sub/b.txt", "c/d/e.txt"});
  std::ifstream In(Seed, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // Besides path pieces, the tokens hold the signatures that open a local file header and a
  // central directory entry in the zip format, so mutations reach the archive's structure as well
  // as its names.
  static constexpr std::string_view Tokens[] = {"../", "..\\", "/", "PK\x03\x04", "PK\x01\x02"};
  // The fixed seed makes a failure repeatable: the same rounds damage the archive in the same way.
  std::mt19937 Gen(2026);
  for (int Round = 0; Round < 300; ++Round) {
    std::string Damaged = Bytes;
    for (int K = 0; K < 3; ++K) test::MutateOnce(Gen, Damaged, Tokens);
    const std::string Archive = Temp.Path("box/in.zip");
    ForceDirectories(Temp.Path("box/out"));
    std::ofstream(Archive, std::ios::binary) << Damaged;
    TStringList Names;
    ListFilesFromArchive(Archive, &Names);
    // Neither result is checked, as a damaged archive may be refused or still be readable; only
    // where files land matters. An entry climbing one level out of box/out would land in box,
    // which otherwise holds just in.zip and out.
    ExtractFilesFromArchiveUsingPassword(Archive, Temp.Path("box/out"), "*", "", true);
    TSearchRec F;
    std::vector<AnsiString> Outside;
    for (Integer R = FindFirst(Temp.Path("box/*"), faAnyFile, F); R == 0; R = FindNext(F))
      if (F.Name != "." && F.Name != ".." && F.Name != "in.zip" && F.Name != "out") Outside.push_back(F.Name);
    FindClose(F);
    ASSERT_TRUE(Outside.empty()) << "round " << Round << " wrote " << Outside[0];
  }
}

// A library that counts its start and end, and offers nothing else.
int Starts = 0, Stops = 0, Objects = 0;
// At namespace scope because the stub entry points are lambdas turned into plain function
// pointers, which cannot capture anything.
std::vector<std::string> Calls;

TEST_F(ZipTest, UnboundEntryPointsAndOneShutDownAfterTheLastWrapper) {
  UnregisterZipLibrary();
  Starts = Stops = Objects = 0;
  Calls.clear();
  RegisterInProcessModule(
      ZipLibraryFileName,
      {{"XceedZipInitDLL", reinterpret_cast<void*>(+[]() -> Integer {
          Calls.push_back("init");
          return -1;
        })},
       {"XceedZipShutdownDLL", reinterpret_cast<void*>(+[]() -> Integer {
          Calls.push_back("shutdown");
          return -1;
        })},
       {"XzCreateXceedZipA", reinterpret_cast<void*>(+[](const AnsiChar*) -> TXzHandle {
          Calls.push_back("create");
          return &Objects;
        })},
       {"XzDestroyXceedZip", reinterpret_cast<void*>(+[](TXzHandle) { Calls.push_back("destroy"); })}});
  {
    TXCeedZip A(Temp.Path("a.zip"));
    TXCeedZip B(Temp.Path("b.zip"));
    B.SetPreservePaths(true);
    EXPECT_EQ(B.Zip(), xerMissingEntryPoint);
    EXPECT_EQ(B.UnZip(), xerMissingEntryPoint);
    EXPECT_EQ(B.List(), xerMissingEntryPoint);
    EXPECT_EQ(B.GetErrorMessage(xerMissingEntryPoint), "The zip library or one of its entry points is missing");
  }
  // Making the first wrapper starts the library and destroying the last one stops it; the second
  // wrapper adds only its own create and destroy. Calls is read after the inner block, when both
  // wrappers are gone.
  EXPECT_EQ(Calls, (std::vector<std::string>{"init", "create", "create", "destroy", "destroy", "shutdown"}));
  UnregisterInProcessModule(ZipLibraryFileName);
  TXCeedZip None(Temp.Path("c.zip"));
  EXPECT_EQ(None.Zip(), xerMissingEntryPoint) << "no library at all";
  EXPECT_FALSE(AddFilesToArchive(Temp.Path("c.zip"), "*"));
}

}  // namespace

}  // namespace qw
