// Suppliers: the worker's queue, the sinks and the result objects.
#include "design/Supplier.h"

#include <utility>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Dialogs.h"
#include "ui/Forms.h"

namespace qw {

using namespace RT_Supplier;

QW_CLASS_IMPL(TSearchError, "RT_Supplier")
QW_CLASS_IMPL(TSearchStatistics, "RT_Supplier")
QW_CLASS_IMPL(TSupplierSearchResults, "RT_Supplier")
QW_CLASS_IMPL(TSupplierThread, "RT_Supplier")
QW_CLASS_IMPL(TAbstractSupplier, "RT_Supplier")
QW_CLASS_IMPL(TSearchByKeywordArgs, "RT_Supplier")
QW_CLASS_IMPL(TSearchBySupplierPartNumberArgs, "RT_Supplier")
QW_CLASS_IMPL(TSearchByManufacturerPartNumberArgs, "RT_Supplier")

// -- Results ---------------------------------------------------------------------------------------

HRESULT TSearchError::ErrorMessage(WideString* Result) {
  return SafeCall([&] { *Result = FErrorMessage; });
}
HRESULT TSearchError::SupplierName(WideString* Result) {
  return SafeCall([&] { *Result = FSupplierName; });
}

HRESULT TSearchStatistics::RecordCount(Integer* Result) {
  return SafeCall([&] { *Result = FRecordCount; });
}
HRESULT TSearchStatistics::SearchResultCount(Integer* Result) {
  return SafeCall([&] { *Result = FSearchResultCount; });
}
HRESULT TSearchStatistics::SupplierName(WideString* Result) {
  // The name is held as UTF-8 here, unlike in TSearchError, which keeps it wide.
  return SafeCall([&] { *Result = Utf8ToWide(FSupplierName); });
}

HRESULT TSupplierSearchResults::GetSupplierSourceRelationship(Integer I, ISupplierSourceRelationship** Result) {
  return SafeCall([&] {
    ComPtr<ISupplierSourceRelationship> R;
    // An item that does not offer the interface leaves R empty, so the caller gets null with a
    // successful result.
    if (ComPtr<IInterface> Item = FList.Get(I)) Supports(Item, R);
    *Result = R.Detach();
  });
}
HRESULT TSupplierSearchResults::GetSearchError(ISearchError** Result) {
  // The temporary pointer takes a reference of its own and Detach hands it to the caller, while
  // the member keeps its own. With no error set the result is null.
  return SafeCall([&] { *Result = ComPtr<ISearchError>(FSearchError).Detach(); });
}
HRESULT TSupplierSearchResults::GetSearchStatistics(ISearchStatistics** Result) {
  return SafeCall([&] { *Result = ComPtr<ISearchStatistics>(FSearchStatistics).Detach(); });
}
HRESULT TSupplierSearchResults::SetSearchError(ISearchError* Value) {
  return SafeCall([&] { FSearchError = Value; });
}
HRESULT TSupplierSearchResults::SetSearchStatistics(ISearchStatistics* Value) {
  return SafeCall([&] { FSearchStatistics = Value; });
}

// -- Sinks -----------------------------------------------------------------------------------------

void TWindowResultSink::SearchEnded(HWND AHandle) {
  // Posted, not sent, so the worker does not wait for the window to handle it. Without a window
  // nobody is told.
  if (AHandle) PostMessage(AHandle, CM_SUPPLIER_ENDSEARCHBYKEYWORD, 0, 0);
}

void TWindowResultSink::SearchFailed(HWND AHandle, const WideString& ASupplierName, const WideString& AMessage) {
  if (!AHandle) {
    const AnsiString Text = WideToUtf8(ASupplierName + u": " + AMessage);
    // The worker must not show a dialog itself, so the message is queued for the main thread. Text
    // is captured by value because the lambda may run after this method has returned.
    TThread::Queue(nullptr, [Text] { ShowError(Text); });
    return;
  }
  ComPtr<ISearchError> Error(new TSearchError(AMessage, ASupplierName));
  // The window takes over the reference; a window that is gone leaves it here.
  if (PostMessage(AHandle, CM_SUPPLIER_SEARCHERROR, WPARAM(Error.Get()), 0)) (void)Error.Detach();
}

// -- The worker ------------------------------------------------------------------------------------

TSupplierThread::TSupplierThread(bool CreateSuspended, const WideString& ASupplierName)
    : TThread(CreateSuspended), FSupplierName(ASupplierName), FSink(std::make_shared<TWindowResultSink>()) {}

TSupplierThread::~TSupplierThread() = default;

void TSupplierThread::BeforeDestruction() {
  // Comes before the base class's part, so that a worker asleep on the queue has been told to
  // leave by then.
  Stop();
  TThread::BeforeDestruction();
}

// Asks the worker to end and does not wait for it. A search that is running goes on until it
// returns; requests still queued are dropped by Execute. Calling it again does no harm.
void TSupplierThread::Stop() {
  {
    std::lock_guard Guard(FLock);
    // Set under the lock that the worker holds while it checks its wait condition. Otherwise the
    // change could fall between that check and the sleep, and the notification would be missed.
    FClosed = true;
  }
  Terminate();
  FChanged.notify_all();
}

void TSupplierThread::SetResultSink(std::shared_ptr<TSupplierResultSink> ASink) {
  std::lock_guard Guard(FLock);
  // A null sink brings back the window sink, so FSink is not left empty and Execute can call it
  // without a test.
  FSink = ASink ? std::move(ASink) : std::make_shared<TWindowResultSink>();
}

std::shared_ptr<TSupplierResultSink> TSupplierThread::Sink() {
  std::lock_guard Guard(FLock);
  // Returns a shared copy, so the sink is called outside the lock and stays alive even if
  // SetResultSink replaces it during the call.
  return FSink;
}

// Tells whether Post still accepts requests, not whether a search is under way; that is FBusy.
bool TSupplierThread::Running() const {
  std::lock_guard Guard(FLock);
  return !FClosed;
}

void TSupplierThread::Post(UINT AMessage, std::unique_ptr<TObject> AArgs, HWND AHandle) {
  {
    std::lock_guard Guard(FLock);
    // Checked under the same lock as the push. Execute closes and clears the queue under it too,
    // so a request cannot slip in after the clearing and lie there unread.
    if (!FClosed) {
      FQueue.push_back({AMessage, std::move(AArgs), AHandle});
      // The worker and callers of WaitIdle sleep on the same condition variable. Waking just one
      // of them could pick a waiter that has no use for the change.
      FChanged.notify_all();
      return;
    }
  }
  // The arguments go with AArgs.
  throw Exception(WideToUtf8(FSupplierName) + ": the search thread has ended");
}

void TSupplierThread::BackgroundSearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer StartRecord,
                                                const WideString& Options, HWND Handle) {
  // The arguments are kept in an object of their own because the worker reads them after this call
  // has returned. Its class has to match the message posted below, as Run casts by the message
  // alone.
  auto Args = std::make_unique<TSearchByKeywordArgs>();
  Args->Keywords = Keywords;
  Args->RecordCount = RecordCount;
  Args->StartRecord = StartRecord;
  Args->Options = Options;
  Post(CM_SUPPLIER_SEARCHBYKEYWORD, std::move(Args), Handle);
}

