/*
 * Checks Windows-style calls for environment variables and special folders on a system that
 * follows Unix conventions. The tests set variables through TEnvScope, where null means unset, and
 * point the folders into a TTempFolder instead of the user's home. QUILLWORK_HOME, when set, moves
 * all the folders looked up here under one root; without it the XDG variables and HOME decide.
 */
#include "base/Environment.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestSupport.h"
#include "base/Files.h"
#include "base/SpecialFolders.h"

namespace qw {
namespace {

using test::TEnvScope;
using test::TTempFolder;

TEST(Environment, VariablesExpandWhereTheyAreSet) {
  TEnvScope A("QW_ENV_A", "alpha");
  // Set but empty, so it expands to nothing, whereas the unset name below stays in the text with
  // its percent signs.
  TEnvScope B("QW_ENV_B", "");
  TEnvScope Missing("QW_ENV_MISSING", nullptr);
  // In "50% of %QW_ENV_A%" the first two percent signs enclose " of ", which is no variable. The
  // second sign must stay available to open the real name.
  struct {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"%QW_ENV_A%\\bin", "alpha\\bin"},
      {"x%QW_ENV_A%y%QW_ENV_A%z", "xalphayalphaz"},
      {"%QW_ENV_B%", ""},
      {"%QW_ENV_MISSING%", "%QW_ENV_MISSING%"},
      {"50% of %QW_ENV_A%", "50% of alpha"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"no variables", "no variables"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExpandEnvironmentStrings(C.In), C.Out) << C.In;
  EXPECT_EQ(GetEnvironmentVariable("QW_ENV_A"), "alpha");
  EXPECT_EQ(GetEnvironmentVariable("QW_ENV_MISSING"), "");
  EXPECT_TRUE(SetEnvironmentVariable("QW_ENV_MISSING", "set"));
  EXPECT_EQ(GetEnvironmentVariable("QW_ENV_MISSING"), "set");
  // The equals sign separates name and value in the environment, so a name cannot contain one.
  EXPECT_FALSE(SetEnvironmentVariable("BAD=NAME", "x"));
}

TEST(Environment, LocaleComesFromTheLocaleVariables) {
  // LC_ALL wins over LANG, and the encoding and modifier are dropped: fr_CA.UTF-8@euro gives fr
  // and CA. C, POSIX and no setting fall back to en and US.
  struct {
    const char* LcAll;
    const char* Lang;
    const char* Language;
    const char* Country;
  } Cases[] = {
      {nullptr, "de_DE.UTF-8", "de", "DE"},
      {nullptr, "pt_BR", "pt", "BR"},
      {"fr_CA.UTF-8@euro", "de_DE.UTF-8", "fr", "CA"},
      {nullptr, "C.UTF-8", "en", "US"},
      {nullptr, "POSIX", "en", "US"},
      {nullptr, nullptr, "en", "US"},
  };
  // Unset because it ranks between LC_ALL and LANG, and a value from the machine could override
  // the cases.
  TEnvScope Messages("LC_MESSAGES", nullptr);
  for (const auto& C : Cases) {
    TEnvScope All("LC_ALL", C.LcAll);
    TEnvScope Lang("LANG", C.Lang);
    EXPECT_EQ(GetLocaleISOLanguage(), C.Language) << (C.Lang ? C.Lang : "(none)");
    EXPECT_EQ(GetLocaleISOCountry(), C.Country) << (C.Lang ? C.Lang : "(none)");
  }
  EXPECT_FALSE(GetComputerName().empty());
  EXPECT_FALSE(GetUserName().empty());
  EXPECT_GE(GetNumberOfProcessors(), 1);
}

TEST(SpecialFolders, QuillworkHomeMovesEveryUserFolder) {
  TTempFolder T;
  // The added slash shows that a root ending in one does not produce a double slash in the
  // results.
  TEnvScope Home("QUILLWORK_HOME", (T.Path() + "/").c_str());
  struct {
    Integer Csidl;
    const char* Sub;
  } Cases[] = {
      {CSIDL_APPDATA, "/config"},        {CSIDL_LOCAL_APPDATA, "/data"},
      {CSIDL_COMMON_APPDATA, "/common"}, {CSIDL_PERSONAL, "/Documents"},
      {CSIDL_DESKTOP, "/Desktop"},       {CSIDL_DESKTOPDIRECTORY, "/Desktop"},
      {CSIDL_TEMPLATES, "/Templates"},   {CSIDL_PROFILE, ""},
  };
  for (const auto& C : Cases) {
    AnsiString Path;
    ASSERT_TRUE(SHGetSpecialFolderPath(Path, C.Csidl, false)) << C.Csidl;
    EXPECT_EQ(Path, T.Path() + C.Sub) << C.Csidl;
  }
  AnsiString Path;
  // The lookups above created nothing; the folder appears only with the create flag.
  EXPECT_FALSE(DirectoryExists(T.Path("config")));
  ASSERT_TRUE(SHGetSpecialFolderPath(Path, CSIDL_APPDATA | CSIDL_FLAG_CREATE, false));
  EXPECT_TRUE(DirectoryExists(T.Path("config")));
  EXPECT_FALSE(SHGetSpecialFolderPath(Path, 38 /* program files */, false));
  // An unsupported folder clears the path, so the one from the previous call does not remain.
  EXPECT_EQ(Path, "");
  EXPECT_EQ(GetTempPath(), T.Path("tmp/"));
  // Asking for the temporary path is enough for the folder to exist.
  EXPECT_TRUE(DirectoryExists(T.Path("tmp")));
  EXPECT_EQ(SettingsFolder(), T.Path("settings/"));
  EXPECT_EQ(MachineSettingsFolder(), T.Path("machine/"));
  SetMachineSettingsFolder("/fixtures/machine");
  EXPECT_EQ(MachineSettingsFolder(), "/fixtures/machine/");
  SetMachineSettingsFolder("");
  EXPECT_EQ(SystemFolder(), ProgramFolder() + "System/");
  // Holds only while the test program itself is named tests_base.
  EXPECT_EQ(ProgramFolder() + "tests_base", ProgramFileName());
}

TEST(SpecialFolders, WithoutQuillworkHomeTheXdgFoldersAnswer) {
  TTempFolder T;
  TEnvScope NoHome("QUILLWORK_HOME", nullptr);
  TEnvScope Home("HOME", T.Path().c_str());
  TEnvScope Config("XDG_CONFIG_HOME", T.Path("cfg").c_str());
  TEnvScope Data("XDG_DATA_HOME", nullptr);
  TEnvScope Docs("XDG_DOCUMENTS_DIR", nullptr);
  TEnvScope Desk("XDG_DESKTOP_DIR", nullptr);
  TEnvScope Tmp("TMPDIR", T.Path("t").c_str());
  // The folder has to exist before the stream can create a file in it.
  ForceDirectories(T.Path("cfg"));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // first lookup.
  std::ofstream(T.Path("cfg/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  AnsiString Path;
  ASSERT_TRUE(SHGetSpecialFolderPath(Path, CSIDL_APPDATA, false));
  EXPECT_EQ(Path, T.Path("cfg"));
  ASSERT_TRUE(SHGetSpecialFolderPath(Path, CSIDL_LOCAL_APPDATA, false));
  // XDG_DATA_HOME is unset, so the standard place under HOME answers.
  EXPECT_EQ(Path, T.Path(".local/share"));
  ASSERT_TRUE(SHGetSpecialFolderPath(Path, CSIDL_PERSONAL, false));
  // Taken from the file, with $HOME replaced by its value.
  EXPECT_EQ(Path, T.Path("Dokumente"));
  ASSERT_TRUE(SHGetSpecialFolderPath(Path, CSIDL_DESKTOP, false));
  // Neither the environment nor the file names a desktop, so the default under HOME is used.
  EXPECT_EQ(Path, T.Path("Desktop"));
  EXPECT_EQ(GetTempPath(), T.Path("t/"));
  EXPECT_EQ(SettingsFolder(), T.Path("cfg/quillwork/"));
}

}  // namespace
}  // namespace qw
