/*
 * Tests several ways to reach INI-style settings: the profile functions, TIniFile, which writes at
 * once, TMemIniFile, which holds changes until UpdateFile, and the registry classes that treat
 * sections as keys. The tests work in a temporary folder and often compare the raw bytes of a file
 * after an edit, so blank lines, line ends and the order of entries are part of what is checked.
 * Others look at failures: text that would break the structure, links, special files, a size limit
 * and processes writing at the same time.
 */
#include "base/IniFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "support/MessageOf.h"
#include "support/TestSupport.h"
#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Process.h"
#include "base/ProfileStrings.h"
#include "base/Registry.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/TextFile.h"

namespace qw {
namespace {

using test::TEnvScope;
using test::TTempFolder;
using V = std::vector<AnsiString>;

AnsiString Read(const AnsiString& File) {
  AnsiString Text;
  ReadFileContent(File, Text);
  return Text;
}

// Copies the lines into a vector, so that one comparison checks count, order and letter case
// together.
V ListOf(TStrings& S) {
  V Out;
  for (Integer I = 0; I < S.Count(); ++I) Out.push_back(S[I]);
  return Out;
}

class IniTest : public testing::Test {
protected:
  TTempFolder T;
  // Must stay below T: members are built in the order of declaration, and this one needs the path
  // of the folder.
  TEnvScope Home{"QUILLWORK_HOME", T.Path().c_str()};
  // Gives the test its own copy of the sample profile, so that edits do not reach the file shared
  // by the tests.
  AnsiString Fixture() {
    const AnsiString File = T.Path("profile.ini");
    CopyFile(QW_TEST_DATA "/profile.ini", File, false);
    return File;
  }
};

TEST_F(IniTest, ProfileStringsReadTheWayTheSystemDoes) {
  const AnsiString F = Fixture();
  struct {
    const char* Section;
    const char* Key;
    const char* Expected;
  } Cases[] = {
      {"General", "Name", "Quillwork Tool"},  // blanks around key and value go
      {"GENERAL", "name", "Quillwork Tool"},  // names ignore case; the first key wins
      {"General", "Quoted", "  padded  "},    // matching quotes go, what they hold stays
      {"General", "Single", "x"},
      {"General", "Half", "\"open"},  // a lone quote stays
      {"General", "Empty", ""},
      {"General", "NoValue", ""},
      {"Paths", "Home", "/home/user;not a comment"},
      {"General", "Later", "<default>"},  // only the first [General] counts
      {"Missing", "Name", "<default>"},
  };
  // The default is passed with two trailing blanks and comes back without them. A key that is
  // present but empty yields an empty string, not the default.
  for (const auto& C : Cases)
    EXPECT_EQ(GetPrivateProfileString(C.Section, C.Key, "<default>  ", F), C.Expected) << C.Section << "/" << C.Key;
  // The second section, [general], differs from the first in case only and is not listed again.
  EXPECT_EQ(GetPrivateProfileSectionNames(F), (V{"General", "Paths"}));
  // Key names are not merged in this way: the repeated "name" is listed although reading it gives
  // the value of the first.
  EXPECT_EQ(GetPrivateProfileKeyNames("general", F),
            (V{"Name", "Quoted", "Single", "Half", "Empty", "NoValue", "name"}));
  EXPECT_EQ(GetPrivateProfileSection("Paths", F), V{"Home=/home/user;not a comment"});
  // Reading a number skips leading blanks, takes the sign and the digits, and stops at the first
  // other character, so this gives -42.
  WritePrivateProfileString("Numbers", "N", " -42xyz", F);
  EXPECT_EQ(GetPrivateProfileInt("Numbers", "N", 7, F), -42);
  EXPECT_EQ(GetPrivateProfileInt("Numbers", "Missing", 7, F), 7);
  // A missing file acts like a missing key.
  EXPECT_EQ(GetPrivateProfileString("Any", "Key", "d", T.Path("missing.ini")), "d");
}

TEST_F(IniTest, ProfileWritesChangeOnlyTheirLines) {
  const AnsiString F = Fixture();
  ASSERT_TRUE(WritePrivateProfileString("general", "NAME", "New Name", F));  // existing key
  ASSERT_TRUE(WritePrivateProfileString("Paths", "Temp", "/tmp", F));        // new key
  ASSERT_TRUE(WritePrivateProfileString("New Section", "A", "1", F));        // new section
  ASSERT_TRUE(WritePrivateProfileString("General", "Single", nullptr, F));   // delete a key
  // Removes the first matching section only. The later [general] stays and its key becomes
  // readable under that name.
  ASSERT_TRUE(WritePrivateProfileString("general", nullptr, nullptr, F));    // delete a section
  ASSERT_TRUE(WritePrivateProfileString("Missing", "X", nullptr, F));        // nothing to do
  // Temp follows the last key of its section, ahead of the blank line, and the comment at the top
  // is kept.
  EXPECT_EQ(Read(F),
            "; Settings of the tool\n"
            "[Paths]\n"
            "Home=/home/user;not a comment\n"
            "Temp=/tmp\n"
            "\n"
            "[general]\n"
            "Later=ignored\n"
            "\n"
            "[New Section]\n"
            "A=1\n");
  // Replaces the whole content of the section, so Home and Temp are gone afterwards.
  ASSERT_TRUE(WritePrivateProfileSection("Paths", {"One=1", "Two=2"}, F));
  EXPECT_EQ(GetPrivateProfileSection("Paths", F), (V{"One=1", "Two=2"}));
  EXPECT_EQ(GetPrivateProfileString("New Section", "A", "", F), "1");
}

TEST_F(IniTest, ProfileWritesRefuseTextThatWouldChangeTheStructure) {
  const AnsiString F = Fixture();
  const AnsiString Before = Read(F);
  // Written as it stands, this value would add a section of its own when the file is read again.
  EXPECT_FALSE(WritePrivateProfileString("General", "Key", "v\n[Evil]\nx=1", F));
  // The first '=' ends a key, so this would come back as key K with the value "ey=v".
  EXPECT_FALSE(WritePrivateProfileString("General", "K=ey", "v", F));
  EXPECT_FALSE(WritePrivateProfileString("General", "[Key", "v", F));
  EXPECT_FALSE(WritePrivateProfileString("Gen]eral", "Key", "v", F));
  // One bad line refuses the whole call: "a=1" is acceptable but must not be written either, as
  // the comparison below shows.
  EXPECT_FALSE(WritePrivateProfileSection("General", {"a=1", "[Evil]"}, F));
  EXPECT_EQ(Read(F), Before);
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", T.Path("no/such/folder/x.ini")));
}

TEST_F(IniTest, TextEncodingsAndByteOrderMarkSurviveEdits) {
  const AnsiString F = T.Path("bom.ini");
  WriteFileAtomic(F, "\xEF\xBB\xBF[S]\r\nK=\xC3\xA9t\xC3\xA9\r\n");
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", F), "\xC3\xA9t\xC3\xA9");
  WritePrivateProfileString("S", "L", "\xE2\x82\xAC", F);
  // The edit keeps the byte order mark but turns the line ends of the whole file from CR LF into
  // LF.
  EXPECT_EQ(Read(F), "\xEF\xBB\xBF[S]\nK=\xC3\xA9t\xC3\xA9\nL=\xE2\x82\xAC\n");

  const AnsiString Old = T.Path("cp1252.ini");
  // A lone E9 byte is not valid UTF-8, so the text is taken as Windows-1252, where 80 is the euro
  // sign and 93 an opening double quote. Callers receive UTF-8.
  WriteFileAtomic(Old, "[S]\r\nK=\xE9t\xE9 \x80\x93\n");  // Windows-1252
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", Old), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C");

