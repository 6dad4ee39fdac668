/*
 * Reads text through a 4096-byte buffer that Fill renews from the disk handle or the record's
 * ReadFunc. Each operation first asks Usable, which turns it away while the thread's InOutRes
 * holds a failure or the record is closed. A failure thus stops everything on that thread, on
 * other records too, until IOResult is called.
 */
#include "base/TextRec.h"

#include <cerrno>

#include "base/FileHandles.h"
#include "base/FileNameCheck.h"

namespace qw {

namespace {

thread_local Integer InOutRes = 0;

Integer CodeOfErrno(int Error) {
  switch (Error) {
    case ENOENT: return ioFileNotFound;
    case ENOTDIR:
    case ENULINNAME: return ioPathNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EISDIR: return ioAccessDenied;
    default: return ioDiskReadError;
  }
}

/// Fills the buffer when it is used up; false at the end or on failure.
bool Fill(TTextRec& F) {
  if (F.BufPos < F.Buffer.size()) return true;
  if (F.AtEnd) return false;
  F.Buffer.resize(4096);
  F.BufPos = 0;
  Integer N;
  if (F.ReadFunc) {
    N = F.ReadFunc(F, F.Buffer.data(), Integer(F.Buffer.size()));
  } else {
    N = FileRead(F.Handle, F.Buffer.data(), Integer(F.Buffer.size()));
    if (N < 0) SetInOutRes(ioDiskReadError);
  }
  // Cut to what was really read, since the test for unread bytes compares BufPos with the buffer's
  // size.
  F.Buffer.resize(N > 0 ? size_t(N) : 0);
  if (N <= 0) F.AtEnd = true;
  return N > 0;
}

bool Usable(TTextRec& F) {
  if (InOutRes != 0) return false;
  if (!F.Open) {
    SetInOutRes(ioFileNotOpen);
    return false;
  }
  return true;
}

}  // namespace

TTextRec::~TTextRec() {
  if (Open) {
    // CloseFile does nothing while a result is pending, so it is set aside for the close and then
    // put back, which also hides a failure from closing.
    const Integer Saved = InOutRes;
    InOutRes = 0;
    CloseFile(*this);
    InOutRes = Saved;
  }
}

void AssignFile(TTextRec& F, std::string_view FileName) {
  if (F.Open) CloseFile(F);
  F.Name.assign(FileName);
  // A file system must therefore set its functions after AssignFile and before Reset.
  F.ReadFunc = nullptr;
  F.CloseFunc = nullptr;
  F.UserData = nullptr;
}

void Reset(TTextRec& F) {
  if (InOutRes != 0) return;
  if (F.Open) CloseFile(F);
  F.Buffer.clear();
  F.BufPos = 0;
  F.AtEnd = false;
  if (!F.ReadFunc) {
    F.Handle = FileOpen(F.Name, fmOpenRead | fmShareDenyNone);
    if (F.Handle < 0) {
      SetInOutRes(CodeOfErrno(errno));
      return;
    }
  }
  F.Open = true;
}

void ReadLn(TTextRec& F, AnsiString& Line) {
  Line.clear();
  if (!Usable(F)) return;
  while (Fill(F)) {
    const char C = F.Buffer[F.BufPos++];
    if (C == '\n') return;
    if (C == '\r') {
      // Fill comes first because the CR may be the buffer's last byte, with its LF still unread.
      if (Fill(F) && F.Buffer[F.BufPos] == '\n') ++F.BufPos;
      return;
    }
    Line += C;
  }
}

void ReadToEnd(TTextRec& F, AnsiString& Bytes) {
  Bytes.clear();
  if (!Usable(F)) return;
  while (Fill(F)) {
    Bytes.append(F.Buffer, F.BufPos);
    F.BufPos = F.Buffer.size();
  }
}

bool Eof(TTextRec& F) {
  // Answering true on a pending failure lets a loop that reads until Eof end.
  if (!Usable(F)) return true;
  return !Fill(F);
}

void CloseFile(TTextRec& F) {
  if (!Usable(F)) return;
  if (F.CloseFunc) F.CloseFunc(F);
  if (F.Handle >= 0) FileClose(F.Handle);
  F.Handle = -1;
  F.Open = false;
  F.Buffer.clear();
  F.BufPos = 0;
}

Integer IOResult() {
  const Integer R = InOutRes;
  InOutRes = 0;
  return R;
}

void SetInOutRes(Integer Code) {
  if (InOutRes == 0) InOutRes = Code;
}

}  // namespace qw
