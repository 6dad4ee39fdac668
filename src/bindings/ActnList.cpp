// The action-list unit for scripts: actions, action lists, action links and shortcut lists.
#include "base/Exceptions.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/ControlRecords.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/Enumerators.h"
#include "ui/ImgList.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

/// The list's protected change notice, reached through its own class.
struct TListAccess : TCustomActionList {
  using TCustomActionList::Change;
};

// Backs the list's GetEnumerator method. The enumerator comes from NewEnumerator and goes through
// ScriptOwned before the script receives it, because this is an ordinary method result. The
// enumerator's own Create line, registered as a constructor, returns what NewEnumerator gives
// without that step. Keep the two apart when changing who frees an enumerator.
Variant ActionsEnumerator(TCustomActionList* L) { return ScriptOwned(NewEnumerator<TActionListEnumerator>(L)); }

// Plain member pointers are used where the C++ signature suits a script, and captureless lambdas
// where it doesn't; the leading plus turns a lambda into a function pointer that can be a template
// argument. Shortcuts cross as Integer and are cast to TShortCut on the way in. Writing Actions[I]
// calls Assign on the action already at I, so the list keeps its own object and the one passed in
// is only a source. TakesNil names the parameter for which RegisterEntry calls AcceptNil, here the
// image list. The state constants carry varByte, which ConstantValue turns into a byte Variant,
// not an Integer.
const TEntry cEntries[] = {
    // TActionLink: what a link's client takes from its action (the descendants' answers)
    Method<TActionLink, &TActionLink::IsCaptionLinked>("IsCaptionLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsCheckedLinked>("IsCheckedLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsEnabledLinked>("IsEnabledLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsGroupIndexLinked>("IsGroupIndexLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsHelpContextLinked>("IsHelpContextLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsHelpLinked>("IsHelpLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsHintLinked>("IsHintLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsImageIndexLinked>("IsImageIndexLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsShortCutLinked>("IsShortCutLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::IsVisibleLinked>("IsVisibleLinked", "function: Boolean"),
    Method<TActionLink, &TActionLink::SetAutoCheck>("SetAutoCheck", "procedure(Value: Boolean)"),
    Method<TActionLink, &TActionLink::SetCaption>("SetCaption", "procedure(const Value: string)"),
    Method<TActionLink, &TActionLink::SetChecked>("SetChecked", "procedure(Value: Boolean)"),
    Method<TActionLink, &TActionLink::SetEnabled>("SetEnabled", "procedure(Value: Boolean)"),
    Method<TActionLink, &TActionLink::SetGroupIndex>("SetGroupIndex", "procedure(Value: Integer)"),
    Method<TActionLink, &TActionLink::SetHelpContext>("SetHelpContext", "procedure(Value: THelpContext)"),
    Method<TActionLink, &TActionLink::SetHelpKeyword>("SetHelpKeyword", "procedure(const Value: string)"),
    Method<TActionLink, &TActionLink::SetHelpType>("SetHelpType", "procedure(Value: THelpType)"),
    Method<TActionLink, &TActionLink::SetHint>("SetHint", "procedure(const Value: string)"),
    Method<TActionLink, &TActionLink::SetImageIndex>("SetImageIndex", "procedure(Value: Integer)"),
    Method<TActionLink, +[](TActionLink* L, Integer V) { L->SetShortCut(TShortCut(V)); }>(
        "SetShortCut", "procedure(Value: TShortCut)"),
    Method<TActionLink, &TActionLink::SetVisible>("SetVisible", "procedure(Value: Boolean)"),
    // TActionListEnumerator
    Constructor<TActionListEnumerator,
                +[](const TMetaClass*, TCustomActionList* L) { return NewEnumerator<TActionListEnumerator>(L); }>(
        "Create", "constructor(AActionList: TCustomActionList)"),
    Method<TActionListEnumerator, &Walk<TActionListEnumerator, &TActionListEnumerator::GetCurrent>>("GetCurrent", "function: TContainedAction"),
    Method<TActionListEnumerator, &Walk<TActionListEnumerator, &TActionListEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    // TCustomAction
    Method<TCustomAction, &TCustomAction::SetHelpContext>("SetHelpContext", "procedure(Value: THelpContext)"),
    Method<TCustomAction, &TCustomAction::SetHelpKeyword>("SetHelpKeyword", "procedure(const Value: string)"),
    Method<TCustomAction, &TCustomAction::HandleShortCut>("HandleShortCut", "function: Boolean"),
    Method<TCustomAction, &TCustomAction::DoHint>("DoHint", "function(var HintStr: string): Boolean"),
    // TCustomActionList
    Method<TCustomActionList, +[](TCustomActionList* L) { (L->*&TListAccess::Change)(); }>("Change", "procedure"),
    TakesNil(
        Method<TCustomActionList, &TCustomActionList::SetImages>("SetImages", "procedure(Value: TCustomImageList)"),
        "Value"),
    Method<TCustomActionList, &TCustomActionList::SetState>("SetState", "procedure(const Value: TActionListState)"),
    Method<TCustomActionList, &ActionsEnumerator>("GetEnumerator", "function: TActionListEnumerator"),
    // A key message the script holds; none is no shortcut.
    Method<TCustomActionList,
           +[](TCustomActionList* L, const Variant& Message) {
             // The heading declares IDispatch, so the message arrives as a Variant and RecordArg
             // has to find the TMessage behind it. The result is a pointer to a record, not a
             // copy, and is meant for this call alone: nothing here keeps it, since the script may
             // let go of the message afterwards.
             TMessage* M = RecordArg<TMessage>(Message);
             // The null test must stay on the left: it stops the expression before M is
             // dereferenced. A call without a message therefore answers False, the same result a
             // script sees for a key that IsShortCut does not accept, and the list is not asked at
             // all.
             return M && L->IsShortCut(*M);
           }>("IsShortCut", "function(const Message: IDispatch): Boolean"),
    // TShortCutList
    Method<TShortCutList, +[](TShortCutList* L, Integer S) { return L->IndexOfShortCut(TShortCut(S)); }>(
        "IndexOfShortCut", "function(const Shortcut: TShortCut): Integer"),

    Event<TActionEvent>("TActionEvent"),
    Event<THintEvent>("THintEvent"),

    Class<TAction>(),
    Class<TActionLink>(),
    Class<TActionList>(),
    Class<TActionListEnumerator>(),
    Class<TContainedAction>(),
    Class<TCustomAction>(),
    Class<TCustomActionList>(),
    Class<TShortCutList>(),

    TypedConstant("asNormal", asNormal, varByte),
    TypedConstant("asSuspended", asSuspended, varByte),
    TypedConstant("asSuspendedEnabled", asSuspendedEnabled, varByte),

    Property<TActionListEnumerator, &Walk<TActionListEnumerator, &TActionListEnumerator::GetCurrent>>("Current", "TContainedAction"),
    Property<TContainedAction, &TContainedAction::ActionList, &TContainedAction::SetActionList>("ActionList",
                                                                                                "TCustomActionList"),
    Property<TContainedAction, &TContainedAction::Index, &TContainedAction::SetIndex>("Index", "Integer"),
    Property<TCustomAction, &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck>("AutoCheck", "Boolean"),
    Property<TCustomAction, &TCustomAction::Caption, &TCustomAction::SetCaption>("Caption", "string"),
    Property<TCustomAction, &TCustomAction::Checked, &TCustomAction::SetChecked>("Checked", "Boolean"),
    Property<TCustomAction, &TCustomAction::DisableIfNoHandler, &TCustomAction::SetDisableIfNoHandler>(
        "DisableIfNoHandler", "Boolean"),
    Property<TCustomAction, &TCustomAction::Enabled, &TCustomAction::SetEnabled>("Enabled", "Boolean"),
    Property<TCustomAction, &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex>("GroupIndex", "Integer"),
    Property<TCustomAction, &TCustomAction::HelpContext, &TCustomAction::SetHelpContext>("HelpContext", "THelpContext"),
    Property<TCustomAction, &TCustomAction::HelpKeyword, &TCustomAction::SetHelpKeyword>("HelpKeyword", "string"),
    Property<TCustomAction, &TCustomAction::HelpType, &TCustomAction::SetHelpType>("HelpType", "THelpType"),
    Property<TCustomAction, &TCustomAction::Hint, &TCustomAction::SetHint>("Hint", "string"),
    Property<TCustomAction, &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex>("ImageIndex", "TImageIndex"),
    Property<TCustomAction, +[](TCustomAction* A) { return Integer(A->ShortCut()); },
             +[](TCustomAction* A, Integer V) { A->SetShortCut(TShortCut(V)); }>("Shortcut", "TShortCut"),
    Property<TCustomAction, &TCustomAction::SecondaryShortCuts, &TCustomAction::SetSecondaryShortCuts>(
        "SecondaryShortCuts", "TShortCutList"),
    Property<TCustomAction, &TCustomAction::Visible, &TCustomAction::SetVisible>("Visible", "Boolean"),
    Property<TCustomActionList, &TCustomActionList::Actions,
             +[](TCustomActionList* L, Integer I, TContainedAction* A) { L->Actions(I)->Assign(A); }>(
        "Actions", "TContainedAction", true),
    Property<TCustomActionList, &TCustomActionList::ActionCount>("ActionCount", "Integer"),
    Property<TCustomActionList, &TCustomActionList::Images, &TCustomActionList::SetImages>("Images",
                                                                                           "TCustomImageList"),
    Property<TCustomActionList, &TCustomActionList::State, &TCustomActionList::SetState>("State", "TActionListState"),
    Property<TShortCutList,
             +[](TShortCutList* L, Integer I) {
               // Checks the index before the list is touched, so a bad one raises EListError with
               // the index in its text. With three shortcuts, 0 to 2 pass, while -1 and 3 raise,
               // the latter as "List index out of bounds (3)". On an empty list every index
               // raises, 0 included. The test for negatives is needed because Integer is signed
               // and -1 would pass the comparison with Count.
               if (I < 0 || I >= L->Count()) throw EListError("List index out of bounds (%d)", {I});
               // Returned as Integer, like the Shortcut property of an action, so a script can
               // compare the two directly. IndexOfShortCut casts its argument back to TShortCut,
               // so a value read here can be handed to it unchanged. The property has no setter,
               // which makes the entries read-only through this name.
               return Integer(L->ShortCuts(I));
             }>("ShortCuts", "TShortCut"),
};

}  // namespace

// Gives the unit to code outside this file, since cEntries is in the unnamed namespace.
// RegisterUnit takes the result and does the registering; calling this function alone registers
// nothing.
const bind::TUnit& ActnList_2007() {
  // Built on the first call and kept, so later calls return the same object and callers may hold
  // the reference. The language makes this first initialisation happen once even if several
  // threads arrive together. The entries themselves are not built here: they belong to the file's
  // static data.
  static const bind::TUnit Unit{"ActnList_2007", cEntries};
  return Unit;
}

}  // namespace qw
