// Folder trees: finding a file in a branch, listing the files and folders of a folder (with its
// subfolders when asked), a folder's age, and the template and constraint folder tests. Walks
// enter every folder once, so a link that points back up the tree does not make them loop.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "base/Types.h"

namespace qw {

class TStrings;

/// Depth first from RootFolder: the first folder holding FileName gives FoundPath.
bool FindFileInFolderBranch(std::string_view FileName, AnsiString& FoundPath, std::string_view RootFolder);
/// As FindFileInFolderBranch, comparing names without regard to case and answering the name as
/// stored on disk (note the order of the arguments).
bool FindFileInFolderBranch_ReturnStoredName(std::string_view FileName, std::string_view RootFolder,
                                             AnsiString& FoundPath);
/// Appends every entry of the folder (files and folders) as folder + name.
void GetAllFilePathsInDirectory(std::string_view Folder, TStrings* List);
/// Appends the files of the folder, then, when Recursive, those of each subfolder.
void GetAllFilePathsInFolder(std::string_view Folder, bool Recursive, TStrings* List);
/// Appends the subfolders of the folder, then, when Recursive, the subfolders of each of them.
void GetAllFolderPathsInFolder(std::string_view Folder, bool Recursive, TStrings* List);
/// The folder's last-write time in local time; false (and Age untouched) when it is no folder.
bool FolderAge(std::string_view Folder, TDateTime& Age);
/// The standard template folders in the order they are searched (the design's, the system's,
/// the one for all users and the user's); empty where the system has none.
std::vector<AnsiString> StandardTemplateFolders();
/// The file's folder is one of the standard template folders.
bool IsFileInStandardTemplateFolder(std::string_view FileName);
/// The file lies under the constraint-file folder.
bool IsSystemConstraintFile(std::string_view FileName);

// ---- Helpers of the walks -----------------------------------------------------------------------

/// One entry of a folder listing.
struct TFolderEntry {
  AnsiString Name;
  bool Folder = false;
};
/// The entries of Folder (ending with a delimiter, or empty for the current folder) that match
/// Mask, in the order the system lists them; "." and ".." are left out.
std::vector<TFolderEntry> ListFolder(std::string_view Folder, std::string_view Mask = "*");

/// The folders a walk has entered, by identity, so that links cannot lead it round in circles.
class TVisitedFolders {
public:
  /// True the first time Folder (or another name of the same folder) is entered.
  bool Enter(std::string_view Folder);

private:
  std::set<std::pair<UInt64, UInt64>> FSeen;
};

}  // namespace qw
