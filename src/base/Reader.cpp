// TReader: binary form streams into live components; references resolved by fixups.
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "base/ClassRegistry.h"
#include "base/Collection.h"
#include "base/Currency.h"
#include "base/Extended.h"
#include "base/Filer.h"
#include "base/Format.h"
#include "base/Hooks.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Variant.h"

namespace qw {

// Builds live components from a binary form stream. ReadRootComponent checks the signature, makes
// or takes the root and hands itself to the root's ReadState; ReadData then reads a component's
// properties up to an end marker, and after them its children through ReadComponent. References
// are collected in FFixups as names, because the target may come later in the stream, and are set
// once the outermost ReadData has finished; those into another root wait in a list shared by all
// threads. Values start with a type byte, which the readers peek at before choosing a format.
// After an error the stream is put behind the bad item where possible, so that OnError may let the
// reading go on.
QW_CLASS_IMPL(TFiler, "Classes")
QW_CLASS_IMPL(TReader, "Classes")

/// A component reference read from a stream, set once the whole root is read.
struct TPropFixup {
  // The object that has the property. For a path such as "Font.Size" this is the object the path
  // leads to, not the component being read.
  TPersistent* Instance;
  // The root being read when the reference was met. Name is looked up in it first, and the entries
  // of a root are found again by this pointer.
  TComponent* InstanceRoot;
  const TPropInfo* Prop;
  AnsiString RootName;  // another root ("Form2" of "Form2.Button1"), resolved globally
  // The dotted path to the target, relative to InstanceRoot until MakeGlobalReference cuts the
  // root's name off, and relative to the root called RootName after that.
  AnsiString Name;

  /// Splits "Root.Path" into the root's name and the path; false without a dot.
  bool MakeGlobalReference() {
    // The first dot splits, so "Form2.Panel1.Button1" gives RootName "Form2" and leaves
    // "Panel1.Button1" in Name.
    size_t Dot = Name.find('.');
    if (Dot == AnsiString::npos) return false;
    RootName = Name.substr(0, Dot);
    Name.erase(0, Dot + 1);
    return true;
  }

