// Component suppliers: the supplier base (ISupplier), the worker thread that runs background
// searches one at a time from a queue, and the result objects. The search against a supplier's
// service is a concrete thread class's; none is built here.
//
// A background search is posted to the worker as an argument object with the message of its kind
// (CM_SUPPLIER_SEARCHBYKEYWORD and its siblings); the worker frees it once the search has run.
//
// A background search reports to a result sink chosen for its window handle: by default the
// window hears, by posted messages (so the worker never waits on the window),
// CM_SUPPLIER_ENDSEARCHBYKEYWORD (wParam and lParam 0) when a keyword search ends, and
// CM_SUPPLIER_SEARCHERROR when a search fails, with wParam an ISearchError whose reference the
// window takes over. Without a window a failure is shown on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/InterfaceList.h"
#include "base/Threads.h"
#include "design/RT_Supplier.idl.h"

namespace qw {

using RT_Supplier::ISearchError;
using RT_Supplier::ISearchStatistics;
using RT_Supplier::ISupplier;
using RT_Supplier::ISupplierSearchResults;
using RT_Supplier::ISupplierSourceRelationship;
using RT_Supplier::TSkipOptionSet;

class TSearchError : public TInterfacedObject, public ISearchError {
  QW_CLASS(TSearchError, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISearchError)
public:
  TSearchError(const WideString& AErrorMessage, const WideString& ASupplierName)
      : FErrorMessage(AErrorMessage), FSupplierName(ASupplierName) {}
  HRESULT ErrorMessage(WideString* Result) override;
  HRESULT SupplierName(WideString* Result) override;

private:
  WideString FErrorMessage, FSupplierName;
};

class TSearchStatistics : public TInterfacedObject, public ISearchStatistics {
  QW_CLASS(TSearchStatistics, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISearchStatistics)
public:
  TSearchStatistics(Integer ARecordCount, Integer ASearchResultCount, const AnsiString& ASupplierName)
      : FRecordCount(ARecordCount), FSearchResultCount(ASearchResultCount), FSupplierName(ASupplierName) {}
  HRESULT RecordCount(Integer* Result) override;
  HRESULT SearchResultCount(Integer* Result) override;
  HRESULT SupplierName(WideString* Result) override;

private:
  Integer FRecordCount, FSearchResultCount;
  AnsiString FSupplierName;
};

/// A list of found relationships with the search's error and statistics.
class TSupplierSearchResults : public TInterfacedObject, public ISupplierSearchResults {
  QW_CLASS(TSupplierSearchResults, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISupplierSearchResults, RT_Supplier::IInterfaceList)
public:
  // The list.
  ComPtr<IInterface> Get(Integer Index) override { return FList.Get(Index); }
  Integer GetCapacity() override { return FList.GetCapacity(); }
  Integer GetCount() override { return FList.GetCount(); }
  void Put(Integer Index, IInterface* Item) override { FList.Put(Index, Item); }
  void SetCapacity(Integer NewCapacity) override { FList.SetCapacity(NewCapacity); }
  void SetCount(Integer NewCount) override { FList.SetCount(NewCount); }
  void Clear() override { FList.Clear(); }
  void Delete(Integer Index) override { FList.Delete(Index); }
  void Exchange(Integer Index1, Integer Index2) override { FList.Exchange(Index1, Index2); }
  ComPtr<IInterface> First() override { return FList.First(); }
  Integer IndexOf(IInterface* Item) override { return FList.IndexOf(Item); }
  Integer Add(IInterface* Item) override { return FList.Add(Item); }
  void Insert(Integer Index, IInterface* Item) override { FList.Insert(Index, Item); }
  ComPtr<IInterface> Last() override { return FList.Last(); }
  Integer Remove(IInterface* Item) override { return FList.Remove(Item); }
  void Lock() override { FList.Lock(); }
  void Unlock() override { FList.Unlock(); }

  /// Item I as a relationship; nil when it is none.
  HRESULT GetSupplierSourceRelationship(Integer I, ISupplierSourceRelationship** Result) override;
  HRESULT GetSearchError(ISearchError** Result) override;
  HRESULT GetSearchStatistics(ISearchStatistics** Result) override;
  HRESULT SetSearchError(ISearchError* Value) override;
  HRESULT SetSearchStatistics(ISearchStatistics* Value) override;

private:
  TInterfaceList FList;
  ComPtr<ISearchError> FSearchError;
  ComPtr<ISearchStatistics> FSearchStatistics;
};

/// The arguments of a background keyword search.
class TSearchByKeywordArgs : public TObject {
  QW_CLASS(TSearchByKeywordArgs, TObject)
public:
  WideString Keywords;
  Integer RecordCount = 0;
  Integer StartRecord = 0;
  WideString Options;
};

/// The arguments of a background search by the supplier's part number.
class TSearchBySupplierPartNumberArgs : public TObject {
  QW_CLASS(TSearchBySupplierPartNumberArgs, TObject)
public:
  WideString PartNumber;
  TSkipOptionSet SkipOptions;
};

/// The arguments of a background search by the maker's part number.
class TSearchByManufacturerPartNumberArgs : public TObject {
  QW_CLASS(TSearchByManufacturerPartNumberArgs, TObject)
public:
  WideString ManufacturerPartNumber;
};

/// Where a background search reports (see the top of this file).
class TSupplierResultSink {
public:
  virtual ~TSupplierResultSink() = default;
  /// A keyword search for the window has ended, whether or not it succeeded.
  virtual void SearchEnded(HWND AHandle) = 0;
  /// A search for the window failed.
  virtual void SearchFailed(HWND AHandle, const WideString& ASupplierName, const WideString& AMessage) = 0;
};

/// The default sink: posts to the window, or shows a failure on the main thread without one.
class TWindowResultSink : public TSupplierResultSink {
public:
  void SearchEnded(HWND AHandle) override;
  void SearchFailed(HWND AHandle, const WideString& ASupplierName, const WideString& AMessage) override;
};

/// The worker of one supplier: background requests run one at a time in arrival order.
class TSupplierThread : public TThread {
  QW_CLASS(TSupplierThread, TThread)
public:
  TSupplierThread(bool CreateSuspended, const WideString& ASupplierName);
  ~TSupplierThread() override;
  /// Stops taking requests, wakes the worker and waits for it.
  void BeforeDestruction() override;

