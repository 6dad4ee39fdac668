/*
 * Hands the description of each script unit to the engine, at most once for as long as that unit's
 * flag stays set. An Initialize function fetches the description from the function named like
 * itself without the prefix, then passes it with a file-local flag to RegisterOnce, which does the
 * registering. Finalize_Bindings is the counterpart for shut-down: it clears flags and puts
 * settings that scripts may have changed back to their defaults. The Initialize functions don't
 * check one another, so the order in which units register is decided wholly by the caller.
 */
#include "bindings/Startup.h"

#include "base/DateUtils.h"
#include "base/FormatSettings.h"
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "bindings/Units.h"

namespace qw {

namespace {

// One flag for each unit, true once RegisterOnce has registered it. They sit in the unnamed
// namespace, so only the functions below can read or change them. They start false, which makes
// the first Initialize call for a unit the one that registers.
bool RegisteredActnList = false;
bool RegisteredButtons = false;
bool RegisteredCheckLst = false;
bool RegisteredClasses = false;
bool RegisteredClipbrd = false;
bool RegisteredComCtrls = false;
bool RegisteredContnrs = false;
bool RegisteredControls = false;
bool RegisteredDateUtils = false;
bool RegisteredDB = false;
bool RegisteredDBActns = false;
bool RegisteredDBClient = false;
bool RegisteredDBCommon = false;
bool RegisteredDBCtrls = false;
bool RegisteredDBGrids = false;
// Spelt in lower case after the unit's own name, dblookup, like its Initialize function.
bool Registereddblookup = false;
bool RegisteredProvider = false;
bool RegisteredSConnect = false;
bool RegisteredObjBrkr = false;
bool RegisteredMidasCon = false;
bool RegisteredADODB = false;
bool RegisteredDialogs = false;
bool RegisteredIniFiles = false;
bool RegisteredMath = false;
bool RegisteredMenus = false;
bool RegisteredMessages = false;
bool RegisteredSystem = false;
bool RegisteredSysUtils = false;
bool RegisteredTabNotBk = false;
bool RegisteredTabs = false;
bool RegisteredToolWin = false;
bool RegisteredTypes = false;
bool RegisteredVariants = false;
bool RegisteredWinImp = false;
bool RegisteredMask = false;
bool RegisteredGrids = false;
bool RegisteredGraphics = false;
bool RegisteredPrinters = false;
bool RegisteredRegistry = false;
bool RegisteredFileCtrl = false;
bool RegisteredForms = false;
bool RegisteredExtDlgs = false;
bool RegisteredStdCtrls = false;
bool RegisteredExtCtrls = false;
bool RegisteredImgList = false;
bool RegisteredStdActns = false;
bool RegisteredMPlayer = false;
bool RegisteredOleCtnrs = false;
bool RegisteredOleCtrls = false;

// Done is taken by reference because the call must change the caller's flag itself. Unit has
// already been fetched when the test below runs, so a repeated call still calls the unit's
// function, but goes no further than that.
void RegisterOnce(bool& Done, const bind::TUnit& Unit) {
  if (Done) return;
  bind::RegisterUnit(Unit);
  // Set only after RegisterUnit has returned: if that call throws, the flag stays false and a
  // later Initialize call tries the unit again.
  Done = true;
}

}  // namespace

// The functions below share one pattern: a flag paired with the unit of the same name. The pairing
// is written by hand and matters, since two units sharing a flag would let only the first of them
// register.
void Initialize_ActnList_2007() { RegisterOnce(RegisteredActnList, ActnList_2007()); }
void Initialize_Buttons_2007() { RegisterOnce(RegisteredButtons, Buttons_2007()); }
void Initialize_CheckLst_2007() { RegisterOnce(RegisteredCheckLst, CheckLst_2007()); }
void Initialize_Classes_2007() { RegisterOnce(RegisteredClasses, Classes_2007()); }
void Initialize_Clipbrd_2007() { RegisterOnce(RegisteredClipbrd, Clipbrd_2007()); }
void Initialize_ComCtrls_2007() { RegisterOnce(RegisteredComCtrls, ComCtrls_2007()); }
void Initialize_Contnrs_2007() { RegisterOnce(RegisteredContnrs, Contnrs_2007()); }
void Initialize_Controls_2007() { RegisterOnce(RegisteredControls, Controls_2007()); }
void Initialize_DateUtils_2007() { RegisterOnce(RegisteredDateUtils, DateUtils_2007()); }
void Initialize_DB_2007() { RegisterOnce(RegisteredDB, DB_2007()); }
void Initialize_DBActns_2007() { RegisterOnce(RegisteredDBActns, DBActns_2007()); }
void Initialize_DBClient_2007() { RegisterOnce(RegisteredDBClient, DBClient_2007()); }
void Initialize_DBCommon_2007() { RegisterOnce(RegisteredDBCommon, DBCommon_2007()); }
void Initialize_DBCtrls_2007() { RegisterOnce(RegisteredDBCtrls, DBCtrls_2007()); }
void Initialize_DBGrids_2007() { RegisterOnce(RegisteredDBGrids, DBGrids_2007()); }
void Initialize_dblookup_2007() { RegisterOnce(Registereddblookup, dblookup_2007()); }
void Initialize_Provider_2007() { RegisterOnce(RegisteredProvider, Provider_2007()); }
void Initialize_SConnect_2007() { RegisterOnce(RegisteredSConnect, SConnect_2007()); }
void Initialize_ObjBrkr_2007() { RegisterOnce(RegisteredObjBrkr, ObjBrkr_2007()); }
void Initialize_MidasCon_2007() { RegisterOnce(RegisteredMidasCon, MidasCon_2007()); }
void Initialize_ADODB_2007() { RegisterOnce(RegisteredADODB, ADODB_2007()); }
void Initialize_Dialogs_2007() { RegisterOnce(RegisteredDialogs, Dialogs_2007()); }
void Initialize_IniFiles_2007() { RegisterOnce(RegisteredIniFiles, IniFiles_2007()); }
void Initialize_Math_2007() { RegisterOnce(RegisteredMath, Math_2007()); }
void Initialize_Menus_2007() { RegisterOnce(RegisteredMenus, Menus_2007()); }
void Initialize_Messages_2007() { RegisterOnce(RegisteredMessages, Messages_2007()); }
void Initialize_System_2007() { RegisterOnce(RegisteredSystem, System_2007()); }
void Initialize_SysUtils_2007() { RegisterOnce(RegisteredSysUtils, SysUtils_2007()); }
void Initialize_Types_2007() { RegisterOnce(RegisteredTypes, Types_2007()); }
void Initialize_Variants_2007() { RegisterOnce(RegisteredVariants, Variants_2007()); }
// The unit name here carries no year suffix, so neither does the function; its flag is spelt
// RegisteredWinImp.
void Initialize_win_imp() { RegisterOnce(RegisteredWinImp, win_imp()); }
void Initialize_Mask_2007() { RegisterOnce(RegisteredMask, Mask_2007()); }
void Initialize_Grids_2007() { RegisterOnce(RegisteredGrids, Grids_2007()); }
void Initialize_Graphics_2007() { RegisterOnce(RegisteredGraphics, Graphics_2007()); }
void Initialize_Printers_2007() { RegisterOnce(RegisteredPrinters, Printers_2007()); }
void Initialize_Registry_2007() { RegisterOnce(RegisteredRegistry, Registry_2007()); }
void Initialize_FileCtrl_2007() { RegisterOnce(RegisteredFileCtrl, FileCtrl_2007()); }
void Initialize_Forms_2007() { RegisterOnce(RegisteredForms, Forms_2007()); }
void Initialize_ExtDlgs_2007() { RegisterOnce(RegisteredExtDlgs, ExtDlgs_2007()); }
void Initialize_StdCtrls_2007() { RegisterOnce(RegisteredStdCtrls, StdCtrls_2007()); }
void Initialize_ExtCtrls_2007() { RegisterOnce(RegisteredExtCtrls, ExtCtrls_2007()); }
void Initialize_ImgList_2007() { RegisterOnce(RegisteredImgList, ImgList_2007()); }
void Initialize_StdActns_2007() { RegisterOnce(RegisteredStdActns, StdActns_2007()); }
void Initialize_MPlayer_2007() { RegisterOnce(RegisteredMPlayer, MPlayer_2007()); }
void Initialize_OleCtnrs_2007() { RegisterOnce(RegisteredOleCtnrs, OleCtnrs_2007()); }
void Initialize_OleCtrls_2007() { RegisterOnce(RegisteredOleCtrls, OleCtrls_2007()); }

// These three follow the same pattern as the block above. None of them makes sure that a unit it
// relies on has been registered, so the calling order has to see to that.
void Initialize_TabNotBk_2007() { RegisterOnce(RegisteredTabNotBk, TabNotBk_2007()); }
void Initialize_Tabs_2007() { RegisterOnce(RegisteredTabs, Tabs_2007()); }
void Initialize_ToolWin_2007() { RegisterOnce(RegisteredToolWin, ToolWin_2007()); }

// Takes nothing out of the engine. It only makes this module forget what it registered, so it
// belongs to a shut-down in which the registries are rebuilt; with the old registries still in
// use, the next Initialize call would register the same unit a second time.
void Finalize_Bindings() {
  // A flag still true at the next start would make RegisterOnce return at once, and the fresh
  // registries would lack that unit.
  RegisteredActnList = false;
  RegisteredButtons = false;
  RegisteredCheckLst = false;
  RegisteredClasses = false;
  RegisteredClipbrd = false;
  RegisteredComCtrls = false;
  RegisteredContnrs = false;
  RegisteredControls = false;
  RegisteredDateUtils = false;
  RegisteredDB = false;
  RegisteredDBActns = false;
  RegisteredDBClient = false;
  RegisteredDBCommon = false;
  RegisteredDBCtrls = false;
  RegisteredDBGrids = false;
  Registereddblookup = false;
  RegisteredProvider = false;
  RegisteredADODB = false;
  RegisteredDialogs = false;
  RegisteredIniFiles = false;
  RegisteredMath = false;
  RegisteredMenus = false;
  RegisteredMessages = false;
  RegisteredSystem = false;
  RegisteredSysUtils = false;
  RegisteredTabNotBk = false;
  RegisteredTabs = false;
  RegisteredToolWin = false;
  RegisteredTypes = false;
  RegisteredVariants = false;
  RegisteredWinImp = false;
  RegisteredMask = false;
  RegisteredGrids = false;
  RegisteredGraphics = false;
  RegisteredPrinters = false;
  RegisteredRegistry = false;
  RegisteredFileCtrl = false;
  RegisteredForms = false;
  RegisteredExtDlgs = false;
  RegisteredStdCtrls = false;
  RegisteredExtCtrls = false;
  RegisteredImgList = false;
  RegisteredStdActns = false;
  RegisteredMPlayer = false;
  RegisteredOleCtnrs = false;
  RegisteredOleCtrls = false;
  // The controls and forms units have finalizers of their own, called here after the flags are
  // cleared.
  Finalize_Controls_2007();
  Finalize_Forms_2007();
  // The function returns a reference to the shared settings, so this assignment overwrites them in
  // place with a freshly constructed set.
  ScriptFormatSettings() = TFormatSettings();
  // The average month, a twelfth of the average year below: 365.25 / 12 = 30.4375 days.
  ApproxDaysPerMonth() = 30.4375;
  // The average over four years with one leap day: (3 * 365 + 366) / 4 = 365.25 days. Scripts can
  // assign both lengths, so without these two lines a changed value would carry over into the next
  // start.
  ApproxDaysPerYear() = 365.25;
  // These four put back state that other units hold outside this file.
  ResetMathSettings();
  ResetVariantSettings();
  ResetSystemVariables();
  ResetClipboardSettings();
}

}  // namespace qw
