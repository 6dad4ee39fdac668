/*
 * Tests a supplier whose background searches are queued to one worker thread, while direct
 * searches run on the calling thread. TFakeSupplier hands requests to TFakeSupplierThread, which
 * records them and answers from made-up parts; ends and failures then reach either a window's
 * message queue or a result sink set by the test. Records are written on the worker, so the tests
 * call WaitIdle before they inspect the outcome of background requests. The last test checks the
 * result list without a worker.
 */
#include "design/Supplier.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "design/RT_Supplier.fakes.h"
#include "support/WindowTestKit.h"

namespace qw {
namespace {

using namespace RT_Supplier;

/// A supplier of the tests: its searches answer from a catalogue of parts, "fail" raises the
/// class library's error and "crash" anything else; each search notes the thread it ran on.
class TFakeSupplierThread : public TSupplierThread {
public:
  TFakeSupplierThread() : TSupplierThread(false, u"Fake Parts") {}

  struct TSearch {
    std::string What;
    Cardinal Thread;
    HWND Handle;
  };
  // Returns a copy made under the lock, so the caller can go through it while the worker adds
  // more.
  std::vector<TSearch> Searches() {
    std::lock_guard G(FLock);
    return FSearches;
  }

  ComPtr<ISupplierSearchResults> SearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer,
                                                 const WideString&, HWND Handle) override {
    // Noted before the errors are thrown, so a search that fails is on record as well.
    Note("keyword " + WideToUtf8(Keywords), Handle);
    if (Keywords == u"fail") throw Exception("Service unavailable");
    if (Keywords == u"crash") throw std::runtime_error("not ours");
    ComPtr<TSupplierSearchResults> Results(new TSupplierSearchResults);
    for (Integer I = 0; I < RecordCount; ++I) Results->Add(Part(u"P" + Utf8ToWide(IntToStr(I))));
    // The statistics report 100 results in total whatever RecordCount is, which lets a test tell
    // the total from the number of items returned.
    OleCheck(Results->SetSearchStatistics(new TSearchStatistics(RecordCount, 100, "Fake Parts")));
    return Results;
  }
  ComPtr<ISupplierSourceRelationship> SearchBySupplierPartNumber(const WideString& Number, const TSkipOptionSet&,
                                                                 HWND Handle) override {
    Note("supplier " + WideToUtf8(Number), Handle);
    return Part(Number);
  }
  ComPtr<ISupplierSearchResults> SearchByManufacturerPartNumber(const WideString& Number, HWND Handle) override {
    Note("manufacturer " + WideToUtf8(Number), Handle);
    // This search finds nothing, and the worker has to cope with a null result.
    return nullptr;
  }

