// A client dataset of people for the data tests: ID, Name, City, Born, Salary (BCD), Photo (blob).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/DBClient.h"

namespace qw::test {

inline std::unique_ptr<TClientDataSet> PeopleDataSet() {
  auto DS = std::make_unique<TClientDataSet>(nullptr);
  DS->FieldDefs()->Add("ID", ftInteger, 0, true);
  DS->FieldDefs()->Add("Name", ftString, 20);
  DS->FieldDefs()->Add("City", ftString, 20);
  DS->FieldDefs()->Add("Born", ftDate);
  DS->CreateDataSet();
  return DS;
}

inline void AddPerson(TDataSet* DS, Integer ID, const char* Name, const char* City) {
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(ID);
  if (Name) DS->FieldByName("Name")->SetAsString(Name);
  if (City) DS->FieldByName("City")->SetAsString(City);
  DS->Post();
}

/// The values of a field over the records in view, joined by commas.
inline std::string Column(TDataSet* DS, const char* Field) {
  std::string R;
  const TBookmark B = DS->GetBookmark();
  DS->First();
  while (!DS->Eof()) {
    if (!R.empty()) R += ",";
    R += DS->FieldByName(Field)->AsString();
    DS->Next();
  }
  if (!B.empty() && DS->BookmarkValid(B)) DS->GotoBookmark(B);
  return R;
}

}  // namespace qw::test
