// The editors the designer offers: component editors (verbs on a component's context menu and its
// double-click) and property editors (a property's value as text, its list of values, a dialog).
// Every change an editor makes goes to the designer's document as a command.
#pragma once

#include <functional>
#include <vector>

#include "base/Object.h"
#include "base/Strings.h"
#include "base/Variant.h"

namespace qw {

class TComponent;
class TDCFormDesigner;
class TPersistent;
struct TPropInfo;

// --- Component editors ---------------------------------------------------------------------------

class TDCDsgnComponentEditor : public TObject {
  QW_CLASS(TDCDsgnComponentEditor, TObject)
public:
  TDCDsgnComponentEditor() = default;
  void Init(TComponent* AComponent, TDCFormDesigner* ADesigner) {
    FComponent = AComponent;
    FDesigner = ADesigner;
  }
  TComponent* Component() const { return FComponent; }
  TDCFormDesigner* Designer() const { return FDesigner; }
  /// The double-click: the first verb when there is one.
  virtual void Edit();
  virtual Integer GetVerbCount() { return 0; }
  virtual AnsiString GetVerb(Integer) { return {}; }
  virtual void ExecuteVerb(Integer) {}

private:
  TComponent* FComponent = nullptr;
  TDCFormDesigner* FDesigner = nullptr;
};

/// The editor of components without one of their own: a double-click shows the handler of the
/// component's default event (OnCreate, then OnChange, then OnClick, else its first event),
/// creating it when there is none.
class TDCDsgnDefaultEditor : public TDCDsgnComponentEditor {
  QW_CLASS(TDCDsgnDefaultEditor, TDCDsgnComponentEditor)
public:
  void Edit() override;
  /// The event a double-click edits; nil when the component has no event.
  static const TPropInfo* DefaultEvent(TComponent* Component);
};

// --- Property editors ----------------------------------------------------------------------------

/// Property editor attributes.
inline constexpr Integer paValueList = 1, paSubProperties = 2, paMultiSelect = 4, paDialog = 8, paAutoUpdate = 16,
                         paSortList = 32, paReadOnly = 64, paOwnerDrawList = 128;

class TDCDsgnPropertyEditor : public TObject {
  QW_CLASS(TDCDsgnPropertyEditor, TObject)
public:
  TDCDsgnPropertyEditor() = default;
  void Init(TDCFormDesigner* ADesigner, std::vector<TPersistent*> AComponents, const TPropInfo* AProp);
  TDCFormDesigner* Designer() const { return FDesigner; }
  const std::vector<TPersistent*>& Components() const { return FComponents; }
  TPersistent* Component(Integer Index = 0) const { return FComponents[size_t(Index)]; }
  const TPropInfo* Prop() const { return FProp; }
  AnsiString GetName() const;
  /// Makes the editor serve a nested property (Font.Size): Components are then the nested
  /// objects, Owners the designed components holding them and Prefix their path ("Font.").
  /// Values are read and set by path on the owners, so a change is one command.
  void SetOwnerPath(std::vector<TComponent*> Owners, const AnsiString& Prefix);
  /// The property's path from the designed component ("Font.Size"; the name when not nested).
  AnsiString GetPath() const { return FPrefix + GetName(); }
  const std::vector<TComponent*>& Owners() const { return FOwners; }

  virtual Integer GetAttributes() { return paMultiSelect; }
  /// The value of the first component as text.
  virtual AnsiString GetValue();
  /// Sets every component's property from text, as one command of the document.
  virtual void SetValue(const AnsiString& Value);
  /// The texts the value may take, for a value list.
  virtual void GetValues(const std::function<void(const AnsiString&)>& /*Proc*/) {}
  /// The dialog of the property.
  virtual void Edit() {}
  /// Whether the components differ in this property.
  bool AllEqual();

protected:
  /// The value as the document keeps it (typed; names for handlers and references).
  Variant GetVariant(Integer Index = 0);
  /// One command that sets the property of every component.
  void SetVariant(const Variant& Value);
  void Modified();

private:
  TDCFormDesigner* FDesigner = nullptr;
  std::vector<TPersistent*> FComponents;
  const TPropInfo* FProp = nullptr;
  std::vector<TComponent*> FOwners;
  AnsiString FPrefix;
};

class TDCDsgnOrdinalProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDCDsgnOrdinalProperty, TDCDsgnPropertyEditor)
public:
  void SetValue(const AnsiString& Value) override;
};

class TDCDsgnIntegerProperty : public TDCDsgnOrdinalProperty {
  QW_CLASS(TDCDsgnIntegerProperty, TDCDsgnOrdinalProperty)
};

class TDCDsgnEnumProperty : public TDCDsgnOrdinalProperty {
  QW_CLASS(TDCDsgnEnumProperty, TDCDsgnOrdinalProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList | paSortList; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
};

class TDCDsgnSetProperty : public TDCDsgnOrdinalProperty {
  QW_CLASS(TDCDsgnSetProperty, TDCDsgnOrdinalProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paSubProperties | paReadOnly; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
};

class TDCDsgnStringProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDCDsgnStringProperty, TDCDsgnPropertyEditor)
};

class TDCDsgnFloatProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDCDsgnFloatProperty, TDCDsgnPropertyEditor)
};

/// Colours by name (clRed) or number.
class TDCDsgnColorProperty : public TDCDsgnIntegerProperty {
  QW_CLASS(TDCDsgnColorProperty, TDCDsgnIntegerProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList | paDialog; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
  /// The colour dialog (InspectorEditors.cpp).
  void Edit() override;
};

/// A property holding an object: shown as "(TFont)", edited through its own properties.
class TDCDsgnClassProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDCDsgnClassProperty, TDCDsgnPropertyEditor)
public:
  Integer GetAttributes() override { return paMultiSelect | paSubProperties | paReadOnly; }
  AnsiString GetValue() override;
};

/// A reference to another component of the root, by name.
class TDCDsgnComponentProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDCDsgnComponentProperty, TDCDsgnPropertyEditor)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList | paSortList; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
};

/// An event: the name of its handler in the unit. Setting a name that the unit lacks writes the
/// handler; Edit shows it (writing a default-named one first when the event has none).
class TDCDsgnMethodProperty : public TDCDsgnPropertyEditor {
  QW_CLASS(TDCDsgnMethodProperty, TDCDsgnPropertyEditor)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList | paSortList; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
  void Edit() override;
};

}  // namespace qw
