// The module's windows inside the test host: panels in the host's holder windows, option pages in
// its preferences dialog, and addresses through the host's navigation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Host.h"
#include "HostWindows.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "platform/Screenshot.h"
#include "host-contract/ClientProcs.h"
#include "server/ServerImplementation.h"
#include "server/ServerImplementation_Navigation.h"
#include "server/ServerImplementation_Options.h"
#include "server/ServerImplementation_Views.h"
#include "host-contract/Workspace.h"
#include "runtime/SpecialFolders.h"
#include "host-contract/VFSAPI.h"
#include "support/FormTestKit.h"
#include "support/ModifiedStateEdit.h"
#include "support/TestSupport.h"
#include "ui/StdCtrls.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

// HostWorkspaceEntry takes no context argument, so it finds the host of the running test through
// this pointer. SetUp sets it and TearDown clears it, and the entry may be called only in between.
THost* WorkspaceHost = nullptr;

// Hands out the host's own workspace member with one reference added for the caller, who has to
// release it.
HRESULT HostWorkspaceEntry(RT_Workspace::IWorkspace** Result) {
  *Result = &WorkspaceHost->Workspace;
  (*Result)->AddRef();
  return S_OK;
}

class HostForms : public test::FormTest {
protected:
  // WorkspaceHost is set and the entry registered before LoadLibrary, because the library name is
  // served from this process and its entry reads that pointer.
  void SetUp() override {
    SetInstallationFolder(Temp.Path("install"));
    SetClient(&Host.Client);
    WorkspaceHost = &Host;
    RegisterInProcessModule(cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&HostWorkspaceEntry)}});
    Workspace = LoadLibrary(cWorkspaceLibraryName);
  }
  // Undoes SetUp: the library is freed before its name is unregistered, and the host gives up its
  // view and modules before the client is taken away.
  void TearDown() override {
    FreeLibrary(Workspace);
    UnregisterInProcessModule(cWorkspaceLibraryName);
    WorkspaceHost = nullptr;
    // The slot tables are global and tests overwrite single entries, so the whole saved copies are
    // put back; otherwise a replaced function would carry over into the next test.
    ClientProcs::ClientApiSlots = SavedSlots;
    VFSAPI::VfsApiSlots = SavedVfsSlots;
    SetDesktopOpener("");
    SetInstallationFolder("");
    Host.CurrentView = nullptr;
    Host.Modules.clear();
    SetClient(nullptr);
    test::FormTest::TearDown();
  }
  /// The messages panel's lines since the last call.
  std::vector<std::string> NewMessages() {
    // Seen counts the lines already handed out: with 3 seen and 4 in the panel, only the fourth is
    // returned. This relies on the panel only growing during a test.
    const auto& Lines = Host.Messages.Lines();
    std::vector<std::string> Out(Lines.begin() + std::ptrdiff_t(Seen), Lines.end());
    Seen = Lines.size();
    return Out;
  }

  // The order of these members matters: Home and Host build their paths from Temp in their
  // initialisers, so Temp has to be declared first and is destroyed last.
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
  // Copied while the fixture is constructed, before SetUp or a test body can change the tables.
  ClientProcs::TClientApiSlots SavedSlots = ClientProcs::ClientApiSlots;
  VFSAPI::TVfsApiSlots SavedVfsSlots = VFSAPI::VfsApiSlots;
  HMODULE Workspace = 0;
  std::size_t Seen = 0;
  THost Host{Temp.Path("settings/Options/")};
};

/// A module with one preference page; no documents.
class THostedModule : public TServerModule {
public:
  THostedModule(IClient* AClient, const AnsiString& AName) : TServerModule(AClient, AName) {}

protected:
  // Defined further down, since it needs the complete TGeneralPage class.
  void RegisterOptionsPages() override;
  void NewDocument(const WideString&, const WideString&, ComPtr<IServerDocument>&) override {}
};

