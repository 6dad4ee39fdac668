// The ODBC engine: any data source of the system's driver manager. The connection string's
// parts other than the provider go to the driver as they stand; the user and password given to
// Open are added as UID and PWD.
#include <sql.h>
#include <sqlext.h>

#include "base/OnDemandLibrary.h"
#include "base/Strings.h"
#include "data/ADOEngine.h"

namespace qw::ado {

namespace {

// The driver manager is opened by the first connection through it, not with the program.
#define QW_ODBC_FUNCTIONS(X, L) \
  X(L, SQLAllocHandle) \
  X(L, SQLBindParameter) \
  X(L, SQLColAttribute) \
  X(L, SQLColumns) \
  X(L, SQLDescribeCol) \
  X(L, SQLDisconnect) \
  X(L, SQLDriverConnect) \
  X(L, SQLEndTran) \
  X(L, SQLExecute) \
  X(L, SQLFetch) \
  X(L, SQLFreeHandle) \
  X(L, SQLGetData) \
  X(L, SQLGetDiagRec) \
  X(L, SQLGetInfo) \
  X(L, SQLNumParams) \
  X(L, SQLNumResultCols) \
  X(L, SQLPrepare) \
  X(L, SQLPrimaryKeys) \
  X(L, SQLProcedures) \
  X(L, SQLRowCount) \
  X(L, SQLSetConnectAttr) \
  X(L, SQLSetEnvAttr) \
  X(L, SQLStatistics) \
  X(L, SQLTables)
// Runs SQL and catalogue queries through the ODBC driver manager. OpenODBC builds the driver's
// connection text, opens the library before its first ODBC call, and hands an environment and a
// connection handle to TODBCEngine, which frees them. Each query uses a short-lived TODBCStatement
// on that shared connection, and Execute binds, runs, describes and then copies the rows into the
// result. Return codes that matter go through CheckRc, which raises the driver's own diagnostics;
// optional information is allowed to fail.
extern TOnDemandLibrary LibODBC;
QW_ON_DEMAND_TABLE(LibODBC, QW_ODBC_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibODBC, QW_ODBC_FUNCTIONS, QW_LIBODBC_SONAME, "ODBC connections")


/// The diagnostic records of a handle, joined.
AnsiString Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle) {
  AnsiString Out;
  SQLCHAR State[6], Text[1024];
  SQLINTEGER Native;
  SQLSMALLINT Len;
  // Diagnostic records are numbered from 1, and the call stops answering SQL_SUCCESS once they run
  // out.
  for (SQLSMALLINT I = 1; SQLGetDiagRec(Type, Handle, I, State, &Native, Text, sizeof Text, &Len) == SQL_SUCCESS; ++I) {
    if (!Out.empty()) Out += "; ";
    Out += reinterpret_cast<const char*>(Text);
  }
  return Out.empty() ? AnsiString("ODBC error") : Out;
}

// SQL_NO_DATA is let through because it is no failure: ODBC 3 gives it for an UPDATE or DELETE
// that touches no row, and for a fetch past the end. The diagnostics belong to the handle, so it
// must still be allocated here.
void CheckRc(SQLRETURN Rc, SQLSMALLINT Type, SQLHANDLE Handle) {
  if (!SQL_SUCCEEDED(Rc) && Rc != SQL_NO_DATA) DatabaseError(Diagnostics(Type, Handle));
}

// Owns one statement handle for the length of a scope, so an exception between prepare and fetch
// still frees it. Copying is barred because two owners would free the same handle. It must go
// before the connection does.
class TODBCStatement {
public:
  // A failed allocation leaves no statement to ask, so its diagnostics are read from the
  // connection.
  explicit TODBCStatement(SQLHDBC Dbc) { CheckRc(SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &FStmt), SQL_HANDLE_DBC, Dbc); }
  ~TODBCStatement() { SQLFreeHandle(SQL_HANDLE_STMT, FStmt); }
  TODBCStatement(const TODBCStatement&) = delete;
  TODBCStatement& operator=(const TODBCStatement&) = delete;
  SQLHSTMT operator*() const { return FStmt; }
  void Check(SQLRETURN Rc) const { CheckRc(Rc, SQL_HANDLE_STMT, FStmt); }

private:
  SQLHSTMT FStmt = nullptr;
};

