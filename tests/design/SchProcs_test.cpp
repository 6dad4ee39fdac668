/*
 * Tests the schematic helpers: walks along bus-system links, interrupt masks, file names, device
 * sheet paths, collecting objects by iterator, and finding the server or project behind an object.
 * Several helpers reach the host through process-wide state, set by SetClient or a registered
 * module, so a test installs fakes and takes them out again before they die. The link walk is
 * tested twice, over a plain view of port names and over the schematic's own interfaces, with much
 * the same designs. Fakes that refer to each other do so through callbacks or are unlinked at the
 * end, because an answer put in Results is held.
 */
#include "design/SchProcs.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "base/Modules.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_IntegratedLibrary.fakes.h"
#include "design/IntegratedLibrary.h"
#include "design/RT_Sch.fakes.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "support/SchTestKit.h"
#include "support/WorkspaceFixture.h"

namespace qw::sch {

using namespace RT_Sch;

namespace {

// A bus-system design of named ports: each port belongs to a component and may be linked.
struct TDesign {
  // Component is the owner's name and Linked the port at the other end, null for an open port.
  // Nothing derives one end from the other, so a link must be entered in both ports.
  struct TPortInfo {
    const char* Component;
    TTamblePortType Type;
    const char* Linked;
  };
  std::map<std::string, TPortInfo> Ports;
  std::map<std::string, std::optional<TTambleComponentKind>> Components;

