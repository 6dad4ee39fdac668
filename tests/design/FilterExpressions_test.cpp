/*
 * Drives the recent and favourite expression lists against an options store held in memory. A list
 * reads its section through the client's options manager when it is made and writes it back when
 * it is freed, so the tests close a scope, or call the destroying hook, before they look at what
 * was saved. The store installs itself as the global client and server and has to be declared
 * before the lists, so that it outlives them. Other cases cover the text coding, the limit of 100
 * entries, seeding from files, listeners and the module hooks.
 */
#include "host-contract/Hooks.h"
#include "design/FilterExpressions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation.h"
#include "design/Startup.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

using namespace RT_Workspace;
using namespace RT_ClientServerInterface;
using TSection = std::map<std::string, std::string>;

/// The host's options store in memory, with the module as the server that asks.
struct TOptionsStore {
  // Section name to name and value pairs, in UTF-8. Reader and writer share this map, so what one
  // list saves the next one loads.
  std::map<std::string, TSection> Sections;
  // Only what OptionsExist answers; the reader looks in Sections whatever this says.
  bool Exists = false;
  TFakeIOptionsReader Reader;
  TFakeIOptionsWriter Writer;
  TFakeIOptionsManager Manager;
  TFakeIServerModule Module;
  TFakeIClient Client;

  // The callbacks capture this, so a store must stay where it was built: a copy's fakes would
  // still work on the first store's sections. The globals are set last, once the fakes can answer.
  explicit TOptionsStore(const char16_t* AModuleName) {
    Module.Results.GetModuleName = AModuleName;
    Manager.On.OptionsExist = [this](const WideString&, const WideString&) { return LongBool(Exists ? -1 : 0); };
    Manager.On.GetOptionsReader = [this](const WideString&, const WideString&) {
      return ComPtr<IOptionsReader>(&Reader);
    };
    Manager.On.GetOptionsWriter = [this](const WideString&) { return ComPtr<IOptionsWriter>(&Writer); };
    // An absent entry gives the caller's default, while an entry stored as an empty text is
    // returned as empty.
    Reader.On.ReadString = [this](const WideString& S, const WideString& N, const WideString& D) {
      const std::string* V = Find(S, N);
      return V ? Utf8ToWide(*V) : D;
    };
    Reader.On.ReadInteger = [this](const WideString& S, const WideString& N, Integer D) {
      const std::string* V = Find(S, N);
      return V ? StrToInt(*V) : D;
    };
    // Drops the section whole, so numbered entries of an earlier save cannot linger beside the new
    // ones.
    Writer.On.EraseSection = [this](const WideString& S) { Sections.erase(WideToUtf8(S)); };
    Writer.On.WriteString = [this](const WideString& S, const WideString& N, const WideString& V) {
      Sections[WideToUtf8(S)][WideToUtf8(N)] = WideToUtf8(V);
    };
    Writer.On.WriteInteger = [this](const WideString& S, const WideString& N, Integer V) {
      Sections[WideToUtf8(S)][WideToUtf8(N)] = IntToStr(V);
    };
    Client.On.GetOptionsManager = [this] { return ComPtr<IOptionsManager>(&Manager); };
    SetClient(&Client);
    SetServer(&Module);
  }
  // Resets the globals to null and does not bring back an earlier store, so when two stores
  // overlap the outer one is no longer installed once the inner one is gone.
  ~TOptionsStore() {
    SetServer(nullptr);
    SetClient(nullptr);
  }
  // Null means the section or the name is absent; a stored empty text gives a valid pointer.
  // Looking up with find keeps a mere read from creating sections that a later comparison would
  // see. The pointer holds only until the entry is erased.
  const std::string* Find(const WideString& S, const WideString& N) const {
    auto Section = Sections.find(WideToUtf8(S));
    if (Section == Sections.end()) return nullptr;
    auto Value = Section->second.find(WideToUtf8(N));
    return Value == Section->second.end() ? nullptr : &Value->second;
  }
};

