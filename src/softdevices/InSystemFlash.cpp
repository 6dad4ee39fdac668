/*
 * Erases and programs a serial flash through an FPGA that carries an SPI access core. The
 * constructor reads the geometry, loads the core if it does not answer and then reads the page
 * size; Ready repeats the last two checks before each erase or programming run. Flash commands
 * pass through SpiCommand, which needs the channel opened by OpenChannel beforehand. Program turns
 * the file into FImage, then into hexadecimal text one page at a time, and fills partly covered
 * pages with what the flash already holds.
 */
#include "softdevices/InSystemFlash.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "runtime/Dialogs.h"
#include "runtime/Numbers.h"
#include "runtime/SpecialFolders.h"
#include "runtime/System.h"
#include "runtime/StatusBar.h"
#include "softdevices/DownloadStages.h"
#include "softdevices/ProgramFileLoaders.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {
AnsiString Reversed(std::string_view S) { return AnsiString(S.rbegin(), S.rend()); }

/// The end of Text, Count characters (fewer when Text is shorter).
AnsiString Last(const AnsiString& Text, size_t Count) {
  // The size test keeps the subtraction from wrapping when Text is shorter than Count.
  return Text.size() <= Count ? Text : Text.substr(Text.size() - Count);
}

// Done becomes part of the format string, so it must not contain a percent sign. 8,000,000 bits in
// 2 seconds show as 4000 K Bits/Sec.
AnsiString Rate(std::string_view Done, Double Seconds, Double Bits) {
  // A run quicker than a tick of the clock has no rate to show.
  return Seconds > 0 ? Format(AnsiString(Done) + " %f Seconds at %f K Bits/Sec", {Seconds, Bits / Seconds / 1000})
                     : Format(AnsiString(Done) + " %f Seconds", {Seconds});
}
}  // namespace

// Higher digits are dropped without notice: 12345678h gives "345678". Erase and Program therefore
// check the range with FlashAddressesFit first.
AnsiString FlashAddressDigits(Int64 Address) {
  const AnsiString Digits = IntToHex(Address, 8);
  return Digits.substr(Digits.size() - 6);
}

namespace {

constexpr Int64 cFlashAddressLimit = 0x1000000;

/// Whether the addresses First to Last fit the flash commands' three address bytes; shows why not.
bool FlashAddressesFit(Int64 First, Int64 Last) {
  // Requiring Last >= First also refuses a range that runs backwards, as a negative address step
  // would make it.
  if (First >= 0 && Last >= First && Last < cFlashAddressLimit) return true;
  ShowError("The flash address $" + IntToHex(First < 0 ? First : Last, 8) +
            " does not fit the three address bytes of the flash commands");
  return false;
}

}  // namespace

TInSystemFlashController::TInSystemFlashController(ITesselDriver* Driver) : FDriver(Driver) {
  // The parameters come first because IsAccessCoreReady compares the status with FDensityCode,
  // which they supply.
  FParametersRead = ReadParameters();
  if (!FParametersRead) return;
  try {
    // A core that already answers is kept. If none can be loaded, FSupported stays false and Ready
    // tries again at the next operation.
    if (!IsAccessCoreReady() && !DownloadAccessCore()) return;
  } catch (const Exception&) {
    ShowError("Unsupported Device");
    return;
  }
  FSupported = ReadPageSize();
}

// Sends header, command, data and a closing 0 digit as one scan. The channel must already be open,
// as nothing here opens it.
AnsiString TInSystemFlashController::SpiCommand(std::string_view Command, std::string_view Data) {
  TJtagPort Port(GetJTagChannelForDriver(FDriver.Get()).Get());
  if (!Port) return {};
  const Integer Index = GetJTagIndexForDriver(FDriver.Get());
  const AnsiString Hex = FHeader + AnsiString(Command) + AnsiString(Data) + "0";
  const AnsiString Bits = Reversed(HexStringToBinaryString(Hex, Integer(Hex.size() * 4)));
  Port.LoadIR_In(3, Index);
  Port.MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR);
  const AnsiString Captured = Port.ShiftDR_String_InOut(Bits, Index);
  // In the JTAG state diagram a 1 and then a 0 lead from Exit1-DR through Update-DR to
  // Run-Test/Idle, where the move above starts.
  Port.NextState(1);
  Port.NextState(0);
  // The added 1 ends up as the last bit after the reversal, and the first 31 bits are then cut
  // off, so 76 captured bits leave 46. A reply too short for that gives an empty text.
  const AnsiString Reply = Reversed("1" + Captured);
  return Reply.size() <= 31 ? AnsiString() : BinaryStringToHexString(std::string_view(Reply).substr(31));
}

