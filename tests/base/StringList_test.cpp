#include "base/StringList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <random>

#include "base/Collection.h"
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

std::vector<AnsiString> Items(TStrings& L) {
  std::vector<AnsiString> Result;
  for (Integer I = 0; I < L.Count(); ++I) Result.push_back(L[I]);
  return Result;
}

void SetItems(TStrings& L, std::initializer_list<const char*> Strings) {
  L.Clear();
  for (const char* S : Strings) L.Add(S);
}

struct TSortedAddCase {
  const char* Name;
  TDuplicates Duplicates;
  bool CaseSensitive;
  std::vector<AnsiString> Expected;  // empty: the adds raise
};

class SortedAdd : public testing::TestWithParam<TSortedAddCase> {};

TEST_P(SortedAdd, KeepsOrderAndAppliesTheDuplicatesRule) {
  const TSortedAddCase& C = GetParam();
  TStringList L;
  L.SetSorted(true);
  L.SetDuplicates(C.Duplicates);
  L.SetCaseSensitive(C.CaseSensitive);
  auto AddAll = [&] {
    for (const char* S : {"b", "a", "B", "c", "a"}) L.Add(S);
  };
  if (C.Expected.empty()) {
    try {
      AddAll();
      FAIL() << "expected a duplicate error";
    } catch (const EStringListError& E) {
      EXPECT_EQ(E.Message, "String list does not allow duplicates");
    }
    return;
  }
  AddAll();
  EXPECT_EQ(Items(L), C.Expected);
}

INSTANTIATE_TEST_SUITE_P(StringList, SortedAdd,
                         testing::Values(
                             // "B" equals "b" without case and is dropped, as is the second "a".
                             TSortedAddCase{"IgnoreCaseInsensitive", dupIgnore, false, {"a", "b", "c"}},
                             // Equal strings go before their equals (Find answers the first of them).
                             TSortedAddCase{"AcceptCaseInsensitive", dupAccept, false, {"a", "a", "B", "b", "c"}},
                             TSortedAddCase{"ErrorCaseInsensitive", dupError, false, {}},
                             // With case, the small letter sorts first: a < b < B < c.
                             TSortedAddCase{"IgnoreCaseSensitive", dupIgnore, true, {"a", "b", "B", "c"}}),
                         [](const testing::TestParamInfo<TSortedAddCase>& I) { return I.param.Name; });

TEST(StringList, OrdersAsThePeoplesComparisonDoes) {
  // The lists compare ASCII text without decoding it: the order must be AnsiCompareStr's and
  // AnsiCompareText's exactly.
  const char* Words[] = {"", "a", "A", "b", "B", "_", "ab", "Ab", "aB", "a_", "A1", "z", "Z", "[", "`", "abc", "ABC",
                         "Grüße", "grüsse", "GRÜSSE", "é", "E", "e",
                         // Eight bytes and more are compared a word at a time: the letters' edges
                         // ('@' 'A' 'Z' '[' '`' 'a' 'z' '{' DEL) in the last byte of a word, case
                         // differences before a decisive byte, text beyond ASCII after a word.
                         "abcdefg@", "abcdefgA", "abcdefga", "abcdefgZ", "abcdefgz", "abcdefg[", "abcdefg`", "abcdefg{",
                         "abcdefg\x7f", "abcdefgh", "ABCDEFGH", "abcdEfgh", "abcdefghi", "abcdefghI", "Abcdefghijk",
                         "abcdefghijz", "ABCDEFGHabcdefgh1", "abcdefghABCDEFGH2", "abcdefghabcdefgh", "abcdefghé",
                         "abcdefghE", "abcdefgé", "ABCDEFGHÉ"};
  auto Sign = [](int V) { return V < 0 ? -1 : V > 0 ? 1 : 0; };
  for (bool Case : {false, true}) {
    TStringList L;
    L.SetCaseSensitive(Case);
    L.SetSorted(true);
    L.SetDuplicates(dupAccept);
    for (const char* W : Words) L.Add(W);
    for (Integer I = 1; I < L.Count(); ++I) {
      int Expected = Case ? AnsiCompareStr(L[I - 1], L[I]) : AnsiCompareText(L[I - 1], L[I]);
      EXPECT_LE(Expected, 0) << L[I - 1] << " / " << L[I];
    }
    for (const char* A : Words)
      for (const char* B : Words) {
        int Expected = Sign(Case ? AnsiCompareStr(A, B) : AnsiCompareText(A, B));
        if (Expected == 0) continue;  // equal strings keep no particular order
        TStringList Pair;
        Pair.SetCaseSensitive(Case);
        Pair.Add(A);
        Pair.Add(B);
        Pair.SetSorted(true);
        EXPECT_EQ(Pair[0], Expected < 0 ? AnsiString(A) : AnsiString(B)) << A << " / " << B;
      }
  }
}

