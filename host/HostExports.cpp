// The flat procedures the host exports for the module. Those the host does not implement yet
// stay missing; the module answers their defaults itself.
#include <cstdio>
#include <map>
#include <memory>

#include "HostServices.h"
#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/VFSAPI.h"

using namespace qw;
using namespace qw::RT_ClientServerInterface;
using namespace qw::RT_ThreadSync;

// The hooks through which the exported procedures reach a host. Each hook is tested before it is
// called, so the procedures can also be called while none is set.
qwhost::THostServices qwhost::ExportServices;

namespace {

// Gives the procedures a read-only view, so they can call the hooks but not replace them.
const qwhost::THostServices& Services() { return qwhost::ExportServices; }

// Without a host the caller's default is the answer, so the ClientAPI_Get procedures below work
// either way.
Integer ReadPreference(const char* Name, Integer Default) {
  return Services().ReadPreference ? Services().ReadPreference(Name, Default) : Default;
}

// Without a host the value is dropped, and a later read still answers the default.
void WritePreference(const char* Name, Integer Value) {
  if (Services().WritePreference) Services().WritePreference(Name, Value);
}

// Without a host the message is dropped; nothing is kept for later.
void Report(std::string_view Class, std::string_view Text) {
  if (Services().Report) Services().Report(Class, Text);
}

/// The output generator set while no host serves (under `quillwork run`).
IInterface* RunningGenerator = nullptr;

}  // namespace

// The caller's pointer is written in both cases, so it ends up null rather than unset when no host
// serves.
QW_HOST_EXPORT void ClientAPI_GetClientInterface(IClient** AClient) {
  *AClient = Services().Client ? Services().Client() : nullptr;
}

// Preferences, kept in the host's options file under the procedure's name without
// ClientAPI_Get and ClientAPI_Set; Default answers while the file holds none. Enumerated
// preferences cross as Integer.
#define QW_HOST_PREFERENCE(Type, Name, Default)                                              \
  QW_HOST_EXPORT Type ClientAPI_Get##Name() { return Type(ReadPreference(#Name, Default)); } \
  QW_HOST_EXPORT void ClientAPI_Set##Name(Type Value) { WritePreference(#Name, Integer(Value)); }
