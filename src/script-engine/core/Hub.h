// Where the engine's units meet without knowing each other: the window-less broadcast bus of
// numbered messages, and the registry of classes and procedures with named parameters (language
// runners, code designers, verbs), with the small services units call at registration time.
#pragma once

#include <vector>

#include "base/Collection.h"
#include "base/Component.h"
#include "base/Variant.h"
#include "platform/Forward.h"
#include "platform/Window.h"
#include "base/Events.h"

namespace qw {

class TList;
class TClassList;
class TStringList;
class TStrings;
struct TMethodTypeInfo;

// --- Broadcast bus ---------------------------------------------------------------------------

/// Message numbers of the engine's own broadcasts.
enum : Cardinal {
  DCM_ShowInspector = 2037,  // WParam: 0 or 1
  DCM_HideInspector = 2041,
  DCM_VerbsChanged = 2045,
  DCM_EndVerbUpdate = 2053,
  DCM_BeginVerbUpdate = 2055,
  DCM_ShowInspectorForm = 2057,
  DCM_ObjectsDeleted = 2059,  // WParam: the object, or LParam: a TList of objects
};

/// The receivers, oldest first; created on first use.
TList* GetMessageReceivers();
/// Makes Receiver the newest receiver (moving it when it is one already); nullptr is ignored.
void AddMessageReceiver(TObject* Receiver);
void RemoveMessageReceiver(TObject* Receiver);
/// Dispatches one TMessage record to the objects of List, newest first (one record serves the
/// whole broadcast, so a receiver sees the Result left before it); receivers may add and remove
/// receivers meanwhile. False exactly when StopWhenHandled is set and a receiver left a
/// non-zero Result.
bool BroadcastToList(TObject* Sender, TList* List, Cardinal Msg, WPARAM WParam, LPARAM LParam, bool StopWhenHandled);
bool BroadcastToReceivers(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam, bool StopWhenHandled);
/// True when no receiver handled the message (left a non-zero Result).
bool BroadcastUntilHandled(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam);
void BroadcastMessage(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam);
void Broadcast(Cardinal Msg);
void BroadcastShowInspector(bool Flag);
void BroadcastShowInspectorActive();
void BroadcastHideInspector();
void BroadcastShowInspectorForm();

/// The base of small receivers: registered while it lives. Descendants publish one message
/// handler per number they answer.
class TMessageAnswer : public TObject {
  QW_CLASS(TMessageAnswer, TObject)
public:
  TMessageAnswer();
  ~TMessageAnswer() override;
  TMessageAnswer(const TMessageAnswer&) = delete;
  TMessageAnswer& operator=(const TMessageAnswer&) = delete;
};

// --- Registry of classes and procedures with named parameters --------------------------------

/// The value of one named parameter.
class TParamListData : public TObject {
  QW_CLASS(TParamListData, TObject)
public:
  Variant Data;
};

/// One registration: a class (or an address) with its named parameters.
class TObjectParamListItem : public TCollectionItem {
  QW_CLASS(TObjectParamListItem, TCollectionItem)
public:
  explicit TObjectParamListItem(TCollection* Collection);
  ~TObjectParamListItem() override;

  /// Parameter names (sorted, letter case ignored), each with its TParamListData.
  TStringList* ParamList;
  /// The registered class (a TClass), or a procedure or data address.
  const void* Data = nullptr;
  /// Only class registrations take part in lookups.
  bool IsClass = false;
  /// The class registration group at registration time; -1 outside any group.
  Integer Group = -1;

