/*
 * Checks how tokenizers tell listeners about changes and what the base colouring calls answer.
 * TListener writes each call into a shared log, so a test can compare both who was called and in
 * what order. Listeners may be removed during a notification, and components and tokenizers may
 * die in either order.
 */
#include "script-engine/parser/SimpleParser.h"

#include <gtest/gtest.h>

#include "base/StringList.h"
#include "script-engine/parser/ParserLanguages.h"

namespace qw {
namespace {

/// A component that listens to tokenizers and records what it is told.
class TListener : public TComponent {
public:
  explicit TListener(std::vector<std::string>* Log, std::string Name)
      : TComponent(nullptr), FLog(Log), FName(std::move(Name)) {}
  void Changed(TComponent* Sender, void* Param, Integer Code) {
    // The entry is name:code, then +p if a parameter was passed and - if there was no sender, so
    // c:1- means code 1 with neither.
    FLog->push_back(FName + ":" + std::to_string(Code) + (Param ? "+p" : "") + (Sender ? "" : "-"));
    if (OnCall) OnCall();
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) FLog->push_back(FName + " lost a component");
  }
  TParserNotifyEvent Handler() { return TParserNotifyEvent(&TListener::Changed, this); }
  std::function<void()> OnCall;

private:
  std::vector<std::string>* FLog;
  std::string FName;
};

using Log = std::vector<std::string>;

TEST(NotifierList, SameMethodIsKeptOnce) {
  Log L;
  TListener A(&L, "a");
  TNotifierList N;
  N.AddNotifierMethod(A.Handler());
  N.AddNotifierMethod(A.Handler());
  EXPECT_EQ(N.Count(), 1);
  N.RemoveNotifierMethod(A.Handler());
  EXPECT_EQ(N.Count(), 0);
  N.RemoveNotifierMethod(A.Handler());  // absent: nothing
}

TEST(NotifierList, NotifierRemovingItselfDoesNotStopTheOthers) {
  Log L;
  TListener A(&L, "a"), B(&L, "b"), C(&L, "c");
  TNotifierList N;
  for (TListener* X : {&A, &B, &C}) N.AddNotifierMethod(X->Handler());
  B.OnCall = [&] { N.RemoveNotifierMethod(B.Handler()); };
  int Param;
  N.NotifyAll(&A, &Param, 7);
  // The last one added is called first. B removes itself during its call, and A, still to come,
  // must not be skipped.
  EXPECT_EQ(L, (Log{"c:7+p", "b:7+p", "a:7+p"}));
  EXPECT_EQ(N.Count(), 2);
  L.clear();
  // A and C are left. C is called first and removes A, which must then not be called although it
  // was listed when the round began.
  C.OnCall = [&] { N.RemoveNotifiersOf(&A); };  // removes one not yet called
  N.NotifyAll(nullptr, nullptr, 1);
  EXPECT_EQ(L, (Log{"c:1-"}));  // neither A nor C again
}

TEST(NotifierList, ComponentsAndTokenizersForgetEachOther) {
  Log L;
  auto* A = new TListener(&L, "a");
  TListener B(&L, "b");
  {
    TDelphiParser P1, P2;
    P1.Notifiers()->AddNotifierMethod(A->Handler(), A);
    P2.Notifiers()->AddNotifierMethod(A->Handler(), A);
    P1.Notifiers()->AddNotifierMethod(B.Handler(), &B);
    delete A;  // the notifier goes from both tokenizers
    EXPECT_EQ(P1.Notifiers()->Count(), 1);
    EXPECT_EQ(P2.Notifiers()->Count(), 0);
    EXPECT_TRUE(L.empty());
  }
  EXPECT_EQ(L, (Log{"b lost a component"}));  // told once, when the tokenizer went
}

TEST(NotifierList, KeywordChangesAreAnnounced) {
  Log L;
  TListener A(&L, "a");
  TDelphiParser P;
  P.Notifiers()->AddNotifierMethod(A.Handler(), &A);
  P.Keywords()->Add("foo");
  EXPECT_EQ(L, (Log{"a:0"}));
  EXPECT_TRUE(P.LookupKeyword("FOO"));
  EXPECT_EQ(P.WordId(), 107);
  P.SetCaseSensitive(true);
  EXPECT_EQ(L.size(), 2u);
  // With case ignored FOO matched the added foo; once case counts it no longer does.
  EXPECT_FALSE(P.LookupKeyword("FOO"));
}

TEST(SimpleParser, ColorizeTextGivesNoColours) {
  TDelphiParser P;
  AnsiString Colors = "xyz";
  P.ColorizeText(0, "", Colors);
  EXPECT_EQ(Colors, "");
  P.ColorizeText(0, "abcde", Colors);
  // One zero byte for each of the five characters; the old content xyz is replaced.
  EXPECT_EQ(Colors, std::string(5, '\0'));
  EXPECT_EQ(P.QueryState(1), 0);
  EXPECT_FALSE(P.QueryStates(1, 2));
  EXPECT_FALSE(P.QueryOption());
}

}  // namespace
}  // namespace qw
