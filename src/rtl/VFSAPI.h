// The host's virtual file system (VFSAPI_... procedures), reached through wrappers that do nothing
// and answer a fixed default when the host lacks the procedure; a stream over the host's
// virtual-file streams; and path helpers of the module's own. Text results come back as owned
// strings through buffers whose size the host is told, so a longer answer is cut.
#pragma once

#include <span>

#include "base/Com.h"
#include "base/Streams.h"
#include "rtl/ClientProcs.h"

namespace qw {

/// The search record exchanged with the host's search procedures. The host keeps its search
/// state in Handle, which the record releases when it goes.
struct TVFS_SearchRec {
  ComPtr<IInterface> Handle;
  /// Modification time of the entry found.
  TDateTime Time = 0;
  Int64 Size = 0;
  Integer Attr = 0;
  AnsiString Name;
};

/// Binds the 79 procedures from the host program; none when there is no host program module.
void SetAllVfsApiProcedures();
/// Binds every procedure anew through Lookup (nullptr: a host without procedures).
void BindVfsApiProcedures(THostLookup Lookup);
/// Sets every procedure back to nil: from then on each wrapper answers its default.
void ClearVfsApiProcedures();
std::span<const char* const> VfsApiProcedureNames();
Integer VfsApiBoundCount();

void Initialize_VFSAPI();
void Finalize_VFSAPI();

// The module's own helpers (no host call).

/// The path with "\" appended unless it is empty or already ends with "\".
AnsiString VFS_AddPathSeparator(std::string_view Path);
AnsiString VFS_ChangeFileExt(std::string_view AFileName, std::string_view AExtension);
/// The modification time of a virtual file, 0 when the host does not find it.
TDateTime VFS_FileAge(std::string_view AFileName);

// Virtual drives.
/// The current name goes in and the host's answer comes back in ADriveName; false (name
/// unchanged) without the procedure.
Boolean VFS_MapVirtualDrive(std::string_view APath, std::string_view AProposedName,
                            AnsiString& ADriveName);
void VFS_UnMapVirtualDrive(std::string_view ADriveName);
AnsiString VFS_RenameVirtualDrive(std::string_view AOldName, std::string_view ANewName);
Integer VFS_GetMappedDriveCount();
AnsiString VFS_GetMappedDriveName(Integer Index);
AnsiString VFS_GetExternalPathForDrive(std::string_view ADriveName);
AnsiString VFS_GetExternalPathForFile(std::string_view AFileName);

// File records: F is the address of the runtime's file record, which the host binds to a
// virtual file.
void VFS_AssignTextFile(void* F, std::string_view AFileName);
/// True when the host has the procedure.
Boolean VFS_AssignFile(void* F, std::string_view AFileName);
void VFS_Reset(void* F);
void VFS_Rewrite(void* F, std::string_view AEditorName);
void VFS_CloseFile(void* F);
void VFS_Truncate(void* F);
/// AmtTransferred is 0 without the procedure.
void VFS_BlockRead(void* F, void* Buf, Integer Count, Integer& AmtTransferred);
void VFS_BlockWrite(void* F, const void* Buf, Integer Count, Integer& AmtTransferred);
Integer VFS_FilePos(void* F);
/// -1 without the procedure.
Integer VFS_FileSize(void* F);
Boolean VFS_Eof(void* F);
Integer VFS_IOResult();

// Files and folders.
Boolean VFS_CreateDir(std::string_view ADir);
Boolean VFS_DeleteDir(std::string_view ADir, Boolean AFlag = false);
Boolean VFS_DeleteFile(std::string_view AFileName, Boolean AFlag = false);
Boolean VFS_RenameFile(std::string_view AnOldName, std::string_view ANewName);
Boolean VFS_DirectoryExists(std::string_view AName);
Boolean VFS_IsValidPath(std::string_view AName);
Boolean VFS_FileExists(std::string_view AName);
Boolean VFS_IsVFSFileName(std::string_view AName);
Boolean VFS_IsNullAddress(std::string_view AName);
Boolean VFS_CreateStorageDevice(std::string_view AName);
/// -1 without the procedure.
Integer VFS_FileSizeByName(std::string_view AFileName);
void VFS_CreateFile(std::string_view A, std::string_view B, std::string_view C = {});
void CopyFileToVFSFile(std::string_view A, std::string_view B, std::string_view C = {});
void CopyVFSFileToFile(std::string_view VFSFileName, std::string_view FileName);
void VFS_RestoreFromRecycleBin(std::string_view AFileName);
void VFS_SetFileEditorName(std::string_view AFileName, std::string_view AFileEditorName);
AnsiString VFS_GetFileEditorName(std::string_view AFileName);

// Paths.
AnsiString VFS_ExtractFileDir(std::string_view AFileName);
AnsiString VFS_ExtractFilePath(std::string_view AFileName);
AnsiString VFS_ExtractFileDrive(std::string_view AFileName);
AnsiString VFS_ExtractFileOffset(std::string_view AFileName);
AnsiString VFS_ExtractFileExt(std::string_view AFileName);
AnsiString VFS_ExtractFileName(std::string_view AFileName);
AnsiString VFS_GetFullPathForFile(std::string_view AFileName);
AnsiString VFS_GetFullPathDisplay(std::string_view AFileName);
AnsiString VFS_PreviousFolder(std::string_view AFileName);
AnsiString VFS_ResolveShortCut(std::string_view AFileName);
AnsiString VFS_ExpandRelativePath(std::string_view ABasePath, std::string_view ARelativePath);
AnsiString VFS_ExtractRelativePath(std::string_view ABaseName, std::string_view ADestName);
AnsiString VFS_MakePath(std::string_view ADrive, std::string_view APath, std::string_view AFileName);
AnsiString VFS_ChangeFileName(std::string_view AFileName, std::string_view AName);
/// The three parts stay unchanged without the procedure.
void VFS_ProcessPath(std::string_view APath, AnsiString& ADrive, AnsiString& ADirPart,
                     AnsiString& AFilePart);

// Shortcuts.
void VFS_MakeShortCut(std::string_view FileName, std::string_view TargetName);
void VFS_UpdateShortCut(std::string_view FileName, std::string_view TargetName);
Boolean VFS_GetShortcutInfo(std::string_view FileName, AnsiString& TargetFSPath,
                            AnsiString& TargetOffset);

// Copying and moving: each answers the text the host writes back.
AnsiString VFS_CopyFile(std::string_view Source, std::string_view TargetFolder);
AnsiString VFS_CopyLink(std::string_view Source, std::string_view TargetFolder);
AnsiString VFS_MoveFile(std::string_view Source, std::string_view TargetFolder);
AnsiString VFS_ExportToFile(std::string_view Source, std::string_view TargetPath);
AnsiString VFS_ImportFile(std::string_view Source, std::string_view TargetFolder, Boolean AsLink,
                          Boolean AsText, Boolean ConfirmOverwrite);
AnsiString VFS_ExportToFileEx(std::string_view Source, std::string_view Target, Boolean& Cancelled,
                              Boolean& ConfirmOverwrite, Boolean MultipleDocs);
AnsiString VFS_CopyFileEx(std::string_view Source, std::string_view Target, Boolean& Cancelled,
                          Boolean& ConfirmOverwrite, Boolean MultipleDocs);
AnsiString VFS_CopyLinkEx(std::string_view Source, std::string_view Target, Boolean& Cancelled,
                          Boolean& ConfirmOverwrite, Boolean MultipleDocs);
AnsiString VFS_MoveFileEx(std::string_view Source, std::string_view Target, Boolean& Cancelled,
                          Boolean& ConfirmOverwrite, Boolean MultipleDocs);
AnsiString VFS_ImportFileEx(std::string_view Source, std::string_view TargetFolder,
                            Boolean& Cancelled, Boolean& ConfirmOverwrite, Boolean MultipleDocs,
                            Boolean ImportAsText, Boolean AsLink);

// Search: 0 when an entry was found, else the host's code; -1 without the procedure.
Integer VFS_FindFirst(std::string_view APath, Integer AAttr, TVFS_SearchRec& ARec);
Integer VFS_FindNext(TVFS_SearchRec& ARec);
void VFS_FindClose(TVFS_SearchRec& ARec);

// Attributes, in records of the host's layout.
void VFS_GetFileAttributes(std::string_view AFileName, void* AAttributes);
void VFS_GetFileAttributesNew(std::string_view AFileName, void* AAttributes);
void VFS_SetFileAttributes(std::string_view AFileName, const void* AAttributes);

/// A stream over one of the host's virtual-file streams. Without the host's procedures its
/// handle is 0 and Read, Write and Seek answer -1.
class TVFS_Stream : public TStream {
  QW_CLASS(TVFS_Stream, TStream)
public:
  /// AMode: the file-open mode (fmCreate, fmOpenRead, ...), passed to the host.
  TVFS_Stream(std::string_view AVFSFileName, Integer AMode);
  ~TVFS_Stream() override;

  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  /// The host seeks with 32-bit offsets; a larger one fails (-1).
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  void LoadFromFile(std::string_view FileName);
  void SaveToFile(std::string_view FileName);

  Cardinal Handle() const { return FHandle; }

private:
  Cardinal FHandle = 0;
};

}  // namespace qw
