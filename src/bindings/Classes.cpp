// The classes unit for scripts: string lists, streams, lists and bits, collections, components,
// threads, the streaming routines, the unit's interfaces and its constants.
//
// Not for scripts: members that take or answer methods or code addresses (a reader's FindMethod
// and FindMethodInstance, a writer's FindMethodName, a memory stream's Realloc and Memory, the
// COM object's GetTypeInfo, Invoke and SafeCallException), the COM registration of components
// (UpdateRegistry), GetChildren, whose callback is a native routine, a handle stream made on a
// bare system handle, a list's Notify (an owning list would free an object the script does not
// own) and a thread's Execute and DoTerminate (they would run the thread's work on the script's
// thread). A thread's Suspend holds back only a thread that has not started.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/ClassFinder.h"
#include "base/Collection.h"
#include "base/Component.h"
#include "base/Enumerators.h"
#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/InterfaceList.h"
#include "base/InterfacedPersistent.h"
#include "base/FormStreams.h"
#include "base/Lists.h"
#include "base/Parser.h"
#include "base/Recall.h"
#include "base/StreamAdapter.h"
#include "base/Strings.h"
#include "base/SyncObjs.h"
#include "base/Threads.h"
#include "base/TypInfo.h"
#include "base/VarArray.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/DispatchMethods.h"
#include "bindings/EventBinding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"
#include "script-engine/bridge/Bridge.h"
#include "platform/Window.h"
#include "script-engine/core/Hub.h"
#include "ui/ActnList.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

using namespace bind;

// Event types of the classes unit that only scripts' handlers use. The instance a reader resolves
// a name to is an object, never a bare address.
QW_EVENT(TFindComponentInstanceEvent, void(TReader* Reader, const AnsiString& Name, TComponent*& Instance),
         "procedure(Reader: TReader; const Name: string; var Instance: TComponent) of object");
// The C++ signature and the declaration text have to agree parameter by parameter. All four
// arguments are references to pointers and stand as var parameters in the text, so a handler can
// replace each of them and the caller sees the replacement.
QW_EVENT(TGetLookupInfoEvent,
         void(TPersistent*& Ancestor, TComponent*& Root, TComponent*& LookupRoot, TComponent*& RootAncestor),
         "procedure(var Ancestor: TPersistent; var Root, LookupRoot, RootAncestor: TComponent) of object");
// The four names go in as constants. CoClasses is a plain pointer, so a handler can add to the
// list it is given but cannot put another list in its place.
QW_EVENT(TGetModuleProc,
         void(const AnsiString& FileName, const AnsiString& UnitName, const AnsiString& FormName,
              const AnsiString& DesignClass, TStrings* CoClasses),
         "procedure(const FileName, UnitName, FormName, DesignClass: string; CoClasses: TStrings) of object");
QW_EVENT(TGetStrProc, void(const AnsiString& S), "procedure(const S: string) of object");
QW_EVENT(TReadComponentsProc, void(TComponent* Component), "procedure(Component: TComponent) of object");

using SV = std::string_view;

// Gives a string of exactly one character. Tokens, delimiters, quote characters and characters
// read from a filer reach scripts through it, while VariantToChar serves the way back where a
// setter or a writer needs a char.
AnsiString CharText(char C) { return AnsiString(1, C); }

// Streams move script values as the bytes they hold: a string its characters, an integer its own
// little-endian bytes, a real a Double's (a Single's when four bytes are asked for). A read gives
// a string what it read, and a number its bytes overwritten by what it read.
AnsiString BufferBytes(const Variant& Value, Integer Count) {
  // A script variable may arrive as a reference to another Variant. The type tests below must look
  // at the value it refers to, not at the reference itself.
  const Variant& V = DerefVariant(Value);
  char Bytes[8] = {};
  // The separate test for strings keeps text out of the integer branch, whatever VarIsOrdinal says
  // of a string, so digits held as text are written as characters and not as a number.
  if (VarIsOrdinal(V) && !VarIsStr(V)) {
    // Widening to Int64 gives all integer kinds one path. The low byte comes first in memory, so a
    // small Count keeps the low part of the number: 258 is 0x0102, which yields the bytes 02 01
    // for a Count of 2 and the single byte 02 for a Count of 1.
    const Int64 N = V.AsInt64();
    std::memcpy(Bytes, &N, 8);
  } else if (VarIsFloat(V)) {
    // The real is kept in both widths because Count picks the format: 4 takes the Single's bytes,
    // and any other Count takes the Double's and then cuts them to length. A Count of 8 therefore
    // gives the whole Double, while a Count of 2 gives just its first two bytes.
    const double D = V.AsDouble();
    const float F = float(D);
    if (Count == 4) std::memcpy(Bytes, &F, 4);
    else std::memcpy(Bytes, &D, 8);
  } else {
    // Text goes back whole, whatever Count says. StreamWrite and StreamWriteBuffer compare Count
    // with its length themselves, the first by writing less and the second by throwing.
    return V.AsString();
  }
  // A number has at most eight bytes to give, so Count is held to 0..8: -3 gives an empty string
  // and 20 gives eight bytes. The callers see from the length that fewer bytes came than were
  // asked for.
  return AnsiString(Bytes, size_t(std::clamp(Count, 0, 8)));
}
// The type the variable holds before the read decides how the bytes are taken. A script that wants
// an integer or a real back must therefore put one into the variable first; a variable that holds
// text gets text.
void StoreBytes(Variant& Buffer, const AnsiString& Data) {
  const Variant& V = DerefVariant(Buffer);
  if (VarIsOrdinal(V) && !VarIsStr(V)) {
    // Starting from the old value lets a short read replace the low bytes and leave the others.
    // With 0x11223344 in the variable and the two bytes AA BB read, the memory 44 33 22 11 becomes
    // AA BB 22 11, which is 0x1122BBAA.
    Int64 N = V.AsInt64();
    // The limit of eight keeps the copy inside N when more bytes were read than an Int64 holds;
    // the bytes after the eighth are dropped. With no data at all the number stays as it was.
    std::memcpy(&N, Data.data(), std::min<size_t>(Data.size(), 8));
    // The width of the result follows the number of bytes read: five or more make an Int64, four
    // or fewer an Integer.
    Buffer = Data.size() > 4 ? Variant(N) : Variant(Integer(N));
  } else if (VarIsFloat(V) && (Data.size() == 4 || Data.size() == 8)) {
    // Just one of these two gets a value. The size test that picks the copy is repeated where the
    // result is chosen, so the one left unset is not read; a change to one test needs the same
    // change in the other.
    float F;
    double D;
    if (Data.size() == 4) std::memcpy(&F, Data.data(), 4);
    else std::memcpy(&D, Data.data(), 8);
    Buffer = Data.size() == 4 ? Variant(double(F)) : Variant(D);
  } else {
    // The text becomes the bytes that came and nothing more, so its length tells the script how
    // many there were, down to an empty string when there were none.
    Buffer = Data;
  }
}
// The bytes go to a buffer of this function's own first, and the script's variable is written
// last. If the stream throws during the read, the variable still holds its old value. A negative
// Count is treated as 0.
Integer StreamRead(TStream* S, Variant& Buffer, Integer Count) {
  AnsiString Data(size_t(std::max(Count, 0)), '\0');
  const Integer Done = S->Read(Data.data(), Integer(Data.size()));
  // Read may give less than was asked for, so the zero filling after the last byte read has to go
  // before StoreBytes looks at the length. With Count 10 and three bytes left in the stream, the
  // script gets a string of three characters and the result 3. A negative answer counts as no
  // bytes.
  Data.resize(size_t(std::max(Done, 0)));
  StoreBytes(Buffer, Data);
  return Done;
}
// A write that asks for more than the value holds is shortened and not refused: 'abc' with a Count
// of 10 offers three bytes to the stream, an integer with the same Count offers eight. The result
// is the stream's own answer, so a script can compare it with Count.
Integer StreamWrite(TStream* S, const Variant& Buffer, Integer Count) {
  const AnsiString Bytes = BufferBytes(Buffer, Count);
  return S->Write(Bytes.data(), std::clamp(Count, 0, Integer(Bytes.size())));
}
// Differs from StreamRead in that ReadBuffer reports no count, so the data is stored at its full
// length without being cut. StoreBytes is reached only when ReadBuffer returned normally; after an
// exception the script's variable is unchanged.
void StreamReadBuffer(TStream* S, Variant& Buffer, Integer Count) {
  AnsiString Data(size_t(std::max(Count, 0)), '\0');
  S->ReadBuffer(Data.data(), Integer(Data.size()));
  StoreBytes(Buffer, Data);
}
void StreamWriteBuffer(TStream* S, const Variant& Buffer, Integer Count) {
  const AnsiString Bytes = BufferBytes(Buffer, Count);
  // The length is compared before a byte is written, so a refused call leaves the stream where it
  // was. 'abc' with a Count of 5 is refused, and so is an integer with a Count of 9, because
  // BufferBytes gives eight bytes at most.
  if (Count > Integer(Bytes.size())) throw EWriteError("Stream write error");
  // A negative Count passes the comparison above and ends here as a write of zero bytes.
  S->WriteBuffer(Bytes.data(), std::max(Count, 0));
}

// --- Lists ---------------------------------------------------------------------------------------
// A list holds addresses: an object the script stores comes back as the same script object, any
// other value as the number it was.
Variant ItemValue(void* P) {
  // The reverse of ItemOf. Extract and the list enumerator use it directly, while the reads that
  // must show a nil item as the number 0 go through ListItemValue.
  Variant V;
  PointerToVariant(P, V);
  return V;
}
// A plain conversion that knows nothing of the container the address is meant for. Thread lists
// and FreeObjectInstance use it; items of a TList go through ListItemOf, which adds the rule about
// who may keep numbers.
void* ItemOf(const Variant& V) { return VariantToPointer(DerefVariant(V)); }
// The class is compared for equality, not by descent: just a list that is exactly a TList may keep
// plain numbers. A descendant such as TObjectList treats its items as objects and could try to
// free them, so for it a number has to pass VariantToPointer like any other value.
void* ListItemOf(TList* L, const Variant& Value) {
  return ContainerItemOf(L, Value, L->ClassType() == TList::StaticClass());
}
/// A list's item as scripts read it: an address the list holds as nil reads 0, as the number it is.
Variant ListItemValue(void* P) { return P ? ItemValue(P) : Variant(Integer(0)); }
// Nil is a valid answer here, since the second list of Assign may be left out. An object of
// another class is an error that names that class, so a null result always means that no object
// was given.
TList* ListOf(const Variant& V) {
  TObject* O = ScriptVariantToObject(DerefVariant(V));
  if (!O) return nullptr;
  auto* L = dynamic_cast<TList*>(O);
  if (!L) throw EScriptError("%s is not a TList", {AnsiString(O->ClassName())});
  return L;
}
// Both lists are resolved and the operator is checked before L is touched, so an error found in
// these steps leaves L with the items it had. InvokeListAssign calls it with the defaults filled
// in.
void ListAssign(TList* L, const Variant& A, Integer Op, const Variant& B) {
  TList* ListA = ListOf(A);
  TList* ListB = ListOf(B);
  // The range check comes before the cast to TListAssignOp further down, so the enumeration never
  // takes a value outside laCopy to laDestUnique, which are 0 to 5 in the constants below.
  if (Op < laCopy || Op > laDestUnique) throw EScriptError("Invalid list operator %d", {Op});
  // A list that owns its objects would come to own another list's.
  if (auto* Owning = dynamic_cast<TObjectList*>(L); Owning && Owning->OwnsObjects()) {
    // Counts a missing list as an empty one, so the condition below needs no separate test for
    // nil. An empty source brings no objects and is let through even for an owning list.
    auto Filled = [](TList* X) { return X && X->Count() > 0; };
    // These four operators can bring in items that L did not hold. laAnd and laSrcUnique pick from
    // what is already there, so with a single source list they leave an owning list with objects
    // it owned before.
    const bool Adds = Op == laCopy || Op == laOr || Op == laXor || Op == laDestUnique;
    // With two lists the first one is a source for L itself, so any items in it are refused under
    // every operator. Otherwise the adding operators look at the list that supplies the items. For
    // a filled A, Assign(A) is refused and Assign(A, laAnd) is allowed; Assign(A, laAnd, B) is
    // refused again.
    if ((ListB && Filled(ListA)) || (Adds && Filled(ListB ? ListB : ListA)))
      throw EScriptError("A list that owns its objects takes them one by one");
  }
  L->Assign(ListA, TListAssignOp(Op), ListB);
}
// Assign takes one to three arguments: the operator defaults to laCopy, the second list to nil.
void InvokeListAssign(void* Instance, std::span<Variant> Args, Variant& Result) {
  // The argument count is checked here because this invoker takes calls of different lengths, and
  // the code below indexes Args by it. Without an instance, or with none or more than three
  // arguments, it returns and leaves Result as it was.
  if (!Instance || Args.empty() || Args.size() > 3) return;
  // A missing operator is passed as 0, the value of laCopy, and a missing second list as an empty
  // Variant for ListOf to resolve. Args[1] and Args[2] are read only after their presence is known
  // from the size.
  ListAssign(invoke::InstanceAs<TList>(Instance), Args[0], Args.size() > 1 ? DerefVariant(Args[1]).AsInteger() : 0,
             Args.size() > 2 ? Args[2] : Variant());
  // Assign is declared as a procedure, so whatever the caller had in Result is replaced by an
  // empty value after the call.
  Result = Variant();
}
// The entry is first built like any other method, which gives it the name and the full declaration
// with three parameters. Its invoker is then exchanged for InvokeListAssign, because the
// declaration alone does not let a call stop after the first argument. LinkExecuteEntry is built
// the same way.
constexpr TEntry ListAssignEntry() {
  TEntry E = Method<TList, &ListAssign>("Assign", "procedure(ListA: TList; AOperator: TListAssignOp; ListB: TList)");
  E.Invoker = &InvokeListAssign;
  E.MemberKind = mkiMethodAdapter;
  return E;
}

// The persistent objects' own steps, protected in the library and reached through a derived class.
struct TPersistentAccess : TPersistent {
  using TPersistent::AssignTo;
  using TPersistent::DefineProperties;
  using TPersistent::GetOwner;
};
// The using declaration makes the protected member nameable, but the member pointer's type still
// belongs to TPersistent. It can therefore be applied to any persistent object, without a cast to
// the access type and without an object of that type. The other access structures in this unit
// work the same way.
TPersistent* OwnerOf(TPersistent* P) { return (P->*(&TPersistentAccess::GetOwner))(); }

// The string lists' own steps, protected in the library and reached through a derived class.
struct TStringsAccess : TStrings {
  using TStrings::CompareStrings;
  using TStrings::Get;
  using TStrings::GetCapacity;
  using TStrings::GetCount;
  using TStrings::GetObject;
  using TStrings::GetTextStr;
  using TStrings::Put;
  using TStrings::PutObject;
  using TStrings::SetTextStr;
  using TStrings::SetUpdateState;
};
// These steps skip what the public methods do before them, so the entries that call them have to
// bring the checks. InsertItem gets its index tested in its entry before the member pointer is
// used.
struct TStringListAccess : TStringList {
  using TStringList::Changed;
  using TStringList::Changing;
  using TStringList::InsertItem;
};

// --- Collections ----------------------------------------------------------------------------------

TClass ItemClassOf(const Variant& V) {
  // A class reference in a script arrives as a dispatch object that wraps the class. A value that
  // gives no dispatch object leaves D empty, and C then stays null until the check at the end.
  ComPtr<IDispatch> D;
  VariantToDispatch(DerefVariant(V), D);
  TClass C = D ? GetWrappedClass(D.Get()) : nullptr;
  // An instance is accepted in place of a class and stands for the class it was made from. This is
  // tried only when the dispatch object wraps no class of its own.
  if (!C && D)
    if (TObject* O = GetWrappedObject(D.Get())) C = O->ClassType();
  // One test covers all the failures: a value that was no object, an object that wraps nothing,
  // and a class outside the collection items. The collection creates its items from this class, so
  // a wrong one has to be stopped here and not at the first Add.
  if (!C || !C->InheritsFrom(TCollectionItem::StaticClass()))
    throw EScriptError("A collection needs a class of collection items");
  return C;
}
// A collection owns its items: one made without a collection is the script's.
TCollectionItem* NewCollectionItem(const TMetaClass* Class, TCollection* Collection) {
  // Creation goes through the class reference, so the script gets the very class it named and not
  // a bare TCollectionItem. No owner is passed; the tie to a collection is made separately below.
  auto* Item = dynamic_cast<TCollectionItem*>(Class->Create(nullptr));
  if (!Item) throw EScriptError("%s is not a collection item", {AnsiString(Class->ClassName())});
  // A collection frees its items, so once the item is in one the script must not free it as well.
  // The hand-over follows SetCollection, which means an exception from that call leaves the item
  // out of the hand-over. Without a collection nothing is handed over.
  if (Collection) {
    Item->SetCollection(Collection);
    HandOverConstructed(Item);
  }
  return Item;
}
// Serves both the SetCollection method and the Collection property, so the two keep the same
// ownership rule. The move comes first and the ownership follows: an item that enters a collection
// is freed by it, and an item that leaves for nil has no other owner and returns to the script's
// references.
void SetItemCollection(TCollectionItem* Item, TCollection* Collection) {
  Item->SetCollection(Collection);
  if (Collection) HandOver(Item);
  else TakeBack(Item);
}

