/*
 * Tests library helpers in three settings. Path and identifier functions run against a fake client
 * that tells a document's kind by its extension; the report object opens its document through that
 * client; and the manager getters look up entry points in a service library that somebody else has
 * to load. Client and module registration are process-wide state, so the fixture sets and resets
 * the one, and the managers test registers and unregisters the other. The last test covers two
 * plain data objects and their index limits.
 */
#include "design/IntegratedLibrary.h"

#include <gtest/gtest.h>

#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_IntegratedLibrary.fakes.h"

namespace qw {

using namespace RT_IntegratedLibrary;
using namespace RT_Workspace;

namespace {

// A client that tells library kinds by the extension, as the host does.
class IntegratedLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    Host.On.GetDocumentKindFromDocumentPath = [](const WideString& Path) -> WideString {
      // Upper-casing first makes ".IntLib" and ".INTLIB" the same kind. A ".designlib" falls
      // through to UNKNOWN, so IsDesignLibrary cannot get its answer from this kind.
      AnsiString Ext = UpperCase(ExtractFileExt(WideToUtf8(Path)));
      if (Ext == ".INTLIB") return u"INTLIBRARY";
      if (Ext == ".DBLIB") return u"DATABASELIB";
      if (Ext == ".SVNDBLIB") return u"SVNDATABASELIB";
      if (Ext == ".SCHLIB") return u"SCHLIB";
      return u"UNKNOWN";
    };
    SetClient(&Host);
  }
  // Host is destroyed after this, so the global client must stop pointing at it first.
  void TearDown() override { SetClient(nullptr); }
  RT_ClientServerInterface::TFakeIClient Host;
};

TEST_F(IntegratedLibrary, KindTests) {
  struct TCase {
    const char* Path;
    bool Int, DB, Design, Composite;
  };
  // A library is composite when one of the other three tests holds. The SchLib row has a known
  // kind of its own and is still none of them.
  const TCase Cases[] = {
      {"/libs/Parts.IntLib", true, false, false, true},   {"C:\\Libs\\Parts.DbLib", false, true, false, true},
      {"parts.svndblib", false, true, false, true},       {"/libs/Board.designlib", false, false, true, true},
      {"/libs/Parts.SchLib", false, false, false, false},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(IsIntLibrary(C.Path), C.Int) << C.Path;
    EXPECT_EQ(IsDBLibrary(C.Path), C.DB) << C.Path;
    EXPECT_EQ(IsDesignLibrary(C.Path), C.Design) << C.Path;
    EXPECT_EQ(IsCompositeLibrary(C.Path), C.Composite) << C.Path;
  }
  // TearDown repeats this without harm. From here the lookup throws rather than answering false.
  SetClient(nullptr);
  EXPECT_THROW(IsIntLibrary("a.IntLib"), Exception) << "the kind needs the client";
}

TEST_F(IntegratedLibrary, CompareIdentifiers) {
  struct TCase {
    TLibIdentifierKind K1;
    const char* I1;
    TLibIdentifierKind K2;
    const char* I2;
    // Here -1 stands for a result below zero of whatever size; the other values are compared
    // exactly.
    int Sign;
  };
  // Different kinds give the difference of their ordinals without looking at the identifiers:
  // NameNoType (1) against FullPath (3) gives 1 - 3 = -2, and FullPath against Any (0) gives 3.
  // Equal kinds compare the texts without regard to case, except that two identifiers of kind Any
  // are equal whatever they say.
  const TCase Cases[] = {
      {eLibIdentifierKind_FullPath, "C:\\A.IntLib", eLibIdentifierKind_FullPath, "c:\\a.intlib", 0},
      {eLibIdentifierKind_NameNoType, "A", eLibIdentifierKind_FullPath, "A", -2},
      {eLibIdentifierKind_FullPath, "A", eLibIdentifierKind_Any, "A", 3},
      {eLibIdentifierKind_Any, "A", eLibIdentifierKind_Any, "B", 0},
      {eLibIdentifierKind_NameWithType, "A.IntLib", eLibIdentifierKind_NameWithType, "B.IntLib", -1},
  };
  for (const TCase& C : Cases) {
    Integer R = CompareLibraryIdentifiers(C.K1, C.I1, C.K2, C.I2);
    if (C.Sign == -1) EXPECT_LT(R, 0) << C.I1;
    else EXPECT_EQ(R, C.Sign) << C.I1 << " " << C.I2;
  }
}

