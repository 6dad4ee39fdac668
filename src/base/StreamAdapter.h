// TStreamAdapter: the system's stream interface over one of our streams.
#pragma once

#include "base/ComStream.h"

namespace qw {

class TStream;

/// Whether a stream adapter frees its stream when it goes.
enum TStreamOwnership : Byte { soReference, soOwned };

inline constexpr HRESULT STG_E_INVALIDPOINTER = HRESULT(0x80030009);
inline constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001E);
inline constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001D);
inline constexpr HRESULT STG_E_CANTSAVE = HRESULT(0x80030103);
inline constexpr HRESULT STG_E_REVERTED = HRESULT(0x80030102);

/// An IStream that reads, writes, seeks and sizes Stream. Errors of the stream come back as
/// failure codes; nothing is committed or reverted (a stream writes through), and it cannot be
/// cloned or locked.
class TStreamAdapter : public TInterfacedObject, public IStream {
  QW_CLASS(TStreamAdapter, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IStream, ISequentialStream)
public:
  TStreamAdapter(TStream* Stream, TStreamOwnership Ownership = soReference);
  /// Frees the stream when the adapter owns it.
  ~TStreamAdapter() override;

  HRESULT Read(void* pv, Cardinal cb, Cardinal* pcbRead) override;
  HRESULT Write(const void* pv, Cardinal cb, Cardinal* pcbWritten) override;
  HRESULT Seek(Int64 dlibMove, Cardinal dwOrigin, UInt64* plibNewPosition) override;
  HRESULT SetSize(UInt64 libNewSize) override;
  HRESULT CopyTo(IStream* pstm, UInt64 cb, UInt64* pcbRead, UInt64* pcbWritten) override;
  /// S_OK: the stream has nothing held back.
  HRESULT Commit(Cardinal grfCommitFlags) override;
  /// STG_E_REVERTED: what was written stays.
  HRESULT Revert() override;
  HRESULT LockRegion(UInt64 libOffset, UInt64 cb, Cardinal dwLockType) override;
  HRESULT UnlockRegion(UInt64 libOffset, UInt64 cb, Cardinal dwLockType) override;
  /// The size; the other fields stay zero.
  HRESULT Stat(STATSTG* pstatstg, Cardinal grfStatFlag) override;
  /// E_NOTIMPL, *ppstm nil.
  HRESULT Clone(IStream** ppstm) override;

  TStream* Stream() const { return FStream; }
  TStreamOwnership StreamOwnership() const { return FOwnership; }
  void SetStreamOwnership(TStreamOwnership Value) { FOwnership = Value; }

private:
  TStream* FStream;
  TStreamOwnership FOwnership;
};

}  // namespace qw
