/*
 * Compares the declarations of an interface unit with tables kept here: parents, GUIDs and
 * operation counts first, then slots and calling conventions of chosen operations, and last some
 * enumeration values and display names. The checks read the unit's descriptors and call none of
 * the interfaces. A binary interface is called by slot number, so an operation added, dropped or
 * moved would make existing callers reach a different one; these tables make such a change fail.
 */
#include <gtest/gtest.h>

#include "support/DeclaredInterfaces.h"
#include "support/SlotSamples.h"
#include "design/RT_IntegratedLibrary.fakes.h"

namespace qw {

using namespace RT_IntegratedLibrary;

namespace {

// The last number counts the operations an interface adds itself, without those it inherits.
// ILibraryReportInfo has 4 on top of the 3 of IReportParameters, and IHighlightedModelEditor has 5
// although its parent alone has 15.
const TDeclaredInterface cDeclared[] = {
    {"IItemParameter", "IInterface", "{CC971B47-C3D3-4868-AFB6-9EF5DA650C04}", 3},
    {"ISourceRelationship", "IInterface", "{6D7A171F-6FC9-4F0F-BAE0-EA1B017A53C9}", 8},
    {"IDeviceSheet", "IInterface", "{EBC2760D-4FA2-442F-8874-66A20D03E5E4}", 1},
    {"IDItemRevision", "IInterface", "{78D9CED5-61CA-4600-92BB-54194E3B5599}", 18},
    {"IVerdaneLibrary", "IInterface", "{2B860FC3-C811-4BB3-8BB0-12CD8D5A98DF}", 4},
    {"IVerdaneLibraryManager", "IInterface", "{6C1D8E19-24DD-438B-A467-961B2EF30FC8}", 1},
    {"IModelEditor", "IInterface", "{B384FBF0-5441-4222-BC6B-38178DCB3E51}", 15},
    {"IModelEditor2", "IInterface", "{23527D3A-FCA5-4157-8582-E7C3BA2A031F}", 2},
    {"IModelEditorSelectionListener", "IInterface", "{4C60FE07-039E-4F0F-AFEE-6BB9EF2984BC}", 1},
    {"IHighlightedModelEditor", "IModelEditor", "{4A8AB6D5-72AA-46F6-962A-248F549D0AB6}", 5},
    {"IModelDatafile", "IInterface", "{D07CE7EF-C253-4727-A819-FD357DFFDB9E}", 4},
    {"IServerModel", "IInterface", "{6E26E045-860E-4266-93CE-976E124DE40F}", 6},
    {"IModelType", "IInterface", "{11BB275A-A45F-48EB-B669-4DAD027ED4AA}", 8},
    {"IModelDatafileType", "IInterface", "{86EEBB30-1C59-4CD8-BD5C-4A5C4300F105}", 6},
    {"IModelTypeManager", "IInterface", "{54EEF3EC-8B6C-4EE0-9B5B-0F0530AAEA80}", 7},
    {"IModel", "IInterface", "{9BFFFD4A-3539-40AA-BF7A-AB7BFAE08AF4}", 21},
    {"ILibraryComponent", "IInterface", "{DE95F829-EFCE-4125-BF60-9EE1D1BF0779}", 4},
    {"IIntegratedLibraryManager", "IInterface", "{728C6C7F-6086-4A6C-9390-999A191E261F}", 69},
    {"IDeviceSheetManager", "IInterface", "{CCAC69F9-3E85-4CCC-A5EF-D518E4F3853A}", 10},
    {"IReportParameters", "IInterface", "{4DDDDE4E-2789-455B-A991-4E35EC89FD43}", 3},
    {"IReportTableInfo", "IInterface", "{72486F19-B480-4815-BB36-80516723E776}", 5},
    {"ILibObjectReportPaint", "IInterface", "{DDE5327B-9DB8-41F2-BCE9-4E29AEA1D8B5}", 3},
    {"ILibObjectIterator", "IInterface", "{49287D38-B57F-4198-A592-89E795A15FA0}", 2},
    {"ILibObjectReportInfo", "IReportParameters", "{FB803B43-F3C2-4476-99C2-273BEA7A1C02}", 4},
    {"ILibraryReportInfo", "IReportParameters", "{6F51EE32-2AC2-4873-918A-15542AABFA0F}", 4},
    {"ILibraryReportExternalSettings", "IExternalForm", "{FA1F4722-0083-49D0-842A-CE6D9CFACBBF}", 5},
    {"IGetLibraryReportInfo", "IInterface", "{20D3889A-48A4-40D4-93E8-866EDEAF4F87}", 5},
    {"IGenerateReport", "IInterface", "{9485BA5F-9AF9-492A-8384-9D5B3C311B34}", 1},
};

TEST(IntegratedLibraryDeclarations, EveryInterfaceHasItsParentGuidAndOperations) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_IntegratedLibrary(Errors);
  // The message is evaluated when the expectation fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  CheckDeclaredInterfaces(idl::Unit_RT_IntegratedLibrary, cDeclared);
}

TEST(IntegratedLibraryDeclarations, SampleSlotsAndConventions) {
  using enum idl::TCallConv;
  // Slots count from 0 and the first three belong to IInterface, so an interface derived straight
  // from it starts at 3. IDItemRevision adds 18 operations in slots 3 to 20, and Load is the last.
  // ILibraryReportInfo inherits slots 3 to 5, which is why GetParameterValue answers at 5 and its
  // own GetTitle starts at 6.
  const TSlotSample Cases[] = {
      {"IDeviceSheet", "Get_FilePath", 3, Safecall},
      {"IDItemRevision", "GetState_LibIdentifierKind", 15, Safecall},
      {"IDItemRevision", "Load", 20, Safecall},
      {"IVerdaneLibraryManager", "GetDItemRevisionByDesignItemId", 3, Safecall},
      {"IServerModel", "CheckModelPins", 8, Safecall},
      {"ILibraryReportInfo", "GetParameterValue", 5, Safecall},
      {"ILibraryReportInfo", "GetTitle", 6, Safecall},
      {"ILibraryReportInfo", "GetComponentList", 9, Safecall},
      {"ILibObjectIterator", "GetNextLibObject", 4, Safecall},
      {"IDeviceSheetManager", "EditDeviceFolderList", 3, Safecall},
      {"IDeviceSheetManager", "ConvertDeviceSheetPathToName", 12, Safecall},
      {"IModelTypeManager", "ModelDatafileTypeFromKind", 9, Safecall},
  };
  CheckSlotSamples([](const char* N) { return idl::Unit_RT_IntegratedLibrary.FindInterface(N); }, Cases);
  // The report settings form follows the external form's slots.
  EXPECT_EQ(idl::DescOf<ILibraryReportExternalSettings>().FirstSlot,
            idl::DescOf<RT_ClientServerInterface::IExternalForm>().SlotCount);
}

TEST(IntegratedLibraryDeclarations, IdentifierKindsAndTheirDisplayNames) {
  // The position of a text is the numeric value of its kind: "Library Full Path" stands at index
  // 3, the value checked for FullPath below.
  const char* const Texts[] = {"Any", "Library Name Only", "Library Name And Type", "Library Full Path"};
  // Stops the test on a difference in length, since the loop would otherwise read past the end of
  // a shorter table.
  ASSERT_EQ(idl::Enum_TLibIdentifierKind.Texts.size(), std::size(Texts));
  for (size_t I = 0; I < std::size(Texts); ++I) EXPECT_STREQ(idl::Enum_TLibIdentifierKind.Texts[I], Texts[I]);
  // The numbers themselves are checked because a constant inserted earlier in an enumeration would
  // shift them without breaking the build.
  EXPECT_EQ(Integer(RT_Workspace::eLibIdentifierKind_FullPath), 3);
  EXPECT_EQ(Integer(eLibDesignItems), 7);
  EXPECT_EQ(Integer(eModelEditContext_VerdaneLibrary), 2);
}

}  // namespace
}  // namespace qw
