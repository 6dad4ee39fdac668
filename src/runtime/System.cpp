/*
 * Wraps the operating system, the host program and the user interface library in free functions,
 * many of them short calls that turn a platform answer into a plain value. Many routines that take
 * a file name pass it through GetUnixFileName first and work on the result. Some state outlives a
 * call: the file mode with one saved predecessor, the host's cursor procedures, and the list of
 * libraries that LoadModuleLibrary fills and UnloadDll empties. The hourglass calls do nothing
 * until Initialize_Rt_Util has fetched the cursor procedures, and Finalize_Rt_Util drops them
 * again. The elapsed-time routines turn records into seconds, subtract, and turn the difference
 * back into a record.
 */
#include "runtime/System.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Registry.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "base/TextRec.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "host-contract/ClientProcs.h"
#include "runtime/FileUtil.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"
#include "runtime/Preferences.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Text.h"
#include "runtime/Startup.h"
#include "ui/Forms.h"

namespace qw {

// ---- The host and the module ------------------------------------------------------------------

AnsiString GetServerFileName() { return CurrentModuleName(); }
AnsiString GetServerName() { return ChangeFileExt(ExtractFileName(GetServerFileName()), ""); }

// ---- Files and folders ------------------------------------------------------------------------

namespace {

// Accepts both kinds of slash because HasExtension scans the name as given, without passing it
// through GetUnixFileName.
bool IsSeparator(AnsiChar C) { return C == '/' || C == '\\'; }

/// The DOS date and time of a moment, in UTC or in local time; -1 when it cannot be packed.
Integer PackFileTime(time_t Seconds, TTimeZoneConversion Zone) {
  std::tm Parts{};
  // Both conversions answer null when the year does not fit std::tm, and Parts then holds nothing
  // worth packing.
  if (!(Zone == eTZC_LOCAL ? localtime_r(&Seconds, &Parts) : gmtime_r(&Seconds, &Parts))) return -1;
  const Integer Year = Parts.tm_year + 1900;
  // The year field has 7 bits counted from 1980, so 1980 + 127 = 2107 is the last year that fits.
  if (Year < 1980 || Year > 2107) return -1;
  // Day takes bits 0 to 4, month bits 5 to 8, year bits 9 to 15. 15 March 2024 gives 44 << 9 | 3
  // << 5 | 15 = 22639.
  const auto Date = LongWord((Year - 1980) << 9 | (Parts.tm_mon + 1) << 5 | Parts.tm_mday);
  // Seconds are halved to fit 5 bits, so an odd second is lost: 13:45:31 packs as 13:45:30, which
  // is 26624 + 1440 + 15 = 28079.
  const auto Time = LongWord(Parts.tm_hour << 11 | Parts.tm_min << 5 | Parts.tm_sec / 2);
  // From 2044 on the year sets the top bit and the result is negative, so a caller must compare
  // with -1 and not test the sign. No valid date packs to -1, since that would need month 15.
  return Integer(Date << 16 | Time);
}

}  // namespace

Integer GetFileTimeAndConvert(std::string_view FileNameArg, TFileTimeType Kind, TTimeZoneConversion Zone) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  struct statx S {};
  const AnsiString Name(FileName);
  // Flags of 0 make statx follow a symbolic link, so the times are those of its target. The birth
  // time is asked for, but a file system may leave it out, hence the later look at stx_mask.
  if (statx(AT_FDCWD, Name.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &S) != 0) return -1;
  if (S_ISDIR(S.stx_mode)) return -1;
  // The modification time is the starting value and stays for eFTT_Modified; the two tests below
  // replace it for the other kinds.
  time_t Seconds = S.stx_mtime.tv_sec;
  if (Kind == eFTT_Accessed) Seconds = S.stx_atime.tv_sec;
  // File systems that keep no birth time answer the last change instead.
  if (Kind == eFTT_Created) Seconds = (S.stx_mask & STATX_BTIME) ? S.stx_btime.tv_sec : S.stx_ctime.tv_sec;
  return PackFileTime(Seconds, Zone);
}

AnsiString ExpandFile(std::string_view FileNameArg) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  return ExpandFileName(FileName);
}

