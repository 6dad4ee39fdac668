// Client datasets: indexes, keys and ranges, the change log, data packets, master-detail links,
// clones and aggregates.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DataFixture.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"
#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Streams.h"
#include "base/VarArray.h"
#include "data/DBCommon.h"
#include "support/ComponentText.h"

namespace qw {

namespace {

using test::AddPerson;
using test::Column;
using test::PeopleDataSet;

std::unique_ptr<TClientDataSet> Cities() {
  auto DS = PeopleDataSet();
  AddPerson(DS.get(), 3, "cy", "Rome");
  AddPerson(DS.get(), 1, "Ann", "Oslo");
  AddPerson(DS.get(), 4, "bo", "Rome");
  AddPerson(DS.get(), 2, "Al", "Lima");
  AddPerson(DS.get(), 5, "Di", nullptr);
  return DS;
}

struct TIndexCase {
  const char* Fields;
  TIndexOptions Options;
  const char* Desc;
  const char* CaseIns;
  const char* Names;
};

const TIndexCase cIndexes[] = {
    {"ID", {}, "", "", "Ann,Al,cy,bo,Di"},
    {"ID", {ixDescending}, "", "", "Di,bo,cy,Al,Ann"},
    {"Name", {}, "", "", "Al,Ann,Di,bo,cy"},                    // bytes: capitals first
    {"Name", {ixCaseInsensitive}, "", "", "Al,Ann,bo,cy,Di"},
    {"City;Name", {}, "", "", "Di,Al,Ann,bo,cy"},                 // null first
    {"City;Name", {}, "City", "", "bo,cy,Ann,Al,Di"},             // one field descending
    {"City;ID", {}, "ID", "", "Di,Al,Ann,bo,cy"},
};

class ClientIndexes : public ::testing::TestWithParam<TIndexCase> {};

}  // namespace

TEST_P(ClientIndexes, OrderTheRecords) {
  const TIndexCase& C = GetParam();
  auto DS = Cities();
  DS->AddIndex("Idx", C.Fields, C.Options, C.Desc, C.CaseIns);
  DS->SetIndexName("Idx");
  EXPECT_EQ(Column(DS.get(), "Name"), C.Names);
  // A record added or changed takes its place in the order.
  DS->SetIndexName("");
  EXPECT_EQ(Column(DS.get(), "Name"), "cy,Ann,bo,Al,Di");
}

INSTANTIATE_TEST_SUITE_P(, ClientIndexes, ::testing::ValuesIn(cIndexes));

TEST(ClientDataSet, IndexFieldNamesKeepTheOrderThroughEdits) {
  auto DS = Cities();
  DS->SetIndexFieldNames("Name");
  DS->First();
  DS->Edit();
  DS->FieldByName("Name")->SetAsString("zz");  // Al moves to the end
  DS->Post();
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "zz");
  EXPECT_EQ(DS->RecNo(), 5);
  AddPerson(DS.get(), 6, "Bea", "Oslo");
  EXPECT_EQ(Column(DS.get(), "Name"), "Ann,Bea,Di,bo,cy,zz");
}

TEST(ClientDataSet, KeysAndRanges) {
  auto DS = Cities();
  DS->SetIndexFieldNames("City;Name");
  EXPECT_TRUE(DS->FindKey(std::vector<Variant>{"Rome"}));
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "bo");
  EXPECT_TRUE(DS->FindKey(std::vector<Variant>{"Rome", "cy"}));
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 3);
  EXPECT_FALSE(DS->FindKey(std::vector<Variant>{"Paris"}));
  DS->FindNearest(std::vector<Variant>{"Paris"});
  EXPECT_EQ(DS->FieldByName("City")->AsString(), "Rome");
  DS->SetKey();
  DS->FieldByName("City")->SetAsString("Oslo");
  EXPECT_TRUE(DS->GotoKey());
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "Ann");

  DS->SetRange(std::vector<Variant>{"Lima"}, std::vector<Variant>{"Oslo"});
  EXPECT_EQ(Column(DS.get(), "Name"), "Al,Ann");
  EXPECT_EQ(DS->RecordCount(), 2);
  DS->SetRangeStart();
  DS->FieldByName("City")->SetAsString("Lima");
  DS->SetKeyExclusive(true);
  DS->SetRangeEnd();
  DS->FieldByName("City")->SetAsString("Rome");
  DS->ApplyRange();
  EXPECT_EQ(Column(DS.get(), "Name"), "Ann,bo,cy");
  AddPerson(DS.get(), 9, "Ed", "Quito");  // inside the range: it shows
  AddPerson(DS.get(), 10, "Fa", "Athens");  // outside: it does not
  EXPECT_EQ(Column(DS.get(), "Name"), "Ann,Ed,bo,cy");
  DS->CancelRange();
  EXPECT_EQ(DS->RecordCount(), 7);
  DS->SetIndexFieldNames("");
  EXPECT_THROW(DS->SetKey(), EDatabaseError);
}

