/*
 * Converts PCB layers between identifiers, kinds, saved codes, plot layers and display names,
 * names other enumeration values, and finds the host's PCB and Specctra servers. The layer
 * factories pick a short legacy number where one exists and a tagged identifier otherwise; the
 * kind tests, Index and Partition hide that difference, and saving, naming and the conversion to
 * TV6_Layer build on them. Writing and parsing names share the same tables, so changing an entry
 * affects both directions. A layer number out of range raises ELayerException, while a table
 * lookup out of range gives an empty name.
 */
#include "design/PCB.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/SafeCall.h"
#include "base/Idl.h"
#include "host-contract/ClientServerInterface.h"

#include "runtime/Assert.h"
#include "base/StringList.h"
#include "runtime/Strings.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_PCB;

// Raised for layer numbers and saved codes that name no layer. FromString catches it, because a
// bad number in a name is an ordinary outcome there.
QW_CLASS_IMPL(ELayerException, "RT_PCB")

namespace {

// The tags fill the upper 16 bits of an identifier whose number has no legacy form, with the
// number below: signal layer 32 is 0x01010020 and mechanical layer 17 is 0x04000011.
constexpr Cardinal SignalTag = 0x0101;
constexpr Cardinal InternalPlaneTag = 0x0104;
constexpr Cardinal MechanicalTag = 0x0400;
constexpr Integer LegacyPlaneBase = 38;       // Internal Plane 1 is legacy number 39
constexpr Integer LegacyMechanicalBase = 56;  // Mechanical Layer 1 is legacy number 57

// Indexed by TLayerPartition, so the order must follow that enumeration. The three numbered kinds
// end in a space on purpose: ToString appends the number directly, and FromString uses the same
// text as the prefix before it.
constexpr std::array<std::string_view, 27> PartitionNames = {
    "No Layer",       "Top Layer",         "Mid Layer ",    "Bottom Layer",  "Internal Plane ", "Mechanical Layer ",
    "Top Overlay",    "Bottom Overlay",    "Top Paste",     "Bottom Paste",  "Top Solder Mask", "Bottom Solder Mask",
    "Drill Guide",    "Keep Out Layer",    "Drill Drawing", "Multi Layer",   "Connect Layer",   "BackGround",
    "DRC Errors",     "Highlight Layer",   "Grid Color 1",  "Grid Color 10", "Pad Hole Layer",  "Via Hole Layer",
    "Top Pad Master", "Bottom Pad Master", "DRC Details"};

struct TClassEntry {
  TV7_Layer Layer;
  std::string_view Name;
  // Bits 16 to 23 hold 0x80, which is the 128 that CreateFromInteger_ForSave switches on. These
  // codes end up in saved data, so changing one makes older values unreadable.
  Integer SaveCode;
};

// In the order in which names are tried when parsing.
constexpr std::array<TClassEntry, 6> LayerClasses = {{
    {TV7_Layer::MidLayers(), "Mid Layers", 0x800006},
    {TV7_Layer::AllLayers(), "All Layers", 0x800005},
    {TV7_Layer::SignalLayers(), "Signal Layers", 0x800004},
    {TV7_Layer::InternalPlaneLayers(), "Internal Plane Layers", 0x800003},
    {TV7_Layer::ElectricalLayers(), "Electrical Layers", 0x800001},
    {TV7_Layer::MechanicalLayers(), "Mechanical Layers", 0x800002},
}};

/// The display text of an enumeration value; empty outside the enumeration.
std::string_view EnumText(const idl::TEnumDesc& Enum, Integer Ordinal) {
  return Ordinal >= 0 && size_t(Ordinal) < Enum.Texts.size() ? Enum.Texts[size_t(Ordinal)] : std::string_view();
}

// Gives an empty view for a negative index or one past the table, so callers can pass unchecked
// numbers.
template <size_t N>
std::string_view Lookup(const std::array<std::string_view, N>& Table, Integer Index) {
  return Index >= 0 && size_t(Index) < N ? Table[size_t(Index)] : std::string_view();
}

// Being noreturn, it lets the factories end without a return value. The text names the factory and
// the number, as in "Creating MidLayer(0)".
[[noreturn]] void RaiseCreating(const char* Kind, Int64 N) {
  throw ELayerException(AnsiString("Creating ") + Kind + "(" + IntToStr(N) + ")");
}

// The partition of a legacy number that is neither signal, plane nor mechanical layer.
TLayerPartition LegacyPartition(Cardinal V) {
  // The six numbers 33 to 38 follow the partitions from Top Overlay to Bottom Solder Mask in
  // order: 34 is one past the first, hence Bottom Overlay. The ten numbers 73 to 82 run likewise
  // from Drill Drawing to Via Hole Layer.
  if (V >= 33 && V <= 38) return TLayerPartition(V - 33 + eV7_TopOverlay);
  if (V == 55) return eV7_DrillGuide;
  if (V == 56) return eV7_KeepOutLayer;
  if (V >= 73 && V <= 82) return TLayerPartition(V - 73 + eV7_DrillDrawing);
  return eV7_NoLayer;
}

}  // namespace

