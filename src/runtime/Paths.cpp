/*
 * Names are matched against wildcard masks, paths are rewritten and shortened, and the file system
 * is asked about files, folders and attributes. A mask is split at its stars once, and matching
 * then uses up the text part by part from the left. Many path routines first pass their argument
 * through GetUnixFileName, so they accept either kind of slash, and keep the result in a local
 * because the view they work on points into it. File contents are read only through ReadHead.
 * Attributes are changed by reading the current ones, replacing four bits and reading them back.
 */
#include "runtime/Paths.h"

#include <cstring>

#include "base/Exceptions.h"
#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "runtime/StrUtils.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"

namespace qw {

QW_CLASS_IMPL(TWildCard, "Rt_Util")

// ---- Wildcards --------------------------------------------------------------------------------

void TWildCard::SetMask(std::string_view Mask) {
  // The same mask keeps its split. The test for parts lets an empty mask through, which has none
  // and costs nothing to split again.
  if (Mask == FMask && !FParts.empty()) return;
  FMask.assign(Mask);
  FParts.clear();
  AnsiString Copy;
  // Runs of stars shrink to one, so "a**b" is split like "a*b".
  for (char C : Mask)
    if (C != '*' || Copy.empty() || Copy.back() != '*') Copy += C;
  std::string_view Rest(Copy);
  if (Rest.starts_with('*')) {
    Rest.remove_prefix(1);
    // A leading star leaves an empty first part, so the first part is always the one tied to the
    // start of the text: "*.txt" gives "" and ".txt".
    FParts.emplace_back();
  }
  while (!Rest.empty()) {
    if (Rest.starts_with('*')) Rest.remove_prefix(1);
    const size_t Star = std::min(Rest.find('*'), Rest.size());
    // After a trailing star nothing is left, and an empty last part is stored: "a*" gives "a" and
    // "". The last part is thus always the one tied to the end of the text.
    FParts.emplace_back(Rest.substr(0, Star));
    Rest.remove_prefix(Star);
  }
}

namespace {

// Only ASCII letters are folded; their cases lie 32 apart.
char Fold(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }

/// Part against the characters of Text at At, "?" taking any one.
bool PartAt(std::string_view Part, std::string_view Text, size_t At, bool CaseSensitive) {
  // The length is checked first, so "?" needs a real character and the loop stays inside Text.
  if (At + Part.size() > Text.size()) return false;
  for (size_t I = 0; I < Part.size(); ++I) {
    const char P = Part[I], T = Text[At + I];
    if (P != '?' && (CaseSensitive ? P != T : Fold(P) != Fold(T))) return false;
  }
  return true;
}

}  // namespace

bool TWildCard::Matches(std::string_view Text) const {
  // An empty mask accepts every text, just as "*" does.
  if (FMask.empty() || FMask == "*") return true;
  if (FMask.find('*') == AnsiString::npos) return Text.size() == FMask.size() && PartAt(FMask, Text, 0, CaseSensitive);
  const size_t Count = FParts.size();
  // Text shrinks as parts are matched, so no character serves two parts. "ab*ba" does not match
  // "aba": after "ab" only "a" is left, too short for "ba".
  for (size_t K = 0; K < Count; ++K) {
    const std::string_view Part = FParts[K];
    if (Part.empty()) continue;
    if (K == 0) {
      if (!PartAt(Part, Text, 0, CaseSensitive)) return false;
      Text.remove_prefix(Part.size());
    } else if (K + 1 == Count) {
      if (Part.size() > Text.size() || !PartAt(Part, Text, Text.size() - Part.size(), CaseSensitive)) return false;
      Text = {};
    } else {
      // Taking the leftmost hit is enough, since it leaves the most text for the parts that
      // follow.
      size_t At = 0;
      while (At + Part.size() <= Text.size() && !PartAt(Part, Text, At, CaseSensitive)) ++At;
      if (At + Part.size() > Text.size()) return false;
      Text.remove_prefix(At + Part.size());
    }
  }
  return true;
}

namespace {

bool MatchWildCard(std::string_view Mask, std::string_view Text, bool CaseSensitive) {
  // One matcher per thread keeps the split mask without sharing state between threads.
  thread_local TWildCard Matcher;
  Matcher.SetMask(Mask);
  // Set on each call because both entry points share the matcher. The split does not depend on
  // case, so it stays valid.
  Matcher.CaseSensitive = CaseSensitive;
  return Matcher.Matches(Text);
}

}  // namespace

bool CheckAgainstWildCard(std::string_view Mask, std::string_view Text) { return MatchWildCard(Mask, Text, false); }

bool CheckAgainstWildCard_CaseSensitive(std::string_view Mask, std::string_view Text) {
  return MatchWildCard(Mask, Text, true);
}

// ---- Names and paths --------------------------------------------------------------------------

AnsiString RemoveBackSlashFromFrontAndBack(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  std::string_view Name = NameUnix;
  // At most one delimiter goes at each end. A lone delimiter is gone after the first step, and the
  // second then finds an empty view.
  if (Name.starts_with(PathDelim)) Name.remove_prefix(1);
  if (Name.ends_with(PathDelim)) Name.remove_suffix(1);
  return AnsiString(Name);
}

AnsiString AddBackSlashToFrontAndBack(std::string_view Name) {
  const AnsiString Bare = RemoveBackSlashFromFrontAndBack(Name);
  // Without this, an empty name would come back as two delimiters.
  if (Bare.empty()) return AnsiString(1, PathDelim);
  return PathDelim + Bare + PathDelim;
}

AnsiString GetFullFileName(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  return Name.empty() ? AnsiString() : ExpandFileName(Name);
}

// These three return their argument unchanged, so GetShortUnixFileName differs from its input only
// in the slashes.
AnsiString GetShortFileName(std::string_view Name) { return AnsiString(Name); }
AnsiString ToShortPath(std::string_view Path) { return AnsiString(Path); }
AnsiString ToLongPath(std::string_view Path) { return AnsiString(Path); }

// Walks the path from the left and replaces each piece by the spelling stored on disk. Prefix
// holds the corrected part so far, so each lookup happens in a folder already spelled right.
AnsiString GetLongFileNameThatExists(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  AnsiString Prefix;
  std::string_view Rest = Name;
  while (!Rest.empty()) {
    // The piece takes its delimiter along: "a/b" is cut into "a/" and "b". For the last piece find
    // gives npos, and the minimum makes the cut the whole rest.
    const size_t Cut = std::min(Rest.find(PathDelim), Rest.size() - 1) + 1;
    const std::string_view Piece = Rest.substr(0, Cut);
    Rest.remove_prefix(Cut);
    const bool Delimited = Piece.back() == PathDelim;
    const std::string_view Bare = Piece.substr(0, Piece.size() - (Delimited ? 1 : 0));
    const AnsiString Entry = Prefix + AnsiString(Bare);
    if (Bare.empty() || Bare == "." || Bare == "..") {  // the root, an empty piece, or a step
      Prefix += Piece;
      continue;
    }
    TFilenameCaseMatch Match;
    const AnsiString Stored = ExpandFileNameCase(Entry, Match);
    // One missing piece gives back the whole name with its original spelling, not a half corrected
    // one.
    if (Match == mkNone) return AnsiString(Name);
    // Only the last name is taken from Stored and the folder from Entry, so a relative path stays
    // relative.
    Prefix = ExtractFilePath(Entry) + ExtractFileName(Stored);
    if (Delimited) Prefix += PathDelim;
  }
  return Prefix;
}

AnsiString GetUnixFileName(std::string_view Name) { return ReplaceChar('\\', '/', Name); }
AnsiString GetWindowsFileName(std::string_view Name) { return ReplaceChar('/', '\\', Name); }
AnsiString GetShortUnixFileName(std::string_view Name) { return GetUnixFileName(GetShortFileName(Name)); }

bool FindOrCreateFolder(std::string_view FolderArg) {
  const AnsiString FolderUnix = GetUnixFileName(FolderArg);
  const std::string_view Folder = FolderUnix;
  try {
    ForceDirectories(Folder);
    // The answer is whether the folder exists afterwards, and any exception on the way counts as
    // false.
    return DirectoryExists(Folder);
  } catch (...) {
    return false;
  }
}

bool IsPathRelative(std::string_view PathArg) {
  const AnsiString PathUnix = GetUnixFileName(PathArg);
  const std::string_view Path = PathUnix;
  // Only a leading delimiter makes a path absolute here; "C:\dir" counts as relative.
  return !Path.starts_with(PathDelim);
}

bool IsFullPathToFile(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  // Any folder part is enough: "a/b.txt" gives true, "b.txt" false.
  return ExtractFileName(Name) != Name;
}

AnsiString ExistingFile(std::string_view Path) {
  // The exact spelling wins; only when it is absent is the folder searched for a name that differs
  // in case.
  if (FileExists(Path)) return AnsiString(Path);
  const AnsiString Folder = ExtractFilePath(Path), Name = ExtractFileName(Path);
  if (Name.empty() || !DirectoryExists(Folder.empty() ? AnsiString(".") : Folder)) return {};
  TSearchRec F;
  AnsiString Found;
  // The search stops at the first hit. FileExists is asked as well because faAnyFile lists folders
  // too.
  for (Integer R = FindFirst(Folder + "*", faAnyFile, F); R == 0 && Found.empty(); R = FindNext(F))
    if (SameText(F.Name, Name) && FileExists(Folder + F.Name)) Found = Folder + F.Name;
  FindClose(F);
  return Found;
}

bool IsFullPathToExistingFile(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  return IsFullPathToFile(Name) && FileExists(Name);
}

namespace {

/// Reads up to Count bytes from the start of a file, shared; -1 when it cannot be read.
Integer ReadHead(std::string_view Name, void* Buffer, Integer Count) {
  const int Handle = FileOpen(Name, fmOpenRead | fmShareDenyNone);
  if (Handle < 0) return -1;
  const Integer N = FileRead(Handle, Buffer, Count);
  FileClose(Handle);
  // N may be smaller than Count for a short file, so callers must look only at the first N bytes.
  return N;
}

}  // namespace

bool IsFullPathToExistingStructuredStorage(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  unsigned char Head[8];
  // The length test comes before the comparison, so Head is compared only once all 8 bytes are
  // filled.
  return IsFullPathToExistingFile(Name) && ReadHead(Name, Head, 8) == 8 && std::memcmp(Head, Signature, 8) == 0;
}

bool DocumentIsReadOnly(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  if (!FileExists(Name)) return false;
  const Integer Attr = FileGetAttr(Name);
  // -1 reports a failure and has every bit set, so it must be ruled out before the bit is tested.
  return Attr != -1 && (Attr & faReadOnly);
}

AnsiString RemoveBadCharactersFromFileName(std::string_view Name) {
  AnsiString S(Name);
  // Delimiters are replaced too, so this is for a bare name: "a/b:c" becomes "a_b_c". strchr also
  // finds the ending zero of its list, hence the extra test that C is not zero.
  for (char& C : S)
    if (std::strchr("\"*./:<>?\\|", C) && C) C = '_';
  return S;
}

size_t FileExtAt(std::string_view Name) {
  // Searching for delimiters along with the dot keeps a dot in a folder from counting:
  // "dir.x/name" gives 10, its full length, and "a.txt" gives 1.
  const size_t At = Name.find_last_of("./\\");
  return At != std::string_view::npos && Name[At] == '.' ? At : Name.size();
}

AnsiString SupplyFileExt(std::string_view NameArg, std::string_view Ext) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  if (!ExtractFileExt(Name).empty()) return AnsiString(Name);
  return AnsiString(Name) + (Ext.starts_with('.') ? "" : ".") + AnsiString(Ext);
}

