/*
 * Supplies field names to the field properties of data-aware controls and registers the data
 * components with the designer. A request for values runs from GetValues through SourceDataSet,
 * which follows the control's source property to a dataset, to GetDataSetFieldNames, which hands
 * over the names. A missing link on that way gives an empty list, not an error.
 */
#include "module/DataDesign.h"

#include "base/StringList.h"
#include "base/TypInfo.h"
#include "components/designer/DesignRegistry.h"
#include "data/ADODB.h"
#include "data/DB.h"
#include "data/DBClient.h"
#include "dbui/DBCtrls.h"
#include "dbui/DBGrids.h"
#include "ui/Controls.h"

namespace qw {

QW_CLASS_IMPL(TDataFieldProperty, "DataDesign")

void GetDataSetFieldNames(TDataSet* DataSet, const std::function<void(const AnsiString&)>& Proc) {
  if (!DataSet) return;
  // Names are gathered first and passed on after the try block, so a failed read offers no partial
  // list and an exception thrown by Proc is not swallowed.
  TStringList Names;
  try {
    if (DataSet->FieldCount() > 0) {
      DataSet->GetFieldNames(&Names);
    } else {
      // A closed dataset reads its definitions from its source (a query asks its engine).
      DataSet->FieldDefs()->Update();
      DataSet->FieldDefs()->GetItemNames(&Names);
    }
  } catch (const Exception&) {
    // No connection, no table, bad SQL: nothing to offer; the name is typed.
    return;
  }
  for (Integer I = 0; I < Names.Count(); ++I) Proc(Names.Strings(I));
}

TDataSet* TDataFieldProperty::SourceDataSet() {
  TPersistent* C = Component();
  // A lookup control's list fields come from its list source, its data field from its source.
  const bool ListSide = SameText(GetName(), "ListField") || SameText(GetName(), "KeyField");
  // Found by name through type information, so the control needs no particular base class, only a
  // property of that name.
  const TPropInfo* Source = GetPropInfo(C, ListSide ? "ListSource" : "DataSource");
  if (!Source || Source->PropType->Kind != tkClass) return nullptr;
  // Null when the property is unset or holds some other class.
  auto* DataSource = dynamic_cast<TDataSource*>(GetObjectProp(C, Source));
  return DataSource ? DataSource->DataSet() : nullptr;
}

void TDataFieldProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  GetDataSetFieldNames(SourceDataSet(), Proc);
}

void RegisterDataComponents() {
  const TClass DataAccess[] = {TDataSource::StaticClass(), TClientDataSet::StaticClass()};
  RegisterComponentClasses("Data Access", DataAccess);
  const TClass DataControls[] = {
      TDBGrid::StaticClass(),        TDBNavigator::StaticClass(),     TDBText::StaticClass(),
      TDBEdit::StaticClass(),        TDBMemo::StaticClass(),          TDBImage::StaticClass(),
      TDBListBox::StaticClass(),     TDBComboBox::StaticClass(),      TDBCheckBox::StaticClass(),
      TDBRadioGroup::StaticClass(),  TDBLookupListBox::StaticClass(), TDBLookupComboBox::StaticClass(),
      TDBRichEdit::StaticClass()};
  RegisterComponentClasses("Data Controls", DataControls);
  const TClass Ado[] = {TADOConnection::StaticClass(), TADOCommand::StaticClass(), TADODataSet::StaticClass(),
                        TADOTable::StaticClass(), TADOQuery::StaticClass(), TADOStoredProc::StaticClass()};
  RegisterComponentClasses("ADO", Ado);
  // SourceDataSet tells these names apart; one added here counts as a DataSource field unless it
  // is added there too.
  for (const char* Name : {"DataField", "ListField", "KeyField"})
    RegisterPropertyEditor(TypeInfo<AnsiString>(), TControl::StaticClass(), Name, TDataFieldProperty::StaticClass());
}

}  // namespace qw
