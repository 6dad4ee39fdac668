// Peers that do not keep to the protocol: values of types no writer sends, arrays nested without
// end, headers that announce more than ever comes, silence, answers that come late or a byte at a
// time, and HTTP requests with a length that is no number. Each is refused or dropped, and the
// other end serves on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "AppServerFixture.h"
#include "base/VarArray.h"

namespace qw {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

/// A socket connected to the test server's port.
int Dial(Integer Port) {
  const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in At{};
  At.sin_family = AF_INET;
  At.sin_port = htons(uint16_t(Port));
  At.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(S, reinterpret_cast<sockaddr*>(&At), sizeof At) != 0) throw Exception("Cannot reach the test server");
  return S;
}

/// Sends the bytes, or as many as the peer takes before it closes the connection.
void SendAll(int Socket, std::string_view Bytes) {
  for (size_t Done = 0; Done < Bytes.size();) {
    const ssize_t N = ::send(Socket, Bytes.data() + Done, Bytes.size() - Done, MSG_NOSIGNAL);
    if (N <= 0) return;
    Done += size_t(N);
  }
}

/// Whatever the peer sends until it closes the connection; nullopt when it is still open after
/// Ms milliseconds.
std::optional<std::string> ReadUntilClosed(int Socket, int Ms) {
  std::string Got;
  const Clock::time_point Start = Clock::now();
  for (;;) {
    const int Left = Ms - int(MsSince(Start));
    pollfd Wait{Socket, POLLIN, 0};
    if (Left <= 0 || ::poll(&Wait, 1, Left) <= 0) return std::nullopt;
    char Buffer[4096];
    const ssize_t N = ::recv(Socket, Buffer, sizeof Buffer, 0);
    if (N <= 0) return Got;
    Got.append(Buffer, size_t(N));
  }
}

/// The frame of a block of raw value bytes.
std::string Frame(Integer Signature, const std::string& Values) {
  TDataBlock Block;
  Block.SetSignature(Signature);
  Block.SetBytes(Values);
  return Block.Frame();
}

std::string Int32(uint32_t V) { return {char(V), char(V >> 8), char(V >> 16), char(V >> 24)}; }

/// A scalar value of the type T whose eight bytes would be a pointer to 0x4141414141414141.
std::string ScalarOfType(uint32_t T) { return "\x01" + Int32(T) + std::string(8, 'A'); }

/// Depth arrays, each the only item of the one around it.
std::string NestedArrays(int Depth) {
  std::string Out;
  Out.reserve(size_t(Depth) * 5);
  for (int I = 1; I < Depth; ++I) Out += "\x03" + Int32(1);
  return Out + "\x03" + Int32(0);
}

/// A client of its own over a socket to the test server: blocks sent and answers read, and the
/// interpreter that logs in through them.
struct TRawClient : ISendDataBlock {
  explicit TRawClient(Integer Port) : Socket(Dial(Port)) {
    Transport.Attach(Socket);
    Transport.SetReadTimeout(5000);
  }
  TDataBlockPtr Send(TDataBlock& Data, bool WaitForResult) override {
    Transport.Send(Data);
    return WaitForResult ? Transport.Receive(true, 0) : nullptr;
  }
  int Socket;
  TSocketTransport Transport;
};

/// Opens a connection of the server's own kind as a client would; throws when it cannot.
void OpenClient(Integer Port) {
  TComponent Owner(nullptr);
  auto* Connection = new TSocketConnection(&Owner);
  Connection->SetAddress("127.0.0.1");
  Connection->SetPort(Port);
  Connection->SetServerName("TestServer");
  Connection->SetUserName("tester");
  Connection->SetPassword("s3cret");
  Connection->Open();
  EXPECT_EQ(VarArrayGet(Connection->GetServerList(), {0}).AsString(), "TestServer");
}

