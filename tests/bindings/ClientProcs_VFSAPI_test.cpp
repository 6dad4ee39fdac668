/*
 * Runs small scripts against two sets of host procedures bound to fakes, and checks both what the
 * scripts get back and what the host was sent. The fixture binds one lookup for both sets before
 * each test and unbinds it afterwards. A script call then passes through the binding into a fake,
 * which may log itself in a shared list, change the shared thumbnail size or forward to a local
 * file system. Procedures without a fake are looked up in that local file system. Because the log
 * and the size outlive a test, the fixture resets them before it binds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "base/Files.h"
#include "bindings/DeclaredBinding.h"
#include "platform/Geometry.h"
#include "support/LocalFileSystem.h"
#include "support/TestSupport.h"

namespace qw {

namespace {

using test::HostBindingTest;

// What the host procedures of these tests received.
std::vector<std::string>& Calls() {
  static std::vector<std::string> C;
  return C;
}
// Stands for the host's own copy of the size; tests compare against it directly, so SetUp must put
// 96 by 72 back.
TSize ThumbnailSize{96, 72};

// A host with a search over three names, recorded file procedures and a thumbnail size.
struct THost {
  // Uses the record's Attr as the search position, so the search keeps no state outside the
  // record. From Attr 0 it gives a.txt with size 10 and leaves Attr 1; from Attr 2 it gives c.txt
  // with size 30 and leaves Attr 3.
  static Integer Fill(TVFS_SearchRec* Rec) {
    static const char* const Names[] = {"a.txt", "b.txt", "c.txt"};
    const Integer I = Rec->Attr;
    // At the end the record stays untouched and 18 is returned, so a further call returns 18
    // again.
    if (I >= 3) return 18;
    Rec->Name = Names[I];
    Rec->Size = 10 * (I + 1);
    Rec->Attr = I + 1;
    return 0;
  }
  static Integer FindFirst(const AnsiChar* Path, Integer, TVFS_SearchRec* Rec) {
    Calls().push_back(std::string("FindFirst ") + Path);
    // The search must start at position 0 whatever the caller left in Attr, since Fill indexes
    // Names with it.
    Rec->Attr = 0;
    return Fill(Rec);
  }
  // Not logged, so expected call lists show only the start and the close of a search.
  static Integer FindNext(TVFS_SearchRec* Rec) { return Fill(Rec); }
  static void FindClose(TVFS_SearchRec*) { Calls().push_back("FindClose"); }
  static Boolean DeleteFile(const AnsiChar* Name, Boolean Recycle) {
    Calls().push_back(std::string("DeleteFile ") + Name + (Recycle ? " recycle" : ""));
    return true;
  }
  static void CreateFile(const AnsiChar* A, const AnsiChar* B, const AnsiChar* C) {
    Calls().push_back(std::string("CreateFile ") + A + "|" + B + "|" + C);
  }
  static void GetThumbnail(TSize* S) { *S = ThumbnailSize; }
  static void SetThumbnail(Integer W, Integer H) { ThumbnailSize = {W, H}; }
  static void PCharFromFile(AnsiChar* P, Integer Size, const AnsiChar* Name, const AnsiChar*) {
    const std::string Text = std::string("text of ") + Name;
    // At most Size bytes are written, the terminating zero included: a Size of 5 leaves "text".
    std::snprintf(P, size_t(Size), "%s", Text.c_str());
  }
  static Cardinal StreamCreate(const AnsiChar* Name, Integer Mode) {
    // Only the file name is logged, without its folder, because the tests work in a temporary
    // folder whose path can't be written into an expected list. The stream itself is opened with
    // the full name.
    Calls().push_back("StreamCreate " + std::string(ExtractFileName(Name)) + " " + std::to_string(Mode));
    return test::local_vfs::StreamCreate(Name, Mode);
  }
  static void* Lookup(const char* Name) {
    static const std::map<std::string_view, void*> Procs = {
        {"VFSAPI_VFS_StreamCreate", reinterpret_cast<void*>(&StreamCreate)},
        {"VFSAPI_VFS_FindFirst", reinterpret_cast<void*>(&FindFirst)},
        {"VFSAPI_VFS_FindNext", reinterpret_cast<void*>(&FindNext)},
        {"VFSAPI_VFS_FindClose", reinterpret_cast<void*>(&FindClose)},
        {"VFSAPI_VFS_DeleteFile", reinterpret_cast<void*>(&DeleteFile)},
        {"VFSAPI_VFSCreateFile", reinterpret_cast<void*>(&CreateFile)},
        {"ClientAPI_GetFavoritesThumbnailSize", reinterpret_cast<void*>(&GetThumbnail)},
        {"ClientAPI_SetFavoritesThumbnailSize", reinterpret_cast<void*>(&SetThumbnail)},
        {"ClientAPI_GetPCharFromFile", reinterpret_cast<void*>(&PCharFromFile)},
    };
    // The keys are views of string literals, so they stay valid as long as the static map. The
    // search compares text, not pointers.
    auto It = Procs.find(Name);
    return It == Procs.end() ? test::local_vfs::Lookup(Name) : It->second;
  }
};

class HostProcs : public HostBindingTest {
protected:
  // The base fixture comes first, then the two units are registered, and the shared state is reset
  // before a script can reach the host.
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_ClientProcs_imp();
    Initialize_VFSAPI_imp();
    Calls().clear();
    ThumbnailSize = {96, 72};
    VFSAPI::BindVfsApiProcedures(&THost::Lookup);
    ClientProcs::BindClientApiProcedures(&THost::Lookup);
  }
  // Unbinds before the base fixture is torn down, so no later test finds these fakes still bound.
  // A test may already have unbound the file procedures itself.
  void TearDown() override {
    VFSAPI::BindVfsApiProcedures(nullptr);
    ClientProcs::BindClientApiProcedures(nullptr);
    HostBindingTest::TearDown();
  }
};

TEST(ClientProcs_VFSAPI_imp, TablesHaveTheRoutinesAndConstants) {
  struct TCase {
    const bind::TDeclaredUnit& Declared;
    const bind::TUnit& Own;
    size_t Routines, Constants;
  };
  const TCase Cases[] = {
      // 139 routines and 6 constants: the update source is not for scripts to set.
      {ClientProcs_Declared(), ClientProcs_imp(), 138, 6},
      // 73 routines but the three attribute routines, whose records have the host's own layout.
      {VFSAPI_Declared(), VFSAPI_imp(), 70, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Own.Name);
    const bind::TTotals Own = bind::CountEntries(C.Own);
    size_t Generated = 0;
    // Adds 1 for each declared entry of the Routine kind and 0 for others. The checks use the sum
    // of both tables, so moving a routine from one to the other keeps the total, while listing it
    // in both raises it.
    for (const bind::TEntry& E : C.Declared.Routines) Generated += E.Kind == bind::TKind::Routine;
    EXPECT_EQ(Generated + Own[size_t(bind::TKind::Routine)], C.Routines);
    EXPECT_EQ(bind::CountDeclared(C.Declared).Constants + Own[size_t(bind::TKind::Constant)], C.Constants);
  }
}

TEST_F(HostProcs, SearchRecordsHaveTheirOwnWrapperAndReleaseTheSearch) {
  // The loop body runs for the three codes of 0, and the fourth result, 18, ends it and is
  // appended last.
  EXPECT_EQ(Run("var R, S, Code;\nbegin\n  R := TVFS_SearchRec;\n  Code := VFS_FindFirst('\\Docs\\*.txt', 0, R);\n"
                "  while Code = 0 do\n  begin\n    S := S + R.Name + ':' + IntToStr(R.Size) + ' ';\n"
                "    Code := VFS_FindNext(R);\n  end;\n  VFS_FindClose(R);\n  Result := S + IntToStr(Code);\nend"),
            "a.txt:10 b.txt:20 c.txt:30 18");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"FindFirst \\Docs\\*.txt", "FindClose"}));
  // Any other record, or none, is refused before the host sees it.
  struct TCase {
    const char* Call;
    const char* Error;
  };
  const TCase Refused[] = {
      {"VFS_FindNext(nil)", "!The search needs a TVFS_SearchRec, not nil"},
      {"VFS_FindNext(TViolationTypeDescription)", "!The record is not a TVFS_SearchRec"},
      {"VFS_FindNext(5)", "!Interface not supported"},
  };
  Initialize_RT_Workspace_imp();
  for (const TCase& C : Refused) EXPECT_EQ(Eval(C.Call), C.Error) << C.Call;
}

TEST_F(HostProcs, OptionalArgumentsTakeTheirDefaultsAndOtherCountsFail) {
  EXPECT_EQ(Eval("VFS_DeleteFile('a.txt')"), "True");
  EXPECT_EQ(Eval("VFS_DeleteFile('b.txt', True)"), "True");
  // The script never sets Result, hence the empty string. The omitted third argument reaches the
  // host as an empty string, which leaves the log entry ending in a bar.
  EXPECT_EQ(Run("begin\n  VFS_CreateFile('n.txt', 'Text');\n  VFS_CreateFile('m.txt', 'Text', 'notes');\nend"), "");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"DeleteFile a.txt", "DeleteFile b.txt recycle", "CreateFile n.txt|Text|",
                                               "CreateFile m.txt|Text|notes"}));
  // Only the first 22 characters are compared, so the rest of the message may change freely.
  EXPECT_EQ(Eval("VFS_DeleteFile('a', True, 3)").substr(0, 22), "!Wrong number of argum");
}

TEST_F(HostProcs, ScriptReadsAndWritesThroughTheVirtualFileSystem) {
  test::TTempFolder Dir;
  const std::string Path = Dir.Path("note.txt");
  // The first stream is freed before the file is opened again for reading. Asking for 100 bytes
  // gives the 9 that exist, and Buf holds just those.
  EXPECT_EQ(Run("var S, Buf, N;\nbegin\n  S := TVFS_Stream.Create('" + Path +
                "', $FFFF);\n"
                "  S.Write('hello vfs', 9);\n  S.Free;\n"
                "  S := TVFS_Stream.Create('" +
                Path +
                "', fmOpenRead);\n  N := S.Read(Buf, 100);\n  S.Free;\n"
                "  Result := Buf + ' ' + IntToStr(N) + ' ' + VFS_ExtractFileExt('" +
                Path +
                "') + ' ' + "
                "BoolToStr(VFS_FileExists('" +
                Path + "'), True);\nend"),
            "hello vfs 9 .txt True");
  EXPECT_EQ(test::ReadFileText(Path), "hello vfs");
}

TEST_F(HostProcs, FileVariablesReadAndWriteVirtualFiles) {
  Initialize_rtl_imp();
  test::TTempFolder Dir;
  const std::string Data = Dir.Path("data.bin"), Text = Dir.Path("notes.txt");
  // Records of one byte, written and read back through the host's streams.
  EXPECT_EQ(Run("var F, Buf, N, Bound;\nbegin\n  Bound := VFS_AssignFile(F, '" + Data +
                "');\n  Rewrite(F, 1);\n"
                "  VFS_BlockWrite(F, 'hello vfs', 9, N);\n  VFS_CloseFile(F);\n  VFS_Reset(F);\n"
                "  Result := BoolToStr(Bound, True) + ' ' + IntToStr(N) + ' ' + IntToStr(VFS_FileSize(F));\n"
                "  VFS_BlockRead(F, Buf, 100, N);\n  Result := Result + ' ' + Buf + ' ' + IntToStr(N) + ' ' + "
                "BoolToStr(VFS_Eof(F), True) + ' ' + IntToStr(VFS_FilePos(F));\n  VFS_CloseFile(F);\nend"),
            "True 9 9 hello vfs 9 True 9");
  EXPECT_EQ(test::ReadFileText(Data), "hello vfs");
  // A text file bound by VFS_Assign, with the engine's own file routines.
  EXPECT_EQ(
      Run("var T, S;\nbegin\n  VFS_Assign(T, '" + Text +
          "');\n  Rewrite(T);\n  Writeln(T, 'line one');\n"
          "  CloseFile(T);\n  Append(T);\n  Writeln(T, 'line two');\n  CloseFile(T);\n  Reset(T);\n"
          "  Readln(T, S);\n  Result := S;\n  Readln(T, S);\n  Result := Result + '|' + S;\n  CloseFile(T);\nend"),
      "line one|line two");
  EXPECT_EQ(test::ReadFileText(Text), "line one\nline two\n");
  // Assigning opens nothing; the five entries come from Rewrite (65535), VFS_Reset (2), Rewrite
  // (65535), Append (1) and Reset (0). The check stands before the next scripts because their
  // Rewrite would add entries.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"StreamCreate data.bin 65535", "StreamCreate data.bin 2",
                                               "StreamCreate notes.txt 65535", "StreamCreate notes.txt 1",
                                               "StreamCreate notes.txt 0"}));

  // Lengths are checked; a value that is not a file variable is refused.
  EXPECT_EQ(Run("var F, N;\nbegin\n  VFS_AssignFile(F, '" + Data +
                "');\n  Rewrite(F, 4);\n"
                "  VFS_BlockWrite(F, 'abc', 2, N);\nend"),
            "!VFS_BlockWrite: 2 records need 8 bytes, the buffer has 3");
  EXPECT_EQ(Run("var N;\nbegin\n  VFS_BlockRead(5, N, 1, N);\nend"), "!VFS_BlockRead needs a file variable");

  // Without the host's virtual files the variable stays unbound.
  VFSAPI::BindVfsApiProcedures(nullptr);
  // The error from VFS_Reset replaces the Result already set, so only the message is compared.
  EXPECT_EQ(Run("var F;\nbegin\n  Result := BoolToStr(VFS_AssignFile(F, '" + Data + "'), True);\n  VFS_Reset(F);\nend"),
            "!File not assigned");
}

TEST_F(HostProcs, RecordAdaptersAndBuffersOfTheClient) {
  // A new wrapper each call; a change reaches the host only when the record is passed back.
  EXPECT_EQ(Run("var A, B;\nbegin\n  A := ClientAPI_GetFavoritesThumbnailSize;\n  A.cx := 200;\n"
                "  B := ClientAPI_GetFavoritesThumbnailSize;\n  Result := IntToStr(A.cx) + ' ' + IntToStr(B.cx);\n"
                "  ClientAPI_SetFavoritesThumbnailSize(A);\n  ClientAPI_SetFavoritesThumbnailSize(nil);\nend"),
            "200 96");
  // The height 72 travels back unchanged inside A. The later call with nil must leave the host's
  // size alone, or this would not hold.
  EXPECT_EQ(ThumbnailSize, TSize(200, 72));
  // The host writes into the module's buffer; the script's string grants the room.
  EXPECT_EQ(Run("var P;\nbegin\n  P := StringOfChar(' ', 100);\n  GetPCharFromFile(P, 'x.txt', 'me');\n"
                "  Result := P;\nend"),
            "text of x.txt");
  // Four characters of room cut the same text to its first four.
  EXPECT_EQ(Run("var P;\nbegin\n  P := 'abcd';\n  GetPCharFromFile(P, 'x.txt', 'me');\n  Result := P;\nend"), "text");
  // The update source cannot be set from scripts.
  EXPECT_FALSE(IsRegisteredRoutine("ClientAPI_SetUpdatesInfo"));
}

}  // namespace

}  // namespace qw
