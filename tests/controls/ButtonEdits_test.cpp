// Button edits: the embedded button's clicks and Ctrl+Enter, its visibility on a transparent
// edit, the text area beside it, and its faces and glyphs in both looks.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/ButtonEdits.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// A button edit whose glyph can be swapped per object through a function pointer. Without one it
// shows the ellipsis.
class TEllipsisEdit : public TXPCustomButtonEdit {
public:
  using TXPCustomButtonEdit::TXPCustomButtonEdit;
  TBitmap* GetGlyph(TXPEditButton*) override { return Glyph ? Glyph() : GetEllipsisGlyph(); }
  // Only counts, so a test can tell this virtual method from the OnButtonClick event.
  void ButtonClick() override { ++Clicks; }
  int Clicks = 0;
  TBitmap* (*Glyph)() = nullptr;
};

class XPButtonEdits : public XPFormTest {
protected:
  TEllipsisEdit* Add(Integer Top) {
    auto* E = new TEllipsisEdit(Form.get());
    E->SetParent(Form.get());
    E->SetBounds(10, Top, 145, 21);
    return E;
  }
};

TEST_F(XPButtonEdits, ButtonAndCtrlEnterClick) {
  TEllipsisEdit* E = Add(10);
  auto* Ok = new TButton(Form.get());
  Ok->SetParent(Form.get());
  Ok->SetBounds(10, 60, 75, 25);
  Ok->SetDefault(true);
  int Defaults = 0;
  Ok->OnClick = TNotifyEvent([&](TObject*) { ++Defaults; });
  Form->Show();
  E->SetFocus();
  Pump();
  // The bounds are in the form's coordinates: the edit ends at (155, 31), so the click lands at
  // (150, 23), inside the button at its right end.
  InjectClick(mbLeft, Form->Handle(), E->BoundsRect().BottomRight() - TPoint{5, 8});
  Pump();
  EXPECT_EQ(E->Clicks, 1) << "without a handler the button runs ButtonClick";
  std::vector<TObject*> Senders;
  // From here on the handler takes the click. Its Sender is the embedded button and not the edit,
  // which the check below pins down.
  E->OnButtonClick = TNotifyEvent([&](TObject* Sender) { Senders.push_back(Sender); });
  InjectKeyStroke(VK_RETURN, false, true);
  Pump();
  ASSERT_EQ(Senders.size(), 1u);
  EXPECT_EQ(Senders[0], E->Button());
  EXPECT_EQ(Defaults, 0) << "Ctrl+Enter stays with the edit";
  // With the button hidden, Ctrl+Enter has nothing to press, so the list of senders must stay at
  // one entry.
  E->SetShowButton(false);
  InjectKeyStroke(VK_RETURN, false, true);
  Pump();
  EXPECT_EQ(Senders.size(), 1u) << "nothing without the button";
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Defaults, 1) << "plain Enter is the dialog's";
}

TEST_F(XPButtonEdits, ATransparentEditShowsItsButtonOnlyWhenNeeded) {
  TEllipsisEdit* E = Add(10);
  auto* Other = Add(60);
  E->SetTransparent(true);
  Form->Show();
  Other->SetFocus();
  Pump();
  // The pointer is parked away from both edits first, since hovering would show the button as well
  // and hide what focus does.
  InjectMouseMove(Form->Handle(), {250, 120});
  Pump();
  // The visibility is asked for explicitly after focus changes. No such call follows the later
  // mouse moves, so there the edit has to update itself.
  E->SetButtonVisibility();
  EXPECT_FALSE(E->Button()->Visible());
  E->SetFocus();
  Pump();
  E->SetButtonVisibility();
  EXPECT_TRUE(E->Button()->Visible()) << "focused";
  // Focus leaves before the pointer arrives, so the mouse alone accounts for the button that shows
  // next.
  Other->SetFocus();
  InjectMouseMove(E->Handle(), {20, 5});
  Pump();
  EXPECT_TRUE(E->Button()->Visible()) << "under the mouse";
  InjectMouseMove(Form->Handle(), {250, 120});
  Pump();
  EXPECT_FALSE(E->Button()->Visible());
  EXPECT_TRUE(Other->Button()->Visible()) << "an opaque edit always shows it";
}

TEST_F(XPButtonEdits, TheTextEndsBeforeTheButton) {
  for (bool Themed : {false, true}) {
    // A new form per look, so the edit is created and measured with themes already on or off.
    NewForm(Themed);
    TEllipsisEdit* E = Add(10);
    Form->Show();
    Pump();
    // Right is exclusive, so one pixel stays free between the text area and the button.
    EXPECT_EQ(E->GetEditorBounds().Right, E->Button()->Left() - 1) << Themed;
    EXPECT_EQ(E->Button()->Left() + E->Button()->Width(), E->ClientWidth() - E->FrameWidth()) << Themed;
    E->SetShowButton(false);
    // Without the button the text runs up to the frame, less the inner margin that the button's
    // gap stood in for.
    EXPECT_EQ(E->GetEditorBounds().Right, E->ClientWidth() - E->FrameWidth() - E->InnerMargin()) << Themed;
  }
}

