// The containers and small controls in their normal, hot, pressed, focused and disabled looks, in
// the classic look, the library's own look (whose gallery form wears the library's frame) and the
// themed look: written to docs/images/controls-containers-*.png and checked by sampled pixels, cell
// against cell and against the colours each look draws with.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "controls/PathLabel.h"
#include "controls/RichListBox.h"
#include "controls/Startup.h"
#include "controls/FlatButtons.h"
#include "controls/ButtonSet.h"
#include "controls/CheckSet.h"
#include "controls/ExtEdits.h"
#include "controls/ExtPanels.h"
#include "controls/Groups.h"
#include "controls/PageControl.h"
#include "controls/Panels.h"
#include "controls/Progress.h"
#include "controls/Split.h"
#include "controls/SplitButton.h"
#include "controls/Status.h"
#include "controls/ThemeContainers.h"
#include "controls/ThemeForm.h"
#include "controls/Track.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Draws a table of controls, a row for each kind and a column for each look, in three drawing
// modes, saves each picture and checks its pixels. Rows describes the kinds with functions that
// make a control and bring it into a look. Build sets the mode, makes five copies of each kind and
// applies the hot, pressed and disabled looks; Picture then takes the shot and adds the focused
// cells one by one. The TLook values are also column numbers, for cLookNames and for the cell
// arrays, so their orders must agree. The drawing mode is global state, which TearDown sets back
// to classic.
enum TLook { lkNormal, lkHot, lkPressed, lkFocused, lkDisabled };
constexpr const char* cLookNames[] = {"Normal", "Hot", "Pressed", "Focused", "Disabled"};
/// shHotDrawn: a hot look only where the look draws one (the classic look has none for tabs and
/// tracks).
enum TShows : unsigned { shHot = 1, shPressed = 2, shFocus = 4, shDisabled = 8, shHotDrawn = 16 };

enum class TMode { Classic, Skin, Themed };
// Indexed by TMode and used in the form's caption and the file name: TMode::Skin is 1, so its
// picture is controls-containers-skin.png.
constexpr const char* cModeNames[] = {"classic", "skin", "themed"};

using TAction = std::function<void(TControl*)>;

/// A kind of control of the gallery: how to make one, its size, what makes it hot and pressed,
/// what takes the focus in it, and the looks it has.
struct TRowKind {
  // Also the key by which Row finds the cells. The first match wins, so a name must not occur
  // twice.
  const char* Name;
  // Gets only the owner; Build sets the name, parent and bounds afterwards.
  std::function<TControl*(TComponent*)> Make;
  Integer Width, Height;
  // Either may be empty, and Build then leaves that cell in its normal look.
  TAction Hot, Press;
  // May return a child of the cell instead of the cell itself. If it is empty, or gives null, the
  // focused cell keeps its first picture.
  std::function<TWinControl*(TControl*)> FocusTarget;
  // TShows bits, naming the looks that must differ in the picture. With 0 the row is only checked
  // for drawing something.
  unsigned Shows;
};

// Sends the messages straight to the control, so the real pointer stays where it is and many cells
// can be hot at once. P is in the control's own coordinates, x in the low word and y in the high
// word.
void MouseAt(TControl* C, TPoint P) {
  C->Perform(CM_MOUSEENTER, 0, 0);
  C->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(P.X, P.Y));
}
// Hovers first, as a real click would, and sends no button-up, so the control is still held down
// when the picture is taken.
void PressAt(TControl* C, TPoint P) {
  MouseAt(C, P);
  C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
}
// Copies P into the function, because Build calls it long after Rows has returned.
TAction HotAt(TPoint P) {
  return [P](TControl* C) { MouseAt(C, P); };
}
TAction PressedAt(TPoint P) {
  return [P](TControl* C) { PressAt(C, P); };
}
// Gives null for a control without a window, which Picture skips.
TWinControl* Self(TControl* C) { return dynamic_cast<TWinControl*>(C); }

template <class T>
T* Captioned(TComponent* Owner, const char* Caption) {
  auto* C = new T(Owner);
  C->SetCaption(Caption);
  return C;
}

