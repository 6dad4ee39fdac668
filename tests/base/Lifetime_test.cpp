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

TEST(ObjectsInUse, AnObjectFreedWhileAnOperationWorksOnItGoesWhenTheOperationEnds) {
  std::vector<std::string> Log;
  auto* A = new TLogged(nullptr, "A", &Log);
  {
    TOperationScope Outer(A);
    {
      TOperationScope Inner(nullptr);  // the handler's own call
      EXPECT_FALSE(FreeWhenUnused(A));
      EXPECT_TRUE(WaitsToBeFreed(A));
      EXPECT_FALSE(FreeWhenUnused(A));  // a second free adds nothing
      Inner.Finish();
    }
    EXPECT_TRUE(Log.empty());
    Outer.Finish();
  }
  EXPECT_EQ(Log, std::vector<std::string>{"destroy A"});
  EXPECT_FALSE(WaitsToBeFreed(A));
}

TEST(ObjectsInUse, AnOwnerWaitsForWhatItOwnsAndTheCallThatFreesAnObjectDoesNotHoldItBack) {
  std::vector<std::string> Log;
  auto* Form = new TLogged(nullptr, "Form", &Log);
  auto* Edit = new TLogged(Form, "Edit", &Log);
  auto* Other = new TLogged(nullptr, "Other", &Log);
  {
    TOperationScope Typing(Edit);
    TObject* const Args[] = {Edit};
    TEventScope Handler("OnChange", Edit, Args);
    EXPECT_TRUE(InUse(Form));
    EXPECT_FALSE(InUse(Other));
    {
      TOperationScope FreeCall(Other);  // Other.Free, called by the handler
      EXPECT_TRUE(FreeWhenUnused(Other, true));
      FreeCall.Finish();
    }
    EXPECT_EQ(Log, std::vector<std::string>{"destroy Other"});
    {
      TOperationScope FreeCall(Form);
      EXPECT_FALSE(FreeWhenUnused(Form, true));
      FreeCall.Finish();
    }
    EXPECT_EQ(Log.size(), 1u);
  }
  // The operation ended without Finish (as when an error passes): what waited goes all the same.
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy Other", "destroy Form", "destroy Edit"}));
}

TEST(ObjectsInUse, AWaitingObjectThatSomethingElseDestroysIsNotFreedAgain) {
  std::vector<std::string> Log;
  auto* Form = new TLogged(nullptr, "Form", &Log);
  auto* Edit = new TLogged(Form, "Edit", &Log);
  {
    TOperationScope Typing(Edit);
    EXPECT_FALSE(FreeWhenUnused(Edit));
    Free(Form);  // takes Edit with it, as a native owner does
    EXPECT_FALSE(WaitsToBeFreed(Edit));
    Typing.Finish();
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy Form", "destroy Edit"}));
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
