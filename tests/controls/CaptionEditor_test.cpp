// The caption editor's line count and its Escape key, and the path label's middle ellipsis.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Input.h"
#include "controls/PathLabel.h"
#include "controls/Startup.h"
#include "controls/CaptionEditor.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// The fixture takes a single start function, so the three units these tests use are started from
// one.
void StartCaptionEditor() {
  Initialize_XPLabels();
  Initialize_PathLabel();
  Initialize_XPCapEditDlg();
}

class XPCapEditDlg : public XPControlTest<StartCaptionEditor> {};

TEST_F(XPCapEditDlg, TheLineCountFollowsTheMemo) {
  std::unique_ptr<TXPCaptionEditForm> F(Construct<TXPCaptionEditForm>(Application));
  EXPECT_EQ(F->Caption(), "Caption Editor");
  EXPECT_EQ(F->ClientWidth(), 417);
  EXPECT_EQ(F->ActiveControl(), F->Memo);
  EXPECT_EQ(F->LineCount->Caption(), "0 line(s)");
  // The text is set from code and not typed, so the count has to follow any change of the memo.
  // Two line breaks make three lines, and the empty memo above counts as none.
  F->Memo->SetText("one\r\ntwo\r\nthree");
  EXPECT_EQ(F->LineCount->Caption(), "3 line(s)");
}

TEST_F(XPCapEditDlg, EscapeInTheMemoCancels) {
  std::unique_ptr<TXPCaptionEditForm> F(Construct<TXPCaptionEditForm>(Application));
  F->Show();
  F->Memo->SetFocus();
  Pump();
  // The key reaches the focused memo and not the form, so the memo has to hand Escape on. The form
  // is shown without a modal loop, which leaves ModalResult there to be read.
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(F->ModalResult(), mrCancel);
}

TEST_F(XPCapEditDlg, ALongPathKeepsItsStartAndEnd) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetBounds(20, 20, 300, 100);
  auto* L = new TPathLabel(F.get());
  L->SetParent(F.get());
  // With AutoSize on, the label would grow to the whole path and nothing would need shortening.
  L->SetAutoSize(false);
  L->SetBounds(10, 10, 120, 16);
  L->SetCaption("/home/user/projects/quill/scripts/very/deep/folder/unit.pas");
  L->Font()->SetColor(clBlack);
  F->Show();
  Pump();
  EXPECT_EQ(L->EllipsisPosition(), epPathEllipsis);
  TWindowShot S(F->Handle());
  // Text reaches both ends of the label, with the ellipsis somewhere between.
  auto Ink = [&](Integer X) {
    // A column has ink if one of its 16 pixels is near black. The tolerance lets smoothed edges of
    // letters count too.
    for (Integer Y = 0; Y < 16; ++Y)
      if (ColorDistance(S.At(L, {X, Y}), SysRGB(clBlack)) < 200) return true;
    return false;
  };
  bool Left = false, Right = false;
  for (Integer X = 0; X < 10; ++X) Left = Left || Ink(X);
  for (Integer X = 100; X < 120; ++X) Right = Right || Ink(X);
  EXPECT_TRUE(Left);
  EXPECT_TRUE(Right);
}

}  // namespace
}  // namespace qw::test
