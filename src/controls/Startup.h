// The control library's unit start-up and shut-down procedures. Initialize_ControlLibrary runs
// them in order and Finalize_ControlLibrary in reverse, for every copy of the library: the
// module's start-up table and the test host's script engine. The single units are declared here
// for the tests.
#pragma once

namespace qw {

/// Starts every unit of the control library, in order: its pictures, its look, then the
/// registrations of its controls for form streams.
void Initialize_ControlLibrary();
/// Stops them in reverse order.
void Finalize_ControlLibrary();

/// Registers the compressed bitmap class for "bmp" pictures (the plain one moves to "bmpx") and
/// the image list for form streams; Finalize_XPImages puts the plain bitmap class back.
void Initialize_XPImages();
void Finalize_XPImages();
/// Registers the alpha bitmap class for "img" pictures; Finalize_AlphaImage unregisters it.
void Initialize_AlphaImage();
void Finalize_AlphaImage();
/// Sets the palette, makes the listener of system colour changes and tells the module's dialogs
/// whether the library draws themed; Finalize_XPUtils frees the listener and withdraws the answer.
void Initialize_XPUtils();
void Finalize_XPUtils();
/// Registers the label for form streams.
void Initialize_XPLabels();
/// Registers the edit for form streams; Finalize_XPEdits frees the edits' shared context menu and
/// the button edits' glyphs.
void Initialize_XPEdits();
void Finalize_XPEdits();
/// Registers the up-down and the spin edits for form streams.
void Initialize_XPSpinEdits();
/// Registers the speed button for form streams.
void Initialize_XPSpeedButtons();
/// Frees the skins of the speed and up-down buttons.
void Finalize_XPSpeedButtons();
/// Registers the buttons, check boxes and radio buttons for form streams.
void Initialize_WinXPButtons();
/// Frees the buttons' skin images.
void Finalize_WinXPButtons();
/// Registers the scroll bar for form streams.
void Initialize_XPScrolls();
/// Registers the splitter, the link labels and the web browser for form streams.
void Initialize_XPExtCtrls();
/// Registers the double-rectangle connector for form streams.
void Initialize_XPDoubleRect();
/// Registers the list box for form streams.
void Initialize_XPLists();
/// Registers the combo box for form streams.
void Initialize_XPCombo();
/// Frees every glyph set of the anti-aliased text renderer.
void Finalize_SmoothText();
/// Frees the shared skin images of the container controls.
void Finalize_XPSkins();
/// Register the extended, collapsible and split panels for form streams.
void Initialize_XPPanels();
void Initialize_XPExtPanels();
void Initialize_XPSplit();
/// Registers the tab control, the page control and the tab sheet for form streams and hands the
/// page control and tab sheet to the base forms; Finalize_XPPageControl takes them back.
void Initialize_XPPageControl();
void Finalize_XPPageControl();
/// Registers the group box and the radio group for form streams.
void Initialize_XPGroups();
/// Hands the frame to the module's dialogs (drawing mode 1 only); Finalize_XPThemeForm takes it
/// back and frees the frame's look.
void Initialize_XPThemeForm();
void Finalize_XPThemeForm();
/// Loads the system's visual-styles library when it is present; Finalize_XPUxTheme frees it.
void Initialize_XPUxTheme();
void Finalize_XPUxTheme();
/// Sets the base key of the edit histories and registers the edits; Finalize_XPExtEdits frees
/// the histories' settings object.
void Initialize_XPExtEdits();
void Finalize_XPExtEdits();
/// Register their controls for form streams.
void Initialize_XPStatus();
void Initialize_XPButton();
void Initialize_XPTrack();
void Initialize_XPSplitButton();
void Initialize_XPButtonSet();
void Initialize_XPCheckSet();
void Initialize_XPProgress();
void Initialize_PathLabel();
/// Registers the caption editor's form resource and class.
void Initialize_XPCapEditDlg();
/// Makes the library's Unicode edits the editors of tree lists with Unicode support and registers
/// the tree list for form streams; Finalize_XPDXCombo takes the editors back.
void Initialize_XPDXCombo();
void Finalize_XPDXCombo();
/// Registers the tool palette, its items and the palette's categories for form streams.
void Initialize_XPPalette();

}  // namespace qw
