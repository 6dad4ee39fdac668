// The schematic editor's object model for scripts: the interfaces, records and enumerations of
// the schematic declarations (their generated table), the wrappers records cross in, the
// schematic runtime's routines, the exported-interrupts builder and the key event type.
#include <type_traits>
#include <typeinfo>

#include "base/TypInfo.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "design/RT_Sch.bind.h"
#include "host-contract/HostTypes.h"
#include "design/SchProcs.h"
#include "design/SchTexts.h"
#include "design/SchUnits.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_Sch;
using RT_Sch::TUnit;
using RT_Sch::TCoordRect;

// The initialisation walks this list four times, for interface types, methods, constants and
// properties. A further generated unit added here takes part in all four passes without a change
// there.
const TDeclaredUnit* const cUnits[] = {&idl::Bind_RT_Sch};

// A binary file record: the host's handle and buffer around the one field scripts read.
struct TBinaryFile {
  // A byte array fixes the size at exactly 1032 and adds no padding. The field table names just
  // the four bytes at offset 4; the rest is carried along unseen by scripts.
  Byte Bytes[1032];
};
// The template update options, packed: a one-byte scope, then a four-byte action.
struct TTemplateUpdateOptions {
  // Declared as a Byte followed by a Cardinal, the struct would normally be padded to 8 bytes with
  // the action at offset 4. The byte array keeps it at 5 bytes with the action at offset 1.
  Byte Bytes[5];
};

// The five wrapper names are constexpr arrays at namespace scope because they serve as template
// arguments of TRecordWrapper, and a string literal cannot be used there directly.
constexpr char cBinaryFile[] = "__TBinaryFile__Wrapper";
constexpr char cCoordRect[] = "__TCoordRect__Wrapper";
constexpr char cLocation[] = "__TLocation__Wrapper";
constexpr char cMyRect[] = "__TMyRect__Wrapper";
constexpr char cTemplateUpdateOptions[] = "__TTemplateUpdateOptions__Wrapper";

// Mode sits behind the first four bytes of the record. It is the one part of the 1032 bytes that a
// script can reach by name.
const TRecordField cBinaryFileFields[] = {FieldAt<TBinaryFile, 4, Integer>("Mode", "Integer")};
// Eight names cover four integers, since each corner coordinate has two names for the same offset.
// Storing 100 in x1 makes Left read 100 as well, and y2 is the same four bytes as Top. The order
// is Left, Bottom, Right, Top, which differs from TMyRect below, so offsets must not be copied
// from one table to the other.
const TRecordField cCoordRectFields[] = {
    FieldAt<TCoordRect, 0, Integer>("Left", "Integer"),  FieldAt<TCoordRect, 4, Integer>("Bottom", "Integer"),
    FieldAt<TCoordRect, 8, Integer>("Right", "Integer"), FieldAt<TCoordRect, 12, Integer>("Top", "Integer"),
    FieldAt<TCoordRect, 0, Integer>("x1", "Integer"),    FieldAt<TCoordRect, 4, Integer>("y1", "Integer"),
    FieldAt<TCoordRect, 8, Integer>("x2", "Integer"),    FieldAt<TCoordRect, 12, Integer>("y2", "Integer"),
};
// These offsets describe the same TLocation that WithLocation reads through its X and Y members,
// so table and struct have to change together.
const TRecordField cLocationFields[] = {FieldAt<TLocation, 0, Integer>("X", "Integer"),
                                        FieldAt<TLocation, 4, Integer>("Y", "Integer")};
// Width and Height have storage of their own at offsets 16 and 20 and are not worked out from the
// edges. A script that moves Right from 50 to 80 still reads the old Width until it sets that
// field too. The order here is Left, Right, Top, Bottom.
const TRecordField cMyRectFields[] = {
    FieldAt<TMyRect, 0, Integer>("Left", "Integer"),   FieldAt<TMyRect, 4, Integer>("Right", "Integer"),
    FieldAt<TMyRect, 8, Integer>("Top", "Integer"),    FieldAt<TMyRect, 12, Integer>("Bottom", "Integer"),
    FieldAt<TMyRect, 16, Integer>("Width", "Integer"), FieldAt<TMyRect, 20, Integer>("Height", "Integer"),
};
// Offset 1 for the four-byte action follows from the packed layout: the scope takes byte 0 and the
// action bytes 1 to 4, which uses up the five bytes of the struct.
const TRecordField cTemplateUpdateOptionsFields[] = {
    FieldAt<TTemplateUpdateOptions, 0, Byte>("DocumentScope", "TChosenDocumentScope"),
    FieldAt<TTemplateUpdateOptions, 1, Cardinal>("TemplateUpdateAction", "TTemplateUpdateAction"),
};

