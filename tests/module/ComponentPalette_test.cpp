// The Tool Palette panel and the module's design registrations: the palette options and where
// they are stored, the category states, the class library's pages on the palette, and the page
// control's editors on a designed form.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "base/Strings.h"
#include "base/TypInfo.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormDesigner.h"
#include "instruments/DigitalIOControls.h"
#include "module/CollectionEditor.h"
#include "module/ComponentPalette.h"
#include "module/DataDesign.h"
#include "module/DesignRegistrations.h"
#include "data/ADODB.h"
#include "data/DBClient.h"
#include "dbui/DBCtrls.h"
#include "dbui/DBGrids.h"
#include "base/Streams.h"
#include "script-engine/core/Hub.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "controls/ToolPalette.h"
#include "controls/SpeedButtons.h"
#include "controls/Startup.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/ComCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// The host's options store in memory: texts by section and key.
class TOptionsStore {
public:
  // Puts a fake options manager into the client, which hands out the reader and the writer; their
  // handlers work on Values. Tests can thus seed a setting before the code reads it and look at
  // the stored text afterwards.
  explicit TOptionsStore(TFakeIClient& Client) : FClient(Client) {
    Client.Results.GetOptionsManager = &Manager;
    Manager.Results.GetOptionsReader = &Reader;
    Manager.Results.GetOptionsWriter = &Writer;
    // The section is created on lookup, the key is not: a missing key comes back as null, so that
    // the readers can tell it from a stored text.
    auto Find = [this](const WideString& S, const WideString& K) -> const AnsiString* {
      auto& Section = Values[WideToUtf8(S)];
      auto It = Section.find(WideToUtf8(K));
      return It == Section.end() ? nullptr : &It->second;
    };
    // Find is captured by copy because it is a local of the constructor, while the handler runs
    // after that has returned. A key that was not stored gives the caller's default D.
    Reader.On.ReadString = [=](const WideString& S, const WideString& K, const WideString& D) {
      const AnsiString* V = Find(S, K);
      return V ? Utf8ToWide(*V) : D;
    };
    // Only "1" reads as true, given as -1; another stored text is false, and a missing key gives
    // D.
    Reader.On.ReadBoolean = [=](const WideString& S, const WideString& K, LongBool D) -> LongBool {
      const AnsiString* V = Find(S, K);
      return V ? (*V == "1" ? -1 : 0) : D;
    };
    Writer.On.WriteString = [this](const WideString& S, const WideString& K, const WideString& V) {
      Values[WideToUtf8(S)][WideToUtf8(K)] = WideToUtf8(V);
    };
    Writer.On.WriteBoolean = [this](const WideString& S, const WideString& K, LongBool V) {
      Values[WideToUtf8(S)][WideToUtf8(K)] = V ? "1" : "0";
    };
    Writer.On.EraseSection = [this](const WideString& S) { Values.erase(WideToUtf8(S)); };
  }
  // The fakes die with this object, so the client must not keep pointing at the manager. FClient
  // is a reference and has to outlive the store.
  ~TOptionsStore() { FClient.Results.GetOptionsManager = nullptr; }
  std::map<std::string, std::map<std::string, AnsiString>> Values;

private:
  TFakeIClient& FClient;
  // The manager holds the reader and the writer, so it goes first.
  TFakeIOptionsReader Reader;
  TFakeIOptionsWriter Writer;
  TFakeIOptionsManager Manager;
};

const char* const Prefs = "Tool Palette Preferences";
const char* const Cats = "Tool Palette Preferences\\Categories";

// Gives each test an empty options store and freshly registered design classes. The palette is not
// opened in SetUp, so that a test can first store the settings it should start with.
class ComponentPaletteTest : public FormTest {
protected:
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
  }
  void SetUp() override {
    SetClient(&Client);
    // The registry is shared between tests, so it is emptied before registering; leftovers would
    // otherwise show up on the palette beside the new entries.
    ClearDesignRegistry();
    RegisterDesignComponents();
  }
  // The order matters: destroying the palette writes the category states and freeing the options
  // writes the preferences, and both go through the client. Only then may the client be withdrawn.
  void TearDown() override {
    Palette.reset();
    FreeToolPaletteOptions();
    ClearDesignRegistry();
    SetClient(nullptr);
    FormTest::TearDown();
  }
  TForm_ComponentPalette& Open() {
    Palette = std::make_unique<TForm_ComponentPalette>(nullptr);
    return *Palette;
  }

  TFakeIClient Client;
  TOptionsStore Store{Client};
  std::unique_ptr<TForm_ComponentPalette> Palette;
};

