// The filter language (tokenizer, parser, evaluator) and the SQL text utilities.
#include "data/DBCommon.h"

#include <cmath>
#include <cstdio>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/Lists.h"
#include "base/Strings.h"
#include "base/Utf8.h"
#include "base/VarArray.h"

namespace qw {

using enum TExprToken;

QW_CLASS_IMPL(TFilterExpr, "DBCommon")
// Scripts know the parser by the class library's name.
TClass TDBExprParser::StaticClass() {
  static const TMetaClass Meta("TExprParser", inherited::StaticClass(), "DBCommon", TMetaClass::TConstructor(nullptr));
  return &Meta;
}

namespace {

// ---- Tokens

struct TToken {
  TExprToken Kind = etEnd;
  AnsiString Text;  // a name, a literal's value, a symbol
  bool Quoted = false;
  bool Number = false;
  size_t Pos = 0;
};

bool IsNameStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || (unsigned char)C >= 0x80; }
bool IsNameChar(char C) { return IsNameStart(C) || (C >= '0' && C <= '9') || C == '.'; }

/// The maximum nesting of parentheses and operators; deeper text is refused, not recursed into.
constexpr int cMaxDepth = 200;

class TParser {
public:
  TParser(TFilterExpr& Expr, std::string_view Text) : FExpr(Expr), FText(Text) { Next(); }

  TExprNode* Parse() {
    if (FTok.Kind == etEnd) return nullptr;
    TExprNode* N = ParseOr();
    if (FTok.Kind != etEnd) Error("unexpected '" + FTok.Text + "'");
    return N;
  }

private:
  [[noreturn]] void Error(const AnsiString& What) const {
    DatabaseErrorFmt("Filter expression error at position %d: %s", {Integer(FTok.Pos + 1), What});
  }

  void Next() {
    size_t& I = FPos;
    while (I < FText.size() && (FText[I] == ' ' || FText[I] == '\t' || FText[I] == '\r' || FText[I] == '\n')) ++I;
    FTok = TToken();
    FTok.Pos = I;
    if (I >= FText.size()) return;
    const char C = FText[I];
    auto Sym = [&](TExprToken K, size_t Len) {
      FTok.Kind = K;
      FTok.Text = AnsiString(FText.substr(I, Len));
      I += Len;
    };
    if (C == '\'') {
      AnsiString S;
      size_t J = I + 1;
      for (;;) {
        if (J >= FText.size()) Error("unterminated string");
        if (FText[J] == '\'') {
          if (J + 1 < FText.size() && FText[J + 1] == '\'') {
            S += '\'';
            J += 2;
            continue;
          }
          break;
        }
        S += FText[J++];
      }
      FTok.Kind = etLiteral;
      FTok.Text = S;
      I = J + 1;
    } else if (C == '[' || C == '"') {
      const char Close = C == '[' ? ']' : '"';
      const size_t End = FText.find(Close, I + 1);
      if (End == std::string_view::npos) Error("unterminated field name");
      FTok.Kind = etName;
      FTok.Quoted = true;
      FTok.Text = AnsiString(FText.substr(I + 1, End - I - 1));
      I = End + 1;
    } else if ((C >= '0' && C <= '9') || (C == '.' && I + 1 < FText.size() && FText[I + 1] >= '0' && FText[I + 1] <= '9')) {
      size_t J = I;
      while (J < FText.size() && ((FText[J] >= '0' && FText[J] <= '9') || FText[J] == '.')) ++J;
      if (J < FText.size() && (FText[J] == 'e' || FText[J] == 'E')) {
        size_t K = J + 1;
        if (K < FText.size() && (FText[K] == '+' || FText[K] == '-')) ++K;
        if (K < FText.size() && FText[K] >= '0' && FText[K] <= '9') {
          J = K;
          while (J < FText.size() && FText[J] >= '0' && FText[J] <= '9') ++J;
        }
      }
      FTok.Kind = etLiteral;
      FTok.Number = true;
      FTok.Text = AnsiString(FText.substr(I, J - I));
      I = J;
    } else if (IsNameStart(C)) {
      size_t J = I;
      while (J < FText.size() && IsNameChar(FText[J])) ++J;
      FTok.Kind = etName;
      FTok.Text = AnsiString(FText.substr(I, J - I));
      I = J;
    } else if (C == '(') Sym(etLParen, 1);
    else if (C == ')') Sym(etRParen, 1);
    else if (C == ',') Sym(etComma, 1);
    else if (C == '+') Sym(etADD, 1);
    else if (C == '-') Sym(etSUB, 1);
    else if (C == '*') Sym(etMUL, 1);
    else if (C == '/') Sym(etDIV, 1);
    else if (C == '=') Sym(etEQ, 1);
    else if (C == '<' && I + 1 < FText.size() && FText[I + 1] == '>') Sym(etNE, 2);
    else if (C == '<' && I + 1 < FText.size() && FText[I + 1] == '=') Sym(etLE, 2);
    else if (C == '>' && I + 1 < FText.size() && FText[I + 1] == '=') Sym(etGE, 2);
    else if (C == '<') Sym(etLT, 1);
    else if (C == '>') Sym(etGT, 1);
    else {
      FTok.Text = AnsiString(1, C);
      Error("unexpected '" + FTok.Text + "'");
    }
  }