/// The five record types, by name, each a new zero-filled wrapper.
void RegisterSchRecords() {
  // A registration ties together three things that must belong to the same record: the C++ layout,
  // the wrapper's class name and the field table. The offsets in the table hold for that layout
  // alone, so a mismatched pair would make scripts read other bytes than the field name says.
  RegisterRecordWrapper<TRecordWrapper<TBinaryFile, cBinaryFile>>("TBinaryFile", cBinaryFileFields);
  RegisterRecordWrapper<TRecordWrapper<TCoordRect, cCoordRect>>("TCoordRect", cCoordRectFields);
  RegisterRecordWrapper<TRecordWrapper<TLocation, cLocation>>("TLocation", cLocationFields);
  RegisterRecordWrapper<TRecordWrapper<TMyRect, cMyRect>>("TMyRect", cMyRectFields);
  RegisterRecordWrapper<TRecordWrapper<TTemplateUpdateOptions, cTemplateUpdateOptions>>("TTemplateUpdateOptions",
                                                                                       cTemplateUpdateOptionsFields);
}

/// The location a script's wrapper holds; nothing for nil, which gives an empty text.
template <class F>
AnsiString WithLocation(const Variant& V, F Text) {
  // The script passes its wrapper object as a Variant, and ScriptRecord turns that into a pointer
  // to the record inside, or null for nil.
  const TLocation* L = declared::ScriptRecord<TLocation>(V);
  // Text is not called at all for nil, so the callables passed in can rely on having a location.
  if (!L) return AnsiString();
  // X and Y are copied into the schematic module's own location type. The text routine works on
  // that temporary, and the script's record stays as it was.
  return Text(sch::TSchLocation{L->X, L->Y});
}

// Scripts hand over a location as an IDispatch wrapper, while the sch routine takes a
// TSchLocation. This adapter and the two below bridge that gap, and the routine table binds them
// under the names of the sch routines.
AnsiString LocationText(const Variant& N) { return WithLocation(N, [](const sch::TSchLocation& L) { return sch::GetStateString_Location(L); }); }
// The unit is captured by value and added as the second argument, because WithLocation passes the
// location alone to its callable.
AnsiString LocationUnitText(const Variant& N, TUnit U) {
  return WithLocation(N, [U](const sch::TSchLocation& L) { return sch::GetStateString_LocationUnit(L, U); });
}
// Differs from LocationUnitText in the sch routine it calls and in its declared result, which is a
// string where the other is a ShortString.
AnsiString LocationDisplayText(const Variant& N, TUnit U) {
  return WithLocation(N, [U](const sch::TSchLocation& L) { return sch::GetDisplayStringFromLocation(L, U); });
}

// The ComPtr return type gives the binding an owning interface pointer as the result. The two
// terminal lookups below return theirs in the same way.
ComPtr<ISch_ServerInterface> Server() { return sch::SchServer(); }
// Bound together with NoOptions, so a script may call it with the port alone. By the time this
// function runs, AOptions has a value in either case.
ComPtr<ITamble_Port> TerminalPort(ITamble_Port* APort, TTambleFindPortOptions AOptions) {
  return sch::FindTerminalTamblePort(APort, AOptions);
}
// The component counterpart of TerminalPort: same arguments and the same default for the options,
// but it answers the component instead of the port.
ComPtr<ITamble_Component> TerminalComponent(ITamble_Port* APort, TTambleFindPortOptions AOptions) {
  return sch::FindTerminalTambleComponent(APort, AOptions);
}
/// The options left out are the empty set.
void NoOptions(std::span<Variant> Args, size_t Given) {
  // Given is the number of arguments the script wrote, while Args must already have room for both
  // parameters. A call with just the port has Given = 1, so Args[1] becomes 0, a set with no bits
  // on. With two arguments the script's own options are left alone.
  if (Given < 2) Args[1] = Variant(Integer(0));
}
// C is a reference so that the coordinate found in the text travels back into the script's var
// parameter. The Boolean is passed on from the sch routine unchanged.
bool StringToCoordUnitOf(std::string_view S, Integer& C, TUnit ADefaultUnit) {
  return sch::StringToCoordUnit(S, C, ADefaultUnit);
}

