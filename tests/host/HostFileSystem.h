// The host's virtual file system over the local disk with folders as well, as the host program
// exports it: the output framework asks whether its target folder exists.
#pragma once

#include <string_view>

#include "support/LocalFileSystem.h"

namespace qwhost::fixtures {

inline qw::Boolean FolderExists(const qw::AnsiChar* Name) { return qw::DirectoryExists(Name); }
inline qw::Boolean MakeFolder(const qw::AnsiChar* Name) { return qw::CreateDir(Name); }

inline void* HostFileSystem(const char* Name) {
  const std::string_view N(Name);
  if (N == "VFSAPI_VFS_DirectoryExists") return reinterpret_cast<void*>(&FolderExists);
  if (N == "VFSAPI_VFS_CreateDir") return reinterpret_cast<void*>(&MakeFolder);
  return qw::test::local_vfs::Lookup(Name);
}

}  // namespace qwhost::fixtures
