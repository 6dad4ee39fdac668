/*
 * Sends a programming file to a device over JTAG and judges the result by the state the device
 * reports afterwards. DownloadProgrammingFile drives the work: it may let ChooseProgrammingFile
 * replace the file, resets the device if asked, times the transfer and posts its progress through
 * AddDownloadMessage. A failed reset or programming is shown in a dialog even when the run is not
 * interactive. ReadUserCodeGeneric stands apart and works on the JTAG channel directly, opening
 * and closing it itself.
 */
#include "softdevices/DownloadStages.h"

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "host-contract/Workspace.h"
#include "runtime/Dialogs.h"
#include "runtime/System.h"
#include "ui/Dialogs.h"

namespace qw {

using namespace RT_SoftDevices;
using RT_Workspace::IMessagesManager;

void AddDownloadMessage(const AnsiString& Text) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace || Text.empty()) return;
  // Without a messages manager the text still reaches the output lines below.
  if (ComPtr<IMessagesManager> Messages = OleCheck(&IWorkspace::DM_MessagesManager, Workspace)) {
    OleCheck(&IMessagesManager::BeginUpdate, Messages);
    TScopeExit End([&] { OleCheck(&IMessagesManager::EndUpdate, Messages); });
    OleCheck(&IMessagesManager::AddMessage, Messages, WideString(u"ProcessFlowInfo"), Utf8ToWide(Text), WideString(),
             WideString(), WideString(), WideString(), 71, false, 0, 0);
  }
  // Text is const, so a copy supplies the writable characters handed to the call.
  AnsiString Line = Text;
  OleCheck(&IWorkspace::DM_AddOutputLine, Workspace, Line.data(), false);
}

namespace {
AnsiString DescriptionOf(IDeviceInformation* Device) {
  return WideToUtf8(OleCheck(&IDeviceInformation::GetDeviceDescription, Device));
}
}  // namespace

TFlowRunResult DownloadProgrammingFile(ITesselDevice* Device, const AnsiString& FileName, bool ResetDevice,
                                       bool Interactive) {
  if (!Device) return eFlowRun_Failure;
  AnsiString File = FileName;
  if (Interactive && !ChooseProgrammingFile(File, Device)) return eFlowRun_Failure;
  // Checked after the choice, so it covers a file the user picked as well as one the caller gave.
  if (!FileExists(File)) return eFlowRun_Failure;
  ProcessPaintMessages();
  if (ResetDevice && !OleCheck(&ITesselDevice::ResetDevice, Device)) {
    ShowError("Unable To Reset Device:" + DescriptionOf(Device) + "\r\r" +
              "It may be necessary to Power-Down the Device");
    return eFlowRun_Failure;
  }
  const DWORD Start = GetTickCount();
  AddDownloadMessage("Downloading via JTAG");
  const Integer Bits = OleCheck(&ITesselDevice::ProgramDevice, Device, Utf8ToWide(File));
  // The unsigned 32-bit difference stays right when the tick counter wraps: from FFFFFFF0h to 10h
  // it gives 20h, or 0.032 seconds. With 8,000,000 bits in 4 seconds the rate shown is 2000.
  const Double Seconds = Double(DWORD(GetTickCount() - Start)) / 1000;
  // A download quicker than a tick of the clock has no rate to show.
  AddDownloadMessage(Seconds > 0 ? Format("Downloading via JTAG Completed in %f Seconds at %f K Bits/Sec",
                                          {Seconds, Bits / Seconds / 1000})
                                 : Format("Downloading via JTAG Completed in %f Seconds", {Seconds}));
  // The bit count only feeds the rate; success rests on this state alone.
  if (OleCheck(&ITesselDevice::GetDeviceState, Device) != eDeviceState_Programmed) {
    ShowError("Failed To Program Device:" + DescriptionOf(Device));
    return eFlowRun_Failure;
  }
  if (Interactive) ShowInfo("Successfully Programmed Device:" + DescriptionOf(Device));
  return eFlowRun_Success;
}

bool ChooseProgrammingFile(AnsiString& FileName, ITesselDevice* Device) {
  TOpenDialog Dialog(nullptr);
  AnsiString Extensions, Filter;
  // Without a device the second entry of the general list, Xilinx, is preselected.
  Integer Index = 2;
  if (Device) {
    Dialog.SetTitle("Choose Programming File For " + DescriptionOf(Device));
    Extensions = WideToUtf8(OleCheck(&IDeviceInformation::GetDownloadFileExtensions, Device));
  }
  if (!Extensions.empty()) {
    AnsiString Mask;
    size_t Pos = 0;
    // After the last part Pos becomes size + 1, which ends the loop. For "bit; svf" the parts are
    // "bit" and "svf", and Mask becomes "*.bit; *.svf".
    while (Pos <= Extensions.size()) {
      size_t End = Extensions.find(';', Pos);
      if (End == AnsiString::npos) End = Extensions.size();
      AnsiString Part = Extensions.substr(Pos, End - Pos);
      Part = End == Extensions.size() ? Trim(Part) : TrimLeft(Part);
      Mask += (Mask.empty() ? "" : "; ") + ("*." + Part);
      Pos = End + 1;
    }
    Filter = WideToUtf8(OleCheck(&IDeviceInformation::GetDeviceName, Device)) + " programming files (" +
             LowerCase(Mask) + ")|" + UpperCase(Mask) + "|All files (*.*)|*.*";
    Index = 1;
  } else {
    Filter =
        "Altera files (*.rbf; *.svf)|*.RBF; *.SVF|Xilinx files (*.bit; *.svf; *.mcs; *.rbt)|"
        "*.BIT; *.SVF; *.MCS; *.RBT|Actel files (*.stp)|*.STP|Lattice files (*.dbt; *.jed)|*.DBT; *.JED|"
        "All files (*.*)|*.*";
    if (Device) {
      const AnsiString Vendor = WideToUtf8(OleCheck(&IDeviceInformation::GetVendorName, Device));
      // Filter indexes count from 1 and must follow the order of the entries above; an unknown
      // vendor gets All files.
      Index = SameText(Vendor, "Altera")    ? 1
              : SameText(Vendor, "Xilinx")  ? 2
              : SameText(Vendor, "Actel")   ? 3
              : SameText(Vendor, "Lattice") ? 4
                                            : 5;
    }
  }
  Dialog.SetFilter(Filter);
  Dialog.SetFilterIndex(Index);
  if (!Dialog.Execute()) return false;
  FileName = Dialog.FileName();
  return true;
}

Cardinal ReadUserCodeGeneric(IJTagChannel* JtagChannel, Integer JTagIndex, Cardinal UserCodeInstruction) {
  if (!JtagChannel) return 0xFFFFFFFF;
  TJtagPort Port(JtagChannel);
  Port.OpenChannel();
  // The channel closes after the user code is read, since the return value is worked out before
  // the scope ends.
  TScopeExit Close([&] { Port.CloseChannel(); });
  Port.ForceToState(RUN_TEST_IDLE);
  Port.LoadIR_In(UserCodeInstruction, JTagIndex);
  return Port.LoadDR_InOut(0, 32, JTagIndex);
}

}  // namespace qw
