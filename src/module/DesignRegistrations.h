// What the module registers with the form designer of script forms: the class library's
// components on their palette pages, the page-control editors (New, Next and Previous Page, and
// the active-page list), and then the control library's and the instrument controls' own.
#pragma once

#include <vector>

#include "components/designer/DesignEditors.h"

namespace qw {

class TPageControl;

/// New Page, Next Page and Previous Page on a page control or one of its tab sheets.
class TPageControlEditor : public TDCDsgnDefaultEditor {
  QW_CLASS(TPageControlEditor, TDCDsgnDefaultEditor)
public:
  Integer GetVerbCount() override { return 3; }
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;
  /// The page control edited: the component, or the page control of the edited tab sheet.
  TPageControl* PageControl() const;
};

/// The active page of a page control: one of its own tab sheets.
class TActivePageProperty : public TDCDsgnComponentProperty {
  QW_CLASS(TActivePageProperty, TDCDsgnComponentProperty)
public:
  Integer GetAttributes() override { return paValueList; }
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
};

/// One palette page of the class library's components.
struct TStandardPage {
  const char* Name;
  std::vector<TClass> Classes;
};
/// The class library's palette pages, in palette order.
const std::vector<TStandardPage>& StandardPalettePages();

void RegisterStandardComponents();
void RegisterPageControlEditors();
/// Everything above, then the control library's and the instrument controls' registrations.
void RegisterDesignComponents();

}  // namespace qw
