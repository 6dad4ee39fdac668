// Rich edits tell of every selection change the user makes, keep protected text unless their
// owner allows the edit, and keep the attributes and tab stops they are given.
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/ComCtrls.h"
#include "ui/Hooks.h"

namespace qw::test {
namespace {

class RichEditing : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(10, 10, 400, 300);
    E = new TRichEdit(F.get());
    E->SetParent(F.get());
    E->SetBounds(0, 0, 300, 200);
    E->SetText("abc def");
    F->Show();
    E->SetFocus();
    Pump();
    E->SetSelStart(0);
    E->OnSelectionChange = [this](TObject*) { Seen.push_back({E->SelStart(), E->SelLength()}); };
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TRichEdit* E = nullptr;
  std::vector<std::pair<Integer, Integer>> Seen;
};

TEST_F(RichEditing, EveryKeyThatMovesTheSelectionTellsOfIt) {
  InjectKeyStroke(VK_RIGHT);
  InjectKeyStroke(VK_RIGHT, true);
  InjectText("X");
  InjectKeyStroke(VK_BACK);
  Pump();
  using P = std::pair<Integer, Integer>;
  EXPECT_EQ(Seen, (std::vector<P>{{1, 0}, {1, 1}, {2, 0}, {1, 0}}));
  EXPECT_EQ(E->Text(), "ac def");
  // A key that leaves the selection where it is tells nothing.
  Seen.clear();
  InjectKeyStroke(VK_SHIFT);
  Pump();
  EXPECT_TRUE(Seen.empty());
}

TEST_F(RichEditing, ProtectedTextChangesOnlyWhenTheOwnerAllows) {
  E->SetSelStart(4);
  E->SetSelLength(3);
  E->SelAttributes()->SetProtected(true);
  EXPECT_TRUE(E->SelAttributes()->Protected());
  std::vector<std::string> Asked;
  bool Allow = false;
  E->OnProtectChange = [&](TObject*, Integer Start, Integer End, bool& A) {
    Asked.push_back(std::to_string(Start) + "-" + std::to_string(End));
    A = Allow;
  };
  const struct {
    Integer SelStart, SelLength;
    Integer Key;  // a key, or 0 to type "Z"
    const char* Text;
  } Cases[] = {
      {5, 0, 0, "abc def"},          // typing inside protected text
      {5, 0, VK_DELETE, "abc def"},  // deleting a protected character
      {6, 1, 0, "abc def"},          // replacing a protected selection
      {1, 0, 0, "aZbc def"},         // unprotected text takes typing
      {4, 0, 0, "aZbcZ def"},        // and so does its end, before the protected text
  };
  for (const auto& C : Cases) {
    E->SetSelStart(C.SelStart);
    E->SetSelLength(C.SelLength);
    if (C.Key) InjectKeyStroke(C.Key);
    else InjectText("Z");
    Pump();
    EXPECT_EQ(E->Text(), C.Text) << C.SelStart;
  }
  EXPECT_EQ(Asked, (std::vector<std::string>{"5-5", "5-6", "6-7"}));
  Allow = true;
  E->SetSelStart(7);
  E->SetSelLength(1);
  InjectText("Q");
  Pump();
  EXPECT_EQ(E->Text(), "aZbcZ dQf");
}

TEST_F(RichEditing, AttributesAndTabStopsReadBackAsWritten) {
  E->SelectAll();
  TTextAttributes* A = E->SelAttributes();
  A->SetCharset(238);
  A->SetPitch(fpFixed);
  EXPECT_EQ(A->Charset(), 238);
  EXPECT_EQ(A->Pitch(), fpFixed);
  EXPECT_TRUE(A->ConsistentAttributes().Contains(caProtected));
  E->SetSelLength(2);
  A->SetProtected(true);
  E->SelectAll();
  EXPECT_FALSE(A->ConsistentAttributes().Contains(caProtected));
  TParaAttributes* P = E->Paragraph();
  P->SetTabCount(40);
  EXPECT_EQ(P->TabCount(), 32);
  P->SetTabCount(1);
  P->SetTab(2, 144);
  EXPECT_EQ(P->TabCount(), 3);
  EXPECT_EQ(P->Tab(2), 144);
  EXPECT_EQ(P->Tab(20), 0);
  EXPECT_THROW(P->Tab(-1), EListError);
}

// Printing belongs to the layer that has printers: the edit hands itself and the job's title to
// it, whole, and says plainly that it cannot print when no such layer is there.
TEST_F(RichEditing, PrintHandsTheTextToThePrintingLayer) {
  try {
    E->Print("Job");
    ADD_FAILURE() << "printed without a printer";
  } catch (const EInvalidOperation& Error) {
    EXPECT_EQ(Error.Message, "Cannot print: no printer is available");
  }
  static std::vector<std::pair<std::string, std::u32string>> Printed;
  Printed.clear();
  TScopedHooks Guard(
      &TUiHooks::PrintRichEdit, +[](TCustomRichEdit* Edit, const AnsiString& Title) {
        std::u32string Text;
        for (const auto& Run : Edit->FormattedText()) Text += Run.Text;
        Printed.emplace_back(Title, Text);
      });
  E->SetSelStart(4);
  E->SetSelLength(3);
  E->SelAttributes()->SetStyle({fsBold});
  E->Print("Letters");
  ASSERT_EQ(Printed.size(), 1u);
  EXPECT_EQ(Printed[0], (std::pair<std::string, std::u32string>{"Letters", U"abc def"}));
  // The formatted text is the whole text, in runs of one formatting each.
  const auto Runs = E->FormattedText();
  ASSERT_EQ(Runs.size(), 2u);
  EXPECT_EQ(Runs[0].Text, U"abc ");
  EXPECT_FALSE(Runs[0].Format.Style.Contains(fsBold));
  EXPECT_EQ(Runs[1].Text, U"def");
  EXPECT_TRUE(Runs[1].Format.Style.Contains(fsBold));
}

}  // namespace
}  // namespace qw::test
