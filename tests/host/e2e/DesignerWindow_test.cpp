// What a person meets around a designed form in the real program: the Form page scrolls to a form
// larger than it (by its bars and by the wheel) and a delete there leaves the form in place, a
// compile error's hint goes when the pointer leaves it, the Object Inspector names colours, takes a
// colour chosen from its list and shows a row's button at the first click, and the Tool Palette
// turns with the wheel.
#include <algorithm>
#include <fstream>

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

/// Writes the unit Large.pas and its form file into Folder: the form of Width by Height at the top
/// left, a button "Near" close to the form's origin and a button "Corner" in its far corner.
/// Answers the unit's path.
std::string WriteLargeForm(const qw::test::TTempFolder& Folder, int Width, int Height) {
  std::ofstream(Folder.Path("Large.dfm"), std::ios::binary)
      << "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Caption = 'Large'\n  ClientHeight = " << Height
      << "\n  ClientWidth = " << Width << "\n  object Button1: TButton\n    Left = " << Width - 93 << "\n    Top = "
      << Height - 43
      << "\n    Width = 75\n    Height = 25\n    Caption = 'Corner'\n  end\n"
         "  object Button2: TButton\n    Left = 16\n    Top = 16\n    Width = 75\n    Height = 25\n"
         "    Caption = 'Near'\n  end\nend\n";
  std::ofstream(Folder.Path("Large.pas"), std::ios::binary)
      << FormUnit("Large", "    Button1: TButton;\n    Button2: TButton;\n  private\n  public\n");
  return Folder.Path("Large.pas");
}

/// The client area of the Form page on the screen, found while the form of ClientWidth by
/// ClientHeight stands unscrolled at its top left; the page's bars lie past its right and bottom
/// edges.
struct TFormPage {
  bool Find(TSession& S, int ClientWidth, int ClientHeight) {
    TPoint Form, Panel;
    if (!S.ShowFormPage("Form1", Form) || !S.Place("place control FormPanel", Panel)) return false;
    TLines Last;
    const std::string Row = "row ClientWidth | " + std::to_string(ClientWidth);
    if (!S.WaitFor("inspector", [&](const TLines& L) { return Contains(L, Row); }, Last)) return false;
    const int Width = RowNumber(Last, "Width"), Height = RowNumber(Last, "Height"), Frame = (Width - ClientWidth) / 2;
    Origin = {Form.X - ClientWidth / 2 - Frame, Form.Y - ClientHeight / 2 - (Height - ClientHeight - Frame)};
    End = {2 * Panel.X - Origin.X, 2 * Panel.Y - Origin.Y};
    return true;
  }
  bool InView(TPoint P) const { return P.X >= Origin.X && P.Y >= Origin.Y && P.X < End.X && P.Y < End.Y; }
  /// Drags both bars to their ends.
  void ScrollToTheCorner(TSession& S) const {
    S.X.Drag({End.X + Bar / 2, Origin.Y + Grip}, {End.X + Bar / 2, End.Y + 40});
    S.X.Drag({Origin.X + Grip, End.Y + Bar / 2}, {End.X + 40, End.Y + Bar / 2});
  }
  static constexpr int Bar = 17, Grip = Bar + 4;  // the bars' arrow buttons, then their thumbs
  TPoint Origin, End;
};

/// The value of the form's own Key line ("  Left = 0") in form text; -1 when there is none.
int RootValue(const std::string& FormText, const std::string& Key) {
  const size_t At = FormText.find("\n  " + Key + " = ");
  return At == std::string::npos ? -1 : std::stoi(FormText.substr(At + Key.size() + 6));
}