  // Sets the property to Target; a null Target clears it. For an interface property, a target that
  // does not offer the interface also leaves Intf null, so the property becomes null rather than
  // raising.
  void Resolve(TComponent* Target) const {
    if (Prop->PropType->Kind == tkInterface) {
      ComPtr<IInterface> Intf;
      if (Target) {
        const GUID& IID = static_cast<const TInterfaceTypeInfo*>(Prop->PropType)->Guid;
        void* P = nullptr;
        if (Target->GetInterface(IID, &P)) Intf = ComPtr<IInterface>::Take(static_cast<IInterface*>(P));
      }
      SetInterfaceProp(Instance, Prop, Intf);
    } else {
      SetObjectProp(Instance, Prop, Target);
    }
  }
};

namespace {

// References waiting for another root, from all threads. The entries hold bare pointers to their
// instances, so they must be removed before such an instance is freed. The lock is recursive
// because GlobalFixupReferences runs property setters while holding it, and a setter may come back
// into these functions on the same thread.
struct TGlobalFixups {
  std::recursive_mutex Lock;
  std::vector<std::unique_ptr<TPropFixup>> List;
};

// The static inside the function is built on first use, so the list is ready whatever order other
// static objects are built in.
TGlobalFixups& GlobalFixups() {
  static TGlobalFixups G;
  return G;
}

// One stack per thread, so that global loads can nest: BeginGlobalLoading pushes a list,
// EndGlobalLoading deletes the last one, and readers add to the innermost. The lists are owned
// here, the components in them are not.
thread_local std::vector<std::vector<TComponent*>*> GlobalLists;

// Null means that no global load is running on this thread; ReadRootComponent then calls Loaded
// itself.
std::vector<TComponent*>* GlobalLoaded() { return GlobalLists.empty() ? nullptr : GlobalLists.back(); }

// Puts the value together byte by byte, lowest first, so the result does not depend on the
// machine's byte order. The sum is unsigned and turned signed at the end: the bytes FE FF read as
// SmallInt give 0xFFFE, which is -2.
template <class T>
T LittleEndian(const Byte* P) {
  std::make_unsigned_t<T> V = 0;
  for (size_t I = 0; I < sizeof(T); ++I) V |= std::make_unsigned_t<T>(P[I]) << (8 * I);
  return static_cast<T>(V);
}

/// Whether a stream's class name is C's, plain ("TButton") or with C's unit ("StdCtrls.TButton").
bool NamesClass(std::string_view Name, TClass C) {
  if (C->ClassNameIs(Name)) return true;
  // The last dot separates unit and class, so the unit's name may contain dots itself.
  const size_t Dot = Name.rfind('.');
  return Dot != std::string_view::npos && C->ClassNameIs(Name.substr(Dot + 1)) && C->UnitName() &&
         SameText(C->UnitName(), Name.substr(0, Dot));
}

/// The registered class a stream's class name names.
TClass ClassOfName(std::string_view Name) {
  if (TClass C = GetClass(Name)) return C;
  const size_t Dot = Name.rfind('.');
  if (Dot == std::string_view::npos) return nullptr;
  // The short name alone is not enough: the class found must also be in the unit the stream names.
  // A "Other.TButton" does not silently become the TButton of another unit.
  TClass C = GetClass(Name.substr(Dot + 1));
  return C && NamesClass(Name, C) ? C : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Global loading and fixups

void BeginGlobalLoading() { GlobalLists.push_back(new std::vector<TComponent*>()); }

void NotifyGlobalLoading() { NotifyGlobalLoadingEach({}); }

void NotifyGlobalLoadingEach(const std::function<void(TComponent*, const Exception&)>& OnFailure) {
  std::vector<TComponent*>* List = GlobalLoaded();
  if (!List) return;
  // Walks by index and asks for the size anew each time, because Loaded may read another root,
  // which appends to this same list and may move its storage.
  for (size_t I = 0; I < List->size(); ++I) {
    TComponent* C = (*List)[I];
    if (C->ComponentState().Contains(csLoading)) try {
        C->Loaded();
      } catch (const Exception& E) {
        // Without a callback the first failure ends the walk and the rest get no Loaded call from
        // here. With one, the failure is reported and the walk goes on.
        if (!OnFailure) throw;
        OnFailure(C, E);
      }
  }
}

// Drops the innermost list without calling Loaded, so NotifyGlobalLoading must come before it.
// Without a matching BeginGlobalLoading it does nothing.
void EndGlobalLoading() {
  if (GlobalLists.empty()) return;
  delete GlobalLists.back();
  GlobalLists.pop_back();
}

// Goes down one name at a time: for "Panel1.Edit1" it finds Panel1 in Root, then Edit1 in Panel1.
// An empty path, a null Root or a name not found on the way gives null.
TComponent* FindNestedComponent(TComponent* Root, std::string_view NamePath) {
  if (NamePath.empty() || !Root) return nullptr;
  TComponent* Current = Root;
  while (!NamePath.empty()) {
    size_t Dot = NamePath.find('.');
    std::string_view Name = NamePath.substr(0, Dot);
    NamePath = Dot == std::string_view::npos ? std::string_view() : NamePath.substr(Dot + 1);
    TComponent* Found = Current->FindComponent(Name);
    // "Owner" stands for the component reached so far, unless it has a component really called
    // that, which comes first. The path "Owner" alone thus gives Root.
    if (!Found && SameName(Name, "Owner")) Found = Current;
    if (!Found) return nullptr;
    Current = Found;
  }
  return Current;
}

void GlobalFixupReferences() {
  TGlobalFixups& G = GlobalFixups();
  std::lock_guard Guard(G.Lock);
  // Goes from the end, so that erasing an entry moves only entries already visited.
  for (size_t I = G.List.size(); I-- > 0;) {
    TPropFixup* F = G.List[I].get();
    TComponent* Root = FindGlobalComponent(F->RootName);
    bool Assigned = F->Prop->PropType->Kind == tkClass ? GetObjectProp(F->Instance, F->Prop) != nullptr
                                                       : bool(GetInterfaceProp(F->Instance, F->Prop));
    // An entry waits while its root is missing and its property is still empty. If the property
    // has been given a value meanwhile and the root is still missing, the entry is dropped and
    // that value stays.
    if (!Root && !Assigned) continue;
    // The entry leaves the list before Resolve runs the setter, so a setter that comes back here
    // does not meet it a second time.
    std::unique_ptr<TPropFixup> Fixup = std::move(G.List[I]);
    G.List.erase(G.List.begin() + std::ptrdiff_t(I));
    // When the root exists but has no component of that path, Resolve gets null and clears the
    // property; the entry does not wait any longer.
    if (Root) Fixup->Resolve(FindNestedComponent(Root, Fixup->Name));
  }
}

// A null Root matches entries of all roots and an empty RootName matches all names, so passing
// both empties the list. ReadRootComponent passes its root and an empty name to withdraw a failed
// read.
void RemoveFixupReferences(TComponent* Root, std::string_view RootName) {
  TGlobalFixups& G = GlobalFixups();
  std::lock_guard Guard(G.Lock);
  std::erase_if(G.List, [&](const std::unique_ptr<TPropFixup>& F) {
    return (!Root || F->InstanceRoot == Root) && (RootName.empty() || SameText(F->RootName, RootName));
  });
}

// Adds the names of the roots that Root still waits for, each once: with two references into Form2
// the name is added for the first and found by IndexOf for the second. Names already in the list
// stay.
void GetFixupReferenceNames(TComponent* Root, TStrings* Names) {
  TGlobalFixups& G = GlobalFixups();
  std::lock_guard Guard(G.Lock);
  for (const auto& F : G.List)
    if (F->InstanceRoot == Root && Names->IndexOf(F->RootName) < 0) Names->Add(F->RootName);
}

// Adds the paths inside the other root, without its name: a waiting "Form2.Button1" is listed as
// "Button1".
void GetFixupInstanceNames(TComponent* Root, std::string_view ReferenceRootName, TStrings* Names) {
  TGlobalFixups& G = GlobalFixups();
  std::lock_guard Guard(G.Lock);
  for (const auto& F : G.List)
    if (F->InstanceRoot == Root && SameText(F->RootName, ReferenceRootName) && Names->IndexOf(F->Name) < 0)
      Names->Add(F->Name);
}

void RedirectFixupReferences(TComponent* Root, std::string_view OldRootName, std::string_view NewRootName) {
  {
    TGlobalFixups& G = GlobalFixups();
    std::lock_guard Guard(G.Lock);
    for (const auto& F : G.List)
      if (F->InstanceRoot == Root && SameText(F->RootName, OldRootName)) F->RootName = AnsiString(NewRootName);
  }
  // Renaming alone sets no property. The new root may exist already, so the waiting entries are
  // tried at once.
  GlobalFixupReferences();
}

// Drops what waits for exactly this object, or everything when Instance is null.
void RemoveFixups(TPersistent* Instance) {
  TGlobalFixups& G = GlobalFixups();
  std::lock_guard Guard(G.Lock);
  std::erase_if(G.List, [&](const std::unique_ptr<TPropFixup>& F) { return !Instance || F->Instance == Instance; });
}

// ---------------------------------------------------------------------------------------
// TFiler, TReader basics

TFiler::TFiler(TStream* Stream, Integer BufSize) : FStream(Stream), FBuffer(size_t(std::max(BufSize, 16))) {}

TReader::TReader(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {}

TReader::~TReader() {
  try {
    // Gives bytes read ahead back to the stream, so that whoever reads it next starts right behind
    // the last value taken.
    FlushBuffer();
  } catch (...) {  // a stream that cannot seek back keeps its position
  }
}

void TReader::FlushBuffer() {
  // The stream stands at the buffer's end, so it moves back by the unread part: with 100 bytes
  // buffered and 30 used, the seek is 30 - 100 = -70.
  if (FBufEnd > FBufPos) FStream->Seek(FBufPos - FBufEnd, soCurrent);
  FBufPos = FBufEnd = 0;
}

// The stream is ahead by the unread bytes: at stream position 4096 with 4096 buffered and 100
// used, this gives 4096 - 3996 = 100.
Int64 TReader::Position() { return FStream->Position() - (FBufEnd - FBufPos); }

// The buffer belongs to the old position, so it is emptied and the next Read fills it again.
void TReader::SetPosition(Int64 Value) {
  FStream->SetPosition(Value);
  FBufPos = FBufEnd = 0;
}

// Does not return, and the switches below rely on that for their default cases. The offset
// reported is that of the last type byte or signature, not of the current position.
void TReader::ReadError(const AnsiString& Message) { throw EReadError("%s at offset %d", {Message, FValuePos}); }

void TReader::PropValueError() { ReadError("Invalid property value"); }

// The limit keeps a damaged or hostile stream from exhausting the call stack. It is checked before
// the count goes up, because a destructor does not run when its constructor throws, so nothing
// would lower the count again.
TReader::TNesting::TNesting(TReader& Reader) : FReader(Reader) {
  if (FReader.FNesting >= MaxNesting) FReader.ReadError("Stream nested too deep");
  ++FReader.FNesting;
}

// Skips the value first, so that the next property is next in the stream if OnError accepts the
// failure.
void TReader::PropertyError() {
  SkipValue();
  ReadError(Format("Property %s does not exist", {FPropName}));
}

// Overwrites the buffer, so it may be called only when all of it has been used. On failure both
// positions are zeroed, which keeps Position and FlushBuffer right afterwards.
void TReader::ReadBuffer() {
  FBufEnd = FStream->Read(FBuffer.data(), Integer(FBuffer.size()));
  FBufPos = 0;
  if (FBufEnd <= 0) {
    FBufEnd = 0;
    ReadError("Stream read error");
  }
}

// Loops because a value may lie across the end of the buffer or be larger than it. A count of zero
// touches nothing. If the stream ends early it raises, with Buf partly filled.
void TReader::Read(void* Buf, Integer Count) {
  auto* P = static_cast<Byte*>(Buf);
  while (Count > 0) {
    if (FBufPos == FBufEnd) ReadBuffer();
    Integer N = std::min(Count, FBufEnd - FBufPos);
    std::memcpy(P, FBuffer.data() + FBufPos, size_t(N));
    FBufPos += N;
    P += N;
    Count -= N;
  }
}

TValueType TReader::ReadValue() {
  FValuePos = Position();
  Byte B;
  Read(&B, 1);
  return TValueType(B);
}

TValueType TReader::NextValue() {
  TValueType Result = ReadValue();
  // One step back is possible even if ReadValue had to refill, since the byte just taken is in the
  // present buffer. Other methods step back in the same way right after ReadValue, and it holds
  // only there.
  --FBufPos;
  return Result;
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() == Value) return;
  // Back onto the type byte, so that SkipValue sees the whole value and the error leaves the
  // stream behind it.
  --FBufPos;
  SkipValue();
  PropValueError();
}

void TReader::ReadSignature() {
  char Signature[4];
  FValuePos = Position();
  Read(Signature, 4);
  if (std::memcmp(Signature, FilerSignature, 4) != 0) ReadError("Invalid stream format");
}

// A first byte with high half F is a prefix; otherwise it is the length of the class name and
// stays unread. For F2 the low bits are 2, so the flag with ordinal 1 is set. AChildPos is left
// alone when the stream holds no position, so callers set it beforehand.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
  Flags = {};
  if ((Byte(NextValue()) & 0xF0) != 0xF0) return;
  Byte Prefix = Byte(ReadValue());
  if (Prefix & 0x08) ReadError("Invalid stream format");
  Flags = TFilerFlags::FromInteger(Prefix & 0x07);
  if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
}

// Reads the length in front of long strings and binary data: four bytes, lowest first, without a
// type byte of their own.
Integer TReader::ReadCount() {
  Byte Bytes[4];
  Read(Bytes, 4);
  Integer Count = LittleEndian<Integer>(Bytes);
  // A corrupt length must not make us allocate more than the stream could hold.
  if (Count < 0 || Count > FStream->Size() - Position()) ReadError("Invalid stream format");
  return Count;
}

// ---------------------------------------------------------------------------------------
// Values

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
  }
}

