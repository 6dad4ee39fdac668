// The link protocol and the parameter-string commands under hostile requests: replies that do
// not fit the caller's buffer, places far outside the text, texts that would add lines.
#include "TextDocumentFixture.h"
#include "runtime/Param.h"

namespace qw::test {
namespace {

// A reply longer than the caller's buffer keeps whole pairs and says it was cut; the count of
// breakpoints comes before the list, so a cut list still tells how many there are.
TEST_F(TextDocumentTest, LinkRepliesThatDoNotFitKeepWholePairs) {
  AnsiString Lines;
  for (Integer I = 0; I <= 100; ++I) Lines += "line\n";
  WithText(Lines);
  for (Integer I = 1; I <= 100; ++I)
    Run(&ITextEditorCommands::ExecuteLinkCommand, "Command=BreakPoint|Action=Add|LineNumber=" + IntToStr(I));
  const AnsiString Request = "Command=BreakPoint|Action=GetAllBreakPoints";
  const AnsiString Whole = Run(&ITextEditorCommands::ExecuteLinkCommand, Request, 4096);
  EXPECT_EQ(Whole.find("Truncated"), AnsiString::npos);
  EXPECT_NE(Whole.find("|LineNumber100=100"), AnsiString::npos);
  for (Integer Size : {257, 120, 90}) {
    const AnsiString Reply = Run(&ITextEditorCommands::ExecuteLinkCommand, Request, Size);
    EXPECT_LT(Reply.size(), size_t(Size));
    EXPECT_TRUE(Reply.starts_with(Request + "|TotalBreakPoints=100|")) << Reply;
    EXPECT_TRUE(Reply.ends_with("|Truncated=True")) << Reply;
    TParameterList Pairs;
    Pairs.SetState_FromString(Reply);
    for (Integer I = 1; I <= 100; ++I)
      if (const auto* P = Pairs.GetState_ParameterByName("LineNumber" + IntToStr(I)))
        EXPECT_EQ(P->Value, IntToStr(I)) << "a listed line is never cut: " << Reply;
  }
}

// A line's new text with a line break in it is refused: one line stays one line.
TEST_F(TextDocumentTest, SetLineTextKeepsOneLine) {
  for (const char* Text : {"B\nC", "B\r\nC", "B\rC"}) {
    WithText("alpha\nbeta\ngamma");
    Run(&ITextEditorCommands::SetLineText, AnsiString("LineNumber=1|Text=") + Text);
    EXPECT_EQ(Source().LineCount(), 3) << Text;
    EXPECT_EQ(Source().LineText(1), "beta") << Text;
  }
}

// A place far beyond the text goes to the end of its line, also where the caret may go past the
// ends of lines: the view never scrolls to a place it cannot reckon.
TEST_F(TextDocumentTest, CrossProbeToAPlaceBeyondTheText) {
  WithText("a := 1;\nb := 2;");
  TSourceOptions Options = Source().Options();
  Options.Include(soBeyondEol);
  Source().SetOptions(Options);
  for (const char* Request : {"Kind=Position|LineNumber=1|ColumnNumber=2147483647",
                              "Kind=Position|LineNumber=2147483647|ColumnNumber=2147483647"}) {
    Source().SetCaret({0, 0});
    Run(&ITextEditorCommands::CrossProbeTo, Request);
    EXPECT_EQ(Source().Caret(), (TPoint{7, 1})) << Request;
    EXPECT_GE(Doc->ActivePane()->LeftPixel(), 0) << Request;
  }
}

}  // namespace
}  // namespace qw::test
