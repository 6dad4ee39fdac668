/*
 * Walks four kinds of container by index: MoveNext hands the container's present count to the
 * shared Step, and GetCurrent reads the item at the index Step left, so a MoveNext that answers
 * true must come first.
 */
#include "base/Enumerators.h"

#include "base/Collection.h"
#include "base/Component.h"
#include "base/Lists.h"
#include "base/StringList.h"

namespace qw {

QW_CLASS_IMPL(TListEnumerator, "Classes")
QW_CLASS_IMPL(TStringsEnumerator, "Classes")
QW_CLASS_IMPL(TCollectionEnumerator, "Classes")
QW_CLASS_IMPL(TComponentEnumerator, "Classes")

bool detail::TEnumeration::Step(Integer Count) {
  // With Count 2 the index goes -1, 0, 1 and then stays at 1; with Count 0 it stays at -1.
  if (FIndex >= Count - 1) return false;
  ++FIndex;
  return true;
}

void* TListEnumerator::GetCurrent() const { return FList->Get(FIndex); }
bool TListEnumerator::MoveNext() { return Step(FList->Count()); }

AnsiString TStringsEnumerator::GetCurrent() const { return FStrings->Strings(FIndex); }
bool TStringsEnumerator::MoveNext() { return Step(FStrings->Count()); }

TCollectionItem* TCollectionEnumerator::GetCurrent() const { return FCollection->Items(FIndex); }
bool TCollectionEnumerator::MoveNext() { return Step(FCollection->Count()); }

TComponent* TComponentEnumerator::GetCurrent() const { return FComponent->Components(FIndex); }
bool TComponentEnumerator::MoveNext() { return Step(FComponent->ComponentCount()); }

}  // namespace qw
