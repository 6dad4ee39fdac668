/*
 * Checks the General and Display option pages between the module's shared preferences, their
 * controls and an options store in memory. A page copies the preferences into its controls when it
 * is made, keeps edits to itself and writes them back only on GetStateControls, which also fills
 * the store. Tests therefore set preferences before making a page. Defaults and imports change the
 * controls and leave the shared preferences as they were, and an open view follows only after a
 * reload.
 */
#include <memory>

#include "MemoryOptions.h"
#include "TextDocumentFixture.h"
#include "components/editor/ElementStyles.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextOptionPages.h"
#include "controls/PushButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/Labels.h"
#include "controls/SpinEdits.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// The module's preferences on an options store in memory, and a page of class T on them.
class TextOptionPages : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    // The preferences are one shared object, so what an earlier test left is dropped and the next
    // use builds them anew. The INI name is set before that use and points into the temporary
    // folder.
    FreeEditorPreferences();
    SetEditorIniFileName(Temp.Path("TextEditGaldric.INI"));
  }
  void TearDown() override {
    // The document closes before the preferences are freed. The custom scheme styles are global as
    // well and are reset, so that no test sees those of another.
    TextDocumentTest::TearDown();
    FreeEditorPreferences();
    CustomSchemeStyles() = TEditorElementStyles{};
  }
  template <class T>
  std::unique_ptr<T> Page() {
    // The page has no owner, so the unique pointer alone deletes it. SetStateControls loads the
    // controls at once, and preferences changed later do not show.
    auto P = std::make_unique<T>(nullptr);
    EXPECT_EQ(P->SetStateControls(), S_OK);
    return P;
  }
  template <class T = TXPCheckBox>
  static T* Control(TComponent* Page, const char* Name) {
    // A missing name and a control of another type both end as null here, and the check reports
    // the name.
    auto* C = dynamic_cast<T*>(Page->FindComponent(Name));
    EXPECT_TRUE(C) << Name;
    return C;
  }
  static bool Modified(TOptionsForm& Page) {
    Boolean M = false;
    EXPECT_EQ(Page.GetModified(&M), S_OK);
    return M;
  }
  TMemoryOptions Store{Client};
};

TEST(TabStops, AListMustHoldAscendingIntegers) {
  // Items are read from left to right, and each must be greater than the one before. ",4" reads as
  // 0, 4 and passes, while "4,,8" reads as 4, 0, 8 and fails at the second item. Spaces around a
  // number do not matter, but "8x" is no number.
  struct {
    const char* Text;
    const char* Error;
  } Cases[] = {
      {"4", ""},
      {"4, 8,  12", ""},
      {",4", ""},  // an empty item counts as 0
      {"4,4", "Tab stops must be in ascending order."},
      {"8,4", "Tab stops must be in ascending order."},
      {"4,,8", "Tab stops must be in ascending order."},
      {"4,x", "Please enter some integer tab stops seperated by commas."},
      {"4,8x", "Please enter some integer tab stops seperated by commas."},
      {"x,1", "Please enter some integer tab stops seperated by commas."},  // only the first fault
  };
  for (const auto& C : Cases) EXPECT_EQ(TabStopsError(C.Text), C.Error) << C.Text;
}

