// The PCB editor's object model for scripts: the interfaces, records and constants of the PCB
// declaration files (their generated tables), the wrappers records cross in, the routines through
// which scripts reach the editor and the polygon call-back's event type.
#include <typeinfo>

#include "base/TypInfo.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "design/RT_PCB.bind.h"
#include "design/PCB.h"
#include "design/RT_PCB_Objects.bind.h"
#include "design/RT_PCB_Rules.bind.h"
#include "design/RT_PCB_Rules.idl.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_PCB;

const TDeclaredUnit* const cUnits[] = {&idl::Bind_RT_PCB, &idl::Bind_RT_PCB_Objects, &idl::Bind_RT_PCB_Rules};

// The layer identifier's overlapping views (its C++ type keeps them as functions).
const TRecordField cLayerFields[] = {
    FieldAt<TV7_Layer, 0, Cardinal>("ID", "Cardinal"),
    FieldAt<TV7_Layer, 0, Word>("Species", "Word"),
    FieldAt<TV7_Layer, 2, Byte>("Genus", "Byte"),
    FieldAt<TV7_Layer, 3, Byte>("Family", "Byte"),
    FieldAt<TV7_Layer, 0, Cardinal>("Ord", "Cardinal"),
    FieldAt<TV7_Layer, 0, Word>("N", "Word"),
    FieldAt<TV7_Layer, 2, Word>("Flags", "Word"),
    FieldAt<TV7_Layer, 0, TV6_Layer>("DEBUG_V6_LAYER", "TV6_Layer"),
    FieldAt<TV7_Layer, 1, Word>("DEBUG_V6_LAYER_VALID_IF_ZERO", "Word"),
};

/// The fields the declaration tables give the record of type R.
template <class R>
std::span<const TRecordField> DeclaredFields() {
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredRecord& Rec : U->Records)
      if (*Rec.Type == typeid(R)) return Rec.Fields;
  return {};
}

enum class TFields { Declared, None };

template <class R, const char* WrapperName, TFields Which = TFields::Declared>
void Record(const char* Name) {
  RegisterRecordWrapper<TRecordWrapper<R, WrapperName>>(Name, Which == TFields::None ? std::span<const TRecordField>()
                                                                                      : DeclaredFields<R>());
}

constexpr char cCoordLine[] = "__TCoordLine__Wrapper";
constexpr char cCoordPoint[] = "__TCoordPoint__Wrapper";
constexpr char cCoordPoint3D[] = "__TCoordPoint3D__Wrapper";
constexpr char cCoordRect[] = "__TCoordRect__Wrapper";
constexpr char cCoordRect3D[] = "__TCoordRect3D__Wrapper";
constexpr char cDimensionReference[] = "__TDimensionReference__Wrapper";
constexpr char cMechanicalLayerPair[] = "__TMechanicalLayerPair__Wrapper";
constexpr char cPadCache[] = "__TPadCache__Wrapper";
constexpr char cPlotterPen[] = "__TPlotterPen__Wrapper";
constexpr char cPolySegment[] = "__TPolySegment__Wrapper";
constexpr char cSerialParameters[] = "__TSerialParameters__Wrapper";
constexpr char cStrokeRecord[] = "__TStrokeRecord__Wrapper";
constexpr char cV6_PadCache[] = "__TV6_PadCache__Wrapper";
constexpr char cV7_Layer[] = "__TV7_Layer__Wrapper";
constexpr char cV7_PadCache[] = "__TV7_PadCache__Wrapper";
constexpr char cV7_PlotLayer[] = "__TV7_PlotLayer__Wrapper";

