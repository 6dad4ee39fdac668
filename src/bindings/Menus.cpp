// The menus unit for scripts: main and pop-up menus, menu items and their enumerator, the list
// of pop-up menus, shortcuts and their texts, the routines that build menus from arrays of
// items, the menu events, enumerations and text constants, and the unit's three variables.
// Menu handles are numbers of ours; the OLE menu methods of TMainMenu raise the OLE error, as
// there is no OLE here.
#include <vector>

#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "bindings/MessageRecords.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"
#include "platform/Messages.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"
#include "ui/OleCtnrs.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// The menus' own steps, protected in the library.
struct TMenuAccess : TMenu {
  using TMenu::MenuChanged;
};
// The three OLE entries of TMainMenu end here whatever arguments they get, so their var parameters
// are never written. The attribute tells the compiler that control does not come back.
[[noreturn]] void NoOleMenus() { throw EOleError(cNoOleText); }
// The using declaration makes the protected step nameable from here. No object of this type is
// ever made: the member pointer taken through it belongs to TMenuItem and so can be applied to any
// item.
struct TMenuItemAccess : TMenuItem {
  using TMenuItem::MenuChanged;
};
// Opens DoPopup in the same way, for the entry that lets a script run a pop-up menu's step
// directly.
struct TPopupMenuAccess : TPopupMenu {
  using TPopupMenu::DoPopup;
};
// Opens WndProc for PopupListWndProc below, which feeds it a script's message.
struct TPopupListAccess : TPopupList {
  using TPopupList::WndProc;
};

/// The menu items of a script's array (or of one item); each comes to belong to the menu it is
/// put in, so the script's references no longer free it.
std::vector<TMenuItem*> MenuItemsOf(const Variant& Items) {
  std::vector<TMenuItem*> Out;
  // Shared by the array and the single item, so both follow the same rules: nil is left out
  // without an error, and an object of another class raises an error naming that class. An array
  // of an item, nil and another item gives a list of two.
  auto Take = [&Out](const Variant& V) {
    TObject* O = ScriptVariantToObject(DerefVariant(V));
    if (!O) return;
    auto* Item = dynamic_cast<TMenuItem*>(O);
    if (!Item) throw EScriptError("%s is not a TMenuItem", {AnsiString(O->ClassName())});
    Out.push_back(Item);
  };
  // The argument may be a reference to the script's variable, so it is followed before the test
  // for an array; Take does the same with each element.
  const Variant& A = DerefVariant(Items);
  if (VarIsArray(A))
    for (Integer I = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1); I <= Hi; ++I) Take(VarArrayGet(A, {I}));
  else
    Take(A);
  // The list holds bare pointers and changes no ownership. That is left to HandOverItems, once the
  // items are in their menu.
  return Out;
}
// Call this after the menu has been built. If building raises, it is not reached, and the items
// still belong to the script.
void HandOverItems(const std::vector<TMenuItem*>& Items) {
  for (TMenuItem* Item : Items) HandOver(Item);
}

/// A menu or item the routines make for the script: its own unless it has an owner.
Variant Made(TObject* Obj) {
  Variant V;
  // The object has to be in the variant first, because AdoptConstructed works on the variant and
  // not on the object.
  ScriptObjectToVariant(Obj, V);
  AdoptConstructed(V);
  return V;
}

/// An item a script puts below another comes to belong to it.
template <class Op>
void Placed(TMenuItem* Parent, TMenuItem* Item, Op Place) {
  // Tested before Place runs, as the lambda given by Insert or Add calls a method on the parent.
  if (!Parent) throw EScriptError("A menu item is needed, not nil");
  Place();
  // Comes after Place so that an item whose insertion raises stays the script's to free. The other
  // way round, neither side would own it.
  HandOver(Item);
}

