// Component suppliers for scripts: the supplier interface with its search results, statistics and
// errors, the supplier manager with its drag-and-drop payloads, the routines that name supplier
// parameters and write supplier links onto schematic components, the encoded-parameter classes
// and the units' constants.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "rtl/RT_Supplier.bind.h"
#include "rtl/RT_SupplierManager.bind.h"
#include "rtl/RT_SupplierManager.h"
#include "script-engine/bridge/dcscript.h"

namespace qw {

namespace {

using namespace bind;
using RT_Sch::ISch_Component;
using RT_SupplierManager::IDragDropDataSheets;
using RT_SupplierManager::IDragDropParameters;
using RT_SupplierManager::IDragDropSupplierSourceRelationships;

// Object arguments reach the list a script made, or nil.
void ForDataSheet(const AnsiString& URL, TEncodedParameterList* List, ISch_Component* Component) {
  // A plain function with pointer parameters, so that the table can bind it by address. It is
  // registered under the name GetEncodedParametersForDataSheet, not its own, and passes List and
  // Component on unchanged: a nil from the script arrives as a null pointer in the routine it
  // calls.
  GetEncodedParametersForDataSheet(URL, List, Component);
}

// The hand-written half of the supplier manager unit. The string is the name scripts use, so a C++
// function can be renamed without breaking them, as ForDataSheet shows. The signature must list
// the parameters in the order of the C++ function, above all where neighbours share a type, such
// as PreviousIndex and NewIndex.
const TEntry cManagerEntries[] = {
    HostRoutine<&IsCompulsorySourceRelationshipAttribute>("IsCompulsorySourceRelationshipAttribute",
                                                          "function(A: TSourceRelationshipAttribute): Boolean"),
    HostRoutine<&SupplierManager>("SupplierManager", "function: ISupplierManager"),
    HostRoutine<&EncodeSupplierNameParameterName>("EncodeSupplierNameParameterName", "function(I: Integer): string"),
    HostRoutine<&DecodeSupplierNameParameterName>("DecodeSupplierNameParameterName", "function(Name: string): Integer"),
    HostRoutine<&EncodeSupplierPartNumberParameterName>("EncodeSupplierPartNumberParameterName",
                                                        "function(I: Integer): string"),
    HostRoutine<&DecodeSupplierPartNumberParameterName>("DecodeSupplierPartNumberParameterName",
                                                        "function(Name: string): Integer"),
    HostRoutine<&DecodeSupplierCurrencyParameterName>("DecodeSupplierCurrencyParameterName",
                                                      "function(Name: string): Integer"),
    HostRoutine<&EncodeManufacturerNameParameterName>("EncodeManufacturerNameParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&EncodeManufacturerPartNumberParameterName>("EncodeManufacturerPartNumberParameterName",
                                                            "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierStockParameterName>("EncodeSupplierStockParameterName", "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierUnitPriceParameterName>("EncodeSupplierUnitPriceParameterName",
                                                       "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierSubtotalParameterName>("EncodeSupplierSubtotalParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierOrderQtyParameterName>("EncodeSupplierOrderQtyParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierCurrencyParameterName>("EncodeSupplierCurrencyParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&ForDataSheet>(
        "GetEncodedParametersForDataSheet",
        "procedure(DataSheetURL: string; ParamList: TEncodedParameterList; ASchComponent: ISch_Component)"),
    HostRoutine<&GetEncodedParametersForSupplierParameters>(
        "GetEncodedParametersForSupplierParameters",
        "procedure(Parameters: IDragDropParameters; ParamList: TEncodedParameterList)"),
    HostRoutine<&GetEncodedParametersForSourceRelationship>(
        "GetEncodedParametersForSourceRelationship",
        "procedure(I: Integer; SourceRelationship: ISupplierSourceRelationship; ParamList: TEncodedParameterList; "
        "AddParameters: Boolean)"),
    HostRoutine<&IsEncodedParameterForSourceRelationship>(
        "IsEncodedParameterForSourceRelationship", "function(I: Integer; ParameterName: string): Boolean"),
    HostRoutine<&DecodeParameterForSourceRelationship>("DecodeParameterForSourceRelationship",
                                                       "function(ParameterName: string): Integer"),
    HostRoutine<&GetEncodedParameterName>("GetEncodedParameterName",
                                          "function(ParameterName: string; I: Integer): string"),
    HostRoutine<&ChangeEncodedParameterIndex>(
        "ChangeEncodedParameterIndex",
        "function(ParameterName: string; PreviousIndex: Integer; NewIndex: Integer): string"),
    HostRoutine<&GetPricingParameterValueForSourceRelationship>(
        "GetPricingParameterValueForSourceRelationship",
        "function(SourceRelationship: ISupplierSourceRelationship): string"),
    HostRoutine<&AddDataSheetsToSchComponent>(
        "AddDataSheetsToSchComponent",
        "procedure(const ADragDropDataSheets: IDragDropDataSheets; ASchComponent: ISch_Component)"),
    HostRoutine<&AddDataSheetToSchComponent>("AddDataSheetToSchComponent",
                                             "procedure(const DataSheetURL: string; ASchComponent: ISch_Component)"),
    HostRoutine<&AddSourceRelationshipsToSchComponent>(
        "AddSourceRelationshipsToSchComponent",
        "procedure(const DragDropSupplierSourceRelationships: IDragDropSupplierSourceRelationships; "
        "ASchComponent: ISch_Component; const AddParameters: Boolean)"),
    HostRoutine<&AddSourceRelationshipToSchComponent>(
        "AddSourceRelationshipToSchComponent",
        "function(const ASourceRelationship: ISupplierSourceRelationship; ASchComponent: ISch_Component; "
        "const AddParameters: Boolean): Integer"),
    HostRoutine<&AddSupplierParametersToSchComponent>(
        "AddSupplierParametersToSchComponent",
        "procedure(const ADragDropParameters: IDragDropParameters; ASchComponent: ISch_Component)"),
    HostRoutine<&RemoveSourceRelationshipFromSchComponent>(
        "RemoveSourceRelationshipFromSchComponent", "procedure(ASchComponent: ISch_Component; AIndex: Integer)"),
};
// Joins the unit name to the table. Initialize_Rt_SupplierManager_imp passes its address to the
// registration, so it has to be a static object and not a temporary.
const TUnit cManagerUnit{"Rt_SupplierManager_imp", cManagerEntries};

// One flag for each unit, because the two can be initialized separately and in either order.
bool RegisteredSupplier = false, RegisteredManager = false;

}  // namespace

// Registers the enumeration members and constants of a declared unit one by one under their own
// names. ByteEnums picks the Variant type of the members: a Byte or an unsigned integer with the
// same number. Both initializers below call it without that argument and take the default from its
// declaration.
void RegisterSmallestConstants(const idl::TUnitDesc& Unit, bool ByteEnums) {
  // A member's value is its position in the name list, so the first name becomes 0 and the third
  // 2. This holds for enumerations that count up from 0 without gaps. The Byte form has room for
  // positions up to 255.
  for (const idl::TEnumDesc* E : Unit.Enums)
    for (size_t I = 0; I < E->Names.size(); ++I)
      RegisterConstant(E->Names[I], ByteEnums ? Variant(Byte(I)) : Variant(unsigned(I)));
  // Constants carry their own kind and value, so they cannot be numbered by position like the
  // names above.
  for (const idl::TConstDesc& C : Unit.Consts) {
    // The range test relies on the integer kinds standing together in TKind, from ShortInt to
    // UInt64. A kind inserted between them would be treated as an integer here.
    const bool Ordinal = C.Kind >= idl::TKind::ShortInt && C.Kind <= idl::TKind::UInt64;
    // A whole number of 0 or more takes the same route as a hand-written Constant entry, so its
    // type is chosen from its value. Negative numbers and the other kinds go through
    // DeclaredConstantValue: 5 takes the first branch, -1 and a text the second.
    RegisterConstant(C.Name, Ordinal && C.Int >= 0 ? ConstantValue(Constant(C.Name, C.Int).Value)
                                                   : DeclaredConstantValue(C));
  }
}

// Hands out the static description from the idl namespace, without registering anything.
const TDeclaredUnit& Rt_Supplier_Declared() { return idl::Bind_RT_Supplier; }
// This covers the declared half of the manager unit; the hand-written routines are in the unit
// that the next function returns.
const TDeclaredUnit& Rt_SupplierManager_Declared() { return idl::Bind_RT_SupplierManager; }
// Returns the same object that is registered together with the declared half, so a caller sees the
// routines even before the initializer has run.
const TUnit& Rt_SupplierManager_imp() { return cManagerUnit; }

// Registers the supplier unit once; further calls do nothing until the finalizer has cleared the
// flag.
void Initialize_Rt_Supplier_imp() {
  if (RegisteredSupplier) return;
  // The null pointer says that there is no hand-written table to go with this declared unit,
  // unlike the manager unit below.
  RegisterDeclaredUnitAround(idl::Bind_RT_Supplier, nullptr);
  // The constants come from the same description, so the names and values cannot drift apart from
  // the declared unit.
  RegisterSmallestConstants(*idl::Bind_RT_Supplier.Unit);
  // Set last: if either registration throws, the flag stays false and a later call tries again.
  RegisteredSupplier = true;
}

// Works like the supplier's initializer but with its own flag, and does not call that one, so a
// host that needs both units has to run both.
void Initialize_Rt_SupplierManager_imp() {
  if (RegisteredManager) return;
  // Registers the declared types and the hand-written routines in one step, as one unit.
  RegisterDeclaredUnitAround(idl::Bind_RT_SupplierManager, &cManagerUnit);
  // Bind_RT_SupplierManager.Unit is dereferenced without a test, so the description must have its
  // unit set.
  RegisterSmallestConstants(*idl::Bind_RT_SupplierManager.Unit);
  // As above, the flag records a registration that has run to its end.
  RegisteredManager = true;
}

// Clears the flags of both units, so the next call of either initializer registers again. It takes
// nothing out of the engine; what was registered is not touched here.
void Finalize_Rt_Supplier_imp() { RegisteredSupplier = RegisteredManager = false; }

}  // namespace qw