// A form larger than the Form page gets scroll bars there; dragged to their ends, they bring the
// form's far corner into view, where a click selects the control that stands there.
TEST_F(E2E, AFormLargerThanTheFormPageScrollsToItsCorner) {
  const std::string Unit = WriteLargeForm(Folder, 733, 587);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TFormPage Page;
  ASSERT_TRUE(Page.Find(*S, 733, 587)) << Joined(S->Ask("inspector"));
  TPoint Corner;
  ASSERT_TRUE(S->Place("place control Corner", Corner));
  ASSERT_FALSE(Page.InView(Corner)) << "the page is smaller than the form";

  Page.ScrollToTheCorner(*S);
  EXPECT_TRUE(PollUntil([&] { return S->Place("place control Corner", Corner) && Page.InView(Corner); }, 5000))
      << "the corner scrolled into view: " << Corner.X << ", " << Corner.Y << " in " << Page.Origin.X << ", "
      << Page.Origin.Y << " - " << Page.End.X << ", " << Page.End.Y;
  S->X.Click(Corner);
  TLines Last;
  EXPECT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Button1"); }, Last))
      << "a click on the corner's button selects it:\n" << Joined(Last);
}

// The page's scrolling is not the form's: with the page scrolled to the far corner of a large form,
// a button deleted there leaves the form's Left and Top as they were, in the Object Inspector and
// in the saved file.
TEST_F(E2E, ADeleteOnAScrolledFormPageLeavesTheFormWhereItIs) {
  const std::string Unit = WriteLargeForm(Folder, 1800, 1300);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TFormPage Page;
  ASSERT_TRUE(Page.Find(*S, 1800, 1300)) << Joined(S->Ask("inspector"));
  Page.ScrollToTheCorner(*S);
  TPoint Corner;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control Corner", Corner) && Page.InView(Corner); }, 5000));
  S->X.Click(Corner);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Button1"); }, Last))
      << Joined(Last);
  S->X.Key("Delete");
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | Form1"); }, Last))
      << "the form is selected once its button goes:\n" << Joined(Last);
  EXPECT_EQ(RowNumber(Last, "Left"), 0) << Joined(Last);
  EXPECT_EQ(RowNumber(Last, "Top"), 0) << Joined(Last);
  EXPECT_FALSE(S->Place("place control Corner", Corner)) << "the button is gone";
  if (!HasFailure()) S->SavePicture("form-page-scrolled-delete.png");
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  const std::string Saved = qw::test::ReadFileText(Folder.Path("Large.dfm"));
  EXPECT_EQ(RootValue(Saved, "Left"), 0) << Saved;
  EXPECT_EQ(RootValue(Saved, "Top"), 0) << Saved;
  EXPECT_EQ(Saved.find("Corner"), std::string::npos) << Saved;
  EXPECT_NE(Saved.find("Near"), std::string::npos) << Saved;
}

// The wheel scrolls the Form page, turned over the designed form or over the page's scroll bar;
// the form stays as it is.
TEST_F(E2E, TheWheelScrollsTheFormPage) {
  const std::string Unit = WriteLargeForm(Folder, 1800, 1300);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TFormPage Page;
  ASSERT_TRUE(Page.Find(*S, 1800, 1300)) << Joined(S->Ask("inspector"));
  TPoint Near, Before;
  ASSERT_TRUE(S->Place("place control Near", Before));
  const TPoint OverForm{Page.Origin.X + 300, Page.Origin.Y + 200};
  const TPoint OverBar{Page.End.X + TFormPage::Bar / 2, (Page.Origin.Y + Page.End.Y) / 2};
  auto Turn = [&](TPoint At, int Button, int Notches) {
    for (int I = 0; I < Notches; ++I) S->X.Click(At, Button);
  };
  Turn(OverForm, 5, 3);  // down
  int AfterForm = 0;
  EXPECT_TRUE(PollUntil([&] { return S->Place("place control Near", Near) && (AfterForm = Near.Y) < Before.Y; }, 5000))
      << "turned over the form, the page scrolls down: " << Near.Y << " from " << Before.Y;
  EXPECT_EQ(Near.X, Before.X) << "and not across";
  Turn(OverBar, 5, 3);
  EXPECT_TRUE(PollUntil([&] { return S->Place("place control Near", Near) && Near.Y < AfterForm; }, 5000))
      << "turned over the scroll bar, further: " << Near.Y << " from " << AfterForm;
  if (!HasFailure()) S->SavePicture("form-page-wheel.png");
  Turn(OverForm, 4, 6);  // up, back to the top
  EXPECT_TRUE(PollUntil([&] { return S->Place("place control Near", Near) && Near.Y == Before.Y; }, 5000))
      << "turned back up: " << Near.Y << " from " << Before.Y;
  TLines Last;
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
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