TEST_F(TextOptionPages, TheGeneralPageShowsAndStoresTheModulesOptions) {
  TTextEditorPreferences& P = EditorPreferences();
  P.InsertMode = false;
  P.CursorOnTabs = true;
  P.TabStops = "2,6";
  P.BlockIndent = 3;
  P.KeyMapping = "Brief";
  // The variable hides the fixture's method of the same name even in its own initialiser, so the
  // call needs this.
  auto Page = this->Page<TTextPrefsForm_General>();
  EXPECT_FALSE(Control(Page.get(), "InsertModeCheck")->Checked());
  EXPECT_TRUE(Control(Page.get(), "CursorOnTabsCheck")->Checked());
  // The test never sets this option, so the tick shows its default.
  EXPECT_TRUE(Control(Page.get(), "FindTextAtCursorCheck")->Checked());
  EXPECT_EQ(Page->TabStopEdit->Text(), "2,6");
  EXPECT_EQ(Page->BlockIndentEdit->Value(), 3);
  EXPECT_EQ(Page->cbKeyMapping->Text(), "Brief");
  EXPECT_FALSE(Modified(*Page)) << "loading is no change";

  Control(Page.get(), "InsertModeCheck")->SetChecked(true);
  Control(Page.get(), "FindTextUsingSelectedCheck")->SetChecked(true);
  Page->TabStopEdit->SetText("  3,9 ");
  Page->cbKeyMapping->SetItemIndex(4);
  EXPECT_TRUE(Modified(*Page));
  ASSERT_EQ(Page->GetStateControls(), S_OK);
  EXPECT_TRUE(P.InsertMode);
  EXPECT_TRUE(P.FindTextUsingSelected);
  EXPECT_EQ(P.TabStops, "3,9") << "stored trimmed";
  EXPECT_EQ(P.KeyMapping, "Visual Studio");

  // Every option is written, those of the other pages as well.
  auto& Section = Store.Values["TextEdit/Text Preferences"];
  EXPECT_EQ(Section["TabStops"], "3,9");
  EXPECT_EQ(Section.count("MarginWidth"), 1u);
  EXPECT_EQ(Section.count(AnsiString(ElementKey(2)) + "Color"), 1u);
  Integer Code = 0;
  EXPECT_EQ(Page->GetNotificationCode(&Code), S_OK);
  EXPECT_EQ(Code, 2);
}

// A name that is not in the list stays unselected, and opening the page on it does not count as a
// change.
TEST_F(TextOptionPages, AKeyMappingOutsideTheListSelectsNothing) {
  EditorPreferences().KeyMapping = "Emacs";
  auto Page = this->Page<TTextPrefsForm_General>();
  EXPECT_EQ(Page->cbKeyMapping->ItemIndex(), -1);
  EXPECT_FALSE(Modified(*Page));
}

TEST_F(TextOptionPages, DefaultsOfTheGeneralPageAreThePreferencesDefaults) {
  TTextEditorPreferences& P = EditorPreferences();
  P.OverwriteBlocks = false;
  P.TabStops = "8";
  P.KeyMapping = "Epsilon";
  auto Page = this->Page<TTextPrefsForm_General>();
  // Fills only the controls with the defaults: tab stop 4 and the mapping "Default" replace the 8
  // and "Epsilon" that were loaded.
  ASSERT_EQ(Page->SetDefaultState(), S_OK);
  EXPECT_TRUE(Control(Page.get(), "OverwriteBlocksCheck")->Checked());
  EXPECT_EQ(Page->TabStopEdit->Text(), "4");
  EXPECT_EQ(Page->cbKeyMapping->Text(), "Default");
  EXPECT_TRUE(Modified(*Page));
  EXPECT_EQ(P.TabStops, "8") << "the preferences change only when the page is stored";
}

TEST_F(TextOptionPages, LeavingTheTabStopsReportsTheirFirstFault) {
  auto Page = this->Page<TTextPrefsForm_General>();
  // The page has to be visible before its controls can take the focus.
  Page->Show();
  // The scripted answer must be in place before the focus moves, because leaving the edit may
  // already bring up the message.
  TDialogScript Script{TDialogAnswer{}};
  Page->TabStopEdit->SetText("4, 8, 8");
  Page->BlockIndentEdit->SetFocus();
  EXPECT_FALSE(Page->CheckTabStopEdit());
  // Leaving the edit and the explicit check raise a single message between them. The second 8 is
  // not greater than the first, which makes it the fault.
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_EQ(Script.Requests()[0].Text, "Tab stops must be in ascending order.");
  EXPECT_TRUE(Page->TabStopEdit->Focused()) << "the focus is back in the edit";
  Page->TabStopEdit->SetText("4, 8, 12");
  EXPECT_TRUE(Page->CheckTabStopEdit());
  EXPECT_EQ(Script.Requests().size(), 1u);
}

