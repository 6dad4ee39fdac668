/*
 * Gives the module plain functions over the host's file system. One macro list of exports produces
 * a table of procedure slots, which start-up fills from the client module and shut-down empties. A
 * wrapper hands its text arguments to its slot and takes text answers through buffers sized here.
 * Wrappers that test an empty slot do nothing or return a fixed value such as false, 0 or -1, so
 * callers need no check of their own. TVFS_Stream works through the same table with a host handle
 * per stream, so streams belong between start-up and shut-down.
 */
#include "rtl/VFSAPI.h"

#include "base/Paths.h"
#include "rtl/HostCall.h"
#include "rtl/HostExports.h"

namespace qw {
using namespace ClientProcs;
using namespace RT_ClientServerInterface;
using namespace RT_ThreadSync;

namespace {

using hostcall::TInOutBuffer;
using hostcall::TZ;

// The slots, the name table, the binding and the count all expand the same list, so an export
// added there reaches all four and they cannot drift apart.
struct TVfsApiSlots {
  QW_VFS_API_EXPORTS(QW_HOST_SLOT)
};

// Shared by every wrapper and stream below. Static storage starts zeroed, so calls made before
// binding find empty slots.
TVfsApiSlots Slots;

constexpr const char* ProcedureNames[] = {QW_VFS_API_EXPORTS(QW_HOST_NAME)};

/// The buffer size of most text answers, and of the drive-name, shortcut and path-part answers.
constexpr Integer TextSize = cHostTextBufferSize;
constexpr Integer PartSize = 1024;

// Passes the slot on untested, null included, so hostcall::Text decides what an unbound text
// procedure gives.
template <class P>
AnsiString Text1(P Proc, std::string_view A) {
  return hostcall::Text(Proc, TextSize, TZ(A));
}
template <class P>
AnsiString Text2(P Proc, std::string_view A, std::string_view B) {
  return hostcall::Text(Proc, TextSize, TZ(A), TZ(B));
}

template <class P>
Boolean Test1(P Proc, std::string_view A) {
  // An unbound procedure and a host that answers no both give false; callers cannot tell them
  // apart.
  return Proc && Proc(TZ(A));
}

}  // namespace

// The lookup is a parameter, so the slots can be filled from a source other than the host module.
void BindVfsApiProcedures(THostLookup Lookup) { QW_VFS_API_EXPORTS(QW_HOST_BIND) }

void SetAllVfsApiProcedures() {
  // Without a client module the slots stay as they are; nothing is cleared here.
  if (!GetClientModuleHandle()) return;
  BindVfsApiProcedures(&GetHostProcAddress);
}

// Assigning a fresh table empties all slots at once, so none can keep pointing into the host after
// shut-down.
void ClearVfsApiProcedures() { Slots = TVfsApiSlots(); }

std::span<const char* const> VfsApiProcedureNames() { return ProcedureNames; }

Integer VfsApiBoundCount() {
  Integer N = 0;
  // The expansion counts into the local N, so that name is part of what the macro needs.
  QW_VFS_API_EXPORTS(QW_HOST_COUNT)
  return N;
}

void Initialize_VFSAPI() { SetAllVfsApiProcedures(); }
void Finalize_VFSAPI() { ClearVfsApiProcedures(); }

// -- the module's own helpers ---------------------------------------------------------------------

AnsiString VFS_AddPathSeparator(std::string_view Path) {
  AnsiString Result(Path);
  // An empty path stays empty instead of turning into a root. "Top\Sub" becomes "Top\Sub\", and a
  // second call changes nothing.
  if (!Result.empty() && Result.back() != '\\') Result += '\\';
  return Result;
}

AnsiString VFS_ChangeFileExt(std::string_view AFileName, std::string_view AExtension) {
  // Uses the base library's path routine and no slot, so it works without the host.
  return ChangeFileExt(AFileName, AExtension);
}

TDateTime VFS_FileAge(std::string_view AFileName) {
  TVFS_SearchRec Rec;
  // VFS_FindFirst gives 0 for a match and -1 when unbound, so an age of 0 stands for not found as
  // well as for no host. The time is read before the search is closed.
  TDateTime Age = VFS_FindFirst(AFileName, 63, Rec) == 0 ? Rec.Time : 0;
  VFS_FindClose(Rec);
  return Age;
}

// -- virtual drives -------------------------------------------------------------------------------

Boolean VFS_MapVirtualDrive(std::string_view APath, std::string_view AProposedName,
                            AnsiString& ADriveName) {
  if (!Slots.VFSAPI_VFS_MapVirtualDrive) return false;
  // The buffer starts with the caller's drive name, as the host may read it as well as replace it.
  TInOutBuffer Name(ADriveName, TextSize);
  Boolean Mapped =
      Slots.VFSAPI_VFS_MapVirtualDrive(TZ(APath), TZ(AProposedName), Name.Data(), Name.Size());
  // The name is taken over even when the mapping failed; only an unbound procedure leaves
  // ADriveName untouched.
  ADriveName = Name.Result();
  return Mapped;
}

void VFS_UnMapVirtualDrive(std::string_view ADriveName) {
  if (Slots.VFSAPI_VFS_UnMapVirtualDrive) Slots.VFSAPI_VFS_UnMapVirtualDrive(TZ(ADriveName));
}

AnsiString VFS_RenameVirtualDrive(std::string_view AOldName, std::string_view ANewName) {
  return Text2(Slots.VFSAPI_VFS_RenameVirtualDrive, AOldName, ANewName);
}

Integer VFS_GetMappedDriveCount() {
  // With 0 as the fallback, a loop over the drive indexes does not run at all when the host is
  // absent.
  return Slots.VFSAPI_VFS_GetMappedDriveCount ? Slots.VFSAPI_VFS_GetMappedDriveCount() : 0;
}

AnsiString VFS_GetMappedDriveName(Integer Index) {
  return hostcall::Text(Slots.VFSAPI_VFS_GetMappedDriveName, PartSize, Index);
}

AnsiString VFS_GetExternalPathForDrive(std::string_view ADriveName) {
  return Text1(Slots.VFSAPI_VFS_GetExternalPathForDrive, ADriveName);
}

AnsiString VFS_GetExternalPathForFile(std::string_view AFileName) {
  return Text1(Slots.VFSAPI_VFS_GetExternalPathForFile, AFileName);
}

// -- file records ---------------------------------------------------------------------------------

void VFS_AssignTextFile(void* F, std::string_view AFileName) {
  if (Slots.VFSAPI_VFSAssign) Slots.VFSAPI_VFSAssign(F, TZ(AFileName));
}

Boolean VFS_AssignFile(void* F, std::string_view AFileName) {
  if (!Slots.VFSAPI_VFSAssignFile) return false;
  Slots.VFSAPI_VFSAssignFile(F, TZ(AFileName));
  // True says that the procedure was there and was called. It says nothing about whether the file
  // exists or can be opened.
  return true;
}

void VFS_Reset(void* F) {
  if (Slots.VFSAPI_VFS_Reset) Slots.VFSAPI_VFS_Reset(F);
}

void VFS_Rewrite(void* F, std::string_view AEditorName) {
  if (Slots.VFSAPI_VFS_Rewrite) Slots.VFSAPI_VFS_Rewrite(F, TZ(AEditorName));
}

void VFS_CloseFile(void* F) {
  if (Slots.VFSAPI_VFSCloseFile) Slots.VFSAPI_VFSCloseFile(F);
}

void VFS_Truncate(void* F) {
  if (Slots.VFSAPI_VFS_Truncate) Slots.VFSAPI_VFS_Truncate(F);
}

void VFS_BlockRead(void* F, void* Buf, Integer Count, Integer& AmtTransferred) {
  // Cleared first, so that an unbound procedure reports nothing transferred instead of leaving the
  // caller's old value.
  AmtTransferred = 0;
  if (Slots.VFSAPI_VFSBlockRead) Slots.VFSAPI_VFSBlockRead(F, Buf, Count, &AmtTransferred);
}

void VFS_BlockWrite(void* F, const void* Buf, Integer Count, Integer& AmtTransferred) {
  // As in VFS_BlockRead, a count below the one asked for is the sign that the data was not all
  // written.
  AmtTransferred = 0;
  if (Slots.VFSAPI_VFSBlockWrite) Slots.VFSAPI_VFSBlockWrite(F, Buf, Count, &AmtTransferred);
}

Integer VFS_FilePos(void* F) { return Slots.VFSAPI_VFS_FilePos ? Slots.VFSAPI_VFS_FilePos(F) : 0; }
// The fallback is -1 and not 0, which keeps an absent procedure apart from an empty file.
Integer VFS_FileSize(void* F) { return Slots.VFSAPI_VFS_FileSize ? Slots.VFSAPI_VFS_FileSize(F) : -1; }
// Unbound means false here, so a read loop must also stop when VFS_BlockRead transfers nothing.
Boolean VFS_Eof(void* F) { return Slots.VFSAPI_VFS_EOF && Slots.VFSAPI_VFS_EOF(F); }
// An unbound procedure reports 0 too, so 0 alone does not prove that an operation took place.
Integer VFS_IOResult() { return Slots.VFSAPI_VFS_IOResult ? Slots.VFSAPI_VFS_IOResult() : 0; }

// -- files and folders ----------------------------------------------------------------------------

Boolean VFS_CreateDir(std::string_view ADir) { return Test1(Slots.VFSAPI_VFS_CreateDir, ADir); }

Boolean VFS_DeleteDir(std::string_view ADir, Boolean AFlag) {
  return Slots.VFSAPI_VFS_DeleteDir && Slots.VFSAPI_VFS_DeleteDir(TZ(ADir), AFlag);
}

Boolean VFS_DeleteFile(std::string_view AFileName, Boolean AFlag) {
  // AFlag goes to the host as given; nothing on this side depends on it.
  return Slots.VFSAPI_VFS_DeleteFile && Slots.VFSAPI_VFS_DeleteFile(TZ(AFileName), AFlag);
}

Boolean VFS_RenameFile(std::string_view AnOldName, std::string_view ANewName) {
  return Slots.VFSAPI_VFS_RenameFile && Slots.VFSAPI_VFS_RenameFile(TZ(AnOldName), TZ(ANewName));
}

Boolean VFS_DirectoryExists(std::string_view AName) {
  return Test1(Slots.VFSAPI_VFS_DirectoryExists, AName);
}
Boolean VFS_IsValidPath(std::string_view AName) { return Test1(Slots.VFSAPI_VFS_IsValidPath, AName); }
Boolean VFS_FileExists(std::string_view AName) { return Test1(Slots.VFSAPI_VFS_FileExists, AName); }
Boolean VFS_IsVFSFileName(std::string_view AName) {
  return Test1(Slots.VFSAPI_VFS_IsVFSFileName, AName);
}
Boolean VFS_IsNullAddress(std::string_view AName) {
  return Test1(Slots.VFSAPI_VFS_IsNullAddress, AName);
}
Boolean VFS_CreateStorageDevice(std::string_view AName) {
  return Test1(Slots.VFSAPI_VFS_CreateStorageDevice, AName);
}

Integer VFS_FileSizeByName(std::string_view AFileName) {
  // As with VFS_FileSize, -1 means that no size could be asked for, while 0 can be a real size.
  return Slots.VFSAPI_VFS_FileSizeByName ? Slots.VFSAPI_VFS_FileSizeByName(TZ(AFileName)) : -1;
}

void VFS_CreateFile(std::string_view A, std::string_view B, std::string_view C) {
  if (Slots.VFSAPI_VFSCreateFile) Slots.VFSAPI_VFSCreateFile(TZ(A), TZ(B), TZ(C));
}

void CopyFileToVFSFile(std::string_view A, std::string_view B, std::string_view C) {
  if (Slots.VFSAPI_CopyFileToVFSFile) Slots.VFSAPI_CopyFileToVFSFile(TZ(A), TZ(B), TZ(C));
}

void CopyVFSFileToFile(std::string_view VFSFileName, std::string_view FileName) {
  if (Slots.VFSAPI_CopyVFSFileToFile) Slots.VFSAPI_CopyVFSFileToFile(TZ(VFSFileName), TZ(FileName));
}

void VFS_RestoreFromRecycleBin(std::string_view AFileName) {
  if (Slots.VFSAPI_VFS_RestoreFromRecycleBin) Slots.VFSAPI_VFS_RestoreFromRecycleBin(TZ(AFileName));
}

void VFS_SetFileEditorName(std::string_view AFileName, std::string_view AFileEditorName) {
  if (Slots.VFSAPI_VFS_SetFileEditorName)
    Slots.VFSAPI_VFS_SetFileEditorName(TZ(AFileName), TZ(AFileEditorName));
}

AnsiString VFS_GetFileEditorName(std::string_view AFileName) {
  return Text1(Slots.VFSAPI_VFS_GetFileEditorName, AFileName);
}

// -- paths ----------------------------------------------------------------------------------------

#define QW_VFS_PATH_TEXT(Name) \
  AnsiString Name(std::string_view AFileName) { return Text1(Slots.VFSAPI_##Name, AFileName); }
// Each name is pasted behind VFSAPI_ to find its slot, so VFS_ExtractFileDir calls
// VFSAPI_VFS_ExtractFileDir. A wrapper's name must therefore match its export exactly.
QW_VFS_PATH_TEXT(VFS_ExtractFileDir)
QW_VFS_PATH_TEXT(VFS_ExtractFilePath)
QW_VFS_PATH_TEXT(VFS_ExtractFileDrive)
QW_VFS_PATH_TEXT(VFS_ExtractFileOffset)
QW_VFS_PATH_TEXT(VFS_ExtractFileExt)
QW_VFS_PATH_TEXT(VFS_ExtractFileName)
QW_VFS_PATH_TEXT(VFS_GetFullPathForFile)
QW_VFS_PATH_TEXT(VFS_GetFullPathDisplay)
QW_VFS_PATH_TEXT(VFS_PreviousFolder)
QW_VFS_PATH_TEXT(VFS_ResolveShortCut)
#undef QW_VFS_PATH_TEXT

AnsiString VFS_ExpandRelativePath(std::string_view ABasePath, std::string_view ARelativePath) {
  return Text2(Slots.VFSAPI_VFS_ExpandRelativePath, ABasePath, ARelativePath);
}

AnsiString VFS_ExtractRelativePath(std::string_view ABaseName, std::string_view ADestName) {
  return Text2(Slots.VFSAPI_VFS_ExtractRelativePath, ABaseName, ADestName);
}

AnsiString VFS_MakePath(std::string_view ADrive, std::string_view APath, std::string_view AFileName) {
  return hostcall::Text(Slots.VFSAPI_VFS_MakePath, TextSize, TZ(ADrive), TZ(APath), TZ(AFileName));
}

AnsiString VFS_ChangeFileName(std::string_view AFileName, std::string_view AName) {
  // Room for both names: the answer is at most as long as the two together.
  Integer Size = Integer(AFileName.size() + AName.size() + 1);
  // The extra place is for the terminating null: names of 7 and 3 characters give a size of 11.
  return hostcall::Text(Slots.VFSAPI_VFS_ChangeFileName, Size, TZ(AFileName), TZ(AName));
}

void VFS_ProcessPath(std::string_view APath, AnsiString& ADrive, AnsiString& ADirPart,
                     AnsiString& AFilePart) {
  // Leaves the three results untouched when unbound, so callers should set them beforehand.
  if (!Slots.VFSAPI_VFS_ProcessPath) return;
  TInOutBuffer Drive({}, PartSize), Dir({}, PartSize), File({}, PartSize);
  // The host gets one size for all three buffers, so they must be equally large; shrinking one
  // alone would let the host write past its end.
  Slots.VFSAPI_VFS_ProcessPath(TZ(APath), Drive.Data(), Dir.Data(), File.Data(), PartSize);
  ADrive = Drive.Result();
  ADirPart = Dir.Result();
  AFilePart = File.Result();
}

// -- shortcuts ------------------------------------------------------------------------------------

void VFS_MakeShortCut(std::string_view FileName, std::string_view TargetName) {
  if (Slots.VFSAPI_VFS_MakeShortCut) Slots.VFSAPI_VFS_MakeShortCut(TZ(FileName), TZ(TargetName));
}

void VFS_UpdateShortCut(std::string_view FileName, std::string_view TargetName) {
  if (Slots.VFSAPI_VFS_UpdateShortCut) Slots.VFSAPI_VFS_UpdateShortCut(TZ(FileName), TZ(TargetName));
}

Boolean VFS_GetShortcutInfo(std::string_view FileName, AnsiString& TargetFSPath,
                            AnsiString& TargetOffset) {
  if (!Slots.VFSAPI_VFS_GetShortcutInfo) return false;
  TInOutBuffer Path({}, PartSize), Offset({}, PartSize);
  Boolean Found =
      Slots.VFSAPI_VFS_GetShortcutInfo(TZ(FileName), Path.Data(), Offset.Data(), PartSize);
  // Both texts are replaced whatever Found says, so the returned flag must be checked before they
  // are used.
  TargetFSPath = Path.Result();
  TargetOffset = Offset.Result();
  return Found;
}

// -- copying and moving ---------------------------------------------------------------------------

AnsiString VFS_CopyFile(std::string_view Source, std::string_view TargetFolder) {
  // Copying, linking, moving and exporting answer with a text and have no separate success flag.
  return Text2(Slots.VFSAPI_VFS_CopyFile, Source, TargetFolder);
}
AnsiString VFS_CopyLink(std::string_view Source, std::string_view TargetFolder) {
  return Text2(Slots.VFSAPI_VFS_CopyLink, Source, TargetFolder);
}
AnsiString VFS_MoveFile(std::string_view Source, std::string_view TargetFolder) {
  return Text2(Slots.VFSAPI_VFS_MoveFile, Source, TargetFolder);
}
AnsiString VFS_ExportToFile(std::string_view Source, std::string_view TargetPath) {
  return Text2(Slots.VFSAPI_VFS_ExportToFile, Source, TargetPath);
}

AnsiString VFS_ImportFile(std::string_view Source, std::string_view TargetFolder, Boolean AsLink,
                          Boolean AsText, Boolean ConfirmOverwrite) {
  // The procedure takes the flags in the order AsLink, ConfirmOverwrite, AsText.
  return hostcall::Text(Slots.VFSAPI_VFS_ImportFile, TextSize, TZ(Source), TZ(TargetFolder), AsLink,
                        ConfirmOverwrite, AsText);
}

// Cancelled and ConfirmOverwrite go by address, so the host can change them and the caller can
// carry them from one document to the next. MultipleDocs goes by value.
#define QW_VFS_COPY_EX(Name)                                                                    \
  AnsiString Name(std::string_view Source, std::string_view Target, Boolean& Cancelled,         \
                  Boolean& ConfirmOverwrite, Boolean MultipleDocs) {                            \
    return hostcall::Text(Slots.VFSAPI_##Name, TextSize, TZ(Source), TZ(Target), &Cancelled,    \
                          &ConfirmOverwrite, MultipleDocs);                                     \
  }
QW_VFS_COPY_EX(VFS_ExportToFileEx)
QW_VFS_COPY_EX(VFS_CopyFileEx)
QW_VFS_COPY_EX(VFS_CopyLinkEx)
QW_VFS_COPY_EX(VFS_MoveFileEx)
#undef QW_VFS_COPY_EX

AnsiString VFS_ImportFileEx(std::string_view Source, std::string_view TargetFolder,
                            Boolean& Cancelled, Boolean& ConfirmOverwrite, Boolean MultipleDocs,
                            Boolean ImportAsText, Boolean AsLink) {
  // Here the text flag comes before the link flag and both stand last, unlike in VFS_ImportFile.
  // All are Booleans, so the compiler would not notice a swap.
  return hostcall::Text(Slots.VFSAPI_VFS_ImportFileEx, TextSize, TZ(Source), TZ(TargetFolder),
                        &Cancelled, &ConfirmOverwrite, MultipleDocs, ImportAsText, AsLink);
}

// -- search and attributes ------------------------------------------------------------------------

Integer VFS_FindFirst(std::string_view APath, Integer AAttr, TVFS_SearchRec& ARec) {
  // Starts a search whose state lives in ARec: the same record goes to VFS_FindNext and finally to
  // VFS_FindClose. The fallback -1 is not 0, so a loop that runs while the result is 0 ends at
  // once.
  return Slots.VFSAPI_VFS_FindFirst ? Slots.VFSAPI_VFS_FindFirst(TZ(APath), AAttr, &ARec) : -1;
}

Integer VFS_FindNext(TVFS_SearchRec& ARec) {
  return Slots.VFSAPI_VFS_FindNext ? Slots.VFSAPI_VFS_FindNext(&ARec) : -1;
}

void VFS_FindClose(TVFS_SearchRec& ARec) {
  if (Slots.VFSAPI_VFS_FindClose) Slots.VFSAPI_VFS_FindClose(&ARec);
}

void VFS_GetFileAttributes(std::string_view AFileName, void* AAttributes) {
  // AAttributes is untyped and its layout is agreed with the host alone. When unbound it is not
  // written, so the caller should fill it with defaults first.
  if (Slots.VFSAPI_VFS_GetFileAttributesByName)
    Slots.VFSAPI_VFS_GetFileAttributesByName(TZ(AFileName), AAttributes);
}

void VFS_GetFileAttributesNew(std::string_view AFileName, void* AAttributes) {
  // Uses an export of its own, so a buffer meant for VFS_GetFileAttributes must not be assumed to
  // fit here.
  if (Slots.VFSAPI_VFS_GetFileAttributesByNameNew)
    Slots.VFSAPI_VFS_GetFileAttributesByNameNew(TZ(AFileName), AAttributes);
}

void VFS_SetFileAttributes(std::string_view AFileName, const void* AAttributes) {
  if (Slots.VFSAPI_VFS_SetFileAttributesByName)
    Slots.VFSAPI_VFS_SetFileAttributesByName(TZ(AFileName), AAttributes);
}

// -- TVFS_Stream ----------------------------------------------------------------------------------

QW_CLASS_IMPL(TVFS_Stream, "VFSAPI")

TVFS_Stream::TVFS_Stream(std::string_view AVFSFileName, Integer AMode) {
  // The handle obtained here is what every method below passes back to the host. An unbound
  // procedure raises no error; the stream is made, but without a host stream behind it.
  if (Slots.VFSAPI_VFS_StreamCreate) FHandle = Slots.VFSAPI_VFS_StreamCreate(TZ(AVFSFileName), AMode);
}

TVFS_Stream::~TVFS_Stream() {
  // The host can release its stream only while the slot is bound, so streams must be destroyed
  // before Finalize_VFSAPI runs.
  if (Slots.VFSAPI_VFS_StreamDestroy) Slots.VFSAPI_VFS_StreamDestroy(FHandle);
}

Integer TVFS_Stream::Read(void* Buffer, Integer Count) {
  // Returns -1 when unbound, which differs from 0 bytes read.
  return Slots.VFSAPI_VFS_StreamRead ? Slots.VFSAPI_VFS_StreamRead(FHandle, Buffer, Count) : -1;
}

Integer TVFS_Stream::Write(const void* Buffer, Integer Count) {
  return Slots.VFSAPI_VFS_StreamWrite ? Slots.VFSAPI_VFS_StreamWrite(FHandle, Buffer, Count) : -1;
}

Int64 TVFS_Stream::Seek(Int64 Offset, TSeekOrigin Origin) {
  // The host takes a 32-bit offset. An offset of 3000000000 exceeds MaxInt (2147483647) and gives
  // -1 instead of being cut to a wrong position. The lower limit is written as -MaxInt - 1 because
  // that value has no positive counterpart in 32 bits.
  if (!Slots.VFSAPI_VFS_StreamSeek || Offset < -MaxInt - 1 || Offset > MaxInt) return -1;
  return Slots.VFSAPI_VFS_StreamSeek(FHandle, Integer(Offset), Word(Origin));
}

void TVFS_Stream::SetSize(Int64 NewSize) {
  // A negative size or one above MaxInt is ignored without an error, so a caller that must be sure
  // has to check the size afterwards.
  if (Slots.VFSAPI_VFS_StreamSetSize && NewSize >= 0 && NewSize <= MaxInt)
    Slots.VFSAPI_VFS_StreamSetSize(FHandle, Integer(NewSize));
}

void TVFS_Stream::LoadFromFile(std::string_view FileName) {
  if (Slots.VFSAPI_VFS_StreamLoadFromFile) Slots.VFSAPI_VFS_StreamLoadFromFile(FHandle, TZ(FileName));
}

void TVFS_Stream::SaveToFile(std::string_view FileName) {
  if (Slots.VFSAPI_VFS_StreamSaveToFile) Slots.VFSAPI_VFS_StreamSaveToFile(FHandle, TZ(FileName));
}

}  // namespace qw