  // The callbacks capture this, so the design must outlive the view, and changes to Ports are seen
  // by a view already made. Names that were not declared make at() throw.
  TTambleDesignView<const char*> View() const {
    TTambleDesignView<const char*> V;
    // This is the literal from the table, while SiblingPorts gives the map's key for the same
    // port. One port can thus appear under two addresses, and results must be compared as text.
    V.LinkedPort = [this](const char* P) { return Ports.at(P).Linked; };
    V.OwnerKind = [this](const char* P) { return Components.at(Ports.at(P).Component); };
    V.PortType = [this](const char* P) { return Ports.at(P).Type; };
    V.SiblingPorts = [this](const char* P) {
      // The result includes the port asked about. The pointers lead into the map's keys, which
      // std::map does not move when ports are added later.
      std::vector<const char*> Result;
      for (const auto& [Name, Info] : Ports)
        if (std::string_view(Info.Component) == Ports.at(P).Component)
          for (const auto& [Key, _] : Ports)
            if (Key == Name) Result.push_back(Key.c_str());
      return Result;
    };
    return V;
  }
  // Swaps a literal for the map's own key, the pointer that SiblingPorts would give. P must be
  // null or a declared port.
  const char* Name(const char* P) const { return P ? Ports.find(P)->first.c_str() : nullptr; }
};

// Returning a string makes EXPECT_EQ compare text rather than addresses and lets a null result
// print as "nil".
std::string Found(const char* P) { return P ? P : "nil"; }

TEST(SchProcs, TerminalPortsThroughConnectorsAndArbiters) {
  TDesign D;
  D.Components = {{"CPU", tambleckProcessor},
                  {"CON", tambleckConnector},
                  {"ARB", tambleckArbiter},
                  {"UART", tambleckPeripheral},
                  {"MEM", tambleckMemory}};
  D.Ports = {
      {"CPU.m", {"CPU", tambleptMaster, "CON.s"}},    {"CON.s", {"CON", tambleptSlave, "CPU.m"}},
      {"CON.m", {"CON", tambleptMaster, "UART.s"}},   {"UART.s", {"UART", tambleptSlave, "CON.m"}},
      {"CPU.m2", {"CPU", tambleptMaster, "ARB.s"}},   {"ARB.s", {"ARB", tambleptSlave, "CPU.m2"}},
      {"ARB.m", {"ARB", tambleptMaster, "MEM.s"}},    {"MEM.s", {"MEM", tambleptSlave, "ARB.m"}},
      {"CPU.free", {"CPU", tambleptMaster, nullptr}},
  };
  const auto V = D.View();
  const char* CpuM = D.Name("CPU.m");
  // CPU.m leads to CON.s. A connector is no end, so the walk goes on from its master CON.m to
  // UART.s, where the peripheral stops it.
  EXPECT_EQ(Found(FindTerminalTamblePort(V, CpuM, {})), "UART.s");
  // The path is the same, but its end is ruled out. The answer is null, not the last port before
  // the peripheral.
  EXPECT_EQ(Found(FindTerminalTamblePort(V, CpuM, {tamblefpIgnorePeripherals})), "nil");
  // An arbiter is passed like a connector: ARB.s, ARB.m, MEM.s. With tamblefpStopAtArbiter the
  // walk ends on the port by which it entered, ARB.s.
  EXPECT_EQ(Found(FindTerminalTamblePort(V, D.Name("CPU.m2"), {})), "MEM.s");
  EXPECT_EQ(Found(FindTerminalTamblePort(V, D.Name("CPU.m2"), {tamblefpStopAtArbiter})), "ARB.s");
  // An unlinked port is its own terminal port.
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
  // The walk goes CPU.m, C1.s, C1.m, C2.s, C2.m, C1.s2 and is back at C1, whose only master has
  // been used.
  EXPECT_EQ(Found(FindTerminalTamblePort(D.View(), D.Name("CPU.m"), {})), "nil") << "a ring has no terminal port";
  // C1 now has two masters, one into the ring and one open. The fruitless branch must not end the
  // search, and the open master of a connector counts as an end.
  D.Ports["C1.m2"] = {"C1", tambleptMaster, nullptr};  // a way out of the ring
  EXPECT_EQ(Found(FindTerminalTamblePort(D.View(), D.Name("CPU.m"), {})), "C1.m2");
}

TEST(SchProcs, ExportedInterrupts) {
  // The first field holds two bits for each interrupt and the other two hold one. 5 is binary
  // 0101, so interrupts 0 and 1 both have export type 1 and the control mask is 3. The kinds field
  // 1 marks interrupt 0, which splits that mask into edge 1 and level 2.
  TTambleExportedInterruptsBuilder B("5,1,3");
  EXPECT_EQ(B.GetEncodedString(), "0000000000000005,00000001,00000003");
  EXPECT_EQ(B.GetMask_Control(), 3u);
  EXPECT_EQ(B.GetMask_Kinds(), 1u);
  EXPECT_EQ(B.GetMask_EdgeKinds(), 1u);
  EXPECT_EQ(B.GetMask_LevelKinds(), 2u);
  EXPECT_EQ(B.InterruptExportType(1), 1u);

  // Type 2 for interrupt 31 lands in bits 62 and 63 and gives the leading 8, so the first field
  // needs 64 bits. The kind sets bit 31 of the second field, and clearing polarity bit 0 turns 3
  // into 2.
  B.SetInterruptExportType(31, 2);
  B.SetInterruptKind(31, 1);
  B.SetInterruptPolarity(0, 0);
  EXPECT_EQ(B.GetEncodedString(), "8000000000000005,80000001,00000002");
  EXPECT_EQ(TTambleExportedInterruptsBuilder("0x8000000000000005,0X80000001,2").GetEncodedString(),
            "8000000000000005,80000001,00000002");
  // With two fields instead of three the whole text is refused, and the readable FF is dropped
  // too.
  EXPECT_EQ(TTambleExportedInterruptsBuilder("FF,1").GetEncodedString(), "0000000000000000,00000000,00000000");
  // With three fields a bad one counts as zero by itself, while F and 1 are kept.
  EXPECT_EQ(TTambleExportedInterruptsBuilder("F,G,1").GetEncodedString(), "000000000000000F,00000000,00000001");
}

class SchFileNames : public ::testing::Test {
protected:
  void SetUp() override {
    // The extension alone decides, in any letter case. ".sch" is deliberately UNKNOWN: a host that
    // does not recognise the extension is what makes a name an older one.
    Host.On.GetDocumentKindFromDocumentPath = [](const WideString& P) -> WideString {
      AnsiString Ext = UpperCase(ExtractFileExt(WideToUtf8(P)));
      return Ext == ".SCHDOC" ? u"SCH" : Ext == ".SCHLIB" ? u"SCHLIB" : u"UNKNOWN";
    };
    // Reads the member at the time of the call, so a test can change DefaultSch after the set-up.
    Host.On.GetDefaultExtensionForDocumentKind = [this](const WideString& K) -> WideString {
      if (WideSameText(K, u"SCH")) return DefaultSch;
      return u"SchLib";
    };
    SetClient(&Host);
  }
  // Runs before the members are destroyed, so the global client does not point at a dead Host. A
  // test may already have removed the client itself.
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
  // A name whose extension already fits the kind is kept, letter case included. An older schematic
  // name has its extension folded into the name, so Top.sch becomes Top_sch.SchDoc, whereas a
  // library's is simply replaced. A name without an extension just gets one, and a name with a
  // semicolon is left alone.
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
  // The conversion has to ask the host about kinds and extensions, so it throws without a client
  // instead of guessing.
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
  // A name that needs no conversion comes back as written, not in the spelling of the project's
  // document.
  EXPECT_EQ(GetResolvedSheetFileName("top.schdoc", &Project), "top.schdoc");
  // No document is called Power.sch, but the converted name matches the second document, and that
  // is returned.
  EXPECT_EQ(GetResolvedSheetFileName("Power.sch", &Project), "Power_sch.SchDoc");
  // The converted name is used only if the project has such a document; otherwise the caller gets
  // the original back.
  EXPECT_EQ(GetResolvedSheetFileName("Missing.sch", &Project), "Missing.sch");
  EXPECT_EQ(GetResolvedSheetFileName("Power.sch", nullptr), "Power.sch");
}

// At namespace level because GetItems and GetSheets are registered as plain addresses and cannot
// capture. They outlive the test, so what it stores in them must be taken out again.
RT_IntegratedLibrary::TFakeIVerdaneLibraryManager Items;
RT_IntegratedLibrary::TFakeIDeviceSheetManager Sheets;
// The caller receives a reference of its own through R and releases it later, so AddRef has to
// come with the assignment.
void GetItems(RT_IntegratedLibrary::IVerdaneLibraryManager** R) { Items.AddRef(), *R = &Items; }
void GetSheets(RT_IntegratedLibrary::IDeviceSheetManager** R) { Sheets.AddRef(), *R = &Sheets; }

TEST(SchProcs, DeviceSheetPaths) {
  // Until the module is registered, a sheet name comes back unchanged and a design item has no
  // path. Neither case throws.
  EXPECT_EQ(ConvertSheetFileNameToFullPath_DeviceSheet("Pwr.SchDoc"), "Pwr.SchDoc");
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_Any), "");
  // Functions are looked up by name and cast back from void*, so the compiler cannot check that
  // these signatures match what the helpers call.
  RegisterInProcessModule(cIntegratedLibraryServiceName,
                          {{"LibApi_GetVerdaneLibraryManager", reinterpret_cast<void*>(&GetItems)},
                           {"LibApi_GetDeviceSheetManager", reinterpret_cast<void*>(&GetSheets)}});
  // The test's own load of the module, given back before the registration is removed.
  HMODULE Library = LoadLibrary(cIntegratedLibraryServiceName);
  Sheets.Results.FindDeviceSheetPath = u"/sheets/Pwr.SchDoc";
  EXPECT_EQ(ConvertSheetFileNameToFullPath_DeviceSheet("Pwr.SchDoc"), "/sheets/Pwr.SchDoc");
  RT_IntegratedLibrary::TFakeIDeviceSheet Sheet;  // before the revision, which holds it
  RT_IntegratedLibrary::TFakeIDItemRevision Revision;
  // A missing step anywhere on the way gives an empty path: first there is no revision, then a
  // revision without a device sheet.
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_Any), "");
  Items.Results.GetDItemRevisionByDesignItemId = &Revision;
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_Any), "");
  Revision.Results.GetState_DeviceSheet = &Sheet;
  Sheet.Results.Get_FilePath = u"/items/R1.SchDoc";
  EXPECT_EQ(GetDeviceSheetFullPath_DesignItem("R1", "Lib", RT_Workspace::eLibIdentifierKind_NameNoType),
            "/items/R1.SchDoc");
  // The helper takes item, library and kind, while the manager wants them in the reverse order.
  // The journal shows that they were not mixed up.
  EXPECT_EQ(Items.FakeJournal().Last(), "GetDItemRevisionByDesignItemId(eLibIdentifierKind_NameNoType, 'Lib', 'R1')");
  Items.Results.GetDItemRevisionByDesignItemId = nullptr;  // the revision dies with the test
  FreeLibrary(Library);
  UnregisterInProcessModule(cIntegratedLibraryServiceName);
}

