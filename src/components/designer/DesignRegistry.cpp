/*
 * Keeps the designer's tables of component classes, component editors and property editors, and
 * picks the best entry when an editor is needed. Registrations arrive through the functions here
 * or through a hook on component registration, and all land in one shared registry. Lookups rank
 * entries by how near their class is to the component's, later entries winning ties, and fall back
 * to built-in editors. Property lookups are remembered, so a new property registration has to drop
 * the remembered answers. The editors handed out are new objects owned by the caller.
 */
#include "components/designer/DesignRegistry.h"

#include <algorithm>
#include <map>

#include "base/ClassRegistry.h"
#include "base/Component.h"
#include "base/Hooks.h"
#include "base/TypInfo.h"
#include "components/designer/DesignEditors.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

// The order of entries matters: for the same class, the one registered last is used.
struct TEditorEntry {
  TClass ComponentClass;
  TClass EditorClass;
};

// Empty fields are wildcards: a nil Type fits any type, a nil ComponentClass any class, an empty
// Name any property. An entry with neither an editor class nor an editor name hides the properties
// it wins.
struct TPropertyEntry {
  const TTypeInfo* Type;
  TClass ComponentClass;
  AnsiString Name;
  TClass EditorClass;
  /// An editor named rather than given: resolved when a property is matched.
  AnsiString EditorName;
};

// Found depends on PropertyEditors and must be cleared whenever those entries change; the other
// two lists don't affect it.
struct TRegistry {
  std::vector<TDesignClassEntry> Classes;
  std::vector<TEditorEntry> ComponentEditors;
  std::vector<TPropertyEntry> PropertyEditors;
  /// (component class, property) -> the editor class found; nil means hidden.
  std::map<std::pair<TClass, const TPropInfo*>, TClass> Found;
};

TRegistry& Registry() {
  // Built on first use, so registrations made during static initialisation of other units find it
  // ready.
  static TRegistry R;
  return R;
}

void Add(TClass Class, std::string_view Page) {
  auto& L = Registry().Classes;
  // A class is listed once. Registering it again moves it to the new page but keeps its place in
  // the list, which also sets the order of classes within a page.
  auto It = std::find_if(L.begin(), L.end(), [&](const TDesignClassEntry& E) { return E.Class == Class; });
  if (It != L.end()) It->Page = AnsiString(Page);
  else L.push_back({Class, AnsiString(Page)});
  // Form text names classes, so the class must be known by name too; a name that is already
  // registered is left as it is.
  if (!GetClass(Class->ClassName())) RegisterClass(Class);
}

/// How far up from Class its ancestor Base is; -1 when it is none.
Integer Distance(TClass Class, TClass Base) {
  // The class itself is at 0, its parent at 1, its grandparent at 2, so a smaller result means a
  // more specific registration.
  Integer D = 0;
  for (TClass C = Class; C; C = C->ClassParent(), ++D)
    if (C == Base) return D;
  return -1;
}

bool TypeFits(const TTypeInfo* Registered, const TTypeInfo* Actual) {
  // A class type also fits its descendants: an editor registered for a base class serves
  // properties declared with a derived one. Other types must be the same, or agree in both kind
  // and name.
  if (!Registered || Registered == Actual) return true;
  if (Registered->Kind == tkClass && Actual->Kind == tkClass)
    return static_cast<TClass>(Actual)->InheritsFrom(static_cast<TClass>(Registered));
  // Integer aliases (TColor, TCursor) are types of their own; match them by name too.
  return Registered->Kind == Actual->Kind && SameText(Registered->Name, Actual->Name);
}

TClass DefaultEditorClass(const TPropInfo* Prop) {
  const TTypeInfo* T = Prop->PropType;
  // The colour test must come before the switch, which goes by kind alone and would give a colour
  // the plain integer editor.
  if (SameText(T->Name, "TColor")) return TDCDsgnColorProperty::StaticClass();
  switch (T->Kind) {
    case tkInteger:
    case tkInt64: return TDCDsgnIntegerProperty::StaticClass();
    case tkChar:
    case tkWChar: return TDCDsgnOrdinalProperty::StaticClass();
    case tkEnumeration: return TDCDsgnEnumProperty::StaticClass();
    case tkSet: return TDCDsgnSetProperty::StaticClass();
    case tkFloat: return TDCDsgnFloatProperty::StaticClass();
    case tkMethod: return TDCDsgnMethodProperty::StaticClass();
    case tkClass:
      // Component properties are references picked by name; other objects are shown as a class
      // with properties of their own.
      return static_cast<TClass>(T)->InheritsFrom(TComponent::StaticClass()) ? TDCDsgnComponentProperty::StaticClass()
                                                                              : TDCDsgnClassProperty::StaticClass();
    default: return TDCDsgnStringProperty::StaticClass();
  }
}

}  // namespace

