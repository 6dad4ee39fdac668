// A schematic for tests: the schematic server as the client's module "SCH", and containers whose
// objects a recording iterator hands out.
#pragma once

#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_Sch.fakes.h"

namespace qw {

/// The client of the process while it lives; it answers the server module "SCH" (as the
/// schematic server) while Present is true. Fakes that the server's results hold come first.
struct TSchHost {
  RT_Sch::TFakeISch_ServerInterface Server;
  RT_ClientServerInterface::TFakeIServerModule Module;
  RT_ClientServerInterface::TFakeIClient Client;
  bool Present = true;

  TSchHost() {
    Module.FakeAnswer(RT_Sch::ISch_ServerInterface::IID, &Server);
    Client.On.GetServerModuleByName = [this](const WideString&) -> RT_ClientServerInterface::IServerModule* {
      return Present ? &Module : nullptr;
    };
    SetClient(&Client);
  }
  ~TSchHost() { SetClient(nullptr); }
};

/// The objects of a container, handed out in order by Iterator; Serve makes a container's (or a
/// library's) iterator-creating operation answer it.
struct TSchObjects {
  RT_Sch::TFakeISch_Iterator Iterator;
  std::vector<RT_Sch::ISch_BasicContainer*> Objects;

  template <class TCreate>
  void Serve(TCreate& ACreate) {
    ACreate = [this]() -> RT_Sch::ISch_Iterator* { return &Iterator; };
    Iterator.On.FirstSchObject = [this]() -> RT_Sch::ISch_BasicContainer* {
      Next = 0;
      return Step();
    };
    Iterator.On.NextSchObject = [this]() -> RT_Sch::ISch_BasicContainer* { return Step(); };
  }

private:
  size_t Next = 0;
  RT_Sch::ISch_BasicContainer* Step() { return Next < Objects.size() ? Objects[Next++] : nullptr; }
};

}  // namespace qw
