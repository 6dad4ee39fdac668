/*
 * Drives the script built-ins by name through the runner registry and checks results, changed
 * variables, bytes on disk and raised exceptions. Pure functions and routines that edit a variable
 * run from tables. Memory and file routines run as sequences, because each call depends on the
 * block number or file object an earlier call left in a Variant passed by reference. The shared
 * fixture starts the registries before each test and frees the script blocks afterwards, so no
 * test relies on another's state. The last tests reach the routines by late binding and look up
 * the language's registration entries.
 */
#include "script-engine/pascal/Builtins.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "BuiltinCalls.h"
#include "base/Files.h"
#include "script-engine/pascal/FileIO.h"
#include "script-engine/core/Hub.h"
#include "support/TestSupport.h"

namespace qw {

QW_CLASS_IMPL(test::TBuiltinRunner, "dcBuiltins_test")

namespace {

using test::BuiltinTest;

// Adds nothing to BuiltinTest; TEST_F takes the suite name from it, while Call, Failure and the
// set-up are inherited.
class Builtins : public BuiltinTest {};

// Binary mode keeps line ends as stored, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The temporary stream is closed at the end of the statement, so the text is complete on disk
// before a test opens the file.
void WriteAll(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

}  // namespace

// The Round rows pin ties to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Copy counts from 1
// and clamps instead of failing: start 0 acts like 1, count 99 from position 4 of "Hello" stops
// after "lo", and a start past the end or a negative count gives an empty string.
TEST_F(Builtins, FunctionsOfValues) {
  const struct {
    const char* Name;
    std::vector<Variant> Args;
    Variant Expected;
  } Cases[] = {
      {"Round", {Variant(2.5)}, Variant(2)},
      {"Round", {Variant(3.5)}, Variant(4)},
      {"Round", {Variant(-2.5)}, Variant(-2)},
      {"Round", {Variant(-2.6)}, Variant(-3)},
      {"Round", {Variant(4294967297.0)}, Variant(1)},  // the low 32 bits of the 64-bit result
      {"Trunc", {Variant(-1.7)}, Variant(-1)},
      {"Trunc", {Variant(1.9)}, Variant(1)},
      {"Int", {Variant(-2.75)}, Variant(-2.0)},
      {"Frac", {Variant(-2.75)}, Variant(-0.75)},
      {"Abs", {Variant(-3)}, Variant(3.0)},
      {"Abs", {Variant(2.5)}, Variant(2.5)},
      {"Ord", {Variant("")}, Variant(0)},
      {"Ord", {Variant("A")}, Variant(65)},
      {"Ord", {Variant(u"\u20AC")}, Variant(0x20AC)},
      {"Ord", {Variant(true)}, Variant(1)},
      {"Ord", {Variant(false)}, Variant(0)},
      {"Ord", {Variant(Byte(200))}, Variant(200)},
      // A real with a whole value is its integer; see below for a fraction.
      {"Ord", {Variant(2.0)}, Variant(2)},
      {"Ord", {Variant(-7.0f)}, Variant(-7)},
      {"Ord", {Variant(Currency(12))}, Variant(12)},
      {"Pred", {Variant(5)}, Variant(4)},
      {"Succ", {Variant(MaxInt)}, Variant(Integer(-MaxInt - 1))},
      {"Copy", {Variant("Hello"), Variant(2), Variant(3)}, Variant("ell")},
      {"Copy", {Variant("Hello"), Variant(0), Variant(2)}, Variant("He")},
      {"Copy", {Variant("Hello"), Variant(4), Variant(99)}, Variant("lo")},
      {"Copy", {Variant("Hi"), Variant(5), Variant(1)}, Variant("")},
      {"Copy", {Variant("Hi"), Variant(1), Variant(-1)}, Variant("")},
      {"Pos", {Variant("lo"), Variant("Hello")}, Variant(4)},
      {"Pos", {Variant("x"), Variant("Hello")}, Variant(0)},
      {"Pos", {Variant(""), Variant("Hello")}, Variant(0)},
      {"Length", {Variant("abc")}, Variant(3)},
      {"Length", {Variant("")}, Variant(0)},
      {"Assigned", {Null()}, Variant(false)},
      {"Assigned", {Variant(0)}, Variant(false)},
      {"Assigned", {Variant(12)}, Variant(true)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Variant R = Call(C.Name, C.Args);
    // Checked apart from the value, so Abs(-3) has to come back as the real 3.0 and Trunc(1.9) as
    // an integer.
    EXPECT_EQ(R.Type(), C.Expected.Type());
    EXPECT_TRUE(R == C.Expected) << VarToStr(R);
  }
  // Failure catches only the named exception type, so a different one escapes and fails the test.
  // 1e300 exceeds even a 64-bit integer and raises, whereas 4294967297 in the table is merely cut
  // to 32 bits.
  EXPECT_EQ(Failure<EInvalidOp>("Round", {Variant(1e300)}), "Invalid floating point operation");
  EXPECT_EQ(Failure<EVariantTypeCastError>("Ord", {Variant(2.5)}),
            "Could not convert variant of type (Double) into type (Integer)");
  // 1e10 is whole, so it is no fraction error like 2.5, but it lies above the 32-bit maximum.
  // Failure returns an empty text when nothing is raised, so any message proves the exception.
  EXPECT_NE(Failure<EVariantOverflowError>("Ord", {Variant(1e10)}), "");
}

TEST_F(Builtins, RoutinesThatChangeTheirVariables) {
  // Worked bit rows: Include of 33 uses bit 33 and 31 = 1, so 0 becomes 2; Include of 31 into 1
  // sets the sign bit, giving -2147483647, which is -MaxInt; Exclude of bit 1 from 7 leaves 5.
  const struct {
    const char* Name;
    Variant Start;
    std::vector<Variant> Others;  // the arguments after the variable, or before it for Insert
    Variant Expected;
  } Cases[] = {
      {"Delete", Variant("Hello"), {Variant(2), Variant(3)}, Variant("Ho")},
      {"Delete", Variant("Hello"), {Variant(9), Variant(3)}, Variant("Hello")},
      {"Delete", Variant("Hello"), {Variant(0), Variant(3)}, Variant("Hello")},
      {"Insert", Variant("Hlo"), {Variant("el"), Variant(2)}, Variant("Hello")},
      {"Insert", Variant("ab"), {Variant("Z"), Variant(99)}, Variant("abZ")},
      {"SetLength", Variant("Hello"), {Variant(2)}, Variant("He")},
      {"SetLength", Variant("ab"), {Variant(4)}, Variant("ab  ")},
      {"Include", Variant(0), {Variant(33)}, Variant(2)},  // bit (33 and 31)
      {"Include", Variant(1), {Variant(31)}, Variant(Integer(-MaxInt))},
      {"Exclude", Variant(7), {Variant(1)}, Variant(5)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The routine writes through a reference, so each row works on its own copy, which must
    // outlive Args.
    Variant V = C.Start;
    std::vector<Variant> Args;
    if (std::string_view(C.Name) == "Insert") {
      // Insert takes the text first, then the variable, then the position, so the reference goes
      // in the middle.
      Args = {C.Others[0], VarByRef(V), C.Others[1]};
    } else {
      Args = {VarByRef(V)};
      Args.insert(Args.end(), C.Others.begin(), C.Others.end());
    }
    Call(C.Name, Args);
    EXPECT_TRUE(V == C.Expected) << VarToStr(V);
  }
}

TEST_F(Builtins, RandomStaysInItsRange) {
  bool SawHigh = false, SawZero = false;
  for (int I = 0; I < 2000; ++I) {
    const Integer N = Call("Random", {Variant(10)}).AsInteger();
    ASSERT_GE(N, 0);
    ASSERT_LT(N, 10);
    // With 2000 draws from ten values, missing 0 or 9 by chance is practically impossible, so both
    // flags show that the range reaches its two ends.
    SawHigh |= N == 9;
    SawZero |= N == 0;
    const Variant D = Call("Random");
    ASSERT_EQ(D.Type(), varDouble);
    ASSERT_GE(D.AsDouble(), 0.0);
    ASSERT_LT(D.AsDouble(), 1.0);
  }
  EXPECT_TRUE(SawHigh && SawZero);
  Call("Randomize");
  // A range of 1 leaves 0 as the only possible value, so this holds whatever seed Randomize chose.
  EXPECT_EQ(Call("Random", {Variant(1)}).AsInteger(), 0);
}

TEST_F(Builtins, MemoryIsReachedOnlyThroughBlocksTheScriptOwns) {
  Variant P;
  Call("GetMem", {VarByRef(P), Variant(8)});
  ASSERT_EQ(P.Type(), varInteger);
  // Kept apart from P, which is later passed by reference, so the checks can tell whether a
  // routine changed the variable.
  const Integer Handle = P.AsInteger();
  EXPECT_TRUE(IsScriptBlock(Handle));
  Call("FillChar", {P, Variant(8), Variant(0x41)});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ScriptBlock(Handle).data()), 8), "AAAAAAAA");

