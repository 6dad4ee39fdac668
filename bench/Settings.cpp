// Reading settings files: parsing a store whose key holds many values (every write parses the
// file first), and listing the sections of a large INI file through both INI classes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/AtomicFile.h"
#include "base/IniFiles.h"
#include "base/SettingsStore.h"
#include "base/StringList.h"

namespace {

using namespace qw;

// A folder of its own for the files of one benchmark, removed with them.
struct TBenchFolder {
  std::string Path;
  TBenchFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "qwbench.XXXXXX").string();
    Path = mkdtemp(Template.data()) ? Template : std::string();
  }
  ~TBenchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
};

void BM_ParseValuesOfOneKey(benchmark::State& State) {
  AnsiString Text = "[Software\\Quillwork]\n";
  for (int64_t I = 0; I < State.range(0); ++I)
    Text += "\"Value" + std::to_string(I) + "\"=dword:" + std::to_string(I) + "\n";
  for (auto _ : State) benchmark::DoNotOptimize(TSettingsStore::Parse(Text, "bench.settings"));
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_ParseValuesOfOneKey)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity();

template <class TIni>
void ReadSectionsOf(benchmark::State& State) {
  TBenchFolder Folder;
  const std::string File = Folder.Path + "/many.ini";
  AnsiString Text;
  for (int64_t I = 0; I < State.range(0); ++I) Text += "[Section" + std::to_string(I) + "]\nKey=Value\n";
  WriteFileAtomic(File, Text);
  TIni Ini(File);
  TStringList Sections;
  for (auto _ : State) {
    Ini.ReadSections(&Sections);
    benchmark::DoNotOptimize(Sections.Count());
  }
  State.SetComplexityN(State.range(0));
}

void BM_IniFileReadSections(benchmark::State& State) { ReadSectionsOf<TIniFile>(State); }
void BM_MemIniFileReadSections(benchmark::State& State) { ReadSectionsOf<TMemIniFile>(State); }
BENCHMARK(BM_IniFileReadSections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MemIniFileReadSections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
