// The extended combo box: its items and its strings kept as one list, the sorted strings, the
// styles and the images drawn before the text of the list's items and of the edit.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Gdi.h"
#include "ui/ComboBoxEx.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw::test {
namespace {

class ExtendedCombo : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 300, 200);
    C = new TComboBoxEx(F.get());
    C->SetParent(F.get());
    C->SetBounds(10, 10, 120, 21);
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::vector<AnsiString> Captions() const {
    std::vector<AnsiString> Out;
    for (Integer I = 0; I < C->ItemsEx()->Count(); ++I) Out.push_back(C->ItemsEx()->ComboItems(I)->Caption());
    return Out;
  }
  std::vector<AnsiString> Strings() const {
    std::vector<AnsiString> Out;
    for (Integer I = 0; I < C->Items()->Count(); ++I) Out.push_back(C->Items()->Strings(I));
    return Out;
  }
  std::unique_ptr<TForm> F;
  TComboBoxEx* C = nullptr;
};

TEST_F(ExtendedCombo, ItemsAndStringsStayOneList) {
  TComboExItems* Ex = C->ItemsEx();
  Ex->AddItem("one", 0, 1, -1, 0, nullptr);
  Ex->AddItem("two", 0, 1, -1, 2, nullptr);
  EXPECT_EQ(Strings(), (std::vector<AnsiString>{"one", "two"}));
  // An item made alone tells the combo box before it is whole.
  Ex->Add()->SetCaption("three");
  EXPECT_EQ(Strings(), (std::vector<AnsiString>{"one", "two", "three"}));
  Ex->Delete(2);
  // Changes through the strings make, rename and remove items.
  C->Items()->Insert(1, "half");
  C->Items()->SetStrings(0, "ONE");
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"ONE", "half", "two"}));
  EXPECT_EQ(Ex->ComboItems(2)->Indent(), 2) << "the items after the new one keep their values";
  C->Items()->Delete(1);
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"ONE", "two"}));
  // The edit follows the chosen item's caption.
  C->SetItemIndex(1);
  Ex->ComboItems(1)->SetCaption("deux");
  EXPECT_EQ(C->Text(), "deux");
  EXPECT_EQ(C->SelectedItem(), Ex->ComboItems(1));
  // The strings object makes items with their data and sorts them.
  TComboBoxExStrings* S = C->Strings();
  int Tag = 0;
  S->AddItem("b", 3, -1, -1, 0, &Tag);
  S->SetSortType(stText);
  S->Add("a");
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"a", "b", "deux", "ONE"}));
  EXPECT_EQ(Strings(), Captions());
  EXPECT_EQ(S->Objects(1), reinterpret_cast<TObject*>(&Tag));
  EXPECT_THROW(S->Insert(9, "x"), EListError);
  Ex->Clear();
  EXPECT_EQ(C->Items()->Count(), 0);
  EXPECT_EQ(C->ItemIndex(), -1);
}

TEST_F(ExtendedCombo, StylesChooseTheEditAndHowTextsMatch) {
  C->ItemsEx()->AddItem("Apple", -1, -1, -1, 0, nullptr);
  C->SetStyle(csExDropDownList);
  EXPECT_EQ(C->TCustomComboBox::Style(), csDropDownList);
  C->SetText("APPLE");
  EXPECT_EQ(C->ItemIndex(), 0) << "texts match without regard to case by default";
  C->SetStyleEx(TComboBoxExStyles{csExCaseSensitive});
  C->SetText("APPLE");
  EXPECT_EQ(C->ItemIndex(), -1);
  // An editable combo replaces its selected text.
  C->SetStyle(csExDropDown);
  C->SetText("hello");
  C->SetSelStart(1);
  C->SetSelLength(3);
  C->SetSelText("EY");
  EXPECT_EQ(C->Text(), "hEYo");
  EXPECT_EQ(C->SelStart(), 3);
  // Without the size limit the height is not tied to the font.
  C->SetStyleEx(TComboBoxExStyles{csExNoSizeLimit});
  C->SetHeight(60);
  EXPECT_EQ(C->Height(), 60);
}

