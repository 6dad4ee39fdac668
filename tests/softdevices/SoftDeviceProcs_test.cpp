/*
 * Checks the helper functions that reach the host's soft-device, configurator and USB driver
 * libraries, and the rules they apply themselves when no library answers. The fake libraries are
 * structs that register plain functions under a module name for as long as they live. Entries that
 * were found are cached by the code under test, so the fakes and several tests call
 * ForgetSoftDeviceLibraries to keep one test's look-ups out of the next. The remaining tests are
 * tables of inputs and expected results for ID codes, pin names, I/O standards and action
 * parameters.
 */
#include "softdevices/SoftDeviceProcs.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_Sch.fakes.h"
#include "softdevices/RT_SoftDevices.fakes.h"
#include "runtime/Startup.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// The host's soft-device manager library, answering from in-process fakes.
struct TSoftDeviceHost {
  // The answers are static because the registered entries are plain functions without an object to
  // refer to. A test sets them after creating the host, and the pointers do not own the fakes.
  static inline TFakeIDeviceManager* Manager = nullptr;
  static inline TFakeIJtagPort* Ports[3] = {};
  static inline HRESULT Status = S_OK;

  static HRESULT GetDeviceManager(IDeviceManager** Result) {
    if (FAILED(Status)) return Status;
    *Result = Manager;
    // The caller receives a reference of its own and will release it, so one is added here.
    if (Manager) Manager->AddRef();
    return S_OK;
  }
  static HRESULT GetJTagPortCount(Integer* Result) {
    *Result = 3;
    return Status;
  }
  static HRESULT GetJTagPort(Integer AIndex, IJtagPort** Result) {
    *Result = Ports[AIndex];
    // The entry goes through the pointer unchecked, so a test must fill all three ports before
    // asking for one.
    Ports[AIndex]->AddRef();
    return S_OK;
  }

  explicit TSoftDeviceHost(bool WithManagerEntry = true) {
    TSymbolTable Symbols = {{"GetJTagPortCount", reinterpret_cast<void*>(&GetJTagPortCount)},
                            {"GetJTagPort", reinterpret_cast<void*>(&GetJTagPort)}};
    // Leaving this entry out gives a library that loads but has no device manager, a different
    // case from no library at all.
    if (WithManagerEntry) Symbols.push_back({"GetDeviceManager", reinterpret_cast<void*>(&GetDeviceManager)});
    RegisterInProcessModule(cSoftDeviceLibraryName, std::move(Symbols));
    // Look-ups cached earlier would bypass the entries just registered.
    ForgetSoftDeviceLibraries();
  }
  // Unregistering comes first, so that a look-up after the cache is dropped can't find this host
  // again. Manager and Status are reset because they would outlive the object.
  ~TSoftDeviceHost() {
    UnregisterInProcessModule(cSoftDeviceLibraryName);
    ForgetSoftDeviceLibraries();
    Manager = nullptr;
    Status = S_OK;
  }
};

