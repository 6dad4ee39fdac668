// Writes the table of the names the binding units register, by kind, with the number of the unit
// that first registers each (BindingUnitNames), as a C++ source: it registers the units one by one,
// in the module's order, and lists what each added to the registries. Many constants are registered
// by code, so only running the registration gives them all. A class or an interface is listed with
// the last unit that changes what it answers: its entry or an ancestor's gains a member or a default.
// Usage: qw_binding_names <output.cpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/Guid.h"
#include "base/NameMap.h"
#include "base/StringList.h"
#include "bindings/ScriptBindingUnits.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/bridge/BridgeImpl.h"
#include "script-engine/bridge/FirstUse.h"

namespace {

struct TNameOrder {
  bool operator()(const qw::AnsiString& A, const qw::AnsiString& B) const { return qw::CompareNames(A, B) < 0; }
};

const char* const KindNames[qw::rnKindCount] = {"Constants",      "Variables", "Classes",    "Interfaces", "Globals",
                                                "RunnerRoutines", "Routines",  "Properties", "Events"};

/// What an entry of a class or an interface answers, as far as a unit can change it.
struct TEntryShape {
  size_t Methods = 0, Properties = 0, Fields = 0;
  const void* Default = nullptr;
  bool operator==(const TEntryShape&) const = default;
};

/// The last unit that made or changed each class's and interface's entry and each event type's.
struct TEntryChanges {
  std::map<const void*, std::pair<TEntryShape, unsigned>> Classes;                // by class
  std::map<qw::GUID, std::pair<TEntryShape, unsigned>> Interfaces;                // by interface identifier
  std::map<const qw::TMethodTypeInfo*, std::pair<TEntryShape, unsigned>> Events;  // by event type