/// A server on 127.0.0.1 that answers the first call it gets, a block or an HTTP request, with the
/// block that makes a server object: one byte every StepMs milliseconds. It closes every other
/// connection as soon as it comes.
class TTricklingServer {
public:
  explicit TTricklingServer(int StepMs) : FListener(test::ListenOnLoopback(FPort)) {
    FThread = std::thread([this, StepMs] {
      for (bool First = true;; First = false) {
        const int S = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (S < 0) return;
        if (First) Trickle(S, StepMs);
        ::close(S);
      }
    });
  }
  ~TTricklingServer() {
    ::shutdown(FListener, SHUT_RDWR);
    FThread.join();
    ::close(FListener);
  }
  Integer Port() const { return FPort; }

private:
  static void Trickle(int Socket, int StepMs) {
    TDataBlock Answer;
    Answer.SetSignature(ResultSig | asCreateObject);
    Answer.WriteVariant(Integer(1));
    std::string Reply = Answer.Frame();
    char Start[4] = {};
    if (::recv(Socket, Start, sizeof Start, MSG_PEEK | MSG_WAITALL) == 4 && std::string_view(Start, 4) == "POST") {
      std::string Head;
      char C;
      while (Head.find("\r\n\r\n") == std::string::npos && ::recv(Socket, &C, 1, 0) == 1) Head += C;
      const size_t At = Head.find("Content-Length:");
      std::string Body(At == std::string::npos ? 0 : std::stoul(Head.substr(At + 15)), '\0');
      ::recv(Socket, Body.data(), Body.size(), MSG_WAITALL);
      SendAll(Socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Reply.size()) + "\r\n\r\n");
    } else {
      TSocketTransport T;
      T.Attach(Socket);
      T.SetReadTimeout(5000);
      T.Receive(false, 0);
      T.Attach(-1);
    }
    for (char Byte : Reply) {
      if (::send(Socket, &Byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(StepMs));
    }
  }
  Integer FPort = 0;
  int FListener;
  std::thread FThread;
};

}  // namespace

TEST(DataBlock, ReadsOnlyTheScalarsAWriterSends) {
  const uint32_t Refused[] = {varOleStr, varDispatch, varError, varVariant, varUnknown, 0x000E, 0x0016,
                              varString, varArray | varInteger, varByRef | varInteger, 0xFFFF, 0x10003};
  for (uint32_t T : Refused) {
    TDataBlock Block;
    Block.SetBytes(ScalarOfType(T));
    try {
      Block.ReadVariant();
      ADD_FAILURE() << "type " << T << " read";
    } catch (const EInvalidDataBlock& E) {
      EXPECT_EQ(E.Message.rfind("Invalid data block", 0), 0u) << E.Message;
    }
  }
  // Each scalar a writer sends reads back as it was.
  const Variant Sent[] = {Unassigned(),         Null(),        short(-2),  -70000,        1.5f, 2.25, Currency(3.5),
                          VarFromDateTime(45000.5), true,      (signed char)-3, (unsigned char)200, (unsigned short)60000,
                          4000000000u,          Int64(-1) << 40};
  TDataBlock Block;
  for (const Variant& V : Sent) Block.WriteVariant(V);
  for (const Variant& V : Sent) {
    const Variant Got = Block.ReadVariant();
    EXPECT_EQ(VarType(Got), VarType(V));
    EXPECT_EQ(VarToStr(Got), VarToStr(V));
  }
}

TEST(DataBlock, ArraysNestNoDeeperThanTheBound) {
  struct TCase {
    int Depth;
    bool Read;
  };
  const TCase Cases[] = {{cMaxArrayDepth, true}, {cMaxArrayDepth + 1, false}, {100000, false}};
  for (const TCase& C : Cases) {
    TDataBlock Block;
    Block.SetBytes(NestedArrays(C.Depth));
    if (!C.Read) {
      EXPECT_THROW(Block.ReadVariant(), EInvalidDataBlock) << C.Depth;
      continue;
    }
    // What is read is written back the same, and no deeper value is sent.
    const Variant Value = Block.ReadVariant();
    TDataBlock Again;
    Again.WriteVariant(Value);
    EXPECT_EQ(Again.Bytes(), Block.Bytes());
    EXPECT_THROW(Again.WriteVariant(VarArrayOf({Value})), EInterpreterError);
  }
}

