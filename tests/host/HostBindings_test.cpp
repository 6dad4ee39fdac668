// Scripts of the host's programming interface run by the test host's scripting system: a walk over
// the project the host has open, files through the host's virtual file system, parameter lists,
// an archive and the debugger's breakpoints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Host.h"
#include "SchServer.h"
#include "HostFileSystem.h"
#include "SimulatedLibraries.h"
#include "HostScripting.h"
#include "ScriptUnits.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "bindings/HostUnits.h"
#include "bindings/Startup.h"
#include "bindings/Units.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_IntegratedLibrary.defaults.h"
#include "design/RT_Sch.idl.h"
#include "server/ScriptingSystem.h"
#include "host-contract/VFSAPI.h"
#include "runtime/Startup.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

const char* const cScript = R"(var Report, W, P, D, Par, I, J, F, S, N, L, Files, Names, Dbg, B;
begin
  Report := TStringList.Create;
  W := GetWorkspace;
  for I := 0 to W.DM_ProjectCount - 1 do
  begin
    P := W.DM_Projects(I);
    Report.Add('project ' + P.DM_ProjectFileName);
    for J := 0 to P.DM_ParameterCount - 1 do
    begin
      Par := P.DM_Parameters(J);
      Report.Add('parameter ' + Par.DM_Name + '=' + Par.DM_Value);
    end;
    for J := 0 to P.DM_LogicalDocumentCount - 1 do
    begin
      D := P.DM_LogicalDocuments(J);
      Report.Add('document ' + D.DM_FileName + ' of ' + D.DM_Project.DM_ProjectFileName);
    end;
  end;

  VFS_Assign(F, '@notes.txt');
  Rewrite(F);
  Writeln(F, 'through the host');
  CloseFile(F);
  Reset(F);
  Readln(F, S);
  CloseFile(F);
  Report.Add('vfs ' + S + ' ' + BoolToStr(VFS_FileExists('@notes.txt'), True) + ' ' + VFS_ExtractFileExt('@notes.txt'));

  L := TParameterList.Create;
  L.SetState_FromString('Kind=PCB|Count=3');
  L.SetState_AddParameterAsInteger('Extra', 7);
  if L.GetState_ParameterAsInteger('Count', N) then Report.Add('count ' + IntToStr(N));
  L.SetState_RemoveByName('Kind');
  Report.Add('parameters ' + L.GetState_ToString);
  L.Free;

  Files := TStringList.Create;
  Files.Add('@Main.SchDoc');
  CreateZipFile('@pack.zip', Files, False);
  Names := TStringList.Create;
  if ListFilesFromArchive('@pack.zip', Names) then Report.Add('entry ' + Names[0]);
  Report.Add('extracted ' + BoolToStr(ExtractFilesFromArchive('@pack.zip', '@out', '*'), True));
  Names.Free;
  Files.Free;

  Dbg := TDebugger.Create;
  Dbg.BreakPoint_Add('Main.pas', 12);
  Dbg.BreakPoint_Add('Unit1.pas', 40);
  Dbg.BreakPoint_Find('Unit1.pas', 40).Enabled := False;
  for I := 0 to Dbg.BreakPoint_Count - 1 do
  begin
    B := Dbg.BreakPoint_At(I);
    Report.Add('breakpoint ' + B.FileName + ':' + IntToStr(B.Line) + ' ' + BoolToStr(B.Enabled, True));
  end;

  Report.SaveToFile('@out.txt');
  Report.Free;
end.
)";

