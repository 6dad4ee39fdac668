/*
 * Runs pascal and JavaScript sources through TDCScripter and checks what comes out: forms, linked
 * events, used units, errors and object lifetimes. The fixture registers runners and event
 * adapters and writes a form file and three units to a temporary folder; a test then gives a
 * scripter a file or a text, runs it and inspects the module, the units or the Variant result. A
 * runner with a fixed error and a scripter with static counters stand in where real ones would be
 * hard to observe. Registration has to come before the first scripter, and live scripters have to
 * end before the registrations are undone.
 */
#include "script-engine/scripter/Scripter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include <fstream>
#include <map>
#include <string>

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "script-engine/Startup.h"
#include "script-engine/hosting/ActiveScript.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/scripter/RunVerbs.h"
#include "script-engine/core/Hub.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw {

// The code designers, which read the scripts' uses clauses, belong to the module layer above the
// engine; the suite registers them through the module's start-up entry (it links the module's
// library and includes none of its headers).
void Initialize_CodeDesigners();

namespace {

// The two event values, FormCloseQuery and Button1Click, are the names of methods in cUnit1, and
// the tests find Button1 and Edit1 by name, so a rename here must be made in the script and the
// tests too.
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

// Greeting comes from Unit2, so a click proves a call across units. The main body sets Clicks to
// 0, which lets a test count clicks from a known start. The form agrees to close only while Edit1
// holds 'done', so a test that closes it must set that text first.
const char* const cUnit1 =
    "uses Unit2, Unit3;\n"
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

// Using Unit2 here as well as in Unit1 makes it a shared unit, which is what the tests of
// reference counts and of the number of scripters rely on.
const char* const cUnit3 =
    "uses Unit2;\n"
    "function Loud(Name): string;\n"
    "begin\n"
    "  Result := Greeting(Name) + '!';\n"
    "end;\n"
    "begin\n"
    "end.\n";

/// A runner whose compilation reports one error at line 4, column 9 (0-based) and keeps what
/// the scripter answered.
class TErrorRunner : public TScriptRunner {
  QW_CLASS(TErrorRunner, TScriptRunner)
public:
  using TScriptRunner::TScriptRunner;
  // Static because the scripter makes the runner itself and the test never holds it. The values
  // outlive the runner, so they must be cleared before each case.
  static inline std::vector<bool> Answers;
  bool CompileScript(const AnsiString&, const AnsiString&) override {
    EXCEPINFO E;
    E.Source = u"Src";
    E.Description = u"Boom";
    bool Handled = false;
    HandleError(this, E, 9, 4, Handled);
    Answers.push_back(Handled);
    return true;
  }
  void GetGlobalNames(TStrings*) override {}
};

/// Hears the script-error broadcasts: their LParams in order.
class TErrorWatcher : public TMessageAnswer {
  QW_CLASS(TErrorWatcher, TMessageAnswer)
public:
  void Error(TMessage& M) { Seen.push_back(Integer(M.LParam)); }
  std::vector<Integer> Seen;
};

/// Counts the scripters made and freed (units are made of the using scripter's class).
class TCountingScripter : public TDCScripter {
  QW_CLASS(TCountingScripter, TDCScripter)
public:
  using TCreateArg = TComponent*;
  explicit TCountingScripter(TComponent* AOwner) : TDCScripter(AOwner) { ++Made; }
  ~TCountingScripter() override { ++Freed; }
  // Shared by all instances, so a test has to set both to 0 before it makes the scripters it wants
  // to count.
  static inline Integer Made = 0, Freed = 0;
};

/// A global variable of the scripter's script.
Variant ScriptGlobal(TDCScripter& S, const char* Name) {
  // Stays an empty Variant when there is no runner, the runner gives no dispatch, or the name is
  // unknown to the script.
  Variant Result;
  ComPtr<IDispatch> D = S.Runner() ? S.Runner()->GetScriptDispatch() : nullptr;
  if (!D) return Result;
  WideString W = Utf8ToWide(Name);
  DISPID ID = -1;
  // The name is first turned into a dispatch ID, since Invoke reads a property by ID and not by
  // name.
  if (FAILED(D->GetIDsOfNames(GUID_NULL, &W, 1, 0, &ID))) return Result;
  DISPPARAMS P{};
  EXCEPINFO E;
  D->Invoke(ID, GUID_NULL, 0, DISPATCH_PROPERTYGET, P, &Result, &E, nullptr);
  return Result;
}

// Binary mode keeps the line ends exactly as written. The stream is a temporary, so the file is
// flushed and closed when the statement ends and can be read straight away.
void WriteFile(const std::string& Path, std::string_view Text) { std::ofstream(Path, std::ios::binary) << Text; }

}  // namespace

