// The host's messages panel: messages the module adds as parameter strings show their values as
// the module meant them.
#include <gtest/gtest.h>

#include "Host.h"
#include "HostWorkspace.h"
#include "runtime/Param.h"

namespace qwhost {
namespace {

using namespace qw;

TEST(HostMessages, ParametricMessagesShowATextAsTheToolWroteIt) {
  TMessages Messages;
  THostMessagesManager Manager(Messages);
  // A tool's line holds the separators of parameter strings; the module encodes its values.
  const char* const Lines[] = {"WARNING:Xst:737 - Found 1-bit latch for signal <a|b>.", "x = y", "plain"};
  for (const char* Line : Lines) {
    AnsiString Params = "Class=" + EncodeParameterString("Flow Info") + "|Text=" + EncodeParameterString(Line) +
                        "|Source=Map|ImageIndex=71";
    AnsiString CallBack;
    ASSERT_EQ(Manager.AddMessageParametric(Params.data(), CallBack.data()), S_OK);
    EXPECT_EQ(Messages.Lines().back(), "[Flow Info] " + std::string(Line));
  }
}

}  // namespace
}  // namespace qwhost
