// System libraries that few runs need, opened on their first use instead of with the program:
// loading a library with the module costs every start its loading, binding and start-up code,
// and that of every library it brings in.
#pragma once

#include <mutex>
#include <string>

namespace qw {

class TOnDemandFunctionBase;

/// A shared library opened on first use, by its file name (the library's "soname").
class TOnDemandLibrary {
public:
  constexpr explicit TOnDemandLibrary(const char* FileName) : FFileName(FileName) {}
  TOnDemandLibrary(const TOnDemandLibrary&) = delete;
  TOnDemandLibrary& operator=(const TOnDemandLibrary&) = delete;

  /// Opens the library once and resolves every function declared on it; false when the library
  /// or one of the functions is missing (then none of them may be called). Safe on any thread.
  bool Open();
  const char* FileName() const { return FFileName; }
  /// Why the last Open failed, in words a user can act on ("the library libx.so.1 cannot be
  /// loaded: ..."); empty while it has not failed.
  const std::string& Error() const { return FError; }

private:
  friend class TOnDemandFunctionBase;
  bool Load();

  const char* FFileName;
  TOnDemandFunctionBase* FFunctions = nullptr;  // those declared on the library, last first
  std::once_flag FOnce;
  bool FLoaded = false;
  std::string FError;
};

class TOnDemandFunctionBase {
protected:
  TOnDemandFunctionBase(TOnDemandLibrary& Library, const char* Name);
  void* FAddress = nullptr;

private:
  friend class TOnDemandLibrary;
  const char* FName;
  TOnDemandFunctionBase* FNext;
};

template <class F>
class TOnDemandFunction;

/// A function of an on-demand library, called as the function itself once its library's Open
/// has succeeded. Declared at namespace scope with the function's own name, it stands in for
/// the library's declaration in the code that calls it:
///     TOnDemandLibrary Library("libexample.so.1");
///     const TOnDemandFunction<decltype(::example_open)> example_open{Library, "example_open"};
template <class R, class... A>
class TOnDemandFunction<R(A...)> : public TOnDemandFunctionBase {
public:
  TOnDemandFunction(TOnDemandLibrary& Library, const char* Name) : TOnDemandFunctionBase(Library, Name) {}
  R operator()(A... Args) const { return reinterpret_cast<R (*)(A...)>(FAddress)(Args...); }
};

/// Declares the function F of the on-demand library Library under F's own name (at namespace scope,
/// in the code that calls it), so that the calls read as they would with the library linked.
#define QW_ON_DEMAND(Library, F) const ::qw::TOnDemandFunction<decltype(::F)> F{Library, #F}

/// A function with a variable argument list (after its fixed ones).
template <class R, class... A>
class TOnDemandFunction<R(A..., ...)> : public TOnDemandFunctionBase {
public:
  TOnDemandFunction(TOnDemandLibrary& Library, const char* Name) : TOnDemandFunctionBase(Library, Name) {}
  template <class... V>
  R operator()(A... Args, V... More) const {
    return reinterpret_cast<R (*)(A..., ...)>(FAddress)(Args..., More...);
  }
};

}  // namespace qw