QW_CLASS_IMPL(TErrorRunner, "dcScripter_test")
QW_PUBLISHED(TErrorWatcher, "dcScripter_test", Message(DCM_ScriptError, &TErrorWatcher::Error))
QW_CLASS_IMPL(TCountingScripter, "dcScripter_test")

namespace {
/// A code designer registered for its own extension; never made.
class TTestDesigner : public TCodeDesigner {
  QW_CLASS(TTestDesigner, TCodeDesigner)
public:
  using TCodeDesigner::TCodeDesigner;
};
}  // namespace
QW_CLASS_IMPL(TTestDesigner, "dcScripter_test")

namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own folder and may
// overwrite or add files without disturbing the next.
class Scripter : public test::FormTest {
protected:
  void SetUp() override {
    Finalize_dchook();  // the runners other suites registered
    Initialize_CodeDesigners();
    Initialize_dcscript();
    RegisterDelphiRunner();
    Initialize_dcAxScript();
    Initialize_dcScripter();
    RegisterScriptRunner(TErrorRunner::StaticClass(), "err", "ErrorScript");
    // These two adapters cover the events in cUnit1Form: OnClick passes only the sender, while
    // OnCloseQuery also passes a bool through which the script gives its answer.
    RegisterEventAdapter<TNotifyEvent>({TE<TObject*>()});
    RegisterEventAdapter<TCloseQueryEvent>({TE<TObject*>(), TE<bool>()});
    WriteFile(Dir.Path("Unit1.pas"), cUnit1);
    // The form file shares its base name with Unit1.pas; the tests name only the .pas file and
    // still expect the form.
    WriteFile(Dir.Path("Unit1.dfm"), cUnit1Form);
    WriteFile(Dir.Path("Unit2.pas"), cUnit2);
    WriteFile(Dir.Path("Unit3.pas"), cUnit3);
  }
  void TearDown() override {
    // Must come first: a test may leave scripters alive, and they have to end while the events,
    // scripts and runners they were made with are still registered.
    FinalizeLiveScripters();
    Finalize_dcEvents();
    Finalize_dcscript();
    Finalize_dchook();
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
  // Unit2 is used by the form's unit and by Unit3: one scripter serves both.
  ASSERT_EQ(S->UsedUnits().size(), 2u);
  TDCScripter* Unit2 = S->UsedUnits()[0];
  EXPECT_EQ(Unit2->UnitItemName(), "Unit2");
  EXPECT_EQ(S->UsedUnits()[1]->UnitItemName(), "Unit3");
  ASSERT_EQ(S->UsedUnits()[1]->UsedUnits().size(), 1u);
  EXPECT_EQ(S->UsedUnits()[1]->UsedUnits()[0], Unit2);
  // One reference is held for Unit1 and one for Unit3.
  EXPECT_EQ(Unit2->RefCount(), 2);

  auto* Button = static_cast<TButton*>(Form->FindComponent("Button1"));
  auto* Edit = static_cast<TEdit*>(Form->FindComponent("Edit1"));
  ASSERT_TRUE(Button && Edit);
  // Lets pending window messages run before the click is injected at a screen position; the second
  // Pump then delivers the click to the button.
  Pump();
  InjectClick(mbLeft, Centre(Button));
  Pump();
  EXPECT_EQ(Edit->Text(), "hello world");

  // The script answers CanClose through the by-reference argument.
  EXPECT_FALSE(Form->CloseQuery());
  Edit->SetText("done");
  EXPECT_TRUE(Form->CloseQuery());

  // The picture goes to the documentation's image folder, so running this test rewrites
  // script-form.png there. The text is put back to the greeting first so that the picture shows
  // the result of the click.
  std::string Png = std::string(QW_DOCS_IMAGES) + "/script-form.png";
  Edit->SetText("hello world");
  ASSERT_TRUE(SaveWindowToPNG(Form->Handle(), Png));

  // Closing the form frees it, and the run ends with it.
  Edit->SetText("done");
  Form->Close();
  Pump();
  // S has been freed by now, so only its address may be used; reading a member through it would
  // touch freed memory.
  EXPECT_FALSE(IsLiveScripter(S));
}


// A language, when set, wins over the extension: VBScriptEncode with a.js gives the VBScript
// runner. Without one, the last extension decides regardless of case, so a.JS finds JavaScript and
// a.b.xyz is reported as xyz.
TEST_F(Scripter, TheRunnerIsChosenByLanguageElseByExtension) {
  struct TCase {
    const char* Language;
    const char* File;
    // Null marks a case that must fail, and Error then holds the exact message expected.
    TClass Runner;
    const char* Error;
  } Cases[] = {
      {"VBScriptEncode", "a.js", TVbScriptEncodeRunner::StaticClass(), nullptr},
      {"", "a.JS", TJavaScriptRunner::StaticClass(), nullptr},
      {"", "a.scrpas", TDelphiRunner::StaticClass(), nullptr},
      {"", "a.b.xyz", nullptr, "No Script Runner registered for xyz file type"},
      {"Klingon", "a.pas", nullptr, "No Script Runner registered for Klingon language"},
      {"", "", nullptr, "Scripting Language is not specified"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Language) + "/" + C.File);
    TDCScripter S(nullptr);
    S.SetLanguage(C.Language);
    S.SetScriptFile(C.File);
    if (C.Runner) {
      EXPECT_EQ(S.GetRunnerClass(), C.Runner);
      continue;
    }
    try {
      S.GetRunnerClass();
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message, C.Error);
    }
  }
}