TEST(ClientDataSet, LocateAndLookupFindWithOrWithoutAnIndex) {
  auto DS = Cities();
  EXPECT_TRUE(DS->Locate("Name", "BO", {loCaseInsensitive}));
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 4);
  EXPECT_TRUE(DS->Locate("City;Name", VarArrayOf({"Oslo", "An"}), {loPartialKey}));
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 1);
  EXPECT_FALSE(DS->Locate("Name", "nobody", {}));
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 1);  // where it was
  EXPECT_TRUE(DS->Locate("City", Null(), {}));
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "Di");
  DS->SetIndexFieldNames("ID");
  EXPECT_TRUE(DS->Locate("ID", 4, {}));
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "bo");
  DS->First();
  EXPECT_EQ(VarToStr(DS->Lookup("ID", 3, "Name")), "cy");
  EXPECT_TRUE(VarIsNull(DS->Lookup("ID", 99, "Name")));
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 1);  // Lookup leaves the cursor alone
}

TEST(ClientDataSet, TheChangeLogUndoesRevertsAndMerges) {
  auto DS = Cities();
  DS->MergeChangeLog();
  EXPECT_EQ(DS->ChangeCount(), 0);
  DS->Locate("ID", 1, {});
  DS->Edit();
  DS->FieldByName("Name")->SetAsString("Anna");
  DS->Post();
  DS->Edit();
  DS->FieldByName("City")->SetAsString("Bergen");
  DS->Post();
  DS->Locate("ID", 4, {});
  DS->Delete();
  AddPerson(DS.get(), 6, "Eve", "Kyiv");
  EXPECT_EQ(DS->ChangeCount(), 4);
  EXPECT_EQ(Column(DS.get(), "Name"), "cy,Anna,Al,Di,Eve");
  DS->Locate("ID", 1, {});
  EXPECT_EQ(VarToStr(DS->FieldByName("Name")->OldValue()), "Ann");
  EXPECT_EQ(DS->UpdateStatus(), usModified);

  EXPECT_TRUE(DS->UndoLastChange(true));  // the insert goes
  EXPECT_EQ(Column(DS.get(), "Name"), "cy,Anna,Al,Di");
  EXPECT_TRUE(DS->UndoLastChange(true));  // the delete: bo is back in its place
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "bo");
  EXPECT_EQ(Column(DS.get(), "Name"), "cy,Anna,bo,Al,Di");
  DS->Locate("ID", 1, {});
  DS->RevertRecord();  // both edits of Ann
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "Ann");
  EXPECT_EQ(DS->FieldByName("City")->AsString(), "Oslo");
  EXPECT_EQ(DS->ChangeCount(), 0);
  EXPECT_FALSE(DS->UndoLastChange(true));

  DS->Edit();
  DS->FieldByName("Name")->SetAsString("X");
  DS->Post();
  const Integer Save = DS->SavePoint();
  DS->Delete();
  DS->SetSavePoint(Save);
  EXPECT_EQ(DS->RecordCount(), 5);
  DS->MergeChangeLog();
  EXPECT_EQ(DS->ChangeCount(), 0);
  DS->Locate("ID", 1, {});
  EXPECT_EQ(DS->UpdateStatus(), usUnmodified);
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "X");
  DS->CancelUpdates();  // nothing left to cancel
  EXPECT_EQ(Column(DS.get(), "Name"), "cy,X,bo,Al,Di");
}

TEST(ClientDataSet, ThousandsOfRecordsKeepTheirValuesAndChanges) {
  // Enough records for several of the store's blocks, which double in size from 64 rows.
  auto DS = PeopleDataSet();
  for (Integer I = 0; I < 5000; ++I) AddPerson(DS.get(), 4999 - I, ("n" + std::to_string(4999 - I)).c_str(), nullptr);
  EXPECT_EQ(DS->RecordCount(), 5000);
  EXPECT_EQ(DS->ChangeCount(), 5000);
  DS->MergeChangeLog();
  DS->SetIndexFieldNames("ID");
  for (Integer I : {0, 63, 64, 191, 192, 4935, 4999}) {
    ASSERT_TRUE(DS->Locate("ID", I, {})) << I;
    EXPECT_EQ(DS->FieldByName("Name")->AsString(), "n" + std::to_string(I));
  }
  DS->Locate("ID", 4935, {});
  DS->Edit();
  DS->FieldByName("Name")->SetAsString("x");
  DS->Post();
  DS->Locate("ID", 64, {});
  DS->Delete();
  EXPECT_EQ(DS->RecordCount(), 4999);
  EXPECT_TRUE(DS->UndoLastChange(true));
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "n64");
  EXPECT_TRUE(DS->UndoLastChange(true));
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "n4935");
  EXPECT_EQ(DS->RecordCount(), 5000);
}

