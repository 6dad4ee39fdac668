/*
 * Drives the text colours page of the preferences against an in-memory options store and a fake
 * client. The page has its own copy of the styles and default-colour flags: SetStateControls fills
 * it from the editor preferences, edits change the copy and make the scheme the custom one, and
 * GetStateControls writes it back to the preferences and the store. Preferences and custom styles
 * outlive a page, so the fixture resets them around each test. Where a control is set in code, the
 * test calls the page's handler itself.
 */
#include <memory>

#include "MemoryOptions.h"
#include "TextDocumentFixture.h"
#include "base/IniFiles.h"
#include "components/editor/ElementStyles.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/TextColorsPage.h"
#include "editor/TextEditorPreferences.h"
#include "base/SafeCall.h"
#include "controls/PushButtons.h"
#include "controls/FlatButtons.h"
#include "controls/Combo.h"
#include "controls/Lists.h"
#include "ui/Dialogs.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// The Colors page on the module's preferences, which use the scheme "Default".
class TextColorsPage : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    // Preferences left by an earlier test go first, and the ini name is set before
    // EditorPreferences is used again, so that they belong to the temporary folder. The page comes
    // last because SetStateControls fills it from them.
    FreeEditorPreferences();
    SetEditorIniFileName(Temp.Path("TextEditGaldric.INI"));
    EditorPreferences().ColorSpeedSetting = "Default";
    EditorPreferences().LoadSchemeStyles("Default");
    Page = std::make_unique<TTextPrefsForm_Colors>(nullptr);
    EXPECT_EQ(Page->SetStateControls(), S_OK);
  }
  void TearDown() override {
    // The page goes before the client and the preferences it works with.
    Page.reset();
    TextDocumentTest::TearDown();
    FreeEditorPreferences();
    CustomSchemeStyles() = TEditorElementStyles{};
  }
  bool Modified() {
    Boolean M = false;
    EXPECT_EQ(Page->GetModified(&M), S_OK);
    return M;
  }
  void SelectElement(Integer E) {
    // Rows of the list are the element numbers, so an element constant serves as the index here
    // and into PageStyles.
    Page->lbxElements->SetItemIndex(E);
    Page->ElementSelected();
  }
  /// The client point in the middle of a character of the preview.
  TPoint At(Integer Col, Integer Line) {
    const TRect R = Page->Preview->CharRect({Col, Line});
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  TMemoryOptions Store{Client};
  std::unique_ptr<TTextPrefsForm_Colors> Page;
};

TEST_F(TextColorsPage, WithoutATextDocumentThePreviewShowsTheDefaultSampleWithEveryMark) {
  EXPECT_EQ(Page->cbxSpeedSetting->Text(), "Default");
  EXPECT_EQ(Page->lbxElements->Items()->Count(), 32);
  EXPECT_EQ(Page->lbxElements->Items()->Strings(29), "Invalid Breakpoint");
  TEasyEditSource* S = Page->Preview->EditSource();
  EXPECT_TRUE(S->ReadOnly());
  EXPECT_EQ(S->LineText(0).substr(0, 11), "Sample text") << "no sample for the language C: the default one";
  EXPECT_EQ(S->SelText(), "picked");
  EXPECT_TRUE(HasLineStyle(Page->Preview, 9, cExecutionPointStyle));
  EXPECT_TRUE(HasLineStyle(Page->Preview, 13, cErrorLineStyle));
  EXPECT_FALSE(Page->btnSelectLang->Enabled()) << "no text document in front";
  EXPECT_FALSE(Modified());
}

TEST_F(TextColorsPage, WithAScriptInFrontThePreviewShowsItsLanguageAndOffersItsSetUp) {
  Open("begin end.", "unit.pas");
  ComPtr<IServerDocumentView> View =
      OleCheck(&IServerDocument::GetView, static_cast<IServerDocument*>(static_cast<TServerDocument*>(Doc.Get())), 0);
  ASSERT_TRUE(View);
  // The page looks for a text document in front, so the client's answer is set before a second
  // page is made; the fixture's page was filled without one.
  Client.Results.GetCurrentView = View;
  TFakeIProcessLauncher Launcher;
  Client.FakeAnswer(IProcessLauncher::IID, &Launcher);
  std::vector<AnsiString> Sent;
  // Records each message with the size passed along, which differs between the two buttons: 0 for
  // the language set-up and 256 for the syntax editor.
  Launcher.On.SendMessage = [&](AnsiChar* Process, AnsiChar*, Integer Size, IServerDocumentView* Context) {
    Sent.push_back(AnsiString(Process) + " " + IntToStr(Size));
    EXPECT_EQ(Context, View.Get());
  };
  auto Scripted = std::make_unique<TTextPrefsForm_Colors>(nullptr);
  ASSERT_EQ(Scripted->SetStateControls(), S_OK);
  EXPECT_TRUE(Scripted->btnSelectLang->Enabled());
  EXPECT_TRUE(Scripted->btnEditSyntax->Enabled());
  TEasyEditSource* Sample = Scripted->Preview->EditSource();
  EXPECT_EQ(Sample->LineText(0), "{ Sample of the Pascal-syntax script language }");
  EXPECT_EQ(Sample->SelText(), "Amount") << "the selection is a whole word";
  EXPECT_EQ(Sample->LineText(7).substr(23, 6), "Factor") << "so is the search match";
  // "Factor" fills columns 23 to 28, so the character at 29 must not be part of a word.
  EXPECT_FALSE(Sample->IsWordChar(Sample->LineText(7)[29]));
  Scripted->SelectLanguageClick(nullptr);
  Scripted->EditSyntaxClick(nullptr);
  EXPECT_EQ(Sent, (std::vector<AnsiString>{"TextEdit:SetupLanguage 0", "TextEdit:EditSyntax 256"}));
  Scripted.reset();
  Client.Results.GetCurrentView = nullptr;
}

