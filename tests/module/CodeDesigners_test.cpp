/*
 * Runs the code designers on short source texts and checks the text, names, caret lines and
 * classes that result. The table tests make a new designer for each row from a file extension and
 * a source, call it, and compare the result with the row. In the largest table the call itself is
 * part of the row, as a function taking the designer, so one loop serves all the script languages.
 * The linking test works differently: its designer writes into a published string list of a
 * component, which has to be registered before the property can be found by name.
 */
#include "module/CodeDesigners.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Published.h"
#include "module/PascalCodeDesigners.h"

#include "DesignerTesting.h"

namespace qw {

namespace {

/// A component that holds lines in a published property, as an editor does.
class TLinesHolder : public TComponent {
  QW_CLASS(TLinesHolder, TComponent)
public:
  explicit TLinesHolder(TComponent* AOwner) : TComponent(AOwner) {}
  // Hands out the holder's own list, not a copy, so what a designer writes through it is seen here
  // at once. The pointer is good only as long as the holder lives.
  TStrings* Lines() const { return const_cast<TStringList*>(&FLines); }
  // Copies the lines; the caller keeps its own list.
  void SetLines(TStrings* Value) { FLines.Assign(Value); }

private:
  TStringList FLines;
};

}  // namespace

// Makes Lines reachable by its name, which SetPropName("Lines") in the linking test depends on.
QW_PUBLISHED(TLinesHolder, "CodeDesigners_test", Property("Lines", &TLinesHolder::Lines, &TLinesHolder::SetLines))

namespace {

using test::Event;

class ScriptCodeDesigners : public test::DesignerTest {};

// The four shapes a handler can take here: one parameter, two, none, and a function with a result.
// In the scripts the parameter names are written and their types left out.
const TMethodTypeInfo ClickEvent = Event("procedure(Sender: TObject) of object");
const TMethodTypeInfo ButtonEvent = Event("procedure(Sender: TObject; Button: Integer) of object");
const TMethodTypeInfo PlainEvent = Event("procedure of object");
const TMethodTypeInfo QueryEvent = Event("function: Boolean of object");

using TAction = std::function<void(TStringsCodeDesigner&)>;

// The action holds its own copy of Type, so the address passed to CreateMethod stays good for as
// long as the action lives. Name is kept as a pointer only and must outlive the action, as a
// string literal does.
TAction Create(const char* Name, const TMethodTypeInfo& Type) {
  return [=](TStringsCodeDesigner& D) { D.CreateMethod(Name, &Type); };
}
TAction Rename(const char* Old, const char* New) {
  return [=](TStringsCodeDesigner& D) { D.RenameMethod(Old, New); };
}
TAction Delete(const char* Name) {
  return [=](TStringsCodeDesigner& D) { D.DeleteMethod(Name); };
}
TAction DeleteEmpty() {
  return [](TStringsCodeDesigner& D) { D.DeleteEmptyMethods(); };
}
// The names are passed on as they are, duplicates included; leaving those out is up to the
// designer.
TAction AddUnits(const char* CommaText) {
  return [=](TStringsCodeDesigner& D) {
    TStringList Units;
    Units.SetCommaText(CommaText);
    D.AddUsedUnits(&Units, true);
  };
}

// One row: Action runs on a designer holding Before, and the whole text must then equal After,
// blank lines included. What only labels a failure.
struct TGolden {
  const char* Extension;
  const char* What;
  const char* Before;
  TAction Action;
  const char* After;
};

// The languages differ in letter case: VBScript and Python find a handler whatever its case,
// JScript and Perl only by its exact name. They also differ in what ends a handler: End Sub or End
// Function, a closing brace, or the #def line.
TEST_F(ScriptCodeDesigners, HandlersAreWrittenRenamedAndDeletedInEachLanguage) {
  // In the VBScript row for used units, Lib1 is new and goes on top, then lib2 goes above it. LIB1
  // repeats a name just added and old one already in the text, both apart from case, so neither is
  // written.
  const TGolden Cases[] = {
      // VBScript
      {"vbs", "a handler goes after the text, one empty line between", "Dim Count", Create("Button1Click", ButtonEvent),
       "Dim Count\n\nSub Button1Click(Sender, Button)\n\nEnd Sub"},
      {"vbs", "a function without parameters has no parentheses", "", Create("IsReady", QueryEvent),
       "Function IsReady\n\nEnd Function"},
      {"vbs", "renaming ignores case and leaves the calls",
       "Sub Button1Click(Sender)\nEnd Sub\nSub Other\n  Button1Click Nothing\nEnd Sub",
       Rename("BUTTON1CLICK", "OkClick"), "Sub OkClick(Sender)\nEnd Sub\nSub Other\n  Button1Click Nothing\nEnd Sub"},
      {"vbs", "deleting takes the handler's lines only", "Dim X\nSub A(Sender)\n  X = 1\nEnd Sub\nSub B\nEnd Sub",
       Delete("a"), "Dim X\nSub B\nEnd Sub"},
      {"vbs", "a handler that runs to the end of the text is left alone", "Dim X\nSub A\n  X = 1", Delete("A"),
       "Dim X\nSub A\n  X = 1"},
      {"pas", "so is a Pascal-syntax one", "unit U;\ninterface\nimplementation\nprocedure A;\nbegin\n  A;", Delete("A"),
       "unit U;\ninterface\nimplementation\nprocedure A;\nbegin\n  A;"},
      {"vbs", "empty handlers go, with or without a parameter list; a comment is content",
       "Sub A(Sender)\nEnd Sub\nSub B\n  ' keep me\nEnd Sub\nFunction C\n\nEnd Function\nDim X", DeleteEmpty(),
       "Sub B\n  ' keep me\nEnd Sub\nDim X"},
      {"vbs", "an empty handler whose name an earlier one bears stays, and so does the earlier one",
       "Sub A\n  X = 1\nEnd Sub\nSub A\nEnd Sub", DeleteEmpty(), "Sub A\n  X = 1\nEnd Sub\nSub A\nEnd Sub"},
      {"vbs", "used units are comment lines on top, the last new one first", "'USEUNIT Old\nDim X",
       AddUnits("Lib1,lib2,LIB1,old"), "'USEUNIT  lib2\n'USEUNIT  Lib1\n'USEUNIT Old\nDim X"},
      {"vbs", "a script keeps its name and no form class", "Sub Form1Click\nEnd Sub",
       [](TStringsCodeDesigner& D) {
         // The form is the root while it and its unit are renamed. Form1Click begins with the
         // form's old name and must still stay as it is.
         TComponent Form(nullptr);
         Form.SetName("Form1");
         D.RootComponent = &Form;
         D.ComponentRenamed(&Form, "Main");
         D.RenameUnit("Unit1", "Main");
         // Form ends with this function while the designer lives on, so the pointer is taken back
         // first.
         D.RootComponent = nullptr;
       },
       "Sub Form1Click\nEnd Sub"},
      // JScript
      {"js", "a handler goes after the text", "var Count;", Create("Button1Click", ButtonEvent),
       "var Count;\n\nfunction Button1Click(Sender, Button)\n{\n\n}"},
      {"js", "no parameters: empty parentheses", "", Create("Tick", PlainEvent), "function Tick()\n{\n\n}"},
      {"js", "renaming keeps to the letter case", "function click(Sender)\n{\n}\nfunction Click(Sender)\n{\n}",
       Rename("Click", "Go"), "function click(Sender)\n{\n}\nfunction Go(Sender)\n{\n}"},
      {"js", "a handler on one line goes from its keyword through its brace", "x = 1; function A() { } y = 2;",
       Delete("A"), "x = 1;  y = 2;"},
      {"js", "only handlers without a token inside go",
       "function A(Sender)\n{\n}\nfunction B(Sender)\n{\n  if (x) { y(); }\n}\nfunction C()\n{\n  // later\n}",
       DeleteEmpty(), "function B(Sender)\n{\n  if (x) { y(); }\n}\nfunction C()\n{\n  // later\n}"},
      {"js", "used units", "var x;", AddUnits("Tools"), "//USEUNIT  Tools\nvar x;"},
      // Perl
      {"pl", "the parameters go into a comment", "my $x;", Create("Button1Click", ButtonEvent),
       "my $x;\n\nsub Button1Click # Sender, Button\n{\n\n}"},
      {"pl", "no parameters", "", Create("Tick", PlainEvent), "sub Tick \n{\n\n}"},
      {"pl", "empty handlers go", "sub A # Sender\n{\n}\nsub B\n{\n  print 1;\n}", DeleteEmpty(),
       "sub B\n{\n  print 1;\n}"},
      {"pl", "deleting keeps to the letter case", "sub a\n{\n}\nsub A\n{\n}", Delete("A"), "sub a\n{\n}"},
      {"pl", "renaming", "sub Tick # Sender\n{\n}", Rename("Tick", "Tock"), "sub Tock # Sender\n{\n}"},
      {"pl", "used units", "my $x;", AddUnits("Tools"), "#USEUNIT  Tools\nmy $x;"},
      // Python
      {"py", "a handler ends with its #def line", "x = 1", Create("Button1Click", ButtonEvent),
       "x = 1\n\ndef Button1Click(Sender, Button):\n\n#def"},
      {"py", "no parameters", "", Create("Tick", PlainEvent), "def Tick:\n\n#def"},
      {"py", "a handler with parameters and nothing in it is empty",
       "def A(Sender):\n\n#def\ndef B(Sender):\n  pass\n#def\ndef C:\n#def", DeleteEmpty(),
       "def B(Sender):\n  pass\n#def"},
      {"py", "deleting takes the handler through its #def line", "def A(Sender):\n  pass\n#def\nx = 1", Delete("A"),
       "x = 1"},
      {"py", "renaming ignores case", "def Tick(Sender):\n  pass\n#def", Rename("tick", "Tock"),
       "def Tock(Sender):\n  pass\n#def"},
      {"py", "used units", "x = 1", AddUnits("Tools"), "#USEUNIT  Tools\nx = 1"},
  };
  for (const TGolden& C : Cases) {
    SCOPED_TRACE(std::string(C.Extension) + ": " + C.What);
    // A new designer for each row, so no row sees the text another one left.
    auto D = Designer(C.Extension, C.Before);
    C.Action(*D);
    EXPECT_EQ(Text(), C.After);
  }
}

TEST_F(ScriptCodeDesigners, MethodStateTellsMissingEmptyAndFilled) {
  const struct {
    const char* Extension;
    const char* Text;
    const char* Name;
    // 0 means the handler is there with nothing in it, 1 that there is no such method, and 2 that
    // it has content. A comment counts as content, and so does a handler whose end is not found,
    // which keeps both from being taken for empty.
    Integer State;
  } Cases[] = {
      {"vbs", "Sub A(Sender)\nEnd Sub", "B", 1},
      {"vbs", "Sub A(Sender)\nEnd Sub", "a", 0},
      {"vbs", "Sub A\nEnd Sub\nSub B\n  X = 1\nEnd Sub", "A", 0},
      {"vbs", "Sub A\n  ' a note\nEnd Sub", "A", 2},
      {"vbs", "Sub A(Sender)", "A", 2},  // no end before the end of the text
      {"js", "function A()\n{\n}", "A", 0},
      {"js", "function A()\n{\n  /* */\n}", "A", 2},
      {"pl", "sub A # Sender\n{\n}", "A", 0},
      {"py", "def A(Sender):\n\n#def", "A", 0},
      {"py", "def A(Sender):\n  pass\n#def", "A", 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Extension) + ": " + C.Text);
    auto D = Designer(C.Extension, C.Text);
    EXPECT_EQ(D->GetMethodState(C.Name), C.State);
    // An empty handler exists too: only state 1 means missing.
    EXPECT_EQ(D->MethodExists(C.Name), C.State != 1);
  }
}

TEST_F(ScriptCodeDesigners, MethodsAreListedByParameterCount) {
  const struct {
    const char* Extension;
    const char* Text;
    // Null asks for every method. Otherwise the number of parameters decides and not their names:
    // A(S, B) fits the event with Sender and Button. Perl has its parameters only in a comment, so
    // there the type filters nothing.
    const TMethodTypeInfo* Type;
    const char* Names;
  } Cases[] = {
      {"vbs", "Sub A(Sender)\nEnd Sub\nSub B(Sender, Button)\nEnd Sub\nSub C\nEnd Sub", &ClickEvent, "A"},
      {"vbs", "Sub A(Sender)\nEnd Sub\nSub B(Sender, Button)\nEnd Sub\nSub C\nEnd Sub", &ButtonEvent, "B"},
      {"vbs", "Sub A(Sender)\nEnd Sub\nSub B(Sender, Button)\nEnd Sub\nSub C\nEnd Sub", &PlainEvent, "C"},
      {"vbs", "Sub A(Sender)\nEnd Sub\nSub B(Sender, Button)\nEnd Sub\nSub C\nEnd Sub", nullptr, "A,B,C"},
      {"js", "function A(S, B) { }\nfunction B() { }", &ButtonEvent, "A"},
      {"pl", "sub A # Sender\n{\n}\nsub B\n{\n}", &ButtonEvent, "A,B"},  // Perl lists every method
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Extension) + ": " + C.Names);
    auto D = Designer(C.Extension, C.Text);
    TStringList Names;
    D->GetMethods(C.Type, &Names);
    EXPECT_EQ(Names.CommaText(), C.Names);
  }
}