// This row makes ClientAPI_GetPrefAnimatedPanels and ClientAPI_SetPrefAnimatedPanels, both using
// the key "PrefAnimatedPanels". Renaming a row therefore changes two exported names and the key,
// and values stored under the old key are no longer found.
QW_HOST_PREFERENCE(Boolean, PrefAnimatedPanels, false)
QW_HOST_PREFERENCE(Boolean, PrefSaveToolsLayout, false)
QW_HOST_PREFERENCE(Boolean, PrefAutoTransparency, false)
QW_HOST_PREFERENCE(Boolean, PrefDynamicAutoTransparency, false)
QW_HOST_PREFERENCE(Boolean, PrefSuppressStartupScreen, false)
QW_HOST_PREFERENCE(Boolean, PrefPathInTitleBar, false)
QW_HOST_PREFERENCE(Boolean, PrefUseShadow, false)
QW_HOST_PREFERENCE(Boolean, PrefUseLuna, false)
QW_HOST_PREFERENCE(Boolean, PrefHideFloatingPanels, false)
QW_HOST_PREFERENCE(Boolean, PrefRestoreOpenDocuments, false)
QW_HOST_PREFERENCE(Boolean, PrefEnableDocumentInsight, false)
QW_HOST_PREFERENCE(Boolean, PrefEnableProjectInsight, false)
QW_HOST_PREFERENCE(Boolean, PrefEnableConnectivityInsight, false)
QW_HOST_PREFERENCE(Boolean, PrefConnectivityInsightHoverTree, false)
QW_HOST_PREFERENCE(Boolean, PrefConnectivityInsightHoverPreview, false)
QW_HOST_PREFERENCE(Boolean, PrefConnectivityInsightClickTree, false)
QW_HOST_PREFERENCE(Boolean, PrefConnectivityInsightClickPreview, false)
QW_HOST_PREFERENCE(Boolean, PrefOpenTasksIfNothingOpen, false)
QW_HOST_PREFERENCE(Boolean, PrefHideBinderViewTabs, false)
QW_HOST_PREFERENCE(Boolean, PrefRememberFormForDocKind, false)
QW_HOST_PREFERENCE(Boolean, BuiltInNavigationBar, false)
QW_HOST_PREFERENCE(Boolean, EqualButtonsInDocumentsBar, false)
QW_HOST_PREFERENCE(Boolean, AutoHideDocumentsBar, false)
QW_HOST_PREFERENCE(Boolean, MultilineDocumentsBar, false)
QW_HOST_PREFERENCE(Boolean, MiddleClickClosesDocumentTab, false)
QW_HOST_PREFERENCE(Boolean, IntegratedHelpSystem, false)
QW_HOST_PREFERENCE(Boolean, UseSystemLocaleLanguage, false)
QW_HOST_PREFERENCE(Boolean, UseLocalizedDialogs, false)
QW_HOST_PREFERENCE(Boolean, UseLocalizedResources, false)
QW_HOST_PREFERENCE(Boolean, VSStyleCtrlTab, false)
QW_HOST_PREFERENCE(Boolean, ActivateLastActiveOnClose, false)
QW_HOST_PREFERENCE(Boolean, PrefConnectivityInsightHoverTextHint, true)
QW_HOST_PREFERENCE(Boolean, PrefConnectivityInsightClickTextHint, true)
QW_HOST_PREFERENCE(Boolean, AutoShowComponentSymbols, true)
QW_HOST_PREFERENCE(Boolean, UseExternalWebBrowser, true)
QW_HOST_PREFERENCE(Boolean, AlwaysShowNavBarInTasks, true)
QW_HOST_PREFERENCE(Integer, PrefTransparencyHighest, 0)
QW_HOST_PREFERENCE(Integer, PrefTransparencyLowest, 0)
QW_HOST_PREFERENCE(Integer, PrefTransparencyForce, 0)
QW_HOST_PREFERENCE(Integer, PrefPopupDelay, 0)
QW_HOST_PREFERENCE(Integer, PrefHideDelay, 0)
QW_HOST_PREFERENCE(Integer, PrefAnimationSpeed, 0)
QW_HOST_PREFERENCE(Integer, PrefConnectivityInsightHoverDelay, 1000)
QW_HOST_PREFERENCE(Integer, GroupingInDocumentsBar, dbgByDocKind)
QW_HOST_PREFERENCE(Integer, ReloadDocumentsModifiedOutside, coAskFirst)
#undef QW_HOST_PREFERENCE

// The output generator that is running: the one a project's outputer runs.
QW_HOST_EXPORT void ClientAPI_GetCurrentOutputGenerator(IInterface** Result) {
  *Result = Services().CurrentOutputGenerator ? Services().CurrentOutputGenerator() : RunningGenerator;
  // The caller gets a reference of its own and must release it; a null generator is passed on as
  // it is.
  if (*Result) (*Result)->AddRef();
}
// Counterpart of the getter above. Both hooks must be set or both left empty, otherwise one
// procedure would use the host and the other RunningGenerator.
QW_HOST_EXPORT void ClientAPI_SetCurrentOutputGenerator(IInterface* Generator) {
  // Without the hook only the bare pointer is kept, with no reference taken, so the generator must
  // stay alive until another one or null is set.
  if (Services().SetCurrentOutputGenerator) Services().SetCurrentOutputGenerator(Generator);
  else RunningGenerator = Generator;
}

// S must not be null, because a string_view is made from it by reading up to its terminator.
QW_HOST_EXPORT void ClientAPI_AddStartupMessage(const AnsiChar* S) { Report("Startup", S); }
// Differs from the startup message only in the class it is reported under; the same rule for S
// holds.
QW_HOST_EXPORT void ClientAPI_AddShutdownMessage(const AnsiChar* S) { Report("Shutdown", S); }

