// File handles with the system's open and share modes. A share mode is enforced against every
// other handle of the file opened through these routines by the same user, in this process or
// another, with open file description locks on a file in the user's private folder
// (base/PrivateFolder.h): an open that an existing handle's share mode
// forbids fails, and so does an open whose share mode forbids what an existing handle already
// does. Close the handles with FileClose, which also lets go of their share mode.
#pragma once

#include "base/Types.h"

namespace qw {

inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;  // exclusive, as the system treats it
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;
/// Create or truncate; the handle is exclusive.
inline constexpr Word fmCreate = 0xFFFF;

/// Opens an existing file with an access and a share mode. Answers the handle, or -1 with errno
/// set (EBUSY when the share modes conflict).
int FileOpen(std::string_view FileName, Cardinal Mode);
/// Creates the file (with Rights less the umask) or empties an existing one, for reading and
/// writing, exclusively. A file that another handle holds is left untouched and the call fails.
int FileCreate(std::string_view FileName, Cardinal Rights = 0666);
/// Creates a new file and fails (EEXIST) when one exists.
int FileCreateNew(std::string_view FileName, Cardinal ShareMode = fmShareExclusive);

/// The reason of the last failed open of this thread, for errno Err: the system's text, or what
/// is wrong with the user's share-lock file when it could not be used (it names the file).
AnsiString FileOpenErrorText(int Err);

/// Bytes read or written, -1 on failure.
Integer FileRead(int Handle, void* Buffer, Integer Count);
Integer FileWrite(int Handle, const void* Buffer, Integer Count);
/// Moves the position (Origin 0 start, 1 current, 2 end); answers it, -1 on failure.
Int64 FileSeek(int Handle, Int64 Offset, Integer Origin);
void FileClose(int Handle);

}  // namespace qw
