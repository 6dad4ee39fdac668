// The binding units one by one, in the order the module starts them (Initialize_ScriptBindings),
// and the table of the names they register.
#pragma once

namespace qw {

struct TRegisteredNameIndex;

/// Registers the first Count units that have not registered since Initialize_ScriptBindings.
void RegisterScriptBindingUnits(unsigned Count);
unsigned ScriptBindingUnitCount();
/// How many units have registered since Initialize_ScriptBindings.
unsigned ScriptBindingUnitsDone();
/// The names the units register, by kind, with the number of the unit that first registers each:
/// a table the build makes by registering them one by one (BindingNames.cpp of the build folder).
/// The program that makes it, and the host program's own copy of the engine, go without (nullptr);
/// hidden, so that a program without it asks the loader nothing for it.
[[gnu::weak, gnu::visibility("hidden")]] const TRegisteredNameIndex* BindingUnitNames();

}  // namespace qw
