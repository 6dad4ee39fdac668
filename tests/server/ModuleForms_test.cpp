/*
 * Checks how module forms answer help requests, pass keys to the host and place their dialogs. The
 * HelpForms fixture lays out topic tables and empty help files in a temporary installation and
 * connects a fake client whose launcher, GUI manager and navigation system keep journals. A test
 * builds a form, sends it a key, message or timer event, and compares the journal with the
 * commands expected. Journals gather everything since they were last cleared, so clearing them
 * just before the step under test matters.
 */
#include "server/ModuleForms.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/Files.h"
#include "base/Published.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "platform/Input.h"
#include "host-contract/ClientProcs.h"
#include "server/ExternalForm.h"
#include "host-contract/Hooks.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation.h"
#include "server/ServerImplementation_Views.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Links.h"
#include "runtime/Windows.h"
#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "ServerTestModule.h"
#include "UnattendedChild.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// The client: its process launcher is reached by a query, as the host's is.
class TLauncherClient : public TFakeIClient {
public:
  IProcessLauncher* Launcher = nullptr;
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    if (IID == IProcessLauncher::IID && Launcher) return Launcher->QueryInterface(IID, Obj);
    return TFakeIClient::QueryInterface(IID, Obj);
  }
};

/// The host's help keys (ClientAPI_GetHelpFileAndTopic): "Panel.Watches" and "ScriptHelp".
Boolean HostHelpKeys(const WideString& Key, WideString& File, WideString& Topic) {
  // The comma joins both assignments under one condition. An unknown key returns false with File
  // and Topic untouched, which sends a panel form to its own topic.
  if (Key == u"Panel.Watches") File = u"kelvo.chm", Topic = u"Watches_Panel";
  else if (Key == u"ScriptHelp") File = u"scripts.chm", Topic = u"Script_Editing";
  else return false;
  return true;
}

struct HelpForms : test::FormTest {
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
  // The host's help requests as the module makes them: the commands it runs, the keys it hands
  // to the host's hotkeys, the addresses it navigates to.
  TFakeIProcessLauncher Launcher;
  TFakeIGUIManager Gui;
  TFakeITimerManager Timers;
  TFakeINavigationSystem Navigation;
  TLauncherClient Host;
  ClientProcs::TClientApiSlots SavedSlots = ClientProcs::ClientApiSlots;

