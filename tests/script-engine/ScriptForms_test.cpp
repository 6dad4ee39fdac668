#include "script-engine/scripter/ScriptForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ClassRegistry.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/Events.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

// The order of the event lines fixes the numbers the tests expect: FormCloseQuery 1, Button1Click
// 2, Edit1Change 3. Button1Click stands there twice to show that a repeated name takes no second
// number.
const char* const cScriptForm = R"(object Form1: TForm1
  Left = 10
  Caption = 'Script form'
  OnCloseQuery = FormCloseQuery
  object Button1: TButton
    Caption = 'Go'
    OnClick = Button1Click
  end
  object Button2: TButton
    OnClick = Button1Click
  end
  object Edit1: TEdit
    OnChange = Edit1Change
  end
end
)";

std::unique_ptr<TMemoryStream> TextStream(std::string_view Text) {
  auto S = std::make_unique<TMemoryStream>();
  S->WriteBuffer(Text.data(), Integer(Text.size()));
  // Writing leaves the position at the end, where a reader would find nothing.
  S->SetPosition(0);
  return S;
}

/// The form in binary form, behind a resource header when asked.
std::unique_ptr<TMemoryStream> BinaryStream(std::string_view Text, bool Resource) {
  auto In = TextStream(Text);
  auto Out = std::make_unique<TMemoryStream>();
  if (Resource) ObjectTextToResource(In.get(), Out.get());
  else ObjectTextToBinary(In.get(), Out.get());
  Out->SetPosition(0);
  return Out;
}

// Plays the script: it logs each call as name/argument count, then lets Body look at the arguments
// and change them.
struct TRecorder {
  std::vector<std::string> Calls;
  std::function<void(Variant* Args)> Body;
  // Static because the call target is a plain function with an object pointer, which is cast back
  // here.
  static void Call(void* Object, const char* Name, int ArgCount, Variant* Args, Variant&) {
    auto* Self = static_cast<TRecorder*>(Object);
    Self->Calls.push_back(std::string(Name) + "/" + std::to_string(ArgCount));
    if (Self->Body) Self->Body(Args);
  }
  // The target points at this recorder, so the recorder has to outlive every form linked to it.
  TScriptCallTarget Target() { return {&TRecorder::Call, this}; }
};

class FormLoading : public test::FormTest {
protected:
  void SetUp() override { Initialize_dcscript(); }
  void TearDown() override {
    // The handler is global and may refer to locals of the test that set it, so it must not stay
    // for the next test, even when a check ended this one early.
    SetReaderErrorHandler(nullptr);
    Finalize_dcEvents();
    Finalize_dcscript();
    test::FormTest::TearDown();
  }
  TCompFiler Filer;
};

TEST_F(FormLoading, TextBinaryAndResourceFormsGiveTheSameHandlerIdentifiers) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TMemoryStream> Stream;
  };
  TCase Cases[] = {{"text", TextStream(cScriptForm)},
                   {"text with a byte-order mark", TextStream(std::string("\xEF\xBB\xBF") + cScriptForm)},
                   {"binary", BinaryStream(cScriptForm, false)},
                   {"resource", BinaryStream(cScriptForm, true)}};
  for (TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ReadRootClassName(*C.Stream), "TForm1");
    // Reading the class name puts the position back, so the same stream can be loaded next.
    EXPECT_EQ(C.Stream->Position(), 0);
    auto* Form = static_cast<TCustomForm*>(Filer.CreateAndLoad(*C.Stream, TForm::StaticClass(), false));
    EXPECT_EQ(Form->Name(), "Form1");
    // The stream's class name is kept although the object created is a plain TForm.
    EXPECT_EQ(Filer.RootClassName, "TForm1");
    EXPECT_EQ(Filer.GetMethodName(1), "FormCloseQuery");
    EXPECT_EQ(Filer.GetMethodName(2), "Button1Click");
    EXPECT_EQ(Filer.GetMethodName(3), "Edit1Change");
    // One past the last name gives an empty string. As the same filer loads all four streams, this
    // also shows that the numbering starts afresh with each load.
    EXPECT_EQ(Filer.GetMethodName(4), "");
    auto* B1 = static_cast<TButton*>(Form->FindComponent("Button1"));
    auto* B2 = static_cast<TButton*>(Form->FindComponent("Button2"));
    // Before linking, the property holds the handler made for number 2, so two buttons with the
    // same name compare equal.
    EXPECT_EQ(B1->OnClick, Filer.MethodNames().Handler(2));
    EXPECT_EQ(B2->OnClick, B1->OnClick);
    Free(Form);
  }
}

