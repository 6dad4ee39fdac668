// The last stage of an FPGA or CPLD flow: programming the target device over its JTAG chain with
// the programming file the earlier stages made, with the outcome and the transfer rate reported to
// the workspace's messages; the choice of a programming file; and the read of a device's user code.
#pragma once

#include "rtl/jtag/JtagPort.h"

namespace qw {

using RT_SoftDevices::IProcessFlowRunner;
using RT_SoftDevices::TFlowRunResult;

/// Adds Text as a "ProcessFlowInfo" message (image 71) through the workspace's messages manager,
/// between its BeginUpdate and EndUpdate, and as a line of the workspace's output; nothing
/// without a workspace or for an empty text.
void AddDownloadMessage(const AnsiString& Text);

/// Programs the device with the file (letting the user choose it first when Interactive), after a
/// reset when asked; success when the device then reports itself programmed. A missing file or a
/// cancelled choice fails silently; a failed reset or programming shows why.
TFlowRunResult DownloadProgrammingFile(ITesselDevice* Device, const AnsiString& FileName, bool ResetDevice,
                                       bool Interactive);
/// An open dialog over the device's programming-file kinds (or the vendors' kinds); true with the
/// chosen file when confirmed.
bool ChooseProgrammingFile(AnsiString& FileName, ITesselDevice* Device);
/// The device's 32-bit user code read with the instruction; FFFFFFFFh without a channel.
Cardinal ReadUserCodeGeneric(IJTagChannel* JtagChannel, Integer JTagIndex, Cardinal UserCodeInstruction);

/// A download stage: programs its driver's device with the base path's file of its extension.
/// It counts as done while the device reports itself programmed with the very file this stage
/// downloaded last, unchanged since.
class TFlowStage_Download {
public:
  TFlowStage_Download(AnsiString AFileExt, AnsiString ACaption, AnsiString ADescription,
                      bool AResetBeforeDownload, ITesselDriver* ADriver);
  virtual ~TFlowStage_Download() = default;

  const AnsiString& StageName() const;
  const AnsiString& StageCaption() const { return FCaption; }
  const AnsiString& StageDescription() const { return FDescription; }
  void SetBasePath(const AnsiString& Path) { FBasePath = Path; }
  const AnsiString& GetBasePath() const { return FBasePath; }

  AnsiString ProgrammingFile() const;
  AnsiString InputDescription() const;
  AnsiString OutputDescription() const { return {}; }
  bool OutputExists();
  /// Now: a programmed device is never older than its inputs.
  TDateTime OutputDate() const;
  TFlowRunResult Execute(IProcessFlowRunner* Runner);
  const AnsiString& LastDownloadedFile() const { return FLastDownloadedFile; }

private:
  AnsiString FFileExt, FCaption, FDescription, FBasePath;
  ComPtr<ITesselDriver> FDriver;
  bool FResetBeforeDownload;
  AnsiString FLastDownloadedFile;
  TDateTime FLastDownloadedAge = 0;
};

class TFlowStage_DownloadCPLD : public TFlowStage_Download {
public:
  TFlowStage_DownloadCPLD(bool AResetBeforeDownload, ITesselDriver* ADriver);
};

class TFlowStage_DownloadFPGA : public TFlowStage_Download {
public:
  TFlowStage_DownloadFPGA(AnsiString AFileExt, ITesselDriver* ADriver);
};

}  // namespace qw
