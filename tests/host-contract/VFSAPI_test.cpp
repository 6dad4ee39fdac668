/*
 * Checks the wrappers over the host's file-system procedures in two states: bound to the exports
 * defined here, and bound to nothing. The binding is process-wide and no fixture resets it, so a
 * test that depends on it binds first. The exports answer fixed values or texts built from their
 * arguments, which makes the wrappers' buffer handling and clean-up visible in the results.
 */
#include "host-contract/VFSAPI.h"

#include <gtest/gtest.h>

#include <set>

#include "host-contract/HostExports.h"
#include "host-contract/Startup.h"

// Virtual-file-system procedures that this test program exports, as a host would.
namespace {
int FindCloses = 0;
}  // namespace

QW_HOST_EXPORT qw::Integer VFSAPI_VFS_FindFirst(const qw::AnsiChar* Path, qw::Integer, qw::TVFS_SearchRec* Rec) {
  // Zero means found. For other names the record stays untouched and the answer is nonzero.
  if (std::string_view(Path) != "Found.pas") return 2;
  // The fraction .5 is exact in binary, so the test can compare for equality.
  Rec->Time = 45000.5;
  return 0;
}
QW_HOST_EXPORT void VFSAPI_VFS_FindClose(qw::TVFS_SearchRec* Rec) {
  ++FindCloses;
  Rec->Handle.Reset();
}
/// Answers much more than the buffer holds.
QW_HOST_EXPORT void VFSAPI_VFS_ChangeFileName(const qw::AnsiChar* FileName, const qw::AnsiChar* Name,
                                              qw::AnsiChar* Buffer, qw::Integer BufferSize) {
  // For "dir" and "x.pas" the buffer has 3 + 5 + 1 = 9 bytes: eight characters and the terminator,
  // which leaves "dir/x.pa".
  qw::AnswerInBuffer(std::string(FileName) + "/" + Name + std::string(100, '!'), Buffer, BufferSize);
}
/// Reads the drive name it is given and answers a new one.
QW_HOST_EXPORT qw::Boolean VFSAPI_VFS_MapVirtualDrive(const qw::AnsiChar*, const qw::AnsiChar* Proposed,
                                                      qw::AnsiChar* DriveName, qw::Integer BufferSize) {
  // DriveName is both input and output, so the answer is built in a separate string before the
  // buffer is overwritten.
  std::string Answer = std::string(DriveName) + "->" + Proposed;
  qw::AnswerInBuffer(Answer, DriveName, BufferSize);
  return true;
}
QW_HOST_EXPORT void VFSAPI_VFS_ProcessPath(const qw::AnsiChar*, qw::AnsiChar* Drive, qw::AnsiChar* Dir,
                                           qw::AnsiChar* File, qw::Integer BufferSize) {
  // One size applies to all three buffers, so they must be equally large.
  qw::AnswerInBuffer("D:", Drive, BufferSize);
  qw::AnswerInBuffer("\\Dir\\", Dir, BufferSize);
  qw::AnswerInBuffer("F.pas", File, BufferSize);
}

