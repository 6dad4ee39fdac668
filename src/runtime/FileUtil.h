// Finding a file whose name may be incomplete, checking file names for characters that the file
// system or older tools refuse, reading the one-line description in a script file's header, and
// listing the files of a folder tree that match a mask. The existence test and the name splitting
// of the search chain are the host's; without a host only the search along PATH can succeed.
#pragma once

#include "base/Types.h"

namespace qw {

class TStrings;

/// The full file name of the module's own library file; empty when the system cannot tell.
AnsiString CurrentModuleName();
/// The folder of the module's library file + Name; Name unchanged when that file is unknown.
AnsiString ConvertPartialPathToExeFileName(std::string_view Name);
/// The host program's "System" folder + Name.
AnsiString ConvertFileNameToExeSystemFileName(std::string_view Name);

/// Tries Name, the host's form of it, the System folder, the module's folder, the product's
/// application data, then Name and each folder of PATH on disk; the first that exists replaces
/// Name. False (Name unchanged) when none does.
bool ExistAnyWhere(AnsiString& Name);
/// ExistAnyWhere, then ExistAnyWhere of the bare file name; answers the host's existence test of
/// the final name.
bool FindFileAnyWhere(AnsiString& Name);
/// True at once for a name with a folder part; otherwise the name is looked for in the template
/// folders and replaced by the first that holds it.
bool ExistAnyWhereAsTemplate(AnsiString& Name);
/// Not empty and free of the characters the file system refuses (":" and "/" too without
/// folders; blank ' + ; = [ ] too without long-name characters).
bool ValidFileName(std::string_view Name, bool AllowFolders = true, bool AllowLongNames = true);
/// A name the search chain finds, or an old-style name: no wildcard, blank, quote, "\", ";", "|",
/// ",", "=", at most one dot, an existing folder part and a file part. The current folder is
/// left alone.
bool ValidDosFileName(std::string_view Name);
/// The text after "$SUMMARY" (or else "$Description") in the file's header, without a closing
/// "}"; empty when the file is not found or has neither.
AnsiString GetMacroDescription(std::string_view FileName);
/// Appends folder + name of every file in Folder that matches Mask, then, when Recursive, of
/// each subfolder whose name does not begin with ".". An empty Folder is the current folder.
void GetAllFilePathsMatchingMask(TStrings* List, std::string_view Folder, std::string_view Mask, bool Recursive);

}  // namespace qw
