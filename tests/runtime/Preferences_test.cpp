/*
 * Checks how the runtime finds its settings keys, data folders, product folders and language
 * resources from the user's key, PrefFolder.ini and built-in defaults. The fixture points home,
 * settings and installation at a temporary tree, so a test only has to write the key or file it
 * needs and then ask. Answers are kept after the first question, so a test writes its sources
 * first, or calls Initialize_Rt_Util or FreeLanguageMappings to have them read again. The version
 * checks at the end take their version as an argument and need no fixture.
 */
#include "runtime/Preferences.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/Files.h"
#include "base/Registry.h"
#include "support/TestSupport.h"
#include "host-contract/ClientProcs.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Startup.h"

namespace qw {

namespace {

/// A fresh user home, settings store and installation folder for each test, and the runtime's
/// caches started anew.
class PreferencesTest : public ::testing::Test {
protected:
  // Home has already redirected the user's folders by now, because members are constructed before
  // SetUp runs. The installation folder is set before Initialize_Rt_Util, so the runtime starts
  // with the temporary one in place.
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Temp.Path("install/System")));
    ASSERT_TRUE(ForceDirectories(Temp.Path("home/config")));
    SetInstallationFolder(Temp.Path("install"));
    Initialize_Rt_Util();
  }
  // The installation folder is shared by the whole process, so it is emptied again for whatever
  // test runs next.
  void TearDown() override {
    Finalize_Rt_Util();
    SetInstallationFolder("");
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call. The folder must exist already, which SetUp sees to.
  void WritePrefFolder(const std::string& Text) { std::ofstream(Temp.Path("install/System/PrefFolder.ini")) << Text; }
  // Passing true creates the key when it is missing. A failed ASSERT here leaves only this helper,
  // not the test that called it.
  void WriteUserLocation(const char* Name, const char* Value) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Verdane2004\\Preference Location", true));
    Reg.WriteString(Name, Value);
  }

  // Declared before Home, whose initializer asks it for a path; it is also destroyed after Home.
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

TEST_F(PreferencesTest, LocationsComeFromTheUserThenTheFileThenTheDefault) {
  EXPECT_EQ(GetApplicationLocation(), "\\Verdane2004") << "neither key nor file";
  // The question above has fixed the default as the answer, so the caches are started anew for the
  // sources written next to count.
  Initialize_Rt_Util();

  WriteUserLocation("Application", "Verdane2009");
  WritePrefFolder("[Preference Location]\nApplication=FromFile\nUpdates=Updates2009\nInstalledUpdates=Installed9\n");
  // Both sources name an Application here. The stored text has no leading backslash; the answer
  // gains one.
  EXPECT_EQ(GetApplicationLocation(), "\\Verdane2009") << "the user's value wins";
  EXPECT_EQ(GetUpdatesLocation(), "\\Updates2009") << "the file answers what the user's key lacks";
  EXPECT_EQ(GetInstalledUpdatesKey(), "\\Software\\Installed9");

  // The stored value changes, but the folder and key names below must still be built from
  // Verdane2009.
  WriteUserLocation("Application", "Changed");
  EXPECT_EQ(GetApplicationLocation(), "\\Verdane2009") << "looked up once per run";
  EXPECT_EQ(SpecialKey_SoftwareVerdaneApp(), "Software\\Verdane2009");
  EXPECT_EQ(SpecialKey_SoftwareVerdaneAppKelvo(), "Software\\Verdane2009\\Orrery");
  EXPECT_EQ(SpecialFolder_VerdaneApplicationData(), Temp.Path("home/config/Verdane2009"));
  EXPECT_TRUE(DirectoryExists(Temp.Path("home/config/Verdane2009"))) << "made when missing";
  // SetUp makes home/config but not home/common, so this folder can only appear if its parent is
  // made as well.
  EXPECT_EQ(SpecialFolder_WebUpdateDownloadLocation(), Temp.Path("home/common/Updates2009"));
  EXPECT_TRUE(DirectoryExists(Temp.Path("home/common/Updates2009"))) << "made with its parents";
}

TEST_F(PreferencesTest, PreviousLocationsEndAtTheFirstIncompletePair) {
  // Pairs are numbered from 1. Name2 has no Application2, so reading ends there and the complete
  // third pair is not counted, which leaves a count of 1.
  WritePrefFolder(
      "[Previous Locations]\nName1=Release 6\nApplication1=Verdane6\nName2=Release 5\n"
      "Name3=Release 4\nApplication3=Verdane4\n");
  EXPECT_EQ(GetPreviousLocationCount(), 1);
  EXPECT_EQ(GetPrevSettings_Count(), 1);
  EXPECT_EQ(GetPrevSettings_Name(0), "Release 6");
  EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareVerdaneApp(0), "Software\\Verdane6");
  EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareVerdaneAppKelvo(0), "Software\\Verdane6\\Orrery");
  EXPECT_EQ(GetPrevSettings_SpecialFolder_VerdaneApplicationData(0), Temp.Path("home/config/Verdane6"));
  EXPECT_FALSE(DirectoryExists(Temp.Path("home/config/Verdane6"))) << "an earlier folder is never made";
  // With one entry only index 0 is valid; -1 and 1 are its nearest neighbours on either side. They
  // must give null or empty text, not an exception.
  for (Integer Outside : {-1, 1}) {
    EXPECT_EQ(GetPreviousLocation(Outside), nullptr);
    EXPECT_EQ(GetPrevSettings_Name(Outside), "");
    EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareVerdaneApp(Outside), "");
    EXPECT_EQ(GetPrevSettings_SpecialKey_SoftwareVerdaneAppKelvo(Outside), "");
    EXPECT_EQ(GetPrevSettings_SpecialFolder_VerdaneApplicationData(Outside), "");
  }
}

