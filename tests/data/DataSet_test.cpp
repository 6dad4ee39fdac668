// The dataset engine: its states and events, navigation, editing, buffers seen by links, fields.
#include <gtest/gtest.h>

#include <functional>

#include "DataFixture.h"
#include "base/DateTime.h"
#include "base/Strings.h"
#include "support/ComponentText.h"

namespace qw {

namespace {

using test::AddPerson;
using test::Column;
using test::PeopleDataSet;

/// Records every event of a dataset as "Name(State)".
struct TEventLog {
  // Entries are parted by one space with none in front, so a whole run compares equal to one
  // literal, and an empty string means that no hooked event fired.
  std::string Text;
  // Scroll events are not hooked, so a case that moves the cursor logs only the post or cancel
  // that the move sets off.
  void Hook(TDataSet* DS) {
    auto Add = [this](const char* Name) {
      return TDataSetNotifyEvent([this, Name](TDataSet* D) {
        // The number is the state while the handler runs, not the state after the whole action. A
        // post from edit therefore reads "BeforePost(2) AfterPost(1)": still dsEdit before,
        // already dsBrowse after.
        Text += std::string(Text.empty() ? "" : " ") + Name + "(" + std::to_string(int(D->State())) + ")";
      });
    };
    DS->BeforeInsert = Add("BeforeInsert");
    DS->AfterInsert = Add("AfterInsert");
    DS->BeforeEdit = Add("BeforeEdit");
    DS->AfterEdit = Add("AfterEdit");
    DS->BeforePost = Add("BeforePost");
    DS->AfterPost = Add("AfterPost");
    DS->BeforeCancel = Add("BeforeCancel");
    DS->AfterCancel = Add("AfterCancel");
    DS->BeforeDelete = Add("BeforeDelete");
    DS->AfterDelete = Add("AfterDelete");
    DS->OnNewRecord = Add("OnNewRecord");
    DS->BeforeClose = Add("BeforeClose");
    DS->AfterClose = Add("AfterClose");
  }
};

// One row of the transition table. Setup runs before the log is hooked and Act after it, so Events
// holds only what Act itself causes.
struct TTransition {
  const char* Name;
  void (*Setup)(TDataSet*);  // brings the dataset to the starting state
  void (*Act)(TDataSet*);
  // Compared straight after Act, before the test cancels an edit or insert that is still open.
  TDataSetState After;
  const char* Events;
  // Read once any open edit or insert has been cancelled, so an Append that was never posted still
  // gives "Ann,Bob". It is not compared when Act closes the dataset.
  const char* Names;  // the Name column afterwards
};

// Nothing to do: the test has already left the dataset browsing on its first record.
void Browse(TDataSet*) {}
void Editing(TDataSet* D) { D->Edit(); }
void Inserting(TDataSet* D) { D->Insert(); }

// Each row starts from the records Ann (ID 1) and Bob (ID 2) with the cursor on Ann, so edits and
// deletes hit Ann, and an insert lands in front of her.
const TTransition cTransitions[] = {
    {"browse to insert by Append", Browse, [](TDataSet* D) { D->Append(); }, dsInsert,
     "BeforeInsert(1) OnNewRecord(3) AfterInsert(3)", "Ann,Bob"},
    {"browse to insert by Insert", Browse, [](TDataSet* D) { D->Insert(); }, dsInsert,
     "BeforeInsert(1) OnNewRecord(3) AfterInsert(3)", "Ann,Bob"},
    {"browse to edit", Browse, [](TDataSet* D) { D->Edit(); }, dsEdit, "BeforeEdit(1) AfterEdit(2)", "Ann,Bob"},
    {"edit to browse by Post", Editing,
     [](TDataSet* D) {
       D->FieldByName("Name")->SetAsString("Amy");
       D->Post();
     },
     dsBrowse, "BeforePost(2) AfterPost(1)", "Amy,Bob"},
    {"edit to browse by Cancel", Editing,
     [](TDataSet* D) {
       D->FieldByName("Name")->SetAsString("Amy");
       D->Cancel();
     },
     dsBrowse, "BeforeCancel(2) AfterCancel(1)", "Ann,Bob"},
    {"insert to browse by Post", Inserting,
     [](TDataSet* D) {
       // ID is a required field, so without this value the Post would raise and the dataset would
       // stay in dsInsert.
       D->FieldByName("ID")->SetAsInteger(3);
       D->FieldByName("Name")->SetAsString("Cy");
       D->Post();
     },
     dsBrowse, "BeforePost(3) AfterPost(1)", "Cy,Ann,Bob"},
    {"insert to browse by Cancel", Inserting, [](TDataSet* D) { D->Cancel(); }, dsBrowse,
     "BeforeCancel(3) AfterCancel(1)", "Ann,Bob"},
    {"insert to browse by Delete (a cancel)", Inserting, [](TDataSet* D) { D->Delete(); }, dsBrowse,
     "BeforeCancel(3) AfterCancel(1)", "Ann,Bob"},
    {"browse: Delete", Browse, [](TDataSet* D) { D->Delete(); }, dsBrowse, "BeforeDelete(1) AfterDelete(1)", "Bob"},
    {"edit: moving posts the change", Editing,
     [](TDataSet* D) {
       // This change is what makes the following Next post. The next row moves without one and
       // gets a cancel instead.
       D->FieldByName("Name")->SetAsString("Amy");
       D->Next();
     },
     dsBrowse, "BeforePost(2) AfterPost(1)", "Amy,Bob"},
    {"edit without change: moving cancels", Editing, [](TDataSet* D) { D->Next(); }, dsBrowse,
     "BeforeCancel(2) AfterCancel(1)", "Ann,Bob"},
    {"edit: Edit again stays", Editing, [](TDataSet* D) { D->Edit(); }, dsEdit, "", "Ann,Bob"},
    {"browse to inactive", Browse, [](TDataSet* D) { D->Close(); }, dsInactive, "BeforeClose(1) AfterClose(0)", ""},
};

// Carries no state of its own; it only ties the table's rows to the test body as parameters.
class DataSetTransitions : public ::testing::TestWithParam<TTransition> {};

}  // namespace

// Runs one table row on a fresh dataset: fill it, bring it to the starting state, hook the log,
// act, then compare state, events and records in that order.
TEST_P(DataSetTransitions, FireTheirEventsInOrder) {
  const TTransition& T = GetParam();
  auto DS = PeopleDataSet();
  AddPerson(DS.get(), 1, "Ann", "Oslo");
  AddPerson(DS.get(), 2, "Bob", "Rome");
  // Adding leaves the cursor on the record posted last, Bob, while the table's expectations count
  // on Ann being current.
  DS->First();
  T.Setup(DS.get());
  TEventLog Log;
  // Hooked only now, so that the events of filling the dataset and of Setup stay out of the log.
  Log.Hook(DS.get());
  T.Act(DS.get());
  EXPECT_EQ(DS->State(), T.After);
  EXPECT_EQ(Log.Text, T.Events);
  // A closed dataset has no records to walk, so the row that closes it is judged by its state and
  // events alone.
  if (DS->Active()) {
    // Column moves the cursor, and a move ends an open edit or insert by itself. Cancelling first
    // makes sure that the names are those of the stored records. The log was compared earlier
    // because this Cancel adds events to it.
    if (DS->State() != dsBrowse) DS->Cancel();
    EXPECT_EQ(Column(DS.get(), "Name"), T.Names);
  }
}

INSTANTIATE_TEST_SUITE_P(, DataSetTransitions, ::testing::ValuesIn(cTransitions),
                         [](const auto& Info) {
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes an underscore: "browse: Delete" turns into
                           // "browse__Delete". Two rows whose names differ only in punctuation
                           // would clash.
                           std::string N;
                           for (const char* P = Info.param.Name; *P; ++P)
                             N += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
                           return N;
                         });

// BOF and Eof are both true on an empty dataset. MoveBy returns the signed distance really
// travelled, which is shorter than the one asked for when an end stops it.
TEST(DataSet, NavigationKeepsBofEofRecNoAndRecordCount) {
  auto DS = PeopleDataSet();
  EXPECT_TRUE(DS->IsEmpty());
  EXPECT_TRUE(DS->BOF());
  EXPECT_TRUE(DS->Eof());
  for (int I = 1; I <= 5; ++I) AddPerson(DS.get(), I, ("P" + std::to_string(I)).c_str(), "X");
  EXPECT_EQ(DS->RecordCount(), 5);
  DS->First();
  EXPECT_TRUE(DS->BOF());
  EXPECT_EQ(DS->RecNo(), 1);
  EXPECT_EQ(DS->MoveBy(3), 3);
  EXPECT_EQ(DS->RecNo(), 4);
  EXPECT_EQ(DS->MoveBy(10), 1);  // only one more record
  EXPECT_TRUE(DS->Eof());
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 5);
  // Stepping back from record 5 to record 4 clears Eof, so the MoveBy(-10) below has three records
  // to cross before it stops at the first and returns -3.
  DS->Prior();
  EXPECT_FALSE(DS->Eof());
  EXPECT_EQ(DS->MoveBy(-10), -3);
  EXPECT_TRUE(DS->BOF());
  // Record numbers count from 1, so 3 is the record named "P3".
  DS->SetRecNo(3);
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "P3");
  DS->Last();
  EXPECT_TRUE(DS->Eof());
  EXPECT_EQ(DS->RecNo(), 5);
}