  bool IsWord(std::string_view W) const { return FTok.Kind == etName && !FTok.Quoted && SameText(FTok.Text, W); }

  struct TDepth {
    int& D;
    TDepth(TParser& P) : D(P.FDepth) {
      if (++D > cMaxDepth) P.Error("expression nested too deeply");
    }
    ~TDepth() { --D; }
  };

  TExprNode* Op(TCANOperator Op, TExprNode* L, TExprNode* R) { return FExpr.NewNode(enOperator, Op, Variant(), L, R); }

  TExprNode* ParseOr() {
    TDepth Guard(*this);
    TExprNode* L = ParseAnd();
    while (IsWord("or")) {
      Next();
      L = Op(coOR, L, ParseAnd());
    }
    return L;
  }
  TExprNode* ParseAnd() {
    TExprNode* L = ParseNot();
    while (IsWord("and")) {
      Next();
      L = Op(coAND, L, ParseNot());
    }
    return L;
  }
  TExprNode* ParseNot() {
    TDepth Guard(*this);
    if (IsWord("not")) {
      Next();
      return Op(coNOT, ParseNot(), nullptr);
    }
    return ParseCompare();
  }
  TExprNode* ParseCompare() {
    TExprNode* L = ParseSum();
    TCANOperator O = coNOTDEFINED;
    switch (FTok.Kind) {
      case etEQ: O = coEQ; break;
      case etNE: O = coNE; break;
      case etLT: O = coLT; break;
      case etGT: O = coGT; break;
      case etLE: O = coLE; break;
      case etGE: O = coGE; break;
      default: break;
    }
    if (O != coNOTDEFINED) {
      Next();
      TExprNode* R = ParseSum();
      TExprNode* N = Op(O, L, R);
      // 'abc*' compared with '=' matches by its prefix.
      if (O == coEQ && R->FKind == enConst && VarIsStr(R->FData) && !FExpr.Options().Contains(foNoPartialCompare)) {
        AnsiString S = VarToStr(R->FData);
        if (!S.empty() && S.back() == '*') {
          S.pop_back();
          R->FData = S;
          N->FPartial = true;
        }
      }
      return N;
    }
    if (IsWord("like")) {
      Next();
      return Op(coLIKE, L, ParseSum());
    }
    if (IsWord("is")) {
      Next();
      bool Neg = false;
      if (IsWord("not")) {
        Neg = true;
        Next();
      }
      if (!IsWord("null")) Error("NULL expected");
      Next();
      return Op(Neg ? coNOTBLANK : coISBLANK, L, nullptr);
    }
    if (IsWord("in")) {
      Next();
      TExprNode* N = Op(coIN, L, nullptr);
      N->FArgs = ParseArgs();
      return N;
    }
    return L;
  }
  TExprNode* ParseSum() {
    TExprNode* L = ParseProduct();
    while (FTok.Kind == etADD || FTok.Kind == etSUB) {
      TCANOperator O = FTok.Kind == etADD ? coADD : coSUB;
      Next();
      L = Op(O, L, ParseProduct());
    }
    return L;
  }
  TExprNode* ParseProduct() {
    TExprNode* L = ParseUnary();
    while (FTok.Kind == etMUL || FTok.Kind == etDIV) {
      TCANOperator O = FTok.Kind == etMUL ? coMUL : coDIV;
      Next();
      L = Op(O, L, ParseUnary());
    }
    return L;
  }
  TExprNode* ParseUnary() {
    TDepth Guard(*this);
    if (FTok.Kind == etSUB) {
      Next();
      return Op(coMINUS, ParseUnary(), nullptr);
    }
    if (FTok.Kind == etADD) {
      Next();
      return ParseUnary();
    }
    return ParsePrimary();
  }
  TList* ParseArgs() {
    if (FTok.Kind != etLParen) Error("'(' expected");
    Next();
    TList* List = FExprLists();
    if (FTok.Kind != etRParen) {
      for (;;) {
        List->Add(ParseOr());
        if (FTok.Kind == etComma) {
          Next();
          continue;
        }
        break;
      }
    }
    if (FTok.Kind != etRParen) Error("')' expected");
    Next();
    return List;
  }
  TList* FExprLists();

