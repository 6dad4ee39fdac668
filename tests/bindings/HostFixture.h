// Scripts with the binding units of the host's programming interface: the class library's units
// (ScriptFixture.h) and, per test, the host units it starts; all registered anew for each test.
#pragma once

#include "ScriptFixture.h"
#include "bindings/HostUnits.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qw::test {

class HostBindingTest : public BindingTest {
protected:
  void TearDown() override {
    BindingTest::TearDown();
    Finalize_HostBindings();
  }
};

/// A client whose server module named Name answers the server interface of FakeServer, a fake of
/// it (the PCB and schematic editors' servers, "PCB" and "SCH").
template <class FakeServer>
class TFakeServerHost {
public:
  RT_ClientServerInterface::TFakeIClient Client;
  RT_ClientServerInterface::TFakeIServerModule Module;
  FakeServer Server;

  TFakeServerHost(const GUID& ServerIID, const char16_t* Name) : FName(Name) {
    Module.FakeAnswer(ServerIID, &Server);
    Client.On.GetServerModuleByName = [this](const WideString& Asked) -> ComPtr<RT_ClientServerInterface::IServerModule> {
      return Asked == FName ? &Module : nullptr;
    };
    SetClient(&Client);
  }
  ~TFakeServerHost() { SetClient(nullptr); }

private:
  WideString FName;
};

}  // namespace qw::test
