// The common-controls unit for scripts: tree views and their nodes, list views and their items,
// page and tab controls, tool bars, track bars, progress bars, status bars, up-down buttons,
// header sections and rich edits, with the unit's records, routines and constants.
#include "base/Exceptions.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/ControlRecords.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/Animate.h"
#include "ui/Calendars.h"
#include "ui/ComboBoxEx.h"
#include "ui/CoolBar.h"
#include "ui/HotKey.h"
#include "ui/PageScroller.h"
#include "ui/Enumerators.h"
#include "ui/RichEditConversion.h"
#include "ui/ToolBarDock.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// ---- Records

struct TConversionFormat {
  // A null class means no converter is set. The field stays out of the list of published fields
  // below, where Extension is the one name given, so scripts that hold this record through its
  // wrapper do not see it by name.
  TClass ConversionClass = nullptr;
  // This is the one field of the record that its wrapper publishes. As a string object it manages
  // its own storage, so copying the record copies the text with it and needs no extra step.
  AnsiString Extension;
  // An untyped link, null until set. It is a raw pointer that the record neither follows nor
  // frees, and it is not published to scripts, so whoever fills it keeps charge of what it points
  // at.
  void* Next = nullptr;
};
// Pairs a node with an index as one value. The record holds a plain pointer and does not own the
// node, so freeing the node elsewhere leaves the pointer behind; code that keeps such a record
// must refresh or clear it when the tree changes.
struct TNodeCache {
  // Null by default, which together with the zero index below makes a fresh record say that
  // nothing is cached. It is published, so a script can both read it and set it by this name.
  TTreeNode* CacheNode = nullptr;
  // Zero is also a valid index, so the index alone cannot tell an empty cache from one that holds
  // the first position; test CacheNode for null first.
  Integer CacheIndex = 0;
};
/// The fixed part of a tree node as tree streams hold it.
struct TNodeDataInfo {
  // The four indexes are declared in one statement but each has its own initializer, so none is
  // left undefined. Their names are repeated in QW_NODE_FIELDS, which publishes them for this
  // record and for TNodeInfo alike, so a rename must be made in both structs and in that macro.
  Integer ImageIndex = 0, SelectedIndex = 0, StateIndex = 0, OverlayIndex = 0;
  // Raw pointer-sized data, neither owned nor freed here. QW_NODE_FIELDS leaves it out, so scripts
  // get the indexes and the count of this record but not the pointer.
  Pointer Data = nullptr;
  // This field is part of the shared list in QW_NODE_FIELDS and must therefore exist under the
  // same name, with a type scripts can use, in both node records.
  Integer Count = 0;
  // One byte, so the length it can tell runs from 0 to 255; assigning 256 would wrap to 0. It is
  // published separately from the shared node fields because TNodeInfo has no such member.
  Byte TextLen = 0;
};
// Carries the same leading fields as TNodeDataInfo but holds the text itself in place of its
// length. The common names let one macro publish both records; the text buffer is left out of what
// scripts see.
struct TNodeInfo {
  // The order and the names match the first line of TNodeDataInfo. All four start at zero, so a
  // record that a script has just made reads as index 0 in each of them, not as -1.
  Integer ImageIndex = 0, SelectedIndex = 0, StateIndex = 0, OverlayIndex = 0;
  // As in TNodeDataInfo, the pointer is kept for native code and is not among the published
  // fields. Copying the record copies the address, not the thing it points at.
  Pointer Data = nullptr;
  // Published through QW_NODE_FIELDS along with the four indexes. It is a plain number that
  // nothing in the record keeps in step with a real tree.
  Integer Count = 0;
  // A fixed buffer inside the record, filled with zeros at the start, so it reads as an empty
  // string. It has room for 255 characters and an ending zero, for example a text of 255 bytes
  // fills places 0 to 254 and leaves place 255 for the zero. It is not published to scripts.
  char Text[256] = {};
};
// Groups a converter with the stream it works on, so that the two can travel as one value. Both
// are borrowed pointers: the struct has no destructor, and letting a record go frees neither
// object.
struct TRichEditStreamInfo {
  // Null until set, and published, so a script can put its own converter here. The converter must
  // outlive the use of the record, since the record does not keep it alive by itself.
  TConversion* Converter = nullptr;
  // Null until set and published next to Converter. The adapters for TConversion further down
  // accept a null stream and answer 0 for it, but code that reads this field directly has to make
  // that test itself.
  TStream* Stream = nullptr;
};

// Declares the script-side class for a plain struct: the typed template supplies the storage,
// while QW_CLASS records the class name and TDCRecordWrapper as its ancestor. The name is pasted
// with ##, so Name must be a single identifier; TNodeCache, for instance, gives TNodeCacheWrapper.
// A qualified or templated name would not paste into a valid class name.
#define QW_WRAPPER(Name)                                \
  class Name##Wrapper : public TRecordWrapperOf<Name> { \
    QW_CLASS(Name##Wrapper, TDCRecordWrapper)           \
  };
// The wrappers must be declared before the QW_PUBLISHED lists that name them and before the
// RecordType entries of the table. TSystemTime gets a wrapper too, because MsgSetDateTime takes
// one as its argument, though it has no RecordType entry in this table. A new record needs all the
// steps: the struct, its wrapper, its published fields and, if scripts are to name the type, an
// entry.
QW_WRAPPER(TConversionFormat)
QW_WRAPPER(TNodeCache)
QW_WRAPPER(TNodeDataInfo)
QW_WRAPPER(TNodeInfo)
QW_WRAPPER(TRichEditStreamInfo)
QW_WRAPPER(TSystemTime)

QW_PUBLISHED(TConversionFormatWrapper, "ComCtrls", QW_FIELD(TConversionFormatWrapper, Extension))
QW_PUBLISHED(TNodeCacheWrapper, "ComCtrls", QW_FIELD(TNodeCacheWrapper, CacheNode),
             QW_FIELD(TNodeCacheWrapper, CacheIndex))
#define QW_NODE_FIELDS(W)                                                                                  \
  QW_FIELD(W, ImageIndex), QW_FIELD(W, SelectedIndex), QW_FIELD(W, StateIndex), QW_FIELD(W, OverlayIndex), \
      QW_FIELD(W, Count)
QW_PUBLISHED(TNodeDataInfoWrapper, "ComCtrls", QW_NODE_FIELDS(TNodeDataInfoWrapper),
             QW_FIELD(TNodeDataInfoWrapper, TextLen))
QW_PUBLISHED(TNodeInfoWrapper, "ComCtrls", QW_NODE_FIELDS(TNodeInfoWrapper))
QW_PUBLISHED(TSystemTimeWrapper, "ComCtrls", QW_FIELD(TSystemTimeWrapper, wYear), QW_FIELD(TSystemTimeWrapper, wMonth),
             QW_FIELD(TSystemTimeWrapper, wDayOfWeek), QW_FIELD(TSystemTimeWrapper, wDay),
             QW_FIELD(TSystemTimeWrapper, wHour), QW_FIELD(TSystemTimeWrapper, wMinute),
             QW_FIELD(TSystemTimeWrapper, wSecond), QW_FIELD(TSystemTimeWrapper, wMilliseconds))
QW_PUBLISHED(TRichEditStreamInfoWrapper, "ComCtrls", QW_FIELD(TRichEditStreamInfoWrapper, Converter),
             QW_FIELD(TRichEditStreamInfoWrapper, Stream))

// ---- Adapters

/// The protected members of the library's controls that scripts reach (a descendant's override
/// runs, as they are virtual).
struct TToolBarAccess : TToolBar {
  using TToolBar::CheckMenuDropdown;
  using TToolBar::ClickButton;
};
// Like the other access structs, this one is never created as an object. It exists so that its
// member can be named: the using declaration makes the protected method public here, while the
// pointer to it keeps the type of the class that declares it, so it can be applied to an ordinary
// list view without a cast.
struct TListViewAccess : TCustomListView {
  using TCustomListView::FinishEdit;
};
// The tree view's counterpart, needed by the Edit entry of TCustomTreeView. Scripts have no native
// item record to hand over, so that entry goes straight to FinishEdit with true instead of
// decoding its argument.
struct TTreeViewAccess : TCustomTreeView {
  using TCustomTreeView::FinishEdit;
};
// Serves the UpdateActivePage entry. Because the call goes through a pointer to a virtual member,
// it lands in the override of the real object, just as a normal call on the page control would.
struct TPageControlAccess : TPageControl {
  using TPageControl::UpdateActivePage;
};
// Derives from TStatusBar although its entries are declared on TCustomStatusBar. That works
// because naming an inherited member through a descendant still gives a pointer typed for the
// class that declares it, so the members must stay declared in TCustomStatusBar or above; moving
// one down to TStatusBar would stop those entries from compiling.
struct TStatusBarAccess : TStatusBar {
  using TStatusBar::CreatePanels;
  using TStatusBar::DoHint;
  using TStatusBar::DrawPanel;
};
// Lets the Changed entry of the track bar reach a protected method. Adding another protected
// member for scripts takes a using line here and an entry in the table that applies it with the
// pointer-to-member form.
struct TTrackBarAccess : TTrackBar {
  using TTrackBar::Changed;
};
// Opens the two notifications of a sheet for the DoHide and DoShow entries. Calling them from a
// script runs those methods alone; the entries do not change the sheet's visibility or the active
// page themselves.
struct TTabSheetAccess : TTabSheet {
  using TTabSheet::DoHide;
  using TTabSheet::DoShow;
};
// Needed by the Scroll entry, which passes Delta on by reference, so a change made inside the
// method comes back to the script through its var parameter.
struct TPageScrollerAccess : TPageScroller {
  using TPageScroller::Scroll;
};
// Works like the status bar's struct: it derives from the concrete TUpDown, but its members are
// applied to TCustomUpDown objects, so both have to be declared at that level or higher for the
// entries to compile.
struct TUpDownAccess : TUpDown {
  using TUpDown::CanChange;
  using TUpDown::Click;
};

/// The days of a script's array (or a single day) as numbers.
std::vector<Cardinal> DaysOf(const Variant& Value) {
  // A script may pass a variable by reference, in which case the variant it hands over merely
  // points at another. The type tests below must look at the value behind it, or an array held in
  // a variable would not be recognised as an array.
  const Variant& V = DerefVariant(Value);
  // Starts empty, and stays so for a value that names no day. The caller passes it on as it is, so
  // no days is an ordinary result and not an error.
  std::vector<Cardinal> Out;
  // A script can give one number where an array is declared, so a value that is not an array is
  // taken as a list of one: 15 comes out as {15}.
  if (!VarIsArray(V)) {
    // An unset or null value adds nothing. Without this test it would go on to AsInteger and could
    // end up as a day in the list. The cast to Cardinal keeps the bit pattern, so a negative
    // number would become a large one; the range of days is not checked here.
    if (V.Type() != varEmpty && V.Type() != varNull) Out.push_back(Cardinal(V.AsInteger()));
    // Returning here keeps the bound calls below for real arrays, which are the only values that
    // have bounds.
    return Out;
  }
  // Walks the first dimension from its own lower bound to its upper bound, both included, since a
  // script's array need not start at 0. Bounds 1 to 3 holding 5, 12 and 20 give {5, 12, 20}; an
  // empty array has its upper bound below the lower one, so the loop does not run. Hi is read
  // once, before the first step.
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I)
    Out.push_back(Cardinal(VarArrayGet(V, {I}).AsInteger()));
  // The order of the array is kept and repeated days stay repeated; sorting or merging them is
  // left to whoever uses the list.
  return Out;
}

// Finds the tool bar through the button, for the unit-level routine that gets a button and no bar.
// The table wraps it in a lambda that drops the result, because the script sees it declared as a
// procedure.
bool CheckToolMenuDropdown(TToolButton* Button) {
  // Both ways of having no bar end in null here: a nil button, and a button that is not on a tool
  // bar. That spares the caller two separate tests.
  TToolBar* Bar = Button ? Button->ToolBar() : nullptr;
  // The test of Bar comes first and stops the expression, so the member call never runs on a null
  // bar; the answer is then false. The pointer to member reaches the protected method and still
  // runs a descendant's override.
  return Bar && (Bar->*&TToolBarAccess::CheckMenuDropdown)(Button);
}

// Turns a script's set argument into the typed set. The mask keeps nine bits, matching the members
// cdsSelected (0) to cdsIndeterminate (8), so stray higher bits are dropped. The constants are
// positions and not masks: cdsSelected with cdsFocused is 1 + 16 = 17, which passes the mask
// unchanged.
TCustomDrawState DrawStateOf(const Variant& State) { return TCustomDrawState::FromInteger(SetBits(State) & 0x1FF); }
/// The rectangle of a record argument, or an empty one for nil.
TRect RectOf(const Variant& V) {
  // The pointer is null when the argument carries no rectangle, so it has to be tested before use.
  // Entries that must not draw without a rectangle, such as DrawSection and DrawPanel, call
  // RecordArg themselves instead of this helper, because here that difference is lost.
  const TRect* R = RecordArg<TRect>(V);
  // Returns a copy, so the caller holds no pointer into the script's record and later changes to
  // that record do not affect a drawing call under way.
  return R ? *R : TRect();
}

// Turns a missing item into an error a script can catch, where a nil would fail later and further
// from its cause. Item is the result of a lookup already made; Index is used for the message
// alone. Accessors that do not tolerate a bad index must therefore be guarded by the caller before
// the call, as the ComboItems, cool band and work area entries do.
template <class T>
T* Checked(T* Item, Integer Index) {
  // Asking for item 5 of a list that holds three raises "List index out of bounds (5)". The number
  // shown is the one the script passed, with no shift to another base.
  if (!Item) throw EListError("List index out of bounds (%d)", {Index});
  // Passing the pointer through unchanged lets the entries wrap a lookup in one expression, and
  // the template keeps its exact type, so the script gets a TListColumn or a TTreeNode and not a
  // general object.
  return Item;
}

/// Obj, which a script asked Target to make (a list view's items, a status bar's panels): the script
/// owns it, and it is told through OwnerFreed when Target is freed first, as when made by Create.
template <class C>
Variant ScriptOwnedAround(C* Obj, TObject* Target) {
  // The inner call runs first and ties Obj to Target through the class's OwnerFreed, then the
  // outer one makes the script the owner and gives the variant. The choice of Target matters:
  // CreateListItem and CreateNode name the collection as the target, while CreateListItems and
  // CreateNodes name the control, so the notice comes from the object the new one actually leans
  // on.
  return ScriptOwned(MadeAround<&C::OwnerFreed>(Obj, Target));
}

/// AddItem(Item, Index) of a collection: a new item at Index (the end for -1) with Item's values.
template <class C, class I>
I* AddCollectionItem(C* Items, I* Item, Integer Index) {
  // The test is for below zero, so -5 appends just as -1 does. With three panels, Index -1 gives a
  // fourth at the end and Index 1 asks Insert for place 1. An index beyond the end is passed on as
  // it is, and Insert decides what becomes of it.
  auto* New = Index < 0 ? Items->Add() : Items->Insert(Index);
  // The new item exists in the collection before its values are filled in. Item itself is neither
  // moved nor taken over, so the script still holds it as before; a nil, which TakesNil allows for
  // this parameter, leaves the new item with its defaults.
  if (Item) New->Assign(Item);
  // The result is the item that was added, not the one passed in. A script that goes on to change
  // Item after the call does not change the collection, and has to use this result for that.
  return New;
}

