// What the editor's tests share: a highlighter with one of the shipped schemes, and a shown form
// with an editor filling it.
#pragma once

#include <memory>
#include <string>

#include "components/editor/EasyEdit.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "support/FormTestKit.h"

namespace qw::test {

/// A highlighter reading the shipped scheme of a language ("QuillPascal").
inline std::unique_ptr<TEasySyntaxParser> ShippedParser(const std::string& Language) {
  auto Parser = std::make_unique<TEasySyntaxParser>(nullptr);
  Parser->Scheme()->LoadFromFile(std::string(QW_LANGUAGES_DIR) + "/" + Language + ".syn");
  return Parser;
}

/// A form at the given screen rectangle with an editor filling its client area; the editor's
/// lines end in "\n". The form is created by MakeEditor and shown when the test asks.
class EditorFormTest : public FormTest {
protected:
  void MakeEditor(Integer Left, Integer Top, Integer Width, Integer Height) {
    Form.reset(new TForm(Application, 0));
    Form->SetBounds(Left, Top, Width, Height);
    Edit = new TEasyEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetAlign(alClient);
    S = Edit->EditSource();
    S->LineBreak = "\n";
  }
  void TearDown() override {
    Form.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> Form;
  TEasyEdit* Edit = nullptr;
  TEasyEditSource* S = nullptr;
};

}  // namespace qw::test