  template <class Map, class Key>
  static void Note(Map& Entries, const Key& K, const TEntryShape& Shape, unsigned Unit) {
    auto [It, Added] = Entries.try_emplace(K, Shape, Unit);
    if (!Added && It->second.first != Shape) It->second = {Shape, Unit};
  }
  void NoteUnit(unsigned Unit) {
    for (const qw::TRegisteredClassInfo* E : qw::GetRegisteredClasses())
      if (E->RegClass)
        Note(Classes, static_cast<const void*>(E->RegClass),
             {E->Methods.size(), E->Properties.size(), E->Fields.size(), E->DefaultProperty}, Unit);
    for (const qw::TRegisteredIntfInfo* E : qw::GetRegisteredInterfaces())
      Note(Interfaces, E->IID, {E->Methods.size(), E->Properties.size(), 0, E->TypeInfo}, Unit);
    // A registration of an event type replaces its handler's descriptor; the bridge lists them
    // nowhere else.
    for (const auto& [Type, E] : qw::se::Regs.Raw()->Events) Note(Events, Type, {0, 0, 0, E->Info.get()}, Unit);
  }
  /// The last unit that changed the class's entry or an ancestor's.
  unsigned OfClass(qw::TClass Class) const {
    unsigned Last = 0;
    for (qw::TClass C = Class; C; C = C->ClassParent())
      if (auto It = Classes.find(C); It != Classes.end()) Last = std::max(Last, It->second.second);
    return Last;
  }
  /// The last unit that changed the interface's entry or a parent's.
  unsigned OfInterface(const qw::TRegisteredIntfInfo* E) const {
    unsigned Last = 0;
    for (const qw::TRegisteredIntfInfo* I = E; I;) {
      if (auto It = Interfaces.find(I->IID); It != Interfaces.end()) Last = std::max(Last, It->second.second);
      I = I->Parent ? qw::FindRegisteredInterface(static_cast<const qw::TInterfaceTypeInfo*>(I->Parent)->Guid)
                    : nullptr;
    }
    return Last;
  }
};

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
  TEntryChanges Changes;
  for (unsigned Unit = 0; Unit <= ScriptBindingUnitCount(); ++Unit) {
    RegisterScriptBindingUnits(Unit);
    for (int Kind = 0; Kind < rnKindCount; ++Kind)
      for (const AnsiString& Name : RegisteredNamesOf(TRegisteredNameKind(Kind)))
        Found[Kind].try_emplace(Name, Unit);
    Changes.NoteUnit(Unit);
  }
  // A class or interface by name: the last unit that changes the answers of one of that name.
  for (auto& [Name, Unit] : Found[rnClass]) Unit = 0;
  for (const TRegisteredClassInfo* E : GetRegisteredClasses())
    if (E->RegClass) {
      unsigned& Unit = Found[rnClass][AnsiString(E->RegClass->ClassName())];
      Unit = std::max(Unit, Changes.OfClass(E->RegClass));
    }
  // An event type by name: the last unit that registers one of that name.
  for (auto& [Name, Unit] : Found[rnEvent]) Unit = 0;
  for (const auto& [Type, Change] : Changes.Events) {
    unsigned& Unit = Found[rnEvent][AnsiString(Type->Name)];
    Unit = std::max(Unit, Change.second);
  }
  std::map<GUID, unsigned> ByIdentifier;
  // A second name of an entry (an interface of a GUID another has) keeps the unit that added it.
  const auto FirstNamed = Found[rnInterface];
  for (auto& [Name, Unit] : Found[rnInterface]) Unit = 0;
  for (const TRegisteredIntfInfo* E : GetRegisteredInterfaces()) {
    const unsigned Last = Changes.OfInterface(E);
    ByIdentifier[E->IID] = Last;
    if (!E->Name.empty()) {
      unsigned& Unit = Found[rnInterface][E->Name];
      Unit = std::max(Unit, Last);
    }
  }
  for (auto& [Name, Unit] : Found[rnInterface])
    if (auto It = FirstNamed.find(Name); Unit == 0 && It != FirstNamed.end()) Unit = It->second;
  // The lists of names, in their order, as places among each kind's names of the table.
  const struct {
    TRegisteredNameKind Kind;
    TStringList* (*List)();
  } Lists[] = {{rnConstant, GetRegisteredConstantNames},
               {rnVariable, GetRegisteredVariableNames},
               {rnClass, GetRegisteredClassNames},
               {rnInterface, GetRegisteredInterfaceNames},
               {rnRoutine, GetRegisteredRoutineNames}};
  std::vector<unsigned> ListOrder[rnKindCount];
  for (const auto& L : Lists) {
    std::map<AnsiString, unsigned, TNameOrder> Places;
    for (const auto& [Name, Unit] : Found[L.Kind])
      if (Unit > 0) Places.emplace(Name, unsigned(Places.size()));
    if (Places.size() > 0xFFFF) {
      std::fprintf(stderr, "%s: too many names of one kind\n", Args[0]);
      return 1;
    }
    TStringList* Names = L.List();
    for (Integer I = 0; I < Names->Count(); ++I)
      if (auto It = Places.find(Names->Strings(I)); It != Places.end()) ListOrder[L.Kind].push_back(It->second);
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
  Out << "\nconstexpr TIndexedInterface InterfaceSteps[] = {\n";
  for (const auto& [IID, Unit] : ByIdentifier)
    if (Unit > 0) {
      Out << "    {GUID(" << IID.D1 << "u, " << IID.D2 << ", " << IID.D3;
      for (Byte B : IID.D4) Out << ", " << unsigned(B);
      Out << "), " << Unit << "},\n";
    }
  Out << "    {}};\n";
  for (const auto& L : Lists) {
    Out << "\nconstexpr uint16_t " << KindNames[L.Kind] << "Order[] = {";
    for (size_t I = 0; I < ListOrder[L.Kind].size(); ++I)
      Out << (I % 16 ? " " : "\n    ") << ListOrder[L.Kind][I] << ",";
    Out << "\n    0};\n";  // not a place: it keeps the list from being empty
  }
  Out << "\nconstexpr char Text[] =";
  for (size_t At = 0; At < Text.size(); At += 100) Out << "\n    " << Quoted(Text.substr(At, 100));
  Out << ";\n\nconstexpr TRegisteredNameIndex Index{Text,\n                                      {";
  for (int Kind = 0; Kind < rnKindCount; ++Kind)
    Out << (Kind ? ", " : "") << "std::span(" << KindNames[Kind] << ", std::size(" << KindNames[Kind] << ") - 1)";
  Out << "},\n                                      &RegisterScriptBindingUnits,\n"
         "                                      std::span(InterfaceSteps, std::size(InterfaceSteps) - 1),\n"
         "                                      {";
  for (int Kind = 0; Kind < rnKindCount; ++Kind) {
    Out << (Kind ? ", " : "");
    if (ListOrder[Kind].empty()) Out << "{}";
    else Out << "std::span(" << KindNames[Kind] << "Order, std::size(" << KindNames[Kind] << "Order) - 1)";
  }
  Out << "}};\n\n}  // namespace\n\n"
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
