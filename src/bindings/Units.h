// The binding units, each a table (bindings/Binding.h), for the start-up and the tests.
#pragma once

namespace qw {

namespace bind {
struct TUnit;
}

struct TFormatSettings;

/// The format settings of scripts (the runtime utilities' variables).
TFormatSettings& ScriptFormatSettings();

const bind::TUnit& ActnList_2007();
const bind::TUnit& Buttons_2007();
const bind::TUnit& CheckLst_2007();
const bind::TUnit& Classes_2007();
const bind::TUnit& ComCtrls_2007();
const bind::TUnit& Controls_2007();
const bind::TUnit& System_2007();
const bind::TUnit& SysUtils_2007();
const bind::TUnit& TabNotBk_2007();
const bind::TUnit& Tabs_2007();
const bind::TUnit& ToolWin_2007();

/// Gives the library back its own mouse when a script replaced it.
void Finalize_Controls_2007();

}  // namespace qw
