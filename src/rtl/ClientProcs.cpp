/*
 * Connects this module to procedures exported by its host program and offers them to the rest of
 * the code as ordinary functions. One export list drives the slot table, the name table, the
 * binding and the count, so these stay in step. Initialize_ClientProcs binds the slots and creates
 * the list of pending synchronisation objects. After that a wrapper converts its arguments and
 * calls through its slot, and those that test the slot fall back to a fixed result or do nothing
 * when it is empty. Objects passed to ClientAPI_Synchronize stay referenced in the shared list
 * until ClientAPI_DoneSynchronize drops them or Finalize_ClientProcs withdraws them, so
 * finalisation has to come before the module is unloaded.
 */
#include "rtl/ClientProcs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "rtl/HostCall.h"
#include "rtl/HostExports.h"
#include "rtl/RT_ClientServerInterface.h"

namespace qw {
using namespace ClientProcs;
using namespace RT_ClientServerInterface;
using namespace RT_ThreadSync;

namespace {

using hostcall::TZ;

struct TClientApiSlots {
  QW_CLIENT_API_EXPORTS(QW_HOST_SLOT)
};

// Static storage starts out zeroed, so a wrapper that tests its slot takes its fallback if it is
// called before binding.
TClientApiSlots Slots;
// Tells that a binding pass has run, not that the host had each procedure. That is why wrappers
// test their own slot instead of this flag.
std::atomic<bool> Bound{false};

// Built from the same list as the slots, so a new export needs no separate entry here.
constexpr const char* ProcedureNames[] = {QW_CLIENT_API_EXPORTS(QW_HOST_NAME)};

/// The module's counted references to the synchronisation objects handed to the host and not
/// done yet.
struct TPendingList {
  // Guards Items, not the Pending pointer itself. Creating and deleting the list must therefore
  // not overlap with calls that use it.
  std::mutex Lock;
  std::vector<ComPtr<IThreadSynchronize>> Items;
};
// Null before Initialize_ClientProcs and again after Finalize_ClientProcs. While it is null,
// objects still go to the host but are not tracked.
TPendingList* Pending = nullptr;

}  // namespace

// Does not look at Bound, so it can be called again with another lookup. Calling it before
// Initialize_ClientProcs makes that lookup the one in force, since SetAllClientApiProcedures then
// returns at once.
void BindClientApiProcedures(THostLookup Lookup) {
  QW_CLIENT_API_EXPORTS(QW_HOST_BIND)
  Bound = true;
}

void SetAllClientApiProcedures() {
  if (Bound) return;
  BindClientApiProcedures(&GetHostProcAddress);
}

// The span refers to a static array, so it stays valid for as long as the module is loaded.
std::span<const char* const> ClientApiProcedureNames() { return ProcedureNames; }

Integer ClientApiBoundCount() {
  Integer N = 0;
  QW_CLIENT_API_EXPORTS(QW_HOST_COUNT)
  return N;
}

// Copies as much of Text as fits and always terminates what it writes. With Size 5 and the text
// "abcdef", N is min(6, 4) = 4, so the buffer receives "abcd" and a zero in its fifth byte.
void AnswerInBuffer(std::string_view Text, AnsiChar* Buffer, Integer Size) {
  // Size has to be positive before the subtraction below: zero would wrap to a huge unsigned
  // length and the copy would run past the buffer.
  if (!Buffer || Size <= 0) return;
  std::size_t N = std::min(Text.size(), std::size_t(Size) - 1);
  std::memcpy(Buffer, Text.data(), N);
  Buffer[N] = 0;
}

void Initialize_ClientProcs() {
  SetAllClientApiProcedures();
  // A repeated call keeps the existing list, and with it the references it already holds.
  if (!Pending) Pending = new TPendingList;
}

void Finalize_ClientProcs() {
  if (!Pending) return;
  // Withdraw what the host still holds, so that no Synchronize runs after the module is gone.
  for (;;) {
    // This reference keeps the object alive while the host withdraws it, even if its list entry
    // disappears meanwhile. Being declared before the guard below, it is also released after the
    // lock is let go.
    ComPtr<IThreadSynchronize> First;
    {
      std::lock_guard Guard(Pending->Lock);
      if (Pending->Items.empty()) break;
      First = Pending->Items.front();
    }
    // Called without the lock, because the mutex is not recursive and a host that answers through
    // ClientAPI_DoneSynchronize would otherwise block on it.
    ClientAPI_RemoveSynchronize(First.Get());
    std::lock_guard Guard(Pending->Lock);
    // The entry is searched for again, since it may have been removed or moved during the host
    // call. In either case this entry is gone after the pass, so the loop advances even when the
    // host offers no procedure for withdrawal.
    auto It = std::find(Pending->Items.begin(), Pending->Items.end(), First);
    if (It != Pending->Items.end()) Pending->Items.erase(It);
  }
  // Pending is cleared before the list is deleted, so later calls see null and skip the tracking.
  delete std::exchange(Pending, nullptr);
}

// -- helpers over the client ----------------------------------------------------------------------

ComPtr<IServerDocumentView> GetClientCurrentView() {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  return OleCheck(&IClient::GetCurrentView, C);
}

void SendProcessLauncherMessage(std::string_view AProcess, AnsiChar* AParameters,
                                Integer AMaxParameterSize, IServerDocumentView* AContext) {
  ComPtr<IClient> C = Client();
  if (!C) return;
  ComPtr<IProcessLauncher> Launcher = C.As<IProcessLauncher>();
  // A string_view need not end in a zero, so the name is copied into a string of its own before
  // its raw pointer is passed on.
  AnsiString Process(AProcess);
  OleCheck(Launcher->SendMessage(Process.data(), AParameters, AMaxParameterSize, AContext));
}

HWND GetClientMainWindowHandle() {
  ComPtr<IClient> C = Client();
  if (!C) return 0;
  return HWND(OleCheck(&IClient::GetMainWindowHandle, C));
}

// Shows the file in the client, reusing a document already open under that path. Such a document
// is first reloaded from disk. If its server module is "TextEdit", compared without regard to
// case, the cursor goes to the top and the work ends there. Otherwise control falls through to
// opening the path by its document kind. A missing file or absent client makes the call do
// nothing.
void RunReportEditorWithFile(const AnsiString& FileName, const AnsiString&) {
  if (!FileExists(FileName)) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  WideString Path = Utf8ToWide(FileName);
  if (ComPtr<IServerDocument> Doc = OleCheck(&IClient::GetDocumentByPath, C, Path)) {
    OleCheck(&IServerDocument::DoFileLoad, Doc);
    OleCheck(&IClient::ShowDocument, C, Doc.Get());
    ComPtr<IServerModule> Module = OleCheck(&IServerDocument::GetServerModule, Doc);
    if (Module && SameText(WideToUtf8(OleCheck(&IServerModule::GetModuleName, Module)), "TextEdit")) {
      ComPtr<ICommandLauncher> Launcher = OleCheck(&IServerModule::GetCommandLauncher, Module);
      ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Doc, 0);
      char Command[] = "TextEdit:MoveCursorToTopOfDocument";
      char Parameters[1] = "";
      if (Launcher) OleCheck(Launcher->LaunchCommand(Command, Parameters, 0, View.Get()));
      return;
    }
    // A document of another server is opened again by its kind below.
  }
  WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path);
  if (ComPtr<IServerDocument> Doc = OleCheck(&IClient::OpenDocument, C, Kind, Path))
    OleCheck(&IClient::ShowDocument, C, Doc.Get());
}

