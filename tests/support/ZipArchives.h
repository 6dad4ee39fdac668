// Zip archives written directly with libzip, for the tests of the zip wrapper: entries with the
// names given (as raw bytes, so that odd names stay as they are), optionally encrypted.
#pragma once

#include <zip.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qw::test {

struct TZipEntry {
  const char* Name;
  std::string Data = "payload";
  zip_uint16_t Encryption = ZIP_EM_NONE;
  const char* Password = nullptr;
};

/// Writes (or replaces) the archive at Path with Entries; answers Path.
inline std::string WriteZipArchive(const std::string& Path, const std::vector<TZipEntry>& Entries) {
  int Error = 0;
  zip_t* Z = zip_open(Path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  if (!Z) return Path;
  for (const TZipEntry& E : Entries) {
    const zip_int64_t I =
        zip_file_add(Z, E.Name, zip_source_buffer(Z, E.Data.data(), E.Data.size(), 0), ZIP_FL_ENC_RAW);
    if (I >= 0 && E.Encryption != ZIP_EM_NONE) zip_file_set_encryption(Z, zip_uint64_t(I), E.Encryption, E.Password);
  }
  zip_close(Z);
  return Path;
}

/// The same with entries of the given names, each holding "payload".
inline std::string WriteZipArchive(const std::string& Path, std::initializer_list<const char*> Names) {
  std::vector<TZipEntry> Entries;
  for (const char* Name : Names) Entries.push_back({Name});
  return WriteZipArchive(Path, Entries);
}

}  // namespace qw::test