// The synchronize service: the main thread runs the queue from its loop or when asked.
QW_HOST_EXPORT void ClientAPI_Synchronize(IThreadSynchronize* ASync) {
  // Only hands the object to the host's queue hook; without a host it is neither kept nor run.
  if (Services().Synchronize) Services().Synchronize(ASync);
}
// The hook decides what is run; this procedure returns no count to the caller.
QW_HOST_EXPORT void ClientAPI_CheckSynchronize() {
  if (Services().CheckSynchronize) Services().CheckSynchronize();
}
// Passes on the same pointer that was given to ClientAPI_Synchronize, by which the host can find
// the queued object.
QW_HOST_EXPORT void ClientAPI_RemoveSynchronize(IThreadSynchronize* ASync) {
  if (Services().RemoveSynchronize) Services().RemoveSynchronize(ASync);
}

// File names and files on the disk.
QW_HOST_EXPORT void ClientAPI_ExtractFileDirFromPath(const AnsiChar* Path, AnsiChar* Buffer, Integer Size) {
  // As in the procedures below, the text goes back through the caller's Buffer, with Size passed
  // along as its limit.
  AnswerInBuffer(ExtractFileDir(Path), Buffer, Size);
}
// Reads only the text of the path; the file need not exist.
QW_HOST_EXPORT void ClientAPI_ExtractFileExtFromPath(const AnsiChar* Path, AnsiChar* Buffer, Integer Size) {
  AnswerInBuffer(ExtractFileExt(Path), Buffer, Size);
}
/// The name without its extension.
QW_HOST_EXPORT void ClientAPI_ExtractFileNameFromPath(const AnsiChar* Path, AnsiChar* Buffer, Integer Size) {
  // The folder goes first, then the extension is replaced by nothing: "/x/Main.pas" becomes
  // "Main.pas" and then "Main".
  AnswerInBuffer(ChangeFileExt(ExtractFileName(Path), ""), Buffer, Size);
}
/// The name with its extension.
QW_HOST_EXPORT void ClientAPI_ExtractWholeFileNameFromPath(const AnsiChar* Path, AnsiChar* Buffer, Integer Size) {
  // Skips the ChangeFileExt step of the procedure above, so "/x/Main.pas" gives "Main.pas".
  AnswerInBuffer(ExtractFileName(Path), Buffer, Size);
}
// Works on the text alone and renames no file. Name "Main.txt" with Ext "pas" gives "Main.pas".
QW_HOST_EXPORT void ClientAPI_ForceFileNameExtension(const AnsiChar* Name, const AnsiChar* Ext, AnsiChar* Buffer,
                                                     Integer Size) {
  std::string E = Ext;
  // Ext may come with or without its dot: "pas" and ".pas" both end as ".pas". An empty Ext stays
  // empty and so asks for a name without extension.
  if (!E.empty() && E[0] != '.') E = "." + E;
  // A name that has the extension already is answered exactly as it was given.
  AnswerInBuffer(SameText(ExtractFileExt(Name), E) ? std::string(Name) : ChangeFileExt(Name, E), Buffer, Size);
}
QW_HOST_EXPORT Boolean ClientAPI_ExistSpecific(const AnsiChar* FileName) { return FileExists(FileName); }
QW_HOST_EXPORT Boolean ClientAPI_IsFileReadOnly(const AnsiChar* FileName) {
  Integer Attr = FileGetAttr(FileName);
  // The test for -1 must come first: it marks a failed query, and with all its bits set it would
  // otherwise pass for read-only. A missing file thus answers false.
  return Attr != -1 && (Attr & faReadOnly) != 0;
}
QW_HOST_EXPORT Integer ClientAPI_GetFileSize(const AnsiChar* FileName) {
  TSearchRec Rec;
  // The size comes from the directory entry, so the file is not opened. -1 means not found, which
  // keeps it apart from an empty file with size 0.
  Integer Size = FindFirst(FileName, faAnyFile, Rec) == 0 ? Integer(Rec.Size) : -1;
  FindClose(Rec);
  return Size;
}
// The result of DeleteFile is dropped, so the caller does not learn whether the file is gone.
QW_HOST_EXPORT void ClientAPI_EraseFile(const AnsiChar* FileName) { DeleteFile(FileName); }

