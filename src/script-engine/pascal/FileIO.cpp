/*
 * Runs script file operations against either a disk handle or a stream, with failures reported
 * through the thread's I/O result instead of exceptions. An operation on an open file first passes
 * a guard that checks for a pending result and the file's mode, then moves data through a few byte
 * helpers that choose between stream and handle. Text records share one buffer for both
 * directions: unread input while reading, unwritten output while writing. Binary records have no
 * buffer, so the position of the file itself is the current record position. A file is named by an
 * assign call first, then opened by reset, rewrite or append, and buffered text reaches the file
 * on a flush or close.
 */
#include "script-engine/pascal/FileIO.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Exceptions.h"
#include "base/FileHandles.h"
#include "base/FileNameCheck.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "base/TextRec.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

QW_CLASS_IMPL(TFileVariant, "dcFileIO")

namespace {

// Error must be errno taken right after the failed call, before another library call can change
// it. Codes outside the table fall to Default: ENOSPC with Default ioAccessDenied gives
// ioAccessDenied.
Integer CodeOfErrno(int Error, Integer Default) {
  switch (Error) {
    case ENOENT: return ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ENULINNAME: return ioPathNotFound;
    case EMFILE:
    case ENFILE: return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EISDIR:
    case EROFS:
    case EEXIST: return ioAccessDenied;
    default: return Default;
  }
}

/// True when no I/O result is pending; reading the result clears it, so it is put back.
bool NoPendingResult() {
  const Integer Pending = IOResult();
  if (Pending == 0) return true;
  SetInOutRes(Pending);
  return false;
}

// The constant false lets a bool function record the code and return in one expression; void
// functions write `return void(Fail(...))` for the same effect.
bool Fail(Integer Code) {
  SetInOutRes(Code);
  return false;
}

// Guard for operations on an open file; with both flags false it asks only that the file is open.
// The pending result is tested first so that an earlier failure is not replaced by a later one.
// fmsInOut passes both direction tests.
template <class TRec>
bool Usable(TRec& F, bool Input, bool Output) {
  if (!NoPendingResult()) return false;
  if (F.Mode == fmsClosed) return Fail(ioFileNotOpen);
  if (Input && F.Mode == fmsOutput) return Fail(ioNotOpenForInput);
  if (Output && F.Mode == fmsInput) return Fail(ioNotOpenForOutput);
  return true;
}

/// A file made empty for writing; a device or a pipe that is there already (`/dev/null`, a FIFO)
/// cannot be emptied and is opened for writing as it is.
int CreateForWriting(const AnsiString& Name) {
  struct stat St;
  // Directories are left out of this shortcut so that FileCreate meets them and sets the error. A
  // name that does not exist fails stat and goes to FileCreate too.
  if (stat(Name.c_str(), &St) == 0 && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode))
    return FileOpen(Name, fmOpenWrite | fmShareDenyNone);
  return FileCreate(Name);
}

bool CheckName(const AnsiString& Name) { return !Name.empty() || Fail(ioFileNotAssigned); }

// The file's bytes, on the disk through its handle or in its file system through its stream.

/// Opens F's file for Mode (fmCreate: made empty); false with errno set when it cannot.
template <class TRec>
bool OpenBytes(TRec& F, Word Mode) {
  if (F.FileSystem) {
    F.Stream = F.FileSystem->Open(F.Name, Mode);
    // A file system reports failure only as a null stream, so each such failure becomes
    // ioFileNotFound. It also means ResetBinary does not retry read-only there, since it does that
    // for EACCES and EROFS alone.
    if (!F.Stream) errno = ENOENT;
    return F.Stream != nullptr;
  }
  F.Handle = Mode == fmCreate ? CreateForWriting(F.Name) : FileOpen(F.Name, Mode | fmShareDenyNone);
  return F.Handle >= 0;
}
template <class TRec>
Integer ReadBytes(TRec& F, void* Buffer, Integer Count) {
  return F.Stream ? F.Stream->Read(Buffer, Count) : FileRead(F.Handle, Buffer, Count);
}
template <class TRec>
Integer WriteBytes(TRec& F, const void* Buffer, Integer Count) {
  return F.Stream ? F.Stream->Write(Buffer, Count) : FileWrite(F.Handle, Buffer, Count);
}
template <class TRec>
Int64 SeekBytes(TRec& F, Int64 Offset, int Origin) {
  // Origin is 0 for the start, 1 for the current position and 2 for the end, on both paths.
  return F.Stream ? F.Stream->Seek(Offset, TSeekOrigin(Origin)) : FileSeek(F.Handle, Offset, Origin);
}
template <class TRec>
void CloseBytes(TRec& F) {
  if (F.Stream) F.Stream.reset();
  else FileClose(F.Handle);
  F.Handle = -1;
}