/// The "General" page: the editor's tab width, kept in the host's options store.
class TGeneralPage : public TOptionsForm {
  QW_CLASS(TGeneralPage, TOptionsForm)
public:
  explicit TGeneralPage(TComponent* AOwner) : TOptionsForm(AOwner, 0) {
    SetColor(clWindow);
    auto* Label = new TLabel(this);
    Label->SetParent(this);
    Label->SetBounds(16, 20, 120, 20);
    Label->SetCaption("Tab width:");
    TabWidth = new test::TModifiedStateEdit(this);
    TabWidth->SetParent(this);
    TabWidth->SetBounds(140, 16, 80, 24);
  }
  test::TModifiedStateEdit* TabWidth;

protected:
  static ComPtr<IOptionsManager> Store() { return OleCheck(&IClient::GetOptionsManager, Client()); }
  // The last argument is the default, so a store without the value shows "4".
  void LoadControls() override {
    ComPtr<IOptionsReader> R = OleCheck(&IOptionsManager::GetOptionsReader, Store(), u"Quillwork", u"");
    TabWidth->SetText(IntToStr(OleCheck(&IOptionsReader::ReadInteger, R, u"Editor", u"TabWidth", 4)));
  }
  // Despite its name this writes: the edit's text is converted to an integer and stored under the
  // same section and key that LoadControls reads.
  void DoGetStateControls() override {
    ComPtr<IOptionsWriter> W = OleCheck(&IOptionsManager::GetOptionsWriter, Store(), u"Quillwork");
    OleCheck(W->WriteInteger(u"Editor", u"TabWidth", StrToInt(TabWidth->Text())));
  }
  Integer DoGetNotificationCode() override { return 2; }
};
QW_CLASS_IMPL(TGeneralPage, "HostForms_test")

void THostedModule::RegisterOptionsPages() { RegisterOptionsPageClass("General", TGeneralPage::StaticClass()); }

// The panel is wrapped in a view, and the view is placed in a holder. The inner block makes the
// holder end first, so the view is still alive when it has to let go of it.
TEST_F(HostForms, APanelStaysInItsHolderAcrossTheHoldersWindowBeingRecreated) {
  auto* Panel = Construct<TServerPanelForm>(nullptr, 0);
  Panel->SetColor(clWindow);
  auto* Watches = new TListBox(Panel);
  Watches->SetParent(Panel);
  Watches->SetBounds(8, 8, 220, 120);
  Watches->Items()->Add("Count = 3");
  Watches->Items()->Add("Name = 'Unit1'");
  ComPtr<TServerPanelView> View(new TServerPanelView("WatchList", Panel));
  {
    THolderWindow Holder("Watch List", 100, 80, 260, 180);
    Holder.Place(static_cast<TExternalForm*>(View.Get()));
    EXPECT_EQ(Panel->ParentHolder(), &Holder);
    EXPECT_EQ(GetParent(Panel->Handle()), Holder.Frame()->Handle());
    Panel->SetCaption("Watches (2)");
    EXPECT_EQ(Holder.Frame()->Caption(), "Watches (2)") << "the frame shows the panel's caption";

    // The old handle is kept to prove that a new window was really made; without that, the parent
    // check below would pass even if nothing had happened.
    const HWND Before = Holder.Frame()->Handle();
    Holder.RecreateWindow();
    EXPECT_NE(Holder.Frame()->Handle(), Before);
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(GetParent(Panel->Handle()), Holder.Frame()->Handle()) << "back in the new window";
    EXPECT_EQ(Watches->Items()->Count(), 2) << "the panel kept its state";
    Pump();
    ASSERT_TRUE(SaveWindowToPNG(Holder.Frame()->Handle(), std::string(QW_DOCS_IMAGES) + "/panel-in-host-holder.png"));

    Holder.Remove();
    EXPECT_EQ(Panel->ParentHolder(), nullptr);
    EXPECT_FALSE(Panel->Visible());
    EXPECT_EQ(Holder.FakeRefCount(), 0) << "the view let its holder go";
  }
  View = nullptr;
  Pump();  // the view releases its form through the message loop
}

// Follows one value through the page: default 4, edited to 8 and applied, edited to 2 and
// cancelled back to 8.
TEST_F(HostForms, OptionPagesInThePreferencesDialogApplyAndCancel) {
  ComPtr<THostedModule> Module = TServerModule::New<THostedModule>(&Host.Client, "Quillwork");
  Host.Modules.push_back(Module);
  {
    TOptionsDialog Dialog(Host.Messages);
    // No page is registered as "Display", so adding it fails, while "general" finds "General"
    // because case is ignored.
    EXPECT_FALSE(Dialog.AddPage(Module.Get(), "Display"));
    ASSERT_TRUE(Dialog.AddPage(Module.Get(), "general"));
    // The dialog exposes the page only as an external form, so the test goes from its window
    // handle back to the control and casts that to reach the edit.
    auto* Page =
        dynamic_cast<TGeneralPage*>(FindControl(HWND(OleCheck(&IExternalForm::GetHandle, Dialog.Holder().Form()))));
    ASSERT_TRUE(Page);
    EXPECT_EQ(Page->TabWidth->Text(), "4") << "loaded from the store's default";
    EXPECT_FALSE(Dialog.Modified()) << "loading is no change";

    Page->TabWidth->SetText("8");
    EXPECT_TRUE(Dialog.Modified());
    Pump();
    ASSERT_TRUE(SaveWindowToPNG(Dialog.Holder().Frame()->Handle(), std::string(QW_DOCS_IMAGES) + "/options-page.png"));
    // Apply returns the names of the changed pages, spelled as they were passed to AddPage.
    EXPECT_EQ(Dialog.Apply(), std::vector<std::string>{"general"});
    EXPECT_FALSE(Dialog.Modified());
    EXPECT_EQ(Dialog.Apply(), std::vector<std::string>{}) << "nothing changed since";
    // A separate store loads the file itself, which shows that Apply reached the disk and not only
    // the host's memory.
    TIniStore Store(Host.Options.FileOf(u"Quillwork"));
    Store.Load();
    EXPECT_EQ(Store.Read("Editor", "TabWidth", ""), "8");

    Page->TabWidth->SetText("2");
    EXPECT_TRUE(Dialog.Modified());
    Dialog.Cancel();
    EXPECT_EQ(Page->TabWidth->Text(), "8") << "read again from the store";
    EXPECT_FALSE(Dialog.Modified());
  }
  Host.Modules.clear();
}

