// A script unit's form file from someone else, read into a form: a panel (a windowed container,
// which frees its children with itself) failing after its children were read never frees one of
// them twice, whether the read ends at the first error or an error handler goes on.
#include <gtest/gtest.h>

#include "base/ClassRegistry.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/ScriptForms.h"
#include "script-engine/scripter/Events.h"
#include "support/FormTestKit.h"
#include "support/ComponentText.h"
#include "support/Mutate.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

// Panel2 is nested in Panel1 and has children of its own, so an error inside it strikes while two
// containers are half read. Edit2 lies outside both panels.
const char* const cPanelForm = R"(object Form1: TForm1
  Caption = 'Script form'
  object Panel1: TPanel
    Caption = 'outer'
    object Button1: TButton
      Caption = 'Go'
      OnClick = Button1Click
    end
    object Panel2: TPanel
      object Edit1: TEdit
        Text = 'in'
      end
      object Button2: TButton
      end
    end
    object Button3: TButton
    end
  end
  object Edit2: TEdit
  end
end
)";

class ScriptFormLoading : public test::FormTest {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterClasses({TPanel::StaticClass(), TButton::StaticClass(), TEdit::StaticClass()});
  }
  void TearDown() override {
    // The handler is global, so one left behind by a test would decide how reads in later tests
    // react to errors.
    SetReaderErrorHandler(nullptr);
    Finalize_dcEvents();
    Finalize_dcscript();
    test::FormTest::TearDown();
  }
};

TEST_F(ScriptFormLoading, APanelFailingAfterItsChildrenLeavesTheFormAsItWas) {
  for (const char* Failing : {"      object Bad: TNoSuchClass\n      end\n",
                              "      object Bad: TButton\n        NoSuchProperty = 1\n      end\n"}) {
    SCOPED_TRACE(Failing);
    std::string Text = cPanelForm;
    // The bad object goes in just before Button2, so Button1 and Edit1 have been read and both
    // panels are still open when it fails.
    Text.insert(Text.find("      object Button2"), Failing);
    TStringStream In(FormTextToBinary(Text));
    TCompFiler Filer;
    TForm Form(nullptr, 0);
    AnsiString RootName;
    EXPECT_THROW(Filer.LoadFromStream(In, &Form, RootName), Exception);
    // The caller owns the form and it survives the failure, but nothing that was read into it may
    // remain.
    EXPECT_EQ(Form.ComponentCount(), 0);
    // The failed read moved the stream. Going back to the start gives CreateAndLoad the same
    // bytes, this time with a form it creates itself.
    In.SetPosition(0);
    EXPECT_THROW(Filer.CreateAndLoad(In, TForm::StaticClass(), false), Exception);
  }
}

TEST_F(ScriptFormLoading, DamagedFormFilesReadIntoAForm) {
  // The last token needs its explicit length: built from the literal alone, the string would end
  // at the first zero.
  const std::vector<std::string> Tokens = {"\x0BTNoSuchThing", "\x06TPanel", "\x07TButton", "\x05NoSuch",
                                           std::string("\x00\x00", 2)};
  for (bool GoOn : {false, true}) {
    SCOPED_TRACE(GoOn ? "the error handler goes on" : "the first error ends the read");
    SetReaderErrorHandler([GoOn](const AnsiString&, bool& Handled, bool& IgnoreAll) {
      Handled = GoOn;
      IgnoreAll = false;
    });
    const test::TMutator Mutator(FormTextToBinary(cPanelForm), GoOn ? 41 : 42, Tokens);
    // There is no expectation inside: the check is that reading ends and that the form can then be
    // destroyed. Each input gets a new form, whose destructor frees whatever the read left in it,
    // so a component already freed would be hit there.
    test::FuzzReader(Mutator, 1500, [](const std::string& Input) {
      TStringStream In(Input);
      TCompFiler Filer;
      TForm Form(nullptr, 0);
      AnsiString RootName;
      Filer.LoadFromStream(In, &Form, RootName);
    });
  }
}

}  // namespace
}  // namespace qw
