// Runs a script as a person's script runs in the program: through `quillwork run`, headless, in a
// folder of its own.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestSupport.h"

namespace qw::test {

/// What `quillwork run` printed (output and errors) for the script Text, saved in Folder as Name
/// and run there, with its exit code (128 and the signal's number when a signal ended it). A script
/// that has not ended within a minute is stopped: its exit code is then 124.
inline std::string RunHostScript(const TTempFolder& Folder, std::string_view Name, std::string_view Text,
                                 int& ExitCode) {
  const std::string Script = Folder.Path(std::string(Name));
  std::ofstream(Script) << Text;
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

/// The lines of what a script printed, the last one without its line end.
inline std::vector<std::string> OutputLines(const std::string& Text) {
  std::vector<std::string> Result;
  for (size_t At = 0; At < Text.size();) {
    const size_t End = Text.find('\n', At);
    Result.push_back(Text.substr(At, End - At));
    At = End == std::string::npos ? Text.size() : End + 1;
  }
  return Result;
}

}  // namespace qw::test
