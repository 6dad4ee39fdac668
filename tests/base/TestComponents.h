// Small component classes with published properties of every kind, for the object-layer tests.
#pragma once

#include <string>
#include <vector>

#include "base/Collection.h"
#include "base/Component.h"
#include "base/Currency.h"
#include "base/StringList.h"
#include "base/Variant.h"

namespace qw::test {

QW_ENUM(TTestLayout, tlNone, tlTop, tlBottom, tlClient)
QW_ENUM(TTestStyle, tsBold, tsItalic, tsUnderline)
QW_SET(TTestStyles, TTestStyle)

/// A persistent sub-object, written as "Font.Name" and so on.
class TTestFont : public TPersistent {
  QW_CLASS(TTestFont, TPersistent)
public:
  AnsiString Name;
  Integer Size = 8;
  TTestStyles Style;
  void Assign(TPersistent* Source) override;
};

class TTestItem : public TCollectionItem {
  QW_CLASS(TTestItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  AnsiString Caption;
  Integer Value = 0;
  double Weight = 0;

protected:
  AnsiString GetDisplayName() override { return Caption.empty() ? TCollectionItem::GetDisplayName() : Caption; }
};

/// A control-like component: it has a parent among the test controls and children of its own.
class TTestControl : public TComponent {
  QW_CLASS(TTestControl, TComponent)
public:
  explicit TTestControl(TComponent* AOwner);
  ~TTestControl() override;

  static inline int Live = 0;  // instances alive, to see that failed reads leak nothing

  TTestLayout Layout = tlNone;
  TTestStyles Styles;
  AnsiString Caption;
  WideString Hint;
  double Ratio = 0;
  Currency Price;
  TDateTime Stamp = 0;
  bool Visible = true;
  Integer Count = 0;
  Int64 Big = 0;
  char Letter = 'A';
  Variant Extra;
  TNotifyEvent OnClick;
  TNotifyEvent OnChange;
  std::string Data;  // kept through DefineBinaryProperty
  std::vector<std::string> Log;

  TTestFont* Font() const { return FFont; }
  void SetFont(TTestFont* Value) { FFont->Assign(Value); }
  TOwnedCollection* Items() const { return FItems; }
  bool ItemsStored() const { return FItems->Count() > 0; }
  void SetItems(TOwnedCollection* Value) { FItems->Assign(Value); }
  TStrings* Lines() const { return FLines; }
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  TTestControl* Buddy() const { return FBuddy; }
  void SetBuddy(TTestControl* Value);

  TTestControl* Parent() const { return FParent; }
  void SetParent(TTestControl* Value);
  const std::vector<TTestControl*>& Children() const { return FChildren; }

  TComponent* GetParentComponent() const override { return FParent; }
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override { SetParent(dynamic_cast<TTestControl*>(Value)); }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  TTestFont* FFont;
  TOwnedCollection* FItems;
  TStringList* FLines;
  TTestControl* FBuddy = nullptr;
  TTestControl* FParent = nullptr;
  std::vector<TTestControl*> FChildren;
};

/// A form-like root: its children are the owned controls without a parent.
class TTestForm : public TComponent {
  QW_CLASS(TTestForm, TComponent)
public:
  using TComponent::TComponent;
  TTestControl* Button1 = nullptr;  // a published field, filled by name
  std::vector<std::string> Clicks;
  Integer LoadedCount = 0;

  void ButtonClick(TObject* Sender);
  void ListChange(TObject* Sender);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;
};

/// A form class derived from TTestForm, for inherited form streams.
class TTestForm2 : public TTestForm {
  QW_CLASS(TTestForm2, TTestForm)
public:
  using TTestForm::TTestForm;
};

/// Registers the test classes for form streams (once).
void RegisterTestClasses();

}  // namespace qw::test
