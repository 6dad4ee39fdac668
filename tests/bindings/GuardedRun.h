// Scripts run as a person runs them, through `quillwork run`: the statements of Setup, then Call
// inside try ... except, whose handler prints the error it took ("no error" when there was none).
// The variables DS, S, L, C, D, A, F, P and I are declared.
#pragma once

#include <string>
#include <string_view>

#include "HostRun.h"

namespace qw::test {

/// What the script printed, with its exit code (see RunHostScript).
inline std::string RunGuarded(const TTempFolder& Folder, std::string_view Setup, std::string_view Call,
                              int& ExitCode) {
  const std::string Text = "var DS, S, L, C, D, A, F, P, I;\nbegin\n  " + std::string(Setup) + "\n  try\n    " +
                           std::string(Call) +
                           ";\n    WriteLn('no error');\n  except\n    WriteLn(ExceptionMessage);\n  end;\nend.\n";
  return RunHostScript(Folder, "guarded.pas", Text, ExitCode);
}

}  // namespace qw::test