// Chooses how Value will fetch a column. Exact decimals are read as doubles, and types not listed,
// dates among them, come as the driver's text.
TFieldType FieldTypeOfSQL(SQLSMALLINT Type) {
  switch (Type) {
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_INTEGER:
      return ftInteger;
    case SQL_BIGINT:
      return ftLargeint;
    case SQL_BIT:
      return ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return ftFloat;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ftBlob;
    default:
      return ftString;
  }
}

class TODBCEngine final : public TEngine {
public:
  TODBCEngine(SQLHENV Env, SQLHDBC Dbc) : FEnv(Env), FDbc(Dbc) {}
  ~TODBCEngine() override {
    // The order is fixed by ODBC: a connection must be disconnected before its handle is freed,
    // and an environment can go only after its connections.
    SQLDisconnect(FDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
  }

  void Execute(std::string_view SQL, std::span<const Variant> Params, TResult& Result, Int64 MaxRows) override {
    Result = TResult();
    TODBCStatement S(FDbc);
    S.Check(SQLPrepare(*S, (SQLCHAR*)SQL.data(), SQLINTEGER(SQL.size())));
    SQLSMALLINT N = 0;
    S.Check(SQLNumParams(*S, &N));
    // Too few values is an error; extra ones are ignored.
    if (size_t(N) > Params.size()) DatabaseError("No value given for one or more required parameters");
    // The bound values must live until the statement has run.
    std::vector<AnsiString> Texts(static_cast<size_t>(N));
    // These arrays get their full size up front because the driver keeps the addresses of their
    // elements until SQLExecute. Growing one inside the loop could move elements already bound.
    std::vector<Int64> Ints(static_cast<size_t>(N));
    std::vector<double> Floats(static_cast<size_t>(N));
    std::vector<SQLLEN> Lengths(static_cast<size_t>(N));
    // Params counts from 0 and ODBC's parameters from 1, hence I + 1 in each bind.
    for (SQLUSMALLINT I = 0; I < SQLUSMALLINT(N); ++I) {
      const Variant& V = Params[I];
      const TVarType T = VarType(V) & varTypeMask;
      if (T == varEmpty || T == varNull) {
        // The length indicator alone marks the null; no data pointer is needed.
        Lengths[I] = SQL_NULL_DATA;
        S.Check(SQLBindParameter(*S, I + 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &Lengths[I]));
      } else if (VarIsOrdinal(V) || T == varBoolean) {
        Ints[I] = T == varBoolean ? (V.AsBoolean() ? 1 : 0) : V.AsInt64();
        S.Check(SQLBindParameter(*S, I + 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &Ints[I], 0, nullptr));
      } else if (VarIsFloat(V) || T == varCurrency) {
        Floats[I] = V.AsDouble();
        S.Check(SQLBindParameter(*S, I + 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &Floats[I], 0, nullptr));
      } else {
        Texts[I] = VarToStr(V);
        Lengths[I] = SQLLEN(Texts[I].size());
        // The declared size is at least 1, since ODBC can reject a zero VARCHAR size; an empty
        // string still goes as empty because its length entry is 0.
        S.Check(SQLBindParameter(*S, I + 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(1, Texts[I].size()),
                                 0, Texts[I].data(), Lengths[I], &Lengths[I]));
      }
    }
    S.Check(SQLExecute(*S));
    SQLSMALLINT Cols = 0;
    S.Check(SQLNumResultCols(*S, &Cols));
    if (Cols == 0) {
      SQLLEN Count = -1;
      SQLRowCount(*S, &Count);
      // A driver that cannot count gives -1, which is turned into 0 because -1 in RowsAffected
      // stands for a query.
      Result.RowsAffected = Count < 0 ? 0 : Count;
      return;
    }
    Result.Columns.resize(size_t(Cols));
    for (SQLUSMALLINT C = 1; C <= SQLUSMALLINT(Cols); ++C) {
      SQLCHAR Name[256];
      SQLSMALLINT NameLen, Type, Digits, Nullable;
      SQLULEN Size;
      S.Check(SQLDescribeCol(*S, C, Name, sizeof Name, &NameLen, &Type, &Size, &Digits, &Nullable));
      TColumn& Col = Result.Columns[C - 1];
      Col.Name = reinterpret_cast<const char*>(Name);
      Col.DataType = FieldTypeOfSQL(Type);
      // Drivers may report huge sizes for long text, so the declared width is capped; the end of
      // Execute widens it again if a fetched value is longer.
      Col.Size = Col.DataType == ftString ? Integer(std::min<SQLULEN>(Size, 8192)) : 0;
      Col.Required = Nullable == SQL_NO_NULLS;
      SQLCHAR Table[256] = {};
      SQLSMALLINT TableLen = 0;
      // A driver that cannot name the base table leaves it empty, and the key lookup below then
      // skips the column.
      if (SQL_SUCCEEDED(SQLColAttribute(*S, C, SQL_DESC_BASE_TABLE_NAME, Table, sizeof Table, &TableLen, nullptr)))
        Col.BaseTable = reinterpret_cast<const char*>(Table);
      SQLCHAR Base[256] = {};
      // Without a base name the result's own name is used, so the key lookup still has something
      // to match.
      if (SQL_SUCCEEDED(SQLColAttribute(*S, C, SQL_DESC_BASE_COLUMN_NAME, Base, sizeof Base, &TableLen, nullptr)) && Base[0])
        Col.BaseColumn = reinterpret_cast<const char*>(Base);
      else
        Col.BaseColumn = Col.Name;
      SQLLEN AutoInc = SQL_FALSE;
      // The return code is not checked: AutoInc keeps SQL_FALSE when the driver does not support
      // the question.
      SQLColAttribute(*S, C, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &AutoInc);
      Col.AutoIncrement = AutoInc == SQL_TRUE;
    }
    // Keys come from the tables' own descriptions.
    for (TColumn& Col : Result.Columns) {
      if (Col.BaseTable.empty()) continue;
      std::vector<TColumn> TableCols;
      // This happens once per column with a known table, on separate statements while S still
      // holds its unread rows.
      GetColumns(Col.BaseTable, TableCols);
      for (const TColumn& T : TableCols)
        if (SameText(T.Name, Col.BaseColumn)) {
          Col.Key = T.Key;
          Col.AutoIncrement = Col.AutoIncrement || T.AutoIncrement;
        }
    }
    std::vector<Integer> Longest(size_t(Cols), 0);
    Result.Cells = TCellBlocks(Cols);
    SQLRETURN Rc;
    // A failed fetch raises in Check, so the loop cannot spin on an error.
    while ((Rc = SQLFetch(*S)) != SQL_NO_DATA) {
      S.Check(Rc);
      Result.Cells.Reserve(Result.RowCount);
      Variant* Row = Result.Cells.Row(Result.RowCount);
      // Columns are read from left to right, once each, because many drivers let SQLGetData only
      // move forward within a row.
      for (SQLUSMALLINT C = 1; C <= SQLUSMALLINT(Cols); ++C) Row[C - 1] = Value(S, C, Result.Columns[C - 1], Longest[C - 1]);
      ++Result.RowCount;
      // A MaxRows of 0 or less means no limit. Rows left unread are discarded when S is freed.
      if (MaxRows > 0 && Result.RowCount >= MaxRows) break;
    }
    // A text column ends up at least as wide as its longest value and never 0. One described as
    // 2000000 wide is capped at 8192, then becomes 10000 if a value of 10000 bytes was read.
    for (size_t C = 0; C < size_t(Cols); ++C)
      if (Result.Columns[C].DataType == ftString) Result.Columns[C].Size = std::max({Result.Columns[C].Size, Longest[C], 1});
  }

  // ODBC has no call to begin a transaction: with autocommit off, the next statement starts one,
  // and it lasts until End.
  void BeginTrans() override { CheckRc(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0), SQL_HANDLE_DBC, FDbc); }
  void CommitTrans() override { End(SQL_COMMIT); }
  void RollbackTrans() override { End(SQL_ROLLBACK); }