TEST(DataSet, InsertPlacesTheRecordBeforeTheCurrentOne) {
  auto DS = PeopleDataSet();
  AddPerson(DS.get(), 1, "A", "");
  AddPerson(DS.get(), 2, "C", "");
  // Moves to "C", the second record, so that the insert has a record on either side and its place
  // between them can be told from an append.
  DS->First();
  DS->Next();
  DS->Insert();
  DS->FieldByName("ID")->SetAsInteger(3);
  DS->FieldByName("Name")->SetAsString("B");
  DS->Post();
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "B");
  EXPECT_EQ(Column(DS.get(), "Name"), "A,B,C");
}

TEST(DataSet, BookmarksReturnToTheirRecord) {
  auto DS = PeopleDataSet();
  for (int I = 1; I <= 4; ++I) AddPerson(DS.get(), I, ("N" + std::to_string(I)).c_str(), "");
  DS->First();
  DS->Next();
  const TBookmark B = DS->GetBookmark();
  DS->Last();
  DS->GotoBookmark(B);
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 2);
  // Deleting the record ends its bookmark, although the dataset still has other records. Column in
  // the fixture makes the same BookmarkValid test before it goes back to where it was.
  DS->Delete();
  EXPECT_FALSE(DS->BookmarkValid(B));
}