TEST_F(ScriptCodeDesigners, NewAndShownHandlersPutTheCaretOnTheirBody) {
  const struct {
    const char* Extension;
    const char* Text;
    // Lines count from 0, and the line is the first one of the body: after the header in VBScript
    // and Python, after the opening brace in JScript and Perl.
    Integer ShownLine;    // ShowMethod("A")
    Integer CreatedLine;  // CreateMethod("New", ClickEvent)
  } Cases[] = {
      {"vbs", "Dim X\nSub A(Sender)\n\nEnd Sub", 2, 6},
      {"js", "function A(Sender)\n{\n\n}", 2, 7},
      {"pl", "sub A # Sender\n{\n\n}", 2, 7},
      {"py", "def A(Sender):\n\n#def", 1, 5},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Extension);
    auto D = Designer(C.Extension, C.Text);
    std::vector<std::pair<Integer, Integer>> Shown;
    D->OnShowSource = [&](TObject*, Integer X, Integer Y) { Shown.push_back({X, Y}); };
    D->ShowMethod("A");
    // An unknown method must not call OnShowSource; the comparison below has room for two calls
    // only.
    D->ShowMethod("Missing");
    D->CreateMethod("New", &ClickEvent);
    EXPECT_EQ(Shown, (std::vector<std::pair<Integer, Integer>>{{0, C.ShownLine}, {0, C.CreatedLine}}));
    // The caret lands on the blank line that was written for the body.
    EXPECT_EQ(Lines.Strings(C.CreatedLine), "");
  }
}

