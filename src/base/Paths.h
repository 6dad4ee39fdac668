// File-name strings: the class library's path routines, and the system's file-mask matching.
// A path is split at '/' and at '\' alike (scripts written for the system use the latter); the
// routines that add a delimiter write '/'.
#pragma once

#include "base/Types.h"

namespace qw {

inline constexpr char PathDelim = '/';
/// The characters that separate the parts of a path.
inline constexpr const char* PathDelimiters = "/\\";
inline constexpr bool IsPathDelimiterChar(char C) { return C == '/' || C == '\\'; }
inline constexpr char PathSep = ':';
inline constexpr const char* DriveDelim = "";

/// The folder part with its trailing delimiter ("" when there is none).
AnsiString ExtractFilePath(std::string_view FileName);
/// The folder part without its trailing delimiter (the root stays "/").
AnsiString ExtractFileDir(std::string_view FileName);
AnsiString ExtractFileName(std::string_view FileName);
/// The extension with its dot ("" when there is none); a leading dot counts, as in ".profile".
AnsiString ExtractFileExt(std::string_view FileName);
/// Always "": there are no drives.
AnsiString ExtractFileDrive(std::string_view FileName);
AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension);
AnsiString IncludeTrailingPathDelimiter(std::string_view Path);
/// Removes one trailing delimiter; a root ("/", "\\") stays as it is.
AnsiString ExcludeTrailingPathDelimiter(std::string_view Path);
bool IsPathDelimiter(std::string_view S, Integer Index);  // 1-based Index
/// The absolute form, relative to the current folder, with "." and ".." resolved (links are not).
AnsiString ExpandFileName(std::string_view FileName);
/// DestName relative to the folder of BaseName (the part of BaseName up to its last delimiter).
AnsiString ExtractRelativePath(std::string_view BaseName, std::string_view DestName);

/// The system's file-mask rule, ignoring case: '*' any run, '?' one character (a run of them
/// also matches fewer characters before a '.' or the end), a '.' before a wildcard or at the end
/// also matches the end of the name, so "*.*" matches every name and "*." the names without
/// an extension.
bool MatchesFileMask(std::string_view Name, std::string_view Mask);

}  // namespace qw
