// Designing a data form in the real program: a connection, a query, a data source, a grid, a
// navigator and an edit placed from the Tool Palette and set in the Object Inspector (the data
// source's dataset and the edit's field picked from their lists), saved, opened again and run on a
// SQLite file; a data form whose database is gone opens all the same, and makes none.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Session.h"
#include "base/Process.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

using qw::test::ReadFileText;

/// The table Parts of a new SQLite file at Path, made by a script that the program runs.
bool MakePartsDatabase(const qw::test::TTempFolder& Folder, const std::string& Path) {
  const std::string Script = Folder.Path("make-parts.pas");
  std::ofstream(Script) << "var Conn, Q;\nbegin\n"
                           "  Conn := TADOConnection.Create(nil);\n"
                           "  Conn.ConnectionString := 'Provider=SQLite;Data Source=" +
                               Path +
                               "';\n"
                               "  Conn.Connected := True;\n"
                               "  Q := TADOQuery.Create(nil);\n"
                               "  Q.Connection := Conn;\n"
                               "  Q.SQL.Text := 'create table Parts (ID integer primary key, Name varchar(24), "
                               "Stock integer)';\n"
                               "  Q.ExecSQL;\n"
                               "  Q.SQL.Text := 'insert into Parts values (1, ''Resistor 10k'', 4000), "
                               "(2, ''Capacitor 100n'', 2500), (3, ''Diode 1N4148'', 800)';\n"
                               "  Q.ExecSQL;\n"
                               "  Q.Free;\n  Conn.Free;\nend.\n";
  qw::TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM, "run", Script};
  Info.Environment = {{"QUILLWORK_HEADLESS", "1"}, {"QUILLWORK_HOME", Folder.Path("home")}};
  Info.CaptureOutput = true;
  const qw::TProcessResult R = qw::RunProcess(Info, 60000);
  EXPECT_EQ(R.ExitCode, 0) << R.Output << R.ErrorOutput;
  return R.ExitCode == 0;
}

/// Where form text places a non-visual component: its Left and Top.
TPoint DesignPlace(const std::string& FormText, const std::string& Name) {
  const size_t At = FormText.find("object " + Name + ":");
  auto Value = [&](const std::string& Key) {
    const size_t P = FormText.find("    " + Key + " = ", At);
    return P == npos ? -1 : std::stoi(FormText.substr(P + Key.size() + 7));
  };
  return At == npos ? TPoint{-1, -1} : TPoint{Value("Left"), Value("Top")};
}

/// The dark pixels (the letters of an icon) in the icon's square whose top left corner is At.
int Ink(TXServer& X, TPoint At) {
  const std::vector<qw::DWORD> Pixels = X.ScreenPixels({At.X, At.Y, At.X + 28, At.Y + 28});
  return int(std::count_if(Pixels.begin(), Pixels.end(), [](qw::DWORD C) {
    return (C >> 16 & 0xFF) < 64 && (C >> 8 & 0xFF) < 64 && (C & 0xFF) < 64;
  }));
}

const char* const cEmptyForm =
    "object Form1: TForm1\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Caption = 'Parts'\n"
    "  ClientHeight = 320\n"
    "  ClientWidth = 480\n"
    "end\n";

class DataFormScenario {
public:
  explicit DataFormScenario(TSession& S) : S(S) {}

