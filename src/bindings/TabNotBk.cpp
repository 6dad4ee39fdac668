// The tabbed-notebook unit for scripts: notebooks of named pages.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/TabNotBk.h"

namespace qw {

namespace {

using namespace bind;

// Describes the notebook and its page class to scripts as a table that pairs each script name and
// declaration with native code. TopFont is given a getter and no setter, so scripts can only read
// it.
const TEntry cEntries[] = {
    Method<TTabbedNotebook, &TTabbedNotebook::GetIndexForPage>("GetIndexForPage",
                                                               "function(const PageName: string): Integer"),
    Method<TTabbedNotebook, &TTabbedNotebook::TabFontChanged>("TabFontChanged", "procedure(Sender: TObject)"),
    Event<TPageChangeEvent>("TPageChangeEvent"),

    Class<TTabbedNotebook>(),
    Class<TTabPage>(),
    TypedConstant("CM_TABFONTCHANGED", 0xB064, varWord),
    Property<TTabbedNotebook, &TTabbedNotebook::TopFont>("TopFont", "TFont"),
};

}  // namespace

const bind::TUnit& TabNotBk_2007() {
  // Built on the first call; later calls return the same object.
  static const bind::TUnit Unit{"TabNotBk_2007", cEntries};
  return Unit;
}

}  // namespace qw
