// The tab control, page control and tab sheets for scripts.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/PageControl.h"

namespace qw {

namespace {

using namespace bind;

using T = TWinXPCustomTabControl;
using P = TWinXPPageControl;


// Entries on T serve the tab control level, those on P the page control, and the rest a single
// sheet. TabIndex is registered twice, on different classes: on T it has a setter and can be
// assigned, on TWinXPTabSheet it has only a getter. Pages and PageCount are read-only too, so a
// script changes the set of pages through InsertPage, InsertPageAt and RemovePage, or by assigning
// a sheet's PageControl. In InsertPageAt the index comes before the page, and the declaration text
// must keep that order.
const TEntry cEntries[] = {
    Method<T, &T::CanChange>("CanChange", "function: Boolean"),
    Method<T, &T::CanShowTab>("CanShowTab", "function(ATabIndex: Integer): Boolean"),
    Method<T, &T::Change>("Change", "procedure"),
    Method<T, &T::Changing>("Changing", "function: Boolean"),
    // A new tab list belongs to the script that asked for it.
    Method<T, +[](T* Self) { return ScriptOwned(Self->CreateTabs()); }>("CreateTabs", "function: TStrings"),
    Method<T, +[](T* Self, Integer Index, const Variant& R, bool Active) {
      // RecordArg gives a pointer here, null when the script passed no rectangle. DrawTab takes
      // the rectangle itself, so the pointer is tested before it is dereferenced, and without a
      // rectangle nothing is drawn.
      if (const TRect* Rect = RecordArg<TRect>(R)) Self->DrawTab(Index, *Rect, Active);
    }>("DrawTab", "procedure(ATabIndex: Integer; const ARect: IDispatch; AActive: Boolean)"),
    Method<T, &T::GetTabIndex>("GetTabIndex", "function: Integer"),
    Method<T, &T::IsTabVisible>("IsTabVisible", "function(Index: Integer): Boolean"),
    Method<T, &T::IsTabUseImage>("IsTabUseImage", "function(Index: Integer): Boolean"),
    Method<T, &T::SetActiveTabIndex>("SetActiveTabIndex", "procedure(const Value: Integer)"),
    Method<T, &T::UpdateActivePage>("UpdateActivePage", "procedure"),
    Method<T, &T::SetFocusAfterTabChange>("SetFocusAfterTabChange", "procedure"),
    Method<T, &T::IndexOfTabAt>("IndexOfTabAt", "function(X: Integer; Y: Integer): Integer"),
    // A new rectangle wrapper on every call: changing it does not move the tab.
    Method<T, +[](T* Self, Integer Index) { return NewRecord<WRect>(Self->TabRect(Index)); }>(
        "TabRect", "function(Index: Integer): IDispatch"),
    Method<T, &T::ScrollTabs>("ScrollTabs", "procedure(Delta: Integer)"),
    Method<T, &T::SelectNextPage>("SelectNextPage", "procedure(GoForward: Boolean)"),
    Method<P, &P::InsertPage>("InsertPage", "procedure(Page: TWinXPTabSheet)"),
    Method<P, &P::InsertPageAt>("InsertPageAt", "procedure(Index: Integer; Page: TWinXPTabSheet)"),
    Method<P, &P::RemovePage>("RemovePage", "procedure(Page: TWinXPTabSheet)"),
    Method<P, &P::FindNextPage>(
        "FindNextPage",
        "function(CurPage: TWinXPTabSheet; GoForward: Boolean; CheckTabVisible: Boolean): TWinXPTabSheet"),
    Method<TWinXPTabSheet, &TWinXPTabSheet::DoHide>("DoHide", "procedure"),
    Method<TWinXPTabSheet, &TWinXPTabSheet::DoShow>("DoShow", "procedure"),

    Class<TWinXPCustomTabControl>(),
    Class<TWinXPPageControl>(),
    Class<TWinXPTabControl>(),
    Class<TWinXPTabSheet>(),

    // The class library registered these first, with the same values.
    TypedConstant("tpTop", tpTop, varByte),
    TypedConstant("tpBottom", tpBottom, varByte),

    Property<T, &T::Canvas>("Canvas", "TCanvas"),
    Property<T, &T::Tabs, &T::SetTabs>("Tabs", "TStrings"),
    Property<T, &T::TabIndex, &T::SetTabIndex>("TabIndex", "Integer"),
    Property<P, &P::ActivePageIndex, &P::SetActivePageIndex>("ActivePageIndex", "Integer"),
    Property<P, &P::PageCount>("PageCount", "Integer"),
    Property<P, &P::Pages>("Pages", "TWinXPTabSheet"),
    Property<TWinXPTabSheet, &TWinXPTabSheet::PageControl, &TWinXPTabSheet::SetPageControl>("PageControl",
                                                                                            "TWinXPPageControl"),
    Property<TWinXPTabSheet, &TWinXPTabSheet::TabIndex>("TabIndex", "Integer"),
};

}  // namespace

// The constants tpTop and tpBottom above rely on registration order: the class library's entries
// come earlier, so a change to the values in this table alone would not be what scripts see.
const bind::TUnit& XPPageControl_imp() {
  // One object serves every caller, the start-up and the tests alike, and it is created when first
  // asked for.
  static const bind::TUnit Unit{"XPPageControl_imp", cEntries};
  return Unit;
}

}  // namespace qw
