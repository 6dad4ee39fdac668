// The dataset actions for scripts: first, prior, next, last, insert, delete, edit, post, cancel and
// refresh, with the data source they work on.
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "data/DB.h"
#include "bindings/DBActns.h"

namespace qw {

namespace {

using namespace bind;
using A = TDataSetAction;

const TEntry cEntries[] = {
    Method<A, &A::GetDataSet>("GetDataSet", "function(Target: TObject): TDataSet"),

    Class<TDataSetAction>(), Class<TDataSetCancel>(), Class<TDataSetDelete>(), Class<TDataSetEdit>(),
    Class<TDataSetFirst>(), Class<TDataSetInsert>(), Class<TDataSetLast>(), Class<TDataSetNext>(),
    Class<TDataSetPost>(), Class<TDataSetPrior>(), Class<TDataSetRefresh>(),

    Property<A, &A::DataSource, &A::SetDataSource>("DataSource", "TDataSource"),
};

}  // namespace

const bind::TUnit& DBActns_2007() {
  static const bind::TUnit Unit{"DBActns_2007", cEntries};
  return Unit;
}

}  // namespace qw
