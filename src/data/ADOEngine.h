// The database engines behind ADO connections: SQLite (embedded; a file or ":memory:") and any
// ODBC data source. An engine runs SQL with its values bound as parameters, reads results whole
// and lists the schema; the ADO classes (ADODB.h) build datasets and commands on it.
#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/Variant.h"
#include "data/ADODB.h"
#include "data/CellBlocks.h"
#include "data/DB.h"

namespace qw::ado {

/// One column of a result: its name, the field type its values are read as, and the table and
/// column it comes from when the engine can tell (empty for an expression).
struct TColumn {
  AnsiString Name;
  TFieldType DataType = ftString;
  Integer Size = 0;
  AnsiString BaseTable;
  AnsiString BaseColumn;
  bool Key = false;
  bool AutoIncrement = false;
  bool Required = false;
};

/// The rows of a result: each row's values, one per column.
struct TResult {
  std::vector<TColumn> Columns;
  TCellBlocks Cells{0};
  Int64 RowCount = 0;
  /// The rows the statement changed (-1 when it was a query).
  Int64 RowsAffected = -1;
};

/// The Key=Value pairs of a connection string, in their order; a value may be quoted with
/// double or single quotes (a doubled quote inside stands for one).
using TConnectionParts = std::vector<std::pair<AnsiString, AnsiString>>;
TConnectionParts ParseConnectionString(std::string_view Text);
/// The value of Key (case-insensitive; empty when missing).
AnsiString ConnectionValue(const TConnectionParts& Parts, std::string_view Key);
/// The connection string back from its parts (values quoted where they need it).
AnsiString JoinConnectionString(const TConnectionParts& Parts);
/// The connection string with its secrets (passwords) replaced by asterisks: for messages.
AnsiString MaskedConnectionString(std::string_view Text);

/// The rows of a query read one at a time as the caller moves on (a forward-only cursor); the
/// engine's statement stays open until the reader goes.
class TRowReader {
public:
  virtual ~TRowReader() = default;
  std::vector<TColumn> Columns;
  /// Moves to the next row and puts its values into Row (one per column); false after the last.
  virtual bool Next(Variant* Row) = 0;
  /// Puts the values of the row Next last gave into Row again; false when there is none.
  virtual bool Current(Variant* Row) = 0;
};

class TEngine {
public:
  virtual ~TEngine() = default;
  /// Runs SQL with Params bound to its "?" placeholders in order; a statement that returns rows
  /// fills Result's columns and cells (at most MaxRows rows when MaxRows > 0).
  virtual void Execute(std::string_view SQL, std::span<const Variant> Params, TResult& Result, Int64 MaxRows = 0) = 0;
  /// Runs SQL as Execute does and gives its rows through a reader, at most MaxRows when
  /// MaxRows > 0 (nullptr when the statement returns no rows). This one reads the result whole
  /// first; an engine that can step its statements reads a row per Next.
  virtual std::unique_ptr<TRowReader> OpenReader(std::string_view SQL, std::span<const Variant> Params, Int64 MaxRows = 0);
  /// The key the engine gave the last row inserted (0 when it gives none).
  virtual Int64 LastInsertId() { return 0; }
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  virtual void GetTableNames(std::vector<AnsiString>& Names, bool SystemTables) = 0;
  /// The table's columns, with their types, keys and whether they are required.
  virtual void GetColumns(std::string_view Table, std::vector<TColumn>& Columns) = 0;
  virtual void GetProcedureNames(std::vector<AnsiString>& Names) { Names.clear(); }
  /// The table's indexes: name, its fields (semicolon-separated), whether unique, whether primary.
  struct TIndex {
    AnsiString Name, Fields;
    bool Unique = false, Primary = false;
  };
  virtual void GetIndexes(std::string_view Table, std::vector<TIndex>& Indexes) = 0;
  /// The text that calls a stored procedure with Count parameters (empty: the engine has none).
  virtual AnsiString CallText(std::string_view Procedure, Integer Count) {
    return (void)Procedure, (void)Count, AnsiString();
  }
  virtual AnsiString Version() const = 0;
  virtual AnsiString QuoteChar() const { return "\""; }
};

/// The engine a connection string's provider names ("SQLite", the default, or "ODBC"), opened
/// with the user and password given; EDatabaseError for an unknown provider or a failed open.
/// Without MayCreate a database file that is not there is not made: the open fails and says so
/// (a form opened for design writes nothing).
std::unique_ptr<TEngine> OpenEngine(std::string_view ConnectionString, std::string_view UserID,
                                    std::string_view Password, bool MayCreate = true);
std::unique_ptr<TEngine> OpenSQLite(const TConnectionParts& Parts, bool MayCreate = true);
std::unique_ptr<TEngine> OpenODBC(const TConnectionParts& Parts, std::string_view UserID, std::string_view Password);

/// The field type for a column declared with the type name Decl ("varchar(40)", "INTEGER"), and
/// the size it declares (0 when none).
TFieldType FieldTypeOfDecl(std::string_view Decl, Integer& Size);

/// Raises EADOError with Message, after the component's name when it has one.
[[noreturn]] void ADOError(std::string_view Message, TComponent* Component = nullptr);
inline AnsiString Narrow(const WideString& S) { return WideToUtf8(S); }
inline WideString Wide(std::string_view S) { return Utf8ToWide(S); }

/// A connection string given to a command or dataset: it goes to a connection of the client's own
/// (Own), which is made and becomes the client's connection when it uses another one.
template <class TClient>
void SetOwnConnectionString(TClient& Client, std::unique_ptr<TADOConnection>& Own, const WideString& Value) {
  if (!Own || Client.Connection() != Own.get()) {
    auto Made = std::make_unique<TADOConnection>(nullptr);
    Client.SetConnection(Made.get());
    Own = std::move(Made);
  }
  Own->SetConnectionString(Value);
}

}  // namespace qw::ado