// Scans from the end, so the last dot of the last part wins: "board.pcb" gives position 6, while
// "lib.v2/board" meets the slash first and gives false with position 0. A name ending in a dot
// still counts as having an extension.
bool HasExtension(std::string_view FileName, Integer& Position) {
  // The test comes before the decrement, so the unsigned index visits 0 and then stops; an empty
  // name skips the loop.
  for (size_t I = FileName.size(); I-- > 0;) {
    const AnsiChar C = FileName[I];
    if (C == '.') {
      Position = Integer(I + 1);
      return true;
    }
    if (C == ':' || IsSeparator(C)) break;
  }
  Position = 0;
  return false;
}

Byte GetFileMode(std::string_view FileNameArg, Integer& Attributes) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  // A negative answer means that the attributes could not be read. Attributes is then set to 0, so
  // the caller has to look at the returned byte to tell this from a file without attributes.
  const Integer Attr = FileGetAttr(FileName);
  if (Attr < 0) {
    Attributes = 0;
    return 1;
  }
  Attributes = Attr;
  return 0;
}

AnsiString AddPathSeparator(std::string_view Folder) {
  const AnsiString Unix = GetUnixFileName(Folder);
  return Unix.empty() || Unix.back() == '/' ? Unix : Unix + "/";
}

bool OpenFolder(std::string_view NameArg, HWND) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  // ShellExecute reports success by a value above 32; values up to 32 are error codes.
  return ShellExecute("open", Name, "", "", SW_SHOWNORMAL) > 32;
}

AnsiString GetTemporaryFileName() { return GetTempFileName(GetTempPath(), "Pro"); }
AnsiString MakeTempFileName() { return GetTempFileName("", ""); }

// The four numbers carry no names in the stream, so this order has to stay the same as in
// WriteRect; changing one side alone would swap the edges of rectangles already stored.
void ReadRect(TReader* Reader, TRect& Rect) {
  Rect.Left = Reader->ReadInteger();
  Rect.Top = Reader->ReadInteger();
  Rect.Right = Reader->ReadInteger();
  Rect.Bottom = Reader->ReadInteger();
}

void WriteRect(TWriter* Writer, const TRect& Rect) {
  Writer->WriteInteger(Rect.Left);
  Writer->WriteInteger(Rect.Top);
  Writer->WriteInteger(Rect.Right);
  Writer->WriteInteger(Rect.Bottom);
}

// ---- Environment and input-output state -------------------------------------------------------

AnsiString ComputerName() { return GetComputerName(); }
AnsiString GetEnvVar(std::string_view Name) { return GetEnvironmentVariable(Name); }

bool ExistInEnvVar(AnsiString& FileName, std::string_view VariableName) {
  // The converted name goes back to the caller even when the file is found nowhere and the answer
  // is false.
  FileName = GetUnixFileName(FileName);
  if (FileExists(FileName)) return true;
  const AnsiString List = GetUnixFileName(GetEnvironmentVariable(VariableName));
  size_t Start = 0;
  // Equality is allowed so that an empty remainder still gets a pass. After the last entry End is
  // the list's size, Start becomes one more, and the loop ends.
  while (Start <= List.size()) {
    size_t End = List.find_first_of(";:", Start);
    if (End == AnsiString::npos) End = List.size();
    const AnsiString Folder = List.substr(Start, End - Start);
    // An empty entry, as in "a;;b", is skipped: AddPathSeparator leaves an empty folder empty, so
    // the candidate would be the bare name that was already tested above.
    if (!Folder.empty()) {
      const AnsiString Candidate = AddPathSeparator(Folder) + FileName;
      if (FileExists(Candidate)) {
        FileName = Candidate;
        return true;
      }
    }
    Start = End + 1;
  }
  return false;
}

// Reading the result through IOResult also resets it to 0, so a second call in a row answers 0
// unless another operation failed in between.
Integer ClearIOResult() { return IOResult(); }
Integer ResetIOChecker() { return IOResult(); }

namespace {

// Holds one earlier mode, not a stack. Starting from 2, SetFileModeForReading saves 2, a following
// SetFileModeForWriting saves 0, and ResetFileMode then gives 0, not 2.
Byte SavedFileMode = 2;

void SetRuntimeFileMode(Byte Mode) {
  // The old mode must be saved before the next line overwrites it through the same reference.
  SavedFileMode = RuntimeFileMode();
  RuntimeFileMode() = Mode;
  // The answer is dropped on purpose: the call clears an error left by earlier input or output, so
  // that it is not taken for one of the coming operation.
  IOResult();
}

}  // namespace