const TEntry cRoutines[] = {
    HostRoutine<&sch::GetStateString_ObjectId>("GetStateString_ObjectId", "function(N: TObjectId): ShortString"),
    HostRoutine<&sch::GetStateString_ObjectIdPlural>("GetStateString_ObjectIdPlural", "function(N: TObjectId): ShortString"),
    HostRoutine<&sch::GetStateString_HorizontalAlign>("GetStateString_HorizontalAlign", "function(N: THorizontalAlign): ShortString"),
    HostRoutine<&sch::GetStateString_IeeeSymbol>("GetStateString_IeeeSymbol", "function(N: TIeeeSymbol): ShortString"),
    HostRoutine<&sch::GetStateString_LeftRightSide>("GetStateString_LeftRightSide", "function(N: TLeftRightSide): ShortString"),
    HostRoutine<&sch::GetStateString_LineStyle>("GetStateString_LineStyle", "function(N: TLineStyle): ShortString"),
    HostRoutine<&sch::GetStateString_LineShape>("GetStateString_LineShape", "function(N: TLineShape): ShortString"),
    HostRoutine<&sch::GetStateString_PinElectrical>("GetStateString_PinElectrical", "function(N: TPinElectrical): ShortString"),
    HostRoutine<&sch::GetStateString_PortArrowStyle>("GetStateString_PortArrowStyle", "function(N: TPortArrowStyle): ShortString"),
    HostRoutine<&sch::GetStateString_PortIO>("GetStateString_PortIO", "function(N: TPortIO): ShortString"),
    HostRoutine<&sch::GetStateString_PowerObjectStyle>("GetStateString_PowerObjectStyle", "function(N: TPowerObjectStyle): ShortString"),
    HostRoutine<&sch::GetStateString_CrossSheetConnectorStyle>("GetStateString_CrossSheetConnectorStyle",
                                                              "function(N: TCrossSheetConnectorStyle): ShortString"),
    HostRoutine<&sch::GetStateString_RotationBy90>("GetStateString_RotationBy90", "function(N: TRotationBy90): ShortString"),
    HostRoutine<&sch::GetStateString_Justification>("GetStateString_Justification", "function(N: TTextJustification): ShortString"),
    HostRoutine<&sch::GetStateString_HorizontalJustification>("GetStateString_HorizontalJustification",
                                                             "function(N: TTextJustification): ShortString"),
    HostRoutine<&sch::GetStateString_VerticalJustification>("GetStateString_VerticalJustification",
                                                           "function(N: TTextJustification): ShortString"),
    HostRoutine<&sch::GetStateString_SheetStyle>("GetStateString_SheetStyle", "function(N: TSheetStyle): ShortString"),
    HostRoutine<&sch::GetStateString_SheetReferenceZoneStyle>("GetStateString_SheetReferenceZoneStyle",
                                                             "function(N: TSheetReferenceZoneStyle): ShortString"),
    HostRoutine<&sch::GetStateString_Size>("GetStateString_Size", "function(N: TSize): ShortString"),
    HostRoutine<&LocationText>("GetStateString_Location", "function(const N: IDispatch): ShortString"),
    HostRoutine<&LocationUnitText>("GetStateString_LocationUnit", "function(const N: IDispatch; U: TUnit): ShortString"),
    HostRoutine<&sch::GetStateString_DisplayMode>("GetStateString_DisplayMode", "function(N: Byte): ShortString"),
    HostRoutine<&sch::StringToSize>("StringToSize", "function(const Value: string): TSize"),
    HostRoutine<&sch::StringToLineStyle>("StringToLineStyle", "function(const Value: string): TLineStyle"),
    HostRoutine<&sch::StringToLineShape>("StringToLineShape", "function(const Value: string): TLineShape"),
    HostRoutine<&sch::GetArrowKindFromString>("GetArrowKindFromString",
                                              "function(const AString: string; ADefault: TArrowKind): TArrowKind"),
    HostRoutine<&sch::GetBusTextStyleFromString>("GetBusTextStyleFromString",
                                                 "function(const AString: string; ADefault: TBusTextStyle): TBusTextStyle"),
    HostRoutine<&sch::GetSheetSymbolTypeFromString>(
        "GetSheetSymbolTypeFromString", "function(const AString: string; ADefault: TSheetSymbolType): TSheetSymbolType"),
    HostRoutine<&sch::HitTestResultToCursor>("HitTestResultToCursor", "function(T: THitTestResult): TCursor"),
    HostRoutine<&sch::IsJustified_Left>("IsJustified_Left", "function(N: TTextJustification): Boolean"),
    HostRoutine<&sch::IsJustified_HCenter>("IsJustified_HCenter", "function(N: TTextJustification): Boolean"),
    HostRoutine<&sch::IsJustified_Right>("IsJustified_Right", "function(N: TTextJustification): Boolean"),
    HostRoutine<&sch::IsJustified_Bottom>("IsJustified_Bottom", "function(N: TTextJustification): Boolean"),
    HostRoutine<&sch::IsJustified_VCenter>("IsJustified_VCenter", "function(N: TTextJustification): Boolean"),
    HostRoutine<&sch::IsJustified_Top>("IsJustified_Top", "function(N: TTextJustification): Boolean"),
    HostRoutine<&sch::GetOrdinalValueFromHorizontalJustification>("GetOrdinalValueFromHorizontalJustification",
                                                                  "procedure(J: TTextJustification; var I: Integer)"),
    HostRoutine<&sch::GetOrdinalValueFromVerticalJustification>("GetOrdinalValueFromVerticalJustification",
                                                                "procedure(J: TTextJustification; var I: Integer)"),
    HostRoutine<&sch::GetHorizontalJustificationFromOrdinalValue>("GetHorizontalJustificationFromOrdinalValue",
                                                                  "procedure(I: Integer; var J: TTextJustification)"),
    HostRoutine<&sch::GetVerticalJustificationFromOrdinalValue>("GetVerticalJustificationFromOrdinalValue",
                                                                "procedure(I: Integer; var J: TTextJustification)"),
    HostRoutine<&Server>("SchServer", "function: ISch_ServerInterface"),
    HostRoutine<&sch::GetState_AllImplementations>("GetState_AllImplementations",
                                                   "function(const ASchComponent: ISch_Component): TList"),
    HostRoutine<&sch::GetState_PinsForCurrentMode>("GetState_PinsForCurrentMode",
                                                   "function(const ASchComponent: ISch_Component): TList"),
    HostRoutine<&sch::GetState_AllPins>("GetState_AllPins", "function(const ASchComponent: ISch_Component): TList"),
    HostRoutine<&sch::GetState_AllComponents>("GetState_AllComponents", "function(const ASchLib: ISch_Lib): TList"),
    HostRoutine<&sch::GetState_AllParameters>("GetState_AllParameters", "function(const ASchObject: ISch_BasicContainer): TList"),
    HostRoutine<&sch::FindAllObjectsByID>("FindAllObjectsByID",
                                          "procedure(const ASchObject: ISch_BasicContainer; ASchObjectID: TObjectId; AResult: TList)"),
    HostRoutine<&sch::FindAllObjectsByIDAndDepth>(
        "FindAllObjectsByIDAndDepth",
        "procedure(const ASchObject: ISch_BasicContainer; ASchObjectID: TObjectId; ADepth: TIterationDepth; AResult: TList)"),
    HostRoutine<&sch::FindPinByDesignator>("FindPinByDesignator",
                                           "function(const ASchComponent: ISch_Component; const APinDesignator: string): ISch_Pin"),
    HostRoutine<&sch::FindParameterByName>("FindParameterByName",
                                           "function(const ASchObject: ISch_BasicContainer; const AName: string): ISch_Parameter"),
    HostRoutine<&sch::GetDefaultSchSheetStyle>("GetDefaultSchSheetStyle", "function: TSheetStyle"),
    HostRoutine<&sch::GetWholeAndFractionalPart_Kelvo2004SP2_To_Kelvo2004SP1>(
        "GetWholeAndFractionalPart_Kelvo2004SP2_To_Kelvo2004SP1",
        "procedure(ACoord: Integer; var AWholePart: Integer; var AFractionalPart: Integer)"),
    HostRoutine<&sch::GetCoord_Kelvo2004SP1_To_Kelvo2004SP2>("GetCoord_Kelvo2004SP1_To_Kelvo2004SP2",
                                                             "function(AWholePart: Integer; AFractionalPart: Integer): Integer"),
    HostRoutine<&sch::CoordToMils>("CoordToMils", "function(C: Integer): Double"),
    HostRoutine<&sch::CoordToKelvos>("CoordToKelvos", "function(C: Integer): Double"),
    HostRoutine<&sch::CoordToInches>("CoordToInches", "function(C: Integer): Double"),
    HostRoutine<&sch::MilsToCoord>("MilsToCoord", "function(M: Double): Integer"),
    HostRoutine<&sch::KelvosToCoord>("KelvosToCoord", "function(M: Double): Integer"),
    HostRoutine<&sch::InchesToCoord>("InchesToCoord", "function(M: Double): Integer"),
    HostRoutine<&sch::CoordToMMs>("CoordToMMs", "function(C: Integer): Double"),
    HostRoutine<&sch::CoordToCMs>("CoordToCMs", "function(C: Integer): Double"),
    HostRoutine<&sch::CoordToMs>("CoordToMs", "function(C: Integer): Double"),
    HostRoutine<&sch::MMsToCoord>("MMsToCoord", "function(M: Double): Integer"),
    HostRoutine<&sch::CMsToCoord>("CMsToCoord", "function(M: Double): Integer"),
    HostRoutine<&sch::MsToCoord>("MsToCoord", "function(M: Double): Integer"),
    HostRoutine<&sch::MetricString>("MetricString", "function(var S: string; DefaultUnits: TUnit): Boolean"),
    HostRoutine<&sch::ImperialString>("ImperialString", "function(var S: string; DefaultUnits: TUnit): Boolean"),
    HostRoutine<&sch::ExtractValueAndUnitFromString>(
        "ExtractValueAndUnitFromString",
        "function(AInString: string; ADefaultUnit: TUnit; var AValue: string; var AUnit: TUnit): Boolean"),
    HostRoutine<&StringToCoordUnitOf>("StringToCoordUnit",
                                      "function(S: string; var C: Integer; ADefaultUnit: TUnit): Boolean"),
    HostRoutine<&sch::CoordUnitToString>("CoordUnitToString", "function(C: Integer; U: TUnit): string"),
    HostRoutine<&sch::CoordUnitToStringFixedDecimals>("CoordUnitToStringFixedDecimals",
                                                      "function(C: Integer; U: TUnit; AFixedDecimals: Integer): string"),
    HostRoutine<&sch::CoordUnitToStringNoUnit>("CoordUnitToStringNoUnit", "function(C: Integer; U: TUnit): string"),
    HostRoutine<&sch::CoordUnitToStringWithAccuracy>(
        "CoordUnitToStringWithAccuracy",
        "function(ACoord: Integer; AUnit: TUnit; ARounding: Integer; AFixedDecimals: Integer): string"),
    HostRoutine<&LocationDisplayText>("GetDisplayStringFromLocation",
                                      "function(const ALocation: IDispatch; AUnit: TUnit): string"),
    HostRoutine<&sch::GetCurrentDocumentUnit>("GetCurrentDocumentUnit", "function: TUnit"),
    HostRoutine<&sch::GetCurrentDocumentUnitSystem>("GetCurrentDocumentUnitSystem", "function: TUnitSystem"),
    HostRoutine<&sch::GetSchObjectOwnerDocumentUnit>("GetSchObjectOwnerDocumentUnit",
                                                     "function(const AObject: ISch_BasicContainer): TUnit"),
    HostRoutine<&sch::StringToObjectKinds>("StringToObjectKinds",
                                           "procedure(const Value: string; var ObjectKinds: TObjectSet)"),
    HostRoutine<&sch::ObjectKindsToString>("ObjectKindsToString",
                                           "function(const ObjectKinds: TObjectSet; Plural: Boolean): string"),
    HostRoutine<&sch::ConvertFileName_LumoraToKelvo2004>("ConvertFileName_LumoraToKelvo2004",
                                                         "function(const AOriginalName: string; const ADocKind: string): string"),
    HostRoutine<&sch::GetResolvedSheetFileName>("GetResolvedSheetFileName",
                                                "function(const AOriginalSFN: string; const AProject: IProject): string"),
    HostRoutine<&sch::ConvertSheetFileNameToFullPath_DeviceSheet>("ConvertSheetFileNameToFullPath_DeviceSheet",
                                                                  "function(const ASheetFileName: string): string"),
    HostRoutine<&sch::GetDeviceSheetFullPath_DesignItem>(
        "GetDeviceSheetFullPath_DesignItem",
        "function(const ADesignItemID: string; const ALibraryIdentifier: string; ALibIdentifierKind: TLibIdentifierKind): "
        "string"),
    HostRoutine<&sch::Sch_GetOwnerProject>("Sch_GetOwnerProject", "function(const AContainer: ISch_BasicContainer): IProject"),
    HostRoutine<&sch::AlignToGridIncrease>("AlignToGridIncrease", "function(AValue: Integer; AGridSize: Integer): Integer"),
    HostRoutine<&sch::AlignToGridClosest>("AlignToGridClosest", "function(AValue: Integer; AGridSize: Integer): Integer"),
    HostRoutine<&sch::AlignToGridDecrease>("AlignToGridDecrease", "function(AValue: Integer; AGridSize: Integer): Integer"),
    HostRoutine<&sch::DestroySchComponent>("DestroySchComponent", "procedure(var ASchComponent: ISch_Component)"),
    HostRoutine<&sch::DestroySchImplementation>("DestroySchImplementation",
                                                "procedure(var ASchImplementation: ISch_Implementation)"),
    HostRoutine<&sch::DestroySchParameter>("DestroySchParameter", "procedure(var ASchParameter: ISch_Parameter)"),
    HostRoutine<&sch::TamblePortTypeToString>("TamblePortTypeToString", "function(AValue: TTamblePortType): string"),
    HostRoutine<&sch::StringToTamblePortType>("StringToTamblePortType", "function(const AValue: string): TTamblePortType"),
    HostRoutine<&sch::TambleComponentKindToString>("TambleComponentKindToString",
                                                   "function(AValue: TTambleComponentKind): string"),
    HostRoutine<&sch::StringToTambleComponentKind>("StringToTambleComponentKind",
                                                   "function(const AValue: string): TTambleComponentKind"),
    HostRoutine<&sch::GetTamblePortKind>("GetTamblePortKind", "function(const APort: ITamble_Port): TTamblePortKind"),
    HostRoutine<&sch::TambleComponentInterfaceTypeToString>("TambleComponentInterfaceTypeToString",
                                                            "function(AValue: TTambleComponentInterfaceType): string"),
    HostRoutine<&sch::StringToTambleComponentInterfaceType>("StringToTambleComponentInterfaceType",
                                                            "function(const AValue: string): TTambleComponentInterfaceType"),
    HostRoutine<&sch::GetLinkedTamblePort>("GetLinkedTamblePort", "function(const APort: ITamble_Port): ITamble_Port"),
    HostRoutine<&TerminalPort, 1, &NoOptions>(
        "FindTerminalTamblePort", "function(const APort: ITamble_Port; AOptions: TTambleFindPortOptions): ITamble_Port"),
    HostRoutine<&TerminalComponent, 1, &NoOptions>(
        "FindTerminalTambleComponent",
        "function(const APort: ITamble_Port; AOptions: TTambleFindPortOptions): ITamble_Component"),
    HostRoutine<&sch::GetState_TamblePin_HarnessEntry>("GetState_TamblePin_HarnessEntry",
                                                       "function(const APin: ISch_Pin): string"),
    HostRoutine<&sch::SetState_TamblePin_HarnessEntry>("SetState_TamblePin_HarnessEntry",
                                                       "procedure(APin: ISch_Pin; const AHarnessEntryName: string)"),
    HostRoutine<&sch::GetTamblePinGroup_PortName>("GetTamblePinGroup_PortName",
                                                  "function(const APinGroup: ITamble_PinGroup): string"),
    HostRoutine<&sch::GetTamblePinGroup_HarnessType>("GetTamblePinGroup_HarnessType",
                                                     "function(const APinGroup: ITamble_PinGroup): string"),
};

