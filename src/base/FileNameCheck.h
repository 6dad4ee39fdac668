// File names on their way to the system, which takes a name as ending at its first NUL character:
// a name that holds one would name another file, and is refused instead.
#pragma once

#include "base/Types.h"

namespace qw {

/// The error code (errno) of the file routines for a file name that holds a NUL character (#0).
/// SysErrorMessage knows its text.
inline constexpr int ENULINNAME = 0x5158;
/// Whether FileName can go to the system: false, with errno ENULINNAME, when it holds a NUL
/// character. Every routine that hands a name to the system asks first.
bool FileNameUsable(std::string_view FileName);
/// The file name as messages show it: a NUL character it holds as #0.
AnsiString FileNameText(std::string_view FileName);

}  // namespace qw