  void SetUp() override {
    Host.Launcher = &Launcher;
    Host.Results.GetGUIManager = &Gui;
    Host.Results.GetTimerManager = &Timers;
    Host.Results.GetNavigationSystem = &Navigation;
    Gui.Results.AddKeyToBuffer = true;
    Timers.Results.AddHandler = 7;
    Navigation.On.ValidatedTarget = [](const WideString& T) { return T; };
    SetClient(&Host);
    ClientProcs::ClientApiSlots.ClientAPI_GetHelpFileAndTopic = &HostHelpKeys;
    // The help files lie in this test's own installation, so tests running at once never share them.
    SetInstallationFolder(Temp.Path("install"));
    // The help files are named after the running module: for tests_server they are
    // tests_server.chm and tests_serverwth.hlp.
    const AnsiString Module = ChangeFileExt(WideToUtf8(GetModuleFileNameOnly()), "");
    Write(SpecialFolder_VerdaneLocalHelp() + Module + ".chm", "");
    Write(SpecialFolder_VerdaneLocalHelp() + Module + "wth.hlp", "");
    Write(SpecialFolder_VerdaneLocalHelp() + "Client.chm", "");
    // Covers the kinds of value: 1200 is a context number, twelve counts as 0, and a number
    // followed by a reference is looked up in the other server's table instead. So Dlg_Setup gives
    // 4321, found in Client.id as Client_Setup, and not 7, while Dlg_Elsewhere gives 0 because its
    // server is unknown.
    Write(ChangeFileExt(ModuleHtmlHelpFile(), ".id"),
          "Dlg_Options=1200\nDlg_Words=twelve\nthis line has no equals sign\n"
          "Dlg_Setup=7,Client:Setup\nDlg_Elsewhere=3,Nowhere:Thing\n");
    // Controls other than forms and frames have their topics in the what's-this help's table.
    Write(ChangeFileExt(ModuleWhatsThisHelpFile(), ".id"), "Dlg_OK=55\nDlg_Colors=1300\n");
    Write(SpecialFolder_VerdaneLocalHelp() + "Client.id", "Client_Setup=4321\n");
    // The path's file name, Client, leads to Client.chm and Client.id; an empty answer means no
    // such server.
    Host.On.GetServerNameByPLID = [](const WideString& Reference) {
      return Reference == u"Client:Setup" ? WideString(u"/opt/host/Client.so") : WideString();
    };
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the globals that point at the
    // fakes and the temporary folder are reset while these still exist.
    SetFormsRegistryKey("");
    SetInstallationFolder("");
    ClientProcs::ClientApiSlots = SavedSlots;
    SetClient(nullptr);
    test::FormTest::TearDown();
  }
  static void Write(const AnsiString& File, const std::string& Text) {
    ForceDirectories(ExtractFilePath(File));
    // Opening the stream empties an existing file, so a later Write replaces a table whole. The
    // temporary closes at the end of the statement, before a form reads the file.
    std::ofstream(File) << Text;
  }
  /// The host commands run, "process | parameters".
  std::vector<std::string> Commands() {
    std::vector<std::string> Out;
    // Counts each launcher call whatever its method, and relies on the first two arguments being
    // strings, since any_cast throws on another type.
    for (const idl::TFakeCall& Call : Launcher.FakeJournal().Calls())
      Out.push_back(std::any_cast<std::string>(Call.Args[0]) + " | " + std::any_cast<std::string>(Call.Args[1]));
    return Out;
  }
  static std::string ShownInKnowledgeCentre(const std::string& File, const std::string& Page) {
    return "HelpAdvisor:ShowDynamicHelp | ForceUpdate=True|Address=" + File + "::/" + Page;
  }
  /// The shown form "Options": a page control of class P with the pages "Colors" and "Fonts" at the
  /// top, "Advanced" (of class L) below it, an edit in each.
  struct TPagedForm {
    // Owns the controls below as well: they are created with the form as owner, so these plain
    // pointers are dead once it is freed.
    std::unique_ptr<TFormWithHelp> Form;
    TPageControl* Pages;
    TTabSheet *Colors, *Fonts;
    TEdit *InColors, *InFonts, *InAdvanced;
  };
  template <class P, class L>
  static TPagedForm PagedForm() {
    TPagedForm F;
    F.Form.reset(Construct<TFormWithHelp>(nullptr, 0));
    TFormWithHelp* Form = F.Form.get();
    Form->SetName("Options");
    Form->SetBounds(10, 10, 400, 300);
    auto Edit = [Form](TWinControl* Parent) {
      auto* E = new TEdit(Form);
      E->SetParent(Parent);
      return E;
    };
    auto Page = [&](const char* Name) {
      auto* Sheet = new TTabSheet(Form);
      Sheet->SetName(Name);
      Sheet->SetPageControl(F.Pages);
      return Sheet;
    };
    // Set before the first call of Page, which reads F.Pages through its reference to F.
    F.Pages = new P(Form);
    F.Pages->SetParent(Form);
    F.Pages->SetBounds(0, 0, 400, 200);
    F.Colors = Page("Colors");
    F.Fonts = Page("Fonts");
    F.InColors = Edit(F.Colors);
    F.InFonts = Edit(F.Fonts);
    auto* Advanced = new L(Form);
    Advanced->SetName("Advanced");
    Advanced->SetParent(Form);
    Advanced->SetBounds(0, 200, 400, 100);
    F.InAdvanced = Edit(Advanced);
    Form->Show();
    return F;
  }
  /// F1 with the page shown and the focus in the control: what the knowledge centre shows.
  std::string F1Shows(TPageControl* Pages, TTabSheet* Page, TWinControl* Focus) {
    Pages->SetActivePage(Page);
    Focus->SetFocus();
    // Lets the change of page and focus run to its end, so that commands it causes are cleared
    // with the journal and not counted as F1's.
    Pump();
    Launcher.FakeJournal().Clear();
    InjectKeyStroke(VK_F1);
    Pump();
    const std::vector<std::string> Run = Commands();
    // F1 makes two commands: one opens the knowledge centre panel, the next names the page. The
    // size is tested before Run[0] is read, and a mismatch returns a text that no case expects, so
    // the failure shows the count.
    const char* Panel = "Client:CustomizeResources | ObjectKind=Panel|Action=Show|Id=KnowledgeCenter";
    if (Run.size() != 2 || Run[0] != Panel)
      return "not the knowledge centre: " + std::to_string(Run.size()) + " commands";
    return Run[1];
  }
};

