// Data packets in XML: the writer, a small reader for exactly what the writer makes (elements,
// attributes, entities), and the conversion of dataset records into packets.
#include "data/DataPacket.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/FileNameCheck.h"
#include "base/Format.h"
#include "base/Lists.h"
#include "base/Strings.h"
#include "base/Utf8.h"

namespace qw {

namespace {

// ---- Field types

struct TTypeName {
  TFieldType Type;
  const char* Name;
  const char* SubType;
};

// Each stored type and its packet name; the first line of a type is the one written.
constexpr TTypeName cTypeNames[] = {
    {ftString, "string", nullptr},         {ftFixedChar, "string", "Fixed"},
    {ftWideString, "string.uni", nullptr}, {ftFixedWideChar, "string.uni", "Fixed"},
    {ftGuid, "string", "Guid"},            {ftSmallint, "i2", nullptr},
    {ftInteger, "i4", nullptr},            {ftAutoInc, "i4", "Autoinc"},
    {ftWord, "ui2", nullptr},              {ftLargeint, "i8", nullptr},
    {ftBoolean, "boolean", nullptr},       {ftFloat, "r8", nullptr},
    {ftCurrency, "r8", "Money"},           {ftBCD, "fixed", nullptr},
    {ftFMTBcd, "fixedFMT", nullptr},       {ftDate, "date", nullptr},
    {ftTime, "time", nullptr},             {ftDateTime, "datetime", nullptr},
    {ftTimeStamp, "SQLdateTime", nullptr}, {ftBytes, "bin.hex", "Bytes"},
    {ftVarBytes, "bin.hex", "VarBytes"},   {ftBlob, "bin.hex", "Binary"},
    {ftMemo, "bin.hex", "Text"},           {ftWideMemo, "bin.hex", "WideText"},
    {ftGraphic, "bin.hex", "Graphics"},    {ftFmtMemo, "bin.hex", "Formatted"},
    {ftTypedBinary, "bin.hex", "TypedBinary"}, {ftVariant, "string", "Variant"},
    {ftDataSet, "nested", nullptr},
};

const TTypeName* NameOfType(TFieldType T) {
  for (const TTypeName& N : cTypeNames)
    if (N.Type == T) return &N;
  return nullptr;
}

TFieldType TypeOfName(std::string_view Name, std::string_view SubType) {
  for (const TTypeName& N : cTypeNames)
    if (SameText(Name, N.Name) && SameText(SubType, N.SubType ? N.SubType : "")) return N.Type;
  for (const TTypeName& N : cTypeNames)
    if (SameText(Name, N.Name) && !N.SubType) return N.Type;
  return ftUnknown;
}

bool IsBinaryType(TFieldType T) { const TTypeName* N = NameOfType(T); return N && std::string_view(N->Name) == "bin.hex"; }

// The sizes a packet carries, and their bounds: a decimal's precision as WIDTH and its size
// (scale) as DECIMALS, both up to cMaxDigits; the size of a string or of bytes as WIDTH, up to
// cMaxWidth. Reading holds every WIDTH and DECIMALS to these; nothing else carries a size.
constexpr Integer cMaxDigits = 64;
constexpr Integer cMaxWidth = 1 << 20;

bool IsDecimal(TFieldType T) { return T == ftBCD || T == ftFMTBcd; }

bool CarriesWidth(TFieldType T) {
  const TTypeName* N = NameOfType(T);
  return N && (std::string_view(N->Name).starts_with("string") || T == ftBytes || T == ftVarBytes);
}

// ---- Text forms of values

const char cBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

AnsiString Base64Encode(std::string_view In) {
  AnsiString Out;
  Out.reserve((In.size() + 2) / 3 * 4);
  for (size_t I = 0; I < In.size(); I += 3) {
    unsigned V = (unsigned char)In[I] << 16;
    if (I + 1 < In.size()) V |= (unsigned char)In[I + 1] << 8;
    if (I + 2 < In.size()) V |= (unsigned char)In[I + 2];
    Out += cBase64[(V >> 18) & 63];
    Out += cBase64[(V >> 12) & 63];
    Out += I + 1 < In.size() ? cBase64[(V >> 6) & 63] : '=';
    Out += I + 2 < In.size() ? cBase64[V & 63] : '=';
  }
  return Out;
}

bool Base64Decode(std::string_view In, AnsiString& Out) {
  Out.clear();
  unsigned Acc = 0;
  int Bits = 0;
  for (char C : In) {
    if (C == '=') break;
    const char* P = std::strchr(cBase64, C);
    if (!P || C == 0) return false;
    Acc = (Acc << 6) | unsigned(P - cBase64);
    Bits += 6;
    if (Bits >= 8) {
      Bits -= 8;
      Out += char((Acc >> Bits) & 0xFF);
    }
  }
  return true;
}

AnsiString Two(int V, int Width = 2) {
  char B[16];
  std::snprintf(B, sizeof B, "%0*d", Width, V);
  return B;
}

AnsiString DateText(TDateTime D) {
  Word Y, M, Dd;
  DecodeDate(D, Y, M, Dd);
  return Two(Y, 4) + Two(M) + Two(Dd);
}

AnsiString TimeText(TDateTime D) {
  Word H, Mi, S, Ms;
  DecodeTime(D, H, Mi, S, Ms);
  return Two(H) + ":" + Two(Mi) + ":" + Two(S) + Two(Ms, 3);
}

AnsiString ValueText(TFieldType T, const Variant& V) {
  switch (T) {
    case ftBoolean:
      return V.AsBoolean() ? "TRUE" : "FALSE";
    case ftFloat:
    case ftCurrency: {
      char B[40];
      std::snprintf(B, sizeof B, "%.17g", V.AsDouble());
      return B;
    }
    case ftBCD:
      return BcdToStr(CurrToBcd(V.AsCurrency()));
    case ftDate:
      return DateText(V.AsDouble());
    case ftTime:
      return TimeText(V.AsDouble());
    case ftDateTime:
    case ftTimeStamp:
      return DateText(V.AsDouble()) + "T" + TimeText(V.AsDouble());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      return std::to_string(V.AsInt64());
    default:
      if (IsBinaryType(T)) return Base64Encode(VarToStr(V));
      return VarToStr(V);
  }
}

bool Digits(std::string_view S, size_t From, size_t Count, int& Out) {
  if (From + Count > S.size()) return false;
  Out = 0;
  for (size_t I = From; I < From + Count; ++I) {
    if (S[I] < '0' || S[I] > '9') return false;
    Out = Out * 10 + (S[I] - '0');
  }
  return true;
}

bool ParseDate(std::string_view S, TDateTime& D) {
  int Y, M, Dd;
  return S.size() >= 8 && Digits(S, 0, 4, Y) && Digits(S, 4, 2, M) && Digits(S, 6, 2, Dd) &&
         TryEncodeDate(Word(Y), Word(M), Word(Dd), D);
}

bool ParseTime(std::string_view S, TDateTime& T) {
  int H, Mi, Sec, Ms = 0;
  if (!(S.size() >= 8 && Digits(S, 0, 2, H) && S[2] == ':' && Digits(S, 3, 2, Mi) && S[5] == ':' && Digits(S, 6, 2, Sec)))
    return false;
  if (S.size() >= 11 && !Digits(S, 8, 3, Ms)) return false;
  return TryEncodeTime(Word(H), Word(Mi), Word(Sec), Word(Ms), T);
}

[[noreturn]] void Invalid(std::string_view What, size_t Offset) {
  DatabaseErrorFmt("Invalid data packet: %s at offset %d", {AnsiString(What), Integer(Offset)});
}

bool IsTextType(TFieldType T) {
  return T == ftString || T == ftFixedChar || T == ftGuid || T == ftWideString || T == ftFixedWideChar;
}

// Why a value of the field's type is none that the field holds (nullptr when it is one): a small
// integer or word out of its range, a real that is no number, text longer than the field (bytes,
// or characters of a wide string, of the value's Text).
const char* OutsideField(const TPacketField& F, const Variant& V, std::string_view Text) {
  switch (F.DataType) {
    case ftSmallint: {
      const Int64 I = V.AsInt64();
      return I < -32768 || I > 32767 ? "value out of range" : nullptr;
    }
    case ftWord: {
      const Int64 I = V.AsInt64();
      return I < 0 || I > 65535 ? "value out of range" : nullptr;
    }
    case ftFloat:
    case ftCurrency:
      return std::isfinite(V.AsDouble()) ? nullptr : "value that is no number";
    default:
      if (F.Size <= 0 || !IsTextType(F.DataType)) return nullptr;
      const bool Wide = F.DataType == ftWideString || F.DataType == ftFixedWideChar;
      const size_t Length = Wide ? Utf8Length(Text) : Text.size();
      return Length > size_t(F.Size) ? "value longer than the field" : nullptr;
  }
}

Variant ParseText(TFieldType T, const AnsiString& S, size_t Offset) {
  switch (T) {
    case ftBoolean:
      if (SameText(S, "TRUE")) return true;
      if (SameText(S, "FALSE")) return false;
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
      Integer I;
      if (TryStrToInt(S, I)) return I;
      break;
    }
    case ftLargeint: {
      Int64 I;
      if (TryStrToInt64(S, I)) return I;
      break;
    }
    case ftFloat:
    case ftCurrency: {
      char* End = nullptr;
      const double D = std::strtod(S.c_str(), &End);
      if (!S.empty() && End && *End == 0) return D;
      break;
    }
    case ftBCD: {
      TBcd B;
      if (TryStrToBcd(S, B)) return BcdToCurr(B);
      break;
    }
    case ftFMTBcd: {
      TBcd B;
      if (TryStrToBcd(S, B)) return BcdToStr(B);
      break;
    }
    case ftDate: {
      TDateTime D;
      if (ParseDate(S, D)) return VarFromDateTime(D);
      break;
    }
    case ftTime: {
      TDateTime D;
      if (ParseTime(S, D)) return VarFromDateTime(D);
      break;
    }
    case ftDateTime:
    case ftTimeStamp: {
      TDateTime D, Tm = 0;
      const size_t P = S.find('T');
      if (ParseDate(std::string_view(S).substr(0, P), D) &&
          (P == AnsiString::npos || ParseTime(std::string_view(S).substr(P + 1), Tm)))
        return VarFromDateTime(D >= 0 ? D + Tm : D - Tm);
      break;
    }
    default:
      if (IsBinaryType(T)) {
        AnsiString Bytes;
        if (Base64Decode(S, Bytes)) return Bytes;
        break;
      }
      return S;
  }
  Invalid("bad value '" + S.substr(0, 40) + "'", Offset);
}

/// The value of field F that the text S stands for; an invalid packet when it stands for none.
Variant ParseValue(const TPacketField& F, const AnsiString& S, size_t Offset) {
  Variant V = ParseText(F.DataType, S, Offset);
  if (const char* Why = OutsideField(F, V, S))
    Invalid(AnsiString(Why) + " of field '" + F.Name + "': '" + S.substr(0, 40) + "'", Offset);
  return V;
}

// ---- XML

void Escape(AnsiString& Out, std::string_view S) {
  for (char C : S) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"': Out += "&quot;"; break;
      case '\'': Out += "&apos;"; break;
      default:
        if ((unsigned char)C < 0x20) Out += "&#" + std::to_string(int(C)) + ";";
        else Out += C;
    }
  }
}

