// Erasing and programming a serial flash behind an FPGA: an SPI access core (a configuration file
// made for the device) is loaded into the FPGA first; then every flash operation is one data scan
// carrying a fixed header, the flash command and its data, and the bits captured in the same scan
// are the flash's answer. The flash's geometry comes from the driver's device parameters.
#pragma once

#include <vector>

#include "softdevices/JtagPort.h"

namespace qw {

class TInSystemFlashController {
public:
  /// Reads the geometry and makes sure the access core answers; a device whose parameters do not
  /// convert shows "Unsupported Device", and the controller then refuses every operation. An
  /// operation reports a core that does not answer, and refuses addresses beyond the three bytes
  /// (16 MB) of the flash commands.
  explicit TInSystemFlashController(ITesselDriver* Driver);

  bool Supported() const { return FSupported; }
  /// Erases every block of every sector.
  bool EraseAll();
  bool Erase(Int64 StartAddress, Integer BlockCount);
  /// Programs the file's image from the byte address; Message tells the outcome.
  bool Program(const AnsiString& FileName, Int64 StartAddress, AnsiString& Message);

  Integer PageSize() const { return FPageSize; }
  Integer BlockSize() const { return FBlockSize; }

  /// The scan of a command with its data (both hexadecimal text) and the flash's reply; empty
  /// without a channel.
  AnsiString SpiCommand(std::string_view Command, std::string_view Data);

private:
  bool ReadParameters();
  /// The page size (which the core's status register selects) and the block size.
  bool ReadPageSize();
  /// The core answers and the geometry is known; reports what is missing.
  bool Ready();
  bool OpenChannel();
  void CloseChannel();
  Integer ReadStatus();
  bool IsAccessCoreReady();
  bool IsStandardPageSize();
  bool DownloadAccessCore();
  bool EnsureAccessCore();
  bool LoadFile(const AnsiString& FileName);
  AnsiString ReadPage(Int64 Address);
  void WritePage(Int64 Address, AnsiString Data);

  ComPtr<ITesselDriver> FDriver;
  AnsiString FHeader = "BAADF00D";
  Integer FBlocks = 0, FSectorsPerBitstream = 0, FBlocksPerSector = 0, FBlockSize = 0;
  Integer FPagesPerSector = 0, FPagesPerBlock = 0, FBlockAddressStep = 0, FPageSize = 0;
  Integer FPageAddressStep = 0;
  Byte FDensityCode = 0;
  std::vector<Byte> FImage;
  Integer FSectors = 0;
  bool FParametersRead = false, FSupported = false;
};

/// The six address digits of a flash command (the address's three low bytes).
AnsiString FlashAddressDigits(Int64 Address);

}  // namespace qw
