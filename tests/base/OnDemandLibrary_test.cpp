/*
 * Checks tables of functions that are bound to a shared library at run time instead of at link
 * time. A table opens either through an explicit Open() or through the first call of one of its
 * functions, and several threads may do either at once. Opening works for the table as a whole:
 * one function that cannot be found makes the others unusable too. Separate namespaces let the
 * same function names stand in several tables, each with its own library object and error text.
 */
#include "base/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/Exceptions.h"

// Declared here without a definition. The calls below are written missing::qw_no_such_function, so
// they reach the table's function and not this one.
extern "C" int qw_no_such_function(int);

namespace qw {
namespace {

// Tables of functions, opened by the first call of any of them.
#define QW_TEST_LIBM(X, L) X(L, cos) X(L, pow)
#define QW_TEST_LIBC(X, L) X(L, snprintf)
#define QW_TEST_MISSING(X, L) X(L, qw_no_such_function)
// libm has sin but not the second name, so this table finds its library and still cannot open.
#define QW_TEST_PARTLY(X, L) X(L, sin) X(L, qw_no_such_function)
// An extern inside an unnamed namespace keeps internal linkage; it only makes the names known to
// the macros that follow.
extern TOnDemandLibrary TableLibM, TableLibC;
QW_ON_DEMAND_TABLE(TableLibM, QW_TEST_LIBM)
QW_ON_DEMAND_LIBRARY(TableLibM, QW_TEST_LIBM, "libm.so.6", "Arithmetic")
QW_ON_DEMAND_TABLE(TableLibC, QW_TEST_LIBC)
QW_ON_DEMAND_LIBRARY(TableLibC, QW_TEST_LIBC, "libc.so.6", "Formatting")
}  // namespace
namespace missing {
namespace {
extern TOnDemandLibrary TableMissing;
QW_ON_DEMAND_TABLE(TableMissing, QW_TEST_MISSING)
QW_ON_DEMAND_LIBRARY(TableMissing, QW_TEST_MISSING, "libqw-no-such-library.so.1", "Counting sheep")
}  // namespace
}  // namespace missing
namespace opened {
namespace {
// The same functions as TableLibM in a second object, so the explicit Open() below cannot open the
// table that the first-call test relies on.
extern TOnDemandLibrary TableOpened;
QW_ON_DEMAND_TABLE(TableOpened, QW_TEST_LIBM)
QW_ON_DEMAND_LIBRARY(TableOpened, QW_TEST_LIBM, "libm.so.6", "Arithmetic")
}  // namespace
}  // namespace opened
namespace partly {
namespace {
extern TOnDemandLibrary TablePartly;
QW_ON_DEMAND_TABLE(TablePartly, QW_TEST_PARTLY)
QW_ON_DEMAND_LIBRARY(TablePartly, QW_TEST_PARTLY, "libm.so.6", "Trigonometry")
}  // namespace
}  // namespace partly
namespace {

TEST(OnDemandLibrary, OpenAnswersOnceFromAnyThreadAndResolvesTheWholeTable) {
  std::vector<std::thread> Threads;
  // The elements are char because std::vector<bool> packs its elements into shared words, and
  // threads writing neighbouring ones would race.
  std::vector<char> Opened(4);
  for (size_t I = 0; I < Opened.size(); ++I)
    Threads.emplace_back([&Opened, I] { Opened[I] = opened::TableOpened.Open(); });
  for (std::thread& T : Threads) T.join();
  for (char O : Opened) EXPECT_TRUE(O);
  EXPECT_TRUE(opened::TableOpened.Error().empty());
  EXPECT_EQ(opened::cos(0.0), 1.0);
  EXPECT_EQ(opened::pow(2.0, 10.0), 1024.0);
}

TEST(OnDemandLibrary, AMissingLibraryOrFunctionFailsTheOpen) {
  EXPECT_FALSE(missing::TableMissing.Open());
  EXPECT_FALSE(missing::TableMissing.Open());  // asked again, still refused
  EXPECT_NE(missing::TableMissing.Error().find("libqw-no-such-library.so.1 cannot be loaded"), std::string::npos)
      << missing::TableMissing.Error();
  EXPECT_FALSE(partly::TablePartly.Open());
  EXPECT_NE(partly::TablePartly.Error().find("has no function qw_no_such_function"), std::string::npos)
      << partly::TablePartly.Error();
}

TEST(OnDemandLibrary, TheFirstCallOfATableOpensItsLibraryFromAnyThread) {
  // The error is empty before the first attempt as well as after a success, so it does not tell
  // whether the library is open.
  EXPECT_TRUE(TableLibM.Error().empty());
  std::vector<std::thread> Threads;
  std::vector<double> Results(8);
  // Even threads call pow and odd ones cos, so either function may be the one that opens the
  // library. Thread 4 must get 2^4 = 16, thread 5 must get cos(0) = 1.
  for (size_t I = 0; I < Results.size(); ++I)
    Threads.emplace_back([&Results, I] { Results[I] = I % 2 ? cos(0.0) : pow(2.0, double(I)); });
  for (std::thread& T : Threads) T.join();
  for (size_t I = 0; I < Results.size(); ++I) EXPECT_EQ(Results[I], I % 2 ? 1.0 : std::ldexp(1.0, int(I))) << I;
  char Text[32];
  EXPECT_EQ(snprintf(Text, sizeof Text, "%d-%s-%.1f", 7, "x", 2.5), 7);
  EXPECT_STREQ(Text, "7-x-2.5");
}

TEST(OnDemandLibrary, ACallIntoAMissingLibraryOrFunctionRaisesAnErrorThatSaysWhat) {
  struct TCase {
    // Lambdas without captures convert to this plain function pointer; the result is unused, since
    // each call must raise.
    int (*Call)();
    const char* Expected[3];
  };
  const TCase Cases[] = {
      {[] { return missing::qw_no_such_function(1); },
       {"Counting sheep cannot work here", "libqw-no-such-library.so.1 cannot be loaded", "Install the library"}},
      {[] { return int(partly::sin(0.0)); },
       {"Trigonometry cannot work here", "libm.so.6 has no function qw_no_such_function", "Install the library"}},
  };
  for (const TCase& C : Cases)
    for (int Attempt = 0; Attempt < 2; ++Attempt) {  // asked again, refused again
      try {
        C.Call();
        ADD_FAILURE() << C.Expected[0] << ": no error";
      } catch (const Exception& E) {
        for (const char* Part : C.Expected) EXPECT_NE(E.Message.find(Part), std::string::npos) << E.Message;
      }
    }
}

}  // namespace
}  // namespace qw