TEST_F(ScriptCodeDesigners, TheApplicationMayAddToANewHandler) {
  auto D = Designer("vbs");
  // Called with the new handler's lines before they are part of the source. Index 1 is right below
  // the header, so the added line comes before the blank body line.
  D->OnGetMethodCode = [&](TObject* Sender, const AnsiString& Name, TStrings* Code) {
    EXPECT_EQ(Sender, D.get());
    EXPECT_EQ(Name, "Button1Click");
    Code->Insert(1, "  ' " + Name);
  };
  D->CreateMethod("Button1Click", &ClickEvent);
  EXPECT_EQ(Text(), "Sub Button1Click(Sender)\n  ' Button1Click\n\nEnd Sub");
}

TEST_F(ScriptCodeDesigners, UsedUnitsAreReadFromTheirCommentLines) {
  // A name ends before a space or a semicolon but may hold dots, colons and backslashes. The mark
  // must follow the comment sign directly and in capitals, and one inside a block comment does not
  // count.
  const struct {
    const char* Extension;
    const char* Text;
    const char* Units;
  } Cases[] = {
      {"vbs", "'USEUNIT  Lib1 ' the first\n' USEUNIT Spaced\n'USEUNIT C:\\lib\\My_Unit2.vbs\nDim X",
       "Lib1,C:\\lib\\My_Unit2.vbs"},
      {"js", "//USEUNIT Tools;\n/* //USEUNIT Hidden */", "Tools"},
      {"py", "#USEUNIT tools.helpers", "tools.helpers"},
      {"vbs", "'useunit lower", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    auto D = Designer(C.Extension, C.Text);
    TStringList Units;
    D->GetUsedUnits(&Units, true);
    EXPECT_EQ(Units.CommaText(), C.Units);
  }
}

TEST_F(ScriptCodeDesigners, DesignersWithoutHandlerRulesLeaveTheTextAlone) {
  for (const char* Extension : {"sql", "html", "pas"}) {
    SCOPED_TRACE(Extension);
    // The text has begin and end in it, so a designer that looked for places to write or delete
    // would find some.
    const char* Source = "select 1\nbegin end;\nend.";
    // sql has a designer for units but none for forms, as the table of extensions below shows,
    // hence the true.
    auto D = Designer(Extension, Source, true);
    TStringList Units;
    Units.Add("Tools");
    D->CreateMethod("A", &ClickEvent);
    D->DeleteEmptyMethods();
    // The pas designer is not given the units, so this test says nothing about how it handles
    // them.
    if (std::string_view(Extension) != "pas") D->AddUsedUnits(&Units, true);
    EXPECT_EQ(Text(), Source);
    EXPECT_FALSE(D->MethodExists("A"));
    EXPECT_EQ(D->GetMethodState("A"), 1);
  }
}

TEST_F(ScriptCodeDesigners, TheHtmlDesignerWritesItsPageOnlyWhenFresh) {
  auto D = Designer("htm", "old", true);
  // With false as the second argument the existing text stays. With true, below, the whole text is
  // replaced, and nothing of "old" remains around the page.
  D->InitSource("Page", false, false);
  EXPECT_EQ(Text(), "old");
  D->InitSource("Page", true, false);
  EXPECT_EQ(Text(), "<html>\n\n<head>\n<title>Page</title>\n</head>\n\n<body>\n</body>\n</html>");
}

TEST_F(ScriptCodeDesigners, IdentifiersMustNotBeTheLanguagesKeywords) {
  // Keywords are matched in any letter case, even for JScript and Python, where Function and DEF
  // would not be keywords to the language itself. A longer name that merely begins with one, such
  // as Begin1, is fine; an empty name or one that starts with a digit is not.
  const struct {
    const char* Extension;
    const char* Name;
    bool Valid;
  } Cases[] = {
      {"vbs", "Sub", false},     {"vbs", "end", false}, {"vbs", "Button1", true}, {"vbs", "1Button", false},
      {"js", "Function", false}, {"py", "DEF", false},  {"pas", "begin", false},  {"pas", "Begin1", true},
      {"sql", "select", false},  {"pl", "my", false},   {"pl", "", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Extension) + ": " + C.Name);
    EXPECT_EQ(Designer(C.Extension, "", true)->IsValidIdentifier(C.Name), C.Valid);
  }
}

