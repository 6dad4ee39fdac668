/*
 * Queues work posted through the exported synchronize calls until a thread calls
 * ClientAPI_CheckSynchronize, which runs it there in posting order. The fixture binds those
 * exports once per suite, then gives each test a client that finds documents in the Documents map.
 * One mutex guards the queue, so posting and draining may happen on different threads.
 */
#include "HostFixture.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "base/Strings.h"
#include "support/TextDocumentStub.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/HostExports.h"
#include "host-contract/ThreadSync.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/Startup.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/PascalRunner.h"

namespace {
std::mutex QueueLock;
std::deque<qw::ComPtr<qw::IThreadSynchronize>> Queue;
}  // namespace

QW_HOST_EXPORT void ClientAPI_Synchronize(qw::IThreadSynchronize* ASync) {
  std::lock_guard Guard(QueueLock);
  Queue.emplace_back(ASync);
}
QW_HOST_EXPORT void ClientAPI_CheckSynchronize() {
  while (!qw::test::HoldSynchronize) {
    // Next keeps its own reference, and the lock ends before the calls below: the mutex is not
    // recursive, so work that posts or drains again would otherwise deadlock.
    qw::ComPtr<qw::IThreadSynchronize> Next;
    {
      std::lock_guard Guard(QueueLock);
      if (Queue.empty()) return;
      Next = std::move(Queue.front());
      Queue.pop_front();
    }
    Next->Synchronize();
    Next->SynchronizeDone();
  }
}
QW_HOST_EXPORT void ClientAPI_RemoveSynchronize(qw::IThreadSynchronize* ASync) {
  std::lock_guard Guard(QueueLock);
  // Work already popped by a drain is not found here and still runs.
  auto It = std::find(Queue.begin(), Queue.end(), ASync);
  if (It != Queue.end()) Queue.erase(It);
}

namespace qw::test {

std::atomic<bool> HoldSynchronize{false};

/// An open text document: the host's document with the text editor's ITextDocument.
class TOpenDocument : public TTextDocumentStub {
public:
  TOpenDocument() { Doc.FakeAnswer(ITextDocument::IID, static_cast<ITextDocument*>(this)); }
  void GetTextBuffer(AnsiChar*& Buffer, Integer& Length) override {
    Length = Integer(Text.size());
    // The extra byte holds the terminator, which Length leaves out: "a1" gives Length 2 in a
    // 3-byte buffer.
    Buffer = new AnsiChar[Text.size() + 1];
    std::copy(Text.begin(), Text.end(), Buffer);
    Buffer[Text.size()] = 0;
  }
  RT_ClientServerInterface::TFakeIServerDocument Doc;
  AnsiString Text;
};

HostFixture::HostFixture() = default;
// Defined here, where TOpenDocument is complete, because destroying the map's unique_ptrs needs
// the full type.
HostFixture::~HostFixture() = default;

void HostFixture::SetUpTestSuite() {
  FormTest::SetUpTestSuite();
  Initialize_ClientProcs();
  ClientProcs::BindClientApiProcedures(&GetHostProcAddress);
  Initialize_dcscript();
  RegisterDelphiRunner();
}

void HostFixture::TearDownTestSuite() { Finalize_dcscript(); }

void HostFixture::SetUp() {
  HoldSynchronize = false;
  Client.On.GetDocumentByPath = [this](const WideString& Path) -> ComPtr<RT_ClientServerInterface::IServerDocument> {
    for (auto& [Name, D] : Documents)
      if (SameText(Name, WideToUtf8(Path))) return &D->Doc;
    return nullptr;
  };
  SetClient(&Client);
}

void HostFixture::TearDown() {
  // Runs leftover work while the client is still set; with HoldSynchronize on, it stays queued.
  ClientAPI_CheckSynchronize();
  SetClient(nullptr);
  FormTest::TearDown();
}

void HostFixture::OpenDocument(const AnsiString& Path, const AnsiString& Text) {
  auto& D = Documents[Path];
  // Reopening keeps the object, so pointers to its Doc stay valid and only the text changes.
  if (!D) D = std::make_unique<TOpenDocument>();
  D->Text = Text;
}

void HostFixture::CloseDocument(const AnsiString& Path) { Documents.erase(Path); }

void HostFixture::AnswerFor(const AnsiString& Path, const GUID& IID, IInterface* Intf) {
  // at() throws std::out_of_range unless OpenDocument was called with this exact Path.
  Documents.at(Path)->Doc.FakeAnswer(IID, Intf);
}

}  // namespace qw::test
