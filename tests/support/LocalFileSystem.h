// The host's virtual file system over the local disk, for tests that play the host in their own
// process: streams over files, whether a file exists and a file's extension.
#pragma once

#include <cstdio>
#include <map>
#include <string_view>

#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "server/ServerImplementation.h"
#include "host-contract/VFSAPI.h"

namespace qw::test {

namespace local_vfs {

// Maps the handles given out to their open files; an entry stays until StreamDestroy closes the
// file and erases it.
inline std::map<Cardinal, std::FILE*>& Files() {
  static std::map<Cardinal, std::FILE*> F;
  return F;
}
inline std::FILE* FileOf(Cardinal H) {
  auto It = Files().find(H);
  return It == Files().end() ? nullptr : It->second;
}
inline Cardinal StreamCreate(const AnsiChar* Name, Integer Mode) {
  // Creation is tested first and against the whole fmCreate pattern. Otherwise the low two bits
  // decide: read-only opens "rb", anything else "r+b", which fails if the file does not exist.
  std::FILE* F = std::fopen(Name, (Mode & fmCreate) == fmCreate ? "w+b" : (Mode & 3) == fmOpenRead ? "rb" : "r+b");
  if (!F) return 0;
  // Numbering starts at 1 because 0 reports a failed open.
  static Cardinal Next = 1;
  Files()[Next] = F;
  return Next++;
}
inline void StreamDestroy(Cardinal H) {
  if (std::FILE* F = FileOf(H)) std::fclose(F);
  Files().erase(H);
}
inline Integer StreamRead(Cardinal H, void* Buffer, Integer Count) {
  std::FILE* F = FileOf(H);
  // An unknown handle gives -1, while a count of zero or less gives 0, as does the end of the
  // file.
  return F && Count > 0 ? Integer(std::fread(Buffer, 1, size_t(Count), F)) : F ? 0 : -1;
}
// C stdio needs a reposition between reading and writing one update stream; StreamSeek provides
// it.
inline Integer StreamWrite(Cardinal H, const void* Buffer, Integer Count) {
  std::FILE* F = FileOf(H);
  return F && Count > 0 ? Integer(std::fwrite(Buffer, 1, size_t(Count), F)) : F ? 0 : -1;
}
inline Integer StreamSeek(Cardinal H, Integer Offset, Word Origin) {
  std::FILE* F = FileOf(H);
  if (!F || Origin > 2 || std::fseek(F, Offset, Origin == 0 ? SEEK_SET : Origin == 1 ? SEEK_CUR : SEEK_END)) return -1;
  // Answers the new position, so an offset of 0 from origin 1 asks where the stream stands.
  return Integer(std::ftell(F));
}
inline Boolean Exists(const AnsiChar* Name) { return FileExists(Name); }
inline void ExtractExt(const AnsiChar* Name, AnsiChar* Buffer, Integer Size) {
  TCommandBuffer(Buffer, Size).Assign(ExtractFileExt(Name));
}

inline void* Lookup(const char* Name) {
  // The casts erase the signatures, so each function must keep the one its caller expects.
  static const std::map<std::string_view, void*> Procs = {
      {"VFSAPI_VFS_StreamCreate", reinterpret_cast<void*>(&StreamCreate)},
      {"VFSAPI_VFS_StreamDestroy", reinterpret_cast<void*>(&StreamDestroy)},
      {"VFSAPI_VFS_StreamRead", reinterpret_cast<void*>(&StreamRead)},
      {"VFSAPI_VFS_StreamWrite", reinterpret_cast<void*>(&StreamWrite)},
      {"VFSAPI_VFS_StreamSeek", reinterpret_cast<void*>(&StreamSeek)},
      {"VFSAPI_VFS_FileExists", reinterpret_cast<void*>(&Exists)},
      {"VFSAPI_VFS_ExtractFileExt", reinterpret_cast<void*>(&ExtractExt)},
  };
  auto It = Procs.find(Name);
  return It == Procs.end() ? nullptr : It->second;
}

}  // namespace local_vfs

/// Binds the file system for the scope.
class TLocalFileSystem {
public:
  TLocalFileSystem() { VFSAPI::BindVfsApiProcedures(&local_vfs::Lookup); }
  // Unbinds instead of restoring an earlier binding, so these scopes must not nest.
  ~TLocalFileSystem() { VFSAPI::BindVfsApiProcedures(nullptr); }
  TLocalFileSystem(const TLocalFileSystem&) = delete;
  TLocalFileSystem& operator=(const TLocalFileSystem&) = delete;
};

}  // namespace qw::test
