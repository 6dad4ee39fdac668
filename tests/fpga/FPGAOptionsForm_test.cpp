/*
 * Tests the editor for tool options, both as a bare frame and as the full dialog, with options
 * loaded from a small XML text. Edits go first to an option's edit value and reach its real value
 * when they are applied or the dialog is confirmed; cancelling must undo them all. A fake
 * workspace host tells the editor which family a device belongs to, and that decides which options
 * are shown. Dialogs are answered by a script that must be set up before the call that opens them.
 * The later tests follow the values on into a fake project's storage, and the last one saves a
 * picture.
 */
#include "fpga/FPGAOptionsForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FlowTestKit.h"
#include "base/Strings.h"
#include "platform/Screenshot.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "fpga/FPGAOptions.h"
#include "fpga/AbstractFPGA.h"
#include "controls/Startup.h"
#include "controls/PushButtons.h"
#include "support/FormTestKit.h"
#include "support/Surface.h"
#include "support/WorkspaceFixture.h"
#include "ui/Dialogs.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// Each option serves a case. Allow Unmatched LOC has a tooltip and no script default, so it starts
// as Unspecified, while Effort has one and starts as std. Fanout depends on Effort, Ghost on an
// option that does not exist, and Virtex Only on the device family. Pack Registers is the advanced
// one.
const char* const cOptions = R"(<o>
  <section Id="Translate">
    <option id="Allow Unmatched LOC"><default_value>False</default_value>
      <tooltip>Allows a constraint on a location that the design does not have.</tooltip>
    </option>
    <option id="Macro Search Path"><kind>string</kind><default_value>./cores</default_value></option>
    <option id="Effort"><kind>enum</kind><values>std,med,high</values><default_value>std</default_value>
      <script_default id="x">-ol $Effort.Value</script_default></option>
  </section>
  <section Id="Advanced">
    <option id="Pack Registers"><advanced/><default_value>True</default_value></option>
    <option id="Fanout"><kind>integer</kind><min_value>1</min_value><max_value>99</max_value>
      <default_value>10</default_value><option_if>Effort != std</option_if></option>
    <option id="Ghost"><kind>string</kind><option_if>Missing = x</option_if></option>
    <option id="Virtex Only"><kind>string</kind><default_value>v</default_value>
      <device_family>Virtex4</device_family></option>
  </section>
</o>)";

class OptionEditor : public test::FormTest {
protected:
  // The control libraries are initialised once for the whole suite, after the base class has done
  // its own set-up and before a test creates a form.
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Initialize_XPEdits();
    Initialize_XPSpinEdits();
    Initialize_WinXPButtons();
    Initialize_XPLists();
    Initialize_XPCombo();
  }
  static void TearDownTestSuite() {
    Finalize_XPEdits();
    Finalize_XPUtils();
  }
  void SetUp() override {
    Files.Write("options.xml", cOptions);
    Options.LoadFromXMLFile(Files.Path("options.xml"));
    Virtex.Results.GetFamilyName = u"Virtex4";
    Spartan.Results.GetFamilyName = u"Spartan3";
    // Only the name XC4V gives the Virtex family; other names give Spartan. RunDialog's default of
    // XC3S therefore hides the option meant for Virtex4.
    Host.Manager.On.GetDeviceInformation = [this](const WideString& Name) -> ComPtr<IDeviceInformation> {
      return Name == u"XC4V" ? &Virtex : &Spartan;
    };
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture goes away.
    Host.Manager.On.GetDeviceInformation = nullptr;
    FormTest::TearDown();
  }
  // The result of FindOption is dereferenced unchecked, so Id must be one of the ids in cOptions.
  TFPGAOption_Abstract& Opt(const char* Id) { return *Options.FindOption(Id); }
  /// Shows the dialog, lets Act work on it, and closes it with Result.
  bool RunDialog(std::function<void(TFPGAOptionsForm&)> Act, TModalResult Result, const char* Device = "XC3S") {
    // The script has to be alive while the dialog is open, because the call below returns only
    // after it has closed. The result is true for mrOk and false for mrCancel.
    TDialogScript Script({Answer(std::move(Act), Result)});
    return ShowFPGAOptionsDialog("Options for Build", Options, Device, "");
  }
  /// The answer to the option dialog: Act works on it, then it closes with Result.
  static TDialogAnswer Answer(std::function<void(TFPGAOptionsForm&)> Act, TModalResult Result) {
    TDialogAnswer A;
    A.Result = Result;
    // The cast is unchecked, so this answer fits only a script whose next dialog is the options
    // form.
    A.Apply = [Act = std::move(Act)](TObject* Dialog) { Act(*static_cast<TFPGAOptionsForm*>(Dialog)); };
    return A;
  }

  TToolTree Files;
  TFakeIDeviceInformation Virtex, Spartan;
  TDeviceHost Host;
  TFPGAOptions Options;
};

