// Code insight in the real program as the designer changes the form: a component placed from the
// Tool Palette is known to member completion in the form's unit at once.
#include <algorithm>

#include "Session.h"

namespace qwhost::e2e {
namespace {

bool IsNameChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

/// Whether a completion row lists the name (as a whole word).
bool ListsName(const std::string& Row, const std::string& Name) {
  for (size_t At = Row.find(Name); At != std::string::npos; At = Row.find(Name, At + 1)) {
    const size_t End = At + Name.size();
    if ((At == 0 || !IsNameChar(Row[At - 1])) && (End == Row.size() || !IsNameChar(Row[End]))) return true;
  }
  return false;
}

bool CompletionLists(const TLines& L, const std::string& Name) {
  const TLines R = Rows(L);
  return std::find(L.begin(), L.end(), "completion") != L.end() &&
         std::any_of(R.begin(), R.end(), [&](const std::string& Row) { return ListsName(Row, Name); });
}

// A new form from File > New; a button placed from the palette and double-clicked for its
// handler; in the handler "Button1." lists the button's members, not the global names.
TEST_F(E2E, AComponentJustPlacedIsKnownToMemberCompletion) {
  std::string File = Write("Start.pas", "begin\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->NewForm();
  if (HasFatalFailure()) return;
  TLines Last;

  TPoint Centre;
  if (!PollUntil([&] { return S->Place("place control Form1", Centre); }, 3000)) {
    S->X.Key("F12");
    ASSERT_TRUE(PollUntil([&] { return S->Place("place control Form1", Centre); }, 10000)) << "the form page shows";
  }
  TPoint Item;
  ASSERT_TRUE(S->Place("place palette TButton", Item));
  S->X.Click(Item);
  S->X.Click({Centre.X - 60, Centre.Y - 40});
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Button1"); }, Last))
      << Joined(Last);
  TPoint Button;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Button1", Button); }, 10000));
  S->X.DoubleClick(Button);
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return Contains(L, "procedure TForm1.Button1Click(Sender: TObject);"); }, Last))
      << Joined(Last);
  EXPECT_TRUE(Contains(Last, "    Button1: TButton;")) << "the designer wrote the field:\n" << Joined(Last);
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last))
      << "the code page shows with the caret in the handler:\n" << Joined(Last);
  // Typed at once, before code insight's timer has parsed the unit again.
  S->X.Type("  Button1.");
  auto Members = [](const TLines& L) { return CompletionLists(L, "Caption"); };
  EXPECT_TRUE(S->WaitFor("popups", Members, Last)) << "the button's members:\n" << Joined(Last);
  EXPECT_FALSE(CompletionLists(Last, "IntToStr")) << "no global names:\n" << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
