/*
 * Loads the host's four VHDL tools on demand, reads the index of a compiled VHDL library, and cuts
 * up or cleans signal names. The interface getters, unloaders and handle queries all go through
 * Tool, which keeps one library holder per tool, so unloading a tool takes it away from every user
 * of this module at once. The index reader and the name routines share no state and need no tool
 * loaded.
 */
#include "fpga/VHDL.h"

#include <fstream>
#include <sstream>

#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "host-contract/HostLibrary.h"
#include "fpga/Startup.h"

namespace qw {

QW_CLASS_IMPL(TVHDLLibraryUnit, "Rt_VHDL")

namespace {

// The holders are built at the first call and live on between calls, which is how a loaded library
// is remembered. A name that matches none of the four gets the analyzer's holder.
THostLibrary& Tool(const char* Name) {
  static THostLibrary Analyzer(cVHDLAnalyzerLibraryName), Elaborator(cVHDLElaboratorLibraryName),
      Generator(cVHDLGeneratorLibraryName), Simulator(cVHDLSimulatorLibraryName);
  for (THostLibrary* L : {&Analyzer, &Elaborator, &Generator, &Simulator})
    if (std::string_view(L->FileName()) == Name) return *L;
  return Analyzer;
}

template <class I>
ComPtr<I> ToolInterface(const char* Library, const char* Entry) {
  using TEntry = HRESULT (*)(I**);
  // The lookup gives an untyped address, so this signature must match the library's real entry:
  // one out pointer for the interface, and a status as the result.
  auto Get = reinterpret_cast<TEntry>(Tool(Library).Entry(Entry));
  if (!Get) return nullptr;
  ComPtr<I> Result;
  OleCheck(Get(Result.Put()));
  return Result;
}

}  // namespace

ComPtr<IAnalyzer> VHDLAnalyzer() {
  return ToolInterface<IAnalyzer>(cVHDLAnalyzerLibraryName, "AnaApi_GetAnalyzerInterface");
}
ComPtr<IElaborator> VHDLElaborator() {
  return ToolInterface<IElaborator>(cVHDLElaboratorLibraryName, "ElaApi_GetElaboratorInterface");
}
ComPtr<IGenerator> VHDLGenerator() {
  return ToolInterface<IGenerator>(cVHDLGeneratorLibraryName, "GenApi_GetGeneratorInterface");
}
ComPtr<ISimulator> VHDLSimulator() {
  return ToolInterface<ISimulator>(cVHDLSimulatorLibraryName, "SimApi_GetSimulatorInterface");
}

void UnloadVHDLAnalyzer() { Tool(cVHDLAnalyzerLibraryName).UnLoad(); }
void UnloadVHDLElaborator() { Tool(cVHDLElaboratorLibraryName).UnLoad(); }
void UnloadVHDLGenerator() { Tool(cVHDLGeneratorLibraryName).UnLoad(); }
void UnloadVHDLSimulator() { Tool(cVHDLSimulatorLibraryName).UnLoad(); }
void Finalize_Rt_VHDL() {
  UnloadVHDLAnalyzer();
  UnloadVHDLElaborator();
  UnloadVHDLGenerator();
  UnloadVHDLSimulator();
}

HMODULE FAnalyzerHandle() { return Tool(cVHDLAnalyzerLibraryName).Handle(); }
HMODULE FElaboratorHandle() { return Tool(cVHDLElaboratorLibraryName).Handle(); }
HMODULE FGeneratorHandle() { return Tool(cVHDLGeneratorLibraryName).Handle(); }
HMODULE FSimulatorHandle() { return Tool(cVHDLSimulatorLibraryName).Handle(); }

std::vector<std::unique_ptr<TVHDLLibraryUnit>> VHDLLibrary_GetActiveUnits(std::string_view ALibraryFileName) {
  std::ifstream In{AnsiString(ALibraryFileName), std::ios::binary};
  if (!In) throw EInOutError("File not found", 2);
  std::stringstream Buffer;
  Buffer << In.rdbuf();
  const AnsiString Data = Buffer.str();
  if (Data.size() < 6) throw EInOutError("Read beyond end of file", 100);
  // Bytes are widened through uint8_t because a plain char may be signed and 80 hex or above would
  // spill into the higher bits. The bytes 03 01 00 00 give 259.
  const uint32_t Count = uint32_t(uint8_t(Data[0])) | uint32_t(uint8_t(Data[1])) << 8 |
                         uint32_t(uint8_t(Data[2])) << 16 | uint32_t(uint8_t(Data[3])) << 24;
  std::vector<std::unique_ptr<TVHDLLibraryUnit>> Units;
  size_t Pos = 6;
  // Takes the field before the first bar off the front. Without a bar it yields an empty field and
  // leaves the rest whole, so a line "work" becomes a Name with empty FileName and Kind.
  auto Cut = [](AnsiString& Rest) {
    const size_t Bar = Rest.find('|');
    AnsiString Field = Bar == AnsiString::npos ? AnsiString() : Rest.substr(0, Bar);
    Rest = Bar == AnsiString::npos ? Rest : Rest.substr(Bar + 1);
    return Field;
  };
  for (uint32_t I = 0; I < Count; ++I) {
    // Each unit must have its line: the count cannot make us read or allocate beyond the file.
    if (Pos >= Data.size()) throw EInOutError("Read beyond end of file", 100);
    size_t End = Data.find('\n', Pos);
    if (End == AnsiString::npos) End = Data.size();
    AnsiString Line = Data.substr(Pos, End - Pos);
    // Binary mode keeps the carriage return, which would otherwise end up in the last field.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // After a last line without a line feed this lies past the end, so a further counted unit
    // raises at the check above.
    Pos = End + 1;
    auto Unit = std::make_unique<TVHDLLibraryUnit>();
    Unit->FileName = Cut(Line);
    Unit->Kind = Cut(Line);
    const size_t Bar = Line.find('|');
    Unit->Name = Bar == AnsiString::npos ? Line : Line.substr(0, Bar);
    Unit->OwnerEntity = Bar == AnsiString::npos ? AnsiString() : Line.substr(Bar + 1);
    Units.push_back(std::move(Unit));
  }
  return Units;
}

// Cuts at the first slash: "top/u1/clk" gives "top" and "u1/clk". Without a slash the whole name
// is the prefix and the result is false.
bool SplitSignalNameIntoParts(std::string_view AName, AnsiString& Prefix, AnsiString& Suffix) {
  const size_t Slash = AName.find('/');
  if (Slash == std::string_view::npos) {
    Prefix = AName;
    Suffix.clear();
    return false;
  }
  Prefix = AName.substr(0, Slash);
  Suffix = AName.substr(Slash + 1);
  return true;
}

// Cuts at the last slash, so "top/u1/clk" gives the group "top/u1" and the local name "clk".
void GetGroupAndLocalSignalNameFromSignalName(std::string_view AName, AnsiString& AGroupName, AnsiString& ALocalName) {
  const size_t Slash = AName.rfind('/');
  if (Slash == std::string_view::npos) {
    AGroupName.clear();
    ALocalName = AName;
    return;
  }
  AGroupName = AName.substr(0, Slash);
  ALocalName = AName.substr(Slash + 1);
}

AnsiString GetLocalSignalNameFromSignalName(std::string_view AName) {
  const size_t Slash = AName.rfind('/');
  return AnsiString(Slash == std::string_view::npos ? AName : AName.substr(Slash + 1));
}

// Unlike the routine that returns both parts, this one gives the whole name, not an empty group,
// when there is no slash.
AnsiString GetGroupSignalNameFromSignalName(std::string_view AName) {
  const size_t Slash = AName.rfind('/');
  return AnsiString(Slash == std::string_view::npos ? AName : AName.substr(0, Slash));
}

AnsiString FixVHDLIdentifier(std::string_view S) {
  if (S.empty()) return "UNDEFINED";
  auto Letter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
  AnsiString Source(S);
  // A leading sign needs no prefix, since it is spelled out in letters: "+5V" becomes "PLUS5V".
  if (!Letter(S[0]) && S[0] != '+' && S[0] != '-') Source = "X_" + Source;
  AnsiString Result;
  auto Underscore = [&] {
    if (Result.empty() || Result.back() != '_') Result += '_';
  };
  for (char C : Source) {
    if (Letter(C) || (C >= '0' && C <= '9')) Result += C;
    else if (C == '+') Result += "PLUS";
    else if (C == '-') Result += "MINUS";
    else Underscore();  // "_", ".", blanks and everything else
  }
  // Runs of underscores were already collapsed, so at most one can stand at the end.
  if (!Result.empty() && Result.back() == '_') Result.pop_back();
  return Result.empty() ? AnsiString("UNDEFINED") : Result;
}

}  // namespace qw
