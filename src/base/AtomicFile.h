// Files that are replaced whole and atomically (a temporary file beside them, flushed to disk and
// renamed over them), so a crash, a full disk or a size limit never leaves one half written, and
// read-modify-write updates that writers in every process take turns at, so none loses another's
// change.
//
// A file name that is a symbolic link names the link's final target: it is read, locked and
// replaced (with its temporary file beside it), and the link stays. Anything that is not a
// regular file (a folder, a FIFO, a device, a socket) is refused rather than waited on or read
// without end, and so is a file its owner made read-only. The replacement keeps the file's owner
// and group, mode and extended attributes. A file that has other names (hard links), or whose
// owner or attributes a replacement could not carry, or whose folder takes no new names, is
// rewritten in place instead, with its space reserved first and its old bytes put back when the
// write fails.
//
// A writer marks its temporary file (an extended attribute naming the file itself) and holds a
// lock on it until the rename, so a marked temporary file that no one holds is one whose writer
// was killed, and the next write removes it. A person's file of a like name is never touched.
#pragma once

#include <functional>

#include "base/Types.h"

namespace qw {

/// Which file a content was read from or written as; a change means another writer replaced it.
struct TFileIdentity {
  UInt64 Device = 0, Inode = 0;
  Int64 Size = -1, ModifiedNs = 0;
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

/// errno of the routines below for a path that is neither missing nor a regular file nor a folder
/// (a folder answers EISDIR).
inline constexpr int ENOTREGULAR = 0x5157;
/// The text of an errno value that these routines set: the system's, or "not a regular file".
AnsiString FileErrorText(int Err);

/// Reads the whole file; false when it cannot be read (errno set; ENOENT when missing).
bool ReadFileContent(std::string_view FileName, AnsiString& Content, TFileIdentity* Identity = nullptr);
/// The whole file's content; EFOpenError when it cannot be read (a FIFO or a folder is not read).
AnsiString ReadFileOrRaise(std::string_view FileName);
/// The identity of the file now at FileName (Size -1 when there is none).
TFileIdentity FileIdentity(std::string_view FileName);
/// Replaces the file's content atomically. A new file gets NewFileMode (less the umask); an
/// existing one keeps its permissions.
bool WriteFileAtomic(std::string_view FileName, std::string_view Content, Cardinal NewFileMode = 0666,
                     TFileIdentity* Written = nullptr);
/// Runs Update on the file's current content ("" and Exists false when missing) while holding a
/// lock that every writer through this routine takes, then writes the content back atomically
/// when Update answers true. Answers false when Update declined or the file could not be
/// locked, read or written (errno set).
bool UpdateFileLocked(std::string_view FileName, const std::function<bool(AnsiString& Content, bool Exists)>& Update,
                      Cardinal NewFileMode = 0666, TFileIdentity* Written = nullptr);

}  // namespace qw
