// Conversions between the text and binary forms of form streams.
#include "base/FormStreams.h"
#include "base/FormReadErrors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Component.h"
#include "base/Currency.h"
#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Format.h"
#include "base/Parser.h"
#include "base/Streams.h"
#include "base/Strings.h"

namespace qw {

namespace {

// Strings and binary data longer than this are broken into lines.
constexpr size_t LineLength = 64;
// 32 bytes print as 64 hex digits, so a line of binary data is as wide as a full line of string
// text.
constexpr size_t BytesPerLine = 32;

/// The shortest text that reads back as Value: FloatToStr when it does, else 17 digits.
AnsiString FloatText(double Value) {
  // A NaN never equals itself, so it fails the comparison and goes to the second form. 17
  // significant digits tell any two finite doubles apart.
  AnsiString Text = FloatToStr(Value);
  Extended Back = 0;
  if (TryStrToFloat(Text, Back) && Back == Value) return Text;
  return FloatToStrF(Value, ffGeneral, 17, 0);
}

// What the text gives of a stored name: the text reader reads it back as the same token(s).
bool IsObjectName(std::string_view S) { return S.empty() || IsValidIdent(S); }
bool IsClassName(std::string_view S) { return IsValidIdent(S); }
bool IsDottedName(std::string_view S) { return IsValidIdent(S, true); }
bool IsSetElement(std::string_view S) {  // an identifier or a number; empty ends the set
  // Refuses an empty run, so a lone "-" or "$" is no number: "-12" and "$1F" pass. The cast to
  // Byte matters because isdigit and isxdigit are undefined for negative char values.
  auto Digits = [](std::string_view D, bool Hex) {
    return !D.empty() && std::all_of(D.begin(), D.end(),
                                     [&](char C) { return Hex ? std::isxdigit(Byte(C)) : std::isdigit(Byte(C)); });
  };
  if (S.empty() || IsValidIdent(S)) return true;
  if (S[0] == '$') return Digits(S.substr(1), true);
  return Digits(S.substr(S[0] == '-' ? 1 : 0), false);
}

// Like FloatText, but the value read back is narrowed before comparing: the text has to identify
// the Single, not the wider number it parses to. Nine significant digits suffice for any finite
// Single.
AnsiString SingleText(Single Value) {
  AnsiString Text = FloatToStr(Value);
  Extended Back = 0;
  if (TryStrToFloat(Text, Back) && Single(Back) == Value) return Text;
  return FloatToStrF(Value, ffGeneral, 9, 0);
}

// Walks the binary form once, front to back, and appends the text to FOut. NextValue and EndOfList
// only look ahead, so the code that handles a value must still consume its type or the end of its
// list.
class TBinaryToText {
public:
  explicit TBinaryToText(TStream* Input) : FReader(Input, 4096) {}

  AnsiString Convert() {
    FReader.ReadSignature();
    ConvertObject();
    // Moves the text out, so a converter serves one call.
    return std::move(FOut);
  }

private:
  void Indent() { FOut.append(size_t(FLevel) * 2, ' '); }
  void NewLine() {
    FOut += sLineBreak;
    Indent();
  }

  [[noreturn]] void Damaged(Int64 Offset) { throw EReadError("Invalid stream format at offset %d", {Offset}); }

  // A stored name goes into the text as it is: one that would not read back as the same name (a
  // line break above all) would make the text a different form.
  AnsiString ReadName(bool (*Valid)(std::string_view), bool IdentValue = false) {
    // Taken before the read, so the error names where the name begins. FormReadErrorText looks for
    // the " at offset " wording to find the line.
    Int64 At = FReader.Position();
    // ReadIdent starts at a value's type, which ConvertValue has only peeked at; ReadStr takes a
    // bare string with no type before it.
    AnsiString Name = IdentValue ? FReader.ReadIdent() : FReader.ReadStr();
    if (!Valid(Name)) throw EReadError("Invalid identifier at offset %d", {At});
    return Name;
  }

  // The binary form stores the class before the name and the text wants the reverse, so both are
  // read before anything is written: "TButton", "Button1" at position 2 becomes "object Button1:
  // TButton [2]".
  void ConvertHeader() {
    TFilerFlags Flags;
    Integer Position = 0;
    FReader.ReadPrefix(Flags, Position);
    AnsiString ClassName = ReadName(IsClassName);
    FObjectName = ReadName(IsObjectName);
    Indent();
    FOut += Flags.Contains(ffInherited) ? "inherited " : Flags.Contains(ffInline) ? "inline " : "object ";
    if (!FObjectName.empty()) FOut += FObjectName + ": ";
    FOut += ClassName;
    if (Flags.Contains(ffChildPos)) FOut += " [" + IntToStr(Position) + "]";
    // From here on the name serves error messages, where an unnamed object goes by its class.
    if (FObjectName.empty()) FObjectName = ClassName;
    FOut += sLineBreak;
  }