// Copy is the default branch, so a value outside the three listed cases also gets its caption.
AnsiString DDB_GetEditModeString(TDDBEditMode EditMode) {
  switch (EditMode) {
    case eDDBCanceled: return "Cancel";
    case eDDBMove: return "Move...";
    case eDDBLink: return "Create Shortcut...";
    default: return "Copy...";
  }
}

// -- the wrappers ---------------------------------------------------------------------------------

void ClientAPI_GetClientInterface(ComPtr<IClient>& AClient) {
  if (Slots.ClientAPI_GetClientInterface) Slots.ClientAPI_GetClientInterface(AClient.Put());
}

// Defines a getter and setter pair for one preference. When the slot is empty the getter returns
// Default and the setter discards the value, so a set followed by a get does not return what was
// set.
#define QW_DEFINE_BOOL_PREFERENCE(Name, Default)                                            \
  Boolean ClientAPI_Get##Name() {                                                           \
    return Slots.ClientAPI_Get##Name ? Slots.ClientAPI_Get##Name() : Default;               \
  }                                                                                         \
  void ClientAPI_Set##Name(Boolean Value) {                                                 \
    if (Slots.ClientAPI_Set##Name) Slots.ClientAPI_Set##Name(Value);                        \
  }
// Takes the host's procedure name separately, because for these preferences it can differ from the
// name of the wrapper.
#define QW_DEFINE_INT_PREFERENCE(Name, Procedure, Default)                                  \
  Integer ClientAPI_Get##Name() {                                                           \
    return Slots.ClientAPI_Get##Procedure ? Slots.ClientAPI_Get##Procedure() : Default;     \
  }                                                                                         \
  void ClientAPI_Set##Name(Integer Value) {                                                 \
    if (Slots.ClientAPI_Set##Procedure) Slots.ClientAPI_Set##Procedure(Value);              \
  }