TEST(ClientDataSet, TheStatusFilterShowsRecordsByTheirChange) {
  auto DS = Cities();
  DS->MergeChangeLog();
  DS->Locate("ID", 1, {});
  DS->Edit();
  DS->FieldByName("Name")->SetAsString("Anna");
  DS->Post();
  DS->Locate("ID", 4, {});
  DS->Delete();
  AddPerson(DS.get(), 6, "Eve", "Kyiv");
  const struct {
    TUpdateStatusSet Filter;
    const char* Names;
  } Cases[] = {
      {{}, "cy,Anna,Al,Di,Eve"},
      {{usModified}, "Anna"},
      {{usInserted}, "Eve"},
      {{usDeleted}, "bo"},
      {{usUnmodified, usDeleted}, "cy,Al,Di,bo"},
  };
  for (const auto& C : Cases) {
    DS->SetStatusFilter(C.Filter);
    EXPECT_EQ(Column(DS.get(), "Name"), C.Names);
  }
  // A deleted record in view can be looked at and reverted, not changed.
  DS->SetStatusFilter({usDeleted});
  EXPECT_EQ(DS->UpdateStatus(), usDeleted);
  EXPECT_THROW(DS->Edit(), EDatabaseError);
  EXPECT_THROW(DS->Delete(), EDatabaseError);
  DS->RevertRecord();
  EXPECT_TRUE(DS->IsEmpty());
  DS->SetStatusFilter({});
  EXPECT_EQ(Column(DS.get(), "Name"), "cy,Anna,bo,Al,Di,Eve");
  EXPECT_EQ(DS->ChangeCount(), 2);
}

TEST(ClientDataSet, TheDeltaHoldsOriginalAndChangedRecords) {
  auto DS = Cities();
  DS->MergeChangeLog();
  DS->Locate("ID", 2, {});
  DS->Edit();
  DS->FieldByName("City")->Clear();
  DS->Post();
  DS->Locate("ID", 3, {});
  DS->Delete();
  AddPerson(DS.get(), 7, "Gil", "Cork");
  const TDataPacket D = PacketFromVariant(DS->Delta());
  ASSERT_EQ(D.Rows.size(), 4u);
  EXPECT_EQ(D.Rows[0].RowState, TCustomClientDataSet::rsOriginal);
  EXPECT_EQ(VarToStr(D.Rows[0].Values[2]), "Lima");
  EXPECT_EQ(D.Rows[1].RowState, TCustomClientDataSet::rsModified);
  EXPECT_TRUE(VarIsEmpty(D.Rows[1].Values[1]));  // the name did not change
  EXPECT_TRUE(VarIsNull(D.Rows[1].Values[2]));   // the city was cleared
  EXPECT_EQ(D.Rows[2].RowState, TCustomClientDataSet::rsDeleted);
  EXPECT_EQ(D.Rows[3].RowState, TCustomClientDataSet::rsInserted);
}

namespace {

/// DS saved to a file and loaded back, having checked that every record came back as it was: its
/// fields' names, types, values and nulls, their old values and the record's change.
std::unique_ptr<TClientDataSet> SavedAndLoadedBack(TClientDataSet& DS) {
  const std::string Path = ::testing::TempDir() + "cds_roundtrip_" + std::to_string(::getpid()) + ".xml";
  DS.SaveToFile(Path, dfXML);
  auto Back = std::make_unique<TClientDataSet>(nullptr);
  Back->LoadFromFile(Path);
  std::remove(Path.c_str());
  EXPECT_EQ(Back->FieldCount(), DS.FieldCount());
  EXPECT_EQ(Back->RecordCount(), DS.RecordCount());
  EXPECT_EQ(Back->ChangeCount(), DS.ChangeCount());
  if (Back->FieldCount() != DS.FieldCount()) return Back;
  DS.First();
  Back->First();
  for (; !DS.Eof() && !Back->Eof(); DS.Next(), Back->Next()) {
    SCOPED_TRACE("record " + std::to_string(DS.RecNo()));
    for (Integer I = 0; I < DS.FieldCount(); ++I) {
      TField *A = DS.Fields()->Fields(I), *B = Back->Fields()->Fields(I);
      EXPECT_EQ(B->FieldName(), A->FieldName());
      EXPECT_EQ(B->DataType(), A->DataType()) << A->FieldName();
      EXPECT_EQ(B->IsNull(), A->IsNull()) << A->FieldName();
      EXPECT_EQ(B->AsString(), A->AsString()) << A->FieldName();
      EXPECT_EQ(VarToStr(B->OldValue()), VarToStr(A->OldValue())) << A->FieldName();
    }
    EXPECT_EQ(Back->UpdateStatus(), DS.UpdateStatus());
  }
  EXPECT_EQ(Back->XMLData(), DS.XMLData());
  return Back;
}

}  // namespace

