/*
 * Reads, resets and programs Altera devices on a JTAG chain. The FPGA routines load an
 * instruction, walk the port into the data shift state and toggle the clock and data lines one
 * write at a time, while the CPLD routines send fixed instruction sequences or hand a
 * serial-vector file to the player. Routines that open the channel here also close it through a
 * scope guard, so an exception from a failed call does not leave it open. Two constant tables
 * supply the per-device cell numbers and the per-family start-up clocks.
 */
#include "softdevices/AlteraFPGA.h"

#include <fstream>
#include <iterator>

#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "softdevices/SoftDeviceProcs.h"
#include "runtime/Dialogs.h"
#include "runtime/Numbers.h"
#include "runtime/Text.h"
#include "runtime/StatusBar.h"
#include "softdevices/DownloadStages.h"
#include "softdevices/SerialVectorFormat.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// One device's numbers for its configuration-done cell. ReadConfigDone uses just the difference A
// - B, and treats A == 0 as no entry.
struct TCell {
  const char* Base;
  Integer A, B;
};
// Names are matched whole, so package variants such as EP2SGX30C and EP2SGX30D need a row each
// even with equal numbers. A is greater than B in every row, which keeps the shift count in
// ReadConfigDone positive for an index on the chain.
constexpr TCell cCells[] = {
    {"EP1C3", 113, 69},      {"EP1C4", 310, 198},      {"EP1C6", 194, 121},     {"EP1C12", 258, 163},
    {"EP1C20", 310, 197},    {"EP1S10", 439, 391},     {"EP1S20", 599, 533},    {"EP1S25", 719, 635},
    {"EP1S30", 751, 667},    {"EP1S40", 843, 741},     {"EP1S60", 1043, 923},   {"EP1S80", 1259, 1121},
    {"EP1SGX10G", 343, 295}, {"EP1SGX25G", 555, 471},  {"EP1SGX40G", 647, 545}, {"EP2S15", 380, 379},
    {"EP2S30", 564, 563},    {"EP2S60", 732, 731},     {"EP2S90", 916, 915},    {"EP2S130", 1140, 1139},
    {"EP2S180", 1360, 1315}, {"EP2C5", 166, 97},       {"EP2C8", 199, 119},     {"EP2C20", 323, 193},
    {"EP2C35", 483, 296},    {"EP2C50", 458, 280},     {"EP2C70", 630, 391},    {"EP3C10", 201, 126},
    {"EP3C16", 360, 224},    {"EP3C25", 244, 149},     {"EP3C40", 544, 343},    {"EP3C55", 388, 241},
    {"EP3C80", 438, 271},    {"EP3C120", 540, 336},    {"EP2SGX30C", 564, 563}, {"EP2SGX30D", 564, 563},
    {"EP2SGX60C", 732, 731}, {"EP2SGX60D", 732, 731},  {"EP2SGX60E", 732, 731}, {"EP2SGX90E", 672, 671},
    {"EP2SGX90F", 672, 671}, {"EP2SGX130G", 816, 815}, {"EP1AGX60C", 732, 731}, {"EP1AGX60D", 732, 731},
    {"EP1AGX60E", 732, 731}, {"EP1AGX90E", 672, 671},  {"EP3SL50", 502, 122},   {"EP3SL70", 502, 122},
    {"EP3SL110", 758, 186},  {"EP3SL150", 758, 186},   {"EP3SL200", 894, 190},  {"EP3SL340", 1134, 278},
    {"EP3SE50", 502, 122},   {"EP3SE80", 502, 122},    {"EP3SE110", 758, 186},  {"EP3SE260", 990, 238},
};

struct TStartUp {
  const char* Family;
  Integer Clocks;
};
// Keyed by family name, not by device name as cCells is. A family left out gets the fallback of
// AlteraStartUpClocks.
constexpr TStartUp cStartUps[] = {{"Cyclone", 175},    {"Cyclone2", 300},  {"Cyclone3", 3181},
                                  {"Stratix", 175},    {"StratixGX", 175}, {"Stratix2", 300},
                                  {"Stratix2GX", 300}, {"Stratix3", 4436}, {"ArriaGX", 300}};