TEST_F(TextOptionPages, AnImportReachesThePageAndLeavesTheModulesPreferencesAlone) {
  TFakeIProcessLauncher Launcher;
  Client.FakeAnswer(IProcessLauncher::IID, &Launcher);
  std::vector<std::pair<AnsiString, AnsiString>> Sent;
  // Plays the server command that imports the settings. It writes into the shared preferences
  // while the page waits, so the page has to take the values over and then restore what was there.
  Launcher.On.SendMessage = [&](AnsiChar* Process, AnsiChar* Params, Integer, IServerDocumentView*) {
    Sent.emplace_back(Process, Params);
    EditorPreferences().TabStops = "3,7";  // what the other editor's settings hold
    EditorPreferences().UseTabCharacter = true;
  };
  auto Page = this->Page<TTextPrefsForm_General>();
  Page->ImportFrom("VisualStudio");
  ASSERT_EQ(Sent.size(), 1u);
  EXPECT_EQ(Sent[0].first, "TextEdit:ImportEditorSettingsFromVisualStudio");
  EXPECT_EQ(Sent[0].second, "SendNotification=False");
  EXPECT_EQ(Page->TabStopEdit->Text(), "3,7");
  EXPECT_TRUE(Control(Page.get(), "UseTabCheck")->Checked());
  EXPECT_EQ(EditorPreferences().TabStops, "4") << "unchanged until the page is stored";
  ASSERT_EQ(Page->GetStateControls(), S_OK);
  EXPECT_EQ(EditorPreferences().TabStops, "3,7");
  EXPECT_TRUE(EditorPreferences().UseTabCharacter);
}

TEST_F(TextOptionPages, TheDisplayPageEnablesWhatDependsOnATick) {
  // Each value decides what depends on it: no line numbers disables their two options, wrapping
  // enables the wrap choice, and an invisible margin disables its edit and label.
  TTextEditorPreferences& P = EditorPreferences();
  P.ShowLineNumbers = false;
  P.WordWrap = true;
  P.WrapAtMargin = true;
  P.VisibleMargin = false;
  P.Outlining = true;
  auto Page = this->Page<TTextPrefsForm_Display>();
  EXPECT_FALSE(Page->chkLineNumbersOnGutter->Enabled());
  EXPECT_FALSE(Page->chkAllLineNumbers->Enabled());
  EXPECT_TRUE(Page->MarginWrapRadio->Enabled());
  EXPECT_TRUE(Page->MarginWrapRadio->Checked());
  EXPECT_FALSE(Page->WindowWrapRadio->Checked());
  EXPECT_FALSE(Page->MarginEdit->Enabled());
  EXPECT_FALSE(Page->MarginLabel->Enabled());
  EXPECT_TRUE(Page->chkShowOutlines->Enabled());

  // Each click reverses one tick: line numbers go on, outlining and wrapping go off, and the
  // dependent controls follow at once.
  Page->ShowLineNumbersCheck->Click();
  Page->chkOutlining->Click();
  Page->WrapCheck->Click();
  EXPECT_TRUE(Page->chkLineNumbersOnGutter->Enabled());
  EXPECT_FALSE(Page->chkShowOutlines->Enabled());
  EXPECT_FALSE(Page->chkCollapseButtonOnGutter->Enabled());
  EXPECT_FALSE(Page->WindowWrapRadio->Enabled());
}