Integer TReader::ReadInteger() {
  Byte B[4];
  switch (ReadValue()) {
    case vaInt8: Read(B, 1); return std::int8_t(B[0]);
    case vaInt16: Read(B, 2); return LittleEndian<SmallInt>(B);
    case vaInt32: Read(B, 4); return LittleEndian<Integer>(B);
    // Only the type byte has been taken here, not the value's body. ReadProperty makes up for that
    // by going back to the start of the value and skipping it.
    default: PropValueError();
  }
}

Int64 TReader::ReadInt64() {
  // Peeks, so that the narrower integer types fall through to ReadInteger with their type byte
  // still unread.
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  Byte B[8];
  Read(B, 8);
  return LittleEndian<Int64>(B);
}

// Accepts any float or integer type. The specific readers call this one when their own type is not
// next, and this one calls them only when it is, so the two do not call each other endlessly.
double TReader::ReadFloat() {
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      Byte B[10];
      Read(B, 10);
      return ExtendedToDouble(B);
    }
    case vaSingle: return ReadSingle();
    // Currency is stored as a whole number of ten-thousandths: raw 12345 gives 1.2345.
    case vaCurrency: return double(ReadCurrency().Raw()) / 10000.0;
    case vaDate: return ReadDate();
    case vaDouble: return ReadDouble();
    default: return double(ReadInt64());
  }
}

static Single ReadSingleBits(TReader& Reader) {
  Byte B[4];
  Reader.Read(B, 4);
  return std::bit_cast<Single>(LittleEndian<Cardinal>(B));
}

static double ReadDoubleBits(TReader& Reader) {
  Byte B[8];
  Reader.Read(B, 8);
  return std::bit_cast<double>(LittleEndian<UInt64>(B));
}

double TReader::ReadDouble() {
  if (NextValue() != vaDouble) return ReadFloat();
  ReadValue();
  return ReadDoubleBits(*this);
}

Single TReader::ReadSingle() {
  if (NextValue() != vaSingle) return Single(ReadFloat());
  ReadValue();
  return ReadSingleBits(*this);
}

Currency TReader::ReadCurrency() {
  // A stored currency is taken as its raw integer below, so it is not rounded through a double;
  // only other number types take this way.
  if (NextValue() != vaCurrency) return FloatToCurr(ReadFloat());
  ReadValue();
  Byte B[8];
  Read(B, 8);
  return Currency::FromRaw(LittleEndian<Int64>(B));
}