/// AddItem(Item[, Index]): a new item at Index (the end for -1) with Item's values when given.
TListItem* AddListItem(TListItems* Items, TListItem* Item, Integer Index) {
  // The same rule as for collections, kept in a function of its own that is bound through
  // MethodByCount with -1 as the value for a missing argument. A script that calls AddItem(Item)
  // therefore arrives here with Index -1 and gets the new item at the end.
  TListItem* New = Index < 0 ? Items->Add() : Items->Insert(Index);
  // Values are copied after the item has joined the list, so anything that reacts to the insertion
  // sees it still without them. With nil the step is skipped and a blank item remains.
  if (Item) New->Assign(Item);
  // Hands back the list's own item. It belongs to the list, in contrast to an item from
  // CreateListItem, which the script owns, so nothing here marks it as the script's.
  return New;
}

// Event types of the unit that no control of ours fires yet (sets and enumerations the library
// lacks cross as integers); scripts and code insight know them.
QW_EVENT(TCustomSectionNotifyEvent, void(TObject* HeaderControl, THeaderSection* Section),
         "procedure(HeaderControl: TCustomHeaderControl; Section: THeaderSection) of object");
// The two descriptions, the C++ parameter list and the script declaration, must agree in number,
// order and direction of the arguments, since one describes the call and the other is what scripts
// are shown. The header control comes as a plain TObject on the C++ side, and State uses the
// enumeration whose values tsTrackBegin, tsTrackMove and tsTrackEnd are 0, 1 and 2.
QW_EVENT(TCustomSectionTrackEvent,
         void(TObject* HeaderControl, THeaderSection* Section, Integer Width, TSectionTrackState State),
         "procedure(HeaderControl: TCustomHeaderControl; Section: THeaderSection; Width: Integer; State: "
         "TSectionTrackState) of object");
// Both arguments are passed by value, so a handler can act on the item but cannot give an answer
// back through its parameters. Events that need an answer use a reference, as the next one does.
QW_EVENT(TLVNotifyEvent, void(TObject* Sender, TListItem* Item),
         "procedure(Sender: TObject; Item: TListItem) of object");
// ImageIndex is a reference in C++ and var in the script declaration; the two must change
// together. Whatever the handler assigns is then visible to the code that raised the event, while
// SubItem, passed by value, cannot be changed that way.
QW_EVENT(TLVSubItemImageEvent, void(TObject* Sender, TListItem* Item, Integer SubItem, Integer& ImageIndex),
         "procedure(Sender: TObject; Item: TListItem; SubItem: Integer; var ImageIndex: Integer) of object");
// In the declaration NumObjects and NumChars share one type, so it reads shorter but still stands
// for four arguments, the same four as in the C++ list. SaveClipboard is the answer and the only
// one of them passed by reference.
QW_EVENT(TRichEditSaveClipboard, void(TObject* Sender, Integer NumObjects, Integer NumChars, bool& SaveClipboard),
         "procedure(Sender: TObject; NumObjects, NumChars: Integer; var SaveClipboard: Boolean) of object");
// The sender is typed as the tool bar on both sides, unlike most events here that give a general
// TObject, so a handler can use the bar's members without a cast.
QW_EVENT(TTBButtonEvent, void(TToolBar* Sender, TToolButton* Button),
         "procedure(Sender: TToolBar; Button: TToolButton) of object");
// Button is a reference to a pointer, so the handler can replace the button itself and not just
// alter the one it was given. Dropping the reference on the C++ side would keep the handler's
// choice from reaching the caller.
QW_EVENT(TTBNewButtonEvent, void(TToolBar* Sender, Integer Index, TToolButton*& Button),
         "procedure(Sender: TToolBar; Index: Integer; var Button: TToolButton) of object");
// The direction is an Integer in C++ while scripts see it as TUpDownDirection, with updNone, updUp
// and updDown as 0, 1 and 2 from the constants below. NewValue has 16 bits, so it covers -32768 to
// 32767. AllowChange comes second, before the value, and both descriptions keep that order.
QW_EVENT(
    TUDChangingEventEx, void(TObject* Sender, bool& AllowChange, SmallInt NewValue, Integer Direction),
    "procedure(Sender: TObject; var AllowChange: Boolean; NewValue: Smallint; Direction: TUpDownDirection) of object");

/// A new node with data Ptr added to Nodes at Mode from Relative.
TTreeNode* AddNodeAt(TTreeNodes* Nodes, TTreeNode* Relative, const AnsiString& S, void* Ptr, TNodeAttachMode Mode) {
  // Filled by the three modes that have no call taking the data pointer along. The other paths
  // leave the function inside the switch, so the null set here is never used after it.
  TTreeNode* Node = nullptr;
  // What Relative means depends on the mode: for naAddChild and naAddChildFirst it is the parent
  // of the new node, for naAdd, naAddFirst and naInsert a sibling. A nil is passed straight on to
  // the tree's own methods, and the script entries allow it through TakesNil.
  switch (Mode) {
    // The tree has a method that takes the text and the data together for this mode and the next,
    // so both return at once and skip the SetData step after the switch.
    case naAdd: return Nodes->AddObject(Relative, S, Ptr);
    // Relative is the parent here. Since the data goes in with the call, it does not have to be
    // added afterwards as it is for the first-child mode.
    case naAddChild: return Nodes->AddChildObject(Relative, S, Ptr);
    // There is no form of this call with a data pointer, so the node is kept and its data is set
    // below. The same holds for the next two modes; a missing break would add a second node.
    case naAddFirst: Node = Nodes->AddFirst(Relative, S); break;
    // Differs from naAddChild in where the node lands among the children of Relative, and in that
    // its data is attached in a separate step.
    case naAddChildFirst: Node = Nodes->AddChildFirst(Relative, S); break;
    // Relative is the sibling at whose place the node goes in. The data follows after the switch,
    // as for the two modes above.
    case naInsert: Node = Nodes->Insert(Relative, S); break;
    // Scripts pass the mode as a number, so a value outside the enumeration can arrive. It is
    // refused before any node is made: mode 5 raises "Node attach mode 5 out of range" and leaves
    // the tree as it was.
    default: throw EScriptError("Node attach mode %d out of range", {Integer(Mode)});
  }
  // Runs once the insertion has returned, so code that reacts to the insertion itself does not yet
  // find the data on the node. It matters to handlers that read Data: naAdd and naAddChild pass it
  // in with the call, the other three modes do not.
  Node->SetData(Ptr);
  // The node belongs to the tree from the start, so no change of owner is needed here, in contrast
  // to AttachNode, which may receive a node that the script owns.
  return Node;
}
/// AddNode and InsertNode: a node the script made (TTreeNode.Create, CreateNode) joins the tree
/// and from then on is the tree's, not the script's; a node in a tree already is refused.
TTreeNode* AttachNode(TTreeNodes* Nodes, TTreeNode* Node, TTreeNode* Relative, const AnsiString& S, void* Ptr,
                      TNodeAttachMode Mode) {
  // A nil Node means that the tree is to make one, so the call becomes a plain addition. AddNodeAt
  // does its own test of the mode, which is why this line can stand before the range test.
  if (!Node) return AddNodeAt(Nodes, Relative, S, Ptr, Mode);
  // Relies on the enumeration running without gaps from naAdd (0) to naInsert (4), the values the
  // constants below give to scripts, so -1 and 5 are refused and 0 to 4 pass. A mode added outside
  // those two ends would be rejected here until the test is widened. It comes before AddNode, so a
  // bad mode changes nothing.
  if (Mode < naAdd || Mode > naInsert) throw EScriptError("Node attach mode %d out of range", {Integer(Mode)});
  // The existing node is placed here with the text and data given in the call. This must precede
  // the change of owner: if it raises, as for a node that is already in a tree, the script keeps
  // what it owned.
  Nodes->AddNode(Node, Relative, S, Ptr, Mode);
  // From here the script no longer frees the node. Leaving this out would give the node two
  // owners, the tree and the script, and it would be freed twice.
  HandOver(Node);
  // It is the pointer that came in, so the script's variable and the result are one node. With a
  // nil Node the result is the only way to reach the new one.
  return Node;
}
/// MoveTo: a node the script made and put in no tree is the tree's once moved into one.
void MoveNode(TTreeNode* Node, TTreeNode* Destination, TNodeAttachMode Mode) {
  // The move comes first so that an error in it leaves the ownership as it was. Were the node
  // handed over before a move that fails, neither the script nor a tree would be there to free it.
  Node->MoveTo(Destination, Mode);
  // Runs after each successful move, including one of a node that the tree had all along, so the
  // function needs no test of where the node came from.
  HandOver(Node);
}
/// Deleting a node the script made and put in no tree frees it, as deleting frees a tree's node.
void DeleteNode(TTreeNodes* Nodes, TTreeNode* Node) {
  // The null test comes before InTree, which must not be called on nil; a nil then takes the other
  // branch and is left to the tree's Delete. Only a node outside any tree is freed as a script
  // object, since the tree cannot remove what it does not hold. The Delete entry of TTreeNode
  // makes the same choice, so a change to one belongs in both.
  if (Node && !Node->InTree()) FreeScriptObject(Node);
  else Nodes->Delete(Node);
}
// Fixes the mode at compile time, because the script methods AddObject, AddObjectFirst,
// AddChildObject, AddChildObjectFirst and InsertObject have no mode parameter, and a table entry
// takes a function whose parameters match its declaration. AddObjectAt<naInsert>, for example, is
// the body of InsertObject.
template <TNodeAttachMode Mode>
TTreeNode* AddObjectAt(TTreeNodes* Nodes, TTreeNode* Relative, const AnsiString& S, void* Ptr) {
  // The table uses this with the five valid modes, so the error branch of AddNodeAt is not reached
  // from here. The difference in when the data is attached still applies to each mode.
  return AddNodeAt(Nodes, Relative, S, Ptr, Mode);
}

