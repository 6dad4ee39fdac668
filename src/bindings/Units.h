// The binding units, each a table (bindings/Binding.h), for the start-up and the tests.
#pragma once

namespace qw {

namespace bind {
struct TUnit;
}

struct TFormatSettings;
class TObject;
class Variant;

/// The format settings of scripts (the runtime utilities' variables).
TFormatSettings& ScriptFormatSettings();
/// Puts the floating-point settings scripts read and write back to their defaults.
void ResetMathSettings();
/// Puts the scripts' own variant settings (the text of Null) back.
void ResetVariantSettings();
/// Puts the runtime's variables scripts write (file mode, exit code, command line...) back.
void ResetSystemVariables();
/// Frees a clipboard object a script installed (the application makes its own on next use).
void ResetClipboardSettings();

/// An item for a container of addresses (a list, a stack, a queue): an object, nil, or, when the
/// container KeepsNumbers and the script made it, a number, which it only keeps (no native code
/// reads such a container's items as addresses).
void* ContainerItemOf(TObject* Container, const Variant& Value, bool KeepsNumbers);

const bind::TUnit& ActnList_2007();
const bind::TUnit& Buttons_2007();
const bind::TUnit& CheckLst_2007();
const bind::TUnit& Classes_2007();
const bind::TUnit& Clipbrd_2007();
const bind::TUnit& ComCtrls_2007();
const bind::TUnit& Contnrs_2007();
const bind::TUnit& Controls_2007();
const bind::TUnit& DateUtils_2007();
const bind::TUnit& ExtCtrls_2007();
const bind::TUnit& ImgList_2007();
const bind::TUnit& FileCtrl_2007();
const bind::TUnit& Forms_2007();
const bind::TUnit& Graphics_2007();
const bind::TUnit& Grids_2007();
const bind::TUnit& Mask_2007();
const bind::TUnit& MPlayer_2007();
const bind::TUnit& OleCtnrs_2007();
const bind::TUnit& OleCtrls_2007();
const bind::TUnit& Printers_2007();
const bind::TUnit& Registry_2007();
const bind::TUnit& StdActns_2007();
const bind::TUnit& StdCtrls_2007();
const bind::TUnit& Dialogs_2007();
const bind::TUnit& ExtDlgs_2007();
const bind::TUnit& IniFiles_2007();
const bind::TUnit& Math_2007();
const bind::TUnit& Menus_2007();
const bind::TUnit& Messages_2007();
const bind::TUnit& System_2007();
const bind::TUnit& SysUtils_2007();
const bind::TUnit& TabNotBk_2007();
const bind::TUnit& Tabs_2007();
const bind::TUnit& ToolWin_2007();
const bind::TUnit& Types_2007();
const bind::TUnit& Variants_2007();
const bind::TUnit& win_imp();

/// Gives the library back its own mouse when a script replaced it.
void Finalize_Controls_2007();
/// Gives the library back its own application and screen when a script replaced them.
void Finalize_Forms_2007();

}  // namespace qw