// An object a var parameter brings, which a step cannot do without: the bridge checks only the
// objects passed by value.
template <class T>
T* Needed(T* Obj) {
  // The message takes the class name from the parameter's static type, since there is no object to
  // ask. The pointer is returned so that the check can stand inside an expression.
  if (!Obj) throw EScriptError("A %s is needed, not nil", {AnsiString(T::StaticClass()->ClassName())});
  return Obj;
}

// The collections' own steps, protected in the library.
struct TCollectionAccess : TCollection {
  using TCollection::Added;
  using TCollection::Deleting;
  using TCollection::GetAttr;
  using TCollection::GetAttrCount;
  using TCollection::GetItemAttr;
  using TCollection::Notify;
  using TCollection::SetItemName;
  using TCollection::Update;
};

// --- Components -----------------------------------------------------------------------------------

void InsertComponent(TComponent* Owner, TComponent* C) {
  // The insertion comes before the hand-over: if the owner refuses the component, for example for
  // a name it already has, the exception leaves the component with the script. After a successful
  // insertion the owner frees it, and the script's references no longer do.
  Owner->InsertComponent(C);
  HandOver(C);
}
// The mirror of InsertComponent. A component that has left its owner would be freed by nobody, so
// the script's references take it back, again only after the removal has succeeded.
void RemoveComponent(TComponent* Owner, TComponent* C) {
  Owner->RemoveComponent(C);
  TakeBack(C);
}

// An action sent round to a component: a control, an action list or the application answers
// with its own step; any other component is the action's target when the action handles it.
bool ComponentExecuteAction(TComponent* C, TBasicAction* Action) {
  // The casts are tried in turn and the first that fits gives the final answer. If a control
  // answers false, the action is not offered to it again as a target by the HandlesTarget test
  // below.
  if (auto* Control = dynamic_cast<TControl*>(C)) return Control->ExecuteAction(Action);
  if (auto* List = dynamic_cast<TCustomActionList*>(C)) return List->ExecuteAction(Action);
  if (auto* App = dynamic_cast<TApplication*>(C)) return App->ExecuteAction(Action);
  // The action is asked first because ExecuteTarget is meant for targets it accepts. The result
  // true tells the caller that the action was carried out on C; false means that nothing was done.
  if (!Action->HandlesTarget(C)) return false;
  Action->ExecuteTarget(C);
  return true;
}
// Follows the pattern of ComponentExecuteAction, but has no branch for controls. A control that is
// neither an action list nor the application goes to the HandlesTarget test like any other
// component.
bool ComponentUpdateAction(TComponent* C, TBasicAction* Action) {
  if (auto* List = dynamic_cast<TCustomActionList*>(C)) return List->UpdateAction(Action);
  if (auto* App = dynamic_cast<TApplication*>(C)) return App->UpdateAction(Action);
  if (!Action->HandlesTarget(C)) return false;
  Action->UpdateTarget(C);
  return true;
}

// --- Threads ----------------------------------------------------------------------------------------
// Scripts run on one thread: they reach threads native code made and start none of their own.
[[noreturn]] TObject* NoScriptThread(const TMetaClass*, bool) {
  // The entry for Create stays in the table so that a script gets this message and not a complaint
  // about an unknown member. The function has a constructor's signature but never returns.
  throw EScriptError("Scripts cannot start threads: a script runs on the thread that called it");
}
TObject* FatalExceptionOf(TThread* T) {
  // A null exception_ptr must not be rethrown, since the behaviour is undefined. A thread that has
  // not failed therefore answers nil here, before the try block.
  if (!T->FatalException()) return nullptr;
  // An exception_ptr shows its content only by being thrown again, so the throw serves as a type
  // test and ends in this function. An exception of the library's own family is answered as an
  // object; anything else has no class a script could see and is answered as nil.
  try {
    std::rethrow_exception(T->FatalException());
  } catch (Exception& E) {
    return &E;  // the thread keeps the exception
  } catch (...) {
    return nullptr;
  }
}

// --- Streaming and names ----------------------------------------------------------------------------

struct TScriptIdentMapEntry {
  Integer Value = 0;
  AnsiString Name;
};
// The wrapper template takes this name as an argument, and a string literal cannot be a template
// argument. A named array with static storage can, and inline keeps it one object wherever it is
// used. The names of the records and callbacks below follow the same pattern.
inline constexpr char cIdentMapEntry[] = "__TIdentMapEntry__Wrapper";
using WIdentMapEntry = TRecordWrapper<TScriptIdentMapEntry, cIdentMapEntry>;
// The wrapper's record for one line of a string list: its text and the object attached to it. The
// object is a bare pointer that the record does not own, so the table gives scripts a getter for
// it and no setter, while the text can be both read and written.
struct TStringItem {
  AnsiString FString;
  TObject* FObject = nullptr;
};
inline constexpr char cStringItem[] = "__TStringItem__Wrapper";
using WStringItem = TRecordWrapper<TStringItem, cStringItem>;
struct TSynchronizeRecord {
  // Scripts know this record as a type only. The table registers TSynchronizeRecord but gives no
  // entries for its fields, so the thread, the method and the exception in it cannot be reached
  // from a script.
  TObject* FThread = nullptr;
  void* FMethod[2]{};
  TObject* FSynchronizeException = nullptr;
};
inline constexpr char cSynchronizeRecord[] = "__TSynchronizeRecord__Wrapper";
using WSynchronizeRecord = TRecordWrapper<TSynchronizeRecord, cSynchronizeRecord>;

// The object fields of these records are read only: a script could otherwise store an object and
// read it back after it was freed.
TObject* StringItemObject(WStringItem* W) { return W->Record.FObject; }

/// The entries of a map a script passes: one TIdentMapEntry record or an array of them.
std::vector<TScriptIdentMapEntry> IdentMap(const Variant& Map) {
  // The entries are copied out in the order of the array, and the two lookups that use them stop
  // at the first match. When a map names the same identifier or the same value twice, the earlier
  // entry therefore wins.
  std::vector<TScriptIdentMapEntry> Entries;
  const Variant& M = DerefVariant(Map);
  // A value that is not an array is taken as a map with a single record. An array is walked
  // between its own bounds, so it may start at an index other than 0, and one with no elements
  // gives an empty map.
  if (!VarIsArray(M)) {
    Entries.push_back(RecordArg<WIdentMapEntry>(M));
    return Entries;
  }
  for (Integer I = VarArrayLowBound(M, 1), Hi = VarArrayHighBound(M, 1); I <= Hi; ++I)
    Entries.push_back(RecordArg<WIdentMapEntry>(VarArrayGet(M, {I})));
  return Entries;
}

// With ';' as separator and a blank as white space, the content a; 'b;c';;d gives the three items
// a, b;c and d and the result 3. The blank before the quote is skipped, the semicolon inside the
// quotes is kept, and the empty item between the two semicolons is dropped.
Integer ScriptExtractStrings(const Variant& Separators, const Variant& WhiteSpace, SV Content, TStrings* Strings) {
  // Both sets are resolved before the early return below, so they are converted even when there is
  // no list or no content and the answer is 0.
  const TSysCharSet Sep = CharSetOf(Separators), White = CharSetOf(WhiteSpace);
  if (!Strings || Content.empty()) return 0;
  // Items run to a separator; leading white space is skipped and quotes group.
  Integer Count = 0;
  // P only moves forward and is shared by the three steps of a round: skip white space, collect an
  // item, step over the separator. Each test of Content[P] has the test against the size in front
  // of it.
  size_t P = 0;
  for (;;) {
    while (P < Content.size() && White.Contains(Content[P])) ++P;
    // Item and Quote start anew in each round, so a quote does not reach from one item into the
    // next. A quote that is never closed takes the rest of the content, separators included, as
    // one item.
    AnsiString Item;
    char Quote = 0;
    // A separator ends the item only outside quotes. White space is not tested here, so blanks
    // inside an item or after it stay part of it; the skipping at the start of the round deals
    // with leading ones alone.
    while (P < Content.size() && (Quote || !Sep.Contains(Content[P]))) {
      const char C = Content[P++];
      // Quote remembers which of the two marks opened, and only the same mark closes. In "it's"
      // the apostrophe is therefore ordinary text. The marks themselves are not copied, and text
      // may go on after a closed quote: 'a''b' gives ab.
      if (Quote ? C == Quote : (C == '\'' || C == '"')) Quote = Quote ? 0 : C;
      else Item += C;
    }
    // Nothing is added for an empty item, whether it came from two separators in a row, a
    // separator at the end or a pair of quotes with nothing between them. Count grows only here,
    // so it equals the number of strings added.
    if (!Item.empty()) {
      Strings->Add(Item);
      ++Count;
    }
    // The end is tested before the step over the separator. When P is short of the end, the loop
    // above can have stopped only at a separator, so the step skips exactly one character and P
    // does not pass the size.
    if (P >= Content.size()) break;
    ++P;  // the separator
  }
  return Count;
}

// Each byte becomes two upper-case digits, the high half first, so the text is twice as long as
// the buffer: the byte 47 is 0x2F and becomes the characters 2 and F. HexToBinText turns the text
// back into the bytes.
AnsiString BinToHexText(SV Buffer) {
  static const char Digits[] = "0123456789ABCDEF";
  AnsiString Text;
  // The element type matters: as a plain char a byte from 128 up could be negative, and the shift
  // below would then give a negative index into Digits.
  for (unsigned char C : Buffer) {
    Text += Digits[C >> 4];
    Text += Digits[C & 15];
  }
  return Text;
}
/// The bytes of hexadecimal Text, up to the first character that is not a digit pair.
AnsiString HexToBinText(SV Text) {
  // Gives the value of a digit from 0 to 15, in either case, or -1 for any other character. The
  // caller can test both halves of a pair for a negative value before it puts them together.
  auto Digit = [](char C) {
    return C >= '0' && C <= '9'   ? C - '0'
           : C >= 'a' && C <= 'f' ? C - 'a' + 10
           : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                  : -1;
  };
  AnsiString Bytes;
  // The condition asks for a full pair, so an odd digit at the end is ignored: 0Aff7 gives the
  // bytes 0A and FF. Written as I + 1 against the size, it also holds for an empty text without a
  // subtraction that would wrap.
  for (size_t I = 0; I + 1 < Text.size(); I += 2) {
    const int Hi = Digit(Text[I]), Lo = Digit(Text[I + 1]);
    // The first bad pair ends the conversion without an error and what was converted so far is
    // kept: 12G4 gives the single byte 12. A blank or a line break between pairs ends it as well.
    if (Hi < 0 || Lo < 0) break;
    Bytes += char(Hi * 16 + Lo);
  }
  return Bytes;
}

// The variable starts at 0, is shared by all scripts in the process and is reached by reference,
// so the getter and the setter of the CurrentGroup entry work on the same number.
Integer& CurrentGroup() {
  static Integer Group = 0;
  return Group;
}
// Every call answers the same lock, which is built at the first call. It has static storage, so
// the pointer must not be deleted by whoever receives it.
TMultiReadExclusiveWriteSynchronizer* GlobalNameSpace() {
  static TMultiReadExclusiveWriteSynchronizer Sync;
  return &Sync;
}

// The library's callbacks that are plain callables, as event types scripts' routines can be.
inline constexpr char cGetChildProc[] = "TGetChildProc", cGetChildProcDecl[] = "procedure(Child: TComponent) of object";
// The first array is the name scripts use for the type and the second is its declaration. The
// parameters in the declaration must match the C++ signature that goes with them in the
// TCallbackEvent line below, for one gives the script's view and the other the native call.
inline constexpr char cReaderProc[] = "TReaderProc", cReaderProcDecl[] = "procedure(Reader: TReader) of object";
inline constexpr char cWriterProc[] = "TWriterProc", cWriterProcDecl[] = "procedure(Writer: TWriter) of object";
inline constexpr char cStreamProc[] = "TStreamProc", cStreamProcDecl[] = "procedure(Stream: TStream) of object";
inline constexpr char cThreadMethod[] = "TThreadMethod", cThreadMethodDecl[] = "procedure of object";
using TGetChildProcEvent = TCallbackEvent<void(TComponent*), cGetChildProc, cGetChildProcDecl>;
using TReaderProcEvent = TCallbackEvent<void(TReader*), cReaderProc, cReaderProcDecl>;
using TWriterProcEvent = TCallbackEvent<void(TWriter*), cWriterProc, cWriterProcDecl>;
using TStreamProcEvent = TCallbackEvent<void(TStream*), cStreamProc, cStreamProcDecl>;
using TThreadMethodEvent = TCallbackEvent<void(), cThreadMethod, cThreadMethodDecl>;

// An interface list's items are interfaces: an object the script passes gives the interface
// it answers, an item comes back as its object.
ComPtr<IInterface> ItemInterface(const Variant& V) {
  // VariantToInterface leaves Intf null both for nil and for a value that answers no interface.
  // The test that follows tells the two apart: an unassigned or Null value is a valid nil item,
  // and anything else without an interface is an error, so a wrong value does not quietly become
  // an empty slot.
  ComPtr<IInterface> Intf;
  VariantToInterface(DerefVariant(V), Intf);
  if (!Intf && !VarIsClear(DerefVariant(V)) && !VarIsNull(DerefVariant(V)))
    throw EScriptError("An interface list holds interfaces");
  return Intf;
}
Variant InterfaceValue(ComPtr<IInterface> Intf) {
  // The interface is taken by value, so this function holds a reference of its own until the
  // Variant has been filled. A null interface is allowed and is turned into a value by
  // InterfaceResultToVariant.
  Variant V;
  InterfaceResultToVariant(Intf, V);
  return V;
}
// A script's interface list lives as long as interface references hold it.
Variant NewInterfaceList(const TMetaClass*) {
  // The new list goes straight into an interface pointer and leaves as an interface value, not as
  // an object for the script to free. Its Expand entry returns the list in the same form.
  return InterfaceValue(ComPtr<IInterface>(static_cast<IInterfaceList*>(new TInterfaceList)));
}


// --- Filers and the parser ---------------------------------------------------------------------------
// A reader, writer or parser goes on using its stream until it is freed: meanwhile a stream the
// script owns is held for it (the script cannot free it, and losing the script's references does
// not), and given back to the script's references when the last of its users goes.

struct TLoan {
  // The number of living readers, writers, parsers and adapters that were made on the stream and
  // refer to it. The loan ends when it falls to 0.
  Integer Users = 0;
  bool Held = false;  // handed over here, so given back here
};
// Keyed by the stream, with an entry for as long as the stream has a borrower. The entry has to go
// with the last one, because the address may later belong to another stream, which would then
// inherit a wrong count.
std::unordered_map<const TObject*, TLoan>& Loans() {
  static std::unordered_map<const TObject*, TLoan> Map;
  return Map;
}
// Leads from a borrower to its stream. BorrowerFreed needs this because at that time the borrower
// can no longer be asked for its stream; each borrower has one stream.
std::unordered_map<const TObject*, TObject*>& Borrowers() {
  static std::unordered_map<const TObject*, TObject*> Map;
  return Map;
}
// Runs after the borrower's destructor, which may still have used the stream.
void BorrowerFreed(void*, TObject* Borrower) {
  // The address serves only as a key here. The object behind it is already destroyed, so nothing
  // may be read through Borrower. If it has no entry there is no loan to end.
  auto It = Borrowers().find(Borrower);
  if (It == Borrowers().end()) return;
  // Copied out before the erase, which makes It invalid.
  TObject* Stream = It->second;
  Borrowers().erase(It);
  auto L = Loans().find(Stream);
  // The stream stays lent while others use it. With a reader and a parser on one stream Users is
  // 2: freeing the reader brings it to 1 and ends here, freeing the parser brings it to 0 and goes
  // on to give the stream back.
  if (L == Loans().end() || --L->second.Users > 0) return;
  // Read before the loan is erased, since L no longer refers to anything afterwards. A stream that
  // was already in other hands when it was lent has Held false and stays where it was.
  const bool Held = L->second.Held;
  Loans().erase(L);
  if (Held) TakeBack(Stream);
}
template <class T>
T* Borrowing(T* Borrower, TStream* Stream) {
  // A stream without a loan gets a new entry here, with Users 0 and Held false. The borrower is
  // built before this function is entered, so a constructor that throws leaves no loan behind.
  TLoan& L = Loans()[Stream];
  // Only the first borrower can turn the script's ownership into a loan. A later one finds the
  // count above 0 and changes nothing but the count, so Held keeps saying what was true when the
  // loan began.
  if (L.Users++ == 0 && !IsHandedOver(Stream)) {
    HandOver(Stream);
    // HandOver need not take effect on every stream, so the state is asked again and not assumed.
    // Held then means that the stream was the script's, and that the last borrower has to give it
    // back.
    L.Held = IsHandedOver(Stream);
  }
  Borrowers()[Borrower] = Stream;
  // This notification is what ends the loan. SetAdapterOwnership removes it with the same pair of
  // function and null context, so a change to the pair here needs the same change there.
  AddFreeNotification(Borrower, {&BorrowerFreed, nullptr});
  return Borrower;
}
TStream* StreamArg(TStream* Stream) {
  // The pointer is returned, so callers can check a stream inside the call that uses it.
  // Constructors use it before they build anything on the stream, and the conversions and load and
  // save entries before they pass it on.
  if (!Stream) throw EScriptError("A stream is needed, not nil");
  return Stream;
}
/// A conversion between two streams, neither of which may be nil.
template <void (*Convert)(TStream*, TStream*)>
void Converted(TStream* Input, TStream* Output) {
  // Both arguments are evaluated before Convert starts, so a nil output is reported before
  // anything is read from the input. The conversion is a template argument, which gives each table
  // entry a function of its own with the same check.
  Convert(StreamArg(Input), StreamArg(Output));
}
// The buffer of a filer: at least its own minimum, never more than a megabyte.
Integer FilerBufSize(Integer BufSize) { return std::clamp(BufSize, 16, 1 << 20); }

