// The procedures that the host program exports for the module: 135 named ClientAPI_... and 79
// named VFSAPI_..., as two lists X(Name, Result, (Parameters)). The module looks each up by name
// when it is loaded (ClientProcs, VFSAPI) and copes with any of them missing. The host program,
// and test programs that play the host, define them as extern "C" functions; the prototypes at
// the end of this header make the compiler check their signatures.
//
// Texts cross as zero-terminated 8-bit strings. A text result comes back through a buffer that
// the module passes together with its size in bytes: the host writes at most Size - 1 bytes and
// a terminating zero, cutting a longer answer. WideString values cross as the shared
// std::u16string type, by reference.
#pragma once

#include "rtl/ClientProcs.idl.h"
#include "rtl/HostTypes.h"
#include "rtl/RT_ClientServerInterface.idl.h"
#include "rtl/RT_ThreadSync.idl.h"

namespace qw {
// Declared here, ahead of the lists, because the rows for VFSAPI_VFS_FindFirst,
// VFSAPI_VFS_FindNext and VFSAPI_VFS_FindClose write plain TVFS_SearchRec* without the word
// struct, so the name must already be known where they are expanded. It has to sit in qw itself:
// the prototypes expand in qw::hostexports, and an unqualified name there is looked up outwards
// into qw. The rows pass the record by pointer alone, so the incomplete type is enough for this
// header; code that reads or fills the record needs the full definition.
struct TVFS_SearchRec;
}  // namespace qw

