// The FPGA flows' unit shut-down procedures, which the module's start-up table runs
// (src/Library.cpp). They are declared here alone, for the table and the tests.
#pragma once

namespace qw {

/// Frees the vendor's EDIF updater when the module loaded it.
void Finalize_Rt_ActelFPGA();
/// Frees the VHDL tool libraries the module loaded.
void Finalize_Rt_VHDL();

}  // namespace qw
