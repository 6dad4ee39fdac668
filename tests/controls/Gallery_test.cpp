// One form with every control of the library in its normal, hot, pressed, focused and disabled
// looks, in the classic and the themed look: written to docs/images/controls-gallery-*.png and checked by
// sampled pixels, cell against cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/PushButtons.h"
#include "controls/ButtonEdits.h"
#include "controls/Combo.h"
#include "controls/DoubleRect.h"
#include "controls/Edits.h"
#include "controls/ExtCtrls.h"
#include "controls/Labels.h"
#include "controls/Lists.h"
#include "controls/Scrolls.h"
#include "controls/SpeedButtons.h"
#include "controls/SpinEdits.h"
#include "controls/ThemeParts.h"
#include "controls/UpDown.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Runs on the table cRows, where a row tells how to make a control, how big it is, where the mouse
// stands and which looks must differ. Build lays out a row per kind and a column per look, then
// forces the hot, pressed and disabled looks by messages and property calls. Picture takes the
// window and adds the focused looks one at a time. The test saves that picture, compares cells of
// a row with each other and samples colours that tell the parts apart. TGalleryButtonEdit just
// gives the button edit a glyph to draw.
class TGalleryButtonEdit : public TXPCustomButtonEdit {
public:
  using TXPCustomButtonEdit::TXPCustomButtonEdit;
  TBitmap* GetGlyph(TXPEditButton*) override { return GetEllipsisGlyph(); }
};

// The values index cLookNames and the five cells of a row, so their order must match the names. A
// new look also means changing the fixed 5 in Build and in the arrays.
enum TLook { lkNormal, lkHot, lkPressed, lkFocused, lkDisabled };
constexpr const char* cLookNames[] = {"Normal", "Hot", "Pressed", "Focused", "Disabled"};

/// The looks in which a control's picture must differ from its normal one.
enum TShows : unsigned { shHot = 1, shPressed = 2, shFocus = 4, shDisabled = 8, shThemedHot = 16 };

/// One row of the gallery: a kind of control, its size, the point the mouse stands on for the
/// hot and pressed looks, and the looks it has.
struct TRowKind {
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // owner as an argument.
  TControl* (*Make)(TComponent* Owner);
  // A width of 0 keeps the size the control gives itself, as for TXPTransButton.
  Integer Width, Height;
  // Counted from the control's own top left corner, as mouse messages expect.
  TPoint Mouse;
  // A set of TShows bits. A look that is not named here is simply not compared; shThemedHot counts
  // in the themed pass alone.
  unsigned Shows;
  bool Presses;  // a press is sent for the pressed look (a splitter's press would start a drag)
};

TAlphaBitmap* GreenGlyph() {
  // Made on the first call and kept for the whole run, so the buttons of both passes are given the
  // same glyph. The pixel 0xFF00A000 is opaque with green 160, the RGB(0, 160, 0) that the samples
  // later count 256 times, once for each of 16 by 16 pixels.
  static std::unique_ptr<TAlphaBitmap> G = [] {
    std::vector<DWORD> Pixels(16 * 16, 0xFF00A000);
    TStringStream In(Compressed(AlphaContent(16, 16, Pixels)));
    auto B = std::make_unique<TAlphaBitmap>();
    B->LoadFromStream(&In);
    return B;
  }();
  return G.get();
}

// Returns the exact type and not TControl*, so that a row can go on setting properties of its own
// kind. T needs a constructor taking the owner, and SetCaption.
template <class T>
T* Captioned(TComponent* Owner, const char* Caption) {
  auto* C = new T(Owner);
  C->SetCaption(Caption);
  return C;
}

