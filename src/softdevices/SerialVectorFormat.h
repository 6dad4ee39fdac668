// The serial-vector (SVF) player: a file is read into the list of the statements the player
// executes (a filtered copy is written beside it, extension ".SVFOUT"), and the list is played on
// a JTAG channel addressed to one device of the chain. Data scans with expected output are
// compared under their mask and retried after a growing wait; RUNTEST clocks and waits, within
// limits (cSvfMaxRunTestClocks, cSvfMaxRunTestSeconds), and a long one can be stopped: Stop from
// any thread, or the Escape key.
#pragma once

#include <atomic>
#include <memory>
#include <string_view>

#include "softdevices/JtagPort.h"

namespace qw {

class TStrings;
class THighResTimer;

/// The commands by kind; a statement matches the first whose name begins it (ignoring case).
enum class TSvfCommand : Byte {
  Undefined,
  ENDDR,
  ENDIR,
  FREQUENCY,
  HDR,
  HIR,
  PIO,
  PIOMAP,
  RUNTEST,
  SDR,
  SIR,
  STATE,
  TDR,
  TIR,
  TRST
};
inline constexpr Integer cSvfCommandCount = 15;
const char* SvfCommandName(TSvfCommand Kind);
/// Whether statements of the kind stay in the loaded list.
bool SvfCommandKept(TSvfCommand Kind);

/// The longest scan a value shorter than its length may pad with zeros; longer scans must give a
/// hexadecimal digit for every four bits, so a scan never takes more memory than its text.
inline constexpr Integer cSvfMaxPaddedScan = 1 << 16;
/// The most a RUNTEST may ask for, one billion clocks or an hour of waiting (a retry's longer wait
/// included): a statement asking for more is refused.
inline constexpr Int64 cSvfMaxRunTestClocks = 1000000000;
inline constexpr Int64 cSvfMaxRunTestSeconds = 3600;

class TSerialVectorProcessor {
public:
  TSerialVectorProcessor(bool StopOnError, bool SkipIdentification);
  virtual ~TSerialVectorProcessor();

  /// The next statement from Text at Pos: up to ";" (or a byte below 4), comments ("!", "//")
  /// left out, line breaks and tabs read as blanks. False when Text has nothing left.
  virtual bool ReadStatement(std::string_view Text, size_t& Pos, AnsiString& Statement);
  /// Reads the file into List (the statements of the kept commands, as read); false when the
  /// file is missing or a statement matched no command (ErrorCount of them).
  bool LoadFile(const AnsiString& FileName, TStrings* List);
  /// Plays List; the bits shifted, or 0 when a statement failed and stop on error is set, or the
  /// play was stopped.
  Integer Play(TStrings* List);
  Integer ErrorCount() const { return FErrorCount; }
  /// Asks a running play to stop (from any thread); it ends within a second of waiting or 65,536
  /// clocks. The Escape key does the same.
  void Stop() { FStop = true; }
  bool Stopped() const { return FStop; }

  TJtagPort Port;
  Integer DeviceIndex = -1;
  Byte TimingMode = 0;

private:
  struct TScanRegister {
    AnsiString Tdi, Tdo, Mask, Smask;
    Integer Length = -1;
  };
  bool ExecuteRecord(Integer RecordNumber, const AnsiString& Record, const AnsiString& NextRecord);
  enum class TRunTest { None, Run, TooLong };
  TRunTest ParseRunTest(const AnsiString& Record, bool Execute);
  /// Clocks and waits; false when the play was stopped meanwhile.
  bool RunTest();
  bool StopWanted();
  bool ExecuteSDR(Integer Length, bool TdoGiven);
  bool ExecuteSIR(Integer Length, bool TdoGiven);
  bool Fail(Integer RecordNumber, const AnsiString& Record, std::string_view Why);

  // What the reader carries from one statement to the next.
  struct TReader {
    AnsiString Comment;
    bool InComment = false, Pending = false, Skipping = false;
    char Previous = 0;
  };
  TReader FReader;
  TScanRegister FDR, FIR;
  Int64 FTotalBits = 0;
  TTapState FEndDR, FEndIR, FRunState, FEndState;
  bool FEndStateGiven = false;
  Int64 FRunCount = 0;  // clocks
  bool FRunClocksTck = true;
  Int64 FRunMinUs = 0;  // the least time, in microseconds
  bool FStopOnError, FSkipIdentification;
  std::unique_ptr<THighResTimer> FTimer;
  Integer FErrorCount = 0;
  std::atomic<bool> FStop{false};
};

/// Loads a file under the busy cursor; shows "Errors Found When Loading Serial Vector File: ..."
/// and answers false when it failed; true when the list holds a statement.
bool LoadSerialVectorFile(const AnsiString& FileName, TStrings* List, bool StopOnError);
/// The same, dropping the statements that follow a comment line "CHECKING SILICON ID" up to the
/// next "!" comment.
bool LoadSerialVectorFileSkipIdCheck(const AnsiString& FileName, TStrings* List, bool StopOnError);
/// Plays the list on the channel at the device index; timing mode 1 waits a tenth of each RUNTEST
/// and keeps retry waits as they are. The bits shifted; 0 means failure.
Integer PlaySerialVectorList(TStrings* List, IJTagChannel* Channel, Integer DeviceIndex, bool StopOnError,
                             Byte TimingMode);

}  // namespace qw