template <class T>
using TListPtr = std::unique_ptr<T, void (*)(TObject*)>;

template <class T>
TListPtr<T> Make() {
  // New is called through the base list for both kinds, with T choosing the class made. Free as
  // the deleter makes the end of the scope the moment of saving.
  return TListPtr<T>(TRecentExpressionList::New<T>(), &Free);
}

// The fixed entry shows as its description in angle brackets, which keeps it apart from an
// ordinary expression with the same text.
std::vector<std::string> Expressions(TRecentExpressionList& L) {
  std::vector<std::string> Result;
  for (Integer I = 0; I < L.Count(); ++I) {
    const TRecentExpression* E = L.GetExpression(I);
    Result.push_back(E->AllEntry ? "<" + E->Description + ">" : E->Expression);
  }
  return Result;
}

// The middle word must equal the module name given to the store, since the lists build their
// section names from it.
const char* cRecent = "Recent Nowhere Filter Expressions";
const char* cFavorite = "Favorite Nowhere Filter Expressions";

TEST(FilterExpressions, AFreshInstallationStartsEmptyAndStoresBothSections) {
  TOptionsStore Store(u"Nowhere");  // no example file for this module
  {
    auto Recent = Make<TRecentExpressionList>();
    auto Favorite = Make<TFavoriteExpressionList>();
    EXPECT_EQ(Expressions(*Recent), (std::vector<std::string>{"<(All)>"}));
    EXPECT_EQ(Favorite->Count(), 0);
  }
  // Comparing the whole section also proves that no numbered key was written: the fixed entry is
  // counted, hence 1, but has no text of its own in the store.
  EXPECT_EQ(Store.Sections[cRecent],
            (TSection{{"NewFileFormat", "True"}, {"ExpressionFormat", "2"}, {"RecentExpressionCount", "1"}}));
  EXPECT_EQ(Store.Sections[cFavorite],
            (TSection{{"NewFileFormat", "True"}, {"ExpressionFormat", "2"}, {"FavoriteExpressionCount", "0"}}));
}

TEST(FilterExpressions, StoredListsLoadAndSaveUnderTheirNumbers) {
  TOptionsStore Store(u"Nowhere");
  Store.Exists = true;
  // Without an ExpressionFormat key the texts are read in the older coding, so "IsPin||x|IsNet"
  // becomes a bar, then a line break. Numbers start at 1 and number 1 is the fixed entry's place,
  // so index 1 in the list is number 2 here.
  Store.Sections[cRecent] = {
      {"NewFileFormat", "true"},      {"RecentExpressionCount", "3"},
      {"RecentExpression1", ""},      {"RecentExpression2", "IsPin||x|IsNet"},
      {"RecentDescription2", "pins"}, {"RecentHighlightParams2", "Select=True|Zoom=False|Clear=True|Mask=False"},
      {"RecentExpression3", "IsPort"}};
  {
    auto Recent = Make<TRecentExpressionList>();
    ASSERT_EQ(Expressions(*Recent), (std::vector<std::string>{"<(All)>", "IsPin|x\r\nIsNet", "IsPort"}));
    const TRecentExpression* Pins = Recent->GetExpression(1);
    EXPECT_EQ(Pins->Description, "pins");
    EXPECT_EQ(Pins->HighlightMethods, (THighlightMethodSet{eHighlight_Select}));
    EXPECT_TRUE(Pins->ClearExisting) << "the clear flag reads back from the key it is written under";
    const TRecentExpression* Ports = Recent->GetExpression(2);
    EXPECT_EQ(Ports->HighlightMethods, (THighlightMethodSet{eHighlight_Filter, eHighlight_Zoom, eHighlight_Select}));
    EXPECT_TRUE(Ports->ClearExisting) << "without parameters: all three methods, clearing";
    // Indexes outside the list, here Count and -1, answer null instead of raising.
    EXPECT_EQ(Recent->GetExpression(3), nullptr);
    EXPECT_EQ(Recent->GetExpression(-1), nullptr);
  }
  // Taken only after the list is gone: saving may erase the section, which would leave an earlier
  // reference dangling.
  const TSection& Saved = Store.Sections[cRecent];
  EXPECT_EQ(Saved.at("RecentExpressionCount"), "3");
  // Saved in the newer coding, where |p is a bar and |n a CR LF pair, although it was loaded from
  // the older one.
  EXPECT_EQ(Saved.at("RecentExpression2"), "IsPin|px|nIsNet");
  EXPECT_EQ(Saved.at("RecentHighlightParams2"), "Select=True|Zoom=False|Clear=True|Mask=False");
  EXPECT_EQ(Saved.count("RecentExpression1"), 0u) << "the fixed entry is not stored";
  {
    auto Again = Make<TRecentExpressionList>();
    EXPECT_EQ(Again->GetExpression(1)->Expression, "IsPin|x\r\nIsNet") << "what is stored reads back";
  }
}

