/*
 * Tests the file and folder routines on real files, with a new temporary folder for each test.
 * Contents are written and read through standard streams, so those checks do not lean on the
 * routines under test. Failure is mostly reported by false, -1 or an error code, and the tests
 * also check that a refused operation leaves existing files as they were. The file system must
 * tell names apart by case, because one test keeps twin and TWIN side by side.
 */
#include "base/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "support/TestSupport.h"
#include "base/Exceptions.h"

namespace qw {
namespace {

using test::TTempFolder;

// The temporary stream closes at the end of the statement, so the text is complete before a
// routine under test opens the file.
void WriteText(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

// A missing file reads as an empty string, so only a comparison with non-empty text also proves
// that the file exists.
std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

TEST(Files, FoldersAreCreatedAndRemoved) {
  TTempFolder T;
  // Missing parents are made on the way and the trailing slash is accepted, whereas CreateDir
  // below makes only the last folder of a path.
  EXPECT_TRUE(ForceDirectories(T.Path("a/b/c/")));
  EXPECT_TRUE(DirectoryExists(T.Path("a/b/c")));
  EXPECT_TRUE(ForceDirectories(T.Path("a/b/c")));  // existing: still true
  EXPECT_FALSE(FileExists(T.Path("a/b")));         // a folder is not a file
  EXPECT_FALSE(CreateDir(T.Path("a")));            // exists already
  EXPECT_FALSE(CreateDir(T.Path("x/y")));          // parent missing
  EXPECT_FALSE(RemoveDir(T.Path("a")));            // not empty
  EXPECT_TRUE(RemoveDir(T.Path("a/b/c")));
  // An empty path raises an exception instead of returning false.
  EXPECT_THROW(ForceDirectories(""), EInOutError);

  WriteText(T.Path("f.txt"), "x");
  EXPECT_TRUE(FileExists(T.Path("f.txt")));
  EXPECT_FALSE(DirectoryExists(T.Path("f.txt")));
  EXPECT_FALSE(DeleteFile(T.Path("a")));  // folders are not deleted as files
  EXPECT_TRUE(DeleteFile(T.Path("f.txt")));
  EXPECT_FALSE(FileExists(T.Path("f.txt")));
  EXPECT_FALSE(DeleteFile(T.Path("f.txt")));
}

TEST(Files, RenameNeverReplacesAnExistingFile) {
  TTempFolder T;
  WriteText(T.Path("old"), "old content");
  WriteText(T.Path("taken"), "taken content");
  // POSIX rename replaces an existing target silently, so the refusal has to come from RenameFile.
  EXPECT_FALSE(RenameFile(T.Path("old"), T.Path("taken")));
  EXPECT_EQ(ReadText(T.Path("taken")), "taken content");
  EXPECT_TRUE(RenameFile(T.Path("old"), T.Path("new")));
  EXPECT_EQ(ReadText(T.Path("new")), "old content");
  EXPECT_FALSE(FileExists(T.Path("old")));
}

TEST(Files, CopyKeepsContentModeAndTimeAndHonoursFailIfExists) {
  TTempFolder T;
  std::string Big(300000, '\0');
  // 7 and 256 share no factor, so the bytes run through all 256 values. A copy that stopped at a
  // zero byte or converted line ends would show.
  for (size_t I = 0; I < Big.size(); ++I) Big[I] = char(I * 7);
  WriteText(T.Path("src.bin"), Big);
  // Differs from the common default of 0644, so the copy is unlikely to get this mode without
  // taking it from the source.
  chmod(T.Path("src.bin").c_str(), 0640);
  // Noon on a day long past, so the copy cannot match the time merely by having been made now.
  ASSERT_EQ(FileSetDate(T.Path("src.bin"), DateTimeToFileDate(40000.5)), 0);

  ASSERT_TRUE(CopyFile(T.Path("src.bin"), T.Path("dst.bin"), true));
  EXPECT_EQ(ReadText(T.Path("dst.bin")), Big);
  struct stat S;
  stat(T.Path("dst.bin").c_str(), &S);
  EXPECT_EQ(S.st_mode & 0777, 0640u);
  EXPECT_EQ(FileAge(T.Path("dst.bin")), FileAge(T.Path("src.bin")));

  WriteText(T.Path("other"), "other");
  // The last argument is the fail-if-exists choice: true leaves the 300000 bytes alone, false
  // replaces them with the five of "other", with no old tail left behind.
  EXPECT_FALSE(CopyFile(T.Path("other"), T.Path("dst.bin"), true));
  EXPECT_EQ(ReadText(T.Path("dst.bin")), Big);
  EXPECT_TRUE(CopyFile(T.Path("other"), T.Path("dst.bin"), false));
  EXPECT_EQ(ReadText(T.Path("dst.bin")), "other");

  // A copy onto itself must not truncate the file.
  EXPECT_FALSE(CopyFile(T.Path("src.bin"), T.Path("./src.bin"), false));
  EXPECT_EQ(ReadText(T.Path("src.bin")), Big);
  EXPECT_FALSE(CopyFile(T.Path("missing"), T.Path("x"), false));
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(FileExists(T.Path("x")));
}

TEST(Files, DatesRoundTrip) {
  TTempFolder T;
  WriteText(T.Path("f"), "");
  // 2021-03-04 05:06:08 local time; DOS times have two-second steps.
  const TDateTime When = 44259.0 + (5 * 3600 + 6 * 60 + 8) / 86400.0;
  const Integer Dos = DateTimeToFileDate(When);
  EXPECT_NEAR(FileDateToDateTime(Dos), When, 1e-9);
  // One second later is 05:06:09, and 9 / 2 is stored as 4 just like 8 / 2, so it reads back as
  // 05:06:08.
  EXPECT_NEAR(FileDateToDateTime(DateTimeToFileDate(When + 1 / 86400.0)), When, 1e-9);
  ASSERT_EQ(FileSetDate(T.Path("f"), Dos), 0);
  EXPECT_EQ(FileAge(T.Path("f")), Dos);
  TDateTime Age = 0;
  ASSERT_TRUE(FileAge(T.Path("f"), Age));
  // TDateTime counts days, so 1e-6 allows a difference of about 0.09 seconds.
  EXPECT_NEAR(Age, When, 1e-6);
  // The one-argument form reports a missing file as -1, the form with an output parameter as
  // false.
  EXPECT_EQ(FileAge(T.Path("missing")), -1);
  EXPECT_FALSE(FileAge(T.Path("missing"), Age));
}

TEST(Files, AttributesComeFromModeNameAndKind) {
  TTempFolder T;
  WriteText(T.Path("plain"), "");
  WriteText(T.Path(".hidden"), "");
  ForceDirectories(T.Path("dir"));
  EXPECT_EQ(FileGetAttr(T.Path("plain")), faArchive);
  EXPECT_EQ(FileGetAttr(T.Path(".hidden")), faArchive | faHidden);
  EXPECT_EQ(FileGetAttr(T.Path("dir")), faDirectory);
  EXPECT_EQ(FileGetAttr(T.Path("dir/")), faDirectory);
  EXPECT_EQ(FileGetAttr(T.Path("missing")), -1);
  EXPECT_EQ(FileSetAttr(T.Path("plain"), faReadOnly), 0);
  EXPECT_EQ(FileGetAttr(T.Path("plain")), faArchive | faReadOnly);
  // Setting 0 takes read-only away, yet faArchive is still reported: the ordinary file here has it
  // whatever was set.
  EXPECT_EQ(FileSetAttr(T.Path("plain"), 0), 0);
  EXPECT_EQ(FileGetAttr(T.Path("plain")), faArchive);
  // The relative target is resolved from the link's own folder, so the link leads to plain. Its
  // attributes are those of the target plus faSymLink.
  ASSERT_EQ(symlink("plain", T.Path("link").c_str()), 0);
  EXPECT_EQ(FileGetAttr(T.Path("link")), faArchive | faSymLink);
}

// Runs a search to its end and returns the names in the order found. First receives the code from
// FindFirst, which lets a caller tell an empty result from a missing folder. The search record is
// closed even when the first call failed.
std::vector<std::string> FindAll(const std::string& Path, Integer Attr, Integer* First = nullptr) {
  std::vector<std::string> Names;
  TSearchRec F;
  Integer R = FindFirst(Path, Attr, F);
  if (First) *First = R;
  while (R == 0) {
    Names.push_back(F.Name);
    R = FindNext(F);
  }
  EXPECT_TRUE(R == ERROR_NO_MORE_FILES || R == ERROR_FILE_NOT_FOUND || R == ERROR_PATH_NOT_FOUND) << R;
  FindClose(F);
  return Names;
}

TEST(Files, FindFirstFiltersByMaskAndAttributes) {
  TTempFolder T;
  for (const char* Name : {"b.pas", "A.PAS", ".hidden.pas", "notes.txt", "c.pas.bak"}) WriteText(T.Path(Name), "12345");
  ForceDirectories(T.Path("sub.pas"));
  using V = std::vector<std::string>;
  // The attribute argument adds to the ordinary files and does not narrow them: 0 leaves out
  // hidden files and folders, faHidden or faDirectory brings them in. The mask ignores case and
  // must cover the whole name, so c.pas.bak does not match. Names are expected in sorted order.
  EXPECT_EQ(FindAll(T.Path("*.pas"), 0), (V{"A.PAS", "b.pas"}));
  EXPECT_EQ(FindAll(T.Path("*.pas"), faHidden), (V{".hidden.pas", "A.PAS", "b.pas"}));
  EXPECT_EQ(FindAll(T.Path("*.pas"), faDirectory), (V{"A.PAS", "b.pas", "sub.pas"}));
  EXPECT_EQ(FindAll(T.Path("*.*"), faAnyFile),
            (V{".", "..", ".hidden.pas", "A.PAS", "b.pas", "c.pas.bak", "notes.txt", "sub.pas"}));
  EXPECT_EQ(FindAll(T.Path("a.pas"), 0), (V{"A.PAS"}));

  TSearchRec F;
  ASSERT_EQ(FindFirst(T.Path("notes.txt"), faAnyFile, F), 0);
  EXPECT_EQ(F.Size, 5);
  EXPECT_EQ(F.Attr, faArchive);
  EXPECT_EQ(F.Time, FileAge(T.Path("notes.txt")));
  // A search that had a match ends with this code, while one that never matched starts with
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(FindNext(F), ERROR_NO_MORE_FILES);
  FindClose(F);

  Integer First = 0;
  EXPECT_TRUE(FindAll(T.Path("*.xyz"), faAnyFile, &First).empty());
  EXPECT_EQ(First, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(FindAll(T.Path("nowhere/*.*"), faAnyFile, &First).empty());
  EXPECT_EQ(First, ERROR_PATH_NOT_FOUND);
}

TEST(Files, TemporaryNamesAreUniqueAndCreated) {
  TTempFolder T;
  std::set<std::string> Names;
  for (int I = 0; I < 20; ++I) {
    const AnsiString Name = GetTempFileName(T.Path(), "qw");
    ASSERT_FALSE(Name.empty());
    // Searching backwards from position 0 can match only at the start, so this checks the folder
    // and prefix together.
    EXPECT_EQ(Name.rfind(T.Path("qw"), 0), 0u) << Name;
    // Because the file already exists when its name is returned, a later call can see that the
    // name is taken.
    EXPECT_TRUE(FileExists(Name));
    Names.insert(Name);
  }
  EXPECT_EQ(Names.size(), 20u);
  EXPECT_TRUE(GetTempFileName(T.Path("missing"), "qw").empty());
}

TEST(Files, DiskSpaceIsSixtyFourBit) {
  TTempFolder T;
  const Int64 Free = DiskFree(T.Path()), Size = DiskSize(T.Path());
  EXPECT_GT(Size, 0);
  EXPECT_GE(Free, 0);
  EXPECT_LE(Free, Size);
  // Failure is -1, which leaves 0 free to mean a full disk.
  EXPECT_EQ(DiskFree(T.Path("missing")), -1);
}

TEST(Files, CaseInsensitiveLookupFindsWhatExists) {
  TTempFolder T;
  ForceDirectories(T.Path("Scripts/Units"));
  WriteText(T.Path("Scripts/Units/Main.PAS"), "");
  WriteText(T.Path("Scripts/twin"), "");
  WriteText(T.Path("Scripts/TWIN"), "");
  TFilenameCaseMatch M;
  EXPECT_EQ(ExpandFileNameCase(T.Path("Scripts/Units/Main.PAS"), M), T.Path("Scripts/Units/Main.PAS"));
  EXPECT_EQ(M, mkExactMatch);
  EXPECT_EQ(ExpandFileNameCase(T.Path("scripts/UNITS/main.pas"), M), T.Path("Scripts/Units/Main.PAS"));
  EXPECT_EQ(M, mkSingleMatch);
  // Twin fits both twin and TWIN. One of them is still returned, and only M tells the caller that
  // the choice was ambiguous.
  EXPECT_EQ(ExpandFileNameCase(T.Path("scripts/Twin"), M), T.Path("Scripts/TWIN"));
  EXPECT_EQ(M, mkAmbiguous);
  // With no match the name comes back as given: even the scripts part, which exists as Scripts, is
  // not corrected.
  EXPECT_EQ(ExpandFileNameCase(T.Path("scripts/none.pas"), M), T.Path("scripts/none.pas"));
  EXPECT_EQ(M, mkNone);
}

}  // namespace
}  // namespace qw