/// Whether any pixel of R has the colour.
bool Has(HDC DC, TRect R, TColor Colour) {
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X)
      if (GetPixel(DC, X, Y) == COLORREF(ColorToRGB(Colour))) return true;
  return false;
}

TEST_F(ExtendedCombo, ImagesComeBeforeTheTextIndentedByLevel) {
  // Two solid 8 x 8 images: red, then blue.
  TImageList L(nullptr, 8, 8);
  TBitmap Strip;
  Strip.SetSize(16, 8);
  Strip.Canvas()->Brush()->SetColor(clRed);
  Strip.Canvas()->FillRect({0, 0, 8, 8});
  Strip.Canvas()->Brush()->SetColor(clBlue);
  Strip.Canvas()->FillRect({8, 0, 16, 8});
  L.AddMasked(&Strip, clLime);
  C->SetImages(&L);
  C->ItemsEx()->AddItem("flat", 0, 1, -1, 0, nullptr);
  C->ItemsEx()->AddItem("deep", 0, 1, -1, 2, nullptr);
  C->ItemsEx()->AddItem("bare", -1, -1, -1, 0, nullptr);

  TBitmap B;
  B.SetSize(100, 16);
  const struct {
    Integer Index;
    bool Selected;
    TRect Where;  // where the image lies: after 2 pixels, and a level is an image wide
    TColor Colour;
    bool Drawn;
  } Cases[] = {
      {0, false, {2, 4, 10, 12}, clRed, true},   {0, true, {2, 4, 10, 12}, clBlue, true},
      {1, false, {18, 4, 26, 12}, clRed, true},  {1, false, {2, 0, 18, 16}, clRed, false},
      {2, false, {0, 0, 100, 16}, clRed, false},
  };
  for (const auto& K : Cases) {
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect({0, 0, 100, 16});
    {
      TCanvasPaintScope Scope(static_cast<TControlCanvas*>(C->Canvas()), B.Canvas()->Handle());
      C->Canvas()->Brush()->SetColor(clWhite);
      TOwnerDrawState State;
      if (K.Selected) State.Include(odSelected);
      C->DrawListItem(K.Index, {0, 0, 100, 16}, State);
    }
    HDC DC = B.Canvas()->Handle();
    EXPECT_EQ(Has(DC, K.Where, K.Colour), K.Drawn) << K.Index << K.Selected;
    if (K.Drawn) {
      EXPECT_EQ(GetPixel(DC, K.Where.Left, K.Where.Top), COLORREF(ColorToRGB(K.Colour))) << K.Index;
      EXPECT_NE(GetPixel(DC, K.Where.Left - 1, K.Where.Top), COLORREF(ColorToRGB(K.Colour))) << K.Index;
    }
  }

  // The edit shows the chosen item's selected image, unless the style leaves it out.
  C->SetItemIndex(0);
  TBitmap E;
  E.SetSize(120, 21);
  for (const bool NoImage : {false, true}) {
    C->SetStyleEx(NoImage ? TComboBoxExStyles{csExNoEditImage} : TComboBoxExStyles{});
    C->Perform(WM_PAINT, WPARAM(E.Canvas()->Handle()), 0);
    EXPECT_EQ(Has(E.Canvas()->Handle(), {0, 0, 20, 21}, clBlue), !NoImage);
    E.Canvas()->Brush()->SetColor(clWhite);
    E.Canvas()->FillRect({0, 0, 120, 21});
  }
  // A freed image list is let go.
  auto* Other = new TImageList(nullptr, 8, 8);
  C->SetImages(Other);
  delete Other;
  EXPECT_EQ(C->Images(), nullptr);
  C->Perform(WM_PAINT, WPARAM(E.Canvas()->Handle()), 0);
}

}  // namespace
}  // namespace qw::test