TEST(SoftDeviceProcs, IdentificationCodesAndBoardKinds) {
  // Without a library the functions fall back on their own rules, which the tables below describe.
  ForgetSoftDeviceLibraries();
  // Manufacturer 0x6E sits in bits 1 to 11: its codes keep their version bits.
  const Cardinal Own = (0x6Eu << 1) | 1 | 0x30000000u;
  struct TCase {
    Cardinal A, B;
    bool Equal;
  };
  // The top four bits hold the version. 0x10018473 and 0x20018473 differ there alone and count as
  // equal, but for manufacturer 0x6E the same kind of difference makes two codes unequal.
  const TCase Cases[] = {
      {Own, Own, true},
      {Own, Own & 0x0FFFFFFF, false},
      {0x10018473u, 0x20018473u, true},
      {0x10018473u, 0x10018475u, false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CompareIdCodes(C.A, C.B), C.Equal) << std::hex << C.A;
  EXPECT_EQ(GetMaskedIdCode(0xF1234567u), 0x01234567u);

  // The version bits are ignored, so 0x50018473 is the same board as 0x18473. A code that matches
  // no known board gives ePlinthElm.
  const std::pair<Cardinal, TPlinthKind> Kinds[] = {
      {0x18473, ePlinthAshA},    {0x50018473, ePlinthAshA}, {0x1d473, ePlinthOakP_Update},
      {0x26473, ePlinthCustom1}, {0x12345, ePlinthElm},
  };
  for (auto [Code, Kind] : Kinds) EXPECT_EQ(GetPlinthKindFromIdCode(Code), Kind) << std::hex << Code;
  EXPECT_TRUE(IdCodeIsPlinthController(0x9001f473));
  EXPECT_FALSE(IdCodeIsPlinthController(0x12345));
  EXPECT_FALSE(DeviceIsPlinthController(nullptr));
  TFakeITesselDevice Device;
  Device.Results.GetIdCode = 0x22473;
  EXPECT_TRUE(DeviceIsPlinthController(&Device));
}

TEST(SoftDeviceProcs, CoreKindPrefixesAndCableTextsFollowTheirValues) {
  // The table is indexed by the enumeration's value, so it needs exactly one entry per value; a
  // missing one would shift or overrun the look-up.
  ASSERT_EQ(std::size(cTesselCoreKindDesignatorPrefixes), idl::Enum_TTesselCoreKind.Texts.size());
  for (TTesselCoreKind K : {eTesselCoreKind_Memory_Program, eTesselCoreKind_Memory_Data})
    EXPECT_EQ(cTesselCoreKindDesignatorPrefixes[K], u"Memory_");
  EXPECT_EQ(cTesselCoreKindDesignatorPrefixes[eTesselCoreKind_ClockManager], u"Clock_");
  EXPECT_EQ(cTesselCoreKindDesignatorPrefixes[eTesselCoreKind_Processor_Standard], u"");
  ASSERT_EQ(std::size(cTargetBoardKindTexts), size_t(eTargetBoardKind_BurchBoard) + 1);
  EXPECT_EQ(cTargetBoardKindTexts[eTargetBoardKind_Plinth_Ash_Rev2], u"Plinth-Ash (Rev2)");
}

TEST(SoftDeviceProcs, TheDeviceManagerComparesWhenThereIsOne) {
  TFakeIDeviceManager Manager;
  Manager.Results.CompareIdCodes = false;
  TSoftDeviceHost Host;
  TSoftDeviceHost::Manager = &Manager;
  // Equal codes give false here because the manager's answer replaces the built-in comparison.
  EXPECT_FALSE(CompareIdCodes(0x18473, 0x18473));
  // The journal prints decimal numbers: 0x18473 is 99443.
  EXPECT_EQ(Manager.FakeJournal().Last(), "CompareIdCodes(99443, 99443)");
  // The board look-up compares through the manager as well. As that denies every match, a code
  // that otherwise means ePlinthAshA ends at the fallback.
  EXPECT_EQ(GetPlinthKindFromIdCode(0x18473), ePlinthElm);
  // Set last, since from here on a request for the manager raises instead of answering.
  TSoftDeviceHost::Status = E_FAIL;
  EXPECT_THROW(GetDeviceManager(), Exception) << "a failure status raises";
}

TEST(SoftDeviceProcs, ServiceLibraryEntries) {
  ForgetSoftDeviceLibraries();
  // A missing library is no error: the calls give null, 0 or do nothing.
  EXPECT_FALSE(GetDeviceManager()) << "no library";
  EXPECT_EQ(GetJTagPortCount(), 0);
  EXPECT_FALSE(GetConfiguratorManager());
  EXPECT_FALSE(GetCoreGenerator());
  BeginDebugTrace();  // nothing happens

  TSoftDeviceHost Host(false);
  EXPECT_FALSE(GetDeviceManager()) << "no entry";
  TFakeIJtagPort A, B, C, Stranger;
  TSoftDeviceHost::Ports[0] = &A;
  TSoftDeviceHost::Ports[1] = &B;
  TSoftDeviceHost::Ports[2] = &C;
  EXPECT_EQ(GetJTagPortCount(), 3);
  EXPECT_EQ(GetJTagPort(2).Get(), &C);
  // The index is found by comparing the interface with the library's ports, so a fake with the
  // same contents but another address gives -1.
  EXPECT_EQ(GetJTagPortIndex(&C), 2);
  EXPECT_EQ(GetJTagPortIndex(&Stranger), -1) << "identity, not content";
  EXPECT_EQ(GetJTagPortIndex(nullptr), -1);
}

TEST(SoftDeviceProcs, ActionParametersAndConfigurators) {
  struct TCase {
    const char* Parameters;
    TTesselAction Action;
    TTesselActionTarget Target;
  };
  // An action may stand as a named parameter or alone as the whole text, and its case does not
  // matter. Unknown names and an empty text give None rather than an error.
  const TCase Cases[] = {
      {"Action=ResetDevice|Target=HardChain", eTesselAction_DeviceReset, eTesselActionTarget_HardChain},
      {"resetdevice", eTesselAction_DeviceReset, eTesselActionTarget_None},
      {"Action=Fly|Target=Moon", eTesselAction_None, eTesselActionTarget_None},
      {"", eTesselAction_None, eTesselActionTarget_None},
      {"Action=ToggleFirmwareAutoUpdate", eTesselAction_ToggleFirmwareAutoUpdate, eTesselActionTarget_None},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(GetTesselActionFromParameters(C.Parameters), C.Action) << C.Parameters;
    EXPECT_EQ(GetTesselActionTargetFromParameters(C.Parameters), C.Target) << C.Parameters;
  }
  EXPECT_EQ(GetTesselActionParameterFromParameters("Action=X|ActionParameter=7"), "7");
  EXPECT_EQ(GetToolchainNameFromParameters("Action=X"), "");
  EXPECT_EQ(GetToolchainNameFromParameters("ToolchainName=GNU"), "GNU");
  EXPECT_TRUE(IsControlledInstrumentConfigurator(u"digital_io"));
  EXPECT_TRUE(IsControlledInstrumentConfigurator(u"Memory_Instrument"));
  // The whole name has to match, without regard to case; a known name with something added is
  // refused.
  EXPECT_FALSE(IsControlledInstrumentConfigurator(u"DIGITAL_IO2"));
}

TEST(SoftDeviceProcs, DifferentialStandards) {
  // The same standard is recognised by its display text and by its identifier, in either case. A
  // leading D makes the difference between DMobile_DDR and Mobile_DDR, or DSSTL and SSTL.
  const std::pair<const char*, bool> Cases[] = {
      {"lvds", true},        {"Bus LVDS 2.5V", true}, {"LVCMOS33", false},        {"Differential Mobile DDR", true},
      {"DMobile_DDR", true}, {"LVDS_E_3R", true},     {"DSSTL 1.5V T DCI", true}, {"DHSTLII_18T_DCI", true},
      {"Mobile_DDR", false}, {"SSTL15T_DCI", false},  {"3.3V GTL", false},        {"", false},
  };
  for (auto [Name, Differential] : Cases) EXPECT_EQ(IsDifferentialIOStandard(Name), Differential) << Name;
  EXPECT_EQ(IOStandardParameterName(eGTLP25), "2.5V GTL+");
  EXPECT_EQ(IOStandardParameterName(eMiniLVDS25), "MiniLVDS25");
}

TEST(SoftDeviceProcs, MemoryElements) {
  const Cardinal E = 0x11223344;
  // Reading counts bytes from the low end, so index 0 is 0x44.
  EXPECT_EQ(GetByteFromElement(0, E), 0x44);
  EXPECT_EQ(GetByteFromElement(1, E), 0x33);
  EXPECT_EQ(GetByteFromElement(4, E), 0x44) << "the shift is taken modulo 32";
  Cardinal V = E;
  // Writing counts from the high end: index 1 replaces bits 16 to 23, the 0x22. That byte is read
  // back with index 2, not 1.
  SetByteOnElement(1, V, 0xAB);
  EXPECT_EQ(V, 0x11AB3344u);
  SetByteOnElement(0, V, 0xCD);
  EXPECT_EQ(V, 0xCDAB3344u);
  // An index outside 0 to 3 leaves the element as it is, unlike reading, where 4 wraps round to 0.
  SetByteOnElement(4, V, 0);
  SetByteOnElement(-1, V, 0);
  EXPECT_EQ(V, 0xCDAB3344u);
  EXPECT_TRUE(ElementsEqual(5, 5));
  // The image takes 256 KB, so it is kept on the heap instead of the stack.
  auto Image = std::make_unique<TMemoryImage>();
  Image->fill(7);
  ClearMemoryImage(*Image);
  EXPECT_EQ(sizeof(TMemoryImage), 262144u);
  EXPECT_EQ((*Image)[cMemoryLength], 0u);
}

TEST(SoftDeviceProcs, FPGAPinNumbers) {
  TFakeIDeviceInformation Actel, ActelGrid, Xilinx, Other;
  Actel.Results.GetVendorName = u"Actel";
  Actel.Results.GetPackageName = u"PQ208";
  ActelGrid.Results.GetVendorName = u"ACTEL";
  ActelGrid.Results.GetPackageName = u"FG256";
  Xilinx.Results.GetVendorName = u"Xilinx";
  Xilinx.Results.GetPackageName = u"TQ144";
  Other.Results.GetVendorName = u"Lattice";
  Other.Results.GetPackageName = u"TQ144";
  struct TCase {
    const char* Pin;
    IDeviceInformation* Info;
    const char* Vendor;
    const char* Sch;
    const char* VendorOnlyActel;
  };
  // A plain number gets a P for Actel in PQ208 and for Xilinx in TQ144, but not for Actel in FG256
  // or another vendor. The schematic form strips the P again, and the vendor form strips it for
  // Actel alone. Names such as A3 or 12A and a missing device leave the pin unchanged.
  const TCase Cases[] = {
      {"12", &Actel, "P12", "12", "12"},    {"12", &ActelGrid, "12", "12", "12"}, {"12", &Xilinx, "P12", "12", "12"},
      {"P12", &Xilinx, "P12", "12", "P12"}, {"P12", &Actel, "P12", "12", "12"},   {"12", &Other, "12", "12", "12"},
      {"A3", &Actel, "A3", "A3", "A3"},     {"12A", &Actel, "12A", "12A", "12A"}, {"12", nullptr, "12", "12", "12"},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(GetFPGAPinNumber(C.Pin, C.Info), C.Vendor) << C.Pin;
    EXPECT_EQ(GetFPGASchPinNumber(C.Pin, C.Info), C.Sch) << C.Pin;
    EXPECT_EQ(GetFPGAVendorPinNumber(C.Pin, C.Info), C.VendorOnlyActel) << C.Pin;
  }
  // An empty pin raises instead of passing through.
  EXPECT_THROW(GetFPGAPinNumber("", &Actel), EConvertError);
}

TEST(SoftDeviceProcs, FPGADevicesAreHandedBack) {
  TFakeIDeviceManager Manager;
  TFakeITesselDevice Fpga;
  TFakeITesselDriver Driver;
  Manager.Results.GetDevice = &Fpga;
  Fpga.Results.TesselDriver = &Driver;
  // A device that supports only "CPLD" is still accepted as an FPGA device.
  Fpga.On.Supports = [](AnsiChar* Action) -> LongBool { return std::string_view(Action) == "CPLD"; };
  TSoftDeviceHost Host;
  TSoftDeviceHost::Manager = &Manager;
  EXPECT_TRUE(IsFPGADevice("XC95"));
  EXPECT_EQ(Manager.FakeJournal().Count("ReleaseDevice"), 1);
  Fpga.Results.TesselDriver = nullptr;
  EXPECT_FALSE(IsFPGADevice("XC95")) << "no driver";
  Fpga.Results.TesselDriver = &Driver;
  Fpga.On.Supports = [](AnsiChar*) -> LongBool { throw Exception("cable lost"); };
  EXPECT_ANY_THROW(IsFPGADevice("XC95"));
  // The three calls so far ended in success, without a driver, and by an exception. The manager
  // counts on getting the device back in each case.
  EXPECT_EQ(Manager.FakeJournal().Count("ReleaseDevice"), 3) << "handed back on every path";

  using namespace RT_VHDLSynthesis;
  Fpga.On.Supports = [](AnsiChar* Action) -> LongBool { return std::string_view(Action) == "FPGA"; };
  // Starts at a vendor that none of the cases name, so the change to Lattice can be seen.
  TFPGAVendorKind Kind = eFPGAVendor_Altera;
  Fpga.Results.GetVendorName = u"LATTICE";
  EXPECT_TRUE(GetFPGAVendorKindFromLibRef("LFXP", Kind));
  EXPECT_EQ(Kind, eFPGAVendor_Lattice);
  Fpga.Results.GetVendorName = u"Acme";
  // An FPGA of an unknown vendor gives false and leaves Kind alone; a device that is no FPGA
  // leaves it alone too but gives true.
  EXPECT_FALSE(GetFPGAVendorKindFromLibRef("ACME1", Kind));
  EXPECT_EQ(Kind, eFPGAVendor_Lattice);
  Fpga.Results.TesselDriver = nullptr;
  EXPECT_TRUE(GetFPGAVendorKindFromLibRef("XC95", Kind)) << "not an FPGA: unchanged, true";
  EXPECT_EQ(Kind, eFPGAVendor_Lattice);
  EXPECT_EQ(Manager.FakeJournal().Count("ReleaseDevice"), 6);
  // Locals are destroyed in reverse order, so Manager outlives Fpga; the pointer is dropped first
  // so that it doesn't refer to a destroyed device.
  Manager.Results.GetDevice = nullptr;
  Fpga.Results.TesselDriver = nullptr;
}


// The host's USB JTAG driver installer: each run reports through the module's three callbacks.
struct TDriverInstaller {
  using TCallback = void (*)();
  using TMessage = void (*)(const WideString&);
  static inline Integer Result = 1;
  static inline Integer Installed = 0;
  static inline bool Finished = false;

  // Foreign code: it runs to its end whatever its callbacks meet.
  static Integer Run(TCallback OnBegin, TCallback OnEnd, TMessage OnMessage) noexcept {
    // Cleared first, so a true left by an earlier run can't pass for this one. It is set again
    // once the callbacks have returned.
    Finished = false;
    // Run is noexcept, so an exception leaving a callback would end the program. The caller has to
    // hold it back and raise it after Run returns.
    OnBegin();
    OnMessage(u"");
    OnMessage(u"Cable in use");
    OnEnd();
    Finished = true;
    return Result;
  }
  static Integer IsInstalled() { return Installed; }

  TDriverInstaller() {
    // Nothing is forgotten here, so a test that asked before the installer existed also shows that
    // a failed look-up is not remembered.
    RegisterInProcessModule(cUSBDriverInstallerLibraryName,
                            {{"InstallLatestVerdaneUSBJTAGDriver", reinterpret_cast<void*>(&Run)},
                             {"UninstallOldVerdaneUSBJTAGDrivers", reinterpret_cast<void*>(&Run)},
                             {"IsLatestVerdaneUSBJTAGDriverInstalled", reinterpret_cast<void*>(&IsInstalled)}});
  }
  ~TDriverInstaller() {
    UnregisterInProcessModule(cUSBDriverInstallerLibraryName);
    ForgetSoftDeviceLibraries();
  }
};

// Lies outside the test because the cursor functions are registered as plain pointers and can't
// capture a local.
std::vector<Integer> Cursors;

class USBDriverTest : public test::FormTest {};

TEST_F(USBDriverTest, InstallingShowsBusyStateAndMessages) {
  ForgetSoftDeviceLibraries();
  EXPECT_FALSE(InstallLatestVerdaneUSBJTAGDriver()) << "no installer library";
  EXPECT_FALSE(IsLatestVerdaneUSBJTAGDriverInstalled());

  RT_ClientServerInterface::TFakeIGUIManager Gui;
  RT_ClientServerInterface::TFakeIClient Host;
  Host.Results.GetGUIManager = &Gui;
  SetClient(&Host);
  RegisterProgramSymbol("ClientAPI_BeginCursor", reinterpret_cast<void*>(+[](SmallInt C) { Cursors.push_back(C); }));
  RegisterProgramSymbol("ClientAPI_EndCursor", reinterpret_cast<void*>(+[] { Cursors.push_back(0); }));
  Initialize_Rt_Util();
  Cursors.clear();
  TDialogScript Boxes;
  Boxes.Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrOk);
  TDriverInstaller Installer;

  EXPECT_TRUE(InstallLatestVerdaneUSBJTAGDriver());
  // One run gives three status bar calls: the state is saved or cleared around a single text.
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (std::vector<std::string>{"StatusBar_SetState(-3, '')", "StatusBar_SetState(1, 'Installing USB driver...')",
                                      "StatusBar_SetState(-4, '')"}));
  // The begin function records the cursor it is given and the end function records 0, so the pair
  // also shows that the cursor was ended once.
  EXPECT_EQ(Cursors, (std::vector<Integer>{-11, 0})) << "the hourglass, then the cursor back";
  ASSERT_EQ(Boxes.Requests().size(), 1u) << "an empty message shows nothing";
  EXPECT_EQ(Boxes.Requests()[0].Caption, "Error");

  TDriverInstaller::Result = 0;
  EXPECT_FALSE(UninstallOldVerdaneUSBJTAGDrivers()) << "the installer's zero is a failure";
  // The first run left three texts, so index 4 is the second call of this run.
  EXPECT_EQ(Gui.FakeJournal().Texts()[4], "StatusBar_SetState(1, 'Uninstalling USB driver...')");
  TDriverInstaller::Result = 1;

  Gui.On.StatusBar_SetState = [](Integer, const WideString&) { throw Exception("status bar gone"); };
  EXPECT_THROW(InstallLatestVerdaneUSBJTAGDriver(), Exception) << "raised once the installer has returned";
  // True only if the installer got through all its callbacks although the status bar raised in
  // them.
  EXPECT_TRUE(TDriverInstaller::Finished);
  Gui.On.StatusBar_SetState = nullptr;

  EXPECT_FALSE(IsLatestVerdaneUSBJTAGDriverInstalled());
  // A value other than 1 shows that anything but zero counts as installed.
  TDriverInstaller::Installed = 7;
  EXPECT_TRUE(IsLatestVerdaneUSBJTAGDriverInstalled());
  UnregisterInProcessModule(cUSBDriverInstallerLibraryName);
  // The function itself is part of this program, so the kept pointer can still be called after its
  // module is unregistered.
  EXPECT_TRUE(IsLatestVerdaneUSBJTAGDriverInstalled()) << "an entry once found is kept";
  TDriverInstaller::Installed = 0;

  // Takes down the set-up in reverse; the client must go because Host is a local of this test.
  Finalize_Rt_Util();
  UnregisterProgramSymbol("ClientAPI_BeginCursor");
  UnregisterProgramSymbol("ClientAPI_EndCursor");
  SetClient(nullptr);
}