  // An object holds two lists one after the other, its properties and then its child objects, each
  // with its own end mark. Since children come last, overwriting FObjectName in their headers
  // can't mislabel a property of the parent.
  void ConvertObject() {
    TReader::TNesting Level(FReader);
    ConvertHeader();
    ++FLevel;
    while (!FReader.EndOfList()) ConvertProperty();
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) ConvertObject();
    FReader.ReadListEnd();
    --FLevel;
    Indent();
    FOut += "end";
    FOut += sLineBreak;
  }

  void ConvertProperty() {
    Indent();
    AnsiString PropName = ReadName(IsDottedName);
    FOut += PropName + " = ";
    try {
      ConvertValue();
    } catch (const EReadError& E) {
      // Properties nest through collection items. The innermost one has already put its name in
      // front, so the outer ones pass the error on unchanged. The original message goes last,
      // which keeps its offset at the end where FormReadErrorText expects it.
      if (E.Message.starts_with("Error reading ")) throw;
      throw EReadError("Error reading %s.%s: %s", {FObjectName, PropName, E.Message});
    }
    FOut += sLineBreak;
  }

  // Writes runs of printable ASCII in quotes and each other UTF-16 unit, the quote included, as #
  // and its number: It's becomes 'It'#39's'. Pieces on one line simply adjoin; a plus joins only
  // across lines. The empty string returns early because the loop reads S[0] before testing the
  // length.
  void ConvertString(const WideString& S) {
    if (S.empty()) {
      FOut += "''";
      return;
    }
    auto Plain = [](char16_t C) { return C >= u' ' && C != u'\'' && C <= 127; };
    size_t I = 0, K = 0, L = S.size();
    ++FLevel;
    if (L > LineLength) NewLine();
    do {
      bool LineBreak = false;
      if (Plain(S[I])) {
        size_t J = I;
        do ++I;
        while (I < L && Plain(S[I]) && I - K < LineLength);
        LineBreak = I - K >= LineLength;
        FOut += '\'';
        for (; J < I; ++J) FOut += char(S[J]);
        FOut += '\'';
      } else {
        FOut += '#' + IntToStr(Integer(S[I]));
        ++I;
        LineBreak = I - K >= LineLength;
      }
      // Without the second test a string of exactly 64 characters would end in a plus with nothing
      // after it.
      if (LineBreak && I < L) {
        FOut += " +";
        NewLine();
        K = I;
      }
    } while (I < L);
    --FLevel;
  }

  void ConvertBinary() {
    FReader.ReadValue();
    Byte Head[4];
    FReader.Read(Head, 4);
    // The length is little-endian: 20 00 00 00 in hex is 32. The top byte is widened before the
    // shift so that it can't run into the sign bit of an int; a length with its top bit set then
    // comes out negative and is refused.
    Int64 Count = LongInt(Head[0] | Head[1] << 8 | Head[2] << 16 | UInt64(Head[3]) << 24);
    // Steps back over the four length bytes, so the error points at the length itself.
    if (Count < 0) Damaged(FReader.Position() - 4);
    static const char Digits[] = "0123456789ABCDEF";
    FOut += '{';
    ++FLevel;
    // 31 bytes stay on the property's line; 32 or more start on a line of their own.
    bool MultiLine = Count >= Int64(BytesPerLine);
    Byte Buffer[BytesPerLine];
    // Reads at most 32 bytes at a time, so no memory is reserved on the strength of the stored
    // length.
    while (Count > 0) {
      if (MultiLine) NewLine();
      Integer N = Integer(std::min<Int64>(Count, BytesPerLine));
      FReader.Read(Buffer, N);
      for (Integer I = 0; I < N; ++I) {
        FOut += Digits[Buffer[I] >> 4];
        FOut += Digits[Buffer[I] & 15];
      }
      Count -= N;
    }
    --FLevel;
    FOut += '}';
  }