/// The configuration-done cell's value; 0 without a channel, bit-level access or table entry.
Byte ReadConfigDone(const AnsiString& BaseName, IJTagChannel* Channel, Integer Index) {
  TJtagPort Port(Channel);
  ComPtr<IBitLevelJTagChannel> Bits = Port.BitLevel();
  if (!Port || !Bits) return 0;
  Port.OpenChannel();
  TScopeExit Close([&] { Port.CloseChannel(); });
  Port.LoadIR_In(4, Index);
  Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
  Integer A = 0, B = 0;
  if (!AlteraConfigDoneCell(BaseName, A, B) || A == 0) {
    Port.MoveFromStateToState(SHIFT_DR, RUN_TEST_IDLE);  // not left in the shift state
    return 0;
  }
  // The distance to the cell plus one clock for each chain position from Index to the end. For
  // EP1C3 (113, 69) at index 0 in a chain of two this is 44 * 3 + 2 - 0 = 134 clocks.
  const Integer Clocks = (A - B) * 3 + Port.GetDeviceCount() - Index;
  for (Integer I = 0; I < Clocks; ++I) Port.NextState(0);
  // TDO is sampled while the port is still in the shift state; the step with 1 below leaves that
  // state, so the read has to come first.
  OleCheck(&IBitLevelJTagChannel::Read, Bits);
  const Byte Result = OleCheck(&IBitLevelJTagChannel::GetTDO, Bits);
  Port.NextState(1);
  Port.MoveFromStateToState(EXIT1_DR, RUN_TEST_IDLE);
  return Result;
}

/// The family record of the driver's family; nil without a device manager or record.
ComPtr<IDeviceFamily> FamilyRecord(ITesselDriver* Driver) {
  ComPtr<IDeviceManager> Manager = GetDeviceManager();
  if (!Manager) return nullptr;
  ComPtr<IDeviceFamilyManager> Families = OleCheck(&IDeviceManager::GetDeviceFamilyManager, Manager);
  if (!Families) return nullptr;
  return OleCheck(&IDeviceFamilyManager::GetFamily, Families,
                  WideToUtf8(OleCheck(&IDeviceInformation::GetFamilyName, Driver)));
}

/// The bit-level clocking of a configuration.
struct TClocks {
  // Borrowed, not owned: the caller's ComPtr has to outlive this object. Tck, Tdi and Tms each set
  // one line, and Write then sends the lines together, so several changes can share one write.
  IBitLevelJTagChannel* Bits;
  void Tck(Byte V) { OleCheck(&IBitLevelJTagChannel::SetTCK, Bits, V); }
  void Tdi(Byte V) { OleCheck(&IBitLevelJTagChannel::SetTDI, Bits, V); }
  void Tms(Byte V) { OleCheck(&IBitLevelJTagChannel::SetTMS, Bits, V); }
  void Write() { OleCheck(&IBitLevelJTagChannel::Write, Bits); }
  void Low() {
    Tck(0);
    Write();
  }
  // Puts the next data bit on TDI in the same write that drops the clock, so the bit is in place
  // before High raises the clock and the device samples it.
  void LowWith(Byte D) {
    Tck(0);
    Tdi(D);
    Write();
  }
  void High() {
    Tck(1);
    Write();
  }
};

Integer PlayCpldFile(ITesselDriver* Driver, const AnsiString& Filename, IJTagChannel* Channel, Integer Index,
                     bool SkipIdCheck) {
  if (!Channel) return 0;
  if (Index < 0) {
    ShowError("JTAG Device Index Out of Range");
    return 0;
  }
  TStringList List;
  // The two loaders differ in whether the file's ID check is kept: MAX_Program keeps it,
  // MAX2_Program skips it. A file that does not load ends the call with 0 before anything is
  // played.
  if (!(SkipIdCheck ? LoadSerialVectorFileSkipIdCheck(Filename, &List, true)
                    : LoadSerialVectorFile(Filename, &List, true)))
    return 0;
  const Integer Bits = PlaySerialVectorList(&List, Channel, Index, true, 1);
  // Zero bits played is the failure signal. The driver is needed just for the device name in this
  // message.
  if (Bits == 0)
    ShowError("Device Programming Error\r\rProblem Detected While Programming\rDevice: " +
              WideToUtf8(OleCheck(&IDeviceInformation::GetDeviceName, Driver)));
  return Bits;
}

}  // namespace

