// The host's options store kept in memory, for the tests of what the editor stores.
#pragma once

#include <map>

#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qw::test {

/// The host's options store in memory: texts by server, section and key.
class TMemoryOptions {
public:
  // The handlers set here keep a pointer to this object, so the store has to stay where it was
  // built for as long as the client may ask for options.
  explicit TMemoryOptions(RT_ClientServerInterface::TFakeIClient& Client) : FClient(Client) {
    Client.Results.GetOptionsManager = &Manager;
    // One reader serves all servers: a request only sets Reader.Server, so a reader fetched
    // earlier also reads from the server named last.
    Manager.On.GetOptionsReader = [this](const WideString& Server, const WideString&) {
      Reader.Server = WideToUtf8(Server);
      return ComPtr<RT_ClientServerInterface::IOptionsReader>(&Reader.Fake);
    };
    Manager.On.GetOptionsWriter = [this](const WideString& Server) {
      Writer.Server = WideToUtf8(Server);
      return ComPtr<RT_ClientServerInterface::IOptionsWriter>(&Writer.Fake);
    };
    // Returns null when the key is missing, which makes the typed reads below fall back to their
    // default D.
    auto Find = [this](const WideString& S, const WideString& K) -> const AnsiString* {
      auto& Section = Values[Reader.Server + "/" + WideToUtf8(S)];
      auto It = Section.find(WideToUtf8(K));
      return It == Section.end() ? nullptr : &It->second;
    };
    auto& R = Reader.Fake.On;
    R.SectionExists = [this](const WideString& S) -> LongBool {
      return Values.count(Reader.Server + "/" + WideToUtf8(S)) ? -1 : 0;
    };
    // Captures by copy, since Find is a local of the constructor and is gone when the handler
    // runs.
    R.ReadString = [=](const WideString& S, const WideString& K, const WideString& D) {
      const AnsiString* V = Find(S, K);
      return V ? Utf8ToWide(*V) : D;
    };
    // Only the stored text "1" reads as true, given as -1, the Delphi value of a true LongBool.
    // Other stored texts read as false, and D counts only for a missing key.
    R.ReadBoolean = [=](const WideString& S, const WideString& K, LongBool D) -> LongBool {
      const AnsiString* V = Find(S, K);
      return V ? (*V == "1" ? -1 : 0) : D;
    };
    R.ReadInteger = [=](const WideString& S, const WideString& K, Integer D) {
      const AnsiString* V = Find(S, K);
      return V ? StrToInt(*V) : D;
    };
    R.ReadDouble = [=](const WideString& S, const WideString& K, Double D) {
      const AnsiString* V = Find(S, K);
      return V ? std::stod(*V) : D;
    };
    // Counts each write, even one that stores the value already there.
    auto Put = [this](const WideString& S, const WideString& K, AnsiString V) {
      Values[Writer.Server + "/" + WideToUtf8(S)][WideToUtf8(K)] = std::move(V);
      ++Writes;
    };
    auto& W = Writer.Fake.On;
    W.WriteString = [=](const WideString& S, const WideString& K, const WideString& V) { Put(S, K, WideToUtf8(V)); };
    W.WriteBoolean = [=](const WideString& S, const WideString& K, LongBool V) { Put(S, K, V ? "1" : "0"); };
    W.WriteInteger = [=](const WideString& S, const WideString& K, Integer V) { Put(S, K, IntToStr(V)); };
    // std::to_string writes six decimals, so 0.5 is stored as "0.500000".
    W.WriteDouble = [=](const WideString& S, const WideString& K, Double V) { Put(S, K, std::to_string(V)); };
  }

  // The outer key is "server/section". Writing true to key Wrap in section Editor of server S
  // gives Values["S/Editor"]["Wrap"] == "1".
  std::map<std::string, std::map<std::string, AnsiString>> Values;
  Integer Writes = 0;

  // The client outlives the store: it must not release the manager after it is gone.
  ~TMemoryOptions() { FClient.Results.GetOptionsManager = nullptr; }

private:
  RT_ClientServerInterface::TFakeIClient& FClient;
  RT_ClientServerInterface::TFakeIOptionsManager Manager;
  struct {
    RT_ClientServerInterface::TFakeIOptionsReader Fake;
    AnsiString Server;
  } Reader;
  struct {
    RT_ClientServerInterface::TFakeIOptionsWriter Fake;
    AnsiString Server;
  } Writer;
};

}  // namespace qw::test