TEST_F(ScriptCodeDesigners, TypeNamesFollowTheVariantTypeCode) {
  // The same code can have different names: 25 is Longint in VBScript and HResult in Pascal. Codes
  // below -1 or above 31 give an empty name, as do gaps such as 15 in Pascal, and JScript gives no
  // name for 3.
  const struct {
    const char* Extension;
    Integer Code;
    const char* Name;
  } Cases[] = {
      {"vbs", -1, "Color"},    {"vbs", 0, ""},        {"vbs", 3, "Long"},
      {"vbs", 14, "Decimal"},  {"vbs", 16, "Byte"},   {"vbs", 25, "Longint"},
      {"vbs", 31, "String"},   {"vbs", 32, ""},       {"vbs", -2, ""},
      {"js", 3, ""},           {"pas", -1, "TColor"}, {"pas", 2, "Smallint"},
      {"pas", 7, "TDateTime"}, {"pas", 15, ""},       {"pas", 19, "Cardinal"},
      {"pas", 25, "HResult"},  {"pas", 30, "PChar"},  {"pas", 31, "PWideChar"},
      {"pas", 32, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Extension) + " " + std::to_string(C.Code));
    EXPECT_EQ(Designer(C.Extension)->GetTypeName(C.Code), C.Name);
  }
}