// Items keep strings of up to 22 bytes inside them and longer ones in blocks of their own. A
// random mix of edits on strings around that length must leave the list equal to a plain model.
TEST(StringList, EditsKeepStringsAndObjectsOfAnyLength) {
  std::mt19937 Random(7);
  auto Text = [&] {
    static const size_t Lengths[] = {0, 1, 21, 22, 23, 24, 100};
    AnsiString S(Lengths[Random() % std::size(Lengths)], '\0');
    for (char& C : S) C = "aZ\0\xC3\xA9 ~"[Random() % 6];
    return S;
  };
  TObject Objects[3];
  TStringList L;
  std::vector<std::pair<AnsiString, TObject*>> Model;
  for (int Step = 0; Step < 3000; ++Step) {
    Integer N = Integer(Model.size());
    Integer I = N ? Integer(Random() % size_t(N)) : 0, J = N ? Integer(Random() % size_t(N)) : 0;
    TObject* O = &Objects[Random() % 3];
    unsigned Op = N < 4 ? 0 : Random() % 10;  // inserts twice as often as deletes: the list grows
    switch (Op == 9 ? 0 : Op) {
      case 0: {
        AnsiString S = Text();
        Integer At = Integer(Random() % size_t(N + 1));
        L.InsertObject(At, S, O);
        Model.insert(Model.begin() + At, {S, O});
        break;
      }
      case 1:
        L.Delete(I);
        Model.erase(Model.begin() + I);
        break;
      case 2: {
        AnsiString S = Text();
        L.SetStrings(I, S);
        Model[size_t(I)].first = S;
        break;
      }
      case 3:
        L.SetObjects(I, O);
        Model[size_t(I)].second = O;
        break;
      case 4:
        L.Exchange(I, J);
        std::swap(Model[size_t(I)], Model[size_t(J)]);
        break;
      case 5: {
        L.Move(I, J);
        auto Moved = Model[size_t(I)];
        Model.erase(Model.begin() + I);
        Model.insert(Model.begin() + J, Moved);
        break;
      }
      case 6: {
        L.SetCaseSensitive(true);
        L.Sort();  // the order of equal strings is the sort's: take the model's from the list
        for (Integer K = 1; K < N; ++K) ASSERT_LE(AnsiCompareStr(L[K - 1], L[K]), 0);
        std::vector<std::pair<AnsiString, TObject*>> Sorted;
        for (Integer K = 0; K < N; ++K) Sorted.emplace_back(L[K], L.Objects(K));
        std::vector<std::pair<AnsiString, TObject*>> A = Model, B = Sorted;
        std::sort(A.begin(), A.end());
        std::sort(B.begin(), B.end());
        ASSERT_EQ(A, B);
        Model = Sorted;
        break;
      }
      case 7: L.SetCapacity(N + Integer(Random() % 3)); break;
      default: {
        TStringList Copy;
        Copy.Assign(&L);
        L.Clear();
        L.Assign(&Copy);
      }
    }
    ASSERT_EQ(L.Count(), Integer(Model.size()));
    for (Integer K = 0; K < L.Count(); ++K) {
      ASSERT_EQ(L[K], Model[size_t(K)].first) << "step " << Step << ", item " << K;
      ASSERT_EQ(L.Objects(K), Model[size_t(K)].second);
    }
  }
}