Byte& RuntimeFileMode() {
  // A static inside the function is set up on first use, so code running during program start also
  // finds mode 2.
  static Byte Mode = 2;
  return Mode;
}

void SetFileModeForReading() { SetRuntimeFileMode(0); }
void SetFileModeForWriting() { SetRuntimeFileMode(1); }
void SetFileModeForReadingAndWriting() { SetRuntimeFileMode(2); }
// The saved mode is kept, so repeated calls restore the same value; before the first set call that
// value is 2.
void ResetFileMode() { RuntimeFileMode() = SavedFileMode; }

bool SystemUsesDoubleCharacters() { return false; }
AnsiString SystemResurcesPercent() { return "100.00%"; }
// A null handle is turned away before GetModuleFileName, which on Windows would answer the
// program's own file for it. The result is a yes or no, not a count of loads.
Integer GetModuleUsage(HMODULE Module) { return Module && !GetModuleFileName(Module).empty() ? 1 : 0; }

// ---- Time and keys ----------------------------------------------------------------------------

DWORD GetMilliSecondTime() { return GetTickCount(); }

DWORD WaitMilliSecondDelay(DWORD Ms) {
  // Unsigned differences stay right when the counter wraps during the wait.
  const DWORD Start = GetTickCount();
  // With Start at 0xFFFFFFF0 and the counter wrapped to 0x10, the difference is 0x20, so 32 ms
  // have passed. A wait of 0 returns at once with the start count.
  DWORD Now = Start;
  while (DWORD(Now - Start) < Ms) Now = GetTickCount();
  return Now;
}

// The clock is read once for all four fields; separate reads could mix the hour before a change
// with the minute after it.
void GetCurrentTimeRec(TTime& Time) { DecodeTime(Now(), Time.Hours, Time.Minutes, Time.Seconds, Time.MilliSeconds); }

// The parameter named Date hides the function of that name, so the call needs its namespace.
void GetCurrentDate(TDate& Date) { DecodeDate(qw::Date(), Date.Year, Date.Month, Date.Day); }

// Milliseconds are dropped. Even with every field at 65535 the sum is below 240 million and fits
// an Integer.
void TimeRecordToSeconds(const TTime& Time, Integer& Seconds) {
  Seconds = Time.Hours * 3600 + Time.Minutes * 60 + Time.Seconds;
}

// Seconds must not be negative, because the Word casts would turn a negative part into a large
// number. 3725 gives 1:02:05. MilliSeconds keeps whatever the record held before.
void SecondsToTimeRecord(TTime& Time, Integer Seconds) {
  Time.Hours = Word(Seconds / 3600);
  Time.Minutes = Word(Seconds % 3600 / 60);
  Time.Seconds = Word(Seconds % 60);
}

void GetElapsedTime(const TTime& Start, const TTime& Stop, TTime& Elapsed) {
  Integer From, To;
  TimeRecordToSeconds(Start, From);
  TimeRecordToSeconds(Stop, To);
  // From 23:59:30 (86370) to 00:00:10 (10) the difference is -86360, and adding a day of 86400
  // gives 40 seconds. Equal times give 0, not a full day.
  SecondsToTimeRecord(Elapsed, To < From ? To - From + 86400 : To - From);
}

void GetElapsedTimeDate(const TTime& Start, const TTime& Stop, TTime& Elapsed, const TDate& StartDate,
                        const TDate& StopDate) {
  Integer From, To;
  TimeRecordToSeconds(Start, From);
  TimeRecordToSeconds(Stop, To);
  TDateTime D1, D2;
  Int64 Days = 0;
  // Day numbers are used only if both dates are valid; otherwise Days stays 0 and the times of day
  // alone decide the result.
  if (TryEncodeDate(StartDate.Year, StartDate.Month, StartDate.Day, D1) &&
      TryEncodeDate(StopDate.Year, StopDate.Month, StopDate.Day, D2))
    Days = Int64(D2) - Int64(D1);
  // Days is 64 bits wide, so a span of many years does not overflow. From 23:00 to 01:00 two dates
  // later is 172800 + 3600 - 82800 = 93600 seconds, which is 26 hours.
  const Int64 Total = Days * 86400 + To - From;
  // Hours is a 16-bit field, so the span is capped at 65535 hours, about seven and a half years,
  // before it is narrowed.
  SecondsToTimeRecord(Elapsed, Total < 0 ? 0 : Integer(std::min<Int64>(Total, 65535LL * 3600)));
}

