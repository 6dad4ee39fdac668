/*
 * Configures, resets and queries Xilinx FPGAs over JTAG, and programs or erases serial PROMs by
 * playing serial-vector files. TXilinxChain joins a driver's port with the device's index and
 * offers the shifts. The FPGA routines open the channel, load an instruction, shift data, return
 * to idle and close the channel on scope exit. The PROM routines depend on two stage runners, set
 * beforehand, for converting an MCS file and making the erase vectors. In-system flash work is
 * handed to TInSystemFlashController.
 */
#include "softdevices/XilinxFPGA.h"

#include <fstream>
#include <iterator>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "runtime/Dialogs.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"
#include "runtime/System.h"
#include "runtime/Text.h"
#include "runtime/StatusBar.h"
#include "softdevices/InSystemFlash.h"
#include "softdevices/SerialVectorFormat.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// This table is indexed by TXilinxConfigurationCommand and the next by TXilinxRegister, so their
// entries must keep the order of those enumerations.
constexpr Cardinal cCommandCodes[] = {7, 9, 8, 1, 4, 3, 5};
constexpr Cardinal cRegisterHeaders[] = {0x30008001, 0x30016001, 0x30012001, 0x3000C001, 0x3000A001, 0x30002001,
                                         0x30004015, 0x30000001, 0,          0,          0};

/// The routines' view of a driver's chain.
struct TXilinxChain {
  explicit TXilinxChain(ITesselDriver* Driver)
      : Driver(Driver), Port(GetJTagChannelForDriver(Driver).Get()), Index(GetJTagIndexForDriver(Driver)) {}
  ITesselDriver* Driver;
  TJtagPort Port;
  Integer Index;

  /// Bit 0 first: the channel shifts the last character first.
  static AnsiString WordText(Cardinal Value) {
    // For Value 1 the binary text ends in its only 1; reversed, it begins with it. As the last
    // character leaves first, a word goes out from bit 31 down to bit 0.
    const AnsiString Bits = IntToBinaryStr(Value, 32);
    return AnsiString(Bits.rbegin(), Bits.rend());
  }
  void Word(Cardinal Value) { Port.Shift_String_In(WordText(Value), 0); }
  void Register(TXilinxRegister R, Cardinal Value) {
    Word(cRegisterHeaders[R]);
    Word(Value);
  }
  void Command(TXilinxConfigurationCommand C) { Register(eXilinxRegister_Command, cCommandCodes[C]); }
  // The count shrinks with the device's index: 32 zero bits at index 0, 30 at index 2.
  void StartBits() { Port.Shift_Word_In(0, 32 - Index, 0); }
  void ZeroWord() { Port.Shift_Word_In(0, 32, 0); }
  // Expects the channel in SHIFT_DR. TMS 1 takes it to EXIT1_DR, and the way from there to idle
  // leads through UPDATE_DR, where the shifted data take effect.
  void LeaveDR() {
    Port.NextState(1);
    Port.MoveFromStateToState(EXIT1_DR, RUN_TEST_IDLE);
  }
  // Leaves the channel in SHIFT_DR so that words can follow directly; LeaveDR has to come before
  // the next instruction is loaded.
  void EnterDR(Cardinal Instruction) {
    Port.LoadIR_In(Instruction, Index);
    Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
  }
  void StartUp(Cardinal Instruction) {
    Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_IR);
    Port.ShiftIR_Word_In(Instruction, Index);
    // Names are compared whole, ignoring case, so "Spartan3" does not cover "Spartan3A": each
    // variant needs its own entry.
    static const char* const Direct[] = {"Virtex2P",  "Spartan3",   "Spartan3E",    "Spartan3L",
                                         "Spartan3A", "Spartan3AN", "Spartan3ADSP", "Spartan6",
                                         "Virtex2",   "Virtex4",    "Virtex5",      "Virtex6"};
    const AnsiString Family = WideToUtf8(OleCheck(&IDeviceInformation::GetFamilyName, Driver));
    bool Listed = false;
    for (const char* F : Direct) Listed = Listed || SameText(Family, F);
    if (Listed) {
      // From EXIT1_IR, TMS 1 leads to UPDATE_IR and TMS 0 to RUN_TEST_IDLE, where the thirteen
      // clocks are spent. Families not listed get theirs in SHIFT_DR instead; both branches end in
      // idle.
      Port.NextState(1);
      Port.NextState(0);
      for (int I = 0; I < 13; ++I) Port.NextState(0);
    } else {
      Port.MoveFromStateToState(EXIT1_IR, SHIFT_DR);
      for (int I = 0; I < 13; ++I) Port.NextState(0);
      Port.MoveFromStateToState(SHIFT_DR, RUN_TEST_IDLE);
    }
  }
  bool DeviceReset() { return OleCheck(&ITesselDriver::GetDeviceState, Driver) == eDeviceState_Reset; }
  AnsiString DeviceName() { return WideToUtf8(OleCheck(&IDeviceInformation::GetDeviceName, Driver)); }
};