// Special folders of the product.
namespace {
// Adds the product's folder to a system folder, so "/home/u/data" becomes
// "/home/u/data/Quillwork/". The answer ends with a slash, so a file name can be appended
// directly. It is empty when the system folder cannot be had, which callers must check before
// building a path.
WideString ProductFolder(Integer Folder) {
  AnsiString Path;
  if (!SHGetSpecialFolderPath(Path, Folder, true)) return {};
  return Utf8ToWide(IncludeTrailingPathDelimiter(Path) + "Quillwork/");
}
}  // namespace
// The current user's data that stays on this machine.
QW_HOST_EXPORT void ClientAPI_SpecialFolder_VerdaneLocalApplicationData(WideString& Result) {
  Result = ProductFolder(CSIDL_LOCAL_APPDATA);
}
// Data shared by all users of the machine.
QW_HOST_EXPORT void ClientAPI_SpecialFolder_VerdaneAllUserApplicationData(WideString& Result) {
  Result = ProductFolder(CSIDL_COMMON_APPDATA);
}
// The current user's application data, a different system folder from the local one above.
QW_HOST_EXPORT void ClientAPI_SpecialFolder_VerdaneApplicationData(WideString& Result) {
  Result = ProductFolder(CSIDL_APPDATA);
}

// Like the client interface, the answer is null while no host serves.
QW_HOST_EXPORT void ClientAPI_GetOptionsManager(IOptionsManager** Manager) {
  *Manager = Services().OptionsManager ? Services().OptionsManager() : nullptr;
}

// Errors of the module, reported in the messages panel.
QW_HOST_EXPORT void ClientAPI_SetErrorInfo(const WideString& ErrorMsg, const WideString&, void*) {
  // Only the message is used; the other two arguments are ignored. The messages panel takes UTF-8,
  // hence the conversion.
  Report("Error", WideToUtf8(ErrorMsg));
}
// Has nothing to do, because errors are reported at once and none is stored.
QW_HOST_EXPORT void ClientAPI_ClearErrorInfo() {}
// Ends in the same "Error" class as ClientAPI_SetErrorInfo, so the panel does not tell the two
// apart.
QW_HOST_EXPORT void ClientAPI_HandleException(const WideString& Message) { Report("Error", WideToUtf8(Message)); }

