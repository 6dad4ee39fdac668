/*
 * Wraps the folder picker in a loop that can insist on an existing folder, and collects files by
 * mask. FindFiles splits the masks, walks the folders once for each mask through SearchFolder,
 * then sorts the result, removes duplicates and replaces the contents of the caller's list.
 */
#include "controls/FileUtils.h"

#include <algorithm>
#include <vector>

#include "base/Files.h"
#include "base/Lists.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "runtime/Folders.h"
#include "ui/Dialogs.h"

namespace qw {

bool SelectDirectoryDialog(const AnsiString& Caption, const WideString& Root, AnsiString& Directory,
                           TSelectDirExtOpts Options, TWinControl*) {
  // The picker works on a copy, so Directory is unchanged on cancel, and after a refusal it opens
  // again with the refused choice.
  AnsiString Chosen = DirectoryExists(Directory) ? Directory : AnsiString();
  for (;;) {
    if (!SelectDirectory(Caption, WideToUtf8(Root), Chosen)) return false;
    if (!Options.Contains(sdValidateDir) || DirectoryExists(Chosen)) break;
    MessageDlg("\"" + Chosen + "\" is an invalid path", mtError, TMsgDlgButtons{mbOK}, 0);
  }
  Directory = Chosen;
  return true;
}

namespace {

constexpr Integer faAttributes = faReadOnly | faHidden | faSysFile | faVolumeID | faArchive;

/// Whether an entry is reported: its attributes share a bit with Attr, or it is a plain file and
/// Attr asks for any of the file attributes.
bool Reported(Integer EntryAttr, Integer Attr) {
  // Example: with Attr faReadOnly a plain file passes by the second test, while a file that is
  // merely hidden does not. With faDirectory alone plain files are left out.
  if (EntryAttr & Attr) return true;
  const Integer Own = EntryAttr & (faAttributes | faDirectory);
  return (Own == 0 || Own == faArchive) && (Attr & faAttributes);
}

void SearchFolder(const AnsiString& Folder, const AnsiString& Mask, Integer Attr, bool SubFolders,
                  TVisitedFolders& Visited, std::vector<AnsiString>& Found) {
  if (!Visited.Enter(Folder)) return;
  TSearchRec R;
  for (Integer E = FindFirst(Folder + Mask, Attr, R); E == 0; E = FindNext(R))
    if (Reported(R.Attr, Attr)) Found.push_back(Folder + R.Name);
  FindClose(R);
  if (!SubFolders) return;
  // The names are gathered and the search is closed before going deeper, so one search is open at
  // a time. Names that start with a dot, "." and ".." among them, are skipped.
  std::vector<AnsiString> Subfolders;
  for (Integer E = FindFirst(Folder + "*", faDirectory, R); E == 0; E = FindNext(R))
    if ((R.Attr & faDirectory) && !R.Name.empty() && R.Name[0] != '.') Subfolders.push_back(R.Name);
  FindClose(R);
  for (const AnsiString& Name : Subfolders)
    SearchFolder(IncludeTrailingPathDelimiter(Folder + Name), Mask, Attr, true, Visited, Found);
}

}  // namespace

void FindFiles(const AnsiString& Path, const AnsiString& FileMasks, Integer Attr, bool SubFolders, TStrings* FileList) {
  std::vector<AnsiString> Masks;
  if (FileMasks.empty()) {
    Masks.push_back("*.*");
  } else {
    size_t Start = 0;
    // Running one step past the end closes the last mask as a separator would.
    for (size_t I = 0; I <= FileMasks.size(); ++I)
      if (I == FileMasks.size() || FileMasks[I] == ';' || FileMasks[I] == '\r' || FileMasks[I] == '\n') {
        AnsiString Piece = FileMasks.substr(Start, I - Start);
        if (!Trim(Piece).empty()) Masks.push_back(Piece);
        Start = I + 1;
      }
  }
  std::vector<AnsiString> Found;
  const AnsiString Folder = IncludeTrailingPathDelimiter(Path);
  for (const AnsiString& Mask : Masks) {
    // Each mask needs a fresh set: in a shared one the folders would already count as visited and
    // the second mask would find nothing.
    TVisitedFolders Visited;
    SearchFolder(Folder, Mask, Attr, SubFolders, Visited, Found);
  }
  // The order of names ignoring case; a file that several masks match is listed once.
  std::sort(Found.begin(), Found.end(), [](const AnsiString& A, const AnsiString& B) {
    // Names equal but for case are ordered by exact comparison, which brings identical paths
    // together; unique removes neighbours only.
    const int C = AnsiCompareText(A, B);
    return C != 0 ? C < 0 : A < B;
  });
  Found.erase(std::unique(Found.begin(), Found.end()), Found.end());
  FileList->BeginUpdate();
  FileList->Clear();
  for (const AnsiString& F : Found) FileList->Add(F);
  FileList->EndUpdate();
}

}  // namespace qw