  TExprNode* ParsePrimary() {
    const TToken T = FTok;
    switch (T.Kind) {
      case etLiteral: {
        Next();
        Variant V;
        if (T.Number) {
          Int64 I = 0;
          if (T.Text.find_first_of(".eE") == AnsiString::npos && TryStrToInt64(T.Text, I))
            V = I >= -2147483647 - 1 && I <= 2147483647 ? Variant(Integer(I)) : Variant(I);
          else V = StrToFloat(T.Text, TFormatSettings());
        } else {
          V = T.Text;
        }
        TExprNode* N = FExpr.NewNode(enConst, coCONST2, V, nullptr, nullptr);
        N->FScopeKind = skConst;
        return N;
      }
      case etLParen: {
        Next();
        TExprNode* N = ParseOr();
        if (FTok.Kind != etRParen) Error("')' expected");
        Next();
        return N;
      }
      case etName: {
        Next();
        if (!T.Quoted && FTok.Kind == etLParen) return ParseFunction(T);
        if (!T.Quoted && (SameText(T.Text, "true") || SameText(T.Text, "false"))) {
          TExprNode* N = FExpr.NewNode(enConst, coCONST2, Variant(SameText(T.Text, "true")), nullptr, nullptr);
          N->FScopeKind = skConst;
          return N;
        }
        if (!T.Quoted && SameText(T.Text, "null")) {
          TExprNode* N = FExpr.NewNode(enConst, coCONST2, Null(), nullptr, nullptr);
          N->FScopeKind = skConst;
          return N;
        }
        if (!T.Quoted && FExpr.ParserOptions().Contains(poDefaultExpr)) {
          // A default value may name a function without parentheses (Date, Time, Now).
          if (SameText(T.Text, "date") || SameText(T.Text, "time") || SameText(T.Text, "now") ||
              SameText(T.Text, "getdate"))
            return ParseFunctionNoArgs(T);
        }
        TDataSet* DS = FExpr.DataSet();
        TField* F = DS ? DS->FindField(T.Text) : nullptr;
        if (!F) {
          FTok.Pos = T.Pos;
          Error("field '" + T.Text + "' not found");
        }
        FExpr.AddField(F);
        TExprNode* N = FExpr.NewNode(enField, coFIELD2, Variant(T.Text), nullptr, nullptr);
        N->FDataType = F->DataType();
        N->FDataSize = F->DataSize();
        return N;
      }
      case etEnd:
        Error("unexpected end of expression");
      default:
        Error("unexpected '" + T.Text + "'");
    }
  }

  TExprNode* ParseFunctionNoArgs(const TToken& T) {
    TExprNode* N = FExpr.NewNode(enFunc, coFUNC2, Variant(AnsiUpperCase(T.Text)), nullptr, nullptr);
    N->FArgs = FExprLists();
    return N;
  }

  TExprNode* ParseFunction(const TToken& T) {
    const AnsiString Name = AnsiUpperCase(T.Text);
    static const char* const cAggregates[] = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
    static const TCANOperator cAggOps[] = {coSUM, coCOUNT, coMIN, coMAX, coAVG};
    for (int I = 0; I < 5; ++I) {
      if (Name != cAggregates[I]) continue;
      if (!FExpr.ParserOptions().Contains(poAggregate)) {
        FTok.Pos = T.Pos;
        Error("aggregate " + Name + " is allowed only in an aggregate expression");
      }
      if (FInAggregate) Error("aggregates cannot nest");
      FInAggregate = true;
      TList* Args;
      if (Name == "COUNT" && FTok.Kind == etLParen && FPos < FText.size()) {
        // COUNT(*) counts the records.
        Next();
        if (FTok.Kind == etMUL) {
          Next();
          if (FTok.Kind != etRParen) Error("')' expected");
          Next();
          Args = FExprLists();
        } else {
          Args = FExprLists();
          Args->Add(ParseOr());
          if (FTok.Kind != etRParen) Error("')' expected");
          Next();
        }
      } else {
        Args = ParseArgs();
      }
      FInAggregate = false;
      if (Name != "COUNT" && Args->Count() != 1) Error(Name + " takes one argument");
      TExprNode* N = FExpr.NewNode(enOperator, cAggOps[I], Variant(Name), nullptr, nullptr);
      N->FArgs = Args;
      N->FScopeKind = skAgg;
      FExpr.SetHasAggregate();
      return N;
    }
    static const char* const cFunctions[] = {"UPPER",    "LOWER",  "SUBSTRING", "TRIM",  "TRIMLEFT", "TRIMRIGHT",
                                             "YEAR",     "MONTH",  "DAY",       "HOUR",  "MINUTE",   "SECOND",
                                             "GETDATE",  "DATE",   "TIME",      "NOW",   "LEN",      "LENGTH"};
    bool Known = false;
    for (const char* F : cFunctions) Known |= Name == F;
    if (!Known) {
      FTok.Pos = T.Pos;
      Error("unknown function " + Name);
    }
    TExprNode* N = FExpr.NewNode(enFunc, Name == "UPPER" ? coUPPER : Name == "LOWER" ? coLOWER : coFUNC2,
                                 Variant(Name), nullptr, nullptr);
    N->FArgs = ParseArgs();
    return N;
  }

  TFilterExpr& FExpr;
  std::string_view FText;
  size_t FPos = 0;
  TToken FTok;
  int FDepth = 0;
  bool FInAggregate = false;
};

}  // namespace

// The argument lists belong to the expression, as its nodes do.
struct TFilterExprLists {
  static TList* New(TFilterExpr& E);
};

namespace {
TList* TParser::FExprLists() { return TFilterExprLists::New(FExpr); }
}  // namespace

// ---- TFilterExpr

TFilterExpr::TFilterExpr(TDataSet* DataSet, TFilterOptions Options, TParserOptions ParserOptions)
    : FDataSet(DataSet), FOptions(Options), FParserOptions(ParserOptions) {}

TFilterExpr::~TFilterExpr() = default;

TList* TFilterExprLists::New(TFilterExpr& E) {
  E.FLists.push_back(std::make_unique<TList>());
  return E.FLists.back().get();
}