// The third argument keeps its own parentheses so that its commas stay inside one macro argument
// and the whole can be pasted as a parameter list: the GetPrefPopupDelay row becomes the slot
// Integer(*ClientAPI_GetPrefPopupDelay)() = nullptr. The same Name is the slot's member name and
// the text looked up, so a misspelt row still compiles but its slot stays null. QW_HOST_BIND casts
// the address found, so binding cannot notice a changed signature. Text rows that go through
// hostcall::Text must end in buffer, then size; GetPCharFromFile starts with them and cannot.
// Enumerated preferences cross as Integer.
#define QW_CLIENT_API_EXPORTS(X)                                                                  \
  X(ClientAPI_GetClientInterface, void, (RT_ClientServerInterface::IClient** AClient))                                      \
  X(ClientAPI_GetPrefAnimatedPanels, Boolean, ())                                                 \
  X(ClientAPI_GetPrefSaveToolsLayout, Boolean, ())                                                \
  X(ClientAPI_GetPrefAutoTransparency, Boolean, ())                                               \
  X(ClientAPI_GetPrefDynamicAutoTransparency, Boolean, ())                                        \
  X(ClientAPI_GetPrefSuppressStartupScreen, Boolean, ())                                          \
  X(ClientAPI_GetPrefPathInTitleBar, Boolean, ())                                                 \
  X(ClientAPI_GetPrefUseShadow, Boolean, ())                                                      \
  X(ClientAPI_GetPrefUseLuna, Boolean, ())                                                        \
  X(ClientAPI_GetPrefHideFloatingPanels, Boolean, ())                                             \
  X(ClientAPI_GetPrefRestoreOpenDocuments, Boolean, ())                                           \
  X(ClientAPI_GetPrefEnableDocumentInsight, Boolean, ())                                          \
  X(ClientAPI_GetPrefEnableProjectInsight, Boolean, ())                                           \
  X(ClientAPI_GetPrefEnableConnectivityInsight, Boolean, ())                                      \
  X(ClientAPI_GetPrefConnectivityInsightHoverTree, Boolean, ())                                   \
  X(ClientAPI_GetPrefConnectivityInsightHoverPreview, Boolean, ())                                \
  X(ClientAPI_GetPrefConnectivityInsightClickTree, Boolean, ())                                   \
  X(ClientAPI_GetPrefConnectivityInsightClickPreview, Boolean, ())                                \
  X(ClientAPI_GetPrefOpenTasksIfNothingOpen, Boolean, ())                                         \
  X(ClientAPI_GetPrefHideBinderViewTabs, Boolean, ())                                             \
  X(ClientAPI_GetPrefRememberFormForDocKind, Boolean, ())                                         \
  X(ClientAPI_GetBuiltInNavigationBar, Boolean, ())                                               \
  X(ClientAPI_GetEqualButtonsInDocumentsBar, Boolean, ())                                         \
  X(ClientAPI_GetAutoHideDocumentsBar, Boolean, ())                                               \
  X(ClientAPI_GetMultilineDocumentsBar, Boolean, ())                                              \
  X(ClientAPI_GetMiddleClickClosesDocumentTab, Boolean, ())                                       \
  X(ClientAPI_GetIntegratedHelpSystem, Boolean, ())                                               \
  X(ClientAPI_GetUseSystemLocaleLanguage, Boolean, ())                                            \
  X(ClientAPI_GetUseLocalizedDialogs, Boolean, ())                                                \
  X(ClientAPI_GetUseLocalizedResources, Boolean, ())                                              \
  X(ClientAPI_GetVSStyleCtrlTab, Boolean, ())                                                     \
  X(ClientAPI_GetActivateLastActiveOnClose, Boolean, ())                                          \
  X(ClientAPI_GetPrefConnectivityInsightHoverTextHint, Boolean, ())                               \
  X(ClientAPI_GetPrefConnectivityInsightClickTextHint, Boolean, ())                               \
  X(ClientAPI_GetAutoShowComponentSymbols, Boolean, ())                                           \
  X(ClientAPI_GetUseExternalWebBrowser, Boolean, ())                                              \
  X(ClientAPI_GetAlwaysShowNavBarInTasks, Boolean, ())                                            \
  X(ClientAPI_GetPrefTransparencyHighest, Integer, ())                                            \
  X(ClientAPI_GetPrefTransparencyLowest, Integer, ())                                             \
  X(ClientAPI_GetPrefTransparencyForce, Integer, ())                                              \
  X(ClientAPI_GetPrefNoRestoreKindCount, Integer, ())                                             \
  X(ClientAPI_GetPrefPopupDelay, Integer, ())                                                     \
  X(ClientAPI_GetPrefHideDelay, Integer, ())                                                      \
  X(ClientAPI_GetPrefAnimationSpeed, Integer, ())                                                 \
  X(ClientAPI_GetPrefConnectivityInsightHoverDelay, Integer, ())                                  \
  X(ClientAPI_GetGroupingInDocumentsBar, Integer, ())                                             \
  X(ClientAPI_GetReloadDocumentsModifiedOutside, Integer, ())                                     \
  X(ClientAPI_SetPrefAnimatedPanels, void, (Boolean Value))                                       \
  X(ClientAPI_SetPrefSaveToolsLayout, void, (Boolean Value))                                      \
  X(ClientAPI_SetPrefAutoTransparency, void, (Boolean Value))                                     \
  X(ClientAPI_SetPrefDynamicAutoTransparency, void, (Boolean Value))                              \
  X(ClientAPI_SetPrefSuppressStartupScreen, void, (Boolean Value))                                \
  X(ClientAPI_SetPrefPathInTitleBar, void, (Boolean Value))                                       \
  X(ClientAPI_SetPrefUseShadow, void, (Boolean Value))                                            \
  X(ClientAPI_SetPrefUseLuna, void, (Boolean Value))                                              \
  X(ClientAPI_SetPrefHideFloatingPanels, void, (Boolean Value))                                   \
  X(ClientAPI_SetPrefRestoreOpenDocuments, void, (Boolean Value))                                 \
  X(ClientAPI_SetPrefEnableDocumentInsight, void, (Boolean Value))                                \
  X(ClientAPI_SetPrefEnableProjectInsight, void, (Boolean Value))                                 \
  X(ClientAPI_SetPrefEnableConnectivityInsight, void, (Boolean Value))                            \
  X(ClientAPI_SetPrefConnectivityInsightHoverTree, void, (Boolean Value))                         \
  X(ClientAPI_SetPrefConnectivityInsightHoverPreview, void, (Boolean Value))                      \
  X(ClientAPI_SetPrefConnectivityInsightClickTree, void, (Boolean Value))                         \
  X(ClientAPI_SetPrefConnectivityInsightClickPreview, void, (Boolean Value))                      \
  X(ClientAPI_SetPrefOpenTasksIfNothingOpen, void, (Boolean Value))                               \
  X(ClientAPI_SetPrefHideBinderViewTabs, void, (Boolean Value))                                   \
  X(ClientAPI_SetPrefRememberFormForDocKind, void, (Boolean Value))                               \
  X(ClientAPI_SetBuiltInNavigationBar, void, (Boolean Value))                                     \
  X(ClientAPI_SetEqualButtonsInDocumentsBar, void, (Boolean Value))                               \
  X(ClientAPI_SetAutoHideDocumentsBar, void, (Boolean Value))                                     \
  X(ClientAPI_SetMultilineDocumentsBar, void, (Boolean Value))                                    \
  X(ClientAPI_SetMiddleClickClosesDocumentTab, void, (Boolean Value))                             \
  X(ClientAPI_SetIntegratedHelpSystem, void, (Boolean Value))                                     \
  X(ClientAPI_SetUseSystemLocaleLanguage, void, (Boolean Value))                                  \
  X(ClientAPI_SetUseLocalizedDialogs, void, (Boolean Value))                                      \
  X(ClientAPI_SetUseLocalizedResources, void, (Boolean Value))                                    \
  X(ClientAPI_SetVSStyleCtrlTab, void, (Boolean Value))                                           \
  X(ClientAPI_SetActivateLastActiveOnClose, void, (Boolean Value))                                \
  X(ClientAPI_SetPrefConnectivityInsightHoverTextHint, void, (Boolean Value))                     \
  X(ClientAPI_SetPrefConnectivityInsightClickTextHint, void, (Boolean Value))                     \
  X(ClientAPI_SetAutoShowComponentSymbols, void, (Boolean Value))                                 \
  X(ClientAPI_SetUseExternalWebBrowser, void, (Boolean Value))                                    \
  X(ClientAPI_SetAlwaysShowNavBarInTasks, void, (Boolean Value))                                  \
  X(ClientAPI_SetPrefTransparencyHighest, void, (Integer Value))                                  \
  X(ClientAPI_SetPrefTransparencyLowest, void, (Integer Value))                                   \
  X(ClientAPI_SetPrefTransparencyForce, void, (Integer Value))                                    \
  X(ClientAPI_SetPrefPopupDelay, void, (Integer Value))                                           \
  X(ClientAPI_SetPrefHideDelay, void, (Integer Value))                                            \
  X(ClientAPI_SetPrefAnimationSpeed, void, (Integer Value))                                       \
  X(ClientAPI_SetPrefConnectivityInsightHoverDelay, void, (Integer Value))                        \
  X(ClientAPI_SetGroupingInDocumentsBar, void, (Integer Value))                                   \
  X(ClientAPI_SetReloadDocumentsModifiedOutside, void, (Integer Value))                           \
  X(ClientAPI_GetPrefNoRestoreKind, void, (Integer Index, AnsiChar* Buffer, Integer BufferSize))  \
  X(ClientAPI_SetPrefNoRestoreKindClear, void, ())                                                \
  X(ClientAPI_SetPrefNoRestoreKindAdd, void, (const AnsiChar* Value))                             \
  X(ClientAPI_GetFavoritesThumbnailSize, void, (TSize* Size))                                     \
  X(ClientAPI_SetFavoritesThumbnailSize, void, (Integer Width, Integer Height))                   \
  X(ClientAPI_GetCurrentOutputGenerator, void, (IInterface** Generator))                          \
  X(ClientAPI_SetCurrentOutputGenerator, void, (IInterface* Generator))                           \
  X(ClientAPI_ShowProductStartup, void, (const AnsiChar* Bitmap))                                 \
  X(ClientAPI_HideProductStartup, void, ())                                                       \
  X(ClientAPI_AddStartupMessage, void, (const AnsiChar* S))                                       \
  X(ClientAPI_AddShutdownMessage, void, (const AnsiChar* S))                                      \
  X(ClientAPI_Synchronize, void, (RT_ThreadSync::IThreadSynchronize* ASync))                                     \
  X(ClientAPI_CheckSynchronize, void, ())                                                         \
  X(ClientAPI_RemoveSynchronize, void, (RT_ThreadSync::IThreadSynchronize* ASync))                               \
  X(ClientAPI_ExtractFileDirFromPath, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_ExtractFileExtFromPath, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_ExtractFileNameFromPath, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_ExtractWholeFileNameFromPath, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_FilePathInShort, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_ConvertFileNameToWildCard, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_ConvertFileNameToExeFileName, void, (const AnsiChar* Path, AnsiChar* Buffer, Integer BufferSize)) \
  X(ClientAPI_ForceFileNameExtension, void,                                                       \
    (const AnsiChar* Name, const AnsiChar* Ext, AnsiChar* Buffer, Integer BufferSize))            \
  X(ClientAPI_ExistSpecific, Boolean, (const AnsiChar* FileName))                                 \
  X(ClientAPI_IsFileReadOnly, Boolean, (const AnsiChar* FileName))                                \
  X(ClientAPI_SameFileName, Boolean, (const AnsiChar* S1, const AnsiChar* S2, ClientProcs::TMatchFileNameKind Kind)) \
  X(ClientAPI_GetFileSize, Integer, (const AnsiChar* FileName))                                   \
  X(ClientAPI_RemoveModuleFromMemory, Integer, (const AnsiChar* S))                               \
  X(ClientAPI_EraseFile, void, (const AnsiChar* FileName))                                        \
  X(ClientAPI_MakeNewBackUp, void, (const AnsiChar* FileName))                                    \
  X(ClientAPI_GetPCharFromFile, void,                                                             \
    (AnsiChar* P, Integer Size, const AnsiChar* FileName, const AnsiChar* UserID))                \
  X(ClientAPI_SetFileFromPChar, void, (const AnsiChar* P, const AnsiChar* FileName, const AnsiChar* UserID)) \
  X(ClientAPI_SpecialFolder_VerdaneLocalApplicationData, void, (WideString& Result))              \
  X(ClientAPI_SpecialFolder_VerdaneAllUserApplicationData, void, (WideString& Result))            \
  X(ClientAPI_SpecialFolder_VerdaneApplicationData, void, (WideString& Result))                   \
  X(ClientAPI_GetHelpFileAndTopic, Boolean,                                                       \
    (const WideString& AHelpTopicID, WideString& HelpFileName, WideString& HelpTopicName))        \
  X(ClientAPI_GetTranslationManager, void, (RT_ClientServerInterface::ITranslationManager** Manager))                       \
  X(ClientAPI_GetOptionsManager, void, (RT_ClientServerInterface::IOptionsManager** Manager))                               \
  X(ClientAPI_UpdateFont, Integer, (TLogFontA* LogFont))                                          \
  X(ClientAPI_SetErrorInfo, void,                                                                 \
    (const WideString& ErrorMsg, const WideString& ErrorReport, void* ErrorAddr))                 \
  X(ClientAPI_ClearErrorInfo, void, ())                                                           \
  X(ClientAPI_HandleException, void, (const WideString& Message))                                 \
  X(ClientAPI_QueryUpdatesInfo, void,                                                             \
    (WideString& UpdatesURL, WideString& UpdatesNetworkPath, LongBool& UpdatesUseNetworkPath,     \
     WideString& UpdatesPathToDownloadUpdates, RT_ClientServerInterface::TWebUpdate_CheckFrequency& CheckFrequency))        \
  X(ClientAPI_SetUpdatesInfo, void,                                                               \
    (const WideString& UpdatesURL, const WideString& UpdatesNetworkPath,                          \
     LongBool UpdatesUseNetworkPath, const WideString& UpdatesPathToDownloadUpdates,              \
     RT_ClientServerInterface::TWebUpdate_CheckFrequency CheckFrequency))


