// The device workbench for scripts: the workbench with its ports and the devices on them, the
// cores of the FPGA designs with their project and component links, the preferences, the
// notifications the workbench sends, the core kinds and the core parameter names.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/Dependents.h"
#include "bindings/DeviceLibraryUnits.h"
#include "base/SafeCall.h"
#include "softdevices/SoftDeviceProcs.h"
#include "softdevices/SoftDeviceWorkbench.h"
#include "softdevices/RT_SoftDevices_Workbench.bind.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_SoftDevices;

TTesselCoreKind CoreKindFromString(const AnsiString& S) { return GetTesselCoreKindFromString(S); }

Variant NewWithInterface(Integer ACode, const Variant& AData) {
  return NewInterfaceObject<ITesselNotificationWithInterface>(
      new TTesselNotificationWithInterface(ACode, ScriptInterface<IInterface>(AData).Get()));
}
/// The object notification comes to the script as the object: its interface shares its identity
/// with the interface notification's, whose data slot answers an interface, so through the
/// interface the object would be taken for an interface.
Variant NewWithObject(Integer ACode, const Variant& AData) {
  Variant V;
  TObject* Data = ScriptVariantToObject(AData);
  ScriptObjectToVariant(MadeAround<&TTesselNotificationWithObject::DataFreed>(new TTesselNotificationWithObject(ACode, Data),
                                                                              Data),
                        V);
  return V;
}
Variant NewPortChains(const Variant& APort, TChannelSet AChannels) {
  auto* Data = new TTesselPortChainsData(ScriptInterface<ITesselPort>(APort).Get(), AChannels);
  Variant V;
  ScriptObjectToVariant(Data, V);
  return V;
}

/// Both notifications with data hand it out as an interface: the object one's payload is an
/// object of the module, which scripts reach through its interface value.
Variant DataOfInterface(TTesselNotificationWithInterface* N) {
  ComPtr<IInterface> Data;
  OleCheck(N->GetData(Data.Put()));
  return NewInterfaceObject<IInterface>(Data.Get());
}
Variant DataOfObject(TTesselNotificationWithObject* N) {
  TObject* Data = nullptr;
  OleCheck(N->GetData(&Data));
  Variant V;
  ScriptObjectToVariant(Data, V);
  return V;
}
Variant PortOf(TTesselPortChainsData* D) { return NewInterfaceObject<ITesselPort>(D->TesselPort()); }
TChannelSet ChannelsOf(TTesselPortChainsData* D) { return D->Channels(); }

const TEntry cEntries[] = {
    HostRoutine<&GetTesselWorkbench>("GetTesselWorkbench", "function: ITesselWorkbench"),
    HostRoutine<&GetTesselCoreKindFromParameters>("GetTesselCoreKindFromParameters",
                                                  "function(Parameters: PAnsiChar): TTesselCoreKind"),
    HostRoutine<&CoreKindFromString>("GetTesselCoreKindFromString", "function(S: string): TTesselCoreKind"),
    HostRoutine<&GetCurrentDevicesView>("GetCurrentDevicesView", "function: ITesselDevicesView"),

    HostConstructor<TTesselNotificationWithInterface, &NewWithInterface>(
        "Create", "constructor(ACode: Integer; const AData: IInterface)"),
    Method<TTesselNotificationWithInterface, &DataOfInterface>("GetData", "function: IInterface"),
    HostConstructor<TTesselNotificationWithObject, &NewWithObject>("Create",
                                                                    "constructor(ACode: Integer; const AData: TObject)"),
    Method<TTesselNotificationWithObject, &DataOfObject>("GetData", "function: TObject"),
    HostConstructor<TTesselPortChainsData, &NewPortChains>(
        "Create", "constructor(const ATesselPort: ITesselPort; const AChannels: TChannelSet)"),

    Class<TTesselNotification>(),
    Class<TTesselNotificationWithInterface>(),
    Class<TTesselNotificationWithObject>(),
    Class<TTesselPortChainsData>(),

    Property<TTesselPortChainsData, &PortOf>("TesselPort", "ITesselPort"),
    Property<TTesselPortChainsData, &ChannelsOf>("Channels", "TChannelSet"),
};
const TUnit cUnit{"Rt_TesselWorkspace_imp", cEntries};

bool Registered = false;

}  // namespace

const TDeclaredUnit& Rt_TesselWorkspace_Declared() { return idl::Bind_RT_SoftDevices_Workbench; }
const TUnit& Rt_TesselWorkspace_imp() { return cUnit; }

void Initialize_Rt_TesselWorkspace_imp() {
  if (Registered) return;
  RegisterDeclaredUnitAround(idl::Bind_RT_SoftDevices_Workbench, &cUnit);
  RegisterSmallestConstants(*idl::Bind_RT_SoftDevices_Workbench.Unit);
  Registered = true;
}

void Finalize_Rt_TesselWorkspace_imp() { Registered = false; }

}  // namespace qw
