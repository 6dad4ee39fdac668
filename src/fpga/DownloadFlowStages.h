// The last stage of an FPGA or CPLD flow: programming the target device over its JTAG chain with
// the programming file the earlier stages made (softdevices/DownloadStages.h does the download).
#pragma once

#include "fpga/ProcessFlow.h"

namespace qw {

using RT_SoftDevices::ITesselDriver;

/// A download stage: programs its driver's device with the base path's file of its extension.
/// It counts as done while the device reports itself programmed with the very file this stage
/// downloaded last, unchanged since.
class TFlowStage_Download : public TProcessFlowStage {
  QW_CLASS(TFlowStage_Download, TProcessFlowStage)
public:
  TFlowStage_Download(std::string_view AFileExt, std::string_view ACaption, std::string_view ADescription,
                      bool AResetBeforeDownload, ITesselDriver* ADriver);
  ~TFlowStage_Download() override;

  /// The base path with the stage's extension, as the file is named on disk when it exists.
  AnsiString ProgrammingFile() const;
  const AnsiString& LastDownloadedFile() const { return FLastDownloadedFile; }

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
  AnsiString NodeInputDescription() override;
  AnsiString NodeOutputDescription() override { return {}; }
  bool NodeOutputExists() override;
  /// Now: a programmed device is never older than its inputs.
  TDateTime NodeOutputDate() override;

private:
  AnsiString FFileExt;
  ComPtr<ITesselDriver> FDriver;
  bool FResetBeforeDownload;
  AnsiString FLastDownloadedFile;
  TDateTime FLastDownloadedAge = 0;
};

class TFlowStage_DownloadCPLD : public TFlowStage_Download {
  QW_CLASS(TFlowStage_DownloadCPLD, TFlowStage_Download)
public:
  TFlowStage_DownloadCPLD(bool AResetBeforeDownload, ITesselDriver* ADriver);
};

class TFlowStage_DownloadFPGA : public TFlowStage_Download {
  QW_CLASS(TFlowStage_DownloadFPGA, TFlowStage_Download)
public:
  TFlowStage_DownloadFPGA(std::string_view AFileExt, ITesselDriver* ADriver);
};

}  // namespace qw
