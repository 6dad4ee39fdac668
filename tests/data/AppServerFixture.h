// A small application server for the remote-connection tests: it listens on 127.0.0.1 (a port
// the system picks), serves the provider "PeopleProvider" of an in-memory People dataset through
// the same interpreter the clients use, and lets the one user "tester" in with the password it
// is given. One thread per connection, a few connections at a time, each dropped when its peer
// falls silent; the provider's calls take turns.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

#include "DataFixture.h"
#include "base/VarArray.h"
#include "data/Provider.h"
#include "data/SConnect.h"

namespace qw::test {

/// The providers of one owner, by name, and three methods of the server's own: Greet(Name),
/// Split(Text, var Rest), which answers Text's first word and leaves the others in Rest, and
/// Later(Text, Ms), which answers Text after Ms milliseconds.
class TProvidersAppServer : public IAppServer, public IServerMethods {
public:
  TProvidersAppServer(TComponent* Owner, std::mutex& Lock) : FOwner(Owner), FLock(Lock) {}
  Variant AS_ApplyUpdates(const AnsiString& Name, const Variant& Delta, Integer MaxErrors, Integer& ErrorCount,
                          Variant&) override {
    std::lock_guard Hold(FLock);
    return Find(Name)->ApplyUpdates(Delta, MaxErrors, ErrorCount);
  }
  Variant AS_GetRecords(const AnsiString& Name, Integer Count, Integer& RecsOut, Integer Options,
                        const AnsiString& CommandText, Variant& Params, Variant&) override {
    std::lock_guard Hold(FLock);
    TParams Given(nullptr);
    if (!VarIsEmpty(Params) && !VarIsNull(Params)) UnpackParams(Params, &Given);
    return Find(Name)->GetRecords(Count, RecsOut, Options, CommandText, &Given);
  }
  Variant AS_DataRequest(const AnsiString& Name, const Variant& Data) override {
    std::lock_guard Hold(FLock);
    return Find(Name)->DataRequest(Data);
  }
  Variant AS_GetProviderNames() override {
    std::lock_guard Hold(FLock);
    std::vector<Variant> Names;
    for (Integer I = 0; I < FOwner->ComponentCount(); ++I)
      if (dynamic_cast<TCustomProvider*>(FOwner->Components(I))) Names.emplace_back(FOwner->Components(I)->Name());
    return VarArrayOf(Names);
  }
  Variant AS_GetParams(const AnsiString& Name, Variant&) override {
    std::lock_guard Hold(FLock);
    return Find(Name)->GetParams(AllParamTypes);
  }
  Variant AS_RowRequest(const AnsiString& Name, const Variant& Row, Integer RequestType, Variant&) override {
    std::lock_guard Hold(FLock);
    return Find(Name)->RowRequest(Row, RequestType);
  }
  void AS_Execute(const AnsiString& Name, const AnsiString& CommandText, Variant& Params, Variant&) override {
    std::lock_guard Hold(FLock);
    TParams Given(nullptr);
    if (!VarIsEmpty(Params) && !VarIsNull(Params)) UnpackParams(Params, &Given);
    Find(Name)->Execute(CommandText, &Given);
  }

  Integer IDOfName(std::string_view Name) override {
    if (SameText(Name, "Greet")) return 100;
    if (SameText(Name, "Split")) return 101;
    if (SameText(Name, "Later")) return 102;
    return -1;
  }
  Variant InvokeMethod(Integer DispID, std::vector<Variant>& Params) override {
    if (DispID == 100 && Params.size() == 1) return Variant("Hello, " + Params[0].AsString());
    if (DispID == 101 && Params.size() == 2) {
      const AnsiString Text = Params[0].AsString();
      const size_t Space = Text.find(' ');
      Params[1] = Variant(Space == AnsiString::npos ? AnsiString() : Text.substr(Space + 1));
      return Variant(Text.substr(0, Space));
    }
    if (DispID == 102 && Params.size() == 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(Params[1].AsInteger()));
      return Params[0];
    }
    throw EInterpreterError("Bad call of the test server");
  }

private:
  TCustomProvider* Find(const AnsiString& Name) const {
    auto* P = dynamic_cast<TCustomProvider*>(FOwner->FindComponent(Name));
    if (!P || !P->Exported()) throw EInterpreterError("Unknown provider \"" + Name + "\"");
    return P;
  }
  TComponent* FOwner;
  std::mutex& FLock;
};

