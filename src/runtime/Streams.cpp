/*
 * Adapts a COM stream to the module's own stream class, packs and unpacks memory streams with
 * zlib, and adds small helpers for lists, rounding and bits. CompressStream and DecompressStream
 * build their result in a separate buffer and hand it to ReplaceContent only after zlib has
 * succeeded, so a failed run leaves the stream's content as it was. Both report failure,
 * exceptions included, by returning false.
 */
#include "runtime/Streams.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/ComStream.h"
#include "base/Exceptions.h"
#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "base/ZlibLibrary.h"

namespace qw {

QW_CLASS_IMPL(TIStreamAdapter, "Rt_Util")
QW_CLASS_IMPL(TNonRefCountedInterfacedObject, "Rt_Util")

TIStreamAdapter::TIStreamAdapter(IStream* AStream) : FStream(AStream) {
  // The adapter holds a reference of its own, given back in the destructor, so the caller may
  // release its reference earlier.
  if (FStream) FStream->AddRef();
}

TIStreamAdapter::~TIStreamAdapter() {
  if (FStream) FStream->Release();
}

Integer TIStreamAdapter::Read(void* Buffer, Integer Count) {
  Cardinal Done = 0;
  // A negative count becomes 0, since the cast would turn -1 into 4294967295. The call's status is
  // not looked at: a failure shows only as a small or zero count.
  FStream->Read(Buffer, Cardinal(std::max(Count, 0)), &Done);
  return Integer(Done);
}

Integer TIStreamAdapter::Write(const void* Buffer, Integer Count) {
  Cardinal Done = 0;
  FStream->Write(Buffer, Cardinal(std::max(Count, 0)), &Done);
  return Integer(Done);
}

Int64 TIStreamAdapter::Seek(Int64 Offset, TSeekOrigin Origin) {
  Cardinal From;
  switch (Origin) {
    case soBeginning: From = STREAM_SEEK_SET; break;
    case soCurrent: From = STREAM_SEEK_CUR; break;
    case soEnd: From = STREAM_SEEK_END; break;
    default: throw Exception("Unknown seek origin");
  }
  UInt64 Position = 0;
  if (SUCCEEDED(FStream->Seek(Offset, From, &Position))) return Int64(Position);
  // A refused seek does not raise; a move by 0 asks where the stream stands, and that position is
  // returned.
  FStream->Seek(0, STREAM_SEEK_CUR, &Position);
  return Int64(Position);
}

void TIStreamAdapter::SetSize(Int64 NewSize) {
  // The sign is tested before the cast, which would make a huge size of a negative one.
  if (NewSize < 0 || FAILED(FStream->SetSize(UInt64(NewSize)))) throw Exception("Error setting stream size");
}

TIStreamAdapter* CreateStream(IStream* AStream) { return new TIStreamAdapter(AStream); }

// ---- Compression ------------------------------------------------------------------------------

namespace {

/// Replaces the stream's content by Bytes. The stream's memory is resized first, which either
/// succeeds or raises before anything changed.
void ReplaceContent(TMemoryStream* Stream, const std::vector<Byte>& Bytes) {
  Stream->SetSize(Int64(Bytes.size()));
  if (!Bytes.empty()) std::memcpy(Stream->Memory(), Bytes.data(), Bytes.size());
  Stream->SetPosition(0);
}

size_t RoundUp256(size_t N) { return (N + 255) & ~size_t(255); }

}  // namespace

bool CompressStream(TMemoryStream* Stream) {
  try {
    const uLong InSize = uLong(Stream->Size());
    // compressBound gives the largest size the packed data can have, so one call is enough and no
    // growing loop is needed.
    std::vector<Byte> Out(compressBound(InSize));
    uLongf OutSize = uLongf(Out.size());
    if (compress2(Out.data(), &OutSize, static_cast<const Bytef*>(Stream->Memory()), InSize, 9) != Z_OK) return false;
    Out.resize(OutSize);
    ReplaceContent(Stream, Out);
    return true;
  } catch (...) {
    return false;
  }
}

bool DecompressStream(TMemoryStream* Stream, Integer ExpectedSize, Int64 MaxSize) {
  try {
    const size_t InSize = size_t(Stream->Size());
    // zlib counts its input in a uInt, so a larger size would be cut off in avail_in.
    if (InSize > std::numeric_limits<uInt>::max()) return false;
    const size_t Step = std::max<size_t>(RoundUp256(InSize), 256);
    // The buffer never grows beyond one byte over the limit: filling that byte is the failure.
    const size_t Cap = size_t(std::max<Int64>(MaxSize, 0)) + 1;
    // Deflate packs at most 1032 bytes into one: an expected size beyond that (a damaged header's)
    // does not size the first buffer.
    const size_t Most = InSize * 1032 + 256;
    // For 100 bytes of input, an expected size of 1000 gives a 1000-byte buffer, and none given
    // gives 256. With MaxSize 500 the first is cut to 501.
    std::vector<Byte> Out(std::min(ExpectedSize > 0 ? std::min(size_t(ExpectedSize), Most) : Step, Cap));
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK) return false;
    Z.next_in = static_cast<Bytef*>(Stream->Memory());
    Z.avail_in = uInt(InSize);
    int Status = Z_OK;
    while (Status == Z_OK) {
      if (Z.total_out == Out.size()) {
        if (Out.size() == Cap) break;  // more than MaxSize
        // Grows by half, but at least by Step: with a Step of 256 the sizes run 256, 512, 768,
        // 1152, as far as Cap allows.
        Out.resize(std::min(Out.size() + std::max(Step, Out.size() / 2), Cap));
      }
      // Set anew on each round because resizing may have moved the buffer.
      Z.next_out = Out.data() + Z.total_out;
      Z.avail_out = uInt(Out.size() - Z.total_out);
      Status = inflate(&Z, Z_NO_FLUSH);
      // With output space left, the same status means that the input ended too early; it then
      // stays an error and ends the loop.
      if (Status == Z_BUF_ERROR && Z.avail_out == 0) Status = Z_OK;  // only the output was full
    }
    const size_t Produced = Z.total_out;
    const bool Trailing = Z.avail_in != 0;
    inflateEnd(&Z);
    // Accepts just one complete zlib stream with nothing behind it. For MaxSize 500 Cap is 501, so
    // 500 bytes pass and 501 fail.
    if (Status != Z_STREAM_END || Produced >= Cap || Trailing) return false;
    Out.resize(Produced);
    ReplaceContent(Stream, Out);
    return true;
  } catch (...) {
    return false;
  }
}