TEST_F(HelpForms, TopicTablesResolveNumbersAndReferencesToOtherServersHelp) {
  std::unique_ptr<TFormWithHelp> Form(Construct<TFormWithHelp>(nullptr, 0));
  const struct {
    const char* Name;
    Integer Context;
    AnsiString File;
  } Cases[] = {
      {"Options", 1200, ModuleHtmlHelpFile()},
      {"options", 1200, ModuleHtmlHelpFile()},  // names ignore case
      {"Words", 0, ModuleHtmlHelpFile()},       // a value that is no number
      {"Setup", 4321, GetHelpFileToUse("Client.chm")},
      {"Elsewhere", 0, ModuleHtmlHelpFile()},  // the client knows no server for it
      {"Missing", 0, ModuleHtmlHelpFile()},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->SetName(C.Name);
    AnsiString Topic, File;
    // A result of 0 still fills in Topic and File. Topic keeps the spelling of the name, so
    // options gives Dlg_options even though the table says Dlg_Options.
    EXPECT_EQ(Form->GetHelpTopic(Form.get(), Topic, File), C.Context);
    EXPECT_EQ(Topic, "Dlg_" + AnsiString(C.Name));
    EXPECT_EQ(File, C.File);
  }
  // Other controls look in the what's-this help's table.
  auto* OK = new TButton(Form.get());
  OK->SetName("OK");
  AnsiString Topic, File;
  EXPECT_EQ(Form->GetHelpTopic(OK, Topic, File), 55);
  EXPECT_EQ(File, ModuleWhatsThisHelpFile());
  EXPECT_EQ(Form->GetHelpTopic(nullptr, Topic, File), 0);
}

TEST_F(HelpForms, F1ShowsTheTopicOfTheNearestContainerThatHasOne) {
  // In the tables Colors and the form Options have topics, while Fonts and Advanced have none.
  // From Fonts the search therefore climbs to the form. From Advanced it ends at Colors, though
  // that page is neither shown nor an ancestor of the focused edit.
  TPagedForm F = PagedForm<TPageControl, TPanel>();
  TFormWithHelp* Form = F.Form.get();
  const std::string Chm = ModuleHtmlHelpFile(), PagesChm = ChangeFileExt(ModuleWhatsThisHelpFile(), ".chm");
  const struct {
    const char* Name;
    TTabSheet* Page;
    TWinControl* Focus;
    std::string Shown;
  } Cases[] = {
      {"a page with a topic", F.Colors, F.InColors, ShownInKnowledgeCentre(PagesChm, "Dlg_Colors.htm")},
      {"a page without one: the form's", F.Fonts, F.InFonts, ShownInKnowledgeCentre(Chm, "Dlg_Options.htm")},
      {"outside the pages: the first container with a topic", F.Fonts, F.InAdvanced,
       ShownInKnowledgeCentre(PagesChm, "Dlg_Colors.htm")},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(F1Shows(F.Pages, C.Page, C.Focus), C.Shown);
    // The mark stays set after F1 so that the WM_HELP that follows can tell it has been dealt
    // with.
    EXPECT_TRUE(Form->HelpKeyHandled());
  }

  // The help message that follows F1 is not handled a second time, and clears the mark.
  THelpInfo Info{HELPINFO_WINDOW, F.InAdvanced->Handle(), {5, 5}};
  Launcher.FakeJournal().Clear();
  EXPECT_EQ(Form->Perform(WM_HELP, 0, LPARAM(&Info)), 1);
  EXPECT_FALSE(Form->HelpKeyHandled());
  // What's-this help clears the status bar first, so no such call means that path was not taken.
  EXPECT_EQ(Gui.FakeJournal().Count("StatusBar_SetState"), 0u);

  // With a modifier held F1 is the host's hotkey.
  Gui.FakeJournal().Clear();
  // The second argument holds Shift down. The Shift key itself is not handed on from this form, so
  // a single AddKeyToBuffer is expected, unlike for the view forms further on.
  InjectKeyStroke(VK_F1, true);
  Pump();
  // The launcher's journal was last cleared before WM_HELP, so this also shows that the message
  // ran no command.
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Gui.FakeJournal().Count("AddKeyToBuffer"), 1u);
  EXPECT_EQ(Gui.FakeJournal().Last(), "LaunchCurrentHotkey()");
}

