// The status bar whose panels host controls, for scripts.
#include "bindings/Binding.h"
#include "controls/Status.h"
#include "ui/ExtCtrls.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TXStatusPanel, &TXStatusPanel::UpdatePanel>("UpdatePanel", "procedure"),
    Class<TXStatusBar>(),
    Class<TXStatusPanel>(),
    Class<TXStatusPanels>(),
    Property<TXStatusPanel, &TXStatusPanel::Panel>("Panel", "TPanel"),
};

}  // namespace

const bind::TUnit& xpstatus_imp() {
  static const bind::TUnit Unit{"xpstatus_imp", cEntries};
  return Unit;
}

}  // namespace qw