TEST(FilterExpressions, StoredTextsTellBarsFromLineBreaks) {
  // In the newer coding a bar starts a two-character code: p for a bar, n for CR LF, l for a lone
  // LF, r for a lone CR. The first two cases would both have been "a|||b" in the older coding,
  // which could not tell them apart.
  const std::pair<std::string, std::string> Cases[] = {
      {"a|\r\nb", "a|p|nb"},
      {"a\r\n|b", "a|n|pb"},
      {"a||b", "a|p|pb"},
      {"one\ntwo\rthree", "one|ltwo|rthree"},
      {"", ""},
  };
  for (const auto& [Text, Stored] : Cases) {
    EXPECT_EQ(EncodeExpression(Text), Stored);
    EXPECT_EQ(DecodeExpression(Stored), Text);
  }
  // Texts an earlier version stored: a doubled bar is a bar, a lone bar a line break, read from
  // the last character back.
  EXPECT_EQ(DecodeLegacyExpression("a|||b"), "a\r\n|b");
  EXPECT_EQ(DecodeLegacyExpression("x|y"), "x\r\ny");
  EXPECT_EQ(DecodeLegacyExpression("x||y"), "x|y");
}

TEST(FilterExpressions, AFullListDropsItsOldestEntry) {
  TOptionsStore Store(u"Nowhere");
  Store.Exists = true;
  for (const char* Word : {"Recent", "Favorite"}) {
    TSection& S = Store.Sections[std::string(Word) + " Nowhere Filter Expressions"];
    S["NewFileFormat"] = "True";
    S[std::string(Word) + "ExpressionCount"] = "150";
    for (int N = 1; N <= 150; ++N) S[std::string(Word) + "Expression" + std::to_string(N)] = "E" + std::to_string(N);
  }
  auto Recent = Make<TRecentExpressionList>();
  auto Favorite = Make<TFavoriteExpressionList>();
  // The fixed entry keeps index 0 and takes one of the 100 places, leaving 99 for the newest
  // texts, E52 to E150. The favourites have no fixed entry and keep E51 to E150.
  ASSERT_EQ(Recent->Count(), 100);
  EXPECT_EQ(Recent->GetExpression(0)->Description, "(All)");
  EXPECT_EQ(Recent->GetExpression(1)->Expression, "E52");
  EXPECT_EQ(Recent->GetExpression(99)->Expression, "E150");
  ASSERT_EQ(Favorite->Count(), 100);
  EXPECT_EQ(Favorite->GetExpression(0)->Expression, "E51");
  // One more entry on a full list pushes out E51, so E52 moves to the front and the count stays at
  // 100.
  Favorite->Add("Newest", "", {}, false);
  EXPECT_EQ(Favorite->Count(), 100);
  EXPECT_EQ(Favorite->GetExpression(0)->Expression, "E52");
  EXPECT_EQ(Favorite->GetExpression(99)->Expression, "Newest");
  Favorite->Add("", "", {}, false);
  EXPECT_EQ(Favorite->GetExpression(99)->Expression, "Newest") << "empty texts are not added";
}

