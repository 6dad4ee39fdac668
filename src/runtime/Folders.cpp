/*
 * Lists folders and searches folder trees on top of ListFolder, which reads one folder completely
 * and closes the search before it returns. The recursive helpers expect a folder path that ends in
 * its delimiter, join entry names to it and pass one TVisitedFolders down, so that a folder
 * reached again through a link is not read twice. The public routines convert the given name,
 * start a fresh TVisitedFolders where they descend, and call the helpers. The rest reads a
 * folder's time and tests whether a file lies in certain folders.
 */
#include "runtime/Folders.h"

#include <sys/stat.h>

#include <ctime>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"
#include "runtime/StrUtils.h"

namespace qw {

// Folder and Mask are joined as they are, so Folder must already end in its delimiter. A folder
// that cannot be searched gives an empty list, just like one without entries.
std::vector<TFolderEntry> ListFolder(std::string_view FolderArg, std::string_view Mask) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  std::vector<TFolderEntry> Entries;
  TSearchRec F;
  for (Integer R = FindFirst(AnsiString(Folder) + AnsiString(Mask), faAnyFile, F); R == 0; R = FindNext(F))
    if (F.Name != "." && F.Name != "..") Entries.push_back({F.Name, (F.Attr & faDirectory) != 0});
  FindClose(F);
  return Entries;
}

// A folder is known by device and inode rather than by path, since links can give it several paths
// and stat follows them. False means either already entered or not accessible; callers skip the
// folder in both cases.
bool TVisitedFolders::Enter(std::string_view Folder) {
  struct stat S;
  if (stat(AnsiString(Folder.empty() ? "." : Folder).c_str(), &S) != 0) return false;
  return FSeen.insert({UInt64(S.st_dev), UInt64(S.st_ino)}).second;
}

namespace {

/// Folder with its delimiter; the empty folder is the root, as in the original listings.
AnsiString Delimited(std::string_view Folder) {
  return Folder.empty() ? AnsiString("/") : AddTrailingBackslash(Folder);
}

// Looks in Folder itself before going down, and the first hit ends the whole search. Found is
// written only on a hit.
bool FindInBranch(const AnsiString& Folder, std::string_view FileName, bool StoredName, AnsiString& Found,
                  TVisitedFolders& Visited) {
  if (!Visited.Enter(Folder)) return false;
  if (StoredName) {
    // The mask only narrows the listing; SameText then demands the whole name. For "a.txt" the
    // mask also lets "data.txt.bak" through, which is dropped here.
    for (const TFolderEntry& E : ListFolder(Folder, "*" + AnsiString(FileName) + "*"))
      if (!E.Folder && SameText(E.Name, FileName)) {
        Found = Folder + E.Name;
        return true;
      }
  } else if (IsFullPathToExistingFile(Folder + AnsiString(FileName))) {
    // Here the path ends in the caller's spelling, while the branch above returns the name as
    // stored on disk.
    Found = Folder + AnsiString(FileName);
    return true;
  }
  for (const TFolderEntry& E : ListFolder(Folder))
    if (E.Folder && FindInBranch(Folder + E.Name + "/", FileName, StoredName, Found, Visited)) return true;
  return false;
}

void ListFiles(const AnsiString& Folder, bool Recursive, TStrings* List, TVisitedFolders& Visited) {
  if (!Visited.Enter(Folder)) return;
  // Subfolders are put aside until the listing is done, so a folder's own files come before those
  // of its subfolders.
  std::vector<AnsiString> Subfolders;
  for (const TFolderEntry& E : ListFolder(Folder)) {
    if (!E.Folder) List->Add(Folder + E.Name);
    else if (Recursive) Subfolders.push_back(Folder + E.Name + "/");
  }
  for (const AnsiString& Sub : Subfolders) ListFiles(Sub, Recursive, List, Visited);
}

void ListFolders(const AnsiString& Folder, bool Recursive, TStrings* List, TVisitedFolders& Visited) {
  if (!Visited.Enter(Folder)) return;
  // All folders of one level are listed before any of them is entered: a, b, then a/x, a/x/y, then
  // b/z. A link to a folder already entered is still listed but not followed.
  std::vector<AnsiString> Added;
  for (const TFolderEntry& E : ListFolder(Folder))
    if (E.Folder) {
      List->Add(Folder + E.Name);
      Added.push_back(Folder + E.Name + "/");
    }
  if (Recursive)
    for (const AnsiString& Sub : Added) ListFolders(Sub, Recursive, List, Visited);
}

}  // namespace

