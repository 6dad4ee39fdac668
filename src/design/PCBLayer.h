// The PCB layer identifier: legacy layer numbers, numbered layers of each kind and layer classes.
#pragma once

#include "base/Exceptions.h"

// Declared with the object model's enumerations.
namespace qw::RT_PCB {
enum TV6_Layer : Byte;
enum TLayerPartition : Byte;
}  // namespace qw::RT_PCB

namespace qw {

// Declared with the string lists.
enum TDuplicates : Byte;

/// Raised by the layer constructors and the save-form decoder.
QW_EXCEPTION(ELayerException, Exception)

struct TV7_Layer;
using TPartitionNameProvider = std::string_view (*)(RT_PCB::TLayerPartition Partition);
using TClassNameProvider = std::string_view (*)(TV7_Layer LayerClass);

/// The 32-bit layer identifier. Legacy numbers 0..82 are identifiers of their own; signal layers,
/// internal planes and mechanical layers beyond the legacy range carry their number in the low
/// 16 bits under a family/genus tag; a non-zero value with zero low 16 bits is a layer class.
struct TV7_Layer {
  Cardinal ID = 0;

  constexpr TV7_Layer() = default;
  constexpr explicit TV7_Layer(Cardinal AID) : ID(AID) {}

  // The overlaid views of the record.
  constexpr Cardinal Ord() const { return ID; }
  constexpr Word Species() const { return Word(ID); }
  constexpr Byte Genus() const { return Byte(ID >> 16); }
  constexpr Byte Family() const { return Byte(ID >> 24); }
  constexpr Word N() const { return Word(ID); }
  constexpr Word Flags() const { return Word(ID >> 16); }
  constexpr Byte DEBUG_V6_LAYER() const { return Byte(ID); }
  constexpr Cardinal DEBUG_V6_LAYER_VALID_IF_ZERO() const { return (ID >> 8) & 0xFFFF; }

  friend constexpr bool operator==(TV7_Layer A, TV7_Layer B) { return A.ID == B.ID; }

  // Constructors by number; a number outside the kind's range raises ELayerException.
  static TV7_Layer SignalLayer(Int64 N);
  static TV7_Layer MidLayer(Int64 N);
  static TV7_Layer InternalPlaneLayer(Int64 N);
  static TV7_Layer MechanicalLayer(Int64 N);
  static TV7_Layer FromV6(Integer Layer);
  /// The single layer of a one-layer partition, or the class of a numbered partition.
  static TV7_Layer FromPartition(Integer Partition);
  /// The legacy number of the layer (an assertion failure, and a best guess, when it has none).
  static RT_PCB::TV6_Layer Implicit(TV7_Layer Layer);

  constexpr bool IsLayerClass() const { return (ID & 0xFFFF) == 0 && ID != 0; }
  constexpr bool IsV6Form() const { return Family() == 0; }
  constexpr bool IsLegacy() const { return (ID >> 8) == 0; }
  bool IsSignalLayer() const;
  bool IsInternalPlaneLayer() const;
  bool IsMechanicalLayer() const;
  bool IsMidLayer() const;
  bool IsElectricalLayer() const { return IsSignalLayer() || IsInternalPlaneLayer(); }
  bool IsTopLayer() const { return ID == 1; }
  bool IsBottomLayer() const;

  /// The number within the partition (Mid Layer k is signal layer k + 1, the bottom layer 65535).
  Integer Index() const;
  RT_PCB::TLayerPartition Partition() const;
  /// The nearest enclosing layer class; no layer for the All Layers class.
  TV7_Layer ParentClass() const;

  /// The integer under which the layer is stored in layer-keyed text.
  Integer ToInteger_ForSave() const;
  static TV7_Layer CreateFromInteger_ForSave(Integer Value);

  AnsiString ToString(TPartitionNameProvider PartitionNames = nullptr, TClassNameProvider ClassNames = nullptr) const;
  /// Parses a layer name in any case; no layer when the text names none.
  static TV7_Layer FromString(std::string_view Text);

  // Named layers.
  static constexpr TV7_Layer NoLayer() { return TV7_Layer(0); }
  static constexpr TV7_Layer TopLayer() { return TV7_Layer(1); }
  static constexpr TV7_Layer BottomLayer() { return TV7_Layer(32); }
  static constexpr TV7_Layer TopOverlay() { return TV7_Layer(33); }
  static constexpr TV7_Layer BottomOverlay() { return TV7_Layer(34); }
  static constexpr TV7_Layer TopPaste() { return TV7_Layer(35); }
  static constexpr TV7_Layer BottomPaste() { return TV7_Layer(36); }
  static constexpr TV7_Layer TopSolder() { return TV7_Layer(37); }
  static constexpr TV7_Layer BottomSolder() { return TV7_Layer(38); }
  static constexpr TV7_Layer DrillGuide() { return TV7_Layer(55); }
  static constexpr TV7_Layer KeepOutLayer() { return TV7_Layer(56); }
  static constexpr TV7_Layer DrillDrawing() { return TV7_Layer(73); }
  static constexpr TV7_Layer MultiLayer() { return TV7_Layer(74); }
  static constexpr TV7_Layer ConnectLayer() { return TV7_Layer(75); }
  static constexpr TV7_Layer BackGroundLayer() { return TV7_Layer(76); }
  static constexpr TV7_Layer DRCErrorLayer() { return TV7_Layer(77); }
  static constexpr TV7_Layer HighlightLayer() { return TV7_Layer(78); }
  static constexpr TV7_Layer GridColor1() { return TV7_Layer(79); }
  static constexpr TV7_Layer GridColor10() { return TV7_Layer(80); }
  static constexpr TV7_Layer PadHoleLayer() { return TV7_Layer(81); }
  static constexpr TV7_Layer ViaHoleLayer() { return TV7_Layer(82); }
  static constexpr TV7_Layer TopPadMaster() { return TV7_Layer(0x00010018); }
  static constexpr TV7_Layer BottomPadMaster() { return TV7_Layer(0x00010019); }
  static constexpr TV7_Layer DRCDetails() { return TV7_Layer(0x0001001A); }
  static constexpr TV7_Layer ElectricalLayers() { return TV7_Layer(0x01000000); }
  static constexpr TV7_Layer SignalLayers() { return TV7_Layer(0x01010000); }
  static constexpr TV7_Layer MidLayers() { return TV7_Layer(0x01020000); }
  static constexpr TV7_Layer InternalPlaneLayers() { return TV7_Layer(0x01040000); }
  static constexpr TV7_Layer MechanicalLayers() { return TV7_Layer(0x04000000); }
  static constexpr TV7_Layer AllLayers() { return TV7_Layer(0xFFFF0000); }
  static constexpr Integer MaxSignalLayerNumber = 65535;
  static constexpr Integer MaxInternalPlaneNumber = 65535;
  static constexpr Integer MaxMechanicalLayerNumber = 65535;
};

using TV7_PlotLayer = TV7_Layer;

}  // namespace qw
