#include "base/Streams.h"

#include <gtest/gtest.h>

#include "support/MessageOf.h"

#include "support/TestSupport.h"
#include "base/Exceptions.h"

namespace qw {
namespace {

constexpr Int64 MinInt64 = -MaxInt64 - 1;

std::string Contents(TCustomMemoryStream& S) {
  return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size()));
}

TEST(MemoryStream, GrowsOnWriteAndZeroFillsGaps) {
  TMemoryStream S;
  S.WriteBuffer("abc", 3);
  EXPECT_EQ(S.Position(), 3);
  EXPECT_EQ(S.Capacity(), 0x2000);  // grows in 8 KB steps
  S.Seek(2, soEnd);
  S.WriteBuffer("z", 1);
  EXPECT_EQ(Contents(S), std::string("abc\0\0z", 6));
  S.SetPosition(1);
  char Buf[10] = {};
  EXPECT_EQ(S.Read(Buf, 10), 5);  // the rest only
  EXPECT_EQ(S.Read(Buf, 10), 0);
  S.SetSize(8);
  EXPECT_EQ(Contents(S), std::string("abc\0\0z\0\0", 8));
  S.SetSize(2);
  EXPECT_EQ(S.Position(), 2);  // a position beyond the new end moves to it
  S.Clear();
  EXPECT_EQ(S.Size(), 0);
}

TEST(MemoryStream, GrowsByHalfOnWritesAndExactlyOnSetSize) {
  TMemoryStream S;
  std::string Written;
  int Growths = 0;
  for (int I = 0; Written.size() < 4000000; ++I) {
    std::string Piece(size_t(1 + I % 200), char('a' + I % 26));
    Int64 Before = S.Capacity();
    S.WriteBuffer(Piece.data(), Integer(Piece.size()));
    Written += Piece;
    if (S.Capacity() != Before) {
      ++Growths;
      EXPECT_GE(S.Capacity(), Before + Before / 2);
    }
  }
  EXPECT_LE(Growths, 25);  // 8 KB steps would take about 500
  EXPECT_EQ(Contents(S), Written);
  S.SetSize(100000);  // an explicit size takes what it asks for, in 8 KB steps
  EXPECT_EQ(S.Capacity(), 106496);
  EXPECT_EQ(Contents(S), Written.substr(0, 100000));
}

// A position near the end of Int64's range: the end of a write there would wrap around to a
// negative one (and the copy went wild), a move past it would wrap the position.
TEST(MemoryStream, AWriteWhoseEndPassesTheLargestPositionWritesNothing) {
  TMemoryStream S;
  S.WriteBuffer("abc", 3);
  S.SetPosition(MaxInt64);
  EXPECT_EQ(S.Write("xy", 2), 0);
  EXPECT_THROW(S.WriteBuffer("xy", 2), EWriteError);
  S.SetPosition(MaxInt64 - 5);  // the end fits, but no memory holds it
  EXPECT_EQ(MessageOf<Exception>([&] { S.WriteBuffer("xy", 2); }), "Out of memory while expanding memory stream");
  EXPECT_EQ(Contents(S), "abc");
  EXPECT_EQ(S.Seek(10, soCurrent), MaxInt64);  // held at the end of the range, not wrapped
  EXPECT_EQ(S.Seek(MinInt64, soEnd), MinInt64 + 3);
  S.SetPosition(-1);
  EXPECT_EQ(S.Seek(MinInt64, soCurrent), MinInt64);
  TStringStream T("text");
  T.SetPosition(2);
  EXPECT_EQ(T.Seek(MaxInt64, soCurrent), 4);  // a string stream keeps to its text
}

TEST(Stream, BufferErrorsAndCopies) {
  TMemoryStream S;
  S.WriteBuffer("0123456789", 10);
  S.SetPosition(8);
  char Buf[4];
  EXPECT_EQ(MessageOf<Exception>([&] { S.ReadBuffer(Buf, 4); }), "Stream read error");
  TMemoryStream Copy;
  S.SetPosition(5);
  EXPECT_EQ(Copy.CopyFrom(&S, 3), 3);
  EXPECT_EQ(Contents(Copy), "567");
  EXPECT_EQ(Copy.CopyFrom(&S, 0), 10);  // 0: all of the source from its start
  EXPECT_EQ(Contents(Copy), "5670123456789");
  EXPECT_THROW(Copy.CopyFrom(&S, 1), EReadError);  // the source is at its end
}

// A stream written into itself: what is written is the stream as it was before the write, even
// when the write grows (and moves) the memory it reads from.
TEST(Stream, AStreamWrittenIntoItselfCopiesWhatItHeldBefore) {
  std::string Text(300000, '\0');
  for (size_t I = 0; I < Text.size(); ++I) Text[I] = char('a' + I % 26);
  TMemoryStream M;
  auto Refill = [&] {
    M.Clear();
    M.WriteBuffer(Text.data(), Integer(Text.size()));
  };
  Refill();
  M.SaveToStream(&M);  // at its end: the stream doubles
  EXPECT_EQ(Contents(M), Text + Text);
  EXPECT_EQ(M.Position(), Int64(2 * Text.size()));
  Refill();
  M.SetPosition(5);  // over itself, overlapping
  M.SaveToStream(&M);
  EXPECT_EQ(Contents(M), Text.substr(0, 5) + Text);
  // CopyFrom(Self) copies the bytes from where the stream was, past the chunk a copy takes at
  // once, and writes them after them.
  Refill();
  EXPECT_EQ(M.CopyFrom(&M, 0), Int64(Text.size()));
  EXPECT_EQ(Contents(M), Text + Text);
  Refill();
  M.SetPosition(100000);
  EXPECT_EQ(M.CopyFrom(&M, 150000), 150000);
  EXPECT_EQ(Contents(M), Text.substr(0, 250000) + Text.substr(100000, 150000));
  EXPECT_EQ(M.Position(), 400000);
  // Loaded from itself, a stream keeps what it holds.
  M.LoadFromStream(&M);
  EXPECT_EQ(Contents(M), Text.substr(0, 250000) + Text.substr(100000, 150000));
  TStringStream S(Text);
  S.Seek(0, soEnd);
  EXPECT_EQ(S.CopyFrom(&S, 0), Int64(Text.size()));
  EXPECT_EQ(S.DataString(), Text + Text);
  S.WriteString(std::string_view(S.DataString()).substr(0, 10));  // its own text, as it grows
  EXPECT_EQ(S.DataString(), Text + Text + Text.substr(0, 10));
}

