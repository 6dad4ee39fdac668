/*
 * Compares the declared device interfaces, enumerations, sets and constants with values written
 * out by hand, so that an accidental change to a declaration shows up as a failure. Interfaces are
 * checked twice: a table covers parent, GUID and operation count, and a list of samples then pins
 * single methods to their slots. Enumerations are checked by size and by the text at chosen
 * ordinals, sets by asking for members and non-members alike. The tests share only the constant
 * table, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "support/DeclaredInterfaces.h"
#include "support/SlotSamples.h"
#include "softdevices/RT_SoftDevices.fakes.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// A row holds the name, the parent, the GUID and the number of operations the interface adds
// itself, leaving out inherited ones. IInterface takes slots 0 to 2, so IJtagPort with its 14
// operations fills 3 to 16, and its child IJtagParallelPort starts at 17, where the samples below
// expect GetParallelPort. Adding an operation to a parent therefore moves the slots of its
// descendants, although their own counts stay the same.
const TDeclaredInterface cDeclared[] = {
    {"IParallelPort", "IInterface", "{A0DFD238-A541-4A24-A4DF-AB303DADEB8D}", 69},
    {"IDeviceFamily", "IInterface", "{51491978-68EF-4ACF-8053-65529B962999}", 13},
    {"IDeviceFamilyManager", "IInterface", "{71967780-E767-4716-9FEB-59ADCAEFD585}", 4},
    {"IEmbeddedCode", "IInterface", "{5D120067-5988-4F34-A58F-D8784B893C7A}", 2},
    {"IComponentConfigurator", "IInterface", "{49DD1DD9-DBB4-49F5-83E0-049CB82FE320}", 11},
    {"ITambleComponentConfigurator", "IInterface", "{C83C319A-2DF0-4B6D-8468-89825EA1D353}", 1},
    {"ITesselDeviceConfigurator", "IInterface", "{F7EEDA65-6112-453B-B6E9-DF5F633D388C}", 1},
    {"IConfiguratorManager", "IInterface", "{09ACDAA3-C4E9-471B-920F-CBAC4FB91AB5}", 4},
    {"IPlinthController", "IInterface", "{047632EE-EA0C-4FFE-9DA1-1FDD84554B57}", 1},
    {"IDevice", "IInterface", "{9D4E5CAA-8C93-4F6A-BC22-BBB4936AE74E}", 0},
    {"IJTagDevice", "IDevice", "{D975DDA2-C3D3-4E25-8022-700D5DC68D38}", 23},
    {"IDeviceChannel", "IInterface", "{91836DA5-43CD-486A-9750-3DF6986D4E11}", 2},
    {"IJTagChannel", "IDeviceChannel", "{EA29E3D3-A438-4AEF-BE17-C7DF750E7F27}", 37},
    {"IBitLevelJTagChannel", "IDeviceChannel", "{01B0B7A8-35E2-41C3-848E-A5CB5EFEF283}", 10},
    {"ISPIChannel", "IDeviceChannel", "{DCC581E0-3B30-4A9E-AC76-60391F94E3BC}", 11},
    {"IJtagPort", "IInterface", "{DBD74F4F-61E3-49A9-AC3D-0AB190D20DAD}", 14},
    {"IJtagParallelPort", "IJtagPort", "{DC8646B9-62FA-486B-9957-FB2503D8C56F}", 1},
    {"IJtagParallelPort_ChannelMapping", "IInterface", "{88407BD8-271F-403A-9341-AE7C3A9B84E8}", 4},
    {"IBSDLObject", "IInterface", "{21FF59F7-ADA4-44FD-9375-67F4FF084635}", 3},
    {"IBSDLEntity", "IInterface", "{E659B745-5AFE-401A-84B6-5303317867E9}", 32},
    {"IScanPin", "IBSDLObject", "{0B50A87B-F171-4101-B1BE-912E47861CDC}", 8},
    {"IPinMapping", "IBSDLObject", "{0462B221-0094-44E8-80AD-4122EF249DA1}", 3},
    {"IBoundaryCell", "IBSDLObject", "{FA3D51EC-CADC-427A-8450-1E9DBB3D111E}", 12},
    {"IInstructionOpCode", "IBSDLObject", "{1E4A83E2-6726-4666-B9F5-4DD44A5AB1E5}", 2},
    {"IRegisterAssociation", "IBSDLObject", "{767A1C0D-51C7-4012-BED2-EE36664D46AC}", 4},
    {"IDeviceIOStandard", "IInterface", "{BA55623D-FDBC-4081-9B4E-054B06630B3D}", 6},
    {"IDevicePin", "IInterface", "{0C05CB76-F99F-47E0-AF01-A19F2481DAF7}", 25},
    {"IDeviceInformation", "IInterface", "{B4784220-6690-49DB-B49F-9649C8E03DC9}", 45},
    {"IDeviceProcessorInformation", "IInterface", "{4594B6B2-8E3A-48B9-AD5C-3F9A0306C4EB}", 5},
    {"IDeviceMemoryArchitectureSection", "IInterface", "{CB579B8C-25C1-41B6-874F-156F3135229E}", 21},
    {"IDeviceMemoryLogicalSection", "IInterface", "{661BF72C-49E9-4B0C-B6B6-4976BDB106B9}", 22},
    {"IDeviceMemoryInformation", "IInterface", "{55933B24-CA0C-40AC-A60A-E425359FE792}", 10},
    {"ISoftBreakpoint", "IInterface", "{21A4E9DE-0232-4CA0-9704-D6995D73847A}", 12},
    {"IHardBreakpoint", "ISoftBreakpoint", "{17B4B945-E02C-47A5-AD82-AD8CCB0E29EC}", 10},
    {"IDeviceDebugManager", "IInterface", "{12A4AFC9-D5E7-451F-8664-CFA283A1BC94}", 31},
    {"IInstrumentView", "IExternalForm", "{06F6B65B-9D4E-4559-898F-FFC2BCFC3331}", 8},
    {"ITesselBreakpoint", "IInterface", "{AC357379-C557-44C1-895F-B1868544E850}", 22},
    {"IProcessorRegister", "IInterface", "{06510BE2-46EE-4D1F-AED9-51EEA4DD4AC9}", 15},
    {"IMemorySpace", "IInterface", "{B4D2FAD7-C43E-412D-AEB0-B289D481522A}", 12},
    {"IProcessFlowRunner", "IInterface", "{DDDEAAA0-0FC5-4AD9-A605-698B097DC01E}", 8},
    {"IProcessFlow", "IInterface", "{CB2F196D-0055-45FE-B847-90380C7FD6AC}", 35},
    {"ITesselDriver", "IDeviceInformation", "{BC413163-23D8-4A8B-A1B9-4258D1F39AB4}", 75},
    {"ITesselDevice", "IDeviceInformation", "{AA89294F-5FAD-4D00-8DA2-9BAE075286B2}", 70},
    {"IGenericDeviceManager", "IInterface", "{BADBEA07-539A-4892-8751-BC61B854B53F}", 9},
    {"IDeviceManager", "IInterface", "{09ACDAA3-C4E9-471B-920F-CBAC4FB91AB5}", 19},
    {"IDriverManager", "IInterface", "{B392B5D1-03A4-45D6-95A0-0286E05DE6CA}", 2},
    {"ICoreGenerator", "IInterface", "{2F5E6C96-24D7-4348-8671-58DF7FD20A54}", 1},
};

TEST(SoftDeviceDeclarations, EveryInterfaceHasItsParentGuidAndOperations) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_SoftDevices(Errors);
  // The message is evaluated only when the check fails, so front() is not reached on an empty
  // list. It shows just the first error.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  CheckDeclaredInterfaces(idl::Unit_RT_SoftDevices, cDeclared);
  // The host answers one GUID for both of the pair; they stay two interfaces.
  EXPECT_EQ(IConfiguratorManager::IID, IDeviceManager::IID);
  // Comparing addresses proves there are two descriptors. Code that starts from the GUID alone
  // cannot tell which of the two interfaces is meant.
  EXPECT_NE(&idl::DescOf<IConfiguratorManager>(), &idl::DescOf<IDeviceManager>());
}

TEST(SoftDeviceDeclarations, SampleSlotsAndConventions) {
  using enum idl::TCallConv;
  // Slots count from the start of the whole table, inherited ones included. IJTagChannel has 3
  // slots from IInterface, 2 from IDeviceChannel and 37 of its own, 42 in all, so its last method,
  // GetOwnerJtagPort, sits at 41, while OpenChannel at 3 falls in the inherited part. An unnamed
  // slot still takes up a number, which is why methods after one are sampled.
  const TSlotSample Cases[] = {
      {"IDeviceFamily", "IsKeyValidForInteger", 15, Safecall},
      {"IComponentConfigurator", "ConfigureComponentParametrically", 8, Safecall},
      {"IComponentConfigurator", "IsChildCoreUsed", 10, Safecall},  // after an unnamed slot
      {"IComponentConfigurator", "GenerateSoftwareCode", 13, Safecall},
      {"IConfiguratorManager", "GetNames", 5, Safecall},
      {"IJTagChannel", "OpenChannel", 3, Safecall},
      {"IJTagChannel", "FlushJTAGBuffer", 12, Safecall},
      {"IJTagChannel", "ShiftDR_Word_In", 18, Safecall},  // after five unnamed slots
      {"IJTagChannel", "GetOwnerJtagPort", 41, Safecall},
      {"IJtagPort", "GetUniqueId", 16, Safecall},
      {"IJtagParallelPort", "GetParallelPort", 17, Safecall},
      {"IBSDLEntity", "GetFilename", 34, Safecall},
      {"IScanPin", "GetCurrentValue", 13, Safecall},
      {"ISPIChannel", "SPI_SelectDevice", 15, Safecall},
      {"IDriverManager", "GetDeviceInterface", 4, Safecall},
      {"ICoreGenerator", "GenerateModule", 3, Safecall},
  };
  CheckSlotSamples([](const char* N) { return idl::Unit_RT_SoftDevices.FindInterface(N); }, Cases);
  // IExternalForm belongs to another unit and has no row in the table above, so its size is read
  // from its descriptor instead of being written as a number.
  EXPECT_EQ(idl::DescOf<IInstrumentView>().FirstSlot, idl::DescOf<RT_ClientServerInterface::IExternalForm>().SlotCount);
  // Three slots of IInterface and the 45 of IDeviceInformation come first, so the driver's own
  // operations start at 48. The 45 repeats the table's count and has to change with it.
  EXPECT_EQ(idl::DescOf<ITesselDriver>().FirstSlot, 3 + 45);
}

TEST(SoftDeviceDeclarations, BoardKindsActionsAndTheirTexts) {
  struct TCase {
    const idl::TEnumDesc& Enum;
    size_t Count;
    size_t Index;
    const char* Text;
  };
  // Count is the size of the whole enumeration and Index the ordinal whose text is compared.
  // Several rows take the last ordinal, such as 12 of 13 or 160 of 161, where a missing or extra
  // entry would shift the text.
  const TCase Cases[] = {
      {idl::Enum_TPlinthKind, 13, 4, "Plinth-OakP-Update"},
      {idl::Enum_TPlinthKind, 13, 12, "Plinth-Custom-1"},
      {idl::Enum_TTesselAction, 30, 11, "DownloadToDevice"},
      {idl::Enum_TTesselAction, 30, 24, ""},
      {idl::Enum_TTesselAction, 30, 29, "ToggleFirmwareAutoUpdate"},
      {idl::Enum_TTesselActionTarget, 7, 6, "BoardChain"},
      {idl::Enum_TDeviceIOStandardType, 161, 0, "LVTTL 1.5V"},
      {idl::Enum_TDeviceIOStandardType, 161, 141, "Gunning Transceiver Logic 3.3 V"},
      {idl::Enum_TDeviceIOStandardType, 161, 160, "DSSTL 1.5V T DCI"},
      {idl::Enum_TDriveStrength, 21, 14, "3.5mA"},
      {idl::Enum_TCellKind, 12, 0, ""},
      {idl::Enum_TCellKind, 12, 11, "BC_10"},
      {idl::Enum_TDeviceState, 6, 5, "R/W Protected"},
      {idl::Enum_TScanPinKind, 8, 7, "Ground"},
  };
  for (const TCase& C : Cases) {
    // Both sizes are asserted before the texts are indexed: a short list ends the test here
    // instead of being read past its end.
    ASSERT_EQ(C.Enum.Names.size(), C.Count) << C.Enum.Name;
    ASSERT_EQ(C.Enum.Texts.size(), C.Count) << C.Enum.Name;
    EXPECT_STREQ(C.Enum.Texts[C.Index], C.Text) << C.Enum.Name << " " << C.Index;
  }
  // This ties the enumerator to the row above that expects the 3.3 V text at 141, so the name and
  // the text cannot drift apart unnoticed.
  EXPECT_EQ(Integer(eGTL33), 141);
  EXPECT_EQ(Integer(eDISPLAY_PORT), 150);
  EXPECT_EQ(Integer(UPDATE_IR), 16);
  EXPECT_EQ(cPlinthOakQ_IdCode, 0x1f473);
  EXPECT_EQ(cPlinthCustom1_IdCode, 0x26473);
  EXPECT_TRUE(cPlinthOakKinds_Update.Contains(ePlinthOakR_Update));
  // Kinds 2 to 11 and 3 to 11: the last manufacture board (11) is an Oak board too.
  const struct {
    const char* Name;
    TPlinthKinds Set;
    TPlinthKind First, Last;
  } Ranges[] = {{"cPlinthElmAndOakKinds", cPlinthElmAndOakKinds, ePlinthElm, ePlinthOakR_Manufacture},
                {"cPlinthOakKinds", cPlinthOakKinds, ePlinthOakP, ePlinthOakR_Manufacture}};
  // Kinds outside the range are asked too, so a member too many fails just like a missing one.
  // Kind 2, for example, must be in the first set but not in the second, and kinds 0 and 1 in
  // neither.
  for (const auto& R : Ranges)
    for (Integer K = 0; K <= Integer(ePlinthCustom1); ++K)
      EXPECT_EQ(R.Set.Contains(TPlinthKind(K)), K >= Integer(R.First) && K <= Integer(R.Last)) << R.Name << " " << K;
}

// The differential set spans the whole enumeration: every value can be asked, and the members
// are the 54 marked standards only.
TEST(SoftDeviceDeclarations, DifferentialStandardsAcrossTheWholeEnumeration) {
  size_t Members = 0;
  // The bound is the enumeration size expected in the previous test; a new standard means changing
  // both.
  for (Integer V = 0; V < 161; ++V)
    if (cDifferentialIOStandardTypes.Contains(TDeviceIOStandardType(V))) ++Members;
  EXPECT_EQ(Members, 54u);
  // The total alone would miss one standard swapped for another, so some are named. A leading D in
  // the name does not decide membership: eDHSTLI is in the set, eDHSTLIIT_DCI is not.
  const std::pair<TDeviceIOStandardType, bool> Cases[] = {
      {eLVTTL15, false},     {eDHSTLI, true},        {eLVDS_E_3R, true},     {eGTL33, false},
      {eDMOBILE_DDR, false}, {eDHSTLIIT_DCI, false}, {eDSSTL15T_DCI, false}, {eLVDS, true},
  };
  for (auto [V, Member] : Cases) EXPECT_EQ(cDifferentialIOStandardTypes.Contains(V), Member) << Integer(V);
  const idl::TConstDesc* C = idl::Unit_RT_SoftDevices_Types.FindConst("cDifferentialIOStandardTypes");
  ASSERT_TRUE(C);
  // With eight ordinals to a byte, 40 falls in byte 5 and 143 in byte 17, which makes 17 - 5 + 1 =
  // 13 bytes. Covering all 161 ordinals would take 21.
  EXPECT_EQ(C->Text.size(), 13u);  // an untyped set spans its members: ordinals 40 to 143
}

TEST(SoftDeviceDeclarations, Constants) {
  EXPECT_EQ(Bit31, 0x80000000u);
  EXPECT_EQ(cMemoryLength, 0xFFFF);
  EXPECT_EQ(cUnknownInstruction, -1);
  // Two names stand for one value, so a switch cannot have a case for each.
  EXPECT_EQ(Tessel_Control_PeripheralClockEnable, Tessel_Control_ExternalAccess);
  EXPECT_EQ(Tessel_MemAccess_WriteProgram, 3);
  EXPECT_EQ(JTAG_TesselEnable, 11);
  EXPECT_EQ(eDLL_Pin, 15);
  EXPECT_EQ(eTargetBoardKind_BurchBoard, 5);
  // The string_view makes the comparison look at the characters; two plain C strings would be
  // compared by address.
  EXPECT_EQ(std::string_view(cSupportsSoftProcessor), "SPROC");
  EXPECT_EQ(std::string_view(cCoreGenParm_Family), "DeviceFamily");
  EXPECT_EQ(std::string_view(cCoreGenParm_ClockD_Operation), "ClockD_Operation");
}

}  // namespace
}  // namespace qw