TDateTime TReader::ReadDate() {
  if (NextValue() != vaDate) return ReadFloat();
  ReadValue();
  return ReadDoubleBits(*this);
}

// Reads one length byte and that many characters, at most 255, with no type byte. Names of
// classes, components, properties and set elements are stored like this.
AnsiString TReader::ReadStr() {
  Byte L;
  Read(&L, 1);
  AnsiString Result(L, '\0');
  Read(Result.data(), L);
  return Result;
}

// Some words have a type byte of their own instead of text. Giving them back as words lets
// ReadPropValue look up a Boolean property's value by name like that of any enumeration.
AnsiString TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: PropValueError();
  }
}

// Takes any string type. This and ReadWideString call each other for the other's types, and since
// both peek first, a value changes hands at most once.
AnsiString TReader::ReadString() {
  switch (NextValue()) {
    case vaWString: return WideToUtf8(ReadWideString());
    case vaString: {
      ReadValue();
      return ReadStr();
    }
    case vaLString:
    case vaUTF8String: {
      ReadValue();
      AnsiString Result(size_t(ReadCount()), '\0');
      Read(Result.data(), Integer(Result.size()));
      return Result;
    }
    default: ReadValue(); PropValueError();
  }
}

WideString TReader::ReadWideString() {
  if (NextValue() != vaWString) return Utf8ToWide(ReadString());
  ReadValue();
  Byte Bytes[4];
  Read(Bytes, 4);
  Integer Count = LittleEndian<Integer>(Bytes);
  // Count is in 16-bit characters, so it is held against half the bytes left, before any memory is
  // asked for.
  if (Count < 0 || Count > (FStream->Size() - Position()) / 2) ReadError("Invalid stream format");
  WideString Result(size_t(Count), u'\0');
  std::vector<Byte> Raw(size_t(Count) * 2);
  Read(Raw.data(), Count * 2);
  for (size_t I = 0; I < Result.size(); ++I) Result[I] = WideChar(Raw[2 * I] | Raw[2 * I + 1] << 8);
  return Result;
}

char TReader::ReadChar() {
  // The length is checked in UTF-8 bytes, so a wide string holding one character beyond ASCII is
  // two or more bytes long and raises.
  AnsiString S = ReadString();
  if (S.size() != 1) PropValueError();
  return S[0];
}

WideChar TReader::ReadWideChar() {
  WideString S = ReadWideString();
  if (S.size() != 1) PropValueError();
  return S[0];
}

// The variant keeps the width the stream used: a vaInt8 becomes a ShortInt, a vaInt32 an Integer.
// Extended values become doubles. Lists, sets, identifiers, binary data and collections raise.
Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case vaNil: ReadValue(); return Unassigned();
    case vaNull: ReadValue(); return Null();
    case vaInt8: return Variant(ShortInt(ReadInteger()));
    case vaInt16: return Variant(SmallInt(ReadInteger()));
    case vaInt32: return Variant(ReadInteger());
    case vaInt64: return Variant(ReadInt64());
    case vaExtended: return Variant(ReadFloat());
    case vaSingle: return Variant(ReadSingle());
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return VarFromDateTime(ReadDate());
    case vaDouble: return Variant(ReadDouble());
    case vaString:
    case vaLString:
    case vaUTF8String: return Variant(ReadString());
    case vaWString: return Variant(ReadWideString());
    case vaFalse:
    case vaTrue: return Variant(ReadValue() == vaTrue);
    default: ReadValue(); ReadError("Stream read error");
  }
}

void TReader::SkipSetBody() {
  // A set is a run of names closed by an empty one, which this also takes.
  while (!ReadStr().empty()) {}
}

Int64 TReader::ReadSet(const TTypeInfo* SetType) {
  if (ReadValue() != vaSet) {
    --FBufPos;
    SkipValue();
    PropValueError();
  }
  const TTypeInfo* Comp = static_cast<const TSetTypeInfo*>(SetType)->CompType;
  Int64 Result = 0;
  for (AnsiString Name = ReadStr(); !Name.empty(); Name = ReadStr()) {
    Integer Element = GetEnumValue(Comp, Name);
    // A name that is unknown, or whose ordinal has no bit in 64, is refused. The remaining names
    // are taken first so that the stream ends up behind the set.
    if (Element < 0 || Element > 63) {
      SkipSetBody();
      PropValueError();
    }
    // Each element sets the bit of its ordinal: elements 0 and 2 give 1 + 4 = 5.
    Result |= Int64(1) << Element;
  }
  return Result;
}

// The list must hold exactly as many integers as Values. With too few it raises at the end marker;
// with too many it skips the rest and the marker before raising. Values read until then have
// already been stored.
void TReader::ReadIntegers(std::span<Integer> Values) {
  ReadListBegin();
  for (Integer& V : Values) {
    if (EndOfList()) PropValueError();
    V = ReadInteger();
  }
  if (!EndOfList()) {
    while (!EndOfList()) SkipValue();
    ReadListEnd();
    PropValueError();
  }
  ReadListEnd();
}

