// Special folders mapped to the XDG folders, the program's own folders and the settings store's
// folders. QUILLWORK_HOME, when set, moves every user folder and the settings store under one
// root (tests use it):
//   config (application data), data (local application data), common (common application data),
//   cache, Documents, Desktop, Templates, Music, Pictures, tmp, settings, machine.
#pragma once

#include "base/Types.h"

namespace qw {

// Shell folder numbers.
inline constexpr Integer CSIDL_DESKTOP = 0;
inline constexpr Integer CSIDL_PERSONAL = 5;  // documents
inline constexpr Integer CSIDL_MYMUSIC = 13;
inline constexpr Integer CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr Integer CSIDL_FONTS = 20;
inline constexpr Integer CSIDL_TEMPLATES = 21;
inline constexpr Integer CSIDL_APPDATA = 26;
inline constexpr Integer CSIDL_LOCAL_APPDATA = 28;
inline constexpr Integer CSIDL_INTERNET_CACHE = 32;
inline constexpr Integer CSIDL_COMMON_APPDATA = 35;
inline constexpr Integer CSIDL_MYPICTURES = 39;
inline constexpr Integer CSIDL_PROFILE = 40;
inline constexpr Integer CSIDL_FLAG_CREATE = 0x8000;

/// The QUILLWORK_HOME root, or "" when it is not set.
AnsiString QuillworkHome();
/// The path of a shell folder, without a trailing delimiter. Folders that have no counterpart
/// here make it answer false. With Create the folder is made when missing.
bool SHGetSpecialFolderPath(AnsiString& Path, Integer Folder, bool Create);
/// The temporary folder with a trailing delimiter.
AnsiString GetTempPath();

/// The running program's file and its folder (with a trailing delimiter): the installation
/// folder, with the "System/" folder beside the program.
AnsiString ProgramFileName();
AnsiString ProgramFolder();
AnsiString SystemFolder();

/// Where the user's settings store lives (HKEY_CURRENT_USER), with a trailing delimiter.
AnsiString SettingsFolder();
/// Where the read-only machine-wide stores (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT) are read
/// from, with a trailing delimiter.
AnsiString MachineSettingsFolder();
/// Points the machine-wide stores at another folder ("" restores the default).
void SetMachineSettingsFolder(std::string_view Folder);

}  // namespace qw
