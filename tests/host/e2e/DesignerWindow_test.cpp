// What a person meets around a designed form in the real program: the Form page scrolls to a form
// larger than it, a compile error's hint goes when the pointer leaves it, the Object Inspector's
// lists and buttons answer the first click, and the Tool Palette turns with the wheel.
#include <algorithm>

#include "Session.h"

namespace qwhost::e2e {
namespace {

using qw::DWORD;

/// The screen's pixels in R, row by row.
struct TShot {
  TShot(TXServer& X, qw::TRect R) : Width(R.Width()), Height(R.Height()), Pixels(X.ScreenPixels(R)) {}
  bool RowsEqual(int Row, const TShot& Other, int OtherRow) const {
    return std::equal(Pixels.begin() + Row * Width, Pixels.begin() + (Row + 1) * Width,
                      Other.Pixels.begin() + OtherRow * Width);
  }
  /// How far the picture has moved up from Before (a scroll down), 0 when it has not.
  int MovedUpFrom(const TShot& Before) const {
    for (int D = 1; D < Height / 2; ++D) {
      bool Same = true;
      for (int Row = 0; Same && Row + D < Height; ++Row) Same = RowsEqual(Row, Before, Row + D);
      if (Same) return D;
    }
    return 0;
  }
  int Width, Height;
  std::vector<DWORD> Pixels;
};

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
  // The pictures are taken with the pointer away from the palette, so that no item is lit.
  TPoint Away;
  ASSERT_TRUE(S->Place("place text 1 1", Away));
  auto Still = [&] {
    S->X.MoveTo(Away);
    std::vector<DWORD> Last;
    TShot Shot(S->X, Strip);
    PollUntil([&] { return std::exchange(Last, TShot(S->X, Strip).Pixels) == (Shot = TShot(S->X, Strip)).Pixels; }, 3000);
    return Shot;
  };
  const TShot Before = Still();
  S->X.Click(Item, 5);  // one turn down
  int Moved = 0;
  EXPECT_TRUE(PollUntil([&] { return (Moved = Still().MovedUpFrom(Before)) > 0; }, 5000)) << "the palette scrolls down";
  S->X.Click(Item, 4);  // and back up
  EXPECT_TRUE(PollUntil([&] { return Still().Pixels == Before.Pixels; }, 5000)) << "the palette scrolls back by " << Moved;
  TLines Last;
  EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "focused") == "yes"; }, Last))
      << "the keyboard stays in the editor:\n" << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