// Goes through the data register twice on one open channel: the request words are sent under
// CfgIn, then the answer is read under CfgOut. A driver without a port gives 0.
Cardinal ReadStatusRegister(ITesselDriver* Driver, Cardinal CfgIn, Cardinal CfgOut,
                            std::initializer_list<Cardinal> Words) {
  TXilinxChain C(Driver);
  if (!C.Port) return 0;
  C.Port.OpenChannel();
  TScopeExit Close([&] { C.Port.CloseChannel(); });
  C.EnterDR(CfgIn);
  for (Cardinal W : Words) C.Word(W);
  C.LeaveDR();
  C.EnterDR(CfgOut);
  const Cardinal Result = C.Port.Shift_Word_InOut(0, 1, 0);
  C.LeaveDR();
  return Result;
}

// Both stay nil until SetXilinxSvfStageRunners is called. Until then the two generators answer an
// empty name, which the PROM routines report as a vector file that could not be generated.
TXilinxSvfStageRunner GMcsToSvf = nullptr;
TXilinxSvfStageRunner GMakeEraseSvf = nullptr;

/// Loads and plays a PROM's serial-vector file; its size, or 0 after the box Failure + the name.
Integer PlayPromFile(TXilinxChain& C, const AnsiString& SvfFile, const AnsiString& Failure) {
  TStringList List;
  if (!LoadSerialVectorFile(SvfFile, &List, true)) return 0;
  // The player answers 0 for failure. The size returned is that of the vector file in bytes, so
  // for an MCS source it is the converted file's size, not the source's.
  if (PlaySerialVectorList(&List, C.Port.Channel(), C.Index, true, 2) != 0) return GetFileSizeByName(SvfFile);
  ShowError(Failure + C.DeviceName());
  return 0;
}

}  // namespace

Cardinal XilinxCommandCode(TXilinxConfigurationCommand Command) { return cCommandCodes[Command]; }
Cardinal XilinxRegisterHeader(TXilinxRegister Register) { return cRegisterHeaders[Register]; }

void XilinxFPGA_WriteDeviceStartBits(ITesselDriver* TesselDriver) {
  TXilinxChain C(TesselDriver);
  if (C.Port) C.StartBits();
}

namespace {
/// Opens the chain, enters the data register with the configuration instruction and the start
/// bits, runs Body and closes; true when the driver then reports the device reset.
template <class F>
LongBool ResetWith(ITesselDriver* Driver, Cardinal CfgIn, F Body) {
  TXilinxChain C(Driver);
  if (!C.Port) return false;
  {
    C.Port.OpenChannel();
    TScopeExit Close([&] { C.Port.CloseChannel(); });
    C.EnterDR(CfgIn);
    C.StartBits();
    // Body starts in SHIFT_DR with the start bits already sent, and must call LeaveDR itself.
    Body(C);
  }
  // Asked after the inner block has closed the channel, because a state query may open it itself,
  // as XilinxFPGA_GetDeviceState does.
  return C.DeviceReset();
}
}  // namespace

