/*
 * Starts real child processes and checks what they receive, what they return and how they end.
 * Many of them run the helper ChildProgram(), whose first argument selects its behaviour.
 * RunProcess goes from start to end in one call, while TProcess gives access to the steps between,
 * such as writing input or terminating. ShellExecute and WinExec return no process object, so
 * their children record their arguments in a file that WaitForFile polls for. The 20000 ms limits
 * only keep a failing test from hanging; the time-out itself is tested on a manual clock.
 */
#include "base/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/TestSupport.h"
#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/Files.h"

namespace qw {
namespace {

using test::ChildProgram;
using test::TTempFolder;
using V = std::vector<AnsiString>;

// A NUL ends each item, so an empty argument still counts: "a", NUL, NUL gives "a" and "". Text
// after the last NUL is dropped.
V SplitNul(const std::string& S) {
  V Out;
  size_t Start = 0;
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I] == '\0') {
      Out.push_back(S.substr(Start, I - Start));
      Start = I + 1;
    }
  return Out;
}

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Waits (at most about 20 s of real time) until a detached child has written File; the child
// writes it whole with a rename.
std::string WaitForFile(const std::string& File) {
  for (int I = 0; I < 20000 && !FileExists(File); ++I) usleep(1000);
  // If the file never appears, this reads as empty text and the caller's comparison fails.
  return ReadText(File);
}

TEST(Process, HostileArgumentsArriveUnchanged) {
  TTempFolder T;
  const V Args = {"with blank",
                  "\"quoted\" and \\\"escaped\\\"",
                  "semi;colon",
                  "pipe|here",
                  "$(touch " + T.Path("pwned") + ")",
                  "`touch " + T.Path("pwned") + "`",
                  "line\nbreak",
                  "",
                  "back\\slash\\",
                  "'single'",
                  "*",
                  "&& exit 3",
                  ">redirect",
                  "tab\there",
                  "\xC3\xA4\xE2\x82\xAC"};
  TProcessStartInfo Info;
  Info.Arguments = {ChildProgram(), "args"};
  Info.Arguments.insert(Info.Arguments.end(), Args.begin(), Args.end());
  // A shell that acted on ">redirect" would create the file here, where the check at the end looks
  // for it.
  Info.WorkingFolder = T.Path();
  const TProcessResult R = RunProcess(Info, 20000);
  ASSERT_FALSE(R.TimedOut);
  EXPECT_EQ(R.ExitCode, 0);
  // Arguments cannot contain NUL, so it separates them without doubt even when they hold blanks or
  // line breaks.
  EXPECT_EQ(SplitNul(R.Output), Args);
  EXPECT_FALSE(FileExists(T.Path("pwned")));
  EXPECT_FALSE(FileExists(T.Path("redirect")));
}

TEST(Process, ExitCodeOutputsFolderAndEnvironment) {
  TTempFolder T;
  TProcessStartInfo Info;
  Info.Arguments = {ChildProgram(), "exit", "7"};
  TProcessResult R = RunProcess(Info, 20000);
  EXPECT_EQ(R.ExitCode, 7);
  EXPECT_EQ(R.Output, "to out\n");
  EXPECT_EQ(R.ErrorOutput, "to err\n");

  Info.Arguments = {ChildProgram(), "pwd"};
  Info.WorkingFolder = T.Path();
  EXPECT_EQ(RunProcess(Info, 20000).Output, T.Path());

  Info.Arguments = {ChildProgram(), "env", "QW_PROCESS_TEST"};
  // These variables are added to the inherited ones and do not replace the whole environment.
  Info.Environment = {{"QW_PROCESS_TEST", "a value; with $(things)"}};
  EXPECT_EQ(RunProcess(Info, 20000).Output, "a value; with $(things)");
  Info.Arguments = {ChildProgram(), "env", "HOME"};  // the rest of our environment goes along
  EXPECT_EQ(RunProcess(Info, 20000).Output, getenv("HOME") ? getenv("HOME") : "<unset>");

  // Clears the folder and the environment of the runs above.
  Info = {};
  Info.Arguments = {ChildProgram(), "cat"};
  Info.RedirectInput = true;
  Info.CaptureOutput = true;
  TProcess Cat(Info);
  EXPECT_TRUE(Cat.WriteInput("line one\n"));
  // The echo must arrive while the child still runs; only after that does the second line go in.
  EXPECT_TRUE(Cat.WaitForOutput("line one\n", 20000));
  EXPECT_TRUE(Cat.WriteInput("line two\n"));
  // The child copies until its input ends, so without this the wait below would run into its
  // limit.
  Cat.CloseInput();
  ASSERT_TRUE(Cat.WaitFor(20000));
  EXPECT_EQ(Cat.Output(), "line one\nline two\n");
  // Writing after the input is closed answers false and does not raise.
  EXPECT_FALSE(Cat.WriteInput("late"));

  // Hidden: no terminal and nothing to read, so "cat" ends at once.
  Info = {};
  Info.Arguments = {ChildProgram(), "cat"};
  Info.Hidden = true;
  const TProcessResult Hidden = RunProcess(Info, 20000);
  EXPECT_FALSE(Hidden.TimedOut);
  EXPECT_EQ(Hidden.Output, "");

  Info.Arguments = {T.Path("no-such-program")};
  // A failed start is raised by the constructor, both for a path and for a name that is searched
  // for.
  EXPECT_THROW(TProcess{Info}, EOSError);
  Info.Arguments = {"qw-no-such-program-on-path"};
  EXPECT_THROW(TProcess{Info}, EOSError);
}

