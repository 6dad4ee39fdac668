// Text rules of the design data: bus names with an index range ("D[0..7]") and their EDIF forms,
// names that end in a number, designators of multi-channel components shown through a template,
// and lengths with a unit suffix.
#pragma once

#include "base/Types.h"

namespace qw {

enum TBusKind : Byte { eBusKindUndefined, eBusKindLowValueFirst, eBusKindHighValueFirst, eBusKindGeneric };

enum TMeasureUnit : Byte { cUnitMil, cUnitMM, cUnitIN, cUnitCM, cUnitKelvo, cUnitM };

/// Prefix, range start and range end texts of "Prefix[Start..End]"; false without "[" or "]".
/// A range without ".." leaves both ends empty.
bool GetBusPrefixAndRangeFromString(std::string_view Text, AnsiString& Prefix, AnsiString& RangeStart,
                                    AnsiString& RangeEnd);
/// The EDIF forms "D(7:0)", "D<5>" and "D[3:0]"; a single index gives both ends.
bool GetEdifBusPrefixAndRangeFromString(std::string_view Text, AnsiString& Prefix, AnsiString& RangeStart,
                                        AnsiString& RangeEnd);
/// "[", ".." and "]" in that order.
bool IsBusString(std::string_view Text);
/// The run of digits at the end of Text and what precedes it.
void SplitStringIntoStringAndNumber(std::string_view Text, AnsiString& Prefix, AnsiString& Number);

/// "D[0..7]": prefix D, start 0, end 7, width 8, low value first; "A12": prefix A, index 12.
/// What is not found is -1, empty or undefined.
void AnalyseBusString(std::string_view Text, AnsiString& Prefix, Integer& Index, Integer& Width, TBusKind& Kind,
                      AnsiString& StartText, AnsiString& EndText, Integer& Start, Integer& End);
/// The prefix of a bus with both ends numeric, or empty.
AnsiString GetBusPrefixFromId(std::string_view Text);
TBusKind GetBusKindFromId(std::string_view Text);

/// Shows a designator "U1_CH3" through a template of "$Component", "$ChannelName",
/// "$ChannelNumber", "$ChannelAlpha" (A for 1 ... Z for 26) and "$Channel".
AnsiString GetDesignatorDisplayStringFromDesignator(std::string_view Designator, std::string_view Template);

/// The unit's suffix ("mil", "mm", "in", "cm", "kelvo", "m").
const char* MeasureUnitSuffix(TMeasureUnit Unit);
/// Value in From converted to To.
Double ConvertMeasureUnits(Double Value, TMeasureUnit From, TMeasureUnit To);
/// Finds the first unit suffix in Text (in the order of TMeasureUnit), removes its first
/// occurrence and answers the unit; false and Text unchanged when there is none. Value is neither
/// read nor written.
bool StripMeasureUnits(AnsiString& Text, Double& Value, TMeasureUnit& Unit);

}  // namespace qw