// --- Text files ------------------------------------------------------------------------------

bool FillText(TScriptTextRec& F) {
  // True means that Buffer[BufPos] is an unread byte, which callers rely on before indexing. The
  // file is read again only once the buffer is used up, so no unread input is overwritten.
  if (F.BufPos < F.Buffer.size()) return true;
  if (F.AtEnd) return false;
  F.Buffer.resize(4096);
  F.BufPos = 0;
  const Integer N = ReadBytes(F, F.Buffer.data(), Integer(F.Buffer.size()));
  if (N < 0) SetInOutRes(ioDiskReadError);
  // The buffer shrinks to what arrived: a read of 10 bytes leaves size 10, so the leftover filler
  // is never taken for input.
  F.Buffer.resize(N > 0 ? size_t(N) : 0);
  // The end is remembered, after an error as well, so later calls do not read again until the file
  // is reopened through StartText.
  if (N <= 0) F.AtEnd = true;
  return N > 0;
}

// Called only after the bytes are open. When opening fails, Mode therefore stays fmsClosed and
// later operations report ioFileNotOpen.
void StartText(TScriptTextRec& F, TScriptFileMode Mode) {
  F.Mode = Mode;
  F.Buffer.clear();
  F.BufPos = 0;
  F.AtEnd = false;
}

/// Closes an open text file before it is opened again; false when that failed.
bool Reopen(TScriptTextRec& F) {
  if (!NoPendingResult() || !CheckName(F.Name)) return false;
  if (F.Mode != fmsClosed && !F.Standard) CloseText(F);
  // Checked a second time because CloseText flushes, and a failed flush leaves a result that must
  // stop the new open.
  return NoPendingResult();
}

}  // namespace

TFileVariant::~TFileVariant() {
  // Closing on the way out must not leave a failure behind for the thread's next operation.
  const Integer Pending = IOResult();
  // CloseText returns at its guard while a result is pending, so the earlier result has to be
  // taken out before this call.
  if (FText.Mode != fmsClosed && !FText.Standard) CloseText(FText);
  if (FFile.Mode != fmsClosed) CloseBinary(FFile);
  // Discards whatever the closing left, so that only the earlier result is put back.
  IOResult();
  if (Pending) SetInOutRes(Pending);
}

ComPtr<IScriptFileHandle> GetFileObject(const Variant& Source) {
  const Variant& V = DerefVariant(Source);
  if (V.Type() != varUnknown && V.Type() != varDispatch) return nullptr;
  IInterface* Intf = V.AsInterface();
  if (!Intf) return nullptr;
  IScriptFileHandle* Handle = nullptr;
  // A successful QueryInterface returns a counted reference, which Take hands to the returned
  // pointer. An interface of another kind fails here and gives nullptr.
  if (FAILED(Intf->QueryInterface(IScriptFileHandle::IID, reinterpret_cast<void**>(&Handle)))) return nullptr;
  return ComPtr<IScriptFileHandle>::Take(Handle);
}

// One text serves several causes: ioDiskReadError is also set by failed seeks and negative counts.
// A code without a case shows its number.
AnsiString InOutErrorText(Integer Code) {
  switch (Code) {
    case ioFileNotFound: return "File not found";
    case ioPathNotFound: return "Invalid filename";
    case ioTooManyOpenFiles: return "Too many open files";
    case ioAccessDenied: return "File access denied";
    case ioDiskReadError: return "Read beyond end of file";
    case ioDiskWriteError: return "Disk full";
    case ioFileNotAssigned: return "File not assigned";
    case ioFileNotOpen: return "File not open";
    case ioNotOpenForInput: return "File not open for input";
    case ioNotOpenForOutput: return "File not open for output";
    default: return Format("I/O error %d", {Code});
  }
}

void CheckScriptIO() {
  const Integer Code = IOResult();
  if (Code != 0) throw EInOutError(InOutErrorText(Code), Code);
}

// --- Text files --------------------------------------------------------------------------------

