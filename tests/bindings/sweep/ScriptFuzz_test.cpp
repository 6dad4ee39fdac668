// The script fuzzer (ScriptFuzz.h): generated programs, each run in a forked child of the module
// as `quillwork run` starts it (ForkedCalls.h), must end their child normally: a signal, a
// sanitizer's report or a hang past the bound of a program fails. Each distinct fault (told apart
// by the top native frames of the crash) is reduced to a short script, printed and written out.
//
// CI runs a fixed list of seeds within a time budget. A longer search by hand:
//   QW_SCRIPT_FUZZ_SEEDS=FIRST:COUNT  the seeds (1:400 by default)
//   QW_SCRIPT_FUZZ_SECONDS=N          the budget of the search (35 by default; then the rest of
//                                     the seeds are left out)
//   QW_SCRIPT_FUZZ_REDUCE_SECONDS=N   the budget of reducing the faults found (25 by default)
//   QW_SCRIPT_FUZZ_JOBS=N             children side by side (4 by default)
//   QW_SCRIPT_FUZZ_OUT=FOLDER         where the reduced scripts go (the test's scratch folder)
//   QW_SCRIPT_FUZZ_KEEP=FOLDER        keeps each program and what it wrote there
// e.g. QW_SCRIPT_FUZZ_SEEDS=1000:1000000 QW_SCRIPT_FUZZ_SECONDS=1200 QW_SCRIPT_FUZZ_JOBS=8
//      build/tests/tests_sweep --gtest_filter='FuzzScripts.*Seeds*'
//
// Every fault found and reduced is kept in tests/bindings/fuzz/regressions as a script that must
// end normally; those named in its pending.txt (faults not mended yet) are run and reported but do
// not fail the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ForkedCalls.h"
#include "ScriptFuzz.h"
#include "SweptModule.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

using namespace test;

/// A number from the environment, or Default.
long EnvNumber(const char* Name, long Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::strtol(V, nullptr, 10) : Default;
}

/// The module, started once, warmed by a program of the kinds the fuzzer makes.
const TTempFolder& Module() {
  return TSweptModule::Get().Start(
      "var F, E, D;\nbegin\n  F := TForm.CreateNew(nil, 0); E := TEdit.Create(F); E.Parent := F; "
      "D := TClientDataSet.Create(F); D.FieldDefs.Add('I', ftInteger); D.CreateDataSet; F.Show; E.Repaint; "
      "F.Free;\nend.\n");
}

std::string ThisProgram() {
  std::error_code Ignored;
  return std::filesystem::read_symlink("/proc/self/exe", Ignored).string();
}

/// A new empty folder in the module's scratch folder.
std::string NewFolder(const std::string& Name) {
  static int Made = 0;
  const char* Keep = std::getenv("QW_SCRIPT_FUZZ_KEEP");
  const std::string F = Keep ? std::string(Keep) + "/" + Name + std::to_string(++Made) : Module().Path(Name + std::to_string(++Made));
  std::filesystem::create_directories(F);
  return F;
}

/// The seconds a program may run (under the sanitizers a program is many times slower).
constexpr unsigned cProgramSeconds = 10;

/// Runs Scripts, each in a child of its own, Jobs at a time: the fault signature of each that
/// ended its child, "" for each that ended normally. Unsound: a script that ended its child
/// normally but did not run to its end (it did not compile, or an error left it), with what it
/// wrote to standard error.
std::vector<std::string> RunScripts(const std::vector<std::string>& Scripts, size_t Jobs,
                                    std::vector<std::string>* Unsound = nullptr) {
  const std::string Folder = NewFolder("run");
  TForkedCalls Calls(Folder, cProgramSeconds);
  Calls.Run(
      Scripts.size(),
      [&](size_t I) {
        WriteFramesOnCrash();
        return RunScript(Scripts[I], Folder + "/script" + std::to_string(I)) ? 'R' : 'E';
      },
      Jobs, 1);
  std::vector<std::string> Signatures(Scripts.size());
  const std::string Program = ThisProgram();
  std::vector<std::pair<std::string, std::string>> Ends;
  for (const TForkedCalls::TDeath& D : Calls.Deaths())
    Ends.emplace_back(D.How, ReadFileText(Folder + "/calls" + std::to_string(D.Call) + ".err"));
  const std::vector<std::string> Found = FaultSignatures(Ends, Program);
  for (size_t I = 0; I < Found.size(); ++I) Signatures[Calls.Deaths()[I].Call] = Found[I];
  for (size_t I = 0; I < Scripts.size() && Unsound; ++I)
    if (Calls.Letters()[I] != '\0' &&
        ReadFileText(Folder + "/script" + std::to_string(I) + ".out").find(cProgramEnd) == std::string::npos)
      Unsound->push_back(Scripts[I] + ReadFileText(Folder + "/calls" + std::to_string(I) + ".err"));
  std::error_code Ignored;
  if (!std::getenv("QW_SCRIPT_FUZZ_KEEP")) std::filesystem::remove_all(Folder, Ignored);
  return Signatures;
}