/// The control library's page control and tab sheet as the help sees them.
class TLibraryPageControl : public TPageControl {
  QW_CLASS(TLibraryPageControl, TPageControl)
public:
  using TPageControl::TPageControl;
};
QW_CLASS_IMPL(TLibraryPageControl, "Rt_forms_Help_test")

class TLibraryTabSheet : public TPanel {
  // Derives from TPanel and not from TTabSheet, so that registration alone can make the help treat
  // it as a page.
  QW_CLASS(TLibraryTabSheet, TPanel)
public:
  using TPanel::TPanel;
};
QW_CLASS_IMPL(TLibraryTabSheet, "Rt_forms_Help_test")

TEST_F(HelpForms, F1ShowsTheActivePageOfTheControlLibrarysPageControl) {
  // Replaces the fixture's table, so now Fonts and Advanced have topics and Colors has none.
  Write(ChangeFileExt(ModuleWhatsThisHelpFile(), ".id"), "Dlg_Fonts=1400\nDlg_Advanced=1500\n");
  TPagedForm F = PagedForm<TLibraryPageControl, TLibraryTabSheet>();
  const std::string Chm = ModuleHtmlHelpFile(), PagesChm = ChangeFileExt(ModuleWhatsThisHelpFile(), ".chm");
  const struct {
    const char* Name;
    bool Registered;
    TTabSheet* Page;
    TWinControl* Focus;
    std::string Shown;
  } Cases[] = {
      {"on the tabs: the active page's topic", true, F.Fonts, F.Pages,
       ShownInKnowledgeCentre(PagesChm, "Dlg_Fonts.htm")},
      {"an active page without one: the form's", true, F.Colors, F.Pages,
       ShownInKnowledgeCentre(Chm, "Dlg_Options.htm")},
      {"in the library's tab sheet", true, F.Fonts, F.InAdvanced, ShownInKnowledgeCentre(PagesChm, "Dlg_Advanced.htm")},
      {"not the library's: no active page", false, F.Fonts, F.Pages, ShownInKnowledgeCentre(Chm, "Dlg_Options.htm")},
      {"not the library's: a plain panel", false, F.Fonts, F.InAdvanced,
       ShownInKnowledgeCentre(Chm, "Dlg_Options.htm")},
  };
  TFormsControlLibrary Library;
  Library.PageControlClass = TLibraryPageControl::StaticClass();
  Library.TabSheetClass = TLibraryTabSheet::StaticClass();
  Library.ActivePage = [](TControl* P) -> TControl* { return static_cast<TLibraryPageControl*>(P)->ActivePage(); };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Lives for one pass of the loop, so each case starts with its own registration. The
    // unregistered cases install an empty library: then even Dlg_Advanced, present in the table,
    // is passed over in favour of the form's topic.
    TScopedHooks Registered(&TRtlHooks::FormsControlLibrary, C.Registered ? Library : TFormsControlLibrary{});
    EXPECT_EQ(F1Shows(F.Pages, C.Page, C.Focus), C.Shown);
  }
}

