// Work that a worker thread hands to the host, which runs it on its main thread.
//
// A worker creates a descendant of TThreadSynchronize carrying its result and passes it to
// ClientAPI_Synchronize (ClientProcs.h) without waiting. The module keeps the object in its
// pending list; the host queues it and, on its main thread, calls Synchronize and then
// SynchronizeDone, which drops it from the list. Objects still pending when the module is
// unloaded are withdrawn from the host.
#pragma once

#include "base/Com.h"
#include "base/SyncObjs.h"
#include "host-contract/RT_ThreadSync.idl.h"

namespace qw {

using RT_ThreadSync::IThreadSynchronize;

class TThreadSynchronize : public TInterfacedObject, public IThreadSynchronize {
  QW_CLASS(TThreadSynchronize, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IThreadSynchronize)
public:
  /// Records the calling thread and creates the event (manual reset, not signalled).
  TThreadSynchronize();

  HRESULT SynchronizeDone() override;
  HRESULT GetThreadId(Cardinal* Result) override;
  /// A number that names the object's event to the host (the module never waits on it).
  HRESULT GetEvent(Cardinal* Result) override;

  Cardinal ThreadId() const { return FThreadId; }
  TSimpleEvent& Event() { return FEvent; }

private:
  Cardinal FThreadId;
  Cardinal FEventId;
  TSimpleEvent FEvent;
};

}  // namespace qw