  // CR LF, a lone CR and a lone LF each end a line. A break at the very end adds no empty line, so
  // "a\n\nb\n" has three lines, not four.
  struct {
    const char* Bytes;
    TTextEncoding Encoding;
    V Lines;
  } Cases[] = {
      {"a\r\nb\rc\nd", teUtf8, {"a", "b", "c", "d"}}, {"a\n\nb\n", teUtf8, {"a", "", "b"}},
      {"\xEF\xBB\xBFx\r\n", teUtf8Bom, {"x"}},        {"caf\xE9\r\n", teWindows1252, {"caf\xC3\xA9"}},
      {"\xC3", teWindows1252, {"\xC3\x83"}},  // a cut-off sequence is not UTF-8
  };
  for (const auto& C : Cases) {
    TTextEncoding E;
    EXPECT_EQ(SplitLines(DecodeText(C.Bytes, &E)), C.Lines) << C.Bytes;
    EXPECT_EQ(E, C.Encoding) << C.Bytes;
  }
  TStringList List;
  // String lists decode files by the same rules; index 1 is the line after the section header.
  List.LoadFromFile(Old);
  EXPECT_EQ(List[1], "K=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C");
}

TEST_F(IniTest, IniFileReadsTypedValuesAndWritesThrough) {
  TIniFile Ini("tool.ini");  // a bare name lives in the settings folder
  // Needed before the first write, because writing does not create missing folders, as the end of
  // this test shows.
  ForceDirectories(SettingsFolder());
  Ini.WriteInteger("Window", "Width", 640);
  Ini.WriteString("Window", "Hex", "0x1F");
  Ini.WriteString("Window", "Dollar", "$20");
  Ini.WriteBool("Window", "Visible", true);
  Ini.WriteFloat("Window", "Ratio", 1.5);
  Ini.WriteDate("Window", "Saved", EncodeDate(2024, 2, 29));
  Ini.WriteString("Other", "X", "1");
  EXPECT_TRUE(FileExists(SettingsFolder() + "tool.ini"));
  // Dates are stored as text. The expected text is built with DateToStr too, so the check does not
  // depend on the date format.
  EXPECT_EQ(Read(SettingsFolder() + "tool.ini"),
            "[Window]\nWidth=640\nHex=0x1F\nDollar=$20\nVisible=1\nRatio=1.5\nSaved=" +
                DateToStr(EncodeDate(2024, 2, 29)) + "\n\n[Other]\nX=1\n");

  // A second object shows that the values come from the file, not from the memory of the first.
  TIniFile Again("tool.ini");
  EXPECT_EQ(Again.ReadInteger("window", "width", 0), 640);
  EXPECT_EQ(Again.ReadInteger("Window", "Hex", 0), 31);
  // Both "0x" and "$" mark hexadecimal numbers, so "$20" is 32.
  EXPECT_EQ(Again.ReadInteger("Window", "Dollar", 0), 32);
  // "1.5" is no integer; the default comes back instead of a truncated 1.
  EXPECT_EQ(Again.ReadInteger("Window", "Ratio", -1), -1);
  EXPECT_TRUE(Again.ReadBool("Window", "Visible", false));
  EXPECT_EQ(Again.ReadFloat("Window", "Ratio", 0), 1.5);
  EXPECT_EQ(Again.ReadFloat("Window", "Width", 0), 640.0);
  EXPECT_EQ(Again.ReadFloat("Window", "Missing", 2.5), 2.5);
  EXPECT_EQ(Again.ReadDate("Window", "Saved", 0), EncodeDate(2024, 2, 29));
  EXPECT_EQ(Again.ReadDate("Window", "Hex", 1), 1);  // not a date: the default

  TStringList List;
  Again.ReadSections(&List);
  EXPECT_EQ(ListOf(List), (V{"Window", "Other"}));
  Again.ReadSection("Window", &List);
  EXPECT_EQ(ListOf(List), (V{"Width", "Hex", "Dollar", "Visible", "Ratio", "Saved"}));
  Again.ReadSectionValues("Other", &List);
  EXPECT_EQ(ListOf(List), V{"X=1"});
  EXPECT_TRUE(Again.SectionExists("other"));
  EXPECT_TRUE(Again.ValueExists("Window", "RATIO"));
  Again.DeleteKey("Other", "X");
  EXPECT_FALSE(Again.SectionExists("Other"));  // a section without keys does not count
  Again.EraseSection("Window");
  Again.ReadSections(&List);
  // The header of Other is still in the file, so it is listed here although SectionExists denies
  // it.
  EXPECT_EQ(ListOf(List), V{"Other"});

  // Opening a file in a missing folder raises nothing; the write does.
  TIniFile Nowhere(T.Path("missing/folder/x.ini"));
  try {
    Nowhere.WriteString("S", "K", "V");
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const EIniFileException& E) {
    EXPECT_EQ(E.Message, "Unable to write to " + T.Path("missing/folder/x.ini") + ": No such file or directory");
  }
}

TEST_F(IniTest, MemIniFileHoldsChangesUntilUpdateFile) {
  const AnsiString F = Fixture();
  TMemIniFile Ini(F);
  EXPECT_EQ(Ini.ReadString("General", "Name", ""), "Quillwork Tool");
  EXPECT_EQ(Ini.ReadString("General", "Quoted", ""), "\"  padded  \"");  // quotes stay here
  // Later stands in the second section of that name, while lookups stop at the first.
  EXPECT_EQ(Ini.ReadString("General", "Later", "d"), "d");
  TStringList List;
  Ini.ReadSections(&List);
  EXPECT_EQ(ListOf(List), (V{"General", "Paths", "general"}));  // a second section of the same name

  const AnsiString Before = Read(F);
  Ini.WriteString("Paths", "Home", "/new");
  Ini.WriteInteger("Added", "N", 5);
  Ini.DeleteKey("General", "Half");
  Ini.EraseSection("general");  // the first of the two, ignoring case
  EXPECT_EQ(Read(F), Before);   // nothing written yet
  EXPECT_EQ(Ini.ReadString("paths", "HOME", ""), "/new");
  Ini.UpdateFile();
  // UpdateFile writes the file anew from what is held: the comment at the top is lost and a blank
  // line follows each section, even the last.
  EXPECT_EQ(Read(F), "[Paths]\nHome=/new\n\n[general]\nLater=ignored\n\n[Added]\nN=5\n\n");

  // Applies at once to the names already loaded, so "paths" no longer finds "Paths".
  Ini.SetCaseSensitive(true);
  EXPECT_EQ(Ini.ReadString("paths", "Home", "d"), "d");
  EXPECT_EQ(Ini.ReadString("Paths", "Home", "d"), "/new");

  TMemoryStream Blob;
  Blob.WriteBuffer("\x01\xAB\xFF", 3);
  // Writing leaves the position at the end, so the stream is rewound before it is handed over.
  Blob.SetPosition(0);
  Ini.WriteBinaryStream("Added", "Blob", &Blob);
  // Bytes are held as pairs of upper-case hex digits: 01 AB FF becomes "01ABFF".
  EXPECT_EQ(Ini.ReadString("Added", "Blob", ""), "01ABFF");
  TMemoryStream Back;
  EXPECT_EQ(Ini.ReadBinaryStream("Added", "Blob", &Back), 3);
  EXPECT_EQ(Back.Size(), 3);

  // Reloading from the new name also drops the changes not yet written, here the Blob value.
  Ini.Rename(T.Path("other.ini"), true);  // a missing file: nothing held
  Ini.ReadSections(&List);
  EXPECT_EQ(List.Count(), 0);
}

TEST_F(IniTest, WriteErrorsNameTheirCause) {
  const AnsiString F = Fixture();
  const AnsiString Before = Read(F);
  // Blanks around a key do not hide a fault: " [Key" counts as starting with '[' and a key of two
  // blanks as empty. A lone CR is a line break too.
  const struct {
    const char* Section;
    const char* Key;
    const char* Value;
    const char* Reason;
  } Cases[] = {
      {"S", "K", "v\n[Admin]", "a line break in the value"},
      {"S", "K", "v\r", "a line break in the value"},
      {"S", "K\nX", "v", "a line break in the key"},
      {"S\r\n", "K", "v", "a line break in the section name"},
      {"Gen]eral", "K", "v", "']' in the section name"},
      {"S", "K=ey", "v", "'=' in the key"},
      {"S", " [Key", "v", "'[' starting the key"},
      {"S", ";Key", "v", "';' starting the key"},
      {"S", "  ", "v", "an empty key"},
  };
  TIniFile Ini(F);
  TMemIniFile Mem(F);
  for (const auto& C : Cases) {
    const std::string Expected = "Unable to write to " + F + ": " + C.Reason;
    EXPECT_EQ(MessageOf<EIniFileException>([&] { Ini.WriteString(C.Section, C.Key, C.Value); }), Expected);
    // The class that holds its changes must refuse at the same moment and with the same words, not
    // later in UpdateFile.
    EXPECT_EQ(MessageOf<EIniFileException>([&] { Mem.WriteString(C.Section, C.Key, C.Value); }), Expected);
  }
  // Writes out all that is held, so a refused entry that had been kept by mistake would show up in
  // the file.
  Mem.UpdateFile();
  TMemIniFile Again(F);
  TStringList Sections;
  Again.ReadSections(&Sections);
  EXPECT_EQ(ListOf(Sections), (V{"General", "Paths", "general"}));  // nothing was added
  EXPECT_EQ(Again.ReadString("General", "Name", ""), "Quillwork Tool");

  // Errors of the system keep their own text.
  const AnsiString Missing = T.Path("missing/x.ini");
  TMemIniFile Nowhere(Missing);
  // Accepted, since the text is sound and the disk is not touched yet; the missing folder shows in
  // UpdateFile.
  Nowhere.WriteString("S", "K", "V");
  EXPECT_EQ(MessageOf<EIniFileException>([&] { Nowhere.UpdateFile(); }),
            "Unable to write to " + Missing + ": No such file or directory");
  // The limit lies 100 bytes above the size of the sample, so a value of 200 characters cannot
  // fit. It comes last because the earlier steps have to write freely.
  test::TFileSizeLimit Limit(Before.size() + 100);
  const AnsiString Big(200, 'x');
  const std::string TooLarge = "Unable to write to " + F + ": File too large";
  EXPECT_EQ(MessageOf<EIniFileException>([&] { Ini.WriteString("S", "K", Big); }), TooLarge);
  Mem.WriteString("S", "K", Big);
  EXPECT_EQ(MessageOf<EIniFileException>([&] { Mem.UpdateFile(); }), TooLarge);
}

TEST_F(IniTest, BothReadersAgreeOnMalformedSectionLines) {
  const AnsiString F = T.Path("odd.ini");
  // A header without a closing bracket runs to the end of its line. Otherwise the name ends at the
  // first ']', so "[b]c]" is b, and what follows is ignored. Blanks around the name go, and a
  // leading '[' makes a header even if the line contains '='.
  WriteFileAtomic(F, "[A\nk1=1\n[b]c]\nk2=2\n  [ d ] x\nk3=3\n[e=f]\nk4=4\n");
  TIniFile Ini(F);
  TMemIniFile Mem(F);
  TStringList FromIni, FromMem;
  Ini.ReadSections(&FromIni);
  Mem.ReadSections(&FromMem);
  EXPECT_EQ(ListOf(FromIni), (V{"A", "b", "d", "e=f"}));
  EXPECT_EQ(ListOf(FromMem), ListOf(FromIni));
  for (const char* Section : {"A", "b", "d", "e=f"}) {
    Ini.ReadSectionValues(Section, &FromIni);
    Mem.ReadSectionValues(Section, &FromMem);
    EXPECT_EQ(ListOf(FromMem), ListOf(FromIni)) << Section;
    // Without this, two readers that both found nothing would also agree.
    EXPECT_EQ(FromIni.Count(), 1) << Section;
  }
}

TEST_F(IniTest, SettingsAndIniFilesThatAreLinksAreWrittenThroughTheLink) {
  ForceDirectories(SettingsFolder());
  ForceDirectories(T.Path("real"));
  const AnsiString Store = RegistryStoreFile(HKEY_CURRENT_USER);
  // Each row gives the link, the file it points to, the way to write through it and the content
  // expected in that file.
  const struct {
    AnsiString Link;
    const char* Target;
    std::function<void(const AnsiString&)> Write;
    const char* Expected;
  } Cases[] = {
      {Store, "real/store.settings",
       [](const AnsiString&) {
         TRegistry Reg;
         ASSERT_TRUE(Reg.OpenKey("Software", true));
         Reg.WriteInteger("N", 1);
       },
       "; Quillwork settings\n\n[Software]\n\"N\"=dword:1\n\n"},
      {T.Path("ini.ini"), "real/ini.ini", [](const AnsiString& L) { TIniFile(L).WriteString("S", "K", "1"); },
       "[S]\nK=1\n"},
      {T.Path("mem.ini"), "real/mem.ini",
       [](const AnsiString& L) {
         TMemIniFile Mem(L);
         Mem.WriteString("S", "K", "2");
         Mem.UpdateFile();
       },
       "[S]\nK=2\n\n"},
  };
  for (const auto& C : Cases) {
    // The target does not exist yet, so the write has to create it through the dangling link.
    ASSERT_EQ(symlink(T.Path(C.Target).c_str(), C.Link.c_str()), 0);
    C.Write(C.Link);
    EXPECT_EQ(Read(T.Path(C.Target)), C.Expected) << C.Link;
    struct stat S;
    // lstat looks at the link itself, where stat would follow it. Replacing the link by a new
    // regular file would fail here.
    EXPECT_TRUE(lstat(C.Link.c_str(), &S) == 0 && S_ISLNK(S.st_mode)) << C.Link;
  }
}

TEST_F(IniTest, SettingsAndIniPathsThatAreNotRegularFilesAreRefused) {
  ForceDirectories(SettingsFolder());
  const AnsiString Store = RegistryStoreFile(HKEY_CURRENT_USER);
  const AnsiString Fifo = T.Path("fifo.ini");
  // Opening a FIFO for reading normally blocks until a writer appears, so code that simply opened
  // these paths could hang.
  ASSERT_EQ(mkfifo(Store.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  TRegistry Reg;
  EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.OpenKey("Software", true); }), Store + ": not a regular file");
  TIniFile Ini(Fifo);
  // Reading falls back to the default; only writing reports the problem.
  EXPECT_EQ(Ini.ReadString("S", "K", "d"), "d");
  const std::string Refused = "Unable to write to " + Fifo + ": not a regular file";
  EXPECT_EQ(MessageOf<EIniFileException>([&] { Ini.WriteString("S", "K", "v"); }), Refused);
  TMemIniFile Mem(Fifo);
  // Held in memory without complaint, since the path matters first in UpdateFile.
  Mem.WriteString("S", "K", "v");
  EXPECT_EQ(MessageOf<EIniFileException>([&] { Mem.UpdateFile(); }), Refused);
  // A directory is reported in the words of the system, unlike the FIFO above.
  EXPECT_EQ(MessageOf<EIniFileException>([&] { TIniFile(T.Path()).WriteString("S", "K", "v"); }),
            "Unable to write to " + T.Path() + ": Is a directory");
}

