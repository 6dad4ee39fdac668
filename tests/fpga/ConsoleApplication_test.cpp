#include "fpga/ConsoleApplication.h"

#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Environment.h"
#include "base/Files.h"

namespace qw {
namespace {

// Records which callback delivered each line as a "new:" or "upd:" prefix, so one list checks both
// order and kind. Finish must follow the last Feed: it hands over the unended rest, such as the
// "b" of "a\nb". Chunk must be above zero, or the loop would not advance.
std::vector<std::string> Split(std::string_view Output, size_t Chunk) {
  std::vector<std::string> Lines;
  TConsoleLineSplitter S;
  S.OnNewLine = [&](const AnsiString& L) { Lines.push_back("new:" + L); };
  S.OnLineUpdate = [&](const AnsiString& L) { Lines.push_back("upd:" + L); };
  for (size_t I = 0; I < Output.size(); I += Chunk) S.Feed(Output.substr(I, Chunk));
  S.Finish();
  return Lines;
}

TEST(ConsoleLineSplitter, CutsByteChunksIntoLinesWhereverTheChunksEnd) {
  // 600 characters make two full pieces of 257 and a rest of 86, so the cut is seen twice and the
  // remainder once.
  const std::string Long(600, 'x');
  struct Case {
    const char* Name;
    std::string Output;
    std::vector<std::string> Lines;
  };
  const Case Cases[] = {
      {"carriage return and line feed", "a\r\nb\r\n", {"new:a", "new:b", "new:"}},
      {"bare line feeds", "a\nb", {"new:a", "new:b"}},
      {"a progress count overwrites its line",
       "start\r\n10%\r20%\rdone\r\nnext\r\n",
       {"new:start", "new:10%", "upd:20%", "upd:done", "new:next", "new:"}},
      {"a long line comes in pieces of 257, each new",
       Long + "\r\n",
       {"new:" + Long.substr(0, 257), "new:" + Long.substr(257, 257), "new:" + Long.substr(514), "new:"}},
      {"a line of exactly 257 adds no empty line",
       Long.substr(0, 257) + "\nz",
       {"new:" + Long.substr(0, 257), "new:z"}},
      {"a file name line is put in front of the next",
       "File: top.ucf\r\n   cannot be read  \r\nrest\r\n",
       {"new:File: top.ucf: cannot be read", "new:rest", "new:"}},
      {"a missing file note too", "top.ngc file Not found\nERROR:1\n", {"new:top.ngc file Not found: ERROR:1", "new:"}},
  };
  // Chunks of one byte part a carriage return from its line feed, and size() + 1 passes the whole
  // output in a single Feed. The lines must be the same either way.
  for (const Case& C : Cases)
    for (size_t Chunk : {size_t(1), size_t(2), size_t(3), size_t(256), C.Output.size() + 1})
      EXPECT_EQ(Split(C.Output, Chunk), C.Lines) << C.Name << ", chunks of " << Chunk;
}

TEST(ConsoleAppWrapper, QuotesAnExecutableWithBlanksOnce) {
  struct Case {
    const char* Exe;
    const char* Params;
    const char* Line;
  };
  // The line is the executable, one blank and the parameters, so empty parameters leave a trailing
  // blank. A path that already has its quotes gets no second pair.
  const Case Cases[] = {
      {"/opt/ise/bin/ngdbuild", "-p x", "/opt/ise/bin/ngdbuild -p x"},
      {"/opt/my ise/ngdbuild", "-p x", "\"/opt/my ise/ngdbuild\" -p x"},
      {"\"/opt/my ise/ngdbuild\"", "", "\"/opt/my ise/ngdbuild\" "},
  };
  for (const Case& C : Cases) {
    TConsoleAppWrapper W(C.Exe, C.Params, {}, "", nullptr, nullptr, true, false);
    EXPECT_EQ(W.CommandLine(), C.Line);
  }
  // The leading blank must not produce an empty argument, and the quoted "a b.edf" must arrive as
  // one argument without its quotes.
  TConsoleAppWrapper W("/opt/my ise/ngdbuild", " -intstyle ise \"a b.edf\"", {}, "", nullptr, nullptr, true, false);
  EXPECT_EQ(W.CommandArguments(), (std::vector<AnsiString>{"/opt/my ise/ngdbuild", "-intstyle", "ise", "a b.edf"}));
}

TEST(ConsoleAppWrapper, RunsTheToolWithItsOwnPathAndFolderAndHandsOnItsLines) {
  TToolTree Tools;
  Tools.AddTool("tools", "mytool");
  std::filesystem::create_directories(Tools.Path("work"));
  Tools.Scenario(
      "mytool print first\n"
      "mytool stderr WARNING: second\n"
      "mytool env PATH\n"
      "mytool write made.txt\n"
      "mytool exit 3\n");
  // Both values are read before the run, because the wrapper is given another PATH and another
  // folder that must reach the child alone.
  const AnsiString HostPath = GetEnvironmentVariable("PATH");
  const AnsiString HostFolder = GetCurrentDir();
  std::vector<std::string> Lines;
  TConsoleAppWrapper W(
      "mytool", "-x \"a b\"", {{"PATH", Tools.Path("tools")}}, Tools.Path("work"),
      [&](const AnsiString& L) { Lines.push_back(L); }, nullptr, true, false);
  EXPECT_EQ(W.RunAndWait(100, false, 0), 3u);
  EXPECT_FALSE(W.Running());
  EXPECT_EQ(Lines, (std::vector<std::string>{"first", "WARNING: second", "PATH=" + Tools.Path("tools"), ""}));
  EXPECT_TRUE(Tools.Exists("work/made.txt")) << "the working folder is the child's";
  EXPECT_EQ(GetEnvironmentVariable("PATH"), HostPath) << "the host's PATH never changes";
  EXPECT_EQ(GetCurrentDir(), HostFolder) << "nor its current folder";
  ASSERT_EQ(Tools.Calls().size(), 1u);
  // The recorded call separates name, folder and arguments by tabs, so "a b" is seen to arrive as
  // a single argument.
  EXPECT_EQ(Tools.Calls()[0], "mytool\t" + Tools.Path("work") + "\t-x\ta b");
}

TEST(ConsoleAppWrapper, EndsAToolThatOutlivesItsTimeOutOrIsTerminated) {
  TToolTree Tools;
  const std::string Tool = Tools.AddTool("bin", "slow");
  Tools.Scenario("slow print begun\nslow sleep 20000\nslow print never\n");
  std::vector<std::string> Lines;
  TConsoleAppWrapper W(
      Tool, "", {}, "", [&](const AnsiString& L) { Lines.push_back(L); }, nullptr, true, false);
  // The limit of 1 runs out during the tool's long sleep, so "begun" is delivered and "never" is
  // not.
  W.RunAndWait(1, false, 0);
  EXPECT_EQ(Lines, (std::vector<std::string>{"begun", ""}));

  // A handler may end the run (a flow's Stop arrives while the lines are handed on).
  Lines.clear();
  // The handler needs the wrapper, but is itself an argument of its constructor. It therefore goes
  // through this pointer, which must be set before RunAndWait delivers the first line.
  TConsoleAppWrapper* Self = nullptr;
  TConsoleAppWrapper Stopped(
      Tool, "", {}, "",
      [&](const AnsiString& L) {
        Lines.push_back(L);
        Self->Terminate();
      },
      nullptr, true, false);
  Self = &Stopped;
  EXPECT_EQ(Stopped.RunAndWait(100, false, 0), 0u) << "the exit code Terminate gives";
  EXPECT_EQ(Lines.front(), "begun");
}

}  // namespace
}  // namespace qw
