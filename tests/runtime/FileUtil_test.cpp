/*
 * Runs the file search, name check, macro description and folder listing routines against real
 * files in a temporary folder. The fixture binds a host whose callbacks answer from the disk and
 * points QUILLWORK_HOME into that folder, so what the user-folder lookups find is what the test
 * wrote. A test writes its files, calls the routine, and checks both the answer and the name or
 * path handed back by reference. Tests that change the process's current folder save it first and
 * put it back at the end.
 */
#include "runtime/FileUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "support/TestSupport.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Folders.h"
#include "runtime/SpecialFolders.h"

namespace qw {

using namespace ClientProcs;

namespace {

// A host that answers from the disk: its existence test and name splitting.
void* HostWithNames(const char* Name) {
  using TText = void (*)(const AnsiChar*, AnsiChar*, Integer);
  // The callbacks are statics of plain function pointer type because a lambda without captures
  // converts to one, and reinterpret_cast can then turn it into the void* a host lookup returns. A
  // lambda object could not be cast that way.
  static Boolean (*Exist)(const AnsiChar*) = [](const AnsiChar* F) -> Boolean { return FileExists(F); };
  static TText Whole = [](const AnsiChar* P, AnsiChar* B, Integer N) { AnswerInBuffer(ExtractFileName(P), B, N); };
  static TText Dir = [](const AnsiChar* P, AnsiChar* B, Integer N) { AnswerInBuffer(ExtractFileDir(P), B, N); };
  // Drops the folder and the extension: "/old/unit.pas" gives "unit" here, "unit.pas" from Whole
  // and "/old" from Dir.
  static TText Bare = [](const AnsiChar* P, AnsiChar* B, Integer N) {
    AnswerInBuffer(ChangeFileExt(ExtractFileName(P), ""), B, N);
  };
  // A string_view makes the comparisons below compare text; comparing the char pointers would
  // compare addresses. A name that matches none of the four gets nullptr, so the host offers
  // nothing else.
  const std::string_view N = Name;
  if (N == "ClientAPI_ExistSpecific") return reinterpret_cast<void*>(Exist);
  if (N == "ClientAPI_ExtractWholeFileNameFromPath") return reinterpret_cast<void*>(Whole);
  if (N == "ClientAPI_ExtractFileDirFromPath") return reinterpret_cast<void*>(Dir);
  if (N == "ClientAPI_ExtractFileNameFromPath") return reinterpret_cast<void*>(Bare);
  return nullptr;
}

/// Binds the host above for the scope, and a home of its own for the user folders.
class FileUtilTest : public ::testing::Test {
protected:
  // Only home/config is made here. The application data folder below it is left out, because the
  // first test checks that asking for it creates it.
  void SetUp() override {
    BindClientApiProcedures(&HostWithNames);
    ASSERT_TRUE(ForceDirectories(Temp.Path("home/config")));
  }
  void TearDown() override { BindClientApiProcedures(nullptr); }
  // Makes the missing parent folders first, since ofstream creates files but not folders. The
  // temporary stream closes at the end of its statement, so the text is on disk before the next
  // call looks for it.
  void Write(const std::string& Rel, const std::string& Text = "x") {
    ForceDirectories(ExtractFileDir(Temp.Path(Rel)));
    std::ofstream(Temp.Path(Rel)) << Text;
  }