AnsiString TimeString(const TTime& Time) {
  // The fields are copied into Integers because the carries below could overflow a Word and the
  // record itself is constant.
  Integer MSec = Time.MilliSeconds, Sec = Time.Seconds, Min = Time.Minutes, Hour = Time.Hours;
  // Each step carries upwards before it cuts its own field, so the order from milliseconds to
  // hours matters: 23:59:59 with 1000 ms becomes 00:00:00. EncodeTime raises an exception for
  // fields outside their range.
  Sec += MSec / 1000, MSec %= 1000;
  Min += Sec / 60, Sec %= 60;
  Hour += Min / 60, Min %= 60;
  Hour %= 24;
  return FormatDateTime(DefaultFormatSettings().LongTimeFormat,
                        EncodeTime(Word(Hour), Word(Min), Word(Sec), Word(MSec)));
}

AnsiString TimeString_Elapsed(const TTime& Time) {
  // The fields are printed as they stand, without carrying. Hours above 99 widen the text, so 100
  // hours give "100:00:00" with 9 characters.
  return PadLeft(Format("%.2d:%.2d:%.2d", {Time.Hours, Time.Minutes, Time.Seconds}), 8);
}

AnsiString DateString(const TDate& Date) {
  return FormatDateTime(DefaultFormatSettings().ShortDateFormat, EncodeDate(Date.Year, Date.Month, Date.Day));
}

AnsiString GetFileDateString(std::string_view FileNameArg) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  TDateTime When;
  // When the file's age cannot be read, today's date stands in, so the text alone does not show
  // that the file is missing.
  if (!FileAge(FileName, When)) When = qw::Date();
  return FormatDateTime(DefaultFormatSettings().ShortDateFormat, When);
}

AnsiString GetCurrentDateString() { return FormatDateTime(DefaultFormatSettings().ShortDateFormat, qw::Date()); }
AnsiString GetCurrentTimeString() { return FormatDateTime(DefaultFormatSettings().LongTimeFormat, Now()); }

AnsiString GetDateAndTimeStamp() {
  // Each part is limited to 255 characters. Both come from the format settings, so the stamp's
  // look and sort order follow the locale.
  AnsiString Stamp = GetCurrentDateString().substr(0, 255) + " " + GetCurrentTimeString().substr(0, 255);
  for (AnsiChar& C : Stamp)
    if (AnsiString("*/:<>?\\|").find(C) != AnsiString::npos) C = '-';
  return Stamp;
}

AnsiString MakeDateAndTimeStampedFileName(std::string_view FileNameArg) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  // The stamp goes between name and extension: "out/board.pcb" becomes "out/board", a space, the
  // stamp and ".pcb", so the file keeps its type.
  return ChangeFileExt(FileName, "") + " " + GetDateAndTimeStamp() + ExtractFileExt(FileName);
}

namespace {

// GetKeyState sets the top bit of its 16-bit answer while the key is down, which makes the value
// negative. The lowest bit only tells the toggle state and does not count here.
bool KeyDown(int Key) { return GetKeyState(Key) < 0; }

}  // namespace

bool ControlKeyDown() { return KeyDown(VK_CONTROL); }
bool ShiftKeyDown() { return KeyDown(VK_SHIFT); }
bool AltKeyDown() { return KeyDown(VK_MENU); }
bool EscKeyDown() { return KeyDown(VK_ESCAPE); }

TShiftState GetAltCtrlShift(bool Shift, bool Ctrl, bool Alt) {
  TShiftState State;
  if (Shift) State.Include(ssShift);
  if (Ctrl) State.Include(ssCtrl);
  if (Alt) State.Include(ssAlt);
  return State;
}

// ---- Cursor, commands and disks ---------------------------------------------------------------

void InitProcess() { SetCursor(LoadCursor(0, IDC_WAIT)); }
void ResetProcess() { SetCursor(LoadCursor(0, IDC_ARROW)); }
void HardResetProcess() { ResetProcess(); }

// WinExec signals success by a value above 31, one lower than the limit for ShellExecute.
bool RunSystemCommand(std::string_view CommandLine) { return WinExec(CommandLine, SW_SHOW) > 31; }

