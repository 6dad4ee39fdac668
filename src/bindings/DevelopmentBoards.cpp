// The development boards for scripts: the board controller's interface, the board kinds with
// their modes and groups, and the routine that tells a board's kind from its controller's JTAG
// identification code; and the two flash-writer routines of the soft devices.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "softdevices/SoftDeviceProcs.h"
#include "softdevices/RT_SoftDevices.idl.h"
#include "softdevices/FlashUtility.h"

namespace qw {

namespace {

using namespace bind;

constexpr TShapeRow cPlinthControllerRows[] = {{0, &SafeProc<Double>::Invoke}};
const TDeclaredInterface cPlinthController{&idl::Desc_IPlinthController, cPlinthControllerRows};

/// A board kind or mode: its ordinal as an unsigned 32-bit value.
constexpr TEntry Kind(const char* Name, Int64 Ordinal) { return TypedConstant(Name, Ordinal, varLongWord); }
/// A set of board kinds: two bytes, bit n for the kind of ordinal n.
constexpr TEntry Kinds(const char* Name, Int64 Bits) { return TypedConstant(Name, Bits, varWord); }

// Scripts know the board kinds by these names, one for each kind in kind order.
const TEntry cPlinthEntries[] = {
    HostRoutine<&GetPlinthKindFromIdCode>("GetPlinthKindFromIdCode", "function(IdCode: Cardinal): TPlinthKind"),

    Kind("ePlinthModelP", 0),
    Kind("ePlinthModelQ", 1),
    Kind("ePlinthModelR", 2),
    Kind("ePlinthSeries9S", 3),
    Kind("ePlinthSeries9S_Update", 4),
    Kind("ePlinthSeries9S_Manufacture", 5),
    Kind("ePlinthSeries9T", 6),
    Kind("ePlinthSeries9T_Update", 7),
    Kind("ePlinthSeries9T_Manufacture", 8),
    Kind("ePlinthSeries9U", 9),
    Kind("ePlinthSeries9U_Update", 10),
    Kind("ePlinthSeries9U_Manufacture", 11),
    Kind("ePlinthModelW", 12),
    Kind("eNormalMode", 0),
    Kind("eUpdateMode", 1),
    Kind("eManufactureMode", 2),
    Kinds("cPlinthModelRAndSeries9Kinds", 0x0FFC),
    Kinds("cPlinthSeries9Kinds", 0x0FF8),
    Kinds("cPlinthSeries9Kinds_Normal", 0x0248),
    Kinds("cPlinthSeries9Kinds_Update", 0x0490),
    Kinds("cPlinthSeries9Kinds_Manufacture", 0x0920),
    Kinds("cPlinthSeries9SKinds", 0x0038),
    Kinds("cPlinthSeries9TKinds", 0x01C0),
    Kinds("cPlinthSeries9UKinds", 0x0E00),
    Kinds("cPlinthModelWKinds", 0x1000),
};

const TUnit cPlinthUnit{"Rt_TesselPlinth_imp", cPlinthEntries};

ComPtr<IFlashWriter> FlashWriterOf(ITesselDriver* Driver) { return GetTesselDriverFlashWriter(Driver); }

const TEntry cFlashWriterEntries[] = {
    HostRoutine<&FlashWriterOf>("GetTesselDriverFlashWriter", "function(ADriver: ITesselDriver): IFlashWriter"),
    HostRoutine<&DownloadProjectToFlash>("DownloadProjectToFlash", "function(ADeviceLink: IDeviceLink): LongBool"),
};

const TUnit cFlashWriterUnit{"Rt_FlashWriterScripting_imp", cFlashWriterEntries};

bool RegisteredPlinth = false;
bool RegisteredFlashWriter = false;

}  // namespace

const bind::TUnit& Rt_TesselPlinth_imp() { return cPlinthUnit; }
const bind::TUnit& Rt_FlashWriterScripting_imp() { return cFlashWriterUnit; }

void Initialize_Rt_TesselPlinth_imp() {
  if (RegisteredPlinth) return;
  RegisterDeclaredInterfaceType(idl::Desc_IPlinthController);
  RegisterUnit(cPlinthUnit);
  RegisterDeclaredMethods(cPlinthController);
  RegisteredPlinth = true;
}

void Initialize_Rt_FlashWriterScripting_imp() {
  if (RegisteredFlashWriter) return;
  RegisterUnit(cFlashWriterUnit);
  RegisteredFlashWriter = true;
}

void Finalize_Rt_TesselPlinth_imp() { RegisteredPlinth = RegisteredFlashWriter = false; }

}  // namespace qw
