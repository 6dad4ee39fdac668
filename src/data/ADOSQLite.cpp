// The SQLite engine: a file named by the connection string's "Data Source" (or "Database"), or
// ":memory:" for a database in memory.
#include <sqlite3.h>

#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/OnDemandLibrary.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "data/ADOEngine.h"

namespace qw::ado {

namespace {

// The engine's library is opened by the first connection to a database, not with the program.
#define QW_SQLITE_FUNCTIONS(X, L) \
  X(L, sqlite3_bind_double) \
  X(L, sqlite3_bind_int) \
  X(L, sqlite3_bind_int64) \
  X(L, sqlite3_bind_null) \
  X(L, sqlite3_bind_parameter_count) \
  X(L, sqlite3_bind_text) \
  X(L, sqlite3_busy_timeout) \
  X(L, sqlite3_close_v2) \
  X(L, sqlite3_column_bytes) \
  X(L, sqlite3_column_count) \
  X(L, sqlite3_column_database_name) \
  X(L, sqlite3_column_decltype) \
  X(L, sqlite3_column_int) \
  X(L, sqlite3_column_name) \
  X(L, sqlite3_column_origin_name) \
  X(L, sqlite3_column_table_name) \
  X(L, sqlite3_column_text) \
  X(L, sqlite3_column_type) \
  X(L, sqlite3_column_value) \
  X(L, sqlite3_errmsg) \
  X(L, sqlite3_exec) \
  X(L, sqlite3_finalize) \
  X(L, sqlite3_free) \
  X(L, sqlite3_last_insert_rowid) \
  X(L, sqlite3_libversion) \
  X(L, sqlite3_open_v2) \
  X(L, sqlite3_prepare_v2) \
  X(L, sqlite3_step) \
  X(L, sqlite3_table_column_metadata) \
  X(L, sqlite3_total_changes64) \
  X(L, sqlite3_value_blob) \
  X(L, sqlite3_value_bytes) \
  X(L, sqlite3_value_double) \
  X(L, sqlite3_value_int64) \
  X(L, sqlite3_value_type)
extern TOnDemandLibrary LibSQLite;
QW_ON_DEMAND_TABLE(LibSQLite, QW_SQLITE_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibSQLite, QW_SQLITE_FUNCTIONS, QW_LIBSQLITE_SONAME, "SQLite databases")


class TStatement {
public:
  TStatement(sqlite3* Db, std::string_view SQL, const char** Tail = nullptr) {
    if (sqlite3_prepare_v2(Db, SQL.data(), int(SQL.size()), &FStmt, Tail) != SQLITE_OK)
      DatabaseError(sqlite3_errmsg(Db));
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* operator*() const { return FStmt; }

private:
  sqlite3_stmt* FStmt = nullptr;
};

TFieldType TypeOfValue(int Type) {
  switch (Type) {
    case SQLITE_INTEGER:
      return ftLargeint;
    case SQLITE_FLOAT:
      return ftFloat;
    case SQLITE_BLOB:
      return ftBlob;
    default:
      return ftString;
  }
}

// One value of the row, read through the column's value object: one call into the engine per
// value, the rest reads the value object itself.
Variant Value(sqlite3_stmt* S, int C, TFieldType Type, Integer& Longest) {
  sqlite3_value* V = sqlite3_column_value(S, C);
  switch (sqlite3_value_type(V)) {
    case SQLITE_NULL:
      return Null();
    case SQLITE_INTEGER: {
      const sqlite3_int64 I = sqlite3_value_int64(V);
      if (Type == ftBoolean) return Variant(I != 0);
      if (Type == ftInteger && I >= INT32_MIN && I <= INT32_MAX) return Variant(int(I));
      if (Type == ftFloat) return Variant(double(I));
      if (Type == ftString) return Variant(AnsiString(std::to_string(I)));
      return Variant(Int64(I));
    }
    case SQLITE_FLOAT: {
      const double D = sqlite3_value_double(V);
      if (Type == ftString) return Variant(FloatToStr(D));
      return Variant(D);
    }
    default: {
      const auto* P = static_cast<const char*>(sqlite3_value_blob(V));
      const int Bytes = sqlite3_value_bytes(V);
      Longest = std::max(Longest, Integer(Bytes));
      // Text in a numeric column (SQLite does not enforce column types) stays text too.
      return Variant(AnsiString(P ? P : "", size_t(Bytes)));
    }
  }
}

/// The columns of a statement stepped once (Rc: that step's answer), with their types, base
/// tables and keys.
void Describe(sqlite3* Db, sqlite3_stmt* S, int Rc, std::vector<TColumn>& Columns) {
  const int N = sqlite3_column_count(S);
  Columns.assign(size_t(N), TColumn());
  for (int C = 0; C < N; ++C) {
    TColumn& Col = Columns[size_t(C)];
    Col.Name = sqlite3_column_name(S, C);
    const char* Decl = sqlite3_column_decltype(S, C);
    if (Decl) Col.DataType = FieldTypeOfDecl(Decl, Col.Size);
    else if (Rc == SQLITE_ROW) Col.DataType = TypeOfValue(sqlite3_column_type(S, C));
    if (const char* T = sqlite3_column_table_name(S, C)) Col.BaseTable = T;
    if (const char* O = sqlite3_column_origin_name(S, C)) Col.BaseColumn = O;
    if (!Col.BaseTable.empty()) {
      int NotNull = 0, Pk = 0, AutoInc = 0;
      if (sqlite3_table_column_metadata(Db, sqlite3_column_database_name(S, C), Col.BaseTable.c_str(),
                                        Col.BaseColumn.c_str(), nullptr, nullptr, &NotNull, &Pk, &AutoInc) == SQLITE_OK) {
        Col.Key = Pk != 0;
        Col.Required = NotNull != 0;
        Col.AutoIncrement = AutoInc != 0 || (Pk != 0 && Col.DataType == ftInteger);
      }
    }
  }
}

/// The rows of one query statement, stepped as the dataset moves.
class TSQLiteReader final : public TRowReader {
public:
  TSQLiteReader(sqlite3* Db, std::unique_ptr<TStatement> S, int FirstRc, Int64 MaxRows)
      : FDb(Db), FStatement(std::move(S)), FMaxRows(MaxRows), FPending(FirstRc == SQLITE_ROW) {
    Describe(Db, **FStatement, FirstRc, Columns);
    // Text columns are as wide as they declare (the rows are not known yet).
    for (TColumn& Col : Columns)
      if (Col.DataType == ftString && Col.Size <= 0) Col.Size = 255;
  }
  bool Next(Variant* Row) override {
    FOnRow = false;
    if (!FPending) {
      if (FDone || (FMaxRows > 0 && FRead >= FMaxRows)) return false;
      const int Rc = sqlite3_step(**FStatement);
      if (Rc != SQLITE_ROW) {
        FDone = true;
        if (Rc != SQLITE_DONE) DatabaseError(sqlite3_errmsg(FDb));
        return false;
      }
    }
    FPending = false;
    ++FRead;
    FOnRow = true;
    return Current(Row);
  }
  bool Current(Variant* Row) override {
    if (!FOnRow) return false;
    Integer Longest = 0;
    for (size_t C = 0; C < Columns.size(); ++C) Row[C] = Value(**FStatement, int(C), Columns[C].DataType, Longest);
    return true;
  }

private:
  sqlite3* FDb;
  std::unique_ptr<TStatement> FStatement;
  Int64 FMaxRows, FRead = 0;
  bool FPending;  // the first step, made to learn the columns, gave a row not yet read
  bool FOnRow = false, FDone = false;
};

class TSQLiteEngine final : public TEngine {
public:
  explicit TSQLiteEngine(sqlite3* Db) : FDb(Db) {}
  ~TSQLiteEngine() override { sqlite3_close_v2(FDb); }