  // A fill past the block, a made-up number and a freed block are refused.
  EXPECT_NE(Failure<ERangeError>("FillChar", {P, Variant(9), Variant(0)}), "");
  EXPECT_EQ(Failure<EInvalidPointer>("FillChar", {Variant(Handle + 1000), Variant(1), Variant(0)}),
            "Invalid pointer operation");
  // Growing keeps the block's number and its first 8 bytes, and the 4 added bytes read as zero.
  // The expected string is built with an explicit length because its zero bytes would otherwise
  // end it early.
  Call("ReallocMem", {VarByRef(P), Variant(12)});
  EXPECT_EQ(P.AsInteger(), Handle);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ScriptBlock(Handle).data()), 12), std::string("AAAAAAAA\0\0\0\0", 12));
  Call("FreeMem", {VarByRef(P)});
  EXPECT_EQ(P.AsInteger(), Handle) << "FreeMem leaves the variable as it is";
  EXPECT_FALSE(IsScriptBlock(Handle));
  // P still holds the old number after FreeMem, so a second free arrives with a stale value and
  // has to be refused rather than release something else.
  EXPECT_EQ(Failure<EInvalidPointer>("FreeMem", {VarByRef(P)}), "Invalid pointer operation");
  EXPECT_EQ(Failure<EInvalidPointer>("FillChar", {P, Variant(1), Variant(0)}), "Invalid pointer operation");

  // Nil and empty blocks.
  Variant Q = Variant(5);
  // New is given no size here: it overwrites the 5 with 0, and Dispose then accepts that 0 without
  // raising.
  Call("New", {VarByRef(Q)});
  EXPECT_EQ(Q.AsInteger(), 0);
  Call("Dispose", {VarByRef(Q)});
  Call("GetMem", {VarByRef(Q), Variant(0)});
  EXPECT_EQ(Q.AsInteger(), 0);
  // ReallocMem covers both ends of a block's life: from 0 it allocates, and with size 0 it frees
  // the block and stores 0.
  Call("ReallocMem", {VarByRef(Q), Variant(3)});
  EXPECT_TRUE(IsScriptBlock(Q.AsInteger()));
  Call("ReallocMem", {VarByRef(Q), Variant(0)});
  EXPECT_EQ(Q.AsInteger(), 0);
  // Zero here also confirms that the first block, freed above, is gone from the count.
  EXPECT_EQ(ScriptBlockCount(), 0);
  EXPECT_NE(Failure<ERangeError>("GetMem", {VarByRef(Q), Variant(-1)}), "");
  Call("Release", {VarByRef(Q)});
}

