// HDL synthesis for scripts: the VHDL editor's synthesizer and preferences, the loading of the
// synthesis libraries, the processor cores by family, and the vocabulary of FPGA constraints,
// synthesizers, synthesis options and VHDL preferences.
#include <algorithm>

#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "bindings/HostUnits.h"
#include "design/RT_VHDLSynthesis.bind.h"
#include "design/VHDLSynthesis.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/core/Hub.h"

namespace qw {

namespace {

using namespace bind;

// ProcessorCores_All: any object a script keeps there, nil again when that object goes.
TObject* gProcessorCoresAll = nullptr;

void ProcessorCoresAllFreed(void*, TObject* Instance) {
  if (gProcessorCoresAll == Instance) gProcessorCoresAll = nullptr;
}
void SetProcessorCoresAll(TObject* Value) {
  if (Value == gProcessorCoresAll) return;
  RemoveFreeNotification(gProcessorCoresAll, {&ProcessorCoresAllFreed, nullptr});
  gProcessorCoresAll = Value;
  AddFreeNotification(Value, {&ProcessorCoresAllFreed, nullptr});
}

const TEntry cEntries[] = {
    HostRoutine<&GetVHDLPreferences>("GetVHDLPreferences", "function: IVHDLPreferences"),
    HostRoutine<&GetVHDLSynthesizer>("GetVHDLSynthesizer", "function: IVHDLSynthesizer"),
    Routine<&LoadVHDLSynthesis>("LoadVHDLSynthesis", "function: Boolean"),
    Routine<&LoadHDLSynthesis>("LoadHDLSynthesis", "function: Boolean"),
    Routine<&UnLoadVHDLSynthesis>("UnLoadVHDLSynthesis", "procedure"),
    Routine<&UnLoadHDLSynthesis>("UnLoadHDLSynthesis", "procedure"),
    // The lists are the unit's: scripts read them and may not free them.
    Routine<&ProcessorCores_QX1>("ProcessorCores_QX1", "function: TStringList"),
    Routine<&ProcessorCores_QX2>("ProcessorCores_QX2", "function: TStringList"),
    Routine<&ProcessorCores_QX3>("ProcessorCores_QX3", "function: TStringList"),
    Routine<&ProcessorCores_QX4>("ProcessorCores_QX4", "function: TStringList"),
    Routine<&ProcessorCores_QX5>("ProcessorCores_QX5", "function: TStringList"),
    Routine<&ProcessorCores_PPC405>("ProcessorCores_PPC405", "function: TStringList"),
    Routine<&ProcessorCores_Microblaze>("ProcessorCores_Microblaze", "function: TStringList"),
    Routine<&ProcessorCores_Nios>("ProcessorCores_Nios", "function: TStringList"),
    Routine<&ProcessorCores_CoreMP7>("ProcessorCores_CoreMP7", "function: TStringList"),
    Routine<&ProcessorCores_ARM>("ProcessorCores_ARM", "function: TStringList"),
    Routine<&ProcessorCores_Wishbone32>("ProcessorCores_Wishbone32", "function: TStringList"),

    Variable<+[] { return gProcessorCoresAll; }, &SetProcessorCoresAll>("ProcessorCores_All"),
};
const TUnit cUnit{"Rt_VHDLSynthesis_imp", cEntries};

bool Registered = false;

bool IsPreferenceName(const idl::TConstDesc& C) { return std::string_view(C.Name).starts_with("cVHDLPrefName_"); }

/// The constants in the unit's order: the constraint parameter, synthesizer and folder names, the
/// synthesis options (four-byte values), then the preference names. The vendor kinds are the
/// module's own.
void RegisterSynthesisConstants() {
  const auto& Consts = idl::Unit_RT_VHDLSynthesis.Consts;
  const auto Preferences = std::find_if(Consts.begin(), Consts.end(), IsPreferenceName);
  for (auto C = Consts.begin(); C != Preferences; ++C) RegisterConstant(C->Name, DeclaredConstantValue(*C));
  const auto& Options = idl::Enum_TSynthesisOption.Names;
  for (size_t I = 0; I < Options.size(); ++I) RegisterConstant(Options[I], Variant(unsigned(I)));
  for (auto C = Preferences; C != Consts.end(); ++C) RegisterConstant(C->Name, DeclaredConstantValue(*C));
}

}  // namespace

const TDeclaredUnit& Rt_VHDLSynthesis_Declared() { return idl::Bind_RT_VHDLSynthesis; }
const TUnit& Rt_VHDLSynthesis_imp() { return cUnit; }

void Initialize_Rt_VHDLSynthesis_imp() {
  if (Registered) return;
  RegisterDeclaredUnitAround(idl::Bind_RT_VHDLSynthesis, &cUnit);
  RegisterSynthesisConstants();
  Registered = true;
}

void Finalize_Rt_VHDLSynthesis_imp() {
  SetProcessorCoresAll(nullptr);
  Registered = false;
}

}  // namespace qw
