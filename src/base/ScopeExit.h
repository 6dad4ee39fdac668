// Scoped guards: cleanup that runs when a scope ends, by a return or by an exception, as a
// finally block does, and guards for the state flags and saved values it most often restores.
#pragma once

#include <exception>
#include <utility>

namespace qw {

/// Runs Action when the scope ends, however it ends. An error of Action passes on, unless another
/// exception is already on its way: that one goes on and Action's is dropped.
template <class F>
class TScopeExit {
public:
  explicit TScopeExit(F Action) : FAction(std::move(Action)), FExceptions(std::uncaught_exceptions()) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == FExceptions) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {}
  }

private:
  F FAction;
  int FExceptions;
};

/// Calls Begin on Target now and End when the scope ends: a pair of state calls, such as
/// BeginUpdate and EndUpdate, that stays balanced by a return or an exception too.
template <class T, auto Begin, auto End>
class TPairScope {
public:
  explicit TPairScope(T& Target) : FEnd(Start(Target)) {}

private:
  struct TEnd {
    T& Target;
    void operator()() const { (Target.*End)(); }
  };
  static TEnd Start(T& Target) {
    (Target.*Begin)();
    return {Target};
  }
  TScopeExit<TEnd> FEnd;
};

/// Gives Var the value Value until the scope ends, and its old value back then.
template <class T, class V>
[[nodiscard]] auto ScopedValue(T& Var, V&& Value) {
  T Old = std::exchange(Var, std::forward<V>(Value));
  return TScopeExit([&Var, Old = std::move(Old)]() mutable { Var = std::move(Old); });
}

/// Includes Item in the set States until the scope ends, and excludes it then: a state flag
/// raised for a piece of work.
template <class S, class E>
[[nodiscard]] auto ScopedInclude(S& States, E Item) {
  States.Include(Item);
  return TScopeExit([&States, Item] { States.Exclude(Item); });
}

}  // namespace qw