/// The exported-interrupts builder as a script class: the module's builder inside an object.
class TTambleExportedInterruptsBuilder : public TObject {
  // The macro declares the class's type information and needs its counterpart, QW_CLASS_IMPL,
  // outside the class with the same name.
  QW_CLASS(TTambleExportedInterruptsBuilder, TObject)
public:
  // The encoded text goes straight to the inner builder, which does the decoding. The wrapper
  // keeps no state beyond that builder.
  explicit TTambleExportedInterruptsBuilder(std::string_view AEncodedString) : Builder(AEncodedString) {}
  // The sch:: prefix is required: inside this class the bare name means the wrapper itself, and a
  // class cannot contain a member of its own type. Because the builder is held by value, it lives
  // exactly as long as the script object around it.
  sch::TTambleExportedInterruptsBuilder Builder;
};

// The class is filed under "Rt_Schematic", while the tables that describe its members are
// registered under "Rt_Schematic_imp". The two names are separate settings, and changing one does
// not change the other.
QW_CLASS_IMPL(TTambleExportedInterruptsBuilder, "Rt_Schematic")

TObject* NewBuilder(const TMetaClass*, std::string_view AEncodedString) {
  // The metaclass is not consulted, so the result is a TTambleExportedInterruptsBuilder whichever
  // class the call came through. The new object passes to the caller, and nothing here keeps a
  // pointer to it.
  return new TTambleExportedInterruptsBuilder(AEncodedString);
}

