// The data-access unit as scripts see it: its routines, interfaces, variables and the constants
// whose values other units or the set layouts decide.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "bindings/DataUnits.h"
#include "data/DBClient.h"
#include "data/Provider.h"

namespace qw {

namespace {

/// The common controls, then the data-access units, as the host registers them; a client dataset
/// People (ID, Name) with one record on the form.
class DataScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    bind::RegisterUnit(DB_2007());
    bind::RegisterUnit(DBClient_2007());
    // The local pointer ends with SetUp. Tests reach the dataset by its name, through
    // Obj('People') in scripts or Form->FindComponent in C++.
    auto* People = Add<TClientDataSet>("People");
    People->FieldDefs()->Add("ID", ftInteger);
    People->FieldDefs()->Add("Name", ftString, 10);
    People->CreateDataSet();
    const Variant Row[] = {7, AnsiString("Ann")};
    People->AppendRecord(Row);
  }
  void TearDown() override {
    // The cursor belongs to an object that outlives the fixture, and one test leaves it at
    // dcrHourGlass. Without the reset that value would carry over into the next test.
    DBScreen()->SetCursor(dcrDefault);
    ControlScriptTest::TearDown();
  }
};

}  // namespace

TEST(DBUnit, RegistersTheUnitsClassesConstantsAndInterfaces) {
  // Exact counts per kind of entry: a class or constant added to the unit must be added to the
  // number here as well.
  const bind::TTotals Totals = bind::CountEntries(DB_2007());
  EXPECT_EQ(Totals[size_t(bind::TKind::Class)], 61u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Constant)], 163u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Event)], 12u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Interface)], 5u);
  EXPECT_EQ(Totals[size_t(bind::TKind::RecordType)], 3u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Variable)], 2u);
}

