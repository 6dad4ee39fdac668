// The instrument managers' notifications: which soft-device events rebuild the list, and a port
// chains change read through what the notification says it carries.
#include <gtest/gtest.h>

#include "instruments/AbstractInstrumentManager.h"
#include "softdevices/SoftDeviceWorkbench.h"
#include "softdevices/RT_SoftDevices.fakes.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"

namespace qw::test {
namespace {

using namespace RT_SoftDevices;

TEST(InstrumentManagers, SoftDeviceEventsRebuildTheList) {
  int Refreshes = 0;
  SetInstrumentSource([&](const GUID&) {
    ++Refreshes;
    return std::vector<ComPtr<IInterface>>{};
  });
  ComPtr<TMemoryInstrumentManager> M(new TMemoryInstrumentManager);
  EXPECT_EQ(Refreshes, 1);
  auto Notify = [&](TTesselNotification* N) {
    EXPECT_EQ(M->HandleNotification(static_cast<ITesselNotification*>(N)), S_OK);
  };
  Notify(ComPtr<TTesselNotification>(new TTesselNotification(cTesselPortsChanged)).Get());
  Notify(ComPtr<TTesselNotification>(new TTesselNotification(cTesselFPGAProgrammed)).Get());
  Notify(ComPtr<TTesselNotification>(new TTesselNotification(7)).Get());
  EXPECT_EQ(Refreshes, 3);

  // A change of a port's chains counts only for a port with a JTAG port.
  // Fakes count references without freeing themselves: they live here, the JTAG port first.
  TFakeIJtagPort Jtag;
  TFakeITesselPort Port;
  TTesselPortChainsData Data(&Port, {});
  ComPtr<TTesselNotificationWithObject> Chains(new TTesselNotificationWithObject(cTesselPortChainsChanged, &Data));
  Notify(Chains.Get());
  EXPECT_EQ(Refreshes, 3);
  Port.Results.GetJtagPort = &Jtag;
  Notify(Chains.Get());
  EXPECT_EQ(Refreshes, 4);
  // The same code carrying an interface (the two share a GUID) is never read as an object.
  Notify(ComPtr<TTesselNotificationWithInterface>(new TTesselNotificationWithInterface(cTesselPortChainsChanged, &Port))
             .Get());
  EXPECT_EQ(Refreshes, 5);
  M = nullptr;
  SetInstrumentSource(nullptr);
}

TEST(InstrumentManagers, DesignatorsAreFoundWithoutRegardToCase) {
  struct TMemory : TInterfacedObject, IMemoryInstrument {
    QW_INTERFACES(TInterfacedObject, IMemoryInstrument)
    HRESULT GetDesignator(WideString* R) override {
      *R = u"U3";
      return S_OK;
    }
    HRESULT Read(Pointer, Cardinal, Integer) override { return S_OK; }
    HRESULT Write(Pointer, Cardinal, Integer) override { return S_OK; }
    HRESULT LoadFromFile(const WideString&, Cardinal, Cardinal) override { return S_OK; }
    HRESULT SaveToFile(const WideString&, Cardinal, Cardinal) override { return S_OK; }
  };
  ComPtr<TMemory> U3(new TMemory);
  SetInstrumentSource([&](const GUID&) {
    return std::vector<ComPtr<IInterface>>{ComPtr<IInterface>(static_cast<IMemoryInstrument*>(U3.Get()))};
  });
  ComPtr<TMemoryInstrumentManager> M(new TMemoryInstrumentManager);
  ComPtr<IMemoryInstrument> Found;
  EXPECT_EQ(M->GetMemoryInstrumentByDesignator(u"u3", Found.Put()), S_OK);
  EXPECT_EQ(Found.Get(), static_cast<IMemoryInstrument*>(U3.Get()));
  EXPECT_NE(M->GetMemoryInstrument(1, Found.Put()), S_OK) << "an index outside the list is an error status";
  EXPECT_NE(M->GetMemoryInstrumentByJtagIndex(0, Found.Put()), S_OK) << "not a soft-device driver";
  M = nullptr;
  SetInstrumentSource(nullptr);
}

}  // namespace
}  // namespace qw::test