bool ProcessGone(int Pid) {
  // A zombie counts as gone: the process no longer runs, whoever reaps it.
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string Line;
  if (!std::getline(Stat, Line)) return true;
  // The line reads "pid (name) state", and the name may itself contain brackets, so the last one
  // is taken. In "12 (a) b) Z" it is at index 8 and the state at 10.
  const size_t Close = Line.rfind(')');
  return Close != std::string::npos && Close + 2 < Line.size() && Line[Close + 2] == 'Z';
}

TEST(Process, TimeOutEndsASleepingChild) {
  TManualClockScope Manual;
  TProcessStartInfo Info;
  Info.Arguments = {ChildProgram(), "sleep", "60"};
  TProcessResult R;
  // RunProcess blocks until the child ends or time runs out, so it needs a thread while this one
  // moves the clock.
  std::thread Runner([&] { R = RunProcess(Info, 5000); });
  // The clock may only move once the runner waits on it; an earlier advance would not count
  // towards its 5000 ms.
  ASSERT_TRUE(Manual->WaitForWaiters(1));
  Manual->Advance(4999);
  // At 4999 ms the runner must still be waiting. The last millisecond reaches the limit and ends
  // the child.
  ASSERT_TRUE(Manual->WaitForWaiters(1));
  Manual->Advance(1);
  Runner.join();
  EXPECT_TRUE(R.TimedOut);
  EXPECT_EQ(R.ExitCode, 1);
}

TEST(Process, TerminateEndsTheWholeGroup) {
  TProcessStartInfo Info;
  Info.Arguments = {ChildProgram(), "spawn-sleep", "60"};
  Info.CaptureOutput = true;
  TProcess P(Info);
  // The child prints the process id of its own child; waiting for the line break makes sure the
  // number is complete.
  ASSERT_TRUE(P.WaitForOutput("\n", 20000));
  const int Grandchild = std::atoi(P.Output().c_str());
  ASSERT_GT(Grandchild, 0) << P.Output();
  EXPECT_FALSE(ProcessGone(Grandchild));
  P.Terminate(9);
  ASSERT_TRUE(P.WaitFor(20000));
  EXPECT_EQ(P.ExitCode(), 9);
  bool Gone = false;
  // The grandchild is not a child of this process and cannot be waited for, so its state is
  // polled.
  for (int I = 0; I < 20000 && !(Gone = ProcessGone(Grandchild)); ++I) usleep(1000);
  EXPECT_TRUE(Gone);
}

TEST(Process, StateWhileRunningAndAfterASignal) {
  TProcessStartInfo Info;
  Info.Arguments = {ChildProgram(), "sleep", "60"};
  TProcess P(Info);
  EXPECT_TRUE(P.Running());
  // While the process runs, ExitCode() gives this marker and does not wait.
  EXPECT_EQ(P.ExitCode(), STILL_ACTIVE);
  EXPECT_FALSE(P.WaitFor(0));
  kill(P.ProcessId(), SIGTERM);
  ASSERT_TRUE(P.WaitFor(20000));
  EXPECT_FALSE(P.Running());
  // An end by signal is reported as 128 plus its number, so SIGTERM (15) gives 143.
  EXPECT_EQ(P.ExitCode(), 128 + SIGTERM);
  P.Terminate(5);  // after the end: the exit code stays
  EXPECT_EQ(P.ExitCode(), 128 + SIGTERM);
}