TEST_F(FormLoading, ProbesTellTextFromBinaryAndFormsFromDataModules) {
  struct TProbe {
    std::string Bytes;
    bool Text;
  };
  // The keyword has to be complete and stand at the very start, in any letter case; a leading
  // space already rules it out, while a byte-order mark is skipped.
  for (const TProbe& P :
       {TProbe{"OBJECT Form1: TForm1", true}, TProbe{"Inherited Form1: TForm1", true},
        TProbe{" object Form1: TForm1", false}, TProbe{"", false}, TProbe{"ob", false}, TProbe{"objec", false},
        TProbe{"TPF0\xF0", false}, TProbe{"\xEF\xBB\xBFobject F: TF", true}}) {
    SCOPED_TRACE(P.Bytes);
    auto S = TextStream(P.Bytes);
    EXPECT_EQ(IsTextFormStream(*S), P.Text);
    EXPECT_EQ(S->Position(), 0);
  }
  struct TModule {
    const char* Props;
    bool DataModule;
  };
  // A stream counts as a data module when it has nothing but properties a data module could have,
  // so no properties at all will do and a Caption will not. The kind of value matters as well: an
  // offset given as text or an event given as a quoted string fails.
  for (const TModule& M :
       {TModule{"Left = 1\nTop = 2\nWidth = 300\nHeight = 200\nOldCreateOrder = False\nOnCreate = A\nOnDestroy = B\n",
                true},
        // The designer writes where it showed the module and how large.
        TModule{"Height = 200\nHorizontalOffset = 8\nVerticalOffset = 16\nWidth = 400\n", true},
        TModule{"HorizontalOffset = 'x'\n", false},
        TModule{"Left = 1\nCaption = 'x'\nOnCreate = A\n", false}, TModule{"", true},
        TModule{"OnCreate = 'NotAnIdent'\n", false}}) {
    SCOPED_TRACE(M.Props);
    auto S = TextStream(std::string("object M: TM\n") + M.Props + "end\n");
    EXPECT_EQ(IsEmptyFormStream(*S), M.DataModule);
    EXPECT_EQ(S->Position(), 0);
  }
}

TEST_F(FormLoading, AFormFileShorterThanAHeaderIsAnErrorWithAMessage) {
  // Taken before the loads, so that a form left behind by a failed one shows up in the count.
  Integer Forms = Screen->CustomFormCount();
  for (std::string Bytes : {std::string(), std::string("TPF"), std::string("obj"), std::string("object"),
                            std::string("\xFF\x0A", 2), std::string("TPF0\xF0\x05TForm")}) {
    SCOPED_TRACE(Bytes.size());
    auto S = TextStream(Bytes);
    try {
      Filer.CreateAndLoad(*S, TForm::StaticClass(), false);
      // Does not leave the loop, so the remaining streams are still tried.
      ADD_FAILURE() << "loaded";
    } catch (const Exception& E) {
      EXPECT_FALSE(E.Message.empty());
    }
    EXPECT_EQ(Screen->CustomFormCount(), Forms);  // the half-built form is freed
  }
}

TEST_F(FormLoading, RenamingAndLentNamesBelongToOneLoad) {
  const char* Panelled =
      "object Form2: TForm2\n  Caption = 'p'\n  object P: TScriptPanel\n    OnClick = PClick\n  end\nend\n";
  TCompFiler Other;
  // Maps the stream's class name to TPanel for this filer only: the global registry does not learn
  // it, and a second filer fails on the same text.
  Filer.RenameStreamClass("TScriptPanel", TPanel::StaticClass());
  auto S = TextStream(Panelled);
  TComponent* Form = Filer.CreateAndLoad(*S, TForm::StaticClass(), false);
  EXPECT_TRUE(Form->FindComponent("P")->Is<TPanel>());
  EXPECT_STREQ(TPanel::StaticClass()->ClassName(), "TPanel");
  EXPECT_EQ(GetClass("TScriptPanel"), nullptr);
  // A new stream, since the first has been read to its end.
  auto S2 = TextStream(Panelled);
  EXPECT_THROW(Other.CreateAndLoad(*S2, TForm::StaticClass(), false), EClassNotFound);

  // Lends the handler names to this one form; the method table of TForm itself stays as it was, so
  // other forms are not affected.
  Filer.InstallMethodTable(Form, false);
  EXPECT_EQ(FindLentMethodNames(Form), &Filer.MethodNames());
  EXPECT_EQ(TForm::StaticClass()->Table().FindMethod("PClick"), nullptr);
  // Only the name used in the designer changes; the class of the object still calls itself TForm.
  Filer.RenameClass(Form);
  EXPECT_EQ(Filer.DesignClassName(), "TForm2");
  EXPECT_STREQ(Form->ClassName(), "TForm");
  // Takes the lent names back before the form is freed.
  Filer.EndDesign(Form);
  EXPECT_EQ(FindLentMethodNames(Form), nullptr);
  Free(Form);
}

