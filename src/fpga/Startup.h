// The FPGA flows' unit start-up and shut-down procedures, which the module's start-up table runs
// (src/Library.cpp). They are declared here alone, for the table and the tests.
#pragma once

namespace qw {

/// Gives the Xilinx device routines the flows' stages that make a PROM's serial-vector files
/// (from an MCS image, and the erase file); the shut-down takes them back.
void Initialize_Rt_XilinxFPGA();
void Finalize_Rt_XilinxFPGA();
/// Frees the vendor's EDIF updater when the module loaded it.
void Finalize_Rt_ActelFPGA();
/// Frees the VHDL tool libraries the module loaded.
void Finalize_Rt_VHDL();

}  // namespace qw
