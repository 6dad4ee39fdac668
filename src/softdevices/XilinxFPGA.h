// Xilinx devices on a soft-device driver's JTAG chain: configuration through the devices'
// configuration instructions (bitstreams and text bit files), reset and start-up from
// configuration packets, status and user-code reads, in-system flash through the flash controller,
// and serial PROMs through serial-vector files. The instruction codes depend on the family and are
// arguments.
#pragma once

#include "softdevices/JtagPort.h"

namespace qw {

enum TXilinxConfigurationCommand : Byte {
  eXilinxConfigurationCommand_ResetCrcRegister,
  eXilinxConfigurationCommand_ChangeCclkRequency,
  eXilinxConfigurationCommand_SetAgHigh,
  eXilinxConfigurationCommand_WriteConfigurationData,
  eXilinxConfigurationCommand_ReadConfigurationData,
  eXilinxConfigurationCommand_LastFrameWrite,
  eXilinxConfigurationCommand_BeginStartupSequence
};
enum TXilinxRegister : Byte {
  eXilinxRegister_Command,
  eXilinxRegister_FrameLength,
  eXilinxRegister_ConfigurationOption,
  eXilinxRegister_ControlMask,
  eXilinxRegister_Control,
  eXilinxRegister_FrameAddress,
  eXilinxRegister_FrameDataInput,
  eXilinxRegister_CyclicRedundencyCheck,
  eXilinxRegister_FrameDataOutput,
  eXilinxRegister_DaisyChainDataOut,
  eXilinxRegister_Status
};
Cardinal XilinxCommandCode(TXilinxConfigurationCommand Command);
Cardinal XilinxRegisterHeader(TXilinxRegister Register);

/// Zero start bits, 32 less the device's index (nothing without a channel).
void XilinxFPGA_WriteDeviceStartBits(ITesselDriver* TesselDriver);
/// True when the driver then reports the device reset; false without a channel.
LongBool XilinxFPGA_ResetDevice(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal JTAG_Cfg_Out,
                                Cardinal JTAG_JStart);
LongBool Virtex2_ResetDevice(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal JTAG_Cfg_Out,
                             Cardinal JTAG_JStart, Cardinal JTAG_JShutDown);
Cardinal XilinxFPGA_GetDeviceStatusRegister(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal JTAG_Cfg_Out,
                                            Cardinal JTAG_JStart);
Cardinal Virtex2_GetDeviceStatusRegister(ITesselDriver* TesselDriver, Cardinal JTAG_Cfg_In, Cardinal JTAG_Cfg_Out,
                                         Cardinal JTAG_JStart);
/// Programmed when the captured instruction register shares a bit with BitMask.
RT_SoftDevices::TDeviceState XilinxFPGA_GetDeviceState(ITesselDriver* TesselDriver, Cardinal BitMask);
Cardinal XilinxFPGA_ReadUserCode(ITesselDriver* TesselDriver, Cardinal JTAG_UserCode);
/// Configures the device from a ".bit"/".cor" bitstream or a text bit file; the bits the file
/// holds, 0 when nothing was sent.
Integer XilinxFPGA_ProgramDevice(ITesselDriver* TesselDriver, const WideString& Filename, Cardinal JTAG_Cfg_In,
                                 Cardinal JTAG_Cfg_Out, Cardinal JTAG_JStart);
/// Erases the device's in-system flash; false when that failed.
LongBool XilinxFPGA_ResetFlash(ITesselDriver* TesselDriver);
/// Programs the file into the in-system flash from address 0; the bits programmed, 0 on failure.
Integer XilinxFPGA_ProgramFlash(ITesselDriver* TesselDriver, const WideString& Filename);
/// Plays the PROM's serial-vector file (an ".MCS" image converted first); its size, 0 on failure.
Integer XilinxSerialPROM_ProgramDevice(ITesselDriver* TesselDriver, const WideString& Filename);
Integer XilinxSerialPROM_EraseDevice(ITesselDriver* TesselDriver);

/// Runs a flow stage that makes a serial-vector file from the base path's input; the file it
/// made (the tools name files in letter cases of their own), empty on failure. The flows install
/// theirs at start-up; without one no file is made.
using TXilinxSvfStageRunner = AnsiString (*)(ITesselDriver* TesselDriver, const AnsiString& BasePath);
void SetXilinxSvfStageRunners(TXilinxSvfStageRunner McsToSvf, TXilinxSvfStageRunner MakeEraseSvf);
/// The ".SVF" made from an ".MCS" image; empty when it could not be made.
AnsiString ConvertMcsToSVF(ITesselDriver* TesselDriver, const AnsiString& McsFilename);
/// The serial-vector file that erases a PROM, in the temporary folder; empty when not made.
AnsiString GenerateXilinxPromEraseSVF(ITesselDriver* TesselDriver);

}  // namespace qw
