// Registration put off until the engine's registries are first used.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/Forward.h"
#include "base/Guid.h"
#include "base/Types.h"

namespace qw {

/// The kinds of name a look-up asks the registries for.
enum TRegisteredNameKind {
  rnConstant,   // a constant
  rnVariable,   // a global variable
  rnClass,      // a class by its name
  rnInterface,  // an interface by its name
  rnGlobal,     // a global routine, property or field (a member of no class)
  rnRunner,     // a routine of a runner class
  rnRoutine,    // a routine of any kind, a class's method included
  rnProperty,   // a property of any class
  rnEvent,      // an event type a script's routine may handle
  rnKindCount
};

/// A name of a TRegisteredNameIndex: its place in the index's text and the number of the first
/// step of the registration that registers it (from 1).
struct TIndexedName {
  uint32_t Offset;
  uint16_t Length;
  uint16_t Step;
};

/// An interface whose entry a registration in steps makes or changes, with the last step that changes
/// it or one of its parents.
struct TIndexedInterface {
  GUID IID;
  unsigned Step;
};

/// Every name, by kind, that a put-off registration registers, each list in the order of
/// CompareNames (ASCII letters folded) and without repeats. A look-up of a name that is not
/// listed for its kind is answered without running the registration. A registration made of steps
/// run in turn (units) may run only the first few: up to the one that registers the name looked up,
/// when the first registration of a name is final for that kind (constants, variables, members of
/// no class, routine and property names). A class or an interface is listed with the last step that
/// changes what it answers (it or an ancestor gains a member or a default), and an event type with
/// the last that registers it, so that the steps up to it answer every look-up in it.
struct TRegisteredNameIndex {
  const char* Text = nullptr;
  std::span<const TIndexedName> Names[rnKindCount];
  /// Runs the first Steps steps that have not run yet; nullptr: the registration runs whole.
  void (*RunSteps)(unsigned Steps) = nullptr;
  /// Every interface entry the steps make or change, found by identifier (an object's interfaces).
  std::span<const TIndexedInterface> Interfaces;
  /// For each kind that the registries list (constants, variables, classes, interfaces, routines),
  /// the places in Names of its names in the lists' order (a sorted string list's, which ignores
  /// case), so that a list needs no sort; empty: the list sorts them.
  std::span<const uint16_t> ListOrder[rnKindCount];
  /// The step that first registers Name as a name of Kind, 0 when none does; for a class, an
  /// interface or an event type, the last that changes it.
  unsigned StepOf(TRegisteredNameKind Kind, std::string_view Name) const;
  /// The last step that changes what Class's entries answer, its ancestors' included; 0 for none.
  unsigned StepOfClass(TClass Class) const;
  /// The last step that changes the entries of Object's class or of an interface it implements.
  unsigned StepOfObject(TObject* Object) const;
};

/// Puts Start off until the registries are first used, read or written: it then runs once, on
/// the thread that uses them first, before that use, so that what it registers comes before
/// whatever was registered after this call. A process that never looks a name up never runs it.
/// With Names, a look-up of a name Start does not register is answered without it, and one of a
/// name it registers may run only its first steps (TRegisteredNameIndex::RunSteps).
void RegisterOnFirstUse(void (*Start)(), const TRegisteredNameIndex* Names = nullptr);
/// Forgets Start if it has not run yet (its unit ends before anything used the registries).
void DropFirstUse(void (*Start)());

/// Every name of Kind the registries hold, once each, after what is pending ran.
std::vector<AnsiString> RegisteredNamesOf(TRegisteredNameKind Kind);

}  // namespace qw
