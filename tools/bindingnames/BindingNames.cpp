// Writes the table of the names the binding units register, by kind, with the number of the unit
// that first registers each (BindingUnitNames), as a C++ source: it registers the units one by one,
// in the module's order, and lists what each added to the registries. Many constants are registered
// by code, so only running the registration gives them all. Usage: qw_binding_names <output.cpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/NameMap.h"
#include "bindings/ScriptBindingUnits.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/FirstUse.h"

namespace {

struct TNameOrder {
  bool operator()(const qw::AnsiString& A, const qw::AnsiString& B) const { return qw::CompareNames(A, B) < 0; }
};

const char* const KindNames[qw::rnKindCount] = {"Constants", "Variables",      "Classes",  "Interfaces",
                                                 "Globals",   "RunnerRoutines", "Routines", "Properties"};

std::string Quoted(const std::string& Text) {
  std::string Out = "\"";
  for (char C : Text) {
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
  // Each kind's names with the first unit that registers them; what the engine holds before the
  // units is not theirs.
  std::map<AnsiString, unsigned, TNameOrder> Found[rnKindCount];
  for (unsigned Unit = 0; Unit <= ScriptBindingUnitCount(); ++Unit) {
    RegisterScriptBindingUnits(Unit);
    for (int Kind = 0; Kind < rnKindCount; ++Kind)
      for (const AnsiString& Name : RegisteredNamesOf(TRegisteredNameKind(Kind)))
        Found[Kind].try_emplace(Name, Unit);
  }
  std::ostringstream Out;
  std::string Text;
  Out << "// Made by qw_binding_names from the binding units' registrations; not to be edited.\n"
         "#include \"bindings/ScriptBindingUnits.h\"\n"
         "#include \"script-engine/bridge/FirstUse.h\"\n\n"
         "namespace qw {\n\nnamespace {\n";
  for (int Kind = 0; Kind < rnKindCount; ++Kind) {
    Out << "\nconstexpr TIndexedName " << KindNames[Kind] << "[] = {\n";
    for (const auto& [Name, Unit] : Found[Kind]) {
      if (Unit == 0) continue;
      if (Name.size() > 0xFFFF || Text.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "%s: a name too long\n", Args[0]);
        return 1;
      }
      Out << "    {" << Text.size() << ", " << Name.size() << ", " << Unit << "},\n";
      Text += Name;
    }
    Out << "    {0, 0, 0}};\n";  // not a name: it keeps the list from being empty
  }
  Out << "\nconstexpr char Text[] =";
  for (size_t At = 0; At < Text.size(); At += 100) Out << "\n    " << Quoted(Text.substr(At, 100));
  Out << ";\n\nconstexpr TRegisteredNameIndex Index{Text,\n                                      {";
  for (int Kind = 0; Kind < rnKindCount; ++Kind)
    Out << (Kind ? ", " : "") << "std::span(" << KindNames[Kind] << ", std::size(" << KindNames[Kind] << ") - 1)";
  Out << "},\n                                      &RegisterScriptBindingUnits};\n\n}  // namespace\n\n"
         "const TRegisteredNameIndex* BindingUnitNames() { return &Index; }\n\n}  // namespace qw\n";
  // Written only when it changed, so that what includes it is not built again for nothing.
  const std::string Source = Out.str();
  std::ifstream Old(Args[1], std::ios::binary);
  std::stringstream OldText;
  OldText << Old.rdbuf();
  if (!Old || OldText.str() != Source) std::ofstream(Args[1], std::ios::binary) << Source;
  // The registries stay as they are: the process ends here.
  std::fflush(stdout);
  std::_Exit(0);
}
