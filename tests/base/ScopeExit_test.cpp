// Scoped guards: the cleanup runs on every way out of a scope, in reverse order of the guards; an
// error of the cleanup passes on by itself but never hides an exception already on its way.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Persistent.h"
#include "base/ScopeExit.h"
#include "base/Set.h"

namespace qw::test {
namespace {

enum TFlag { flOne, flTwo };
using TFlags = Set<TFlag, 2>;

struct TCounter {
  std::vector<std::string>* Log;
  void BeginUpdate() { Log->push_back("begin"); }
  void EndUpdate() { Log->push_back("end"); }
};

TEST(ScopeExit, CleanupRunsInReverseOrderOnReturnAndOnException) {
  for (bool Raise : {false, true}) {
    std::vector<std::string> Log;
    int Value = 1;
    TFlags Flags;
    TCounter Counter{&Log};
    auto Body = [&] {
      TUpdateScope Update(Counter);
      TScopeExit First([&] { Log.push_back("first"); });
      auto Saved = ScopedValue(Value, 2);
      auto Raised = ScopedInclude(Flags, flTwo);
      TScopeExit Second(
          [&] { Log.push_back("second " + std::to_string(Value) + (Flags.Contains(flTwo) ? "+" : "-")); });
      if (Raise) throw std::runtime_error("body");
    };
    if (Raise) EXPECT_THROW(Body(), std::runtime_error);
    else Body();
    EXPECT_EQ(Log, (std::vector<std::string>{"begin", "second 2+", "first", "end"})) << Raise;
    EXPECT_EQ(Value, 1);
    EXPECT_FALSE(Flags.Contains(flTwo));
  }
}

TEST(ScopeExit, AnErrorOfTheCleanupPassesOnUnlessAnotherIsOnItsWay) {
  auto Failing = [] { throw std::logic_error("cleanup"); };
  // By itself, the cleanup's error reaches the caller.
  EXPECT_THROW({ TScopeExit Guard(Failing); }, std::logic_error);
  // During unwinding it is dropped, the other guards still run, and the first error goes on.
  bool OtherRan = false;
  try {
    TScopeExit Other([&] { OtherRan = true; });
    TScopeExit Guard(Failing);
    throw std::runtime_error("body");
  } catch (const std::runtime_error& E) {
    EXPECT_STREQ(E.what(), "body");
  }
  EXPECT_TRUE(OtherRan);
  // A guard made by cleanup that runs during unwinding counts only the exceptions that came
  // after it: its own cleanup's error reaches that cleanup.
  bool CaughtInCleanup = false;
  try {
    TScopeExit Cleanup([&] {
      try {
        TScopeExit Guard(Failing);
      } catch (const std::logic_error&) {
        CaughtInCleanup = true;
      }
    });
    throw std::runtime_error("body");
  } catch (const std::runtime_error&) {}
  EXPECT_TRUE(CaughtInCleanup);
}

}  // namespace
}  // namespace qw::test