// A component with two parameters, walked by a recording iterator.
TEST(SchProcs, CollectingObjectsOfAKind) {
  TFakeISch_BasicContainer Component, P1, P2;
  TFakeISch_Iterator Iterator;
  // Only the addresses matter. The lists hold each object's I_ObjectAddress, not its interface
  // pointer.
  int Objects[2];
  P1.Results.I_ObjectAddress = &Objects[0];
  P2.Results.I_ObjectAddress = &Objects[1];
  Component.Results.SchIterator_Create = &Iterator;
  Iterator.Results.FirstSchObject = &P1;
  int Next = 0;
  // Answers P2 once and then null, which ends the walk after two objects.
  Iterator.On.NextSchObject = [&]() -> ISch_BasicContainer* { return Next++ == 0 ? &P2 : nullptr; };

  // The returned list belongs to the caller, hence the unique_ptr.
  std::unique_ptr<TList> List(GetState_AllParameters(&Component));
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Get(0), &Objects[0]);
  EXPECT_EQ(List->Get(1), &Objects[1]);
  // The depth is set before anything else is asked of the iterator, and parameters are looked for
  // on the first level only.
  EXPECT_EQ(Iterator.FakeJournal().Texts().front(), "SetState_IterationDepth(eIterateFirstLevel)");
  EXPECT_EQ(Component.FakeJournal().Count("SchIterator_Destroy"), 1);

  Next = 0;
  Iterator.On.NextSchObject = [&]() -> ISch_BasicContainer* { throw Exception("lost"); };
  TList Appended;
  EXPECT_ANY_THROW(FindAllObjectsByIDAndDepth(&Component, ePin, eIterateAllLevels, &Appended));
  EXPECT_EQ(Component.FakeJournal().Count("SchIterator_Destroy"), 2) << "destroyed on every path";
  // P1 was added before the step to the next object threw, so a failed walk leaves what it had
  // collected in the caller's list.
  EXPECT_EQ(Appended.Count(), 1);
  FindAllObjectsByID(nullptr, ePin, &Appended);
  EXPECT_EQ(Appended.Count(), 1) << "a nil container leaves the list";
  // The iterator is declared after Component and dies first, so Component must let go of it here.
  Component.Results.SchIterator_Create = nullptr;
}