using TB = TTambleExportedInterruptsBuilder;

// The methods belong to the inner builder, so the lambdas reach through B->Builder. A script
// creates the object from an encoded string, changes it through the indexed properties in the next
// table, and gets the new text from GetEncodedString or the masks from the GetMask methods.
const TEntry cBuilderEntries[] = {
    Class<TB>(),
    Constructor<TB, &NewBuilder>("Create", "constructor(const AEncodedString: string)"),
    Method<TB, +[](TB* B) { return B->Builder.GetEncodedString(); }>("GetEncodedString", "function: string"),
    Method<TB, +[](TB* B) { return B->Builder.GetMask_Control(); }>("GetMask_Control", "function: Cardinal"),
    Method<TB, +[](TB* B) { return B->Builder.GetMask_Kinds(); }>("GetMask_Kinds", "function: Cardinal"),
    Method<TB, +[](TB* B) { return B->Builder.GetMask_EdgeKinds(); }>("GetMask_EdgeKinds", "function: Cardinal"),
    Method<TB, +[](TB* B) { return B->Builder.GetMask_LevelKinds(); }>("GetMask_LevelKinds", "function: Cardinal"),
};

// The properties are indexed: the getter takes the index, the setter the index and then the value.
// Scripts handle the enumerations as Integer while the builder uses Cardinal, hence the casts both
// ways. The assignment InterruptKind[3] := 2 becomes SetInterruptKind(3, 2). Index and value go to
// the builder as given, with no range check here. The table is kept apart from the methods because
// properties are registered at the very end.
const TEntry cBuilderProperties[] = {
    Property<TB, +[](TB* B, Integer I) { return Integer(B->Builder.InterruptExportType(I)); },
             +[](TB* B, Integer I, Integer V) { B->Builder.SetInterruptExportType(I, Cardinal(V)); }>(
        "InterruptExportType", "TTambleInterruptExportType"),
    Property<TB, +[](TB* B, Integer I) { return Integer(B->Builder.InterruptKind(I)); },
             +[](TB* B, Integer I, Integer V) { B->Builder.SetInterruptKind(I, Cardinal(V)); }>("InterruptKind",
                                                                                             "TTambleInterruptKind"),
    Property<TB, +[](TB* B, Integer I) { return Integer(B->Builder.InterruptPolarity(I)); },
             +[](TB* B, Integer I, Integer V) { B->Builder.SetInterruptPolarity(I, Cardinal(V)); }>(
        "InterruptPolarity", "TTambleInterruptPolarity"),
};

