#include "base/Modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <list>
#include <map>
#include <mutex>

#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"

namespace qw {

struct TModuleRecord {
  void* Dl = nullptr;  // dlopen handle (the main program's for Main)
  const TSymbolTable* InProcess = nullptr;
  AnsiString Name;  // the registered name of an in-process module
  int Loads = 0;    // LoadLibrary calls not yet freed
  bool Main = false;
};

namespace {

struct TModuleTable {
  std::mutex Mutex;
  std::list<TModuleRecord> Records;  // stable addresses: they are the handles
  std::list<std::pair<AnsiString, TSymbolTable>> InProcess;
  std::map<AnsiString, void*> ProgramSymbols;
  std::map<AnsiString, AnsiString> Offered;  // name -> path, until first asked for
  TModuleRecord Main;
  link_map* MainMap = nullptr;

  TModuleTable() {
    Main.Main = true;
    Main.Dl = dlopen(nullptr, RTLD_NOW);
    dlinfo(Main.Dl, RTLD_DI_LINKMAP, &MainMap);
  }
};

// Never destroyed: a shared library's shut-down work may unregister its in-process modules while
// the process exits, after static objects are gone.
TModuleTable& Modules() {
  static TModuleTable* R = new TModuleTable;
  return *R;
}

thread_local AnsiString LastError;

const TSymbolTable* FindInProcess(TModuleTable& R, std::string_view Name, AnsiString* Registered) {
  const AnsiString File = ExtractFileName(Name);
  for (auto& [N, Table] : R.InProcess)
    if (AnsiSameText(ExtractFileName(N), File)) {
      if (Registered) *Registered = N;
      return &Table;
    }
  return nullptr;
}

TModuleRecord* FindRecord(TModuleTable& R, void* Dl, const TSymbolTable* InProcess) {
  for (TModuleRecord& M : R.Records)
    if ((Dl && M.Dl == Dl) || (InProcess && M.InProcess == InProcess)) return &M;
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(std::string_view FileName) {
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  AnsiString Registered;
  if (const TSymbolTable* Table = FindInProcess(R, FileName, &Registered)) {
    TModuleRecord* M = FindRecord(R, nullptr, Table);
    if (!M) {
      M = &R.Records.emplace_back();
      M->InProcess = Table;
      M->Name = Registered;
    }
    ++M->Loads;
    return M;
  }
  if (!FileNameUsable(FileName)) {
    LastError = SysErrorMessage(ENULINNAME);
    return nullptr;
  }
  void* Dl = dlopen(AnsiString(FileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Dl) {
    const char* E = dlerror();
    LastError = E ? E : "cannot load module";
    return nullptr;
  }
  TModuleRecord* M = FindRecord(R, Dl, nullptr);
  if (!M) {
    M = &R.Records.emplace_back();
    M->Dl = Dl;
  }
  ++M->Loads;  // each load holds one dlopen reference, given back by FreeLibrary
  return M;
}

bool FreeLibrary(HMODULE Module) {
  if (!Module) return false;
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  if (Module->Main) return true;
  auto It = std::find_if(R.Records.begin(), R.Records.end(), [&](const TModuleRecord& M) { return &M == Module; });
  if (It == R.Records.end() || It->Loads == 0) return false;
  if (It->Dl) dlclose(It->Dl);
  if (--It->Loads == 0) R.Records.erase(It);
  return true;
}

void* GetProcAddress(HMODULE Module, std::string_view ProcName) {
  TModuleTable& R = Modules();
  const AnsiString Name(ProcName);
  std::lock_guard<std::mutex> G(R.Mutex);
  if (!Module || Module->Main) {
    auto It = R.ProgramSymbols.find(Name);
    if (It != R.ProgramSymbols.end()) return It->second;
    // The main program's handle searches its libraries too; keep only what the program itself
    // exports. The loader's table of objects says at once which object holds an address (dladdr
    // would scan that object's symbols for the nearest one).
    void* Address = dlsym(R.Main.Dl, Name.c_str());
    dl_find_object Found;
    if (!Address || _dl_find_object(Address, &Found) != 0 || Found.dlfo_link_map != R.MainMap) return nullptr;
    return Address;
  }
  if (Module->InProcess) {
    for (const auto& [N, Address] : *Module->InProcess)
      if (N == Name) return Address;
    return nullptr;
  }
  return dlsym(Module->Dl, Name.c_str());
}

void OfferLibrary(std::string_view Name, const AnsiString& Path) {
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  R.Offered[AnsiString(Name)] = Path;
}

HMODULE GetModuleHandle(const char* ModuleName) {
  TModuleTable& R = Modules();
  if (!ModuleName) return &R.Main;
  std::unique_lock<std::mutex> G(R.Mutex);
  if (const TSymbolTable* Table = FindInProcess(R, ModuleName, nullptr))
    return FindRecord(R, nullptr, Table);  // only when loaded
  void* Dl = dlopen(ModuleName, RTLD_NOW | RTLD_NOLOAD);
  if (!Dl) {
    auto Offer = R.Offered.find(ModuleName);
    if (Offer == R.Offered.end()) return nullptr;
    const AnsiString Path = std::move(Offer->second);
    R.Offered.erase(Offer);
    // Opened without the lock: the library's start-up may ask for modules itself. Its reference is
    // kept, so that it stays loaded as if the program had loaded it.
    G.unlock();
    if (!dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL)) return nullptr;
    G.lock();
    Dl = dlopen(ModuleName, RTLD_NOW | RTLD_NOLOAD);
    if (!Dl) return nullptr;
  }
  TModuleRecord* M = FindRecord(R, Dl, nullptr);
  dlclose(Dl);  // the lookup took a reference; the module stays loaded by whoever loaded it
  if (!M) {
    M = &R.Records.emplace_back();  // loaded by someone else: a handle that holds no load
    M->Dl = Dl;
  }
  return M;
}

AnsiString GetModuleFileName(HMODULE Module) {
  if (!Module || Module->Main) return ProgramFileName();
  if (Module->InProcess) return Module->Name;
  link_map* Map = nullptr;
  if (dlinfo(Module->Dl, RTLD_DI_LINKMAP, &Map) != 0 || !Map) return AnsiString();
  return Map->l_name ? AnsiString(Map->l_name) : AnsiString();
}

AnsiString ObjectFileOf(const void* Address) {
  dl_find_object Found;
  if (_dl_find_object(const_cast<void*>(Address), &Found) != 0 || !Found.dlfo_link_map) return {};
  if (const char* Name = Found.dlfo_link_map->l_name; Name && *Name) return Name;
  // The program itself has no name in the table: the loader's own answer for it.
  Dl_info Info{};
  return dladdr(Address, &Info) && Info.dli_fname ? AnsiString(Info.dli_fname) : AnsiString();
}

AnsiString ModuleLoadError() { return LastError; }

void RegisterInProcessModule(std::string_view Name, TSymbolTable Symbols) {
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  for (auto& [N, Table] : R.InProcess)
    if (AnsiSameText(N, Name)) {
      Table = std::move(Symbols);
      return;
    }
  R.InProcess.emplace_back(AnsiString(Name), std::move(Symbols));
}

void UnregisterInProcessModule(std::string_view Name) {
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  for (auto It = R.InProcess.begin(); It != R.InProcess.end(); ++It)
    if (AnsiSameText(It->first, Name)) {
      R.Records.remove_if([&](const TModuleRecord& M) { return M.InProcess == &It->second; });
      R.InProcess.erase(It);
      return;
    }
}

void RegisterProgramSymbol(std::string_view Name, void* Address) {
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  R.ProgramSymbols[AnsiString(Name)] = Address;
}

void UnregisterProgramSymbol(std::string_view Name) {
  TModuleTable& R = Modules();
  std::lock_guard<std::mutex> G(R.Mutex);
  R.ProgramSymbols.erase(AnsiString(Name));
}

}  // namespace qw
