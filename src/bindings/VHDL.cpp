// The host's VHDL tools for scripts: the loaders and unloaders of the analyzer, elaborator,
// generator and simulator libraries with the interfaces they answer, the handles of the loaded
// libraries, the reader of a VHDL library's unit index, the signal-name and identifier routines,
// and the tools' vocabulary.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "bindings/HostUnits.h"
#include "base/Lists.h"
#include "fpga/Rt_VHDL.bind.h"
#include "fpga/VHDL.h"
#include "bindings/ControlRecords.h"

namespace qw {

namespace {

using namespace bind;

/// The units of the index in a list that owns them: freeing the list frees its units, and a unit
/// the list holds is not the script's to free on its own.
Variant ActiveUnits(std::string_view ALibraryFileName) {
  auto Units = VHDLLibrary_GetActiveUnits(ALibraryFileName);
  auto* List = new TObjectList(true);
  Variant Result = ScriptOwned(List);
  for (auto& Unit : Units) {
    Variant Held = ScriptOwned(Unit.get());
    HandOver(Unit.get());
    List->Add(Unit.release());
  }
  return Result;
}

/// A library handle as scripts read it: a 32-bit number, 0 exactly while the library is not
/// loaded (a handle whose low half is 0 reads 1).
Integer HandleValue(HMODULE Handle) {
  const auto Low = uint32_t(reinterpret_cast<uintptr_t>(Handle));
  return Integer(Handle && !Low ? 1 : Low);
}

// The handles are read-only: a number a script wrote would be taken for a loaded library, whose
// entries the loaders would call and which the unloaders would free.
const TEntry cEntries[] = {
    HostRoutine<&VHDLAnalyzer>("VHDLAnalyzer", "function: IAnalyzer"),
    HostRoutine<&VHDLElaborator>("VHDLElaborator", "function: IElaborator"),
    HostRoutine<&VHDLGenerator>("VHDLGenerator", "function: IGenerator"),
    HostRoutine<&VHDLSimulator>("VHDLSimulator", "function: ISimulator"),
    Routine<&UnloadVHDLAnalyzer>("UnloadVHDLAnalyzer", "procedure"),
    Routine<&UnloadVHDLElaborator>("UnloadVHDLElaborator", "procedure"),
    Routine<&UnloadVHDLGenerator>("UnloadVHDLGenerator", "procedure"),
    Routine<&UnloadVHDLSimulator>("UnloadVHDLSimulator", "procedure"),
    Routine<&ActiveUnits>("VHDLLibrary_GetActiveUnits", "function(ALibraryFileName: string): TList"),
    Routine<&SplitSignalNameIntoParts>("SplitSignalNameIntoParts",
                                       "function(AName: string; var Prefix: string; var Suffix: string): Boolean"),
    Routine<&GetGroupAndLocalSignalNameFromSignalName>(
        "GetGroupAndLocalSignalNameFromSignalName",
        "procedure(AName: string; var AGroupName: string; var ALocalName: string)"),
    Routine<&GetLocalSignalNameFromSignalName>("GetLocalSignalNameFromSignalName", "function(AName: string): string"),
    Routine<&GetGroupSignalNameFromSignalName>("GetGroupSignalNameFromSignalName", "function(AName: string): string"),
    Routine<&FixVHDLIdentifier>("FixVHDLIdentifier", "function(S: string): string"),

    Class<TVHDLLibraryUnit>(),
    Field<TVHDLLibraryUnit, &TVHDLLibraryUnit::FileName>("FileName", "string"),
    Field<TVHDLLibraryUnit, &TVHDLLibraryUnit::Kind>("Kind", "string"),
    Field<TVHDLLibraryUnit, &TVHDLLibraryUnit::Name>("Name", "string"),
    Field<TVHDLLibraryUnit, &TVHDLLibraryUnit::OwnerEntity>("OwnerEntity", "string"),

    Variable<+[] { return HandleValue(FAnalyzerHandle()); }>("FAnalyzerHandle"),
    Variable<+[] { return HandleValue(FElaboratorHandle()); }>("FElaboratorHandle"),
    Variable<+[] { return HandleValue(FGeneratorHandle()); }>("FGeneratorHandle"),
    Variable<+[] { return HandleValue(FSimulatorHandle()); }>("FSimulatorHandle"),

    // The severities are bytes; the enumerations' values follow them as four-byte values.
    Constant("VNOTE", 0),
    Constant("VWARNING", 1),
    Constant("VERROR", 2),
    Constant("VFAILURE", 3),
};
const TUnit cUnit{"Rt_VHDL_imp", cEntries};

const TEntry cFileConstants[] = {
    TextConstant("VERSION_TEXT", "2.0"),
    TextConstant("OBJ_FILE_VERSION", "\x06"),
    Constant("BIN_FILE_VERSION", 2),
    Constant("ERANGE", 1),
    TextConstant("LIBRARY_EXTENSION", "AL"),
    Constant("cImageIndexMarker_NoError", 71),
    Constant("cImageIndexMarker_Warning", 72),
    Constant("cImageIndexMarker_Error", 73),
    Constant("cImageIndexMarker_Fatal", 74),
    TextConstant("DEFAULT_ANALYZER_EXTENSION", "AN"),
    TextConstant("DEFAULT_ELABORATOR_EXTENSION", "DP"),
    TextConstant("DEFAULT_GENERATOR_EXTENSION", "VX"),
    TextConstant("DEFAULT_LIBRARY_EXTENSION", "LIB"),
    TextConstant("cDotChar", "."),
    TextConstant("cVExt", "V"),
    TextConstant("cVHDExt", "VHD"),
    TextConstant("cVHDLExt", "VHDL"),
    TextConstant("cVQMExt", "VQM"),
    TextConstant("cEDNExt", "EDN"),
    TextConstant("cEDFExt", "EDF"),
    TextConstant("cEDIExt", "EDI"),
    TextConstant("cEDFLIBExt", "EDFLIB"),
    TextConstant("cVHDTSTExt", "VHDTST"),
    TextConstant("cVERTSTExt", "VERTST"),
    TextConstant("cNGCExt", "NGC"),
    TextConstant("cNGOExt", "NGO"),
    TextConstant("cZIPExt", "ZIP"),
    TextConstant("cDotVHDExt", ".VHD"),
    TextConstant("cDotVHDLExt", ".VHDL"),
    TextConstant("cDotVExt", ".V"),
    TextConstant("cDotVQMExt", ".VQM"),
    TextConstant("cDotEDNExt", ".EDN"),
    TextConstant("cDotEDFExt", ".EDF"),
    TextConstant("cDotEDFLIBExt", ".EDFLIB"),
    TextConstant("cDotVHDTSTExt", ".VHDTST"),
    TextConstant("cDotVERTSTExt", ".VERTST"),
    TextConstant("cDotNGCExt", ".NGC"),
    TextConstant("cHDLSimulator_Kelvo", "Kelvo Simulator"),
    TextConstant("cHDLSimulator_ModelSim", "ModelSim"),
    TextConstant("cHDLSimulator_ActiveHDL", "Active-HDL"),
};
const TUnit cFileConstantsUnit{"Rt_VHDL_imp", cFileConstants};

bool Registered = false;

}  // namespace

const TDeclaredUnit& Rt_VHDL_Declared() { return idl::Bind_Rt_VHDL; }
const TUnit& Rt_VHDL_imp() { return cUnit; }
const TUnit& Rt_VHDL_FileConstants() { return cFileConstantsUnit; }

void Initialize_Rt_VHDL_imp() {
  if (Registered) return;
  RegisterDeclaredUnitAround(idl::Bind_Rt_VHDL, &cUnit);
  RegisterSmallestConstants(*idl::Bind_Rt_VHDL.Unit, false);
  RegisterUnit(cFileConstantsUnit);
  Registered = true;
}

void Finalize_Rt_VHDL_imp() { Registered = false; }

}  // namespace qw
