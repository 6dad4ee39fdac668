// ADO as scripts see it: the unit's classes, events and constants, and the adapters that fill in
// default arguments, on a SQLite table in memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "ControlFixture.h"
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "data/ADODB.h"

namespace qw {

namespace {

/// A connection Conn to a database in memory with People (ID, Name), and a table T on it.
class ADOScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    bind::RegisterUnit(DB_2007());
    bind::RegisterUnit(ADODB_2007());
    auto* Conn = Add<TADOConnection>("Conn");
    Conn->SetConnectionString(u"Data Source=:memory:");
    Conn->Execute(u"create table People (ID integer primary key, Name text)");
    Conn->Execute(u"insert into People values (1, 'Ann'), (2, 'Bob'), (3, 'Cy')");
    Conn->Execute(u"create index ByName on People (Name)");
    auto* T = Add<TADOTable>("T");
    T->SetConnection(Conn);
    T->SetTableName(u"People");
    T->SetLockType(ltBatchOptimistic);
    T->Open();
  }
};

}  // namespace

TEST(ADODBUnit, RegistersTheUnitsClassesEventsConstantsAndRoutines) {
  const bind::TTotals Totals = bind::CountEntries(ADODB_2007());
  EXPECT_EQ(Totals[size_t(bind::TKind::Class)], 12u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Event)], 14u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Constant)], 168u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Routine)], 6u);
}

TEST_F(ADOScripts, AdaptersFillInTheirDefaults) {
  const auto File = (std::filesystem::temp_directory_path() / "qw_adodb_script.xml").string();
  const std::pair<std::string, std::string> Cases[] = {
      // CancelBatch without an argument undoes every kept change.
      {"var T; begin T := Obj('T'); T.Edit; T.FieldByName('Name').AsString := 'X'; T.Post; T.Next; T.Delete;"
       " T.CancelBatch; T.First; Result := IntToStr(T.RecordCount) + T.FieldByName('Name').AsString end",
       "3Ann"},
      // Seek with key values alone finds the first equal key.
      {"var T; begin T := Obj('T'); T.IndexName := 'ByName'; if T.Seek('Bob') then "
       "Result := T.FieldByName('ID').AsString end",
       "2"},
      {"begin Obj('T').Seek('Zed', soBefore); Result := Obj('T').FieldByName('Name').AsString end", "Cy"},
      // Requery with no options and with eoExecuteNoRecords (8) reads the rows again.
      {"begin Obj('T').Requery; Obj('T').Requery(8); Result := Obj('T').RecordCount end", "3"},
      {"begin Obj('T').SaveToFile('" + File + "'); Result := FileExists('" + File + "') end", "True"},
      {"Obj('T').RecordStatus", "16"},
      {"Obj('Conn').State", "2"},
      {"Obj('T').Supports(2048)", "True"},
      // Items is the default property; a parameter's value is bound, quote and all.
      {"var Q; begin Q := TADOQuery.Create(nil); Q.Connection := Obj('Conn');"
       " Q.SQL.Text := 'select count(*) as N from People where Name <> :Name';"
       " Q.Parameters[0].Value := 'O''Brien'; Q.Open; Result := Q.FieldByName('N').AsInteger; Q.Free end",
       "3"},
      {"Obj('T').Seek(1, 0, 0)", ""},
  };
  for (const auto& [Script, Result] : Cases) EXPECT_EQ(Answer(Script), Result) << Script;
  std::filesystem::remove(File);
}

TEST_F(ADOScripts, ClassNamesAndMissingItemsAreScriptErrorsATryCatches) {
  const test::TScriptCase Cases[] = {
      // An item past the list's end, on a new connection.
      {"var C; begin C := TADOConnection.Create(nil); try Result := C.Commands[0].Name except"
       " Result := ExceptionMessage end; C.Free end",
       "List index out of bounds"},
      // Instance properties asked of a class.
      {"begin try Result := TADOConnection.Commands[0] except Result := ExceptionMessage end end",
       "Property Commands needs an object"},
      {"begin try Result := TADOTable.RecordCount except Result := ExceptionMessage end end",
       "Property RecordCount needs an object"},
      {"begin try Result := TField.AsString except Result := ExceptionMessage end end",
       "Property AsString needs an object"},
      {"begin try TStringList.Sorted := True except Result := ExceptionMessage end end",
       "Property Sorted needs an object"},
      {"begin try Result := TStringList.Count except Result := ExceptionMessage end end",
       "Property Count needs an object"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(ADOScripts, CommandsAnswerWhatTheirClassPublishes) {
  EXPECT_EQ(Answer("var C; begin C := TADOCommand.Create(nil); Result := IntToStr(C.CommandTimeout)"
                   " + IntToStr(C.ExecuteOptions) + BoolToStr(C.Prepared, True); C.CommandTimeout := 5;"
                   " C.ExecuteOptions := 8; C.Prepared := True; Result := Result + ' ' + IntToStr(C.CommandTimeout)"
                   " + IntToStr(C.ExecuteOptions) + BoolToStr(C.Prepared, True); C.Free end"),
            "300False 58True");
}

}  // namespace qw
