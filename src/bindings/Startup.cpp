#include "bindings/Startup.h"

#include "base/FormatSettings.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"

namespace qw {

namespace {

bool RegisteredActnList = false;
bool RegisteredButtons = false;
bool RegisteredCheckLst = false;
bool RegisteredClasses = false;
bool RegisteredComCtrls = false;
bool RegisteredControls = false;
bool RegisteredSystem = false;
bool RegisteredSysUtils = false;
bool RegisteredTabNotBk = false;
bool RegisteredTabs = false;
bool RegisteredToolWin = false;

void RegisterOnce(bool& Done, const bind::TUnit& Unit) {
  if (Done) return;
  bind::RegisterUnit(Unit);
  Done = true;
}

}  // namespace

void Initialize_ActnList_2007() { RegisterOnce(RegisteredActnList, ActnList_2007()); }
void Initialize_Buttons_2007() { RegisterOnce(RegisteredButtons, Buttons_2007()); }
void Initialize_CheckLst_2007() { RegisterOnce(RegisteredCheckLst, CheckLst_2007()); }
void Initialize_Classes_2007() { RegisterOnce(RegisteredClasses, Classes_2007()); }
void Initialize_ComCtrls_2007() { RegisterOnce(RegisteredComCtrls, ComCtrls_2007()); }
void Initialize_Controls_2007() { RegisterOnce(RegisteredControls, Controls_2007()); }
void Initialize_System_2007() { RegisterOnce(RegisteredSystem, System_2007()); }
void Initialize_SysUtils_2007() { RegisterOnce(RegisteredSysUtils, SysUtils_2007()); }

void Initialize_TabNotBk_2007() { RegisterOnce(RegisteredTabNotBk, TabNotBk_2007()); }
void Initialize_Tabs_2007() { RegisterOnce(RegisteredTabs, Tabs_2007()); }
void Initialize_ToolWin_2007() { RegisterOnce(RegisteredToolWin, ToolWin_2007()); }

void Finalize_Bindings() {
  RegisteredActnList = false;
  RegisteredButtons = false;
  RegisteredCheckLst = false;
  RegisteredClasses = false;
  RegisteredComCtrls = false;
  RegisteredControls = false;
  Finalize_Controls_2007();
  RegisteredSystem = false;
  RegisteredSysUtils = false;
  RegisteredTabNotBk = false;
  RegisteredTabs = false;
  RegisteredToolWin = false;
  ScriptFormatSettings() = TFormatSettings();
}

}  // namespace qw