TEST_F(ComponentPaletteTest, FirstStartShowsMediumCaptionedListWithGradientAndVerticalFlow) {
  TForm_ComponentPalette& P = Open();
  // Nothing is stored, so these are the built-in defaults. Sizes are indexes: 0 small, 1 medium, 2
  // large. Options is a sum of bits, 206 being 128 + 64 + 8 + 4 + 2.
  EXPECT_EQ(GetToolPaletteOptions().Options, 206);
  EXPECT_EQ(GetToolPaletteOptions().GlyphSize, 1);
  const TXPPaletteOptions O = P.ComponentPalette->Options();
  for (TXPPaletteOption On : {xpoListLayout, xpoShowItemCaptions, xpoUseGradient, xpoVerticalLayout})
    EXPECT_TRUE(O.Contains(On)) << On;
  for (TXPPaletteOption Off : {xpoAutoCollapseCategories, xpoShowTooltips}) EXPECT_FALSE(O.Contains(Off)) << Off;
  EXPECT_EQ(P.ComponentPalette->GlyphSize(), pisMedium);
  EXPECT_TRUE(P.IncludeCaptions1->Checked());
  EXPECT_TRUE(P.Medium1->Checked());
  EXPECT_TRUE(P.ExpandAll1->Enabled());
  EXPECT_TRUE(P.btnMouse->Down());
}

TEST_F(ComponentPaletteTest, MenuChoicesSetTheOptionBitsAndAreStoredAtTheEnd) {
  TForm_ComponentPalette& P = Open();
  // Without captions: square items of the glyph size plus two, with tooltips.
  P.IncludeCaptions1->Click();
  EXPECT_FALSE(GetToolPaletteOptions().Has(xpoShowItemCaptions));
  // Medium glyphs are 24 wide, so 24 + 2 = 26; large ones are 32, giving 34 below.
  EXPECT_EQ(P.ComponentPalette->ItemWidth(), 26);
  EXPECT_EQ(P.ComponentPalette->ItemHeight(), 26);
  // The control's set need not equal the stored bits: with captions off it gains tooltips and
  // loses the list layout, though the stored sum below changes only for the three choices made.
  EXPECT_TRUE(P.ComponentPalette->Options().Contains(xpoShowTooltips));
  EXPECT_FALSE(P.ComponentPalette->Options().Contains(xpoListLayout));
  P.Large1->Click();
  EXPECT_EQ(P.ComponentPalette->ItemWidth(), 34);
  EXPECT_TRUE(P.Large1->Checked());
  // Auto-collapse disables Expand All.
  P.AutoCollapseCategories1->Click();
  EXPECT_FALSE(P.ExpandAll1->Enabled());
  P.UseGradient1->Click();
  // Captions off takes 4, auto-collapse adds 1 and gradient off takes 64, which leaves 139. The
  // glyph size is held apart and does not enter the sum.
  EXPECT_EQ(GetToolPaletteOptions().Options, 206 - 4 + 1 - 64);

  // The store is inspected after this call because freeing the options writes them out,
  // VerticalLayout included though no click touched it.
  FreeToolPaletteOptions();
  EXPECT_EQ(Store.Values[Prefs]["IncludeCaptions"], "0");
  EXPECT_EQ(Store.Values[Prefs]["AutoCollapseCategories"], "1");
  EXPECT_EQ(Store.Values[Prefs]["Gradient"], "0");
  EXPECT_EQ(Store.Values[Prefs]["VerticalLayout"], "1");
  EXPECT_EQ(Store.Values[Prefs]["GlyphSize"], "Large");
}

