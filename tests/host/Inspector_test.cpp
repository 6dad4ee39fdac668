// The inspection channel's socket: the path it may take over, and clients that never read their
// answers or send a line without an end, which must not hold up the window system's thread.
#include "Inspector.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Host.h"
#include "platform/Window.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qwhost {
namespace {

using namespace qw;

class InspectorTest : public test::FormTest {
protected:
  void TearDown() override {
    for (int S : Sockets) ::close(S);
    test::FormTest::TearDown();
  }
  std::string Path(const char* Name = "inspect.sock") const { return Folder.Path(Name); }

  static sockaddr_un AddressOf(const std::string& Path) {
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, Path.c_str(), sizeof A.sun_path - 1);
    return A;
  }
  /// A client connected to the channel at Path.
  int Connect(const std::string& At) {
    const int S = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un A = AddressOf(At);
    EXPECT_EQ(::connect(S, reinterpret_cast<const sockaddr*>(&A), sizeof A), 0) << std::strerror(errno);
    Sockets.push_back(S);
    return S;
  }
  /// Runs the message loop until Done() holds; false when twenty seconds pass first.
  static bool PumpUntil(const std::function<bool()>& Done) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      Pump();
      if (Done()) return true;
      if (std::chrono::steady_clock::now() > End) return false;
      MsgWaitForMultipleObjects(0, nullptr, 0, 5, QS_ALLINPUT);
    }
  }
  /// Serves the client until it has an answer that ends with Ending; the answer.
  std::string Ask(int Client, const std::string& Request, const std::string& Ending = ".\n") {
    EXPECT_EQ(::send(Client, Request.data(), Request.size(), MSG_NOSIGNAL), ssize_t(Request.size()));
    std::string Got;
    PumpUntil([&] {
      char Buf[4096];
      for (ssize_t N; (N = ::recv(Client, Buf, sizeof Buf, MSG_DONTWAIT)) > 0;) Got.append(Buf, size_t(N));
      return Got.ends_with(Ending);
    });
    return Got;
  }
  /// Serves until the channel has closed the client's connection (what it sent is read first).
  bool Dropped(int Client) {
    return PumpUntil([&] {
      char Buf[65536];
      ssize_t N;
      while ((N = ::recv(Client, Buf, sizeof Buf, MSG_DONTWAIT)) > 0) {
      }
      return N == 0 || (N < 0 && errno == ECONNRESET);
    });
  }

  test::TTempFolder Folder;
  THost Host{Folder.Path("Options/")};
  std::vector<int> Sockets;
};

TEST_F(InspectorTest, OnlyASocketLeftByAnEarlierRunIsReplaced) {
  std::ofstream(Path("notes.txt")) << "a person's notes";
  std::filesystem::create_symlink(Path("notes.txt"), Path("link.sock"));
  std::filesystem::create_directory(Path("folder.sock"));
  for (const char* Name : {"notes.txt", "link.sock", "folder.sock"}) {
    SCOPED_TRACE(Name);
    EXPECT_THROW(TInspector(Host, Path(Name)), std::runtime_error);
  }
  EXPECT_EQ(test::ReadFileText(Path("notes.txt")), "a person's notes");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.sock")));
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.sock")));

  // The socket file of a run that ended without removing it.
  const int Old = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un A = AddressOf(Path());
  ASSERT_EQ(::bind(Old, reinterpret_cast<const sockaddr*>(&A), sizeof A), 0);
  ::close(Old);
  TInspector Inspector(Host, Path());
  EXPECT_EQ(Ask(Connect(Path()), "ping\n"), "pong\n.\n");
}

TEST_F(InspectorTest, AClientThatNeverReadsIsDroppedAndTheOthersAreServed) {
  TInspector Inspector(Host, Path());
  const int Silent = Connect(Path());
  const int Other = Connect(Path());
  // Requests whose answers are many times their size, far more than the channel keeps unread;
  // sent from a thread, as the channel reads them while this thread serves.
  std::atomic<bool> Sent = false;
  std::thread Writer([&] {
    std::string Batch;
    for (int I = 0; I < 200000; ++I) Batch += "x\n";
    for (size_t Done = 0; Done < Batch.size();) {
      const ssize_t N = ::send(Silent, Batch.data() + Done, Batch.size() - Done, MSG_NOSIGNAL);
      if (N <= 0) break;  // the channel has let go
      Done += size_t(N);
    }
    Sent = true;
  });
  const bool WriterDone = PumpUntil([&] { return Sent.load(); });
  EXPECT_TRUE(WriterDone) << "the channel stopped reading";
  EXPECT_EQ(Ask(Other, "ping\n"), "pong\n.\n");
  EXPECT_TRUE(Dropped(Silent));
  if (!WriterDone) ::shutdown(Silent, SHUT_RDWR);
  Writer.join();
  EXPECT_EQ(Ask(Other, "ping\n"), "pong\n.\n");
}

TEST_F(InspectorTest, ARequestLineWithoutAnEndIsBounded) {
  TInspector Inspector(Host, Path());
  // A long line with its end is answered.
  const int Long = Connect(Path());
  const std::string Word(4000, 'a');
  EXPECT_EQ(Ask(Long, Word + "\n"), "error unknown request: " + Word + "\n.\n");
  // One that never ends is not kept.
  const int Endless = Connect(Path());
  const std::string Chunk(size_t(1) << 20, 'a');
  std::thread Writer([&] { ::send(Endless, Chunk.data(), Chunk.size(), MSG_NOSIGNAL); });
  EXPECT_TRUE(Dropped(Endless));
  ::shutdown(Endless, SHUT_RDWR);
  Writer.join();
  EXPECT_EQ(Ask(Long, "ping\n"), "pong\n.\n");
}

}  // namespace
}  // namespace qwhost