  /// The top left of the designed form's client area on the screen.
  bool FindForm() {
    TPoint Centre;
    if (!PollUntil([&] { return S.Place("place control Form1", Centre); }, 10000)) return false;
    Origin = {Centre.X - 240, Centre.Y - 160};
    return true;
  }
  /// Chooses Class on the palette and clicks it onto the form at X, Y; waits until the
  /// inspector shows the new component (named Name).
  void Put(const std::string& Class, int X, int Y, const std::string& Name) {
    TPoint Item;
    ASSERT_TRUE(S.Place("place palette " + Class, Item)) << Class << " is on the palette";
    S.X.Click(Item);
    S.X.Click({Origin.X + X, Origin.Y + Y});
    TLines Last;
    ASSERT_TRUE(S.WaitFor("inspector", [&](const TLines& L) { return Contains(L, "row Name | " + Name); }, Last))
        << Class << " placed and inspected:\n" << Joined(Last);
  }
  /// Types a value for a property and waits until the row shows Shown.
  bool Type(const std::string& Property, const std::string& Value, const std::string& Shown) {
    if (!S.ClickValue(Property)) {
      ADD_FAILURE() << "no row " << Property << ":\n" << Joined(S.Ask("inspector"));
      return false;
    }
    S.X.Type(Value);
    S.X.Key("Return");
    return Shows(Property, Shown);
  }
  /// Picks the first entry of a property's list (F2, Alt+Down, Down, Return).
  bool PickFirst(const std::string& Property, const std::string& Shown) {
    if (!S.ClickValue(Property)) return false;
    S.X.Key("F2");
    S.X.Key("Alt+Down");
    S.X.Key("Down");
    S.X.Key("Return");
    S.X.Key("Return");
    return Shows(Property, Shown);
  }
  bool Shows(const std::string& Property, const std::string& Shown) {
    TLines Last;
    const bool Ok = S.WaitFor("inspector", [&](const TLines& L) { return Contains(L, "row " + Property + " | " + Shown); },
                              Last);
    EXPECT_TRUE(Ok) << Property << " = " << Shown << ":\n" << Joined(Last);
    return Ok;
  }

  TSession& S;
  TPoint Origin;
};

TEST_F(E2E, DesigningADataFormFromThePaletteSavingReopeningAndRunningIt) {
  const std::string Database = Folder.Path("parts.db");
  ASSERT_TRUE(MakePartsDatabase(Folder, Database));
  const std::string Unit = Write("Parts.pas", FormUnit("Parts", "  private\n  public\n",
                                                       "procedure RunForm;\nbegin\n  Form1.ShowModal;\nend;\n\n"));
  const std::string Form = Write("Parts.dfm", cEmptyForm);
  {
    auto S = Start({"--open", Unit}, Unit);
    ASSERT_TRUE(S->Ready());
    S->ClickText(1, 1);
    S->X.Key("F12");
    DataFormScenario D(*S);
    ASSERT_TRUE(D.FindForm()) << "the form page shows";

    D.Put("TADOConnection", 400, 250, "ADOConnection1");
    ASSERT_TRUE(D.Type("ConnectionString", "Provider=SQLite;Data Source=" + Database,
                       "Provider=SQLite;Data Source=" + Database));
    D.Put("TADOQuery", 440, 250, "ADOQuery1");
    ASSERT_TRUE(D.Type("Connection", "ADOConnection1", "ADOConnection1"));
    // The SQL text in its dialog: Ctrl+Enter on the row opens it.
    ASSERT_TRUE(S->ClickValue("SQL"));
    S->X.Key("Ctrl+Return");
    TLines Last;
    ASSERT_TRUE(S->WaitFor("windows", [](const TLines& L) { return Contains(L, "window String List Editor"); }, Last))
        << Joined(Last);
    S->X.Type("select ID, Name, Stock from Parts order by ID");
    TPoint OK;
    ASSERT_TRUE(S->Place("place control OK", OK));
    S->X.Click(OK);
    ASSERT_TRUE(D.Type("Active", "True", "True")) << "the query opens while designed";
    D.Put("TDataSource", 400, 290, "DataSource1");
    ASSERT_TRUE(D.PickFirst("DataSet", "ADOQuery1")) << "the data source's dataset from its list";

    D.Put("TDBNavigator", 8, 8, "DBNavigator1");
    ASSERT_TRUE(D.Type("DataSource", "DataSource1", "DataSource1"));
    D.Put("TDBEdit", 8, 280, "DBEdit1");
    ASSERT_TRUE(D.Type("DataSource", "DataSource1", "DataSource1"));
    ASSERT_TRUE(D.PickFirst("DataField", "ID")) << "the field from the dataset's fields";
    D.Put("TDBGrid", 8, 48, "DBGrid1");
    ASSERT_TRUE(D.Type("DataSource", "DataSource1", "DataSource1"));
    ASSERT_TRUE(D.Type("Width", "360", "360"));

    S->X.Key("Ctrl+S");
    ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last))
        << Joined(Last) << Joined(S->Ask("focus"));
    const std::string Saved = ReadFileText(Form);
    for (const std::string& Line : std::vector<std::string>{"  object ADOConnection1: TADOConnection\n", "    ConnectionString = 'Provider=SQLite;Data Source=" + Database,
          "  object ADOQuery1: TADOQuery\n", "    Connection = ADOConnection1\n", "    SQL.Strings = (\n",
          "    Active = True\n", "    DataSet = ADOQuery1\n", "  object DBGrid1: TDBGrid\n", "    DataSource = DataSource1\n",
          "  object DBNavigator1: TDBNavigator\n", "    DataField = 'ID'\n"})
      EXPECT_NE(Saved.find(Line), npos) << Line << "in\n" << Saved;
    const std::string Code = ReadFileText(Unit);
    for (const char* Line : {"    ADOQuery1: TADOQuery;", "    DBGrid1: TDBGrid;"})
      EXPECT_NE(Code.find(Line), npos) << Line << " in\n" << Code;
    S->X.Key("Ctrl+F4");
    EXPECT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "file").empty(); }, Last)) << Joined(Last);
  }

  // Opened again: the form reads back as it was saved, and runs on the file.
  const std::string SavedForm = ReadFileText(Form);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TPoint Grid;
  ASSERT_TRUE(S->ShowFormPage("DBGrid1", Grid)) << "the grid shows:\n" << Joined(S->Ask("windows")) << Joined(S->Ask("messages")) << SavedForm;
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "no");
  // The non-visual components stand where they were placed: drawn there and picked by a click.
  DataFormScenario D(*S);
  ASSERT_TRUE(D.FindForm());
  TLines Last;
  for (const std::string Name : {"ADOConnection1", "ADOQuery1", "DataSource1"}) {
    const TPoint At = DesignPlace(SavedForm, Name);
    const TPoint Icon{D.Origin.X + At.X, D.Origin.Y + At.Y};
    EXPECT_GT(Ink(S->X, Icon), 10) << Name << " is drawn at " << At.X << ", " << At.Y;
    S->X.Click({Icon.X + 20, Icon.Y + 14});
    EXPECT_TRUE(S->WaitFor("inspector", [&](const TLines& L) { return Contains(L, "row Name | " + Name); }, Last))
        << "a click on " << Name << "'s icon selects it:\n" << Joined(Last);
  }
  if (!HasFailure()) S->SavePicture("data-grid.png");
  S->X.Key("F9");
  ASSERT_TRUE(S->WaitFor("dialog Parts", [](const TLines& L) { return Contains(L, "control TDBGrid DBGrid1"); }, Last))
      << "the form runs:\n" << Joined(Last) << Joined(S->Ask("windows")) << Joined(S->Ask("messages"));
  // The running form's dataset shows its fields: the grid's columns and the edit's value.
  EXPECT_TRUE(S->WaitFor("dialog Parts", [](const TLines& L) { return Contains(L, "row 2 | Capacitor 100n | 2500"); }, Last))
      << Joined(Last);
  EXPECT_TRUE(Contains(Last, "control TDBEdit DBEdit1 1")) << Joined(Last);
  EXPECT_TRUE(Contains(Last, "control TDBNavigator DBNavigator1")) << Joined(Last);
  EXPECT_FALSE(Contains(S->Ask("messages"), "[Error]")) << Joined(S->Ask("messages"));
  EXPECT_EQ(ReadFileText(Form), SavedForm) << "the run saves nothing";
}