void Attr(AnsiString& Out, std::string_view Name, std::string_view Value) {
  Out += ' ';
  Out += Name;
  Out += "=\"";
  Escape(Out, Value);
  Out += '"';
}

/// One element as the reader sees it: its name, attributes, and whether it closes itself.
struct TElement {
  AnsiString Name;
  std::vector<std::pair<AnsiString, AnsiString>> Attrs;
  bool Closing = false;  // </Name>
  bool Empty = false;    // <Name ... />
  size_t Offset = 0;
  const AnsiString* Find(std::string_view N) const {
    for (const auto& [K, V] : Attrs)
      if (SameText(K, N)) return &V;
    return nullptr;
  }
};

class TXmlReader {
public:
  /// A byte-order mark before the packet is passed over; offsets count from the text's start.
  explicit TXmlReader(std::string_view Text) : FText(Text), FPos(Text.starts_with("\xEF\xBB\xBF") ? 3 : 0) {}

  /// The next element; false at the end of the text.
  bool Next(TElement& E) {
    for (;;) {
      while (FPos < FText.size() && FText[FPos] != '<') {
        if (!IsSpace(FText[FPos])) Invalid("text outside an element", FPos);
        ++FPos;
      }
      if (FPos >= FText.size()) return false;
      if (FText.compare(FPos, 4, "<!--") == 0) {
        const size_t End = FText.find("-->", FPos + 4);
        if (End == std::string_view::npos) Invalid("unterminated comment", FPos);
        FPos = End + 3;
        continue;
      }
      if (FText.compare(FPos, 2, "<?") == 0) {
        const size_t End = FText.find("?>", FPos + 2);
        if (End == std::string_view::npos) Invalid("unterminated declaration", FPos);
        FPos = End + 2;
        continue;
      }
      break;
    }
    E = TElement();
    E.Offset = FPos;
    ++FPos;
    if (FPos < FText.size() && FText[FPos] == '/') {
      E.Closing = true;
      ++FPos;
    }
    E.Name = ReadName();
    for (;;) {
      SkipSpace();
      if (FPos >= FText.size()) Invalid("unterminated element", E.Offset);
      if (FText[FPos] == '>') {
        ++FPos;
        return true;
      }
      if (FText[FPos] == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '>' && !E.Closing) {
        E.Empty = true;
        FPos += 2;
        return true;
      }
      if (E.Closing) Invalid("attribute in a closing element", FPos);
      AnsiString Name = ReadName();
      SkipSpace();
      if (FPos >= FText.size() || FText[FPos] != '=') Invalid("'=' expected", FPos);
      ++FPos;
      SkipSpace();
      if (FPos >= FText.size() || (FText[FPos] != '"' && FText[FPos] != '\'')) Invalid("quoted value expected", FPos);
      const char Q = FText[FPos++];
      const size_t End = FText.find(Q, FPos);
      if (End == std::string_view::npos) Invalid("unterminated value", FPos);
      E.Attrs.emplace_back(std::move(Name), Unescape(FText.substr(FPos, End - FPos), FPos));
      FPos = End + 1;
    }
  }

private:
  static bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
  void SkipSpace() {
    while (FPos < FText.size() && IsSpace(FText[FPos])) ++FPos;
  }
  AnsiString ReadName() {
    const size_t Start = FPos;
    while (FPos < FText.size() && !IsSpace(FText[FPos]) && FText[FPos] != '>' && FText[FPos] != '/' &&
           FText[FPos] != '=')
      ++FPos;
    if (FPos == Start) Invalid("name expected", FPos);
    return AnsiString(FText.substr(Start, FPos - Start));
  }
  static AnsiString Unescape(std::string_view S, size_t Offset) {
    AnsiString Out;
    for (size_t I = 0; I < S.size(); ++I) {
      if (S[I] != '&') {
        Out += S[I];
        continue;
      }
      const size_t End = S.find(';', I);
      if (End == std::string_view::npos) Invalid("unterminated entity", Offset + I);
      const std::string_view E = S.substr(I + 1, End - I - 1);
      if (E == "amp") Out += '&';
      else if (E == "lt") Out += '<';
      else if (E == "gt") Out += '>';
      else if (E == "quot") Out += '"';
      else if (E == "apos") Out += '\'';
      else if (E.size() > 1 && E[0] == '#') {
        // Any code point, NUL among them: the writer refers so to every control character.
        const bool Hex = E[1] == 'x';
        const std::string_view Digits = E.substr(Hex ? 2 : 1);
        const bool Valid = !Digits.empty() && Digits.size() <= 8 &&
                           std::all_of(Digits.begin(), Digits.end(), [&](char D) {
                             return Hex ? std::isxdigit(static_cast<unsigned char>(D)) != 0 : D >= '0' && D <= '9';
                           });
        const long Code = Valid ? std::strtol(AnsiString(Digits).c_str(), nullptr, Hex ? 16 : 10) : -1;
        if (Code < 0 || Code > 0x10FFFF) Invalid("bad character reference", Offset + I);
        if (Code == 0) {
          Out += '\0';
          I = End;
          continue;
        }
        char16_t Buf[2];
        size_t N = 0;
        if (Code >= 0x10000) {
          Buf[N++] = char16_t(0xD800 + ((Code - 0x10000) >> 10));
          Buf[N++] = char16_t(0xDC00 + ((Code - 0x10000) & 0x3FF));
        } else {
          Buf[N++] = char16_t(Code);
        }
        Out += WideToUtf8(std::u16string_view(Buf, N));
      } else {
        Invalid("unknown entity", Offset + I);
      }
      I = End;
    }
    return Out;
  }
  std::string_view FText;
  size_t FPos;
};

}  // namespace

