// Stands in for the runner program in the run-verb tests. The first line of the project file
// says what to do: "sleep" runs until ended; "forged" first queues a report whose length claims
// more than its slot holds, then a sound one; "reports N" queues N reports at once and ends with
// status 1; "exit N" ends with status N and reports nothing; "crash" dies of a signal.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Clock.h"
#include "base/NamedObjects.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/scripter/RunVerbs.h"

using namespace qw;

namespace {

/// Queues a report, waiting for room as the runner does.
void Post(TScriptErrorQueue& Queue, TNamedEvent& Event, const AnsiString& File, const AnsiString& Text) {
  TScriptErrorInfo Info;
  Info.FileName = File;
  Info.ExcepInfo.Description = Utf8ToWide(Text);
  while (!Queue.Post(Info)) Sleep(5);
  Event.SetEvent();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto Event = TNamedEvent::Open(cRunnerErrorEventName);
  auto Block = TSharedMemory::Open(cRunnerErrorBlockName);
  if (!Event || !Block) return 3;
  TScriptErrorQueue Queue(Block->Memory(), Block->Size());
  TStringList Lines;
  Lines.LoadFromFile(argv[1]);
  const AnsiString Line = Lines.Count() ? Lines.Strings(0) : AnsiString();
  const AnsiString Mode = Line.substr(0, Line.find(' '));
  const int Number = Line.find(' ') == AnsiString::npos ? 0 : std::atoi(Line.c_str() + Line.find(' ') + 1);
  if (Mode == "sleep") {
    for (int I = 0; I < 300; ++I) Sleep(100);
    return 0;
  }
  if (Mode == "forged") {
    Cardinal Length = 0xFFFFFFF0u;
    std::memcpy(Queue.NextSlot(), &Length, sizeof Length);
    Queue.Publish();
    Event->SetEvent();
    Post(Queue, *Event, "second.pas", "second");
    return 1;
  }
  if (Mode == "reports") {
    for (int I = 1; I <= Number; ++I) Post(Queue, *Event, "unit.pas", "error " + std::to_string(I));
    return 1;
  }
  if (Mode == "exit") return Number;
  if (Mode == "crash") std::raise(SIGKILL);
  return 2;
}