TEST_F(TextColorsPage, AClickInThePreviewPicksTheElementUnderTheMouse) {
  // The last case picks plain text after a marked line: a click there goes back to etNone and does
  // not keep the element picked before.
  struct {
    Integer Col, Line, Element;
  } Cases[] = {
      {25, 7, etSearchMatch},   {13, 7, etActiveSel},     {3, 8, etInvBreakpoint}, {3, 9, etExecPoint},
      {3, 11, etEnaBreakpoint}, {3, 12, etDisBreakpoint}, {3, 13, etErrorLine},    {3, 4, etNone},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Page->PickElementAt(At(C.Col, C.Line)), C.Element) << C.Line << ":" << C.Col;
    EXPECT_EQ(Page->SelectedElement(), C.Element);
  }
}

TEST_F(TextColorsPage, AnEditedColourMakesTheSchemeCustomAndKeepsWhatIsShown) {
  SelectElement(etComment);
  // Switching to the custom scheme must not bring in the stored custom styles in place of what the
  // page shows. This copy is what the other elements are compared with.
  const TEditorElementStyles Before = Page->PageStyles;
  Page->ecbForegroundColor->Choose(TColor(0x336699));
  EXPECT_EQ(Page->cbxSpeedSetting->Text(), cCustomSchemeName);
  EXPECT_EQ(Page->PageStyles[etComment].ForegroundColor, TColor(0x336699));
  EXPECT_EQ(Page->PageStyles[etString], Before[etString]) << "the other colours stay";
  EXPECT_EQ(CustomSchemeStyles()[etComment].ForegroundColor, TColor(0x336699));
  EXPECT_TRUE(Modified());

  // This is the commit: the preferences and the store take over the page's scheme, and the page
  // counts as unmodified again.
  ASSERT_EQ(Page->GetStateControls(), S_OK);
  EXPECT_EQ(EditorPreferences().ColorSpeedSetting, cCustomSchemeName);
  EXPECT_EQ(EditorPreferences().Styles[etComment].ForegroundColor, TColor(0x336699));
  EXPECT_EQ(Store.Values["TextEdit/Text Preferences"]["ColorSpeedSetting"], cCustomSchemeName);
  EXPECT_FALSE(Modified());

  // An open Pascal script takes the colour once the module applies its preferences.
  Open("{ note }\nbegin end.", "unit.pas");
  // Applying is a separate step. The colour is then looked up through the parser's scheme: the
  // first multi-line comment token, its font number, and the font with that number.
  Text().ApplyEditorPreferences();
  TSyntaxScheme* Scheme = Doc->Window()->Parser()->Scheme();
  ASSERT_FALSE(Scheme->SyntaxBlocks.Empty());
  ASSERT_FALSE(Scheme->SyntaxBlocks[0]->MultiLineCommentDelimiters.Empty());
  const TAttrItem* Comment = Scheme->FindFont(Scheme->SyntaxBlocks[0]->MultiLineCommentDelimiters[0]->FontID);
  ASSERT_TRUE(Comment);
  EXPECT_EQ(Comment->Color, TColor(0x336699));
}

TEST_F(TextColorsPage, ElementsOnTheDefaultColoursFollowThePlainText) {
  SelectElement(etDisabled);
  Page->chkBackgroundColor->SetChecked(true);
  const TColor Own = Page->PageStyles[etReadOnly].BackgroundColor;
  // With its flag cleared etReadOnly keeps its own colour, while etDisabled, whose box is checked,
  // takes 0xEEFFEE from the plain text.
  Page->PageUseDefaultBackground[etReadOnly] = false;
  SelectElement(etNone);
  Page->ecbBackgroundColor->Choose(TColor(0xEEFFEE));
  EXPECT_EQ(Page->PageStyles[etDisabled].BackgroundColor, TColor(0xEEFFEE));
  EXPECT_EQ(Page->PageStyles[etReadOnly].BackgroundColor, Own);
  EXPECT_EQ(Page->Preview->Color(), TColor(0xEEFFEE));
}

