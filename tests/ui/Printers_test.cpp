// The printer: its list ("PDF file", then the system's printers), jobs of pages written to a PDF
// file or handed to a system printer, and the errors of a job in the wrong state.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "support/TestSupport.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"
#include "ui/Printers.h"
#include "ui/SystemPrinters.h"

namespace qw::test {
namespace {


/// A value of pdfinfo's report ("Pages", "Page size", "Title").
std::string PdfInfo(const std::string& File, const std::string& Key) {
  const std::string Info = CommandOutput("pdfinfo '" + File + "'");
  const size_t At = Info.find(Key + ":");
  if (At == std::string::npos) return "";
  const size_t From = Info.find_first_not_of(' ', At + Key.size() + 1);
  return Info.substr(From, Info.find('\n', From) - From);
}

/// A host with the system printers "Office" and "Lab" ("Lab" the default); what they are sent is
/// kept (the PDF file's pages and text, the title and the copies).
class Printing : public FormTest {
protected:
  struct TSent {
    AnsiString Printer, Title;
    Integer Copies = 0;
    std::string Pages, Text;
  };
  void SetUp() override {
    PrintingSystem().List = [](AnsiString& Default) {
      Default = "Lab";
      return std::vector<AnsiString>{"Office", "Lab"};
    };
    PrintingSystem().Check = [this](const AnsiString& Name) { return Name == Refusing ? AnsiString("it is paused") : ""; };
    PrintingSystem().Send = [this](const AnsiString& Name, const AnsiString& File, const AnsiString& Title,
                                   Integer Copies) {
      Sent.push_back({Name, Title, Copies, PdfInfo(File, "Pages"), CommandOutput("pdftotext '" + File + "' -")});
      SentFiles.push_back(File);
      return SendError;
    };
  }
  void TearDown() override {
    PrintingSystem() = {};
    FormTest::TearDown();
  }
  TTempFolder Temp;
  TPrinter P;
  AnsiString Refusing, SendError;
  std::vector<TSent> Sent;
  std::vector<AnsiString> SentFiles;
};

TEST_F(Printing, ThePdfFileComesFirstAndTheSystemsDefaultIsSelected) {
  EXPECT_EQ(P.Printers()->Text(), "PDF file\nOffice\nLab\n");
  EXPECT_EQ(P.PrinterIndex(), 2);
  EXPECT_EQ(P.Capabilities().ToInteger(), 3) << "copies and orientation";
  P.SetPrinterIndex(0);
  EXPECT_EQ(P.Capabilities().ToInteger(), 2) << "a PDF file has no copies";
  // The selection outlives reading the printers again; -1 goes back to the default.
  P.Refresh();
  EXPECT_EQ(P.PrinterIndex(), 0);
  P.SetPrinterIndex(-1);
  EXPECT_EQ(P.PrinterIndex(), 2);
  for (Integer Bad : {-2, 3}) EXPECT_THROW(P.SetPrinterIndex(Bad), EPrinter) << Bad;
  EXPECT_THROW(P.SetPrinter("Nowhere", "", "", 0), EPrinter);
  EXPECT_EQ(P.PrinterIndex(), 2);
}

TEST_F(Printing, TwoPagesGoIntoThePdfFileNamedByThePort) {
  const AnsiString File = Temp.Path("report.pdf");
  P.SetPrinter("PDF file", "", File, 0);
  P.SetTitle("Quarterly report");
  P.BeginDoc();
  EXPECT_TRUE(P.Printing());
  EXPECT_EQ(P.State(), psHandleDC);
  EXPECT_NE(P.Handle(), HDC(0));
  P.Canvas()->TextOut(300, 300, "First page");
  P.Canvas()->MoveTo(300, 600);
  P.Canvas()->LineTo(2000, 600);
  P.NewPage();
  EXPECT_EQ(P.PageNumber(), 2);
  P.Canvas()->TextOut(300, 300, "Second page");
  P.EndDoc();
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.State(), psNoHandle);
  EXPECT_EQ(P.PageNumber(), 0);

