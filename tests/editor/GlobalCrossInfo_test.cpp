// The registry and its parse thread, with this program playing the host: its synchronize service
// (exported below), a client whose open documents answer their text, and script units of a test
// language whose parses can be held, made to fail, and counted.
#include "editor/GlobalCrossInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "HostFixture.h"
#include "SymbolText.h"
#include "base/Clock.h"
#include "editor/UniCrossInfo.h"
#include "ui/ExtCtrls.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qw::crossinfo {
namespace {

/// Holds the parse thread inside a parse until the test lets it go.
struct TGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Open = true;
  int Waiting = 0;
  void Close() {
    std::lock_guard G(Lock);
    Open = false;
  }
  void Release() {
    std::lock_guard G(Lock);
    Open = true;
    Changed.notify_all();
  }
  void Pass() {
    std::unique_lock L(Lock);
    ++Waiting;
    Changed.notify_all();
    Changed.wait(L, [&] { return Open; });
    --Waiting;
  }
  void WaitUntilHeld() {
    std::unique_lock L(Lock);
    Changed.wait(L, [&] { return Waiting > 0; });
  }
};

TGate Gate;
std::mutex ParsedLock;
std::vector<AnsiString> Parsed;  // the texts the parse thread read, in order
std::map<AnsiString, AnsiString> Files;

/// A unit of the test language: its text comes from Files; "hold..." waits at the gate,
/// "fail..." raises; the module holds one variable named after the text.
class TTestUnit : public TUniUnit {
public:
  using TUniUnit::TUniUnit;
  bool GetText(TUnitText& Text) override {
    auto It = Files.find(FileName());
    if (It == Files.end()) return false;
    Text.FileName = FileName();
    Text.Text = It->second;
    return true;
  }
  ComPtr<IModuleInfo> ParseText(const TUnitText& Text) override {
    {
      std::lock_guard G(ParsedLock);
      Parsed.push_back(Text.Text);
    }
    if (Text.Text.starts_with("hold")) Gate.Pass();
    if (Text.Text.starts_with("fail")) throw Exception("The text cannot be read");
    ComPtr<IModuleInfo> M = CreateModuleInfo(Text.FileName);
    auto* V = new TVariableInfo;
    ComPtr<ISymbolInfo> Keep(Intf(V));
    V->SetName(Text.Text);
    M->AddSymbol(Keep.Get());
    return M;
  }

protected:
  TModuleInfo* NewModuleInfo() override { return new TModuleInfo; }
};

class TTestLanguage : public TUniCrossRefInfo {
public:
  TUnit* NewUnit(const AnsiString& FileName) override { return new TTestUnit(FileName); }
  AnsiString GetExtensions() override { return ".t"; }
};

AnsiString ModuleText(TCrossInfo* Info, const char* File) {
  ComPtr<IModuleInfo> M = Info->GetModuleInfo(File);
  return M && M->GetCount() ? WideToUtf8(M->GetItem(0)->GetName()) : AnsiString("(empty)");
}

class ParseThread : public test::HostFixture {
protected:
  void SetUp() override {
    HostFixture::SetUp();
    Files.clear();
    Parsed.clear();
    Registry = ComPtr<TGlobalCrossInfo>(new TGlobalCrossInfo);
    Language = new TTestLanguage;
    Registry->AddCrossInfo(Language);
    Registry->AddUnitParsedHandler(TUnitParsedEvent([this](const AnsiString& F, IModuleInfo*) { Told.push_back(F); }));
  }
  void TearDown() override {
    Gate.Release();
    Registry->StopParsing();
    Registry = nullptr;
    HostFixture::TearDown();
  }
  TUnit* Add(const char* File, const char* Text) {
    Files[File] = Text;
    Registry->AddUnit(File);
    return Language->FindUnit(File);
  }
  std::vector<AnsiString> ParsedTexts() {
    std::lock_guard G(ParsedLock);
    return Parsed;
  }

  ComPtr<TGlobalCrossInfo> Registry;
  TTestLanguage* Language = nullptr;
  std::vector<AnsiString> Told;
};

TEST_F(ParseThread, DeferredParsesWaitInPendingAndGoOnePerTick) {
  TUnit* A = Add("/p/a.t", "a1");
  TUnit* B = Add("/p/b.t", "b1");
  Registry->TimerTick(nullptr);  // the first tick finds nothing and switches the timer off
  EXPECT_FALSE(Registry->Timer()->Enabled());
  for (int I = 0; I < 3; ++I) Registry->ScheduleParse("/p/A.T");
  Registry->ScheduleParse("/p/b.t");
  EXPECT_EQ(Registry->PendingCount(), 2) << "a unit is pending once";
  EXPECT_TRUE(Registry->Timer()->Enabled());
  EXPECT_TRUE(ParsedTexts().empty()) << "typing does not parse at once";
  Registry->TimerTick(nullptr);
  EXPECT_FALSE(Registry->IsPending(A));
  EXPECT_TRUE(Registry->Timer()->Enabled()) << "b is still pending";
  ASSERT_TRUE(Registry->WaitForUnit(A));
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "a1");
  EXPECT_EQ(ModuleText(Language, "/p/b.t"), "(empty)");
  Registry->ParseNow("/p/b.t");
  EXPECT_FALSE(Registry->IsPending(B)) << "an immediate parse takes the unit out of Pending";
  ASSERT_TRUE(Registry->WaitForUnit(B));
  Registry->TimerTick(nullptr);
  EXPECT_FALSE(Registry->Timer()->Enabled());
  EXPECT_EQ(ParsedTexts(), (std::vector<AnsiString>{"a1", "b1"}));
  EXPECT_EQ(Told, (std::vector<AnsiString>{"/p/a.t", "/p/b.t"}));
  Registry->ParseNow("/p/unknown.t");
  Registry->ParseNow("/p/a.vbs");
  Registry->RemoveUnit("/p/a.xyz");
  EXPECT_EQ(Registry->PendingCount(), 0) << "files of no language and unknown units are ignored";
}

