// The data-aware grid for scripts: the grid, its columns and options, so that a script form shows
// a dataset's records.
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "dbui/DBGrids.h"

namespace qw {

namespace {

using namespace bind;
using G = TCustomDBGrid;

// Options crosses as a bit mask with the dg constants as bit numbers: dgEditing, dgTitles and
// dgMultiSelect together are 1 + 4 + 4096 = 4101. Reading gives the mask, and writing accepts a
// script set, which SetBits reduces to the same form. The lambdas for fields state TObject* as
// their result because TField* would otherwise be deduced. Columns, SelectedField and
// SelectedIndex have no writer.
const TEntry cEntries[] = {
    Method<TDBGridColumns, +[](TDBGridColumns* C) { return C->Add(); }>("Add", "function: TColumn"),

    Class<TColumn>(), Class<TCustomDBGrid>(), Class<TDBGrid>(), Class<TDBGridColumns>(),

    TypedConstant("dgEditing", 0, varByte),
    TypedConstant("dgAlwaysShowEditor", 1, varByte),
    TypedConstant("dgTitles", 2, varByte),
    TypedConstant("dgIndicator", 3, varByte),
    TypedConstant("dgColumnResize", 4, varByte),
    TypedConstant("dgColLines", 5, varByte),
    TypedConstant("dgRowLines", 6, varByte),
    TypedConstant("dgTabs", 7, varByte),
    TypedConstant("dgRowSelect", 8, varByte),
    TypedConstant("dgAlwaysShowSelection", 9, varByte),
    TypedConstant("dgConfirmDelete", 10, varByte),
    TypedConstant("dgCancelOnExit", 11, varByte),
    TypedConstant("dgMultiSelect", 12, varByte),

    Property<G, &G::Columns>("Columns", "TDBGridColumns"),
    Property<G, +[](G* Grid) { return Integer(Grid->DBOptions().ToInteger()); },
             +[](G* Grid, const Variant& V) { Grid->SetDBOptions(TDBGridOptions::FromInteger(SetBits(V))); }>("Options",
                                                                                              "TDBGridOptions"),
    Property<G, +[](G* Grid) -> TObject* { return Grid->SelectedField(); }>("SelectedField", "TField"),
    Property<G, &G::SelectedIndex>("SelectedIndex", "Integer"),
    Property<TColumn, &TColumn::FieldName, &TColumn::SetFieldName>("FieldName", "string"),
    Property<TColumn, &TColumn::TitleCaption, &TColumn::SetTitleCaption>("Title", "string"),
    Property<TColumn, &TColumn::Width, &TColumn::SetWidth>("Width", "Integer"),
    Property<TColumn, +[](TColumn* C) -> TObject* { return C->Field(); }>("Field", "TField"),
};

}  // namespace

// Gives other code access to the private table; each call returns the same const unit.
const bind::TUnit& DBGrids_2007() {
  // Constructed at the first call and kept to the program's end, so references handed out remain
  // valid.
  static const bind::TUnit Unit{"DBGrids_2007", cEntries};
  return Unit;
}

}  // namespace qw
