// The instrument controls in the form designer: the "Instrument Controls" palette page with the
// signal-bound controls and the signal-link manager, the signal-link property editor (links that
// fit the control's input or output), the manager's "Edit signal links..." verb, the multi-graph's
// "Edit Signals..." verb and the instrument properties the object inspector leaves out.
#pragma once

#include <functional>

#include "components/designer/DesignEditors.h"
#include "instruments/DigitalIO.h"

namespace qw {

class TCollection;

/// The signal link of a signal-bound control: the form's links that fit what the control does.
class TSignalLinkProperty : public TDCDsgnComponentProperty {
  QW_CLASS(TSignalLinkProperty, TDCDsgnComponentProperty)
public:
  /// The names of the form's links, in the designer's order: input links for a control that
  /// takes input, output links for one that gives output; none for another component.
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
  bool AcceptsInput() const { return FInput; }
  bool AcceptsOutput() const { return FOutput; }

private:
  bool FInput = false, FOutput = false;
};

/// "Edit signal links...": the manager's links editor.
class TSignalLinkManagerEditor : public TDCDsgnDefaultEditor {
  QW_CLASS(TSignalLinkManagerEditor, TDCDsgnDefaultEditor)
public:
  Integer GetVerbCount() override { return 1; }
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;
  void Edit() override;
};

/// "Edit Signals...": the multi-graph's signals in the designer's collection editor.
class TGraphSignalsEdit : public TDCDsgnDefaultEditor {
  QW_CLASS(TGraphSignalsEdit, TDCDsgnDefaultEditor)
public:
  Integer GetVerbCount() override { return 1; }
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;
};

/// A signal-link manager under the name older forms stored.
class TSignalInstrumentManagerWrapper : public TSignalLinkManager {
  QW_CLASS(TSignalInstrumentManagerWrapper, TSignalLinkManager)
public:
  using TSignalLinkManager::TSignalLinkManager;
};

/// Opens the designer's collection editor for a collection property (installed by whoever offers
/// the editor); while none is installed the collection's items are shown in the inspector.
using TShowCollectionEditor =
    std::function<void(TDCFormDesigner* Designer, TComponent* Component, TCollection* Collection,
                       const AnsiString& PropertyName)>;
TShowCollectionEditor& ShowCollectionEditorHook();

/// Hides the instrument properties the inspector leaves out.
void HideInstrumentControlProperties();
/// The instrument controls' design-time registration (once, at the module's start).
void RegisterInstrumentControls();

}  // namespace qw