// Each entry ties a native function to the declaration scripts see, so argument order, types and
// var markers in the text must follow the function. A plus before a lambda turns it into a
// function pointer, which the template needs; such lambdas cannot capture. TakesNil names the
// parameters for which nil is meaningful, and MethodByCount supplies a value for a trailing
// argument left out. Constants for set members are bit positions: cdsFocused is 4 and stands for
// 16 in a set. The third argument of TypedConstant gives the type, signed where values are
// negative, as for ColumnHeaderWidth.
const TEntry cEntries[] = {
    RecordType<TConversionFormatWrapper>("TConversionFormat"),
    RecordType<TNodeCacheWrapper>("TNodeCache"),
    RecordType<TNodeDataInfoWrapper>("TNodeDataInfo"),
    RecordType<TNodeInfoWrapper>("TNodeInfo"),
    RecordType<TRichEditStreamInfoWrapper>("TRichEditStreamInfo"),

    // The common controls are the library's own: every one is there, at the newest version.
    Routine<+[](Integer) { return true; }>("InitCommonControl", "function(CC: Integer): Boolean"),
    Routine<+[](Integer) {}>("CheckCommonControl", "procedure(CC: Integer)"),
    Routine<+[] { return Integer(0x60000); }>("GetComCtlVersion", "function: Integer"),
    Routine<+[](TToolButton* B) { CheckToolMenuDropdown(B); }>("CheckToolMenuDropdown",
                                                               "procedure(ToolButton: TToolButton)"),

    // TAnimate: there is no clip player, so opening and playing raise a clear error
    Method<TAnimate, &TAnimate::DoOpen>("DoOpen", "procedure"),
    Method<TAnimate, &TAnimate::DoClose>("DoClose", "procedure"),
    Method<TAnimate, &TAnimate::DoStart>("DoStart", "procedure"),
    Method<TAnimate, &TAnimate::DoStop>("DoStop", "procedure"),
    Method<TAnimate, &TAnimate::Play>("Play", "procedure(FromFrame: Word; ToFrame: Word; Count: Integer)"),
    Method<TAnimate, &TAnimate::Reset>("Reset", "procedure"),
    Method<TAnimate, &TAnimate::Seek>("Seek", "procedure(Frame: Smallint)"),
    Method<TAnimate, &TAnimate::Stop>("Stop", "procedure"),
    // TComboBoxExStrings, TComboExItem, TComboExItems
    Constructor<TComboBoxExStrings, &NewAround<TComboBoxExStrings, TCustomComboBoxEx>>(
        "Create", "constructor(Owner: TCustomComboBoxEx)"),
    Method<TComboBoxExStrings, &TComboBoxExStrings::AddItem>(
        "AddItem",
        "function(const Caption: string; const ImageIndex: Integer; const SelectedImageIndex: Integer; "
        "const OverlayImageIndex: Integer; const Indent: Integer; Data: Pointer): TComboExItem"),
    Method<TComboExItem, &TComboExItem::SetOverlayImageIndex>("SetOverlayImageIndex",
                                                              "procedure(const Value: TImageIndex)"),
    Method<TComboExItem, &TComboExItem::SetSelectedImageIndex>("SetSelectedImageIndex",
                                                               "procedure(const Value: TImageIndex)"),
    Method<TComboExItems, &TComboExItems::SetItem>("SetItem", "procedure(const Index: Integer)"),
    Method<TComboExItems, &TComboExItems::Add>("Add", "function: TComboExItem"),
    Method<TComboExItems, &TComboExItems::AddItem>(
        "AddItem",
        "function(const Caption: string; const ImageIndex: Integer; const SelectedImageIndex: Integer; "
        "const OverlayImageIndex: Integer; const Indent: Integer; Data: Pointer): TComboExItem"),
    Method<TComboExItems, &TComboExItems::Insert>("Insert", "function(Index: Integer): TComboExItem"),
    // TCommonCalendar
    Method<TCommonCalendar, &TCommonCalendar::CheckEmptyDate>("CheckEmptyDate", "procedure"),
    Method<TCommonCalendar, &TCommonCalendar::CheckValidDate>("CheckValidDate", "procedure(Value: TDate)"),
    Method<TCommonCalendar, &TCommonCalendar::GetCalendarHandle>("GetCalendarHandle", "function: HWND"),
    Method<TCommonCalendar, &TCommonCalendar::GetCalStyles>("GetCalStyles", "function: Cardinal"),
    Method<TCommonCalendar,
           +[](TCommonCalendar* C, Integer Index, Integer Color) { return C->MsgSetCalColors(Index, TColor(Color)); }>(
        "MsgSetCalColors", "function(ColorIndex: Integer; ColorValue: TColor): Boolean"),
    Method<TCommonCalendar,
           +[](TCommonCalendar* C, const Variant& Value) {
             // The argument is declared as IDispatch because records reach native code inside a
             // wrapper object. The pointer is null if no TSystemTime is in it, so the next line
             // tests it.
             const TSystemTime* T = RecordArg<TSystemTime>(Value);
             // The test guards the dereference: without a record the calendar is not called and
             // the script gets False, the same answer as for a date the calendar turns down. The
             // caller cannot tell those two cases apart.
             return T && C->MsgSetDateTime(*T);
           }>("MsgSetDateTime", "function(const Value: IDispatch): Boolean"),
    Method<TCommonCalendar,
           +[](TCommonCalendar*, const Variant& Days, Cardinal& Info) {
             // Copies the days into a list of its own, so the script's array is not touched and
             // may be of either kind that DaysOf accepts, an array or a single number. The days 1
             // and 15 arrive as {1, 15}.
             const std::vector<Cardinal> D = DaysOf(Days);
             // The function is called on the class and needs no calendar, which is why the object
             // parameter of the lambda has no name. Info is a reference bound to the script's var
             // parameter, so the result goes back through it and the method itself returns
             // nothing.
             TCommonCalendar::BoldDays(D, Info);
           }>("BoldDays", "procedure(Days: array of Cardinal; var MonthBoldInfo: Cardinal)"),
    // TCoolBand, TCoolBands, TCoolBar
    Method<TCoolBand, &TCoolBand::ParentColorChanged>("ParentColorChanged", "procedure"),
    Method<TCoolBand, &TCoolBand::ParentBitmapChanged>("ParentBitmapChanged", "procedure"),
    Constructor<TCoolBands, &NewAround<TCoolBands, TCoolBar>>("Create", "constructor(CoolBar: TCoolBar)"),
    Method<TCoolBands, &TCoolBands::Add>("Add", "function: TCoolBand"),
    Method<TCoolBands, &TCoolBands::FindBand>("FindBand", "function(AControl: TControl): TCoolBand"),
    Method<TCoolBar, &TCoolBar::Change>("Change", "procedure"),
    // TConversion
    Method<TConversion,
           +[](TConversion* C, TStream* S, AnsiString& Buffer, Integer Size) {
             // The script gives a size and no native buffer, so one is made here with that many
             // zero bytes. A negative size counts as 0; without the max, the conversion to size_t
             // would turn -1 into an enormous length and the allocation would fail.
             AnsiString Data(size_t(std::max(Size, 0)), '\0');
             // Passes the length of Data and not Size, so the converter is told the room that
             // really exists, also when a negative Size was raised to 0. Without a stream nothing
             // is read and the count is 0.
             const Integer Done = S ? C->ConvertReadStream(S, Data.data(), Integer(Data.size())) : 0;
             // Cuts off the unused end, so the script's string has the length of what was read: a
             // request for 100 bytes that yields 40 leaves 40 and not 60 trailing zeros. A
             // negative result gives an empty string.
             Data.resize(size_t(std::max(Done, 0)));
             // The script's variable is replaced after the conversion has finished, so an
             // exception in the converter leaves its old content alone. The move avoids copying a
             // buffer that may be large.
             Buffer = std::move(Data);
             // Returned without the clamp applied to the string length, so a negative code from
             // the converter still reaches the script, which can tell it from a read that gave no
             // bytes.
             return Done;
           }>("ConvertReadStream", "function(Stream: TStream; Buffer: PAnsiChar; BufSize: Integer): Integer"),
    Method<TConversion,
           +[](TConversion* C, TStream* S, const AnsiString& Buffer, Integer Size) {
             // The size is limited to what the string holds, so the converter is never told to
             // read beyond its end: for "abcde" a Size of 10 becomes 5 and -1 becomes 0. The
             // result is whatever count the converter reports, and 0 without a stream. The buffer
             // is const here because writing takes from it and gives nothing back.
             return S ? C->ConvertWriteStream(S, Buffer.data(), std::clamp(Size, 0, Integer(Buffer.size()))) : 0;
           }>("ConvertWriteStream", "function(Stream: TStream; Buffer: PAnsiChar; BufSize: Integer): Integer"),
    // TCustomListView
    Method<TCustomListView, &TCustomListView::CanChange>("CanChange",
                                                         "function(Item: TListItem; Change: Integer): Boolean"),
    Method<TCustomListView, &TCustomListView::CanEdit>("CanEdit", "function(Item: TListItem): Boolean"),
    Method<TCustomListView, &TCustomListView::Change>("Change", "procedure(Item: TListItem; Change: Integer)"),
    Method<TCustomListView, &TCustomListView::ColClick>("ColClick", "procedure(Column: TListColumn)"),
    Method<TCustomListView,
           +[](TCustomListView* L, TListColumn* Column, const Variant& Point) {
             // The pointer lives just for this statement and the call is skipped without a point,
             // since there is no sensible default place for a click. The script gets no error in
             // that case.
             if (const TPoint* P = RecordArg<TPoint>(Point)) L->ColRightClick(Column, *P);
           }>("ColRightClick", "procedure(Column: TListColumn; const Point: IDispatch)"),
    Method<TCustomListView, +[](TCustomListView* L) { return ScriptOwnedAround(L->CreateListItem(), L->Items()); }>(
        "CreateListItem", "function: TListItem"),
    Method<TCustomListView, +[](TCustomListView* L) { return ScriptOwnedAround(L->CreateListItems(), L); }>(
        "CreateListItems", "function: TListItems"),
    Method<TCustomListView, &TCustomListView::Delete>("Delete", "procedure(Item: TListItem)"),
    Method<TCustomListView, &TCustomListView::DoInfoTip>("DoInfoTip",
                                                         "procedure(Item: TListItem; var InfoTip: string)"),
    Method<TCustomListView, &TCustomListView::InsertItem>("InsertItem", "procedure(Item: TListItem)"),
    Method<TCustomListView, &TCustomListView::SetViewStyle>("SetViewStyle", "procedure(Value: TViewStyle)"),
    Method<TCustomListView, &TCustomListView::AlphaSort>("AlphaSort", "function: Boolean"),
    Method<TCustomListView, &TCustomListView::FindCaption>(
        "FindCaption",
        "function(StartIndex: Integer; Value: string; Partial: Boolean; Inclusive: Boolean; Wrap: Boolean): "
        "TListItem"),
    Method<TCustomListView, &TCustomListView::FindData>(
        "FindData", "function(StartIndex: Integer; Value: Pointer; Inclusive: Boolean; Wrap: Boolean): TListItem"),
    Method<TCustomListView, &TCustomListView::GetHitTestInfoAt>("GetHitTestInfoAt",
                                                                "function(X: Integer; Y: Integer): THitTests"),
    Method<TCustomListView, &TCustomListView::GetItemAt>("GetItemAt", "function(X: Integer; Y: Integer): TListItem"),
    Method<TCustomListView,
           +[](TCustomListView* L, const Variant& Point, TItemSearchDirection Direction) -> TListItem* {
             // Null stands for an argument that holds no point. The lambda states its return type
             // because the two branches below, an item pointer and nullptr, are to give one
             // pointer type to the script.
             const TPoint* P = RecordArg<TPoint>(Point);
             // Without a point the answer is nil, which a script must be ready for anyway as a
             // result of a search. Using (0, 0) instead would return some item near the corner and
             // hide the mistake.
             return P ? L->GetNearestItem(*P, Direction) : nullptr;
           }>("GetNearestItem", "function(const Point: IDispatch; Direction: TSearchDirection): TListItem"),
    TakesNil(Method<TCustomListView,
                    +[](TCustomListView* L, TListItem* Start, TItemSearchDirection Direction, const Variant& States) {
                      // The mask keeps six bits, for isNone (0) to isActivating (5). Asking for
                      // isFocused and isSelected gives 8 + 16 = 24, which passes unchanged, while
                      // a stray bit 6 would be removed. Start may be nil, as the surrounding
                      // TakesNil says, and goes on to the list view as it is.
                      return L->GetNextItem(Start, Direction, TItemStates::FromInteger(SetBits(States) & 0x3F));
                    }>("GetNextItem",
                       "function(StartItem: TListItem; Direction: TSearchDirection; States: TItemStates): TListItem"),
             "StartItem"),
    Method<TCustomListView, &TCustomListView::Scroll>("Scroll", "procedure(DX: Integer; DY: Integer)"),
    Method<TCustomListView, &TCustomListView::StringWidth>("StringWidth", "function(S: string): Integer"),
    Method<TCustomListView, &TCustomListView::UpdateItems>("UpdateItems",
                                                           "procedure(FirstIndex: Integer; LastIndex: Integer)"),
    Method<TCustomListView, +[](TCustomListView* L, const Variant& Rect,
                                TControlDrawStage Stage) { return L->CustomDraw(RectOf(Rect), Stage); }>(
        "CustomDraw", "function(const ARect: IDispatch; Stage: TCustomDrawStage): Boolean"),
    Method<TCustomListView,
           +[](TCustomListView* L, TListItem* Item, const Variant& State, TControlDrawStage Stage) {
             // The state passes through DrawStateOf, so this entry and those of the tree view and
             // tool bar treat the nine bits alike. The control's own result goes back to the
             // script unaltered.
             return L->CustomDrawItem(Item, DrawStateOf(State), Stage);
           }>("CustomDrawItem", "function(Item: TListItem; State: TCustomDrawState; Stage: TCustomDrawStage): Boolean"),
    Method<TCustomListView,
           +[](TCustomListView* L, TListItem* Item, Integer SubItem, const Variant& State, TControlDrawStage Stage) {
             // Adds the column number to the call above; SubItem is not checked against the number
             // of columns here, so the control receives exactly what the script gave.
             return L->CustomDrawSubItem(Item, SubItem, DrawStateOf(State), Stage);
           }>("CustomDrawSubItem",
              "function(Item: TListItem; SubItem: Integer; State: TCustomDrawState; Stage: TCustomDrawStage): Boolean"),
    Method<TCustomListView,
           +[](TCustomListView* L, TListItem* Item, const Variant& Rect, const Variant& State) {
             // A nil item ends the call, since there is nothing to draw, but a missing rectangle
             // does not: RectOf then supplies an empty one. The mask keeps 14 bits, 0 to 13, of
             // the owner-draw state, which is a wider set than the nine-bit state used for custom
             // drawing.
             if (Item) L->DrawItem(Item, RectOf(Rect), TOwnerDrawState::FromInteger(SetBits(State) & 0x3FFF));
           }>("DrawItem", "procedure(Item: TListItem; const Rect: IDispatch; State: TOwnerDrawState)"),
    // Scripts have no item record to pass: Edit ends the edit in progress, keeping its text.
    Method<TCustomListView, +[](TCustomListView* L, const Variant&) { (L->*&TListViewAccess::FinishEdit)(true); }>(
        "Edit", "procedure(const Item: IDispatch)"),
    Method<TCustomListView,
           +[](TCustomListView* L, TListItem* Item, const Variant& Request) {
             // The null test stands before the call, so nil gives False without asking the list
             // view. The mask covers irText (0) to irIndent (4): a request for text and state is 1
             // + 8 = 9.
             return Item && L->OwnerDataFetch(Item, TItemRequest::FromInteger(SetBits(Request) & 0x1F));
           }>("OwnerDataFetch", "function(Item: TListItem; Request: TItemRequest): Boolean"),
    Method<TCustomListView,
           +[](TCustomListView* L, TItemFind Find, const AnsiString& S, const Variant& Position, void* Data,
               Integer Start, TItemSearchDirection Direction, bool Wrap) {
             // Kept as a pointer so that a missing position can be told apart and replaced on the
             // next line.
             const TPoint* P = RecordArg<TPoint>(Position);
             // An absent position becomes a default point instead of ending the call, because a
             // search by text or by data has no need of one. GetNearestItem differs in that the
             // point is all it has to go by, and so it gives up without it. The result is an
             // index, not an item.
             return L->OwnerDataFind(Find, S, P ? *P : TPoint(), Data, Start, Direction, Wrap);
           }>("OwnerDataFind",
              "function(Find: TItemFind; const FindString: string; const FindPosition: IDispatch; FindData: Pointer; "
              "StartIndex: Integer; Direction: TSearchDirection; Wrap: Boolean): Integer"),
    Method<TCustomListView, &TCustomListView::OwnerDataHint>(
        "OwnerDataHint", "function(StartIndex: Integer; EndIndex: Integer): Boolean"),
    Method<TCustomListView,
           +[](TCustomListView* L, Integer Start, Integer End, const Variant& Old, const Variant& New) {
             // Old and new states are filtered separately by the same six-bit mask used for
             // GetNextItem, so they can be compared bit by bit. Going from no state to isSelected
             // arrives as 0 and 16. The order, old before new, must match the script declaration,
             // as both have the same type and a swap would compile unnoticed.
             return L->OwnerDataStateChange(Start, End, TItemStates::FromInteger(SetBits(Old) & 0x3F),
                                            TItemStates::FromInteger(SetBits(New) & 0x3F));
           }>(
        "OwnerDataStateChange",
        "function(StartIndex: Integer; EndIndex: Integer; OldState: TItemStates; NewState: TItemStates): Boolean"),
    Method<TCustomListView, &TCustomListView::IsCustomDrawn>(
        "IsCustomDrawn", "function(Target: TCustomDrawTarget; Stage: TCustomDrawStage): Boolean"),
    Method<TCustomListView, &TCustomListView::Arrange>("Arrange", "procedure(Code: TListArrangement)"),
    Method<TCustomListView, &TCustomListView::GetSearchString>("GetSearchString", "function: string"),
    Method<TCustomListView, &TCustomListView::IsEditing>("IsEditing", "function: Boolean"),
    // TCustomTabControl
    Method<TCustomTabControl, &TCustomTabControl::CanChange>("CanChange", "function: Boolean"),
    Method<TCustomTabControl, &TCustomTabControl::CanShowTab>("CanShowTab", "function(TabIndex: Integer): Boolean"),
    Method<TCustomTabControl, &TCustomTabControl::Change>("Change", "procedure"),
    Method<TCustomTabControl,
           +[](TCustomTabControl* T, Integer Index, const Variant& Rect, bool Active) {
             // DrawTab is reached with an existing tab only: with three tabs, indexes 0 to 2 draw,
             // while -1 and 3 do nothing. The call is quietly skipped instead of raising an error
             // as the list properties do through Checked. A missing rectangle is passed as an
             // empty one.
             if (Index >= 0 && Index < T->Tabs()->Count()) T->DrawTab(Index, RectOf(Rect), Active);
           }>("DrawTab", "procedure(TabIndex: Integer; const Rect: IDispatch; Active: Boolean)"),
    Method<TCustomTabControl, &TCustomTabControl::GetImageIndex>("GetImageIndex",
                                                                 "function(TabIndex: Integer): Integer"),
    Method<TCustomTabControl, &TCustomTabControl::SetTabIndex>("SetTabIndex", "procedure(Value: Integer)"),
    Method<TCustomTabControl, &TCustomTabControl::IndexOfTabAt>("IndexOfTabAt",
                                                                "function(X: Integer; Y: Integer): Integer"),
    Method<TCustomTabControl, &TCustomTabControl::GetHitTestInfoAt>("GetHitTestInfoAt",
                                                                    "function(X: Integer; Y: Integer): THitTests"),
    Method<TCustomTabControl, +[](TCustomTabControl* T, Integer Index) { return NewRecord<WRect>(T->TabRect(Index)); }>(
        "TabRect", "function(Index: Integer): IDispatch"),
    Method<TCustomTabControl, &TCustomTabControl::RowCount>("RowCount", "function: Integer"),
    Method<TCustomTabControl, &TCustomTabControl::ScrollTabs>("ScrollTabs", "procedure(Delta: Integer)"),
    // TCustomTreeView
    Method<TCustomTreeView, &TCustomTreeView::CanChange>("CanChange", "function(Node: TTreeNode): Boolean"),
    Method<TCustomTreeView, &TCustomTreeView::CanCollapse>("CanCollapse", "function(Node: TTreeNode): Boolean"),
    Method<TCustomTreeView, &TCustomTreeView::CanExpand>("CanExpand", "function(Node: TTreeNode): Boolean"),
    Method<TCustomTreeView, &TCustomTreeView::Change>("Change", "procedure(Node: TTreeNode)"),
    Method<TCustomTreeView, &TCustomTreeView::Collapse>("Collapse", "procedure(Node: TTreeNode)"),
    Method<TCustomTreeView, &TCustomTreeView::Delete>("Delete", "procedure(Node: TTreeNode)"),
    Method<TCustomTreeView, &TCustomTreeView::Added>("Added", "procedure(Node: TTreeNode)"),
    Method<TCustomTreeView, &TCustomTreeView::Expand>("Expand", "procedure(Node: TTreeNode)"),
    MethodByCount<TCustomTreeView, &TCustomTreeView::AlphaSort, true>("AlphaSort",
                                                                      "function(ARecurse: Boolean): Boolean"),
    Method<TCustomTreeView, &TCustomTreeView::CanEdit>("CanEdit", "function(Node: TTreeNode): Boolean"),
    Method<TCustomTreeView, +[](TCustomTreeView* T) { return ScriptOwnedAround(T->CreateNode(), T->Items()); }>("CreateNode",
                                                                                              "function: TTreeNode"),
    Method<TCustomTreeView, +[](TCustomTreeView* T) { return ScriptOwnedAround(T->CreateNodes(), T); }>("CreateNodes",
                                                                                               "function: TTreeNodes"),
    Method<TCustomTreeView, &TCustomTreeView::GetImageIndex>("GetImageIndex", "procedure(Node: TTreeNode)"),
    Method<TCustomTreeView, &TCustomTreeView::GetSelectedIndex>("GetSelectedIndex", "procedure(Node: TTreeNode)"),
    Method<TCustomTreeView, &TCustomTreeView::FullCollapse>("FullCollapse", "procedure"),
    Method<TCustomTreeView, &TCustomTreeView::FullExpand>("FullExpand", "procedure"),
    Method<TCustomTreeView, &TCustomTreeView::GetHitTestInfoAt>("GetHitTestInfoAt",
                                                                "function(X: Integer; Y: Integer): THitTests"),
    Method<TCustomTreeView, &TCustomTreeView::GetNodeAt>("GetNodeAt", "function(X: Integer; Y: Integer): TTreeNode"),
    Method<TCustomTreeView, &TCustomTreeView::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Method<TCustomTreeView, &TCustomTreeView::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<TCustomTreeView, &TCustomTreeView::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    Method<TCustomTreeView, &TCustomTreeView::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<TCustomTreeView,
           +[](TCustomTreeView* T, TTreeNode* Node, const Variant& Shift) {
             // Keeps the seven lowest bits of the shift state, 0 to 6, so that a number from a
             // script cannot set bits the typed set has no member for. The Scroll entry of the
             // page scroller uses the same mask.
             T->Select(Node, TShiftState::FromInteger(SetBits(Shift) & 0x7F));
           }>("Select", "procedure(Node: TTreeNode; ShiftState: TShiftState)"),
    Method<TCustomTreeView, &TCustomTreeView::Deselect>("Deselect", "procedure(Node: TTreeNode)"),
    MethodByCount<TCustomTreeView, &TCustomTreeView::Subselect, false>("Subselect",
                                                                       "procedure(Node: TTreeNode; Validate: Boolean)"),
    MethodByCount<TCustomTreeView, &TCustomTreeView::ClearSelection, false>("ClearSelection",
                                                                            "procedure(KeepPrimary: Boolean)"),
    Method<TCustomTreeView, &TCustomTreeView::GetSelections>("GetSelections", "function(AList: TList): TTreeNode"),
    Method<TCustomTreeView, &TCustomTreeView::FindNextToSelect>("FindNextToSelect", "function: TTreeNode"),
    Method<TCustomTreeView, +[](TCustomTreeView* T, const Variant& Rect,
                                TControlDrawStage Stage) { return T->CustomDraw(RectOf(Rect), Stage); }>(
        "CustomDraw", "function(const ARect: IDispatch; Stage: TCustomDrawStage): Boolean"),
    Method<TCustomTreeView,
           +[](TCustomTreeView* T, TTreeNode* Node, const Variant& State, TControlDrawStage Stage, bool& PaintImages) {
             // PaintImages is a reference all the way from the script's var parameter to the
             // control, so a change made during drawing is seen by the script after the call. The
             // function result is separate from it and both must be passed back.
             return T->CustomDrawItem(Node, DrawStateOf(State), Stage, PaintImages);
           }>("CustomDrawItem",
              "function(Node: TTreeNode; State: TCustomDrawState; Stage: TCustomDrawStage; var PaintImages: Boolean): "
              "Boolean"),
    // Scripts have no item record to pass: Edit ends the edit in progress, keeping its text.
    Method<TCustomTreeView, +[](TCustomTreeView* T, const Variant&) { (T->*&TTreeViewAccess::FinishEdit)(true); }>(
        "Edit", "procedure(const Item: IDispatch)"),
    Method<TCustomTreeView, &TCustomTreeView::IsCustomDrawn>(
        "IsCustomDrawn", "function(Target: TCustomDrawTarget; Stage: TCustomDrawStage): Boolean"),
    Method<TCustomTreeView, &TCustomTreeView::IsEditing>("IsEditing", "function: Boolean"),
    // TIconOptions, TListColumns
    Constructor<TIconOptions, &NewAround<TIconOptions, TCustomListView>>(
        "Create", "constructor(AOwner: TCustomListView)"),
    Constructor<TListColumns, &NewAround<TListColumns, TCustomListView>>(
        "Create", "constructor(AOwner: TCustomListView)"),
    Method<TListColumns, &TListColumns::Add>("Add", "function: TListColumn"),
    Method<TListColumns, &TListColumns::Owner>("Owner", "function: TCustomListView"),
    // TDateTimePicker
    Method<TDateTimePicker, &TDateTimePicker::Change>("Change", "procedure"),
    // TListItem
    Constructor<TListItem, &NewAround<TListItem, TListItems>>(
        "Create", "constructor(AOwner: TListItems)"),
    Method<TListItem, &TListItem::CancelEdit>("CancelEdit", "procedure"),
    Method<TListItem, &TListItem::Delete>("Delete", "procedure"),
    Method<TListItem, +[](TListItem* I, Integer) { return NewRecord<WRect>(I->DisplayRect()); }>(
        "DisplayRect", "function(Code: TDisplayCode): IDispatch"),
    Method<TListItem, &TListItem::EditCaption>("EditCaption", "function: Boolean"),
    Method<TListItem, +[](TListItem* I) { return NewRecord<WPoint>(I->Position()); }>("GetPosition",
                                                                                      "function: IDispatch"),
    Method<TListItem, &TListItem::MakeVisible>("MakeVisible", "procedure(PartialOK: Boolean)"),
    Method<TListItem, &TListItem::Update>("Update", "procedure"),
    Method<TListItem,
           +[](TListItem* I, const Variant& Value) {
             // An argument without a point leaves the item where it is. The writable Position
             // property further down follows the same rule, so both ways of placing an item behave
             // alike; a change here should be made there too.
             if (const TPoint* P = RecordArg<TPoint>(Value)) I->SetPosition(*P);
           }>("SetPosition", "procedure(const Value: IDispatch)"),
    Method<TListItem, &TListItem::WorkArea>("WorkArea", "function: Integer"),
    // TListItems
    Constructor<TListItems, &NewAround<TListItems, TCustomListView>>(
        "Create", "constructor(AOwner: TCustomListView)"),
    Method<TListItems, &TListItems::Add>("Add", "function: TListItem"),
    TakesNil(
        MethodByCount<TListItems, &AddListItem, -1>("AddItem", "function(Item: TListItem; Index: Integer): TListItem"),
        "Item"),
    Method<TListItems, &TListItems::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TListItems, &TListItems::Clear>("Clear", "procedure"),
    Method<TListItems, &TListItems::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TListItems, &TListItems::EndUpdate>("EndUpdate", "procedure"),
    Method<TListItems, +[](TListItems* L) { return ScriptOwned(NewEnumerator<TListItemsEnumerator>(L)); }>(
        "GetEnumerator", "function: TListItemsEnumerator"),
    Method<TListItems, &TListItems::IndexOf>("IndexOf", "function(Value: TListItem): Integer"),
    Method<TListItems, &TListItems::Insert>("Insert", "function(Index: Integer): TListItem"),
    // TListItemsEnumerator
    Constructor<TListItemsEnumerator, +[](const TMetaClass*, TListItems* L) { return NewEnumerator<TListItemsEnumerator>(L); }>(
        "Create", "constructor(AListItems: TListItems)"),
    Method<TListItemsEnumerator, &Walk<TListItemsEnumerator, &TListItemsEnumerator::GetCurrent>>("GetCurrent", "function: TListItem"),
    Method<TListItemsEnumerator, &Walk<TListItemsEnumerator, &TListItemsEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    // TWorkAreas
    Method<TWorkAreas, &TWorkAreas::Add>("Add", "function: TWorkArea"),
    Method<TWorkAreas, +[](TWorkAreas* W, Integer I) { W->Delete(I); }>("Delete", "procedure(Index: Integer)"),
    Method<TWorkAreas, &TWorkAreas::Insert>("Insert", "function(Index: Integer): TWorkArea"),
    // TMonthCalColors
    Constructor<TMonthCalColors, &NewAround<TMonthCalColors, TCommonCalendar>>(
        "Create", "constructor(AOwner: TCommonCalendar)"),
    // TParaAttributes, TTextAttributes
    Constructor<TParaAttributes, &NewAround<TParaAttributes, TCustomRichEdit>>(
        "Create", "constructor(AOwner: TCustomRichEdit)"),
    Constructor<TTextAttributes, +[](const TMetaClass*, TCustomRichEdit* E, TAttributeType Type) {
      // Written out instead of using NewAround, as the other constructors of this kind do, because
      // this class takes the attribute type as a second argument. Going through MadeAround keeps
      // the tie to the rich edit: the object is told through OwnerFreed when the edit is freed
      // first, and so does not go on using it.
      return MadeAround<&TTextAttributes::OwnerFreed>(new TTextAttributes(E, Type), E);
    }>(
        "Create", "constructor(AOwner: TCustomRichEdit; AttributeType: TAttributeType)"),
    // TPageScroller
    Method<TPageScroller,
           +[](TPageScroller* P, const Variant& Shift, Integer X, Integer Y, TPageScrollerOrientation O,
               Integer& Delta) {
             (P->*&TPageScrollerAccess::Scroll)(TShiftState::FromInteger(SetBits(Shift) & 0x7F), X, Y, O, Delta);
           }>("Scroll",
              "procedure(Shift: TShiftState; X: Integer; Y: Integer; Orientation: TPageScrollerOrientation; "
              "var Delta: Integer)"),
    Method<TPageScroller, &TPageScroller::GetButtonState>(
        "GetButtonState", "function(Button: TPageScrollerButton): TPageScrollerButtonState"),
    // TPageControl
    Method<TPageControl, +[](TPageControl* P) { (P->*&TPageControlAccess::UpdateActivePage)(); }>("UpdateActivePage",
                                                                                                  "procedure"),
    TakesNil(
        Method<TPageControl, &TPageControl::FindNextPage>(
            "FindNextPage", "function(CurPage: TTabSheet; GoForward: Boolean; CheckTabVisible: Boolean): TTabSheet"),
        "CurPage"),
    MethodByCount<TPageControl, &TPageControl::SelectNextPage, true>(
        "SelectNextPage", "procedure(GoForward: Boolean; CheckTabVisible: Boolean)"),
    // TProgressBar
    Method<TProgressBar, &TProgressBar::StepIt>("StepIt", "procedure"),
    Method<TProgressBar, &TProgressBar::StepBy>("StepBy", "procedure(Delta: Integer)"),
    // TCustomHeaderControl
    Method<TCustomHeaderControl, &TCustomHeaderControl::CreateSection>("CreateSection", "function: THeaderSection"),
    Method<TCustomHeaderControl, +[](TCustomHeaderControl* H) { return ScriptOwnedAround(H->CreateSections(), H); }>(
        "CreateSections", "function: THeaderSections"),
    Method<TCustomHeaderControl,
           +[](TCustomHeaderControl* H, THeaderSection* Section, const Variant& Rect, bool Pressed) {
             // Nothing is drawn without a rectangle, unlike CustomDraw of the list and tree views,
             // which goes ahead with an empty one. The section is not tested here and goes to the
             // header as given.
             if (const TRect* R = RecordArg<TRect>(Rect)) H->DrawSection(Section, *R, Pressed);
           }>("DrawSection", "procedure(Section: THeaderSection; const Rect: IDispatch; Pressed: Boolean)"),
    Method<TCustomHeaderControl, &TCustomHeaderControl::SectionClick>("SectionClick",
                                                                      "procedure(Section: THeaderSection)"),
    Method<TCustomHeaderControl, &TCustomHeaderControl::SectionDrag>(
        "SectionDrag", "procedure(FromSection: THeaderSection; ToSection: THeaderSection; var AllowDrag: Boolean)"),
    Method<TCustomHeaderControl, &TCustomHeaderControl::SectionEndDrag>("SectionEndDrag", "procedure"),
    Method<TCustomHeaderControl, &TCustomHeaderControl::SectionResize>("SectionResize",
                                                                       "procedure(Section: THeaderSection)"),
    Method<TCustomHeaderControl, &TCustomHeaderControl::SectionTrack>(
        "SectionTrack", "procedure(Section: THeaderSection; Width: Integer; State: TSectionTrackState)"),
    TakesNil(Method<TCustomHeaderControl, &TCustomHeaderControl::SetImages>("SetImages",
                                                                            "procedure(Value: TCustomImageList)"),
             "Value"),
    // TCustomStatusBar
    Method<TCustomStatusBar, &TCustomStatusBar::CreatePanel>("CreatePanel", "function: TStatusPanel"),
    Method<TCustomStatusBar, +[](TCustomStatusBar* B) { return ScriptOwnedAround((B->*&TStatusBarAccess::CreatePanels)(), B); }>(
        "CreatePanels", "function: TStatusPanels"),
    Method<TCustomStatusBar, +[](TCustomStatusBar* B) { return (B->*&TStatusBarAccess::DoHint)(); }>(
        "DoHint", "function: Boolean"),
    Method<TCustomStatusBar,
           +[](TCustomStatusBar* B, TStatusPanel* Panel, const Variant& Rect) {
             // Read directly instead of through RectOf, so that a missing rectangle can be told
             // from an empty one and the drawing left out.
             const TRect* R = RecordArg<TRect>(Rect);
             // Both a rectangle and a panel are required, and the test stands before the
             // dereference of R. The protected method is reached by pointer to member, so a status
             // bar that overrides DrawPanel has its own version run.
             if (R && Panel) (B->*&TStatusBarAccess::DrawPanel)(Panel, *R);
           }>("DrawPanel", "procedure(Panel: TStatusPanel; const Rect: IDispatch)"),
    // TStatusPanels, THeaderSections
    Constructor<TStatusPanels, &NewAround<TStatusPanels, TCustomStatusBar>>(
        "Create", "constructor(StatusBar: TCustomStatusBar)"),
    Method<TStatusPanels, &TStatusPanels::Add>("Add", "function: TStatusPanel"),
    TakesNil(Method<TStatusPanels, &AddCollectionItem<TStatusPanels, TStatusPanel>>(
                 "AddItem", "function(Item: TStatusPanel; Index: Integer): TStatusPanel"),
             "Item"),
    Method<TStatusPanels, +[](TStatusPanels* P, Integer I) { return static_cast<TStatusPanel*>(P->Insert(I)); }>(
        "Insert", "function(Index: Integer): TStatusPanel"),
    Constructor<THeaderSections, &NewAround<THeaderSections, TCustomHeaderControl>>(
        "Create", "constructor(HeaderControl: TCustomHeaderControl)"),
    Method<THeaderSections, &THeaderSections::Add>("Add", "function: THeaderSection"),
    TakesNil(Method<THeaderSections, &AddCollectionItem<THeaderSections, THeaderSection>>(
                 "AddItem", "function(Item: THeaderSection; Index: Integer): THeaderSection"),
             "Item"),
    Method<THeaderSections, +[](THeaderSections* S, Integer I) { return static_cast<THeaderSection*>(S->Insert(I)); }>(
        "Insert", "function(Index: Integer): THeaderSection"),
    // Panels and sections read left to right only, like their controls.
    Method<TStatusPanel, +[](TStatusPanel*) {}>("ParentBiDiModeChanged", "procedure"),
    Method<TStatusPanel, +[](TStatusPanel*) { return false; }>("UseRightToLeftAlignment", "function: Boolean"),
    Method<TStatusPanel, +[](TStatusPanel*) { return false; }>("UseRightToLeftReading", "function: Boolean"),
    Method<THeaderSection, +[](THeaderSection*) {}>("ParentBiDiModeChanged", "procedure"),
    Method<THeaderSection, +[](THeaderSection*) { return false; }>("UseRightToLeftAlignment", "function: Boolean"),
    Method<THeaderSection, +[](THeaderSection*) { return false; }>("UseRightToLeftReading", "function: Boolean"),
    // TCustomRichEdit
    Method<TCustomRichEdit,
           +[](TCustomRichEdit* E, const Variant& Rect) {
             // A request without a rectangle is dropped, since an empty one would ask the edit to
             // take on no size at all. The record is passed by its content, and the edit gets no
             // hold on the script's object.
             if (const TRect* R = RecordArg<TRect>(Rect)) E->RequestSize(*R);
           }>("RequestSize", "procedure(const Rect: IDispatch)"),
    Method<TCustomRichEdit, &TCustomRichEdit::SelectionChange>("SelectionChange", "procedure"),
    Method<TCustomRichEdit,
           +[](TCustomRichEdit* E, const AnsiString& S, Integer Start, Integer Length, const Variant& Options) {
             // Eight bits of the options are kept. stWholeWord is position 0 and stMatchCase
             // position 1, so asking for both is 1 + 2 = 3. Start and Length go through untouched,
             // and the result is the number the edit returns, with no translation of a failed
             // search.
             return E->FindText(S, Start, Length, TSearchTypes::FromInteger(SetBits(Options) & 0xFF));
           }>("FindText",
              "function(const SearchStr: string; StartPos: Integer; Length: Integer; Options: TSearchTypes): Integer"),
    Method<TCustomRichEdit, &TCustomRichEdit::Print>("Print", "procedure(const Caption: string)"),
    // TTabSheet
    Method<TTabSheet, +[](TTabSheet* T) { (T->*&TTabSheetAccess::DoHide)(); }>("DoHide", "procedure"),
    Method<TTabSheet, +[](TTabSheet* T) { (T->*&TTabSheetAccess::DoShow)(); }>("DoShow", "procedure"),
    // TToolBar
    Method<TToolBar,
           +[](TToolBar* B, TToolButton* Button) { return (B->*&TToolBarAccess::CheckMenuDropdown)(Button); }>(
        "CheckMenuDropdown", "function(Button: TToolButton): Boolean"),
    Method<TToolBar, &TToolBar::CancelMenu>("CancelMenu", "procedure"),
    Method<TToolBar, +[](TToolBar* B, TToolButton* Button) { (B->*&TToolBarAccess::ClickButton)(Button); }>(
        "ClickButton", "procedure(Button: TToolButton)"),
    Method<TToolBar, +[](TToolBar* B, const Variant& Rect) { return B->GradientDrawToolBar(RectOf(Rect)); }>(
        "GradientDrawToolBar", "function(const ARect: IDispatch): Boolean"),
    Method<TToolBar,
           +[](TToolBar* B, TToolButton* Button, const Variant& State, Integer& Flags) {
             // A script holds the set as an integer, while the tool bar wants a typed set by
             // reference, so a local one stands between them. The mask keeps tbNoEdges (0) to
             // tbNoEtchedEffect (4); 0x25 becomes 0x05. The cast to Cardinal makes the masking
             // work on plain bits, whatever the sign of the number.
             TTBCustomDrawFlags F = TTBCustomDrawFlags::FromInteger(Cardinal(Flags) & 0x1F);
             // F goes in with the script's flags and may come out changed, so the result is kept
             // in a variable until the flags have been written back. Returning straight from this
             // call would lose them.
             const bool Drew = B->GradientDrawButton(Button, DrawStateOf(State), F);
             // Copies the set back into the script's var parameter. Since the set was built from
             // masked bits, this also clears any higher bits the variable held before, even when
             // the tool bar changed nothing.
             Flags = Integer(F.ToInteger());
             // The script receives two answers from one call, this result and the flags stored
             // just before. An exception in the drawing call skips both, and the variable then
             // keeps its old value.
             return Drew;
           }>("GradientDrawButton",
              "function(Button: TToolButton; State: TCustomDrawState; var Flags: TTBCustomDrawFlags): Boolean"),
    Method<TToolBar, +[](TToolBar* B, const Variant& Rect,
                         TControlDrawStage Stage) { return B->CustomDraw(RectOf(Rect), Stage); }>(
        "CustomDraw", "function(const ARect: IDispatch; Stage: TCustomDrawStage): Boolean"),
    Method<TToolBar,
           +[](TToolBar* B, TToolButton* Button, const Variant& State, TControlDrawStage Stage, Integer& Flags) {
             // The same exchange as in GradientDrawButton, with the same five-bit mask. A flag
             // added to the set would need the mask widened in both places, or it would be lost on
             // the way in.
             TTBCustomDrawFlags F = TTBCustomDrawFlags::FromInteger(Cardinal(Flags) & 0x1F);
             // Takes the drawing stage in addition, between the state and the flags, in the order
             // of the script declaration. The result waits in a local for the write-back below.
             const bool Default = B->CustomDrawButton(Button, DrawStateOf(State), Stage, F);
             // Must come after the call, since it carries out what the call put into F. Placed
             // before it, the script would get its own flags back.
             Flags = Integer(F.ToInteger());
             // Passed on without being interpreted, so the script sees the answer exactly as the
             // tool bar gave it.
             return Default;
           }>("CustomDrawButton",
              "function(Button: TToolButton; State: TCustomDrawState; Stage: TCustomDrawStage; var Flags: "
              "TTBCustomDrawFlags): Boolean"),
    Method<TToolBar, &TToolBar::DoQueryInsert>("DoQueryInsert", "function(Index: Integer): Boolean"),
    Method<TToolBar, &TToolBar::DoQueryDelete>("DoQueryDelete", "function(Index: Integer): Boolean"),
    Method<TToolBar, &TToolBar::InitMenu>("InitMenu", "procedure(Button: TToolButton)"),
    Method<TToolBar, &TToolBar::IsCustomDrawn>("IsCustomDrawn",
                                               "function(Target: TCustomDrawTarget; Stage: TCustomDrawStage): Boolean"),
    Method<TToolBar, +[](TToolBar* B) { return ScriptOwned(NewEnumerator<TToolBarEnumerator>(B)); }>(
        "GetEnumerator", "function: TToolBarEnumerator"),
    Method<TToolBar, &TToolBar::TrackMenu>("TrackMenu", "function(Button: TToolButton): Boolean"),
    // TToolBarDockObject
    Method<TToolBarDockObject, &TToolBarDockObject::ToolDockImage>("ToolDockImage",
                                                                   "function(Erase: Boolean): Boolean"),
    // TToolBarEnumerator
    Constructor<TToolBarEnumerator, +[](const TMetaClass*, TToolBar* B) { return NewEnumerator<TToolBarEnumerator>(B); }>(
        "Create", "constructor(AToolBar: TToolBar)"),
    Method<TToolBarEnumerator, &Walk<TToolBarEnumerator, &TToolBarEnumerator::GetCurrent>>("GetCurrent", "function: TToolButton"),
    Method<TToolBarEnumerator, &Walk<TToolBarEnumerator, &TToolBarEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    // TToolButton
    Method<TToolButton, &TToolButton::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TToolButton, &TToolButton::EndUpdate>("EndUpdate", "procedure"),
    Method<TToolButton, &TToolButton::RefreshControl>("RefreshControl", "procedure"),
    Method<TToolButton, &TToolButton::UpdateControl>("UpdateControl", "procedure"),
    Method<TToolButton, +[](TToolButton* B) { return B->CheckMenuDropdown(); }>("CheckMenuDropdown",
                                                                                "function: Boolean"),
    // TTrackBar
    Method<TTrackBar, +[](TTrackBar* T) { (T->*&TTrackBarAccess::Changed)(); }>("Changed", "procedure"),
    Method<TTrackBar, &TTrackBar::SetTick>("SetTick", "procedure(Value: Integer)"),
    // TTreeNode
    Constructor<TTreeNode, &NewAround<TTreeNode, TTreeNodes>>(
        "Create", "constructor(AOwner: TTreeNodes)"),
    MethodByCount<TTreeNode, &TTreeNode::AlphaSort, false>("AlphaSort", "function(ARecurse: Boolean): Boolean"),
    Method<TTreeNode, &TTreeNode::Collapse>("Collapse", "procedure(Recurse: Boolean)"),
    Method<TTreeNode, +[](TTreeNode* N) { N->InTree() ? N->Delete() : FreeScriptObject(N); }>("Delete", "procedure"),
    Method<TTreeNode, &TTreeNode::DeleteChildren>("DeleteChildren", "procedure"),
    Method<TTreeNode, +[](TTreeNode* N, bool TextOnly) { return NewRecord<WRect>(N->DisplayRect(TextOnly)); }>(
        "DisplayRect", "function(TextOnly: Boolean): IDispatch"),
    Method<TTreeNode, &TTreeNode::EditText>("EditText", "function: Boolean"),
    Method<TTreeNode, &TTreeNode::EndEdit>("EndEdit", "procedure(Cancel: Boolean)"),
    Method<TTreeNode, &TTreeNode::Expand>("Expand", "procedure(Recurse: Boolean)"),
    Method<TTreeNode, +[](TTreeNode* N) { return N->TreeView() ? N->TreeView()->Handle() : HWND(0); }>(
        "GetHandle", "function: HWND"),
    Method<TTreeNode, &TTreeNode::getFirstChild>("getFirstChild", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::GetLastChild>("GetLastChild", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::GetNext>("GetNext", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::getNextSibling>("getNextSibling", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::GetNextVisible>("GetNextVisible", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::GetPrev>("GetPrev", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::getPrevSibling>("getPrevSibling", "function: TTreeNode"),
    Method<TTreeNode, &TTreeNode::GetPrevVisible>("GetPrevVisible", "function: TTreeNode"),
    Method<TTreeNode, +[](TTreeNode* N, TTreeNode* V) { return N->HasAsParent(V); }>(
        "HasAsParent", "function(Value: TTreeNode): Boolean"),
    Method<TTreeNode, +[](TTreeNode* N, TTreeNode* V) { return V && V->Parent() == N ? V->Index() : -1; }>(
        "IndexOf", "function(Value: TTreeNode): Integer"),
    Method<TTreeNode, &TTreeNode::MakeVisible>("MakeVisible", "procedure"),
    Method<TTreeNode, &MoveNode>("MoveTo", "procedure(Destination: TTreeNode; Mode: TNodeAttachMode)"),
    Method<TTreeNode, +[](TTreeNode* N) { return !N->Parent() && N->Index() == 0; }>("IsFirstNode",
                                                                                     "function: Boolean"),
    // The node after or before a child of this node
    Method<TTreeNode, +[](TTreeNode*, TTreeNode* Value) { return Value ? Value->getNextSibling() : nullptr; }>(
        "GetNextChild", "function(Value: TTreeNode): TTreeNode"),
    Method<TTreeNode, +[](TTreeNode*, TTreeNode* Value) { return Value ? Value->getPrevSibling() : nullptr; }>(
        "GetPrevChild", "function(Value: TTreeNode): TTreeNode"),
    // TTreeNodes
    Constructor<TTreeNodes, &NewAround<TTreeNodes, TCustomTreeView>>(
        "Create", "constructor(AOwner: TCustomTreeView)"),
    TakesNil(Method<TTreeNodes, &TTreeNodes::AddChildFirst>("AddChildFirst",
                                                            "function(Parent: TTreeNode; const S: string): TTreeNode"),
             "Parent"),
    TakesNil(Method<TTreeNodes, &TTreeNodes::AddChild>("AddChild",
                                                       "function(Parent: TTreeNode; const S: string): TTreeNode"),
             "Parent"),
    TakesNil(Method<TTreeNodes, &TTreeNodes::AddFirst>("AddFirst",
                                                       "function(Sibling: TTreeNode; const S: string): TTreeNode"),
             "Sibling"),
    TakesNil(Method<TTreeNodes, &TTreeNodes::Add>("Add", "function(Sibling: TTreeNode; const S: string): TTreeNode"),
             "Sibling"),
    TakesNil(Method<TTreeNodes, &AddObjectAt<naAddChildFirst>>(
                 "AddChildObjectFirst", "function(Parent: TTreeNode; const S: string; Ptr: Pointer): TTreeNode"),
             "Parent"),
    TakesNil(Method<TTreeNodes, &AddObjectAt<naAddChild>>(
                 "AddChildObject", "function(Parent: TTreeNode; const S: string; Ptr: Pointer): TTreeNode"),
             "Parent"),
    TakesNil(Method<TTreeNodes, &AddObjectAt<naAddFirst>>(
                 "AddObjectFirst", "function(Sibling: TTreeNode; const S: string; Ptr: Pointer): TTreeNode"),
             "Sibling"),
    TakesNil(Method<TTreeNodes, &AddObjectAt<naAdd>>(
                 "AddObject", "function(Sibling: TTreeNode; const S: string; Ptr: Pointer): TTreeNode"),
             "Sibling"),
    TakesNil(
        Method<TTreeNodes, &AttachNode>("AddNode",
                                        "function(Node: TTreeNode; Relative: TTreeNode; const S: string; Ptr: Pointer; "
                                        "Method: TNodeAttachMode): TTreeNode"),
        "Node, Relative"),
    TakesNil(Method<TTreeNodes, &AddObjectAt<naInsert>>(
                 "InsertObject", "function(Sibling: TTreeNode; const S: string; Ptr: Pointer): TTreeNode"),
             "Sibling"),
    TakesNil(
        Method<TTreeNodes, +[](TTreeNodes* N, TTreeNode* Node, TTreeNode* Sibling, const AnsiString& S,
                               void* Ptr) { return AttachNode(N, Node, Sibling, S, Ptr, naInsert); }>(
            "InsertNode", "function(Node: TTreeNode; Sibling: TTreeNode; const S: string; Ptr: Pointer): TTreeNode"),
        "Node, Sibling"),
    MethodByCount<TTreeNodes, +[](TTreeNodes* N, bool Recurse) { return N->Owner()->AlphaSort(Recurse); }, false>(
        "AlphaSort", "function(ARecurse: Boolean): Boolean"),
    Method<TTreeNodes, &TTreeNodes::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TTreeNodes, &TTreeNodes::Clear>("Clear", "procedure"),
    Method<TTreeNodes, &DeleteNode>("Delete", "procedure(Node: TTreeNode)"),
    Method<TTreeNodes, &TTreeNodes::EndUpdate>("EndUpdate", "procedure"),
    Method<TTreeNodes, &TTreeNodes::GetFirstNode>("GetFirstNode", "function: TTreeNode"),
    Method<TTreeNodes, +[](TTreeNodes* N) { return ScriptOwned(NewEnumerator<TTreeNodesEnumerator>(N)); }>(
        "GetEnumerator", "function: TTreeNodesEnumerator"),
    TakesNil(
        Method<TTreeNodes, &TTreeNodes::Insert>("Insert", "function(Sibling: TTreeNode; const S: string): TTreeNode"),
        "Sibling"),
    // TTreeNodesEnumerator
    Constructor<TTreeNodesEnumerator, +[](const TMetaClass*, TTreeNodes* N) { return NewEnumerator<TTreeNodesEnumerator>(N); }>(
        "Create", "constructor(ATreeNodes: TTreeNodes)"),
    Method<TTreeNodesEnumerator, &Walk<TTreeNodesEnumerator, &TTreeNodesEnumerator::GetCurrent>>("GetCurrent", "function: TTreeNode"),
    Method<TTreeNodesEnumerator, &Walk<TTreeNodesEnumerator, &TTreeNodesEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    // TCustomUpDown
    Method<TCustomUpDown, +[](TCustomUpDown* U) { return (U->*&TUpDownAccess::CanChange)(); }>("CanChange",
                                                                                               "function: Boolean"),
    Method<TCustomUpDown, +[](TCustomUpDown* U, TUDBtnType B) { (U->*&TUpDownAccess::Click)(B); }>(
        "Click", "procedure(Button: TUDBtnType)"),

    // Event types
    Event<TCustomSectionNotifyEvent>("TCustomSectionNotifyEvent"),
    Event<TCustomSectionTrackEvent>("TCustomSectionTrackEvent"),
    Event<TDTParseInputEvent>("TDTParseInputEvent"),
    Event<TLVAdvancedCustomDrawItemEvent>("TLVAdvancedCustomDrawItemEvent"),
    Event<TLVAdvancedCustomDrawSubItemEvent>("TLVAdvancedCustomDrawSubItemEvent"),
    Event<TLVChangeEvent>("TLVChangeEvent"),
    Event<TLVChangingEvent>("TLVChangingEvent"),
    Event<TLVColumnClickEvent>("TLVColumnClickEvent"),
    Event<TLVCompareEvent>("TLVCompareEvent"),
    Event<TLVCustomDrawItemEvent>("TLVCustomDrawItemEvent"),
    Event<TLVCustomDrawSubItemEvent>("TLVCustomDrawSubItemEvent"),
    Event<TLVDeletedEvent>("TLVDeletedEvent"),
    Event<TLVEditedEvent>("TLVEditedEvent"),
    Event<TLVEditingEvent>("TLVEditingEvent"),
    Event<TLVInfoTipEvent>("TLVInfoTipEvent"),
    Event<TLVNotifyEvent>("TLVNotifyEvent"),
    Event<TLVOwnerDataEvent>("TLVOwnerDataEvent"),
    Event<TLVOwnerDataHintEvent>("TLVOwnerDataHintEvent"),
    Event<TLVOwnerDataStateChangeEvent>("TLVOwnerDataStateChangeEvent"),
    Event<TLVSelectItemEvent>("TLVSelectItemEvent"),
    Event<TLVSubItemImageEvent>("TLVSubItemImageEvent"),
    Event<TOnGetMonthInfoEvent>("TOnGetMonthInfoEvent"),
    Event<TPageScrollEvent>("TPageScrollEvent"),
    Event<TRichEditProtectChange>("TRichEditProtectChange"),
    Event<TRichEditSaveClipboard>("TRichEditSaveClipboard"),
    Event<TSectionDragEvent>("TSectionDragEvent"),
    Event<TSectionNotifyEvent>("TSectionNotifyEvent"),
    Event<TSectionTrackEvent>("TSectionTrackEvent"),
    Event<TTBAdvancedCustomDrawBtnEvent>("TTBAdvancedCustomDrawBtnEvent"),
    Event<TTBButtonEvent>("TTBButtonEvent"),
    Event<TTBCustomDrawBtnEvent>("TTBCustomDrawBtnEvent"),
    Event<TTBCustomizeQueryEvent>("TTBCustomizeQueryEvent"),
    Event<TTBNewButtonEvent>("TTBNewButtonEvent"),
    Event<TTVAdvancedCustomDrawItemEvent>("TTVAdvancedCustomDrawItemEvent"),
    Event<TTVChangedEvent>("TTVChangedEvent"),
    Event<TTVChangingEvent>("TTVChangingEvent"),
    Event<TTVCollapsingEvent>("TTVCollapsingEvent"),
    Event<TTVCompareEvent>("TTVCompareEvent"),
    Event<TTVCustomDrawItemEvent>("TTVCustomDrawItemEvent"),
    Event<TTVEditedEvent>("TTVEditedEvent"),
    Event<TTVEditingEvent>("TTVEditingEvent"),
    Event<TTVExpandedEvent>("TTVExpandedEvent"),
    Event<TTVExpandingEvent>("TTVExpandingEvent"),
    Event<TTabChangingEvent>("TTabChangingEvent"),
    Event<TTabGetImageEvent>("TTabGetImageEvent"),
    Event<TUDChangingEvent>("TUDChangingEvent"),
    Event<TUDChangingEventEx>("TUDChangingEventEx"),
    Event<TUDClickEvent>("TUDClickEvent"),
    // Handlers of events with a point or a rectangle among their arguments.
    HandlerType<TDrawPanelEvent>("TDrawPanelEvent"),
    HandlerType<TDrawSectionEvent>("TDrawSectionEvent"),
    HandlerType<TDrawTabEvent>("TDrawTabEvent"),
    HandlerType<TLVAdvancedCustomDrawEvent>("TLVAdvancedCustomDrawEvent"),
    HandlerType<TLVColumnRClickEvent>("TLVColumnRClickEvent"),
    HandlerType<TLVCustomDrawEvent>("TLVCustomDrawEvent"),
    HandlerType<TLVDrawItemEvent>("TLVDrawItemEvent"),
    HandlerType<TLVOwnerDataFindEvent>("TLVOwnerDataFindEvent"),
    HandlerType<TRichEditResizeEvent>("TRichEditResizeEvent"),
    HandlerType<TTBAdvancedCustomDrawEvent>("TTBAdvancedCustomDrawEvent"),
    HandlerType<TTBCustomDrawEvent>("TTBCustomDrawEvent"),
    HandlerType<TTVAdvancedCustomDrawEvent>("TTVAdvancedCustomDrawEvent"),
    HandlerType<TTVCustomDrawEvent>("TTVCustomDrawEvent"),

    Class<ECommonCalendarError>(),
    Class<EDateTimeError>(),
    Class<EMonthCalError>(),
    Class<ETreeViewError>(),
    Class<TAnimate>(),
    Class<TComboBoxEx>(),
    Class<TComboBoxExActionLink>(),
    Class<TComboBoxExStrings>(),
    Class<TComboExItem>(),
    Class<TComboExItems>(),
    Class<TCommonCalendar>(),
    Class<TConversion>(),
    Class<TCoolBand>(),
    Class<TCoolBands>(),
    Class<TCoolBar>(),
    Class<TCustomComboBoxEx>(),
    Class<TCustomHeaderControl>(),
    Class<TCustomHotKey>(),
    Class<TCustomListView>(),
    Class<TCustomRichEdit>(),
    Class<TCustomStatusBar>(),
    Class<TCustomTabControl>(),
    Class<TCustomTreeView>(),
    Class<TCustomUpDown>(),
    Class<TDateTimePicker>(),
    Class<THeaderControl>(),
    Class<THeaderSection>(),
    Class<THeaderSections>(),
    Class<THotKey>(),
    Class<TIconOptions>(),
    Class<TListColumn>(),
    Class<TListColumns>(),
    Class<TListItem>(),
    Class<TListItems>(),
    Class<TListItemsEnumerator>(),
    Class<TListView>(),
    Class<TListViewActionLink>(),
    Class<TMonthCalColors>(),
    Class<TMonthCalendar>(),
    Class<TPageControl>(),
    Class<TPageScroller>(),
    Class<TParaAttributes>(),
    Class<TProgressBar>(),
    Class<TRichEdit>(),
    Class<TStatusBar>(),
    Class<TStatusPanel>(),
    Class<TStatusPanels>(),
    Class<TTabControl>(),
    Class<TTabSheet>(),
    Class<TTextAttributes>(),
    Class<TToolBar>(),
    Class<TToolBarDockObject>(),
    Class<TToolBarEnumerator>(),
    Class<TToolButton>(),
    Class<TToolButtonActionLink>(),
    Class<TTrackBar>(),
    Class<TTreeNode>(),
    Class<TTreeNodes>(),
    Class<TTreeNodesEnumerator>(),
    Class<TTreeView>(),
    Class<TUpDown>(),
    Class<TWorkArea>(),
    Class<TWorkAreas>(),

    // Enumeration values and the common-controls constants
    TypedConstant("htAbove", 0, varByte),
    TypedConstant("htBelow", 1, varByte),
    TypedConstant("htNowhere", 2, varByte),
    TypedConstant("htOnItem", 3, varByte),
    TypedConstant("htOnButton", 4, varByte),
    TypedConstant("htOnIcon", 5, varByte),
    TypedConstant("htOnIndent", 6, varByte),
    TypedConstant("htOnLabel", 7, varByte),
    TypedConstant("htOnRight", 8, varByte),
    TypedConstant("htOnStateIcon", 9, varByte),
    TypedConstant("htToLeft", 10, varByte),
    TypedConstant("htToRight", 11, varByte),
    TypedConstant("tpTop", 0, varByte),
    TypedConstant("tpBottom", 1, varByte),
    TypedConstant("tpLeft", 2, varByte),
    TypedConstant("tpRight", 3, varByte),
    TypedConstant("tsTabs", 0, varByte),
    TypedConstant("tsButtons", 1, varByte),
    TypedConstant("tsFlatButtons", 2, varByte),
    TypedConstant("psText", 0, varByte),
    TypedConstant("psOwnerDraw", 1, varByte),
    TypedConstant("pbNone", 0, varByte),
    TypedConstant("pbLowered", 1, varByte),
    TypedConstant("pbRaised", 2, varByte),
    TypedConstant("dtControl", 0, varByte),
    TypedConstant("dtItem", 1, varByte),
    TypedConstant("dtSubItem", 2, varByte),
    TypedConstant("cdPrePaint", 0, varByte),
    TypedConstant("cdPostPaint", 1, varByte),
    TypedConstant("cdPreErase", 2, varByte),
    TypedConstant("cdPostErase", 3, varByte),
    TypedConstant("cdsSelected", 0, varByte),
    TypedConstant("cdsGrayed", 1, varByte),
    TypedConstant("cdsDisabled", 2, varByte),
    TypedConstant("cdsChecked", 3, varByte),
    TypedConstant("cdsFocused", 4, varByte),
    TypedConstant("cdsDefault", 5, varByte),
    TypedConstant("cdsHot", 6, varByte),
    TypedConstant("cdsMarked", 7, varByte),
    TypedConstant("cdsIndeterminate", 8, varByte),
    TypedConstant("hsText", 0, varByte),
    TypedConstant("hsOwnerDraw", 1, varByte),
    TypedConstant("tsTrackBegin", 0, varByte),
    TypedConstant("tsTrackMove", 1, varByte),
    TypedConstant("tsTrackEnd", 2, varByte),
    TypedConstant("hsButtons", 0, varByte),
    TypedConstant("hsFlat", 1, varByte),
    TypedConstant("nsCut", 0, varByte),
    TypedConstant("nsDropHilited", 1, varByte),
    TypedConstant("nsFocused", 2, varByte),
    TypedConstant("nsSelected", 3, varByte),
    TypedConstant("nsExpanded", 4, varByte),
    TypedConstant("naAdd", 0, varByte),
    TypedConstant("naAddFirst", 1, varByte),
    TypedConstant("naAddChild", 2, varByte),
    TypedConstant("naAddChildFirst", 3, varByte),
    TypedConstant("naInsert", 4, varByte),
    TypedConstant("taAddFirst", 0, varByte),
    TypedConstant("taAdd", 1, varByte),
    TypedConstant("taInsert", 2, varByte),
    TypedConstant("stNone", 0, varByte),
    TypedConstant("stData", 1, varByte),
    TypedConstant("stText", 2, varByte),
    TypedConstant("stBoth", 3, varByte),
    TypedConstant("msControlSelect", 0, varByte),
    TypedConstant("msShiftSelect", 1, varByte),
    TypedConstant("msVisibleOnly", 2, varByte),
    TypedConstant("msSiblingOnly", 3, varByte),
    TypedConstant("trHorizontal", 0, varByte),
    TypedConstant("trVertical", 1, varByte),
    TypedConstant("tmBottomRight", 0, varByte),
    TypedConstant("tmTopLeft", 1, varByte),
    TypedConstant("tmBoth", 2, varByte),
    TypedConstant("tsNone", 0, varByte),
    TypedConstant("tsAuto", 1, varByte),
    TypedConstant("tsManual", 2, varByte),
    TypedConstant("ptNone", 0, varByte),
    TypedConstant("ptTop", 1, varByte),
    TypedConstant("ptLeft", 2, varByte),
    TypedConstant("ptBottom", 3, varByte),
    TypedConstant("ptRight", 4, varByte),
    TypedConstant("pbHorizontal", 0, varByte),
    TypedConstant("pbVertical", 1, varByte),
    TypedConstant("atSelected", 0, varByte),
    TypedConstant("atDefaultText", 1, varByte),
    TypedConstant("caBold", 0, varByte),
    TypedConstant("caColor", 1, varByte),
    TypedConstant("caFace", 2, varByte),
    TypedConstant("caItalic", 3, varByte),
    TypedConstant("caSize", 4, varByte),
    TypedConstant("caStrikeOut", 5, varByte),
    TypedConstant("caUnderline", 6, varByte),
    TypedConstant("caProtected", 7, varByte),
    TypedConstant("nsNone", 0, varByte),
    TypedConstant("nsBullet", 1, varByte),
    TypedConstant("stWholeWord", 0, varByte),
    TypedConstant("stMatchCase", 1, varByte),
    TypedConstant("udLeft", 0, varByte),
    TypedConstant("udRight", 1, varByte),
    TypedConstant("udHorizontal", 0, varByte),
    TypedConstant("udVertical", 1, varByte),
    TypedConstant("btNext", 0, varByte),
    TypedConstant("btPrev", 1, varByte),
    TypedConstant("updNone", 0, varByte),
    TypedConstant("updUp", 1, varByte),
    TypedConstant("updDown", 2, varByte),
    TypedConstant("hkShift", 0, varByte),
    TypedConstant("hkCtrl", 1, varByte),
    TypedConstant("hkAlt", 2, varByte),
    TypedConstant("hkExt", 3, varByte),
    TypedConstant("hcNone", 0, varByte),
    TypedConstant("hcShift", 1, varByte),
    TypedConstant("hcCtrl", 2, varByte),
    TypedConstant("hcAlt", 3, varByte),
    TypedConstant("hcShiftCtrl", 4, varByte),
    TypedConstant("hcShiftAlt", 5, varByte),
    TypedConstant("hcCtrlAlt", 6, varByte),
    TypedConstant("hcShiftCtrlAlt", 7, varByte),
    TypedConstant("ColumnHeaderWidth", -2, varShortInt),
    TypedConstant("ColumnTextWidth", -1, varShortInt),
    TypedConstant("drBounds", 0, varByte),
    TypedConstant("drIcon", 1, varByte),
    TypedConstant("drLabel", 2, varByte),
    TypedConstant("drSelectBounds", 3, varByte),
    TypedConstant("iaTop", 0, varByte),
    TypedConstant("iaLeft", 1, varByte),
    TypedConstant("arAlignBottom", 0, varByte),
    TypedConstant("arAlignLeft", 1, varByte),
    TypedConstant("arAlignRight", 2, varByte),
    TypedConstant("arAlignTop", 3, varByte),
    TypedConstant("arDefault", 4, varByte),
    TypedConstant("arSnapToGrid", 5, varByte),
    TypedConstant("vsIcon", 0, varByte),
    TypedConstant("vsSmallIcon", 1, varByte),
    TypedConstant("vsList", 2, varByte),
    TypedConstant("vsReport", 3, varByte),
    TypedConstant("isNone", 0, varByte),
    TypedConstant("isCut", 1, varByte),
    TypedConstant("isDropHilited", 2, varByte),
    TypedConstant("isFocused", 3, varByte),
    TypedConstant("isSelected", 4, varByte),
    TypedConstant("isActivating", 5, varByte),
    TypedConstant("ctText", 0, varByte),
    TypedConstant("ctImage", 1, varByte),
    TypedConstant("ctState", 2, varByte),
    TypedConstant("ifData", 0, varByte),
    TypedConstant("ifPartialString", 1, varByte),
    TypedConstant("ifExactString", 2, varByte),
    TypedConstant("ifNearest", 3, varByte),
    TypedConstant("sdLeft", 0, varByte),
    TypedConstant("sdRight", 1, varByte),
    TypedConstant("sdAbove", 2, varByte),
    TypedConstant("sdBelow", 3, varByte),
    TypedConstant("sdAll", 4, varByte),
    TypedConstant("htHandPoint", 0, varByte),
    TypedConstant("htUnderlineCold", 1, varByte),
    TypedConstant("htUnderlineHot", 2, varByte),
    TypedConstant("irText", 0, varByte),
    TypedConstant("irImage", 1, varByte),
    TypedConstant("irParam", 2, varByte),
    TypedConstant("irState", 3, varByte),
    TypedConstant("irIndent", 4, varByte),
    TypedConstant("aviNone", 0, varByte),
    TypedConstant("aviFindFolder", 1, varByte),
    TypedConstant("aviFindFile", 2, varByte),
    TypedConstant("aviFindComputer", 3, varByte),
    TypedConstant("aviCopyFiles", 4, varByte),
    TypedConstant("aviCopyFile", 5, varByte),
    TypedConstant("aviRecycleFile", 6, varByte),
    TypedConstant("aviEmptyRecycle", 7, varByte),
    TypedConstant("aviDeleteFile", 8, varByte),
    TypedConstant("CN_DROPDOWNCLOSED", 0x1400, varWord),
    TypedConstant("tbsButton", 0, varByte),
    TypedConstant("tbsCheck", 1, varByte),
    TypedConstant("tbsDropDown", 2, varByte),
    TypedConstant("tbsSeparator", 3, varByte),
    TypedConstant("tbsDivider", 4, varByte),
    TypedConstant("tbsTextButton", 5, varByte),
    TypedConstant("tbsChecked", 0, varByte),
    TypedConstant("tbsPressed", 1, varByte),
    TypedConstant("tbsEnabled", 2, varByte),
    TypedConstant("tbsHidden", 3, varByte),
    TypedConstant("tbsIndeterminate", 4, varByte),
    TypedConstant("tbsWrap", 5, varByte),
    TypedConstant("tbsEllipses", 6, varByte),
    TypedConstant("tbsMarked", 7, varByte),
    TypedConstant("tbNoEdges", 0, varByte),
    TypedConstant("tbHiliteHotTrack", 1, varByte),
    TypedConstant("tbNoOffset", 2, varByte),
    TypedConstant("tbNoMark", 3, varByte),
    TypedConstant("tbNoEtchedEffect", 4, varByte),
    TypedConstant("gdoHotTrack", 0, varByte),
    TypedConstant("gdoGradient", 1, varByte),
    TypedConstant("dsNormal", 0, varByte),
    TypedConstant("dsGradient", 1, varByte),
    TypedConstant("CN_BANDCHANGE", 0x1400, varWord),
    TypedConstant("bmNone", 0, varByte),
    TypedConstant("bmClick", 1, varByte),
    TypedConstant("bmDblClick", 2, varByte),
    TypedConstant("dowMonday", 0, varByte),
    TypedConstant("dowTuesday", 1, varByte),
    TypedConstant("dowWednesday", 2, varByte),
    TypedConstant("dowThursday", 3, varByte),
    TypedConstant("dowFriday", 4, varByte),
    TypedConstant("dowSaturday", 5, varByte),
    TypedConstant("dowSunday", 6, varByte),
    TypedConstant("dowLocaleDefault", 7, varByte),
    TypedConstant("dtkDate", 0, varByte),
    TypedConstant("dtkTime", 1, varByte),
    TypedConstant("dmComboBox", 0, varByte),
    TypedConstant("dmUpDown", 1, varByte),
    TypedConstant("dfShort", 0, varByte),
    TypedConstant("dfLong", 1, varByte),
    TypedConstant("dtaLeft", 0, varByte),
    TypedConstant("dtaRight", 1, varByte),
    TypedConstant("soHorizontal", 0, varByte),
    TypedConstant("soVertical", 1, varByte),
    TypedConstant("sbFirst", 0, varByte),
    TypedConstant("sbLast", 1, varByte),
    TypedConstant("bsNormal", 0, varByte),
    TypedConstant("bsInvisible", 1, varByte),
    TypedConstant("bsGrayed", 2, varByte),
    TypedConstant("bsDepressed", 3, varByte),
    TypedConstant("bsHot", 4, varByte),
    TypedConstant("csExDropDown", 0, varByte),
    TypedConstant("csExSimple", 1, varByte),
    TypedConstant("csExDropDownList", 2, varByte),
    TypedConstant("csExCaseSensitive", 0, varByte),
    TypedConstant("csExNoEditImage", 1, varByte),
    TypedConstant("csExNoEditImageIndent", 2, varByte),
    TypedConstant("csExNoSizeLimit", 3, varByte),
    TypedConstant("csExPathWordBreak", 4, varByte),
    TypedConstant("acoAutoSuggest", 0, varByte),
    TypedConstant("acoAutoAppend", 1, varByte),
    TypedConstant("acoSearch", 2, varByte),
    TypedConstant("acoFilterPrefixes", 3, varByte),
    TypedConstant("acoUseTab", 4, varByte),
    TypedConstant("acoUpDownKeyDropsList", 5, varByte),
    TypedConstant("acoRtlReading", 6, varByte),
    TypedConstant("ComCtlVersionIE3", 0x40046, varLongWord),
    TypedConstant("ComCtlVersionIE4", 0x40047, varLongWord),
    TypedConstant("ComCtlVersionIE401", 0x40048, varLongWord),
    TypedConstant("ComCtlVersionIE5", 0x50050, varLongWord),
    TypedConstant("ComCtlVersionIE501", 0x50051, varLongWord),
    TypedConstant("ComCtlVersionIE6", 0x60000, varLongWord),

    // TAnimate
    Property<TAnimate, &TAnimate::FrameCount>("FrameCount", "Integer"),
    Property<TAnimate, &TAnimate::FrameHeight>("FrameHeight", "Integer"),
    Property<TAnimate, &TAnimate::FrameWidth>("FrameWidth", "Integer"),
    Property<TAnimate, &TAnimate::Open, &TAnimate::SetOpen>("Open", "Boolean"),
    Property<TAnimate, &TAnimate::ResHandle, &TAnimate::SetResHandle>("ResHandle", "THandle"),
    Property<TAnimate, &TAnimate::ResId, &TAnimate::SetResId>("ResId", "Integer"),
    Property<TAnimate, &TAnimate::ResName, &TAnimate::SetResName>("ResName", "string"),
    // TCustomListView
    Property<TCustomListView, &TCustomListView::Canvas>("Canvas", "TCanvas"),
    Property<TCustomListView, &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes>("Checkboxes", "Boolean"),
    Property<TCustomListView, +[](TCustomListView* L, Integer I) { return Checked(L->Column(I), I); }>("Column",
                                                                                                       "TListColumn"),
    Property<TCustomListView, &TCustomListView::FlatScrollBars, &TCustomListView::SetFlatScrollBars>("FlatScrollBars",
                                                                                                     "Boolean"),
    Property<TCustomListView, &TCustomListView::FullDrag, &TCustomListView::SetFullDrag>("FullDrag", "Boolean"),
    Property<TCustomListView, &TCustomListView::GridLines, &TCustomListView::SetGridLines>("GridLines", "Boolean"),
    Property<TCustomListView, &TCustomListView::HotTrack, &TCustomListView::SetHotTrack>("HotTrack", "Boolean"),
    Property<TCustomListView, +[](TCustomListView* L) { return Integer(L->HotTrackStyles().ToInteger()); },
             +[](TCustomListView* L, const Variant& V) {
               // Three bits are kept, for htHandPoint (0) to htUnderlineHot (2); choosing those
               // two gives 1 + 4 = 5. The value comes as a Variant so that SetBits can take what
               // the script passes for a set, while the getter above returns the plain integer
               // form. What is read can be assigned back without change.
               L->SetHotTrackStyles(TListHotTrackStyles::FromInteger(SetBits(V) & 0x7));
             }>("HotTrackStyles", "TListHotTrackStyles"),
    Property<TCustomListView, &TCustomListView::ItemFocused, &TCustomListView::SetItemFocused>("ItemFocused",
                                                                                               "TListItem"),
    Property<TCustomListView, &TCustomListView::RowSelect, &TCustomListView::SetRowSelect>("RowSelect", "Boolean"),
    Property<TCustomListView, &TCustomListView::SelCount>("SelCount", "Integer"),
    Property<TCustomListView, &TCustomListView::Selected, &TCustomListView::SetSelected>("Selected", "TListItem"),
    Property<TCustomListView, &TCustomListView::TopItem>("TopItem", "TListItem"),
    Property<TCustomListView, &TCustomListView::DropTarget, &TCustomListView::SetDropTarget>("DropTarget", "TListItem"),
    Property<TCustomListView, +[](TCustomListView* L) { return NewRecord<WPoint>(L->ViewOrigin()); }>("ViewOrigin",
                                                                                                      "TPoint"),
    Property<TCustomListView, &TCustomListView::VisibleRowCount>("VisibleRowCount", "Integer"),
    Property<TCustomListView, +[](TCustomListView* L) { return NewRecord<WRect>(L->BoundingRect()); }>("BoundingRect",
                                                                                                       "TRect"),
    Property<TCustomListView, &TCustomListView::WorkAreas>("WorkAreas", "TWorkAreas"),
    // TCustomTabControl
    Property<TCustomTabControl, &TCustomTabControl::Canvas>("Canvas", "TCanvas"),
    Property<TCustomTabControl, &TCustomTabControl::TabStop, &TCustomTabControl::SetTabStop>("TabStop", "Boolean"),
    // TCustomTreeView
    Property<TCustomTreeView, &TCustomTreeView::Canvas>("Canvas", "TCanvas"),
    Property<TCustomTreeView, &TCustomTreeView::Selected, &TCustomTreeView::SetSelected>("Selected", "TTreeNode"),
    Property<TCustomTreeView, &TCustomTreeView::TopItem, &TCustomTreeView::SetTopItem>("TopItem", "TTreeNode"),
    Property<TCustomTreeView, &TCustomTreeView::DropTarget, &TCustomTreeView::SetDropTarget>("DropTarget", "TTreeNode"),
    Property<TCustomTreeView, &TCustomTreeView::SelectionCount>("SelectionCount", "Cardinal"),
    Property<TCustomTreeView, &TCustomTreeView::Selections>("Selections", "TTreeNode"),
    // TComboBoxExStrings, TComboExItems, TCustomComboBoxEx
    Property<TComboBoxExStrings, &TComboBoxExStrings::SortType, &TComboBoxExStrings::SetSortType>("SortType",
                                                                                                  "TListItemsSortType"),
    Property<TComboBoxExStrings, &TComboBoxExStrings::ItemsEx, &TComboBoxExStrings::SetItemsEx>("ItemsEx",
                                                                                                "TComboExItems"),
    Property<TComboExItems,
             +[](TComboExItems* C, Integer I) {
               // The range is tested before ComboItems is called, so the collection never sees a
               // bad index; the null that takes its place makes Checked raise the list error. With
               // three items, indexes 0 to 2 give an item and 3 raises, and in an empty collection
               // every index raises.
               return Checked(I >= 0 && I < C->Count() ? C->ComboItems(I) : nullptr, I);
             }>("ComboItems", "TComboExItem"),
    Property<TCustomComboBoxEx, +[](TCustomComboBoxEx* C) { return Integer(C->AutoCompleteOptions().ToInteger()); },
             +[](TCustomComboBoxEx* C, const Variant& V) {
               // The mask has seven bits, for acoAutoSuggest (0) to acoRtlReading (6). As an
               // example, acoSearch with acoUseTab is 4 + 16 = 20. Assigning replaces the whole
               // set, so a script that wants to add one option must read the property, add the bit
               // and write it back.
               C->SetAutoCompleteOptions(TAutoCompleteOptions::FromInteger(SetBits(V) & 0x7F));
             }>("AutoCompleteOptions", "TAutoCompleteOptions"),
    Property<TCustomComboBoxEx, &TCustomComboBoxEx::DropDownCount, &TCustomComboBoxEx::SetDropDownCount>(
        "DropDownCount", "Integer"),
    Property<TCustomComboBoxEx, &TCustomComboBoxEx::Images, &TCustomComboBoxEx::SetImages>("Images",
                                                                                           "TCustomImageList"),
    Property<TCustomComboBoxEx, &TCustomComboBoxEx::ItemsEx, &TCustomComboBoxEx::SetItemsEx>("ItemsEx",
                                                                                             "TComboExItems"),
    Property<TCustomComboBoxEx, &TCustomComboBoxEx::SelText, &TCustomComboBoxEx::SetSelText>("SelText", "string"),
    Property<TCustomComboBoxEx, &TCustomComboBoxEx::Style, &TCustomComboBoxEx::SetStyle>("Style", "TComboBoxExStyle"),
    Property<TCustomComboBoxEx, +[](TCustomComboBoxEx* C) { return Integer(C->StyleEx().ToInteger()); },
             +[](TCustomComboBoxEx* C, const Variant& V) {
               // Five bits are kept, for csExCaseSensitive (0) to csExPathWordBreak (4). This set
               // is separate from the Style property, whose values csExDropDown to
               // csExDropDownList begin at 0 as well but are single choices, not bits to combine.
               C->SetStyleEx(TComboBoxExStyles::FromInteger(SetBits(V) & 0x1F));
             }>("StyleEx", "TComboBoxExStyles"),
    // TCoolBand, TCoolBands
    Property<TCoolBand, &TCoolBand::Height>("Height", "Integer"),
    Property<TCoolBands, &TCoolBands::CoolBar>("CoolBar", "TCoolBar"),
    Property<TCoolBands,
             +[](TCoolBands* B, Integer I) { return Checked(I >= 0 && I < B->Count() ? B->Items(I) : nullptr, I); }>(
        "Items", "TCoolBand", true),
    // TCustomHeaderControl
    Property<TCustomHeaderControl, &TCustomHeaderControl::Canvas>("Canvas", "TCanvas"),
    // TDateTimePicker
    Property<TDateTimePicker, &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime>("DateTime", "TDateTime"),
    Property<TDateTimePicker, &TDateTimePicker::DroppedDown>("DroppedDown", "Boolean"),
    // THeaderSection, THeaderSections
    Property<THeaderSection, &THeaderSection::Left>("Left", "Integer"),
    Property<THeaderSection, &THeaderSection::Right>("Right", "Integer"),
    Property<THeaderSections, &THeaderSections::Items>("Items", "THeaderSection", true),
    // TListColumns
    Property<TListColumn, &TListColumn::Width>("WidthType", "TWidth"),
    Property<TListColumns, &TListColumns::Items>("Items", "TListColumn", true),
    // TListItem
    Property<TListItem, &TListItem::Caption, &TListItem::SetCaption>("Caption", "string"),
    Property<TListItem, &TListItem::Checked, &TListItem::SetChecked>("Checked", "Boolean"),
    Property<TListItem, &TListItem::Cut, &TListItem::SetCut>("Cut", "Boolean"),
    Property<TListItem, &TListItem::Data, &TListItem::SetData>("Data", "Pointer"),
    Property<TListItem, &TListItem::Deleting>("Deleting", "Boolean"),
    Property<TListItem, &TListItem::DropTarget, &TListItem::SetDropTarget>("DropTarget", "Boolean"),
    Property<TListItem, &TListItem::Focused, &TListItem::SetFocused>("Focused", "Boolean"),
    Property<TListItem, +[](TListItem* I) { return I->ListView() ? I->ListView()->Handle() : HWND(0); }>("Handle",
                                                                                                         "HWND"),
    Property<TListItem, &TListItem::ImageIndex, &TListItem::SetImageIndex>("ImageIndex", "TImageIndex"),
    Property<TListItem, &TListItem::Indent, &TListItem::SetIndent>("Indent", "Integer"),
    Property<TListItem, &TListItem::Index>("Index", "Integer"),
    Property<TListItem, &TListItem::Left, &TListItem::SetLeft>("Left", "Integer"),
    Property<TListItem, &TListItem::ListView>("ListView", "TCustomListView"),
    Property<TListItem, &TListItem::Owner>("Owner", "TListItems"),
    Property<TListItem, &TListItem::OverlayIndex, &TListItem::SetOverlayIndex>("OverlayIndex", "TImageIndex"),
    Property<TListItem, +[](TListItem* I) { return NewRecord<WPoint>(I->Position()); },
             +[](TListItem* I, const Variant& V) {
               // Assigning something that is not a point changes nothing and raises no error.
               // Reading gives a new record each time, so a script that changes a coordinate of
               // what it read must assign the record back for the item to move.
               if (const TPoint* P = RecordArg<TPoint>(V)) I->SetPosition(*P);
             }>("Position", "TPoint"),
    Property<TListItem, &TListItem::Selected, &TListItem::SetSelected>("Selected", "Boolean"),
    Property<TListItem, &TListItem::StateIndex, &TListItem::SetStateIndex>("StateIndex", "TImageIndex"),
    Property<TListItem, &TListItem::SubItems, &TListItem::SetSubItems>("SubItems", "TStrings"),
    Property<TListItem, &TListItem::SubItemImages, &TListItem::SetSubItemImages>("SubItemImages", "Integer"),
    Property<TListItem, &TListItem::Top, &TListItem::SetTop>("Top", "Integer"),
    // TListItems
    Property<TListItems, &TListItems::Count, &TListItems::SetCount>("Count", "Integer"),
    Property<TListItems, +[](TListItems* L) { return L->Owner() ? L->Owner()->Handle() : HWND(0); }>("Handle", "HWND"),
    Property<TListItems, &TListItems::Item>("Item", "TListItem", true),
    Property<TListItems, &TListItems::Owner>("Owner", "TCustomListView"),
    Property<TListItemsEnumerator, &Walk<TListItemsEnumerator, &TListItemsEnumerator::GetCurrent>>("Current", "TListItem"),
    // TPageControl
    Property<TPageControl, &TPageControl::ActivePageIndex, &TPageControl::SetActivePageIndex>("ActivePageIndex",
                                                                                              "Integer"),
    Property<TPageControl, &TPageControl::PageCount>("PageCount", "Integer"),
    Property<TPageControl, &TPageControl::Pages>("Pages", "TTabSheet"),
    // TParaAttributes
    Property<TParaAttributes, &TParaAttributes::Alignment, &TParaAttributes::SetAlignment>("Alignment", "TAlignment"),
    Property<TParaAttributes, &TParaAttributes::FirstIndent, &TParaAttributes::SetFirstIndent>("FirstIndent",
                                                                                               "Longint"),
    Property<TParaAttributes, &TParaAttributes::LeftIndent, &TParaAttributes::SetLeftIndent>("LeftIndent", "Longint"),
    Property<TParaAttributes, &TParaAttributes::Numbering, &TParaAttributes::SetNumbering>("Numbering",
                                                                                           "TNumberingStyle"),
    Property<TParaAttributes, &TParaAttributes::RightIndent, &TParaAttributes::SetRightIndent>("RightIndent",
                                                                                               "Longint"),
    Property<TParaAttributes, &TParaAttributes::Tab, &TParaAttributes::SetTab>("Tab", "Longint"),
    Property<TParaAttributes, &TParaAttributes::TabCount, &TParaAttributes::SetTabCount>("TabCount", "Integer"),
    // TCustomRichEdit
    Property<TCustomRichEdit, &TCustomRichEdit::DefAttributes, &TCustomRichEdit::SetDefAttributes>("DefAttributes",
                                                                                                   "TTextAttributes"),
    Property<TCustomRichEdit, &TCustomRichEdit::SelAttributes, &TCustomRichEdit::SetSelAttributes>("SelAttributes",
                                                                                                   "TTextAttributes"),
    Property<TCustomRichEdit, +[](TCustomRichEdit* E) { return NewRecord<WRect>(E->PageRect()); },
             +[](TCustomRichEdit* E, const Variant& V) {
               // The getter hands out a fresh record, so changing its Left or Right does not reach
               // the edit; the whole rectangle has to be assigned. A value that holds none is
               // ignored and the page keeps its old bounds.
               if (const TRect* R = RecordArg<TRect>(V)) E->SetPageRect(*R);
             }>("PageRect", "TRect"),
    Property<TCustomRichEdit, &TCustomRichEdit::Paragraph>("Paragraph", "TParaAttributes"),
    // TCustomStatusBar, TStatusPanels
    Property<TCustomStatusBar, &TCustomStatusBar::Canvas>("Canvas", "TCanvas"),
    Property<TCustomStatusBar, &TCustomStatusBar::AutoHint, &TCustomStatusBar::SetAutoHint>("AutoHint", "Boolean"),
    Property<TCustomStatusBar, &TCustomStatusBar::Panels, &TCustomStatusBar::SetPanels>("Panels", "TStatusPanels"),
    Property<TCustomStatusBar, &TCustomStatusBar::SimplePanel, &TCustomStatusBar::SetSimplePanel>("SimplePanel",
                                                                                                  "Boolean"),
    Property<TCustomStatusBar, &TCustomStatusBar::SimpleText, &TCustomStatusBar::SetSimpleText>("SimpleText", "string"),
    Property<TCustomStatusBar, &TCustomStatusBar::SizeGrip, &TCustomStatusBar::SetSizeGrip>("SizeGrip", "Boolean"),
    Property<TCustomStatusBar, &TCustomStatusBar::UseSystemFont, &TCustomStatusBar::SetUseSystemFont>("UseSystemFont",
                                                                                                      "Boolean"),
    Property<TStatusPanels, &TStatusPanels::Items>("Items", "TStatusPanel", true),
    // TTabControl
    Property<TTabControl, +[](TTabControl* T) { return NewRecord<WRect>(T->DisplayRect()); }>("DisplayRect", "TRect"),
    // TTabSheet
    Property<TTabSheet, &TTabSheet::PageControl,
             +[](TTabSheet* S, TPageControl* P) {
               // Has to run before the next line, which looks at the parent this call leaves
               // behind. Reversing the two would settle the ownership by the page control the
               // sheet had before.
               S->SetPageControl(P);
               // The condition is taken from the sheet's real state and not from P, so it also
               // holds for a nil: a sheet with a parent is lent to its page control, and one taken
               // out of it, with no parent left, is no longer lent. Without this step, the script
               // and the page control could both try to free the sheet.
               LendWhile(S, S->Parent() != nullptr);  // a sheet lives as long as its page control
             }>("PageControl", "TPageControl"),
    Property<TTabSheet, &TTabSheet::TabIndex>("TabIndex", "Integer"),
    // TTextAttributes
    Property<TTextAttributes, +[](TTextAttributes* A) { return Integer(A->Charset()); },
             +[](TTextAttributes* A, Integer V) { A->SetCharset(TFontCharset(V)); }>("Charset", "TFontCharset"),
    Property<TTextAttributes, +[](TTextAttributes* A) { return Integer(A->Color()); },
             +[](TTextAttributes* A, Integer V) { A->SetColor(TColor(V)); }>("Color", "TColor"),
    Property<TTextAttributes, +[](TTextAttributes* A) { return Integer(A->ConsistentAttributes().ToInteger()); }>(
        "ConsistentAttributes", "TConsistentAttributes"),
    Property<TTextAttributes, &TTextAttributes::Name, &TTextAttributes::SetName>("Name", "TFontName"),
    Property<TTextAttributes, &TTextAttributes::Pitch, &TTextAttributes::SetPitch>("Pitch", "TFontPitch"),
    Property<TTextAttributes, &TTextAttributes::Protected, &TTextAttributes::SetProtected>("Protected", "Boolean"),
    Property<TTextAttributes, &TTextAttributes::Size, &TTextAttributes::SetSize>("Size", "Integer"),
    Property<TTextAttributes, +[](TTextAttributes* A) { return Integer(A->Style().ToInteger()); },
             +[](TTextAttributes* A, const Variant& V) { A->SetStyle(TFontStyles::FromInteger(SetBits(V) & 0xFF)); }>(
        "Style", "TFontStyles"),
    Property<TTextAttributes, &TTextAttributes::Height, &TTextAttributes::SetHeight>("Height", "Integer"),
    // TToolBar, TToolButton
    Property<TToolBar, &TToolBar::ButtonCount>("ButtonCount", "Integer"),
    Property<TToolBar, &TToolBar::Buttons>("Buttons", "TToolButton"),
    Property<TToolBar, &TToolBar::Canvas>("Canvas", "TCanvas"),
    Property<TToolBar, &TToolBar::CustomizeKeyName, &TToolBar::SetCustomizeKeyName>("CustomizeKeyName", "string"),
    Property<TToolBar, &TToolBar::CustomizeValueName, &TToolBar::SetCustomizeValueName>("CustomizeValueName", "string"),
    Property<TToolBar, &TToolBar::RowCount>("RowCount", "Integer"),
    Property<TToolBarEnumerator, &Walk<TToolBarEnumerator, &TToolBarEnumerator::GetCurrent>>("Current", "TToolButton"),
    Property<TToolButton, &TToolButton::Index>("Index", "Integer"),
    // TWorkArea, TWorkAreas
    Property<TWorkArea, +[](TWorkArea* A) { return NewRecord<WRect>(A->Rect()); },
             +[](TWorkArea* A, const Variant& V) {
               // Follows the pattern of the other rectangle properties: a copy goes out, a whole
               // rectangle comes in, and anything else leaves the area unchanged. Changing a field
               // of the record that was read has no effect until it is assigned back.
               if (const TRect* R = RecordArg<TRect>(V)) A->SetRect(*R);
             }>("Rect", "TRect"),
    Property<TWorkArea, +[](TWorkArea* A) { return Integer(A->Color()); },
             +[](TWorkArea* A, Integer V) { A->SetColor(TColor(V)); }>("Color", "TColor"),
    Property<TWorkAreas,
             +[](TWorkAreas* W, Integer I) { return Checked(I >= 0 && I < W->Count() ? W->Items(I) : nullptr, I); }>(
        "Items", "TWorkArea", true),
    // TTreeNode
    Property<TTreeNode, &TTreeNode::AbsoluteIndex>("AbsoluteIndex", "Integer"),
    Property<TTreeNode, &TTreeNode::Count>("Count", "Integer"),
    Property<TTreeNode, &TTreeNode::Cut, &TTreeNode::SetCut>("Cut", "Boolean"),
    Property<TTreeNode, &TTreeNode::Data, &TTreeNode::SetData>("Data", "Pointer"),
    Property<TTreeNode, &TTreeNode::Deleting>("Deleting", "Boolean"),
    Property<TTreeNode, &TTreeNode::DropTarget, &TTreeNode::SetDropTarget>("DropTarget", "Boolean"),
    Property<TTreeNode, &TTreeNode::Focused, &TTreeNode::SetSelected>("Focused", "Boolean"),
    Property<TTreeNode, &TTreeNode::Selected, &TTreeNode::SetSelected>("Selected", "Boolean"),
    Property<TTreeNode, &TTreeNode::Expanded, &TTreeNode::SetExpanded>("Expanded", "Boolean"),
    Property<TTreeNode, &TTreeNode::HasChildren, &TTreeNode::SetHasChildren>("HasChildren", "Boolean"),
    Property<TTreeNode, +[](TTreeNode* N) { return N->TreeView() ? N->TreeView()->Handle() : HWND(0); }>("Handle",
                                                                                                         "HWND"),
    Property<TTreeNode, &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex>("ImageIndex", "TImageIndex"),
    Property<TTreeNode, &TTreeNode::Index>("Index", "Integer"),
    Property<TTreeNode, &TTreeNode::IsVisible>("IsVisible", "Boolean"),
    Property<TTreeNode, +[](TTreeNode* N, Integer I) { return Checked(N->Item(I), I); }>("Item", "TTreeNode", true),
    Property<TTreeNode, &TTreeNode::Level>("Level", "Integer"),
    Property<TTreeNode, &TTreeNode::OverlayIndex, &TTreeNode::SetOverlayIndex>("OverlayIndex", "Integer"),
    Property<TTreeNode, &TTreeNode::Owner>("Owner", "TTreeNodes"),
    Property<TTreeNode, &TTreeNode::Parent>("Parent", "TTreeNode"),
    Property<TTreeNode, &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex>("SelectedIndex", "Integer"),
    Property<TTreeNode, &TTreeNode::StateIndex, &TTreeNode::SetStateIndex>("StateIndex", "Integer"),
    Property<TTreeNode, &TTreeNode::Text, &TTreeNode::SetText>("Text", "string"),
    Property<TTreeNode, &TTreeNode::TreeView>("TreeView", "TCustomTreeView"),
    // TTreeNodes
    Property<TTreeNodes, &TTreeNodes::Count>("Count", "Integer"),
    Property<TTreeNodes, +[](TTreeNodes* N) { return N->Owner() ? N->Owner()->Handle() : HWND(0); }>("Handle", "HWND"),
    Property<TTreeNodes, +[](TTreeNodes* N, Integer I) { return Checked(N->Item(I), I); }>("Item", "TTreeNode", true),
    Property<TTreeNodes, &TTreeNodes::Owner>("Owner", "TCustomTreeView"),
    Property<TTreeNodesEnumerator, &Walk<TTreeNodesEnumerator, &TTreeNodesEnumerator::GetCurrent>>("Current", "TTreeNode"),
};

}  // namespace

// Gives the rest of the program its one way to this unit's table, since the table and its helpers
// sit in an unnamed namespace and cannot be named from outside. The result is a const reference,
// so callers can read the unit but not alter it.
const bind::TUnit& ComCtrls_2007() {
  // A local static is built on the first call and not at program start, and the language ensures
  // that this happens once, even if several threads arrive together. Later calls do not look at
  // the table again to build it. The string is the name the unit goes by, and must stay as it is
  // for code that looks it up.
  static const bind::TUnit Unit{"ComCtrls_2007", cEntries};
  // Refers to the static object, so the reference stays valid after the function returns and each
  // call yields the same unit. Callers may compare or keep its address and must not delete it.
  return Unit;
}

}  // namespace qw