void TReader::SkipBytes(Int64 Count) {
  while (Count > 0) {
    if (FBufPos == FBufEnd) ReadBuffer();
    Integer N = Integer(std::min<Int64>(Count, FBufEnd - FBufPos));
    FBufPos += N;
    Count -= N;
  }
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// Passes over one value of any type, type byte included, taking nested lists and collections
// whole. It has to know the layout of every type, because values carry no common length.
void TReader::SkipValue() {
  TNesting Level(*this);
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8: SkipBytes(1); break;
    case vaInt16: SkipBytes(2); break;
    case vaInt32:
    case vaSingle: SkipBytes(4); break;
    case vaExtended: SkipBytes(10); break;
    case vaString:
    case vaIdent: ReadStr(); break;
    case vaBinary:
    case vaLString:
    case vaUTF8String: SkipBytes(ReadCount()); break;
    case vaWString:
      --FBufPos;  // through the reader that checks the length
      ReadWideString();
      break;
    case vaSet: SkipSetBody(); break;
    case vaCollection:
      while (!EndOfList()) {
        // A collection item may have an integer in front of its property list; both forms are
        // accepted.
        if (NextValue() == vaInt8 || NextValue() == vaInt16 || NextValue() == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      break;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble: SkipBytes(8); break;
    // The length of an unknown type cannot be known, so there is no going on from here.
    default: ReadError("Invalid stream format");
  }
}

// Copies one value without needing the object it belongs to. It peeks at the type instead of
// taking it, since the typed readers want to see that byte themselves.
void TReader::CopyValue(TWriter* Writer) {
  TNesting Level(*this);
  switch (NextValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: Writer->WriteValue(ReadValue()); break;
    case vaList:
      ReadValue();
      Writer->WriteListBegin();
      while (!EndOfList()) CopyValue(Writer);
      ReadListEnd();
      Writer->WriteListEnd();
      break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: Writer->WriteInteger(ReadInt64()); break;
    case vaExtended: Writer->WriteFloat(ReadFloat()); break;
    case vaSingle: Writer->WriteSingle(ReadSingle()); break;
    case vaCurrency: Writer->WriteCurrency(ReadCurrency()); break;
    case vaDate: Writer->WriteDate(ReadDate()); break;
    case vaDouble: Writer->WriteDouble(ReadDouble()); break;
    case vaString:
    case vaLString:
    case vaUTF8String: Writer->WriteString(ReadString()); break;
    case vaWString: Writer->WriteWideString(ReadWideString()); break;
    case vaIdent: Writer->WriteIdent(ReadIdent()); break;
    case vaBinary: {
      ReadValue();
      AnsiString Data(size_t(ReadCount()), '\0');
      Read(Data.data(), Integer(Data.size()));
      Writer->WriteValue(vaBinary);
      const Cardinal N = Cardinal(Data.size());
      // Lowest byte first, as ReadCount expects it: a length of 300 is written as 2C 01 00 00.
      const Byte Count[4] = {Byte(N), Byte(N >> 8), Byte(N >> 16), Byte(N >> 24)};
      Writer->Write(Count, 4);
      Writer->Write(Data.data(), Integer(Data.size()));
      break;
    }
    case vaSet:
      ReadValue();
      Writer->WriteValue(vaSet);
      for (AnsiString Name = ReadStr(); !Name.empty(); Name = ReadStr()) Writer->WriteStr(Name);
      Writer->WriteStr("");
      break;
    case vaCollection:
      ReadValue();
      Writer->WriteValue(vaCollection);
      while (!EndOfList()) {
        if (NextValue() == vaInt8 || NextValue() == vaInt16 || NextValue() == vaInt32) CopyValue(Writer);
        ReadListBegin();
        Writer->WriteListBegin();
        while (!EndOfList()) {
          Writer->WriteStr(ReadStr());
          CopyValue(Writer);
        }
        ReadListEnd();
        Writer->WriteListEnd();
      }
      ReadListEnd();
      // The vaCollection byte opened the collection, so this end marker has no WriteListBegin to
      // match.
      Writer->WriteListEnd();
      break;
    default: ReadValue(); ReadError("Invalid stream format");
  }
}

// Skips the properties, then the children with all they contain. SkipHeader is false when the
// prefix and both names have been read already, as after a failed header in ReadComponent.
void TReader::SkipComponent(bool SkipHeader) {
  TNesting Level(*this);
  if (SkipHeader) {
    TFilerFlags Flags;
    Integer I = 0;
    ReadPrefix(Flags, I);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

// ---------------------------------------------------------------------------------------
// Properties

bool TReader::Error(const AnsiString& Message) {
  // Without a handler, or with one that leaves Handled alone, the answer is false and the callers
  // let the exception go on.
  bool Handled = false;
  if (OnError) OnError(this, Message, Handled);
  return Handled;
}

TClosure TReader::FindMethod(TComponent* Root, const AnsiString& MethodName) {
  TClosure Result;
  const TMethodEntry* M = Root ? Root->ClassType()->Table().FindMethod(MethodName) : nullptr;
  if (M) Result = TClosure(M->Code, MethodData<TComponent>(Root));
  bool Failed = M == nullptr;
  // Called even when the method was found, so a handler may replace it. Clearing Failed with an
  // empty Result accepts the name without a method; ReadPropValue then leaves the event as it is.
  if (OnFindMethod) OnFindMethod(this, MethodName, Result, Failed);
  if (Failed) throw EMethodNotFound("Method %s not found at offset %d", {MethodName, FValuePos});
  return Result;
}

void TReader::DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  // An object's DefineProperties offers its properties one after another, and only the one named
  // in the stream is read. Clearing FPropName afterwards tells ReadProperty that the value was
  // taken.
  if (!ReadData || !SameText(Name, FPropName)) return;
  ReadData(this);
  FPropName.clear();
}

void TReader::DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (!ReadData || !SameText(Name, FPropName)) return;
  if (ReadValue() != vaBinary) {
    --FBufPos;
    SkipValue();
    FCanHandleExcepts = true;
    PropValueError();
  }
  TMemoryStream Data;
  Data.SetSize(ReadCount());
  Read(Data.Memory(), Integer(Data.Size()));
  // The whole block is in memory by now and the form stream stands behind it, so a failure in
  // ReadData can be recovered from, however much of Data it used.
  FCanHandleExcepts = true;
  ReadData(&Data);
  FPropName.clear();
}

// The inner handler adds the object's name and the property path to the message; the outer one
// asks OnError, provided that the stream is known to stand behind the value.
void TReader::ReadProperty(TPersistent* AInstance) {
  try {
    AnsiString PropPath = ReadStr();
    try {
      TPersistent* Instance = AInstance;
      FCanHandleExcepts = true;
      size_t I = 0;
      for (;;) {
        size_t Dot = PropPath.find('.', I);
        FPropName = PropPath.substr(I, Dot == AnsiString::npos ? AnsiString::npos : Dot - I);
        if (Dot == AnsiString::npos) break;
        const TPropInfo* Prop = GetPropInfo(Instance, FPropName);
        if (!Prop) PropertyError();
        auto* Next =
            Prop->PropType->Kind == tkClass ? dynamic_cast<TPersistent*>(GetObjectProp(Instance, Prop)) : nullptr;
        if (!Next) PropertyError();
        Instance = Next;
        I = Dot + 1;
      }
      if (const TPropInfo* Prop = GetPropInfo(Instance, FPropName)) {
        Int64 Start = Position();
        try {
          ReadPropValue(Instance, Prop);
        } catch (...) {
          // Leave the stream behind the value, so that an error handler can go on.
          try {
            SetPosition(Start);
            SkipValue();
          } catch (...) {
            // The value could not even be skipped, so the position is unknown and OnError must not
            // be asked.
            FCanHandleExcepts = false;
          }
          throw;
        }
      } else {
        // A defined property cannot be recovered from: its reader may stop anywhere.
        FCanHandleExcepts = false;
        Instance->DefineProperties(this);
        FCanHandleExcepts = true;
        // The name is still there, so no DefineProperty call took it and its value is still
        // unread, as PropertyError expects.
        if (!FPropName.empty()) PropertyError();
      }
    } catch (Exception& E) {
      AnsiString Name;
      if (auto* C = dynamic_cast<TComponent*>(AInstance)) Name = C->Name();
      if (Name.empty()) Name = AInstance->ClassName();
      throw EReadError("Error reading %s.%s: %s", {Name, PropPath, E.Message});
    }
  } catch (Exception& E) {
    if (!FCanHandleExcepts || !Error(E.Message)) throw;
  }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop) {
  const TTypeInfo* Type = Prop->PropType;
  // Without a setter, a property gets past here only if it holds a component marked
  // csSubComponent. A collection therefore needs a setter although it is filled in place.
  if (!Prop->SetProc) {
    auto* Sub = Type->Kind == tkClass ? dynamic_cast<TComponent*>(GetObjectProp(Instance, Prop)) : nullptr;
    if (!Sub || !Sub->ComponentStyle().Contains(csSubComponent)) ReadError("Property is read-only");
  }
  switch (Type->Kind) {
    case tkInteger:
      // A named constant is translated by the converter registered for this property's type, so
      // the same word may be valid for one integer type and not for another.
      if (NextValue() == vaIdent) {
        AnsiString Ident = ReadIdent();
        TIdentToInt Fn = FindIdentToInt(Type);
        Integer Value = 0;
        if (!Fn || !Fn(Ident, Value)) PropValueError();
        SetOrdProp(Instance, Prop, Value);
      } else {
        SetOrdProp(Instance, Prop, ReadInt64());
      }
      break;
    case tkChar: SetOrdProp(Instance, Prop, Byte(ReadChar())); break;
    case tkWChar: SetOrdProp(Instance, Prop, ReadWideChar()); break;
    case tkEnumeration: {
      Integer Value = GetEnumValue(Type, ReadIdent());
      if (Value < 0) PropValueError();
      SetOrdProp(Instance, Prop, Value);
      break;
    }
    case tkFloat:
      // Currency has its own way so that its four decimals do not pass through a double.
      if (static_cast<const TFloatTypeInfo*>(Type)->FloatType == ftCurr)
        SetCurrencyProp(Instance, Prop, ReadCurrency());
      else SetFloatProp(Instance, Prop, ReadFloat());
      break;
    case tkString:
    case tkLString: {
      AnsiString Text = ReadString();
      if (auto Hook = BaseHooks().FormRead.TextProperty) {
        WideString Wide = Utf8ToWide(Text);
        Hook(*this, Instance, FPropName, Wide);
        Text = WideToUtf8(Wide);
      }
      SetStrProp(Instance, Prop, Text);
      break;
    }
    case tkWString: {
      WideString Text = ReadWideString();
      if (auto Hook = BaseHooks().FormRead.TextProperty) Hook(*this, Instance, FPropName, Text);
      SetWideStrProp(Instance, Prop, Text);
      break;
    }
    case tkSet: SetOrdProp(Instance, Prop, ReadSet(Type)); break;
    case tkInt64: SetInt64Prop(Instance, Prop, ReadInt64()); break;
    case tkVariant: SetVariantProp(Instance, Prop, ReadVariant()); break;
    case tkMethod:
      if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(Instance, Prop, TClosure());
      } else {
        // Handlers are looked up in FLookupRoot, so those of an inline component are found in it
        // and not in the form around it.
        TClosure Method = FindMethod(FLookupRoot, ReadIdent());
        if (Method) SetMethodProp(Instance, Prop, Method);
      }
      break;
    case tkClass:
    case tkInterface:
      if (NextValue() == vaNil) {
        ReadValue();
        if (Type->Kind == tkClass) SetObjectProp(Instance, Prop, nullptr);
        else SetInterfaceProp(Instance, Prop, nullptr);
      } else if (Type->Kind == tkClass && NextValue() == vaCollection) {
        ReadValue();
        // The collection must exist already; it is filled where it is and not replaced.
        auto* Collection = dynamic_cast<TCollection*>(GetObjectProp(Instance, Prop));
        if (!Collection) PropValueError();
        ReadCollection(Collection);
      } else {
        AnsiString Name = ReadIdent();
        ReferenceName(Name);
        // The component named may not have been read yet, so only the name is kept.
        // DoFixupReferences sets the property later and fills RootName if the name leads to
        // another root.
        FFixups->push_back(std::make_unique<TPropFixup>(TPropFixup{Instance, FRoot, Prop, "", Name}));
      }
      break;
    default: PropValueError();
  }
}

void TReader::ReadCollection(TCollection* Collection) {
  TNesting Level(*this);
  TUpdateScope Update(*Collection);
  // A stored collection with items replaces those present, while an empty one leaves them as they
  // are.
  if (!EndOfList()) Collection->Clear();
  while (!EndOfList()) {
    TValueType Next = NextValue();
    // The number in front of an item is dropped; items keep the order of the stream.
    if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) ReadInteger();
    TCollectionItem* Item = Collection->Add();
    ReadListBegin();
    while (!EndOfList()) ReadProperty(Item);
    ReadListEnd();
  }
  ReadListEnd();
}

