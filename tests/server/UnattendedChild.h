// Runs the suite's helper program (child/ServerChild.cpp) in the unattended test mode: the machine's
// settings of a fresh home folder hold the test-mode key.
#pragma once

#include <fstream>

#include "base/Files.h"
#include "base/Process.h"
#include "support/TestSupport.h"

namespace qw::test {

inline TProcessResult RunUnattendedChild(const char* What, const char* Text) {
  TTempFolder Temp;
  ForceDirectories(Temp.Path("home/machine"));
  std::ofstream(Temp.Path("home/machine/HKEY_LOCAL_MACHINE.settings")) << "[Software\\Verdane\\TestMode]\n";
  TProcessStartInfo Info;
  Info.Arguments = {QW_SERVER_CHILD, What, Text};
  Info.Environment = {{"QUILLWORK_HOME", Temp.Path("home")}};
  Info.CaptureOutput = true;
  return RunProcess(Info, 20000);
}

}  // namespace qw::test