namespace {

// ---- Names

// Names compared as SameText compares them.
AnsiString NameKey(std::string_view Name) { return UpperCase(Name); }

// The attributes of a record besides its fields' values.
constexpr std::string_view cRowState = "RowState", cRowNulls = "RowNulls", cErrorMessage = "ErrorMessage",
                           cErrorCode = "ErrorCode";

bool IsRowAttribute(std::string_view Name) {
  for (std::string_view A : {cRowState, cRowNulls, cErrorMessage, cErrorCode})
    if (SameText(A, Name)) return true;
  return false;
}

// Whether C may stand in the name of an attribute or an element (Start: as its first character).
bool IsNameChar(char C, bool Start) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || static_cast<unsigned char>(C) >= 0x80 ||
         (!Start && ((C >= '0' && C <= '9') || C == '-' || C == '.' || C == ':'));
}

bool IsXmlName(std::string_view Name) {
  for (size_t I = 0; I < Name.size(); ++I)
    if (!IsNameChar(Name[I], I == 0)) return false;
  return !Name.empty();
}

/// How the records of one level name its fields: a field's values are attributes of its records,
/// and a nested dataset's records elements in them, under the field's attribute name. That is the
/// field's own name where it can stand there; else the writer makes one (the FIELD element then
/// gives the name itself as its fieldname). No attribute name is one of a record's own.
struct TRowNames {
  std::vector<AnsiString> Names;                 // per field
  std::unordered_map<AnsiString, size_t> Index;  // a name's NameKey → its field
  std::vector<TRowNames> Nested;                 // per field: of a nested dataset's fields
  /// The field of the attribute Name; Names.size() when it is no field's.
  size_t Find(std::string_view Name) const {
    const auto Found = Index.find(NameKey(Name));
    return Found == Index.end() ? Names.size() : Found->second;
  }
};

