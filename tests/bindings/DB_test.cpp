// The data-access unit as scripts see it: its routines, interfaces, variables and the constants
// whose values other units or the set layouts decide.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ControlFixture.h"
#include "bindings/DataUnits.h"
#include "data/ADODB.h"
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
    // Variants supplies VarType, which the scripts on published properties and aggregates call.
    bind::RegisterUnit(Variants_2007());
    bind::RegisterUnit(DB_2007());
    bind::RegisterUnit(DBClient_2007());
    auto* People = Add<TClientDataSet>("People");
    People->FieldDefs()->Add("ID", ftInteger);
    People->FieldDefs()->Add("Name", ftString, 10);
    People->CreateDataSet();
    // The one record, 7 and Ann, is the source of many expected answers below: Value + 1 is 8,
    // Sum(ID) is 7 and a record count is 1.
    const Variant Row[] = {7, AnsiString("Ann")};
    People->AppendRecord(Row);
  }
  void TearDown() override {
    // Tests change the shared screen's cursor from C++ and from scripts, so it is put back before
    // the next test starts.
    DBScreen()->SetCursor(dcrDefault);
    ControlScriptTest::TearDown();
  }
};

}  // namespace

TEST(DBUnit, RegistersTheUnitsClassesConstantsAndInterfaces) {
  // Counts the entries of the whole unit by kind. The tests that follow narrow this down to single
  // classes, which helps to find where a total went wrong.
  const bind::TTotals Totals = bind::CountEntries(DB_2007());
  EXPECT_EQ(Totals[size_t(bind::TKind::Class)], 61u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Constant)], 163u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Event)], 12u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Interface)], 5u);
  EXPECT_EQ(Totals[size_t(bind::TKind::RecordType)], 3u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Variable)], 2u);
}

/// The distinct methods a unit registers for one class (a name twice would be refused).
size_t MethodsOf(const bind::TUnit& Unit, TClass Class) {
  // Names collects distinct names while Lines counts entries, so a repeated name makes the two
  // differ: 175 entries with one repeat give 174 names.
  std::set<std::string> Names;
  size_t Lines = 0;
  // Owner is a function that yields the class, and entries without one are skipped before it is
  // called. The class must match exactly, so members registered for an ancestor or a descendant
  // are not counted here.
  for (const bind::TEntry& E : Unit.Entries)
    if (E.Kind == bind::TKind::Member && E.Slot < 0 && E.Owner && E.Owner() == Class) {
      Names.insert(E.Name);
      ++Lines;
    }
  // An EXPECT rather than an ASSERT, because ASSERT returns without a value and cannot be used in
  // a function that returns a count. The caller still gets its number and compares it.
  EXPECT_EQ(Names.size(), Lines) << Class->ClassName() << " registers a name twice";
  return Names.size();
}

TEST(DBUnit, RegistersEveryMemberOfDataSetsFieldsAndLinks) {
  // These numbers cover what is registered for the named class itself. Moving a method from
  // TDataSet to a class derived from it lowers the 175, even though scripts could still call it on
  // the derived class.
  EXPECT_EQ(MethodsOf(DB_2007(), TDataSet::StaticClass()), 175u);
  EXPECT_EQ(MethodsOf(DB_2007(), TField::StaticClass()), 55u);
  EXPECT_EQ(MethodsOf(DB_2007(), TDataLink::StaticClass()), 22u);
}

TEST(DBUnit, ErrorsAndMasterLinksAnswerTheirProperties) {
  // Gathers property names into a set, so the order of registration does not matter. Unlike
  // MethodsOf it does not notice a name registered twice, since the set keeps one copy.
  const auto PropertiesOf = [](TClass Class) {
    std::set<std::string> Names;
    for (const bind::TEntry& E : DB_2007().Entries)
      if (E.Kind == bind::TKind::Property && E.Owner && E.Owner() == Class) Names.insert(E.Name);
    return Names;
  };
  // Whole sets are compared, so an extra property fails the test just as a missing one does.
  EXPECT_EQ(PropertiesOf(EUpdateError::StaticClass()),
            (std::set<std::string>{"Context", "ErrorCode", "OriginalException", "PreviousError"}));
  EXPECT_EQ(PropertiesOf(TMasterDataLink::StaticClass()), (std::set<std::string>{"FieldNames", "Fields"}));
}

TEST(DBClientUnit, RegistersTheClientDataSetsMembers) {
  // The members are registered for TCustomClientDataSet, the ancestor, so asking for
  // TClientDataSet here would count something else.
  EXPECT_EQ(MethodsOf(DBClient_2007(), TCustomClientDataSet::StaticClass()), 74u);
  EXPECT_EQ(MethodsOf(DBClient_2007(), TCustomRemoteServer::StaticClass()), 4u);
}