// TFiler.Create on TReader or TWriter makes one of those; a filer of its own is abstract.
TFiler* NewFiler(const TMetaClass* Class, TStream* Stream, Integer BufSize) {
  // The stream is tested before the class. The object made is a plain TReader or TWriter even when
  // Class is a descendant of one. FilerBufSize brings the size into range and does not refuse it:
  // 4 becomes 16, and 5000000 becomes 1048576.
  StreamArg(Stream);
  if (Class->InheritsFrom(TReader::StaticClass()))
    return Borrowing<TFiler>(new TReader(Stream, FilerBufSize(BufSize)), Stream);
  if (Class->InheritsFrom(TWriter::StaticClass()))
    return Borrowing<TFiler>(new TWriter(Stream, FilerBufSize(BufSize)), Stream);
  throw EScriptError("%s is abstract: create a TReader or a TWriter", {AnsiString(Class->ClassName())});
}

// An object a method makes for the script belongs to the script's references (a component with
// an owner to its owner), as one a constructor makes.
Variant Made(TObject* Obj) {
  // The object is turned into a script value first, and the adoption then works on that value.
  // Enumerators use this as well as components that a reader created.
  Variant V;
  ScriptObjectToVariant(Obj, V);
  AdoptConstructed(V);
  return V;
}
// A component the reader made (none given) is the script's, unless it has an owner.
Variant ReadNew(TComponent* Given, TComponent* Read) {
  // A component the caller passed in was only filled by the read, so whoever owned it goes on
  // owning it and nothing is adopted. The stream and reader entries that accept nil for the
  // instance all finish here.
  if (Given) {
    Variant V;
    ScriptObjectToVariant(Read, V);
    return V;
  }
  return Made(Read);
}

// The reader's own steps, protected in the library.
struct TReaderAccess : TReader {
  using TReader::Error;
  using TReader::ReferenceName;
  using TReader::SetName;
};

// Reads fill a script string with exactly Count bytes; writes take no more than the string holds.
AnsiString ReaderRead(TReader* R, AnsiString& Buf, Integer Count) {
  // The reader fills a buffer of the full length, which replaces the script's string only after
  // the read returned. If the reader throws, the string keeps its old text. A negative Count reads
  // nothing and gives an empty string.
  AnsiString Data(size_t(std::max(Count, 0)), '\0');
  R->Read(Data.data(), Integer(Data.size()));
  Buf = std::move(Data);
  return Buf;
}
void WriterWrite(TWriter* W, const AnsiString& Buf, Integer Count) {
  // Like StreamWriteBuffer this refuses before writing, so a string that is too short puts no
  // partial data into the writer. Here the buffer is text only; numbers are not converted to
  // bytes.
  if (Count > Integer(Buf.size())) throw EWriteError("Stream write error");
  W->Write(Buf.data(), std::max(Count, 0));
}
WideString WideText(WideChar C) { return WideString(1, C); }
WideChar WideCharOf(const Variant& V) {
  // Takes the first character of the text and ignores the rest, so 'AB' gives A. An empty text
  // gives the character 0 and no error.
  const WideString S = DerefVariant(V).AsWideString();
  return S.empty() ? WideChar(0) : S[0];
}

// --- Stream adapters, recalls, data modules, resources -------------------------------------------

// An adapter that owns its stream frees it: only a stream the script made and holds alone can be
// given to it. One that refers to its stream keeps it as a filer does.
void GiveStream(TStreamAdapter* A, TStream* S) {
  // Two cases are refused. A stream that is handed over already belongs to something else or is on
  // loan to a filer, and a stream on which HandOver has no effect was not the script's. When the
  // test passes, the stream has been handed over as a side effect of the condition.
  if (IsHandedOver(S) || (HandOver(S), !IsHandedOver(S)))
    throw EScriptError("%s is not the script's to give away", {AnsiString(S->ClassName())});
  // The adapter is told to own the stream only after the hand-over has succeeded. Before that it
  // merely refers to the stream, so when the check above throws, releasing the adapter does not
  // free the stream.
  A->SetStreamOwnership(soOwned);
}
void SetAdapterOwnership(TStreamAdapter* A, Integer Value) {
  // Any value other than soOwned counts as soReference, so 7 is treated like 0 and the enumeration
  // gets no value outside its two.
  const auto Ownership = TStreamOwnership(Value == soOwned ? soOwned : soReference);
  // Without this return, setting the ownership it already has would count the same adapter as a
  // second user of its stream, or look for a loan that an owning adapter does not have.
  if (Ownership == A->StreamOwnership()) return;
  TStream* S = A->Stream();
  // The order matters. The adapter first stops owning, so that it will not free the stream.
  // TakeBack then returns it to the script, and Borrowing lends it out again. Without TakeBack,
  // Borrowing would find the stream handed over, record Held as false, and the stream would not
  // return to the script when the adapter goes.
  if (Ownership == soReference) {
    A->SetStreamOwnership(soReference);
    TakeBack(S);
    Borrowing(static_cast<TObject*>(A), S);
    return;
  }
  // Owned from now on: the loan of this adapter alone becomes the hand-over.
  auto L = Loans().find(S);
  // This adapter has to be the single user, and the stream must have come from the script. With a
  // reader on the same stream Users is 2 and the change is refused, since the adapter could
  // otherwise free the stream while the reader still needs it.
  if (L == Loans().end() || L->second.Users != 1 || !L->second.Held)
    throw EScriptError("%s is not the script's to give away", {AnsiString(S->ClassName())});
  // The loan is dropped without TakeBack. The stream thus stays handed over, which is the state an
  // owning adapter needs, and no moment comes in which the script could free it.
  Loans().erase(L);
  Borrowers().erase(A);
  // The adapter no longer borrows, so its end must not be treated as the end of a loan. The pair
  // has to equal the one Borrowing registered for the notification to be found.
  RemoveFreeNotification(A, {&BorrowerFreed, nullptr});
  A->SetStreamOwnership(soOwned);
}
Variant NewStreamAdapter(const TMetaClass*, TStream* Stream, Integer Ownership) {
  StreamArg(Stream);
  // The adapter starts as soReference whatever was asked for, and the interface pointer holds it
  // from the start. If GiveStream throws below, the pointer lets the adapter go and the script
  // still has its stream.
  ComPtr<IInterface> Intf(static_cast<IStream*>(new TStreamAdapter(Stream, soReference)));
  // The way back from the interface to the object goes through IStream, the same base that was
  // used on the way up. The static casts adjust the pointer by base, so another path could give a
  // wrong address.
  auto* A = static_cast<TStreamAdapter*>(static_cast<IStream*>(Intf.Get()));
  // The two ways differ in who frees the stream. GiveStream makes the adapter its owner, and
  // Borrowing lends the stream until the adapter is freed. Any value other than soOwned means a
  // loan.
  if (Ownership == soOwned) GiveStream(A, Stream);
  else Borrowing(static_cast<TObject*>(A), Stream);
  return InterfaceValue(Intf);
}
// The buffers are script strings: a read fills one with what it read, a write takes no more than
// the string holds.
HRESULT AdapterRead(TStreamAdapter* A, AnsiString& Data, Integer cb, Integer& pcbRead) {
  AnsiString Buffer(size_t(std::max(cb, 0)), '\0');
  // Starts at 0, so that a read that fails without setting it gives the script an empty string and
  // a count of 0. The zero filling of the buffer is cut away by the same number.
  Cardinal Done = 0;
  const HRESULT Status = A->Read(Buffer.data(), Cardinal(Buffer.size()), &Done);
  Buffer.resize(Done);
  Data = std::move(Buffer);
  pcbRead = Integer(Done);
  // Failures reach the script as a status and not as an exception, with the data and the count set
  // in either case.
  return Status;
}
HRESULT AdapterWrite(TStreamAdapter* A, const AnsiString& Data, Integer cb, Integer& pcbWritten) {
  Cardinal Done = 0;
  // The request is limited to the string's own length, so no byte beyond it is read: for 'abc' and
  // a cb of 10 the stream is asked to write three bytes. A negative cb writes none. The count the
  // stream reports goes back to the script in pcbWritten.
  const HRESULT Status = A->Write(Data.data(), Cardinal(std::clamp(cb, 0, Integer(Data.size()))), &Done);
  pcbWritten = Integer(Done);
  return Status;
}

// A recall frees its storage, so it takes only a storage object the script made; when its
// reference goes first, it forgets it.
TRecall* NewRecall(const TMetaClass*, TPersistent* Storage, TPersistent* Reference) {
  // The same test as in GiveStream: storage that is already handed over, or that cannot be, is
  // refused. Passing the test has handed the storage over, so from here on each way out must
  // either leave it with a recall or give it back.
  if (IsHandedOver(Storage) || (HandOver(Storage), !IsHandedOver(Storage)))
    throw EScriptError("%s is not the script's to give away", {AnsiString(Storage->ClassName())});
  TRecall* R = nullptr;
  // If the recall cannot be built, nothing exists that would free the storage. It returns to the
  // script before the exception goes on.
  try {
    R = new TRecall(Storage, Reference);
  } catch (...) {
    TakeBack(Storage);
    throw;
  }
  // The template argument names the method to call on the recall when Reference is freed. An owned
  // collection is tied to its owner in the same manner, with OwnerFreed.
  return MadeAround<&TRecall::Forget>(R, Reference);
}

// The data module's own steps, protected in the library.
struct TDataModuleAccess : TDataModule {
  using TDataModule::DoCreate;
  using TDataModule::DoDestroy;
  using TDataModule::HandleCreateException;
};
// The list's own step, protected in the library.
struct TListAccess : TList {
  using TList::Grow;
};

// --- Interfaces -----------------------------------------------------------------------------------
// Interfaces of the unit that no object here implements: a form designer's notifications, the
// streaming of custom variants, and the COM object that a component becomes when it is served as
// one. Scripts reach their methods on any object that answers them; on others a call is a script
// error.
struct IDesignerNotify : IInterface {
  // The same identifier stands in the Interface entry of the table under this name, and
  // FindRootDesigner asks for the designer by it. The two spellings must stay equal.
  static constexpr GUID IID{"{B971E807-E3A6-11D1-AAB1-00C04FB16FBC}"};
  // The order of the virtual functions is the interface's binary layout. IInterface takes the
  // slots 0 to 2, so Modified is slot 3 and Notification slot 4, the numbers their table entries
  // carry. Reordering the methods would make calls land on the wrong one.
  virtual void Modified() = 0;
  virtual void Notification(TPersistent* AnObject, TOperation Operation) = 0;
};
// A custom variant's value goes to and from a stream as a Variant, never as the bytes of one.
struct IVarStreamable : IInterface {
  static constexpr GUID IID{"{D60BA026-5E42-4C2A-BB01-3F1C8F30A28E}"};
  // StreamIn and StreamOut take the slots 3 and 4 after the three of IInterface, as their entries
  // in the table say. Dest is passed by reference so that the implementor can store the value it
  // read.
  virtual void StreamIn(Variant& Dest, TStream* Stream) = 0;
  virtual void StreamOut(const Variant& Source, TStream* Stream) = 0;
};
struct IVCLComObject : IDispatch {
  static constexpr GUID IID{"{E07892A0-F52F-11CF-BD2F-0020AF0E5B81}"};
  // Kept in the declaration although no script entry calls it, because it holds slot 7. IDispatch
  // fills the slots 0 to 6, and FreeOnRelease must come out as slot 8, the number given in its
  // table entry.
  virtual HRESULT SafeCallException(TObject* ExceptObject, void* ExceptAddr) = 0;
  virtual void FreeOnRelease() = 0;
};

// An interface a component answers, asked for by GUID.
Integer ComponentQueryInterface(TComponent* C, const Variant& IID, Variant& Out) {
  // Found receives the interface together with its reference and releases it when the function
  // ends. The cast only adapts the typed pointer to the untyped one that GetInterface fills.
  ComPtr<IInterface> Found;
  const bool Ok = C->GetInterface(GuidArg(IID), reinterpret_cast<void**>(Found.Put()));
  // Out is written on failure too, from a null interface, so the script does not go on with an old
  // value there. DerefVariant makes the result reach the variable behind a reference.
  InterfaceResultToVariant(Found, DerefVariant(Out));
  // A missing interface is an ordinary answer with its own status, not an exception, as callers of
  // QueryInterface expect.
  return Ok ? S_OK : E_NOINTERFACE;
}
// The component reference of an interface a script passes (an object or an interface value).
IInterfaceComponentReference* ComponentReferenceOf(const Variant& Intf) {
  // The way goes through the object behind the value, whether an object or an interface was
  // passed. The result is null when there is no object or when it does not answer the reference
  // interface; both callers test for that, use the pointer at once and do not keep it.
  TObject* O = ScriptVariantToObject(DerefVariant(Intf));
  return O ? static_cast<IInterfaceComponentReference*>(O->FindInterface(IInterfaceComponentReference::IID)) : nullptr;
}
bool IsImplementorOf(TComponent* C, const Variant& Intf) {
  // Compares the component itself and not interface pointers, because one component can answer
  // several interfaces with different addresses. An interface that no component stands behind
  // gives false.
  IInterfaceComponentReference* Ref = ComponentReferenceOf(Intf);
  return Ref && Ref->GetComponent() == C;
}
// Follows the component behind an interface as a component reference is followed: C hears when
// it goes.
bool ReferenceInterface(TComponent* C, const Variant& Intf, Integer Operation) {
  // Without a component reference there is nothing to follow and the answer is false. The
  // direction is easily mistaken: the component behind the interface is the one told to notify C,
  // not the other way round.
  IInterfaceComponentReference* Ref = ComponentReferenceOf(Intf);
  if (!Ref) return false;
  // Only opInsert starts the following. Every other value ends it, so a number outside the two
  // operations acts like opRemove.
  if (Operation == opInsert) Ref->GetComponent()->FreeNotification(C);
  else Ref->GetComponent()->RemoveFreeNotification(C);
  return true;
}

// A string list's adapter is an object that answers IStringsAdapter, or nil.
void SetStringsAdapterOf(TStrings* L, const Variant& Value) {
  auto* O = static_cast<TObject*>(VariantToPointer(Value));
  // Nil takes the present adapter off the list and is not an error.
  if (!O) {
    L->SetStringsAdapter(nullptr);
    return;
  }
  auto* Adapter = static_cast<IStringsAdapter*>(O->FindInterface(IStringsAdapter::IID));
  // The error comes before the list is touched, so a list keeps the adapter it had when a script
  // assigns an object of the wrong kind.
  if (!Adapter) throw EScriptError("%s does not implement IStringsAdapter", {AnsiString(O->ClassName())});
  L->SetStringsAdapter(Adapter);
}

// A reader's method finder, for scripts' handlers: the handler reads the method's name and may
// set Error (False lets the reader go on without the method). The method itself never crosses:
// the handler sees Method unassigned, and what it stores there is dropped.
std::vector<TTypeEntry> FindMethodEventTypes() {
  // The four types stand in the order of the event's parameters: the reader, the method's name,
  // the method and the error flag. The method is marked untyped, since a code address has no
  // script type. Registration and the table entry both take the list from here, so they cannot
  // drift apart.
  return {bind::detail::EntryOf<TReader*>(), bind::detail::EntryOf<AnsiString>(), teUntyped,
          bind::detail::EntryOf<bool>()};
}
void RegisterFindMethodEvent() {
  // Types has to outlive the registration call, because the span points into the vector and does
  // not copy it.
  const std::vector<TTypeEntry> Types = FindMethodEventTypes();
  RegisterEventAdapter<TFindMethodEvent>(TTypeList(std::span<const TTypeEntry>(Types)));
}
constexpr TEntry FindMethodEventEntry() {
  // Built by hand and not with Event, because the third parameter has to be described as untyped.
  // Register and Types are the two functions above; the kind and the name are given when the entry
  // is made.
  TEntry E{TKind::Event, "TFindMethodEvent"};
  E.Register = &RegisterFindMethodEvent;
  E.Types = &FindMethodEventTypes;
  return E;
}
// A design point crosses as a new TPoint record; assigning one copies its fields, nil changes
// nothing.
void SetDesignPoint(TPoint& Point, const Variant& Value) {
  // The test for a record object comes first, so that nil is passed over and leaves Point as it
  // was. The copy is made by value; changing the script's record later does not move the design
  // point.
  if (bind::detail::RecordObject(Value)) Point = RecordArg<WPoint>(Value);
}

// Resources are named by text or by number ("#12"); a resource type by its name or by its number
// (10 is raw data).
AnsiString ResourceIDName(Integer ID) { return "#" + IntToStr(ID); }
AnsiString ResourceType(const Variant& Type) {
  const Variant& T = DerefVariant(Type);
  // Text is tested before numbers, so a type given as '10' is used as a name and is not turned
  // into the number 10. Text also goes through without a change, which lets a script write '#12'
  // itself.
  if (T.Type() == varString || T.Type() == varOleStr) return T.AsString();
  const Integer N = T.AsInteger();
  // The number 10 becomes the system's own constant for raw data, and other numbers become the
  // form with the sign in front: 3 gives #3. ResourceIDName does the same for resource names, so
  // the stream gets text in both places.
  return N == 10 ? AnsiString(RT_RCDATA) : ResourceIDName(N);
}

