/*
 * Binds the two host synthesis libraries by entry name, fetches the VHDL editor's interfaces, and
 * answers lookups of processor cores and FPGA vendor texts. Each synthesis library has one global
 * object with its handle and entry table: loading fills the table, unloading empties it, and the
 * accessors hand out a reference to it. A caller therefore loads first and tests an entry for null
 * before calling through it. The editor's interfaces take another path: its module is looked up
 * again on each request.
 */
#include "design/VHDLSynthesis.h"

#include <initializer_list>
#include <memory>

#include "base/Idl.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/HostLibrary.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Windows.h"
#include "design/Startup.h"

namespace qw {

using namespace RT_VHDLSynthesis;

const std::array<const char*, 14> cVHDLAttributeNames = {
    "ARRAY_TO_NUMERIC", "CLOCK_BUFFER", "CRITICAL", "ENUM_ENCODING", "FPGA_GSR", "INHIBIT_BUF", "MACROCELL",
    "NUMERIC_TO_ARRAY", "PART_NAME",    "PINNUM",   "PROPERTY",      "UNGROUP",  "XILINX_BUFG", "XILINX_GSR"};

namespace {

struct TSynthesisLibrary {
  THostLibrary Library;
  TSynthesisEntries Entries{};

  // A handle already held counts as loaded, and the entries are not read again. False leaves the
  // entries as they were.
  bool Load() {
    if (Library.Handle()) return true;
    if (!Library.Load()) return false;
    for (size_t I = 0; I < Entries.size(); ++I) Entries[I] = GetProcAddress(Library.Handle(), cSynthesisEntryNames[I]);
    return true;
  }
  void UnLoad() {
    Library.UnLoad();
    // The addresses pointed into the library just let go. Anyone still holding the reference to
    // the table now reads nulls.
    Entries.fill(nullptr);
  }
};

TSynthesisLibrary GVHDL{THostLibrary(cVHDLSynthesisLibraryName)};
TSynthesisLibrary GHDL{THostLibrary(cHDLSynthesisLibraryName)};
template <class I>
ComPtr<I> FromEditor(const char* AEntry) {
  // The editor's current load: a handle kept from a load the host has since undone is not used.
  HMODULE Editor = GetModuleHandle(cVHDLEditorLibraryName);
  if (!Editor) {
    if (ComPtr<IClient> C = Client()) {
      OleCheck(&IClient::StartServer, C, Utf8ToWide(cVHDLEditorServerName));
      // Looked up a second time because starting the server may have brought the library in. If it
      // is still absent, the caller gets a null interface.
      Editor = GetModuleHandle(cVHDLEditorLibraryName);
    }
  }
  ComPtr<I> Result;
  if (!Editor) return Result;
  if (auto Entry = reinterpret_cast<HRESULT (*)(I**)>(GetProcAddress(Editor, AEntry))) OleCheck(Entry(Result.Put()));
  return Result;
}

// Fills the list only while AList is null, and later calls ignore AParts. The parts are joined in
// the order given: Wishbone32 gets 1 + 2 + 1 + 1 + 1 + 28 = 34 names.
TStringList* KeptList(std::unique_ptr<TStringList>& AList,
                      std::initializer_list<std::initializer_list<const char*>> AParts) {
  if (!AList) {
    AList = std::make_unique<TStringList>();
    for (auto Part : AParts)
      for (const char* Name : Part) AList->Add(Name);
  }
  return AList.get();
}

// These named lists feed both their own family and Wishbone32, so a core added here appears in
// both.
const std::initializer_list<const char*> cPPC405 = {"PPC405A", "PPC405CR"};
const std::initializer_list<const char*> cMicroblaze = {"MICROBLAZE"};
const std::initializer_list<const char*> cNios = {"NIOS2"};
const std::initializer_list<const char*> cCoreMP7 = {"COREMP7"};
const std::initializer_list<const char*> cARM = {"GenericARM7Device", "GenericARM920TDevice",
                                                 "ARM720T_LH79520",   "LH75400N0M100C0",
                                                 "LH75401N0M100C0",   "LH75401N0Q100C0",
                                                 "LH75410N0M100C0",   "LH75411N0M100C0",
                                                 "LH75411N0Q100C0",   "LH79520N0M000B1",
                                                 "LH79520N0Q000B1",   "LH79525N0M100A0",
                                                 "LH79525N0Q100A0",   "LH79525N0Q100A1",
                                                 "LH7A404N0E000B0A",  "LH7A404N0E000B1A",
                                                 "LH7A404N0E000B2",   "LH7A404N0E000B3",
                                                 "LH7A404N0F000B1A",  "LH7A404N0F000B2",
                                                 "LH7A404N0F000B3",   "LH7A404N0F092B3",
                                                 "LPC2000",           "LPC2100",
                                                 "LPC2200",           "LPC2300",
                                                 "LPC2400",           "LPC2800"};

// Indexed by the vendor kind, so the order must follow the enumeration. In each text a bar parts
// the caption from the patterns, and semicolons part the patterns.
const char* const cPinFileFilters[] = {"Altera Pin, Report files (*.pin, *.fit.rpt)|*.PIN;*.FIT.RPT",
                                       "Xilinx UCF, PAD, CSV files (*.ucf; *.pad; *.csv)|*.UCF;*.PAD;*.CSV",
                                       "Actel Report files (*.rpt)|*.RPT", "Lattice PAD Files (*.pad)|*.PAD"};

}  // namespace

bool LoadVHDLSynthesis() { return GVHDL.Load(); }
bool LoadHDLSynthesis() { return GHDL.Load(); }
void UnLoadVHDLSynthesis() { GVHDL.UnLoad(); }
void UnLoadHDLSynthesis() { GHDL.UnLoad(); }
const TSynthesisEntries& VHDLSynthesisEntries() { return GVHDL.Entries; }
const TSynthesisEntries& HDLSynthesisEntries() { return GHDL.Entries; }

ComPtr<IVHDLSynthesizer> GetVHDLSynthesizer() { return FromEditor<IVHDLSynthesizer>("GetEditVHDLSynthesizer"); }
ComPtr<IVHDLPreferences> GetVHDLPreferences() { return FromEditor<IVHDLPreferences>("GetEditVHDLPreferences"); }

// Each expansion has a static List of its own. The macro is variadic because braces do not hide
// commas from the preprocessor: a braced group is split into several arguments, and __VA_ARGS__
// joins them again.
#define QW_CORES(Name, ...)                   \
  TStringList* ProcessorCores_##Name() {      \
    static std::unique_ptr<TStringList> List; \
    return KeptList(List, {__VA_ARGS__});     \
  }
