/*
 * Runs the file name functions over tables of cases and single examples. The functions under test
 * work on the text of a name: both slash and backslash separate folders, and the last dot after
 * the last separator starts the extension. File masks follow their own rules for dots and question
 * marks, which the reasons in the mask table spell out. Only the expansion of relative names
 * depends on the process, through its current folder.
 */
#include "base/Paths.h"

#include <gtest/gtest.h>

#include "base/Files.h"

namespace qw {
namespace {

// The mask comes first here, while MatchesFileMask takes the name first.
struct TMaskCase {
  const char* Mask;
  const char* Name;
  bool Matches;
  const char* Why;
};

constexpr TMaskCase MaskCases[] = {
    {"*.*", "readme", true, "*.* matches names without a dot"},
    {"*.*", "a.b.c", true, "and with several"},
    {"*.*", ".profile", true, "and hidden names"},
    {"*", "anything.at.all", true, "a lone star matches all"},
    {"*.pas", "Unit1.pas", true, "extension"},
    {"*.pas", "UNIT1.PAS", true, "case is ignored"},
    {"*.PAS", "unit1.pas", true, "in the mask too"},
    {"*.pas", "unit1.pas.bak", false, "the extension must end the name"},
    {"*.pas", "unit1.pa", false, "a shorter extension does not match"},
    {"*.pas", "a.b.pas", true, "earlier dots belong to the star"},
    {"*.", "Makefile", true, "*. matches names without an extension"},
    {"*.", "main.c", false, "and only those"},
    {"a?c", "abc", true, "? is one character"},
    {"a?c", "ac", false, "inside a name it must be there"},
    {"a?c", "a.c", false, "and it does not swallow a dot"},
    {"ab?", "ab", true, "at the end a ? may match nothing"},
    {"???.txt", "a.txt", true, "a run of ? shrinks before a dot"},
    {"???.txt", "abc.txt", true, "or fills up"},
    {"???.txt", "abcd.txt", false, "but never grows"},
    {"*.t?", "a.t", true, "the extension may be shorter than the ?s"},
    {"a*.*", "abc", true, "a dot before a star matches the end"},
    {"unit1.pas", "Unit1.PAS", true, "a plain name compares ignoring case"},
    {"unit1.pas", "unit1.pass", false, "but completely"},
    {"*1*", "unit1.pas", true, "stars on both sides"},
    {"d*a?.p*", "data1.pas", true, "several wildcards"},
    {"d*t?.p*", "data1.pas", false, "and all must fit"},
    {"*.txt", "a.txt.bak", false, "a star before a dot stops at the last dot"},
    {"\xC3\x84*.txt", "\xC3\xA4rger.txt", true, "non-ASCII letters fold too (Ä, ä)"},
    {"?.txt", "\xC3\xA4.txt", true, "? is one character, not one byte"},
};

TEST(Paths, FileMasksFollowTheSystemRules) {
  for (const TMaskCase& C : MaskCases)
    EXPECT_EQ(MatchesFileMask(C.Name, C.Mask), C.Matches) << C.Mask << " vs " << C.Name << ": " << C.Why;
}

struct TPathCase {
  const char* Name;
  const char* Path;
  const char* Dir;
  const char* File;
  const char* Ext;
};

// Dir is Path without its last separator, except where that would change the meaning: the root "/"
// stays, and so does the doubled separator in "a//". A name such as ".profile" is all extension.
constexpr TPathCase PathCases[] = {
    {"/home/u/doc.txt", "/home/u/", "/home/u", "doc.txt", ".txt"},
    {"/doc.txt", "/", "/", "doc.txt", ".txt"},
    {"doc.txt", "", "", "doc.txt", ".txt"},
    {"a/b.c/file", "a/b.c/", "a/b.c", "file", ""},
    {"dir/.profile", "dir/", "dir", ".profile", ".profile"},
    {"dir/archive.tar.gz", "dir/", "dir", "archive.tar.gz", ".gz"},
    {"dir/", "dir/", "dir", "", ""},
    {"a//b", "a//", "a//", "b", ""},
    // A backslash separates as a slash does.
    {"C:\\a\\b\\c.txt", "C:\\a\\b\\", "C:\\a\\b", "c.txt", ".txt"},
    {"a\\b.c\\file", "a\\b.c\\", "a\\b.c", "file", ""},
    {"a/b\\c.d", "a/b\\", "a/b", "c.d", ".d"},
};

TEST(Paths, PartsOfAFileName) {
  for (const TPathCase& C : PathCases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ExtractFilePath(C.Name), C.Path);
    EXPECT_EQ(ExtractFileDir(C.Name), C.Dir);
    EXPECT_EQ(ExtractFileName(C.Name), C.File);
    EXPECT_EQ(ExtractFileExt(C.Name), C.Ext);
  }
  // The dot in the folder name b.c does not count, so the extension is added and nothing is
  // replaced.
  EXPECT_EQ(ChangeFileExt("a/b.c/file", ".pas"), "a/b.c/file.pas");
  EXPECT_EQ(ChangeFileExt("unit.dfm", ".pas"), "unit.pas");
  EXPECT_EQ(ChangeFileExt("unit.dfm", ""), "unit");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
  // The root keeps its slash, as an empty string would no longer name it.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  // Positions count from 1. Position 3 lies past the end of "a/" and answers false without an
  // error.
  EXPECT_TRUE(IsPathDelimiter("a/", 2));
  EXPECT_FALSE(IsPathDelimiter("a/", 3));
  EXPECT_EQ(ChangeFileExt("a\\b.c\\file", ".pas"), "a\\b.c\\file.pas");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
  // A missing delimiter is added as a slash even when the rest of the path uses backslashes; an
  // existing backslash is left as it is.
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\a"), "C:\\a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a\\"), "a");
  EXPECT_TRUE(IsPathDelimiter("a\\", 2));
}

TEST(Paths, ExpandAndRelate) {
  const AnsiString Cwd = GetCurrentDir();
  // The single dot drops out, ".." takes b away and the doubled slash counts as one.
  EXPECT_EQ(ExpandFileName("/a/./b/../c//d"), "/a/c/d");
  EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
  // There is nothing above the root, so ".." stays there.
  EXPECT_EQ(ExpandFileName("/.."), "/");
  EXPECT_EQ(ExpandFileName("x/y"), Cwd + "/x/y");
  // An empty name stays empty and does not become the current folder.
  EXPECT_EQ(ExpandFileName(""), "");
  EXPECT_EQ(ExpandFileName("/a\\b/..\\c"), "/a/c");
  EXPECT_EQ(ExtractRelativePath("/p/scripts/project.prj", "/p/scripts/units/u.pas"), "units/u.pas");
  EXPECT_EQ(ExtractRelativePath("/p/scripts/project.prj", "/p/other/u.pas"), "../other/u.pas");
  // The base ends in a slash, so all of it is folder and two levels lead up to /p. In the next
  // case x has no slash after it and counts as a file in /p/a.
  EXPECT_EQ(ExtractRelativePath("/p/a/b/", "/p/u.pas"), "../../u.pas");
  EXPECT_EQ(ExtractRelativePath("/p/a/x", "/p/a/u.pas"), "u.pas");
}

}  // namespace
}  // namespace qw
