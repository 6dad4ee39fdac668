/*
 * Translates schematic enum values to display texts and back by way of constant tables in which a
 * text's position is the ordinal of its value. Getters index a table through TextOf and parsers
 * search one through ValueOf, so the order of a table must match its enum, and a parser reads what
 * the getter on the same table writes. Text justification is also handled as a number, split into
 * column and row by remainder and quotient of three. Sets of object kinds are read from and
 * written to comma-separated lists of the singular names. The tables are constant, so calls share
 * no changing state and need no order.
 */
#include "design/SchTexts.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/Environment.h"
#include "base/Strings.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw::sch {

using namespace RT_Sch;

namespace {

// The span takes its length from the array passed in, so a table can grow without a count to
// update here. A value past the end gives an empty string instead of a read outside the table.
template <class E>
AnsiString TextOf(std::span<const char* const> Texts, E N) {
  // The conversion is to an unsigned type, so a negative ordinal becomes a huge index and the
  // single upper test below rejects it too.
  const size_t I = size_t(N);
  return I < Texts.size() ? AnsiString(Texts[I]) : AnsiString();
}

// Linear search that ignores case and compares the whole text: "LARGE" finds "Large", while "Large
// " with a trailing space does not. E is deduced from ADefault, so the default's type decides the
// enum returned.
template <class E>
E ValueOf(std::span<const char* const> Texts, std::string_view Value, E ADefault) {
  // The lowest matching index wins. Tables with repeated texts, such as cHorizontalJustification,
  // could not be read back this way, as "Left" would always give 0.
  for (size_t I = 0; I < Texts.size(); ++I)
    if (SameText(Texts[I], Value)) return E(I);
  // A failed search is not reported; the caller sees the default, which may equal a value that was
  // really found.
  return ADefault;
}

// Indexed by TObjectId. StringToObjectKinds and ObjectKindsToString read it directly up to
// eLastObjectId without TextOf's range test, so it needs an entry for each ordinal up to there. An
// empty text marks a kind that has no name and is left out of lists. "Line" stands at both 5 and
// 17, so the name alone does not tell those two kinds apart.
const char* const cObjectIdSingular[] = {"",
                                         "",
                                         "Note",
                                         "Probe",
                                         "Rectangle",
                                         "Line",
                                         "Connection Line",
                                         "Bus Entry",
                                         "Arc",
                                         "Elliptical Arc",
                                         "Round Rectangle",
                                         "Image",
                                         "Pie",
                                         "Text Frame",
                                         "Ellipse",
                                         "Junction",
                                         "Polygon",
                                         "Line",
                                         "Wire",
                                         "Bus",
                                         "Bezier",
                                         "Text String",
                                         "Net Label",
                                         "Designator",
                                         "Part",
                                         "Parameter",
                                         "Parameter Set",
                                         "Parameter List",
                                         "Sheet Name",
                                         "Sheet File Name",
                                         "Sheet",
                                         "Library",
                                         "IEEE Symbol",
                                         "No ERC",
                                         "Error Marker",
                                         "Pin",
                                         "Port",
                                         "Power Object",
                                         "Sheet Entry",
                                         "Sheet Symbol",
                                         "Template",
                                         "Process Container",
                                         "MapDefiner",
                                         "ImplementationMap",
                                         "Implementation",
                                         "ImplementationsList",
                                         "Off Sheet Connector",
                                         "Compile Mask",
                                         "Tamble Component",
                                         "Tamble Link",
                                         "Tamble Designator",
                                         "Harness Connector",
                                         "Harness Entry",
                                         "Harness Connector Type",
                                         "Signal Harness",
                                         "Tamble Port",
                                         "Code Symbol",
                                         "Code Entry",
                                         "Tamble Pin Group",
                                         "Blanket",
                                         ""};
// Must stay parallel to cObjectIdSingular, with the same positions empty. ObjectKindsToString does
// not use these texts but forms plurals by spelling, so a new kind with an irregular plural would
// read differently in the two places.
const char* const cObjectIdPlural[] = {"",
                                       "",
                                       "Notes",
                                       "Probes",
                                       "Rectangles",
                                       "Lines",
                                       "Connection Lines",
                                       "Bus Entries",
                                       "Arcs",
                                       "Elliptical Arcs",
                                       "Round Rectangles",
                                       "Images",
                                       "Pies",
                                       "Text Frames",
                                       "Ellipses",
                                       "Junctions",
                                       "Polygons",
                                       "Lines",
                                       "Wires",
                                       "Buses",
                                       "Beziers",
                                       "Text Strings",
                                       "Net Labels",
                                       "Designators",
                                       "Parts",
                                       "Parameters",
                                       "Parameter Sets",
                                       "Parameter Lists",
                                       "Sheet Names",
                                       "Sheet File Names",
                                       "Sheets",
                                       "Libraries",
                                       "IEEE Symbols",
                                       "No ERCs",
                                       "Error Markers",
                                       "Pins",
                                       "Ports",
                                       "Power Objects",
                                       "Sheet Entries",
                                       "Sheet Symbols",
                                       "Templates",
                                       "Process Containers",
                                       "MapDefiners",
                                       "ImplementationMaps",
                                       "Implementations",
                                       "ImplementationsLists",
                                       "Off Sheet Connectors",
                                       "Compile Masks",
                                       "Tamble Components",
                                       "Tamble Links",
                                       "Tamble Designators",
                                       "Harness Connectors",
                                       "Harness Entries",
                                       "Harness Connector Types",
                                       "Signal Harnesses",
                                       "Tamble Ports",
                                       "Code Symbols",
                                       "Code Entries",
                                       "Tamble Pin Groups",
                                       "Blankets",
                                       ""};
// Center comes first here, unlike the justification columns, where 0 is left. Ordinals of the two
// must not be exchanged.
const char* const cHorizontalAlign[] = {"Center", "Left", "Right"};
const char* const cIeeeSymbol[] = {"No Symbol",
                                   "Dot",
                                   "Right Left Signal Flow",
                                   "Clock",
                                   "Active Low Input",
                                   "Analog Signal In",
                                   "Not Logic Connection",
                                   "Shift Right",
                                   "Postponed Output",
                                   "Open Collector",
                                   "Hiz",
                                   "High Current",
                                   "Pulse",
                                   "Schmitt",
                                   "Delay",
                                   "Group Line",
                                   "Group Bin",
                                   "Active Low Output",
                                   "PiSymbol",
                                   "GreaterThan/Equal",
                                   "Less Than/Equal",
                                   "Sigma",
                                   "Open Collector Pull Up",
                                   "Open Emitter",
                                   "Open Emitter Pull Up",
                                   "Digital Signal In",
                                   "And",
                                   "Invertor",
                                   "Or",
                                   "Xor",
                                   "Shift Left",
                                   "Input/Output",
                                   "Open Output",
                                   "Left Right Signal Flow",
                                   "Bidirectional Signal Flow"};
const char* const cLeftRightSide[] = {"Left", "Right", "Top", "Bottom"};
const char* const cPinElectrical[] = {"Input",   "I/O", "Output",       "Open Collector",
                                      "Passive", "HiZ", "Open Emitter", "Power"};
const char* const cPortArrowStyle[] = {"None (Horizontal)", "Left", "Right",  "Left & Right",
                                       "None (Vertical)",   "Top",  "Bottom", "Top & Bottom"};
const char* const cPortIO[] = {"Unspecified", "Output", "Input", "Bidirectional"};
const char* const cPowerObjectStyle[] = {"Circle", "Arrow", "Bar", "Wave", "Power Ground", "Signal Ground", "Earth"};
const char* const cCrossSheetConnectorStyle[] = {"Left", "Right"};
const char* const cRotationBy90[] = {"0 Degrees", "90 Degrees", "180 Degrees", "270 Degrees"};
// Nine cells of a three by three grid, rows from bottom to top and columns from left to right
// within a row. The arithmetic on TTextJustification further down relies on this order:
// CenterRight is 5, that is row 1 and column 2.
const char* const cJustification[] = {"BottomLeft",  "BottomCenter", "BottomRight", "CenterLeft", "Center",
                                      "CenterRight", "TopLeft",      "TopCenter",   "TopRight"};
// The column part of each grid cell, so the three texts repeat with every row.
const char* const cHorizontalJustification[] = {"Left",  "Center", "Right",  "Left", "Center",
                                                "Right", "Left",   "Center", "Right"};
// The row part of each grid cell: three equal entries per row, 6 to 8 being "Top".
const char* const cVerticalJustification[] = {"Bottom", "Bottom", "Bottom", "Center", "Center",
                                              "Center", "Top",    "Top",    "Top"};
const char* const cSheetStyle[] = {"A4",      "A3",      "A2",      "A1",      "A0",      "A",
                                   "B",       "C",       "D",       "E",       "Letter",  "Legal",
                                   "Tabloid", "Orcad A", "Orcad B", "Orcad C", "Orcad D", "Orcad E"};
const char* const cSheetReferenceZoneStyle[] = {"Default: Alpha Top to Bottom, Numeric Left to Right",
                                                "ASME Y14.1: Alpha Bottom to Top, Numeric Right to Left"};
const char* const cLineStyle[] = {"Solid", "Dashed", "Dotted"};
const char* const cLineShape[] = {"None", "Arrow", "SolidArrow", "Tail", "SolidTail", "Circle", "Square"};
const char* const cSize[] = {"Smallest", "Small", "Medium", "Large"};
// This table and the next two are only searched by parsers here. Their spelling is therefore what
// input must match, including the spaces and "&".
const char* const cArrowKinds[] = {"Block & Triangle", "Triangle", "Arrow", "Arrow Tail"};
const char* const cBusTextStyles[] = {"Full", "Prefix"};
const char* const cSheetSymbolTypes[] = {"Normal", "Device Sheet", "Design Item"};
const char* const cTamblePortTypes[] = {"Unspecified", "Master", "Slave"};
const char* const cTambleComponentKinds[] = {"Processor", "Arbiter",   "Interconnect", "Peripheral",
                                             "Memory",    "Connector", "Terminator"};
const char* const cTambleComponentInterfaceTypes[] = {"Pins", "Signal Harnesses"};

}  // namespace

