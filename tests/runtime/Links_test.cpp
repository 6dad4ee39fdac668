/*
 * Covers number and unit texts, URL building, and the opening of PDF files and mail programs. For
 * the last two, a shell script plays the external program: a test registers it as the reader,
 * makes it the desktop opener or puts it on the PATH, and then compares the arguments it logged.
 * The settings and installation folders point into a temporary folder for each test, so the
 * machine's own associations play no part.
 */
#include "runtime/Links.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "base/Files.h"
#include "base/Process.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "runtime/PdfReaderWarning.h"
#include "runtime/SpecialFolders.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

TEST(RtUtilLinks, NumbersAndUnits) {
  const struct {
    const char* Text;
    // Zeros go only after a decimal point, and the point goes with them when nothing is left
    // behind it. "100" has no point and stays whole; a leading blank is kept.
    const char* Stripped;
  } Strips[] = {{"2.500", "2.5"}, {"3.000", "3"}, {"100", "100"}, {"0.0", "0"}, {" 10", " 10"}};
  for (const auto& S : Strips) EXPECT_EQ(StripTrailingZeroes(S.Text), S.Stripped) << S.Text;

  // The unit changes at half of the next one: 500 Hz reads as 0.5 KHz, while 499.5 stays in Hz.
  // Its period is 1 / 499.5 s, about 2.002 ms. For 0 Hz the period is given as 0, with no division
  // by zero.
  const struct {
    Double Hz;
    const char *Value, *Unit, *PeriodValue, *PeriodUnit;
  } Cases[] = {
      {500, " 0.5", "KHz", " 2", "mSecs"},   {499.5, "499.5", "Hz", " 2.002", "mSecs"},
      {1000000, " 1", "MHz", " 1", "uSecs"}, {0, " 0", "Hz", " 0", "uSecs"},
      {2, " 2", "Hz", " 0.5", "Secs"},
  };
  for (const auto& C : Cases) {
    AnsiString Value, Unit;
    GetFrequencyStrings(C.Hz, Value, Unit);
    EXPECT_EQ(Value, C.Value) << C.Hz;
    EXPECT_EQ(Unit, C.Unit) << C.Hz;
    GetPeriodStrings(C.Hz, Value, Unit);
    EXPECT_EQ(Value, C.PeriodValue) << C.Hz;
    EXPECT_EQ(Unit, C.PeriodUnit) << C.Hz;
  }
}

TEST(RtUtilLinks, Urls) {
  EXPECT_EQ(URLEncode("a b/c"), "a%20b%2Fc");
  // The byte 0xE9 must be encoded as an unsigned value; a sign-extended char would not give "%E9".
  EXPECT_EQ(URLEncode("x=1&y=\xE9\n"), "x%3D1%26y%3D%E9%0A");
  // '+' decodes to a blank and "%41" to 'A', while "%00" is dropped and puts no null into the
  // text.
  EXPECT_EQ(URLDecode("a+b%41%00"), "a bA");
  // "%2B" gives '+', "%zz" is no hex number, '!' passes through and "%4" lacks its second digit.
  EXPECT_EQ(URLDecode("%2B%zz!%4"), "+!") << "bad and cut sequences are dropped";
  EXPECT_EQ(URLDecode(URLEncode("all <of> it + 100%")), "all <of> it + 100%");
  EXPECT_EQ(BuildURL("http", "example.org", "q=1"), "http://example.org?q=1");
  // An empty scheme also drops "://", and an empty query drops the '?'.
  EXPECT_EQ(BuildURL("", "example.org", ""), "example.org");
}

