// What the vendor flows read from their tools' reports: summary lines for the run's runner, and
// the text helpers their parsers share.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "fpga/ProcessFlow.h"

namespace qw {

inline constexpr const char* cSummarySection_Resources = "Device Resources - Usage Summary";
inline constexpr const char* cSummarySection_Timing = "Design Statistics - Timing Summary";

/// One summary line: a name and its value.
using TSummaryLine = std::pair<AnsiString, AnsiString>;
using TSummaryLines = std::vector<TSummaryLine>;

/// Sends summary lines of a report to the runner (none without one).
void AddSummaryLines(IProcessFlowRunner* Runner, std::string_view Section, const TSummaryLines& Lines,
                     std::string_view ReportPath);
/// A period text ("9.876ns") as a frequency ("101.26 MHz"); unchanged when it has no unit or
/// its number is 0 or does not convert.
AnsiString PeriodToFrequency(std::string_view Period);

/// Whether S holds Sub, without regard to case.
bool HasText(std::string_view S, std::string_view Sub);
/// The 1-based position of Sub in S without regard to case; 0 when absent.
size_t TextPos(std::string_view S, std::string_view Sub);
AnsiString UpperFirst(AnsiString S);
/// Whether the list holds S, without regard to case.
bool Listed(const std::vector<AnsiString>& List, std::string_view S);
/// Name and value at the first ":", both trimmed (the whole line as name without one).
TSummaryLine SplitAtColon(std::string_view Line);
/// Blanks in front of a value so that the first Mark (at 1-based position p) moves to Column:
/// Column - p blanks, none when p is Column or more.
AnsiString AlignAt(const AnsiString& Value, std::string_view Mark, size_t Column);
/// Fields at "|" and at blanks outside double quotes; quoted fields are taken whole, without
/// their quotes.
std::vector<AnsiString> SplitFields(std::string_view S);
/// The lines from the first that holds one of Starts up to (not including) the first later one
/// that holds one of Stops (all without regard to case).
std::vector<AnsiString> ReportSection(const std::vector<AnsiString>& Lines, const std::vector<const char*>& Starts,
                                      const std::vector<const char*>& Stops);

}  // namespace qw
