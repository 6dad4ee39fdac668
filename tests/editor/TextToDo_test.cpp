/*
 * Checks to-do items that live as comments in a document's text: their string form, the scan that
 * lists them, the search by UID and the update that writes them back. An item travels as key and
 * value pairs joined by bars, with escapes for characters that would break the pairs or end the
 * comment. The tests scan first, then ask for the count, then fetch items by index, and scan again
 * after an edit to see the new text.
 */
#include "TextDocumentFixture.h"
#include "ui/StdCtrls.h"
#include "ui/Dialogs.h"

namespace qw::test {
namespace {

// In a value, ~1 stands for a line break, ~2 for a bar, ~3 for a closing brace and ~~ for a tilde.
// So "~x~9~" reads as "x9~", its last tilde having no partner, and is written as "x9~~". Priority
// 2 and state 0 are the defaults: they are left out when written, and the unreadable "high" falls
// back to 2. Priority 200 is kept in memory but written as 72, which is 200 less 128.
TEST(ToDoItem, TextFormRoundTrips) {
  struct TCase {
    const char* Text;
    const char* Name;
    const char* Owner;
    const char* Category;
    Byte Priority, State;
    const char* Written;
  } Cases[] = {
      {"Name=a~1b~2c|UID=1", "a\r\nb|c", "", "", 2, 0, "Name=a~1b~2c|UID=1"},
      {"Name=x|Priority=high|UID=2", "x", "", "", 2, 0, "Name=x|UID=2"},
      {"Name=x|Priority=5|State=1|UID=3", "x", "", "", 5, 1, "Name=x|Priority=5|State=1|UID=3"},
      {"Name=x|Owner=me~2you|Category=a~2b|UID=4", "x", "me|you", "a|b", 2, 0,
       "Name=x|Owner=me~2you|Category=a~2b|UID=4"},
      {"Name=x|Priority=200|UID=5", "x", "", "", 200, 0, "Name=x|Priority=72|UID=5"},
      {"Name=a~3b~~c|Owner=x~3|UID=6", "a}b~c", "x}", "", 2, 0, "Name=a~3b~~c|Owner=x~3|UID=6"},
      {"Name=a*~/b|UID=7", "a*/b", "", "", 2, 0, "Name=a*~/b|UID=7"},
      {"Name=~x~9~|UID=8", "x9~", "", "", 2, 0, "Name=x9~~|UID=8"},  // an undefined pair keeps its character
  };
  for (const TCase& C : Cases) {
    TToDoItem I;
    I.LoadFromString(C.Text);
    EXPECT_EQ(I.Name, C.Name) << C.Text;
    EXPECT_EQ(I.Owner, C.Owner) << C.Text;
    EXPECT_EQ(I.Category, C.Category) << C.Text;
    EXPECT_EQ(I.Priority, C.Priority) << C.Text;
    EXPECT_EQ(I.State, C.State) << C.Text;
    EXPECT_EQ(I.AsString(), C.Written) << C.Text;
  }
  TToDoItem Fresh, Other;
  Fresh.LoadFromString("Name=no uid");
  Other.LoadFromString("Name=no uid");
  EXPECT_FALSE(Fresh.UID.empty());
  EXPECT_NE(Fresh.UID, Other.UID) << "an item without a UID gets a new one";
}

TEST_F(TextDocumentTest, TheScanListsEveryClosedToDoComment) {
  struct TCase {
    const char* Line;
    std::vector<AnsiString> Items;
  } Cases[] = {
      {"x := 1; { plain } {TODO Name=one}", {"Name=one"}},
      {"{todo Name=a}{ToDo Name=b}", {"Name=a", "Name=b"}},
      {"{TODO Name=open", {}},
      {"{TODOName=glued}", {}},
      {"", {}},
  };
  for (const TCase& C : Cases) {
    WithText(C.Line);
    // The result and the count start with values the calls must overwrite, so a call that does
    // nothing fails the test.
    LongBool Ok = 0;
    Doc->ToDo_ScanBegin(&Ok);
    EXPECT_TRUE(Ok);
    Integer Count = -1;
    Doc->ToDo_GetCount(&Count);
    ASSERT_EQ(Count, Integer(C.Items.size())) << C.Line;
    for (Integer I = 0; I < Count; ++I) {
      WideString Item;
      Doc->ToDo_GetItem(I, &Item);
      EXPECT_EQ(WideToUtf8(Item), C.Items[size_t(I)]) << C.Line;
    }
    // An index equal to the count is one past the end; the call must clear the old "x" and not
    // leave it standing.
    WideString Outside = u"x";
    Doc->ToDo_GetItem(Count, &Outside);
    EXPECT_TRUE(Outside.empty());
  }
  // Past the 255th character the scan does not look, but the item is still found by its UID.
  WithText(AnsiString(260, ' ') + "{TODO Name=far|UID=F1}");
  // The 260 blanks put the opening brace at column 260, which is the column the search by UID must
  // report.
  LongBool Ok = 0;
  Doc->ToDo_ScanBegin(&Ok);
  Integer Count = -1;
  Doc->ToDo_GetCount(&Count);
  EXPECT_EQ(Count, 0);
  Integer Column = -1, Line = -1;
  EXPECT_TRUE(Doc->FindToDoItemLine("F1", Column, Line));
  EXPECT_EQ(Column, 260);
}

TEST_F(TextDocumentTest, ItemsAreFoundByTheirWholeUID) {
  WithText("{TODO Name=first|UID=AB12}\n{TODO Name=second|UID=AB}\n");
  Integer Column = -1, Line = -1;
  ASSERT_TRUE(Doc->FindToDoItemLine("AB", Column, Line));
  EXPECT_EQ(Line, 1) << "a UID that merely begins with it is another item";
  LongBool Found = 0;
  // Lower case "ab12" finds AB12, so UIDs compare without regard to case. The caret lands just
  // inside the brace, at column 1; an unknown UID resets the result and leaves the caret there.
  Doc->ToDo_ItemActivate(u"Name=first|UID=ab12", &Found);
  EXPECT_TRUE(Found);
  EXPECT_EQ(Source().Caret(), (TPoint{1, 0}));
  Doc->ToDo_ItemActivate(u"Name=none|UID=ZZ", &Found);
  EXPECT_FALSE(Found);
  EXPECT_EQ(Source().Caret(), (TPoint{1, 0}));
}

// A name may hold what ends the comment or separates the keys: written, scanned and updated, the
// item stays itself and the text around the comment stays as it was.
TEST_F(TextDocumentTest, AnItemHoldingTheCommentsEndSurvivesScanAndUpdate) {
  WithText("x := 1;\nend");
  Source().SetCaret({7, 0});
  TToDoItem Item;
  // The name holds a brace, a bar and a literal "~3". The last is written as "~~3", or it would be
  // read back as a brace.
  Item.Name = "close } and | and ~3";
  Item.UID = "U7";
  LongBool Ok = 0;
  Doc->ToDo_ItemUpdate(u"", Utf8ToWide(Item.AsString()), &Ok);
  ASSERT_TRUE(Ok);
  // Each call scans anew, because an update changes the text that the previous scan had listed.
  auto Scanned = [&] {
    Doc->ToDo_ScanBegin(&Ok);
    Integer Count = 0;
    Doc->ToDo_GetCount(&Count);
    EXPECT_EQ(Count, 1);
    WideString Text;
    Doc->ToDo_GetItem(0, &Text);
    TToDoItem Read;
    Read.LoadFromString(WideToUtf8(Text));
    return Read;
  };
  EXPECT_EQ(Scanned().Name, Item.Name);
  Item.Name = "now {x} only";
  Doc->ToDo_ItemUpdate(Utf8ToWide(Scanned().AsString()), Utf8ToWide(Item.AsString()), &Ok);
  EXPECT_EQ(Scanned().Name, Item.Name);
  EXPECT_EQ(Source().LineText(0), "x := 1;{TODO " + Item.AsString() + "}");
  EXPECT_EQ(Source().LineText(1), "end");
}

TEST_F(TextDocumentTest, UpdatesAreOneUndoableChange) {
  WithText("begin\n  x := 1; {TODO Name=old|UID=U1}\nend");
  LongBool Ok = 0;
  // The Document key does not reach the comment, while priority 1 does because it differs from the
  // default.
  Doc->ToDo_ItemUpdate(u"Name=old|UID=U1", u"Name=new|Priority=1|Document=elsewhere|UID=U1", &Ok);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(Source().LineText(1), "  x := 1; {TODO Name=new|Priority=1|UID=U1}");
  Source().Undo();
  EXPECT_EQ(Source().LineText(1), "  x := 1; {TODO Name=old|UID=U1}") << "one undo takes it all back";

  Doc->ToDo_ItemUpdate(u"Name=old|UID=U1", u"", &Ok);
  EXPECT_EQ(Source().LineText(1), "  x := 1; ") << "an empty new item deletes the comment";
  Source().SetCaret({0, 2});
  Doc->ToDo_ItemUpdate(u"", u"Name=added|UID=U2", &Ok);
  EXPECT_EQ(Source().LineText(2), "{TODO Name=added|UID=U2}end") << "an empty old item inserts at the caret";

  Source().SetReadOnly(true);
  // The scripted answer has to be in place before the update, which shows a message when the text
  // is read-only.
  TDialogScript Script{TDialogAnswer{}};
  Doc->ToDo_ItemUpdate(u"Name=added|UID=U2", u"", &Ok);
  EXPECT_FALSE(Ok);
  ASSERT_EQ(Script.Requests().size(), 1u) << "the message shows once";
  EXPECT_EQ(Script.Requests()[0].Text, "The document \"" + Path + "\" is read-only.");
  EXPECT_EQ(Source().LineText(2), "{TODO Name=added|UID=U2}end");
}

}  // namespace
}  // namespace qw::test