  void Execute(std::string_view SQL, std::span<const Variant> Params, TResult& Result, Int64 MaxRows) override {
    Result = TResult();
    // A script may hold several statements; each runs in turn, and the last one's rows are the result.
    const char* Start = SQL.data();
    const char* End = SQL.data() + SQL.size();
    size_t Bound = 0;
    while (Start < End) {
      const char* Tail = nullptr;
      TStatement S(FDb, std::string_view(Start, size_t(End - Start)), &Tail);
      Start = Tail;
      if (!*S) continue;  // white space or a comment
      const int N = sqlite3_bind_parameter_count(*S);
      for (int I = 1; I <= N; ++I, ++Bound) {
        if (Bound >= Params.size()) DatabaseError("No value given for one or more required parameters");
        Bind(*S, I, Params[Bound]);
      }
      Run(*S, Result, MaxRows);
    }
  }

  std::unique_ptr<TRowReader> OpenReader(std::string_view SQL, std::span<const Variant> Params, Int64 MaxRows) override {
    const char* Tail = nullptr;
    auto S = std::make_unique<TStatement>(FDb, SQL, &Tail);
    if (!**S || sqlite3_column_count(**S) == 0) return TEngine::OpenReader(SQL, Params, MaxRows);
    {
      // A script of several statements runs whole, as Execute runs it.
      TStatement Rest(FDb, std::string_view(Tail, size_t(SQL.data() + SQL.size() - Tail)));
      if (*Rest) return TEngine::OpenReader(SQL, Params, MaxRows);
    }
    const int N = sqlite3_bind_parameter_count(**S);
    for (int I = 1; I <= N; ++I) {
      if (size_t(I) > Params.size()) DatabaseError("No value given for one or more required parameters");
      Bind(**S, I, Params[size_t(I - 1)]);
    }
    const int Rc = sqlite3_step(**S);
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE) DatabaseError(sqlite3_errmsg(FDb));
    return std::make_unique<TSQLiteReader>(FDb, std::move(S), Rc, MaxRows);
  }