// The five ways an error can be settled. A handler that sets Handled prevents any broadcast.
// Otherwise a broadcast with 0 goes out, and a second one with 1 follows only where the script
// continues: in a silent run, or when the question is answered with OK.
TEST_F(Scripter, AnErrorGoesToTheHandlerTheBroadcastTheExceptionOrTheQuestion) {
  enum TWay { Handler, Silent, Raise, AskOk, AskCancel };
  struct TCase {
    TWay Way;
    bool Continued;
    std::vector<Integer> Broadcasts;
  } Cases[] = {
      {Handler, true, {}}, {Silent, true, {0, 1}}, {Raise, false, {0}}, {AskOk, true, {0, 1}}, {AskCancel, false, {0}},
  };
  const AnsiString Text = "Src\r\nBoom\r\n at Line:5, Char:10. ";
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Way));
    TErrorRunner::Answers.clear();
    TErrorWatcher Watcher;
    TDialogScript Dialogs;
    TDCScripter S(nullptr);
    S.SetLanguage("ErrorScript");
    // The content does not matter, because TErrorRunner ignores the text it is given and reports
    // its fixed error.
    S.Script()->SetText("anything");
    std::vector<std::pair<Integer, Integer>> HandlerSaw;
    switch (C.Way) {
      case Handler:
        S.OnError = [&](TObject* Sender, const EXCEPINFO&, Integer Char, Integer Line, bool& Handled) {
          EXPECT_EQ(Sender, &S);
          HandlerSaw.push_back({Line, Char});
          Handled = true;
        };
        break;
      case Silent: S.SilentRun = true; break;
      case Raise: S.UseExceptions = true; break;
      case AskOk: Dialogs.Answer(mrOk); break;
      case AskCancel: Dialogs.Answer(mrCancel); break;
    }
    Variant Result;
    // Here the error leaves RunScript as an exception, so the runner's recorded answer and Stopped
    // are checked only for the other ways.
    if (C.Way == Raise) {
      try {
        S.RunScript(Result);
        ADD_FAILURE() << "no exception";
      } catch (const EScriptError& E) {
        EXPECT_EQ(E.Message, Text);
      }
    } else {
      S.RunScript(Result);
      EXPECT_EQ(TErrorRunner::Answers, std::vector<bool>{C.Continued});
      // Only AskCancel reaches this line with Continued false, so it is the one case that must
      // leave the scripter stopped.
      EXPECT_EQ(S.Stopped(), !C.Continued);
    }
    EXPECT_EQ(Watcher.Seen, C.Broadcasts);
    if (C.Way == Handler) {
      EXPECT_EQ(HandlerSaw, (std::vector<std::pair<Integer, Integer>>{{5, 10}}));
    }
    if (C.Way == AskOk || C.Way == AskCancel) {
      ASSERT_EQ(Dialogs.Requests().size(), 1u);
      EXPECT_EQ(Dialogs.Requests()[0].Text, Text + "\r\n\r\nContinue execution?");
    } else {
      EXPECT_TRUE(Dialogs.Requests().empty());
    }
  }
}

