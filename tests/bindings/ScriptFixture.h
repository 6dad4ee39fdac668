// Runs small scripts with the binding units registered: the engine's registries, the
// Pascal-syntax runner and the units, fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Strings.h"
#include "base/Variant.h"
#include "bindings/Binding.h"
#include "bindings/Startup.h"
#include "bindings/Units.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/pascal/PascalRunner.h"

namespace qw::test {

class BindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterDelphiRunner();
    bind::RegisterUnit(win_imp());
    bind::RegisterUnit(IniFiles_2007());
    bind::RegisterUnit(Types_2007());
    bind::RegisterUnit(Variants_2007());
    bind::RegisterUnit(Classes_2007());
    bind::RegisterUnit(Contnrs_2007());
    bind::RegisterUnit(Clipbrd_2007());
    bind::RegisterUnit(DateUtils_2007());
    bind::RegisterUnit(Math_2007());
    bind::RegisterUnit(System_2007());
    bind::RegisterUnit(SysUtils_2007());
  }
  void TearDown() override {
    FreeScriptBlocks();
    Finalize_dcscript();
    Finalize_Bindings();
  }

  /// The result of the script function `Test` whose declarations and body are Text ("var X;
  /// begin ... end"), as text; a failure gives "!" and its message (without the routine and the class).
  static std::string Run(const std::string& Text) { return RunProgram("function Test;\n" + Text + ";\nbegin\nend."); }
  /// The result of the script function `Test` of the whole script Program.
  static std::string RunProgram(const std::string& Program) {
    TDelphiRunner* Runner = new TDelphiRunner(nullptr);
    ComPtr<IDispatch> Own(new TDCompWrapper);
    static_cast<TDCompWrapper*>(Own.Get())->BindRunner(TDelphiRunner::StaticClass(), nullptr, nullptr);
    Runner->AddNamedItem("vcl", true, EmptyWrapperDispatch());  // the registered global names
    Runner->AddNamedItem("@@@", true, Own.Get());
    std::string Out;
    try {
      if (!Runner->CompileScript(Program.c_str(), "")) {
        Out = "!compile";
      } else {
        const WideString Name = Utf8ToWide("Test");
        DISPID ID = 0;
        Runner->GetIDsOfNames(GUID_NULL, &Name, 1, 0, &ID);
        DISPPARAMS P{nullptr, nullptr, 0, 0};
        Variant Result;
        EXCEPINFO Info{};
        HRESULT Status = Runner->Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, P, &Result, &Info, nullptr);
        if (Status == S_OK) {
          Out = VarToStr(Result);
        } else {
          Out = Failure(WideToUtf8(Info.Description));
        }
      }
    } catch (const Exception& E) {
      Out = Failure(E.Message);
    }
    Runner->ClearNamedItems();
    Runner->ReleaseRunner();
    return Out;
  }
  /// "!" and the last line of an error's text (the routine and the exception's class come first).
  static std::string Failure(const std::string& Text) { return "!" + Text.substr(Text.find_last_of('\n') + 1); }
  /// Run for a one-expression function: `Result := Expression`.
  static std::string Eval(const std::string& Expression) { return Run("begin\n  Result := " + Expression + ";\nend"); }
};

}  // namespace qw::test
