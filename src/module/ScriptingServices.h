// The module's way to the host's scripting system. The Parts that use it call the scripting
// system, its debugger and its lists as if a host always had them; a host without them gets a
// clear message (the Require functions raise EScriptingSystemError) rather than a call on nil,
// and background work that merely asks (states, form files) gets a neutral answer.
#pragma once

#include "base/Com.h"
#include "base/Forward.h"
#include "base/Exceptions.h"
#include "server/RT_ScriptingSystem.idl.h"

namespace qw {

using RT_ClientServerInterface::IBreakPoint;
using RT_ClientServerInterface::IBreakPointNotification;
using RT_ClientServerInterface::IScriptBreakPointList;
using RT_ClientServerInterface::IScriptDebugger;
using RT_ClientServerInterface::IScriptFileService;
using RT_ClientServerInterface::IScriptWatchList;
using RT_ClientServerInterface::IWatchNotification;

QW_EXCEPTION(EScriptingSystemError, Exception)

/// The host debugger's states as the module reads them.
enum : Byte { cDebuggerIdle = 0, cDebuggerRunning = 2, cDebuggerPaused = 3 };

ComPtr<RT_ClientServerInterface::IScriptingSystem> RequireScriptingSystem();
ComPtr<IScriptDebugger> RequireScriptDebugger();
ComPtr<IScriptBreakPointList> RequireBreakPointList();
ComPtr<IScriptWatchList> RequireWatchList();
ComPtr<IScriptFileService> RequireScriptFileService();

/// The debugger's state; cDebuggerIdle when the host has no scripting system or no debugger.
Byte ScriptDebuggerState();
/// The form file the host's script-file service gives for the unit; empty without one.
AnsiString GetFormFileOfUnit(const AnsiString& UnitFileName);
/// The bytes of a form file into Stream, read from its start; Stream stays empty when FormFile is
/// empty or names no file. A file that cannot be read, or is no regular file (a FIFO, a device, a
/// folder), raises EFOpenError with the reason: it is never waited on or read without end.
void ReadFormFile(const AnsiString& FormFile, TMemoryStream& Stream);

}  // namespace qw