TEST(StringList, AddToSortedAnswersTheIndexOfTheExistingString) {
  TStringList L;
  L.SetSorted(true);
  L.Add("x");
  L.Add("m");
  EXPECT_EQ(L.Add("X"), 1);  // dupIgnore: where "x" is
  EXPECT_EQ(L.Count(), 2);
}

TEST(StringList, SwitchingCaseSensitivityResortsASortedList) {
  TStringList L;
  L.SetDuplicates(dupAccept);
  SetItems(L, {"b", "A", "B", "a"});
  L.SetSorted(true);  // without case: A and a are equal, their order is the sort's
  EXPECT_EQ(L.IndexOf("B"), 2);
  L.SetCaseSensitive(true);
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"a", "A", "b", "B"}));
  EXPECT_EQ(L.IndexOf("B"), 3);
  EXPECT_EQ(L.IndexOf("c"), -1);
}

TEST(StringList, FindGivesTheInsertPositionOfMissingStrings) {
  TStringList L;
  L.SetSorted(true);
  SetItems(L, {"d", "b", "f"});
  Integer Index = -1;
  EXPECT_FALSE(L.Find("c", Index));
  EXPECT_EQ(Index, 1);
  EXPECT_FALSE(L.Find("z", Index));
  EXPECT_EQ(Index, 3);
  EXPECT_TRUE(L.Find("D", Index));
  EXPECT_EQ(Index, 1);
}

TEST(StringList, SortedListsRefuseInsertAndPut) {
  TStringList L;
  L.SetSorted(true);
  L.Add("a");
  EXPECT_THROW(L.Insert(0, "b"), EStringListError);
  try {
    L.SetStrings(0, "b");
    FAIL();
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message, "Operation not allowed on sorted list");
  }
}

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList L;
  L.Add("a");
  try {
    L.Strings(5);
    FAIL();
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (5)");
  }
  EXPECT_THROW(L.Delete(-1), EStringListError);
  EXPECT_THROW(L.Insert(3, "x"), EStringListError);
  EXPECT_THROW(L.Objects(1), EStringListError);
}

struct TCommaCase {
  std::vector<AnsiString> Strings;
  const char* Text;
};

TEST(StringList, CommaTextQuotesWhatWouldNotSurviveTheTrip) {
  const TCommaCase Cases[] = {
      {{"a", "b"}, "a,b"},
      {{"a b", "c"}, "\"a b\",c"},             // a blank
      {{"x,y"}, "\"x,y\""},                    // the delimiter
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},  // quotes are doubled
      {{""}, "\"\""},                          // one empty string is not an empty list
      {{"", "a"}, ",a"},                       // an empty item needs no quotes among others
      {{"tab\there"}, "\"tab\there\""},        // a control character
      {{"Grüße"}, "Grüße"},                    // 8-bit text needs no quotes
      {{}, ""},
  };
  for (const TCommaCase& C : Cases) {
    TStringList L;
    for (const AnsiString& S : C.Strings) L.Add(S);
    EXPECT_EQ(L.CommaText(), C.Text);
    TStringList Back;
    Back.SetCommaText(C.Text);
    EXPECT_EQ(Items(Back), C.Strings) << C.Text;
  }
}

TEST(StringList, CommaTextParsesBlanksAndEmptyItems) {
  TStringList L;
  L.SetCommaText("  a, \"b c\" ,\"d\"\"e\",,");
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"a", "b c", "d\"e", "", ""}));
  L.SetCommaText("one two");  // a blank ends an unquoted item
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"one", "two"}));
  L.SetCommaText(std::string_view("a,b\0,c", 7));  // the text ends at a zero byte
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"a", "b"}));
}

