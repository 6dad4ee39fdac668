/*
 * Checks how the workbench and the current devices view are found through the host client, and
 * what each notification class hands back. The lookups depend on the client installed by
 * SetClient, so a test installs a fake host, steers its answers and clears it again while the fake
 * is still alive. The notification test needs no host: it builds the objects directly and reads
 * them back through their interfaces.
 */
#include "softdevices/SoftDeviceWorkbench.h"

#include <gtest/gtest.h>

#include "base/Modules.h"
#include "base/SafeCall.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

TFakeITesselWorkbench Workbench;
HRESULT GetTesselWorkspace(ITesselWorkbench** Result) {
  // The caller owns the reference it receives and will release it, so one is added before the
  // pointer goes out, even though the object is static.
  Workbench.AddRef();
  *Result = &Workbench;
  return S_OK;
}

TEST(SoftDeviceWorkbench, TheWorkbenchOnceTheFlowModuleRuns) {
  RT_ClientServerInterface::TFakeIClient Host;
  SetClient(&Host);
  EXPECT_FALSE(GetTesselWorkbench()) << "the flow module is not there";
  HMODULE Library = nullptr;
  Host.On.StartServer = [&](const WideString& Name) {
    EXPECT_EQ(Name, u"FPGAFlow");
    RegisterInProcessModule(cFPGAFlowLibraryName,
                            {{"GetTesselWorkspace", reinterpret_cast<void*>(&GetTesselWorkspace)}});
    // The module has to be loaded by the time StartServer returns, because the lookup that asked
    // for it expects the export within the same call.
    Library = LoadLibrary(cFPGAFlowLibraryName);
    return Boolean(true);
  };
  EXPECT_EQ(GetTesselWorkbench().Get(), &Workbench) << "the server is asked again";
  EXPECT_EQ(GetTesselWorkbench().Get(), &Workbench);
  // Three lookups make two starts: the one that failed and the one that brought the module in. The
  // third finds it already loaded.
  EXPECT_EQ(Host.FakeJournal().Count("StartServer"), 2);
  SetClient(nullptr);
}

TEST(SoftDeviceWorkbench, TheCurrentDevicesView) {
  // With no client installed the lookup gives an empty pointer, which relies on earlier tests
  // having cleared theirs.
  EXPECT_FALSE(GetCurrentDevicesView());
  RT_ClientServerInterface::TFakeIClient Host;
  RT_ClientServerInterface::TFakeIServerDocumentView Schematic;
  TFakeITesselDevicesView Devices;
  SetClient(&Host);
  Host.Results.GetCurrentView = &Schematic;
  EXPECT_FALSE(GetCurrentDevicesView()) << "a schematic view";
  Host.Results.GetCurrentView = &Devices;
  EXPECT_EQ(GetCurrentDevicesView().Get(), &Devices);
  Host.Results.GetCurrentView = nullptr;
  EXPECT_FALSE(GetCurrentDevicesView());
  SetClient(nullptr);
}

// The two notifications with data share one GUID: each answers only its own class's interface
// for it, and says what it carries.
TEST(SoftDeviceWorkbench, NotificationsSayWhatTheyCarry) {
  TObject Owner;
  ComPtr<ITesselNotificationWithObject> WithObject(new TTesselNotificationWithObject(7, &Owner));
  TObject* Data = OleCheck(&ITesselNotificationWithObject::GetData, WithObject);
  EXPECT_EQ(Data, &Owner);
  EXPECT_EQ(OleCheck(&ITesselNotificationWithObject::GetCode, WithObject), 7);

  TFakeITesselWorkbench Payload;
  auto* Raw = new TTesselNotificationWithInterface(cTesselPortsChanged, &Payload);
  ComPtr<ITesselNotificationWithInterface> WithInterface(Raw);
  EXPECT_EQ(OleCheck(&ITesselNotificationWithInterface::GetData, WithInterface).Get(), &Payload);
  EXPECT_EQ(Raw->Payload(), TTesselPayload::Interface);

  void* Asked = nullptr;
  ASSERT_EQ(WithInterface->QueryInterface(ITesselNotificationWithObject::IID, &Asked), S_OK);
  // The pointer has to be cast by the class behind it, not by the interface that was asked for.
  EXPECT_EQ(Asked, static_cast<ITesselNotificationWithInterface*>(Raw))
      << "the shared GUID answers the interface this class carries";
  static_cast<IInterface*>(Asked)->Release();
  // A port-chains notification carries its data object, which holds a counted port.
  TFakeITesselPort Port;
  {
    // Chains is declared before Changed so that it outlives the notification pointing at it. It
    // alone keeps a reference to Port, so the count is 1 inside the block and 0 after it.
    TTesselPortChainsData Chains(&Port, TChannelSet{eChannel_Hard, eChannel_Soft});
    ComPtr<ITesselNotificationWithObject> Changed(new TTesselNotificationWithObject(cTesselPortChainsChanged, &Chains));
    auto* Carried = static_cast<TTesselPortChainsData*>(OleCheck(&ITesselNotificationWithObject::GetData, Changed));
    EXPECT_EQ(Carried->TesselPort(), &Port);
    EXPECT_TRUE(Carried->Channels().Contains(eChannel_Soft));
    EXPECT_FALSE(Carried->Channels().Contains(eChannel_Board));
    EXPECT_EQ(Port.FakeRefCount(), 1);
  }
  EXPECT_EQ(Port.FakeRefCount(), 0);
  ComPtr<ITesselNotification> Plain(new TTesselNotification(cTesselOnIdle));
  EXPECT_EQ(OleCheck(&ITesselNotification::GetCode, Plain), 3);
}

}  // namespace
}  // namespace qw