void AssignText(TScriptTextRec& F, std::string_view Name) {
  if (F.Mode != fmsClosed && !F.Standard) CloseText(F);
  // The fresh record has no FileSystem, which is why AssignFileObject binds it after this call.
  // Name must not be a view into F.Name, since that string is replaced here.
  F = TScriptTextRec{};
  F.Name.assign(Name);
}

void ResetText(TScriptTextRec& F) {
  if (!Reopen(F)) return;
  if (!OpenBytes(F, fmOpenRead)) return void(Fail(CodeOfErrno(errno, ioAccessDenied)));
  StartText(F, fmsInput);
}

void RewriteText(TScriptTextRec& F) {
  if (!Reopen(F)) return;
  if (!OpenBytes(F, fmCreate)) return void(Fail(CodeOfErrno(errno, ioAccessDenied)));
  StartText(F, fmsOutput);
}

void AppendText(TScriptTextRec& F) {
  if (!Reopen(F)) return;
  if (!OpenBytes(F, fmOpenWrite)) return void(Fail(CodeOfErrno(errno, ioAccessDenied)));
  if (SeekBytes(F, 0, 2) < 0) {
    // Mode is still fmsClosed at this point, so CloseText would refuse the file; the bytes have to
    // be closed directly.
    CloseBytes(F);
    return void(Fail(ioDiskReadError));
  }
  StartText(F, fmsOutput);
}

// An input file is left alone without an error. The loop allows for short writes: of 5000 bytes,
// 4096 may go first and the remaining 904 on the next round.
void FlushText(TScriptTextRec& F) {
  if (!Usable(F, false, false) || F.Mode != fmsOutput) return;
  size_t Done = 0;
  while (Done < F.Buffer.size()) {
    const Integer N = WriteBytes(F, F.Buffer.data() + Done, Integer(F.Buffer.size() - Done));
    if (N <= 0) {
      // The unwritten text is dropped so that a later flush or close does not try it again. Zero
      // counts as failure too, or the loop would never end.
      F.Buffer.clear();
      return void(Fail(ioDiskWriteError));
    }
    Done += size_t(N);
  }
  F.Buffer.clear();
}

void CloseText(TScriptTextRec& F) {
  if (!Usable(F, false, false)) return;
  // A failed flush leaves its code pending, but the steps below do not test it, so the file still
  // ends up closed.
  if (F.Mode == fmsOutput) FlushText(F);
  if (!F.Standard) CloseBytes(F);
  F.Mode = fmsClosed;
  F.Buffer.clear();
  F.BufPos = 0;
}

void WriteText(TScriptTextRec& F, std::string_view Text) {
  if (!Usable(F, false, true)) return;
  F.Buffer.append(Text);
  // Shorter text stays in the buffer, so a write error may show only at a later write, flush or
  // close.
  if (F.Buffer.size() >= 4096) FlushText(F);
}

void ReadTextLine(TScriptTextRec& F, AnsiString& Line, bool ConsumeLineEnd) {
  Line.clear();
  if (!Usable(F, true, false)) return;
  while (FillText(F)) {
    const char C = F.Buffer[F.BufPos];
    if (C == '\n' || C == '\r') {
      // The line end stays unread, so another call without ConsumeLineEnd gives an empty line at
      // the same place.
      if (!ConsumeLineEnd) return;
      ++F.BufPos;
      // CR, LF and CR LF each end one line. FillText is called again because the CR may be the
      // last byte in the buffer with its LF still in the file. From "ab\r\ncd" the line is "ab"
      // and the next byte read is "c".
      if (C == '\r' && FillText(F) && F.Buffer[F.BufPos] == '\n') ++F.BufPos;
      return;
    }
    Line += C;
    ++F.BufPos;
  }
}

// Answering may read from the file to fill the buffer. A file that is not usable counts as ended,
// which stops a loop that reads until the end.
bool EofText(TScriptTextRec& F) {
  if (!Usable(F, true, false)) return true;
  return !FillText(F);
}

// Blanks and line ends passed here are consumed, so the next read starts at the first other
// character.
bool SeekEofText(TScriptTextRec& F) {
  if (!Usable(F, true, false)) return true;
  while (FillText(F)) {
    const char C = F.Buffer[F.BufPos];
    if (C != ' ' && C != '\t' && C != '\r' && C != '\n') return false;
    ++F.BufPos;
  }
  return true;
}