// The editor also names a text property under an identity no interface of it declares: scripts
// find the property, with neither accessor.
struct TUndeclaredTextOwner {
  // The struct exists to carry this identity into the InterfaceProperty template. It has no
  // methods and is not meant to be instantiated.
  static constexpr GUID IID{0xE89447E8, 0x20A0, 0x4AFA, 0xA4, 0x13, 0xAD, 0xC1, 0x57, 0x56, 0x91, 0xF2};
};

// The accessors are given as text and looked up when the table is registered, so the entry
// compiles although TUndeclaredTextOwner declares neither of them.
const TEntry cUndeclaredProperties[] = {
    InterfaceProperty<TUndeclaredTextOwner>("Text", "WideString", "GetState_Text", "SetState_Text"),
};

// Four units share one name, so scripts see a single unit. They are split because the
// initialisation has to register their tables at different points: the routines early, the
// builder's class and methods after the interface methods, and the two property tables at the end.
const bind::TUnit cRoutineUnit{"Rt_Schematic_imp", cRoutines};
const bind::TUnit cBuilderUnit{"Rt_Schematic_imp", cBuilderEntries};
const bind::TUnit cBuilderPropertyUnit{"Rt_Schematic_imp", cBuilderProperties};
const bind::TUnit cUndeclaredPropertyUnit{"Rt_Schematic_imp", cUndeclaredProperties};

