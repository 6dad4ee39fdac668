// Exception and the class library's family of failures. Thrown by value, caught by reference.
#pragma once

#include <exception>

#include "base/Object.h"
#include "base/VarRec.h"

namespace qw {

// The std::exception base lets a handler written for standard exceptions catch the whole family
// and read Message through what(). Handlers match by parent class: one for EMathError also takes
// EZeroDivide, and one for Exception takes every class declared below, so narrower handlers must
// come first. Catching by value would cut a derived object down to its base and lose an added
// ErrorCode.
class Exception : public TObject, public std::exception {
  QW_CLASS(Exception, TObject)
public:
  Exception() = default;
  explicit Exception(AnsiString Msg) : Message(std::move(Msg)) {}
  // A null pointer gives an empty message. String literals choose this overload, as they need no
  // conversion to AnsiString to match it.
  explicit Exception(const char* Msg) : Message(Msg ? Msg : "") {}
  /// `CreateFmt`: the message is `Format(Fmt, Args)`.
  Exception(std::string_view Fmt, TVarRecs Args);

  // The pointer belongs to Message, so it is good only while this object lives and Message stays
  // unchanged.
  const char* what() const noexcept override { return Message.c_str(); }

  // what() reads this at each call, so a handler that caught by reference can extend the text and
  // pass the same object on with a plain throw.
  AnsiString Message;
  // No constructor takes a value for it, so it stays 0 until someone assigns it on the object.
  Integer HelpContext = 0;
};

/// Declares an exception class that adds nothing but its name.
#define QW_EXCEPTION(Self, Parent) \
  class Self : public Parent {     \
    QW_CLASS(Self, Parent)         \
  public:                          \
    using Parent::Parent;          \
  };

/// An exception that carries an error code (OS error, HRESULT, I/O result).
#define QW_CODED_EXCEPTION(Self, Parent, CodeType, CodeName)                        \
  class Self : public Parent {                                                      \
    QW_CLASS(Self, Parent)                                                          \
  public:                                                                           \
    using Parent::Parent;                                                           \
    Self(AnsiString Msg, CodeType Code) : Parent(std::move(Msg)), CodeName(Code) {} \
    CodeType CodeName{};                                                            \
  };

// EAbort is still an Exception, so a handler that shows messages has to sort it out before its
// general case. In the classes below, the parent decides which handlers match:
// EVariantRangeCheckError is caught as EVariantOverflowError, but EVariantOutOfMemoryError is not
// caught as EOutOfMemory. A coded class keeps its parent's constructors, and those leave the code
// at 0; only the form with message and code sets it. Plain classes under a coded one, such as
// EOleException under EOleSysError, inherit that form.
QW_EXCEPTION(EAbort, Exception)  // silent: handlers do not show it
QW_EXCEPTION(EHeapException, Exception)
QW_EXCEPTION(EOutOfMemory, EHeapException)
QW_EXCEPTION(EInvalidPointer, EHeapException)
QW_CODED_EXCEPTION(EInOutError, Exception, Integer, ErrorCode)
QW_EXCEPTION(EExternal, Exception)
QW_EXCEPTION(EIntError, EExternal)
QW_EXCEPTION(EDivByZero, EIntError)
QW_EXCEPTION(ERangeError, EIntError)
QW_EXCEPTION(EIntOverflow, EIntError)
QW_EXCEPTION(EMathError, EExternal)
QW_EXCEPTION(EInvalidOp, EMathError)
QW_EXCEPTION(EZeroDivide, EMathError)
QW_EXCEPTION(EOverflow, EMathError)
QW_EXCEPTION(EUnderflow, EMathError)
QW_EXCEPTION(EInvalidArgument, EMathError)
QW_EXCEPTION(EAccessViolation, EExternal)
QW_EXCEPTION(EPrivilege, EExternal)
QW_EXCEPTION(EInvalidCast, Exception)
QW_EXCEPTION(EConvertError, Exception)
QW_EXCEPTION(EAssertionFailed, Exception)
QW_EXCEPTION(EAbstractError, Exception)
QW_EXCEPTION(EIntfCastError, Exception)
QW_EXCEPTION(EInvalidOperation, Exception)
QW_EXCEPTION(ENotImplemented, Exception)
QW_CODED_EXCEPTION(EOSError, Exception, DWORD, ErrorCode)

// Variants
QW_CODED_EXCEPTION(EVariantError, Exception, HRESULT, ErrCode)
QW_EXCEPTION(EVariantInvalidOpError, EVariantError)
QW_EXCEPTION(EVariantTypeCastError, EVariantError)
QW_EXCEPTION(EVariantOverflowError, EVariantError)
QW_EXCEPTION(EVariantInvalidArgError, EVariantError)
QW_EXCEPTION(EVariantBadVarTypeError, EVariantError)
QW_EXCEPTION(EVariantBadIndexError, EVariantError)
QW_EXCEPTION(EVariantArrayLockedError, EVariantError)
QW_EXCEPTION(EVariantNotAnArrayError, EVariantError)
QW_EXCEPTION(EVariantArrayCreateError, EVariantError)
QW_EXCEPTION(EVariantNotImplError, EVariantError)
QW_EXCEPTION(EVariantOutOfMemoryError, EVariantError)
QW_EXCEPTION(EVariantUnexpectedError, EVariantError)
QW_EXCEPTION(EVariantDispatchError, EVariantError)
QW_EXCEPTION(EVariantRangeCheckError, EVariantOverflowError)
QW_EXCEPTION(EVariantInvalidNullOpError, EVariantInvalidOpError)

// COM
QW_EXCEPTION(EOleError, Exception)
QW_CODED_EXCEPTION(EOleSysError, EOleError, HRESULT, ErrorCode)
QW_EXCEPTION(EOleException, EOleSysError)
QW_EXCEPTION(ESafecallException, Exception)

// Lists, streams and filers
QW_EXCEPTION(EListError, Exception)
QW_EXCEPTION(EStringListError, Exception)
QW_EXCEPTION(EBitsError, Exception)
QW_EXCEPTION(EStreamError, Exception)
QW_EXCEPTION(EFileStreamError, EStreamError)
QW_EXCEPTION(EFCreateError, EFileStreamError)
QW_EXCEPTION(EFOpenError, EFileStreamError)
QW_EXCEPTION(EFilerError, EStreamError)
QW_EXCEPTION(EReadError, EFilerError)
QW_EXCEPTION(EWriteError, EFilerError)
QW_EXCEPTION(EClassNotFound, EFilerError)
QW_EXCEPTION(EMethodNotFound, EFilerError)
QW_EXCEPTION(EInvalidImage, EFilerError)
QW_EXCEPTION(EResNotFound, Exception)
QW_EXCEPTION(EParserError, Exception)
QW_EXCEPTION(EComponentError, Exception)
QW_EXCEPTION(EThread, Exception)

/// Raises the silent EAbort.
[[noreturn]] void Abort();
/// Raises EOSError for the calling thread's last error (errno).
[[noreturn]] void RaiseLastOSError();
// For a code saved earlier, when cleanup between the failure and the throw could change errno. A
// LastError of 0 still raises, with a general message and ErrorCode 0.
[[noreturn]] void RaiseLastOSError(int LastError);
/// Text of an OS error code.
AnsiString SysErrorMessage(int ErrorCode);

}  // namespace qw
