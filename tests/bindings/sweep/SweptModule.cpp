/*
 * Starts the module once per test process in a scratch home and runs script texts in it through
 * files. Start sets up the environment before the units start, then sends a warming script through
 * RunScript, the same path a caller's scripts take. The text helpers stand apart and share no
 * state with the module.
 */
#include "SweptModule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/Strings.h"
#include "script-engine/scripter/ScriptRun.h"

// The module's start as the run program has it (src/Library.cpp).
extern "C" void QuillworkStartUnits();
extern "C" void QuillworkUnload();

namespace qw::test {

std::string Replace(std::string Text, std::string_view From, std::string_view To) {
  // The search resumes after the inserted text, so a To that contains From still ends: "a" to "aa"
  // turns "aba" into "aabaa".
  for (size_t At = 0; (At = Text.find(From, At)) != std::string::npos; At += To.size())
    Text.replace(At, From.size(), To);
  return Text;
}

std::string HandlerHead(const TMethodTypeInfo& Type, const std::string& Name) {
  std::string Params;
  for (const TParamInfo& P : Type.Params) {
    if (!Params.empty()) Params += "; ";
    // A var A and an out B of a procedure type give "(var PA; out PB)"; with no parameters the
    // parentheses go too.
    if (P.Flags & ParamFlag(pfVar)) Params += "var ";
    else if (P.Flags & ParamFlag(pfOut)) Params += "out ";
    Params += "P" + P.Name;
  }
  const bool Function = !Type.ResultType.empty();
  return std::string(Function ? "function " : "procedure ") + Name + (Params.empty() ? "" : "(" + Params + ")") + ";";
}

std::string NeutralResult(const std::string& Type) {
  if (SameText(Type, "Boolean")) return "False";
  if (SameText(Type, "String") || SameText(Type, "AnsiString") || SameText(Type, "WideString")) return "''";
  return "0";
}

bool RunScript(const std::string& Script, const std::string& Base) {
  std::ofstream(Base + ".pas") << Script;
  // Flushed before descriptor 1 is redirected, or text still buffered would land in the script's
  // output file.
  std::fflush(stdout);
  const int Saved = dup(1), Out = open((Base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(Out, 1);
  close(Out);
  // With no buffer, nothing is left to flush when descriptor 1 is restored below.
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int Code = RunScriptFile(Base + ".pas", "", {});
  dup2(Saved, 1);
  close(Saved);
  return Code == srOk;
}

TSweptModule& TSweptModule::Get() {
  // GoogleTest owns the registered environment and deletes it, so nothing here may.
  static TSweptModule* Module = static_cast<TSweptModule*>(::testing::AddGlobalTestEnvironment(new TSweptModule));
  return *Module;
}

const TTempFolder& TSweptModule::Start(const std::string& Warm) {
  // Later calls get the same folder, and their Warm is ignored.
  if (FStarted) return FScratch;
  FStarted = true;
  const std::string Home = FScratch.Path("home");
  mkdir(Home.c_str(), 0700);
  for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUILLWORK_HOME", "TMPDIR"})
    FEnvironment.push_back(std::make_unique<TEnvScope>(Name, Home.c_str()));
  FEnvironment.push_back(std::make_unique<TEnvScope>("QUILLWORK_HEADLESS", "1"));
  FEnvironment.push_back(std::make_unique<TEnvScope>("DISPLAY", nullptr));
  if (chdir(Home.c_str()) != 0) ADD_FAILURE() << "cannot work in " << Home;
  QuillworkStartUnits();
#if defined(__SANITIZE_ADDRESS__)
  // What the font library reads of the installed fonts it keeps for the process (some of it
  // where the leak checker cannot see it): a cache of the process, not a leak of the sweep.
  __lsan::ScopedDisabler KeptForTheProcess;
#endif
  RunScript(Warm, FScratch.Path("warm"));
  return FScratch;
}

void TSweptModule::TearDown() {
  // Get alone registers the environment, so this can run without a Start.
  if (FStarted) QuillworkUnload();
}

}  // namespace qw::test