// The virtual file system, for now the disk itself: a virtual path is a file path.
QW_HOST_EXPORT Boolean VFSAPI_VFS_FileExists(const AnsiChar* AName) { return FileExists(AName); }
QW_HOST_EXPORT Boolean VFSAPI_VFS_DirectoryExists(const AnsiChar* AName) { return DirectoryExists(AName); }
QW_HOST_EXPORT Boolean VFSAPI_VFS_CreateDir(const AnsiChar* ADir) { return CreateDir(ADir); }
// The second argument is ignored: the file is deleted in the same way for either value.
QW_HOST_EXPORT Boolean VFSAPI_VFS_DeleteFile(const AnsiChar* AFileName, Boolean) { return DeleteFile(AFileName); }
QW_HOST_EXPORT Boolean VFSAPI_VFS_RenameFile(const AnsiChar* AnOldName, const AnsiChar* ANewName) {
  return RenameFile(AnOldName, ANewName);
}
// Shares the code of the disk procedure, so -1 means not found here too.
QW_HOST_EXPORT Integer VFSAPI_VFS_FileSizeByName(const AnsiChar* AFileName) { return ClientAPI_GetFileSize(AFileName); }
QW_HOST_EXPORT void VFSAPI_VFS_ExtractFileDir(const AnsiChar* N, AnsiChar* Buffer, Integer Size) {
  AnswerInBuffer(ExtractFileDir(N), Buffer, Size);
}
QW_HOST_EXPORT void VFSAPI_VFS_ExtractFilePath(const AnsiChar* N, AnsiChar* Buffer, Integer Size) {
  AnswerInBuffer(ExtractFilePath(N), Buffer, Size);
}
// Keeps the extension, unlike ClientAPI_ExtractFileNameFromPath, so the two are not
// interchangeable.
QW_HOST_EXPORT void VFSAPI_VFS_ExtractFileName(const AnsiChar* N, AnsiChar* Buffer, Integer Size) {
  AnswerInBuffer(ExtractFileName(N), Buffer, Size);
}
QW_HOST_EXPORT void VFSAPI_VFS_ExtractFileExt(const AnsiChar* N, AnsiChar* Buffer, Integer Size) {
  AnswerInBuffer(ExtractFileExt(N), Buffer, Size);
}
// Since a virtual path is a file path, expanding the name is all the resolving there is.
QW_HOST_EXPORT void VFSAPI_VFS_GetFullPathForFile(const AnsiChar* N, AnsiChar* Buffer, Integer Size) {
  AnswerInBuffer(ExpandFileName(N), Buffer, Size);
}

namespace {
/// The host's search state kept in a TVFS_SearchRec.
class TSearch : public TInterfacedObject {
public:
  // Lives in a reference-counted object so that the record's interface handle can keep it between
  // calls. The object does not close the search itself; VFSAPI_VFS_FindClose does.
  TSearchRec Rec;
};

// Shared end of FindFirst and FindNext: turns the host's search result into the caller's record
// and passes the code through.
Integer FoundOrError(Integer Code, TVFS_SearchRec* ARec) {
  // Undoes the casts of VFSAPI_VFS_FindFirst step by step. They are unchecked, so the handle must
  // be one that procedure stored.
  auto* State = static_cast<TSearch*>(static_cast<TInterfacedObject*>(ARec->Handle.Get()));
  // The fields are filled only on success, code 0. After any other code they hold what they held
  // before, so callers must look at the code first.
  if (Code == 0) {
    ARec->Name = State->Rec.Name;
    ARec->Size = State->Rec.Size;
    ARec->Attr = State->Rec.Attr;
    ARec->Time = FileDateToDateTime(State->Rec.Time);
  }
  return Code;
}
}  // namespace

QW_HOST_EXPORT Integer VFSAPI_VFS_FindFirst(const AnsiChar* APath, Integer AAttr, TVFS_SearchRec* ARec) {
  auto* State = new TSearch;
  // The handle is stored before the search starts because FoundOrError gets the state back from
  // the record. It is also there after a failed search, so VFSAPI_VFS_FindClose can still release
  // it.
  ARec->Handle = ComPtr<IInterface>(static_cast<IInterface*>(State));
  return FoundOrError(FindFirst(APath, AAttr, State->Rec), ARec);
}
QW_HOST_EXPORT Integer VFSAPI_VFS_FindNext(TVFS_SearchRec* ARec) {
  // A record without a search, such as one already closed, answers -1 instead of reaching the
  // cast.
  if (!ARec->Handle) return -1;
  auto* State = static_cast<TSearch*>(static_cast<TInterfacedObject*>(ARec->Handle.Get()));
  return FoundOrError(FindNext(State->Rec), ARec);
}
QW_HOST_EXPORT void VFSAPI_VFS_FindClose(TVFS_SearchRec* ARec) {
  if (ARec->Handle) {
    auto* State = static_cast<TSearch*>(static_cast<TInterfacedObject*>(ARec->Handle.Get()));
    // Must run before the handle is reset, since the reset may destroy the object that holds Rec.
    // A second call finds no handle and does nothing.
    FindClose(State->Rec);
  }
  ARec->Handle.Reset();
}