TEST(SchProcs, SchematicServerAndDestroyingObjects) {
  // Relies on earlier tests having removed their client, since the pointer is shared by the whole
  // process.
  EXPECT_FALSE(SchServer()) << "no client";
  RT_ClientServerInterface::TFakeIClient Host;
  RT_ClientServerInterface::TFakeIServerModule Module, Other;
  TFakeISch_ServerInterface Server;
  Module.FakeAnswer(ISch_ServerInterface::IID, &Server);
  RT_ClientServerInterface::IServerModule* Answer = nullptr;
  // Answer is captured by reference, so assigning it below changes what the host finds without a
  // new callback.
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
  // The helper takes the holder itself, not just the object, so that it can empty it and the
  // caller keeps no pointer to a destroyed object.
  DestroySchObjectOf(Held);
  EXPECT_FALSE(Held);
  EXPECT_EQ(Server.FakeJournal().Count("DestroySchObject"), 1);
  Answer = nullptr;
  Held = &Object;
  // Without a server the call throws, yet the holder is emptied in this case as well.
  EXPECT_ANY_THROW(DestroySchObjectOf(Held));
  EXPECT_FALSE(Held);
  SetClient(nullptr);
}


// A bus-system design made of the schematic's own objects: components with their port
// collections, ports and the links between them. Everything answers through callbacks, so no fake
// holds another.
class TBusDesign {
public:
  // Deques rather than vectors: emplace_back leaves the older elements where they are, and the
  // maps and callbacks below keep their addresses.
  std::deque<TFakeITamble_Component> Components;
  std::deque<TFakeITamble_PortCollection> Collections;
  std::deque<TFakeITamble_Link> Links;
  std::deque<TFakeITamble_Port> Ports;
  std::map<std::string, TFakeITamble_Component*> ComponentOf;
  std::map<std::string, std::vector<ITamble_Port*>> PortsOf;
  std::map<std::string, TFakeITamble_Port*> PortOf;
  std::map<ITamble_Port*, ITamble_Link*> LinkOf;