AnsiString GetStateString_ObjectId(TObjectId N) { return TextOf(cObjectIdSingular, N); }
// Takes the written-out plural, so "Bus Entry" gives "Bus Entries" without any spelling rule.
AnsiString GetStateString_ObjectIdPlural(TObjectId N) { return TextOf(cObjectIdPlural, N); }
AnsiString GetStateString_HorizontalAlign(THorizontalAlign N) { return TextOf(cHorizontalAlign, N); }
AnsiString GetStateString_IeeeSymbol(TIeeeSymbol N) { return TextOf(cIeeeSymbol, N); }
AnsiString GetStateString_LeftRightSide(TLeftRightSide N) { return TextOf(cLeftRightSide, N); }
AnsiString GetStateString_LineStyle(TLineStyle N) { return TextOf(cLineStyle, N); }
AnsiString GetStateString_LineShape(TLineShape N) { return TextOf(cLineShape, N); }
AnsiString GetStateString_PinElectrical(RT_Workspace::TPinElectrical N) { return TextOf(cPinElectrical, N); }
AnsiString GetStateString_PortArrowStyle(TPortArrowStyle N) { return TextOf(cPortArrowStyle, N); }
AnsiString GetStateString_PortIO(TPortIO N) { return TextOf(cPortIO, N); }
AnsiString GetStateString_PowerObjectStyle(TPowerObjectStyle N) { return TextOf(cPowerObjectStyle, N); }
AnsiString GetStateString_CrossSheetConnectorStyle(TCrossSheetConnectorStyle N) {
  return TextOf(cCrossSheetConnectorStyle, N);
}
AnsiString GetStateString_RotationBy90(TRotationBy90 N) { return TextOf(cRotationBy90, N); }
AnsiString GetStateString_SheetStyle(TSheetStyle N) { return TextOf(cSheetStyle, N); }
AnsiString GetStateString_SheetReferenceZoneStyle(TSheetReferenceZoneStyle N) {
  return TextOf(cSheetReferenceZoneStyle, N);
}
AnsiString GetStateString_Size(RT_Sch::TSize N) { return TextOf(cSize, N); }
AnsiString GetStateString_Justification(TTextJustification N) { return TextOf(cJustification, N); }
// The same justification value gives three texts: 6 is "TopLeft" in full, "Left" here and "Top"
// from the vertical getter.
AnsiString GetStateString_HorizontalJustification(TTextJustification N) { return TextOf(cHorizontalJustification, N); }
AnsiString GetStateString_VerticalJustification(TTextJustification N) { return TextOf(cVerticalJustification, N); }

