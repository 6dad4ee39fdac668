/*
 * Turns property values into text and back for an inspector, and carries out what a double-click
 * on a component does. Reads go through one typed value, fetched by the base property editor from
 * the document when it can and from the object otherwise; the subclasses mainly format that value
 * or parse text into it. Writes funnel into one setter that picks between a designer command, a
 * recorded change of a collection, and direct assignment. An editor must be given its designer,
 * objects and property first; nested properties then also need their owners and path prefix before
 * values are read or set.
 */
#include "components/designer/DesignEditors.h"

#include <algorithm>

#include "base/Collection.h"
#include "base/Component.h"
#include "base/StringList.h"
#include "base/TypInfo.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectState.h"
#include "ui/Graphics.h"

namespace qw {

// --- Component editors ---------------------------------------------------------------------------

QW_CLASS_IMPL(TDCDsgnComponentEditor, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnDefaultEditor, "DesignEditors")

void TDCDsgnComponentEditor::Edit() {
  // Verb 0 doubles as the default action; an editor with no verbs ignores the double-click.
  if (GetVerbCount() > 0) ExecuteVerb(0);
}

const TPropInfo* TDCDsgnDefaultEditor::DefaultEvent(TComponent* Component) {
  // Tries the three names in order and takes the first that exists and is really an event: a class
  // with both OnChange and OnClick gives OnChange. A property of that name with another kind is
  // passed over. Without a match the first event in the class's property list is taken, and nil
  // comes back when that list is empty.
  if (!Component) return nullptr;
  for (const char* Name : {"OnCreate", "OnChange", "OnClick"})
    if (const TPropInfo* P = GetPropInfo(Component, Name); P && P->PropType->Kind == tkMethod) return P;
  std::vector<const TPropInfo*> Events = GetPropList(Component->ClassType(), TypeKind(tkMethod), false);
  return Events.empty() ? nullptr : Events.front();
}

void TDCDsgnDefaultEditor::Edit() {
  if (const TPropInfo* Event = DefaultEvent(Component())) Designer()->EditEvent(Component(), Event);
}

// --- Property editors ----------------------------------------------------------------------------

QW_CLASS_IMPL(TDCDsgnPropertyEditor, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnOrdinalProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnIntegerProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnEnumProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnSetProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnStringProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnFloatProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnColorProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnClassProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnComponentProperty, "DesignEditors")
QW_CLASS_IMPL(TDCDsgnMethodProperty, "DesignEditors")

void TDCDsgnPropertyEditor::Init(TDCFormDesigner* ADesigner, std::vector<TPersistent*> AComponents, const TPropInfo* AProp) {
  FDesigner = ADesigner;
  FComponents = std::move(AComponents);
  FProp = AProp;
}

AnsiString TDCDsgnPropertyEditor::GetName() const { return FProp ? AnsiString(FProp->Name) : AnsiString(); }

void TDCDsgnPropertyEditor::SetOwnerPath(std::vector<TComponent*> Owners, const AnsiString& Prefix) {
  // Owners must run parallel to the nested objects, since the same index is used for both. With
  // Prefix "Font." and a property named Size, GetPath gives "Font.Size", which is resolved from
  // the owner.
  FOwners = std::move(Owners);
  FPrefix = Prefix;
}

Variant TDCDsgnPropertyEditor::GetVariant(Integer Index) {
  // Owners take precedence: a nested object such as a font is no component, so the document can
  // reach its value only by path from the component that holds it.
  if (!FOwners.empty() && FDesigner && FDesigner->Document())
    return FDesigner->Document()->GetValue(FOwners[size_t(Index)], GetPath());
  auto* C = dynamic_cast<TComponent*>(FComponents[size_t(Index)]);
  if (C && FDesigner && FDesigner->Document()) return FDesigner->Document()->GetValue(C, GetName());
  // Objects that are no components, or an editor without a document, are read straight from the
  // property.
  return GetPropValue(FComponents[size_t(Index)], FProp->Name, false);
}

void TDCDsgnPropertyEditor::SetVariant(const Variant& Value) {
  // A nested property is set by path on its owners, so the nested objects in FComponents are not
  // touched here.
  if (!FOwners.empty() && FDesigner) {
    FDesigner->SetProperty(FOwners, GetPath(), Value);
    return;
  }
  std::vector<TComponent*> Targets;
  for (TPersistent* P : FComponents)
    if (auto* C = dynamic_cast<TComponent*>(P)) Targets.push_back(C);
  // The sizes match only when every object is a component. A single other object in the selection
  // sends the whole set down the paths below, so no part of it is set twice.
  if (FDesigner && Targets.size() == FComponents.size()) {
    FDesigner->SetProperty(Targets, GetName(), Value);
    return;
  }
  // Collection items: the collection that holds them changes as one step.
  const auto Set = [&] {
    for (TPersistent* P : FComponents) SetPropValue(P, FProp->Name, Value);
  };
  if (TComponent* Holder = nullptr; FDesigner && FDesigner->Document()) {
    AnsiString Path;
    TPersistent* Collection = nullptr;
    // All objects must be items of one and the same collection. Two items of one list pass; an
    // item of another list, or an object that is no item, clears Collection and ends the search,
    // which leads to direct assignment.
    for (TPersistent* P : FComponents) {
      auto* Item = dynamic_cast<TCollectionItem*>(P);
      TPersistent* C = Item ? Item->Collection() : nullptr;
      if (!C || (Collection && C != Collection)) {
        Collection = nullptr;
        break;
      }
      Collection = C;
    }
    // Holder and Path are filled in here: the component that holds the collection and the way from
    // it to the collection. The assignment is handed over as a callback, so it must not have run
    // before this call.
    if (Collection && FindObjectProperty(*FDesigner->Document(), Collection, Holder, Path)) {
      ChangeObjectState(FDesigner, {Holder}, Path, AnsiString(FProp->Name), Set);
      return;
    }
  }
  // Other objects that are no components of the root are set directly.
  Set();
  // Direct assignment leaves no command on the stack, so the designer has to be told of the change
  // separately.
  Modified();
}

void TDCDsgnPropertyEditor::Modified() {
  if (FDesigner) FDesigner->Modified();
}

AnsiString TDCDsgnPropertyEditor::GetValue() { return VarToStr(GetVariant()); }

void TDCDsgnPropertyEditor::SetValue(const AnsiString& Value) { SetVariant(Variant(Value)); }

bool TDCDsgnPropertyEditor::AllEqual() {
  // Compares the displayed form of the values, not their types, and stops at the first difference.
  // One component counts as equal; there must be at least one.
  Variant First = GetVariant(0);
  for (size_t I = 1; I < FComponents.size(); ++I)
    if (VarToStr(GetVariant(Integer(I))) != VarToStr(First)) return false;
  return true;
}

void TDCDsgnOrdinalProperty::SetValue(const AnsiString& Value) {
  Int64 V = 0;
  // Surrounding blanks are accepted, but text that is no whole number is refused before anything
  // is set.
  if (!TryStrToInt64(Trim(Value), V)) throw EPropertyError("Invalid property value");
  if (Prop()->PropType->Kind == tkInteger || Prop()->PropType->Kind == tkInt64) {
    auto* T = static_cast<const TOrdinalTypeInfo*>(Prop()->PropType);
    // The range counts only when the minimum lies below the maximum; a type with equal bounds is
    // taken as having no limits. With bounds 0 and 10, both ends are accepted and 11 raises the
    // error.
    if (T->MinValue < T->MaxValue && (V < T->MinValue || V > T->MaxValue))
      throw EPropertyError("Value must be between %d and %d", {T->MinValue, T->MaxValue});
  }
  SetVariant(Variant(V));
}

AnsiString TDCDsgnEnumProperty::GetValue() {
  Variant V = GetVariant();
  // A value that is already text is shown as it stands, since converting it to a number could
  // fail.
  if (VarIsStr(V)) return VarToStr(V);
  // A Boolean converts to -1 as a number; its names are by 0 and 1.
  if (VarType(V) == varBoolean) return GetEnumName(Prop()->PropType, bool(V) ? 1 : 0);
  return GetEnumName(Prop()->PropType, Int64(V));
}

void TDCDsgnEnumProperty::SetValue(const AnsiString& Value) {
  // A negative result means the name is not one of the type's. The value is then stored by its
  // number, so a Boolean's second name is stored as 1.
  Integer V = GetEnumValue(Prop()->PropType, Trim(Value));
  if (V < 0) throw EPropertyError("Invalid property value");
  SetVariant(Variant(Integer(V)));
}

void TDCDsgnEnumProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  auto* T = static_cast<const TEnumTypeInfo*>(Prop()->PropType);
  for (std::string_view N : T->Names) Proc(AnsiString(N));
}

