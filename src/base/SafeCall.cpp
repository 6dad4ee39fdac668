/*
 * Carries exceptions across calls that can return only a status code. On the called side,
 * HandleSafeCallException turns the exception in flight into error info plus E_UNEXPECTED; on the
 * calling side, RaiseSafeCallError turns these back into an exception. The hook and the source
 * name are process-wide, the first atomic, the second under a mutex.
 */
#include "base/SafeCall.h"

#include <exception>
#include <mutex>

#include "base/ErrorInfo.h"
#include "base/Exceptions.h"
#include "base/Modules.h"
#include "base/Strings.h"

namespace qw {

namespace {

std::atomic<TRaiseHook> RaiseHook{nullptr};

std::mutex SourceLock;
WideString* ErrorSource = nullptr;  // guarded by SourceLock; nil until first needed

WideString ModuleFileNameOnly() {
  const AnsiString File = ObjectFileOf(reinterpret_cast<void*>(&ModuleFileNameOnly));
  std::string_view Path(File);
  // "/opt/app/libx.so" gives "libx.so"; a path without a slash is kept whole.
  size_t Slash = Path.rfind('/');
  return Utf8ToWide(Slash == Path.npos ? Path : Path.substr(Slash + 1));
}

void Record(const Exception* Object, const AnsiString& Message) {
  RecordErrorInfo(SafeCallErrorSource(), Utf8ToWide(Message));
  // Runs after the error info is recorded, so a throwing hook cannot prevent that.
  if (TRaiseHook Hook = RaiseHook.load(std::memory_order_acquire)) Hook({Object, Message});
}

}  // namespace

TRaiseHook SetRaiseHook(TRaiseHook Hook) { return RaiseHook.exchange(Hook, std::memory_order_acq_rel); }

WideString SafeCallErrorSource() {
  std::lock_guard Guard(SourceLock);
  if (!ErrorSource) ErrorSource = new WideString(ModuleFileNameOnly());
  return *ErrorSource;
}

void SetSafeCallErrorSource(const WideString& Source) {
  std::lock_guard Guard(SourceLock);
  if (!ErrorSource) ErrorSource = new WideString(Source);
  else *ErrorSource = Source;
}

// Call only from inside a catch block: the bare rethrow terminates the program when no exception
// is being handled.
HRESULT HandleSafeCallException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& E) {
      Record(&E, E.Message);
    } catch (const std::exception& E) {
      Record(nullptr, E.what());
    } catch (...) {
      Record(nullptr, "Exception in safecall method");
    }
  } catch (...) {
    // Recording failed (out of memory or a failing hook): the status code still goes back.
  }
  return E_UNEXPECTED;
}

void RaiseSafeCallError(HRESULT Status) {
  ComPtr<IErrorInfo> Info;
  WideString Description;
  if (GetErrorInfo(0, Info.Put()) == S_OK && Info) Info->GetDescription(&Description);
  // A recorded text wins over Status, which is then dropped.
  if (!Description.empty()) throw ESafecallException(WideToUtf8(Description));
  throw EOleSysError(HResultMessage(Status), Status);
}

void RaiseNilInterfaceCall() { throw EAccessViolation("Access violation: call through a nil interface"); }

}  // namespace qw
