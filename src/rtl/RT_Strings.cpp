/*
 * Compares strings through SameText and reads the integer after a prefix, failing when nothing
 * follows that prefix.
 */
#include "rtl/RT_Strings.h"

namespace qw {

bool StringsEqual(std::string_view A, std::string_view B) { return SameText(A, B); }

bool TryGetIntAfterPrefix(std::string_view Text, std::string_view Prefix, Integer& N) {
  AnsiString Upper = UpperCase(Prefix);
  if (Text.size() <= Upper.size() || Text.substr(0, Upper.size()) != Upper) return false;
  return TryStrToInt(Text.substr(Upper.size()), N);
}

}  // namespace qw
