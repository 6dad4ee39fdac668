// Reading 1,000,000 rows of a SQLite table: through a TADOQuery (open, then every record's fields),
// with the default cursor and with a forward-only one, beside the same query stepped through
// sqlite3 itself; and a query's SQL with 12,500 to 100,000 parameters.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "data/ADODB.h"

namespace {

using namespace qw;

constexpr int cRows = 1000000;

/// A file of this process (runs side by side do not share it), removed at the end.
struct TTempFile {
  std::string Name =
      (std::filesystem::temp_directory_path() / ("qw_bench_ado_" + std::to_string(getpid()) + ".db")).string();
  ~TTempFile() { std::filesystem::remove(Name); }
};

/// A database file of cRows rows (ID, Name, Amount), made once per run.
const std::string& DatabaseFile() {
  static const TTempFile Temp;
  static const std::string File = [] {
    const std::string F = Temp.Name;
    std::filesystem::remove(F);
    sqlite3* Db;
    sqlite3_open(F.c_str(), &Db);
    sqlite3_exec(Db, "create table T (ID integer primary key, Name text, Amount real); begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* S;
    sqlite3_prepare_v2(Db, "insert into T values (?, ?, ?)", -1, &S, nullptr);
    for (int I = 0; I < cRows; ++I) {
      sqlite3_bind_int(S, 1, I);
      sqlite3_bind_text(S, 2, "name", -1, SQLITE_STATIC);
      sqlite3_bind_double(S, 3, I * 0.5);
      sqlite3_step(S);
      sqlite3_reset(S);
    }
    sqlite3_finalize(S);
    sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
    return F;
  }();
  return File;
}

constexpr const char* cQuery = "select ID, Name, Amount from T";

/// Opens the query with the cursor asked for and reads every record's fields.
void ReadThroughQuery(benchmark::State& State, TCursorLocation Location, TCursorType Type) {
  TADOConnection Conn(nullptr);
  Conn.SetConnectionString(Utf8ToWide("Data Source=" + DatabaseFile()));
  Conn.Open();
  for (auto _ : State) {
    TADOQuery Q(nullptr);
    Q.SetConnection(&Conn);
    Q.SetCursorLocation(Location);
    Q.SetCursorType(Type);
    Q.SQL()->SetText(cQuery);
    Q.Open();
    TField* ID = Q.FieldByName("ID");
    TField* Name = Q.FieldByName("Name");
    TField* Amount = Q.FieldByName("Amount");
    Int64 Sum = 0;
    double Total = 0;
    size_t Chars = 0;
    while (!Q.Eof()) {
      Sum += ID->AsInteger();
      Chars += Name->AsString().size();
      Total += Amount->AsFloat();
      Q.Next();
    }
    benchmark::DoNotOptimize(Sum + Total + double(Chars));
  }
  State.SetItemsProcessed(State.iterations() * cRows);
}

/// The default cursor: every row read at Open, kept on the client.
void BM_ADOQueryRead1M(benchmark::State& State) { ReadThroughQuery(State, clUseClient, ctKeyset); }
/// A forward-only cursor on the server: the rows read as the query moves.
void BM_ADOQueryForwardOnlyRead1M(benchmark::State& State) {
  ReadThroughQuery(State, clUseServer, ctOpenForwardOnly);
}

void BM_SQLite3Read1M(benchmark::State& State) {
  sqlite3* Db;
  sqlite3_open(DatabaseFile().c_str(), &Db);
  for (auto _ : State) {
    sqlite3_stmt* S;
    sqlite3_prepare_v2(Db, cQuery, -1, &S, nullptr);
    Int64 Sum = 0;
    double Total = 0;
    size_t Chars = 0;
    while (sqlite3_step(S) == SQLITE_ROW) {
      Sum += sqlite3_column_int(S, 0);
      Chars += std::string(reinterpret_cast<const char*>(sqlite3_column_text(S, 1))).size();
      Total += sqlite3_column_double(S, 2);
    }
    sqlite3_finalize(S);
    benchmark::DoNotOptimize(Sum + Total + double(Chars));
  }
  sqlite3_close(Db);
  State.SetItemsProcessed(State.iterations() * cRows);
}

BENCHMARK(BM_ADOQueryRead1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADOQueryForwardOnlyRead1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLite3Read1M)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

/// A query's SQL of Count parameters, set through SQL.Text: the parameters are parsed from it.
void BM_ADOQuerySQLParameters(benchmark::State& State) {
  const int Count = int(State.range(0));
  std::string Text = "select 1 where 0 in (";
  for (int I = 0; I < Count; ++I) Text += (I ? ", :p" : ":p") + std::to_string(I);
  Text += ")";
  for (auto _ : State) {
    TADOQuery Q(nullptr);
    Q.SQL()->SetText(Text);
    benchmark::DoNotOptimize(Q.Parameters()->Count());
  }
  State.SetComplexityN(State.range(0));
}

BENCHMARK(BM_ADOQuerySQLParameters)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