  void Component(const std::string& Name, TTambleComponentKind Kind) {
    TFakeITamble_Component& C = Components.emplace_back();
    TFakeITamble_PortCollection& Col = Collections.emplace_back();
    C.Results.GetState_Kind = Kind;
    // Col names an element of the deque, so the captured reference stays good after this method
    // returns.
    C.On.GetState_SchPorts = [&Col]() -> ITamble_PortCollection* { return &Col; };
    // Count and ports are read from PortsOf at the time of the call, so ports added after the
    // component are seen.
    Col.On.GetCount = [this, Name] { return Integer(PortsOf[Name].size()); };
    Col.On.GetPortsSch = [this, Name](Integer I) { return PortsOf[Name].at(size_t(I)); };
    ComponentOf[Name] = &C;
  }
  // "CPU.m": the port m of the component CPU; a component not declared is no bus component.
  void Port(const std::string& Name, TTamblePortType Type) {
    TFakeITamble_Port& P = Ports.emplace_back();
    const std::string Owner = Name.substr(0, Name.find('.'));
    // The owner is settled now and not looked up again, so a component must be declared before its
    // ports.
    TFakeITamble_Component* C = ComponentOf.contains(Owner) ? ComponentOf[Owner] : nullptr;
    P.Results.GetState_PortType = Type;
    P.On.GetState_SchOwner = [C]() -> ISch_GraphicalObject* { return C; };
    // The link is looked up on each call, so ports can be linked after they are made. A port
    // without an entry answers null.
    P.On.GetState_SchLink = [this, &P]() -> ITamble_Link* {
      auto It = LinkOf.find(&P);
      return It == LinkOf.end() ? nullptr : It->second;
    };
    PortsOf[Owner].push_back(&P);
    PortOf[Name] = &P;
  }
  void Link(const std::string& Out, const std::string& In) {
    TFakeITamble_Link& L = Links.emplace_back();
    ITamble_Port* O = PortOf.at(Out);
    ITamble_Port* I = PortOf.at(In);
    L.On.GetState_PortOut = [O] { return O; };
    L.On.GetState_PortIn = [I] { return I; };
    // Both ends share one link object, as in a schematic. The code under test has to find out
    // which end it came from and take the other.
    LinkOf[O] = LinkOf[I] = &L;
  }
  // Gives "nil" for null and "?" for a port that is not part of the design, so a failed comparison
  // tells the two apart.
  std::string NameOf(ITamble_Port* P) const {
    for (const auto& [Name, Port] : PortOf)
      if (Port == P) return Name;
    return P ? "?" : "nil";
  }
  std::string NameOf(ITamble_Component* C) const {
    for (const auto& [Name, Component] : ComponentOf)
      if (Component == C) return Name;
    return C ? "?" : "nil";
  }
};

TEST(SchProcs, BusSystemWalkOverTheSchematicsObjects) {
  TBusDesign D;
  D.Component("CPU", tambleckProcessor);
  D.Component("CON", tambleckConnector);
  D.Component("ARB", tambleckArbiter);
  D.Component("UART", tambleckPeripheral);
  D.Component("MEM", tambleckMemory);
  D.Component("C1", tambleckConnector);
  D.Component("C2", tambleckConnector);
  // SHEET has no Component call, so its port gets a null owner.
  for (const char* Master : {"CPU.m", "CPU.m2", "CPU.m3", "CON.m", "ARB.m", "C1.m", "C2.m", "SHEET.m"})
    D.Port(Master, tambleptMaster);
  for (const char* Slave : {"CON.s", "ARB.s", "UART.s", "MEM.s", "C1.s", "C1.s2", "C2.s", "CPU.s"})
    D.Port(Slave, tambleptSlave);
  D.Link("CPU.m", "CON.s");
  D.Link("CON.m", "UART.s");
  D.Link("CPU.m2", "ARB.s");
  D.Link("ARB.m", "MEM.s");
  // A ring of two connectors.
  D.Link("CPU.m3", "C1.s");
  D.Link("C1.m", "C2.s");
  D.Link("C2.m", "C1.s2");
  // A port of a sheet symbol, which is no bus component.
  D.Link("SHEET.m", "CPU.s");

  EXPECT_EQ(D.NameOf(GetLinkedTamblePort(D.PortOf["CON.s"]).Get()), "CPU.m") << "from the input end";
  EXPECT_EQ(D.NameOf(GetLinkedTamblePort(D.PortOf["CPU.m"]).Get()), "CON.s") << "from the output end";
  EXPECT_EQ(D.NameOf(GetLinkedTamblePort(D.PortOf["MEM.s"]).Get()), "ARB.m");

  struct TCase {
    const char* From;
    TTambleFindPortOptions Options;
    const char* Port;
    const char* Component;
  };
  // Going back from UART.s passes CON.m and CON.s to reach CPU.m, so a walk may start at either
  // end. SHEET.m ends a walk because its owner is no bus component, which gives a port but no
  // component.
  const TCase Cases[] = {
      {"CPU.m", {}, "UART.s", "UART"}, {"CPU.m", {tamblefpIgnorePeripherals}, "nil", "nil"},
      {"CPU.m2", {}, "MEM.s", "MEM"},  {"CPU.m2", {tamblefpStopAtArbiter}, "ARB.s", "ARB"},
      {"CPU.m3", {}, "nil", "nil"},                                     // the ring has no end
      {"CPU.s", {}, "SHEET.m", "nil"}, {"UART.s", {}, "CPU.m", "CPU"},  // back through the connector
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(D.NameOf(FindTerminalTamblePort(D.PortOf[C.From], C.Options).Get()), C.Port) << C.From;
    EXPECT_EQ(D.NameOf(FindTerminalTambleComponent(D.PortOf[C.From], C.Options).Get()), C.Component) << C.From;
  }
  EXPECT_FALSE(FindTerminalTamblePort(nullptr, {}));

  // A processor's port counts as a peripheral port, and so does SHEET.m with no component behind
  // it. Arbiters and connectors have kinds of their own, and the port type then chooses master or
  // slave.
  const std::pair<const char*, TTamblePortKind> Kinds[] = {
      {"CPU.m", tamblepkPeripheralMaster},   {"UART.s", tamblepkPeripheralSlave}, {"ARB.m", tamblepkArbiterMaster},
      {"ARB.s", tamblepkArbiterSlave},       {"CON.m", tamblepkConnectorMaster},  {"C1.s", tamblepkConnectorSlave},
      {"SHEET.m", tamblepkPeripheralMaster},
  };
  for (auto [Port, Kind] : Kinds) EXPECT_EQ(GetTamblePortKind(D.PortOf[Port]), Kind) << Port;
  D.Component("BUS", tambleckInterconnect);
  D.Component("END", tambleckTerminator);
  D.Port("BUS.m", tambleptMaster);
  D.Port("END.s", tambleptSlave);
  EXPECT_EQ(GetTamblePortKind(D.PortOf["BUS.m"]), tamblepkInterconMaster);
  // A terminator has no kind of its own here and is treated as a connector.
  EXPECT_EQ(GetTamblePortKind(D.PortOf["END.s"]), tamblepkConnectorSlave);
}

