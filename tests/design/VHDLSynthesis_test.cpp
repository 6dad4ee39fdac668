/*
 * Exercises the bindings to the VHDL synthesis library and to the VHDL editor without real library
 * files, by registering in-process modules under the expected names and loading them through the
 * ordinary module calls. The first test compares the declared interfaces, slots and texts with
 * fixed samples. The later ones load and unload modules and check which entries and interface
 * pointers come back. Modules, the client and the keys are process-wide state, so a test that sets
 * the client clears it before its local fake goes away.
 */
#include "design/VHDLSynthesis.h"

#include <gtest/gtest.h>

#include "support/DeclaredInterfaces.h"
#include "support/SlotSamples.h"
#include "base/Modules.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_VHDLSynthesis.fakes.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Windows.h"
#include "runtime/Startup.h"
#include "design/Startup.h"

namespace qw {

using namespace RT_VHDLSynthesis;

namespace {

TEST(VHDLSynthesisDeclarations, InterfacesAndVocabulary) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_VHDLSynthesis(Errors);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  const TDeclaredInterface Declared[] = {
      {"IVHDLPreferences", "IInterface", "{76FD142A-AFEB-4085-B896-9234D2773F86}", 1},
      {"IVHDLSynthesizer", "IInterface", "{36B6EF38-B16A-4C80-B497-BF59C65D57D2}", 14},
  };
  CheckDeclaredInterfaces(idl::Unit_RT_VHDLSynthesis, Declared);
  using enum idl::TCallConv;
  const TSlotSample Cases[] = {
      {"IVHDLSynthesizer", "VHDL_SynthesizeAbort", 13, Safecall},
      {"IVHDLSynthesizer", "VHDL_GetToolchainRootPath", 16, Safecall},
  };
  CheckSlotSamples([](const char* N) { return idl::Unit_RT_VHDLSynthesis.FindInterface(N); }, Cases);
  EXPECT_EQ(idl::Enum_TSynthesisOption.Names.size(), 25u);
  EXPECT_STREQ(idl::Enum_TSynthesisOption.Texts[24], "Report Optimization Messages");
  EXPECT_EQ(FPGAVendorName(eFPGAVendor_Lattice), "Lattice");
  EXPECT_EQ(FPGAVendorPinFileFilter(eFPGAVendor_Actel), "Actel Report files (*.rpt)|*.RPT");
  // A vendor value without a name yields an empty text, not an error.
  EXPECT_EQ(FPGAVendorName(TFPGAVendorKind(4)), "");
  EXPECT_EQ(std::string_view(cParameter_IOStandard), "FPGA_IOSTANDARD");
  EXPECT_EQ(std::string_view(cVHDLPrefName_SearchHDLModels), "Search HDL Models");
  EXPECT_STREQ(cVHDLAttributeNames.back(), "XILINX_GSR");
}

// The unary plus turns the captureless lambda into a plain function pointer, which can then be
// cast. It is not called here; only its address is compared.
void* const cCompile = reinterpret_cast<void*>(+[] {});

// Unloading frees the library only where this module loaded it.
TEST(VHDLSynthesis, LoadsByFullPathAndFreesOnlyWhatItLoaded) {
  EXPECT_FALSE(LoadVHDLSynthesis()) << "no library";
  // Just one entry is registered, so the next one in the table has nothing to resolve to and must
  // come back null.
  RegisterInProcessModule(cVHDLSynthesisLibraryName, {{"mmVHDLtoEDIF", cCompile}});
  ASSERT_TRUE(LoadVHDLSynthesis());
  EXPECT_EQ(VHDLSynthesisEntries()[0], cCompile);
  EXPECT_EQ(VHDLSynthesisEntries()[1], nullptr) << "absent entries are nil";
  EXPECT_TRUE(GetModuleHandle(cVHDLSynthesisLibraryName));
  UnLoadVHDLSynthesis();
  EXPECT_EQ(VHDLSynthesisEntries()[0], nullptr);
  EXPECT_FALSE(GetModuleHandle(cVHDLSynthesisLibraryName)) << "loaded here, freed here";

  // With the module already in the process, the load below finds it there, and the matching unload
  // must leave the host's reference alone.
  HMODULE Host = LoadLibrary(cVHDLSynthesisLibraryName);  // the host loads it itself
  ASSERT_TRUE(LoadVHDLSynthesis());
  UnLoadVHDLSynthesis();
  EXPECT_EQ(GetModuleHandle(cVHDLSynthesisLibraryName), Host) << "the host's load stays";
  UnLoadVHDLSynthesis();  // nothing kept: nothing happens
  FreeLibrary(Host);
  UnregisterInProcessModule(cVHDLSynthesisLibraryName);
  EXPECT_FALSE(LoadHDLSynthesis());
}

TFakeIVHDLSynthesizer Synthesizer;
// Entries are plain function addresses and cannot carry captures, which is why the fake lives at
// namespace scope.
HRESULT GetEditVHDLSynthesizer(IVHDLSynthesizer** R) {
  // By COM convention the returned pointer carries a reference that the receiver releases.
  Synthesizer.AddRef();
  *R = &Synthesizer;
  return S_OK;
}

TEST(VHDLSynthesis, TheEditorsServerIsStartedForItsInterfaces) {
  RT_ClientServerInterface::TFakeIClient Host;
  HMODULE Editor = nullptr;
  // The editor module is registered and loaded only inside this callback, so the synthesizer can
  // be found only after the server was started.
  Host.On.StartServer = [&](const WideString& Name) {
    EXPECT_EQ(Name, u"EDITVHDL");
    RegisterInProcessModule(cVHDLEditorLibraryName,
                            {{"GetEditVHDLSynthesizer", reinterpret_cast<void*>(&GetEditVHDLSynthesizer)}});
    Editor = LoadLibrary(cVHDLEditorLibraryName);
    return Boolean(true);
  };
  SetClient(&Host);
  EXPECT_EQ(GetVHDLSynthesizer().Get(), &Synthesizer);
  EXPECT_EQ(Host.FakeJournal().Count("StartServer"), 1);
  EXPECT_FALSE(GetVHDLPreferences()) << "an entry the editor lacks";
  EXPECT_EQ(Host.FakeJournal().Count("StartServer"), 1) << "the handle is kept";
  // Host is a local object, so the client must be cleared before it is destroyed.
  SetClient(nullptr);
}

// A second object with its own address tells a fresh lookup from an entry remembered from the
// first load.
TFakeIVHDLSynthesizer Reloaded;
HRESULT GetReloadedSynthesizer(IVHDLSynthesizer** R) {
  Reloaded.AddRef();
  *R = &Reloaded;
  return S_OK;
}

TEST(VHDLSynthesis, AnEditorTheHostLoadsAgainIsFoundAgain) {
  RegisterInProcessModule(cVHDLEditorLibraryName,
                          {{"GetEditVHDLSynthesizer", reinterpret_cast<void*>(&GetEditVHDLSynthesizer)}});
  HMODULE First = LoadLibrary(cVHDLEditorLibraryName);
  EXPECT_EQ(GetVHDLSynthesizer().Get(), &Synthesizer);
  FreeLibrary(First);
  UnregisterInProcessModule(cVHDLEditorLibraryName);
  EXPECT_FALSE(GetVHDLSynthesizer()) << "unloaded, and no client to start it";
  // The entry name stays the same and only the function behind it changes, so a kept address would
  // return the first fake.
  RegisterInProcessModule(cVHDLEditorLibraryName,
                          {{"GetEditVHDLSynthesizer", reinterpret_cast<void*>(&GetReloadedSynthesizer)}});
  HMODULE Second = LoadLibrary(cVHDLEditorLibraryName);
  EXPECT_EQ(GetVHDLSynthesizer().Get(), &Reloaded);
  FreeLibrary(Second);
  UnregisterInProcessModule(cVHDLEditorLibraryName);
}

TEST(VHDLSynthesis, ProcessorCores) {
  EXPECT_EQ(ProcessorCores_QX1()->Count(), 6);
  EXPECT_EQ(ProcessorCores_QX1(), ProcessorCores_QX1()) << "one kept list";
  EXPECT_EQ(ProcessorCores_ARM()->Count(), 28);
  TStringList* Wishbone = ProcessorCores_Wishbone32();
  ASSERT_EQ(Wishbone->Count(), 34);
  EXPECT_EQ(Wishbone->Strings(0), "QX5A");
  EXPECT_EQ(Wishbone->Strings(1), "PPC405A");
  EXPECT_EQ(Wishbone->Strings(4), "NIOS2");
  EXPECT_EQ(Wishbone->Strings(6), "GenericARM7Device");
  EXPECT_EQ(Wishbone->Strings(33), "LPC2800");
}


TEST(VHDLSynthesis, TheComponentPacksKeysStandBelowTheProductKey) {
  Initialize_RT_VHDLSynthesis();
  const AnsiString Base = GetComponentPackBaseKey();
  EXPECT_EQ(Base, SpecialKey_SoftwareVerdaneApp() + " (Larkspur)\\");
  EXPECT_EQ(GetComponentPackKey(), Base + "ReportDesigner\\Version 4.11");
  // Finalizing empties the base key, and the pack key then no longer builds on the value saved in
  // Base.
  Finalize_Rt_Util_Windows();
  EXPECT_EQ(GetComponentPackBaseKey(), "");
  EXPECT_NE(GetComponentPackKey(), Base + "ReportDesigner\\Version 4.11") << "the built-in default again";
}

}  // namespace
}  // namespace qw