  // Shares the reader's nesting limit with ConvertObject, since lists and collections recurse here
  // and stream data decides how deep.
  void ConvertValue() {
    TReader::TNesting Level(FReader);
    switch (FReader.NextValue()) {
      case vaList:
        FReader.ReadValue();
        FOut += '(';
        ++FLevel;
        while (!FReader.EndOfList()) {
          NewLine();
          ConvertValue();
        }
        FReader.ReadListEnd();
        --FLevel;
        FOut += ')';
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: FOut += IntToStr(FReader.ReadInt64()); break;
      case vaExtended: FOut += FloatText(FReader.ReadFloat()); break;
      case vaDouble: FOut += FloatText(FReader.ReadDouble()); break;
      // The suffixes s, c and d are what TTextToBinary::ConvertFloat chooses the stored type by;
      // dropping one would change the type on the way back.
      case vaSingle: FOut += SingleText(FReader.ReadSingle()) + 's'; break;
      // The raw scaled integer is written, so no decimal rounding occurs: a raw value of 15000
      // becomes "15000c".
      case vaCurrency: FOut += IntToStr(FReader.ReadCurrency().Raw()) + 'c'; break;
      case vaDate: FOut += FloatText(FReader.ReadDate()) + 'd'; break;
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: ConvertString(FReader.ReadWideString()); break;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull: FOut += ReadName(IsDottedName, true); break;
      case vaBinary: ConvertBinary(); break;
      case vaSet: {
        FReader.ReadValue();
        FOut += '[';
        Integer I = 0;
        // The set has no count; an empty name ends it. An empty set reads that name at once and
        // gives "[]".
        for (AnsiString S = ReadName(IsSetElement); !S.empty(); S = ReadName(IsSetElement), ++I) {
          if (I > 0) FOut += ", ";
          FOut += S;
        }
        FOut += ']';
        break;
      }
      case vaCollection:
        FReader.ReadValue();
        FOut += '<';
        ++FLevel;
        while (!FReader.EndOfList()) {
          NewLine();
          FOut += "item";
          TValueType Next = FReader.NextValue();
          // The order number is optional, so its type is looked at first. Anything else must be
          // the start of the item's property list, which CheckValue insists on.
          if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) {
            FOut += " [";
            ConvertValue();
            FOut += ']';
          }
          FOut += sLineBreak;
          FReader.CheckValue(vaList);
          ++FLevel;
          while (!FReader.EndOfList()) ConvertProperty();
          FReader.ReadListEnd();
          --FLevel;
          Indent();
          FOut += "end";
        }
        FReader.ReadListEnd();
        --FLevel;
        FOut += '>';
        break;
      default: Damaged(FReader.Position());
    }
  }

  TReader FReader;
  AnsiString FOut;
  AnsiString FObjectName;
  Integer FLevel = 0;
};

// Parses the text and writes the binary form as it goes. The conversion methods start on the first
// token of their construct and leave the parser on the token after it; a branch that forgets to
// step on would make its caller read the same token again.
class TTextToBinary {
public:
  TTextToBinary(TStream* Input, TStream* Output, std::vector<std::pair<Int64, Integer>>* Marks = nullptr)
      : FParser(Input), FWriter(Output, 4096), FMarks(Marks) {}

  void Convert() {
    FWriter.WriteSignature();
    ConvertObject();
    // The writer buffers its output, so the tail of the form has to be pushed out before callers
    // use the stream.
    FWriter.FlushBuffer();
  }

private:
  // Reads an optional "[n]" and gives -1 when there is none, leaving the parser where it was.
  // "[3]" gives 3.
  Integer ConvertOrderModifier() {
    if (FParser.Token() != '[') return -1;
    FParser.NextToken();
    FParser.CheckToken(toInteger);
    Integer Result = Integer(FParser.TokenInt());
    FParser.NextToken();
    FParser.CheckToken(']');
    FParser.NextToken();
    return Result;
  }

  // A name is stored with a length byte: one that grows beyond it with the current token is
  // refused there, not cut.
  const AnsiString& Stored(const AnsiString& Name) {
    // The argument comes back by reference. A caller that passes a temporary must use or copy the
    // result within the same expression, as the callers here do.
    if (Name.size() > 255)
      FParser.Error(Format("Identifier longer than 255 characters at position %d", {FParser.SourceColumn()}));
    return Name;
  }

