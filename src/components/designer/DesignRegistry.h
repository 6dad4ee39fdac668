// What the form designer knows of the component classes: which go on which palette page (and which
// are known without an icon), the component editor of a class (its verbs and its double-click)
// and the property editors by property type, component class and property name, an empty editor
// hiding a property. The tool palette reads the classes, the object inspector the property editors.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/Object.h"
#include "base/Strings.h"

namespace qw {

class TComponent;
class TDCFormDesigner;
class TPersistent;
class TDCDsgnComponentEditor;
class TDCDsgnPropertyEditor;
struct TPropInfo;
struct TTypeInfo;

/// A class known to the designer.
struct TDesignClassEntry {
  TClass Class = nullptr;
  /// The palette page; empty for a class known without an icon.
  AnsiString Page;
};

/// Puts classes on a palette page (registering them for form streams too).
void RegisterComponentClasses(std::string_view Page, std::span<const TClass> Classes);
/// Classes the designer creates and streams but shows on no palette page (menu items, actions).
void RegisterNoIcon(std::span<const TClass> Classes);
void UnregisterComponentClass(TClass Class);
/// Every class known, in registration order.
const std::vector<TDesignClassEntry>& DesignClasses();
/// The palette pages in the order of their first class.
std::vector<AnsiString> PalettePages();
/// The class of a name (letter case ignored) among the designer's classes, then the streaming
/// registry; nil when none.
TClass FindDesignClass(std::string_view ClassName);

/// The component editor of ComponentClass: the editor registered for it or its nearest ancestor
/// that has one. EditorClass derives from TDCDsgnComponentEditor.
void RegisterComponentEditor(TClass ComponentClass, TClass EditorClass);
/// A new editor for Component (the default editor when none is registered); the caller owns it.
std::unique_ptr<TDCDsgnComponentEditor> GetComponentEditor(TComponent* Component, TDCFormDesigner* Designer);

/// A property editor for properties of PropertyType (a class type also covers its descendants;
/// nil: any type),
/// on ComponentClass and its descendants (nil: any), named PropertyName (empty: any). A nil
/// EditorClass hides such properties. When several fit, the one naming the property wins, then
/// the one for the nearer component class, then the later one.
void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, std::string_view PropertyName,
                            TClass EditorClass);
/// The same with the editor class named: it is looked up among the registered classes when a
/// property is matched, so an editor another unit supplies later can be named now. While no class
/// of that name is registered, the entry is passed over (it never hides the property).
void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, std::string_view PropertyName,
                            std::string_view EditorClassName);
/// The editor class for a property of an instance of ComponentClass; nil when it is hidden. The
/// answer is kept per class and property until the next registration.
TClass FindPropertyEditorClass(TClass ComponentClass, const TPropInfo* Prop);
/// The editor class, registered or the default for the property's kind; nil when it is hidden.
TClass PropertyEditorClassOf(TClass ComponentClass, const TPropInfo* Prop);
/// A property editor for Prop on Components (all of a class that has Prop); nil when it is hidden.
std::unique_ptr<TDCDsgnPropertyEditor> CreatePropertyEditor(TDCFormDesigner* Designer,
                                                           std::vector<TPersistent*> Components, const TPropInfo* Prop);
/// The property editors for every published property that Components all have, by name, except
/// hidden ones. Events come with PropertiesOrEvents false.
std::vector<std::unique_ptr<TDCDsgnPropertyEditor>> GetComponentProperties(TDCFormDesigner* Designer,
                                                                          std::vector<TPersistent*> Components,
                                                                          bool Events);

/// Forgets every registration (tests and the designer's shut-down).
void ClearDesignRegistry();

/// Start-up and shut-down of the designer: its registration hook for RegisterComponents.
void Initialize_Designer();
void Finalize_Designer();

}  // namespace qw