TEST_F(ComponentPaletteTest, StoredGlyphSizeIsReadIgnoringCaseAndUnknownOnesAreIgnored) {
  const struct {
    const char* Stored;
    Integer Size;
  } Cases[] = {{"small", 0}, {"LARGE", 2}, {"Medium", 1}, {"Huge", 1}, {"", 1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored);
    Store.Values[Prefs]["GlyphSize"] = C.Stored;
    Store.Values[Prefs]["IncludeCaptions"] = "0";
    FreeToolPaletteOptions();
    // Freeing writes the options of the round before over the text just seeded: in the second
    // round "LARGE" would be replaced by the name of size 0. Hence the second seeding.
    // IncludeCaptions needs none, since an earlier round leaves "0" there anyway.
    Store.Values[Prefs]["GlyphSize"] = C.Stored;
    EXPECT_EQ(GetToolPaletteOptions().GlyphSize, C.Size);
    EXPECT_FALSE(GetToolPaletteOptions().Has(xpoShowItemCaptions));
    EXPECT_TRUE(GetToolPaletteOptions().Has(xpoUseGradient));
  }
}

TEST_F(ComponentPaletteTest, CategoryStatesAreKeptByCaption) {
  // Seeded before Open because the palette takes up the states while it is being built. One entry
  // names a real category, the other none.
  Store.Values[Cats]["Dialogs"] = "0";
  Store.Values[Cats]["No Such Page"] = "0";
  TForm_ComponentPalette& P = Open();
  TXPToolPalette* T = P.ComponentPalette;
  ASSERT_TRUE(T->FindCategory("Dialogs"));
  EXPECT_FALSE(T->FindCategory("Dialogs")->Expanded());
  // Never stored: it keeps its state.
  EXPECT_TRUE(T->FindCategory("Standard")->Expanded());
  T->FindCategory("Standard")->SetExpanded(false);
  // Destroying the palette writes the states. T and P point into it and must not be used
  // afterwards.
  Palette.reset();
  // The section is written afresh: one entry per category, the unknown one gone.
  EXPECT_EQ(Store.Values[Cats].count("No Such Page"), 0u);
  EXPECT_EQ(Store.Values[Cats]["Standard"], "0");
  EXPECT_EQ(Store.Values[Cats]["Dialogs"], "0");
  EXPECT_EQ(Store.Values[Cats]["Instrument Controls"], "1");
}

TEST_F(ComponentPaletteTest, EveryRegisteredClassIsOnThePaletteInItsCategory) {
  TForm_ComponentPalette& P = Open();
  // Both maps go from category caption to class names in order. Expected comes from the registry,
  // where an entry with an empty page is one that stays off the palette.
  std::map<std::string, std::vector<std::string>> Expected, Shown;
  for (const TDesignClassEntry& E : DesignClasses())
    if (!E.Page.empty()) Expected[E.Page].push_back(E.Class->ClassName());
  for (Integer C = 0; C < P.ComponentPalette->CategoryCount(); ++C) {
    TXPCustomPaletteCategory* Cat = P.ComponentPalette->Categories(C);
    for (Integer I = 0; I < Cat->ItemCount(); ++I) {
      auto* Item = static_cast<TXPToolPaletteItem*>(Cat->Items(I));
      Shown[Cat->Caption()].push_back(Item->ComponentClass()->ClassName());
      EXPECT_EQ(Item->Hint(), Item->ComponentClass()->ClassName());
    }
  }
  // Compares the order within each category too, though not the order of the categories, as the
  // map sorts them. It has to come before the lookups below: Shown[Page] inserts an empty entry
  // for a missing page.
  EXPECT_EQ(Shown, Expected);
  for (const char* Page : {"Standard", "Additional", "Win32", "System", "Dialogs", "Data Access", "Data Controls",
                           "ADO", "Verdane Standard", "Instrument Controls"})
    EXPECT_FALSE(Shown[Page].empty()) << Page;
  EXPECT_EQ(Shown["Standard"].front(), "TMainMenu");
  EXPECT_EQ(Shown["System"].front(), "TTimer");
  EXPECT_EQ(Shown["Data Controls"].front(), "TDBGrid");
  // Counted separately because a class registered twice would appear twice in both maps and pass
  // the comparison above.
  for (const char* Grid : {"TStringGrid", "TDrawGrid"})
    EXPECT_EQ(std::count(Shown["Additional"].begin(), Shown["Additional"].end(), Grid), 1) << Grid;
  // Menu items, actions and pages come through their containers only.
  for (const char* Hidden : {"TMenuItem", "TTabSheet", "TWinXPTabSheet"})
    for (auto& [Page, Names] : Shown) EXPECT_EQ(std::count(Names.begin(), Names.end(), Hidden), 0) << Hidden;
}

