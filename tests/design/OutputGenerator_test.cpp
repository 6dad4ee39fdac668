#include "design/OutputGenerator.h"

#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Param.h"
#include "host-contract/VFSAPI.h"
#include "support/DesignModel.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"

namespace qw {
namespace {

using namespace RT_OutputGenerator;

/// Lends a host procedure's slot a test's procedure for a scope.
template <class T>
struct TSlotScope {
  T& Slot;
  T Old;
  // The initializer list saves the old procedure before the body overwrites the slot; the
  // destructor can restore it only because of that order.
  TSlotScope(T& ASlot, T Value) : Slot(ASlot), Old(ASlot) { Slot = Value; }
  ~TSlotScope() { Slot = Old; }
};

// The host: its running output generator, its notifications and its file system (folders by
// "\" or "/"; the last name is the third part of a path).
IInterface* GRunning = nullptr;
// One entry per notification, written as handle:kind:data, so "9:2:x" is kind 2 sent for handle 9
// with data x.
std::vector<std::string> GNotified;

// The caller receives a counted reference, as COM asks of an interface handed out, so it may
// release it without ending the fixture's own. With no generator running the answer is null.
void GetRunning(IInterface** Result) {
  *Result = GRunning;
  if (GRunning) GRunning->AddRef();
}
// Keeps a bare pointer and takes no reference, so whoever sets it must keep the generator alive or
// clear it first.
void SetRunning(IInterface* Generator) { GRunning = Generator; }
Integer Notified(Integer Handle, TOutputNotificationKind Kind, const AnsiChar* Data) {
  GNotified.push_back(std::to_string(Handle) + ":" + std::to_string(Integer(Kind)) + ":" + Data);
  return 0;
}
// The generator joins folder and file with a backslash, while the disk calls of these tests need
// "/". A name is converted only on its way to the disk; the expected strings keep the backslash.
AnsiString OnDisk(std::string_view Path) {
  AnsiString P(Path);
  for (char& C : P)
    if (C == '\\') C = '/';
  return P;
}
// Splits after the last separator, which stays with the folder: "/x\A.txt" gives "", "/x\" and
// "A.txt". A path without a separator has an empty folder and is all name.
void ProcessPath(const AnsiChar* Path, AnsiChar* Part1, AnsiChar* Part2, AnsiChar* Part3, Integer Size) {
  const std::string_view P(Path);
  const size_t Last = P.find_last_of("\\/");
  const size_t Split = Last == std::string_view::npos ? 0 : Last + 1;
  AnswerInBuffer("", Part1, Size);
  AnswerInBuffer(P.substr(0, Split), Part2, Size);
  AnswerInBuffer(P.substr(Split), Part3, Size);
}
// Plain joining undoes ProcessPath, because the second part still ends in its separator.
void MakePath(const AnsiChar* Part1, const AnsiChar* Part2, const AnsiChar* Part3, AnsiChar* Result, Integer Size) {
  AnswerInBuffer(std::string(Part1) + Part2 + Part3, Result, Size);
}
Boolean FolderExists(const AnsiChar* Path) { return DirectoryExists(OnDisk(Path)); }
Boolean CreateFolder(const AnsiChar* Path) { return ForceDirectories(OnDisk(Path)); }
// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
// name.
void FileNameOf(const AnsiChar* Path, AnsiChar* Result, Integer Size) {
  const std::string_view P(Path);
  AnswerInBuffer(P.substr(P.find_last_of("\\/") + 1), Result, Size);
}

class TTestSettings : public TOutputSettings {
public:
  using TOutputSettings::TOutputSettings;
  AnsiString Options = "Record=Pages|Scale=1";
  // Collects each line handed to the import, in order, so a test can tell which lines of a
  // transfer got through.
  std::vector<AnsiString> Imported;
  void Export_ToParameters(AnsiString& AParameters) override { AParameters = Options; }
  void Import_FromParameters(std::string_view AParameters) override { Imported.emplace_back(AParameters); }
};

/// Renders each page with its number; the first document has 2 x 3 tiles, the others one.
class TTestRenderer : public TPageRenderer {
public:
  // The 40 x 30 size matches the rectangle RenderPage fills, so a drawn page is covered
  // completely.
  TTestRenderer(TOutputSettings* S, const TOutputJobBlocks& B, TGeneratedPageList& P) : TPageRenderer(S, B, P) {
    UsePhysicalDocuments = true;
    SetMetafileSize = true;
    MetafileWidth = 40;
    MetafileHeight = 30;
  }
  static inline std::vector<std::string> Rendered;
  static inline Integer Defaults = 0;
  AnsiString ReturnDocumentKind() override { return "SCH"; }
  // If the base refuses the job, no tiles are written. Otherwise document 0 gets 2 columns and 3
  // rows and each later one a single tile, which makes 6 + 1 = 7 pages for the fixture's two
  // documents.
  bool PreProcessJob() override {
    if (!TPageRenderer::PreProcessJob()) return false;
    JobTable().SetTiles(0, 2, 3);
    for (Integer D = 1; D < JobTable().DocumentCount(); ++D) JobTable().SetTiles(D, 1, 1);
    return true;
  }
  // Logs tile, document, sheet, running number and total, as in "(0,2) d0 s0 1/7", then fills the
  // page with one colour that a test can read back from the stored metafile.
  void RenderPage(TGeneratedPage* Page, Integer X, Integer Y, Integer D, Integer S, Integer N, Integer Total) override {
    Rendered.push_back("(" + std::to_string(X) + "," + std::to_string(Y) + ") d" + std::to_string(D) + " s" +
                       std::to_string(S) + " " + std::to_string(N) + "/" + std::to_string(Total));
    Page->Canvas()->Brush()->SetColor(TColor(0x0000FF));
    Page->Canvas()->FillRect(TRect(0, 0, 40, 30));
  }
  void GetPageDefaults(IDispatch*) override { ++Defaults; }
};

class TTestWizard : public TOutputWizard {
public:
  using TOutputWizard::TOutputWizard;
  static inline std::vector<std::string> Calls;
  void SetState_Controls() override { Calls.push_back("set"); }
  // The caption is logged along with the call, which lets the wizard test check the title without
  // opening a window itself.
  void GetState_Controls() override { Calls.push_back("get " + Caption()); }
};

class TTestFileMaker : public TOutputFileMaker {
public:
  using TOutputFileMaker::TOutputFileMaker;
  // Both notifications carry the name as the generator built it; only the save uses the converted
  // one. The finish is sent after the file has been written.
  void Generate() override {
    const AnsiString Name = MakeOutputFilenameFromExtension("txt");
    Notify_BeginGeneratingOutputFile(Name);
    TStringList Lines;
    Lines.Add("pages");
    Lines.SaveToFile(OnDisk(Name));
    Notify_FinishGeneratingOutputFile(Name);
  }
};

// Members are built in declaration order, so every slot is already lent when the constructor body
// calls Initialize.
struct OutputGeneratorTest : test::FormTest {
  test::TTempFolder Folder;
  TDesignModel M;
  TDMDocument& A = M.Document(u"A");
  TDMDocument& B = M.Document(u"B");
  ComPtr<TOutputGenerator> Generator{new TOutputGenerator};
  TSlotScope<decltype(ClientProcs::ClientApiSlots.ClientAPI_GetCurrentOutputGenerator)> Running{
      ClientProcs::ClientApiSlots.ClientAPI_GetCurrentOutputGenerator, &GetRunning};
  TSlotScope<decltype(ClientProcs::ClientApiSlots.ClientAPI_SetCurrentOutputGenerator)> SetCurrent{
      ClientProcs::ClientApiSlots.ClientAPI_SetCurrentOutputGenerator, &SetRunning};
  TSlotScope<decltype(ClientProcs::ClientApiSlots.ClientAPI_ExtractFileNameFromPath)> FileName{
      ClientProcs::ClientApiSlots.ClientAPI_ExtractFileNameFromPath, &FileNameOf};
  TSlotScope<decltype(VFSAPI::VfsApiSlots.VFSAPI_VFS_ProcessPath)> Process{VFSAPI::VfsApiSlots.VFSAPI_VFS_ProcessPath,
                                                                           &ProcessPath};
  TSlotScope<decltype(VFSAPI::VfsApiSlots.VFSAPI_VFS_MakePath)> Make{VFSAPI::VfsApiSlots.VFSAPI_VFS_MakePath,
                                                                     &MakePath};
  TSlotScope<decltype(VFSAPI::VfsApiSlots.VFSAPI_VFS_DirectoryExists)> Exists{
      VFSAPI::VfsApiSlots.VFSAPI_VFS_DirectoryExists, &FolderExists};
  TSlotScope<decltype(VFSAPI::VfsApiSlots.VFSAPI_VFS_CreateDir)> Create{VFSAPI::VfsApiSlots.VFSAPI_VFS_CreateDir,
                                                                        &CreateFolder};