// Works in two passes: the first writes the option register and runs the start-up instruction, the
// second enters the data register again to send SetAgHigh and a second option value.
LongBool XilinxFPGA_ResetDevice(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal, Cardinal JTAG_JStart) {
  return ResetWith(TesselDriver, JTAG_Cfg_In, [&](TXilinxChain& C) {
    C.Register(eXilinxRegister_ConfigurationOption, 0x00A0BF2D);
    C.Command(eXilinxConfigurationCommand_BeginStartupSequence);
    C.Command(eXilinxConfigurationCommand_ResetCrcRegister);
    C.ZeroWord();
    C.LeaveDR();
    C.StartUp(JTAG_JStart);
    C.EnterDR(JTAG_Cfg_In);
    // ResetWith sent the start bits of the first entry only; this second entry needs its own.
    C.StartBits();
    C.Command(eXilinxConfigurationCommand_SetAgHigh);
    // Differs from the first option value in bit 15 alone, which was set for the start-up and is
    // cleared here.
    C.Register(eXilinxRegister_ConfigurationOption, 0x00A03F2D);
    C.ZeroWord();
    C.LeaveDR();
  });
}

LongBool Virtex2_ResetDevice(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal, Cardinal,
                             Cardinal JTAG_JShutDown) {
  return ResetWith(TesselDriver, JTAG_Cfg_In, [&](TXilinxChain& C) {
    C.ZeroWord();
    C.ZeroWord();
    C.Word(0xE0000000);
    C.LeaveDR();
    C.Port.LoadIR_In(0x0B, C.Index);
    C.Port.LoadIR_In(JTAG_JShutDown, C.Index);
    // LoadIR_In ends in RUN_TEST_IDLE, the state EnterDR also moves on from, so TMS 0 holds the
    // channel there for the thirteen clocks.
    for (int I = 0; I < 13; ++I) C.Port.NextState(0);
    C.Port.ForceToState(RUN_TEST_IDLE);
  });
}

// This routine and the Virtex2 one below differ only in the request words; both ignore their last
// parameter.
Cardinal XilinxFPGA_GetDeviceStatusRegister(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal JTAG_Cfg_Out,
                                            Cardinal) {
  return ReadStatusRegister(TesselDriver, JTAG_Cfg_In, JTAG_Cfg_Out, {0x2800E001, 0});
}

Cardinal Virtex2_GetDeviceStatusRegister(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal JTAG_Cfg_Out,
                                         Cardinal) {
  return ReadStatusRegister(TesselDriver, JTAG_Cfg_In, JTAG_Cfg_Out, {0xFFFFFFFF, 0xAA995566, 0x2800E002, 0, 0, 0});
}

TDeviceState XilinxFPGA_GetDeviceState(ITesselDriver* TesselDriver, Cardinal BitMask) {
  TXilinxChain C(TesselDriver);
  if (!C.Port) return eDeviceState_Unknown;
  C.Port.OpenChannel();
  TScopeExit Close([&] { C.Port.CloseChannel(); });
  // An instruction of all ones is BYPASS in the JTAG standard, so nothing is started in the
  // device; what counts is the value shifted out meanwhile. With BitMask 0x20, 0x35 means
  // programmed and 0x11 means reset.
  return (C.Port.LoadIR_InOut(0xFFFFFFFF, C.Index) & BitMask) != 0 ? eDeviceState_Programmed : eDeviceState_Reset;
}

// Loads the instruction, then shifts 32 zero bits in while the code comes out. A driver without a
// port gives 0xFFFFFFFF.
Cardinal XilinxFPGA_ReadUserCode(ITesselDriver* TesselDriver, Cardinal JTAG_UserCode) {
  TXilinxChain C(TesselDriver);
  if (!C.Port) return 0xFFFFFFFF;
  C.Port.OpenChannel();
  TScopeExit Close([&] { C.Port.CloseChannel(); });
  C.Port.ForceToState(RUN_TEST_IDLE);
  C.Port.LoadIR_In(JTAG_UserCode, C.Index);
  return C.Port.LoadDR_InOut(0, 32, C.Index);
}

