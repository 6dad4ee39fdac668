// What the editor benchmarks share: the shipped language files, a Pascal-syntax text of any
// length, and the process's resident memory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qw::bench {

/// The shipped language files (no trailing separator): beside the source tree that holds the build
/// folder.
inline std::string LanguagesDir() {
  for (std::filesystem::path P = std::filesystem::read_symlink("/proc/self/exe").parent_path(); !P.empty();
       P = P.parent_path()) {
    if (std::filesystem::exists(P / "data/System/Languages/QuillPascal.syn"))
      return (P / "data/System/Languages").string();
    if (P == P.root_path()) break;
  }
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data/System/Languages").string();
}

/// Routines of nine lines with comments, strings, numbers and nested statements, each named by its
/// first line.
inline std::string PascalText(int Lines) {
  const char* Body[] = {
      "procedure TWorker.Step%d(const Name: string; Count: Integer);",
      "var",
      "  I: Integer; { a counter }",
      "begin",
      "  for I := 0 to Count - 1 do",
      "    if Name <> '' then ShowMessage(Format('%%s %%d', [Name, I])); // say it",
      "  Total := Total + $FF * 2.5;",
      "end;",
      "",
  };
  std::string S;
  char Buf[200];
  for (int L = 0; L < Lines; ++L) {
    std::snprintf(Buf, sizeof Buf, Body[L % 9], L);
    S += Buf;
    S += '\n';
  }
  return S;
}

/// Resident memory of the process in bytes.
inline size_t Resident() {
  std::ifstream F("/proc/self/statm");
  size_t Pages = 0, Res = 0;
  F >> Pages >> Res;
  return Res * size_t(sysconf(_SC_PAGESIZE));
}

/// The most memory the process has held since the last call (the peak is set back each time).
inline size_t PeakResidentSinceLast() {
  std::ifstream F("/proc/self/status");
  size_t Peak = 0;
  for (std::string Line; std::getline(F, Line);)
    if (Line.rfind("VmHWM:", 0) == 0) Peak = size_t(std::stoull(Line.substr(6))) * 1024;
  std::ofstream("/proc/self/clear_refs") << "5";
  return Peak;
}

}  // namespace qw::bench
