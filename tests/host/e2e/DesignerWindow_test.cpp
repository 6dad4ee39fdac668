// What a person meets around a designed form in the real program: the Form page scrolls to a form
// larger than it, a compile error's hint goes when the pointer leaves it, the Object Inspector
// names colours, takes a colour chosen from its list and shows a row's button at the first click,
// and the Tool Palette turns with the wheel.
#include <algorithm>

#include "Session.h"

namespace qwhost::e2e {
namespace {

using qw::DWORD;

/// Where the screen is dark in R (text, glyphs, lines), row by row: what an item's lit background
/// does not change.
struct TShot {
  TShot(TXServer& X, qw::TRect R) : Width(R.Width()), Height(R.Height()) {
    for (DWORD C : X.ScreenPixels(R)) Dark.push_back(((C >> 16 & 0xFF) + (C >> 8 & 0xFF) + (C & 0xFF)) < 3 * 128);
  }
  bool RowsEqual(int Row, const TShot& Other, int OtherRow) const {
    return std::equal(Dark.begin() + Row * Width, Dark.begin() + (Row + 1) * Width, Other.Dark.begin() + OtherRow * Width);
  }
  /// Whether this picture is Before moved up by D rows, but for the few rows a lit item's edges
  /// may take.
  bool Shows(const TShot& Before, int D) const {
    int Differ = 0;
    for (int Row = 0; Row + D < Height; ++Row) Differ += !RowsEqual(Row, Before, Row + D);
    return Differ <= 6;
  }
  /// How far the picture has moved up from Before (a scroll down), 0 when it has not.
  int MovedUpFrom(const TShot& Before) const {
    for (int D = 1; D < Height / 2; ++D)
      if (Shows(Before, D)) return D;
    return 0;
  }
  int Width, Height;
  std::vector<bool> Dark;
};

/// The value of an inspector row as a number.
int RowNumber(const TLines& Inspector, const std::string& Property) {
  for (const std::string& Row : Rows(Inspector))
    if (Row.starts_with(Property + " | ")) return std::stoi(Row.substr(Property.size() + 3));
  return -1;
}

// A form larger than the Form page gets scroll bars there; dragged to their ends, they bring the
// form's far corner into view, where a click selects the control that stands there.
TEST_F(E2E, AFormLargerThanTheFormPageScrollsToItsCorner) {
  const std::string Unit = Write("Large.pas", FormUnit("Large", "    Button1: TButton;\n  private\n  public\n"));
  Write("Large.dfm",
        "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Caption = 'Large'\n  ClientHeight = 587\n  ClientWidth = 733\n"
        "  object Button1: TButton\n    Left = 640\n    Top = 544\n    Width = 75\n    Height = 25\n"
        "    Caption = 'Corner'\n  end\nend\n");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Form, Panel;
  ASSERT_TRUE(S->ShowFormPage("Form1", Form));
  ASSERT_TRUE(S->Place("place control FormPanel", Panel));
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row ClientWidth | 733"); }, Last))
      << Joined(Last);
  // The form stands at the top left of the page's client area; the page's bars lie past its
  // right and bottom edges.
  const int Width = RowNumber(Last, "Width"), Height = RowNumber(Last, "Height"), Frame = (Width - 733) / 2;
  const TPoint Origin{Form.X - 733 / 2 - Frame, Form.Y - 587 / 2 - (Height - 587 - Frame)};
  const TPoint End{2 * Panel.X - Origin.X, 2 * Panel.Y - Origin.Y};
  auto InView = [&](TPoint P) { return P.X >= Origin.X && P.Y >= Origin.Y && P.X < End.X && P.Y < End.Y; };
  TPoint Corner;
  ASSERT_TRUE(S->Place("place control Corner", Corner));
  ASSERT_FALSE(InView(Corner)) << "the page is smaller than the form";

  const int Bar = 17, Grip = Bar + 4;  // the bars' arrow buttons, then their thumbs
  S->X.Drag({End.X + Bar / 2, Origin.Y + Grip}, {End.X + Bar / 2, End.Y + 40});
  S->X.Drag({Origin.X + Grip, End.Y + Bar / 2}, {End.X + 40, End.Y + Bar / 2});
  EXPECT_TRUE(PollUntil([&] { return S->Place("place control Corner", Corner) && InView(Corner); }, 5000))
      << "the corner scrolled into view: " << Corner.X << ", " << Corner.Y << " in " << Origin.X << ", " << Origin.Y
      << " - " << End.X << ", " << End.Y;
  S->X.Click(Corner);
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Button1"); }, Last))
      << "a click on the corner's button selects it:\n" << Joined(Last);
}

// A compile error's message shown over its mark goes when the pointer leaves the program's window,
// and when the Form page takes the editor's place under the pointer.
TEST_F(E2E, ACompileErrorsHintGoesWithThePointer) {
  const std::string Unit = Write("Faulty.pas", FormUnit("Faulty", "  private\n  public\n",
                                                        "procedure Greet;\n  ShowMessage('hello');\nend;\n\n"));
  Write("Faulty.dfm", "object Form1: TForm1\n  Caption = 'Faulty'\n  ClientHeight = 120\n  ClientWidth = 200\nend\n");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Contains(L, "Error line"); }, Last)) << Joined(Last);
  const int Line = std::stoi(Field(Last, "mark"));
  // Over the mark the message shows; the pointer comes to rest in two small moves.
  TPoint Mark;
  auto Hover = [&] {
    for (int Column = 3; Column < 12; ++Column) {
      if (!S->Place("place text " + std::to_string(Line) + " " + std::to_string(Column), Mark)) return false;
      S->X.MoveTo(Mark);
      S->X.MoveTo({Mark.X + 1, Mark.Y});
      if (S->WaitFor("popups", [](const TLines& L) { return Contains(L, "hint"); }, Last, 1500)) return true;
    }
    return false;
  };
  auto Gone = [&] { return S->WaitFor("popups", [](const TLines& L) { return !Contains(L, "hint"); }, Last); };
  ASSERT_TRUE(Hover()) << "the error's message shows over its mark:\n" << Joined(S->Ask("messages"));
  const qw::TRect Window = S->X.Geometry(S->Window());
  ASSERT_LT(Window.Right + 40, 1280) << "room beside the program's window";
  S->X.MoveTo({Window.Right + 40, Mark.Y});
  EXPECT_TRUE(Gone()) << "the pointer left the program's window:\n" << Joined(Last);
  ASSERT_TRUE(Hover());
  S->X.Key("F12");
  EXPECT_TRUE(Gone()) << "the Form page shows under the pointer:\n" << Joined(Last);
}

