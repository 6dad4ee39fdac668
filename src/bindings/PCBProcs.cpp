// The PCB utility layer for scripts: the factories of the shared utility objects, unit and angle
// conversions, number and unit formatting, fonts, locale queries, fill corners and name
// conversions; the layer-set class with its members; the module's own layer interfaces (their
// generated table). Layer identifiers and rectangles cross as record wrappers: a nil wrapper skips
// the call, and a layer result is a new wrapper the script owns.
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "design/RT_PCBProcs.bind.h"
#include "design/PCBProcs.h"
#include "design/RT_PCB_Objects.idl.h"
#include "host-contract/Workspace.h"
#include "script-engine/bridge/Bridge.h"
#include "base/StringList.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_PCB;
using declared::ScriptRecord;

// Publishes PCB helper routines and layer-set members to the script engine through static tables,
// whose entries pair a C++ callable with a script name and a declaration text. Small adapters sit
// between the two: they turn script Variants into layer records, set interfaces, units or
// rectangles before the call, and Answer wraps typed results on the way back.
// Initialize_RT_PCBProcs_imp then feeds the generated interface descriptions and the two tables
// written here to the registry in a fixed, interleaved order. One flag makes a repeated
// initialization do nothing until finalization clears it.
const TDeclaredUnit* const cUnits[] = {&idl::Bind_RT_PCBProcs};

// Gives lambdas that produce interfaces, layers or sets one common return type. The type T selects
// the conversion in declared::Out, so a new kind of result needs support there and not here.
template <class T>
Variant Answer(const T& Value) {
  Variant V;
  declared::Out(V, Value);
  return V;
}

/// A layer set a script passes; nil for nil (or an empty argument).
ComPtr<IPCB_LayerSet> LayerSetOf(const Variant& V) {
  // Both forms of "no value" are caught before the conversion, so ScriptInterface is asked only
  // about a Variant that holds something. Callers pass the result on with Get() inside one
  // expression; the temporary ComPtr lives until that expression ends, which keeps the raw pointer
  // valid for the whole call.
  if (VarIsEmpty(V) || VarIsNull(V)) return nullptr;
  return ScriptInterface<IPCB_LayerSet>(V);
}

/// A set member's answer for a nil layer: nil, with nothing called.
template <class F>
Variant SetOrNil(const Variant& L, F&& Call) {
  // A null pointer here means the Variant carries no layer record. Call then never runs, and the
  // script gets Null, not an empty Variant. Call receives the record by reference, without a copy
  // made here.
  const TV7_Layer* Layer = ScriptRecord<TV7_Layer>(L);
  return Layer ? Answer(Call(*Layer)) : Null();
}

/// The layer a script's wrapper holds; nil skips the call (the result stays empty).
const TV7_Layer& LayerOf(const Variant& V) {
  // The result refers to the record that ScriptRecord found and not to a copy, so use it within
  // the call that received V and do not store it.
  const TV7_Layer* L = ScriptRecord<TV7_Layer>(V);
  // Throwing leaves the calling lambda before its routine runs. Callers such as LayerPairsEqual
  // and Contains return a Boolean, which has no value of its own for "no layer", so they cannot
  // use the Null answer that SetOrNil gives.
  if (!L) throw ENoRecord("");
  return *L;
}

// Kind-5 adapters: the engine passes the arguments it was given; the trailing ones default.
Variant IsUniformOf(TCustomLayerHash* Hash, const Variant& Set) {
  // Set is a Variant so that it may be left out: an empty one becomes a null set pointer, and
  // IsUniform is still called with it.
  return Variant(IsUniform(Hash, LayerSetOf(Set).Get()));
}
// DecDigits stays a Variant because a script may omit this last argument. Area and U must be given
// and arrive already converted.
Variant SqrCoordToUnitStringOf(double Area, RT_PCB::TUnit U, const Variant& DecDigits) {
  // The digit count is read as a 64-bit number and then narrowed to Cardinal, so 0 to 4294967295
  // pass unchanged. The resulting text is converted from UTF-8 to wide characters before it goes
  // into the Variant.
  return Variant(Utf8ToWide(SqrCoordToUnitString(Area, U, Cardinal(DecDigits.AsInt64()))));
}