// The host's component configurator library, answering one manager.
struct TConfiguratorHost {
  static inline IConfiguratorManager* Manager = nullptr;
  static HRESULT Entry(IConfiguratorManager** Result) {
    *Result = Manager;
    // As with the device manager, the caller gets a reference of its own.
    if (Manager) Manager->AddRef();
    return S_OK;
  }
  TConfiguratorHost() {
    RegisterInProcessModule(cConfiguratorLibraryName, {{"GetConfiguratorManager", reinterpret_cast<void*>(&Entry)}});
    ForgetSoftDeviceLibraries();
  }
  // Unregisters before forgetting, so the entry can't be found and cached again in between.
  ~TConfiguratorHost() {
    UnregisterInProcessModule(cConfiguratorLibraryName);
    ForgetSoftDeviceLibraries();
    Manager = nullptr;
  }
};

// The device name comes from the processor's configurator, asked with the processor's parameters;
// when a link in that chain is missing, the design item's ID is used. The memory information then
// needs the device of that name, its driver, and the memory interface of the driver.
TEST(SoftDeviceProcs, DeviceAndMemoryOfAProcessor) {
  RT_Sch::TFakeISch_Component Processor;
  Processor.Results.GetState_ConfiguratorName = u"TSK3000";
  Processor.Results.GetState_DesignItemId = u"QX3A";
  EXPECT_EQ(GetDeviceNameForProcessor(nullptr), u"");
  ForgetSoftDeviceLibraries();
  EXPECT_EQ(GetDeviceNameForProcessor(&Processor), u"QX3A") << "no configurators";

  TFakeITesselDeviceConfigurator DeviceConfigurator;
  TFakeIComponentConfigurator Configurator, Plain;
  TFakeIConfiguratorManager Configurators;
  Configurator.FakeAnswer(ITesselDeviceConfigurator::IID, &DeviceConfigurator);
  Configurator.Results.GetParameters = u"Core=QX3";
  DeviceConfigurator.On.GetDeviceName = [](const WideString& Parameters) -> WideString {
    return Parameters == u"Core=QX3" ? u"XC3S400" : u"";
  };
  // The lambda below holds Named by reference, so assigning it changes what the manager answers
  // without setting up the fakes again.
  IComponentConfigurator* Named = &Configurator;
  Configurators.On.GetConfigurator = [&](const WideString& Name) -> IComponentConfigurator* {
    return Name == u"TSK3000" ? Named : nullptr;
  };
  // Declared after the fakes, so it is destroyed first and the library is gone before the objects
  // it hands out.
  TConfiguratorHost ConfiguratorHost;
  TConfiguratorHost::Manager = &Configurators;

  struct TCase {
    IComponentConfigurator* Configurator;
    const char16_t* Device;
  };
  const TCase Cases[] = {
      {&Configurator, u"XC3S400"},
      {&Plain, u"QX3A"},  // no device configurator
      {nullptr, u"QX3A"},
  };
  for (const TCase& C : Cases) {
    Named = C.Configurator;
    EXPECT_EQ(GetDeviceNameForProcessor(&Processor), C.Device);
  }
  Named = &Configurator;
  EXPECT_FALSE(GetDeviceMemoryInfoForProcessor(&Processor)) << "no device manager";

  TFakeIDeviceMemoryInformation Memory;
  TFakeITesselDriver Driver, Bare;
  TFakeITesselDevice Device;
  TFakeIDriverManager Drivers;
  TFakeIDeviceManager Manager;
  Driver.FakeAnswer(IDeviceMemoryInformation::IID, &Memory);
  // Read through a reference by the device, so the test can switch to a driver without memory
  // information or to none.
  ITesselDriver* DriverOfDevice = &Driver;
  Device.On.TesselDriver = [&] { return DriverOfDevice; };
  Drivers.On.GetDeviceInterface = [&](const WideString& Name) -> ITesselDevice* {
    return Name == u"XC3S400" ? &Device : nullptr;
  };
  TSoftDeviceHost SoftDevices;
  TSoftDeviceHost::Manager = &Manager;
  // An absent object gives null, but an object that lacks the required interface raises.
  EXPECT_THROW(GetDeviceMemoryInfoForProcessor(&Processor), EIntfCastError)
      << "a device manager that is no driver manager";
  Manager.FakeAnswer(IDriverManager::IID, &Drivers);
  EXPECT_EQ(GetDeviceMemoryInfoForProcessor(&Processor).Get(), &Memory);
  DriverOfDevice = &Bare;
  // Bare exists but does not answer the memory interface, so this raises; with no driver at all
  // the result below is null.
  EXPECT_THROW(GetDeviceMemoryInfoForProcessor(&Processor), EIntfCastError);
  DriverOfDevice = nullptr;
  EXPECT_FALSE(GetDeviceMemoryInfoForProcessor(&Processor));
  // Without a device configurator the name falls back to QX3A, which the driver manager does not
  // know, so the result is null.
  Named = &Plain;
  EXPECT_FALSE(GetDeviceMemoryInfoForProcessor(&Processor)) << "QX3A is no device";
}

}  // namespace
}  // namespace qw