TEST_F(PreferencesTest, ProductFoldersHangBelowTheInstallation) {
  const AnsiString I = Temp.Path("install") + "/";
  const struct {
    AnsiString (*Routine)();
    const char* Below;
  } Cases[] = {
      {SpecialFolder_VerdaneOrrery, ""},
      {SpecialFolder_VerdaneSystem, "System/"},
      {SpecialFolder_VerdaneSystemTasksPages, "System/NavPages/Tasks/"},
      {SpecialFolder_VerdaneLibraryIntegrated, "Library/"},
      {SpecialFolder_VerdaneLibraryVerificVHDL93, "Library/VHDL/VHDL93/"},
      {SpecialFolder_VerdaneLibraryVHDL87, "Library/VHDL/IEEE87/"},
      {SpecialFolder_VerdaneLibraryLMF, "Library/EDIF/"},
      {SpecialFolder_VerdaneDeviceConstraintFiles, "Library/FPGA/Device Constraint Files/"},
      {SpecialFolder_VerdaneLocalResources, "System/"},
      {SpecialFolder_VerdaneLocalHelp, "System/Help/"},
  };
  // The expected path is the installation folder with its slash plus the row's remainder, so every
  // routine in the table must also end its answer with a slash.
  for (const auto& C : Cases) EXPECT_EQ(C.Routine(), I + C.Below);
  // The temporary folder differs between machines, so only its final separator can be checked.
  EXPECT_EQ(SpecialFolder_Temporary().back(), '/');
  EXPECT_EQ(SpecialFolder_MyDesigns(), Temp.Path("home/Documents/My Designs"));
  EXPECT_EQ(SpecialFolder_WindowsFolder(), "") << "no counterpart here";
}

TEST_F(PreferencesTest, LanguageMappingsAreReadOnceAndSkipBadLines) {
  const Integer System = GetSystemLocaleID();
  // The low ten bits of a locale number hold the language and the higher bits the country: 0x0C07
  // & 0x3FF is 7.
  EXPECT_EQ(GetLocaleID(), System & 0x3FF);
  EXPECT_EQ(GetMappedLocaleID(), System) << "no mapping file";
  ForceDirectories(Temp.Path("install/System/Resources"));
  // The first line has no number as its key and must be skipped without losing the valid line
  // after it.
  std::ofstream(Temp.Path("install/System/Resources/LanguageMappings.dat")) << "x=5\n" << System << "=2052\n";
  EXPECT_EQ(GetMappedLocaleID(), System) << "a missing file is not looked for again";
  // Drops the remembered result, so the next question reads the file that now exists.
  FreeLanguageMappings();
  EXPECT_EQ(GetMappedLocaleID(), 2052);
}

// Plays the host's lookup by name: it answers one procedure and gives null for the rest. Yes holds
// a plain function pointer, which a lambda without captures converts to, and the function's own
// address is returned.
void* HostFollowingTheSystemLanguage(const char* Name) {
  static Boolean (*Yes)() = []() -> Boolean { return true; };
  return std::string_view(Name) == "ClientAPI_GetUseSystemLocaleLanguage" ? reinterpret_cast<void*>(Yes) : nullptr;
}

TEST_F(PreferencesTest, LocalResourcesFollowTheSystemLanguageWhenTheHostSaysSo) {
  // Austrian German is locale 0x0C07, or 3079 in decimal, the number on the left of the mapping
  // line written below.
  test::TEnvScope Locale("LC_ALL", "de_AT.UTF-8");
  ClientProcs::BindClientApiProcedures(&HostFollowingTheSystemLanguage);
  const AnsiString Resources = Temp.Path("install/System/Resources/");
  // No mapping file exists yet, so the language number alone names the folder. The answer is given
  // although folder 7 was never made.
  EXPECT_EQ(SpecialFolder_VerdaneLocalResources(), Resources + "7/") << "the language of 0x0C07 without its country";
  ForceDirectories(Resources + "1031");
  std::ofstream(Resources + "LanguageMappings.dat") << "3079=1031\n";
  // The question above has already looked for the mapping file, so the new one is seen only after
  // this.
  FreeLanguageMappings();
  EXPECT_EQ(SpecialFolder_VerdaneLocalResources(), Resources + "1031/") << "the mapped folder exists";
  EXPECT_EQ(SpecialFolder_VerdaneLocalHelp(), Resources + "1031/Help/");
  // Without the host's answer the folder is System again, even though the mapping is still there.
  // It also takes the process-wide binding away for later tests.
  ClientProcs::BindClientApiProcedures(nullptr);
  EXPECT_EQ(SpecialFolder_VerdaneLocalResources(), Temp.Path("install/System/"));
}

TEST(SystemChecks, GenerationsByVersion) {
  const struct {
    TSystemVersion V;
    bool Win2000, XP, Vista;
  } Cases[] = {{{5, 0}, true, false, false},
               {{5, 1}, false, true, false},
               {{6, 0}, false, true, true},
               {{6, 1}, false, true, true},
               {{4, 9}, false, false, false}};
  // The XP check also holds for the later versions: 6.0 and 6.1 count as both XP and Vista. The
  // Windows 2000 check holds for 5.0 but not for 5.1, and 4.9 belongs to none.
  for (const auto& C : Cases) {
    EXPECT_EQ(UnderWin2000(C.V), C.Win2000) << C.V.Major << "." << C.V.Minor;
    EXPECT_EQ(UnderXP(C.V), C.XP) << C.V.Major << "." << C.V.Minor;
    EXPECT_EQ(UnderVista(C.V), C.Vista) << C.V.Major << "." << C.V.Minor;
  }
}

}  // namespace

}  // namespace qw
