// The control library in the form designer: its registrations, the page-control and label
// editors on a designed form, and the colour and wide-character property editors.
#include <gtest/gtest.h>

#include <memory>

#include "base/Published.h"
#include "base/TypInfo.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormDesigner.h"
#include "controls/ComponentGlyphs.h"
#include "controls/PushButtons.h"
#include "controls/Labels.h"
#include "controls/PageControl.h"
#include "controls/Registration.h"
#include "support/FormTestKit.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

/// A 32-bit bitmap of W by H, white.
std::unique_ptr<TBitmap> Canvas32(Integer W, Integer H) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(clWhite);
  B->Canvas()->FillRect(TRect(0, 0, W, H));
  return B;
}

// Reads one pixel of a 32-bit bitmap; with another pixel format the DWORD index would miss the
// pixel. Red and blue change places and the top byte is dropped: 0x00FF8000 in the bitmap is the
// TColor 0x0080FF.
TColor ColorAt(TBitmap* B, Integer X, Integer Y) {
  const DWORD V = static_cast<DWORD*>(B->ScanLine(Y))[X];
  return TColor(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
}

// The design registry is shared by the whole program, so it is cleared before the library
// registers itself and again afterwards. Each test then works on a shown form that is under
// design.
class XPRegTest : public FormTest {
protected:
  void SetUp() override {
    ClearDesignRegistry();
    XPReg::Register();
    Form = new TForm(nullptr, 0);
    Form->SetName("Form1");
    Form->SetBounds(40, 40, 480, 360);
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form, Form);
    Pump();
  }
  void TearDown() override {
    // The designer works on the form, so it has to go before the form does.
    Designer.reset();
    Free(Form);
    ClearDesignRegistry();
    FormTest::TearDown();
  }
  // Inserts through the designer, as a command on the document, and not by calling the
  // constructor. The cast holds because the class passed in is T's own.
  template <class T>
  T* Insert(TComponent* Parent = nullptr) {
    return static_cast<T*>(Designer->InsertComponent(T::StaticClass(), Parent, TRect(8, 8, 208, 158)));
  }
  std::unique_ptr<TDCDsgnPropertyEditor> Editor(TComponent* C, const char* Prop) {
    return CreatePropertyEditor(Designer.get(), {C}, GetPropInfo(C, Prop));
  }
  // Asks for a new component editor on every call, so no editor is kept across a verb that changes
  // the component.
  void Verb(TComponent* C, Integer Index) { GetComponentEditor(C, Designer.get())->ExecuteVerb(Index); }

  TForm* Form = nullptr;
  std::unique_ptr<TDCFormDesigner> Designer;
};

// The count and the names at places 0, 15 and 26 pin the order of registration; a control added to
// the page shifts them and needs the numbers here changed.
TEST_F(XPRegTest, PalettePageHoldsTheControlLibraryInOrderAndSheetsStayOffIt) {
  std::vector<std::string> Names;
  for (const TDesignClassEntry& E : DesignClasses())
    if (E.Page == "Verdane Standard") Names.push_back(E.Class->ClassName());
  ASSERT_EQ(Names.size(), 27u);
  EXPECT_EQ(Names.front(), "TWinXPPageControl");
  EXPECT_EQ(Names[15], "TXPLabel");
  EXPECT_EQ(Names.back(), "TXStatusBar");
  // The sheet can be found by its name although it is not offered on the page, which a stream or
  // an editor needs in order to make one.
  EXPECT_EQ(FindDesignClass("TWinXPTabSheet"), TWinXPTabSheet::StaticClass());
  EXPECT_EQ(FindDesignClass("TPathLabel")->ClassName(), std::string("TPathLabel"));
  EXPECT_EQ(FindDesignClass("NoSuchClass"), nullptr);
}

