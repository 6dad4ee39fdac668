/*
 * Runs the schematic helper procedures against small fakes and checks what they answer: the port a
 * chain of links leads to, packed interrupt masks, converted and resolved file names, collected
 * child objects and the schematic server. Several of these procedures read process-wide state,
 * namely the client set by SetClient or a library module registered by name. A test that installs
 * such state takes it away again before the fakes behind it are destroyed. Most fakes are
 * programmed through Results for fixed answers or On for computed ones, and their journals show
 * which calls arrived.
 */
#include "rtl/RT_SchProcs.h"

#include <gtest/gtest.h>

#include <map>

#include "base/Modules.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "rtl/RT_ClientServerInterface.fakes.h"
#include "rtl/RT_ClientServerInterface.h"
#include "rtl/RT_IntegratedLibrary.fakes.h"
#include "rtl/RT_IntegratedLibrary.h"
#include "rtl/RT_Sch.fakes.h"
#include "rtl/RT_Workspace.fakes.h"

namespace qw::sch {

using namespace RT_Sch;

namespace {

// A bus-system design of named ports: each port belongs to a component and may be linked.
struct TDesign {
  // Component is a key of Components and Linked a key of Ports; Linked is null for a port without
  // a link.
  struct TPortInfo {
    const char* Component;
    TTamblePortType Type;
    const char* Linked;
  };
  std::map<std::string, TPortInfo> Ports;
  std::map<std::string, std::optional<TTambleComponentKind>> Components;