/// The 16 record types, by name; a record an alias names (the version 7 pad cache, the plot
/// layer) has a wrapper class of its own over the same record.
void RegisterPCBRecords() {
  Record<TCoordLine, cCoordLine>("TCoordLine");
  Record<TCoordPoint, cCoordPoint>("TCoordPoint");
  Record<TCoordPoint3D, cCoordPoint3D>("TCoordPoint3D");
  Record<TCoordRect, cCoordRect>("TCoordRect");
  Record<TCoordRect3D, cCoordRect3D>("TCoordRect3D");
  Record<TDimensionReference, cDimensionReference>("TDimensionReference");
  // A layer pair is held and handed back, never read.
  Record<TMechanicalLayerPair, cMechanicalLayerPair, TFields::None>("TMechanicalLayerPair");
  Record<TPadCache, cPadCache>("TPadCache");
  Record<TPlotterPen, cPlotterPen>("TPlotterPen");
  Record<TPolySegment, cPolySegment>("TPolySegment");
  Record<TSerialParameters, cSerialParameters>("TSerialParameters");
  Record<TStrokeRecord, cStrokeRecord>("TStrokeRecord");
  Record<TV6_PadCache, cV6_PadCache>("TV6_PadCache");
  RegisterRecordWrapper<TRecordWrapper<TV7_Layer, cV7_Layer>>("TV7_Layer", cLayerFields);
  Record<TPadCache, cV7_PadCache>("TV7_PadCache");
  RegisterRecordWrapper<TRecordWrapper<TV7_Layer, cV7_PlotLayer>>("TV7_PlotLayer", cLayerFields);
}

template <class I>
Variant Answer(const ComPtr<I>& P) {
  Variant V;
  declared::Out(V, P);
  return V;
}

const TEntry cEntries[] = {
    Routine<+[] { return Answer(PCBServer()); }>("PCBServer", "function: IPCB_ServerInterface"),
    Routine<+[] { return Answer(SpecctraIFServer()); }>("SpecctraIFServer", "function: IPCB_SpecctraDSNFile"),
    Routine<+[](Integer N) { return AnsiString(GetStateString_PcbObjectId(N)); }>(
        "GetStateString_PcbObjectId", "function(N: TObjectId): ShortString"),
    Routine<+[](const Variant& Kinds, Boolean Plural) {
      return ObjectKindsToString(declared::In<TObjectSet>(Kinds), Plural);
    }>("ObjectKindsToString", "function(const ObjectKinds: TObjectSet; Plural: Boolean): string"),
    Routine<+[](const AnsiString& Value, Variant& Kinds) {
      TObjectSet Set;
      StringToObjectKinds(Value, Set);
      declared::Out(Kinds, Set);
    }>("StringToObjectKinds", "procedure(const Value: string; var ObjectKinds: TObjectSet)"),
};

const bind::TUnit cUnit{"RT_PCB_imp", cEntries};

const TMethodTypeInfo* TPlotPolygonProcType() {
  static const TMethodTypeInfo* Type = NewMethodTypeInfo("TPlotPolygonProc", "procedure(APoly: Pointer)");
  return Type;
}

bool Registered = false;

}  // namespace

std::span<const bind::TDeclaredUnit* const> RT_PCB_Declared() { return cUnits; }
const bind::TUnit& RT_PCB_imp() { return cUnit; }

void Initialize_RT_PCB_imp() {
  if (Registered) return;
  // Interface types first, so that every interface knows its parent; then records, routines and
  // methods; the constants; the properties last, as they find their accessors by name.
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredInterfaceType(*I.Desc);
  RegisterPCBRecords();
  RegisterUnit(cUnit);
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) {
      RegisterDeclaredMethods(I);
      // The layer utilities' iterator over a release's possible layers goes by two names.
      if (I.Desc == &idl::DescOf<IPCB_LayerUtils>())
        RegisterDeclaredMethodAlso(I, "LayerIterator_PossibleVelmontLayers", "LayerIterator_PossibleHarrowLayers");
    }
  RegisterEvent(TPlotPolygonProcType(), {tePointer});
  for (const TDeclaredUnit* U : cUnits) RegisterDeclaredConstants(*U);
  RegisterPCBConstants();
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredProperties(I);
  Registered = true;
}

void Finalize_RT_PCB_imp() { Registered = false; }

}  // namespace qw
