// The inspection channel's socket: the path it may take over, and clients that never read their
// answers or send a line without an end, which must not hold up the window system's thread; then
// the host program with the channel open, which bursts of requests, many idle clients and large
// answers must leave whole, its project's board saved as it ends.
#include "Inspector.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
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
#include "base/Process.h"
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

  // The socket of another program that runs stays its own, and reachable.
  const int Live = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  Sockets.push_back(Live);
  const sockaddr_un L = AddressOf(Path("live.sock"));
  ASSERT_EQ(::bind(Live, reinterpret_cast<const sockaddr*>(&L), sizeof L), 0);
  ASSERT_EQ(::listen(Live, 4), 0);
  EXPECT_THROW(TInspector(Host, Path("live.sock")), std::runtime_error);
  Connect(Path("live.sock"));
  EXPECT_GE(::accept(Live, nullptr, nullptr), 0) << "the program's socket still takes connections";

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


// ---- The host program with the channel open --------------------------------------------------

/// A client of the channel of a program that runs apart from the test.
class TClientSocket {
public:
  explicit TClientSocket(const std::string& Path) : FSocket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, Path.c_str(), sizeof A.sun_path - 1);
    FConnected = ::connect(FSocket, reinterpret_cast<const sockaddr*>(&A), sizeof A) == 0;
    // No wait of the test is longer than this.
    const timeval Limit{30, 0};
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof Limit);
    ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &Limit, sizeof Limit);
  }
  ~TClientSocket() { ::close(FSocket); }
  TClientSocket(const TClientSocket&) = delete;
  TClientSocket& operator=(const TClientSocket&) = delete;

  bool Connected() const { return FConnected; }
  bool Send(const std::string& Text) {
    return ::send(FSocket, Text.data(), Text.size(), MSG_NOSIGNAL) == ssize_t(Text.size());
  }
  /// Reads as it comes until the answer's closing line, or until the channel closes the
  /// connection (or 30 s pass): what came.
  std::string Answer() {
    std::string Got;
    char Buffer[65536];
    while (!(Got == ".\n" || Got.ends_with("\n.\n"))) {
      const ssize_t N = ::recv(FSocket, Buffer, sizeof Buffer, 0);
      if (N <= 0) break;
      Got.append(Buffer, size_t(N));
    }
    return Got;
  }
  std::string Ask(const std::string& Request) { return Send(Request + "\n") ? Answer() : std::string(); }
  /// Whether the channel has closed the connection (what it sent before is read and dropped).
  bool Closed() {
    char Buffer[65536];
    ssize_t N;
    while ((N = ::recv(FSocket, Buffer, sizeof Buffer, 0)) > 0) {}
    return N == 0 || (N < 0 && errno == ECONNRESET);
  }

private:
  int FSocket;
  bool FConnected = false;
};

