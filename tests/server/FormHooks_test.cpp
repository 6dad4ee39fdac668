/*
 * Checks what the form hooks do while a form is read and when errors, message dialogs and help
 * calls occur, with a fake host answering. The FormHooks fixture puts its own functions into the
 * client procedure slots, sets a fake client and then starts the hooks, so a form built afterwards
 * asks these functions for translations and fonts. The answers come from namespace variables that
 * SetUp resets, and tests change them in mid-run. TearDown stops the hooks before it takes the
 * client away.
 */
#include "server/FormHooks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/Exceptions.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "platform/Screen.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Windows.h"
#include "server/ModuleForms.h"
#include "server/Startup.h"
#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"
#include "UnattendedChild.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// A dialog with one button, read from its form stream.
class TApplyDialog : public TForm {
  QW_CLASS(TApplyDialog, TForm)
public:
  using TForm::TForm;
  TButton* Apply = nullptr;
};
QW_PUBLISHED(TApplyDialog, "Rt_forms_Hooks_test", Field("Apply", &TApplyDialog::Apply))

void RegisterApplyDialog() {
  RegisterFormText("TApplyDialog",
                   "object ApplyDialog: TApplyDialog\n  Caption = 'Options'\n"
                   "  object Apply: TButton\n    Caption = 'Apply'\n  end\nend\n");
}

// The host's answers, by procedure.
ITranslationManager* Translations = nullptr;
bool LocalizedDialogs = false;
std::vector<std::string> Reported;

// Hands out a counted reference, since COM callers release what they receive; with no manager set
// the result is null and nothing is counted.
void HostTranslationManager(ITranslationManager** Result) {
  *Result = Translations;
  if (Translations) Translations->AddRef();
}
Boolean HostLocalizedDialogs() { return LocalizedDialogs; }
void HostSetErrorInfo(const WideString& Message, const WideString&, Pointer) {
  Reported.push_back("SetErrorInfo " + WideToUtf8(Message));
}
void HostHandleException(const WideString&) { Reported.push_back("HandleException"); }

struct FormHooks : test::FormTest {
  test::TTempFolder Temp;
  // Temp has to stay declared above Home, because members are built in that order and this value
  // is a path inside the folder.
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
  TFakeITranslationManager Manager;
  TFakeIClient Host;
  ClientProcs::TClientApiSlots SavedSlots = ClientProcs::ClientApiSlots;

  void SetUp() override {
    // Knows one key and reports failure for the rest, so the form's own caption 'Options' has no
    // translation. Success is -1, all bits set, the customary true of a LongBool.
    Manager.On.GetTranslatedProperty = [](const WideString&, const WideString& Key, WideString& Out) {
      if (Key != u"Caption.'Apply'") return LongBool(0);
      Out = u"Anwenden";
      return LongBool(-1);
    };
    Translations = &Manager;
    LocalizedDialogs = false;
    Reported.clear();
    ClientProcs::ClientApiSlots.ClientAPI_GetTranslationManager = &HostTranslationManager;
    ClientProcs::ClientApiSlots.ClientAPI_GetUseLocalizedDialogs = &HostLocalizedDialogs;
    ClientProcs::ClientApiSlots.ClientAPI_SetErrorInfo = &HostSetErrorInfo;
    ClientProcs::ClientApiSlots.ClientAPI_HandleException = &HostHandleException;
    SetClient(&Host);
    // Comes last, so that the hooks start with the slots and the client already in place.
    Initialize_Rt_forms();
  }
  void TearDown() override {
    // The hooks go first, while the client and the fake slots still answer. A test may have
    // stopped them already, so a second call has to be harmless.
    Finalize_Rt_forms();
    SetFormsRegistryKey("");
    SetClient(nullptr);
    ClientProcs::ClientApiSlots = SavedSlots;
    Translations = nullptr;
    test::FormTest::TearDown();
  }
};