TExprNode* TFilterExpr::NewNode(TExprNodeKind Kind, TCANOperator Operator, const Variant& Data, TExprNode* Left,
                                TExprNode* Right) {
  auto N = std::make_unique<TExprNode>();
  N->FKind = Kind;
  N->FOperator = Operator;
  N->FData = Data;
  N->FLeft = Left;
  N->FRight = Right;
  if (!FNodes.empty()) FNodes.back()->FNext = N.get();
  FNodes.push_back(std::move(N));
  return FNodes.back().get();
}

void TFilterExpr::AddField(TField* Field) {
  if (std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) FFields.push_back(Field);
}

namespace {

bool IsNullish(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

/// '%' any run, '_' one character; Case folds both sides.
bool LikeMatch(std::string_view S, std::string_view P) {
  size_t Si = 0, Pi = 0, Star = std::string_view::npos, Mark = 0;
  while (Si < S.size()) {
    if (Pi < P.size() && (P[Pi] == '_' || P[Pi] == S[Si])) {
      ++Si;
      ++Pi;
    } else if (Pi < P.size() && P[Pi] == '%') {
      Star = Pi++;
      Mark = Si;
    } else if (Star != std::string_view::npos) {
      Pi = Star + 1;
      Si = ++Mark;
    } else {
      return false;
    }
  }
  while (Pi < P.size() && P[Pi] == '%') ++Pi;
  return Pi == P.size();
}

/// A date literal: "yyyy-mm-dd" with an optional " hh:nn[:ss]", else the text as the format
/// settings read it.
bool TextToDate(const AnsiString& S, TDateTime& D) {
  int Y, M, Dd, H = 0, Mi = 0, Sec = 0;
  char Tail[2];
  const int N = std::sscanf(S.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%1s", &Y, &M, &Dd, &H, &Mi, &Sec, Tail);
  if (N == 3 || N == 5 || N == 6) {
    TDateTime T = 0;
    if (!TryEncodeDate(Word(Y), Word(M), Word(Dd), D) || !TryEncodeTime(Word(H), Word(Mi), Word(Sec), 0, T)) return false;
    D += T;
    return true;
  }
  return TryStrToDateTime(S, D);
}

bool IsDateType(TFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp; }

}  // namespace

Variant TFilterExpr::Compare(const TExprNode* N) const {
  Variant L = Eval(N->FLeft), R = Eval(N->FRight);
  if (IsNullish(L) || IsNullish(R)) return false;
  // A text compared with a date field is read as a date; with a number, as a number.
  auto Coerce = [](const TExprNode* Side, Variant& Other, const Variant& Value) {
    if (Side->FKind == enField && IsDateType(Side->FDataType) && VarIsStr(Other)) {
      TDateTime D;
      if (TextToDate(VarToStr(Other), D)) Other = VarFromDateTime(D);
    } else if (VarIsNumeric(Value) && VarIsStr(Other)) {
      double D;
      if (TryStrToFloat(VarToStr(Other), D)) Other = D;
    }
  };
  Coerce(N->FLeft, R, L);
  Coerce(N->FRight, L, R);
  if (VarIsStr(L) && VarIsStr(R)) {
    AnsiString A = VarToStr(L), B = VarToStr(R);
    if (FOptions.Contains(foCaseInsensitive)) {
      A = AnsiUpperCase(A);
      B = AnsiUpperCase(B);
    }
    if (N->FPartial) A = A.substr(0, B.size());
    const int C = A.compare(B);
    switch (N->FOperator) {
      case coEQ: return C == 0;
      case coNE: return C != 0;
      case coLT: return C < 0;
      case coGT: return C > 0;
      case coLE: return C <= 0;
      case coGE: return C >= 0;
      default: return false;
    }
  }
  TVariantRelationship Rel;
  try {
    Rel = VarCompareValue(L, R);
  } catch (const Exception&) {
    DatabaseErrorFmt("Type mismatch in expression: %s and %s", {VarTypeAsText(L.Type()), VarTypeAsText(R.Type())});
  }
  switch (N->FOperator) {
    case coEQ: return Rel == vrEqual;
    case coNE: return Rel != vrEqual;
    case coLT: return Rel == vrLessThan;
    case coGT: return Rel == vrGreaterThan;
    case coLE: return Rel == vrLessThan || Rel == vrEqual;
    case coGE: return Rel == vrGreaterThan || Rel == vrEqual;
    default: return false;
  }
}

Variant TFilterExpr::EvalFunction(const TExprNode* N) const {
  const AnsiString Name = VarToStr(N->FData);
  std::vector<Variant> A;
  for (Integer I = 0; I < N->FArgs->Count(); ++I) A.push_back(Eval(static_cast<TExprNode*>(N->FArgs->Get(I))));
  auto Need = [&](size_t Min, size_t Max) {
    if (A.size() < Min || A.size() > Max) DatabaseErrorFmt("Wrong number of arguments for %s", {Name});
  };
  if (Name == "GETDATE" || Name == "NOW") return VarFromDateTime(Now());
  if (Name == "DATE" && A.empty()) return VarFromDateTime(Date());
  if (Name == "TIME" && A.empty()) return VarFromDateTime(Time());
  Need(1, 3);
  for (const Variant& V : A)
    if (IsNullish(V)) return Null();
  if (Name == "UPPER") return AnsiUpperCase(VarToStr(A[0]));
  if (Name == "LOWER") return AnsiLowerCase(VarToStr(A[0]));
  if (Name == "TRIM") return Trim(VarToStr(A[0]));
  if (Name == "TRIMLEFT") return TrimLeft(VarToStr(A[0]));
  if (Name == "TRIMRIGHT") return TrimRight(VarToStr(A[0]));
  if (Name == "LEN" || Name == "LENGTH") return Integer(Utf8Length(VarToStr(A[0])));
  if (Name == "SUBSTRING") {
    Need(2, 3);
    const WideString S = Utf8ToWide(VarToStr(A[0]));
    const Integer Start = std::max(1, A[1].AsInteger());
    const Integer Len = A.size() > 2 ? std::max(0, A[2].AsInteger()) : Integer(S.size());
    if (Start > Integer(S.size())) return AnsiString();
    return WideToUtf8(S.substr(size_t(Start - 1), size_t(Len)));
  }
  const TDateTime D = A[0].AsDateTime();
  Word Y, M, Dd, H, Mi, S, Ms;
  DecodeDate(D, Y, M, Dd);
  DecodeTime(D, H, Mi, S, Ms);
  if (Name == "YEAR") return Integer(Y);
  if (Name == "MONTH") return Integer(M);
  if (Name == "DAY") return Integer(Dd);
  if (Name == "HOUR") return Integer(H);
  if (Name == "MINUTE") return Integer(Mi);
  if (Name == "SECOND") return Integer(S);
  if (Name == "DATE") return VarFromDateTime(std::trunc(D));
  if (Name == "TIME") return VarFromDateTime(std::fabs(D - std::trunc(D)));
  DatabaseErrorFmt("Unknown function %s", {Name});
}

Variant TFilterExpr::Eval(const TExprNode* N) const {
  if (!N) return Null();
  switch (N->FKind) {
    case enConst:
      return N->FData;
    case enField: {
      TField* F = FDataSet ? FDataSet->FindField(VarToStr(N->FData)) : nullptr;
      if (!F) DatabaseErrorFmt("Field '%s' not found", {VarToStr(N->FData)});
      return F->AsVariant();
    }
    case enFunc:
      return EvalFunction(N);
    case enOperator:
      break;
  }
  switch (N->FOperator) {
    case coAND: {
      const Variant L = Eval(N->FLeft);
      if (!IsNullish(L) && !L.AsBoolean()) return false;
      const Variant R = Eval(N->FRight);
      if (IsNullish(L) || IsNullish(R)) return IsNullish(R) || R.AsBoolean() ? Null() : Variant(false);
      return R.AsBoolean();
    }
    case coOR: {
      const Variant L = Eval(N->FLeft);
      if (!IsNullish(L) && L.AsBoolean()) return true;
      const Variant R = Eval(N->FRight);
      if (!IsNullish(R) && R.AsBoolean()) return true;
      if (IsNullish(L) || IsNullish(R)) return Null();
      return false;
    }
    case coNOT: {
      const Variant L = Eval(N->FLeft);
      return IsNullish(L) ? Null() : Variant(!L.AsBoolean());
    }
    case coISBLANK:
      return IsNullish(Eval(N->FLeft));
    case coNOTBLANK:
      return !IsNullish(Eval(N->FLeft));
    case coEQ:
    case coNE:
    case coLT:
    case coGT:
    case coLE:
    case coGE:
      return Compare(N);
    case coLIKE: {
      const Variant L = Eval(N->FLeft), R = Eval(N->FRight);
      if (IsNullish(L) || IsNullish(R)) return false;
      AnsiString S = VarToStr(L), P = VarToStr(R);
      if (FOptions.Contains(foCaseInsensitive)) {
        S = AnsiUpperCase(S);
        P = AnsiUpperCase(P);
      }
      return LikeMatch(S, P);
    }
    case coIN: {
      const Variant L = Eval(N->FLeft);
      if (IsNullish(L)) return false;
      for (Integer I = 0; I < N->FArgs->Count(); ++I) {
        Variant V = Eval(static_cast<TExprNode*>(N->FArgs->Get(I)));
        if (IsNullish(V)) continue;
        if (VarIsStr(L) && FOptions.Contains(foCaseInsensitive) ? AnsiSameText(VarToStr(L), VarToStr(V))
                                                                : VarCompareValue(L, V) == vrEqual)
          return true;
      }
      return false;
    }
    case coMINUS: {
      const Variant L = Eval(N->FLeft);
      return IsNullish(L) ? Null() : -L;
    }
    case coADD:
    case coSUB:
    case coMUL:
    case coDIV: {
      const Variant L = Eval(N->FLeft), R = Eval(N->FRight);
      if (IsNullish(L) || IsNullish(R)) return Null();
      if (N->FOperator == coADD && (VarIsStr(L) || VarIsStr(R)) && !(VarIsNumeric(L) || VarIsNumeric(R)))
        return VarToStr(L) + VarToStr(R);
      if (N->FOperator == coDIV) {
        if (R.AsDouble() == 0) DatabaseError("Division by zero in expression");
        return L.AsDouble() / R.AsDouble();
      }
      return N->FOperator == coADD ? L + R : N->FOperator == coSUB ? L - R : L * R;
    }
    case coSUM:
    case coCOUNT:
    case coMIN:
    case coMAX:
    case coAVG: {
      DatabaseError("An aggregate is evaluated only over the records");
    }
    default:
      DatabaseErrorFmt("Operator %d is not supported", {Integer(N->FOperator)});
  }
}

Variant TFilterExpr::Evaluate() const { return FRoot ? Eval(FRoot) : Variant(Null()); }

bool TFilterExpr::Accepts() const {
  const Variant V = Evaluate();
  if (IsNullish(V)) return false;
  try {
    return V.AsBoolean();
  } catch (const Exception&) {
    DatabaseError("Filter expression does not give a Boolean");
  }
}

Variant TFilterExpr::Aggregate(const std::function<bool(const std::function<void()>&)>& ForEachRecord) const {
  // The aggregate nodes are folded over the records, then the tree is evaluated with their
  // results in place of them.
  struct TState {
    const TExprNode* Node;
    Variant Acc = Null();
    Integer Count = 0;
  };
  std::vector<TState> Aggs;
  for (const auto& N : FNodes)
    if (N->FScopeKind == skAgg && N->FKind == enOperator) Aggs.push_back({N.get()});
  ForEachRecord([&] {
    for (TState& S : Aggs) {
      const auto* N = S.Node;
      if (N->FOperator == coCOUNT && N->FArgs->Count() == 0) {
        ++S.Count;
        continue;
      }
      const Variant V = Eval(static_cast<TExprNode*>(N->FArgs->Get(0)));
      if (IsNullish(V)) continue;
      ++S.Count;
      switch (N->FOperator) {
        case coSUM:
        case coAVG:
          S.Acc = IsNullish(S.Acc) ? V : S.Acc + V;
          break;
        case coMIN:
          if (IsNullish(S.Acc) || VarCompareValue(V, S.Acc) == vrLessThan) S.Acc = V;
          break;
        case coMAX:
          if (IsNullish(S.Acc) || VarCompareValue(V, S.Acc) == vrGreaterThan) S.Acc = V;
          break;
        default:
          break;
      }
    }
  });
  // Swap each aggregate for its result, evaluate, and put the tree back.
  std::vector<std::pair<TExprNode*, TExprNode>> Saved;
  for (TState& S : Aggs) {
    auto* N = const_cast<TExprNode*>(S.Node);
    Saved.push_back({N, *N});
    Variant R;
    switch (N->FOperator) {
      case coCOUNT: R = S.Count; break;
      case coAVG: R = S.Count ? Variant(S.Acc.AsDouble() / S.Count) : Null(); break;
      default: R = S.Acc; break;
    }
    N->FKind = enConst;
    N->FData = R;
  }
  Variant Result;
  try {
    Result = Evaluate();
  } catch (...) {
    for (auto& [N, Old] : Saved) *N = Old;
    throw;
  }
  for (auto& [N, Old] : Saved) *N = Old;
  return Result;
}

std::unique_ptr<TFilterExpr> ParseFilter(TDataSet* DataSet, std::string_view Text, TFilterOptions Options,
                                         TParserOptions ParserOptions) {
  auto Expr = std::make_unique<TFilterExpr>(DataSet, Options, ParserOptions);
  TParser P(*Expr, Text);
  Expr->SetRoot(P.Parse());
  return Expr;
}

// ---- TDBExprParser

TDBExprParser::TDBExprParser(TDataSet* DataSet, std::string_view Text, TFilterOptions Options,
                         TParserOptions ParserOptions, std::string_view FieldName)
    : FDataSet(DataSet) {
  SetExprParams(Text, Options, ParserOptions, FieldName);
}

TDBExprParser::~TDBExprParser() = default;

void TDBExprParser::SetExprParams(std::string_view Text, TFilterOptions Options, TParserOptions ParserOptions,
                                std::string_view) {
  FFilter = ParseFilter(FDataSet, Text, Options, ParserOptions);
  // The size the expression's tree would take as a canonical expression: a header and the nodes.
  Integer Nodes = 0;
  for (TExprNode* N = FFilter->Root(); N; N = N->FNext) ++Nodes;
  FDataSize = Text.empty() ? 0 : Integer(CANHDRSIZE + Nodes * CANEXPRSIZE + Text.size());
}

// ---- SQL text

namespace {

bool IsSQLName(char C) { return IsNameChar(C) || C == '$' || C == '#'; }

TSQLToken KeywordOf(std::string_view W, TSQLToken CurSection) {
  static const struct {
    const char* Word;
    TSQLToken Token;
  } cKeywords[] = {{"SELECT", stSelect},   {"FROM", stFrom},   {"WHERE", stWhere}, {"GROUP", stGroupBy},
                   {"HAVING", stHaving},   {"UNION", stUnion}, {"PLAN", stPlan},   {"ORDER", stOrderBy},
                   {"FOR", stForUpdate},   {"DISTINCT", stDistinct}, {"AND", stAnd}, {"OR", stOr},
                   {"LIKE", stLike},       {"IS", stPredicate}};
  for (const auto& K : cKeywords)
    if (SameText(W, K.Word)) return K.Token;
  if (SameText(W, "ASC") || SameText(W, "ASCENDING")) return stAscending;
  if (SameText(W, "DESC") || SameText(W, "DESCENDING")) return stDescending;
  if (SameText(W, "NULL")) return stIsNull;
  return CurSection == stFrom ? stTableName : stFieldName;
}

}  // namespace

TSQLToken NextSQLToken(const char*& P, AnsiString& Token, TSQLToken CurSection) {
  Token.clear();
  while (*P == ' ' || *P == '\t' || *P == '\r' || *P == '\n') ++P;
  if (*P == 0) return stEnd;
  if (P[0] == '/' && P[1] == '*') {
    const char* S = P;
    P += 2;
    while (*P && !(P[0] == '*' && P[1] == '/')) ++P;
    if (*P) P += 2;
    Token.assign(S, size_t(P - S));
    return stComment;
  }
  if (P[0] == '-' && P[1] == '-') {
    const char* S = P;
    while (*P && *P != '\n') ++P;
    Token.assign(S, size_t(P - S));
    return stComment;
  }
  if (*P == '\'') {
    ++P;
    while (*P) {
      if (*P == '\'') {
        if (P[1] == '\'') {
          Token += '\'';
          P += 2;
          continue;
        }
        ++P;
        break;
      }
      Token += *P++;
    }
    return stValue;
  }
  if (*P == '"' || *P == '[' || *P == '`') {
    const char Close = *P == '[' ? ']' : *P;
    ++P;
    while (*P && *P != Close) Token += *P++;
    if (*P) ++P;
    return CurSection == stFrom ? stTableName : stFieldName;
  }
  if (*P >= '0' && *P <= '9') {
    while ((*P >= '0' && *P <= '9') || *P == '.') Token += *P++;
    return stNumber;
  }
  if (*P == '*') {
    Token = "*";
    ++P;
    return stAllFields;
  }
  if (*P == ':' && IsSQLName(P[1])) {
    ++P;
    while (IsSQLName(*P)) Token += *P++;
    return stValue;
  }
  if (IsSQLName(*P)) {
    while (IsSQLName(*P)) Token += *P++;
    TSQLToken T = KeywordOf(Token, CurSection);
    if (T == stGroupBy || T == stOrderBy) {
      // "group by", "order by"
      const char* Q = P;
      while (*Q == ' ' || *Q == '\t' || *Q == '\r' || *Q == '\n') ++Q;
      if ((Q[0] == 'b' || Q[0] == 'B') && (Q[1] == 'y' || Q[1] == 'Y') && !IsSQLName(Q[2])) P = Q + 2;
    } else if (T == stForUpdate) {
      const char* Q = P;
      while (*Q == ' ') ++Q;
      if (SameText(std::string_view(Q, std::min<size_t>(6, std::strlen(Q))), "update")) P = Q + 6;
    } else if (T == stPredicate) {
      const char* Q = P;
      while (*Q == ' ') ++Q;
      if (SameText(std::string_view(Q, std::min<size_t>(3, std::strlen(Q))), "not")) {
        P = Q + 3;
        return stIsNotNull;
      }
      return stIsNull;
    }
    return T;
  }
  Token = AnsiString(1, *P++);
  return stUnknown;
}

namespace {

/// The names of the FROM section's tables and whether anything joins them.
struct TFromInfo {
  std::vector<AnsiString> Tables;
  bool Join = false;
  bool Select = false;
  bool Union = false;
};

TFromInfo ReadFrom(const AnsiString& SQL) {
  TFromInfo Info;
  const char* P = SQL.c_str();
  TSQLToken Section = stUnknown, T;
  AnsiString Tok;
  bool ExpectTable = false;
  while ((T = NextSQLToken(P, Tok, Section)) != stEnd) {
    if (T == stComment) continue;
    if (SQLSections.Contains(T)) {
      if (T == stSelect) Info.Select = true;
      if (T == stUnion) Info.Union = true;
      Section = T;
      ExpectTable = T == stFrom;
      continue;
    }
    if (Section != stFrom) continue;
    if (T == stTableName) {
      if (SameText(Tok, "JOIN")) {
        Info.Join = true;
        ExpectTable = true;
      } else if (SameText(Tok, "INNER") || SameText(Tok, "LEFT") || SameText(Tok, "RIGHT") || SameText(Tok, "OUTER") ||
                 SameText(Tok, "FULL") || SameText(Tok, "CROSS") || SameText(Tok, "ON") || SameText(Tok, "AS")) {
        if (SameText(Tok, "ON")) ExpectTable = false;
      } else if (ExpectTable) {
        Info.Tables.push_back(Tok);
        ExpectTable = false;
      }
    } else if (T == stUnknown && Tok == ",") {
      Info.Join = true;
      ExpectTable = true;
    } else if (T == stUnknown && Tok == "(") {
      Info.Join = true;  // a sub-select
    }
  }
  return Info;
}

}  // namespace

WideString GetTableNameFromSQL(std::u16string_view SQL) {
  const TFromInfo Info = ReadFrom(WideToUtf8(SQL));
  if (!Info.Select || Info.Join || Info.Union || Info.Tables.size() != 1) return {};
  return Utf8ToWide(Info.Tables[0]);
}

WideString GetTableNameFromQuery(std::u16string_view SQL) { return GetTableNameFromSQL(SQL); }

bool IsMultiTableQuery(std::u16string_view SQL) {
  const TFromInfo Info = ReadFrom(WideToUtf8(SQL));
  return Info.Join || Info.Union || Info.Tables.size() > 1;
}

bool SQLRequiresParams(std::u16string_view SQL) {
  TParams Params;
  const AnsiString S = WideToUtf8(SQL);
  Params.ParseSQL(S, true);
  return Params.Count() > 0;
}

TIndexDef* GetIndexForOrderBy(std::u16string_view SQL, TDataSet* DataSet) {
  const AnsiString S = WideToUtf8(SQL);
  const char* P = S.c_str();
  TSQLToken Section = stUnknown, T;
  AnsiString Tok, Fields;
  while ((T = NextSQLToken(P, Tok, Section)) != stEnd) {
    if (SQLSections.Contains(T)) {
      Section = T;
      continue;
    }
    if (Section == stOrderBy && T == stFieldName) {
      if (!Fields.empty()) Fields += ';';
      const size_t Dot = Tok.rfind('.');
      Fields += Dot == AnsiString::npos ? Tok : Tok.substr(Dot + 1);
    }
  }
  TIndexDefs* Defs = DataSet ? DataSet->PSGetIndexDefs() : nullptr;
  if (Fields.empty() || !Defs) return nullptr;
  return Defs->GetIndexForFields(Fields, false);
}

WideString AddParamSQLForDetail(TParams* Params, std::u16string_view SQL, bool Native, std::u16string_view QuoteChar) {
  // Each parameter becomes "column = :name": the value goes with the statement's parameters and
  // never into its text. A name that could end the quoting is refused.
  WideString Result(SQL);
  if (!Params || Params->Count() == 0) return Result;
  const AnsiString Text = WideToUtf8(SQL);
  const TFromInfo Info = ReadFrom(Text);
  if (!Info.Select) return Result;
  const AnsiString Q = WideToUtf8(QuoteChar);
  const AnsiString Close = Q == "[" ? "]" : Q;
  auto Quote = [&](const AnsiString& Name) {
    for (char C : Name)
      if (C == '\'' || C == ';' || (!Q.empty() && Close.find(C) != AnsiString::npos) ||
          (Q.empty() && !IsSQLName(C)))
        DatabaseErrorFmt("Invalid parameter name '%s'", {Name});
    return Q + Name + Close;
  };
  AnsiString Where;
  for (Integer I = 0; I < Params->Count(); ++I) {
    const AnsiString& Name = Params->Items(I)->Name();
    if (!Where.empty()) Where += " and ";
    Where += Quote(Name) + (Native ? " = ?" : " = :" + Name);
  }
  // Into an existing WHERE as one more condition, else a new WHERE before ORDER/GROUP BY.
  const char* P = Text.c_str();
  TSQLToken Section = stUnknown, T;
  AnsiString Tok;
  size_t WhereEnd = AnsiString::npos, InsertAt = Text.size();
  bool HasWhere = false;
  for (;;) {
    const char* Before = P;
    T = NextSQLToken(P, Tok, Section);
    if (T == stEnd) break;
    if (T == stWhere) {
      HasWhere = true;
      WhereEnd = size_t(P - Text.c_str());
    } else if (T == stGroupBy || T == stOrderBy || T == stHaving || T == stUnion || T == stPlan || T == stForUpdate) {
      while (Before < P && (*Before == ' ' || *Before == '\t' || *Before == '\r' || *Before == '\n')) ++Before;
      InsertAt = size_t(Before - Text.c_str());
      break;
    }
    if (SQLSections.Contains(T)) Section = T;
  }
  AnsiString Out;
  if (HasWhere) {
    Out = Text.substr(0, WhereEnd) + " (" + Text.substr(WhereEnd, InsertAt - WhereEnd);
    while (!Out.empty() && (Out.back() == ' ' || Out.back() == '\n' || Out.back() == '\r')) Out.pop_back();
    Out += ") and " + Where + (InsertAt < Text.size() ? " " + Text.substr(InsertAt) : AnsiString());
  } else {
    AnsiString Head = Text.substr(0, InsertAt);
    while (!Head.empty() && (Head.back() == ' ' || Head.back() == '\n' || Head.back() == '\r')) Head.pop_back();
    Out = Head + " where " + Where + (InsertAt < Text.size() ? " " + Text.substr(InsertAt) : AnsiString());
  }
  return Utf8ToWide(Out);
}

bool GetFieldInfo(std::u16string_view Origin, TDBFieldInfo& FieldInfo) {
  std::vector<WideString> Parts;
  size_t Start = 0;
  for (size_t I = 0; I <= Origin.size(); ++I)
    if (I == Origin.size() || Origin[I] == u'.') {
      Parts.emplace_back(Origin.substr(Start, I - Start));
      Start = I + 1;
    }
  for (const WideString& P : Parts)
    if (P.empty()) return false;
  if (Parts.size() == 2) {
    FieldInfo = {WideString(), Parts[0], Parts[1]};
    return true;
  }
  if (Parts.size() == 3) {
    FieldInfo = {Parts[0], Parts[1], Parts[2]};
    return true;
  }
  return false;
}

}  // namespace qw