/// The host program, headless, with the channel open, a script in front and a project with a
/// board, which it writes back when it ends (--save).
class InspectedHost : public testing::Test {
protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(QW_SOURCE_DIR) / "tests/host/boards/example.qwpcb",
                               Folder.Path("example.qwpcb"));
    std::ofstream(Folder.Path("Board.QwPrj")) << "[Document1]\nDocumentPath=example.qwpcb\n";
  }

  /// Starts the program for RunSeconds of its loop with a script of at least ScriptBytes; Limits
  /// apply to it from its start on.
  void Start(int RunSeconds, size_t ScriptBytes, std::initializer_list<std::pair<int, rlim_t>> Limits = {}) {
    {
      std::ofstream Script(Folder.Path("Big.pas"), std::ios::binary);
      for (int Line = 0; size_t(Script.tellp()) < ScriptBytes; ++Line)
        Script << "// line " << Line << " " << std::string(90, 'x') << "\n";
      Script << "begin\nend.\n";
    }
    TProcessStartInfo Info;
    Info.Arguments = {QW_HOST_PROGRAM, "--project", Folder.Path("Board.QwPrj"), "--open", Folder.Path("Big.pas"),
                      "--save", "--run", std::to_string(RunSeconds)};
    Info.CaptureOutput = true;
    Info.ErrorToOutput = true;
    Info.Hidden = true;
    Info.Environment = {
        {"QUILLWORK_HOME", Folder.Path("home")}, {"QUILLWORK_HEADLESS", "1"}, {"QUILLWORK_INSPECT", Channel}};
    Program = std::make_unique<TProcess>(Info);
    for (auto [Resource, Value] : Limits) {
      const rlimit Limit{Value, Value};
      ASSERT_EQ(::prlimit(Program->ProcessId(), static_cast<__rlimit_resource>(Resource), &Limit, nullptr), 0);
    }
  }
  /// Waits until the channel answers and the script is in front.
  bool ScriptInFront() {
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < End && Program->Running()) {
      TClientSocket Client(Channel);
      if (Client.Connected() && Client.Ask("document").find("file " + Folder.Path("Big.pas")) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  /// The program ended by itself with exit code 0, and wrote the board back.
  void EndsWhole() {
    ASSERT_TRUE(Program->WaitFor(120000)) << Program->Output();
    EXPECT_EQ(Program->ExitCode(), 0) << Program->Output();
    EXPECT_NE(Program->Output().find("quillwork: saved the boards"), std::string::npos) << Program->Output();
  }

  test::TTempFolder Folder;
  const std::string Channel = Folder.Path("inspect.sock");
  std::unique_ptr<TProcess> Program;
};

// Answers are made only while those a client left unread fit their bound: a burst of requests
// for the whole text makes a few answers, not thousands, and the client that reads none of them
// is let go. The host's heap (bounded here, so that a fault shows as a failed allocation rather
// than as the machine's memory running out) stays whole.
TEST_F(InspectedHost, ABurstOfRequestsForLargeAnswersLeavesTheHostWhole) {
#ifdef __SANITIZE_ADDRESS__
  Start(15, 1 << 20);  // the sanitizer's shadow memory takes more address space than any bound here
#else
  Start(15, 1 << 20, {{RLIMIT_AS, rlim_t(3) << 30}});
#endif
  ASSERT_TRUE(ScriptInFront()) << Program->Output();
  TClientSocket Burst(Channel);
  std::string Requests;
  for (int I = 0; I < 4000; ++I) Requests += "text\n";
  ASSERT_TRUE(Burst.Send(Requests));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(Burst.Closed());
  TClientSocket Other(Channel);
  EXPECT_EQ(Other.Ask("ping"), "pong\n.\n");
  EndsWhole();
}

// Clients past a few are closed as they connect: idle ones never take the descriptors the host
// needs to write its files when it ends.
TEST_F(InspectedHost, IdleClientsLeaveTheHostItsFiles) {
  Start(5, 0, {{RLIMIT_NOFILE, 256}});
  ASSERT_TRUE(ScriptInFront()) << Program->Output();
  std::vector<std::unique_ptr<TClientSocket>> Idle;
  for (int I = 0; I < 300; ++I) Idle.push_back(std::make_unique<TClientSocket>(Channel));
  EndsWhole();
  EXPECT_EQ(Program->Output().find("Cannot write"), std::string::npos) << Program->Output();
}

// An answer larger than the bound on unread answers reaches a client that reads as it comes.
TEST_F(InspectedHost, AnAnswerPastTheUnreadBoundReachesAPromptReaderWhole) {
  Start(10, 5 << 20);
  ASSERT_TRUE(ScriptInFront()) << Program->Output();
  TClientSocket Client(Channel);
  const std::string Text = Client.Ask("text");
  // The editor's lines, the empty one after the file's last line break among them.
  const std::string Script = test::ReadFileText(Folder.Path("Big.pas"));
  EXPECT_EQ(Text.size(), Script.size() + 3);
  EXPECT_TRUE(Text == Script + "\n.\n") << "the text came whole";
  EXPECT_EQ(Client.Ask("ping"), "pong\n.\n");
  EndsWhole();
}

// The module writes its options as it goes at the host's end, where it cannot take an error back:
// a write that fails there is reported by the host, and the shutdown goes on (the board was saved,
// the program ends by itself, with exit code 1).
TEST_F(InspectedHost, OptionsThatCannotBeWrittenAtTheEndAreReportedAndTheShutdownGoesOn) {
  const std::string Options = Folder.Path("home/settings/Options/Quillwork.ini");
  std::filesystem::create_directories(Options);  // a folder where the file goes
  Start(0, 0);
  ASSERT_TRUE(Program->WaitFor(120000)) << Program->Output();
  EXPECT_EQ(Program->ExitCode(), 1) << Program->Output();
  EXPECT_NE(Program->Output().find("quillwork: Cannot write " + Options + ": Is a directory\n"), std::string::npos)
      << Program->Output();
  EXPECT_NE(Program->Output().find("quillwork: saved the boards"), std::string::npos) << Program->Output();
  EXPECT_NE(Program->Output().find("quillwork: closed " + Folder.Path("Big.pas")), std::string::npos)
      << Program->Output();
}

}  // namespace
}  // namespace qwhost