TEST_F(Builtins, TextFilesWriteAppendAndReadLines) {
  test::TTempFolder Dir;
  const std::string Path = Dir.Path("notes.txt");
  Variant F;
  Call("AssignFile", {VarByRef(F), Variant(Path)});
  // The variable holds the file object as an interface reference, and the later calls find the
  // file through it.
  ASSERT_EQ(F.Type(), varUnknown);
  Call("Rewrite", {VarByRef(F)});
  // Values are written as text with no separator: "one " and 2 give "one 2". Only Writeln ends the
  // line, so the True below waits for the empty Writeln after it.
  Call("Writeln", {VarByRef(F), Variant("one "), Variant(2)});
  Call("Write", {VarByRef(F), Variant(true)});
  Call("Writeln", {VarByRef(F)});
  Call("CloseFile", {VarByRef(F)});
  EXPECT_EQ(ReadAll(Path), "one 2\nTrue\n");

  Call("Append", {VarByRef(F)});
  Call("Writeln", {VarByRef(F)});
  Call("Writeln", {VarByRef(F), Variant("last")});
  EXPECT_TRUE(Call("FileSize", {VarByRef(F)}).Type() == varEmpty) << "no size in text mode";
  Call("CloseFile", {VarByRef(F)});
  EXPECT_EQ(ReadAll(Path), "one 2\nTrue\n\nlast\n");

  Call("Reset", {VarByRef(F)});
  Variant A, B;
  // With several variables, Readln reads one whole line into each: A gets the first line and B the
  // second.
  Call("Readln", {VarByRef(F), VarByRef(A), VarByRef(B)});
  EXPECT_TRUE(A == Variant("one 2"));
  EXPECT_TRUE(B == Variant("True"));
  Call("Readln", {VarByRef(F), VarByRef(A)});
  EXPECT_EQ(A.Type(), varNull) << "an empty line reads as Null";
  EXPECT_FALSE(Call("Eof", {VarByRef(F)}).AsBoolean());
  // Read stops before the line end, so A takes "last" and B, starting at that same line end, gets
  // an empty string.
  Call("Read", {VarByRef(F), VarByRef(A), VarByRef(B)});
  EXPECT_TRUE(A == Variant("last"));
  EXPECT_TRUE(B == Variant("")) << "Read leaves the line end where it is";
  // SeekEof passes over the line end that Read left behind; the plain Eof below is true only
  // because of that.
  EXPECT_TRUE(Call("SeekEof", {VarByRef(F)}).AsBoolean());
  EXPECT_TRUE(Call("Eof", {VarByRef(F)}).AsBoolean());
  Call("CloseFile", {VarByRef(F)});
}