/// A document the module's view shows: its file name, views and state.
struct TShownDocument {
  // View and document lead to each other through lambdas that capture this, so an instance must
  // stay where it was built and outlive its users.
  TFakeIServerDocumentView View;
  TFakeIServerDocument Document;
  TShownDocument(const char16_t* File, const char16_t* State) {
    Document.Results.GetFileName = File;
    Document.Results.GetCount = 1;
    Document.On.GetView = [this](Integer) { return ComPtr<IServerDocumentView>(&View); };
    View.On.GetOwnerDocument = [this] { return ComPtr<IServerDocument>(&Document); };
    View.Results.GetViewName = u"ScriptEditor";
    View.Results.GetViewState = State;
  }
};

/// A document that navigates itself and knows its address.
struct TNavigatingDocument {
  // Reached by a chain of interface queries: the document answers for the navigator, and the
  // navigator for the attributes holding the current address.
  TFakeINavigateAttributes Attributes;
  TFakeINavigator Navigator;
  TFakeIServerDocumentView View;
  TFakeIServerDocument Document;
  TNavigatingDocument() {
    Attributes.Results.GetAddress = u"help://index";
    Navigator.Results.NavigateTo = true;
    Navigator.FakeAnswer(INavigateAttributes::IID, &Attributes);
    Document.FakeAnswer(INavigator::IID, &Navigator);
    View.On.GetOwnerDocument = [this] { return ComPtr<IServerDocument>(&Document); };
  }
};

bool UseBrowser = true;
// The slot holds a plain function pointer, which cannot capture anything, so the test switches the
// answer through the global flag.
Boolean ExternalBrowserSetting() { return UseBrowser; }
Boolean FileOnDisk(const AnsiChar* Name) { return FileExists(Name); }