TEST_F(HelpForms, PanelFormsShowTheHostsPanelTopicWhenTheFocusStays) {
  std::unique_ptr<TServerPanelForm> Panel(Construct<TServerPanelForm>(nullptr, 0));
  Panel->SetName("Options");
  Panel->SetBounds(0, 0, 200, 100);
  auto* Edit = new TEdit(Panel.get());
  Edit->SetParent(Panel.get());
  std::unique_ptr<TForm> Elsewhere(Construct<TForm>(nullptr, 0));
  auto* Other = new TEdit(Elsewhere.get());
  Other->SetParent(Elsewhere.get());
  Panel->Show();
  Elsewhere->Show();
  const struct {
    const char* Name;
    const char* PanelName;
    bool FocusStays;
    std::vector<std::string> Expected;
  } Cases[] = {
      {"the host knows the panel",
       "Watches",
       true,
       {"HelpAdvisor:ShowDynamicHelp | Address=" + GetHelpFileToUse("kelvo.chm") + "::/Watches_Panel.htm"}},
      {"the focus moved away", "Watches", false, {}},
      {"the host does not: the form's own topic",
       "Breakpoints",
       true,
       {"HelpAdvisor:ShowDynamicHelp | Address=" + ModuleHtmlHelpFile() + "::/Dlg_Options.htm"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The host is asked for the key "Panel." plus this name: Watches is known to HostHelpKeys,
    // Breakpoints is not.
    Panel->SetPanelName(C.PanelName);
    Edit->SetFocus();
    Pump();
    if (!C.FocusStays) Other->SetFocus();
    Launcher.FakeJournal().Clear();
    // The timer event is raised by hand, so the test need not wait. It succeeds also when the
    // focus has left and no help is shown. The commands lack ForceUpdate=True, which F1 sends.
    ASSERT_EQ(Panel->HandleTimerEvent(Panel->TimerHandlerId()), S_OK);
    EXPECT_EQ(Commands(), C.Expected);
  }
}

TEST_F(HelpForms, ViewFormsPassTheKeysTheyDoNotUseToTheHostsHotkeys) {
  std::unique_ptr<TServerPanelForm> Panel(Construct<TServerPanelForm>(nullptr, 0));
  Panel->SetBounds(0, 0, 200, 100);
  Panel->Show();
  Panel->SetFocus();
  Pump();
  // Asking for all keys keeps the Windows dialog handling from using up Tab and the arrows before
  // the form sees them.
  EXPECT_EQ(Panel->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS);
  Gui.FakeJournal().Clear();
  // The third argument holds Ctrl, as the second holds Shift. Each stroke yields two
  // AddKeyToBuffer entries, the modifier and then the key: 17 and 75 for Ctrl+K, 16 and 112 for
  // Shift+F1.
  InjectKeyStroke('K', false, true);
  InjectKeyStroke(VK_F1, true);
  Pump();
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (std::vector<std::string>{"AddKeyToBuffer(17, False, False, True)", "LaunchCurrentHotkey()",
                                      "AddKeyToBuffer(75, False, False, True)", "LaunchCurrentHotkey()",
                                      "AddKeyToBuffer(16, False, True, False)", "LaunchCurrentHotkey()",
                                      "AddKeyToBuffer(112, False, True, False)", "LaunchCurrentHotkey()"}))
      << "every key, the modifiers too, with the modifiers' states";
  EXPECT_TRUE(Commands().empty()) << "no help shown for Shift+F1";
}

// The host's loop gives the module its turn through ApplicationIdle: a function key waiting for a
// control there reaches the host's hotkeys as it does from the class library's own loop.
TEST_F(HelpForms, AKeyTakenInTheModulesIdleTurnIsStillTheHostsHotkey) {
  ComPtr<TTestModule> Module = TServerModule::New<TTestModule>(&Host, "Quillwork");
  std::unique_ptr<TServerPanelForm> Panel(Construct<TServerPanelForm>(nullptr, 0));
  Panel->SetBounds(0, 0, 200, 100);
  auto* Edit = new TEdit(Panel.get());
  Edit->SetParent(Panel.get());
  Panel->Show();
  Edit->SetFocus();
  Pump();
  Gui.FakeJournal().Clear();
  InjectKeyStroke(VK_F12);
  // There is no Pump between the key and this call, so the idle turn itself has to fetch the key;
  // 123 is VK_F12.
  ASSERT_EQ(Module->ApplicationIdle(), S_OK);
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (std::vector<std::string>{"AddKeyToBuffer(123, False, False, False)", "LaunchCurrentHotkey()"}));
}

class THelpDocument : public TFakeIServerDocument {};