TEST(SchProcs, PinsParametersAndComponentsByKind) {
  TFakeISch_Pin Pin1, Pin2;
  TFakeISch_Parameter Config, Other;
  TFakeISch_BasicContainer Stray;  // an object that answers none of the expected interfaces
  TFakeISch_Component Component;
  TSchObjects Walk;
  TFakeISch_Iterator& Iterator = Walk.Iterator;
  // Refers to the vector inside Walk, so assigning to Objects changes what the next walk delivers.
  std::vector<ISch_BasicContainer*>& Objects = Walk.Objects;
  int Addresses[2];
  Pin1.Results.I_ObjectAddress = &Addresses[0];
  Pin2.Results.I_ObjectAddress = &Addresses[1];
  Pin1.Results.GetState_Designator = u"A1";
  Pin2.Results.GetState_Designator = u"b2";
  Config.Results.GetState_Name = u"ConfigurationParameters";
  Other.Results.GetState_Name = u"Comment";
  Walk.Serve(Component.On.SchIterator_Create);

  // Pin1 appears again behind Stray to tell stopping from skipping: a walk that skipped strays
  // would collect three pins.
  Objects = {&Pin1, &Pin2, &Stray, &Pin1};
  std::unique_ptr<TList> Pins(GetState_AllPins(&Component));
  ASSERT_EQ(Pins->Count(), 2) << "the walk ends at the first object that is no pin";
  EXPECT_EQ(Pins->Get(1), &Addresses[1]);
  Pins.reset(GetState_PinsForCurrentMode(&Component));
  // The list for the current mode comes from the same walk with one more filter, which the journal
  // proves; the fake iterator's objects would not show it.
  EXPECT_EQ(Iterator.FakeJournal().Count("AddFilter_CurrentDisplayModePrimitives"), 1);
  EXPECT_EQ(FindPinByDesignator(&Component, "B2").Get(), &Pin2) << "ignoring case";
  EXPECT_FALSE(FindPinByDesignator(&Component, "C3"));
  Objects = {};
  Pins.reset(GetState_AllPins(&Component));
  EXPECT_EQ(Pins->Count(), 0) << "an empty list, still the caller's";
  Pins.reset(GetState_AllImplementations(&Component));
  EXPECT_EQ(Pins->Count(), 0);

  Objects = {&Other, &Config};
  // The search goes past parameters of another name and ignores letter case.
  EXPECT_EQ(FindParameterByName(&Component, "configurationparameters").Get(), &Config);
  Objects = {&Other, &Stray, &Config};
  EXPECT_FALSE(FindParameterByName(&Component, "ConfigurationParameters"))
      << "the walk ends at the first object that is no parameter";
  EXPECT_EQ(Component.FakeJournal().Count("SchIterator_Destroy"), Component.FakeJournal().Count("SchIterator_Create"))
      << "every iterator is given back";

  // A library's components come from its own iterator, given back to the library.
  TFakeISch_Component Part1, Part2;
  TFakeISch_Lib Library;
  int Parts[2];
  Part1.Results.I_ObjectAddress = &Parts[0];
  Part2.Results.I_ObjectAddress = &Parts[1];
  Walk.Serve(Library.On.SchLibIterator_Create);
  Objects = {&Part1, &Part2};
  std::unique_ptr<TList> Components(GetState_AllComponents(&Library));
  ASSERT_EQ(Components->Count(), 2);
  EXPECT_EQ(Components->Get(0), &Parts[0]);
  // A library creates its iterator through SchLibIterator_Create but takes it back through the
  // ordinary SchIterator_Destroy, so the counts are one destroyed and none created.
  EXPECT_EQ(Library.FakeJournal().Count("SchIterator_Destroy"), 1);
  EXPECT_EQ(Library.FakeJournal().Count("SchIterator_Create"), 0);
  EXPECT_ANY_THROW(GetState_AllPins(nullptr)) << "the walks need a container";
  // The callbacks lead into Walk, which dies before Component, so they are removed while it still
  // exists.
  Component.On.SchIterator_Create = nullptr;
  Library.On.SchLibIterator_Create = nullptr;
}


