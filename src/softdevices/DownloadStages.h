// Programming a device over its JTAG chain with a programming file, with the outcome and the
// transfer rate reported to the workspace's messages (the flows' download stages, fpga/
// DownloadFlowStages.h, and the in-system flash use it); the choice of a programming file; and
// the read of a device's user code.
#pragma once

#include "softdevices/JtagPort.h"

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

}  // namespace qw