// The bottom layer is addressed by the highest signal number, not by 32, although its legacy
// identifier is 32. Number 32 is therefore an ordinary inner layer in tagged form.
TV7_Layer TV7_Layer::SignalLayer(Int64 N) {
  if (N == 1) return TopLayer();
  if (N >= 2 && N <= 31) return TV7_Layer(Cardinal(N));
  if (N == MaxSignalLayerNumber) return BottomLayer();
  // Number 0 would be the Signal Layers class identifier: it names no layer.
  if (N >= 32 && N < MaxSignalLayerNumber) return TV7_Layer((SignalTag << 16) + Cardinal(N));
  RaiseCreating("SignalLayer", N);
}

TV7_Layer TV7_Layer::MidLayer(Int64 N) {
  // Mid Layer 0 would be the top layer and Mid Layer -1 the Signal Layers class.
  if (N < 1 || N >= MaxSignalLayerNumber - 1) RaiseCreating("MidLayer", N);
  // Mid layers are counted from the one below the top, so they lie one behind the signal numbers:
  // Mid Layer 1 is signal layer 2, and Mid Layer 31 is signal layer 32, the first to need a tag.
  return SignalLayer(N + 1);
}

TV7_Layer TV7_Layer::InternalPlaneLayer(Int64 N) {
  // Planes 1 to 16 become legacy numbers 39 to 54; plane 17 is the first tagged one, 0x01040011.
  if (N >= 1 && N <= 16) return TV7_Layer(Cardinal(N + LegacyPlaneBase));
  if (N >= 17 && N <= MaxInternalPlaneNumber) return TV7_Layer((InternalPlaneTag << 16) + Cardinal(N));
  RaiseCreating("InternalPlaneLayer", N);
}

TV7_Layer TV7_Layer::MechanicalLayer(Int64 N) {
  if (N >= 1 && N <= 16) return TV7_Layer(Cardinal(N + LegacyMechanicalBase));
  if (N >= 17 && N <= MaxMechanicalLayerNumber) return TV7_Layer((MechanicalTag << 16) + Cardinal(N));
  RaiseCreating("MechanicalLayer", N);
}

// Numbers outside the legacy range become no layer instead of raising an error, unlike in the
// numbered factories.
TV7_Layer TV7_Layer::FromV6(Integer Layer) {
  return Layer >= 0 && Layer <= eV6_ViaHoleLayer ? TV7_Layer(Cardinal(Layer)) : NoLayer();
}