// Mode 0 is the normal one and the others keep their own number, so 1 gives "Alternate 1".
// std::to_string widens the byte to an integer and writes digits, not a character.
AnsiString GetStateString_DisplayMode(Byte N) {
  return N == 0 ? AnsiString("Normal") : "Alternate " + std::to_string(N);
}

// Unknown text gives eSmall, not the table's first entry "Smallest".
RT_Sch::TSize StringToSize(std::string_view Value) { return ValueOf(cSize, Value, eSmall); }
TLineStyle StringToLineStyle(std::string_view Value) { return ValueOf(cLineStyle, Value, eLineStyleSolid); }
TLineShape StringToLineShape(std::string_view Value) { return ValueOf(cLineShape, Value, eLineShapeNone); }
// The fallback is the caller's choice here and in the next two parsers, so a current setting can
// be passed in to survive unreadable text.
TArrowKind GetArrowKindFromString(std::string_view AString, TArrowKind ADefault) {
  return ValueOf(cArrowKinds, AString, ADefault);
}
TBusTextStyle GetBusTextStyleFromString(std::string_view AString, TBusTextStyle ADefault) {
  return ValueOf(cBusTextStyles, AString, ADefault);
}
TSheetSymbolType GetSheetSymbolTypeFromString(std::string_view AString, TSheetSymbolType ADefault) {
  return ValueOf(cSheetSymbolTypes, AString, ADefault);
}

