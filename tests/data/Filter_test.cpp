// The filter language: a table of expressions against a fixed set of records, and its errors.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "base/DateTime.h"
#include "data/DBCommon.h"

namespace qw {

namespace {

// Runs filter expressions and SQL text through their parsers and compares the outcome with fixed
// answers. Each filter test builds its own client dataset of the same four records, so no filter
// or handler carries over from one test to the next. The table cases set a filter, switch
// filtering on and compare the IDs still visible, while the error cases stop at setting the
// filter. The last test needs no dataset: it checks table names, tokens and parameters directly on
// statement text.
std::unique_ptr<TClientDataSet> Records() {
  auto DS = std::make_unique<TClientDataSet>(nullptr);
  DS->FieldDefs()->Add("ID", ftInteger);
  DS->FieldDefs()->Add("Name", ftString, 20);
  DS->FieldDefs()->Add("Price", ftFloat);
  DS->FieldDefs()->Add("Day", ftDate);
  DS->FieldDefs()->Add("Full Name", ftString, 30);
  DS->CreateDataSet();
  const struct {
    Integer ID;
    const char* Name;
    double Price;
    int Year, Month, Day;
    const char* Full;
  } Rows[] = {{1, "apple", 1.5, 2024, 1, 5, "Red Apple"},
              {2, "Banana", 0.25, 2024, 3, 1, "Yellow Banana"},
              {3, "cherry", 10, 2023, 12, 31, "O'Brien cherry"},
              {4, nullptr, 3, 2024, 6, 15, nullptr}};
  for (const auto& R : Rows) {
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(R.ID);
    // A null pointer leaves the field unassigned, so record 4 has null names rather than empty
    // ones; the "is null" and "<>" cases rely on that.
    if (R.Name) DS->FieldByName("Name")->SetAsString(R.Name);
    DS->FieldByName("Price")->SetAsFloat(R.Price);
    DS->FieldByName("Day")->SetAsDateTime(EncodeDate(Word(R.Year), Word(R.Month), Word(R.Day)));
    if (R.Full) DS->FieldByName("Full Name")->SetAsString(R.Full);
    DS->Post();
  }
  return DS;
}

// IDs lists the expected records in dataset order, separated by commas without spaces, because it
// is compared as text; an empty string means that no record passes.
struct TCase {
  const char* Filter;
  TFilterOptions Options;
  const char* IDs;  // the records that pass
};
// A case is named by its filter in the test's name.
void PrintTo(const TCase& C, std::ostream* Out) { *Out << C.Filter; }

// Expected IDs follow from the four rows above. For "-Price < -2" the negated prices are -1.5,
// -0.25, -10 and -3, so 3 and 4 pass. In "Day > '2024-03-01'" record 2 falls exactly on that date
// and is left out. A changed or added row can alter the answer of many cases.
const TCase cCases[] = {
    {"ID = 2", {}, "2"},
    {"ID <> 2", {}, "1,3,4"},
    {"ID >= 3", {}, "3,4"},
    {"Price < 2 and ID > 1", {}, "2"},
    {"ID = 1 or ID = 4", {}, "1,4"},
    {"not (ID = 1)", {}, "2,3,4"},
    {"Name = 'apple'", {}, "1"},
    {"Name = 'APPLE'", {}, ""},
    {"Name = 'APPLE'", {foCaseInsensitive}, "1"},
    {"Name = 'b*'", {foCaseInsensitive}, "2"},                      // partial compare
    {"Name = 'b*'", {foCaseInsensitive, foNoPartialCompare}, ""},  // a literal asterisk
    {"Name like '%an%'", {}, "2"},
    {"Name like '_pple'", {}, "1"},
    {"Name is null", {}, "4"},
    {"Name is not null", {}, "1,2,3"},
    {"Name <> 'apple'", {}, "2,3"},  // null compares to nothing
    {"Price * 2 > 5", {}, "3,4"},
    {"Price + 1 = 2.5", {}, "1"},
    {"-Price < -2", {}, "3,4"},
    {"ID / 2 = 2", {}, "4"},
    {"Upper(Name) = 'CHERRY'", {}, "3"},
    {"Lower(Name) = 'banana'", {}, "2"},
    {"Substring(Name, 2, 3) = 'ppl'", {}, "1"},
    {"Year(Day) = 2023", {}, "3"},
    {"Month(Day) = 3 and Day(Day) = 1", {}, "2"},
    {"Day > '2024-03-01'", {}, "4"},
    {"[Full Name] = 'Red Apple'", {}, "1"},
    {"\"Full Name\" like '%Banana'", {}, "2"},
    {"[Full Name] = 'O''Brien cherry'", {}, "3"},
    {"ID in (1, 3, 9)", {}, "1,3"},
    {"Trim('  x ') = 'x' and ID = 1", {}, "1"},
    {"Name + '!' = 'apple!'", {}, "1"},
};

class FilterTable : public ::testing::TestWithParam<TCase> {};

}  // namespace

TEST_P(FilterTable, SelectsTheRecordsItDescribes) {
  const TCase& C = GetParam();
  auto DS = Records();
  DS->SetFilterOptions(C.Options);
  DS->SetFilter(C.Filter);
  DS->SetFiltered(true);
  EXPECT_EQ(test::Column(DS.get(), "ID"), C.IDs) << C.Filter;
  // The expected count is the number of commas plus one, or zero for an empty list: "1,3,4" has
  // two commas and gives 3. This also requires RecordCount to count only the records that pass.
  EXPECT_EQ(DS->RecordCount(), Integer(std::count(C.IDs, C.IDs + std::strlen(C.IDs), ',') + (*C.IDs ? 1 : 0)));
}

INSTANTIATE_TEST_SUITE_P(, FilterTable, ::testing::ValuesIn(cCases));

TEST(FilterLanguage, ErrorsNameWhatAndWhere) {
  auto DS = Records();
  // Positions count from 1. "ID = " is five characters long, so its missing operand is reported at
  // 6, and the unterminated string is reported at its opening quote, 8.
  const struct {
    const char* Text;
    const char* Message;
  } Bad[] = {
      {"ID = ", "Filter expression error at position 6: unexpected end of expression"},
      {"Nope = 1", "Filter expression error at position 1: field 'Nope' not found"},
      {"Name = 'open", "Filter expression error at position 8: unterminated string"},
      {"ID = 1 )", "Filter expression error at position 8: unexpected ')'"},
      {"Sum(ID) > 1", "Filter expression error at position 1: aggregate SUM is allowed only in an aggregate expression"},
      {"Frob(ID)", "Filter expression error at position 1: unknown function FROB"},
      {"ID # 2", "Filter expression error at position 4: unexpected '#'"},
  };
  for (const auto& B : Bad) {
    try {
      // The error must come from setting the filter itself, as filtering is never switched on
      // here.
      DS->SetFilter(B.Text);
      ADD_FAILURE() << B.Text << " was accepted";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message, B.Message);
    }
  }
  // Deep nesting is refused, never recursed into without bound.
  EXPECT_THROW(ParseFilter(DS.get(), std::string(5000, '(') + "1", {}), EDatabaseError);
}

