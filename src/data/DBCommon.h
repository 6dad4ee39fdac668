// The filter language and the SQL text utilities. TDBExprParser reads a filter, default-value,
// constraint or aggregate expression into a tree of TExprNode records that TFilterExpr owns and
// evaluates against the dataset's current record:
//
//   expr    := or
//   or      := and { 'or' and }
//   and     := not { 'and' not }
//   not     := 'not' not | compare
//   compare := sum [ ('=' | '<>' | '<' | '>' | '<=' | '>=' | 'like') sum | 'is' ['not'] 'null'
//                   | 'in' '(' list ')' ]
//   sum     := product { ('+' | '-') product }
//   product := unary { ('*' | '/') unary }
//   unary   := '-' unary | primary
//   primary := number | 'string' | field | [field name] | "field name" | name '(' list ')' | '(' expr ')'
//
// Field names and keywords are read without regard to case. A string compared with '=' that ends
// in '*' matches by its prefix unless foNoPartialCompare is set; 'like' takes '%' for any run of
// characters and '_' for one. Comparisons with Null are false.
#pragma once

#include <memory>
#include <vector>

#include "data/DB.h"

namespace qw {

QW_ENUM(TCANOperator, coNOTDEFINED, coISBLANK, coNOTBLANK, coEQ, coNE, coGT, coLT, coGE, coLE, coNOT, coAND, coOR,
        coTUPLE2, coFIELD2, coCONST2, coMINUS, coADD, coSUB, coMUL, coDIV, coMOD, coREM, coSUM, coCOUNT, coMIN, coMAX,
        coAVG, coCONT, coUDF2, coCONTINUE2, coLIKE, coIN, coLIST2, coUPPER, coLOWER, coFUNC2, coLISTELEM2, coASSIGN)
QW_ENUM(NODEClass, nodeNULL, nodeUNARY, nodeBINARY, nodeCOMPARE, nodeFIELD, nodeCONST, nodeTUPLE, nodeCONTINUE,
        nodeUDF, nodeLIST, nodeFUNC, nodeLISTELEM)
QW_ENUM(TParserOption, poExtSyntax, poAggregate, poDefaultExpr, poUseOrigNames, poFieldNameGiven, poFieldDepend)
QW_SET(TParserOptions, TParserOption)
QW_ENUM(TExprNodeKind, enField, enConst, enOperator, enFunc)
QW_ENUM(TExprScopeKind, skField, skAgg, skConst)
// Scoped: other units of the library use some of these names.
enum class TExprToken : Byte { etEnd, etSymbol, etName, etLiteral, etLParen, etRParen, etEQ, etNE, etGE, etLE, etGT,
  etLT, etADD, etSUB, etMUL, etDIV, etComma, etLIKE, etISNULL, etISNOTNULL, etIN };
QW_ENUM_INFO(TExprToken, etEnd, etSymbol, etName, etLiteral, etLParen, etRParen, etEQ, etNE, etGE, etLE, etGT, etLT,
             etADD, etSUB, etMUL, etDIV, etComma, etLIKE, etISNULL, etISNOTNULL, etIN)
QW_ENUM(TSQLToken, stUnknown, stTableName, stFieldName, stAscending, stDescending, stSelect, stFrom, stWhere,
        stGroupBy, stHaving, stUnion, stPlan, stOrderBy, stForUpdate, stEnd, stPredicate, stValue, stIsNull,
        stIsNotNull, stLike, stAnd, stOr, stNumber, stAllFields, stComment, stDistinct)
QW_SET(TSQLTokens, TSQLToken)

inline constexpr Byte CANEXPRSIZE = 10;
inline constexpr Byte CANHDRSIZE = 8;
inline constexpr Byte CANEXPRVERSION = 2;
inline constexpr TSQLTokens SQLSections{stSelect, stFrom, stWhere, stGroupBy, stHaving, stUnion, stPlan, stOrderBy,
                                        stForUpdate};

/// A node of an expression tree: a field, a constant, an operator with its operands (Left,
/// Right, or Args for functions and lists) or a function.
struct TExprNode {
  TExprNode* FNext = nullptr;
  TExprNodeKind FKind = enField;
  bool FPartial = false;
  TCANOperator FOperator = coNOTDEFINED;
  Variant FData;
  TExprNode* FLeft = nullptr;
  TExprNode* FRight = nullptr;
  TFieldType FDataType = ftUnknown;
  Integer FDataSize = 0;
  TList* FArgs = nullptr;
  TExprScopeKind FScopeKind = skField;
};

/// An expression tree over a dataset: it owns its nodes and evaluates against the record the
/// dataset's state selects.
class TFilterExpr : public TObject {
  QW_CLASS(TFilterExpr, TObject)
public:
  TFilterExpr(TDataSet* DataSet, TFilterOptions Options, TParserOptions ParserOptions = {});
  ~TFilterExpr() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value) { FDataSet = Value; }
  TExprNode* Root() const { return FRoot; }
  void SetRoot(TExprNode* Node) { FRoot = Node; }
  TFilterOptions Options() const { return FOptions; }
  TParserOptions ParserOptions() const { return FParserOptions; }
  TExprNode* NewNode(TExprNodeKind Kind, TCANOperator Operator, const Variant& Data, TExprNode* Left,
                     TExprNode* Right);
  /// The value of the expression for the current record (Null when it has none).
  Variant Evaluate() const;
  /// Whether the current record meets the condition (a Null answer does not).
  bool Accepts() const;
  /// The value of an aggregate expression over the dataset's records from First to Last: the
  /// dataset's cursor is moved; the caller keeps its place.
  Variant Aggregate(const std::function<bool(const std::function<void()>&)>& ForEachRecord) const;
  /// Whether the expression holds an aggregate function.
  bool IsAggregate() const { return FHasAggregate; }
  void SetHasAggregate() { FHasAggregate = true; }
  /// The fields the expression reads.
  const std::vector<TField*>& Fields() const { return FFields; }
  void AddField(TField* Field);

private:
  friend struct TFilterExprLists;
  Variant Eval(const TExprNode* Node) const;
  Variant EvalFunction(const TExprNode* Node) const;
  Variant Compare(const TExprNode* Node) const;
  TDataSet* FDataSet;
  TFilterOptions FOptions;
  TParserOptions FParserOptions;
  TExprNode* FRoot = nullptr;
  std::vector<std::unique_ptr<TExprNode>> FNodes;
  std::vector<std::unique_ptr<TList>> FLists;
  std::vector<TField*> FFields;
  bool FHasAggregate = false;
};