// For the numbered kinds the partition carries no number, so the result is the class of layers:
// eMidLayers gives the Mid Layers class, not a particular layer.
TV7_Layer TV7_Layer::FromPartition(Integer Partition) {
  switch (Partition) {
    case eV7_NoLayer: return NoLayer();
    case eV7_TopLayer: return TopLayer();
    case eMidLayers: return MidLayers();
    case eV7_BottomLayer: return BottomLayer();
    case eInternalPlaneLayers: return InternalPlaneLayers();
    case eMechanicalLayers: return MechanicalLayers();
    case eV7_DrillGuide: return DrillGuide();
    case eV7_KeepOutLayer: return KeepOutLayer();
    default: break;
  }
  // The inverse of LegacyPartition: Bottom Overlay is one past Top Overlay and becomes 34.
  if (Partition >= eV7_TopOverlay && Partition <= eV7_BottomSolder)
    return TV7_Layer(Cardinal(Partition - eV7_TopOverlay + 33));
  if (Partition >= eV7_DrillDrawing && Partition <= eV7_ViaHoleLayer)
    return TV7_Layer(Cardinal(Partition - eV7_DrillDrawing + 73));
  // The last three partitions have no legacy number. They keep the partition in the low byte,
  // where Partition() reads it back.
  if (Partition >= eV7_TopPadMasterPlot && Partition <= eV7_DRCDetailLayer)
    return TV7_Layer(0x00010000 + Cardinal(Partition));
  AssertFailure();
  return NoLayer();
}

bool TV7_Layer::IsSignalLayer() const {
  // Classes have to be ruled out first: the Signal Layers class carries the signal tag with number
  // 0 and would otherwise pass as a layer. The plane and mechanical tests keep the same order.
  if (IsLayerClass()) return false;
  if (Flags() != 0) return Flags() == SignalTag;
  Byte Low = Byte(ID);
  return IsLegacy() && Low >= 1 && Low <= 32;
}

bool TV7_Layer::IsInternalPlaneLayer() const {
  if (IsLayerClass()) return false;
  if (Flags() != 0) return Flags() == InternalPlaneTag;
  Byte Low = Byte(ID);
  return IsLegacy() && Low >= 39 && Low <= 54;
}

bool TV7_Layer::IsMechanicalLayer() const {
  if (IsLayerClass()) return false;
  if (Flags() != 0) return Flags() == MechanicalTag;
  Byte Low = Byte(ID);
  return IsLegacy() && Low >= 57 && Low <= 72;
}

// Both spellings of the bottom layer are accepted: legacy 32 and the tagged form with the highest
// signal number. SignalLayer itself does not build the second.
bool TV7_Layer::IsBottomLayer() const { return ID == 32 || ID == (SignalTag << 16) + Cardinal(MaxSignalLayerNumber); }

bool TV7_Layer::IsMidLayer() const { return IsSignalLayer() && !IsTopLayer() && !IsBottomLayer(); }

// Gives the number within the layer's kind, the one its factory takes. A mid layer reports its
// signal number, so Mid Layer 1 gives 2; unnumbered legacy layers give their partition.
Integer TV7_Layer::Index() const {
  if (!IsLegacy()) return N();
  if (IsMechanicalLayer()) return Integer(ID) - LegacyMechanicalBase;
  // The legacy bottom layer reports the highest signal number, not 32, which would be mistaken for
  // the inner layer of that number.
  if (IsSignalLayer()) return IsBottomLayer() ? MaxSignalLayerNumber : Integer(ID);
  if (IsInternalPlaneLayer()) return Integer(ID) - LegacyPlaneBase;
  return Partition();
}

