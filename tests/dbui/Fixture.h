// A shown form with a client dataset People (ID, Name, Active, Kind; three records) behind the
// data source Source, for the data-aware controls' tests.
#pragma once

#include "data/DBClient.h"
#include "platform/Input.h"
#include "support/FormTestKit.h"

namespace qw::test {

class DataFormTest : public OneFormTest {
protected:
  void SetUp() override {
    OneFormTest::SetUp();
    People = new TClientDataSet(F.get());
    People->FieldDefs()->Add("ID", ftInteger);
    People->FieldDefs()->Add("Name", ftString, 20);
    People->FieldDefs()->Add("Active", ftBoolean);
    People->FieldDefs()->Add("Kind", ftString, 10);
    People->CreateDataSet();
    const char* Names[] = {"Ada", "Brook", "Cyd"};
    const char* Kinds[] = {"staff", "guest", "staff"};
    for (Integer I = 0; I < 3; ++I) {
      const Variant Row[] = {I + 1, AnsiString(Names[I]), I != 1, AnsiString(Kinds[I])};
      People->AppendRecord(Row);
    }
    People->First();
    Source = new TDataSource(F.get());
    Source->SetDataSet(People);
    F->Show();
    Pump();
  }
  template <class T>
  T* Add(TRect Bounds) {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    return C;
  }
  AnsiString Name() const { return People->FieldByName("Name")->AsString(); }
  TClientDataSet* People = nullptr;
  TDataSource* Source = nullptr;
};

}  // namespace qw::test
