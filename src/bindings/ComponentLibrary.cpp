// Component libraries for scripts: the device-family catalogue's interfaces, the library kind
// tests and identifier routines, and the library manager's design items.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "design/IntegratedLibrary.h"
#include "softdevices/Rt_DeviceFamilies.bind.h"
#include "design/Rt_VerdaneLibrary.bind.h"

namespace qw {

namespace {

using namespace bind;

// Identifier kinds cross to scripts as the numbers 0 to 3 given by the constants at the end, while
// the headings name their type TLibIdentifierKind. The numbers have to match the host's
// enumeration, because the routines take and return the same values.
const TEntry cLibraryEntries[] = {
    HostRoutine<&IsIntLibrary>("IsIntLibrary", "function(const ALibraryPath: string): Boolean"),
    HostRoutine<&IsDBLibrary>("IsDBLibrary", "function(const ALibraryPath: string): Boolean"),
    HostRoutine<&IsCompositeLibrary>("IsCompositeLibrary", "function(const ALibraryPath: string): Boolean"),
    HostRoutine<&CompareLibraryIdentifiers>(
        "CompareLibraryIdentifiers",
        "function(AKind1: TLibIdentifierKind; const AIdentifier1: string; AKind2: TLibIdentifierKind; "
        "const AIdentifier2: string): Integer"),
    HostRoutine<&ConvertLibraryIdentifier>(
        "ConvertLibraryIdentifier", "function(ANewKind: TLibIdentifierKind; const AFullIdentifier: string): string"),
    HostRoutine<&CalculateLibraryIdentifier>(
        "CalculateLibraryIdentifier",
        "function(AKind: TLibIdentifierKind; const ALibraryPath: string; const ADBTableName: string): string"),
    HostRoutine<&GetLibIdentifierKindFromString>(
        "GetLibIdentifierKindFromString",
        "function(const AString: string; ADefault: TLibIdentifierKind): TLibIdentifierKind"),
    HostRoutine<&GetLibIdentifierKindFromIdentifier>("GetLibIdentifierKindFromIdentifier",
                                                     "function(AIdentifier: string): TLibIdentifierKind"),
    // The kinds are one byte.
    Constant("eLibIdentifierKind_Any", 0),
    Constant("eLibIdentifierKind_NameNoType", 1),
    Constant("eLibIdentifierKind_NameWithType", 2),
    Constant("eLibIdentifierKind_FullPath", 3),
};
const TUnit cLibraryUnit{"RT_Library_imp", cLibraryEntries};

const TEntry cVerdaneEntries[] = {
    HostRoutine<&VerdaneLibraryManager>("VerdaneLibraryManager", "function: IVerdaneLibraryManager"),
};
const TUnit cVerdaneUnit{"Rt_VerdaneLibrary_imp", cVerdaneEntries};

// One flag for each unit registered below, so initializing one leaves the others to their own
// calls.
bool RegisteredFamilies = false, RegisteredLibrary = false, RegisteredVerdane = false;

}  // namespace

// Registers in passes over all the interfaces rather than finishing one at a time. With interfaces
// A and B the order is type A, type B, the unit, methods of A, methods of B, properties of A,
// properties of B. A method of A can therefore name B, whose type is already registered.
void RegisterDeclaredUnitAround(const TDeclaredUnit& Declared, const TUnit* Unit) {
  for (const TDeclaredInterface& I : Declared.Interfaces) RegisterDeclaredInterfaceType(*I.Desc);
  // Null stands for a unit with interfaces alone; the passes around this step still run.
  if (Unit) RegisterUnit(*Unit);
  for (const TDeclaredInterface& I : Declared.Interfaces) RegisterDeclaredMethods(I);
  for (const TDeclaredInterface& I : Declared.Interfaces) RegisterDeclaredProperties(I);
}

const TDeclaredUnit& RT_DeviceFamilies_Declared() { return idl::Bind_Rt_DeviceFamilies; }
const TUnit& RT_Library_imp() { return cLibraryUnit; }
const TDeclaredUnit& Rt_VerdaneLibrary_Declared() { return idl::Bind_Rt_VerdaneLibrary; }
const TUnit& Rt_VerdaneLibrary_imp() { return cVerdaneUnit; }

void Initialize_RT_DeviceFamilies_imp() {
  if (RegisteredFamilies) return;
  // No table of routines or constants goes with these interfaces, hence the null unit.
  RegisterDeclaredUnitAround(idl::Bind_Rt_DeviceFamilies, nullptr);
  RegisteredFamilies = true;
}

void Initialize_RT_Library_imp() {
  if (RegisteredLibrary) return;
  // This unit has no declared interfaces to place around it, so its table is registered directly.
  RegisterUnit(cLibraryUnit);
  RegisteredLibrary = true;
}

void Initialize_Rt_VerdaneLibrary_imp() {
  if (RegisteredVerdane) return;
  RegisterDeclaredUnitAround(idl::Bind_Rt_VerdaneLibrary, &cVerdaneUnit);
  // Set only after the registration returns, as for the other units, so a failed one can be tried
  // again.
  RegisteredVerdane = true;
}

// Resets the three flags kept here, then has the remaining device library units finalize
// themselves, as their state is out of reach of this code. The next Initialize call of each unit
// flagged here registers it again.
void Finalize_DeviceLibraryUnits() {
  RegisteredFamilies = RegisteredLibrary = RegisteredVerdane = false;
  Finalize_RT_ComponentConfigurator_imp();
  Finalize_Rt_Supplier_imp();
  Finalize_Rt_TesselWorkspace_imp();
  Finalize_RT_IntegratedLibrary_imp();
}

}  // namespace qw
