// The folder where cooperating processes of one user keep what they share (the share-lock file,
// named events, named shared memory): a folder only this user can create things in, so no other
// user can take a name there first. It is "$XDG_RUNTIME_DIR/quillwork" when that variable names a
// folder of the user's own that no one else may use, else "run" in the settings folder. It is made
// (mode 0700) when missing, and every use checks it: a real folder (not a link), owned by this
// user, with no access for others. Objects in it are opened without following links and checked
// the same way.
#pragma once

#include "base/Types.h"

namespace qw {

/// The private folder's path, without a trailing delimiter.
AnsiString PrivateFolder();

/// Opens the object Name of the private folder with Flags (O_CREAT makes it with mode 0600), never
/// through a link. Answers the descriptor, or -1 with errno set and Problem a message that names
/// the folder or the object when either belongs to another user or is open to others (errno
/// EACCES then).
int OpenPrivateObject(std::string_view Name, int Flags, AnsiString& Problem);
/// Removes the object Name from the private folder.
void RemovePrivateObject(std::string_view Name);

}  // namespace qw
