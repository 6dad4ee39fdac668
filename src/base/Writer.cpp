// TWriter: live components into binary form streams, writing only what differs.
#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Collection.h"
#include "base/Currency.h"
#include "base/Extended.h"
#include "base/Filer.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/Utf16.h"
#include "base/Variant.h"

namespace qw {

QW_CLASS_IMPL(TWriter, "Classes")

namespace {

// Going through the unsigned type keeps the shifts free of sign bits, and shifting gives the same
// bytes on any host: SmallInt 258 is stored as 02 01. T must be an integer type, so floating-point
// callers pass their bit pattern.
template <class T>
void PutLittleEndian(Byte* P, T Value) {
  auto V = static_cast<std::make_unsigned_t<T>>(Value);
  for (size_t I = 0; I < sizeof(T); ++I) P[I] = Byte(V >> (8 * I));
}

bool IsAscii(std::string_view S) {
  // The cast matters where char is signed: there bytes from 0x80 up are negative and would pass
  // the comparison.
  return std::all_of(S.begin(), S.end(), [](char C) { return Byte(C) < 0x80; });
}

bool HasLoneSurrogate(std::u16string_view S) {
  for (size_t I = 0; I < S.size();)
    if (IsSurrogate(DecodeUtf16(S, I))) return true;
  return false;
}

}  // namespace

// Compares by content: both collections are written to memory, each with its own owner as the
// writer's root, and the bytes are compared. Two nulls are equal, one null is not, and a differing
// class or count settles the matter before anything is written.
bool CollectionsEqual(TCollection* C1, TCollection* C2, TComponent* Owner1, TComponent* Owner2) {
  if (!C1 || !C2) return C1 == C2;
  if (C1->ClassType() != C2->ClassType() || C1->Count() != C2->Count()) return false;
  auto Image = [](TCollection* C, TComponent* Owner) {
    TMemoryStream Stream;
    {
      TWriter Writer(&Stream, 1024);
      Writer.SetRoot(Owner);
      Writer.WriteCollection(C);
      // Up to 1024 bytes can still sit in the writer's buffer, so the image would be cut short if
      // the stream were read before this.
      Writer.FlushBuffer();
    }
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  };
  return Image(C1, Owner1) == Image(C2, Owner2);
}

TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {}

TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {  // callers that care flush themselves and see the error
  }
}

void TWriter::WriteBuffer() {
  Integer N = FBufPos;
  // The position is reset before the stream is called, so if that call throws, the flush in the
  // destructor finds an empty buffer and does not send the same bytes again.
  FBufPos = 0;
  FStream->WriteBuffer(FBuffer.data(), N);
}

void TWriter::FlushBuffer() {
  if (FBufPos > 0) WriteBuffer();
}

// Counts the bytes still waiting in the buffer, so callers see the position as if there were no
// buffering.
Int64 TWriter::Position() { return FStream->Position() + FBufPos; }

void TWriter::SetPosition(Int64 Value) {
  // Pending bytes belong at the old position and must reach the stream before it moves.
  FlushBuffer();
  FStream->SetPosition(Value);
}

void TWriter::Write(const void* Buf, Integer Count) {
  auto* P = static_cast<const Byte*>(Buf);
  while (Count > 0) {
    // A full buffer is sent only when more bytes follow. With a 1024-byte buffer filled to 1020,
    // writing 10 bytes copies 4, sends the buffer, then copies 6; the last part waits for a later
    // write or a flush.
    if (FBufPos == Integer(FBuffer.size())) WriteBuffer();
    Integer N = std::min(Count, Integer(FBuffer.size()) - FBufPos);
    std::memcpy(FBuffer.data() + FBufPos, P, size_t(N));
    FBufPos += N;
    P += N;
    Count -= N;
  }
}

void TWriter::WriteValue(TValueType Value) {
  Byte B = Value;
  Write(&B, 1);
}

void TWriter::WriteSignature() { Write(FilerSignature, 4); }

