/*
 * Checks that an interfaced persistent passes its reference counting on to the object that owns
 * it, and that a class finder follows the class registry. The part names its owner through
 * GetOwner, and each test part gets AfterConstruction called by hand before references are taken.
 * The owner only counts, so the effect of a reference on the part can be read from it.
 */
#include "base/InterfacedPersistent.h"

#include <gtest/gtest.h>

#include "base/ClassFinder.h"
#include "base/ClassRegistry.h"

namespace qw {
namespace {

/// An interfaced persistent owned by a counted object, as a part of it.
class TPart : public TInterfacedPersistent {
  QW_CLASS(TPart, TInterfacedPersistent)
public:
  explicit TPart(TPersistent* Owner = nullptr) : FOwner(Owner) {}

protected:
  TPersistent* GetOwner() override { return FOwner; }

private:
  TPersistent* FOwner;
};
QW_CLASS_IMPL(TPart, "InterfacedPersistentTest")

class TCountedOwner : public TPersistent, public IInterface {
  QW_CLASS(TCountedOwner, TPersistent)
public:
  Integer Count = 0;
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // Reaching zero deletes nothing here, so an owner on the stack survives its last Release.
  Integer AddRef() override { return ++Count; }
  Integer Release() override { return --Count; }

protected:
  void* InterfaceOf(const GUID& IID) override {
    // With two bases, the cast picks the IInterface part of the object; a plain this turned into
    // void* would carry the wrong address.
    return IID == IInterface::IID ? static_cast<IInterface*>(this) : TPersistent::InterfaceOf(IID);
  }
};
QW_CLASS_IMPL(TCountedOwner, "InterfacedPersistentTest")

TEST(TInterfacedPersistent, CountsThroughItsOwnerOrNotAtAll) {
  TCountedOwner Owner;
  TPart Part(&Owner);
  Part.AfterConstruction();
  {
    // Ref releases at the end of this block, which takes the owner's count from 1 back to 0.
    ComPtr<IInterface> Ref;
    ASSERT_EQ(Part.QueryInterface(IInterface::IID, reinterpret_cast<void**>(Ref.Put())), S_OK);
    EXPECT_EQ(Ref.Get(), static_cast<IInterface*>(&Part));
    EXPECT_EQ(Owner.Count, 1);  // the owner's count, not the part's
  }
  EXPECT_EQ(Owner.Count, 0);
  void* Other = nullptr;
  EXPECT_EQ(Part.QueryInterface(GUID{"{11111111-2222-3333-4444-555555555555}"}, &Other), E_NOINTERFACE);
  EXPECT_EQ(Other, nullptr);

  TPart Alone;
  Alone.AfterConstruction();
  EXPECT_EQ(Alone.AddRef(), -1);
  EXPECT_EQ(Alone.Release(), -1);  // still alive: whoever made it frees it
}

TEST(TClassFinder, FindsRegisteredClassesByName) {
  RegisterClass(TPart::StaticClass());
  TClassFinder Finder(TPart::StaticClass(), true);
  EXPECT_EQ(Finder.GetClass("tpart"), TPart::StaticClass());
  EXPECT_EQ(Finder.GetClass("TNoSuchClass"), nullptr);
  UnRegisterClass(TPart::StaticClass());
  // The same finder is asked again, so a name it found earlier must not outlive the registration.
  EXPECT_EQ(Finder.GetClass("TPart"), nullptr);
}

}  // namespace
}  // namespace qw
