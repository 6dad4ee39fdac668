// What a name means to a compiled script: the one lookup that the runner's dispatch interface,
// the machine's calls by name and the expression evaluator share. Each walks the same steps in
// the order its own rules give (cDispatchOrder, cCallByNameOrder, cEvaluatorOrder). A member of an
// object is found and called without IDispatch when the object is one of the engine's wrappers;
// other objects are reached through IDispatch.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Com.h"
#include "base/Dispatch.h"
#include "base/Variant.h"

namespace qw {

class TBinProgSite;
class TDCompWrapper;
class TIdentListItem;
struct EXCEPINFO;
struct TGlobalNameRecord;

enum class TNameStep : Byte {
  Literal,             ///< True and False
  DeclaredConstant,    ///< a constant the script declares, in the scope and the scopes around it
  RegisteredConstant,  ///< a constant registered with the engine
  ClassName,           ///< a class registered with the engine (the evaluator's type cast)
  Identifier,          ///< a variable or routine of the script, in the scope first
  ModuleMember,        ///< a routine of the module's class ("T" + the module's name + "." + Name)
  FormMember,          ///< a routine of the form's class (its class name + "." + Name)
  NamedItem,           ///< an object given to the script under Name: the object itself
  GlobalName,          ///< a global name of the script component with a direct handler
  WithMember,          ///< a member of a `with` object, the innermost first
  ItemMember,          ///< a member of a global item, the last added first
  ItemOrMember,        ///< a global item, then a named item, each from the last: named so, or a member of it
  ExceptionMessage,    ///< the message of the last exception
};

/// The runner's dispatch interface (GetIDsOfNames).
inline constexpr TNameStep cDispatchOrder[] = {TNameStep::Identifier, TNameStep::ModuleMember, TNameStep::FormMember,
                                               TNameStep::NamedItem, TNameStep::DeclaredConstant};
/// A name the compiler left to run time (a call by name).
inline constexpr TNameStep cCallByNameOrder[] = {TNameStep::NamedItem, TNameStep::GlobalName, TNameStep::WithMember,
                                                 TNameStep::ItemMember, TNameStep::ExceptionMessage};
/// An identifier of an evaluated expression.
inline constexpr TNameStep cEvaluatorOrder[] = {
    TNameStep::Literal,   TNameStep::DeclaredConstant, TNameStep::RegisteredConstant,
    TNameStep::ClassName, TNameStep::Identifier,       TNameStep::ItemOrMember};

struct TNameMeaning {
  bool Found = false;
  TNameStep Step{};
  /// Identifier-table index (Identifier, ModuleMember, FormMember), constant index
  /// (DeclaredConstant) or named-item index (NamedItem).
  Integer Index = -1;
  TIdentListItem* Ident = nullptr;
  /// A literal's or constant's value, a named item or a found item itself.
  Variant Value;
  /// The object whose Member was found.
  IDispatch* Object = nullptr;
  /// The same object when it is one of the engine's wrappers.
  TDCompWrapper* Wrapper = nullptr;
  DISPID Member = -1;
  const TGlobalNameRecord* Global = nullptr;
};

/// The wrappers a lookup asked, with their bindings at the time: an answer holds while they stay.
struct TAskedWrapper;  // BinProg.h
using TAskedWrappers = std::vector<TAskedWrapper>;

struct TNameContext {
  /// The scope of the routine entered last ("Proc."), empty for the global scope.
  std::string_view Scope;
  /// The `with` objects, the innermost last.
  std::span<const ComPtr<IDispatch>> With;
  const AnsiString* ExceptionMessage = nullptr;
  /// May refuse a candidate, so that the search goes on (the evaluator refuses an item's member
  /// whose call failed without a message).
  std::function<bool(TNameMeaning&)> Accept;
  /// When given: filled with the wrappers asked for ItemMember, and cleared (Lasting false) when
  /// an answer would not last (an object that is no wrapper, or a wrapper's passing answer that
  /// no cheap recheck can confirm).
  TAskedWrappers* Asked = nullptr;
  bool Lasting = true;
};

/// Looks Name up through Steps in order; the first step that knows it answers (Found false when
/// none does).
TNameMeaning ResolveName(TBinProgSite& Site, std::string_view Name, std::span<const TNameStep> Steps,
                         TNameContext& Context);
TNameMeaning ResolveName(TBinProgSite& Site, std::string_view Name, std::span<const TNameStep> Steps);

/// The member Name of Object, DISPID_UNKNOWN when none; Wrapper is set when Object is one of the
/// engine's wrappers, whose answer comes without IDispatch (Lasting: it holds while the wrapper's
/// binding and the registries stay).
DISPID FindMember(IDispatch* Object, std::string_view Name, TDCompWrapper*& Wrapper, bool* Lasting = nullptr);
/// Calls the member of Object with the arguments in call order: a wrapper's member directly (an
/// exception of it passes as it is), any other object's through IDispatch (its failure text in
/// Info). Answers the dispatch code.
HRESULT CallMember(IDispatch* Object, TDCompWrapper* Wrapper, DISPID Member, Word Flags, std::span<Variant> Args,
                   Variant& Result, EXCEPINFO& Info);

}  // namespace qw
