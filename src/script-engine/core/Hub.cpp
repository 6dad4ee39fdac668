// The message bus, the class and procedure registry with named parameters, code designers,
// verbs and the class and start-up services.
#include "script-engine/core/Hub.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "base/TypInfo.h"
#include "script-engine/core/HubImpl.h"
#include "script-engine/core/EngineBase.h"
#include "platform/Messages.h"
#include "script-engine/Startup.h"

namespace qw {

// Holds the module-wide lists through which units cooperate: message receivers, registrations with
// named parameters, base classes and the global-component finder. Registering appends an item
// whose parameters sit in a sorted list; a lookup walks the items in order, tests the class
// relation first and then each named value. Verbs and code designers are ordinary registrations
// under their own parameter names, so they share that one search. Verb changes are announced over
// the bus, held back while a batch is open. The receiver, registry and base-class lists appear on
// first use and go in FinalizeRegistry.
QW_CLASS_IMPL(TMessageAnswer, "dchook")
QW_CLASS_IMPL(TParamListData, "dchook")
QW_CLASS_IMPL(TObjectParamListItem, "dchook")
QW_CLASS_IMPL(TObjectParamList, "dchook")
QW_PUBLISHED(TCodeDesigner, "dchook", Event("OnShowSource", &TCodeDesigner::OnShowSource))
QW_CLASS_IMPL(TVerbObject, "dchook")

bool DesignerRegistrationsDisabled = false;

namespace {

// The engine's module-wide state, used from the main thread only.
TList* GReceivers = nullptr;
TObjectParamList* GRegistry = nullptr;
TClassList* GBaseClasses = nullptr;
// Nesting depth of open verb batches; 0 means that changes are announced at once.
Integer GVerbBatch = 0;
TFindGlobalComponent GFinderMethod;  // the one installed
// Kept beside the method because RemoveGlobalComponentFinder must hand back the very value that
// was registered.
TFindGlobalComponent GFinderProc;    // what the class library asks, forwarding to it

constexpr const char* ParamVerbName = "Verb.Name";
constexpr const char* ParamVerbGetState = "Verb.GetState";
constexpr const char* ParamVerbExecute = "Verb.Execute";
constexpr const char* ParamCodeDesForUnit = "CodeDes.ForUnit";
constexpr const char* ParamCodeDesExtension = "CodeDes.Extension";

// Registered comes from an entry, Searched from the caller. With an entry for a class B derived
// from A, searching for A succeeds under rmOfDescendant and fails under rmOfClass; searching for B
// succeeds under all three modes. A null class on either side matches nothing.
bool Related(TClass Registered, TClass Searched, Integer Mode) {
  if (!Registered || !Searched) return false;
  switch (Mode) {
    case rmOfClass: return Searched->InheritsFrom(Registered);
    case rmOfDescendant: return Registered->InheritsFrom(Searched);
    case rmExact: return Registered == Searched;
    default: return false;
  }
}

// The types must be equal before values are compared, so a missing parameter, read as Null, never
// matches a string or a Boolean. Options affect strings only: with moIgnoreCase and moPartial
// together, "pas" matches "PASCAL" because "PAS" is found inside it. Under moPartial an empty
// string matches every string, since it is contained in each.
bool ValuesMatch(const Variant& A, const Variant& B, Byte Options) {
  if (A.Type() != B.Type()) return false;
  try {
    if (A.Type() == varString) {
      AnsiString X = A.AsString(), Y = B.AsString();
      if (Options & moIgnoreCase) {
        X = AnsiUpperCase(X);
        Y = AnsiUpperCase(Y);
      }
      if (Options & moPartial) return X.find(Y) != AnsiString::npos || Y.find(X) != AnsiString::npos;
      return X == Y;
    }
    return VarSameValue(A, B);
  } catch (const std::exception&) {
    return false;  // lookups never raise
  }
}

// Reverses ProcToVariant: a routine's address is kept in the registry as a 64-bit integer. T must
// be the type the address was stored from, because the variant keeps no trace of it.
template <class T>
T ProcFromVariant(const Variant& V) {
  return reinterpret_cast<T>(static_cast<std::intptr_t>(V.AsInt64()));
}

template <class T>
Variant ProcToVariant(T Proc) {
  return Variant(static_cast<long long>(reinterpret_cast<std::intptr_t>(Proc)));
}

}  // namespace

// --- Broadcast bus ---------------------------------------------------------------------------

TList* GetMessageReceivers() {
  if (!GReceivers) GReceivers = new TList;
  return GReceivers;
}

void AddMessageReceiver(TObject* Receiver) {
  if (!Receiver) return;
  TList* List = GetMessageReceivers();
  // Removing first keeps a receiver in the list once, so it gets each broadcast once, and adding
  // it again moves it to the end, where the backward walk begins.
  List->Remove(Receiver);
  List->Add(Receiver);
}

void RemoveMessageReceiver(TObject* Receiver) {
  // Tests the variable instead of calling GetMessageReceivers, so that a receiver destroyed after
  // FinalizeRegistry does not bring a new list into being.
  if (GReceivers) GReceivers->Remove(Receiver);
}

bool BroadcastToList(TObject*, TList* List, Cardinal Msg, WPARAM WParam, LPARAM LParam, bool StopWhenHandled) {
  TMessage M{Msg, WParam, LParam, 0};
  return WalkBackwards<void*>([&] { return List->Count(); }, [&](Integer I) { return List->Get(I); },
                              [&](void* Receiver, Integer) {
                                // The list stores untyped pointers, so whoever fills it must add
                                // them as TObject*; the address of another base would be misread
                                // here.
                                static_cast<TObject*>(Receiver)->Dispatch(&M);
                                return !(StopWhenHandled && M.Result != 0);
                              });
}

bool BroadcastToReceivers(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam, bool StopWhenHandled) {
  return BroadcastToList(Sender, GetMessageReceivers(), Msg, WParam, LParam, StopWhenHandled);
}

bool BroadcastUntilHandled(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  return BroadcastToReceivers(Sender, Msg, WParam, LParam, true);
}

void BroadcastMessage(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  BroadcastToReceivers(Sender, Msg, WParam, LParam, false);
}

void Broadcast(Cardinal Msg) { BroadcastMessage(nullptr, Msg, 0, 0); }

void BroadcastShowInspector(bool Flag) { BroadcastMessage(nullptr, DCM_ShowInspector, Flag ? 1 : 0, 0); }
void BroadcastShowInspectorActive() { BroadcastShowInspector(true); }
void BroadcastHideInspector() { Broadcast(DCM_HideInspector); }
void BroadcastShowInspectorForm() { Broadcast(DCM_ShowInspectorForm); }

TMessageAnswer::TMessageAnswer() { AddMessageReceiver(this); }
TMessageAnswer::~TMessageAnswer() { RemoveMessageReceiver(this); }

// --- Registry ---------------------------------------------------------------------------------

TObjectParamListItem::TObjectParamListItem(TCollection* Collection)
    : TCollectionItem(Collection), ParamList(new TStringList) {
  // GetParam and SetParam look names up with Find, which relies on the sorted order.
  ParamList->SetSorted(true);
  ParamList->SetDuplicates(dupIgnore);
}

TObjectParamListItem::~TObjectParamListItem() {
  // The values are freed here through their list, which must therefore still exist; each item owns
  // its own values.
  for (Integer I = 0; I < ParamList->Count(); ++I) delete ParamList->Objects(I);
  delete ParamList;
}

// Naming the item class here makes Add create TObjectParamListItem objects, on which the casts in
// Items and RegisterObjectParams depend.
TObjectParamList::TObjectParamList() : TCollection(TObjectParamListItem::StaticClass()) {}

TObjectParamList* GetObjectParamList() {
  if (!GRegistry) GRegistry = new TObjectParamList;
  return GRegistry;
}

TObjectParamListItem* GetParamListItem(TObjectParamList* List, Integer Index) { return List->Items(Index); }

TObjectParamListItem* RegisterObjectParams(const void* Data, const TParamNames& Names, bool IsClass,
                                           const TParamValues& Values) {
  auto* Item = static_cast<TObjectParamListItem*>(GetObjectParamList()->Add());
  Item->Data = Data;
  Item->IsClass = IsClass;
  // Stops at the shorter of the two lists: three names with two values leave the third unset, and
  // GetParam then answers Null for it. Nothing checks for an earlier registration of the same
  // Data, so a repeat adds a second item.
  for (size_t I = 0; I < Values.size() && I < Names.size(); ++I) SetParam(Item, Names[I], Values[I]);
  return Item;
}

TObjectParamListItem* RegisterClassParams(TClass AClass, const TParamNames& Names, const TParamValues& Values) {
  return RegisterObjectParams(AClass, Names, true, Values);
}

// V is overwritten in both cases, so a caller may reuse one variant for several reads without an
// old value showing through.
void GetParam(TObjectParamListItem* Item, std::string_view Name, Variant& V) {
  Integer Index;
  if (Item->ParamList->Find(Name, Index)) V = static_cast<TParamListData*>(Item->ParamList->Objects(Index))->Data;
  else V = Null();
}

void SetParam(TObjectParamListItem* Item, std::string_view Name, const Variant& V) {
  Integer Index;
  // An existing value is changed in place. Going straight to AddObject would not replace it, as
  // the list ignores duplicate names.
  if (Item->ParamList->Find(Name, Index)) {
    static_cast<TParamListData*>(Item->ParamList->Objects(Index))->Data = V;
    return;
  }
  auto* Value = new TParamListData;
  Value->Data = V;
  Item->ParamList->AddObject(AnsiString(Name), Value);
}

const void* GetItemData(TObjectParamListItem* Item) { return Item->Data; }

// All names must match for an entry to count, and an empty Names accepts every entry in the right
// class relation. Entries are tried in registration order, so of two equal registrations the
// earlier one is answered.
TObjectParamListItem* FindObjectParams(TClass AClass, const TParamNames& Names, TList* List, Integer Mode, Byte Options,
                                       const TParamValues& Values) {
  TObjectParamList* Registry = GetObjectParamList();
  for (Integer I = 0; I < Registry->Count(); ++I) {
    TObjectParamListItem* Item = Registry->Items(I);
    if (!Item->IsClass || !Related(Item->AsClass(), AClass, Mode)) continue;
    bool Match = true;
    for (size_t N = 0; N < Names.size() && Match; ++N) {
      Variant V;
      GetParam(Item, Names[N], V);
      Match = ValuesMatch(V, N < Values.size() ? Values[N] : Variant(), Options);
    }
    if (!Match) continue;
    if (!List) return Item;
    List->Add(Item);
  }
  return nullptr;
}

TObjectParamListItem* FindRegistrationOfClass(TClass AClass, const TParamNames& Names, Byte Options,
                                              const TParamValues& Values) {
  return FindObjectParams(AClass, Names, nullptr, rmOfClass, Options, Values);
}

TObjectParamListItem* FindRegistrationOfDescendant(TClass AClass, const TParamNames& Names, Byte Options,
                                                   const TParamValues& Values) {
  return FindObjectParams(AClass, Names, nullptr, rmOfDescendant, Options, Values);
}

TObjectParamListItem* FindRegistrationExact(TClass AClass, const TParamNames& Names, Byte Options,
                                            const TParamValues& Values) {
  return FindObjectParams(AClass, Names, nullptr, rmExact, Options, Values);
}

TClass FindClassByParams(TClass AClass, const TParamNames& Names, Byte Options, const TParamValues& Values) {
  TObjectParamListItem* Item = FindRegistrationOfDescendant(AClass, Names, Options, Values);
  return Item ? Item->AsClass() : nullptr;
}

void ForEachRegisteredDescendant(
    TObjectParamList* List, TClass BaseClass, void* P1, void* P2,
    const std::function<void(TObjectParamListItem* Item, void* P1, void* P2, bool& Stop, NativeInt Context)>& Callback,
    NativeInt Context) {
  WalkBackwards<TObjectParamListItem*>([&] { return List->Count(); }, [&](Integer I) { return List->Items(I); },
                                       [&](TObjectParamListItem* Item, Integer) {
                                         // The arguments are swapped compared with
                                         // FindObjectParams: BaseClass stands in the registered
                                         // place, so rmOfClass here asks whether the entry's class
                                         // is or derives from BaseClass.
                                         if (!Item->IsClass || !Related(BaseClass, Item->AsClass(), rmOfClass))
                                           return true;
                                         bool Stop = false;
                                         Callback(Item, P1, P2, Stop, Context);
                                         return !Stop;
                                       });
}

// --- Code designers -------------------------------------------------------------------------

void TCodeDesigner::ShowSource(Integer X, Integer Y) {
  if (OnShowSource) OnShowSource(this, X, Y);
}

TObjectParamListItem* RegisterCodeDesignerEx(TClass DesignerClass, std::string_view Extension, bool ForUnit) {
  return RegisterClassParams(DesignerClass, {ParamCodeDesForUnit, ParamCodeDesExtension},
                             {Variant(ForUnit), Variant(Extension)});
}

TObjectParamListItem* RegisterCodeDesigner(TClass DesignerClass, std::string_view Extension) {
  return RegisterCodeDesignerEx(DesignerClass, Extension, false);
}

TObjectParamListItem* RegisterUnitCodeDesigner(TClass DesignerClass, std::string_view Extension) {
  return RegisterCodeDesignerEx(DesignerClass, Extension, true);
}

TClass FindCodeDesignerEx(std::string_view Extension, bool ForUnit) {
  AnsiString Ext;
  // Dots are dropped from the searched text only: ".pas" becomes "pas", which finds a designer
  // registered as "pas" but not one registered as ".pas", because the comparison is of whole
  // strings.
  for (char C : Extension)
    if (C != '.') Ext += C;
  return FindClassByParams(TCodeDesigner::StaticClass(), {ParamCodeDesForUnit, ParamCodeDesExtension}, moIgnoreCase,
                           {Variant(ForUnit), Variant(Ext)});
}

TClass FindCodeDesignerClass(std::string_view Extension) { return FindCodeDesignerEx(Extension, false); }

// --- Verbs ----------------------------------------------------------------------------------

TObjectParamListItem* RegisterVerb(std::string_view Name, TVerbStateProc GetState, TVerbExecuteProc Execute) {
  TObjectParamListItem* Item =
      RegisterClassParams(TVerbObject::StaticClass(), {ParamVerbName, ParamVerbGetState, ParamVerbExecute},
                          {Variant(Name), ProcToVariant(GetState), ProcToVariant(Execute)});
  BroadcastVerbsChanged();
  return Item;
}

void RegisterVerbs(const std::vector<TVerbData>& Verbs) {
  BeginVerbUpdate();
  // Set up right after the batch opens: if a registration raised and the count stayed above 0,
  // later verb changes would never be announced.
  TScopeExit End(EndVerbUpdate);
  for (const TVerbData& V : Verbs) RegisterVerb(V.Name, V.GetState, V.Execute);
}

TObjectParamListItem* FindVerb(std::string_view Name, TVerbStateProc& GetState, TVerbExecuteProc& Execute) {
  TObjectParamListItem* Item =
      FindRegistrationOfDescendant(TVerbObject::StaticClass(), {ParamVerbName}, moIgnoreCase, {Variant(Name)});
  if (!Item) return nullptr;
  Variant V;
  GetParam(Item, ParamVerbGetState, V);
  // Null means the parameter was never set; a null routine given to RegisterVerb is stored as the
  // integer 0 and also comes back as nullptr.
  GetState = VarIsNull(V) ? nullptr : ProcFromVariant<TVerbStateProc>(V);
  GetParam(Item, ParamVerbExecute, V);
  Execute = VarIsNull(V) ? nullptr : ProcFromVariant<TVerbExecuteProc>(V);
  return Item;
}

// An unknown name or a verb without an execute routine does nothing. GetState is fetched but not
// called, so a caller that must respect vsEnabled asks it beforehand. The routine receives its own
// entry and can read further parameters from it.
void ExecuteVerb(std::string_view Name) {
  TVerbStateProc GetState = nullptr;
  TVerbExecuteProc Execute = nullptr;
  if (TObjectParamListItem* Item = FindVerb(Name, GetState, Execute); Item && Execute) Execute(Item);
}

void BroadcastVerbsChanged() {
  if (GVerbBatch == 0) Broadcast(DCM_VerbsChanged);
}

// Batches nest, and only the outermost pair broadcasts. Begin, Begin, RegisterVerb, End, End takes
// the count 0, 1, 2, 1, 0 and sends one DCM_BeginVerbUpdate, one DCM_EndVerbUpdate and one
// DCM_VerbsChanged.
void BeginVerbUpdate() {
  if (GVerbBatch == 0) Broadcast(DCM_BeginVerbUpdate);
  ++GVerbBatch;
}

void EndVerbUpdate() {
  // An End without a Begin is ignored, which also covers a batch still open when FinalizeRegistry
  // reset the count; going below 0 would silence BroadcastVerbsChanged.
  if (GVerbBatch == 0) return;
  if (--GVerbBatch == 0) {
    Broadcast(DCM_EndVerbUpdate);
    // The count is already 0, so this goes out, even when the batch registered nothing.
    BroadcastVerbsChanged();
  }
}

void BroadcastObjectDeleted(TObject* Obj) {
  if (Obj) BroadcastMessage(Obj, DCM_ObjectsDeleted, reinterpret_cast<WPARAM>(Obj), 0);
}

void BroadcastObjectsDeleted(TList* List) {
  // The list travels in LParam with WParam 0, the reverse of BroadcastObjectDeleted, so receivers
  // tell the two forms apart by which one is non-zero.
  if (List) BroadcastMessage(nullptr, DCM_ObjectsDeleted, 0, reinterpret_cast<LPARAM>(List));
}

// --- Class and start-up services ------------------------------------------------------------

void RegisterClassIfMissing(TClass AClass) {
  if (!AClass) return;
  try {
    // The test is by name, so another class already registered under the same name also keeps
    // AClass out.
    if (!GetClass(AClass->ClassName())) RegisterClass(AClass);
  } catch (const std::exception&) {
    // A class the registry refuses simply stays unregistered.
  }
}

void RegisterClassesIfMissing(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) RegisterClassIfMissing(C);
}

