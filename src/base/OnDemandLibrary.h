// System libraries that few runs need, opened on their first use instead of with the program:
// loading a library with the module costs every start its loading, binding and start-up code,
// and that of every library it brings in.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <type_traits>

namespace qw {

/// A shared library opened on first use, by its file name (the library's "soname"), whose
/// functions are a table: Names[i] is resolved into Addresses[i] when it opens, on the first call
/// of any of them (TOnDemandEntry, QW_ON_DEMAND_TABLE) or on Open. Purpose says what fails without
/// the library ("Drawing"), for the error of a call that cannot open it.
class TOnDemandLibrary {
public:
  constexpr TOnDemandLibrary(const char* FileName, const char* Purpose, const char* const* Names,
                             std::atomic<void*>* Addresses, unsigned Count)
      : FFileName(FileName), FPurpose(Purpose), FNames(Names), FAddresses(Addresses), FCount(Count) {}
  TOnDemandLibrary(const TOnDemandLibrary&) = delete;
  TOnDemandLibrary& operator=(const TOnDemandLibrary&) = delete;

  /// Opens the library once and resolves every function of its table; false when the library or
  /// one of the functions is missing (then none of them may be called). Safe on any thread.
  bool Open();
  const char* FileName() const { return FFileName; }
  /// Why the last Open failed, in words a user can act on ("the library libx.so.1 cannot be
  /// loaded: ..."); empty while it has not failed.
  const std::string& Error() const { return FError; }

  /// The address of the table's function Index, the library opened first if it is not yet.
  /// Throws an Exception that names the library and why it cannot be loaded.
  void* Address(unsigned Index) {
    void* P = FAddresses[Index].load(std::memory_order_acquire);
    return P ? P : Resolve(Index);
  }

private:
  bool Load();
  [[gnu::noinline, gnu::cold]] void* Resolve(unsigned Index);

  const char* FFileName;
  const char* FPurpose;
  const char* const* FNames;
  std::atomic<void*>* FAddresses;
  unsigned FCount;
  std::once_flag FOnce;
  bool FLoaded = false;
  std::string FError;
};

/// A function of a library's table, called as the function itself: the first call of any of the
/// table's functions opens the library. An empty object, constant-initialised: nothing runs at start.
template <TOnDemandLibrary& Library, unsigned Index, class F>
struct TOnDemandEntry;

/// An object that the library defines (a table's entry whose type is not a function): its
/// address is taken as it would be with the library linked, &name, which opens the library.
template <TOnDemandLibrary& Library, unsigned Index, class T>
  requires(!std::is_function_v<T>)
struct TOnDemandEntry<Library, Index, T> {
  T* operator&() const { return static_cast<T*>(Library.Address(Index)); }
};

template <TOnDemandLibrary& Library, unsigned Index, class R, bool NoExcept, class... A>
struct TOnDemandEntry<Library, Index, R(A...) noexcept(NoExcept)> {
  R operator()(A... Args) const { return reinterpret_cast<R (*)(A...)>(Library.Address(Index))(Args...); }
};

template <TOnDemandLibrary& Library, unsigned Index, class R, bool NoExcept, class... A>
struct TOnDemandEntry<Library, Index, R(A..., ...) noexcept(NoExcept)> {
  template <class... V>
  R operator()(A... Args, V... More) const {
    return reinterpret_cast<R (*)(A..., ...)>(Library.Address(Index))(Args..., More...);
  }
};

}  // namespace qw

/// Declares, in the current namespace, the functions of the library Library (a TOnDemandLibrary
/// defined with QW_ON_DEMAND_LIBRARY) under their own names, so that the calls of the code in
/// that namespace read as they would with the library linked. List(X, L) lists them as X(L, name):
///     #define QW_EXAMPLE_FUNCTIONS(X, L) X(L, example_open) X(L, example_close)
///     extern TOnDemandLibrary LibExample;
///     QW_ON_DEMAND_TABLE(LibExample, QW_EXAMPLE_FUNCTIONS)
#define QW_ON_DEMAND_TABLE(Library, List)                          \
  namespace Library##Index {                                        \
  enum : unsigned { List(QW_ON_DEMAND_INDEX_, Library) Count };     \
  }                                                                 \
  List(QW_ON_DEMAND_ENTRY_, Library)
#define QW_ON_DEMAND_INDEX_(Library, F) F,
// (A function's attributes, such as the sentinel of a variable argument list, are not the entry's.)
#define QW_ON_DEMAND_ENTRY_(Library, F)                                             \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wignored-attributes\"") \
  constexpr ::qw::TOnDemandEntry<Library, Library##Index::F, decltype(::F)> F{};    \
  _Pragma("GCC diagnostic pop")

/// Defines the library Library of QW_ON_DEMAND_TABLE (in one source file, in the same namespace),
/// found by its file name FileName; Purpose names what fails without it.
#define QW_ON_DEMAND_LIBRARY(Library, List, FileName, Purpose)                                   \
  namespace Library##Index {                                                                     \
  constexpr const char* Names[] = {List(QW_ON_DEMAND_NAME_, Library)};                           \
  constinit std::atomic<void*> Addresses[Count] = {};                                            \
  }                                                                                              \
  constinit ::qw::TOnDemandLibrary Library(FileName, Purpose, Library##Index::Names,             \
                                           Library##Index::Addresses, Library##Index::Count);
#define QW_ON_DEMAND_NAME_(Library, F) #F,