// The row order is the order down the form, and cRows[R] always describes Cells[R]. The names are
// looked up again for the colour samples, so renaming a row means changing the samples too.
const TRowKind cRows[] = {
    {"TXPLabel",
     [](TComponent* O) -> TControl* { return Captioned<TXPLabel>(O, "Label"); },
     90,
     16,
     {5, 5},
     shDisabled,
     true},
    {"TXPHotLink",
     [](TComponent* O) -> TControl* { return Captioned<TXPHotLink>(O, "Hot link"); },
     90,
     16,
     {5, 5},
     shHot | shDisabled,
     true},
    {"TXPURLLabel",
     [](TComponent* O) -> TControl* {
       auto* L = Captioned<TXPURLLabel>(O, "example.org");
       L->SetURL("https://example.org/");
       return L;
     },
     90,
     16,
     {5, 5},
     shHot | shDisabled,
     false},
    {"TXPUnicodeLabel",
     [](TComponent* O) -> TControl* { return Captioned<TXPUnicodeLabel>(O, "Ünïcode"); },
     90,
     16,
     {5, 5},
     shDisabled,
     true},
    {"TXPEdit",
     [](TComponent* O) -> TControl* {
       auto* E = new TXPEdit(O);
       E->SetText("Text");
       return E;
     },
     90,
     21,
     {30, 8},
     shFocus | shDisabled,
     true},
    {"TXPSpinEdit",
     [](TComponent* O) -> TControl* {
       auto* E = new TXPSpinEdit(O);
       E->SetValue(42);
       return E;
     },
     90,
     21,
     {82, 5},
     shFocus | shDisabled,
     true},
    {"TXPWideSpinEdit",
     [](TComponent* O) -> TControl* {
       auto* E = new TXPWideSpinEdit(O);
       // Two to the power of 40 does not fit in 32 bits, so this row shows a value that needs the
       // wide edit.
       E->SetValue(Int64(1) << 40);
       return E;
     },
     90,
     21,
     {82, 15},
     shFocus | shDisabled,
     true},
    {"Button edit",
     [](TComponent* O) -> TControl* {
       auto* E = new TGalleryButtonEdit(O);
       E->SetText("File");
       return E;
     },
     90,
     21,
     {80, 10},
     shFocus | shDisabled,
     true},
    {"TXPComboBox",
     [](TComponent* O) -> TControl* {
       auto* C = new TXPComboBox(O);
       for (const char* S : {"Alpha", "Beta"}) C->Items()->Add(S);
       C->SetStyle(csDropDownList);
       // Comes after the items are added, since index 1 needs a second item to point at.
       C->SetItemIndex(1);
       C->SetShowButton2(true);
       return C;
     },
     90,
     22,
     {58, 10},
     shThemedHot | shPressed | shFocus | shDisabled,
     true},
    {"TXPUpDown",
     [](TComponent* O) -> TControl* { return new TXPUpDown(O); },
     32,
     16,
     {6, 8},
     shThemedHot | shPressed | shDisabled,
     true},
    {"TXPSpeedButton",
     [](TComponent* O) -> TControl* {
       auto* B = Captioned<TXPSpeedButton>(O, "Go");
       B->SetGlyph(GreenGlyph());
       B->SetTransparent(false);
       B->SetFlat(true);
       return B;
     },
     60,
     24,
     {10, 10},
     shHot | shPressed | shDisabled,
     true},
    {"TWinXPButton",
     [](TComponent* O) -> TControl* { return Captioned<TWinXPButton>(O, "Button"); },
     90,
     25,
     {10, 10},
     shThemedHot | shPressed | shFocus | shDisabled,
     true},
    {"TXPBitBtn",
     [](TComponent* O) -> TControl* {
       auto* B = Captioned<TXPBitBtn>(O, "Glyph");
       TBitmap G;
       G.SetSize(16, 16);
       G.Canvas()->Brush()->SetColor(clFuchsia);
       G.Canvas()->FillRect({0, 0, 16, 16});
       G.Canvas()->Brush()->SetColor(clGreen);
       // The green square runs from 3 up to 13, so it is 10 by 10 with a border of 3 around it.
       G.Canvas()->FillRect({3, 3, 13, 13});
       B->SetGlyph(&G);
       return B;
     },
     90,
     25,
     {10, 10},
     shThemedHot | shPressed | shFocus | shDisabled,
     true},
    {"TXPCheckBox",
     [](TComponent* O) -> TControl* {
       auto* C = Captioned<TXPCheckBox>(O, "Check");
       C->SetChecked(true);
       return C;
     },
     90,
     17,
     {6, 8},
     shThemedHot | shPressed | shFocus | shDisabled,
     true},
    {"TXPRadioButton",
     [](TComponent* O) -> TControl* {
       auto* R = Captioned<TXPRadioButton>(O, "Radio");
       // Each button gets a group of its own. In a shared group, checking one would uncheck the
       // one before, and just the last cell would still show its dot.
       static Integer Group = 0;
       R->SetGroupIndex(++Group);
       R->SetChecked(true);
       return R;
     },
     90,
     17,
     {6, 8},
     shThemedHot | shPressed | shFocus | shDisabled,
     true},
    {"TXPScrollBar",
     [](TComponent* O) -> TControl* {
       auto* B = new TXPScrollBar(O);
       // Position 30 in a range of 0 to 100 keeps the thumb away from both ends, so there is room
       // to scroll either way.
       B->SetParams(30, 0, 100);
       return B;
     },
     90,
     17,
     {84, 8},
     shThemedHot | shPressed | shDisabled,
     true},
    {"TXPListBox",
     [](TComponent* O) -> TControl* {
       auto* L = new TXPListBox(O);
       for (const char* S : {"Alpha", "Beta", "Gamma"}) L->Items()->Add(S);
       // The first row is selected, and the press at y 22 falls further down the list; the picture
       // must change with it, as shPressed demands.
       L->SetItemIndex(0);
       return L;
     },
     90,
     40,
     {20, 22},
     shPressed | shFocus | shDisabled,
     true},
    {"TXPSplitter",
     [](TComponent* O) -> TControl* {
       auto* S = new TXPSplitter(O);
       // An aligned splitter would be moved to an edge of the form and lose its place in the grid.
       S->SetAlign(alNone);
       S->SetDrawNotch(true);
       S->SetTransparent(false);
       return S;
     },
     90,
     8,
     {40, 4},
     0,
     false},
    {"TXPTransButton",
     [](TComponent* O) -> TControl* { return new TXPTransButton(O, cXPPanelExpandBtn, true); },
     0,
     0,
     {4, 4},
     shHot,
     false},
    {"TXPDoubleRect",
     [](TComponent* O) -> TControl* {
       auto* D = new TXPDoubleRect(O);
       D->SetTopCaption("In");
       D->SetBottomCaption("Out");
       return D;
     },
     90,
     40,
     {10, 10},
     0,
     false},
    {"TxpWebBrowser", [](TComponent* O) -> TControl* { return new TxpWebBrowser(O); }, 90, 44, {10, 10}, 0, false},
};