// The font managers' font handle: the host reads, and may change, the logical font that the
// script's font record holds. Nil answers 0 without asking the host; a record of another kind is
// refused, as the host would read and write a logical font's bytes past its end.
constexpr Integer cFontHandleSlot = 14;

// The argument may arrive as a reference to another Variant, so it is followed to the actual value
// first. The pointer returned leads into the script's own record and not to a copy, which is how
// the host's changes become visible to the script.
TLogFontA* ScriptLogFont(const Variant& V) { return declared::ScriptRecord<TLogFontA>(DerefVariant(V)); }

// ISch_FontManager answers the handle itself; ISch_FontManager2 a status, and the handle beside it.
template <class TManager>
HRESULT FontHandle(void* Intf, const TIntfMethodInfo&, std::span<Variant> Args, Variant& Result) {
  // The result is set before anything can leave the function. Both the nil font and a failing
  // status therefore give the script a defined 0.
  declared::Out(Result, Cardinal(0));
  // The argument positions follow the declaration text in RegisterFontHandles: 0 is the id, 1 the
  // font record and 2 the screen size.
  TLogFontA* Font = ScriptLogFont(Args[1]);
  // A nil font counts as success, so the script reads 0 and sees no error raised.
  if (!Font) return S_OK;
  // Intf arrives untyped, and the cast is right only if this instantiation is registered under the
  // IID of the same TManager. RegisterFontHandles has to keep the two in step.
  auto* Manager = static_cast<TManager*>(Intf);
  const Integer Id = DerefVariant(Args[0]).AsInteger(), ScreenSize = DerefVariant(Args[2]).AsInteger();
  Cardinal Handle = 0;
  HRESULT Status = S_OK;
  // The two interfaces have GetFontHandle methods of different shape, three arguments against
  // four. The constexpr test leaves the branch that does not fit TManager uninstantiated; an
  // ordinary if would have to compile both calls and could not.
  if constexpr (std::is_same_v<TManager, ISch_FontManager2>)
    Status = Manager->GetFontHandle(Id, Font, ScreenSize, &Handle);
  else Handle = Manager->GetFontHandle(Id, Font, ScreenSize);
  // An HRESULT reports success with any value that is not negative, so S_OK (0) and S_FALSE (1)
  // both deliver the handle. A failure such as E_FAIL is negative as a signed number and leaves
  // the 0 stored at the top.
  if (Status >= 0) declared::Out(Result, Handle);
  // For ISch_FontManager this is still the initial S_OK, since that interface has no status to
  // report. For ISch_FontManager2 it is the host's own answer.
  return Status;
}

