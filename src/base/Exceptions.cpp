/*
 * Builds exception messages and turns operating system error codes into thrown EOSError objects.
 * RaiseLastOSError without an argument hands errno to the overload that takes a code, which gets
 * the text from SysErrorMessage, joins code and text in one message and throws. The errno form has
 * to be called right after the failure, before another call changes errno.
 */
#include "base/Exceptions.h"

#include <cerrno>
#include <cstring>

#include "base/FileNameCheck.h"
#include "base/Format.h"

namespace qw {

// Formatting runs while Message is initialised, so an exception from Format leaves in place of
// this one.
Exception::Exception(std::string_view Fmt, TVarRecs Args) : Message(Format(Fmt, Args)) {}

// Each class declared in the header has its line here, so a new one goes in both places. The
// string is given per class, not taken from the parent: EInvalidArgument has Math, its parent
// EMathError SysUtils.
QW_CLASS_IMPL(Exception, "SysUtils")
QW_CLASS_IMPL(EAbort, "SysUtils")
QW_CLASS_IMPL(EHeapException, "SysUtils")
QW_CLASS_IMPL(EOutOfMemory, "SysUtils")
QW_CLASS_IMPL(EInvalidPointer, "SysUtils")
QW_CLASS_IMPL(EInOutError, "SysUtils")
QW_CLASS_IMPL(EExternal, "SysUtils")
QW_CLASS_IMPL(EIntError, "SysUtils")
QW_CLASS_IMPL(EDivByZero, "SysUtils")
QW_CLASS_IMPL(ERangeError, "SysUtils")
QW_CLASS_IMPL(EIntOverflow, "SysUtils")
QW_CLASS_IMPL(EMathError, "SysUtils")
QW_CLASS_IMPL(EInvalidOp, "SysUtils")
QW_CLASS_IMPL(EZeroDivide, "SysUtils")
QW_CLASS_IMPL(EOverflow, "SysUtils")
QW_CLASS_IMPL(EUnderflow, "SysUtils")
QW_CLASS_IMPL(EInvalidArgument, "Math")
QW_CLASS_IMPL(EAccessViolation, "SysUtils")
QW_CLASS_IMPL(EPrivilege, "SysUtils")
QW_CLASS_IMPL(EInvalidCast, "SysUtils")
QW_CLASS_IMPL(EConvertError, "SysUtils")
QW_CLASS_IMPL(EAssertionFailed, "SysUtils")
QW_CLASS_IMPL(EAbstractError, "SysUtils")
QW_CLASS_IMPL(EIntfCastError, "SysUtils")
QW_CLASS_IMPL(EInvalidOperation, "Controls")
QW_CLASS_IMPL(ENotImplemented, "SysUtils")
QW_CLASS_IMPL(EOSError, "SysUtils")
QW_CLASS_IMPL(EVariantError, "SysUtils")
QW_CLASS_IMPL(EVariantInvalidOpError, "Variants")
QW_CLASS_IMPL(EVariantTypeCastError, "Variants")
QW_CLASS_IMPL(EVariantOverflowError, "Variants")
QW_CLASS_IMPL(EVariantInvalidArgError, "Variants")
QW_CLASS_IMPL(EVariantBadVarTypeError, "Variants")
QW_CLASS_IMPL(EVariantBadIndexError, "Variants")
QW_CLASS_IMPL(EVariantArrayLockedError, "Variants")
QW_CLASS_IMPL(EVariantNotAnArrayError, "Variants")
QW_CLASS_IMPL(EVariantArrayCreateError, "Variants")
QW_CLASS_IMPL(EVariantNotImplError, "Variants")
QW_CLASS_IMPL(EVariantOutOfMemoryError, "Variants")
QW_CLASS_IMPL(EVariantUnexpectedError, "Variants")
QW_CLASS_IMPL(EVariantDispatchError, "Variants")
QW_CLASS_IMPL(EVariantRangeCheckError, "Variants")
QW_CLASS_IMPL(EVariantInvalidNullOpError, "Variants")
QW_CLASS_IMPL(EOleError, "ComObj")
QW_CLASS_IMPL(EOleSysError, "ComObj")
QW_CLASS_IMPL(EOleException, "ComObj")
QW_CLASS_IMPL(ESafecallException, "SysUtils")
QW_CLASS_IMPL(EListError, "Classes")
QW_CLASS_IMPL(EStringListError, "Classes")
QW_CLASS_IMPL(EBitsError, "Classes")
QW_CLASS_IMPL(EStreamError, "Classes")
QW_CLASS_IMPL(EFileStreamError, "Classes")
QW_CLASS_IMPL(EFCreateError, "Classes")
QW_CLASS_IMPL(EFOpenError, "Classes")
QW_CLASS_IMPL(EFilerError, "Classes")
QW_CLASS_IMPL(EReadError, "Classes")
QW_CLASS_IMPL(EWriteError, "Classes")
QW_CLASS_IMPL(EClassNotFound, "Classes")
QW_CLASS_IMPL(EMethodNotFound, "Classes")
QW_CLASS_IMPL(EInvalidImage, "Classes")
QW_CLASS_IMPL(EResNotFound, "Classes")
QW_CLASS_IMPL(EParserError, "Classes")
QW_CLASS_IMPL(EComponentError, "Classes")
QW_CLASS_IMPL(EThread, "Classes")

void Abort() { throw EAbort("Operation aborted"); }

AnsiString SysErrorMessage(int ErrorCode) {
  // FileNameUsable sets this code, not the system, so it is answered before strerror_r, which has
  // no text of its own for it.
  if (ErrorCode == ENULINNAME) return "The file name holds a NUL character (#0)";
  char Buf[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* Text = strerror_r(ErrorCode, Buf, sizeof Buf);
  // Text may point into Buf, which ends with this call, so a string is returned and not the
  // pointer.
  return Text ? AnsiString(Text) : AnsiString();
}

void RaiseLastOSError(int LastError) {
  // Code 2 gives "System Error.  Code: 2." with the system's text on a second line; ErrorCode
  // holds the 2 as well, so handlers need not parse the message.
  if (LastError != 0)
    throw EOSError(Format("System Error.  Code: %d.\n%s", {LastError, SysErrorMessage(LastError)}), DWORD(LastError));
  // Zero must throw too, because the function is declared never to return.
  throw EOSError("A call to an OS function failed", 0);
}

void RaiseLastOSError() { RaiseLastOSError(errno); }

}  // namespace qw
