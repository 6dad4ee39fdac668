// Designing a data form in the real program: a connection, a query, a data source, a grid, a
// navigator and an edit placed from the Tool Palette and set in the Object Inspector (the data
// source's dataset and the edit's field picked from their lists), saved, opened again and run on a
// SQLite file.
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
  /// Clicks the value cell of a property; one that does not show is reached with Down from the
  /// first row that does.
  bool ClickValue(const std::string& Property) {
    TPoint Cell;
    if (!S.Place("place inspector " + Property, Cell)) {
      bool Found = false;
      for (const std::string& Row : Rows(S.Ask("inspector")))
        if (!Found && Row.find(" | ") != npos) Found = S.Place("place inspector " + Row.substr(0, Row.find(" | ")), Cell);
      if (!Found) return false;
      S.X.Click(Cell);
      S.X.Key("Escape");
      auto Focused = [](const TLines& L) {
        for (const std::string& Line : L)
          if (Line.ends_with(" <")) return Line;
        return std::string();
      };
      std::string Row = Focused(S.Ask("inspector"));
      TLines Last;
      for (int Step = 0; Step < 80 && !Row.starts_with("row " + Property + " |"); ++Step) {
        const std::string Before = Row;
        S.X.Key("Down");
        S.WaitFor("inspector", [&](const TLines& L) { return (Row = Focused(L)) != Before; }, Last, 3000);
      }
      if (!S.Place("place inspector " + Property, Cell)) return false;
    }
    S.X.Click(Cell);
    return true;
  }
  /// Types a value for a property and waits until the row shows Shown.
  bool Type(const std::string& Property, const std::string& Value, const std::string& Shown) {
    if (!ClickValue(Property)) {
      ADD_FAILURE() << "no row " << Property << ":\n" << Joined(S.Ask("inspector"));
      return false;
    }
    S.X.Type(Value);
    S.X.Key("Return");
    return Shows(Property, Shown);
  }
  /// Picks the first entry of a property's list (F2, Alt+Down, Down, Return).
  bool PickFirst(const std::string& Property, const std::string& Shown) {
    if (!ClickValue(Property)) return false;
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
    ASSERT_TRUE(D.ClickValue("SQL"));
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
  S->ClickText(1, 1);
  S->X.Key("F12");
  TPoint Grid;
  ASSERT_TRUE(PollUntil([&] { return S->Place("place control DBGrid1", Grid); }, 10000)) << "the grid shows:\n" << Joined(S->Ask("windows")) << Joined(S->Ask("messages")) << SavedForm;
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "no");
  if (!HasFailure()) S->SavePicture("data-grid.png");
  S->X.Key("F9");
  TLines Last;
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