TEST(DataBlockInterpreter, AStandardExceptionOfACallIsAnsweredAsItsFailure) {
  // A server whose provider names come from a library that raises its own exceptions.
  struct TFailing : test::TProvidersAppServer {
    using TProvidersAppServer::TProvidersAppServer;
    Variant AS_GetProviderNames() override { throw std::out_of_range("vector::_M_range_check"); }
  };
  struct TAnswers : ISendDataBlock {
    std::vector<TDataBlockPtr> Blocks;
    TDataBlockPtr Send(TDataBlock& Data, bool) override {
      Blocks.push_back(std::make_unique<TDataBlock>());
      Blocks.back()->SetSignature(Data.Signature());
      Blocks.back()->SetBytes(Data.Bytes());
      return nullptr;
    }
  } Answers;
  TComponent Owner(nullptr);
  std::mutex Lock;
  TDataBlockInterpreter Server(&Answers, "");
  Server.RegisterServerClass({"TestServer", test::cTestServerClassID,
                              [&] { return AppServerObject(std::make_unique<TFailing>(&Owner, Lock)); }});
  TDataBlock Create, Call;
  Create.SetSignature(CallSig | asCreateObject);
  Create.WriteVariant(AnsiString("TestServer"));
  Server.InterpretData(Create);
  ASSERT_EQ(Answers.Blocks.size(), 1u);
  const Integer Index = Answers.Blocks[0]->ReadVariant().AsInteger();
  Call.SetSignature(CallSig | asInvoke);
  for (const Variant& V : {Variant(Index), Variant(Integer(diGetProviderNames)), Variant(0)}) Call.WriteVariant(V);
  Server.InterpretData(Call);
  ASSERT_EQ(Answers.Blocks.size(), 2u);
  EXPECT_EQ(Answers.Blocks[1]->Signature(), Integer(ResultSig | asError));
  EXPECT_EQ(Answers.Blocks[1]->ReadVariant().AsString(), "vector::_M_range_check");
}

TEST(SocketTransport, ASilentPeerEndsAReceiveAtTheTimeout) {
  int Pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair), 0);
  TSocketTransport Near;
  Near.Attach(Pair[0]);
  Near.SetReadTimeout(300);
  // Nothing at all, then a header that announces the largest block followed by a few bytes.
  const std::string Silences[] = {"", Frame(ResultSig | asInvoke, "").substr(0, 4) + Int32(cMaxDataBlock) + "abc"};
  for (const std::string& Sent : Silences) {
    SendAll(Pair[1], Sent);
    const Clock::time_point Start = Clock::now();
    EXPECT_THROW(Near.Receive(true, 0), ESocketConnectionError);
    EXPECT_GE(MsSince(Start), 250);
    EXPECT_LT(MsSince(Start), 5000);
  }
  ::close(Pair[1]);
}

// A call whose answer comes after the read timeout fails and closes the connection: the late
// answer is never read as the next call's, which connects again and gets its own.
TEST(SocketConnection, AnAnswerAfterTheTimeoutIsNeverTheNextCallsAnswer) {
  test::TTestAppServer Server("s3cret");
  TComponent Owner(nullptr);
  auto* Connection = new TSocketConnection(&Owner);
  Connection->SetAddress("127.0.0.1");
  Connection->SetPort(Server.Port());
  Connection->SetServerName("TestServer");
  Connection->SetUserName("tester");
  Connection->SetPassword("s3cret");
  EXPECT_EQ(Connection->ReadTimeout(), 60000);
  Connection->SetReadTimeout(1000);
  auto Later = [&](const char* Text, Integer Ms) {
    auto* Methods = dynamic_cast<IServerMethods*>(Connection->GetServer());
    std::vector<Variant> Params{AnsiString(Text), Ms};
    return Methods->InvokeMethod(Methods->IDOfName("Later"), Params).AsString();
  };
  EXPECT_EQ(Later("opened", 0), "opened");
  const Clock::time_point Start = Clock::now();
  EXPECT_THROW(Later("first", 1500), ESocketConnectionError);
  EXPECT_LT(MsSince(Start), 1450);
  EXPECT_FALSE(Connection->Connected());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the late answer is sent by now
  EXPECT_EQ(Later("second", 0), "second");
  EXPECT_TRUE(Connection->Connected());
}

