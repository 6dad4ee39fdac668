// The printers and registry units for scripts: what they register, the current printer's
// wrapper, the printer's numbers as scripts read them, and the registry's records and buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ControlFixture.h"
#include "support/TestSupport.h"
#include "ui/Printers.h"
#include "ui/SystemPrinters.h"

namespace qw {

namespace {

using namespace bind;

using test::CommandOutput;

// Gives each test a known printer list and a home folder of its own, so that the answers do not
// depend on the machine's printers.
class PrinterScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    // The loop goes over pointers because an initializer list cannot hold references.
    for (const TUnit* U : {&Graphics_2007(), &Printers_2007(), &Registry_2007()}) RegisterUnit(*U);
    // Stands in for the system's printer query: one printer, Office, which is also the default.
    // The scripts then see it at index 1, behind the built-in "PDF file" at index 0.
    PrintingSystem().List = [](AnsiString& Default) {
      Default = "Office";
      return std::vector<AnsiString>{"Office"};
    };
  }
  void TearDown() override {
    // SetPrinter hands back the printer it replaces, and the caller owns it. Deleting it here
    // keeps a title, orientation or selection made by one test from reaching the next; deleting
    // null is harmless.
    delete SetPrinter(nullptr);
    // Assigning an empty value drops the list function set in SetUp.
    PrintingSystem() = {};
    ControlScriptTest::TearDown();
  }
  // Temp has to stay declared before Home: members are initialised in declaration order and Home
  // takes its value from Temp's path. They are destroyed in reverse, so the folder outlives the
  // variable that names it.
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path().c_str()};
};

}  // namespace

TEST(PrintersRegistryCounts, RegisterWhatTheirUnitsDeclare) {
  // Counts come straight from the unit tables, so this test needs neither the fixture nor a
  // registered unit.
  const TTotals P = CountEntries(Printers_2007());
  EXPECT_EQ(P[size_t(TKind::Routine)], 2u);
  EXPECT_EQ(P[size_t(TKind::Member)], 8u);
  EXPECT_EQ(P[size_t(TKind::Class)], 2u);
  EXPECT_EQ(P[size_t(TKind::Constant)], 8u);
  EXPECT_EQ(P[size_t(TKind::Property)], 14u);
  EXPECT_EQ(P[size_t(TKind::RecordType)], 0u);
  const TTotals R = CountEntries(Registry_2007());
  EXPECT_EQ(R[size_t(TKind::RecordType)], 2u);
  // TRegIniFile 12, TRegistry 43, TRegistryIniFile 1.
  EXPECT_EQ(R[size_t(TKind::Member)], 56u);
  EXPECT_EQ(R[size_t(TKind::Class)], 4u);
  EXPECT_EQ(R[size_t(TKind::Constant)], 5u);
  // 7 properties of the classes, 7 fields of the records.
  EXPECT_EQ(R[size_t(TKind::Property)], 7u + 7u);
  // Neither unit has events, variables or interfaces; an entry filed under one of these kinds by
  // mistake would show here.
  for (const TTotals& T : {P, R}) {
    EXPECT_EQ(T[size_t(TKind::Event)], 0u);
    EXPECT_EQ(T[size_t(TKind::Variable)], 0u);
    EXPECT_EQ(T[size_t(TKind::Interface)], 0u);
  }
}

TEST_F(PrinterScripts, TheCurrentPrinterAndItsNumbers) {
  // The cases run in order between one SetUp and one TearDown, so a selection or orientation left
  // in the current printer can meet the next case; mind the order when adding one. Landscape gives
  // 3508 by 2480, and turning back to portrait makes the width 2480, the former height.
  // Orientation is also accepted as the string '0'. The last case replaces the current printer,
  // which TearDown then deletes.
  const test::TScriptCase Cases[] = {
      {"var A, B; begin A := Printer; B := Printer; A.Title := 'same'; Result := B.Title end", "same"},
      {"Printer.Printers.CommaText", "\"PDF file\",Office"},
      {"Printer.PrinterIndex", "1"},
      {"Printer.Capabilities", "3"},
      {"begin Printer.PrinterIndex := 0; Result := Printer.Capabilities end", "2"},
      {"begin Printer.Orientation := 1; Result := Format('%d %d %d', [Printer.Orientation, Printer.PageWidth,"
       " Printer.PageHeight]) end",
       "1 3508 2480"},
      {"begin Printer.Orientation := '0'; Result := Printer.PageWidth end", "2480"},
      {"Printer.Handle", "0"},
      {"Printer.Printing", "False"},
      {"poLandscape + pcCollation + psHandleDC", "5"},
      {"var D, Dr, P, M; begin Printer.SetPrinter('PDF file', '', '/tmp/out.pdf', 0);"
       " Printer.GetPrinter(D, Dr, P, M); Result := D + '|' + Dr + '|' + P + '|' + IntToStr(M) end",
       "PDF file||/tmp/out.pdf|0"},
      {"begin Printer.SetPrinter('Nowhere', '', '', 0) end", "!Printer selected is not valid"},
      {"begin Printer.NewPage end", "!Printer is not currently printing"},
      // SetPrinter answers the printer it replaced; the script frees it.
      {"var Mine, Old; begin Mine := TPrinter.Create; Mine.Title := 'mine'; Printer.Title := 'first';"
       " Old := SetPrinter(Mine); Result := Old.Title + ' ' + Printer.Title; Old.Free end",
       "first mine"},
  };
  // The script is printed with a failure because the cases share this one line.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(PrinterScripts, APrintedPageHasTheCanvassText) {
  const AnsiString File = Temp.Path("page.pdf");
  // The order inside the script matters: the output file is chosen before BeginDoc, the page
  // number is read while the document is open, and EndDoc finishes the file before it is read
  // below.
  EXPECT_EQ(Run("begin Printer.SetPrinter('PDF file', '', '" + File +
                "', 0); Printer.BeginDoc; Printer.Canvas.TextOut(100, 100, 'hello page');"
                " Result := Printer.PageNumber; Printer.EndDoc end"),
            "1");
  // The '-' sends the extracted text to standard output, and pdftotext ends each page with a form
  // feed, so a single \f means a single page.
  EXPECT_EQ(CommandOutput("pdftotext '" + File + "' -"), "hello page\n\n\f");
}

