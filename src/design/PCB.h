// PCB layer names, plot layers and object-kind names, with the PCB object model's declarations.
#pragma once

#include "base/Com.h"
#include "design/RT_PCB.idl.h"
#include "design/PCBLayer.h"

namespace qw {

// The object model's declarations that the helpers below name.
using RT_PCB::IPCB_ServerInterface;
using RT_PCB::IPCB_SpecctraDSNFile;
using RT_PCB::TLayerPartition;
using RT_PCB::TObjectSet;
using RT_PCB::TV6_Layer;
using RT_PCB::TV6_PlotLayer;

/// The display name of a partition ("Mid Layer " and the like for the numbered ones).
std::string_view PartitionName(TLayerPartition Partition);
/// The name of a layer class; empty for any other value.
std::string_view LayerClassName(TV7_Layer LayerClass);

AnsiString Layer2String(TV6_Layer Layer);
TV6_Layer String2Layer(std::string_view Text);
TV6_PlotLayer LayerTypeToPlot(TV6_Layer Layer);
TV6_Layer PlotTypeToLayer(TV6_PlotLayer Plot);

/// The short name of an object kind; empty beyond the table.
std::string_view GetStateString_PcbObjectId(Integer ObjectId);
/// The names of the kinds in the set, sorted and joined by ", "; with Plural in plural form.
AnsiString ObjectKindsToString(const TObjectSet& Kinds, bool Plural);
/// The kinds whose singular short names the comma text lists.
void StringToObjectKinds(std::string_view Value, TObjectSet& Kinds);

// ---------------------------------------------------------------------------------------------
// Reaching the PCB editor

/// GUIDs that two interfaces of the object model declare alike: IPCB_BoardIterator and
/// IPCB_GroupIterator; IPCB_HoleToHoleClearanceRule and IPCB_MinimumSolderMaskSliverRule.
inline constexpr GUID SharedPCBIdentities[] = {GUID{"{44CB3F23-0DEE-42E7-AD0C-13F2C878FD25}"},
                                               GUID{"{758B8371-7A71-4305-A201-45B5C8EBF3E3}"}};

/// False for an interface whose GUID another interface shares: a query by it could answer either.
template <class T>
inline constexpr bool HasOwnPCBIdentity = T::IID != SharedPCBIdentities[0] && T::IID != SharedPCBIdentities[1];

/// Asks Instance for the PCB interface T; nil when it has none. Interfaces without an identity of
/// their own cannot be asked for.
template <class T>
ComPtr<T> QueryPCB(IInterface* Instance) {
  static_assert(HasOwnPCBIdentity<T>, "this interface shares its GUID: obtain it directly, not by a query");
  ComPtr<T> Result;
  if (Instance) Supports(Instance, Result);
  return Result;
}

/// The host's PCB editor server; nil without a client, without a loaded "PCB" module, or when
/// that module is not a PCB server.
ComPtr<IPCB_ServerInterface> PCBServer();
/// The host's Specctra interface server, started when it is not running yet; nil when it cannot be.
ComPtr<IPCB_SpecctraDSNFile> SpecctraIFServer();

// Display names indexed by the enumeration named beside them; empty beyond each table.
std::string_view ExtendedHoleTypeName(Integer HoleType);    // TExtendedHoleType
std::string_view ExtendedDrillTypeName(Integer DrillType);  // TExtendedDrillType
std::string_view ModelTypeName(Integer ModelType);          // T3DModelType
std::string_view ModelDisplayModeName(Integer Mode);        // TModelDisplayMode
std::string_view PCBMessageKindName(Integer Message);       // the editor's PCBM_ message numbers
std::string_view ComponentFilterName(Integer Filter);

}  // namespace qw