// The read timeout bounds the whole answer, over a socket and over HTTP: a server that sends it a
// byte at a time ends the call at the limit however often its bytes come, and the connection is
// closed. With 0 a call waits for as long as its answer takes.
TEST(StreamedConnection, ATricklingAnswerEndsTheCallAtTheReadTimeout) {
  struct TCase {
    bool Web;
    Integer ReadTimeout;
    int StepMs;  // the answer is some twenty bytes
    bool Opens;
  };
  const TCase Cases[] = {{false, 1000, 150, false}, {true, 1000, 150, false}, {false, 0, 50, true},
                         {true, 0, 50, true},       {false, 5000, 50, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE((C.Web ? "web, timeout " : "socket, timeout ") + std::to_string(C.ReadTimeout));
    TTricklingServer Server(C.StepMs);
    TComponent Owner(nullptr);
    TStreamedConnection* Connection;
    if (C.Web) {
      auto* Web = new TWebConnection(&Owner);
      Web->SetURL("http://127.0.0.1:" + std::to_string(Server.Port()) + "/appserver");
      Connection = Web;
    } else {
      auto* Socket = new TSocketConnection(&Owner);
      Socket->SetAddress("127.0.0.1");
      Socket->SetPort(Server.Port());
      Connection = Socket;
    }
    Connection->SetServerName("TestServer");
    Connection->SetReadTimeout(C.ReadTimeout);
    const Clock::time_point Start = Clock::now();
    if (C.Opens) {
      EXPECT_NO_THROW(Connection->Open());
      EXPECT_TRUE(Connection->Connected());
      continue;
    }
    EXPECT_THROW(Connection->Open(), ESocketConnectionError);
    EXPECT_GE(MsSince(Start), 900);
    EXPECT_LT(MsSince(Start), 2000);
    EXPECT_FALSE(Connection->Connected());
  }
}

TEST(SocketConnection, AHostileServerFailsTheOpenAndNothingElse) {
  // A server that answers the login challenge with a value whose bytes would be a pointer.
  const int Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in At{};
  At.sin_family = AF_INET;
  At.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(Listener, reinterpret_cast<sockaddr*>(&At), sizeof At), 0);
  ASSERT_EQ(::listen(Listener, 1), 0);
  socklen_t Len = sizeof At;
  ::getsockname(Listener, reinterpret_cast<sockaddr*>(&At), &Len);
  std::thread Server([&] {
    const int S = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    TSocketTransport T;
    T.Attach(S);
    T.SetReadTimeout(5000);
    if (TDataBlockPtr Ask = T.Receive(false, 0)) {
      TDataBlock Answer;
      Answer.SetSignature(ResultSig | asLoginChallenge);
      Answer.SetBytes(ScalarOfType(varOleStr));
      T.Send(Answer);
    }
    ReadUntilClosed(S, 5000);
  });
  TComponent Owner(nullptr);
  auto* Connection = new TSocketConnection(&Owner);
  Connection->SetAddress("127.0.0.1");
  Connection->SetPort(ntohs(At.sin_port));
  Connection->SetServerName("TestServer");
  Connection->SetUserName("tester");
  Connection->SetPassword("s3cret");
  try {
    Connection->Open();
    ADD_FAILURE() << "opened";
  } catch (const EInterpreterError& E) {
    EXPECT_EQ(E.Message.rfind("Invalid data block", 0), 0u) << E.Message;
  }
  EXPECT_FALSE(Connection->Connected());
  Server.join();
  ::close(Listener);
}

TEST(AppServer, AHostileBlockIsAnsweredAndItsConnectionDropped) {
  test::TTestAppServer Server("s3cret");
  struct TCase {
    const char* What;
    std::string Values;
    bool Answered;  // an error block comes back before the connection ends
  };
  const TCase Cases[] = {
      {"a string-typed scalar", ScalarOfType(varOleStr) + ScalarOfType(varOleStr), true},
      {"a dispatch-typed scalar", ScalarOfType(varDispatch) + ScalarOfType(varDispatch), true},
      {"a value cut short", std::string("\x02\x00", 2) + Int32(100) + "tester", true},
      {"arrays nested too deep", NestedArrays(cMaxArrayDepth + 1), true},
      {"100,000 nested arrays, more than a login takes", NestedArrays(100000), false},
  };
  for (const TCase& C : Cases) {
    const int S = Dial(Server.Port());
    SendAll(S, Frame(CallSig | asLogin, C.Values));
    const std::optional<std::string> Got = ReadUntilClosed(S, 5000);
    ::close(S);
    ASSERT_TRUE(Got) << C.What << ": the connection stays";
    if (!C.Answered) {
      EXPECT_EQ(*Got, "") << C.What;
      continue;
    }
    TDataBlock Answer;
    ASSERT_EQ(Answer.InitData(Got->data(), Integer(Got->size()), true), 0) << C.What;
    EXPECT_EQ(Answer.Signature(), Integer(ResultSig | asError)) << C.What;
    EXPECT_EQ(Answer.ReadVariant().AsString().rfind("Invalid data block", 0), 0u) << C.What;
  }
  OpenClient(Server.Port());
}

