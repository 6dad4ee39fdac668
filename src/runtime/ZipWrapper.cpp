/*
 * Wraps the flat zip library in a class and offers one-call helpers for listing, extracting and
 * adding files. The first wrapper loads the library and binds its entry points into one shared
 * table, and the last one unloads it. Each wrapper owns one library handle, to which its setters
 * forward options, and its operations run through Run, which notes the wrapper per thread so that
 * the static callback can find it. Initialize_XCeedApi has to register the library before the
 * first wrapper is made.
 */
#include "runtime/ZipWrapper.h"

#include <mutex>
#include <utility>

#include "base/Files.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Startup.h"

namespace qw {

QW_CLASS_IMPL(TXCeedZip, "XCeedApi")

namespace {

/// The library's entry points, bound by name; a missing one stays nil.
struct TZipLibrary {
  // Null when loading failed. The slots are then null as well, so setters do nothing and
  // operations answer xerMissingEntryPoint.
  HMODULE Module = nullptr;
  // The signatures must be kept equal to the library's by hand: binding goes through untyped
  // pointers, so the compiler cannot notice a difference.
  Integer (*InitDLL)() = nullptr;
  Integer (*ShutdownDLL)() = nullptr;
  TXzHandle (*Create)(const AnsiChar*) = nullptr;
  void (*Destroy)(TXzHandle) = nullptr;
  void (*SetCallback)(TXzHandle, TXzCallback) = nullptr;
  void (*SetZipFilename)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetBasePath)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetEncryptionPassword)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetFilesToExclude)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetFilesToProcess)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetTempFolder)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetUnzipToFolder)(TXzHandle, const AnsiChar*) = nullptr;
  void (*AddFilesToProcess)(TXzHandle, const AnsiChar*) = nullptr;
  void (*AddFilesToExclude)(TXzHandle, const AnsiChar*) = nullptr;
  void (*SetAbort)(TXzHandle, Integer) = nullptr;
  void (*SetPreservePaths)(TXzHandle, Integer) = nullptr;
  void (*SetProcessSubfolders)(TXzHandle, Integer) = nullptr;
  void (*SetSkipIfExisting)(TXzHandle, Integer) = nullptr;
  void (*SetSkipIfNotExisting)(TXzHandle, Integer) = nullptr;
  void (*SetUseTempFile)(TXzHandle, Integer) = nullptr;
  void (*SetCompressionMethod)(TXzHandle, Integer) = nullptr;
  Integer (*Zip)(TXzHandle) = nullptr;
  Integer (*Unzip)(TXzHandle) = nullptr;
  Integer (*ListZipContents)(TXzHandle) = nullptr;
  Integer (*GetErrorDescription)(TXzHandle, Integer, Integer, AnsiChar*, Integer) = nullptr;
};

// The library is started by the first wrapper and shut down by the last, from any thread: the
// count and the entry points change only under the lock. A thread that holds a wrapper reads the
// entry points freely, since they cannot change while a wrapper lives.
std::mutex LibraryLock;
TZipLibrary Library;
Integer Wrappers = 0;

// The wrapper whose call into the library runs on this thread: the library calls back on the
// thread that called it, so each callback reaches the wrapper of its own call.
thread_local TXCeedZip* Running = nullptr;

// Takes the slot's own type for the cast, and clears the slot when there is no module to search.
template <typename F>
void Bind(F*& Slot, const char* Name) {
  Slot = Library.Module ? reinterpret_cast<F*>(GetProcAddress(Library.Module, Name)) : nullptr;
}

