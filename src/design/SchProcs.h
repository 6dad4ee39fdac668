// Schematic routines that stand on the services the module already reaches: sheet file names of
// older releases and of device sheets and design items, the exported interrupts of a bus-system
// component, and the walk along bus-system links.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "base/Com.h"
#include "base/Lists.h"
#include "base/Types.h"
#include "design/RT_Sch.idl.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw::sch {

/// The schematic server: the client's server module "SCH" as ISch_ServerInterface; nil without a
/// client, without the module or when it does not answer the interface.
ComPtr<RT_Sch::ISch_ServerInterface> SchServer();
/// Takes the object out of the variable (nil afterwards) and has the schematic server destroy it;
/// raises without a server.
void DestroySchObjectOf(ComPtr<RT_Sch::ISch_BasicContainer>& AObject);

/// Appends the address (I_ObjectAddress) of every object of the kind in the container, first
/// level only or to ADepth; nothing for a nil container. The iterator is destroyed on every path.
void FindAllObjectsByID(RT_Sch::ISch_BasicContainer* ASchObject, RT_Sch::TObjectId ASchObjectID, TList* AResult);
void FindAllObjectsByIDAndDepth(RT_Sch::ISch_BasicContainer* ASchObject, RT_Sch::TObjectId ASchObjectID,
                                RT_Sch::TIterationDepth ADepth, TList* AResult);
/// A new list, which the caller owns, of the addresses of the object's parameters.
TList* GetState_AllParameters(RT_Sch::ISch_BasicContainer* ASchObject);
/// New lists of the component's implementations, of its pins (all, or only those of the current
/// display mode) and of a library's components; each walk stops at the first object that does
/// not answer the interface of its kind.
TList* GetState_AllImplementations(RT_Sch::ISch_Component* ASchComponent);
TList* GetState_PinsForCurrentMode(RT_Sch::ISch_Component* ASchComponent);
TList* GetState_AllPins(RT_Sch::ISch_Component* ASchComponent);
TList* GetState_AllComponents(RT_Sch::ISch_Lib* ASchLib);

/// Walks the first level of the container over the objects of the kinds until AVisit answers
/// false; the iterator is destroyed on every path. Nothing for a nil container.
void ForEachSchObject(RT_Sch::ISch_BasicContainer* AContainer, const RT_Sch::TObjectSet& AKinds,
                      const std::function<bool(RT_Sch::ISch_BasicContainer*)>& AVisit);

/// The component's first pin of that designator, ignoring case; nil when none has it.
ComPtr<RT_Sch::ISch_Pin> FindPinByDesignator(RT_Sch::ISch_Component* ASchComponent, std::string_view APinDesignator);
/// The object's first parameter of that name, ignoring case; nil when none has it.
ComPtr<RT_Sch::ISch_Parameter> FindParameterByName(RT_Sch::ISch_BasicContainer* ASchObject, std::string_view AName);
/// Take the object out of the variable and have the schematic server destroy it.
void DestroySchComponent(ComPtr<RT_Sch::ISch_Component>& AComponent);
void DestroySchImplementation(ComPtr<RT_Sch::ISch_Implementation>& AImplementation);
void DestroySchParameter(ComPtr<RT_Sch::ISch_Parameter>& AParameter);
/// The project of the container's document, through the workspace; nil at any missing step.
ComPtr<RT_Workspace::IProject> Sch_GetOwnerProject(RT_Sch::ISch_BasicContainer* AContainer);

/// An older release's file name in the current naming: the default extension of ADocKind, and for
/// a sheet the old extension kept in the base name ("Top.old" gives "Top_old.SchDoc"). Names
/// holding ";" and names already right stay as they are. The host's default extension may be
/// given with or without its dot. Needs the client.
AnsiString ConvertFileName_LumoraToKelvo2004(std::string_view AOriginalName, std::string_view ADocKind);
/// A sheet symbol's child file name as the project knows it: the name itself when a logical
/// document has it, else its converted name when one has that.
AnsiString GetResolvedSheetFileName(std::string_view AOriginalSFN, RT_Workspace::IProject* AProject);
/// The device-sheet manager's path of a sheet name; the name itself without the manager.
AnsiString ConvertSheetFileNameToFullPath_DeviceSheet(std::string_view ASheetFileName);
/// The file of a design item's device sheet; empty at any missing step.
AnsiString GetDeviceSheetFullPath_DesignItem(std::string_view ADesignItemID, std::string_view ALibraryIdentifier,
                                             RT_Workspace::TLibIdentifierKind ALibIdentifierKind);

/// The bus-system design as the walk sees it: a port's linked port, its component's kind (nil
/// when the owner is no bus-system component), its type, and the ports of its component.
template <class TPort>
struct TTambleDesignView {
  std::function<TPort(TPort)> LinkedPort;
  std::function<std::optional<RT_Sch::TTambleComponentKind>(TPort)> OwnerKind;
  std::function<RT_Sch::TTamblePortType(TPort)> PortType;
  std::function<std::vector<TPort>(TPort)> SiblingPorts;
};

