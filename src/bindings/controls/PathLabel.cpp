// The path label for scripts.
#include "bindings/Binding.h"
#include "controls/PathLabel.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Class<TPathLabel>(),
};

}  // namespace

const bind::TUnit& PathLabel_imp() {
  static const bind::TUnit Unit{"PathLabel_imp", cEntries};
  return Unit;
}

}  // namespace qw