QW_CORES(QX1, {"QX1A", "QX1A_D", "QX1B", "QX1B_D", "QX1C", "QX1C_D"})
QW_CORES(QX2, {"QX2A", "QX2A_D"})
QW_CORES(QX3, {"QX3A", "QX3A_D", "QX3B_W", "QX3B_WD"})
QW_CORES(QX4, {"QX4A", "QX4A_D"})
QW_CORES(QX5, {"QX5A"})
QW_CORES(PPC405, cPPC405)
QW_CORES(Microblaze, cMicroblaze)
QW_CORES(Nios, cNios)
QW_CORES(CoreMP7, cCoreMP7)
QW_CORES(ARM, cARM)
QW_CORES(Wishbone32, {"QX5A"}, cPPC405, cMicroblaze, cNios, cCoreMP7, cARM)
#undef QW_CORES

AnsiString FPGAVendorName(TFPGAVendorKind AKind) {
  const auto& Texts = idl::Enum_TFPGAVendorKind.Texts;
  // As size_t a negative value becomes very large, so the one comparison rejects both ends.
  return size_t(AKind) < Texts.size() ? AnsiString(Texts[size_t(AKind)]) : AnsiString();
}

AnsiString FPGAVendorPinFileFilter(TFPGAVendorKind AKind) {
  return size_t(AKind) < std::size(cPinFileFilters) ? AnsiString(cPinFileFilters[size_t(AKind)]) : AnsiString();
}

void Initialize_RT_VHDLSynthesis() {
  // Ends in a backslash so that the second key can be appended to it directly.
  const AnsiString Base = SpecialKey_SoftwareVerdaneApp() + " (Larkspur)\\";
  SetComponentPackKeys(Base, Base + "ReportDesigner\\Version 4.11");
}

}  // namespace qw