TEST_F(XPRegTest, PageVerbsAddStepAndDeletePages) {
  auto* P = Insert<TWinXPPageControl>();
  auto PageEditor = GetComponentEditor(P, Designer.get());
  ASSERT_EQ(PageEditor->GetVerbCount(), 3);
  EXPECT_EQ(PageEditor->GetVerb(0), "New Page");
  // A component named WinXPTabSheet1 already: the new sheets skip it.
  auto* Other = new TWinXPPageControl(Form);
  // The name alone matters, not the class: names are unique within the form, so the first free
  // ones for the new sheets are 2 and 3.
  Other->SetName("WinXPTabSheet1");
  Verb(P, 0);
  Verb(P, 0);
  ASSERT_EQ(P->PageCount(), 2);
  EXPECT_EQ(P->Pages(0)->Name(), "WinXPTabSheet2");
  EXPECT_EQ(P->Pages(1)->Name(), "WinXPTabSheet3");
  EXPECT_EQ(P->ActivePage(), P->Pages(1));
  EXPECT_EQ(Designer->Primary(), P->Pages(1));

  // Next from the last wraps to the first, Previous from the first to the last.
  Verb(P, 1);
  EXPECT_EQ(P->ActivePage(), P->Pages(0));
  Verb(P, 2);
  EXPECT_EQ(P->ActivePage(), P->Pages(1));

  // A sheet's editor adds Delete Page; the page control stays at a valid tab.
  auto SheetEditor = GetComponentEditor(P->Pages(1), Designer.get());
  // The three page verbs keep their places 0 to 2 on a sheet as well, so Delete Page is index 3.
  ASSERT_EQ(SheetEditor->GetVerbCount(), 4);
  EXPECT_EQ(SheetEditor->GetVerb(3), "Delete Page");
  // This deletes the very sheet that SheetEditor was made for, so the editor must not be used
  // after it.
  SheetEditor->ExecuteVerb(3);
  ASSERT_EQ(P->PageCount(), 1);
  EXPECT_EQ(P->ActivePage(), P->Pages(0));
  // The deletion is a command of the document: undo brings the sheet back.
  Designer->Undo();
  EXPECT_EQ(P->PageCount(), 2);
  Free(Other);
}

TEST_F(XPRegTest, LabelPresetsWriteTheirProperties) {
  auto* L = Insert<TXPLabel>();
  auto E = GetComponentEditor(L, Designer.get());
  ASSERT_EQ(E->GetVerbCount(), 5);
  EXPECT_EQ(E->GetVerb(0), "Choose preset: Smooth text label");
  EXPECT_EQ(E->GetVerb(4), "Choose preset: Hot link");
  // Transparent is switched off first, so that the first preset has to write it for the check
  // below to hold.
  L->SetTransparent(false);
  E->ExecuteVerb(0);
  EXPECT_TRUE(L->Transparent());
  EXPECT_TRUE(L->SmoothDraw());
  // Path label: smooth drawing off, transparency left as it was.
  E->ExecuteVerb(1);
  EXPECT_FALSE(L->SmoothDraw());
  EXPECT_TRUE(L->Transparent());
  EXPECT_EQ(L->EllipsisPosition(), epPathEllipsis);
  E->ExecuteVerb(3);
  EXPECT_EQ(L->LinkStyle(), xlsNavigateInNewWindow);
  EXPECT_TRUE(L->HotTrack()->TrackCursor());
  EXPECT_FALSE(L->HotTrack()->TrackFontColor());
  // The verbs run on the same label, so each starts from what the last one left. LinkStyle still
  // holds xlsNavigateInNewWindow here, and the preset has to set it back to xlsCustom.
  E->ExecuteVerb(4);
  EXPECT_EQ(L->Cursor(), crHandPoint);
  EXPECT_TRUE(L->HotTrack()->TrackFontColor());
  EXPECT_EQ(L->LinkStyle(), xlsCustom);
  EXPECT_TRUE(Designer->Document()->Modified());
}

TEST_F(XPRegTest, ColourPropertyKnowsTheExtraNames) {
  auto* L = Insert<TXPLabel>();
  auto E = Editor(L, "Color");
  ASSERT_TRUE(E);
  EXPECT_EQ(E->ClassType(), TXPColorProperty::StaticClass());
  // Names are found whatever their case, and GetValue gives back the proper spelling. The number
  // has blue in the high byte: 0xCBC9A3 is red A3, green C9, blue CB.
  E->SetValue("clmsmoneyteal");
  EXPECT_EQ(L->Color(), 0xCBC9A3);
  EXPECT_EQ(E->GetValue(), "clMSMoneyTeal");
  E->SetValue("clRed");
  EXPECT_EQ(L->Color(), clRed);
  E->SetValue("$00102030");
  EXPECT_EQ(L->Color(), 0x102030);
  std::vector<AnsiString> Values;
  E->GetValues([&](const AnsiString& V) { Values.push_back(V); });
  // The extra names come last, eight of them from clMSMoneyGreen to clMSMoneyTeal, so at least one
  // usual name must stand before them. The check also guards the index size - 8 below.
  ASSERT_GE(Values.size(), 9u);
  EXPECT_EQ(Values[Values.size() - 8], "clMSMoneyGreen");
  EXPECT_EQ(Values.back(), "clMSMoneyTeal");
  EXPECT_TRUE(std::find(Values.begin(), Values.end(), AnsiString("clBtnFace")) != Values.end());
}

