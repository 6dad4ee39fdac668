// The language's text-file record, reading side: AssignFile names a file, Reset opens it, ReadLn
// and Eof read it line by line, CloseFile closes it. Failures are never raised: they are left in
// the thread's I/O result (IOResult reads and clears it), and while one is pending the other
// operations do nothing. A virtual file system binds a record to a file of its own by setting
// ReadFunc (and CloseFunc); the record then reads through it instead of opening a disk file.
#pragma once

#include "base/Types.h"

namespace qw {

struct TTextRec;

/// Reads up to Count bytes into Buffer; answers how many (0 at the end), or -1 after setting the
/// I/O result with SetInOutRes.
using TTextReadFunc = Integer (*)(TTextRec& F, void* Buffer, Integer Count);
using TTextCloseFunc = void (*)(TTextRec& F);

// I/O result codes.
inline constexpr Integer ioFileNotFound = 2;
inline constexpr Integer ioPathNotFound = 3;
inline constexpr Integer ioAccessDenied = 5;
inline constexpr Integer ioDiskReadError = 100;
inline constexpr Integer ioFileNotOpen = 103;

struct TTextRec {
  AnsiString Name;
  TTextReadFunc ReadFunc = nullptr;
  TTextCloseFunc CloseFunc = nullptr;
  /// The binding file system's own state.
  void* UserData = nullptr;
  int Handle = -1;
  bool Open = false;
  AnsiString Buffer;
  size_t BufPos = 0;
  bool AtEnd = false;

  TTextRec() = default;
  TTextRec(const TTextRec&) = delete;
  TTextRec& operator=(const TTextRec&) = delete;
  /// Closes the file when it is still open.
  ~TTextRec();
};

void AssignFile(TTextRec& F, std::string_view FileName);
/// Opens the file for reading.
void Reset(TTextRec& F);
/// Reads up to the next line break (CR LF, LF or CR) and past it.
void ReadLn(TTextRec& F, AnsiString& Line);
/// Reads the rest of the file's bytes.
void ReadToEnd(TTextRec& F, AnsiString& Bytes);
/// True at the end of the file, and for a file that is not open.
bool Eof(TTextRec& F);
void CloseFile(TTextRec& F);

/// The calling thread's I/O result; reading it clears it.
Integer IOResult();
/// Records a failure in the calling thread's I/O result (the first one stays until read).
void SetInOutRes(Integer Code);

}  // namespace qw