TEST(FilterExpressions, OlderTextFilesAndTheExampleFileSeedTheList) {
  test::TTempFolder Folder;
  const struct {
    const char* Text;
    std::vector<std::string> Expressions;
  } Cases[] = {
      {"x\n\ny\n\n", {"x", "y"}},
      {"x\n\ny\n", {"x"}},
      {"a\nb\n\n\n\nc\n\n", {"a\r\nb", "c"}},
  };
  TOptionsStore Store(u"Nowhere");
  // A blank line closes an entry, so in the second case y, with no blank line after it, is not
  // taken. A single line break inside an entry becomes CR LF, and extra blank lines add no empty
  // entries.
  for (const auto& C : Cases) {
    const std::string File = Folder.Path("Legacy.Txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFrom opens the file.
    std::ofstream(File) << C.Text;
    Store.Sections.clear();  // what the last list stored would be read first
    auto Favorite = Make<TFavoriteExpressionList>();
    Favorite->LoadFrom(File);
    EXPECT_EQ(Expressions(*Favorite), C.Expressions) << C.Text;
  }

  // The example shipped with the host, for a module of that name.
  TOptionsStore Shipped(u"Quillwork");
  auto Recent = Make<TRecentExpressionList>();
  // The fixed entry alone makes the count 1, so more than 1 shows that the example file was found;
  // on failure the message gives the path tried.
  ASSERT_GT(Recent->Count(), 1) << ExampleFilterFileName("Quillwork");
  EXPECT_EQ(Recent->GetExpression(1)->Expression, "IsPart");
  EXPECT_EQ(Recent->Strings(Recent->Count() - 1), "IsNetLabel\r\nor IsPowerObject");
}

TEST(FilterExpressions, MovingAnEntryTellsEveryListener) {
  TOptionsStore Store(u"Nowhere");
  auto Favorite = Make<TFavoriteExpressionList>();
  for (const char* E : {"first", "second", "third"}) Favorite->Add(E, "", {}, false);
  std::vector<TObject*> Heard;
  for (int I = 0; I < 2; ++I) Favorite->Listeners().push_back(TNotifyEvent([&](TObject* S) { Heard.push_back(S); }));
  Favorite->Move(2, 0);
  // Move takes the entry out and inserts it, shifting the others; a swap would have given third,
  // second, first.
  EXPECT_EQ(Expressions(*Favorite), (std::vector<std::string>{"third", "first", "second"}));
  EXPECT_EQ(Heard, (std::vector<TObject*>{Favorite.get(), Favorite.get()}));
  Favorite->Move(1, 1);
  EXPECT_EQ(Heard.size(), 2u) << "no move, no call";
  Favorite->Delete(0);
  EXPECT_EQ(Expressions(*Favorite), (std::vector<std::string>{"first", "second"}));
}

TEST(FilterExpressions, TheModuleHooksMakeAndFreeBothLists) {
  TOptionsStore Store(u"Nowhere");
  Initialize_RT_FilterExpressions();
  ASSERT_TRUE(RtlHooks().OnModuleCreated && RtlHooks().OnModuleDestroying);
  // The store must already be installed here, because making the lists reads their options.
  RtlHooks().OnModuleCreated();
  ASSERT_TRUE(RecentExpressions() && FavoriteExpressions());
  FavoriteExpressions()->Add("IsBus", "buses", {eHighlight_Zoom}, true);
  RtlHooks().OnModuleDestroying();
  EXPECT_EQ(RecentExpressions(), nullptr);
  EXPECT_EQ(FavoriteExpressions(), nullptr);
  // Freeing the lists in the destroying hook has saved them. Without a fixed entry, the first
  // favourite is number 1.
  EXPECT_EQ(Store.Sections[cFavorite]["FavoriteExpression1"], "IsBus");
  EXPECT_EQ(Store.Sections[cFavorite]["FavoriteHighlightParams1"], "Select=False|Zoom=True|Clear=True|Mask=False");
  Finalize_RT_FilterExpressions();
  EXPECT_FALSE(RtlHooks().OnModuleCreated);
}

}  // namespace
}  // namespace qw