void RegisterComponentClasses(std::string_view Page, std::span<const TClass> Classes) {
  for (TClass C : Classes) Add(C, Page);
}

void RegisterNoIcon(std::span<const TClass> Classes) {
  // An empty page keeps the class known to the designer while PalettePages leaves it out.
  for (TClass C : Classes) Add(C, "");
}

void UnregisterComponentClass(TClass Class) {
  // Only the designer's entry goes. The general class registry is left alone, so FindDesignClass
  // may still find the class there.
  std::erase_if(Registry().Classes, [&](const TDesignClassEntry& E) { return E.Class == Class; });
}

// This is the live list, not a copy: registering or unregistering a class while walking it can
// invalidate the iteration.
const std::vector<TDesignClassEntry>& DesignClasses() { return Registry().Classes; }

std::vector<AnsiString> PalettePages() {
  // Pages come in the order their first class was registered. "Standard" and "standard" count as
  // one page, spelled as first seen.
  std::vector<AnsiString> Pages;
  for (const TDesignClassEntry& E : Registry().Classes)
    if (!E.Page.empty() && std::none_of(Pages.begin(), Pages.end(), [&](const AnsiString& P) { return SameText(P, E.Page); }))
      Pages.push_back(E.Page);
  return Pages;
}

TClass FindDesignClass(std::string_view ClassName) {
  if (ClassName.empty()) return nullptr;
  // The designer's own classes come first; other registered classes are found through the general
  // registry.
  for (const TDesignClassEntry& E : Registry().Classes)
    if (SameText(E.Class->ClassName(), ClassName)) return E.Class;
  return GetClass(ClassName);
}

void RegisterComponentEditor(TClass ComponentClass, TClass EditorClass) {
  Registry().ComponentEditors.push_back({ComponentClass, EditorClass});
}

std::unique_ptr<TDCDsgnComponentEditor> GetComponentEditor(TComponent* Component, TDCFormDesigner* Designer) {
  if (!Component) return nullptr;
  TClass Best = TDCDsgnDefaultEditor::StaticClass();
  Integer BestDistance = -1;
  for (const TEditorEntry& E : Registry().ComponentEditors) {
    Integer D = Distance(Component->ClassType(), E.ComponentClass);
    // The nearest ancestor wins, and <= lets a later entry replace an earlier one at the same
    // distance. An editor for the component's own class, at 0, beats one for its grandparent, at
    // 2, whatever the order of registration.
    if (D >= 0 && (BestDistance < 0 || D <= BestDistance)) {
      Best = E.EditorClass;
      BestDistance = D;
    }
  }
  // The cast is unchecked, so a registered editor class must descend from TDCDsgnComponentEditor.
  std::unique_ptr<TDCDsgnComponentEditor> Editor(static_cast<TDCDsgnComponentEditor*>(Best->Create()));
  Editor->Init(Component, Designer);
  return Editor;
}

void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, std::string_view PropertyName,
                            TClass EditorClass) {
  Registry().PropertyEditors.push_back({PropertyType, ComponentClass, AnsiString(PropertyName), EditorClass});
  // A remembered answer may have been beaten by the new entry, so all of them are worked out
  // afresh.
  Registry().Found.clear();
}

void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, std::string_view PropertyName,
                            std::string_view EditorClassName) {
  // The class may not exist yet; its name is looked up when a property of a fitting type is
  // matched, and the class found is then kept in the entry.
  Registry().PropertyEditors.push_back(
      {PropertyType, ComponentClass, AnsiString(PropertyName), nullptr, AnsiString(EditorClassName)});
  Registry().Found.clear();
}