TEST(Stream, ANegativeSizeIsRefusedBeforeAnythingIsAllocated) {
  TMemoryStream M;
  M.WriteBuffer("abc", 3);
  TStringStream S("abc");
  for (TStream* Stream : {static_cast<TStream*>(&M), static_cast<TStream*>(&S)}) {
    EXPECT_EQ(MessageOf<EStreamError>([&] { Stream->SetSize(-1); }), "Stream size out of range");
    EXPECT_EQ(Stream->Size(), 3);
  }
  EXPECT_THROW(M.SetCapacity(-1), EStreamError);
  EXPECT_EQ(Contents(M), "abc");
}

TEST(StringStream, WritesInPlaceWithoutLosingTheRest) {
  TStringStream S("Hello world");
  S.SetPosition(6);
  S.WriteString("W");
  EXPECT_EQ(S.DataString(), "Hello World");
  S.Seek(-2, soEnd);
  EXPECT_EQ(S.ReadString(10), "ld");
  S.Seek(100, soBeginning);  // clamped to the end
  EXPECT_EQ(S.Position(), 11);
  S.WriteString("!");
  S.SetSize(5);
  EXPECT_EQ(S.DataString(), "Hello");
  EXPECT_EQ(S.Position(), 5);
}

TEST(FileStream, CreatesOpensAndReportsFailures) {
  test::TTempFolder Dir;
  std::string Name = Dir.Path("data.bin");
  {
    TFileStream F(Name, fmCreate);
    F.WriteBuffer("abcdef", 6);
    F.SetSize(4);
    EXPECT_EQ(F.Size(), 4);
  }
  {
    TFileStream F(Name, fmOpenRead | fmShareDenyWrite);
    char Buf[8] = {};
    EXPECT_EQ(F.Read(Buf, 8), 4);
    EXPECT_STREQ(Buf, "abcd");
    EXPECT_EQ(F.Write("x", 1), 0);  // opened for reading
    EXPECT_THROW(F.WriteBuffer("x", 1), EWriteError);
  }
  std::string Missing = Dir.Path("missing/none.bin");
  EXPECT_EQ(MessageOf<Exception>([&] { TFileStream F(Missing, fmOpenRead); }),
            "Cannot open file \"" + Missing + "\". No such file or directory");
  EXPECT_THROW(TFileStream(Missing, fmCreate), EFCreateError);
}

// A position the file cannot have is refused: the write that follows does not land where the
// stream was before.
TEST(FileStream, APositionTheFileCannotHaveIsRefusedNotWrittenAtTheOldOne) {
  test::TTempFolder Dir;
  const std::string Name = Dir.Path("data.bin");
  TFileStream F(Name, fmCreate);
  F.WriteBuffer("abc", 3);
  EXPECT_EQ(MessageOf<Exception>([&] { F.SetPosition(-1); }), "Stream position out of range: Invalid argument");
  EXPECT_EQ(F.Position(), 3);
  // Past what the file system holds: refused when the position is set (most file systems) or
  // when it is written at.
  EXPECT_THROW(
      {
        F.SetPosition(MaxInt64);
        F.WriteBuffer("xy", 2);
      },
      EStreamError);
  EXPECT_EQ(F.Size(), 3);
  F.SetPosition(3);
  F.WriteBuffer("d", 1);
  EXPECT_EQ(test::ReadFileText(Name), "abcd");
}

TEST(ResourceStream, ReadsRegisteredDataOnly) {
  static const Byte Data[] = {1, 2, 3};
  RegisterResource("Blob", "RCDATA", Data);
  TResourceStream S(0, "BLOB", RT_RCDATA);
  Byte Buf[3];
  S.ReadBuffer(Buf, 3);
  EXPECT_EQ(Buf[2], 3);
  EXPECT_EQ(MessageOf<Exception>([&] { S.Write(Buf, 1); }), "Can't write to a read-only resource stream");
  EXPECT_EQ(MessageOf<Exception>([] { TResourceStream(0, "Nothing", RT_RCDATA); }), "Resource Nothing not found");
}

TEST(Stream, ResourceHeadersAreSkippedOrRefused) {
  TMemoryStream S;
  Int64 Fixup = 0;
  S.WriteResourceHeader("form1", Fixup);
  S.WriteBuffer("TPF0", 4);
  S.FixupResourceHeader(Fixup);
  std::string Bytes = Contents(S);
  EXPECT_EQ(Bytes.substr(0, 9), std::string("\xFF\x0A\x00"
                                            "FORM1\0",
                                            9));
  EXPECT_EQ(Bytes.substr(11, 4), std::string("\x04\0\0\0", 4));  // the size, filled in
  S.SetPosition(0);
  S.ReadResHeader();
  EXPECT_EQ(S.Position(), 15);
  TStringStream Plain("TPF0");
  EXPECT_THROW(Plain.ReadResHeader(), EInvalidImage);
}

}  // namespace
}  // namespace qw