// --- Enumerators --------------------------------------------------------------------------------------
// An enumerator walks a container it does not hold: when the container goes first, the enumerator
// says so instead of reaching it.

/// A new enumerator of Container for the script (GetEnumerator).
template <class E, class C>
Variant EnumeratorOf(C* Container) {
  // NewEnumerator links the enumerator to its container, and Made gives it to the script's
  // references, so the script frees the enumerator and never the container. The Create entries
  // call NewEnumerator without Made, as a constructor's result is adopted by its caller.
  return Made(NewEnumerator<E>(Container));
}

/// The text of Buffer from the start of the line that holds its character Pos (from 0).
AnsiString LineStartText(const AnsiString& Buffer, Integer Pos) {
  // Pos may lie outside the text and is brought to the nearest end. For the text ab, line break,
  // cd, line break, ef and Pos 4, the walk goes back from d to c, finds the line break before it
  // and stops, so the answer starts at c and runs to the end of the buffer, not of the line.
  size_t At = size_t(std::clamp(Pos, 0, Integer(Buffer.size())));
  while (At > 0 && Buffer[At - 1] != '\n') --At;
  return Buffer.substr(At);
}

/// Frees a utility window of the library (AllocateHWnd's); a form's or control's window is not
/// the script's to destroy behind it.
void DeallocateUtilityWindow(HWND Wnd) {
  // The array is larger than the name it is compared with. A longer class name is cut to fit and
  // still does not match, and a failed call gives a length of 0 and ends the test. IsWindow comes
  // first, so a stale or made-up handle does nothing.
  char Class[32] = {};
  if (IsWindow(Wnd) && GetClassName(Wnd, Class, sizeof Class) > 0 && std::string_view(Class) == "TPUtilWindow")
    DeallocateHWnd(Wnd);
}

// --- Actions ---------------------------------------------------------------------------------------

// The actions' and links' own steps, protected in the library.
struct TActionAccess : TBasicAction {
  using TBasicAction::Change;
};
struct TActionLinkAccess : TBasicActionLink {
  using TBasicActionLink::Change;
};
TComponent* ComponentArg(const Variant& V) {
  // A null object passes the cast as null and comes back as nil, so nil and a wrong class can be
  // told apart: the error is raised only when there was an object and the cast lost it.
  TObject* O = ScriptVariantToObject(DerefVariant(V));
  auto* C = dynamic_cast<TComponent*>(O);
  if (O && !C) throw EScriptError("%s is not a TComponent", {AnsiString(O->ClassName())});
  return C;
}
// Execute of a link takes the component or nothing (nil).
void InvokeLinkExecute(void* Instance, std::span<Variant> Args, Variant& Result) {
  // Execute may be called with no argument, which the ordinary invoker for a declared parameter
  // does not cover. With more than one argument or without an instance it returns and leaves
  // Result as it was.
  if (!Instance || Args.size() > 1) return;
  TComponent* C = Args.empty() ? nullptr : ComponentArg(Args[0]);
  Result = Variant(invoke::InstanceAs<TBasicActionLink>(Instance)->Execute(C));
}
// Gives Method a function with the declared parameter to build its entry from. The entry's invoker
// is replaced afterwards, so script calls go through InvokeLinkExecute, which ends in the same
// Execute.
bool LinkExecute(TBasicActionLink* L, TComponent* C) { return L->Execute(C); }
// Built like ListAssignEntry: the name and declaration come from Method, the call from the special
// invoker. The function is constexpr so that the finished entry can stand in the table among the
// others.
constexpr TEntry LinkExecuteEntry() {
  TEntry E = Method<TBasicActionLink, &LinkExecute>("Execute", "function(AComponent: TComponent): Boolean");
  E.Invoker = &InvokeLinkExecute;
  E.MemberKind = mkiMethodAdapter;
  return E;
}

