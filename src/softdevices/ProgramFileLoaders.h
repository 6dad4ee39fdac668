// The program files that go into the flash memories of soft devices: Intel hex, ELF executables
// (32-bit, either byte order) and raw binary files. Each byte of a file's contents becomes one
// 32-bit word (the byte in the low 8 bits), either in a word buffer of the caller's, indexed by
// byte address, or in chunks handed to a callback with their start addresses. Loaders write only
// inside the buffer they are given, whatever addresses and sizes a file claims.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "base/Types.h"

namespace qw {

using TDynamicLongWordArray = std::vector<Cardinal>;
/// Receives a chunk: its words, their number and the byte address of the first.
using TLoadFileCallBack = std::function<void(const Cardinal* Words, Int64 Count, Int64 Address)>;
using TWordBuffer = std::span<Cardinal>;

/// ".hex" (ignoring case) loads as Intel hex, a file with the ELF signature as ELF, any other as
/// raw binary. SizeOnly (hex files) finds the image size without writing.
bool LoadProgramFile(const AnsiString& FileName, TWordBuffer Buffer, Int64& Size, bool SizeOnly, Integer& ErrorCount);
bool LoadProgramFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack);
/// The file begins with 7Fh "ELF".
bool IsElfFile(const AnsiString& FileName);

/// Data records (type 0) after extended linear addresses (type 4), up to the end-of-file record
/// (type 1); other types are skipped. Bad lines and data outside the buffer count as errors; the
/// good records are stored all the same. The buffer's first 65,536 words are cleared first.
bool LoadHexFile(const AnsiString& FileName, TWordBuffer Buffer, Int64& Size, bool SizeOnly, Integer& ErrorCount);
/// One chunk per run of data records between extended addresses.
bool LoadHexFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack);
/// The allocated ".text" section into the buffer at its address.
bool LoadElfFile(const AnsiString& FileName, TWordBuffer Buffer, Integer& ErrorCount, Int64& Size);
/// Each allocated section whose name begins ".text" or ".rodata", in address order.
bool LoadElfFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack);
/// The file's bytes from word 0; a file longer than the buffer is an error.
bool LoadBinFile(const AnsiString& FileName, TWordBuffer Buffer, Int64& Size, Integer& ErrorCount);
bool LoadBinFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack);

/// The longest run of bytes a collected image may span.
inline constexpr Int64 cMaxCollectedImage = Int64(1) << 24;

/// Collects the chunks of a loader into one image: each chunk at its address relative to the
/// lowest chunk, the gaps between them zero (as between the records of one hex segment), so ranges
/// apart in the file stay apart.
class TLoadFileCallBackHelper {
public:
  using TLoader = bool (*)(const AnsiString& FileName, const TLoadFileCallBack& CallBack);
  explicit TLoadFileCallBackHelper(TLoader Loader) : FLoader(Loader) {}
  /// False when the loader failed or the chunks span more than cMaxCollectedImage bytes; a file
  /// without data gives an empty image.
  bool Load(const AnsiString& FileName);
  const TDynamicLongWordArray& GetData() const { return FData; }
  /// The byte address of the image's first word (the lowest chunk's).
  Int64 StartAddress() const { return FStart; }

private:
  TLoader FLoader;
  TDynamicLongWordArray FData{0};
  Int64 FStart = 0;
};

}  // namespace qw