AnsiString TamblePortTypeToString(TTamblePortType AValue) { return TextOf(cTamblePortTypes, AValue); }
// Empty or unknown text reads as unspecified, the same result as the text "Unspecified".
TTamblePortType StringToTamblePortType(std::string_view AValue) {
  return ValueOf(cTamblePortTypes, AValue, tambleptUnspecified);
}
AnsiString TambleComponentKindToString(TTambleComponentKind AValue) { return TextOf(cTambleComponentKinds, AValue); }
// Unknown text becomes a processor, so a caller that must tell bad input from a real "Processor"
// has to check the text itself.
TTambleComponentKind StringToTambleComponentKind(std::string_view AValue) {
  return ValueOf(cTambleComponentKinds, AValue, tambleckProcessor);
}
AnsiString TambleComponentInterfaceTypeToString(TTambleComponentInterfaceType AValue) {
  return TextOf(cTambleComponentInterfaceTypes, AValue);
}
TTambleComponentInterfaceType StringToTambleComponentInterfaceType(std::string_view AValue) {
  return ValueOf(cTambleComponentInterfaceTypes, AValue, tamblecitPin);
}

// Maps a hit-test result to a cursor number by position. The numbers are the class library's
// predefined negative ones, with 0 as its default cursor.
SmallInt HitTestResultToCursor(THitTestResult T) {
  // The class library's cursors: size-all, multi-drag, text beam and the four sizing arrows.
  constexpr SmallInt SizeAll = -22, MultiDrag = -16, IBeam = -4, NESW = -6, NS = -7, NWSE = -8, WE = -9;
  // One entry per hit-test ordinal, in enum order: ordinal 3 gives the text beam, -4, and ordinal
  // 9 the west-east arrow, -9.
  static const SmallInt cCursors[] = {0,    0,    SizeAll, IBeam, MultiDrag, SizeAll, NWSE, NESW, NS, WE,
                                      NWSE, NESW, NWSE,    NESW,  WE,        WE,      NS,   NS,   NS, WE,
                                      NWSE, NESW, NS,      WE,    NS,        NS,      WE,   WE};
  // Stops the build when an entry is added or dropped by accident. It cannot notice two entries
  // that changed places.
  static_assert(std::size(cCursors) == 28);
  const size_t I = size_t(T);
  // A result beyond the table falls back to the default cursor.
  return I < std::size(cCursors) ? cCursors[I] : SmallInt(0);
}

namespace {
// Limits the arithmetic below to the nine cells. Without it an ordinal of 9 would count as left,
// since 9 % 3 is 0.
bool InGrid(TTextJustification N) { return Integer(N) <= Integer(eJustify_TopRight); }
// The remainder is the column: TopCenter is 7, and 7 % 3 gives 1, the centre.
bool InColumn(TTextJustification N, Integer C) { return InGrid(N) && Integer(N) % 3 == C; }
// The integer quotient is the row: 7 / 3 gives 2, the top.
bool InRow(TTextJustification N, Integer R) { return InGrid(N) && Integer(N) / 3 == R; }
}  // namespace

// Outside the grid this test and the five after it all answer false, so a value may be neither
// left, centred nor right.
bool IsJustified_Left(TTextJustification N) { return InColumn(N, 0); }
bool IsJustified_HCenter(TTextJustification N) { return InColumn(N, 1); }
bool IsJustified_Right(TTextJustification N) { return InColumn(N, 2); }
bool IsJustified_Bottom(TTextJustification N) { return InRow(N, 0); }
bool IsJustified_VCenter(TTextJustification N) { return InRow(N, 1); }
bool IsJustified_Top(TTextJustification N) { return InRow(N, 2); }

