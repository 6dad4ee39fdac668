#include "RunCommand.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/dcDelphiRunner.h"
#include "script-engine/pascal/dcRuntime.h"
#include "script-engine/bridge/dcscript.h"

using namespace qw;

namespace qwhost {

namespace {

void PrintRunHelp() {
  std::printf(
      "Usage: quillwork run FILE [--proc NAME] [ARGS...]\n"
      "\n"
      "Compiles FILE, a QuillPascal script, as a plain script component would (the built-in\n"
      "routines, no host objects) and runs its main block, or with --proc the routine NAME with\n"
      "ARGS as its string arguments. Write and Writeln without a file write to standard output.\n"
      "\n"
      "A compile error prints \"Error at Line: L  Char: C\" and the message to standard error; a\n"
      "run-time error no script handler takes prints its message with its line and column. Both\n"
      "exit with code 1; a script that ran exits with 0, a wrong command line with 2.\n");
}

void PrintError(const AnsiString& Text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", Text.c_str());
}

}  // namespace

int RunScriptCommand(int ArgCount, char** Args) {
  AnsiString File, Proc;
  std::vector<AnsiString> ProcArgs;
  for (int I = 0; I < ArgCount; ++I) {
    std::string_view Arg = Args[I];
    if (File.empty() && (Arg == "--help" || Arg == "-h")) {
      PrintRunHelp();
      return 0;
    }
    if (File.empty() && Arg == "--proc" && I + 1 < ArgCount) {
      Proc = Args[++I];
    } else if (File.empty()) {
      File = AnsiString(Arg);
    } else if (Arg == "--proc" && Proc.empty() && I + 1 < ArgCount && ProcArgs.empty()) {
      Proc = Args[++I];
    } else {
      ProcArgs.emplace_back(Arg);
    }
  }
  if (File.empty()) {
    std::fprintf(stderr, "quillwork run: no script file (try quillwork run --help)\n");
    return 2;
  }
  if (!FileExists(File)) {
    std::fprintf(stderr, "quillwork run: %s: no such file\n", File.c_str());
    return 2;
  }
  const AnsiString Path = ExpandFileName(File);

  Initialize_dcscript();
  RegisterDelphiRunner();
  int Code = 0;
  auto* Runner = new TDelphiRunner(nullptr);
  Runner->ScriptName = Path;
  {
    // The runner's own routines and the engine's global ones, reached by name.
    ComPtr<IDispatch> Own(new TDCompWrapper);
    static_cast<TDCompWrapper*>(Own.Get())->BindRunner(TDelphiRunner::StaticClass(), nullptr, nullptr);
    Runner->AddNamedItem("@@@", true, Own.Get());
    Runner->AddNamedItem("vcl", true, EmptyWrapperDispatch());
  }
  try {
    TStringList Lines;
    Lines.LoadFromFile(Path);
    if (!Runner->CompileScript(Lines.Text(), Path)) Code = 1;
  } catch (const Exception& E) {
    PrintError(E.Message);
    Code = 1;
  }
  if (Code == 0) {
    try {
      if (Proc.empty()) {
        Runner->RunMain();
      } else {
        const WideString Name = Utf8ToWide(Proc);
        DISPID ID = -1;
        if (FAILED(Runner->GetIDsOfNames(GUID_NULL, &Name, 1, 0, &ID)) || ID <= 0)
          throw EScriptError("Undeclared identifier: " + Proc);
        std::vector<Variant> Values(ProcArgs.rbegin(), ProcArgs.rend());
        DISPPARAMS Params{Values.data(), nullptr, Cardinal(Values.size()), 0};
        EXCEPINFO Info;
        Variant Result;
        const HRESULT Status = Runner->Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, Params, &Result, &Info, nullptr);
        if (FAILED(Status))
          throw EScriptError(Info.Description.empty() ? DispatchErrorText(Status) : WideToUtf8(Info.Description));
      }
    } catch (const EAbort&) {
      Code = 1;
    } catch (const Exception& E) {
      Integer Line = 0, Column = 0;
      if (Runner->ErrorPosition(Line, Column))
        PrintError(CompileErrorText(E.Message, Column, Line));
      else
        PrintError(E.Message);
      Code = 1;
    }
  }
  std::fflush(stdout);
  Runner->ClearNamedItems();
  Runner->ReleaseRunner();
  Finalize_dcBuiltins();
  Finalize_dcscript();
  return Code;
}

}  // namespace qwhost
