/*
 * Tests which open and share modes can hold one file at the same time, through raw handles, file
 * streams and a second process. A refusal shows as a negative handle with errno set, or as an
 * exception from TFileStream. Handles are closed before the next step that needs the file free,
 * because one left open would change the result of later opens.
 */
#include "base/FileHandles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "base/Process.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

namespace qw {
namespace {

using test::TTempFolder;

// Gives an empty string for an empty file and also for one that cannot be opened.
std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// One pair of modes for the same file: First is opened and kept while Second is tried. SecondOpens
// says whether both may be open together, and Why labels the row in a failure message.
struct TShareCase {
  Cardinal First, Second;
  bool SecondOpens;
  const char* Why;
};

constexpr Cardinal R = fmOpenRead, W = fmOpenWrite, RW = fmOpenReadWrite;

// The check works in both directions: a pair is allowed only if neither handle denies what the
// other does. With W | fmShareDenyRead held first, a second writer gets in but a reader does not.
constexpr TShareCase ShareCases[] = {
    {R | fmShareDenyNone, R | fmShareDenyNone, true, "readers that allow everything"},
    {R | fmShareDenyNone, W | fmShareDenyNone, true, "a writer beside a permissive reader"},
    {W | fmShareDenyNone, W | fmShareDenyNone, true, "two writers that allow each other"},
    {R | fmShareDenyWrite, R | fmShareDenyWrite, true, "readers that deny writing"},
    {R | fmShareDenyWrite, W | fmShareDenyNone, false, "the first denies writing"},
    {R | fmShareDenyWrite, RW | fmShareDenyNone, false, "read-write is writing too"},
    {RW | fmShareDenyNone, R | fmShareDenyWrite, false, "the second denies what the first does"},
    {R | fmShareExclusive, R | fmShareDenyNone, false, "exclusive keeps everyone out"},
    {R | fmShareDenyNone, R | fmShareExclusive, false, "exclusive cannot join a reader"},
    {W | fmShareDenyRead, R | fmShareDenyNone, false, "the first denies reading"},
    {W | fmShareDenyRead, W | fmShareDenyNone, true, "denying reading allows writing"},
    {R | fmShareDenyNone, W | fmShareDenyRead, false, "the second denies the first's reading"},
    {R | fmShareCompat, R | fmShareDenyNone, false, "compatibility mode is exclusive"},
};

TEST(FileHandles, ShareModesBetweenTwoHandles) {
  TTempFolder T;
  const std::string F = T.Path("shared.dat");
  // The unnamed stream is destroyed at the end of this statement, so the data is written and the
  // file closed before the first FileOpen.
  std::ofstream(F) << "data";
  for (const TShareCase& C : ShareCases) {
    SCOPED_TRACE(C.Why);
    const int A = FileOpen(F, C.First);
    ASSERT_GE(A, 0);
    const int B = FileOpen(F, C.Second);
    EXPECT_EQ(B >= 0, C.SecondOpens);
    if (B < 0) {
      // EBUSY tells a share conflict from other reasons for a failed open, such as a missing file.
      EXPECT_EQ(errno, EBUSY);
    }
    // In the refused rows B is negative, so FileClose has to accept the result of a failed open.
    FileClose(B);
    FileClose(A);
    // With the first handle closed the second always opens.
    const int Again = FileOpen(F, C.Second);
    EXPECT_GE(Again, 0);
    FileClose(Again);
  }
}

TEST(FileHandles, FileStreamsHonourShareModes) {
  TTempFolder T;
  const std::string F = T.Path("stream.dat");
  {
    // Until this block ends and closes Writer, fmCreate holds the file exclusively, even against a
    // reader that denies nothing.
    TFileStream Writer(F, fmCreate);
    Writer.WriteBuffer("abc", 3);
    EXPECT_THROW(TFileStream(F, fmOpenRead | fmShareDenyNone), EFOpenError);
  }
  // Held by pointer so that it can be closed before Second. After the reset a single reader that
  // denies writing is left, and it alone must still keep a writer out.
  auto Reader = std::make_unique<TFileStream>(F, fmOpenRead | fmShareDenyWrite);
  TFileStream Second(F, fmOpenRead | fmShareDenyWrite);
  try {
    TFileStream Refused(F, fmOpenReadWrite | fmShareDenyNone);
    ADD_FAILURE() << "opened for writing while readers deny it";
  } catch (const EFOpenError& E) {
    EXPECT_NE(E.Message.find("Cannot open file \"" + F + "\""), std::string::npos) << E.Message;
  }
  Reader.reset();
  EXPECT_THROW(TFileStream(F, fmOpenWrite | fmShareDenyNone), EFOpenError);  // Second still denies
}

TEST(FileHandles, RefusedCreateLeavesTheFileAlone) {
  TTempFolder T;
  const std::string F = T.Path("doc.txt");
  std::ofstream(F) << "precious";
  // Creating a file empties it, so the share check has to come before the truncation. The content
  // check below would catch the opposite order even if the call still reported failure.
  const int Reader = FileOpen(F, fmOpenRead | fmShareDenyWrite);
  ASSERT_GE(Reader, 0);
  EXPECT_LT(FileCreate(F), 0);
  EXPECT_THROW(TFileStream(F, fmCreate), EFCreateError);
  EXPECT_EQ(ReadText(F), "precious");
  FileClose(Reader);

  const int Created = FileCreate(F);
  ASSERT_GE(Created, 0);
  EXPECT_EQ(ReadText(F), "");                               // emptied once nobody objects
  EXPECT_LT(FileOpen(F, fmOpenRead | fmShareDenyNone), 0);  // and held exclusively
  EXPECT_EQ(FileWrite(Created, "new", 3), 3);
  EXPECT_EQ(FileSeek(Created, 0, 0), 0);
  char Buf[8] = {};
  // Asking for 8 bytes returns the 3 that exist. Buf starts zeroed, so the text is terminated for
  // the comparison.
  EXPECT_EQ(FileRead(Created, Buf, 8), 3);
  EXPECT_STREQ(Buf, "new");
  // Origin 2 counts from the end, so the returned position is the file's size; origin 0 above went
  // back to the start before reading.
  EXPECT_EQ(FileSeek(Created, 0, 2), 3);
  FileClose(Created);
}

TEST(FileHandles, ExclusiveCreateNewFailsWhenTheFileExists) {
  TTempFolder T;
  const std::string F = T.Path("lock");
  const int First = FileCreateNew(F);
  ASSERT_GE(First, 0);
  // The name's existence decides here, not an open handle: the error is EEXIST both while First is
  // open and after it is closed, where a share conflict would give EBUSY.
  EXPECT_LT(FileCreateNew(F), 0);
  EXPECT_EQ(errno, EEXIST);
  FileClose(First);
  EXPECT_LT(FileCreateNew(F), 0);  // closing does not remove it
  EXPECT_EQ(errno, EEXIST);
  EXPECT_LT(FileOpen(T.Path("missing"), fmOpenRead), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_LT(FileOpen(T.Path(), fmOpenRead), 0);  // folders are not files
}

TEST(FileHandles, ShareModesHoldBetweenProcesses) {
  TTempFolder T;
  const std::string F = T.Path("shared.dat");
  std::ofstream(F) << "data";
  // Starts the helper program, which opens F with the mode passed as a decimal number and reports
  // the result on its output. Its input is redirected so that the test can decide when it lets go
  // of the file.
  auto StartChild = [&](Cardinal Mode) {
    TProcessStartInfo Info;
    Info.Arguments = {test::ChildProgram(), "open", F, std::to_string(Mode)};
    Info.CaptureOutput = true;
    Info.RedirectInput = true;
    return std::make_unique<TProcess>(Info);
  };

  // The child holds the file for reading and denies writing.
  auto Holder = StartChild(fmOpenRead | fmShareDenyWrite);
  // Without waiting for this report, the opens below could run before the child holds the file and
  // would then succeed.
  ASSERT_TRUE(Holder->WaitForOutput("ok\n", 20000)) << Holder->Output();
  EXPECT_LT(FileOpen(F, fmOpenWrite | fmShareDenyNone), 0);
  EXPECT_EQ(errno, EBUSY);
  EXPECT_LT(FileCreate(F), 0);
  EXPECT_EQ(ReadText(F), "data");
  const int Reader = FileOpen(F, fmOpenRead | fmShareDenyNone);
  EXPECT_GE(Reader, 0);
  FileClose(Reader);
  Holder->CloseInput();  // the child lets go
  // The child must be gone before the exclusive open below, since its read handle would still
  // cause a refusal.
  ASSERT_TRUE(Holder->WaitFor(20000));
  EXPECT_EQ(Holder->ExitCode(), 0);
  const int Writer = FileOpen(F, fmOpenWrite | fmShareExclusive);
  ASSERT_GE(Writer, 0);

  // Now we hold it exclusively and the child is refused.
  auto Refused = StartChild(fmOpenRead | fmShareDenyNone);
  // A refused child ends without waiting for its input to close, so no CloseInput is needed here.
  ASSERT_TRUE(Refused->WaitFor(20000));
  EXPECT_EQ(Refused->Output(), "busy\n");
  EXPECT_EQ(Refused->ExitCode(), 1);
  FileClose(Writer);
}

}  // namespace
}  // namespace qw
