/*
 * Checks TStreamAdapter, which offers a TStream as a COM IStream and reports by status code, and
 * TRecall, which saves an object's state and restores it at the end of a scope. An adapter leaves
 * its stream alone unless given soOwned, so borrowed streams are declared first and outlive it.
 */
#include "base/StreamAdapter.h"

#include <gtest/gtest.h>

#include "base/Recall.h"
#include "base/StringList.h"
#include "base/Streams.h"

namespace qw {
namespace {

// A stream that refuses to write more than Room bytes in all.
class TFullStream : public TMemoryStream {
public:
  Integer Room = 4;
  // Reports a short count instead of raising; the adapter has to turn that into STG_E_MEDIUMFULL.
  Integer Write(const void* Buffer, Integer Count) override {
    const Integer N = std::min(Count, Room);
    Room -= N;
    return TMemoryStream::Write(Buffer, N);
  }
};

TEST(StreamAdapter, ReadsWritesSeeksAndSizesItsStream) {
  TMemoryStream M;
  ComPtr<IStream> A(new TStreamAdapter(&M));
  Cardinal N = 0;
  EXPECT_EQ(A->Write("hello", 5, &N), S_OK);
  EXPECT_EQ(N, 5u);
  UInt64 Pos = 0;
  // Four back from the end of five bytes is position 1, so the read of 8 below gets only 4 and
  // still succeeds.
  EXPECT_EQ(A->Seek(-4, STREAM_SEEK_END, &Pos), S_OK);
  EXPECT_EQ(Pos, 1u);
  char Buf[8] = {};
  EXPECT_EQ(A->Read(Buf, 8, &N), S_OK);
  EXPECT_EQ(std::string(Buf, N), "ello");
  EXPECT_EQ(A->SetSize(2), S_OK);
  STATSTG Stat;
  EXPECT_EQ(A->Stat(&Stat, 0), S_OK);
  EXPECT_EQ(Stat.cbSize, 2u);
  EXPECT_EQ(A->Seek(0, 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(A->Read(nullptr, 1, &N), STG_E_INVALIDPOINTER);
  // Starts out non-null so that the check below proves the failing call cleared it.
  IStream* Clone = A.Get();
  EXPECT_EQ(A->Clone(&Clone), E_NOTIMPL);
  EXPECT_EQ(Clone, nullptr);
  EXPECT_EQ(A->Revert(), STG_E_REVERTED);
}

TEST(StreamAdapter, CopiesToAnotherAndReportsAFullMedium) {
  TMemoryStream Source;
  Source.WriteBuffer("abcdefgh", 8);
  // Writing left the position at 8, and CopyTo reads from the current position.
  Source.SetPosition(0);
  TFullStream Target;
  ComPtr<IStream> From(new TStreamAdapter(&Source));
  ComPtr<IStream> To(new TStreamAdapter(&Target));
  UInt64 Read = 0, Written = 0;
  EXPECT_EQ(From->CopyTo(To.Get(), 6, &Read, &Written), STG_E_MEDIUMFULL);
  EXPECT_EQ(Read, 6u);
  EXPECT_EQ(Written, 4u);
  EXPECT_EQ(Target.Size(), 4);
}

TEST(StreamAdapter, FreesAStreamItOwns) {
  bool Freed = false;
  struct TWatched : TMemoryStream {
    bool* Flag;
    explicit TWatched(bool* F) : Flag(F) {}
    ~TWatched() override { *Flag = true; }
  };
  { ComPtr<IStream> A(new TStreamAdapter(new TWatched(&Freed), soOwned)); }
  EXPECT_TRUE(Freed);
}

TEST(Recall, PutsTheStateBackUnlessForgotten) {
  TStringList L;
  L.Add("a");
  {
    TRecall R(new TStringList, &L);
    L.Add("b");
  }
  EXPECT_EQ(L.CommaText(), "a");
  {
    TRecall R(new TStringList, &L);
    L.Clear();
    // Without a reference there is nothing to restore, so the Clear stands.
    R.Forget();
    EXPECT_EQ(R.Reference(), nullptr);
  }
  EXPECT_EQ(L.Count(), 0);
  {
    TRecall R(new TStringList, &L);
    L.Add("c");
    // Replaces the saved empty state with "c", so only "d" is undone.
    R.Store();
    L.Add("d");
  }
  EXPECT_EQ(L.CommaText(), "c");
}

}  // namespace
}  // namespace qw