// The value crosses to the host as an Integer and is cast back without a range check, so a number
// outside the enumeration reaches the caller unchanged.
#define QW_DEFINE_ENUM_PREFERENCE(Name, Type, Default)                                      \
  Type ClientAPI_Get##Name() {                                                              \
    return Slots.ClientAPI_Get##Name ? Type(Slots.ClientAPI_Get##Name()) : Default;         \
  }                                                                                         \
  void ClientAPI_Set##Name(Type Value) {                                                    \
    if (Slots.ClientAPI_Set##Name) Slots.ClientAPI_Set##Name(Integer(Value));               \
  }
// The slot is handed to hostcall::Text as it is, together with the buffer size, instead of being
// tested here.
#define QW_DEFINE_FILE_NAME_HELPER(Name, Procedure)                                         \
  AnsiString Name(std::string_view Path) {                                                  \
    return hostcall::Text(Slots.Procedure, cHostTextBufferSize, TZ(Path));                     \
  }
QW_CLIENT_BOOL_PREFERENCES(QW_DEFINE_BOOL_PREFERENCE)
QW_CLIENT_INT_PREFERENCES(QW_DEFINE_INT_PREFERENCE)
QW_CLIENT_ENUM_PREFERENCES(QW_DEFINE_ENUM_PREFERENCE)
QW_CLIENT_FILE_NAME_HELPERS(QW_DEFINE_FILE_NAME_HELPER)
#undef QW_DEFINE_BOOL_PREFERENCE
#undef QW_DEFINE_INT_PREFERENCE
#undef QW_DEFINE_ENUM_PREFERENCE
#undef QW_DEFINE_FILE_NAME_HELPER

Integer ClientAPI_GetPrefNoRestoreKindCount() {
  return Slots.ClientAPI_GetPrefNoRestoreKindCount ? Slots.ClientAPI_GetPrefNoRestoreKindCount()
                                                   : 0;
}

AnsiString ClientAPI_GetPrefNoRestoreKind(Integer Index) {
  return hostcall::Text(Slots.ClientAPI_GetPrefNoRestoreKind, cHostTextBufferSize, Index);
}

void ClientAPI_SetPrefNoRestoreKindClear() {
  if (Slots.ClientAPI_SetPrefNoRestoreKindClear) Slots.ClientAPI_SetPrefNoRestoreKindClear();
}

void ClientAPI_SetPrefNoRestoreKindAdd(std::string_view Value) {
  if (Slots.ClientAPI_SetPrefNoRestoreKindAdd) Slots.ClientAPI_SetPrefNoRestoreKindAdd(TZ(Value));
}

void ClientAPI_GetFavoritesThumbnailSize(TSize& Size) {
  // The defaults are written first, so a size of 96 by 72 remains when the host has no such
  // procedure.
  Size.cx = 96;
  Size.cy = 72;
  if (Slots.ClientAPI_GetFavoritesThumbnailSize) Slots.ClientAPI_GetFavoritesThumbnailSize(&Size);
}

void ClientAPI_SetFavoritesThumbnailSize(const TSize& Size) {
  if (Slots.ClientAPI_SetFavoritesThumbnailSize)
    Slots.ClientAPI_SetFavoritesThumbnailSize(Size.cx, Size.cy);
}

ComPtr<IInterface> ClientAPI_GetCurrentOutputGenerator() {
  // Put gives the host the place to store the interface. If the slot is empty, the caller receives
  // an empty pointer and has to test it.
  ComPtr<IInterface> Generator;
  if (Slots.ClientAPI_GetCurrentOutputGenerator)
    Slots.ClientAPI_GetCurrentOutputGenerator(Generator.Put());
  return Generator;
}

void ClientAPI_SetCurrentOutputGenerator(IInterface* Generator) {
  if (Slots.ClientAPI_SetCurrentOutputGenerator) Slots.ClientAPI_SetCurrentOutputGenerator(Generator);
}

void ClientAPI_ShowProductStartup(std::string_view Bitmap) {
  if (Slots.ClientAPI_ShowProductStartup) Slots.ClientAPI_ShowProductStartup(TZ(Bitmap));
}

