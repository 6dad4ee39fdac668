/*
 * Programs a device as the last step of a process flow and decides whether that step is still up
 * to date. Execute gets the device from the driver, downloads ProgrammingFile to it and, on
 * success, records the file's name and age. NodeOutputExists later compares that record with the
 * file on disk, so the two methods depend on each other through FLastDownloadedFile and
 * FLastDownloadedAge. The CPLD and FPGA classes only fix constructor arguments.
 */
#include "fpga/DownloadFlowStages.h"

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "softdevices/DownloadStages.h"
#include "fpga/AbstractFPGA.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TFlowStage_Download, "Rt_DownloadFlowStages")
QW_CLASS_IMPL(TFlowStage_DownloadCPLD, "Rt_DownloadFlowStages")
QW_CLASS_IMPL(TFlowStage_DownloadFPGA, "Rt_DownloadFlowStages")

TFlowStage_Download::TFlowStage_Download(std::string_view AFileExt, std::string_view ACaption,
                                         std::string_view ADescription, bool AResetBeforeDownload,
                                         ITesselDriver* ADriver)
    : TProcessFlowStage("Download", ACaption, ADescription),
      FFileExt(AFileExt),
      FDriver(ADriver),
      FResetBeforeDownload(AResetBeforeDownload) {}

TFlowStage_Download::~TFlowStage_Download() = default;

AnsiString TFlowStage_Download::ProgrammingFile() const {
  // The tools name the file in a letter case of their own (a converter writes "top.svf").
  const AnsiString File = ChangeFileExt(BasePath(), FFileExt);
  const AnsiString Found = ExistingFile(File);
  // Before the file has been built there is no spelling on disk to adopt, so the constructed name
  // is returned and still serves as the input description.
  return Found.empty() ? File : Found;
}

AnsiString TFlowStage_Download::NodeInputDescription() { return ExtractFileName(ProgrammingFile()); }

bool TFlowStage_Download::NodeOutputExists() {
  if (!FDriver || OleCheck(&ITesselDriver::GetDeviceState, FDriver) != eDeviceState_Programmed) return false;
  // The device says it is programmed, not with what: only this stage's own download of the
  // current file, not rebuilt since, makes it up to date.
  TDateTime Age = 0;
  // The recorded name is empty until a download succeeds, so a new stage object never counts as
  // done, even on a programmed device.
  return !FLastDownloadedFile.empty() && SameText(FLastDownloadedFile, ProgrammingFile()) &&
         FileAge(ProgrammingFile(), Age) && Age == FLastDownloadedAge;
}

TDateTime TFlowStage_Download::NodeOutputDate() { return Now(); }

TFlowRunResult TFlowStage_Download::Execute(IProcessFlowRunner*) {
  if (!FDriver) return eFlowRun_Failure;
  ComPtr<ITesselDevice> Device = OleCheck(&ITesselDriver::GetTesselDevice, FDriver);
  const AnsiString File = ProgrammingFile();
  TDateTime Age = 0;
  // The age is read before the download: a file rewritten meanwhile then differs from the recorded
  // age, and the stage counts as out of date.
  FileAge(File, Age);
  const TFlowRunResult Result = DownloadProgrammingFile(Device.Get(), File, FResetBeforeDownload, false);
  if (Result == eFlowRun_Success) {
    FLastDownloadedFile = File;
    FLastDownloadedAge = Age;
  }
  return Result;
}

TFlowStage_DownloadCPLD::TFlowStage_DownloadCPLD(bool AResetBeforeDownload, ITesselDriver* ADriver)
    : TFlowStage_Download(".SVF", "Program &CPLD", "Download SVF File to CPLD", AResetBeforeDownload, ADriver) {}

TFlowStage_DownloadFPGA::TFlowStage_DownloadFPGA(std::string_view AFileExt, ITesselDriver* ADriver)
    : TFlowStage_Download(AFileExt, "Program &FPGA", "Download Bit File to FPGA", true, ADriver) {}

}  // namespace qw