TEST_F(Scripter, AJScriptRunsThroughTheScripterAndItsExplicitLinks) {
  TDCScripter S(nullptr);
  S.SetLanguage("JavaScript");
  S.Script()->SetText("function F(n) { return n * 2; }\nfunction Clicked(Sender) { Sender.Caption = 'js'; }");
  Variant Args[1] = {Variant(21)}, Result;
  // F runs with 21 and gives 21 * 2 = 42. No separate run is needed first: the call itself gets
  // the script compiled.
  S.CallScriptMethod("F", 1, Args, Result);
  EXPECT_EQ(Result.AsInteger(), 42);
  // A changed script is compiled again before the next call.
  S.Script()->SetText("function F(n) { return n + 1; }\nfunction Clicked(Sender) { Sender.Caption = 'js'; }");
  S.CallScriptMethod("F", 1, Args, Result);
  EXPECT_EQ(Result.AsInteger(), 22);

  auto* Form = Construct<TForm>(nullptr, 0);
  auto* Button = new TButton(Form);
  Button->SetParent(Form);
  S.AddEventLink(Button, "OnClick", false, "Clicked");
  // The same link again, differing only in letter case. Event and method names compare without
  // case, so the count stays at 1.
  S.AddEventLink(Button, "onclick", false, "CLICKED");
  ASSERT_EQ(S.Events()->Count(), 1);
  Button->Click();
  EXPECT_EQ(Button->Caption(), "js");
  // Renaming to an empty name removes the link, and the button's OnClick must be cleared with it,
  // or a later click would still lead to the script.
  S.RenameEventLinks("clicked", "");
  EXPECT_EQ(S.Events()->Count(), 0);
  EXPECT_FALSE(Button->OnClick.Assigned());
  Free(Form);
}

TEST_F(Scripter, HostVariablesAreAskedOnceAndReadAndWritten) {
  TDCScripter S(nullptr);
  std::map<std::string, Variant> Vars{{"Width", Variant(7)}};
  std::vector<std::string> Asked;
  S.OnGetUserVarID = [&](const AnsiString& Name, Integer& ID) {
    Asked.push_back(Name);
    // An unknown name leaves ID as it came in, which is how the host says it has no such variable;
    // GetUserVarID then answers -1.
    if (Vars.count(Name)) ID = 100;
  };
  S.OnGetUserVar = [&](const AnsiString& Name, Integer ID, Variant& V) {
    // The host gets back the ID it gave out, 100, whatever index the scripter uses for the
    // variable.
    EXPECT_EQ(ID, 100);
    V = Vars[Name];
  };
  S.OnSetUserVar = [&](const AnsiString& Name, Integer, const Variant& V) { Vars[Name] = V; };
  Integer Index = S.GetUserVarID("Width");
  EXPECT_EQ(S.GetUserVarID("Width"), Index);
  EXPECT_EQ(S.GetUserVarID("Height"), -1);
  // Width was looked up twice but asked for once, so the scripter remembers the answer, and a host
  // must not expect a second question.
  EXPECT_EQ(Asked, (std::vector<std::string>{"Width", "Height"}));
  Variant V;
  S.GetUserVar(Index, V);
  EXPECT_EQ(V.AsInteger(), 7);
  EXPECT_TRUE(S.SetUserVar(Index, Variant(9)));
  EXPECT_EQ(Vars["Width"].AsInteger(), 9);
  EXPECT_FALSE(S.SetUserVar(-1, Variant(1)));
  // V still holds 7 from the read above, so this shows that an invalid index clears the result and
  // does not leave the old value in it.
  S.GetUserVar(-1, V);
  EXPECT_TRUE(VarIsClear(V));
}