TEST(Process, EndedProcessesAreReapedOnceTheirObjectGoes) {
  TProcessStartInfo Info;
  Info.Arguments = {ChildProgram(), "exit", "0"};
  Info.CaptureOutput = true;
  std::vector<int> Pids;
  for (int I = 0; I < 3; ++I) {
    // Destroyed at the end of each pass, after its process has ended.
    TProcess P(Info);
    ASSERT_TRUE(P.WaitFor(20000));
    Pids.push_back(P.ProcessId());
  }
  {
    TProcess StillRunning([&] {
      TProcessStartInfo Sleeper;
      Sleeper.Arguments = {ChildProgram(), "sleep", "60"};
      return Sleeper;
    }());
    Pids.push_back(StillRunning.ProcessId());
    StillRunning.Terminate();  // ends after its object is gone: the pump reaps it
  }
  for (int Pid : Pids) {
    bool Reaped = false;
    // A zombie keeps its folder in /proc until it is reaped, so this test is stricter than
    // ProcessGone, which accepts zombies.
    for (int I = 0; I < 20000 && !(Reaped = access(("/proc/" + std::to_string(Pid)).c_str(), F_OK) != 0); ++I)
      usleep(1000);
    EXPECT_TRUE(Reaped) << Pid;
  }
}

struct TSplitCase {
  const char* Line;
  V Args;
};

TEST(Process, CommandLinesSplitTheSystemWay) {
  const TSplitCase Cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a\t b  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\tool.exe\" -x", {"C:\\Program Files\\tool.exe", "-x"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\\\\b", {"prog", "a\\\\b"}},        // backslashes without a quote stay
      {"prog a\\\"b", {"prog", "a\"b"}},          // \" is a quote
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},  // \\" is a backslash and a quote that groups
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},      // "" inside quotes
      {"prog \"\"", {"prog", ""}},                // an empty argument
      {"prog ab\"c d\"e", {"prog", "abc de"}},    // quotes inside an argument
      {"", {}},
  };
  for (const TSplitCase& C : Cases) EXPECT_EQ(SplitCommandLine(C.Line), C.Args) << C.Line;
}

TEST(Process, ShellExecuteAndWinExecPassArgumentsAsAList) {
  TTempFolder T;
  // A stand-in for the desktop's opener that records what it was given.
  const std::string Opener = T.Path("opener");
  // "$@" hands every argument on as it came, without splitting it again. The temporary stream
  // closes the file at the end of this statement, before the script is run.
  std::ofstream(Opener) << "#!/bin/sh\nexec '" << ChildProgram() << "' record '" << T.Path("opened") << "' \"$@\"\n";
  chmod(Opener.c_str(), 0755);
  SetDesktopOpener(Opener);

  // The name starts like an option and contains shell commands. It must reach the opener as one
  // argument, made absolute with the folder that is passed along.
  const std::string Doc = "-doc; rm -rf x $(touch pwned).txt";
  std::ofstream(T.Path(Doc)) << "";
  // Results above 32 mean that something was started; smaller ones are error codes, such as 2 for
  // a missing file below.
  EXPECT_GT(ShellExecute("open", Doc, "", T.Path(), 1), 32);
  EXPECT_EQ(SplitNul(WaitForFile(T.Path("opened"))), V{T.Path(Doc)});
  // Otherwise the next WaitForFile would return at once with the old record.
  DeleteFile(T.Path("opened"));

  const std::string Url = "https://example.com/?q=a&b=$(id)|c";
  EXPECT_GT(ShellExecute("", Url, "", "", 1), 32);
  EXPECT_EQ(SplitNul(WaitForFile(T.Path("opened"))), V{Url});
  EXPECT_FALSE(FileExists(T.Path("pwned")));

  EXPECT_EQ(ShellExecute("open", T.Path("missing.txt"), "", "", 1), 2);
  EXPECT_EQ(ShellExecute("print", T.Path(Doc), "", "", 1), 31);

  // An executable runs directly with its parameters split as a command line.
  EXPECT_GT(ShellExecute("open", ChildProgram(), "record \"" + T.Path("ran") + "\" \"a b\" c;d", T.Path(), 1), 32);
  EXPECT_EQ(SplitNul(WaitForFile(T.Path("ran"))), (V{"a b", "c;d"}));

  EXPECT_GT(WinExec("\"" + ChildProgram() + "\" record " + T.Path("exec") + " \"x y\" $(z)", 0), 31u);
  EXPECT_EQ(SplitNul(WaitForFile(T.Path("exec"))), (V{"x y", "$(z)"}));
  EXPECT_EQ(WinExec("qw-no-such-program-on-path", 1), 2u);
  // The opener is set for the whole process, so it must not stay in force for later tests.
  SetDesktopOpener("");
}

}  // namespace
}  // namespace qw
