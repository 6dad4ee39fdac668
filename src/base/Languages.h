// The languages of the locales the system offers. This system has one locale, United States
// English, so the list holds that language alone.
#pragma once

#include <vector>

#include "base/Object.h"

namespace qw {

struct TLangRec {
  AnsiString FName;
  Cardinal FLCID = 0;
  AnsiString FExt;
};

class TLanguages : public TObject {
  QW_CLASS(TLanguages, TObject)
public:
  TLanguages();

  Integer Count() const { return Integer(FSysLangs.size()); }
  /// The index of the language whose locale is ID; -1 when none.
  Integer IndexOf(Cardinal ID) const;
  /// The language's name; an index out of the list raises EListError.
  AnsiString Name(Integer Index) const { return At(Index).FName; }
  /// The locale as text: "$" and eight hexadecimal digits.
  AnsiString ID(Integer Index) const;
  Cardinal LocaleID(Integer Index) const { return At(Index).FLCID; }
  /// The three-letter extension of the language's resource files ("ENU").
  AnsiString Ext(Integer Index) const { return At(Index).FExt; }
  /// The name of the language of a locale; empty for a locale the list does not hold.
  AnsiString NameFromLocaleID(Cardinal ID) const;
  /// NameFromLocaleID of a locale given as text, as ID writes it or in decimal.
  AnsiString NameFromLCID(const AnsiString& ID) const;

private:
  const TLangRec& At(Integer Index) const;
  std::vector<TLangRec> FSysLangs;
};

/// The system's languages, made on first use.
TLanguages* Languages();

}  // namespace qw