// A symbol search waits for each unit's parse: one still waiting for the timer (typing a moment
// ago, a component the designer just added) is parsed at once, not read as it was.
TEST_F(ParseThread, AWaitForAUnitPendingForTheTimerParsesItNow) {
  TUnit* A = Add("/p/a.t", "a1");
  Registry->ScheduleParse("/p/a.t");
  ASSERT_TRUE(Registry->IsPending(A));
  ASSERT_TRUE(Registry->WaitForUnit(A));
  EXPECT_FALSE(Registry->IsPending(A));
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "a1");
  EXPECT_EQ(Told, (std::vector<AnsiString>{"/p/a.t"}));
}

// Completion reads a unit as its text stands: the text is parsed again though no parse was asked
// for (an edit's notice can come after the key that asks), and the wait outlasts a parse of older
// text already running.
TEST_F(ParseThread, AWaitForTheLatestTextParsesItAgainPastAnOlderParse) {
  TUnit* A = Add("/p/a.t", "hold a1");
  Gate.Close();
  Registry->ParseNow("/p/a.t");
  Gate.WaitUntilHeld();
  Files["/p/a.t"] = "a2";
  std::thread Releaser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Gate.Release();
  });
  const bool Waited = Registry->WaitForUnit(A, cWaitForUnitLimit, true);
  Releaser.join();
  ASSERT_TRUE(Waited);
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "a2");
  Files["/p/a.t"] = "a3";
  ASSERT_TRUE(Registry->WaitForUnit(A, cWaitForUnitLimit, true));
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "a3");
  EXPECT_FALSE(Registry->IsPending(A));
}

TEST_F(ParseThread, AWaitingJobTakesTheLatestTextAndARemovedUnitsJobIsDropped) {
  Add("/p/hold.t", "hold");
  TUnit* A = Add("/p/a.t", "a1");
  TUnit* B = Add("/p/b.t", "b1");
  Gate.Close();
  Registry->ParseNow("/p/hold.t");
  Gate.WaitUntilHeld();
  Registry->ParseNow("/p/a.t");
  Files["/p/a.t"] = "a2";
  Registry->ParseNow("/p/a.t");
  Registry->ParseNow("/p/b.t");
  EXPECT_EQ(Registry->ParseThread()->JobCount(), 3) << "the held job, one job for a, one for b";
  B->AddRef();
  Registry->RemoveUnit("/p/b.t");
  EXPECT_EQ(B->RefCount(), 2) << "the queued job keeps the unit";
  Gate.Release();
  ASSERT_TRUE(Registry->WaitForUnit(A));
  ASSERT_TRUE(Registry->WaitForUnit(B));
  EXPECT_EQ(ParsedTexts(), (std::vector<AnsiString>{"hold", "a2"})) << "one parse with the latest text";
  EXPECT_EQ(Told, (std::vector<AnsiString>{"/p/hold.t", "/p/a.t"})) << "nothing is told about the removed unit";
  EXPECT_EQ(B->RefCount(), 1) << "the job let go of the removed unit";
  B->Release();
}

// The parse of a unit removed while it runs, or once it ran but before the main thread took the
// result from the host's queue, is never installed nor told.
TEST_F(ParseThread, AUnitRemovedDuringItsParseOrBeforeItsHandBackHearsNothing) {
  for (bool WhileParsing : {true, false}) {
    SCOPED_TRACE(WhileParsing ? "while parsing" : "before the hand-back ran");
    Told.clear();
    TUnit* A = Add("/p/a.t", WhileParsing ? "hold a" : "a");
    A->AddRef();
    if (WhileParsing) Gate.Close();
    test::HoldSynchronize = true;
    Registry->ParseNow("/p/a.t");
    if (WhileParsing) Gate.WaitUntilHeld();
    else
      while (Registry->ParseThread()->JobCount() > 0) std::this_thread::yield();  // handed back, not run
    Registry->RemoveUnit("/p/a.t");
    Gate.Release();
    test::HoldSynchronize = false;
    EXPECT_TRUE(Registry->WaitForUnit(A));
    ClientProcs::ClientAPI_CheckSynchronize();
    EXPECT_TRUE(Told.empty());
    EXPECT_EQ(static_cast<TUniUnit*>(A)->ModuleInfo()->GetCount(), 0) << "the result is not installed";
    EXPECT_EQ(A->RefCount(), 1) << "the job let go of the unit";
    A->Release();
  }
}

