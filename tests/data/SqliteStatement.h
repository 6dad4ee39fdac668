// One statement with its parameters bound, run on a SQLite database: what the test datasets do
// when a provider resolves through them.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "data/DB.h"

namespace qw::test {

/// Runs SQL with Params bound by position; answers the rows changed, raises the database's error.
inline Integer RunBoundStatement(sqlite3* Db, std::string_view SQL, TParams* Params) {
  sqlite3_stmt* S = nullptr;
  if (sqlite3_prepare_v2(Db, std::string(SQL).c_str(), -1, &S, nullptr) != SQLITE_OK)
    throw EDatabaseError(sqlite3_errmsg(Db));
  for (Integer I = 0; I < Params->Count(); ++I) {
    const Variant& V = Params->Items(I)->Value();
    if (VarIsNull(V)) sqlite3_bind_null(S, I + 1);
    else if (VarIsOrdinal(V)) sqlite3_bind_int64(S, I + 1, V.AsInt64());
    else sqlite3_bind_text(S, I + 1, VarToStr(V).c_str(), -1, SQLITE_TRANSIENT);
  }
  const int Rc = sqlite3_step(S);
  sqlite3_finalize(S);
  if (Rc != SQLITE_DONE) throw EDatabaseError(sqlite3_errmsg(Db));
  return sqlite3_changes(Db);
}

}  // namespace qw::test