// A refused Post keeps the dataset in dsInsert with the record still open, so the caller can mend
// it or must cancel it before going on.
TEST(DataSet, RequiredFieldsAndReadOnlyDatasetsRefuse) {
  auto DS = PeopleDataSet();
  DS->Append();
  DS->FieldByName("Name")->SetAsString("nobody");
  try {
    DS->Post();
    FAIL() << "posted without the required ID";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message, "Field 'ID' must have a value");
  }
  EXPECT_EQ(DS->State(), dsInsert);
  DS->Cancel();
  AddPerson(DS.get(), 1, "x", "");
  DS->SetReadOnly(true);
  EXPECT_THROW(DS->Edit(), EDatabaseError);
  EXPECT_THROW(DS->FieldByName("Name")->SetAsString("y"), EDatabaseError);  // not in edit mode
}

// The handler's Action decides the outcome: daRetry runs the post again with whatever the handler
// changed, and daAbort ends it with EAbort in place of the database error.
TEST(DataSet, ErrorEventsDecideWhatAFailedPostDoes) {
  auto DS = PeopleDataSet();
  int Calls = 0;
  DS->OnPostError = TDataSetErrorEvent([&](TDataSet* D, EDatabaseError*, TDataAction& Action) {
    ++Calls;
    // The second record arrives with ID 1, which the unique index already holds. Changing it to 7
    // lets the retry succeed, hence exactly one call. A retry without a change would meet the same
    // violation again.
    D->FieldByName("ID")->SetAsInteger(7);  // mend the record and try again
    Action = daRetry;
  });
  DS->AddIndex("ById", "ID", {ixUnique});
  DS->SetIndexName("ById");
  AddPerson(DS.get(), 1, "a", "");
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(1);  // a key violation
  DS->Post();
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Column(DS.get(), "ID"), "1,7");
  DS->OnPostError = TDataSetErrorEvent([](TDataSet*, EDatabaseError*, TDataAction& Action) { Action = daAbort; });
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(1);
  EXPECT_THROW(DS->Post(), EAbort);
}