// Rows have the same form as in the client list, but several do not fit hostcall::Text, which
// appends one buffer with its size and drops the procedure's result. VFS_ProcessPath passes three
// buffers and VFS_GetShortcutInfo two under a single BufferSize, so every one of them must hold
// that many bytes. VFS_MapVirtualDrive answers a Boolean beside its text. In the Ex rows Cancelled
// and ConfirmOverwrite are pointers, so the host can write them back, while the plain
// VFS_ImportFile takes ConfirmOverwrite by value. File variables and attribute records cross as
// void*, so the compiler cannot check that both sides mean the same layout.
#define QW_VFS_API_EXPORTS(X)                                                                     \
  X(VFSAPI_VFS_MapVirtualDrive, Boolean,                                                          \
    (const AnsiChar* APath, const AnsiChar* AProposedName, AnsiChar* ADriveName, Integer BufferSize)) \
  X(VFSAPI_VFS_UnMapVirtualDrive, void, (const AnsiChar* ADriveName))                             \
  X(VFSAPI_VFS_RenameVirtualDrive, void,                                                          \
    (const AnsiChar* AOldName, const AnsiChar* ANewName, AnsiChar* Buffer, Integer BufferSize))   \
  X(VFSAPI_VFS_GetMappedDriveCount, Integer, ())                                                  \
  X(VFSAPI_VFS_GetMappedDriveName, void, (Integer Index, AnsiChar* Buffer, Integer BufferSize))   \
  X(VFSAPI_VFS_GetExternalPathForDrive, void, (const AnsiChar* ADriveName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_GetExternalPathForFile, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFSAssign, void, (void* F, const AnsiChar* AFileName))                                 \
  X(VFSAPI_VFSAssignFile, void, (void* F, const AnsiChar* AFileName))                             \
  X(VFSAPI_VFS_Reset, void, (void* F))                                                            \
  X(VFSAPI_VFS_Rewrite, void, (void* F, const AnsiChar* AEditorName))                             \
  X(VFSAPI_VFSCloseFile, void, (void* F))                                                         \
  X(VFSAPI_VFS_Truncate, void, (void* F))                                                         \
  X(VFSAPI_VFSBlockRead, void, (void* F, void* Buf, Integer Count, Integer* AmtTransferred))      \
  X(VFSAPI_VFSBlockWrite, void, (void* F, const void* Buf, Integer Count, Integer* AmtTransferred)) \
  X(VFSAPI_VFS_FilePos, Integer, (void* F))                                                       \
  X(VFSAPI_VFS_FileSize, Integer, (void* F))                                                      \
  X(VFSAPI_VFS_EOF, Boolean, (void* F))                                                           \
  X(VFSAPI_VFS_IOResult, Integer, ())                                                             \
  X(VFSAPI_VFS_Seek, void, (void* F, Integer Position))                                           \
  X(VFSAPI_VFS_CreateDir, Boolean, (const AnsiChar* ADir))                                        \
  X(VFSAPI_VFS_DeleteDir, Boolean, (const AnsiChar* ADir, Boolean AFlag))                         \
  X(VFSAPI_VFS_DeleteFile, Boolean, (const AnsiChar* AFileName, Boolean AFlag))                   \
  X(VFSAPI_VFS_RenameFile, Boolean, (const AnsiChar* AnOldName, const AnsiChar* ANewName))        \
  X(VFSAPI_VFS_DirectoryExists, Boolean, (const AnsiChar* AName))                                 \
  X(VFSAPI_VFS_IsValidPath, Boolean, (const AnsiChar* AName))                                     \
  X(VFSAPI_VFS_FileExists, Boolean, (const AnsiChar* AName))                                      \
  X(VFSAPI_VFS_IsVFSFileName, Boolean, (const AnsiChar* AName))                                   \
  X(VFSAPI_VFS_IsNullAddress, Boolean, (const AnsiChar* AName))                                   \
  X(VFSAPI_VFS_CreateStorageDevice, Boolean, (const AnsiChar* AName))                             \
  X(VFSAPI_VFS_FileSizeByName, Integer, (const AnsiChar* AFileName))                              \
  X(VFSAPI_VFSCreateFile, void, (const AnsiChar* A, const AnsiChar* B, const AnsiChar* C))        \
  X(VFSAPI_CopyFileToVFSFile, void, (const AnsiChar* A, const AnsiChar* B, const AnsiChar* C))    \
  X(VFSAPI_CopyVFSFileToFile, void, (const AnsiChar* VFSFileName, const AnsiChar* FileName))      \
  X(VFSAPI_VFS_RestoreFromRecycleBin, void, (const AnsiChar* AFileName))                          \
  X(VFSAPI_VFS_SetFileEditorName, void, (const AnsiChar* AFileName, const AnsiChar* AFileEditorName)) \
  X(VFSAPI_VFS_GetFileEditorName, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractFileDir, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractFilePath, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractFileDrive, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractFileOffset, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractFileExt, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractFileName, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_GetFullPathForFile, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_GetFullPathDisplay, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_PreviousFolder, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ResolveShortCut, void, (const AnsiChar* AFileName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExpandRelativePath, void,                                                          \
    (const AnsiChar* ABasePath, const AnsiChar* ARelativePath, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExtractRelativePath, void,                                                         \
    (const AnsiChar* ABaseName, const AnsiChar* ADestName, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_MakePath, void,                                                                    \
    (const AnsiChar* ADrive, const AnsiChar* APath, const AnsiChar* AFileName, AnsiChar* Buffer,  \
     Integer BufferSize))                                                                         \
  X(VFSAPI_VFS_ChangeFileName, void,                                                              \
    (const AnsiChar* AFileName, const AnsiChar* AName, AnsiChar* Buffer, Integer BufferSize))     \
  X(VFSAPI_VFS_ProcessPath, void,                                                                 \
    (const AnsiChar* APath, AnsiChar* ADrive, AnsiChar* ADirPart, AnsiChar* AFilePart,           \
     Integer BufferSize))                                                                         \
  X(VFSAPI_VFS_MakeShortCut, void, (const AnsiChar* FileName, const AnsiChar* TargetName))        \
  X(VFSAPI_VFS_UpdateShortCut, void, (const AnsiChar* FileName, const AnsiChar* TargetName))      \
  X(VFSAPI_VFS_GetShortcutInfo, Boolean,                                                          \
    (const AnsiChar* FileName, AnsiChar* TargetFSPath, AnsiChar* TargetOffset, Integer BufferSize)) \
  X(VFSAPI_VFS_CopyFile, void,                                                                    \
    (const AnsiChar* Source, const AnsiChar* TargetFolder, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_CopyLink, void,                                                                    \
    (const AnsiChar* Source, const AnsiChar* TargetFolder, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_MoveFile, void,                                                                    \
    (const AnsiChar* Source, const AnsiChar* TargetFolder, AnsiChar* Buffer, Integer BufferSize)) \
  X(VFSAPI_VFS_ExportToFile, void,                                                                \
    (const AnsiChar* Source, const AnsiChar* TargetPath, AnsiChar* Buffer, Integer BufferSize))   \
  X(VFSAPI_VFS_ImportFile, void,                                                                  \
    (const AnsiChar* Source, const AnsiChar* TargetFolder, Boolean AsLink,                        \
     Boolean ConfirmOverwrite, Boolean AsText, AnsiChar* Buffer, Integer BufferSize))             \
  X(VFSAPI_VFS_ExportToFileEx, void,                                                              \
    (const AnsiChar* Source, const AnsiChar* Target, Boolean* Cancelled,                          \
     Boolean* ConfirmOverwrite, Boolean MultipleDocs, AnsiChar* Buffer, Integer BufferSize))      \
  X(VFSAPI_VFS_CopyFileEx, void,                                                                  \
    (const AnsiChar* Source, const AnsiChar* Target, Boolean* Cancelled,                          \
     Boolean* ConfirmOverwrite, Boolean MultipleDocs, AnsiChar* Buffer, Integer BufferSize))      \
  X(VFSAPI_VFS_CopyLinkEx, void,                                                                  \
    (const AnsiChar* Source, const AnsiChar* Target, Boolean* Cancelled,                          \
     Boolean* ConfirmOverwrite, Boolean MultipleDocs, AnsiChar* Buffer, Integer BufferSize))      \
  X(VFSAPI_VFS_MoveFileEx, void,                                                                  \
    (const AnsiChar* Source, const AnsiChar* Target, Boolean* Cancelled,                          \
     Boolean* ConfirmOverwrite, Boolean MultipleDocs, AnsiChar* Buffer, Integer BufferSize))      \
  X(VFSAPI_VFS_ImportFileEx, void,                                                                \
    (const AnsiChar* Source, const AnsiChar* TargetFolder, Boolean* Cancelled,                    \
     Boolean* ConfirmOverwrite, Boolean MultipleDocs, Boolean ImportAsText, Boolean AsLink,       \
     AnsiChar* Buffer, Integer BufferSize))                                                       \
  X(VFSAPI_VFS_FindFirst, Integer, (const AnsiChar* APath, Integer AAttr, TVFS_SearchRec* ARec))  \
  X(VFSAPI_VFS_FindNext, Integer, (TVFS_SearchRec* ARec))                                         \
  X(VFSAPI_VFS_FindClose, void, (TVFS_SearchRec* ARec))                                           \
  X(VFSAPI_VFS_GetFileAttributesByName, void, (const AnsiChar* AFileName, void* AAttributes))     \
  X(VFSAPI_VFS_GetFileAttributesByNameNew, void, (const AnsiChar* AFileName, void* AAttributes))  \
  X(VFSAPI_VFS_SetFileAttributesByName, void, (const AnsiChar* AFileName, const void* AAttributes)) \
  X(VFSAPI_VFS_StreamCreate, Cardinal, (const AnsiChar* AVFSFileName, Integer AMode))             \
  X(VFSAPI_VFS_StreamDestroy, void, (Cardinal Handle))                                            \
  X(VFSAPI_VFS_StreamRead, Integer, (Cardinal Handle, void* Buffer, Integer Count))               \
  X(VFSAPI_VFS_StreamWrite, Integer, (Cardinal Handle, const void* Buffer, Integer Count))        \
  X(VFSAPI_VFS_StreamSeek, Integer, (Cardinal Handle, Integer Offset, Word Origin))               \
  X(VFSAPI_VFS_StreamSetSize, void, (Cardinal Handle, Integer NewSize))                           \
  X(VFSAPI_VFS_StreamLoadFromFile, void, (Cardinal Handle, const AnsiChar* FileName))             \
  X(VFSAPI_VFS_StreamSaveToFile, void, (Cardinal Handle, const AnsiChar* FileName))

namespace qw::hostexports {

// Params brings its own parentheses, so nothing is added around it: X(ClientAPI_SetPrefHideDelay,
// void, (Integer Value)) becomes void ClientAPI_SetPrefHideDelay (Integer Value); as an ordinary
// function declaration. QW_HOST_SLOT makes a pointer from the same row, which is how a slot and
// its prototype keep one signature: a row edited in the list changes both. The macro is undefined
// again after its two uses below, while the lists stay defined for the files that build slot
// tables from them.
#define QW_HOST_EXPORT_PROTOTYPE(Name, Result, Params) Result Name Params;
extern "C" {
// The prototypes live in hostexports because qw already has wrappers with the same names and often
// other signatures: qw::ClientAPI_GetClientInterface takes a ComPtr by reference, the host
// procedure an IClient**. Declared side by side in qw, rows such as ClientAPI_GetPrefUseLuna,
// whose parameters equal the wrapper's, would clash over linkage. With C linkage the namespace is
// no part of the symbol, so a host's definition is exported under the bare name that QW_HOST_BIND
// looks up. C linkage also rules out overloads, so a definition with other parameters is an error
// instead of a second function. The declarations alone demand no definitions when the module is
// linked.
QW_CLIENT_API_EXPORTS(QW_HOST_EXPORT_PROTOTYPE)
QW_VFS_API_EXPORTS(QW_HOST_EXPORT_PROTOTYPE)
}
#undef QW_HOST_EXPORT_PROTOTYPE

/// The type of a host procedure's slot: THostProc<&ClientAPI_GetPrefUseLuna>.
template <auto Proc>
using THostProc = decltype(Proc);

}  // namespace qw::hostexports

/// Defines a host procedure in a host or test program: exported by name, with the signature
/// the module expects.
#define QW_HOST_EXPORT extern "C" __attribute__((visibility("default")))
