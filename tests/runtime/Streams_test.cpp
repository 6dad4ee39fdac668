/*
 * Checks compression in memory, an adapter that makes an IStream usable as a stream object, and
 * small list, number and interface helpers. Compressed data is verified with zlib itself as well
 * as by the way back. Decompression replaces a stream's content only when it succeeds completely,
 * so the failing cases compare both bytes and position with what was there before. TVectorStream
 * stands behind the adapter and can be told to fail.
 */
#include "runtime/Streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/ComStream.h"
#include "base/Exceptions.h"
#include "base/InterfaceList.h"
#include "base/StringList.h"

namespace qw {
namespace {

// Copies the whole stream whatever its position and without moving it, so a test can still check
// the position afterwards.
std::vector<Byte> Content(TMemoryStream& S) {
  const Byte* P = static_cast<const Byte*>(S.Memory());
  return std::vector<Byte>(P, P + S.Size());
}

// Leaves the position at the end of the written bytes; callers that care set it themselves.
void Fill(TMemoryStream& S, const std::vector<Byte>& Bytes) {
  S.Clear();
  S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
}

// The fixed seed gives the same bytes on every run. Every third byte is random and the others
// follow a short pattern, so the data shrinks but not to almost nothing.
std::vector<Byte> Sample(size_t Size) {
  std::vector<Byte> V(Size);
  std::mt19937 Rng(7);
  for (size_t I = 0; I < Size; ++I) V[I] = Byte(I % 3 == 0 ? Rng() : 'a' + I % 7);
  return V;
}

TEST(RtUtilStreams, CompressedStreamsInflateWithPlainZlib) {
  // Size 0 matters: an empty input must still become a complete zlib stream, not an empty one.
  for (size_t Size : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
    const std::vector<Byte> Original = Sample(Size);
    TMemoryStream S;
    Fill(S, Original);
    ASSERT_TRUE(CompressStream(&S)) << Size;
    EXPECT_EQ(S.Position(), 0);
    const std::vector<Byte> Packed = Content(S);
    ASSERT_GE(Packed.size(), 2u);
    EXPECT_EQ(Packed[0], 0x78) << "a zlib header";
    EXPECT_EQ(Packed[1], 0xDA) << "the best compression level";
    // One byte more than needed: surplus output would then show as a wrong length, and the buffer
    // is not empty for size 0.
    std::vector<Byte> Plain(Size + 1);
    uLongf PlainSize = uLongf(Plain.size());
    ASSERT_EQ(uncompress(Plain.data(), &PlainSize, Packed.data(), uLong(Packed.size())), Z_OK) << Size;
    Plain.resize(PlainSize);
    EXPECT_EQ(Plain, Original) << Size;
  }
}

TEST(RtUtilStreams, DecompressGivesTheBytesBack) {
  const std::vector<Byte> Original = Sample(100000);
  // The expected size is only a hint for the buffer. None, far too small, exact and too large must
  // all give the same bytes.
  for (Integer Expected : {0, 10, 100000, 200000}) {
    TMemoryStream S;
    Fill(S, Original);
    ASSERT_TRUE(CompressStream(&S));
    ASSERT_TRUE(DecompressStream(&S, Expected)) << Expected;
    EXPECT_EQ(S.Position(), 0);
    EXPECT_EQ(Content(S), Original) << Expected;
  }
  // Data that compresses a thousandfold grows the buffer many times over.
  const std::vector<Byte> Zeros(1 << 20, 0);
  TMemoryStream Z;
  Fill(Z, Zeros);
  ASSERT_TRUE(CompressStream(&Z));
  ASSERT_TRUE(DecompressStream(&Z, 0));
  EXPECT_EQ(Content(Z), Zeros);
}

TEST(RtUtilStreams, FailedDecompressionLeavesTheStreamUntouched) {
  std::vector<Byte> Packed;
  {
    TMemoryStream S;
    Fill(S, Sample(5000));
    ASSERT_TRUE(CompressStream(&S));
    Packed = Content(S);
  }
  // Half of the stream: the data breaks off and the closing checksum is missing.
  std::vector<Byte> Truncated(Packed.begin(), Packed.begin() + Integer(Packed.size()) / 2);
  std::vector<Byte> Corrupt = Packed;
  // Inverts one byte in the middle, so the header is still good and the damage shows only while
  // inflating or at the checksum.
  Corrupt[Corrupt.size() / 2] ^= 0xFF;
  const std::vector<Byte> NotZlib = {'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't'}, Empty;
  const std::vector<Byte>* const Bads[] = {&Truncated, &Corrupt, &NotZlib, &Empty};
  for (const std::vector<Byte>* Bad : Bads) {
    TMemoryStream S;
    // An empty vector may have a null data pointer, so nothing is written and the new stream stays
    // empty.
    if (!Bad->empty()) Fill(S, *Bad);
    // A position that is neither the start nor where Fill ends. For the empty stream it even lies
    // beyond the end and must be kept all the same.
    S.SetPosition(3);
    EXPECT_FALSE(DecompressStream(&S, 0)) << Bad->size();
    EXPECT_EQ(Content(S), *Bad);
    EXPECT_EQ(S.Position(), 3) << "the position is kept too";
  }
}

// A zlib stream of Count zero bytes, deflated as runs (a thousandfold, as far as deflate goes).
std::vector<Byte> DeflatedZeros(size_t Count) {
  const std::vector<Byte> Zeros(1 << 20);
  std::vector<Byte> Out, Buffer(1 << 16);
  z_stream Z{};
  // 15 window bits select the zlib format with its header and checksum. Z_RLE looks only for
  // repeats of the preceding byte, which is all that a run of zeros needs.
  deflateInit2(&Z, 9, Z_DEFLATED, 15, 8, Z_RLE);
  for (;;) {
    const size_t N = std::min(Count, Zeros.size());
    // Reduced before deflate is called, since a Count of zero is what selects Z_FINISH. When asked
    // for no bytes at all, the first round finishes at once and gives a valid empty stream.
    Count -= N;
    Z.next_in = const_cast<Byte*>(Zeros.data());
    Z.avail_in = uInt(N);
    do {
      Z.next_out = Buffer.data();
      Z.avail_out = uInt(Buffer.size());
      deflate(&Z, Count ? Z_NO_FLUSH : Z_FINISH);
      Out.insert(Out.end(), Buffer.data(), Z.next_out);
    } while (Z.avail_out == 0);
    if (!Count) break;
  }
  deflateEnd(&Z);
  return Out;
}

TEST(RtUtilStreams, DecompressionStopsAtItsLimit) {
  struct TCase {
    size_t Plain;
    Int64 Limit;
    Integer Expected;
    bool Inflates;
  } const Cases[] = {
      {1000, 1000, 0, true},     {1001, 1000, 0, false},         {1000, 1000, 5000, true},
      {100000, 99999, 0, false}, {100000, 100000, 100000, true}, {0, 0, 0, true},
  };
  // The limit itself is allowed: 1000 bytes pass a limit of 1000 and 1001 do not. A hint of 5000
  // above that limit is no reason to refuse.
  for (const TCase& C : Cases) {
    const std::vector<Byte> Packed = DeflatedZeros(C.Plain);
    TMemoryStream S;
    Fill(S, Packed);
    S.SetPosition(2);
    EXPECT_EQ(DecompressStream(&S, C.Expected, C.Limit), C.Inflates) << C.Plain << " / " << C.Limit;
    if (C.Inflates) {
      EXPECT_EQ(Content(S), std::vector<Byte>(C.Plain)) << C.Plain;
    } else {
      EXPECT_EQ(Content(S), Packed) << "refused: the stream keeps what it held";
      EXPECT_EQ(S.Position(), 2);
    }
  }
  // Without a limit of its own, a stream may inflate to 256 MiB and no more.
  TMemoryStream Bomb;
  // One byte past the default limit. Deflate shrinks at most about 1032 to 1, so some 260,000
  // packed bytes are enough to ask for this much memory.
  Fill(Bomb, DeflatedZeros((size_t(256) << 20) + 1));
  EXPECT_LT(Bomb.Size(), 300000);
  EXPECT_FALSE(DecompressStream(&Bomb, 0));
}

TEST(RtUtilStreams, DataBehindTheCompressedStreamIsAnError) {
  const std::vector<Byte> Original = Sample(3000);
  TMemoryStream S;
  Fill(S, Original);
  ASSERT_TRUE(CompressStream(&S));
  std::vector<Byte> Packed = Content(S);
  // One stray zero byte, then a second complete zlib stream: streams set end to end are refused,
  // not joined.
  for (const std::vector<Byte>& Tail : {std::vector<Byte>{0}, std::vector<Byte>(Packed)}) {
    std::vector<Byte> Longer = Packed;
    Longer.insert(Longer.end(), Tail.begin(), Tail.end());
    Fill(S, Longer);
    EXPECT_FALSE(DecompressStream(&S, 0)) << Tail.size();
    EXPECT_EQ(Content(S), Longer);
  }
}

// An IStream over a byte vector that can be told to refuse seeks and size changes.
class TVectorStream : public TInterfacedObject, public IStream {
  QW_INTERFACES(TInterfacedObject, IStream)
public:
  std::vector<Byte> Data;
  // May lie beyond the end, as Seek sets no upper bound; Read and Write each deal with that.
  UInt64 Pos = 0;
  bool Refuse = false;

  HRESULT Read(void* pv, Cardinal cb, Cardinal* pcbRead) override {
    // The inner minimum holds the position to the size, so the unsigned subtraction cannot wrap
    // and reading past the end gives zero bytes.
    const Cardinal N = Cardinal(std::min<UInt64>(cb, Data.size() - std::min<UInt64>(Pos, Data.size())));
    if (N) std::memcpy(pv, Data.data() + Pos, N);
    Pos += N;
    *pcbRead = N;
    // A short read is still a success code; the caller learns of it from the count.
    return N < cb ? S_FALSE : S_OK;
  }
  HRESULT Write(const void* pv, Cardinal cb, Cardinal* pcbWritten) override {
    // Grows to fit the write; if the position was beyond the old end, the gap is filled with
    // zeros.
    if (Pos + cb > Data.size()) Data.resize(Pos + cb);
    std::memcpy(Data.data() + Pos, pv, cb);
    Pos += cb;
    *pcbWritten = cb;
    return S_OK;
  }
  HRESULT Seek(Int64 Move, Cardinal Origin, UInt64* NewPos) override {
    // A move of zero from the current position is the way to ask where the stream stands, so it is
    // answered even while refusing. The adapter test depends on that.
    if (Refuse && !(Move == 0 && Origin == STREAM_SEEK_CUR)) return STG_E_INVALIDFUNCTION;
    const Int64 Base = Origin == STREAM_SEEK_SET ? 0 : Origin == STREAM_SEEK_CUR ? Int64(Pos) : Int64(Data.size());
    Pos = UInt64(Base + Move);
    if (NewPos) *NewPos = Pos;
    return S_OK;
  }
  HRESULT SetSize(UInt64 Size) override {
    if (Refuse) return STG_E_MEDIUMFULL;
    Data.resize(Size);
    return S_OK;
  }
  HRESULT CopyTo(IStream*, UInt64, UInt64*, UInt64*) override { return E_NOTIMPL; }
  HRESULT Commit(Cardinal) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(UInt64, UInt64, Cardinal) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(UInt64, UInt64, Cardinal) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, Cardinal) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

TEST(RtUtilStreams, StreamAdapter) {
  ComPtr<TVectorStream> Com(new TVectorStream);
  std::unique_ptr<TIStreamAdapter> S(CreateStream(Com.Get()));
  EXPECT_EQ(Com->RefCount(), 2) << "the adapter holds one reference";
  S->WriteBuffer("hello world", 11);
  EXPECT_EQ(S->Size(), 11);
  S->SetPosition(6);
  // Zeroed, so the five bytes read are followed by a terminator and can be compared as a string.
  char Buf[8] = {};
  EXPECT_EQ(S->Read(Buf, 8), 5) << "a short read shows as a short count";
  EXPECT_STREQ(Buf, "world");
  S->SetSize(5);
  EXPECT_EQ(Com->Data.size(), 5u);
  // The size is 5 after the cut, so two back from the end is 3. The refused seek below must still
  // report this 3.
  EXPECT_EQ(S->Seek(-2, soEnd), 3);
  Com->Refuse = true;
  EXPECT_EQ(S->Seek(0, soBeginning), 3) << "a refused seek answers the current position";
  EXPECT_THROW(S->SetSize(1), Exception);
  try {
    S->SetSize(1);
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Error setting stream size");
  }
  // 7 is none of the three seek origins; it must be refused by an exception.
  EXPECT_THROW(S->Seek(0, TSeekOrigin(7)), Exception);
  S.reset();
  EXPECT_EQ(Com->RefCount(), 1);
}

TEST(RtUtilStreams, ListRoutines) {
  struct {
    std::vector<AnsiString> Start;
    Integer Count;
    bool Repeat;
    std::vector<AnsiString> Result;
  } const Cases[] = {
      {{"a", "b"}, 4, true, {"a", "b", "b", "b"}},
      {{"a", "b"}, 4, false, {"a", "b", "", ""}},
      {{"a", "b"}, 1, true, {"a"}},
      {{"a", "b"}, 0, true, {}},
      {{"a", "b"}, -3, false, {}},
      {{}, 2, true, {"", ""}},
  };
  for (const auto& C : Cases) {
    TStringList L;
    for (const auto& S : C.Start) L.Add(S);
    // Brings the list to Count entries: a longer list is cut, a shorter one gets copies of its
    // last entry or empty strings. An empty list has nothing to repeat, and a negative count
    // empties the list.
    FillListToFull(&L, C.Count, C.Repeat);
    std::vector<AnsiString> Got;
    for (Integer I = 0; I < L.Count(); ++I) Got.push_back(L.Strings(I));
    EXPECT_EQ(Got, C.Result) << C.Count;
  }
  TStringList L;
  TObject A, B, C;
  L.AddObject("1", &A);
  L.AddObject("2", &B);
  L.AddObject("3", &C);
  // Only the texts change places, so "3" now stands beside the object that was added with "1".
  ReverseList(&L);
  EXPECT_EQ(L.Strings(0) + L.Strings(1) + L.Strings(2), "321");
  EXPECT_EQ(L.Objects(0), &A) << "objects stay where they are";
}

TEST(RtUtilStreams, NumbersBitsAndInterfaces) {
  struct {
    double X;
    Integer R;
  } const Rounds[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}, {2147483646.6, 2147483647},
      {0.49, 0}};
  // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and values out of range stop at the
  // nearest limit. The lowest value is written as a subtraction because 2147483648 does not fit an
  // int.
  for (const auto& C : Rounds) EXPECT_EQ(RoundSaturate(C.X), C.R) << C.X;
  EXPECT_EQ(ReverseBits(1), 2147483648u);
  // Each hex digit is mirrored and their order reversed: the final 8 (1000) becomes the leading 1
  // (0001), then 7 becomes E, and so on.
  EXPECT_EQ(ReverseBits(0x12345678), 0x1E6A2C48u);
  EXPECT_EQ(ReverseBits(ReverseBits(0xDEADBEEF)), 0xDEADBEEFu);

  ComPtr<IInterfaceList> List = CreateInterfaceList();
  ComPtr<TVectorStream> Item(new TVectorStream);
  EXPECT_EQ(List->Add(static_cast<IStream*>(Item.Get())), 0);
  EXPECT_EQ(List->Add(nullptr), 1);
  // One reference is the test's own pointer and the other the list's; Clear must give the latter
  // back. Null is accepted as an entry and takes an index of its own.
  EXPECT_EQ(Item->RefCount(), 2);
  EXPECT_EQ(List->IndexOf(static_cast<IStream*>(Item.Get())), 0);
  EXPECT_THROW(List->Get(2), EListError);
  List->Clear();
  EXPECT_EQ(Item->RefCount(), 1);

  TNonRefCountedInterfacedObject Plain;
  IInterface* I = &Plain;
  // The object lives on the stack, so Release must not reach zero and delete it. Both calls answer
  // 1 and count nothing.
  EXPECT_EQ(I->AddRef(), 1);
  EXPECT_EQ(I->Release(), 1);
  EXPECT_EQ(PointerToObject(&Plain), &Plain);
}

}  // namespace
}  // namespace qw