TEST_F(OptionEditor, RowsShowUnspecifiedChoicesBoldStoredValuesAndGreyUnmetConditions) {
  std::unique_ptr<TForm> Window(new TForm(Application, 0));
  // The window owns the frame and deletes it, so the reference is valid only as long as Window.
  TFPGAOptionsFrame& Frame = *new TFPGAOptionsFrame(Window.get());
  Frame.SetParent(Window.get());
  Frame.SetOptions(&Options, "XC3S", "");
  // A reference and not a copy, so later checks see the current rows. Section headings are rows
  // too: Translate is row 0 and Allow Unmatched LOC row 1.
  const auto& Rows = Frame.Inspector->Rows;
  std::vector<std::string> Captions;
  for (const auto& R : Rows) Captions.push_back(R.Caption);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Translate", "Allow Unmatched LOC", "Macro Search Path", "Effort",
                                                "Advanced", "Pack Registers", "Fanout", "Ghost"}))
      << "the Virtex option is not shown for a Spartan device";
  const Integer Aul = Frame.RowOf("Allow Unmatched LOC");
  EXPECT_EQ(Rows[size_t(Aul)].Text, "Unspecified");
  EXPECT_EQ(Rows[size_t(Aul)].Items, (std::vector<AnsiString>{"Unspecified", "False", "True"}));
  EXPECT_EQ(Rows[size_t(Frame.RowOf("Effort"))].Text, "std") << "it has a default entry";
  EXPECT_FALSE(Opt("Allow Unmatched LOC").FExplicit);

  // Choosing a real value marks the option as explicit, and choosing Unspecified, in upper or
  // lower case, takes the mark away. After ApplyValues the option then holds its default, False,
  // and not the word Unspecified.
  Frame.OptionValueChanged(Aul, "True");
  EXPECT_TRUE(Opt("Allow Unmatched LOC").FExplicit);
  Frame.OptionValueChanged(Aul, "unspecified");
  EXPECT_FALSE(Opt("Allow Unmatched LOC").FExplicit);
  Frame.ApplyValues();
  EXPECT_EQ(Opt("Allow Unmatched LOC").FValue, "False") << "its default";

  // A row shows its option's tooltip while the mouse stays on it; a row without one shows none.
  THintInfo Info;
  // The point lies 3 pixels below the top of the option's row. A result of 0 lets the hint appear,
  // and any other value suppresses it.
  Info.CursorPos = {10, Aul * TOptionInspector::cRowHeight + 3};
  EXPECT_EQ(Frame.Inspector->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
  EXPECT_EQ(Info.HintStr, "Allows a constraint on a location that the design does not have.");
  EXPECT_EQ(Info.CursorRect.Height(), TOptionInspector::cRowHeight);
  Info.CursorPos.Y = Frame.RowOf("Macro Search Path") * TOptionInspector::cRowHeight + 3;
  EXPECT_NE(Frame.Inspector->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);

  // Conditions: one on a missing option never holds; one on another option follows its edits.
  EXPECT_FALSE(Opt("Ghost").FEnabled);
  EXPECT_FALSE(Frame.Inspector->EditRow(Frame.RowOf("Ghost")));
  EXPECT_FALSE(Opt("Fanout").FEnabled);
  // The text matches the entry "high" in spite of its case. Effort is then no longer std, so the
  // condition "Effort != std" holds and Fanout can be edited at once, without applying the values
  // first.
  Frame.OptionValueChanged(Frame.RowOf("Effort"), "HIGH");
  EXPECT_TRUE(Opt("Fanout").FEnabled);
  EXPECT_TRUE(Frame.Inspector->EditRow(Frame.RowOf("Fanout")));
  // Ends the edit begun by EditRow before the next step changes which rows exist.
  Frame.Inspector->CloseEditor();

  // Basic view hides advanced rows and keeps their values.
  Opt("Pack Registers").FEditValue = "False";
  Frame.ShowBasicOptions();
  EXPECT_EQ(Frame.RowOf("Pack Registers"), -1);
  EXPECT_EQ(Opt("Pack Registers").FEditValue, "False");

  // Set To Defaults forgets what the project held for the options shown.
  Opt("Macro Search Path").FStored = true;
  Frame.ResetToDefaults();
  EXPECT_FALSE(Opt("Macro Search Path").FStored);
  // Effort was HIGH until the reset, so this shows that edited values go back as well as stored
  // marks.
  EXPECT_EQ(Opt("Effort").FEditValue, "std");
  // The first word is longer than a hint line but is not cut. The break comes after the blank that
  // follows it, and the two short words share the next line.
  EXPECT_EQ(WrapHintText(std::string(85, 'a') + " b c"), std::string(85, 'a') + " \r\nb c");
}