  TClass AsClass() const { return IsClass ? static_cast<TClass>(Data) : nullptr; }
};

class TObjectParamList : public TCollection {
  QW_CLASS(TObjectParamList, TCollection)
public:
  TObjectParamList();
  TObjectParamListItem* Items(Integer Index) const {
    return static_cast<TObjectParamListItem*>(TCollection::Items(Index));
  }
};

/// Match options of the lookups.
enum : Byte {
  moIgnoreCase = 1,  // strings compared upper-cased
  moPartial = 2,     // strings match when either contains the other
};

/// Class relation of a lookup.
enum : Integer {
  rmOfClass = 0,       // the searched class is the registered one or derives from it
  rmOfDescendant = 1,  // the registered class is the searched one or derives from it
  rmExact = 2,
};

using TParamNames = std::vector<std::string_view>;
using TParamValues = std::vector<Variant>;

/// The registry, created on first use.
TObjectParamList* GetObjectParamList();
TObjectParamListItem* GetParamListItem(TObjectParamList* List, Integer Index);
/// Appends a registration and sets Names[i] to Values[i] for every value given.
TObjectParamListItem* RegisterObjectParams(const void* Data, const TParamNames& Names, bool IsClass,
                                           const TParamValues& Values);
TObjectParamListItem* RegisterClassParams(TClass AClass, const TParamNames& Names, const TParamValues& Values);
/// The value of parameter Name; Null when the entry has none.
void GetParam(TObjectParamListItem* Item, std::string_view Name, Variant& V);
void SetParam(TObjectParamListItem* Item, std::string_view Name, const Variant& V);
const void* GetItemData(TObjectParamListItem* Item);
/// The first class registration in relation Mode to AClass whose parameters match; with a
/// List every match is appended to it and the answer is nullptr. Never raises.
TObjectParamListItem* FindObjectParams(TClass AClass, const TParamNames& Names, TList* List, Integer Mode, Byte Options,
                                       const TParamValues& Values);
TObjectParamListItem* FindRegistrationOfClass(TClass AClass, const TParamNames& Names, Byte Options,
                                              const TParamValues& Values);
TObjectParamListItem* FindRegistrationOfDescendant(TClass AClass, const TParamNames& Names, Byte Options,
                                                   const TParamValues& Values);
TObjectParamListItem* FindRegistrationExact(TClass AClass, const TParamNames& Names, Byte Options,
                                            const TParamValues& Values);
TClass FindClassByParams(TClass AClass, const TParamNames& Names, Byte Options, const TParamValues& Values);
/// Calls Callback for the class registrations of BaseClass or a descendant, newest first,
/// until it sets Stop; callbacks may remove registrations.
void ForEachRegisteredDescendant(
    TObjectParamList* List, TClass BaseClass, void* P1, void* P2,
    const std::function<void(TObjectParamListItem* Item, void* P1, void* P2, bool& Stop, NativeInt Context)>& Callback,
    NativeInt Context);

// --- Code designers -------------------------------------------------------------------------

QW_EVENT(TShowSourceEvent, void(TObject* Sender, Integer X, Integer Y),
         "procedure(Sender: TObject; X, Y: Integer) of object");

/// The abstract code designer: keeps the source of a script unit in step with the form or
/// data module that the form designer edits. One class per script language.
class TCodeDesigner : public TComponent {
  QW_CLASS(TCodeDesigner, TComponent)
public:
  explicit TCodeDesigner(TComponent* AOwner) : TComponent(AOwner) {}

  /// The designed form or data module (not owned).
  TComponent* RootComponent = nullptr;
  TShowSourceEvent OnShowSource;