TEST(XPButtonEditFaces, ColorsSimilar) {
  struct {
    TColor A, B;
    bool Similar;
  } const Cases[] = {
      {TColor(0x808080), TColor(0x909090), true},   // greys close in lightness
      {TColor(0x808080), TColor(0xC0C0C0), false},  // greys apart
      {TColor(0x030303), TColor(0x000502), true},   // both nearly black
      {TColor(0xFAFAFA), TColor(0xF8FBFF), true},   // both nearly white
      {TColor(0xE3CBB9), TColor(0xE0C8B5), true},   // one face, a shade apart
      {TColor(0xE3CBB9), TColor(0x4D3D2F), false},  // the face and its arrow
      {clRed, clBlue, false},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ColorsSimilar(C.A, C.B), C.Similar) << std::hex << C.A << " " << C.B;
    // The comparison must not depend on which colour comes first, so each pair is also asked in
    // reverse.
    EXPECT_EQ(ColorsSimilar(C.B, C.A), C.Similar) << "either way round";
  }
}

TEST(XPButtonEditFaces, CleanFaceRunsSmoothsWhatStandsOut) {
  TSurfaceCanvas S(12, 3);
  S.Canvas.Brush()->SetColor(TColor(0xE3CBB9));
  S.Canvas.FillRect({0, 0, 12, 3});
  S.Canvas.Brush()->SetColor(TColor(0x4D3D2F));
  // Columns 4 to 6 have the face colour on both sides, so the run counts as a mark and is painted
  // over.
  S.Canvas.FillRect({4, 0, 7, 1});   // a mark inside the first row
  // Columns 8 to 11 have no face pixel after them, so nothing shows that the run is a mark and it
  // is kept.
  S.Canvas.FillRect({8, 1, 12, 2});  // one that reaches the end of the second
  CleanFaceRuns(&S.Canvas, {0, 0, 12, 3});
  for (Integer X = 0; X < 12; ++X) EXPECT_EQ(S.Canvas.Pixels(X, 0), TColor(0xE3CBB9)) << X;
  EXPECT_EQ(S.Canvas.Pixels(9, 1), TColor(0x4D3D2F)) << "a run to the row's end stays";
}

TEST_F(XPButtonEdits, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    NewForm(Themed, Themed ? "Button edits (themed)" : "Button edits (classic)");
    TBitmap* (*const Glyphs[])() = {GetEllipsisGlyph, GetComboButtonGlyph, GetDirectoryGlyph, GetFileNameGlyph};
    std::vector<TEllipsisEdit*> Edits;
    for (Integer I = 0; I < 4; ++I) {
      TEllipsisEdit* E = Add(10 + 30 * I);
      E->Glyph = Glyphs[I];
      E->SetText("C:/Scripts/Board.pas");
      Edits.push_back(E);
    }
    Edits[2]->SetEnabled(false);
    auto* Pressed = Add(130);
    Pressed->SetLeft(180);
    Form->Show();
    Pump();
    // Messages go straight to the button, so the hot look doesn't depend on where the real pointer
    // stands and can be shown together with a pressed one.
    Edits[1]->Button()->Perform(CM_MOUSEENTER, 0, 0);
    // The position is packed with X in the low word and Y in the high one: 5 | (5 << 16) is the
    // point (5, 5).
    Pressed->Button()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 5 | (5 << 16));
    Pump();
    SaveGallery("controls-buttonedits");
    TWindowShot Shot(Form->Handle());
    ASSERT_TRUE(Shot.Valid());
    // System colours are indexes, not RGB values, and have to be resolved before they can be
    // compared with pixels.
    auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
    EXPECT_EQ(Shot.Count(Edits[0]->Button(), Sys(clBtnText)), 12) << "three dots of four pixels";
    EXPECT_EQ(Shot.Count(Edits[0]->Button(), Sys(clFuchsia)), 0) << "the glyph's corner colour is transparent";
    EXPECT_GT(Shot.Count(Edits[2]->Button(), Sys(clBtnShadow)), 10) << "the disabled folder";
    // The colour must be absent and not just rare: a folder drawn enabled and then dimmed in
    // places would still leave some of these pixels.
    EXPECT_EQ(Shot.Count(Edits[2]->Button(), COLORREF(0x0080A0)), 0) << "not the enabled one";
    EXPECT_GT(Shot.Count(Edits[3]->Button(), Sys(clWhite)), 30) << "the page";
    if (Themed) {
      EXPECT_GT(Shot.Count(Edits[1]->Button(), COLORREF(0xFFF6EF)), 100) << "the hot face";
      EXPECT_GT(Shot.Count(Pressed->Button(), COLORREF(0xE3CBB9)), 100) << "the pressed face";
      for (TEllipsisEdit* E : Edits)
        EXPECT_EQ(Shot.Count(E->Button(), COLORREF(0x4D3D2F), 40), 0) << "the element's arrow is cleaned off";
    }
    // Pairs with the press above, so the button isn't left held down when the next round replaces
    // the form.
    Pressed->Button()->Perform(WM_LBUTTONUP, 0, 5 | (5 << 16));
  }
}

}  // namespace
}  // namespace qw::test