TEST(PrintingScript, QuillworkRunPrintsTwoPagesIntoAPdfFile) {
  test::TTempFolder Temp;
  // The program started below is a child process and inherits this variable, so it too uses the
  // temporary folder as its home.
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path().c_str()};
  // QW_BINDING_SCRIPTS has to be a string literal, since it is joined to its neighbours by the
  // compiler. The program's output is discarded, which leaves the exit status as the only sign of
  // failure.
  const std::string Run = std::string(QW_HOST_PROGRAM) + " run " QW_BINDING_SCRIPTS "/printing.pas --proc Main '" +
                          Temp.Path() + "' >/dev/null 2>&1";
  // A failed run ends the test here, before the PDF is read.
  ASSERT_EQ(std::system(Run.c_str()), 0);
  EXPECT_EQ(CommandOutput("pdftotext '" + Temp.Path("parts.pdf") + "' -"),
            "Parts list, page 1\n\nR1 resistor 10k\n\n\fParts list, page 2\n\nR2 resistor 10k\n\n\f");
  // The run of blanks is part of the match, as pdfinfo pads its labels to a fixed column.
  EXPECT_NE(CommandOutput("pdfinfo '" + Temp.Path("parts.pdf") + "'").find("Title:           Parts list"), std::string::npos);
}

TEST_F(PrinterScripts, RegistryRecordsAreFilledInPlaceAndBuffersKeepTheirSize) {
  // Later cases build on earlier ones. The first creates the key with two values and one subkey,
  // giving "1 2", and the following ones open it without creating it. The 4 bytes written to B are
  // what the 3-byte read is refused for, and the value stored through TRegIniFile is the one
  // TRegistryIniFile reads. The string 'abc' has size 4 because its terminating zero counts. As a
  // signed 32-bit number the root $80000001 would read -2147483647.
  const test::TScriptCase Cases[] = {
      {"var R, K; begin R := TRegistry.Create; R.OpenKey('Software\\Quill', True); R.WriteInteger('N', 5);"
       " R.WriteString('S', 'abc'); R.CreateKey('Sub'); K := TRegKeyInfo;"
       " Result := BoolToStr(R.GetKeyInfo(K), True) + Format(' %d %d', [K.NumSubKeys, K.NumValues]); R.Free end",
       "True 1 2"},
      {"var R; begin R := TRegistry.Create; R.OpenKey('Software\\Quill', False);"
       " Result := R.GetKeyInfo(Unassigned); R.Free end",
       "False"},
      {"var R, D; begin R := TRegistry.Create; R.OpenKey('Software\\Quill', False); D := TRegDataInfo;"
       " R.GetDataInfo('S', D); Result := Format('%d %d', [D.RegData, D.DataSize]); R.Free end",
       "1 4"},
      // The current user's root given as a positive number; reads back as one.
      {"var R; begin R := TRegistry.Create; R.RootKey := $80000001; Result := R.RootKey; R.Free end", "2147483649"},
      // The buffer holds what was read, no more than BufSize bytes; a value that does not fit is
      // refused as the class library refuses it.
      {"var R, B, N; begin R := TRegistry.Create; R.OpenKey('Software\\Quill', False); B := 'abcdef';"
       " R.WriteBinaryData('B', B, 4); B := ''; N := R.ReadBinaryData('B', B, 10);"
       " Result := IntToStr(N) + ' ' + B + ' ' + IntToStr(R.GetDataSize('B')); R.Free end",
       "4 abcd 4"},
      {"var R, B; begin R := TRegistry.Create; R.OpenKey('Software\\Quill', False);"
       " R.ReadBinaryData('B', B, 3); R.Free end",
       "!Invalid data type for 'B'"},
      // A size past the string writes no more than the string holds.
      {"var R, B; begin R := TRegistry.Create; R.OpenKey('Software\\Quill', False); B := 'xy';"
       " R.WriteBinaryData('C', B, 100); Result := R.GetDataSize('C'); R.Free end",
       "2"},
      {"var F; begin F := TRegIniFile.Create('Software\\Quill'); F.WriteString('Sec', 'K', 'v');"
       " Result := F.ReadString('Sec', 'K', '?') + ' ' + F.FileName; F.Free end",
       "v Software\\Quill"},
      {"var F; begin F := TRegistryIniFile.Create('Software\\Quill');"
       " Result := F.RegIniFile.ReadString('Sec', 'K', '?'); F.Free end",
       "v"},
      {"rdBinary", "4"},
  };
  // Running the cases in another order would change the answers, since they share one registry
  // key.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