/// A socket listening on 127.0.0.1, at the port the system picked for it (Port).
inline int ListenOnLoopback(Integer& Port) {
  const int Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in At{};
  At.sin_family = AF_INET;
  At.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(Listener, reinterpret_cast<sockaddr*>(&At), sizeof At) != 0 || ::listen(Listener, 8) != 0) {
    ::close(Listener);
    throw Exception("A test server cannot listen");
  }
  socklen_t Len = sizeof At;
  ::getsockname(Listener, reinterpret_cast<sockaddr*>(&At), &Len);
  Port = ntohs(At.sin_port);
  return Listener;
}

/// The class id of the server object "TestServer".
inline constexpr GUID cTestServerClassID{"{5B0C3E71-9A2D-4F68-B1E4-7C2A90D35F16}"};

class TTestAppServer {
public:
  /// InterceptGUID: the kind of packet interceptor every block passes (none when empty).
  explicit TTestAppServer(std::string Password, AnsiString InterceptGUID = {})
      : FPassword(std::move(Password)), FInterceptGUID(std::move(InterceptGUID)) {
    FPeople = PeopleDataSet().release();
    FOwner.InsertComponent(FPeople);
    FPeople->SetName("People");
    AddPerson(FPeople, 1, "Ann", "Oslo");
    AddPerson(FPeople, 2, "Bob", "Rome");
    FPeople->MergeChangeLog();
    auto* Provider = new TDataSetProvider(&FOwner);
    Provider->SetName("PeopleProvider");
    Provider->SetDataSet(FPeople);
    Provider->SetResolveToDataSet(true);
    Provider->SetUpdateMode(upWhereKeyOnly);
    FPeople->FieldByName("ID")->SetProviderFlags(TProviderFlags{pfInUpdate, pfInWhere, pfInKey});

    FListener = ListenOnLoopback(FPort);
    FAccept = std::thread([this] { AcceptLoop(); });
  }
  ~TTestAppServer() {
    FStopping = true;
    ::shutdown(FListener, SHUT_RDWR);
    FAccept.join();
    {
      std::lock_guard Hold(FClientsLock);
      for (int S : FSockets) ::shutdown(S, SHUT_RDWR);
    }
    for (auto& T : FClients) T.join();
    ::close(FListener);
  }
  Integer Port() const { return FPort; }
  /// The server's own records, read under its lock.
  std::string Names() {
    std::lock_guard Hold(FLock);
    return Column(FPeople, "Name");
  }
  /// How many connections are served at once; one more is closed as soon as it is accepted.
  static constexpr size_t cMaxConnections = 8;
  /// How long a connection may stay silent, in milliseconds, before the server drops it (for the
  /// connections accepted from now on).
  void SetReadTimeout(Integer Value) { FReadTimeout = Value; }

private:
  void AcceptLoop() {
    while (!FStopping) {
      const int S = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (S < 0) return;
      std::lock_guard Hold(FClientsLock);
      if (FSockets.size() >= cMaxConnections) {
        ::close(S);
        continue;
      }
      // Every wait on the peer ends at the timeout, a send to a peer that does not read too.
      const Integer Ms = FReadTimeout;
      const timeval Limit{Ms / 1000, (Ms % 1000) * 1000};
      ::setsockopt(S, SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof Limit);
      ::setsockopt(S, SOL_SOCKET, SO_SNDTIMEO, &Limit, sizeof Limit);
      FSockets.insert(S);
      FClients.emplace_back([this, S, Ms] {
        try {
          Serve(S, Ms);
        } catch (...) {
          // Whatever a connection raises ends that connection only.
        }
        std::lock_guard Hold(FClientsLock);
        FSockets.erase(S);
        ::close(S);
      });
    }
  }
  void Serve(int Socket, Integer ReadTimeout) {
    // Blocks come bare or, from a web connection, as the bodies of HTTP POSTs; the answers go back
    // the way their calls came.
    struct TReply : ISendDataBlock {
      TSocketTransport* Transport = nullptr;
      std::string* Collected = nullptr;
      TDataBlockPtr Send(TDataBlock& Data, bool) override {
        if (Collected)
          *Collected += Data.Frame();
        else
          Transport->Send(Data);
        return nullptr;
      }
    } Reply;
    TSocketTransport Transport;
    Transport.SetInterceptGUID(FInterceptGUID);
    Transport.SetReadTimeout(ReadTimeout);
    Reply.Transport = &Transport;
    TDataBlockInterpreter Interpreter(&Reply, "");
    Interpreter.RegisterServerClass({"TestServer", cTestServerClassID, [this] {
                                       return AppServerObject(std::make_unique<TProvidersAppServer>(&FOwner, FLock));
                                     }});
    Interpreter.ServerList = [] { return VarArrayOf({Variant("TestServer")}); };
    Interpreter.PasswordOf = [this](std::string_view User) -> std::optional<std::string> {
      if (User == "tester") return FPassword;
      return std::nullopt;
    };
    char Start[4] = {};
    if (::recv(Socket, Start, sizeof Start, MSG_PEEK | MSG_WAITALL) == 4 && std::string_view(Start, 4) == "POST") {
      std::string Answer;
      Reply.Collected = &Answer;
      while (std::optional<THTTPRequest> Request = ReadHTTPRequest(Socket, Interpreter.MaxBlockSize())) {
        if (!Request->Refusal.empty()) {
          const std::string Refused = "HTTP/1.1 " + Request->Refusal + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
          ::send(Socket, Refused.data(), Refused.size(), MSG_NOSIGNAL);
          return;
        }
        Answer.clear();
        bool Drop = false;
        try {
          auto Read = [&, Pos = size_t(0)](void* To, size_t N) mutable {
            if (Request->Body.size() - Pos < N) return false;
            std::memcpy(To, Request->Body.data() + Pos, N);
            Pos += N;
            return true;
          };
          if (TDataBlockPtr Block = ReadDataBlock(Read, Interpreter.MaxBlockSize())) Interpreter.InterpretData(*Block);
        } catch (const EInvalidDataBlock&) {
          Drop = true;  // after its answer
        } catch (const std::exception&) {
          return;
        }
        const std::string Head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(Answer.size()) + "\r\n\r\n";
        const std::string Whole = Head + Answer;
        if (::send(Socket, Whole.data(), Whole.size(), MSG_NOSIGNAL) != ssize_t(Whole.size()) || Drop) return;
      }
      return;
    }
    // The socket stays the server's: the transport only borrows it.
    Transport.Attach(Socket);
    struct TDetach {
      TSocketTransport& T;
      ~TDetach() { T.Attach(-1); }
    } Detach{Transport};
    for (;;) {
      // Until the peer has logged in, it may send no more than a login takes.
      Transport.SetMaxBlockSize(Interpreter.MaxBlockSize());
      TDataBlockPtr Block = Transport.Receive(false, 0);
      if (!Block) return;
      Interpreter.InterpretData(*Block);
    }
  }

