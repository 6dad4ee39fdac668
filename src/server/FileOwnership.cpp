/*
 * Marks a document as in use by a lock file beside it that names the owner's computer, user and
 * process, and tells the user when somebody else holds it. The creator keeps the lock file open
 * and hands the handle back for deletion; others read the file to learn the owner, and a leftover
 * one is removed only when nothing shows it is still in use. Saving checks ownership first and
 * makes the host let go of the file while it is replaced. The remaining code asks the host's
 * workspace for output folders and for the warning settings.
 */
#include "server/FileOwnership.h"
#include "runtime/System.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Text.h"
#include "ui/Dialogs.h"

namespace qw {

using namespace RT_Workspace;
using RT_ClientServerInterface::IClient;
using RT_ClientServerInterface::IServerDocument;

namespace {

// The source that the host's message panel shows for the module's messages.
constexpr const char* cProductDisplayName = "Quillwork";

// The same decimal text is written to the lock file and compared when it is read back.
AnsiString LocalProcessID() { return IntToStr(Integer(getpid())); }

}  // namespace

// Does nothing without a workspace or a message manager; a call that fails there raises through
// OleCheck. The file name goes in twice, as the message's document and as the parameter of its
// open action.
void AddDocumentMessage(std::string_view Class, const AnsiString& Text, std::string_view FileName,
                        Integer ImageIndex) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return;
  ComPtr<IMessagesManager> Messages = OleCheck(&IWorkspace::DM_MessagesManager, Workspace);
  if (!Messages) return;
  OleCheck(Messages->AddMessage(Utf8ToWide(Class), Utf8ToWide(Text), Utf8ToWide(cProductDisplayName),
                                Utf8ToWide(FileName), u"WorkspaceManager:OpenObject",
                                Utf8ToWide("FileName=" + AnsiString(FileName)), ImageIndex, false, 0, 0));
}

namespace {

// "<file> is used by <user> on <computer>"; without an owner (something that is not a lock file
// stands at the lock's name) the lock file is named instead.
AnsiString LockedBy(std::string_view FileName, std::string_view Computer, std::string_view User,
                    std::string_view UsedBy) {
  if (Computer.empty() && User.empty())
    return ExtractFileName(FileName) + " is locked by " + GetLockFileName(FileName) +
           ", which is not a lock file that names its owner";
  // UsedBy brings its own spaces: "a.txt", " is used by ", "user1" and "PC1" give "a.txt is used
  // by user1 on PC1".
  return ExtractFileName(FileName) + AnsiString(UsedBy) + AnsiString(User) + " on " + AnsiString(Computer);
}

// Whether the process of a lock file of this computer still runs.
bool LocalProcessRuns(std::string_view ProcessID) {
  Integer Pid = 0;
  // Zero and negative numbers are refused because kill takes them as process groups, not as one
  // process.
  if (!TryStrToInt(ProcessID, Pid) || Pid <= 0) return false;
  // Signal 0 delivers nothing and only checks that the process exists. EPERM means it does, but
  // belongs to another user.
  return kill(pid_t(Pid), 0) == 0 || errno == EPERM;
}

}  // namespace

// "/work/a.txt" gives "/work/~$a.txt_loc", in the same folder as the document.
AnsiString GetLockFileName(std::string_view AFileName) {
  return ExtractFilePath(AFileName) + "~$" + ExtractFileName(AFileName) + "_loc";
}

// Returns the open handle, or -1 with the reason in errno. The caller keeps the handle open as
// long as it owns the document: the exclusive open in DeleteStaleLockFile is tested against its
// share mode.
int CreateLockFile(std::string_view AFileName) {
  AnsiString LockName = GetLockFileName(AFileName);
  int Handle = FileCreateNew(LockName, fmShareDenyWrite);
  if (Handle < 0) return -1;
  AnsiString Text = "Filename=" + ExtractFileName(AFileName) + "\r\nComputerName=" + GetLocalComputerName() +
                    "\r\nUserName=" + GetLocalUserName() + "\r\nProcessID=" + LocalProcessID() + "\r\n";
  const Integer Written = FileWrite(Handle, Text.data(), Integer(Text.size()));
  if (Written != Integer(Text.size())) {
    const int Err = Written < 0 ? errno : ENOSPC;  // a short write: the disk is full
    // A partly written lock file would not name its owner, so it is taken away again. Deleting and
    // closing can change errno, hence the copy taken before and restored after.
    DeleteFile(LockName);
    FileClose(Handle);
    errno = Err;
    return -1;
  }
  return Handle;
}

