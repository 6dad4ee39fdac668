// The host's virtual file system (VFSAPI_... procedures), reached through wrappers that do nothing
// and answer a fixed default when the host lacks the procedure; a stream over the host's
// virtual-file streams; and path helpers of the module's own. VFSAPI.qwidl declares the
// procedures; the slots, their binding by name (BindVfsApiProcedures, ClearVfsApiProcedures,
// VfsApiProcedureNames, VfsApiBoundCount) and most wrappers are generated into qw::VFSAPI
// (VFSAPI.idl.h). Text results come back as owned strings through buffers whose size the host is
// told, so a longer answer is cut.
#pragma once

#include "base/Com.h"
#include "base/Streams.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/VFSAPI.idl.h"

namespace qw {

/// Binds the 79 procedures from the host program; none when there is no host program module.
void SetAllVfsApiProcedures();

// The module's own helpers (no host call).

/// The path with "\" appended unless it is empty or already ends with "\".
AnsiString VFS_AddPathSeparator(std::string_view Path);
AnsiString VFS_ChangeFileExt(std::string_view AFileName, std::string_view AExtension);
/// The modification time of a virtual file, 0 when the host does not find it.
TDateTime VFS_FileAge(std::string_view AFileName);

// The wrappers that the declaration cannot make: their procedures are marked manual in
// VFSAPI.qwidl. The others are generated into qw::VFSAPI (VFSAPI.idl.h).

/// Binds F to the virtual file; true when the host has the procedure.
Boolean VFS_AssignFile(void* F, std::string_view AFileName);
/// The text the host writes back. The host takes the flags in the order AsLink,
/// ConfirmOverwrite, AsText.
AnsiString VFS_ImportFile(std::string_view Source, std::string_view TargetFolder, Boolean AsLink, Boolean AsText,
                          Boolean ConfirmOverwrite);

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
