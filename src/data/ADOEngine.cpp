// Connection strings and the choice of engine.
#include "data/ADOEngine.h"

#include <algorithm>

#include "base/Strings.h"

namespace qw::ado {

namespace {

// Takes connection strings apart into ordered key and value pairs, puts them back together, and
// chooses the engine from the Provider pair. OpenEngine and MaskedConnectionString both start from
// ParseConnectionString; the second swaps passwords for asterisks and joins the pairs again.
// Declared column types are mapped to field types here too. The base OpenReader runs Execute to
// its end and moves the result into a TResultReader, which then owns the rows it walks.
bool SameKey(std::string_view A, std::string_view B) { return SameText(A, B); }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

bool IsSecretKey(std::string_view Key) {
  return SameKey(Key, "Password") || SameKey(Key, "PWD") || SameKey(Key, "Jet OLEDB:Database Password");
}

}  // namespace

TConnectionParts ParseConnectionString(std::string_view Text) {
  TConnectionParts Parts;
  size_t I = 0;
  while (I < Text.size()) {
    const size_t Eq = Text.find('=', I);
    if (Eq == std::string_view::npos) {
      // A last piece without "=" is kept as a key with an empty value; blanks after a final
      // semicolon add nothing.
      if (!Trim(Text.substr(I)).empty()) Parts.emplace_back(AnsiString(Trim(Text.substr(I))), AnsiString());
      break;
    }
    AnsiString Key(Trim(Text.substr(I, Eq - I)));
    size_t J = Eq + 1;
    while (J < Text.size() && Text[J] == ' ') ++J;
    AnsiString Value;
    if (J < Text.size() && (Text[J] == '"' || Text[J] == '\'')) {
      const char Q = Text[J++];
      while (J < Text.size()) {
        if (Text[J] == Q) {
          // A doubled quote is one quote of the value, so "a""b" in double quotes reads as a"b; a
          // single one ends it.
          if (J + 1 < Text.size() && Text[J + 1] == Q) {
            Value += Q;
            J += 2;
            continue;
          }
          ++J;
          break;
        }
        Value += Text[J++];
      }
      // Text between the closing quote and the next semicolon is dropped.
      const size_t Semi = Text.find(';', J);
      I = Semi == std::string_view::npos ? Text.size() : Semi + 1;
    } else {
      const size_t Semi = Text.find(';', J);
      const size_t End = Semi == std::string_view::npos ? Text.size() : Semi;
      Value = AnsiString(Trim(Text.substr(J, End - J)));
      I = End + 1;
    }
    if (!Key.empty()) Parts.emplace_back(std::move(Key), std::move(Value));
  }
  return Parts;
}

// The first match wins when a key is repeated.
AnsiString ConnectionValue(const TConnectionParts& Parts, std::string_view Key) {
  for (const auto& [K, V] : Parts)
    if (SameKey(K, Key)) return V;
  return {};
}

AnsiString JoinConnectionString(const TConnectionParts& Parts) {
  AnsiString Out;
  for (const auto& [K, V] : Parts) {
    if (!Out.empty()) Out += ';';
    Out += K + '=';
    // Outer spaces need quotes because the parser trims bare values. For example, a;b"c is written
    // as "a;b""c".
    if (V.find_first_of(";\"'") != AnsiString::npos || (!V.empty() && (V.front() == ' ' || V.back() == ' '))) {
      Out += '"';
      for (char C : V) Out += C == '"' ? AnsiString("\"\"") : AnsiString(1, C);
      Out += '"';
    } else {
      Out += V;
    }
  }
  return Out;
}

AnsiString MaskedConnectionString(std::string_view Text) {
  TConnectionParts Parts = ParseConnectionString(Text);
  for (auto& [K, V] : Parts)
    if (IsSecretKey(K)) V = "***";
  return JoinConnectionString(Parts);
}

TFieldType FieldTypeOfDecl(std::string_view Decl, Integer& Size) {
  Size = 0;
  const AnsiString U = UpperCase(Decl);
  // "DECIMAL(10,2)" gives 10, as the number stops at the comma; "varchar(max)" gives 0.
  if (const size_t Open = U.find('('); Open != AnsiString::npos) Size = StrToIntDef(U.substr(Open + 1, U.find_first_of(",)", Open) - Open - 1), 0);
  auto Has = [&U](const char* Word) { return U.find(Word) != AnsiString::npos; };
  // Words match anywhere in the name, so the order decides: BIGINT also contains INT and must be
  // tested first.
  if (Has("BIGINT") || Has("INT8")) return ftLargeint;
  if (Has("INT")) return ftInteger;
  if (Has("BOOL") || Has("BIT")) return ftBoolean;
  if (Has("CHAR") || Has("CLOB") || Has("TEXT")) return ftString;
  if (Has("BLOB") || Has("BINARY")) return ftBlob;
  if (Has("REAL") || Has("FLOA") || Has("DOUB") || Has("NUM") || Has("DEC")) return ftFloat;
  return ftString;  // dates and the rest keep their text exactly
}

std::unique_ptr<TEngine> OpenEngine(std::string_view ConnectionString, std::string_view UserID,
                                    std::string_view Password, bool MayCreate) {
  const TConnectionParts Parts = ParseConnectionString(ConnectionString);
  const AnsiString Provider = ConnectionValue(Parts, "Provider");
  if (Provider.empty() || SameText(Provider, "SQLite")) return OpenSQLite(Parts, MayCreate);
  if (SameText(Provider, "ODBC")) return OpenODBC(Parts, UserID, Password);
  DatabaseErrorFmt("Provider '%s' is not known (SQLite and ODBC are)", {Provider});
}

namespace {

/// A reader over a result read whole.
class TResultReader final : public TRowReader {
public:
  explicit TResultReader(TResult&& R) : FResult(std::move(R)) { Columns = FResult.Columns; }
  bool Next(Variant* Row) override {
    // FRow is -1 before the first row and RowCount after the last, so Current answers false at
    // both ends and further calls of Next stay at the end.
    if (FRow + 1 >= FResult.RowCount) {
      FRow = FResult.RowCount;
      return false;
    }
    ++FRow;
    return Current(Row);
  }
  bool Current(Variant* Row) override {
    if (FRow < 0 || FRow >= FResult.RowCount) return false;
    std::copy_n(FResult.Cells.Row(FRow), Columns.size(), Row);
    return true;
  }

private:
  TResult FResult;
  Int64 FRow = -1;
};

}  // namespace

std::unique_ptr<TRowReader> TEngine::OpenReader(std::string_view SQL, std::span<const Variant> Params, Int64 MaxRows) {
  TResult R;
  Execute(SQL, Params, R, MaxRows);
  // The statement has already run by now, so nullptr means no rows to read, not that nothing
  // happened.
  if (R.Columns.empty()) return nullptr;
  return std::make_unique<TResultReader>(std::move(R));
}

}  // namespace qw::ado
