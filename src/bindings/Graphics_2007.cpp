// The graphics unit for scripts, as far as a printer's pages need it: the canvas's text and
// line drawing. The rest of the unit's vocabulary is not registered yet.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TCanvas, +[](TCanvas* C, Integer X, Integer Y, std::string_view Text) { C->TextOut(X, Y, Text); }>(
        "TextOut", "procedure(X: Integer; Y: Integer; const Text: string)"),
    Method<TCanvas, +[](TCanvas* C, std::string_view Text) { return C->TextWidth(Text); }>(
        "TextWidth", "function(const Text: string): Integer"),
    Method<TCanvas, +[](TCanvas* C, std::string_view Text) { return C->TextHeight(Text); }>(
        "TextHeight", "function(const Text: string): Integer"),
    Method<TCanvas, &TCanvas::MoveTo>("MoveTo", "procedure(X: Integer; Y: Integer)"),
    Method<TCanvas, &TCanvas::LineTo>("LineTo", "procedure(X: Integer; Y: Integer)"),
    Method<TCanvas, +[](TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) { C->Rectangle(X1, Y1, X2, Y2); }>(
        "Rectangle", "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer)"),
    Method<TCanvas, +[](TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) { C->Ellipse(X1, Y1, X2, Y2); }>(
        "Ellipse", "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer)"),
    Method<TCanvas, +[](TCanvas* C, const Variant& Rect) {
      if (const TRect* R = RecordArg<TRect>(Rect)) C->FillRect(*R);
    }>("FillRect", "procedure(const Rect: IDispatch)"),
    Class<TCanvas>(),
};

}  // namespace

const bind::TUnit& Graphics_2007() {
  static const bind::TUnit Unit{"Graphics_2007", cEntries};
  return Unit;
}

}  // namespace qw