TEST(ClientDataSet, XmlPacketsRoundTripEveryValue) {
  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("I", ftInteger);
  DS.FieldDefs()->Add("L", ftLargeint);
  DS.FieldDefs()->Add("S", ftString, 40);
  DS.FieldDefs()->Add("W", ftWideString, 10);
  DS.FieldDefs()->Add("F", ftFloat);
  DS.FieldDefs()->Add("C", ftBCD);
  DS.FieldDefs()->Add("M", ftFMTBcd);
  DS.FieldDefs()->Add("B", ftBoolean);
  DS.FieldDefs()->Add("D", ftDate);
  DS.FieldDefs()->Add("T", ftTime);
  DS.FieldDefs()->Add("DT", ftDateTime);
  DS.FieldDefs()->Add("Blob", ftBlob);
  DS.FieldDefs()->Add("Memo", ftMemo);
  DS.CreateDataSet();
  DS.Append();
  DS.FieldByName("I")->SetAsInteger(-7);
  DS.FieldByName("L")->SetAsLargeInt(9007199254740993LL);
  DS.FieldByName("S")->SetAsString("<a & \"b\"> 'c'\n\ttab");
  DS.FieldByName("W")->SetAsString("\xC3\xA9t\xC3\xA9");
  DS.FieldByName("F")->SetAsFloat(0.1);
  DS.FieldByName("C")->SetAsString("-922337203685477.5807");
  DS.FieldByName("M")->SetAsString("-0.000000000000000000000000000001");
  DS.FieldByName("B")->SetAsBoolean(false);
  DS.FieldByName("D")->SetAsDateTime(EncodeDate(1899, 12, 29));
  DS.FieldByName("T")->SetAsDateTime(EncodeTime(23, 59, 58, 999));
  DS.FieldByName("DT")->SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(12, 0, 1, 5));
  DS.FieldByName("Blob")->SetAsString(std::string("\0\1\2\xFF<>", 6));
  DS.FieldByName("Memo")->SetAsString("line 1\r\nline 2");
  DS.Post();
  DS.Append();  // a record of nulls
  DS.Post();
  DS.MergeChangeLog();
  DS.Locate("I", -7, {});
  DS.Edit();
  DS.FieldByName("I")->SetAsInteger(8);
  DS.Post();  // a logged change travels too

  const std::unique_ptr<TClientDataSet> Back = SavedAndLoadedBack(DS);
  EXPECT_EQ(Back->RecordCount(), 2);
  Back->First();
  EXPECT_EQ(VarToStr(Back->FieldByName("I")->OldValue()), "-7");
  EXPECT_EQ(Back->FieldByName("DT")->AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(12, 0, 1, 5));
}

static std::string FileText(const std::string& Path) {
  AnsiString Text;
  return ReadFileContent(Path, Text) ? Text : AnsiString("(none)");
}

// Names no record attribute can be (a space, '=', '>', '/', a leading digit) and the names of a
// record's own attributes: each field is saved and loaded back whole, with its values, its nulls
// and the change log, and no other field is touched.
TEST(ClientDataSet, FieldsOfAnyNameAreSavedAndLoadedBackWhole) {
  const char* Names[] = {"Part Name", "A=B",       "A>B",       "A/B", "RowNulls", "RowState",
                         "ErrorCode", "ErrorMessage", "A_B", "1st", "Qty"};
  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("ID", ftInteger);
  for (const char* N : Names) DS.FieldDefs()->Add(N, ftString, 20);
  DS.CreateDataSet();
  auto Fill = [&](Integer ID) {
    DS.Append();
    DS.FieldByName("ID")->SetAsInteger(ID);
    for (const char* N : Names) DS.FieldByName(N)->SetAsString(std::to_string(ID) + " " + N);
    DS.Post();
  };
  Fill(1);
  Fill(2);
  DS.MergeChangeLog();
  // A modified record with every other field cleared (its nulls are named in the record), and an
  // inserted one (its state is an attribute of the record).
  DS.Locate("ID", 2, {});
  DS.Edit();
  for (size_t I = 0; I < std::size(Names); I += 2) DS.FieldByName(Names[I])->Clear();
  DS.Post();
  Fill(3);

  EXPECT_EQ(SavedAndLoadedBack(DS)->RecordCount(), 3);
}

