// The filter-expression parser and the SQL text utilities for scripts.
#include "base/Lists.h"
#include "base/Strings.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "data/DBCommon.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// A string literal can't be a template argument, so the wrapper's name lives in a named constexpr
// array. The array is part of the type: TExprNode wrapped with another array would be a different
// class, and the FKind, FPartial and other node entries below would not apply to it.
inline constexpr char cExprNode[] = "__TExprNode__Wrapper";
inline constexpr char cFieldInfo[] = "__TFieldInfo__Wrapper";
using WExprNode = TRecordWrapper<TExprNode, cExprNode>;
using WFieldInfo = TRecordWrapper<TDBFieldInfo, cFieldInfo>;

// An entry gives a C++ function, class or value its script name and, for routines and properties,
// the Pascal declaration or type as well. The two halves change together: a lambda's arguments
// follow the order of the text beside it. Enumerated record fields such as FKind go through
// Integer in both directions, while plain ones are bound straight to the member. Constants are
// typed as a byte except SQLSections, whose 16352 is above 255 and needs varWord.
const TEntry cEntries[] = {
    RecordType<WExprNode>("TExprNode"),
    RecordType<WFieldInfo>("TFieldInfo"),

    // A record the script made is filled in place; no record: False.
    Routine<+[](const WideString& Origin, const Variant& Info) {
      // A pointer is taken, not a copy, so what GetFieldInfo writes can be read back by the script
      // through DatabaseName, TableName and OriginalFieldName after the call.
      TDBFieldInfo* R = RecordArg<TDBFieldInfo>(Info);
      // R has to be tested first, because *R is formed on the right of the &&. A script gets False
      // in two cases: Info carried no such record, or GetFieldInfo itself answered False.
      return R && GetFieldInfo(Origin, *R);
    }>("GetFieldInfo", "function(const Origin: WideString; const FieldInfo: IDispatch): Boolean"),
    Routine<+[](const WideString& SQL, TDataSet* DataSet) { return GetIndexForOrderBy(SQL, DataSet); }>(
        "GetIndexForOrderBy", "function(const SQL: WideString; DataSet: TDataSet): TIndexDef"),
    Routine<+[](const WideString& SQL) { return GetTableNameFromSQL(SQL); }>(
        "GetTableNameFromSQL", "function(const SQL: WideString): WideString"),
    Routine<+[](const WideString& SQL) { return GetTableNameFromQuery(SQL); }>(
        "GetTableNameFromQuery", "function(const SQL: WideString): WideString"),
    RoutineByCount<+[](TParams* Params, const WideString& SQL, bool Native, const WideString& Quote) {
      // The lambda takes four arguments; cNoText is supplied for QuoteChar when a script stops
      // after Native.
      return AddParamSQLForDetail(Params, SQL, Native, Quote);
    }, cNoText>("AddParamSQLForDetail",
           "function(Params: TParams; SQL: WideString; Native: Boolean; QuoteChar: WideString): WideString"),
    // The script's text stands for the character pointer: it comes back as the text after the
    // token read.
    Routine<+[](Variant& P, Variant& Token, Integer CurSection) {
      // P may refer to the script's variable, so it is dereferenced before reading and again
      // before writing. The text is copied into a local because At points into these characters
      // and P is overwritten further down.
      const AnsiString Text = DerefVariant(P).AsString();
      // At is a cursor into Text, which must stay unchanged and alive until the remainder has been
      // copied out. The terminator from c_str marks the end, so an empty script text starts right
      // on the zero character.
      const char* At = Text.c_str();
      AnsiString Read;
      // The call moves At past what it read. With the text "select A", a token of six characters
      // leaves At on the space, so Read is "select" and the remainder is " A". Nothing is
      // remembered here between calls: the script has to pass the remainder and the current
      // section again each time.
      const TSQLToken Kind = NextSQLToken(At, Read, TSQLToken(CurSection));
      // The new string copies the characters from At to the terminator, so the script's value does
      // not depend on Text once the lambda ends. When the scan has reached the end, P becomes the
      // empty string.
      DerefVariant(P) = Variant(AnsiString(At));
      DerefVariant(Token) = Variant(Read);
      return Integer(Kind);
    }>("NextSQLToken", "function(var p: PChar; out Token: string; CurSection: TSQLToken): TSQLToken"),
    Routine<+[](const WideString& SQL) { return IsMultiTableQuery(SQL); }>("IsMultiTableQuery",
                                                                          "function(const SQL: WideString): Boolean"),
    Routine<+[](const WideString& SQL) { return SQLRequiresParams(SQL); }>("SQLRequiresParams",
                                                                          "function(const SQL: WideString): Boolean"),
    Method<TDBExprParser, +[](TDBExprParser* P, const WideString& Text, const Variant& Options, const Variant& ParserOptions,
                            const WideString& FieldName) {
      // Both texts go to the parser as UTF-8. The options arrive as Variants: SetBits gives the
      // mask of a script set and FromInteger turns that mask into the typed set SetExprParams
      // expects.
      P->SetExprParams(WideToUtf8(Text), TFilterOptions::FromInteger(SetBits(Options)),
                       TParserOptions::FromInteger(SetBits(ParserOptions)), WideToUtf8(FieldName));
    }>("SetExprParams", "procedure(const Text: WideString; Options: TFilterOptions; ParserOptions: TParserOptions; "
                        "const FieldName: WideString)"),

    Class<TDBExprParser>(),
    Class<TFilterExpr>(),

    // TCANOperator
    TypedConstant("coNOTDEFINED", coNOTDEFINED, varByte),
    TypedConstant("coISBLANK", coISBLANK, varByte),
    TypedConstant("coNOTBLANK", coNOTBLANK, varByte),
    TypedConstant("coEQ", coEQ, varByte),
    TypedConstant("coNE", coNE, varByte),
    TypedConstant("coGT", coGT, varByte),
    TypedConstant("coLT", coLT, varByte),
    TypedConstant("coGE", coGE, varByte),
    TypedConstant("coLE", coLE, varByte),
    TypedConstant("coNOT", coNOT, varByte),
    TypedConstant("coAND", coAND, varByte),
    TypedConstant("coOR", coOR, varByte),
    TypedConstant("coTUPLE2", coTUPLE2, varByte),
    TypedConstant("coFIELD2", coFIELD2, varByte),
    TypedConstant("coCONST2", coCONST2, varByte),
    TypedConstant("coMINUS", coMINUS, varByte),
    TypedConstant("coADD", coADD, varByte),
    TypedConstant("coSUB", coSUB, varByte),
    TypedConstant("coMUL", coMUL, varByte),
    TypedConstant("coDIV", coDIV, varByte),
    TypedConstant("coMOD", coMOD, varByte),
    TypedConstant("coREM", coREM, varByte),
    TypedConstant("coSUM", coSUM, varByte),
    TypedConstant("coCOUNT", coCOUNT, varByte),
    TypedConstant("coMIN", coMIN, varByte),
    TypedConstant("coMAX", coMAX, varByte),
    TypedConstant("coAVG", coAVG, varByte),
    TypedConstant("coCONT", coCONT, varByte),
    TypedConstant("coUDF2", coUDF2, varByte),
    TypedConstant("coCONTINUE2", coCONTINUE2, varByte),
    TypedConstant("coLIKE", coLIKE, varByte),
    TypedConstant("coIN", coIN, varByte),
    TypedConstant("coLIST2", coLIST2, varByte),
    TypedConstant("coUPPER", coUPPER, varByte),
    TypedConstant("coLOWER", coLOWER, varByte),
    TypedConstant("coFUNC2", coFUNC2, varByte),
    TypedConstant("coLISTELEM2", coLISTELEM2, varByte),
    TypedConstant("coASSIGN", coASSIGN, varByte),
    // NODEClass
    TypedConstant("nodeNULL", nodeNULL, varByte),
    TypedConstant("nodeUNARY", nodeUNARY, varByte),
    TypedConstant("nodeBINARY", nodeBINARY, varByte),
    TypedConstant("nodeCOMPARE", nodeCOMPARE, varByte),
    TypedConstant("nodeFIELD", nodeFIELD, varByte),
    TypedConstant("nodeCONST", nodeCONST, varByte),
    TypedConstant("nodeTUPLE", nodeTUPLE, varByte),
    TypedConstant("nodeCONTINUE", nodeCONTINUE, varByte),
    TypedConstant("nodeUDF", nodeUDF, varByte),
    TypedConstant("nodeLIST", nodeLIST, varByte),
    TypedConstant("nodeFUNC", nodeFUNC, varByte),
    TypedConstant("nodeLISTELEM", nodeLISTELEM, varByte),

    TypedConstant("CANEXPRSIZE", CANEXPRSIZE, varByte),
    TypedConstant("CANHDRSIZE", CANHDRSIZE, varByte),
    TypedConstant("CANEXPRVERSION", CANEXPRVERSION, varByte),
    // TParserOption
    TypedConstant("poExtSyntax", poExtSyntax, varByte),
    TypedConstant("poAggregate", poAggregate, varByte),
    TypedConstant("poDefaultExpr", poDefaultExpr, varByte),
    TypedConstant("poUseOrigNames", poUseOrigNames, varByte),
    TypedConstant("poFieldNameGiven", poFieldNameGiven, varByte),
    TypedConstant("poFieldDepend", poFieldDepend, varByte),
    // TExprNodeKind
    TypedConstant("enField", enField, varByte),
    TypedConstant("enConst", enConst, varByte),
    TypedConstant("enOperator", enOperator, varByte),
    TypedConstant("enFunc", enFunc, varByte),
    // TExprScopeKind
    TypedConstant("skField", skField, varByte),
    TypedConstant("skAgg", skAgg, varByte),
    TypedConstant("skConst", skConst, varByte),
    // TExprToken
    TypedConstant("etEnd", Int64(TExprToken::etEnd), varByte),
    TypedConstant("etSymbol", Int64(TExprToken::etSymbol), varByte),
    TypedConstant("etName", Int64(TExprToken::etName), varByte),
    TypedConstant("etLiteral", Int64(TExprToken::etLiteral), varByte),
    TypedConstant("etLParen", Int64(TExprToken::etLParen), varByte),
    TypedConstant("etRParen", Int64(TExprToken::etRParen), varByte),
    TypedConstant("etEQ", Int64(TExprToken::etEQ), varByte),
    TypedConstant("etNE", Int64(TExprToken::etNE), varByte),
    TypedConstant("etGE", Int64(TExprToken::etGE), varByte),
    TypedConstant("etLE", Int64(TExprToken::etLE), varByte),
    TypedConstant("etGT", Int64(TExprToken::etGT), varByte),
    TypedConstant("etLT", Int64(TExprToken::etLT), varByte),
    TypedConstant("etADD", Int64(TExprToken::etADD), varByte),
    TypedConstant("etSUB", Int64(TExprToken::etSUB), varByte),
    TypedConstant("etMUL", Int64(TExprToken::etMUL), varByte),
    TypedConstant("etDIV", Int64(TExprToken::etDIV), varByte),
    TypedConstant("etComma", Int64(TExprToken::etComma), varByte),
    TypedConstant("etLIKE", Int64(TExprToken::etLIKE), varByte),
    TypedConstant("etISNULL", Int64(TExprToken::etISNULL), varByte),
    TypedConstant("etISNOTNULL", Int64(TExprToken::etISNOTNULL), varByte),
    TypedConstant("etIN", Int64(TExprToken::etIN), varByte),
    // TSQLToken
    TypedConstant("stUnknown", stUnknown, varByte),
    TypedConstant("stTableName", stTableName, varByte),
    TypedConstant("stFieldName", stFieldName, varByte),
    TypedConstant("stAscending", stAscending, varByte),
    TypedConstant("stDescending", stDescending, varByte),
    TypedConstant("stSelect", stSelect, varByte),
    TypedConstant("stFrom", stFrom, varByte),
    TypedConstant("stWhere", stWhere, varByte),
    TypedConstant("stGroupBy", stGroupBy, varByte),
    TypedConstant("stHaving", stHaving, varByte),
    TypedConstant("stUnion", stUnion, varByte),
    TypedConstant("stPlan", stPlan, varByte),
    TypedConstant("stOrderBy", stOrderBy, varByte),
    TypedConstant("stForUpdate", stForUpdate, varByte),
    TypedConstant("stEnd", stEnd, varByte),
    TypedConstant("stPredicate", stPredicate, varByte),
    TypedConstant("stValue", stValue, varByte),
    TypedConstant("stIsNull", stIsNull, varByte),
    TypedConstant("stIsNotNull", stIsNotNull, varByte),
    TypedConstant("stLike", stLike, varByte),
    TypedConstant("stAnd", stAnd, varByte),
    TypedConstant("stOr", stOr, varByte),
    TypedConstant("stNumber", stNumber, varByte),
    TypedConstant("stAllFields", stAllFields, varByte),
    TypedConstant("stComment", stComment, varByte),
    TypedConstant("stDistinct", stDistinct, varByte),

    TypedConstant("SQLSections", 16352, varWord),

    Property<WExprNode, +[](WExprNode* W) { return Integer(W->Record.FKind); },
             +[](WExprNode* W, Integer V) { W->Record.FKind = TExprNodeKind(V); }>("FKind", "TExprNodeKind"),
    RecordField<WExprNode, &TExprNode::FPartial>("FPartial", "Boolean"),
    Property<WExprNode, +[](WExprNode* W) { return Integer(W->Record.FOperator); },
             +[](WExprNode* W, Integer V) { W->Record.FOperator = TCANOperator(V); }>("FOperator", "TCANOperator"),
    RecordField<WExprNode, &TExprNode::FData>("FData", "Variant"),
    Property<WExprNode, +[](WExprNode* W) { return Integer(W->Record.FDataType); },
             +[](WExprNode* W, Integer V) { W->Record.FDataType = TFieldType(V); }>("FDataType", "TFieldType"),
    RecordField<WExprNode, &TExprNode::FDataSize>("FDataSize", "Integer"),
    RecordField<WExprNode, &TExprNode::FArgs>("FArgs", "TList"),
    Property<WExprNode, +[](WExprNode* W) { return Integer(W->Record.FScopeKind); },
             +[](WExprNode* W, Integer V) { W->Record.FScopeKind = TExprScopeKind(V); }>("FScopeKind", "TExprScopeKind"),
    RecordField<WFieldInfo, &TDBFieldInfo::DatabaseName>("DatabaseName", "WideString"),
    RecordField<WFieldInfo, &TDBFieldInfo::TableName>("TableName", "WideString"),
    RecordField<WFieldInfo, &TDBFieldInfo::OriginalFieldName>("OriginalFieldName", "WideString"),
    Property<TDBExprParser, &TDBExprParser::DataSize>("DataSize", "Integer"),
    // Written only: the expression's dataset.
    [] {
      // The reader comes before the writer in Property's arguments, so the getter is named here to
      // get at SetDataSet. Building the entry in a lambda called on the spot gives a local copy
      // that can still be changed before it enters the const table.
      TEntry E = Property<TFilterExpr, &TFilterExpr::DataSet, &TFilterExpr::SetDataSet>("DataSet", "TDataSet");
      // Clearing the reader leaves the setter in place. Without this line a script could also read
      // DataSet from a TFilterExpr.
      E.Invoker = nullptr;
      return E;
    }(),
};

}  // namespace

// The table sits in an unnamed namespace, so other code reaches it through this reference. The
// unit is const and shared: a caller does not get a fresh object per call.
const bind::TUnit& DBCommon_2007() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. The language guarantees a single construction even if two threads make the first call
  // together.
  static const bind::TUnit Unit{"DBCommon_2007", cEntries};
  return Unit;
}

}  // namespace qw
