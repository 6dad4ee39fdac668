// Document lock files: who edits a design file is marked by a small file beside it,
// "~$<name>_loc", holding the owner's computer, user and process. A document that owns its file
// keeps the lock file open; other program instances read it to learn the owner and warn that
// changes cannot be saved. The ownership operations of the documents themselves are in
// RT_ServerImplementation (TServerDocument).
#pragma once

#include "base/Types.h"
#include "host-contract/Workspace.h"

namespace qw {

class TStrings;
using RT_Workspace::TFileOwnershipWarningLevel;

/// The owner of a file as its lock file names it.
struct TFileOwnershipDetails {
  AnsiString ComputerName;
  AnsiString UserName;
  AnsiString ProcessID;
};


/// The lock file of a document file: "~$", the file name with its extension, "_loc", in the
/// document's folder.
AnsiString GetLockFileName(std::string_view AFileName);
/// Creates the lock file of a document, which must not exist yet (so of two programs only one
/// can own a file), writes the owner into it and keeps it open with writing denied to others.
/// Answers the handle, or -1 (errno set: EEXIST when the file exists already) when it cannot be
/// made or written.
int CreateLockFile(std::string_view AFileName);
/// Deletes the lock file and closes the handle (in that order, so that a lock file another
/// program creates meanwhile is never the one deleted); answers -1.
int DeleteLockFile(std::string_view AFileName, int AHandle);
/// True when the lock file names all three details.
bool ReadLockFileDetails(std::string_view AFileName, TFileOwnershipDetails& ADetails);
/// True when the lock file names another computer, user or process, and when something that
/// cannot be read as a lock file stands at its name (a FIFO, a folder, a device, a link to
/// nothing, an unreadable file: an owner that cannot be identified, so the owner stays empty);
/// false when there is no lock file or an incomplete one.
bool IsFileOwnedByOther(std::string_view AFileName, AnsiString& AOwnerComputer, AnsiString& AOwnerUser);
/// Warns at the level: a message in the host's message panel, or a warning box. Without an owner
/// the warnings name the lock file instead.
void ReportFileOwnership(std::string_view AFileName, std::string_view AOwnerComputer, std::string_view AOwnerUser,
                         TFileOwnershipWarningLevel ALevel);
/// The "[Locked File]" and "[Unlocked File]" messages; nothing without the workspace's panel.
void ReportLockedFileMessage(std::string_view AFileName, std::string_view AOwnerComputer, std::string_view AOwnerUser);
void ReportUnlockedFileMessage(std::string_view AFileName, std::string_view AComputer, std::string_view AUser);
void ShowLockedFileWarning(std::string_view AFileName, std::string_view AOwnerComputer, std::string_view AOwnerUser);
/// Warns at the level that the document's lock file could not be made (a folder that takes no
/// files, a full disk: Reason says which), so its changes cannot be saved.
void ReportLockFailure(std::string_view AFileName, std::string_view AReason, TFileOwnershipWarningLevel ALevel);
/// Adds a message about a document to the host's message panel (the workspace's messages
/// manager), the document's file named for the message's link; nothing without the panel.
void AddDocumentMessage(std::string_view Class, const AnsiString& Text, std::string_view FileName,
                        Integer ImageIndex);
/// True when the file exists and nobody holds it open (it opens for reading and writing without
/// sharing); the test handle is closed again.
bool CanOpenFileExclusively(std::string_view AFileName);
/// Deletes a lock file that nobody holds open and that names no owner, or a process of this
/// computer that has ended; anything but a regular file at the lock's name stays.
void DeleteStaleLockFile(std::string_view AFileName);
/// Saves the lines to the file unless another user owns it (then the "[Locked File]" message is
/// sent and the answer is false), replacing it atomically (base/AtomicFile.h); raises when it
/// cannot be written. An open document of that file lends its held handle meanwhile.
bool SaveStringsToFileChecked(TStrings* AStrings, const AnsiString& AFileName);
/// Whether the file lies in the output folder of a project of the workspace (a project's own
/// folder never counts as its output folder).
bool IsInOutputDirectory(std::string_view AFileName);

/// The settings that ownership follows; without a workspace (or its preferences) ownership is
/// off and the warning levels take their defaults.
struct TFileOwnershipSettings {
  bool Available = false;  // the workspace and its preferences exist
  bool Enabled = false;
  bool EnabledOutputDirectory = false;
  TFileOwnershipWarningLevel WarningLevelOpen = RT_Workspace::cDefaultFileOwnership_WarningLevelOpen;
  TFileOwnershipWarningLevel WarningLevelSave = RT_Workspace::cDefaultFileOwnership_WarningLevelSave;
};
TFileOwnershipSettings GetFileOwnershipSettings();

}  // namespace qw