/// A saved data form over Database: a connection, a query and a data source that open as the form
/// is read, and a grid.
std::string OpenedDataForm(const std::string& Database) {
  return "object Form1: TForm1\n"
         "  Left = 0\n"
         "  Top = 0\n"
         "  Caption = 'Parts'\n"
         "  ClientHeight = 320\n"
         "  ClientWidth = 480\n"
         "  object DBGrid1: TDBGrid\n"
         "    Left = 8\n"
         "    Top = 8\n"
         "    Width = 360\n"
         "    Height = 200\n"
         "    DataSource = DataSource1\n"
         "    TabOrder = 0\n"
         "  end\n"
         "  object ADOConnection1: TADOConnection\n"
         "    Connected = True\n"
         "    ConnectionString = 'Provider=SQLite;Data Source=" +
         Database +
         "'\n"
         "    Left = 392\n"
         "    Top = 232\n"
         "  end\n"
         "  object ADOQuery1: TADOQuery\n"
         "    Connection = ADOConnection1\n"
         "    Active = True\n"
         "    SQL.Strings = (\n"
         "      'select ID, Name, Stock from Parts order by ID')\n"
         "    Left = 432\n"
         "    Top = 232\n"
         "  end\n"
         "  object DataSource1: TDataSource\n"
         "    DataSet = ADOQuery1\n"
         "    Left = 392\n"
         "    Top = 272\n"
         "  end\n"
         "end\n";
}

