// The profile-string routines over INI files. Section and key names compare without regard to
// case; blanks around keys and values are dropped and a value in matching quotes loses them.
// Writes keep every other line (comments included) as it was, take turns with other writers and
// replace the file atomically (see base/AtomicFile.h). A file name without a folder names a file
// in the settings folder.
#pragma once

#include <vector>

#include "base/Types.h"

namespace qw {

/// The file a profile routine works on: FileName, or for a bare name the settings folder's file.
AnsiString ProfileFileName(std::string_view FileName);

/// The value of Key in Section, or Default (less its trailing blanks) when there is none.
AnsiString GetPrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Default,
                                   std::string_view FileName);
/// The value read as a decimal integer (its leading digits), or Default.
Integer GetPrivateProfileInt(std::string_view Section, std::string_view Key, Integer Default,
                             std::string_view FileName);
/// Every section name, in file order.
std::vector<AnsiString> GetPrivateProfileSectionNames(std::string_view FileName);
/// Every key of a section, in file order.
std::vector<AnsiString> GetPrivateProfileKeyNames(std::string_view Section, std::string_view FileName);
/// The "key=value" entries of a section.
std::vector<AnsiString> GetPrivateProfileSection(std::string_view Section, std::string_view FileName);

/// The parts of an INI file that callers name.
enum class TProfilePart : Byte { Section, Key, Value };
/// Why Text cannot be written as that part without changing the file's structure, or nullptr
/// when it can: a line break anywhere, ']' in a section name, '=' in a key, '[' or ';' starting
/// a key, a key of blanks only.
const char* ProfileTextFault(TProfilePart Part, std::string_view Text);
/// Whether a line of an INI file starts a section, and which: '[' after blanks starts one, whose
/// name runs to the first ']' (or the line's end) less blanks around it.
bool ProfileSectionLine(std::string_view Line, std::string_view& Name);

/// Sets Key in Section to Value, adding the section or key where missing. A null Value deletes
/// the key, a null Key the whole section; a null Section changes nothing. Answers false when the
/// file cannot be written, or (errno EINVAL) for names and values that would change the file's
/// structure (see ProfileTextFault).
bool WritePrivateProfileString(const char* Section, const char* Key, const char* Value, std::string_view FileName);
/// Replaces the entries of a section ("key=value" each), adding the section when missing.
bool WritePrivateProfileSection(std::string_view Section, const std::vector<AnsiString>& Entries,
                                std::string_view FileName);

}  // namespace qw
