// The vendor-neutral part of the FPGA flows for scripts: device pins and I/O standards, the
// download stages, the vendor-tool stage and the vendors' tool discovery, and the device families.
#include "bindings/Binding.h"
#include "bindings/FlowBinding.h"
#include "bindings/HostUnits.h"
#include "softdevices/DeviceFamilies.h"
#include "softdevices/DownloadStages.h"
#include "fpga/AbstractFPGA.h"
#include "fpga/DownloadFlowStages.h"
#include "base/StringList.h"

namespace qw {

namespace {

using namespace bind;
using namespace bind::flow;
using RT_SoftDevices::IDeviceIOStandard;
using RT_SoftDevices::IDevicePin;

/// The command-file lines of the stage into the script's string list, replacing what it held.
bool SetCommandsOf(TFlowStage_VendorProcess* Stage, TStringList* Commands) {
  // The stage hands its lines back through a std::vector<AnsiString>, while the script's
  // declaration passes a TStringList, so this vector bridges the two. It starts empty on each
  // call, which means lines from an earlier call can't leak into this one. The function takes the
  // stage as its first parameter so that the "SetCommands" entry in the table below can bind it as
  // though it were a method of the class.
  std::vector<AnsiString> Lines;
  // The stage is asked before the script's list is looked at, so its own work happens even when
  // the list is null. Its answer is kept in a local because the copying still has to run before
  // the return.
  const bool Result = Stage->SetCommands(Lines);
  // A null list is accepted: the lines are then dropped and the caller still gets the stage's
  // Boolean. Without this test, a script passing nil would lead to a call through a null pointer.
  if (Commands) {
    // Clearing comes after the stage has answered, so if SetCommands throws, the script's list
    // still holds its old content. It also makes the copy a replacement and not an append: a list
    // holding "a" and "b" ends up with just "x" when the stage gives "x", and ends up empty when
    // the stage gives no lines.
    Commands->Clear();
    // Lines are added one at a time in the order the stage produced them, which matters because
    // they form a command file. Empty strings and duplicates are passed on as they are; nothing is
    // filtered here.
    for (const AnsiString& L : Lines) Commands->Add(L);
  }
  // This is the stage's own answer and says nothing about whether the list was filled. When the
  // stage returns false, any lines it did produce have still been copied, so a script should test
  // the result before using the list.
  return Result;
}

// Each callable entry pairs a C++ function with a declaration in the script's Pascal syntax, so
// change both together: parameter order, types and var markers have to agree. Methods inherited
// from the pin and I/O standard interfaces go through Safe, which names the class beside the
// interface method; GetStandard is bound directly from the class. Report levels take their values
// from the C++ enumerators, but the device families are literal numbers running from 0 to 66.
// Putting a family between Cyclone3 (15) and Stratix (16) would therefore mean renumbering Stratix
// and everything after it by hand.
const TEntry cEntries[] = {
    // Routines.
    HostRoutine<&ReadUserCodeGeneric>(
        "ReadUserCodeGeneric",
        "function(JtagChannel: IJTagChannel; JTagIndex: Integer; UserCodeInstruction: Cardinal): Cardinal"),
    HostRoutine<&XilinxToolsPresent>("XilinxToolsPresent", "function: Boolean"),
    HostRoutine<&XilinxToolsDescriptor>("XilinxToolsDescriptor", "function: string"),
    HostRoutine<&XilinxToolsUpToDate>("XilinxToolsUpToDate", "function(var CurrentVersion: string): Boolean"),
    HostRoutine<&XilinxGetVersion>("XilinxGetVersion", "function: Double"),
    HostRoutine<&AlteraToolsPresent>("AlteraToolsPresent", "function: Boolean"),
    HostRoutine<&AlteraToolsDescriptor>("AlteraToolsDescriptor", "function: string"),
    HostRoutine<&AlteraToolsUpToDate>("AlteraToolsUpToDate", "function(var CurrentVersion: string): Boolean"),
    HostRoutine<&ACTELToolsDescriptor>("ACTELToolsDescriptor", "function: string"),
    HostRoutine<&ACTELToolsPresent>("ACTELToolsPresent", "function: Boolean"),
    HostRoutine<&ACTELToolsUpToDate>("ACTELToolsUpToDate", "function(var CurrentVersion: string): Boolean"),
    HostRoutine<&LatticeToolsDescriptor>("LatticeToolsDescriptor", "function: string"),
    HostRoutine<&LatticeToolsPresent>("LatticeToolsPresent", "function: Boolean"),
    HostRoutine<&LatticeToolsUpToDate>("LatticeToolsUpToDate", "function(var CurrentVersion: string): Boolean"),
    HostRoutine<&LatticeGetVersion>("LatticeGetVersion", "function: Double"),
    HostRoutine<&GetDeviceFamilyFromName>("GetDeviceFamilyFromName", "function(FamilyName: string): TDeviceFamily"),

    // The I/O standard's and the pin's interface methods, as methods of the classes.
    Method<TAbstractDeviceIOStandard, Safe<TAbstractDeviceIOStandard, &IDeviceIOStandard::GetDisplayName>>(
        "GetDisplayName", "function: WideString"),
    Method<TAbstractDeviceIOStandard, Safe<TAbstractDeviceIOStandard, &IDeviceIOStandard::GetParamName>>(
        "GetParamName", "function: WideString"),
    Method<TAbstractDeviceIOStandard, Safe<TAbstractDeviceIOStandard, &IDeviceIOStandard::GetSlewCount>>(
        "GetSlewCount", "function: Integer"),
    Method<TAbstractDeviceIOStandard, Safe<TAbstractDeviceIOStandard, &IDeviceIOStandard::GetSlewValue>>(
        "GetSlewValue", "function(Index: Integer): WideString"),
    Method<TAbstractDeviceIOStandard, Safe<TAbstractDeviceIOStandard, &IDeviceIOStandard::GetDriveCount>>(
        "GetDriveCount", "function: Integer"),
    Method<TAbstractDeviceIOStandard, Safe<TAbstractDeviceIOStandard, &IDeviceIOStandard::GetDriveStrength>>(
        "GetDriveStrength", "function(Index: Integer): WideString"),
    Method<TAbstractDeviceIOStandard, &TAbstractDeviceIOStandard::GetStandard>("GetStandard",
                                                                                "function: TDeviceIOStandardType"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetPinNumber>>("GetPinNumber", "function: WideString"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIOBank>>("GetIOBank", "function: WideString"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsIOPin>>("GetIsIOPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsCLKPin>>("GetIsCLKPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsVREFPin>>("GetIsVREFPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsSpecialPin>>("GetIsSpecialPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIOStandardCount>>("GetIOStandardCount", "function: Integer"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIOStandard>>("GetIOStandard", "function(Index: Integer): IDeviceIOStandard"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsInputOnlyPin>>("GetIsInputOnlyPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsDCIP_Pin>>("GetIsDCIP_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsDCIN_Pin>>("GetIsDCIN_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsDiffP_Pin>>("GetIsDiffP_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsDiffN_Pin>>("GetIsDiffN_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsHDiffP_Pin>>("GetIsHDiffP_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsHDiffN_Pin>>("GetIsHDiffN_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsTransmitDiffPin>>("GetIsTransmitDiffPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsReceiveDiffPin>>("GetIsReceiveDiffPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsClkDiffP_Pin>>("GetIsClkDiffP_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsClkDiffN_Pin>>("GetIsClkDiffN_Pin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsDLLPin>>("GetIsDLLPin", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetDifferentialId>>("GetDifferentialId", "function: WideString"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetClkDifferentialId>>("GetClkDifferentialId", "function: WideString"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetUniqueDifferentialID>>("GetUniqueDifferentialID", "function: WideString"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsPosPinOfDiffPair>>("GetIsPosPinOfDiffPair", "function: Boolean"),
    Method<TAbstractDevicePin, Safe<TAbstractDevicePin, &IDevicePin::GetIsNegPinOfDiffPair>>("GetIsNegPinOfDiffPair", "function: Boolean"),

    // The vendor-tool stage: its own virtual methods, each reaching the stage's override.
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::ShouldIgnoreLine>(
        "ShouldIgnoreLine", "function(const ALine: string): Boolean"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::ProcessReportLine>("ProcessReportLine",
                                                                                    "function(S: string): TReportLevel"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::InputFile>("InputFile", "function: string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::OutputFile>("OutputFile", "function: string"),
    Method<TFlowStage_VendorProcess, &SetCommandsOf>("SetCommands", "function(Commands: TStringList): Boolean"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::Parameters>("Parameters", "function: string"),
    Method<TFlowStage_VendorProcess, +[](TFlowStage_VendorProcess* Stage, const AnsiString& ALine) {
      // The C++ method needs a line kind as well as the text, but the script's declaration has
      // just ALine, so the kind is fixed here to ltCommandLine and a script can't choose another
      // through this entry. The unary plus turns the lambda into a plain function pointer, which
      // can serve as a template argument. That works only while the lambda captures nothing, so
      // whatever it needs must arrive as a parameter.
      return Stage->ReplaceLine(ALine, ltCommandLine);
    }>("ReplaceLine", "function(ALine: string): string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::GetStartupClock>("GetStartupClock", "function: string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::GetUserID>("GetUserID", "function: string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::DefaultOptionsFileName>("DefaultOptionsFileName",
                                                                                         "function: string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::ConstraintsFile_Merged>("ConstraintsFile_Merged",
                                                                                         "function: string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::ConstraintsFile_Build>("ConstraintsFile_Build",
                                                                                        "function: string"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::LoadDefaultOptions>("LoadDefaultOptions", "procedure"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::LoadProjectOptions>("LoadProjectOptions", "procedure"),
    Method<TFlowStage_VendorProcess, &TFlowStage_VendorProcess::MergeConstraintFiles>("MergeConstraintFiles",
                                                                                       "procedure"),

    // Constructors: the new stage is the script's as its flow interface.
    HostConstructor<TFlowStage_Download, +[](const AnsiString& Ext, const AnsiString& Caption, const AnsiString& Descr,
                                             Boolean Reset, const Variant& ADriver) {
      // The script's driver arrives as a Variant, and Driver(ADriver).Get() extracts what the
      // stage's constructor takes. Keep that call inside this expression: a temporary made by
      // Driver lives until the whole return expression ends, so it outlasts both the constructor
      // and NewNode. Storing the result of Get() in a local first would let such a temporary go
      // before the stage is built. Ext, Caption and Descr share one type, so the compiler won't
      // notice if two of them are swapped.
      return NewNode(new TFlowStage_Download(Ext, Caption, Descr, Reset, Driver(ADriver).Get()));
    }>("Create", "constructor(AFileExt: string; ACaption: string; ADescription: string; "
                 "AResetBeforeDownload: Boolean; ADriver: ITesselDriver)"),
    HostConstructor<TFlowStage_DownloadCPLD, +[](Boolean Reset, const Variant& ADriver) {
      // This constructor takes no file extension, caption or description, so the script's
      // declaration offers none and passes the reset flag first, then the driver. A script call
      // Create(True, D) arrives with Reset true and D in ADriver. As with the other stages, the
      // new object goes straight into NewNode, so the script receives the flow interface and not a
      // bare pointer.
      return NewNode(new TFlowStage_DownloadCPLD(Reset, Driver(ADriver).Get()));
    }>("Create", "constructor(AResetBeforeDownload: Boolean; ADriver: ITesselDriver)"),
    HostConstructor<TFlowStage_DownloadFPGA, +[](const AnsiString& Ext, const Variant& ADriver) {
      // Here the script chooses the file extension but has no reset flag to give, unlike the two
      // download stages above. The script name "Create" is shared by all four constructor entries
      // in this table; the class given as the first template argument tells them apart, so it must
      // match the class created in the body.
      return NewNode(new TFlowStage_DownloadFPGA(Ext, Driver(ADriver).Get()));
    }>("Create", "constructor(AFileExt: string; ADriver: ITesselDriver)"),
    HostConstructor<TFlowStage_VendorProcess,
                    +[](const AnsiString& InputExt, const AnsiString& OutputExt, const AnsiString& ReportExts,
                        const AnsiString& Name, const AnsiString& Caption, const AnsiString& Descr,
                        const AnsiString& AppName, const AnsiString& AppPath, const Variant& ADriver) {
                      // Eight of the nine arguments are strings of the same type, so a swapped
                      // pair would compile and only show up when the stage runs. The order has to
                      // agree in three places: the lambda's parameters, this call and the
                      // declaration text below. The object created is exactly a
                      // TFlowStage_VendorProcess, so virtual calls on it run that class's own
                      // versions; overrides come into play only for stages of derived classes.
                      return NewNode(new TFlowStage_VendorProcess(InputExt, OutputExt, ReportExts, Name, Caption, Descr,
                                                                  AppName, AppPath, Driver(ADriver).Get()));
                    }>("Create",
                       "constructor(AInputExt: string; AOutputExt: string; AReportExts: string; AName: string; "
                       "ACaption: string; ADescription: string; AnApplicationName: string; AnApplicationPath: string; "
                       "ADriver: ITesselDriver)"),

    Class<TAbstractDeviceIOStandard>(),
    Class<TAbstractDevicePin>(),
    Class<TFlowStage_Download>(),
    Class<TFlowStage_DownloadCPLD>(),
    Class<TFlowStage_DownloadFPGA>(),
    Class<TFlowStage_VendorProcess>(),

    Constant("eReportLevelNoReport", eReportLevelNoReport),
    Constant("eReportLevelInfo", eReportLevelInfo),
    Constant("eReportLevelWarning", eReportLevelWarning),
    Constant("eReportLevelError", eReportLevelError),
    Constant("eDeviceFamily_ProAsicPlus", 0),
    Constant("eDeviceFamily_ProAsic3", 1),
    Constant("eDeviceFamily_ProAsic3E", 2),
    Constant("eDeviceFamily_IGLOO", 3),
    Constant("eDeviceFamily_IGLOOE", 4),
    Constant("eDeviceFamily_IGLOOnano", 5),
    Constant("eDeviceFamily_IGLOOPLUS", 6),
    Constant("eDeviceFamily_Fusion", 7),
    Constant("eDeviceFamily_Max3000A", 8),
    Constant("eDeviceFamily_Max7000AE", 9),
    Constant("eDeviceFamily_Max7000B", 10),
    Constant("eDeviceFamily_Max7000S", 11),
    Constant("eDeviceFamily_Max2", 12),
    Constant("eDeviceFamily_Cyclone", 13),
    Constant("eDeviceFamily_Cyclone2", 14),
    Constant("eDeviceFamily_Cyclone3", 15),
    Constant("eDeviceFamily_Stratix", 16),
    Constant("eDeviceFamily_StratixGX", 17),
    Constant("eDeviceFamily_Stratix2", 18),
    Constant("eDeviceFamily_Stratix2GX", 19),
    Constant("eDeviceFamily_Stratix3", 20),
    Constant("eDeviceFamily_ArriaGX", 21),
    Constant("eDeviceFamily_EC", 22),
    Constant("eDeviceFamily_ECP", 23),
    Constant("eDeviceFamily_ECP2", 24),
    Constant("eDeviceFamily_ECP2M", 25),
    Constant("eDeviceFamily_XP", 26),
    Constant("eDeviceFamily_XP2", 27),
    Constant("eDeviceFamily_MachXO", 28),
    Constant("eDeviceFamily_SC", 29),
    Constant("eDeviceFamily_SCM", 30),
    Constant("eDeviceFamily_ispXPLD5000MX", 31),
    Constant("eDeviceFamily_ispMACH4000B", 32),
    Constant("eDeviceFamily_ispMACH4000C", 33),
    Constant("eDeviceFamily_ispMACH4000V", 34),
    Constant("eDeviceFamily_ispMACH4000Z", 35),
    Constant("eDeviceFamily_XC9500", 36),
    Constant("eDeviceFamily_XC9500XL", 37),
    Constant("eDeviceFamily_XA9500XL", 38),
    Constant("eDeviceFamily_XC9500XV", 39),
    Constant("eDeviceFamily_CoolRunner2", 40),
    Constant("eDeviceFamily_XACoolRunner2", 41),
    Constant("eDeviceFamily_CoolRunnerXPLA3", 42),
    Constant("eDeviceFamily_Spartan2", 43),
    Constant("eDeviceFamily_Spartan2E", 44),
    Constant("eDeviceFamily_Spartan3", 45),
    Constant("eDeviceFamily_Spartan3E", 46),
    Constant("eDeviceFamily_XASpartan3E", 47),
    Constant("eDeviceFamily_Spartan3L", 48),
    Constant("eDeviceFamily_Spartan3A", 49),
    Constant("eDeviceFamily_XASpartan3A", 50),
    Constant("eDeviceFamily_Spartan3ADSP", 51),
    Constant("eDeviceFamily_XASpartan3ADSP", 52),
    Constant("eDeviceFamily_Spartan3AN", 53),
    Constant("eDeviceFamily_Spartan6", 54),
    Constant("eDeviceFamily_Virtex", 55),
    Constant("eDeviceFamily_VirtexE", 56),
    Constant("eDeviceFamily_Virtex2", 57),
    Constant("eDeviceFamily_Virtex2P", 58),
    Constant("eDeviceFamily_Virtex4", 59),
    Constant("eDeviceFamily_Virtex5", 60),
    Constant("eDeviceFamily_Virtex6", 61),
    Constant("eDeviceFamily_XC17V00", 62),
    Constant("eDeviceFamily_XC18V00", 63),
    Constant("eDeviceFamily_XCF", 64),
    Constant("eDeviceFamily_BlueStreak", 65),
    Constant("eDeviceFamily_AMCC_PPC405", 66),
    TextConstant("cFPGAVendor_Actel", "Actel"),
    TextConstant("cFPGAVendor_Altera", "Altera"),
    TextConstant("cFPGAVendor_Lattice", "Lattice"),
    TextConstant("cFPGAVendor_Sharp", "Sharp"),
    TextConstant("cFPGAVendor_Amcc", "AMCC"),
    TextConstant("cFPGAVendor_Xilinx", "Xilinx"),
};

// Ties the table to the unit name that goes with it. The definition has to stay below cEntries,
// both because the name must already be declared and because objects in one source file that need
// run-time initialisation are set up from top to bottom. The array's length comes from its
// initialisers, so a new entry needs no count changed here.
const bind::TUnit cUnit{"Rt_AbstractFPGA_imp", cEntries};

}  // namespace

// cUnit sits in the unnamed namespace and can't be named from other source files, so this function
// is the way to reach it. Every call returns a reference to the same constant object, which lives
// as long as the program; the caller doesn't own it and must not delete it.
const bind::TUnit& Rt_AbstractFPGA_imp() { return cUnit; }

}  // namespace qw