Integer GetFileSizeByName(std::string_view PathArg) {
  const AnsiString PathUnix = GetUnixFileName(PathArg);
  const std::string_view Path = PathUnix;
  TSearchRec F;
  const bool Found = FindFirst(Path, faAnyFile, F) == 0;
  FindClose(F);
  // A missing file and an empty one both give 0.
  return Found ? Integer(F.Size) : 0;
}

bool FileIsTextual(std::string_view NameArg) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  unsigned char Head[1024];
  // Only the first 1024 bytes decide, and an empty file counts as textual.
  const Integer N = ReadHead(Name, Head, Integer(sizeof Head));
  if (N < 0) return false;
  for (Integer I = 0; I < N; ++I) {
    const unsigned char C = Head[I];
    // Tab, line feed, form feed, carriage return and code 26 are allowed; bytes from 128 up pass
    // as well.
    if (C < 32 && C != 9 && C != 10 && C != 12 && C != 13 && C != 26) return false;
  }
  return true;
}

// Drops folders from the left until the text fits. "C:\a\b\f.txt" goes through "C:\...\b\f.txt",
// "C:\...\f.txt" and "...\f.txt" to "f.txt". The file name is never cut, so the result can still
// be wider than MaxWidth.
AnsiString MinimizePath(std::string_view Path, const TTextWidthFunc& TextWidth, Integer MaxWidth) {
  const char Sep = Path.find('\\') != std::string_view::npos ? '\\' : '/';
  const size_t Last = Path.rfind(Sep);
  if (Last == std::string_view::npos || Last == 0) return AnsiString(Path);
  AnsiString Folder(Path.substr(0, Last + 1)), Drive;
  const AnsiString Name(Path.substr(Last + 1));
  // The drive is kept apart so that it outlasts the folders: "C:\a\" becomes "C:" and "\a\".
  if (const size_t Colon = Folder.find(':'); Colon != AnsiString::npos) {
    size_t End = Colon + 1;
    while (End < Folder.size() && Folder[End] == Sep) ++End;
    Drive = Folder.substr(0, Colon + 1);
    Folder = Sep + Folder.substr(End);
  }
  const AnsiString Dots = AnsiString("...") + Sep;
  AnsiString Result(Path);
  while ((!Drive.empty() || !Folder.empty()) && TextWidth(Drive + Folder + Name) > MaxWidth) {
    if (Folder == Sep + Dots) {
      Drive.clear();
      Folder = Dots;
    } else if (!Folder.empty()) {
      // A file right under the root has no folder to drop: "C:\f.txt" becomes "C:f.txt", then
      // "f.txt".
      if (Folder.size() == 1 && Folder[0] == Sep) {
        Folder.clear();
      } else {
        const bool Lead = Folder[0] == Sep;
        if (Lead) Folder.erase(0, 1);
        // Takes off the three dots and the separator put there by an earlier round, so the next
        // real folder is dropped and the dots do not pile up.
        if (!Folder.empty() && Folder[0] == '.') Folder.erase(0, 4);
        const size_t At = Folder.find(Sep);
        Folder = At == AnsiString::npos ? AnsiString() : Dots + Folder.substr(At + 1);
        if (Lead) Folder.insert(Folder.begin(), Sep);
      }
    } else {
      Drive.clear();
    }
    Result = Drive + Folder + Name;
  }
  return Result;
}

