/*
 * Shows that a script can index an interface value through the default property of its interface
 * type, both to read and to write. Two functions registered for the tests supply the values:
 * NewListFacade gives one with a default property, NewUnknown one without. Indexing the first is
 * checked by its results and error texts, and indexing the second has to fail with the same text
 * as on a plain object.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

#include "base/InterfaceList.h"

namespace qw {

namespace {

/// An interface list whose class registers no default property of its own: indexing it reaches
/// the default property of the interface (Items of IInterfaceList).
class TListFacade : public TInterfacedObject, public IInterfaceList {
  QW_CLASS(TListFacade, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IInterfaceList)
public:
  ComPtr<IInterface> Get(Integer Index) override { return FList.Get(Index); }
  Integer GetCapacity() override { return FList.GetCapacity(); }
  Integer GetCount() override { return FList.GetCount(); }
  void Put(Integer Index, IInterface* Item) override { FList.Put(Index, Item); }
  void SetCapacity(Integer NewCapacity) override { FList.SetCapacity(NewCapacity); }
  void SetCount(Integer NewCount) override { FList.SetCount(NewCount); }
  void Clear() override { FList.Clear(); }
  void Delete(Integer Index) override { FList.Delete(Index); }
  void Exchange(Integer Index1, Integer Index2) override { FList.Exchange(Index1, Index2); }
  ComPtr<IInterface> First() override { return FList.First(); }
  Integer IndexOf(IInterface* Item) override { return FList.IndexOf(Item); }
  Integer Add(IInterface* Item) override { return FList.Add(Item); }
  void Insert(Integer Index, IInterface* Item) override { FList.Insert(Index, Item); }
  ComPtr<IInterface> Last() override { return FList.Last(); }
  Integer Remove(IInterface* Item) override { return FList.Remove(Item); }
  void Lock() override { FList.Lock(); }
  void Unlock() override { FList.Unlock(); }

private:
  // Every method of the facade passes straight on to this list, so the range checks and error
  // texts a script meets are the list's own.
  TInterfaceList FList;
};
QW_CLASS_IMPL(TListFacade, "InterfaceDefaultProperty_test")

Variant AsScriptValue(IInterface* Intf) {
  // Both callers pass an object straight from new, so a counted pointer takes it at once and keeps
  // it alive while the Variant is filled.
  ComPtr<IInterface> Held(Intf);
  Variant V;
  InterfaceResultToVariant(Held, V);
  return V;
}

const bind::TEntry cEntries[] = {
    bind::Routine<+[]() { return AsScriptValue(static_cast<IInterfaceList*>(new TListFacade)); }>(
        "NewListFacade", "function: IInterfaceList"),
    bind::Routine<+[]() { return AsScriptValue(static_cast<IInterface*>(new TInterfacedObject)); }>(
        "NewUnknown", "function: IInterface"),
};

class InterfaceDefaultProperty : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    bind::RegisterUnit({"InterfaceDefaultPropertyTest", cEntries});
  }
};

}  // namespace

// Count := 2 has to come first, to make the slot that L[1] := M fills. IndexOf then gives 1 twice,
// and the Count of the empty list M is 0, hence 110.
TEST_F(InterfaceDefaultProperty, IndexingAnInterfaceReadsAndWritesItsDefaultProperty) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var L, M; begin L := NewListFacade; M := TInterfaceList.Create; L.Count := 2; L[1] := M;"
       " Result := IntToStr(L.IndexOf(L[1])) + IntToStr(L.IndexOf(M)) + IntToStr(L.Items[1].Count) end",
       "110"},
      {"var L; begin L := NewListFacade; L.Count := 1; L[0] := 5 end", "!An interface list holds interfaces"},
      {"var L; begin L := NewListFacade; Result := L[3] end", "!List index out of bounds (3)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(InterfaceDefaultProperty, WithoutOneIndexingFailsAsOnAnObjectWithout) {
  const std::string OnObject = Run("var O; begin O := TObject.Create; Result := O[0] end");
  // The object's message serves as the expected text for the interface, so it must first be known
  // to be an error: two scripts that both returned nothing would also be equal.
  ASSERT_EQ(OnObject.substr(0, 1), "!");
  EXPECT_EQ(Run("var U; begin U := NewUnknown; Result := U[0] end"), OnObject);
  EXPECT_EQ(Run("var O; begin O := TObject.Create; O[0] := 1 end"), Run("var U; begin U := NewUnknown; U[0] := 1 end"));
}

}  // namespace qw
