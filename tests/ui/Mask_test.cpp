// The masked edit: the mask language read into positions, typing that only takes what a position
// accepts, Text with and without the literals, and the check on leaving the edit.
#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/Clipbrd.h"
#include "ui/Mask.h"

namespace qw::test {
namespace {

TEST(EditMasks, FormatValuesAsTheMaskShowsThem) {
  const struct {
    const char* Mask;
    const char* Value;
    const char* Text;
  } Cases[] = {
      {"!99/99/0000;1;_", "12/31/2024", "12/31/2024"},
      {"000-0000;0;_", "5551234", "5551234"},
      {"000-0000;1;_", "555-12", "555-12  "},
      {">LL<ll;0;_", "abCD", "ABcd"},
      {"\\(000\\) 000;0;*", "123456", "123456"},
      {"\\(000\\) 000;1;*", "(123) 456", "(123) 456"},
      {"00:00;1;_", "12x4", "12:4 "},  // with literals: the value position by position
      {"", "anything", "anything"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatMaskText(C.Mask, C.Value), C.Text) << C.Mask;
}

TEST(EditMasks, RequiredPositionsDecideValidity) {
  TMask M("!99/99/0000;1;_");
  EXPECT_EQ(M.EmptyText(), U"__/__/____");
  EXPECT_EQ(M.FirstInvalid(U"12/31/2024"), -1);
  EXPECT_EQ(M.FirstInvalid(U"1_/31/2024"), -1);  // 9: optional
  EXPECT_EQ(M.FirstInvalid(U"12/31/20_4"), 8);
  EXPECT_TRUE(M.SaveLiterals());
  EXPECT_FALSE(TMask("00;0").SaveLiterals());
  EXPECT_EQ(TMask("LL;0;#").Blank(), U'#');
}

class MaskEdits : public OneFormTest {
protected:
  void SetUp() override {
    OneFormTest::SetUp();
    E = new TMaskEdit(F.get());
    E->SetParent(F.get());
    E->SetBounds(10, 10, 120, 24);
    Other = new TEdit(F.get());
    Other->SetParent(F.get());
    Other->SetBounds(10, 50, 120, 24);
    F->Show();
    Pump();
  }
  TMaskEdit* E = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(MaskEdits, TypingSkipsLiteralsAndRefusesWhatAPositionDoesNotTake) {
  E->SetEditMask("!99/99/0000;1;_");
  EXPECT_EQ(E->EditText(), "__/__/____");
  E->SetFocus();
  E->SetSelStart(0);
  InjectText("12a312024");
  Pump();
  EXPECT_EQ(E->EditText(), "12/31/2024");
  EXPECT_EQ(E->Text(), "12/31/2024");
  // Backspace blanks the position before the caret, stepping over literals.
  E->SetSelStart(6);
  InjectKeyStroke(VK_BACK);
  Pump();
  EXPECT_EQ(E->EditText(), "12/3_/2024");
  EXPECT_EQ(E->Text(), "12/3 /2024");
}

TEST_F(MaskEdits, LeavingWithARequiredPositionBlankRaisesAndKeepsTheFocus) {
  E->SetEditMask("00/00/0000;1;_");
  E->SetFocus();
  E->SetSelStart(0);
  InjectText("1231");
  Pump();
  EXPECT_TRUE(E->Modified());
  EXPECT_THROW(E->ValidateEdit(), EDBEditError);
  EXPECT_TRUE(E->Focused());
  EXPECT_EQ(E->SelStart(), 6);  // the first blank required position
  // Complete input passes; an unmodified edit is not checked.
  E->SetText("12/31/2024");
  EXPECT_NO_THROW(E->ValidateEdit());
  E->SetEditText("__/__/____");
  E->SetModified(false);
  EXPECT_NO_THROW(E->ValidateEdit());
}

TEST_F(MaskEdits, EscapePutsBackTheTextOfEntryAndCaseFollowsTheMask) {
  E->SetEditMask(">LL<ll;1;_");
  Other->SetFocus();
  E->SetText("ABcd");
  E->SetFocus();
  Pump();
  E->SetSelStart(0);
  InjectText("xy");
  Pump();
  EXPECT_EQ(E->Text(), "XYcd");
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(E->Text(), "ABcd");
  EXPECT_FALSE(E->Modified());
}

TEST_F(MaskEdits, PasteFillsInputPositionsOnly) {
  E->SetEditMask("000-0000;0;_");
  Clipboard()->SetAsText("55a51234");
  E->SetFocus();
  E->SetSelStart(0);
  E->PasteFromClipboard();
  EXPECT_EQ(E->EditText(), "555-1234");
  EXPECT_EQ(E->Text(), "5551234");
}

}  // namespace
}  // namespace qw::test