bool SeekEolnText(TScriptTextRec& F) {
  if (!Usable(F, true, false)) return true;
  while (FillText(F)) {
    const char C = F.Buffer[F.BufPos];
    // The line end itself is not consumed; reading past it is left to ReadTextLine.
    if (C == '\r' || C == '\n') return true;
    if (C != ' ' && C != '\t') return false;
    ++F.BufPos;
  }
  return true;
}

Int64 TextFilePos(TScriptTextRec& F) {
  if (!Usable(F, false, false)) return 0;
  const Int64 At = SeekBytes(F, 0, 1);
  if (At < 0) return Fail(ioDiskReadError), 0;
  // Corrects the file's own position for the buffer. With 4096 bytes written and 10 waiting the
  // answer is 4106; with 4096 bytes read and BufPos at 100 it is 4096 - 3996 = 100.
  if (F.Mode == fmsOutput) return At + Int64(F.Buffer.size());
  return At - Int64(F.Buffer.size() - F.BufPos);
}

namespace {

// Name stays empty, so Reopen stops such a record at CheckName with ioFileNotAssigned.
TScriptTextRec StandardFile(int Handle, TScriptFileMode Mode) {
  TScriptTextRec R;
  R.Handle = Handle;
  R.Mode = Mode;
  R.Standard = true;
  return R;
}

}  // namespace

TScriptTextRec& StandardInput() {
  static TScriptTextRec F = StandardFile(STDIN_FILENO, fmsInput);
  return F;
}

TScriptTextRec& StandardOutput() {
  static TScriptTextRec F = StandardFile(STDOUT_FILENO, fmsOutput);
  return F;
}

// --- Typed and untyped files -----------------------------------------------------------------

namespace {

bool ReopenBinary(TScriptFileRec& F, Integer RecSize) {
  if (!NoPendingResult() || !CheckName(F.Name)) return false;
  if (F.Mode != fmsClosed) CloseBinary(F);
  if (!NoPendingResult()) return false;
  // Later operations divide by RecSize, so zero must not get through. The check follows the close,
  // so a file that was open is closed even when the size is refused.
  if (RecSize <= 0) return Fail(ioAccessDenied);
  F.RecSize = RecSize;
  return true;
}

// Measures by seeking to the end, then returns to the old position so callers keep their place.
Int64 FileBytes(TScriptFileRec& F) {
  const Int64 At = SeekBytes(F, 0, 1);
  const Int64 End = SeekBytes(F, 0, 2);
  SeekBytes(F, At, 0);
  return End;
}

}  // namespace

void AssignBinary(TScriptFileRec& F, std::string_view Name) {
  if (F.Mode != fmsClosed) CloseBinary(F);
  F = TScriptFileRec{};
  F.Name.assign(Name);
}

void ResetBinary(TScriptFileRec& F, Integer RecSize) {
  if (!ReopenBinary(F, RecSize)) return;
  TScriptFileMode Mode = fmsInOut;
  bool Opened = OpenBytes(F, fmOpenReadWrite);
  // A file that may not be written is opened for reading alone; fmsInput then makes writes fail
  // with ioNotOpenForOutput.
  if (!Opened && (errno == EACCES || errno == EROFS)) {
    Opened = OpenBytes(F, fmOpenRead);
    Mode = fmsInput;
  }
  if (!Opened) return void(Fail(CodeOfErrno(errno, ioAccessDenied)));
  F.Mode = Mode;
}

void RewriteBinary(TScriptFileRec& F, Integer RecSize) {
  if (!ReopenBinary(F, RecSize)) return;
  if (!OpenBytes(F, fmCreate)) return void(Fail(CodeOfErrno(errno, ioAccessDenied)));
  F.Mode = fmsInOut;
}

void CloseBinary(TScriptFileRec& F) {
  if (!Usable(F, false, false)) return;
  CloseBytes(F);
  F.Mode = fmsClosed;
}

bool EofBinary(TScriptFileRec& F) {
  if (!Usable(F, false, false)) return true;
  // FileBytes restores the position, so the two sides may be evaluated in either order.
  return SeekBytes(F, 0, 1) >= FileBytes(F);
}

Integer BinaryFilePos(TScriptFileRec& F) {
  if (!Usable(F, false, false)) return 0;
  // Division rounds down: byte 300 with RecSize 128 lies in record 2.
  return Integer(SeekBytes(F, 0, 1) / F.RecSize);
}