// Adds a form under design with one page control, still without sheets. The registrations made by
// the base fixture supply the component and property editors the tests ask for.
class PageControlEditorTest : public ComponentPaletteTest {
protected:
  void SetUp() override {
    ComponentPaletteTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetName("Form1");
    Form->SetBounds(40, 40, 480, 360);
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form, Form);
    P = static_cast<TPageControl*>(Designer->InsertComponent(TPageControl::StaticClass(), nullptr, TRect(8, 8, 300, 200)));
    P->OnChange = [this](TObject*) { ++Changes; };
    Pump();
  }
  void TearDown() override {
    // The designer works on the form, so it goes first; the base then clears the registry and
    // withdraws the client.
    Designer.reset();
    Free(Form);
    ComponentPaletteTest::TearDown();
  }
  // Gets a new editor for each call, so the tests do not rely on one editor living from verb to
  // verb. For a page control and its sheets the indexes are 0 New Page, 1 Next Page, 2 Previous
  // Page.
  void Verb(TComponent* C, Integer Index) { GetComponentEditor(C, Designer.get())->ExecuteVerb(Index); }

  TForm* Form = nullptr;
  std::unique_ptr<TDCFormDesigner> Designer;
  TPageControl* P = nullptr;
  Integer Changes = 0;
};

TEST_F(PageControlEditorTest, NewNextAndPreviousPage) {
  auto E = GetComponentEditor(P, Designer.get());
  ASSERT_EQ(E->GetVerbCount(), 3);
  EXPECT_EQ(E->GetVerb(1), "Next Page");
  Verb(P, 0);
  // One sheet: Next Page changes nothing but the change event still fires.
  Changes = 0;
  Verb(P, 1);
  EXPECT_EQ(P->ActivePage(), P->Pages(0));
  EXPECT_EQ(Changes, 1);
  Verb(P, 0);
  Verb(P, 0);
  ASSERT_EQ(P->PageCount(), 3);
  EXPECT_EQ(P->Pages(2)->Name(), "TabSheet3");
  EXPECT_EQ(P->Pages(2)->GetText(), "TabSheet3") << "a new page's tab shows its name";
  EXPECT_EQ(P->ActivePage(), P->Pages(2));
  Pump();
  EXPECT_EQ(P->Pages(2)->BoundsRect(), P->DisplayRect()) << "the new page fills the page control";
  EXPECT_EQ(Designer->Primary(), P->Pages(2));
  // From a sheet: wrapping both ways, the new page selected.
  Verb(P->Pages(2), 1);
  // The last page is 2, so the step goes on to 0; Previous Page from 0 at the end goes back to 2.
  EXPECT_EQ(P->ActivePage(), P->Pages(0));
  EXPECT_EQ(Designer->Primary(), P->Pages(0));
  // The step is a command of the document.
  Designer->Undo();
  EXPECT_EQ(P->ActivePage(), P->Pages(2));
  Designer->Redo();
  EXPECT_EQ(P->ActivePage(), P->Pages(0));
  Verb(P->Pages(0), 2);
  EXPECT_EQ(P->ActivePage(), P->Pages(2));
}

