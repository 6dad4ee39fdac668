#include "base/Object.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/Hooks.h"
#include "base/Lifetime.h"
#include "base/Persistent.h"
#include "base/TypInfo.h"

namespace qw {

TClass TObject::StaticClass() {
  static const TMetaClass Meta("TObject", nullptr, "System", ConstructorOf<TObject>());
  return &Meta;
}

TMetaClass::~TMetaClass() { delete FTable.load(); }

bool TMetaClass::InheritsFrom(TClass AClass) const {
  for (TClass C = this; C; C = C->FParent)
    if (C == AClass) return true;
  return false;
}

bool TMetaClass::ClassNameIs(std::string_view AName) const { return SameName(Name, AName); }

TObject* TMetaClass::Create(TObject* Arg) const {
  if (!CanCreate()) throw EAbstractError("Cannot create an instance of the abstract class %s", {Name});
  TObject* Obj = FCreate ? FCreate(Arg) : FCreateClass(this, Arg);
  try {
    Obj->AfterConstruction();
  } catch (...) {
    Free(Obj);  // a construction that fails leaves nothing behind, as a raising constructor
    throw;
  }
  return Obj;
}

const TClassTable& TMetaClass::BuildTable() const {
  // Tables of ancestors are built inside the builder of a descendant: the lock is recursive.
  static std::recursive_mutex Lock;
  std::lock_guard Guard(Lock);
  if (const TClassTable* T = FTable.load(std::memory_order_acquire)) return *T;
  // A describer that raises (a property no ancestor declares) leaves no table behind.
  auto Table = std::make_unique<TClassTable>(this);
  if (FParent) Table->Inherit(FParent->Table());
  if (FDescribe) FDescribe(*Table);
  Table->Finish();
  FTable.store(Table.get(), std::memory_order_release);
  return *Table.release();
}

const void* TMetaClass::MethodAddress(std::string_view MethodName) const {
  const TMethodEntry* M = Table().FindMethod(MethodName);
  return M ? M->Code : nullptr;
}

std::string_view TMetaClass::MethodName(const void* Code) const {
  const TMethodEntry* M = Table().FindMethodByCode(Code);
  return M ? M->Name : std::string_view();
}

void TObject::Dispatch(void* Message) {
  Cardinal Msg;
  std::memcpy(&Msg, Message, sizeof Msg);
  if (const TMessageEntry* E = ClassType()->Table().FindMessage(Msg)) E->CallProc(*E, this, Message);
  else DefaultHandler(Message);
}

void TObject::InheritedMessage(TClass From, void* Message) {
  Cardinal Msg;
  std::memcpy(&Msg, Message, sizeof Msg);
  if (const TMessageEntry* E = ClassType()->Table().FindMessageAbove(Msg, From)) E->CallProc(*E, this, Message);
  else DefaultHandler(Message);
}

void TObject::DefaultHandler(void*) {}

namespace {
std::atomic<void (*)(TObject* Obj)> ObjectFreeHook{nullptr};
}  // namespace

void SetObjectFreeHook(void (*Hook)(TObject* Obj)) { ObjectFreeHook.store(Hook, std::memory_order_release); }

TObject::~TObject() {
  // The last word of every object: free notification for objects that are not components.
  if (auto Hook = ObjectFreeHook.load(std::memory_order_acquire)) Hook(this);
  detail::ObjectDestroyed(this);
}

void* TObject::InterfaceOf(const GUID&) { return nullptr; }

bool TObject::GetInterface(const GUID& IID, void** Obj) {
  *Obj = InterfaceOf(IID);
  if (!*Obj) return false;
  // Every interface starts with the three operations of IInterface.
  static_cast<IInterface*>(*Obj)->AddRef();
  return true;
}

// The one door through which objects are freed. A free while an operation runs on this thread
// (a script's call, a message, an event handler) may meet an object that the operation, or one
// around it, still works on: the object is gone at once (BeforeDestruction takes it out of every
// owner, parent, list and partner, and the free notification lets the script's wrappers go) and
// its destructor runs when the outermost operation has ended. Objects that are not persistent
// (streams, threads, files) hold no place in what scripts walk and go at once: their destructors
// close files and end threads that their callers count on.
namespace {
/// The script's wrappers of Obj let go: to scripts it is gone from now on.
void GoneForScripts(TObject* Obj) {
  if (auto Hook = ObjectFreeHook.load(std::memory_order_acquire)) Hook(Obj);
}
}  // namespace

void Free(TObject* Obj) {
  if (!Obj) return;
  if (!detail::BeginFree(Obj)) {
    // Freed already: it waits or is being destroyed. Freed again (a handler that its own
    // destruction runs frees it), it is gone for the script all the same.
    GoneForScripts(Obj);
    return;
  }
  // Freed by another destruction (an owner's or a parent's), the object goes whatever the leaving
  // raises: that destruction cannot stop half-way, nor let an error through its destructor. The
  // error waits for the operation around it, as a handler's error there does.
  const bool Inside = HandlerErrorsWait();
  detail::TFreeNesting Nesting;
  try {
    Obj->BeforeDestruction();
  } catch (...) {
    if (!Inside) {
      detail::FreeFailed(Obj);
      throw;
    }
    KeepHandlerError(std::current_exception());
  }
  if (FreesWait() && Obj->InheritsFrom(TPersistent::StaticClass()) && !detail::DestroyNow(Obj)) {
    GoneForScripts(Obj);
    return;
  }
  delete Obj;
}

void RaiseInvalidCast() { throw EInvalidCast("Invalid class typecast"); }

}  // namespace qw