TEST(AppServer, ASilentPeerIsDroppedAtTheTimeoutAndAnnouncedSizesCostNothing) {
  test::TTestAppServer Server("s3cret");
  Server.SetReadTimeout(1500);
  rusage Before{};
  ::getrusage(RUSAGE_SELF, &Before);
  struct TCase {
    const char* What;
    bool LogIn;
    Integer Announced;  // -1: no header at all
    bool AtTimeout;     // dropped at the timeout, not at once
  };
  const TCase Cases[] = {
      {"nothing sent", false, -1, true},
      {"a block larger than a login before it", false, 1024 * 1024, false},
      {"256 MB announced after the login", true, cMaxDataBlock, true},
  };
  for (const TCase& C : Cases) {
    TRawClient Client(Server.Port());
    if (C.LogIn) {
      TDataBlockInterpreter Interpreter(&Client, "");
      Interpreter.CallLogin("tester", "s3cret");
    }
    if (C.Announced >= 0) SendAll(Client.Socket, Int32(CallSig | asInvoke) + Int32(uint32_t(C.Announced)) + "abc");
    const Clock::time_point Start = Clock::now();
    const std::optional<std::string> Got = ReadUntilClosed(Client.Socket, 10000);
    EXPECT_TRUE(Got) << C.What << ": not dropped";
    if (C.AtTimeout) EXPECT_GE(MsSince(Start), 1000) << C.What;
    else EXPECT_LT(MsSince(Start), 1000) << C.What;
  }
  // The server took no more memory than the bytes that came: the process's peak stays far below
  // what the header announced.
  rusage After{};
  ::getrusage(RUSAGE_SELF, &After);
  EXPECT_LT(After.ru_maxrss - Before.ru_maxrss, 64 * 1024) << "KB more at the peak";
  OpenClient(Server.Port());
}

TEST(AppServer, ServesAFewConnectionsAtATime) {
  test::TTestAppServer Server("s3cret");
  std::vector<int> Idle;
  for (size_t I = 0; I < test::TTestAppServer::cMaxConnections; ++I) Idle.push_back(Dial(Server.Port()));
  // One more is closed as soon as it is accepted.
  const int Extra = Dial(Server.Port());
  EXPECT_TRUE(ReadUntilClosed(Extra, 5000));
  ::close(Extra);
  // One of the idle ones gone, a client is served again.
  ::close(Idle.back());
  Idle.pop_back();
  bool Served = false;
  for (int Try = 0; Try < 50 && !Served; ++Try) {
    try {
      OpenClient(Server.Port());
      Served = true;
    } catch (const ESocketConnectionError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  EXPECT_TRUE(Served);
  for (int S : Idle) ::close(S);
}

TEST(AppServer, AnswersARequestWithABadContentLengthAndServesOn) {
  test::TTestAppServer Server("s3cret");
  const std::pair<const char*, const char*> Cases[] = {
      {"abc", "400"}, {"99999999999999999999999", "400"}, {"18446744073709551617", "400"}, {"-1", "400"},
      {"", "400"},    {"12abc", "400"},                   {"300000000", "413"},            {"70000", "413"}};
  for (const auto& [Length, Status] : Cases) {
    const int S = Dial(Server.Port());
    SendAll(S, std::string("POST /appserver HTTP/1.1\r\nHost: x\r\nContent-Length: ") + Length + "\r\n\r\n");
    const std::optional<std::string> Got = ReadUntilClosed(S, 5000);
    ::close(S);
    ASSERT_TRUE(Got) << Length;
    EXPECT_EQ(Got->substr(0, 12), std::string("HTTP/1.1 ") + Status) << Length;
  }
  OpenClient(Server.Port());
}

}  // namespace qw