TEST_F(Builtins, RewriteWritesToDevicesAndPipesAsTheyAre) {
  // Neither can be emptied; both are written to.
  test::TTempFolder Dir;
  const std::string Pipe = Dir.Path("pipe");
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  // The read end is opened first and without blocking: opening a pipe for reading this way
  // succeeds with no writer, while a writer's open would otherwise wait for a reader.
  const int Reader = open(Pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Reader, 0);
  for (const std::string& Path : {std::string("/dev/null"), Pipe}) {
    Variant F;
    Call("AssignFile", {VarByRef(F), Variant(Path)});
    Call("Rewrite", {VarByRef(F)});
    Call("Writeln", {VarByRef(F), Variant("line")});
    Call("CloseFile", {VarByRef(F)});
    // The second round opens the same path in record mode and writes nothing, so the pipe still
    // holds just the text line.
    Variant B;
    Call("AssignFile", {VarByRef(B), Variant(Path)});
    Call("Rewrite", {VarByRef(B), Variant(1)});
    Call("CloseFile", {VarByRef(B)});
  }
  char Got[16] = {};
  // The buffer has room for 16 bytes, so a count of 5 shows that nothing beyond "line" and its
  // line end was sent.
  EXPECT_EQ(read(Reader, Got, sizeof Got), 5);
  EXPECT_EQ(std::string(Got, 5), "line\n");
  close(Reader);
}