TEST_F(PageControlEditorTest, ActivePageOffersOnlyItsOwnSheets) {
  auto* Other = static_cast<TPageControl*>(Designer->InsertComponent(TPageControl::StaticClass(), nullptr, TRect(8, 210, 300, 340)));
  // Sheets are numbered across the form: P gets TabSheet1, Other TabSheet2 and P again TabSheet3.
  // The list for P therefore has a gap at 2.
  Verb(P, 0);
  Verb(Other, 0);
  Verb(P, 0);
  auto E = CreatePropertyEditor(Designer.get(), {P}, GetPropInfo(P, "ActivePage"));
  ASSERT_TRUE(E);
  EXPECT_EQ(E->ClassType(), TActivePageProperty::StaticClass());
  std::vector<AnsiString> Names;
  E->GetValues([&](const AnsiString& N) { Names.push_back(N); });
  EXPECT_EQ(Names, (std::vector<AnsiString>{"TabSheet1", "TabSheet3"}));
}

// Every control on the palette is placed at a size a person can see and grab (a click without a
// drawn rectangle takes the class's default size).
TEST_F(PageControlEditorTest, EveryPaletteControlIsPlacedAtItsDefaultSize) {
  for (const TDesignClassEntry& E : DesignClasses()) {
    // Classes without a page are not on the palette, and those that are not controls have no size
    // to check.
    if (E.Page.empty() || !E.Class->InheritsFrom(TControl::StaticClass())) continue;
    SCOPED_TRACE(E.Class->ClassName());
    Designer->SelectComponent(Form);
    auto* C = dynamic_cast<TControl*>(Designer->InsertComponentByClassName(E.Class->ClassName()));
    ASSERT_NE(C, nullptr);
    EXPECT_GT(C->Width(), 0);
    EXPECT_GT(C->Height(), 0);
    Designer->DeleteSelection();
  }
}

// A data source's dataset is picked from the datasets of the form; a data-aware control's field
// from the fields of the dataset behind its data source, open or closed.
TEST_F(PageControlEditorTest, TheDataSetAndTheDataFieldArePickedFromLists) {
  auto* Data = static_cast<TClientDataSet*>(Designer->InsertComponent(TClientDataSet::StaticClass(), nullptr, {}));
  // The definitions are enough for CreateDataSet to make and open an in-memory dataset. They also
  // serve the field list once the dataset is closed.
  Data->FieldDefs()->Add("Name", ftString, 20);
  Data->FieldDefs()->Add("ID", ftInteger);
  Data->CreateDataSet();
  auto* Source = Designer->InsertComponent(TDataSource::StaticClass(), nullptr, {});
  auto* Edit = Designer->InsertComponent(TDBEdit::StaticClass(), nullptr, TRect(8, 210, 128, 231));
  auto* Lone = Designer->InsertComponent(TDBEdit::StaticClass(), nullptr, TRect(8, 240, 128, 261));
  auto Values = [&](TComponent* C, const char* Property) {
    auto E = CreatePropertyEditor(Designer.get(), {C}, GetPropInfo(C, Property));
    std::vector<AnsiString> Names;
    // A property without an editor gives an empty list as well, which is why the editor of
    // DataField is asserted separately below.
    if (E) E->GetValues([&](const AnsiString& N) { Names.push_back(N); });
    return Names;
  };
  EXPECT_EQ(Values(Source, "DataSet"), (std::vector<AnsiString>{"ClientDataSet1"}));
  // References are set by component name. The chain from edit to source to dataset has to be
  // complete before DataField has fields to offer.
  Designer->SetProperty({Source}, "DataSet", Variant(AnsiString("ClientDataSet1")));
  Designer->SetProperty({Edit}, "DataSource", Variant(AnsiString("DataSource1")));
  auto E = CreatePropertyEditor(Designer.get(), {Edit}, GetPropInfo(Edit, "DataField"));
  ASSERT_TRUE(E);
  EXPECT_EQ(E->ClassType(), TDataFieldProperty::StaticClass());
  EXPECT_TRUE(E->GetAttributes() & paValueList);
  EXPECT_EQ(Values(Edit, "DataField"), (std::vector<AnsiString>{"Name", "ID"}));
  Data->Close();
  EXPECT_EQ(Values(Edit, "DataField"), (std::vector<AnsiString>{"Name", "ID"})) << "from the definitions when closed";
  EXPECT_TRUE(Values(Lone, "DataField").empty()) << "no data source, no fields";
  // The picked field is the control's.
  E->SetValue("ID");
  EXPECT_EQ(static_cast<TDBEdit*>(Edit)->DataField(), "ID");
}