void ClientAPI_HideProductStartup() {
  if (Slots.ClientAPI_HideProductStartup) Slots.ClientAPI_HideProductStartup();
}

void ClientAPI_AddStartupMessage(std::string_view S) {
  if (Slots.ClientAPI_AddStartupMessage) Slots.ClientAPI_AddStartupMessage(TZ(S));
}

void ClientAPI_AddShutdownMessage(std::string_view S) {
  if (Slots.ClientAPI_AddShutdownMessage) Slots.ClientAPI_AddShutdownMessage(TZ(S));
}

void ClientAPI_Synchronize(IThreadSynchronize* ASync) {
  if (!Slots.ClientAPI_Synchronize || !ASync) return;
  // The object is listed before the host sees it, because the host may run it and report it done
  // before the call below returns. Listing it afterwards would leave an entry that nobody removes.
  // The lock ends with this block, so it is not held during the host call.
  if (Pending) {
    std::lock_guard Guard(Pending->Lock);
    Pending->Items.emplace_back(ASync);
  }
  Slots.ClientAPI_Synchronize(ASync);
}

void ClientAPI_CheckSynchronize() {
  if (Slots.ClientAPI_CheckSynchronize) Slots.ClientAPI_CheckSynchronize();
}

// Drops one entry per call, so an object that was synchronised twice needs two calls. An object
// that is not in the list is ignored, which makes a late or repeated report harmless.
void ClientAPI_DoneSynchronize(IThreadSynchronize* ASync) {
  if (!ASync || !Pending) return;
  ComPtr<IThreadSynchronize> Dropped;   // released after the lock is let go
  std::lock_guard Guard(Pending->Lock);
  auto It = std::find(Pending->Items.begin(), Pending->Items.end(), ASync);
  if (It == Pending->Items.end()) return;
  Dropped = std::move(*It);
  Pending->Items.erase(It);
}

void ClientAPI_RemoveSynchronize(IThreadSynchronize* ASync) {
  if (Slots.ClientAPI_RemoveSynchronize) Slots.ClientAPI_RemoveSynchronize(ASync);
}

// Counts entries rather than distinct objects. The result is a snapshot that other threads can
// outdate as soon as the lock is released.
Integer PendingSynchronizeCount() {
  if (!Pending) return 0;
  std::lock_guard Guard(Pending->Lock);
  return Integer(Pending->Items.size());
}

AnsiString ForceFileNameExtension(std::string_view Name, std::string_view Ext) {
  return hostcall::Text(Slots.ClientAPI_ForceFileNameExtension, cHostTextBufferSize, TZ(Name), TZ(Ext));
}

Boolean ExistSpecific(std::string_view FileName) {
  return Slots.ClientAPI_ExistSpecific && Slots.ClientAPI_ExistSpecific(TZ(FileName));
}

Boolean IsFileReadOnly(std::string_view S) {
  return Slots.ClientAPI_IsFileReadOnly && Slots.ClientAPI_IsFileReadOnly(TZ(S));
}

// False means either that the names differ or that the host has no procedure to compare them.
Boolean SameFileName(std::string_view S1, std::string_view S2, TMatchFileNameKind MatchFileNameKind) {
  return Slots.ClientAPI_SameFileName &&
         Slots.ClientAPI_SameFileName(TZ(S1), TZ(S2), MatchFileNameKind);
}

// The fallback is -1 rather than 0, so that an absent procedure can be told from an empty file.
Integer GetFileSize(std::string_view FName) {
  return Slots.ClientAPI_GetFileSize ? Slots.ClientAPI_GetFileSize(TZ(FName)) : -1;
}

Integer RemoveModuleFromMemory(std::string_view S) {
  return Slots.ClientAPI_RemoveModuleFromMemory ? Slots.ClientAPI_RemoveModuleFromMemory(TZ(S)) : 0;
}

void EraseFile(std::string_view FName) {
  if (Slots.ClientAPI_EraseFile) Slots.ClientAPI_EraseFile(TZ(FName));
}

void MakeNewBackUp(std::string_view FileName) {
  if (Slots.ClientAPI_MakeNewBackUp) Slots.ClientAPI_MakeNewBackUp(TZ(FileName));
}

void GetPCharFromFile(AnsiChar* P, Integer Size, std::string_view FileName, std::string_view UserID) {
  if (!Slots.ClientAPI_GetPCharFromFile || !P || Size <= 0) return;
  Slots.ClientAPI_GetPCharFromFile(P, Size, TZ(FileName), TZ(UserID));
  // Ends the text in the last byte whatever the host wrote, so at most Size - 1 characters are
  // usable.
  P[Size - 1] = 0;
}

