// PCB layer names, plot layers and object-kind names, with the PCB object model's declarations.
#pragma once

#include "rtl/RT_PCBLayer.h"
#include "rtl/RT_PCB_Enums.h"

namespace qw {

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

// Display names indexed by the enumeration named beside them; empty beyond each table.
std::string_view ExtendedHoleTypeName(Integer HoleType);    // TExtendedHoleType
std::string_view ExtendedDrillTypeName(Integer DrillType);  // TExtendedDrillType
std::string_view ModelTypeName(Integer ModelType);          // T3DModelType
std::string_view ModelDisplayModeName(Integer Mode);        // TModelDisplayMode
std::string_view PCBMessageKindName(Integer Message);       // the editor's PCBM_ message numbers
std::string_view ComponentFilterName(Integer Filter);

}  // namespace qw