TEST(DataSet, FieldConversionsAndTheirErrors) {
  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("I", ftInteger);
  DS.FieldDefs()->Add("S", ftString, 5);
  DS.FieldDefs()->Add("F", ftFloat);
  DS.FieldDefs()->Add("B", ftBoolean);
  DS.FieldDefs()->Add("D", ftDateTime);
  DS.FieldDefs()->Add("W", ftSmallint);
  DS.FieldDefs()->Add("C", ftBCD);
  DS.FieldDefs()->Add("M", ftFMTBcd);
  DS.CreateDataSet();
  DS.Append();
  DS.FieldByName("I")->SetAsString("42");
  DS.FieldByName("S")->SetAsString("abcdefgh");  // cut to the size
  DS.FieldByName("F")->SetAsFloat(2.5);
  DS.FieldByName("B")->SetAsString("t");
  DS.FieldByName("D")->SetAsDateTime(EncodeDate(2024, 2, 29));
  DS.FieldByName("C")->SetAsString("12.3456");
  // Thirty digits before the point and nine after it are more than a double or a Currency can
  // hold, so reading back the same text shows that the value never passed through either.
  DS.FieldByName("M")->SetAsString("123456789012345678901234567890.123456789");
  EXPECT_THROW(DS.FieldByName("W")->SetAsInteger(70000), EDatabaseError);
  // Text that is no number raises EConvertError, while a number outside the field's range, as for
  // W above, raises EDatabaseError.
  EXPECT_THROW(DS.FieldByName("I")->SetAsString("x"), EConvertError);
  EXPECT_THROW(DS.FieldByName("B")->SetAsString("maybe"), EDatabaseError);
  EXPECT_THROW(DS.FieldByName("B")->AsDateTime(), EDatabaseError);
  DS.Post();
  EXPECT_EQ(DS.FieldByName("I")->AsInteger(), 42);
  EXPECT_EQ(DS.FieldByName("S")->AsString(), "abcde");
  EXPECT_EQ(DS.FieldByName("F")->AsString(), "2.5");
  EXPECT_TRUE(DS.FieldByName("B")->AsBoolean());
  EXPECT_EQ(DS.FieldByName("B")->AsString(), "True");
  // Currency counts in ten-thousandths, so 12.3456 is the raw value 123456 and the comparison is
  // exact.
  EXPECT_EQ(DS.FieldByName("C")->AsCurrency(), Currency::FromRaw(123456));
  EXPECT_EQ(DS.FieldByName("M")->AsString(), "123456789012345678901234567890.123456789");
  EXPECT_TRUE(DS.FieldByName("W")->IsNull());
  EXPECT_EQ(DS.FieldByName("W")->AsString(), "");
  EXPECT_EQ(VarType(DS.FieldByName("W")->AsVariant()), varNull);
  // The format shapes DisplayText only: AsString gave "2.5" above, and the same value now displays
  // as "2.50".
  static_cast<TFloatField*>(DS.FieldByName("F"))->SetDisplayFormat("0.00");
  EXPECT_EQ(DS.FieldByName("F")->DisplayText(), "2.50");
}

