// The host's flat procedures (ClientAPI_...), reached through wrappers that do nothing and answer
// a fixed default when the host lacks the procedure, and small helpers over the client.
// ClientProcs.qwidl declares the procedures; the slots, their binding by name and most wrappers
// are generated into qw::ClientProcs (the functions ClientApiProcedureNames, ClientApiBoundCount,
// BindClientApiProcedures and the wrappers, in ClientProcs.idl.h). Text results come back as
// owned strings; the wrappers hand the host a buffer together with its size and end the text
// inside the buffer, so a host answer longer than the buffer is cut.
#pragma once

#include "base/Com.h"
#include "host-contract/ClientProcs.idl.h"

namespace qw {

/// Finds a host procedure by name; nullptr when the host has none of that name.
using THostLookup = idl::TProcLookup;

struct TModuleRecord;

/// The host program's own module (the process's main program): base's HMODULE.
TModuleRecord* GetClientModuleHandle();
/// Looks Name up among the host program's exported procedures (and the program symbols that
/// tests register in their place).
void* GetHostProcAddress(const char* Name);

/// Binds the 135 procedures from the host program, unless they were bound already (by this or
/// by ClientProcs::BindClientApiProcedures).
void SetAllClientApiProcedures();

/// For host programs: answers Text in a caller's buffer of Size bytes, cut to Size - 1 bytes and
/// ended with a zero.
void AnswerInBuffer(std::string_view Text, AnsiChar* Buffer, Integer Size);

// Helpers over the client.

/// The client's current view; nil without a client.
ComPtr<RT_ClientServerInterface::IServerDocumentView> GetClientCurrentView();
/// Runs a host command ("Server:Command") synchronously; nothing without a client. The command
/// may write its answer into the parameter buffer. Raises EIntfCastError when the client offers
/// no process launcher.
void SendProcessLauncherMessage(std::string_view AProcess, AnsiChar* AParameters, Integer AMaxParameterSize,
                                RT_ClientServerInterface::IServerDocumentView* AContext);
/// The client's main window; 0 without a client.
HWND GetClientMainWindowHandle();
/// Opens FileName in its editor (the text editor: at the top of the document). SyntaxName is
/// accepted and not used.
void RunReportEditorWithFile(const AnsiString& FileName, const AnsiString& SyntaxName);
/// The edit-mode text of a drag operation: "Cancel", "Copy...", "Move...", "Create Shortcut...".
AnsiString DDB_GetEditModeString(ClientProcs::TDDBEditMode EditMode);

// The wrappers that the declaration cannot make: their procedures are marked manual in
// ClientProcs.qwidl. The others are generated into qw::ClientProcs (ClientProcs.idl.h).

/// Width 96 and height 72 unless the host answers; the host sees the preset size.
void ClientAPI_GetFavoritesThumbnailSize(TSize& Size);

// Synchronisation with the host's main thread (the protocol is in ThreadSync.h).

/// Keeps ASync in the pending list and hands it to the host; nothing without the procedure.
/// Callable from any thread.
void ClientAPI_Synchronize(RT_ThreadSync::IThreadSynchronize* ASync);
/// Drops ASync from the pending list (the host is done with it); nothing for nil.
void ClientAPI_DoneSynchronize(RT_ThreadSync::IThreadSynchronize* ASync);
/// The number of objects handed to the host and not done yet.
Integer PendingSynchronizeCount();

/// The host fills P, a buffer of Size bytes; the text ends inside it. Nothing without the
/// procedure, without a buffer or with no room.
void GetPCharFromFile(AnsiChar* P, Integer Size, std::string_view FileName, std::string_view UserID);

}  // namespace qw
