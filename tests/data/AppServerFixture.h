// A small application server for the remote-connection tests: it listens on 127.0.0.1 (a port
// the system picks), serves the provider "PeopleProvider" of an in-memory People dataset through
// the same interpreter the clients use, and lets the one user "tester" in with the password it
// is given. One thread per connection; the provider's calls take turns.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include "DataFixture.h"
#include "base/VarArray.h"
#include "data/Provider.h"
#include "data/SConnect.h"

namespace qw::test {

/// The providers of one owner, by name, and two methods of the server's own: Greet(Name) and
/// Split(Text, var Rest), which answers Text's first word and leaves the others in Rest.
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

    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in At{};
    At.sin_family = AF_INET;
    At.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&At), sizeof At) != 0 || ::listen(FListener, 8) != 0)
      throw Exception("The test application server cannot listen");
    socklen_t Len = sizeof At;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&At), &Len);
    FPort = ntohs(At.sin_port);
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

private:
  void AcceptLoop() {
    while (!FStopping) {
      const int S = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (S < 0) return;
      std::lock_guard Hold(FClientsLock);
      FSockets.push_back(S);
      FClients.emplace_back([this, S] { Serve(S); });
    }
  }
  void Serve(int Socket) {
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
    Transport.Attach(Socket);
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
      while (auto Body = ReadHTTPBody(Socket)) {
        Answer.clear();
        try {
          auto Read = [&, Pos = size_t(0)](void* To, size_t N) mutable {
            if (Body->size() - Pos < N) return false;
            std::memcpy(To, Body->data() + Pos, N);
            Pos += N;
            return true;
          };
          if (TDataBlockPtr Block = ReadDataBlock(Read)) Interpreter.InterpretData(*Block);
        } catch (const Exception&) {
          return;
        }
        const std::string Head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(Answer.size()) + "\r\n\r\n";
        const std::string Whole = Head + Answer;
        if (::send(Socket, Whole.data(), Whole.size(), MSG_NOSIGNAL) != ssize_t(Whole.size())) return;
      }
      return;
    }
    try {
      while (TDataBlockPtr Block = Transport.Receive(false, 0)) Interpreter.InterpretData(*Block);
    } catch (const Exception&) {
      // A peer that sends no blocks is dropped.
    }
  }

  /// The body of the next request on the socket (nothing at its end).
  static std::optional<std::string> ReadHTTPBody(int Socket) {
    std::string Head;
    char C;
    while (Head.size() < 8192 && Head.find("\r\n\r\n") == std::string::npos) {
      if (::recv(Socket, &C, 1, 0) != 1) return std::nullopt;
      Head += C;
    }
    size_t Length = 0;
    std::string Lower = Head;
    for (char& Ch : Lower) Ch = char(std::tolower(static_cast<unsigned char>(Ch)));
    if (size_t At = Lower.find("content-length:"); At != std::string::npos)
      Length = std::stoul(Lower.substr(At + 15));
    if (Length > size_t(cMaxDataBlock)) return std::nullopt;
    std::string Body(Length, '\0');
    size_t Done = 0;
    while (Done < Length) {
      const ssize_t Got = ::recv(Socket, Body.data() + Done, Length - Done, 0);
      if (Got <= 0) return std::nullopt;
      Done += size_t(Got);
    }
    return Body;
  }

  std::string FPassword;
  AnsiString FInterceptGUID;
  TComponent FOwner{nullptr};
  TClientDataSet* FPeople = nullptr;
  std::mutex FLock, FClientsLock;
  int FListener = -1;
  Integer FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FAccept;
  std::vector<std::thread> FClients;
  std::vector<int> FSockets;
};

}  // namespace qw::test
