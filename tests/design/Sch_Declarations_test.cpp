/*
 * Compares the descriptions of the schematic unit's interfaces, enumerations and object set with
 * fixed expected values, so that a change in the declared binary layout fails a test. One table
 * gives an interface's parent, GUID and number of operations, and a second gives the absolute slot
 * of chosen methods. The two are linked: an interface starts at the slot total of its parent, so
 * one changed count moves the slots of its descendants too. The enumeration test stands apart and
 * pins sizes, last names and the width of the set.
 */
#include <gtest/gtest.h>

#include "support/DeclaredInterfaces.h"
#include "support/SlotSamples.h"
#include "design/RT_Sch.fakes.h"

namespace qw {

using namespace RT_Sch;

namespace {

// The columns are name, direct parent, GUID and the number of operations the interface adds
// itself, without inherited ones. A slot total is the running sum along the parents, beginning
// with the 3 slots of IInterface: ISch_BasicContainer 3 + 19 = 22, ISch_GraphicalObject 22 + 40 =
// 62, ISch_Label 62 + 13 = 75, ISch_ComplexText 75 + 8 = 83. A count of 0 is valid, as for
// ISch_BusEntry, which has a GUID of its own but the slot total of its parent. A row whose parent
// is not IInterface stands below that parent's row.
const TDeclaredInterface cDeclared[] = {
    {"ISch_FontManager", "IInterface", "{B2555CD1-842B-4D7E-9BF4-87160C7874C8}", 17},
    {"ISch_FontManager2", "IInterface", "{8F98C2DF-7A87-417B-955B-84B07152C12A}", 17},
    {"ISch_RobotManager", "IInterface", "{390952FE-7B58-4087-A6FD-6F2B3C5595F4}", 1},
    {"IGridSetting", "IInterface", "{5A7D4653-25BB-4CFC-B942-EB14E40ED34E}", 15},
    {"ISch_Preferences", "IInterface", "{F67F4A80-7A54-4E92-A06B-59C08FE72553}", 191},
    {"IComponentPinSelectionListener", "IInterface", "{C9CDF382-5879-4AE5-9461-0389815D3108}", 1},
    {"IComponentPainterView", "IInterface", "{CBE63AB1-B0DA-4E5D-9AA1-9A14D53171FF}", 9},
    {"IComponentMetafilePainter", "IInterface", "{E9F5AAD6-0DDD-4340-A079-951FC11E5170}", 2},
    {"IComponentInfo", "IInterface", "{60D445EF-4DD0-4F8C-A504-451AF69654D4}", 5},
    {"ILibCompInfoReader", "IInterface", "{8B8927AD-21F3-4924-9E9D-DFDB52369726}", 5},
    {"IDocumentPainterView", "IInterface", "{C87A8825-AD04-4C86-8DEC-5352A3AC3625}", 11},
    {"ISch_JunctionConvertSettings", "IInterface", "{4BC006EC-B5D6-4498-A243-498627CC1107}", 10},
    {"ISch_ServerInterface", "IInterface", "{3E4C887F-1547-445E-A912-A85213A54D37}", 23},
    {"ISch_BasicContainer", "IInterface", "{2ACD6248-23E0-4175-A734-3AFE3D5BDA65}", 19},
    {"ISch_GraphicalObject", "ISch_BasicContainer", "{79FAF40A-C417-4229-998F-7E2F9DD04C2A}", 40},
    {"ISch_Arc", "ISch_GraphicalObject", "{873AC957-C4D2-455A-86C3-F60C085E4186}", 8},
    {"ISch_EllipticalArc", "ISch_Arc", "{14C5EC56-E59A-4A03-9FD4-FE7648F834D8}", 2},
    {"ISch_Pie", "ISch_Arc", "{AD2FBCA7-ABA7-4638-BB4D-B14323B8FC7A}", 2},
    {"ISch_Line", "ISch_GraphicalObject", "{4DA46779-5161-40FE-9C4F-79B393FD362D}", 6},
    {"ISch_BusEntry", "ISch_Line", "{773D5337-D1D2-407A-A3E2-A47B6866E27C}", 0},
    {"ISch_ConnectionLine", "ISch_BusEntry", "{2BA73187-8DB6-452D-B6B1-4E3F96099FFC}", 2},
    {"ISch_Circle", "ISch_GraphicalObject", "{A1555C6F-2344-4A25-A87C-F0ECB3454C0C}", 8},
    {"ISch_Ellipse", "ISch_Circle", "{50286CCC-CFCB-4CB6-98AE-A573995272D8}", 2},
    {"ISch_Junction", "ISch_GraphicalObject", "{2D44EFF1-DC24-4D45-96EF-3BC9274ECC11}", 4},
    {"ISch_Label", "ISch_GraphicalObject", "{8244E83D-FC57-4C3E-8612-F2AB672B1149}", 13},
    {"ISch_PowerObject", "ISch_Label", "{0153229B-2CB2-41E2-90DF-C99A747B4279}", 4},
    {"ISch_CrossSheetConnector", "ISch_PowerObject", "{58C5A7F9-78FC-4421-AD82-D87206A5EE61}", 2},
    {"ISch_ComplexText", "ISch_Label", "{766A923C-04BB-42EE-B0AB-09E513186400}", 8},
    {"ISch_Parameter", "ISch_ComplexText", "{5E1BEDDF-C4C8-46C1-BDB6-650C64262579}", 23},
    {"ISch_Designator", "ISch_Parameter", "{EC2EDF82-7240-4CDA-BC3C-852ABC487B33}", 2},
    {"ISch_SheetFileName", "ISch_ComplexText", "{BEB45AB4-2A15-4853-AB16-01A4D5321EBE}", 0},
    {"ISch_SheetName", "ISch_ComplexText", "{80BFA79E-CF63-4584-A598-7C68E3D14DA0}", 0},
    {"ISch_HarnessConnectorType", "ISch_ComplexText", "{D01835D8-A239-4F0D-B4E3-443CC6EE16B3}", 0},
    {"ISch_Rectangle", "ISch_GraphicalObject", "{0F4CD403-AE47-4C2B-8904-BE799C275BCE}", 8},
    {"ISch_CollapsibleRectangle", "ISch_Rectangle", "{EE271AF5-B762-49F2-9B48-7AE25DE5FD88}", 2},
    {"ISch_Blanket", "ISch_CollapsibleRectangle", "{6B76751E-D6D8-405E-877E-B00918F0630B}", 2},
    {"ISch_RoundRectangle", "ISch_Rectangle", "{C2804104-19C1-41D1-84DE-49E979E9443D}", 4},
    {"ISch_Image", "ISch_Rectangle", "{B18E2720-98D7-469D-AA7D-D1BBACFA4F84}", 6},
    {"ISch_TextFrame", "ISch_Rectangle", "{7CFBCED3-B94D-46C7-990C-31B2FF32A136}", 12},
    {"ISch_Note", "ISch_TextFrame", "{C6800679-949B-47A9-A339-F7A341D7F37B}", 4},
    {"ISch_ParametrizedGroup", "ISch_GraphicalObject", "{A2D983B2-564B-4D79-AAE4-37186F359309}", 2},
    {"ISch_RectangularGroup", "ISch_ParametrizedGroup", "{A713790D-055E-467A-AA52-717BD046B91E}", 4},
    {"ISch_SheetSymbol", "ISch_RectangularGroup", "{A14C922B-6055-4F14-9BA1-E19ED72E31F8}", 19},
    {"ISch_HighLevelCodeSymbol", "ISch_SheetSymbol", "{AB6E9D62-F691-4B95-A74A-417E6183E4D6}", 8},
    {"ISch_SheetEntry", "ISch_GraphicalObject", "{DC121310-702F-4E60-A970-6DE079B3ACE7}", 18},
    {"ISch_HighLevelCodeEntry", "ISch_SheetEntry", "{82CA5A5E-9F24-4A40-B872-6BEACAF1AD56}", 11},
    {"ISch_HarnessConnector", "ISch_RectangularGroup", "{3984B398-AEE9-485E-BF17-E9287719356C}", 4},  // the master entry's location follows the connector type
    {"ISch_HarnessEntry", "ISch_GraphicalObject", "{8D133860-FBDF-4FDD-9E69-6C22835AD513}", 12},
    {"ISch_Port", "ISch_ParametrizedGroup", "{5C9D8CBE-F71A-45EA-81D7-CAB5E2CE488C}", 23},
    {"IHarnessTypeHolder", "IInterface", "{212E1E31-9950-47A0-8EA7-5BEEFC417AA5}", 6},
    {"ISch_Symbol", "ISch_GraphicalObject", "{ACF67F12-6B94-4EA7-B2D1-44284B7EC82E}", 10},
    {"ISch_Template", "ISch_GraphicalObject", "{5B04BDD7-01C7-4A79-9FA7-7D9E0482AEA6}", 2},
    {"ISch_MapDefiner", "ISch_BasicContainer", "{378FDDE3-B5FC-407B-A1D4-2D26B0164555}", 9},
    {"ISch_ModelDatafileLink", "IInterface", "{FDBADFF2-C17E-45A3-9DA8-405C8F233CA1}", 8},
    {"ISch_Implementation", "ISch_BasicContainer", "{D9FAC7C2-2E26-4C33-BA7F-9A4184D70F17}", 27},  // its type information also counts two indexed properties
    {"ISch_Polygon", "ISch_GraphicalObject", "{84021242-90F1-4E18-90F0-99EA8E38E575}", 13},
    {"ISch_BasicPolyline", "ISch_Polygon", "{3E7E1CD7-98AD-4581-BFDC-20D0DA1A88CC}", 2},
    {"ISch_Polyline", "ISch_BasicPolyline", "{6AA95A00-601D-4BD4-937F-5FDC84CD7939}", 6},
    {"ISch_Bezier", "ISch_BasicPolyline", "{F7C22182-F6C2-4392-A8F7-BD9B4DCF26F5}", 0},
    {"ISch_Wire", "ISch_BasicPolyline", "{567CC2E3-38CF-4742-8794-70C03B717091}", 10},
    {"ISch_ParameterSet", "ISch_ParametrizedGroup", "{0DA91C40-A4C9-4147-9936-F59705D3BD65}", 4},
    {"ISch_HitTest", "IInterface", "{328AF7D7-2B9A-4AF4-810E-37EC18E05E8A}", 2},
    {"ISch_Document", "ISch_ParametrizedGroup", "{1011CD37-AD0B-49F0-B6E3-272FECDB7C0E}", 82},
    {"IConnection", "IInterface", "{2BFD698C-DDA6-41FD-9248-ABACCB0EA247}", 8},
    {"IConnectionsArray", "IInterface", "{DA3C00CC-06B7-45C3-B949-C51E25C402BA}", 10},
    {"ISch_Sheet", "ISch_Document", "{7F17C746-17FF-47FA-B636-EF96692869C3}", 7},
    {"ISch_LibraryRuleChecker", "IInterface", "{B86C4BEC-B64A-42D3-B4A6-49DCF18CE3E1}", 22},
    {"ISch_Lib", "ISch_Document", "{E20CA9EE-7306-4739-91A1-677BD59C2F04}", 24},
    {"ISch_Pin", "ISch_ParametrizedGroup", "{DB134758-FAE5-4C17-AD5B-A76E88DE4985}", 46},
    {"ISch_Component", "ISch_ParametrizedGroup", "{176E4210-AE60-445E-9BF2-A57815DC9EAF}", 92},
    {"ISch_Iterator", "IInterface", "{F68BE4A0-130B-4552-A273-20E8420210DB}", 10},
    {"ITamble_Link", "ISch_Bezier", "{C9BA8715-E6F0-4A61-943E-3B1829F66D9E}", 8},
    {"ITamble_Port", "ISch_GraphicalObject", "{D31C4276-91D4-42CC-8397-B11656E7FFEC}", 42},
    {"ITamble_PortCollection", "IInterface", "{91F5BDFF-BD37-45AA-9000-8ED96902A4D6}", 3},
    {"ITamble_Component", "ISch_RectangularGroup", "{D49DA60A-F4A9-423B-9D7A-50A877617A13}", 24},
    {"ISch_TambleGroup", "ISch_ParametrizedGroup", "{747C3733-FC47-491B-B40C-C2B4ECED99A8}", 10},
    {"ITamble_Document", "IInterface", "{820717B6-12F8-4D8F-B59B-C2ACA9FD8D5F}", 12},
    {"ITamble_PinGroup", "ISch_BasicContainer", "{1D1AF59D-5E17-47B7-9F9F-BFC0209DD0A7}", 6},
};

// Three views must agree: the errors gathered by the unit's slot check, the table above, and one
// slot total worked out by hand.
TEST(SchDeclarations, EveryInterfaceHasItsParentGuidAndOperations) {
  std::vector<std::string> Errors;
  // The check reports by filling the vector, so an empty vector means it passed.
  idl::CheckSlots_RT_Sch(Errors);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty vector. It shows the first error and leaves out the others.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  // When the parent, GUID or operation count of an interface changes in the unit, its row in
  // cDeclared has to change with it.
  CheckDeclaredInterfaces(idl::Unit_RT_Sch, cDeclared);
  // SlotCount includes the inherited slots: the 3 of IInterface and the 191 from the table give
  // 194. Adding an operation to ISch_Preferences therefore means changing this line as well as the
  // row.
  EXPECT_EQ(idl::DescOf<ISch_Preferences>().SlotCount, 3 + 191);
}

// A count cannot show that two operations of one interface have traded places; a method name tied
// to a slot can. The calling convention is compared per method too, because a caller that assumes
// another one would pass arguments and errors differently.
TEST(SchDeclarations, SampleSlotsAndConventions) {
  using enum idl::TCallConv;
  // Slots are counted from 0 over the whole method table, so the first operation of an interface
  // directly below IInterface has slot 3. Several rows sit on a boundary. ISch_ServerInterface
  // adds 23 operations and ends at 3 + 23 - 1 = 25, with LoadDesignItemDeviceSheet. ISch_Parameter
  // starts at 62 + 13 + 8 = 83, with SetState_ReadOnlyState. ITamble_Link starts at 77, adds 8 and
  // ends at 84, with GetState_PortIn.
  const TSlotSample Cases[] = {
      {"ISch_ServerInterface", "GetState_SchPreferences", 3, Safecall},
      {"ISch_ServerInterface", "SchObjectFactory", 11, Safecall},
      {"ISch_ServerInterface", "LoadComponent", 22, Safecall},
      {"ISch_ServerInterface", "LoadDesignItemDeviceSheet", 25, Safecall},
      {"ISch_BasicContainer", "SetState_Text", 3, Safecall},
      {"ISch_BasicContainer", "GetState_Text", 7, Safecall},
      {"ISch_BasicContainer", "SchIterator_Create", 12, Safecall},
      {"ISch_BasicContainer", "ExportToParameters", 21, Safecall},
      {"ISch_Pin", "GetState_ObjectId", 4, Safecall},  // inherited through four parents
      {"ISch_Iterator", "AddFilter_ObjectSet", 5, Safecall},
      {"ISch_Iterator", "NextSchObject", 12, Safecall},
      // Named among slots the module does not call, where the schematic binding places them.
      {"ISch_Preferences", "Get_DefaultUnit", 75, Safecall},
      {"ISch_Preferences", "Get_DefaultUnitSystem", 76, Safecall},
      {"ISch_GraphicalObject", "GetState_CompilationMasked", 36, Safecall},
      {"ISch_ComplexText", "SetState_IsHidden", 76, Safecall},
      {"ISch_Parameter", "SetState_ReadOnlyState", 83, Safecall},
      {"ISch_Parameter", "SetState_Name", 88, Safecall},
      {"ISch_Parameter", "SetState_ParamType", 90, Safecall},
      {"ISch_Parameter", "GetState_Name", 96, Safecall},
      {"ISch_Document", "GetState_DocumentName", 93, Safecall},
      {"ISch_Document", "GetState_Unit", 122, Safecall},
      {"ISch_Document", "GetState_UnitSystem", 123, Safecall},
      {"ISch_Lib", "SchLibIterator_Create", 162, Safecall},
      {"ISch_Pin", "GetState_Designator", 86, Safecall},
      {"ISch_Component", "GetState_ConfiguratorName", 115, Safecall},
      {"ISch_Component", "GetState_SchDesignator", 116, Safecall},
      {"ISch_Component", "GetState_DesignItemId", 143, Safecall},
      {"ITamble_Link", "GetState_PortOut", 83, Safecall},
      {"ITamble_Link", "GetState_PortIn", 84, Safecall},
      {"ITamble_Port", "GetState_SchOwner", 77, Safecall},
      {"ITamble_Port", "GetState_PortType", 81, Safecall},
      {"ITamble_Port", "GetState_SchLink", 85, Safecall},
      {"ITamble_PortCollection", "GetCount", 3, Safecall},
      {"ITamble_PortCollection", "GetPortsSch", 4, Safecall},
      {"ITamble_Component", "GetState_Kind", 77, Safecall},
      {"ITamble_Component", "GetState_Designator", 78, Safecall},
      {"ITamble_Component", "GetState_SchPorts", 79, Safecall},
      {"ITamble_PinGroup", "GetState_Designator", 22, Safecall},
      {"ITamble_PinGroup", "GetState_HarnessType", 23, Safecall},
  };
  // Interfaces are looked up by name in the unit's description. A row may name an inherited method
  // on the derived interface: GetState_ObjectId is asked of ISch_Pin, yet its slot 4 lies in the
  // range 3 to 21 that belongs to ISch_BasicContainer.
  CheckSlotSamples([](const char* N) { return idl::Unit_RT_Sch.FindInterface(N); }, Cases);
  // Objects below the graphical object start after the basic container's 22 slots and its 40.
  EXPECT_EQ(idl::DescOf<ISch_Arc>().FirstSlot, 62);
  // ITamble_Link has to begin exactly where ISch_Bezier ends. ISch_Bezier adds nothing to
  // ISch_BasicPolyline, so both sides come to 62 + 13 + 2 + 0 = 77. With two descriptions compared
  // instead of a literal, this line needs no edit when a count higher up changes.
  EXPECT_EQ(idl::DescOf<ITamble_Link>().FirstSlot, idl::DescOf<ISch_Bezier>().SlotCount);
}

// An enumeration is checked by its number of names and its last name, which together notice an
// enumerator added or dropped. The order of the names in between is not compared.
TEST(SchDeclarations, EnumerationsAndSets) {
  struct TCase {
    // Refers to the unit's own descriptor without copying it, so a row must not be built from a
    // temporary.
    const idl::TEnumDesc& Enum;
    // Counts all names of the enumeration, end markers included: eLastObjectId is one of the 61.
    size_t Count;
    const char* Last;
  };
  const TCase Cases[] = {
      {idl::Enum_RT_Sch_TUnit, 8, "eAutoMetric"},
      {idl::Enum_RT_Sch_TObjectId, 61, "eLastObjectId"},
      {idl::Enum_THitTestResult, 28, "eHitTest_Resize_HarnessConnectorPrimaryBottom"},
      {idl::Enum_TIeeeSymbol, 35, "eBidirectionalSignalFlow"},
      {idl::Enum_TSheetStyle, 18, "eSheetOrcadE"},
      {idl::Enum_TTextJustification, 9, "eJustify_TopRight"},
      {idl::Enum_TTambleComponentKind, 7, "tambleckTerminator"},
      {idl::Enum_TTamblePortKind, 8, "tamblepkConnectorSlave"},
  };
  for (const TCase& C : Cases) {
    // ASSERT_EQ leaves the whole test on a wrong count, so the later rows and the set checks below
    // do not run then. It also protects the next line: no expected count is 0, so a matching size
    // means back() has an element to return.
    ASSERT_EQ(C.Enum.Names.size(), C.Count) << C.Enum.Name;
    // The names are C strings, so their characters have to be compared; EXPECT_EQ would compare
    // the pointers.
    EXPECT_STREQ(C.Enum.Names.back(), C.Last) << C.Enum.Name;
  }
  // An object set holds a bit per object kind, in 64 bits.
  EXPECT_EQ(sizeof(TObjectSet), 8u);
  // A new set is expected to be empty. After one Include only that kind may be present, which the
  // absent eWire samples. The 61 names counted above fit into the 64 bits.
  TObjectSet Set;
  Set.Include(eTamblePort);
  EXPECT_TRUE(Set.Contains(eTamblePort));
  EXPECT_FALSE(Set.Contains(eWire));
  // Here the number of an enumerator is pinned, not its name, so an enumerator inserted in front
  // of it would be noticed.
  EXPECT_EQ(Integer(tamblefpIgnorePeripherals), 1);
}

}  // namespace
}  // namespace qw