namespace qw {

using namespace VFSAPI;

namespace {

TEST(VFSAPI, TheTableNames79DistinctProcedures) {
  auto Names = VfsApiProcedureNames();
  ASSERT_EQ(Names.size(), 79u);
  // The set drops duplicates, so it reaches 79 only if no name occurs twice.
  std::set<std::string_view> Seen(Names.begin(), Names.end());
  EXPECT_EQ(Seen.size(), 79u);
  for (const char* N : Names) EXPECT_TRUE(std::string_view(N).starts_with("VFSAPI_")) << N;
}

TEST(VFSAPI, WithoutHostProceduresEveryWrapperAnswersItsDefault) {
  BindVfsApiProcedures(nullptr);
  EXPECT_EQ(VfsApiBoundCount(), 0);
  AnsiString Drive = "X:";
  EXPECT_FALSE(VFS_MapVirtualDrive("/p", "Y:", Drive));
  EXPECT_EQ(Drive, "X:") << "name unchanged";
  EXPECT_EQ(VFS_GetMappedDriveCount(), 0);
  EXPECT_EQ(VFS_GetMappedDriveName(0), "");
  EXPECT_EQ(VFS_RenameVirtualDrive("a", "b"), "");
  int Record = 0;
  EXPECT_FALSE(VFS_AssignFile(&Record, "f"));
  EXPECT_EQ(VFS_FilePos(&Record), 0);
  EXPECT_EQ(VFS_FileSize(&Record), -1);
  EXPECT_FALSE(VFS_Eof(&Record));
  EXPECT_EQ(VFS_IOResult(), 0);
  // Starts at a value no default would give, so the zero below proves that the wrapper wrote it.
  Integer Moved = 99;
  char Buf[4];
  VFS_BlockRead(&Record, Buf, 4, Moved);
  EXPECT_EQ(Moved, 0);
  // The loop takes plain function pointers, so the listed wrappers must share exactly one
  // signature.
  for (auto Test : {&VFS_CreateDir, &VFS_DirectoryExists, &VFS_IsValidPath, &VFS_FileExists, &VFS_IsVFSFileName,
                    &VFS_IsNullAddress, &VFS_CreateStorageDevice})
    EXPECT_FALSE(Test("/tmp"));
  EXPECT_FALSE(VFS_DeleteFile("/tmp/x"));
  EXPECT_EQ(VFS_FileSizeByName("/tmp/x"), -1);
  for (auto Path : {&VFS_ExtractFileDir, &VFS_ExtractFilePath, &VFS_ExtractFileDrive, &VFS_ExtractFileOffset,
                    &VFS_ExtractFileExt, &VFS_ExtractFileName, &VFS_GetFullPathForFile, &VFS_GetFullPathDisplay,
                    &VFS_PreviousFolder, &VFS_ResolveShortCut, &VFS_GetFileEditorName})
    EXPECT_EQ(Path("/a/b.pas"), "");
  AnsiString D = "d", P = "p", F = "f";
  VFS_ProcessPath("/a", D, P, F);
  EXPECT_EQ(D + P + F, "dpf") << "the three parts unchanged";
  AnsiString Target = "t", Offset = "o";
  EXPECT_FALSE(VFS_GetShortcutInfo("s", Target, Offset));
  Boolean Cancelled = false, Confirm = true;
  EXPECT_EQ(VFS_CopyFileEx("a", "b", Cancelled, Confirm, false), "");
  TVFS_SearchRec Rec;
  // The default has to be nonzero, because zero would tell the caller that a record was filled.
  EXPECT_EQ(VFS_FindFirst("*", 63, Rec), -1);
  EXPECT_EQ(VFS_FindNext(Rec), -1);
}

TEST(VFSAPI, StreamWithoutTheHostHasNoHandle) {
  BindVfsApiProcedures(nullptr);
  TVFS_Stream S("vfs://a.pas", 0);
  char Buf[8] = {};
  EXPECT_EQ(S.Handle(), 0u);
  EXPECT_EQ(S.Read(Buf, 8), -1);
  EXPECT_EQ(S.Write(Buf, 8), -1);
  EXPECT_EQ(S.Seek(0, soEnd), -1);
}

TEST(VFSAPI, FileAgeClosesTheSearchWhetherFoundOrNot) {
  BindVfsApiProcedures(&GetHostProcAddress);
  FindCloses = 0;
  EXPECT_EQ(VFS_FileAge("Found.pas"), 45000.5);
  EXPECT_EQ(VFS_FileAge("Missing.pas"), 0.0);
  // One close for the file that was found and one for the search that failed.
  EXPECT_EQ(FindCloses, 2);
}

TEST(VFSAPI, TextsGoBothWaysWithinTheirBuffers) {
  BindVfsApiProcedures(&GetHostProcAddress);
  // The buffer holds the two names and one byte more: the host's extra text is cut.
  EXPECT_EQ(VFS_ChangeFileName("dir", "x.pas"), "dir/x.pa");
  AnsiString Drive = "Old";
  EXPECT_TRUE(VFS_MapVirtualDrive("/p", "New", Drive));
  // The old name reached the host in the buffer and the new one came back in it.
  EXPECT_EQ(Drive, "Old->New");
  AnsiString D, P, F;
  VFS_ProcessPath("D:\\Dir\\F.pas", D, P, F);
  EXPECT_EQ(D + "|" + P + "|" + F, "D:|\\Dir\\|F.pas");
}

TEST(VFSAPI, AfterUnloadBeganEveryWrapperAnswersItsDefault) {
  BindVfsApiProcedures(&GetHostProcAddress);
  EXPECT_GT(VfsApiBoundCount(), 0);
  Finalize_VFSAPI();
  EXPECT_EQ(VfsApiBoundCount(), 0);
  // The same call answers 45000.5 while the exports are bound, so this zero comes from the
  // unbinding.
  EXPECT_EQ(VFS_FileAge("Found.pas"), 0.0);
  EXPECT_EQ(VFS_ChangeFileName("dir", "x.pas"), "");
}

TEST(VFSAPI, PathHelpersOfTheModule) {
  // An empty path stays empty, since a separator alone would turn it into the root. A path that
  // already ends in one gets no second.
  struct {
    const char* Path;
    const char* Expected;
  } const Cases[] = {{"", ""}, {"C:\\Dir", "C:\\Dir\\"}, {"C:\\Dir\\", "C:\\Dir\\"}, {"\\", "\\"}};
  for (const auto& C : Cases) EXPECT_EQ(VFS_AddPathSeparator(C.Path), C.Expected) << C.Path;
  // Only a dot after the last separator starts an extension: "b" in Dir.v1 gains ".dfm" and the
  // folder keeps its ".v1". An empty new extension removes the old one.
  EXPECT_EQ(VFS_ChangeFileExt("a/b.pas", ".dfm"), "a/b.dfm");
  EXPECT_EQ(VFS_ChangeFileExt("C:\\Dir.v1\\b", ".dfm"), "C:\\Dir.v1\\b.dfm") << "a folder's dot is no extension";
  EXPECT_EQ(VFS_ChangeFileExt("C:\\Dir.v1\\b.pas", ""), "C:\\Dir.v1\\b");
}

}  // namespace
}  // namespace qw
