// The host's VHDL tools, loaded on demand from their libraries, the reader of a VHDL library's
// index of compiled units, and the routines for hierarchical signal names and VHDL identifiers.
// Tool libraries are loaded by full path from the host's own folder (or taken from the host's
// own load); an unloader frees only a library this module loaded.
#pragma once

#include <memory>
#include <vector>

#include "base/Com.h"
#include "base/Modules.h"
#include "fpga/Rt_VHDL.idl.h"

namespace qw {

using Rt_VHDL::IAnalyzer;
using Rt_VHDL::IElaborator;
using Rt_VHDL::IGenerator;
using Rt_VHDL::ISimulator;

/// The tool libraries' file names (beside the host program).
inline constexpr const char* cVHDLAnalyzerLibraryName = "libVHDLAnalyzer.so";
inline constexpr const char* cVHDLElaboratorLibraryName = "libVHDLElaborator.so";
inline constexpr const char* cVHDLGeneratorLibraryName = "libVHDLGenerator.so";
inline constexpr const char* cVHDLSimulatorLibraryName = "libVHDLSimulator.so";

/// The tool's interface; nil when its library or entry point is missing (a failed load is tried
/// again next time). A failure status of the entry point raises.
ComPtr<IAnalyzer> VHDLAnalyzer();
ComPtr<IElaborator> VHDLElaborator();
ComPtr<IGenerator> VHDLGenerator();
ComPtr<ISimulator> VHDLSimulator();
/// Interfaces obtained before must not be used after their tool is unloaded.
void UnloadVHDLAnalyzer();
void UnloadVHDLElaborator();
void UnloadVHDLGenerator();
void UnloadVHDLSimulator();
/// The handles of the loaded tool libraries (nil while not loaded).
HMODULE FAnalyzerHandle();
HMODULE FElaboratorHandle();
HMODULE FGeneratorHandle();
HMODULE FSimulatorHandle();

class TVHDLLibraryUnit : public TObject {
  QW_CLASS(TVHDLLibraryUnit, TObject)
public:
  AnsiString FileName;
  AnsiString Kind;
  AnsiString Name;
  AnsiString OwnerEntity;
};

/// The units a VHDL library's index lists: a 32-bit little-endian count, two separator bytes,
/// then one "file|kind|name[|owner]" line per unit. A missing or short file raises EInOutError.
std::vector<std::unique_ptr<TVHDLLibraryUnit>> VHDLLibrary_GetActiveUnits(std::string_view ALibraryFileName);

bool SplitSignalNameIntoParts(std::string_view AName, AnsiString& Prefix, AnsiString& Suffix);
void GetGroupAndLocalSignalNameFromSignalName(std::string_view AName, AnsiString& AGroupName, AnsiString& ALocalName);
AnsiString GetLocalSignalNameFromSignalName(std::string_view AName);
AnsiString GetGroupSignalNameFromSignalName(std::string_view AName);
/// A valid VHDL identifier made of any text ("9 bit.bus+" gives "X_9_bit_busPLUS").
AnsiString FixVHDLIdentifier(std::string_view S);

}  // namespace qw