// A pin's parameters, walked by a recording iterator.
TEST(SchProcs, HarnessEntriesOfBusSystemPins) {
  TFakeISch_Parameter Entry, Comment, Made;
  TSchObjects Walk;
  std::vector<ISch_BasicContainer*>& Objects = Walk.Objects;
  TFakeISch_Pin Pin;
  Walk.Serve(Pin.On.SchIterator_Create);
  Pin.Results.GetState_Designator = u"7";
  // Differs in case from the name that the setter gives a new parameter, so both reading and
  // writing must match names without regard to case.
  Entry.Results.GetState_Name = u"tamble~harnessentry";
  Comment.Results.GetState_Name = u"Comment";
  Comment.Results.GetState_Text = u"DATA";

  EXPECT_EQ(GetState_TamblePin_HarnessEntry(nullptr), "");
  Objects = {&Comment};
  EXPECT_EQ(GetState_TamblePin_HarnessEntry(&Pin), "7") << "no entry: the designator";
  Objects = {&Comment, &Entry};
  EXPECT_EQ(GetState_TamblePin_HarnessEntry(&Pin), "7") << "an empty entry: the designator";
  Entry.Results.GetState_Text = u"SDA";
  EXPECT_EQ(GetState_TamblePin_HarnessEntry(&Pin), "SDA");

  SetState_TamblePin_HarnessEntry(&Pin, "SCL");
  // An existing entry is changed in place: its text is set last and no second parameter is added
  // to the pin.
  EXPECT_EQ(Entry.FakeJournal().Last(), "SetState_Text('SCL')");
  EXPECT_EQ(Pin.FakeJournal().Count("AddSchObject"), 0);

  // Without the parameter, the schematic server makes a hidden one whose name is read-only.
  {
    // Confined to this block, so the schematic server exists only where a parameter has to be
    // made. Changing the existing one above worked without it.
    TSchHost Host;
    Host.Server.On.SchObjectFactory = [&](TObjectId Id, TObjectCreationMode Mode) -> ISch_BasicContainer* {
      EXPECT_EQ(Id, eParameter);
      EXPECT_EQ(Mode, eCreate_Default);
      return &Made;
    };
    Objects = {&Comment};
    SetState_TamblePin_HarnessEntry(&Pin, "SCL");
    // The whole journal is compared, so neither the order nor the set of calls may change. The
    // name is given before it is made read-only.
    EXPECT_EQ(Made.FakeJournal().Texts(),
              (std::vector<std::string>{"SetState_Name('TAMBLE~HarnessEntry')", "SetState_Text('SCL')",
                                        "SetState_ReadOnlyState(eReadOnly_Name)",
                                        "SetState_ParamType(eParameterType_String)", "SetState_IsHidden(True)"}));
    EXPECT_EQ(Pin.FakeJournal().Count("AddSchObject"), 1);
    SetState_TamblePin_HarnessEntry(nullptr, "SCL");
  }
  Pin.On.SchIterator_Create = nullptr;
}