bool GetSingleExistingFileName(std::string_view Title, std::string_view Filter, AnsiString& FileName) {
  TOpenDialog Dialog(nullptr);
  Dialog.SetTitle(AnsiString(Title));
  Dialog.SetFilter(Filter.empty() ? AnsiString("All files (*.*)|*.*") : AnsiString(Filter));
  bool Confirmed = Dialog.Execute();
  // Cancelling empties FileName instead of keeping the caller's old value.
  FileName = Confirmed ? Dialog.FileName() : AnsiString();
  return Confirmed;
}

AnsiString MinimizePath(std::string_view Path, TCanvas* Canvas, Integer MaxWidth) {
  return MinimizePath(
      Path, [Canvas](std::string_view Text) { return Canvas->TextWidth(Text); }, MaxWidth);
}

AnsiString GetNextUniqueFileName(std::string_view Name, TStringList* List) {
  const AnsiString Base(Name.substr(0, FileExtAt(Name))), Ext(Name.substr(Base.size()));
  AnsiString Candidate(Name);
  Integer Index;
  // The number goes before the extension: "a.txt", "a_1.txt", "a_2.txt". The list is not changed,
  // so the caller must add the name before asking for another.
  for (Integer N = 1; List->Find(Candidate, Index); ++N) Candidate = Base + "_" + IntToStr(N) + Ext;
  return Candidate;
}