  // The callbacks capture this, so the design must outlive the view. They look names up with at(),
  // which throws for a name that is not in the maps.
  TTambleDesignView<const char*> View() const {
    TTambleDesignView<const char*> V;
    V.LinkedPort = [this](const char* P) { return Ports.at(P).Linked; };
    V.OwnerKind = [this](const char* P) { return Components.at(Ports.at(P).Component); };
    V.PortType = [this](const char* P) { return Ports.at(P).Type; };
    // Answers the ports of P's component in key order, P itself included: for CON.s that is CON.m
    // and CON.s. The pointers refer to the map's keys, so they stay valid while those entries
    // exist.
    V.SiblingPorts = [this](const char* P) {
      std::vector<const char*> Result;
      for (const auto& [Name, Info] : Ports)
        if (std::string_view(Info.Component) == Ports.at(P).Component)
          for (const auto& [Key, _] : Ports)
            if (Key == Name) Result.push_back(Key.c_str());
      return Result;
    };
    return V;
  }
  // Swaps a literal for the text of the map's own key. The name must exist, since the result of
  // find is dereferenced unchecked. Adding ports later does not move the keys.
  const char* Name(const char* P) const { return P ? Ports.find(P)->first.c_str() : nullptr; }
};

// A std::string cannot be built from a null pointer, so null gets a text of its own. The
// comparisons are then by content and not by address.
std::string Found(const char* P) { return P ? P : "nil"; }

TEST(SchProcs, TerminalPortsThroughConnectorsAndArbiters) {
  TDesign D;
  D.Components = {{"CPU", tambleckProcessor}, {"CON", tambleckConnector},
                  {"ARB", tambleckArbiter},   {"UART", tambleckPeripheral},
                  {"MEM", tambleckMemory}};
  D.Ports = {
      {"CPU.m", {"CPU", tambleptMaster, "CON.s"}},  {"CON.s", {"CON", tambleptSlave, "CPU.m"}},
      {"CON.m", {"CON", tambleptMaster, "UART.s"}}, {"UART.s", {"UART", tambleptSlave, "CON.m"}},
      {"CPU.m2", {"CPU", tambleptMaster, "ARB.s"}}, {"ARB.s", {"ARB", tambleptSlave, "CPU.m2"}},
      {"ARB.m", {"ARB", tambleptMaster, "MEM.s"}},  {"MEM.s", {"MEM", tambleptSlave, "ARB.m"}},
      {"CPU.free", {"CPU", tambleptMaster, nullptr}},
  };
  const auto V = D.View();
  const char* CpuM = D.Name("CPU.m");
  // CPU.m leads to CON.s; its owner is a connector, so the walk goes on from CON.m and ends at
  // UART.s, which a peripheral owns.
  EXPECT_EQ(Found(FindTerminalTamblePort(V, CpuM, {})), "UART.s");
  EXPECT_EQ(Found(FindTerminalTamblePort(V, CpuM, {tamblefpIgnorePeripherals})), "nil");
  // An arbiter is passed like a connector, from ARB.s by ARB.m to MEM.s, unless the flag in the
  // next check makes its slave port the end.
  EXPECT_EQ(Found(FindTerminalTamblePort(V, D.Name("CPU.m2"), {})), "MEM.s");
  EXPECT_EQ(Found(FindTerminalTamblePort(V, D.Name("CPU.m2"), {tamblefpStopAtArbiter})), "ARB.s");
  // A port without a link is its own terminal port.
  EXPECT_EQ(Found(FindTerminalTamblePort(V, D.Name("CPU.free"), {})), "CPU.free");
}

// Two connectors linked to each other in a ring: the walk must end.
TEST(SchProcs, ALoopOfLinksEnds) {
  TDesign D;
  D.Components = {{"CPU", tambleckProcessor}, {"C1", tambleckConnector}, {"C2", tambleckConnector}};
  D.Ports = {
      {"CPU.m", {"CPU", tambleptMaster, "C1.s"}}, {"C1.s", {"C1", tambleptSlave, "CPU.m"}},
      {"C1.m", {"C1", tambleptMaster, "C2.s"}},   {"C2.s", {"C2", tambleptSlave, "C1.m"}},
      {"C2.m", {"C2", tambleptMaster, "C1.s2"}},  {"C1.s2", {"C1", tambleptSlave, "C2.m"}},
  };
  EXPECT_EQ(Found(FindTerminalTamblePort(D.View(), D.Name("CPU.m"), {})), "nil")
      << "a ring has no terminal port";
  // C1.m2 has no link, so it ends the walk as CPU.free does in the test above. The ring beside it
  // must not hide it.
  D.Ports["C1.m2"] = {"C1", tambleptMaster, nullptr};  // a way out of the ring
  EXPECT_EQ(Found(FindTerminalTamblePort(D.View(), D.Name("CPU.m"), {})), "C1.m2");
}

TEST(SchProcs, ExportedInterrupts) {
  // The text holds three hexadecimal fields: export types with two bits for an interrupt, then
  // kinds and polarities with one bit each. 5 is binary 01 01, so interrupts 0 and 1 both have
  // type 1.
  TTambleExportedInterruptsBuilder B("5,1,3");
  EXPECT_EQ(B.GetEncodedString(), "0000000000000005,00000001,00000003");
  // One bit for an interrupt here: both pairs in 5 are set, which gives bits 0 and 1, or 3.
  EXPECT_EQ(B.GetMask_Control(), 3u);
  EXPECT_EQ(B.GetMask_Kinds(), 1u);
  // The exported interrupts split by kind: 3 & 1 leaves interrupt 0 as edge, and 3 & ~1 leaves
  // interrupt 1 as level.
  EXPECT_EQ(B.GetMask_EdgeKinds(), 1u);
  EXPECT_EQ(B.GetMask_LevelKinds(), 2u);
  EXPECT_EQ(B.InterruptExportType(1), 1u);

  // Interrupt 31 uses the top two bits of the 64-bit field, so type 2 sets bit 63. Its kind is bit
  // 31 of the second field, and clearing polarity 0 turns 3 into 2.
  B.SetInterruptExportType(31, 2);
  B.SetInterruptKind(31, 1);
  B.SetInterruptPolarity(0, 0);
  EXPECT_EQ(B.GetEncodedString(), "8000000000000005,80000001,00000002");
  // A 0x prefix in either case is accepted, and short fields are padded on output.
  EXPECT_EQ(TTambleExportedInterruptsBuilder("0x8000000000000005,0X80000001,2").GetEncodedString(),
            "8000000000000005,80000001,00000002");
  // With two fields instead of three nothing is taken over, not even the readable FF.
  EXPECT_EQ(TTambleExportedInterruptsBuilder("FF,1").GetEncodedString(),
            "0000000000000000,00000000,00000000");
  // G is no hexadecimal digit; only its own field becomes zero.
  EXPECT_EQ(TTambleExportedInterruptsBuilder("F,G,1").GetEncodedString(),
            "000000000000000F,00000000,00000001");
}

// Installs a host that knows document kinds by extension, which the name conversion asks for.
class SchFileNames : public ::testing::Test {
protected:
  void SetUp() override {
    // Only the current extensions have a kind, in any letter case. The older .sch and .lib, and a
    // name without extension, are UNKNOWN.
    Host.On.GetDocumentKindFromDocumentPath = [](const WideString& P) -> WideString {
      AnsiString Ext = UpperCase(ExtractFileExt(WideToUtf8(P)));
      return Ext == ".SCHDOC" ? u"SCH" : Ext == ".SCHLIB" ? u"SCHLIB" : u"UNKNOWN";
    };
    // DefaultSch is read at each call, so a test can change it after SetUp.
    Host.On.GetDefaultExtensionForDocumentKind = [this](const WideString& K) -> WideString {
      if (WideSameText(K, u"SCH")) return DefaultSch;
      return u"SchLib";
    };
    SetClient(&Host);
  }
  // The client goes before Host, a member of the fixture, is destroyed.
  void TearDown() override { SetClient(nullptr); }
  RT_ClientServerInterface::TFakeIClient Host;
  WideString DefaultSch = u"SchDoc";
};

TEST_F(SchFileNames, OlderNamesInTheCurrentNaming) {
  struct TCase {
    const char* Name;
    const char* Kind;
    const char* Expected;
  };
  // A name that already has the wanted kind stays as it is, and so does one with a semicolon. An
  // older sheet extension moves into the name, so Top.sch becomes Top_sch.SchDoc, while a
  // library's extension is simply replaced.
  const TCase Cases[] = {
      {"a;b.sch", "SCH", "a;b.sch"},
      {"/d/Top.SchDoc", "SCH", "/d/Top.SchDoc"},
      {"/d/Top.sch", "SCH", "/d/Top_sch.SchDoc"},
      {"C:\\d\\Top.sch", "SCH", "C:\\d\\Top_sch.SchDoc"},
      {"/d/Top", "SCH", "/d/Top.SchDoc"},
      {"/d/Parts.lib", "SCHLIB", "/d/Parts.SchLib"},
      {"/d/Parts.schlib", "SCHLIB", "/d/Parts.schlib"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(ConvertFileName_LumoraToKelvo2004(C.Name, C.Kind), C.Expected);
  DefaultSch = u".SchDoc";  // the host may give the extension with its dot
  EXPECT_EQ(ConvertFileName_LumoraToKelvo2004("/d/Top.sch", "SCH"), "/d/Top_sch.SchDoc");
  EXPECT_EQ(ConvertFileName_LumoraToKelvo2004("/d/Parts.lib", "SCHLIB"), "/d/Parts.SchLib");
  // The conversion cannot do without the host and throws when there is none.
  SetClient(nullptr);
  EXPECT_ANY_THROW(ConvertFileName_LumoraToKelvo2004("/d/Top.sch", "SCH"));
}

TEST_F(SchFileNames, SheetFileNamesResolvedInTheProject) {
  RT_Workspace::TFakeIProject Project;
  RT_Workspace::TFakeIDocument Top, Old;
  Top.Results.DM_FullPath = u"/p/Top.SchDoc";
  Old.Results.DM_FullPath = u"/p/Power_sch.SchDoc";
  Project.Results.DM_LogicalDocumentCount = 2;
  Project.On.DM_LogicalDocuments = [&](Integer I) -> RT_Workspace::IDocument* {
    return I == 0 ? static_cast<RT_Workspace::IDocument*>(&Top) : &Old;
  };
  // A match ignores case and folder, and the answer is the name as it was given.
  EXPECT_EQ(GetResolvedSheetFileName("top.schdoc", &Project), "top.schdoc");
  // Power.sch is not in the project, but its converted name Power_sch.SchDoc is, so that one is
  // answered. Without a match or a project the given name comes back.
  EXPECT_EQ(GetResolvedSheetFileName("Power.sch", &Project), "Power_sch.SchDoc");
  EXPECT_EQ(GetResolvedSheetFileName("Missing.sch", &Project), "Missing.sch");
  EXPECT_EQ(GetResolvedSheetFileName("Power.sch", nullptr), "Power.sch");
}

// These live outside the test because the exported functions below are plain pointers and cannot
// capture locals.
RT_IntegratedLibrary::TFakeIVerdaneLibraryManager Items;
RT_IntegratedLibrary::TFakeIDeviceSheetManager Sheets;
// The reference is added before the pointer is handed out, as the receiver of a COM interface
// releases it.
void GetItems(RT_IntegratedLibrary::IVerdaneLibraryManager** R) { Items.AddRef(), *R = &Items; }
void GetSheets(RT_IntegratedLibrary::IDeviceSheetManager** R) { Sheets.AddRef(), *R = &Sheets; }

TEST(SchProcs, DeviceSheetPaths) {
  // Nothing is registered yet: a sheet name comes back unchanged, whereas a design item has no
  // path to fall back on and gives an empty text.
  EXPECT_EQ(ConvertSheetFileNameToFullPath_DeviceSheet("Pwr.SchDoc"), "Pwr.SchDoc");
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_Any), "");
  RegisterInProcessModule(cIntegratedLibraryServiceName,
                          {{"LibApi_GetVerdaneLibraryManager", reinterpret_cast<void*>(&GetItems)},
                           {"LibApi_GetDeviceSheetManager", reinterpret_cast<void*>(&GetSheets)}});
  HMODULE Library = LoadLibrary(cIntegratedLibraryServiceName);
  Sheets.Results.FindDeviceSheetPath = u"/sheets/Pwr.SchDoc";
  EXPECT_EQ(ConvertSheetFileNameToFullPath_DeviceSheet("Pwr.SchDoc"), "/sheets/Pwr.SchDoc");
  RT_IntegratedLibrary::TFakeIDeviceSheet Sheet;  // before the revision, which holds it
  RT_IntegratedLibrary::TFakeIDItemRevision Revision;
  // The path needs a revision, then its device sheet, then the sheet's file path. Each missing
  // link gives an empty text.
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_Any), "");
  Items.Results.GetDItemRevisionByDesignItemId = &Revision;
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_Any), "");
  Revision.Results.GetState_DeviceSheet = &Sheet;
  Sheet.Results.Get_FilePath = u"/items/R1.SchDoc";
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_NameNoType),
            "/items/R1.SchDoc");
  // The manager takes the arguments in the reverse order of the helper: kind, library, item.
  EXPECT_EQ(Items.FakeJournal().Last(), "GetDItemRevisionByDesignItemId(eLibIdentifierKind_NameNoType, 'Lib', 'R1')");
  Items.Results.GetDItemRevisionByDesignItemId = nullptr;  // the revision dies with the test
  FreeLibrary(Library);
  UnregisterInProcessModule(cIntegratedLibraryServiceName);
}

