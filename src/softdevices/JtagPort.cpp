/*
 * Carries JTAG operations from the programming code to the host's channel object and supplies the
 * waits between them. Most TJtagPort methods hand an interface method pointer, FChannel and the
 * arguments to OleCheck and return what comes back; the bit-string ones widen the text on the way
 * in and turn results back into UTF-8. Two free functions find a driver's channel and index by
 * going through its soft device. Waits go through one file-wide pointer, so a replacement set
 * there reaches all users of ProgrammingWaits at once.
 */
#include "softdevices/JtagPort.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "runtime/HighResTimer.h"
#include "runtime/System.h"

namespace qw {

using namespace RT_SoftDevices;

bool TJtagPort::OpenChannel() { return OleCheck(&IJTagChannel::OpenChannel, FChannel); }
void TJtagPort::CloseChannel() { OleCheck(&IJTagChannel::CloseChannel, FChannel); }
void TJtagPort::FlushJTAGBuffer() { OleCheck(&IJTagChannel::FlushJTAGBuffer, FChannel); }

TTapState TJtagPort::CurrentTapState() { return OleCheck(&IJTagChannel::CurrentTapState, FChannel); }
void TJtagPort::NextState(Integer Tms) { OleCheck(&IJTagChannel::NextState, FChannel, Tms); }
// The starting state is the caller's word: it is passed on as given and not compared here with
// CurrentTapState, so it must match where the TAP really is.
void TJtagPort::MoveFromStateToState(TTapState From, TTapState To) {
  OleCheck(&IJTagChannel::MoveFromStateToState, FChannel, From, To);
}
void TJtagPort::ForceToState(TTapState State) { OleCheck(&IJTagChannel::ForceToState, FChannel, State); }
void TJtagPort::ResetTAP() { OleCheck(&IJTagChannel::ResetTAP, FChannel); }

void TJtagPort::LoadIR_In(Cardinal Instruction, Integer Index) {
  OleCheck(&IJTagChannel::LoadIR_In, FChannel, Instruction, Index);
}
Cardinal TJtagPort::LoadIR_InOut(Cardinal Instruction, Integer Index) {
  return OleCheck(&IJTagChannel::LoadIR_InOut, FChannel, Instruction, Index);
}
Cardinal TJtagPort::LoadDR_InOut(Cardinal Data, Integer BitCount, Integer Index) {
  return OleCheck(&IJTagChannel::LoadDR_InOut, FChannel, Data, BitCount, Index);
}
void TJtagPort::ShiftIR_Word_In(Cardinal Instruction, Integer Index) {
  OleCheck(&IJTagChannel::ShiftIR_Word_In, FChannel, Instruction, Index);
}
void TJtagPort::ShiftDR_String_In(std::string_view Bits, Integer Index) {
  OleCheck(&IJTagChannel::ShiftDR_String_In, FChannel, Utf8ToWide(Bits), Index);
}
AnsiString TJtagPort::ShiftDR_String_InOut(std::string_view Bits, Integer Index) {
  return WideToUtf8(OleCheck(&IJTagChannel::ShiftDR_String_InOut, FChannel, Utf8ToWide(Bits), Index));
}
void TJtagPort::ShiftIR_String_In(std::string_view Bits, Integer Index) {
  OleCheck(&IJTagChannel::ShiftIR_String_In, FChannel, Utf8ToWide(Bits), Index);
}
AnsiString TJtagPort::ShiftIR_String_InOut(std::string_view Bits, Integer Index) {
  return WideToUtf8(OleCheck(&IJTagChannel::ShiftIR_String_InOut, FChannel, Utf8ToWide(Bits), Index));
}
void TJtagPort::Shift_Word_In(Cardinal Value, Integer BitCount, Integer Index) {
  OleCheck(&IJTagChannel::Shift_Word_In, FChannel, Value, BitCount, Index);
}
Cardinal TJtagPort::Shift_Word_InOut(Cardinal Value, Integer Flag, Integer Index) {
  return OleCheck(&IJTagChannel::Shift_Word_InOut, FChannel, Value, Flag, Index);
}
void TJtagPort::Shift_String_In(std::string_view Bits, Integer Index) {
  OleCheck(&IJTagChannel::Shift_String_In, FChannel, Utf8ToWide(Bits), Index);
}

Integer TJtagPort::GetDeviceCount() { return OleCheck(&IJTagChannel::GetDeviceCount, FChannel); }
AnsiString TJtagPort::GetStringForDevicesOnChain() {
  return WideToUtf8(OleCheck(&IJTagChannel::GetStringForDevicesOnChain, FChannel));
}
// Takes two calls: the device is fetched first, and its reference is held while the length is
// read. No real length equals -1, so comparing a scan's length with the result fails for a missing
// device.
Integer TJtagPort::InstructionLength(Integer Index) {
  ComPtr<IJTagDevice> Device = OleCheck(&IJTagChannel::GetDevice, FChannel, Index);
  if (!Device) return -1;
  return OleCheck(&IJTagDevice::GetInstructionLength, Device);
}
// FChannel is tested here, so an empty port gives nil without any call being made on it.
ComPtr<IBitLevelJTagChannel> TJtagPort::BitLevel() {
  ComPtr<IBitLevelJTagChannel> Result;
  if (FChannel) Supports(FChannel.Get(), Result);
  return Result;
}

ComPtr<IJTagChannel> GetJTagChannelForDriver(ITesselDriver* TesselDriver) {
  if (!TesselDriver) return nullptr;
  ComPtr<ITesselDevice> Device = OleCheck(&ITesselDriver::GetTesselDevice, TesselDriver);
  if (!Device) return nullptr;
  return OleCheck(&ITesselDevice::JTagChannel, Device);
}

// 0 is also the index of a chain's first device, so a caller recognises a missing soft device by
// the nil channel from GetJTagChannelForDriver, not by this result.
Integer GetJTagIndexForDriver(ITesselDriver* TesselDriver) {
  if (!TesselDriver) return 0;
  ComPtr<ITesselDevice> Device = OleCheck(&ITesselDriver::GetTesselDevice, TesselDriver);
  if (!Device) return 0;
  return OleCheck(&ITesselDevice::JTagIndex, Device);
}

void TProgrammingWaits::WaitMilliseconds(Cardinal Ms) { WaitMS(Ms); }
void TProgrammingWaits::WaitMicroseconds(THighResTimer& Timer, Cardinal Us) { Timer.Delay(Us); }

namespace {
TProgrammingWaits RealWaits;
TProgrammingWaits* CurrentWaits = &RealWaits;
}  // namespace

TProgrammingWaits& ProgrammingWaits() { return *CurrentWaits; }
// A null argument selects RealWaits, so CurrentWaits is never null and ProgrammingWaits can
// dereference it untested. The pointer is borrowed: call this with nullptr before an installed
// object is destroyed.
void SetProgrammingWaits(TProgrammingWaits* Waits) { CurrentWaits = Waits ? Waits : &RealWaits; }

}  // namespace qw
