// The start-up and shut-down procedures of the editor layer's units, which the module's start-up
// table runs (src/Library.cpp). Declared here alone, so that the table needs none of the units'
// headers.
#pragma once

namespace qw {

/// Each script language registers its symbol information with the global registry, in this
/// order: Pascal syntax, VBScript, JScript, Tcl (the order files are matched in).
void Initialize_PascalCrossInfo();
void Finalize_PascalCrossInfo();
void Initialize_VBCrossInfo();
void Finalize_VBCrossInfo();
void Initialize_JSCrossInfo();
void Finalize_JSCrossInfo();
void Initialize_TclCrossInfo();
void Finalize_TclCrossInfo();
/// Stops the parse thread and releases the registry.
void Finalize_GlobalCrossInfo();
/// Registers the code hints of the script languages: Pascal syntax (".pas", ".Instrument"),
/// VBScript (".vbs"), JScript (".js"), Tcl (".tcl").
void Initialize_CodeHints();
/// Frees every attached TEditHint, the registry and the glyphs.
void Finalize_CodeHints();
/// Frees the language manager.
void Finalize_Syntax();
/// The text editor: its search settings kept in the host's options store, and the class
/// library's rich edits printing on its printers; at the end the find in files workers stop, the temporary files of whole-text requests go and the preferences are freed.
void Initialize_TextEditor();
void Finalize_TextEditor();

}  // namespace qw