  /// The relationships handed out live as long as the thread.
  std::vector<std::unique_ptr<TFakeISupplierSourceRelationship>> Parts;

private:
  // Runs on whichever thread performs the search, so the thread number shows who did the work.
  // Note and Part each take FLock, which is not recursive: neither may be called with it held.
  void Note(std::string What, HWND Handle) {
    std::lock_guard G(FLock);
    FSearches.push_back({std::move(What), GetCurrentThreadId(), Handle});
  }
  ISupplierSourceRelationship* Part(const WideString& Number) {
    std::lock_guard G(FLock);
    Parts.push_back(std::make_unique<TFakeISupplierSourceRelationship>());
    Parts.back()->Results.GetState_SupplierPartNumber = Number;
    // The raw pointer stays valid when Parts grows, because the vector moves the owning pointers
    // and not the fakes.
    return Parts.back().get();
  }
  // Guards both FSearches and Parts.
  std::mutex FLock;
  std::vector<TSearch> FSearches;
};

class TFakeSupplier : public TAbstractSupplier {
public:
  explicit TFakeSupplier(bool WithThread) : TAbstractSupplier(0) {
    Name = u"Fake Parts";
    // The base class and the test keep pointers to the same worker; Thread has the derived type,
    // which gives access to Searches(). Without a worker Thread stays null.
    if (WithThread) FSearchThread = Thread = NewThread<TFakeSupplierThread>();
  }
  HRESULT GetOptionsPage(RT_ClientServerInterface::IOptionsPage** Result) override {
    return SafeCall([&] { *Result = nullptr; });
  }
  TFakeSupplierThread* Thread = nullptr;
};

/// Records what the worker reports.
struct TRecordingSink : TSupplierResultSink {
  // The callbacks take this lock. The tests read Heard without it and rely on WaitIdle having
  // returned.
  std::mutex Lock;
  std::vector<std::string> Heard;
  void SearchEnded(HWND H) override {
    std::lock_guard G(Lock);
    Heard.push_back("ended " + std::to_string(H));
  }
  void SearchFailed(HWND H, const WideString& Supplier, const WideString& Message) override {
    std::lock_guard G(Lock);
    Heard.push_back("failed " + std::to_string(H) + " " + WideToUtf8(Supplier) + ": " + WideToUtf8(Message));
  }
};

struct SupplierTest : test::WindowTest {
  ComPtr<TFakeSupplier> Supplier{new TFakeSupplier(true)};
  std::shared_ptr<TRecordingSink> Sink = std::make_shared<TRecordingSink>();
  // Gives the tests the supplier as its callers see it, through the interface.
  ISupplier* S() { return Supplier.Get(); }
};

// The recorded order must be the order of the requests, and the first and last search must share a
// thread that is not the test's.
TEST_F(SupplierTest, BackgroundSearchesRunInOrderOnTheWorkerAndReportToTheWindow) {
  const HWND Window = Top();
  OleCheck(S()->BackgroundSearchByKeyword(u"op amp", 2, 0, u"", Window));
  OleCheck(S()->BackgroundSearchBySupplierPartNumber(u"296-1395-5-ND", {eSkipPricing}, Window));
  OleCheck(S()->BackgroundSearchByManufacturerPartNumber(u"LM358", Window));
  ASSERT_TRUE(Supplier->Thread->WaitIdle(10000));
  const auto Searches = Supplier->Thread->Searches();
  ASSERT_EQ(Searches.size(), 3u);
  EXPECT_EQ(Searches[0].What, "keyword op amp");
  EXPECT_EQ(Searches[1].What, "supplier 296-1395-5-ND");
  EXPECT_EQ(Searches[2].What, "manufacturer LM358");
  EXPECT_NE(Searches[0].Thread, GetCurrentThreadId());
  EXPECT_EQ(Searches[0].Thread, Searches[2].Thread) << "one worker";
  EXPECT_EQ(Searches[1].Handle, Window);
  // Only a keyword search ends with the end message, which waits in the window's queue.
  MSG Msg{};
  std::vector<UINT> Posted;
  // The message range covers results, errors and ends, and PM_REMOVE empties the queue of them.
  // Three searches must leave exactly one message, for the keyword search.
  while (PeekMessage(&Msg, Window, CM_SUPPLIER_SEARCHRESULT, CM_SUPPLIER_ENDSEARCHBYKEYWORD, PM_REMOVE))
    Posted.push_back(Msg.message);
  EXPECT_EQ(Posted, (std::vector<UINT>{CM_SUPPLIER_ENDSEARCHBYKEYWORD}));
}

// The failed search posts its error and then its end, and the next one posts its end, which gives
// three messages from two requests.
TEST_F(SupplierTest, AFailedSearchReachesTheWindowAndTheWorkerGoesOn) {
  const HWND Window = Top();
  OleCheck(S()->BackgroundSearchByKeyword(u"fail", 1, 0, u"", Window));
  OleCheck(S()->BackgroundSearchByKeyword(u"resistor", 1, 0, u"", Window));
  ASSERT_TRUE(Supplier->Thread->WaitIdle(10000));
  MSG Msg{};
  std::vector<std::string> Posted;
  while (PeekMessage(&Msg, Window, CM_SUPPLIER_SEARCHRESULT, CM_SUPPLIER_ENDSEARCHBYKEYWORD, PM_REMOVE)) {
    if (Msg.message == CM_SUPPLIER_SEARCHERROR) {
      // The message carries a reference to the error object. Take adopts it without adding
      // another, so it is released here; a reader that skipped this would leak the object.
      ComPtr<ISearchError> Error = ComPtr<ISearchError>::Take(reinterpret_cast<ISearchError*>(Msg.wParam));
      Posted.push_back("error " + WideToUtf8(OleCheck(&ISearchError::SupplierName, Error)) + ": " +
                       WideToUtf8(OleCheck(&ISearchError::ErrorMessage, Error)));
    } else {
      Posted.push_back("end");
    }
  }
  EXPECT_EQ(Posted, (std::vector<std::string>{"error Fake Parts: Service unavailable", "end", "end"}));
}

TEST_F(SupplierTest, ASinkHearsOfEveryKeywordSearchAndFailure) {
  // Set before the first request, so that the reports go to the sink. The handles 5 and 6 serve as
  // mere labels then. The part number search under 6 succeeds and is not reported.
  Supplier->Thread->SetResultSink(Sink);
  OleCheck(S()->BackgroundSearchByKeyword(u"fail", 1, 0, u"", 5));
  OleCheck(S()->BackgroundSearchBySupplierPartNumber(u"x", {}, 6));
  ASSERT_TRUE(Supplier->Thread->WaitIdle(10000));
  EXPECT_EQ(Sink->Heard, (std::vector<std::string>{"failed 5 Fake Parts: Service unavailable", "ended 5"}));
}

TEST_F(SupplierTest, DirectSearchesRunOnTheCallersThread) {
  ComPtr<ISupplierSearchResults> Found;
  OleCheck(S()->SearchByKeyword(u"cap", 3, 0, u"", Found.Put()));
  ASSERT_TRUE(Found);
  EXPECT_EQ(Found->GetCount(), 3);
  ComPtr<ISupplierSourceRelationship> First;
  OleCheck(Found->GetSupplierSourceRelationship(0, First.Put()));
  EXPECT_EQ(OleCheck(&ISupplierSourceRelationship::GetState_SupplierPartNumber, First), u"P0");
  // The total from the statistics is 100, not the 3 items returned.
  EXPECT_EQ(
      OleCheck(&ISearchStatistics::SearchResultCount, OleCheck(&ISupplierSearchResults::GetSearchStatistics, Found)),
      100);
  const auto Searches = Supplier->Thread->Searches();
  ASSERT_EQ(Searches.size(), 1u);
  EXPECT_EQ(Searches[0].Thread, GetCurrentThreadId());
  EXPECT_EQ(Searches[0].Handle, 0u);
  LongBool Enabled = 0;
  OleCheck(S()->GetState_Enabled(&Enabled));
  // True is answered as -1, so code that reads this LongBool should compare with zero and not with
  // 1.
  EXPECT_EQ(Enabled, -1);
}

// Both kinds of search report success and do nothing. S_OK from a background request is therefore
// no proof that a search was queued.
TEST_F(SupplierTest, ASupplierWithoutAWorkerDoesNothing) {
  ComPtr<TFakeSupplier> Idle(new TFakeSupplier(false));
  EXPECT_EQ(Idle->BackgroundSearchByKeyword(u"x", 1, 0, u"", 0), S_OK);
  ComPtr<ISupplierSearchResults> Found;
  OleCheck(Idle->SearchByKeyword(u"x", 1, 0, u"", Found.Put()));
  EXPECT_FALSE(Found);
}

// WaitIdle also returns true once the worker has ended. From then on a request must return a
// failure and not sit in a queue that nobody serves. The second supplier reaches the same state
// through PostQuit.
TEST_F(SupplierTest, RequestsToAWorkerThatHasEndedFail) {
  Supplier->Thread->SetResultSink(Sink);
  OleCheck(S()->BackgroundSearchByKeyword(u"crash", 1, 0, u"", 0));
  ASSERT_TRUE(Supplier->Thread->WaitIdle(10000));
  EXPECT_FALSE(Supplier->Thread->Running()) << "an error that is not the library's ends the worker";
  const HRESULT Status = S()->BackgroundSearchByKeyword(u"again", 1, 0, u"", 0);
  EXPECT_TRUE(FAILED(Status));
  ComPtr<TFakeSupplier> Other(new TFakeSupplier(true));
  Other->Thread->PostQuit();
  ASSERT_TRUE(Other->Thread->WaitIdle(10000));
  EXPECT_TRUE(FAILED(Other->BackgroundSearchByManufacturerPartNumber(u"x", 0)));
}

TEST_F(SupplierTest, ShuttingDownDropsWaitingRequestsAndNeverWaitsOnAWindow) {
  const HWND Window = Top();
  // Fifty requests make it likely that some still wait when the supplier is released.
  for (int I = 0; I < 50; ++I) OleCheck(S()->BackgroundSearchByKeyword(u"bulk", 1, 0, u"", Window));
  DestroyWindow(Window);  // nobody will read the end messages
  Supplier = nullptr;     // frees the worker at once
  // An error for a window that is gone stays with the sink, which frees it (the sanitizer build's
  // leak checker would report it otherwise).
  TWindowResultSink().SearchFailed(Window, u"Fake Parts", u"late");
  MSG Msg{};
  // Window 0 means any window of this thread, so the check would also find an error message left
  // for a different one.
  EXPECT_FALSE(PeekMessage(&Msg, 0, CM_SUPPLIER_SEARCHERROR, CM_SUPPLIER_SEARCHERROR, PM_REMOVE));
}

// The list accepts an object of any interface. Asking for item 0 succeeds with a null
// relationship, whereas index 1 lies past the end and fails.
TEST(SupplierResults, ItemsThatAreNoRelationshipsAnswerNil) {
  ComPtr<TSupplierSearchResults> Results(new TSupplierSearchResults);
  TFakeISearchError NotARelationship;
  Results->Add(&NotARelationship);
  ComPtr<ISupplierSourceRelationship> Item;
  OleCheck(Results->GetSupplierSourceRelationship(0, Item.Put()));
  EXPECT_FALSE(Item);
  EXPECT_TRUE(FAILED(Results->GetSupplierSourceRelationship(1, Item.Put())));
  ComPtr<ISearchError> Error(new TSearchError(u"gone", u"Fake Parts"));
  OleCheck(Results->SetSearchError(Error.Get()));
  EXPECT_EQ(OleCheck(&ISupplierSearchResults::GetSearchError, Results).Get(), Error.Get());
  EXPECT_TRUE(Supports(static_cast<ISupplierSearchResults*>(Results.Get()), RT_Supplier::IInterfaceList::IID));
  // NotARelationship is declared after Results and is destroyed first, so the list has to let go
  // of it here, while it still exists.
  Results->Clear();
}

}  // namespace
}  // namespace qw
