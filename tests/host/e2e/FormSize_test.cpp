// A designed form's size through save and reopen, whatever scroll bars its controls give it.
#include "Session.h"

namespace qwhost::e2e {
namespace {

using qw::test::ReadFileText;

const char* const cForm =
    "object Form1: TForm1\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Caption = 'Form1'\n"
    "  ClientHeight = 200\n"
    "  ClientWidth = 300\n"
    "  object Button1: TButton\n"
    "    Left = 16\n"
    "    Top = 16\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Button1'\n"
    "  end\n"
    "end\n";

// The form made smaller than its button by dragging its corner shows both scroll bars; saved and
// opened again it has the size it was given, every time.
TEST_F(E2E, AFormWithScrollBarsOpensAgainAtTheSizeItWasSaved) {
  const std::string Unit = Write("Sized.pas", FormUnit("Sized", "    Button1: TButton;\n  private\n  public\n"));
  const std::string Form = Write("Sized.dfm", cForm);
  TPoint Shown;  // the centre of the form's client area, as saved
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round == 0 ? "made smaller and saved" : "opened and saved again");
    auto S = Start({"--open", Unit}, Unit);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    S->X.Key("F12");
    TPoint Centre;
    ASSERT_TRUE(PollUntil([&] { return S->Place("place control Form1", Centre); }, 10000)) << "the form page shows";
    if (Round == 0) {
      const TPoint Corner{Centre.X + 150 - 1, Centre.Y + 100 - 1};
      S->X.Drag(Corner, {Corner.X - 240, Corner.Y - 176});
      // The drag's end, not a step of it: the top left corner stays, so the centre of the client
      // area moves by half the change and half a scroll bar (17 pixels) more each way.
      ASSERT_TRUE(PollUntil([&] {
        return S->Place("place control Form1", Shown) && Shown.X == Centre.X - 129 && Shown.Y == Centre.Y - 97;
      }, 10000)) << "the form is smaller by the drag";
    } else {
      EXPECT_EQ(Centre.X, Shown.X) << "the form is as wide as it was";
      EXPECT_EQ(Centre.Y, Shown.Y) << "the form is as high as it was";
      S->X.Key("Ctrl+A");  // a change that keeps the scroll bars, so that the save writes the form
      S->X.Key("Ctrl+Right");
    }
    TLines Last;
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "yes"; }, Last)) << Joined(Last);
    S->X.Key("Ctrl+S");
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
    const std::string Saved = ReadFileText(Form);
    EXPECT_NE(Saved.find("  ClientHeight = 24\n"), std::string::npos) << Saved;
    EXPECT_NE(Saved.find("  ClientWidth = 60\n"), std::string::npos) << Saved;
  }
}

}  // namespace
}  // namespace qwhost::e2e