// Runs under LibraryLock while the wrapper count leaves 0, before a wrapper uses the table.
void StartLibrary() {
  Library.Module = LoadLibrary(SpecialFolder_VerdaneSystem() + ZipLibraryFileName);
  Bind(Library.InitDLL, "XceedZipInitDLL");
  Bind(Library.ShutdownDLL, "XceedZipShutdownDLL");
  Bind(Library.Create, "XzCreateXceedZipA");
  Bind(Library.Destroy, "XzDestroyXceedZip");
  Bind(Library.SetCallback, "XzSetXceedZipCallback");
  Bind(Library.SetZipFilename, "XzSetZipFilenameA");
  Bind(Library.SetBasePath, "XzSetBasePathA");
  Bind(Library.SetEncryptionPassword, "XzSetEncryptionPasswordA");
  Bind(Library.SetFilesToExclude, "XzSetFilesToExcludeA");
  Bind(Library.SetFilesToProcess, "XzSetFilesToProcessA");
  Bind(Library.SetTempFolder, "XzSetTempFolderA");
  Bind(Library.SetUnzipToFolder, "XzSetUnzipToFolderA");
  Bind(Library.AddFilesToProcess, "XzAddFilesToProcessA");
  Bind(Library.AddFilesToExclude, "XzAddFilesToExcludeA");
  Bind(Library.SetAbort, "XzSetAbort");
  Bind(Library.SetPreservePaths, "XzSetPreservePaths");
  Bind(Library.SetProcessSubfolders, "XzSetProcessSubfolders");
  Bind(Library.SetSkipIfExisting, "XzSetSkipIfExisting");
  Bind(Library.SetSkipIfNotExisting, "XzSetSkipIfNotExisting");
  Bind(Library.SetUseTempFile, "XzSetUseTempFile");
  Bind(Library.SetCompressionMethod, "XzSetCompressionMethod");
  Bind(Library.Zip, "XzZip");
  Bind(Library.Unzip, "XzUnzip");
  Bind(Library.ListZipContents, "XzListZipContents");
  Bind(Library.GetErrorDescription, "XzGetErrorDescriptionA");
  if (Library.InitDLL) Library.InitDLL();
}

void StopLibrary() {
  // Shutdown has to come before FreeLibrary, as its code belongs to the module. Resetting the
  // table afterwards leaves no pointer into the unloaded module.
  if (Library.ShutdownDLL) Library.ShutdownDLL();
  if (Library.Module) FreeLibrary(Library.Module);
  Library = {};
}

/// Calls a setter of the library when it offers one.
template <typename... A, typename... V>
void Call(void (*Entry)(TXzHandle, A...), TXzHandle Handle, V... Values) {
  // The two packs are deduced separately, so an argument may convert to the type the entry takes.
  // A null handle means creation failed, and the setting is dropped.
  if (Entry && Handle) Entry(Handle, Values...);
}

Integer Flag(bool Value) { return Value ? -1 : 0; }

// A missing entry point and a handle that was never created give the same code.
Integer RunEntry(Integer (*Entry)(TXzHandle), TXzHandle Handle) {
  return Entry && Handle ? Entry(Handle) : xerMissingEntryPoint;
}

// Used for the wrapper's own checks on disk; the library converts the names it is given itself.
AnsiString Path(std::string_view Name) { return GetUnixFileName(Name); }

}  // namespace

// Never fails for want of the library: the handle then stays null and each operation reports it
// through its result code.
TXCeedZip::TXCeedZip(std::string_view ArchiveFileName) : FListResults(std::make_unique<TStringList>()) {
  {
    std::lock_guard Guard(LibraryLock);
    if (Wrappers++ == 0) StartLibrary();
  }
  // Read without the lock, since this wrapper is already counted and so keeps the table from
  // changing.
  FHandle = Library.Create ? Library.Create(nullptr) : nullptr;
  // A string_view need not end in a zero, so a terminated copy is passed; it lasts until the call
  // returns, and the library keeps its own.
  Call(Library.SetZipFilename, FHandle, AnsiString(ArchiveFileName).c_str());
  Call(Library.SetCallback, FHandle, &TXCeedZip::Callback);
}

TXCeedZip::~TXCeedZip() {
  // The handle goes before the count drops, because StopLibrary may clear the Destroy slot and
  // unload its code.
  if (FHandle && Library.Destroy) Library.Destroy(FHandle);
  std::lock_guard Guard(LibraryLock);
  if (--Wrappers == 0) StopLibrary();
}