  Int64 LastInsertId() override { return sqlite3_last_insert_rowid(FDb); }
  void BeginTrans() override { Simple("begin"); }
  void CommitTrans() override { Simple("commit"); }
  void RollbackTrans() override { Simple("rollback"); }

  void GetTableNames(std::vector<AnsiString>& Names, bool SystemTables) override {
    Names.clear();
    TStatement S(FDb, "select name from sqlite_master where type in ('table', 'view') order by name");
    while (sqlite3_step(*S) == SQLITE_ROW) {
      AnsiString Name = Text(*S, 0);
      if (SystemTables || !SameText(std::string_view(Name).substr(0, 7), "sqlite_")) Names.push_back(std::move(Name));
    }
    if (SystemTables) Names.insert(Names.begin(), "sqlite_master");
  }

  void GetColumns(std::string_view Table, std::vector<TColumn>& Columns) override {
    Columns.clear();
    TStatement S(FDb, "select name, type, \"notnull\", pk from pragma_table_info(?)");
    sqlite3_bind_text(*S, 1, Table.data(), int(Table.size()), SQLITE_TRANSIENT);
    Integer Keys = 0;
    while (sqlite3_step(*S) == SQLITE_ROW) {
      TColumn C;
      C.Name = Text(*S, 0);
      C.DataType = FieldTypeOfDecl(Text(*S, 1), C.Size);
      C.Required = sqlite3_column_int(*S, 2) != 0;
      C.Key = sqlite3_column_int(*S, 3) != 0;
      C.BaseTable = AnsiString(Table);
      C.BaseColumn = C.Name;
      Keys += C.Key ? 1 : 0;
      Columns.push_back(std::move(C));
    }
    // An "integer primary key" is the row's own number: the engine gives it when none is set.
    for (TColumn& C : Columns)
      if (C.Key && Keys == 1 && C.DataType == ftInteger) C.AutoIncrement = true;
  }

  void GetIndexes(std::string_view Table, std::vector<TIndex>& Indexes) override {
    Indexes.clear();
    TStatement S(FDb, "select name, \"unique\", origin from pragma_index_list(?) order by seq desc");
    sqlite3_bind_text(*S, 1, Table.data(), int(Table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(*S) == SQLITE_ROW) {
      TIndex I{Text(*S, 0), {}, sqlite3_column_int(*S, 1) != 0, Text(*S, 2) == "pk"};
      TStatement F(FDb, "select name from pragma_index_info(?) order by seqno");
      sqlite3_bind_text(*F, 1, I.Name.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(*F) == SQLITE_ROW) I.Fields += (I.Fields.empty() ? "" : ";") + Text(*F, 0);
      Indexes.push_back(std::move(I));
    }
    // A rowid key has no index of its own: it is the table's order.
    std::vector<TColumn> Columns;
    GetColumns(Table, Columns);
    for (const TColumn& C : Columns)
      if (C.AutoIncrement) Indexes.insert(Indexes.begin(), TIndex{"PRIMARY", C.Name, true, true});
  }

  AnsiString Version() const override { return AnsiString("SQLite ") + sqlite3_libversion(); }

private:
  static AnsiString Text(sqlite3_stmt* S, int Col) {
    const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(S, Col));
    return P ? AnsiString(P, size_t(sqlite3_column_bytes(S, Col))) : AnsiString();
  }

  void Simple(const char* SQL) {
    char* Error = nullptr;
    if (sqlite3_exec(FDb, SQL, nullptr, nullptr, &Error) != SQLITE_OK) {
      const AnsiString Message = Error ? Error : "SQL error";
      sqlite3_free(Error);
      DatabaseError(Message);
    }
  }