TEST_F(ParseThread, AFailedParseEndsItsJobOnly) {
  TUnit* Bad = Add("/p/bad.t", "fail");
  TUnit* Good = Add("/p/good.t", "good");
  Registry->ParseNow("/p/bad.t");
  Registry->ParseNow("/p/good.t");
  ASSERT_TRUE(Registry->WaitForUnit(Bad));
  ASSERT_TRUE(Registry->WaitForUnit(Good));
  EXPECT_EQ(ModuleText(Language, "/p/bad.t"), "(empty)");
  EXPECT_EQ(Bad->ParseError(), "The text cannot be read");
  EXPECT_EQ(ModuleText(Language, "/p/good.t"), "good") << "the thread goes on";
  EXPECT_EQ(Told, (std::vector<AnsiString>{"/p/bad.t", "/p/good.t"}));
}

TEST_F(ParseThread, AHandlerThatRaisesStillLetsGoOfTheUnitAndWakesItsWaiter) {
  TUnit* A = Add("/p/a.t", "a1");
  Registry->AddUnitParsedHandler(TUnitParsedEvent([](const AnsiString&, IModuleInfo*) { throw Exception("handler"); }));
  Registry->ParseNow("/p/a.t");
  EXPECT_TRUE(Registry->WaitForUnit(A));
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "a1");
  EXPECT_EQ(A->RefCount(), 1) << "only the language holds the unit";
}

TEST_F(ParseThread, TwoWaitersOnOneUnitBothWake) {
  Add("/p/first.t", "first");
  TUnit* B = Add("/p/b.t", "b1");
  bool InnerWoke = false;
  // The hand-back of the first unit runs inside the outer wait and waits for b itself.
  Registry->AddUnitParsedHandler(TUnitParsedEvent([&](const AnsiString& F, IModuleInfo*) {
    if (F == "/p/first.t") InnerWoke = Registry->WaitForUnit(B);
  }));
  Gate.Close();
  Files["/p/first.t"] = "hold first";
  Registry->ParseNow("/p/first.t");
  Gate.WaitUntilHeld();
  Registry->ParseNow("/p/b.t");
  Gate.Release();
  EXPECT_TRUE(Registry->WaitForUnit(B));
  EXPECT_TRUE(InnerWoke);
  EXPECT_EQ(ModuleText(Language, "/p/b.t"), "b1");
}

TEST_F(ParseThread, WithoutTheHostsSynchronizeServiceNothingWaitsForEver) {
  TUnit* A = Add("/p/a.t", "a1");
  auto Saved = std::exchange(ClientProcs::ClientApiSlots.ClientAPI_Synchronize, nullptr);
  Registry->ParseNow("/p/a.t");
  EXPECT_TRUE(Registry->WaitForUnit(A));
  ClientProcs::ClientApiSlots.ClientAPI_Synchronize = Saved;
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "(empty)") << "nothing installs the result";
  EXPECT_EQ(A->RefCount(), 1);
  EXPECT_TRUE(Told.empty());
}

TEST_F(ParseThread, AWaitEndsAtItsTimeLimit) {
  TUnit* A = Add("/p/a.t", "a1");
  test::HoldSynchronize = true;  // the host keeps the hand-back to itself
  TManualClockScope Clock;
  std::thread Advancer([&] {
    (*Clock).WaitForWaiters(1);
    (*Clock).Advance(cWaitForUnitLimit);
  });
  Registry->ParseNow("/p/a.t");
  EXPECT_FALSE(Registry->WaitForUnit(A));
  Advancer.join();
  test::HoldSynchronize = false;
  EXPECT_TRUE(Registry->WaitForUnit(A));
  EXPECT_EQ(ModuleText(Language, "/p/a.t"), "a1");
}

TEST_F(ParseThread, TheHostsShutDownStopsTheThread) {
  TUnit* A = Add("/p/a.t", "a1");
  ComPtr<TViewNotification> Note(new TViewNotification(RT_ClientServerInterface::cApplicationShutdownStarted));
  EXPECT_EQ(Registry->HandleNotification(static_cast<RT_ClientServerInterface::IViewNotification*>(Note.Get())), S_OK);
  EXPECT_FALSE(Registry->ParseThread());
  Registry->ParseNow("/p/a.t");
  EXPECT_TRUE(Registry->IsPending(A)) << "requests only wait now";
  Registry->TimerTick(nullptr);
  EXPECT_EQ(Registry->PendingCount(), 0);
  EXPECT_TRUE(Registry->WaitForUnit(A));
  EXPECT_TRUE(ParsedTexts().empty()) << "dropped without a parse";
}

TEST(ParseThreadObject, AThreadThatNeverRanIsFreed) {
  // Stop deletes the object; the sanitizer run sees a leak or a double free otherwise.
  auto* Thread = new TParseThread(nullptr);
  EXPECT_TRUE(Thread->Suspended());
  Thread->Stop();
}

}  // namespace
}  // namespace qw::crossinfo