  void ConvertHeader(bool IsInherited, bool IsInline) {
    FParser.CheckToken(toSymbol);
    // The first symbol may be the class or the name; only a following colon tells. In "Button1:
    // TButton" it moves to ObjectName, while in "TButton" alone ObjectName stays empty.
    AnsiString ClassName = Stored(FParser.TokenString()), ObjectName;
    if (FParser.NextToken() == ':') {
      FParser.NextToken();
      FParser.CheckToken(toSymbol);
      ObjectName = ClassName;
      ClassName = Stored(FParser.TokenString());
      FParser.NextToken();
    }
    TFilerFlags Flags;
    Integer Position = ConvertOrderModifier();
    if (IsInherited) Flags.Include(ffInherited);
    if (IsInline) Flags.Include(ffInline);
    if (Position >= 0) Flags.Include(ffChildPos);
    FWriter.WritePrefix(Flags, Position);
    FWriter.WriteStr(ClassName);
    FWriter.WriteStr(ObjectName);
  }

  // These words end a property list, so a property can't begin with one of them.
  bool AtObject() {
    return FParser.TokenSymbolIs("OBJECT") || FParser.TokenSymbolIs("INHERITED") || FParser.TokenSymbolIs("INLINE");
  }

  // The text nests as deep as a binary stream may.
  struct TNesting {
    explicit TNesting(TTextToBinary& C) : Depth(C.FDepth) {
      // Tested before counting up: a constructor that throws runs no destructor, so an earlier
      // increment would never be undone.
      if (Depth >= TReader::MaxNesting) C.FParser.Error("Nested too deep");
      ++Depth;
    }
    ~TNesting() { --Depth; }
    Integer& Depth;
  };

  void ConvertObject() {
    TNesting Level(*this);
    // Marked before the header is written, so an offset anywhere in the header leads to the line
    // of the object's keyword.
    Mark();
    bool IsInherited = FParser.TokenSymbolIs("INHERITED");
    bool IsInline = FParser.TokenSymbolIs("INLINE");
    if (!IsInherited && !IsInline) FParser.CheckTokenSymbol("OBJECT");
    FParser.NextToken();
    ConvertHeader(IsInherited, IsInline);
    while (!FParser.TokenSymbolIs("END") && !AtObject()) ConvertProperty();
    // Written even when there are no properties; the reader expects both list ends. After the
    // first child the loop below accepts only objects, so properties must precede children.
    FWriter.WriteListEnd();
    while (!FParser.TokenSymbolIs("END")) ConvertObject();
    FWriter.WriteListEnd();
    FParser.NextToken();
  }

  /// Where the binary form now stands is the current line of the text.
  void Mark() {
    if (FMarks) FMarks->emplace_back(FWriter.Position(), FParser.SourceLine());
  }

  void ConvertProperty() {
    Mark();
    FParser.CheckToken(toSymbol);
    AnsiString PropName = Stored(FParser.TokenString());
    FParser.NextToken();
    // A dotted name such as Font.Name arrives as separate tokens but is stored as one string, so
    // the length limit is checked on the joined name after each part.
    while (FParser.Token() == '.') {
      FParser.NextToken();
      FParser.CheckToken(toSymbol);
      PropName = Stored(PropName + "." + FParser.TokenString());
      FParser.NextToken();
    }
    FWriter.WriteStr(PropName);
    FParser.CheckToken('=');
    FParser.NextToken();
    ConvertValue();
  }