TEST_F(HelpForms, EditorFormsAnswerF1WithTheirDocumentsTopic) {
  THelpDocument Document;
  // Held by a plain pointer because the view made next takes over the form and frees it.
  auto* Editor = Construct<TServerEditorForm>(nullptr, 0);
  ComPtr<TServerDocumentEditorView> View(new TServerDocumentEditorView("ScriptEditor", &Document, Editor));
  // An empty or unknown topic passes F1 on as the host's hotkey, a known one opens the knowledge
  // centre, and a leading character 1 marks an address to navigate to. That literal is split in
  // two because the f of file is a hex digit and would join the escape before it.
  const struct {
    const char16_t* Topic;
    std::vector<std::string> Expected;
    std::size_t HotKeys, Navigations;
  } Cases[] = {
      {u"", {}, 1, 0},
      {u"NoSuchKey", {}, 1, 0},
      {u"ScriptHelp",
       {"Client:CustomizeResources | ObjectKind=Panel|Action=Show|Id=KnowledgeCenter",
        ShownInKnowledgeCentre(GetHelpFileToUse("scripts.chm"), "Script_Editing.htm")},
       0,
       0},
      {u"\x01"
       u"file:///manual/index.html",
       {},
       0,
       1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(WideToUtf8(C.Topic));
    Document.Results.GetContextHelpTopicName = C.Topic;
    Launcher.FakeJournal().Clear();
    Gui.FakeJournal().Clear();
    Navigation.FakeJournal().Clear();
    Editor->SetHelpKeyHandled(false);
    Editor->ShowContextHelp(nullptr);
    EXPECT_TRUE(Editor->HelpKeyHandled());
    EXPECT_EQ(Commands(), C.Expected);
    EXPECT_EQ(Gui.FakeJournal().Count("AddKeyToBuffer"), C.HotKeys);
    if (C.HotKeys) {
      EXPECT_EQ(Gui.FakeJournal().Texts()[0], "AddKeyToBuffer(112, False, False, False)");
    }
    EXPECT_EQ(Navigation.FakeJournal().Count("ValidatedTarget"), C.Navigations);
  }
  Host.Results.IsQuitting = true;  // the view frees its form at once
}

/// A dialog designed with a sizeable border.
class TSizeableDialog : public TServerDialog {
  QW_CLASS(TSizeableDialog, TServerDialog)
public:
  using TServerDialog::TServerDialog;
  bool Refuse = false;
  bool CloseQuery() override {
    // Returns before the inherited CloseQuery, so the refusal also skips the saving of the
    // placement.
    if (Refuse) return false;
    return TServerDialog::CloseQuery();
  }
};
QW_CLASS_IMPL(TSizeableDialog, "Rt_forms_Help_test")

void RegisterSizeableDialog() {
  RegisterFormText("TSizeableDialog",
                   "object SizeableDialog: TSizeableDialog\n  Left = 100\n  Top = 80\n"
                   "  Width = 320\n  Height = 200\n  BorderStyle = bsSizeable\n"
                   "  Caption = 'Find Text'\nend\n");
}

TEST_F(HelpForms, ResizableDialogsKeepTheirPlacementWhenTheyClose) {
  RegisterSizeableDialog();
  SetFormsRegistryKey("Software\\Verdane2004\\Orrery\\Forms");
  Host.Results.GetMainWindowHandle = 0;
  {
    std::unique_ptr<TSizeableDialog> Dialog(Construct<TSizeableDialog>(nullptr));
    EXPECT_TRUE(Dialog->Sizeable());
    // The designed bsSizeable is turned into bsDialog; Sizeable() remembers the design, and the
    // window style keeps the thick frame that allows resizing.
    EXPECT_EQ(Dialog->BorderStyle(), bsDialog);
    EXPECT_TRUE(GetWindowLong(Dialog->Handle(), GWL_STYLE) & WS_THICKFRAME) << "still resizable";
    EXPECT_TRUE(GetWindowLong(Dialog->Handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    EXPECT_EQ(Dialog->BorderIcons(), (TBorderIcons{biSystemMenu, biHelp}));
    Dialog->SetBounds(50, 60, 500, 400);
    Dialog->Refuse = true;
    EXPECT_FALSE(Dialog->CloseQuery());
  }
  {
    std::unique_ptr<TSizeableDialog> Dialog(Construct<TSizeableDialog>(nullptr));
    EXPECT_NE(Dialog->Width(), 500) << "a refused close saved nothing";
    Dialog->SetBounds(50, 60, 500, 400);
    // An accepted CloseQuery is what saves the placement; the dialog in the block above was
    // destroyed as well and left nothing.
    EXPECT_TRUE(Dialog->CloseQuery());
  }
  std::unique_ptr<TSizeableDialog> Dialog(Construct<TSizeableDialog>(nullptr));
  EXPECT_EQ(Dialog->BoundsRect(), TRect(50, 60, 550, 460)) << "restored";
}

TEST_F(HelpForms, DialogsTakeTheControlLibrarysFrameBeforeTheyArePlaced) {
  RegisterSizeableDialog();
  Host.Results.GetMainWindowHandle = 0;
  std::unique_ptr<TForm> Active(Construct<TForm>(nullptr, 0));
  Active->SetBounds(0, 0, 100, 100);
  Active->Show();
  Pump();
  // The frame sees the dialog as its form stream made it and changes its height.
  static std::vector<std::string> Framed;
  // Static so that the lambda without captures can fill it, and emptied because it keeps its
  // content if the test runs again.
  Framed.clear();
  TScopedHooks<TRtlHooks> Frame([](TRtlHooks& H) {
    H.FormsControlLibrary.ApplyXPThemeToForm = [](TServerDialog* D) {
      Framed.push_back(D->Caption() + (D->Sizeable() ? " sizeable " : " ") + std::to_string(D->Height()));
      // Ten more than the 200 read from the stream. If placing came first the dialog would be
      // centred for the old height: on a monitor 768 high, at 284 instead of 279.
      D->SetHeight(D->Height() + 10);
    };
  });
  std::unique_ptr<TSizeableDialog> Dialog(Construct<TSizeableDialog>(nullptr));
  EXPECT_EQ(Framed, std::vector<std::string>{"Find Text sizeable 200"});
  MONITORINFO Monitor;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(Active->Handle(), MONITOR_DEFAULTTONEAREST), &Monitor));
  EXPECT_EQ(Dialog->Height(), 210);
  EXPECT_EQ(Dialog->Top(), (Monitor.rcMonitor.Top + Monitor.rcMonitor.Bottom - 210) / 2)
      << "centred with the frame's height";
}

// The what's-this pop-up as the system would show it.
std::vector<std::string> Popups;
// Keeps the file name without its temporary folder, so the text can be compared, for instance as
// tests_serverwth.hlp 77 at 5,6.
void RecordPopup(const AnsiString& File, Integer Context, TPoint Mouse) {
  Popups.push_back(ExtractFileName(File) + " " + std::to_string(Context) + " at " + std::to_string(Mouse.X) + "," +
                   std::to_string(Mouse.Y));
}
std::vector<bool> HidePanelsSet;
// Says that panels are set to hide, so the module has to switch this off for the pop-up and back
// on after it, recorded as false, true.
Boolean HidePanels() { return true; }
void SetHidePanels(Boolean Value) { HidePanelsSet.push_back(Value); }

TEST_F(HelpForms, WhatsThisHelpNamesTheControlWithinItsFormOrItsParent) {
  // A name that ends in the control's own name wins over the parent's. Fonts shows it: its parent
  // Editor has topic 78, yet Dlg_FormWithHelp_Fonts gives 79. Undo has no entry of its own and
  // falls back to 78.
  Write(ChangeFileExt(ModuleWhatsThisHelpFile(), ".id"),
        "Dlg_Options_TabWidth=77\nDlg_Options_Editor=78\nDlg_FormWithHelp_Fonts=79\n");
  SetWhatsThisPopup(&RecordPopup);
  ClientProcs::ClientApiSlots.ClientAPI_GetPrefHideFloatingPanels = &HidePanels;
  ClientProcs::ClientApiSlots.ClientAPI_SetPrefHideFloatingPanels = &SetHidePanels;
  std::unique_ptr<TFormWithHelp> Form(Construct<TFormWithHelp>(nullptr, 0));
  Form->SetName("Options");
  auto* Editor = new TPanel(Form.get());
  Editor->SetName("Editor");
  Editor->SetParent(Form.get());
  auto Edit = [&](const char* Name, TWinControl* Parent) {
    auto* E = new TEdit(Form.get());
    E->SetName(Name);
    E->SetParent(Parent);
    return E;
  };
  const struct {
    TEdit* Control;
    const char* Shown;
  } Cases[] = {
      {Edit("TabWidth", Editor), "tests_serverwth.hlp 77 at 5,6"},    // "Dlg_" + form name + "_" + control name
      {Edit("Undo", Editor), "tests_serverwth.hlp 78 at 5,6"},        // the parent's name
      {Edit("Fonts", Editor), "tests_serverwth.hlp 79 at 5,6"},       // the form's class name without its T
      {Edit("Margins", Form.get()), "tests_serverwth.hlp 0 at 5,6"},  // shown also without a topic
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Shown);
    Popups.clear();
    HidePanelsSet.clear();
    THelpInfo Info{HELPINFO_WINDOW, C.Control->Handle(), {5, 6}};
    // No F1 came before, so the handled mark is not set and the message opens the pop-up.
    EXPECT_EQ(Form->Perform(WM_HELP, 0, LPARAM(&Info)), 1);
    EXPECT_EQ(Popups, std::vector<std::string>{C.Shown});
    EXPECT_EQ(HidePanelsSet, (std::vector<bool>{false, true})) << "floating panels stay while it shows";
  }
  EXPECT_EQ(Gui.FakeJournal().Count("StatusBar_SetState"), 4u) << "the status bar is cleared first";
  // Withdrawn by the test itself, as the fixture's TearDown restores the slots but not this
  // function.
  SetWhatsThisPopup(nullptr);
}