void TSupplierThread::BackgroundSearchBySupplierPartNumber(const WideString& SupplierPartNumber,
                                                           const TSkipOptionSet& SkipOptions, HWND Handle) {
  auto Args = std::make_unique<TSearchBySupplierPartNumberArgs>();
  Args->PartNumber = SupplierPartNumber;
  Args->SkipOptions = SkipOptions;
  Post(CM_SUPPLIER_SEARCHBYSUPPLIERPARTNUMBER, std::move(Args), Handle);
}

void TSupplierThread::BackgroundSearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber, HWND Handle) {
  auto Args = std::make_unique<TSearchByManufacturerPartNumberArgs>();
  Args->ManufacturerPartNumber = ManufacturerPartNumber;
  Post(CM_SUPPLIER_SEARCHBYMANUFACTURERPARTNUMBER, std::move(Args), Handle);
}

// Message 0 ends the worker once it is reached, so requests queued earlier are still carried out,
// unlike with Stop. Requests queued behind it are dropped. On a closed queue it raises, as Post
// does.
void TSupplierThread::PostQuit() { Post(0, nullptr, 0); }

bool TSupplierThread::WaitIdle(Cardinal TimeoutMs) {
  std::unique_lock Guard(FLock);
  // An empty queue alone is not idle, because Execute takes a request off before running it; FBusy
  // covers that time. Finished ends the wait for a thread that will not empty its queue any more.
  return WaitWithTimeout(Guard, FChanged, TimeoutMs, [&] { return (FQueue.empty() && !FBusy) || Finished(); });
}

