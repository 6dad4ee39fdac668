/*
 * Answers interface queries from the object itself while passing reference counting on to the
 * owner's IInterface, which is looked up once after construction.
 */
#include "base/InterfacedPersistent.h"

namespace qw {

QW_CLASS_IMPL(TInterfacedPersistent, "Classes")

HRESULT TInterfacedPersistent::QueryInterface(const GUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

Integer TInterfacedPersistent::AddRef() { return FOwnerInterface ? FOwnerInterface->AddRef() : -1; }

Integer TInterfacedPersistent::Release() { return FOwnerInterface ? FOwnerInterface->Release() : -1; }

void TInterfacedPersistent::AfterConstruction() {
  TPersistent::AfterConstruction();
  // GetOwner must already answer here: an owner set later is not picked up by AddRef and Release.
  if (TPersistent* Owner = GetOwner())
    FOwnerInterface = static_cast<IInterface*>(Owner->FindInterface(IInterface::IID));
}

void* TInterfacedPersistent::InterfaceOf(const GUID& IID) {
  if (IID == IInterface::IID) return static_cast<IInterface*>(this);
  return TPersistent::InterfaceOf(IID);
}

}  // namespace qw
