// Writes the table of the names the binding units register, by kind (BindingUnitNames), as a C++
// source: it registers every unit once, as the module does at a script's first look-up, and lists
// what the registries then hold. Many constants are registered by code, so only running the
// registration gives them all. Usage: qw_binding_names <output.cpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "bindings/HostUnits.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/FirstUse.h"

namespace {

const char* const KindNames[qw::rnKindCount] = {"Constants", "Variables",  "Classes", "Interfaces",
                                                 "Globals",   "RunnerRoutines", "Routines", "Properties"};

std::string Quoted(const std::string& Name) {
  std::string Out = "\"";
  for (char C : Name) {
    if (C == '"' || C == '\\') Out += '\\';
    Out += C;
  }
  return Out + "\"";
}

}  // namespace

int main(int ArgCount, char** Args) {
  if (ArgCount != 2) {
    std::fprintf(stderr, "usage: %s <output.cpp>\n", Args[0]);
    return 2;
  }
  using namespace qw;
  Initialize_dcscript();
  Initialize_ScriptBindings();
  std::ostringstream Out;
  Out << "// Made by qw_binding_names from the binding units' registrations; not to be edited.\n"
         "#include \"script-engine/bridge/FirstUse.h\"\n\n"
         "namespace qw {\n\nnamespace {\n\nusing namespace std::string_view_literals;\n";
  std::vector<bool> Empty;
  for (int Kind = 0; Kind < rnKindCount; ++Kind) {
    const std::vector<AnsiString> Names = RegisteredNamesOf(TRegisteredNameKind(Kind));
    Empty.push_back(Names.empty());
    if (Names.empty()) continue;
    Out << "\nconstexpr std::string_view " << KindNames[Kind] << "[] = {\n";
    for (const AnsiString& Name : Names) Out << "    " << Quoted(Name) << "sv,\n";
    Out << "};\n";
  }
  Out << "\nconstexpr TRegisteredNameIndex Index{{";
  for (int Kind = 0; Kind < rnKindCount; ++Kind) Out << (Kind ? ", " : "") << (Empty[size_t(Kind)] ? "{}" : KindNames[Kind]);
  Out << "}};\n\n}  // namespace\n\nconst TRegisteredNameIndex* BindingUnitNames() { return &Index; }\n\n}  // namespace qw\n";
  // Written only when it changed, so that what includes it is not built again for nothing.
  const std::string Text = Out.str();
  std::ifstream Old(Args[1], std::ios::binary);
  std::stringstream OldText;
  OldText << Old.rdbuf();
  if (!Old || OldText.str() != Text) std::ofstream(Args[1], std::ios::binary) << Text;
  // The registries stay as they are: the process ends here.
  std::fflush(stdout);
  std::_Exit(0);
}