// Values a field cannot hold are refused when the packet is written, as its reader would refuse
// them, and the file saved before stays as it was.
TEST(ClientDataSet, AValueItsFieldCannotHoldIsRefusedWhenSaved) {
  const std::string Path = ::testing::TempDir() + "cds_nan_" + std::to_string(::getpid()) + ".xml";
  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("F", ftFloat);
  DS.CreateDataSet();
  DS.Append();
  DS.FieldByName("F")->SetAsFloat(1.5);
  DS.Post();
  DS.SaveToFile(Path, dfXML);
  const std::string Saved = FileText(Path);
  for (double Bad : {std::nan(""), HUGE_VAL}) {
    DS.Edit();
    DS.FieldByName("F")->SetAsFloat(Bad);
    DS.Post();
    try {
      DS.SaveToFile(Path, dfXML);
      ADD_FAILURE() << Bad << " saved";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message, "Field 'F' cannot be stored in a data packet: value that is no number");
    }
    EXPECT_EQ(FileText(Path), Saved);
  }
  std::remove(Path.c_str());
}

// What SaveToFile writes, LoadFromFile reads: a size or a precision that no packet carries is
// refused when the dataset is created (and when a later change would be saved), instead of making
// a file that cannot be loaded; the largest that one carries saves and loads back.
TEST(ClientDataSet, SizesNoPacketCarriesAreRefusedWhenTheDataSetIsCreated) {
  const struct {
    TFieldType Type;
    Integer Size, Precision;
    const char* Error;  // nullptr: created, saved and loaded back with that size and precision
  } Cases[] = {
      {ftBCD, 4, 2147483647, "its precision 2147483647 is not within 0 to 64"},
      {ftBCD, 0, -1, "its precision -1 is not within 0 to 64"},
      {ftFMTBcd, -5, 0, "its size -5 is not within 0 to 64"},
      {ftFMTBcd, 65, 10, "its size 65 is not within 0 to 64"},
      {ftBytes, 2147483647, 0, "its size 2147483647 is not within 0 to 1048576"},
      {ftString, -1, 0, "its size -1 is not within 0 to 1048576"},
      {ftWideString, 1048577, 0, "its size 1048577 is not within 0 to 1048576"},
      {ftBCD, 64, 64, nullptr},
      {ftVarBytes, 1048576, 0, nullptr},
      {ftString, 1048576, 0, nullptr},
  };
  const std::string Path = ::testing::TempDir() + "cds_sizes_" + std::to_string(::getpid()) + ".xml";
  for (const auto& C : Cases) {
    TClientDataSet DS(nullptr);
    TFieldDef* D = DS.FieldDefs()->AddFieldDef();
    D->SetName("F");
    D->SetDataType(C.Type);
    D->SetSize(C.Size);
    D->SetPrecision(C.Precision);
    if (C.Error) {
      try {
        DS.CreateDataSet();
        ADD_FAILURE() << C.Error << ": created";
      } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message, std::string("Field 'F' cannot be stored in a data packet: ") + C.Error);
      }
      EXPECT_FALSE(DS.Active());
      continue;
    }
    DS.CreateDataSet();
    DS.SaveToFile(Path, dfXML);
    TClientDataSet Back(nullptr);
    Back.LoadFromFile(Path);
    EXPECT_EQ(Back.FieldDefs()->Items(0)->Size(), C.Size);
    EXPECT_EQ(Back.FieldDefs()->Items(0)->Precision(), C.Precision);
  }
  // A precision given to the field of an open dataset: the save is refused, the file kept.
  TClientDataSet DS(nullptr);
  DS.FieldDefs()->Add("B", ftBCD, 2);
  DS.CreateDataSet();
  DS.SaveToFile(Path, dfXML);
  const std::string Saved = FileText(Path);
  static_cast<TBCDField*>(DS.FieldByName("B"))->SetPrecision(2147483647);
  EXPECT_THROW(DS.SaveToFile(Path, dfXML), EDatabaseError);
  EXPECT_EQ(FileText(Path), Saved);
  std::remove(Path.c_str());
}