TEST_F(FormHooks, FormTextsAreTranslatedOrOfferedAsHints) {
  RegisterApplyDialog();
  ASSERT_TRUE(FormHooksInstalled());
  Manager.FakeJournal().Clear();
  {
    std::unique_ptr<TApplyDialog> Dialog(Construct<TApplyDialog>(nullptr));
    EXPECT_EQ(Dialog->Apply->Caption(), "Apply") << "localised dialogs off: the text stays";
    EXPECT_EQ(Dialog->Apply->Hint(), "Anwenden");
    EXPECT_TRUE(Dialog->Apply->ShowHint());
    EXPECT_EQ(FormReadingDepth(), 0);
    const std::vector<std::string> Journal = Manager.FakeJournal().Texts();
    ASSERT_FALSE(Journal.empty());
    EXPECT_EQ(Journal.front(), "SetComponentToTranslate('ApplyDialog')");
    // The length is given because the text holds a NUL that would end it early: 23 letters of the
    // name, two characters before the NUL, the NUL and two after it make 28.
    EXPECT_EQ(Journal.back(), std::string("SetComponentToTranslate('\0')", 28)) << "the form is done";
    EXPECT_EQ(Manager.FakeJournal().Count("GetTranslatedProperty"), 4u) << "two captions, two hints";
  }
  LocalizedDialogs = true;
  std::unique_ptr<TApplyDialog> Dialog(Construct<TApplyDialog>(nullptr));
  EXPECT_EQ(Dialog->Apply->Caption(), "Anwenden");
  EXPECT_EQ(Dialog->Caption(), "Options") << "no translation: as read";
  // LocalizedDialogs is still true here, so the untranslated text that follows comes from the
  // removed hooks and not from the setting.
  Finalize_Rt_forms();
  std::unique_ptr<TApplyDialog> Plain(Construct<TApplyDialog>(nullptr));
  EXPECT_EQ(Plain->Apply->Caption(), "Apply") << "the hooks are gone";
}

Integer FontsOffered = 0;
Integer HostEnlargesFonts(TLogFontA* Log) {
  ++FontsOffered;
  Log->lfHeight = -20;
  std::snprintf(Log->lfFaceName, sizeof Log->lfFaceName, "%s", "DejaVu Serif");
  return 1;
}
Boolean HostUsesLocaleLanguage() { return true; }

TEST_F(FormHooks, FormsReadWithTranslationsTakeTheHostsFontsForItsLanguage) {
  RegisterApplyDialog();
  Manager.Results.HasTranslationData = true;
  // SetUp started the hooks before HasTranslationData was true; starting them again lets them see
  // the new answer.
  Finalize_Rt_forms();
  Initialize_Rt_forms();
  ASSERT_TRUE(TranslationAvailable());
  ClientProcs::ClientApiSlots.ClientAPI_UpdateFont = &HostEnlargesFonts;
  ClientProcs::ClientApiSlots.ClientAPI_GetUseSystemLocaleLanguage = &HostUsesLocaleLanguage;
  FontsOffered = 0;
  std::unique_ptr<TApplyDialog> Dialog(Construct<TApplyDialog>(nullptr));
  EXPECT_EQ(FontsOffered, 2) << "the form's font and the button's, once the whole form is read";
  EXPECT_EQ(Dialog->Apply->Font()->Height(), -20);
  EXPECT_EQ(Dialog->Apply->Font()->Name(), "DejaVu Serif");
  // A host that uses its system font keeps the fonts as read.
  Host.On.QuerySystemFont = [](TFontQueryMode, Boolean& Use, WideString&, Integer&, TFontStyles&, TColor&,
                               TFontCharset&) { Use = true; };
  FontsOffered = 0;
  std::unique_ptr<TApplyDialog> Again(Construct<TApplyDialog>(nullptr));
  EXPECT_EQ(FontsOffered, 0);
}

TEST_F(FormHooks, BothFormsOfSystemColoursHaveOneName) {
  EXPECT_EQ(ColorToString(TColor(0x8000000F)), "clBtnFace");
  EXPECT_EQ(ColorToString(TColor(0xFF00000F)), "clBtnFace");
  EXPECT_EQ(ColorToString(TColor(0x000000FF)), "clRed");
  EXPECT_EQ(ColorToString(clNone), "clNone");
  // The top byte 0xFF becomes 0x80 and the lower 24 bits stay; in the same way 0xFF00000F above
  // shares its name with 0x8000000F.
  EXPECT_EQ(MapSystemColorForm(TColor(0xFF123456)), TColor(0x80123456));
}