TEST_F(HelpForms, TabInADialogEntersAHostedFormAtItsFirstTabStop) {
  Host.Results.IsQuitting = true;
  std::unique_ptr<TServerDialog> Dialog(Construct<TServerDialog>(nullptr, 0));
  Dialog->SetBounds(0, 0, 400, 300);
  auto* Before = new TEdit(Dialog.get());
  Before->SetParent(Dialog.get());
  auto* Holder = new TExternalFormComponent(Dialog.get());
  Holder->SetParent(Dialog.get());
  Holder->SetBounds(0, 40, 300, 200);
  Holder->SetTabStop(true);
  auto* Hosted = new TForm(nullptr, 0);
  // Comes ahead of First in the hosted form, to show that a control that is no tab stop is passed
  // over.
  auto* Label = new TPanel(Hosted);
  Label->SetParent(Hosted);
  auto* First = new TEdit(Hosted);
  First->SetParent(Hosted);
  ComPtr<IExternalForm> Wrapper(new TExternalForm(Hosted, true));
  Holder->SetExternalForm(Wrapper.Get());
  Dialog->Show();
  Before->SetFocus();
  Pump();
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_EQ(GetFocus(), First->Handle()) << "the hosted form's first tab stop";
  // Lets the holder drop the hosted form while Wrapper and Dialog both still exist.
  Holder->SetExternalForm(nullptr);
}