// Without a handle nothing is deleted, so a caller that never got the lock cannot remove
// another's. The result is always -1, to be stored over the old handle so that a second call does
// nothing.
int DeleteLockFile(std::string_view AFileName, int AHandle) {
  AnsiString LockName = GetLockFileName(AFileName);
  // Deleted while the handle is still open: closed first, the name could be taken over by another
  // program, whose new lock file would then be deleted.
  if (AHandle >= 0 && FileExists(LockName)) DeleteFile(LockName);
  if (AHandle >= 0) FileClose(AHandle);
  return -1;
}

namespace {

// None means no lock file. Read means its text was read, though owner fields may still be missing,
// which Complete tells.
enum class TLockState { None, Read, Unknown };

/// Reads the lock file of a document. Anything but a regular file at the lock's name (a FIFO, a
/// folder, a device, a link to nothing) or a file that cannot be read is Unknown: it is never
/// waited on, and it means an owner that cannot be identified.
TLockState ReadLockFile(std::string_view AFileName, TFileOwnershipDetails& ADetails) {
  // Cleared first, so the details are empty whenever the result is None or Unknown.
  ADetails = {};
  const AnsiString LockName = GetLockFileName(AFileName);
  struct stat S;
  // lstat looks at the name itself, so a link to nothing counts as something standing there
  // instead of as no file.
  if (lstat(LockName.c_str(), &S) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TLockState::None : TLockState::Unknown;
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_CLOEXEC keeps the descriptor out of
  // programs started meanwhile.
  const int Handle = open(LockName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Handle < 0) return TLockState::Unknown;
  TScopeExit Close([Handle] { close(Handle); });
  // Checked on the opened handle, since what stands at the name may have changed after lstat. A
  // link to a regular file passes.
  if (fstat(Handle, &S) != 0 || !S_ISREG(S.st_mode)) return TLockState::Unknown;
  AnsiString Text;
  // The size is tested before each read, so Text ends at 65535 + 1024 = 66559 bytes at the most.
  char Buffer[1024];
  ssize_t Read = 0;
  // A lock file is four short lines: anything past 64 KB is not one.
  while (Text.size() < 65536 && (Read = read(Handle, Buffer, sizeof(Buffer))) > 0) Text.append(Buffer, size_t(Read));
  if (Read < 0) return TLockState::Unknown;
  TStringList Lines;
  Lines.SetText(Text);
  for (Integer I = 0; I < Lines.Count(); ++I) {
    AnsiString Line = Lines[I];
    // The offsets skip the key and its "=": 12 + 1 for ComputerName, so "ComputerName=PC1" gives
    // "PC1"; likewise 9 and 10 below. A line with nothing after the "=" gives an empty value, and
    // other lines, such as Filename, are ignored.
    if (Line.starts_with("ComputerName")) ADetails.ComputerName = Line.size() > 13 ? Line.substr(13) : AnsiString();
    else if (Line.starts_with("UserName")) ADetails.UserName = Line.size() > 9 ? Line.substr(9) : AnsiString();
    else if (Line.starts_with("ProcessID")) ADetails.ProcessID = Line.size() > 10 ? Line.substr(10) : AnsiString();
  }
  return TLockState::Read;
}

bool Complete(const TFileOwnershipDetails& D) {
  return !D.ComputerName.empty() && !D.UserName.empty() && !D.ProcessID.empty();
}

}  // namespace

// On false ADetails can still hold the fields that were found.
bool ReadLockFileDetails(std::string_view AFileName, TFileOwnershipDetails& ADetails) {
  return ReadLockFile(AFileName, ADetails) == TLockState::Read && Complete(ADetails);
}

// True also when the owner cannot be determined, with both names possibly empty. When this process
// is the owner the result is false, yet the names are filled in.
bool IsFileOwnedByOther(std::string_view AFileName, AnsiString& AOwnerComputer, AnsiString& AOwnerUser) {
  AOwnerComputer.clear();
  AOwnerUser.clear();
  try {
    TFileOwnershipDetails D;
    switch (ReadLockFile(AFileName, D)) {
      case TLockState::None: return false;
      case TLockState::Unknown: return true;  // no owner to name: the warnings name the lock file
      case TLockState::Read: break;
    }
    // A lock file that lacks any of the three fields does not count as owned.
    if (!Complete(D)) return false;
    AOwnerComputer = D.ComputerName;
    AOwnerUser = D.UserName;
    // All three must match, so a second process of the same user on the same computer is another
    // owner.
    return !(StringsEqual(D.ComputerName, GetLocalComputerName()) && StringsEqual(D.UserName, GetLocalUserName()) &&
             StringsEqual(D.ProcessID, LocalProcessID()));
  } catch (const std::exception&) {
    // A failed check counts as owned, which keeps SaveStringsToFileChecked from writing.
    return true;
  }
}

// Any other level reports nothing.
void ReportFileOwnership(std::string_view AFileName, std::string_view AOwnerComputer, std::string_view AOwnerUser,
                         TFileOwnershipWarningLevel ALevel) {
  if (ALevel == eFileOwnershipWarningLevel_Message) ReportLockedFileMessage(AFileName, AOwnerComputer, AOwnerUser);
  else if (ALevel == eFileOwnershipWarningLevel_Dialog) ShowLockedFileWarning(AFileName, AOwnerComputer, AOwnerUser);
}

void ReportLockedFileMessage(std::string_view AFileName, std::string_view AOwnerComputer, std::string_view AOwnerUser) {
  AddDocumentMessage(
      "[Locked File]",
      LockedBy(AFileName, AOwnerComputer, AOwnerUser, " is used by ") + ". You will not be able to save your changes.",
      AFileName, 73);
}

void ReportUnlockedFileMessage(std::string_view AFileName, std::string_view AComputer, std::string_view AUser) {
  AddDocumentMessage("[Unlocked File]",
                      ExtractFileName(AFileName) + " is available for " + AnsiString(AUser) + " on " +
                          AnsiString(AComputer) + ". You will be able to save your changes.",
                      AFileName, 71);
}

// For a lock that failed without a known owner: the reason stands where the other warnings name
// the user.
void ReportLockFailure(std::string_view AFileName, std::string_view AReason, TFileOwnershipWarningLevel ALevel) {
  const AnsiString Text = ExtractFileName(AFileName) + " could not be locked (" + AnsiString(AReason) + ").";
  if (ALevel == eFileOwnershipWarningLevel_Message)
    AddDocumentMessage("[Locked File]", Text + " You will not be able to save your changes.", AFileName, 73);
  else if (ALevel == eFileOwnershipWarningLevel_Dialog)
    MessageDlg(Text + "\nYou will not be able to save your changes.", mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void ShowLockedFileWarning(std::string_view AFileName, std::string_view AOwnerComputer, std::string_view AOwnerUser) {
  MessageDlg(LockedBy(AFileName, AOwnerComputer, AOwnerUser, " is used and locked by ") +
                 ".\nYou will not be able to save your changes.",
             mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// False covers a missing file, missing rights and a file in use alike. The handle is closed at
// once, so true describes only that moment.
bool CanOpenFileExclusively(std::string_view AFileName) {
  if (!FileExists(AFileName)) return false;
  int Handle = FileOpen(AFileName, fmOpenReadWrite | fmShareExclusive);
  if (Handle < 0) return false;
  FileClose(Handle);
  return true;
}

void DeleteStaleLockFile(std::string_view AFileName) {
  AnsiString LockName = GetLockFileName(AFileName);
  // Only a lock file is ever removed: what else stands at its name stays, unopened.
  struct stat S;
  if (lstat(LockName.c_str(), &S) != 0 || !S_ISREG(S.st_mode)) return;
  if (!CanOpenFileExclusively(LockName)) return;
  // Whether a program of another computer still holds its lock file cannot be seen from here:
  // such a lock file stays, and so does one whose process of this computer still runs.
  TFileOwnershipDetails D;
  const TLockState State = ReadLockFile(AFileName, D);
  // With PC1 as this computer, a complete lock file of PC2 stays, and one of PC1 goes only if its
  // process has ended; this process's own therefore stays. An incomplete one that nobody holds
  // open is removed.
  if (State == TLockState::Unknown ||
      (Complete(D) && (!StringsEqual(D.ComputerName, GetLocalComputerName()) || LocalProcessRuns(D.ProcessID))))
    return;
  DeleteFile(LockName);
}

// False means another owner was reported and nothing was written; a failed write raises instead.
bool SaveStringsToFileChecked(TStrings* AStrings, const AnsiString& AFileName) {
  AnsiString Computer, User;
  if (IsFileOwnedByOther(AFileName, Computer, User)) {
    ReportFileOwnership(AFileName, Computer, User, eFileOwnershipWarningLevel_Message);
    return false;
  }
  ComPtr<IServerDocument> Document;
  if (ComPtr<IClient> C = Client()) {
    // Document stays null when the host does not have the file open. Otherwise the host's handle
    // on the file is released before the file is replaced.
    Document = OleCheck(&IClient::GetDocumentByPath, C, Utf8ToWide(AFileName));
    if (Document) OleCheck(&IServerDocument::ReleaseDataFileHandle, Document);
  }
  // Runs on return and on a raised error alike, so the host gets its handle back even when the
  // write fails.
  TScopeExit Reacquire([&] {
    if (Document) OleCheck(&IServerDocument::AcquireDataFileHandle, Document);
  });
  // Replaced whole or not at all: a full disk never leaves the file cut short.
  if (!WriteFileAtomic(AFileName, AStrings->Text()))
    throw EFCreateError("Cannot create file \"%s\". %s", {AFileName, FileErrorText(errno)});
  return true;
}

// True for a file below some project's separate output folder, at any depth, unless it lies
// directly in the folder of such a project.
bool IsInOutputDirectory(std::string_view AFileName) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return false;
  ComPtr<IProject> FreeDocuments = OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace);
  AnsiString DocumentFolder = AddTrailingChar(ExtractFileDir(AFileName), PathDelim);
  bool Result = false;
  Integer Count = OleCheck(&IWorkspace::DM_ProjectCount, Workspace);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IProject> Project = OleCheck(&IWorkspace::DM_Projects, Workspace, I);
    if (!Project || Project == FreeDocuments) continue;
    AnsiString ProjectFolder = ExtractFileDir(WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Project)));
    if (ProjectFolder.empty()) continue;
    AnsiString OutputFolder = WideToUtf8(OleCheck(&IProject::DM_GetOutputPath, Project));
    if (OutputFolder.empty()) OutputFolder = ProjectFolder;
    // The closing delimiter makes the prefix test stop at a folder boundary: "/p/out/" does not
    // match "/p/out2/a.txt".
    ProjectFolder = AddTrailingChar(ProjectFolder, PathDelim);
    OutputFolder = AddTrailingChar(OutputFolder, PathDelim);
    // A project that writes its output into its own folder cannot tell the two apart and has no
    // say.
    if (SameText(ProjectFolder, OutputFolder)) continue;
    // This overrides a match from an earlier project, which is why a match only sets Result and
    // the loop goes on.
    if (SameText(ProjectFolder, DocumentFolder)) return false;
    if (AFileName.size() >= OutputFolder.size() && SameText(AFileName.substr(0, OutputFolder.size()), OutputFolder))
      Result = true;
  }
  return Result;
}

// Available stays false without a workspace or preferences, which tells missing settings from ones
// that are switched off.
TFileOwnershipSettings GetFileOwnershipSettings() {
  TFileOwnershipSettings S;
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return S;
  ComPtr<IWorkspacePreferences> P = OleCheck(&IWorkspace::DM_Preferences, Workspace);
  if (!P) return S;
  S.Available = true;
  S.Enabled = OleCheck(&IWorkspacePreferences::GetFileOwnership_Enabled, P);
  S.EnabledOutputDirectory = OleCheck(&IWorkspacePreferences::GetFileOwnership_EnabledOutputDirectory, P);
  S.WarningLevelOpen = OleCheck(&IWorkspacePreferences::GetFileOwnership_WarningLevelOpen, P);
  S.WarningLevelSave = OleCheck(&IWorkspacePreferences::GetFileOwnership_WarningLevelSave, P);
  return S;
}

}  // namespace qw
