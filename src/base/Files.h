// Files and folders: existence, creation, removal, copying, dates, attributes, searching with
// masks, the current folder, temporary names and free space.
#pragma once

#include <memory>

#include "base/Types.h"

namespace qw {

// Error codes answered by FindFirst/FindNext and the file routines that report codes.
inline constexpr Integer ERROR_SUCCESS = 0;
inline constexpr Integer ERROR_FILE_NOT_FOUND = 2;
inline constexpr Integer ERROR_PATH_NOT_FOUND = 3;
inline constexpr Integer ERROR_ACCESS_DENIED = 5;
inline constexpr Integer ERROR_NO_MORE_FILES = 18;
inline constexpr Integer ERROR_SHARING_VIOLATION = 32;
inline constexpr Integer ERROR_FILE_EXISTS = 80;
inline constexpr Integer ERROR_INVALID_PARAMETER = 87;

// File attributes. Read-only comes from the owner's write permission, hidden from a leading dot,
// system from anything that is neither a file nor a folder.
inline constexpr Integer faReadOnly = 0x01;
inline constexpr Integer faHidden = 0x02;
inline constexpr Integer faSysFile = 0x04;
inline constexpr Integer faVolumeID = 0x08;
inline constexpr Integer faDirectory = 0x10;
inline constexpr Integer faArchive = 0x20;
inline constexpr Integer faSymLink = 0x40;
inline constexpr Integer faAnyFile = 0x3F;

bool FileExists(std::string_view FileName);
bool DirectoryExists(std::string_view Directory);
bool CreateDir(std::string_view Dir);
/// Creates the folder and every missing parent; raises EInOutError for an empty name.
bool ForceDirectories(std::string_view Dir);
bool RemoveDir(std::string_view Dir);
/// Deletes a file (not a folder).
bool DeleteFile(std::string_view FileName);
/// Renames or moves; fails when NewName exists.
bool RenameFile(std::string_view OldName, std::string_view NewName);
/// Copies content, permissions and modification time; with FailIfExists an existing target
/// makes it fail.
bool CopyFile(std::string_view ExistingFileName, std::string_view NewFileName, bool FailIfExists);

/// Modification time as a DOS date-time (-1 when the file is missing).
Integer FileAge(std::string_view FileName);
bool FileAge(std::string_view FileName, TDateTime& FileDateTime);
/// Modification time of an open file as a DOS date-time (-1 on failure).
Integer FileGetDate(int Handle);
/// Sets the modification time; answers 0 or an errno code.
Integer FileSetDate(std::string_view FileName, Integer Age);
Integer FileSetDate(int Handle, Integer Age);
TDateTime FileDateToDateTime(Integer FileDate);
Integer DateTimeToFileDate(TDateTime DateTime);

/// The fa* attributes of a file or folder, -1 when it is missing.
Integer FileGetAttr(std::string_view FileName);
/// Applies faReadOnly (the write permissions); the other attributes cannot be set. 0 or errno.
Integer FileSetAttr(std::string_view FileName, Integer Attr);

struct TFindState;
/// One entry of a folder search.
struct TSearchRec {
  Integer Time = 0;  // DOS date-time
  Int64 Size = 0;
  Integer Attr = 0;
  AnsiString Name;
  Integer ExcludeAttr = 0;
  std::shared_ptr<TFindState> FindHandle;
};
/// Starts a search for Path ("folder/mask"). Plain files always qualify; hidden, system and
/// folder entries only when Attr asks for them. Answers 0 or an ERROR_ code. Entries come in
/// name order, ignoring case.
Integer FindFirst(std::string_view Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

AnsiString GetCurrentDir();
bool SetCurrentDir(std::string_view Dir);

/// Creates an empty file with a unique name in Path ("" for the temporary folder) starting with
/// Prefix and answers its name ("" on failure).
AnsiString GetTempFileName(std::string_view Path, std::string_view Prefix);

/// Free and total bytes of the file system holding Path; -1 on failure.
Int64 DiskFree(std::string_view Path);
Int64 DiskSize(std::string_view Path);

enum TFilenameCaseMatch { mkNone, mkExactMatch, mkSingleMatch, mkAmbiguous };
/// The expanded file name with the letter case of what exists on disk: each part that does not
/// exist as written is looked up ignoring case.
AnsiString ExpandFileNameCase(std::string_view FileName, TFilenameCaseMatch& MatchFound);

}  // namespace qw