// The high four bits mark the byte as a prefix and the flags sit in the low ones. With no flags
// nothing is written at all, and the child position follows only when its flag is set.
void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
  if (Flags.Empty()) return;
  Byte Prefix = Byte(0xF0 | Flags.ToInteger());
  Write(&Prefix, 1);
  if (Flags.Contains(ffChildPos)) WriteInteger(AChildPos);
}

// Picks the shortest of four forms by value, not by the type of the property. 200 is beyond the
// one-byte range and becomes vaInt16 with C8 00; 40000 is beyond 32767 and needs vaInt32.
void TWriter::WriteInteger(Int64 Value) {
  Byte B[9];
  if (Value >= -128 && Value <= 127) {
    B[0] = vaInt8;
    B[1] = Byte(Value);
    Write(B, 2);
  } else if (Value >= -32768 && Value <= 32767) {
    B[0] = vaInt16;
    PutLittleEndian(B + 1, SmallInt(Value));
    Write(B, 3);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    B[0] = vaInt32;
    PutLittleEndian(B + 1, Integer(Value));
    Write(B, 5);
  } else {
    B[0] = vaInt64;
    PutLittleEndian(B + 1, Value);
    Write(B, 9);
  }
}

void TWriter::WriteFloat(double Value) {
  Byte B[11];
  B[0] = vaExtended;
  Byte Ext[10];
  DoubleToExtended(Value, Ext);
  std::memcpy(B + 1, Ext, 10);
  Write(B, 11);
}

void TWriter::WriteDouble(double Value) {
  Byte B[9];
  B[0] = vaDouble;
  // The bit pattern is stored, not a converted number, so the value comes back exactly.
  PutLittleEndian(B + 1, std::bit_cast<UInt64>(Value));
  Write(B, 9);
}

void TWriter::WriteSingle(Single Value) {
  Byte B[5];
  B[0] = vaSingle;
  PutLittleEndian(B + 1, std::bit_cast<Cardinal>(Value));
  Write(B, 5);
}

void TWriter::WriteCurrency(Currency Value) {
  Byte B[9];
  B[0] = vaCurrency;
  // The raw 64-bit integer is written, which avoids any floating-point rounding.
  PutLittleEndian(B + 1, Value.Raw());
  Write(B, 9);
}

void TWriter::WriteDate(TDateTime Value) {
  Byte B[9];
  B[0] = vaDate;
  PutLittleEndian(B + 1, std::bit_cast<UInt64>(Value));
  Write(B, 9);
}

// Four names, compared without regard to case, shrink to a bare tag with no text. Enumeration
// values reach this method too, so one named True is written as vaTrue.
void TWriter::WriteIdent(std::string_view Ident) {
  if (SameText(Ident, "False")) return WriteValue(vaFalse);
  if (SameText(Ident, "True")) return WriteValue(vaTrue);
  if (SameText(Ident, "Null")) return WriteValue(vaNull);
  if (SameText(Ident, "nil")) return WriteValue(vaNil);
  WriteValue(vaIdent);
  WriteStr(Ident);
}

// The length takes one byte, so text beyond 255 bytes is cut there: 300 bytes give the length 255
// and the first 255 bytes. An empty text is a single zero byte, which WriteProperty uses to end a
// set.
void TWriter::WriteStr(std::string_view Value) {
  Byte L = Byte(std::min<size_t>(Value.size(), 255));
  Write(&L, 1);
  Write(Value.data(), L);
}

// Chooses the form from the sizes passed in, and callers use that to force one. For "é" both
// encodings take 2 bytes and the tie goes to vaWString; "aé" takes 3 bytes against 4 and becomes
// vaUTF8String. The stored length counts bytes in the narrow forms but 16-bit units in vaWString.
void TWriter::WriteStringValue(std::u16string_view Wide, std::string_view Utf8, bool Ascii) {
  Byte Head[5];
  if (Ascii) {
    if (Utf8.size() <= 255) {
      Head[0] = vaString;
      Head[1] = Byte(Utf8.size());
      Write(Head, 2);
    } else {
      Head[0] = vaLString;
      PutLittleEndian(Head + 1, Integer(Utf8.size()));
      Write(Head, 5);
    }
    Write(Utf8.data(), Integer(Utf8.size()));
  } else if (Utf8.size() < Wide.size() * 2) {
    Head[0] = vaUTF8String;
    PutLittleEndian(Head + 1, Integer(Utf8.size()));
    Write(Head, 5);
    Write(Utf8.data(), Integer(Utf8.size()));
  } else {
    Head[0] = vaWString;
    PutLittleEndian(Head + 1, Integer(Wide.size()));
    Write(Head, 5);
    for (char16_t C : Wide) {
      Byte Unit[2] = {Byte(C), Byte(C >> 8)};
      Write(Unit, 2);
    }
  }
}

