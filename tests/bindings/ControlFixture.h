// Scripts run against a live form: the binding units registered, a form shown, and the script
// routine Obj(Name) answering the form's component of that name (Obj('') the form itself).
#pragma once

#include <memory>

#include "ScriptFixture.h"
#include "bindings/ControlRecords.h"
#include "support/FormTestKit.h"

namespace qw::test {

class ControlScriptTest : public FormTest {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterDelphiRunner();
    for (const bind::TUnit* U :
         {&Classes_2007(), &System_2007(), &SysUtils_2007(), &Controls_2007(), &ActnList_2007(), &ComCtrls_2007(),
          &Buttons_2007(), &CheckLst_2007(), &ToolWin_2007(), &TabNotBk_2007(), &Tabs_2007()})
      bind::RegisterUnit(*U);
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(50, 60, 300, 200);
    Form = F.get();
    RegisterNative<&FindOnForm>(nullptr, "Obj", "function(const Name: string): TObject");
  }
  void TearDown() override {
    F.reset();
    FreeScriptBlocks();
    Finalize_dcscript();
    Finalize_Bindings();
    FormTest::TearDown();
  }
  static TObject* FindOnForm(const AnsiString& Name) { return Name.empty() ? Form : Form->FindComponent(Name); }
  /// A new component of class T on the form, named Name; a control goes into Parent (the form).
  template <class T>
  T* Add(const char* Name, TWinControl* Parent = nullptr) {
    auto* C = new T(F.get());
    C->SetName(Name);
    if constexpr (std::is_base_of_v<TControl, T>) C->SetParent(Parent ? Parent : F.get());
    return C;
  }

  struct TScripts : BindingTest {
    using BindingTest::Eval;
    using BindingTest::Run;
    using BindingTest::RunProgram;
  };
  static std::string Run(const std::string& Text) { return TScripts::Run(Text); }
  static std::string RunProgram(const std::string& Program) { return TScripts::RunProgram(Program); }
  static std::string Eval(const std::string& Expression) { return TScripts::Eval(Expression); }

  /// Run for a script with declarations or statements ("var ..." or "begin ..."), else Eval.
  static std::string Answer(const std::string& Script) {
    return Script.starts_with("var ") || Script.starts_with("begin ") ? Run(Script) : Eval(Script);
  }

  static inline TForm* Form = nullptr;
  std::unique_ptr<TForm> F;
};

/// A script and what it answers.
struct TScriptCase {
  const char* Script;
  const char* Result;
};

}  // namespace qw::test
