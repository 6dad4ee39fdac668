/*
 * Reads serial vector files into a list of statements and plays such a list on a JTAG device.
 * LoadFile cuts the text into statements with ReadStatement and keeps those that Play can use.
 * Play then gives each record, with the one after it, to ExecuteRecord, which waits, moves the TAP
 * or updates a scan register and shifts it. Registers, end states and wait settings stay in the
 * processor between records, so a statement may leave out what an earlier one set, and the order
 * of the list matters.
 */
#include "softdevices/SerialVectorFormat.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "server/FileOwnership.h"
#include "runtime/HighResTimer.h"
#include "runtime/Dialogs.h"
#include "runtime/Numbers.h"
#include "runtime/System.h"
#include "runtime/Text.h"
#include "runtime/StatusBar.h"
#include "softdevices/TAP.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// Rows are indexed by the value of TSvfCommand, so their order must follow that enumeration. Kept
// marks the statements that go into the list; the others are recognised, and so are no error, but
// are dropped on loading.
struct TCommandRow {
  const char* Name;
  bool Kept;
};
constexpr TCommandRow cCommands[cSvfCommandCount] = {
    {"UndefinedCommand", false},
    {"ENDDR", true},
    {"ENDIR", true},
    {"FREQUENCY", false},
    {"HDR", false},
    {"HIR", false},
    {"PIO", false},
    {"PIOMAP", false},
    {"RUNTEST", true},
    {"SDR", true},
    {"SIR", true},
    {"STATE", true},
    {"TDR", false},
    {"TIR", false},
    {"TRST", true},
};

// The first scan and up to 32 repeats.
constexpr Integer cScanAttempts = 33;

/// The command whose name is the whole token, ignoring case; Undefined when none is.
TSvfCommand CommandOfToken(std::string_view Token) {
  for (Integer I = 1; I < cSvfCommandCount; ++I)
    if (StringsEqual(Token, cCommands[I].Name)) return TSvfCommand(I);
  return TSvfCommand::Undefined;
}

/// The first command whose name begins the statement, ignoring case.
TSvfCommand CommandOfStatement(std::string_view Statement) {
  // Matches in table order, so "PIOMAP" is found as PIO, which stands before it; both are dropped,
  // so loading gives the same outcome.
  for (Integer I = 0; I < cSvfCommandCount; ++I) {
    const std::string_view Name = cCommands[I].Name;
    if (Statement.size() >= Name.size() && StringsEqual(Statement.substr(0, Name.size()), Name)) return TSvfCommand(I);
  }
  return TSvfCommand::Undefined;
}

/// The words of a statement, separated by blanks and commas; a value in parentheses is one word
/// with the blanks inside it left out (a value may be broken over several lines).
std::vector<AnsiString> Words(std::string_view S) {
  // "SDR 16 TDI (12 34) TDO (ABCD)" gives SDR, 16, TDI, 1234, TDO, ABCD. An opening parenthesis
  // also ends a word, so "TDI(1234)" splits the same way.
  std::vector<AnsiString> Result;
  size_t I = 0;
  while (I < S.size()) {
    const char C = S[I];
    if (C == ' ' || C == ',' || C == '\t' || C == ')') {
      ++I;
    } else if (C == '(') {
      AnsiString Value;
      for (++I; I < S.size() && S[I] != ')'; ++I)
        if (S[I] != ' ' && S[I] != '\t') Value += S[I];
      Result.push_back(std::move(Value));
    } else {
      size_t J = I;
      while (J < S.size() && S[J] != ' ' && S[J] != ',' && S[J] != '(' && S[J] != ')' && S[J] != '\t') ++J;
      Result.emplace_back(S.substr(I, J - I));
      I = J;
    }
  }
  return Result;
}

// The whole text must be a decimal number: "16X", a negative value or one too large for Integer
// gives false.
bool ReadCount(std::string_view Text, Integer& Value) {
  if (Text.empty()) return false;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && End == Text.data() + Text.size() && Value >= 0;
}

// from_chars also reads "inf" and "nan", so the value is tested for being finite before it can
// reach a wait.
bool ReadNumber(std::string_view Text, double& Value) {
  if (Text.empty()) return false;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && End == Text.data() + Text.size() && std::isfinite(Value) && Value >= 0;
}

bool IsHex(std::string_view S) {
  if (S.empty()) return false;
  for (char C : S)
    if (!std::isxdigit(static_cast<unsigned char>(C))) return false;
  return true;
}

