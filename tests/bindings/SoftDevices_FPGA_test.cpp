#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "bindings/HostUnits.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using test::HostBindingTest;

/// The lines of each kind a unit registers.
size_t Count(const bind::TUnit& Unit, bind::TKind Kind) { return bind::CountEntries(Unit)[size_t(Kind)]; }

TEST(Rt_TesselDevices_imp, RegistersTheInterfacesRoutinesAndConstants) {
  const bind::TDeclaredTotals Interfaces = bind::CountDeclared(*Rt_TesselDevices_Declared()[0]);
  EXPECT_EQ(Interfaces.Interfaces, 36u);
  EXPECT_EQ(Interfaces.Methods, 594u);
  EXPECT_EQ(Interfaces.Properties, 36u);
  EXPECT_EQ(Count(Rt_TesselDevices_imp(), bind::TKind::Routine), 33u);
}

TEST(Rt_FPGA_imp, UnitsHaveTheirClassesRoutinesMembersAndConstants) {
  struct TCase {
    const bind::TUnit& Unit;
    size_t Classes, Routines, Members, Constants;
  };
  const TCase Cases[] = {
      // 7 I/O standard and 25 pin methods, 15 of the vendor stage, 4 constructors.
      {Rt_AbstractFPGA_imp(), 6, 16, 7 + 25 + 15 + 4, 77},
      {Rt_AlteraFPGA_imp(), 10, 11, 9, 17},
      // Nine constructors and the vendor stage's four steps.
      {Rt_ActelFPGA_imp(), 9, 1, 9 + 4, 29},
      // The abstract stage's one method; 13 constructors and two second ones.
      {Rt_XilinxFPGA_imp(), 14, 17, 1 + 15, 46},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Unit.Name);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Class), C.Classes);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Routine), C.Routines);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Member), C.Members);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Constant), C.Constants);
  }
}

class Devices_Script : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_Rt_TesselDevices_imp();
    Initialize_Rt_AbstractFPGA_imp();
    Initialize_Rt_AlteraFPGA_imp();
    Initialize_Rt_ActelFPGA_imp();
    Initialize_Rt_XilinxFPGA_imp();
  }
};

