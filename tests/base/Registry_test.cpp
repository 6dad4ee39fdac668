/*
 * Exercises TRegistry, which keeps each root key as a readable text file. Writes reach the file at
 * once, so the tests compare its text, parse it afresh or let other processes write to it at the
 * same time. The user's store can be changed, while the machine's is read from a fixture folder
 * and refuses changes. Key and value names are matched ignoring case but keep the spelling they
 * were written with. Failures come back in two ways, as a false result or as an ERegistryException
 * whose message names the value or the place in the file.
 */
#include "base/Registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/TestSupport.h"
#include "base/AtomicFile.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/SpecialFolders.h"

namespace qw {
namespace {

using test::TEnvScope;
using test::TTempFolder;
using V = std::vector<AnsiString>;

// A user settings store of its own for each test.
class RegistryTest : public testing::Test {
protected:
  // Declared before the variable that takes its path, because members are built in this order.
  TTempFolder Home;
  TEnvScope HomeVar{"QUILLWORK_HOME", Home.Path().c_str()};

  // Reads the file itself, so tests see what is on disk and not what a TRegistry object holds.
  AnsiString StoreText() {
    AnsiString Text;
    ReadFileContent(RegistryStoreFile(HKEY_CURRENT_USER), Text);
    return Text;
  }
  // Catches only the registry's own exception; any other type escapes and fails the test. The
  // fixed text at the end makes a call that raised nothing show up in the comparison.
  std::string MessageOf(const std::function<void()>& F) {
    try {
      F();
    } catch (const ERegistryException& E) {
      return E.Message;
    }
    return "(nothing raised)";
  }
};

TEST_F(RegistryTest, ValuesOfEveryKindRoundTripThroughTheFile) {
  {
    // Closed with its block, so that the reading further down starts from a new object.
    TRegistry Reg;
    EXPECT_EQ(Reg.RootKey(), HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey("Software\\Verdane2004\\Forms\\TMainForm", true));
    Reg.WriteString("Caption", "Main \"window\"\nsecond line");
    Reg.WriteExpandString("Path", "%HOME%\\scripts");
    // Stored as an unsigned 32-bit number: 4294967296 - 640 = 4294966656, the text expected in the
    // file. Reading turns it back into -640.
    Reg.WriteInteger("Width", -640);
    Reg.WriteBool("Visible", true);
    Reg.WriteFloat("Ratio", 0.1);
    Reg.WriteDateTime("Saved", 45000.75);
    Reg.WriteCurrency("Price", Currency::FromRaw(123456789));
    const unsigned char Blob[] = {0, 1, 0xFE, 0xFF};
    Reg.WriteBinaryData("Blob", Blob, sizeof Blob);
    // The empty name is the key's default value, which the file writes as @.
    Reg.WriteString("", "default");
  }
  // A fresh store object, as another process would see the file.
  auto Fresh = TSettingsStore::Parse(StoreText(), "store");
  // Parsing and formatting must give the same text again, which also shows that the order of keys
  // and values survives.
  EXPECT_EQ(TSettingsStore::Format(*Fresh), StoreText());
  EXPECT_NE(StoreText().find("[Software\\Verdane2004\\Forms\\TMainForm]\n"
                             "\"Caption\"=\"Main \\\"window\\\"\\nsecond line\"\n"
                             "\"Path\"=expand:\"%HOME%\\\\scripts\"\n"
                             "\"Width\"=dword:4294966656\n"
                             "\"Visible\"=dword:1\n"),
            AnsiString::npos)
      << StoreText();
  EXPECT_NE(StoreText().find("\"Blob\"=hex:00,01,fe,ff\n@=\"default\"\n"), AnsiString::npos);

  TRegistry Reg;
  // Opened in other letter cases than it was created with, and without leave to create, so it can
  // only be the same key.
  ASSERT_TRUE(Reg.OpenKey("software\\VERDANE2004\\forms\\tmainform", false));
  EXPECT_EQ(Reg.ReadString("caption"), "Main \"window\"\nsecond line");
  EXPECT_EQ(Reg.ReadString("Path"), "%HOME%\\scripts");
  EXPECT_EQ(Reg.GetDataType("Path"), rdExpandString);
  EXPECT_EQ(Reg.ReadInteger("Width"), -640);
  EXPECT_TRUE(Reg.ReadBool("Visible"));
  EXPECT_EQ(Reg.ReadFloat("Ratio"), 0.1);
  EXPECT_EQ(Reg.ReadDateTime("Saved"), 45000.75);
  EXPECT_EQ(Reg.ReadCurrency("Price").Raw(), 123456789);
  unsigned char Buf[8] = {};
  // The result is the number of bytes stored, not the size of the buffer.
  EXPECT_EQ(Reg.ReadBinaryData("Blob", Buf, sizeof Buf), 4);
  EXPECT_EQ(Buf[2], 0xFE);
  EXPECT_EQ(Reg.ReadString(""), "default");
  // Values keep the order in which they were written, unlike the subkeys, which are listed sorted.
  EXPECT_EQ(Reg.ValueNames(), (V{"Caption", "Path", "Width", "Visible", "Ratio", "Saved", "Price", "Blob", ""}));

  TRegDataInfo Info;
  ASSERT_TRUE(Reg.GetDataInfo("Caption", Info));
  EXPECT_EQ(Info.RegData, rdString);
  // The text has 25 characters, counting its quotes and the line break as one each; the terminator
  // makes 26.
  EXPECT_EQ(Info.DataSize, 26);  // the text and its terminator
  EXPECT_EQ(Reg.GetDataSize("Width"), 4);
  EXPECT_EQ(Reg.GetDataSize("Missing"), -1);
  // There is no type for floating point values; they are kept as their bytes.
  EXPECT_EQ(Reg.GetDataType("Ratio"), rdBinary);
  EXPECT_FALSE(Reg.GetDataInfo("Missing", Info));
}

TEST_F(RegistryTest, ReadingMissingOrMistypedValuesRaisesTheLibraryErrors) {
  TRegistry Reg;
  EXPECT_EQ(MessageOf([&] { Reg.WriteString("x", "y"); }), "Failed to set data for 'x': no key is open");
  ASSERT_TRUE(Reg.OpenKey("Software\\Test", true));
  Reg.WriteString("Text", "12");
  Reg.WriteInteger("Number", 12);
  // A missing string reads as empty and missing binary data as zero bytes, but a missing number
  // raises, as it has no such neutral value.
  EXPECT_EQ(Reg.ReadString("Missing"), "");
  EXPECT_EQ(Reg.ReadBinaryData("Missing", nullptr, 0), 0);
  EXPECT_EQ(MessageOf([&] { Reg.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
  // The text "12" is not converted: a value must be read as the type it was written with.
  EXPECT_EQ(MessageOf([&] { Reg.ReadInteger("Text"); }), "Invalid data type for 'Text'");
  EXPECT_EQ(MessageOf([&] { Reg.ReadString("Number"); }), "Invalid data type for 'Number'");
  EXPECT_EQ(MessageOf([&] { Reg.ReadFloat("Number"); }), "Invalid data type for 'Number'");
  unsigned char Small[2];
  Reg.WriteBinaryData("Blob", "abcd", 4);
  // Four bytes do not fit into two. The read raises, with the message of a wrong type, and does
  // not cut the data short.
  EXPECT_EQ(MessageOf([&] { Reg.ReadBinaryData("Blob", Small, 2); }), "Invalid data type for 'Blob'");
}

TEST_F(RegistryTest, KeysOpenRelativeOrFromTheRootAndChangeAsAWhole) {
  TRegistry Reg;
  // Without the second argument set, a missing key is only reported and not created.
  EXPECT_FALSE(Reg.OpenKey("Software\\New", false));
  ASSERT_TRUE(Reg.OpenKey("Software", true));
  // The name has no leading backslash, so it continues from Software; the one at its end is
  // dropped.
  ASSERT_TRUE(Reg.OpenKey("Quillwork\\", true));
  EXPECT_EQ(Reg.CurrentPath(), "Software\\Quillwork");
  EXPECT_NE(Reg.CurrentKey(), 0u);
  // Creating a key does not move into it, so the next names are made beside each other.
  EXPECT_TRUE(Reg.CreateKey("Zeta"));
  EXPECT_TRUE(Reg.CreateKey("alpha\\Deep"));
  EXPECT_TRUE(Reg.CreateKey("Beta"));
  EXPECT_EQ(Reg.KeyNames(), (V{"alpha", "Beta", "Zeta"}));  // ordered ignoring case
  EXPECT_TRUE(Reg.HasSubKeys());
  EXPECT_TRUE(Reg.KeyExists("ALPHA\\deep"));
  // A leading backslash starts at the root whatever key is open, which is why "\Quillwork" is not
  // found below.
  EXPECT_TRUE(Reg.KeyExists("\\Software\\Quillwork\\Beta"));
  EXPECT_FALSE(Reg.KeyExists("\\Quillwork"));

  Reg.WriteString("Old", "v");
  Reg.RenameValue("Old", "New");
  EXPECT_FALSE(Reg.ValueExists("Old"));
  EXPECT_EQ(Reg.ReadString("New"), "v");
  EXPECT_TRUE(Reg.DeleteValue("new"));
  EXPECT_FALSE(Reg.DeleteValue("new"));

  // The last argument removes the source after copying; everything below the key goes along.
  Reg.MoveKey("alpha", "Gamma", true);
  EXPECT_TRUE(Reg.KeyExists("Gamma\\Deep"));
  EXPECT_FALSE(Reg.KeyExists("alpha"));
  TRegKeyInfo Info;
  ASSERT_TRUE(Reg.GetKeyInfo(Info));
  // Beta, Gamma and Zeta are left, the longest having five letters.
  EXPECT_EQ(Info.NumSubKeys, 3);
  EXPECT_EQ(Info.MaxSubKeyLen, 5);

  ASSERT_TRUE(Reg.OpenKey("\\Software", false));
  EXPECT_EQ(Reg.CurrentPath(), "Software");
  EXPECT_TRUE(Reg.DeleteKey("Quillwork"));  // with everything below it
  EXPECT_FALSE(Reg.KeyExists("Quillwork\\Gamma\\Deep"));
  Reg.CloseKey();
  EXPECT_EQ(Reg.CurrentKey(), 0u);
  // With no key open the list is empty, while writing a value raises.
  EXPECT_TRUE(Reg.ValueNames().empty());
  // Nothing but the store itself is left in the settings folder.
  TSearchRec F;
  // Hidden names are included, so a temporary or lock file left by a write would be found too.
  ASSERT_EQ(FindFirst(SettingsFolder() + "*", faHidden, F), 0);
  EXPECT_EQ(F.Name, "HKEY_CURRENT_USER.settings");
  EXPECT_NE(FindNext(F), 0);
}

TEST_F(RegistryTest, MachineStoreIsReadOnlyFromItsFixtureFolder) {
  SetMachineSettingsFolder(QW_TEST_DATA "/machine");
  // Taken before the refused changes and compared at the end, to prove that none of them touched
  // the file.
  const AnsiString Before = [] {
    AnsiString T;
    ReadFileContent(QW_TEST_DATA "/machine/HKEY_LOCAL_MACHINE.settings", T);
    return T;
  }();
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Software\\Microsoft\\Windows NT\\CurrentVersion"));
  EXPECT_EQ(Reg.ReadString("RegisteredOwner"), "Ada Lovelace");
  EXPECT_EQ(Reg.ReadString("RegisteredOrganization"), "Analytical Engines \"Ltd\"");
  EXPECT_EQ(Reg.ReadInteger("InstallDate"), 1234567890);
  EXPECT_THROW(Reg.WriteString("RegisteredOwner", "Mallory"), ERegistryException);

  ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\Xilinx\\ISE", false));
  EXPECT_EQ(Reg.ReadString(""), "default value");
  EXPECT_EQ(Reg.GetDataType("Flags"), rdBinary);
  // A type that TRegistry has no name for still shows its size, and the other values of the key
  // stay readable.
  EXPECT_EQ(Reg.GetDataType("Targets"), rdUnknown);
  EXPECT_EQ(Reg.GetDataSize("Targets"), 16);
  EXPECT_EQ(Reg.KeyNames(), V{"Empty"});
  // On a store that cannot be changed, opening with creation and deleting answer false, while
  // CreateKey raises.
  EXPECT_FALSE(Reg.OpenKey("\\SOFTWARE\\NewVendor", true));
  EXPECT_FALSE(Reg.DeleteKey("Empty"));
  EXPECT_THROW(Reg.CreateKey("Other"), ERegistryException);

  Reg.SetRootKey(HKEY_CLASSES_ROOT);  // no file in the fixture: an empty store
  EXPECT_FALSE(Reg.KeyExists("\\.pas"));
  SetMachineSettingsFolder("");
  AnsiString After;
  ReadFileContent(QW_TEST_DATA "/machine/HKEY_LOCAL_MACHINE.settings", After);
  EXPECT_EQ(After, Before);
}

TEST_F(RegistryTest, BrokenStoreFileIsReportedWithItsPosition) {
  ForceDirectories(SettingsFolder());
  const AnsiString File = RegistryStoreFile(HKEY_CURRENT_USER);
  // The x on the third line is character 13: five for the quoted name, one for the equals sign,
  // six for "dword:".
  WriteFileAtomic(File, "[Software]\n\"Good\"=dword:1\n\"Bad\"=dword:x\n");
  TRegistry Reg;
  EXPECT_EQ(MessageOf([&] { Reg.OpenKey("Software", false); }), File + ":3:13: number expected");
  // A writer does not replace what it cannot read.
  EXPECT_THROW(Reg.OpenKey("Other", true), ERegistryException);
  AnsiString Text;
  ReadFileContent(File, Text);
  // Both attempts must leave the damaged file as it was, or its readable settings would be lost
  // with the rest.
  EXPECT_EQ(Text, "[Software]\n\"Good\"=dword:1\n\"Bad\"=dword:x\n");
}

// A key path of Depth levels: "K1\\K2\\...".
AnsiString PathOfDepth(size_t Depth, const char* Prefix = "K") {
  AnsiString Path;
  // The separator goes before each level but the first, so depth 3 gives "K1\K2\K3" and depth 0 an
  // empty path.
  for (size_t I = 1; I <= Depth; ++I) Path += (I > 1 ? "\\" : "") + AnsiString(Prefix) + std::to_string(I);
  return Path;
}

TEST_F(RegistryTest, CopiesNeverBuildKeysDeeperThanTheLimit) {
  TRegistry Reg;
  // CreateKey makes all missing levels on the way.
  ASSERT_TRUE(Reg.CreateKey("\\Src\\" + PathOfDepth(299)));  // Src spans 300 levels
  const struct {
    AnsiString To;
    bool Fits;
  } Cases[] = {
      {"\\" + PathOfDepth(212, "T") + "\\Copy", true},  // 212 + 300 = 512 levels
      {"\\" + PathOfDepth(213, "U") + "\\Copy", false},
      {"\\Src\\" + PathOfDepth(299) + "\\Copy", false},  // into itself
  };
  for (const auto& C : Cases) {
    // A refused copy raises nothing, so only looking for the target tells whether it was made.
    Reg.MoveKey("\\Src", C.To, false);
    EXPECT_EQ(Reg.KeyExists(C.To), C.Fits) << C.To.size();
    // Only the refused targets go on, to be tried again as a move. 213 + 300 = 513 levels is one
    // too many.
    if (C.Fits) continue;
    Reg.MoveKey("\\Src", C.To, true);  // a refused move keeps its source
    EXPECT_FALSE(Reg.KeyExists(C.To));
    EXPECT_TRUE(Reg.KeyExists("\\Src\\" + PathOfDepth(299)));
  }
  // Whatever was built reads back in another process.
  EXPECT_NO_THROW(TSettingsStore::Parse(StoreText(), "store"));
}

TEST_F(RegistryTest, AKeyNestedTooDeepInTheFileIsRefusedAlone) {
  ForceDirectories(SettingsFolder());
  const AnsiString File = RegistryStoreFile(HKEY_CURRENT_USER);
  // Holds three irregularities at once: a name given twice in different case, a key one level
  // beyond the limit, and a heading that repeats an earlier key. Only the key that is too deep may
  // be lost; the repeated heading adds its values to the first.
  WriteFileAtomic(File, "[Good]\n\"A\"=dword:1\n\"a\"=dword:2\n\n[" + PathOfDepth(513) +
                            "]\n\"A\"=dword:3\n\n[Later]\n\"B\"=dword:4\n[good]\n\"Other\"=dword:5\n");
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Good", false));
  EXPECT_EQ(Reg.ValueNames(), (V{"A", "Other"}));  // one value per name ignoring case, the last wins
  EXPECT_EQ(Reg.ReadInteger("A"), 2);
  ASSERT_TRUE(Reg.OpenKey("\\Later", false));
  EXPECT_EQ(Reg.ReadInteger("B"), 4);
  // Not even the upper levels of the refused path are created.
  EXPECT_FALSE(Reg.KeyExists("\\K1"));
  Reg.WriteInteger("C", 6);  // the store stays writable
  auto Fresh = TSettingsStore::Parse(StoreText(), "store");
  // B from the file and C written just now; the file was read past the refused key and saved
  // again.
  EXPECT_EQ(Fresh->Find("Later")->Values.size(), 2u);
}

TEST_F(RegistryTest, WriteErrorsNameTheirCause) {
  ForceDirectories(SettingsFolder());
  const AnsiString File = RegistryStoreFile(HKEY_CURRENT_USER);
  // Larger than the 1024 bytes that a file may grow to below, so that saving it fails like a full
  // disk.
  const AnsiString Big(4096, 'x');
  const struct {
    const char* Cause;
    std::function<void()> Arrange;
    AnsiString Reason;
  } Cases[] = {
      {"full disk", [] {}, "File too large"},
      {"damaged file", [&] { WriteFileAtomic(File, "[Software]\n\"Bad\"=dword:x\n"); },
       File + ":2:13: number expected"},
      {"settings folder is a file",
       [&] {
         // The folder must be empty before it can be removed, and gone before a file can take its
         // name.
         DeleteFile(File);
         RemoveDir(SettingsFolder());
         WriteFileAtomic(ExcludeTrailingPathDelimiter(SettingsFolder()), "");
       },
       "Not a directory"},
  };
  for (const auto& C : Cases) {
    DeleteFile(File);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software", true)) << C.Cause;
    // Runs after the key was opened, so that the failure belongs to the write and not to OpenKey.
    C.Arrange();
    // Applies to this pass only. The damaged file and the missing folder fail for their own
    // reasons before the size matters.
    test::TFileSizeLimit Limit(1024);
    EXPECT_EQ(MessageOf([&] { Reg.WriteString("Name", Big); }), "Failed to set data for 'Name': " + C.Reason)
        << C.Cause;
  }
  TRegistry Reg;
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);  // a read-only store
  SetMachineSettingsFolder(QW_TEST_DATA "/machine");
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\SOFTWARE\\Xilinx\\ISE"));
  EXPECT_EQ(MessageOf([&] { Reg.WriteString("Name", "v"); }),
            "Failed to set data for 'Name': the key is open for reading only");
  // The new access counts for keys opened from now on, hence the second OpenKey. The key then
  // allows writing and the store itself refuses, which gives the other message.
  Reg.SetAccess(KEY_ALL_ACCESS);
  ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\Xilinx\\ISE", false));
  EXPECT_EQ(MessageOf([&] { Reg.WriteString("Name", "v"); }), "Failed to set data for 'Name': Permission denied");
  SetMachineSettingsFolder("");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int PerProcess = 40;
  std::vector<std::unique_ptr<TProcess>> Writers;
  for (const char* Key : {"WriterA", "WriterB"}) {
    TProcessStartInfo Info;
    // The child inherits QUILLWORK_HOME and so writes to the same file, under a key of its own.
    Info.Arguments = {test::ChildProgram(), "reg-write", std::to_string(PerProcess), Key};
    Writers.push_back(std::make_unique<TProcess>(Info));
  }
  // This process writes a third key meanwhile.
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Writer0", true));
  for (int I = 0; I < PerProcess; ++I) Reg.WriteInteger("Value" + std::to_string(I), I);
  for (auto& W : Writers) {
    // All writers must be done before the counts below mean anything.
    ASSERT_TRUE(W->WaitFor(60000));
    EXPECT_EQ(W->ExitCode(), 0);
  }
  for (const char* Key : {"Writer0", "WriterA", "WriterB"}) {
    // The path starts at the root because another key is still open.
    ASSERT_TRUE(Reg.OpenKey(AnsiString("\\Software\\") + Key, false)) << Key;
    // All three keys share one file, so a writer that saved an outdated copy would wipe out values
    // of the others and leave fewer than 40 here.
    EXPECT_EQ(Reg.ValueNames().size(), size_t(PerProcess)) << Key;
    for (int I = 0; I < PerProcess; ++I) EXPECT_EQ(Reg.ReadInteger("Value" + std::to_string(I)), I);
  }
}

}  // namespace
}  // namespace qw
