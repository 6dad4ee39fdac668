// IInterfaceList and TInterfaceList: a list of interface references that holds one reference per
// item, guarded by a lock so that several threads may use it (Lock/Unlock hold it across calls).
#pragma once

#include <mutex>
#include <vector>

#include "base/Com.h"

namespace qw {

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

class TInterfaceList : public TInterfacedObject, public IInterfaceList {
  QW_CLASS(TInterfaceList, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IInterfaceList)
public:
  TInterfaceList() = default;
  ~TInterfaceList() override;

  /// Raises EListError "List index out of bounds (%d)" for a bad index.
  ComPtr<IInterface> Get(Integer Index) override;
  Integer GetCapacity() override;
  Integer GetCount() override;
  void Put(Integer Index, IInterface* Item) override;
  void SetCapacity(Integer NewCapacity) override;
  /// Growing adds nil items; shrinking releases the items cut off.
  void SetCount(Integer NewCount) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  ComPtr<IInterface> First() override { return Get(0); }
  /// The index of the first item that is the same reference, -1 when none is.
  Integer IndexOf(IInterface* Item) override;
  Integer Add(IInterface* Item) override;
  void Insert(Integer Index, IInterface* Item) override;
  ComPtr<IInterface> Last() override;
  /// Removes the first item that is Item; its former index, -1 when absent.
  Integer Remove(IInterface* Item) override;
  void Lock() override { FLock.lock(); }
  void Unlock() override { FLock.unlock(); }

  Integer Count() { return GetCount(); }
  ComPtr<IInterface> operator[](Integer Index) { return Get(Index); }

private:
  void CheckIndex(Integer Index, Integer Limit) const;

  std::recursive_mutex FLock;
  std::vector<ComPtr<IInterface>> FItems;
};

}  // namespace qw