// A data form whose database cannot be opened opens in the designer all the same: what did not
// open is named, the form keeps it open in its file (a run says why it cannot run), and once the
// path is put right in the Object Inspector the form is saved and runs.
TEST_F(E2E, ADataFormWhoseDatabaseIsGoneOpensToBePutRight) {
  const std::string Database = Folder.Path("parts.db");
  ASSERT_TRUE(MakePartsDatabase(Folder, Database));
  const std::string Gone = Folder.Path("gone/parts.db");
  const std::string Unit = Write("Parts.pas", FormUnit("Parts", "    DBGrid1: TDBGrid;\n    ADOConnection1: TADOConnection;\n"
                                                                "    ADOQuery1: TADOQuery;\n    DataSource1: TDataSource;\n"
                                                                "  private\n  public\n",
                                                       "procedure RunForm;\nbegin\n  Form1.ShowModal;\nend;\n\n"));
  const std::string Form = Write("Parts.dfm", OpenedDataForm(Gone));
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  ASSERT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(L, "ADOConnection1 could not be opened: "); }, Last))
      << "the connection that did not open is named:\n" << Joined(Last);
  EXPECT_FALSE(Contains(Last, "[Form Not Loaded]")) << Joined(Last);
  TPoint Grid;
  ASSERT_TRUE(S->ShowFormPage("DBGrid1", Grid)) << "the form opens in the designer";
  DataFormScenario D(*S);
  ASSERT_TRUE(D.FindForm());

  // A run reads the form as its file has it: it says why it cannot open and shows no form.
  S->X.Key("F9");
  auto Said = [](const TLines& L) {
    return std::any_of(L.begin(), L.end(), [](const std::string& Row) {
      return Row.find("[Script]") != npos && Row.find("unable to open database file") != npos;
    });
  };
  ASSERT_TRUE(S->WaitFor("messages", Said, Last)) << Joined(Last);
  EXPECT_FALSE(PollUntil([&] { return Contains(S->Ask("windows"), "window Parts"); }, 1000)) << Joined(S->Ask("windows"));

  // The connection's icon picked, its path put right in the inspector; saved, the form runs.
  S->X.Click({D.Origin.X + 392 + 14, D.Origin.Y + 232 + 14});
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | ADOConnection1"); }, Last))
      << Joined(Last);
  EXPECT_TRUE(Contains(Last, "row Connected | False")) << "left closed:\n" << Joined(Last);
  ASSERT_TRUE(D.Type("ConnectionString", "Provider=SQLite;Data Source=" + Database, "Provider=SQLite;Data Source=" + Database));
  S->X.Key("Ctrl+S");
  ASSERT_TRUE(S->WaitFor("document", [](const TLines& L) { return Field(L, "modified") == "no"; }, Last)) << Joined(Last);
  const std::string Saved = ReadFileText(Form);
  for (const std::string& Line : std::vector<std::string>{"    Connected = True\n", "    Active = True\n", "Data Source=" + Database + "'\n"})
    EXPECT_NE(Saved.find(Line), npos) << Line << " in\n" << Saved;
  S->X.Key("F9");
  EXPECT_TRUE(S->WaitFor("dialog Parts", [](const TLines& L) { return Contains(L, "row 2 | Capacitor 100n | 2500"); }, Last))
      << "the form runs on the database:\n" << Joined(Last) << Joined(S->Ask("messages"));
}