  void ConvertValue() {
    TNesting Level(*this);
    switch (FParser.Token()) {
      case toSymbol:
        FWriter.WriteIdent(Stored(FParser.TokenComponentIdent()));
        FParser.NextToken();
        break;
      case toString:
      case toWString: {
        WideString S = FParser.TokenWideString();
        // Joins 'abc' + 'def' into one stored string. The loop's own test has already moved past
        // the last piece, so no further NextToken follows.
        while (FParser.NextToken() == '+') {
          FParser.NextToken();
          // Either string token will do; CheckToken is called only to raise the error.
          if (FParser.Token() != toString && FParser.Token() != toWString) FParser.CheckToken(toString);
          S += FParser.TokenWideString();
        }
        FWriter.WriteWideString(S);
        break;
      }
      case toInteger:
        FWriter.WriteInteger(FParser.TokenInt());
        FParser.NextToken();
        break;
      case toFloat:
        ConvertFloat();
        FParser.NextToken();
        break;
      case '[':
        FParser.NextToken();
        FWriter.WriteValue(vaSet);
        if (FParser.Token() != ']')
          for (;;) {
            // Numbers are allowed beside identifiers, matching IsSetElement. A comma must be
            // followed by another element, so "[a, ]" is refused.
            if (FParser.Token() != toInteger) FParser.CheckToken(toSymbol);
            FWriter.WriteStr(Stored(FParser.TokenString()));
            if (FParser.NextToken() == ']') break;
            FParser.CheckToken(',');
            FParser.NextToken();
          }
        // The empty name is the set's end mark, written for "[]" too.
        FWriter.WriteStr("");
        FParser.NextToken();
        break;
      case '(':
        FParser.NextToken();
        FWriter.WriteListBegin();
        while (FParser.Token() != ')') ConvertValue();
        FWriter.WriteListEnd();
        FParser.NextToken();
        break;
      case '{': FWriter.WriteBinary([this](TStream* Data) { FParser.HexToBinary(Data); }); break;
      case '<':
        FParser.NextToken();
        FWriter.WriteValue(vaCollection);
        while (FParser.Token() != '>') {
          FParser.CheckTokenSymbol("item");
          FParser.NextToken();
          Integer Order = ConvertOrderModifier();
          // The order goes before the item's list, where TBinaryToText looks for it; -1 means the
          // text gave none.
          if (Order != -1) FWriter.WriteInteger(Order);
          FWriter.WriteListBegin();
          while (!FParser.TokenSymbolIs("end")) ConvertProperty();
          FWriter.WriteListEnd();
          FParser.NextToken();
        }
        FWriter.WriteListEnd();
        FParser.NextToken();
        break;
      // A list closed by the wrong bracket, as in "(1 ]", also ends here, because its loop waits
      // for ")" and tries everything else as a value.
      default: FParser.Error("Invalid property value");
    }
  }

  void ConvertFloat() {
    switch (FParser.FloatType()) {
      case 's':
      case 'S': FWriter.WriteSingle(Single(FParser.TokenFloat())); break;
      case 'd':
      case 'D': FWriter.WriteDate(FParser.TokenFloat()); break;
      case 'c':
      case 'C': {
        // The text is the scaled value: exact when it is an integer.
        Int64 Raw = 0;
        // Passing through floating point first could alter a large amount: 9007199254740993, just
        // above 2 to the 53rd, has no exact double. Rounding is left for text that is not a whole
        // number.
        if (!TryStrToInt64(FParser.TokenString(), Raw)) Raw = std::llround(FParser.TokenFloat());
        FWriter.WriteCurrency(Currency::FromRaw(Raw));
        break;
      }
      default: FWriter.WriteFloat(FParser.TokenFloat());
    }
  }

  TParser FParser;
  TWriter FWriter;
  std::vector<std::pair<Int64, Integer>>* FMarks;
  // Objects and values count against the same limit, so a collection inside nested objects adds to
  // their depth.
  Integer FDepth = 0;
};

void SkipByteOrderMark(TStream* Input) {
  // TestStreamFormat puts the position back, so three bytes from there is exactly past the mark.
  // Other input is left where it stands.
  if (TestStreamFormat(Input) == sofUTF8Text) Input->Seek(3, soCurrent);
}

}  // namespace

void ObjectBinaryToText(TStream* Input, TStream* Output) {
  // The whole text is built before anything is written, so a damaged form raises its error with
  // Output untouched. ObjectTextToBinary writes as it parses and can leave part of a form behind.
  AnsiString Text = TBinaryToText(Input).Convert();
  Output->WriteBuffer(Text.data(), Integer(Text.size()));
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  SkipByteOrderMark(Input);
  TTextToBinary(Input, Output).Convert();
}

void ObjectResourceToText(TStream* Input, TStream* Output) {
  Input->ReadResHeader();
  ObjectBinaryToText(Input, Output);
}

void ObjectTextToResource(TStream* Input, TStream* Output) {
  // The header needs the class name, which is known only after parsing, so the form is converted
  // into memory first.
  TMemoryStream Binary;
  ObjectTextToBinary(Input, &Binary);
  // The resource is named after the root's class: skip the signature and the prefix.
  Binary.SetPosition(4);
  TReader Reader(&Binary, 256);
  TFilerFlags Flags;
  Integer Position = 0;
  Reader.ReadPrefix(Flags, Position);
  AnsiString ClassName = Reader.ReadStr();
  Int64 FixupInfo = 0;
  // The header goes out ahead of the data; FixupInfo carries over what FixupResourceHeader needs
  // to complete it once the data is written.
  Output->WriteResourceHeader(ClassName, FixupInfo);
  Binary.SaveToStream(Output);
  Output->FixupResourceHeader(FixupInfo);
}