Integer BinaryFileSize(TScriptFileRec& F) {
  if (!Usable(F, false, false)) return 0;
  return Integer(FileBytes(F) / F.RecSize);
}

void SeekBinary(TScriptFileRec& F, Integer RecNo) {
  if (!Usable(F, false, false)) return;
  // RecNo is widened before multiplying: record 20000000 of 128 bytes starts at byte 2560000000,
  // beyond a signed 32-bit number.
  if (RecNo < 0 || SeekBytes(F, Int64(RecNo) * F.RecSize, 0) < 0) Fail(ioDiskReadError);
}

void TruncateBinary(TScriptFileRec& F) {
  if (!Usable(F, false, true)) return;
  if (F.Stream) {
    const Int64 At = F.Stream->Seek(0, soCurrent);
    F.Stream->SetSize(At);
    // SetSize gives no result here, so the new end is compared with the wanted size. On success
    // this seek also leaves the position where it was.
    if (At < 0 || F.Stream->Seek(0, soEnd) != At) Fail(ioDiskWriteError);
    return;
  }
  if (ftruncate(F.Handle, off_t(FileSeek(F.Handle, 0, 1))) != 0) Fail(ioDiskWriteError);
}

void BlockReadBinary(TScriptFileRec& F, void* Buffer, Integer Count, Integer* Done) {
  // Cleared before the checks, so an early return reports zero records.
  if (Done) *Done = 0;
  if (!Usable(F, true, false)) return;
  if (Count < 0) return void(Fail(ioDiskReadError));
  const Int64 Want = Int64(Count) * F.RecSize;
  Int64 Got = 0;
  while (Got < Want) {
    const Integer N = ReadBytes(F, static_cast<Byte*>(Buffer) + Got, Integer(Want - Got));
    if (N < 0) return void(Fail(ioDiskReadError));
    // Zero bytes mean the end of the file; a short but positive read just goes round again.
    if (N == 0) break;
    Got += N;
  }
  // A partial record is given back to the file.
  if (Got % F.RecSize) SeekBytes(F, -(Got % F.RecSize), 1);
  // With RecSize 128, Count 3 and 300 bytes left, Got is 300 of 384: 44 bytes are given back and
  // Done is 2. Without Done the same case sets ioDiskReadError.
  if (Done) *Done = Integer(Got / F.RecSize);
  else if (Got < Want) Fail(ioDiskReadError);
}

void BlockWriteBinary(TScriptFileRec& F, const void* Buffer, Integer Count, Integer* Done) {
  if (Done) *Done = 0;
  if (!Usable(F, false, true)) return;
  if (Count < 0) return void(Fail(ioDiskWriteError));
  const Int64 Want = Int64(Count) * F.RecSize;
  Int64 Put = 0;
  while (Put < Want) {
    const Integer N = WriteBytes(F, static_cast<const Byte*>(Buffer) + Put, Integer(Want - Put));
    if (N <= 0) break;
    Put += N;
  }
  // With Done given, a short count is the only sign of a failed write, and no I/O result is set.
  if (Done) *Done = Integer(Put / F.RecSize);
  else if (Put < Want) Fail(ioDiskWriteError);
}

void AssignFileObject(IScriptFileHandle& F, std::string_view Name, TScriptFileSystem* FileSystem) {
  AssignText(*F.GetTextRec(), Name);
  AssignBinary(*F.GetFileRec(), Name);
  F.GetTextRec()->FileSystem = FileSystem;
  F.GetFileRec()->FileSystem = FileSystem;
}

void EraseFileName(const AnsiString& Name, bool IsOpen) {
  if (!NoPendingResult() || !CheckName(Name)) return;
  // IsOpen is the caller's word, as no record is consulted here.
  if (IsOpen) return void(Fail(ioAccessDenied));
  if (!DeleteFile(Name)) Fail(CodeOfErrno(errno, ioAccessDenied));
}

void RenameFileName(AnsiString& Name, bool IsOpen, const AnsiString& NewName) {
  if (!NoPendingResult() || !CheckName(Name)) return;
  if (IsOpen) return void(Fail(ioAccessDenied));
  if (!RenameFile(Name, NewName)) return void(Fail(CodeOfErrno(errno, ioAccessDenied)));
  // Changed only after the rename succeeds. Just the string passed in is updated, so a caller
  // holding the name in two records must carry it to the other.
  Name = NewName;
}

}  // namespace qw
