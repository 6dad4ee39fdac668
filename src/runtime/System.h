// The runtime's routines over the system: the module's identity, files and times, environment
// variables, time records and their texts, key states, commands, disks, message pumping, names
// of the computer, the user and the locale, and the unattended (test) mode.
#pragma once

#include "base/Forward.h"
#include "base/Types.h"
#include "platform/Forward.h"
#include "ui/ValueSets.h"

namespace qw {

class TReader;
class TWriter;

struct TTime {
  Word Hours = 0, Minutes = 0, Seconds = 0, MilliSeconds = 0;
};

struct TDate {
  Word Year = 0, Month = 0, Day = 0;
};

enum TFileTimeType { eFTT_Created, eFTT_Modified, eFTT_Accessed };
enum TTimeZoneConversion { eTZC_UTC, eTZC_LOCAL };

// ---- The host and the module ------------------------------------------------------------------

/// The module's own file (GetClientModuleHandle, the host program's module, is in ClientProcs.h), and its name without folder and extension.
AnsiString GetServerFileName();
AnsiString GetServerName();

// ---- Files and folders ------------------------------------------------------------------------

/// The file's time as a DOS date (high 16 bits) and time (low 16 bits), in UTC or local time;
/// -1 for a folder or a file whose attributes cannot be read.
Integer GetFileTimeAndConvert(std::string_view FileName, TFileTimeType Kind, TTimeZoneConversion Zone);
AnsiString ExpandFile(std::string_view FileName);
/// Whether the name's last part has an extension, and the 1-based position of its ".".
bool HasExtension(std::string_view FileName, Integer& Position);
/// 0 and the file's attributes, or 1 and 0 when they cannot be read.
Byte GetFileMode(std::string_view FileName, Integer& Attributes);
/// The folder followed by "/" unless it is empty or already ends with a separator.
AnsiString AddPathSeparator(std::string_view Folder);
/// Hands the folder or file to the desktop's opener; true when it was started.
bool OpenFolder(std::string_view Name, HWND Owner = 0);
/// A new empty file "Pro..." in the temporary folder; "" on failure.
AnsiString GetTemporaryFileName();
/// A new empty file of the system's naming in the temporary folder; "" on failure.
AnsiString MakeTempFileName();
void ReadRect(TReader* Reader, TRect& Rect);
void WriteRect(TWriter* Writer, const TRect& Rect);

// ---- Environment and input-output state -------------------------------------------------------

AnsiString ComputerName();
AnsiString GetEnvVar(std::string_view Name);
/// Looks for the file as named, then in each folder the variable lists (separated by ";" or
/// ":"); the name becomes the path found.
bool ExistInEnvVar(AnsiString& FileName, std::string_view VariableName);
/// Read and clear the runtime's input-output result.
Integer ClearIOResult();
Integer ResetIOChecker();
/// The runtime's file-open mode (0 read, 1 write, 2 both) that file opening uses.
Byte& RuntimeFileMode();
/// Set the file-open mode (keeping the previous one) and clear the input-output result.
void SetFileModeForReading();
void SetFileModeForWriting();
void SetFileModeForReadingAndWriting();
/// Puts back the file-open mode from before the latest of the three calls above.
void ResetFileMode();
bool SystemUsesDoubleCharacters();
AnsiString SystemResurcesPercent();
/// 1 when the handle names a loaded module, else 0.
Integer GetModuleUsage(HMODULE Module);

// ---- Time and keys ----------------------------------------------------------------------------

DWORD GetMilliSecondTime();
/// Busy-waits until the tick count has moved on by Ms (also across its wrap); the final count.
DWORD WaitMilliSecondDelay(DWORD Ms);
void GetCurrentTimeRec(TTime& Time);
void GetCurrentDate(TDate& Date);
void TimeRecordToSeconds(const TTime& Time, Integer& Seconds);
void SecondsToTimeRecord(TTime& Time, Integer Seconds);
/// Stop minus start, a day added when the stop lies before the start.
void GetElapsedTime(const TTime& Start, const TTime& Stop, TTime& Elapsed);
/// The time from start date and time to stop date and time (0 when the stop comes first).
void GetElapsedTimeDate(const TTime& Start, const TTime& Stop, TTime& Elapsed, const TDate& StartDate,
                        const TDate& StopDate);
/// The time in the long time format after carrying overflowing fields; hours modulo 24.
AnsiString TimeString(const TTime& Time);
/// "HH:MM:SS", right-justified to 8 characters.
AnsiString TimeString_Elapsed(const TTime& Time);
/// The date in the short date format; raises EConvertError for an invalid date.
AnsiString DateString(const TDate& Date);
AnsiString GetFileDateString(std::string_view FileName);
AnsiString GetCurrentDateString();
AnsiString GetCurrentTimeString();
/// The current date and time with every character a file name cannot hold replaced by "-".
AnsiString GetDateAndTimeStamp();
AnsiString MakeDateAndTimeStampedFileName(std::string_view FileName);
bool ControlKeyDown();
bool ShiftKeyDown();
bool AltKeyDown();
bool EscKeyDown();
TShiftState GetAltCtrlShift(bool Shift, bool Ctrl, bool Alt);

// ---- Cursor, commands and disks ---------------------------------------------------------------

void InitProcess();
void ResetProcess();
void HardResetProcess();
/// Runs a command line (split into its arguments, never through a shell); true when started.
bool RunSystemCommand(std::string_view CommandLine);
bool RunSystemCommandInSystemDirectory(std::string_view Command);
/// Opens the file in the desktop's text editor (the desktop opener, the name as one argument).
bool LowLevelRunTextEditorWithFile(std::string_view FileName);
/// There is no network connection dialog here: both answer 0.
Integer RunNetWorkConnectionDialog(HWND Window);
Integer RunNetWorkPrintersDialog(HWND Window);
/// Free bytes of a drive (0: the current folder's file system); -1 when it cannot be read.
Double GetDiskFree(Byte Drive);
AnsiString GetFreeDiskSpaceString(Byte Drive);
AnsiString GetDiskSizeString(Byte Drive);

// ---- Message pumping, keys and system information ---------------------------------------------

class TWinControl;
struct TMessage;

/// Dispatches the thread's waiting WM_PAINT messages.
void ProcessPaintMessages();
/// Dispatches waiting keyboard messages; true when one of them was Escape.
bool ProcessUserAbortMessages();
/// Busy-waits, without processing messages, until the tick count has moved on by Ms.
void WaitMS(LongWord Ms);
/// Flushes the standard output and ends the process with the code.
[[noreturn]] void TerminateWithExitCode(Integer ExitCode);
/// True when the machine's settings hold the key "\Software\Verdane\TestMode": message boxes
/// then write their text to the standard output and end the process with exit code 1.
bool InTestMode();
/// Ask the host to show a busy cursor, and to end it (nothing without the host's procedures).
void BeginHourGlass(SmallInt Cursor);
void EndHourGlass();
/// Makes the control its form's active control; true when it took the focus of an inactive form.
bool FocusControl(TWinControl* Control);
bool IsTreeListHotKey(Word Key);
bool IsControlKey(AnsiChar Ch, Word Key, TShiftState Shift);
bool IsShiftKey(AnsiChar Ch, Word Key, TShiftState Shift);
void AddStartupMessage(std::string_view Text);
void AddShutdownMessage(std::string_view Text);
/// Loads a library for the module and remembers it, so that UnloadDll may free it later.
HMODULE LoadModuleLibrary(std::string_view FileName);
/// Frees a library of that name that LoadModuleLibrary loaded (once), reporting it among the
/// shut-down messages; libraries the module did not load are left alone.
void UnloadDll(std::string_view Name);
AnsiString GetLocalComputerName();
AnsiString GetLocalUserName();
AnsiString GetRegisteredCompany();
AnsiString GetRegisteredOwner();
/// The user's country (ISO 3166, "US"), and whether it is the United States.
AnsiString GetLocaleData();
bool CurrentLocaleIsUS();
/// The English plural of the word, by its last letter.
AnsiString GetPluralString(std::string_view Word);
/// Runs the settings editor ("regedit.exe" of the Windows folder, then of its "System32") with
/// the arguments, hidden, and waits up to 5 s; an editor still running then is ended and the
/// answer is false.
bool RunRegEdit(std::string_view Arguments);
/// RunRegEdit with the editor looked for in another Windows folder.
bool RunRegEditIn(std::string_view WindowsFolder, std::string_view Arguments);
void StartExceptionTracking();
void StopExceptionTracking();
/// While a window of the thread holds the mouse capture, a key going down or up posts it a
/// WM_MOUSEMOVE at the cursor, so a drag updates its cursor when a modifier key changes.
void DDB_DragNDropUpdateCursor(const TMessage& Message);

}  // namespace qw