Integer TXCeedZip::Run(Integer (*Entry)(TXzHandle)) {
  // An event handler may run a second wrapper on the same thread. Callbacks then go to the inner
  // one, and the outer one is put back on leaving, also when an exception passes through.
  TXCeedZip* Outer = std::exchange(Running, this);
  TScopeExit Restore([Outer] { Running = Outer; });
  return RunEntry(Entry, FHandle);
}

// Library callbacks carry no user pointer, so the wrapper comes from Running. Record is valid only
// during the call; event handlers get it as it is and must know its type.
void TXCeedZip::Callback(Integer Kind, void* Record) {
  TXCeedZip* Z = Running;
  if (!Z || !Record) return;
  switch (Kind) {
    case xckListingZipContents: Z->FListResults->Add(static_cast<const TListingRec*>(Record)->FileName); break;
    case xckGlobalStatus:
      if (Z->OnGlobalStatus) Z->OnGlobalStatus(Record);
      break;
    case xckProcessCompleted:
      if (Z->OnProcessCompleted) Z->OnProcessCompleted(Record);
      break;
    default: break;
  }
}

// Meant for a handler or another thread during a run. Unzipping notices it between entries,
// zipping also while the archive is being written; set before a run, it is cleared again at the
// start.
void TXCeedZip::Abort() { Call(Library.SetAbort, FHandle, Flag(true)); }
// Takes several masks in one text, separated by "|" or line breaks. They add to those given before
// and stay for later runs of the same wrapper.
void TXCeedZip::AddFilesToProcess(std::string_view Files) {
  Call(Library.AddFilesToProcess, FHandle, AnsiString(Files).c_str());
}
void TXCeedZip::AddFilesToExclude(std::string_view Files) {
  Call(Library.AddFilesToExclude, FHandle, AnsiString(Files).c_str());
}
Integer TXCeedZip::Zip() { return Run(Library.Zip); }
Integer TXCeedZip::UnZip() { return Run(Library.Unzip); }

Integer TXCeedZip::List() {
  // Cleared first, so after a failed listing no names of an earlier one remain.
  FListResults->Clear();
  return Run(Library.ListZipContents);
}

AnsiString TXCeedZip::GetErrorMessage(Integer Code) {
  // Without the library only the code that says so has a text of its own; other codes give an
  // empty one.
  if (!Library.GetErrorDescription || !FHandle)
    return Code == xerMissingEntryPoint ? "The zip library or one of its entry points is missing" : "";
  AnsiChar Buffer[1024] = {};
  Library.GetErrorDescription(FHandle, 0, Code, Buffer, sizeof Buffer);
  Buffer[sizeof Buffer - 1] = 0;
  return Buffer;
}

void TXCeedZip::SetBasePath(std::string_view V) { Call(Library.SetBasePath, FHandle, AnsiString(V).c_str()); }
// The library's compression method setting is in fact a level: 0 stores, 1 to 9 deflate, and
// values outside are brought into that range when zipping.
void TXCeedZip::SetCompressionLevel(Integer V) { Call(Library.SetCompressionMethod, FHandle, V); }
// An empty password turns encryption off for files added later.
void TXCeedZip::SetEncryptionPassword(std::string_view V) {
  Call(Library.SetEncryptionPassword, FHandle, AnsiString(V).c_str());
}
// Booleans cross the boundary as -1 or 0.
void TXCeedZip::SetPreservePaths(bool V) { Call(Library.SetPreservePaths, FHandle, Flag(V)); }
void TXCeedZip::SetProcessSubfolders(bool V) { Call(Library.SetProcessSubfolders, FHandle, Flag(V)); }
void TXCeedZip::SetSkipIfExisting(bool V) { Call(Library.SetSkipIfExisting, FHandle, Flag(V)); }
void TXCeedZip::SetSkipIfNotExisting(bool V) { Call(Library.SetSkipIfNotExisting, FHandle, Flag(V)); }
void TXCeedZip::SetTempFolder(std::string_view V) { Call(Library.SetTempFolder, FHandle, AnsiString(V).c_str()); }
void TXCeedZip::SetUnzipToFolder(std::string_view V) { Call(Library.SetUnzipToFolder, FHandle, AnsiString(V).c_str()); }
void TXCeedZip::SetUseTempFile(bool V) { Call(Library.SetUseTempFile, FHandle, Flag(V)); }