// Casts to the common base of the page control and the tab control, so the rows of both can use
// it. The tabs must be laid out already, which holds as it is called from actions that run after
// the form is shown.
TPoint TabCentre(TControl* C, Integer I) {
  const TRect R = static_cast<TWinXPCustomTabControl*>(C)->TabRect(I);
  return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// After Make, each entry gives width, height, hot action, press action, focus target and looks.
// The order here is the order from top to bottom in the picture.
std::vector<TRowKind> Rows() {
  std::vector<TRowKind> R;
  R.push_back({"TXPExtPanel", [](TComponent* O) -> TControl* { return Captioned<TXPExtPanel>(O, ""); }, 120, 40,
               nullptr, nullptr, nullptr, 0});
  R.push_back({"Card panel",
               [](TComponent* O) -> TControl* {
                 auto* P = Captioned<TXPExtPanel>(O, "Card");
                 P->SetKind(epkMSMoney);
                 P->SetColor(clMSMoneyBlue);
                 return P;
               },
               120, 40, nullptr, nullptr, nullptr, 0});
  R.push_back({"TXPCollapsePanel", [](TComponent* O) -> TControl* { return Captioned<TXPCollapsePanel>(O, "Panel"); },
               120, 40,
               [](TControl* C) { static_cast<TXPCollapsePanel*>(C)->ExpandButton()->Perform(CM_MOUSEENTER, 0, 0); },
               [](TControl* C) { static_cast<TXPCollapsePanel*>(C)->SetExpanded(false); }, nullptr, shHot | shPressed});
  R.push_back({"TXPSplitPanel",
               [](TComponent* O) -> TControl* {
                 auto* S = new TXPSplitPanel(O);
                 // The list boxes belong to the same owner as the panel and get no parent here;
                 // the panel is given them as its two controls.
                 for (int Part = 1; Part <= 2; ++Part) {
                   auto* L = new TListBox(O);
                   L->Items()->Add(Part == 1 ? "Upper" : "Lower");
                   if (Part == 1) S->SetControl1(L);
                   else S->SetControl2(L);
                 }
                 // The same 120 x 50 that Build sets later, so the splitter is placed against the
                 // final height.
                 S->SetBounds(0, 0, 120, 50);
                 S->SetSplitterPosition(22);
                 return S;
               },
               120, 50, nullptr, nullptr, nullptr, 0});
  R.push_back({"TWinXPPageControl",
               [](TComponent* O) -> TControl* {
                 auto* P = new TWinXPPageControl(O);
                 for (const char* S : {"One", "Two"}) P->Tabs()->Add(S);
                 // Hover and press both aim at tab 1, the second one, so the changed drawing shows
                 // away from the first tab.
                 return P;
               },
               120, 50, [](TControl* C) { MouseAt(C, TabCentre(C, 1)); },
               [](TControl* C) { PressAt(C, TabCentre(C, 1)); }, Self, shHotDrawn | shPressed | shFocus | shDisabled});
  R.push_back({"Tabs at the bottom",
               [](TComponent* O) -> TControl* {
                 auto* T = new TWinXPTabControl(O);
                 for (const char* S : {"Left", "Right"}) T->Tabs()->Add(S);
                 T->SetTabPosition(tpBottom);
                 return T;
               },
               120, 50, [](TControl* C) { MouseAt(C, TabCentre(C, 1)); },
               [](TControl* C) { PressAt(C, TabCentre(C, 1)); }, Self, shHotDrawn | shPressed | shFocus | shDisabled});
  R.push_back({"TXPGroupBox", [](TComponent* O) -> TControl* { return Captioned<TXPGroupBox>(O, "Group"); }, 120, 40,
               nullptr, nullptr, nullptr, shDisabled});
  R.push_back({"TXPRadioGroup",
               [](TComponent* O) -> TControl* {
                 auto* G = Captioned<TXPRadioGroup>(O, "Radio");
                 G->Items()->SetCommaText("A,B");
                 G->SetColumns(2);
                 // Set after the items, since index 0 needs an item to point to. The same button 0
                 // is the focus target.
                 G->SetItemIndex(0);
                 return G;
               },
               120, 40, nullptr, nullptr,
               [](TControl* C) -> TWinControl* { return static_cast<TXPRadioGroup*>(C)->Buttons(0); },
               shFocus | shDisabled});
  R.push_back({"TXPRichListBox",
               [](TComponent* O) -> TControl* {
                 auto* L = new TXPRichListBox(O);
                 // The literal is split after \x02 because a hexadecimal escape takes all the hex
                 // digits that follow, and the B of "Bold" is one.
                 L->Items()->Add(
                     "\x02"
                     "Bold\x01 plain");
                 // Split for the same reason: 0000FF would otherwise be read as part of the
                 // escape.
                 L->Items()->Add(
                     "\x05"
                     "0000FFred");
                 L->SetItemIndex(0);
                 return L;
               },
               120, 40, nullptr, nullptr, nullptr, 0});
  R.push_back({"TXPHistoryEdit",
               [](TComponent* O) -> TControl* {
                 auto* H = new TXPHistoryEdit(O);
                 H->SetText("History");
                 return H;
               },
               120, 22, nullptr, nullptr, Self, shFocus | shDisabled});
  R.push_back({"TXPDirectoryEdit",
               [](TComponent* O) -> TControl* {
                 auto* E = new TXPDirectoryEdit(O);
                 E->SetText("/tmp");
                 return E;
               },
               120, 22, nullptr, nullptr, Self, shFocus | shDisabled});
  R.push_back({"TXPFileNameEdit",
               [](TComponent* O) -> TControl* {
                 auto* E = new TXPFileNameEdit(O);
                 E->SetText("unit.pas");
                 return E;
               },
               120, 22, nullptr, nullptr, Self, shFocus | shDisabled});
  R.push_back({"TXStatusBar",
               [](TComponent* O) -> TControl* {
                 auto* B = new TXStatusBar(O);
                 // Without this the bar could be docked to an edge of the form and leave the cell
                 // that Build gives it.
                 B->SetAlign(alNone);
                 B->SetSizeGrip(false);
                 B->Panels()->Add()->SetText("Ready");
                 return B;
               },
               120, 20, nullptr, nullptr, nullptr, 0});
  R.push_back({"TXPButton", [](TComponent* O) -> TControl* { return Captioned<TXPButton>(O, "Flat"); }, 80, 24,
               HotAt({10, 10}), PressedAt({10, 10}), nullptr, shHot | shPressed | shDisabled});
  R.push_back({"TXPPanel",
               [](TComponent* O) -> TControl* {
                 auto* P = Captioned<TXPPanel>(O, "Tab");
                 P->SetDrawLines(true);
                 return P;
               },
               120, 30, nullptr, nullptr, nullptr, 0});
  R.push_back({"TXPTrackBar",
               [](TComponent* O) -> TControl* {
                 auto* T = new TXPTrackBar(O);
                 T->SetPosition(5);
                 return T;
               },
               120, 45,
               [](TControl* C) {
                 // Asks for the thumb when the action runs, because its place depends on the size
                 // Build has set. The point is 2 pixels right and 4 down from the thumb's corner.
                 const TRect R = static_cast<TXPTrackBar*>(C)->ThumbRect();
                 MouseAt(C, {R.Left + 2, R.Top + 4});
               },
               [](TControl* C) {
                 const TRect R = static_cast<TXPTrackBar*>(C)->ThumbRect();
                 PressAt(C, {R.Left + 2, R.Top + 4});
               },
               Self, shHotDrawn | shPressed | shFocus | shDisabled});
  R.push_back({"TXPSplitButton", [](TComponent* O) -> TControl* { return Captioned<TXPSplitButton>(O, "Split"); }, 80,
               25, HotAt({10, 10}), [](TControl* C) { static_cast<TWinXPCustomButtonControl*>(C)->SetPressed(true); },
               Self, shPressed | shFocus | shDisabled});
  R.push_back({"TXPMultiButton",
               [](TComponent* O) -> TControl* {
                 auto* M = new TXPMultiButton(O);
                 M->Captions()->SetCommaText("A,B,C");
                 // The point (45, 12) is the middle of the 90 x 25 control, which holds three
                 // captions.
                 return M;
               },
               90, 25, HotAt({45, 12}), PressedAt({45, 12}), nullptr, shPressed | shDisabled});
  R.push_back({"TXPCheckBoxesControl",
               [](TComponent* O) -> TControl* {
                 auto* S = new TXPCheckBoxesControl(O);
                 for (const char* C : {"On", "Off"})
                   static_cast<TXPCheckBoxItem*>(S->CheckBoxes()->Add())->SetCaption(C);
                 // Item 0 exists only once the loop above has added it.
                 S->SetChecked(0, true);
                 return S;
               },
               120, 36, nullptr, nullptr, nullptr, 0});
  R.push_back({"TXPProgressBar",
               [](TComponent* O) -> TControl* {
                 auto* P = new TXPProgressBar(O);
                 // Gives the bar a filled part, whose colour the test counts in each drawing mode.
                 P->SetPosition(60);
                 return P;
               },
               120, 17, nullptr, nullptr, nullptr, 0});
  R.push_back(
      {"TPathLabel",
       [](TComponent* O) -> TControl* { return Captioned<TPathLabel>(O, "/home/user/scripts/folder/unit.pas"); }, 120,
       16, nullptr, nullptr, nullptr, shDisabled});
  return R;
}

class XPContainersGallery : public XPFormTest {
protected:
  static void SetUpTestSuite() {
    XPFormTest::SetUpTestSuite();
    for (auto* Start :
         {Initialize_XPLabels,    Initialize_WinXPButtons,  Initialize_XPExtCtrls,  Initialize_XPLists,
          Initialize_XPCombo,     Initialize_XPPanels,      Initialize_XPExtPanels, Initialize_XPSplit,
          Initialize_XPThemeForm, Initialize_XPPageControl, Initialize_XPGroups,    Initialize_XPExtEdits,
          Initialize_XPStatus,    Initialize_XPButton,      Initialize_XPTrack,     Initialize_XPSplitButton,
          Initialize_XPButtonSet, Initialize_XPCheckSet,    Initialize_XPProgress,  Initialize_PathLabel})
      Start();
  }
  // The two units ended here go before the base suite ends the units it started first.
  static void TearDownTestSuite() {
    Finalize_XPThemeForm();
    Finalize_XPExtEdits();
    XPFormTest::TearDownTestSuite();
  }
  // Frees the controls while their own look is still set. The classic look is restored here
  // because the base fixture itself only switches the themes off.
  void TearDown() override {
    Form.reset();
    SetLook(TMode::Classic);
    XPFormTest::TearDown();
  }
  // Three global settings together choose the mode. The skin needs themes off, the preference on
  // and version 5.0; the other two modes use 6.1 with the preference off. UpdateXPColors comes
  // last because it works the palette out from these settings.
  static void SetLook(TMode M) {
    SetXPThemesEnabled(M == TMode::Themed);
    UseLunaLook = M == TMode::Skin;
    SetXPSystemVersion(M == TMode::Skin ? TXPSystemVersion{5, 0} : TXPSystemVersion{6, 1});
    UpdateXPColors();
  }
  // Can be called repeatedly. The old form goes before the look changes, so no control lives
  // through a change of mode.
  void Build(TMode M) {
    Form.reset();
    SetLook(M);
    Form.reset(new TForm(Application, 0));
    Form->SetCaption(std::string("Containers (") + cModeNames[int(M)] + ")");
    ApplyXPThemeToForm(Form.get());  // the frame, in the library's own look
    // Column L starts at 150 + 132 * L: 150, 282, 414, 546 and 678. A cell 120 wide leaves a gap
    // of 12. The rows begin at 26, below the headings, which end at 22.
    const Integer Left = 150, Column = 132;
    Integer Y = 26;
    for (int L = 0; L < 5; ++L) {
      auto* H = new TLabel(Form.get());
      H->SetParent(Form.get());
      H->SetBounds(Left + Column * L, 6, 120, 16);
      H->SetCaption(cLookNames[L]);
    }
    // The old pointers died with the previous form.
    Cells.clear();
    Kinds = Rows();
    for (const TRowKind& K : Kinds) {
      auto* N = new TLabel(Form.get());
      N->SetParent(Form.get());
      N->SetBounds(8, Y, 140, 16);
      N->SetCaption(K.Name);
      std::array<TControl*, 5> Row{};
      for (int L = 0; L < 5; ++L) {
        TControl* C = K.Make(Form.get());
        // The row is added to Cells only after this loop, so Cells.size() is the number of the
        // current row: R0Normal, R0Hot and so on. The number keeps the names unique within the
        // form.
        C->SetName(AnsiString("R") + std::to_string(Cells.size()) + cLookNames[L]);
        C->SetParent(Form.get());
        C->SetBounds(Left + Column * L, Y, K.Width, K.Height);
        Row[size_t(L)] = C;
      }
      Cells.push_back(Row);
      Y += K.Height + 6;
    }
    // Comes after the loop because the height depends on the rows. The width is 150 + 660 + 10 =
    // 820.
    Form->SetBounds(20, 20, Left + 5 * Column + 10, Y + 50);
    Form->Show();
    Pump();
    // The looks are applied only now because some actions ask for tab and thumb rectangles, which
    // need final bounds. Focus is left to Picture, as only one control can have it at a time.
    for (size_t R = 0; R < Cells.size(); ++R) {
      if (Kinds[R].Hot) Kinds[R].Hot(Cells[R][lkHot]);
      if (Kinds[R].Press) Kinds[R].Press(Cells[R][lkPressed]);
      Cells[R][lkDisabled]->SetEnabled(false);
    }
    Pump();
  }
  // Starts from one shot of the whole form. Each focusable cell is then focused in turn, and just
  // its area is copied from a fresh shot, so the result shows many focused controls side by side,
  // which no single shot could.
  std::unique_ptr<TWindowShot> Picture() {
    auto P = std::make_unique<TWindowShot>(Form->Handle());
    for (size_t R = 0; R < Cells.size(); ++R) {
      if (!Kinds[R].FocusTarget) continue;
      TWinControl* W = Kinds[R].FocusTarget(Cells[R][lkFocused]);
      if (!W || !W->CanFocus()) continue;
      W->SetFocus();
      // Lets the control repaint with its focus before the next shot.
      Pump();
      P->TakeFrom(TWindowShot(Form->Handle()), Cells[R][lkFocused]);
    }
    return P;
  }
  const std::array<TControl*, 5>& Row(const char* Name) {
    for (size_t R = 0; R < Kinds.size(); ++R)
      if (std::string(Kinds[R].Name) == Name) return Cells[R];
    // An unknown name fails the test, but the first row is still returned so that the reference is
    // valid and the remaining checks can run.
    ADD_FAILURE() << Name;
    return Cells[0];
  }
  TManualClockScope Clock;
  std::vector<TRowKind> Kinds;
  // Runs parallel to Kinds: the same index gives a kind and its five cells. The form owns the
  // controls, so the pointers are good only until it is freed.
  std::vector<std::array<TControl*, 5>> Cells;
};

TEST_F(XPContainersGallery, EveryControlInEveryLook) {
  for (TMode M : {TMode::Classic, TMode::Skin, TMode::Themed}) {
    SCOPED_TRACE(cModeNames[int(M)]);
    Build(M);
    std::unique_ptr<TWindowShot> P = Picture();
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(P->SaveToPNG(std::string(QW_DOCS_IMAGES) + "/controls-containers-" + cModeNames[int(M)] + ".png"));
    // The form's background, against which a cell must stand out.
    const COLORREF Face = SysRGB(Form->Color());
    for (size_t R = 0; R < Cells.size(); ++R) {
      const TRowKind& K = Kinds[R];
      const auto& C = Cells[R];
      SCOPED_TRACE(K.Name);
      // Counts the pixels that are not background: a 120 x 40 cell has 4800, and at least 11 must
      // differ.
      for (TControl* Cell : C)
        EXPECT_GT(Cell->ClientWidth() * Cell->ClientHeight() - P->Count(Cell, Face), 10)
            << K.Name << ": something of its own";
      // A row with shHot is checked in each mode, one with shHotDrawn only outside classic. For
      // the page control this is false in classic and true in the other two.
      const bool Hot = (K.Shows & shHot) || ((K.Shows & shHotDrawn) && M != TMode::Classic);
      EXPECT_TRUE(!Hot || !P->Same(C[lkHot], C[lkNormal])) << K.Name << ": hot";
      // Compared with the hot cell, not the normal one: pressing usually includes hovering, so a
      // difference from normal could come from the hover alone.
      EXPECT_TRUE(!(K.Shows & shPressed) || !P->Same(C[lkPressed], C[lkHot])) << K.Name << ": pressed";
      EXPECT_TRUE(!(K.Shows & shFocus) || !P->Same(C[lkFocused], C[lkNormal])) << K.Name << ": focused";
      EXPECT_TRUE(!(K.Shows & shDisabled) || !P->Same(C[lkDisabled], C[lkNormal])) << K.Name << ": disabled";
    }
    // The colours each look draws its parts in.
    // Text is smoothed, so its colour is sought with a tolerance.
    auto Expect = [&](const char* RowName, TLook L, COLORREF Colour, int AtLeast, int AtMost, const char* What,
                      int Tolerance = 0) {
      // A tolerance of 0 counts exact matches. Both limits are inclusive, so 0 and 0 demand that
      // the colour is absent.
      const int N = P->Count(Row(RowName)[L], Colour, Tolerance);
      EXPECT_GE(N, AtLeast) << RowName << " " << cLookNames[L] << ": " << What;
      EXPECT_LE(N, AtMost) << RowName << " " << cLookNames[L] << ": " << What;
    };
    // More than the pixels of any cell here, so it means no upper limit.
    const int Any = 1 << 30;
    const COLORREF Highlight = SysRGB(clHighlight);
    switch (M) {
      case TMode::Classic:
        Expect("TXPProgressBar", lkNormal, Highlight, 200, Any, "highlight chunks");
        Expect("TXPTrackBar", lkNormal, SysRGB(clBtnHighlight), 50, Any, "the track's light inside");
        Expect("TWinXPPageControl", lkNormal, SysRGB(clBtnHighlight), 50, Any, "raised tab and pane edges");
        Expect("TXPGroupBox", lkNormal, SysRGB(clBtnShadow), 100, Any, "the etched frame");
        break;
      case TMode::Skin:
        Expect("TXPExtPanel", lkNormal, RGB(236, 233, 216), 500, Any, "the own look's face");
        // The number is D54600 in hexadecimal, stored as blue, green, red: blue 213, green 70, red
        // 0. The tolerance of 60 takes in smoothed text edges, so 3 pixels are enough.
        Expect("TXPGroupBox", lkNormal, SysRGB(TColor(13977088)), 3, Any, "the blue caption", 60);
        Expect("TXPGroupBox", lkDisabled, SysRGB(TColor(13977088)), 0, 0, "no blue when disabled", 60);
        // The reverse of the classic check: the same bar must not contain a single pixel of the
        // highlight colour.
        Expect("TXPProgressBar", lkNormal, Highlight, 0, 0, "skinned chunks, not the highlight");
        Expect("TWinXPPageControl", lkNormal, RGB(145, 155, 156), 40, Any, "the skinned tab borders");
        break;
      case TMode::Themed:
        Expect("TXPProgressBar", lkNormal, SysRGB(xp::cThemeProgressChunk), 200, Any, "the theme's chunks");
        Expect("TWinXPPageControl", lkNormal, SysRGB(xp::cThemeTabBorder), 40, Any, "the theme's tab borders");
        Expect("TWinXPPageControl", lkHot, SysRGB(xp::cThemeTabHotLine), 10, Any, "the hot tab's line");
        Expect("TXPGroupBox", lkNormal, SysRGB(xp::cThemeGroupText), 3, Any, "the theme's caption colour", 60);
        break;
    }
    if (M == TMode::Skin) {
      // The gallery form wears the library's frame: a blue caption bar above the client area.
      const COLORREF Bar = P->ScreenPixel(Form->ClientToScreen({Form->ClientWidth() / 2, -8}));
      EXPECT_GT(GetBValue(Bar), 150);
      EXPECT_LT(GetRValue(Bar), 100);
    }
  }
}

}  // namespace
}  // namespace qw::test
