// A generative fuzzer of scripts: from a seed, a random graph of objects of the registered classes
// (forms, panels, controls with items, owning lists, collections, datasets with fields and
// data-aware controls, actions, menus, image lists, timers), random events of theirs wired to
// handlers that do random harmful things to random objects of the graph (free, clear, close,
// release and pump, reparent, delete items, raise), then random triggers. A program is a list of
// statements that can each be left out, so that one that ends its process is reduced to the few
// statements that still end it the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace qw::test {

/// What a program writes as its last statement: it ran to its end (what the objects it left do
/// as they are freed after it may still raise).
inline constexpr const char* cProgramEnd = "the end";

class TFuzzProgram {
public:
  /// A statement of the main block (Handler < 0), of a handler's body, or the wiring of a handler
  /// to its event (in the main block: a handler without one is left out).
  struct TStatement {
    int Handler = -1;
    bool Wiring = false;
    std::string Text;
  };

  /// The program of Seed.
  static TFuzzProgram Generate(std::uint32_t Seed);

  /// The script, each statement inside try … except but a raise of a handler, cProgramEnd
  /// written last.
  std::string Text() const;
  /// The program without statement I.
  TFuzzProgram Without(size_t From, size_t Count) const;
  size_t Size() const { return FStatements.size(); }

private:
  std::vector<std::string> FVars;      // the global variables
  std::vector<std::string> FHandlers;  // each handler's head and the first lines of its body
  std::vector<TStatement> FStatements;
};

/// How children that ran programs ended, as far as telling faults apart goes: a signal or a
/// sanitizer's kind of report, and the top native frames of the crash (library frames of the
/// sanitizer and the allocator left out). Ends: how each child ended (TForkedCalls::TDeath::How)
/// and what it wrote to standard error; Program: the program the children ran in.
std::vector<std::string> FaultSignatures(const std::vector<std::pair<std::string, std::string>>& Ends,
                                         const std::string& Program);

/// Installs, in a child about to run a program, a handler of the fatal signals that writes the
/// native frames of the crash to standard error before the signal ends the child as it would have
/// (a build without the address sanitizer, which writes its own report).
void WriteFramesOnCrash();

/// The shortest program found within Seconds, by leaving statements out, that Fails still answers
/// true for. Fails runs scripts (Batch candidates at once, for children side by side) and answers
/// for each whether it fails the same way.
TFuzzProgram Reduce(TFuzzProgram Program,
                    const std::function<std::vector<bool>(const std::vector<std::string>&)>& Fails,
                    double Seconds, size_t Batch);

}  // namespace qw::test