class HostBindings : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("qwhostbind-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "out");
    Write("Main.SchDoc", "schematic");
    Write("Board.PcbDoc", "board");
    Write("Board.PrjPcb",
          "[Document1]\nDocumentPath=Main.SchDoc\n[Document2]\nDocumentPath=Board.PcbDoc\n"
          "[Parameter1]\nName=Author\nValue=Ada\n[Parameter2]\nName=Revision\nValue=B\n");
    WriteScript("Walk.pas", cScript);

    // The engine with the class library's and the host's units, which the host's scripts share.
    Initialize_dcscript();
    for (const bind::TUnit* Unit : {&System_2007(), &SysUtils_2007(), &Classes_2007()}) bind::RegisterUnit(*Unit);
    for (void (*Start)() : {Initialize_RT_Util_imp, Initialize_RT_Workspace_imp, Initialize_ClientProcs_imp,
                            Initialize_VFSAPI_imp, Initialize_RT_Param_imp, Initialize_XCeedApi_imp,
                            Initialize_RT_Debugger_imp, Initialize_rtl_imp, Initialize_RT_FileUtil_imp,
                            Initialize_RT_ClientServerInterface_imp, Initialize_Rt_Schematic_imp})
      Start();
    Initialize_XCeedApi();
    // The host program exports its virtual file system; here the test's process plays it.
    VFSAPI::BindVfsApiProcedures(&fixtures::HostFileSystem);

    Host = std::make_unique<THost>((Folder / "Options/").string());
    SetClient(&Host->Client);
    Libraries = std::make_unique<fixtures::THostLibraries>(*Host);
    Host->Workspace.AddProject((Folder / "Board.PrjPcb").string());
  }
  void TearDown() override {
    Libraries.reset();
    SetClient(nullptr);
    Host.reset();
    VFSAPI::BindVfsApiProcedures(nullptr);
    Finalize_XCeedApi();
    Finalize_HostBindings();
    Finalize_Bindings();
    Finalize_dcscript();
    std::filesystem::remove_all(Folder);
  }

  void Write(const char* Name, const char* Text) { std::ofstream(Folder / Name) << Text; }
  /// Writes a script whose at signs stand for the test's folder.
  void WriteScript(const char* Name, std::string Text) {
    for (size_t At; (At = Text.find('@')) != std::string::npos;) Text.replace(At, 1, Folder.string() + "/");
    Write(Name, Text.c_str());
  }
  std::string Read(const char* Name) {
    std::ifstream In(Folder / Name);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  /// Runs the file as the host's Run command does, through the host's loop.
  void RunFile(const char* Name) {
    THostScriptingSystem* System = Host->Scripting.get();
    ComPtr<IScriptDebugger> Debugger = OleCheck(&IScriptingSystem::GetDebugger, static_cast<IScriptingSystem*>(System));
    OleCheck(System->PrepareScript(Utf8ToWide((Folder / Name).string())));
    OleCheck(Debugger->Run(Variant()));
    Host->Idle();
  }
  std::string Messages() {
    std::string All;
    for (const std::string& Line : Host->Messages.Lines()) All += Line + "\n";
    return All;
  }

  std::filesystem::path Folder;
  std::unique_ptr<THost> Host;
  std::unique_ptr<fixtures::THostLibraries> Libraries;
};

TEST_F(HostBindings, AScriptWalksTheOpenProjectAndUsesFilesParametersArchivesAndBreakpoints) {
  RunFile("Walk.pas");
  EXPECT_EQ(Read("out.txt"),
            "project Board.PrjPcb\n"
            "parameter Author=Ada\n"
            "parameter Revision=B\n"
            "document Main.SchDoc of Board.PrjPcb\n"
            "document Board.PcbDoc of Board.PrjPcb\n"
            "vfs through the host True .txt\n"
            "count 3\n"
            "parameters Count=3|Extra=7\n"
            "entry Main.SchDoc\n"
            "extracted True\n"
            "breakpoint Main.pas:12 True\n"
            "breakpoint Unit1.pas:40 False\n")
      << Messages();
  EXPECT_EQ(Read("notes.txt"), "through the host\n");
  EXPECT_EQ(Read("out/Main.SchDoc"), "schematic");
}

}  // namespace
}  // namespace qwhost

