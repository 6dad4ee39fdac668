/*
 * Detects NUL characters in file names, refusing such names through errno and making the character
 * visible for messages.
 */
#include "base/FileNameCheck.h"

#include <cerrno>

#include "base/Strings.h"

namespace qw {

bool FileNameUsable(std::string_view FileName) {
  if (FileName.find('\0') == std::string_view::npos) return true;
  errno = ENULINNAME;
  return false;
}

AnsiString FileNameText(std::string_view FileName) {
  // The explicit length 1 matters: measured as a C string, the pattern would be empty.
  return StringReplace(FileName, std::string_view("\0", 1), "#0", {rfReplaceAll});
}

}  // namespace qw