TEST_F(DataScripts, ClientDataSetsCallTheirProviderBetweenEvents) {
  auto* Provider = Add<TDataSetProvider>("Provider");
  // The provider reads from People, so Copy receives the same single record, and the script's
  // DoGetRecords below reports 1.
  Provider->SetDataSet(static_cast<TDataSet*>(Form->FindComponent("People")));
  auto* Copy = Add<TClientDataSet>("Copy");
  Copy->SetProviderName("Provider");
  std::string Events;
  // Both handlers append to one string, so the string shows their order as well as how often they
  // ran. They capture Events by reference and stay attached to Copy, so Events must exist whenever
  // Copy fetches.
  Copy->BeforeGetRecords = [&](TObject*, Variant&) { Events += "before,"; };
  Copy->AfterGetRecords = [&](TObject*, Variant&) { Events += "after"; };
  Copy->Open();
  // Checked before the scripts run, because those ask the provider again. One pair of events means
  // that opening took a single fetch.
  EXPECT_EQ(Events, "before,after");
  // DoGetRecords is asked for -1 records, meaning all of them, and returns the number it delivered
  // through N. FetchMoreData answers False since Open has already brought everything. A client
  // dataset with neither provider nor data refuses Execute, and its script frees it in a finally
  // block, so the error still reaches the answer.
  const test::TScriptCase Cases[] = {
      {"var N: Integer; V, D; begin D := Obj('Copy').DoGetRecords(-1, N, 3, '', V); Result := N end", "1"},
      {"Obj('Copy').FetchMoreData(True)", "False"},
      {"var C; begin C := TClientDataSet.Create(nil); try C.Execute finally C.Free end end",
       "!Missing data provider or data packet"},
      {"begin Obj('Copy').GetIndexInfo('Nope') end", "!Copy: Index 'Nope' not found"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// The scripts call steps that a dataset normally runs by itself. The cases share People, so one
// that edits must cancel before it ends: the SetData(nil) case clears Name and then restores Ann
// for those after it.
TEST_F(DataScripts, ProtectedStepsOfDataSetsAndFields) {
  // Enumerations answer as their ordinals: State 1 is dsBrowse, and bookmark flag 3 is bfInserted,
  // which a freshly initialised buffer carries, while the active record has 0, bfCurrent. A buffer
  // is accepted if it belongs to the dataset or came from AllocRecordBuffer; the number 12345 is
  // neither. The active buffer may be read but not freed, because the dataset owns it. With a nil
  // buffer GetData only tells whether there is a value: False after the clearing.
  const test::TScriptCase Cases[] = {
      // Events run through their own steps.
      {"var D; begin D := Obj('People'); D.DoAfterPost; Result := D.State end", "1"},
      {"Obj('People').GetStateFieldValue(dsBrowse, Obj('People').FieldByName('Name'))", "Ann"},
      {"Obj('People').FindRecord(True, True)", "True"},
      {"Obj('People').GetFieldFullName(Obj('People').FieldByName('Name'))", "Name"},
      {"Obj('People').PSGetQuoteCharW", "\""},
      // Record buffers: the dataset's own and those a script allocated, no other address.
      {"var D, B; begin D := Obj('People'); B := D.AllocRecordBuffer; D.InitRecord(B);"
       " Result := D.GetBookmarkFlag(B); D.FreeRecordBuffer(B) end",
       "3"},
      {"var D; begin D := Obj('People'); Result := D.GetBookmarkFlag(D.ActiveBuffer) end", "0"},
      {"begin Obj('People').GetBookmarkFlag(12345) end", "!People: not a record buffer of the dataset"},
      {"begin Obj('People').FreeRecordBuffer(Obj('People').ActiveBuffer) end",
       "!Only a buffer from AllocRecordBuffer is freed"},
      // A field's data is its value: a nil buffer asks and clears, an address is refused.
      {"Obj('People').GetFieldData(Obj('People').FieldByName('Name'), nil)", "True"},
      {"var F; begin F := Obj('People').FieldByName('Name'); F.DataSet.Edit; F.SetData(nil);"
       " Result := F.GetData(nil); F.DataSet.Cancel end",
       "False"},
      {"Obj('People').FieldByName('Name').GetClassDesc", "(STRING)"},
      {"Obj('People').FieldByName('ID').GetAsInteger", "7"},
      {"var T: string; begin Obj('People').FieldByName('ID').GetText(T, True); Result := T end", "7"},
      {"begin TIntegerField.CheckTypeSize(4) end", "!Invalid field size"},
      {"begin TStringField.CheckTypeSize(4); Result := TBlobField.IsBlob end", "True"},
      {"begin Obj('People').CheckFieldCompatibility(Obj('People').FieldByName('ID'),"
       " Obj('People').FieldDefs.Find('Name')) end",
       "!People: Type mismatch for field 'ID'"},
  };
  // C.Script is printed with a failure, since the loop itself gives no hint of which case went
  // wrong.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// The cases that write ValidChars change the field for the rest of the test, so the one that reads
// the default set of Name has to come before them.
TEST_F(DataScripts, FieldsExposeTheirTypedValuesAndValidCharacters) {
  // A set of characters answers as 32 bytes, one bit for each of 256 characters, with the highest
  // characters first. S[1] therefore holds #248 to #255 and S[32] holds #0 to #7. The digit '0' is
  // character 48, and 48 / 8 = 6, so '0' to '7' are in S[32 - 6], and all eight bits set give 255.
  // An integer is read as bits instead: 2 is bit 1, which admits #1 and neither #0 nor 'a', hence
  // "100"; 0 admits nothing.
  const test::TScriptCase Cases[] = {
      {"Obj('People').FieldByName('ID').Value + 1", "8"},
      {"Obj('People').FieldByName('Name').Value", "Ann"},
      {"Obj('People').FieldList.Count", "2"},
      {"Obj('People').FieldDefList.FieldByName('Name').Size", "10"},
      {"Length(Obj('People').FieldByName('Name').ValidChars)", "32"},
      // Every character of a string field; the integer field's digits and signs only.
      {"var S: string; begin S := Obj('People').FieldByName('Name').ValidChars; Result := Ord(S[1]) end", "255"},
      {"var S: string; begin S := Obj('People').FieldByName('ID').ValidChars; Result := Ord(S[32 - 6]) end",
       "255"},  // '0'..'7'
      {"Obj('People').FieldByName('ID').IsValidChar('a')", "False"},
      // Writing an integer: the characters #0 to #31 of its bits and nothing else.
      {"var F; begin F := Obj('People').FieldByName('Name'); F.ValidChars := 0;"
       " Result := IntToStr(Ord(F.IsValidChar('a'))) + IntToStr(Ord(F.IsValidChar(#1))) end",
       "00"},
      {"var F; begin F := Obj('People').FieldByName('Name'); F.ValidChars := 2;"
       " Result := IntToStr(Ord(F.IsValidChar(#1))) + IntToStr(Ord(F.IsValidChar(#0))) + IntToStr(Ord(F.IsValidChar('a'))) end",
       "100"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(DataScripts, BlobStreamsReadAndWriteTheRecordBeingEdited) {
  // A dataset of its own, because People has no blob field. Its record is shared by the cases
  // below, so their order matters: the size of 3 is read before the later cases change the text.
  auto* Notes = Add<TClientDataSet>("Notes");
  Notes->FieldDefs()->Add("Text", ftMemo);
  Notes->CreateDataSet();
  const Variant Row[] = {AnsiString("abc")};
  Notes->AppendRecord(Row);
  // bmRead works while browsing, but bmWrite needs the record in edit or insert mode. bmReadWrite
  // starts with the stored text, so writing 'de' at position 3 extends abc to abcde. bmWrite
  // starts empty: after 'x' the field holds "x" and not "xbcde". The stream is freed before Post,
  // so its data is in the field when the record is posted.
  const test::TScriptCase Cases[] = {
      {"var S, D; begin D := Obj('Notes'); S := D.CreateBlobStream(D.FieldByName('Text'), bmRead);"
       " Result := S.Size; S.Free end",
       "3"},
      {"var S, D; begin D := Obj('Notes'); S := D.CreateBlobStream(D.FieldByName('Text'), bmWrite) end",
       "!Notes: Dataset not in edit or insert mode"},
      {"var S, D; begin D := Obj('Notes'); D.Edit; S := D.CreateBlobStream(D.FieldByName('Text'), bmReadWrite);"
       " S.Position := 3; S.Write('de', 2); S.Free; D.Post; Result := D.FieldByName('Text').AsString end",
       "abcde"},
      {"var S, D; begin D := Obj('Notes'); D.Edit; S := D.CreateBlobStream(D.FieldByName('Text'), bmWrite);"
       " S.Write('x', 1); S.Free; D.Post; Result := D.FieldByName('Text').AsString end",
       "x"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// A blob stream outlived by its field or dataset refuses to store; reading and freeing it stay harmless.
TEST_F(DataScripts, BlobStreamsOutlivedByTheirFieldRefuseToWrite) {
  // The opening shared by the scripts below: a dataset of their own, in insert mode, with 'ab' in
  // Data. The case text and a closing " end" are added in the loop, so a case must be a list of
  // statements that leaves the block open.
  const char* const Make = "var D, S; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('Data', ftBlob);"
                           " D.CreateDataSet; D.Append; D.FieldByName('Data').AsString := 'ab'; ";
  // Closing is enough to lose the field, because a dataset destroys the fields it created itself
  // when it closes. Setting Size counts as a write and is refused like one. Reading still answers
  // 2, the length of 'ab', since the stream holds its own copy of the data. Freeing a bmWrite
  // stream afterwards must not try to store anything.
  const test::TScriptCase Cases[] = {
      {"S := TClientBlobStream.Create(D.FieldByName('Data'), bmReadWrite); D.Free; S.Write('hello', 5)",
       "!The blob stream's field or its dataset has been freed"},
      {"S := D.CreateBlobStream(D.FieldByName('Data'), bmWrite); D.Close; S.Write('hello', 5)",
       "!The blob stream's field or its dataset has been freed"},
      {"S := D.CreateBlobStream(D.FieldByName('Data'), bmReadWrite); D.Free; S.Size := 1",
       "!The blob stream's field or its dataset has been freed"},
      {"S := D.CreateBlobStream(D.FieldByName('Data'), bmReadWrite); D.Free; Result := S.Size", "2"},
      {"S := D.CreateBlobStream(D.FieldByName('Data'), bmWrite); D.Free; S.Free; Result := 'freed'", "freed"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(std::string(Make) + C.Script + " end"), C.Result) << C.Script;
}

// An update error frees the exception it was given: the script's own one is no longer the script's
// to free, and one that another error holds is copied.
TEST_F(DataScripts, AnUpdateErrorTakesOverTheExceptionItIsGiven) {
  // In the first case U owns O, so the script's O.Free is refused while U lives. In the second,
  // OriginalException = O shows that U holds the object itself and not a copy; once U is freed O
  // is gone too, and calling it reports a freed object. In the two cases with V, U is freed before
  // V is read: the message x survives because V has its own copy. Sharing one object would leave V
  // with a freed exception and free it twice.
  const test::TScriptCase Cases[] = {
      {"var O, U; begin O := EDatabaseError.Create('x'); U := EUpdateError.Create('a', 'b', 1, 2, O);"
       " try O.Free except Result := ExceptionMessage end; U.Free end",
       "EDatabaseError is not the script's to free"},
      {"var O, U; begin O := EDatabaseError.Create('x'); U := EUpdateError.Create('a', 'b', 1, 2, O);"
       " Result := BoolToStr(U.OriginalException = O, True) + U.OriginalException.Message; U.Free;"
       " try O.Free except Result := Result + ' ' + ExceptionMessage end end",
       "Truex The object has been freed: Free"},
      // Given twice, or given another error's: the second error keeps a copy.
      {"var O, U, V; begin O := EDatabaseError.Create('x'); U := EUpdateError.Create('a', 'b', 1, 2, O);"
       " V := EUpdateError.Create('c', '', 0, 0, O); U.Free; Result := V.OriginalException.Message; V.Free end",
       "x"},
      {"var O, U, V; begin O := EDatabaseError.Create('x'); U := EUpdateError.Create('a', 'b', 1, 2, O);"
       " V := EUpdateError.Create('c', '', 0, 0, U.OriginalException); U.Free; Result := V.OriginalException.Message;"
       " V.Free end",
       "x"},
      // A dataset makes its update errors the same way.
      {"var O, U; begin O := EDatabaseError.Create('x'); U := Obj('People').PSGetUpdateException(O, nil);"
       " Result := U.OriginalException.Message; try O.Free except Result := Result + ' ' + ExceptionMessage end;"
       " U.Free end",
       "x EDatabaseError is not the script's to free"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(DataScripts, RoutinesRaiseDatabaseErrors) {
  // DatabaseErrorFmt fills its pattern from the list, so 'No %s' with 'key' becomes "No key". P is
  // passed by reference: ExtractFieldName returns ID and leaves P at 4, just past the semicolon,
  // where the next call would go on. The script appends it as text, hence "ID4".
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
  // Starts from a value other than the default, so that an answer of 2 cannot come from an
  // untouched screen.
  DBScreen()->SetCursor(dcrSQLWait);
  const test::TScriptCase Cases[] = {
      {"DBScreen.Cursor", "2"},
      {"begin DBScreen.Cursor := dcrHourGlass; Result := DBScreen.GetCursor end", "1"},
      {"begin DBApplication.Title := 'Data'; Result := DBApplication.Title end", "Data"},
  };
  // The cases run in order on the same screen: the first reads the cursor set above, and the
  // second replaces it with the one checked after the loop.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(DBScreen()->GetCursor(), dcrHourGlass);
  // The variable itself cannot be replaced, although the properties of the object behind it can be
  // set, as the cases above do.
  EXPECT_EQ(Answer("begin DBScreen := nil end").substr(0, 1), "!");
}

TEST_F(DataScripts, ConstantsKeepTheirLayouts) {
  // The numbers are bit masks built from ordinals, so inserting a value into one of the
  // enumerations changes them. dsEdit, dsInsert and dsSetKey are 2, 3 and 4, giving 4 + 8 + 16 =
  // 28. The 2300 adds bits 5, 6, 7 and 11: 28 + 32 + 64 + 128 + 2048. ftFixedSizeTypes answers
  // with a length of 5, so it has room for forty bits, more than a 32-bit integer holds.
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
  // The second case posts Bo over Ann, so the read that expects Ann has to come first. An unknown
  // name raises with the dataset's name instead of answering Null.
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
  // ID is an input parameter and Total an output one, so packing with [ptOutput] carries Total
  // alone. The result joins two checks in one number: 5, the value from the first trip, times 10,
  // plus 1, the count after the second.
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
  // Without this flag ID would not be marked as a key. The same field serves the C++ call and the
  // script case below.
  People->FieldByName("ID")->SetProviderFlags(TProviderFlags{pfInKey});
  EXPECT_EQ(Support->PSGetKeyFields(), "ID");
  IProviderSupport2* Wide = nullptr;
  ASSERT_TRUE(People->GetInterface(IProviderSupport2::IID, reinterpret_cast<void**>(&Wide)));
  EXPECT_EQ(Wide->PSGetQuoteChar(), u"\"");
  // Each answers the other and the dataset's own interfaces.
  IProviderSupport* Back = nullptr;
  // Going from the wide interface to the narrow one must succeed and end at the pointer held in
  // Support, as both belong to the same dataset.
  EXPECT_EQ(Wide->QueryInterface(IProviderSupport::IID, reinterpret_cast<void**>(&Back)), S_OK);
  EXPECT_EQ(Back, Support);
  for (const char* Name : {"IProviderSupport", "IProviderSupport2"}) {
    const TRegisteredIntfInfo* Info = FindRegisteredInterfaceByName(Name);
    ASSERT_TRUE(Info) << Name;
    // Both interfaces are found by name in the registry with their full method lists, so a method
    // added to one of them changes its count here.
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
  // Registration is what lets the connection close Copy, and it also makes Copy the first entry of
  // DataSets in the last script.
  Connection->RegisterClient(People);
  std::string Events;
  // Records the state of Copy at each event: still open before disconnecting, already closed
  // after. Closing the dataset too early or too late would change the string.
  Connection->BeforeDisconnect = [&](TObject*) { Events += People->Active() ? "open," : "closed,"; };
  Connection->AfterDisconnect = [&](TObject*) { Events += People->Active() ? "open" : "closed"; };
  Connection->Open();
  Connection->Close();
  EXPECT_EQ(Events, "open,closed");
  EXPECT_FALSE(Connection->Connected());
  // Opens Copy again, since the connection's Close shut it. The designer case shows a dataset
  // returning to the open state, so it has to begin open.
  People->Open();

  // BeginDesign and EndDesign are counted. After two begins and one end, S is still 0; the second
  // end reopens Copy and gives 1. The last 1 says that Copy knows D as its designer, so the answer
  // is "011".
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

// One master record and two lines make three changes, so ChangeCount is 3. Assigning XMLData to
// itself loads the master anew, so N is attached to the Lines field again before it can be opened.
// The two lines then come back and the cursor stands on the first, nut. N is freed before M,
// because it reads through a field of M.
TEST_F(DataScripts, NestedDataSetsFromAScript) {
  // A master with a nested dataset field made by field definitions, filled through the nested
  // dataset, saved to XML and read back.
  const test::TScriptCase Cases[] = {
      {"var M, N, D, C; begin M := TClientDataSet.Create(nil); N := TClientDataSet.Create(nil);"
       " try M.FieldDefs.Add('No', ftInteger, 0, False);"
       "  D := M.FieldDefs.AddFieldDef; D.Name := 'Lines'; D.DataType := ftDataSet;"
       "  C := D.AddChild; C.Name := 'Item'; C.DataType := ftString; C.Size := 10;"
       "  M.CreateDataSet; M.AppendRecord([1]); N.DataSetField := M.FieldByName('Lines'); N.Open;"
       "  N.AppendRecord(['nut']); N.AppendRecord(['bolt']);"
       "  Result := IntToStr(M.ChangeCount) + ' ' + BoolToStr(D.HasChildDefs, True) + ' ' + C.ParentDef.Name;"
       "  M.XMLData := M.XMLData; N.DataSetField := M.FieldByName('Lines'); N.Open;"
       "  Result := Result + ' ' + IntToStr(N.RecordCount) + ' ' + N.FieldByName('Item').AsString;"
       " finally N.Free; M.Free end end",
       "3 True Lines 2 nut"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(DataScripts, ParametersFieldsDefinitionsAndErrorsMadeByScripts) {
  // 'wide' takes 4 * 2 bytes plus a two-byte terminator, 10, and a small integer takes 2, hence
  // "wide102True". A date takes 4 bytes, the last digit of "12024-02-294". Creating a parameter or
  // definition with a collection adds it there: Extra becomes the third definition, at index 2.
  // Truncating at position 3 cuts abcdef to abc. ActiveAggs is indexed by grouping level, so the
  // ungrouped count is found at 0 and nothing at 1, which gives "10".
  const test::TScriptCase Cases[] = {
      // A parameter's typed values, each setting its data type; its data is its value.
      {"var P; begin P := TParam.Create(nil, ptInput); P.AsWideString := 'wide'; Result := P.Text"
       " + IntToStr(P.GetDataSize); P.AsSmallInt := 3; Result := Result + IntToStr(P.GetDataSize);"
       " P.SetData(nil); Result := Result + BoolToStr(P.IsNull, True); P.Free end",
       "wide102True"},
      {"var P; begin P := TParam.Create(nil, ptInput); P.GetData(P) end",
       "!A parameter's data is read and written through its value; only a nil buffer is accepted"},
      {"var Ps, P; begin Ps := TParams.Create(nil); P := TParam.Create(Ps, ptOutput); P.Name := 'A';"
       " P.AsDate := EncodeDate(2024, 2, 29); Result := IntToStr(Ps.Count) +"
       " FormatDateTime('yyyy-mm-dd', Ps.ParamByName('A').AsDateTime) + IntToStr(P.GetDataSize); Ps.Free end",
       "12024-02-294"},
      // Fields a script collects, and their enumerator.
      {"var L, E, F, S; begin L := TFields.Create(nil); F := TStringField.Create(nil); F.FieldName := 'Note';"
       " L.Add(F); E := L.GetEnumerator; while E.MoveNext do S := S + E.Current.FieldName;"
       " Result := S + IntToStr(L.Count); L.Clear; Result := Result + IntToStr(L.Count) end",
       "Note10"},
      {"var L; begin L := TFields.Create(nil); L.Add(Obj('People').FieldByName('Name')) end",
       "!Field 'Name' belongs to another dataset"},
      {"var D; begin D := TFieldDef.Create(Obj('People').FieldDefs, 'Extra', ftInteger, 0, True, 3);"
       " Result := IntToStr(Obj('People').FieldDefs.Count) + BoolToStr(D.Required, True) + IntToStr(D.FieldNo)"
       " + IntToStr(Obj('People').FieldDefs.IndexOf('Extra')) end",
       "3True32"},
      {"Obj('People').FieldDefs.DataSet.Name + BoolToStr(Obj('People').FieldDefList.FieldDefs[0].Name = 'ID', True)",
       "PeopleTrue"},
      // Errors carry what their constructors were given.
      {"var E; begin E := EUpdateError.Create('bad row', 'Apply', 12, 3, nil); Result := E.Message + E.Context +"
       " IntToStr(E.ErrorCode) + IntToStr(E.PreviousError) end",
       "bad rowApply123"},
      {"var E; begin E := EReconcileError.Create('gone', 'Delete', 9, 2); Result := E.Message + IntToStr(E.ErrorCode)"
       " + E.Context end",
       "gone9Delete"},
      // A blob stream over a field of a record being edited writes the field.
      {"var D, S; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('Data', ftBlob); D.CreateDataSet; D.Append;"
       " S := TClientBlobStream.Create(D.FieldByName('Data'), bmWrite); S.Write('abcdef', 6); S.Position := 3;"
       " S.Truncate; S.Free; Result := D.FieldByName('Data').AsString; D.Free end",
       "abc"},
      {"var A; begin A := Obj('People').Aggregates.Add; A.Expression := 'Count(ID)'; A.Active := True;"
       " Obj('People').AggregatesActive := True; Result := IntToStr(Obj('People').ActiveAggs[0].Count) +"
       " IntToStr(Obj('People').ActiveAggs[1].Count) end",
       "10"},
  };
  // The Extra definition stays in People's FieldDefs after its case. The cases after it look at
  // the first definition or at other objects, so they do not notice it.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(DataScripts, DefinitionsParametersAndConstraintsAnswerWhatTheirClassesPublish) {
  // The parameter starts as an integer output and is changed: ftFloat is 6 and ptInputOutput is 3,
  // so 6, 3, 4, 9 and 2 read "63492". Attributes 5 is bits 0 and 2, and bit 2 is faRequired, which
  // makes Required true. Index options 6 are bits 1 and 2; setting an expression adds
  // ixExpression, bit 4, so 6 + 16 = 22, and clearing it takes that bit away and returns to 6.
  const test::TScriptCase Cases[] = {
      // A parameter's type, direction and sizes.
      {"var Ps, P; begin Ps := TParams.Create(nil); P := Ps.CreateParam(ftInteger, 'A', ptOutput);"
       " P.Size := 4; P.Precision := 9; P.NumericScale := 2; P.ParamType := ptInputOutput; P.DataType := ftFloat;"
       " Result := IntToStr(P.DataType) + IntToStr(P.ParamType) + IntToStr(P.Size) + IntToStr(P.Precision)"
       " + IntToStr(P.NumericScale); Ps.Free end",
       "63492"},
      // A field definition's attributes are a set of bits; its children a definition list.
      {"var D; begin D := Obj('People').FieldDefs.Find('ID'); D.Precision := 7; D.Attributes := 5;"
       " Result := IntToStr(D.Precision) + IntToStr(D.Attributes) + BoolToStr(D.Required, True)"
       " + IntToStr(D.ChildDefs.Count) end",
       "75True0"},
      // An index definition by its name; an expression index keeps its expression as its fields.
      {"var X; begin X := TIndexDefs.Create(Obj('People')).AddIndexDef; X.Name := 'ByName'; X.Options := 6;"
       " X.DescFields := 'Name'; X.CaseInsFields := 'Name'; X.GroupingLevel := 1;"
       " Result := X.Name + IntToStr(X.Options) + X.DescFields + X.CaseInsFields + IntToStr(X.GroupingLevel);"
       " X.Expression := 'Upper(Name)'; Result := Result + ' ' + X.Fields + IntToStr(X.Options);"
       " X.Expression := ''; Result := Result + ' ' + IntToStr(X.Options) end",
       "ByName6NameName1 Upper(Name)22 6"},
      {"TDefCollection(Obj('People').FieldDefs).Find('Name').Name", "Name"},
      {"var C; begin C := TCheckConstraints.Create(nil).Add; C.CustomConstraint := 'ID > 0';"
       " C.ErrorMessage := 'positive'; C.FromDictionary := 'd'; C.ImportedConstraint := 'i';"
       " Result := C.CustomConstraint + C.ErrorMessage + C.FromDictionary + C.ImportedConstraint end",
       "ID > 0positivedi"},
      {"var D; begin D := TDataSetDesigner.Create(Obj('People')); Result := D.DataSet.Name end", "People"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// The range case must put MinValue and MaxValue back to 0, which means no limit. The program at
// the end stores 40 and tries -1 in the same ID field, and a remaining range of 1 to 9 would
// refuse both before its own handlers could be tested.
TEST_F(DataScripts, FieldsAnswerWhatTheirClassesPublish) {
  // Changing BlobType changes DataType with it: ftWideMemo is 39, so the answer is "3939". Several
  // answers are values run together: "True6-1.52.5" is Currency, a precision of 6, then -1.5 and
  // 2.5. Fields created with nil belong to no dataset, so their scripts free them.
  const test::TScriptCase Cases[] = {
      {"var F; begin F := TStringField.Create(nil); F.Origin := 'People.Name'; F.LookupCache := True;"
       " F.FixedChar := True; Result := F.Origin + BoolToStr(F.LookupCache, True) + BoolToStr(F.FixedChar, True);"
       " F.Free end",
       "People.NameTrueTrue"},
      {"var F; begin F := TFloatField.Create(nil); F.Currency := True; F.Precision := 6; F.MinValue := -1.5;"
       " F.MaxValue := 2.5; Result := BoolToStr(F.Currency, True) + IntToStr(F.Precision) + FloatToStr(F.MinValue)"
       " + FloatToStr(F.MaxValue); F.Free end",
       "True6-1.52.5"},
      {"var F, G; begin F := TBCDField.Create(nil); F.Currency := True; F.Precision := 18; G := TFMTBCDField.Create(nil);"
       " G.Precision := 30; Result := BoolToStr(F.Currency, True) + IntToStr(F.Precision) + IntToStr(G.Precision);"
       " F.Free; G.Free end",
       "True1830"},
      {"var F; begin F := TMemoField.Create(nil); F.BlobType := ftWideMemo; Result := IntToStr(F.BlobType)"
       " + IntToStr(F.DataType); F.Free end",
       "3939"},
      {"var F; begin F := TAggregateField.Create(nil); F.Expression := 'Sum(ID)'; F.Active := True;"
       " F.DisplayFormat := '0.00'; Result := F.Expression + BoolToStr(F.Active, True) + F.DisplayFormat; F.Free end",
       "Sum(ID)True0.00"},
      // An integer field keeps its values within its range.
      {"var F; begin F := Obj('People').FieldByName('ID'); F.MinValue := 1; F.MaxValue := 9;"
       " Result := IntToStr(F.MinValue) + IntToStr(F.MaxValue); Obj('People').Edit; try F.AsInteger := 10"
       " finally Obj('People').Cancel; F.MaxValue := 0; F.MinValue := 0 end end",
       "!10 is not a valid value for field 'ID'. The allowed range is 1 to 9"},
  };
  // In the program after this loop, Edit itself reports the first "data". Storing 5 runs validate,
  // change and data change in that order. Text '4' goes through SetText, which stores 4 * 10 = 40
  // and runs the three again. For -1 the validator notes the value and raises, so nothing follows
  // it and the field keeps 40, which GetText shows as "#40". OnDataChange is attached after
  // DataSet, so the attaching leaves no entry.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;

  // A field's events are the script's: OnValidate sees the value being stored and may refuse it.
  EXPECT_EQ(RunProgram("var Seen;\n"
                       "procedure Validate(Sender); begin Seen := Seen + ' ' + Sender.AsString;"
                       " if Sender.AsInteger < 0 then raise('negative') end;\n"
                       "procedure Changed(Sender); begin Seen := Seen + ' changed' end;\n"
                       "procedure GetText(Sender; var Text; DisplayText); begin Text := '#' + Sender.AsString end;\n"
                       "procedure SetText(Sender; Text); begin Sender.AsInteger := StrToInt(Text) * 10 end;\n"
                       "procedure DataChanged(Sender; Field); begin Seen := Seen + ' data' end;\n"
                       "function Test; var D, F, S; begin D := Obj('People'); F := D.FieldByName('ID');"
                       " S := TDataSource.Create(nil); S.DataSet := D; S.OnDataChange := DataChanged;"
                       " F.OnValidate := Validate; F.OnChange := Changed; F.OnGetText := GetText; F.OnSetText := SetText;"
                       " D.Edit; F.AsInteger := 5; F.Text := '4'; try F.AsInteger := -1 except end;"
                       " Result := Seen + ' ' + F.DisplayText + ' ' + IntToStr(F.AsInteger); D.Cancel;"
                       " F.OnValidate := nil; F.OnChange := nil; F.OnGetText := nil; F.OnSetText := nil; S.Free end;\n"
                       "begin end."),
            " data 5 changed data 40 changed data -1 #40 40");
}

// The arguments a definition's methods take, their defaults, and a collection indexed directly.
TEST_F(DataScripts, DefinitionsTakeTheirArgumentsAndDefaults) {
  // The owner passed to CreateField also decides which dataset the field joins, so FieldCount
  // becomes 1 and D.Free takes the field with it. A given name replaces the definition's. With the
  // object field P as parent, Street counts in P and D stays at 0. The Loose definition has no
  // collection and so no dataset: its field keeps size 5 and D again counts 0, hence "Loose50".
  const test::TScriptCase Cases[] = {
      // CreateField: the owner alone, then the parent field, the name and whether children come.
      {"var D, F; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('A', ftInteger);"
       " F := D.FieldDefs[0].CreateField(D); Result := F.FieldName + IntToStr(D.FieldCount); D.Free end",
       "A1"},
      {"var D, F; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('A', ftInteger);"
       " F := D.FieldDefs[0].CreateField(D, nil); Result := F.FieldName + IntToStr(D.FieldCount); D.Free end",
       "A1"},
      {"var D, F; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('A', ftInteger);"
       " F := D.FieldDefs[0].CreateField(D, nil, 'Other'); Result := F.FieldName + D.Fields[0].FieldName; D.Free end",
       "OtherOther"},
      {"var D, F; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('A', ftInteger);"
       " F := D.FieldDefs[0].CreateField(D, nil, '', False); Result := F.ClassName; D.Free end",
       "TIntegerField"},
      // A part of an object field joins the parent's fields, not the dataset's.
      {"var D, P, F; begin D := TClientDataSet.Create(nil); D.FieldDefs.Add('Street', ftString, 10);"
       " P := TADTField.Create(D); F := D.FieldDefs[0].CreateField(D, P); Result := IntToStr(P.FieldCount)"
       " + P.Fields[0].FieldName + IntToStr(D.FieldCount) + BoolToStr(F.ParentField = P, True); D.Free end",
       "1Street0True"},
      // A definition of no collection makes a field of no dataset.
      {"var D, F; begin D := TClientDataSet.Create(nil); F := TFieldDef.Create(nil, 'Loose', ftString, 5, False, 1)"
       ".CreateField(D); Result := F.FieldName + IntToStr(F.Size) + IntToStr(D.FieldCount); D.Free end",
       "Loose50"},
      // Index definitions update as field definitions do, with no argument.
      {"var X; begin X := TIndexDefs.Create(nil); X.Updated := False; X.Update; Result := X.Updated; X.Free end",
       "True"},
      // Items is the default property of constraints.
      {"var C; begin C := TCheckConstraints.Create(nil); C.Add.ErrorMessage := 'first'; C.Add.ErrorMessage := 'second';"
       " Result := C[1].ErrorMessage + C[0].ErrorMessage; C.Free end",
       "secondfirst"},
      {"var C; begin C := TCheckConstraints.Create(nil); try Result := C[0].ErrorMessage finally C.Free end end",
       "!List index out of bounds (0)"},
  };
  // The last case reads item 0 of an empty collection. Its finally block frees the collection and
  // lets the range error through to the answer.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// AssignValue stores the value a TVarRec record holds; a plain value stands for itself.
TEST_F(DataScripts, AFieldTakesTheValueOfAVarRec) {
  // VType selects the member that is read: 0 is the integer, 1 the boolean, 2 the character and 9
  // the wide character. Type 11 is a string held by address, which this record cannot give, so the
  // field refuses the value. Another kind of record, TDateTimeRec, is refused as well, with a
  // different error. The scripts read the field before Cancel, as cancelling discards the value.
  const test::TScriptCase Cases[] = {
      {"var R, F; begin R := TVarRec; R.VType := 0; R.VInteger := 42; F := Obj('People').FieldByName('ID');"
       " Obj('People').Edit; F.AssignValue(R); Result := F.AsInteger; Obj('People').Cancel end",
       "42"},
      {"var R, F; begin R := TVarRec; R.VType := 1; R.VBoolean := True; F := Obj('People').FieldByName('Name');"
       " Obj('People').Edit; F.AssignValue(R); Result := F.AsString; Obj('People').Cancel end",
       "True"},
      {"var R, F; begin R := TVarRec; R.VType := 2; R.VChar := 'Z'; F := Obj('People').FieldByName('Name');"
       " Obj('People').Edit; F.AssignValue(R); Result := F.AsString; Obj('People').Cancel end",
       "Z"},
      {"var R, F; begin R := TVarRec; R.VType := 9; R.VWideChar := 'W'; F := Obj('People').FieldByName('Name');"
       " Obj('People').Edit; F.AssignValue(R); Result := F.AsString; Obj('People').Cancel end",
       "W"},
      // The record carries no address: a type whose value lies elsewhere has none to give.
      {"var R; begin R := TVarRec; R.VType := 11; Obj('People').Edit;"
       " try Obj('People').FieldByName('Name').AssignValue(R) finally Obj('People').Cancel end end",
       "!Invalid value for field 'Name'"},
      {"var R; begin R := TDateTimeRec; Obj('People').Edit;"
       " try Obj('People').FieldByName('ID').AssignValue(R) finally Obj('People').Cancel end end",
       "!Interface not supported"},
      {"var F; begin F := Obj('People').FieldByName('ID'); Obj('People').Edit; F.AssignValue(9);"
       " Result := F.AsInteger; Obj('People').Cancel end",
       "9"},
  };
  // The cases leave People browsing with its stored values. Those that raise cancel in a finally
  // block, so the next Edit does not meet a record still being edited.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// The data classes' published properties answer the type information routines as a form's do.
TEST_F(DataScripts, PublishedPropertiesOfDataClassesAnswerByName) {
  // The fixture does not register this unit; it is added here because the first script asks a
  // provider for its DataSet.
  bind::RegisterUnit(Provider_2007());
  auto* Provider = Add<TDataSetProvider>("Provider");
  auto* People = static_cast<TClientDataSet*>(Form->FindComponent("People"));
  Provider->SetDataSet(People);
  // Sets the filter's text without switching filtering on; the scripts check that the text can be
  // read by name. Even if applied it would keep the single record, as 7 > 5.
  People->SetFilter("ID > 5");
  People->SetFileName("people.xml");
  // The query is not opened. Its script reads the filter text and then the count of its field
  // definitions, 0, so "Total > 10" and "0" run together as "Total > 100".
  Add<TADOQuery>("Query")->SetFilter("Total > 10");
  // Properties answer by name for components and also for plain objects such as parameters,
  // constraints, aggregates and field definitions. Fields exists on People but is not published,
  // so the routine answers Null, whose VarType is 1, instead of raising. An unknown string
  // property likewise adds nothing to the text. The aggregate case clears the collection, so
  // People is left without the extra item.
  const test::TScriptCase Cases[] = {
      {"GetObjectProperty(Obj('Provider'), 'DataSet').Name", "People"},
      {"GetObjectProperty(Obj('People'), 'FieldDefs').Count", "2"},
      {"GetObjectProperty(Obj('People'), 'Params').Count", "0"},
      {"GetStringProperty(Obj('People'), 'Filter')", "ID > 5"},
      {"GetStringProperty(Obj('People'), 'FileName')", "people.xml"},
      {"GetStringProperty(Obj('Query'), 'Filter') + IntToStr(GetObjectProperty(Obj('Query'), 'FieldDefs').Count)",
       "Total > 100"},
      {"GetStringProperty(Obj('People').FieldByName('Name'), 'FieldName')", "Name"},
      {"GetStringProperty(Obj('People').FieldDefs[1], 'Name')", "Name"},
      {"var F; begin F := TFloatField.Create(nil); F.DisplayFormat := '0.0';"
       " Result := GetStringProperty(F, 'DisplayFormat'); F.Free end",
       "0.0"},
      {"var P; begin P := TParams.Create(nil); P.CreateParam(ftInteger, 'Key', ptInput);"
       " Result := GetStringProperty(P[0], 'Name'); P.Free end",
       "Key"},
      {"var C; begin C := TCheckConstraints.Create(nil); C.Add.ErrorMessage := 'no';"
       " Result := GetStringProperty(C[0], 'ErrorMessage'); C.Free end",
       "no"},
      {"var A; begin A := Obj('People').Aggregates.Add; A.Expression := 'Sum(ID)';"
       " Result := GetStringProperty(A, 'Expression'); Obj('People').Aggregates.Clear end",
       "Sum(ID)"},
      // As for a form, a name the class does not publish answers nothing.
      {"VarType(GetObjectProperty(Obj('People'), 'Fields'))", "1"},
      {"GetStringProperty(Obj(''), 'Name') + GetStringProperty(Obj('People'), 'Nothing')", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// An aggregate made for a dataset keeps it until the dataset goes.
TEST_F(DataScripts, AnAggregateKeepsTheDataSetItWasMadeFor) {
  // The dataset given to the constructor counts even where the collection is nil or belongs to no
  // dataset. A value needs both switches, A.Active and the dataset's AggregatesActive; with the
  // one record, Sum(ID) is 7. When the dataset is freed first, the aggregate lets go of it:
  // DataSet and Value both answer Null, type 1, so the two digits read "11" and freeing A
  // afterwards still works. An aggregate added through People's own collection takes its dataset
  // from there.
  const test::TScriptCase Cases[] = {
      {"var A; begin A := TAggregate.Create(nil, Obj('People')); Result := A.DataSet.Name; A.Free end", "People"},
      {"var L, A; begin L := TAggregates.Create(nil); A := TAggregate.Create(L, Obj('People'));"
       " Result := A.DataSet.Name; L.Free end",
       "People"},
      {"var A; begin A := TAggregate.Create(nil, Obj('People')); A.Expression := 'Sum(ID)'; A.Active := True;"
       " Obj('People').AggregatesActive := True; Result := A.Value; Obj('People').AggregatesActive := False;"
       " A.Free end",
       "7"},
      {"var D, A; begin D := TClientDataSet.Create(nil); A := TAggregate.Create(nil, D); D.Free;"
       " Result := IntToStr(VarType(A.DataSet)) + IntToStr(VarType(A.Value)); A.Free end",
       "11"},
      {"Obj('People').Aggregates.Add.DataSet.Name", "People"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
