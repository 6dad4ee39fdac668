// The host's flat procedures (ClientAPI_...), reached through wrappers that do nothing and answer
// a fixed default when the host lacks the procedure, and small helpers over the client.
// Text results come back as owned strings; the wrappers hand the host a buffer together with its
// size and end the text inside the buffer, so a host answer longer than the buffer is cut.
#pragma once

#include <span>

#include "base/Com.h"
#include "rtl/ClientProcs.idl.h"
#include "rtl/HostTypes.h"
#include "rtl/RT_ClientServerInterface.idl.h"
#include "rtl/RT_ThreadSync.idl.h"

namespace qw {

/// Finds a host procedure by name; nullptr when the host has none of that name.
using THostLookup = void* (*)(const char* Name);

/// The bytes of the buffer a text result comes back through.
inline constexpr Integer cHostTextBufferSize = 4096;

struct TModuleRecord;

/// The host program's own module (the process's main program): base's HMODULE.
TModuleRecord* GetClientModuleHandle();
/// Looks Name up among the host program's exported procedures (and the program symbols that
/// tests register in their place).
void* GetHostProcAddress(const char* Name);

/// Binds the 135 procedures from the host program, once per load; later calls do nothing.
void SetAllClientApiProcedures();
/// Binds every procedure anew through Lookup (nullptr: a host without procedures).
void BindClientApiProcedures(THostLookup Lookup);
/// The names of the host procedures in binding order.
std::span<const char* const> ClientApiProcedureNames();
/// How many of them the host offers.
Integer ClientApiBoundCount();

/// For host programs: answers Text in a caller's buffer of Size bytes, cut to Size - 1 bytes and
/// ended with a zero.
void AnswerInBuffer(std::string_view Text, AnsiChar* Buffer, Integer Size);

/// Unit start-up: binds the procedures and creates the list of pending synchronisation objects.
void Initialize_ClientProcs();
/// Unit shut-down: withdraws every pending synchronisation object from the host.
void Finalize_ClientProcs();

// Helpers over the client.

/// The client's current view; nil without a client.
ComPtr<RT_ClientServerInterface::IServerDocumentView> GetClientCurrentView();
/// Runs a host command ("Server:Command") synchronously; nothing without a client. The command
/// may write its answer into the parameter buffer. Raises EIntfCastError when the client offers
/// no process launcher.
void SendProcessLauncherMessage(std::string_view AProcess, AnsiChar* AParameters,
                                Integer AMaxParameterSize, RT_ClientServerInterface::IServerDocumentView* AContext);
/// The client's main window; 0 without a client.
HWND GetClientMainWindowHandle();
/// Opens FileName in its editor (the text editor: at the top of the document). SyntaxName is
/// accepted and not used.
void RunReportEditorWithFile(const AnsiString& FileName, const AnsiString& SyntaxName);
/// The edit-mode text of a drag operation: "Cancel", "Copy...", "Move...", "Create Shortcut...".
AnsiString DDB_GetEditModeString(ClientProcs::TDDBEditMode EditMode);

// The wrappers. Each bears its procedure's name unless the list says otherwise.

/// Stores the host's client in AClient; leaves it as it was without the procedure.
void ClientAPI_GetClientInterface(ComPtr<RT_ClientServerInterface::IClient>& AClient);

/// Truth-value preferences: X(Name, Default) gives ClientAPI_Get<Name> and ClientAPI_Set<Name>.
#define QW_CLIENT_BOOL_PREFERENCES(X)                                                             \
  X(PrefAnimatedPanels, false) X(PrefSaveToolsLayout, false) X(PrefAutoTransparency, false)       \
  X(PrefDynamicAutoTransparency, false) X(PrefSuppressStartupScreen, false)                       \
  X(PrefPathInTitleBar, false) X(PrefUseShadow, false) X(PrefUseLuna, false)                      \
  X(PrefHideFloatingPanels, false) X(PrefRestoreOpenDocuments, false)                             \
  X(PrefEnableDocumentInsight, false) X(PrefEnableProjectInsight, false)                          \
  X(PrefEnableConnectivityInsight, false) X(PrefConnectivityInsightHoverTree, false)              \
  X(PrefConnectivityInsightHoverPreview, false) X(PrefConnectivityInsightClickTree, false)        \
  X(PrefConnectivityInsightClickPreview, false) X(PrefOpenTasksIfNothingOpen, false)              \
  X(PrefHideBinderViewTabs, false) X(PrefRememberFormForDocKind, false)                           \
  X(BuiltInNavigationBar, false) X(EqualButtonsInDocumentsBar, false)                             \
  X(AutoHideDocumentsBar, false) X(MultilineDocumentsBar, false)                                  \
  X(MiddleClickClosesDocumentTab, false) X(IntegratedHelpSystem, false)                           \
  X(UseSystemLocaleLanguage, false) X(UseLocalizedDialogs, false)                                 \
  X(UseLocalizedResources, false) X(VSStyleCtrlTab, false) X(ActivateLastActiveOnClose, false)    \
  X(PrefConnectivityInsightHoverTextHint, true) X(PrefConnectivityInsightClickTextHint, true)     \
  X(AutoShowComponentSymbols, true) X(UseExternalWebBrowser, true)                                \
  X(AlwaysShowNavBarInTasks, true)

/// Integer preferences: X(Wrapper, Procedure, Default) gives ClientAPI_Get<Wrapper> and
/// ClientAPI_Set<Wrapper> over the procedures ClientAPI_Get<Procedure> and ClientAPI_Set<Procedure>.
#define QW_CLIENT_INT_PREFERENCES(X)                                                              \
  X(PrefTransparencyHighest, PrefTransparencyHighest, 0)                                          \
  X(PrefTransparencyLowest, PrefTransparencyLowest, 0)                                            \
  X(PrefTransparencyForce, PrefTransparencyForce, 0)                                              \
  X(PrefPopupPanelDelay, PrefPopupDelay, 0)                                                       \
  X(PrefHidePanelDelay, PrefHideDelay, 0)                                                         \
  X(PrefAnimatedPanelSpeed, PrefAnimationSpeed, 0)                                                \
  X(PrefConnectivityInsightHoverDelay, PrefConnectivityInsightHoverDelay, 1000)

/// Enumerated preferences, passed as 32-bit values: X(Name, Type, Default).
#define QW_CLIENT_ENUM_PREFERENCES(X)                                                             \
  X(GroupingInDocumentsBar, RT_ClientServerInterface::TDocumentsBarGrouping, RT_ClientServerInterface::dbgByDocKind)                                  \
  X(ReloadDocumentsModifiedOutside, RT_ClientServerInterface::TConfirmationOption, RT_ClientServerInterface::coAskFirst)

/// File-name helpers with a text result: X(Wrapper, Procedure).
#define QW_CLIENT_FILE_NAME_HELPERS(X)                                                            \
  X(ExtractFileDirFromPath, ClientAPI_ExtractFileDirFromPath)                                     \
  X(ExtractFileExtFromPath, ClientAPI_ExtractFileExtFromPath)                                     \
  X(ExtractFileNameFromPath, ClientAPI_ExtractFileNameFromPath)                                   \
  X(ExtractWholeFileNameFromPath, ClientAPI_ExtractWholeFileNameFromPath)                         \
  X(FilePathInShort, ClientAPI_FilePathInShort)                                                   \
  X(FormatFilePath, ClientAPI_FilePathInShort)                                                    \
  X(ConvertFileNameToWildCard, ClientAPI_ConvertFileNameToWildCard)                               \
  X(ConvertFileNameToExeFileName, ClientAPI_ConvertFileNameToExeFileName)

#define QW_DECLARE_BOOL_PREFERENCE(Name, Default) \
  Boolean ClientAPI_Get##Name();                  \
  void ClientAPI_Set##Name(Boolean Value);
#define QW_DECLARE_INT_PREFERENCE(Name, Procedure, Default) \
  Integer ClientAPI_Get##Name();                            \
  void ClientAPI_Set##Name(Integer Value);
#define QW_DECLARE_ENUM_PREFERENCE(Name, Type, Default) \
  Type ClientAPI_Get##Name();                           \
  void ClientAPI_Set##Name(Type Value);
#define QW_DECLARE_FILE_NAME_HELPER(Name, Procedure) AnsiString Name(std::string_view Path);
QW_CLIENT_BOOL_PREFERENCES(QW_DECLARE_BOOL_PREFERENCE)
QW_CLIENT_INT_PREFERENCES(QW_DECLARE_INT_PREFERENCE)
QW_CLIENT_ENUM_PREFERENCES(QW_DECLARE_ENUM_PREFERENCE)
QW_CLIENT_FILE_NAME_HELPERS(QW_DECLARE_FILE_NAME_HELPER)
#undef QW_DECLARE_BOOL_PREFERENCE
#undef QW_DECLARE_INT_PREFERENCE
#undef QW_DECLARE_ENUM_PREFERENCE
#undef QW_DECLARE_FILE_NAME_HELPER

Integer ClientAPI_GetPrefNoRestoreKindCount();
/// The document kind at Index of the kinds not restored at start-up.
AnsiString ClientAPI_GetPrefNoRestoreKind(Integer Index);
void ClientAPI_SetPrefNoRestoreKindClear();
void ClientAPI_SetPrefNoRestoreKindAdd(std::string_view Value);

/// Width 96 and height 72 unless the host answers.
void ClientAPI_GetFavoritesThumbnailSize(TSize& Size);
void ClientAPI_SetFavoritesThumbnailSize(const TSize& Size);

/// The output generator that is running, as an opaque reference; nil without the procedure.
ComPtr<IInterface> ClientAPI_GetCurrentOutputGenerator();
void ClientAPI_SetCurrentOutputGenerator(IInterface* Generator);

void ClientAPI_ShowProductStartup(std::string_view Bitmap);
void ClientAPI_HideProductStartup();
void ClientAPI_AddStartupMessage(std::string_view S);
void ClientAPI_AddShutdownMessage(std::string_view S);

// Synchronisation with the host's main thread (the protocol is in RT_ThreadSync.h).

/// Keeps ASync in the pending list and hands it to the host; nothing without the procedure.
/// Callable from any thread.
void ClientAPI_Synchronize(RT_ThreadSync::IThreadSynchronize* ASync);
/// Asks the host to run the queued objects now, on the calling (main) thread.
void ClientAPI_CheckSynchronize();
/// Drops ASync from the pending list (the host is done with it); nothing for nil.
void ClientAPI_DoneSynchronize(RT_ThreadSync::IThreadSynchronize* ASync);
/// Withdraws ASync from the host's queue.
void ClientAPI_RemoveSynchronize(RT_ThreadSync::IThreadSynchronize* ASync);
/// The number of objects handed to the host and not done yet.
Integer PendingSynchronizeCount();

AnsiString ForceFileNameExtension(std::string_view Name, std::string_view Ext);
Boolean ExistSpecific(std::string_view FileName);
Boolean IsFileReadOnly(std::string_view S);
Boolean SameFileName(std::string_view S1, std::string_view S2, ClientProcs::TMatchFileNameKind MatchFileNameKind);
/// -1 without the procedure.
Integer GetFileSize(std::string_view FName);
Integer RemoveModuleFromMemory(std::string_view S);
void EraseFile(std::string_view FName);
void MakeNewBackUp(std::string_view FileName);
/// The host fills P, a buffer of Size bytes; the text ends inside it.
void GetPCharFromFile(AnsiChar* P, Integer Size, std::string_view FileName, std::string_view UserID);
void SetFileFromPChar(const AnsiChar* P, std::string_view FileName, std::string_view UserID);

WideString ClientAPI_SpecialFolder_VerdaneLocalApplicationData();
WideString ClientAPI_SpecialFolder_VerdaneAllUserApplicationData();
WideString ClientAPI_SpecialFolder_VerdaneApplicationData();

/// Empties both names first; false without the procedure.
Boolean ClientAPI_GetHelpFileAndTopic(const WideString& AHelpTopicID, WideString& HelpFileName,
                                      WideString& HelpTopicName);

ComPtr<RT_ClientServerInterface::ITranslationManager> GetTranslationManager();
ComPtr<RT_ClientServerInterface::IOptionsManager> GetOptionsManager();

/// Non-zero when the host changed the record.
Integer ClientAPI_UpdateFont(TLogFontA& LogFont);

void ClientAPI_SetErrorInfo(const WideString& ErrorMsg, const WideString& ErrorReport,
                            void* ErrorAddr);
void ClientAPI_ClearErrorInfo();
void ClientAPI_HandleException(const WideString& Message);

void ClientAPI_QueryUpdatesInfo(WideString& UpdatesURL, WideString& UpdatesNetworkPath,
                                LongBool& UpdatesUseNetworkPath,
                                WideString& UpdatesPathToDownloadUpdates,
                                RT_ClientServerInterface::TWebUpdate_CheckFrequency& CheckFrequency);
void ClientAPI_SetUpdatesInfo(const WideString& UpdatesURL, const WideString& UpdatesNetworkPath,
                              LongBool UpdatesUseNetworkPath,
                              const WideString& UpdatesPathToDownloadUpdates,
                              RT_ClientServerInterface::TWebUpdate_CheckFrequency CheckFrequency);

}  // namespace qw
