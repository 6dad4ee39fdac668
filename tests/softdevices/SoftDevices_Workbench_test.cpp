/*
 * Checks the workbench interfaces against a handwritten table and sampled slots, then tests how a
 * core kind is read from a name or from a parameter string. The declaration test works on
 * descriptors alone and the core kind test on plain function calls, so neither needs a host or a
 * running workbench.
 */
#include <gtest/gtest.h>

#include "support/DeclaredInterfaces.h"
#include "support/SlotSamples.h"
#include "softdevices/SoftDeviceProcs.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// The number is what the interface adds to its parent. ITesselDevicesView adds no operation, so
// only its GUID sets it apart from other document views.
const TDeclaredInterface cDeclared[] = {
    {"ITesselCore", "IInterface", "{C3D3669B-17F2-450B-B2D3-B4E7160AAD2C}", 39},
    {"IDeviceLink", "IInterface", "{29D98C08-A6EF-4E40-B193-55019C940EAA}", 15},
    {"ITesselPort", "IInterface", "{723E7BA8-76B5-4CE0-AB0E-CE69A2F956A9}", 15},
    {"ITesselWorkbenchPreferences", "IInterface", "{8AC8F097-BBCA-469E-96D1-BAA58DAB888E}", 4},
    {"ITesselWorkbench", "IInterface", "{B91037A9-C63B-47CB-86C0-7A91D640EDB5}", 18},
    {"ITesselDevicesView", "IServerDocumentView", "{F4842B39-2B88-4B53-8E83-2D1183777BF0}", 0},
    {"IProjectLink", "IInterface", "{6D47A7EA-B424-475C-A373-FED33F89F360}", 14},
    {"ISchComponentLink", "IInterface", "{334222FA-40FA-4F23-8BB3-5ACEC56F2665}", 9},
    {"IPCBProjectLink", "IInterface", "{A2E9C0EB-F0D3-4029-8AD7-6457FD85A00F}", 7},
    {"ITesselNotification", "INotification", "{C58B77F9-18A3-46E3-84AA-5F549DDCA998}", 1},
    {"ITesselNotificationWithObject", "ITesselNotification", "{A45D977A-2769-4D23-A89A-24B71B5F9041}", 1},
    {"ITesselNotificationWithInterface", "ITesselNotification", "{A45D977A-2769-4D23-A89A-24B71B5F9041}", 1},
};

TEST(SoftDeviceWorkbench, DeclarationsAndTheSharedGuid) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_SoftDevices_Workbench(Errors);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  CheckDeclaredInterfaces(idl::Unit_RT_SoftDevices_Workbench, cDeclared);
  EXPECT_EQ(ITesselNotificationWithObject::IID, ITesselNotificationWithInterface::IID);
  using enum idl::TCallConv;
  // Both calling conventions occur in this unit, so each sample states its own. GetData lands on 4
  // because IInterface fills 0 to 2 and ITesselNotification adds one operation at 3.
  const TSlotSample Cases[] = {
      {"ITesselCore", "CrossProbe", 33, Safecall},
      {"ITesselCore", "SetEmbeddedProjectPath", 35, Safecall},  // after an unnamed slot
      {"ITesselCore", "GetDeviceName", 41, Safecall},
      {"ITesselWorkbenchPreferences", "SetGoLiveAtStartup", 6, Direct},
      {"IProjectLink", "CrossProbe", 9, Direct},
      {"ITesselWorkbench", "GetProjectFromDevice", 17, Safecall},
      {"ITesselNotificationWithObject", "GetData", 4, Safecall},  // INotification has no own slots
  };
  CheckSlotSamples([](const char* N) { return idl::Unit_RT_SoftDevices_Workbench.FindInterface(N); }, Cases);
}

TEST(SoftDeviceWorkbench, CoreKinds) {
  // Two names may lead to one kind, and lower, mixed and upper case spellings are all accepted.
  // The whole name has to match: "Memory_" gives None, not a near match.
  const std::pair<const char*, TTesselCoreKind> Cases[] = {
      {"processor_normal", eTesselCoreKind_Processor_Standard},
      {"Processor_Standard", eTesselCoreKind_Processor_Standard},
      {"Memory_", eTesselCoreKind_None},
      {"CLOCKMANAGER", eTesselCoreKind_ClockManager},
      {"", eTesselCoreKind_None},
  };
  for (auto [Text, Kind] : Cases) EXPECT_EQ(GetTesselCoreKindFromString(Text), Kind) << Text;
  // The kind is the value after TESSEL_CORE= up to the bar, and the X entry is ignored. A bare
  // "Instrument" has no such key and gives None.
  EXPECT_EQ(GetTesselCoreKindFromParameters("TESSEL_CORE=Instrument|X=1"), eTesselCoreKind_Instrument);
  EXPECT_EQ(GetTesselCoreKindFromParameters("Instrument"), eTesselCoreKind_None);
  // The sets do not follow the enumerator names: a Processor_ kind can be an instrument, and
  // another can be missing from the processors.
  EXPECT_TRUE(cTesselInstruments.Contains(eTesselCoreKind_Processor_OCDS));
  EXPECT_FALSE(cTesselProcessors.Contains(eTesselCoreKind_Processor_Hard));
  EXPECT_EQ(cTesselHardDeviceUserChange, 12);
}

}  // namespace
}  // namespace qw
