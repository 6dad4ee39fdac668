// The control unit for scripts: its records (the control messages, alignment, creation and drag
// records), routines, the members of controls, window controls, the mouse and the drag objects,
// its constants and its global variables.
#include <algorithm>
#include <array>

#include "base/Exceptions.h"
#include "base/Lists.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/ControlRecords.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "platform/Gdi.h"
#include "script-engine/core/Hub.h"
#include "ui/ControlActions.h"
#include "ui/Docking.h"
#include "ui/DragImageList.h"
#include "ui/CustomListControl.h"
#include "ui/PanningWindow.h"
#include "ui/TransparentControl.h"
#include "ui/Menus.h"
#include "ui/MouseActivate.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"

namespace qw {

// ---- Records

namespace {

// The ordinals matter twice: the table below publishes dmDragEnter as 0 up to dmFindTarget as 5,
// and the TCMDrag record reads this enumeration out of the low 8 bits of WParam. A value put in
// the middle would shift the ones after it, so the constants scripts compare with would no longer
// match what a message carries.
QW_ENUM(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget)

struct TAlignInfo {
  // A plain pointer with no destructor behind it in this record: whoever sets the list keeps the
  // duty to free it, and a record made by a script starts with nil.
  TList* AlignList = nullptr;
  // Starts at 0, which is also a valid index, so the value alone does not tell a record that was
  // filled in from one that was just made.
  Integer ControlIndex = 0;
  // Starts as alNone, whose ordinal is 0, so a new record has the same alignment as the constant
  // scripts know by that name.
  TAlign Align = alNone;
  Integer Scratch = 0;
};
// Both members are plain pointers that own nothing and start as nil. The record does not follow
// the life of the controls it names, so it is meant to be read while they exist and not kept for
// later.
struct TControlListItem {
  TControl* Control = nullptr;
  TWinControl* Parent = nullptr;
};
/// A message a docked control passes on to its host: the parameters keep their full width.
struct TDockNotifyRec {
  // An unsigned 32-bit message number, unlike the two parameters below it, which are as wide as a
  // pointer.
  UINT ClientMsg = 0;
  // NativeInt follows the pointer size of the build. A parameter that carries an object or a
  // handle would lose its upper half in a 64-bit build if this were an Integer.
  NativeInt MsgWParam = 0;
  NativeInt MsgLParam = 0;
};
// The wrapper published for this record lists Source and Docking. Pos and Target are members of
// the C++ record that its published list does not name, so a new field here needs its own QW_FIELD
// entry before scripts can read it.
struct TDragRec {
  TPoint Pos;
  // Borrowed, like Target below: the record neither creates nor frees the drag object.
  TDragObject* Source = nullptr;
  // An untyped pointer, so code that uses it has to know from elsewhere what kind of object it was
  // given. A cast from it must go to the exact type that was stored.
  Pointer Target = nullptr;
  bool Docking = false;
};
// The initialisers give a defined record without any filling in: hit test 0, left button, result
// 0. HitTest and Button are the two members in the wrapper's published list.
struct TMouseActivateRec {
  TPoint MousePos;
  Integer HitTest = 0;
  TMouseButton Button = mbLeft;
  TShiftState ShiftState;
  // Starts at 0, the ordinal the table gives to maDefault, so a record nobody answers reads as the
  // default behaviour.
  Integer Result = 0;
};
// PopupID and IsPopup are published to scripts. The window handle between them stays on the C++
// side, as it is not in the published list.
struct TPopupFormInfo {
  Integer PopupID = 0;
  HWND PopupWnd = 0;
  bool IsPopup = false;
};

// Event types of the unit that no control of ours fires yet; scripts and code insight know them.
QW_EVENT(TAlignInsertBeforeEvent, bool(TWinControl* Sender, TControl* C1, TControl* C2),
         "function(Sender: TWinControl; C1, C2: TControl): Boolean of object");
// The C++ signature and the script declaration describe the same call and have to change together:
// the reference bool& is the var parameter Accept, which is how a handler gives its answer back.
// The arguments are matched by position, so both texts keep the same order.
QW_EVENT(TDockOverEvent,
         void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept),
         "procedure(Sender: TObject; Source: TDragDockObject; X, Y: Integer; State: TDragState; var Accept: Boolean) "
         "of object");
// The C++ side passes the zone as a plain TObject while the script declaration names TDockZone, so
// the handler sees the specific class although the signature here only promises an object.
QW_EVENT(TForEachZoneProc, void(TObject* Zone), "procedure(Zone: TDockZone) of object");
// DragObject is a reference to a pointer, the C++ form of a var parameter of a class type: a
// handler can put another object in its place and the caller then sees the new pointer.
QW_EVENT(TStartDockEvent, void(TObject* Sender, TDragDockObject*& DragObject),
         "procedure(Sender: TObject; var DragObject: TDragDockObject) of object");

/// The record wrappers; each message record is a TMessage whose words hold its fields.
#define QW_WRAPPER(Name, Record)                          \
  class Name##Wrapper : public TRecordWrapperOf<Record> { \
    QW_CLASS(Name##Wrapper, TDCRecordWrapper)             \
  };
// Each use defines a class named after its first argument with Wrapper added, holding the record
// named second. The two differ for the messages: all their wrappers hold a TMessage, and only the
// published parts tell one message record from another. The wrapper must exist before its
// QW_PUBLISHED list below, which refers to it by name.
QW_WRAPPER(TAlignInfo, TAlignInfo)
QW_WRAPPER(TControlListItem, TControlListItem)
QW_WRAPPER(TCreateParams, TCreateParams)
QW_WRAPPER(TDockNotifyRec, TDockNotifyRec)
QW_WRAPPER(TDragRec, TDragRec)
QW_WRAPPER(TMouseActivateRec, TMouseActivateRec)
QW_WRAPPER(TPopupFormInfo, TPopupFormInfo)
// clang-format off
#define QW_MESSAGES(X)                                                                                 \
  X(TCMActivate) X(TCMCancelMode) X(TCMChanged) X(TCMChildKey) X(TCMControlChange)                   \
  X(TCMControlListChange) X(TCMControlListChanging) X(TCMCreatePopup) X(TCMDeactivate)                \
  X(TCMDesignHitTest) X(TCMDialogChar) X(TCMDialogKey) X(TCMDockClient) X(TCMDockNotification)        \
  X(TCMDrag) X(TCMEnter) X(TCMExit) X(TCMFloat) X(TCMFocusChanged) X(TCMGotFocus) X(TCMHitTest)        \
  X(TCMLostFocus) X(TCMMouseActivate) X(TCMMouseWheel) X(TCMPopupHWndDestroy) X(TCMUnDockClient)      \
  X(TCMWantSpecialKey)
// clang-format on
#define QW_MESSAGE_WRAPPER(Name) QW_WRAPPER(Name, TMessage)
QW_MESSAGES(QW_MESSAGE_WRAPPER)

using namespace bind;

// The names in these lists are the C++ member names themselves, and they are what a script writes
// after the dot. Renaming a record member therefore changes the script interface too.
QW_PUBLISHED(TAlignInfoWrapper, "Controls", QW_FIELD(TAlignInfoWrapper, AlignList),
             QW_FIELD(TAlignInfoWrapper, ControlIndex), QW_FIELD(TAlignInfoWrapper, Align),
             QW_FIELD(TAlignInfoWrapper, Scratch))
QW_PUBLISHED(TControlListItemWrapper, "Controls", QW_FIELD(TControlListItemWrapper, Control),
             QW_FIELD(TControlListItemWrapper, Parent))
QW_PUBLISHED(TCreateParamsWrapper, "Controls", QW_FIELD(TCreateParamsWrapper, Style),
             QW_FIELD(TCreateParamsWrapper, ExStyle), QW_FIELD(TCreateParamsWrapper, X),
             QW_FIELD(TCreateParamsWrapper, Y), QW_FIELD(TCreateParamsWrapper, Width),
             QW_FIELD(TCreateParamsWrapper, Height))
QW_PUBLISHED(TDockNotifyRecWrapper, "Controls", QW_FIELD(TDockNotifyRecWrapper, ClientMsg),
             QW_FIELD(TDockNotifyRecWrapper, MsgWParam), QW_FIELD(TDockNotifyRecWrapper, MsgLParam))
QW_PUBLISHED(TDragRecWrapper, "Controls", QW_FIELD(TDragRecWrapper, Source), QW_FIELD(TDragRecWrapper, Docking))
QW_PUBLISHED(TMouseActivateRecWrapper, "Controls", QW_FIELD(TMouseActivateRecWrapper, HitTest),
             QW_FIELD(TMouseActivateRecWrapper, Button))
QW_PUBLISHED(TPopupFormInfoWrapper, "Controls", QW_FIELD(TPopupFormInfoWrapper, PopupID),
             QW_FIELD(TPopupFormInfoWrapper, IsPopup))

// Message records: the number and the result first and last, the parts of the two parameter
// words between them (an Integer part is the whole word, sign-extended).
#define QW_MSG(W, ...)                                            \
  QW_PUBLISHED(W##Wrapper, "Controls", QW_FIELD(W##Wrapper, Msg), \
               __VA_ARGS__ __VA_OPT__(, ) QW_PART(W##Wrapper, Result, Integer, Result, 0, 32))
#define QW_P(W, Name, Type, Word, Shift, Bits) QW_PART(W##Wrapper, Name, Type, Word, Shift, Bits)
QW_MSG(TCMActivate)
QW_MSG(TCMCancelMode, QW_P(TCMCancelMode, Unused, Integer, WParam, 0, 32),
       QW_P(TCMCancelMode, Sender, TControl*, LParam, 0, 0))
QW_MSG(TCMChanged, QW_P(TCMChanged, Unused, Integer, WParam, 0, 32), QW_P(TCMChanged, Child, TControl*, LParam, 0, 0))
QW_MSG(TCMChildKey, QW_P(TCMChildKey, CharCode, Word, WParam, 0, 16), QW_P(TCMChildKey, Unused, Word, WParam, 16, 16),
       QW_P(TCMChildKey, Sender, TWinControl*, LParam, 0, 0))
QW_MSG(TCMControlChange, QW_P(TCMControlChange, Control, TControl*, WParam, 0, 0),
       QW_P(TCMControlChange, Inserting, bool, LParam, 0, 0))
QW_MSG(TCMControlListChange, QW_P(TCMControlListChange, Control, TControl*, WParam, 0, 0),
       QW_P(TCMControlListChange, Inserting, bool, LParam, 0, 0))
QW_MSG(TCMControlListChanging, QW_P(TCMControlListChanging, Inserting, bool, LParam, 0, 0))
QW_MSG(TCMCreatePopup, QW_P(TCMCreatePopup, PopupID, Integer, WParam, 0, 32))
QW_MSG(TCMDeactivate)
QW_MSG(TCMDesignHitTest, QW_P(TCMDesignHitTest, Keys, Integer, WParam, 0, 32),
       QW_P(TCMDesignHitTest, XPos, SmallInt, LParam, 0, 16), QW_P(TCMDesignHitTest, YPos, SmallInt, LParam, 16, 16))
#define QW_CHARMSG(W)                                                                      \
  QW_MSG(W, QW_P(W, CharCode, Word, WParam, 0, 16), QW_P(W, Unused, Word, WParam, 16, 16), \
         QW_P(W, KeyData, Integer, LParam, 0, 32))
QW_CHARMSG(TCMDialogChar)
QW_CHARMSG(TCMDialogKey)
QW_MSG(TCMDockClient, QW_P(TCMDockClient, DockSource, TDragDockObject*, WParam, 0, 0))
QW_MSG(TCMDockNotification, QW_P(TCMDockNotification, Client, TControl*, WParam, 0, 0))
QW_MSG(TCMDrag, QW_P(TCMDrag, DragMessage, TDragMessage, WParam, 0, 8), QW_P(TCMDrag, Reserved1, Byte, WParam, 8, 8),
       QW_P(TCMDrag, Reserved2, Word, WParam, 16, 16))
QW_MSG(TCMEnter)
QW_MSG(TCMExit)
QW_MSG(TCMFloat, QW_P(TCMFloat, Reserved, Integer, WParam, 0, 32),
       QW_P(TCMFloat, DockSource, TDragDockObject*, LParam, 0, 0))
QW_MSG(TCMFocusChanged, QW_P(TCMFocusChanged, Unused, Integer, WParam, 0, 32),
       QW_P(TCMFocusChanged, Sender, TWinControl*, LParam, 0, 0))
QW_MSG(TCMGotFocus)
QW_MSG(TCMHitTest, QW_P(TCMHitTest, Unused, Integer, WParam, 0, 32), QW_P(TCMHitTest, XPos, SmallInt, LParam, 0, 16),
       QW_P(TCMHitTest, YPos, SmallInt, LParam, 16, 16))
QW_MSG(TCMLostFocus)
QW_MSG(TCMMouseActivate, QW_P(TCMMouseActivate, Reserved, Integer, WParam, 0, 32))
QW_MSG(TCMMouseWheel, QW_P(TCMMouseWheel, Unused, Byte, WParam, 8, 8),
       QW_P(TCMMouseWheel, WheelDelta, SmallInt, WParam, 16, 16), QW_P(TCMMouseWheel, XPos, SmallInt, LParam, 0, 16),
       QW_P(TCMMouseWheel, YPos, SmallInt, LParam, 16, 16))
QW_MSG(TCMPopupHWndDestroy)
QW_MSG(TCMUnDockClient, QW_P(TCMUnDockClient, NewTarget, TControl*, WParam, 0, 0),
       QW_P(TCMUnDockClient, Client, TControl*, LParam, 0, 0))
QW_CHARMSG(TCMWantSpecialKey)

// ---- Routines and adapters

using SV = std::string_view;

// Shift states arrive from scripts as a Variant holding a set. SetBits turns it into a bit mask
// and FromInteger into the typed set, so the mouse, wheel and key entries of the table share one
// conversion and cannot differ in how they read a set.
TShiftState ShiftOf(const Variant& V) { return TShiftState::FromInteger(SetBits(V)); }

// Shared by the input method routines in the table. They stay registered under their usual names,
// so a script that mentions them still finds them and gets this error only when it calls one. The
// noreturn mark lets the adapters that declare a bool or Integer result have no return statement.
[[noreturn]] void NoInputMethod() { throw EScriptError("The input method is not available on this system"); }

// Pos is in screen coordinates, as WindowFromPoint expects them. The answer is the nearest window
// control at or above the window found there, or nil.
TWinControl* FindVCLWindow(const TPoint& Pos) {
  // The window under the point may be one that no control of the library stands for, such as a
  // child window a system control makes for itself, so the walk goes up until FindControl knows
  // one. GetParent answers the owner for an owned popup window, so the walk can also pass from a
  // popup to the window that owns it.
  for (HWND Wnd = WindowFromPoint(Pos); Wnd; Wnd = GetParent(Wnd))
    if (TWinControl* C = FindControl(Wnd)) return C;
  // Reached when the chain of parents ends without a known control, or when there was no window at
  // the point in the first place.
  return nullptr;
}

/// A point argument converted by Convert, as a new point wrapper; no point gives Null.
template <auto Convert>
Variant ConvertPoint(TControl* C, const Variant& Pos) {
  // Null when the argument holds no point. The caller gets Null in that case instead of an error,
  // so a script that passes something else must be ready for a result without X and Y.
  const TPoint* P = RecordArg<TPoint>(Pos);
  // Convert receives the point as a constant reference and its result goes into a new record, so
  // the script's own point keeps its values and can be used again for another conversion.
  return P ? NewRecord<WPoint>(Convert(C, *P)) : Null();
}
/// ClientToParent and ParentToClient: the point, and the parent (the control's own when left out).
template <TPoint (TControl::*Convert)(const TPoint&, TWinControl*)>
void ConvertToParent(void* Instance, std::span<Variant> Args, Variant& Result) {
  // The adapter gets its arguments as a span, since the second one may be left out. With any other
  // count than one or two the function returns before Result is touched.
  if (!Instance || Args.empty() || Args.size() > 2) return;
  // The point is checked before the parent is converted, so an argument that is no point ends the
  // call with Result as it was.
  const TPoint* P = RecordArg<TPoint>(Args[0]);
  if (!P) return;
  // A missing second argument becomes a null pointer, the same value a script gives with nil. Both
  // forms then mean the control's own parent. DerefVariant comes first because a script variable
  // may arrive as a reference to its value and not as the value.
  TWinControl* Parent = Args.size() == 2 ? invoke::FromScript<TWinControl*>(DerefVariant(Args[1])) : nullptr;
  // The instance comes as a void pointer to a TObject, so it must be cast back to TObject first
  // and only then down to TControl. A direct cast from void* would skip any pointer adjustment
  // between the two classes.
  auto* C = static_cast<TControl*>(static_cast<TObject*>(Instance));
  // Convert is a template argument, so one body serves both directions: the table instantiates it
  // once with ClientToParent and once with ParentToClient, and the choice is made when the code is
  // compiled.
  Result = NewRecord<WPoint>((C->*Convert)(*P, Parent));
}

/// ControlAtPos(Pos, AllowDisabled[, AllowWinControls[, AllLevels]]): the control under a client
/// point (window controls only when allowed); with AllLevels the search goes on inside the window
/// control found.
TObject* ControlAtPos(TWinControl* W, const TPoint& Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) {
  // The first step looks among the direct children of W. Without AllowWinControls it does not
  // answer a window control, so the loop below has nothing to go down into and this result is
  // final.
  TControl* Found = W->ControlAtPos(Pos, AllowDisabled, AllowWinControls);
  // The point is kept in screen coordinates because each window control has its own client origin.
  // With W's client area at (100,100) on the screen, Pos (50,40) becomes (150,140), and that value
  // stays right at every depth of the search.
  const TPoint Screen = W->ClientToScreen(Pos);
  // Goes down one window control per round. It ends when AllLevels is off, when nothing was found,
  // or when the control found has no window of its own and so cannot contain others.
  while (AllLevels && Found && Found->Is<TWinControl>()) {
    auto* Inner = static_cast<TWinControl*>(Found);
    // The screen point is brought into the inner control's own coordinates before the search. If
    // its client area starts at (120,110) on the screen, the point (150,140) becomes (30,30)
    // there.
    TControl* Deeper = Inner->ControlAtPos(Inner->ScreenToClient(Screen), AllowDisabled, AllowWinControls);
    // Nothing deeper at this point: Found still holds the window control just searched, and that
    // is the answer. Assigning before this test would lose it and return nil for an empty spot on
    // a panel.
    if (!Deeper) break;
    Found = Deeper;
  }
  // Nil when the first search already found nothing, since the loop never sets Found to nil.
  return Found;
}
// The form of the call the table registers: it accepts two to four arguments and fills in the ones
// left out, then hands over to ControlAtPos. Other counts, or a first argument that is no point,
// leave Result as it came.
void ControlAtPosByCount(void* Instance, std::span<Variant> Args, Variant& Result) {
  if (!Instance || Args.size() < 2 || Args.size() > 4) return;
  // A flag that was not passed counts as False, so the two-argument call looks for controls
  // without a window among the direct children only. The index test must stand before the access,
  // since Args is exactly as long as the call was.
  auto Flag = [&](size_t I) { return I < Args.size() && DerefVariant(Args[I]).AsBoolean(); };
  const TPoint* P = RecordArg<TPoint>(Args[0]);
  if (!P) return;
  auto* W = static_cast<TWinControl*>(static_cast<TObject*>(Instance));
  // Flags 1 to 3 follow the order of the script declaration: AllowDisabled, AllowWinControls,
  // AllLevels. The point is argument 0.
  ScriptObjectToVariant(ControlAtPos(W, *P, Flag(1), Flag(2), Flag(3)), Result);
}

/// A control the script made lives as long as the parent it was given, which frees its controls,
/// unless the script frees it first; taken out of its parent it is the script's again.
void SetParentOf(TControl* C, TWinControl* Parent) {
  // The parent is changed first because the ownership step below reads the result. If SetParent
  // raises an error, the next line does not run and the ownership stays as it was.
  C->SetParent(Parent);
  // The test asks the control for its parent and does not look at the argument, so ownership
  // follows what really happened. With a parent the control is lent to it; with nil as the parent
  // the script owns it again and must keep or free it.
  LendWhile(C, C->Parent() != nullptr);
}
// The other way for a script to give a control a parent. It must end with the same ownership step
// as SetParentOf, otherwise a control inserted this way would belong both to the script and to the
// parent that frees its children.
void InsertChild(TWinControl* W, TControl* C) {
  W->InsertControl(C);
  // Read after the insertion, when the control already has its new parent.
  LendWhile(C, C->Parent() != nullptr);
}
// Registered in place of the plain RemoveControl, so that a control taken out of its parent does
// not stay marked as lent with nobody left to free it.
void RemoveChild(TWinControl* W, TControl* C) {
  W->RemoveControl(C);
  // After a removal the parent is nil, so the condition is false and the script takes the control
  // back. A control that still has a parent at this point stays lent to it.
  LendWhile(C, C->Parent() != nullptr);
}

/// ManualDock(NewDockSite[, DropControl[, ControlSide]]): the control docked beside DropControl
/// (nil) on ControlSide (alNone).
void ManualDockByCount(void* Instance, std::span<Variant> Args, Variant& Result) {
  // One to three arguments are accepted. The dock site has to be passed, though it may be nil,
  // because the table lists NewDockSite among the parameters that take nil.
  if (!Instance || Args.empty() || Args.size() > 3) return;
  auto* C = static_cast<TControl*>(static_cast<TObject*>(Instance));
  // The dock site is argument 0 and is always there at this point, since an empty argument list
  // has already returned above.
  auto* Site = invoke::FromScript<TWinControl*>(DerefVariant(Args[0]));
  // Left out, the drop control is nil, which is also what a script may pass itself, so the two
  // calls behave the same.
  auto* Drop = Args.size() > 1 ? invoke::FromScript<TControl*>(DerefVariant(Args[1])) : nullptr;
  // The side crosses as its ordinal. With the values the table publishes, 3 is alLeft and 4 is
  // alRight; without the third argument it is alNone.
  const TAlign Side = Args.size() > 2 ? TAlign(DerefVariant(Args[2]).AsInteger()) : alNone;
  // The Boolean answer of ManualDock goes back to the script as it is, so a refused docking is
  // seen as False and not as an error.
  Result = C->ManualDock(Site, Drop, Side);
}

}  // namespace

namespace bind {

/// An interface as a script value (the object behind it when it is one of ours).
Variant InterfaceValue(IInterface* Intf) {
  // Held keeps the interface in a smart pointer while it is turned into a Variant, since the
  // conversion takes the pointer object and not the raw interface.
  ComPtr<IInterface> Held(Intf);
  Variant V;
  // A nil interface takes the other branch and becomes Null, so a script reading the DockManager
  // of a control without one gets a value it can test.
  if (Intf) InterfaceResultToVariant(Held, V);
  else V = Null();
  // InterfaceValue is used for each dock manager handed to a script here: by the DockManager
  // property, by CreateDockManager and by the constructor of a dock tree. All three therefore
  // answer with the same kind of value.
  return V;
}
/// The dock manager a script's value answers; nil for Null and for values without one.
ComPtr<IInterface> InterfaceArgOf(const Variant& Value) {
  // Starts as nil and is filled only by the conversion below, so a value without an interface
  // leaves it nil and the caller gets that.
  ComPtr<IInterface> Intf;
  // The value is dereferenced first, because an argument passed from a script variable can be a
  // reference to the Variant that holds the interface.
  VariantToInterface(DerefVariant(Value), Intf);
  return Intf;
}
// Narrows the conversion to IDockManager. The setter of the DockManager property uses it, so
// assigning Null there takes the manager away from the control.
ComPtr<IDockManager> DockManagerArg(const Variant& Value) { return InterfaceArg<IDockManager>(Value); }

}  // namespace bind

namespace {
/// A dock tree made by a script lives as long as interface references hold it (its dock
/// site's among them).
Variant NewDockTree(const TMetaClass* Class, TWinControl* DockSite) {
  // Create is called through the metaclass, so a script that names a descendant of TDockTree gets
  // an object of that class. MadeAround receives OwnerFreed together with the dock site, which
  // connects the tree to the control it was made for. The cast is needed because Create answers a
  // general object.
  auto* Tree = MadeAround<&TDockTree::OwnerFreed>(static_cast<TDockTree*>(Class->Create(DockSite)), DockSite);
  // The tree is turned into its IDockManager base before it becomes a Variant. What the script
  // holds is then an interface reference, and references are what keep the tree alive; a plain
  // object value would leave its life to someone else.
  return InterfaceValue(static_cast<IDockManager*>(Tree));
}

/// The bounds a control had before alignment or anchoring last moved it.
struct TControlAccess : TControl {
  using TControl::ChangeScale;
  using TControl::FExplicitBounds;
  using TControl::VisibleChanging;
};
/// The window control's protected steps of making and destroying its window.
struct TWinControlAccess : TWinControl {
  using TWinControl::ControlsAligned;
  using TWinControl::CreateHandle;
  using TWinControl::CreateParams;
  using TWinControl::CreateWindowHandle;
  using TWinControl::CreateWnd;
  using TWinControl::DestroyHandle;
  using TWinControl::DestroyWindowHandle;
  using TWinControl::DestroyWnd;
};
/// Calls the protected member M of a window control.
template <auto M>
void WinStep(TWinControl* W) {
  (W->*M)();
}
// The using declaration in TControlAccess makes the protected member nameable, but the pointer
// formed from it still has the type of a TControl member. It can therefore be applied to any
// control, and no cast to TControlAccess is needed. The rectangle is returned by value, so callers
// cannot change the control's own.
TRect ExplicitBounds(TControl* C) { return C->*&TControlAccess::FExplicitBounds; }

/// The side of a control a point is nearest to (outside it: the side it is beyond).
TAlign DockEdge(TControl* C, const TPoint& P) {
  // P is in the control's client coordinates, where (0,0) is the top left corner. With a size of
  // 100 by 50, a point strictly inside has X from 1 to 99 and Y from 1 to 49.
  const Integer W = C->Width(), H = C->Height();
  // The four tests catch points on or beyond an edge. The horizontal ones come first, so a point
  // beyond two edges, such as (-5,-5), gives alLeft and not alTop.
  if (P.X <= 0) return alLeft;
  if (P.X >= W) return alRight;
  // Reached only with X strictly inside the width, so a point straight above the control gives
  // alTop.
  if (P.Y <= 0) return alTop;
  if (P.Y >= H) return alBottom;
  // All four distances are positive here. For P = (90,45) in a control of 100 by 50 they are 90,
  // 10, 45 and 5.
  const Integer Distances[] = {P.X, W - P.X, P.Y, H - P.Y};
  // Must keep the order of Distances, because the position of the smallest distance is used as the
  // index into this array.
  const TAlign Sides[] = {alLeft, alRight, alTop, alBottom};
  // In the example the smallest value, 5, is at position 3, which is alBottom. When distances are
  // equal min_element gives the first one, so at (10,10) the distances 10, 90, 10, 40 lead to
  // alLeft and left wins over top.
  return Sides[std::ranges::min_element(Distances) - std::begin(Distances)];
}

/// Where a docking control would land: its dock site's dock manager places it, else it floats
/// at the pointer at its floating size; the rectangle then keeps the pointer in it.
void PositionDockRect(TControl* C, TDragDockObject* D) {
  // A script may pass nil as the drag object. Nothing can be placed then, and the call ends
  // without an error.
  if (!D) return;
  // The target may be nil or a control without a window. In both cases the cast gives nil and the
  // control is placed as a floating one below.
  auto* Site = dynamic_cast<TWinControl*>(D->DragTarget);
  // All three have to hold: the target accepts docking, it is set to use a manager, and it has
  // one. A site with docking on but no manager at hand also falls through to the floating
  // rectangle.
  if (Site && Site->DockSite() && Site->UseDockManager() && Site->DockManager()) {
    // DockRect is passed to the manager to be changed, so its answer lands directly in the drag
    // object. The return that follows keeps the floating rectangle from overwriting it.
    Site->DockManager()->PositionDockRect(C, D->DropOnControl, D->DropAlign, D->DockRect);
    return;
  }
  // The top left corner starts at the pointer and the size is the one the control has when
  // undocked. With the pointer at (200,150) and an undocked size of 300 by 120, the rectangle is
  // (200,150,500,270).
  D->DockRect = {D->DragPos.X, D->DragPos.Y, D->DragPos.X + C->UndockWidth(), D->DragPos.Y + C->UndockHeight()};
  D->AdjustDockRect(D->DockRect);
}

/// Mirrors the children left to right (their left and right alignments too), and theirs with
/// AllLevels.
void FlipChildren(TWinControl* W, bool AllLevels) {
  // Covers the whole loop and ends when the function returns. Without it the parent could lay out
  // its children again after each change of alignment or position, and the later children would be
  // mirrored from places they had only just been moved to.
  TAlignScope Align(*W);
  // Read once before the loop, so that all children are mirrored around the same axis.
  const Integer Width = W->ClientWidth();
  // Goes over every child, with or without a window, since both kinds have a position to mirror.
  for (Integer I = 0; I < W->ControlCount(); ++I) {
    TControl* C = W->Controls(I);
    // The two alignments are swapped with an else between them. Two separate tests would turn a
    // left-aligned control into a right-aligned one and then straight back.
    if (C->Align() == alLeft) C->SetAlign(alRight);
    else if (C->Align() == alRight) C->SetAlign(alLeft);
    // The distance to the left edge becomes the distance to the right edge. In a client width of
    // 300, a control at 10 that is 80 wide moves to 300 - 10 - 80 = 210 and ends at 290, again 10
    // from the edge. The same step on 210 gives 10, so flipping twice restores the position.
    C->SetLeft(Width - C->Left() - C->Width());
    // Each inner window control is mirrored within its own client width, by a call that opens its
    // own alignment scope. Children without a window have no children of their own and are passed
    // over by the cast.
    if (AllLevels)
      if (auto* Inner = dynamic_cast<TWinControl*>(C)) FlipChildren(Inner, true);
  }
}

/// The rectangle the visible children cover (empty without any).
TRect ControlExtents(TWinControl* W) {
  // Holds the answer for a control without visible children, in which case it is returned as it
  // was made.
  TRect R;
  // Tells whether R holds a real rectangle yet. Joining the first child with the initial R would
  // pull the result to the origin: a single child at (20,30,60,50) would give (0,0,60,50).
  bool Any = false;
  for (Integer I = 0; I < W->ControlCount(); ++I) {
    TControl* C = W->Controls(I);
    // Hidden children take no room, so a hidden control far to the right does not widen the
    // result.
    if (!C->Visible()) continue;
    // Bounds are relative to W's client area, so the result is in W's client coordinates as well.
    const TRect B = C->BoundsRect();
    // The first child replaces R; each later one widens it to the smallest rectangle around both.
    // From (10,10,50,30) and (40,5,90,20) comes (10,5,90,30).
    R = Any ? TRect{std::min(R.Left, B.Left), std::min(R.Top, B.Top), std::max(R.Right, B.Right),
                    std::max(R.Bottom, B.Bottom)}
            : B;
    // Set only after a visible child was taken, so any number of hidden children before it changes
    // nothing.
    Any = true;
  }
  return R;
}

/// Messages that end a hint: keys, mouse buttons, activation and leaving the application.
bool IsHintMsg(const TMessage& M) {
  // All listed messages share one answer, and anything not listed leaves the hint alone. Mouse
  // moves and key releases are not in the list, so they do not count as ending a hint.
  switch (M.Msg) {
    case WM_KEYDOWN:
    // Key presses made with Alt held arrive as this message and not as WM_KEYDOWN, so both are
    // needed to catch every key.
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_ACTIVATE:
    // Presses on the frame of a window, such as its caption or border, come as separate non-client
    // messages. The three below go with the three client-area buttons above.
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case CM_ACTIVATE:
    case CM_DEACTIVATE:
    // These last two are the library's own messages, in the range that starts at CM_BASE, and not
    // messages of the window system.
    case CM_APPKEYDOWN:
    case CM_APPSYSCOMMAND: return true;
    default: return false;
  }
}

// The BiDiMode properties of TControl and THintWindow set their value through this check.
TBiDiMode BiDiModeArg(Integer V) {
  // Both ends are allowed values. The test is made on the integer, before the cast, because once
  // it is an enumeration nothing would stop a value without a name from reaching the control. The
  // error names the number the script gave.
  if (V < bdLeftToRight || V > bdRightToLeftReadingOnly) throw EScriptError("%d is not a TBiDiMode", {V});
  return TBiDiMode(V);
}

/// The device contexts handed to scripts, which cannot release them: one per window is kept, the
/// older given back when a script asks again, and all when the unit is finalized.
std::vector<std::pair<HWND, HDC>> gScriptDCs;
// With a window it gives back only that window's contexts; without an argument it gives back all
// of them, which is how the unit's finalization uses it.
void ReleaseScriptDCs(HWND Only = 0) {
  // The lambda both releases and selects: erase_if asks it once for each entry, so a context is
  // given back exactly once and its entry goes away in the same pass.
  std::erase_if(gScriptDCs, [&](const auto& E) {
    // Entries of other windows stay, since scripts may still be drawing with them.
    if (Only && E.first != Only) return false;
    // ReleaseDC needs the window together with the context it was obtained for, which is why the
    // list stores pairs and not contexts alone.
    ReleaseDC(E.first, E.second);
    return true;
  });
}
// Registered as GetDeviceContext. After a second call for the same window, a context the script
// kept from the first call has been given back and must no longer be drawn with.
HDC DeviceContext(TControl* C, HWND& WindowHandle) {
  HWND Wnd = 0;
  // The control tells through Wnd which window the context belongs to. The list is kept by this
  // window and not by the control.
  HDC DC = C->GetDeviceContext(Wnd);
  // Must run before the new context is added. Afterwards it would match the new entry too, and the
  // script would be handed a context that had already been released. Two controls that answer with
  // the same window share one place in the list, so asking for the second gives back the context
  // of the first.
  ReleaseScriptDCs(Wnd);
  // From here on the list is responsible for the context. Without this entry nothing would release
  // it, as scripts have no way to do so.
  gScriptDCs.emplace_back(Wnd, DC);
  // Hands the window to the script through the var parameter, beside the context in the function
  // result.
  WindowHandle = Wnd;
  return DC;
}

// Reads the Controls property of window controls. Scripts can pass any number, so it is checked
// here before it is used as an index.
TControl* ControlAt(TWinControl* W, Integer Index) {
  // Valid indexes run from 0 to ControlCount - 1: with 3 children, 0 to 2 pass, while 3 and -1
  // raise the error. Without children every index does.
  if (Index < 0 || Index >= W->ControlCount()) throw EListError("List index out of bounds (%d)", {Index});
  return W->Controls(Index);
}

// ---- Variables

/// The library's own mouse, which comes back when a script's mouse object goes away.
TMouse* gLibraryMouse = nullptr;
// Called when a mouse object of a script is freed, since SetMouse registers it only for those and
// never for the library's own.
void MouseFreed(void*, TObject* Instance) {
  // The comparison matters when the script has already set another mouse: the freed one is then no
  // longer current and the variable must not change. Otherwise Mouse would go on pointing at an
  // object that is gone.
  if (Mouse == Instance) Mouse = gLibraryMouse;
}
/// Only a mouse object becomes the mouse; the one it replaces is not freed (the script's own
/// object lives as long as the script holds it, the library's own as long as the library).
void SetMouse(TMouse* Value) {
  // Checked before anything else changes, so a refused value leaves the current mouse and its
  // notification as they were. The library and several entries of this table use Mouse without
  // testing it for nil.
  if (!Value) throw EScriptError("The mouse cannot be nil");
  // Taken once, on the first assignment by a script, when Mouse is still the library's own. Later
  // calls must not overwrite it, because Mouse may be a script's object by then.
  if (!gLibraryMouse) gLibraryMouse = Mouse;
  // The outgoing object no longer needs watching. If the same object is assigned again, it is
  // removed here and added once more below, so it never has two notifications.
  if (Mouse != gLibraryMouse) RemoveFreeNotification(Mouse, {&MouseFreed, nullptr});
  // Say the library's mouse is L. Setting A saves L, makes A current and watches it; setting B
  // stops watching A and watches B. Freeing A then has no effect, while freeing B brings L back.
  Mouse = Value;
  // The library's own mouse is not watched, as there would be nothing to go back to if it went
  // away.
  if (Value != gLibraryMouse) AddFreeNotification(Value, {&MouseFreed, nullptr});
}

// ---- The table

constexpr TEntry CM(const char* Name, Int64 Offset) { return TypedConstant(Name, 0xB000 + Offset, varWord); }

// The table that makes up the unit. An entry pairs a script name and its declaration text with the
// C++ code behind it, usually a member function or a small lambda that converts the arguments. The
// declaration and the C++ parameters must agree in number, order and kind, and a var parameter
// needs a reference on the C++ side. Scripts see only the names and texts given here.
const TEntry cEntries[] = {
    Interface("IDockManager", IDockManager::IID),
    InterfaceMethod<IDockManager, &IDockManager::BeginUpdate>("BeginUpdate", "procedure", 3),
    InterfaceMethod<IDockManager, &IDockManager::EndUpdate>("EndUpdate", "procedure", 4),
    InterfaceMethod<IDockManager,
                    +[](IDockManager* D, TControl* Control, const Variant& Bounds) {
                      // R points at the record inside the script's wrapper, so the manager writes
                      // the bounds where the script can read them after the call. The const in the
                      // declaration covers the reference to the wrapper and not the fields. An
                      // argument that is no rectangle makes the call do nothing.
                      if (TRect* R = RecordArg<TRect>(Bounds)) D->GetControlBounds(Control, *R);
                    }>("GetControlBounds", "procedure(Control: TControl; const CtlBounds: IDispatch)", 5),
    InterfaceMethod<IDockManager, &IDockManager::InsertControl>(
        "InsertControl", "procedure(Control: TControl; InsertAt: TAlign; DropCtl: TControl)", 6),
    InterfaceMethod<IDockManager, &IDockManager::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)", 7),
    InterfaceMethod<IDockManager, &IDockManager::PaintSite>("PaintSite", "procedure(DC: HDC)", 8),
    InterfaceMethod<IDockManager,
                    +[](IDockManager* D, TControl* Client, TControl* DropCtl, TAlign DropAlign, const Variant& Rect) {
                      // The rectangle goes both ways: the manager may read what the script put in
                      // and leaves the docking place in the same record.
                      if (TRect* R = RecordArg<TRect>(Rect)) D->PositionDockRect(Client, DropCtl, DropAlign, *R);
                    }>("PositionDockRect",
                       "procedure(Client: TControl; DropCtl: TControl; DropAlign: TAlign; const DockRect: IDispatch)",
                       9),
    InterfaceMethod<IDockManager, &IDockManager::RemoveControl>("RemoveControl", "procedure(Control: TControl)", 10),
    InterfaceMethod<IDockManager, &IDockManager::ResetBounds>("ResetBounds", "procedure(Force: Boolean)", 11),
    InterfaceMethod<IDockManager, &IDockManager::SaveToStream>("SaveToStream", "procedure(Stream: TStream)", 12),
    InterfaceMethod<IDockManager, &IDockManager::SetReplacingControl>("SetReplacingControl",
                                                                      "procedure(Control: TControl)", 13),

    // Record types
    // The fields of the points and rectangles the unit hands out
    RecordField<WRect, &TRect::Left>("Left", "Integer"),
    RecordField<WRect, &TRect::Top>("Top", "Integer"),
    RecordField<WRect, &TRect::Right>("Right", "Integer"),
    RecordField<WRect, &TRect::Bottom>("Bottom", "Integer"),
    RecordField<WPoint, &TPoint::X>("X", "Integer"),
    RecordField<WPoint, &TPoint::Y>("Y", "Integer"),
    RecordType<TAlignInfoWrapper>("TAlignInfo"),
    RecordType<TCMActivateWrapper>("TCMActivate"),
    RecordType<TCMCancelModeWrapper>("TCMCancelMode"),
    RecordType<TCMChangedWrapper>("TCMChanged"),
    RecordType<TCMChildKeyWrapper>("TCMChildKey"),
    RecordType<TCMControlChangeWrapper>("TCMControlChange"),
    RecordType<TCMControlListChangeWrapper>("TCMControlListChange"),
    RecordType<TCMControlListChangingWrapper>("TCMControlListChanging"),
    RecordType<TCMCreatePopupWrapper>("TCMCreatePopup"),
    RecordType<TCMDeactivateWrapper>("TCMDeactivate"),
    RecordType<TCMDesignHitTestWrapper>("TCMDesignHitTest"),
    RecordType<TCMDialogCharWrapper>("TCMDialogChar"),
    RecordType<TCMDialogKeyWrapper>("TCMDialogKey"),
    RecordType<TCMDockClientWrapper>("TCMDockClient"),
    RecordType<TCMDockNotificationWrapper>("TCMDockNotification"),
    RecordType<TCMDragWrapper>("TCMDrag"),
    RecordType<TCMEnterWrapper>("TCMEnter"),
    RecordType<TCMExitWrapper>("TCMExit"),
    RecordType<TCMFloatWrapper>("TCMFloat"),
    RecordType<TCMFocusChangedWrapper>("TCMFocusChanged"),
    RecordType<TCMGotFocusWrapper>("TCMGotFocus"),
    RecordType<TCMHitTestWrapper>("TCMHitTest"),
    RecordType<TCMLostFocusWrapper>("TCMLostFocus"),
    RecordType<TCMMouseActivateWrapper>("TCMMouseActivate"),
    RecordType<TCMMouseWheelWrapper>("TCMMouseWheel"),
    RecordType<TCMPopupHWndDestroyWrapper>("TCMPopupHWndDestroy"),
    RecordType<TCMUnDockClientWrapper>("TCMUnDockClient"),
    RecordType<TCMWantSpecialKeyWrapper>("TCMWantSpecialKey"),
    RecordType<TControlListItemWrapper>("TControlListItem"),
    RecordType<TCreateParamsWrapper>("TCreateParams"),
    RecordType<TDockNotifyRecWrapper>("TDockNotifyRec"),
    RecordType<TDragRecWrapper>("TDragRec"),
    RecordType<TMouseActivateRecWrapper>("TMouseActivateRec"),
    RecordType<TPopupFormInfoWrapper>("TPopupFormInfo"),

    // Routines
    Routine<+[](Integer R) { return R == mrOk || R == mrYes || R == mrAll || R == mrYesToAll; }>(
        "IsPositiveResult", "function(const AModalResult: TModalResult): Boolean"),
    Routine<+[](Integer R) { return R == mrNo || R == mrNoToAll; }>(
        "IsNegativeResult", "function(const AModalResult: TModalResult): Boolean"),
    Routine<+[](Integer R) { return R == mrAbort || R == mrCancel; }>(
        "IsAbortResult", "function(const AModalResult: TModalResult): Boolean"),
    Routine<+[](Integer R) { return R == mrAll || R == mrNoToAll || R == mrYesToAll; }>(
        "IsAnAllResult", "function(const AModalResult: TModalResult): Boolean"),
    Routine<+[](Integer R) { return R == mrAll        ? mrOk
                                    : R == mrNoToAll  ? mrNo
                                    : R == mrYesToAll ? mrYes
                                                      : R; }>(
        "StripAllFromResult", "function(const AModalResult: TModalResult): TModalResult"),
    Routine<+[](TObject* Sender) { return dynamic_cast<TDragObject*>(Sender) != nullptr; }>(
        "IsDragObject", "function(Sender: TObject): Boolean"),
    Routine<+[](HWND Handle) { return FindControl(Handle) != nullptr; }>("IsVCLControl",
                                                                         "function(Handle: HWND): Boolean"),
    Routine<&FindControl>("FindControl", "function(Handle: HWND): TWinControl"),
    Routine<+[](const Variant& Pos) {
      // A screen point. Without one the routine answers nil, just as it does for a spot where no
      // control is found.
      const TPoint* P = RecordArg<TPoint>(Pos);
      return P ? FindVCLWindow(*P) : nullptr;
    }>("FindVCLWindow", "function(const Pos: IDispatch): TWinControl"),
    Routine<+[](const Variant& Pos, bool AllowDisabled) {
      // Same rule as FindVCLWindow: an argument without a point gives nil and no search is made.
      const TPoint* P = RecordArg<TPoint>(Pos);
      return P ? FindDragTarget(*P, AllowDisabled) : nullptr;
    }>("FindDragTarget", "function(const Pos: IDispatch; AllowDisabled: Boolean): TControl"),
    Routine<&TWinControl::CaptureControl>("GetCaptureControl", "function: TControl"),
    TakesNil(Routine<&TWinControl::SetCaptureControl>("SetCaptureControl", "procedure(Control: TControl)"), "Control"),
    Routine<+[] {
      // The test keeps the call harmless when no drag is running, so a script may cancel without
      // asking first. The False passed on means that the drag ends without a drop.
      if (DragActive()) DragDone(false);
    }>("CancelDrag", "procedure"),
    Routine<+[](Integer Cursor) { return CursorToString(TCursor(Cursor)); }>("CursorToString",
                                                                             "function(Cursor: TCursor): string"),
    Routine<+[](SV S) { return Integer(StringToCursor(S)); }>("StringToCursor", "function(const S: string): TCursor"),
    Routine<&CursorToIdent>("CursorToIdent", "function(Cursor: Integer; var Ident: string): Boolean"),
    Routine<+[](SV Ident, Integer& Cursor) { return IdentToCursor(Ident, Cursor); }>(
        "IdentToCursor", "function(const Ident: string; var Cursor: Integer): Boolean"),
    Routine<+[](SV Hint) { return GetShortHint(Hint); }>("GetShortHint", "function(const Hint: string): string"),
    Routine<+[](SV Hint) { return GetLongHint(Hint); }>("GetLongHint", "function(const Hint: string): string"),
    Routine<+[](TControl* Control, HDC DC) {
      // Only the parent can paint what lies behind the control, so without a parent there is
      // nothing to do and the device context is left alone.
      if (!Control || !Control->Parent()) return;
      // The control's position within its parent, which is the distance between the two coordinate
      // systems.
      const TPoint At = Control->BoundsRect().TopLeft();
      // The parent paints in its own coordinates while the device context has its origin at the
      // control. For a control at (20,30) the origin moves by that amount, so what the parent
      // draws at (20,30) lands at the control's (0,0).
      OffsetWindowOrgEx(DC, At.X, At.Y, nullptr);
      // Perform goes straight to the parent control and returns when it has painted, so the origin
      // can be put back right after. The device context is passed in both parameters.
      Control->Parent()->Perform(WM_ERASEBKGND, WPARAM(DC), LPARAM(DC));
      // The context belongs to the caller, who goes on drawing in it. Moving the origin back by
      // the same amount leaves the caller's coordinates as they were.
      OffsetWindowOrgEx(DC, -At.X, -At.Y, nullptr);
    }>("PerformEraseBackground", "procedure(Control: TControl; DC: HDC)"),
    Routine<+[](HWND, Integer, Integer, Integer) -> Integer {
      // The name stays known to scripts, but a call always ends in this error, which points to
      // Perform as the way to send a message.
      throw EScriptError("InitWndProc belongs to the window system; scripts send messages with Perform");
    }>("InitWndProc", "function(HWindow: HWND; Message: Integer; WParam: Integer; LParam: Integer): Integer"),
    Routine<+[](Integer& A) {
      // The else keeps a value that was just swapped from being swapped back by the second test.
      // Centred text is neither of the two and stays as it is. The parameter is a reference, so
      // the script's variable takes the new value.
      if (A == taLeftJustify) A = taRightJustify;
      else if (A == taRightJustify) A = taLeftJustify;
    }>("ChangeBiDiModeAlignment", "procedure(var Alignment: TAlignment)"),
    Routine<+[](UINT Msg, const Variant& W, const Variant& L) {
      // SendMessage waits for the application's window to answer. The parameters and the result
      // travel as 64-bit integers, so a pointer or handle among them is not cut.
      return Variant(Int64(SendMessage(Application->Handle(), Msg, WPARAM(W.AsInt64()), LPARAM(L.AsInt64()))));
    }>("SendAppMessage", "function(Msg: Cardinal; WParam: NativeInt; LParam: NativeInt): NativeInt"),
    Routine<+[](HDC DC, Integer DX, Integer DY) { OffsetWindowOrgEx(DC, -DX, -DY, nullptr); }>(
        "MoveWindowOrg", "procedure(DC: HDC; DX: Integer; DY: Integer)"),
    Routine<+[](HWND, Integer) { NoInputMethod(); }>("SetImeMode", "procedure(HWND: HWND; Mode: TImeMode)"),
    Routine<+[](SV) { NoInputMethod(); }>("SetImeName", "procedure(Name: TImeName)"),
    Routine<+[](HWND, bool) -> bool { NoInputMethod(); }>("Win32NLSEnableIME",
                                                          "function(HWND: HWND; Enable: Boolean): Boolean"),
    Routine<+[](HWND) -> Integer { NoInputMethod(); }>("Imm32GetContext", "function(HWND: HWND): Integer"),
    Routine<+[](HWND, Integer) -> bool { NoInputMethod(); }>("Imm32ReleaseContext",
                                                             "function(HWND: HWND; HIMC: Integer): Boolean"),
    Routine<+[](Integer, Cardinal&, Cardinal&) -> bool { NoInputMethod(); }>(
        "Imm32GetConversionStatus",
        "function(HIMC: Integer; var Conversion: Cardinal; var Sentence: Cardinal): Boolean"),
    Routine<+[](Integer, Cardinal, Cardinal) -> bool { NoInputMethod(); }>(
        "Imm32SetConversionStatus", "function(HIMC: Integer; Conversion: Cardinal; Sentence: Cardinal): Boolean"),
    Routine<+[](Integer, bool) -> bool { NoInputMethod(); }>("Imm32SetOpenStatus",
                                                             "function(HIMC: Integer; fOpen: Boolean): Boolean"),
    Routine<+[](Integer, Cardinal, void*, Cardinal) -> Integer { NoInputMethod(); }>(
        "Imm32GetCompositionString",
        "function(HIMC: Integer; dWord1: Cardinal; lpBuf: Pointer; dwBufLen: Cardinal): Integer"),
    Routine<+[](Integer) -> bool { NoInputMethod(); }>("Imm32IsIME", "function(hKl: HKL): Boolean"),
    Routine<+[](Integer, Cardinal, Cardinal, Cardinal) -> bool { NoInputMethod(); }>(
        "Imm32NotifyIME", "function(HIMC: Integer; dwAction: Cardinal; dwIndex: Cardinal; dwValue: Cardinal): Boolean"),
    Routine<&DragDone>("DragDone", "procedure(Drop: Boolean)"),

    // TControl: overrides answer through the virtual members
    Method<TControl, &TControl::CanResize>("CanResize",
                                           "function(var NewWidth: Integer; var NewHeight: Integer): Boolean"),
    Method<TControl, &TControl::CanAutoSize>("CanAutoSize",
                                             "function(var NewWidth: Integer; var NewHeight: Integer): Boolean"),
    Method<TControl, &TControl::ConstrainedResize>(
        "ConstrainedResize",
        "procedure(var MinWidth: Integer; var MinHeight: Integer; var MaxWidth: Integer; var MaxHeight: Integer)"),
    Method<TControl, +[](TControl* C) { return NewRecord<WPoint>(C->ClientOrigin()); }>("GetClientOrigin",
                                                                                        "function: IDispatch"),
    Method<TControl, +[](TControl* C) { return NewRecord<WRect>(C->ClientRect()); }>("GetClientRect",
                                                                                     "function: IDispatch"),
    Method<TControl, &TControl::Enabled>("GetEnabled", "function: Boolean"),
    Method<TControl, &TControl::RequestAlign>("RequestAlign", "procedure"),
    Method<TControl, &TControl::SetAutoSize>("SetAutoSize", "procedure(Value: Boolean)"),
    Method<TControl, &TControl::SetDragMode>("SetDragMode", "procedure(Value: TDragMode)"),
    Method<TControl, &TControl::SetEnabled>("SetEnabled", "procedure(Value: Boolean)"),
    TakesNil(Method<TControl, &SetParentOf>("SetParent", "procedure(AParent: TWinControl)"), "AParent"),
    Method<TControl,
           +[](TControl* C, const Variant& Message) {
             // The record is passed on by reference, so whatever the window procedure stores in
             // Result is there for the script to read in its own message afterwards. Any other
             // argument is ignored.
             if (TMessage* M = RecordArg<TMessage>(Message)) C->WndProc(*M);
           }>("WndProc", "procedure(const Message: IDispatch)"),
    Method<TControl, &TControl::InitiateAction>("InitiateAction", "procedure"),
    Method<TControl, &TControl::Invalidate>("Invalidate", "procedure"),
    Method<TControl, &TControl::Repaint>("Repaint", "procedure"),
    Method<TControl, &TControl::SetBounds>(
        "SetBounds", "procedure(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer)"),
    Method<TControl, &TControl::Update>("Update", "procedure"),
    Method<TControl, &TControl::ActionChange>("ActionChange", "procedure(Sender: TObject; CheckDefaults: Boolean)"),
    Method<TControl, &TControl::AdjustSize>("AdjustSize", "procedure"),
    Method<TControl, &TControl::Click>("Click", "procedure"),
    Method<TControl, &TControl::DblClick>("DblClick", "procedure"),
    Method<TControl,
           +[](TControl* C, const Variant& Pos, bool& Handled) {
             // Handled keeps the value the script gave it when the position is no point, because
             // the handler is not called then.
             if (const TPoint* P = RecordArg<TPoint>(Pos)) C->DoContextPopup(*P, Handled);
           }>("DoContextPopup", "procedure(const MousePos: IDispatch; var Handled: Boolean)"),
    Method<TControl,
           +[](TControl* C, const Variant& Shift, Integer Delta, const Variant& Pos) {
             // The position is needed for the call, so it is looked up first.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // Without a point the test stops at P and the answer is False, meaning that the wheel
             // was not handled. The control is not called in that case.
             return P && C->DoMouseWheel(ShiftOf(Shift), Delta, *P);
           }>("DoMouseWheel", "function(Shift: TShiftState; WheelDelta: Integer; const MousePos: IDispatch): Boolean"),
    Method<TControl, &TControl::DragOver>(
        "DragOver", "procedure(Source: TObject; X: Integer; Y: Integer; State: TDragState; var Accept: Boolean)"),
    Method<TControl, &TControl::DoEndDrag>("DoEndDrag", "procedure(Target: TObject; X: Integer; Y: Integer)"),
    Method<TControl, +[](TControl* C, TMouseButton B, const Variant& Shift, Integer X,
                         Integer Y) { C->MouseDown(B, ShiftOf(Shift), X, Y); }>(
        "MouseDown", "procedure(Button: TMouseButton; Shift: TShiftState; X: Integer; Y: Integer)"),
    Method<TControl,
           +[](TControl* C, const Variant& Shift, Integer X, Integer Y) { C->MouseMove(ShiftOf(Shift), X, Y); }>(
        "MouseMove", "procedure(Shift: TShiftState; X: Integer; Y: Integer)"),
    Method<TControl, +[](TControl* C, TMouseButton B, const Variant& Shift, Integer X,
                         Integer Y) { C->MouseUp(B, ShiftOf(Shift), X, Y); }>(
        "MouseUp", "procedure(Button: TMouseButton; Shift: TShiftState; X: Integer; Y: Integer)"),
    Method<TControl, &TControl::Resize>("Resize", "procedure"),
    Method<TControl, &TControl::SetZOrder>("SetZOrder", "procedure(TopMost: Boolean)"),
    Method<TControl, &TControl::Action>("GetAction", "function: TBasicAction"),
    Method<TControl, +[](TControl* C, Integer M, Integer D) { (C->*&TControlAccess::ChangeScale)(M, D); }>(
        "ChangeScale", "procedure(M: Integer; D: Integer)"),
    Method<TControl, +[](TControl* C) { (C->*&TControlAccess::VisibleChanging)(); }>("VisibleChanging", "procedure"),
    // Controls lay out and read left to right only: the right-to-left questions answer no, and
    // text flags stay as they are.
    Method<TControl, +[](TControl*) { return false; }>("IsRightToLeft", "function: Boolean"),
    Method<TControl, +[](TControl*) { return false; }>("UseRightToLeftAlignment", "function: Boolean"),
    Method<TControl, +[](TControl*) { return false; }>("UseRightToLeftReading", "function: Boolean"),
    Method<TControl, +[](TControl*) { return false; }>("UseRightToLeftScrollBar", "function: Boolean"),
    Method<TControl, +[](TControl*, Integer Flags) { return Flags; }>("DrawTextBiDiModeFlags",
                                                                      "function(Flags: Longint): Longint"),
    Method<TControl, +[](TControl*) { return 0; }>("DrawTextBiDiModeFlagsReadingOnly", "function: Longint"),
    Method<TControl, +[](TControl*) { return 0; }>("GetControlsAlignment", "function: TAlignment"),
    Method<TControl, &TControl::DragDrop>("DragDrop", "procedure(Source: TObject; X: Integer; Y: Integer)"),
    Method<TControl, &TControl::BringToFront>("BringToFront", "procedure"),
    Method<TControl, &TControl::Dragging>("Dragging", "function: Boolean"),
    Method<TControl, &TControl::EndDrag>("EndDrag", "procedure(Drop: Boolean)"),
    Method<TControl, +[](TControl* C) { return Integer(C->Text().size()); }>("GetTextLen", "function: Integer"),
    Method<TControl, &TControl::Hide>("Hide", "procedure"),
    // Message parameters keep their full width (64-bit integers): a script may pass on what it
    // was given.
    Method<TControl,
           +[](TControl* C, UINT Msg, const Variant& W, const Variant& L) {
             // Goes through the control itself and not through a window, so it also works for
             // controls that have none. Both parameters are read as 64-bit integers and narrowed
             // only to the parameter types of the platform.
             return Variant(Int64(C->Perform(Msg, WPARAM(W.AsInt64()), LPARAM(L.AsInt64()))));
           }>("Perform", "function(Msg: Cardinal; WParam: NativeInt; LParam: NativeInt): NativeInt"),
    Method<TControl, &TControl::Refresh>("Refresh", "procedure"),
    Method<TControl, &TControl::SendToBack>("SendToBack", "procedure"),
    Method<TControl, &TControl::Show>("Show", "procedure"),
    Method<TControl, &TControl::PopupMenu>("GetPopupMenu", "function: TPopupMenu"),
    Method<TControl, &PositionDockRect>("PositionDockRect", "procedure(DragDockObject: TDragDockObject)"),
    Method<TControl, +[](TControl*) -> TDragImageList* { return nullptr; }>("GetDragImages",
                                                                            "function: TDragImageList"),
    // The dock events' handlers are not a control's here: starting and ending a dock tell no one.
    Method<TControl, +[](TControl*, TDragObject*&) {}>("DoStartDock", "procedure(var DragObject: TDragObject)"),
    Method<TControl, +[](TControl*, TObject*, Integer, Integer) {}>(
        "DoEndDock", "procedure(Target: TObject; X: Integer; Y: Integer)"),
    // Hidden in the designer: the control stays visible to the form but is not drawn there.
    Method<TControl,
           +[](TControl* C, bool Value) {
             // The flag only has a meaning in the designer, so at run time the call changes
             // nothing and does not cause a repaint.
             if (!C->ComponentState().Contains(csDesigning)) return;
             // A copy of the set: the change below reaches the control only through
             // SetControlState, and the other states are carried over as they are.
             TControlState S = C->ControlState();
             // The flag has the opposite sense of the argument: it says hidden, so a value of True
             // takes it out and False puts it in.
             if (Value) S.Exclude(csDesignerHide);
             else S.Include(csDesignerHide);
             C->SetControlState(S);
             // Setting the state does not redraw anything by itself here, so the control is asked
             // to repaint and appears or disappears at once.
             C->Invalidate();
           }>("SetDesignVisible", "procedure(Value: Boolean)"),
    Method<TControl, +[](TControl* C, TDragDockObject* D, Integer, Integer) { PositionDockRect(C, D); }>(
        "DockTrackNoTarget", "procedure(Source: TDragDockObject; X: Integer; Y: Integer)"),
    Method<TControl,
           +[](TControl*, TDragDockObject* D, bool Erase) {
             // The work is done by the drag object and the control is not used, so with nil there
             // is nothing to draw or erase.
             if (!D) return;
             if (Erase) D->EraseDragDockImage();
             else D->DrawDragDockImage();
           }>("DefaultDockImage", "procedure(DragDockObject: TDragDockObject; Erase: Boolean)"),
    Method<TControl,
           +[](TControl*, TDragDockObject* D) {
             // Nil is accepted and does nothing, as in the other two dock image methods of a
             // control.
             if (D) D->DrawDragDockImage();
           }>("DrawDragDockImage", "procedure(DragDockObject: TDragDockObject)"),
    Method<TControl,
           +[](TControl*, TDragDockObject* D) {
             // The counterpart of DrawDragDockImage: both go to the same drag object, which knows
             // where it last drew.
             if (D) D->EraseDragDockImage();
           }>("EraseDragDockImage", "procedure(DragDockObject: TDragDockObject)"),
    // TDragDockObject
    Method<TDragDockObject,
           +[](TDragDockObject* D, const Variant& Rect) {
             // The rectangle is only read here: the adjusted one is kept by the drag object, and a
             // script gets it from its DockRect property and not from the argument.
             if (const TRect* R = RecordArg<TRect>(Rect)) D->AdjustDockRect(*R);
           }>("AdjustDockRect", "procedure(const ARect: IDispatch)"),
    Method<TDragDockObject, &TDragDockObject::DrawDragDockImage>("DrawDragDockImage", "procedure"),
    Method<TDragDockObject, &TDragDockObject::EraseDragDockImage>("EraseDragDockImage", "procedure"),
    Method<TDragDockObject, &TDragDockObject::GetFrameWidth>("GetFrameWidth", "function: Integer"),
    Method<TDragDockObject, &TDragDockObject::GetEraseWhenMoving>("GetEraseWhenMoving", "function: Boolean"),
    Method<TControl, +[](TControl* C) { C->BeginDrag(Mouse->DragImmediate(), Mouse->DragThreshold()); }>(
        "BeginAutoDrag", "procedure"),
    Method<TControl,
           +[](TControl* C, const Variant& Shift, const Variant& Pos) {
             // DoMouseWheelDown and DoMouseWheelUp call the event of the control directly, with
             // the control itself as the sender.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // Starts as False because the handler gets it by reference and may leave it alone. A
             // position that is no point then also gives False.
             bool Handled = false;
             if (P) C->OnMouseWheelDown(C, ShiftOf(Shift), *P, Handled);
             // Whatever the handler left in the variable, so a script can tell whether the wheel
             // step still needs an answer.
             return Handled;
           }>("DoMouseWheelDown", "function(Shift: TShiftState; const MousePos: IDispatch): Boolean"),
    Method<TControl,
           +[](TControl* C, const Variant& Shift, const Variant& Pos) {
             // The steps mirror DoMouseWheelDown; only the event differs.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // The initial False is the result unless the handler sets it to True.
             bool Handled = false;
             if (P) C->OnMouseWheelUp(C, ShiftOf(Shift), *P, Handled);
             return Handled;
           }>("DoMouseWheelUp", "function(Shift: TShiftState; const MousePos: IDispatch): Boolean"),
    Method<TControl,
           +[](TControl* C, const Variant& Message) {
             // Passes the script's own message record, so an answer stored in it is seen by the
             // script after the call.
             if (TMessage* M = RecordArg<TMessage>(Message)) C->MouseWheelHandled(*M);
           }>("MouseWheelHandler", "procedure(const Message: IDispatch)"),
    Method<TControl,
           +[](TControl* C, const Variant& Pos) {
             // Expected in the control's client coordinates, since DockEdge compares it with the
             // width and height.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // For a point DockEdge always names one of the four sides, so alNone can only mean
             // that the argument was no point.
             return P ? DockEdge(C, *P) : alNone;
           }>("GetDockEdge", "function(const MousePos: IDispatch): TAlign"),
    Method<TControl, +[](TControl* C, TDragObject*& DragObject) { C->OnStartDrag(C, DragObject); }>(
        "DoStartDrag", "procedure(var DragObject: TDragObject)"),
    // Hooks of the class library that do nothing until a descendant gives them work: no palette,
    // no design-time messages, no activation by the mouse beyond the default, left to right only.
    Method<TControl, +[](TControl*) {}>("DragCanceled", "procedure"),
    Method<TControl, +[](TControl*) { return 0; }>("GetPalette", "function: HPALETTE"),
    Method<TControl, +[](TControl*, bool) { return false; }>("PaletteChanged",
                                                             "function(Foreground: Boolean): Boolean"),
    Method<TControl, +[](TControl*, const Variant&) { return false; }>("DesignWndProc",
                                                                       "function(const Message: IDispatch): Boolean"),
    Method<TControl, +[](TControl*, TMouseButton, const Variant&, Integer, Integer, Integer) { return 0; }>(
        "MouseActivate",
        "function(Button: TMouseButton; Shift: TShiftState; X: Integer; Y: Integer; HitTest: Integer): "
        "TMouseActivate"),
    Method<TControl, &TControl::SetParentBiDiMode>("SetParentBiDiMode", "procedure(Value: Boolean)"),
    Method<TControl, &TControl::SetBiDiMode>("SetBiDiMode", "procedure(Value: TBiDiMode)"),
    Method<TControl, &DeviceContext>("GetDeviceContext", "function(var WindowHandle: HWND): HDC"),
    // The text crosses in script strings: BufSize counts the closing zero, as the buffer's size would.
    Method<TControl,
           +[](TControl* C, AnsiString& Buffer, Integer BufSize) {
             // Keeps the size between 0 and the text length plus one for the closing zero. For a
             // text of 5 characters, a BufSize of 100 becomes 6 and a negative one becomes 0, so
             // the string never grows beyond what the text can fill, whatever number the script
             // passes.
             const Integer Size = std::clamp<Integer>(BufSize, 0, Integer(C->Text().size()) + 1);
             // Gives the string the size the control may fill. Its old contents are dropped, so
             // nothing of them can show up in the result.
             Buffer.assign(size_t(Size), '\0');
             // The control learns the room it has from the length of the string, which is why the
             // line above has to come first.
             const Integer N = C->GetTextBuf(Buffer);
             // Cuts the string to the characters that were copied. Without it the script would see
             // the closing zero and any unused room as part of its text.
             Buffer.resize(size_t(N));
             return N;
           }>("GetTextBuf", "function(var Buffer: string; BufSize: Integer): Integer"),
    Method<TControl, +[](TControl* C, SV Buffer) { C->SetTextBuf(Buffer); }>("SetTextBuf",
                                                                             "procedure(const Buffer: string)"),
    MethodByCount<TControl, &TControl::BeginDrag, -1>("BeginDrag", "procedure(Immediate: Boolean; Threshold: Integer)"),
    Method<TControl, &ConvertPoint<+[](TControl* C, const TPoint& P) { return C->ClientToScreen(P); }>>(
        "ClientToScreen", "function(const Point: IDispatch): IDispatch"),
    Method<TControl, &ConvertPoint<+[](TControl* C, const TPoint& P) { return C->ScreenToClient(P); }>>(
        "ScreenToClient", "function(const Point: IDispatch): IDispatch"),
    TakesNil(MethodAdapter<TControl, &ConvertToParent<&TControl::ClientToParent>,
                           Shape<Variant(TControl*, const Variant&, TWinControl*)>>(
                 "ClientToParent", "function(const Point: IDispatch; AParent: TWinControl): IDispatch"),
             "AParent"),
    TakesNil(MethodAdapter<TControl, &ConvertToParent<&TControl::ParentToClient>,
                           Shape<Variant(TControl*, const Variant&, TWinControl*)>>(
                 "ParentToClient", "function(const Point: IDispatch; AParent: TWinControl): IDispatch"),
             "AParent"),
    // TControlCanvas
    Method<TControlCanvas, &TControlCanvas::FreeHandle>("FreeHandle", "procedure"),
    Method<TControlCanvas, &TControlCanvas::UpdateTextFlags>("UpdateTextFlags", "procedure"),
    // TBaseDragControlObject
    Constructor<TBaseDragControlObject, +[](const TMetaClass* C, TControl* AControl) {
      // Makes an object of the class the script named and ties it to the control through
      // OwnerFreed, so the drag object can learn that the control it was made around has gone.
      return MadeAround<&TBaseDragControlObject::OwnerFreed>(static_cast<TBaseDragControlObject*>(C->Create(AControl)),
                                                             AControl);
    }>(
        "Create", "constructor(AControl: TControl)"),
    Method<TBaseDragControlObject, &TBaseDragControlObject::EndDrag>(
        "EndDrag", "procedure(Target: TObject; X: Integer; Y: Integer)"),
    // TCustomControl, TGraphicControl
    Method<TCustomControl, &TCustomControl::Paint>("Paint", "procedure"),
    Method<TGraphicControl, &TGraphicControl::Paint>("Paint", "procedure"),
    // TCustomListControl, TCustomMultiSelectListControl: each list control answers with its own.
    Method<TCustomListControl, &TCustomListControl::GetCount>("GetCount", "function: Integer"),
    Method<TCustomListControl, &TCustomListControl::GetItemIndex>("GetItemIndex", "function: Integer"),
    Method<TCustomListControl, &TCustomListControl::SetItemIndex>("SetItemIndex", "procedure(const Value: Integer)"),
    Method<TCustomListControl, &TCustomListControl::AddItem>("AddItem", "procedure(Item: string; AObject: TObject)"),
    Method<TCustomListControl, &TCustomListControl::Clear>("Clear", "procedure"),
    Method<TCustomListControl, &TCustomListControl::ClearSelection>("ClearSelection", "procedure"),
    TakesNil(Method<TCustomListControl, &TCustomListControl::CopySelection>(
                 "CopySelection", "procedure(Destination: TCustomListControl)"),
             "Destination"),
    Method<TCustomListControl, &TCustomListControl::DeleteSelected>("DeleteSelected", "procedure"),
    TakesNil(Method<TCustomListControl, &TCustomListControl::MoveSelection>(
                 "MoveSelection", "procedure(Destination: TCustomListControl)"),
             "Destination"),
    Method<TCustomListControl, &TCustomListControl::SelectAll>("SelectAll", "procedure"),
    Method<TCustomMultiSelectListControl, &TCustomMultiSelectListControl::GetSelCount>("GetSelCount",
                                                                                       "function: Integer"),
    Method<TCustomMultiSelectListControl, &TCustomMultiSelectListControl::SetMultiSelect>("SetMultiSelect",
                                                                                          "procedure(Value: Boolean)"),
    // THintWindow
    Method<THintWindow,
           +[](THintWindow* H, const Variant& Rect, const AnsiString& Hint) {
             // The rectangle says where the hint appears; without one the window is not shown at
             // all.
             if (const TRect* R = RecordArg<TRect>(Rect)) H->ActivateHint(*R, Hint);
           }>("ActivateHint", "procedure(const Rect: IDispatch; const AHint: string)"),
    Method<THintWindow, +[](THintWindow* H, Integer MaxWidth, const AnsiString& Hint,
                            void*) { return NewRecord<WRect>(H->CalcHintRect(MaxWidth, Hint)); }>(
        "CalcHintRect", "function(MaxWidth: Integer; const AHint: string; AData: Pointer): IDispatch"),
    Method<THintWindow, &THintWindow::ReleaseHandle>("ReleaseHandle", "procedure"),
    // The data of a hint is the hint window's descendants' to use; this one shows the text.
    Method<THintWindow,
           +[](THintWindow* H, const Variant& Rect, const AnsiString& Hint, void*) {
             // The same call as ActivateHint. The data pointer is accepted to fit the declaration
             // and is not looked at, so a script may pass nil.
             if (const TRect* R = RecordArg<TRect>(Rect)) H->ActivateHint(*R, Hint);
           }>("ActivateHintData", "procedure(const Rect: IDispatch; const AHint: string; AData: Pointer)"),
    Method<THintWindow, +[](THintWindow*) { return true; }>("ShouldHideHint", "function: Boolean"),
    Method<THintWindow,
           +[](THintWindow*, const Variant& Message) {
             // A value that is no message gives False through the test below.
             const TMessage* M = RecordArg<TMessage>(Message);
             // The call goes to the function above and not to a member of the hint window, so the
             // list of messages is the same for all hint windows that reach this entry.
             return M && IsHintMsg(*M);
           }>("IsHintMsg", "function(const Msg: IDispatch): Boolean"),
    Method<THintWindow, &THintWindow::NCPaint>("NCPaint", "procedure(DC: HDC)"),
    // TDragObject
    Method<TDragObject, &TDragObject::Finished>(
        "Finished", "procedure(Target: TObject; X: Integer; Y: Integer; Accepted: Boolean)"),
    Method<TDragObject, +[](TDragObject* D, bool Accepted, Integer X,
                            Integer Y) { return Integer(D->GetDragCursor(Accepted, X, Y)); }>(
        "GetDragCursor", "function(Accepted: Boolean; X: Integer; Y: Integer): TCursor"),
    Method<TDragObject, &TDragObject::GetDragImages>("GetDragImages", "function: TDragImageList"),
    Method<TDragObject,
           +[](TDragObject* D, const Variant& Msg) {
             // The message is handed over by reference, so a result the drag object stores in it
             // can be read by the script.
             if (TMessage* M = RecordArg<TMessage>(Msg)) D->WndProc(*M);
           }>("WndProc", "procedure(const Msg: IDispatch)"),
    Method<TDragObject, &TDragObject::Assign>("Assign", "procedure(Source: TDragObject)"),
    Method<TDragObject, &TDragObject::GetName>("GetName", "function: string"),
    Method<TDragObject, &TDragObject::HideDragImage>("HideDragImage", "procedure"),
    Method<TDragObject, +[](TDragObject* D) { return Variant(Int64(reinterpret_cast<NativeInt>(D->Instance()))); }>(
        "Instance", "function: THandle"),
    Method<TDragObject, &TDragObject::ShowDragImage>("ShowDragImage", "procedure"),
    // TMouse
    Method<TMouse, &TMouse::SettingChanged>("SettingChanged", "procedure(Setting: Integer)"),
    Method<TMouse, &TMouse::CreatePanningWindow>("CreatePanningWindow", "procedure"),
    // TSizeConstraints
    Method<TSizeConstraints, +[](TSizeConstraints* S) { S->OnChange(S); }>("Change", "procedure"),
    // TMouse, TSizeConstraints
    Constructor<TMouse>(),
    Constructor<TSizeConstraints, &NewAround<TSizeConstraints, TControl>>("Create", "constructor(Control: TControl)"),
    // TWinControl
    Method<TWinControl,
           +[](TWinControl* W, const Variant& Rect) {
             // The control shrinks or moves the rectangle in place. The script passes its own
             // record and reads the adjusted client area from it afterwards.
             if (TRect* R = RecordArg<TRect>(Rect)) W->AdjustClientRect(*R);
           }>("AdjustClientRect", "procedure(const Rect: IDispatch)"),
    TakesNil(Method<TWinControl,
                    +[](TWinControl* W, TControl* AControl, const Variant& Rect) {
                      // AControl may be nil, as the TakesNil around this entry allows. The
                      // rectangle is the room left to align in and is changed while controls take
                      // their share, so the script sees what remains.
                      if (TRect* R = RecordArg<TRect>(Rect)) W->AlignControls(AControl, *R);
                    }>("AlignControls", "procedure(AControl: TControl; const Rect: IDispatch)"),
             "AControl"),
    Method<TWinControl, &TWinControl::PaintWindow>("PaintWindow", "procedure(DC: HDC)"),
    Method<TWinControl, &TWinControl::ShowControl>("ShowControl", "procedure(AControl: TControl)"),
    Method<TWinControl, &TWinControl::SetFocus>("SetFocus", "procedure"),
    Method<TWinControl, &TWinControl::DoEnter>("DoEnter", "procedure"),
    Method<TWinControl, &TWinControl::DoExit>("DoExit", "procedure"),
    Method<TWinControl, +[](TWinControl* W, Word& Key, const Variant& Shift) { W->KeyDown(Key, ShiftOf(Shift)); }>(
        "KeyDown", "procedure(var Key: Word; Shift: TShiftState)"),
    Method<TWinControl, +[](TWinControl* W, Word& Key, const Variant& Shift) { W->KeyUp(Key, ShiftOf(Shift)); }>(
        "KeyUp", "procedure(var Key: Word; Shift: TShiftState)"),
    Method<TWinControl,
           +[](TWinControl* W, AnsiString& Key) {
             // Only the first character counts, and an empty string stands for no key. The cast to
             // Byte comes before the one to WideChar because a signed char would carry its sign
             // along: the character 0xE9 has to become 0x00E9 and not 0xFFE9.
             WideChar C = Key.empty() ? 0 : WideChar(Byte(Key[0]));
             // KeyPress gets the variable by reference and may change the key or set it to 0 to
             // swallow it.
             W->KeyPress(C);
             // Writes the outcome back to the var parameter. A key set to 0 becomes an empty
             // string, so a script can recognise a swallowed key by its length.
             Key = C ? AnsiString(1, char(C)) : AnsiString();
           }>("KeyPress", "procedure(var Key: Char)"),
    Method<TWinControl, &TWinControl::CanFocus>("CanFocus", "function: Boolean"),
    Method<TWinControl, &TWinControl::Focused>("Focused", "function: Boolean"),
    Method<TWinControl,
           +[](TWinControl* W, const Variant& Message) {
             // The same record is used for all receivers, so after the call its result is the one
             // left by the control that answered last.
             if (TMessage* M = RecordArg<TMessage>(Message)) W->Broadcast(*M);
           }>("Broadcast", "procedure(var Message)"),
    Method<TWinControl, &TWinControl::ContainsControl>("ContainsControl", "function(Control: TControl): Boolean"),
    Method<TWinControl, &TWinControl::DisableAlign>("DisableAlign", "procedure"),
    Method<TWinControl, &TWinControl::EnableAlign>("EnableAlign", "procedure"),
    Method<TWinControl, &TWinControl::HandleAllocated>("HandleAllocated", "function: Boolean"),
    Method<TWinControl, &WinStep<&TWinControlAccess::CreateHandle>>("CreateHandle", "procedure"),
    Method<TWinControl, &WinStep<&TWinControlAccess::CreateWnd>>("CreateWnd", "procedure"),
    Method<TWinControl, &WinStep<&TWinControlAccess::DestroyHandle>>("DestroyHandle", "procedure"),
    Method<TWinControl, &WinStep<&TWinControlAccess::DestroyWindowHandle>>("DestroyWindowHandle", "procedure"),
    Method<TWinControl, &WinStep<&TWinControlAccess::DestroyWnd>>("DestroyWnd", "procedure"),
    Method<TWinControl, &WinStep<&TWinControlAccess::ControlsAligned>>("ControlsAligned", "procedure"),
    Method<TWinControl,
           +[](TWinControl* W, const Variant& Params) {
             // The member is protected and is reached through TWinControlAccess. Calling through a
             // member pointer still picks the override of a descendant if the member is virtual.
             // The control fills in the script's record, which can then be changed and passed to
             // CreateWindowHandle.
             if (TCreateParams* P = RecordArg<TCreateParams>(Params)) (W->*&TWinControlAccess::CreateParams)(*P);
           }>("CreateParams", "procedure(const Params: IDispatch)"),
    Method<TWinControl,
           +[](TWinControl* W, const Variant& Params) {
             // The parameters are only read in this step, hence the constant pointer. A record
             // that is not a TCreateParams makes no window and raises no error here.
             if (const TCreateParams* P = RecordArg<TCreateParams>(Params))
               (W->*&TWinControlAccess::CreateWindowHandle)(*P);
           }>("CreateWindowHandle", "procedure(const Params: IDispatch)"),
    Method<TWinControl,
           +[](TWinControl* W, TList* List) {
             // The control fills a vector, while scripts know TList, so the pointers are copied
             // over one by one in the same order.
             std::vector<TWinControl*> Order;
             // Runs even when the script passed nil as the list; only the copying below is left
             // out then.
             W->GetTabOrderList(Order);
             if (List)
               for (TWinControl* C : Order) List->Add(C);
           }>("GetTabOrderList", "procedure(List: TList)"),
    Method<TWinControl, &TWinControl::HandleNeeded>("HandleNeeded", "procedure"),
    // Onto a canvas (a bitmap's, say) or a device context.
    Method<TWinControl,
           +[](TWinControl* W, const Variant& Target, Integer X, Integer Y) {
             // The target can be an object or a number. An object has to be tried first, and only
             // a value that holds none is read as a device context handle. The handle passes
             // through Cardinal so that one with its top bit set is not widened as a negative
             // number.
             const Variant& V = DerefVariant(Target);
             if (TObject* O = ScriptVariantToObject(V)) {
               // The class is checked at run time, since the declaration calls the parameter an
               // HDC and therefore says nothing about objects.
               auto* Canvas = dynamic_cast<TCanvas*>(O);
               // An object of another class is refused by name. Reading it as a number would give
               // a meaningless handle and a drawing that silently goes nowhere.
               if (!Canvas) throw EScriptError("%s is not a TCanvas", {AnsiString(O->ClassName())});
               W->PaintTo(Canvas, X, Y);
             } else W->PaintTo(HDC(Cardinal(V.AsInteger())), X, Y);
           }>("PaintTo", "procedure(DC: HDC; X: Integer; Y: Integer)"),
    Method<TWinControl, &InsertChild>("InsertControl", "procedure(AControl: TControl)"),
    Method<TWinControl, &RemoveChild>("RemoveControl", "procedure(AControl: TControl)"),
    Method<TWinControl, &TWinControl::Realign>("Realign", "procedure"),
    Method<TWinControl, &TWinControl::UpdateControlState>("UpdateControlState", "procedure"),
    Method<TWinControl,
           +[](TWinControl* W, SV Name) -> TControl* {
             // Looks at the direct children only and stops at the first match. SameText ignores
             // case, so a search for button1 finds Button1.
             for (Integer I = 0; I < W->ControlCount(); ++I)
               if (SameText(W->Controls(I)->Name(), Name)) return W->Controls(I);
             // No child has this name. A control deeper inside another one is not reported either,
             // so a script has to ask that control itself.
             return nullptr;
           }>("FindChildControl", "function(const ControlName: string): TControl"),
    Method<TWinControl, +[](TWinControl* W) { return NewRecord<WRect>(ControlExtents(W)); }>("GetControlExtents",
                                                                                             "function: IDispatch"),
    Method<TWinControl, &FlipChildren>("FlipChildren", "procedure(AllLevels: Boolean)"),
    Method<TWinControl, +[](TWinControl* W) { FlipChildren(W, false); }>("DoFlipChildren", "procedure"),
    Method<TWinControl,
           +[](TWinControl* W, Integer DX, Integer DY) {
             // Keeps alignment from running between the single moves, which would pull aligned
             // children back before the others have moved.
             TAlignScope Align(*W);
             for (Integer I = 0; I < W->ControlCount(); ++I) {
               TControl* C = W->Controls(I);
               // Position and size are set in one call, with the size unchanged. With DeltaX -10
               // and DeltaY 0, a child at (30,20) goes to (20,20), so negative values move the
               // contents to the left and up.
               C->SetBounds(C->Left() + DX, C->Top() + DY, C->Width(), C->Height());
             }
           }>("ScrollBy", "procedure(DeltaX: Integer; DeltaY: Integer)"),
    Method<TWinControl, +[](TWinControl* W, Integer M, Integer D) { (W->*&TControlAccess::ChangeScale)(M, D); }>(
        "ScaleBy", "procedure(M: Integer; D: Integer)"),
    Method<TWinControl,
           +[](TWinControl* W, bool Value) {
             // A copy of the style set, so the other style flags are written back as they were.
             TControlStyle S = W->ControlStyle();
             if (Value) S.Include(csParentBackground);
             else S.Exclude(csParentBackground);
             // The control takes the changed set here, before the repaint is asked for, so the
             // next painting already follows the new style.
             W->SetControlStyle(S);
             W->Invalidate();
           }>("SetParentBackground", "procedure(Value: Boolean)"),
    Method<TWinControl, +[](TWinControl* W, TControl*) { return W->DockSite(); }>(
        "IsQualifyingSite", "function(const Client: TControl): Boolean"),
    Method<TWinControl,
           +[](TWinControl* W, TControl*, const Variant& Influence, const Variant&, bool& CanDock) {
             // The influence rectangle is an output of this method. If the script passes none,
             // this part is skipped and CanDock is still answered below.
             if (TRect* R = RecordArg<TRect>(Influence)) {
               *R = W->BoundsRect();
               // The bounds are relative to the parent's client area, so they are moved by the
               // parent's origin on the screen. A control without a parent has no such origin to
               // add.
               if (W->Parent()) {
                 // With bounds (10,20,110,70) and a parent origin of (200,100), the rectangle
                 // becomes (210,120,310,170) in screen coordinates.
                 const TPoint Origin = W->Parent()->ClientOrigin();
                 R->Offset(Origin.X, Origin.Y);
               }
               // Ten pixels are added on each side, so the site already attracts a control that
               // comes close to it. The example ends as (200,110,320,180).
               R->Inflate(10, 10);
             }
             // Depends only on whether the control is a dock site; the client and the mouse
             // position do not enter into it.
             CanDock = W->DockSite();
           }>("GetSiteInfo",
              "procedure(Client: TControl; const InfluenceRect: IDispatch; const MousePos: IDispatch; var CanDock: "
              "Boolean)"),
    Method<TWinControl,
           +[](TWinControl* W, SV Name, TControl*& Control) {
             // The name is looked up among the components of the control's owner. The result is
             // nil when there is no owner, when the name is unknown, or when the component found
             // is not a control. The variable is set in every case, so an old value never survives
             // the call.
             Control = W->Owner() ? dynamic_cast<TControl*>(W->Owner()->FindComponent(Name)) : nullptr;
           }>("ReloadDockedControl", "procedure(const AControlName: string; var AControl: TControl)"),
    // Over a dock site, the dragged control's dock rectangle is where the site would put it.
    Method<TWinControl,
           +[](TWinControl* W, TDragDockObject* Source, Integer, Integer, TDragState, bool& Accept) {
             // With a nil source there is nothing to place, and Accept keeps the value it came
             // with.
             if (!Source) return;
             // A site without a manager leaves the rectangle of the drag object as it was and only
             // answers whether it accepts.
             if (W->UseDockManager() && W->DockManager())
               W->DockManager()->PositionDockRect(Source->Control, Source->DropOnControl, Source->DropAlign,
                                                  Source->DockRect);
             // Accept can be turned off here but never on: if the caller has already refused, the
             // refusal stands even over a dock site.
             Accept = Accept && W->DockSite();
           }>("DockOver",
              "procedure(Source: TDragDockObject; X: Integer; Y: Integer; State: TDragState; var Accept: Boolean)"),
    Method<TWinControl, +[](TWinControl*, TDragDockObject*, Integer, Integer, TDragState, bool&) {}>(
        "DoDockOver",
        "procedure(Source: TDragDockObject; X: Integer; Y: Integer; State: TDragState; var Accept: Boolean)"),
    // Hooks with no work here: the handlers of the class library's alignment and docking events
    // are not the window control's, and it takes no message before its window procedure.
    Method<TWinControl, +[](TWinControl*, TControl*, TControl*) { return false; }>(
        "CustomAlignInsertBefore", "function(C1: TControl; C2: TControl): Boolean"),
    Method<TWinControl,
           +[](TWinControl*, TControl*, Integer&, Integer&, Integer&, Integer&, const Variant&, const Variant&) {}>(
        "CustomAlignPosition",
        "procedure(Control: TControl; var NewLeft: Integer; var NewTop: Integer; var NewWidth: Integer; var "
        "NewHeight: Integer; const AlignRect: IDispatch; const AlignInfo: IDispatch)"),
    Method<TWinControl, +[](TWinControl*, TControl*, const Variant&) {}>(
        "UpdateControlOriginalParentSize", "procedure(AControl: TControl; const AOriginalParentSize: IDispatch)"),
    Method<TWinControl, +[](TWinControl*, const Variant&) { return false; }>("PreProcessMessage",
                                                                             "function(const Msg: IDispatch): Boolean"),
    Method<TWinControl, +[](TWinControl*, TControl*, TWinControl*, TControl*, TAlign, TControl*) { return false; }>(
        "DockReplaceDockClient",
        "function(Client: TControl; NewDockSite: TWinControl; DropControl: TControl; ControlSide: TAlign; "
        "ReplacementClient: TControl): Boolean"),
    ClassMethod<TWinControl,
                +[](const TMetaClass* C, HWND ParentWindow) {
                  // Made through the metaclass, so calling this on a descendant gives a control of
                  // that class. It has no owner, so no component will free it.
                  auto* W = static_cast<TWinControl*>(C->Create(nullptr));
                  // The parent is a bare window handle and not a control, which is why it is set
                  // here and not through SetParentOf. It has to be known before the control makes
                  // its own window.
                  W->SetParentWindow(ParentWindow);
                  // This is a class method and not a constructor, so the result has to be marked
                  // as the script's here. The control has no owner that would free it.
                  return ScriptOwned(W);
                }>("CreateParentedControl", "function(ParentWindow: HWND): TWinControl"),
    MethodAdapter<TWinControl, &ControlAtPosByCount, Shape<TObject*(TWinControl*, const Variant&, bool, bool, bool)>>(
        "ControlAtPos",
        "function(const Pos: IDispatch; AllowDisabled: Boolean; AllowWinControls: Boolean; AllLevels: Boolean): "
        "TControl"),
    Constructor<TWinControl,
                +[](const TMetaClass* C, HWND ParentWindow) {
                  // The same steps as CreateParentedControl above, but registered as a
                  // constructor.
                  auto* W = static_cast<TWinControl*>(C->Create(nullptr));
                  W->SetParentWindow(ParentWindow);
                  // Returned as it is, without the ownership mark of the class method above,
                  // because this entry is registered as a constructor.
                  return W;
                }>("CreateParented", "constructor(ParentWindow: HWND)"),

    // TControl: docking
    TakesNil(
        MethodAdapter<TControl, &ManualDockByCount, Shape<bool(TControl*, TWinControl*, TControl*, TAlign)>>(
            "ManualDock", "function(NewDockSite: TWinControl; DropControl: TControl; ControlSide: TAlign): Boolean"),
        "NewDockSite, DropControl"),
    Method<TControl,
           +[](TControl* C, const Variant& Pos) {
             // The rectangle is in screen coordinates, as the parameter name in the declaration
             // says.
             const TRect* R = RecordArg<TRect>(Pos);
             // False when the argument is no rectangle, in which case the control is not moved,
             // and otherwise the control's own answer.
             return R && C->ManualFloat(*R);
           }>("ManualFloat", "function(const ScreenPos: IDispatch): Boolean"),
    TakesNil(Method<TControl,
                    +[](TControl* C, TWinControl* Site, const Variant& Rect) {
                      // The rectangle is only read, unlike in DoDock below. The site may be nil,
                      // as the TakesNil around this entry allows.
                      if (const TRect* R = RecordArg<TRect>(Rect)) C->Dock(Site, *R);
                    }>("Dock", "procedure(NewDockSite: TWinControl; const ARect: IDispatch)"),
             "NewDockSite"),
    Method<TControl,
           +[](TControl* C, TWinControl* Site, const Variant& Rect) {
             // The pointer is not constant: DoDock may change the rectangle, and the script finds
             // the result in the record it passed.
             if (TRect* R = RecordArg<TRect>(Rect)) C->DoDock(Site, *R);
           }>("DoDock", "procedure(NewDockSite: TWinControl; const ARect: IDispatch)"),
    Method<TControl, &TControl::Floating>("GetFloating", "function: Boolean"),
    TakesNil(Method<TControl, &TControl::ReplaceDockedControl>("ReplaceDockedControl",
                                                               "function(Control: TControl; NewDockSite: TWinControl; "
                                                               "DropControl: TControl; ControlSide: TAlign): Boolean"),
             "NewDockSite, DropControl"),
    // TWinControl: docking
    Method<TWinControl, &TWinControl::DockDrop>("DockDrop",
                                                "procedure(Source: TDragDockObject; X: Integer; Y: Integer)"),
    Method<TWinControl, &TWinControl::DoUnDock>("DoUnDock",
                                                "function(NewTarget: TWinControl; Client: TControl): Boolean"),
    Method<TWinControl, +[](TWinControl* W) { return InterfaceValue(W->CreateDockManager()); }>(
        "CreateDockManager", "function: IDockManager"),
    Method<TWinControl,
           +[](TWinControl* W, TControl* Client, const Variant& Rect) {
             // Called for its effect on the site; without a rectangle the client is not added and
             // no error tells the script so.
             if (const TRect* R = RecordArg<TRect>(Rect)) W->DoAddDockClient(Client, *R);
           }>("DoAddDockClient", "procedure(Client: TControl; const ARect: IDispatch)"),
    Method<TWinControl, &TWinControl::DoRemoveDockClient>("DoRemoveDockClient", "procedure(Client: TControl)"),
    // TMargins
    Method<TMargins, &TMargins::Change>("Change", "procedure"),
    Method<TMargins, &TMargins::GetControlBound>("GetControlBound", "function(Index: Integer): Integer"),
    Method<TMargins, &TMargins::SetBounds>(
        "SetBounds", "procedure(ALeft: Integer; ATop: Integer; ARight: Integer; ABottom: Integer)"),
    Method<TMargins, +[](TMargins* M, Integer L, Integer T, Integer W, Integer H,
                         bool Aligning) { M->SetControlBounds(L, T, W, H, Aligning); }>(
        "SetControlBounds",
        "procedure(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer; Aligning: Boolean)"),
    Constructor<TMargins,
                +[](const TMetaClass* C, TControl* Control) {
                  // The margins belong to one control, and OwnerFreed is the callback that ties
                  // them to its life. A script that keeps the object after the control is gone
                  // depends on this connection.
                  return MadeAround<&TMargins::OwnerFreed>(static_cast<TMargins*>(C->Create(Control)), Control);
                }>("Create", "constructor(Control: TControl)"),
    // Each class gives its own defaults: called on TPadding, the sides become 0.
    ClassMethod<TMargins,
                +[](const TMetaClass* C, TMargins* M) {
                  // A class method has no object to ask, so the class it was called on decides.
                  // InheritsFrom also covers descendants of TPadding, which get the same zero
                  // sides; all other classes get the defaults of TMargins. The object to fill is
                  // the argument, whatever its own class is.
                  if (C->InheritsFrom(TPadding::StaticClass())) TPadding::InitDefaults(M);
                  else TMargins::InitDefaults(M);
                }>("InitDefaults", "procedure(Margins: TMargins)"),
    // TControlActionLink: a control action's menus and the hint of the action
    Method<TControlActionLink, &TControlActionLink::IsDropdownMenuLinked>("IsDropdownMenuLinked", "function: Boolean"),
    Method<TControlActionLink, &TControlActionLink::IsEnableDropdownLinked>("IsEnableDropdownLinked",
                                                                            "function: Boolean"),
    Method<TControlActionLink, &TControlActionLink::IsPopupMenuLinked>("IsPopupMenuLinked", "function: Boolean"),
    Method<TControlActionLink, &TControlActionLink::DoShowHint>("DoShowHint", "function(var HintStr: string): Boolean"),
    Method<TControlActionLink, &TControlActionLink::SetDropdownMenu>("SetDropdownMenu", "procedure(Value: TPopupMenu)"),
    Method<TControlActionLink, &TControlActionLink::SetEnableDropdown>("SetEnableDropdown",
                                                                       "procedure(Value: Boolean)"),
    Method<TControlActionLink, &TControlActionLink::SetPopupMenu>("SetPopupMenu", "procedure(Value: TPopupMenu)"),
    // TCustomPanningWindow
    Method<TCustomPanningWindow, &TCustomPanningWindow::GetIsPanning>("GetIsPanning", "function: Boolean"),
    Method<TCustomPanningWindow, &TCustomPanningWindow::StartPanning>(
        "StartPanning", "function(AHandle: HWND; AControl: TControl): Boolean"),
    Method<TCustomPanningWindow, &TCustomPanningWindow::StopPanning>("StopPanning", "procedure"),
    // TDragImageList
    Method<TDragImageList, &TDragImageList::BeginDrag>("BeginDrag",
                                                       "function(Window: HWND; X: Integer; Y: Integer): Boolean"),
    Method<TDragImageList, &TDragImageList::DragLock>("DragLock",
                                                      "function(Window: HWND; XPos: Integer; YPos: Integer): Boolean"),
    Method<TDragImageList, &TDragImageList::DragMove>("DragMove", "function(X: Integer; Y: Integer): Boolean"),
    Method<TDragImageList, &TDragImageList::DragUnlock>("DragUnlock", "procedure"),
    Method<TDragImageList, &TDragImageList::EndDrag>("EndDrag", "function: Boolean"),
    Method<TDragImageList, &TDragImageList::HideDragImage>("HideDragImage", "procedure"),
    Method<TDragImageList, &TDragImageList::SetDragImage>(
        "SetDragImage", "function(Index: Integer; HotSpotX: Integer; HotSpotY: Integer): Boolean"),
    Method<TDragImageList, &TDragImageList::ShowDragImage>("ShowDragImage", "procedure"),
    // TDockTree
    Method<TDockTree,
           +[](TDockTree* T, TControl* C, const Variant& Rect) {
             // The tree changes the rectangle in place and the script reads the answer from its
             // own record.
             if (TRect* R = RecordArg<TRect>(Rect)) T->AdjustDockRect(C, *R);
           }>("AdjustDockRect", "procedure(Control: TControl; const ARect: IDispatch)"),
    Method<TDockTree,
           +[](TDockTree* T, TControl* C, const Variant& Rect) {
             // Works like AdjustDockRect: the record is both input and output, and an argument
             // that is no rectangle is left alone together with the tree.
             if (TRect* R = RecordArg<TRect>(Rect)) T->AdjustFrameRect(C, *R);
           }>("AdjustFrameRect", "procedure(Control: TControl; const ARect: IDispatch)"),
    Method<TDockTree,
           +[](TDockTree* T, const Variant& Pos, Integer& Flag) -> TControl* {
             // Without a point the tree is not asked. The result is then nil and HTFlag keeps its
             // former value.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // Two answers come back: the control as the result, and the part that was hit through
             // the reference Flag.
             return P ? T->HitTest(*P, Flag) : nullptr;
           }>("HitTest", "function(const MousePos: IDispatch; out HTFlag: Integer): TControl"),
    Method<TDockTree, &TDockTree::InsertControl>("InsertControl",
                                                 "procedure(Control: TControl; InsertAt: TAlign; DropCtl: TControl)"),
    Method<TDockTree, &TDockTree::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<TDockTree, &TDockTree::MouseDown>("MouseDown", "procedure(Button: TMouseButton; X: Integer; Y: Integer)"),
    Method<TDockTree, &TDockTree::MouseMove>("MouseMove", "procedure(X: Integer; Y: Integer)"),
    Method<TDockTree, &TDockTree::MouseUp>("MouseUp", "procedure(Button: TMouseButton; X: Integer; Y: Integer)"),
    Method<TDockTree,
           +[](TDockTree* T, TCanvas* Canvas, TControl* C, const Variant& Rect) {
             // Only read: painting does not change the frame's rectangle.
             const TRect* R = RecordArg<TRect>(Rect);
             // Both the rectangle and the canvas have to be there. The control is passed on
             // without a test.
             if (R && Canvas) T->PaintDockFrame(Canvas, C, *R);
           }>("PaintDockFrame", "procedure(Canvas: TCanvas; Control: TControl; const ARect: IDispatch)"),
    Method<TDockTree,
           +[](TDockTree* T, TControl* Client, TControl* DropCtl, TAlign DropAlign, const Variant& Rect) {
             // The same contract as the PositionDockRect of IDockManager above, for scripts that
             // hold the tree as an object and not as an interface.
             if (TRect* R = RecordArg<TRect>(Rect)) T->PositionDockRect(Client, DropCtl, DropAlign, *R);
           }>("PositionDockRect",
              "procedure(Client: TControl; DropCtl: TControl; DropAlign: TAlign; const DockRect: IDispatch)"),
    Method<TDockTree, &TDockTree::ReferenceFromOrient>("ReferenceFromOrient",
                                                       "function(Orient: TAlign): TDockOrientation"),
    Method<TDockTree, &TDockTree::RemoveControl>("RemoveControl", "procedure(Control: TControl)"),
    Method<TDockTree, &TDockTree::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<TDockTree,
           +[](TDockTree* T, const Variant& Pos, const Variant& Rect, AnsiString& Hint) {
             // The cursor position is an input only, hence the constant pointer.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // This one may be changed: the tree can set the area for which the hint holds, and
             // the script sees it in its record.
             TRect* R = RecordArg<TRect>(Rect);
             // Needs both records. If one is missing, the hint text and the rectangle stay as the
             // script passed them.
             if (P && R) T->ShowHint(*P, *R, Hint);
           }>("ShowHint", "procedure(const CursorPos: IDispatch; const CursorRect: IDispatch; var HintStr: string)"),
    Method<TDockTree, &TDockTree::ResetBounds>("ResetBounds", "procedure(Force: Boolean)"),
    Method<TDockTree,
           +[](TDockTree* T, const Variant& Message) {
             // Lets a script offer a message to the tree; the record goes by reference, so Result
             // comes back in it.
             if (TMessage* M = RecordArg<TMessage>(Message)) T->WndProc(*M);
           }>("WndProc", "procedure(const Message: IDispatch)"),
    Method<TDockTree,
           +[](TDockTree* T, TDockZone* Zone, const Variant& Pos, Integer& Flag) {
             // Tested before the zone is looked at, so a missing point gives False and leaves the
             // flag unchanged.
             const TPoint* P = RecordArg<TPoint>(Pos);
             // True when the point lies on the caption of the zone, with the part that was hit in
             // Flag.
             return P && T->ZoneCaptionHitTest(Zone, *P, Flag);
           }>("ZoneCaptionHitTest",
              "function(const Zone: TDockZone; const MousePos: IDispatch; var HTFlag: Integer): Boolean"),
    Method<TDockTree, &TDockTree::PaintSite>("PaintSite", "procedure(DC: HDC)"),
    Constructor<TDockTree, &NewDockTree>("Create", "constructor(DockSite: TWinControl)"),
    // TDockZone
    Method<TDockZone, &TDockZone::ExpandZoneLimit>("ExpandZoneLimit", "procedure(NewLimit: Integer)"),
    Method<TDockZone, &TDockZone::FirstVisibleChild>("FirstVisibleChild", "function: TDockZone"),
    Method<TDockZone, &TDockZone::NextVisible>("NextVisible", "function: TDockZone"),
    Method<TDockZone, &TDockZone::PrevVisible>("PrevVisible", "function: TDockZone"),
    Method<TDockZone, &TDockZone::ResetChildren>("ResetChildren", "procedure"),
    Method<TDockZone, &TDockZone::ResetZoneLimits>("ResetZoneLimits", "procedure"),
    Method<TDockZone, &TDockZone::Update>("Update", "procedure"),
    Constructor<TDockZone,
                +[](const TMetaClass* C, TDockTree* Tree) {
                  // A zone belongs to its tree in the way margins belong to their control:
                  // OwnerFreed connects it to the tree, whose end the zone has to outlast safely
                  // if a script still holds it.
                  return MadeAround<&TDockZone::OwnerFreed>(static_cast<TDockZone*>(C->Create(Tree)), Tree);
                }>("Create", "constructor(Tree: TDockTree)"),

    // Event types
    Event<TAlignInsertBeforeEvent>("TAlignInsertBeforeEvent"),
    Event<TCanResizeEvent>("TCanResizeEvent"),
    Event<TConstrainedResizeEvent>("TConstrainedResizeEvent"),
    Event<TDockDropEvent>("TDockDropEvent"),
    Event<TDockOverEvent>("TDockOverEvent"),
    Event<TDragDropEvent>("TDragDropEvent"),
    Event<TDragOverEvent>("TDragOverEvent"),
    Event<TEndDragEvent>("TEndDragEvent"),
    Event<TForEachZoneProc>("TForEachZoneProc"),
    Event<TKeyEvent>("TKeyEvent"),
    Event<TKeyPressEvent>("TKeyPressEvent"),
    Event<TMouseActivateEvent>("TMouseActivateEvent"),
    Event<TMouseEvent>("TMouseEvent"),
    Event<TMouseMoveEvent>("TMouseMoveEvent"),
    Event<TStartDockEvent>("TStartDockEvent"),
    Event<TStartDragEvent>("TStartDragEvent"),
    Event<TUnDockEvent>("TUnDockEvent"),
    // Handlers of events with a point among their arguments.
    HandlerType<TContextPopupEvent>("TContextPopupEvent"),
    HandlerType<TMouseWheelEvent>("TMouseWheelEvent"),
    HandlerType<TMouseWheelUpDownEvent>("TMouseWheelUpDownEvent"),

    // Classes
    Class<TControl>(),
    Class<TControlAction>(),
    Class<TControlActionLink>(),
    Class<TControlCanvas>(),
    Class<TCustomControl>(),
    Class<TDockTree>(),
    Class<TDockZone>(),
    Class<TMargins>(),
    Class<TPadding>(),
    Class<TCustomControlAction>(),
    Class<TCustomListControl>(),
    Class<TCustomMultiSelectListControl>(),
    Class<TCustomPanningWindow>(),
    Class<TCustomTransparentControl>(),
    Class<TDragImageList>(),
    Class<TWinControlActionLink>(),
    Class<TBaseDragControlObject>(),
    Class<TDragControlObject>(),
    Class<TDragControlObjectEx>(),
    Class<TDragDockObject>(),
    Class<TDragDockObjectEx>(),
    Class<TDragObject>(),
    Class<TDragObjectEx>(),
    Class<TGraphicControl>(),
    Class<THintWindow>(),
    Class<TImageList>(),
    Class<TMouse>(),
    Class<TSizeConstraints>(),
    Class<TWinControl>(),

    // Control messages and the notifications a window reflects to its control
    TypedConstant("CM_BASE", 0xB000, varWord),
    CM("CM_ACTIVATE", 0),
    CM("CM_DEACTIVATE", 1),
    CM("CM_GOTFOCUS", 2),
    CM("CM_LOSTFOCUS", 3),
    CM("CM_CANCELMODE", 4),
    CM("CM_DIALOGKEY", 5),
    CM("CM_DIALOGCHAR", 6),
    CM("CM_FOCUSCHANGED", 7),
    CM("CM_PARENTFONTCHANGED", 8),
    CM("CM_PARENTCOLORCHANGED", 9),
    CM("CM_HITTEST", 10),
    CM("CM_VISIBLECHANGED", 11),
    CM("CM_ENABLEDCHANGED", 12),
    CM("CM_COLORCHANGED", 13),
    CM("CM_FONTCHANGED", 14),
    CM("CM_CURSORCHANGED", 15),
    CM("CM_CTL3DCHANGED", 16),
    CM("CM_PARENTCTL3DCHANGED", 17),
    CM("CM_TEXTCHANGED", 18),
    CM("CM_MOUSEENTER", 19),
    CM("CM_MOUSELEAVE", 20),
    CM("CM_MENUCHANGED", 21),
    CM("CM_APPKEYDOWN", 22),
    CM("CM_APPSYSCOMMAND", 23),
    CM("CM_BUTTONPRESSED", 24),
    CM("CM_SHOWINGCHANGED", 25),
    CM("CM_ENTER", 26),
    CM("CM_EXIT", 27),
    CM("CM_DESIGNHITTEST", 28),
    CM("CM_ICONCHANGED", 29),
    CM("CM_WANTSPECIALKEY", 30),
    CM("CM_INVOKEHELP", 31),
    CM("CM_WINDOWHOOK", 32),
    CM("CM_RELEASE", 33),
    CM("CM_SHOWHINTCHANGED", 34),
    CM("CM_PARENTSHOWHINTCHANGED", 35),
    CM("CM_SYSCOLORCHANGE", 36),
    CM("CM_WININICHANGE", 37),
    CM("CM_FONTCHANGE", 38),
    CM("CM_TIMECHANGE", 39),
    CM("CM_TABSTOPCHANGED", 40),
    CM("CM_UIACTIVATE", 41),
    CM("CM_UIDEACTIVATE", 42),
    CM("CM_DOCWINDOWACTIVATE", 43),
    CM("CM_CONTROLLISTCHANGE", 44),
    CM("CM_GETDATALINK", 45),
    CM("CM_CHILDKEY", 46),
    CM("CM_DRAG", 47),
    CM("CM_HINTSHOW", 48),
    CM("CM_DIALOGHANDLE", 49),
    CM("CM_ISTOOLCONTROL", 50),
    CM("CM_RECREATEWND", 51),
    CM("CM_INVALIDATE", 52),
    CM("CM_SYSFONTCHANGED", 53),
    CM("CM_CONTROLCHANGE", 54),
    CM("CM_CHANGED", 55),
    CM("CM_DOCKCLIENT", 56),
    CM("CM_UNDOCKCLIENT", 57),
    CM("CM_FLOAT", 58),
    CM("CM_BORDERCHANGED", 59),
    CM("CM_BIDIMODECHANGED", 60),
    CM("CM_PARENTBIDIMODECHANGED", 61),
    CM("CM_ALLCHILDRENFLIPPED", 62),
    CM("CM_ACTIONUPDATE", 63),
    CM("CM_ACTIONEXECUTE", 64),
    CM("CM_HINTSHOWPAUSE", 65),
    CM("CM_DOCKNOTIFICATION", 66),
    CM("CM_MOUSEWHEEL", 67),
    CM("CM_ISSHORTCUT", 68),
    CM("CM_INVALIDATEDOCKHOST", 70),
    CM("CM_SETACTIVECONTROL", 71),
    CM("CM_POPUPHWNDDESTROY", 72),
    CM("CM_CREATEPOPUP", 73),
    CM("CM_DESTROYHANDLE", 74),
    CM("CM_MOUSEACTIVATE", 75),
    CM("CM_CONTROLLISTCHANGING", 76),
    CM("CM_BUFFEREDPRINTCLIENT", 77),
    CM("CM_UNTHEMECONTROL", 78),
    TypedConstant("CN_BASE", 0xBC00, varWord),
    TypedConstant("CN_CHARTOITEM", 48175, varWord),
    TypedConstant("CN_COMMAND", 48401, varWord),
    TypedConstant("CN_COMPAREITEM", 48185, varWord),
    TypedConstant("CN_CTLCOLORBTN", 48437, varWord),
    TypedConstant("CN_CTLCOLORDLG", 48438, varWord),
    TypedConstant("CN_CTLCOLOREDIT", 48435, varWord),
    TypedConstant("CN_CTLCOLORLISTBOX", 48436, varWord),
    TypedConstant("CN_CTLCOLORMSGBOX", 48434, varWord),
    TypedConstant("CN_CTLCOLORSCROLLBAR", 48439, varWord),
    TypedConstant("CN_CTLCOLORSTATIC", 48440, varWord),
    TypedConstant("CN_DELETEITEM", 48173, varWord),
    TypedConstant("CN_DRAWITEM", 48171, varWord),
    TypedConstant("CN_HSCROLL", 48404, varWord),
    TypedConstant("CN_MEASUREITEM", 48172, varWord),
    TypedConstant("CN_PARENTNOTIFY", 48656, varWord),
    TypedConstant("CN_VKEYTOITEM", 48174, varWord),
    TypedConstant("CN_VSCROLL", 48405, varWord),
    TypedConstant("CN_KEYDOWN", 48384, varWord),
    TypedConstant("CN_KEYUP", 48385, varWord),
    TypedConstant("CN_CHAR", 48386, varWord),
    TypedConstant("CN_SYSKEYDOWN", 48388, varWord),
    TypedConstant("CN_SYSCHAR", 48390, varWord),
    TypedConstant("CN_NOTIFY", 48206, varWord),
    // Modal results and cursors
    TypedConstant("mrNone", 0, varByte),
    TypedConstant("mrOk", 1, varByte),
    TypedConstant("mrCancel", 2, varByte),
    TypedConstant("mrAbort", 3, varByte),
    TypedConstant("mrRetry", 4, varByte),
    TypedConstant("mrIgnore", 5, varByte),
    TypedConstant("mrYes", 6, varByte),
    TypedConstant("mrNo", 7, varByte),
    TypedConstant("mrAll", 8, varByte),
    TypedConstant("mrNoToAll", 9, varByte),
    TypedConstant("mrYesToAll", 10, varByte),
    TypedConstant("crDefault", 0, varSmallint),
    TypedConstant("crNone", -1, varSmallint),
    TypedConstant("crArrow", -2, varSmallint),
    TypedConstant("crCross", -3, varSmallint),
    TypedConstant("crIBeam", -4, varSmallint),
    TypedConstant("crSize", -22, varSmallint),
    TypedConstant("crSizeNESW", -6, varSmallint),
    TypedConstant("crSizeNS", -7, varSmallint),
    TypedConstant("crSizeNWSE", -8, varSmallint),
    TypedConstant("crSizeWE", -9, varSmallint),
    TypedConstant("crUpArrow", -10, varSmallint),
    TypedConstant("crHourGlass", -11, varSmallint),
    TypedConstant("crDrag", -12, varSmallint),
    TypedConstant("crNoDrop", -13, varSmallint),
    TypedConstant("crHSplit", -14, varSmallint),
    TypedConstant("crVSplit", -15, varSmallint),
    TypedConstant("crMultiDrag", -16, varSmallint),
    TypedConstant("crSQLWait", -17, varSmallint),
    TypedConstant("crNo", -18, varSmallint),
    TypedConstant("crAppStart", -19, varSmallint),
    TypedConstant("crHelp", -20, varSmallint),
    TypedConstant("crHandPoint", -21, varSmallint),
    TypedConstant("crSizeAll", -22, varSmallint),
    // Enumeration values and set elements: their ordinals
    TypedConstant("dmDragEnter", 0, varByte),
    TypedConstant("dmDragLeave", 1, varByte),
    TypedConstant("dmDragMove", 2, varByte),
    TypedConstant("dmDragDrop", 3, varByte),
    TypedConstant("dmDragCancel", 4, varByte),
    TypedConstant("dmFindTarget", 5, varByte),
    TypedConstant("alNone", 0, varByte),
    TypedConstant("alTop", 1, varByte),
    TypedConstant("alBottom", 2, varByte),
    TypedConstant("alLeft", 3, varByte),
    TypedConstant("alRight", 4, varByte),
    TypedConstant("alClient", 5, varByte),
    TypedConstant("alCustom", 6, varByte),
    TypedConstant("csLButtonDown", 0, varByte),
    TypedConstant("csClicked", 1, varByte),
    TypedConstant("csPalette", 2, varByte),
    TypedConstant("csReadingState", 3, varByte),
    TypedConstant("csAlignmentNeeded", 4, varByte),
    TypedConstant("csFocusing", 5, varByte),
    TypedConstant("csCreating", 6, varByte),
    TypedConstant("csPaintCopy", 7, varByte),
    TypedConstant("csCustomPaint", 8, varByte),
    TypedConstant("csDestroyingHandle", 9, varByte),
    TypedConstant("csDocking", 10, varByte),
    TypedConstant("csDesignerHide", 11, varByte),
    TypedConstant("csPanning", 12, varByte),
    TypedConstant("csRecreating", 13, varByte),
    TypedConstant("csAligning", 14, varByte),
    TypedConstant("csAcceptsControls", 0, varByte),
    TypedConstant("csCaptureMouse", 1, varByte),
    TypedConstant("csDesignInteractive", 2, varByte),
    TypedConstant("csClickEvents", 3, varByte),
    TypedConstant("csFramed", 4, varByte),
    TypedConstant("csSetCaption", 5, varByte),
    TypedConstant("csOpaque", 6, varByte),
    TypedConstant("csDoubleClicks", 7, varByte),
    TypedConstant("csFixedWidth", 8, varByte),
    TypedConstant("csFixedHeight", 9, varByte),
    TypedConstant("csNoDesignVisible", 10, varByte),
    TypedConstant("csReplicatable", 11, varByte),
    TypedConstant("csNoStdEvents", 12, varByte),
    TypedConstant("csDisplayDragImage", 13, varByte),
    TypedConstant("csReflector", 14, varByte),
    TypedConstant("csActionClient", 15, varByte),
    TypedConstant("csMenuEvents", 16, varByte),
    TypedConstant("csNeedsBorderPaint", 17, varByte),
    TypedConstant("csParentBackground", 18, varByte),
    TypedConstant("csPannable", 19, varByte),
    TypedConstant("csAlignWithMargins", 20, varByte),
    TypedConstant("mbLeft", 0, varByte),
    TypedConstant("mbRight", 1, varByte),
    TypedConstant("mbMiddle", 2, varByte),
    TypedConstant("maDefault", 0, varByte),
    TypedConstant("maActivate", 1, varByte),
    TypedConstant("maActivateAndEat", 2, varByte),
    TypedConstant("maNoActivate", 3, varByte),
    TypedConstant("maNoActivateAndEat", 4, varByte),
    TypedConstant("dmManual", 0, varByte),
    TypedConstant("dmAutomatic", 1, varByte),
    TypedConstant("dsDragEnter", 0, varByte),
    TypedConstant("dsDragLeave", 1, varByte),
    TypedConstant("dsDragMove", 2, varByte),
    TypedConstant("dkDrag", 0, varByte),
    TypedConstant("dkDock", 1, varByte),
    TypedConstant("sfLeft", 0, varByte),
    TypedConstant("sfTop", 1, varByte),
    TypedConstant("sfWidth", 2, varByte),
    TypedConstant("sfHeight", 3, varByte),
    TypedConstant("sfFont", 4, varByte),
    TypedConstant("sfDesignSize", 5, varByte),
    TypedConstant("akLeft", 0, varByte),
    TypedConstant("akTop", 1, varByte),
    TypedConstant("akRight", 2, varByte),
    TypedConstant("akBottom", 3, varByte),
    TypedConstant("doNoOrient", 0, varByte),
    TypedConstant("doHorizontal", 1, varByte),
    TypedConstant("doVertical", 2, varByte),
    TypedConstant("imDisable", 0, varByte),
    TypedConstant("imClose", 1, varByte),
    TypedConstant("imOpen", 2, varByte),
    TypedConstant("imDontCare", 3, varByte),
    TypedConstant("imSAlpha", 4, varByte),
    TypedConstant("imAlpha", 5, varByte),
    TypedConstant("imHira", 6, varByte),
    TypedConstant("imSKata", 7, varByte),
    TypedConstant("imKata", 8, varByte),
    TypedConstant("imChinese", 9, varByte),
    TypedConstant("imSHanguel", 10, varByte),
    TypedConstant("imHanguel", 11, varByte),
    TypedConstant("bvNone", 0, varByte),
    TypedConstant("bvLowered", 1, varByte),
    TypedConstant("bvRaised", 2, varByte),
    TypedConstant("bvSpace", 3, varByte),
    TypedConstant("beLeft", 0, varByte),
    TypedConstant("beTop", 1, varByte),
    TypedConstant("beRight", 2, varByte),
    TypedConstant("beBottom", 3, varByte),
    TypedConstant("bkNone", 0, varByte),
    TypedConstant("bkTile", 1, varByte),
    TypedConstant("bkSoft", 2, varByte),
    TypedConstant("bkFlat", 3, varByte),
    TypedConstant("CTL3D_ALL", 0xFFFF, varWord),

    // TControl
    Property<TControl, &TControl::Enabled, &TControl::SetEnabled>("Enabled", "Boolean"),
    Property<TControl, &TControl::Action, &TControl::SetAction>("Action", "TBasicAction"),
    Property<TControl, &TControl::Align, &TControl::SetAlign>("Align", "TAlign"),
    Property<TControl, +[](TControl* C) { return Integer(C->Anchors().ToInteger()); },
             +[](TControl* C, const Variant& V) { C->SetAnchors(TAnchors::FromInteger(SetBits(V) & 0xFF)); }>(
        "Anchors", "TAnchors"),
    Property<TControl, +[](TControl* C) { return Integer(C->BiDiMode()); },
             +[](TControl* C, Integer V) { C->SetBiDiMode(BiDiModeArg(V)); }>("BiDiMode", "TBiDiMode"),
    Property<TControl, +[](TControl* C) { return NewRecord<WRect>(C->BoundsRect()); },
             +[](TControl* C, const Variant& V) {
               // The getter hands out a new record each time. Changing one field of what it
               // returned therefore does not move the control; a script has to assign the whole
               // rectangle back. A value that is no rectangle is ignored.
               if (const TRect* R = RecordArg<TRect>(V)) C->SetBoundsRect(*R);
             }>("BoundsRect", "TRect"),
    Property<TControl, &TControl::ClientHeight, &TControl::SetClientHeight>("ClientHeight", "Integer"),
    Property<TControl, +[](TControl* C) { return NewRecord<WPoint>(C->ClientOrigin()); }>("ClientOrigin", "TPoint"),
    Property<TControl, +[](TControl* C) { return NewRecord<WRect>(C->ClientRect()); }>("ClientRect", "TRect"),
    Property<TControl, &TControl::ClientWidth, &TControl::SetClientWidth>("ClientWidth", "Integer"),
    Property<TControl, &TControl::Constraints, &TControl::SetConstraints>("Constraints", "TSizeConstraints"),
    Property<TControl, +[](TControl* C) { return Integer(C->ControlState().ToInteger()); },
             +[](TControl* C, const Variant& V) {
               // The mask keeps the lower 16 bits. The states published above have the ordinals 0
               // to 14, so all of them fit, while higher bits a script might pass are dropped
               // before the set is built.
               C->SetControlState(TControlState::FromInteger(SetBits(V) & 0xFFFF));
             }>("ControlState", "TControlState"),
    Property<TControl, +[](TControl* C) { return Integer(C->ControlStyle().ToInteger()); },
             +[](TControl* C, const Variant& V) { C->SetControlStyle(TControlStyle::FromInteger(SetBits(V))); }>(
        "ControlStyle", "TControlStyle"),
    Property<TControl, +[](TControl* C) { return ExplicitBounds(C).Left; }>("ExplicitLeft", "Integer"),
    Property<TControl, +[](TControl* C) { return ExplicitBounds(C).Top; }>("ExplicitTop", "Integer"),
    Property<TControl, +[](TControl* C) { return ExplicitBounds(C).Width(); }>("ExplicitWidth", "Integer"),
    Property<TControl, +[](TControl* C) { return ExplicitBounds(C).Height(); }>("ExplicitHeight", "Integer"),
    Property<TControl, &TControl::DockOrientation, &TControl::SetDockOrientation>("DockOrientation",
                                                                                  "TDockOrientation"),
    Property<TControl, &TControl::Floating>("Floating", "Boolean"),
    Property<TControl, &TControl::HostDockSite, &TControl::SetHostDockSite>("HostDockSite", "TWinControl"),
    Property<TControl, &TControl::LRDockWidth, &TControl::SetLRDockWidth>("LRDockWidth", "Integer"),
    Property<TControl, &TControl::Parent, &SetParentOf>("Parent", "TWinControl"),
    Property<TControl, &TControl::TBDockHeight, &TControl::SetTBDockHeight>("TBDockHeight", "Integer"),
    Property<TControl, &TControl::UndockHeight, &TControl::SetUndockHeight>("UndockHeight", "Integer"),
    Property<TControl, &TControl::UndockWidth, &TControl::SetUndockWidth>("UndockWidth", "Integer"),
    Property<TControl, &TControl::ShowHint, &TControl::SetShowHint>("ShowHint", "Boolean"),
    Property<TControl, &TControl::Visible, &TControl::SetVisible>("Visible", "Boolean"),
    // TControlCanvas
    Property<TControlCanvas, &TControlCanvas::Control, &TControlCanvas::SetControl>("Control", "TControl"),
    // TCustomControlAction
    Property<TCustomControlAction, &TCustomControlAction::DropdownMenu, &TCustomControlAction::SetDropdownMenu>(
        "DropdownMenu", "TPopupMenu"),
    Property<TCustomControlAction, &TCustomControlAction::EnableDropdown, &TCustomControlAction::SetEnableDropdown>(
        "EnableDropdown", "Boolean"),
    Property<TCustomControlAction, &TCustomControlAction::PopupMenu, &TCustomControlAction::SetPopupMenu>("PopupMenu",
                                                                                                          "TPopupMenu"),
    // TCustomListControl, TCustomMultiSelectListControl, TCustomTransparentControl
    Property<TCustomListControl, &TCustomListControl::GetItemIndex, &TCustomListControl::SetItemIndex>("ItemIndex",
                                                                                                       "Integer"),
    Property<TCustomMultiSelectListControl, &TCustomMultiSelectListControl::MultiSelect,
             &TCustomMultiSelectListControl::SetMultiSelect>("MultiSelect", "Boolean"),
    Property<TCustomMultiSelectListControl, &TCustomMultiSelectListControl::GetSelCount>("SelCount", "Integer"),
    Property<TCustomTransparentControl, &TCustomTransparentControl::InterceptMouse,
             &TCustomTransparentControl::SetInterceptMouse>("InterceptMouse", "Boolean"),
    // TBaseDragControlObject
    Property<TBaseDragControlObject, +[](TBaseDragControlObject* D) { return D->Control; },
             +[](TBaseDragControlObject* D, TControl* C) { D->Control = C; }>("Control", "TControl"),
    // TDragDockObject
    Property<TDragDockObject, +[](TDragDockObject* D) { return NewRecord<WRect>(D->DockRect); },
             +[](TDragDockObject* D, const Variant& V) {
               // Copies the four sides into the drag object. The record the script assigned stays
               // separate, so later changes to it have no effect on the drag.
               if (const TRect* R = RecordArg<TRect>(V)) D->DockRect = *R;
             }>("DockRect", "TRect"),
    Property<TDragDockObject, +[](TDragDockObject* D) { return D->DropAlign; }>("DropAlign", "TAlign"),
    Property<TDragDockObject, +[](TDragDockObject* D) { return D->DropOnControl; }>("DropOnControl", "TControl"),
    Property<TDragDockObject, +[](TDragDockObject* D) { return NewRecord<WRect>(D->EraseDockRect); },
             +[](TDragDockObject* D, const Variant& V) {
               // The rectangle to erase is kept apart from DockRect, so setting one leaves the
               // other as it is.
               if (const TRect* R = RecordArg<TRect>(V)) D->EraseDockRect = *R;
             }>("EraseDockRect", "TRect"),
    Property<TDragDockObject, +[](TDragDockObject* D) { return D->Floating; },
             +[](TDragDockObject* D, bool V) { D->Floating = V; }>("Floating", "Boolean"),
    Property<TDragDockObject, &TDragDockObject::FrameWidth>("FrameWidth", "Integer"),
    Property<TDragDockObject, &TDragDockObject::Brush, &TDragDockObject::SetBrush>("Brush", "TBrush"),
    Property<TDragDockObject, &TDragDockObject::EraseWhenMoving>("EraseWhenMoving", "Boolean"),
    // TDragObject
    Property<TDragObject, +[](TDragObject* D) { return NewRecord<WPoint>(D->DragPos); },
             +[](TDragObject* D, const Variant& V) {
               // Only the stored position changes; the mouse pointer itself is not moved by this,
               // unlike with CursorPos of the mouse.
               if (const TPoint* P = RecordArg<TPoint>(V)) D->DragPos = *P;
             }>("DragPos", "TPoint"),
    Property<TDragObject, +[](TDragObject* D) { return D->Dropped; }>("Dropped", "Boolean"),
    Property<TDragObject, +[](TDragObject* D) { return D->AlwaysShowDragImages; },
             +[](TDragObject* D, bool V) { D->AlwaysShowDragImages = V; }>("AlwaysShowDragImages", "Boolean"),
    Property<TDragObject, +[](TDragObject* D) { return D->Cancelling; },
             +[](TDragObject* D, bool V) { D->Cancelling = V; }>("Cancelling", "Boolean"),
    Property<TDragObject, +[](TDragObject* D) { return Integer(D->DragHandle); },
             +[](TDragObject* D, Integer V) { D->DragHandle = HWND(Cardinal(V)); }>("DragHandle", "HWND"),
    Property<TDragObject, +[](TDragObject* D) { return NewRecord<WPoint>(D->DragTargetPos); },
             +[](TDragObject* D, const Variant& V) {
               // Stored beside DragPos as a value of its own. Anything but a point leaves it
               // unchanged.
               if (const TPoint* P = RecordArg<TPoint>(V)) D->DragTargetPos = *P;
             }>("DragTargetPos", "TPoint"),
    // The target is a control: the drag reaches it, so nothing else is taken for one.
    Property<TDragObject,
             +[](TDragObject* D) {
               // The property is declared as a Pointer, so the control goes out through the
               // pointer conversion and not as an object value. Without a target this is the nil
               // pointer.
               Variant V;
               PointerToVariant(D->DragTarget, V);
               return V;
             },
             +[](TDragObject* D, const Variant& V) {
               // Gives the object behind the value, or nil when the value holds none. The two
               // checks below need both this and the cast, to tell a wrong object from no object
               // at all.
               TObject* O = ScriptVariantToObject(DerefVariant(V));
               // Gives nil for an object of another class as well as for no object, so C alone
               // cannot decide whether the value is acceptable.
               auto* C = dynamic_cast<TControl*>(O);
               // An object was given but it is not a control. Storing it would let the drag call
               // control methods on something else, so the script gets an error naming the class.
               if (O && !C)
                 throw EScriptError("The drag target must be a control, not %s", {AnsiString(O->ClassName())});
               // Any other value is refused by the pointer conversion, or is a pointer no control has.
               if (!O && VariantToPointer(DerefVariant(V))) throw EScriptError("The drag target must be a control");
               // Reached with a control, or with nil, which clears the target. In every other case
               // an error has left the old target in place.
               D->DragTarget = C;
             }>("DragTarget", "Pointer"),
    Property<TDragObject, +[](TDragObject* D) { return D->MouseDeltaX; }>("MouseDeltaX", "Double"),
    Property<TDragObject, +[](TDragObject* D) { return D->MouseDeltaY; }>("MouseDeltaY", "Double"),
    Property<TDragObject, +[](TDragObject* D) { return D->RightClickCancels; },
             +[](TDragObject* D, bool V) { D->RightClickCancels = V; }>("RightClickCancels", "Boolean"),
    // THintWindow
    Property<THintWindow, +[](THintWindow* H) { return Integer(H->BiDiMode()); },
             +[](THintWindow* H, Integer V) { H->SetBiDiMode(BiDiModeArg(V)); }>("BiDiMode", "TBiDiMode"),
    Property<THintWindow, &THintWindow::Caption, &THintWindow::SetCaption>("Caption", "TCaption"),
    Property<THintWindow, +[](THintWindow* H) { return Integer(H->Color()); },
             +[](THintWindow* H, Integer V) { H->SetColor(TColor(V)); }>("Color", "TColor"),
    Property<THintWindow, &THintWindow::Canvas>("Canvas", "TCanvas"),
    Property<THintWindow, &THintWindow::Font, &THintWindow::SetFont>("Font", "TFont"),
    // TMouse
    Property<TMouse, +[](TMouse* M) { return Integer(M->Capture()); },
             +[](TMouse* M, Integer V) { M->SetCapture(HWND(Cardinal(V))); }>("Capture", "HWND"),
    Property<TMouse, +[](TMouse* M) { return NewRecord<WPoint>(M->CursorPos()); },
             +[](TMouse* M, const Variant& V) {
               // Moves the real pointer on the screen. Since the getter answers with a new record,
               // setting X of CursorPos alone does nothing; the whole point has to be assigned.
               if (const TPoint* P = RecordArg<TPoint>(V)) M->SetCursorPos(*P);
             }>("CursorPos", "TPoint"),
    Property<TMouse, &TMouse::DragImmediate, &TMouse::SetDragImmediate>("DragImmediate", "Boolean"),
    Property<TMouse, &TMouse::DragThreshold, &TMouse::SetDragThreshold>("DragThreshold", "Integer"),
    Property<TMouse, &TMouse::MousePresent>("MousePresent", "Boolean"),
    Property<TMouse, +[](TMouse*) { return DragActive(); }>("IsDragging", "Boolean"),
    Property<TMouse, &TMouse::IsPanning>("IsPanning", "Boolean"),
    Property<TMouse, &TMouse::PanningWindow, &TMouse::SetPanningWindow>("PanningWindow", "TCustomPanningWindow"),
    Property<TMouse, +[](TMouse* M) { return Integer(M->RegWheelMessage()); }>("RegWheelMessage", "UINT"),
    Property<TMouse, &TMouse::WheelPresent>("WheelPresent", "Boolean"),
    Property<TMouse, &TMouse::WheelScrollLines>("WheelScrollLines", "Integer"),
    // TWinControl
    Property<TWinControl, &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered>("DoubleBuffered", "Boolean"),
    Property<TWinControl, &TWinControl::AlignDisabled>("AlignDisabled", "Boolean"),
    Property<TWinControl, &TWinControl::MouseInClient>("MouseInClient", "Boolean"),
    Property<TWinControl, &TWinControl::Brush>("Brush", "TBrush"),
    Property<TWinControl, &ControlAt>("Controls", "TControl"),
    Property<TWinControl, &TWinControl::ControlCount>("ControlCount", "Integer"),
    Property<TWinControl, +[](TWinControl* W) { return Integer(W->Handle()); }>("Handle", "HWND"),
    Property<TWinControl, +[](TWinControl* W) { return Integer(W->ParentWindow()); },
             +[](TWinControl* W, Integer V) { W->SetParentWindow(HWND(Cardinal(V))); }>("ParentWindow", "HWND"),
    Property<TWinControl, &TWinControl::Showing>("Showing", "Boolean"),
    Property<TWinControl, +[](TWinControl* W) { return Integer(W->TabOrder()); },
             +[](TWinControl* W, Integer V) { W->SetTabOrder(TTabOrder(V)); }>("TabOrder", "TTabOrder"),
    Property<TWinControl, &TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop", "Boolean"),
    Property<TWinControl, &TWinControl::DockClientCount>("DockClientCount", "Integer"),
    Property<TWinControl, &TWinControl::DockClients>("DockClients", "TControl"),
    Property<TWinControl, &TWinControl::DockSite, &TWinControl::SetDockSite>("DockSite", "Boolean"),
    Property<TWinControl, +[](TWinControl* W) { return InterfaceValue(W->DockManager()); },
             +[](TWinControl* W, const Variant& V) { W->SetDockManager(DockManagerArg(V).Get()); }>("DockManager",
                                                                                                    "IDockManager"),
    Property<TWinControl, &TWinControl::VisibleDockClientCount>("VisibleDockClientCount", "Integer"),
    Property<TWinControl, &TWinControl::Padding, &TWinControl::SetPadding>("Padding", "TPadding"),
    Property<TWinControl, &TWinControl::UseDockManager, &TWinControl::SetUseDockManager>("UseDockManager", "Boolean"),
    // TMargins: the control's bounds with its margins
    Property<TMargins, &TMargins::ControlLeft>("ControlLeft", "Integer"),
    Property<TMargins, &TMargins::ControlTop>("ControlTop", "Integer"),
    Property<TMargins, &TMargins::ControlWidth>("ControlWidth", "Integer"),
    Property<TMargins, &TMargins::ControlHeight>("ControlHeight", "Integer"),
    Property<TMargins, &TMargins::ExplicitLeft>("ExplicitLeft", "Integer"),
    Property<TMargins, &TMargins::ExplicitTop>("ExplicitTop", "Integer"),
    Property<TMargins, &TMargins::ExplicitWidth>("ExplicitWidth", "Integer"),
    Property<TMargins, &TMargins::ExplicitHeight>("ExplicitHeight", "Integer"),
    // TDragImageList
    Property<TDragImageList, +[](TDragImageList* L) { return Integer(L->DragCursor()); },
             +[](TDragImageList* L, Integer V) { L->SetDragCursor(TCursor(V)); }>("DragCursor", "TCursor"),
    Property<TDragImageList, +[](TDragImageList* L) { return NewRecord<WPoint>(L->DragHotspot()); },
             +[](TDragImageList* L, const Variant& V) {
               // The image list takes the whole point. To change one coordinate, a script reads
               // the hotspot, changes the field and assigns the record again.
               if (const TPoint* P = RecordArg<TPoint>(V)) L->SetDragHotspot(*P);
             }>("DragHotspot", "TPoint"),
    Property<TDragImageList, &TDragImageList::Dragging>("Dragging", "Boolean"),
    // TDockZone
    Property<TDockZone, &TDockZone::ChildCount>("ChildCount", "Integer"),
    Property<TDockZone, &TDockZone::ChildControl>("ChildControl", "TControl"),
    Property<TDockZone, &TDockZone::LimitBegin>("LimitBegin", "Integer"),
    Property<TDockZone, &TDockZone::LimitSize>("LimitSize", "Integer"),
    Property<TDockZone, &TDockZone::Visible>("Visible", "Boolean"),
    Property<TDockZone, &TDockZone::VisibleChildCount>("VisibleChildCount", "Integer"),
    Property<TDockZone, &TDockZone::ZoneLimit, &TDockZone::SetZoneLimit>("ZoneLimit", "Integer"),

    // Variables
    Variable<+[] { return Mouse; }, &SetMouse>("Mouse"),
    // The control whose window is being made belongs to the library: scripts read it only.
    Variable<+[] { return CreationControl; }>("CreationControl"),
    Variable<+[] { return NewStyleControls; }, +[](bool V) { NewStyleControls = V; }>("NewStyleControls"),
};

}  // namespace

// The way into this unit for the rest of the program. Everything else here is local to the file,
// apart from the small interface conversions in bind and the finalizer below.
const bind::TUnit& Controls_2007() {
  // Made on the first call and kept until the program ends, so the reference returned stays valid
  // and every caller gets the same unit. It is built from cEntries, which is static as well.
  static const bind::TUnit Unit{"Controls_2007", cEntries};
  return Unit;
}

// Has to run while windows can still be released and the library's mouse still exists. It undoes
// the two things scripts can leave behind here: device contexts and a replaced mouse.
void Finalize_Controls_2007() {
  // Called without a window, so all contexts still in the list are given back and the list is
  // empty afterwards.
  ReleaseScriptDCs();
  // The saved pointer is nil if no script ever set the mouse, and then Mouse is still the
  // library's own. Otherwise it is put back, so the library does not go on with a script's object.
  // If that object is freed later, MouseFreed finds that it is not the current mouse and changes
  // nothing.
  if (gLibraryMouse) Mouse = gLibraryMouse;
}

}  // namespace qw