TEST(FuzzScripts, GeneratedProgramsOfFixedSeedsEndTheirProcessNormally) {
  Module();
  long First = 1, Count = 400;
  if (const char* S = std::getenv("QW_SCRIPT_FUZZ_SEEDS"); S && *S)
    if (std::sscanf(S, "%ld:%ld", &First, &Count) != 2) FAIL() << "QW_SCRIPT_FUZZ_SEEDS is FIRST:COUNT";
  const double Budget = double(EnvNumber("QW_SCRIPT_FUZZ_SECONDS", 35));
  const double ReduceBudget = double(EnvNumber("QW_SCRIPT_FUZZ_REDUCE_SECONDS", 25));
  const size_t Jobs = size_t(EnvNumber("QW_SCRIPT_FUZZ_JOBS", 4));
  const std::string Out = std::getenv("QW_SCRIPT_FUZZ_OUT") ? std::getenv("QW_SCRIPT_FUZZ_OUT") : NewFolder("out");
  std::filesystem::create_directories(Out);

  // The seeds in rounds, until they or the budget run out.
  const auto Started = std::chrono::steady_clock::now();
  auto Seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count(); };
  std::map<std::string, std::vector<long>> Faults;  // the seeds of each fault
  std::vector<std::string> Unsound;                  // programs that did not run to their end
  long Ran = 0;
  for (long Seed = First; Seed < First + Count && Seconds() < Budget;) {
    const long Round = std::min<long>(long(Jobs) * 8, First + Count - Seed);
    std::vector<std::string> Scripts;
    for (long I = 0; I < Round; ++I) Scripts.push_back(TFuzzProgram::Generate(std::uint32_t(Seed + I)).Text());
    const std::vector<std::string> Signatures = RunScripts(Scripts, Jobs, &Unsound);
    for (long I = 0; I < Round; ++I)
      if (!Signatures[size_t(I)].empty()) Faults[Signatures[size_t(I)]].push_back(Seed + I);
    Seed += Round;
    Ran += Round;
  }
  const double Searched = Seconds();
  std::printf("[ fuzz     ] %ld programs (seeds %ld to %ld) in %.1f s: %zu distinct faults\n", Ran, First,
              First + Ran - 1, Searched, Faults.size());
  // Every program the fuzzer makes compiles, and its statements keep their errors to themselves.
  EXPECT_TRUE(Unsound.empty()) << Unsound.size() << " programs did not run to their end; the first:\n"
                               << (Unsound.empty() ? "" : Unsound[0]);

  // Each fault reduced, within the reducing budget shared among the faults.
  size_t Left = Faults.size();
  for (const auto& [Signature, Seeds] : Faults) {
    const double Share = std::max(5.0, (ReduceBudget - (Seconds() - Searched)) / double(Left--));
    const TFuzzProgram Reduced = Reduce(
        TFuzzProgram::Generate(std::uint32_t(Seeds[0])),
        [&, &Signature = Signature](const std::vector<std::string>& Scripts) {
          std::vector<bool> Same;
          for (const std::string& S : RunScripts(Scripts, Jobs)) Same.push_back(S == Signature);
          return Same;
        },
        Share, Jobs * 2);
    const std::string File = Out + "/seed" + std::to_string(Seeds[0]) + ".pas";
    std::ofstream(File) << "// " << Signature << "\n" << Reduced.Text();
    std::string SeedList;
    for (size_t I = 0; I < Seeds.size() && I < 20; ++I) SeedList += " " + std::to_string(Seeds[I]);
    ADD_FAILURE() << Signature << "\n  seeds (" << Seeds.size() << "):" << SeedList << "\n  reduced (" << File
                  << "):\n"
                  << Reduced.Text();
  }
}

/// The reduced scripts of faults the fuzzer found, and the names of those not mended yet.
std::vector<std::string> Regressions(std::set<std::string>& Pending) {
  const std::filesystem::path Folder(QW_FUZZ_REGRESSIONS);
  std::ifstream List(Folder / "pending.txt");
  for (std::string Line; std::getline(List, Line);)
    if (!Line.empty() && Line[0] != '#') Pending.insert(Line.substr(0, Line.find_first_of(" \t")));
  std::vector<std::string> Files;
  std::error_code Ignored;
  for (const auto& E : std::filesystem::directory_iterator(Folder, Ignored))
    if (E.path().extension() == ".pas") Files.push_back(E.path().string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

TEST(FuzzScripts, ReducedScriptsOfFoundFaultsEndTheirProcessNormally) {
  Module();
  std::set<std::string> Pending;
  const std::vector<std::string> Files = Regressions(Pending);
  std::vector<std::string> Scripts;
  for (const std::string& F : Files) Scripts.push_back(ReadFileText(F));
  const std::vector<std::string> Signatures = RunScripts(Scripts, 4);
  size_t Ended = 0;
  for (size_t I = 0; I < Files.size(); ++I) {
    const std::string Name = std::filesystem::path(Files[I]).filename().string();
    if (Signatures[I].empty()) continue;
    ++Ended;
    if (Pending.contains(Name)) std::printf("[ pending  ] %s: %s\n", Name.c_str(), Signatures[I].c_str());
    else ADD_FAILURE() << Name << " ended its process: " << Signatures[I];
  }
  std::printf("[ fuzz     ] %zu reduced scripts, %zu pending a mend; %zu ended their process\n", Files.size(),
              Pending.size(), Ended);
}

}  // namespace
}  // namespace qw
