/*
 * Passes IStream calls on to the wrapped stream, fitting counts and sizes to its signed types and
 * turning its exceptions into result codes. The position is the wrapped stream's own, so using
 * that stream directly also moves where the adapter reads or writes next.
 */
#include "base/StreamAdapter.h"

#include <algorithm>
#include <limits>

#include "base/Exceptions.h"
#include "base/Streams.h"

namespace qw {

QW_CLASS_IMPL(TStreamAdapter, "Classes")

TStreamAdapter::TStreamAdapter(TStream* Stream, TStreamOwnership Ownership) : FStream(Stream), FOwnership(Ownership) {}

// Ownership is looked at only here, so the last SetStreamOwnership decides. With soReference the
// stream is left to its owner.
TStreamAdapter::~TStreamAdapter() {
  if (FOwnership == soOwned) delete FStream;
}

namespace {

// The largest count one call of a stream moves.
constexpr Cardinal cMaxChunk = Cardinal(std::numeric_limits<Integer>::max());

}  // namespace

HRESULT TStreamAdapter::Read(void* pv, Cardinal cb, Cardinal* pcbRead) {
  if (!pv) return STG_E_INVALIDPOINTER;
  Integer Done = 0;
  try {
    // A count of 3000000000 would turn negative as an Integer, so it is cut to 2147483647; the
    // caller sees the shorter count in *pcbRead.
    Done = FStream->Read(pv, Integer(std::min(cb, cMaxChunk)));
  } catch (const Exception&) {
    return STG_E_READFAULT;
  }
  if (pcbRead) *pcbRead = Cardinal(std::max(Done, 0));
  return S_OK;
}

HRESULT TStreamAdapter::Write(const void* pv, Cardinal cb, Cardinal* pcbWritten) {
  if (!pv) return STG_E_INVALIDPOINTER;
  Integer Done = 0;
  try {
    Done = FStream->Write(pv, Integer(std::min(cb, cMaxChunk)));
  } catch (const Exception&) {
    return STG_E_CANTSAVE;
  }
  if (pcbWritten) *pcbWritten = Cardinal(std::max(Done, 0));
  // Compared with the cut count, not cb, so a huge request written up to the limit still succeeds.
  return Done < Integer(std::min(cb, cMaxChunk)) ? STG_E_MEDIUMFULL : S_OK;
}

HRESULT TStreamAdapter::Seek(Int64 dlibMove, Cardinal dwOrigin, UInt64* plibNewPosition) {
  if (dwOrigin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
  try {
    const Int64 Pos = FStream->Seek(dlibMove, TSeekOrigin(dwOrigin));
    if (plibNewPosition) *plibNewPosition = UInt64(Pos);
  } catch (const Exception&) {
    return STG_E_INVALIDFUNCTION;
  }
  return S_OK;
}

HRESULT TStreamAdapter::SetSize(UInt64 libNewSize) {
  if (libNewSize > UInt64(std::numeric_limits<Int64>::max())) return STG_E_INVALIDFUNCTION;
  try {
    FStream->SetSize(Int64(libNewSize));
    // TStream's own SetSize does nothing and raises nothing, so only reading the size back shows
    // that it was not changed.
    if (FStream->Size() != Int64(libNewSize)) return STG_E_MEDIUMFULL;
  } catch (const Exception&) {
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

HRESULT TStreamAdapter::CopyTo(IStream* pstm, UInt64 cb, UInt64* pcbRead, UInt64* pcbWritten) {
  if (!pstm) return STG_E_INVALIDPOINTER;
  UInt64 Read = 0, Written = 0;
  HRESULT Status = S_OK;
  char Buffer[32 * 1024];
  while (Read < cb) {
    Integer Got = 0;
    try {
      // Copying 70000 bytes takes chunks of 32768, 32768 and 4464.
      Got = FStream->Read(Buffer, Integer(std::min<UInt64>(cb - Read, sizeof Buffer)));
    } catch (const Exception&) {
      Status = STG_E_READFAULT;
      break;
    }
    // The source ending before cb bytes is no error: Status stays S_OK and the counts tell how
    // much moved.
    if (Got <= 0) break;
    // Counted before the write, so after a failed write *pcbRead can exceed *pcbWritten, and the
    // source stays past the bytes that were not stored.
    Read += UInt64(Got);
    Cardinal Put = 0;
    Status = pstm->Write(Buffer, Cardinal(Got), &Put);
    Written += Put;
    if (FAILED(Status)) break;
    if (Put < Cardinal(Got)) {
      Status = STG_E_WRITEFAULT;
      break;
    }
  }
  if (pcbRead) *pcbRead = Read;
  if (pcbWritten) *pcbWritten = Written;
  return Status;
}

HRESULT TStreamAdapter::Commit(Cardinal) { return S_OK; }

HRESULT TStreamAdapter::Revert() { return STG_E_REVERTED; }

HRESULT TStreamAdapter::LockRegion(UInt64, UInt64, Cardinal) { return STG_E_INVALIDFUNCTION; }

HRESULT TStreamAdapter::UnlockRegion(UInt64, UInt64, Cardinal) { return STG_E_INVALIDFUNCTION; }

HRESULT TStreamAdapter::Stat(STATSTG* pstatstg, Cardinal) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  *pstatstg = STATSTG{};
  pstatstg->type = 2;  // a stream
  try {
    pstatstg->cbSize = UInt64(FStream->Size());
  } catch (const Exception&) {
    return STG_E_INVALIDFUNCTION;
  }
  return S_OK;
}

HRESULT TStreamAdapter::Clone(IStream** ppstm) {
  if (ppstm) *ppstm = nullptr;
  return E_NOTIMPL;
}

}  // namespace qw
