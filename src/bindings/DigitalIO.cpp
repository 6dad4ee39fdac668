// The signal model of soft-device instruments for scripts: the digital IO signal class, designed
// instruments and their custom signals, the signal instruments and their manager, signal links and link managers, the two visual-data
// records of the link editor, and the memory instruments with the byte arrays scripts hand them.
#include "base/Events.h"
#include "base/SafeCall.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/EventBinding.h"
#include "bindings/HostUnits.h"
#include "instruments/AbstractInstrumentManager.h"
#include "instruments/CustomInstrument.h"
#include "instruments/RT_Digital_IO.bind.h"
#include "instruments/DigitalIO.h"
#include "softdevices/DIOSignalBase.h"

namespace qw {

// Event type whose handler returns its text through AString, a var parameter on the script side
// and a plain reference here. It stands outside the unnamed namespace and ahead of the tables
// because cBaseDIOEntries names it as a template argument.
QW_EVENT(TGetStringFromIntegerEvent, void(TObject* Sender, Integer AValue, AnsiString& AString),
         "procedure(Sender: TObject; AValue: Integer; var AString: string) of object");

namespace {

using namespace bind;

// --- The digital IO signal --------------------------------------------------------------------

Cardinal SignalValue(TBaseDIOSignal* S) {
  // The signal reports success by its status and the value through the pointer. OleCheck raises on
  // a failed status, so the return is reached only after a successful read and the starting zero
  // never stands in for a failure.
  Cardinal V = 0;
  OleCheck(S->GetValue(&V));
  return V;
}
// Shared by the SetValue method and the Value property, so a failed status raises in the script by
// either road.
void SetSignalValue(TBaseDIOSignal* S, Cardinal V) { OleCheck(S->SetValue(V)); }
WideString SignalName(TBaseDIOSignal* S) {
  // The name comes back through an out pointer too; N owns the string and a failed call raises
  // before it is returned.
  WideString N;
  OleCheck(S->GetName(&N));
  return N;
}

/// A signal the script made: its references decide its life.
Variant Held(TBaseDIOSignal* S) { return NewInterfaceObject<IInterface>(S); }

/// The constructor is virtual: a script naming a custom instrument's signal class gets one.
Variant MakeSignal(const TMetaClass* Class, const AnsiString& AName, Integer AWidth, Cardinal AInitValue,
                   bool AIsInput) {
  // InheritsFrom holds for the class itself as well as its descendants, so TCustomInstrumentSignal
  // and whatever is derived from it take this branch. Only these two C++ classes are ever created
  // here: a further descendant named by a script still yields a TCustomInstrumentSignal.
  if (Class->InheritsFrom(TCustomInstrumentSignal::StaticClass()))
    return Held(new TCustomInstrumentSignal(AName, AWidth, AInitValue, AIsInput));
  // Reached by TBaseDIOSignal itself and by classes outside the custom signal's branch. Both
  // branches go through Held, so the new object is owned by references from the start.
  return Held(new TBaseDIOSignal(AName, AWidth, AInitValue, AIsInput));
}

// Each line pairs a C++ callable with the Pascal declaration scripts see, and the two have to
// agree in order and kind of arguments. Clone passes its result through Held because it is a new
// object, just like one from Create. Value shares the helpers of GetValue and SetValue, while
// InternalValue goes round them and so has no status to check.
const TEntry cBaseDIOEntries[] = {
    Method<TBaseDIOSignal, &SignalValue>("GetValue", "function: Cardinal"),
    Method<TBaseDIOSignal, &SetSignalValue>("SetValue", "procedure(AValue: Cardinal)"),
    Constructor<TBaseDIOSignal, &MakeSignal>(
        "Create", "constructor(const AName: string; AWidth: Integer; AInitValue: Cardinal; AIsInput: Boolean)"),
    Method<TBaseDIOSignal, +[](TBaseDIOSignal* S) { return Held(S->Clone()); }>("Clone", "function: TBaseDIOSignal"),
    Method<TBaseDIOSignal, &TBaseDIOSignal::Equals>("Equals", "function(AnotherSignal: TBaseDIOSignal): Boolean"),
    Method<TBaseDIOSignal, &TBaseDIOSignal::ExportTo_ParamString>(
        "ExportTo_ParamString", "procedure(AIndex: Integer; var AParamString: string)"),
    Method<TBaseDIOSignal, &TBaseDIOSignal::ImportFrom_ParamString>(
        "ImportFrom_ParamString", "procedure(AIndex: Integer; const AParamString: string)"),
    Event<TGetStringFromIntegerEvent>("TGetStringFromIntegerEvent"),
    Class<TBaseDIOSignal>(),
    Property<TBaseDIOSignal, &SignalName>("Name", "WideString"),
    Property<TBaseDIOSignal, +[](TBaseDIOSignal* S) { return S->Width(); }>("Width", "Integer"),
    Property<TBaseDIOSignal, &SignalValue, &SetSignalValue>("Value", "TSignalValueType"),
    // The stored value itself: nothing is called and no one is told.
    Property<TBaseDIOSignal, +[](TBaseDIOSignal* S) { return S->InternalValue(); },
             +[](TBaseDIOSignal* S, Cardinal V) { S->SetInternalValue(V); }>("InternalValue", "TSignalValueType"),
    Property<TBaseDIOSignal, +[](TBaseDIOSignal* S) { return bool(S->IsInput()); }>("IsInput", "Boolean"),
};

// --- Designed instruments ----------------------------------------------------------------------

TCustomInstrumentSignalManager* MakeSignalManager(const TMetaClass*, TWinControl* APanel,
                                                  const Variant& AGetSignalsIntf) {
  // The metaclass argument is ignored, so a script gets this very class whichever class it names.
  // The manager is returned as a plain object, not through Held, so no interface reference governs
  // its life. Get lends the constructor a bare pointer without handing over a reference.
  return new TCustomInstrumentSignalManager(APanel, ScriptInterface<IInterface>(AGetSignalsIntf).Get());
}

// TCustomInstrumentSignal derives from TBaseDIOSignal, whose members stand in cBaseDIOEntries, so
// only ForceGetSetValue is listed for it here. GetInputSignal, GetOutputSignal and GetSignalByName
// are bound directly, without Held: they give the script the manager's signal as an object, not as
// a newly counted one.
const TEntry cCustomInstrumentEntries[] = {
    Routine<&SignalManager>("SignalManager", "function: TCustomInstrumentSignalManager"),
    Method<TCustomDesignedAreaPanel, &TCustomDesignedAreaPanel::GetIsStandardRackPanel>("GetIsStandardRackPanel",
                                                                                       "function: Boolean"),
    Method<TCustomDesignedAreaPanel, &TCustomDesignedAreaPanel::ShowOptionsDialog>("ShowOptionsDialog", "procedure"),
    Method<TCustomDesignedAreaPanel, &TCustomDesignedAreaPanel::InstrumentAction>(
        "InstrumentAction", "procedure(AInstrumentID: Byte; AnAction: TInstrumentAction)"),
    Method<TCustomInstrumentSignal, &TCustomInstrumentSignal::ForceGetSetValue>("ForceGetSetValue", "procedure"),
    Constructor<TCustomInstrumentSignalManager, &MakeSignalManager>(
        "Create", "constructor(ADesignedAreaPanel: TWinControl; const AGetSignalsIntf: IInterface)"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::GetInputSignalCount>(
        "GetInputSignalCount", "function: Integer"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::GetInputSignal>(
        "GetInputSignal", "function(Index: Integer): TCustomInstrumentSignal"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::GetOutputSignalCount>(
        "GetOutputSignalCount", "function: Integer"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::GetOutputSignal>(
        "GetOutputSignal", "function(Index: Integer): TCustomInstrumentSignal"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::GetSignalByName>(
        "GetSignalByName", "function(const ASignalName: string): TCustomInstrumentSignal"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::EndUpdate>("EndUpdate", "procedure"),
    Method<TCustomInstrumentSignalManager, &TCustomInstrumentSignalManager::IsInUpdate>("IsInUpdate",
                                                                                       "function: Boolean"),
    Constructor<TDashboardPanelOptions>(),
    Class<TCustomDesignedAreaPanel>(),
    Class<TCustomInstrumentSignal>(),
    Class<TCustomInstrumentSignalManager>(),
    Class<TDashboardPanelOptions>(),
    Class<TDesignedAreaPanel>(),
    Constant("iaShow", iaShow),
    Constant("iaHide", iaHide),
};

// --- Signal instruments and links -------------------------------------------------------------

/// The link editor's display settings of a signal: a kind byte the wrappers leave alone, then
/// the style or radix of the signal's kind and the LED digits' radix.
struct TInputSignalVisualData {
  // No RecordField line names this byte, so scripts have no field by which to read or set it.
  Byte Kind = 0;
  // One byte behind several script fields: after a script sets NumRadix to 1, LEDStyle and
  // SegStyle read 1 as well, and the last write wins.
  Byte Style = 0;
  // Kept apart from Style because a seven-segment display needs its colour scheme and its radix at
  // the same time.
  Byte SegRadix = 0;
};
// Same layout as the input record but a type of its own, so that each gets its own wrapper class.
// Its script fields are those of the input record without BarStyle.
struct TOutputSignalVisualData {
  Byte Kind = 0;
  Byte Style = 0;
  Byte SegRadix = 0;
};
// The names are arrays with static storage because a string literal cannot be a template argument,
// and TRecordWrapper takes its name as one.
inline constexpr char cInputVisualData[] = "__TInputSignalVisualData__Wrapper";
inline constexpr char cOutputVisualData[] = "__TOutputSignalVisualData__Wrapper";
using WInputVisualData = TRecordWrapper<TInputSignalVisualData, cInputVisualData>;
using WOutputVisualData = TRecordWrapper<TOutputSignalVisualData, cOutputVisualData>;

// Write half of the Manager property: an assignment in a script ends in SetManager, while reading
// goes to TIOSignalLink::Manager.
void SetLinkManager(TIOSignalLink* Link, TSignalLinkManager* Manager) { Link->SetManager(Manager); }

// Returning a ComPtr by value gives the caller a counted reference of its own, which keeps the
// manager object alive for as long as the result is held.
ComPtr<ISignalInstrumentManager> ScriptSignalInstrumentManager() { return SignalInstrumentManager(); }

// The isk and osk constants are two separate numberings that agree for 0, 1, 2 and 5 but not
// between: 3 is a bar for an input and a slider for an output, 4 a gauge or a knob. A kind
// therefore means something only together with the signal's direction. Writing the Value property
// and calling SetValue come to the same method, and SignalLinkCount and SignalLinks have no
// setter.
const TEntry cDigitalIOEntries[] = {
    RecordType<WInputVisualData>("TInputSignalVisualData"),
    RecordType<WOutputVisualData>("TOutputSignalVisualData"),
    // Several fields share the style byte: each kind of signal reads it its own way.
    RecordField<WInputVisualData, &TInputSignalVisualData::Style>("LEDStyle", "TInstrumentCheckStyle"),
    RecordField<WInputVisualData, &TInputSignalVisualData::Style>("NumRadix", "TRadix"),
    RecordField<WInputVisualData, &TInputSignalVisualData::Style>("SegStyle", "TLEDColorScheme"),
    RecordField<WInputVisualData, &TInputSignalVisualData::SegRadix>("SegRadix", "TRadix"),
    RecordField<WInputVisualData, &TInputSignalVisualData::Style>("BarStyle", "TLEDColorScheme"),
    RecordField<WOutputVisualData, &TOutputSignalVisualData::Style>("LEDStyle", "TInstrumentCheckStyle"),
    RecordField<WOutputVisualData, &TOutputSignalVisualData::Style>("NumRadix", "TRadix"),
    RecordField<WOutputVisualData, &TOutputSignalVisualData::Style>("SegStyle", "TLEDColorScheme"),
    RecordField<WOutputVisualData, &TOutputSignalVisualData::SegRadix>("SegRadix", "TRadix"),

    HostRoutine<&ScriptSignalInstrumentManager>("SignalInstrumentManager", "function: ISignalInstrumentManager"),
    HostRoutine<&CreateSignalInstrumentManager>("CreateSignalInstrumentManager", "procedure"),
    HostRoutine<&ReleaseSignalInstrumentManager>("ReleaseSignalInstrumentManager", "procedure"),

    Method<TIOSignalLink, &TIOSignalLink::DoChange>("DoChange", "procedure(var AValue: Cardinal)"),
    Method<TIOSignalLink, &TIOSignalLink::DoUserChange>("DoUserChange", "procedure(AnObject: TObject)"),
    Method<TIOSignalLink, &TIOSignalLink::SetValue>("SetValue", "procedure(AValue: Cardinal)"),
    Method<TIOSignalLink, &TIOSignalLink::Clone>("Clone", "function(const ACompoundSignalName: string): TIOSignalLink"),
    Method<TIOSignalLink, &TIOSignalLink::IsInput>("IsInput", "function: Boolean"),
    Method<TIOSignalLink, &TIOSignalLink::GetMinValue>("GetMinValue", "function: Cardinal"),
    Method<TIOSignalLink, &TIOSignalLink::GetMaxValue>("GetMaxValue", "function: Cardinal"),
    Method<TSignalLinkManager, &TSignalLinkManager::DoPoll>("DoPoll", "procedure"),
    Method<TSignalLinkManager, &TSignalLinkManager::ClearSignalLinks>("ClearSignalLinks", "procedure"),
    Method<TSignalLinkManager, +[](TSignalLinkManager* M, bool AInput, bool AOutput) { M->UpdateSignals(AInput, AOutput); }>(
        "UpdateSignals", "procedure(AInput: LongBool; AOutput: LongBool)"),

    Event<TInputSignalChangedEvent>("TInputSignalChangedEvent"),
    Event<TOutputSignalChangedEvent>("TOutputSignalChangedEvent"),

    Class<TInputIOSignalLink>(),
    Class<TIOSignalLink>(),
    Class<TOutputIOSignalLink>(),
    Class<TSignalLinkManager>(),

    Constant("iskLED", 0),
    Constant("iskNumeric", 1),
    Constant("isk7Segment", 2),
    Constant("iskBar", 3),
    Constant("iskGauge", 4),
    Constant("iskNone", 5),
    Constant("oskLED", 0),
    Constant("oskNumeric", 1),
    Constant("osk7Segment", 2),
    Constant("oskSlider", 3),
    Constant("oskKnob", 4),
    Constant("oskNone", 5),
    Constant("slePoll", 0),
    Constant("sleSetOnUserChange", 1),
    Constant("cDefaultPollingInterval", cDefaultPollingInterval),

    Property<TIOSignalLink, &TIOSignalLink::Manager, &SetLinkManager>("Manager", "TSignalLinkManager"),
    Property<TIOSignalLink, &TIOSignalLink::Value, +[](TIOSignalLink* L, Cardinal V) { L->SetValue(V); }>(
        "Value", "TSignalValueType"),
    Property<TSignalLinkManager, &TSignalLinkManager::SignalLinkCount>("SignalLinkCount", "Integer"),
    Property<TSignalLinkManager, &TSignalLinkManager::SignalLinks>("SignalLinks", "TIOSignalLink"),
};

// --- Memory instruments -----------------------------------------------------------------------

ComPtr<IMemoryInstrumentManager> ScriptMemoryInstrumentManager() { return MemoryInstrumentManager(); }

// Scripts hold a buffer as an untyped pointer and hand it back unchanged; the module checks it.
void* AllocateBuffer(Cardinal ALength) { return AllocateByteArray(ALength); }
// The cast restores the Byte pointer that AllocateBuffer gave out as void*, so the argument must
// be a pointer obtained there and not yet freed.
void FreeBuffer(void* ABuffer) { FreeByteArray(static_cast<Byte*>(ABuffer)); }
// AIndex is unsigned and counts bytes; it is passed on unchanged, as is the pointer apart from its
// type.
Byte BufferElement(void* ABuffer, Cardinal AIndex) { return GetByteArrayElement(static_cast<Byte*>(ABuffer), AIndex); }
// Counterpart of BufferElement with the same demands on the pointer and index; AValue is one byte,
// so a single element changes.
void SetBufferElement(void* ABuffer, Cardinal AIndex, Byte AValue) {
  SetByteArrayElement(static_cast<Byte*>(ABuffer), AIndex, AValue);
}

// The routines work on raw buffers, so a script has to pair each AllocateByteArray with a
// FreeByteArray itself: a Pointer carries no reference count. Within each group of text constants
// the device name and the family name are the same text, and only the description differs.
const TEntry cMemoryEntries[] = {
    HostRoutine<&ScriptMemoryInstrumentManager>("MemoryInstrumentManager", "function: IMemoryInstrumentManager"),
    HostRoutine<&AllocateBuffer>("AllocateByteArray", "function(ALength: Cardinal): Pointer"),
    HostRoutine<&FreeBuffer>("FreeByteArray", "procedure(ABuffer: Pointer)"),
    HostRoutine<&BufferElement>("GetByteArrayElement", "function(ABuffer: Pointer; AIndex: Cardinal): Byte"),
    HostRoutine<&SetBufferElement>("SetByteArrayElement",
                                   "procedure(ABuffer: Pointer; AIndex: Cardinal; AValue: Byte)"),
    TextConstant("cMemoryInstrumentDeviceName", "MEMORY_INSTRUMENT"),
    TextConstant("cMemoryInstrumentFamilyName", "MEMORY_INSTRUMENT"),
    TextConstant("cMemoryInstrumentFamilyDescription", "Memory Instrument Modules"),
    TextConstant("cWishboneProbeInstrumentDeviceName", "WB_PROBE"),
    TextConstant("cWishboneProbeInstrumentFamilyName", "WB_PROBE"),
    TextConstant("cWishboneProbeInstrumentFamilyDescription", "Wishbone Probe Instrument Modules"),
    Constant("cLengthInfinite", 0),
};

// The units stand below their tables because namespace-scope objects in one source file are
// initialized from top to bottom. The accessors and the registration use these same four objects.
const TUnit cBaseDIOUnit{"RT_BaseDIO_imp", cBaseDIOEntries};
const TUnit cCustomInstrumentUnit{"RT_CustomInstrument_imp", cCustomInstrumentEntries};
// This unit and the memory unit are registered through RegisterInterfaces, since they also have
// declared interfaces; the two above consist of their tables alone.
const TUnit cDigitalIOUnit{"RT_Digital_IO_imp", cDigitalIOEntries};
const TUnit cMemoryUnit{"RT_MemoryInstrument_imp", cMemoryEntries};

/// The interfaces of the declarations that belong to a unit: the signal instruments' or the
/// memory instruments'.
std::vector<const TDeclaredInterface*> InterfacesOf(bool Memory) {
  // Holds pointers into the static declaration table, not copies, and keeps the order of that
  // table.
  std::vector<const TDeclaredInterface*> List;
  // The name decides, case-sensitively: IMemoryInstrumentManager contains "Memory", so the test
  // gives true and it is listed when Memory is true; ISignalInstrumentManager gives false and is
  // listed when Memory is false. The two calls thus split the table with nothing left out or
  // listed twice, and a new interface lands by its name alone.
  for (const TDeclaredInterface& I : idl::Bind_RT_Digital_IO.Interfaces)
    if ((std::string_view(I.Desc->Name).find("Memory") != std::string_view::npos) == Memory) List.push_back(&I);
  return List;
}

// Works in passes over the whole list instead of finishing one interface at a time, so that
// declarations can refer to interfaces further down the list.
void RegisterInterfaces(const TUnit& Unit, bool Memory) {
  const std::vector<const TDeclaredInterface*> Interfaces = InterfacesOf(Memory);
  // Types come first: the unit's own routines name them, as SignalInstrumentManager does with its
  // result ISignalInstrumentManager.
  for (const TDeclaredInterface* I : Interfaces) RegisterDeclaredInterfaceType(*I->Desc);
  RegisterUnit(Unit);
  // Methods of all the unit's interfaces go in before the first property of any of them, so keep
  // these as two loops.
  for (const TDeclaredInterface* I : Interfaces) RegisterDeclaredMethods(*I);
  for (const TDeclaredInterface* I : Interfaces) RegisterDeclaredProperties(*I);
}

// True between a completed Initialize_RT_Digital_IO_imp and the next Finalize_RT_Digital_IO_imp;
// nothing else touches it.
bool Registered = false;

}  // namespace

// Like the accessors after it, this returns a reference to a static object and registers nothing,
// so it can be called before or after initialization.
const bind::TUnit& RT_BaseDIO_imp() { return cBaseDIOUnit; }
const bind::TUnit& RT_CustomInstrument_imp() { return cCustomInstrumentUnit; }
const bind::TUnit& RT_Digital_IO_imp() { return cDigitalIOUnit; }
const bind::TUnit& RT_MemoryInstrument_imp() { return cMemoryUnit; }
// The whole declaration table, signal and memory interfaces together; the split between the units
// is made only in InterfacesOf.
const bind::TDeclaredUnit& RT_Digital_IO_Declared() { return idl::Bind_RT_Digital_IO; }

// Registers the four units once, however often it is called.
void Initialize_RT_Digital_IO_imp() {
  if (Registered) return;
  // The base signal goes first because the custom instrument unit builds on it:
  // TCustomInstrumentSignal descends from TBaseDIOSignal.
  RegisterUnit(cBaseDIOUnit);
  RegisterUnit(cCustomInstrumentUnit);
  // False selects the interfaces without "Memory" in their names, true in the next call the
  // remaining ones; each flag has to match its unit.
  RegisterInterfaces(cDigitalIOUnit, false);
  RegisterInterfaces(cMemoryUnit, true);
  // Set last, so that an exception from any registration above leaves it false and a later call
  // runs the whole sequence again.
  Registered = true;
}

// Clears the flag and nothing more: no entry is withdrawn here, and the next initialization goes
// through all the registrations again.
void Finalize_RT_Digital_IO_imp() { Registered = false; }

}  // namespace qw