bool RunSystemCommandInSystemDirectory(std::string_view Command) {
  // The folder is put before the whole command line, so it applies to the program at its front;
  // arguments that follow pass through unchanged.
  return RunSystemCommand(SpecialFolder_WindowsFolder() + "/" + AnsiString(Command));
}

bool LowLevelRunTextEditorWithFile(std::string_view FileNameArg) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  return ShellExecute("open", FileName, "", "", SW_SHOWNORMAL) > 32;
}

Integer RunNetWorkConnectionDialog(HWND) { return 0; }
Integer RunNetWorkPrintersDialog(HWND) { return 0; }

namespace {

/// The folder whose file system stands for a drive number: only the current one exists here.
bool DriveFolder(Byte Drive, AnsiString& Folder) {
  if (Drive != 0) return false;
  Folder = GetCurrentDir();
  return true;
}

}  // namespace

Double GetDiskFree(Byte Drive) {
  AnsiString Folder;
  if (!DriveFolder(Drive, Folder)) return -1;
  const Int64 Free = DiskFree(Folder);
  // Any negative answer becomes exactly -1, the same value as for a drive number that has no
  // folder.
  return Free < 0 ? -1 : Double(Free);
}

AnsiString GetFreeDiskSpaceString(Byte Drive) {
  AnsiString Folder;
  return ConvertDiskSizeToString(DriveFolder(Drive, Folder) ? DiskFree(Folder) : -1);
}

AnsiString GetDiskSizeString(Byte Drive) {
  AnsiString Folder;
  return ConvertDiskSizeToString(DriveFolder(Drive, Folder) ? DiskSize(Folder) : -1);
}

// ---- Message pumping, keys and system information ---------------------------------------------

namespace {

/// Takes the waiting messages of a range while one of the kind that starts it is waiting; a
/// WM_QUIT taken on the way is posted again and ends the pumping.
template <typename TSeen>
void PumpMessages(UINT Waiting, UINT First, UINT Last, TSeen Seen) {
  MSG Msg{};
  // This look leaves the message in the queue and is only a gate: without a waiting message of the
  // starting kind, others of the range stay where they are.
  while (PeekMessage(&Msg, 0, Waiting, Waiting, PM_NOREMOVE)) {
    // Takes the next message of the whole range, which need not be the one just seen; a key-up may
    // come out before the key-down that opened the gate.
    if (!PeekMessage(&Msg, 0, First, Last, PM_REMOVE)) break;
    // PeekMessage hands out WM_QUIT whatever range was asked for. Posting it again with its exit
    // code lets the program's main loop still see it.
    if (Msg.message == WM_QUIT) {
      PostQuitMessage(int(Msg.wParam));
      break;
    }
    Seen(Msg);
    // TranslateMessage is not called, so a key-down taken here does not produce a character
    // message.
    DispatchMessage(&Msg);
  }
}

}  // namespace

void ProcessPaintMessages() {
  // The loop runs while a WM_PAINT is waiting, so a window that invalidates itself on each paint
  // would keep it going.
  PumpMessages(WM_PAINT, WM_PAINT, WM_PAINT, [](const MSG&) {});
}

bool ProcessUserAbortMessages() {
  bool Escape = false;
  PumpMessages(WM_KEYDOWN, WM_KEYFIRST, WM_UNICHAR, [&](const MSG& Msg) {
    // Only wParam is compared, whichever message of the range carries it. Pumping goes on after a
    // hit, so the keys behind the Escape are dispatched too.
    if (Msg.wParam == VK_ESCAPE) Escape = true;
  });
  return Escape;
}

void WaitMS(LongWord Ms) { WaitMilliSecondDelay(Ms); }

void TerminateWithExitCode(Integer ExitCode) {
  // _Exit ends the process without flushing streams, running exit handlers or destroying static
  // objects, so text still buffered for the standard output would be lost without this call.
  std::fflush(stdout);
  std::_Exit(ExitCode);
}

bool InTestMode() {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The presence of the key decides; values stored under it are not read.
  return Reg.OpenKeyReadOnly("\\Software\\Verdane\\TestMode");
}

namespace {

// Both pointers are null before Initialize_Rt_Util and after Finalize_Rt_Util, and the hourglass
// routines test them on each call.
struct TCursorProcs {
  void (*Begin)(SmallInt) = nullptr;
  void (*End)() = nullptr;
};

TCursorProcs& CursorProcs() {
  static TCursorProcs P;
  return P;
}

}  // namespace