TClassList* GetBaseClassList() {
  if (!GBaseClasses) GBaseClasses = new TClassList;
  return GBaseClasses;
}

void AddBaseClass(TClass AClass) {
  TClassList* List = GetBaseClassList();
  if (List->IndexOf(AClass) < 0) List->Add(AClass);
}

bool InheritsFromBaseClass(TClass AClass) {
  if (!AClass) return false;
  TClassList* List = GetBaseClassList();
  for (Integer I = 0; I < List->Count(); ++I)
    if (AClass->InheritsFrom(List->Items(I))) return true;
  return false;
}

AnsiString GetObjectUnitName(TObject* Obj) { return Obj ? Obj->UnitName() : ""; }

std::vector<TClassItemOptions>& ClassItemOptions() {
  // Built on the first call, so start-up code in other units can fill it whatever order their
  // statics are initialized in.
  static std::vector<TClassItemOptions> Items;
  return Items;
}

bool IsClassItemVisible(TClass AClass) {
  // The first fitting entry decides and later ones are not consulted, so an entry for a derived
  // class must precede its base's to have an effect. Options 5 (binary 101) hides the class, 3
  // (binary 011) shows it. A null class counts as visible.
  for (const TClassItemOptions& Item : ClassItemOptions())
    if (AClass && AClass->InheritsFrom(Item.Class)) return (Item.Options & 4) == 0;
  return true;
}

