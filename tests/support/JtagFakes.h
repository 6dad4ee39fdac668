// The host's soft-device services as the tests play them: a JTAG chain that follows the TAP with
// the controller's table, journals every call (and the routines' waits) in order, holds fake
// devices, answers scripted captures and reports calls made in the wrong state; an SPI flash
// behind the chain's access core; a driver and soft device around the chain; and the error boxes
// collected from the dialog service.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "softdevices/RT_SoftDevices.fakes.h"
#include "softdevices/JtagPort.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"

namespace qw::test {

using RT_SoftDevices::TTapState;

/// A device on the fake chain.
struct TFakeChainDevice {
  Integer InstructionLength = 8;
  Cardinal IdCode = 0;
};

class TFakeSpiFlash;

class TFakeJtagChain {
public:
  TFakeJtagChain();
  ~TFakeJtagChain();

  void AddDevice(TFakeChainDevice Device);
  /// Lets a query of the channel find its bit-level access.
  void OfferBitLevel();

  /// The journal of the channel, its bit-level access and the waits, as texts.
  std::vector<std::string> Calls() const { return Journal.Texts(); }
  /// The calls from the first whose text begins with From (all of them when From is empty).
  std::vector<std::string> CallsFrom(std::string_view From) const;
  void Clear() { Journal.Clear(); }
  /// Checks the calls against Golden (naming the first that differs) and that none came in the
  /// wrong state; then clears the journal.
  void ExpectCalls(const std::vector<std::string>& Golden);

  /// Captures answered by the shifts that return data, oldest first; when none is queued the
  /// handlers below answer, else zeros of the shifted length (0 for words).
  std::deque<std::string> DRCaptures, IRCaptures;
  std::deque<Cardinal> WordCaptures;
  std::function<std::string(const std::string& Bits, Integer Index)> OnShiftDR;
  /// The level GetTDO answers.
  Byte Tdo = 0;

  /// The instruction last loaded into each device (-1: none).
  std::vector<Int64> Instructions;
  TTapState State = RT_SoftDevices::TapState_Undefined;
  Integer Opened = 0, Closed = 0;
  /// Calls made in a state where they do not belong ("ShiftDR_String_In in IDLE").
  std::vector<std::string> Faults;

  idl::TFakeJournal Journal;
  RT_SoftDevices::TFakeIJTagChannel Channel;
  RT_SoftDevices::TFakeIBitLevelJTagChannel Bits;
  std::vector<std::unique_ptr<RT_SoftDevices::TFakeIJTagDevice>> Devices;

private:
  void Expect(bool Ok, const char* Call, std::string_view Where);
};

/// The state after one clock with the TMS level, by the controller's table.
TTapState NextTapState(TTapState State, Integer Tms);

/// Journals the waits into a chain's journal ("WaitMS(40)", "WaitUS(1250)") instead of spending
/// them, while it lives.
class TRecordedWaits : public TProgrammingWaits {
public:
  explicit TRecordedWaits(idl::TFakeJournal& Journal);
  ~TRecordedWaits() override;
  void WaitMilliseconds(Cardinal Ms) override;
  void WaitMicroseconds(THighResTimer& Timer, Cardinal Us) override;

private:
  idl::TFakeJournal& FJournal;
};

/// A serial flash with a status register behind the SPI access core: every data scan while the
/// device holds the access instruction (3) is read as header, command and data; the reply is laid
/// out where the controller reads it.
class TFakeSpiFlash {
public:
  TFakeSpiFlash(TFakeJtagChain& Chain, Integer DeviceIndex, Integer PageSize, Integer PagesPerBlock, Integer Blocks);
  std::vector<Byte> Memory;
  Integer PageSize, PagesPerBlock;
  Integer PageAddressStep = 0x200, BlockAddressStep = 0x1000;
  Byte Status = 0x9C;  // ready, density 1Ch, standard page size
  /// The commands received: "status", "erase 001000", "buffer 4 bytes", "program 000400", "read 000200".
  std::vector<std::string> Log;
  /// The reply digits a scan of Digits hexadecimal digits answers with the given reply.
  static std::string CaptureFor(std::string_view ReplyHex, size_t ScanBits);

private:
  std::string Answer(const std::string& Bits);
  std::vector<Byte> FBuffer;
};

/// A soft device on a chain and its driver, with the device parameters the driver answers.
struct TFakeSoftDevice {
  explicit TFakeSoftDevice(TFakeJtagChain* Chain, Integer JTagIndex = 0);
  /// Device and driver hold each other: the references are dropped before either goes.
  ~TFakeSoftDevice();
  /// The device resets, takes 1000 bits of any file and then reports itself programmed.
  void AcceptDownloads(const char16_t* Description);
  RT_SoftDevices::TFakeITesselDevice Device;
  RT_SoftDevices::TFakeITesselDriver Driver;
  std::map<std::string, std::string> Parameters;
};

/// The message boxes shown while it lives, answered OK.
class TErrorSink {
public:
  explicit TErrorSink(int Answers = 200);
  /// "Caption: text" of each box, oldest first.
  std::vector<std::string> Boxes() const;
  /// The texts only.
  std::vector<std::string> Texts() const;
  /// The texts shown since the last call.
  std::vector<std::string> Take();

private:
  size_t FTaken = 0;
  TDialogScript FScript;
};

/// The device routines' fixture: a chain at rest in IDLE, a soft device at index 1 on it, the
/// waits recorded in the chain's journal and the boxes collected.
class DeviceRoutineTest : public FormTest {
protected:
  DeviceRoutineTest() { Chain.State = RT_SoftDevices::RUN_TEST_IDLE; }
  /// Writes Bytes as the file Name of the temporary folder and answers its path.
  std::string Write(const std::string& Name, const std::string& Bytes);
  void ExpectCalls(const std::vector<std::string>& Golden) { Chain.ExpectCalls(Golden); }

  TTempFolder Temp;
  TFakeJtagChain Chain;
  TRecordedWaits Waits{Chain.Journal};
  TFakeSoftDevice Soft{&Chain, 1};
  TErrorSink Errors;
};

/// The bits of a hexadecimal text, four per digit, most significant first.
std::string HexBits(std::string_view Hex);
std::string Reversed(std::string S);

}  // namespace qw::test