TEST_F(IniTest, ProcessesWritingOneIniFileAtOnceLoseNothing) {
  const AnsiString F = T.Path("shared.ini");
  constexpr int PerWriter = 30;
  std::vector<std::unique_ptr<TProcess>> Writers;
  for (const char* Section : {"A", "B"}) {
    TProcessStartInfo Info;
    // The child learns the number of writes, its section and the file from its arguments.
    Info.Arguments = {test::ChildProgram(), "ini-write", std::to_string(PerWriter), Section, F};
    Writers.push_back(std::make_unique<TProcess>(Info));
  }
  // Runs while the children are at work. All of them change the same file, so a write based on an
  // outdated copy would drop keys added by another process.
  for (int I = 0; I < PerWriter; ++I)
    ASSERT_TRUE(WritePrivateProfileString("C", ("Key" + std::to_string(I)).c_str(), "x", F));
  for (auto& W : Writers) {
    ASSERT_TRUE(W->WaitFor(60000));
    EXPECT_EQ(W->ExitCode(), 0);
  }
  // Every section must hold all 30 keys; a lost update shows as a smaller count.
  for (const char* Section : {"A", "B", "C"})
    EXPECT_EQ(GetPrivateProfileKeyNames(Section, F).size(), size_t(PerWriter)) << Section;
}