/// The attribute names of Fields and of their nested datasets' fields. A field whose name no packet
/// can hold (none, or one that another field has) is refused here, before a byte is written.
TRowNames RowNamesOf(const std::vector<TPacketField>& Fields) {
  TRowNames R;
  R.Names.resize(Fields.size());
  R.Nested.resize(Fields.size());
  std::unordered_set<AnsiString> Taken;
  // The names that can stand as they are first, so that none made for another field takes them.
  for (size_t I = 0; I < Fields.size(); ++I) {
    const AnsiString& Name = Fields[I].Name;
    if (Name.empty()) DatabaseError("Field name missing");
    if (!Taken.insert(NameKey(Name)).second) DatabaseErrorFmt("Duplicate field name '%s'", {Name});
    if (IsXmlName(Name) && !IsRowAttribute(Name)) {
      R.Names[I] = Name;
      R.Index.emplace(NameKey(Name), I);
    }
  }
  std::unordered_map<AnsiString, Integer> Suffixes;  // the last number given to a made name
  for (size_t I = 0; I < Fields.size(); ++I) {
    if (Fields[I].DataType == ftDataSet) R.Nested[I] = RowNamesOf(Fields[I].Fields);
    if (!R.Names[I].empty()) continue;
    AnsiString Base = Fields[I].Name;
    for (size_t C = 0; C < Base.size(); ++C)
      if (!IsNameChar(Base[C], C == 0)) Base[C] = '_';
    AnsiString Made = Base;
    for (Integer& N = Suffixes[NameKey(Base)]; IsRowAttribute(Made) || R.Index.contains(NameKey(Made));)
      Made = Base + "_" + std::to_string(++N);
    R.Index.emplace(NameKey(Made), I);
    R.Names[I] = std::move(Made);
  }
  return R;
}

// ---- The writer

void WriteFields(AnsiString& Out, const std::vector<TPacketField>& Fields, const TRowNames& Names) {
  Out += "<FIELDS>";
  for (size_t I = 0; I < Fields.size(); ++I) {
    const TPacketField& F = Fields[I];
    const TTypeName* T = NameOfType(F.DataType);
    if (!T) DatabaseErrorFmt("Field '%s' cannot be stored in a data packet", {F.Name});
    Out += "<FIELD";
    Attr(Out, "attrname", Names.Names[I]);
    if (Names.Names[I] != F.Name) Attr(Out, "fieldname", F.Name);
    Attr(Out, "fieldtype", T->Name);
    if (F.Required) Attr(Out, "required", "true");
    if (F.ReadOnly) Attr(Out, "readonly", "true");
    if (F.Hidden) Attr(Out, "hidden", "true");
    if (T->SubType) Attr(Out, "SUBTYPE", T->SubType);
    CheckPacketField(F);
    if (IsDecimal(F.DataType)) {
      Attr(Out, "WIDTH", std::to_string(F.Precision ? F.Precision : 18));
      Attr(Out, "DECIMALS", std::to_string(F.Size));
    } else if (F.Size > 0 && CarriesWidth(F.DataType)) {
      Attr(Out, "WIDTH", std::to_string(F.Size));
    }
    if (F.DataType == ftDataSet) {
      Out += ">";
      WriteFields(Out, F.Fields, Names.Nested[I]);
      Out += "</FIELD>";
    } else {
      Out += "/>";
    }
  }
  Out += "</FIELDS>";
}

bool HasValue(const Variant& V) { return !VarIsEmpty(V) && !VarIsNull(V); }

// Records as they are read: a nested dataset's records stay records (Nested) instead of becoming
// the text of a packet at every level, so that a packet is read and written in one pass however
// deep its datasets nest.
struct TRowTree;
struct TNestedRows {
  size_t Field = 0;
  std::unique_ptr<TRowTree> Rows;
};
struct TRowTree {
  std::vector<TPacketRow> Rows;
  /// Per row, as TDataPacket::Errors.
  std::vector<std::pair<AnsiString, Integer>> Errors;
  /// Per row, the records of its nested datasets.
  std::vector<std::vector<TNestedRows>> Nested;
};

void WriteRowTree(AnsiString& Out, const std::vector<TPacketField>& Fields, const TRowNames& Names,
                  const TRowTree& Tree, bool WithErrors, const AnsiString& RowName);

