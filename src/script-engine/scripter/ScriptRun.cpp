#include "script-engine/scripter/ScriptRun.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/pascal/Runtime.h"
#include "script-engine/scripter/Scripter.h"

namespace qw {

namespace {

/// The run a stop request reaches: set while its runner exists, read by StopScriptRun from any
/// thread.
struct TStopTarget {
  std::mutex Lock;
  TScriptRunner* Runner = nullptr;
  bool Requested = false;
};

TStopTarget& StopTarget() {
  static TStopTarget Target;
  return Target;
}

void PrintError(const AnsiString& Text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", Text.c_str());
  std::fflush(stderr);
}

/// Registers the runner for StopScriptRun while its script runs, in whichever language.
class TStoppable {
public:
  explicit TStoppable(TScriptRunner* Runner) {
    std::lock_guard G(StopTarget().Lock);
    StopTarget().Runner = Runner;
    if (StopTarget().Requested && Runner) Runner->Abort();
  }
  ~TStoppable() {
    std::lock_guard G(StopTarget().Lock);
    StopTarget().Runner = nullptr;
  }
  static bool Requested() {
    std::lock_guard G(StopTarget().Lock);
    return StopTarget().Requested;
  }
};

/// A compile error's text without the engine's own "Error at Line: L  Char: C" line, for when the
/// place is named before it already, as an editor counts it.
AnsiString WithoutPosition(const AnsiString& Message) {
  constexpr std::string_view Head = "Error at Line: ";
  const size_t Break = Message.find("\r\n");
  if (!Message.starts_with(Head) || Break == AnsiString::npos) return Message;
  return Message.substr(Break + 2);
}

}  // namespace

int RunScriptFile(const std::string& File, const std::string& Proc, std::span<const std::string> Args) {
  std::unique_ptr<TDCScripter> Scripter(new TDCScripter(nullptr));
  // A file of another script language (".js", ".py", ".pl", ...) runs in that language's engine;
  // any other file is a QuillPascal script.
  const AnsiString Ext = ExtractFileExt(File);
  if (Ext.size() < 2 || !FindRunnerByExtension(std::string_view(Ext).substr(1))) Scripter->SetLanguage("QuillPascal");
  Scripter->SetScriptFile(File);
  bool Failed = false;
  // Every error names the file first, with the line and column as an editor counts them (from 1)
  // when it has a place, so that a person or an editor can go there: "FILE(L,C): ".
  AnsiString Where = File + ": ";
  // Compile errors arrive here and then as ECompilerError; run-time errors only here. Positions
  // come 1-based from the scripter.
  Scripter->OnError = [&](TObject*, const EXCEPINFO& Info, Integer Char, Integer Line, bool& Handled) {
    Handled = false;
    if (Failed) return;
    Failed = true;
    if (TStoppable::Requested()) return;
    if (Line > 0) Where = Format("%s(%d,%d): ", {File, Line, std::max<Integer>(Char, 1)});
    const AnsiString Text = WideToUtf8(Info.Description);
    auto* Runner = dynamic_cast<TDelphiRunner*>(Scripter->Runner());
    // Another language's engine reports every error here alone.
    if (!Runner && Scripter->Runner()) return PrintError(Where + Text);
    if (!Runner || !Runner->Program()) return;  // a compile error: it arrives as ECompilerError
    Integer At, Column;
    if (!Runner->ErrorPosition(At, Column)) Where = File + ": ";
    PrintError(Where + Text);
  };
  int Code = srOk;
  try {
    if (!Scripter->EnsureStarted()) return srFailed;
    TStoppable Stoppable(Scripter->Runner());
    Variant Result;
    if (Proc.empty()) {
      Scripter->RunMain("", Result);
    } else {
      // The routine through the script's dispatch, as a host calls it, so that a failed call is
      // seen (a name that is no routine, a wrong argument count).
      const DISPID Id = Scripter->Runner()->GetDispID(Proc);
      if (Id == -1) throw EScriptError("Undeclared identifier: " + Proc);
      std::vector<Variant> Values(Args.rbegin(), Args.rend());  // the last first
      DISPPARAMS Params{Values.data(), nullptr, Cardinal(Values.size()), 0};
      EXCEPINFO Info;
      const HRESULT Status = Scripter->Runner()->GetScriptDispatch()->Invoke(Id, GUID_NULL, 0, DISPATCH_METHOD, Params,
                                                                             &Result, &Info, nullptr);
      if (FAILED(Status) && !Failed)
        throw EScriptError(Info.Description.empty() ? DispatchErrorText(Status) : WideToUtf8(Info.Description));
    }
    if (Failed) Code = srFailed;
  } catch (const EAbort&) {
    Code = srFailed;
  } catch (const Exception& E) {
    if (!TStoppable::Requested()) PrintError(Where + (Where != File + ": " ? WithoutPosition(E.Message) : E.Message));
    Code = srFailed;
  }
  std::fflush(stdout);
  if (TStoppable::Requested()) {
    PrintError("Stopped");
    Code = srStopped;
  }
  return Code;
}

void StopScriptRun() {
  std::lock_guard G(StopTarget().Lock);
  StopTarget().Requested = true;
  if (StopTarget().Runner) StopTarget().Runner->Abort();
}

}  // namespace qw