/// Every position where Mask holds "0" set to "0".
AnsiString Masked(AnsiString Bits, std::string_view Mask) {
  // Bits "1011" under mask "1100" become "1000". Masking both the expected and the captured bits
  // makes the ignored positions equal.
  for (size_t I = 0; I < Bits.size() && I < Mask.size(); ++I)
    if (Mask[I] == '0') Bits[I] = '0';
  return Bits;
}

/// A count of clocks or microseconds read from a number, within what a wait can mean.
Int64 ClampedCount(double Value) { return Int64(std::ceil(std::min(Value, 1e15))); }

}  // namespace

const char* SvfCommandName(TSvfCommand Kind) { return cCommands[Integer(Kind)].Name; }
bool SvfCommandKept(TSvfCommand Kind) { return cCommands[Integer(Kind)].Kept; }

// Run-Test/Idle is the end and run state until a statement names another.
TSerialVectorProcessor::TSerialVectorProcessor(bool StopOnError, bool SkipIdentification)
    : FEndDR(RUN_TEST_IDLE),
      FEndIR(RUN_TEST_IDLE),
      FRunState(RUN_TEST_IDLE),
      FEndState(RUN_TEST_IDLE),
      FStopOnError(StopOnError),
      FSkipIdentification(SkipIdentification),
      FTimer(std::make_unique<THighResTimer>(nullptr)) {
  FTimer->SetEnabled(true);
}

// Defined here, where the timer's full type is included, since deleting it through its owning
// pointer needs that.
TSerialVectorProcessor::~TSerialVectorProcessor() = default;

// ---- Reading ------------------------------------------------------------------------------------

bool TSerialVectorProcessor::ReadStatement(std::string_view Text, size_t& Pos, AnsiString& Statement) {
  // FReader carries the comment and skipping state from one call to the next, so LoadFile resets
  // it for a new file. Pos moves past what was read; false means that the text was already used up
  // on entry.
  TReader& R = FReader;
  Statement.clear();
  if (Pos >= Text.size()) return false;
  while (Pos < Text.size()) {
    char C = Text[Pos++];
    const char Previous = std::exchange(R.Previous, C);
    if (C == '\r' || C == '\n') {
      if (FSkipIdentification) {
        // This comment arms the skipping, which starts at the next character outside a comment and
        // lasts until another "!" comment begins. The statements between the two never reach the
        // list.
        if (SameText(Trim(R.Comment), "CHECKING SILICON ID")) R.Pending = true;
        R.Comment.clear();
      }
      R.InComment = false;
      // A line end becomes one blank, so words on neighbouring lines stay apart; after CR the LF
      // adds no second one.
      if (!R.Skipping && (Statement.empty() || Statement.back() != ' ')) Statement += ' ';
      continue;
    }
    if (R.InComment) {
      R.Comment += C;
      continue;
    }
    if (C == '!') {
      R.InComment = true;
      R.Comment.clear();
      R.Skipping = false;
      continue;
    }
    if (C == '/' && Previous == '/') {
      R.InComment = true;
      // The first slash was taken as statement text before the second showed that a comment
      // begins, so it is removed again.
      if (!Statement.empty() && Statement.back() == '/') Statement.pop_back();
      continue;
    }
    if (C == ';' || static_cast<unsigned char>(C) < 4) {
      // While skipping, a terminator does not end the statement, so a whole stretch is passed over
      // within one call.
      if (!R.Skipping) return true;
      continue;
    }
    if (C == '\t') C = ' ';
    if (FSkipIdentification) {
      if (R.Pending) {
        R.Skipping = true;
        R.Pending = false;
      }
      if (R.Skipping) continue;
    }
    Statement += C;
  }
  // Text after the last terminator still comes back as a statement; LoadFile ignores it when it is
  // blank.
  return true;
}

