/*
 * Binds the host's file-system procedures into a table of slots and builds on it the few wrappers
 * that need hand-written code, the file-age helper and the stream class. Calls made before
 * Initialize_VFSAPI or after Finalize_VFSAPI find empty slots and take the default answer. The
 * stream keeps only the host's handle, from construction to destruction.
 */
#include "host-contract/VFSAPI.h"

#include "base/Paths.h"
#include "host-contract/Startup.h"

namespace qw {

using namespace ClientProcs;
using namespace VFSAPI;

void SetAllVfsApiProcedures() {
  if (!GetClientModuleHandle()) return;
  BindVfsApiProcedures(&GetHostProcAddress);
}

void Initialize_VFSAPI() { SetAllVfsApiProcedures(); }
void Finalize_VFSAPI() { ClearVfsApiProcedures(); }

// -- the module's own helpers ---------------------------------------------------------------------

AnsiString VFS_AddPathSeparator(std::string_view Path) {
  AnsiString Result(Path);
  if (!Result.empty() && Result.back() != '\\') Result += '\\';
  return Result;
}

AnsiString VFS_ChangeFileExt(std::string_view AFileName, std::string_view AExtension) {
  return ChangeFileExt(AFileName, AExtension);
}

TDateTime VFS_FileAge(std::string_view AFileName) {
  TVFS_SearchRec Rec;
  // Rec.Time counts only when the search answers 0. It is copied before VFS_FindClose, which runs
  // after a failed search too.
  TDateTime Age = VFS_FindFirst(AFileName, 63, Rec) == 0 ? Rec.Time : 0;
  VFS_FindClose(Rec);
  return Age;
}

// -- the wrappers that are written by hand --------------------------------------------------------

Boolean VFS_AssignFile(void* F, std::string_view AFileName) {
  auto* Proc = VfsApiSlots.VFSAPI_VFSAssignFile;
  if (!Proc) return false;
  Proc(F, idl::TTextArg(AFileName));
  return true;
}

AnsiString VFS_ImportFile(std::string_view Source, std::string_view TargetFolder, Boolean AsLink, Boolean AsText,
                          Boolean ConfirmOverwrite) {
  auto* Proc = VfsApiSlots.VFSAPI_VFS_ImportFile;
  if (!Proc) return {};
  idl::TTextBuffer Answer({}, cHostTextBufferSize);
  Proc(idl::TTextArg(Source), idl::TTextArg(TargetFolder), AsLink, ConfirmOverwrite, AsText, Answer.Data(),
       Answer.Size());
  return Answer.Text();
}

// -- TVFS_Stream ----------------------------------------------------------------------------------

QW_CLASS_IMPL(TVFS_Stream, "VFSAPI")

TVFS_Stream::TVFS_Stream(std::string_view AVFSFileName, Integer AMode)
    : FHandle(VFS_StreamCreate(AVFSFileName, AMode)) {}

TVFS_Stream::~TVFS_Stream() { VFS_StreamDestroy(FHandle); }

Integer TVFS_Stream::Read(void* Buffer, Integer Count) { return VFS_StreamRead(FHandle, Buffer, Count); }

Integer TVFS_Stream::Write(const void* Buffer, Integer Count) { return VFS_StreamWrite(FHandle, Buffer, Count); }

Int64 TVFS_Stream::Seek(Int64 Offset, TSeekOrigin Origin) {
  // The host takes the offset as an Integer. Without this test the cast would wrap: 2147483648
  // would become a large negative offset instead of answering -1.
  if (Offset < -MaxInt - 1 || Offset > MaxInt) return -1;
  return VFS_StreamSeek(FHandle, Integer(Offset), Word(Origin));
}

void TVFS_Stream::SetSize(Int64 NewSize) {
  // A size that is negative or above MaxInt never reaches the host, so the stream keeps the length
  // it had.
  if (NewSize >= 0 && NewSize <= MaxInt) VFS_StreamSetSize(FHandle, Integer(NewSize));
}

void TVFS_Stream::LoadFromFile(std::string_view FileName) { VFS_StreamLoadFromFile(FHandle, FileName); }

void TVFS_Stream::SaveToFile(std::string_view FileName) { VFS_StreamSaveToFile(FHandle, FileName); }

}  // namespace qw