// A record's element up to its nested records: its attributes, and whether it is closed already.
// A value its field cannot hold is refused, as the reader would refuse it.
void WriteRowStart(AnsiString& Out, const std::vector<TPacketField>& Fields, const TRowNames& Names,
                   const TPacketRow& Row, const std::pair<AnsiString, Integer>* Error, const AnsiString& RowName,
                   bool Nested) {
  Out += "<" + RowName;
  if (Row.RowState) Attr(Out, cRowState, std::to_string(Row.RowState));
  AnsiString Nulls;
  for (size_t I = 0; I < Fields.size() && I < Row.Values.size(); ++I) {
    const TPacketField& F = Fields[I];
    const Variant& V = Row.Values[I];
    if (VarIsEmpty(V)) continue;
    if (VarIsNull(V)) {
      // A modified record's field set to null differs from one left unchanged.
      if (Row.RowState == 8) Nulls += (Nulls.empty() ? "" : ";") + Names.Names[I];
      continue;
    }
    if (F.DataType == ftDataSet) continue;
    const AnsiString Text = ValueText(F.DataType, V);
    if (const char* Why = OutsideField(F, V, Text))
      DatabaseErrorFmt("Field '%s' cannot be stored in a data packet: %s", {F.Name, AnsiString(Why)});
    Attr(Out, Names.Names[I], Text);
  }
  if (!Nulls.empty()) Attr(Out, cRowNulls, Nulls);
  if (Error && !Error->first.empty()) {
    Attr(Out, cErrorMessage, Error->first);
    Attr(Out, cErrorCode, std::to_string(Error->second));
  }
  Out += Nested ? ">" : "/>";
}

struct TParsedPacket {
  TDataPacket Packet;  // its rows in Tree
  TRowTree Tree;
};
TParsedPacket ParsePacket(std::string_view Text);

// A nested dataset's records are elements inside their master's record, named after the field.
void WriteRows(AnsiString& Out, const std::vector<TPacketField>& Fields, const TRowNames& Names,
               const std::vector<TPacketRow>& Rows, const std::vector<std::pair<AnsiString, Integer>>* Errors,
               const AnsiString& RowName) {
  for (size_t R = 0; R < Rows.size(); ++R) {
    const TPacketRow& Row = Rows[R];
    bool Nested = false;
    for (size_t I = 0; I < Fields.size() && I < Row.Values.size(); ++I)
      Nested = Nested || (Fields[I].DataType == ftDataSet && HasValue(Row.Values[I]));
    WriteRowStart(Out, Fields, Names, Row, Errors && R < Errors->size() ? &(*Errors)[R] : nullptr, RowName, Nested);
    if (!Nested) continue;
    for (size_t I = 0; I < Fields.size() && I < Row.Values.size(); ++I) {
      if (Fields[I].DataType != ftDataSet || !HasValue(Row.Values[I])) continue;
      const TParsedPacket Inner = ParsePacket(VarToStr(Row.Values[I]));
      if (Inner.Packet.Fields.size() != Fields[I].Fields.size())
        DatabaseErrorFmt("The records of nested dataset '%s' do not match its fields", {Fields[I].Name});
      Out += "<" + Names.Names[I] + ">";
      WriteRowTree(Out, Fields[I].Fields, Names.Nested[I], Inner.Tree, false, "ROW" + Names.Names[I]);
      Out += "</" + Names.Names[I] + ">";
    }
    Out += "</" + RowName + ">";
  }
}

void WriteRowTree(AnsiString& Out, const std::vector<TPacketField>& Fields, const TRowNames& Names,
                  const TRowTree& Tree, bool WithErrors, const AnsiString& RowName) {
  for (size_t R = 0; R < Tree.Rows.size(); ++R) {
    const std::vector<TNestedRows>& Nested = Tree.Nested[R];
    WriteRowStart(Out, Fields, Names, Tree.Rows[R], WithErrors && R < Tree.Errors.size() ? &Tree.Errors[R] : nullptr,
                  RowName, !Nested.empty());
    if (Nested.empty()) continue;
    for (const TNestedRows& N : Nested) {
      const AnsiString& Name = Names.Names[N.Field];
      Out += "<" + Name + ">";
      WriteRowTree(Out, Fields[N.Field].Fields, Names.Nested[N.Field], *N.Rows, false, "ROW" + Name);
      Out += "</" + Name + ">";
    }
    Out += "</" + RowName + ">";
  }
}

const char cPacketStart[] = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA>";
const char cPacketEnd[] = "</ROWDATA></DATAPACKET>\n";

// The text of a nested dataset's packet: its fields (whose attribute names are Names) and its records.
AnsiString NestedPacketText(const std::vector<TPacketField>& Fields, const TRowNames& Names, const TRowTree& Tree) {
  AnsiString Out = cPacketStart;
  WriteFields(Out, Fields, Names);
  Out += "</METADATA><ROWDATA>";
  WriteRowTree(Out, Fields, Names, Tree, true, "ROW");
  Out += cPacketEnd;
  return Out;
}

// ---- The reader

// A FIELD element's field, and in AttrName the name its records give it.
TPacketField ReadField(const TElement& E, AnsiString& AttrName) {
  TPacketField F;
  const AnsiString* Attr = E.Find("attrname");
  const AnsiString* Type = E.Find("fieldtype");
  if (!Attr || Attr->empty() || !Type) Invalid("FIELD without attrname or fieldtype", E.Offset);
  AttrName = *Attr;
  const AnsiString* Name = E.Find("fieldname");
  F.Name = Name ? *Name : *Attr;
  if (F.Name.empty()) Invalid("FIELD without a name", E.Offset);
  const AnsiString* Sub = E.Find("SUBTYPE");
  F.DataType = TypeOfName(*Type, Sub ? *Sub : AnsiString());
  if (F.DataType == ftUnknown) Invalid("unknown field type '" + *Type + "'", E.Offset);
  auto Num = [&](const char* N, Integer Limit) {
    const AnsiString* V = E.Find(N);
    Integer I = 0;
    if (V && (!TryStrToInt(*V, I) || I < 0 || I > Limit)) Invalid(AnsiString(N) + " out of range", E.Offset);
    return I;
  };
  if (IsDecimal(F.DataType)) {
    F.Precision = Num("WIDTH", cMaxDigits);
    F.Size = Num("DECIMALS", cMaxDigits);
  } else {
    F.Size = Num("WIDTH", cMaxWidth);
  }
  auto Flag = [&](const char* N) {
    const AnsiString* V = E.Find(N);
    return V && SameText(*V, "true");
  };
  F.Required = Flag("required");
  F.ReadOnly = Flag("readonly");
  F.Hidden = Flag("hidden");
  return F;
}

