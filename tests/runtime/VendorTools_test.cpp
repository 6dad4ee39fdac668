/*
 * Checks how vendor tools are located, using fake installations built from one-character files in
 * a temporary folder. Environment variables, a machine settings file or vendor ini files point the
 * search at these folders, and the finders must return the full path of the file that was made, or
 * an empty string. Several tests add or delete files between calls to show which place wins, so
 * the order of their steps matters.
 */
#include "runtime/VendorTools.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "runtime/Preferences.h"
#include "runtime/SpecialFolders.h"
#include "ui/Dialogs.h"

namespace qw {

namespace {

/// Fake vendor installations in a temporary folder.
class VendorToolsTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetMachineSettingsFolder(Temp.Path("machine"));
    SetInstallationFolder(Temp.Path("install"));
    ForceDirectories(Temp.Path("machine"));
  }
  void TearDown() override {
    // Both folders are set through free functions and would outlast the fixture, still naming a
    // temporary folder that goes away with it.
    SetMachineSettingsFolder("");
    SetInstallationFolder("");
  }
  // Creates the parent folders first, since a file stream doesn't, and returns the full path for
  // comparison with a finder's result.
  std::string Make(const std::string& Rel, const std::string& Text = "x") {
    ForceDirectories(ExtractFileDir(Temp.Path(Rel)));
    std::ofstream(Temp.Path(Rel)) << Text;
    return Temp.Path(Rel);
  }
  // Replaces the whole settings file on each call. The machine folder has to exist by then, which
  // SetUp sees to.
  void Machine(const std::string& Text) { std::ofstream(Temp.Path("machine/HKEY_LOCAL_MACHINE.settings")) << Text; }
  /// A path as a Windows-era setting writes it.
  std::string Backslashed(const std::string& Path) {
    std::string S = Path;
    for (char& C : S)
      if (C == '/') C = '\\';
    return S;
  }

  test::TTempFolder Temp;
};

TEST_F(VendorToolsTest, XilinxAndAlteraComeFromTheirVariables) {
  const std::string Xst64 = Make("xilinx/bin/nt64/xst.exe"), Xst32 = Make("xilinx/bin/nt/xst.exe");
  {
    test::TEnvScope Var("XILINX", (Temp.Path("xilinx") + "/").c_str());
    EXPECT_EQ(FindXilinxExecutable("xst.bat"), Xst64) << "the 64-bit tool on a 64-bit system, the extension matched";
    // With the 64-bit file gone the search falls back to the 32-bit folder.
    DeleteFile(Xst64);
    EXPECT_EQ(FindXilinxExecutable("xst"), Xst32) << "no doubled separator";
    EXPECT_EQ(FindXilinxExecutable("ngdbuild"), "");
  }
  {
    test::TEnvScope Var("XILINX", (Backslashed(Temp.Path("xilinx")) + "\\").c_str());
    EXPECT_EQ(FindXilinxExecutable("xst"), Xst32) << "a variable written with backslashes";
    // The caller names the core folder and the file; the "data" level between them is added by the
    // finder.
    const std::string Core = Make("xilinx/spi/data/core.v");
    EXPECT_EQ(FindXilinxSPICoreFile("spi", "core.v"), Core);
  }
  const std::string Quartus64 = Make("quartus/bin64/quartus_map.exe"), Quartus32 = Make("quartus/bin/quartus_map.exe");
  test::TEnvScope Var("QUARTUS_ROOTDIR", Temp.Path("quartus").c_str());
  EXPECT_EQ(FindAlteraExecutable("quartus_map"), Quartus64);
  DeleteFile(Quartus64);
  EXPECT_EQ(FindAlteraExecutable("quartus_map"), Quartus32);
  DeleteFile(Quartus32);
  EXPECT_EQ(FindAlteraExecutable("quartus_map"), "");
  // One tool, named in two letter cases (by the discovery and by the compiler stage).
  const std::string Cmd = Make("quartus/bin64/quartus_cmd.exe");
  // The result has to carry the spelling of the file on disk, not that of the request.
  for (const char* Name : {"Quartus_Cmd", "Quartus_cmd", "QUARTUS_CMD.EXE"})
    EXPECT_EQ(FindAlteraExecutable(Name), Cmd) << Name;
}

// Uses the form fixture because a missing core file brings up a dialog.
class VendorToolsBoxTest : public test::FormTest {};

TEST_F(VendorToolsBoxTest, AMissingSpiCoreFileIsReported) {
  test::TTempFolder Temp;
  test::TEnvScope Var("XILINX", Temp.Path().c_str());
  TDialogScript Script;
  // The answer is queued before the call, as the dialog opens inside it.
  Script.Answer(mrOk);
  EXPECT_EQ(FindXilinxSPICoreFile("spi", "core.v"), "");
  // An assertion, not an expectation: the next line would index an empty list.
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_EQ(Script.Requests()[0].Caption, "Error");
}

