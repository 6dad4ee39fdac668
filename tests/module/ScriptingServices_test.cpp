/*
 * Checks how the scripting services reach the scripting system, which a library hands out through
 * its GetScriptingSystem entry. The Require functions throw an EScriptingSystemError that names
 * the missing part, while functions that merely ask give a neutral answer. The one test moves from
 * no library, to a system without parts, to a system with a debugger, so its steps depend on their
 * order.
 */
#include "module/ScriptingServices.h"

#include <gtest/gtest.h>

#include "base/Modules.h"
#include "server/RT_ScriptingSystem.fakes.h"
#include "server/ScriptingSystem.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;

// Must be set before Entry can be called, since Entry uses it at once.
IScriptingSystem* Current = nullptr;

HRESULT Entry(IScriptingSystem** Result) {
  *Result = Current;
  // The caller gets a reference of its own to release, as is usual for COM out parameters.
  Current->AddRef();
  return S_OK;
}

/// What a message names when the host lacks a part, and the neutral answers of those that ask.
TEST(ScriptingServices, AHostWithoutAPartGetsAClearMessage) {
  EXPECT_EQ(ScriptDebuggerState(), cDebuggerIdle);
  EXPECT_EQ(GetFormFileOfUnit("/s/Unit1.pas"), "");
  try {
    RequireScriptDebugger();
    FAIL();
  } catch (const EScriptingSystemError& E) {
    EXPECT_NE(E.Message.find("no scripting system"), AnsiString::npos) << E.Message;
  }

  TFakeIScriptingSystem System;
  Current = &System;
  RegisterInProcessModule(cScriptingSystemLibraryName, {{"GetScriptingSystem", reinterpret_cast<void*>(&Entry)}});
  HMODULE Library = LoadLibrary(cScriptingSystemLibraryName);
  const struct {
    // Each Require function returns another interface type; the lambdas bring them to one type
    // and, having no captures, convert to plain function pointers.
    ComPtr<IInterface> (*Require)();
    const char* Names;
  } Cases[] = {
      {[] { return ComPtr<IInterface>(RequireScriptDebugger().Get()); }, "no debugger"},
      {[] { return ComPtr<IInterface>(RequireBreakPointList().Get()); }, "no breakpoint list"},
      {[] { return ComPtr<IInterface>(RequireWatchList().Get()); }, "no watch list"},
      {[] { return ComPtr<IInterface>(RequireScriptFileService().Get()); }, "no script-file service"},
  };
  for (const auto& C : Cases) {
    try {
      C.Require();
      ADD_FAILURE() << C.Names;
    } catch (const EScriptingSystemError& E) {
      EXPECT_NE(E.Message.find(C.Names), AnsiString::npos) << E.Message;
    }
  }
  EXPECT_EQ(ScriptDebuggerState(), cDebuggerIdle) << "a scripting system without a debugger";

  TFakeIScriptDebugger Debugger;
  Debugger.Results.GetState = cDebuggerPaused;
  System.Results.GetDebugger = &Debugger;
  EXPECT_EQ(RequireScriptDebugger().Get(), &Debugger);
  EXPECT_EQ(ScriptDebuggerState(), cDebuggerPaused);
  // Debugger is declared after System and destroyed before it, so System has to let go of it here.
  System.Results.GetDebugger = nullptr;
  FreeLibrary(Library);
  UnregisterInProcessModule(cScriptingSystemLibraryName);
  Current = nullptr;
}

}  // namespace
}  // namespace qw
