// TInterfaceList: a thread-safe list of interface references.
#pragma once

#include <mutex>
#include <vector>

#include "base/Com.h"

namespace qw {

/// A list of interfaces that any thread may use; Lock and Unlock bracket several calls.
struct IInterfaceList : IInterface {
  static constexpr GUID IID{"{285DEA8A-B865-11D1-AAA7-00C04FB17A72}"};
  virtual ComPtr<IInterface> Get(Integer Index) = 0;
  virtual Integer GetCapacity() = 0;
  virtual Integer GetCount() = 0;
  virtual void Put(Integer Index, IInterface* Item) = 0;
  virtual void SetCapacity(Integer NewCapacity) = 0;
  virtual void SetCount(Integer NewCount) = 0;
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Exchange(Integer Index1, Integer Index2) = 0;
  virtual ComPtr<IInterface> First() = 0;
  virtual Integer IndexOf(IInterface* Item) = 0;
  virtual Integer Add(IInterface* Item) = 0;
  virtual void Insert(Integer Index, IInterface* Item) = 0;
  virtual ComPtr<IInterface> Last() = 0;
  virtual Integer Remove(IInterface* Item) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class TInterfaceListEnumerator;

class TInterfaceList : public TInterfacedObject, public IInterfaceList {
  QW_CLASS(TInterfaceList, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IInterfaceList)
public:
  ComPtr<IInterface> Get(Integer Index) override;
  Integer GetCapacity() override;
  Integer GetCount() override;
  void Put(Integer Index, IInterface* Item) override;
  void SetCapacity(Integer NewCapacity) override;
  void SetCount(Integer NewCount) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  ComPtr<IInterface> First() override { return Get(0); }
  Integer IndexOf(IInterface* Item) override;
  Integer Add(IInterface* Item) override;
  void Insert(Integer Index, IInterface* Item) override;
  ComPtr<IInterface> Last() override;
  Integer Remove(IInterface* Item) override;
  void Lock() override { FLock.lock(); }
  void Unlock() override { FLock.unlock(); }
  ComPtr<IInterface> operator[](Integer Index) { return Get(Index); }
  /// Makes room for more items when the list is full, as a list grows; answers the list.
  TInterfaceList* Expand();
  /// A new enumerator of the items; the caller frees it.
  TInterfaceListEnumerator* GetEnumerator();

private:
  void CheckIndex(Integer Index) const;

  std::recursive_mutex FLock;
  std::vector<ComPtr<IInterface>> FList;
};

/// Walks an interface list from its first item, holding a reference to the list (which must be
/// reference counted) while it lives.
class TInterfaceListEnumerator : public TObject {
  QW_CLASS(TInterfaceListEnumerator, TObject)
public:
  explicit TInterfaceListEnumerator(TInterfaceList* AInterfaceList) : FList(AInterfaceList) {}
  ComPtr<IInterface> GetCurrent() { return FList->Get(FIndex); }
  /// Steps to the next item; false past the last.
  bool MoveNext();

private:
  ComPtr<TInterfaceList> FList;
  Integer FIndex = -1;
};

}  // namespace qw
