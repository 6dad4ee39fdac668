// The tool-window unit for scripts: tool windows with their edges, and the form and drag object
// of a floating one.
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "ui/ToolWin.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TToolWindow, &TToolWindow::NCPaint>("NCPaint", "procedure(DC: HDC)"),

    Class<TToolDockForm>(),
    Class<TToolDockObject>(),
    Class<TToolWindow>(),

    TypedConstant("ebLeft", 0, varByte),
    TypedConstant("ebTop", 1, varByte),
    TypedConstant("ebRight", 2, varByte),
    TypedConstant("ebBottom", 3, varByte),
    TypedConstant("esNone", 0, varByte),
    TypedConstant("esRaised", 1, varByte),
    TypedConstant("esLowered", 2, varByte),
    // The sizing orientations. The common-controls unit, registered first, gives soHorizontal
    // and soVertical their values for scripts (0 and 1): the first registration of a name is
    // the one kept, so these two values stay this unit's own and override nothing.
    TypedConstant("soNone", 0, varByte),
    TypedConstant("soHorizontal", 1, varByte),
    TypedConstant("soVertical", 2, varByte),

    Property<TToolWindow, +[](TToolWindow* W) { return Integer(W->EdgeBorders().ToInteger()); },
             +[](TToolWindow* W, const Variant& V) {
               W->SetEdgeBorders(TEdgeBorders::FromInteger(SetBits(V) & 0xFF));
             }>("EdgeBorders", "TEdgeBorders"),
    Property<TToolWindow, &TToolWindow::EdgeInner, &TToolWindow::SetEdgeInner>("EdgeInner", "TEdgeStyle"),
    Property<TToolWindow, &TToolWindow::EdgeOuter, &TToolWindow::SetEdgeOuter>("EdgeOuter", "TEdgeStyle"),
};

}  // namespace

const bind::TUnit& ToolWin_2007() {
  static const bind::TUnit Unit{"ToolWin_2007", cEntries};
  return Unit;
}

}  // namespace qw