  void GetTableNames(std::vector<AnsiString>& Names, bool SystemTables) override {
    Names.clear();
    TODBCStatement S(FDbc);
    const char* Types = SystemTables ? "TABLE,VIEW,SYSTEM TABLE" : "TABLE,VIEW";
    // Null catalogue and schema arguments leave those unrestricted. Field 3 of each row is the
    // table's name.
    S.Check(SQLTables(*S, nullptr, 0, nullptr, 0, (SQLCHAR*)"%", SQL_NTS, (SQLCHAR*)Types, SQL_NTS));
    while (SQL_SUCCEEDED(SQLFetch(*S))) Names.push_back(Text(*S, 3));
  }

  void GetColumns(std::string_view Table, std::vector<TColumn>& Columns) override {
    Columns.clear();
    // The copy supplies the terminating zero that SQL_NTS relies on; a string_view need not have
    // one.
    const AnsiString T(Table);
    {
      // The block closes the column query before the key query opens, so the two are not active
      // together.
      TODBCStatement S(FDbc);
      S.Check(SQLColumns(*S, nullptr, 0, nullptr, 0, (SQLCHAR*)T.c_str(), SQL_NTS, nullptr, 0));
      while (SQL_SUCCEEDED(SQLFetch(*S))) {
        TColumn C;
        C.Name = Text(*S, 4);
        // The type code arrives as text: "4" is SQL_INTEGER and gives ftInteger. An unreadable
        // code counts as SQL_VARCHAR.
        C.DataType = FieldTypeOfSQL(SQLSMALLINT(StrToIntDef(Text(*S, 5), SQL_VARCHAR)));
        C.Size = C.DataType == ftString ? StrToIntDef(Text(*S, 7), 255) : 0;
        // Field 11 is the nullable flag, where 0 means nulls are not allowed.
        C.Required = Text(*S, 11) == "0";
        C.BaseTable = T;
        C.BaseColumn = C.Name;
        Columns.push_back(std::move(C));
      }
    }
    TODBCStatement K(FDbc);
    // A driver without this call just leaves Key false on the columns.
    if (SQL_SUCCEEDED(SQLPrimaryKeys(*K, nullptr, 0, nullptr, 0, (SQLCHAR*)T.c_str(), SQL_NTS)))
      while (SQL_SUCCEEDED(SQLFetch(*K))) {
        const AnsiString Name = Text(*K, 4);
        for (TColumn& C : Columns)
          if (SameText(C.Name, Name)) C.Key = true;
      }
  }

