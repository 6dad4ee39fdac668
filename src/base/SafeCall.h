// The safecall boundary: an interface operation answers a status code, never an exception, and
// carries its result in a trailing out parameter. SafeCall runs an implementation body; OleCheck
// turns a failure code back into an exception on the caller's side.
//
//   HRESULT TServerModule::GetModuleName(WideString* Result) {
//     return SafeCall([&] { *Result = FModuleName; });
//   }
//   WideString Name = OleCheck(&IServerModule::GetModuleName, Module);
#pragma once

#include <type_traits>

#include "base/Com.h"
#include "base/Forward.h"

namespace qw {

/// What the boundary caught: the exception object when it is of the Exception family (nullptr
/// for anything else) and its message.
struct TCaughtException {
  const Exception* Object;
  const AnsiString& Message;
};

/// Called by the boundary with every exception it catches, after the thread's error information
/// was recorded. A hook that replaces another should call the one it replaced.
using TRaiseHook = void (*)(const TCaughtException& E);
/// Installs Hook (nil removes it) and answers the previous one.
TRaiseHook SetRaiseHook(TRaiseHook Hook);

/// The source name recorded with the error information: the file name of the module's own
/// library unless set.
WideString SafeCallErrorSource();
void SetSafeCallErrorSource(const WideString& Source);

/// Inside a catch block: records the exception in flight as the thread's error information, calls
/// the raise hook and answers E_UNEXPECTED.
HRESULT HandleSafeCallException() noexcept;

/// Runs Body and answers S_OK (or Body's own status when it returns one); any exception becomes
/// E_UNEXPECTED with its message recorded as the thread's error information.
template <class F>
HRESULT SafeCall(F&& Body) noexcept {
  try {
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, HRESULT>) {
      return Body();
    } else {
      Body();
      return S_OK;
    }
  } catch (...) {
    return HandleSafeCallException();
  }
}

/// Raises the failure Status in the caller's code: ESafecallException with the recorded message
/// when the thread holds error information, otherwise EOleSysError with the code's text.
[[noreturn]] void RaiseSafeCallError(HRESULT Status);
/// Raises for the failure of a call to a nil interface.
[[noreturn]] void RaiseNilInterfaceCall();

/// Checks the status of an interface call: a failure raises (see RaiseSafeCallError).
inline void OleCheck(HRESULT Status) {
  if (Status < 0) [[unlikely]]
    RaiseSafeCallError(Status);
}
inline void SafeCallCheck(HRESULT Status) { OleCheck(Status); }

namespace detail {
template <class... Ts>
struct TLastType {
  using Type = void;
};
template <class T>
struct TLastType<T> {
  using Type = T;
};
template <class T, class U, class... Ts>
struct TLastType<T, U, Ts...> : TLastType<U, Ts...> {};

template <class T>
T* RawIntf(T* P) {
  return P;
}
template <class T>
T* RawIntf(const ComPtr<T>& P) {
  return P.Get();
}
}  // namespace detail

/// Calls a safecall operation and checks its status. Given every argument but the trailing out
/// parameter it answers the out value (an interface as a ComPtr); given all of them, nothing.
///   WideString Kind = OleCheck(&IServerDocument::GetKind, Doc);
///   OleCheck(&IServerDocument::SetModified, Doc, -1);
template <class C, class... Ps, class Target, class... As>
auto OleCheck(HRESULT (C::*Method)(Ps...), const Target& Obj, As&&... Args) {
  C* Self = detail::RawIntf(Obj);
  if (!Self) [[unlikely]]
    RaiseNilInterfaceCall();
  if constexpr (sizeof...(As) == sizeof...(Ps)) {
    OleCheck((Self->*Method)(std::forward<As>(Args)...));
  } else {
    static_assert(sizeof...(As) + 1 == sizeof...(Ps), "pass every argument but the trailing out one");
    using TOut = std::remove_pointer_t<typename detail::TLastType<Ps...>::Type>;
    if constexpr (std::is_pointer_v<TOut> && std::is_base_of_v<IInterface, std::remove_pointer_t<TOut>>) {
      ComPtr<std::remove_pointer_t<TOut>> Result;
      OleCheck((Self->*Method)(std::forward<As>(Args)..., Result.Put()));
      return Result;
    } else {
      TOut Result{};
      OleCheck((Self->*Method)(std::forward<As>(Args)..., &Result));
      return Result;
    }
  }
}

}  // namespace qw