// A data form designed with an open dataset reads back open, its controls linked.
TEST_F(PageControlEditorTest, ADataFormWithAnOpenDataSetReadsBack) {
  TTempFolder Folder;
  const AnsiString Connection = "Provider=SQLite;Data Source=" + Folder.Path("t.db");
  {
    // The database is there before the form is designed: a designed connection makes none.
    TADOConnection Maker(nullptr);
    // The inner block ends this connection before the designed one opens the same file.
    Maker.SetConnectionString(Utf8ToWide(Connection));
    Maker.Execute(u"create table T (ID integer)");
    Maker.Execute(u"insert into T values (7)");
  }
  auto* Conn = static_cast<TADOConnection*>(Designer->InsertComponent(TADOConnection::StaticClass(), nullptr, {}));
  Designer->SetProperty({Conn}, "ConnectionString", Variant(Connection));
  auto* Query = static_cast<TADOQuery*>(Designer->InsertComponent(TADOQuery::StaticClass(), nullptr, {}));
  Designer->SetProperty({Query}, "Connection", Variant(AnsiString("ADOConnection1")));
  Query->SQL()->SetText("select ID from T");
  // Opening runs the query, so the connection and the SQL text are set first.
  Designer->SetProperty({Query}, "Active", Variant(true));
  ASSERT_TRUE(Query->Active());
  auto* Source = Designer->InsertComponent(TDataSource::StaticClass(), nullptr, {});
  auto* Edit = Designer->InsertComponent(TDBEdit::StaticClass(), nullptr, TRect(8, 210, 128, 231));
  auto* Grid = Designer->InsertComponent(TDBGrid::StaticClass(), nullptr, TRect(8, 240, 300, 330));
  Designer->SetProperty({Source}, "DataSet", Variant(AnsiString("ADOQuery1")));
  Designer->SetProperty({Edit}, "DataSource", Variant(AnsiString("DataSource1")));
  Designer->SetProperty({Grid}, "DataSource", Variant(AnsiString("DataSource1")));
  Designer->SetProperty({Edit}, "DataField", Variant(AnsiString("ID")));
  TMemoryStream Saved;
  Designer->SaveToStream(Saved);
  const std::string Text(static_cast<const char*>(Saved.Memory()), size_t(Saved.Size()));
  TForm* Other = new TForm(nullptr, 0);
  TDCFormDesigner Second;
  Second.Design(Other, Other);
  Saved.SetPosition(0);
  // The query is saved open, so loading has to open it again, which takes its connection and SQL
  // being in place by then.
  EXPECT_NO_THROW(Second.LoadFromStream(Saved)) << Text;
  EXPECT_NE(Other->FindComponent("DBGrid1"), nullptr) << Text;
  auto* Read = dynamic_cast<TADOQuery*>(Other->FindComponent("ADOQuery1"));
  ASSERT_NE(Read, nullptr);
  EXPECT_TRUE(Read->Active());
  // Detaches the designer, which lives on until the end of the test, before its form is freed.
  Second.Design(nullptr, nullptr);
  Free(Other);
}

using RegisteredEditorTest = PageControlEditorTest;