TEST_F(IniTest, RegistryIniFilesKeepSectionsAsKeys) {
  {
    TRegIniFile Reg("Software\\Tool");
    Reg.WriteInteger("Window", "Width", 640);  // as text
    Reg.WriteString("Window", "Title", "Main");
    Reg.WriteBool("Window", "Visible", true);
    EXPECT_EQ(Reg.ReadInteger("Window", "Width", 0), 640);
    EXPECT_EQ(Reg.ReadString("Window", "Missing", "d"), "d");
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Tool");
    EXPECT_EQ(Reg.FileName(), "Software\\Tool");
  }
  TRegistryIniFile Ini("Software\\Tool");
  EXPECT_EQ(Ini.RegIniFile()->CurrentPath(), "Software\\Tool");
  TRegistry Raw;
  // The leading backslash makes the path start at the root key. Raw shows the stored types, which
  // the INI classes hide.
  ASSERT_TRUE(Raw.OpenKey("\\Software\\Tool\\Window", false));
  EXPECT_EQ(Raw.GetDataType("Width"), rdString);
  // An existing value keeps its type, and Width was stored as text by TRegIniFile above.
  Ini.WriteInteger("Window", "Width", 800);   // stays text
  Ini.WriteInteger("Window", "Height", 600);  // a new value is a number
  EXPECT_EQ(Raw.ReadString("Width"), "800");
  EXPECT_EQ(Raw.GetDataType("Height"), rdInteger);
  EXPECT_EQ(Ini.ReadInteger("Window", "Height", 0), 600);
  EXPECT_TRUE(Ini.ReadBool("Window", "Visible", false));

  Ini.WriteDate("Window", "Saved", 45000.0);
  EXPECT_EQ(Raw.GetDataType("Saved"), rdBinary);
  EXPECT_EQ(Ini.ReadDate("Window", "Saved", 0), 45000.0);
  // Added through Raw and read through Ini, so both objects must see the same current data.
  Raw.WriteString("Typed", "1.25");
  EXPECT_EQ(Ini.ReadFloat("Window", "Typed", 0), 1.25);  // text is read too

  TMemoryStream Blob;
  Blob.WriteBuffer("abc", 3);
  Blob.SetPosition(0);
  Ini.WriteBinaryStream("Data", "Blob", &Blob);
  TMemoryStream Back;
  EXPECT_EQ(Ini.ReadBinaryStream("Data", "Blob", &Back), 3);

  TStringList List;
  Ini.ReadSections(&List);
  // Data comes first although Window was created earlier, so sections are not listed in order of
  // creation.
  EXPECT_EQ(ListOf(List), (V{"Data", "Window"}));
  Ini.ReadSectionValues("Window", &List);
  // Values do keep that order, and Width holds its place after being rewritten. Saved shows the
  // eight bytes of the double 45000.0, lowest byte first: 40E5F90000000000 reads as
  // 0000000000F9E540.
  EXPECT_EQ(ListOf(List),
            (V{"Width=800", "Title=Main", "Visible=1", "Height=600", "Saved=0000000000F9E540", "Typed=1.25"}));
  EXPECT_TRUE(Ini.ValueExists("Window", "Title"));
  Ini.DeleteKey("Window", "Title");
  EXPECT_FALSE(Ini.ValueExists("Window", "Title"));
  Ini.EraseSection("Data");
  Ini.ReadSections(&List);
  EXPECT_EQ(ListOf(List), V{"Window"});
}

}  // namespace
}  // namespace qw