TEST_F(TextColorsPage, ANamedSchemeResetsTheDefaultColourFlags) {
  SelectElement(etString);
  Page->chkForegroundColor->SetChecked(true);
  EXPECT_TRUE(Page->PageUseDefaultForeground[etString]);
  EXPECT_EQ(Page->PageStyles[etString].ForegroundColor, Page->PageStyles[etNone].ForegroundColor);
  EXPECT_FALSE(Page->ecbForegroundColor->Enabled()) << "a default colour is not edited";
  const auto Names = ColorSchemeNames();
  // Names[1] is used below, so a missing second scheme has to stop the test here.
  ASSERT_GE(Names.size(), 2u);
  Page->cbxSpeedSetting->SetItemIndex(Page->cbxSpeedSetting->Items()->IndexOf(Names[1]));
  Page->SchemeChanged();
  EXPECT_FALSE(Page->PageUseDefaultForeground[etString]);
  EXPECT_EQ(Page->PageUseDefaultBackground, DefaultUseDefaultBackground());
  EXPECT_EQ(Page->PageStyles, *FindColorScheme(Names[1]));
}

TEST_F(TextColorsPage, OnlyThePlainTextSelectionsAndMarksHaveABackgroundOfTheirOwn) {
  for (Integer E = 0; E < EditorElementCount; ++E) {
    SelectElement(E);
    // Element 0 is the plain text, which the others take their default colours from, so it has a
    // background but no boxes for defaults. Outside the range from etActiveSel to etInvBreakpoint
    // the other elements cannot have their background edited.
    const bool Own = E == 0 || (E >= etActiveSel && E <= etInvBreakpoint);
    EXPECT_EQ(Page->ecbBackgroundColor->Enabled(), Own && !Page->PageUseDefaultBackground[size_t(E)]) << E;
    EXPECT_EQ(Page->chkBackgroundColor->Enabled(), E > 0 && Own) << E;
    EXPECT_EQ(Page->chkForegroundColor->Enabled(), E > 0) << E;
  }
}

TEST_F(TextColorsPage, ColourFilesLoadIntoThePageAndKeepWhatTheyLack) {
  const AnsiString File = Temp.Path("mine.clr");
  {
    // The inner block closes the ini before the page reads it. The file has keys for comments
    // alone, so the rest must stay as the page had it.
    TIniFile Ini(File);
    Ini.WriteInteger("Text Preferences", "tcommentColor", 0x112233);
    Ini.WriteInteger("Text Preferences", "tcommentBold", 1);
    Ini.UpdateFile();
  }
  const TEditorElementStyle String = Page->PageStyles[etString];
  {
    TDialogScript Script{TDialogAnswer{mrOk, File}};
    Page->LoadColorsClick(nullptr);
    ASSERT_EQ(Script.Requests().size(), 1u);
    EXPECT_EQ(Script.Requests()[0].Caption, "Load Color Scheme");
  }
  EXPECT_EQ(Page->cbxSpeedSetting->Text(), cCustomSchemeName);
  EXPECT_EQ(Page->PageStyles[etComment].ForegroundColor, TColor(0x112233));
  EXPECT_EQ(Page->PageStyles[etComment].FontStyle & efsBold, efsBold);
  EXPECT_EQ(Page->PageStyles[etString], String) << "a key the file lacks keeps its value";
  EXPECT_EQ(CustomSchemeStyles()[etComment].ForegroundColor, TColor(0x112233));

  const AnsiString Saved = Temp.Path("saved.clr");
  {
    TDialogScript Script{TDialogAnswer{mrOk, Saved}};
    Page->SaveColorsClick(nullptr);
  }
  // Back starts empty and loading leaves alone what a file lacks, so a style missing from the
  // saved file would stay empty and break the comparison.
  TEditorElementStyles Back{};
  std::array<bool, EditorElementCount> Fore{}, Bk{};
  LoadColorSchemeFile(Saved, Back, Fore, Bk);
  EXPECT_EQ(Back, Page->PageStyles);
}

TEST_F(TextColorsPage, DefaultsAreTheDefaultScheme) {
  SelectElement(etComment);
  // An edit comes first, so that there is a custom scheme to go back from.
  Page->ecbForegroundColor->Choose(TColor(0x010203));
  ASSERT_EQ(Page->SetDefaultState(), S_OK);
  EXPECT_EQ(Page->cbxSpeedSetting->Text(), "Default");
  EXPECT_EQ(Page->PageStyles, *FindColorScheme("Default"));
}

}  // namespace
}  // namespace qw::test