// Message-record arguments: nil calls nothing.
void MenuProcessMenuChar(TMenu* Menu, const Variant& Message) {
  // MessageArg gives the bytes of the script's own record, or null when there is none.
  TMessageBytes* Record = MessageArg(Message);
  if (!Record) return;
  // The menu works on a native copy, since the script's record has a byte layout of its own.
  TMessage M = NativeMessage(*Record);
  Menu->ProcessMenuChar(M);
  // Copies the message back, so that what the menu wrote into it, such as a result, shows in the
  // script's record. Without this step the script would see the record unchanged.
  StoreMessage(*Record, M);
}
// Only reads the message, so unlike its neighbours it stores nothing back. With no record it
// returns 0, the value for no shortcut.
Integer ShortCutFromMessage(const Variant& Message) {
  const TMessageBytes* Record = MessageArg(Message);
  if (!Record) return 0;
  const TMessage M = NativeMessage(*Record);
  // In a Windows key message the low word of WParam is the virtual key code. The state of the
  // shift keys is worked out from LParam, and ShortCut joins the two.
  return ShortCut(Word(M.WParam), KeyDataToShiftState(M.LParam));
}
bool MenuIsShortCut(TMenu* Menu, const Variant& Message) {
  TMessageBytes* Record = MessageArg(Message);
  if (!Record) return false;
  TMessage M = NativeMessage(*Record);
  // The answer is kept in a local because the message still has to be copied back before
  // returning. With no record the menu is not asked and the answer is False.
  const bool Result = Menu->IsShortCut(M);
  StoreMessage(*Record, M);
  return Result;
}
void PopupListWndProc(TPopupList* List, const Variant& Message) {
  TMessageBytes* Record = MessageArg(Message);
  if (!Record) return;
  // The same round trip as for the menu character: a native copy goes through the window procedure
  // and is then stored back into the script's record.
  TMessage M = NativeMessage(*Record);
  (List->*&TPopupListAccess::WndProc)(M);
  StoreMessage(*Record, M);
}

// Returns the list as a plain TObject, the form that the Variable entry and its setter share.
TObject* PopupListValue() { return PopupList; }
void SetPopupListValue(TObject* Value) {
  // nil is accepted and clears the variable. An object of any other class is refused before the
  // variable changes, so it keeps its old list.
  if (Value && !dynamic_cast<TPopupList*>(Value)) throw EScriptError("PopupList takes a TPopupList");
  // The static cast relies on the test above. Only the pointer is replaced; the former list is not
  // freed here.
  PopupList = static_cast<TPopupList*>(Value);
}
TObject* ShortCutItemsValue() { return ShortCutItems; }
// Follows the same rule as the setter for PopupList: nil or the right class, and an error for
// anything else before the variable is touched.
void SetShortCutItemsValue(TObject* Value) {
  if (Value && !dynamic_cast<TMenuItemStack*>(Value)) throw EScriptError("ShortCutItems takes a TMenuItemStack");
  ShortCutItems = static_cast<TMenuItemStack*>(Value);
}