TEST(StringList, DelimitedTextUsesItsOwnDelimiterAndQuote) {
  TStringList L;
  L.SetDelimiter(';');
  L.SetQuoteChar('\'');
  SetItems(L, {"a;b", "c", "it's"});
  EXPECT_EQ(L.DelimitedText(), "'a;b';c;'it''s'");
  EXPECT_EQ(L.CommaText(), "a;b,c,it's");
  L.SetDelimitedText("x;'y;z'");
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"x", "y;z"}));
  EXPECT_EQ(L.Delimiter(), ';');
}

TEST(StringList, NamesAndValues) {
  TStringList L;
  SetItems(L, {"Alpha=1", "beta=two=2", "plain", "=empty"});
  EXPECT_EQ(L.Names(0), "Alpha");
  EXPECT_EQ(L.Names(2), "");
  EXPECT_EQ(L.Names(3), "");
  EXPECT_EQ(L.Values("ALPHA"), "1");
  EXPECT_EQ(L.Values("beta"), "two=2");  // only the first separator splits
  EXPECT_EQ(L.Values("plain"), "");
  EXPECT_EQ(L.ValueFromIndex(1), "two=2");
  EXPECT_EQ(L.ValueFromIndex(2), "");
  EXPECT_EQ(L.IndexOfName("Beta"), 1);
  EXPECT_EQ(L.IndexOfName("plain"), -1);

  L.SetValues("alpha", "9");
  EXPECT_EQ(L[0], "alpha=9");  // the name as given replaces the old one
  L.SetValues("gamma", "3");
  EXPECT_EQ(L[4], "gamma=3");
  L.SetValues("beta", "");  // an empty value deletes the string
  EXPECT_EQ(L.IndexOfName("beta"), -1);
  L.SetValueFromIndex(0, "10");
  EXPECT_EQ(L[0], "alpha=10");

  L.SetNameValueSeparator(':');
  L.Add("key:value");
  EXPECT_EQ(L.Values("KEY"), "value");
}

TEST(StringList, TextTakesAnyLineBreak) {
  TStringList L;
  L.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"a", "b", "c", "d"}));
  L.SetText("x\n\n");
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"x", ""}));
  L.SetText("\n\r");  // LF then a lone CR: two empty lines
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"", ""}));
  L.SetText(std::string_view("n\0ul", 4));  // a NUL is text like any other
  EXPECT_EQ(L[0].size(), 4u);
  SetItems(L, {"one", "two"});
  EXPECT_EQ(L.Text(), AnsiString("one") + AnsiString(sLineBreak) + "two" + AnsiString(sLineBreak));
}

TEST(StringList, ChangeEventsBracketEachChangeAndEachUpdate) {
  TStringList L;
  std::vector<AnsiString> Log;
  L.OnChanging = [&](TObject* Sender) { Log.push_back(Sender == &L ? "changing" : "?"); };
  L.OnChange = [&](TObject*) { Log.push_back("change"); };
  L.Add("a");
  EXPECT_EQ(Log, (std::vector<AnsiString>{"changing", "change"}));
  Log.clear();
  L.BeginUpdate();
  L.Add("b");
  L.Delete(0);
  L.SetObjects(0, &L);
  EXPECT_EQ(Log, (std::vector<AnsiString>{"changing"}));
  L.EndUpdate();
  EXPECT_EQ(Log, (std::vector<AnsiString>{"changing", "change"}));
  Log.clear();
  L.Clear();
  L.Clear();  // nothing to clear: no events
  EXPECT_EQ(Log.size(), 2u);
}

TEST(StringList, ObjectsTravelWithTheirStrings) {
  TStringList L, Other;
  TObject A, B;
  L.AddObject("b", &B);
  L.AddObject("a", &A);
  L.SetSorted(true);
  EXPECT_EQ(L.Objects(0), &A);
  EXPECT_EQ(L.IndexOfObject(&B), 1);
  Other.Add("old");
  Other.Assign(&L);
  EXPECT_EQ(Items(Other), (std::vector<AnsiString>{"a", "b"}));
  EXPECT_EQ(Other.Objects(1), &B);
  Other.Move(1, 0);
  EXPECT_EQ(Other.Objects(0), &B);
  Other.Exchange(0, 1);
  EXPECT_EQ(Other[0], "a");
  EXPECT_TRUE(Other.Equals(&L));
}

