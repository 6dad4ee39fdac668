// Calls the built-in routines of a runner class as a script does: by name through the runner
// registry, with arguments in call order (var arguments as references to Variants).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/bridge/Bridge.h"

namespace qw::test {

/// The runner class the built-ins are registered for in the tests.
class TBuiltinRunner : public TScriptRunner {
  QW_CLASS(TBuiltinRunner, TScriptRunner)
public:
  using TScriptRunner::TScriptRunner;
  bool CompileScript(const AnsiString&, const AnsiString&) override { return false; }
  void GetGlobalNames(TStrings*) override {}
};

/// Starts the registries with the built-ins registered.
class BuiltinTest : public ::testing::Test {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterBuiltins(TBuiltinRunner::StaticClass());
  }
  void TearDown() override {
    FreeScriptBlocks();
    Finalize_dcscript();
  }

  /// Calls routine Name with Args in call order; the registry's exceptions pass on.
  static Variant Call(std::string_view Name, std::vector<Variant> Args = {}) {
    TMethodInfo* M = FindRunnerMethod(TBuiltinRunner::StaticClass(), Name);
    if (!M) throw Exception("No built-in " + AnsiString(Name));
    Variant Result;
    if (M->Kind == mkiRoutineAdapter) {
      M->Invoker(nullptr, Args, Result);
    } else {
      if (int(Args.size()) != M->ParamCount) throw Exception("Bad parameters count");
      InvokeRegisteredMethod(nullptr, nullptr, M, Args, Result);
    }
    return Result;
  }
  /// The message of the exception a call raises; empty when it raises none.
  template <class E = Exception>
  static AnsiString Failure(std::string_view Name, std::vector<Variant> Args) {
    try {
      Call(Name, std::move(Args));
    } catch (const E& X) {
      return X.Message;
    }
    return {};
  }
};

}  // namespace qw::test