  const WideString& SupplierName() const { return FSupplierName; }
  /// Replaces the default sink (nil: the default again).
  void SetResultSink(std::shared_ptr<TSupplierResultSink> ASink);

  // Queue a request; raise when the worker is gone (the request is dropped).
  void BackgroundSearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer StartRecord,
                                 const WideString& Options, HWND Handle);
  void BackgroundSearchBySupplierPartNumber(const WideString& SupplierPartNumber, const TSkipOptionSet& SkipOptions,
                                            HWND Handle);
  void BackgroundSearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber, HWND Handle);
  /// Asks the worker to end once it has taken the requests queued before.
  void PostQuit();
  /// Waits until every queued request has run, or the worker has ended; false on time-out.
  bool WaitIdle(Cardinal TimeoutMs);
  /// Whether the worker still takes requests.
  bool Running() const;

  // The searches of a concrete supplier. Background requests call them on the worker (Handle:
  // the request's window); direct searches on the caller's thread with Handle 0, so they may
  // overlap.
  virtual ComPtr<ISupplierSearchResults> SearchByKeyword(const WideString& Keywords, Integer RecordCount,
                                                         Integer StartRecord, const WideString& Options,
                                                         HWND Handle) = 0;
  virtual ComPtr<ISupplierSourceRelationship> SearchBySupplierPartNumber(const WideString& SupplierPartNumber,
                                                                         const TSkipOptionSet& SkipOptions,
                                                                         HWND Handle) = 0;
  virtual ComPtr<ISupplierSearchResults> SearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber,
                                                                        HWND Handle) = 0;

protected:
  void Execute() override;

private:
  struct TRequest {
    UINT Message = 0;  // CM_SUPPLIER_SEARCHBY...; 0 asks the worker to end
    std::unique_ptr<TObject> Args;
    HWND Handle = 0;
  };
  void Post(UINT AMessage, std::unique_ptr<TObject> AArgs, HWND AHandle);
  void Run(TRequest& ARequest);
  void Stop();
  std::shared_ptr<TSupplierResultSink> Sink();

  WideString FSupplierName;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TRequest> FQueue;
  bool FBusy = false;
  bool FClosed = false;
  std::shared_ptr<TSupplierResultSink> FSink;
};

/// The base of a supplier: searches go to its worker thread, which a concrete supplier makes.
class TAbstractSupplier : public TInterfacedObject, public ISupplier {
  QW_CLASS(TAbstractSupplier, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISupplier)
public:
  /// ABrandIndex is the concrete supplier's.
  explicit TAbstractSupplier(Integer ABrandIndex);
  ~TAbstractSupplier() override;

  HRESULT SupplierName(WideString* Result) override;
  /// A concrete supplier's; raises EAbstractError here.
  HRESULT GetOptionsPage(RT_ClientServerInterface::IOptionsPage** Result) override;
  HRESULT GetState_Enabled(LongBool* Result) override;
  HRESULT SetState_Enabled(LongBool Value) override;
  HRESULT BackgroundSearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer StartRecord,
                                    const WideString& Options, HWND Handle) override;
  HRESULT BackgroundSearchBySupplierPartNumber(const WideString& SupplierPartNumber, const TSkipOptionSet& SkipOptions,
                                               HWND Handle) override;
  HRESULT BackgroundSearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber, HWND Handle) override;
  HRESULT SearchBySupplierPartNumber(const WideString& SupplierPartNumber, const TSkipOptionSet& SkipOptions,
                                     ISupplierSourceRelationship** Result) override;
  HRESULT SearchByManufacturerPartNumber(const WideString& ManufacturerPartNumber,
                                         ISupplierSearchResults** Result) override;
  HRESULT SearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer StartRecord,
                          const WideString& Options, ISupplierSearchResults** Result) override;

  bool Enabled = true;
  WideString Name;

protected:
  /// The worker; the concrete supplier creates it, the supplier frees it.
  TSupplierThread* FSearchThread = nullptr;
};

}  // namespace qw
