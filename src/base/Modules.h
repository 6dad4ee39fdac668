// Dynamic modules: shared libraries loaded at run time, the main program's own symbols, and
// in-process modules that tests register in place of a library on disk.
#pragma once

#include <utility>
#include <vector>

#include "base/Forward.h"

namespace qw {


/// Loads a module by file name: an in-process module registered under that name first, else a
/// shared library. Each load needs a FreeLibrary. nullptr on failure (see ModuleLoadError).
HMODULE LoadLibrary(std::string_view FileName);
bool FreeLibrary(HMODULE Module);
/// An exported symbol of the module (nullptr: of the main program only); nullptr when missing.
void* GetProcAddress(HMODULE Module, std::string_view ProcName);
/// A module that is already loaded, without loading it; nullptr (the name) for the main program.
HMODULE GetModuleHandle(const char* ModuleName);
/// Names a library that GetModuleHandle opens from Path (with its own names local, once, loaded
/// for the rest of the process) when it is first asked for Name and finds it not loaded: a
/// library the program offers its modules without loading it at every start.
void OfferLibrary(std::string_view Name, const AnsiString& Path);
/// The file of a module (nullptr: of the main program).
AnsiString GetModuleFileName(HMODULE Module);
/// The file of the loaded object (the program or a shared library) that holds Address; empty when
/// none does. The loader's table of objects answers at once, without the scan of the object's
/// symbols that dladdr makes.
AnsiString ObjectFileOf(const void* Address);
/// Why the calling thread's last LoadLibrary failed.
AnsiString ModuleLoadError();

using TSymbolTable = std::vector<std::pair<AnsiString, void*>>;
/// Registers a module that LoadLibrary and GetModuleHandle answer for Name (compared by file
/// name, ignoring case) instead of a library on disk.
void RegisterInProcessModule(std::string_view Name, TSymbolTable Symbols);
void UnregisterInProcessModule(std::string_view Name);
/// Adds a symbol that GetProcAddress answers for the main program, as if the program exported it.
void RegisterProgramSymbol(std::string_view Name, void* Address);
void UnregisterProgramSymbol(std::string_view Name);

}  // namespace qw