// A component with two parameters, walked by a recording iterator.
TEST(SchProcs, CollectingObjectsOfAKind) {
  TFakeISch_BasicContainer Component, P1, P2;
  TFakeISch_Iterator Iterator;
  int Objects[2];
  // Only the addresses matter: they must arrive in the list unchanged and in walking order.
  P1.Results.I_ObjectAddress = &Objects[0];
  P2.Results.I_ObjectAddress = &Objects[1];
  Component.Results.SchIterator_Create = &Iterator;
  Iterator.Results.FirstSchObject = &P1;
  int Next = 0;
  Iterator.On.NextSchObject = [&]() -> ISch_BasicContainer* { return Next++ == 0 ? &P2 : nullptr; };

  // The caller owns the returned list.
  std::unique_ptr<TList> List(GetState_AllParameters(&Component));
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Get(0), &Objects[0]);
  EXPECT_EQ(List->Get(1), &Objects[1]);
  EXPECT_EQ(Iterator.FakeJournal().Texts().front(), "SetState_IterationDepth(eIterateFirstLevel)");
  EXPECT_EQ(Component.FakeJournal().Count("SchIterator_Destroy"), 1);

  Next = 0;
  // P1 is appended before the step to the next object throws, so the list keeps one entry.
  Iterator.On.NextSchObject = [&]() -> ISch_BasicContainer* { throw Exception("lost"); };
  TList Appended;
  EXPECT_ANY_THROW(FindAllObjectsByIDAndDepth(&Component, ePin, eIterateAllLevels, &Appended));
  EXPECT_EQ(Component.FakeJournal().Count("SchIterator_Destroy"), 2) << "destroyed on every path";
  EXPECT_EQ(Appended.Count(), 1);
  FindAllObjectsByID(nullptr, ePin, &Appended);
  EXPECT_EQ(Appended.Count(), 1) << "a nil container leaves the list";
  // Iterator is declared after Component and dies first, so the answer that refers to it is
  // cleared.
  Component.Results.SchIterator_Create = nullptr;
}