// In the Object Inspector a data grid's fixed colour shows by its name, a colour chosen from the list
// applies at once, and the Font row's "..." button is there at the first click.
TEST_F(E2E, TheInspectorsColourListAndFontButtonAnswerTheFirstClick) {
  const std::string Unit = Write("Colours.pas", FormUnit("Colours", "    DBGrid1: TDBGrid;\n  private\n  public\n"));
  Write("Colours.dfm",
        "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Caption = 'Colours'\n  ClientHeight = 240\n  ClientWidth = 320\n"
        "  object DBGrid1: TDBGrid\n    Left = 8\n    Top = 8\n    Width = 240\n    Height = 120\n  end\nend\n");
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Grid;
  ASSERT_TRUE(S->ShowFormPage("DBGrid1", Grid));
  S->X.Click(Grid);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | DBGrid1"); }, Last))
      << Joined(Last);
  EXPECT_TRUE(Contains(Last, "row FixedColor | clBtnFace")) << "the colour by its name:\n" << Joined(Last);

  // One click opens the list's editor; a colour clicked in the open list is taken, no Enter.
  ASSERT_TRUE(S->ClickValue("FixedColor"));
  S->X.Key("Alt+Down");
  std::vector<xcb_window_t> Popups;
  ASSERT_TRUE(PollUntil([&] { return !(Popups = S->X.Popups()).empty(); }, 5000)) << "the colours drop down";
  const qw::TRect List = S->X.Geometry(Popups.back());
  S->X.Click({List.Left + 20, List.Top + 6});
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row FixedColor | cl") && !Contains(L, "row FixedColor | clBtnFace"); },
                         Last))
      << "the colour chosen applies:\n" << Joined(Last);
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "yes"; }, Last)) << Joined(Last);

  // The Font row's button shows at the first click and opens the font dialog.
  ASSERT_TRUE(S->ClickValue("Font"));
  TPoint Button;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control ...", Button); }, 5000)) << "the row's button shows";
  S->X.Click(Button);
  EXPECT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "active Font"); }, Last)) << Joined(Last);
  S->X.Key("Escape");
}

// A turn of the wheel over the Tool Palette scrolls it, the keyboard staying in the editor; the
// other way it comes back.
TEST_F(E2E, TheToolPaletteTurnsWithTheWheel) {
  const std::string Unit = Write("Wheel.pas", FormUnit("Wheel", "  private\n  public\n"));
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TPoint Item;
  ASSERT_TRUE(S->Place("place palette TButton", Item));
  const qw::TRect Strip{Item.X - 40, Item.Y - 120, Item.X + 40, Item.Y + 120};
  // The pictures are taken with the pointer away from the palette, once they stand still.
  TPoint Away;
  ASSERT_TRUE(S->Place("place text 1 1", Away));
  auto Still = [&] {
    S->X.MoveTo(Away);
    TShot Shot(S->X, Strip);
    PollUntil([&] { return std::exchange(Shot, TShot(S->X, Strip)).Dark == Shot.Dark; }, 3000);
    return Shot;
  };
  const TShot Before = Still();
  S->X.Click(Item, 5);  // one turn down
  int Moved = 0;
  EXPECT_TRUE(PollUntil([&] { return (Moved = Still().MovedUpFrom(Before)) > 0; }, 5000)) << "the palette scrolls down";
  S->X.Click(Item, 4);  // and back up
  EXPECT_TRUE(PollUntil([&] { return Still().Shows(Before, 0); }, 5000)) << "the palette scrolls back by " << Moved;
  TLines Last;
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last))
      << "the keyboard stays in the editor:\n" << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