void BeginHourGlass(SmallInt Cursor) {
  if (CursorProcs().Begin) CursorProcs().Begin(Cursor);
}

void EndHourGlass() {
  if (CursorProcs().End) CursorProcs().End();
}

bool FocusControl(TWinControl* Control) {
  if (!Control || !Control->CanFocus()) return false;
  TCustomForm* Form = GetParentForm(Control);
  if (!Form) return false;
  // Comes before the checks below, so a control that can take the focus becomes its form's active
  // control even when the answer is false. False therefore does not mean that nothing changed.
  Form->SetActiveControl(Control);
  if (Form->Active() || !Form->Visible() || !Form->Enabled()) return false;
  Control->SetFocus();
  return true;
}

bool IsTreeListHotKey(Word Key) {
  switch (Key) {
    case 8:
    case 9:
    case 13:
    case 27:
    case 45:
    case 46:
    case 113: return true;
    // Both ends belong to the range: 32 and 40 count, 41 does not.
    default: return Key >= 32 && Key <= 40;
  }
}

namespace {

bool IsKeyWith(AnsiChar Ch, Word Key, TShiftState Shift, TShiftStateItem Modifier) {
  const auto KeyChar = AnsiChar(Key);
  const auto Upper = AnsiChar(Ch >= 'a' && Ch <= 'z' ? Ch - 32 : Ch);
  const auto Lower = AnsiChar(Ch >= 'A' && Ch <= 'Z' ? Ch + 32 : Ch);
  // The limit of 256 matters because KeyChar keeps only the low 8 bits: key 0x0141 would otherwise
  // pass for "A", 0x41. Case is folded for the letters A to Z only, and other modifiers held at
  // the same time do not prevent a match.
  return Shift.Contains(Modifier) && Key < 256 && (KeyChar == Upper || KeyChar == Lower);
}

}  // namespace

bool IsControlKey(AnsiChar Ch, Word Key, TShiftState Shift) { return IsKeyWith(Ch, Key, Shift, ssCtrl); }
bool IsShiftKey(AnsiChar Ch, Word Key, TShiftState Shift) { return IsKeyWith(Ch, Key, Shift, ssShift); }

void AddStartupMessage(std::string_view Text) { ClientProcs::ClientAPI_AddStartupMessage(Text); }
void AddShutdownMessage(std::string_view Text) { ClientProcs::ClientAPI_AddShutdownMessage(Text); }

namespace {

/// The libraries the module loaded itself, by the name they were loaded with.
std::vector<std::pair<AnsiString, HMODULE>>& ModuleLibraries() {
  static std::vector<std::pair<AnsiString, HMODULE>> List;
  return List;
}

}  // namespace

HMODULE LoadModuleLibrary(std::string_view FileName) {
  HMODULE Module = LoadLibrary(FileName);
  // A failed load leaves no entry. Loading the same library twice leaves two, so each load needs
  // its own UnloadDll.
  if (Module) ModuleLibraries().emplace_back(AnsiString(FileName), Module);
  return Module;
}

void UnloadDll(std::string_view Name) {
  auto& List = ModuleLibraries();
  for (auto It = List.begin(); It != List.end(); ++It) {
    // The name may be the one used for loading or just its file name, in any case:
    // "tools/Grid.dll" is found by "grid.dll". The first match in load order is taken.
    if (!SameText(It->first, Name) && !SameText(ExtractFileName(It->first), Name)) continue;
    // The handle has to be copied before erase destroys the entry. Erasing comes before freeing,
    // so a library that fails to unload is reported but not tried again.
    const HMODULE Module = It->second;
    List.erase(It);
    AddShutdownMessage((FreeLibrary(Module) ? "Unloaded " : "FAILED to unload ") + AnsiString(Name));
    return;
  }
}

AnsiString GetLocalComputerName() { return GetComputerName(); }
AnsiString GetLocalUserName() { return GetUserName(); }

namespace {

AnsiString ReadWindowsVersionValue(std::string_view Name) {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // A missing key, a missing value and an empty value look the same to the caller: an empty
  // string.
  if (!Reg.OpenKeyReadOnly("Software\\Microsoft\\Windows NT\\CurrentVersion") || !Reg.ValueExists(Name)) return {};
  return Reg.ReadString(Name);
}

}  // namespace

