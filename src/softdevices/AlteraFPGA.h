// Altera devices on a JTAG chain: Cyclone, Stratix and Arria FPGAs configured passively, bit by
// bit over the channel's bit-level access, with a boundary-scan read of the configuration-done
// cell; MAX and MAX II CPLDs through fixed instruction sequences and serial-vector files.
#pragma once

#include <string_view>

#include "softdevices/JtagPort.h"

namespace qw {

/// The configuration-done cell's two numbers for a device base name (ignoring case); false for a
/// device the table does not know.
bool AlteraConfigDoneCell(std::string_view BaseName, Integer& A, Integer& B);
/// The clocks a family needs to start up after configuration (175 for a family not listed).
Integer AlteraStartUpClocks(std::string_view FamilyName);

Cardinal CycloneStratix_ReadUserCode(IJTagChannel* JtagChannel, Integer JTagIndex);
Cardinal MAX_ReadUserCode(IJTagChannel* JtagChannel, Integer JTagIndex);
/// Programmed when the configuration-done cell reads 1.
RT_SoftDevices::TDeviceState CycloneStratix_GetDeviceState(const AnsiString& BaseName, IJTagChannel* JtagChannel,
                                                           Integer JTagIndex);
bool CycloneStratix_ResetDevice(const AnsiString& BaseName, IJTagChannel* JtagChannel, Integer JTagIndex);
/// Configures the device from a raw bitstream; the file's bits, 0 when nothing was sent.
Integer CycloneStratix_Program(ITesselDriver* TesselDriver, const AnsiString& Filename, IJTagChannel* JtagChannel,
                               Integer JTagIndex);
/// Erases the CPLD when the chain's code at the index is the driver's (version bits aside).
bool MAX_ResetDevice(ITesselDriver* TesselDriver, const AnsiString& BaseName, IJTagChannel* JtagChannel,
                     Integer JTagIndex);
bool MAX2_ResetDevice(ITesselDriver* TesselDriver, const AnsiString& BaseName, IJTagChannel* JtagChannel,
                      Integer JTagIndex);
/// Plays the serial-vector file on the CPLD; the bits shifted, 0 (after an error box) on failure.
Integer MAX_Program(ITesselDriver* TesselDriver, const AnsiString& Filename, IJTagChannel* JtagChannel,
                    Integer JTagIndex);
Integer MAX2_Program(ITesselDriver* TesselDriver, const AnsiString& Filename, IJTagChannel* JtagChannel,
                     Integer JTagIndex);

}  // namespace qw
