/*
 * Edits and generates Pascal source through the code designer and compares the outcome exactly.
 * The fixture holds a form named Form1 with one button, puts a designer over a given text and can
 * pass a text to the Pascal compiler. Tables of cases drive much of it: an operation is called for
 * a row, then the text, list or state it yields is checked. The form's name ties the two sides
 * together, since the component Form1 stands for the class TForm1 in the source.
 */
#include "module/PascalCodeDesigners.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Exceptions.h"
#include "script-engine/pascal/PascalRunner.h"

#include "DesignerTesting.h"

namespace qw {

namespace {

// The designed form and its components, as the form designer holds them.
class TForm : public TComponent {
  QW_CLASS(TForm, TComponent)
public:
  explicit TForm(TComponent* AOwner) : TComponent(AOwner) {}
};
// The component classes have no behaviour of their own; what counts is the class name, which ends
// up in field declarations such as "Button1: TButton".
class TButton : public TComponent {
  QW_CLASS(TButton, TComponent)
public:
  explicit TButton(TComponent* AOwner) : TComponent(AOwner) {}
};
class TEdit : public TComponent {
  QW_CLASS(TEdit, TComponent)
public:
  explicit TEdit(TComponent* AOwner) : TComponent(AOwner) {}
};
class TTimer : public TComponent {
  QW_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* AOwner) : TComponent(AOwner) {}
};

// The second argument is the unit that declares the class. The template test relies on it: a form
// with a button, an edit and a timer must come out using StdCtrls, once, and ExtCtrls.
QW_CLASS_IMPL(TForm, "Forms")
QW_CLASS_IMPL(TButton, "StdCtrls")
QW_CLASS_IMPL(TEdit, "StdCtrls")
QW_CLASS_IMPL(TTimer, "ExtCtrls")

using test::Event;

// The event types are parsed from Pascal text and live for the whole run, so the cases below can
// pass their addresses to the designer.
const TMethodTypeInfo ClickEvent = Event("procedure(Sender: TObject) of object");
const TMethodTypeInfo KeyEvent = Event("procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object");
// A function with grouped parameters: a handler made from it has to keep both the result type and
// the shared entries "Sender, Source" and "X, Y".
const TMethodTypeInfo DropQuery = Event("function(Sender, Source: TObject; X, Y: Integer): Boolean of object");

// A form unit as the designer keeps it.
const char* const cUnit1 = R"(unit Unit1;

interface

uses Windows, Forms;

type
  TForm1 = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  private
  public
  end;

var
  Form1: TForm1;

implementation

procedure TForm1.Button1Click(Sender: TObject);
begin
  Caption := 'Form1';
end;

end.)";

// A form class without a "private" line, and an empty implementation.
const char* const cPublicOnly = R"(unit Unit1;

interface

type
  TForm1 = class(TForm)
    Button1: TButton;
  public
    Count: Integer;
  end;

var
  Form1: TForm1;

implementation

end.)";

// Replaces the first occurrence only, in a copy of the text, so the constants stay as they are.
// That makes the choice of Old matter: in cUnit1 "procedure Button1Click" hits the declaration,
// because the implementation reads "procedure TForm1.Button1Click". If Old is missing the test
// fails but goes on with the text unchanged.
std::string Replaced(std::string Text, std::string_view Old, std::string_view New) {
  const size_t At = Text.find(Old);
  EXPECT_NE(At, Text.npos) << Old;
  if (At != Text.npos) Text.replace(At, Old.size(), New);
  return Text;
}

// Binds the Pascal designer to a small component tree. A new fixture object is made for each test,
// so a form renamed or filled with components by one test does not reach the next.
class PascalCodeDesigners : public test::DesignerTest {
protected:
  // This hides the base class's static function of the same name, and the test framework calls
  // just this one, so the base setup has to be called here. It comes first, and the teardown below
  // runs in the opposite order.
  static void SetUpTestSuite() {
    DesignerTest::SetUpTestSuite();
    Initialize_dcscript();
    RegisterDelphiRunner();
  }
  static void TearDownTestSuite() {
    Finalize_dcscript();
    DesignerTest::TearDownTestSuite();
  }
  void SetUp() override {
    Form.SetName("Form1");
    Button1->SetName("Button1");
  }