TEST_F(VendorToolsTest, ActelToolsFromLiberoAndDesignerSettings) {
  // Paths in the settings file as the vendor writes them: backslashes, escaped inside quotes.
  const auto Escaped = [&](const std::string& Rel) {
    std::string S;
    // A slash becomes two backslashes in the file, so "a/b" is written as "a\\b".
    for (char C : Temp.Path(Rel)) S += C == '/' ? std::string("\\\\") : std::string(1, C);
    return S;
  };
  // Version 8.0 has a key but no path. Under 9.1 the tools are spread over different keys and
  // folders, so each lookup below can succeed by one route.
  Machine(
      "[Software\\Actel\\Libero\\v8.0]\n"
      "[Software\\Actel\\Libero\\v9.1]\n\"Path\"=\"" +
      Escaped("libero") +
      "\"\n"
      "[Software\\Actel\\Libero\\v9.1\\Designer]\n\"Path\"=\"" +
      Escaped("designer") +
      "\"\n"
      "[Software\\Actel\\Libero\\v9.1\\AMPI]\n\"Path\"=\"" +
      Escaped("amp") +
      "\"\n"
      "[Software\\Actel\\Designer\\v9.1]\n\"Designer Path\"=\"" +
      Escaped("libero") + "\"\n");
  EXPECT_EQ(TActelInstallManager("x").Version(), "v9.1") << "the last version listed";

  const std::string Amp = Make("amp/ampi.exe"), Layout = Make("designer/layout.exe");
  const std::string BinTool = Make("libero/bin/bintool.exe");
  Make("synth/synth.exe");
  // The definition file sits in a "data" folder beside the Designer folder, which the layout tool
  // above has already created. Its first site doesn't exist, so the search must go on to the
  // second, whose variable name is in lower case.
  Make("designer/../data/install.def",
       "set IDE_SITE_DESIGNER_LOC='C:\\\\nowhere'\nset ide_site_synplify_loc='" + Escaped("synth") + "'\n");
  EXPECT_EQ(FindACTELExecutable("ampi"), Amp) << "the tool's own key";
  EXPECT_EQ(FindACTELExecutable("layout"), Layout) << "the Designer key";
  EXPECT_EQ(FindACTELExecutable("bintool"), BinTool) << "the bin folder of the version's path";
  EXPECT_EQ(FindACTELExecutable("synth"), Temp.Path("synth/synth.exe")) << "the sites of install.def";
  EXPECT_EQ(FindACTELExecutable("none"), "");
  // Made last, because this copy hides the Designer one that an earlier check expects.
  const std::string Copy = Make("install/System/layout.exe");
  EXPECT_EQ(FindACTELExecutable("layout.old"), Copy) << "a copy in the System folder comes first";

  EXPECT_EQ(FindACTELAdminPath(), "") << "no adm folder";
  ForceDirectories(Temp.Path("libero/Designer/adm"));
  EXPECT_EQ(FindACTELAdminPath(), Temp.Path("libero/Designer/adm/"));
  // Both adm folders exist now, and the one directly under the version's path wins.
  ForceDirectories(Temp.Path("libero/adm"));
  EXPECT_EQ(FindACTELAdminPath(), Temp.Path("libero/adm/"));
}

TEST_F(VendorToolsTest, LatticeToolsFromTheNewestSettingsFile) {
  EXPECT_DOUBLE_EQ(ExtractVersionFromLatticeIniFileName("lsc_7_2.ini"), 7.2);
  EXPECT_DOUBLE_EQ(ExtractVersionFromLatticeIniFileName("lsc_10_0.ini"), 10.0);
  EXPECT_TRUE(LatticeIniFileIsNewer("lsc_10_0.ini", "lsc_9_1.ini"));
  // Major and minor parts have to be compared separately: read as decimals, 7.12 would be less
  // than 7.2.
  EXPECT_TRUE(LatticeIniFileIsNewer("lsc_7_12.ini", "lsc_7_2.ini"));
  // The comparison is strict, so a file isn't newer than itself.
  EXPECT_FALSE(LatticeIniFileIsNewer("lsc_7_1.ini", "lsc_7_1.ini"));

  test::TEnvScope Var("LSC_INI_PATH", Temp.Path("lsc").c_str());
  // The folder doesn't exist yet, which gives an empty value and no error.
  EXPECT_EQ(ReadLatticeIniValue("FPGABinPath"), "");
  Make("lsc/lsc_7_1.ini", "[Paths]\nfpgabinpath=" + Temp.Path("old") + "\n");
  Make("lsc/lsc_7_2.ini", "[Paths]\nFPGABinPath=" + Temp.Path("new72") + "\n");
  EXPECT_EQ(ReadLatticeIniValue("FPGABinPath"), Temp.Path("new72"));
  std::string Windows = Temp.Path("new");
  for (char& C : Windows)
    if (C == '/') C = '\\';
  // The value is read back exactly as written, backslashes included; turning it into a usable path
  // is left to the executable search.
  Make("lsc/lsc_10_0.ini", "[Paths]\nFPGABinPath=" + Windows + "\\\nSynplifyPath=" + Temp.Path("synplify") + "\n");
  Make("lsc/lsc_9_1.ini", "[Paths]\nFPGABinPath=" + Temp.Path("old") + "\n");
  EXPECT_EQ(ReadLatticeIniValue("fpgabinpath"), Windows + "\\") << "version 10 is newer than 9.1";
  const std::string Map = Make("new/map.exe"), Synplify = Make("synplify/bin/synplify.exe");
  // A decoy: the same tool in the folder that the older ini files name.
  Make("old/map.exe");
  EXPECT_EQ(FindLatticeExecutable("map.bat"), Map);
  EXPECT_EQ(FindLatticeExecutable("synplify"), Synplify);
  EXPECT_EQ(FindLatticeExecutable("none"), "");
}

}  // namespace

}  // namespace qw