// A true result obliges the caller to call CloseChannel. Each method makes its own TJtagPort over
// the driver's channel, so the open channel has to outlast the port object used here.
bool TInSystemFlashController::OpenChannel() {
  TJtagPort Port(GetJTagChannelForDriver(FDriver.Get()).Get());
  if (!Port) return false;
  Port.OpenChannel();
  Port.FlushJTAGBuffer();
  ProgrammingWaits().WaitMilliseconds(40);
  Port.ForceToState(RUN_TEST_IDLE);
  Port.LoadIR_In(2, GetJTagIndexForDriver(FDriver.Get()));
  return true;
}

void TInSystemFlashController::CloseChannel() {
  TJtagPort Port(GetJTagChannelForDriver(FDriver.Get()).Get());
  if (Port) Port.CloseChannel();
}

Integer TInSystemFlashController::ReadStatus() {
  const AnsiString Reply = SpiCommand("D7", "00000000");
  Integer Status = 0;
  // A short or unreadable reply counts as status 0, which IsAccessCoreReady rejects because bit
  // 80h is clear.
  if (Reply.size() < 5 || !HexToInt(Reply.substr(3, 2), Status)) return 0;
  return Status;
}

bool TInSystemFlashController::IsAccessCoreReady() {
  if (!OpenChannel()) return false;
  TScopeExit Close([&] { CloseChannel(); });
  const Integer Status = ReadStatus();
  // Bits 3Ch must equal the density code: with code 2Ch, status ACh passes, while 2Ch fails for
  // want of bit 80h. A code with bits outside 3Ch would match no status.
  return (Status & 0x80) != 0 && (Status & 0x3C) == FDensityCode;
}

bool TInSystemFlashController::IsStandardPageSize() {
  if (!OpenChannel()) return false;
  TScopeExit Close([&] { CloseChannel(); });
  // Bit 0 clear selects ISF_PageSize in ReadPageSize, and bit 0 set selects ISF_PageSizeP2Mode.
  return (ReadStatus() & 1) == 0;
}

// One value that does not convert fails the whole read. Fields set before it keep their values, so
// FParametersRead has to guard their use.
bool TInSystemFlashController::ReadParameters() {
  try {
    auto Parameter = [&](const char* Name) {
      return WideToUtf8(OleCheck(&ITesselDriver::GetDeviceParameter, FDriver, Utf8ToWide(Name)));
    };
    FSectors = StrToInt(Parameter("ISF_Sectors"));
    FBlocks = StrToInt(Parameter("ISF_Blocks"));
    FSectorsPerBitstream = StrToInt(Parameter("ISF_SectorsPerBitstream"));
    FPagesPerSector = StrToInt(Parameter("ISF_PagesPerSectors"));
    FPagesPerBlock = StrToInt(Parameter("ISF_PagesPerBlocks"));
    FBlockAddressStep = StrToInt(Parameter("ISF_BaseBlockAddr"));
    FPageAddressStep = StrToInt(Parameter("ISF_BasePageAddr"));
    if (!Str2Byte(Parameter("ISF_MaskMemSize"), FDensityCode)) throw Exception("Failed to convert string to byte");
    // Keeps the division below from dividing by zero. With 256 pages per sector and 8 per block, a
    // sector has 32 blocks.
    if (FPagesPerBlock <= 0) throw Exception("No pages per block");
    FBlocksPerSector = FPagesPerSector / FPagesPerBlock;
    return true;
  } catch (const Exception&) {
    ShowError("Unsupported Device");
    return false;
  }
}

bool TInSystemFlashController::ReadPageSize() {
  try {
    // This opens and closes the channel itself, so ReadPageSize has to run before an operation
    // opens its own; Erase and Program call Ready first for that reason.
    const char* Name = IsStandardPageSize() ? "ISF_PageSize" : "ISF_PageSizeP2Mode";
    FPageSize = StrToInt(WideToUtf8(OleCheck(&ITesselDriver::GetDeviceParameter, FDriver, Utf8ToWide(Name))));
    FBlockSize = FPageSize * FPagesPerBlock;
    // A flash without pages cannot be written.
    if (FPageSize <= 0) throw Exception("No page size");
    return true;
  } catch (const Exception&) {
    ShowError("Unsupported Device");
    return false;
  }
}

bool TInSystemFlashController::Ready() {
  // Parameters that did not convert were reported when the controller was made; a missing core is
  // reported now, and the page size, which only the core can tell, is read once it answers.
  if (!FParametersRead || !EnsureAccessCore()) return false;
  if (!FSupported) FSupported = ReadPageSize();
  return FSupported;
}

