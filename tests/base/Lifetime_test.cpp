#include "base/Lifetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Component.h"
#include "base/Exceptions.h"

namespace qw {
namespace {

/// A component that writes its destruction into a shared log.
class TLogged : public TComponent {
public:
  TLogged(TComponent* AOwner, const char* AName, std::vector<std::string>* ALog) : TComponent(AOwner), Log(ALog) {
    SetName(AName);
  }
  ~TLogged() override { Log->push_back("destroy " + Name()); }
  std::vector<std::string>* Log;
};

TEST(ObjectsInUse, AnObjectFreedWhileAnOperationRunsIsGoneAtOnceAndDestroyedWhenTheOutermostEnds) {
  std::vector<std::string> Log;
  auto* Form = new TLogged(nullptr, "Form", &Log);
  auto* A = new TLogged(Form, "A", &Log);
  {
    TOperationScope Outer(nullptr);  // a message being handled
    {
      TOperationScope Inner(nullptr);  // the handler's call
      EXPECT_TRUE(FreesWait());
      Free(A);
      EXPECT_TRUE(WaitsToBeFreed(A));
      EXPECT_EQ(Form->ComponentCount(), 0);  // it left its owner at once
      EXPECT_EQ(Form->FindComponent("A"), nullptr);
      Free(A);  // a second free adds nothing
      Inner.Finish();
    }
    EXPECT_TRUE(Log.empty());  // the call was not the outermost operation
    Outer.Finish();
  }
  EXPECT_EQ(Log, std::vector<std::string>{"destroy A"});
  EXPECT_FALSE(WaitsToBeFreed(A));
  EXPECT_FALSE(FreesWait());
  Free(Form);  // nothing runs: at once
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy A", "destroy Form"}));
}

TEST(ObjectsInUse, WhatAFreeTakesWithItIsDestroyedOnceAndTheOperationEndsWithoutFinish) {
  std::vector<std::string> Log;
  auto* Form = new TLogged(nullptr, "Form", &Log);
  auto* Edit = new TLogged(Form, "Edit", &Log);
  auto* Other = new TLogged(nullptr, "Other", &Log);
  {
    TOperationScope Typing(Edit);
    TObject* const Args[] = {Edit};
    TEventScope Handler("OnChange", Edit, Args);
    Free(Other);
    Free(Form);
    Free(Edit);  // waits already with its owner, which destroys it: not freed again
    EXPECT_TRUE(Log.empty());
  }
  // The operation ended without Finish (as when an error passes): what waited goes all the same,
  // in the order it was freed.
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy Other", "destroy Form", "destroy Edit"}));
}

TEST(ObjectsInUse, AnObjectWhoseDestructionHasBegunIsNotFreedAgain) {
  std::vector<std::string> Log;
  // A part whose destruction frees its owner again, as a handler run by the destruction may.
  struct TFreesOwner : TLogged {
    TFreesOwner(TComponent* AOwner, std::vector<std::string>* ALog) : TLogged(AOwner, "Part", ALog), Again(AOwner) {}
    ~TFreesOwner() override { Free(Again); }
    TComponent* Again;
  };
  auto* Holder = new TLogged(nullptr, "Holder", &Log);
  new TFreesOwner(Holder, &Log);
  Free(Holder);
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy Holder", "destroy Part"}));
  // The same through a plain delete, which does not pass through Free.
  Log.clear();
  auto* Deleted = new TLogged(nullptr, "Deleted", &Log);
  new TFreesOwner(Deleted, &Log);
  delete Deleted;
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy Deleted", "destroy Part"}));
}

TEST(ObjectsInUse, AHandlerFreeingManyObjectsWaitsForEachOnceAndReleasesThemAll) {
  constexpr int Count = 100000;
  int Destroyed = 0;
  struct TCounted : TComponent {
    explicit TCounted(int* ACount) : TComponent(nullptr), Count(ACount) {}
    ~TCounted() override { ++*Count; }
    int* Count;
  };
  std::vector<TComponent*> Parts;
  for (int I = 0; I < Count; ++I) Parts.push_back(new TCounted(&Destroyed));
  {
    TOperationScope Handler(nullptr);
    for (TComponent* C : Parts) Free(C);
    for (TComponent* C : Parts) Free(C);  // each waits once
    EXPECT_TRUE(WaitsToBeFreed(Parts.back()));
    EXPECT_EQ(Destroyed, 0);
    Handler.Finish();
  }
  EXPECT_EQ(Destroyed, Count);
  EXPECT_FALSE(WaitsToBeFreed(Parts.back()));
}

TEST(ObjectsInUse, AGuardRefusesAChangeNamingTheHandlerThatAskedForIt) {
  std::vector<std::string> Log;
  TLogged View(nullptr, "TreeView1", &Log);
  TLogged Unguarded(nullptr, "Other", &Log);
  TGuardScope Sorting(&View, "the items are being sorted");
  TEventScope Handler("OnCompare", &View, {});
  try {
    RefuseWhileGuarded(&View, "clear the items of");
    ADD_FAILURE() << "not refused";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message,
              "Cannot clear the items of TreeView1 while the items are being sorted (in the OnCompare handler of "
              "TreeView1)");
  }
  EXPECT_NO_THROW(RefuseWhileGuarded(&Unguarded, "clear the items of"));
}

TEST(ObjectsInUse, AHandlersErrorInsideADestructionReachesTheOperationAroundIt) {
  std::vector<std::string> Log;
  auto* A = new TLogged(nullptr, "A", &Log);
  TOperationScope Call(nullptr);
  {
    // What an event stub does when its handler fails while an object is freed.
    struct TFailing : TObject {
      ~TFailing() override {
        EXPECT_TRUE(HandlerErrorsWait());
        KeepHandlerError(std::make_exception_ptr(EInvalidOperation("handler failed")));
      }
    };
    Free(new TFailing);
  }
  Free(A);
  try {
    Call.Finish();
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message, "handler failed");
  }
  EXPECT_FALSE(HandlerErrorsWait());
}

}  // namespace
}  // namespace qw