TLayerPartition TV7_Layer::Partition() const {
  if (IsSignalLayer()) return IsTopLayer() ? eV7_TopLayer : IsBottomLayer() ? eV7_BottomLayer : eMidLayers;
  if (IsInternalPlaneLayer()) return eInternalPlaneLayers;
  if (IsMechanicalLayer()) return eMechanicalLayers;
  if (IsLegacy()) return LegacyPartition(ID);
  // Recognizes the pad master and DRC detail layers built by FromPartition, whose low byte is the
  // partition itself.
  if (Family() == 0 && Genus() != 0 && !IsLayerClass()) {
    Byte Low = Byte(ID);
    if (Low >= eV7_TopPadMasterPlot && Low <= eV7_DRCDetailLayer) return TLayerPartition(Low);
  }
  AssertFailure("Could not find layer partition ID=" + IntToStr(Int64(ID)));
  return eV7_NoLayer;
}

// Narrows a layer to its legacy number. Mid layers qualify with signal numbers 2 to 31, planes and
// mechanical layers with 1 to 16; anything beyond, such as mechanical layer 17, is reported
// through AssertFailure.
TV6_Layer TV7_Layer::Implicit(TV7_Layer Layer) {
  TLayerPartition P = Layer.Partition();
  Integer Index = Layer.Index();
  bool HasLegacyNumber;
  switch (P) {
    case eMidLayers: HasLegacyNumber = Index >= 2 && Index <= 31; break;
    case eInternalPlaneLayers:
    case eMechanicalLayers: HasLegacyNumber = Index >= 1 && Index <= 16; break;
    default: HasLegacyNumber = P < eV7_TopPadMasterPlot; break;
  }
  if (!HasLegacyNumber) AssertFailure("TV7_Layer.Implicit(" + Layer.ToString() + ")");
  switch (P) {
    case eV7_NoLayer: return eV6_NoLayer;
    case eV7_TopLayer: return eV6_TopLayer;
    // The limits here and below matter only if AssertFailure returns: a higher number then ends at
    // the last legacy number of its kind and does not run into the next kind's range.
    case eMidLayers: return TV6_Layer(std::min(Index, 31));
    case eV7_BottomLayer: return eV6_BottomLayer;
    case eInternalPlaneLayers: return TV6_Layer(std::min(Index + LegacyPlaneBase, 54));
    case eMechanicalLayers: return TV6_Layer(std::min(Index + LegacyMechanicalBase, 72));
    default: break;
  }
  // The partitions left here all have legacy identifiers, so FromPartition's ID can be used
  // directly as the old layer number.
  if (P < eV7_TopPadMasterPlot) return TV6_Layer(FromPartition(P).ID);
  AssertFailure();
  return eV6_NoLayer;
}

// Climbs one step in the class tree: Mid Layers lies under Signal Layers, which with Internal
// Plane Layers lies under Electrical Layers, and that with Mechanical Layers under All Layers. All
// Layers itself has no parent and gives NoLayer.
TV7_Layer TV7_Layer::ParentClass() const {
  if (IsLayerClass()) {
    if (*this == ElectricalLayers() || *this == MechanicalLayers()) return AllLayers();
    if (*this == MidLayers()) return SignalLayers();
    if (*this == SignalLayers() || *this == InternalPlaneLayers()) return ElectricalLayers();
    return NoLayer();
  }
  if (IsSignalLayer()) return IsTopLayer() || IsBottomLayer() ? SignalLayers() : MidLayers();
  if (IsInternalPlaneLayer()) return InternalPlaneLayers();
  if (IsMechanicalLayer()) return MechanicalLayers();
  // ID 0 needs its own test because LegacyPartition answers eV7_NoLayer for it, just as it does
  // for numbers that mean nothing.
  if (ID == 0 || (IsLegacy() && LegacyPartition(ID) != eV7_NoLayer)) return AllLayers();
  if (*this == TopPadMaster() || *this == BottomPadMaster() || *this == DRCDetails()) return AllLayers();
  return NoLayer();
}

