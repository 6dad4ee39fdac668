#include "base/Component.h"

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "base/Exceptions.h"
#include "base/Lists.h"

namespace qw::test {
namespace {

/// Records every notification and its own destruction into a shared log.
class TWatcher : public TComponent {
public:
  TWatcher(TComponent* AOwner, const char* AName, std::vector<std::string>* ALog) : TComponent(AOwner), Log(ALog) {
    SetName(AName);
  }
  ~TWatcher() override { Log->push_back("destroy " + Name()); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    Log->push_back(Name() + (Operation == opInsert ? " sees insert " : " sees remove ") + AComponent->Name());
  }
  std::vector<std::string>* Log;
};

TEST(Component, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<std::string> Log;
  auto* Owner = new TWatcher(nullptr, "Owner", &Log);
  new TWatcher(Owner, "A", &Log);
  new TWatcher(Owner, "B", &Log);
  EXPECT_EQ(Log, (std::vector<std::string>{"Owner sees insert ", "A sees insert ", "Owner sees insert "}));
  Log.clear();
  Free(Owner);
  // Owned components nobody else watches leave without notifications: their siblings go too.
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy Owner", "destroy B", "destroy A"}));
}

// A chain of components each owning the next, as `C := TComponent.Create(C)` in a loop makes
// it: built without a walk up the chain at each insert, refused as its own owner at any depth,
// and freed owner first down to the last without native recursion.
TEST(Component, AnOwnershipChainAHundredThousandDeepIsBuiltCheckedAndFreed) {
  struct TLink : TComponent {
    TLink(TComponent* AOwner, Integer ADepth, std::vector<Integer>* AGone)
        : TComponent(AOwner), Depth(ADepth), Gone(AGone) {}
    ~TLink() override { Gone->push_back(ComponentState().Contains(csDestroying) ? Depth : -Depth - 1); }
    Integer Depth;
    std::vector<Integer>* Gone;
  };
  constexpr Integer Count = 100000;
  std::vector<Integer> Gone;
  auto* Root = new TLink(nullptr, 0, &Gone);
  TComponent* Leaf = Root;
  TComponent* Middle = nullptr;
  for (Integer I = 1; I < Count; ++I) {
    Leaf = new TLink(Leaf, I, &Gone);
    if (I == Count / 2) Middle = Leaf;
  }
  EXPECT_THROW(Leaf->InsertComponent(Root), EComponentError);
  EXPECT_THROW(Leaf->InsertComponent(Middle), EComponentError);
  EXPECT_THROW(Leaf->InsertComponent(Leaf), EComponentError);
  EXPECT_EQ(Middle->Owner()->ComponentCount(), 1);
  // A component that owns others may go under one that is not among them.
  TComponent Other(nullptr);
  auto* Branch = new TComponent(&Other);
  new TComponent(Branch);
  Leaf->InsertComponent(Branch);
  EXPECT_EQ(Branch->Owner(), Leaf);
  EXPECT_EQ(Other.ComponentCount(), 0);
  Leaf->RemoveComponent(Branch);
  Other.InsertComponent(Branch);

  Free(Root);
  ASSERT_EQ(Gone.size(), size_t(Count));
  // Every one knew it was being destroyed, and went after its owner.
  for (Integer I = 0; I < Count; ++I)
    if (Gone[size_t(I)] != I) {
      ADD_FAILURE() << "destroyed as " << I << ": depth " << Gone[size_t(I)];
      break;
    }
}

TEST(Component, FreeNotificationTellsPartnersLastRegisteredFirst) {
  std::vector<std::string> Log;
  TWatcher Form1(nullptr, "Form1", &Log), Form2(nullptr, "Form2", &Log);
  auto* Target = new TWatcher(&Form1, "Target", &Log);
  auto* Sibling = new TWatcher(&Form1, "Sibling", &Log);
  auto* P1 = new TWatcher(&Form2, "P1", &Log);
  auto* P2 = new TWatcher(&Form2, "P2", &Log);
  Target->FreeNotification(P1);
  Target->FreeNotification(P2);
  Target->FreeNotification(Sibling);  // same owner: the owner's broadcast covers it
  Target->FreeNotification(P1);       // twice is once
  EXPECT_TRUE(Target->ComponentState().Contains(csFreeNotification));
  Log.clear();
  Free(Target);
  // Told while the target is whole, before its destructor runs: it hears its owner let it go too.
  EXPECT_EQ(Log, (std::vector<std::string>{"P2 sees remove Target", "P1 sees remove Target", "Sibling sees remove Target",
                                           "Target sees remove Target", "Form1 sees remove Target", "destroy Target"}));
  Log.clear();
  P1->FreeNotification(Sibling);
  P1->RemoveFreeNotification(Sibling);
  Free(P1);
  EXPECT_EQ(Log, (std::vector<std::string>{"P2 sees remove P1", "P1 sees remove P1", "Form2 sees remove P1", "destroy P1"}));
}

TEST(Component, ANotificationThatIgnoresTheInheritedOneCannotStallFreeing) {
  struct TRude : TComponent {
    using TComponent::TComponent;
    int Told = 0;
    void Notification(TComponent*, TOperation) override { ++Told; }
  };
  TRude Rude(nullptr);
  auto* Other = new TComponent(nullptr);
  Other->FreeNotification(&Rude);
  Free(Other);
  EXPECT_EQ(Rude.Told, 1);
}

TEST(Component, NamesMustBeIdentifiersAndUniqueWithinTheOwner) {
  TComponent Owner(nullptr), OtherOwner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  auto* C = new TComponent(&OtherOwner);
  A->SetName("Button1");
  struct TCase {
    TComponent* Target;
    const char* Name;
    const char* Error;  // nullptr: accepted
  } const Cases[] = {
      {B, "Button1", "A component named Button1 already exists"},
      {B, "BUTTON1", "A component named BUTTON1 already exists"},
      {B, "1Button", "'1Button' is not a valid component name"},
      {B, "Has Space", "'Has Space' is not a valid component name"},
      {B, "Ünicode", "'Ünicode' is not a valid component name"},
      {B, "_Under_1", nullptr},
      {A, "button1", nullptr},  // a new case of its own name
      {C, "Button1", nullptr},  // another owner
      {B, "", nullptr},         // nameless is always allowed
  };
  for (const TCase& T : Cases) {
    std::string Error;
    try {
      T.Target->SetName(T.Name);
    } catch (const EComponentError& E) {
      Error = E.Message;
    }
    EXPECT_EQ(Error, T.Error ? T.Error : "") << T.Name;
  }
  EXPECT_EQ(A->Name(), "button1");
  // Moving a named component into an owner that has that name already is refused too.
  C->SetName("Button1");
  OtherOwner.RemoveComponent(C);
  EXPECT_THROW(Owner.InsertComponent(C), EComponentError);
  EXPECT_EQ(C->Owner(), nullptr);
  delete C;
}

TEST(Component, FindComponentStaysRightThroughRenamesAndRemovals) {
  TComponent Owner(nullptr);
  std::vector<TComponent*> Parts;
  for (int I = 0; I < 40; ++I) {  // enough for the owner to index its names
    Parts.push_back(new TComponent(&Owner));
    Parts.back()->SetName("Part" + std::to_string(I));
  }
  EXPECT_EQ(Owner.FindComponent("PART17"), Parts[17]);
  Parts[17]->SetName("Renamed");
  EXPECT_EQ(Owner.FindComponent("Part17"), nullptr);
  EXPECT_EQ(Owner.FindComponent("renamed"), Parts[17]);
  Free(Parts[3]);
  EXPECT_EQ(Owner.FindComponent("Part3"), nullptr);
  EXPECT_EQ(Owner.ComponentCount(), 39);
  Parts[5]->SetComponentIndex(0);
  EXPECT_EQ(Owner.Components(0), Parts[5]);
  EXPECT_EQ(Parts[5]->ComponentIndex(), 0);
  EXPECT_EQ(Owner.FindComponent(""), nullptr);
  EXPECT_THROW(Owner.Components(39), EListError);
}

TEST(Component, PublishedFieldsFollowTheComponentOfTheirName) {
  TTestForm Form(nullptr);
  auto* Button = new TTestControl(&Form);
  EXPECT_EQ(Form.Button1, nullptr);
  Button->SetName("Button1");
  EXPECT_EQ(Form.Button1, Button);
  Button->SetName("Other");
  EXPECT_EQ(Form.Button1, nullptr);
  Button->SetName("Button1");
  Free(Button);
  EXPECT_EQ(Form.Button1, nullptr);
  auto* Font = new TComponent(&Form);  // a component of another class does not fit the field
  Font->SetName("Button1");
  EXPECT_EQ(Form.Button1, nullptr);
}

TEST(Component, StateFlagsReachTheOwnedComponents) {
  TComponent Owner(nullptr);
  auto* Child = new TComponent(&Owner);
  Owner.SetDesigning(true);
  EXPECT_TRUE(Child->ComponentState().Contains(csDesigning));
  auto* Late = new TComponent(&Owner);  // inserted into a designed owner
  EXPECT_TRUE(Late->ComponentState().Contains(csDesigning));
  Owner.SetDesigning(false, false);
  EXPECT_FALSE(Owner.ComponentState().Contains(csDesigning));
  EXPECT_TRUE(Child->ComponentState().Contains(csDesigning));
  Owner.Destroying();
  EXPECT_TRUE(Late->ComponentState().Contains(csDestroying));
}

TEST(Component, NamePathsAndOwnersOfPersistentParts) {
  TTestForm Form(nullptr);
  Form.SetName("Form1");
  auto* Control = new TTestControl(&Form);
  Control->SetName("Grid");
  auto* Item = Control->Items()->Add();
  Control->Items()->Add();
  EXPECT_EQ(Control->GetNamePath(), "Grid");
  EXPECT_EQ(Control->Items()->GetNamePath(), "Grid.Items");
  EXPECT_EQ(Control->Items()->Items(1)->GetNamePath(), "Grid.Items[1]");
  EXPECT_EQ(Item->DisplayName(), "TTestItem");
  EXPECT_EQ(Control->Font()->GetNamePath(), "TTestFont");
}

TEST(ComponentList, DropsComponentsFreedElsewhere) {
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  TComponentList List(false);
  List.Add(A);
  List.Add(B);
  Free(A);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Items(0), B);
  List.Remove(B);
  Free(B);  // no longer watched by the list: nothing to tell it
  EXPECT_EQ(List.Count(), 0);
  {
    TComponentList Owning;  // frees what it holds
    Owning.Add(new TComponent(nullptr));
  }
}

TEST(Component, AnswersItsReferenceInterfaceWithItself) {
  TComponent C(nullptr);
  ComPtr<IInterfaceComponentReference> Ref;
  ASSERT_TRUE(Supports(&C, Ref));
  EXPECT_EQ(Ref->GetComponent(), &C);
  ComPtr<IInterface> Back;
  ASSERT_TRUE(Supports(Ref, Back));  // its IInterface is the reference itself
  EXPECT_TRUE(Supports(Back, IInterfaceComponentReference::IID));
  EXPECT_FALSE(Supports(&C, GUID{"{0F4C3AA5-6F1B-4E2A-9D2B-5B3C1E7A9D10}"}));
}

}  // namespace
}  // namespace qw::test