// A value past an integer field's range raises the field's range error, whichever way it comes;
// the field keeps its value.
TEST(DataSet, IntegerFieldsRefuseValuesPastTheirRange) {
  const struct {
    TFieldType Type;
    // Held in 64 bits so that values past the 32-bit range can be written down. All of them are
    // also exact as a double, so the SetAsFloat way tests the same number.
    Int64 Past;
    const char* Range;
  } Types[] = {
      {ftInteger, 99999999999LL, "The allowed range is -2147483648 to 2147483647"},
      {ftInteger, -2147483649LL, "The allowed range is -2147483648 to 2147483647"},
      {ftSmallint, 40000, "The allowed range is -32768 to 32767"},
      {ftWord, 65536, "The allowed range is 0 to 65535"},
      {ftWord, -1, "The allowed range is 0 to 65535"},
  };
  for (const auto& T : Types) {
    SCOPED_TRACE(T.Past);
    TClientDataSet DS(nullptr);
    DS.FieldDefs()->Add("N", T.Type);
    DS.CreateDataSet();
    DS.Append();
    TField* N = DS.FieldByName("N");
    // A known value in range, which every refused assignment below must leave in place.
    N->SetAsInteger(7);
    // Each setter converts from another type, and a narrowing conversion ahead of the range check
    // would let a wrapped value in. For example, 65536 cut to 16 bits is 0, which a ftWord field
    // accepts.
    const std::function<void()> Ways[] = {
        [&] { N->SetAsLargeInt(T.Past); },
        [&] { N->SetAsVariant(Variant(T.Past)); },
        [&] { N->SetAsFloat(double(T.Past)); },
        [&] { N->SetAsString(std::to_string(T.Past)); },
        [&] { TVarRec R(T.Past); N->AssignValue(R); },
    };
    for (const auto& Way : Ways) {
      try {
        Way();
        ADD_FAILURE() << "taken: " << N->AsString();
      } catch (const EDatabaseError& E) {
        EXPECT_NE(E.Message.find(T.Range), std::string::npos) << E.Message;
      }
      EXPECT_EQ(N->AsInteger(), 7);
    }
  }
  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("L", ftLargeint);
  DS.CreateDataSet();
  DS.Append();
  // The largest 64-bit integer is about 9.2e18. Converting a double beyond that is undefined in
  // C++, so the range has to be checked on the double itself.
  EXPECT_THROW(DS.FieldByName("L")->SetAsFloat(1e30), EDatabaseError);
}