TEST_F(OptionEditor, TheFramePaintsItsParentsBackground) {
  std::unique_ptr<TForm> Window(new TForm(Application, 0));
  Window->SetColor(TColor(0x3366CC));
  TFPGAOptionsFrame& Frame = *new TFPGAOptionsFrame(Window.get());
  Frame.SetParent(Window.get());
  Frame.SetBounds(10, 10, 100, 50);
  // The surface starts out white, so finding the window's colour at its centre proves that the
  // frame painted there. The nonzero result tells Windows that the background has been erased.
  test::TSurfaceDC Surface(100, 50, 0xFFFFFF);
  EXPECT_NE(Frame.Perform(WM_ERASEBKGND, WPARAM(Surface.DC()), 0), 0);
  EXPECT_EQ(Surface.At(50, 25), COLORREF(0x3366CC));
}

TEST_F(OptionEditor, CancelLeavesTheOptionsAndTheProjectAsTheyWere) {
  // All options are marked as stored first, because Set To Defaults clears that mark. Without
  // this, the check after cancelling could not see whether the marks were restored.
  for (Integer I = 0; I < Options.Count(); ++I) Options.Items(I)->FStored = true;
  Opt("Macro Search Path").FValue = Opt("Macro Search Path").FEditValue = "./lib";
  // Touches each kind of state the dialog can change: a text, a choice, the view mode and the
  // stored marks. Cancelling has to bring all of them back, edit values included.
  EXPECT_FALSE(RunDialog(
      [](TFPGAOptionsForm& Form) {
        Form.Frame->OptionValueChanged(Form.Frame->RowOf("Macro Search Path"), "/elsewhere");
        Form.Frame->OptionValueChanged(Form.Frame->RowOf("Effort"), "Unspecified");
        Form.Check_AdvancedMode->SetChecked(true);
        Form.Button_DefaultsClick(nullptr);
      },
      mrCancel));
  EXPECT_EQ(Opt("Macro Search Path").FValue, "./lib");
  EXPECT_EQ(Opt("Macro Search Path").FEditValue, "./lib");
  for (Integer I = 0; I < Options.Count(); ++I) EXPECT_TRUE(Options.Items(I)->FStored) << I;
  EXPECT_FALSE(Options.FAdvancedOptionsEnabled);

  // The same kind of edit is confirmed this time, which shows that the cancelled run had real
  // changes to drop.
  EXPECT_TRUE(RunDialog(
      [](TFPGAOptionsForm& Form) {
        Form.Frame->OptionValueChanged(Form.Frame->RowOf("Macro Search Path"), "/elsewhere");
        Form.Check_AdvancedMode->SetChecked(true);
      },
      mrOk));
  EXPECT_EQ(Opt("Macro Search Path").FValue, "/elsewhere");
  EXPECT_TRUE(Options.FAdvancedOptionsEnabled);
}

