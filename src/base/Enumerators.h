// Enumerators of the class library's lists, strings, collections and components: each walks its
// container from the first item and answers the current one.
#pragma once

#include "base/Object.h"

namespace qw {

class TList;
class TStrings;
class TCollection;
class TCollectionItem;
class TComponent;

namespace detail {
/// The position of an enumerator: before the first item until MoveNext.
class TEnumeration : public TObject {
public:
  /// Steps to the next of Count items; false past the last.
  bool Step(Integer Count);

protected:
  Integer FIndex = -1;
};
}  // namespace detail

class TListEnumerator : public detail::TEnumeration {
  QW_CLASS(TListEnumerator, TObject)
public:
  explicit TListEnumerator(TList* AList) : FList(AList) {}
  void* GetCurrent() const;
  bool MoveNext();

private:
  TList* FList;
};

class TStringsEnumerator : public detail::TEnumeration {
  QW_CLASS(TStringsEnumerator, TObject)
public:
  explicit TStringsEnumerator(TStrings* AStrings) : FStrings(AStrings) {}
  AnsiString GetCurrent() const;
  bool MoveNext();

private:
  TStrings* FStrings;
};

class TCollectionEnumerator : public detail::TEnumeration {
  QW_CLASS(TCollectionEnumerator, TObject)
public:
  explicit TCollectionEnumerator(TCollection* ACollection) : FCollection(ACollection) {}
  TCollectionItem* GetCurrent() const;
  bool MoveNext();

private:
  TCollection* FCollection;
};

/// Walks the components a component owns.
class TComponentEnumerator : public detail::TEnumeration {
  QW_CLASS(TComponentEnumerator, TObject)
public:
  explicit TComponentEnumerator(TComponent* AComponent) : FComponent(AComponent) {}
  TComponent* GetCurrent() const;
  bool MoveNext();

private:
  TComponent* FComponent;
};

}  // namespace qw