TEST_F(ScriptCodeDesigners, EachExtensionHasItsUnitAndFormDesigner) {
  // The extension is matched without regard to case or a leading dot, so .SCRPAS finds the Pascal
  // form designer. Pascal is the one language here with different classes for units and forms.
  // Null means that there is no designer, either for the extension or for that use of it.
  const struct {
    const char* Extension;
    bool ForUnit;
    TClass Class;
  } Cases[] = {
      {"vbs", true, TVbsCodeDesigner::StaticClass()},
      {"vbs", false, TVbsCodeDesigner::StaticClass()},
      {"pas", true, TUnitCodeDesigner::StaticClass()},
      {"pas", false, TDelphiCodeDesigner::StaticClass()},
      {".SCRPAS", false, TDelphiCodeDesigner::StaticClass()},
      {"scrjs", true, TJsCodeDesigner::StaticClass()},
      {"scrpl", false, TPerlCodeDesigner::StaticClass()},
      {"py", false, TPythonCodeDesigner::StaticClass()},
      {"sql", true, TSqlCodeDesigner::StaticClass()},
      {"sql", false, nullptr},
      {"htm", true, THTMLCodeDesigner::StaticClass()},
      {"html", true, THTMLCodeDesigner::StaticClass()},
      {"tcl", false, nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Extension) + (C.ForUnit ? " unit" : " form"));
    EXPECT_EQ(FindCodeDesignerEx(C.Extension, C.ForUnit), C.Class);
  }
}

