// A Pascal-syntax runner for the binding benchmarks: it sees the registered names through the
// global "vcl" item, as a script run by the module does. Register names the units before the
// script compiles, Finalize lets them register again afterwards; Source declares `Run`.
#pragma once

#include <string>

#include "base/Strings.h"
#include "base/Variant.h"
#include "bindings/Startup.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/pascal/PascalRunner.h"

namespace qw::bench {

struct TScriptRun {
  TDelphiRunner* Runner = nullptr;
  DISPID Id = 0;
  void (*Finalize)() = nullptr;

  TScriptRun(const std::string& Source, void (*Register)(), void (*AFinalize)() = nullptr) : Finalize(AFinalize) {
    Initialize_dcscript();
    RegisterDelphiRunner();
    Register();
    Runner = new TDelphiRunner(nullptr);
    Runner->AddNamedItem("vcl", true, EmptyWrapperDispatch());
    if (!Runner->CompileScript((Source + "\nbegin\nend.").c_str(), "")) throw Exception("the script does not compile");
    const WideString Name = Utf8ToWide("Run");
    Runner->GetIDsOfNames(GUID_NULL, &Name, 1, 0, &Id);
  }
  ~TScriptRun() {
    Runner->ClearNamedItems();
    Runner->ReleaseRunner();
    FreeScriptBlocks();
    Finalize_dcscript();
    if (Finalize) Finalize();
    Finalize_Bindings();
  }
  Variant Call() {
    DISPPARAMS P{nullptr, nullptr, 0, 0};
    Variant Result;
    EXCEPINFO Info{};
    if (Runner->Invoke(Id, GUID_NULL, 0, DISPATCH_METHOD, P, &Result, &Info, nullptr) != S_OK)
      throw Exception(WideToUtf8(Info.Description));
    return Result;
  }
};

}  // namespace qw::bench
