/*
 * Checks the language manager, which builds its languages from scheme and template files in a user
 * and a system folder and takes file associations from an ini. The fixture runs it on temporary
 * folders: a test writes files, calls Load or changes the lists, then compares names, resolved
 * paths and the files on disk. Two rules run through the tests: names and extensions are compared
 * without regard to letter case, and the user folder comes before the system folder. The last test
 * looks at the shared manager instead.
 */
#include "editor/Syntax.h"

#include <gtest/gtest.h>

#include "LanguageFolders.h"
#include "base/TypInfo.h"
#include "base/Variant.h"

namespace qw {
namespace {

using LanguageManager = test::LanguageFolderTest<::testing::Test>;

TEST_F(LanguageManager, LanguagesComeFromTheFilesAndAssociationsFromTheIni) {
  Write("system/Pascal.syn");
  Write("system/Script.syn");
  Write("user/Script.syn");
  Write("system/Notes.tpl");
  Write("system/Pascal.tpl");
  Write("system/Languages.ini", "[FileAssociations]\npas=Script\ntxt=Missing\nnts=Notes\n");
  M.Load();
  EXPECT_EQ(Languages(),
            (std::vector<std::string>{"Script user/Script.syn ", "Pascal system/Pascal.syn system/Pascal.tpl",
                                      "Notes  system/Notes.tpl"}))
      << "user folder first; a template-only language comes last and has no scheme file";
  EXPECT_EQ(M.AssociationCount(), 2) << "txt names no language";
  M.AddAssociation("PAS", "Pascal");
  // Both calls reach the entry "pas" from the ini. The second points it back to Script, which the
  // lookups below rely on.
  M.AddAssociation("PAS", "Script");
  EXPECT_EQ(M.AssociationCount(), 2) << "pas and PAS are one";
  const struct {
    const char* Extension;
    const char* Language;
  } Cases[] = {{"pas", "Script"}, {"PAS", "Script"}, {" Pas ", "Script"}, {"   ", ""}, {"nts", "Notes"}, {"c", ""}};
  for (const auto& C : Cases) EXPECT_EQ(M.GetLanguageOfExtension(C.Extension, ""), C.Language) << C.Extension;
  EXPECT_EQ(M.Associations(0)->Extension, "pas") << "the spelling first made";
  EXPECT_FALSE(M.Languages(3));
  EXPECT_EQ(M.GetSyntaxFileName("  "), "");
  EXPECT_EQ(M.GetSyntaxFileName("nope"), "");
}

TEST_F(LanguageManager, AUserCopySpeltInAnotherCaseStaysTheLanguagesFile) {
  Write("user/script.syn");
  Write("system/Script.syn");
  Write("system/Script.tpl");
  Write("system/Languages.ini", "");
  M.Load();
  // One entry comes out of the three files: it takes its name and scheme from the user file and
  // still finds the template spelt with a capital S.
  EXPECT_EQ(Languages(), (std::vector<std::string>{"script user/script.syn system/Script.tpl"}));
}

TEST_F(LanguageManager, LoadRebuildsOnlyWhenTheIniChanged) {
  Write("system/Pascal.syn");
  Write("user/Languages.ini", "[FileAssociations]\npas=Pascal\n");
  M.Load();
  // A language added by hand is in no file, so whether it is still there tells if Load rebuilt the
  // lists.
  M.AddLanguage("Unsaved");
  M.Load();
  EXPECT_TRUE(M.IsLanguage("unsaved")) << "an unchanged ini keeps the lists";
  // Within the same second: the full modification time tells the change.
  auto Now = std::filesystem::last_write_time(Temp.Path("user/Languages.ini"));
  Write("user/Languages.ini", "[FileAssociations]\npp=Pascal\n");
  // The time is set by hand, 10 ms after the loaded one, so the outcome does not depend on how
  // fast the test runs.
  std::filesystem::last_write_time(Temp.Path("user/Languages.ini"), Now + std::chrono::milliseconds(10));
  M.Load();
  EXPECT_FALSE(M.IsLanguage("Unsaved"));
  EXPECT_EQ(M.GetLanguageOfExtension("pp", ""), "Pascal");
  std::filesystem::last_write_time(Temp.Path("user/Languages.ini"), Now - std::chrono::seconds(60));
  M.AddLanguage("Again");
  M.Load();
  EXPECT_TRUE(M.IsLanguage("Again")) << "an older ini is not read";
}

TEST_F(LanguageManager, SaveWritesTheThreeSectionsWithLongNamesWhole) {
  std::string Long(200, 'L');  // its path and the extension below are longer than 255
  Write("user/" + Long + ".syn");
  Write("system/Notes.tpl");
  M.SetSyntaxFile(Long, Long + ".syn");
  M.AddLanguage("Notes");
  M.SetTemplateFile("notes", "Notes.tpl");
  M.AddAssociation(std::string(280, 'e'), Long);
  M.Save();
  // A second manager with the same names and folders reads the result, so what it knows comes from
  // the disk alone.
  TLanguageManager Reader;
  Reader.IniFileName = "Languages.ini";
  Reader.SyntaxFileExtension = "syn";
  Reader.TemplateFileExtension = "tpl";
  Reader.SetFolders(Temp.Path("user"), Temp.Path("system"));
  Reader.Load();
  EXPECT_EQ(Reader.GetLanguageOfExtension(std::string(280, 'e'), ""), Long) << "keys and values are never cut";
  std::string Ini = Read("user/Languages.ini");
  EXPECT_NE(Ini.find("[SyntaxSchemes]\n" + Long + "=" + Temp.Path("user/" + Long + ".syn") + "\nNotes=\n"),
            std::string::npos)
      << "a language without a scheme names no file";
  EXPECT_NE(Ini.find("[CodeTemplates]\n" + Long + "=\nNotes=" + Temp.Path("system/Notes.tpl")), std::string::npos);
}

TEST_F(LanguageManager, ChangesToLanguagesAndTheirFiles) {
  Write("system/Shipped.syn");
  Write("system/Shipped.tpl");
  Write("user/Shipped.syn");
  Write("system/Other.syn");
  Write("system/Languages.ini", "[FileAssociations]\nshp=Shipped\noth=Other\n");
  M.Load();

  M.RenameLanguage("Shipped", "OTHER");
  EXPECT_TRUE(M.IsLanguage("Shipped")) << "a rename onto an existing name (any case) does nothing";
  // Both files end up in the user folder, the scheme from there and the template out of the system
  // folder. The association follows the new name.
  M.RenameLanguage("shipped", "Moved");
  EXPECT_EQ(Languages(), (std::vector<std::string>{"Moved user/Moved.syn user/Moved.tpl", "Other system/Other.syn "}));
  EXPECT_FALSE(Exists("user/Shipped.syn"));
  EXPECT_FALSE(Exists("system/Shipped.tpl")) << "a shipped file leaves the system folder";
  EXPECT_TRUE(Exists("system/Shipped.syn")) << "only the resolved copy moves";
  EXPECT_EQ(Extensions("Moved"), (std::vector<std::string>{"shp"}));

  // The entry keeps its place in the list, hence "shp" before "oth". An association with an
  // unknown language is not made.
  M.AddAssociation("shp", "Other");
  M.AddAssociation("new", "Nowhere");
  EXPECT_EQ(Extensions("Other"), (std::vector<std::string>{"shp", "oth"})) << "an extension moves to its new language";
  // SetTemplateFile ignores an unknown language, whereas SetSyntaxFile adds it and keeps the file
  // name without its folder.
  M.SetTemplateFile("Nobody", "x.tpl");
  EXPECT_FALSE(M.IsLanguage("Nobody"));
  M.SetSyntaxFile("Fresh", "/anywhere/Fresh.syn");
  EXPECT_EQ(M.Languages(2)->SyntaxFileName, "Fresh.syn");

  // Removing a language deletes its file even from the system folder and drops its associations;
  // "Moved" and "Fresh" remain.
  M.RemoveLanguage("OTHER");
  EXPECT_FALSE(Exists("system/Other.syn"));
  EXPECT_TRUE(Extensions("Other").empty());
  EXPECT_EQ(M.LanguageCount(), 2);
}

TEST_F(LanguageManager, AFailedMoveIsReportedAndKeepsTheFile) {
  Write("system/A.syn", "old");
  Write("user/B.syn", "in the way");  // a file of no language that the move cannot replace
  M.SetSyntaxFile("A", "A.syn");
  // The new name is not taken back when the move fails, so the entry ends as "B" with the file
  // "A.syn".
  EXPECT_THROW(M.RenameLanguage("A", "B"), Exception);
  EXPECT_EQ(M.Languages(0)->Name, "B");
  EXPECT_EQ(M.Languages(0)->SyntaxFileName, "A.syn") << "the language still names the file it has";
  EXPECT_EQ(Read("user/B.syn"), "in the way");
  EXPECT_EQ(Read("system/A.syn"), "old");
}

TEST(LanguageManagerSingle, TheManagerHasTheDesignsNames) {
  TLanguageManager* M = GetLanguageManager();
  EXPECT_EQ(M, GetLanguageManager());
  EXPECT_EQ(M->IniFileName, "Languages.ini");
  EXPECT_EQ(M->SyntaxFileExtension, "syn");
  EXPECT_EQ(M->TemplateFileExtension, "tpl");
  // The folder is given as a longer path, while the property below holds just the relative part.
  EXPECT_TRUE(M->GetSystemFolder().ends_with("/System/Languages/"));
  EXPECT_EQ(GetPropValue(M, "SyntaxDirectory").AsString(), "System/Languages/");
}

}  // namespace
}  // namespace qw
