/*
 * Writes a project's hex image into its device's flash. DownloadProjectToFlash goes from the link
 * to the device, its driver and the driver's flash writer, takes the start address from the first
 * flash region, and loads the file into a TDataChunkImage. TDataChunkImageInterface holds a copy
 * of that image and serves it to the writer. Whatever is missing on the way ends the run with
 * false before flash access begins.
 */
#include "softdevices/FlashUtility.h"

#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "host-contract/RT_Workspace.idl.h"
#include "runtime/Text.h"

namespace qw {

using namespace RT_SoftDevices;
using Rt_FlashUtilityInterface::TFlashRegion;

QW_CLASS_IMPL(TDataChunkImageInterface, "Rt_FlashUtilityInterface")

TDataChunkImageInterface::TDataChunkImageInterface(const TDataChunkImage& Image) : FImage(Image) {}

HRESULT TDataChunkImageInterface::GetStartAddress(Integer* Result) {
  return SafeCall([&] { *Result = FImage.StartAddress; });
}
HRESULT TDataChunkImageInterface::SetStartAddress(Integer AValue) {
  return SafeCall([&] { FImage.StartAddress = AValue; });
}
// Reports the Length field, not the size of Data; the setters keep the two in step, but the
// constructor takes both as given.
HRESULT TDataChunkImageInterface::GetLength(Integer* Result) {
  return SafeCall([&] { *Result = FImage.Length; });
}
HRESULT TDataChunkImageInterface::SetLength(Integer AValue) {
  return SafeCall([&] {
    // Checked before the cast, which would turn -1 into a huge size.
    if (AValue < 0) throw ERangeError("Range check error");
    FImage.Data.resize(size_t(AValue), 0);
    FImage.Length = AValue;
  });
}
HRESULT TDataChunkImageInterface::GetData(Integer AIndex, Cardinal* Result) {
  return SafeCall(
      [&] { *Result = AIndex >= 0 && size_t(AIndex) < FImage.Data.size() ? FImage.Data[size_t(AIndex)] : 0; });
}
HRESULT TDataChunkImageInterface::SetData(Integer AIndex, Cardinal AValue) {
  return SafeCall([&] {
    if (AIndex < 0) throw ERangeError("Range check error");
    // Only a write past the end changes the length: index 6 with 4 words gives 7 words, of which 4
    // and 5 are 0.
    if (size_t(AIndex) >= FImage.Data.size()) {
      FImage.Data.resize(size_t(AIndex) + 1, 0);
      FImage.Length = AIndex + 1;
    }
    FImage.Data[size_t(AIndex)] = AValue;
  });
}

// A null driver also gives an empty writer, so callers need test only the result.
ComPtr<IFlashWriter> GetTesselDriverFlashWriter(ITesselDriver* Driver) {
  ComPtr<IFlashWriter> Writer;
  if (Driver) Supports(Driver, Writer);
  return Writer;
}

LongBool DownloadProjectToFlash(IDeviceLink* Link) {
  if (!Link) return false;
  ComPtr<ITesselDevice> Device = OleCheck(&IDeviceLink::GetTesselDevice, Link);
  if (!Device) return false;
  ComPtr<ITesselDriver> Driver = OleCheck(&ITesselDevice::TesselDriver, Device);
  ComPtr<IFlashWriter> Writer = GetTesselDriverFlashWriter(Driver.Get());
  if (!Writer) return false;
  if (OleCheck(&IFlashWriter::GetFlashRegionCount, Writer) == 0) return false;
  const auto* Region = static_cast<const TFlashRegion*>(OleCheck(&IFlashWriter::GetFlashRegion, Writer, 0));
  if (!Region) return false;
  ComPtr<RT_Workspace::IProject> Project = OleCheck(&IDeviceLink::GetProject, Link);
  if (!Project) return false;
  const AnsiString Folder =
      WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_InitializeOutputPath, Project, WideString(u"0")));
  // A project file Demo.prj gives Demo_system_irom.hex in the output folder.
  const AnsiString File =
      IncludeTrailingPathDelimiter(Folder) +
      ChangeFileExt(ExtractFileName(WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_ProjectFileName, Project))),
                    "_system_irom.hex");
  if (!FileExists(File)) return false;
  TLoadFileCallBackHelper Helper(&LoadProgramFileWithCallback);
  if (!Helper.Load(File) || Helper.GetData().empty()) return false;  // nothing to write
  TDataChunkImage Image;
  Image.StartAddress = Integer(Region->StartAddress);
  Image.Data = Helper.GetData();
  // GetLength hands out this field, so it has to be set along with Data.
  Image.Length = Integer(Image.Data.size());
  ComPtr<IDataChunkImage> Chunk(new TDataChunkImageInterface(Image));
  OleCheck(&IFlashWriter::BeginFlashAccess, Writer);
  // Set up only once access has begun, so EndFlashAccess follows the write and also runs when the
  // write throws.
  TScopeExit End([&] { OleCheck(&IFlashWriter::EndFlashAccess, Writer); });
  return OleCheck(&IFlashWriter::WriteImage, Writer, 0, Chunk.Get(), 1, 0, 1, 0) == 0;
}

}  // namespace qw