  void Bind(sqlite3_stmt* S, int I, const Variant& V) {
    int Rc;
    switch (VarType(V) & varTypeMask) {
      case varEmpty:
      case varNull:
        Rc = sqlite3_bind_null(S, I);
        break;
      case varBoolean:
        Rc = sqlite3_bind_int(S, I, V.AsBoolean() ? 1 : 0);
        break;
      case varSmallint:
      case varInteger:
      case varShortInt:
      case varByte:
      case varWord:
      case varLongWord:
      case varInt64:
        Rc = sqlite3_bind_int64(S, I, V.AsInt64());
        break;
      case varSingle:
      case varDouble:
      case varCurrency:
        Rc = sqlite3_bind_double(S, I, V.AsDouble());
        break;
      default: {
        const AnsiString Text = VarToStr(V);
        Rc = sqlite3_bind_text(S, I, Text.data(), int(Text.size()), SQLITE_TRANSIENT);
      }
    }
    if (Rc != SQLITE_OK) DatabaseError(sqlite3_errmsg(FDb));
  }

  void Run(sqlite3_stmt* S, TResult& Result, Int64 MaxRows) {
    const int N = sqlite3_column_count(S);
    const Int64 ChangesBefore = sqlite3_total_changes64(FDb);
    int Rc = sqlite3_step(S);
    if (N == 0) {
      if (Rc != SQLITE_DONE) DatabaseError(sqlite3_errmsg(FDb));
      Result = TResult();
      Result.RowsAffected = sqlite3_total_changes64(FDb) - ChangesBefore;
      return;
    }
    Result = TResult();
    Describe(FDb, S, Rc, Result.Columns);
    std::vector<Integer> Longest(size_t(N), 0);
    Result.Cells = TCellBlocks(N);
    while (Rc == SQLITE_ROW) {
      Result.Cells.Reserve(Result.RowCount);
      Variant* Row = Result.Cells.Row(Result.RowCount);
      for (int C = 0; C < N; ++C) Row[C] = Value(S, C, Result.Columns[size_t(C)].DataType, Longest[size_t(C)]);
      ++Result.RowCount;
      if (MaxRows > 0 && Result.RowCount >= MaxRows) break;
      Rc = sqlite3_step(S);
    }
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE) DatabaseError(sqlite3_errmsg(FDb));
    for (int C = 0; C < N; ++C) {
      TColumn& Col = Result.Columns[size_t(C)];
      // Text columns are as wide as they declare, and never narrower than their longest value.
      if (Col.DataType == ftString) Col.Size = std::max({Col.Size > 0 ? Col.Size : 255, Longest[size_t(C)]});
    }
  }

  sqlite3* FDb;
};

}  // namespace

std::unique_ptr<TEngine> OpenSQLite(const TConnectionParts& Parts, bool MayCreate) {
  AnsiString File = ConnectionValue(Parts, "Data Source");
  if (File.empty()) File = ConnectionValue(Parts, "Database");
  if (File.empty()) DatabaseError("The connection string names no database (Data Source=<file> or :memory:)");
  if (!FileNameUsable(File))
    DatabaseErrorFmt("Cannot open the database '%s': %s", {FileNameText(File), SysErrorMessage(ENULINNAME)});
  const bool ReadOnly = SameText(ConnectionValue(Parts, "Mode"), "Read");
  if (!LibSQLite.Open()) DatabaseError("SQLite is not available: " + LibSQLite.Error());
  sqlite3* Db = nullptr;
  // A connection is used by one thread at a time, as its datasets are: the engine's own lock on
  // every call (taken several times per value read) is not needed.
  const int Create = MayCreate ? SQLITE_OPEN_CREATE : 0;
  const int Flags = (ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | Create) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(File.c_str(), &Db, Flags, nullptr) != SQLITE_OK) {
    AnsiString Message = Db ? sqlite3_errmsg(Db) : "out of memory";
    // The engine only says it cannot open a file it was not to make; a folder that is not there
    // either is what it says already.
    const AnsiString Folder = ExtractFileDir(File);
    if (!MayCreate && !FileExists(File) && DirectoryExists(Folder.empty() ? "." : Folder))
      Message = "the database file does not exist";
    sqlite3_close_v2(Db);
    DatabaseErrorFmt("Cannot open the database '%s': %s", {File, Message});
  }
  sqlite3_busy_timeout(Db, 5000);
  return std::make_unique<TSQLiteEngine>(Db);
}

}  // namespace qw::ado