  /// The form designer of Form over Text.
  std::unique_ptr<TDelphiCodeDesigner> FormDesigner(const std::string& Text) {
    // The designer arrives as a pointer to a more general type. The cast is unchecked and holds
    // because "pas" asks for the Pascal designer; release() hands the object over, so it keeps
    // exactly one owner.
    auto D = Designer("pas", Text);
    D->RootComponent = &Form;
    return std::unique_ptr<TDelphiCodeDesigner>(static_cast<TDelphiCodeDesigner*>(D.release()));
  }

  /// Empty when Text compiles, else the compiler's message.
  static AnsiString CompileError(const std::string& Text) {
    // The runner is given back through ReleaseRunner rather than deleted. That call stands after
    // the try block, so a compile that throws an Exception releases it too.
    auto* Runner = new TDelphiRunner(nullptr);
    AnsiString Error;
    try {
      // A failure can show itself in two ways, as a false result or as an exception. Both have to
      // end in a non-empty text, or a caller comparing with "" would take the failure for success.
      if (!Runner->CompileScript(Text, "")) Error = "not compiled";
    } catch (const Exception& E) {
      Error = E.Message;
    }
    Runner->ReleaseRunner();
    return Error;
  }

  // Declared before Button1, whose initializer passes the form's address as owner. Components made
  // with this owner belong to the form and are freed with it, which is why nothing here deletes
  // them.
  TForm Form{nullptr};
  TButton* Button1 = new TButton(&Form);
};

using TAction = std::function<void(TDelphiCodeDesigner&, TForm&)>;

// One edit with the whole text before and after it. The texts are strings rather than literals
// because many are built with Replaced from a base unit.
struct TGolden {
  const char* What;
  std::string Before;
  TAction Action;
  std::string After;
};