TEST(ClientDataSet, DamagedPacketsFailWithTheirOffset) {
  const char* Bad[] = {
      "",
      "<DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nonsense\"/></FIELDS></METADATA></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW "
      "A=\"x\"/></ROWDATA></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"-1\"/></FIELDS></METADATA></DATAPACKET>",
      "<DATAPACKET><ROWDATA><ROW A=\"&bogus;\"/></ROWDATA></DATAPACKET>",
  };
  for (const char* Text : Bad) {
    TClientDataSet DS(nullptr);
    EXPECT_THROW(DS.SetXMLData(Text), EDatabaseError) << Text;
    EXPECT_FALSE(DS.Active());
  }
}

// A dataset with a file name writes its records there as it closes, while it is still open: a
// save that fails keeps it open and says why, and a damaged file says what is wrong with it.
TEST(ClientDataSet, AFileNameKeepsTheChangesWhenTheDatasetCloses) {
  const std::string Folder = ::testing::TempDir() + "cds_file_" + std::to_string(::getpid());
  std::filesystem::create_directories(Folder);
  const std::string Path = Folder + "/people.xml";
  Cities()->SaveToFile(Path, dfXML);

  TClientDataSet DS(nullptr);
  DS.SetFileName(Path);
  DS.Open();
  ASSERT_EQ(DS.RecordCount(), 5);
  AddPerson(&DS, 6, "Eve", "Kyiv");
  DS.Close();
  EXPECT_FALSE(DS.Active());
  DS.Open();
  EXPECT_EQ(DS.RecordCount(), 6);
  EXPECT_EQ(Column(&DS, "Name"), "cy,Ann,bo,Al,Di,Eve");

  // The folder goes: the save fails, the dataset stays open with its records.
  AddPerson(&DS, 7, "Fay", nullptr);
  std::filesystem::remove_all(Folder);
  try {
    DS.Close();
    ADD_FAILURE() << "closed";
  } catch (const EWriteError& E) {
    EXPECT_NE(E.Message.find("Could not save \"" + Path + "\""), std::string::npos) << E.Message;
  }
  EXPECT_TRUE(DS.Active());
  EXPECT_EQ(DS.RecordCount(), 7);
  DS.SetFileName("");
  DS.Close();

  // A damaged file: its own error, and the file as it was.
  std::filesystem::create_directories(Folder);
  std::ofstream(Path, std::ios::binary) << "<DATAPACKET><ROWDATA>";
  TClientDataSet Damaged(nullptr);
  Damaged.SetFileName(Path);
  try {
    Damaged.Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& E) {
    EXPECT_NE(E.Message.find("Invalid data packet"), std::string::npos) << E.Message;
  }
  EXPECT_FALSE(Damaged.Active());
  EXPECT_EQ(FileText(Path), "<DATAPACKET><ROWDATA>");
  std::filesystem::remove_all(Folder);
}

// A packet file is read only when it is a regular file: a named pipe is refused at once, by
// LoadFromFile and by the open of a dataset whose FileName it is, rather than waited on for ever.
TEST(ClientDataSet, ANamedPipeIsNoPacketFile) {
  test::TTempFolder Temp;
  test::TNamedPipe Pipe(Temp.Path("people.xml"));
  ASSERT_TRUE(Pipe.Made());
  const std::function<void(TClientDataSet&)> Loads[] = {
      [&](TClientDataSet& DS) { DS.LoadFromFile(Pipe.Path()); },
      [&](TClientDataSet& DS) {
        DS.SetFileName(Pipe.Path());
        DS.Open();
      }};
  for (const auto& Load : Loads) {
    TClientDataSet DS(nullptr);
    AnsiString Message;
    EXPECT_TRUE(Pipe.EndsWithoutWaiting([&] {
      try {
        Load(DS);
      } catch (const Exception& E) {
        Message = E.Message;
      }
    })) << "waited on the pipe";
    EXPECT_EQ(Message, "Cannot open file \"" + Pipe.Path() + "\". not a regular file");
    EXPECT_FALSE(DS.Active());
  }
}

// Only XML is written: the binary format is refused, never written as XML under its name.
TEST(ClientDataSet, SavingInTheBinaryFormatIsRefused) {
  auto DS = Cities();
  const std::string Bin = ::testing::TempDir() + "cds_binary.bin", Xml = ::testing::TempDir() + "cds_named.XML";
  std::remove(Bin.c_str());
  EXPECT_THROW(DS->SaveToFile(Bin), EDatabaseError);
  EXPECT_THROW(DS->SaveToFile(Bin, dfBinary), EDatabaseError);
  EXPECT_EQ(FileText(Bin), "(none)");
  TMemoryStream M;
  EXPECT_THROW(DS->SaveToStream(&M), EDatabaseError);
  EXPECT_EQ(M.Size(), 0);
  // The default format of a .xml name is XML.
  DS->SaveToFile(Xml);
  EXPECT_EQ(FileText(Xml).rfind("<?xml", 0), 0u);
  std::remove(Xml.c_str());
}