// One row per name a script can use. The plus sign before a lambda turns it into a function
// pointer, which can be a template argument. The text beside it is the declaration for scripts and
// has to match the function's parameters. TakesNil lists the object parameters that may be nil; a
// row without it leaves nil to the bridge's check.
const TEntry cEntries[] = {
    Interface("IDesignerNotify", GUID{"{B971E807-E3A6-11D1-AAB1-00C04FB16FBC}"}),
    Interface("IInterfaceComponentReference", GUID{"{E28B1858-EC86-4559-8FCD-6B4F824151ED}"}),
    Interface("IInterfaceList", IInterfaceList::IID),
    Interface("IStreamPersist", GUID{"{B8CD12A3-267A-11D4-83DA-00C04F60B2DD}"}),
    Interface("IStringsAdapter", GUID{"{739C2F34-52EC-11D0-9EA6-0020AF3D82DA}"}),
    Interface("IVarStreamable", GUID{"{D60BA026-5E42-4C2A-BB01-3F1C8F30A28E}"}),
    Interface("IVCLComObject", GUID{"{E07892A0-F52F-11CF-BD2F-0020AF0E5B81}"}),

    RecordType<WIdentMapEntry>("TIdentMapEntry"),
    RecordType<WStringItem>("TStringItem"),
    RecordType<WSynchronizeRecord>("TSynchronizeRecord"),

    // Routines (Point, SmallPoint, Rect and Bounds answer from the types unit, registered first)
    Routine<+[](Integer X, Integer Y) { return NewRecord<WPoint>(TPoint(X, Y)); }>(
        "Point", "function(AX: Integer; AY: Integer): IDispatch"),
    Routine<+[](SmallInt X, SmallInt Y) { return NewRecord<WSmallPoint>(TSmallPoint{X, Y}); }>(
        "SmallPoint", "function(AX: Smallint; AY: Smallint): IDispatch"),
    Routine<+[](const Variant& A, const Variant& B) { return RecordArg<WPoint>(A) == RecordArg<WPoint>(B); }>(
        "PointsEqual", "function(const P1: IDispatch; const P2: IDispatch): Boolean"),
    Routine<+[](Integer X, Integer Y) { return X == -1 && Y == -1; }>("InvalidPoint",
                                                                      "function(X: Integer; Y: Integer): Boolean"),
    Routine<+[](Integer L, Integer T, Integer R, Integer B) { return NewRecord<WRect>(TRect(L, T, R, B)); }>(
        "Rect", "function(ALeft: Integer; ATop: Integer; ARight: Integer; ABottom: Integer): IDispatch"),
    Routine<+[](Integer L, Integer T, Integer W, Integer H) { return NewRecord<WRect>(Bounds(L, T, W, H)); }>(
        "Bounds", "function(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer): IDispatch"),
    // No module registers classes of its own here: there is nothing to take back.
    Routine<+[](Cardinal) {}>("UnRegisterModuleClasses", "procedure(Module: Cardinal)"),
    Routine<+[](SV Name) { return FindGlobalComponent(Name); }>("FindGlobalComponent",
                                                                "function(const Name: string): TComponent"),
    Routine<+[](SV Name) { return FindGlobalComponent(Name) == nullptr; }>("IsUniqueGlobalComponentName",
                                                                           "function(const Name: string): Boolean"),
    Routine<+[](SV Ident, Integer& Int, const Variant& Map) {
      // Names are compared without regard to case, and the first match ends the search. When none
      // fits, Int keeps the value the script had in it, so the result has to be looked at before
      // the number is used.
      for (const TScriptIdentMapEntry& E : IdentMap(Map))
        if (SameText(E.Name, Ident)) {
          Int = E.Value;
          return true;
        }
      return false;
    }>("IdentToInt", "function(const Ident: string; var Int: Integer; const Map: array of TIdentMapEntry): Boolean"),
    Routine<+[](Integer Int, AnsiString& Ident, const Variant& Map) {
      // The reverse of IdentToInt: values are compared exactly, the first entry with the value
      // supplies the name, and Ident is left alone when there is none.
      for (const TScriptIdentMapEntry& E : IdentMap(Map))
        if (E.Value == Int) {
          Ident = E.Name;
          return true;
        }
      return false;
    }>("IntToIdent", "function(Int: Integer; var Ident: string; const Map: array of TIdentMapEntry): Boolean"),
    Routine<+[](SV ResName, TComponent* Instance) {
      // Looks for the resource first so that a component without one is answered with false.
      // Reading at once would leave a missing resource to whatever ReadComponentRes does about it.
      if (FindResourceData(ResName, "RCDATA").empty()) return false;
      ReadComponentRes(ResName, Instance);
      return true;
    }>("InitComponentRes", "function(const ResName: string; Instance: TComponent): Boolean"),
    TakesNil(Routine<+[](SV ResName, TComponent* Instance) { return ReadComponentRes(ResName, Instance); }>(
                 "ReadComponentRes", "function(const ResName: string; Instance: TComponent): TComponent"),
             "Instance"),
    Routine<+[](Cardinal, SV ResName) { return ReadComponentRes(ResName, nullptr); }>(
        "ReadComponentResEx", "function(HInstance: Cardinal; const ResName: string): TComponent"),
    TakesNil(Routine<+[](SV FileName, TComponent* Instance) {
               // Opened for reading while others may read but not write. The stream is a local
               // object, so the file is closed when the routine ends, also when the component
               // cannot be read.
               TFileStream Stream(AnsiString(FileName), Word(fmOpenRead | fmShareDenyWrite));
               return Stream.ReadComponentRes(Instance);
             }>("ReadComponentResFile", "function(const FileName: string; Instance: TComponent): TComponent"),
             "Instance"),
    Routine<+[](SV FileName, TComponent* Instance) {
      // fmCreate starts an empty file and replaces one that exists. The file is therefore already
      // emptied when writing begins, and a failure while writing does not bring its old content
      // back.
      TFileStream Stream(AnsiString(FileName), fmCreate);
      // The resource gets the name of the component's class, not the name of the component.
      Stream.WriteComponentRes(AnsiString(Instance->ClassName()), Instance);
    }>("WriteComponentResFile", "procedure(const FileName: string; Instance: TComponent)"),
    Routine<&GlobalFixupReferences>("GlobalFixupReferences", "procedure"),
    TakesNil(Routine<+[](TComponent* Root, TStrings* Names) {
               // Without a list there is nowhere to put the names, so the call does nothing. Root
               // may be nil and is passed on as it is.
               if (Names) GetFixupReferenceNames(Root, Names);
             }>("GetFixupReferenceNames", "procedure(Root: TComponent; Names: TStrings)"),
             "Root"),
    TakesNil(
        Routine<+[](TComponent* Root, SV ReferenceRootName, TStrings* Names) {
          if (Names) GetFixupInstanceNames(Root, ReferenceRootName, Names);
        }>("GetFixupInstanceNames", "procedure(Root: TComponent; const ReferenceRootName: string; Names: TStrings)"),
        "Root"),
    TakesNil(Routine<+[](TComponent* Root, SV OldRootName, SV NewRootName) {
               RedirectFixupReferences(Root, OldRootName, NewRootName);
             }>("RedirectFixupReferences",
                "procedure(Root: TComponent; const OldRootName: string; const NewRootName: string)"),
             "Root"),
    TakesNil(Routine<+[](TComponent* Root, SV RootName) { RemoveFixupReferences(Root, RootName); }>(
                 "RemoveFixupReferences", "procedure(Root: TComponent; const RootName: string)"),
             "Root"),
    Routine<&RemoveFixups>("RemoveFixups", "procedure(Instance: TPersistent)"),
    Routine<+[](TComponent* Root, SV Path) { return FindNestedComponent(Root, Path); }>(
        "FindNestedComponent", "function(Root: TComponent; const NamePath: string): TComponent"),
    Routine<&BeginGlobalLoading>("BeginGlobalLoading", "procedure"),
    Routine<&NotifyGlobalLoading>("NotifyGlobalLoading", "procedure"),
    Routine<&EndGlobalLoading>("EndGlobalLoading", "procedure"),
    TakesNil(Routine<&CollectionsEqual>("CollectionsEqual",
                                        "function(C1: TCollection; C2: TCollection; Owner1: TComponent; Owner2: "
                                        "TComponent): Boolean"),
             "Owner1, Owner2"),
    Routine<+[](TCollectionItem* Item) {
      // Climbs from owner to owner and stops at the object that has none. An item outside any
      // collection is its own last owner, and nil gives nil. The loop relies on the chain of
      // owners having an end.
      TPersistent* P = Item;
      while (P && OwnerOf(P)) P = OwnerOf(P);
      return P;
    }>("GetUltimateOwner", "function(ACollectionItem: TCollectionItem): TPersistent"),
    Routine<&Converted<&ObjectBinaryToText>>("ObjectBinaryToText", "procedure(Input: TStream; Output: TStream)"),
    Routine<&Converted<&ObjectTextToBinary>>("ObjectTextToBinary", "procedure(Input: TStream; Output: TStream)"),
    Routine<&Converted<&ObjectResourceToText>>("ObjectResourceToText", "procedure(Input: TStream; Output: TStream)"),
    Routine<&Converted<&ObjectTextToResource>>("ObjectTextToResource", "procedure(Input: TStream; Output: TStream)"),
    Routine<+[](TStream* S) { return Integer(TestStreamFormat(StreamArg(S))); }>(
        "TestStreamFormat", "function(Stream: TStream): TStreamOriginalFormat"),
    // A script's buffer is a string and a place in it its index from 0: the line's text comes back
    // from its first character.
    Routine<+[](const AnsiString& Buffer, Integer BufPos) {
      return LineStartText(Buffer, BufPos);
    }>("LineStart", "function(Buffer: PAnsiChar; BufPos: Integer): PAnsiChar"),
    Routine<&ScriptExtractStrings>("ExtractStrings",
                                   "function(Separators: TSysCharSet; WhiteSpace: TSysCharSet; "
                                   "Content: PAnsiChar; Strings: TStrings): Integer"),
    // The buffers are script strings: the text of the bytes, the bytes of the text.
    Routine<&BinToHexText>("BinToHex", "function(const Buffer: string): string"),
    Routine<&HexToBinText>("HexToBin", "function(const Text: string): string"),
    Routine<+[](TPersistent* Obj) {
      // The designer of the root the object belongs to, when that root answers one.
      TPersistent* Root = Obj;
      while (Root && OwnerOf(Root)) Root = OwnerOf(Root);
      // The last owner of a persistent object need not be a component. If it is not, there is no
      // one to ask for a designer and the answer is a nil interface.
      auto* C = dynamic_cast<TComponent*>(Root);
      void* Found = nullptr;
      ComPtr<IInterface> Designer;
      // GetInterface returns the pointer with a reference already counted. Take adopts that
      // reference; building an ordinary ComPtr from the pointer would add one that nobody
      // releases.
      if (C && C->GetInterface(IDesignerNotify::IID, &Found)) Designer = ComPtr<IInterface>::Take(static_cast<IInterface*>(Found));
      return InterfaceValue(Designer);
    }>("FindRootDesigner", "function(Obj: TPersistent): IDesignerNotify"),
    RoutineByCount<+[](Integer Timeout) { return CheckSynchronize(Cardinal(std::max(Timeout, 0))); }, 0>(
        "CheckSynchronize", "function(Timeout: Integer): Boolean"),
    // The object instances and utility windows the library made for itself; any other value is
    // none of them and is left alone.
    Routine<+[](const Variant& Instance) { FreeObjectInstance(reinterpret_cast<WNDPROC>(ItemOf(Instance))); }>(
        "FreeObjectInstance", "procedure(ObjectInstance: Pointer)"),
    Routine<+[](Cardinal Wnd) { DeallocateUtilityWindow(HWND(NativeUInt(Wnd))); }>("DeallocateHWnd",
                                                                                   "procedure(Wnd: HWND)"),
    Routine<+[](TPersistent* Ancestor, TComponent* Root, TComponent* RootAncestor) {
      // All three objects have to be there before the class is compared. Root may be of the same
      // class as RootAncestor or of a descendant; the ancestor itself is only checked for being
      // present.
      return Ancestor && RootAncestor && Root && Root->InheritsFrom(RootAncestor->ClassType());
    }>("AncestorIsValid", "function(Ancestor: TPersistent; Root: TComponent; RootAncestor: TComponent): Boolean"),

    // IInterfaceList (Add and Lock are not the scripts')
    InterfaceMethod<IInterfaceList, +[](IInterfaceList* L, Integer I) { return InterfaceValue(L->Get(I)); }>(
        "Get", "function(Index: Integer): IInterface", 3),
    InterfaceMethod<IInterfaceList, &IInterfaceList::GetCapacity>("GetCapacity", "function: Integer", 4),
    InterfaceMethod<IInterfaceList, &IInterfaceList::GetCount>("GetCount", "function: Integer", 5),
    InterfaceMethod<IInterfaceList,
                    +[](IInterfaceList* L, Integer I, const Variant& Item) { L->Put(I, ItemInterface(Item).Get()); }>(
        "Put", "procedure(Index: Integer; const Item: IInterface)", 6),
    InterfaceMethod<IInterfaceList, &IInterfaceList::SetCapacity>("SetCapacity", "procedure(NewCapacity: Integer)", 7),
    InterfaceMethod<IInterfaceList, &IInterfaceList::SetCount>("SetCount", "procedure(NewCount: Integer)", 8),
    InterfaceMethod<IInterfaceList, &IInterfaceList::Clear>("Clear", "procedure", 9),
    InterfaceMethod<IInterfaceList, &IInterfaceList::Delete>("Delete", "procedure(Index: Integer)", 10),
    InterfaceMethod<IInterfaceList, &IInterfaceList::Exchange>("Exchange", "procedure(Index1, Index2: Integer)", 11),
    InterfaceMethod<IInterfaceList, +[](IInterfaceList* L) { return InterfaceValue(L->First()); }>(
        "First", "function: IInterface", 12),
    InterfaceMethod<IInterfaceList,
                    +[](IInterfaceList* L, const Variant& Item) { return L->IndexOf(ItemInterface(Item).Get()); }>(
        "IndexOf", "function(const Item: IInterface): Integer", 13),
    InterfaceMethod<IInterfaceList, +[](IInterfaceList* L, Integer I,
                                        const Variant& Item) { L->Insert(I, ItemInterface(Item).Get()); }>(
        "Insert", "procedure(Index: Integer; const Item: IInterface)", 15),
    InterfaceMethod<IInterfaceList, +[](IInterfaceList* L) { return InterfaceValue(L->Last()); }>(
        "Last", "function: IInterface", 16),
    InterfaceMethod<IInterfaceList,
                    +[](IInterfaceList* L, const Variant& Item) { return L->Remove(ItemInterface(Item).Get()); }>(
        "Remove", "function(const Item: IInterface): Integer", 17),
    InterfaceMethod<IInterfaceList, &IInterfaceList::Unlock>("Unlock", "procedure", 19),
    // IDesignerNotify, IInterfaceComponentReference
    InterfaceMethod<IDesignerNotify, &IDesignerNotify::Modified>("Modified", "procedure", 3),
    InterfaceMethod<IDesignerNotify,
                    +[](IDesignerNotify* D, TPersistent* AnObject, Integer Operation) {
                      // The number is brought into the range of the enumeration before the cast:
                      // -1 acts as opInsert and 5 as opRemove. The component's own Notification
                      // entry does the same.
                      D->Notification(AnObject, TOperation(std::clamp(Operation, 0, 1)));
                    }>("Notification", "procedure(AnObject: TPersistent; Operation: TOperation)", 4),
    InterfaceMethod<IInterfaceComponentReference, &IInterfaceComponentReference::GetComponent>(
        "GetComponent", "function: TComponent", 3),
    // IStreamPersist, IStringsAdapter
    InterfaceMethod<IStreamPersist, +[](IStreamPersist* P, TStream* S) { P->LoadFromStream(StreamArg(S)); }>(
        "LoadFromStream", "procedure(Stream: TStream)", 3),
    InterfaceMethod<IStreamPersist, +[](IStreamPersist* P, TStream* S) { P->SaveToStream(StreamArg(S)); }>(
        "SaveToStream", "procedure(Stream: TStream)", 4),
    InterfaceMethod<IStringsAdapter, +[](IStringsAdapter* A, TStrings* S) { A->ReferenceStrings(S); }>(
        "ReferenceStrings", "procedure(S: TStrings)", 3),
    InterfaceMethod<IStringsAdapter, &IStringsAdapter::ReleaseStrings>("ReleaseStrings", "procedure", 4),
    // IVarStreamable
    InterfaceMethod<IVarStreamable, +[](IVarStreamable* I, Variant& Dest,
                                        TStream* S) { I->StreamIn(DerefVariant(Dest), StreamArg(S)); }>(
        "StreamIn", "procedure(var Dest: Variant; const Stream: TStream)", 3),
    InterfaceMethod<IVarStreamable,
                    +[](IVarStreamable* I, const Variant& Source, TStream* S) { I->StreamOut(Source, StreamArg(S)); }>(
        "StreamOut", "procedure(const Source: Variant; const Stream: TStream)", 4),
    // IVCLComObject: not GetTypeInfo, Invoke or SafeCallException, which take addresses
    InterfaceMethod<IVCLComObject, &DispatchTypeInfoCount<IVCLComObject>>("GetTypeInfoCount",
                                                                          "function(out Count: Integer): HRESULT", 3),
    InterfaceMethod<IVCLComObject, &DispatchIDOfName<IVCLComObject>>(
        "GetIDsOfNames", "function(const Name: string; out DispID: Integer): HRESULT", 5),
    InterfaceMethod<IVCLComObject, &IVCLComObject::FreeOnRelease>("FreeOnRelease", "procedure", 8),
    // TInterfaceList
    Constructor<TInterfaceList, &NewInterfaceList>("Create", "constructor"),

    Method<TInterfaceList, +[](TInterfaceList* L, const Variant& Item) { return L->Add(ItemInterface(Item).Get()); }>(
        "Add", "function(const Item: IInterface): Integer"),
    Method<TInterfaceList, &TInterfaceList::Clear>("Clear", "procedure"),
    Method<TInterfaceList, &TInterfaceList::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TInterfaceList, &TInterfaceList::Exchange>("Exchange", "procedure(Index1, Index2: Integer)"),
    Method<TInterfaceList, +[](TInterfaceList* L) { return InterfaceValue(L->First()); }>("First",
                                                                                          "function: IInterface"),
    Method<TInterfaceList,
           +[](TInterfaceList* L, const Variant& Item) { return L->IndexOf(ItemInterface(Item).Get()); }>(
        "IndexOf", "function(const Item: IInterface): Integer"),
    Method<TInterfaceList,
           +[](TInterfaceList* L, Integer I, const Variant& Item) { L->Insert(I, ItemInterface(Item).Get()); }>(
        "Insert", "procedure(Index: Integer; const Item: IInterface)"),
    Method<TInterfaceList, +[](TInterfaceList* L) { return InterfaceValue(L->Last()); }>("Last",
                                                                                         "function: IInterface"),
    Method<TInterfaceList,
           +[](TInterfaceList* L, const Variant& Item) { return L->Remove(ItemInterface(Item).Get()); }>(
        "Remove", "function(const Item: IInterface): Integer"),
    Method<TInterfaceList, &TInterfaceList::Lock>("Lock", "procedure"),
    Method<TInterfaceList,
           +[](TInterfaceList* L) {
             // The list goes back as an interface reference, so what the script holds is counted
             // like the value its constructor gave. Returned as a bare object it would not hold
             // the list.
             return InterfaceValue(ComPtr<IInterface>(static_cast<IInterfaceList*>(L->Expand())));
           }>("Expand", "function: TInterfaceList"),
    Method<TInterfaceList, &TInterfaceList::Unlock>("Unlock", "procedure"),
    // TBasicAction
    Method<TBasicAction, +[](TBasicAction* A) { (A->*(&TActionAccess::Change))(); }>("Change", "procedure"),
    Method<TBasicAction, &TBasicAction::HandlesTarget>("HandlesTarget", "function(Target: TObject): Boolean"),
    Method<TBasicAction, &TBasicAction::UpdateTarget>("UpdateTarget", "procedure(Target: TObject)"),
    Method<TBasicAction, &TBasicAction::ExecuteTarget>("ExecuteTarget", "procedure(Target: TObject)"),
    Method<TBasicAction, &TBasicAction::Update>("Update", "function: Boolean"),
    Method<TBasicAction, &TBasicAction::Execute>("Execute", "function: Boolean"),
    Method<TBasicAction, &TBasicAction::RegisterChanges>("RegisterChanges", "procedure(Value: TBasicActionLink)"),
    Method<TBasicAction, &TBasicAction::UnRegisterChanges>("UnRegisterChanges", "procedure(Value: TBasicActionLink)"),
    // TBasicActionLink
    Method<TBasicActionLink, +[](TBasicActionLink* L) { (L->*(&TActionLinkAccess::Change))(); }>("Change", "procedure"),
    Method<TBasicActionLink, &TBasicActionLink::AssignClient>("AssignClient", "procedure(AClient: TObject)"),
    Method<TBasicActionLink, &TBasicActionLink::IsOnExecuteLinked>("IsOnExecuteLinked", "function: Boolean"),
    TakesNil(Method<TBasicActionLink, &TBasicActionLink::SetAction>("SetAction", "procedure(Value: TBasicAction)"),
             "Value"),
    Method<TBasicActionLink, &TBasicActionLink::Update>("Update", "function: Boolean"),
    Constructor<TBasicActionLink, +[](const TMetaClass*, TObject* Client) { return new TBasicActionLink(Client); }>(
        "Create", "constructor(AClient: TObject)"),
    LinkExecuteEntry(),

    // TCustomMemoryStream
    Method<TCustomMemoryStream, +[](TCustomMemoryStream* M, TStream* S) { M->SaveToStream(StreamArg(S)); }>(
        "SaveToStream", "procedure(Stream: TStream)"),
    Method<TCustomMemoryStream, &TCustomMemoryStream::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    // TFileStream
    Constructor<TFileStream, +[](const TMetaClass*, const AnsiString& Name,
                                 Integer Mode) { return new TFileStream(Name, Word(Mode)); }>(
        "Create", "constructor(const FileName: string; Mode: Word)"),
    // TMemoryStream
    Method<TMemoryStream, &TMemoryStream::Clear>("Clear", "procedure"),
    Method<TMemoryStream, +[](TMemoryStream* M, TStream* S) { M->LoadFromStream(StreamArg(S)); }>(
        "LoadFromStream", "procedure(Stream: TStream)"),
    Method<TMemoryStream, &TMemoryStream::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Constructor<TMemoryStream>(),
    // TStream
    Method<TStream, &StreamRead>("Read", "function(var Buffer: string; Count: Integer): Integer"),
    Method<TStream, &StreamWrite>("Write", "function(const Buffer: string; Count: Integer): Integer"),
    Method<TStream, +[](TStream* S, Integer Offset, TSeekOrigin Origin) { return Integer(S->Seek(Offset, Origin)); }>(
        "Seek", "function(Offset: Integer; Origin: Word): Integer"),
    Method<TStream, +[](TStream* S, Integer NewSize) { S->SetSize(NewSize); }>("SetSize",
                                                                               "procedure(NewSize: Longint)"),
    TakesNil(Method<TStream,
                    +[](TStream* S, TComponent* Instance) { return ReadNew(Instance, S->ReadComponent(Instance)); }>(
                 "ReadComponent", "function(Instance: TComponent): TComponent"),
             "Instance"),
    TakesNil(Method<TStream,
                    +[](TStream* S, TComponent* Instance) { return ReadNew(Instance, S->ReadComponentRes(Instance)); }>(
                 "ReadComponentRes", "function(Instance: TComponent): TComponent"),
             "Instance"),
    Method<TStream, +[](TStream* S, TComponent* Instance) { S->WriteComponent(Instance); }>(
        "WriteComponent", "procedure(Instance: TComponent)"),
    Method<TStream,
           +[](TStream* S, SV ResName, TComponent* Instance) { S->WriteComponentRes(ResName, Instance); }>(
        "WriteComponentRes", "procedure(const ResName: string; Instance: TComponent)"),
    TakesNil(Method<TStream, +[](TStream* S, TComponent* Instance,
                                 TComponent* Ancestor) { S->WriteDescendent(Instance, Ancestor); }>(
                 "WriteDescendent", "procedure(Instance: TComponent; Ancestor: TComponent)"),
             "Ancestor"),
    TakesNil(Method<TStream, +[](TStream* S, SV ResName, TComponent* Instance,
                                 TComponent* Ancestor) { S->WriteDescendentRes(ResName, Instance, Ancestor); }>(
                 "WriteDescendentRes", "procedure(const ResName: string; Instance: TComponent; Ancestor: TComponent)"),
             "Ancestor"),
    Method<TStream,
           +[](TStream* S, SV ResName, Integer& FixupInfo) {
             // The library writes its position as an Int64, which cannot be bound to the script's
             // Integer, so it passes through a local. The script keeps the number and hands it to
             // FixupResourceHeader once the data is written, which then fills in the size.
             Int64 Info = 0;
             S->WriteResourceHeader(ResName, Info);
             FixupInfo = Integer(Info);
           }>("WriteResourceHeader", "procedure(const ResName: string; out FixupInfo: Integer)"),
    Method<TStream, +[](TStream* S, Integer FixupInfo) { S->FixupResourceHeader(FixupInfo); }>(
        "FixupResourceHeader", "procedure(FixupInfo: Integer)"),
    Method<TStream, &TStream::ReadResHeader>("ReadResHeader", "procedure"),
    Method<TStream, &StreamReadBuffer>("ReadBuffer", "procedure(var Buffer: string; Count: Integer)"),
    Method<TStream, &StreamWriteBuffer>("WriteBuffer", "procedure(const Buffer: string; Count: Integer)"),
    Method<TStream,
           +[](TStream* S, TStream* Source, Integer Count) { return Integer(S->CopyFrom(StreamArg(Source), Count)); }>(
        "CopyFrom", "function(Source: TStream; Count: Int64): Int64"),
    // TPersistent
    Method<TPersistent, +[](TPersistent* P, TPersistent* Dest) { (P->*(&TPersistentAccess::AssignTo))(Dest); }>(
        "AssignTo", "procedure(Dest: TPersistent)"),
    Method<TPersistent,
           +[](TPersistent* P, TFiler* Filer) { (P->*(&TPersistentAccess::DefineProperties))(Filer); }>(
        "DefineProperties", "procedure(Filer: TFiler)"),
    // An object assigned to itself stays as it is, whatever its class's Assign does first (a list's
    // clears what it then copies).
    TakesNil(Method<TPersistent,
                    +[](TPersistent* P, TPersistent* Source) {
                      if (Source != P) P->Assign(Source);
                    }>("Assign", "procedure(Source: TPersistent)"),
             "Source"),
    Method<TPersistent, &OwnerOf>("GetOwner", "function: TPersistent"),
    Method<TPersistent, &TPersistent::GetNamePath>("GetNamePath", "function: string"),
    // TStringList
    Method<TStringList, &TStringListAccess::Changed>("Changed", "procedure"),
    Method<TStringList, &TStringListAccess::Changing>("Changing", "procedure"),
    Method<TStringList,
           +[](TStringList* L, Integer Index, const AnsiString& S, TObject* AObject) {
             // The position one past the last string is allowed and appends: with three strings
             // the indexes 0 to 3 pass and 4 is an error. The test stands here because the
             // protected step below is called directly, without the public Insert in front of it.
             if (Index < 0 || L->Count() < Index) TList::Error("List index out of bounds (%d)", Index);
             (L->*(&TStringListAccess::InsertItem))(Index, S, AObject);
           }>("InsertItem", "procedure(Index: Integer; const S: string; AObject: TObject)"),
    Method<TStringList, +[](TStringList* L, SV S, Integer& Index) { return L->Find(S, Index); }>(
        "Find", "function(const S: string; var Index: Integer): Boolean"),
    Method<TStringList, &TStringList::Sort>("Sort", "procedure"),
    Constructor<TStringList>(),
    // TStrings
    Method<TStrings, &TStrings::Add>("Add", "function(const S: string): Integer"),
    Method<TStrings, &TStrings::AddObject>("AddObject", "function(const S: string; AObject: TObject): Integer"),
    Method<TStrings, &TStrings::AddStrings>("AddStrings", "procedure(Strings: TStrings)"),
    Method<TStrings, &TStrings::Clear>("Clear", "procedure"),
    Method<TStrings, &TStrings::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TStrings, &TStrings::Exchange>("Exchange", "procedure(Index1: Integer; Index2: Integer)"),
    Method<TStrings, +[](TStrings* L, SV S) { return L->IndexOf(S); }>("IndexOf", "function(const S: string): Integer"),
    Method<TStrings, +[](TStrings* L, SV S) { return L->IndexOfName(S); }>("IndexOfName",
                                                                           "function(const Name: string): Integer"),
    Method<TStrings, +[](TStrings* L, TObject* O) { return L->IndexOfObject(O); }>(
        "IndexOfObject", "function(AObject: TObject): Integer"),
    Method<TStrings, &TStrings::Insert>("Insert", "procedure(Index: Integer; const S: string)"),
    Method<TStrings, &TStrings::InsertObject>("InsertObject",
                                              "procedure(Index: Integer; const S: string; AObject: TObject)"),
    Method<TStrings, &TStrings::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Method<TStrings, +[](TStrings* L, TStream* S) { L->LoadFromStream(StreamArg(S)); }>("LoadFromStream",
                                                                                        "procedure(Stream: TStream)"),
    Method<TStrings, &TStrings::Move>("Move", "procedure(CurIndex: Integer; NewIndex: Integer)"),
    Method<TStrings, &TStrings::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    Method<TStrings, +[](TStrings* L, TStream* S) { L->SaveToStream(StreamArg(S)); }>("SaveToStream",
                                                                                      "procedure(Stream: TStream)"),
    Method<TStrings, &TStrings::Append>("Append", "procedure(const S: string)"),
    Method<TStrings, &TStrings::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TStrings, &TStrings::EndUpdate>("EndUpdate", "procedure"),
    Method<TStrings, &TStrings::Equals>("Equals", "function(Strings: TStrings): Boolean"),
    Method<TStrings, &TStringsAccess::Get>("Get", "function(Index: Integer): string"),
    Method<TStrings,
           +[](TStrings* L, SV S1, SV S2) { return Integer((L->*(&TStringsAccess::CompareStrings))(S1, S2)); }>(
        "CompareStrings", "function(const S1: string; const S2: string): Integer"),
    Method<TStrings, &TStringsAccess::GetCapacity>("GetCapacity", "function: Integer"),
    Method<TStrings, &TStringsAccess::GetCount>("GetCount", "function: Integer"),
    Method<TStrings, &TStringsAccess::GetObject>("GetObject", "function(Index: Integer): TObject"),
    Method<TStrings, &TStringsAccess::GetTextStr>("GetTextStr", "function: string"),
    Method<TStrings, &TStringsAccess::Put>("Put", "procedure(Index: Integer; const S: string)"),
    Method<TStrings, &TStringsAccess::PutObject>("PutObject", "procedure(Index: Integer; AObject: TObject)"),
    Method<TStrings, &TStrings::SetCapacity>("SetCapacity", "procedure(NewCapacity: Integer)"),
    Method<TStrings, &TStringsAccess::SetTextStr>("SetTextStr", "procedure(const Value: string)"),
    Method<TStrings, &TStringsAccess::SetUpdateState>("SetUpdateState", "procedure(Updating: Boolean)"),
    // The text crosses as a string, not as a buffer at an address.
    Method<TStrings, &TStrings::Text>("GetText", "function: string"),
    Method<TStrings, &TStrings::SetText>("SetText", "procedure(const Text: string)"),

    // TBits
    Constructor<TBits>(),
    Method<TBits, &TBits::OpenBit>("OpenBit", "function: Integer"),
    // TCollection
    Constructor<TCollection,
                +[](const TMetaClass*, const Variant& ItemClass) { return new TCollection(ItemClassOf(ItemClass)); }>(
        "Create", "constructor(ItemClass: TCollectionItemClass)"),
    Method<TCollection, &TCollection::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TCollection, &TCollection::EndUpdate>("EndUpdate", "procedure"),
    Method<TCollection, +[](TCollection* C) { return OwnerOf(C); }>("Owner", "function: TPersistent"),
    Method<TCollection, &TCollection::Add>("Add", "function: TCollectionItem"),
    Method<TCollection, &TCollection::Clear>("Clear", "procedure"),
    Method<TCollection, &TCollection::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TCollection, &TCollection::FindItemID>("FindItemID", "function(ID: Integer): TCollectionItem"),
    Method<TCollection, &TCollection::Insert>("Insert", "function(Index: Integer): TCollectionItem"),
    Method<TCollection,
           +[](TCollection* C, TCollectionItem* Item, Integer Action) {
             (C->*(&TCollectionAccess::Notify))(Item, TCollectionNotification(std::clamp(Action, 0, 2)));
           }>("Notify", "procedure(Item: TCollectionItem; Action: TCollectionNotification)"),
    TakesNil(
        Method<TCollection, +[](TCollection* C, TCollectionItem* Item) { (C->*(&TCollectionAccess::Update))(Item); }>(
            "Update", "procedure(Item: TCollectionItem)"),
        "Item"),
    Method<TCollection,
           +[](TCollection* C, TCollectionItem*& Item) {
             Needed(Item);
             (C->*(&TCollectionAccess::Added))(Item);
           }>("Added", "procedure(var Item: TCollectionItem)"),
    Method<TCollection,
           +[](TCollection* C, TCollectionItem* Item) { (C->*(&TCollectionAccess::Deleting))(Item); }>(
        "Deleting", "procedure(Item: TCollectionItem)"),
    Method<TCollection,
           +[](TCollection* C, TCollectionItem* Item) { (C->*(&TCollectionAccess::SetItemName))(Item); }>(
        "SetItemName", "procedure(Item: TCollectionItem)"),
    Method<TCollection, +[](TCollection* C) { return (C->*(&TCollectionAccess::GetAttrCount))(); }>(
        "GetAttrCount", "function: Integer"),
    Method<TCollection, +[](TCollection* C, Integer Index) { return (C->*(&TCollectionAccess::GetAttr))(Index); }>(
        "GetAttr", "function(Index: Integer): string"),
    Method<TCollection, +[](TCollection* C, Integer Index,
                            Integer ItemIndex) { return (C->*(&TCollectionAccess::GetItemAttr))(Index, ItemIndex); }>(
        "GetItemAttr", "function(Index: Integer; ItemIndex: Integer): string"),
    // TCollectionItem: made into a collection, which owns it
    TakesNil(Constructor<TCollectionItem, &NewCollectionItem>("Create", "constructor(Collection: TCollection)"),
             "Collection"),
    Method<TCollectionItem, +[](TCollectionItem* I) { return I->DisplayName(); }>("GetDisplayName", "function: string"),
    Method<TCollectionItem, &SetItemCollection>("SetCollection", "procedure(Value: TCollection)"),
    Method<TCollectionItem, &TCollectionItem::SetIndex>("SetIndex", "procedure(Value: Integer)"),
    Method<TCollectionItem, &TCollectionItem::SetDisplayName>("SetDisplayName", "procedure(const Value: string)"),
    // TOwnedCollection
    Constructor<TOwnedCollection,
                +[](const TMetaClass*, TPersistent* Owner, const Variant& ItemClass) {
                  // The collection remembers its owner without owning it. MadeAround has
                  // OwnerFreed called on the collection when the owner is freed first, so that it
                  // does not keep the address of an object that is gone. The item class is checked
                  // before the collection is built.
                  return MadeAround<&TOwnedCollection::OwnerFreed>(new TOwnedCollection(Owner, ItemClassOf(ItemClass)),
                                                                   Owner);
                }>("Create", "constructor(AOwner: TPersistent; ItemClass: TCollectionItemClass)"),
    // TComponent
    Constructor<TComponent, +[](const TMetaClass* C, TComponent* Owner) { return C->Create(Owner); }>(
        "Create", "constructor(AOwner: TComponent)"),
    Method<TComponent, +[](TComponent* C) { return C->GetChildOwner(); }>("GetChildOwner", "function: TComponent"),
    Method<TComponent, +[](TComponent* C) { return C->GetChildParent(); }>("GetChildParent", "function: TComponent"),
    Method<TComponent, +[](TComponent* C) { return C->GetParentComponent(); }>("GetParentComponent",
                                                                               "function: TComponent"),
    Method<TComponent, +[](TComponent* C) { return C->HasParent(); }>("HasParent", "function: Boolean"),
    Method<TComponent, &TComponent::DestroyComponents>("DestroyComponents", "procedure"),
    Method<TComponent, +[](TComponent* C, SV Name) { return C->FindComponent(Name); }>(
        "FindComponent", "function(const AName: string): TComponent"),
    Method<TComponent, &TComponent::FreeNotification>("FreeNotification", "procedure(AComponent: TComponent)"),
    Method<TComponent, &TComponent::RemoveFreeNotification>("RemoveFreeNotification",
                                                            "procedure(AComponent: TComponent)"),
    Method<TComponent, &InsertComponent>("InsertComponent", "procedure(AComponent: TComponent)"),
    Method<TComponent, &RemoveComponent>("RemoveComponent", "procedure(AComponent: TComponent)"),
    Method<TComponent, &TComponent::SetSubComponent>("SetSubComponent", "procedure(IsSubComponent: Boolean)"),
    Method<TComponent, &ComponentQueryInterface>("QueryInterface", "function(const IID: IDispatch; out Obj): HRESULT"),
    Method<TComponent, +[](TComponent*) {}>("FreeOnRelease", "procedure"),  // no component is a COM object here
    Method<TComponent, &IsImplementorOf>("IsImplementorOf", "function(const I: IInterface): Boolean"),
    Method<TComponent, &ReferenceInterface>("ReferenceInterface",
                                            "function(const I: IInterface; Operation: TOperation): Boolean"),
    // The component's steps that descendants override: a call runs the instance's own.
    Method<TComponent,
           +[](TComponent* C, TComponent* Child, Integer Order) { C->SetChildOrder(Child, Order); }>(
        "SetChildOrder", "procedure(Child: TComponent; Order: Integer)"),
    TakesNil(Method<TComponent, &TComponent::SetParentComponent>("SetParentComponent", "procedure(Value: TComponent)"),
             "Value"),
    Method<TComponent, &TComponent::Updating>("Updating", "procedure"),
    Method<TComponent, &TComponent::Updated>("Updated", "procedure"),
    Method<TComponent, +[](TComponent* C, TComponent* AComponent) { C->ValidateContainer(AComponent); }>(
        "ValidateContainer", "procedure(AComponent: TComponent)"),
    Method<TComponent, +[](TComponent* C, TComponent* AComponent) { C->ValidateInsert(AComponent); }>(
        "ValidateInsert", "procedure(AComponent: TComponent)"),
    Method<TComponent, &TComponent::Loaded>("Loaded", "procedure"),
    Method<TComponent,
           +[](TComponent* C, TComponent* AComponent, Integer Operation) {
             C->Notification(AComponent, TOperation(std::clamp(Operation, 0, 1)));
           }>("Notification", "procedure(AComponent: TComponent; Operation: TOperation)"),
    Method<TComponent, +[](TComponent* C, TReader* Reader) { C->ReadState(Reader); }>(
        "ReadState", "procedure(Reader: TReader)"),
    Method<TComponent, &TComponent::SetName>("SetName", "procedure(const NewName: TComponentName)"),
    Method<TComponent, &TComponent::ValidateRename>(
        "ValidateRename", "procedure(AComponent: TComponent; const CurName: string; const NewName: string)"),
    Method<TComponent, +[](TComponent* C, TWriter* Writer) { C->WriteState(Writer); }>(
        "WriteState", "procedure(Writer: TWriter)"),
    Method<TComponent, &TComponent::Destroying>("Destroying", "procedure"),
    Method<TComponent, &TComponent::PaletteCreated>("PaletteCreated", "procedure"),
    Method<TComponent, &ComponentExecuteAction>("ExecuteAction", "function(Action: TBasicAction): Boolean"),
    Method<TComponent, &ComponentUpdateAction>("UpdateAction", "function(Action: TBasicAction): Boolean"),
    // TList
    Constructor<TList>(),
    Method<TList, &TList::Clear>("Clear", "procedure"),
    Method<TList, +[](TList* L, const Variant& Item) { return L->Add(ListItemOf(L, Item)); }>(
        "Add", "function(Item: Pointer): Integer"),
    Method<TList, &TList::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TList, &TList::Exchange>("Exchange", "procedure(Index1: Integer; Index2: Integer)"),
    Method<TList, &TList::Expand>("Expand", "function: TList"),
    Method<TList, +[](TList* L, const Variant& Item) { return ItemValue(L->Extract(ListItemOf(L, Item))); }>(
        "Extract", "function(Item: Pointer): Pointer"),
    Method<TList, +[](TList* L) { return ListItemValue(L->First()); }>("First", "function: Pointer"),
    Method<TList, +[](TList* L, const Variant& Item) { return L->IndexOf(ListItemOf(L, Item)); }>(
        "IndexOf", "function(Item: Pointer): Integer"),
    Method<TList, +[](TList* L, Integer Index, const Variant& Item) { L->Insert(Index, ListItemOf(L, Item)); }>(
        "Insert", "procedure(Index: Integer; Item: Pointer)"),
    Method<TList, +[](TList* L) { return ListItemValue(L->Last()); }>("Last", "function: Pointer"),
    Method<TList, &TList::Move>("Move", "procedure(CurIndex: Integer; NewIndex: Integer)"),
    Method<TList, +[](TList* L, const Variant& Item) { return L->Remove(ListItemOf(L, Item)); }>(
        "Remove", "function(Item: Pointer): Integer"),
    Method<TList, &TList::Pack>("Pack", "procedure"),
    Method<TList, &TListAccess::Grow>("Grow", "procedure"),
    ClassMethod<TList,
                +[](const TMetaClass*, const AnsiString& Msg, Integer Data) { TList::Error(Msg.c_str(), Data); }>(
        "Error", "procedure(const Msg: string; Data: Integer)"),
    ListAssignEntry(),
    // TThread
    Constructor<TThread, &NoScriptThread>("Create", "constructor(CreateSuspended: Boolean)"),
    Method<TThread, &TThread::Resume>("Resume", "procedure"),
    Method<TThread, &TThread::Suspend>("Suspend", "procedure"),
    Method<TThread, &TThread::Terminate>("Terminate", "procedure"),
    Method<TThread, &TThread::WaitFor>("WaitFor", "function: LongWord"),

    // TThreadList: the items are the script's objects
    Constructor<TThreadList>(),
    Method<TThreadList, +[](TThreadList* L, const Variant& Item) { L->Add(ItemOf(Item)); }>("Add",
                                                                                            "procedure(Item: Pointer)"),
    Method<TThreadList, &TThreadList::Clear>("Clear", "procedure"),
    Method<TThreadList, &TThreadList::LockList>("LockList", "function: TList"),
    Method<TThreadList, +[](TThreadList* L, const Variant& Item) { L->Remove(ItemOf(Item)); }>(
        "Remove", "procedure(Item: Pointer)"),
    Method<TThreadList, &TThreadList::UnlockList>("UnlockList", "procedure"),

    // TStringStream
    Constructor<TStringStream, +[](const TMetaClass*, SV S) { return new TStringStream(S); }>(
        "Create", "constructor(const AString: string)"),
    Method<TStringStream, &TStringStream::ReadString>("ReadString", "function(Count: Integer): string"),
    Method<TStringStream, &TStringStream::WriteString>("WriteString", "procedure(const AString: string)"),


    // TFiler
    Constructor<TFiler, &NewFiler>("Create", "constructor(Stream: TStream; BufSize: Integer)"),
    Method<TFiler, &TFiler::SetRoot>("SetRoot", "procedure(Value: TComponent)"),
    Method<TFiler, &TFiler::FlushBuffer>("FlushBuffer", "procedure"),
    // TParser
    Constructor<TParser, +[](const TMetaClass*, TStream* S) { return Borrowing(new TParser(StreamArg(S)), S); }>(
        "Create", "constructor(Stream: TStream)"),
    Method<TParser, +[](TParser* P, const Variant& T) { P->CheckToken(VariantToChar(T)); }>("CheckToken",
                                                                                            "procedure(T: Char)"),
    Method<TParser, +[](TParser* P, SV S) { P->CheckTokenSymbol(S); }>("CheckTokenSymbol",
                                                                       "procedure(const S: string)"),
    Method<TParser, +[](TParser* P, SV Ident) { P->Error(Ident); }>("Error", "procedure(const Ident: string)"),
    Method<TParser, +[](TParser* P, SV Ident, const Variant& Args) { P->Error(FormatScript(Ident, Args)); }>(
        "ErrorFmt", "procedure(const Ident: string; const Args: array of const)"),
    Method<TParser, +[](TParser* P, SV Message) { P->Error(Message); }>("ErrorStr", "procedure(const Message: string)"),
    Method<TParser, +[](TParser* P, TStream* S) { P->HexToBinary(StreamArg(S)); }>("HexToBinary",
                                                                                   "procedure(Stream: TStream)"),
    Method<TParser, +[](TParser* P) { return CharText(P->NextToken()); }>("NextToken", "function: Char"),
    Method<TParser, +[](TParser* P) { return Integer(P->SourcePos()); }>("SourcePos", "function: Longint"),
    Method<TParser, &TParser::TokenComponentIdent>("TokenComponentIdent", "function: string"),
    Method<TParser, &TParser::TokenFloat>("TokenFloat", "function: Extended"),
    Method<TParser, &TParser::TokenString>("TokenString", "function: string"),
    Method<TParser, &TParser::TokenWideString>("TokenWideString", "function: WideString"),
    Method<TParser, +[](TParser* P, SV S) { return P->TokenSymbolIs(S); }>("TokenSymbolIs",
                                                                           "function(const S: string): Boolean"),
    // TReader
    Method<TReader, +[](TReader* R, const AnsiString& Message) { return (R->*(&TReaderAccess::Error))(Message); }>(
        "Error", "function(const Message: string): Boolean"),
    Method<TReader, +[](TReader* R, TComponent* C, AnsiString& Name) { (R->*(&TReaderAccess::SetName))(C, Name); }>(
        "SetName", "procedure(Component: TComponent; var Name: string)"),
    Method<TReader,
           +[](TReader* R, Integer& Flags, Integer& AChildPos) {
             // The reader fills a set, and scripts see a set as an integer, so the flags pass
             // through a local and are converted after the read. The position needs no conversion
             // and is filled directly.
             TFilerFlags F;
             R->ReadPrefix(F, AChildPos);
             Flags = Integer(F.ToInteger());
           }>("ReadPrefix", "procedure(var Flags: TFilerFlags; var AChildPos: Integer)"),
    Method<TReader, +[](TReader* R, Integer Value) { R->CheckValue(TValueType(Value)); }>(
        "CheckValue", "procedure(Value: TValueType)"),
    Method<TReader, &TReader::EndOfList>("EndOfList", "function: Boolean"),
    Method<TReader, +[](TReader* R) { return Integer(R->NextValue()); }>("NextValue", "function: TValueType"),
    Method<TReader, &ReaderRead>("Read", "procedure(var Buf: string; Count: Integer)"),
    Method<TReader, &TReader::ReadBoolean>("ReadBoolean", "function: Boolean"),
    Method<TReader, +[](TReader* R) { return CharText(R->ReadChar()); }>("ReadChar", "function: Char"),
    Method<TReader, +[](TReader* R) { return WideText(R->ReadWideChar()); }>("ReadWideChar", "function: WideChar"),
    Method<TReader, +[](TReader* R, TCollection* C) { R->ReadCollection(C); }>(
        "ReadCollection", "procedure(Collection: TCollection)"),
    TakesNil(Method<TReader, +[](TReader* R, TComponent* C) { return ReadNew(C, R->ReadComponent(C)); }>(
                 "ReadComponent", "function(Component: TComponent): TComponent"),
             "Component"),
    Method<TReader, &TReader::ReadFloat>("ReadFloat", "function: Extended"),
    Method<TReader, +[](TReader* R) { return double(R->ReadSingle()); }>("ReadSingle", "function: Single"),
    Method<TReader, &TReader::ReadCurrency>("ReadCurrency", "function: Currency"),
    Method<TReader, +[](TReader* R) { return VarFromDateTime(R->ReadDate()); }>("ReadDate", "function: TDateTime"),
    Method<TReader, &TReader::ReadIdent>("ReadIdent", "function: string"),
    Method<TReader, &TReader::ReadInteger>("ReadInteger", "function: Longint"),
    Method<TReader, &TReader::ReadListBegin>("ReadListBegin", "procedure"),
    Method<TReader, &TReader::ReadListEnd>("ReadListEnd", "procedure"),
    TakesNil(Method<TReader, +[](TReader* R, TComponent* Root) { return ReadNew(Root, R->ReadRootComponent(Root)); }>(
                 "ReadRootComponent", "function(Root: TComponent): TComponent"),
             "Root"),
    Method<TReader, &TReader::ReadSignature>("ReadSignature", "procedure"),
    Method<TReader, &TReader::ReadStr>("ReadStr", "function: string"),
    Method<TReader, &TReader::ReadString>("ReadString", "function: string"),
    Method<TReader, &TReader::ReadWideString>("ReadWideString", "function: WideString"),
    Method<TReader, +[](TReader* R) { return Integer(R->ReadValue()); }>("ReadValue", "function: TValueType"),
    Method<TReader, &TReader::ReadVariant>("ReadVariant", "function: Variant"),
    Method<TReader, &TReader::SkipValue>("SkipValue", "procedure"),
    Method<TReader, &TReader::ReadDouble>("ReadDouble", "function: Double"),
    Method<TReader, +[](TReader* R, TWriter* W) { R->CopyValue(W); }>("CopyValue",
                                                                              "procedure(Writer: TWriter)"),
    Method<TReader, &TReader::BeginReferences>("BeginReferences", "procedure"),
    Method<TReader, &TReader::FixupReferences>("FixupReferences", "procedure"),
    Method<TReader, &TReader::EndReferences>("EndReferences", "procedure"),
    Method<TReader, +[](TReader* R, AnsiString& Name) { (R->*(&TReaderAccess::ReferenceName))(Name); }>(
        "ReferenceName", "procedure(var Name: string)"),
    // TWriter
    Method<TWriter, +[](TWriter* W, TComponent* C) { W->WriteData(C); }>("WriteData",
                                                                                 "procedure(Instance: TComponent)"),
    Method<TWriter, &WriterWrite>("Write", "procedure(const Buf: string; Count: Integer)"),
    Method<TWriter, &TWriter::WriteBoolean>("WriteBoolean", "procedure(Value: Boolean)"),
    Method<TWriter, &TWriter::WriteCollection>("WriteCollection", "procedure(Value: TCollection)"),
    Method<TWriter, +[](TWriter* W, TComponent* C) { W->WriteComponent(C); }>(
        "WriteComponent", "procedure(Component: TComponent)"),
    Method<TWriter, +[](TWriter* W, const Variant& V) { W->WriteChar(VariantToChar(V)); }>("WriteChar",
                                                                                           "procedure(Value: Char)"),
    Method<TWriter, +[](TWriter* W, const Variant& V) { W->WriteWideChar(WideCharOf(V)); }>(
        "WriteWideChar", "procedure(Value: WideChar)"),
    Method<TWriter,
           +[](TWriter* W, TComponent* Root, TComponent* AAncestor) { W->WriteDescendent(Root, AAncestor); }>(
        "WriteDescendent", "procedure(Root: TComponent; AAncestor: TComponent)"),
    Method<TWriter, &TWriter::WriteFloat>("WriteFloat", "procedure(const Value: Extended)"),
    Method<TWriter, +[](TWriter* W, double V) { W->WriteSingle(Single(V)); }>("WriteSingle",
                                                                              "procedure(const Value: Single)"),
    Method<TWriter, &TWriter::WriteCurrency>("WriteCurrency", "procedure(const Value: Currency)"),
    Method<TWriter, &TWriter::WriteDate>("WriteDate", "procedure(const Value: TDateTime)"),
    Method<TWriter, +[](TWriter* W, SV Ident) { W->WriteIdent(Ident); }>("WriteIdent",
                                                                         "procedure(const Ident: string)"),
    Method<TWriter, +[](TWriter* W, Integer V) { W->WriteInteger(V); }>("WriteInteger", "procedure(Value: Longint)"),
    Method<TWriter, &TWriter::WriteListBegin>("WriteListBegin", "procedure"),
    Method<TWriter, &TWriter::WriteListEnd>("WriteListEnd", "procedure"),
    Method<TWriter, +[](TWriter* W, TComponent* Root) { W->WriteRootComponent(Root); }>(
        "WriteRootComponent", "procedure(Root: TComponent)"),
    Method<TWriter, &TWriter::WriteSignature>("WriteSignature", "procedure"),
    Method<TWriter, +[](TWriter* W, SV S) { W->WriteStr(S.substr(0, 255)); }>("WriteStr",
                                                                              "procedure(const Value: string)"),
    Method<TWriter, +[](TWriter* W, SV S) { W->WriteString(S); }>("WriteString", "procedure(const Value: string)"),
    Method<TWriter, +[](TWriter* W, std::u16string_view S) { W->WriteWideString(S); }>(
        "WriteWideString", "procedure(const Value: WideString)"),
    Method<TWriter, &TWriter::WriteVariant>("WriteVariant", "procedure(const Value: Variant)"),
    Method<TWriter, &TWriter::WriteDouble>("WriteDouble", "procedure(const Value: Double)"),

    // TInterfacedPersistent
    Method<TInterfacedPersistent, &QueryInterfaceByGuid<TInterfacedPersistent>>(
        "QueryInterface", "function(const IID: IDispatch; out Obj): HRESULT"),
    // TStreamAdapter: counted through its interfaces, as the library's
    Constructor<TStreamAdapter, &NewStreamAdapter>("Create",
                                                   "constructor(Stream: TStream; Ownership: TStreamOwnership)"),
    Method<TStreamAdapter, &AdapterRead>("Read",
                                         "function(var pv: string; cb: Integer; var pcbRead: Longint): HRESULT"),
    Method<TStreamAdapter, &AdapterWrite>("Write",
                                          "function(const pv: string; cb: Integer; var pcbWritten: Longint): HRESULT"),
    Method<TStreamAdapter, +[](TStreamAdapter* A, Integer Flags) { return A->Commit(Cardinal(Flags)); }>(
        "Commit", "function(grfCommitFlags: Integer): HRESULT"),
    Method<TStreamAdapter, +[](TStreamAdapter* A) { return A->Revert(); }>("Revert", "function: HRESULT"),
    Method<TStreamAdapter,
           +[](TStreamAdapter* A, Variant& stm) {
             // Stays null when the adapter makes no clone. The script's variable is then set from
             // a null interface, and the status tells the reason.
             IStream* Clone = nullptr;
             const HRESULT Status = A->Clone(&Clone);
             stm = InterfaceValue(ComPtr<IInterface>(Clone));
             // Clone returned a reference of its own, and the ComPtr above took another. This one
             // is released only after stm has been filled, so the new stream does not lose its
             // last reference in between.
             if (Clone) Clone->Release();
             return Status;
           }>("Clone", "function(out stm: IStream): HRESULT"),
    // TInterfaceListEnumerator
    Constructor<TInterfaceListEnumerator,
                +[](const TMetaClass*, TInterfaceList* L) {
                  // This constructor calls the enumerator's own directly and so makes the check
                  // for nil itself. The enumerators for collections, components, lists and strings
                  // are made through NewEnumerator and read through Walking.
                  if (!L) throw EScriptError("An enumerator needs a list");
                  return new TInterfaceListEnumerator(L);
                }>("Create", "constructor(AInterfaceList: TInterfaceList)"),
    Method<TInterfaceListEnumerator, +[](TInterfaceListEnumerator* E) { return InterfaceValue(E->GetCurrent()); }>(
        "GetCurrent", "function: IInterface"),
    Method<TInterfaceListEnumerator, &TInterfaceListEnumerator::MoveNext>("MoveNext", "function: Boolean"),
    Method<TInterfaceList, +[](TInterfaceList* L) { return Made(L->GetEnumerator()); }>(
        "GetEnumerator", "function: TInterfaceListEnumerator"),
    // TRecall
    Constructor<TRecall, &NewRecall>("Create", "constructor(AStorage: TPersistent; AReference: TPersistent)"),
    Method<TRecall, &TRecall::Store>("Store", "procedure"),
    Method<TRecall, &TRecall::Forget>("Forget", "procedure"),
    // TDataModule
    Constructor<TDataModule,
                +[](const TMetaClass* C, TComponent* Owner, Integer Dummy) -> TDataModule* {
                  // Construct makes exactly a TDataModule, so a request through a descendant class
                  // would give an object of the wrong class. Such a class is refused and the
                  // script is told to use Create.
                  if (C != TDataModule::StaticClass())
                    throw EScriptError("%s is made by Create", {AnsiString(C->ClassName())});
                  return Construct<TDataModule>(Owner, Dummy);
                }>("CreateNew", "constructor(AOwner: TComponent; Dummy: Integer)"),
    Method<TDataModule, +[](TDataModule* D) { (D->*(&TDataModuleAccess::DoCreate))(); }>("DoCreate", "procedure"),
    Method<TDataModule, +[](TDataModule* D) { (D->*(&TDataModuleAccess::DoDestroy))(); }>("DoDestroy", "procedure"),
    Method<TDataModule, +[](TDataModule* D) { return (D->*(&TDataModuleAccess::HandleCreateException))(); }>(
        "HandleCreateException", "function: Boolean"),
    // TResourceStream
    Constructor<TResourceStream,
                +[](const TMetaClass*, Integer Instance, SV ResName, const Variant& ResType) {
                  // The cast to Cardinal comes before the widening. A handle with its top bit set
                  // is negative as an Integer and would be filled with ones on a 64-bit system;
                  // this way -1 becomes 0xFFFFFFFF and the upper half stays 0.
                  return new TResourceStream(NativeUInt(Cardinal(Instance)), ResName, ResourceType(ResType));
                }>("Create", "constructor(Instance: Cardinal; const ResName: string; ResType: PAnsiChar)"),
    Constructor<TResourceStream,
                +[](const TMetaClass*, Integer Instance, Integer ResID, const Variant& ResType) {
                  // The number is turned into text, 12 into #12, so both constructors build the
                  // stream in the same way and differ only in how the resource is named.
                  return new TResourceStream(NativeUInt(Cardinal(Instance)), ResourceIDName(ResID),
                                             ResourceType(ResType));
                }>("CreateFromID", "constructor(Instance: Cardinal; ResID: Integer; ResType: PAnsiChar)"),

    // Enumerators
    Constructor<TCollectionEnumerator,
                +[](const TMetaClass*, TCollection* C) { return NewEnumerator<TCollectionEnumerator>(C); }>(
        "Create", "constructor(ACollection: TCollection)"),
    Method<TCollectionEnumerator, +[](TCollectionEnumerator* E) { return Walking(E)->GetCurrent(); }>(
        "GetCurrent", "function: TCollectionItem"),
    Method<TCollectionEnumerator, +[](TCollectionEnumerator* E) { return Walking(E)->MoveNext(); }>(
        "MoveNext", "function: Boolean"),
    Method<TCollection, &EnumeratorOf<TCollectionEnumerator, TCollection>>("GetEnumerator",
                                                                           "function: TCollectionEnumerator"),
    Constructor<TComponentEnumerator,
                +[](const TMetaClass*, TComponent* C) { return NewEnumerator<TComponentEnumerator>(C); }>(
        "Create", "constructor(AComponent: TComponent)"),
    Method<TComponentEnumerator, +[](TComponentEnumerator* E) { return Walking(E)->GetCurrent(); }>(
        "GetCurrent", "function: TComponent"),
    Method<TComponentEnumerator, +[](TComponentEnumerator* E) { return Walking(E)->MoveNext(); }>("MoveNext",
                                                                                                  "function: Boolean"),
    Method<TComponent, &EnumeratorOf<TComponentEnumerator, TComponent>>("GetEnumerator",
                                                                        "function: TComponentEnumerator"),
    Constructor<TListEnumerator, +[](const TMetaClass*, TList* L) { return NewEnumerator<TListEnumerator>(L); }>(
        "Create", "constructor(AList: TList)"),
    Method<TListEnumerator, +[](TListEnumerator* E) { return ItemValue(Walking(E)->GetCurrent()); }>(
        "GetCurrent", "function: Pointer"),
    Method<TListEnumerator, +[](TListEnumerator* E) { return Walking(E)->MoveNext(); }>("MoveNext",
                                                                                        "function: Boolean"),
    Method<TList, &EnumeratorOf<TListEnumerator, TList>>("GetEnumerator", "function: TListEnumerator"),
    Constructor<TStringsEnumerator,
                +[](const TMetaClass*, TStrings* S) { return NewEnumerator<TStringsEnumerator>(S); }>(
        "Create", "constructor(AStrings: TStrings)"),
    Method<TStringsEnumerator, +[](TStringsEnumerator* E) { return Walking(E)->GetCurrent(); }>("GetCurrent",
                                                                                                "function: string"),
    Method<TStringsEnumerator, +[](TStringsEnumerator* E) { return Walking(E)->MoveNext(); }>("MoveNext",
                                                                                              "function: Boolean"),
    Method<TStrings, &EnumeratorOf<TStringsEnumerator, TStrings>>("GetEnumerator", "function: TStringsEnumerator"),

    // Event types
    Event<TFindAncestorEvent>("TFindAncestorEvent"),
    Event<TFindComponentInstanceEvent>("TFindComponentInstanceEvent"),
    FindMethodEventEntry(),
    Event<TGetChildProcEvent>("TGetChildProc"),
    Event<TGetLookupInfoEvent>("TGetLookupInfoEvent"),
    Event<TGetModuleProc>("TGetModuleProc"),
    Event<TGetStrProc>("TGetStrProc"),
    Event<TNotifyEvent>("TNotifyEvent"),
    Event<TParserErrorEvent>("TParserErrorEvent"),
    Event<TReadComponentsProc>("TReadComponentsProc"),
    Event<TReaderError>("TReaderError"),
    Event<TReaderProcEvent>("TReaderProc"),
    Event<TReferenceNameEvent>("TReferenceNameEvent"),
    Event<TSetNameEvent>("TSetNameEvent"),
    Event<TStreamProcEvent>("TStreamProc"),
    Event<TThreadMethodEvent>("TThreadMethod"),
    Event<TWriterProcEvent>("TWriterProc"),

    Class<EBitsError>(),
    Class<EClassNotFound>(),
    Class<EComponentError>(),
    Class<EFCreateError>(),
    Class<EFilerError>(),
    Class<EFileStreamError>(),
    Class<EFOpenError>(),
    Class<EInvalidImage>(),
    Class<EInvalidOperation>(),
    Class<EListError>(),
    Class<EMethodNotFound>(),
    Class<EOutOfResources>(),
    Class<EParserError>(),
    Class<EReadError>(),
    Class<EResNotFound>(),
    Class<EStreamError>(),
    Class<EStringListError>(),
    Class<EThread>(),
    Class<EWriteError>(),
    Class<TBasicAction>(),
    Class<TBasicActionLink>(),
    Class<TBits>(),
    Class<TClassFinder>(),
    Class<TCollection>(),
    Class<TCollectionEnumerator>(),
    Class<TCollectionItem>(),
    Class<TComponent>(),
    Class<TComponentEnumerator>(),
    Class<TCustomMemoryStream>(),
    Class<TDataModule>(),
    Class<TFiler>(),
    Class<TFileStream>(),
    Class<THandleStream>(),
    Class<TInterfacedPersistent>(),
    Class<TInterfaceList>(),
    Class<TInterfaceListEnumerator>(),
    Class<TList>(),
    Class<TListEnumerator>(),
    Class<TMemoryStream>(),
    Class<TOwnedCollection>(),
    Class<TParser>(),
    Class<TPersistent>(),
    Class<TReader>(),
    Class<TRecall>(),
    Class<TResourceStream>(),
    Class<TStream>(),
    Class<TStreamAdapter>(),
    Class<TStringList>(),
    Class<TStrings>(),
    Class<TStringsEnumerator>(),
    Class<TStringStream>(),
    Class<TThread>(),
    Class<TThreadList>(),
    Class<TWriter>(),

    // Constants
    Constant("MaxListSize", 134217727),
    Constant("soFromBeginning", 0),
    Constant("soFromCurrent", 1),
    Constant("soFromEnd", 2),
    Constant("soBeginning", 0),
    Constant("soCurrent", 1),
    Constant("soEnd", 2),
    Constant("fmCreate", 65535),
    TextConstant("toEOF", ""),
    TextConstant("toSymbol", "\x01"),
    TextConstant("toString", "\x02"),
    TextConstant("toInteger", "\x03"),
    TextConstant("toFloat", "\x04"),
    TextConstant("toWString", "\x05"),
    Constant("scShift", 8192),
    Constant("scCtrl", 16384),
    Constant("scAlt", 32768),
    Constant("scNone", 0),
    Constant("taLeftJustify", 0),
    Constant("taRightJustify", 1),
    Constant("taCenter", 2),
    Constant("bdLeftToRight", 0),
    Constant("bdRightToLeft", 1),
    Constant("bdRightToLeftNoAlign", 2),
    Constant("bdRightToLeftReadingOnly", 3),
    Constant("taAlignTop", 0),
    Constant("taAlignBottom", 1),
    Constant("taVerticalCenter", 2),
    Constant("ssShift", 0),
    Constant("ssAlt", 1),
    Constant("ssCtrl", 2),
    Constant("ssLeft", 3),
    Constant("ssRight", 4),
    Constant("ssMiddle", 5),
    Constant("ssDouble", 6),
    Constant("htKeyword", 0),
    Constant("htContext", 1),
    Constant("dupIgnore", 0),
    Constant("dupAccept", 1),
    Constant("dupError", 2),
    Constant("lnAdded", 0),
    Constant("lnExtracted", 1),
    Constant("lnDeleted", 2),
    Constant("laCopy", 0),
    Constant("laAnd", 1),
    Constant("laOr", 2),
    Constant("laXor", 3),
    Constant("laSrcUnique", 4),
    Constant("laDestUnique", 5),
    Constant("cnAdded", 0),
    Constant("cnExtracting", 1),
    Constant("cnDeleting", 2),
    Constant("sdDelimiter", 0),
    Constant("sdQuoteChar", 1),
    Constant("sdNameValueSeparator", 2),
    Constant("sdLineBreak", 3),
    Constant("sdStrictDelimiter", 4),
    Constant("soReference", 0),
    Constant("soOwned", 1),
    Constant("vaNull", 0),
    Constant("vaList", 1),
    Constant("vaInt8", 2),
    Constant("vaInt16", 3),
    Constant("vaInt32", 4),
    Constant("vaExtended", 5),
    Constant("vaString", 6),
    Constant("vaIdent", 7),
    Constant("vaFalse", 8),
    Constant("vaTrue", 9),
    Constant("vaBinary", 10),
    Constant("vaSet", 11),
    Constant("vaLString", 12),
    Constant("vaNil", 13),
    Constant("vaCollection", 14),
    Constant("vaSingle", 15),
    Constant("vaCurrency", 16),
    Constant("vaDate", 17),
    Constant("vaWString", 18),
    Constant("vaInt64", 19),
    Constant("vaUTF8String", 20),
    Constant("vaDouble", 21),
    Constant("ffInherited", 0),
    Constant("ffChildPos", 1),
    Constant("ffInline", 2),
    Constant("tpIdle", 0),
    Constant("tpLowest", 1),
    Constant("tpLower", 2),
    Constant("tpNormal", 3),
    Constant("tpHigher", 4),
    Constant("tpHighest", 5),
    Constant("tpTimeCritical", 6),
    Constant("opInsert", 0),
    Constant("opRemove", 1),
    Constant("csLoading", 0),
    Constant("csReading", 1),
    Constant("csWriting", 2),
    Constant("csDestroying", 3),
    Constant("csDesigning", 4),
    Constant("csAncestor", 5),
    Constant("csUpdating", 6),
    Constant("csFixups", 7),
    Constant("csFreeNotification", 8),
    Constant("csInline", 9),
    Constant("csDesignInstance", 10),
    Constant("csInheritable", 0),
    Constant("csCheckPropAvail", 1),
    Constant("csSubComponent", 2),
    Constant("csTransient", 3),
    Constant("axrComponentOnly", 0),
    Constant("axrIncludeDescendants", 1),
    Constant("sofUnknown", 0),
    Constant("sofBinary", 1),
    Constant("sofText", 2),

    // Variables
    Variable<+[]() { return CurrentGroup(); }, +[](Integer V) { CurrentGroup() = V; }>("CurrentGroup"),
    Variable<&GlobalNameSpace>("GlobalNameSpace"),

    // IInterfaceList
    InterfaceProperty<IInterfaceList>("Capacity", "Integer", "GetCapacity", "SetCapacity"),
    InterfaceProperty<IInterfaceList>("Count", "Integer", "GetCount", "SetCount"),
    InterfaceProperty<IInterfaceList>("Items", "IInterface", "Get", "Put", 1, true),

    // Record fields
    RecordField<WIdentMapEntry, &TScriptIdentMapEntry::Value>("Value", "Integer"),
    RecordField<WIdentMapEntry, &TScriptIdentMapEntry::Name>("Name", "string"),
    RecordField<WStringItem, &TStringItem::FString>("FString", "string"),
    Property<WStringItem, &StringItemObject>("FObject", "TObject"),

    // TBasicAction, TBasicActionLink
    Property<TBasicAction, &TBasicAction::ActionComponent, &TBasicAction::SetActionComponent>("ActionComponent",
                                                                                              "TComponent"),
    Property<TBasicActionLink, &TBasicActionLink::Action, &TBasicActionLink::SetAction>("Action", "TBasicAction"),
    // TInterfaceList
    Property<TInterfaceList, &TInterfaceList::GetCapacity, &TInterfaceList::SetCapacity>("Capacity", "Integer"),
    Property<TInterfaceList, &TInterfaceList::GetCount, &TInterfaceList::SetCount>("Count", "Integer"),
    Property<TInterfaceList, +[](TInterfaceList* L, Integer I) { return InterfaceValue(L->Get(I)); },
             +[](TInterfaceList* L, Integer I, const Variant& Item) { L->Put(I, ItemInterface(Item).Get()); }>(
        "Items", "IInterface", true),
    // TBits
    Property<TBits, &TBits::Bits, &TBits::SetBits>("Bits", "Boolean", true),
    Property<TBits, &TBits::Size, &TBits::SetSize>("Size", "Integer"),
    // TCollection
    Property<TCollection, &TCollection::Capacity, &TCollection::SetCapacity>("Capacity", "Integer"),
    Property<TCollection, &TCollection::Count>("Count", "Integer"),
    Property<TCollection, &TCollection::Items, &TCollection::SetItems>("Items", "TCollectionItem"),
    // TCollectionItem
    Property<TCollectionItem, &TCollectionItem::Collection, &SetItemCollection>("Collection", "TCollection"),
    Property<TCollectionItem, &TCollectionItem::ID>("ID", "Integer"),
    Property<TCollectionItem, &TCollectionItem::Index, &TCollectionItem::SetIndex>("Index", "Integer"),
    Property<TCollectionItem, +[](TCollectionItem* I) { return I->DisplayName(); }, &TCollectionItem::SetDisplayName>(
        "DisplayName", "string"),
    // TComponent
    Property<TComponent, &TComponent::Components>("Components", "TComponent"),
    Property<TComponent, &TComponent::ComponentCount>("ComponentCount", "Integer"),
    Property<TComponent, &TComponent::ComponentIndex, &TComponent::SetComponentIndex>("ComponentIndex", "Integer"),
    Property<TComponent, +[](TComponent* C) { return Integer(C->ComponentState().ToInteger()); }>("ComponentState",
                                                                                                  "TComponentState"),
    Property<TComponent, +[](TComponent* C) { return Integer(C->ComponentStyle().ToInteger()); }>("ComponentStyle",
                                                                                                  "TComponentStyle"),
    Property<TComponent, &TComponent::DesignInfo, &TComponent::SetDesignInfo>("DesignInfo", "Longint"),
    Property<TComponent, &TComponent::Owner>("Owner", "TComponent"),
    // No component is served as a COM object here.
    Property<TComponent,
             +[](TComponent* C) -> Variant {
               // The body does nothing but throw, so the return type has to be written out; left
               // to deduction it would be void, which is no type for a property. A read of the
               // property raises an error that names the component.
               throw EComponentError("%s has not been registered as a COM class", {C->Name()});
             }>("ComObject", "IUnknown"),
    Property<TComponent, +[](TComponent*) { return ItemValue(nullptr); }>("VCLComObject", "Pointer"),
    // THandleStream, TFileStream
    Property<THandleStream, &THandleStream::Handle>("Handle", "Integer"),
    Property<TFileStream, +[](TFileStream* F) { return F->FileName(); }>("FileName", "string"),
    // TList
    Property<TList, &TList::Capacity, &TList::SetCapacity>("Capacity", "Integer"),
    Property<TList, &TList::Count, &TList::SetCount>("Count", "Integer"),
    Property<TList, +[](TList* L, Integer I) { return ListItemValue(L->Get(I)); },
             +[](TList* L, Integer I, const Variant& V) { L->Put(I, ListItemOf(L, V)); }>("Items", "Pointer", true),
    // TThread
    Property<TThread, &FatalExceptionOf>("FatalException", "TObject"),
    Property<TThread, &TThread::GetFreeOnTerminate, &TThread::SetFreeOnTerminate>("FreeOnTerminate", "Boolean"),
    Property<TThread, &TThread::ThreadID>("Handle", "THandle"),
    Property<TThread, +[](TThread* T) { return Integer(T->GetPriority()); },
             +[](TThread* T, Integer P) { T->SetPriority(TThreadPriority(std::clamp(P, 0, 6))); }>("Priority",
                                                                                                   "TThreadPriority"),
    Property<TThread, &TThread::Suspended, &TThread::SetSuspended>("Suspended", "Boolean"),
    Property<TThread, &TThread::ThreadID>("ThreadID", "THandle"),
    // TThreadList
    Property<TThreadList, &TThreadList::Duplicates, &TThreadList::SetDuplicates>("Duplicates", "TDuplicates"),

    // TFiler, TReader, TWriter
    Property<TFiler, &TFiler::Root, &TFiler::SetRoot>("Root", "TComponent"),
    Property<TFiler, &TFiler::LookupRoot>("LookupRoot", "TComponent"),
    Property<TFiler, &TFiler::Ancestor, &TFiler::SetAncestor>("Ancestor", "TPersistent"),
    Property<TFiler, &TFiler::IgnoreChildren, &TFiler::SetIgnoreChildren>("IgnoreChildren", "Boolean"),
    Property<TReader, &TReader::Owner, &TReader::SetOwner>("Owner", "TComponent"),
    Property<TReader, &TReader::Parent, &TReader::SetParent>("Parent", "TComponent"),
    Property<TReader, +[](TReader* R) { return Integer(R->Position()); },
             +[](TReader* R, Integer P) { R->SetPosition(P); }>("Position", "Longint"),
    Property<TWriter, +[](TWriter* W) { return Integer(W->Position()); },
             +[](TWriter* W, Integer P) { W->SetPosition(P); }>("Position", "Longint"),
    Property<TWriter, &TWriter::RootAncestor, &TWriter::SetRootAncestor>("RootAncestor", "TComponent"),
    Property<TWriter, &TWriter::UseQualifiedNames, &TWriter::SetUseQualifiedNames>("UseQualifiedNames", "Boolean"),
    // TParser
    Property<TParser, +[](TParser* P) { return CharText(P->FloatType()); }>("FloatType", "Char"),
    Property<TParser, &TParser::SourceLine>("SourceLine", "Integer"),
    Property<TParser, +[](TParser* P) { return P->SourceColumn() - 1; }>("LinePos", "Integer"),
    Property<TParser, +[](TParser* P) { return CharText(P->Token()); }>("Token", "Char"),
    // TStreamAdapter, TInterfaceListEnumerator, TRecall, TDataModule
    Property<TStreamAdapter, &TStreamAdapter::Stream>("Stream", "TStream"),
    Property<TStreamAdapter, +[](TStreamAdapter* A) { return Integer(A->StreamOwnership()); }, &SetAdapterOwnership>(
        "StreamOwnership", "TStreamOwnership"),
    Property<TInterfaceListEnumerator, +[](TInterfaceListEnumerator* E) { return InterfaceValue(E->GetCurrent()); }>(
        "Current", "IInterface"),
    Property<TRecall, &TRecall::Reference>("Reference", "TPersistent"),
    Property<TDataModule, +[](TDataModule* D) { return NewRecord<WPoint>(D->DesignOffset); },
             +[](TDataModule* D, const Variant& V) { SetDesignPoint(D->DesignOffset, V); }>("DesignOffset", "TPoint"),
    Property<TDataModule, +[](TDataModule* D) { return NewRecord<WPoint>(D->DesignSize); },
             +[](TDataModule* D, const Variant& V) { SetDesignPoint(D->DesignSize, V); }>("DesignSize", "TPoint"),
    // Enumerators
    Property<TCollectionEnumerator, +[](TCollectionEnumerator* E) { return Walking(E)->GetCurrent(); }>(
        "Current", "TCollectionItem"),
    Property<TComponentEnumerator, +[](TComponentEnumerator* E) { return Walking(E)->GetCurrent(); }>("Current",
                                                                                                      "TComponent"),
    Property<TListEnumerator, +[](TListEnumerator* E) { return ItemValue(Walking(E)->GetCurrent()); }>("Current",
                                                                                                       "Pointer"),
    Property<TStringsEnumerator, +[](TStringsEnumerator* E) { return Walking(E)->GetCurrent(); }>("Current", "string"),
    // TStream
    Property<TStream, +[](TStream* S) { return S->Position(); }, +[](TStream* S, Int64 P) { S->SetPosition(P); }>(
        "Position", "Int64"),
    Property<TStream, +[](TStream* S) { return S->Size(); }, +[](TStream* S, Int64 N) { S->SetSize(N); }>("Size",
                                                                                                          "Int64"),
    // TStringStream
    Property<TStringStream, +[](TStringStream* S) { return S->DataString(); }>("DataString", "string"),
    // TStringList
    Property<TStringList, &TStringList::Duplicates, &TStringList::SetDuplicates>("Duplicates", "TDuplicates"),
    Property<TStringList, &TStringList::Sorted, &TStringList::SetSorted>("Sorted", "Boolean"),
    Property<TStringList, &TStringList::CaseSensitive, &TStringList::SetCaseSensitive>("CaseSensitive", "Boolean"),
    // TStrings
    Property<TStrings, &TStrings::Capacity, &TStrings::SetCapacity>("Capacity", "Integer"),
    Property<TStrings, &TStrings::CommaText, &TStrings::SetCommaText>("CommaText", "string"),
    Property<TStrings, &TStrings::Count>("Count", "Integer"),
    Property<TStrings, +[](TStrings* L) { return CharText(L->Delimiter()); },
             +[](TStrings* L, const Variant& V) { L->SetDelimiter(VariantToChar(V)); }>("Delimiter", "Char"),
    Property<TStrings, &TStrings::DelimitedText, &TStrings::SetDelimitedText>("DelimitedText", "string"),
    Property<TStrings, &TStrings::Names>("Names", "string"),
    Property<TStrings, &TStrings::Objects, &TStrings::SetObjects>("Objects", "TObject"),
    Property<TStrings, +[](TStrings* L) { return CharText(L->QuoteChar()); },
             +[](TStrings* L, const Variant& V) { L->SetQuoteChar(VariantToChar(V)); }>("QuoteChar", "Char"),
    Property<TStrings, +[](TStrings* L, SV Name) { return L->Values(Name); }, &TStrings::SetValues>("Values", "string"),
    Property<TStrings, &TStrings::ValueFromIndex, &TStrings::SetValueFromIndex>("ValueFromIndex", "string"),
    Property<TStrings, +[](TStrings* L) { return CharText(L->NameValueSeparator()); },
             +[](TStrings* L, const Variant& V) { L->SetNameValueSeparator(VariantToChar(V)); }>("NameValueSeparator",
                                                                                                 "Char"),
    Property<TStrings, &TStrings::Strings, &TStrings::SetStrings>("Strings", "string", true),
    Property<TStrings, &TStrings::Text, &TStrings::SetText>("Text", "string"),
    Property<TStrings, &TStrings::LineBreak, &TStrings::SetLineBreak>("LineBreak", "string"),
    Property<TStrings, &TStrings::StrictDelimiter, &TStrings::SetStrictDelimiter>("StrictDelimiter", "Boolean"),
    Property<TStrings, +[](TStrings* L) { return InterfaceValue(ComPtr<IInterface>(L->StringsAdapter())); },
             &SetStringsAdapterOf>("StringsAdapter", "IStringsAdapter"),
};

}  // namespace

