// The zip library the zip wrapper drives: archives behind flat entry points that take the handle of
// a library zip object first, texts as zero-terminated 8-bit strings, booleans as -1 or 0, and
// answer integer result codes (0 success). It is a module of its own, registered in process under
// ZipLibraryFileName, so the wrapper loads it and binds its entry points by name.
#pragma once

#include <cstddef>

#include "base/Types.h"

namespace qw {

inline constexpr const char* ZipLibraryFileName = "qwzip.so";

/// Result codes.
inline constexpr Integer xerSuccess = 0;
inline constexpr Integer xerAborted = 10;
inline constexpr Integer xerNothingToDo = 500;
inline constexpr Integer xerCannotOpenArchive = 501;
inline constexpr Integer xerCannotReadArchive = 502;
inline constexpr Integer xerCannotWriteArchive = 503;
inline constexpr Integer xerCannotReadFile = 504;
inline constexpr Integer xerCannotWriteFile = 505;
inline constexpr Integer xerWrongPassword = 506;
inline constexpr Integer xerUnsafePath = 507;
inline constexpr Integer xerCannotCreateFolder = 508;
inline constexpr Integer xerInvalidHandle = 509;
inline constexpr Integer xerSizeLimit = 510;
/// The wrapper's own code for an entry point the library does not offer.
inline constexpr Integer xerMissingEntryPoint = 1000;

/// Callback kinds and their records.
inline constexpr Integer xckListingZipContents = 1;
inline constexpr Integer xckGlobalStatus = 10;
inline constexpr Integer xckProcessCompleted = 12;

/// One listed entry; its name begins at byte 8.
struct TListingRec {
  Integer Size;
  Integer CompressedSize;
  AnsiChar FileName[1024];
  Integer Encrypted;
};
static_assert(offsetof(TListingRec, FileName) == 8);

/// Progress of a zip or unzip run.
struct TGlobalStatusRec {
  Integer FilesTotal;
  Integer FilesProcessed;
  Int64 BytesTotal;
  Int64 BytesProcessed;
  Integer PercentComplete;
};

/// The end of a zip or unzip run.
struct TProcessCompletedRec {
  Integer FilesTotal;
  Integer FilesProcessed;
  Integer FilesSkipped;
  Int64 BytesProcessed;
  Integer ResultCode;
};

using TXzHandle = void*;
using TXzCallback = void (*)(Integer Kind, void* Record);

/// Where the bound on what one extraction writes is set: the value cZipExtractLimitValue
/// (megabytes) of the user's settings key cZipSettingsKey.
inline constexpr const char* cZipSettingsKey = "\\Software\\Quillwork\\Zip";
inline constexpr const char* cZipExtractLimitValue = "MaxExtractedMB";
inline constexpr Integer cZipDefaultExtractLimitMB = 4096;
/// The most bytes one extraction may write, all entries together (4 GiB unless set): checked
/// against the sizes the archive states before anything is written, and while writing.
Int64 ZipExtractLimit();

/// Registers the library under ZipLibraryFileName (once); UnregisterZipLibrary takes it away.
void RegisterZipLibrary();
void UnregisterZipLibrary();

}  // namespace qw