TEST_F(FormHooks, ErrorsReachTheHost) {
  // A code with a known name gives that name; another one is shown as eight hex digits, so
  // 0xC0000123 becomes Error (C0000123).
  const struct {
    Cardinal Code;
    const char* Name;
  } Codes[] = {{0xC0000005, "Access Violation"},
               {0xC00000FD, "Stack Overflow"},
               {0xC0000094, "Integer Divide By Zero"},
               {0xC0000123, "Error (C0000123)"}};
  for (const auto& C : Codes) EXPECT_EQ(ExceptionCodeName(C.Code), C.Name);

  // An exception that leaves an interface method hands its message to the host.
  EXPECT_EQ(SafeCall([] { throw EInvalidOperation("Cannot focus"); }), E_UNEXPECTED);
  EXPECT_EQ(Reported, std::vector<std::string>{"SetErrorInfo Cannot focus"});

  // Serious kinds go to the host's exception handling, the others to an error box.
  Reported.clear();
  TDialogScript Boxes;
  Boxes.Answer(mrOk);
  EListError Serious("List index out of bounds (5)");
  EConvertError Plain("'x' is not a valid integer value");
  Application->OnException(nullptr, &Serious);
  Application->OnException(nullptr, &Plain);
  // Order counts: the message is set before the host is told to handle the exception. Plain leaves
  // no entry here and accounts for the single box below.
  EXPECT_EQ(Reported, (std::vector<std::string>{"SetErrorInfo List index out of bounds (5)", "HandleException"}));
  ASSERT_EQ(Boxes.Requests().size(), 1u);
  EXPECT_EQ(Boxes.Requests()[0].Caption, "Error");
  EXPECT_FALSE(IsSeriousException(Plain));
  EXPECT_TRUE(IsSeriousException(EThread("x")));
}

TEST_F(FormHooks, MessageDialogsOpenInTheMiddleOfTheActiveMonitor) {
  ConfigureScreen({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {}}});
  std::unique_ptr<TForm> Active(Construct<TForm>(nullptr, 0));
  // Spans 2000 to 2300 across, wholly on the second monitor, which starts at 1920.
  Active->SetBounds(2000, 100, 300, 200);
  Active->Show();
  SetActiveWindow(Active->Handle());
  std::unique_ptr<TForm> Box(CreateMessageDialog("Saved", mtInformation, {mbOK}));
  Box->SetPosition(poScreenCenter);
  Box->Show();
  const TRect R = Box->BoundsRect();
  // With a box 280 wide this is (5120 - 280) / 2 = 2420, so it ends at 2700 and its middle, 2560,
  // is that of 1920 to 3200.
  EXPECT_EQ(R.Left, (1920 + 3200 - R.Width()) / 2);
  EXPECT_EQ(R.Top, (0 + 1024 - R.Height()) / 2);
  EXPECT_EQ(GetFormsRegistryKey(), SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms");
  EXPECT_EQ(HtmlHelpCall(0, "x.chm", 15, nullptr), -1) << "no HTML Help viewer";
  ConfigureScreen({{{0, 0, 1024, 768}, {}}});
}

TEST_F(FormHooks, ControlsInsertedIntoAFormWithHelpTakeTheHostsFont) {
  Host.On.QuerySystemFont = [](TFontQueryMode, Boolean& Use, WideString& Name, Integer& Size, TFontStyles&, TColor&,
                               TFontCharset&) {
    Use = true;
    Name = u"DejaVu Serif";
    Size = 11;
  };
  std::unique_ptr<TFormWithHelp> Form(Construct<TFormWithHelp>(nullptr, 0));
  EXPECT_TRUE(Form->UseSystemFont());
  EXPECT_EQ(Form->Font()->Name(), "DejaVu Serif");
  auto* Edit = new TEdit(Form.get());
  // Without this the edit could simply inherit the form's font, and the checks would not show that
  // insertion sets it.
  Edit->SetParentFont(false);
  Edit->SetParent(Form.get());
  EXPECT_EQ(Edit->Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(Edit->Font()->Size(), 11);
}

TEST(FormHooksUnattended, AMessageDialogPrintsItsNameAndEndsTheProcess) {
  // Run in a child process because the dialog ends the process it opens in. The line printed holds
  // the class name and the caption; the message Saved does not appear.
  const TProcessResult R = test::RunUnattendedChild("ShowMessageDialogWithHooks", "Saved");
  ASSERT_FALSE(R.TimedOut);
  EXPECT_EQ(R.ExitCode, 1) << R.ErrorOutput;
  EXPECT_EQ(R.Output, "Running modal dialog TMessageForm Information\n");
}

}  // namespace
}  // namespace qw