// No length is passed, so P must be zero-terminated. A null P is replaced by an empty text, so the
// host is not given a null pointer.
void SetFileFromPChar(const AnsiChar* P, std::string_view FileName, std::string_view UserID) {
  if (Slots.ClientAPI_SetFileFromPChar)
    Slots.ClientAPI_SetFileFromPChar(P ? P : "", TZ(FileName), TZ(UserID));
}

#define QW_DEFINE_SPECIAL_FOLDER(Name)                  \
  WideString ClientAPI_SpecialFolder_##Name() {         \
    WideString Folder;                                  \
    if (Slots.ClientAPI_SpecialFolder_##Name) Slots.ClientAPI_SpecialFolder_##Name(Folder); \
    return Folder;                                      \
  }
QW_DEFINE_SPECIAL_FOLDER(VerdaneLocalApplicationData)
QW_DEFINE_SPECIAL_FOLDER(VerdaneAllUserApplicationData)
QW_DEFINE_SPECIAL_FOLDER(VerdaneApplicationData)
#undef QW_DEFINE_SPECIAL_FOLDER

Boolean ClientAPI_GetHelpFileAndTopic(const WideString& AHelpTopicID, WideString& HelpFileName,
                                      WideString& HelpTopicName) {
  // Both results are cleared first, so a caller finds no old text in them when the procedure is
  // absent. AHelpTopicID must not be the same object as either result, or it would be emptied
  // before it is used.
  HelpFileName.clear();
  HelpTopicName.clear();
  return Slots.ClientAPI_GetHelpFileAndTopic &&
         Slots.ClientAPI_GetHelpFileAndTopic(AHelpTopicID, HelpFileName, HelpTopicName);
}

ComPtr<ITranslationManager> GetTranslationManager() {
  ComPtr<ITranslationManager> Manager;
  if (Slots.ClientAPI_GetTranslationManager) Slots.ClientAPI_GetTranslationManager(Manager.Put());
  return Manager;
}

ComPtr<IOptionsManager> GetOptionsManager() {
  ComPtr<IOptionsManager> Manager;
  if (Slots.ClientAPI_GetOptionsManager) Slots.ClientAPI_GetOptionsManager(Manager.Put());
  return Manager;
}

Integer ClientAPI_UpdateFont(TLogFontA& LogFont) {
  return Slots.ClientAPI_UpdateFont ? Slots.ClientAPI_UpdateFont(&LogFont) : 0;
}

void ClientAPI_SetErrorInfo(const WideString& ErrorMsg, const WideString& ErrorReport,
                            void* ErrorAddr) {
  if (Slots.ClientAPI_SetErrorInfo) Slots.ClientAPI_SetErrorInfo(ErrorMsg, ErrorReport, ErrorAddr);
}

void ClientAPI_ClearErrorInfo() {
  if (Slots.ClientAPI_ClearErrorInfo) Slots.ClientAPI_ClearErrorInfo();
}

void ClientAPI_HandleException(const WideString& Message) {
  if (Slots.ClientAPI_HandleException) Slots.ClientAPI_HandleException(Message);
}

// Without the host procedure none of the arguments is written, so callers should set them to
// usable values beforehand.
void ClientAPI_QueryUpdatesInfo(WideString& UpdatesURL, WideString& UpdatesNetworkPath,
                                LongBool& UpdatesUseNetworkPath,
                                WideString& UpdatesPathToDownloadUpdates,
                                TWebUpdate_CheckFrequency& CheckFrequency) {
  if (Slots.ClientAPI_QueryUpdatesInfo)
    Slots.ClientAPI_QueryUpdatesInfo(UpdatesURL, UpdatesNetworkPath, UpdatesUseNetworkPath,
                                     UpdatesPathToDownloadUpdates, CheckFrequency);
}

void ClientAPI_SetUpdatesInfo(const WideString& UpdatesURL, const WideString& UpdatesNetworkPath,
                              LongBool UpdatesUseNetworkPath,
                              const WideString& UpdatesPathToDownloadUpdates,
                              TWebUpdate_CheckFrequency CheckFrequency) {
  if (Slots.ClientAPI_SetUpdatesInfo)
    Slots.ClientAPI_SetUpdatesInfo(UpdatesURL, UpdatesNetworkPath, UpdatesUseNetworkPath,
                                   UpdatesPathToDownloadUpdates, CheckFrequency);
}

}  // namespace qw
