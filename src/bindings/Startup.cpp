#include "bindings/Startup.h"

#include "base/DateUtils.h"
#include "base/FormatSettings.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"

namespace qw {

namespace {

bool RegisteredClasses = false;
bool RegisteredDateUtils = false;
bool RegisteredIniFiles = false;
bool RegisteredMath = false;
bool RegisteredSystem = false;
bool RegisteredSysUtils = false;
bool RegisteredTypes = false;
bool RegisteredVariants = false;
bool RegisteredWinImp = false;

void RegisterOnce(bool& Done, const bind::TUnit& Unit) {
  if (Done) return;
  bind::RegisterUnit(Unit);
  Done = true;
}

}  // namespace

void Initialize_Classes_2007() { RegisterOnce(RegisteredClasses, Classes_2007()); }
void Initialize_DateUtils_2007() { RegisterOnce(RegisteredDateUtils, DateUtils_2007()); }
void Initialize_IniFiles_2007() { RegisterOnce(RegisteredIniFiles, IniFiles_2007()); }
void Initialize_Math_2007() { RegisterOnce(RegisteredMath, Math_2007()); }
void Initialize_System_2007() { RegisterOnce(RegisteredSystem, System_2007()); }
void Initialize_SysUtils_2007() { RegisterOnce(RegisteredSysUtils, SysUtils_2007()); }
void Initialize_Types_2007() { RegisterOnce(RegisteredTypes, Types_2007()); }
void Initialize_Variants_2007() { RegisterOnce(RegisteredVariants, Variants_2007()); }
void Initialize_win_imp() { RegisterOnce(RegisteredWinImp, win_imp()); }

void Finalize_Bindings() {
  RegisteredClasses = false;
  RegisteredDateUtils = false;
  RegisteredIniFiles = false;
  RegisteredMath = false;
  RegisteredSystem = false;
  RegisteredSysUtils = false;
  RegisteredTypes = false;
  RegisteredVariants = false;
  RegisteredWinImp = false;
  ScriptFormatSettings() = TFormatSettings();
  ApproxDaysPerMonth() = 30.4375;
  ApproxDaysPerYear() = 365.25;
  ResetMathSettings();
  ResetVariantSettings();
}

}  // namespace qw
