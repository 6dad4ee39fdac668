// The check-list unit for scripts: the check list box and the states of its items.
#include "bindings/Binding.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/CheckLst.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TCheckListBox, &TCheckListBox::ClickCheck>("ClickCheck", "procedure"),
    Class<TCheckListBox>(),
    Property<TCheckListBox, &TCheckListBox::Checked, &TCheckListBox::SetChecked>("Checked", "Boolean"),
    Property<TCheckListBox, &TCheckListBox::ItemEnabled, &TCheckListBox::SetItemEnabled>("ItemEnabled", "Boolean"),
    Property<TCheckListBox, &TCheckListBox::State, &TCheckListBox::SetState>("State", "TCheckBoxState"),
    Property<TCheckListBox, &TCheckListBox::Header, &TCheckListBox::SetHeader>("Header", "Boolean"),
    // The list box's owner-drawn items, which no unit here registers.
    HandlerType<TDrawItemEvent>("TDrawItemEvent"),
};

}  // namespace

const bind::TUnit& CheckLst_2007() {
  static const bind::TUnit Unit{"CheckLst_2007", cEntries};
  return Unit;
}

}  // namespace qw