  // Temp must stay declared before Home: Home's initializer calls Temp.Path, and members are built
  // in declaration order. Destruction runs the other way, so the environment scope ends before the
  // folder object does.
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

// Name is both input and output: a hit replaces it with the path found, a miss leaves it as it
// was. The steps go through the name as given, then the bare name in the application data, then
// the folders in PATH.
TEST_F(FileUtilTest, ExistAnyWhereWalksTheChain) {
  Write("tree/here.txt");
  AnsiString Name = Temp.Path("tree/here.txt");
  EXPECT_TRUE(ExistAnyWhere(Name));
  EXPECT_EQ(Name, Temp.Path("tree/here.txt"));

  const AnsiString AppData = SpecialFolder_VerdaneApplicationData();
  EXPECT_EQ(AppData, Temp.Path("home/config/Verdane2004"));
  EXPECT_TRUE(DirectoryExists(AppData)) << "made on first use";
  Write("home/config/Verdane2004/settings.dat");
  Name = "/somewhere/else/settings.dat";
  EXPECT_TRUE(ExistAnyWhere(Name)) << "found by its bare name in the application data";
  EXPECT_EQ(Name, AppData + "/settings.dat");

  Write("bin/tool.sh");
  // This PATH holds a missing folder and, between the two colons, an empty entry. The search has
  // to get past both to reach bin.
  test::TEnvScope Path("PATH", ("/nonexistent::" + Temp.Path("bin")).c_str());
  Name = "tool.sh";
  EXPECT_TRUE(ExistAnyWhere(Name));
  EXPECT_EQ(Name, Temp.Path("bin") + "/tool.sh");
  Name = "nowhere.sh";
  EXPECT_FALSE(ExistAnyWhere(Name));
  EXPECT_EQ(Name, "nowhere.sh");

  // From here on no callback can split a path. settings.dat still lies in the application data,
  // yet it is not found, because its bare name can no longer be cut out of the full one.
  BindClientApiProcedures(nullptr);
  Name = "tool.sh";
  EXPECT_TRUE(ExistAnyWhere(Name)) << "without a host the PATH search still works";
  Name = "/somewhere/else/settings.dat";
  EXPECT_FALSE(ExistAnyWhere(Name));
  EXPECT_FALSE(FindFileAnyWhere(Name));
  EXPECT_EQ(Name, "/somewhere/else/settings.dat") << "the name is kept when there is no bare name to try";
}

// When the full path fails, Name is cut to the bare name and stays cut even if that fails too:
// "/old/place/gone.pas" comes back as "gone.pas".
TEST_F(FileUtilTest, FindFileAnyWhereFallsBackOnTheBareName) {
  Write("work/unit.pas");
  const AnsiString Saved = GetCurrentDir();
  // The bare name is relative, so "unit.pas" is found only while work is the current folder.
  ASSERT_TRUE(SetCurrentDir(Temp.Path("work")));
  AnsiString Name = "/old/place/unit.pas";
  EXPECT_TRUE(FindFileAnyWhere(Name));
  EXPECT_EQ(Name, "unit.pas");
  Name = "/old/place/gone.pas";
  EXPECT_FALSE(FindFileAnyWhere(Name));
  EXPECT_EQ(Name, "gone.pas");
  // The current folder belongs to the whole process. Without this, later tests would start inside
  // a temporary folder of this one.
  SetCurrentDir(Saved);
}

TEST_F(FileUtilTest, TemplatesAndConstraintFiles) {
  AnsiString Name = "dir/any.tpl";
  // No dir/any.tpl was ever written, so the answer rests on the folder part alone and not on the
  // file being there.
  EXPECT_TRUE(ExistAnyWhereAsTemplate(Name)) << "a name with a folder part is taken as it is";
  Name = "nothing.tpl";
  EXPECT_FALSE(ExistAnyWhereAsTemplate(Name));
  // The file name is appended without a slash, so these checks need folder names that already end
  // in one. The file itself does not exist; only its location is judged.
  EXPECT_TRUE(IsFileInStandardTemplateFolder(SpecialFolder_DesignTemplates() + "a.tpl"));
  EXPECT_TRUE(IsFileInStandardTemplateFolder(SpecialFolder_VerdaneSystemTemplates() + "a.tpl"));
  EXPECT_FALSE(IsFileInStandardTemplateFolder("/a.tpl")) << "a folder the system lacks matches nothing";
  // A template must lie directly in the template folder. The constraint check below differs: it
  // accepts a file in the FPGA folder under the library.
  EXPECT_FALSE(IsFileInStandardTemplateFolder(SpecialFolder_DesignTemplates() + "sub/a.tpl"));
  EXPECT_TRUE(IsSystemConstraintFile(SpecialFolder_VerdaneLibrary() + "FPGA/board.constraint"));
  EXPECT_FALSE(IsSystemConstraintFile("/tmp/board.constraint"));
}

TEST_F(FileUtilTest, FileNameChecks) {
  // Folders admits ':' and '\', as the two "a:b" rows show, but '/' is refused even with both
  // flags on. Long admits the blank: "a b" passes with it and fails without it. '?' fails with
  // both flags on, and "plain.txt" passes with both off.
  struct {
    const char* Name;
    bool Folders, Long, Valid;
  } const Cases[] = {
      {"a:b", true, true, true},  {"a:b", false, true, false},       {"a b", true, false, false},
      {"a b", true, true, true},  {"", true, true, false},           {"a/b", true, true, false},
      {"a\\b", true, true, true}, {"a\\b", false, true, false},      {"x[1]", true, false, false},
      {"a?", true, true, false},  {"plain.txt", false, false, true},
  };
  for (const auto& C : Cases) EXPECT_EQ(ValidFileName(C.Name, C.Folders, C.Long), C.Valid) << C.Name;

  // Writing ok.txt also creates dos, which "dos/new.txt" needs: the folder has to exist, the file
  // does not.
  Write("dos/ok.txt");
  const AnsiString Saved = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Temp.Path()));  // the temporary folder's own name holds a dot
  EXPECT_TRUE(ValidDosFileName("dos/new.txt"));
  // Blanks around the name are ignored, while the one inside "a b.txt" below makes the name
  // invalid.
  EXPECT_TRUE(ValidDosFileName(" new.txt "));
  EXPECT_FALSE(ValidDosFileName("dos/a.b.txt")) << "two dots";
  EXPECT_TRUE(ValidDosFileName(Temp.Path("dos/ok.txt"))) << "found by the search chain";
  EXPECT_FALSE(ValidDosFileName(Temp.Path("dos/new.txt"))) << "the dot in the folder name counts";
  EXPECT_FALSE(ValidDosFileName("none/new.txt")) << "the folder must exist";
  EXPECT_FALSE(ValidDosFileName("dos/a b.txt"));
  EXPECT_FALSE(ValidDosFileName("dos/.txt")) << "no file name";
  EXPECT_FALSE(ValidDosFileName("   "));
  EXPECT_EQ(GetCurrentDir(), Temp.Path()) << "the current folder is left alone";
  SetCurrentDir(Saved);
}

TEST_F(FileUtilTest, MacroDescriptions) {
  // Both directives are present, and the summary text is the one that comes back.
  Write("s/summary.pas", "unit X;\n{$SUMMARY Does things}\n{$DESCRIPTION Not this}\n");
  // The directive also counts in a line comment, in lower case and followed by a colon. The blanks
  // around the text are cut off.
  Write("s/description.pas", "// $description: Counts nets \n");
  Write("s/none.pas", "begin end.\n");
  // The 400 letters are cut to 255 in the answer.
  Write("s/long.pas", "{$SUMMARY " + std::string(400, 'd') + "}\n");
  EXPECT_EQ(GetMacroDescription(Temp.Path("s/summary.pas")), "Does things");
  EXPECT_EQ(GetMacroDescription(Temp.Path("s/description.pas")), "Counts nets");
  EXPECT_EQ(GetMacroDescription(Temp.Path("s/none.pas")), "");
  EXPECT_EQ(GetMacroDescription(Temp.Path("s/missing.pas")), "");
  EXPECT_EQ(GetMacroDescription(Temp.Path("s/long.pas")).size(), 255u);
}

TEST_F(FileUtilTest, FolderListings) {
  Write("t/b.txt");
  Write("t/a.pas");
  Write("t/sub/c.pas");
  Write("t/sub/deeper/d.pas");
  Write("t/.hidden/e.pas");
  const AnsiString Root = Temp.Path("t");
  // Fills a fresh list and joins its entries with blanks, each relative to Root. Cutting
  // Root.size() + 1 characters removes the root and its slash, so Root + "/sub/c.pas" becomes
  // "sub/c.pas".
  auto Listed = [&](auto&& Fill) {
    TStringList L;
    Fill(&L);
    AnsiString S;
    for (Integer I = 0; I < L.Count(); ++I) S += (I ? " " : "") + L.Strings(I).substr(Root.size() + 1);
    return S;
  };
  // This listing stays on one level but includes folders and dot names; the next ones return files
  // only.
  EXPECT_EQ(Listed([&](TStrings* L) { GetAllFilePathsInDirectory(Root, L); }), ".hidden a.pas b.txt sub");
  EXPECT_EQ(Listed([&](TStrings* L) { GetAllFilePathsInFolder(Root, false, L); }), "a.pas b.txt");
  EXPECT_EQ(Listed([&](TStrings* L) { GetAllFilePathsInFolder(Root, true, L); }),
            "a.pas b.txt .hidden/e.pas sub/c.pas sub/deeper/d.pas")
      << "a folder's files come before those of its subfolders";
  EXPECT_EQ(Listed([&](TStrings* L) { GetAllFolderPathsInFolder(Root, true, L); }), ".hidden sub sub/deeper");
  // The mask ignores case, so "*.PAS" matches a.pas. The plain recursive listing above does enter
  // .hidden, this one does not.
  EXPECT_EQ(Listed([&](TStrings* L) { GetAllFilePathsMatchingMask(L, Root, "*.PAS", true); }),
            "a.pas sub/c.pas sub/deeper/d.pas")
      << "folders whose names begin with a dot are not entered";
  // The slash at the end of the root must not be doubled in the results, or Listed would show
  // "/a.pas".
  EXPECT_EQ(Listed([&](TStrings* L) { GetAllFilePathsMatchingMask(L, Root + "/", "*.pas", false); }), "a.pas");

  AnsiString Found;
  EXPECT_TRUE(FindFileInFolderBranch("d.pas", Found, Root));
  EXPECT_EQ(Found, Root + "/sub/deeper/d.pas");
  // This search is case-sensitive and empties Found on a miss, so the path from the hit before
  // does not linger.
  EXPECT_FALSE(FindFileInFolderBranch("D.PAS", Found, Root));
  EXPECT_EQ(Found, "");
  EXPECT_TRUE(FindFileInFolderBranch_ReturnStoredName("D.PAS", Root, Found));
  EXPECT_EQ(Found, Root + "/sub/deeper/d.pas") << "the name as stored on disk";
  EXPECT_FALSE(FindFileInFolderBranch_ReturnStoredName("deeper", Root, Found)) << "folders are not files";

  // The value -1 marks Age as not written. A TDateTime counts days, so 1.0 / 24 allows a
  // difference of one hour.
  TDateTime Age = -1;
  EXPECT_TRUE(FolderAge(Root, Age));
  EXPECT_NEAR(Age, Now(), 1.0 / 24);
  Age = -1;
  EXPECT_FALSE(FolderAge(Root + "/a.pas", Age));
  EXPECT_FALSE(FolderAge(Root + "/none", Age));
  EXPECT_EQ(Age, -1);
}

TEST_F(FileUtilTest, WalksDoNotLoopOnLinksBackUp) {
  Write("loop/a/file.txt");
  const AnsiString Root = Temp.Path("loop");
  // Both links lead back to loop, one relative and one absolute. A walk that followed them freely
  // would meet file.txt again as a/up/a/file.txt, and so on without end.
  std::filesystem::create_directory_symlink("..", Root + "/a/up");
  std::filesystem::create_directory_symlink(Root, Root + "/a/root");
  TStringList Files, Folders, Matching;
  GetAllFilePathsInFolder(Root, true, &Files);
  EXPECT_EQ(Files.Count(), 1);
  GetAllFolderPathsInFolder(Root, true, &Folders);
  // Each link is listed once as a folder, with nothing below it.
  EXPECT_EQ(Folders.Text(), Root + "/a\n" + Root + "/a/root\n" + Root + "/a/up\n");
  GetAllFilePathsMatchingMask(&Matching, Root, "*", true);
  EXPECT_EQ(Matching.Count(), 1);
  AnsiString Found;
  // A name that does not exist forces the search through the whole tree, so getting an answer at
  // all shows that the walk ends.
  EXPECT_FALSE(FindFileInFolderBranch("missing.txt", Found, Root));
  EXPECT_FALSE(FindFileInFolderBranch_ReturnStoredName("missing.txt", Root, Found));
}

TEST_F(FileUtilTest, ModuleNames) {
  const AnsiString Module = CurrentModuleName();
  EXPECT_TRUE(FileExists(Module)) << Module;
  // ExtractFilePath keeps the slash at the end, which is why the file name can follow directly.
  EXPECT_EQ(ConvertPartialPathToExeFileName("x.dat"), ExtractFilePath(Module) + "x.dat");
  EXPECT_EQ(ConvertFileNameToExeSystemFileName("Languages.ini"), SpecialFolder_VerdaneSystem() + "Languages.ini");
  EXPECT_TRUE(SpecialFolder_VerdaneSystem().ends_with("/System/"));
}

}  // namespace
}  // namespace qw