/// Reads an expression of the filter language (the class library's TExprParser). EDatabaseError names what it did not expect and
/// where ("Syntax error at position 7: ...").
class TDBExprParser : public TObject {
  QW_CLASS(TDBExprParser, TObject)
public:
  TDBExprParser(TDataSet* DataSet, std::string_view Text, TFilterOptions Options, TParserOptions ParserOptions = {},
              std::string_view FieldName = {});
  ~TDBExprParser() override;
  /// Reads Text anew.
  void SetExprParams(std::string_view Text, TFilterOptions Options, TParserOptions ParserOptions,
                     std::string_view FieldName);
  TFilterExpr* FilterExpr() const { return FFilter.get(); }
  /// Hands the tree over to the caller.
  std::unique_ptr<TFilterExpr> TakeFilter() { return std::move(FFilter); }
  Integer DataSize() const { return FDataSize; }

private:
  TDataSet* FDataSet;
  std::unique_ptr<TFilterExpr> FFilter;
  Integer FDataSize = 0;
};

/// Parses a filter (or, with poAggregate, an aggregate) expression of DataSet.
std::unique_ptr<TFilterExpr> ParseFilter(TDataSet* DataSet, std::string_view Text, TFilterOptions Options,
                                         TParserOptions ParserOptions = {});

// ---- SQL text

/// The next token of SQL text from P (moved past it) and its text; CurSection is the section the
/// text is in.
TSQLToken NextSQLToken(const char*& P, AnsiString& Token, TSQLToken CurSection);
/// The table of a one-table SELECT (empty for a join or text that is no SELECT).
WideString GetTableNameFromSQL(std::u16string_view SQL);
WideString GetTableNameFromQuery(std::u16string_view SQL);
/// Whether the SELECT reads more than one table (a join, a comma list, a union).
bool IsMultiTableQuery(std::u16string_view SQL);
/// Whether the text names parameters (":Name" outside quotes).
bool SQLRequiresParams(std::u16string_view SQL);
/// The index of DataSet whose fields are the SQL's ORDER BY fields (nullptr: none).
TIndexDef* GetIndexForOrderBy(std::u16string_view SQL, TDataSet* DataSet);
/// Adds to SQL a condition that each of Params equals its column, the value as a parameter
/// (":Name"), never pasted into the text: "select * from T where A = :A and B = :B". QuoteChar
/// quotes the column names.
WideString AddParamSQLForDetail(TParams* Params, std::u16string_view SQL, bool Native, std::u16string_view QuoteChar = {});

/// The parts of a field's origin ("Database.Table.Field" or "Table.Field").
struct TDBFieldInfo {
  WideString DatabaseName, TableName, OriginalFieldName;
};
bool GetFieldInfo(std::u16string_view Origin, TDBFieldInfo& FieldInfo);

}  // namespace qw
