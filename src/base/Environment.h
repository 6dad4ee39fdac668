// The process environment and facts about the machine and the user.
#pragma once

#include "base/Types.h"

namespace qw {

/// The variable's value, "" when it is not set.
AnsiString GetEnvironmentVariable(std::string_view Name);
bool SetEnvironmentVariable(std::string_view Name, std::string_view Value);
/// Replaces each %NAME% with the variable's value; names that are not set stay as written.
AnsiString ExpandEnvironmentStrings(std::string_view Text);

AnsiString GetComputerName();
/// The login name of the user running the process.
AnsiString GetUserName();
Integer GetNumberOfProcessors();
/// The two-letter ISO 639 language and ISO 3166 country of the user's locale (LC_ALL,
/// LC_MESSAGES, LANG); "en" and "US" when the locale names neither.
/// The process's locale name ("ll_CC.encoding@modifier") from the first locale variable that
/// names a real locale; "en_US" when only the portable C locale is set.
std::string_view ProcessLocaleName();
/// The language and country codes of a locale name ("de_AT.UTF-8" gives "de" and "AT").
struct TLocaleParts {
  std::string_view Language, Country;
};
TLocaleParts SplitLocaleName(std::string_view Name);
AnsiString GetLocaleISOLanguage();
AnsiString GetLocaleISOCountry();

}  // namespace qw