// The result is a number of bits taken from the file, not from the device: the size times eight
// for .bit and .cor, the header's "BITS:" number for a text file. It is 0 without a port, a file
// or a positive header number.
Integer XilinxFPGA_ProgramDevice(ITesselDriver* TesselDriver, const WideString& Filename, Cardinal JTAG_Cfg_In,
                                 Cardinal, Cardinal JTAG_JStart) {
  TXilinxChain C(TesselDriver);
  const AnsiString File = WideToUtf8(Filename);
  if (!C.Port || !FileExists(File)) return 0;
  const AnsiString Ext = ExtractFileExt(File);
  const bool Binary = SameText(Ext, ".bit") || SameText(Ext, ".cor");
  std::string Bytes;
  TStringList Lines;
  Integer Result = 0;
  if (Binary) {
    std::ifstream In(File, std::ios::binary);
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    // Capped before the multiplication: MaxInt / 8 is 268435455 bytes, and eight times that,
    // 2147483640, still fits an Integer.
    Result = Integer(std::min<size_t>(Bytes.size(), MaxInt / 8) * 8);
  } else {
    Lines.LoadFromFile(File);
    if (Lines.Count() <= 6) return 0;
    for (Integer I = 0; I < 7 && Result == 0; ++I) {
      const AnsiString Line = Lines[I];
      const size_t At = UpperCase(Line).find("BITS:");
      if (At == AnsiString::npos) continue;
      // "Bits: 1024" gives 1024. Text that is not a number counts as 0, and the search goes on to
      // the next line.
      Result = StrToIntDef(Trim(Line.substr(At + 5, 255)), 0);
    }
    if (Result <= 0) return 0;
  }
  BeginHourGlass(-11);
  TScopeExit Hourglass([] { EndHourGlass(); });
  C.Port.OpenChannel();
  // True while a status-bar progress is open, so that the scope exit ends it after an exception
  // too, and not a second time once the text branch has ended it.
  bool Progress = false;
  TScopeExit Close([&] {
    if (Progress) EndStatusBarProgress();
    C.Port.CloseChannel();
  });
  auto Prologue = [&](Integer Steps) {
    C.Port.FlushJTAGBuffer();
    ProgrammingWaits().WaitMilliseconds(40);
    C.Port.ForceToState(RUN_TEST_IDLE);
    C.EnterDR(JTAG_Cfg_In);
    C.StartBits();
    BeginStatusBarProgress("Programming Device Via JTag...", Steps);
    Progress = true;
  };
  if (Binary) {
    Prologue(Integer(Bytes.size()));
    AnsiString Pending;
    size_t Run = 0, Sent = 0;
    bool Synced = false;
    for (size_t I = 0; I < Bytes.size(); ++I) {
      const Byte B = Byte(Bytes[I]);
      if (!Synced) {
        // Counts 0xFF bytes in a row; any other byte starts the count again. In FF FF 00 FF FF FF
        // FF the data begin with the fourth byte, recognised at the seventh.
        Run = B == 0xFF ? Run + 1 : 0;
        if (Run == 4) {
          Synced = true;
          // The four 0xFF bytes were passed over while counting but belong to the data, so they
          // are put back. Sent starts at 4 to match: four more bytes make 8, and the first shift
          // carries 64 bits like the later full ones.
          for (int K = 0; K < 4; ++K) Pending.insert(0, "11111111");
          Sent = 4;
        }
        StepStatusBarProgress();
        continue;
      }
      AnsiString Text(8, '0');
      // Bit 0 becomes the first character, so 0x01 gives "10000000"; with the last character
      // leaving first, bit 7 goes out first.
      for (int Bit = 0; Bit < 8; ++Bit)
        if (B >> Bit & 1) Text[size_t(Bit)] = '1';
      // Put in front because the channel shifts from the end of the text: the earliest byte has to
      // stand last.
      Pending.insert(0, Text);
      if (++Sent % 8 == 0) {
        C.Port.Shift_String_In(Pending, 0);
        Pending.clear();
      }
      StepStatusBarProgress();
    }
    // Sends the remainder of fewer than eight bytes.
    if (!Pending.empty()) C.Port.Shift_String_In(Pending, 0);
    C.ZeroWord();
    C.LeaveDR();
    C.StartUp(JTAG_JStart);
  } else {
    Integer First = 0;
    // The header ends at the first line starting with 0 or 1. Prologue waits for this, since its
    // progress range is the number of lines left.
    while (First < Lines.Count() && (Lines[First].empty() || (Lines[First][0] != '0' && Lines[First][0] != '1')))
      ++First;
    if (First == Lines.Count()) return Result;
    Prologue(Lines.Count() - First);
    for (Integer I = First; I < Lines.Count(); ++I) {
      // Takes at most 32 characters of a line and reverses them, so that the line's first
      // character is shifted first.
      const AnsiString Line = Lines[I].substr(0, 32);
      C.Port.Shift_String_In(AnsiString(Line.rbegin(), Line.rend()), 0);
      StepStatusBarProgress();
    }
    C.ZeroWord();
    C.LeaveDR();
    EndStatusBarProgress();
    Progress = false;
    C.StartUp(JTAG_JStart);
  }
  return Result;
}