// The FIELD elements up to </FIELDS>, and the names their records give them; a nested dataset's
// FIELD holds FIELDS of its own, Depth levels below the packet's. Records nest no deeper than
// their fields, so this bound is theirs too.
void ReadFields(TXmlReader& R, std::vector<TPacketField>& Out, TRowNames& Names, size_t From, Integer Depth) {
  if (Depth > cMaxNestedDataSets) Invalid("nested datasets nest too deep", From);
  std::unordered_set<AnsiString> Taken;
  TElement E;
  while (R.Next(E)) {
    if (E.Closing) {
      if (SameText(E.Name, "FIELDS")) return;
      Invalid("unexpected </" + E.Name + ">", E.Offset);
    }
    if (!SameText(E.Name, "FIELD")) Invalid("unexpected element " + E.Name, E.Offset);
    AnsiString AttrName;
    TPacketField F = ReadField(E, AttrName);
    if (!Taken.insert(NameKey(F.Name)).second || !Names.Index.try_emplace(NameKey(AttrName), Out.size()).second)
      Invalid("duplicate field '" + F.Name + "'", E.Offset);
    Names.Names.push_back(std::move(AttrName));
    TRowNames& Inner = Names.Nested.emplace_back();
    if (!E.Empty) {
      TElement C;
      bool Closed = false;
      while (!Closed && R.Next(C)) {
        if (C.Closing && SameText(C.Name, "FIELD")) Closed = true;
        else if (C.Closing) Invalid("unexpected </" + C.Name + ">", C.Offset);
        else if (SameText(C.Name, "FIELDS") && F.DataType == ftDataSet) {
          if (!C.Empty) ReadFields(R, F.Fields, Inner, C.Offset, Depth + 1);
        } else if (!SameText(C.Name, "PARAMS") || !C.Empty) {
          Invalid("unexpected element " + C.Name, C.Offset);
        }
      }
      if (!Closed) Invalid("FIELD does not end", E.Offset);
    }
    Out.push_back(std::move(F));
  }
  Invalid("FIELDS does not end", From);
}

// The records named RowName up to the element CloseName closes; a field is found by its name in
// one step, whatever the number of fields.
void ReadRows(TXmlReader& R, const std::vector<TPacketField>& Fields, const TRowNames& Names, TRowTree& Tree,
              const AnsiString& RowName, const AnsiString& CloseName, size_t From) {
  // A record's own attributes, each unless a field goes by its name (as in a packet of another
  // writer): then the attribute is that field's value.
  const size_t None = Fields.size();
  const bool OwnState = Names.Find(cRowState) == None, OwnNulls = Names.Find(cRowNulls) == None,
             OwnErrors = Names.Find(cErrorMessage) == None && Names.Find(cErrorCode) == None;
  TElement E;
  while (R.Next(E)) {
    if (E.Closing) {
      if (SameText(E.Name, CloseName)) return;
      Invalid("unexpected </" + E.Name + ">", E.Offset);
    }
    if (!SameText(E.Name, RowName)) Invalid("unexpected element " + E.Name, E.Offset);
    TPacketRow Row;
    Row.Values.assign(Fields.size(), Null());
    if (const AnsiString* State = OwnState ? E.Find(cRowState) : nullptr) {
      Integer S = 0;
      if (!TryStrToInt(*State, S) || S < 0 || S > 255) Invalid("bad RowState", E.Offset);
      Row.RowState = Byte(S);
    }
    if (Row.RowState == 8)
      for (Variant& V : Row.Values) V = Variant();  // unchanged unless given
    // A field's value is its first attribute of that name.
    std::vector<bool> Given(Fields.size());
    for (const auto& [Name, Value] : E.Attrs) {
      const size_t I = Names.Find(Name);
      if (I == None || Given[I] || Fields[I].DataType == ftDataSet) continue;
      Given[I] = true;
      Row.Values[I] = ParseValue(Fields[I], Value, E.Offset);
    }
    if (const AnsiString* Nulls = OwnNulls ? E.Find(cRowNulls) : nullptr) {
      Integer Pos = 1;
      while (Pos <= Integer(Nulls->size()))
        if (const size_t I = Names.Find(ExtractFieldName(*Nulls, Pos)); I < None) Row.Values[I] = Null();
    }
    const AnsiString* Msg = OwnErrors ? E.Find(cErrorMessage) : nullptr;
    const AnsiString* Code = OwnErrors ? E.Find(cErrorCode) : nullptr;
    if (Msg || !Tree.Errors.empty()) {
      Tree.Errors.resize(Tree.Rows.size());
      Integer C = 0;
      if (Code) TryStrToInt(*Code, C);
      Tree.Errors.emplace_back(Msg ? *Msg : AnsiString(), C);
    }
    std::vector<TNestedRows> Nested;
    if (!E.Empty) {
      TElement C;
      bool Closed = false;
      while (!Closed && R.Next(C)) {
        if (C.Closing) {
          if (!SameText(C.Name, RowName)) Invalid("unexpected </" + C.Name + ">", C.Offset);
          Closed = true;
          continue;
        }
        const size_t K = Names.Find(C.Name);
        if (K == None || Fields[K].DataType != ftDataSet) Invalid("unexpected element " + C.Name, C.Offset);
        auto Inner = std::make_unique<TRowTree>();
        if (!C.Empty)
          ReadRows(R, Fields[K].Fields, Names.Nested[K], *Inner, "ROW" + Names.Names[K], Names.Names[K], C.Offset);
        // A dataset given twice in one record is the last one.
        std::erase_if(Nested, [&](const TNestedRows& N) { return N.Field == K; });
        Nested.push_back({K, std::move(Inner)});
      }
      if (!Closed) Invalid(RowName + " does not end", E.Offset);
    }
    Tree.Rows.push_back(std::move(Row));
    Tree.Nested.push_back(std::move(Nested));
  }
  Invalid(CloseName + " does not end", From);
}