// Carries out one request on the worker's thread, outside the lock, so new requests can be posted
// meanwhile. The casts are unchecked and rely on the Background... methods pairing each message
// with its argument class. Exceptions pass through to Execute.
void TSupplierThread::Run(TRequest& ARequest) {
  // The results of a background search are the concrete search's to report; the interfaces it
  // answers are released at once.
  switch (ARequest.Message) {
    case CM_SUPPLIER_SEARCHBYKEYWORD: {
      auto& A = static_cast<TSearchByKeywordArgs&>(*ARequest.Args);
      SearchByKeyword(A.Keywords, A.RecordCount, A.StartRecord, A.Options, ARequest.Handle);
      break;
    }
    case CM_SUPPLIER_SEARCHBYSUPPLIERPARTNUMBER: {
      auto& A = static_cast<TSearchBySupplierPartNumberArgs&>(*ARequest.Args);
      SearchBySupplierPartNumber(A.PartNumber, A.SkipOptions, ARequest.Handle);
      break;
    }
    case CM_SUPPLIER_SEARCHBYMANUFACTURERPARTNUMBER: {
      auto& A = static_cast<TSearchByManufacturerPartNumberArgs&>(*ARequest.Args);
      SearchByManufacturerPartNumber(A.ManufacturerPartNumber, ARequest.Handle);
      break;
    }
    default: break;
  }
}

// The worker's loop: take a request under the lock, run it without the lock, report a failure to
// the sink, then mark the thread idle. It ends on Stop, on termination or on the message 0 of
// PostQuit.
void TSupplierThread::Execute() {
  // Its destructor runs on whatever way Execute is left, an exception included. It closes the
  // queue so that Post raises from then on, frees the requests left over and wakes those in
  // WaitIdle.
  struct TIdle {
    TSupplierThread& Self;
    ~TIdle() {
      std::lock_guard Guard(Self.FLock);
      Self.FClosed = true;
      Self.FBusy = false;
      Self.FQueue.clear();
      Self.FChanged.notify_all();
    }
  } Idle{*this};
  for (;;) {
    TRequest Request;
    {
      std::unique_lock Guard(FLock);
      FChanged.wait(Guard, [&] { return !FQueue.empty() || FClosed || Terminated(); });
      // Closing wins over waiting requests: they are not run even if the queue is not empty.
      if (FClosed || Terminated()) return;
      Request = std::move(FQueue.front());
      FQueue.pop_front();
      // Set in the same locked step as the removal. Otherwise WaitIdle could see an empty queue
      // and no busy worker while the request is about to run.
      FBusy = true;
    }
    // FBusy is still true here; the destructor of Idle resets it.
    if (!Request.Message) return;
    // A failed search is reported and the loop goes on with the next request. Only Exception and
    // its descendants are caught; anything else leaves the loop.
    try {
      Run(Request);
    } catch (const Exception& E) {
      Sink()->SearchFailed(Request.Handle, FSupplierName, Utf8ToWide(E.Message));
    }
    // A keyword search ends with the end message, failed or not.
    if (Request.Message == CM_SUPPLIER_SEARCHBYKEYWORD) Sink()->SearchEnded(Request.Handle);
    // The arguments are freed before FBusy falls, so they are gone when WaitIdle sees the worker
    // idle, and their destructor runs outside the lock.
    Request.Args.reset();
    std::lock_guard Guard(FLock);
    FBusy = false;
    FChanged.notify_all();
  }
}

// -- The supplier ----------------------------------------------------------------------------------

