// Paths written with "\" between folders (by the original system and by scripts made for it) are
// read like paths written with "/", and answers use "/".
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "base/Files.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "support/TestSupport.h"
#include "runtime/FileUtil.h"
#include "runtime/Folders.h"
#include "runtime/Links.h"
#include "runtime/Paths.h"
#include "runtime/System.h"
#include "runtime/StrUtils.h"

namespace qw {

namespace {

// Works on a copy and replaces each slash, the leading one included, so "/a/b" becomes "\a\b".
std::string Backslashed(std::string S) {
  for (char& C : S)
    if (C == '/') C = '\\';
  return S;
}

// One table row stands for one routine. Each row runs twice, once per separator, and must give the
// same answer, so a new path routine needs only a new row.
TEST(PathSeparators, EveryPathRoutineReadsBothSeparators) {
  test::TTempFolder Temp;
  // The dot in the folder name matters: a routine that looks for an extension without stopping at
  // the separator would take ".x/file" for one. The folders must exist before the stream below can
  // create the file.
  ForceDirectories(Temp.Path("dir.x/sub"));
  // The temporary stream closes at the end of the statement, so the four bytes are on disk before
  // the rows ask for size or contents.
  std::ofstream(Temp.Path("dir.x/sub/file.txt")) << "text";
  const std::string Root = Temp.Path();
  // The variable keeps its backslashes in both passes. The name looked up through it has no
  // separator, so this value is what puts ExistInEnvVar to the test.
  test::TEnvScope Var("QW_TEST_FOLDERS", Backslashed(Root + "/dir.x/sub").c_str());

  // Turns a flag into text, so that routines returning a bool fit the table's common signature.
  const auto Text = [](bool B) { return AnsiString(B ? "true" : "false"); };
  const struct {
    const char* Routine;
    std::string Path;  // written with "/"; the case is run again with "\"
    std::function<AnsiString(const AnsiString&)> Call;
    // Answers are compared with "/" in both passes, whichever separator the input had.
    std::string Expected;
  } Cases[] = {
      {"IsPathRelative", "/a/b", [&](const AnsiString& P) { return Text(IsPathRelative(P)); }, "false"},
      {"IsFullPathToFile", "a/b.txt", [&](const AnsiString& P) { return Text(IsFullPathToFile(P)); }, "true"},
      {"IsFullPathToExistingFile", Root + "/dir.x/sub/file.txt",
       [&](const AnsiString& P) { return Text(IsFullPathToExistingFile(P)); }, "true"},
      {"GetFullFileName", Root + "/dir.x/sub/../sub/file.txt", [](const AnsiString& P) { return GetFullFileName(P); },
       Root + "/dir.x/sub/file.txt"},
      {"GetLongFileNameThatExists", Root + "/DIR.X/SUB/FILE.TXT",
       [](const AnsiString& P) { return GetLongFileNameThatExists(P); }, Root + "/dir.x/sub/file.txt"},
      {"SupplyFileExt", "dir.x/file", [](const AnsiString& P) { return SupplyFileExt(P, "pas"); }, "dir.x/file.pas"},
      {"AddBackSlashToFrontAndBack", "a/b/", [](const AnsiString& P) { return AddBackSlashToFrontAndBack(P); },
       "/a/b/"},
      {"RemoveBackSlashFromFrontAndBack", "/a/b/",
       [](const AnsiString& P) { return RemoveBackSlashFromFrontAndBack(P); }, "a/b"},
      {"AddTrailingBackslash", "a/b/", [](const AnsiString& P) { return AddTrailingBackslash(P); }, "a/b/"},
      {"StripTrailingBackslash", "a/b/", [](const AnsiString& P) { return StripTrailingBackslash(P); }, "a/b"},
      {"AddPathSeparator", "a/b/", [](const AnsiString& P) { return AddPathSeparator(P); }, "a/b/"},
      {"HasExtension", "dir.x/file",
       [](const AnsiString& P) {
         // HasExtension also reports a position, which this row does not check.
         Integer At;
         return AnsiString(HasExtension(P, At) ? "true" : "false");
       },
       "false"},
      {"GetFileSizeByName", Root + "/dir.x/sub/file.txt",
       [](const AnsiString& P) { return IntToStr(GetFileSizeByName(P)); }, "4"},
      {"FileIsTextual", Root + "/dir.x/sub/file.txt", [&](const AnsiString& P) { return Text(FileIsTextual(P)); },
       "true"},
      {"GetFileTimeAndConvert", Root + "/dir.x/sub/file.txt",
       [&](const AnsiString& P) { return Text(GetFileTimeAndConvert(P, eFTT_Modified, eTZC_UTC) != -1); }, "true"},
      {"ExpandFile", Root + "/dir.x/./sub/file.txt", [](const AnsiString& P) { return ExpandFile(P); },
       Root + "/dir.x/sub/file.txt"},
      {"ExistAnyWhere", Root + "/dir.x/sub/file.txt",
       [](const AnsiString& P) {
         // The routine takes a name it can change, so it gets a copy. That copy is returned to
         // check the path left in it, and "none" marks a failed search.
         AnsiString N = P;
         return ExistAnyWhere(N) ? N : AnsiString("none");
       },
       Root + "/dir.x/sub/file.txt"},
      {"ExistInEnvVar", "file.txt",
       [](const AnsiString& P) {
         AnsiString N = P;
         return ExistInEnvVar(N, "QW_TEST_FOLDERS") ? N : AnsiString("none");
       },
       Root + "/dir.x/sub/file.txt"},
      {"FindFileInFolderBranch", Root + "/dir.x",
       [](const AnsiString& P) {
         AnsiString Found;
         // The search starts one level above the file, so it succeeds only by going down into sub.
         return FindFileInFolderBranch("file.txt", Found, P) ? Found : AnsiString("none");
       },
       Root + "/dir.x/sub/file.txt"},
      {"GetAllFilePathsInFolder", Root + "/dir.x/sub",
       [](const AnsiString& P) {
         TStringList L;
         GetAllFilePathsInFolder(P, false, &L);
         // Text ends each entry with a line break, hence the "\n" in the expected value.
         return L.Text();
       },
       Root + "/dir.x/sub/file.txt\n"},
      {"GetHelpFileToUse", "docs/guide.pdf", [](const AnsiString& P) { return GetHelpFileToUse(P); }, "docs/guide.pdf"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(C.Call(C.Path), C.Expected) << C.Routine << " with /";
    // The streamed routine name and separator tell which of the two runs failed.
    EXPECT_EQ(C.Call(Backslashed(C.Path)), C.Expected) << C.Routine << " with \\";
  }
}

}  // namespace

}  // namespace qw