AnsiString GetRegisteredCompany() { return ReadWindowsVersionValue("RegisteredOrganization"); }
AnsiString GetRegisteredOwner() { return ReadWindowsVersionValue("RegisteredOwner"); }
AnsiString GetLocaleData() { return GetLocaleISOCountry(); }
bool CurrentLocaleIsUS() { return StringsEqual(GetLocaleData(), "US"); }

// The last letter alone picks the ending, and its case picks the ending's case: "Batch" gives
// "Batches", "ASSEMBLY" gives "ASSEMBLIES", "Via" gives "Vias". A word ending in a digit gets a
// capital "S".
AnsiString GetPluralString(std::string_view Word) {
  if (Word.empty()) return {};
  const AnsiString W(Word);
  switch (W.back()) {
    case 'H': return W + "ES";
    case 'Y': return W.substr(0, W.size() - 1) + "IES";
    case 'h': return W + "es";
    case 'y': return W.substr(0, W.size() - 1) + "ies";
    default: return W + (W.back() >= 'a' && W.back() <= 'z' ? "s" : "S");
  }
}

bool RunRegEdit(std::string_view Arguments) { return RunRegEditIn(SpecialFolder_WindowsFolder(), Arguments); }

bool RunRegEditIn(std::string_view WindowsFolderArg, std::string_view Arguments) {
  const AnsiString WindowsFolderUnix = GetUnixFileName(WindowsFolderArg);
  const std::string_view WindowsFolder = WindowsFolderUnix;
  AnsiString Editor = AnsiString(WindowsFolder) + "/regedit.exe";
  if (!FileExists(Editor)) Editor = AnsiString(WindowsFolder) + "/System32/regedit.exe";
  if (!FileExists(Editor)) return false;
  TProcessStartInfo Info;
  // The program itself is the first entry of the list; the split arguments follow, each as an
  // entry of its own.
  Info.Arguments.push_back(Editor);
  for (AnsiString& A : SplitCommandLine(Arguments)) Info.Arguments.push_back(std::move(A));
  Info.Hidden = true;
  // A start that raises EOSError is turned into false, so callers have just one kind of failure to
  // handle.
  try {
    TProcess Process(Info);
    // True means that the editor ended in time; its exit code is not examined.
    if (Process.WaitFor(5000)) return true;
    Process.Terminate();
    return false;
  } catch (const EOSError&) {
    return false;
  }
}

// Both tracking calls are empty, so calling them has no effect in any order.
void StartExceptionTracking() {}
void StopExceptionTracking() {}

void DDB_DragNDropUpdateCursor(const TMessage& Message) {
  const HWND Capture = GetCapture();
  if (!Capture || (Message.Msg != WM_KEYDOWN && Message.Msg != WM_KEYUP)) return;
  // A mouse message carries the state of keys and buttons in its wParam, so the posted one is
  // built from the current key states.
  WPARAM Keys = 0;
  if (KeyDown(VK_SHIFT)) Keys |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) Keys |= MK_CONTROL;
  if (KeyDown(VK_LBUTTON)) Keys |= MK_LBUTTON;
  if (KeyDown(VK_RBUTTON)) Keys |= MK_RBUTTON;
  if (KeyDown(VK_MBUTTON)) Keys |= MK_MBUTTON;
  TPoint P;
  GetCursorPos(&P);
  // Posting puts the message in the queue, so the capturing window handles it later and not inside
  // this call.
  PostMessage(Capture, WM_MOUSEMOVE, Keys, MAKELPARAM(P.X, P.Y));
}

// ---- Start and end ----------------------------------------------------------------------------

void Initialize_Rt_Util() {
  ResetPreferenceLocations();
  // The casts fix the signatures: the host's procedures must take one SmallInt and nothing, and
  // return nothing. Where the host lacks one, its pointer stays null and the matching hourglass
  // call does nothing.
  CursorProcs().Begin = reinterpret_cast<void (*)(SmallInt)>(GetHostProcAddress("ClientAPI_BeginCursor"));
  CursorProcs().End = reinterpret_cast<void (*)()>(GetHostProcAddress("ClientAPI_EndCursor"));
}

void Finalize_Rt_Util() {
  ResetPreferenceLocations();
  FreeLanguageMappings();
  // Clearing both pointers makes later hourglass calls do nothing instead of calling into the host
  // after the end.
  CursorProcs() = {};
}

}  // namespace qw