void* ContainerItemOf(TObject* Container, const Variant& Value, bool KeepsNumbers) {
  // The kind of the value decides everything that follows, so a reference to another Variant is
  // resolved first.
  const Variant& V = DerefVariant(Value);
  // Lists the integer kinds one by one. A Boolean, a real or a text is not a number in this sense
  // and takes the ordinary way through VariantToPointer.
  const bool Number = V.Type() == varInteger || V.Type() == varSmallint || V.Type() == varShortInt ||
                      V.Type() == varByte || V.Type() == varWord || V.Type() == varLongWord || V.Type() == varInt64;
  // The special way is meant for an integer other than 0 in a container that keeps numbers. Zero
  // stands for nil and is valid in any list, and ListItemValue reads it back as 0. For all other
  // values VariantToPointer decides.
  if (!Number || V.AsInt64() == 0 || !KeepsNumbers) return VariantToPointer(V);
  // The wrapper tells who made the container. The second lookup runs only when the first finds
  // none, so the refusal below comes after both have been tried.
  TDCompWrapper* W = FindWrapper(Container, false);
  if (!W) W = FindWrapper(Container, true);
  // A number kept as an item looks like an address to native code that walks the list. It is
  // therefore accepted only where the script's wrapper owns the list, and refused for a list that
  // belongs to the library or has no wrapper at all.
  if (!W || !W->OwnsObject()) throw EScriptError("Only a list the script made keeps numbers");
  // The number itself is stored as the address and is never followed here. Storing 5 puts the
  // address 5 into the list, and reading the item goes through ItemValue, which gives the number
  // back. NativeInt is as wide as a pointer, so on a 32-bit system only the low half of an Int64
  // is kept.
  return reinterpret_cast<void*>(NativeInt(V.AsInt64()));
}

const bind::TUnit& Classes_2007() {
  // Made at the first call and the same object in every later one, so callers may keep the
  // reference. It stands on the table above, which has static storage and lives as long as the
  // program.
  static const bind::TUnit Unit{"Classes_2007", cEntries};
  return Unit;
}

}  // namespace qw