TEST(StringList, CustomSortOrdersByTheCallersRule) {
  TStringList L;
  SetItems(L, {"ccc", "a", "bb", "dddd"});
  L.CustomSort([](TStringList* List, Integer I, Integer J) {
    return Integer(List->Strings(J).size()) - Integer(List->Strings(I).size());
  });
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"dddd", "ccc", "bb", "a"}));
}

TEST(StringList, AssignFromAnotherClassRaisesConvertError) {
  TStringList L;
  TCollection Other(TCollectionItem::StaticClass());
  const std::pair<TPersistent*, const char*> Cases[] = {
      {nullptr, "Cannot assign a nil to a TStringList"},
      {&Other, "Cannot assign a TCollection to a TStringList"},
  };
  for (auto [Source, Message] : Cases) {
    try {
      L.Assign(Source);
      FAIL() << Message;
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message, Message);
    }
  }
}

// Assign clears before it copies: a list assigned to itself keeps what it holds, as AddStrings of
// itself does.
TEST(StringList, AssignedToItselfKeepsItsStringsAndObjects) {
  TStringList L;
  SetItems(L, {"a", "b", "c", "d"});
  L.SetObjects(1, &L);
  L.SetDelimiter(';');
  L.Assign(&L);
  EXPECT_EQ(Items(L), (std::vector<AnsiString>{"a", "b", "c", "d"}));
  EXPECT_EQ(L.Objects(1), &L);
  EXPECT_EQ(L.Delimiter(), ';');
}

TEST(StringList, SavesAndLoadsFilesAndStreams) {
  auto Path = std::filesystem::temp_directory_path() / "qw_stringlist_test.txt";
  TStringList L;
  SetItems(L, {"first", "", "third"});
  L.SaveToFile(Path.string());
  TStringList Back;
  Back.LoadFromFile(Path.string());
  EXPECT_TRUE(Back.Equals(&L));
  std::filesystem::remove(Path);
  EXPECT_THROW(Back.LoadFromFile(Path.string()), EFOpenError);

  TStringStream Stream("x\r\ny");
  Stream.SetPosition(3);  // loading reads from the position on
  Back.LoadFromStream(&Stream);
  EXPECT_EQ(Items(Back), (std::vector<AnsiString>{"y"}));
}

// A named pipe holds no lines to load: it is refused at once rather than waited on for a writer.
TEST(StringList, LoadFromFileRefusesANamedPipe) {
  test::TTempFolder Temp;
  test::TNamedPipe Pipe(Temp.Path("lines.txt"));
  ASSERT_TRUE(Pipe.Made());
  TStringList L;
  AnsiString Message;
  EXPECT_TRUE(Pipe.EndsWithoutWaiting([&] {
    try {
      L.LoadFromFile(Pipe.Path());
    } catch (const EFOpenError& E) {
      Message = E.Message;
    }
  })) << "waited on the pipe";
  EXPECT_EQ(Message, "Cannot open file \"" + Pipe.Path() + "\". not a regular file");
}

TEST(HashedStringList, FindsStringsAndNamesAfterEveryChange) {
  THashedStringList L;
  SetItems(L, {"Alpha=1", "beta=2", "gamma"});
  EXPECT_EQ(L.IndexOf("GAMMA"), 2);
  EXPECT_EQ(L.IndexOfName("BETA"), 1);
  L.Delete(0);
  EXPECT_EQ(L.IndexOf("gamma"), 1);
  EXPECT_EQ(L.IndexOfName("alpha"), -1);
  L.Insert(0, "delta=4");
  EXPECT_EQ(L.IndexOfName("Delta"), 0);
  L.SetStrings(0, "epsilon");
  EXPECT_EQ(L.IndexOf("delta=4"), -1);
  L.SetCaseSensitive(true);
  EXPECT_EQ(L.IndexOf("GAMMA"), -1);
  EXPECT_EQ(L.IndexOf("gamma"), 2);
  L.Add("gamma");
  EXPECT_EQ(L.IndexOf("gamma"), 2);  // the first of equal strings
}