TParsedPacket ParsePacket(std::string_view Text) {
  TParsedPacket Parsed;
  TDataPacket& P = Parsed.Packet;
  TRowNames Names;
  TXmlReader R(Text);
  TElement E;
  if (!R.Next(E) || !SameText(E.Name, "DATAPACKET") || E.Closing) Invalid("DATAPACKET expected", E.Offset);
  bool Closed = false;
  while (R.Next(E)) {
    if (Closed) Invalid("text after the packet", E.Offset);
    if (E.Closing) {
      if (SameText(E.Name, "DATAPACKET")) Closed = true;
      else if (!SameText(E.Name, "METADATA")) Invalid("unexpected </" + E.Name + ">", E.Offset);
    } else if (SameText(E.Name, "METADATA")) {
    } else if (SameText(E.Name, "FIELDS")) {
      if (!E.Empty) ReadFields(R, P.Fields, Names, E.Offset, 0);
    } else if (SameText(E.Name, "PARAMS")) {
      for (const auto& [K, V] : E.Attrs) {
        if (!IsXmlName(K)) Invalid("bad parameter name '" + K.substr(0, 40) + "'", E.Offset);
        P.Params.push_back({K, Variant(V), false});
      }
    } else if (SameText(E.Name, "ROWDATA")) {
      if (!E.Empty) ReadRows(R, P.Fields, Names, Parsed.Tree, "ROW", "ROWDATA", E.Offset);
    } else {
      Invalid("unexpected element " + E.Name, E.Offset);
    }
  }
  if (!Closed) Invalid("the packet does not end", Text.size());
  return Parsed;
}

}  // namespace

void SavePacketFile(std::string_view FileName, const TDataPacket& Packet) {
  if (!WriteFileAtomic(FileName, PacketToXML(Packet)))
    throw EWriteError(Format("Could not save \"%s\": %s.", {FileNameText(FileName), FileErrorText(errno)}));
}

AnsiString ReadPacketFile(std::string_view FileName) { return ReadFileOrRaise(FileName); }

AnsiString PacketToXML(const TDataPacket& Packet) {
  const TRowNames Names = RowNamesOf(Packet.Fields);
  AnsiString Out = cPacketStart;
  WriteFields(Out, Packet.Fields, Names);
  if (!Packet.Params.empty()) {
    Out += "<PARAMS";
    for (const auto& P : Packet.Params) {
      if (!IsXmlName(P.Name)) DatabaseErrorFmt("Parameter '%s' cannot be stored in a data packet", {P.Name});
      Attr(Out, P.Name, VarToStr(P.Value));
    }
    Out += "/>";
  }
  Out += "</METADATA><ROWDATA>";
  WriteRows(Out, Packet.Fields, Names, Packet.Rows, &Packet.Errors, "ROW");
  Out += cPacketEnd;
  return Out;
}

TDataPacket PacketFromXML(std::string_view Text) {
  TParsedPacket Parsed = ParsePacket(Text);
  TDataPacket& P = Parsed.Packet;
  // Each record's nested datasets become the text of their packets, written from the records
  // read: no level is read twice, and each nested field's names are made once.
  std::vector<std::optional<TRowNames>> NestedNames(P.Fields.size());
  for (size_t R = 0; R < Parsed.Tree.Rows.size(); ++R)
    for (const TNestedRows& N : Parsed.Tree.Nested[R]) {
      const std::vector<TPacketField>& Fields = P.Fields[N.Field].Fields;
      std::optional<TRowNames>& Names = NestedNames[N.Field];
      if (!Names) Names = RowNamesOf(Fields);
      Parsed.Tree.Rows[R].Values[N.Field] = Variant(NestedPacketText(Fields, *Names, *N.Rows));
    }
  P.Rows = std::move(Parsed.Tree.Rows);
  P.Errors = std::move(Parsed.Tree.Errors);
  return std::move(P);
}

TDataPacket PacketFromVariant(const Variant& Data) {
  if (VarIsNull(Data) || VarIsEmpty(Data)) return {};
  return PacketFromXML(VarToStr(Data));
}

TPacketFieldRange PacketFieldOutOfRange(const TPacketField& F) {
  auto Outside = [](Integer V, Integer Max) { return V < 0 || V > Max; };
  if (IsDecimal(F.DataType)) {
    if (Outside(F.Precision, cMaxDigits)) return {"WIDTH", "precision", F.Precision, cMaxDigits};
    if (Outside(F.Size, cMaxDigits)) return {"DECIMALS", "size", F.Size, cMaxDigits};
  } else if (CarriesWidth(F.DataType) && Outside(F.Size, cMaxWidth)) {
    return {"WIDTH", "size", F.Size, cMaxWidth};
  }
  return {};
}

void CheckPacketField(const TPacketField& F, TComponent* Component) {
  const TPacketFieldRange R = PacketFieldOutOfRange(F);
  if (R.Attribute)
    DatabaseErrorFmt("Field '%s' cannot be stored in a data packet: its %s %d is not within 0 to %d",
                     {F.Name, AnsiString(R.Property), R.Value, R.Max}, Component);
  for (const TPacketField& Nested : F.Fields) CheckPacketField(Nested, Component);
}

TPacketField PacketFieldOf(const TField* Field) {
  TPacketField F;
  F.Name = Field->FieldName();
  F.DataType = Field->DataType();
  F.Size = Field->Size();
  if (auto* B = dynamic_cast<const TBCDField*>(Field)) F.Precision = B->Precision();
  if (auto* B = dynamic_cast<const TFMTBCDField*>(Field)) F.Precision = B->Precision();
  F.Required = Field->Required();
  F.ReadOnly = Field->ReadOnly();
  F.Hidden = Field->ProviderFlags().Contains(pfHidden);
  if (F.DataType == ftDataSet && Field->DataSet()) {
    const Integer I = Field->DataSet()->FieldDefs()->IndexOf(F.Name);
    if (I >= 0) F.Fields = PacketFieldsOfDefs(Field->DataSet()->FieldDefs()->Items(I)->ChildDefs());
  }
  return F;
}