/// A fake PDF reader in the machine's file associations, writing its arguments to a log.
class PdfTest : public test::FormTest {
protected:
  void SetUp() override {
    SetMachineSettingsFolder(Temp.Path("machine"));
    SetInstallationFolder(Temp.Path("install"));
    ForceDirectories(Temp.Path("machine"));
    ForceDirectories(Temp.Path("install/Help"));
    Reader = Temp.Path("reader.sh");
    // The script writes to log.tmp and then renames it, so the log appears only when it is
    // complete. The '|' after each argument shows where one ends, even if it contains blanks.
    std::ofstream(Reader) << "#!/bin/sh\nfor A in \"$@\"; do printf '%s|' \"$A\"; done > '" << Temp.Path("log.tmp")
                          << "'\nmv '" << Temp.Path("log.tmp") << "' '" << Temp.Path("log") << "'\n";
    // A newly written file is not executable, and the script has to be started as a program.
    chmod(Reader.c_str(), 0755);
  }
  void TearDown() override {
    SetMachineSettingsFolder("");
    SetInstallationFolder("");
    SetDesktopOpener("");
    test::FormTest::TearDown();
  }
  /// Registers the reader (quoted) with its switch and the file placeholder, or the command
  /// given as the settings file writes it.
  void Register(const char* VersionKey, std::string Command = "") {
    // The quotes carry backslashes because the command stands inside a quoted value in the
    // settings file. Read back, it is the quoted reader path, /u and "%1" in quotes.
    if (Command.empty()) Command = "\\\"" + Reader + "\\\" /u \\\"%1\\\"";
    // Opening the stream truncates the file, so a second Register replaces the first. The version
    // section needs no values; its name alone is what tells the versions apart.
    std::ofstream(Temp.Path("machine/HKEY_CLASSES_ROOT.settings"))
        << "[acrobat\\Shell\\Open\\Command]\n@=\"" << Command << "\"\n"
        << "[" << VersionKey << "]\n";
  }
  /// The arguments the reader was started with, "|" after each.
  std::string Arguments() { return test::TakeFirstLine(Temp.Path("log")); }

  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
  std::string Reader;
};

TEST_F(PdfTest, PagesAndBookmarksGoToTheReaderAsSeparateArguments) {
  Register("AcroPDF.PDF.1");
  // Taking out /u and the placeholder leaves the blank that stood before each, hence the two at
  // the end.
  EXPECT_EQ(GetAcrobatCommand(), "\"" + Reader + "\"  ");
  EXPECT_EQ(GetAcrobatVersion(GetAcrobatCommand()), 7);
  // A shell would split this name at the blank and the semicolon and expand $(x). Logged as one
  // unchanged argument, it shows that no shell read it.
  const std::string Pdf = Temp.Path("a b; $(x).pdf");
  std::ofstream(Pdf) << "%PDF";
  ASSERT_TRUE(OpenPDFFile(Pdf, 3));
  EXPECT_EQ(Arguments(), "/a|pagemode=bookmarks&page=3|" + Pdf + "|");
  // The blank and both quotes in the bookmark each turn into an underscore, giving "Intro__x_".
  ASSERT_TRUE(OpenPDFLink(Pdf + "#Bookmark=Intro \"x\""));
  EXPECT_EQ(Arguments(), "/A|pagemode=bookmarks&nameddest=Intro__x_|" + Pdf + "|");
  std::ofstream(Temp.Path("install/Help/guide.pdf")) << "%PDF";
  ASSERT_TRUE(OpenPDFFile("/nowhere/guide.pdf", 1)) << "found in the help folder";
  EXPECT_EQ(Arguments(), "/a|pagemode=bookmarks&page=1|" + Temp.Path("install/Help/guide.pdf") + "|");
  EXPECT_FALSE(OpenPDFFile("/nowhere/missing.pdf", 1));
}