class XPGallery : public XPFormTest {
protected:
  static void SetUpTestSuite() {
    // This static function hides the base's one of the same name, so the base setup has to be
    // called by hand, before the units are started.
    XPFormTest::SetUpTestSuite();
    Initialize_XPLabels();
    Initialize_WinXPButtons();
    Initialize_XPScrolls();
    Initialize_XPExtCtrls();
    Initialize_XPDoubleRect();
    Initialize_XPLists();
    Initialize_XPCombo();
  }
  /// The gallery form: a row per kind, a column per look; Cells[row][look].
  void Build(bool Themed) {
    NewForm(Themed, Themed ? "Control library (themed)" : "Control library (classic)");
    // Controls are up to 90 wide, so a column of 100 leaves a gap of 10; the first 110 pixels hold
    // the row names.
    const Integer Left = 110, Column = 100;
    Integer Y = 26;
    for (int L = 0; L < 5; ++L) {
      auto* H = new TLabel(Form.get());
      H->SetParent(Form.get());
      H->SetBounds(Left + Column * L, 6, 90, 16);
      H->SetCaption(cLookNames[L]);
    }
    // The old pointers belong to the form of the previous pass and must not be used again.
    Cells.clear();
    for (const TRowKind& K : cRows) {
      auto* N = new TLabel(Form.get());
      N->SetParent(Form.get());
      N->SetBounds(8, Y, 100, 16);
      N->SetCaption(K.Name);
      std::array<TControl*, 5> Row{};
      Integer H = 0;
      for (int L = 0; L < 5; ++L) {
        TControl* C = K.Make(Form.get());
        // Gives names such as R0Normal and R0Hot. The row number keeps them unique, which
        // components of one owner must be.
        C->SetName(AnsiString("R") + std::to_string(Cells.size()) + cLookNames[L]);
        // With automatic sizing on, a label would shrink to its caption and ignore the bounds set
        // below.
        if (auto* W = dynamic_cast<TXPCustomLabel*>(C)) W->SetAutoSize(false);
        // Anchored left and top, so that resizing the form after the loop neither moves nor
        // stretches the cells.
        C->SetAnchors(TAnchors{akLeft, akTop});
        C->SetParent(Form.get());
        if (K.Width) C->SetBounds(Left + Column * L, Y, K.Width, K.Height);
        else C->SetBounds(Left + Column * L, Y, C->Width(), C->Height());
        H = std::max(H, C->Height());
        Row[size_t(L)] = C;
      }
      Cells.push_back(Row);
      // The tallest control sets the row's height, with 16 as the least for the name label: an
      // edit 21 high moves the next row down by 27.
      Y += std::max<Integer>(H, 16) + 6;
    }
    Form->SetBounds(20, 20, Left + 5 * Column + 10, Y + 40);
    Form->Show();
    Pump();
    // The mouse first stands on every hot and pressed control (no press has taken the mouse
    // yet), then the pressed ones are pressed.
    for (size_t R = 0; R < Cells.size(); ++R)
      for (TLook L : {lkHot, lkPressed}) {
        // Perform hands the message straight to the control, so many cells can look hot at once
        // although there is just one mouse.
        Cells[R][L]->Perform(CM_MOUSEENTER, 0, 0);
        Cells[R][L]->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(cRows[R].Mouse.X, cRows[R].Mouse.Y));
      }
    for (size_t R = 0; R < Cells.size(); ++R) {
      TControl* C = Cells[R][lkPressed];
      // A push button stays pressed while the others are pressed; the rest take a press.
      if (auto* B = dynamic_cast<TWinXPCustomButtonControl*>(C)) B->SetPressed(true);
      else if (cRows[R].Presses) C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cRows[R].Mouse.X, cRows[R].Mouse.Y));
      // Comes after the mouse messages and the layout, so this cell differs from the normal one by
      // nothing but being disabled.
      Cells[R][lkDisabled]->SetEnabled(false);
    }
    Pump();
  }
  /// The picture, with each focusable control of the focused column taken while it has the focus.
  std::unique_ptr<TWindowShot> Picture() {
    // Taken before the loop moves the focus, this shot supplies every cell outside the focused
    // column.
    auto P = std::make_unique<TWindowShot>(Form->Handle());
    for (auto& Row : Cells) {
      auto* W = dynamic_cast<TWinControl*>(Row[lkFocused]);
      // Controls without a window give null here and keep the look of the first shot, as do those
      // that cannot take the focus.
      if (!W || !W->CanFocus()) continue;
      W->SetFocus();
      Pump();
      // One control has the focus at a time, so each is shot by itself and its area alone is
      // copied into the result.
      P->TakeFrom(TWindowShot(Form->Handle()), W);
    }
    return P;
  }
  // Nothing moves this clock on, so whatever is timed by it stands still between the shots that
  // get compared.
  TManualClockScope Clock;
  // Plain pointers into the form, which owns the controls; they are good until the next Build.
  std::vector<std::array<TControl*, 5>> Cells;
};

