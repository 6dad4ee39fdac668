/*
 * Implements a zip library behind flat entry points that take a handle, with libzip doing the
 * archive work. Setters store options in a heap object that is looked up through a locked registry
 * of live handles; Run then checks the handle, opens libzip on demand, clears the abort flag and
 * hands the object to DoZip, DoUnzip or DoList. These read the options, report progress or listed
 * entries through the object's callback and answer a result code. Unzipping selects, checks and
 * sizes entries first, then writes temporary files, then renames them. RegisterZipLibrary
 * publishes the entry points by name, and must run before a caller can bind them.
 */
#include "runtime/ZipLibrary.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "base/Files.h"
#include "base/Modules.h"
#include "base/OnDemandLibrary.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "base/Strings.h"
#include "runtime/Paths.h"

namespace qw {

namespace {

// The zip library is opened on the first zip operation: loading it with the module, with the
// libraries it brings in, would cost every start of the module.
#define QW_LIBZIP_FUNCTIONS(X, L) \
  X(L, zip_close) \
  X(L, zip_discard) \
  X(L, zip_error_code_zip) \
  X(L, zip_fclose) \
  X(L, zip_file_add) \
  X(L, zip_file_get_error) \
  X(L, zip_file_set_encryption) \
  X(L, zip_fopen_index_encrypted) \
  X(L, zip_fread) \
  X(L, zip_get_error) \
  X(L, zip_get_name) \
  X(L, zip_get_num_entries) \
  X(L, zip_name_locate) \
  X(L, zip_open) \
  X(L, zip_register_cancel_callback_with_state) \
  X(L, zip_register_progress_callback_with_state) \
  X(L, zip_set_file_compression) \
  X(L, zip_source_file_create) \
  X(L, zip_source_free) \
  X(L, zip_stat_index)
extern TOnDemandLibrary LibZip;
QW_ON_DEMAND_TABLE(LibZip, QW_LIBZIP_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibZip, QW_LIBZIP_FUNCTIONS, QW_LIBZIP_SONAME, "Zip archives")

struct TZipObject {
  // The setters copy the caller's texts in here, so a caller's buffer need not outlive the setter
  // call.
  AnsiString ZipFileName, BasePath, Password, TempFolder, UnzipToFolder;
  // Masks already split and converted. An empty Process selects every entry when unzipping or
  // listing, but gives DoZip nothing to add.
  std::vector<AnsiString> Process, Exclude;
  // Atomic because XzSetAbort may be called while a run on another thread, or the run's own
  // callback, is using the object. Run clears it at the start of each operation.
  std::atomic<bool> Abort{false};
  bool PreservePaths = true, ProcessSubfolders = false, SkipIfExisting = false, SkipIfNotExisting = false;
  bool UseTempFile = true;
  // Kept exactly as set; DoZip brings it into the range 0 to 9 when it uses it.
  Integer Compression = 6;
  TXzCallback Callback = nullptr;
};

// Guards the set of live handles only. The fields of an object are not covered by it.
std::mutex ObjectsMutex;
// Holds every object between XzCreateXceedZipA and XzDestroyXceedZip, and is what makes a handle
// valid.
std::set<TZipObject*> Objects;

// Turns a handle into its object by looking the pointer up without following it, so null or an
// already destroyed handle gives null. The lock ends with the lookup: a caller must not destroy a
// handle while another call still works on it.
TZipObject* Object(TXzHandle H) {
  std::lock_guard<std::mutex> G(ObjectsMutex);
  auto* O = static_cast<TZipObject*>(H);
  return Objects.count(O) ? O : nullptr;
}

// For texts that are file names; null becomes an empty text, which the operations read as not set.
AnsiString Text(const AnsiChar* S) { return S ? GetUnixFileName(S) : AnsiString(); }

// For texts that must keep their bytes, such as the password, which a file name conversion could
// change.
AnsiString Plain(const AnsiChar* S) { return S ? AnsiString(S) : AnsiString(); }

/// Masks of a list text: separated by "|" or line breaks.
std::vector<AnsiString> Masks(const AnsiChar* S) {
  // Each separator closes the item collected so far, and the terminating zero closes the last one
  // before the loop ends. "a.txt| *.doc|" gives "a.txt" and "*.doc": blanks around an item go, and
  // empty items are dropped, so no mask in the list is ever empty. Null gives an empty list.
  std::vector<AnsiString> List;
  AnsiString Item;
  for (const AnsiChar* P = S ? S : "";; ++P) {
    if (*P == 0 || *P == '|' || *P == '\n' || *P == '\r') {
      if (!Trim(Item).empty()) List.push_back(GetUnixFileName(Trim(Item)));
      Item.clear();
      if (*P == 0) break;
    } else {
      Item += *P;
    }
  }
  return List;
}

bool HasWildcards(std::string_view S) { return S.find_first_of("*?") != std::string_view::npos; }

/// Whether a name (a stored path or a file path) matches one of the masks: a mask with a folder
/// part compares with the whole path, one without with the last name.
bool MatchesAny(const AnsiString& Path, const std::vector<AnsiString>& List) {
  // An empty list matches nothing, which suits Exclude; callers for which an empty Process means
  // everything test for that themselves.
  for (const AnsiString& M : List) {
    const bool Whole = M.find('/') != AnsiString::npos;
    if (MatchesFileMask(Whole ? Path : ExtractFileName(Path), Whole ? M : ExtractFileName(M))) return true;
  }
  return false;
}

// Record points to a local of the running operation, so a callback must copy what it wants to
// keep. It runs synchronously, on the thread that called the operation or on the one libzip calls
// back on.
void Report(TZipObject& O, Integer Kind, void* Record) {
  if (O.Callback) O.Callback(Kind, Record);
}

// ---- Zipping ----------------------------------------------------------------------------------

struct TInputFile {
  // Path is where the file is read from, Stored the name it gets inside the archive.
  AnsiString Path, Stored;
};

// Appends the matching files of Folder, then those of its subfolders when Recurse is set. The mask
// applies to file names only, so a subfolder is entered whatever its name is.
void AddFolder(const AnsiString& Folder, const AnsiString& Mask, bool Recurse, std::vector<AnsiString>& Files) {
  TSearchRec F;
  // Subfolders are gathered first and entered after FindClose, so a deep tree never holds more
  // than one search open.
  std::vector<AnsiString> Subfolders;
  for (Integer R = FindFirst(IncludeTrailingPathDelimiter(Folder) + "*", faAnyFile, F); R == 0; R = FindNext(F)) {
    if (F.Name == "." || F.Name == "..") continue;
    const AnsiString Path = IncludeTrailingPathDelimiter(Folder) + F.Name;
    if (F.Attr & faDirectory) Subfolders.push_back(Path);
    else if (MatchesFileMask(F.Name, Mask)) Files.push_back(Path);
  }
  FindClose(F);
  if (Recurse)
    for (const AnsiString& Sub : Subfolders) AddFolder(Sub, Mask, Recurse, Files);
}

// Expands the entries of Process into files with their stored names. An entry may be a mask, a
// folder, which is taken with its whole tree, or a single file; one that names nothing existing
// adds nothing and raises no error.
std::vector<TInputFile> FilesToZip(const TZipObject& O) {
  std::vector<TInputFile> Result;
  // Overlapping entries, such as "*.txt" and "a.txt", would otherwise add the same path twice.
  std::set<AnsiString> Seen;
  for (const AnsiString& Entry : O.Process) {
    // Entry[0] can be read because Masks never yields an empty item.
    const AnsiString Full =
        !O.BasePath.empty() && Entry[0] != '/' ? IncludeTrailingPathDelimiter(O.BasePath) + Entry : Entry;
    std::vector<AnsiString> Files;
    // Root is the part cut from the stored names. For a folder entry "/data/docs" it becomes
    // "/data/", so the folder's own name is kept: "/data/docs/a.txt" is stored as "docs/a.txt".
    AnsiString Root = ExtractFilePath(Full);
    if (HasWildcards(ExtractFileName(Full)))
      AddFolder(ExtractFileDir(Full), ExtractFileName(Full), O.ProcessSubfolders, Files);
    else if (DirectoryExists(Full))
      AddFolder(Full, "*", true, Files), Root = ExtractFilePath(ExcludeTrailingPathDelimiter(Full));
    else if (FileExists(Full)) Files.push_back(Full);
    if (!O.BasePath.empty()) Root = IncludeTrailingPathDelimiter(O.BasePath);
    for (const AnsiString& File : Files) {
      if (MatchesAny(File, O.Exclude) || !Seen.insert(File).second) continue;
      AnsiString Stored = ExtractFileName(File);
      if (O.PreservePaths) {
        // A file outside Root keeps its full path, but loses the leading slashes so that the
        // stored name is relative: "/other/x.txt" becomes "other/x.txt".
        Stored = File.compare(0, Root.size(), Root) == 0 ? File.substr(Root.size()) : File;
        while (!Stored.empty() && Stored[0] == '/') Stored.erase(0, 1);
      }
      Result.push_back({File, Stored});
    }
  }
  return Result;
}

// The state handed to libzip's callbacks, which are plain functions and get one pointer. It lives
// on the stack of DoZip and must outlast zip_close.
struct TProgress {
  TZipObject* O;
  TGlobalStatusRec Status;
};

// Queues the files in the archive handle, then lets zip_close do the reading, compressing and
// writing. Until that call the archive on disk is unchanged, so each earlier failure only has to
// discard the handle. The completion record is reported on success only.
Integer DoZip(TZipObject& O) {
  const std::vector<TInputFile> Files = FilesToZip(O);
  if (Files.empty()) return xerNothingToDo;
  int Error = 0;
  zip_t* Zip = zip_open(O.ZipFileName.c_str(), ZIP_CREATE, &Error);
  if (!Zip) return xerCannotOpenArchive;
  TProgress Progress{&O, {}};
  TProcessCompletedRec Done{};
  // Skipped files count in the total, since it is taken before the skip options are applied.
  Done.FilesTotal = Progress.Status.FilesTotal = Integer(Files.size());
  for (const TInputFile& F : Files) {
    if (O.Abort) {
      zip_discard(Zip);
      return xerAborted;
    }
    // The name is matched exactly, as flags of 0 ask for no case folding and no cutting of
    // folders.
    const bool InArchive = zip_name_locate(Zip, F.Stored.c_str(), 0) >= 0;
    if ((O.SkipIfExisting && InArchive) || (O.SkipIfNotExisting && !InArchive)) {
      ++Done.FilesSkipped;
      continue;
    }
    // Offset 0 and length -1 stand for the whole file. Its data is read during zip_close, so the
    // file has to stay in place until then.
    zip_source_t* Source = zip_source_file_create(F.Path.c_str(), 0, -1, nullptr);
    if (!Source) {
      zip_discard(Zip);
      return xerCannotReadFile;
    }
    // ZIP_FL_OVERWRITE replaces an entry of the same name; without it the call would fail for a
    // name already present.
    const zip_int64_t Index = zip_file_add(Zip, F.Stored.c_str(), Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (Index < 0) {
      // The archive takes over the source only when the add succeeds, so this is the one path that
      // has to free it.
      zip_source_free(Source);
      zip_discard(Zip);
      return xerCannotWriteArchive;
    }
    // Level 0 stores the data unpacked and 1 to 9 deflate it; a setting of 12 is used as 9, and -3
    // as 0.
    const Integer Level = std::clamp<Integer>(O.Compression, 0, 9);
    zip_set_file_compression(Zip, zip_uint64_t(Index), Level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, zip_uint32_t(Level));
    if (!O.Password.empty() &&
        zip_file_set_encryption(Zip, zip_uint64_t(Index), ZIP_EM_AES_256, O.Password.c_str()) != 0) {
      zip_discard(Zip);
      return xerCannotWriteArchive;
    }
    struct stat S {};
    // The total serves the progress record alone, so a file that cannot be examined here just adds
    // nothing to it.
    if (stat(F.Path.c_str(), &S) == 0) Progress.Status.BytesTotal += S.st_size;
    ++Done.FilesProcessed;
  }
  Progress.Status.FilesProcessed = Done.FilesProcessed;
  // Both callbacks must be registered before zip_close, since that is where libzip calls them. The
  // precision of 0.01 asks for a report about every percent; a fraction of 0.25 over 2000 bytes
  // reports 25 percent and 500 bytes.
  zip_register_progress_callback_with_state(
      Zip, 0.01,
      [](zip_t*, double Fraction, void* State) {
        auto* P = static_cast<TProgress*>(State);
        P->Status.PercentComplete = Integer(Fraction * 100);
        P->Status.BytesProcessed = Int64(double(P->Status.BytesTotal) * Fraction);
        Report(*P->O, xckGlobalStatus, &P->Status);
      },
      nullptr, &Progress);
  zip_register_cancel_callback_with_state(
      Zip, [](zip_t*, void* State) { return static_cast<TProgress*>(State)->O->Abort ? 1 : 0; }, nullptr, &Progress);
  // A failed zip_close leaves the handle allocated, so it still has to be discarded. A cancelled
  // run also ends up here, and the abort flag tells it from a write error.
  if (zip_close(Zip) != 0) {
    const bool Aborted = O.Abort;
    zip_discard(Zip);
    return Aborted ? xerAborted : xerCannotWriteArchive;
  }
  Done.BytesProcessed = Progress.Status.BytesTotal;
  Done.ResultCode = xerSuccess;
  Report(O, xckProcessCompleted, &Done);
  return xerSuccess;
}

// ---- Unzipping and listing --------------------------------------------------------------------

/// The entry's name as a path inside the target folder: "/" between folders, no root, no ".."
/// and no "." parts; "" when the stored name would leave the folder.
AnsiString SafeEntryPath(std::string_view Stored) {
  // Working part by part, "a//./b/" becomes "a/b", while "a/../b" is refused outright and not
  // resolved. A colon in second place, as in "C:x", is refused as a drive prefix. A name made of
  // nothing but "." parts also gives "".
  const AnsiString Name = GetUnixFileName(Stored);
  if (Name.empty() || Name[0] == '/' || (Name.size() > 1 && Name[1] == ':')) return {};
  AnsiString Result;
  size_t Start = 0;
  while (Start <= Name.size()) {
    size_t End = Name.find('/', Start);
    if (End == AnsiString::npos) End = Name.size();
    const AnsiString Part = Name.substr(Start, End - Start);
    if (Part == "..") return {};
    if (!Part.empty() && Part != ".") Result += (Result.empty() ? "" : "/") + Part;
    Start = End + 1;
  }
  return Result;
}

/// Whether the real folder lies inside the real target (no link inside the target leads out).
bool InsideTarget(const AnsiString& Folder, const AnsiString& Target) {
  char A[PATH_MAX], B[PATH_MAX];
  // realpath resolves links and needs both paths to exist, so a missing folder counts as outside.
  if (!realpath(Folder.c_str(), A) || !realpath(Target.c_str(), B)) return false;
  const std::string_view In = A, Root = B;
  // A matching prefix is not enough: for the root "/out", the folder "/outer" starts the same but
  // has no "/" at that position. The root "/" is a case of its own because it already ends in the
  // separator.
  return In == Root ||
         (In.size() > Root.size() && In.compare(0, Root.size(), Root) == 0 && (Root == "/" || In[Root.size()] == '/'));
}

bool WriteAll(int Fd, const char* Data, size_t Size) {
  // write may take fewer bytes than asked or be interrupted by a signal, so it is repeated for the
  // rest. A result of 0 counts as failure, which keeps the loop from spinning.
  while (Size > 0) {
    const ssize_t N = write(Fd, Data, Size);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Data += N;
    Size -= size_t(N);
  }
  return true;
}

/// A temporary file made for an entry, renamed to its place once every entry is written.
struct TWritten {
  AnsiString Temporary, Target;
};

/// Creates a new file in Folder under a name of its own (never an existing file or a link, and
/// never the name an entry of this run goes to), open for writing; -1 when it cannot.
int CreateTemporary(const AnsiString& Folder, const std::set<AnsiString>& Reserved, AnsiString& Name) {
  // Reserved holds full paths built from the same target text as Folder, so the comparison works
  // on plain strings. A clash gives the file up and draws another name; otherwise a later rename
  // of that entry would land on this temporary file.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Template = Folder + "/.qwzip-XXXXXX";
    // mkostemp fills in the X characters in place, so Template holds the real name afterwards.
    const int Fd = mkostemp(Template.data(), O_CLOEXEC);
    if (Fd < 0) return -1;
    if (!Reserved.count(Template)) {
      Name = Template;
      return Fd;
    }
    close(Fd);
    unlink(Template.c_str());
  }
  return -1;
}

/// Whether a failed read of an encrypted entry means a wrong password: libzip finds most wrong
/// passwords only when the decrypted data does not inflate or fails its checksum.
bool WrongPassword(int Code, bool Encrypted) {
  return Code == ZIP_ER_WRONGPASSWD || Code == ZIP_ER_NOPASSWD ||
         (Encrypted && (Code == ZIP_ER_CRC || Code == ZIP_ER_ZLIB || Code == ZIP_ER_COMPRESSED_DATA));
}

/// Writes the entry into a new temporary file beside Target; Budget is what may still be written.
Integer WriteEntry(zip_t* Zip, zip_uint64_t Index, const TZipObject& O, const std::set<AnsiString>& Reserved,
                   TWritten& Out, Int64& Budget, Int64& Bytes) {
  // Encrypted is settled before reading starts, because it decides how a checksum or inflate error
  // is explained later.
  zip_stat_t S;
  const bool Encrypted = zip_stat_index(Zip, Index, 0, &S) == 0 && (S.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                         S.encryption_method != ZIP_EM_NONE;
  // Without a password, opening an encrypted entry fails with ZIP_ER_NOPASSWD, which becomes
  // xerWrongPassword below.
  zip_file_t* In = zip_fopen_index_encrypted(Zip, Index, 0, O.Password.empty() ? nullptr : O.Password.c_str());
  if (!In)
    return WrongPassword(zip_error_code_zip(zip_get_error(Zip)), Encrypted) ? xerWrongPassword : xerCannotReadArchive;
  const int Fd = CreateTemporary(ExtractFileDir(Out.Target), Reserved, Out.Temporary);
  if (Fd < 0) {
    zip_fclose(In);
    return xerCannotWriteFile;
  }
  Integer Result = xerSuccess;
  char Buffer[65536];
  for (;;) {
    const zip_int64_t N = zip_fread(In, Buffer, sizeof Buffer);
    if (N == 0) break;
    // A checksum mismatch appears here too, after data has already been written, which is one
    // reason why nothing goes straight to the target. The error is taken from In and so must be
    // read before zip_fclose.
    if (N < 0) {
      Result = WrongPassword(zip_error_code_zip(zip_file_get_error(In)), Encrypted) ? xerWrongPassword
                                                                                    : xerCannotReadArchive;
      break;
    }
    if (N > Budget) {  // the entry holds more than its stated size let through
      Result = xerSizeLimit;
      break;
    }
    // Budget is shared by the entries of the run and is charged before the write, so the run as a
    // whole cannot pass the limit even when the archive states its sizes wrongly.
    Budget -= N;
    if (!WriteAll(Fd, Buffer, size_t(N))) {
      Result = xerCannotWriteFile;
      break;
    }
    Bytes += N;
  }
  zip_fclose(In);
  // close can report a write error that was held back until now; an error found earlier keeps
  // precedence.
  if (close(Fd) != 0 && Result == xerSuccess) Result = xerCannotWriteFile;
  // A failed entry never joins the caller's list of written files, so its temporary file has to be
  // removed here.
  if (Result != xerSuccess) {
    unlink(Out.Temporary.c_str());
    Out.Temporary.clear();
  }
  return Result;
}

struct TEntry {
  zip_uint64_t Index;
  // Relative to the target and already passed through SafeEntryPath.
  AnsiString Path;
  bool Folder;
  Int64 Size;  // as the archive states it
};

/// Extracts every entry to a temporary file first and renames them into place only when all were
/// written: a failed entry leaves the files already in the target as they were, and the folders
/// the run made are taken away again.
Integer DoUnzip(TZipObject& O) {
  int Error = 0;
  zip_t* Zip = zip_open(O.ZipFileName.c_str(), ZIP_RDONLY, &Error);
  if (!Zip) return xerCannotOpenArchive;
  // The trailing separator goes because paths are built as Target + "/" + name, and MakeFolder
  // compares its way up with this exact text.
  const AnsiString Target = O.UnzipToFolder.empty() ? AnsiString(".") : ExcludeTrailingPathDelimiter(O.UnzipToFolder);
  // Every selected entry is checked before anything is written.
  std::vector<TEntry> Entries;
  const zip_int64_t Count = zip_get_num_entries(Zip, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    const char* Name = zip_get_name(Zip, zip_uint64_t(I), 0);
    if (!Name) continue;
    const AnsiString Stored = GetUnixFileName(Name);
    // An entry that is not selected is passed over before its path is checked, so an unsafe name
    // matters only when it would be extracted.
    if ((!O.Process.empty() && !MatchesAny(Stored, O.Process)) || MatchesAny(Stored, O.Exclude)) continue;
    const AnsiString Safe = SafeEntryPath(Stored);
    if (Safe.empty()) {
      zip_discard(Zip);
      return xerUnsafePath;
    }
    // Has to be read from Stored, since SafeEntryPath drops the trailing slash that marks a folder
    // entry.
    const bool Folder = Stored.back() == '/';
    if (Folder && !O.PreservePaths) continue;
    zip_stat_t S;
    // An entry without a stated size counts as 0 here and is then held only by the running budget
    // in WriteEntry.
    const Int64 Size = zip_stat_index(Zip, zip_uint64_t(I), 0, &S) == 0 && (S.valid & ZIP_STAT_SIZE)
                           ? Int64(std::min<zip_uint64_t>(S.size, INT64_MAX))
                           : 0;
    // Without paths "a/b.txt" goes to "b.txt". Entries that share a last name then share a target,
    // and the later one in the archive replaces the earlier.
    Entries.push_back({zip_uint64_t(I), O.PreservePaths ? Safe : ExtractFileName(Safe), Folder, Folder ? 0 : Size});
  }
  // What the run writes, and the total it may write, are known before the first byte.
  std::set<AnsiString> Reserved;
  Int64 Total = 0;
  TProcessCompletedRec Done{};
  // Points into Entries, which must not grow or be reordered from here on.
  std::vector<const TEntry*> ToWrite;
  for (const TEntry& E : Entries) {
    const AnsiString Path = Target + "/" + E.Path;
    if (!E.Folder) {
      // Tested before the run writes anything, so the skip options look only at files that were
      // there beforehand.
      const bool Exists = FileExists(Path);
      if ((O.SkipIfExisting && Exists) || (O.SkipIfNotExisting && !Exists)) {
        ++Done.FilesSkipped;
        continue;
      }
      // The sum stops at INT64_MAX instead of overflowing: with 5 left below the maximum, an entry
      // of 10 sets the total to the maximum, which then exceeds a smaller limit.
      Total = E.Size > INT64_MAX - Total ? INT64_MAX : Total + E.Size;
      Reserved.insert(Path);
    }
    ToWrite.push_back(&E);
  }
  Int64 Budget = ZipExtractLimit();
  if (Total > Budget) {
    zip_discard(Zip);
    return xerSizeLimit;
  }
  std::vector<AnsiString> MadeFolders;
  auto MakeFolder = [&](const AnsiString& Folder) {
    // An existing folder is accepted without a look at links, which is why the caller runs
    // InsideTarget on the result as well.
    if (DirectoryExists(Folder)) return true;
    // Each missing level is remembered, so that a failed run can take it away again; none is made
    // below a link that leads out of the target.
    std::vector<AnsiString> Missing;
    AnsiString F = Folder;
    // Climbs to the nearest existing folder. For "/out/a/b" with only "/out" present, Missing is
    // "/out/a/b", "/out/a", and the reverse walk below creates "/out/a" first. The target must
    // exist by then, or InsideTarget fails.
    for (; !F.empty() && F != Target && !DirectoryExists(F); F = ExtractFileDir(F)) Missing.push_back(F);
    if (!InsideTarget(F, Target)) return false;
    for (auto It = Missing.rbegin(); It != Missing.rend(); ++It) {
      if (!CreateDir(*It)) return false;
      MadeFolders.push_back(*It);
    }
    return DirectoryExists(Folder);
  };
  // Remembered before the folder is created, so that the cleanup never removes a target that was
  // there before.
  const bool TargetMade = !DirectoryExists(Target);
  if (TargetMade && !ForceDirectories(Target)) {
    zip_discard(Zip);
    return xerCannotCreateFolder;
  }
  TGlobalStatusRec Status{};
  Done.FilesTotal = Status.FilesTotal = Integer(Entries.size());
  std::vector<TWritten> Written;
  Integer Result = xerSuccess;
  for (const TEntry* E : ToWrite) {
    if (O.Abort) {
      Result = xerAborted;
      break;
    }
    const AnsiString Path = Target + "/" + E->Path;
    const AnsiString Folder = E->Folder ? Path : ExtractFileDir(Path);
    if (!MakeFolder(Folder) || !InsideTarget(Folder, Target)) {
      Result = xerCannotCreateFolder;
      break;
    }
    if (E->Folder) continue;
    TWritten W{{}, Path};
    Result = WriteEntry(Zip, E->Index, O, Reserved, W, Budget, Done.BytesProcessed);
    if (Result != xerSuccess) break;
    Written.push_back(W);
    Status.FilesProcessed = ++Done.FilesProcessed;
    Status.BytesProcessed = Done.BytesProcessed;
    // Whole percent, rounded down, over the selected entries: 1 of 3 gives 33.
    Status.PercentComplete = Status.FilesTotal ? Status.FilesProcessed * 100 / Status.FilesTotal : 100;
    Report(O, xckGlobalStatus, &Status);
  }
  // The archive was only read, so the handle is dropped without writing back, before any rename.
  zip_discard(Zip);
  // Counts the files already in place. Each temporary file lies in its target's folder, so rename
  // stays within one folder and replaces an existing file in one step.
  size_t Placed = 0;
  if (Result == xerSuccess)
    for (; Placed < Written.size(); ++Placed)
      if (std::rename(Written[Placed].Temporary.c_str(), Written[Placed].Target.c_str()) != 0) {
        Result = xerCannotWriteFile;
        break;
      }
  if (Result != xerSuccess) {
    // If the third of five renames fails, Placed is 2: the last three temporary files are deleted,
    // the two placed files stay, and 2 is reported as processed.
    for (size_t I = Placed; I < Written.size(); ++I) unlink(Written[I].Temporary.c_str());
    if (Placed == 0) {
      // Newest first, so that subfolders go before their parents; rmdir removes only empty
      // folders, so foreign content is kept.
      for (auto It = MadeFolders.rbegin(); It != MadeFolders.rend(); ++It) rmdir(It->c_str());
      if (TargetMade) rmdir(Target.c_str());
    }
    Done.FilesProcessed = Integer(Placed);
  }
  // Only a run that selected no entry ends this way; one that skipped every file, or made folders
  // only, is a success.
  if (Result == xerSuccess && Done.FilesProcessed == 0 && Done.FilesSkipped == 0 && Entries.empty())
    Result = xerNothingToDo;
  Done.ResultCode = Result;
  Report(O, xckProcessCompleted, &Done);
  return Result;
}

// Reports one record for each entry that matches Process. Exclude plays no part, and no completion
// record is sent.
Integer DoList(TZipObject& O) {
  int Error = 0;
  zip_t* Zip = zip_open(O.ZipFileName.c_str(), ZIP_RDONLY, &Error);
  if (!Zip) return Error == ZIP_ER_NOENT || Error == ZIP_ER_OPEN ? xerCannotOpenArchive : xerCannotReadArchive;
  const zip_int64_t Count = zip_get_num_entries(Zip, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t S;
    if (zip_stat_index(Zip, zip_uint64_t(I), 0, &S) != 0 || !(S.valid & ZIP_STAT_NAME)) continue;
    if (!O.Process.empty() && !MatchesAny(GetUnixFileName(S.name), O.Process)) continue;
    TListingRec Rec{};
    // The record's sizes are Integers, so a 3 GiB entry is shown as INT_MAX and does not wrap to a
    // negative number.
    Rec.Size = Integer(std::min<zip_uint64_t>(S.size, INT_MAX));
    Rec.CompressedSize = Integer(std::min<zip_uint64_t>(S.comp_size, INT_MAX));
    // Copies at most 1023 bytes into the zeroed record, so a longer name is cut but still ends in
    // a zero.
    std::strncpy(Rec.FileName, S.name, sizeof Rec.FileName - 1);
    Rec.Encrypted = (S.valid & ZIP_STAT_ENCRYPTION_METHOD) && S.encryption_method != ZIP_EM_NONE ? -1 : 0;
    Report(O, xckListingZipContents, &Rec);
  }
  zip_discard(Zip);
  return xerSuccess;
}

// ---- The entry points -------------------------------------------------------------------------

std::atomic<Integer> InitCount{0};

// Answers -1, the library's true, as long as the count is positive after the call.
Integer XceedZipInitDLL() { return ++InitCount > 0 ? -1 : 0; }
// The shutdown matching the last init brings the count to 0 and still answers -1; one more gives
// 0.
Integer XceedZipShutdownDLL() { return --InitCount >= 0 ? -1 : 0; }

// The text argument is ignored. The object starts with its defaults and belongs to the caller
// until XzDestroyXceedZip.
TXzHandle XzCreateXceedZipA(const AnsiChar*) {
  auto* O = new TZipObject;
  std::lock_guard<std::mutex> G(ObjectsMutex);
  Objects.insert(O);
  return O;
}

void XzDestroyXceedZip(TXzHandle H) {
  std::lock_guard<std::mutex> G(ObjectsMutex);
  auto* O = static_cast<TZipObject*>(H);
  // erase finds a handle once only, so null, an unknown handle or a second destroy does nothing.
  if (Objects.erase(O)) delete O;
}

// Defines one setter per option. A handle that is not registered is ignored silently, as setters
// have no result. Body is a whole statement, which lets the adding setters use a loop.
#define QW_ZIP_SETTER(Name, Type, Body)  \
  void Name(TXzHandle H, Type Value) {   \
    if (TZipObject* O = Object(H)) Body; \
  }

// The Set forms of the mask lists replace the list and the Add forms append to it; any number
// other than 0 turns a flag on.
QW_ZIP_SETTER(XzSetXceedZipCallback, TXzCallback, O->Callback = Value)
QW_ZIP_SETTER(XzSetZipFilenameA, const AnsiChar*, O->ZipFileName = Text(Value))
QW_ZIP_SETTER(XzSetBasePathA, const AnsiChar*, O->BasePath = Text(Value))
QW_ZIP_SETTER(XzSetEncryptionPasswordA, const AnsiChar*, O->Password = Plain(Value))
QW_ZIP_SETTER(XzSetFilesToExcludeA, const AnsiChar*, O->Exclude = Masks(Value))
QW_ZIP_SETTER(XzSetFilesToProcessA, const AnsiChar*, O->Process = Masks(Value))
QW_ZIP_SETTER(XzSetTempFolderA, const AnsiChar*, O->TempFolder = Text(Value))
QW_ZIP_SETTER(XzSetUnzipToFolderA, const AnsiChar*, O->UnzipToFolder = Text(Value))
QW_ZIP_SETTER(XzAddFilesToProcessA, const AnsiChar*, for (AnsiString& M : Masks(Value)) O->Process.push_back(M))
QW_ZIP_SETTER(XzAddFilesToExcludeA, const AnsiChar*, for (AnsiString& M : Masks(Value)) O->Exclude.push_back(M))
QW_ZIP_SETTER(XzSetAbort, Integer, O->Abort = Value != 0)
QW_ZIP_SETTER(XzSetPreservePaths, Integer, O->PreservePaths = Value != 0)
QW_ZIP_SETTER(XzSetProcessSubfolders, Integer, O->ProcessSubfolders = Value != 0)
QW_ZIP_SETTER(XzSetSkipIfExisting, Integer, O->SkipIfExisting = Value != 0)
QW_ZIP_SETTER(XzSetSkipIfNotExisting, Integer, O->SkipIfNotExisting = Value != 0)
QW_ZIP_SETTER(XzSetUseTempFile, Integer, O->UseTempFile = Value != 0)
QW_ZIP_SETTER(XzSetCompressionMethod, Integer, O->Compression = Value)

#undef QW_ZIP_SETTER

Integer Run(TXzHandle H, Integer (*Work)(TZipObject&)) {
  TZipObject* O = Object(H);
  if (!O) return xerInvalidHandle;
  // Work calls libzip straight away, so the library must be open before it starts.
  if (!LibZip.Open()) return xerMissingEntryPoint;
  // Clears the flag left by an earlier aborted run. An abort therefore takes effect only when it
  // is set after this point.
  O->Abort = false;
  return Work(*O);
}

// The result is one of the xer codes; work on an unknown handle never starts.
Integer XzZip(TXzHandle H) { return Run(H, DoZip); }
Integer XzUnzip(TXzHandle H) { return Run(H, DoUnzip); }
Integer XzListZipContents(TXzHandle H) { return Run(H, DoList); }

const char* Description(Integer Code) {
  switch (Code) {
    case xerSuccess: return "Success";
    case xerAborted: return "The operation was aborted";
    case xerNothingToDo: return "No file matched what was to be processed";
    case xerCannotOpenArchive: return "The archive cannot be opened";
    case xerCannotReadArchive: return "The archive cannot be read";
    case xerCannotWriteArchive: return "The archive cannot be written";
    case xerCannotReadFile: return "A file to add cannot be read";
    case xerCannotWriteFile: return "An extracted file cannot be written";
    case xerWrongPassword: return "The password is wrong or missing";
    case xerUnsafePath: return "An entry's stored path leaves the target folder";
    case xerCannotCreateFolder: return "A folder cannot be created";
    case xerInvalidHandle: return "The zip object does not exist";
    case xerSizeLimit: return "The files to extract are larger than the extraction limit allows";
    case xerMissingEntryPoint: return "The zip library or one of its entry points is missing";
    default: return "Unknown error";
  }
}

Integer XzGetErrorDescriptionA(TXzHandle, Integer, Integer Code, AnsiChar* Buffer, Integer Size) {
  // Size includes the terminating zero. With Size 5, "Success" is cut to "Succ" and the answer is
  // 4, the length without the zero.
  if (!Buffer || Size <= 0) return 0;
  const std::string_view Text = Description(Code);
  const size_t N = std::min<size_t>(Text.size(), size_t(Size - 1));
  std::memcpy(Buffer, Text.data(), N);
  Buffer[N] = 0;
  return Integer(N);
}

// Erases the function's type so that entries of different signatures fit one table; whoever looks
// one up must cast it back to exactly the same signature.
template <typename F>
std::pair<AnsiString, void*> Entry(const char* Name, F* Function) {
  return {Name, reinterpret_cast<void*>(Function)};
}


}  // namespace

Int64 ZipExtractLimit() {
  // Stands when the key or the value is missing or cannot be read as a number. The setting is read
  // at each call, so a change applies from the next extraction.
  Integer Megabytes = cZipDefaultExtractLimitMB;
  try {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (Reg.OpenKeyReadOnly(cZipSettingsKey) && Reg.ValueExists(cZipExtractLimitValue))
      Megabytes = Reg.ReadInteger(cZipExtractLimitValue);
  } catch (const Exception&) {
    // A value of another kind leaves the default.
  }
  // Megabytes to bytes: 4096 << 20 is 4294967296. It is widened first, since that would overflow a
  // 32-bit Integer. A negative setting becomes 0, which lets only empty files through.
  return Int64(std::max<Integer>(Megabytes, 0)) << 20;
}

// These names are the ones StartLibrary in the wrapper asks for; a name changed on one side alone
// leaves that slot null on the other.
void RegisterZipLibrary() {
  RegisterInProcessModule(ZipLibraryFileName, {Entry("XceedZipInitDLL", XceedZipInitDLL),
                                               Entry("XceedZipShutdownDLL", XceedZipShutdownDLL),
                                               Entry("XzCreateXceedZipA", XzCreateXceedZipA),
                                               Entry("XzDestroyXceedZip", XzDestroyXceedZip),
                                               Entry("XzSetXceedZipCallback", XzSetXceedZipCallback),
                                               Entry("XzSetZipFilenameA", XzSetZipFilenameA),
                                               Entry("XzSetBasePathA", XzSetBasePathA),
                                               Entry("XzSetEncryptionPasswordA", XzSetEncryptionPasswordA),
                                               Entry("XzSetFilesToExcludeA", XzSetFilesToExcludeA),
                                               Entry("XzSetFilesToProcessA", XzSetFilesToProcessA),
                                               Entry("XzSetTempFolderA", XzSetTempFolderA),
                                               Entry("XzSetUnzipToFolderA", XzSetUnzipToFolderA),
                                               Entry("XzAddFilesToProcessA", XzAddFilesToProcessA),
                                               Entry("XzAddFilesToExcludeA", XzAddFilesToExcludeA),
                                               Entry("XzSetAbort", XzSetAbort),
                                               Entry("XzSetPreservePaths", XzSetPreservePaths),
                                               Entry("XzSetProcessSubfolders", XzSetProcessSubfolders),
                                               Entry("XzSetSkipIfExisting", XzSetSkipIfExisting),
                                               Entry("XzSetSkipIfNotExisting", XzSetSkipIfNotExisting),
                                               Entry("XzSetUseTempFile", XzSetUseTempFile),
                                               Entry("XzSetCompressionMethod", XzSetCompressionMethod),
                                               Entry("XzZip", XzZip),
                                               Entry("XzUnzip", XzUnzip),
                                               Entry("XzListZipContents", XzListZipContents),
                                               Entry("XzGetErrorDescriptionA", XzGetErrorDescriptionA)});
}

void UnregisterZipLibrary() { UnregisterInProcessModule(ZipLibraryFileName); }

}  // namespace qw
