// The tab-set unit for scripts: tab sets, their tab lists and scrollers, and the unit's constants.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/TabSet.h"

namespace qw {

namespace {

using namespace bind;

/// ItemAtPos(Pos[, IgnoreTabHeight]): the tab under the point; no point asks nothing.
void ItemAtPos(void* Instance, std::span<Variant> Args, Variant& Result) {
  // A call without an instance, or with other than one or two arguments, returns here and leaves
  // Result as the caller passed it.
  if (!Instance || Args.empty() || Args.size() > 2) return;
  // RecordArg answers a pointer, null when the argument yields no point, so it is tested before
  // the dereference below.
  const TPoint* P = RecordArg<TPoint>(Args[0]);
  if (!P) return;
  // The size test runs first, so Args[1] is read only when the script passed it; an omitted
  // IgnoreTabHeight counts as false.
  const bool IgnoreTabHeight = Args.size() == 2 && DerefVariant(Args[1]).AsBoolean();
  // Instance arrives as an untyped pointer and is taken as a TObject first, then cast down to
  // TTabSet, so that the compiler can apply any offset between the two classes.
  Result = Variant(static_cast<TTabSet*>(static_cast<TObject*>(Instance))->ItemAtPos(*P, IgnoreTabHeight));
}

// Members whose parameters and results are plain values or objects bind straight to the native
// method. Those that pass a rectangle go through a small lambda, because scripts hold rectangles
// as records behind IDispatch: ItemRect and MinClientRect wrap their result in a new WRect record.
// ItemAtPos has its own adapter so that its second argument can be left out. Canvas has only a
// getter, while FirstIndex can also be written.
const TEntry cEntries[] = {
    Constructor<TTabList, &NewAround<TTabList, TTabSet>>("Create", "constructor(const ATabSet: TTabSet)"),
    Method<TTabSet,
           +[](TTabSet* T, TCanvas* Canvas, const Variant& R, Integer Index, bool Selected) {
             const TRect* Rect = RecordArg<TRect>(R);
             // Without a rectangle or a canvas the call draws nothing and raises no error, so
             // neither pointer is dereferenced while null.
             if (Rect && Canvas) T->DrawTab(Canvas, *Rect, Index, Selected);
           }>("DrawTab", "procedure(TabCanvas: TCanvas; const R: IDispatch; Index: Integer; Selected: Boolean)"),
    Method<TTabSet, &TTabSet::GetImageIndex>("GetImageIndex", "function(TabIndex: Integer): Integer"),
    Method<TTabSet, &TTabSet::MeasureTab>("MeasureTab", "procedure(Index: Integer; var TabWidth: Integer)"),
    Method<TTabSet, &TTabSet::SetTabIndex>("SetTabIndex", "procedure(Value: Integer)"),
    MethodAdapter<TTabSet, &ItemAtPos, Shape<Integer(TTabSet*, const Variant&, bool)>>(
        "ItemAtPos", "function(const Pos: IDispatch; IgnoreTabHeight: Boolean): Integer"),
    Method<TTabSet, +[](TTabSet* T, Integer Index) { return NewRecord<WRect>(T->ItemRect(Index)); }>(
        "ItemRect", "function(Index: Integer): IDispatch"),
    Method<TTabSet, &TTabSet::ItemWidth>("ItemWidth", "function(Index: Integer): Integer"),
    Method<TTabSet, +[](TTabSet* T) { return NewRecord<WRect>(T->MinClientRect()); }>("MinClientRect",
                                                                                      "function: IDispatch"),
    Method<TTabSet, &TTabSet::SelectNext>("SelectNext", "procedure(Direction: Boolean)"),

    Event<TMeasureTabEvent>("TMeasureTabEvent"),
    Event<TTabChangeEvent>("TTabChangeEvent"),

    Class<TScroller>(),
    Class<TTabList>(),
    Class<TTabSet>(),

    TypedConstant("sbLeft", 0, varByte),
    TypedConstant("sbRight", 1, varByte),
    TypedConstant("soLeftRight", 0, varByte),
    TypedConstant("soUpDown", 1, varByte),
    TypedConstant("epSelectedLeft", 0, varByte),
    TypedConstant("epUnselectedLeft", 1, varByte),
    TypedConstant("epSelectedRight", 2, varByte),
    TypedConstant("epUnselectedRight", 3, varByte),
    TypedConstant("etNone", 0, varByte),
    TypedConstant("etFirstIsSel", 1, varByte),
    TypedConstant("etFirstNotSel", 2, varByte),
    TypedConstant("etLastIsSel", 3, varByte),
    TypedConstant("etLastNotSel", 4, varByte),
    TypedConstant("etNotSelToSel", 5, varByte),
    TypedConstant("etSelToNotSel", 6, varByte),
    TypedConstant("etNotSelToNotSel", 7, varByte),
    TypedConstant("tsStandard", 0, varByte),
    TypedConstant("tsOwnerDraw", 1, varByte),
    TypedConstant("tsSoftTabs", 2, varByte),
    TypedConstant("tsModernTabs", 3, varByte),
    TypedConstant("tsModernPopout", 4, varByte),

    Property<TTabSet, &TTabSet::Canvas>("Canvas", "TCanvas"),
    Property<TTabSet, &TTabSet::FirstIndex, &TTabSet::SetFirstIndex>("FirstIndex", "Integer"),
};

}  // namespace

const bind::TUnit& Tabs_2007() {
  // The static is initialized once, on the first call, so each caller gets a reference to the same
  // unit.
  static const bind::TUnit Unit{"Tabs_2007", cEntries};
  return Unit;
}

}  // namespace qw