namespace qwhost {
namespace {

// The project's two sheets, opened through the workspace in the schematic editor, read and changed
// by a script; the changes show in the saved sheet, the robots heard of them, and the project's
// bill of materials, generated last, lists the components as the script left them.
TEST_F(HostBindings, AScriptReadsChangesAndSavesTheProjectsSheets) {
  const std::filesystem::path Data = std::filesystem::path(QW_TEST_DATA) / "schematic";
  for (const char* Name : {"Main.SchDoc", "Power.SchDoc", "Design.PrjPcb"})
    std::filesystem::copy_file(Data / Name, Folder / Name, std::filesystem::copy_options::overwrite_existing);
  std::ifstream In(Data / "Schematic.pas");
  std::stringstream Script;
  Script << In.rdbuf();
  WriteScript("Schematic.pas", Script.str());
  const std::string PowerBefore = Read("Power.SchDoc");
  Host->AddSchematicServer();
  Host->Workspace.AddProject((Folder / "Design.PrjPcb").string());

  RunFile("Schematic.pas");
  EXPECT_EQ(Read("report.txt"),
            "component R1 Resistor\ncomponent R2 Resistor\ncomponent C1 Capacitor\nport RESET at 500000,600000\n"
            "net VCC enters Power at port VCC 4000000,2000000\nnet GND enters Power at port GND 4000000,1000000\n"
            "output Bill of Materials True\n")
      << Messages();
  EXPECT_EQ(Read("Project Outputs/Design.csv"),
            "Designator,LibRef,Sheet,Resistance,Value\nR1,Resistor,Main.SchDoc,10k,\nR2,Resistor,Main.SchDoc,4k7,\n"
            "C1,Capacitor,Main.SchDoc,,100n\nU1,Regulator,Power.SchDoc,,\n");
  const std::string Main = Read("Main.SchDoc");
  EXPECT_NE(Main.find("Parameter\tName=Resistance\tText=10k"), std::string::npos) << Main;
  EXPECT_NE(Main.find("Parameter\tName=Resistance\tText=4k7"), std::string::npos);
  EXPECT_NE(Main.find("Parameter\tName=Value\tText=100n"), std::string::npos);
  EXPECT_NE(Main.find("\nPort\tName=RESET\tIO=Input\tX=500000\tY=600000\n"), std::string::npos);
  EXPECT_EQ(Read("Power.SchDoc"), PowerBefore);
  EXPECT_EQ(Host->Schematic->RobotMessages, (std::vector<Word>{2, 3, 2, 3, 1}));
}

}  // namespace
}  // namespace qwhost

