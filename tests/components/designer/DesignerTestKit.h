// A designed form on the screen with a recording code link, for the designer's suites.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "base/Streams.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "support/FormTestKit.h"
#include "ui/Forms.h"

namespace qw::test {

/// Records what the designer asks of the unit; holds a set of methods with their states.
class TRecordingCodeLink : public TDesignCodeLink {
public:
  std::vector<std::string> Calls;
  /// Method name -> 0 empty body, 2 body with code.
  std::vector<std::pair<std::string, Integer>> Methods;

  Integer* Find(const AnsiString& Name) {
    for (auto& M : Methods)
      if (SameText(M.first, Name)) return &M.second;
    return nullptr;
  }
  void CreateMethod(const AnsiString& Name, const TMethodTypeInfo*) override {
    Calls.push_back("create " + Name);
    Methods.push_back({Name, 0});
  }
  void ShowMethod(const AnsiString& Name) override { Calls.push_back("show " + Name); }
  void RenameMethod(const AnsiString& Old, const AnsiString& New) override {
    Calls.push_back("rename method " + Old + " " + New);
    for (auto& M : Methods)
      if (SameText(M.first, Old)) M.first = New;
  }
  void DeleteMethod(const AnsiString& Name) override {
    Calls.push_back("delete method " + Name);
    std::erase_if(Methods, [&](auto& M) { return SameText(M.first, Name); });
  }
  bool MethodExists(const AnsiString& Name) override { return Find(Name) != nullptr; }
  void GetMethods(const TMethodTypeInfo*, TStrings* List) override {
    for (auto& M : Methods) List->Add(M.first);
  }
  Integer GetMethodState(const AnsiString& Name) override {
    Integer* S = Find(Name);
    return S ? *S : 1;
  }
  void ComponentInserted(TComponent*, const AnsiString& Name) override { Calls.push_back("field " + Name); }
  void ComponentDeleted(TComponent* C) override { Calls.push_back("drop field " + C->Name()); }
  void ComponentRenamed(TComponent* C, const AnsiString& New) override {
    Calls.push_back("rename " + C->Name() + " " + New);
  }
  bool IsValidIdentifier(const AnsiString& Name) override { return IsValidIdent(Name); }
};

/// A form of 480 by 360 on the screen, designed, with a recording code link.
class DesignedFormTest : public FormTest {
protected:
  void SetUp() override {
    Form = new TForm(nullptr, 0);
    Form->SetName("Form1");
    Form->SetBounds(40, 40, 480, 360);
    // Shown before designing starts: a designing form does not show itself.
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form, Form);
    Designer->SetCodeLink(&Code);
    Pump();
  }
  void TearDown() override {
    Designer.reset();
    Free(Form);
    FormTest::TearDown();
  }
  TDesignDocument& Doc() { return *Designer->Document(); }
  /// The root's form text.
  std::string Text() {
    TMemoryStream S;
    Designer->SaveToStream(S);
    return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size()));
  }

  TForm* Form = nullptr;
  std::unique_ptr<TDCFormDesigner> Designer;
  TRecordingCodeLink Code;
};

}  // namespace qw::test
