/*
 * Checks path handling from pure text work, such as wildcards, separators, unique names and
 * shortening, to routines that touch the disk or ask the user. The text tests need no files. The
 * disk tests build their own temporary folder first and then query it, while the dialog test
 * queues its answers before the calls that use them up.
 */
#include "runtime/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "base/Files.h"
#include "base/StringList.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"

namespace qw {
namespace {

TEST(RtUtilPaths, WildcardTable) {
  // Each row gives two expected results, one ignoring letter case and one respecting it. An empty
  // mask matches any text, "?" stands for exactly one character, and "*" may stand for none.
  struct {
    const char *Mask, *Text;
    bool Matches, MatchesCaseSensitive;
  } const Cases[] = {
      {"*.pas", "Unit1.PAS", true, false},
      {"*.pas", "Unit1.pas", true, true},
      {"a*b*", "axxbyy", true, true},
      {"a**b*", "axxbyy", true, true},
      {"*a*a", "a", false, false},
      {"abcd*cdef", "abcdef", false, false},  // the parts may not overlap
      {"abcd*cdef", "abcdcdef", true, true},
      {"ab?", "abc", true, true},
      {"ab?", "ab", false, false},
      {"ab?", "abcd", false, false},
      {"", "", true, true},
      {"", "anything", true, true},
      {"*", "", true, true},
      {"**", "whatever", true, true},
      {"a?c", "ABC", true, false},
      {"ABC", "abc", true, false},
      {"a*", "", false, false},
      {"*x", "x", true, true},
      {"*.*", "noext", false, false},  // a dot is an ordinary character here
      {"?*?", "ab", true, true},
      {"?*?", "a", false, false},
      {"*b?d*", "abcdbxd", true, true},  // the first place that fits is taken
      {"a*b", "ab", true, true},
      {"*[ab]*", "x[ab]y", true, true},  // no character sets
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(CheckAgainstWildCard(C.Mask, C.Text), C.Matches) << C.Mask << " ~ " << C.Text;
    EXPECT_EQ(CheckAgainstWildCard_CaseSensitive(C.Mask, C.Text), C.MatchesCaseSensitive)
        << C.Mask << " ~ " << C.Text << " (case)";
  }
}

TEST(RtUtilPaths, MasksOfAnyLengthAndTexts) {
  AnsiString Mask, Text;
  // Builds the mask *p0*p1 up to *p39 and the text -p0-p1 up to -p39, so the parts must be found
  // in order, each after the one before.
  for (int I = 0; I < 40; ++I) {
    Mask += "*p" + std::to_string(I);
    Text += "-p" + std::to_string(I);
  }
  EXPECT_TRUE(CheckAgainstWildCard(Mask + "*", Text)) << "40 parts, more than the old limit of 20";
  // No q occurs in the text, so the added last part must make the whole match fail.
  EXPECT_FALSE(CheckAgainstWildCard(Mask + "*q", Text));
  const AnsiString Long = std::string(300, 'x') + "end";
  EXPECT_TRUE(CheckAgainstWildCard("x*END", Long)) << "texts longer than 255 characters are matched whole";
  // The text is one character short of the 260 the mask asks for. Cutting both sides to 255
  // characters would wrongly make them match.
  EXPECT_FALSE(CheckAgainstWildCard(std::string(260, '?'), std::string(259, 'x')));

  TWildCard W;
  W.SetMask("a**b*");
  // Parts are numbered from 1. Neighbouring stars count as one, and the star at the end leaves an
  // empty last part, so "a**b*" gives a, b and an empty part.
  ASSERT_EQ(W.PartCount(), 3);
  EXPECT_EQ(W.Part(1), "a");
  EXPECT_EQ(W.Part(2), "b");
  EXPECT_EQ(W.Part(3), "");
  W.SetMask("**");
  ASSERT_EQ(W.PartCount(), 1);
  EXPECT_EQ(W.Part(1), "");
}

TEST(RtUtilPaths, WildcardsFromSeveralThreads) {
  // All threads add to this one counter, so it has to be atomic.
  std::atomic<int> Wrong{0};
  std::vector<std::thread> Workers;
  for (int T = 0; T < 4; ++T)
    Workers.emplace_back([T, &Wrong] {
      const AnsiString Mask = "*." + std::to_string(T) + "*x";
      for (int I = 0; I < 5000; ++I) {
        if (!CheckAgainstWildCard(Mask, "name." + std::to_string(T) + "abcx")) ++Wrong;
        // For T = 0 the mask is "*.0*x" and the text "name.1abcx", which must not match. A mask
        // mixed up between threads would show here or in the line above.
        if (CheckAgainstWildCard(Mask, "name." + std::to_string(T + 1) + "abcx")) ++Wrong;
      }
    });
  for (auto& W : Workers) W.join();
  EXPECT_EQ(Wrong, 0);
}

TEST(RtUtilPaths, NamesAndPaths) {
  EXPECT_EQ(AddBackSlashToFrontAndBack(""), "/");
  EXPECT_EQ(AddBackSlashToFrontAndBack("/x/"), "/x/");
  EXPECT_EQ(AddBackSlashToFrontAndBack("x"), "/x/");
  EXPECT_EQ(AddBackSlashToFrontAndBack("/"), "/");
  // Only one separator is taken from each end, so doubled ones leave one behind.
  EXPECT_EQ(RemoveBackSlashFromFrontAndBack("//x//"), "/x/");
  EXPECT_EQ(GetFullFileName(""), "");
  EXPECT_EQ(GetFullFileName("/a/b/../c"), "/a/c");
  EXPECT_EQ(GetUnixFileName("a\\b\\c"), "a/b/c");
  EXPECT_EQ(GetWindowsFileName("a/b"), "a\\b");
  EXPECT_EQ(ToLongPath("/x/y"), "/x/y");
  EXPECT_TRUE(IsPathRelative("a/b"));
  EXPECT_TRUE(IsPathRelative(""));
  EXPECT_FALSE(IsPathRelative("/a"));
  EXPECT_TRUE(IsFullPathToFile("dir/a.txt"));
  EXPECT_FALSE(IsFullPathToFile("a.txt"));
  // The dot is replaced as well, so a whole file name loses its extension here; blanks stay.
  EXPECT_EQ(RemoveBadCharactersFromFileName("a\"b*c.d/e:f<g>h?i\\j|k l"), "a_b_c_d_e_f_g_h_i_j_k l");
  EXPECT_EQ(SupplyFileExt("a", "txt"), "a.txt");
  EXPECT_EQ(SupplyFileExt("a", ".txt"), "a.txt");
  EXPECT_EQ(SupplyFileExt("a.pas", "txt"), "a.pas");
  // The dot belongs to the folder, so the name has no extension yet and gets one.
  EXPECT_EQ(SupplyFileExt("dir.x/a", "txt"), "dir.x/a.txt");
}

TEST(RtUtilPaths, UniqueNames) {
  TStringList Sorted;
  Sorted.SetSorted(true);
  Sorted.Add("x.txt");
  Sorted.Add("X_1.TXT");
  // Names are compared without regard to letter case: X_1.TXT already takes x_1.txt, so the
  // counter moves on to 2.
  EXPECT_EQ(GetNextUniqueFileName("x.txt", &Sorted), "x_2.txt");
  EXPECT_EQ(GetNextUniqueFileName("y.txt", &Sorted), "y.txt");
  EXPECT_EQ(GetNextUniqueFileName("x", &Sorted), "x");
  // The counter goes before the name's extension, never into a folder's name.
  Sorted.Add("dir.v1\\x");
  Sorted.Add("dir.v1/x");
  EXPECT_EQ(GetNextUniqueFileName("dir.v1\\x", &Sorted), "dir.v1\\x_1");
  EXPECT_EQ(GetNextUniqueFileName("dir.v1/x", &Sorted), "dir.v1/x_1");
  TStringList Names;
  Names.Add("Net");
  // With true the new name is also added to the list. That is why the next call arrives at Net_2,
  // and why the count is 2: false only returns the name.
  EXPECT_EQ(GetNextUniqueString(&Names, "Net", true), "Net_1");
  EXPECT_EQ(GetNextUniqueString(&Names, "Net", false), "Net_2");
  EXPECT_EQ(Names.Count(), 2);
}

TEST(RtUtilPaths, MinimizePathShortensFolderByFolder) {
  // Each character counts as one unit, so the width limits below are plain text lengths.
  auto Width = [](std::string_view S) { return Integer(S.size()); };
  const std::string_view Windows = "C:\\Program Files\\Vendor\\App\\file.txt";
  const char* const Steps[] = {"C:\\Program Files\\Vendor\\App\\file.txt",
                               "C:\\...\\Vendor\\App\\file.txt",
                               "C:\\...\\App\\file.txt",
                               "C:\\...\\file.txt",
                               "...\\file.txt",
                               "file.txt"};
  // The limit is the exact length of each step, so the longest form that still fits must come
  // back. The first folders after the root give way first, and the file name is the last to
  // remain.
  for (const char* Step : Steps) EXPECT_EQ(MinimizePath(Windows, Width, Integer(std::strlen(Step))), Step);
  EXPECT_EQ(MinimizePath(Windows, Width, 1), "file.txt") << "the name itself is never cut";
  // "/.../file.txt" has 13 characters, and keeping projects would take 22. A limit of 18 therefore
  // gives the short form, and the next line allows exactly 22.
  EXPECT_EQ(MinimizePath("/home/user/projects/file.txt", Width, 18), "/.../file.txt");
  EXPECT_EQ(MinimizePath("/home/user/projects/file.txt", Width, 22), "/.../projects/file.txt");
  EXPECT_EQ(MinimizePath("/file.txt", Width, 2), "/file.txt") << "nothing before the only delimiter";
  EXPECT_EQ(MinimizePath("file.txt", Width, 2), "file.txt");

  TBitmap Bitmap;
  Bitmap.SetSize(10, 10);
  TCanvas* Canvas = Bitmap.Canvas();
  const AnsiString Path = "/home/user/projects/board/file.txt";
  const Integer Full = Canvas->TextWidth(Path);
  EXPECT_EQ(MinimizePath(Path, Canvas, Full), Path);
  // One unit less than the full width is enough to force the first step, which replaces home.
  const AnsiString Short = MinimizePath(Path, Canvas, Full - 1);
  EXPECT_EQ(Short, "/.../user/projects/board/file.txt") << "measured in the canvas's font";
  EXPECT_LE(Canvas->TextWidth(Short), Full - 1);
}

TEST(RtUtilPaths, FilesOnDisk) {
  test::TTempFolder Temp;
  const AnsiString Dir = Temp.Path("Sub Dir");
  // Creates the missing levels in between too, which the files written below rely on.
  ASSERT_TRUE(FindOrCreateFolder(Dir + "/Deeper/Deepest"));
  EXPECT_FALSE(FindOrCreateFolder(""));
  // Tabs, line ends and a final 0x1A character still count as text.
  std::ofstream(Dir + "/Deeper/MixedCase.TXT") << "text\tline\r\n\x1A";
  // The length of 5 keeps the zero byte in the data, and that byte makes the file non-textual.
  std::ofstream(Dir + "/binary.bin") << std::string("ab\0cd", 5);
  std::ofstream(Dir + "/storage.doc", std::ios::binary) << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" << std::string(100, '\0');

  // The names on disk replace the given spelling level by level, folders included.
  EXPECT_EQ(GetLongFileNameThatExists(Dir + "/deeper/mixedcase.txt"), Dir + "/Deeper/MixedCase.TXT");
  EXPECT_EQ(GetLongFileNameThatExists(Temp.Path("sub dir/DEEPER/")), Dir + "/Deeper/");
  // When a folder on the way does not exist, the path comes back as it was given.
  EXPECT_EQ(GetLongFileNameThatExists(Dir + "/missing/mixedcase.txt"), Dir + "/missing/mixedcase.txt");
  // The ".." stays in the answer: only the spelling is corrected, and the path is not resolved.
  EXPECT_EQ(GetLongFileNameThatExists(Dir + "/Deeper/../deeper/mixedcase.txt"),
            Dir + "/Deeper/../Deeper/MixedCase.TXT");

  EXPECT_TRUE(FileIsTextual(Dir + "/Deeper/MixedCase.TXT"));
  EXPECT_FALSE(FileIsTextual(Dir + "/binary.bin"));
  EXPECT_FALSE(FileIsTextual(Dir + "/none.txt"));
  EXPECT_TRUE(IsFullPathToExistingStructuredStorage(Dir + "/storage.doc"));
  EXPECT_FALSE(IsFullPathToExistingStructuredStorage(Dir + "/binary.bin"));
  EXPECT_TRUE(IsFullPathToExistingFile(Dir + "/binary.bin"));
  EXPECT_FALSE(IsFullPathToExistingFile(Dir + "/Deeper"));
  EXPECT_EQ(GetFileSizeByName(Dir + "/binary.bin"), 5);
  // A missing file has size 0 and raises no error.
  EXPECT_EQ(GetFileSizeByName(Dir + "/none.bin"), 0);
}

TEST(RtUtilPaths, SingleExistingFileNameAsksTheOpenDialog) {
  test::TTempFolder Temp;
  const AnsiString File = Temp.Path("chosen.pas");
  std::ofstream(File) << "begin end.";
  TDialogAnswer Chosen;
  Chosen.Text = File;
  // The script answers the dialogs in order, first with the file and then with a cancel, so the
  // two calls below must keep this order.
  TDialogScript Script{Chosen};
  Script.Answer(mrCancel);

  AnsiString Name = "before";
  EXPECT_TRUE(GetSingleExistingFileName("Pick a script", "", Name));
  EXPECT_EQ(Name, File);
  EXPECT_FALSE(GetSingleExistingFileName("Again", "Scripts|*.pas", Name));
  EXPECT_EQ(Name, "") << "a cancelled dialog leaves no name behind";
  // Both calls must have reached the dialog; a routine that returned early would leave fewer
  // requests.
  ASSERT_EQ(Script.Requests().size(), 2u);
  EXPECT_EQ(Script.Requests()[0].Kind, dkOpen);
  EXPECT_EQ(Script.Requests()[0].Caption, "Pick a script");
}

TEST(RtUtilPaths, Attributes) {
  test::TTempFolder Temp;
  const AnsiString File = Temp.Path("a.txt");
  std::ofstream(File) << "x";
  // Each flag starts as the opposite of what is expected, so a call that leaves one unwritten is
  // noticed.
  bool R = true, A = false, S = true, H = true;
  ASSERT_TRUE(GetFileAttributes(File, R, A, S, H));
  EXPECT_FALSE(R);
  EXPECT_TRUE(A);
  EXPECT_FALSE(S);
  EXPECT_FALSE(H);
  EXPECT_FALSE(GetFileAttributes(Temp.Path("none"), R, A, S, H));
  EXPECT_FALSE(DocumentIsReadOnly(File));

  // The result tells whether something changed, not whether the file now has the attribute, so
  // repeating the call returns false.
  EXPECT_TRUE(SetFileReadOnly(File, true));
  EXPECT_TRUE(DocumentIsReadOnly(File));
  EXPECT_FALSE(SetFileReadOnly(File, true)) << "already read-only: nothing changes";
  EXPECT_FALSE(SetFileAttributes(File, true, true, false, false)) << "nothing to change";
  // The flags follow the order of GetFileAttributes: read-only, archive, system, hidden. Only the
  // last differs from the file's state, and that request cannot be met.
  EXPECT_FALSE(SetFileAttributes(File, true, true, false, true)) << "a name cannot be made hidden here";
  EXPECT_TRUE(SetFileReadOnly(File, false));
  EXPECT_FALSE(DocumentIsReadOnly(File));
  EXPECT_FALSE(SetFileReadOnly(Temp.Path("none"), true));
}

}  // namespace
}  // namespace qw
