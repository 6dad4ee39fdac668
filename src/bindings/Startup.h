// The binding units' start-up procedures, which the module's start-up table runs (src/Library.cpp)
// after the script engine's registries exist. Each registers its unit once; the engine keeps the
// registrations until its own shut-down.
#pragma once

namespace qw {

void Initialize_ActnList_2007();
void Initialize_Buttons_2007();
void Initialize_CheckLst_2007();
void Initialize_Classes_2007();
void Initialize_Clipbrd_2007();
void Initialize_ComCtrls_2007();
void Initialize_Contnrs_2007();
void Initialize_Controls_2007();
void Initialize_DateUtils_2007();
/// The data-access units, after the common-controls unit (whose arDefault scripts keep).
void Initialize_DB_2007();
void Initialize_DBActns_2007();
void Initialize_DBClient_2007();
void Initialize_DBCommon_2007();
void Initialize_DBCtrls_2007();
void Initialize_DBGrids_2007();
void Initialize_dblookup_2007();
void Initialize_Provider_2007();
void Initialize_SConnect_2007();
void Initialize_ObjBrkr_2007();
void Initialize_MidasCon_2007();
void Initialize_ADODB_2007();
/// The message and input routines of the dialogs unit.
void Initialize_Dialogs_2007();
void Initialize_ExtDlgs_2007();
void Initialize_IniFiles_2007();
void Initialize_Math_2007();
void Initialize_Menus_2007();
/// The message records and the message numbers; after win_imp, whose edit-message numbers it keeps.
void Initialize_Messages_2007();
void Initialize_System_2007();
void Initialize_SysUtils_2007();
void Initialize_TabNotBk_2007();
void Initialize_Tabs_2007();
/// After the common-controls unit, whose constants of the same names it keeps.
void Initialize_ToolWin_2007();
void Initialize_Types_2007();
void Initialize_Variants_2007();
void Initialize_win_imp();
void Initialize_Mask_2007();
void Initialize_Grids_2007();
void Initialize_Graphics_2007();
void Initialize_Printers_2007();
void Initialize_Registry_2007();
void Initialize_FileCtrl_2007();
void Initialize_Forms_2007();
void Initialize_StdCtrls_2007();
void Initialize_ExtCtrls_2007();
void Initialize_StdActns_2007();
void Initialize_MPlayer_2007();
void Initialize_OleCtnrs_2007();
void Initialize_OleCtrls_2007();
void Initialize_ImgList_2007();
/// Lets every unit register again (after the engine's registries were made anew) and puts the
/// script format settings back to their defaults.
/// The date utilities' approximate month and year lengths go back to theirs too, and the maths
/// unit's floating-point settings and the variants unit's text of Null.
void Finalize_Bindings();

}  // namespace qw
