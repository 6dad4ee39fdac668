// The class library's unit start-up and shut-down procedures, which the module's start-up table
// runs (src/Library.cpp). The units define them; they are declared here alone, so that the table
// needs none of the units' headers.
#pragma once

namespace qw {

/// Makes the application and the screen, and registers the form classes for form streams.
void Initialize_Forms();
/// Frees what Initialize_Forms made.
void Finalize_Forms();
/// Each registers the classes of its unit for form streams.
void Initialize_Menus();
void Initialize_StdCtrls();
void Initialize_ExtCtrls();
void Initialize_ComCtrls();
void Initialize_Buttons();
void Initialize_Dialogs();
void Initialize_Mask();
void Initialize_Grids();
void Initialize_FileCtrl();
void Initialize_StdActns();
void Initialize_MPlayer();
void Initialize_OleCtnrs();
/// Frees the current printer (Printers.h).
void Finalize_Printers();

}  // namespace qw
