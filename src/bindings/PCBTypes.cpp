// The PCB types' two string tables for scripts, each a routine indexed like the table: the names of
// the older layer numbering and of the dielectric kinds.
#include <array>

#include "bindings/Binding.h"
#include "bindings/HostUnits.h"
#include "design/PCBBoard.h"

namespace qw {

namespace {

using namespace bind;

const std::array<const char*, 4> cDielectricTypeStrings = {"No dielectric", "Core", "Prepreg", "Surface Material"};

// The index is the argument's low byte; an index past a table reads as the empty string.
AnsiString LayerString(Integer Layer) { return LegacyLayerName(Layer & 0xFF); }
AnsiString DielectricTypeString(Integer Kind) {
  const size_t I = size_t(Kind & 0xFF);
  return I < cDielectricTypeStrings.size() ? AnsiString(cDielectricTypeStrings[I]) : AnsiString();
}

const TEntry cEntries[] = {
    Routine<&LayerString>("cLayerStrings", "function(LayerID: TV6_Layer): string"),
    Routine<&DielectricTypeString>("kDielectricTypeStrings", "function(DielectricType: TDielectricType): string"),
};

const bind::TUnit cUnit{"pcbtypes_wrapper_imp", cEntries};
bool Registered = false;

}  // namespace

const bind::TUnit& pcbtypes_wrapper_imp() { return cUnit; }

void Initialize_pcbtypes_wrapper_imp() {
  if (Registered) return;
  RegisterUnit(cUnit);
  Registered = true;
}

void Finalize_pcbtypes_wrapper_imp() { Registered = false; }

}  // namespace qw
