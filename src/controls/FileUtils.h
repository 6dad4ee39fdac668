// The folder-browse dialog and the file search of the control library.
#pragma once

#include "base/Set.h"
#include "base/TypInfo.h"
#include "ui/Controls.h"

namespace qw {

class TStrings;

QW_ENUM(TSelectDirExtOpt, sdNewFolder, sdShowEdit, sdShowShares, sdNewUI, sdShowFiles, sdValidateDir)
QW_SET(TSelectDirExtOpts, TSelectDirExtOpt)

/// Shows the folder picker under Root (the whole tree when empty), preselecting Directory when it
/// names a folder. True, with Directory set, when the user chose one. With sdValidateDir a choice
/// that is no folder is refused with a message and the picker opens again.
bool SelectDirectoryDialog(const AnsiString& Caption, const WideString& Root, AnsiString& Directory,
                           TSelectDirExtOpts Options, TWinControl* Parent);

/// Fills FileList with the files in Path (and its subfolders when SubFolders) that match one of
/// FileMasks (separated by ";" or line breaks; "*.*" when empty) and the attribute filter Attr.
/// The paths keep their letter case; each is listed once, in the order of names ignoring case.
/// A folder reached again through a link is not searched twice.
void FindFiles(const AnsiString& Path, const AnsiString& FileMasks, Integer Attr, bool SubFolders, TStrings* FileList);

}  // namespace qw