TEST_F(FormLoading, ReaderErrorsGoToTheHandlerWhichMayIgnoreThemAll) {
  // The valid Caption comes after the two unknown properties, to show that reading goes on behind
  // them.
  const char* Bad = "object Form3: TForm3\n  Bogus = 1\n  Other = 2\n  Caption = 'kept'\nend\n";
  std::vector<AnsiString> Seen;
  SetReaderErrorHandler([&](const AnsiString& Message, bool& Handled, bool& IgnoreAll) {
    Seen.push_back(Message);
    // Handled lets the load go on, and IgnoreAll keeps later errors from being reported: "Other"
    // is skipped silently, so one message is seen, not two.
    Handled = IgnoreAll = true;
  });
  auto S = TextStream(Bad);
  auto* Form = static_cast<TCustomForm*>(Filer.CreateAndLoad(*S, TForm::StaticClass(), false));
  EXPECT_EQ(Seen.size(), 1u);
  EXPECT_TRUE(Filer.HadErrors);
  EXPECT_EQ(Form->Caption(), "kept");
  Free(Form);

  SetReaderErrorHandler(nullptr);
  // Without a handler the first unknown property ends the load with an exception.
  auto S2 = TextStream(Bad);
  EXPECT_THROW(Filer.CreateAndLoad(*S2, TForm::StaticClass(), false), Exception);
}

TEST_F(FormLoading, TheOwningFormOrDataModuleIsFoundThroughParentsThenOwners) {
  auto* Form = Construct<TForm>(nullptr, 0);
  auto* Panel = new TPanel(nullptr);  // owned by nobody, shown on the form
  Panel->SetParent(Form);
  // The opposite of Panel: owned by the form but without a parent, so only the owner leads to it.
  auto* Edit = new TEdit(Form);
  auto* Module = Construct<TDataModule>(nullptr, 0);
  auto* InModule = new TComponent(Module);
  struct TCase {
    TComponent* Component;
    TCustomForm* Form;
    TComponent* FormOrModule;
  } Cases[] = {{Panel, Form, Form},
               {Edit, Form, Form},
               {InModule, nullptr, Module},
               {Module, nullptr, Module},
               {nullptr, nullptr, nullptr}};
  // A component in a data module has no form but does have a module, a module is its own answer,
  // and null gives null.
  for (const TCase& C : Cases) {
    EXPECT_EQ(GetOwnerForm(C.Component), C.Form);
    EXPECT_EQ(GetOwnerFormOrDataModule(C.Component), C.FormOrModule);
  }
  // Has no owner that would free it, so it is freed by hand.
  Free(Panel);
  Free(Module);
  Free(Form);
}

TEST_F(FormLoading, LinkedHandlersCallTheScriptRoutinesTheStreamNames) {
  // Linking needs an adapter for each event type, listing its arguments: the sender alone, or the
  // sender and the bool.
  RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
  RegisterEventAdapter<TCloseQueryEvent>({TE<TObject*>(), TE<bool>()});
  auto S = TextStream(cScriptForm);
  auto* Form = static_cast<TCustomForm*>(Filer.CreateAndLoad(*S, TForm::StaticClass(), false));
  auto* Button = static_cast<TButton*>(Form->FindComponent("Button1"));
  TRecorder Script;
  Button->Click();  // not linked yet: nothing runs
  // With nobody answering the event, the form may close.
  EXPECT_TRUE(Form->CloseQuery());

  TLinkFailures Failures;
  LinkModuleEventsWithFiler(Form, Script.Target(), true, &Filer, &Failures);
  // Names that could not be linked would be listed here.
  EXPECT_TRUE(Failures.empty());
  EXPECT_EQ(FindLentMethodNames(Form), nullptr);
  Script.Body = [](Variant* Args) {
    // Arguments arrive last first, so for FormCloseQuery Args[0] is the bool by reference and
    // Args[1] the sender. Button1Click has only its sender there, not by reference, and is left
    // alone.
    if (VarIsByRef(Args[0])) DerefVariant(Args[0]) = false;
  };
  Button->Click();
  EXPECT_FALSE(Form->CloseQuery());
  EXPECT_EQ(Script.Calls, (std::vector<std::string>{"Button1Click/1", "FormCloseQuery/2"}));
  // Freed while Script still exists; the form takes its event stubs with it, which brings the
  // count to 0.
  Free(Form);
  EXPECT_EQ(EventStubCount(), 0u);
}

}  // namespace
}  // namespace qw