TEST_F(Scripter, AScripterWhoseModuleIsFreedLetsGoWithoutTouchingItself) {
  // Its own run: freeing the form frees the scripter and its units; without a run the
  // scripter stays and forgets the module.
  for (bool OwnRun : {true, false}) {
    SCOPED_TRACE(OwnRun);
    // The counters keep their values between the two passes, so they start again from 0 here.
    TCountingScripter::Made = TCountingScripter::Freed = 0;
    auto* S = new TCountingScripter(nullptr);
    S->SetScriptFile(Dir.Path("Unit1.pas"));
    // Being its own main scripter is what makes this a run of its own, whose life ends with its
    // form.
    if (OwnRun) S->MainScripter = S;
    Variant Result;
    S->RunScript(Result);
    // One scripter each for Unit1, Unit2 and Unit3. A fourth would mean that Unit2 was made twice,
    // once for each unit that uses it.
    ASSERT_EQ(TCountingScripter::Made, 3);
    TComponent* Form = S->GetModuleOwner();
    ASSERT_NE(dynamic_cast<TScriptUnitForm*>(Form), nullptr);
    Free(Form);
    // After a run of its own S is already freed and must not be deleted again; in the other pass
    // the test still owns it.
    if (OwnRun) {
      EXPECT_EQ(TCountingScripter::Freed, 3);
    } else {
      EXPECT_EQ(S->Module(), nullptr);
      EXPECT_EQ(S->Runner(), nullptr);
      delete S;
    }
  }
}

TEST_F(Scripter, ARunTimeFormClassMakesLinkedFormsOnlyWhileItsScripterLives) {
  auto* S = new TDCScripter(nullptr);
  S->SetScriptFile(Dir.Path("Unit1.pas"));
  Variant Result;
  S->RunScript(Result);
  TScriptModuleClass* Class = S->ModuleClass();
  ASSERT_NE(Class, nullptr);
  // Keeps the class alive after its scripter is deleted, so that it can be examined below.
  // ReleaseModuleClassRef at the end balances this call.
  AddModuleClassRef(Class);

  // A second instance reads the form file and runs the same script.
  auto* Second = static_cast<TCustomForm*>(Class->Create(nullptr));
  EXPECT_EQ(Second->ClassType(), Class);
  auto* Button = static_cast<TButton*>(Second->FindComponent("Button1"));
  ASSERT_NE(Button, nullptr);
  // Only the second form is counted here; the scripter's own module is not in this list.
  EXPECT_EQ(S->UnitModules().size(), 1u);
  Button->Click();
  // The second form's button runs the handler in the first form's script, so the one Clicks
  // variable goes from 0 to 1.
  EXPECT_EQ(ScriptGlobal(*S, "Clicks").AsInteger(), 1);
  auto* FirstEdit = static_cast<TEdit*>(S->GetModuleOwner()->FindComponent("Edit1"));
  EXPECT_EQ(FirstEdit->Text(), "hello world") << "the script's Edit1 is its module's";
  Free(Second);
  EXPECT_TRUE(S->UnitModules().empty());

  delete S;
  // The scripter clears this pointer as it goes, which lets a later Create fail with a clear
  // message and not reach a deleted object.
  EXPECT_EQ(Class->Scripter, nullptr);
  try {
    Class->Create(nullptr);
    ADD_FAILURE() << "an instance was made";
  } catch (const EScriptError& E) {
    EXPECT_EQ(E.Message, "Cannot create an instance of TForm1: the script that made the class has ended");
  }
  ReleaseModuleClassRef(Class);
}

