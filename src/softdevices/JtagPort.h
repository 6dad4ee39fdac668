// The host's JTAG channel as the programming routines drive it: each operation is called through
// the safecall boundary (a failure raises in the caller), bit strings cross as 8-bit text, and the
// routines' waits go through one replaceable place.
#pragma once

#include "base/Com.h"
#include "softdevices/RT_SoftDevices.idl.h"

namespace qw {

class THighResTimer;

using RT_SoftDevices::IBitLevelJTagChannel;
using RT_SoftDevices::IJTagChannel;
using RT_SoftDevices::ITesselDevice;
using RT_SoftDevices::ITesselDriver;
using RT_SoftDevices::TTapState;

/// One JTAG chain; a device is addressed by its index, the others stay in bypass. Bit strings hold
/// one "0" or "1" per bit, the last character shifted first.
class TJtagPort {
public:
  explicit TJtagPort(IJTagChannel* AChannel = nullptr) : FChannel(AChannel) {}
  IJTagChannel* Channel() const { return FChannel.Get(); }
  explicit operator bool() const { return bool(FChannel); }

  bool OpenChannel();
  void CloseChannel();
  void FlushJTAGBuffer();

  TTapState CurrentTapState();
  void NextState(Integer Tms);
  void MoveFromStateToState(TTapState From, TTapState To);
  void ForceToState(TTapState State);
  void ResetTAP();

  void LoadIR_In(Cardinal Instruction, Integer Index);
  Cardinal LoadIR_InOut(Cardinal Instruction, Integer Index);
  Cardinal LoadDR_InOut(Cardinal Data, Integer BitCount, Integer Index);
  void ShiftIR_Word_In(Cardinal Instruction, Integer Index);
  void ShiftDR_String_In(std::string_view Bits, Integer Index);
  AnsiString ShiftDR_String_InOut(std::string_view Bits, Integer Index);
  void ShiftIR_String_In(std::string_view Bits, Integer Index);
  AnsiString ShiftIR_String_InOut(std::string_view Bits, Integer Index);
  void Shift_Word_In(Cardinal Value, Integer BitCount, Integer Index);
  Cardinal Shift_Word_InOut(Cardinal Value, Integer Flag, Integer Index);
  void Shift_String_In(std::string_view Bits, Integer Index);

  Integer GetDeviceCount();
  /// Eight hexadecimal characters per device, device i at characters 8i + 1 to 8i + 8.
  AnsiString GetStringForDevicesOnChain();
  /// The instruction length of the device at Index; -1 when the chain has no such device.
  Integer InstructionLength(Integer Index);
  /// The channel's bit-level access; nil when it offers none.
  ComPtr<IBitLevelJTagChannel> BitLevel();

private:
  ComPtr<IJTagChannel> FChannel;
};

/// The channel of a driver's soft device and the device's index on it; nil and 0 without driver or
/// soft device.
ComPtr<IJTagChannel> GetJTagChannelForDriver(ITesselDriver* TesselDriver);
Integer GetJTagIndexForDriver(ITesselDriver* TesselDriver);

/// Where the programming routines wait: busy waits in milliseconds on the tick count (the channel
/// is given time after a flush), and waits in microseconds on a high-resolution timer. A test puts
/// its own in place to see the waits without spending them.
class TProgrammingWaits {
public:
  virtual ~TProgrammingWaits() = default;
  virtual void WaitMilliseconds(Cardinal Ms);
  virtual void WaitMicroseconds(THighResTimer& Timer, Cardinal Us);
};
TProgrammingWaits& ProgrammingWaits();
/// Installs Waits (nullptr: the real ones again); the caller keeps ownership.
void SetProgrammingWaits(TProgrammingWaits* Waits);

}  // namespace qw