  OutputGeneratorTest() {
    // Moves document A into the temporary folder, so output that falls back to the document's
    // folder lands there. B keeps its path under /design.
    A.Results.DM_FullPath = WideString(Utf8ToWide(Folder.Path("A.SchDoc")));
    Generator->Name = "Test";
    Generator->SettingsCreator = [](TOutputGenerator* G) { return TOutputSettings::New<TTestSettings>(G); };
    Generator->PageRendererCreator = [](TOutputSettings* S, const TOutputJobBlocks& B, TGeneratedPageList& P) {
      return new TTestRenderer(S, B, P);
    };
    GRunning = static_cast<IOutputGenerator*>(Generator.Get());
    GNotified.clear();
    TTestRenderer::Rendered.clear();
    // The 9 is the handle that comes back as the first field of each entry in GNotified.
    OleCheck(
        Generator->Initialize(reinterpret_cast<Pointer>(&Notified), 9, &M.Project, u"Gerber", A.Results.DM_FullPath));
  }
  // The body runs before the members are destroyed, so the generator is let go while the host
  // procedures are still lent. The bare pointer is cleared first and never outlives its object.
  ~OutputGeneratorTest() override {
    GRunning = nullptr;
    Generator = nullptr;
  }

  // OutputValues must hold cOutputOutputValuesSize bytes and carries the job table in and out. The
  // input bytes are all 7 so that a page's copy can be recognized, and Count starts at -1 so an
  // answer of 0 differs from no answer.
  Integer Generate(std::vector<Byte>& OutputValues) {
    std::vector<Byte> Input(cOutputInputValuesSize, 7), Options(cOutputPageOptionsSize), Extra(cOutputExtraValuesSize);
    Integer Count = -1;
    OleCheck(Generator->GeneratePages(Input.data(), Options.data(), Extra.data(), OutputValues.data(), Count));
    return Count;
  }
};

// Rows count down from 2 to 0 while columns count up within each row, and document 1 follows once
// document 0 is complete.
TEST_F(OutputGeneratorTest, PagesRunRowsFromTheLastAndAreKeptAsMetafiles) {
  std::vector<Byte> Job(cOutputOutputValuesSize);
  EXPECT_EQ(Generate(Job), 7);
  EXPECT_EQ(TTestRenderer::Rendered,
            (std::vector<std::string>{"(0,2) d0 s0 1/7", "(1,2) d0 s0 2/7", "(0,1) d0 s0 3/7", "(1,1) d0 s0 4/7",
                                      "(0,0) d0 s0 5/7", "(1,0) d0 s0 6/7", "(0,0) d1 s0 7/7"}));
  const std::string APath = Folder.Path("A.SchDoc");
  // Kinds 4 and 5 enclose a document, not a page: seven pages give just two pairs.
  EXPECT_EQ(GNotified,
            (std::vector<std::string>{"9:4:" + APath, "9:5:" + APath, "9:4:/design/B.SchDoc", "9:5:/design/B.SchDoc"}));
  Cardinal Handle = 0;
  OleCheck(Generator->GetPageHandle(0, &Handle));
  TPageMetafile* Page = TPageMetafile::FromHandle(Handle);
  ASSERT_TRUE(Page);
  EXPECT_EQ(Page->Width(), 40);
  EXPECT_EQ(ColorToRGB(Page->Picture()->Canvas()->Pixels(20, 15)), 0x0000FF) << "the page holds what was drawn";
  ComPtr<IGeneratedPage> Generated;
  OleCheck(Generator->GetPageInterface(6, Generated.Put()));
  ASSERT_TRUE(Generated);
  TOutputInputValues Input{};
  OleCheck(Generated->GetInputValues(Input));
  EXPECT_EQ(Input.Data[0], 7) << "the job's input values";
  // Valid indexes are 0 to 6, so these lie just outside either end. The calls still succeed, but
  // must overwrite the handle and interface left from the earlier calls with null.
  for (Integer Outside : {-1, 7}) {
    OleCheck(Generator->GetPageHandle(Outside, &Handle));
    EXPECT_EQ(Handle, 0u);
    OleCheck(Generator->GetPageInterface(Outside, Generated.Put()));
    EXPECT_FALSE(Generated);
  }
  // Asking for the default page options keeps the pages the host may still want.
  OleCheck(Generator->SetPageOptionsToDefault(nullptr));
  EXPECT_EQ(TTestRenderer::Defaults, 1);
  OleCheck(Generator->GetPageHandle(0, &Handle));
  EXPECT_TRUE(TPageMetafile::FromHandle(Handle));
}

// The bound holds on writing and on reading: 5000 is stored as 1000, and a count of 1 << 30 copied
// straight into the buffer at byte 4, past the setter, also reads as 1000.
TEST_F(OutputGeneratorTest, TheJobTableBoundsItsDocumentCount) {
  std::vector<Byte> Job(cOutputOutputValuesSize);
  TOutputJobTable Table(Job.data());
  Table.SetDocumentCount(5000);
  EXPECT_EQ(Table.DocumentCount(), TOutputJobTable::cMaxJobDocuments);
  const Integer Forged = 1 << 30;
  std::memcpy(Job.data() + 4, &Forged, 4);
  EXPECT_EQ(Table.DocumentCount(), 1000);
  // Index 999 is the last valid one and keeps its 2 x 3 tiles; a write to index 1000 is dropped
  // and its rows read as 0.
  Table.SetTiles(999, 2, 3);
  EXPECT_EQ(Table.Columns(999) * Table.Rows(999), 6);
  Table.SetTiles(1000, 2, 3);
  EXPECT_EQ(Table.Rows(1000), 0);
  // A renderer without a kind renders nothing.
  Generator->PageRendererCreator = [](TOutputSettings* S, const TOutputJobBlocks& B, TGeneratedPageList& P) {
    return new TPageRenderer(S, B, P);
  };
  EXPECT_EQ(Generate(Job), 0);
}

// Opening a transfer exports the settings into a list, added lines join that list, and closing it
// imports the list. Before the opening, counting, adding and closing all fail.
TEST_F(OutputGeneratorTest, ParametersTravelOnlyWhileATransferIsOpen) {
  Integer Count = 0;
  const HRESULT Closed = Generator->GetParameterCount(&Count);
  EXPECT_TRUE(FAILED(Closed)) << "no transfer is open";
  EXPECT_TRUE(FAILED(Generator->AddParameter(u"x")));
  EXPECT_TRUE(FAILED(Generator->ParameterTransferEnd()));
  OleCheck(Generator->ParameterTransferBegin());
  OleCheck(Generator->GetParameterCount(&Count));
  EXPECT_EQ(Count, 1);
  WideString Value;
  OleCheck(Generator->GetParameterValue(0, &Value));
  EXPECT_EQ(Value, u"Record=Pages|Scale=1");
  // The export gave one line, so index 1 is past the end and is an error, not an empty value.
  EXPECT_TRUE(FAILED(Generator->GetParameterValue(1, &Value)));
  // Has no "Record=" at its start and is skipped on import. Of the three lines in the list, the
  // exported one and the next one added arrive.
  OleCheck(Generator->AddParameter(u"Scale=2"));
  OleCheck(Generator->AddParameter(u"Record=Second|Scale=3"));
  OleCheck(Generator->ParameterTransferEnd());
  auto* Settings = static_cast<TTestSettings*>(Generator->OutputSettings());
  EXPECT_EQ(Settings->Imported, (std::vector<AnsiString>{"Record=Pages|Scale=1", "Record=Second|Scale=3"}));
  Settings->Options = std::string(200000, 'r');  // no fixed buffer between the settings and the host
  OleCheck(Generator->ParameterTransferBegin());
  OleCheck(Generator->GetParameterValue(0, &Value));
  EXPECT_EQ(Value.size(), 200000u);
}

// The long path has 1 + 300 + 7 = 308 characters, more than the 260 of the classic Windows
// MAX_PATH, and must come back uncut.
TEST_F(OutputGeneratorTest, PathsKeepTheirLengthAndAMissingTargetIsTheDocumentsFolder) {
  const WideString Long = u"/" + WideString(300, u'p') + u".SchDoc";
  OleCheck(Generator->SetDocumentPath(Long));
  WideString Path;
  OleCheck(Generator->GetDocumentPath(&Path));
  EXPECT_EQ(Path, Long);
  // The fallback below is the folder of the current document, so A's path has to replace the long
  // one first.
  OleCheck(Generator->SetDocumentPath(A.Results.DM_FullPath));
  OleCheck(Generator->SetOutputPath(Utf8ToWide(Folder.Path("missing"))));
  // The fallback keeps the separator at its end, whereas an existing output folder is returned as
  // it was set.
  EXPECT_EQ(Generator->TargetFolder(), Folder.Path() + "\\");
  OleCheck(Generator->SetOutputPath(Utf8ToWide(Folder.Path())));
  EXPECT_EQ(Generator->TargetFolder(), Folder.Path());
}

TEST_F(OutputGeneratorTest, TheFileMakerBuildsNamesInTheTargetFolder) {
  OleCheck(Generator->SetOutputPath(Utf8ToWide(Folder.Path())));
  TTestFileMaker Maker(Generator->OutputSettings());
  // With the "PCB" kind the name comes from the board's file: the prefix takes 4 of the 46
  // characters, which leaves 42 of the 60 letters.
  Generator->Board()->FileName.Set("/boards/" + std::string(60, 'b') + ".PcbDoc");
  const AnsiString Address = Maker.MakeAddressForOutputFile("Top_", "GBR", "PCB");
  const AnsiString FilePart = Address.substr(Address.find_last_of("\\/") + 1);
  EXPECT_EQ(FilePart, "Top_" + std::string(42, 'b') + ".GBR") << "46 characters before the dot";
  // An empty source name means the current document, here A. The extension may come with or
  // without its dot; the result has one either way.
  EXPECT_EQ(Maker.MakeOutputFilename("", "txt"), Folder.Path() + "\\A.txt");
  EXPECT_EQ(Maker.MakeOutputFilename("/x/Other.SchDoc", ".csv"), Folder.Path() + "\\Other.csv");
  AnsiString Sub;
  ASSERT_TRUE(Maker.PrepareOutputFolder("Gerbers", Sub));
  EXPECT_TRUE(DirectoryExists(OnDisk(Sub)));
  EXPECT_EQ(Sub, Folder.Path() + "\\Gerbers");
}

// Without a file maker the call itself succeeds and only Ok reports that nothing ran.
TEST_F(OutputGeneratorTest, RunningTheGeneratorWritesItsFiles) {
  WordBool Ok = 0;
  OleCheck(Generator->RunGenerator(&Ok));
  EXPECT_FALSE(Ok) << "no file maker";
  Generator->FileMakerCreator = [](TOutputSettings* S) { return new TTestFileMaker(S); };
  OleCheck(Generator->SetOutputPath(Utf8ToWide(Folder.Path())));
  OleCheck(Generator->RunGenerator(&Ok));
  // A true WordBool has all its bits set, hence -1 and not 1.
  EXPECT_EQ(Ok, -1);
  EXPECT_TRUE(FileExists(Folder.Path("A.txt")));
  const std::string Out = Folder.Path() + "\\A.txt";
  // Holding just this pair also shows that the first run, without a file maker, sent no
  // notification.
  EXPECT_EQ(GNotified, (std::vector<std::string>{"9:2:" + Out, "9:3:" + Out}));
}

// OK and No both read the controls back, so going back keeps what was entered; Cancel leaves them
// unread. The title combines the generator's name "Test" with the file name of the document path.
TEST_F(OutputGeneratorTest, TheWizardsNoAnswerGoesBackAndReadsTheControls) {
  Generator->WizardCreator = [](TOutputSettings* S, Integer X, Integer Y) { return new TTestWizard(S, X, Y); };
  const std::pair<TModalResult, TDialogResult> Cases[] = {
      {mrOk, eDialogResultOK}, {mrNo, eDialogResultBack}, {mrCancel, eDialogResultCancel}};
  for (const auto& [Modal, Expected] : Cases) {
    TTestWizard::Calls.clear();
    TDialogScript Script;
    // The answer is scripted before RunWizard, which shows the dialog and returns only once it is
    // closed.
    Script.Answer(Modal);
    TDialogResult Result = eDialogResultOK;
    OleCheck(Generator->RunWizard(100, 200, &Result));
    EXPECT_EQ(Result, Expected);
    if (Modal == mrCancel) EXPECT_EQ(TTestWizard::Calls, (std::vector<std::string>{"set"}));
    else EXPECT_EQ(TTestWizard::Calls, (std::vector<std::string>{"set", "get Test Output [A.SchDoc]"}));
  }
}

TEST_F(OutputGeneratorTest, TheWizardStandsAtItsStartPointWhenActivated) {
  TTestWizard Wizard(Generator->OutputSettings(), 100, 200);
  // Placed at 0, 0 first, so that standing at 100, 200 afterwards can only come from the
  // activation.
  Wizard.SetBounds(0, 0, 300, 200);
  Wizard.OnActivate(&Wizard);
  EXPECT_EQ(TPoint(Wizard.Left(), Wizard.Top()), TPoint(100, 200));
}

// Export replaces whatever the list held with exactly one line, even when the options are empty:
// "old" and "older" become a single "". Import passes on the line that starts with "Record=" and
// skips "Layer=2".
TEST(OutputSettings, ExportGivesOneLineAndImportTakesRecordLines) {
  TTestSettings Settings(nullptr);
  TStringList Set;
  Set.Add("old");
  Set.Add("older");
  Settings.Options.clear();
  Settings.Export_ToParameterSet(&Set);
  EXPECT_EQ(Set.Count(), 1);
  EXPECT_EQ(Set.Strings(0), "");
  Set.Clear();
  Set.Add("Record=Top|Layer=1");
  Set.Add("Layer=2");
  Settings.Import_FromParameterSet(&Set);
  EXPECT_EQ(Settings.Imported, (std::vector<AnsiString>{"Record=Top|Layer=1"}));
  // A nil list is an error a script can catch, not a crash.
  EXPECT_THROW(Settings.Export_ToParameterSet(nullptr), Exception);
  EXPECT_THROW(Settings.Import_FromParameterSet(nullptr), Exception);
}

// The key is the document's path, followed for a physical sheet by "?" and its instance path; the
// sheet without an instance gets the path alone, with no "?".
TEST(OutputRoutines, TheUniqueKeyOfAPhysicalSheetNamesItsInstance) {
  TDesignModel M;
  auto& Sheet = M.Document(u"Power");
  Sheet.Results.DM_PhysicalInstancePath = u"U1.U2";
  EXPECT_EQ(GetSchUniqueKey(&Sheet), "/design/Power.SchDoc?U1.U2");
  auto& Logical = M.Document(u"Source", false);
  EXPECT_EQ(GetSchUniqueKey(&Logical), "/design/Source.SchDoc");
}

}  // namespace
}  // namespace qw