// The entire text is compared, so a change in the wrong place fails as surely as a missing one.
TEST_F(PascalCodeDesigners, FormUnitsFollowTheDesignerAndKeepCompiling) {
  // Returns an action that builds its unit list when it runs. Capturing by value is needed because
  // the action outlives this call; the captured pointer refers to a literal, which stays valid.
  // MainClause chooses between the main uses clause and the one in the implementation part.
  auto AddUnits = [](const char* CommaText, bool MainClause) -> TAction {
    return [=](TDelphiCodeDesigner& D, TForm&) {
      TStringList Units;
      Units.SetCommaText(CommaText);
      D.AddUsedUnits(&Units, MainClause);
    };
  };
  // cUnit1 plus the declaration and the empty body of FormCreate. Deleting the empty methods must
  // lead back to cUnit1 exactly, blank lines included, while Button1Click stays because its body
  // has a statement.
  const std::string WithFormCreate =
      Replaced(Replaced(cUnit1, "    procedure Button1Click(Sender: TObject);\n",
                        "    procedure Button1Click(Sender: TObject);\n    procedure FormCreate(Sender: TObject);\n"),
               "end;\n\nend.", "end;\n\nprocedure TForm1.FormCreate(Sender: TObject);\nbegin\n\nend;\n\nend.");
  // This clause is 78 characters long, so appending ", StdCtrls" would carry it past column 80 and
  // the new units have to start a second line. The case also adds "forms", which is already listed
  // in another spelling and must not appear twice.
  const std::string LongUses = Replaced(
      cUnit1, "uses Windows, Forms;", "uses Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;");
  // The expected result of two deletions. In the second one the body holds a case block inside a
  // try block, so three "end" words follow its "begin"; stopping at the first would leave half of
  // the body behind.
  const std::string WithoutHandler = R"(unit Unit1;

interface

uses Windows, Forms;

type
  TForm1 = class(TForm)
    Button1: TButton;
  private
  public
  end;

var
  Form1: TForm1;

implementation

end.)";
  // Names are passed in another case on purpose in some rows, such as "button1click" and "unit1",
  // and must still be found. The space after the semicolon of a changed uses clause is part of the
  // expected text, so trimming it in an editor breaks these rows.
  const TGolden Cases[] = {
      {"a new handler is declared above private and written before the unit's end", cUnit1,
       [](TDelphiCodeDesigner& D, TForm&) { D.CreateMethod("FormKeyDown", &KeyEvent); },
       R"(unit Unit1;

interface

uses Windows, Forms;

type
  TForm1 = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
    procedure FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
  private
  public
  end;

var
  Form1: TForm1;

implementation

procedure TForm1.Button1Click(Sender: TObject);
begin
  Caption := 'Form1';
end;

procedure TForm1.FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin

end;

end.)"},
      {"parameters of one kind and type share an entry; without a blank line before the end one "
       "follows the handler",
       Replaced(cUnit1, "end;\n\nend.", "end;\nend."),
       [](TDelphiCodeDesigner& D, TForm&) { D.CreateMethod("CanDrop", &DropQuery); },
       Replaced(
           Replaced(cUnit1, "    procedure Button1Click(Sender: TObject);\n",
                    "    procedure Button1Click(Sender: TObject);\n"
                    "    function CanDrop(Sender, Source: TObject; X, Y: Integer): Boolean;\n"),
           "end;\n\nend.",
           "end;\nfunction TForm1.CanDrop(Sender, Source: TObject; X, Y: Integer): Boolean;\nbegin\n\nend;\n\n\nend.")},
      {"renaming changes the method and its declaration", cUnit1,
       [](TDelphiCodeDesigner& D, TForm&) { D.RenameMethod("button1click", "OkClick"); },
       Replaced(Replaced(cUnit1, "procedure Button1Click", "procedure OkClick"), "TForm1.Button1Click",
                "TForm1.OkClick")},
      {"deleting removes the method, its declaration and the blank lines it leaves", cUnit1,
       [](TDelphiCodeDesigner& D, TForm&) { D.DeleteMethod("Button1Click"); }, WithoutHandler},
      {"a body with try and case blocks goes whole",
       Replaced(cUnit1, "  Caption := 'Form1';\n",
                "  try\n    case Tag of\n      1: Caption := 'one';\n    end;\n  finally\n    Tag := 0;\n  end;\n"),
       [](TDelphiCodeDesigner& D, TForm&) { D.DeleteMethod("Button1Click"); }, WithoutHandler},
      {"empty handlers go with their declarations; handlers with code stay", WithFormCreate,
       [](TDelphiCodeDesigner& D, TForm&) { D.DeleteEmptyMethods(); }, cUnit1},
      {"a long uses clause wraps before column 80 and ends with \"; \"", LongUses,
       AddUnits("StdCtrls,ExtCtrls,Buttons,forms", true),
       Replaced(LongUses, "Forms, Dialogs;", "Forms, Dialogs,\n  StdCtrls, ExtCtrls, Buttons; ")},
      {"a clause that spans lines grows on its last line",
       Replaced(cUnit1, "uses Windows, Forms;", "uses Windows,\n  Forms;"), AddUnits("Dialogs", true),
       Replaced(cUnit1, "uses Windows, Forms;", "uses Windows,\n  Forms,Dialogs; ")},
      {"what followed the clause's \";\" stays after it",
       Replaced(cUnit1, "uses Windows, Forms;", "uses Windows, Forms; // the form's units"), AddUnits("Dialogs", true),
       Replaced(cUnit1, "uses Windows, Forms;", "uses Windows, Forms,Dialogs; // the form's units")},
      {"the implementation part gets a clause of its own", cUnit1, AddUnits("Dialogs", false),
       Replaced(cUnit1, "implementation\n", "implementation\nuses\n  Dialogs; \n")},
      {"renaming the unit changes its heading only", cUnit1,
       [](TDelphiCodeDesigner& D, TForm&) { D.RenameUnit("unit1", "Main"); },
       Replaced(cUnit1, "unit Unit1;", "unit Main;")},
      {"renaming the form renames its class, variable and method qualifiers, nothing else", cUnit1,
       [](TDelphiCodeDesigner& D, TForm& F) { D.ComponentRenamed(&F, "Main"); },
       Replaced(Replaced(Replaced(cUnit1, "TForm1 = class", "TMain = class"), "Form1: TForm1;", "Main: TMain;"),
                "TForm1.Button1Click", "TMain.Button1Click")},
      {"a new component's field goes above the first method", cUnit1,
       [](TDelphiCodeDesigner& D, TForm& F) { D.ComponentInserted(new TEdit(&F), "Edit1"); },
       Replaced(cUnit1, "    Button1: TButton;\n", "    Button1: TButton;\n    Edit1: TEdit;\n")},
      {"without a private line or a method the field goes where the published part ends", cPublicOnly,
       [](TDelphiCodeDesigner& D, TForm& F) { D.ComponentInserted(new TEdit(&F), "Edit1"); },
       Replaced(cPublicOnly, "    Button1: TButton;\n", "    Button1: TButton;\n    Edit1: TEdit;\n")},
      {"and in a class with no section at all, above its end", Replaced(cPublicOnly, "  public\n    Count: Integer;\n", ""),
       [](TDelphiCodeDesigner& D, TForm& F) { D.ComponentInserted(new TEdit(&F), "Edit1"); },
       Replaced(cPublicOnly, "    Button1: TButton;\n  public\n    Count: Integer;\n",
                "    Button1: TButton;\n    Edit1: TEdit;\n")},
      {"a renamed component's field follows", cUnit1,
       [](TDelphiCodeDesigner& D, TForm& F) { D.ComponentRenamed(F.FindComponent("Button1"), "OkButton"); },
       Replaced(cUnit1, "Button1: TButton;", "OkButton: TButton;")},
      {"a deleted component's field goes", cUnit1,
       [](TDelphiCodeDesigner& D, TForm& F) { D.ComponentDeleted(F.FindComponent("Button1")); },
       Replaced(cUnit1, "    Button1: TButton;\n", "")},
      {"without a private line the handler is declared where the published part ends", cPublicOnly,
       [](TDelphiCodeDesigner& D, TForm&) { D.CreateMethod("Button1Click", &ClickEvent); },
       Replaced(Replaced(cPublicOnly, "  public\n", "    procedure Button1Click(Sender: TObject);\n  public\n"),
                "implementation\n\n",
                "implementation\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n\nend;\n\n")},
      {"and deleting it finds it there",
       Replaced(Replaced(cPublicOnly, "  public\n", "    procedure Button1Click(Sender: TObject);\n  public\n"),
                "implementation\n\n",
                "implementation\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n\nend;\n\n"),
       [](TDelphiCodeDesigner& D, TForm&) { D.DeleteMethod("Button1Click"); }, cPublicOnly},
      {"a class with no section at all takes it above its end",
       Replaced(cPublicOnly, "  public\n    Count: Integer;\n", ""),
       [](TDelphiCodeDesigner& D, TForm&) { D.CreateMethod("Button1Click", &ClickEvent); },
       Replaced(
           Replaced(cPublicOnly, "  public\n    Count: Integer;\n", "    procedure Button1Click(Sender: TObject);\n"),
           "implementation\n\n",
           "implementation\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n\nend;\n\n")},
      {"a class on one line gets no declaration, the method is written all the same",
       Replaced(cPublicOnly, "class(TForm)\n    Button1: TButton;\n  public\n    Count: Integer;\n  end;",
                "class(TForm) end;"),
       [](TDelphiCodeDesigner& D, TForm&) { D.CreateMethod("Button1Click", &ClickEvent); },
       Replaced(Replaced(cPublicOnly, "class(TForm)\n    Button1: TButton;\n  public\n    Count: Integer;\n  end;",
                         "class(TForm) end;"),
                "implementation\n\n",
                "implementation\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n\nend;\n\n")},
  };
  for (const TGolden& C : Cases) {
    SCOPED_TRACE(C.What);
    // Checks the input first, so that an error after the edit can be put down to the edit. A text
    // that does not compile ends the whole test here, not just its row.
    ASSERT_EQ(CompileError(C.Before), "");
    auto D = FormDesigner(C.Before);
    // The rows share one form. The edits that three of them insert stay owned by it for the later
    // rows, but have been given no name here; "Edit1" reaches the designer as an argument. Looking
    // up Button1 in later rows therefore still finds the fixture's button.
    C.Action(*D, Form);
    EXPECT_EQ(Text(), C.After);
    EXPECT_EQ(CompileError(Text()), "");
  }
}