TEST_F(XPGallery, EveryControlInEveryLook) {
  for (bool Themed : {false, true}) {
    SCOPED_TRACE(Themed ? "themed" : "classic");
    Build(Themed);
    std::unique_ptr<TWindowShot> P = Picture();
    // Saved before the comparisons, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(P->SaveToPNG(std::string(QW_DOCS_IMAGES) +
                             (Themed ? "/controls-gallery-themed.png" : "/controls-gallery-classic.png")));
    const COLORREF Face = SysRGB(clBtnFace);
    for (size_t R = 0; R < Cells.size(); ++R) {
      const TRowKind& K = cRows[R];
      const auto& C = Cells[R];
      SCOPED_TRACE(K.Name);
      // Something of its own is drawn in every look, and each look the control has shows.
      for (TControl* Cell : C) EXPECT_GT(Cell->ClientWidth() * Cell->ClientHeight() - P->Count(Cell, Face), 10);
      const bool Hot = (K.Shows & shHot) || (Themed && (K.Shows & shThemedHot));
      // Reads as an implication: where the row does not claim the look, the check passes without
      // comparing.
      EXPECT_TRUE(!Hot || !P->Same(C[lkHot], C[lkNormal])) << "hot";
      // Compared with the hot cell and not the normal one, because the pressed cell was made hot
      // first; against the normal cell the hot look alone would be enough to pass.
      EXPECT_TRUE(!(K.Shows & shPressed) || !P->Same(C[lkPressed], C[lkHot])) << "pressed";
      EXPECT_TRUE(!(K.Shows & shFocus) || !P->Same(C[lkFocused], C[lkNormal])) << "focused";
      EXPECT_TRUE(!(K.Shows & shDisabled) || !P->Same(C[lkDisabled], C[lkNormal])) << "disabled";
    }
    // Colours that tell each control's parts apart.
    auto Row = [&](const char* Name) -> const std::array<TControl*, 5>& {
      for (size_t R = 0; R < Cells.size(); ++R)
        if (std::string(cRows[R].Name) == Name) return Cells[R];
      // An unknown name is recorded as a failure, and the first row is returned so that the
      // reference stays valid and the test can go on.
      ADD_FAILURE() << Name;
      return Cells[0];
    };
    const COLORREF Green = RGB(0, 160, 0), Highlight = SysRGB(XPHighlightColor), Window = SysRGB(clWindow);
    // Both limits are inclusive, so 0 and 0 mean the colour must not appear. The 100000 stands for
    // no upper limit: the largest cell, 90 by 44, has 3960 pixels.
    struct {
      const char* Row;
      TLook Look;
      COLORREF Colour;
      int AtLeast, AtMost;
      const char* What;
    } const Samples[] = {
        {"TXPEdit", lkNormal, Window, 600, 100000, "the edit's fill"},
        {"TXPEdit", lkFocused, Highlight, 40, 100000, "the selected text on focus"},
        {"TXPComboBox", lkFocused, Highlight, 200, 100000, "a focused list-style combo"},
        {"TXPComboBox", lkNormal, Highlight, 0, 0, "an unfocused one"},
        {"TXPListBox", lkNormal, Highlight, 300, 100000, "the selected row"},
        {"TXPSpeedButton", lkNormal, Green, 256, 256, "the whole glyph"},
        {"TXPSpeedButton", lkDisabled, Green, 0, 0, "a disabled glyph is grey"},
        {"TXPHotLink", lkHot, SysRGB(clHotLight), 10, 100000, "the hot colour"},
        {"TXPHotLink", lkNormal, SysRGB(clHotLight), 0, 0, "not while cold"},
    };
    for (const auto& S : Samples) {
      // Tolerance 0 counts exact matches, which suits flat fills and keeps blended pixels out.
      const int N = P->Count(Row(S.Row)[S.Look], S.Colour, 0);
      EXPECT_GE(N, S.AtLeast) << S.Row << " " << cLookNames[S.Look] << ": " << S.What;
      EXPECT_LE(N, S.AtMost) << S.Row << " " << cLookNames[S.Look] << ": " << S.What;
    }
    const auto& Button = Row("TWinXPButton");
    if (Themed) {
      // The point at x 0 and y 12 lies on the left border, halfway down a button 25 high and well
      // away from the corners.
      EXPECT_EQ(P->At(Button[lkNormal], {0, 12}), SysRGB(xp::cThemeBorder));
      EXPECT_EQ(P->At(Button[lkHot], {0, 12}), SysRGB(xp::cThemeHotBorder));
      EXPECT_EQ(P->At(Button[lkPressed], {0, 12}), SysRGB(xp::cThemePressedBorder));
      EXPECT_EQ(P->At(Button[lkDisabled], {0, 12}), SysRGB(xp::cThemeDisabledBorder));
      EXPECT_GT(P->Count(Row("TXPCheckBox")[lkNormal], SysRGB(xp::cThemeMark)), 10) << "the check mark";
      EXPECT_LE(P->Count(Row("TXPEdit")[lkDisabled], Window), 60) << "a disabled edit has the light fill";
    } else {
      // One pixel in from the top left corner is where the light edge of a raised button runs;
      // pressing must take the highlight away from there.
      EXPECT_EQ(P->At(Button[lkNormal], {1, 1}), SysRGB(clBtnHighlight)) << "raised";
      EXPECT_NE(P->At(Button[lkPressed], {1, 1}), SysRGB(clBtnHighlight)) << "sunk";
      EXPECT_GT(P->Count(Row("TXPCheckBox")[lkNormal], SysRGB(clWindowText)), 10) << "the check mark";
    }
  }
}

}  // namespace
}  // namespace qw::test