  void GetProcedureNames(std::vector<AnsiString>& Names) override {
    Names.clear();
    TODBCStatement S(FDbc);
    // Lacking support for procedures gives an empty list instead of an error.
    if (SQL_SUCCEEDED(SQLProcedures(*S, nullptr, 0, nullptr, 0, (SQLCHAR*)"%", SQL_NTS)))
      while (SQL_SUCCEEDED(SQLFetch(*S))) Names.push_back(Text(*S, 3));
  }

  void GetIndexes(std::string_view Table, std::vector<TIndex>& Indexes) override {
    Indexes.clear();
    const AnsiString T(Table);
    TODBCStatement S(FDbc);
    S.Check(SQLStatistics(*S, nullptr, 0, nullptr, 0, (SQLCHAR*)T.c_str(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
    while (SQL_SUCCEEDED(SQLFetch(*S))) {
      const AnsiString Name = Text(*S, 6), Column = Text(*S, 9);
      if (Name.empty()) continue;  // the table's statistics row
      if (Indexes.empty() || Indexes.back().Name != Name) Indexes.push_back(TIndex{Name, {}, Text(*S, 4) == "0", false});
      // SQLStatistics gives one row per indexed column, with an index's rows together and in
      // column order. Rows for A and B under one name therefore become "A;B".
      Indexes.back().Fields += (Indexes.back().Fields.empty() ? "" : ";") + Column;
    }
  }

  // Uses ODBC's call escape, which the driver translates to its own syntax. Two parameters for P
  // give "{call P(?,?)}", and none gives "{call P()}".
  AnsiString CallText(std::string_view Procedure, Integer Count) override {
    AnsiString Text = "{call " + AnsiString(Procedure) + "(";
    for (Integer I = 0; I < Count; ++I) Text += I ? ",?" : "?";
    return Text + ")}";
  }

  AnsiString Version() const override {
    // The zeroed buffers read as empty strings if the driver does not answer.
    SQLCHAR Name[128] = {}, Ver[64] = {};
    SQLSMALLINT Len;
    SQLGetInfo(FDbc, SQL_DBMS_NAME, Name, sizeof Name, &Len);
    SQLGetInfo(FDbc, SQL_DBMS_VER, Ver, sizeof Ver, &Len);
    return AnsiString(reinterpret_cast<const char*>(Name)) + " " + reinterpret_cast<const char*>(Ver);
  }

  AnsiString QuoteChar() const override {
    SQLCHAR Q[8] = {};
    SQLSMALLINT Len;
    SQLGetInfo(FDbc, SQL_IDENTIFIER_QUOTE_CHAR, Q, sizeof Q, &Len);
    // ODBC reports a single space when identifiers cannot be quoted, which becomes an empty
    // string.
    return Q[0] == ' ' ? AnsiString() : AnsiString(reinterpret_cast<const char*>(Q));
  }

private:
  // The transaction is ended before autocommit returns, because switching autocommit on commits
  // whatever is open; in the other order a rollback would come too late.
  void End(SQLSMALLINT Kind) {
    CheckRc(SQLEndTran(SQL_HANDLE_DBC, FDbc, Kind), SQL_HANDLE_DBC, FDbc);
    CheckRc(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0), SQL_HANDLE_DBC, FDbc);
  }

  // Reads one catalogue field as text. Null and a failed read both give an empty string, and the
  // buffer holds at most 511 characters.
  static AnsiString Text(SQLHSTMT S, SQLUSMALLINT Col) {
    char Buf[512];
    SQLLEN Len = 0;
    if (!SQL_SUCCEEDED(SQLGetData(S, Col, SQL_C_CHAR, Buf, sizeof Buf, &Len)) || Len == SQL_NULL_DATA) return {};
    return AnsiString(Buf);
  }

  // Reads column C of the current row in the form its field type asks for, and raises Longest to
  // the byte length of text and binary values so that Execute can size the columns.
  static Variant Value(const TODBCStatement& S, SQLUSMALLINT C, const TColumn& Col, Integer& Longest) {
    SQLLEN Len = 0;
    switch (Col.DataType) {
      case ftInteger:
      case ftLargeint:
      case ftBoolean: {
        SQLBIGINT I = 0;
        S.Check(SQLGetData(*S, C, SQL_C_SBIGINT, &I, 0, &Len));
        if (Len == SQL_NULL_DATA) return Null();
        if (Col.DataType == ftBoolean) return Variant(I != 0);
        // An integer beyond 32 bits, such as an unsigned 3000000000, is kept whole as an Int64.
        if (Col.DataType == ftInteger && I >= INT32_MIN && I <= INT32_MAX) return Variant(int(I));
        return Variant(Int64(I));
      }
      case ftFloat: {
        double D = 0;
        S.Check(SQLGetData(*S, C, SQL_C_DOUBLE, &D, 0, &Len));
        return Len == SQL_NULL_DATA ? Null() : Variant(D);
      }
      default: {
        // Long values come in pieces.
        const SQLSMALLINT Type = Col.DataType == ftBlob ? SQL_C_BINARY : SQL_C_CHAR;
        // Each text piece ends with a zero that is not part of the value, so a full buffer carries
        // 4095 bytes of text but 4096 of binary data.
        const SQLLEN Terminator = Type == SQL_C_CHAR ? 1 : 0;
        AnsiString Out;
        char Buf[4096];
        for (;;) {
          const SQLRETURN Rc = SQLGetData(*S, C, Type, Buf, sizeof Buf, &Len);
          // This must be tested before Check, which lets SQL_NO_DATA pass; otherwise the old
          // buffer would be appended again.
          if (Rc == SQL_NO_DATA) break;
          S.Check(Rc);
          if (Len == SQL_NULL_DATA) return Null();
          // Len tells what was left before this call, not what was put in the buffer. For text of
          // 10000 bytes it reads 10000, 5905 and 1810, and the pieces taken are 4095, 4095 and
          // 1810.
          const SQLLEN Got = (Len == SQL_NO_TOTAL || Len > SQLLEN(sizeof Buf) - Terminator) ? SQLLEN(sizeof Buf) - Terminator : Len;
          Out.append(Buf, size_t(Got));
          // Plain success marks the last piece; a cut one answers SQL_SUCCESS_WITH_INFO and the
          // loop goes on.
          if (Rc == SQL_SUCCESS) break;
        }
        Longest = std::max(Longest, Integer(Out.size()));
        return Variant(std::move(Out));
      }
    }
  }

  SQLHENV FEnv;
  SQLHDBC FDbc;
};

}  // namespace

namespace {
/// A value as a driver reads it: in braces (a closing brace doubled) when it needs them.
AnsiString Braced(const AnsiString& V) {
  // A semicolon would otherwise end the value early. For example, a;b}c becomes {a;b}}c}.
  if (V.find_first_of(";{}=") == AnsiString::npos && (V.empty() || V.front() != ' ')) return V;
  AnsiString Out = "{";
  for (char C : V) Out += C == '}' ? AnsiString("}}") : AnsiString(1, C);
  return Out + "}";
}
}  // namespace

// Translates ADO's key names into those ODBC drivers know, and leaves out the two meant for ADO
// itself. "Data Source" becomes DSN only when no Driver is given, since a DSN and a driver are
// alternative ways to pick the target.
std::unique_ptr<TEngine> OpenODBC(const TConnectionParts& Parts, std::string_view UserID, std::string_view Password) {
  TConnectionParts Driver;
  for (const auto& [K, V] : Parts)
    if (!SameText(K, "Provider") && !SameText(K, "Persist Security Info")) {
      if (SameText(K, "User ID")) Driver.emplace_back("UID", V);
      else if (SameText(K, "Password")) Driver.emplace_back("PWD", V);
      else if (SameText(K, "Data Source") && ConnectionValue(Parts, "Driver").empty()) Driver.emplace_back("DSN", V);
      else Driver.emplace_back(K, V);
    }
  // An empty user or password adds nothing, leaving the login to the connection string or the data
  // source.
  if (!UserID.empty()) Driver.emplace_back("UID", AnsiString(UserID));
  if (!Password.empty()) Driver.emplace_back("PWD", AnsiString(Password));
  // ODBC quotes values in braces, not in quotation marks.
  AnsiString Text;
  for (const auto& [K, V] : Driver) {
    if (!Text.empty()) Text += ';';
    Text += K + '=' + Braced(V);
  }
  if (!LibODBC.Open()) DatabaseError("ODBC is not available: " + LibODBC.Error());
  SQLHENV Env = nullptr;
  SQLHDBC Dbc = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env))) DatabaseError("ODBC is not available");
  // The version has to be set before a connection handle is allocated, or the driver manager
  // refuses the allocation.
  SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc))) {
    // DatabaseError does not return, and no engine owns the handle yet, so it is freed first.
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
    DatabaseError("ODBC is not available");
  }
  // SQL_DRIVER_NOPROMPT makes missing details a failure instead of opening a dialog.
  const SQLRETURN Rc = SQLDriverConnect(Dbc, nullptr, (SQLCHAR*)Text.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(Rc)) {
    // The message is copied out before the handle that holds it is freed.
    const AnsiString Message = Diagnostics(SQL_HANDLE_DBC, Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
    DatabaseError(Message);
  }
  return std::make_unique<TODBCEngine>(Env, Dbc);
}

}  // namespace qw::ado