void TWriter::WriteString(std::string_view Value) {
  if (IsAscii(Value)) return WriteStringValue({}, Value, true);
  WideString Wide = Utf8ToWide(Value);
  // Bytes that are no UTF-8 keep their values only in the UTF-8 form.
  bool Lossless = WideToUtf8(Wide) == Value;
  // Only the size of this filler counts: Value.size() is below twice itself, so the UTF-8 branch
  // is taken and the original bytes are written unchanged.
  if (!Lossless) Wide.assign(Value.size(), u' ');
  WriteStringValue(Wide, Value, false);
}

void TWriter::WriteWideString(std::u16string_view Value) {
  bool Ascii = std::all_of(Value.begin(), Value.end(), [](char16_t C) { return C < 0x80; });
  AnsiString Utf8 = WideToUtf8(Value);
  // The filler is exactly twice the unit count, which fails the "smaller" test and selects
  // vaWString.
  if (!Ascii && HasLoneSurrogate(Value)) Utf8.assign(Value.size() * 2, ' ');  // only UTF-16 keeps them
  WriteStringValue(Value, Utf8, Ascii);
}

void TWriter::WriteChar(char Value) { WriteString(std::string_view(&Value, 1)); }

void TWriter::WriteWideChar(WideChar Value) { WriteWideString(std::u16string_view(&Value, 1)); }

// The stored width of an integer is not kept: a varLongWord holding 5 is written as vaInt8. Empty
// and Null stay distinct as vaNil and vaNull. Types without a case of their own are written as
// text, and a failed conversion surfaces as EWriteError, like an array.
void TWriter::WriteVariant(const Variant& Value) {
  if (VarIsArray(Value)) throw EWriteError("Stream write error");
  switch (Value.Type() & varTypeMask) {
    case varEmpty: WriteValue(vaNil); break;
    case varNull: WriteValue(vaNull); break;
    case varOleStr: WriteWideString(Value.AsWideString()); break;
    case varString: WriteString(Value.AsString()); break;
    case varByte:
    case varShortInt:
    case varWord:
    case varSmallint:
    case varInteger:
    case varLongWord:
    case varInt64: WriteInteger(Value.AsInt64()); break;
    case varSingle: WriteSingle(float(Value)); break;
    case varDouble: WriteFloat(Value.AsDouble()); break;
    case varCurrency: WriteCurrency(Value.AsCurrency()); break;
    case varDate: WriteDate(Value.AsDateTime()); break;
    case varBoolean: WriteBoolean(Value.AsBoolean()); break;
    default: try { WriteString(Value.AsString());
      } catch (const Exception&) {
        throw EWriteError("Stream write error");
      }
  }
}

void TWriter::WriteIntegers(std::initializer_list<Int64> Values) {
  WriteListBegin();
  for (Int64 V : Values) WriteInteger(V);
  WriteListEnd();
}

void TWriter::WriteBinary(const TStreamProc& WriteData) {
  // The length precedes the data in the stream, so the data is gathered in memory first to learn
  // its size.
  TMemoryStream Data;
  WriteData(&Data);
  Byte Head[5];
  Head[0] = vaBinary;
  PutLittleEndian(Head + 1, Integer(Data.Size()));
  Write(Head, 5);
  Write(Data.Memory(), Integer(Data.Size()));
}