// Stores the kind in bits 16 to 23 and the number below, independent of whether the identifier is
// legacy or tagged. Mechanical layer 3 has ID 59 but is saved as 0x01020003; Keep Out Layer,
// partition 13, becomes 0x0103000D.
Integer TV7_Layer::ToInteger_ForSave() const {
  Integer Code = 0;
  if (IsSignalLayer()) Code = Index();
  else if (IsInternalPlaneLayer()) Code = 0x10000 + Index();
  else if (IsMechanicalLayer()) Code = 0x20000 + Index();
  else if (IsLayerClass()) {
    auto It = std::find_if(LayerClasses.begin(), LayerClasses.end(),
                           [this](const TClassEntry& E) { return E.Layer == *this; });
    if (It != LayerClasses.end()) Code = It->SaveCode;
    else AssertFailure("ID = " + IntToStr(Int64(ID)));
  } else if (IsV6Form()) Code = 0x30000 + Partition();
  else AssertFailure("ID = " + IntToStr(Int64(ID)));
  // This bit marks the value as a saved layer code; the reader refuses a value without it.
  return Code | 0x01000000;
}

// Failures differ by place: a missing mark or a number out of its kind's range raises
// ELayerException, while an unknown kind or class code gives NoLayer. Callers that read stored
// data need to handle both.
TV7_Layer TV7_Layer::CreateFromInteger_ForSave(Integer Value) {
  if (!(Value & 0x01000000)) throw ELayerException("CreateFromInteger_ForSave(" + IntToStr(Value) + ")");
  Integer Low = Value & 0xFFFF;
  switch ((Value >> 16) & 0xFF) {
    case 0: return SignalLayer(Low);
    case 1: return InternalPlaneLayer(Low);
    case 2: return MechanicalLayer(Low);
    case 3:
      // Stored text may name a partition that does not exist: that is a bad value, not a broken
      // expectation of the program.
      if ((Low & 0xFF) > eV7_DRCDetailLayer)
        throw ELayerException("CreateFromInteger_ForSave(" + IntToStr(Value) + ")");
      return FromPartition(Low & 0xFF);
    case 128:
      for (const TClassEntry& E : LayerClasses)
        if (E.SaveCode == (Value & 0xFFFFFF)) return E.Layer;
      return NoLayer();
    default: return NoLayer();
  }
}

std::string_view PartitionName(TLayerPartition Partition) { return Lookup(PartitionNames, Partition); }

std::string_view LayerClassName(TV7_Layer LayerClass) {
  for (const TClassEntry& E : LayerClasses)
    if (E.Layer == LayerClass) return E.Name;
  return {};
}

// Callers may pass their own name sources; null picks the built-in tables. FromString reads the
// built-in names only, so text made with other names may not come back as the same layer.
AnsiString TV7_Layer::ToString(TPartitionNameProvider PartitionNames, TClassNameProvider ClassNames) const {
  if (!PartitionNames) PartitionNames = &PartitionName;
  if (!ClassNames) ClassNames = &LayerClassName;
  if (IsLayerClass()) {
    std::string_view Name = ClassNames(*this);
    // A class provider must know every class it is asked about, as an empty name counts as a
    // program error here.
    if (Name.empty()) AssertFailure();
    return AnsiString(Name);
  }
  if (IsMechanicalLayer()) return AnsiString(PartitionNames(eMechanicalLayers)) + IntToStr(Index());
  // Index() counts from the top layer, so one is taken off to get the mid layer's own number: ID 2
  // is written as "Mid Layer 1", which FromString turns back into ID 2.
  if (IsMidLayer()) return AnsiString(PartitionNames(eMidLayers)) + IntToStr(Index() - 1);
  if (IsInternalPlaneLayer()) return AnsiString(PartitionNames(eInternalPlaneLayers)) + IntToStr(Index());
  return AnsiString(PartitionNames(Partition()));
}