void RegisterFontHandles() {
  // Being static, the description is created once and shared by both registrations, and it is
  // reused if the unit is initialised again after being finalised.
  static const TMethodTypeInfo* Type = NewMethodTypeInfo(
      "GetFontHandle", "function(AnId: Integer; const CurrentLogFont: IDispatch; ScreenSize: Integer): Cardinal");
  // Lists the three parameters in order, followed by the result, and must agree with the
  // declaration text above. The array is static because the type list refers to it through a span,
  // which owns nothing; a local array would be gone once this function returned.
  static const TTypeEntry Types[] = {TE<Integer>(), TypeInfoIInterface(), TE<Integer>(), TE<Cardinal>()};
  // The first manager returns the handle directly and is registered with the register convention.
  // Type, type list and slot number are the same as for the second manager; the IID, the handler
  // instantiation and the convention differ.
  RegisterSlotInterfaceMethod(ISch_FontManager::IID, "GetFontHandle", Type,
                              TTypeList{std::span<const TTypeEntry>(Types)}, cFontHandleSlot,
                              &FontHandle<ISch_FontManager>, nullptr, ccRegister);
  // Under the safecall convention a method returns an HRESULT and delivers its declared result
  // through an extra pointer. That is why a function declared as returning Cardinal is called with
  // &Handle in FontHandle.
  RegisterSlotInterfaceMethod(ISch_FontManager2::IID, "GetFontHandle", Type,
                              TTypeList{std::span<const TTypeEntry>(Types)}, cFontHandleSlot, &FontHandle<ISch_FontManager2>, nullptr,
                              ccSafeCall);
}

// Repeated calls return the same pointer, so the event type has one identity. The handler gets Key
// as a var parameter and can therefore change the key for the code that raised the event. The
// parameter list given to RegisterEvent, a single Word, has to match this text.
const TMethodTypeInfo* TPresskeyProcedureType() {
  static const TMethodTypeInfo* Type = NewMethodTypeInfo("TPresskeyProcedure", "procedure(var Key: Word)");
  return Type;
}

// Tells whether the registration below has run to its end. It is set after the last step, so a run
// broken off by an exception leaves it false, and the next call begins again from the first step.
bool Registered = false;

}  // namespace

// The span looks into a table with static lifetime, so callers may keep it. The same holds for the
// routine table returned by the next function.
std::span<const bind::TDeclaredUnit* const> Rt_Schematic_Declared() { return cUnits; }
// Covers the free routines alone. The builder's members and the properties are in tables of their
// own and are not part of this span.
std::span<const bind::TEntry> Rt_Schematic_Routines() { return cRoutines; }

// Makes the whole schematic object model known to scripts, in an order where later steps build on
// earlier ones. Moving a step means checking what it looks up: a property registered ahead of its
// getter and setter would not find them.
void Initialize_Rt_Schematic_imp() {
  // A second call returns at once, so nothing is registered twice unless the finalisation has run
  // in between.
  if (Registered) return;
  // Interface types first; then records, routines and methods, the builder's members, the event
  // type; the constants; the properties last, as they find their accessors by name.
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredInterfaceType(*I.Desc);
  // The records come before the routines and methods, whose declarations can then count on the
  // wrapper types being there.
  RegisterSchRecords();
  RegisterUnit(cRoutineUnit);
  // Needs the first loop to be complete for all units, since a method of one interface may take or
  // return another. This is why types and methods are registered in two passes and not interface
  // by interface.
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredMethods(I);
  // GetFontHandle is registered by hand for the two font managers, because its record argument
  // needs the nil and record-kind handling in FontHandle.
  RegisterFontHandles();
  // Brings in the builder's class, constructor and methods. Its indexed properties follow at the
  // end, when the class is already known.
  RegisterUnit(cBuilderUnit);
  RegisterEvent(TPresskeyProcedureType(), {TE<Word>()});
  // The constants at their own widths first: a name the declaration file enumerates again keeps them.
  RegisterSchConstants();
  // Has to stay behind RegisterSchConstants. The first registration of a name is the one that
  // lasts, so with the calls swapped the declared version of a shared name would take the place of
  // the one with its own width.
  for (const TDeclaredUnit* U : cUnits) RegisterDeclaredConstants(*U);
  // By now the methods of all declared interfaces are in place, so the accessor names of a
  // property can be resolved.
  for (const TDeclaredUnit* U : cUnits)
    for (const TDeclaredInterface& I : U->Interfaces) RegisterDeclaredProperties(I);
  // Adds the Text property whose accessors are not found by name. It is registered all the same,
  // so that scripts can find the property itself.
  RegisterUnit(cUndeclaredPropertyUnit);
  // The builder's accessors are lambdas held in the table, so this step depends on the class
  // registered earlier and not on a search by method name.
  RegisterUnit(cBuilderPropertyUnit);
  Registered = true;
}

// Clears the flag and does nothing else: the registrations made above are not withdrawn here. A
// later Initialize_Rt_Schematic_imp goes through the full sequence again.
void Finalize_Rt_Schematic_imp() { Registered = false; }

}  // namespace qw
