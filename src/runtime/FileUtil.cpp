/*
 * Turns file names that may be incomplete into paths of existing files, checks names, and reads or
 * lists files. ExistAnyWhere is the core: it tries a list of candidates in order and replaces its
 * argument by the first that exists. FindFileAnyWhere, ValidDosFileName and GetMacroDescription
 * build on it, the last two with a copy so that the caller's name stays. ExistAnyWhereAsTemplate
 * searches the template folders instead, and GetAllFilePathsMatchingMask walks a folder tree.
 */
#include "runtime/FileUtil.h"

#include <dlfcn.h>
#include <unistd.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TextFile.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Folders.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"
#include "runtime/StrUtils.h"

namespace qw {

using namespace ClientProcs;

AnsiString CurrentModuleName() {
  Dl_info Info{};
  // The address looked up is that of this very function, so the answer is the library that
  // contains this code, even when another program has loaded it.
  if (!dladdr(reinterpret_cast<void*>(&CurrentModuleName), &Info) || !Info.dli_fname) return {};
  return ExpandFileName(Info.dli_fname);
}

AnsiString ConvertPartialPathToExeFileName(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  // The view points into NameUnix, which therefore has to stay alive as long as Name is used.
  const std::string_view Name = NameUnix;
  const AnsiString Module = CurrentModuleName();
  return Module.empty() ? AnsiString(Name) : ExtractFilePath(Module) + AnsiString(Name);
}

AnsiString ConvertFileNameToExeSystemFileName(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  return SpecialFolder_VerdaneSystem() + AnsiString(Name);
}

namespace {

/// Whether Folder holds Name on disk; Name becomes the path found.
bool FoundIn(std::string_view Folder, AnsiString& Name) {
  // An empty folder, such as an empty entry of PATH, is refused rather than searched.
  if (Folder.empty()) return false;
  const AnsiString Candidate = AddTrailingBackslash(Folder) + Name;
  if (!FileExists(Candidate)) return false;
  // Name changes only on success, so a caller looping over folders tries each of them with the
  // same name.
  Name = Candidate;
  return true;
}

}  // namespace

bool ExistAnyWhere(AnsiString& Name) {
  // The converted form stays in Name even when the search fails.
  Name = GetUnixFileName(Name);
  const AnsiString Whole = ExtractWholeFileNameFromPath(Name);
  // The order of this list is the order of preference, since the first candidate that exists wins.
  std::vector<AnsiString> Candidates = {Name, ConvertFileNameToExeFileName(Name),
                                        ConvertFileNameToExeSystemFileName(Name),
                                        ConvertPartialPathToExeFileName(Name)};
  if (!Whole.empty()) {
    // Folders the system does not have here are left out rather than read as the root.
    const AnsiString Windows = SpecialFolder_WindowsFolder();
    // Only the bare file name is joined to these folders. The test on Windows keeps an empty
    // folder from turning into "/Command".
    for (const AnsiString& Folder : {SpecialFolder_VerdaneApplicationData(), Windows, SpecialFolder_SystemFolder(),
                                     Windows.empty() ? AnsiString() : Windows + "/Command"})
      if (!Folder.empty()) Candidates.push_back(Folder + "/" + Whole);
  }
  for (const AnsiString& C : Candidates)
    if (!C.empty() && ExistSpecific(C)) {
      Name = C;
      return true;
    }
  // The candidates were put to the host's test; from here on the disk itself is asked, first for
  // Name as it stands.
  if (FileExists(Name)) return true;
  AnsiString Path = GetEnvironmentVariable("PATH");
  // FetchToken has to take the entry off Path, as the loop ends only on a hit or when Path is
  // empty.
  while (!Path.empty())
    if (FoundIn(FetchToken(Path, ":"), Name)) return true;
  return false;
}

bool FindFileAnyWhere(AnsiString& Name) {
  Name = GetUnixFileName(Name);
  if (!ExistAnyWhere(Name)) {
    // Without a host there is no bare name to try, and the caller's name stays.
    const AnsiString Whole = ExtractWholeFileNameFromPath(Name);
    if (!Whole.empty()) {
      Name = Whole;
      // The answer is not needed, because the test at the end decides. If this search fails too,
      // Name is left as the bare file name.
      ExistAnyWhere(Name);
    }
  }
  return ExistSpecific(Name);
}

bool ExistAnyWhereAsTemplate(AnsiString& Name) {
  Name = GetUnixFileName(Name);
  if (IsFullPathToFile(Name)) return true;
  for (const AnsiString& Folder : StandardTemplateFolders())
    if (FoundIn(Folder, Name)) return true;
  return false;
}

bool ValidFileName(std::string_view Name, bool AllowFolders, bool AllowLongNames) {
  if (Name.empty()) return false;
  AnsiString Forbidden = "\"*/<>?|";
  if (!AllowFolders) Forbidden += ":\\";
  // Each flag that is false adds refused characters: "my file.txt" passes with AllowLongNames and
  // fails without it because of the blank.
  if (!AllowLongNames) Forbidden += " '+;=[]";
  return Name.find_first_of(Forbidden) == std::string_view::npos;
}

bool ValidDosFileName(std::string_view Name) {
  AnsiString N = GetUnixFileName(Trim(Name));
  // The search overwrites its argument, so it gets a copy and the checks below still see the name
  // as given. A name that is found passes whatever characters it has.
  AnsiString Probe = N;
  if (ExistAnyWhere(Probe)) return true;
  if (N.empty() || N.find_first_of("*? \";|,=") != AnsiString::npos) return false;
  // Dots in the folder part count too: "v1.2/a.txt" has two.
  if (std::count(N.begin(), N.end(), '.') > 1) return false;
  AnsiString Folder = ExtractFileDirFromPath(N);
  if (!Folder.empty()) {
    // The size test keeps the root "/" from becoming an empty name.
    if (Folder.size() > 1 && Folder.back() == PathDelim) Folder.pop_back();
    // The folder must be one the process could make current; it is not made current.
    if (!DirectoryExists(Folder) || access(Folder.c_str(), X_OK) != 0) return false;
  }
  return !ExtractFileNameFromPath(N).empty();
}

namespace {

/// The text after Keyword and one more character, trimmed and without a closing "}".
AnsiString DescriptionAfter(std::string_view Line, size_t KeywordEnd) {
  // The min keeps substr from throwing when the keyword ends the line. In "{$SUMMARY Draws a
  // grid}" the keyword ends at 9, so the text starts at 10 and, without the brace, gives "Draws a
  // grid".
  AnsiString S = Trim(Line.substr(std::min(KeywordEnd + 1, Line.size())));
  if (!S.empty() && S.back() == '}') {
    S.pop_back();
    S = Trim(S);
  }
  if (S.size() > 255) S.resize(255);
  return S;
}

}  // namespace

AnsiString GetMacroDescription(std::string_view FileName) {
  AnsiString Name(FileName);
  std::vector<AnsiString> Lines;
  // The order matters: ExistAnyWhere puts the path it found into Name, and ReadTextFile then opens
  // that path.
  if (!ExistAnyWhere(Name) || !ReadTextFile(Name, Lines)) return {};
  for (const AnsiString& Line : Lines) {
    // The keyword is sought in an upper-case copy, but the text is cut from Line at the same
    // position, so the description keeps its own case. The first line with either keyword decides.
    const AnsiString Upper = UpperCase(Line);
    for (std::string_view Keyword : {"$SUMMARY", "$DESCRIPTION"})
      if (const size_t At = Upper.find(Keyword); At != AnsiString::npos)
        return DescriptionAfter(Line, At + Keyword.size());
  }
  return {};
}

namespace {

void CollectMatching(TStrings* List, const AnsiString& Folder, std::string_view Mask, bool Recursive,
                     TVisitedFolders& Visited) {
  // A folder that was already entered is refused, so a link pointing back up the tree cannot make
  // the recursion endless.
  if (!Visited.Enter(Folder)) return;
  for (const TFolderEntry& E : ListFolder(Folder, Mask))
    if (!E.Folder) List->Add(Folder + E.Name);
  if (!Recursive) return;
  // This second listing takes no mask, because a mask such as "*.txt" would hide subfolders whose
  // names do not match it.
  for (const TFolderEntry& E : ListFolder(Folder))
    if (E.Folder && !E.Name.starts_with('.')) CollectMatching(List, Folder + E.Name + "/", Mask, true, Visited);
}

}  // namespace

void GetAllFilePathsMatchingMask(TStrings* List, std::string_view FolderArg, std::string_view Mask, bool Recursive) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  TVisitedFolders Visited;
  CollectMatching(List, AddTrailingBackslash(Folder), Mask, Recursive, Visited);
}

}  // namespace qw
