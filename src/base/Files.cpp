/*
 * Wraps POSIX file calls behind routines that answer a bool, a code or a value, often leaving the
 * reason in errno. Dates travel as packed local DOS integers or as TDateTime: PackDos and
 * TmFromDos are the two ends of the packed form. Attributes come from StatEntry, which serves both
 * FileGetAttr and the folder search. FindFirst reads and sorts the whole folder into a TFindState
 * held by the TSearchRec; FindNext then steps through that snapshot until FindClose or another
 * FindFirst drops it.
 */
#include "base/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"

namespace qw {

namespace {

// A string_view need not end in a zero byte, so names are copied before their c_str() goes to a
// system call.
std::string Str(std::string_view S) { return std::string(S); }

// A DOS date-time packs 1980..2107 into 32 bits, the seconds in two-second steps.
Integer PackDos(int Year, int Month, int Day, int Hour, int Min, int Sec) {
  // Seven bits hold the year, hence 1980 + 127 = 2107 as the last one. The -1 cannot be mistaken
  // for a packed date, because its month bits would read 15.
  if (Year < 1980 || Year > 2107) return -1;
  return Integer((Cardinal(Year - 1980) << 25) | (Cardinal(Month) << 21) | (Cardinal(Day) << 16) |
                 (Cardinal(Hour) << 11) | (Cardinal(Min) << 5) | Cardinal(Sec / 2));
}

tm TmFromDos(Integer FileDate) {
  // Undoes PackDos: seven bits of year, four of month, five of day, five of hour, six of minute
  // and five of halved seconds. The offsets differ because tm counts years from 1900 and months
  // from 0, so a stored year 0 becomes 80, meaning 1980.
  const UInt64 D = Cardinal(FileDate);
  tm T{};
  T.tm_year = int((D >> 25) & 0x7F) + 80;
  T.tm_mon = int((D >> 21) & 0x0F) - 1;
  T.tm_mday = int((D >> 16) & 0x1F);
  T.tm_hour = int((D >> 11) & 0x1F);
  T.tm_min = int((D >> 5) & 0x3F);
  T.tm_sec = int(D & 0x1F) * 2;
  // Lets mktime work out whether daylight saving applies on that date; a fixed 0 would shift
  // summer times by the saving.
  T.tm_isdst = -1;
  return T;
}

Integer DosFromTime(time_t Seconds) {
  tm T;
  if (!localtime_r(&Seconds, &T)) return -1;
  return PackDos(T.tm_year + 1900, T.tm_mon + 1, T.tm_mday, T.tm_hour, T.tm_min, T.tm_sec);
}

// Local wall time of a moment, as a TDateTime.
TDateTime LocalDateTime(const timespec& Ts) {
  tm T;
  localtime_r(&Ts.tv_sec, &T);
  // Adding the zone offset to the UTC seconds before dividing gives the local clock reading. With
  // 86400 seconds and an offset of 3600, the result lies one day and one hour after the Unix
  // epoch.
  return UnixDateDelta + double(Int64(Ts.tv_sec) + T.tm_gmtoff) / SecsPerDay + double(Ts.tv_nsec) / (SecsPerDay * 1e9);
}

Integer AttrOf(std::string_view Name, const struct stat& L, const struct stat* Target) {
  // Type and write permission describe the link's target when there is one, while faSymLink comes
  // from the entry itself. A link to a writable folder thus gets faDirectory and faSymLink, and a
  // broken link gets no type flag besides faSymLink.
  const struct stat& S = Target ? *Target : L;
  Integer Attr = 0;
  if (S_ISDIR(S.st_mode)) Attr |= faDirectory;
  else if (S_ISREG(S.st_mode)) Attr |= faArchive;
  else if (!S_ISLNK(S.st_mode)) Attr |= faSysFile;
  if (!(S.st_mode & S_IWUSR)) Attr |= faReadOnly;
  if (S_ISLNK(L.st_mode)) Attr |= faSymLink;
  // The entries "." and ".." start with a dot but must not count as hidden, or a search for
  // folders would lose them.
  if (Name.size() > 1 && Name[0] == '.' && Name != "..") Attr |= faHidden;
  return Attr;
}

// Attributes through lstat and, for a link, through its target (a broken link keeps its own).
bool StatEntry(int DirFd, const char* Path, std::string_view Name, struct stat& S, Integer& Attr) {
  struct stat L;
  if (fstatat(DirFd, Path, &L, AT_SYMLINK_NOFOLLOW) != 0) return false;
  S = L;
  const struct stat* Target = nullptr;
  if (S_ISLNK(L.st_mode) && fstatat(DirFd, Path, &S, 0) == 0) Target = &S;
  // A failed look at the target may leave S unspecified, so the link's own data is put back before
  // the caller reads size and time from it.
  if (!Target) S = L;
  Attr = AttrOf(Name, L, Target);
  return true;
}

}  // namespace

bool FileExists(std::string_view FileName) {
  struct stat S;
  // stat follows links, so a broken link counts as missing. Anything that is not a folder counts
  // as a file, devices and pipes included.
  return !FileName.empty() && FileNameUsable(FileName) && stat(Str(FileName).c_str(), &S) == 0 && !S_ISDIR(S.st_mode);
}

bool DirectoryExists(std::string_view Directory) {
  struct stat S;
  return !Directory.empty() && FileNameUsable(Directory) && stat(Str(Directory).c_str(), &S) == 0 && S_ISDIR(S.st_mode);
}

// The process umask still removes bits from 0777. An existing folder makes this fail with EEXIST,
// which ForceDirectories looks for.
bool CreateDir(std::string_view Dir) { return FileNameUsable(Dir) && mkdir(Str(Dir).c_str(), 0777) == 0; }

bool ForceDirectories(std::string_view Dir) {
  if (Dir.empty()) throw EInOutError("Unable to create directory", 0);
  const AnsiString Path = ExcludeTrailingPathDelimiter(Dir);
  if (DirectoryExists(Path) || Path == "/") return true;
  const AnsiString Parent = ExtractFileDir(Path);
  // Parents are made first, from the outermost in: for "a/b" with neither present, the call for
  // "a" finds no parent and creates it, then "a/b" follows. An empty parent or one equal to the
  // path ends the recursion. Folders already made stay when a later one fails.
  if (!Parent.empty() && Parent != Path && !ForceDirectories(Parent)) return false;
  // Another process may create the folder after the check above, so EEXIST still counts as success
  // if a folder is there now.
  return CreateDir(Path) || (errno == EEXIST && DirectoryExists(Path));
}

// rmdir refuses a folder that still has entries, so nothing inside is lost.
bool RemoveDir(std::string_view Dir) { return FileNameUsable(Dir) && rmdir(Str(Dir).c_str()) == 0; }

// unlink removes a symbolic link itself and leaves its target alone.
bool DeleteFile(std::string_view FileName) { return FileNameUsable(FileName) && unlink(Str(FileName).c_str()) == 0; }

bool RenameFile(std::string_view OldName, std::string_view NewName) {
  if (!FileNameUsable(OldName) || !FileNameUsable(NewName)) return false;
  const std::string From = Str(OldName), To = Str(NewName);
  // The kernel tests for the target and renames in one step, so a file created meanwhile is not
  // overwritten. EINVAL or ENOSYS leads to the fallback below; other errors, such as EEXIST, are
  // final.
  if (renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without no-replace renames: check, then rename.
  struct stat S;
  // lstat also notices a broken link at the new name, which rename would otherwise replace.
  if (lstat(To.c_str(), &S) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(From.c_str(), To.c_str()) == 0;
}

bool CopyFile(std::string_view ExistingFileName, std::string_view NewFileName, bool FailIfExists) {
  if (!FileNameUsable(ExistingFileName) || !FileNameUsable(NewFileName)) return false;
  const std::string From = Str(ExistingFileName), To = Str(NewFileName);
  const int In = open(From.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) return false;
  struct stat Src, Dst;
  // open succeeds on a folder for reading, so folders have to be refused here. errno is set after
  // close, which may change it.
  if (fstat(In, &Src) != 0 || S_ISDIR(Src.st_mode)) {
    close(In);
    errno = EISDIR;
    return false;
  }
  // Remembered for the end: a failed copy removes the target only when it was not there before.
  const bool Existed = stat(To.c_str(), &Dst) == 0;
  // Device and inode together identify a file, so this also catches hard links and symbolic links
  // to the source, where the names differ.
  if (Existed && Dst.st_dev == Src.st_dev && Dst.st_ino == Src.st_ino) {
    close(In);  // a copy onto itself would truncate the source
    errno = EINVAL;
    return false;
  }
  // With O_EXCL the existence check and the creation are one step, and an existing target fails
  // with EEXIST. Otherwise O_TRUNC drops old content, so a shorter copy leaves no tail behind.
  const int Flags = O_WRONLY | O_CREAT | O_CLOEXEC | (FailIfExists ? O_EXCL : O_TRUNC);
  const int Out = open(To.c_str(), Flags, Src.st_mode & 07777);
  if (Out < 0) {
    int Err = errno;
    close(In);
    errno = Err;
    return false;
  }
  bool Ok = true;
  for (;;) {
    // Null offsets make the call advance both file positions. The manual loop below can therefore
    // take over at any point without repeating or skipping bytes. A result of 0 marks the end of
    // the source.
    ssize_t N = copy_file_range(In, nullptr, Out, nullptr, 1 << 30, 0);
    if (N == 0) break;
    if (N > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      Ok = false;
      break;
    }
    char Buf[65536];  // the kernel cannot copy between these files: do it by hand
    for (;;) {
      ssize_t R = read(In, Buf, sizeof Buf);
      if (R < 0 && errno == EINTR) continue;
      if (R <= 0) {
        Ok = R == 0;
        break;
      }
      // write may accept fewer bytes than asked, so the rest of the buffer is offered again from
      // W.
      for (ssize_t W = 0; W < R;) {
        ssize_t K = write(Out, Buf + W, size_t(R - W));
        if (K < 0 && errno == EINTR) continue;
        if (K < 0) {
          Ok = false;
          break;
        }
        W += K;
      }
      if (!Ok) break;
    }
    break;
  }
  if (Ok) {
    // The mode given to open is cut by the umask and ignored for an existing file, so it is
    // applied again here. The times come after the last write, which would otherwise set a new
    // modification time. Failures of these calls do not change the result.
    fchmod(Out, Src.st_mode & 07777);
    const timespec Times[2] = {Src.st_atim, Src.st_mtim};
    futimens(Out, Times);
  }
  int Err = errno;
  // Some file systems report a delayed write error first at close, so its result counts towards
  // success.
  if (close(Out) != 0) Ok = false;
  close(In);
  if (!Ok) {
    if (!Existed) unlink(To.c_str());
    errno = Err;
  }
  return Ok;
}

// ---- Dates -----------------------------------------------------------------------------------

Integer FileAge(std::string_view FileName) {
  struct stat S;
  // Answers -1 for folders too, and DosFromTime adds the same answer for years it cannot pack.
  if (!FileNameUsable(FileName) || stat(Str(FileName).c_str(), &S) != 0 || S_ISDIR(S.st_mode)) return -1;
  return DosFromTime(S.st_mtim.tv_sec);
}

// Keeps fractions of a second and has no DOS year limit. FileDateTime is left untouched on
// failure.
bool FileAge(std::string_view FileName, TDateTime& FileDateTime) {
  struct stat S;
  if (!FileNameUsable(FileName) || stat(Str(FileName).c_str(), &S) != 0 || S_ISDIR(S.st_mode)) return false;
  FileDateTime = LocalDateTime(S.st_mtim);
  return true;
}

Integer FileGetDate(int Handle) {
  struct stat S;
  if (fstat(Handle, &S) != 0) return -1;
  return DosFromTime(S.st_mtim.tv_sec);
}

namespace {

bool DosToTimes(Integer Age, timespec (&Times)[2]) {
  tm T = TmFromDos(Age);
  // mktime reads the fields as local time and normalizes odd ones instead of refusing them: Age 0
  // holds month 0 and day 0 and turns into 30 November 1979.
  const time_t Seconds = mktime(&T);
  if (Seconds == time_t(-1)) return false;
  // Leaves the access time as it is, so only the modification time changes.
  Times[0].tv_nsec = UTIME_OMIT;
  Times[1] = {Seconds, 0};
  return true;
}

}  // namespace

Integer FileSetDate(std::string_view FileName, Integer Age) {
  timespec Times[2];
  if (!DosToTimes(Age, Times)) return EINVAL;
  if (!FileNameUsable(FileName)) return ENULINNAME;
  // The error is returned as a value, with 0 for success, unlike the bool routines above.
  return utimensat(AT_FDCWD, Str(FileName).c_str(), Times, 0) == 0 ? 0 : errno;
}

Integer FileSetDate(int Handle, Integer Age) {
  timespec Times[2];
  if (!DosToTimes(Age, Times)) return EINVAL;
  return futimens(Handle, Times) == 0 ? 0 : errno;
}

TDateTime FileDateToDateTime(Integer FileDate) {
  const tm T = TmFromDos(FileDate);
  // The packed fields are already local clock values, so they are encoded directly without any
  // time zone conversion.
  return EncodeDate(Word(T.tm_year + 1900), Word(T.tm_mon + 1), Word(T.tm_mday)) +
         EncodeTime(Word(T.tm_hour), Word(T.tm_min), Word(T.tm_sec), 0);
}

Integer DateTimeToFileDate(TDateTime DateTime) {
  Word Year, Month, Day, Hour, Min, Sec, MSec;
  DecodeDate(DateTime, Year, Month, Day);
  DecodeTime(DateTime, Hour, Min, Sec, MSec);
  // Milliseconds are dropped and odd seconds round down: 10:15:37 comes back as 10:15:36.
  const Integer Packed = PackDos(Year, Month, Day, Hour, Min, Sec);
  return Packed < 0 ? 0 : Packed;  // outside the DOS range
}

// ---- Attributes ------------------------------------------------------------------------------

Integer FileGetAttr(std::string_view FileName) {
  // With a trailing slash the name part would be empty and hide a leading dot, and lstat would
  // follow a link instead of describing it.
  const std::string Path = ExcludeTrailingPathDelimiter(FileName);
  struct stat S;
  Integer Attr;
  if (Path.empty() || !FileNameUsable(Path) || !StatEntry(AT_FDCWD, Path.c_str(), ExtractFileName(Path), S, Attr))
    return -1;
  return Attr;
}

Integer FileSetAttr(std::string_view FileName, Integer Attr) {
  if (!FileNameUsable(FileName)) return ENULINNAME;
  const std::string Path = Str(FileName);
  struct stat S;
  if (stat(Path.c_str(), &S) != 0) return errno;
  // Folders are left unchanged and reported as success.
  if (S_ISDIR(S.st_mode)) return 0;
  mode_t Mode = S.st_mode & 07777;
  // Read-only clears write permission for owner, group and others, but lifting it restores the
  // owner's alone: 0664 becomes 0444 and then 0644.
  if (Attr & faReadOnly) Mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else if (!(Mode & S_IWUSR)) Mode |= S_IWUSR;
  return chmod(Path.c_str(), Mode) == 0 ? 0 : errno;
}

// ---- Searching -------------------------------------------------------------------------------

struct TFindEntry {
  AnsiString Name;
  Integer Attr;
  Integer Time;
  Int64 Size;
};

// The snapshot behind a search. TSearchRec holds it through a shared pointer, so copies of a
// record share one position and advance together. It stays outside the unnamed namespace because
// the header declares it.
struct TFindState {
  std::vector<TFindEntry> Entries;
  size_t Next = 0;
};

namespace {

Integer TakeNext(TSearchRec& F) {
  TFindState* State = F.FindHandle.get();
  // A search that failed, was closed or never started answers the same code as one that has run
  // out.
  if (!State || State->Next >= State->Entries.size()) return ERROR_NO_MORE_FILES;
  const TFindEntry& E = State->Entries[State->Next++];
  F.Name = E.Name;
  F.Attr = E.Attr;
  F.Time = E.Time;
  F.Size = E.Size;
  return ERROR_SUCCESS;
}

}  // namespace

Integer FindFirst(std::string_view Path, Integer Attr, TSearchRec& F) {
  F.FindHandle.reset();
  // Collects the special kinds the caller did not ask for. With Attr = faDirectory (0x10) the
  // result is 0x0E, so hidden and system entries are skipped and folders stay. Read-only, archive
  // and link flags do not exclude an entry.
  F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  const AnsiString Dir = ExtractFilePath(Path);
  const AnsiString Mask = ExtractFileName(Path);
  if (Mask.empty()) return ERROR_FILE_NOT_FOUND;
  const AnsiString Folder = Dir.empty() ? AnsiString(".") : Dir;
  if (!FileNameUsable(Folder)) return ERROR_PATH_NOT_FOUND;
  DIR* D = opendir(Folder.c_str());
  if (!D) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  auto State = std::make_shared<TFindState>();
  const bool Root = ExpandFileName(Folder) == "/";
  while (dirent* Ent = readdir(D)) {
    std::string_view Name = Ent->d_name;
    // The root has no parent to show; in other folders both dot entries can appear when folders
    // are asked for.
    if (Root && (Name == "." || Name == "..")) continue;
    if (!MatchesFileMask(Name, Mask)) continue;
    struct stat S;
    Integer EntryAttr;
    // An entry deleted since readdir returned it is skipped instead of ending the search.
    if (!StatEntry(dirfd(D), Ent->d_name, Name, S, EntryAttr)) continue;
    if (EntryAttr & F.ExcludeAttr) continue;
    State->Entries.push_back(
        {AnsiString(Name), EntryAttr, DosFromTime(S.st_mtim.tv_sec), S_ISDIR(S.st_mode) ? 0 : Int64(S.st_size)});
  }
  closedir(D);
  if (State->Entries.empty()) return ERROR_FILE_NOT_FOUND;
  std::sort(State->Entries.begin(), State->Entries.end(), [](const TFindEntry& A, const TFindEntry& B) {
    const int C = AnsiCompareText(A.Name, B.Name);
    // Names that differ in case alone compare equal as text, so the exact comparison gives them a
    // fixed order.
    return C != 0 ? C < 0 : A.Name < B.Name;
  });
  // Stored once the list is complete and sorted; callers may then delete or add files while
  // stepping without disturbing the search.
  F.FindHandle = std::move(State);
  return TakeNext(F);
}

Integer FindNext(TSearchRec& F) { return TakeNext(F); }

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

// ---- Folders and space -----------------------------------------------------------------------

AnsiString GetCurrentDir() {
  char Buf[4096];
  // A path that does not fit the buffer gives an empty string, like other failures.
  return getcwd(Buf, sizeof Buf) ? AnsiString(Buf) : AnsiString();
}

// The current folder belongs to the whole process, so this changes how relative names resolve in
// every thread.
bool SetCurrentDir(std::string_view Dir) { return FileNameUsable(Dir) && chdir(Str(Dir).c_str()) == 0; }

AnsiString GetTempFileName(std::string_view Path, std::string_view Prefix) {
  AnsiString Template = IncludeTrailingPathDelimiter(Path.empty() ? GetTempPath() : Path);
  Template += Prefix;
  Template += "XXXXXX";
  if (!FileNameUsable(Template)) return AnsiString();
  // mkostemp overwrites the six X characters in place and creates the file in the same step, so
  // the name is reserved. The file stays after close, and removing it is up to the caller.
  const int Fd = mkostemp(Template.data(), O_CLOEXEC);
  if (Fd < 0) return AnsiString();
  close(Fd);
  return Template;
}

Int64 DiskFree(std::string_view Path) {
  struct statvfs S;
  if (!FileNameUsable(Path) || statvfs(Str(Path.empty() ? "." : Path).c_str(), &S) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, leaving out reserved ones, in units of
  // f_frsize: 1000 blocks of 4096 bytes give 4096000.
  return Int64(S.f_bavail) * Int64(S.f_frsize);
}

Int64 DiskSize(std::string_view Path) {
  struct statvfs S;
  if (!FileNameUsable(Path) || statvfs(Str(Path.empty() ? "." : Path).c_str(), &S) != 0) return -1;
  return Int64(S.f_blocks) * Int64(S.f_frsize);
}

AnsiString ExpandFileNameCase(std::string_view FileName, TFilenameCaseMatch& MatchFound) {
  const AnsiString Full = ExpandFileName(FileName);
  MatchFound = mkExactMatch;
  struct stat S;
  // A name that exists as written needs no lookup. An empty expansion also returns here, still
  // marked as an exact match.
  if (Full.empty() || lstat(Full.c_str(), &S) == 0) return Full;
  const bool TrailingDelim = Full.size() > 1 && Full.back() == PathDelim;
  AnsiString Out;
  std::string_view Rest(Full);
  // Drops the leading slash, relying on ExpandFileName to give an absolute path; Out then grows by
  // a slash and a part each round.
  Rest.remove_prefix(1);
  while (!Rest.empty()) {
    const size_t I = Rest.find(PathDelim);
    const std::string_view Part = Rest.substr(0, I);
    Rest = I == std::string_view::npos ? std::string_view() : Rest.substr(I + 1);
    if (Part.empty()) continue;
    // Tested below the already corrected parents, so an exact name wins over variants and leaves
    // MatchFound unchanged.
    const AnsiString Exact = Out + PathDelim + AnsiString(Part);
    if (lstat(Exact.c_str(), &S) == 0) {
      Out = Exact;
      continue;
    }
    std::vector<AnsiString> Matches;
    if (DIR* D = opendir(Out.empty() ? "/" : Out.c_str())) {
      while (dirent* Ent = readdir(D))
        if (AnsiSameText(Ent->d_name, Part)) Matches.emplace_back(Ent->d_name);
      closedir(D);
    }
    if (Matches.empty()) {
      MatchFound = mkNone;
      // Earlier corrections are discarded, so the caller gets the plain expanded name.
      return Full;
    }
    // readdir has no fixed order, so sorting makes the choice repeatable. For "FILE" with "File"
    // and "file" present, "File" is taken and the match is ambiguous. That mark survives later
    // single matches, and the choice is not revisited if a deeper part is missing.
    std::sort(Matches.begin(), Matches.end());
    MatchFound = Matches.size() > 1 ? mkAmbiguous : (MatchFound == mkAmbiguous ? mkAmbiguous : mkSingleMatch);
    Out += PathDelim;
    Out += Matches.front();
  }
  // Restores a final slash lost in splitting, and turns a path without parts back into "/".
  if (Out.empty() || TrailingDelim) Out += PathDelim;
  return Out;
}

}  // namespace qw