// Numbering that went on across runs would give ScriptUnit3 and ScriptUnit4 in the second pass.
// The names A and B from the uses clause are not taken as unit names.
TEST_F(Scripter, UnitsWithoutAFileAreNumberedWithinTheirRun) {
  // The same run made twice gives its units the same names.
  for (int Run = 0; Run < 2; ++Run) {
    TDCScripter S(nullptr);
    S.MainScripter = &S;
    S.SetLanguage("QuillPascal");
    S.Script()->SetText("uses A, B;\nbegin\nend.");
    // The run takes the reference of each scripter handed to it.
    S.OnGetUnitScripter = [&](TObject*, const AnsiString& Name, TDCScripter*& Unit) {
      Unit = new TDCScripter(nullptr);
      Unit->SetLanguage("QuillPascal");
      Unit->Script()->SetText("function " + Name + "Name: string; begin Result := '" + Name + "'; end;\nbegin\nend.");
    };
    Variant Result;
    S.RunScript(Result);
    ASSERT_EQ(S.UsedUnits().size(), 2u);
    EXPECT_EQ(S.UsedUnits()[0]->UnitItemName(), "ScriptUnit1");
    EXPECT_EQ(S.UsedUnits()[1]->UnitItemName(), "ScriptUnit2");
  }
}

// The designer comes from the language's registered extension when a language is set, else from
// the script file's extension.
TEST_F(Scripter, TheCodeDesignerFollowsTheLanguageElseTheFile) {
  RegisterCodeDesigner(TTestDesigner::StaticClass(), "qwdes");
  const struct {
    const char* Language;
    const char* File;
    TClass Designer;
  } Cases[] = {
      {"", "form.QWDES", TTestDesigner::StaticClass()},
      {"", "form.xyz", nullptr},
      {"QuillPascal", "form.qwdes", FindCodeDesignerClass("pas")},  // the language's "pas", not the file's
  };
  // Without this check the third case could compare null with null and prove nothing.
  ASSERT_NE(FindCodeDesignerClass("pas"), nullptr);
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Language) + "/" + C.File);
    TDCScripter S(nullptr);
    S.SetLanguage(C.Language);
    S.SetScriptFile(C.File);
    EXPECT_EQ(S.GetCodeDesignerClass(), C.Designer);
  }
}

// A form file with nothing but Left, Top and an event becomes a data module and not a form. The
// OnAutoCreateForm handler is asked once, with the class name from the form file, and a false
// answer leaves the scripter without a module.
TEST_F(Scripter, AFormFileOfOnlyEventsAndPlacesIsADataModuleAndAutoCreateCanRefuse) {
  WriteFile(Dir.Path("Data.dfm"), "object Data1: TData1\n  Left = 1\n  Top = 2\n  OnCreate = DataCreate\nend\n");
  WriteFile(Dir.Path("Data.pas"), "var Made;\nprocedure DataCreate(Sender);\nbegin\n  Made := 1;\nend;\nbegin\nend.\n");
  for (bool Create : {true, false}) {
    SCOPED_TRACE(Create);
    TDCScripter S(nullptr);
    S.SetScriptFile(Dir.Path("Data.pas"));
    std::vector<std::string> Asked;
    S.OnAutoCreateForm = [&](TObject*, const AnsiString&, const AnsiString& ClassName, bool& AutoCreate) {
      Asked.push_back(ClassName);
      AutoCreate = Create;
    };
    Variant Result;
    S.RunScript(Result);
    EXPECT_EQ(Asked, std::vector<std::string>{"TData1"});
    if (Create) {
      ASSERT_NE(dynamic_cast<TScriptUnitDataModule*>(S.Module()), nullptr);
      EXPECT_STREQ(S.Module()->ClassType()->ClassName(), "TData1");
      // The script's main body is empty, so Made can be 1 only if DataCreate was called through
      // the OnCreate link.
      EXPECT_EQ(ScriptGlobal(S, "Made").AsInteger(), 1) << "OnCreate ran the script once it was linked";
    } else {
      EXPECT_EQ(S.Module(), nullptr);
    }
  }
}