TEST_F(OptionEditor, AStageStoresItsOptionsOnlyWhenTheDialogIsConfirmed) {
  RT_Workspace::TFakeIOptionsStorage Storage;
  RT_Workspace::TFakeIProject Project;
  TWorkspaceFixture W;
  Project.Results.DM_OptionsStorage = &Storage;
  // The stage is given only a path in ProjectChanged. It reaches the fake project, and through it
  // the storage, by asking the workspace, so this result must be set beforehand.
  W.Workspace.Results.DM_GetProjectFromPath = &Project;
  ComPtr<TFlowStage_VendorProcess> Stage(
      new TFlowStage_VendorProcess(".in", ".out", "", "Map", "", "", "MAP", "", nullptr));
  OleCheck(Stage->ProjectChanged(u"/w/board.PrjFpg"));
  Stage->Options().LoadFromXMLFile(Files.Path("options.xml"));
  EXPECT_TRUE(OleCheck(&IProcessFlow::CanEditProperties, Stage));
  // Saving may either write a parameter or delete it, so both calls count as a change to the
  // project.
  auto Writes = [&] {
    return Storage.FakeJournal().Count("AddExternalParameter") + Storage.FakeJournal().Count("DeleteExternalParameter");
  };
  // The answers are used in order, one for each EditProperties call. The first makes an edit and
  // cancels; the second changes nothing and confirms, and that alone must write to the project.
  TDialogScript Script(
      {Answer([](TFPGAOptionsForm& Form) { Form.Frame->OptionValueChanged(Form.Frame->RowOf("Effort"), "high"); },
              mrCancel),
       Answer([](TFPGAOptionsForm&) {}, mrOk)});
  OleCheck(Stage->EditProperties());
  EXPECT_EQ(Writes(), 0u);
  OleCheck(Stage->EditProperties());
  EXPECT_GT(Writes(), 0u);
  // Takes the local project out of the workspace's results before it is destroyed at the end of
  // the test.
  W.Workspace.Results.DM_GetProjectFromPath = nullptr;
}

TEST_F(OptionEditor, OptionsHiddenByTheDeviceFilterKeepTheirStoredValues) {
  RT_Workspace::TFakeIOptionsStorage Storage;
  RT_Workspace::TFakeIProject Project;
  Project.Results.DM_OptionsStorage = &Storage;
  // This map acts as the project's storage. Reading a missing name gives the caller's default,
  // adding overwrites and deleting erases, so the map shows the net effect of a load and a save.
  std::map<WideString, WideString> Stored{{u"Virtex Only", u"kept"}};
  Storage.On.GetExternalParameterValue = [&](const WideString&, const WideString& N, const WideString& D) {
    auto It = Stored.find(N);
    return It == Stored.end() ? D : It->second;
  };
  Storage.On.AddExternalParameter = [&](const WideString&, const WideString& N, const WideString& V) { Stored[N] = V; };
  Storage.On.DeleteExternalParameter = [&](const WideString&, const WideString& N) { Stored.erase(N); };
  Options.LoadFromProject(&Project, "BuildNGDBuild");
  // Confirms without edits for a Spartan device, so Virtex Only has no row. If the dialog or the
  // save treated the hidden option as unset, "kept" would be erased or replaced by the default v.
  EXPECT_TRUE(RunDialog([](TFPGAOptionsForm&) {}, mrOk, "XC3S"));
  Options.SaveToProject(&Project, "BuildNGDBuild");
  EXPECT_EQ(Stored[u"Virtex Only"], u"kept");
  // The handlers hold references to the local map, so they are cleared before it goes out of
  // scope.
  Storage.On = {};
}

TEST_F(OptionEditor, RendersTheDialog) {
  std::unique_ptr<TFPGAOptionsForm> Form(new TFPGAOptionsForm(Application));
  Form->SetCaption("Options for Build");
  Form->Frame->SetOptions(&Options, "XC3S", "");
  Form->Check_AdvancedMode->SetChecked(true);
  // The click handler is called directly, so the advanced rows are shown whether or not setting
  // the box raises a click. Pack Registers needs that view to appear in the picture.
  Form->Check_AdvancedModeClick(nullptr);
  Opt("Pack Registers").FStored = true;
  Form->Frame->OptionValueChanged(Form->Frame->RowOf("Effort"), "high");
  Form->Frame->OptionValueChanged(Form->Frame->RowOf("Macro Search Path"), "./cores/ip");
  Form->Show();
  // Lets the window handle its waiting messages, painting among them, before it is captured.
  Pump();
  // The picture goes to the documentation's image folder under a fixed name, so each run replaces
  // the one before. That folder is set when the test is built.
  const std::string Png = std::string(QW_DOCS_IMAGES) + "/fpga-options.png";
  ASSERT_TRUE(SaveWindowToPNG(Form->Handle(), Png));
  EXPECT_TRUE(std::filesystem::exists(Png));
}

}  // namespace
}  // namespace qw