  virtual void SetStrings(TStrings* Strings) = 0;
  virtual TStrings* GetStrings() = 0;
  /// Fires OnShowSource.
  virtual void ShowSource(Integer X, Integer Y);
  /// The tokenizer class of the designer's language; nullptr here.
  virtual TClass GetParserClass() { return nullptr; }
  virtual void CreateMethod(const AnsiString& Name, const TMethodTypeInfo* TypeData) = 0;
  virtual void ShowMethod(const AnsiString& Name) = 0;
  virtual void RenameMethod(const AnsiString& OldName, const AnsiString& NewName) = 0;
  virtual void DeleteMethod(const AnsiString& Name) = 0;
  virtual void DeleteEmptyMethods() = 0;
  /// Adds the name of every method that fits TypeData (every method for nullptr) to List.
  virtual void GetMethods(const TMethodTypeInfo* TypeData, TStrings* List) = 0;
  virtual bool MethodExists(const AnsiString& Name) = 0;
  virtual void ComponentInserted(TComponent* Component, const AnsiString& Name) = 0;
  virtual void ComponentDeleted(TComponent* Component) = 0;
  virtual void ComponentRenamed(TComponent* Component, const AnsiString& NewName) = 0;
  virtual bool IsValidIdentifier(const AnsiString& Name) = 0;
  /// 0 empty body, 1 no such method, 2 a body with code.
  virtual Integer GetMethodState(const AnsiString& Name) = 0;
  virtual void GetUsedUnits(TStrings* List, bool MainClause) = 0;
  virtual void AddUsedUnits(TStrings* Units, bool MainClause) = 0;
  virtual bool CanRenameUnit() { return false; }
  virtual void RenameUnit(const AnsiString&, const AnsiString&) {}
  virtual void InitUnitSource(const AnsiString& UnitName, bool Fresh) = 0;
  virtual void InitSource(const AnsiString& Name, bool Fresh, bool AsProgram) = 0;
  virtual AnsiString GetTypeName(Integer TypeCode) = 0;
  virtual AnsiString GetDelimiters() { return "/{}+-*():=,;><$.#[]^@&~|%'"; }
};

/// Registers a code designer class for a file extension (stored as given).
TObjectParamListItem* RegisterCodeDesignerEx(TClass DesignerClass, std::string_view Extension, bool ForUnit);
TObjectParamListItem* RegisterCodeDesigner(TClass DesignerClass, std::string_view Extension);
TObjectParamListItem* RegisterUnitCodeDesigner(TClass DesignerClass, std::string_view Extension);
/// The designer class registered first for Extension (dots removed, letter case ignored).
TClass FindCodeDesignerEx(std::string_view Extension, bool ForUnit);
TClass FindCodeDesignerClass(std::string_view Extension);

// --- Verbs ----------------------------------------------------------------------------------

/// The class every verb is registered under.
class TVerbObject : public TPersistent {
  QW_CLASS(TVerbObject, TPersistent)
};

/// The state a verb dispatcher passes to a state routine; clearing vsEnabled disables the verb.
using TVerbState = Cardinal;
inline constexpr TVerbState vsEnabled = 1u << 1;
using TVerbStateProc = void (*)(TVerbState& State);
using TVerbExecuteProc = void (*)(TObjectParamListItem* Entry);

struct TVerbData {
  AnsiString Name;
  TVerbStateProc GetState = nullptr;
  TVerbExecuteProc Execute = nullptr;
};

TObjectParamListItem* RegisterVerb(std::string_view Name, TVerbStateProc GetState, TVerbExecuteProc Execute);
/// Registers the verbs in one batch (closed also when a registration fails).
void RegisterVerbs(const std::vector<TVerbData>& Verbs);
/// The verb registered as Name (letter case ignored); GetState and Execute are left alone
/// when there is none.
TObjectParamListItem* FindVerb(std::string_view Name, TVerbStateProc& GetState, TVerbExecuteProc& Execute);
void ExecuteVerb(std::string_view Name);
/// Announces changed verbs unless a batch is open.
void BroadcastVerbsChanged();
void BeginVerbUpdate();
void EndVerbUpdate();
void BroadcastObjectDeleted(TObject* Obj);
void BroadcastObjectsDeleted(TList* List);

// --- Class and start-up services ------------------------------------------------------------

/// Registers AClass with the class registry unless its name is known; errors are swallowed.
void RegisterClassIfMissing(TClass AClass);
void RegisterClassesIfMissing(std::initializer_list<TClass> Classes);
/// The module-wide list of base classes, created on first use.
TClassList* GetBaseClassList();
void AddBaseClass(TClass AClass);
bool InheritsFromBaseClass(TClass AClass);
AnsiString GetObjectUnitName(TObject* Obj);

/// An entry of the form designer's class-item list: a class and its option bits.
struct TClassItemOptions {
  TClass Class;
  Integer Options;
};
/// The form designer's class items, which it fills at its start-up.
std::vector<TClassItemOptions>& ClassItemOptions();
/// False when the first class item that AClass is or derives from carries option bit 2.
bool IsClassItemVisible(TClass AClass);

/// Installs Finder as the module's global-component finder; false when one is installed.
bool InstallGlobalComponentFinder(const TFindGlobalComponent& Finder);
void RemoveGlobalComponentFinder();

/// Set once by the form-designer platform: designer registrations are skipped.
extern bool DesignerRegistrationsDisabled;
void CallProc(void (*Proc)());
void CallProcIfEnabled(void (*Proc)());

// --- Free notification for any object --------------------------------------------------------

/// A method called with the address of a watched object when it goes away (after its own
/// destructors ran: the address is a key only).
struct TFreeNotifyMethod {
  void (*Code)(void* Data, TObject* Instance) = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TFreeNotifyMethod&, const TFreeNotifyMethod&) = default;
};

/// Registers Method for Instance (nil is ignored); the same method may be registered twice and
/// is then called twice. Safe from any thread.
void AddFreeNotification(TObject* Instance, TFreeNotifyMethod Method);
/// Removes every registration equal to Method for Instance.
void RemoveFreeNotification(TObject* Instance, TFreeNotifyMethod Method);
/// Runs the notification of Instance: it first leaves the list, then each method is called in
/// registration order (registrations made meanwhile start afresh). The common base's
/// destructor calls it for every object while anything is watched.
void NotifyFree(TObject* Instance);
/// The number of objects watched.
size_t WatchedObjectCount();