TEST_F(TextOptionPages, AChangedFontIsAChangeOfTheDisplayPageAndIsStored) {
  TTextEditorPreferences& P = EditorPreferences();
  P.Font().SetName("Courier New");
  P.Font().SetSize(9);
  auto Page = this->Page<TTextPrefsForm_Display>();
  EXPECT_EQ(Page->txtCurrentFont->Caption(), "Courier New, 9 pt");
  EXPECT_FALSE(Modified(*Page));

  TFont Chosen;
  Chosen.SetName("DejaVu Sans Mono");
  Chosen.SetSize(11);
  // Bold is chosen on purpose, to show that the page takes over the name and size but not the
  // style.
  Chosen.SetStyle({fsBold});
  const HWND Former = Application->Handle();
  HWND During = 0;
  {
    // The callback runs while the dialog is open. It notes the application's window at that
    // moment, the only time it is the page's, and sets the font as a user would before OK.
    TDialogScript Script{TDialogAnswer{mrOk, {}, {}, {}, clBlack, -1, [&](TObject* D) {
                                         During = Application->Handle();
                                         static_cast<TFontDialog*>(D)->SetFont(&Chosen);
                                       }}};
    Page->ChangeFontClick(nullptr);
    ASSERT_EQ(Script.Requests().size(), 1u);
    EXPECT_EQ(Script.Requests()[0].Kind, dkFont);
  }
  EXPECT_EQ(During, Page->Handle()) << "the page owns the font dialog";
  EXPECT_EQ(Application->Handle(), Former);
  EXPECT_TRUE(IsWindow(Page->Handle()));
  EXPECT_EQ(Page->txtCurrentFont->Caption(), "DejaVu Sans Mono, 11 pt");
  EXPECT_TRUE(Page->EditFont().Style().Empty()) << "the style is cleared";
  EXPECT_TRUE(Modified(*Page));

  ASSERT_EQ(Page->GetStateControls(), S_OK);
  EXPECT_EQ(P.Font().Name(), "DejaVu Sans Mono");
  EXPECT_EQ(P.Font().Size(), 11);
  EXPECT_EQ(Store.Values["TextEdit/Text Preferences"].count("ShowLineNumbers"), 1u);
  // Makes the present state the one that later changes are compared with.
  ASSERT_EQ(Page->SetModified(false), S_OK);
  EXPECT_FALSE(Modified(*Page)) << "the stored font is the loaded one now";
}

TEST_F(TextOptionPages, DefaultsOfTheDisplayPageWrapAtTheWindow) {
  TTextEditorPreferences& P = EditorPreferences();
  P.WrapAtMargin = true;
  P.MarginWidth = 100;
  P.Font().SetName("Mono");
  auto Page = this->Page<TTextPrefsForm_Display>();
  ASSERT_EQ(Page->SetDefaultState(), S_OK);
  // The loaded margin wrap, width 100 and font "Mono" all differ from the defaults, so each check
  // shows a real change.
  EXPECT_TRUE(Page->WindowWrapRadio->Checked());
  EXPECT_FALSE(Page->MarginWrapRadio->Checked());
  EXPECT_EQ(Page->MarginEdit->Value(), 80);
  EXPECT_EQ(Page->EditFont().Name(), "Courier New");
  EXPECT_EQ(Page->EditFont().Size(), 9);
}

TEST_F(TextOptionPages, DisplayPreferencesStoredReachAnOpenViewOnceReloaded) {
  WithText("begin\nend.");
  auto Page = this->Page<TTextPrefsForm_Display>();
  Page->ShowLineNumbersCheck->SetChecked(true);
  Page->chkLineNumbersOnGutter->SetChecked(true);
  TFont Font;
  Font.SetName("DejaVu Sans Mono");
  Font.SetSize(12);
  // Sets the page's font directly, without the dialog.
  Page->SetEditFont(Font);
  ASSERT_EQ(Page->GetStateControls(), S_OK);

  // The module reloads the stored preferences on the page's notification and applies them.
  FreeEditorPreferences();
  LoadTextEditorPreferences();
  Text().ApplyEditorPreferences();
  // Both panes are checked, since the preferences have to reach each of them.
  for (TTextView* Pane : {Doc->Window()->FirstPane(), Doc->Window()->SecondPane()}) {
    EXPECT_TRUE(Pane->ShowLineNumbers());
    EXPECT_TRUE(Pane->LineNumbersOnGutter());
    EXPECT_EQ(Pane->Font()->Name(), "DejaVu Sans Mono");
    EXPECT_EQ(Pane->Font()->Size(), 12);
  }
}

}  // namespace
}  // namespace qw::test