// A full header joins neighbouring parameters of the same kind and type, even if the type is
// spelled in another case: "C: array of Integer; D: array of integer" becomes "C, D: Array of
// Integer". A signature leaves out the routine's name and the result type and puts # for each
// parameter name, so "function(A, B: Integer): Integer" becomes "#, #: Integer".
TEST_F(PascalCodeDesigners, HandlerHeadersGroupParametersAndSignaturesHideNames) {
  const struct {
    const char* Event;
    bool WithClass;
    bool SignatureOnly;
    const char* Header;
  } Cases[] = {
      {"procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object", true, false,
       "procedure TForm1.Handler(Sender: TObject; var Key: Word; Shift: TShiftState);"},
      {"procedure(Sender, Source: TObject; X, Y: Integer; var Accept: Boolean) of object", true, false,
       "procedure TForm1.Handler(Sender, Source: TObject; X, Y: Integer; var Accept: Boolean);"},
      {"function(const A: string; out B: Integer; C: array of Integer; D: array of integer): Boolean of object", true,
       false, "function TForm1.Handler(const A: string; out B: Integer; C, D: Array of Integer): Boolean;"},
      {"procedure(Sender: TObject) of object", false, false, "procedure Handler(Sender: TObject);"},
      {"procedure of object", true, false, "procedure TForm1.Handler;"},
      {"procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object", true, true,
       "#: TObject; var #: Word; #: TShiftState"},
      {"function(A, B: Integer): Integer of object", false, true, "#, #: Integer"},
  };
  // The source is empty, yet the headers say TForm1: the class qualifier comes from the root
  // component's name and not from the text.
  auto D = FormDesigner("");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Event);
    // Kept in a local because BuildHeader takes an address, which has to stay valid during the
    // call.
    const TMethodTypeInfo Type = Event(C.Event);
    EXPECT_EQ(D->BuildHeader("Handler", &Type, C.WithClass, C.SignatureOnly), C.Header);
  }
  // Without a form name there is no class to put in front, so the qualifier is dropped although it
  // was asked for. This stands last because it changes the form that the rows above depend on.
  Form.SetName("");
  EXPECT_EQ(D->BuildHeader("Handler", &ClickEvent, true, false), "procedure Handler(Sender: TObject);");
}

