// Dependents of the objects a script passes: the engine's free notification of both sides.
#include "bindings/Dependents.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "script-engine/bridge/Bridge.h"
#include "script-engine/core/Hub.h"

namespace qw::bind {

namespace {

struct TDependence {
  TObject* Target;  // nil once freed
  TLetGo LetGo;
};

std::unordered_map<const TObject*, std::vector<TDependence>>& Dependences() {  // by dependent
  static std::unordered_map<const TObject*, std::vector<TDependence>> Map;
  return Map;
}

// Marks every matching record, so a target recorded twice is handled in one call and a second call
// matches nothing.
void TargetFreed(void* Dependent, TObject* Target) {
  auto It = Dependences().find(static_cast<TObject*>(Dependent));
  if (It == Dependences().end()) return;
  for (TDependence& D : It->second)
    if (D.Target == Target) {
      // Cleared before LetGo runs, so Orphaned already answers true inside it.
      D.Target = nullptr;
      if (D.LetGo) D.LetGo(static_cast<TObject*>(Dependent));
    }
}

// Runs after the dependent's destructor, which may still have used its targets.
void DependentFreed(void*, TObject* Dependent) {
  auto It = Dependences().find(Dependent);
  if (It == Dependences().end()) return;
  // Freed targets are nil and skipped; living ones must drop the notification, or TargetFreed
  // would later run for a dead dependent's address.
  for (const TDependence& D : It->second)
    if (D.Target) RemoveFreeNotification(D.Target, {&TargetFreed, Dependent});
  // A later object at the same address must start without these records.
  Dependences().erase(It);
}

}  // namespace

void DependsOn(TObject* Dependent, TObject* Target, TLetGo LetGo) {
  if (!Dependent || !Target) return;
  auto& List = Dependences()[Dependent];
  // Records stay after their targets are freed, so the list is empty only for the first target:
  // two targets register DependentFreed once.
  if (List.empty()) AddFreeNotification(Dependent, {&DependentFreed, nullptr});
  List.push_back({Target, LetGo});
  AddFreeNotification(Target, {&TargetFreed, Dependent});
}

// One freed target among several is enough; a dependent without records, nil included, gives
// false.
bool Orphaned(const TObject* Dependent) {
  auto It = Dependences().find(Dependent);
  return It != Dependences().end() &&
         std::any_of(It->second.begin(), It->second.end(), [](const TDependence& D) { return !D.Target; });
}

void CheckWalked(const TObject* Dependent) {
  if (Orphaned(Dependent)) throw EScriptError("The object %s walked is gone", {AnsiString(Dependent->ClassName())});
}

}  // namespace qw::bind