// Opening a data form for design writes nothing: its database file moved away, no empty one takes
// its place, and what did not open is said to be missing (not the query's table); a connection
// string put right in the Object Inspector then opens the database.
TEST_F(E2E, ADataFormWhoseDatabaseFileIsGoneOpensForDesignWithoutMakingOne) {
  const std::string Database = Folder.Path("parts.db");
  ASSERT_TRUE(MakePartsDatabase(Folder, Database));
  const std::string Moved = Folder.Path("moved.db");
  ASSERT_EQ(std::rename(Database.c_str(), Moved.c_str()), 0);
  const std::string Unit = Write("Parts.pas", FormUnit("Parts", "    DBGrid1: TDBGrid;\n    ADOConnection1: TADOConnection;\n"
                                                                "    ADOQuery1: TADOQuery;\n    DataSource1: TDataSource;\n"
                                                                "  private\n  public\n"));
  const std::string Form = Write("Parts.dfm", OpenedDataForm(Database));
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  const std::string Said = "ADOConnection1 could not be opened: Cannot open the database '" + Database +
                           "': the database file does not exist";
  ASSERT_TRUE(S->WaitFor("messages", [&](const TLines& L) { return Contains(L, Said); }, Last))
      << "the missing file is named:\n" << Joined(Last);
  EXPECT_FALSE(Contains(Last, "no such table")) << Joined(Last);
  TPoint Grid;
  ASSERT_TRUE(S->ShowFormPage("DBGrid1", Grid)) << "the form opens in the designer";
  EXPECT_FALSE(std::filesystem::exists(Database)) << "opening the form made a database";
  if (!HasFailure()) S->SavePicture("data-form-database-gone.png");

  // Put right against the file where it now is, the connection opens.
  DataFormScenario D(*S);
  ASSERT_TRUE(D.FindForm());
  S->X.Click({D.Origin.X + 392 + 14, D.Origin.Y + 232 + 14});
  ASSERT_TRUE(S->WaitFor("inspector", [](const TLines& L) { return Contains(L, "row Name | ADOConnection1"); }, Last))
      << Joined(Last);
  ASSERT_TRUE(D.Type("ConnectionString", "Provider=SQLite;Data Source=" + Moved, "Provider=SQLite;Data Source=" + Moved));
  ASSERT_TRUE(D.Type("Connected", "True", "True"));
  EXPECT_FALSE(std::filesystem::exists(Database));
  EXPECT_EQ(ReadFileText(Form), OpenedDataForm(Database)) << "nothing is saved unasked";
}

/// The example data form of the documentation, its database at Database.
std::string ExampleUnit(const std::string& Path, const std::string& Database) {
  std::string Text = ReadFileText(Path);
  const std::string Old = "/tmp/data-grid.db";
  for (size_t At; (At = Text.find(Old)) != npos;) Text.replace(At, Old.size(), Database);
  return Text;
}

// The documentation's data form runs from its file.
TEST_F(E2E, TheDataGridExampleRuns) {
  const std::string Source = std::string(QW_SOURCE_DIR) + "/docs/examples/DataGrid";
  const std::string Unit = Write("DataGrid.pas", ReadFileText(Source + ".pas"));
  Write("DataGrid.dfm", ExampleUnit(Source + ".dfm", Folder.Path("grid.db")));
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("dialog Parts", [](const TLines& L) { return Contains(L, "control TDBGrid DBGrid1"); }, Last))
      << Joined(Last) << Joined(S->Ask("windows")) << Joined(S->Ask("messages"));
  EXPECT_TRUE(Contains(Last, "control TDBNavigator DBNavigator1")) << Joined(Last);
  EXPECT_TRUE(S->WaitFor("dialog Parts", [](const TLines& L) { return Contains(L, "row 4 | LED red | 0805 | 1200"); }, Last))
      << "the grid shows the table's columns:\n" << Joined(Last);
  EXPECT_FALSE(Contains(S->Ask("messages"), "[Error]")) << Joined(S->Ask("messages"));
}

// A data form whose OnCreate fails (no such table) says why and is not shown.
TEST_F(E2E, ADataFormWhoseCreationFailsIsNotShown) {
  const std::string Source = std::string(QW_SOURCE_DIR) + "/docs/examples/DataGrid";
  std::string Form = ExampleUnit(Source + ".dfm", Folder.Path("grid.db"));
  const std::string Table = "from Parts order";
  ASSERT_NE(Form.find(Table), npos);
  Form.replace(Form.find(Table), Table.size(), "from NoParts order");
  const std::string Unit = Write("DataGrid.pas", ReadFileText(Source + ".pas"));
  Write("DataGrid.dfm", Form);
  auto S = Start({"--open", Unit}, Unit);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  S->X.Key("F9");
  TLines Last;
  ASSERT_TRUE(S->WaitFor("messages", [](const TLines& L) { return Contains(L, "no such table: NoParts"); }, Last))
      << Joined(Last);
  // The run ends there: the form does not come up.
  EXPECT_FALSE(PollUntil([&] { return Contains(S->Ask("windows"), "window Parts"); }, 2000)) << Joined(S->Ask("windows"));
}

}  // namespace
}  // namespace qwhost::e2e
