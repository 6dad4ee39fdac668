// The Python and Perl engines live in libraries of their own (libqw_python.so, libqw_perl.so),
// beside the module or program that holds this code, opened when the first engine of their
// language is made: linking the interpreters with the module cost every start their loading.
// Each library exports one entry that makes an engine; it binds to this code's own names, which
// are made visible to it before it is opened.
#include <dlfcn.h>

#include <mutex>

#include "script-engine/bridge/Bridge.h"
#include "script-engine/hosting/ActiveScript.h"

namespace qw {

namespace {

std::mutex FolderLock;
AnsiString EngineFolder;  // guarded by FolderLock; empty for the folder of this code

AnsiString FolderOfThisCode() {
  Dl_info Info{};
  if (!dladdr(reinterpret_cast<void*>(&CreatePythonEngine), &Info) || !Info.dli_fname) return ".";
  // Opening the loaded object again with global scope lets the engine library bind to its names
  // (a program's own names are global already).
  dlopen(Info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_GLOBAL);
  std::string_view Path(Info.dli_fname);
  size_t Slash = Path.rfind('/');
  return Slash == std::string_view::npos ? AnsiString(".") : AnsiString(Path.substr(0, Slash));
}

using TEngineEntry = void (*)(ComPtr<IInterface>*);

ComPtr<IInterface> CreateEngineFrom(const char* FileName, const char* Entry, const char* Language) {
  AnsiString Folder = FolderOfThisCode();
  {
    std::lock_guard Lock(FolderLock);
    if (!EngineFolder.empty()) Folder = EngineFolder;
  }
  AnsiString Path = Folder + "/" + FileName;
  // Global, so that the interpreter's own extension libraries find its names. Opening a loaded
  // library again only finds it.
  void* Library = dlopen(Path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
  auto Make = Library ? reinterpret_cast<TEngineEntry>(dlsym(Library, Entry)) : nullptr;
  if (!Make) {
    const char* Reason = dlerror();
    throw EScriptError("The %s script engine cannot be loaded: %s",
                       {AnsiString(Language), AnsiString(Reason ? Reason : Path.c_str())});
  }
  ComPtr<IInterface> Engine;
  Make(&Engine);
  return Engine;
}

}  // namespace

void SetScriptEngineFolder(const AnsiString& Folder) {
  std::lock_guard Lock(FolderLock);
  EngineFolder = Folder;
}

ComPtr<IInterface> CreatePythonEngine() {
  return CreateEngineFrom("libqw_python.so", "QwMakePythonEngine", "Python");
}

ComPtr<IInterface> CreatePerlEngine() { return CreateEngineFrom("libqw_perl.so", "QwMakePerlEngine", "Perl"); }

}  // namespace qw