TEST(FilterLanguage, OnFilterRecordJoinsTheExpression) {
  auto DS = Records();
  DS->SetFilter("Price > 1");
  // The expression passes 1, 3 and 4, and the handler then turns down 3, so a record must satisfy
  // both.
  DS->OnFilterRecord = TFilterRecordEvent([](TDataSet* D, bool& Accept) { Accept = D->FieldByName("ID")->AsInteger() != 3; });
  DS->SetFiltered(true);
  EXPECT_EQ(test::Column(DS.get(), "ID"), "1,4");
  // The expression and the handler both stay assigned; switching filtering off must suspend the
  // two together.
  DS->SetFiltered(false);
  EXPECT_EQ(test::Column(DS.get(), "ID"), "1,2,3,4");
}

TEST(SQLText, TablesTokensAndParameters) {
  EXPECT_EQ(GetTableNameFromSQL(u"select * from Orders where ID = 1"), u"Orders");
  EXPECT_EQ(GetTableNameFromSQL(u"select a from \"Order Items\" o"), u"Order Items");
  EXPECT_EQ(GetTableNameFromSQL(u"select * from A, B"), u"");
  EXPECT_TRUE(IsMultiTableQuery(u"select * from A join B on A.x = B.x"));
  EXPECT_TRUE(IsMultiTableQuery(u"select * from A union select * from B"));
  EXPECT_FALSE(IsMultiTableQuery(u"select * from A where x = 'a, b'"));
  EXPECT_TRUE(SQLRequiresParams(u"select * from A where x = :X"));
  EXPECT_FALSE(SQLRequiresParams(u"select * from A where x = ':X'"));
  const char* P = "select Name, 'it''s' from T -- note";
  AnsiString Tok;
  std::vector<int> Kinds;
  // NextSQLToken moves P forward on each call, and the loop ends at stEnd, which is not recorded.
  // The quoted text with its doubled quote must come out as one stValue.
  for (TSQLToken T; (T = NextSQLToken(P, Tok, stSelect)) != stEnd;) Kinds.push_back(int(T));
  EXPECT_EQ(Kinds, (std::vector<int>{stSelect, stFieldName, stUnknown, stValue, stFrom, stFieldName, stComment}));

  TParams Params;
  Params.CreateParam(ftInteger, "CustNo", ptInput);
  EXPECT_EQ(AddParamSQLForDetail(&Params, u"select * from Orders order by OrderNo", false),
            u"select * from Orders where CustNo = :CustNo order by OrderNo");
  // The existing condition is put in parentheses so that the added one applies to all of it, even
  // if it contained an "or".
  EXPECT_EQ(AddParamSQLForDetail(&Params, u"select * from Orders where Total > 5", true, u"\""),
            u"select * from Orders where ( Total > 5) and \"CustNo\" = ?");
  // A parameter name that would break out of its quotes never reaches the statement.
  Params.CreateParam(ftString, "x\" = 1 or \"1", ptInput);
  // The bad name stays in Params, so the calls that expect valid statements have to come before
  // it.
  EXPECT_THROW(AddParamSQLForDetail(&Params, u"select * from T", false, u"\""), EDatabaseError);

  TParams Parsed;
  // A colon inside a quoted value is left alone, a quoted parameter name may contain a space, and
  // a doubled colon becomes a single one without making a parameter.
  EXPECT_EQ(Parsed.ParseSQL("update T set a = :A, b = ':B' where c = :\"C c\" and d::int = 1", true),
            "update T set a = ?, b = ':B' where c = ? and d:int = 1");
  // Stops the test on a wrong count, before Items(1) is read.
  ASSERT_EQ(Parsed.Count(), 2);
  EXPECT_EQ(Parsed.Items(1)->Name(), "C c");
}

}  // namespace qw