AnsiString FormReadErrorText(const AnsiString& FormFile, TStream& Form, const AnsiString& Message) {
  // A parser error names its line already; a reader error names an offset of the binary form,
  // which a text form is converted again to find the line of.
  static constexpr std::string_view OffsetMark = " at offset ";
  // The last occurrence counts, since names and other text may stand before it.
  const size_t At = Message.rfind(OffsetMark);
  Int64 Offset = -1;
  // The rest of the message must be a number. "Invalid stream format at offset 57" gives 57; any
  // other ending leaves -1 and the message is kept whole.
  if (At != AnsiString::npos && !TryStrToInt64(Message.substr(At + OffsetMark.size()), Offset)) Offset = -1;
  const Int64 Saved = Form.Position();
  Integer Line = 0;
  try {
    Form.SetPosition(0);
    if (Offset >= 0 && TestStreamFormat(&Form) != sofBinary) {
      std::vector<std::pair<Int64, Integer>> Marks;
      TMemoryStream Binary;
      SkipByteOrderMark(&Form);
      try {
        TTextToBinary(&Form, &Binary, &Marks).Convert();
      } catch (const Exception&) {
        // The marks up to the damage still place an offset before it.
      }
      for (const auto& [Position, MarkLine] : Marks)
        if (Position <= Offset) Line = MarkLine;
    }
  } catch (const Exception&) {
    // A failure while looking for the line must not replace the error being reported, so the
    // message simply goes out without one.
    Line = 0;
  }
  Form.SetPosition(Saved);
  // A line is found only when an offset was parsed, so At is a real position here and the cut
  // removes just the offset.
  if (Line > 0) return FormFile + "(" + IntToStr(Line) + "): " + Message.substr(0, At);
  return FormFile + ": " + Message;
}

// Judges by the first four bytes at most and restores the position, so callers can test and then
// read. Short input is handled through N; an empty stream is sofUnknown.
TStreamOriginalFormat TestStreamFormat(TStream* Stream) {
  Int64 Pos = Stream->Position();
  Byte Head[4] = {};
  Integer N = Stream->Read(Head, 4);
  Stream->SetPosition(Pos);
  if (N >= 1 && Head[0] == 0xFF) return sofBinary;
  if (N == 4 && std::memcmp(Head, FilerSignature, 4) == 0) return sofBinary;
  if (N >= 3 && Head[0] == 0xEF && Head[1] == 0xBB && Head[2] == 0xBF) return sofUTF8Text;
  // Text is recognised by white space or by the first letter of object, inherited or inline, the
  // words a form can open with.
  if (N >= 1) switch (Head[0]) {
      case 'o':
      case 'O':
      case 'i':
      case 'I':
      case ' ':
      case '\t':
      case '\n':
      case '\v':
      case '\r': return sofText;
    }
  return sofUnknown;
}

// ---------------------------------------------------------------------------------------
// Components from resources

TComponent* ReadComponentRes(std::string_view ResName, TComponent* Instance) {
  TResourceStream Stream(0, ResName, RT_RCDATA);
  return Stream.ReadComponent(Instance);
}

namespace {

// Climbs to the ancestors first and reads on the way back, so a descendant's resource is applied
// over its parent's. If TChild derives from TBase and TBase from RootAncestor, TBase is read, then
// TChild, and RootAncestor not at all. The result is true when at least one class had a resource.
bool InitComponent(TComponent* Instance, TClass ClassType, TClass RootAncestor) {
  if (!ClassType || ClassType == TComponent::StaticClass() || ClassType == RootAncestor) return false;
  bool Result = InitComponent(Instance, ClassType->ClassParent(), RootAncestor);
  // A class without a resource of its own is no error; it passes on what its ancestors gave.
  if (FindResourceData(ClassType->ClassName(), RT_RCDATA).data() == nullptr) return Result;
  ReadComponentRes(ClassType->ClassName(), Instance);
  return true;
}

}  // namespace

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  TComponentState State = Instance->ComponentState();
  // A component that is inline or already loading is part of a load under way, so it must not open
  // and close a global one of its own.
  bool LocalLoading = !State.Contains(csInline) && !State.Contains(csLoading);
  if (!LocalLoading) return InitComponent(Instance, Instance->ClassType(), RootAncestor);
  BeginGlobalLoading();
  // Ends the global loading on an exception too. On success it runs after NotifyGlobalLoading,
  // which therefore still happens inside the loading; after a failure there is no notification.
  TScopeExit Ending(EndGlobalLoading);
  bool Result = InitComponent(Instance, Instance->ClassType(), RootAncestor);
  NotifyGlobalLoading();
  return Result;
}

}  // namespace qw
