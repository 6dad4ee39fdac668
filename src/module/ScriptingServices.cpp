/*
 * Fetches the host's debugger, lists and file service anew on each call and keeps no interface
 * pointer between calls. The Require functions all start at RequireScriptingSystem, so a missing
 * scripting system is reported before a missing part can be. The asking functions start at
 * GetScriptingSystem and turn a null on the way into a default. An empty name from
 * GetFormFileOfUnit can go straight to ReadFormFile, which then just empties the stream.
 */
#include "module/ScriptingServices.h"

#include <cerrno>

#include "base/AtomicFile.h"
#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "server/ScriptingSystem.h"

namespace qw {

using RT_ClientServerInterface::IScriptingSystem;

QW_CLASS_IMPL(EScriptingSystemError, "ScriptingServices")

namespace {

template <class T, class Get>
ComPtr<T> RequirePart(Get Getter, const char* Missing) {
  // The call may succeed and still yield null, so the pointer is tested apart from OleCheck.
  ComPtr<T> Part = OleCheck(Getter, RequireScriptingSystem());
  if (!Part) throw EScriptingSystemError(Missing);
  return Part;
}

}  // namespace

ComPtr<IScriptingSystem> RequireScriptingSystem() {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  if (!System) throw EScriptingSystemError("The host provides no scripting system: scripts cannot be run or debugged.");
  return System;
}

ComPtr<IScriptDebugger> RequireScriptDebugger() {
  return RequirePart<IScriptDebugger>(&IScriptingSystem::GetDebugger, "The host's scripting system has no debugger.");
}

ComPtr<IScriptBreakPointList> RequireBreakPointList() {
  return RequirePart<IScriptBreakPointList>(&IScriptingSystem::GetBreakPointList,
                                            "The host's scripting system has no breakpoint list.");
}

ComPtr<IScriptWatchList> RequireWatchList() {
  return RequirePart<IScriptWatchList>(&IScriptingSystem::GetWatchList,
                                       "The host's scripting system has no watch list.");
}

ComPtr<IScriptFileService> RequireScriptFileService() {
  return RequirePart<IScriptFileService>(&IScriptingSystem::GetScriptFileService,
                                         "The host's scripting system has no script-file service.");
}

Byte ScriptDebuggerState() {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  ComPtr<IScriptDebugger> Debugger = System ? OleCheck(&IScriptingSystem::GetDebugger, System) : nullptr;
  return Debugger ? OleCheck(&IScriptDebugger::GetState, Debugger) : Byte(cDebuggerIdle);
}

AnsiString GetFormFileOfUnit(const AnsiString& UnitFileName) {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  ComPtr<IScriptFileService> Files = System ? OleCheck(&IScriptingSystem::GetScriptFileService, System) : nullptr;
  return Files ? WideToUtf8(OleCheck(&IScriptFileService::GetFormFileName, Files, Utf8ToWide(UnitFileName)))
               : AnsiString();
}

void ReadFormFile(const AnsiString& FormFile, TMemoryStream& Stream) {
  // Cleared before anything can return or raise, so old content never outlives a missing or
  // unreadable file.
  Stream.Clear();
  if (FormFile.empty()) return;
  AnsiString Bytes;
  if (!ReadFileContent(FormFile, Bytes)) {
    // errno still belongs to the failed read here; a call put in between could change it.
    if (errno == ENOENT) return;
    // A folder at the form file's name is no form file either.
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {FormFile, FileErrorText(errno == EISDIR ? ENOTREGULAR : errno)}));
  }
  Stream.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
  // Writing leaves the position at the end, where a reader would get nothing.
  Stream.SetPosition(0);
}

}  // namespace qw