TEST_F(Builtins, AFileDroppedWhileOpenIsClosedAndLeavesNoFailureBehind) {
  test::TTempFolder Dir;
  const std::string Path = Dir.Path("dropped.txt");
  {
    // F leaves this scope without CloseFile, so dropping the last reference has to write out the
    // pending text and close the file.
    Variant F;
    Call("AssignFile", {VarByRef(F), Variant(Path)});
    Call("Rewrite", {VarByRef(F)});
    Call("Write", {VarByRef(F), Variant("kept")});
    Variant Missing;
    Call("AssignFile", {VarByRef(Missing), Variant(Dir.Path("none"))});
    EXPECT_THROW(Call("Reset", {VarByRef(Missing)}), EInOutError);
  }
  EXPECT_EQ(ReadAll(Path), "kept");
  Variant G;
  Call("AssignFile", {VarByRef(G), Variant(Path)});
  // The failed Reset on the missing file came just before; an error left pending by it would
  // surface in this call.
  Call("Reset", {VarByRef(G)});
  EXPECT_FALSE(Call("Eof", {VarByRef(G)}).AsBoolean());
  Call("CloseFile", {VarByRef(G)});
}

TEST_F(Builtins, TextFilePositionsAndBlanks) {
  test::TTempFolder Dir;
  const std::string Path = Dir.Path("blanks.txt");
  // Three lines: two blanks and an x, then only a space and a tab, then an empty one, each ended
  // by CR LF.
  WriteAll(Path, "  x\r\n \t\r\n\r\n");
  Variant F, Line;
  Call("AssignFile", {VarByRef(F), Variant(Path)});
  Call("Reset", {VarByRef(F)});
  // SeekEoln skips the two blanks and stops at the x, so the answer is false and the position is
  // 2.
  EXPECT_FALSE(Call("SeekEoln", {VarByRef(F)}).AsBoolean());
  EXPECT_EQ(Call("FilePos", {VarByRef(F)}).AsInteger(), 2);
  Call("Readln", {VarByRef(F)});  // skips the rest of the line
  EXPECT_TRUE(Call("SeekEoln", {VarByRef(F)}).AsBoolean());
  // Only blanks and line ends remain, and SeekEof skips both kinds, across lines.
  EXPECT_TRUE(Call("SeekEof", {VarByRef(F)}).AsBoolean());
  Call("CloseFile", {VarByRef(F)});
}

TEST_F(Builtins, TypedFilesMoveRecordsBetweenFilesAndBlocks) {
  test::TTempFolder Dir;
  const std::string Path = Dir.Path("data.bin");
  Variant F, Buf, Done;
  Call("GetMem", {VarByRef(Buf), Variant(16)});
  // The span points into the block itself, so it shows what BlockRead stores; it stays usable
  // because Buf is neither resized nor freed in this test.
  std::span<Byte> Bytes = ScriptBlock(Buf.AsInteger());
  for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = Byte('a' + I);

  Call("AssignFile", {VarByRef(F), Variant(Path)});
  // The second argument selects record mode with 4-byte records. Sizes, positions and counts are
  // then in records: the 16 bytes make 4.
  Call("Rewrite", {VarByRef(F), Variant(4)});
  Call("BlockWrite", {VarByRef(F), Buf, Variant(4)});
  EXPECT_EQ(Call("FileSize", {VarByRef(F)}).AsInteger(), 4);
  EXPECT_EQ(Call("FilePos", {VarByRef(F)}).AsInteger(), 4);
  EXPECT_TRUE(Call("Eof", {VarByRef(F)}).AsBoolean());
  // Seek takes its position by reference. Record 1 starts at byte 4, so the read below begins with
  // "e".
  Variant Rec = Variant(1);
  Call("Seek", {VarByRef(F), VarByRef(Rec)});
  EXPECT_FALSE(Call("Eof", {VarByRef(F)}).AsBoolean());
  // Four records are asked for and three are left; with a count variable the shortfall is reported
  // there instead of raised. Twelve bytes arrive, replacing the start of the block.
  Call("BlockRead", {VarByRef(F), Buf, Variant(4), VarByRef(Done)});
  EXPECT_EQ(Done.AsInteger(), 3) << "three records were left";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes.data()), 12), "efghijklmnop");
  Call("BlockRead", {VarByRef(F), Buf});  // two arguments: nothing
  Rec = Variant(2);
  Call("Seek", {VarByRef(F), VarByRef(Rec)});
  // Cuts at the current position: record 2 is byte 8, which leaves "abcdefgh".
  Call("Truncate", {VarByRef(F)});
  EXPECT_EQ(Call("FileSize", {VarByRef(F)}).AsInteger(), 2);
  Call("CloseFile", {VarByRef(F)});
  EXPECT_EQ(ReadAll(Path), "abcdefgh");

  // Reading past the end without a count is an I/O error; a block too small is refused.
  Call("Reset", {VarByRef(F), Variant(4)});
  try {
    Call("BlockRead", {VarByRef(F), Buf, Variant(3)});
    FAIL() << "a short read without a count";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.ErrorCode, 100);
    EXPECT_EQ(E.Message, "Read beyond end of file");
  }
  // Five records of 4 bytes need 20, more than the 16 in the block.
  EXPECT_NE(Failure<ERangeError>("BlockRead", {VarByRef(F), Buf, Variant(5)}), "");
  EXPECT_EQ(Failure<EInvalidPointer>("BlockWrite", {VarByRef(F), Variant(77777), Variant(1)}),
            "Invalid pointer operation");
  // A second file object reads the file while the first holds it open.
  Variant G;
  Call("AssignFile", {VarByRef(G), Variant(Path)});
  Call("Reset", {VarByRef(G), Variant(8)});
  // The record size belongs to the file object, not the file: the same 8 bytes are one record here
  // and two through F.
  EXPECT_EQ(Call("FileSize", {VarByRef(G)}).AsInteger(), 1);
  Call("CloseFile", {VarByRef(G)});
  Call("CloseFile", {VarByRef(F)});
}