// On a miss A and B stay untouched, which is why ReadConfigDone sets both to 0 before the call.
bool AlteraConfigDoneCell(std::string_view BaseName, Integer& A, Integer& B) {
  for (const TCell& C : cCells)
    if (StringsEqual(BaseName, C.Base)) {
      A = C.A;
      B = C.B;
      return true;
    }
  return false;
}

Integer AlteraStartUpClocks(std::string_view FamilyName) {
  for (const TStartUp& S : cStartUps)
    if (StringsEqual(FamilyName, S.Family)) return S.Clocks;
  return 175;
}

Cardinal CycloneStratix_ReadUserCode(IJTagChannel* JtagChannel, Integer JTagIndex) {
  return ReadUserCodeGeneric(JtagChannel, JTagIndex, 7);
}

Cardinal MAX_ReadUserCode(IJTagChannel* JtagChannel, Integer JTagIndex) {
  return ReadUserCodeGeneric(JtagChannel, JTagIndex, 7);
}

TDeviceState CycloneStratix_GetDeviceState(const AnsiString& BaseName, IJTagChannel* JtagChannel, Integer JTagIndex) {
  // ReadConfigDone also answers 0 without bit-level access or for a device not in the table, so
  // Reset means that no set cell was seen.
  return ReadConfigDone(BaseName, JtagChannel, JTagIndex) != 0 ? eDeviceState_Programmed : eDeviceState_Reset;
}

bool CycloneStratix_ResetDevice(const AnsiString& BaseName, IJTagChannel* JtagChannel, Integer JTagIndex) {
  if (!JtagChannel) return false;
  {
    // The inner block makes the guard close the channel before CycloneStratix_GetDeviceState opens
    // it again for its own read.
    TJtagPort Port(JtagChannel);
    Port.OpenChannel();
    TScopeExit Close([&] { Port.CloseChannel(); });
    Port.ForceToState(RUN_TEST_IDLE);
    Port.LoadIR_In(2, JTagIndex);
    Port.ForceToState(RUN_TEST_IDLE);
  }
  return CycloneStratix_GetDeviceState(BaseName, JtagChannel, JTagIndex) == eDeviceState_Reset;
}