// ---------------------------------------------------------------------------------------
// Components

void TReader::ReferenceName(AnsiString& Name) {
  if (OnReferenceName) OnReferenceName(this, Name);
}

void TReader::SetName(TComponent* Component, AnsiString& Name) {
  // The handler may change Name, and the caller sees the change, since it is passed by reference.
  if (OnSetName) OnSetName(this, Component, Name);
  Component->SetName(Name);
}

// Looks in the published fields of the lookup root, then of the root, then among the registered
// classes, and asks the event last. What the event supplies must be a component class too, or the
// call raises.
TClass TReader::FindComponentClass(const AnsiString& ClassName) {
  TClass Result = nullptr;
  // The classes of the root's published fields need no registration.
  for (TComponent* Root : {FLookupRoot, FRoot})
    if (Root && !Result)
      for (const TFieldEntry* F : Root->ClassType()->Table().Fields())
        if (NamesClass(ClassName, F->FieldClass)) {
          Result = F->FieldClass;
          break;
        }
  if (!Result) Result = ClassOfName(ClassName);
  if (!Result && OnFindComponentClass) OnFindComponentClass(this, ClassName, Result);
  if (!Result || !Result->InheritsFrom(TComponent::StaticClass()))
    throw EClassNotFound("Class %s not found at offset %d", {ClassName, FValuePos});
  return Result;
}

