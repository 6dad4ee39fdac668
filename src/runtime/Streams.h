// Small building blocks: a stream over a system stream interface, zlib compression of memory
// streams in place, an interfaced base without reference counting, and routines on string lists,
// interface lists, numbers and bits.
#pragma once

#include "base/Com.h"
#include "base/Streams.h"

namespace qw {

struct IStream;
struct IInterfaceList;
class TMemoryStream;
class TStrings;

/// A stream over an IStream, holding one reference to it.
class TIStreamAdapter : public TStream {
  QW_CLASS(TIStreamAdapter, TStream)
public:
  explicit TIStreamAdapter(IStream* AStream);
  ~TIStreamAdapter() override;

  /// The bytes the stream reports as read; its status is not examined.
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  /// The new position, or the current one when the stream refuses the seek.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  /// Raises Exception "Error setting stream size" when the stream refuses.
  void SetSize(Int64 NewSize) override;
  IStream* Stream() const { return FStream; }

private:
  IStream* FStream;
};

/// An interfaced object whose references count nothing (AddRef and Release answer 1); its owner
/// frees it.
class TNonRefCountedInterfacedObject : public TInterfacedObjectNoRef {
  QW_CLASS(TNonRefCountedInterfacedObject, TInterfacedObjectNoRef)
public:
  Integer AddRef() override { return 1; }
  Integer Release() override { return 1; }
};

/// A new adapter over AStream, owned by the caller.
TIStreamAdapter* CreateStream(IStream* AStream);
/// Replaces the whole content of Stream by its zlib stream (level 9) and sets the position to 0.
/// On failure the stream keeps its content and position, and the answer is false.
bool CompressStream(TMemoryStream* Stream);
/// The most bytes DecompressStream inflates a stream to unless told otherwise.
inline constexpr Int64 DefaultDecompressLimit = Int64(256) << 20;
/// Replaces the zlib stream that Stream holds by what it inflates to (ExpectedSize, when known,
/// sizes the first buffer) and sets the position to 0. A stream that inflates to more than
/// MaxSize bytes, is damaged or has data behind its end fails: the stream keeps its content and
/// position, and the answer is false.
bool DecompressStream(TMemoryStream* Stream, Integer ExpectedSize, Int64 MaxSize = DefaultDecompressLimit);
/// Appends the last string (or empty strings) or deletes from the end until List holds Count.
void FillListToFull(TStrings* List, Integer Count, bool RepeatLast);
/// Reverses the order of the strings; their objects stay where they are.
void ReverseList(TStrings* List);
ComPtr<IInterfaceList> CreateInterfaceList();
inline TObject* PointerToObject(void* P) { return static_cast<TObject*>(P); }
/// X rounded half to even, limited to the 32-bit range.
Integer RoundSaturate(Double X);
/// Bit i of the result is bit 31 - i of Value.
Cardinal ReverseBits(Cardinal Value);

}  // namespace qw
