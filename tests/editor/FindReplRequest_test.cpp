/*
 * Checks the text form of a find and replace request, items of Name=Value joined by "|", from
 * three sides. Whole requests go through Read into a settings object, whose options, target and
 * texts are then compared. Quoting and unquoting are checked as a pair, by sending awkward texts
 * through a full request, and unquoting and item lookup are also called directly on small inputs.
 * No files are searched and no run is started, and each test builds its own data, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/FindReplInFiles.h"
#include "editor/InFilesThread.h"

namespace qw {
namespace {

using O = TInFilesOption;

// Fills a fresh settings object on each call, so no option or text can leak from one case into the
// next. The answer about the dialog is handed out only when the caller passes a place for it.
TFindReplInFilesSettings Read(std::string_view Request, bool IsReplace = false, bool* Dialog = nullptr) {
  TFindReplInFilesSettings S;
  const bool D = ReadRequestSettings(Request, IsReplace, S);
  if (Dialog) *Dialog = D;
  return S;
}

// Each key of a request, with the values that count and those that do not.
TEST(FindReplRequest, EveryKey) {
  struct TCase {
    const char* Why;
    const char* Request;
    bool IsReplace;
    std::function<bool(const TFindReplInFilesSettings&)> Holds;
  };
  // Compares the whole option set, so an option switched on by mistake fails a case just as a
  // missing one does. That is why ProcessAll is named in each expected set.
  auto Only = [](std::initializer_list<O> On) {
    // The set is built and captured by value here because the initializer list's array is gone by
    // the time the loop below calls the check.
    return [Set = TInFilesOptions(On)](const TFindReplInFilesSettings& S) { return S.Options == Set; };
  };
  const TCase Cases[] = {
      {"nothing asked: every match, folders", "", false,
       [](auto& S) { return S.Options == TInFilesOptions{O::ProcessAll} && S.Target == cTargetDirectories; }},
      {"Target ProjectDocs", "Target=ProjectDocs", false, [](auto& S) { return S.Target == cTargetProjectDocs; }},
      {"Target OpenedDocs in any case", "Target=openeddocs", false,
       [](auto& S) { return S.Target == cTargetOpenedDocs; }},
      {"Target Directories", "Target=Directories", false, [](auto& S) { return S.Target == cTargetDirectories; }},
      {"any other Target searches folders", "Target=Elsewhere", false,
       [](auto& S) { return S.Target == cTargetDirectories; }},
      {"CaseSensitive", "CaseSensitive=True", false, Only({O::ProcessAll, O::CaseSensitive})},
      {"WholeWords in any case", "WholeWords=TRUE", false, Only({O::ProcessAll, O::WholeWords})},
      {"RegExpr", "RegExpr=True", false, Only({O::ProcessAll, O::RegExpr})},
      {"SearchHidden", "SearchHidden=True", false, Only({O::ProcessAll, O::SearchHidden})},
      {"Recursively", "Recursively=True", false, Only({O::ProcessAll, O::Recursively})},
      {"PromptOnReplace", "PromptOnReplace=True", true, Only({O::ProcessAll, O::PromptOnReplace})},
      {"ReplaceAll", "ReplaceAll=True", true, Only({O::ProcessAll, O::ReplaceAll})},
      {"OpenInEditor", "OpenInEditor=True", true, Only({O::ProcessAll, O::OpenInEditor})},
      {"options only switch on", "CaseSensitive=False|WholeWords=1|RegExpr=yes", false, Only({O::ProcessAll})},
      {"ProcessAll stays on whatever it says", "ProcessAll=False", false, Only({O::ProcessAll})},
      {"the first of two items counts", "RegExpr=False|RegExpr=True", false, Only({O::ProcessAll})},
      {"FileMask: the editor's quotes go, what they hold is the mask as typed",
       "FileMask=\"\\\"/src/My Files/*.pas\\\", /lib/*.pas\"", false,
       [](auto& S) { return S.FileMask == "\"/src/My Files/*.pas\", /lib/*.pas"; }},
      {"and a mask without quotes as it stands", "FileMask=/src/*.pas", false,
       [](auto& S) { return S.FileMask == "/src/*.pas"; }},
      {"TextToFind is unquoted", "TextToFind=\"say \\\"hi\\\"\"", false,
       [](auto& S) { return S.TextToFind == "say \"hi\""; }},
      {"ReplaceWith when replacing", "ReplaceWith=\"x\"", true, [](auto& S) { return S.ReplaceWith == "x"; }},
      {"but not when finding", "ReplaceWith=\"x\"", false, [](auto& S) { return S.ReplaceWith.empty(); }},
      {"names in any case, blanks around them", " textTOfind =\"a\"", false,
       [](auto& S) { return S.TextToFind == "a"; }},
      {"an item without '=' says nothing", "RegExpr|CaseSensitive=True", false,
       Only({O::ProcessAll, O::CaseSensitive})},
  };
  for (const TCase& C : Cases) EXPECT_TRUE(C.Holds(Read(C.Request, C.IsReplace))) << C.Why;

  // The action's value is matched in any case, and a request that names no action counts as a
  // find.
  EXPECT_TRUE(IsReplaceRequest("Action=rePLACE|Target=Directories"));
  EXPECT_FALSE(IsReplaceRequest("Action=Find"));
  EXPECT_FALSE(IsReplaceRequest("Target=Directories"));
  struct TDialogCase {
    const char* Request;
    bool Dialog;
  };
  // A missing ShowDialog and an empty one differ: "Action=Find" asks for the dialog, "ShowDialog="
  // does not.
  for (auto [Request, Dialog] :
       {TDialogCase{"ShowDialog=True", true}, TDialogCase{"ShowDialog=true", true}, TDialogCase{"Action=Find", true},
        TDialogCase{"ShowDialog=False", false}, TDialogCase{"ShowDialog=", false}}) {
    bool Got = false;
    Read(Request, false, &Got);
    EXPECT_EQ(Got, Dialog) << Request;
  }
}

// The editor quotes a text for its request; the request gives the same text back, whatever it
// holds (quotes, backslashes, the item separator, "=", long text).
TEST(FindReplRequest, QuotedTextComesBackUnchanged) {
  const std::string Long(300, 'x');
  // The text ending in a backslash matters most: left bare before the closing quote, that
  // backslash would read as an escaped quote and the value would run on into the next items.
  const char* Texts[] = {"plain",         "a\\b", "ends with \\", "\\\\\"", "say \"hi\"", "a|b",
                         "cat|dog|\"x\"", "k=v",  "  padded  ",   "\\|",    "\"",         ""};
  std::vector<std::string> All(std::begin(Texts), std::end(Texts));
  All.push_back(Long);
  for (const std::string& Text : All) {
    // The "r|" prefix puts a separator inside the second quoted value for every text, even the
    // plain ones.
    const AnsiString Request = "Action=Find|Target=Directories|FileMask=\"*.*\"|TextToFind=" + QuoteRequestValue(Text) +
                               "|ReplaceWith=" + QuoteRequestValue("r|" + Text) +
                               "|SearchSelected=False|ShowDialog=False";
    // Read as a replace, since ReplaceWith stays empty for a find.
    const TFindReplInFilesSettings S = Read(Request, true);
    EXPECT_EQ(S.TextToFind, Text) << Request;
    EXPECT_EQ(S.ReplaceWith, "r|" + Text) << Request;
    EXPECT_EQ(S.FileMask, "*.*") << Request;
  }
}

TEST(FindReplRequest, UnquotingRemovesQuotesOnlyWhereThereAreQuotes) {
  struct TCase {
    const char* Value;
    const char* Expected;
  };
  // Quotes go only as a pair around the whole value, so a lone quote stays. Inside a pair,
  // backslash-quote and double backslash each become one character, while a backslash before "n"
  // is kept; without the pair, escapes stay as typed.
  const TCase Cases[] = {
      {"\"abc\"", "abc"}, {"abc", "abc"},       {"\"abc", "\"abc"},     {"abc\"", "abc\""},     {"\"", "\""},
      {"\"\"", ""},       {"a\\\"b", "a\\\"b"}, {"\"a\\\"b\"", "a\"b"}, {"\"a\\\\b\"", "a\\b"}, {"\"a\\nb\"", "a\\nb"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(UnquoteRequestValue(C.Value), C.Expected) << C.Value;
}

// A quoted value runs to its closing quote; one never closed ends at the next item.
TEST(FindReplRequest, ItemsAreSplitOutsideQuotes) {
  AnsiString V;
  EXPECT_TRUE(GetRequestValue("TextToFind=\"a|b\"|RegExpr=True", "RegExpr", V));
  EXPECT_EQ(V, "True");
  EXPECT_TRUE(GetRequestValue("TextToFind=\"a|RegExpr=True", "RegExpr", V));
  EXPECT_EQ(V, "True");
  // The lookup returns the value raw, here with its opening quote; removing quotes is a separate
  // step.
  EXPECT_TRUE(GetRequestValue("TextToFind=\"a|RegExpr=True", "TextToFind", V));
  EXPECT_EQ(V, "\"a");
  // The quote at the very end closes the value, so "|RegExpr=True" is part of the text and no such
  // item exists.
  EXPECT_FALSE(GetRequestValue("TextToFind=\"a|RegExpr=True\"", "RegExpr", V));
  // V still held the previous value, so this shows that a failed lookup clears it.
  EXPECT_TRUE(V.empty());
}

}  // namespace
}  // namespace qw
