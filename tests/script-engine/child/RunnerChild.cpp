// Stands in for the runner program in the run-verb tests. The first line of the project file
// says what to do: "sleep" runs until ended; "forged" first leaves a block whose length claims
// more than the block holds, then a sound one.
#include <cstring>
#include <memory>

#include "base/Clock.h"
#include "base/NamedObjects.h"
#include "base/StringList.h"
#include "script-engine/scripter/dcRunVerbs.h"

using namespace qw;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto Event = TNamedEvent::Open(cRunnerErrorEventName);
  auto Block = TSharedMemory::Open(cRunnerErrorBlockName);
  if (!Event || !Block) return 3;
  TStringList Lines;
  Lines.LoadFromFile(argv[1]);
  AnsiString Mode = Lines.Count() ? Lines.Strings(0) : AnsiString();
  if (Mode == "sleep") {
    for (int I = 0; I < 300; ++I) Sleep(100);
    return 0;
  }
  if (Mode == "forged") {
    Cardinal Length = 0xFFFFFFF0u;
    std::memcpy(Block->Memory(), &Length, sizeof Length);
    Event->SetEvent();
    Sleep(500);
    TScriptErrorInfo Info;
    Info.FileName = "second.pas";
    Info.ExcepInfo.Description = u"second";
    WriteScriptErrorBlock(Block->Memory(), Block->Size(), Info);
    Event->SetEvent();
    Sleep(500);
    return 1;
  }
  return 2;
}