TEST_F(Builtins, FileErrorsAreRaisedWithTheirIOResult) {
  test::TTempFolder Dir;
  const std::string Missing = Dir.Path("missing.txt"), Other = Dir.Path("other.txt");
  Variant F, Line;
  Call("AssignFile", {VarByRef(F), Variant(Missing)});
  // All rows share the one file object, and none of them gets it open. A missing file gives 2,
  // while reading from a file that is not open gives 103.
  const struct {
    const char* Name;
    std::vector<Variant> Args;
    Integer Code;
  } Cases[] = {
      {"Reset", {VarByRef(F)}, 2},
      {"Append", {VarByRef(F)}, 2},
      {"Readln", {VarByRef(F), VarByRef(Line)}, 103},
      {"Reset", {VarByRef(F), Variant(1)}, 2},
      {"Erase", {VarByRef(F)}, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      Call(C.Name, C.Args);
      ADD_FAILURE() << "no I/O error";
    } catch (const EInOutError& E) {
      EXPECT_EQ(E.ErrorCode, C.Code);
      EXPECT_EQ(E.Message, InOutErrorText(C.Code));
    }
  }
  // A failure leaves nothing pending for the next operation.
  Call("Rewrite", {VarByRef(F)});
  Call("Writeln", {VarByRef(F), Variant("x")});
  try {
    Call("Readln", {VarByRef(F), VarByRef(Line)});
    ADD_FAILURE() << "a file open for writing is read";
  } catch (const EInOutError& E) {
    // 104 differs from the 103 above: the file is open, but not for reading.
    EXPECT_EQ(E.ErrorCode, 104);
  }
  EXPECT_EQ(Failure<EInOutError>("Erase", {VarByRef(F)}), "File access denied") << "an open file stays";
  Call("CloseFile", {VarByRef(F)});
  // Renames the file on disk and the name held by the file object, so the Reset and Erase below
  // act on the new path.
  Call("Rename", {VarByRef(F), Variant(Other)});
  EXPECT_FALSE(FileExists(Missing));
  Call("Reset", {VarByRef(F)});
  Call("Readln", {VarByRef(F), VarByRef(Line)});
  EXPECT_TRUE(Line == Variant("x")) << "the file object follows its new name";
  Call("CloseFile", {VarByRef(F)});
  Call("Erase", {VarByRef(F)});
  EXPECT_FALSE(FileExists(Other));

  // A full disk.
  Variant G;
  Call("AssignFile", {VarByRef(G), Variant(Dir.Path("big.bin"))});
  Call("Rewrite", {VarByRef(G), Variant(1)});
  Variant Buf;
  Call("GetMem", {VarByRef(Buf), Variant(4096)});
  {
    // The limit lasts for this inner scope only, so CloseFile runs without it. A write of 4096
    // bytes cannot fit under 1000.
    test::TFileSizeLimit Limit(1000);
    try {
      Call("BlockWrite", {VarByRef(G), Buf, Variant(4096)});
      ADD_FAILURE() << "the write does not fit";
    } catch (const EInOutError& E) {
      EXPECT_EQ(E.ErrorCode, 101);
    }
  }
  Call("CloseFile", {VarByRef(G)});
}