/// A layer table's visitor called by a script: the pointer-sized values as 64-bit numbers.
template <void (*Visit)(NativeInt&, THashTableBase::TKey, THashTableBase::TValue&, bool&)>
void HashVisit(Variant& AInfo, const Variant& AKey, Variant& AData, Variant& AContinue) {
  // The visitor takes Info and Data by reference to native types, which cannot bind to a Variant,
  // so it works on local copies.
  NativeInt Info = NativeInt(AInfo.AsInt64());
  auto Data = THashTableBase::TValue(AData.AsInt64());
  // The script's incoming AContinue is not read. The flag starts as false, so a visitor that
  // leaves it alone reports false.
  bool Continue = false;
  Visit(Info, THashTableBase::TKey(AKey.AsInt64()), Data, Continue);
  // The running value goes back only after the visit, so a script can pass the same variable to
  // the next call and carry its result from entry to entry.
  AInfo = Variant(Int64(Info));
  AContinue = Variant(Continue);
}

/// The user's navigation zoom precision; full when no workspace is there to ask.
Integer NavigationZoomPrecision() {
  // W holds a reference across both the test and the query. FindZoomRect's entry asks for this
  // value only once it has all three rectangles, so a skipped call does not touch the workspace.
  ComPtr<RT_Workspace::IWorkspace> W = GetWorkspace();
  return W ? OleCheck(&RT_Workspace::IWorkspace::DM_NavigationZoomPrecision, W) : 100;
}