LongBool XilinxFPGA_ResetFlash(ITesselDriver* TesselDriver) {
  TInSystemFlashController Controller(TesselDriver);
  return Controller.EraseAll();
}

Integer XilinxFPGA_ProgramFlash(ITesselDriver* TesselDriver, const WideString& Filename) {
  TInSystemFlashController Controller(TesselDriver);
  AnsiString Message;
  const AnsiString File = WideToUtf8(Filename);
  if (!Controller.Program(File, 0, Message)) return 0;
  // Bits again, worked out in 64 bits: 300000000 bytes would make 2400000000, which is cut to
  // MaxInt.
  return Integer(std::min<Int64>(Int64(GetFileSizeByName(File)) * 8, MaxInt));
}

void SetXilinxSvfStageRunners(TXilinxSvfStageRunner McsToSvf, TXilinxSvfStageRunner MakeEraseSvf) {
  GMcsToSvf = McsToSvf;
  GMakeEraseSvf = MakeEraseSvf;
}

AnsiString ConvertMcsToSVF(ITesselDriver* TesselDriver, const AnsiString& McsFilename) {
  return GMcsToSvf ? GMcsToSvf(TesselDriver, McsFilename) : AnsiString();
}

AnsiString GenerateXilinxPromEraseSVF(ITesselDriver* TesselDriver) {
  // Only a base name for the runner; the name it answers is the file that gets played.
  const AnsiString Base = SpecialFolder_TemporarySlash() + "EraseXilinxProm.txt";
  return GMakeEraseSvf ? GMakeEraseSvf(TesselDriver, Base) : AnsiString();
}

Integer XilinxSerialPROM_ProgramDevice(ITesselDriver* TesselDriver, const WideString& Filename) {
  TXilinxChain C(TesselDriver);
  if (!C.Port) return 0;
  if (C.Index < 0) {
    ShowError("JTAG Device Index Out of Range");
    return 0;
  }
  AnsiString File = WideToUtf8(Filename);
  // The extension is matched ignoring case. A file with another extension is taken as a
  // serial-vector file and played as it is.
  if (SameText(ExtractFileExt(File), ".MCS")) {
    const AnsiString Svf = ConvertMcsToSVF(TesselDriver, File);
    if (Svf.empty()) {
      ShowError("Failed To Generate Serial Vector File For\r\r" + File);
      return 0;
    }
    File = Svf;
  }
  return PlayPromFile(C, File, "Device Programming Error\r\rProblem Detected While Programming\rDevice: ");
}

Integer XilinxSerialPROM_EraseDevice(ITesselDriver* TesselDriver) {
  TXilinxChain C(TesselDriver);
  if (!C.Port) return 0;
  if (C.Index < 0) {
    ShowError("JTAG Device Index Out of Range");
    return 0;
  }
  const AnsiString Svf = GenerateXilinxPromEraseSVF(TesselDriver);
  if (Svf.empty()) {
    ShowError("Failed To Generate Serial Vector File For\r\rEraseXilinxProm.txt");
    return 0;
  }
  return PlayPromFile(C, Svf, "Error While Erasing Device \r\rProblem Detected While Erasing \rDevice: ");
}

}  // namespace qw
