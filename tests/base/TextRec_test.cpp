/*
 * Runs Pascal-style text file calls on small temporary files and checks both the lines read and
 * the error state. Failures do not raise: they stay pending, later calls are skipped meanwhile,
 * and IOResult returns the code and clears it. A test therefore has to collect the result before
 * it goes on.
 */
#include "base/TextRec.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestSupport.h"

namespace qw {
namespace {

TEST(TextRec, ReadsLinesWithAnyLineBreak) {
  test::TTempFolder Temp;
  std::ofstream(Temp.Path("a.txt"), std::ios::binary) << "a\r\nb\rc\n\nd";
  TTextRec F;
  AssignFile(F, Temp.Path("a.txt"));
  Reset(F);
  ASSERT_EQ(IOResult(), 0);
  std::vector<AnsiString> Lines;
  AnsiString Line;
  while (!Eof(F)) {
    ReadLn(F, Line);
    Lines.push_back(Line);
  }
  CloseFile(F);
  // The empty string comes from the two LFs in a row, and the last line needs no break.
  EXPECT_EQ(Lines, (std::vector<AnsiString>{"a", "b", "c", "", "d"}));
  // Reset works again after CloseFile because the name stays assigned, and reading restarts at the
  // first line.
  Reset(F);
  ReadLn(F, Line);
  AnsiString Rest;
  ReadToEnd(F, Rest);
  EXPECT_EQ(Rest, "b\rc\n\nd");
  EXPECT_TRUE(Eof(F));
  EXPECT_EQ(IOResult(), 0);
}

TEST(TextRec, FailuresWaitInTheIOResultAndStopFurtherWork) {
  test::TTempFolder Temp;
  std::ofstream(Temp.Path("ok.txt")) << "x\n";
  TTextRec Missing, Good;
  AssignFile(Missing, Temp.Path("none.txt"));
  Reset(Missing);
  AssignFile(Good, Temp.Path("ok.txt"));
  Reset(Good);  // skipped: a failure is pending
  EXPECT_FALSE(Good.Open);
  EXPECT_EQ(IOResult(), ioFileNotFound);
  EXPECT_EQ(IOResult(), 0);

  AnsiString Line = "old";
  ReadLn(Good, Line);
  EXPECT_EQ(Line, "");
  EXPECT_EQ(IOResult(), ioFileNotOpen);
  Reset(Good);
  EXPECT_TRUE(Good.Open);
  EXPECT_FALSE(Eof(Good));
  ReadLn(Good, Line);
  EXPECT_EQ(Line, "x");
  EXPECT_TRUE(Eof(Good));
  EXPECT_EQ(IOResult(), 0);
  // Left open: the record closes its file when it goes.
}

}  // namespace
}  // namespace qw