AnsiString GetNextUniqueString(TStringList* List, std::string_view Base, bool AddToList) {
  AnsiString Candidate(Base);
  // Each try starts from Base again, giving "x_1" and then "x_2", not "x_1_2".
  for (Integer N = 1; List->IndexOf(Candidate) >= 0; ++N) Candidate = AnsiString(Base) + "_" + IntToStr(N);
  if (AddToList) List->Add(Candidate);
  return Candidate;
}

// ---- Attributes -------------------------------------------------------------------------------

bool GetFileAttributes(std::string_view NameArg, bool& ReadOnly, bool& Archive, bool& System, bool& Hidden) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  const Integer Attr = FileGetAttr(Name);
  // On failure the four outputs are left unset, so callers must check the answer first.
  if (Attr == -1) return false;
  ReadOnly = Attr & faReadOnly;
  Archive = Attr & faArchive;
  System = Attr & faSysFile;
  Hidden = Attr & faHidden;
  return true;
}

bool SetFileAttributes(std::string_view NameArg, bool ReadOnly, bool Archive, bool System, bool Hidden) {
  const AnsiString NameUnix = GetUnixFileName(NameArg);
  const std::string_view Name = NameUnix;
  constexpr Integer Four = faReadOnly | faArchive | faSysFile | faHidden;
  const Integer Attr = FileGetAttr(Name);
  if (Attr == -1) return false;
  const Integer Wanted =
      (ReadOnly ? faReadOnly : 0) | (Archive ? faArchive : 0) | (System ? faSysFile : 0) | (Hidden ? faHidden : 0);
  // False also means that nothing had to change, not only that the change failed.
  if ((Attr & Four) == Wanted) return false;
  // Bits outside the four are carried over from the current attributes.
  if (FileSetAttr(Name, (Attr & ~Four) | Wanted) != 0) return false;
  // Only what the file system can hold is written: answer whether the file now has them all.
  return (FileGetAttr(Name) & Four) == Wanted;
}

bool SetFileReadOnly(std::string_view Name, bool ReadOnly) {
  bool R, A, S, H;
  if (!GetFileAttributes(Name, R, A, S, H) || R == ReadOnly) return false;
  // The other three attributes go back as they were read, so only the read-only bit changes.
  return SetFileAttributes(Name, ReadOnly, A, S, H);
}

}  // namespace qw