void GetOrdinalValueFromHorizontalJustification(TTextJustification J, Integer& I) {
  if (InGrid(J)) I = Integer(J) % 3;
}
// Writes the row, 0 to 2 from bottom to top, under the same condition.
void GetOrdinalValueFromVerticalJustification(TTextJustification J, Integer& I) {
  if (InGrid(J)) I = Integer(J) / 3;
}
// Changes the column of J and keeps its row. An ordinal outside 0 to 2 would spill into a
// neighbouring row, so J is then left unchanged, as it is when J itself is outside the grid.
void GetHorizontalJustificationFromOrdinalValue(Integer I, TTextJustification& J) {
  // Dividing and multiplying by three drops the old column: CenterLeft is 3, and with I = 2 it
  // becomes 3 / 3 * 3 + 2 = 5, CenterRight.
  if (InGrid(J) && I >= 0 && I <= 2) J = TTextJustification(Integer(J) / 3 * 3 + I);
}
// The counterpart for rows, keeping the column: CenterRight is 5, and with I = 0 it becomes 0 * 3
// + 5 % 3 = 2, BottomRight.
void GetVerticalJustificationFromOrdinalValue(Integer I, TTextJustification& J) {
  if (InGrid(J) && I >= 0 && I <= 2) J = TTextJustification(I * 3 + Integer(J) % 3);
}

// Reads a list such as "Pin, Port", ignoring case. Names must be the singular ones; unknown names
// are passed over silently.
void StringToObjectKinds(std::string_view Value, TObjectSet& ObjectKinds) {
  // The result replaces the caller's set rather than adding to it, so an empty text leaves an
  // empty set.
  ObjectKinds = {};
  std::vector<std::string_view> Names;
  // Only spaces after a comma are skipped. Spaces before a comma or at the very start stay in the
  // piece and keep it from matching, so "Pin ,Port" yields just the port kind.
  for (size_t Start = 0;;) {
    const size_t Comma = Value.find(',', Start);
    // With no further comma the length is npos, which makes substr take the rest of the text.
    const size_t Length = Comma == std::string_view::npos ? Value.npos : Comma - Start;
    Names.push_back(Value.substr(Start, Length));
    if (Comma == std::string_view::npos) break;
    // After a trailing comma Start equals the size, which substr still accepts; it yields an empty
    // piece, and the loop ends.
    Start = Comma + 1;
    while (Start < Value.size() && Value[Start] == ' ') ++Start;
  }
  // Goes through the kinds rather than the pieces, so a name shared by two kinds selects both, and
  // a name given twice does no harm.
  for (Integer I = 0; I <= Integer(eLastObjectId); ++I) {
    // Kinds without a name are not named by an empty piece ("", "Pin,").
    const std::string_view Name = cObjectIdSingular[I];
    if (Name.empty()) continue;
    if (std::ranges::any_of(Names, [&](std::string_view N) { return SameText(N, Name); }))
      ObjectKinds.Include(TObjectId(I));
  }
  // ObjectKindsToString never writes ePolyline, so the kind has to come back together with eLine
  // here.
  if (ObjectKinds.Contains(eLine)) ObjectKinds.Include(ePolyline);
}

// Lists the names in alphabetical order, for example "Arcs, Pins" for pins and arcs in the plural.
// Only the singular form can be read back by StringToObjectKinds. An empty set gives an empty
// string.
AnsiString ObjectKindsToString(const TObjectSet& ObjectKinds, bool Plural) {
  std::vector<AnsiString> Names;
  for (Integer I = 0; I <= Integer(eLastObjectId); ++I) {
    // Leaving out ePolyline keeps "Line" from appearing twice when both line kinds are in the set.
    if (I == Integer(ePolyline) || !ObjectKinds.Contains(TObjectId(I))) continue;
    AnsiString Name = cObjectIdSingular[I];
    if (Name.empty()) continue;
    if (Plural) {
      // Covers the endings that occur in the table: "Bus" gives "Buses", "Library" gives
      // "Libraries", and the rest take a plain "s".
      if (Name.back() == 's') Name += "es";
      else if (Name.back() == 'y') Name.back() = 'i', Name += "es";
      else Name += "s";
    }
    Names.push_back(std::move(Name));
  }
  // Sorting makes the text independent of the enum's order; CompareText ignores case.
  std::sort(Names.begin(), Names.end(), [](const AnsiString& A, const AnsiString& B) { return CompareText(A, B) < 0; });
  AnsiString Result;
  // The separator goes in front of each name but the first, and its space is one that
  // StringToObjectKinds skips.
  for (const AnsiString& N : Names) Result += (Result.empty() ? "" : ", ") + N;
  return Result;
}

// Chooses by the country of the locale, not by its language: "US" gets the A sheet and any other
// answer, including an empty one, gets A4.
TSheetStyle GetDefaultSchSheetStyle() { return SameText(GetLocaleISOCountry(), "US") ? eSheetA : eSheetA4; }

}  // namespace qw::sch