// Tries numbered names first, then the plain partitions, then the classes. Text that matches
// nothing gives NoLayer, the same result as the name "No Layer", so the caller cannot tell the two
// apart.
TV7_Layer TV7_Layer::FromString(std::string_view Text) {
  AnsiString Upper = UpperCase(Text);
  struct TNumbered {
    TLayerPartition Partition;
    TV7_Layer (*Create)(Int64);
  };
  static constexpr TNumbered Numbered[] = {
      {eMechanicalLayers, &MechanicalLayer}, {eMidLayers, &MidLayer}, {eInternalPlaneLayers, &InternalPlaneLayer}};
  for (const TNumbered& K : Numbered) {
    Integer N;
    if (TryGetIntAfterPrefix(Upper, PartitionName(K.Partition), N)) {
      // The number comes from outside text: one out of the kind's range names no layer.
      try {
        return K.Create(N);
      } catch (const ELayerException&) {
        return NoLayer();
      }
    }
  }
  for (Integer P = eV7_NoLayer; P <= eV7_DRCDetailLayer; ++P) {
    // Without a number these names stand for no single layer, and FromPartition would return a
    // whole class for them.
    if (P == eMidLayers || P == eInternalPlaneLayers || P == eMechanicalLayers) continue;
    if (StringsEqual(Text, PartitionName(TLayerPartition(P)))) return FromPartition(P);
  }
  for (const TClassEntry& E : LayerClasses)
    if (StringsEqual(Text, E.Name)) return E.Layer;
  return NoLayer();
}

AnsiString Layer2String(TV6_Layer Layer) { return TV7_Layer::FromV6(Layer).ToString(); }

// A recognized name can still lack a legacy number: "Top Pad Master" is parsed and then meets the
// assertion in Implicit.
TV6_Layer String2Layer(std::string_view Text) { return TV7_Layer::Implicit(TV7_Layer::FromString(Text)); }

// Layers 1 to 54 keep their numbers, and mechanical layers 57 to 72 move up by 17 to 74 to 89.
// Drill Guide and Drill Drawing each own a range of plot numbers and get the last of it, 72 and
// 107. Other layers give 0.
TV6_PlotLayer LayerTypeToPlot(TV6_Layer Layer) {
  Integer L = Layer;
  if (L >= 1 && L <= 54) return TV6_PlotLayer(L);
  if (L == 55) return TV6_PlotLayer(72);
  if (L == 56) return TV6_PlotLayer(73);
  if (L >= 57 && L <= 72) return TV6_PlotLayer(L + 17);
  if (L == 73) return TV6_PlotLayer(107);
  return TV6_PlotLayer(0);
}

// Whole plot ranges fold into one layer: 55 to 72 into Drill Guide and 90 to 107 into Drill
// Drawing. Layers 1 to 73 survive a trip to plot and back, but a plot number may not: 60 becomes
// layer 55, which becomes plot 72.
TV6_Layer PlotTypeToLayer(TV6_PlotLayer Plot) {
  Integer P = Plot;
  if (P >= 1 && P <= 54) return TV6_Layer(P);
  if (P >= 55 && P <= 72) return TV6_Layer(55);
  if (P == 73) return TV6_Layer(56);
  if (P >= 74 && P <= 89) return TV6_Layer(P - 17);
  if (P >= 90 && P <= 107) return TV6_Layer(73);
  return TV6_Layer(0);
}

std::string_view GetStateString_PcbObjectId(Integer ObjectId) { return EnumText(idl::Enum_TObjectId, ObjectId); }

AnsiString ObjectKindsToString(const TObjectSet& Kinds, bool Plural) {
  TStringList Names;
  for (TObjectId K : Kinds) {
    AnsiString Name(GetStateString_PcbObjectId(K));
    // Kinds without a name are left out. The test must also precede the plural rules, since back()
    // needs a non-empty string.
    if (Name.empty()) continue;
    if (Plural) {
      if (K == ePolyObject) Name = "Polygons";
      else if (Name.back() == 's') Name += "es";
      else if (Name.back() == 'y') Name.replace(Name.size() - 1, 1, "ies");
      else Name += 's';
    }
    Names.Add(Name);
  }
  // Sorted after the plurals are formed, so the order follows the final text and not the kinds'
  // numbers.
  Names.Sort();
  AnsiString Out;
  for (Integer I = 0; I < Names.Count(); ++I) Out += (I ? ", " : "") + Names[I];
  return Out;
}

