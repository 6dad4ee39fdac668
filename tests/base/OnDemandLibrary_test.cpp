#include "base/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qw {
namespace {

TEST(OnDemandLibrary, FunctionsAnswerOnceTheLibraryIsOpenFromAnyThread) {
  static TOnDemandLibrary LibM("libm.so.6");
  static TOnDemandFunction<double(double)> Cos{LibM, "cos"};
  static TOnDemandFunction<double(double, double)> Pow{LibM, "pow"};
  static TOnDemandLibrary LibC("libc.so.6");
  static TOnDemandFunction<int(char*, size_t, const char*, ...)> Format{LibC, "snprintf"};
  std::vector<std::thread> Threads;
  std::vector<char> Opened(4);
  for (size_t I = 0; I < Opened.size(); ++I) Threads.emplace_back([&Opened, I] { Opened[I] = LibM.Open(); });
  for (std::thread& T : Threads) T.join();
  for (char O : Opened) EXPECT_TRUE(O);
  EXPECT_EQ(Cos(0.0), 1.0);
  EXPECT_EQ(Pow(2.0, 10.0), 1024.0);
  EXPECT_TRUE(LibM.Error().empty());
  // A variable argument list passes each argument as its own type.
  ASSERT_TRUE(LibC.Open());
  char Text[32];
  EXPECT_EQ(Format(Text, sizeof Text, "%d-%s-%.1f", 7, "x", 2.5), 7);
  EXPECT_STREQ(Text, "7-x-2.5");
}

TEST(OnDemandLibrary, AMissingLibraryOrFunctionFailsTheOpen) {
  static TOnDemandLibrary Missing("libqw-no-such-library.so.1");
  static TOnDemandFunction<int()> Anything{Missing, "anything"};
  EXPECT_FALSE(Missing.Open());
  EXPECT_FALSE(Missing.Open());  // asked again, still refused
  EXPECT_NE(Missing.Error().find("libqw-no-such-library.so.1 cannot be loaded"), std::string::npos) << Missing.Error();

  static TOnDemandLibrary LibM("libm.so.6");
  static TOnDemandFunction<double(double)> Cos{LibM, "cos"};
  static TOnDemandFunction<double(double)> NoSuch{LibM, "qw_no_such_function"};
  EXPECT_FALSE(LibM.Open());
  EXPECT_NE(LibM.Error().find("has no function qw_no_such_function"), std::string::npos) << LibM.Error();
}

}  // namespace
}  // namespace qw