bool TSerialVectorProcessor::LoadFile(const AnsiString& FileName, TStrings* List) {
  FErrorCount = 0;
  List->Clear();
  if (!FileExists(FileName)) {
    ShowError("File " + FileName + " Not Found");
    return false;
  }
  // Runs on leaving the function, so the kept statements are written beside the source file even
  // when some statement was not recognised.
  TScopeExit Save([&] { SaveStringsToFileChecked(List, ChangeFileExt(FileName, ".SVFOUT")); });
  std::ifstream In(FileName, std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  FReader = TReader();
  bool Result = true;
  size_t Pos = 0;
  AnsiString Statement;
  while (ReadStatement(Text, Pos, Statement)) {
    const AnsiString Trimmed = Trim(Statement);
    if (Trimmed.empty()) continue;
    const TSvfCommand Kind = CommandOfStatement(Trimmed);
    // An unknown statement is counted and left out, and reading goes on, so ErrorCount covers the
    // whole file.
    if (Kind == TSvfCommand::Undefined) {
      ++FErrorCount;
      Result = false;
    } else if (SvfCommandKept(Kind)) {
      List->Add(Trimmed);
    }
  }
  return Result;
}

// ---- Playing ------------------------------------------------------------------------------------

Integer TSerialVectorProcessor::Play(TStrings* List) {
  // Returns the number of bits scanned. 0 stands for an empty port and for a play that was ended
  // early, but also for a list without scans.
  if (!Port) return 0;
  FDR = TScanRegister();
  FTotalBits = 0;
  Port.OpenChannel();
  Port.ResetTAP();
  BeginStatusBarProgress("Programming Device Via JTAG...", List->Count());
  // From here on the channel is closed and the progress display ended on any way out, including an
  // exception from a channel call.
  TScopeExit Close([&] {
    Port.CloseChannel();
    EndStatusBarProgress();
  });
  const Integer Count = List->Count();
  for (Integer I = 0; I < Count; ++I) {
    const AnsiString Record = UpperCase(List->Strings(I));
    // A scan needs the record after it, because a RUNTEST there sets the wait used between repeats
    // of the scan.
    const AnsiString Next = I + 1 < Count ? UpperCase(List->Strings(I + 1)) : AnsiString();
    // With FStopOnError off a failed record is passed over and playing continues; a stop by the
    // user ends it in either case.
    if (!ExecuteRecord(I, Record, Next) && (FStopOnError || FStop)) {
      if (FStop) ShowError("Serial Vector Play Stopped In Statement " + IntToStr(I + 1));
      return 0;
    }
    StepStatusBarProgress();
  }
  return Integer(std::min<Int64>(FTotalBits, MaxInt));
}

// Returns false so that a check can show its message and leave in one statement. Numbers are shown
// from 1, and a long record is cut to 200 characters.
bool TSerialVectorProcessor::Fail(Integer RecordNumber, const AnsiString& Record, std::string_view Why) {
  ShowError("Serial Vector Error In Statement " + IntToStr(RecordNumber + 1) + ": " + AnsiString(Why) + "\r\r" +
            Record.substr(0, 200));
  return false;
}

bool TSerialVectorProcessor::ExecuteRecord(Integer RecordNumber, const AnsiString& Record,
                                           const AnsiString& NextRecord) {
  const std::vector<AnsiString> W = Words(Record);
  if (W.empty()) return true;
  switch (ParseRunTest(Record, true)) {
    case TRunTest::TooLong:
      return Fail(RecordNumber, Record,
                  "RUNTEST asks for more than " + std::to_string(cSvfMaxRunTestClocks) + " clocks or " +
                      std::to_string(cSvfMaxRunTestSeconds) + " seconds");
    case TRunTest::Run:
      // The clocks must run in the requested state, so the TAP goes there first. An ENDSTATE given
      // once also applies to later RUNTEST records that name none.
      if (!GotoStableState(Port, FRunState) || !RunTest()) return false;
      return !FEndStateGiven || GotoStableState(Port, FEndState);
    case TRunTest::None: break;
  }
  struct TGiven {
    const AnsiString* Tdi = nullptr;
    const AnsiString* Tdo = nullptr;
    const AnsiString* Mask = nullptr;
    const AnsiString* Smask = nullptr;
  } Given;
  TSvfCommand Scan = TSvfCommand::Undefined;
  Integer Length = 0;
  for (size_t I = 0; I < W.size(); ++I) {
    const TSvfCommand Kind = CommandOfToken(W[I]);
    if (Kind == TSvfCommand::ENDDR || Kind == TSvfCommand::ENDIR) {
      const TTapState State = I + 1 < W.size() ? GetTapStateFromName(W[I + 1]) : TapState_Undefined;
      if (!IsStableTapState(State)) {
        ShowError("Illegal Stable State Specified\r\r" + (I + 1 < W.size() ? W[I + 1].substr(0, 200) : AnsiString()));
        return false;
      }
      (Kind == TSvfCommand::ENDDR ? FEndDR : FEndIR) = State;
      return true;
    }
    if (Kind == TSvfCommand::SDR || Kind == TSvfCommand::SIR) {
      Scan = Kind;
      if (I + 1 >= W.size() || !ReadCount(W[I + 1], Length))
        return Fail(RecordNumber, Record, "the scan has no valid length");
      ++I;
    } else if (Kind == TSvfCommand::STATE) {
      AnsiString Path;
      for (size_t J = I + 1; J < W.size(); ++J) Path += W[J] + " ";
      // STATE takes all the remaining words as its path, so nothing after it in the record is
      // read.
      return ProcessStatePath(Port, Path);
    } else if (Scan != TSvfCommand::Undefined && I + 1 < W.size()) {
      const AnsiString** Slot = StringsEqual(W[I], "TDI")     ? &Given.Tdi
                                : StringsEqual(W[I], "TDO")   ? &Given.Tdo
                                : StringsEqual(W[I], "MASK")  ? &Given.Mask
                                : StringsEqual(W[I], "SMASK") ? &Given.Smask
                                                              : nullptr;
      // The value is consumed with its keyword, so it is never looked up as a command itself.
      if (Slot) *Slot = &W[++I];
    }
  }
  if (Scan == TSvfCommand::Undefined) return true;

  // The register takes the record's values. A new length needs a new TDI; a mask not given then
  // cares about every bit again.
  TScanRegister& R = Scan == TSvfCommand::SDR ? FDR : FIR;
  const bool NewLength = Length != R.Length;
  if (NewLength && !Given.Tdi && Length > 0) return Fail(RecordNumber, Record, "a new scan length needs TDI");
  for (const AnsiString* Text : {Given.Tdi, Given.Tdo, Given.Mask, Given.Smask}) {
    if (!Text) continue;
    if (!IsHex(*Text)) return Fail(RecordNumber, Record, "a value is not hexadecimal");
    // A hexadecimal digit supplies 4 bits, so a long scan must come with a quarter of its length
    // in digits. This keeps a short record from claiming a huge length and the memory for it.
    if (Length > cSvfMaxPaddedScan && Int64(Text->size()) * 4 < Length)
      return Fail(RecordNumber, Record, "a value is shorter than the scan");
  }
  // Only now, with the length bounded by the values' text, the register takes them.
  TScanRegister New = R;
  if (NewLength) {
    New.Tdo.clear();
    New.Mask.assign(size_t(Length), '1');
    New.Smask.assign(size_t(Length), '1');
  }
  const std::pair<const AnsiString*, AnsiString*> Targets[] = {
      {Given.Tdi, &New.Tdi}, {Given.Tdo, &New.Tdo}, {Given.Mask, &New.Mask}, {Given.Smask, &New.Smask}};
  for (const auto& [Text, Target] : Targets) {
    if (!Text) continue;
    if (Length == 0) {
      Target->clear();
      continue;
    }
    *Target = HexStringToBinaryString(*Text, Length);
    // Returning here leaves the register as it was, since New is still a separate copy.
    if (Integer(Target->size()) != Length) return Fail(RecordNumber, Record, "a value is wider than the scan");
  }
  New.Length = Length;
  R = std::move(New);

  // Sets the wait for repeating this scan from the RUNTEST that follows it. Any other statement
  // leaves the settings alone, and a refused one is reported when its own turn comes.
  if (!Trim(NextRecord).empty()) ParseRunTest(NextRecord, false);
  if (Length == 0) return true;
  return Scan == TSvfCommand::SIR ? ExecuteSIR(Length, Given.Tdo != nullptr) : ExecuteSDR(Length, Given.Tdo != nullptr);
}

// Reads a RUNTEST into the FRun fields. Execute is false for the look ahead from a scan, which
// takes the wait and run state but not ENDSTATE, as that belongs to the statement's own execution.
TSerialVectorProcessor::TRunTest TSerialVectorProcessor::ParseRunTest(const AnsiString& Record, bool Execute) {
  const std::vector<AnsiString> W = Words(Record);
  if (W.empty() || CommandOfToken(W[0]) != TSvfCommand::RUNTEST) return TRunTest::None;
  size_t I = 1;
  TTapState RunState = FRunState;
  if (I < W.size() && IsStableTapState(GetTapStateFromName(W[I]))) RunState = GetTapStateFromName(W[I++]);
  Int64 Count = 0, MinUs = 0;
  bool Tck = true, Any = false;
  TTapState EndState = TapState_Undefined;
  for (; I < W.size(); ++I) {
    double Value = 0;
    if (StringsEqual(W[I], "MAXIMUM")) {
      // Steps over the number as well; "MAXIMUM 2 SEC" would otherwise be taken for a minimum time
      // of 2 seconds. The unit left behind is no number and is passed over.
      ++I;  // the longest time is not kept to
      continue;
    }
    if (StringsEqual(W[I], "ENDSTATE") && I + 1 < W.size()) {
      EndState = GetTapStateFromName(W[++I]);
      continue;
    }
    if (!ReadNumber(W[I], Value) || I + 1 >= W.size()) continue;
    const AnsiString& Unit = W[I + 1];
    if (StringsEqual(Unit, "TCK") || StringsEqual(Unit, "SCK")) {
      // Fractions are rounded up, so 2.5 becomes 3 clocks. The cap inside ClampedCount keeps the
      // conversion to Int64 in range for enormous numbers.
      Count = ClampedCount(Value);
      Tck = StringsEqual(Unit, "TCK");
      Any = true;
      ++I;
    } else if (StringsEqual(Unit, "SEC")) {
      MinUs = ClampedCount(Value * 1e6);
      Any = true;
      ++I;
    }
  }
  // A statement asking for more than the limits is refused, and never sets the retry wait.
  if (Count > cSvfMaxRunTestClocks || MinUs > cSvfMaxRunTestSeconds * 1000000) return TRunTest::TooLong;
  // Set before the test for a count, so a RUNTEST that names just a state still changes the state
  // for later ones.
  FRunState = RunState;
  if (!Any || (Count < 1 && MinUs < 1)) return TRunTest::None;
  FRunCount = Count;
  FRunClocksTck = Tck;
  FRunMinUs = MinUs;
  if (Execute && EndState != TapState_Undefined) {
    FEndState = EndState;
    FEndStateGiven = true;
  }
  return TRunTest::Run;
}

// FStop stays set once the user has asked to stop, so all the loops above this call end, and
// messages are not asked for again.
bool TSerialVectorProcessor::StopWanted() {
  if (!FStop && ProcessUserAbortMessages()) FStop = true;
  return FStop;
}

bool TSerialVectorProcessor::RunTest() {
  constexpr Int64 ClocksBetweenChecks = 65536;
  constexpr Int64 WaitSliceUs = 1000000;
  if (FRunClocksTck) {
    const TTapState State = Port.CurrentTapState();
    // Test-Logic-Reset is held with TMS at 1, the other stable states with TMS at 0; the wrong
    // level would move the TAP on the first clock.
    const Integer Stay = State == TEST_LOGIC_RESET ? 1 : 0;
    for (Int64 I = 0; I < FRunCount; ++I) {
      // Asking after each clock would be slow, so the first check comes at clock 65,536 and
      // shorter runs are not interrupted.
      if (I % ClocksBetweenChecks == ClocksBetweenChecks - 1 && StopWanted()) return false;
      Port.NextState(Stay);
    }
  }
  Port.FlushJTAGBuffer();
  // The wait goes in slices, so that a long one can be stopped.
  for (Int64 Us = std::max<Int64>(TimingMode == 1 ? FRunCount / 10 : FRunCount, FRunMinUs); Us > 0;) {
    // 2.5 seconds go as 1,000,000, 1,000,000 and 500,000 microseconds, with a check for a stop
    // after the first two. The total is the larger of the clock count, or a tenth of it in timing
    // mode 1, and the minimum time.
    const Int64 Slice = std::min(Us, WaitSliceUs);
    ProgrammingWaits().WaitMicroseconds(*FTimer, Cardinal(Slice));
    Us -= Slice;
    if (Us > 0 && StopWanted()) return false;
  }
  return !FStop;
}

// Shifts FDR and, when the bits that come back are wrong, waits and shifts again. The bits are
// added to the total once, however many attempts are made.
bool TSerialVectorProcessor::ExecuteSDR(Integer Length, bool TdoGiven) {
  FTotalBits += Length;
  // A TDO remembered from an earlier record is not compared; this record must give its own.
  // Without a comparison the first attempt counts as good.
  const bool Compare = TdoGiven && Integer(FDR.Tdo.size()) == Length && Integer(FDR.Mask.size()) == Length;
  const AnsiString Expected = Compare ? Masked(FDR.Tdo, FDR.Mask) : AnsiString();
  if (!GotoStableState(Port, RUN_TEST_IDLE)) return false;
  Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
  for (Integer Attempt = 1;; ++Attempt) {
    bool Ok = true;
    if (Compare) {
      const AnsiString Captured = Port.ShiftDR_String_InOut(FDR.Tdi, DeviceIndex);
      Ok = Captured.size() == Expected.size() && Masked(Captured, FDR.Mask) == Expected;
    } else {
      Port.ShiftDR_String_In(FDR.Tdi, DeviceIndex);
    }
    Port.NextState(0);  // DRPAUSE
    // The TAP goes to the ENDDR state after the last failed attempt too, so the next record starts
    // from a stable state.
    if (Ok || Attempt == cScanAttempts) return GotoStableState(Port, FEndDR) && Ok;
    // From the pause these levels lead through Exit2, Shift, Exit1 and Update to Run-Test/Idle,
    // where RunTest then spends the wait.
    for (Integer Tms : {1, 0, 1, 1, 0}) Port.NextState(Tms);  // DREXIT2 .. IDLE
    if (TimingMode != 1) {
      // Each repeat waits about a quarter longer, up to the limits: 1,000 clocks become 1,250,
      // then 1,562. The longer values stay in force until another RUNTEST sets them.
      FRunCount = std::min(FRunCount + FRunCount / 4, cSvfMaxRunTestClocks);
      FRunMinUs = std::min(FRunMinUs + FRunMinUs / 4, cSvfMaxRunTestSeconds * 1000000);
    }
    if (!RunTest()) return false;
    Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
  }
}

// Shifts FIR a single time; unlike a data scan, a mismatch is not tried again.
bool TSerialVectorProcessor::ExecuteSIR(Integer Length, bool TdoGiven) {
  if (!GotoStableState(Port, RUN_TEST_IDLE)) return false;
  const bool Compare = TdoGiven && Integer(FIR.Tdo.size()) == Length && Integer(FIR.Mask.size()) == Length;
  // A device missing from the chain gives -1, which no scan length equals, so that case ends here
  // too, before anything is shifted.
  const Integer DeviceLength = Port.InstructionLength(DeviceIndex);
  if (Length != DeviceLength) {
    ShowError("Instruction Length Error\r\rThe scan has " + IntToStr(Length) +
              " bits, the device's instruction register " + IntToStr(DeviceLength));
    return false;
  }
  Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_IR);
  AnsiString Captured;
  if (Compare) Captured = Port.ShiftIR_String_InOut(FIR.Tdi, DeviceIndex);
  else Port.ShiftIR_String_In(FIR.Tdi, DeviceIndex);
  Port.NextState(0);  // IRPAUSE
  // The end state is reached before the captured bits are judged, so a mismatch still leaves the
  // TAP stable.
  if (!GotoStableState(Port, FEndIR)) return false;
  FTotalBits += Length;
  return !Compare || Masked(Captured, FIR.Mask) == Masked(FIR.Tdo, FIR.Mask);
}