// The callable is a template argument, so it must be known at compile time: that is why the
// lambdas capture nothing and are turned into function pointers with a leading plus. The
// declaration text is written by hand beside it. When a parameter is added, removed or reordered,
// change both the C++ signature and the text.
const TEntry cRoutines[] = {
    Routine<+[] { return Answer(PCBFactory()); }>("PCBFactory", "function: IPCB_Factory"),
    Routine<+[] { return Answer(LayerSetUtils()); }>("LayerSetUtils", "function: IPCB_LayerSetUtils"),
    Routine<+[] { return Answer(LayerSet()); }>("LayerSet", "function: IPCB_LayerSetUtils"),
    Routine<+[] { return Answer(ILayer()); }>("ILayer", "function: IPCB_LayerUtils"),
    Routine<+[] { return Answer(LayerUtils()); }>("LayerUtils", "function: IPCB_LayerUtils"),
    Routine<+[](const Variant& L1A, const Variant& L1B, const Variant& L2A, const Variant& L2B) {
      // All four layers are resolved before LayerPairsEqual is entered, so a single nil among them
      // is enough to skip the comparison. The first two arguments form one pair and the last two
      // the other.
      return LayerPairsEqual(LayerOf(L1A), LayerOf(L1B), LayerOf(L2A), LayerOf(L2B));
    }>("LayerPairsEqual",
       "function(const L1A: IDispatch; const L1B: IDispatch; const L2A: IDispatch; const L2B: IDispatch): Boolean"),
    Routine<&HashVisit<&MinNonZeroInteger>>(
        "MinNonZeroInteger", "procedure(var AInfo: Pointer; AKey: Pointer; var AData: Pointer; out AContinue: Boolean)"),
    Routine<&HashVisit<&MaxNonZeroInteger>>(
        "MaxNonZeroInteger", "procedure(var AInfo: Pointer; AKey: Pointer; var AData: Pointer; out AContinue: Boolean)"),
    RoutineByCount<&IsUniformOf, 0>("IsUniform", "function(LayerHash: TCustomLayerHash; ALayerSet: IPCB_LayerSet): Boolean"),
    Routine<+[](const Variant& Board, TLayerToLayer* MirrorArray) {
      // A missing map raises an error with a message, unlike a nil layer, which quietly skips its
      // call. The test comes first, so the board is not even converted when there is nowhere to
      // put the result.
      if (!MirrorArray) throw EScriptError("GetMirrorLayers needs a layer map");
      GetMirrorLayers(ScriptInterface<IPCB_Board>(Board).Get(), MirrorArray);
    }>("GetMirrorLayers", "procedure(Board: IPCB_Board; MirrorArray: TLayerToLayer)"),
    Routine<&RealToMils>("RealToMils", "function(C: Double): Double"),
    Routine<&RealToMMs>("RealToMMs", "function(C: Double): Double"),
    Routine<&CoordToMils>("CoordToMils", "function(C: Integer): Double"),
    Routine<&CoordToMMs>("CoordToMMs", "function(C: Integer): Double"),
    Routine<&CoordToMMs_FullPrecision>("CoordToMMs_FullPrecision", "function(C: Integer): Double"),
    Routine<&MilsToCoord>("MilsToCoord", "function(M: Double): Integer"),
    Routine<&MMsToCoord>("MMsToCoord", "function(M: Double): Integer"),
    Routine<&MilsToRealCoord>("MilsToRealCoord", "function(M: Double): Double"),
    Routine<&MMsToRealCoord>("MMsToRealCoord", "function(M: Double): Double"),
    RoutineByCount<&SqrCoordToUnitStringOf, 0>("SqrCoordToUnitString",
                                                "function(Area: Extended; U: TUnit; DecDigits: Cardinal): string"),
    Routine<&UnitStrToSqrCoords>("UnitStrToSqrCoords", "function(S: string; U: TUnit): Extended"),
    Routine<&MetricString>("MetricString", "function(var S: string; DefaultUnits: TUnit): Boolean"),
    Routine<&ImperialString>("ImperialString", "function(var S: string; DefaultUnits: TUnit): Boolean"),
    Routine<+[](std::string_view S, Integer& C, Variant& U) {
      // U works in both directions: the script's current unit seeds the local, and
      // StringToCoordUnit may replace it. The detour through a local is needed because the enum
      // reference cannot bind to a Variant, while C binds directly.
      RT_PCB::TUnit Unit = declared::In<RT_PCB::TUnit>(U);
      StringToCoordUnit(S, C, Unit);
      // Without this step the script would get the new number in C but keep its old unit, and the
      // two belong together.
      declared::Out(U, Unit);
    }>("StringToCoordUnit", "procedure(S: ShortString; var C: Integer; var U: TUnit)"),
    Routine<+[](std::string_view S, double& R, Variant& U) {
      // The same round trip for the unit as in StringToCoordUnit; here the number is a double, so
      // R is not limited to whole coordinates.
      RT_PCB::TUnit Unit = declared::In<RT_PCB::TUnit>(U);
      StringToRealUnit(S, R, Unit);
      declared::Out(U, Unit);
    }>("StringToRealUnit", "procedure(S: ShortString; var R: Double; var U: TUnit)"),
    Routine<&CoordUnitToString>("CoordUnitToString", "function(C: Integer; U: TUnit): ShortString"),
    Routine<&RealUnitToString>("RealUnitToString", "function(R: Double; U: TUnit): ShortString"),
    Routine<&RealUnitToStringExtraDigits>("RealUnitToStringExtraDigits",
                                          "function(R: Double; U: TUnit; ExtraDigits: Integer): ShortString"),
    Routine<&Degrees2Radians>("Degrees2Radians", "function(Angle: Double): Double"),
    Routine<&AngleToFormattedString>(
        "AngleToFormattedString",
        "function(TextValue: Double; TextFormat: ShortString; TextDimensionUnit: TDimensionUnit; TextPrecision: "
        "Integer; TextPrefix: ShortString; TextSuffix: ShortString; UseTTFonts: Boolean): ShortString"),
    Routine<&DistanceToFormattedString>(
        "DistanceToFormattedString",
        "function(TextValue: Double; TextFormat: ShortString; TextDimensionUnit: TDimensionUnit; TextPrecision: "
        "Integer; TextPrefix: ShortString; TextSuffix: ShortString; DisplayUnit: TUnit; DimensionKind: "
        "TDimensionKind; UseTTFonts: Boolean): ShortString"),
    Routine<&Layer2String>("Layer2String", "function(Layer: TV6_Layer): ShortString"),
    Routine<&String2Layer>("String2Layer", "function(Layer: ShortString): TV6_Layer"),
    // The device context only names the screen: the fonts are the font provider's.
    Routine<+[](const Variant&, std::u16string_view Name, const Variant& Items) {
      // The script's first argument is left unnamed and unread, and a null device context goes in
      // its place. It stays in the parameter list so that the declared three-argument form still
      // matches.
      EnumFontsW(HDC(), Name, ScriptInterface<IPCB_WideStrings>(Items).Get());
    }>("EnumFontsW", "procedure(DC: HDC; const AFontName: WideString; const Items: IPCB_WideStrings)"),
    Routine<+[](const Variant&, std::u16string_view Name, TStrings* Items) { EnumFontsA(HDC(), Name, Items); }>(
        "EnumFontsA", "procedure(DC: HDC; const AFontName: WideString; Items: TStrings)"),
    Routine<+[](const Variant& Items) {
      // The list is an interface and has to be unwrapped from its Variant. LoadFontNamesA needs no
      // such lambda, since its TStrings argument binds as a plain object pointer.
      return LoadFontNamesW(ScriptInterface<IPCB_WideStrings>(Items).Get());
    }>("LoadFontNamesW", "function(const Items: IPCB_WideStrings): Integer"),
    Routine<&LoadFontNamesA>("LoadFontNamesA", "function(Items: TStrings): Integer"),
    Routine<&GetLocalizedFontName>("GetLocalizedFontName", "function(const FontName: WideString): WideString"),
    Routine<&StringToWideString>("StringToWideString", "function(const Str: string): WideString"),
    Routine<&GetLocaleData>("GetLocaleData", "function(AID: Cardinal; AFlag: Cardinal): string"),
    Routine<&IsLocaleLanguageJapanese>("IsLocaleLanguageJapanese", "function: Boolean"),
    Routine<&IsLocaleLanguageEnglish>("IsLocaleLanguageEnglish", "function: Boolean"),
    Routine<&IsLocaleLanguageAsian>("IsLocaleLanguageAsian", "function: Boolean"),
    Routine<&NormalizeAngle>("NormalizeAngle", "procedure(var Angle: Double)"),
    Routine<&RotateCoordsAroundXY>("RotateCoordsAroundXY",
                                   "procedure(var x: Integer; var y: Integer; Xr: Integer; Yr: Integer; Angle: Double)"),
    // A fill is named by its address; the PCB server answers for it, so a number that names no
    // object of the server reads as no fill.
    Routine<+[](const Variant& P, Integer E) { return GetFillBLX(declared::ScriptAddress(P), E); }>(
        "GetFillBLX", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillBLY(declared::ScriptAddress(P), E); }>(
        "GetFillBLY", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillTLX(declared::ScriptAddress(P), E); }>(
        "GetFillTLX", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillTLY(declared::ScriptAddress(P), E); }>(
        "GetFillTLY", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillTRX(declared::ScriptAddress(P), E); }>(
        "GetFillTRX", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillTRY(declared::ScriptAddress(P), E); }>(
        "GetFillTRY", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillBRX(declared::ScriptAddress(P), E); }>(
        "GetFillBRX", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<+[](const Variant& P, Integer E) { return GetFillBRY(declared::ScriptAddress(P), E); }>(
        "GetFillBRY", "function(P: Pointer; ExpandBy: Integer): Integer"),
    Routine<&ConvertEncodedText2WideString>("ConvertEncodedText2WideString",
                                            "function(const EncodedText: string): WideString"),
    Routine<&ConvertWideString2EncodedText>("ConvertWideString2EncodedText",
                                            "function(const WString: WideString): string"),
    Routine<+[](const Variant& Wide, TStringList* Ansi) {
      // The two lists cross differently: the wide one is an interface held by the temporary ComPtr
      // during the copy, the other is an object pointer used as it comes.
      return StringListCopy(ScriptInterface<IPCB_WideStrings>(Wide).Get(), Ansi);
    }>("StringListCopy", "function(const AWideStringList: IPCB_WideStrings; AAnsiStringList: TStringList): Boolean"),
    Routine<&CoordsEqual>("CoordsEqual", "function(c1: Double; c2: Double): Boolean"),
    Routine<+[](const Variant& Far, const Variant& Close, const Variant& Zoom) {
      // Each lookup runs only if the one before it found a record, so a non-null Z proves that F
      // and C are set too. With any nil rectangle the procedure returns without an error and
      // changes nothing.
      const TCoordRect* F = ScriptRecord<TCoordRect>(Far);
      const TCoordRect* C = F ? ScriptRecord<TCoordRect>(Close) : nullptr;
      // This pointer is not const because FindZoomRect writes its result through it. The script
      // reads the outcome from the ZoomRect wrapper it passed in, as the routine itself returns
      // nothing.
      TCoordRect* Z = C ? ScriptRecord<TCoordRect>(Zoom) : nullptr;
      if (Z) FindZoomRect(*F, *C, *Z, NavigationZoomPrecision());
    }>("FindZoomRect", "procedure(const FarRect: IDispatch; const CloseRect: IDispatch; const ZoomRect: IDispatch)"),
    Routine<&GetIniFileName>("GetIniFileName", "function: string"),
    Routine<&LayerTypeToPlot>("LayerTypeToPlot", "function(L: TV6_Layer): TV6_PlotLayer"),
    Routine<&PlotTypeToLayer>("PlotTypeToLayer", "function(L: TV6_PlotLayer): TV6_Layer"),
    Routine<+[](const Variant& Board) { return Board_IsEmbeddedArray(declared::ScriptAddress(Board)); }>(
        "Board_IsEmbeddedArray", "function(ABoard: Pointer): Boolean"),
    Routine<&GetStringFromRealEx>("GetStringFromRealEx", "function(N: Double): string"),
    Routine<&ShapeToString>("ShapeToString", "function(S: TShape): ShortString"),
    Routine<&StringToShape>("StringToShape", "function(S: ShortString): TShape"),
    Routine<&UnitToString>("UnitToString", "function(U: TUnit): ShortString"),
    Routine<&StringToUnit>("StringToUnit", "function(S: ShortString): TUnit"),
    Routine<&DisplayModeToName>("DisplayModeToName", "function(DisplayMode: TModelDisplayMode): ShortString"),
};

using TSet = TPCB_LayerSetBase;

/// A member of the layer set that answers a set (itself, or a new one for Replicate).
template <ComPtr<IPCB_LayerSet> (TSet::*F)()>
Variant SetResult(TSet* Self) {
  // F is fixed per instantiation, so each set method gets its own plain function that the table
  // can point to.
  return Answer((Self->*F)());
}

// Fits only members that take no arguments and answer a layer set. Members with arguments need
// their own lambda in the table, because their Variants must be unwrapped first.
template <ComPtr<IPCB_LayerSet> (TSet::*F)()>
constexpr TEntry SetMethod(const char* Name) {
  return Method<TSet, &SetResult<F>>(Name, "function: IPCB_LayerSet");
}

// The copy is made on the heap because the Variant carries an object pointer that has to outlive
// this function. A local TSetPartition would be destroyed on return and leave the script with a
// dangling pointer.
Variant ReplicatePartition(TSetPartition* Self) {
  auto* Copy = new TSetPartition(Self->Replicate());
  Variant V;
  invoke::ToScript(V, Copy);
  HandOver(Copy);
  return V;
}

// Kept apart from cRoutines because the two tables are registered at different steps. Instance
// methods receive the object as their first parameter; class methods receive a metaclass instead,
// which the three set operations ignore. Replicate appears twice, once per class, and the class
// argument of the entry tells them apart.
const TEntry cMembers[] = {
    Method<TSet, &TSet::IsAllLayers>("IsAllLayers", "function: Boolean"),
    Method<TSet, &TSet::IsEmpty>("IsEmpty", "function: Boolean"),
    Method<TSet, &TSet::IsFinite>("IsFinite", "function: Boolean"),
    Method<TSet, +[](TSet* S, const Variant& Other) { return S->EqualTo(LayerSetOf(Other).Get()); }>(
        "EqualTo", "function(ALayerSet: IPCB_LayerSet): Boolean"),
    Method<TSet, +[](TSet* S, const Variant& L) {
      // S can be captured safely by value because SetOrNil runs the inner lambda before it returns
      // and does not keep it.
      return SetOrNil(L, [S](const TV7_Layer& Layer) { return S->Include_5(Layer); });
    }>("Include", "function(const L: IDispatch): IPCB_LayerSet"),
    Method<TSet, +[](TSet* S, const Variant& L) {
      // The pointer and the count 1 present the single record as an array of one element, so the
      // array form of the member can be used without building a container.
      return SetOrNil(L, [S](const TV7_Layer& Layer) { return S->IncludeA({&Layer, 1}); });
    }>("IncludeA", "function(const L: array of IDispatch): IPCB_LayerSet"),
    Method<TSet, +[](TSet* S, const Variant& Kinds) {
      // The argument is a set of partition kinds and not a layer, so there is no nil record to
      // test for. It travels as an integer bit mask: SetBits extracts it and FromInteger rebuilds
      // the typed set.
      return Answer(S->Exclude_11(TLayerPartitionSet::FromInteger(SetBits(Kinds))));
    }>("Exclude", "function(ALayerSet: TLayerPartitionSet): IPCB_LayerSet"),
    Method<TSet, +[](TSet* S, const Variant& L) {
      return SetOrNil(L, [S](const TV7_Layer& Layer) { return S->ExcludeA({&Layer, 1}); });
    }>("ExcludeA", "function(const L: array of IDispatch): IPCB_LayerSet"),
    Method<TSet, +[](TSet* S) { return Answer(S->LayerIterator()); }>("LayerIterator", "function: IPCB_LayerIterator"),
    SetMethod<&TSet::ExcludeAllLayers>("ExcludeAllLayers"),
    SetMethod<&TSet::ExcludeSignalLayers>("ExcludeSignalLayers"),
    SetMethod<&TSet::ExcludeMechanicalLayers>("ExcludeMechanicalLayers"),
    SetMethod<&TSet::ExcludeInternalPlaneLayers>("ExcludeInternalPlaneLayers"),
    SetMethod<&TSet::IncludeSignalLayers>("IncludeSignalLayers"),
    SetMethod<&TSet::IncludeMechanicalLayers>("IncludeMechanicalLayers"),
    SetMethod<&TSet::IncludeInternalPlaneLayers>("IncludeInternalPlaneLayers"),
    SetMethod<&TSet::IncludeAllLayers>("IncludeAllLayers"),
    SetMethod<&TSet::IncludeStandardLayers>("IncludeStandardLayers"),
    SetMethod<&TSet::IncludeMiscLayers>("IncludeMiscLayers"),
    ClassMethod<TSet, +[](const TMetaClass*, const Variant& A) { return Answer(TSet::Complement(LayerSetOf(A).Get())); }>(
        "Complement", "function(SetA: IPCB_LayerSet): IPCB_LayerSet"),
    ClassMethod<TSet, +[](const TMetaClass*, const Variant& A, const Variant& B) {
      // A nil operand reaches Union as a null pointer and is not filtered out here. Both temporary
      // references last until Answer has wrapped the result.
      return Answer(TSet::Union(LayerSetOf(A).Get(), LayerSetOf(B).Get()));
    }>("Union", "function(SetA: IPCB_LayerSet; SetB: IPCB_LayerSet): IPCB_LayerSet"),
    ClassMethod<TSet, +[](const TMetaClass*, const Variant& A, const Variant& B) {
      return Answer(TSet::Intersection(LayerSetOf(A).Get(), LayerSetOf(B).Get()));
    }>("Intersection", "function(SetA: IPCB_LayerSet; SetB: IPCB_LayerSet): IPCB_LayerSet"),
    SetMethod<&TSet::Replicate>("Replicate"),
    Method<TSet, &TSet::ContainsInternalPlaneLayers>("ContainsInternalPlaneLayers", "function: Boolean"),
    Method<TSet, &TSet::SerializeToString>("SerializeToString", "function: string"),
    Method<TSet, +[](TSet* S, const Variant& L) { return S->Contains(LayerOf(L)); }>(
        "Contains", "function(const L: IDispatch): Boolean"),
    // Counted before it takes the layers: including them answers the set itself, whose reference
    // would otherwise be its first and last, and free it.
    HostConstructor<TSet, +[](const Variant& Layers) {
      // Set owns its reference for the whole body, so the value that Include_36 returns can be
      // dropped without ending the object's life.
      const ComPtr<IPCB_LayerSet> Set = TSet::New();
      Set->Include_36(declared::In<TV6_LayerSet>(Layers));
      // The Variant is filled before Set goes out of scope, so the object is never without a
      // holder between the two.
      return Answer(Set);
    }>("Create", "constructor(LayerSet: TV6_LayerSet)"),
    Method<TSet, +[](TSet* S) { return Answer(S->GetFirstLayer()); }>("GetFirstLayer", "function: IDispatch"),
    Method<TSet, &TSet::ToString>("ToString", "function: WideString"),
    Method<TSetPartition, &ReplicatePartition>("Replicate", "function: TSetPartition"),
    Class<EPCB_LayerSetException>(),
    Class<TLayerHash>(),
    Class<TSet>(),
    Class<TSetPartition>(),
    TypedConstant("IgnoreLayers", 0, varInteger),
    TypedConstant("TRUE_FAMILY_AWARE", 1, varBoolean),
};

// The bind:: prefix is required: RT_PCB has a TUnit as well, and with both namespaces opened above
// the bare name would be ambiguous.
const bind::TUnit cUnit{"RT_PCBProcs_imp", cRoutines};
// Carries the same unit name as cUnit, so members and routines appear to scripts as one unit
// although they are registered separately.
const bind::TUnit cMemberUnit{"RT_PCBProcs_imp", cMembers};

// Becomes true only after the last registration step. If a step throws, it stays false and the
// next initialization begins again from the first step.
bool Registered = false;

}  // namespace

// The tables have internal linkage, so these three accessors are the way to reach them from
// elsewhere. They expose static objects: the callers own nothing and must not free anything.
std::span<const bind::TDeclaredUnit* const> RT_PCBProcs_Declared() { return cUnits; }
const bind::TUnit& RT_PCBProcs_imp() { return cUnit; }
const bind::TUnit& RT_PCBProcs_Members() { return cMemberUnit; }

void Initialize_RT_PCBProcs_imp() {
  if (Registered) return;
  // The types of all declared interfaces are registered before any routine, method or property, so
  // an interface may refer to one that stands later in the table.
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredInterfaceType(*I.Desc);
  // Routines go in between the interface types and the interface methods. Keep this interleaving
  // when adding a step, since each later pass runs with the earlier ones complete.
  RegisterUnit(cUnit);
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredMethods(I);
  // The class members follow the generated methods and precede the generated properties, which is
  // why they form a unit of their own.
  RegisterUnit(cMemberUnit);
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredProperties(I);
  Registered = true;
}

// Only the flag is reset; the registry is not touched here. The next initialization then runs the
// full sequence again.
void Finalize_RT_PCBProcs_imp() { Registered = false; }

}  // namespace qw
