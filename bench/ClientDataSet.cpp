// A client dataset beside a SQLite table in memory: appending 1,000,000 records, indexing them on
// a key and finding records by key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

#include "data/DBClient.h"

namespace {

using namespace qw;

// Times a client dataset against an in-memory SQLite table on the same million records: appending,
// building an index on ID, and finding records by key. Both fill functions take their keys from
// KeyOf, so the two sides store and look up the same values in the same order. The index and
// lookup benchmarks fill their store before the timed loop; the append ones time the fill itself,
// together with freeing the result.
constexpr Integer cRecords = 1000000;

/// Keys spread over the range so that the index has work to do.
Integer KeyOf(Integer I) { return Integer((Int64(I) * 7919) % cRecords); }

std::unique_ptr<TClientDataSet> Filled() {
  auto DS = std::make_unique<TClientDataSet>(nullptr);
  DS->FieldDefs()->Add("ID", ftInteger);
  DS->FieldDefs()->Add("Name", ftString, 20);
  DS->FieldDefs()->Add("Amount", ftFloat);
  DS->CreateDataSet();
  DS->SetLogChanges(false);
  // The fields are looked up once here, so the million rounds below pay for no search by name.
  TField* ID = DS->FieldByName("ID");
  TField* Name = DS->FieldByName("Name");
  TField* Amount = DS->FieldByName("Amount");
  for (Integer I = 0; I < cRecords; ++I) {
    DS->Append();
    // The keys are 0 to 999999, each once but out of order, as 7919 shares no factor with
    // 1,000,000: record 1 gets 7919, record 127 gets 5713.
    ID->SetAsInteger(KeyOf(I));
    Name->SetAsString("name");
    Amount->SetAsFloat(I * 0.5);
    DS->Post();
  }
  return DS;
}

void BM_ClientDataSetAppend1M(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(Filled());
}

void BM_ClientDataSetIndex1M(benchmark::State& State) {
  auto DS = Filled();
  for (auto _ : State) {
    // Clearing the index makes the next call a change again in each round; both calls are timed,
    // as the drop and create are for SQLite.
    DS->SetIndexFieldNames("");
    DS->SetIndexFieldNames("ID");
  }
}

void BM_ClientDataSetLocateOnIndex(benchmark::State& State) {
  auto DS = Filled();
  DS->SetIndexFieldNames("ID");
  Integer I = 0;
  for (auto _ : State) {
    bool Found = DS->Locate("ID", Variant(KeyOf(I)), {});
    benchmark::DoNotOptimize(Found);
    // The step shares no factor with cRecords, so every record is asked for once before one
    // repeats: 0, 104729, ..., 942561, 47290.
    I = (I + 104729) % cRecords;
  }
}

void BM_ClientDataSetFindKey(benchmark::State& State) {
  auto DS = Filled();
  DS->SetIndexFieldNames("ID");
  Integer I = 0;
  for (auto _ : State) {
    const Variant Key[] = {Variant(KeyOf(I))};
    bool Found = DS->FindKey(Key);
    benchmark::DoNotOptimize(Found);
    I = (I + 104729) % cRecords;
  }
}

sqlite3* SQLiteFilled() {
  sqlite3* Db;
  sqlite3_open(":memory:", &Db);
  sqlite3_exec(Db, "create table T (ID integer, Name text, Amount real)", nullptr, nullptr, nullptr);
  // One transaction holds all the inserts; otherwise SQLite would commit after each.
  sqlite3_exec(Db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* S;
  sqlite3_prepare_v2(Db, "insert into T values (?, ?, ?)", -1, &S, nullptr);
  for (Integer I = 0; I < cRecords; ++I) {
    sqlite3_bind_int(S, 1, KeyOf(I));
    sqlite3_bind_text(S, 2, "name", -1, SQLITE_STATIC);
    sqlite3_bind_double(S, 3, I * 0.5);
    sqlite3_step(S);
    // A stepped statement must be reset before it can be bound again.
    sqlite3_reset(S);
  }
  sqlite3_finalize(S);
  sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
  // The caller owns the connection and must close it.
  return Db;
}

void BM_SQLiteAppend1M(benchmark::State& State) {
  for (auto _ : State) sqlite3_close(SQLiteFilled());
}

void BM_SQLiteIndex1M(benchmark::State& State) {
  sqlite3* Db = SQLiteFilled();
  for (auto _ : State) {
    // The first round has no index to drop, hence "if exists".
    sqlite3_exec(Db, "drop index if exists IX", nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "create index IX on T (ID)", nullptr, nullptr, nullptr);
  }
  sqlite3_close(Db);
}

void BM_SQLiteLookupOnIndex(benchmark::State& State) {
  sqlite3* Db = SQLiteFilled();
  sqlite3_exec(Db, "create index IX on T (ID)", nullptr, nullptr, nullptr);
  sqlite3_stmt* S;
  sqlite3_prepare_v2(Db, "select Name, Amount from T where ID = ?", -1, &S, nullptr);
  Integer I = 0;
  for (auto _ : State) {
    sqlite3_bind_int(S, 1, KeyOf(I));
    bool Found = sqlite3_step(S) == SQLITE_ROW;
    benchmark::DoNotOptimize(Found);
    sqlite3_reset(S);
    I = (I + 104729) % cRecords;
  }
  sqlite3_finalize(S);
  sqlite3_close(Db);
}

}  // namespace

BENCHMARK(BM_ClientDataSetAppend1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLiteAppend1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientDataSetIndex1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLiteIndex1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientDataSetLocateOnIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientDataSetFindKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SQLiteLookupOnIndex)->Unit(benchmark::kMicrosecond);
