// The data-aware controls' units as scripts see them: what each unit registers, the fields and
// key values the controls answer, the navigator buttons' styles and the constants' types.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "bindings/Units.h"
#include "data/DBClient.h"
#include "dbui/DBGrids.h"

namespace qw {

namespace {

using namespace bind;

/// A form with a client dataset Kinds (Code, Title) behind KindSource, and the units registered
/// in the module's order: the older lookup unit before the standard controls.
class DBCtrlsScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    for (const TUnit* U : {&Variants_2007(), &DB_2007(), &dblookup_2007(), &StdCtrls_2007(), &DBCtrls_2007(), &DBGrids_2007()})
      RegisterUnit(*U);
    Kinds = Add<TClientDataSet>("Kinds");
    Kinds->FieldDefs()->Add("Code", ftString, 10);
    Kinds->FieldDefs()->Add("Title", ftString, 20);
    Kinds->CreateDataSet();
    for (const char* Code : {"guest", "staff"}) {
      const Variant V[] = {AnsiString(Code), AnsiString(std::string("T-") + Code)};
      Kinds->AppendRecord(V);
    }
    Add<TDataSource>("KindSource")->SetDataSet(Kinds);
  }
  TClientDataSet* Kinds = nullptr;
};

}  // namespace

TEST(DBCtrlsUnits, RegisterTheirClassesRoutinesPropertiesAndConstants) {
  struct TCase {
    const TUnit& Unit;
    size_t Classes, Properties, Constants;
  };
  const TCase Cases[] = {{DBCtrls_2007(), 20, 30, 20}, {dblookup_2007(), 4, 5, 5}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Unit.Name);
    const TTotals Totals = CountEntries(C.Unit);
    EXPECT_EQ(Totals[size_t(TKind::Class)], C.Classes);
    EXPECT_EQ(Totals[size_t(TKind::Property)], C.Properties);
    EXPECT_EQ(Totals[size_t(TKind::Constant)], C.Constants);
  }
}

TEST_F(DBCtrlsScripts, ControlsAnswerTheirFieldsKeysAndStyles) {
  const test::TScriptCase Cases[] = {
      // No data source: no field.
      {"var E; begin E := TDBEdit.Create(Obj('')); Result := VarIsNull(E.Field); end", "True"},
      {"var C; begin C := TDBLookupComboBox.Create(Obj('')); C.Parent := Obj('');"
       " C.ListSource := Obj('KindSource'); C.KeyField := 'Code'; C.ListField := 'Title';"
       " C.KeyValue := 'staff'; Result := C.KeyValue + ' ' + C.Text; end",
       "staff T-staff"},
      {"var B; begin B := TNavButton.Create(nil); B.NavStyle := [nsAllowTimer, nsFocusRect];"
       " Result := B.NavStyle; B.Free; end",
       "3"},
      {"var N; begin N := TDBNavigator.Create(Obj('')); N.Parent := Obj('');"
       " N.DataSource := Obj('KindSource'); N.BtnClick(nbLast); Result := Obj('Kinds').RecNo; end",
       "2"},
      {"InitRepeatPause", "400"},
      {"VarType(InitRepeatPause) = varWord", "True"},
      {"VarType(RepeatPause) = varByte", "True"},
      {"RepeatPause", "100"},
      {"csDropDownList", "1"},
      {"nbRefresh", "9"},
      {"var G; begin G := TDBGrid.Create(Obj('')); G.Parent := Obj('');"
       " G.DataSource := Obj('KindSource'); G.Columns.Add.FieldName := 'Title';"
       " Result := G.Columns.Count; end",
       "1"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
