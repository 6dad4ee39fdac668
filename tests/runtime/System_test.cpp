/*
 * Checks the system helpers: file names and times, elapsed time, started programs, waits, key
 * tests, host procedures, library unloading and message handling. Many of them touch state shared
 * by the process, such as the file mode, the desktop opener, host bindings and registered modules,
 * so the tests set it first and put it back at the end. Started programs are shell scripts or
 * touch, observed through the files they leave. Timeouts run on a manual clock, so they pass
 * without real waiting.
 */
#include "runtime/System.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <thread>

#include "base/Clock.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/Process.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "base/TextRec.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/WindowTestKit.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Numbers.h"
#include "runtime/Startup.h"

namespace qw {

namespace {

TEST(RtUtilSystem, HasExtensionLooksAtTheLastNameOnly) {
  const struct {
    const char* Name;
    bool Has;
    Integer Position;
  } Cases[] = {{"file.txt", true, 5},   {"C:\\dir.x\\file", false, 0}, {"/dir.x/file", false, 0},
               {"dir\\a.b.c", true, 8}, {"c:name", false, 0},          {"", false, 0}};
  // The position counts from 1 and names the last dot: in dir\a.b.c that is 8. Dots in a folder's
  // name do not count, and without an extension it is 0.
  for (const auto& C : Cases) {
    // Starts at a value that no row expects, so a routine that leaves it unset is noticed.
    Integer Position = -1;
    EXPECT_EQ(HasExtension(C.Name, Position), C.Has) << C.Name;
    EXPECT_EQ(Position, C.Position) << C.Name;
  }
  EXPECT_EQ(AddPathSeparator("dir"), "dir/");
  // A closing backslash is replaced, not followed by a second separator. The empty path stays
  // empty, since a lone slash would name the root.
  EXPECT_EQ(AddPathSeparator("dir\\"), "dir/");
  EXPECT_EQ(AddPathSeparator(""), "");
}

TEST(RtUtilSystem, FileTimesArePackedAsDosDateAndTime) {
  test::TTempFolder Temp;
  const std::string File = Temp.Path("a.txt");
  std::ofstream(File) << "x";
  std::tm Parts{};
  Parts.tm_year = 2020 - 1900, Parts.tm_mon = 5, Parts.tm_mday = 15, Parts.tm_hour = 10, Parts.tm_min = 20;
  Parts.tm_sec = 30;
  // Read as UTC, so the expected value does not depend on the machine's time zone.
  const time_t When = timegm(&Parts);
  const utimbuf Times{When, When};
  ASSERT_EQ(utime(File.c_str(), &Times), 0);
  // The date is in the high word, with years counted from 1980 (2020 gives 40), then month and
  // day. The low word holds hour, minute and half the seconds, so 30 becomes 15.
  const Integer Expected = Integer((40u << 9 | 6u << 5 | 15u) << 16 | (10u << 11 | 20u << 5 | 15u));
  EXPECT_EQ(GetFileTimeAndConvert(File, eFTT_Modified, eTZC_UTC), Expected);
  EXPECT_EQ(GetFileTimeAndConvert(File, eFTT_Accessed, eTZC_UTC), Expected);
  // The creation time cannot be set here, so the test asks only that it is not the failure value.
  EXPECT_NE(GetFileTimeAndConvert(File, eFTT_Created, eTZC_LOCAL), -1);
  EXPECT_EQ(GetFileTimeAndConvert(Temp.Path(), eFTT_Modified, eTZC_UTC), -1) << "a folder";
  EXPECT_EQ(GetFileTimeAndConvert(Temp.Path("none"), eFTT_Modified, eTZC_UTC), -1) << "a missing file";
  Integer Attributes = -1;
  EXPECT_EQ(GetFileMode(File, Attributes), 0);
  EXPECT_EQ(GetFileMode(Temp.Path("none"), Attributes), 1);
  EXPECT_EQ(Attributes, 0);
}

TEST(RtUtilSystem, ElapsedTimes) {
  TTime Elapsed;
  // A stop earlier than the start is taken as past midnight: from 23:00 to 1:00 is 2 hours.
  GetElapsedTime({23, 0, 0, 0}, {1, 0, 0, 0}, Elapsed);
  EXPECT_EQ(Elapsed.Hours, 2);
  EXPECT_EQ(TimeString_Elapsed({1, 2, 3, 0}), "01:02:03");
  EXPECT_EQ(TimeString_Elapsed({123, 4, 5, 0}), "123:04:05");
  // 1500 milliseconds carry one second, which fills the minute and then the hour. That makes
  // 26:00:00, shown as 2 in the morning.
  EXPECT_EQ(TimeString({25, 59, 59, 1500}), "2:00:00 AM") << "carried, hours modulo 24";
  EXPECT_EQ(DateString({2024, 2, 29}), "2/29/2024");
  EXPECT_THROW(DateString({2023, 2, 29}), EConvertError);

  // Days are counted on the calendar: leap days, month ends and years.
  const struct {
    TDate From, To;
    TTime Start, Stop;
    Word Hours, Minutes;
  } Cases[] = {
      {{2024, 2, 28}, {2024, 3, 1}, {23, 0, 0, 0}, {1, 30, 0, 0}, 26, 30},
      {{2023, 2, 28}, {2023, 3, 1}, {23, 0, 0, 0}, {1, 30, 0, 0}, 2, 30},
      {{2023, 12, 31}, {2024, 1, 1}, {12, 0, 0, 0}, {12, 0, 0, 0}, 24, 0},
      {{2022, 6, 1}, {2024, 6, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 731 * 24 % 65536, 0},
      {{2024, 5, 2}, {2024, 5, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
  };
  // From 28 February 23:00 to 1 March 1:30 takes 26:30 in 2024 but 2:30 in 2023, which has no
  // 29th. The two years from June 2022 hold 731 days. An end date before the start date gives
  // zero.
  for (const auto& C : Cases) {
    GetElapsedTimeDate(C.Start, C.Stop, Elapsed, C.From, C.To);
    EXPECT_EQ(Elapsed.Hours, C.Hours) << C.From.Year << "-" << C.From.Month << "-" << C.From.Day;
    EXPECT_EQ(Elapsed.Minutes, C.Minutes);
  }
}

TEST(RtUtilSystem, StampedFileNamesHoldNoSeparators) {
  const AnsiString Name = MakeDateAndTimeStampedFileName("report.txt");
  // The stamp goes between name and extension and changes with the clock, so only its surroundings
  // and the forbidden characters are checked.
  EXPECT_EQ(Name.substr(0, 7), "report ");
  EXPECT_EQ(Name.substr(Name.size() - 4), ".txt");
  EXPECT_EQ(Name.find_first_of(":/\\*?<>|", 0), AnsiString::npos) << Name;
}

TEST(RtUtilSystem, ShiftStatesAndFileModes) {
  EXPECT_EQ(GetAltCtrlShift(false, true, false), TShiftState{ssCtrl});
  EXPECT_EQ(GetAltCtrlShift(true, false, true), (TShiftState{ssShift, ssAlt}));

  RuntimeFileMode() = 2;
  // Leaves an error pending from an earlier operation; setting the mode must clear it, or the next
  // result check would report it.
  SetInOutRes(5);
  SetFileModeForReading();
  EXPECT_EQ(RuntimeFileMode(), 0);
  EXPECT_EQ(ClearIOResult(), 0) << "the result was cleared";
  SetFileModeForWriting();
  EXPECT_EQ(RuntimeFileMode(), 1);
  ResetFileMode();
  // Writing saved the 0 that reading had set, over the 2 saved before it. One reset therefore goes
  // back to 0.
  EXPECT_EQ(RuntimeFileMode(), 0) << "only the latest mode is kept";
  RuntimeFileMode() = 2;
}

TEST(RtUtilSystem, ExistInEnvVarSearchesTheListedFolders) {
  test::TTempFolder Temp;
  ForceDirectories(Temp.Path("b"));
  std::ofstream(Temp.Path("b/tool.cfg")) << "x";
  // The first folder in the list does not exist and must be passed over.
  test::TEnvScope Var("QW_TEST_SEARCH", (Temp.Path("a") + ";" + Temp.Path("b")).c_str());
  // Name goes in and comes out: a hit replaces it with the full path, a miss leaves it alone.
  AnsiString Name = "tool.cfg";
  EXPECT_TRUE(ExistInEnvVar(Name, "QW_TEST_SEARCH"));
  EXPECT_EQ(Name, Temp.Path("b/tool.cfg"));
  Name = "none.cfg";
  EXPECT_FALSE(ExistInEnvVar(Name, "QW_TEST_SEARCH"));
  EXPECT_EQ(Name, "none.cfg");
}

// Started programs run alongside the test, so this looks every 10 ms for up to about 5 seconds. A
// file that exists may still be waiting for its content.
bool WaitForFile(const std::string& Name) {
  for (int I = 0; I < 500 && !FileExists(Name); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return FileExists(Name);
}

TEST(RtUtilSystem, CommandsRunWithoutACommandProcessor) {
  test::TTempFolder Temp;
  // Shell syntax stays part of the name, and the command is not cut at 255 characters.
  const std::string Odd = Temp.Path("a b; echo $(id) `x` & c.txt");
  // The double quotes keep the name together as one argument. A shell would split it at ; and run
  // the parts in $( ) and backquotes, and a file with exactly this name would not appear.
  ASSERT_TRUE(RunSystemCommand("touch \"" + Odd + "\""));
  EXPECT_TRUE(WaitForFile(Odd));
  const std::string Long = Temp.Path(std::string(240, 'n') + ".txt");
  ASSERT_GT(Long.size() + 8, 255u);
  ASSERT_TRUE(RunSystemCommand("touch " + Long));
  EXPECT_TRUE(WaitForFile(Long));
  EXPECT_FALSE(RunSystemCommand(Temp.Path("no-such-program")));

  // The text editor gets the file name as one argument.
  const std::string Script = Temp.Path("editor.sh"), Log = Temp.Path("editor.log");
  // Logs the number of arguments and the first one, so "1|" before the full name proves that
  // blanks and quotes did not split it.
  std::ofstream(Script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << Log << "'\n";
  chmod(Script.c_str(), 0755);
  SetDesktopOpener(Script);
  const std::string Doc = Temp.Path("my \"notes\" file.txt");
  std::ofstream(Doc) << "x";
  EXPECT_TRUE(LowLevelRunTextEditorWithFile(Doc));
  ASSERT_TRUE(WaitForFile(Log));
  // The shell creates the log before printf writes to it, so the line gets a moment to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream In(Log);
  std::string Line;
  std::getline(In, Line);
  EXPECT_EQ(Line, "1|" + Doc);
  SetDesktopOpener("");
}

TEST(RtUtilSystem, WaitsSurviveTheTickCountersWrap) {
  TManualClockScope Clock;
  // Puts the clock 5 ms before the 32-bit millisecond count starts over, so the wait of 10 ms has
  // to cross zero.
  Clock->AdvanceNs((Int64(1) << 32) * 1000000 - 5 * 1000000);
  const DWORD Start = GetMilliSecondTime();
  ASSERT_EQ(Start, DWORD(-5));
  std::atomic<bool> Done{false};
  // Time stands still on a manual clock, so a second thread must move it while the wait below is
  // running.
  std::thread Ticker([&] {
    while (!Done) {
      Clock->Advance(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const DWORD End = WaitMilliSecondDelay(10);
  Done = true;
  Ticker.join();
  // Unsigned subtraction holds across the wrap: from 2^32 - 5 to 5 is 10.
  EXPECT_GE(DWORD(End - Start), 10u) << "the wait ended at " << End;
}

TEST(RtUtilSystem, DiskTextsTakeSizesAbove2GB) {
  EXPECT_EQ(ConvertDiskSizeToString(Int64(5) << 30), "5.00 GB");
  EXPECT_EQ(ConvertDiskSizeToString(Int64(3000) << 30), "3000.00 GB");
  EXPECT_GE(GetDiskFree(0), 0);
  EXPECT_EQ(GetDiskFree(3), -1) << "there are no drive letters";
}


TEST(RtUtilSystem, PluralsAndKeys) {
  const struct {
    const char* Word;
    const char* Plural;
  } Plurals[] = {{"CITY", "CITIES"}, {"Match", "Matches"}, {"key", "keies"},
                 {"BUS", "BUSS"},    {"box", "boxs"},      {"DOG", "DOGS"},
                 {"", ""},           {"PATH", "PATHES"},   {"x1", "x1S"}};
  // A final y becomes ies even after a vowel, a final h takes es, and other endings take a plain
  // s. The ending follows the case of the last character, and after a digit it is a capital S.
  for (const auto& P : Plurals) EXPECT_EQ(GetPluralString(P.Word), P.Plural) << P.Word;

  EXPECT_TRUE(IsControlKey('a', 'A', {ssCtrl}));
  EXPECT_FALSE(IsControlKey('a', 'A', {}));
  EXPECT_FALSE(IsControlKey('a', 'A', {ssShift}));
  EXPECT_TRUE(IsShiftKey('Q', 'Q', {ssShift, ssCtrl}));
  // Cut down to one byte this code would equal 'A', so it must be compared at full width.
  EXPECT_FALSE(IsControlKey('a', 'A' + 256, {ssCtrl})) << "a key code beyond the characters";
  for (Word Key : {8, 9, 13, 27, 32, 36, 40, 45, 46, 113}) EXPECT_TRUE(IsTreeListHotKey(Key)) << Key;
  // Several of these sit right beside accepted keys: 31 and 41 around 32 to 40, 44 and 47 around
  // 45 and 46, and 112 below 113.
  for (Word Key : {0, 31, 41, 44, 47, 65, 112}) EXPECT_FALSE(IsTreeListHotKey(Key)) << Key;
}

// At namespace scope because the host procedures below are plain function pointers and cannot
// capture. A 0 records the end of a cursor.
std::vector<Integer> Cursors;

TEST(RtUtilSystem, BusyCursorsGoToTheHost) {
  Cursors.clear();
  BeginHourGlass(-11);
  EXPECT_TRUE(Cursors.empty()) << "nothing without the host's procedures";
  // The unary plus turns the lambda into a function pointer, the only form of it that can be cast
  // to void*.
  RegisterProgramSymbol("ClientAPI_BeginCursor", reinterpret_cast<void*>(+[](SmallInt C) { Cursors.push_back(C); }));
  RegisterProgramSymbol("ClientAPI_EndCursor", reinterpret_cast<void*>(+[] { Cursors.push_back(0); }));
  // Called after the procedures are registered, as they must be in place when the runtime starts.
  Initialize_Rt_Util();
  BeginHourGlass(-11);
  EndHourGlass();
  EXPECT_EQ(Cursors, (std::vector<Integer>{-11, 0}));
  Finalize_Rt_Util();
  UnregisterProgramSymbol("ClientAPI_BeginCursor");
  UnregisterProgramSymbol("ClientAPI_EndCursor");
  BeginHourGlass(-11);
  EXPECT_EQ(Cursors.size(), 2u);
}

TEST(RtUtilSystem, TestModeIsAKeyOfTheMachine) {
  test::TTempFolder Temp;
  SetMachineSettingsFolder(Temp.Path());
  EXPECT_FALSE(InTestMode());
  // The section holds no values: the key's mere existence turns test mode on.
  std::ofstream(Temp.Path("HKEY_LOCAL_MACHINE.settings")) << "[Software\\Verdane\\TestMode]\n";
  EXPECT_TRUE(InTestMode());
  SetMachineSettingsFolder("");
}

std::vector<AnsiString> ShutdownMessages;

// Knows a single procedure, which records each message; other names get null, as from a host that
// lacks them.
void* HostWithMessages(const char* Name) {
  static void (*Add)(const AnsiChar*) = [](const AnsiChar* S) { ShutdownMessages.push_back(S); };
  return std::string_view(Name) == "ClientAPI_AddShutdownMessage" ? reinterpret_cast<void*>(Add) : nullptr;
}

TEST(RtUtilSystem, UnloadDllFreesOnlyWhatTheModuleLoaded) {
  ClientProcs::BindClientApiProcedures(&HostWithMessages);
  ShutdownMessages.clear();
  RegisterInProcessModule("vendor.so", {});
  HMODULE Foreign = LoadLibrary("vendor.so");
  ASSERT_NE(Foreign, nullptr);
  // This load came from LoadLibrary, not LoadModuleLibrary, so it is not the runtime's to free.
  UnloadDll("vendor.so");
  EXPECT_TRUE(ShutdownMessages.empty()) << "loaded by someone else";
  EXPECT_NE(GetModuleHandle("vendor.so"), nullptr);

  ASSERT_NE(LoadModuleLibrary("vendor.so"), nullptr);
  // Names match whatever their case, and the message repeats the caller's spelling. The second
  // call finds nothing left to free, so the foreign load survives it.
  UnloadDll("VENDOR.SO");
  UnloadDll("vendor.so");
  ASSERT_EQ(ShutdownMessages.size(), 1u) << "freed once";
  EXPECT_EQ(ShutdownMessages[0], "Unloaded VENDOR.SO");
  EXPECT_NE(GetModuleHandle("vendor.so"), nullptr) << "the other load still holds it";
  // The test gives back its own load before the module is taken off the register.
  FreeLibrary(Foreign);
  UnregisterInProcessModule("vendor.so");
  UnloadDll("never.so");
  EXPECT_EQ(ShutdownMessages.size(), 1u);
  ClientProcs::BindClientApiProcedures(nullptr);
}

TEST(RtUtilSystem, TheSettingsEditorIsNotLeftRunning) {
  test::TTempFolder Temp;
  EXPECT_FALSE(RunRegEditIn(Temp.Path(), "/s x.reg")) << "no editor";
  ForceDirectories(Temp.Path("System32"));
  const std::string Editor = Temp.Path("System32/regedit.exe"), Log = Temp.Path("args.log");
  std::ofstream(Editor) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << Log << "'\n";
  chmod(Editor.c_str(), 0755);
  // The script ends each argument with a bar, so the expected log shows that the quotes group the
  // file name and are then removed. The log can be read at once because the call waits for the
  // editor to finish.
  EXPECT_TRUE(RunRegEditIn(Temp.Path(), "/s \"my file.reg\""));
  std::ifstream In(Log);
  std::string Args;
  std::getline(In, Args);
  EXPECT_EQ(Args, "/s|my file.reg|");

  const std::string Pid = Temp.Path("pid");
  // exec keeps the process number, so the number written is that of the long sleep. Rewriting the
  // file keeps its execute permission.
  std::ofstream(Editor) << "#!/bin/sh\necho $$ > '" << Pid << "'\nexec sleep 60\n";
  // Starts as true, so the false expected below can only come from the call.
  std::atomic<bool> Result{true};
  {
    TManualClockScope Clock;
    std::thread Run([&] { Result = RunRegEditIn(Temp.Path(), ""); });
    // The clock may move only once the call is waiting on it; moved earlier, the 5 seconds would
    // pass before the wait began and it would never end.
    ASSERT_TRUE(Clock->WaitForWaiters(1));
    EXPECT_TRUE(WaitForFile(Pid)) << "the editor runs";
    // The script creates the file before its number is written, and the editor is about to be
    // ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Clock->Advance(5000);
    Run.join();
  }
  EXPECT_FALSE(Result) << "the editor outlasted the wait";
  std::ifstream PidIn(Pid);
  int Id = 0;
  PidIn >> Id;
  ASSERT_GT(Id, 0);
  bool Gone = false;
  for (int I = 0; I < 200 && !Gone; ++I) {
    std::ifstream Stat("/proc/" + std::to_string(Id) + "/stat");
    std::string Line;
    // An ended process either has no entry any more or is a zombie waiting to be collected, shown
    // by Z after the name in parentheses.
    Gone = !std::getline(Stat, Line) || Line.find(") Z") != std::string::npos;
    if (!Gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(Gone) << "the editor was ended";
}

class MessagePumpTest : public test::WindowTest {};

TEST_F(MessagePumpTest, PaintAndAbortMessages) {
  EXPECT_FALSE(ProcessUserAbortMessages()) << "nothing waiting";
  test::WatchMessages({WM_PAINT, WM_KEYDOWN, WM_CHAR});
  HWND W = Top("Pump");
  test::PumpMessages();
  // Drops what creating and first showing the window logged, so only the messages below are
  // compared.
  test::MessageLog().clear();
  InvalidateRect(W, nullptr, false);
  PostMessage(W, WM_KEYDOWN, 'A', 0);
  ProcessPaintMessages();
  EXPECT_EQ(test::MessageLog(), std::vector<std::string>{"Pump:PAINT"}) << "the key waits";
  PostMessage(W, WM_KEYDOWN, VK_ESCAPE, 0);
  // The waiting 'A' is handled first and the search goes on to the Escape behind it, which makes
  // the answer true. Both keys still reach the window.
  EXPECT_TRUE(ProcessUserAbortMessages());
  EXPECT_EQ(test::MessageLog(), (std::vector<std::string>{"Pump:PAINT", "Pump:KEYDOWN", "Pump:KEYDOWN"}));

  PostMessage(W, WM_KEYDOWN, 'B', 0);
  PostQuitMessage(3);
  EXPECT_FALSE(ProcessUserAbortMessages());
  MSG Msg{};
  // Taking the quit message out also checks its exit code and keeps it from ending a later test's
  // loop.
  ASSERT_TRUE(PeekMessage(&Msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(Msg.message, UINT(WM_QUIT)) << "the quit message is kept for the loop";
  EXPECT_EQ(Msg.wParam, 3u);
}

TEST_F(MessagePumpTest, KeysDuringADragMoveTheCursor) {
  test::WatchMessages({WM_MOUSEMOVE});
  HWND W = Top("Drag");
  test::PumpMessages();
  test::MessageLog().clear();
  DDB_DragNDropUpdateCursor({WM_KEYDOWN, VK_CONTROL, 0, 0});
  test::PumpMessages();
  EXPECT_TRUE(test::MessageLog().empty()) << "no capture";
  // The cursor is refreshed through a mouse move sent to the window that has the capture, so from
  // here on there is a receiver.
  SetCapture(W);
  DDB_DragNDropUpdateCursor({WM_CHAR, 'a', 0, 0});
  DDB_DragNDropUpdateCursor({WM_KEYUP, VK_CONTROL, 0, 0});
  test::PumpMessages();
  // The log shows a single mouse move for the two calls above, a character and a released Ctrl
  // key.
  EXPECT_EQ(test::MessageLog(), std::vector<std::string>{"Drag:MOUSEMOVE"});
  ReleaseCapture();
}

}  // namespace

}  // namespace qw