std::vector<TPacketField> PacketFieldsOfDefs(const TFieldDefs* Defs) {
  std::vector<TPacketField> Out;
  for (Integer I = 0; I < Defs->Count(); ++I) {
    const TFieldDef* D = Defs->Items(I);
    TPacketField F;
    F.Name = D->Name();
    F.DataType = D->DataType();
    F.Size = D->Size();
    F.Precision = D->Precision();
    F.Required = D->Required();
    F.ReadOnly = D->Attributes().Contains(faReadonly);
    F.Hidden = D->Attributes().Contains(faHiddenCol);
    if (D->HasChildDefs()) F.Fields = PacketFieldsOfDefs(D->ChildDefs());
    Out.push_back(std::move(F));
  }
  return Out;
}

std::vector<TDataSet*> NestedDetailsOf(TDataSet* DataSet) {
  TList List;
  DataSet->GetDetailDataSets(&List);
  std::vector<TDataSet*> Out;
  for (Integer I = 0; I < List.Count(); ++I) {
    auto* D = static_cast<TDataSet*>(List.Get(I));
    if (!D->Name().empty()) Out.push_back(D);
  }
  return Out;
}

TDataPacket PacketFromDataSet(TDataSet* DataSet, Integer Count, Integer& RecsOut) {
  TDataPacket P;
  std::vector<TField*> Fields;
  for (TField* F : *DataSet->Fields())
    if (F->FieldKind() == fkData && NameOfType(F->DataType())) {
      Fields.push_back(F);
      P.Fields.push_back(PacketFieldOf(F));
    }
  // Each detail dataset linked to this one travels as a nested dataset named after it, holding
  // the detail records of each record.
  const std::vector<TDataSet*> Details = NestedDetailsOf(DataSet);
  for (TDataSet* D : Details) {
    if (!D->Active()) D->Open();
    TPacketField F;
    F.Name = D->Name();
    F.DataType = ftDataSet;
    Integer None = 0;
    F.Fields = PacketFromDataSet(D, 0, None).Fields;
    P.Fields.push_back(std::move(F));
  }
  RecsOut = 0;
  while (!DataSet->Eof() && (Count < 0 || RecsOut < Count)) {
    TPacketRow Row;
    for (TField* F : Fields) Row.Values.push_back(F->IsNull() ? Variant(Null()) : F->AsVariant());
    for (TDataSet* D : Details) {
      D->First();
      Integer N = 0;
      Row.Values.emplace_back(PacketToXML(PacketFromDataSet(D, -1, N)));
    }
    P.Rows.push_back(std::move(Row));
    ++RecsOut;
    DataSet->Next();
  }
  return P;
}

void PacketFieldsToDefs(const std::vector<TPacketField>& Fields, TFieldDefs* Defs) {
  Defs->Clear();
  for (const TPacketField& F : Fields) {
    TFieldDef* D = Defs->AddFieldDef();
    D->SetName(F.Name);
    D->SetDataType(F.DataType);
    D->SetSize(F.Size);
    D->SetPrecision(F.Precision);
    TFieldAttributes A;
    if (F.Required) A.Include(faRequired);
    if (F.ReadOnly) A.Include(faReadonly);
    if (F.Hidden) A.Include(faHiddenCol);
    D->SetAttributes(A);
    if (F.DataType == ftDataSet) PacketFieldsToDefs(F.Fields, D->ChildDefs());
  }
}

void PacketFieldsToDefs(const TDataPacket& Packet, TFieldDefs* Defs) { PacketFieldsToDefs(Packet.Fields, Defs); }

namespace {

// Applies Change to the nested values of every record kept.
template <class F>
void ForNestedValues(TDataPacket& P, F Change) {
  for (TPacketRow& Row : P.Rows)
    for (size_t I = 0; I < P.Fields.size() && I < Row.Values.size(); ++I)
      if (P.Fields[I].DataType == ftDataSet && HasValue(Row.Values[I])) Row.Values[I] = Change(Row.Values[I], Row);
}

}  // namespace

Variant MergedNestedValue(const Variant& Value) {
  if (!HasValue(Value)) return Value;
  TDataPacket P = PacketFromXML(VarToStr(Value));
  std::vector<TPacketRow> Rows;
  for (size_t I = 0; I < P.Rows.size(); ++I) {
    TPacketRow& Row = P.Rows[I];
    if (Row.RowState == 1 && I + 1 < P.Rows.size() && P.Rows[I + 1].RowState == 8) {
      const TPacketRow& New = P.Rows[++I];
      for (size_t F = 0; F < Row.Values.size() && F < New.Values.size(); ++F)
        if (!VarIsEmpty(New.Values[F])) Row.Values[F] = New.Values[F];
    } else if (Row.RowState == 2) {
      continue;
    }
    Row.RowState = 0;
    Rows.push_back(std::move(Row));
  }
  P.Rows = std::move(Rows);
  P.Errors.clear();
  ForNestedValues(P, [](const Variant& V, const TPacketRow&) { return MergedNestedValue(V); });
  return Variant(PacketToXML(P));
}

Variant NestedDeltaValue(const Variant& Value) {
  if (!HasValue(Value)) return Value;
  TDataPacket P = PacketFromXML(VarToStr(Value));
  std::erase_if(P.Rows, [](const TPacketRow& R) { return R.RowState == 0; });
  // Deleted records first: a record added in place of a deleted one may take its key.
  std::stable_partition(P.Rows.begin(), P.Rows.end(), [](const TPacketRow& R) { return R.RowState == 2; });
  // An original record's nested records travel with its new values only.
  ForNestedValues(P, [](const Variant& V, const TPacketRow& Row) { return Row.RowState == 1 ? Variant() : NestedDeltaValue(V); });
  return Variant(PacketToXML(P));
}

}  // namespace qw