// A save that cannot be written whole (here past a file-size limit) leaves the old file as it
// was and says why.
TEST(ClientDataSet, AFailedSaveKeepsTheOldFile) {
  const std::string Path = ::testing::TempDir() + "cds_limit_" + std::to_string(::getpid()) + ".xml";
  std::ofstream(Path, std::ios::binary) << "the old file";
  auto DS = Cities();
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  auto* OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  Small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  std::string Message;
  try {
    DS->SaveToFile(Path, dfXML);
  } catch (const EWriteError& E) {
    Message = E.Message;
  }
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_NE(Message.find("Could not save \"" + Path + "\": File too large"), std::string::npos) << Message;
  EXPECT_EQ(FileText(Path), "the old file");
  std::remove(Path.c_str());
}

TEST(ClientDataSet, DetailsFollowTheirMaster) {
  auto Master = Cities();
  Master->SetIndexFieldNames("ID");
  TClientDataSet Orders(nullptr);
  Orders.FieldDefs()->Add("OrderNo", ftInteger);
  Orders.FieldDefs()->Add("Person", ftInteger);
  Orders.CreateDataSet();
  for (Integer I = 1; I <= 6; ++I) Orders.AppendRecord(std::vector<Variant>{I, I % 3 + 1});
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  Orders.SetIndexFieldNames("Person;OrderNo");
  Orders.SetMasterSource(&Source);
  Orders.SetMasterFields("ID");
  Master->First();  // ID 1
  EXPECT_EQ(Column(&Orders, "OrderNo"), "3,6");
  Master->Next();  // ID 2
  EXPECT_EQ(Column(&Orders, "OrderNo"), "1,4");
  Orders.Append();  // a new detail takes its master's key
  Orders.FieldByName("OrderNo")->SetAsInteger(7);
  Orders.Post();
  EXPECT_EQ(Orders.FieldByName("Person")->AsInteger(), 2);
  EXPECT_EQ(Column(&Orders, "OrderNo"), "1,4,7");
  Master->Last();  // ID 5: no orders
  EXPECT_TRUE(Orders.IsEmpty());
  Orders.SetMasterSource(nullptr);
  EXPECT_EQ(Orders.RecordCount(), 7);
}

TEST(ClientDataSet, AMasterThatLeadsBackToTheDetailIsRefused) {
  TClientDataSet A(nullptr), B(nullptr);
  TDataSource OfA(nullptr), OfB(nullptr);
  OfA.SetDataSet(&A);
  OfB.SetDataSet(&B);
  B.SetMasterSource(&OfA);
  const struct {
    const char* Name;
    TDataSource* Master;
  } Cases[] = {{"its own source", &OfA}, {"the source of its detail", &OfB}};
  for (const auto& C : Cases) {
    try {
      A.SetMasterSource(C.Master);
      ADD_FAILURE() << C.Name << " was taken";
    } catch (const EDatabaseError& E) {
      EXPECT_NE(E.Message.find("Circular datalinks are not allowed"), std::string::npos) << C.Name << ": " << E.Message;
    }
    EXPECT_EQ(A.MasterSource(), nullptr) << C.Name;
  }
  EXPECT_EQ(B.MasterSource(), &OfA);
}

TEST(ClientDataSet, ClonesShareTheRecordsButNotTheCursor) {
  auto DS = Cities();
  DS->SetIndexFieldNames("Name");
  TClientDataSet Clone(nullptr);
  Clone.CloneCursor(DS.get(), false);
  EXPECT_EQ(Column(&Clone, "Name"), "Al,Ann,Di,bo,cy");
  TClientDataSet Plain(nullptr);
  Plain.CloneCursor(DS.get(), true);
  EXPECT_EQ(Column(&Plain, "Name"), "cy,Ann,bo,Al,Di");
  Clone.Last();
  Clone.Edit();
  Clone.FieldByName("Name")->SetAsString("Zed");
  Clone.Post();
  DS->First();
  EXPECT_EQ(Column(DS.get(), "Name"), "Al,Ann,Di,Zed,bo");
  EXPECT_EQ(DS->ChangeCount(), Clone.ChangeCount());
}