TEST_F(Devices_Script, ConstantsKeepTheirValuesAndWidths) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  };
  // VarType: 17 byte, 18 word, 19 unsigned 32 bits, 3 integer, 256 string.
  const TCase Cases[] = {
      {"IntToStr(SHIFT_DR) + ' ' + IntToStr(VarType(SHIFT_DR))", "5 19"},
      {"IntToStr(JTAG_Bypass) + ' ' + IntToStr(VarType(JTAG_Bypass))", "15 17"},
      {"IntToStr(Bit15) + ' ' + IntToStr(VarType(Bit15))", "32768 18"},
      {"IntToStr(VarType(Bit31)) + ' ' + IntToStr(VarType(Bit7))", "19 17"},
      {"IntToStr(cUnknownInstruction) + ' ' + IntToStr(VarType(cUnknownInstruction))", "4294967295 19"},
      {"IntToStr(eTesselAction_CustomAction) + ' ' + IntToStr(eTesselAction_ShowCurrentSense)", "25 23"},
      {"IntToStr(eXilinxRegister_Status) + ' ' + IntToStr(VarType(eXilinxRegister_Status))", "10 17"},
      {"cXilinxProgram_Map + ' ' + cFPGAVendor_Amcc", "MAP AMCC"},
      {"IntToStr(OptimizationMode) + ' ' + IntToStr(eOptimize_Balanced)", "0 0"},
      {"IntToHex(ObsoletDevices_ISE111, 8) + ' ' + IntToStr(VarType(ObsoletDevices_ISE111))", "07801880 3"},
      // A family tested against the set: bit (ordinal - 32).
      {"BoolToStr((ObsoletDevices_ISE111 shr (eDeviceFamily_Virtex2P - 32)) and 1 = 1, True)", "True"},
      // The oldest version prefix has no point.
      {"cAlteraSoftwareVersion_3x + '|' + cAlteraSoftwareVersion_4x", "3|4."},
      {"IntToStr(eDeviceFamily_AMCC_PPC405) + ' ' + IntToStr(eReportLevelError)", "66 3"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
}

TEST_F(Devices_Script, InterfacesOfOneGuidAnswerUnderEachName) {
  Initialize_RT_ComponentConfigurator_imp();
  Initialize_Rt_TesselWorkspace_imp();
  Initialize_RT_PCB_imp();
  const std::pair<const char*, const char*> Pairs[] = {
      {"IDeviceManager", "IConfiguratorManager"},
      {"ITesselNotificationWithInterface", "ITesselNotificationWithObject"},
      {"IPCB_HoleToHoleClearanceRule", "IPCB_MinimumSolderMaskSliverRule"},
  };
  for (const auto& [First, Second] : Pairs) {
    SCOPED_TRACE(Second);
    const TRegisteredIntfInfo* Entry = FindRegisteredInterfaceByName(First);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(FindRegisteredInterfaceByName(Second), Entry);
    // A script declares a variable of either name.
    EXPECT_EQ(Run(std::string("var A: ") + First + ";\n    B: " + Second + ";\nbegin\n  Result := 'ok';\nend"), "ok");
  }
}

TEST_F(Devices_Script, DifferentialStandardsAreASetOfStandards) {
  // The set spans its members: thirteen bytes from the byte of ordinal 40, as a string of its
  // bytes, the highest first; bit n of it stands for the standard of ordinal 40 + n.
  Variant V;
  GetRegisteredConstantValue("cDifferentialIOStandardTypes", V);
  const AnsiString Bytes = VarToStr(V);
  EXPECT_EQ(V.Type(), varString);
  EXPECT_EQ(Bytes.size(), 13u);
  auto Holds = [&](const char* Name) {
    Variant Ordinal;
    GetRegisteredConstantValue(Name, Ordinal);
    const Integer N = Integer(Ordinal) - 40;
    return N >= 0 && size_t(N / 8) < Bytes.size() && (Byte(Bytes[Bytes.size() - 1 - N / 8]) >> (N % 8) & 1) != 0;
  };
  // (standard, member, why)
  const std::tuple<const char*, bool, const char*> Cases[] = {
      {"eDHSTLI", true, "the lowest member, in the first byte"},
      {"eLVDS", true, "a member"},
      {"eLVDS_E_3R", true, "the highest member, in the last byte"},
      {"eLVCMOS33", false, "below the set's first ordinal"},
      {"eHSTLIV_18_DCI", false, "in the first byte, not a member"},
      {"eDSSTL15T_DCI", false, "beyond the set's last byte"},
  };
  for (const auto& [Name, Member, Why] : Cases) EXPECT_EQ(Holds(Name), Member) << Name << ": " << Why;
}

TEST_F(Devices_Script, EnumerationValuesAreUnsignedOrdinals) {
  // The values that the declarations number by hand are enumeration values as the unit's others.
  for (const char* Name :
       {"eDeviceProcessor_TYPE_UNKNOWN", "eDeviceProcessor_TYPE_GENERIC", "eDeviceProcessor_BYTE_ORDER_BIG_ENDIAN",
        "eEdgeRising", "eEdgeFalling", "eIOPin", "eTransDiffPin", "eDLL_Pin"}) {
    Variant V;
    GetRegisteredConstantValue(Name, V);
    EXPECT_EQ(V.Type(), varLongWord) << Name;
  }
  EXPECT_EQ(Eval("IntToStr(eDLL_Pin) + ' ' + IntToStr(VarType(eDLL_Pin)) + ' ' + IntToStr(VarType(eSlow))"),
            "15 19 19");
  // Numbered constants that are no enumeration keep the smallest unsigned type.
  EXPECT_EQ(Eval("IntToStr(VarType(eTargetBoardKind_Altera)) + ' ' + IntToStr(VarType(cMemoryElementZero))"), "17 17");
}

TEST_F(Devices_Script, FlashParametersAreIndependentZeroedRecords) {
  EXPECT_EQ(Run("var A, B;\nbegin\n  A := TXilinx_ISF_Parameters;\n  B := TXilinx_ISF_Parameters;\n"
                "  A.PageSize := 264;\n  Result := Format('%d %d %d %d', [A.PageSize, B.PageSize, A.Sectors, "
                "A.MaskMemSize]);\nend"),
            "264 0 0 0");
}

TEST_F(Devices_Script, ReportLinesGoThroughTheStageClassesOwnFilter) {
  // The Xilinx stages ignore the placer's note that a plain vendor stage reports as a warning.
  const char* Line = "'WARNING:Par:288 - The signal clk has no load'";
  EXPECT_EQ(Eval(std::string("TFlowStage_Xilinx_Map.Create(nil).ProcessReportLine(") + Line + ")"), "0");
  EXPECT_EQ(Eval(std::string("TFlowStage_VendorProcess.Create('.edf', '.ngd', '', 'a', 'a', 'a', 'tool', '', "
                             "nil).ProcessReportLine(") +
                 Line + ")"),
            "2");
  EXPECT_EQ(Eval("TFlowStage_Xilinx_Map.Create(nil).StageName"), "Map");
}

TEST_F(Devices_Script, TheDesignerPathIsTheFlowsField) {
  EXPECT_EQ(Run("var F;\nbegin\n  F := TProcessFlow_ACTELFPGA.Create(nil);\n  F.DesignerPath := '/opt/designer';\n"
                "  Result := F.FDesignerPath;\n  F.FDesignerPath := '/usr/designer';\n"
                "  Result := Result + ' ' + F.DesignerPath;\n"
                // A category and its stages hold one another until its owner clears it.
                "  F.ClearChildren;\nend"),
            "/opt/designer /usr/designer");
  EXPECT_EQ(Eval("TFlowStage_ACTEL_VendorProcess.Create('.edn', '.adb', '', 'a', 'a', 'a', 'designer', '', nil)"
                 ".FTCLScriptFileName"),
            "");
}

TEST_F(Devices_Script, DriverInstallerRoutinesSayWhatIsMissing) {
  for (const char* Routine :
       {"UninstallOldVerdaneUSBJTAGDrivers", "IsLatestVerdaneUSBJTAGDriverInstalled", "InstallLatestVerdaneUSBJTAGDriver"})
    EXPECT_EQ(Eval(std::string("BoolToStr(") + Routine + ", True)"),
              "!The USB JTAG cable driver installer (libUSBJTAGDriverInstaller.so) is not available on this system")
        << Routine;
}

}  // namespace

}  // namespace qw
