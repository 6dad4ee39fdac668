// Writing a soft-device project's program image into the flash of its device: the image (a start
// address and one 32-bit word per byte) is built from the project's "_system_irom.hex" file,
// wrapped for the driver's data-chunk-image interface and handed to the driver's flash writer.
#pragma once

#include "base/Com.h"
#include "softdevices/RT_SoftDevices_Workbench.idl.h"
#include "softdevices/JtagPort.h"
#include "softdevices/Rt_FlashUtilityInterface.idl.h"
#include "softdevices/ProgramFileLoaders.h"

namespace qw {

using Rt_FlashUtilityInterface::IDataChunkImage;
using Rt_FlashUtilityInterface::IFlashWriter;

struct TDataChunkImage {
  Integer StartAddress = 0;
  TDynamicLongWordArray Data;
  Integer Length = 0;
};

class TDataChunkImageInterface : public TInterfacedObject, public IDataChunkImage {
  QW_CLASS(TDataChunkImageInterface, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IDataChunkImage)
public:
  explicit TDataChunkImageInterface(const TDataChunkImage& Image);
  HRESULT GetStartAddress(Integer* Result) override;
  HRESULT SetStartAddress(Integer AValue) override;
  HRESULT GetLength(Integer* Result) override;
  /// The data get AValue words (new words 0); a negative length is refused.
  HRESULT SetLength(Integer AValue) override;
  /// 0 beyond the last word.
  HRESULT GetData(Integer AIndex, Cardinal* Result) override;
  /// Grows the data to hold the index first; a negative index is refused.
  HRESULT SetData(Integer AIndex, Cardinal AValue) override;

private:
  TDataChunkImage FImage;
};

/// The driver's flash writer; nil when it has none.
ComPtr<IFlashWriter> GetTesselDriverFlashWriter(ITesselDriver* Driver);
/// Writes the link's project image to the first flash region of the link's device; true when the
/// driver reported success. An image without data is not written.
LongBool DownloadProjectToFlash(RT_SoftDevices::IDeviceLink* Link);

}  // namespace qw