// Parameter names, letter case and comments do not count, so C fits the same event as B although
// it is written differently. The var does count: D has the same three types but takes Key by
// value, and is missing from "B,C". Names come in source order and without their class, as E
// shows.
TEST_F(PascalCodeDesigners, HandlersFitAnEventByTheirFullSignature) {
  const char* Source =
      "unit U;\ninterface\nimplementation\n"
      "procedure A(Sender: TObject);\nbegin end;\n"
      "procedure B(Sender: TObject; var Key: Word; Shift: TShiftState);\nbegin end;\n"
      "procedure C(S: tobject; {the key} var K: word; Sh: TShiftState);\nbegin end;\n"
      "procedure D(Sender: TObject; Key: Word; Shift: TShiftState);\nbegin end;\n"
      "procedure TForm1.E(Sender: TObject; var Key, Code: Word);\nbegin end;\n"
      "procedure F;\nbegin end;\n"
      "end.";
  const struct {
    const char* Event;
    const char* Names;
  } Cases[] = {
      {"procedure(Sender: TObject) of object", "A"},
      {"procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object", "B,C"},
      {"procedure(Sender: TObject; var Key, Code: Word) of object", "E"},
      {"procedure of object", "F"},
  };
  auto D = FormDesigner(Source);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Event);
    const TMethodTypeInfo Type = Event(C.Event);
    // A new list for each event, so that names found for one row cannot turn up in the next.
    TStringList Names;
    D->GetMethods(&Type, &Names);
    EXPECT_EQ(Names.CommaText(), C.Names);
  }
  // A declared handler is listed from its declaration and from its implementation; the form
  // designer keeps one of each name.
  D = FormDesigner(cUnit1);
  TStringList Names;
  D->GetMethods(&ClickEvent, &Names);
  EXPECT_EQ(Names.CommaText(), "Button1Click,Button1Click");
}