AnsiString TDCDsgnSetProperty::GetValue() {
  Variant V = GetVariant();
  if (VarIsStr(V)) return VarToStr(V);
  return SetToString(Prop()->PropType, Int64(V), true);
}

void TDCDsgnSetProperty::SetValue(const AnsiString& Value) { SetVariant(Variant(StringToSet(Prop()->PropType, Value))); }

AnsiString TDCDsgnColorProperty::GetValue() { return ColorToString(TColor(Int64(GetVariant()))); }

void TDCDsgnColorProperty::SetValue(const AnsiString& Value) {
  Integer C = 0;
  // Colour names are tried first; other text falls back to the integer editor, with its range
  // check and its error for text that is no number.
  if (IdentToColor(Trim(Value), C)) SetVariant(Variant(C));
  else TDCDsgnIntegerProperty::SetValue(Value);
}

void TDCDsgnColorProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) { GetColorValues(Proc); }

AnsiString TDCDsgnClassProperty::GetValue() {
  // Names the class of the object actually held, which may descend from the declared one; the
  // declared type's name stands in when the property is nil.
  TObject* O = GetObjectProp(Component(), Prop());
  return "(" + AnsiString(O ? O->ClassName() : Prop()->PropType->Name) + ")";
}

AnsiString TDCDsgnComponentProperty::GetValue() {
  auto* C = dynamic_cast<TComponent*>(GetObjectProp(Component(), Prop()));
  if (!C) return {};
  // A component owned by something other than the root is shown with its owner, as in
  // DataModule1.Table1, so it can't be mistaken for one of the root's own. The root itself keeps
  // its plain name.
  if (Designer() && C->Owner() && C->Owner() != Designer()->Root() && C != Designer()->Root())
    return C->Owner()->Name() + "." + C->Name();
  return C->Name();
}

