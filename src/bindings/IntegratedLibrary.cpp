// The integrated-library and model services for scripts: the library, model-type and device-sheet
// managers, model types, editors and datafile types, library report information, the small
// report, datafile and server-model objects of the module, and the model-type names.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "bindings/FlowBinding.h"
#include "design/RT_IntegratedLibrary.bind.h"
#include "design/IntegratedLibrary.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_IntegratedLibrary;

// The module's objects reach scripts through the interfaces they implement, whose registered
// operations call their own.
Variant NewReportInfo(const AnsiString& AFileName) {
  return NewInterfaceObject<ILibraryReportInfo>(new TLibraryReportInfo(AFileName));
}
Variant NewModelDatafile(const WideString& AFullPath) {
  return NewInterfaceObject<IModelDatafile>(new TModelDatafile(AFullPath));
}
Variant NewServerModel(const AnsiString& AName, Boolean ACheckSchPins, Boolean ACheckModelPins) {
  return NewInterfaceObject<IServerModel>(new TServerModel(AName, ACheckSchPins, ACheckModelPins));
}

const TEntry cEntries[] = {
    HostRoutine<&ModelTypeManager>("ModelTypeManager", "function: IModelTypeManager"),
    HostRoutine<&IntegratedLibraryManager>("IntegratedLibraryManager", "function: IIntegratedLibraryManager"),
    HostRoutine<&DeviceSheetManager>("DeviceSheetManager", "function: IDeviceSheetManager"),

    HostConstructor<TLibraryReportInfo, &NewReportInfo>("Create", "constructor(const AFileName: string)"),
    HostConstructor<TModelDatafile, &NewModelDatafile>("Create", "constructor(AFullPath: WideString)"),
    HostConstructor<TServerModel, &NewServerModel>(
        "Create", "constructor(AName: string; ACheckSchPins: Boolean; ACheckModelPins: Boolean)"),

    // The report information's own methods, which answer its interfaces.
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetParameterCount>>(
        "GetParameterCount", "function: Integer"),
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetParameterName>>(
        "GetParameterName", "function(AIndex: Integer): WideString"),
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetParameterValue>>(
        "GetParameterValue", "function(AIndex: Integer): WideString"),
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetTitle>>("GetTitle",
                                                                                             "function: WideString"),
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetLibraryIterator>>(
        "GetLibraryIterator", "function: ILibObjectIterator"),
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetComponentCount>>(
        "GetComponentCount", "function: Integer"),
    Method<TLibraryReportInfo, flow::Safe<TLibraryReportInfo, &TLibraryReportInfo::GetComponentList>>(
        "GetComponentList", "function: WideString"),

    Class<TLibraryReportInfo>(),
    Class<TModelDatafile>(),
    Class<TServerModel>(),
};
const TUnit cUnit{"RT_IntegratedLibrary_imp", cEntries};

bool Registered = false;

}  // namespace

const TDeclaredUnit& RT_IntegratedLibrary_Declared() { return idl::Bind_RT_IntegratedLibrary; }
const TUnit& RT_IntegratedLibrary_imp() { return cUnit; }

void Initialize_RT_IntegratedLibrary_imp() {
  if (Registered) return;
  RegisterDeclaredUnitAround(idl::Bind_RT_IntegratedLibrary, &cUnit);
  // The library kinds and editing contexts are four-byte values.
  RegisterSmallestConstants(*idl::Bind_RT_IntegratedLibrary.Unit, false);
  Registered = true;
}

void Finalize_RT_IntegratedLibrary_imp() { Registered = false; }

}  // namespace qw