bool TInSystemFlashController::DownloadAccessCore() {
  ComPtr<ITesselDevice> Device = FDriver ? OleCheck(&ITesselDriver::GetTesselDevice, FDriver) : nullptr;
  if (!Device) return false;
  const AnsiString Core = IncludeTrailingPathDelimiter(SpecialFolder_VerdaneSystem()) +
                          WideToUtf8(OleCheck(&IDeviceInformation::GetBaseName, Device)) + "_spi.cor";
  if (!FileExists(Core)) return false;
  AddDownloadMessage("Downloading SPI Access Core...");
  // The result is not used, because the core's own status decides below. The device is reset
  // first, and no file dialog appears.
  DownloadProgrammingFile(Device.Get(), Core, true, false);
  return IsAccessCoreReady();
}

bool TInSystemFlashController::EnsureAccessCore() {
  if (IsAccessCoreReady()) return true;
  // A failed download does not end the method; the status check that follows decides the result,
  // so both messages can appear.
  if (!DownloadAccessCore()) ShowError("Failed to download SPI Access Core");
  if (!IsAccessCoreReady()) {
    ShowError("Failed to verify status of downloaded SPI Access Core");
    return false;
  }
  return true;
}

bool TInSystemFlashController::EraseAll() { return Erase(0, FBlocksPerSector * FSectors); }

bool TInSystemFlashController::Erase(Int64 StartAddress, Integer BlockCount) {
  if (!Ready()) return false;
  // Only the last block's start needs checking: 512 blocks from 0 with a step of 1000h end at
  // 1FF000h, which fits. A count of zero has no last block.
  if (BlockCount > 0 && !FlashAddressesFit(StartAddress, StartAddress + Int64(BlockCount - 1) * FBlockAddressStep))
    return false;
  BeginHourGlass(-11);
  BeginStatusBarProgress("Erasing In System Flash Via JTag...", BlockCount);
  const DWORD Start = GetTickCount();
  {
    // Runs on a failed OpenChannel too, which keeps the progress bar and hourglass from staying
    // up; CloseChannel does nothing when there is no channel.
    TScopeExit End([&] {
      EndStatusBarProgress();
      CloseChannel();
      EndHourGlass();
    });
    if (!OpenChannel()) return false;
    SpiCommand("3D2A7FCF", "");
    ProgrammingWaits().WaitMilliseconds(100);
    SpiCommand("3D2A7FFC", "");
    ProgrammingWaits().WaitMilliseconds(100);
    for (Integer I = 0; I < BlockCount; ++I) {
      // With start 0 and a step of 1000h, block 3 sends "5000300000".
      SpiCommand("50" + FlashAddressDigits(StartAddress + Int64(I) * FBlockAddressStep) + "00", "");
      // The wait is fixed and the status is not polled, so 512 blocks take at least 51.2 seconds.
      ProgrammingWaits().WaitMilliseconds(100);
      StepStatusBarProgress();
    }
  }
  const Double Seconds = Double(DWORD(GetTickCount() - Start)) / 1000;
  AddDownloadMessage(Rate("Erase Completed in", Seconds, Double(FBlockSize) * BlockCount * 8));
  return true;
}

