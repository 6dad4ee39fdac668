/*
 * Holds text helpers for parsing tool reports and one routine that passes the resulting name and
 * value pairs to a runner. ReportSection cuts the wanted lines out of a report, SplitAtColon and
 * SplitFields break them up, and AddSummaryLines sends the pairs on. Text searches go through
 * TextPos, which ignores case and counts from 1, with 0 for no match. The helpers keep no state.
 */
#include "fpga/FlowReports.h"

#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "runtime/Numbers.h"

namespace qw {

void AddSummaryLines(IProcessFlowRunner* Runner, std::string_view Section, const TSummaryLines& Lines,
                     std::string_view ReportPath) {
  if (!Runner) return;
  for (const auto& [Name, Value] : Lines)
    OleCheck(Runner->AddSummaryLine(Utf8ToWide(Section), Utf8ToWide(Name), Utf8ToWide(Value), Utf8ToWide(ReportPath)));
}

// The same 1000 / X serves each unit because the suffix moves along with it: 10 ns gives 100 MHz,
// 10 us gives 100 kHz and 10 ms gives 100 Hz.
AnsiString PeriodToFrequency(std::string_view Period) {
  static const std::pair<const char*, const char*> Units[] = {{"ns", " MHz"}, {"us", " kHz"}, {"ms", "  Hz"}};
  for (const auto& [Unit, Suffix] : Units) {
    const size_t At = TextPos(Period, Unit);
    if (At == 0) continue;
    // TextPos counts from 1, so the number is the At - 1 characters before the unit.
    const AnsiString Number = Trim(Period.substr(0, At - 1));
    Double X = 0;
    if (!Number.empty() && !TryStrToFloatDot(Number, X)) return AnsiString(Period);
    // X is still 0 when no number stands before the unit, so this covers that case and also
    // prevents a division by zero.
    if (X == 0) return AnsiString(Period);
    return FloatToStrF(1000.0 / X, ffFixed, 5, 3) + Suffix;
  }
  return AnsiString(Period);
}

bool HasText(std::string_view S, std::string_view Sub) { return TextPos(S, Sub) > 0; }

size_t TextPos(std::string_view S, std::string_view Sub) { return size_t(Pos(UpperCase(Sub), UpperCase(S))); }

AnsiString UpperFirst(AnsiString S) {
  // toupper is undefined for negative values, so the character is made unsigned first.
  if (!S.empty()) S[0] = char(std::toupper(static_cast<unsigned char>(S[0])));
  return S;
}

bool Listed(const std::vector<AnsiString>& List, std::string_view S) {
  for (const AnsiString& L : List)
    if (SameText(L, S)) return true;
  return false;
}

TSummaryLine SplitAtColon(std::string_view Line) {
  const size_t At = Line.find(':');
  if (At == std::string_view::npos) return {Trim(Line), {}};
  // Later colons stay in the value: "Time: 12:30" gives "Time" and "12:30".
  return {Trim(Line.substr(0, At)), Trim(Line.substr(At + 1))};
}

AnsiString AlignAt(const AnsiString& Value, std::string_view Mark, size_t Column) {
  const size_t P = TextPos(Value, Mark);
  if (P == 0 || P >= Column) return Value;
  // "12.5" with mark "." has P = 3, so for column 6 it gets three blanks and the point lands at 6.
  return AnsiString(Column - P, ' ') + Value;
}

std::vector<AnsiString> SplitFields(std::string_view S) {
  std::vector<AnsiString> Fields;
  AnsiString Field;
  // Any records that quotes were seen, so an empty pair of quotes still counts as a field before a
  // blank. For a|"b c"  d the fields are a, b c and d.
  bool Quoted = false, Any = false;
  for (char C : S) {
    if (C == '"') {
      Quoted = !Quoted;
      Any = true;
      continue;
    }
    if (!Quoted && (C == '|' || C == ' ')) {
      // A "|" always ends a field; blanks end one only when it holds something.
      if (C == '|' || !Field.empty() || Any) Fields.push_back(Field);
      Field.clear();
      Any = false;
      continue;
    }
    Field += C;
  }
  // The last field is added even when empty, so an empty text gives one empty field.
  Fields.push_back(Field);
  return Fields;
}

std::vector<AnsiString> ReportSection(const std::vector<AnsiString>& Lines, const std::vector<const char*>& Starts,
                                      const std::vector<const char*>& Stops) {
  std::vector<AnsiString> Result;
  bool Collecting = false;
  for (const AnsiString& Line : Lines) {
    auto Holds = [&](const std::vector<const char*>& Marks) {
      for (const char* M : Marks)
        if (HasText(Line, M)) return true;
      return false;
    };
    if (!Collecting) {
      // The opening line is not tested against Stops, so a line that holds both kinds of mark
      // still starts the section. Without a later stop the section runs to the end of the lines.
      if (!Holds(Starts)) continue;
      Collecting = true;
    } else if (Holds(Stops)) {
      break;
    }
    Result.push_back(Line);
  }
  return Result;
}

}  // namespace qw