// Inside a sub-object FPropPath holds the path so far: with "Font." the property Size is written
// as "Font.Size".
void TWriter::WritePropName(std::string_view PropName) { WriteStr(FPropPath + AnsiString(PropName)); }

// The name goes out before the callback runs, so WriteData has to supply the value that belongs to
// it. The reader callback plays no part when writing.
void TWriter::DefineProperty(std::string_view Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(std::string_view Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteBinary(WriteData);
}

// ---------------------------------------------------------------------------------------
// Properties

bool TWriter::AncestorValid(TPersistent* Instance) const {
  // Properties are read from the ancestor with the instance's own property records, so the classes
  // must match exactly; the exception is an instance that is the root ancestor itself.
  return FAncestor && (Instance->ClassType() == FAncestor->ClassType() || Instance == FRootAncestor);
}

// The name found through the lookup root is only a proposal: the event handler receives it in
// Result and can replace or clear it.
AnsiString TWriter::FindMethodName(const TClosure& Method) {
  AnsiString Result;
  if (FLookupRoot) Result = AnsiString(FLookupRoot->MethodName(Method.Code()));
  if (OnFindMethodName) OnFindMethodName(this, Method, Result);
  return Result;
}

// Published properties come first, in table order, then whatever the object defines for itself in
// DefineProperties.
void TWriter::WriteProperties(TPersistent* Instance) {
  for (const TPropInfo* Prop : Instance->ClassType()->Table().Props())
    if (IsStoredProp(Instance, Prop)) WriteProperty(Instance, Prop);
  Instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* Prop) {
  const TTypeInfo* Type = Prop->PropType;
  if (!Prop->SetProc) {
    // Read-only properties are written only when they hold a sub-component.
    auto* Sub = Type->Kind == tkClass ? dynamic_cast<TComponent*>(GetObjectProp(Instance, Prop)) : nullptr;
    if (!Sub || !Sub->ComponentStyle().Contains(csSubComponent)) return;
  }
  // From here on a null Ancestor means comparing with the declared or empty default. Each case
  // below returns before the name is written when the value equals that default, so a name is
  // always followed by a value.
  TPersistent* Ancestor = AncestorValid(Instance) ? FAncestor : nullptr;
  switch (Type->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: {
      Int64 Value = GetOrdProp(Instance, Prop);
      Int64 Default = Ancestor ? GetOrdProp(Ancestor, Prop)
                               : (Type->Kind == tkInt64 && Prop->Default == NoDefault ? 0 : Prop->Default);
      if (Value == Default) return;
      WritePropName(Prop->Name);
      switch (Type->Kind) {
        case tkInteger: {
          AnsiString Ident;
          TIntToIdent Fn = FindIntToIdent(Type);
          // A type with a registered naming function is written by name when the function knows
          // the value, otherwise as a number.
          if (Fn && Fn(Integer(Value), Ident)) WriteIdent(Ident);
          else WriteInteger(Value);
          break;
        }
        case tkChar: WriteChar(char(Value)); break;
        case tkWChar: WriteWideChar(WideChar(Value)); break;
        case tkEnumeration: WriteIdent(GetEnumName(Type, Value)); break;
        case tkInt64: WriteInteger(Value); break;
        default: {
          const TTypeInfo* Comp = static_cast<const TSetTypeInfo*>(Type)->CompType;
          WriteValue(vaSet);
          for (int I = 0; I < 64; ++I)
            if (UInt64(Value) >> I & 1) WriteStr(GetEnumName(Comp, I));
          WriteStr("");
        }
      }
      break;
    }
    case tkFloat: {
      auto FloatType = static_cast<const TFloatTypeInfo*>(Type)->FloatType;
      if (FloatType == ftCurr) {
        Currency Value = GetCurrencyProp(Instance, Prop);
        if (Value == (Ancestor ? GetCurrencyProp(Ancestor, Prop) : Currency())) return;
        WritePropName(Prop->Name);
        WriteCurrency(Value);
        break;
      }
      double Value = GetFloatProp(Instance, Prop);
      if (Value == (Ancestor ? GetFloatProp(Ancestor, Prop) : 0.0)) return;
      WritePropName(Prop->Name);
      // Singles and dates have tags of their own; the remaining floating-point types share the
      // ten-byte form.
      if (FloatType == ftSingle) WriteSingle(Single(Value));
      else if (Type == TypeInfoTDateTime()) WriteDate(Value);
      else WriteFloat(Value);
      break;
    }
    case tkString:
    case tkLString: {
      AnsiString Value = GetStrProp(Instance, Prop);
      if (Value == (Ancestor ? GetStrProp(Ancestor, Prop) : AnsiString())) return;
      WritePropName(Prop->Name);
      WriteString(Value);
      break;
    }
    case tkWString: {
      WideString Value = GetWideStrProp(Instance, Prop);
      if (Value == (Ancestor ? GetWideStrProp(Ancestor, Prop) : WideString())) return;
      WritePropName(Prop->Name);
      WriteWideString(Value);
      break;
    }
    case tkMethod: {
      TClosure Value = GetMethodProp(Instance, Prop);
      const void* DefaultCode = Ancestor ? GetMethodProp(Ancestor, Prop).Code() : nullptr;
      // Only the code pointers are compared, so the same handler on another object counts as
      // unchanged. A null handler where the ancestor has one passes this test and is written as
      // vaNil, which records that it was cleared.
      if (Value.Code() == DefaultCode) return;
      AnsiString Name;
      if (Value.Code()) {
        Name = FindMethodName(Value);
        if (Name.empty()) return;  // a handler that the root does not publish is not written
      }
      WritePropName(Prop->Name);
      if (Name.empty()) WriteValue(vaNil);
      else WriteIdent(Name);
      break;
    }
    case tkVariant: {
      Variant Value = GetVariantProp(Instance, Prop);
      Variant Default = Ancestor ? GetVariantProp(Ancestor, Prop) : Variant();
      // The types are compared first, so an integer 1 over an ancestor's double 1.0 is still
      // written although the values are equal.
      if (Value.Type() == Default.Type() && (VarIsClear(Value) || VarSameValue(Value, Default))) return;
      WritePropName(Prop->Name);
      WriteVariant(Value);
      break;
    }
    case tkClass: WriteObjectProperty(Instance, Prop, Ancestor); break;
    default: break;
  }
}

// Handles three kinds of value: nil, a reference to a separate component, which is written as a
// name, and an object that belongs to the instance, whose properties are written in place.
void TWriter::WriteObjectProperty(TPersistent* Instance, const TPropInfo* Prop, TPersistent* Ancestor) {
  TObject* Value = GetObjectProp(Instance, Prop);
  TObject* AncestorValue = Ancestor ? GetObjectProp(Ancestor, Prop) : nullptr;
  auto* ValueComponent = dynamic_cast<TComponent*>(Value);
  auto* AncestorComponent = dynamic_cast<TComponent*>(AncestorValue);
  // The same component of the ancestor form, by name, counts as the same value.
  if (AncestorComponent && ValueComponent && AncestorComponent->Owner() == FRootAncestor &&
      ValueComponent->Owner() == FRoot && SameText(AncestorComponent->Name(), ValueComponent->Name()))
    AncestorValue = Value;
  // Must follow the name match above, which can turn AncestorValue into Value.
  bool IsDefault = Value == AncestorValue;
  if (!Value) {
    // Nil is written only to override an object in the ancestor; without an ancestor it is already
    // the default.
    if (!IsDefault) {
      WritePropName(Prop->Name);
      WriteValue(vaNil);
    }
    return;
  }
  auto* Persistent = dynamic_cast<TPersistent*>(Value);
  if (!Persistent) return;
  if (ValueComponent && !ValueComponent->ComponentStyle().Contains(csSubComponent)) {
    if (IsDefault) return;
    AnsiString Reference;
    // The form depends on the owner: "Button1" inside the lookup root, "Owner" for the root
    // itself, "Form2.Button1" under another named owner, and "Form2.Owner" for a named component
    // left over. Without a usable name the property is skipped.
    if (ValueComponent->Owner() == FLookupRoot) Reference = ValueComponent->Name();
    else if (ValueComponent == FLookupRoot) Reference = "Owner";
    else if (ValueComponent->Owner() && !ValueComponent->Owner()->Name().empty() && !ValueComponent->Name().empty())
      Reference = ValueComponent->Owner()->Name() + "." + ValueComponent->Name();
    else if (!ValueComponent->Name().empty()) Reference = ValueComponent->Name() + ".Owner";
    if (Reference.empty()) return;
    WritePropName(Prop->Name);
    WriteIdent(Reference);
    return;
  }
  // A persistent object of the instance's own: its properties, under the property's path.
  {
    auto Path = ScopedValue(FPropPath, FPropPath + AnsiString(Prop->Name) + ".");
    // The sub-object is compared with its counterpart in the ancestor, not with the ancestor
    // itself. If the counterpart is missing, the declared defaults apply.
    auto Ancestry = ScopedValue(FAncestor, Ancestor ? dynamic_cast<TPersistent*>(AncestorValue) : FAncestor);
    WriteProperties(Persistent);
  }
  if (auto* Collection = dynamic_cast<TCollection*>(Value)) {
    if (!Ancestor || !CollectionsEqual(Collection, dynamic_cast<TCollection*>(AncestorValue), FRoot, FRootAncestor)) {
      WritePropName(Prop->Name);
      // Property names inside an item are relative to that item, so the outer path must not be put
      // before them.
      auto Path = ScopedValue(FPropPath, AnsiString());
      WriteCollection(Collection);
    }
  }
}

// Clearing FAncestor makes the items compare with declared defaults only, since they have no
// counterpart to be matched with. Each item is a list of its own and one more end mark closes the
// collection; null is written like an empty one.
void TWriter::WriteCollection(TCollection* Value) {
  auto Ancestry = ScopedValue(FAncestor, nullptr);
  WriteValue(vaCollection);
  if (Value)
    for (Integer I = 0; I < Value->Count(); ++I) {
      WriteListBegin();
      WriteProperties(Value->Items(I));
      WriteListEnd();
    }
  WriteListEnd();
}

// ---------------------------------------------------------------------------------------
// Components

void TWriter::WriteData(TComponent* Instance) {
  TFilerFlags Flags;
  if (Instance->ComponentState().Contains(csInline)) {
    if (FAncestor && Instance->ComponentState().Contains(csAncestor) && FAncestorList) Flags.Include(ffInherited);
    else Flags.Include(ffInline);
  } else if (FAncestor) {
    Flags.Include(ffInherited);
  }
  bool HasAncestorSlot = FAncestorList && size_t(FAncestorPos) < FAncestorList->size();
  // Marks a component that is not where the ancestor's order puts it. With ancestor children A, B
  // and the order B, A here, B meets A in slot 0 and gets position 0, then A meets B in slot 1 and
  // gets position 1.
  if (HasAncestorSlot && (!FAncestor || (*FAncestorList)[size_t(FAncestorPos)] != FAncestor)) Flags.Include(ffChildPos);
  WritePrefix(Flags, FChildPos);
  if (FUseQualifiedNames && Instance->UnitName() && *Instance->UnitName())
    WriteStr(AnsiString(Instance->UnitName()) + "." + Instance->ClassName());
  else WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  if (HasAncestorSlot) {
    // Only an inherited component uses up an ancestor slot, while each one written here moves the
    // child position.
    if (FAncestor) ++FAncestorPos;
    ++FChildPos;
  }
  WriteProperties(Instance);
  WriteListEnd();

  TPersistent* OldAncestor = FAncestor;
  TComponent* OldRoot = FRoot;
  TComponent* OldLookupRoot = FLookupRoot;
  TComponent* OldRootAncestor = FRootAncestor;
  std::vector<TComponent*>* OldAncestorList = FAncestorList;
  Integer OldAncestorPos = FAncestorPos, OldChildPos = FChildPos;
  // Children change all of these fields while they are written, so the siblings of this component
  // need the old values back, also after an exception.
  auto Restore = [&] {
    FAncestor = OldAncestor;
    FRoot = OldRoot;
    FLookupRoot = OldLookupRoot;
    FRootAncestor = OldRootAncestor;
    FAncestorList = OldAncestorList;
    FAncestorPos = OldAncestorPos;
    FChildPos = OldChildPos;
  };
  // Declared outside the block below because FAncestorList points to it until Restore has run.
  std::vector<TComponent*> AncestorChildren;
  FAncestorList = nullptr;
  FAncestorPos = 0;
  FChildPos = 0;
  {
    TScopeExit Restoring(Restore);
    if (!FIgnoreChildren) {
      if (auto* A = dynamic_cast<TComponent*>(FAncestor)) {
        // Children of an inline ancestor are resolved against that ancestor, not against the outer
        // form.
        if (A->ComponentState().Contains(csInline)) FRootAncestor = A;
        FAncestorList = &AncestorChildren;
        A->GetChildren([&](TComponent* Child) { AncestorChildren.push_back(Child); }, FRootAncestor);
      }
      if (Instance->ComponentState().Contains(csInline)) {
        // The same holds for the instance: names and methods below an inline component are looked
        // up in it.
        FRoot = Instance;
        FLookupRoot = Instance;
      }
      Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    }
  }
  // Closes the list of children; the end mark written after the properties closed only those.
  WriteListEnd();
}

// Finds the ancestor for one component, lets it write itself, then restores the ancestor fields
// and the csWriting state even if writing throws.
void TWriter::WriteComponent(TComponent* Component) {
  TPersistent* OldAncestor = FAncestor;
  TComponent* OldRootAncestor = FRootAncestor;
  TScopeExit Restore([&] {
    FAncestor = OldAncestor;
    FRootAncestor = OldRootAncestor;
    Component->Exclude(csWriting);
  });
  Component->Include(csWriting);
  // Below the root, the ancestor is the ancestor's child of the same name.
  if (FAncestorList) {
    // A component without a namesake in the list counts as added, so it is not compared with its
    // parent's ancestor.
    FAncestor = nullptr;
    for (TComponent* A : *FAncestorList)
      if (SameText(A->Name(), Component->Name())) {
        FAncestor = A;
        break;
      }
  }
  // The static_cast below is valid only for null or a component, which this test ensures. The
  // handler may replace both the ancestor and the root ancestor.
  if (OnFindAncestor && (!FAncestor || dynamic_cast<TComponent*>(FAncestor))) {
    TComponent* AncestorComponent = static_cast<TComponent*>(FAncestor);
    TComponent* RootAncestor = FRootAncestor;
    OnFindAncestor(this, Component, Component->Name(), AncestorComponent, RootAncestor);
    FRootAncestor = RootAncestor;
    FAncestor = AncestorComponent;
  }
  Component->WriteState(this);
}

// Sets the starting state for a whole tree, which must happen before WriteComponent reads it. A
// null ancestor has the tree compared with declared defaults.
void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

// ---------------------------------------------------------------------------------------
// Streams

void TStream::WriteComponent(TComponent* Instance) { WriteDescendent(Instance, nullptr); }

void TStream::WriteDescendent(TComponent* Instance, TComponent* Ancestor) {
  TWriter Writer(this, 4096);
  Writer.WriteDescendent(Instance, Ancestor);
  // Flushing here lets a stream error reach the caller; the destructor would swallow it.
  Writer.FlushBuffer();
}

void TStream::WriteComponentRes(std::string_view ResName, TComponent* Instance) {
  WriteDescendentRes(ResName, Instance, nullptr);
}

void TStream::WriteDescendentRes(std::string_view ResName, TComponent* Instance, TComponent* Ancestor) {
  Int64 FixupInfo = 0;
  WriteResourceHeader(ResName, FixupInfo);
  WriteDescendent(Instance, Ancestor);
  // The data size is known only now, so the header written earlier is completed last, using what
  // WriteResourceHeader left in FixupInfo. WriteDescendent has already flushed its writer by then.
  FixupResourceHeader(FixupInfo);
}

}  // namespace qw