TEST_F(Builtins, FileRoutinesIgnoreValuesThatAreNoFiles) {
  for (const char* Name : {"CloseFile", "Eof", "Flush", "Append", "Erase", "Truncate"})
    EXPECT_EQ(Call(Name, {Variant(3)}).Type(), varEmpty) << Name;
  Variant F;
  Call("AssignFile", {VarByRef(F), Variant("x")});
  for (int Count : {0, 3}) {
    std::vector<Variant> Args(size_t(Count), Variant(1));
    // With a count of 0 the list is empty and has no element for F.
    if (Count) Args[0] = F;
    Call("Reset", Args);  // neither (F) nor (F, RecSize): nothing
  }
}

TEST_F(Builtins, WriteAndReadWithoutAFileUseTheStandardFiles) {
  testing::internal::CaptureStdout();
  Call("Write", {Variant("a"), Variant(1)});
  Call("Writeln", {Variant(2.5)});
  Call("Writeln");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a12.5\n\n");

  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  // Standard input is swapped for the pipe at descriptor level and put back from this copy, so
  // later tests read the real one.
  const int SavedIn = dup(STDIN_FILENO);
  dup2(Pipe[0], STDIN_FILENO);
  close(Pipe[0]);
  ASSERT_EQ(write(Pipe[1], "first\nsecond\n", 13), 13);
  // Closing the only write end lets a read past the 13 bytes meet the end of the file instead of
  // waiting.
  close(Pipe[1]);
  Variant Line;
  Call("Readln");  // skips the first line
  Call("Readln", {VarByRef(Line)});
  dup2(SavedIn, STDIN_FILENO);
  close(SavedIn);
  EXPECT_TRUE(Line == Variant("second"));
}

TEST_F(Builtins, LateBoundCallsByNameReachTheRoutines) {
  ComPtr<IDispatch> Runner(new TDCompWrapper);
  // BindRunner is a member of the wrapper class, not of IDispatch, hence the cast; the calls after
  // it go through the interface alone.
  static_cast<TDCompWrapper*>(Runner.Get())->BindRunner(test::TBuiltinRunner::StaticClass(), nullptr, nullptr);
  const WideString Name = u"Copy";
  DISPID ID = 0;
  ASSERT_EQ(Runner->GetIDsOfNames(GUID_NULL, &Name, 1, 0, &ID), S_OK);
  // In call order this is Copy("Quill", 1, 2), which gives "Qu".
  Variant Args[] = {Variant(2), Variant(1), Variant("Quill")};  // last first
  DISPPARAMS P{Args, nullptr, 3, 0};
  Variant Result;
  ASSERT_EQ(Runner->Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, P, &Result, nullptr, nullptr), S_OK);
  EXPECT_TRUE(Result == Variant("Qu"));
}

TEST_F(Builtins, TheLanguageIsRegisteredForItsExtensions) {
  // The lookups below ignore case, so "PAS" is found however the extension's case was stored.
  RegisterQuillPascalLanguage(test::TBuiltinRunner::StaticClass());
  // Other suites register runner classes for these names too: ask for this class's own entries.
  for (const char* Ext : {"PAS", "scrpas"})
    EXPECT_NE(
        FindRegistrationExact(test::TBuiltinRunner::StaticClass(), {"ScriptRun.Extension", "ScriptRun.Description"},
                              moIgnoreCase, {Variant(Ext), Variant("QuillPascal")}),
        nullptr);
}

}  // namespace qw
