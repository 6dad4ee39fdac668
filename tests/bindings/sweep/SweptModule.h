// The module as `quillwork run` starts it, headless, for the sweeps and the script fuzzer: started
// once in the test process, so that the children they fork (ForkedCalls.h) begin warm, and scripts
// run in it as the run program runs a file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/TypInfo.h"
#include "support/TestSupport.h"

namespace qw::test {

/// Each From in Text replaced by To.
std::string Replace(std::string Text, std::string_view From, std::string_view To);

/// The declaration of a script handler Name of an event of Type: its parameters as a script
/// declares them, untyped, each name after a P (a parameter named Input or Data would be taken for
/// another name).
std::string HandlerHead(const TMethodTypeInfo& Type, const std::string& Name);
/// The value a function handler answers: its type's neutral value.
std::string NeutralResult(const std::string& Type);

/// Runs Script as `quillwork run` runs a file, from Base.pas, what it writes going to Base.out
/// unbuffered (there even if the run ends the process); answers whether it ran without an error.
bool RunScript(const std::string& Script, const std::string& Base);

/// The module, its home and working folder in a scratch folder: started by the first test of the
/// process that asks for it, stopped as the run program stops it when the tests end.
class TSweptModule : public ::testing::Environment {
public:
  static TSweptModule& Get();

  /// The scratch folder, the module started in it (once). Warm is a script run once before any
  /// child is forked, so that what each child would otherwise do at its start (fonts, surfaces,
  /// the engine's tables) is done once.
  const TTempFolder& Start(const std::string& Warm);

  void TearDown() override;

private:
  TTempFolder FScratch;
  std::vector<std::unique_ptr<TEnvScope>> FEnvironment;
  bool FStarted = false;
};

}  // namespace qw::test