TEST_F(HelpForms, DialogsBelongToTheHostsWindowAndShowTheirTopicWhenShown) {
  std::unique_ptr<TForm> HostWindow(Construct<TForm>(nullptr, 0));
  // Set before the dialog is made, since a window is given its owner when it is created.
  Host.Results.GetMainWindowHandle = Cardinal(HostWindow->Handle());
  std::unique_ptr<TServerDialog> Dialog(Construct<TServerDialog>(nullptr, 0));
  Dialog->SetName("Options");
  Dialog->SetBorderStyle(bsDialog);
  // The explicit bounds set next win over centring: the dialog stays at 7, 9 and, being 200 by
  // 100, ends at 207, 109.
  Dialog->SetPosition(poScreenCenter);
  Dialog->SetBounds(7, 9, 200, 100);
  EXPECT_EQ(GetWindow(Dialog->Handle(), GW_OWNER), HostWindow->Handle());
  Launcher.FakeJournal().Clear();
  Dialog->Show();
  EXPECT_EQ(Commands(), std::vector<std::string>{"HelpAdvisor:ShowDynamicHelp | Address=" + ModuleHtmlHelpFile() +
                                                 "::/Dlg_Options.htm"});
  EXPECT_EQ(Dialog->BoundsRect(), TRect(7, 9, 207, 109)) << "shown where it stands";
  EXPECT_FALSE(Dialog->PlacementRemembered()) << "a dialog that cannot be resized";
}

TEST(BaseForms, AnUnattendedModalDialogPrintsItsNameAndEndsTheProcess) {
  // A separate process is needed because the dialog ends the one it runs in, with exit code 1 and
  // a line giving class name and caption.
  const TProcessResult R = test::RunUnattendedChild("ShowModalServerDialog", "Project Options");
  ASSERT_FALSE(R.TimedOut);
  EXPECT_EQ(R.ExitCode, 1) << R.ErrorOutput;
  EXPECT_EQ(R.Output, "Running modal dialog TServerDialog Project Options\n");
}

}  // namespace
}  // namespace qw