bool InstallGlobalComponentFinder(const TFindGlobalComponent& Finder) {
  if (GFinderMethod) return false;
  GFinderMethod = Finder;
  // The forwarder reads GFinderMethod at each call instead of holding a copy, so it answers
  // nullptr once that is cleared.
  GFinderProc = TFindGlobalComponent(
      [](std::string_view Name) -> TComponent* { return GFinderMethod ? GFinderMethod(Name) : nullptr; });
  RegisterFindGlobalComponentProc(GFinderProc);
  return true;
}

void RemoveGlobalComponentFinder() {
  // Must come before the clearing, since the registered value identifies what to take out.
  if (GFinderProc) UnRegisterFindGlobalComponentProc(GFinderProc);
  GFinderProc.Clear();
  GFinderMethod.Clear();
}

void CallProc(void (*Proc)()) { Proc(); }

void CallProcIfEnabled(void (*Proc)()) {
  if (!DesignerRegistrationsDisabled) Proc();
}

// Item pointers handed out by the registering and finding functions are invalid afterwards. The
// receivers themselves are not freed, only their list. A later call to one of the accessors starts
// a new, empty list. The component finder is not touched and has its own removal.
void FinalizeRegistry() {
  FreeAndNil(GRegistry);
  FreeAndNil(GReceivers);
  FreeAndNil(GBaseClasses);
  GVerbBatch = 0;
}

}  // namespace qw