TEST(ClientDataSet, AggregatesSummariseTheRecordsInView) {
  auto DS = Cities();
  DS->SetAggregatesActive(true);
  TAggregate* Sum = DS->Aggregates()->Add();
  Sum->SetExpression("Sum(ID)");
  Sum->SetAggregateName("Total");
  Sum->SetActive(true);
  TAggregate* Mix = DS->Aggregates()->Add();
  Mix->SetExpression("Max(ID) - Min(ID) + Count(*) * 10 + Count(City)");
  Mix->SetActive(true);
  EXPECT_EQ(VarToStr(Sum->Value()), "15");
  EXPECT_EQ(VarToStr(Mix->Value()), "58");
  DS->SetFilter("City = 'Rome'");
  DS->SetFiltered(true);
  EXPECT_EQ(VarToStr(DS->Aggregates()->Find("Total")->Value()), "7");
  TAggregate* Avg = DS->Aggregates()->Add();
  Avg->SetExpression("Avg(ID)");
  Avg->SetActive(true);
  EXPECT_EQ(VarToStr(Avg->Value()), "3.5");
  Avg->SetExpression("Sum(Nope)");
  EXPECT_THROW(Avg->Value(), EDatabaseError);
}

}  // namespace qw

namespace qw {

TEST(ClientDataSet, ParametersTravelInPacketsOfTheirTypes) {
  TParams Params;
  Params.CreateParam(ftInteger, "ID", ptInput)->SetValue(7);
  Params.CreateParam(ftString, "Name", ptInputOutput)->SetValue(AnsiString("O'Hara"));
  TParam* Out = Params.CreateParam(ftFloat, "Total", ptOutput);
  Out->SetPrecision(10);
  Out->SetNumericScale(2);

  TParams Back;
  UnpackParams(PackageParams(&Params), &Back);
  ASSERT_EQ(Back.Count(), 3);
  EXPECT_TRUE(Back.IsEqual(&Params));
  EXPECT_EQ(Back.ParamByName("Name")->AsString(), "O'Hara");
  EXPECT_EQ(Back.ParamByName("Name")->ParamType(), ptInputOutput);
  EXPECT_TRUE(Back.ParamByName("Total")->IsNull());
  EXPECT_EQ(Back.ParamByName("Total")->NumericScale(), 2);

  // Only the types asked for; none at all is Null, which unpacks to no parameters.
  UnpackParams(PackageParams(&Params, TParamTypes{ptOutput, ptInputOutput}), &Back);
  EXPECT_EQ(Back.Count(), 2);
  EXPECT_TRUE(VarIsNull(PackageParams(&Params, TParamTypes{ptResult})));
  UnpackParams(Null(), &Back);
  EXPECT_EQ(Back.Count(), 0);

  // A packet that is not one of these is refused, not half read.
  for (const Variant& Bad : {VarArrayOf({Variant(1)}), VarArrayOf({VarArrayOf({"X", 1, 99, 0, 0, 0, 0})}),
                             VarArrayOf({VarArrayOf({"X", 1})})})
    EXPECT_THROW(UnpackParams(Bad, &Back), EDatabaseError);
}

// What a client dataset publishes goes into a form stream and comes back: a new one writes its
// name alone, and its definitions stay out (a form keeps them only with the definitions option,
// which is not offered).
TEST(ClientDataSet, AFormStreamKeepsWhatItPublishes) {
  TClientDataSet Saved(nullptr);
  Saved.SetName("Orders");
  Saved.FieldDefs()->Add("Total", ftInteger);
  EXPECT_EQ(ComponentText(&Saved), "object Orders: TClientDataSet\nend\n");
  Saved.SetFileName("orders.xml");
  Saved.SetFilter("Total > 10");
  Saved.SetFiltered(true);
  Saved.SetPacketRecords(50);
  Saved.SetIndexFieldNames("Total");
  Saved.SetFetchOnDemand(false);
  TClientDataSet Read(nullptr);
  CopyThroughFormStream(&Saved, &Read);
  EXPECT_EQ(Read.Name(), "Orders");
  EXPECT_EQ(Read.FileName(), "orders.xml");
  EXPECT_EQ(Read.Filter(), "Total > 10");
  EXPECT_TRUE(Read.Filtered());
  EXPECT_EQ(Read.PacketRecords(), 50);
  EXPECT_EQ(Read.IndexFieldNames(), "Total");
  EXPECT_FALSE(Read.FetchOnDemand());
  EXPECT_EQ(Read.FieldDefs()->Count(), 0);
  EXPECT_FALSE(Read.Active());
}

}  // namespace qw