  EXPECT_EQ(PdfInfo(File, "Pages"), "2");
  EXPECT_EQ(PdfInfo(File, "Title"), "Quarterly report");
  EXPECT_EQ(PdfInfo(File, "Page size").substr(0, 18), "595.2 x 841.92 pts");
  // Text stays text, each on its own page; the line is drawn on the first page only.
  EXPECT_EQ(CommandOutput("pdftotext '" + File + "' -"), "First page\n\n\fSecond page\n\n\f");
  const std::string Images = CommandOutput("pdfimages -list '" + File + "'");
  EXPECT_NE(Images.find("\n   1 "), std::string::npos) << Images;
  EXPECT_EQ(Images.find("\n   2 "), std::string::npos) << Images;
  // The line lies where it was drawn: a row through it is dark, a row above it white.
  const std::string Pgm = CommandOutput("pdftoppm -r 30 -gray -f 1 -l 1 '" + File + "'");
  int W = 0, H = 0, Max = 0, Header = 0;
  ASSERT_EQ(sscanf(Pgm.c_str(), "P5 %d %d %d%n", &W, &H, &Max, &Header), 3);
  const std::string Gray = Pgm.substr(size_t(Header) + 1);
  ASSERT_EQ(Gray.size(), size_t(W) * size_t(H));
  // 600 dots is 60 pixels at 30 dots per inch, between 30 and 200 across.
  auto Darkest = [&](int Y) {
    const std::string Row = Gray.substr(size_t(Y) * size_t(W) + 40, 150);
    return int(Byte(*std::min_element(Row.begin(), Row.end())));
  };
  EXPECT_LT(Darkest(60), 240) << "the line's row";
  EXPECT_GT(Darkest(50), 250) << "above the line";
}

TEST_F(Printing, LandscapeTurnsThePage) {
  const Integer Wide = P.PageWidth(), High = P.PageHeight();
  EXPECT_EQ(Wide, 2480);
  EXPECT_EQ(High, 3508);
  P.SetOrientation(poLandscape);
  EXPECT_EQ(P.PageWidth(), High);
  EXPECT_EQ(P.PageHeight(), Wide);
  const AnsiString File = Temp.Path("wide.pdf");
  P.SetPrinter("PDF file", "", File, 0);
  P.BeginDoc();
  P.EndDoc();
  EXPECT_EQ(PdfInfo(File, "Page size").substr(0, 18), "841.92 x 595.2 pts");
}

TEST_F(Printing, ASystemPrinterGetsTheJobAsAPdfFileWithItsCopies) {
  P.SetCopies(3);
  P.SetTitle("Labels");
  P.BeginDoc();
  P.Canvas()->TextOut(100, 100, "one");
  P.NewPage();
  P.Canvas()->TextOut(100, 100, "two");
  P.EndDoc();
  ASSERT_EQ(Sent.size(), 1u);
  EXPECT_EQ(Sent[0].Printer, "Lab");
  EXPECT_EQ(Sent[0].Title, "Labels");
  EXPECT_EQ(Sent[0].Copies, 3);
  EXPECT_EQ(Sent[0].Pages, "2");
  EXPECT_EQ(Sent[0].Text, "one\n\n\ftwo\n\n\f");
  EXPECT_FALSE(std::filesystem::exists(SentFiles[0].c_str())) << "the job's file is removed";
}

TEST_F(Printing, APrinterThatRefusesIsToldBeforeOrAfterThePages) {
  Refusing = "Lab";
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  EXPECT_FALSE(P.Printing());
  Refusing.clear();
  SendError = "the queue is full";
  P.BeginDoc();
  try {
    P.EndDoc();
    FAIL() << "a job the printer did not take is no success";
  } catch (const EPrinter& E) {
    EXPECT_NE(E.Message.find("the queue is full"), AnsiString::npos) << E.Message;
  }
  EXPECT_FALSE(P.Printing());
  EXPECT_FALSE(std::filesystem::exists(SentFiles.at(0).c_str()));
}

TEST_F(Printing, CallsOutOfTurnRaiseAndAbortWritesNothing) {
  EXPECT_THROW(P.NewPage(), EPrinter);
  EXPECT_THROW(P.EndDoc(), EPrinter);
  EXPECT_THROW(P.Abort(), EPrinter);
  const AnsiString File = Temp.Path("dropped.pdf");
  P.SetPrinter("PDF file", "", File, 0);
  P.BeginDoc();
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  EXPECT_THROW(P.SetCopies(2), EPrinter);
  EXPECT_THROW(P.SetOrientation(poLandscape), EPrinter);
  EXPECT_THROW(P.SetPrinterIndex(1), EPrinter);
  P.Canvas()->TextOut(10, 10, "never printed");
  P.Abort();
  EXPECT_TRUE(P.Aborted());
  EXPECT_FALSE(P.Printing());
  EXPECT_FALSE(std::filesystem::exists(File.c_str()));
  // A file that cannot be made fails the job's start, not its end.
  P.SetPrinter("PDF file", "", Temp.Path("no/such/folder/x.pdf"), 0);
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  EXPECT_FALSE(P.Printing());
}

TEST_F(Printing, WithoutAPortThePdfFileIsAskedFor) {
  P.SetPrinterIndex(0);
  {
    TDialogScript Script{TDialogAnswer{mrCancel}};
    EXPECT_THROW(P.BeginDoc(), EAbort);
    EXPECT_FALSE(P.Printing());
  }
  const AnsiString File = Temp.Path("asked.pdf");
  TDialogAnswer Name;
  Name.Text = File;
  TDialogScript Script{Name};
  P.BeginDoc();
  P.EndDoc();
  EXPECT_EQ(Script.Requests().at(0).Kind, dkSave);
  EXPECT_EQ(PdfInfo(File, "Pages"), "1");
}

TEST_F(Printing, SetPrinterHandsOverTheCurrentPrinter) {
  TPrinter* First = Printer();
  EXPECT_EQ(Printer(), First);
  auto* Mine = new TPrinter;
  std::unique_ptr<TPrinter> Old(SetPrinter(Mine));
  EXPECT_EQ(Old.get(), First);
  EXPECT_EQ(Printer(), Mine);
  EXPECT_EQ(SetPrinter(Old.release()), Mine);
  delete Mine;
}

}  // namespace
}  // namespace qw::test