  /// A request read from the socket: its body, or the status line that refuses it.
  struct THTTPRequest {
    std::string Body;
    std::string Refusal;
  };
  /// The next request on the socket (nothing at its end or when the peer falls silent). A
  /// Content-Length that is no number is refused with 400; a body longer than a block of MaxBody
  /// bytes, with 413.
  static std::optional<THTTPRequest> ReadHTTPRequest(int Socket, Integer MaxBody) {
    std::string Head;
    char C;
    while (Head.find("\r\n\r\n") == std::string::npos) {
      if (Head.size() >= 8192) return THTTPRequest{{}, "431 Request Header Fields Too Large"};
      if (::recv(Socket, &C, 1, 0) != 1) return std::nullopt;
      Head += C;
    }
    std::string Lower = Head;
    for (char& Ch : Lower) Ch = char(std::tolower(static_cast<unsigned char>(Ch)));
    size_t Length = 0;
    if (size_t At = Lower.find("\r\ncontent-length:"); At != std::string::npos) {
      size_t From = At + 17, To = Lower.find("\r\n", From);
      while (From < To && (Lower[From] == ' ' || Lower[From] == '\t')) ++From;
      while (To > From && (Lower[To - 1] == ' ' || Lower[To - 1] == '\t')) --To;
      const std::string_view Digits(Lower.data() + From, To - From);
      if (Digits.empty() || Digits.size() > 18 ||
          !std::all_of(Digits.begin(), Digits.end(), [](char D) { return D >= '0' && D <= '9'; }))
        return THTTPRequest{{}, "400 Bad Request"};
      Length = std::stoull(std::string(Digits));
    }
    if (Length > size_t(MaxBody) + 8) return THTTPRequest{{}, "413 Content Too Large"};
    // The body grows as it arrives.
    THTTPRequest Request;
    char Piece[16384];
    while (Request.Body.size() < Length) {
      const ssize_t Got = ::recv(Socket, Piece, std::min(sizeof Piece, Length - Request.Body.size()), 0);
      if (Got <= 0) return std::nullopt;
      Request.Body.append(Piece, size_t(Got));
    }
    return Request;
  }

  std::string FPassword;
  AnsiString FInterceptGUID;
  TComponent FOwner{nullptr};
  TClientDataSet* FPeople = nullptr;
  std::mutex FLock, FClientsLock;
  int FListener = -1;
  Integer FPort = 0;
  std::atomic<bool> FStopping{false};
  std::atomic<Integer> FReadTimeout{30000};
  std::thread FAccept;
  std::vector<std::thread> FClients;
  std::set<int> FSockets;
};

}  // namespace qw::test