TEST_F(IntegratedLibrary, CalculateAndConvertIdentifiers) {
  struct TCase {
    TLibIdentifierKind Kind;
    const char* Path;
    const char* Table;
    const char* Expected;
  };
  // In the first row the folder goes, leaving "Parts.DbLib", then the extension, leaving "Parts",
  // and the table follows after a slash. An empty table adds no slash, an integrated library drops
  // the table, and the kind Any gives an empty text.
  const TCase Cases[] = {
      {eLibIdentifierKind_NameNoType, "C:\\Libs\\Parts.DbLib", "Resistors", "Parts/Resistors"},
      {eLibIdentifierKind_NameNoType, "C:\\Libs\\Parts.DbLib", "", "Parts"},
      {eLibIdentifierKind_NameWithType, "/libs/Parts.DbLib", "Resistors", "Parts.DbLib/Resistors"},
      {eLibIdentifierKind_FullPath, "/libs/Parts.DbLib", "Caps", "/libs/Parts.DbLib/Caps"},
      {eLibIdentifierKind_NameWithType, "/libs/Parts.IntLib", "Resistors", "Parts.IntLib"},
      {eLibIdentifierKind_Any, "/libs/Parts.DbLib", "Resistors", ""},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CalculateLibraryIdentifier(C.Kind, C.Path, C.Table), C.Expected) << C.Path;

  struct TConvert {
    TLibIdentifierKind Kind;
    const char* Identifier;
    const char* Expected;
  };
  // The input already holds its table. "/home/u/libs/Parts.DbLib/Resistors" splits behind ".DbLib"
  // into a path and "Resistors"; a split at the first slash would tear the path apart. A full path
  // stays as it is, even with a slash within the table, as in "R/1".
  const TConvert Converts[] = {
      {eLibIdentifierKind_NameNoType, "Parts.DbLib/Resistors", "Parts/Resistors"},
      {eLibIdentifierKind_NameWithType, "C:\\Libs\\Parts.DbLib/Resistors", "Parts.DbLib/Resistors"},
      // This system's paths hold "/" themselves: the table follows the database library.
      {eLibIdentifierKind_NameNoType, "/home/u/libs/Parts.DbLib/Resistors", "Parts/Resistors"},
      {eLibIdentifierKind_NameWithType, "/home/u/libs/Parts.IntLib", "Parts.IntLib"},
      {eLibIdentifierKind_FullPath, "/home/u/Parts.DbLib/R/1", "/home/u/Parts.DbLib/R/1"},
  };
  for (const TConvert& C : Converts)
    EXPECT_EQ(ConvertLibraryIdentifier(C.Kind, C.Identifier), C.Expected) << C.Identifier;
}

TEST_F(IntegratedLibrary, KindsFromTextsAndIdentifiers) {
  EXPECT_EQ(GetLibIdentifierKindFromString("library full path", eLibIdentifierKind_Any), eLibIdentifierKind_FullPath);
  EXPECT_EQ(GetLibIdentifierKindFromString("ANY", eLibIdentifierKind_FullPath), eLibIdentifierKind_Any);
  // "Full Path" is just part of a display text, so it matches none and the default passed in comes
  // back.
  EXPECT_EQ(GetLibIdentifierKindFromString("Full Path", eLibIdentifierKind_NameNoType), eLibIdentifierKind_NameNoType);

  // A drive, a share or a leading slash makes a full path; otherwise the extension decides.
  // "Parts.DbLib/Resistors" has one in front of its table and counts as a name with type, while
  // "Parts/Resistors" has none.
  const std::pair<const char*, TLibIdentifierKind> Cases[] = {
      {"", eLibIdentifierKind_Any},
      {"C:\\Libs\\Parts.IntLib", eLibIdentifierKind_FullPath},
      {"\\\\server\\libs\\Parts.IntLib", eLibIdentifierKind_FullPath},
      {"/home/u/Parts.DbLib/Resistors", eLibIdentifierKind_FullPath},
      {"Parts.DbLib/Resistors", eLibIdentifierKind_NameWithType},
      {"Parts/Resistors", eLibIdentifierKind_NameNoType},
      {"Parts.IntLib", eLibIdentifierKind_NameWithType},
  };
  for (auto [Identifier, Kind] : Cases) EXPECT_EQ(GetLibIdentifierKindFromIdentifier(Identifier), Kind) << Identifier;
}

