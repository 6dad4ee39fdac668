/*
 * Looks up languages by locale number, by text or by position in a list filled at construction;
 * lookups by locale answer -1 or an empty name on a miss, while a bad position raises.
 */
#include "base/Languages.h"

#include <memory>

#include "base/Exceptions.h"
#include "base/Strings.h"

namespace qw {

QW_CLASS_IMPL(TLanguages, "SysUtils")

TLanguages::TLanguages() : FSysLangs{{"English (United States)", 0x0409, "ENU"}} {}

Integer TLanguages::IndexOf(Cardinal ID) const {
  for (size_t I = 0; I < FSysLangs.size(); ++I)
    if (FSysLangs[I].FLCID == ID) return Integer(I);
  return -1;
}

const TLangRec& TLanguages::At(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (%d)", {Index});
  return FSysLangs[size_t(Index)];
}

// Locale 0x0409 gives "$00000409".
AnsiString TLanguages::ID(Integer Index) const { return "$" + IntToHex(Int64(At(Index).FLCID), 8); }

AnsiString TLanguages::NameFromLocaleID(Cardinal ID) const {
  const Integer I = IndexOf(ID);
  return I < 0 ? AnsiString() : FSysLangs[size_t(I)].FName;
}

AnsiString TLanguages::NameFromLCID(const AnsiString& ID) const {
  Int64 Value = 0;
  // The range is checked before narrowing: cut to 32 bits, "$100000409" would pass for 0x0409.
  if (!TryStrToInt64(ID, Value) || Value < 0 || Value > 0xFFFFFFFF) return AnsiString();
  return NameFromLocaleID(Cardinal(Value));
}

TLanguages* Languages() {
  // The static pointer keeps ownership, so callers must not free the list.
  static const std::unique_ptr<TLanguages> List = std::make_unique<TLanguages>();
  return List.get();
}

}  // namespace qw
