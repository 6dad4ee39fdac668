// The ready-made edits: the history edit's list and where it keeps it, Enter in it, a dialog
// closed with OK or Cancel; the folder and file buttons through the dialog service.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "base/Registry.h"
#include "platform/Input.h"
#include "runtime/SpecialFolders.h"
#include "controls/Startup.h"
#include "controls/ExtEdits.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"

namespace qw::test {
namespace {

// Checks the history by calling the edit and then reading the settings store through a separate
// TRegistry in Stored, so that saving is proved without relying on loading. The fixture gives each
// test its own QUILLWORK_HOME inside a temporary folder. The button tests run against a
// TDialogScript, which must hold an answer before ButtonClick is called and which records what the
// dialog was asked.
void StartExtEdits() {
  Initialize_XPCombo();
  Initialize_XPExtEdits();
}

/// A form class whose name the history keys take.
class TFindForm : public TForm {
  QW_CLASS(TFindForm, TForm)
public:
  TFindForm() : TForm(Application, 0) {}
};
QW_CLASS_IMPL(TFindForm, "XPExtEdits_test")

class XPExtEdits : public XPControlTest<StartExtEdits> {
protected:
  // Runs while Temp and Home still exist, since the fixture's members are destroyed after
  // TearDown. The unit is finalized before the base cleans up, the reverse of the starting order.
  void TearDown() override {
    Finalize_XPExtEdits();
    XPControlTest::TearDown();
  }
  /// The history value of a form-class key, as the settings store holds it (empty when none).
  static AnsiString Stored(const AnsiString& Key, const AnsiString& Value) {
    TRegistry R;
    // The leading backslash makes the key count from the root and not from a current key. A
    // missing key and a missing value both come back as an empty string.
    if (!R.OpenKeyReadOnly("\\" + Key) || !R.ValueExists(Value)) return "";
    return R.ReadString(Value);
  }
  // Temp must stay declared before Home, whose value is built from its path. Destruction runs the
  // other way, so Home ends before the folder goes.
  TTempFolder Temp;
  TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

TEST_F(XPExtEdits, EnteringATextMovesItToTheTopOnce) {
  TXPHistoryEdit H(nullptr);
  for (const char* S : {"alpha", "beta", "gamma"}) {
    H.SetText(S);
    // Takes the current text to the top of the list: alpha, then beta,alpha, then
    // gamma,beta,alpha.
    H.HistoryChanged();
  }
  EXPECT_EQ(H.Items()->CommaText(), "gamma,beta,alpha");
  H.SetText("alpha");
  H.HistoryChanged();
  EXPECT_EQ(H.Items()->CommaText(), "alpha,gamma,beta") << "moved up, not added again";
  // The selection goes along with the moved text to the top.
  EXPECT_EQ(H.ItemIndex(), 0);
  H.SetText("");
  H.HistoryChanged();
  EXPECT_EQ(H.Items()->Count(), 3) << "an empty text is not kept";
}

TEST_F(XPExtEdits, TheHistoryLivesUnderTheFormsClassAndTheEditsName) {
  TFindForm F;
  auto* H = new TXPHistoryEdit(&F);
  H->SetName("FindEdit");
  AnsiString Key, Value;
  // Fills both arguments: the key ends in the owner form's class name, and the value is named
  // after the edit.
  H->HistoryKey(Key, Value);
  EXPECT_EQ(Key, SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms\\TFindForm");
  EXPECT_EQ(Value, "FindEdit");
  H->Items()->SetCommaText("one,two");
  H->SaveHistory();
  // Items are stored as lines, and the last one ends in a line break too.
  EXPECT_EQ(Stored(Key, Value), "one\r\ntwo\r\n");
  TXPHistoryEdit Loose(nullptr);
  Loose.SetName("Loose");
  Loose.HistoryKey(Key, Value);
  EXPECT_EQ(Key, SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms") << "no owner: straight under the forms key";
  EXPECT_EQ(Value, "Loose");
  // A RegKey of its own replaces the default place: the piece before the backslash extends the
  // forms key, and the piece after it names the value.
  Loose.SetRegKey("Search\\Masks");
  Loose.HistoryKey(Key, Value);
  EXPECT_EQ(Key, SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms\\Search");
  EXPECT_EQ(Value, "Masks");
}

TEST_F(XPExtEdits, AHistoryFoundOnlyAtTheOlderPlaceIsReadAndSavedToTheNewOne) {
  TXPHistoryEdit H(nullptr);
  H.SetName("Mask");
  AnsiString Key, Value, OldKey, OldValue;
  H.HistoryKey(Key, Value);
  H.OlderHistoryKey(OldKey, OldValue);
  // The older value name is the edit's name with Prop added.
  EXPECT_EQ(OldValue, "MaskProp");
  {
    // The inner block destroys R, and so closes the key, before LoadHistory reads the store.
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(OldKey, true));
    R.WriteString(OldValue, "*.pas\r\n*.txt\r\n");
  }
  H.LoadHistory();
  EXPECT_EQ(H.Items()->CommaText(), "*.pas,*.txt");
  H.SaveHistory();
  EXPECT_EQ(Stored(Key, Value), "*.pas\r\n*.txt\r\n");
  TXPHistoryEdit Fresh(nullptr);
  Fresh.SetName("Nothing");
  // The leftover item shows that loading replaces the list and does not add to it.
  Fresh.Items()->Add("stale");
  Fresh.LoadHistory();
  EXPECT_EQ(Fresh.Items()->Count(), 0) << "no history anywhere empties the list";
}

TEST_F(XPExtEdits, ADialogClosedWithOkKeepsTheTypedTextAndCancelDoesNot) {
  for (TModalResult Result : {mrCancel, mrOk}) {
    SCOPED_TRACE(Result == mrOk ? "OK" : "Cancel");
    // Declared outside the block because the form and its edit are gone by the time Stored is
    // called.
    AnsiString Key, Value;
    {
      TFindForm F;
      auto* H = new TXPHistoryEdit(&F);
      // Each round uses another name, so a value saved in one cannot pass for a result of the
      // other.
      H->SetName(Result == mrOk ? "Kept" : "Dropped");
      H->SetParent(&F);
      H->HistoryKey(Key, Value);
      F.Show();
      Pump();
      // HistoryChanged is not called here, so the text can reach the store only through the way
      // the form ends.
      H->SetText("typed");
      F.SetModalResult(Result);
    }
    EXPECT_EQ(Stored(Key, Value), Result == mrOk ? "typed\r\n" : "");
  }
}

TEST_F(XPExtEdits, EnterInTheEditAddsTheTextAndReportsIt) {
  TFindForm F;
  auto* H = new TXPHistoryEdit(&F);
  H->SetParent(&F);
  H->SetBounds(10, 10, 150, 22);
  int Hits = 0;
  H->OnEnterHit = TNotifyEvent([&](TObject*) { ++Hits; });
  F.Show();
  // Comes after Show, since a hidden window cannot take the focus and the injected keys go to the
  // focused control.
  H->SetFocus();
  Pump();
  InjectText("needle");
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(H->Items()->CommaText(), "needle");
  EXPECT_EQ(Hits, 1);
}

TEST_F(XPExtEdits, TheFolderButtonOpensOnTheLastFolderAndAddsTheChoice) {
  const std::string A = Temp.Path("a"), B = Temp.Path("b");
  std::filesystem::create_directories(A);
  std::filesystem::create_directories(B);
  TXPDirectoryEdit E(nullptr);
  E.SetMultipleDirs(true);
  E.SetText(AnsiString(A));
  TDialogScript Script;
  TDialogAnswer Pick;
  Pick.Text = AnsiString(B);
  Script.Answer(Pick);
  E.ButtonClick();
  EXPECT_EQ(E.Text(), A + ";" + B);
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_EQ(Script.Requests()[0].Caption, "Select Directory");
  EXPECT_EQ(Script.Requests()[0].Text, A) << "the picker opens on the last folder of the list";
  E.SetMultipleDirs(false);
  E.SetDialogText("Pick one");
  // One answer serves one dialog, so the same choice is queued again. Requests keep adding up,
  // which is why this click is found at index 1.
  Script.Answer(Pick);
  E.ButtonClick();
  EXPECT_EQ(E.Text(), B) << "without MultipleDirs the choice replaces the text";
  EXPECT_EQ(Script.Requests()[1].Caption, "Pick one");
  Script.Answer(mrCancel);
  E.ButtonClick();
  EXPECT_EQ(E.Text(), B);
}

TEST_F(XPExtEdits, TheFileButtonStartsInTheTextsFolder) {
  const std::string File = Temp.Path("script.pas"), Other = Temp.Path("other.pas");
  // The stream is a temporary, so the file is written and closed by the end of the statement.
  std::ofstream(File) << "x";
  std::ofstream(Other) << "y";
  TXPFileNameEdit E(nullptr);
  E.SetText(AnsiString(File));
  E.SetFilter("Scripts|*.pas");
  TDialogScript Script;
  TDialogAnswer Pick;
  Pick.Text = AnsiString(Other);
  Script.Answer(Pick);
  E.ButtonClick();
  EXPECT_EQ(E.Text(), Other);
  ASSERT_NE(E.Dialog(), nullptr);
  EXPECT_FALSE(E.Dialog()->Is<TSaveDialog>());
  // The folder comes from the text's own path and keeps its closing slash.
  EXPECT_EQ(E.Dialog()->InitialDir(), AnsiString(Temp.Path() + "/"));
  EXPECT_EQ(E.Dialog()->Filter(), "Scripts|*.pas");
  // Set after the first click it comes too late, as the dialog object exists by then.
  E.SetUseSaveDialog(true);
  Script.Answer(mrCancel);
  E.ButtonClick();
  EXPECT_FALSE(E.Dialog()->Is<TSaveDialog>()) << "the first dialog is kept";
  EXPECT_EQ(E.Options(), (TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing}));
}

}  // namespace
}  // namespace qw::test
