// The classes unit for scripts, first part: string lists and streams.
#include <algorithm>

#include "base/Exceptions.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// Scripts see a character property as a string of length one. The getters of Delimiter, QuoteChar
// and NameValueSeparator answer through this function, and their setters go the other way with
// VariantToChar. Since the length is stated, a zero character still gives a string of length one,
// not an empty one.
AnsiString CharText(char C) { return AnsiString(1, C); }

// Streams move script strings: a read fills the string with what it read, a write takes no more
// than the string holds.
Integer StreamRead(TStream* S, AnsiString& Buffer, Integer Count) {
  // A negative Count becomes zero before the cast, because size_t(-1) would ask for an enormous
  // string. The read goes into a local string, so the script's own string keeps its old value if
  // Read throws.
  AnsiString Data(size_t(std::max(Count, 0)), '\0');
  // The limit is the size of the buffer just made, not Count, so the stream is never asked for
  // more bytes than there is room for.
  const Integer Done = S->Read(Data.data(), Integer(Data.size()));
  // Cuts the string to what arrived: with Count 10 and four bytes left in the stream, Data shrinks
  // from 10 to 4. Without this the script would get six zero bytes at the end. A negative answer
  // from Read counts as no data here.
  Data.resize(size_t(std::max(Done, 0)));
  // Replaces the whole string, so the script need not give it a length before the call, and
  // whatever it held is gone even when nothing was read.
  Buffer = std::move(Data);
  // The stream's own answer, not the length of the string: a negative result still reaches the
  // script, although the string is then empty.
  return Done;
}
// Returns what the stream reports as written, which may be less than Count, so a script that needs
// all of its bytes written has to compare the two.
Integer StreamWrite(TStream* S, const AnsiString& Buffer, Integer Count) {
  // The clamp keeps the stream from reading past the end of the string. For a string of 5
  // characters, a Count of 8 writes 5 and a Count of -1 writes 0, in both cases without an error.
  return S->Write(Buffer.data(), std::clamp(Count, 0, Integer(Buffer.size())));
}
// Has no count to return, and so nothing by which to shorten the string: after a normal return
// Buffer holds exactly Count bytes, or none for a negative Count.
void StreamReadBuffer(TStream* S, AnsiString& Buffer, Integer Count) {
  AnsiString Data(size_t(std::max(Count, 0)), '\0');
  S->ReadBuffer(Data.data(), Integer(Data.size()));
  // Assigned last, so an exception from ReadBuffer leaves the script's string as it was.
  Buffer = std::move(Data);
}
// Where StreamWrite quietly takes fewer bytes, this one refuses, since a procedure has no result
// that could tell the script about a short write.
void StreamWriteBuffer(TStream* S, const AnsiString& Buffer, Integer Count) {
  // Checked before anything is written: a Count of 8 on a string of 5 characters throws and leaves
  // the stream untouched. A Count equal to the length passes.
  if (Count > Integer(Buffer.size())) throw EWriteError("Stream write error");
  // A negative Count passes the check above and becomes a write of zero bytes here.
  S->WriteBuffer(Buffer.data(), std::max(Count, 0));
}

