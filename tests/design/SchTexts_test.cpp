/*
 * Pins down how schematic enum values turn into texts and back, and how hit-test cursors,
 * justification arithmetic, object-kind lists and the default sheet style behave. Most tests walk
 * a table or a range of inputs through one loop. Values with no enumerator of their own are cast
 * in on purpose: the functions must answer them with an empty text, 0 or an untouched argument.
 * Reading text ignores case, and an unknown name gives a fallback, either built in or passed by
 * the caller.
 */
#include "design/SchTexts.h"

#include <gtest/gtest.h>

#include "base/Environment.h"
#include "host-contract/RT_Workspace.idl.h"
#include "support/TestSupport.h"

namespace qw::sch {

using namespace RT_Sch;

namespace {

TEST(SchTexts, ValueTexts) {
  struct TCase {
    AnsiString Text;
    const char* Expected;
  };
  // The calls run while the table is being built, so the loop below only compares finished texts.
  // ePolyline and eLine share the text "Line", which is why reading "Line" back has to yield both
  // kinds.
  const TCase Cases[] = {
      {GetStateString_ObjectId(ePolyline), "Line"},
      {GetStateString_ObjectId(eLine), "Line"},
      {GetStateString_ObjectId(eFirstObjectID), ""},
      {GetStateString_ObjectId(eClipBoardContainer), ""},
      {GetStateString_ObjectId(eLastObjectId), ""},
      {GetStateString_ObjectId(TObjectId(61)), ""},
      {GetStateString_ObjectId(eLabel), "Text String"},
      {GetStateString_ObjectIdPlural(eBusEntry), "Bus Entries"},
      {GetStateString_ObjectIdPlural(eSchLib), "Libraries"},
      {GetStateString_ObjectIdPlural(eBlanket), "Blankets"},
      {GetStateString_IeeeSymbol(eGreaterEqual), "GreaterThan/Equal"},
      {GetStateString_IeeeSymbol(eBidirectionalSignalFlow), "Bidirectional Signal Flow"},
      {GetStateString_IeeeSymbol(TIeeeSymbol(35)), ""},
      {GetStateString_PinElectrical(RT_Workspace::eElectricIO), "I/O"},
      {GetStateString_PortArrowStyle(ePortLeftRight), "Left & Right"},
      {GetStateString_PowerObjectStyle(ePowerGndEarth), "Earth"},
      {GetStateString_RotationBy90(eRotate270), "270 Degrees"},
      {GetStateString_SheetStyle(eSheetOrcadE), "Orcad E"},
      {GetStateString_SheetReferenceZoneStyle(eSheetReferenceZone_ASME),
       "ASME Y14.1: Alpha Bottom to Top, Numeric Right to Left"},
      {GetStateString_Justification(eJustify_CenterRight), "CenterRight"},
      {GetStateString_HorizontalJustification(eJustify_TopCenter), "Center"},
      {GetStateString_VerticalJustification(eJustify_BottomRight), "Bottom"},
      {GetStateString_Size(eZeroSize), "Smallest"},
      {GetStateString_LineShape(eLineShapeSolidTail), "SolidTail"},
      {GetStateString_CrossSheetConnectorStyle(eCrossSheetRight), "Right"},
      {GetStateString_DisplayMode(0), "Normal"},
      {GetStateString_DisplayMode(1), "Alternate 1"},
      {GetStateString_DisplayMode(255), "Alternate 255"},
      {TambleComponentKindToString(tambleckTerminator), "Terminator"},
      {TambleComponentInterfaceTypeToString(tamblecitHarness), "Signal Harnesses"},
      {TamblePortTypeToString(TTamblePortType(3)), ""},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Text, C.Expected);
}

TEST(SchTexts, TextsBackToValues) {
  // An unknown size falls back to eSmall, not to the first or last size, and the other
  // one-argument readers likewise have a fixed fallback.
  EXPECT_EQ(StringToSize("nothing"), eSmall);
  EXPECT_EQ(StringToSize("LARGE"), eLarge);
  EXPECT_EQ(StringToLineStyle("DOTTED"), eLineStyleDotted);
  EXPECT_EQ(StringToLineStyle("wavy"), eLineStyleSolid);
  EXPECT_EQ(StringToLineShape("solidarrow"), eLineShapeSolidArrow);
  EXPECT_EQ(StringToLineShape(""), eLineShapeNone);
  EXPECT_EQ(GetArrowKindFromString("block & triangle", eArrowKind_Arrow), eArrowKind_RectAndTri);
  // The whole name has to match: stopping at "Arrow" would return eArrowKind_Arrow here, which is
  // also the fallback passed in.
  EXPECT_EQ(GetArrowKindFromString("Arrow Tail", eArrowKind_Arrow), eArrowKind_ArrowTail);
  // "Tail" is only part of a name, so the caller's fallback comes back. Triangle is passed because
  // no other reading of the text would produce it.
  EXPECT_EQ(GetArrowKindFromString("Tail", eArrowKind_Triangle), eArrowKind_Triangle);
  EXPECT_EQ(GetBusTextStyleFromString("PREFIX", eBusTextStyle_Full), eBusTextStyle_Prefix);
  EXPECT_EQ(GetSheetSymbolTypeFromString("design item", eSheetSymbolType_Normal), eSheetSymbolType_DesignItem);
  EXPECT_EQ(GetSheetSymbolTypeFromString("x", eSheetSymbolType_DeviceSheet), eSheetSymbolType_DeviceSheet);
  EXPECT_EQ(StringToTamblePortType("slave"), tambleptSlave);
  EXPECT_EQ(StringToTamblePortType("boss"), tambleptUnspecified);
  EXPECT_EQ(StringToTambleComponentKind("Memory"), tambleckMemory);
  EXPECT_EQ(StringToTambleComponentInterfaceType("signal harnesses"), tamblecitHarness);
}

TEST(SchTexts, HitTestCursors) {
  // Harness connector sides run opposite to plain sides: PrimaryRight gives -7 like SideBottom,
  // and PrimaryBottom gives -9 like SideRight. Sharing one branch by the words right and bottom
  // would break these rows.
  const std::pair<THitTestResult, SmallInt> Cases[] = {
      {eHitTest_Fail, 0},
      {eHitTest_Move, -22},
      {eHitTest_InPlaceEdit, -4},
      {eHitTest_CopyPaste, -16},
      {eHitTest_Resize_EndAngle, -8},
      {eHitTest_Resize_SecondaryRadius, -7},
      {eHitTest_Resize_Radius, -9},
      {eHitTest_Resize_CornerBottomLeft, -6},
      {eHitTest_Resize_SideRight, -9},
      {eHitTest_Resize_SideBottom, -7},
      {eHitTest_Resize_SW_NE, -6},
      {eHitTest_Resize_HorizontalFromOrigin, -9},
      {eHitTest_Resize_HarnessConnectorPrimaryRight, -7},
      {eHitTest_Resize_HarnessConnectorPrimaryBottom, -9},
      {THitTestResult(28), 0},
  };
  for (auto [T, Cursor] : Cases) EXPECT_EQ(HitTestResultToCursor(T), Cursor) << Integer(T);
}

// A justification is a cell in a 3 by 3 grid, numbered row * 3 + column, with columns left,
// center, right and rows bottom, center, top. For example 5 has 5 % 3 = 2 and 5 / 3 = 1, so it is
// right and vertically centered.
TEST(SchTexts, JustificationGrid) {
  for (Integer N = 0; N <= 8; ++N) {
    const auto J = TTextJustification(N);
    EXPECT_EQ(IsJustified_Left(J), N % 3 == 0) << N;
    EXPECT_EQ(IsJustified_HCenter(J), N % 3 == 1) << N;
    EXPECT_EQ(IsJustified_Right(J), N % 3 == 2) << N;
    EXPECT_EQ(IsJustified_Bottom(J), N / 3 == 0) << N;
    EXPECT_EQ(IsJustified_VCenter(J), N / 3 == 1) << N;
    EXPECT_EQ(IsJustified_Top(J), N / 3 == 2) << N;
    // Starting at -1 exposes an ordinal that was never written, because the sum below could then
    // not equal N.
    Integer Column = -1, Row = -1;
    GetOrdinalValueFromHorizontalJustification(J, Column);
    GetOrdinalValueFromVerticalJustification(J, Row);
    EXPECT_EQ(Column * 1 + Row * 3, N);
  }
  // 9 is the first value past the grid. Since 9 % 3 is 0, a bare remainder test would call it
  // left, so the range has to be checked first.
  const auto Outside = TTextJustification(9);
  EXPECT_FALSE(IsJustified_Left(Outside) || IsJustified_Bottom(Outside));
  // 7 is no valid ordinal, so finding it again proves the call left the argument alone.
  Integer I = 7;
  GetOrdinalValueFromHorizontalJustification(Outside, I);
  EXPECT_EQ(I, 7);

  TTextJustification J = eJustify_TopLeft;
  // Setting the column keeps the row: top is row 2, and 2 * 3 + 2 = 8 is the top right cell.
  GetHorizontalJustificationFromOrdinalValue(2, J);
  EXPECT_EQ(J, eJustify_TopRight);
  J = eJustify_Center;
  GetVerticalJustificationFromOrdinalValue(0, J);
  EXPECT_EQ(J, eJustify_BottomCenter);
  GetVerticalJustificationFromOrdinalValue(3, J);
  EXPECT_EQ(J, eJustify_BottomCenter) << "an ordinal outside 0 to 2";
  // Here the ordinal is valid but the starting justification is not, and it too must stay
  // unchanged.
  J = Outside;
  GetHorizontalJustificationFromOrdinalValue(1, J);
  EXPECT_EQ(J, Outside);
}

TEST(SchTexts, ObjectKindSets) {
  TObjectSet Set;
  Set.Include(eWire);
  // One name can stand for several kinds: "Line" adds eLine and ePolyline.
  StringToObjectKinds("Line, Pin", Set);
  EXPECT_TRUE(Set.Contains(eLine) && Set.Contains(ePolyline) && Set.Contains(ePin));
  EXPECT_FALSE(Set.Contains(eWire)) << "cleared first";
  // Three kinds give two names, because a text shared by two kinds is written once.
  EXPECT_EQ(ObjectKindsToString(Set, true), "Lines, Pins");
  EXPECT_EQ(ObjectKindsToString(Set, false), "Line, Pin");

  // Blanks after a comma are skipped, however many there are, while blanks inside or after a name
  // count as part of it.
  StringToObjectKinds("bus,  LIBRARY,Sheet Entry, Part ,Wire", Set);
  EXPECT_TRUE(Set.Contains(eBus) && Set.Contains(eSchLib) && Set.Contains(eSheetEntry));
  EXPECT_TRUE(Set.Contains(eWire));
  EXPECT_FALSE(Set.Contains(eSchComponent)) << "\"Part \" keeps its blank";
  EXPECT_EQ(ObjectKindsToString(Set, true), "Buses, Libraries, Sheet Entries, Wires");
  // eFirstObjectID has an empty text, which would otherwise leave a stray separator in the list.
  Set.Include(eFirstObjectID);
  EXPECT_EQ(ObjectKindsToString(Set, false), "Bus, Library, Sheet Entry, Wire") << "no empty names";
  EXPECT_EQ(ObjectKindsToString(TObjectSet{}, true), "");

  // Empty pieces name nothing, not the kinds that have no name.
  const struct {
    const char* Text;
    TObjectSet Expected;
  } Lists[] = {{"", {}}, {",", {}}, {"Pin,", {ePin}}, {",Pin", {ePin}}, {"Pin,,Wire", {ePin, eWire}}};
  // Set is not reset between rows, so a row also fails if kinds from the row before survive.
  for (const auto& L : Lists) {
    StringToObjectKinds(L.Text, Set);
    EXPECT_EQ(Set, L.Expected) << "'" << L.Text << "'";
  }
}

TEST(SchTexts, DefaultSheetStyleFollowsTheCountry) {
  {
    // LC_ALL takes precedence over the other locale variables, so the machine's own settings don't
    // decide the result. The braces end this object's life before the next one starts, and the
    // second call must see the new country, not a remembered one.
    test::TEnvScope All("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(GetDefaultSchSheetStyle(), eSheetA);
  }
  {
    test::TEnvScope All("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(GetDefaultSchSheetStyle(), eSheetA4);
  }
}

}  // namespace
}  // namespace qw::sch