// Runs in a fixed order: instruction 2, a one-second wait, the start-up clocks, the file's bytes,
// 128 trailing ones, then instruction 3 with its closing clocks. The port stays in the data shift
// state from the start-up clocks to the end of the trailing bits, so nothing in between may move
// it.
Integer CycloneStratix_Program(ITesselDriver* TesselDriver, const AnsiString& Filename, IJTagChannel* JtagChannel,
                               Integer JTagIndex) {
  TJtagPort Port(JtagChannel);
  ComPtr<IBitLevelJTagChannel> Bits = Port.BitLevel();
  if (!Port || !FileExists(Filename) || !Bits) return 0;
  std::ifstream In(Filename, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // The limit keeps the bit count within Integer: at most 268435455 bytes count, giving
  // 2147483640. A file of 1000 bytes gives 8000. The number is fixed before anything is sent and
  // includes bytes that are skipped below.
  const Integer Result = Integer(std::min<size_t>(Bytes.size(), MaxInt / 8) * 8);
  TClocks C{Bits.Get()};
  Port.OpenChannel();
  bool Progress = false;
  // The flag lets the guard end the progress bar only when it was begun and not yet ended,
  // whichever step throws.
  TScopeExit Close([&] {
    if (Progress) EndStatusBarProgress();
    Port.CloseChannel();
  });
  Port.FlushJTAGBuffer();
  ProgrammingWaits().WaitMilliseconds(40);
  ComPtr<IDeviceFamily> Family = TesselDriver ? FamilyRecord(TesselDriver) : nullptr;
  // Only families whose record sets this key get the extra instruction, and it has to go out
  // before instruction 2. Without a driver or a family record the step is left out.
  if (Family && OleCheck(&IDeviceFamily::GetBooleanValueByKey, Family, AnsiString("ND_ActiveDisengage"))) {
    Port.ForceToState(RUN_TEST_IDLE);
    Port.LoadIR_In(0x2D0, JTagIndex);
  }
  Port.ForceToState(RUN_TEST_IDLE);
  Port.LoadIR_In(2, JTagIndex);
  ProgrammingWaits().WaitMilliseconds(1000);
  // TDI is held at 1 through all the start-up clocks and returns to 0 only after them.
  C.Tdi(1);
  C.Write();
  Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
  const Integer StartUp =
      AlteraStartUpClocks(TesselDriver ? WideToUtf8(OleCheck(&IDeviceInformation::GetFamilyName, TesselDriver)) : "");
  for (Integer I = 0; I < StartUp; ++I) {
    C.Low();
    C.High();
  }
  C.Tdi(0);
  C.Tms(0);
  C.Tck(0);
  C.Write();
  BeginStatusBarProgress("Programming Device Via JTAG...", Integer(Bytes.size()));
  Progress = true;
  // Compared with the byte index in the loop below, so a value of 4 leaves out the first four
  // bytes of the file. Without a record or a valid key nothing is left out.
  const Integer Skip =
      Family && OleCheck(&IDeviceFamily::IsKeyValidForInteger, Family, AnsiString("ND_ProgramBitsToIgnore"))
          ? OleCheck(&IDeviceFamily::GetIntegerValueByKey, Family, AnsiString("ND_ProgramBitsToIgnore"))
          : 0;
  for (size_t I = 0; I < Bytes.size(); ++I) {
    if (Int64(I) >= Skip) {
      const Byte B = Byte(Bytes[I]);
      // Least significant bit first: the byte 0x06 goes out as 0, 1, 1, 0, 0, 0, 0, 0.
      for (int Bit = 0; Bit < 8; ++Bit) {
        // Behind the first position the clock drops in a write of its own, so TDI changes only
        // once the clock is already low.
        if (JTagIndex > 0) C.Low();
        C.LowWith(Byte(B >> Bit & 1));
        C.High();
      }
    }
    // Skipped bytes step the bar too, since its range is the whole file.
    StepStatusBarProgress();
  }
  for (int I = 0; I < 128; ++I) {
    C.LowWith(1);
    C.High();
  }
  if (JTagIndex == 0) C.Low();
  C.Tdi(0);
  C.Write();
  C.Tck(0);
  C.Write();
  // The tail needs one more clock for each position before the device: none at index 0, two at
  // index 2. The step with 1 then leaves the shift state.
  for (Integer I = 0; I < JTagIndex; ++I) Port.NextState(0);
  Port.NextState(1);
  Port.MoveFromStateToState(EXIT1_DR, RUN_TEST_IDLE);
  EndStatusBarProgress();
  // Cleared so that the guard does not end the bar a second time.
  Progress = false;
  Port.LoadIR_In(3, JTagIndex);
  // 200 rounds of two steps make 400 clocks, with TDI alternating between 0 and 1.
  for (int I = 0; I < 200; ++I) {
    C.Tdi(0);
    C.Write();
    Port.NextState(0);
    C.Tdi(1);
    C.Write();
    Port.NextState(0);
  }
  Port.ForceToState(RUN_TEST_IDLE);
  return Result;
}

bool MAX_ResetDevice(ITesselDriver* TesselDriver, const AnsiString&, IJTagChannel* JtagChannel, Integer JTagIndex) {
  if (!JtagChannel) return false;
  TJtagPort Port(JtagChannel);
  Port.OpenChannel();
  TScopeExit Close([&] { Port.CloseChannel(); });
  const AnsiString Codes = Port.GetStringForDevicesOnChain();
  // The chain string holds eight hex digits per device, so index 1 reads characters 8 to 15. A
  // negative index or one past the end gives code 0.
  const size_t At = JTagIndex >= 0 ? size_t(JTagIndex) * 8 : AnsiString::npos;
  const Cardinal OnChain = At < Codes.size() ? Cardinal(HexToIntDef(Codes.substr(At, 8), 0)) : 0;
  const Cardinal Expected = OleCheck(&IDeviceInformation::GetIdCode, TesselDriver);
  // The same device whatever its revision: the version bits stay out of the comparison.
  if ((GetMaskedIdCode(OnChain) & 0x0FFFFFFF) != (GetMaskedIdCode(Expected) & 0x0FFFFFFF)) return false;
  Port.ForceToState(RUN_TEST_IDLE);
  Port.LoadIR_In(0x3FF, JTagIndex);
  Port.LoadIR_In(0x332, JTagIndex);
  // The queued instructions are flushed before the wait, so that the delay counts from when they
  // were sent and not from when they were queued.
  Port.FlushJTAGBuffer();
  ProgrammingWaits().WaitMilliseconds(100);
  Port.LoadIR_In(0x00A, JTagIndex);
  Port.FlushJTAGBuffer();
  ProgrammingWaits().WaitMilliseconds(100);
  Port.LoadIR_In(0x006, JTagIndex);
  Port.LoadIR_In(0x3FF, JTagIndex);
  Port.FlushJTAGBuffer();
  return true;
}

// Unlike MAX_ResetDevice this compares no ID code and ignores the driver. True means that the
// sequence was sent; nothing is read back.
bool MAX2_ResetDevice(ITesselDriver*, const AnsiString&, IJTagChannel* JtagChannel, Integer JTagIndex) {
  if (!JtagChannel) return false;
  TJtagPort Port(JtagChannel);
  Port.OpenChannel();
  TScopeExit Close([&] { Port.CloseChannel(); });
  // Shifts one word, given in hex and turned into a 15-digit binary string, into the data register
  // selected by the instruction loaded just before. Load and Data calls therefore belong in pairs.
  auto Data = [&](std::string_view Hex) {
    const AnsiString Text = HexStringToBinaryString(Hex, 15);
    Port.ForceToState(RUN_TEST_IDLE);
    Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
    Port.ShiftDR_String_In(Text, JTagIndex);
    Port.NextState(0);
  };
  auto Load = [&](std::initializer_list<Cardinal> Instructions) {
    for (Cardinal I : Instructions) Port.LoadIR_In(I, JTagIndex);
  };
  auto FlushAndWait = [&](Cardinal Ms) {
    Port.FlushJTAGBuffer();
    ProgrammingWaits().WaitMilliseconds(Ms);
  };
  Port.ForceToState(RUN_TEST_IDLE);
  // Three rounds follow, each loading 0x203, shifting a word and loading 0x2F2. The first two wait
  // 500 ms after that; the third goes straight on to 0x201 and 0x3FF.
  Load({0x3FF, 0x2CC, 0x203});
  Data("0000");
  Load({0x2F2});
  FlushAndWait(500);
  Load({0x203});
  Data("0001");
  Load({0x2F2});
  FlushAndWait(500);
  Load({0x203});
  Data("0041");
  Load({0x2F2, 0x201, 0x3FF});
  Port.FlushJTAGBuffer();
  return true;
}

Integer MAX_Program(ITesselDriver* TesselDriver, const AnsiString& Filename, IJTagChannel* JtagChannel,
                    Integer JTagIndex) {
  return PlayCpldFile(TesselDriver, Filename, JtagChannel, JTagIndex, false);
}

Integer MAX2_Program(ITesselDriver* TesselDriver, const AnsiString& Filename, IJTagChannel* JtagChannel,
                     Integer JTagIndex) {
  return PlayCpldFile(TesselDriver, Filename, JtagChannel, JTagIndex, true);
}

}  // namespace qw