TClass FindPropertyEditorClass(TClass ComponentClass, const TPropInfo* Prop) {
  auto& R = Registry();
  auto Key = std::make_pair(ComponentClass, Prop);
  // A remembered nil is an answer too, meaning a hidden property, so the test is for the key and
  // not for the value.
  if (auto It = R.Found.find(Key); It != R.Found.end()) return It->second;
  const TPropertyEntry* Best = nullptr;
  Integer BestName = -1, BestDistance = 0;
  bool Unresolved = false;
  for (TPropertyEntry& E : R.PropertyEditors) {
    if (!TypeFits(E.Type, Prop->PropType)) continue;
    if (!E.EditorName.empty() && !E.EditorClass && !(E.EditorClass = GetClass(E.EditorName))) {
      Unresolved = true;  // its class may come later: the answer is not kept
      continue;
    }
    if (!E.Name.empty() && !SameText(E.Name, Prop->Name)) continue;
    // An entry without a class gets 1048576, farther than any real ancestor, so it loses to an
    // entry for a particular class when both name the property or neither does.
    Integer D = E.ComponentClass ? Distance(ComponentClass, E.ComponentClass) : 1 << 20;
    if (D < 0) continue;
    const Integer Named = E.Name.empty() ? 0 : 1;
    // A property name outweighs nearness: an entry naming Caption for a class three levels up
    // beats an unnamed entry for the class itself. Only between equals does distance decide, and
    // at equal distance the later entry wins.
    if (!Best || Named > BestName || (Named == BestName && D <= BestDistance)) {
      Best = &E;
      BestName = Named;
      BestDistance = D;
    }
  }
  // A property nothing is registered for gets its kind's editor.
  TClass Result = Best ? Best->EditorClass : DefaultEditorClass(Prop);
  // While some fitting entry still waits for its class, the result serves this call only; keeping
  // it would hide the better editor once that class is registered.
  if (!Unresolved) R.Found[Key] = Result;
  return Result;
}

TClass PropertyEditorClassOf(TClass ComponentClass, const TPropInfo* Prop) { return FindPropertyEditorClass(ComponentClass, Prop); }

std::unique_ptr<TDCDsgnPropertyEditor> CreatePropertyEditor(TDCFormDesigner* Designer, std::vector<TPersistent*> Components,
                                                           const TPropInfo* Prop) {
  if (Components.empty() || !Prop) return nullptr;
  // The first component's class decides the editor for the whole selection. Nil comes back for a
  // hidden property, as it does for an empty selection or no property.
  TClass EditorClass = FindPropertyEditorClass(Components.front()->ClassType(), Prop);
  if (!EditorClass) return nullptr;
  std::unique_ptr<TDCDsgnPropertyEditor> Editor(static_cast<TDCDsgnPropertyEditor*>(EditorClass->Create()));
  Editor->Init(Designer, std::move(Components), Prop);
  return Editor;
}

std::vector<std::unique_ptr<TDCDsgnPropertyEditor>> GetComponentProperties(TDCFormDesigner* Designer,
                                                                          std::vector<TPersistent*> Components,
                                                                          bool Events) {
  std::vector<std::unique_ptr<TDCDsgnPropertyEditor>> Result;
  if (Components.empty()) return Result;
  const TTypeKinds Kinds = Events ? tkMethods : tkProperties;
  // The first component supplies the candidates, and each must be found by name in all the others
  // with the very same type. If Width is an integer in two components and missing from a third, it
  // is dropped.
  for (const TPropInfo* P : GetPropList(Components.front()->ClassType(), Kinds)) {
    // Several components show the properties they all have (and that allow several).
    std::vector<TPersistent*> Holders{Components.front()};
    bool All = true;
    for (size_t I = 1; I < Components.size() && All; ++I) {
      const TPropInfo* Q = GetPropInfo(Components[I], P->Name);
      All = Q && Q->PropType == P->PropType;
      Holders.push_back(Components[I]);
    }
    if (!All) continue;
    auto Editor = CreatePropertyEditor(Designer, Holders, P);
    // The multi-select attribute matters only for more than one component; a single one shows its
    // property even when the editor lacks it.
    if (!Editor || (Components.size() > 1 && !(Editor->GetAttributes() & paMultiSelect))) continue;
    Result.push_back(std::move(Editor));
  }
  return Result;
}

void ClearDesignRegistry() {
  TRegistry& R = Registry();
  R.Classes.clear();
  R.ComponentEditors.clear();
  R.PropertyEditors.clear();
  R.Found.clear();
}

namespace {
std::unique_ptr<TScopedHooks<TBaseHooks>> gRegisterHook;
}

void Initialize_Designer() {
  // From here on, component registrations made through the base hook reach the palette's list
  // without the base code knowing the designer.
  gRegisterHook = std::make_unique<TScopedHooks<TBaseHooks>>(
      &TBaseHooks::RegisterComponents,
      [](std::string_view Page, std::span<const TClass> Classes) { RegisterComponentClasses(Page, Classes); });
}

void Finalize_Designer() {
  // The hook is released before the tables are emptied, so that registrations don't refill them
  // afterwards.
  gRegisterHook.reset();
  ClearDesignRegistry();
}

}  // namespace qw