// Each member entry ties a script name and a Pascal heading to C++ code given as a template
// argument. A member pointer stands where the signature fits as it is; a lambda stands where
// something must be adapted, such as a position cast to Integer or a character turned into a
// string. The plus sign makes the lambda a plain function pointer. The heading is only text to
// C++, so a changed signature must be changed in both places. Count, Names and DataString have a
// getter only.
const TEntry cEntries[] = {
    // The event type of most events: scripts assign their routines to it.
    EventType<TNotifyEvent>("TNotifyEvent"),
    // TCustomMemoryStream
    Method<TCustomMemoryStream, &TCustomMemoryStream::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<TCustomMemoryStream, &TCustomMemoryStream::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    // TFileStream
    Constructor<TFileStream, +[](const TMetaClass*, const AnsiString& Name, Integer Mode) {
      // Mode arrives as an Integer and keeps only its low 16 bits here, so 65538 would open the
      // file with mode 2. The metaclass argument is not used: the object is a plain TFileStream,
      // and nothing here keeps a pointer to it.
      return new TFileStream(Name, Word(Mode));
    }>("Create", "constructor(const FileName: string; Mode: Word)"),
    // TMemoryStream
    Method<TMemoryStream, &TMemoryStream::Clear>("Clear", "procedure"),
    Method<TMemoryStream, &TMemoryStream::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<TMemoryStream, &TMemoryStream::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Constructor<TMemoryStream>(),
    // TStream
    Method<TStream, &StreamRead>("Read", "function(var Buffer: string; Count: Integer): Integer"),
    Method<TStream, &StreamWrite>("Write", "function(const Buffer: string; Count: Integer): Integer"),
    Method<TStream, +[](TStream* S, Integer Offset, TSeekOrigin Origin) { return Integer(S->Seek(Offset, Origin)); }>(
        "Seek", "function(Offset: Integer; Origin: Word): Integer"),
    Method<TStream, &StreamReadBuffer>("ReadBuffer", "procedure(var Buffer: string; Count: Integer)"),
    Method<TStream, &StreamWriteBuffer>("WriteBuffer", "procedure(const Buffer: string; Count: Integer)"),
    Method<TStream, +[](TStream* S, TStream* Source, Integer Count) { return Integer(S->CopyFrom(Source, Count)); }>(
        "CopyFrom", "function(Source: TStream; Count: Int64): Int64"),
    // TStringList
    Method<TStringList, +[](TStringList* L, SV S, Integer& Index) { return L->Find(S, Index); }>(
        "Find", "function(const S: string; var Index: Integer): Boolean"),
    Method<TStringList, &TStringList::Sort>("Sort", "procedure"),
    Constructor<TStringList>(),
    // TStrings
    Method<TStrings, &TStrings::Add>("Add", "function(const S: string): Integer"),
    Method<TStrings, &TStrings::AddObject>("AddObject", "function(const S: string; AObject: TObject): Integer"),
    Method<TStrings, &TStrings::AddStrings>("AddStrings", "procedure(Strings: TStrings)"),
    Method<TStrings, &TStrings::Clear>("Clear", "procedure"),
    Method<TStrings, &TStrings::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TStrings, &TStrings::Exchange>("Exchange", "procedure(Index1: Integer; Index2: Integer)"),
    Method<TStrings, +[](TStrings* L, SV S) { return L->IndexOf(S); }>("IndexOf",
                                                                         "function(const S: string): Integer"),
    Method<TStrings, +[](TStrings* L, SV S) { return L->IndexOfName(S); }>(
        "IndexOfName", "function(const Name: string): Integer"),
    Method<TStrings, +[](TStrings* L, TObject* O) { return L->IndexOfObject(O); }>(
        "IndexOfObject", "function(AObject: TObject): Integer"),
    Method<TStrings, &TStrings::Insert>("Insert", "procedure(Index: Integer; const S: string)"),
    Method<TStrings, &TStrings::InsertObject>("InsertObject",
                                              "procedure(Index: Integer; const S: string; AObject: TObject)"),
    Method<TStrings, &TStrings::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Method<TStrings, &TStrings::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<TStrings, &TStrings::Move>("Move", "procedure(CurIndex: Integer; NewIndex: Integer)"),
    Method<TStrings, &TStrings::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    Method<TStrings, &TStrings::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<TStrings, &TStrings::Append>("Append", "procedure(const S: string)"),
    Method<TStrings, &TStrings::BeginUpdate>("BeginUpdate", "procedure"),
    Method<TStrings, &TStrings::EndUpdate>("EndUpdate", "procedure"),
    Method<TStrings, &TStrings::Equals>("Equals", "function(Strings: TStrings): Boolean"),

    // TStringStream
    Constructor<TStringStream, +[](const TMetaClass*, SV S) { return new TStringStream(S); }>(
        "Create", "constructor(const AString: string)"),
    Method<TStringStream, &TStringStream::ReadString>("ReadString", "function(Count: Integer): string"),
    Method<TStringStream, &TStringStream::WriteString>("WriteString", "procedure(const AString: string)"),

    Class<TCustomMemoryStream>(), Class<TFileStream>(), Class<THandleStream>(), Class<TMemoryStream>(),
    Class<TPersistent>(), Class<TStream>(), Class<TStringList>(), Class<TStrings>(), Class<TStringStream>(),

    // TStream
    Property<TStream, +[](TStream* S) { return S->Position(); }, +[](TStream* S, Int64 P) { S->SetPosition(P); }>(
        "Position", "Int64"),
    Property<TStream, +[](TStream* S) { return S->Size(); }, +[](TStream* S, Int64 N) { S->SetSize(N); }>("Size",
                                                                                                           "Int64"),
    // TStringStream
    Property<TStringStream, +[](TStringStream* S) { return S->DataString(); }>("DataString", "string"),
    // TStringList
    Property<TStringList, &TStringList::Duplicates, &TStringList::SetDuplicates>("Duplicates", "TDuplicates"),
    Property<TStringList, &TStringList::Sorted, &TStringList::SetSorted>("Sorted", "Boolean"),
    Property<TStringList, &TStringList::CaseSensitive, &TStringList::SetCaseSensitive>("CaseSensitive", "Boolean"),
    // TStrings
    Property<TStrings, &TStrings::Capacity, &TStrings::SetCapacity>("Capacity", "Integer"),
    Property<TStrings, &TStrings::CommaText, &TStrings::SetCommaText>("CommaText", "string"),
    Property<TStrings, &TStrings::Count>("Count", "Integer"),
    Property<TStrings, +[](TStrings* L) { return CharText(L->Delimiter()); },
             +[](TStrings* L, const Variant& V) { L->SetDelimiter(VariantToChar(V)); }>("Delimiter", "Char"),
    Property<TStrings, &TStrings::DelimitedText, &TStrings::SetDelimitedText>("DelimitedText", "string"),
    Property<TStrings, &TStrings::Names>("Names", "string"),
    Property<TStrings, &TStrings::Objects, &TStrings::SetObjects>("Objects", "TObject"),
    Property<TStrings, +[](TStrings* L) { return CharText(L->QuoteChar()); },
             +[](TStrings* L, const Variant& V) { L->SetQuoteChar(VariantToChar(V)); }>("QuoteChar", "Char"),
    Property<TStrings, +[](TStrings* L, SV Name) { return L->Values(Name); }, &TStrings::SetValues>("Values",
                                                                                                     "string"),
    Property<TStrings, &TStrings::ValueFromIndex, &TStrings::SetValueFromIndex>("ValueFromIndex", "string"),
    Property<TStrings, +[](TStrings* L) { return CharText(L->NameValueSeparator()); },
             +[](TStrings* L, const Variant& V) { L->SetNameValueSeparator(VariantToChar(V)); }>(
        "NameValueSeparator", "Char"),
    Property<TStrings, &TStrings::Strings, &TStrings::SetStrings>("Strings", "string", true),
    Property<TStrings, &TStrings::Text, &TStrings::SetText>("Text", "string"),
};

}  // namespace

const bind::TUnit& Classes_2007() {
  // Built on the first call and shared by later ones. The language makes this first construction
  // happen once even when several threads call together, and the reference stays valid until the
  // program ends, so callers must not free it.
  static const bind::TUnit Unit{"Classes_2007", cEntries};
  return Unit;
}

}  // namespace qw