// ---- Lists, numbers and bits ------------------------------------------------------------------

void FillListToFull(TStrings* List, Integer Count, bool RepeatLast) {
  // With RepeatLast, "a", "b" filled to 4 gives "a", "b", "b", "b"; an empty list has no last line
  // and gets empty ones. A smaller Count cuts the list from its end.
  const AnsiString Filler = RepeatLast && List->Count() > 0 ? List->Strings(List->Count() - 1) : AnsiString();
  // Room for all at once: a count the memory cannot hold fails here, before the lines are added.
  if (Count > List->Count()) List->SetCapacity(Count);
  while (List->Count() < Count) List->Add(Filler);
  while (List->Count() > std::max(Count, 0)) List->Delete(List->Count() - 1);
}

void ReverseList(TStrings* List) {
  const Integer N = List->Count();
  // Stops at half the count, since going on would swap the lines back; the middle line of an odd
  // count stays.
  for (Integer I = 0; I < N / 2; ++I) {
    const AnsiString S = List->Strings(I);
    List->SetStrings(I, List->Strings(N - 1 - I));
    List->SetStrings(N - 1 - I, S);
  }
}

ComPtr<IInterfaceList> CreateInterfaceList() { return ComPtr<IInterfaceList>(new TInterfaceList); }

Integer RoundSaturate(Double X) {
  // The limits are checked before the cast, because converting a double outside the integer's
  // range is undefined. NaN fails both comparisons and is caught after them.
  if (X >= 2147483647.0) return 2147483647;
  if (X <= -2147483648.0) return -2147483647 - 1;
  if (std::isnan(X)) return 0;
  return Integer(std::nearbyint(X));
}

// Swaps single bits, then pairs, groups of four, bytes and halves. The value 1 moves through 2, 8,
// 0x80 and 0x8000 to 0x80000000.
Cardinal ReverseBits(Cardinal V) {
  V = ((V >> 1) & 0x55555555u) | ((V & 0x55555555u) << 1);
  V = ((V >> 2) & 0x33333333u) | ((V & 0x33333333u) << 2);
  V = ((V >> 4) & 0x0F0F0F0Fu) | ((V & 0x0F0F0F0Fu) << 4);
  V = ((V >> 8) & 0x00FF00FFu) | ((V & 0x00FF00FFu) << 8);
  return (V >> 16) | (V << 16);
}

}  // namespace qw