// Fills FImage in one of three ways: hex and ELF files go through the program loader, .bit files
// are cut at a marker, and other files are taken byte for byte.
bool TInSystemFlashController::LoadFile(const AnsiString& FileName) {
  FImage.clear();
  if (!FileExists(FileName)) return false;
  std::ifstream In(FileName, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (SameText(ExtractFileExt(FileName), ".hex") || IsElfFile(FileName)) {
    std::vector<Cardinal> Words(std::max<size_t>(Bytes.size(), 65536), 0);
    Int64 Size = 0;
    Integer Errors = 0;
    if (!LoadProgramFile(FileName, Words, Size, false, Errors)) return false;
    // The loader's words hold one byte each, hence the narrowing; the second test keeps a Size
    // larger than the buffer from reading past it.
    for (Int64 I = 0; I < Size && size_t(I) < Words.size(); ++I) FImage.push_back(Byte(Words[size_t(I)]));
    return true;
  }
  if (UpperCase(ExtractFileExt(FileName)) == ".BIT") {
    // Whatever comes before the first four FFh bytes in a row is dropped, and those four stay in
    // the image. A file without them is refused.
    const size_t Sync = Bytes.find(std::string(4, '\xFF'));
    if (Sync == std::string::npos) return false;
    FImage.assign(Bytes.begin() + std::ptrdiff_t(Sync), Bytes.end());
    return true;
  }
  FImage.assign(Bytes.begin(), Bytes.end());
  return !FImage.empty();
}

// The zero digits keep the scan running while the page comes back, two for each byte. The text can
// be longer than a page, so callers cut it with Last.
AnsiString TInSystemFlashController::ReadPage(Int64 Address) {
  const AnsiString Reply =
      SpiCommand("03" + FlashAddressDigits(Address) + "00", AnsiString(size_t(FPageSize) * 2, '0'));
  return Reply.size() > 9 ? Reply.substr(9) : AnsiString();
}

void TInSystemFlashController::WritePage(Int64 Address, AnsiString Data) {
  const size_t Digits = size_t(FPageSize) * 2;
  if (Data.size() < Digits) {
    // The missing tail comes from the flash, so bytes behind the image survive. With 264-byte
    // pages, 200 digits of Data take the last 328 of 528; if the read gave fewer, F digits fill
    // the gap before them.
    const AnsiString Rest = Last(ReadPage(Address), Digits - Data.size());
    Data += AnsiString(Digits - Data.size() - Rest.size(), 'F') + Rest;
  }
  // The page's data go out first, without its address; the second command then names the page, so
  // the two must stay in this order.
  SpiCommand("84000000", Data);
  SpiCommand("88" + FlashAddressDigits(Address), "");
  ProgrammingWaits().WaitMilliseconds(6);
}

bool TInSystemFlashController::Program(const AnsiString& FileName, Int64 StartAddress, AnsiString& Message) {
  BeginHourGlass(-11);
  TScopeExit Hourglass([] { EndHourGlass(); });
  // Message is set ahead of each step, so an early return already carries its reason.
  Message = "SPI Access Core is missing";
  if (!Ready()) return false;
  Message = "Failed to Load\r\r" + FileName;
  if (!LoadFile(FileName)) return false;
  const Int64 FirstPage = StartAddress / FPageSize;
  // Rounds up to whole pages, counting the bytes before the start. With 264-byte pages, address
  // 300 and 500 bytes, FirstPage is 1, the offset is 36 and Pages is 799 / 264 = 3.
  const Int64 Pages = (StartAddress % FPageSize + Int64(FImage.size()) + FPageSize - 1) / FPageSize;
  // Flash addresses advance by FPageAddressStep per page, not by bytes. An empty image can give 0
  // pages, and the maximum then keeps the last page from falling before the first.
  if (!FlashAddressesFit(FirstPage * FPageAddressStep,
                         (FirstPage + std::max<Int64>(Pages, 1) - 1) * FPageAddressStep)) {
    Message = "The image does not fit the flash's addresses";
    return false;
  }
  if (!OpenChannel()) return false;
  const AnsiString Caption = "Programing In System Flash via JTAG";
  BeginStatusBarProgress(Caption, Integer(FImage.size()));
  AddDownloadMessage(Caption);
  const DWORD Start = GetTickCount();
  {
    TScopeExit End([&] {
      EndStatusBarProgress();
      CloseChannel();
    });
    const Integer Offset = Integer(StartAddress % FPageSize);
    Int64 Written = 0;
    AnsiString Text;
    Integer Counter = 0;
    // Bytes ahead of the start address are read back and written again unchanged. In the example
    // above, 36 bytes (72 digits) go in front, and the first 228 image bytes complete the page.
    if (Offset != 0) {
      Text = Last(ReadPage(FirstPage * FPageAddressStep), size_t(FPageSize) * 2).substr(0, size_t(Offset) * 2);
      Counter = Offset;
    }
    for (Byte B : FImage) {
      Text += HexB(B);
      ++Counter;
      StepStatusBarProgress();
      if (Counter == FPageSize) {
        WritePage((FirstPage + Written++) * FPageAddressStep, Text);
        Text.clear();
        Counter = 0;
      }
    }
    // Writes the unfinished last page, 8 bytes in that example, and WritePage supplies the rest.
    // An image that ends on a page boundary leaves nothing here.
    if (!Text.empty()) WritePage((FirstPage + Written) * FPageAddressStep, Text);
  }
  const Double Seconds = Double(DWORD(GetTickCount() - Start)) / 1000;
  const AnsiString Done = Rate("Programing In System Flash via JTAG completed in", Seconds, Double(FImage.size()) * 8);
  AddDownloadMessage(Done);
  Message = Done + "\r\r" + "Filename: " + FileName;
  return true;
}

}  // namespace qw