// The ways are tried in order, and each step is set up so that the earlier ones do not fit. The
// result is false in the two cases where a view already shows the address, and true where
// something is opened or navigated.
TEST_F(HostForms, NavigateToAddressTakesTheFirstWayThatFits) {
  // The desktop opens what the shell is asked to open: here it writes what it got to a log.
  const std::string Log = Temp.Path("opened"), Opener = Temp.Path("opener.sh");
  // The script writes each argument on its own line to a temporary name and then renames it, so
  // the test never reads a half-written log.
  std::ofstream(Opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Log << ".tmp'\nmv '" << Log << ".tmp' '" << Log
                        << "'\n";
  chmod(Opener.c_str(), 0755);
  SetDesktopOpener(Opener);
  auto Opened = [&] { return test::TakeFirstLine(Log); };
  ClientProcs::ClientApiSlots.ClientAPI_GetUseExternalWebBrowser = &ExternalBrowserSetting;
  VFSAPI::VfsApiSlots.VFSAPI_VFS_FileExists = &FileOnDisk;
  const std::string Pdf = SpecialFolder_VerdaneLocalHelp() + "Manual.pdf";
  ForceDirectories(ExtractFilePath(Pdf));
  std::ofstream(Pdf) << "%PDF";
  const std::string Readme = Temp.Path("Readme.txt");
  std::ofstream(Readme) << "read me";

  TShownDocument Unit(u"/work/Unit1.pas", u"X=1|Y=2");
  TNavigatingDocument Help;
  TFakeIServerModule Other;
  Other.Results.GetDocumentCount = 1;
  // Makes Unit's document findable among the host's modules, which step 4 depends on.
  Other.On.GetDocuments = [&](Integer) { return ComPtr<IServerDocument>(&Unit.Document); };
  Host.Modules.push_back(&Other);

  // 1: the external browser for web addresses, when the host is set to use it.
  UseBrowser = true;
  EXPECT_TRUE(NavigateToAddress(u"  http://example.org/scripts  "));
  EXPECT_EQ(Opened(), "http://example.org/scripts") << "validated by the host first";
  // 2: a page of a PDF manual.
  EXPECT_TRUE(NavigateToAddress(u"Manual.pdf#page=12"));
  // The opener receives the full path in the help folder, without the page part.
  EXPECT_EQ(Opened(), Pdf);
  // The marker is recognised in any case, but "twelve" is no number, so the page becomes -1.
  // Address is rewritten in place to the full path.
  WideString Address = u"Manual.pdf#PAGE=twelve";
  Integer Page = 0;
  EXPECT_TRUE(SplitPdfPageLink(Address, Page));
  EXPECT_EQ(Page, -1);
  EXPECT_EQ(Address, Utf8ToWide(Pdf));
  // 3: the current document navigates itself, unless it shows the address already.
  Host.CurrentView = &Help.View;
  EXPECT_FALSE(NavigateToAddress(u"help://index"));
  EXPECT_EQ(Help.Navigator.FakeJournal().Count("NavigateTo"), 0u);
  EXPECT_TRUE(NavigateToAddress(u"help://scripting"));
  EXPECT_EQ(Help.Navigator.FakeJournal().Last(), "NavigateTo('help://scripting')");
  // With Help still current, its navigator would take the following addresses before the later
  // ways were tried.
  Host.CurrentView = nullptr;
  NewMessages();
  // 4: an open view whose address matches is shown.
  EXPECT_FALSE(NavigateToAddress(u"/WORK/unit1.pas?X=1;Y=2"));
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"[Documents] shown /work/Unit1.pas"});
  // 5: a file of the host's file system goes to its navigation system.
  EXPECT_TRUE(NavigateToAddress(Utf8ToWide("file://" + Readme)));
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"[Navigation] file://" + Readme});
  // 6: anything else to a new task page of the host; so do web addresses without the browser.
  EXPECT_TRUE(NavigateToAddress(u"tasks://recent"));
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"[Task page] tasks://recent"});
  // The same address as in step 1 now ends in a task page, so only the setting makes the
  // difference.
  UseBrowser = false;
  EXPECT_TRUE(NavigateToAddress(u"http://example.org/scripts"));
  EXPECT_EQ(NewMessages(), std::vector<std::string>{"[Task page] http://example.org/scripts"});
  EXPECT_EQ(Host.TaskPages.size(), 2u);
  // Other and Unit are locals that are gone before TearDown runs, so the host has to drop them
  // here.
  Host.Modules.clear();
}

TEST_F(HostForms, TheAddressOfAViewAndTheNavigatedNotification) {
  TShownDocument Unit(u"C:\\Work\\Unit1.pas", u"X=1|Y=2");
  EXPECT_EQ(GetViewAddress(&Unit.View), u"C:\\Work\\Unit1.pas?X=1;Y=2");
  // With a second view the file name alone is ambiguous, so the view's name is put before the
  // state. An empty state leaves no trailing separator.
  Unit.Document.Results.GetCount = 2;
  EXPECT_EQ(GetViewAddress(&Unit.View), u"C:\\Work\\Unit1.pas?ViewName=ScriptEditor;X=1;Y=2");
  Unit.View.Results.GetViewState = u"";
  EXPECT_EQ(GetViewAddress(&Unit.View), u"C:\\Work\\Unit1.pas?ViewName=ScriptEditor");
  EXPECT_EQ(GetViewAddress(nullptr), u"");

  // A handler that broadcasts again from inside the broadcast is not heard a second time.
  class TEcho : public TFakeINotificationHandler {
  public:
    int Heard = 0;
    Cardinal Wnd = 0;
    HRESULT HandleNotification(INotification* N) override {
      ++Heard;
      ComPtr<IEventNavigated> Event;
      if (Supports(N, Event)) Wnd = OleCheck(&IEventNavigated::GetWnd, Event);
      // If this inner broadcast were delivered, Heard would exceed 2 and the handler would call
      // itself without end.
      BroadcastEventNavigated(99, 2);
      return S_OK;
    }
  } Echo;
  ASSERT_EQ(Host.Client.RegisterNotificationHandler(&Echo), S_OK);
  BroadcastEventNavigated(42, 1);
  // The second broadcast shows that the block on nested calls ends with the first one: two are
  // heard, and Wnd is 43, not the inner 99.
  BroadcastEventNavigated(43, 1);
  EXPECT_EQ(Echo.Heard, 2);
  EXPECT_EQ(Echo.Wnd, 43u);
  // Echo is a local, so it has to be unregistered before it goes out of scope.
  ASSERT_EQ(Host.Client.UnregisterNotificationHandler(&Echo), S_OK);
}

}  // namespace
}  // namespace qwhost