// An inherited component is not created but has to exist in the lookup root already; the stream
// only changes its properties.
TComponent* TReader::FindAncestorComponent(const AnsiString& Name, TClass ComponentClass) {
  TComponent* Result = FLookupRoot ? FLookupRoot->FindComponent(Name) : nullptr;
  if (!Result && OnAncestorNotFound) OnAncestorNotFound(this, Name, ComponentClass, Result);
  if (!Result) throw EReadError("Ancestor for '%s' not found at offset %d", {Name, FValuePos});
  return Result;
}

// Takes a component out of both lists, so that neither DiscardCreated nor the Loaded calls of
// FixupReferences touch it after it is gone.
void TReader::Forget(TComponent* Component) {
  std::erase(FCreated, Component);
  if (FLoaded) std::erase(*FLoaded, Component);
}

void TReader::DiscardCreated(size_t Mark) {
  // Newest first: what was read inside a component goes before it, so a container that frees its
  // children with itself never frees one this list still holds.
  while (FCreated.size() > Mark) {
    TComponent* C = FCreated.back();
    Forget(C);
    Free(C);
  }
}

// Reads one component with its children. Failures in finding, making, parenting or naming it go to
// OnError, and if accepted give null with the stream behind the component. Failures in the body
// pass on to the caller.
TComponent* TReader::ReadComponent(TComponent* Component) {
  TNesting Level(*this);
  TFilerFlags Flags;
  Integer ChildPos = 0;
  ReadPrefix(Flags, ChildPos);
  AnsiString CompClass = ReadStr();
  AnsiString CompName = ReadStr();
  TComponent* OldParent = FParent;
  TComponent* OldLookupRoot = FLookupRoot;
  struct TRestore {
    TReader* R;
    TComponent* Parent;
    TComponent* LookupRoot;
    // Runs on every way out, exceptions included, so the next sibling sees the parent and lookup
    // root that this one started with.
    ~TRestore() {
      R->FParent = Parent;
      R->FLookupRoot = LookupRoot;
    }
  } Restore{this, OldParent, OldLookupRoot};

  TComponent* Result = Component;
  bool Created = false;
  const size_t CreatedMark = FCreated.size();
  // After a failure in the header: drop what was made, skip the body and ask OnError.
  auto Recover = [&](const Exception& E) {
    if (Created) DiscardCreated(CreatedMark);
    Result = nullptr;
    // The header has been read by now, so only properties and children are left to skip.
    SkipComponent(false);
    return Error(E.Message);
  };

  if (!Result) {
    try {
      if (Flags.Contains(ffInherited)) {
        Result = FindAncestorComponent(CompName, FindComponentClass(CompClass));
        FParent = Result->GetParentComponent();
        if (!FParent) FParent = FRoot;
      } else {
        TClass ComponentClass = FindComponentClass(CompClass);
        // A component supplied by the handler leaves Created false, so it is not freed here if
        // reading fails.
        if (OnCreateComponent) OnCreateComponent(this, ComponentClass, Result);
        if (!Result) {
          Result = CreateComponent(ComponentClass, FOwner);
          Created = true;
          FCreated.push_back(Result);
          if (Flags.Contains(ffInline)) Result->Include(csInline);
        }
        Result->Include(csLoading);
      }
    } catch (Exception& E) {
      if (!Recover(E)) throw;
      return nullptr;
    }
  }

  try {
    Result->Include(csLoading);
    // An inherited component keeps the parent and name it has.
    if (!Flags.Contains(ffInherited)) {
      try {
        Result->SetParentComponent(FParent);
        SetName(Result, CompName);
        if (Result->ComponentState().Contains(csDesigning) && FindGlobalComponent(CompName) == Result)
          Result->Include(csInline);
      } catch (Exception& E) {
        if (!Recover(E)) throw;
        return nullptr;
      }
    }
    // From here on, names of ancestors and methods are looked up inside the inline component;
    // TRestore puts the old root back.
    if (Result->ComponentState().Contains(csInline)) FLookupRoot = Result;
    Result->Include(csReading);
    Result->ReadState(this);
    Result->Exclude(csReading);
    if (Flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(Result, ChildPos);
    // Inherited and inline components may be in the list already, so they are searched for and not
    // added twice, which would bring two Loaded calls.
    if (FLoaded && (!(Flags.Contains(ffInherited) || Result->ComponentState().Contains(csInline)) ||
                    std::find(FLoaded->begin(), FLoaded->end(), Result) == FLoaded->end()))
      FLoaded->push_back(Result);
  } catch (...) {
    // The body was left somewhere in the middle, so the stream cannot be brought to the next
    // component and OnError is not asked here.
    if (Created) DiscardCreated(CreatedMark);
    else Result->Exclude(csReading);
    throw;
  }
  return Result;
}

void TReader::ReadData(TComponent* Instance) {
  if (auto Hook = BaseHooks().FormRead.BeginData) Hook(*this, Instance);
  TScopeExit End([&] {
    if (auto Hook = BaseHooks().FormRead.EndData) Hook(*this, Instance);
  });
  // Inside another ReadData the references go to the outer list, because their targets may be
  // siblings not yet read. The outermost call resolves them all.
  if (FFixups) return ReadDataInner(Instance);
  std::vector<std::unique_ptr<TPropFixup>> Fixups;
  auto Fixing = ScopedValue(FFixups, &Fixups);
  ReadDataInner(Instance);
  DoFixupReferences();
}

// Reads the properties up to their end marker, then the children. Parent and owner for the
// children are asked for after the properties, and put back on leaving; without an owner of its
// own, the children belong to FRoot.
void TReader::ReadDataInner(TComponent* Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  auto Parent = ScopedValue(FParent, Instance->GetChildParent());
  TComponent* Owner = Instance->GetChildOwner();
  auto Owning = ScopedValue(FOwner, Owner ? Owner : FRoot);
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Starts a group of component reads that share their references. FixupReferences resolves them and
// calls Loaded when all are read, and EndReferences ends the group.
void TReader::BeginReferences() {
  FOwnFixups.clear();
  FOwnLoaded.clear();
  FFixups = &FOwnFixups;
  FLoaded = &FOwnLoaded;
}

void TReader::FixupReferences() {
  if (FFixups != &FOwnFixups) return;  // nothing begun
  DoFixupReferences();
  GlobalFixupReferences();
  // Loaded may read more or free components: walk a copy, skipping those forgotten meanwhile.
  const std::vector<TComponent*> Loaded = FOwnLoaded;
  for (TComponent* C : Loaded)
    if (std::find(FOwnLoaded.begin(), FOwnLoaded.end(), C) != FOwnLoaded.end()) C->Loaded();
}

void TReader::EndReferences() {
  // The pointers are cleared only if they still point to the group's own lists, so a call without
  // BeginReferences does not disturb other lists.
  if (FFixups == &FOwnFixups) FFixups = nullptr;
  if (FLoaded == &FOwnLoaded) FLoaded = nullptr;
  FOwnFixups.clear();
  FOwnLoaded.clear();
}

void TReader::DoFixupReferences() {
  for (std::unique_ptr<TPropFixup>& F : *FFixups) {
    TComponent* Target = FindNestedComponent(F->InstanceRoot, F->Name);
    // Its own root comes first; only a dotted name not found there is taken as one of another
    // root. "Form2.Button1" then waits in the global list, while a plain "Button9" that is missing
    // falls through and clears the property.
    if (!Target && F->MakeGlobalReference()) {
      if (F->InstanceRoot) F->InstanceRoot->Include(csFixups);
      if (auto* C = dynamic_cast<TComponent*>(F->Instance)) C->Include(csFixups);
      TGlobalFixups& G = GlobalFixups();
      std::lock_guard Guard(G.Lock);
      G.List.push_back(std::move(F));
      continue;
    }
    try {
      F->Resolve(Target);
    } catch (Exception& E) {
      if (!Error(E.Message)) throw;
    }
  }
  FFixups->clear();
}

// Reads a whole root, making it when Root is null. On failure what was made is freed, while a
// given Root is kept, without its loading flags, and the exception goes on.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  TComponent* Result = nullptr;
  size_t CreatedMark = FCreated.size();
  // A root read resolves its own references, whatever BeginReferences collects around it.
  auto OwnFixups = ScopedValue(FFixups, nullptr);
  std::vector<TComponent*>* const OuterLoaded = FLoaded;
  std::vector<TComponent*> Local;
  try {
    TFilerFlags Flags;
    Integer I = 0;
    ReadPrefix(Flags, I);
    if (!Root) {
      AnsiString ClassName = ReadStr();
      // No root exists yet whose fields could name the class, so it must be registered.
      TClass C = ClassOfName(ClassName);
      if (!C) throw EClassNotFound("Class %s not found at offset %d", {ClassName, FValuePos});
      Result = CreateComponent(C, nullptr);
      Result->SetName(ReadStr());
    } else {
      Result = Root;
      ReadStr();  // the class name: Root is already of its class
      if (Result->ComponentState().Contains(csDesigning)) {
        ReadStr();
      } else {
        Result->Include(csLoading);
        Result->Include(csReading);
        // A second instance of a form gets a name of its own: Form1_1, Form1_2...
        AnsiString Name = ReadStr(), Unique = Name;
        // Numbers are added to the stream's name, not to the last attempt: if Form1 and Form1_1
        // are taken by others, the next try is Form1_2. An empty name is kept.
        for (Integer N = 1; !Unique.empty(); ++N) {
          TComponent* Other = FindGlobalComponent(Unique);
          if (!Other || Other == Result) break;
          Unique = Format("%s_%d", {Name, N});
        }
        Result->SetName(Unique);
      }
    }
    FRoot = Result;
    FLookupRoot = Result;
    std::vector<TComponent*>* G = GlobalLoaded();
    // During a global load the components go to the shared list and NotifyGlobalLoading calls
    // Loaded later; otherwise this call does so itself once the root is read.
    FLoaded = G ? G : &Local;
    if (std::find(FLoaded->begin(), FLoaded->end(), FRoot) == FLoaded->end()) FLoaded->push_back(FRoot);
    FOwner = FRoot;
    FRoot->Include(csLoading);
    FRoot->Include(csReading);
    FRoot->ReadState(this);
    FRoot->Exclude(csReading);
    if (!G)
      for (TComponent* C : Local) C->Loaded();
    FLoaded = OuterLoaded;
    // This root may be the one that earlier references were waiting for.
    GlobalFixupReferences();
  } catch (Exception& E) {
    if (FLoaded && Result) std::erase(*FLoaded, Result);
    // Waiting entries point to objects about to be freed, so they go first.
    if (Result) RemoveFixupReferences(Result, "");
    // Take back what this read made, then the root it made or the given root's loading flags.
    DiscardCreated(CreatedMark);
    if (!Root) {
      Free(Result);
    } else {
      Root->Exclude(csReading);
      Root->Exclude(csLoading);
    }
    FLoaded = OuterLoaded;
    FCreated.resize(std::min(FCreated.size(), CreatedMark));
    throw;
  }
  // Only the record of what was made is dropped, not the components; later failures of this reader
  // must not free them.
  FCreated.resize(CreatedMark);
  return Result;
}

// ---------------------------------------------------------------------------------------
// Streams

TComponent* TStream::ReadComponent(TComponent* Instance) {
  // The reader's destructor gives back what it read ahead, so the next component in the stream can
  // be read by another call.
  TReader Reader(this, 4096);
  return Reader.ReadRootComponent(Instance);
}

TComponent* TStream::ReadComponentRes(TComponent* Instance) {
  // Moves past the resource header, since ReadRootComponent expects the signature to come first.
  ReadResHeader();
  return ReadComponent(Instance);
}

}  // namespace qw
