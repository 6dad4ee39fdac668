// Text conversions of the Variant rules, on the string library's routines.
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Strings.h"
#include "base/VariantImpl.h"

namespace qw::detail {

bool TryTextToInt64(std::string_view S, Int64& Out) { return TryStrToInt64(S, Out); }

bool TryTextToFloat(std::string_view S, Double& Out) { return TryStrToFloat(S, Out); }

bool TryTextToCurr(std::string_view S, Currency& Out) { return TryStrToCurr(S, Out); }

bool TryTextToBool(std::string_view S, bool& Out) {
  // The comma operator stores the value and then returns true, so the word False is also a
  // successful parse. Out is left alone when neither word matches.
  if (SameText(S, "True")) return Out = true, true;
  if (SameText(S, "False")) return Out = false, true;
  return false;
}

bool TryTextToDateTime(std::string_view S, TDateTime& Out) { return TryStrToDateTime(S, Out); }

AnsiString FloatText(Double D) { return FloatToStr(D); }

AnsiString CurrText(Currency C) { return CurrToStr(C); }

AnsiString DateText(TDateTime D) { return DateTimeToStr(D); }

AnsiString BoolText(bool B) {
  // The rule is read at each call, so a change affects the next conversion. The default arm covers
  // bsrAsIs and spells the words as TryTextToBool names them.
  switch (BooleanToStringRule) {
    case bsrLower: return B ? "true" : "false";
    case bsrUpper: return B ? "TRUE" : "FALSE";
    default: return B ? "True" : "False";
  }
}

}  // namespace qw::detail