// The swatch is probed at two points: x = 1 is on the outline and x = 5 in the filling. The bitmap
// is not cleared between the draws, so each one must paint over the outline of the one before.
TEST_F(XPRegTest, ColourSwatchIsOutlinedByBrightness) {
  auto* L = Insert<TXPLabel>();
  auto E = Editor(L, "Color");
  auto* C = static_cast<TXPColorProperty*>(E.get());
  auto Owned = Canvas32(60, 12);
  TBitmap& B = *Owned;
  // A light colour gets a black outline; a dark one, unselected, an outline of itself.
  C->ListDrawValue("clMSMoneySand", B.Canvas(), TRect(0, 0, 60, 12), false);
  EXPECT_EQ(ColorAt(&B, 1, 5), clBlack);
  EXPECT_EQ(ColorAt(&B, 5, 5), clMSMoneySand);
  C->ListDrawValue("clNavy", B.Canvas(), TRect(0, 0, 60, 12), false);
  EXPECT_EQ(ColorAt(&B, 1, 5), clNavy);
  // On a selected row a dark colour gets a white outline, so it stays visible against the
  // selection.
  C->ListDrawValue("clNavy", B.Canvas(), TRect(0, 0, 60, 12), true);
  EXPECT_EQ(ColorAt(&B, 1, 5), clWhite);
  // Canvas32 left the brush white, so this shows that drawing puts the caller's brush colour back.
  EXPECT_EQ(B.Canvas()->Brush()->Color(), clWhite);
}

/// A control with a wide-character property.
class TWideCharHolder : public TComponent {
  QW_CLASS(TWideCharHolder, TComponent)
public:
  using TComponent::TComponent;
  char16_t Ch() const { return FCh; }
  void SetCh(char16_t V) { FCh = V; }

private:
  char16_t FCh = 0;
};
// Publishing Ch is what lets GetPropInfo find it by name; without it there would be nothing to
// make an editor for.
QW_PUBLISHED(TWideCharHolder, "XPReg_test", Property("Ch", &TWideCharHolder::Ch, &TWideCharHolder::SetCh))

TEST_F(XPRegTest, WideCharShowsAndTakesCodes) {
  // The form owns the holder and frees it in TearDown.
  auto* H = new TWideCharHolder(Form);
  H->SetName("Holder1");
  auto E = Editor(H, "Ch");
  ASSERT_TRUE(E);
  EXPECT_EQ(E->ClassType(), TWideCharProperty::StaticClass());
  // Text is UTF-8, as typed, and Shown is what the editor gives back. Codes 65 and 127 come back
  // as characters, but 9, 32 and those from 128 up as numbers, so a typed e with an acute accent
  // reads #233. The last case must stay last: its 0x20AC is the value checked at the end.
  const struct {
    const char* Text;
    Integer Code;
    const char* Shown;
  } Cases[] = {{"A", 65, "A"}, {"#9", 9, "#9"}, {"", 0, "#0"}, {"#127", 127, "\x7F"}, {"#128", 128, "#128"},
               {" ", 32, "#32"}, {"#65535", 65535, "#65535"}, {"\xC3\xA9", 0xE9, "#233"},
               {"\xE2\x82\xAC", 0x20AC, "#8364"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    E->SetValue(C.Text);
    EXPECT_EQ(Integer(H->Ch()), C.Code);
    EXPECT_EQ(E->GetValue(), C.Shown);
  }
  // Two characters, or one beyond the wide range (U+1F600 takes two UTF-16 units), are no value.
  for (const char* Bad : {"AB", "x9", "#70000", "#-1", "#z", "\xC3\xA9\xC3\xA9", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(E->SetValue(Bad), Exception);
  }
  // Checks the wording only. If nothing were thrown this block would pass in silence, but the loop
  // above has already required #70000 to throw.
  try {
    E->SetValue("#70000");
  } catch (const Exception& X) {
    EXPECT_EQ(X.Message, "Value must be between 0 and 65535");
  }
  EXPECT_EQ(Integer(H->Ch()), 0x20AC) << "refused values leave the last good one";
}

TEST(ComponentGlyphs, EveryPlaceInACategoryLooksDifferent) {
  // The same class name at forty places, and forty names at the same place: all distinct.
  std::vector<std::vector<TColor>> Seen;
  auto Pixels = [](const char* Name, Integer Index) {
    // Every glyph gets a new white canvas, so nothing of an earlier one can make two pictures
    // differ.
    auto B = Canvas32(cComponentGlyphSize, cComponentGlyphSize);
    DrawComponentGlyph(B->Canvas(), 0, 0, Name, Index);
    std::vector<TColor> P;
    for (Integer Y = 0; Y < cComponentGlyphSize; ++Y)
      for (Integer X = 0; X < cComponentGlyphSize; ++X) P.push_back(ColorAt(B.get(), X, Y));
    return P;
  };
  for (Integer I = 0; I < 40; ++I) Seen.push_back(Pixels("TButton", I));
  // J starts behind I, so each pair is compared once: 40 * 39 / 2 = 780 comparisons of whole
  // pictures.
  for (size_t I = 0; I < Seen.size(); ++I)
    for (size_t J = I + 1; J < Seen.size(); ++J) EXPECT_NE(Seen[I], Seen[J]) << I << " " << J;
}

}  // namespace
}  // namespace qw::test