// Entries with simple arguments bind the library's method directly. A lambda stands in where an
// argument needs converting, a set or record has to be unpacked, or ownership changes. Those that
// move items between script and menu go through MenuItemsOf, Placed or Made, and a new entry of
// that kind should too, or an item could be freed twice or not at all. Enumeration constants are
// plain numbers here and must match the C++ order by hand.
const TEntry cEntries[] = {
    // Routines
    Routine<+[](Word Key, const Variant& Shift) { return ShortCut(Key, TShiftState::FromInteger(SetBits(Shift))); }>(
        "ShortCut", "function(Key: Word; Shift: TShiftState): TShortCut"),
    Routine<+[](Integer Value, Word& Key, Variant& Shift) {
      // The shift state is a set, which the library fills in as its own type; the script gets it
      // as the bits of a byte. Key is a plain number and is written directly. The ShortCut entry
      // goes the other way with FromInteger.
      TShiftState State;
      ShortCutToKey(TShortCut(Value), Key, State);
      Shift = Variant(Byte(State.ToInteger()));
    }>("ShortCutToKey", "procedure(ShortCut: TShortCut; var Key: Word; var Shift: TShiftState)"),
    Routine<+[](Integer Value) { return ShortCutToText(TShortCut(Value)); }>(
        "ShortCutToText", "function(ShortCut: TShortCut): string"),
    Routine<+[](SV Text) { return Integer(TextToShortCut(Text)); }>("TextToShortCut",
                                                                    "function(Text: string): TShortCut"),
    Routine<&ShortCutFromMessage>("ShortCutFromMessage", "function(Message: IDispatch): TShortCut"),
    Routine<+[](TComponent* Owner, SV Name, const Variant& Items) {
      // The items are read first, so an object that is not a menu item raises before any menu
      // exists. Then the menu is made, and only then do the items pass from the script to it.
      const std::vector<TMenuItem*> List = MenuItemsOf(Items);
      Variant Result = Made(NewMenu(Owner, Name, List));
      HandOverItems(List);
      return Result;
    }>("NewMenu", "function(Owner: TComponent; const AName: string; const Items: array of TMenuItem): TMainMenu"),
    Routine<+[](TComponent* Owner, SV Name, Integer Alignment, bool AutoPopup, const Variant& Items) {
      // The alignment arrives as a number and is tested before the cast to the enumeration. With
      // paLeft 0 and paCenter 2, a value of 3 raises "Invalid alignment 3", and neither the items
      // nor a menu have been touched yet.
      if (Alignment < paLeft || paCenter < Alignment) throw EScriptError("Invalid alignment %d", {Alignment});
      // From here the order is that of NewMenu: read the items, build, hand over.
      const std::vector<TMenuItem*> List = MenuItemsOf(Items);
      Variant Result = Made(NewPopupMenu(Owner, Name, TPopupAlignment(Alignment), AutoPopup, List));
      HandOverItems(List);
      return Result;
    }>("NewPopupMenu",
       "function(Owner: TComponent; const AName: string; Alignment: TPopupAlignment; AutoPopup: Boolean; "
       "const Items: array of TMenuItem): TPopupMenu"),
    Routine<+[](SV Caption, Integer HelpContext, SV Name, const Variant& Items, bool Enabled) {
      const std::vector<TMenuItem*> List = MenuItemsOf(Items);
      // The new item is itself given to the script, while the items below it go to their new
      // parent. The script can then place the result in a menu with Add or Insert, which hands it
      // over in turn.
      Variant Result = Made(NewSubMenu(Caption, HelpContext, Name, List, Enabled));
      HandOverItems(List);
      return Result;
    }>("NewSubMenu",
       "function(const ACaption: string; hCtx: THelpContext; const AName: string; const Items: array of "
       "TMenuItem; AEnabled: Boolean): TMenuItem"),
    Routine<+[] { return Made(NewLine()); }>("NewLine", "function: TMenuItem"),
    Routine<+[](TMenuItem* Item, TCanvas* Canvas, const Variant& Rect, const Variant& State) {
      const TRect& R = RecordArg<WRect>(Rect);
      // Only the lowest bit of the state counts here: a set with the value 1 or 3 draws the item
      // as selected, one with the value 2 does not. The other bits are not passed on.
      DrawMenuItem(Item, Canvas, R, (SetBits(State) & 1) != 0);  // odSelected
    }>("DrawMenuItem",
       "procedure(MenuItem: TMenuItem; ACanvas: TCanvas; ARect: IDispatch; State: TOwnerDrawState)"),
    Routine<+[](SV Text) { return StripHotkey(Text); }>("StripHotkey", "function(const Text: string): string"),
    Routine<+[](SV Text) { return GetHotkey(Text); }>("GetHotkey", "function(const Text: string): string"),
    Routine<+[](SV A, SV B) { return AnsiSameCaption(A, B); }>(
        "AnsiSameCaption", "function(const Text1: string; const Text2: string): Boolean"),
    Routine<&IsAltGRPressed>("IsAltGRPressed", "function: Boolean"),

    // TMainMenu
    TakesNil(Method<TMainMenu, &TMainMenu::Merge>("Merge", "procedure(Menu: TMainMenu)"), "Menu"),
    Method<TMainMenu, &TMainMenu::Unmerge>("Unmerge", "procedure(Menu: TMainMenu)"),
    Method<TMainMenu, +[](TMainMenu*, Integer, const Variant&, Variant&) { NoOleMenus(); }>(
        "PopulateOle2Menu",
        "procedure(SharedMenu: HMENU; const Groups: array of Integer; var Widths: array of Integer)"),
    Method<TMainMenu, +[](TMainMenu*, Integer&, Integer&, const Variant&) { NoOleMenus(); }>(
        "GetOle2AcceleratorTable",
        "procedure(var AccelTable: HACCEL; var AccelCount: Integer; const Groups: array of Integer)"),
    Method<TMainMenu, +[](TMainMenu*, Integer) { NoOleMenus(); }>("SetOle2MenuHandle", "procedure(Handle: HMENU)"),

    // TMenu
    Method<TMenu, +[](TMenu* M, TMenuItem* Source, bool Rebuild) { (M->*&TMenuAccess::MenuChanged)(M, Source, Rebuild); }>(
        "DoChange", "procedure(Source: TMenuItem; Rebuild: Boolean)"),
    Method<TMenu, +[](TMenu* M, TObject* Sender, TMenuItem* Source, bool Rebuild) {
      (M->*&TMenuAccess::MenuChanged)(Sender, Source, Rebuild);
    }>("MenuChanged", "procedure(Sender: TObject; Source: TMenuItem; Rebuild: Boolean)"),
    Method<TMenu, &TMenu::GetHandle>("GetHandle", "function: HMENU"),
    Method<TMenu, &TMenu::CreateMenuItem>("CreateMenuItem", "function: TMenuItem"),
    Method<TMenu, &TMenu::DispatchCommand>("DispatchCommand", "function(ACommand: Word): Boolean"),
    Method<TMenu, +[](TMenu* M, Integer Handle) { return M->DispatchPopup(HMENU(Handle)); }>(
        "DispatchPopup", "function(AHandle: HMENU): Boolean"),
    Method<TMenu, +[](TMenu* M, Integer Value, Integer Kind) {
      // A kind outside fkCommand to fkShortCut, 0 to 2, raises before it can be cast to an
      // enumerator that does not exist.
      if (Kind < fkCommand || fkShortCut < Kind) throw EScriptError("Invalid item kind %d", {Kind});
      return M->FindItem(Value, TFindItemKind(Kind));
    }>("FindItem", "function(Value: Integer; Kind: TFindItemKind): TMenuItem"),
    Method<TMenu, &TMenu::GetHelpContext>("GetHelpContext", "function(Value: Integer; ByCommand: Boolean): THelpContext"),
    Method<TMenu, &TMenu::IsRightToLeft>("IsRightToLeft", "function: Boolean"),
    Method<TMenu, &MenuIsShortCut>("IsShortCut", "function(Message: IDispatch): Boolean"),
    Method<TMenu, &TMenu::ParentBiDiModeChanged>("ParentBiDiModeChanged", "procedure"),
    Method<TMenu, &MenuProcessMenuChar>("ProcessMenuChar", "procedure(Message: IDispatch)"),

    // TMenuActionLink
    Method<TMenuActionLink, &TMenuActionLink::IsAutoCheckLinked>("IsAutoCheckLinked", "function: Boolean"),

    // TMenuItem
    Method<TMenuItem, &TMenuItem::ActionChange>("ActionChange", "procedure(Sender: TObject; CheckDefaults: Boolean)"),
    Method<TMenuItem, +[](TMenuItem* I, TCanvas* Canvas, const Variant& Rect, const Variant& State, bool TopLevel) {
      // Passes on all the bits of the state, unlike DrawMenuItem, which reduces them to selected
      // or not.
      I->AdvancedDrawItem(Canvas, RecordArg<WRect>(Rect), Integer(SetBits(State)), TopLevel);
    }>("AdvancedDrawItem",
       "procedure(ACanvas: TCanvas; ARect: IDispatch; State: TOwnerDrawState; TopLevel: Boolean)"),
    Method<TMenuItem, +[](TMenuItem* I, TCanvas* Canvas, const Variant& Rect, bool Selected) {
      // Ends in the same drawing routine as the DrawMenuItem entry, but takes the selection as a
      // Boolean and not as a set.
      DrawMenuItem(I, Canvas, RecordArg<WRect>(Rect), Selected);
    }>("DrawItem", "procedure(ACanvas: TCanvas; ARect: IDispatch; Selected: Boolean)"),
    Method<TMenuItem, &TMenuItem::MeasureItem>("MeasureItem",
                                               "procedure(ACanvas: TCanvas; var Width: Integer; var Height: Integer)"),
    Method<TMenuItem, +[](TMenuItem* I, bool Rebuild) { (I->*&TMenuItemAccess::MenuChanged)(Rebuild); }>(
        "MenuChanged", "procedure(Rebuild: Boolean)"),
    Method<TMenuItem, &TMenuItem::InitiateAction>("InitiateAction", "procedure"),
    Method<TMenuItem, +[](TMenuItem* I, Integer Index, TMenuItem* Item) {
      // The lambda captures by reference, which is fine because Placed calls it before returning.
      // If the insertion raises, for instance over the index, the item stays with the script.
      Placed(I, Item, [&] { I->Insert(Index, Item); });
    }>("Insert", "procedure(Index: Integer; Item: TMenuItem)"),
    Method<TMenuItem, &TMenuItem::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TMenuItem, &TMenuItem::Clear>("Clear", "procedure"),
    Method<TMenuItem, &TMenuItem::Click>("Click", "procedure"),
    Method<TMenuItem, +[](TMenuItem* I, SV Caption) { return I->Find(Caption); }>(
        "Find", "function(ACaption: string): TMenuItem"),
    Method<TMenuItem, +[](TMenuItem* I, TMenuItem* Item) { return I->IndexOf(Item); }>(
        "IndexOf", "function(Item: TMenuItem): Integer"),
    Method<TMenuItem, &TMenuItem::IsLine>("IsLine", "function: Boolean"),
    Method<TMenuItem, +[](TMenuItem* I) { return Made(NewEnumerator<TMenuItemEnumerator>(I)); }>(
        "GetEnumerator", "function: TMenuItemEnumerator"),
    Method<TMenuItem, &TMenuItem::GetImageList>("GetImageList", "function: TCustomImageList"),
    Method<TMenuItem, &TMenuItem::GetParentMenu>("GetParentMenu", "function: TMenu"),
    Method<TMenuItem, &TMenuItem::NewTopLine>("NewTopLine", "function: Integer"),
    Method<TMenuItem, &TMenuItem::NewBottomLine>("NewBottomLine", "function: Integer"),
    Method<TMenuItem, &TMenuItem::InsertNewLineBefore>("InsertNewLineBefore", "function(AItem: TMenuItem): Integer"),
    Method<TMenuItem, &TMenuItem::InsertNewLineAfter>("InsertNewLineAfter", "function(AItem: TMenuItem): Integer"),
    Method<TMenuItem, +[](TMenuItem* I, TMenuItem* Item) { Placed(I, Item, [&] { I->Add(Item); }); }>(
        "Add", "procedure(Item: TMenuItem)"),
    Method<TMenuItem, +[](TMenuItem* I, TMenuItem* Item) {
      // Only an item directly below this one is removed; nil, or an item that sits elsewhere, is
      // ignored without an error. Otherwise TakeBack would give the script an item that another
      // menu still holds.
      if (!Item || Item->Parent() != I) return;
      // The item leaves its parent before the script takes it back, so the two never own it at the
      // same time.
      I->Remove(Item);
      TakeBack(Item);  // the script's again
    }>("Remove", "procedure(Item: TMenuItem)"),
    Method<TMenuItem, &TMenuItem::RethinkHotkeys>("RethinkHotkeys", "function: Boolean"),
    Method<TMenuItem, &TMenuItem::RethinkLines>("RethinkLines", "function: Boolean"),

    // TMenuItemEnumerator
    Constructor<TMenuItemEnumerator,
                +[](const TMetaClass*, TMenuItem* Item) { return NewEnumerator<TMenuItemEnumerator>(Item); }>(
        "Create", "constructor(AMenuItem: TMenuItem)"),
    Method<TMenuItemEnumerator, &Walk<TMenuItemEnumerator, &TMenuItemEnumerator::GetCurrent>>("GetCurrent", "function: TMenuItem"),
    Method<TMenuItemEnumerator, &Walk<TMenuItemEnumerator, &TMenuItemEnumerator::MoveNext>>("MoveNext", "function: Boolean"),

    // TMenuItemStack
    Method<TMenuItemStack, &TMenuItemStack::ClearItem>("ClearItem", "procedure(AItem: TMenuItem)"),

    // TPopupList
    Method<TPopupList, &PopupListWndProc>("WndProc", "procedure(Message: IDispatch)"),
    Method<TPopupList, +[](TPopupList* L, TPopupMenu* P) { if (P) L->Add(P); }>("Add", "procedure(Popup: TPopupMenu)"),
    Method<TPopupList, +[](TPopupList* L, TPopupMenu* P) { L->Remove(P); }>("Remove", "procedure(Popup: TPopupMenu)"),

    // TPopupMenu
    Method<TPopupMenu, +[](TPopupMenu* P, TObject* Sender) { (P->*&TPopupMenuAccess::DoPopup)(Sender); }>(
        "DoPopup", "procedure(Sender: TObject)"),
    Method<TPopupMenu, &TPopupMenu::Popup>("Popup", "procedure(X: Integer; Y: Integer)"),

    Event<TMenuChangeEvent>("TMenuChangeEvent"),
    Event<TMenuMeasureItemEvent>("TMenuMeasureItemEvent"),

    Class<EMenuError>(),
    Class<TMainMenu>(),
    Class<TMenu>(),
    Class<TMenuActionLink>(),
    Class<TMenuItem>(),
    Class<TMenuItemEnumerator>(),
    Class<TMenuItemStack>(),
    Class<TPopupList>(),
    Class<TPopupMenu>(),

    TypedConstant("mbNone", 0, varByte),
    TypedConstant("mbBreak", 1, varByte),
    TypedConstant("mbBarBreak", 2, varByte),
    TypedConstant("maAutomatic", 0, varByte),
    TypedConstant("maManual", 1, varByte),
    TypedConstant("maParent", 2, varByte),
    TypedConstant("fkCommand", 0, varByte),
    TypedConstant("fkHandle", 1, varByte),
    TypedConstant("fkShortCut", 2, varByte),
    TypedConstant("paLeft", 0, varByte),
    TypedConstant("paRight", 1, varByte),
    TypedConstant("paCenter", 2, varByte),
    TypedConstant("tbRightButton", 0, varByte),
    TypedConstant("tbLeftButton", 1, varByte),
    TypedConstant("maLeftToRight", 0, varByte),
    TypedConstant("maRightToLeft", 1, varByte),
    TypedConstant("maTopToBottom", 2, varByte),
    TypedConstant("maBottomToTop", 3, varByte),
    TypedConstant("maNone", 4, varByte),
    TextConstant("cHotkeyPrefix", "&"),
    TextConstant("cLineCaption", "-"),
    TextConstant("cDialogSuffix", "..."),

    Property<TMenu, &TMenu::Images, &TMenu::SetImages>("Images", "TCustomImageList"),
    Property<TMenu, &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys>("AutoHotkeys", "TMenuAutoFlag"),
    Property<TMenu, &TMenu::AutoLineReduction, &TMenu::SetAutoLineReduction>("AutoLineReduction", "TMenuAutoFlag"),
    Property<TMenu, &TMenu::BiDiMode, &TMenu::SetBiDiMode>("BiDiMode", "TBiDiMode"),
    Property<TMenu, &TMenu::Handle>("Handle", "HMENU"),
    // The library publishes a menu's root item; the menus here stream their items as children
    // and do not, so scripts read it through this line.
    Property<TMenu, &TMenu::Items>("Items", "TMenuItem"),
    Property<TMenu, &TMenu::OwnerDraw, &TMenu::SetOwnerDraw>("OwnerDraw", "Boolean"),
    Property<TMenu, &TMenu::ParentBiDiMode, &TMenu::SetParentBiDiMode>("ParentBiDiMode", "Boolean"),
    Property<TMenu, &TMenu::WindowHandle, &TMenu::SetWindowHandle>("WindowHandle", "HWND"),
    Property<TMenuItem, &TMenuItem::Command>("Command", "Word"),
    Property<TMenuItem, &TMenuItem::Handle>("Handle", "HMENU"),
    Property<TMenuItem, &TMenuItem::Count>("Count", "Integer"),
    Property<TMenuItem, +[](TMenuItem* I, Integer Index) { return I->Items(Index); }>("Items", "TMenuItem", true),
    Property<TMenuItem, &TMenuItem::MenuIndex, &TMenuItem::SetMenuIndex>("MenuIndex", "Integer"),
    Property<TMenuItem, &TMenuItem::Parent>("Parent", "TMenuItem"),
    Property<TMenuItemEnumerator, &Walk<TMenuItemEnumerator, &TMenuItemEnumerator::GetCurrent>>("Current", "TMenuItem"),
    Property<TPopupList, &TPopupList::Window>("Window", "HWND"),
    Property<TPopupMenu, &TPopupMenu::PopupComponent, &TPopupMenu::SetPopupComponent>("PopupComponent", "TComponent"),
    Property<TPopupMenu, +[](TPopupMenu* P) { return NewRecord<WPoint>(P->PopupPoint()); }>("PopupPoint", "TPoint"),

    Variable<&PopupListValue, &SetPopupListValue>("PopupList"),
    Variable<&ShortCutItemsValue, &SetShortCutItemsValue>("ShortCutItems"),
    Variable<+[] { return ValidMenuHotkeys; }, +[](SV Value) { ValidMenuHotkeys = AnsiString(Value); }>(
        "ValidMenuHotkeys"),
};

}  // namespace

// Gives the one shared unit for the menus; the helpers and the table stay private to this source
// file.
const bind::TUnit& Menus_2007() {
  // Made at the first call. The menu variables are not copied into it: their entries hold
  // functions that read and write the library's own variables each time a script uses them.
  static const bind::TUnit Unit{"Menus_2007", cEntries};
  return Unit;
}

}  // namespace qw