TEST_F(ScriptCodeDesigners, LinkedLinesComeFromAPropertyAndGoWithTheirHolder) {
  TVbsCodeDesigner D(nullptr);
  // Made on the heap, without an owner, because it has to be deleted while the designer is still
  // alive.
  auto* Holder = new TLinesHolder(nullptr);
  D.SetLink(Holder);
  EXPECT_EQ(D.GetStrings(), nullptr) << "no property named yet";
  D.SetPropName("Lines");
  EXPECT_EQ(D.GetStrings(), Holder->Lines());
  D.CreateMethod("A", &PlainEvent);
  // The header, a blank line and End Sub. The list was empty, so no separating line comes before
  // them.
  EXPECT_EQ(Holder->Lines()->Count(), 3);
  D.SetPropName("Tag");  // not a list
  // The link itself stays; naming Lines again brings the strings back.
  EXPECT_EQ(D.GetStrings(), nullptr);
  D.SetPropName("Lines");
  delete Holder;
  // The property name is still set, so it is the cleared link that keeps GetStrings from returning
  // a list that is gone.
  EXPECT_EQ(D.Link(), nullptr);
  EXPECT_EQ(D.GetStrings(), nullptr);
  D.CreateMethod("B", &PlainEvent);  // nothing to write into
}

}  // namespace
}  // namespace qw