namespace qwhost {
namespace {

using qw::RT_IntegratedLibrary::IModelEditor;
using qw::RT_IntegratedLibrary::TModelEditContext;
using qw::RT_Sch::ISch_Component;

/// A model editor of the test's: it edits the component it is given and notes the library
/// reference and the context it saw.
class TNotingModelEditor : public qw::host::TCounted<qw::RT_IntegratedLibrary::TDefaultImpl_IModelEditor<IModelEditor>,
                                                     IModelEditor> {
public:
  HRESULT EditModel(IInterface* SchModel, IInterface* SchComp, TModelEditContext Context, Boolean* Result) override {
    return SafeCall([&] { *Result = Note("edit", SchModel, SchComp, Integer(Context)); });
  }
  HRESULT SetDefaultModelState(IInterface* SchModel, IInterface* SchComp, Boolean IsLibrary,
                               Boolean* Result) override {
    return SafeCall([&] { *Result = Note("default", SchModel, SchComp, IsLibrary); });
  }
  HRESULT DrawModel_FromSchImpl(qw::RT_ClientServerInterface::IExternalForm*, IInterface* ASchComp, IInterface* ASchImpl,
                                Boolean* Result) override {
    return SafeCall([&] { *Result = Note("draw", ASchImpl, ASchComp, 0); });
  }
  std::vector<std::string> Seen;

private:
  /// Whether the component is one: a model may be missing.
  bool Note(const char* What, IInterface* Model, IInterface* Comp, Integer Flag) {
    ComPtr<ISch_Component> Component;
    if (!Comp || !Supports(Comp, Component)) {
      Seen.push_back(std::string(What) + " no component");
      return false;
    }
    Seen.push_back(std::string(What) + " " + WideToUtf8(OleCheck(&ISch_Component::GetState_LibReference, Component)) +
                   (Model ? " with a model " : " ") + std::to_string(Flag));
    return true;
  }
};

TNotingModelEditor* GEditor = nullptr;
ComPtr<IModelEditor> TestModelEditor() { return GEditor; }
const bind::TEntry cEditorEntries[] = {
    bind::HostRoutine<&TestModelEditor>("TestModelEditor", "function: IModelEditor")};
const bind::TUnit cEditorUnit{"ModelEditor_test", cEditorEntries};

/// A module that opens nothing and notes the files it was asked for.
class TNotingModule : public TFakeIServerModule {
public:
  HRESULT CreateDocument(const WideString&, const WideString& AFileName, IServerDocument** Result) override {
    Asked.push_back(ExtractFileName(WideToUtf8(AFileName)));
    *Result = nullptr;
    return S_OK;
  }
  std::vector<std::string> Asked;
};

// A sheet a script cannot open answers nil and the host goes on: a damaged one (which the module
// frees once its load fails) and one that does not exist, which no module is asked to make.
TEST_F(HostBindings, ASheetThatCannotBeOpenedAnswersNilAndTheHostGoesOn) {
  Write("Bad.SchDoc", "QuillworkSheet 1\nPort\tName=VCC\nPort\tColour=red\n");
  Write("Good.SchDoc", "QuillworkSheet 1\nPort\tName=VCC\n");
  std::string Script =
      "var D, R;\nbegin\n  R := TStringList.Create;\n"
      "  D := Client.OpenDocument('SCH', '@Bad.SchDoc');\n  R.Add('damaged ' + BoolToStr(D = nil, True));\n"
      "  D := Client.OpenDocument('SCH', '@Missing.SchDoc');\n  R.Add('missing ' + BoolToStr(D = nil, True));\n"
      "  D := Client.OpenDocument('SCH', '@Good.SchDoc');\n  R.Add('good ' + BoolToStr(D <> nil, True));\n"
      "  R.SaveToFile('@out.txt');\nend.\n";
  WriteScript("Open.pas", Script);
  TNotingModule Noting;  // a fake is not freed by its last release
  Host->Modules.emplace_back(&Noting);
  Host->AddSchematicServer();

  RunFile("Open.pas");
  EXPECT_EQ(Read("out.txt"), "damaged True\nmissing True\ngood True\n") << Messages();
  EXPECT_NE(Messages().find("cannot load " + (Folder / "Bad.SchDoc").string()), std::string::npos) << Messages();
  EXPECT_NE(Messages().find("cannot open " + (Folder / "Missing.SchDoc").string() + ": there is no such file"),
            std::string::npos)
      << Messages();
  EXPECT_EQ(Noting.Asked, (std::vector<std::string>{"Bad.SchDoc", "Good.SchDoc"}));
  Host->Modules.clear();
}

// A script that nests objects ever deeper is stopped at the sheets' bound, which holds for objects
// no sheet holds yet too; an object cannot take one that holds it. The sheet, saved at the bound,
// reads back as it was written.
TEST_F(HostBindings, SheetObjectsNestNoDeeperThanTheSheetsBound) {
  Write("Deep.SchDoc", "QuillworkSheet 1\n");
  std::string Script =
      "var Server, Doc, Before, Prev, P, A, B, I, R;\n"
      "begin\n"
      "  R := TStringList.Create;\n"
      "  Client.OpenDocument('SCH', '@Deep.SchDoc');\n"
      "  Server := SchServer;\n"
      "  Doc := Server.GetSchDocumentByPath('@Deep.SchDoc');\n"
      "  Prev := Doc;\n"
      "  I := 0;\n"
      "  try\n"
      "    while I < 300000 do\n"
      "    begin\n"
      "      P := Server.SchObjectFactory(ePort, eCreate_Default);\n"
      "      Prev.AddSchObject(P);\n"
      "      Before := Prev;\n"
      "      Prev := P;\n"
      "      I := I + 1;\n"
      "    end;\n"
      "  except\n"
      "    R.Add(IntToStr(I) + ' ' + ExceptionMessage);\n"
      "  end;\n"
      "  A := Server.SchObjectFactory(ePort, eCreate_Default);\n"
      "  B := Server.SchObjectFactory(ePort, eCreate_Default);\n"
      "  A.AddSchObject(B);\n"
      "  try Before.AddSchObject(A) except R.Add('two more: ' + ExceptionMessage) end;\n"
      "  try B.AddSchObject(A) except R.Add('its holder: refused') end;\n"
      "  Client.GetDocumentByPath('@Deep.SchDoc').DoFileSave('SCH');\n"
      "  R.SaveToFile('@out.txt');\n"
      "end.\n";
  WriteScript("Deep.pas", Script);
  Host->AddSchematicServer();

  RunFile("Deep.pas");
  const std::string Bound = "objects of a sheet nest at most " + std::to_string(cMaxSchNesting) + " levels deep";
  EXPECT_EQ(Read("out.txt"), std::to_string(cMaxSchNesting) + " " + Bound + "\ntwo more: " + Bound +
                                 "\nits holder: refused\n")
      << Messages();
  const std::string Saved = Read("Deep.SchDoc");
  EXPECT_EQ(std::count(Saved.begin(), Saved.end(), '\n'), cMaxSchNesting + 1);
  TSchServerModule Module;
  TSchSheet Again(Module, u"again.SchDoc");
  std::string Error;
  ASSERT_TRUE(Again.Read(Saved, Error)) << Error;
  EXPECT_EQ(Again.Write(), Saved);
}

// The model editors' operations on schematic objects take what the schematic server hands the
// script, as the plain interfaces they are declared with.
TEST_F(HostBindings, AModelEditorTakesTheSchematicServersObjects) {
  const std::filesystem::path Data = std::filesystem::path(QW_TEST_DATA) / "schematic";
  std::filesystem::copy_file(Data / "Main.SchDoc", Folder / "Main.SchDoc",
                             std::filesystem::copy_options::overwrite_existing);
  std::string Script =
      "var Server, Doc, It, Comp, Editor, Report;\n"
      "begin\n"
      "  Report := TStringList.Create;\n"
      "  Client.OpenDocument('SCH', '@Main.SchDoc');\n"
      "  Server := SchServer;\n"
      "  Doc := Server.GetSchDocumentByPath('@Main.SchDoc');\n"
      "  It := Doc.SchIterator_Create;\n"
      "  It.AddFilter_ObjectSet(MkSet(eSchComponent));\n"
      "  Comp := It.FirstSchObject;\n"
      "  Editor := TestModelEditor;\n"
      "  Report.Add(BoolToStr(Editor.EditModel(nil, Comp, eModelEditContext_Library), True));\n"
      "  Report.Add(BoolToStr(Editor.SetDefaultModelState(Comp, It.NextSchObject, True), True));\n"
      "  Report.Add(BoolToStr(Editor.DrawModel_FromSchImpl(nil, Doc, nil), True));\n"
      "  Report.SaveToFile('@report.txt');\n"
      "end.\n";
  WriteScript("Edit.pas", Script);
  Host->AddSchematicServer();
  Initialize_RT_IntegratedLibrary_imp();
  bind::RegisterUnit(cEditorUnit);
  ComPtr<TNotingModelEditor> Editor(new TNotingModelEditor);
  GEditor = Editor.Get();

  RunFile("Edit.pas");
  GEditor = nullptr;
  EXPECT_EQ(Read("report.txt"), "True\nTrue\nFalse\n") << Messages();
  // A sheet is no component; a model is passed on as it was given.
  EXPECT_EQ(Editor->Seen, (std::vector<std::string>{"edit Resistor 1", "default Resistor with a model 1",
                                                    "draw no component"}));
}

}  // namespace
}  // namespace qwhost

