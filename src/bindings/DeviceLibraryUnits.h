// The binding units of the host's device families, component libraries, configurators, device
// workbench and component suppliers: each pairs the registration table of the interfaces it
// exposes (bindings/DeclaredBinding.h) with its routines, classes and constants (bindings/Binding.h).
#pragma once

namespace qw {

namespace idl {
struct TUnitDesc;
}
namespace bind {
struct TUnit;
struct TDeclaredUnit;
}  // namespace bind

/// Registers the table's interfaces with their parents, the unit's table (when given), the
/// interfaces' methods, then their properties, which find their accessors by name.
void RegisterDeclaredUnitAround(const bind::TDeclaredUnit& Declared, const bind::TUnit* Unit);

/// Registers the file's enumeration values as unsigned bytes (ByteEnums) or unsigned 32-bit
/// values, its integer constants in
/// the smallest unsigned type that holds them and the others as declared (a set of one byte as an
/// unsigned byte); a name registered before keeps its registration.
void RegisterSmallestConstants(const idl::TUnitDesc& Unit, bool ByteEnums = true);

/// The FPGA device-family catalogue's interfaces.
const bind::TDeclaredUnit& RT_DeviceFamilies_Declared();
/// The library kind tests and the library identifiers' routines and kinds.
const bind::TUnit& RT_Library_imp();
/// The library manager's view of design items, their revisions, parameters and supplier links.
const bind::TDeclaredUnit& Rt_VerdaneLibrary_Declared();
const bind::TUnit& Rt_VerdaneLibrary_imp();

/// The component configurators: their interfaces, routines and names.
const bind::TDeclaredUnit& RT_ComponentConfigurator_Declared();
const bind::TUnit& RT_ComponentConfigurator_imp();

/// The component suppliers: the supplier interfaces, classes and constants; the supplier manager's
/// interfaces, routines, encoded-parameter classes and constants.
const bind::TDeclaredUnit& Rt_Supplier_Declared();
const bind::TUnit& Rt_Supplier_imp();
const bind::TDeclaredUnit& Rt_SupplierManager_Declared();
const bind::TUnit& Rt_SupplierManager_imp();

/// The device workbench: its interfaces, routines, notification and port-chain classes, constants.
const bind::TDeclaredUnit& Rt_TesselWorkspace_Declared();
const bind::TUnit& Rt_TesselWorkspace_imp();

/// The integrated-library and model services: interfaces, managers, report objects, model types.
const bind::TDeclaredUnit& RT_IntegratedLibrary_Declared();
const bind::TUnit& RT_IntegratedLibrary_imp();

void Initialize_RT_DeviceFamilies_imp();
void Initialize_RT_IntegratedLibrary_imp();
void Initialize_Rt_TesselWorkspace_imp();
void Initialize_Rt_Supplier_imp();
void Initialize_Rt_SupplierManager_imp();
void Initialize_RT_ComponentConfigurator_imp();
void Initialize_RT_Library_imp();
void Initialize_Rt_VerdaneLibrary_imp();
/// Lets the units register again.
void Finalize_DeviceLibraryUnits();
void Finalize_RT_ComponentConfigurator_imp();
void Finalize_Rt_Supplier_imp();
void Finalize_Rt_TesselWorkspace_imp();
void Finalize_RT_IntegratedLibrary_imp();

}  // namespace qw
