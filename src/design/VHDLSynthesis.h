// The host's synthesis libraries (the VHDL-to-EDIF synthesizer and the HDL synthesizer, with the
// same entries), the VHDL editor's synthesizer and preferences, the processor cores by family
// and the FPGA vendor tables.
#pragma once

#include <array>

#include "base/Com.h"
#include "base/StringList.h"
#include "design/RT_VHDLSynthesis.idl.h"

namespace qw {

using RT_VHDLSynthesis::IVHDLPreferences;
using RT_VHDLSynthesis::IVHDLSynthesizer;
using RT_VHDLSynthesis::TFPGAVendorKind;

inline constexpr const char* cVHDLSynthesisLibraryName = "libVHDLtoEDIF.so";
inline constexpr const char* cHDLSynthesisLibraryName = "libHDLSynthesis.so";
inline constexpr const char* cVHDLEditorLibraryName = "libEditVHDL.so";
inline constexpr const char* cVHDLEditorServerName = "EDITVHDL";

/// The 19 entries that both synthesis libraries export, in their order.
inline constexpr std::array<const char*, 19> cSynthesisEntryNames = {"mmVHDLtoEDIF",
                                                                     "mmVHDLtoEDIF_SetCallback_ErrorMesssage",
                                                                     "mmVHDLtoEDIF_SetCallback_ProgressMeter",
                                                                     "mmVHDLSetCancelButtonCallBack",
                                                                     "mmVHDLSetUpdateStatusDialogCaptionCallBack",
                                                                     "mmVHDLGetVendorAndFamilyStrings",
                                                                     "mmVHDLtoEDIFGetDevlistIndex",
                                                                     "mmVHDLtoEDIFIsIOBuffersVisible",
                                                                     "mmVHDLtoEDIFGetVendorFromIndex",
                                                                     "mmVHDLtoEDIFGetFamilyFromIndex",
                                                                     "mmVHDLtoEDIFGetOutputFileNameDefaultExtension",
                                                                     "mmVHDLSetSelectToplevelCallback",
                                                                     "mmVHDLtoEDIF_SetCallback_RunConsoleApplication",
                                                                     "mmVHDLtoEDIF_PassAssoc3Callback",
                                                                     "mmVHDLtoEDIF_PassAssoc2Callback",
                                                                     "mmVhdltoEdif_PassingioaAttributesCallback",
                                                                     "mmVHDLtoEDIF_SetCallback_OutputPanel",
                                                                     "mmVHDLtoEDIF_AddDifferentialPort",
                                                                     "mmVHDLToEDIF_SetDifferentialPortCallback"};

/// A synthesis library's entries, nil where it lacks one.
using TSynthesisEntries = std::array<void*, cSynthesisEntryNames.size()>;

/// Binds the library: the one already loaded in the process, else the file in the host program's
/// own folder, by full path (never through the search path). False when there is none.
bool LoadVHDLSynthesis();
bool LoadHDLSynthesis();
/// Forgets the entries; frees the library only when LoadVHDLSynthesis loaded it.
void UnLoadVHDLSynthesis();
void UnLoadHDLSynthesis();
const TSynthesisEntries& VHDLSynthesisEntries();
const TSynthesisEntries& HDLSynthesisEntries();

/// The VHDL editor's interfaces; the editor's server is started through the client when its
/// library is not loaded yet. Nil when it is not available; a failure status raises.
ComPtr<IVHDLSynthesizer> GetVHDLSynthesizer();
ComPtr<IVHDLPreferences> GetVHDLPreferences();

/// The processor cores of a family, a list kept by the unit (callers neither change nor free it).
TStringList* ProcessorCores_QX1();
TStringList* ProcessorCores_QX2();
TStringList* ProcessorCores_QX3();
TStringList* ProcessorCores_QX4();
TStringList* ProcessorCores_QX5();
TStringList* ProcessorCores_PPC405();
TStringList* ProcessorCores_Microblaze();
TStringList* ProcessorCores_Nios();
TStringList* ProcessorCores_CoreMP7();
TStringList* ProcessorCores_ARM();
/// QX5A, then the PPC405, MicroBlaze, Nios, CoreMP7 and ARM cores.
TStringList* ProcessorCores_Wishbone32();

/// "Altera", "Xilinx", "Actel", "Lattice"; "" outside the enumeration.
AnsiString FPGAVendorName(TFPGAVendorKind AKind);
/// The open-file filter of the vendor's pin report files.
AnsiString FPGAVendorPinFileFilter(TFPGAVendorKind AKind);
/// The VHDL attribute names that synthesis recognises.
extern const std::array<const char*, 14> cVHDLAttributeNames;

}  // namespace qw