// An adapter that logs what the lists tell it; counted, so a list's reference keeps it.
class TLoggingAdapter : public TInterfacedObject, public IStringsAdapter {
  QW_INTERFACES(TInterfacedObject, IStringsAdapter)
public:
  explicit TLoggingAdapter(std::string* ALog) : Log(ALog) {}
  void ReferenceStrings(TStrings* S) override { *Log += "ref " + IntToStr(S->Count()) + ";"; }
  void ReleaseStrings() override { *Log += "release;"; }
  std::string* Log;
};

TEST(StringList, PersistsThroughItsInterfaceAndTellsItsAdapter) {
  TStringList L;
  ComPtr<IStreamPersist> Persist;
  ASSERT_TRUE(Supports(static_cast<TObject*>(&L), Persist));
  SetItems(L, {"a", "b"});
  TStringStream Stream("");
  Persist->SaveToStream(&Stream);  // the list's own step, overrides included
  Stream.SetPosition(0);
  TStringList Back;
  ComPtr<IStreamPersist>(static_cast<IStreamPersist*>(Back.FindInterface(IStreamPersist::IID)))
      ->LoadFromStream(&Stream);
  EXPECT_EQ(Items(Back), (std::vector<AnsiString>{"a", "b"}));
  EXPECT_EQ(Persist->AddRef(), -1);  // not counted: the list's maker frees it

  std::string Log;
  ComPtr<IStringsAdapter> First(new TLoggingAdapter(&Log)), Second(new TLoggingAdapter(&Log));
  {
    TStringList Adapted;
    Adapted.Add("x");
    Adapted.SetStringsAdapter(First.Get());
    EXPECT_EQ(Adapted.StringsAdapter(), First.Get());
    Adapted.SetStringsAdapter(Second.Get());
    First.Reset();  // the list let go of it: this was the last reference
  }
  EXPECT_EQ(Log, "ref 1;release;ref 1;release;");  // the list lets its adapter go when it is freed
  EXPECT_EQ(static_cast<TLoggingAdapter*>(Second.Get())->RefCount(), 1);
}

TEST(StringList, TextAndDelimitedTextFollowTheLineBreakAndTheStrictDelimiter) {
  const struct {
    const char* LineBreak;  // nil: the default
    bool Strict;
    const char* Text;  // read into the list as Text (LineBreak) or DelimitedText
    std::vector<AnsiString> Items;
    const char* Back;  // Text or DelimitedText of the list
  } Cases[] = {
      {"|", false, "a|b||c|", {"a", "b", "", "c"}, "a|b||c|"},
      {"<br>", false, "one<br>two", {"one", "two"}, "one<br>two<br>"},
      {nullptr, false, " a b,c ", {"a", "b", "c"}, "a,b,c"},
      {nullptr, true, " a b,c ", {" a b", "c "}, " a b,c "},
      {nullptr, true, "x,\"y,z\",", {"x", "y,z", ""}, "x,\"y,z\","},
  };
  for (const auto& C : Cases) {
    TStringList L;
    if (C.LineBreak) {
      L.SetLineBreak(C.LineBreak);
      L.SetText(C.Text);
      EXPECT_EQ(L.Text(), C.Back) << C.Text;
    } else {
      L.SetStrictDelimiter(C.Strict);
      L.SetDelimitedText(C.Text);
      EXPECT_EQ(L.DelimitedText(), C.Back) << C.Text;
    }
    EXPECT_EQ(Items(L), C.Items) << C.Text;
  }
}

}  // namespace
}  // namespace qw