namespace qwhost {
namespace {

// What a script holds of a sheet that is reloaded under it (an iterator, a component, a port it
// added itself) refuses from then on as a freed object does, and so does what it holds of a
// sheet that is closed, the sheet and its document among them; the reloaded sheet itself goes
// on. The host's own reference to the closed sheet's document loads and saves nothing.
TEST_F(HostBindings, WhatAScriptHoldsOfAReloadedOrClosedSheetRefuses) {
  const std::filesystem::path Data = std::filesystem::path(QW_TEST_DATA) / "schematic";
  std::filesystem::copy_file(Data / "Main.SchDoc", Folder / "Main.SchDoc",
                             std::filesystem::copy_options::overwrite_existing);
  std::string Script =
      "var Server, Sheet, It, Comp, Port, Doc, R, N;\n"
      "procedure Use(What, Held);\n"
      "begin\n"
      "  try\n"
      "    if What = 'next' then Held.NextSchObject\n"
      "    else if What = 'first' then Held.FirstSchObject\n"
      "    else if What = 'save' then Held.DoFileSave('SCH')\n"
      "    else if What = 'load' then Held.DoFileLoad\n"
      "    else if What = 'iterate' then Held.SchIterator_Create\n"
      "    else Held.Name;\n"
      "    R.Add(What + ' answered');\n"
      "  except\n"
      "    R.Add(What + ': ' + ExceptionMessage);\n"
      "  end;\n"
      "end;\n"
      "begin\n"
      "  R := TStringList.Create;\n"
      "  Client.OpenDocument('SCH', '@Main.SchDoc');\n"
      "  Server := SchServer;\n"
      "  Sheet := Server.GetSchDocumentByPath('@Main.SchDoc');\n"
      "  It := Sheet.SchIterator_Create;\n"
      "  It.AddFilter_ObjectSet(MkSet(eSchComponent));\n"
      "  Comp := It.FirstSchObject;\n"
      "  Port := Server.SchObjectFactory(ePort, eCreate_Default);\n"
      "  Sheet.AddSchObject(Port);\n"
      "  Doc := Client.GetDocumentByPath('@Main.SchDoc');\n"
      "  R.Add('reloaded ' + BoolToStr(Doc.DoFileLoad, True));\n"
      "  Use('next', It);\n"
      "  Use('first', It);\n"
      "  Use('name', Comp);\n"
      "  Use('name', Port);\n"
      "  Use('iterate', Comp);\n"
      "  try Sheet.AddSchObject(Port) except R.Add('add: ' + ExceptionMessage) end;\n"
      "  It := Sheet.SchIterator_Create;\n"
      "  It.AddFilter_ObjectSet(MkSet(eSchComponent));\n"
      "  N := 0;\n"
      "  Comp := It.FirstSchObject;\n"
      "  while Comp <> nil do begin N := N + 1; Comp := It.NextSchObject; end;\n"
      "  R.Add('components after the reload ' + IntToStr(N));\n"
      "  Comp := It.FirstSchObject;\n"
      "  Client.ServerModuleByName('SCH').DestroyDocument(Doc);\n"
      "  R.Add('closed ' + BoolToStr(Client.GetDocumentByPath('@Main.SchDoc') = nil, True));\n"
      "  Use('name', Comp);\n"
      "  Use('next', It);\n"
      "  Use('iterate', Sheet);\n"
      "  Use('save', Doc);\n"
      "  Use('load', Doc);\n"
      "  R.SaveToFile('@out.txt');\n"
      "end.\n";
  WriteScript("Reload.pas", Script);
  Host->AddSchematicServer();
  ComPtr<IServerDocument> Kept = Host->OpenDocument(u"SCH", Utf8ToWide((Folder / "Main.SchDoc").string()));
  ASSERT_TRUE(Kept);

  RunFile("Reload.pas");
  const std::string Freed = "The object has been freed: ";
  EXPECT_EQ(Read("out.txt"), "reloaded True\n"
                             "next: " + Freed + "NextSchObject\n"
                             "first: " + Freed + "FirstSchObject\n"
                             "name: " + Freed + "Name\n"
                             "name: " + Freed + "Name\n"
                             "iterate: " + Freed + "SchIterator_Create\n"
                             "add: The object given has been freed\n"
                             "components after the reload 3\n"
                             "closed True\n"
                             "name: " + Freed + "Name\n"
                             "next: " + Freed + "NextSchObject\n"
                             "iterate: " + Freed + "SchIterator_Create\n"
                             "save: " + Freed + "DoFileSave\n"
                             "load: " + Freed + "DoFileLoad\n")
      << Messages();
  for (bool Save : {true, false}) {
    LongBool Done = -1;
    EXPECT_TRUE(FAILED(Save ? Kept->DoFileSave(u"SCH", &Done) : Kept->DoFileLoad(&Done)));
    EXPECT_FALSE(Done);
  }
  EXPECT_EQ(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Kept)), (Folder / "Main.SchDoc").string());
}

}  // namespace
}  // namespace qwhost