TEST_F(IntegratedLibrary, ReportInfoHoldsTheLibraryOpen) {
  RT_ClientServerInterface::TFakeIServerDocument Opened, AlreadyOpen;
  Host.Results.OpenDocument = &Opened;
  {
    // The enclosing braces end this object's life, which is when the document it opened gets
    // closed.
    ComPtr<ILibraryReportInfo> Info(new TLibraryReportInfo("/libs/Parts.IntLib"));
    auto* Report = dynamic_cast<TLibraryReportInfo*>(Info.Get());
    ASSERT_TRUE(Report);
    EXPECT_FALSE(Report->WasOpen());
    EXPECT_EQ(Report->Document(), &Opened);
    EXPECT_EQ(Host.FakeJournal().Last(), "OpenDocument('INTLIBRARY', '/libs/Parts.IntLib')");
    WideString Title;
    EXPECT_TRUE(FAILED(Info->GetTitle(&Title))) << "an operation for descendants";
  }
  EXPECT_EQ(Host.FakeJournal().Count("CloseDocument"), 1) << "opened here, closed here";

  // Now the document is found by its path, so the second object neither opens nor closes anything
  // and both counts stay at 1.
  Host.Results.GetDocumentByPath = &AlreadyOpen;
  { ComPtr<ILibraryReportInfo> Info(new TLibraryReportInfo("/libs/Parts.IntLib")); }
  EXPECT_EQ(Host.FakeJournal().Count("CloseDocument"), 1) << "a document open before stays open";
  EXPECT_EQ(Host.FakeJournal().Count("OpenDocument"), 1);
  // These answers point to local documents, while Host lives on until the fixture is destroyed.
  Host.Results.GetDocumentByPath = nullptr;
  Host.Results.OpenDocument = nullptr;
}

// The service library's entries fill an interface slot; the loaders never load it themselves.
RT_IntegratedLibrary::TFakeIDeviceSheetManager SheetManager;
// The reference added here belongs to the caller, which has to release it.
void GetDeviceSheetManager(IDeviceSheetManager** Result) {
  SheetManager.AddRef();
  *Result = &SheetManager;
}

// Goes through the states in turn: unregistered, registered, loaded and freed again. Just the
// loaded state gives a manager.
TEST(IntegratedLibraryManagers, AnswerTheLoadedLibrarysManagersOrNil) {
  EXPECT_FALSE(DeviceSheetManager()) << "the library is not loaded";
  // The module exports this one entry, so the other three getters find nothing even while it is
  // loaded.
  RegisterInProcessModule(cIntegratedLibraryServiceName,
                          {{"LibApi_GetDeviceSheetManager", reinterpret_cast<void*>(&GetDeviceSheetManager)}});
  EXPECT_FALSE(DeviceSheetManager()) << "registered, but the host has not loaded it";
  // Balanced by FreeLibrary below. If a getter had taken a load of its own, the module would still
  // answer after that call.
  HMODULE Loaded = LoadLibrary(cIntegratedLibraryServiceName);  // as the host does
  ASSERT_TRUE(Loaded);
  EXPECT_EQ(DeviceSheetManager().Get(), &SheetManager);
  EXPECT_FALSE(ModelTypeManager()) << "an entry the library lacks";
  EXPECT_FALSE(IntegratedLibraryManager());
  EXPECT_FALSE(VerdaneLibraryManager());
  FreeLibrary(Loaded);
  EXPECT_FALSE(DeviceSheetManager()) << "asked anew on every call";
  UnregisterInProcessModule(cIntegratedLibraryServiceName);
}

TEST(IntegratedLibraryObjects, ModelDatafileAndServerModel) {
  ComPtr<IModelDatafile> File(new TModelDatafile(u"/m/Models.ckt"));
  EXPECT_EQ(OleCheck(&IModelDatafile::FullPath, File), u"/m/Models.ckt");
  OleCheck(File->AddEntity(u"Résistance"));
  OleCheck(File->AddEntity(u"Diode"));
  EXPECT_EQ(OleCheck(&IModelDatafile::EntityCount, File), 2);
  EXPECT_EQ(OleCheck(&IModelDatafile::EntityName, File, 0), u"Résistance");
  WideString Out;
  // With two entities the valid indexes are 0 and 1; an index equal to the count fails, as a
  // negative one does.
  EXPECT_TRUE(FAILED(File->EntityName(2, &Out)));
  EXPECT_TRUE(FAILED(File->EntityName(-1, &Out)));

  // The two flags differ so that CheckSchPins and CheckModelPins, read back below, would show a
  // swap.
  ComPtr<IServerModel> Model(new TServerModel("OpAmp", true, false));
  char Port[] = "IN+";
  OleCheck(Model->AddPort(Port));
  Port[0] = 'X';  // the model keeps its own copy
  AnsiChar* Text = nullptr;
  OleCheck(Model->PortName(0, &Text));
  EXPECT_STREQ(Text, "IN+");
  OleCheck(Model->Name(&Text));
  EXPECT_STREQ(Text, "OpAmp");
  EXPECT_TRUE(FAILED(Model->PortName(1, &Text)));
  EXPECT_TRUE(OleCheck(&IServerModel::CheckSchPins, Model));
  EXPECT_FALSE(OleCheck(&IServerModel::CheckModelPins, Model));
}

}  // namespace
}  // namespace qw