// The states follow from the rows: 0 is a method with an empty body, 1 means no such method is
// implemented, and 2 is a method whose body holds something. A comment is enough for 2, as the
// last row shows, so a handler with just a note in it does not count as empty.
TEST_F(PascalCodeDesigners, MethodsAreFoundAtTheirImplementation) {
  const std::string Empty = Replaced(cUnit1, "  Caption := 'Form1';\n", "");
  // Only the qualified name in the implementation part changes, which leaves Button1Click declared
  // in the class but without a body.
  const std::string DeclaredOnly = Replaced(cUnit1, "procedure TForm1.Button1Click", "procedure TForm1.Other");
  const struct {
    std::string Text;
    const char* Name;
    Integer State;
  } Cases[] = {
      {cUnit1, "button1click", 2},
      {Empty, "Button1Click", 0},
      {cUnit1, "FormCreate", 1},
      {DeclaredOnly, "Button1Click", 1},  // the declaration alone is no method
      {"unit U;\ninterface\nimplementation\nprocedure P;\nbegin\nend;\nend.", "P", 0},  // no form class
      {"procedure P;\nbegin\n  // later\nend;\nbegin\nend.", "P", 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    // The designer is a temporary that lives until the end of this statement, long enough for the
    // state to be read.
    EXPECT_EQ(FormDesigner(C.Text)->GetMethodState(C.Name), C.State);
  }
  // The caret goes to the body's first line, and below a new handler's end.
  auto D = FormDesigner(cUnit1);
  std::vector<Integer> Shown;
  // Both ShowMethod and CreateMethod report through this callback, so the list grows by one with
  // each call. The sizes are asserted before the entries are read.
  D->OnShowSource = [&](TObject*, Integer, Integer Y) { Shown.push_back(Y); };
  D->ShowMethod("Button1Click");
  ASSERT_EQ(Shown.size(), 1u);
  // The reported line works as an index into Lines, and the test looks at its neighbour above. In
  // cUnit1 "begin" has index 20, so the reported line is 21, the assignment to Caption.
  EXPECT_EQ(Lines.Strings(Shown[0] - 1), "begin");
  D->CreateMethod("FormShow", &ClickEvent);
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Lines.Strings(Shown[1] - 1), "end;");
  EXPECT_EQ(Lines.Strings(Shown[1] + 1), "end.");
}

// The main clause is the one in the interface part of a unit, or the single one of a program. A
// unit that uses B only in its implementation must give nothing for the main clause, so the search
// may not run on past the interface part. Words inside comments and strings are no clauses: "uses
// X", "uses Y" and 'uses Q;' are passed over and Z is found.
TEST_F(PascalCodeDesigners, UsesClausesAreReadPartByPart) {
  const struct {
    const char* Text;
    bool MainClause;
    const char* Units;
  } Cases[] = {
      {"uses A, B;\nbegin end.", true, "A,B"},
      {"uses A, B;\nbegin end.", false, ""},
      {"program P;\nuses A;\nbegin end.", true, "A"},
      {"unit U; interface uses A; implementation uses B, {C,} D; end.", true, "A"},
      {"unit U; interface uses A; implementation uses B, {C,} D; end.", false, "B,D"},
      {"// uses X;\n(* uses Y; *) uses Z; s := 'uses Q;';", true, "Z"},
      {"unit U; interface implementation uses B; end.", true, ""},
      {"unit U; interface implementation uses B; end.", false, "B"},
      {"unit U; interface implementation end.", true, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    auto D = Designer("pas", C.Text, true);
    TStringList Units;
    // Has to be gone afterwards, also in the rows that find no units, which shows that the list is
    // emptied and not just added to.
    Units.Add("stale");
    D->GetUsedUnits(&Units, C.MainClause);
    EXPECT_EQ(Units.CommaText(), C.Units);
  }
}

// The new clause goes below the line that opens its part: after "interface", after the program
// heading, or at the very top when there is no heading. When "implementation" is the last line the
// clause is appended and no line break follows it.
TEST_F(PascalCodeDesigners, AClauseIsMadeWhereThereIsNone) {
  const struct {
    const char* Before;
    bool MainClause;
    const char* After;
  } Cases[] = {
      {"unit U;\ninterface\nimplementation\nend.", true, "unit U;\ninterface\nuses\n  Tools; \nimplementation\nend."},
      {"program P;\nbegin\nend.", true, "program P;\nuses\n  Tools; \nbegin\nend."},
      {"begin\nend.", true, "uses\n  Tools; \nbegin\nend."},
      {"begin\nend.", false, "begin\nend."},  // a program has no implementation part
      {"unit U;\ninterface\nimplementation", false, "unit U;\ninterface\nimplementation\nuses\n  Tools; "},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Before);
    // Uses clauses belong to the text alone, so this designer is made directly and this test sets
    // no root component.
    auto D = Designer("pas", C.Before, true);
    TStringList Units;
    Units.Add("Tools");
    D->AddUsedUnits(&Units, C.MainClause);
    EXPECT_EQ(Text(), C.After);
  }
}