/// A pointer to an object that reads nil once the object is freed (for a holder that must not
/// outlive what it points to unknowingly). Neither copied nor moved: its address is the watch's.
template <class T>
class TWatchedPtr {
public:
  explicit TWatchedPtr(T* Object) : FObject(Object) { AddFreeNotification(FObject, {&Freed, this}); }
  ~TWatchedPtr() {
    if (FObject) RemoveFreeNotification(FObject, {&Freed, this});
  }
  TWatchedPtr(const TWatchedPtr&) = delete;
  TWatchedPtr& operator=(const TWatchedPtr&) = delete;
  T* Get() const { return FObject; }

private:
  static void Freed(void* Data, TObject*) { static_cast<TWatchedPtr*>(Data)->FObject = nullptr; }
  T* FObject;
};

// --- Designer and focus hooks ----------------------------------------------------------------

/// The message a registered designer receives for every message sent to a window of the main
/// thread: WParam is the address of the hooked CWPSTRUCT; a non-zero Result stops the others.
inline constexpr UINT DCM_DesignerMessage = 1124;

/// The first designer installs the thread's call-window-procedure hook, the last one's leaving
/// removes it.
void RegisterDesignerHook(TObject* Designer);
void UnregisterDesignerHook(TObject* Designer);
bool DesignerHookInstalled();

/// Told when the focus moves to a window of the thread.
class TCustomActiveNotifier : public TComponent {
  QW_CLASS(TCustomActiveNotifier, TComponent)
public:
  explicit TCustomActiveNotifier(TComponent* AOwner);
  ~TCustomActiveNotifier() override;
  TNotifyEvent OnActiveChanged;
  /// Fires OnActiveChanged.
  virtual void ActiveChanged(const CWPRETSTRUCT& Msg);
};

class TActiveNotifier : public TCustomActiveNotifier {
  QW_CLASS(TActiveNotifier, TCustomActiveNotifier)
public:
  using TCustomActiveNotifier::TCustomActiveNotifier;
  AnsiString Version;
};

/// Turns every focus change into the broadcast that verbs changed.
class TIDEActiveNotifier : public TActiveNotifier {
  QW_CLASS(TIDEActiveNotifier, TActiveNotifier)
public:
  using TActiveNotifier::TActiveNotifier;
  void ActiveChanged(const CWPRETSTRUCT& Msg) override;
};

/// Creates the one IDE notifier unless it exists; Finalize_dchook frees it.
void EnsureIDEActiveNotifier();

QW_EVENT(TLinkNotifyEvent, void(TComponent* AComponent, TOperation Operation),
         "procedure(AComponent: TComponent; Operation: TOperation) of object");

/// Watches one other component for its owner.
class TDCLinkedComponent : public TComponent {
  QW_CLASS(TDCLinkedComponent, TComponent)
public:
  explicit TDCLinkedComponent(TComponent* AOwner);
  ~TDCLinkedComponent() override;
  TLinkNotifyEvent OnNotify;
  TComponent* LinkedComponent() const { return FLinked; }
  void SetLinkedComponent(TComponent* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  static void LinkedFreed(void* Data, TObject* Instance);
  TComponent* FLinked = nullptr;
};

// --- Class tables of one load ------------------------------------------------------------------

class TReader;

/// What patching a class's method table and class name does for a reader, for one load only:
/// the streams of script forms name classes that exist only in the script (answered by the
/// native class renamed for this load) and handlers that are script routines (answered from a
/// method table lent to the reader). No class record is written, so other loads and other
/// threads see the classes as they are.
class TLoadClassTable {
public:
  /// Streams of this load that name StreamName mean Native.
  void RenameClass(std::string_view StreamName, TClass Native);
  /// Handlers of this load named MethodName (letter case ignored) are Method.
  void LendMethod(std::string_view MethodName, const TClosure& Method);
  /// Answers the reader's class and method questions from this table (after the reader's own
  /// handlers); the table must outlive the reading.
  void Attach(TReader& Reader);
  TClass FindClass(std::string_view StreamName) const;
  const TClosure* FindMethod(std::string_view MethodName) const;

private:
  std::vector<std::pair<AnsiString, TClass>> FClasses;
  std::vector<std::pair<AnsiString, TClosure>> FMethods;
};

}  // namespace qw