TEST_F(PdfTest, OnlyTheSwitchIsTakenFromTheCommandSoAReaderUnderUsrStarts) {
  Register("AcroPDF.PDF.1", "/usr/bin/env sh " + Reader + " /u \\\"%1\\\"");
  EXPECT_EQ(GetAcrobatCommand(), "/usr/bin/env sh " + Reader + "  ");
  const std::string Pdf = Temp.Path("x.pdf");
  std::ofstream(Pdf) << "%PDF";
  ASSERT_TRUE(OpenPDFFile(Pdf, 2));
  EXPECT_EQ(Arguments(), "/a|pagemode=bookmarks&page=2|" + Pdf + "|");
  // Only the last /u stands as a word of its own. The others are parts of longer words and must
  // survive, as must the start of /usr above.
  Register("AcroPDF.PDF.1", "/u/reader/u /u/ /u");
  EXPECT_EQ(GetAcrobatCommand(), "/u/reader/u /u/ ") << "\"/u\" inside a word stays";
}

TEST_F(PdfTest, AnOldReaderWarnsUntilTheUserSaysNoMore) {
  Register("PDF.PdfCtrl.5");
  const std::string Pdf = Temp.Path("x.pdf");
  std::ofstream(Pdf) << "%PDF";
  TDialogScript Script;
  // The scripted answer ticks the check box and then closes the dialog with OK, so no user is
  // needed.
  TDialogAnswer Tick;
  Tick.Result = mrOk;
  Tick.Apply = [](TObject* Form) { static_cast<TAcrobatReaderWarning*>(Form)->CheckBox1->SetChecked(true); };
  Script.Answer(Tick);
  ASSERT_TRUE(OpenPDFLink(Pdf));
  EXPECT_EQ(Arguments(), Pdf + "|") << "page 1: no warning, no page option";
  EXPECT_EQ(Script.Requests().size(), 0u);
  // Page 3 would need a page option, which this old reader is not given: it gets the file alone,
  // and the warning is shown once.
  ASSERT_TRUE(OpenPDFFile(Pdf, 3));
  EXPECT_EQ(Arguments(), Pdf + "|");
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_EQ(Script.Requests()[0].Caption, "Warning");
  EXPECT_FALSE(TAcrobatReaderWarning::IsEnabled());
  ASSERT_TRUE(OpenPDFFile(Pdf, 4));
  EXPECT_EQ(Arguments(), Pdf + "|");
  EXPECT_EQ(Script.Requests().size(), 1u) << "not shown again";
}

TEST_F(PdfTest, WithoutAReaderTheDesktopOpensTheDocument) {
  // Register is not called here, so no reader is found and the opener receives just the file,
  // without the named destination.
  SetDesktopOpener(Reader);
  const std::string Pdf = Temp.Path("x.pdf");
  std::ofstream(Pdf) << "%PDF";
  ASSERT_TRUE(OpenPDFFileAtNamedDest(Pdf, "Intro"));
  EXPECT_EQ(Arguments(), Pdf + "|");
  // A name with a folder part is used as it is; a bare one is placed in the help folder.
  EXPECT_EQ(GetHelpFileToUse("dir/x.pdf"), "dir/x.pdf");
  EXPECT_EQ(GetHelpFileToUse("x.pdf"), Temp.Path("install/Help/x.pdf"));
}

TEST_F(PdfTest, MailGoesToTheDesktopsMailProgramAsArguments) {
  ForceDirectories(Temp.Path("bin"));
  CopyFile(Reader, Temp.Path("bin/xdg-email"), false);
  chmod(Temp.Path("bin/xdg-email").c_str(), 0755);
  // The copy comes first in PATH, ahead of any real xdg-email. The system folders stay behind it
  // because the script itself calls mv.
  test::TEnvScope Path("PATH", (Temp.Path("bin") + ":/usr/bin:/bin").c_str());
  TStringList Files;
  Files.Add("/tmp/a b.pdf");
  SendEmail("-x@example.org", "Hello; $(id)", "Body text", &Files);
  // The "--" ends the options, so an address that begins with a dash is still taken as an address.
  EXPECT_EQ(Arguments(), "--utf8|--subject|Hello; $(id)|--body|Body text|--attach|/tmp/a b.pdf|--|-x@example.org|");
}

}  // namespace

}  // namespace qw