// ---- The unit's routines ------------------------------------------------------------------------

namespace {
bool LoadWith(const AnsiString& FileName, TStrings* List, bool StopOnError, bool SkipIdentification) {
  BeginHourGlass(-11);
  TScopeExit End([] { EndHourGlass(); });
  TSerialVectorProcessor Processor(StopOnError, SkipIdentification);
  // A file whose statements were all dropped is no error but gives false as well, without a
  // message.
  if (Processor.LoadFile(FileName, List)) return List->Count() > 0;
  ShowError("Errors Found When Loading Serial Vector File: " + ExtractFileName(FileName) + "\r\r" +
            "     Lines With Errors: " + IntToStr(Processor.ErrorCount()));
  return false;
}
}  // namespace

bool LoadSerialVectorFile(const AnsiString& FileName, TStrings* List, bool StopOnError) {
  return LoadWith(FileName, List, StopOnError, false);
}

bool LoadSerialVectorFileSkipIdCheck(const AnsiString& FileName, TStrings* List, bool StopOnError) {
  return LoadWith(FileName, List, StopOnError, true);
}

Integer PlaySerialVectorList(TStrings* List, IJTagChannel* Channel, Integer DeviceIndex, bool StopOnError,
                             Byte TimingMode) {
  BeginHourGlass(-11);
  TScopeExit End([] { EndHourGlass(); });
  TSerialVectorProcessor Processor(StopOnError, false);
  // With a null channel the port is empty, and Play returns 0 without doing anything.
  Processor.Port = TJtagPort(Channel);
  Processor.DeviceIndex = DeviceIndex;
  Processor.TimingMode = TimingMode;
  return Processor.Play(List);
}

}  // namespace qw