// With a root component and Fresh set, the unit is an empty form class and the existing components
// are left out. Without Fresh, the fields and their units are written from the components in the
// form, and a protected section is added.
TEST_F(PascalCodeDesigners, TemplatesMakeUnitsProgramsAndForms) {
  auto* Edit = new TEdit(&Form);
  Edit->SetName("Edit1");
  (new TTimer(&Form))->SetName("Timer1");
  // The last row sets TDataModule as default ancestor but expects class(TForm): a form written
  // from its components takes the root's own class. Its uses clause is split over two literals
  // that join into one text, the first ending with the space after "Forms,".
  const struct {
    const char* What;
    bool WithRoot;
    bool Fresh;
    bool AsProgram;
    const char* Ancestor;
    const char* Text;
  } Cases[] = {
      {"a unit", false, true, false, "", "unit Tools;\n\ninterface\n\nimplementation\n\nend."},
      {"a program", false, true, true, "", "program Tools;\n\nbegin\n\nend."},
      {"a form unit without a form is a unit", false, true, false, "TForm",
       "unit Tools;\n\ninterface\n\nimplementation\n\nend."},
      {"a fresh form", true, true, false, "TForm", R"(unit Tools;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;

type
  TForm1 = class(TForm)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  Form1: TForm1;

implementation

{$R *.DFM}

end.)"},
      {"a fresh data module: the default ancestor, not the root's class", true, true, false, "TDataModule",
       "unit Tools;\n\ninterface\n\nuses\n  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, "
       "Dialogs;\n\n"
       "type\n  TForm1 = class(TDataModule)\n  private\n    { Private declarations }\n  public\n    { Public "
       "declarations }\n"
       "  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.DFM}\n\nend."},
      {"without a default ancestor the root's class is the ancestor", true, true, false, "",
       "unit Tools;\n\ninterface\n\nuses\n  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, "
       "Dialogs;\n\n"
       "type\n  TForm1 = class(TForm)\n  private\n    { Private declarations }\n  public\n    { Public declarations }\n"
       "  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.DFM}\n\nend."},
      {"a form written from its components", true, false, false, "TDataModule",
       R"(unit Tools;

interface

uses Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, )"
       R"(
     Dialogs, StdCtrls, ExtCtrls;

type
  TForm1 = class(TForm)
    Button1: TButton;
    Edit1: TEdit;
    Timer1: TTimer;
  private
    {private declarations}
  protected
    {protected declarations}
  public
    {public declarations}
  end;

var
  Form1: TForm1;

implementation

{$R *.DFM}

end.)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    // The starting text must vanish completely, since InitSource replaces the source and does not
    // add to it.
    auto D = FormDesigner("old text");
    // FormDesigner has already set the root, so the rows without a form have to take it away again
    // before the source is made.
    if (!C.WithRoot) D->RootComponent = nullptr;
    // A static member, shared by the designers and set anew for each row. An empty value makes the
    // root's class the ancestor.
    TDelphiCodeDesigner::DefaultAncestorClassName = C.Ancestor;
    D->InitSource("Tools", C.Fresh, C.AsProgram);
    EXPECT_EQ(Text(), C.Text);
    EXPECT_EQ(CompileError(Text()), "");
  }
  // Cleared because it outlives this test; otherwise the ancestor of the last row, TDataModule,
  // would turn up in forms that later tests create.
  TDelphiCodeDesigner::DefaultAncestorClassName.clear();
}

// An empty name means the component's own. Nothing is written when there is no component, even if
// a name is given, or when neither the argument nor the component has a name, as with the new
// edit.
TEST_F(PascalCodeDesigners, FieldDeclarationsNameTheComponentAndItsClass) {
  EXPECT_EQ(FieldDeclarationText(Button1, ""), "Button1: TButton");
  EXPECT_EQ(FieldDeclarationText(Button1, "Ok"), "Ok: TButton");
  EXPECT_EQ(FieldDeclarationText(nullptr, "Ok"), "");
  EXPECT_EQ(FieldDeclarationText(new TEdit(&Form), ""), "");
  // An installed hook takes the place of the built-in text, so the class in the result is the
  // hook's and not TButton.
  FieldDeclarationHook = [](TComponent*, const AnsiString& Name) { return Name + ": TWhatever"; };
  EXPECT_EQ(FieldDeclarationText(Button1, "Ok"), "Ok: TWhatever");
  // The hook is global, so leaving it set would put TWhatever into the field declarations of later
  // tests.
  FieldDeclarationHook = nullptr;
}

}  // namespace
}  // namespace qw
