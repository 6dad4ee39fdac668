// The standard actions for scripts: edit, window, file, search, help and dialog actions and the
// folder browser, the control or form they work on, and the folder browser's options.
#include "bindings/Binding.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/Forms.h"
#include "ui/StdActns.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

// The actions' own steps, protected in the library.
struct TSearchActionAccess : TSearchAction {
  using TSearchAction::Search;
};

// What a script can reach in this unit: methods with their Pascal signatures, the callback event
// type, the classes, the browse options and the properties. The signature text is written by hand
// beside the C++ member, so a change to a parameter has to be made in both places. Each option is
// published as a varByte constant, which holds values from 0 to 255. A property with one accessor
// is read-only, as ExecuteResult is; Folder, Control and Form name a setter too and can be
// assigned.
const TEntry cEntries[] = {
    Method<TCommonDialogAction, &TCommonDialogAction::DoAccept>("DoAccept", "procedure"),
    Method<TCommonDialogAction, &TCommonDialogAction::DoCancel>("DoCancel", "procedure"),
    Method<TCommonDialogAction, &TCommonDialogAction::SetupDialog>("SetupDialog", "procedure"),
    Method<TEditAction, &TEditAction::GetControl>("GetControl", "function(Target: TObject): TCustomEdit"),
    Method<TSearchAction, +[](TSearchAction* A, TObject* Sender) { A->Search(Sender); }>(
        "Search", "procedure(Sender: TObject)"),
    Method<TWindowAction, &TWindowAction::GetForm>("GetForm", "function(Target: TObject): TForm"),

    Event<TBrowseForFolderCallbackEvent>("TBrowseForFolderCallbackEvent"),

    Class<TBrowseForFolder>(), Class<TColorSelect>(), Class<TCommonDialogAction>(), Class<TEditAction>(),
    Class<TEditCopy>(), Class<TEditCut>(), Class<TEditDelete>(), Class<TEditPaste>(), Class<TEditSelectAll>(),
    Class<TEditUndo>(), Class<TFileAction>(), Class<TFileExit>(), Class<TFileOpen>(), Class<TFileOpenWith>(),
    Class<TFilePageSetup>(), Class<TFilePrintSetup>(), Class<TFileSaveAs>(), Class<TFontEdit>(),
    Class<THelpAction>(), Class<THelpContents>(), Class<THelpContextAction>(), Class<THelpOnHelp>(),
    Class<THelpTopicSearch>(), Class<THintAction>(), Class<TPrintDlg>(), Class<TSearchAction>(),
    Class<TSearchFind>(), Class<TSearchFindFirst>(), Class<TSearchFindNext>(), Class<TSearchReplace>(),
    Class<TWindowAction>(), Class<TWindowArrange>(), Class<TWindowCascade>(), Class<TWindowClose>(),
    Class<TWindowMinimizeAll>(), Class<TWindowTileHorizontal>(), Class<TWindowTileVertical>(),

    TypedConstant("bifBrowseForComputer", bifBrowseForComputer, varByte),
    TypedConstant("bifBrowseForPrinter", bifBrowseForPrinter, varByte),
    TypedConstant("bifBrowseIncludeFiles", bifBrowseIncludeFiles, varByte),
    TypedConstant("bifBrowseIncludeURLS", bifBrowseIncludeURLS, varByte),
    TypedConstant("bifDontGoBelowDomain", bifDontGoBelowDomain, varByte),
    TypedConstant("bifEditBox", bifEditBox, varByte),
    TypedConstant("bifNewDialogStyle", bifNewDialogStyle, varByte),
    TypedConstant("bifNoNewFolderButton", bifNoNewFolderButton, varByte),
    TypedConstant("bifNoTranslateTargets", bifNoTranslateTargets, varByte),
    TypedConstant("bifReturnFSAncestors", bifReturnFSAncestors, varByte),
    TypedConstant("bifReturnOnlyFSDirs", bifReturnOnlyFSDirs, varByte),
    TypedConstant("bifShareable", bifShareable, varByte),
    TypedConstant("bifStatusText", bifStatusText, varByte),
    TypedConstant("bifUAHint", bifUAHint, varByte),
    TypedConstant("bifUseNewUI", bifUseNewUI, varByte),
    TypedConstant("bifValidate", bifValidate, varByte),

    Property<TBrowseForFolder, &TBrowseForFolder::Folder, &TBrowseForFolder::SetFolder>("Folder", "string"),
    Property<TCommonDialogAction, &TCommonDialogAction::ExecuteResult>("ExecuteResult", "Boolean"),
    Property<TEditAction, &TEditAction::Control, &TEditAction::SetControl>("Control", "TCustomEdit"),
    Property<TWindowAction, &TWindowAction::Form, &TWindowAction::SetForm>("Form", "TCustomForm"),
};

}  // namespace

// The start-up code calls this to get the unit and passes the result to RegisterUnit. It returns a
// reference to one object that lives until the program ends, so a caller may keep the reference
// and must not free it.
const bind::TUnit& StdActns_2007() {
  // Built during the first call and reused afterwards, so repeated calls give the same object. The
  // language guarantees that this first construction happens once even if threads meet here. The
  // name is the one under which the unit is described to the engine, and it matches the function's
  // own name.
  static const bind::TUnit Unit{"StdActns_2007", cEntries};
  return Unit;
}

}  // namespace qw
