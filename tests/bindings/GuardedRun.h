// Scripts run as a person runs them, through `quillwork run`: the statements of Setup, then Call
// inside try ... except, whose handler prints the error it took ("no error" when there was none).
// The variables DS, S, L, C, D, A, F, P and I are declared. A script that has not ended within a
// minute is stopped: its exit code is then 124.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "support/TestSupport.h"

namespace qw::test {

/// What the script printed, with its exit code (128 + the signal that ended it).
inline std::string RunGuarded(const TTempFolder& Folder, std::string_view Setup, std::string_view Call,
                              int& ExitCode) {
  const std::string Script = Folder.Path("guarded.pas");
  std::ofstream(Script) << "var DS, S, L, C, D, A, F, P, I;\nbegin\n  " << Setup << "\n  try\n    " << Call
                        << ";\n    WriteLn('no error');\n  except\n    WriteLn(ExceptionMessage);\n  end;\nend.\n";
  const std::string Command = "cd '" + Folder.Path() + "' && QUILLWORK_HEADLESS=1 HOME='" + Folder.Path() +
                              "' timeout 60 " + QW_HOST_PROGRAM + " run '" + Script + "' 2>&1";
  std::string Out;
  FILE* P = popen(Command.c_str(), "r");
  char Buffer[4096];
  for (size_t N; (N = fread(Buffer, 1, sizeof Buffer, P)) > 0;) Out.append(Buffer, N);
  const int Status = pclose(P);
  ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  return Out;
}

}  // namespace qw::test