// A null date or time reads as no text, as every other null field does, after a save too.
TEST(DataSet, NullDatesAndTimesReadAsNoText) {
  TClientDataSet DS(nullptr);
  for (auto [Name, Type] : {std::pair{"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}, {"TS", ftTimeStamp}})
    DS.FieldDefs()->Add(Name, Type);
  DS.CreateDataSet();
  // No field here is required, so a record that was given no values can be posted with all four
  // fields null.
  DS.Append();
  DS.Post();
  TClientDataSet Back(nullptr);
  // The saved XML brings both the field definitions and the record, so Back needs no definitions
  // of its own.
  Back.SetXMLData(DS.XMLData());
  for (TDataSet* Each : {static_cast<TDataSet*>(&DS), static_cast<TDataSet*>(&Back)})
    for (const char* Name : {"D", "T", "DT", "TS"}) {
      SCOPED_TRACE(Name);
      EXPECT_TRUE(Each->FieldByName(Name)->IsNull());
      EXPECT_EQ(Each->FieldByName(Name)->AsString(), "");
      EXPECT_EQ(Each->FieldByName(Name)->DisplayText(), "");
    }
}

// SetText is the way typed input takes and is checked against the mask; SetAsString goes past it.
// All cases share one open insert, since a refused text leaves the record open for the next.
TEST(DataSet, TypedTextFollowsTheFieldsEditMask) {
  auto DS = PeopleDataSet();
  TField* City = DS->FieldByName("City");
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(1);
  const struct {
    const char* Mask;
    const char* Typed;
    const char* Stored;  // nullptr: refused
  } Cases[] = {
      {">LL-000;1;_", "ab-123", "AB-123"},   // literals kept, case changed
      {">LL-000;0;_", "ab123", "AB123"},     // literals dropped
      {"LL-000;1;_", "a1-123", nullptr},     // a digit where a letter goes
      {"LL-000;1;_", "ab-12", nullptr},      // a required digit left blank
      {"LL-099;1;_", "ab-1", "ab-1"},        // optional positions may stay blank
      {"", "anything", "anything"},          // no mask, no check
  };
  for (const auto& C : Cases) {
    City->SetEditMask(C.Mask);
    if (!C.Stored) {
      EXPECT_THROW(City->SetText(C.Typed), EDatabaseError) << C.Mask << " " << C.Typed;
      continue;
    }
    City->SetText(C.Typed);
    EXPECT_EQ(City->AsString(), C.Stored) << C.Mask << " " << C.Typed;
  }
  // Values set by code are not typed text: the mask does not judge them.
  City->SetEditMask("000");
  City->SetAsString("Rome");
  EXPECT_EQ(City->AsString(), "Rome");
  // Posting does not apply the mask either: "Rome" is stored although the mask now asks for three
  // digits.
  DS->Post();
}

// Country is found by looking up the record's City among the Code values of Cities and taking that
// record's Country. "ROM" gives "Italy", while "XXX" matches nothing and reads as empty text,
// which leaves the trailing comma in "Italy,".
TEST(DataSet, CalculatedAndLookupFields) {
  // Declared before DS and so destroyed after it: the lookup field refers to this dataset for as
  // long as DS lives.
  auto Cities = std::make_unique<TClientDataSet>(nullptr);
  Cities->FieldDefs()->Add("Code", ftString, 3);
  Cities->FieldDefs()->Add("Country", ftString, 20);
  Cities->CreateDataSet();
  Cities->AppendRecord(std::vector<Variant>{"OSL", "Norway"});
  Cities->AppendRecord(std::vector<Variant>{"ROM", "Italy"});

  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("Name", ftString, 10);
  DS.FieldDefs()->Add("City", ftString, 3);
  // The two stored fields are made from their definitions here because the calculated and lookup
  // fields beside them are also created by hand, before the dataset opens.
  for (Integer I = 0; I < 2; ++I) DS.FieldDefs()->Items(I)->CreateField(&DS);
  auto* Upper = new TStringField(&DS);
  Upper->SetFieldName("Upper");
  Upper->SetFieldKind(fkCalculated);
  Upper->SetDataSet(&DS);
  auto* Country = new TStringField(&DS);
  Country->SetFieldName("Country");
  Country->SetFieldKind(fkLookup);
  Country->SetLookupDataSet(Cities.get());
  Country->SetKeyFields("City");
  Country->SetLookupKeyFields("Code");
  Country->SetLookupResultField("Country");
  Country->SetDataSet(&DS);
  // Upper may be written inside this handler, while the records' calculated values are being
  // worked out. The same assignment from outside is refused, as the last check shows.
  DS.OnCalcFields = TDataSetNotifyEvent(
      [](TDataSet* D) { D->FieldByName("Upper")->SetAsString(AnsiUpperCase(D->FieldByName("Name")->AsString())); });
  DS.CreateDataSet();
  DS.AppendRecord(std::vector<Variant>{"ann", "ROM"});
  DS.AppendRecord(std::vector<Variant>{"bob", "XXX"});
  EXPECT_EQ(Column(&DS, "Upper"), "ANN,BOB");
  EXPECT_EQ(Column(&DS, "Country"), "Italy,");
  EXPECT_THROW(DS.FieldByName("Upper")->SetAsString("no"), EDatabaseError);
}

namespace {
/// A link that records what its data source tells it.
class TRecordingLink : public TDataLink {
public:
  // One letter for each call, in order. Capitals and small letters tell on from off: "A" and "a"
  // for active, "E" and "e" for editing. "F" is a change of one field and "R", sent with a null
  // field, one of the whole record.
  std::string Log;

protected:
  void ActiveChanged() override { Log += Active() ? "A" : "a"; }
  void DataSetChanged() override { Log += "C"; }
  void DataSetScrolled(Integer) override { Log += "S"; }
  void RecordChanged(TField* F) override { Log += F ? "F" : "R"; }
  void EditingChanged() override { Log += Editing() ? "E" : "e"; }
};
}  // namespace

TEST(DataSet, LinksHearOfChangesUnlessControlsAreDisabled) {
  auto DS = PeopleDataSet();
  for (int I = 1; I <= 6; ++I) AddPerson(DS.get(), I, "x", "");
  TDataSource Source(nullptr);
  Source.SetDataSet(DS.get());
  TRecordingLink Link;
  // Smaller than the six records, so the link's RecordCount below is the three rows in its buffer,
  // not the size of the dataset.
  Link.SetBufferCount(3);  // a grid of three rows
  Link.SetDataSource(&Source);
  EXPECT_EQ(Link.Log.substr(0, 1), "A");
  Link.Log.clear();
  DS->First();
  EXPECT_EQ(Link.RecordCount(), 3);
  DS->Next();
  // Counted from 0 within the link's buffer: First puts the cursor on row 0 and Next on row 1.
  EXPECT_EQ(Link.ActiveRecord(), 1);
  DS->Edit();
  DS->FieldByName("Name")->SetAsString("y");
  DS->Post();
  // First gives C, Next gives S, Edit gives E and R, setting the name gives F, and Post gives e
  // and C.
  EXPECT_EQ(Link.Log, "CSERFeC");  // Edit tells of the record, the field of its change
  Link.Log.clear();
  DS->DisableControls();
  DS->Next();
  DS->Next();
  EXPECT_EQ(Link.Log, "");
  DS->EnableControls();
  // The two moves made while controls were disabled arrive as a single general change, not as two
  // scrolls. The cursor did move meanwhile, from record 2 to record 4.
  EXPECT_EQ(Link.Log, "C");
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 4);
  Link.SetDataSource(nullptr);
  EXPECT_EQ(Link.Log.back(), 'a');
}

TEST(DataSet, LinksGoActiveOnceTheOpeningDataSetHasItsFields) {
  // A grid lays out its columns when its link goes active: the dataset's fields are there by then.
  auto DS = PeopleDataSet();
  // The fixture hands over an open dataset. It is closed here so that the link is attached first
  // and sees the dataset open in CreateDataSet below.
  DS->Close();
  TDataSource Source(nullptr);
  Source.SetDataSet(DS.get());
  struct TFieldsLink : TDataLink {
    std::vector<Integer> FieldsWhenActive;
    void ActiveChanged() override {
      // Calls that report the link going inactive are passed over, so each entry is one activation
      // with the field count at that moment.
      if (Active()) FieldsWhenActive.push_back(DataSet()->FieldCount());
    }
  } Link;
  Link.SetDataSource(&Source);
  DS->CreateDataSet();
  // The one-element vector checks two things: the link went active exactly once, and the field
  // list was complete by then. The next check rules out a match of zero with zero.
  EXPECT_EQ(Link.FieldsWhenActive, std::vector<Integer>{DS->FieldCount()});
  EXPECT_GT(DS->FieldCount(), 0);
  EXPECT_EQ(Source.State(), dsBrowse);
}

TEST(DataSet, AFailedMoveStillEndsTheScroll) {
  // A record that fails to read (here its filter raises) stops the move, and the scroll still
  // ends: AfterScroll runs, the links hear of it, and the error reaches the caller.
  auto DS = PeopleDataSet();
  for (int I = 1; I <= 4; ++I) AddPerson(DS.get(), I, "x", "");
  TDataSource Source(nullptr);
  Source.SetDataSet(DS.get());
  TRecordingLink Link;
  Link.SetDataSource(&Source);
  DS->First();
  int Scrolls = 0;
  DS->AfterScroll = TDataSetNotifyEvent([&](TDataSet*) { ++Scrolls; });
  DS->OnFilterRecord = TFilterRecordEvent([](TDataSet* D, bool& Accept) {
    if (D->FieldByName("ID")->AsInteger() == 3) throw EDatabaseError("unreadable");
    Accept = true;
  });
  DS->SetFiltered(true);
  DS->First();
  // The First above scrolled too, so the count and the log start afresh for the two moves that
  // matter.
  Scrolls = 0;
  Link.Log.clear();
  DS->Next();
  // The first Next reached record 2. This one meets record 3, where the filter raises, yet it adds
  // its own AfterScroll and "S", which makes two of each, and the cursor stays on record 2.
  EXPECT_THROW(DS->Next(), EDatabaseError);
  EXPECT_EQ(Scrolls, 2);
  EXPECT_EQ(Link.Log, "SS");
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 2);
}

// A field in a form stream: a new one of each kind writes only its name (its defaults are its
// class's own), and what was set comes back.
TEST(DataSet, AFieldInAFormStreamKeepsWhatItsClassPublishes) {
  // Makers rather than finished fields, so that each kind is streamed in the state its constructor
  // leaves it in.
  const std::function<TField*()> Kinds[] = {
      [] { return new TStringField(nullptr); },   [] { return new TIntegerField(nullptr); },
      [] { return new TFloatField(nullptr); },    [] { return new TCurrencyField(nullptr); },
      [] { return new TBCDField(nullptr); },      [] { return new TFMTBCDField(nullptr); },
      [] { return new TBooleanField(nullptr); },  [] { return new TDateTimeField(nullptr); },
      [] { return new TBlobField(nullptr); },     [] { return new TAggregateField(nullptr); },
  };
  for (const auto& Make : Kinds) {
    std::unique_ptr<TField> F(Make());
    F->SetName("F");
    const std::string Text = ComponentText(F.get());
    // Cutting at the first line break drops the header line, which differs by class, and leaves
    // the properties written. A blob field is the exception that writes its BlobType even when
    // new.
    EXPECT_EQ(Text.substr(Text.find('\n')), F->Is<TBlobField>() ? "\n  BlobType = ftBlob\nend\n" : "\nend\n")
        << F->ClassName();
  }
  TFloatField Saved(nullptr);
  // Differs in letter case from the field name set next, so the check on FieldName cannot be met
  // by the component's name.
  Saved.SetName("Amount");
  Saved.SetFieldName("AMOUNT");
  Saved.SetDisplayLabel("Amount due");
  Saved.SetDisplayFormat("#,##0.00");
  Saved.SetPrecision(10);
  Saved.SetCurrency(true);
  Saved.SetRequired(true);
  Saved.SetVisible(false);
  // A fresh field that gets its settings only through the stream, so each value checked below must
  // have been both written and read.
  TFloatField Read(nullptr);
  CopyThroughFormStream(&Saved, &Read);
  EXPECT_EQ(Read.FieldName(), "AMOUNT");
  EXPECT_EQ(Read.DisplayLabel(), "Amount due");
  EXPECT_EQ(Read.DisplayFormat(), "#,##0.00");
  EXPECT_EQ(Read.Precision(), 10);
  EXPECT_TRUE(Read.IsCurrency());
  EXPECT_TRUE(Read.Required());
  EXPECT_FALSE(Read.Visible());
}

}  // namespace qw