// Streams over files, by handle.
namespace {
// Owns the open files. The deleter is fclose, so removing an entry closes its file, and files
// still open are closed when the table is destroyed.
struct TStreams {
  std::map<Cardinal, std::unique_ptr<std::FILE, int (*)(std::FILE*)>> Open;
  // Starts at 1 because VFSAPI_VFS_StreamCreate answers 0 for a failure.
  Cardinal Next = 1;
};
// One table for all stream procedures, made on first use.
TStreams& Streams() {
  static TStreams S;
  return S;
}
// The pointer is only lent: the table still owns the file, and it must not be closed by the
// caller. An unknown or destroyed handle gives null.
std::FILE* StreamOf(Cardinal Handle) {
  auto It = Streams().Open.find(Handle);
  return It == Streams().Open.end() ? nullptr : It->second.get();
}
}  // namespace

QW_HOST_EXPORT Cardinal VFSAPI_VFS_StreamCreate(const AnsiChar* AVFSFileName, Integer AMode) {
  // Creation is tested first and needs all bits of fmCreate. "w+b" empties an existing file, while
  // "rb" and "r+b" need the file to exist. Without creation only the low two bits choose the mode,
  // and everything but reading opens for both reading and writing.
  const char* Mode = (AMode & fmCreate) == fmCreate ? "w+b" : (AMode & 3) == fmOpenRead ? "rb" : "r+b";
  std::FILE* F = std::fopen(AVFSFileName, Mode);
  if (!F) return 0;
  // Numbers count upwards and are not given back on closing, so an old handle does not soon name
  // another file. A failed open returned earlier and uses up no number.
  Cardinal Handle = Streams().Next++;
  Streams().Open.emplace(Handle, std::unique_ptr<std::FILE, int (*)(std::FILE*)>(F, &std::fclose));
  return Handle;
}
// Erasing the entry runs fclose, which writes out buffered data. An unknown handle, 0 included,
// erases nothing.
QW_HOST_EXPORT void VFSAPI_VFS_StreamDestroy(Cardinal Handle) { Streams().Open.erase(Handle); }
QW_HOST_EXPORT Integer VFSAPI_VFS_StreamRead(Cardinal Handle, void* Buffer, Integer Count) {
  std::FILE* F = StreamOf(Handle);
  // Answers the bytes read, which may be fewer than asked: 100 asked with 40 left gives 40. A
  // count of 0 or less gives 0 and must not reach the cast, where a negative one would become
  // huge. -1 means the handle is unknown.
  return F && Count > 0 ? Integer(std::fread(Buffer, 1, std::size_t(Count), F)) : F ? 0 : -1;
}
QW_HOST_EXPORT Integer VFSAPI_VFS_StreamWrite(Cardinal Handle, const void* Buffer, Integer Count) {
  std::FILE* F = StreamOf(Handle);
  // Same answers as reading. C streams need a seek between writing and reading on one file, so
  // callers that switch must call VFSAPI_VFS_StreamSeek in between.
  return F && Count > 0 ? Integer(std::fwrite(Buffer, 1, std::size_t(Count), F)) : F ? 0 : -1;
}
QW_HOST_EXPORT Integer VFSAPI_VFS_StreamSeek(Cardinal Handle, Integer Offset, Word Origin) {
  std::FILE* F = StreamOf(Handle);
  // Origin 0 counts from the start, 1 from the current position and 2 from the end; larger values
  // are refused before fseek is tried. fseek answers nonzero on failure, which also gives -1.
  if (!F || Origin > 2 || std::fseek(F, Offset, Origin == 0 ? SEEK_SET : Origin == 1 ? SEEK_CUR : SEEK_END)) return -1;
  // The new position counted from the start, whatever the origin: offset 0 from the end of a
  // 50-byte file answers 50.
  return Integer(std::ftell(F));
}
