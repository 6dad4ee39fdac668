// The procedures through which higher layers plug into this library. Every layer that a higher
// one must call back gathers them in one table: TBaseHooks here, TUiHooks (ui/Hooks.h) for the
// class library, TRtlHooks (host-contract/Hooks.h) for the runtime library. A table is read through its
// accessor (BaseHooks()) and changed only as a whole: InstallHooks puts a complete table in place
// and answers the one it replaced. A unit that plugs in copies the table in force, fills its
// entries, installs the copy in its start-up and puts the previous table back in its shut-down;
// the start-up table runs those in order and backwards, so installations nest. Tests do the same
// for a scope with TScopedHooks. Tables are installed on the main thread, before the threads that
// read them start.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/Forward.h"

namespace qw {

/// Hooks through which a higher layer adapts what form streams give (translated texts, fonts that
/// follow a language): BeginData and EndData run around the reading of each component's data (its
/// properties and children; EndData also when the read fails), and TextProperty may replace the
/// text read for a string property of Instance. Nil hooks do nothing.
struct TFormReadHooks {
  void (*BeginData)(TReader& Reader, TComponent* Instance) = nullptr;
  void (*EndData)(TReader& Reader, TComponent* Instance) = nullptr;
  void (*TextProperty)(TReader& Reader, TPersistent* Instance, std::string_view PropName, WideString& Value) = nullptr;
};

/// What the language runtime asks of the layers above it. Every entry is nil until a unit
/// installs it; nil means the behaviour each entry names.
struct TBaseHooks {
  /// How objects become Variants for handlers that see their arguments as Variants, and back:
  /// the script engine's object wrappers. Nil: an object is its address as an Int64 Variant.
  Variant (*ObjectToVariant)(TObject* Obj) = nullptr;
  TObject* (*VariantToObject)(const Variant& V) = nullptr;
  /// The reading of form streams (the runtime library's translations and fonts).
  TFormReadHooks FormRead;
  /// Puts component classes on a page of the form designer's palette (RegisterComponents); the
  /// designer installs it. Nil: there is no designer, and registering fails.
  void (*RegisterComponents)(std::string_view Page, std::span<const TClass> Classes) = nullptr;
};

/// The table of each kind in force; read it through the layer's accessor.
template <class THooks>
inline THooks InstalledHooks{};

/// Puts Hooks in place of the whole table of its kind; answers the table it replaced.
template <class THooks>
THooks InstallHooks(const THooks& Hooks) {
  return std::exchange(InstalledHooks<THooks>, Hooks);
}

inline const TBaseHooks& BaseHooks() { return InstalledHooks<TBaseHooks>; }

/// Installs a table for its lifetime and puts the previous one back at its end: in a test's scope,
/// or held by a unit from its start-up to its shut-down.
///   TScopedHooks Guard(&TBaseHooks::ObjectToVariant, &Wrap);          // one entry
///   TScopedHooks<TUiHooks> Guard([](TUiHooks& H) { H.FormShow = ...; });  // several
template <class THooks>
class TScopedHooks {
public:
  explicit TScopedHooks(const THooks& Hooks) : FPrevious(InstallHooks(Hooks)) {}
  /// The table in force with the changes Change makes to a copy of it.
  template <class F>
  requires std::is_invocable_v<F&, THooks&>
  explicit TScopedHooks(F Change) : FPrevious(InstalledHooks<THooks>) {
    THooks Changed = FPrevious;
    Change(Changed);
    InstallHooks(Changed);
  }
  /// The table in force with one entry replaced.
  template <class T>
  TScopedHooks(T THooks::*Entry, std::type_identity_t<T> Value) : FPrevious(InstalledHooks<THooks>) {
    THooks Changed = FPrevious;
    Changed.*Entry = Value;
    InstallHooks(Changed);
  }
  ~TScopedHooks() { InstallHooks(FPrevious); }
  TScopedHooks(const TScopedHooks&) = delete;
  TScopedHooks& operator=(const TScopedHooks&) = delete;

  /// The table that was in force before this one.
  const THooks& Previous() const { return FPrevious; }

private:
  THooks FPrevious;
};

/// Called by every object's destructor, once set, with the dying object (at its TObject level:
/// an identity only): the script engine's free notification. It stands outside the tables
/// because objects die on any thread at any moment: the first registration sets it, from
/// whichever thread makes it, and it stays for the life of the process.
void SetObjectFreeHook(void (*Hook)(TObject* Obj));

}  // namespace qw
