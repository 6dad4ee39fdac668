/*
 * Maps class names to classes in one table for the whole process, guarded by a reader-writer lock.
 * Registering and unregistering take the lock alone, while lookups share it. FindClass is GetClass
 * with an exception in place of nullptr.
 */
#include "base/ClassRegistry.h"

#include <mutex>
#include <shared_mutex>

#include "base/Exceptions.h"
#include "base/NameMap.h"
#include "base/Persistent.h"

namespace qw {

namespace {

struct TRegistry {
  std::shared_mutex Lock;
  TNameMap<TClass> Classes;
};

TRegistry& Registry() {
  // Built on first use, so classes can be registered from static initialisers of other units in
  // whatever order those run.
  static TRegistry R;
  return R;
}

}  // namespace

void RegisterClass(TClass AClass) {
  TRegistry& R = Registry();
  std::unique_lock Guard(R.Lock);
  // A class registered before brought its ancestors: the walk ends at the first one found.
  for (TClass C = AClass; C && C != TObject::StaticClass(); C = C->ClassParent()) {
    auto [It, Added] = R.Classes.emplace(C->ClassName(), C);
    if (!Added) {
      if (It->second != C) throw EFilerError("A class named %s already exists", {C->ClassName()});
      break;
    }
    // TPersistent itself is registered, then the walk stops.
    if (C == TPersistent::StaticClass()) break;
  }
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  // The lock is taken anew for each class, so readers may see part of the list registered.
  for (TClass C : Classes) RegisterClass(C);
}

void UnRegisterClass(TClass AClass) {
  TRegistry& R = Registry();
  std::unique_lock Guard(R.Lock);
  auto It = R.Classes.find(AClass->ClassName());
  // Another class registered under the same name stays.
  if (It != R.Classes.end() && It->second == AClass) R.Classes.erase(It);
}

void UnRegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) UnRegisterClass(C);
}

TClass GetClass(std::string_view ClassName) {
  TRegistry& R = Registry();
  std::shared_lock Guard(R.Lock);
  auto It = R.Classes.find(ClassName);
  return It == R.Classes.end() ? nullptr : It->second;
}

TClass FindClass(std::string_view ClassName) {
  if (TClass C = GetClass(ClassName)) return C;
  throw EClassNotFound("Class %s not found", {AnsiString(ClassName)});
}

}  // namespace qw
