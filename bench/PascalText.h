// A Pascal-syntax text of any length for the editor benchmarks: routines of nine lines with
// comments, strings, numbers and nested statements, each routine named by its first line.
#pragma once

#include <cstdio>
#include <string>

namespace qw::bench {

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

}  // namespace qw::bench