// What is wrong with a form file is said of the form file and its line, and only a regular file
// is read: a FIFO would wait for a writer for ever, and a folder is no form.
TEST_F(Scripter, AFormFileThatDoesNotReadIsNamedWithItsLine) {
  WriteFile(Dir.Path("Show.pas"), "begin\nend.\n");
  const struct {
    const char* Name;
    std::function<void(const std::string&)> Make;
    std::string Said;
  } Cases[] = {
      {"unknown class",
       [&](const std::string& F) { WriteFile(F, "object Form1: TForm1\n  Caption = 'A'\n  object X: TNoSuchClass\n  end\nend\n"); },
       "Show.dfm(3): Class TNoSuchClass not found"},
      {"bad property", [&](const std::string& F) { WriteFile(F, "object Form1: TForm1\n  Caption = 'A'\n  Nope = 1\nend\n"); },
       "Show.dfm(3): "},
      {"syntax", [&](const std::string& F) { WriteFile(F, "object Form1: TForm1\n  Caption = \nend\n"); },
       "Show.dfm: "},
      {"FIFO", [](const std::string& F) { ASSERT_EQ(mkfifo(F.c_str(), 0600), 0); }, "not a regular file"},
      {"folder", [](const std::string& F) { std::filesystem::create_directory(F); }, "not a regular file"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Form = Dir.Path("Show.dfm");
    // The path may hold a FIFO or a folder from another case, which would get in the way of what
    // Make puts there.
    std::filesystem::remove_all(Form);
    C.Make(Form);
    TDCScripter S(nullptr);
    // Stays empty when nothing is thrown, and the search for the expected text then fails, so a
    // load that wrongly succeeds is caught as well.
    AnsiString Message;
    try {
      S.LoadModuleForFile("", Dir.Path("Show.pas"));
    } catch (const Exception& E) {
      Message = E.Message;
    }
    EXPECT_NE(Message.find(C.Said), std::string::npos) << Message;
    EXPECT_EQ(Message.find("Show.pas"), std::string::npos) << "the script is not what is wrong: " << Message;
  }
}

TEST_F(Scripter, TheInternalRunVerbRunsTheProjectUntilResetOrItsFormCloses) {
  // Plays both the IDE and its only project, so the run verbs find the project through the pointer
  // set below.
  struct TProject : IScriptProject, IScriptIDE {
    std::vector<TProjectUnit> List;
    std::shared_ptr<TScriptRunHandle> Running;
    AnsiString FileName() override { return "p.prj"; }
    std::vector<TProjectUnit> Units() override { return List; }
    bool Save() override { return true; }
    // Returned by reference so that the caller can store or drop the run's handle in the project
    // itself.
    std::shared_ptr<TScriptRunHandle>& RunningProgram() override { return Running; }
    IScriptProject* ActiveProject() override { return this; }
  } Project;
  SetScriptIDE(&Project);
  // Project is a local object while the IDE pointer is global. The guard is declared after
  // Project, so it runs before Project is destroyed, also when an ASSERT leaves the test early.
  TScopeExit Forget([] { SetScriptIDE(nullptr); });
  WriteFile(Dir.Path("Plain.pas"), "var X;\nbegin\n  X := 1;\nend.\n");

  // A script without a form has ended when the verb returns.
  Project.List = {{"Notes", Dir.Path("Notes.txt"), ""}, {"Plain", Dir.Path("Plain.pas"), ""}};
  RunActiveProject(true);
  EXPECT_EQ(Project.Running, nullptr);
  EXPECT_EQ(LiveScripterCount(), 0);

  Project.List = {{"Unit1", Dir.Path("Unit1.pas"), ""}};
  RunActiveProject(true);
  ASSERT_NE(Project.Running, nullptr);
  EXPECT_TRUE(Project.Running->IsActive());
  EXPECT_EQ(Screen->CustomFormCount(), 1);
  ProgramReset();
  // After a reset the project still holds the handle, now inactive, whereas the run without a form
  // left a null one.
  EXPECT_FALSE(Project.Running->IsActive());
  EXPECT_EQ(LiveScripterCount(), 0);
  EXPECT_EQ(Screen->CustomFormCount(), 0) << "the run's form went with it";
}

// Two runs each have a form named Form1. The search must return the one belonging to the asking
// scripter, compare names without case, and answer null for a name its run does not have.
TEST_F(Scripter, AFormNameMeansTheFormOfTheScriptersOwnRun) {
  TDCScripter A(nullptr), B(nullptr);
  for (TDCScripter* S : {&A, &B}) {
    S->MainScripter = S;
    S->SetScriptFile(Dir.Path("Unit1.pas"));
    Variant Result;
    S->RunScript(Result);
    ASSERT_NE(S->Module(), nullptr);
    EXPECT_EQ(S->Module()->Name(), "Form1");
  }
  EXPECT_EQ(A.FindGlobalComponent("form1"), A.Module());
  EXPECT_EQ(B.FindGlobalComponent("FORM1"), B.Module());
  EXPECT_EQ(A.FindGlobalComponent("Form2"), nullptr);
}

TEST_F(Scripter, PublishesItsPropertiesAndEventsWithTheirDefaults) {
  TDCScripter S(nullptr);
  for (const char* Name : {"SilentRun",
                           "Events",
                           "Language",
                           "LinkEvents",
                           "ModalRun",
                           "Module",
                           "Script",
                           "ScriptFile",
                           "ScriptName",
                           "UseModule",
                           "UseExceptions",
                           "Version",
                           "OnError",
                           "OnGetUserVarID",
                           "OnGetUserVar",
                           "OnSetUserVar",
                           "OnGetUnitFileName",
                           "OnGetUnitScripter",
                           "OnModuleLoaded",
                           "OnAutoCreateForm",
                           "OnCheckConstantSuffix"})
    EXPECT_NE(GetPropInfo(TDCScripter::StaticClass(), Name), nullptr) << Name;
  EXPECT_FALSE(GetPropValue(&S, "SilentRun").AsBoolean());
  EXPECT_TRUE(GetPropValue(&S, "LinkEvents").AsBoolean());
  EXPECT_TRUE(GetPropValue(&S, "UseModule").AsBoolean());
  // Written by property name and read back through the getters; the change must also mark the
  // scripter as modified.
  SetPropValue(&S, "Language", Variant("JavaScript"));
  SetPropValue(&S, "ScriptFile", Variant("a.js"));
  EXPECT_EQ(S.Language(), "JavaScript");
  EXPECT_TRUE(S.Modified());
  EXPECT_EQ(S.RefCount(), 1);
}

TEST_F(Scripter, AModalRunAnswersTheFormsModalResult) {
  TDCScripter S(nullptr);
  S.SetScriptFile(Dir.Path("Unit1.pas"));
  S.ModalRun = true;
  TDialogScript Dialogs;
  TDialogAnswer Answer;
  Answer.Result = mrRetry;
  // The script lets the form close only when its edit says so.
  Answer.Apply = [](TObject* Form) {
    // Without this the script's FormCloseQuery would refuse, and the modal form could not close
    // with the prepared answer.
    static_cast<TEdit*>(static_cast<TComponent*>(Form)->FindComponent("Edit1"))->SetText("done");
  };
  Dialogs.Answer(Answer);
  Variant Result;
  S.RunScript(Result);
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Kind, dkModalForm);
  // In a modal run the script's result is the form's modal result, so the caller learns here how
  // the form was closed.
  EXPECT_EQ(Result.AsInteger(), Integer(mrRetry));
}

}  // namespace
}  // namespace qw