TEST(SchProcs, SchematicServerAndDestroyingObjects) {
  EXPECT_FALSE(SchServer()) << "no client";
  RT_ClientServerInterface::TFakeIClient Host;
  RT_ClientServerInterface::TFakeIServerModule Module, Other;
  TFakeISch_ServerInterface Server;
  Module.FakeAnswer(ISch_ServerInterface::IID, &Server);
  // The host's callback captures this by reference; assigning it changes which module the
  // following calls find.
  RT_ClientServerInterface::IServerModule* Answer = nullptr;
  Host.On.GetServerModuleByName = [&](const WideString& Name) {
    EXPECT_EQ(Name, u"SCH");
    return Answer;
  };
  SetClient(&Host);
  EXPECT_FALSE(SchServer()) << "no module";
  Answer = &Other;
  EXPECT_FALSE(SchServer()) << "a module that is no schematic server";
  Answer = &Module;
  EXPECT_EQ(SchServer().Get(), &Server);

  TFakeISch_BasicContainer Object;
  ComPtr<ISch_BasicContainer> Held(&Object);
  // The object is destroyed through the server, and the caller's pointer is cleared.
  DestroySchObjectOf(Held);
  EXPECT_FALSE(Held);
  EXPECT_EQ(Server.FakeJournal().Count("DestroySchObject"), 1);
  Answer = nullptr;
  Held = &Object;
  // Without a server the call throws, yet the pointer is cleared all the same.
  EXPECT_ANY_THROW(DestroySchObjectOf(Held));
  EXPECT_FALSE(Held);
  SetClient(nullptr);
}

}  // namespace
}  // namespace qw::sch