TEST(SchProcs, PinGroupPortNamesAndHarnessTypes) {
  TFakeISch_Designator Designator;
  Designator.Results.GetState_Text = u"U1";
  TFakeITamble_Component U1;
  U1.Results.GetState_Designator = &Designator;
  TFakeISch_BasicContainer Sheet;
  TFakeITamble_PinGroup Group, Inner, Loose;
  // Builds the tree Inner in Group in U1, with Loose directly on a sheet. The parents come from
  // callbacks, so no fake holds another.
  Group.On.GetState_SchBasicContainer = [&]() -> ISch_BasicContainer* { return &U1; };
  Inner.On.GetState_SchBasicContainer = [&]() -> ISch_BasicContainer* { return &Group; };
  Loose.On.GetState_SchBasicContainer = [&]() -> ISch_BasicContainer* { return &Sheet; };

  Group.Results.GetState_Designator = u"A";
  // The component's designator and the group's are joined by an underscore, which is left out when
  // the group has none.
  EXPECT_EQ(GetTamblePinGroup_PortName(&Group), "U1_A");
  Group.Results.GetState_Designator = u"";
  EXPECT_EQ(GetTamblePinGroup_PortName(&Group), "U1");
  // The port name looks only at the direct parent, unlike the harness type below, which climbs.
  EXPECT_EQ(GetTamblePinGroup_PortName(&Inner), "") << "the parent is a pin group";
  EXPECT_EQ(GetTamblePinGroup_PortName(nullptr), "");

  Group.Results.GetState_HarnessType = u"SPI";
  // The group's own harness type comes first; the component is asked only when there is none.
  EXPECT_EQ(GetTamblePinGroup_HarnessType(&Group), "SPI");
  Group.Results.GetState_HarnessType = u"";
  // Neither group names a type, so the climb from Inner over Group ends at U1 and gives its
  // designator.
  EXPECT_EQ(GetTamblePinGroup_HarnessType(&Inner), "U1") << "climbs through the pin groups";
  EXPECT_EQ(GetTamblePinGroup_HarnessType(&Loose), "") << "no bus component above";
  EXPECT_EQ(GetTamblePinGroup_HarnessType(nullptr), "");
}

TEST(SchProcs, OwnerProjectsAndDestroyingObjects) {
  RT_Workspace::TFakeIProject Project;
  RT_Workspace::TFakeIDocument Known;
  TFakeISch_Document Sheet;
  TFakeISch_BasicContainer Object;
  Known.Results.DM_Project = &Project;
  Object.On.GetState_OwnerSchDocument = [&]() -> ISch_Document* { return &Sheet; };
  // Has to run before the fixture below, which supplies the workspace for the rest of the test.
  EXPECT_FALSE(Sch_GetOwnerProject(&Object)) << "no workspace";

  TWorkspaceFixture Fixture;
  Fixture.Workspace.On.DM_GetDocumentFromPath = [&](const WideString& Path) -> RT_Workspace::IDocument* {
    return Path == u"/d/Top.SchDoc" ? &Known : nullptr;
  };
  Sheet.Results.GetState_DocumentName = u"/d/Top.SchDoc";
  EXPECT_EQ(Sch_GetOwnerProject(&Object).Get(), &Project);
  Sheet.Results.GetState_DocumentName = u"/d/Other.SchDoc";
  EXPECT_FALSE(Sch_GetOwnerProject(&Object)) << "a document the workspace does not know";
  Sheet.Results.GetState_DocumentName = u"";
  EXPECT_FALSE(Sch_GetOwnerProject(&Object));
  // Three calls were made since the workspace appeared but only two looked up a path: a document
  // without a name is settled without asking.
  EXPECT_EQ(Fixture.Workspace.FakeJournal().Count("DM_GetDocumentFromPath"), 2);
  Object.On.GetState_OwnerSchDocument = nullptr;
  EXPECT_FALSE(Sch_GetOwnerProject(&Object)) << "no owner document";

  TFakeISch_Component Component;
  TFakeISch_Parameter Parameter;
  TSchHost Host;
  ComPtr<ISch_Component> HeldComponent(&Component);
  ComPtr<ISch_Parameter> HeldParameter(&Parameter);
  // The typed versions empty their holders as DestroySchObjectOf does and end in the same server
  // method, which is why one count covers both.
  DestroySchComponent(HeldComponent);
  DestroySchParameter(HeldParameter);
  EXPECT_FALSE(HeldComponent);
  EXPECT_FALSE(HeldParameter);
  EXPECT_EQ(Host.Server.FakeJournal().Count("DestroySchObject"), 2);
}

}  // namespace
}  // namespace qw::sch
