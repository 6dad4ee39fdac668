/*
 * A two-unit script program with a form is run, and its live window is driven from C++ by a click,
 * close queries and a final close. The fixture registers the script runtime and writes the sources
 * to a temporary folder first, because RunProgram is given only the path of Unit1; the form text
 * and Unit2 are found from there. Events travel from the window into script handlers, and their
 * results come back through component properties or a by-reference argument.
 */
#include "script-engine/dcScripter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "script-engine/Startup.h"
#include "script-engine/dcDelphiRunner.h"
#include "script-engine/dcRunVerbs.h"
#include "script-engine/dchook.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

const char* const cUnit1Form = R"(object Form1: TForm1
  Left = 20
  Top = 20
  Width = 260
  Height = 200
  Caption = 'Script form'
  OnCloseQuery = FormCloseQuery
  object Button1: TButton
    Left = 10
    Top = 10
    Width = 80
    Height = 25
    Caption = 'Greet'
    OnClick = Button1Click
  end
  object Edit1: TEdit
    Left = 100
    Top = 12
    Width = 140
    Height = 21
    Text = 'start'
  end
  object ListBox1: TListBox
    Left = 10
    Top = 45
    Width = 230
    Height = 100
  end
end
)";

// Greeting lives in Unit2, so a click succeeds only if the uses clause is resolved and calls cross
// units.
const char* const cUnit1 =
    "uses Unit2;\n"
    "var Clicks;\n"
    "procedure TForm1.Button1Click(Sender);\n"
    "begin\n"
    "  Clicks := Clicks + 1;\n"
    "  Edit1.Text := Greeting('world');\n"
    "end;\n"
    "procedure TForm1.FormCloseQuery(Sender; var CanClose);\n"
    "begin\n"
    "  CanClose := Edit1.Text = 'done';\n"
    "end;\n"
    "begin\n"
    "  Clicks := 0;\n"
    "end.\n";

const char* const cUnit2 =
    "function Greeting(Name): string;\n"
    "begin\n"
    "  Result := 'hello ' + Name;\n"
    "end;\n"
    "begin\n"
    "end.\n";

void WriteFile(const std::string& Path, std::string_view Text) { std::ofstream(Path, std::ios::binary) << Text; }

class Scripter : public test::FormTest {
protected:
  void SetUp() override {
    Initialize_dcscript();
    RegisterDelphiRunner();
    Initialize_dcScripter();
    // An adapter lists the argument types of an event, so a script procedure can stand behind it;
    // the bool is CanClose.
    RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
    RegisterEventAdapter<TCloseQueryEvent>({TE<TObject*>(), TE<bool>()});
    WriteFile(Dir.Path("Unit1.pas"), cUnit1);
    WriteFile(Dir.Path("Unit1.dfm"), cUnit1Form);
    WriteFile(Dir.Path("Unit2.pas"), cUnit2);
  }
  void TearDown() override {
    FinalizeLiveScripters();
    Finalize_dcEvents();
    Finalize_dcscript();
    test::FormTest::TearDown();
  }
  test::TTempFolder Dir;
};

TEST_F(Scripter, AScriptFormRunsItsHandlersAndCallsItsUnits) {
  TScripterBase* Run = RunProgram({{"Unit1", Dir.Path("Unit1.pas"), ""}});
  ASSERT_NE(Run, nullptr);
  auto* S = static_cast<TDCScripter*>(Run);
  auto* Form = dynamic_cast<TCustomForm*>(S->GetModuleOwner());
  ASSERT_NE(Form, nullptr);
  EXPECT_STREQ(Form->ClassType()->ClassName(), "TForm1");
  EXPECT_TRUE(Form->ClassType()->InheritsFrom(TScriptUnitForm::StaticClass()));
  EXPECT_TRUE(Form->Visible());
  ASSERT_EQ(S->UsedUnits().size(), 1u);
  EXPECT_EQ(S->UsedUnits()[0]->UnitItemName(), "Unit2");

  auto* Button = static_cast<TButton*>(Form->FindComponent("Button1"));
  auto* Edit = static_cast<TEdit*>(Form->FindComponent("Edit1"));
  ASSERT_TRUE(Button && Edit);
  // The window must be on screen before the click is aimed at the button's centre; the second Pump
  // delivers it.
  Pump();
  InjectClick(mbLeft, Centre(Button));
  Pump();
  EXPECT_EQ(Edit->Text(), "hello world");

  // The script answers CanClose through the by-reference argument.
  EXPECT_FALSE(Form->CloseQuery());
  Edit->SetText("done");
  EXPECT_TRUE(Form->CloseQuery());

  std::string Png = std::string(QW_DOCS_IMAGES) + "/script-form.png";
  Edit->SetText("hello world");
  ASSERT_TRUE(SaveWindowToPNG(Form->Handle(), Png));

  // Closing the form frees it, and the run ends with it.
  Edit->SetText("done");
  // FormCloseQuery accepts only the text 'done'. After the Pump the form and its controls are
  // gone, and S serves only as an address to look up.
  Form->Close();
  Pump();
  EXPECT_FALSE(IsLiveScripter(S));
}

}  // namespace
}  // namespace qw
