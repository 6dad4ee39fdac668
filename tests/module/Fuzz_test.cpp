// Robustness of the code designers on damaged script units: every operation ends, in bounded time,
// without raising.
#include <gtest/gtest.h>

#include "module/PascalCodeDesigners.h"
#include "support/FuzzInputs.h"

#include "DesignerTesting.h"

namespace qw {
namespace {

using test::TFuzzInputs;
using test::TStopwatch;

// One script language: the extension that selects its designer, a well-formed unit to damage, and
// the fragments of its syntax that the damaging may use.
struct TLanguage {
  const char* Extension;
  const char* Seed;
  std::vector<std::string_view> Pieces;
};

const TLanguage Languages[] = {
    {"pas",
     "unit Unit1;\ninterface\nuses Windows, Forms; // ui\ntype\n  TForm1 = class(TForm)\n    Button1: TButton;\n"
     "    procedure Button1Click(Sender: TObject);\n  private\n  public\n  end;\nvar\n  Form1: TForm1;\n"
     "implementation\nuses Tools;\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n  try X; finally "
     "end;\nend;\n"
     "procedure TForm1.A;\nbegin\nend;\nend.",
     {"procedure ", "function ", "begin",  "end",    "end.",           ";",         ".",    "(",      ")",      ":",
      "uses ",      "private",   "public", "record", "implementation", "interface", "type", "class(", "TForm1", "Form1",
      "{",          "}",         "'",      "//"}},
    {"vbs",
     "'USEUNIT Lib\nSub Button1Click(Sender)\n  X = 1\nEnd Sub\nSub A\nEnd Sub\nFunction F\nEnd Function",
     {"Sub ", "End Sub", "Function ", "End", "(", ")", "'", "\"", "'USEUNIT "}},
    {"js",
     "//USEUNIT Lib\nfunction Button1Click(Sender)\n{\n  x = 1;\n}\nfunction A() { }",
     {"function ", "{", "}", "(", ")", "//", "/*", "*/", "'"}},
    {"pl",
     "#USEUNIT Lib\nsub Button1Click # Sender\n{\n  print 1;\n}\nsub A\n{\n}",
     {"sub ", "{", "}", "#", "<<", "\"", "$#"}},
    {"py",
     "#USEUNIT Lib\ndef Button1Click(Sender):\n  pass\n#def\ndef A:\n#def",
     {"def ", "#def", ":", "(", ")", "'''", "\"", "#"}},
};

class Fuzz : public test::DesignerTest {};

TEST_F(Fuzz, DesignersEndOnEveryDamagedUnit) {
  // The operations that list or create handlers need an event type; this one has the Sender
  // parameter that the seeds' Button1Click handlers take.
  const TMethodTypeInfo Click = test::Event("procedure(Sender: TObject) of object");
  TComponent Form(nullptr);
  Form.SetName("Form1");
  // Owned by Form, which frees it when the test ends.
  auto* Button = new TComponent(&Form);
  Button->SetName("Button1");
  TFuzzInputs Inputs;
  for (const TLanguage& L : Languages) {
    SCOPED_TRACE(L.Extension);
    for (const std::string& Input : Inputs.Corpus({L.Seed}, 300, L.Pieces)) {
      // Leaves only the inner loop; once the budget is spent, the remaining languages stop at
      // their first input as well.
      if (test::FuzzBudgetSpent()) break;
      // A new designer for each input, so nothing it remembers about one text can affect the next.
      auto D = Designer(L.Extension);
      D->RootComponent = &Form;
      // Some operations scan ahead from every header: bounded inputs keep each one quick, and an
      // operation that never ends still shows.
      const std::string_view Text = std::string_view(Input).substr(0, 4096);
      // The designer already edits the fixture's Lines, so replacing their text here hands it the
      // damaged unit.
      Lines.SetText(Text);
      TStopwatch Watch;
      try {
        // The operations run in sequence on the same lines, so later ones also meet whatever the
        // earlier ones left behind.
        TStringList Found;
        D->GetMethods(&Click, &Found);
        D->GetMethodState("A");
        D->ShowMethod("Button1Click");
        D->RenameMethod("Button1Click", "Renamed");
        D->DeleteMethod("A");
        D->DeleteEmptyMethods();
        D->CreateMethod("Created", &Click);
        D->GetUsedUnits(&Found, true);
        D->GetUsedUnits(&Found, false);
        // Found held the results of the queries until now; it is refilled with the names to add,
        // once for each value of the flag.
        Found.SetCommaText("Dialogs,Tools");
        D->AddUsedUnits(&Found, true);
        D->AddUsedUnits(&Found, false);
        // Button keeps its own name throughout; only the designer is told of the new ones.
        D->ComponentInserted(Button, "Button2");
        D->ComponentRenamed(Button, "Ok");
        D->ComponentDeleted(Button);
        D->ComponentRenamed(&Form, "Main");
        D->RenameUnit("Unit1", "Main");
      } catch (const std::exception& E) {
        ADD_FAILURE() << E.what() << " on " << testing::PrintToString(std::string(Text));
        // One exception ends the whole test, with the input that caused it in the message.
        return;
      }
      // The time covers all the operations on one input together, not each of them.
      ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs) << testing::PrintToString(std::string(Text));
    }
  }
}

}  // namespace
}  // namespace qw