TEST_F(DataScripts, RoutinesRaiseDatabaseErrors) {
  // A leading "!" in the expected text marks a script that raised, followed by the message.
  // Passing a component puts its name in front, as in "People: Broken"; nil leaves the message
  // bare. ExtractFieldName moves P past the separator: in 'ID; Name' the semicolon is character 3,
  // so P goes from 1 to 4 and the answer is "ID4".
  const test::TScriptCase Cases[] = {
      {"begin DatabaseError('Broken') end", "!Broken"},
      {"begin DatabaseError('Broken', Obj('People')) end", "!People: Broken"},
      {"begin DatabaseErrorFmt('No %s', ['key'], nil) end", "!No key"},
      {"GetFieldProperty(Obj('People'), nil, 'Name').FieldName", "Name"},
      {"begin GetFieldProperty(Obj('People'), Obj('People'), 'Age') end", "!People: Field 'Age' not found"},
      {"var P: Integer; begin P := 1; Result := ExtractFieldName('ID; Name', P) + IntToStr(P) end", "ID4"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(DataScripts, TheScreenAndTheApplicationAreReadOnlyInterfaces) {
  // Set from C++ first, so the script's 2 proves that both sides see one object. The check after
  // the loop proves the other direction with dcrHourGlass.
  DBScreen()->SetCursor(dcrSQLWait);
  const test::TScriptCase Cases[] = {
      {"DBScreen.Cursor", "2"},
      {"begin DBScreen.Cursor := dcrHourGlass; Result := DBScreen.GetCursor end", "1"},
      {"begin DBApplication.Title := 'Data'; Result := DBApplication.Title end", "Data"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(DBScreen()->GetCursor(), dcrHourGlass);
  // Compares the first character alone: the assignment must raise, whatever the wording.
  EXPECT_EQ(Answer("begin DBScreen := nil end").substr(0, 1), "!");
}

TEST_F(DataScripts, ConstantsKeepTheirLayouts) {
  // Small sets answer as an integer with one bit per member. ObjectFieldTypes is bits 26 to 29, 15
  // * 2^26 = 1006632960; dsEditModes is 4 + 8 + 16 = 28; dsWriteModes is bits 2 to 7 plus bit 11,
  // 252 + 2048 = 2300.
  const test::TScriptCase Cases[] = {
      {"ObjectFieldTypes", "1006632960"},
      {"dsEditModes", "28"},
      {"dsWriteModes", "2300"},
      {"Length(ftFixedSizeTypes)", "5"},
      // The common controls registered arDefault first; their value stays.
      {"arDefault", "4"},
      {"rmCenter", "1"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(DataScripts, FieldValuesIsTheDefaultPropertyByName) {
  // D['Name'] must act like D.FieldValues['Name'] both when read and when assigned. The assignment
  // needs Edit before it and Post after it.
  const test::TScriptCase Cases[] = {
      {"var D; begin D := Obj('People'); Result := D['Name'] end", "Ann"},
      {"var D; begin D := Obj('People'); D.Edit; D['Name'] := 'Bo'; D.Post; Result := D.FieldByName('Name').AsString end",
       "Bo"},
      {"var D; begin D := Obj('People'); Result := D['Age'] end", "!People: Field 'Age' not found"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw

namespace qw {

TEST_F(DataScripts, ParametersPackAndUnpack) {
  // The first round trip brings back 5. The second packs the output parameter alone, and unpacking
  // replaces what Q held, so Count is 1 and the result is 5 * 10 + 1 = 51. Appending to Q, or
  // ignoring the filter, would give 52.
  EXPECT_EQ(Run("var P, Q; begin P := TParams.Create(nil); P.CreateParam(ftInteger, 'ID', ptInput).Value := 5;"
                " Q := TParams.Create(nil); UnpackParams(PackageParams(P), Q); Result := Q.ParamByName('ID').Value;"
                " P.CreateParam(ftInteger, 'Total', ptOutput); UnpackParams(PackageParams(P, [ptOutput]), Q);"
                " Result := Result * 10 + Q.Count; P.Free; Q.Free end"),
            "51");
}

}  // namespace qw

namespace qw {

TEST_F(DataScripts, DataSetsAnswerTheProviderSupportInterfaces) {
  TDataSet* People = static_cast<TDataSet*>(Form->FindComponent("People"));
  IProviderSupport* Support = nullptr;
  ASSERT_TRUE(People->GetInterface(IProviderSupport::IID, reinterpret_cast<void**>(&Support)));
  // The key fields are derived from this flag; the script case that expects "ID" from
  // PSGetKeyFields depends on it too.
  People->FieldByName("ID")->SetProviderFlags(TProviderFlags{pfInKey});
  EXPECT_EQ(Support->PSGetKeyFields(), "ID");
  IProviderSupport2* Wide = nullptr;
  ASSERT_TRUE(People->GetInterface(IProviderSupport2::IID, reinterpret_cast<void**>(&Wide)));
  EXPECT_EQ(Wide->PSGetQuoteChar(), u"\"");
  // Each answers the other and the dataset's own interfaces.
  IProviderSupport* Back = nullptr;
  EXPECT_EQ(Wide->QueryInterface(IProviderSupport::IID, reinterpret_cast<void**>(&Back)), S_OK);
  // Compares pointers, so going through the wide interface and back must reach the very same
  // interface of the dataset.
  EXPECT_EQ(Back, Support);
  for (const char* Name : {"IProviderSupport", "IProviderSupport2"}) {
    const TRegisteredIntfInfo* Info = FindRegisteredInterfaceByName(Name);
    ASSERT_TRUE(Info) << Name;
    EXPECT_EQ(Info->Methods.size(), 19u) << Name;
  }
  const test::TScriptCase Cases[] = {
      {"Obj('People').PSGetKeyFields", "ID"},
      {"Obj('People').PSIsSQLBased", "False"},
      {"begin Obj('People').PSExecute end", "!People: The dataset runs no commands"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw

namespace qw {

TEST_F(DataScripts, ConnectionsListsAndTheDesigner) {
  // Copy fetches People's records through a provider, so it can be closed and opened again.
  auto* Provider = Add<TDataSetProvider>("Provider");
  Provider->SetDataSet(static_cast<TDataSet*>(Form->FindComponent("People")));
  auto* People = Add<TClientDataSet>("Copy");
  People->SetProviderName("Provider");
  People->Open();
  // A connection closes its datasets before it disconnects, between its events.
  auto* Connection = Add<TCustomConnection>("Connection");
  Connection->RegisterClient(People);
  std::string Events;
  Connection->BeforeDisconnect = [&](TObject*) { Events += People->Active() ? "open," : "closed,"; };
  Connection->AfterDisconnect = [&](TObject*) { Events += People->Active() ? "open" : "closed"; };
  // The connection has to be open first, so that Close has something to disconnect and fires both
  // events.
  Connection->Open();
  Connection->Close();
  EXPECT_EQ(Events, "open,closed");
  EXPECT_FALSE(Connection->Connected());
  // Closing the connection closed Copy as well. The designer case below needs it open at
  // BeginDesign, or there would be nothing to reopen.
  People->Open();

  // In the designer case BeginDesign is called twice, so the first EndDesign still leaves Copy
  // closed (0). The second opens it (1), and Designer still answers D (1), which gives "011".
  const test::TScriptCase Cases[] = {
      // The flat lists follow the dataset and name what they miss.
      {"var L; begin L := TFieldList.Create(Obj('People')); Result := L.Find('Name').FieldName; L.Free end", "Name"},
      {"var L; begin L := TFieldList.Create(Obj('People')); try L.FieldByName('Age') finally L.Free end end",
       "!People: Field 'Age' not found"},
      {"var L; begin L := TFieldDefList.Create(Obj('People')); Result := L.Find('ID').Name + IntToStr(L.Count); L.Free end",
       "ID2"},
      // The dataset is closed while it is designed and opens again at the end.
      {"var D, S; begin D := TDataSetDesigner.Create(Obj('Copy')); D.BeginDesign; D.BeginDesign; D.EndDesign;"
       " S := Obj('Copy').Active; D.EndDesign; Result := IntToStr(Ord(S)) + IntToStr(Ord(Obj('Copy').Active))"
       " + IntToStr(Ord(Obj('Copy').Designer = D)) end",
       "011"},
      {"Obj('Connection').DataSets[0].Name", "Copy"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