TAbstractSupplier::TAbstractSupplier(Integer /*ABrandIndex*/) {
  // Hands the host's main window to the Application object. If the client, the window or the
  // Application is missing, nothing is changed.
  if (ComPtr<IClient> C = Client())
    if (const HWND Handle = HWND(OleCheck(&IClient::GetApplicationHandle, C)); Handle && Application)
      Application->SetHandle(Handle);
}

// The supplier owns its search thread. The member is emptied before the thread is freed, so calls
// arriving during the release find no thread instead of a dying one.
TAbstractSupplier::~TAbstractSupplier() { Free(std::exchange(FSearchThread, nullptr)); }

HRESULT TAbstractSupplier::SupplierName(WideString* Result) {
  return SafeCall([&] { *Result = Name; });
}
HRESULT TAbstractSupplier::GetOptionsPage(RT_ClientServerInterface::IOptionsPage** Result) {
  *Result = nullptr;
  // The base class has no page: the caller gets null and a failure result, so a supplier with
  // options must override this.
  return SafeCall([] { throw EAbstractError("Abstract Error"); });
}
HRESULT TAbstractSupplier::GetState_Enabled(LongBool* Result) {
  // True is given as -1, all bits set, the usual form of LongBool; the setter below accepts every
  // nonzero value as true.
  return SafeCall([&] { *Result = Enabled ? -1 : 0; });
}
HRESULT TAbstractSupplier::SetState_Enabled(LongBool Value) {
  return SafeCall([&] { Enabled = Value != 0; });
}

HRESULT TAbstractSupplier::BackgroundSearchByKeyword(const WideString& Keywords, Integer RecordCount,
                                                     Integer StartRecord, const WideString& Options, HWND Handle) {
  return SafeCall([&] {
    // Only queues the request, so success means accepted, not found. Without a thread the call
    // succeeds and does nothing; a closed queue makes Post raise, which SafeCall turns into a
    // failure result.
    if (FSearchThread) FSearchThread->BackgroundSearchByKeyword(Keywords, RecordCount, StartRecord, Options, Handle);
  });
}

HRESULT TAbstractSupplier::BackgroundSearchBySupplierPartNumber(const WideString& SupplierPartNumber,
                                                                const TSkipOptionSet& SkipOptions, HWND Handle) {
  return SafeCall([&] {
    if (FSearchThread) FSearchThread->BackgroundSearchBySupplierPartNumber(SupplierPartNumber, SkipOptions, Handle);
  });
}

HRESULT TAbstractSupplier::BackgroundSearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber,
                                                                    HWND Handle) {
  return SafeCall([&] {
    if (FSearchThread) FSearchThread->BackgroundSearchByManufacturerPartNumber(ManufacturerPartNumber, Handle);
  });
}

HRESULT TAbstractSupplier::SearchBySupplierPartNumber(const WideString& SupplierPartNumber,
                                                      const TSkipOptionSet& SkipOptions,
                                                      ISupplierSourceRelationship** Result) {
  // Runs the search at once on the caller's thread, past the queue. It can therefore overlap a
  // background search on the worker, and a concrete search has to allow for both. The window
  // handle is 0, and the answer comes back through Result, whose reference passes to the caller.
  return SafeCall([&] {
    *Result = FSearchThread ? FSearchThread->SearchBySupplierPartNumber(SupplierPartNumber, SkipOptions, 0).Detach()
                            : nullptr;
  });
}

HRESULT TAbstractSupplier::SearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber,
                                                          ISupplierSearchResults** Result) {
  // Blocks the caller until the search is done; null with success means that there is no search
  // thread.
  return SafeCall([&] {
    *Result =
        FSearchThread ? FSearchThread->SearchByManufacturerPartNumber(ManufacturerPartNumber, 0).Detach() : nullptr;
  });
}

HRESULT TAbstractSupplier::SearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer StartRecord,
                                           const WideString& Options, ISupplierSearchResults** Result) {
  // Unlike the background form, this posts no end message, since that comes from Execute; the
  // caller knows the end by the return.
  return SafeCall([&] {
    *Result = FSearchThread ? FSearchThread->SearchByKeyword(Keywords, RecordCount, StartRecord, Options, 0).Detach()
                            : nullptr;
  });
}

}  // namespace qw
