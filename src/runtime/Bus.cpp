/*
 * Parses bus names, indexed names and multi-channel designators, and converts lengths between
 * units. AnalyseBusString tries the bracket form first and only then a name ending in digits;
 * GetBusPrefixFromId and GetBusKindFromId run it and keep one of its results. The parsers report
 * through output parameters that they reset first, so a failed parse leaves no old values behind.
 * The unit functions share tables indexed by TMeasureUnit.
 */
#include "runtime/Bus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Strings.h"
#include "runtime/Numbers.h"

namespace qw {

namespace {

/// Up to Count characters from Index (0-based) without the control characters at their ends
/// (blanks stay).
AnsiString CopyWithoutControlEnds(std::string_view S, size_t Index, size_t Count) {
  // The test comes first because substr throws when Index lies beyond the end.
  if (Index >= S.size()) return {};
  S = S.substr(Index, Count);
  while (!S.empty() && Byte(S.front()) < 32) S.remove_prefix(1);
  while (!S.empty() && Byte(S.back()) < 32) S.remove_suffix(1);
  return AnsiString(S);
}

bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

bool GetBusPrefixAndRangeFromString(std::string_view Text, AnsiString& Prefix, AnsiString& RangeStart,
                                    AnsiString& RangeEnd) {
  // Text must not view one of the output strings, since these are cleared before it is read.
  Prefix.clear();
  RangeStart.clear();
  RangeEnd.clear();
  const size_t Open = Text.find('['), Close = Text.find(']');
  if (Open == std::string_view::npos || Close == std::string_view::npos) return false;
  Prefix = CopyWithoutControlEnds(Text, 0, Open);
  // A "]" before the "[" still counts as success, with an empty range: "]A[" gives the prefix "]A"
  // and no ends.
  const AnsiString Inner = Close > Open ? CopyWithoutControlEnds(Text, Open + 1, Close - Open - 1) : AnsiString();
  if (const size_t Dots = Inner.find(".."); Dots != AnsiString::npos) {
    RangeStart = CopyWithoutControlEnds(Inner, 0, Dots);
    RangeEnd = CopyWithoutControlEnds(Inner, Dots + 2, AnsiString::npos);
  }
  return true;
}

bool GetEdifBusPrefixAndRangeFromString(std::string_view Text, AnsiString& Prefix, AnsiString& RangeStart,
                                        AnsiString& RangeEnd) {
  Prefix.clear();
  RangeStart.clear();
  RangeEnd.clear();
  // The kind of bracket is chosen by opening character alone, parentheses before angle brackets
  // before square ones. "D<5>(x" therefore looks for ")" and fails, although a complete "<5>" is
  // there.
  const char* Pair = Text.find('(') != std::string_view::npos   ? "()"
                     : Text.find('<') != std::string_view::npos ? "<>"
                                                                : "[]";
  const size_t Open = Text.find(Pair[0]), Close = Text.find(Pair[1]);
  if (Open == std::string_view::npos || Close == std::string_view::npos) return false;
  Prefix = Trim(Text.substr(0, Open));
  const AnsiString Inner = Close > Open ? Trim(Text.substr(Open + 1, Close - Open - 1)) : AnsiString();
  // "D(7:0)" has the inner text "7:0" and the colon at 1, which gives "7" and "0".
  if (const size_t Colon = Inner.find(':'); Colon != AnsiString::npos) {
    RangeStart = Trim(std::string_view(Inner).substr(0, Colon));
    RangeEnd = Trim(std::string_view(Inner).substr(Colon + 1));
  } else {
    RangeStart = RangeEnd = Inner;
  }
  return true;
}

bool IsBusString(std::string_view Text) {
  // Only the first occurrence of each mark counts: in "A..B[0..7]" the first ".." stands at 1,
  // before the "[" at 4, so the answer is false.
  const size_t Open = Text.find('['), Dots = Text.find(".."), Close = Text.find(']');
  return Open != std::string_view::npos && Dots != std::string_view::npos && Close != std::string_view::npos &&
         Open < Dots && Dots < Close;
}

void SplitStringIntoStringAndNumber(std::string_view Text, AnsiString& Prefix, AnsiString& Number) {
  // Run ends as the length of the part before the digits: "CH12" gives 2, so "CH" and "12". Text
  // of digits alone leaves Prefix empty.
  size_t Run = Text.size();
  while (Run > 0 && IsDigit(Text[Run - 1])) --Run;
  Prefix.assign(Text.substr(0, Run));
  Number.assign(Text.substr(Run));
}

void AnalyseBusString(std::string_view Text, AnsiString& Prefix, Integer& Index, Integer& Width, TBusKind& Kind,
                      AnsiString& StartText, AnsiString& EndText, Integer& Start, Integer& End) {
  Prefix.clear();
  StartText.clear();
  EndText.clear();
  Index = Width = Start = End = -1;
  Kind = eBusKindUndefined;
  if (GetBusPrefixAndRangeFromString(Text, Prefix, StartText, EndText)) {
    Kind = eBusKindGeneric;
    // An empty end makes the kind undefined, while text that is no number from 0 up only leaves
    // its value at -1. "D[5]" has two empty ends and is undefined; "D[A..7]" stays generic with
    // start -1, end 7 and width -1.
    auto Bound = [&Kind](const AnsiString& S, Integer& Out) {
      Integer V;
      if (S.empty()) Kind = eBusKindUndefined;
      else if (Str2Int(S, V) && V >= 0) Out = V;
    };
    Bound(StartText, Start);
    Bound(EndText, End);
    if (Start >= 0 && End >= 0) {
      // 0..2147483647 is one wider than an Integer holds: such a width stays at the largest.
      Width = Integer(std::min<Int64>(std::abs(Int64(End) - Start) + 1, MaxInt));
      // "D[7..0]" has width |0 - 7| + 1 = 8 and the high value first. Equal ends, as in "D[3..3]",
      // give width 1 and count as low value first.
      Kind = End < Start ? eBusKindHighValueFirst : eBusKindLowValueFirst;
    }
    // Text with both brackets is never tried as an indexed name, even when its range could not be
    // read.
    return;
  }
  Prefix.clear();
  StartText.clear();
  EndText.clear();
  if (Text.empty() || !(IsLetter(Text.front()) || Text.front() == '_') || !IsDigit(Text.back())) return;
  AnsiString Leading, Digits;
  SplitStringIntoStringAndNumber(Text, Leading, Digits);
  Integer N;
  // Prefix and Index are set together or not at all: when Str2Int refuses the digits, Prefix stays
  // empty and Index -1.
  if (Str2Int(Digits, N) && !Leading.empty()) {
    Prefix = Leading;
    Index = N;
  }
}

AnsiString GetBusPrefixFromId(std::string_view Text) {
  AnsiString Prefix, StartText, EndText;
  Integer Index, Width, Start, End;
  TBusKind Kind;
  AnalyseBusString(Text, Prefix, Index, Width, Kind, StartText, EndText, Start, End);
  // Prefix is also filled for "A12" and "D[X..Y]"; testing both ends keeps those from passing as
  // numeric buses.
  return Start >= 0 && End >= 0 ? Prefix : AnsiString();
}

TBusKind GetBusKindFromId(std::string_view Text) {
  AnsiString Prefix, StartText, EndText;
  Integer Index, Width, Start, End;
  TBusKind Kind;
  AnalyseBusString(Text, Prefix, Index, Width, Kind, StartText, EndText, Start, End);
  return Kind;
}

AnsiString GetDesignatorDisplayStringFromDesignator(std::string_view Designator, std::string_view Template) {
  // The first underscore alone divides: "U1_CH_3" gives component "U1", channel "CH_3", channel
  // name "CH_" and number "3".
  const size_t Underscore = Designator.find('_');
  if (Underscore == std::string_view::npos) return AnsiString(Designator);
  const std::string_view Component = Designator.substr(0, Underscore), Channel = Designator.substr(Underscore + 1);
  AnsiString ChannelName, ChannelNumber;
  SplitStringIntoStringAndNumber(Channel, ChannelName, ChannelNumber);
  Integer N;
  // Channel 3 gives 'A' + 3 - 1 = 'C'. A channel without a number, or with one outside 1..26, has
  // no letter and its placeholder becomes empty.
  const AnsiString Letter = Str2Int(ChannelNumber, N) && N >= 1 && N <= 26 ? AnsiString(1, char('A' + N - 1)) : "";
  AnsiString S(Template);
  // The longer placeholders go first so that "$Channel" does not eat their beginnings.
  const std::pair<std::string_view, std::string_view> Fields[] = {{"$Component", Component},
                                                                  {"$ChannelName", ChannelName},
                                                                  {"$ChannelNumber", ChannelNumber},
                                                                  {"$ChannelAlpha", Letter},
                                                                  {"$Channel", Channel}};
  // Each pass works on the result of the one before, so a placeholder inside an inserted value can
  // be expanded too. "U1_CH3" through "$Component$ChannelAlpha" becomes "U1$ChannelAlpha" and then
  // "U1C".
  for (const auto& [Placeholder, Value] : Fields) S = StringReplace(S, Placeholder, Value, {rfReplaceAll});
  // The plain designator stands in for an empty result, as for "U1_CH30" through "$ChannelAlpha".
  return S.empty() ? AnsiString(Designator) : S;
}

namespace {

/// Row: the unit converted from; column: the unit converted to; each entry is the size of the
/// row's unit in the column's unit.
constexpr double Conversion[6][6] = {
    // mil, mm, in, cm, kelvo, m
    {1, 0.0254, 0.001, 0.00254, 0.1, 0.0000254},              // mil
    {1 / 0.0254, 1, 1 / 25.4, 0.1, 1 / 0.254, 0.001},         // mm
    {1000, 25.4, 1, 2.54, 100, 0.0254},                       // in
    {1 / 0.00254, 10, 1 / 2.54, 1, 1 / 0.0254, 0.01},         // cm
    {10, 0.254, 0.01, 0.0254, 1, 0.000254},                   // kelvo
    {1 / 0.0000254, 1000, 1 / 0.0254, 100, 1 / 0.000254, 1},  // m
};
// The order must match TMeasureUnit and the rows and columns of Conversion, because the enum value
// is used as the index without a range check.
constexpr const char* UnitSuffix[] = {"mil", "mm", "in", "cm", "kelvo", "m"};

}  // namespace

const char* MeasureUnitSuffix(TMeasureUnit Unit) { return UnitSuffix[Unit]; }

Double ConvertMeasureUnits(Double Value, TMeasureUnit From, TMeasureUnit To) {
  if (From == To) return Value;
  // 100 mil to mm is 100 * 0.0254 = 2.54.
  return Value * Conversion[From][To];
}

bool StripMeasureUnits(AnsiString& Text, Double&, TMeasureUnit& Unit) {
  // "m" must be tried last, since it also occurs in "mil", "mm" and "cm". A suffix is found
  // anywhere in the text, not just at its end: "10mm" has no "mil", loses "mm" and leaves "10".
  for (Byte U = cUnitMil; U <= cUnitM; ++U) {
    const size_t At = Text.find(UnitSuffix[U]);
    if (At == AnsiString::npos) continue;
    Text.erase(At, std::char_traits<char>::length(UnitSuffix[U]));
    Unit = TMeasureUnit(U);
    return true;
  }
  return false;
}

}  // namespace qw