/// The port at the end of a chain of links through connectors (and arbiters unless
/// tamblefpStopAtArbiter); nil (a default TPort) for a peripheral with tamblefpIgnorePeripherals.
/// When no way on through a component ends at a port, the last way's answer stands. Each port is
/// entered once: a loop of links ends, with nil for the way round it.
template <class TPort>
TPort FindTerminalTamblePort(const TTambleDesignView<TPort>& D, TPort APort, RT_Sch::TTambleFindPortOptions AOptions) {
  using namespace RT_Sch;
  std::vector<TPort> Visited;
  std::function<TPort(TPort)> Walk = [&](TPort From) -> TPort {
    if (std::find(Visited.begin(), Visited.end(), From) != Visited.end()) return TPort{};
    Visited.push_back(From);
    TPort Linked = D.LinkedPort(From);
    if (!Linked) return From;
    const std::optional<TTambleComponentKind> Kind = D.OwnerKind(Linked);
    if (!Kind) return Linked;
    if (AOptions.Contains(tamblefpIgnorePeripherals) && *Kind == tambleckPeripheral) return TPort{};
    const bool PassThrough =
        *Kind == tambleckConnector || (*Kind == tambleckArbiter && !AOptions.Contains(tamblefpStopAtArbiter));
    if (!PassThrough) return Linked;
    Visited.push_back(Linked);
    const TTamblePortType LinkedType = D.PortType(Linked);
    TPort Result = Linked;
    for (TPort Next : D.SiblingPorts(Linked)) {
      if (Next == Linked || D.PortType(Next) == LinkedType) continue;
      Result = Walk(Next);
      if (Result) break;
    }
    return Result;
  };
  return Walk(APort);
}

/// The kind of a bus-system port from its component's kind and its own type (master or slave):
/// arbiter, interconnect, connector (terminators too) or peripheral (any other kind).
RT_Sch::TTamblePortKind GetTamblePortKind(RT_Sch::ITamble_Port* APort);
/// The other end of the port's link; nil without a link.
ComPtr<RT_Sch::ITamble_Port> GetLinkedTamblePort(RT_Sch::ITamble_Port* APort);
/// FindTerminalTamblePort over the schematic's own ports and links.
ComPtr<RT_Sch::ITamble_Port> FindTerminalTamblePort(RT_Sch::ITamble_Port* APort,
                                                    RT_Sch::TTambleFindPortOptions AOptions);
/// The component of the terminal port; nil without one.
ComPtr<RT_Sch::ITamble_Component> FindTerminalTambleComponent(RT_Sch::ITamble_Port* APort,
                                                              RT_Sch::TTambleFindPortOptions AOptions);

/// A bus-system pin's harness entry: its parameter "TAMBLE~HarnessEntry" when that has a text,
/// else its designator; empty for nil.
AnsiString GetState_TamblePin_HarnessEntry(RT_Sch::ISch_Pin* APin);
/// Sets that parameter's text, adding the parameter (hidden, its name read-only) when the pin has
/// none; nothing for nil.
void SetState_TamblePin_HarnessEntry(RT_Sch::ISch_Pin* APin, std::string_view AHarnessEntryName);
/// "U1_A" for the pin group A of the bus-system component U1 ("U1" when the group has no
/// designator); empty when the group's parent is no bus-system component.
AnsiString GetTamblePinGroup_PortName(RT_Sch::ITamble_PinGroup* APinGroup);
/// The group's harness type; else the designator of the bus-system component above its nest of
/// pin groups; empty without one.
AnsiString GetTamblePinGroup_HarnessType(RT_Sch::ITamble_PinGroup* APinGroup);

/// The exported interrupts 0 to 31 of a bus-system component: two bits of export type, a kind
/// bit and a polarity bit each. Stored as "0000000000000005,00000001,00000003".
class TTambleExportedInterruptsBuilder {
public:
  /// Three hexadecimal numbers separated by ","; fewer items, or a number that does not read,
  /// give zeros.
  explicit TTambleExportedInterruptsBuilder(std::string_view AEncodedString);
  AnsiString GetEncodedString() const;
  Cardinal GetMask_Control() const;
  Cardinal GetMask_Kinds() const;
  Cardinal GetMask_EdgeKinds() const;
  Cardinal GetMask_LevelKinds() const;
  Cardinal InterruptExportType(Integer Index) const;
  void SetInterruptExportType(Integer Index, Cardinal Value);
  Cardinal InterruptKind(Integer Index) const;
  void SetInterruptKind(Integer Index, Cardinal Value);
  Cardinal InterruptPolarity(Integer Index) const;
  void SetInterruptPolarity(Integer Index, Cardinal Value);

private:
  UInt64 FExportType = 0;
  Cardinal FKind = 0;
  Cardinal FPolarity = 0;
};

}  // namespace qw::sch
