// The button, directory, file-name and history edits for scripts.
#include "bindings/Binding.h"
#include "bindings/controls/Units.h"
#include "controls/ExtEdits.h"

namespace qw {

namespace {

using namespace bind;

using H = TXPHistoryEdit;

// The H entries call straight through to TXPHistoryEdit; the `+` turns a captureless lambda into a
// plain function pointer that can be a template argument. CDefOpenOptions is the set's bits added
// up: 4 (bit 2) + 256 (bit 8) + 512 (bit 9) + 524288 (bit 19) = 525060. XPHistoryEditRegKey reads
// and writes the one native global, so a script's assignment is seen by native code as well.
const TEntry cEntries[] = {
    Method<H, &H::HistoryChanged>("HistoryChanged", "procedure"),
    Method<H, &H::SaveHistory>("SaveHistory", "procedure"),
    Method<H, &H::LoadHistory>("LoadHistory", "procedure"),
    Method<H, &H::EmptyHistory>("EmptyHistory", "procedure"),

    Class<TXPButtonEdit>(),
    Class<TXPDirectoryEdit>(),
    Class<TXPFileNameEdit>(),
    Class<TXPHistoryEdit>(),

    // [ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing] as a four-byte set.
    TypedConstant("CDefOpenOptions", 525060, varInteger),

    Property<H, &H::ItemIndex, &H::SetItemIndex>("ItemIndex", "Integer"),

    Variable<+[] { return XPHistoryEditRegKey; }, +[](const AnsiString& Value) { XPHistoryEditRegKey = Value; }>(
        "XPHistoryEditRegKey"),
};

}  // namespace

const bind::TUnit& XPExtEdits_imp() {
  // Built on the first call and kept until the program ends, so the pointer that
  // Initialize_XPControls_imp takes to it stays valid.
  static const bind::TUnit Unit{"XPExtEdits_imp", cEntries};
  return Unit;
}

}  // namespace qw
