// The data-access components and the data-aware controls in the form designer of script forms:
// their palette pages ("Data Access", "Data Controls", "ADO") and the field-name lists of the
// data-aware controls (the fields of the dataset behind their data source).
#pragma once

#include "components/designer/DesignEditors.h"

namespace qw {

class TDataSet;

/// A data-aware control's field: the names of the fields of its data source's dataset (for a
/// lookup control's ListField and KeyField, of its list source's), typed or picked.
class TDataFieldProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDataFieldProperty, TDCDsgnPropertyEditor)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList | paSortList; }
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
  /// The dataset whose fields are offered; nil when the control has none.
  TDataSet* SourceDataSet();
};

/// The field names of a dataset: its fields, else (closed, without persistent fields) the
/// definitions it reads from its source; none when that fails.
void GetDataSetFieldNames(TDataSet* DataSet, const std::function<void(const AnsiString&)>& Proc);

/// Puts the data components on their pages and registers their property editors.
void RegisterDataComponents();

}  // namespace qw