bool FindFileInFolderBranch(std::string_view FileName, AnsiString& FoundPath, std::string_view RootFolderArg) {
  const AnsiString RootFolderUnix = GetUnixFileName(RootFolderArg);
  const std::string_view RootFolder = RootFolderUnix;
  // After a failed search the path is empty rather than left over from an earlier call.
  FoundPath.clear();
  TVisitedFolders Visited;
  return FindInBranch(Delimited(RootFolder), FileName, false, FoundPath, Visited);
}

bool FindFileInFolderBranch_ReturnStoredName(std::string_view FileName, std::string_view RootFolder,
                                             AnsiString& FoundPath) {
  FoundPath.clear();
  TVisitedFolders Visited;
  return FindInBranch(Delimited(GetUnixFileName(RootFolder)), FileName, true, FoundPath, Visited);
}

void GetAllFilePathsInDirectory(std::string_view FolderArg, TStrings* List) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  const AnsiString Dir = Delimited(Folder);
  // Entries are not told apart, so subfolders are added along with files.
  for (const TFolderEntry& E : ListFolder(Dir)) List->Add(Dir + E.Name);
}

void GetAllFilePathsInFolder(std::string_view FolderArg, bool Recursive, TStrings* List) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  TVisitedFolders Visited;
  ListFiles(Delimited(Folder), Recursive, List, Visited);
}

void GetAllFolderPathsInFolder(std::string_view FolderArg, bool Recursive, TStrings* List) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  TVisitedFolders Visited;
  ListFolders(Delimited(Folder), Recursive, List, Visited);
}

bool FolderAge(std::string_view FolderArg, TDateTime& Age) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  struct stat S;
  // Age stays as it was when the name is empty, missing or not a folder.
  if (Folder.empty() || stat(AnsiString(Folder).c_str(), &S) != 0 || !S_ISDIR(S.st_mode)) return false;
  tm Local;
  // The offset is taken for the file's own time, not for now, so daylight saving counts as it
  // stood then.
  localtime_r(&S.st_mtim.tv_sec, &Local);
  // A TDateTime counts days, with the time of day as the fraction. For 43200 seconds and an offset
  // of 3600 the sum is 46800, or 0.5417 of a day: 13:00 local time on the first day of the Unix
  // epoch.
  Age = UnixDateDelta + double(Int64(S.st_mtim.tv_sec) + Local.tm_gmtoff) / SecsPerDay +
        double(S.st_mtim.tv_nsec) / (SecsPerDay * 1e9);
  return true;
}

// The order counts, because ExistAnyWhereAsTemplate takes the first folder that holds the file.
std::vector<AnsiString> StandardTemplateFolders() {
  return {SpecialFolder_DesignTemplates(), SpecialFolder_VerdaneSystemTemplates(), SpecialFolder_TemplatesForAllUsers(),
          SpecialFolder_CommonDocumnetTemplates()};
}

bool IsFileInStandardTemplateFolder(std::string_view FileNameArg) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  const AnsiString Folder = ExtractFilePath(FileName);
  // The file's folder must equal a template folder, so files in its subfolders do not count.
  // Folders without a path are passed over.
  for (const AnsiString& Templates : StandardTemplateFolders())
    if (!Templates.empty() && SameText(Folder, AddTrailingBackslash(Templates))) return true;
  return false;
}

bool IsSystemConstraintFile(std::string_view FileNameArg) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  const AnsiString Folder = SpecialFolder_VerdaneConstraintFiles();
  // Only the leading part is compared, ignoring case, so files at any depth below the folder
  // count, unlike in IsFileInStandardTemplateFolder.
  return FileName.size() >= Folder.size() && SameText(FileName.substr(0, Folder.size()), Folder);
}

}  // namespace qw