TEST_F(RegisteredEditorTest, TheContextMenuOffersTheSelectedComponentsVerbs) {
  TDesignerVerbMenu Menu;
  Designer->SelectComponent(Form);
  EXPECT_FALSE(Menu.Fill(Designer.get())) << "the form itself has no verbs";
  Designer->SelectComponent(P);
  ASSERT_TRUE(Menu.Fill(Designer.get()));
  std::vector<AnsiString> Captions;
  for (Integer I = 0; I < Menu.Menu()->Items()->Count(); ++I) Captions.push_back(Menu.Menu()->Items()->Items(I)->Caption());
  EXPECT_EQ(Captions, (std::vector<AnsiString>{"New Page", "Next Page", "Previous Page"}));
  Menu.Menu()->Items()->Items(0)->Click();
  EXPECT_EQ(P->PageCount(), 1);
  EXPECT_EQ(Designer->Primary(), P->Pages(0)) << "the new page is selected";
  // A choice that arrives after the selection moved on does nothing.
  ASSERT_TRUE(Menu.Fill(Designer.get()));
  // The menu is not refilled here, so its items still stand for the page control although the form
  // is now selected. The count stays at 1.
  Designer->SelectComponent(Form);
  Menu.Menu()->Items()->Items(0)->Click();
  EXPECT_EQ(P->PageCount(), 1);
}

TEST_F(RegisteredEditorTest, EditSignalsOpensOneCollectionEditorOnTheGraphsSignals) {
  auto* Graph = static_cast<dio::TInstrumentMultiGraph*>(
      Designer->InsertComponent(dio::TInstrumentMultiGraph::StaticClass(), nullptr, TRect(8, 210, 300, 340)));
  auto E = GetComponentEditor(Graph, Designer.get());
  ASSERT_EQ(E->GetVerbCount(), 1);
  EXPECT_EQ(E->GetVerb(0), "Edit Signals...");
  E->ExecuteVerb(0);
  // A second, separate editor runs the verb, so the open window has to be found without help from
  // the first one.
  GetComponentEditor(Graph, Designer.get())->ExecuteVerb(0);
  ASSERT_EQ(CollectionEditors().size(), 1u) << "a second use brings the same window to the front";
  TCollectionEditorForm* Editor = CollectionEditors()[0];
  EXPECT_EQ(Editor->Component, Graph);
  EXPECT_EQ(Editor->Collection, Graph->Signals());
  EXPECT_EQ(Editor->PropertyName, "Signals");
  EXPECT_TRUE(Editor->Visible());
  // Loops over a copy, as deleting a window takes it off the list.
  for (TCollectionEditorForm* F : std::vector(CollectionEditors())) delete F;
}

TEST_F(ComponentPaletteTest, DesignerOptionClassesAreEnvironmentOptionsOverTheStoredSettings) {
  // Lists the classes registered as environment options under Value. The search returns list
  // items, from which the class is then taken.
  auto Registered = [](Integer Value) {
    TList Found;
    FindObjectParams(TPersistent::StaticClass(), {"environment.options"}, &Found, rmOfDescendant, moIgnoreCase,
                     {Variant(Value)});
    std::vector<TClass> Classes;
    for (Integer I = 0; I < Found.Count(); ++I) Classes.push_back(static_cast<TObjectParamListItem*>(Found.Get(I))->AsClass());
    return Classes;
  };
  const std::vector<TClass> Options = Registered(123);
  for (TClass C : {TPaletteOptions::StaticClass(), TNewFormOptions::StaticClass()})
    EXPECT_EQ(std::count(Options.begin(), Options.end(), C), 1) << C->ClassName();
  EXPECT_TRUE(Registered(7).empty());
  // The palette's option page reads and writes the palette's stored settings.
  TPaletteOptions Page;
  // Set through type information, as an object inspector would do it. No palette is open: the page
  // works on the shared options, which are checked directly below.
  SetOrdProp(&Page, GetPropInfo(&Page, "IncludeCaptions"), 0);
  SetOrdProp(&Page, GetPropInfo(&Page, "GlyphSize"), 2);
  EXPECT_FALSE(GetToolPaletteOptions().Has(xpoShowItemCaptions));
  EXPECT_EQ(GetToolPaletteOptions().GlyphSize, 2);
  EXPECT_EQ(GetOrdProp(&Page, GetPropInfo(&Page, "Gradient")), 1);
  FreeToolPaletteOptions();
  EXPECT_EQ(Store.Values[Prefs]["IncludeCaptions"], "0");
  EXPECT_EQ(Store.Values[Prefs]["GlyphSize"], "Large");
}

}  // namespace
}  // namespace qw::test