// List is changed only after a successful listing, so on false the caller still has its old
// content.
bool ListFilesFromArchive(std::string_view Archive, TStrings* List) {
  if (!FileExists(Path(Archive))) return false;
  TXCeedZip Zip(Archive);
  if (Zip.List() != xerSuccess) return false;
  List->Clear();
  List->AddStrings(Zip.ListResults());
  return true;
}

namespace {

// Shared by both extracting helpers. A null Password means none is set.
bool Extract(std::string_view Archive, std::string_view Folder, std::string_view Mask, const AnsiString* Password,
             bool KeepPaths) {
  if (!FileExists(Path(Archive))) return false;
  const AnsiString Target = Path(Folder);
  // CreateDir makes a single level, so the parent must exist already; the second check catches a
  // failed creation.
  if (!DirectoryExists(Target)) CreateDir(Target);
  if (!DirectoryExists(Target)) return false;
  TXCeedZip Zip(Archive);
  Zip.SetUnzipToFolder(Target);
  Zip.SetPreservePaths(KeepPaths);
  // Existing files in the folder are replaced.
  Zip.SetSkipIfExisting(false);
  if (Password) {
    Zip.SetProcessSubfolders(true);
    Zip.SetEncryptionPassword(*Password);
  }
  // An empty mask adds nothing to the list, and with an empty list the library extracts every
  // entry.
  Zip.AddFilesToProcess(Mask);
  // A mask that matches no entry gives xerNothingToDo, and so false.
  return Zip.UnZip() == xerSuccess;
}

}  // namespace

bool ExtractFilesFromArchive(std::string_view Archive, std::string_view Folder, std::string_view Mask) {
  // Paths are dropped, so the files land directly in Folder, whatever folders the archive has.
  return Extract(Archive, Folder, Mask, nullptr, false);
}

bool ExtractFilesFromArchiveUsingPassword(std::string_view Archive, std::string_view Folder, std::string_view Mask,
                                          std::string_view Password, bool KeepPaths) {
  // Extract takes a pointer, so the copy must live until it returns.
  const AnsiString P(Password);
  return Extract(Archive, Folder, Mask, &P, KeepPaths);
}

// Creates the archive when it is missing and otherwise adds to it. Files are stored under their
// last name, replacing an entry of that name.
bool AddFilesToArchive(std::string_view Archive, std::string_view Files) {
  TXCeedZip Zip(Archive);
  Zip.SetPreservePaths(false);
  Zip.AddFilesToProcess(Files);
  return Zip.Zip() == xerSuccess;
}

bool AddFilesToArchiveUsingPassword(std::string_view Archive, std::string_view Files, std::string_view Password) {
  TXCeedZip Zip(Archive);
  Zip.SetPreservePaths(false);
  Zip.AddFilesToProcess(Files);
  // Only the files added by this call are encrypted; entries already in the archive stay as they
  // are.
  Zip.SetEncryptionPassword(Password);
  return Zip.Zip() == xerSuccess;
}

bool CreateZipFile(std::string_view Archive, TStrings* Files, bool KeepPaths) {
  TXCeedZip Zip(Archive);
  Zip.SetPreservePaths(KeepPaths);
  // An item may also be a mask or a folder: for the folder "/data/docs", KeepPaths stores
  // "docs/a.txt", and without it just "a.txt".
  for (Integer I = 0; I < Files->Count(); ++I) Zip.AddFilesToProcess(Files->Strings(I));
  return Zip.Zip() == xerSuccess;
}

void Initialize_XCeedApi() { RegisterZipLibrary(); }
void Finalize_XCeedApi() { UnregisterZipLibrary(); }

}  // namespace qw
