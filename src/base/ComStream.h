// The system's stream interfaces, ISequentialStream and IStream, in their slot order.
#pragma once

#include "base/Com.h"

namespace qw {

// Seek origins of IStream::Seek.
inline constexpr Cardinal STREAM_SEEK_SET = 0;
inline constexpr Cardinal STREAM_SEEK_CUR = 1;
inline constexpr Cardinal STREAM_SEEK_END = 2;

// The high bit makes these codes negative as HRESULT, so FAILED holds for them.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = HRESULT(0x80030001);
inline constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070);

/// What IStream::Stat reports. Times are file times (100-nanosecond units since 1601).
struct STATSTG {
  WideChar* pwcsName = nullptr;
  Cardinal type = 0;
  UInt64 cbSize = 0;
  Int64 mtime = 0, ctime = 0, atime = 0;
  Cardinal grfMode = 0;
  Cardinal grfLocksSupported = 0;
  GUID clsid{};
  Cardinal grfStateBits = 0;
  Cardinal reserved = 0;
};

// Declaration order fixes the binary layout: the three IInterface methods come first, so Read is
// the fourth slot and Write the fifth. Reordering or inserting methods would break callers built
// against the standard layout.
struct ISequentialStream : IInterface {
  // Hides the inherited IID, so templates that use U::IID query for this interface and not for its
  // base.
  static constexpr GUID IID{"{0C733A30-2A1C-11CE-ADE5-00AA0044773D}"};
  virtual HRESULT Read(void* pv, Cardinal cb, Cardinal* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, Cardinal cb, Cardinal* pcbWritten) = 0;
};

// QW_INTERFACES matches just the interfaces it is given, so a class that lists IStream alone does
// not answer a query for ISequentialStream.
struct IStream : ISequentialStream {
  static constexpr GUID IID{"{0000000C-0000-0000-C000-000000000046}"};
  // The move is signed, so a negative value steps back from the current position or the end.
  virtual HRESULT Seek(Int64 dlibMove, Cardinal dwOrigin, UInt64* plibNewPosition) = 0;
  virtual HRESULT SetSize(UInt64 libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, UInt64 cb, UInt64* pcbRead, UInt64* pcbWritten) = 0;
  virtual HRESULT Commit(Cardinal grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(UInt64 libOffset, UInt64 cb, Cardinal dwLockType) = 0;
  virtual HRESULT UnlockRegion(UInt64 libOffset, UInt64 cb, Cardinal dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, Cardinal grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;
};

}  // namespace qw
