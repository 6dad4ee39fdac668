// Display texts of the schematic enumerations and back, text-justification arithmetic, the
// cursors of hit-test results, names of sets of object kinds and the default sheet style. None of
// them needs the schematic server.
#pragma once

#include "base/Types.h"
#include "design/RT_Sch.idl.h"

namespace qw::sch {

using RT_Sch::THitTestResult;
using RT_Sch::TObjectId;
using RT_Sch::TObjectSet;
using RT_Sch::TTextJustification;

/// The texts answer "" for a number outside the enumeration.
AnsiString GetStateString_ObjectId(TObjectId N);
AnsiString GetStateString_ObjectIdPlural(TObjectId N);
AnsiString GetStateString_HorizontalAlign(RT_Sch::THorizontalAlign N);
AnsiString GetStateString_IeeeSymbol(RT_Sch::TIeeeSymbol N);
AnsiString GetStateString_LeftRightSide(RT_Sch::TLeftRightSide N);
AnsiString GetStateString_LineStyle(RT_Sch::TLineStyle N);
AnsiString GetStateString_LineShape(RT_Sch::TLineShape N);
AnsiString GetStateString_PinElectrical(RT_Workspace::TPinElectrical N);
AnsiString GetStateString_PortArrowStyle(RT_Sch::TPortArrowStyle N);
AnsiString GetStateString_PortIO(RT_Sch::TPortIO N);
AnsiString GetStateString_PowerObjectStyle(RT_Sch::TPowerObjectStyle N);
AnsiString GetStateString_CrossSheetConnectorStyle(RT_Sch::TCrossSheetConnectorStyle N);
AnsiString GetStateString_RotationBy90(RT_Sch::TRotationBy90 N);
AnsiString GetStateString_SheetStyle(RT_Sch::TSheetStyle N);
AnsiString GetStateString_SheetReferenceZoneStyle(RT_Sch::TSheetReferenceZoneStyle N);
AnsiString GetStateString_Size(RT_Sch::TSize N);
AnsiString GetStateString_Justification(RT_Sch::TTextJustification N);
AnsiString GetStateString_HorizontalJustification(RT_Sch::TTextJustification N);
AnsiString GetStateString_VerticalJustification(RT_Sch::TTextJustification N);
/// "Normal" for 0, else "Alternate N".
AnsiString GetStateString_DisplayMode(Byte N);

/// The value whose text matches ignoring case; the default when none does (eSmall for sizes).
RT_Sch::TSize StringToSize(std::string_view Value);
RT_Sch::TLineStyle StringToLineStyle(std::string_view Value);
RT_Sch::TLineShape StringToLineShape(std::string_view Value);
RT_Sch::TArrowKind GetArrowKindFromString(std::string_view AString, RT_Sch::TArrowKind ADefault);
RT_Sch::TBusTextStyle GetBusTextStyleFromString(std::string_view AString, RT_Sch::TBusTextStyle ADefault);
RT_Sch::TSheetSymbolType GetSheetSymbolTypeFromString(std::string_view AString, RT_Sch::TSheetSymbolType ADefault);
/// The bus-system values and their texts; a text that matches none gives the first value.
AnsiString TamblePortTypeToString(RT_Sch::TTamblePortType AValue);
RT_Sch::TTamblePortType StringToTamblePortType(std::string_view AValue);
AnsiString TambleComponentKindToString(RT_Sch::TTambleComponentKind AValue);
RT_Sch::TTambleComponentKind StringToTambleComponentKind(std::string_view AValue);
AnsiString TambleComponentInterfaceTypeToString(RT_Sch::TTambleComponentInterfaceType AValue);
RT_Sch::TTambleComponentInterfaceType StringToTambleComponentInterfaceType(std::string_view AValue);

/// The class library's cursor number for a hit-test result; 0 (the default cursor) otherwise.
SmallInt HitTestResultToCursor(THitTestResult T);

/// A justification is a 3 by 3 grid: ordinal = 3 x row (bottom, center, top) + column (left,
/// center, right).
bool IsJustified_Left(TTextJustification N);
bool IsJustified_HCenter(TTextJustification N);
bool IsJustified_Right(TTextJustification N);
bool IsJustified_Bottom(TTextJustification N);
bool IsJustified_VCenter(TTextJustification N);
bool IsJustified_Top(TTextJustification N);
/// I := the column (row); unchanged for a value outside the grid.
void GetOrdinalValueFromHorizontalJustification(TTextJustification J, Integer& I);
void GetOrdinalValueFromVerticalJustification(TTextJustification J, Integer& I);
/// J's column (row) := I; unchanged for an I outside 0 to 2 or a J outside the grid.
void GetHorizontalJustificationFromOrdinalValue(Integer I, TTextJustification& J);
void GetVerticalJustificationFromOrdinalValue(Integer I, TTextJustification& J);

/// The kinds named in a list separated by ","; "Line" names lines and polylines.
void StringToObjectKinds(std::string_view Value, TObjectSet& ObjectKinds);
/// The names of the kinds, sorted and joined by ", "; plurals by the English rule.
AnsiString ObjectKindsToString(const TObjectSet& ObjectKinds, bool Plural);

/// US sheets where the user's country is the US, else A4.
RT_Sch::TSheetStyle GetDefaultSchSheetStyle();

}  // namespace qw::sch