void TDCDsgnComponentProperty::SetValue(const AnsiString& Value) {
  AnsiString Name = Trim(Value);
  // An empty name skips the lookup and clears the reference. The name, not a pointer, goes on to
  // the document, which keeps references as paths.
  if (!Name.empty() && Designer() && !Designer()->GetComponent(Name)) throw EPropertyError("Invalid property value");
  SetVariant(Variant(Name));
}

void TDCDsgnComponentProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  if (Designer()) Designer()->GetComponentNames(Prop()->PropType, Proc);
}

AnsiString TDCDsgnMethodProperty::GetValue() { return VarToStr(GetVariant()); }

void TDCDsgnMethodProperty::SetValue(const AnsiString& Value) {
  AnsiString NewName = Trim(Value), OldName = Trim(GetValue());
  TDesignCodeLink* Link = Designer() ? Designer()->CodeLink() : nullptr;
  // Names are compared without letter case, so changing only the case of a handler's name does
  // nothing.
  if (SameText(NewName, OldName)) return;
  // An empty name goes straight to SetVariant and detaches the handler without deleting it from
  // the unit. Without a code link the name is stored unchecked.
  if (Link && !NewName.empty()) {
    if (!Link->IsValidIdentifier(NewName)) throw EPropertyError("%s is not a valid identifier", {NewName});
    // Renaming a handler only this event uses renames it in the unit; otherwise the event takes
    // another handler, written first when the unit lacks it.
    if (!OldName.empty() && !Link->MethodExists(NewName) && Link->MethodExists(OldName)) {
      // Going from Button1Click to an unused OkClick renames the method in the unit and in the
      // document's handler table. The event keeps the same handler, whose name is looked up in
      // that table, so no property is set; as no command is made, the designer is told of the
      // change.
      Link->RenameMethod(OldName, NewName);
      Designer()->Document()->Methods().Rename(OldName, NewName);
      Designer()->Modified();
      return;
    }
    // The method is written before the event refers to it, and shown only after the property is
    // set, so an error while setting it leaves the editor where it was.
    if (!Link->MethodExists(NewName)) Link->CreateMethod(NewName, static_cast<const TMethodTypeInfo*>(Prop()->PropType));
  }
  SetVariant(Variant(NewName));
  if (Link && !NewName.empty()) Link->ShowMethod(NewName);
}

void TDCDsgnMethodProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  TDesignCodeLink* Link = Designer() ? Designer()->CodeLink() : nullptr;
  if (!Link) return;
  TStringList Names;
  // Duplicates are dropped only in a sorted list, so both settings must be made before the link
  // adds names.
  Names.SetSorted(true);
  Names.SetDuplicates(dupIgnore);
  Link->GetMethods(static_cast<const TMethodTypeInfo*>(Prop()->PropType), &Names);
  for (Integer I = 0; I < Names.Count(); ++I) Proc(Names.Strings(I));
}

void TDCDsgnMethodProperty::Edit() {
  // Events of objects that are no components, such as collection items, are left alone because
  // EditEvent takes a component.
  if (auto* C = dynamic_cast<TComponent*>(Component()); C && Designer()) Designer()->EditEvent(C, Prop());
}

}  // namespace qw
