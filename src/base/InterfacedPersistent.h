// TInterfacedPersistent: a persistent object that answers interfaces, counted by its owner.
#pragma once

#include "base/Com.h"
#include "base/Persistent.h"

namespace qw {

/// A persistent object reached through interfaces. Its references are counted by its owner's
/// IInterface when the owner has one, and not at all otherwise (AddRef and Release answer -1):
/// whoever made it frees it, never its last reference.
class TInterfacedPersistent : public TPersistent, public IInterface {
  QW_CLASS(TInterfacedPersistent, TPersistent)
public:
  /// S_OK and the interface from the object's table, or E_NOINTERFACE.
  virtual HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;
  /// Finds the owner's IInterface.
  void AfterConstruction() override;

protected:
  void* InterfaceOf(const GUID& IID) override;

private:
  // The owner outlives what it owns, so its interface is held without a reference.
  IInterface* FOwnerInterface = nullptr;
};

}  // namespace qw