// Replaces whatever the set held. Pieces that match no kind are ignored without an error, and
// plurals are not undone, so only the singular form of ObjectKindsToString is meant to be read
// back.
void StringToObjectKinds(std::string_view Value, TObjectSet& Kinds) {
  Kinds = {};
  TStringList Pieces;
  Pieces.SetCommaText(Value);
  Pieces.SetSorted(true);
  for (Integer K = eNoObject; K <= eBoardOutlineObject; ++K)
    if (Pieces.IndexOf(GetStateString_PcbObjectId(K)) >= 0) Kinds.Include(TObjectId(K));
}

namespace {

ComPtr<IServerModule> ServerModule(IClient* C, const char16_t* Name) {
  return OleCheck(&IClient::GetServerModuleByName, C, WideString(Name));
}

}  // namespace

ComPtr<IPCB_ServerInterface> PCBServer() {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  // The temporary module pointer lives until the end of this statement, which keeps the module
  // referenced while QueryPCB takes its own reference.
  return QueryPCB<IPCB_ServerInterface>(ServerModule(C.Get(), u"PCB").Get());
}

ComPtr<IPCB_SpecctraDSNFile> SpecctraIFServer() {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  ComPtr<IPCB_SpecctraDSNFile> Server = QueryPCB<IPCB_SpecctraDSNFile>(ServerModule(C.Get(), u"SpecctraIF").Get());
  // The server is started only when the first query found none, and the module is then looked up
  // again because the earlier answer predates the start. If StartServer reports false, the result
  // stays nil.
  if (!Server && OleCheck(&IClient::StartServer, C, WideString(u"SpecctraIF")))
    Server = QueryPCB<IPCB_SpecctraDSNFile>(ServerModule(C.Get(), u"SpecctraIF").Get());
  return Server;
}

std::string_view ExtendedHoleTypeName(Integer HoleType) { return EnumText(idl::Enum_TExtendedHoleType, HoleType); }

std::string_view ExtendedDrillTypeName(Integer DrillType) { return EnumText(idl::Enum_TExtendedDrillType, DrillType); }

std::string_view ModelTypeName(Integer ModelType) { return EnumText(idl::Enum_T3DModelType, ModelType); }

std::string_view ModelDisplayModeName(Integer Mode) { return EnumText(idl::Enum_TModelDisplayMode, Mode); }

std::string_view PCBMessageKindName(Integer Message) {
  // The position is the message number, so an entry inserted in the middle would shift the names
  // after it. Message 3 gives "End Modify", and 19 is already past the end and gives an empty
  // name.
  static constexpr std::array<std::string_view, 19> Names = {"Null",
                                                             "Begin Modify",
                                                             "Board Registration",
                                                             "End Modify",
                                                             "Cancel Modify",
                                                             "Create",
                                                             "Destroy",
                                                             "Process Start",
                                                             "Process End",
                                                             "Process Cancel",
                                                             "Yield To Robots",
                                                             "Cycle End",
                                                             "Cycle Start",
                                                             "System InValid",
                                                             "System Valid",
                                                             "View Update",
                                                             "Undo Register",
                                                             "Store Robot State",
                                                             "Recall Robot State"};
  return Lookup(Names, Message);
}

std::string_view ComponentFilterName(Integer Filter) {
  // Indexed from 0: filter 2 gives "Inside Board Components", and 4 or a negative value gives an
  // empty name.
  static constexpr std::array<std::string_view, 4> Names = {"Top Side Components", "Bottom Side Components",
                                                            "Inside Board Components", "Outside Board Components"};
  return Lookup(Names, Filter);
}

}  // namespace qw
