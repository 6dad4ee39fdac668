// The data-access unit's datasets, fields and data links as descendants see them: their protected
// steps (the record-buffer protocol, the events, the typed value accessors) beside the public ones.
#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_map>

#include "base/Guid.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/VarArray.h"
#include "base/VarRec.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "bindings/SystemRecords.h"
#include "data/DB.h"

namespace qw::bind {

namespace {

using SV = std::string_view;
using DS = TDataSet;
using F = TField;

// The steps the library keeps protected, reached through derived classes.
struct CA : TCustomConnection {
  using TCustomConnection::DoConnect;
  using TCustomConnection::DoDisconnect;
  using TCustomConnection::GetConnected;
};
// A protected member named through this struct becomes reachable, yet &DSA::CheckActive still has
// the type of a TDataSet member. It can therefore be applied to any TDataSet without a cast, and a
// virtual step still runs the override of the actual dataset. No DSA object is created. A
// protected step has to be listed here before the table can use it.
struct DSA : TDataSet {
  using TDataSet::ActivateBuffers;
  using TDataSet::BufferCount;
  using TDataSet::CalculateFields;
  using TDataSet::CheckActive;
  using TDataSet::CheckFieldCompatibility;
  using TDataSet::CheckInactive;
  using TDataSet::ClearBuffers;
  using TDataSet::ClearCalcFields;
  using TDataSet::CloseCursor;
  using TDataSet::CreateFields;
  using TDataSet::DestroyFields;
  using TDataSet::DoAfterCancel;
  using TDataSet::DoAfterClose;
  using TDataSet::DoAfterDelete;
  using TDataSet::DoAfterEdit;
  using TDataSet::DoAfterInsert;
  using TDataSet::DoAfterOpen;
  using TDataSet::DoAfterPost;
  using TDataSet::DoAfterRefresh;
  using TDataSet::DoAfterScroll;
  using TDataSet::DoBeforeCancel;
  using TDataSet::DoBeforeClose;
  using TDataSet::DoBeforeDelete;
  using TDataSet::DoBeforeEdit;
  using TDataSet::DoBeforeInsert;
  using TDataSet::DoBeforeOpen;
  using TDataSet::DoBeforePost;
  using TDataSet::DoBeforeRefresh;
  using TDataSet::DoBeforeScroll;
  using TDataSet::DoOnCalcFields;
  using TDataSet::DoOnNewRecord;
  using TDataSet::GetCalcFields;
  using TDataSet::GetCanModify;
  using TDataSet::GetDataSource;
  using TDataSet::GetFieldData;
  using TDataSet::GetNextRecord;
  using TDataSet::GetNextRecords;
  using TDataSet::GetPriorRecord;
  using TDataSet::GetPriorRecords;
  using TDataSet::GetRecNo;
  using TDataSet::GetRecord;
  using TDataSet::GetRecordCount;
  using TDataSet::GetRecordSize;
  using TDataSet::HoldsBuffer;
  using TDataSet::InitRecord;
  using TDataSet::InternalCancel;
  using TDataSet::InternalClose;
  using TDataSet::InternalDelete;
  using TDataSet::InternalEdit;
  using TDataSet::InternalFirst;
  using TDataSet::InternalGotoBookmark;
  using TDataSet::InternalHandleException;
  using TDataSet::InternalInitFieldDefs;
  using TDataSet::InternalInitRecord;
  using TDataSet::InternalInsert;
  using TDataSet::InternalLast;
  using TDataSet::InternalOpen;
  using TDataSet::InternalPost;
  using TDataSet::InternalRefresh;
  using TDataSet::InternalSetToRecord;
  using TDataSet::IsCursorOpen;
  using TDataSet::OpenCursor;
  using TDataSet::SetBufListSize;
  using TDataSet::SetCurrentRecord;
  using TDataSet::SetFieldData;
  using TDataSet::SetFilterText;
  using TDataSet::SetState;
  using TDataSet::SetTempState;
  using TDataSet::RestoreState;
};
// The same access for fields. The typed getters are taken from here, while the matching SetAs
// functions are bound from TField directly.
struct FA : TField {
  using TField::AccessError;
  using TField::GetAsBCD;
  using TField::GetAsBoolean;
  using TField::GetAsCurrency;
  using TField::GetAsDateTime;
  using TField::GetAsFloat;
  using TField::GetAsInteger;
  using TField::GetAsSQLTimeStamp;
  using TField::GetAsString;
  using TField::GetAsVariant;
  using TField::GetDefaultWidth;
  using TField::GetText;
  using TField::SetDataType;
  using TField::SetVarValue;
};
// The same access for the link's notification steps. A script that calls one makes the link react
// without a change having happened in the dataset.
struct LA : TDataLink {
  using TDataLink::ActiveChanged;
  using TDataLink::CheckBrowseMode;
  using TDataLink::DataEvent;
  using TDataLink::DataSetChanged;
  using TDataLink::DataSetScrolled;
  using TDataLink::EditingChanged;
  using TDataLink::FocusControl;
  using TDataLink::LayoutChanged;
  using TDataLink::RecordChanged;
  using TDataLink::UpdateData;
};

// Record buffers cross into scripts as numbers that stand for them. The dataset's own buffers
// and those a script allocated through AllocRecordBuffer are the only ones taken back: any other
// number is refused before anything reads or writes through it.
struct TBufferHandles {
  // An entry is never removed, since that would shift the handles of those behind it. A pointer
  // here can therefore outlive its buffer and says nothing about whether it may be used.
  std::vector<const TRecordBuffer*> Buffers;  // handle - 1 -> buffer
  // The reverse direction, so a buffer asked for twice gets the number it already has. HandleOf
  // fills this and Buffers together.
  std::unordered_map<const TRecordBuffer*, Integer> Handles;
  // A buffer is in this set from AllocBuffer until FreeBuffer. Membership lets BufferOf accept a
  // buffer the dataset does not hold, and gives FreeBuffer the right to delete it.
  std::set<const TRecordBuffer*> Allocated;    // the script's own
};
// One table serves all datasets, so numbers run across them: after one dataset's buffer got 1, the
// next new buffer gets 2 whichever dataset it belongs to. A number alone does not tell its
// dataset, which is why BufferOf has to ask.
TBufferHandles& Handles() {
  static TBufferHandles H;
  return H;
}
// Null maps to 0, and BufferAt maps 0 back to null, so "no buffer" survives the trip into a script
// and back.
Integer HandleOf(const TRecordBuffer* B) {
  if (!B) return 0;
  // The new number is the list's size before the insertion plus one: with two buffers known, the
  // third gets 3 and will sit at index 2. For a known buffer try_emplace leaves the old number
  // alone and the computed one is dropped.
  auto [It, Added] = Handles().Handles.try_emplace(B, Integer(Handles().Buffers.size()) + 1);
  // Pushed for a new buffer alone, at the index its number was worked out from.
  if (Added) Handles().Buffers.push_back(B);
  return It->second;
}
// Looks a number up by position and nothing more. The pointer may belong to a buffer that is gone,
// so a caller has to confirm it by comparison, as BufferOf and FreeBuffer do, before touching what
// it points to.
TRecordBuffer* BufferAt(Integer Handle) {
  const auto& List = Handles().Buffers;
  // The lower bound is tested before the conversion to size_t, so 0 does not lead to index -1 and
  // a negative number is not turned into a huge one. The list holds pointers to const; const is
  // dropped for callers that change the buffer.
  return Handle >= 1 && size_t(Handle) <= List.size() ? const_cast<TRecordBuffer*>(List[size_t(Handle - 1)]) : nullptr;
}
// Entries that read or write a record buffer go through here. They get a reference to a buffer
// with at least SlotCount values, or an EScriptError is raised, so they need no check of their
// own.
TRecordBuffer& BufferOf(DS* D, Integer Handle) {
  TRecordBuffer* B = BufferAt(Handle);
  // Null is refused first, then the dataset is asked, then the script's own set. The set does not
  // record which dataset a buffer was allocated for, so a script's buffer is also accepted with
  // another one; the resize below fits it.
  if (!B || (!(D->*(&DSA::HoldsBuffer))(B) && !Handles().Allocated.contains(B)))
    throw EScriptError("%s: not a record buffer of the dataset", {D->Name()});
  // The dataset may have gained slots since the buffer was made: one allocated with five slots for
  // a dataset that now has seven gets Null in slots 5 and 6. Existing values stay, and a longer
  // buffer is not cut.
  if (Integer(B->Values.size()) < D->SlotCount()) B->Values.resize(size_t(D->SlotCount()), Null());
  return *B;
}
// The script has to give the buffer back through FreeRecordBuffer; closing the dataset does not do
// it here.
Integer AllocBuffer(DS* D) {
  auto* B = new TRecordBuffer;
  // Slots start as Null, not as unassigned Variants, so a fresh buffer reads as a record of null
  // values.
  B->Values.assign(size_t(D->SlotCount()), Null());
  // Recorded before the number goes out. Without it BufferOf would refuse the number, since the
  // dataset does not hold this buffer.
  Handles().Allocated.insert(B);
  return HandleOf(B);
}
// The dataset argument is unused, so any dataset can free a buffer from the shared table. Zero, an
// unknown number, a dataset's own buffer and a number whose buffer is already freed raise the
// error.
void FreeBuffer(DS*, Integer Handle) {
  TRecordBuffer* B = BufferAt(Handle);
  // erase tests and removes in one step: it returns 1 for a buffer in the set and 0 otherwise, so
  // a second call for the same buffer is refused. It has to come before the delete, while the
  // pointer is still a valid key.
  if (!B || !Handles().Allocated.erase(B)) throw EScriptError("Only a buffer from AllocRecordBuffer is freed");
  // The handle stays taken: a later buffer at the same address gets it again, and is checked again.
  delete B;
}

// A field's value buffer is the field itself here: nil asks whether there is a value (GetData)
// or clears it (SetData); an address stands for nothing a script could have filled.
[[noreturn]] void NoFieldBuffer() {
  // As the function does not return, a lambda with a result, such as the one for CopyData, can
  // consist of this call without a return statement.
  throw EScriptError("A field's data is read and written through its value; only a nil buffer is accepted");
}

/// The typed value a script's TVarRec holds: an integer, a Boolean or a character. Its other
/// places are addresses, which the script's record does not carry: those read as no value.
TVarRec VarRecOf(const TScriptVarRec& R) {
  // VType decides which member is meaningful, so a member is read after its kind is known. A
  // record with vtInteger and VInteger 5 becomes the integer 5.
  switch (R.VType) {
    case TVarRec::vtInteger: return TVarRec(int(R.VInteger));
    case TVarRec::vtBoolean: return TVarRec(R.VBoolean);
    case TVarRec::vtChar: return TVarRec(char(R.VChar));
    case TVarRec::vtWideChar: return TVarRec(R.VWideChar);
    // Text, floating-point and object kinds land here as well. The kind is replaced by a nil
    // pointer instead of being kept, so that the receiver finds no address to follow.
    default: {
      TVarRec None;
      None.VType = TVarRec::vtPointer;
      None.VPointer = nullptr;
      return None;
    }
  }
}

/// The field's bytes as a Variant array of bytes.
Variant ByteArrayOf(const AnsiString& Data) {
  // The upper bound is the length less one: three bytes give 0 to 2, and an empty text gives 0 to
  // -1, an array without elements, for which the loop does not run.
  Variant A = VarArrayCreate({0, Integer(Data.size()) - 1}, varByte);
  // The cast to Byte keeps codes above 127 positive: a char of -1 is stored as 255.
  for (size_t I = 0; I < Data.size(); ++I) VarArrayPut(A, Variant(Byte(Data[I])), {Integer(I)});
  return A;
}
// The way back from ByteArrayOf, used by SetAsByteArray. A value that is no array is taken as
// text, so a script may pass a plain string where bytes are expected.
AnsiString BytesOf(const Variant& V) {
  if (!VarIsArray(V)) return V.AsString();
  AnsiString Data;
  // The bounds come from the array, since one made by a script need not start at 0: with bounds 1
  // to 3 the elements 1, 2 and 3 are read. An element is cut to its low eight bits, so 65 and 321
  // both give the letter A.
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I)
    Data += char(VarArrayGet(V, {I}).AsInteger());
  return Data;
}

/// The value of Field in the record buffer State selects (old, current, new values).
Variant StateFieldValue(DS* D, Integer State, TField* Field) {
  // SetTempState returns the state to go back to. It is kept in a local, so nested calls each
  // restore the state they found.
  const TDataSetState Saved = (D->*(&DSA::SetTempState))(TDataSetState(State));
  Variant V;
  try {
    // The value is stored in V while the temporary state is still on; read after RestoreState, it
    // would come from whatever buffer the ordinary state selects.
    V = Field->AsVariant();
  } catch (...) {
    (D->*(&DSA::RestoreState))(Saved);
    // Passes the original exception on after the state is back. Without the handler, a failing
    // read would leave the dataset in the temporary state.
    throw;
  }
  (D->*(&DSA::RestoreState))(Saved);
  return V;
}
// The writing counterpart, with the same order of save, act and restore. The restore stands on
// both paths, since C++ has no finally.
void SetStateFieldValue(DS* D, Integer State, TField* Field, const Variant& Value) {
  const TDataSetState Saved = (D->*(&DSA::SetTempState))(TDataSetState(State));
  try {
    // Whatever the field asks about the dataset's state during the write is answered with the
    // temporary one, which directs the value to the chosen buffer.
    Field->SetAsVariant(Value);
  } catch (...) {
    (D->*(&DSA::RestoreState))(Saved);
    throw;
  }
  (D->*(&DSA::RestoreState))(Saved);
}

/// The short description a grid shows for a value it cannot draw: "(MEMO)", "(blob)" when null.
AnsiString ClassDesc(F* Fld) {
  // The name is cut down in steps: TMemoField loses its T, then Field, which leaves Memo. A class
  // name without one of these parts passes that step unchanged.
  AnsiString Name(Fld->ClassName());
  if (Name.starts_with('T')) Name.erase(0, 1);
  // 5 is the length of Field. The ends_with test guards the subtraction, so a shorter name can't
  // make the size wrap around.
  if (Name.ends_with("Field")) Name.resize(Name.size() - 5);
  if (Fld->IsBlob() && Name == "Blob") Name = "BLOB";
  // Letter case carries the information here: a TMemoField with a value gives "(MEMO)", a null one
  // "(memo)".
  Name = Fld->IsNull() ? LowerCase(Name) : UpperCase(Name);
  return "(" + Name + ")";
}

/// Field sizes: only the kinds of value whose width varies take one.
void CheckTypeSize(const TMetaClass* Class, Integer Size) {
  // InheritsFrom accepts a class itself and its descendants, so a class derived from TStringField
  // counts as sized. The check works on the metaclass because a script may call it without a field
  // object. A new kind of field with a width has to be added here, or nonzero sizes for it are
  // refused.
  const bool Sized = Class->InheritsFrom(TStringField::StaticClass()) ||
                     Class->InheritsFrom(TBinaryField::StaticClass()) ||
                     Class->InheritsFrom(TBlobField::StaticClass()) || Class->InheritsFrom(TBCDField::StaticClass()) ||
                     Class->InheritsFrom(TFMTBCDField::StaticClass()) ||
                     Class->InheritsFrom(TObjectField::StaticClass());
  // Zero passes for any class. A size of 20 passes for TStringField and is refused for
  // TIntegerField; a negative size is refused for both.
  if (Size < 0 || (Size != 0 && !Sized)) DatabaseError("Invalid field size");
}

/// A bookmark as the dataset hands it out: the record's number in its eight bytes.
AnsiString BookmarkText(Int64 B) { return AnsiString(reinterpret_cast<const char*>(&B), sizeof B); }
// Undoes BookmarkText. The text is the number's raw bytes in the machine's order, not its digits,
// so a script should treat it as opaque.
Int64 BookmarkNumber(SV Text) {
  // Checked before the copy, which would otherwise read past the end of a shorter text. A
  // two-character text such as "12" is refused for its length.
  if (Text.size() != sizeof(Int64)) throw EScriptError("Not a bookmark of the dataset");
  Int64 B;
  // Copied bytewise, since the text's characters need not be aligned for an Int64.
  std::memcpy(&B, Text.data(), sizeof B);
  return B;
}

// ValidChars crosses as 32 characters, the set's bytes last first (the last character holds
// #0 to #7); a shorter value leaves the characters it does not reach out of the set.
AnsiString ValidCharsText(F* Fld) {
  // C / 8 picks the byte, counted from the end, and C % 8 the bit in it. The digit 0 has code 48,
  // so it is bit 0 of Text[25], and 8 has code 56, so it is bit 0 of Text[24]. A set of the ten
  // digits gives 255 in Text[25] and 3 in Text[24].
  const std::bitset<256> Chars = Fld->ValidChars();
  // Zero bytes to begin with, because the loop sets bits and clears none.
  AnsiString Text(32, '\0');
  for (size_t C = 0; C < 256; ++C)
    if (Chars[C]) Text[31 - C / 8] = char(Byte(Text[31 - C / 8]) | (1u << (C % 8)));
  return Text;
}
// Starts from an empty set, so the value replaces the field's characters instead of adding to
// them. A string is read as the set's bytes, another value as a bit mask of the first 32 codes.
void SetValidCharsText(F* Fld, const Variant& V) {
  std::bitset<256> Chars;
  if (VarIsStr(V)) {
    const AnsiString Text = V.AsString();
    for (size_t I = 0; I < Text.size() && I < 32; ++I)
      for (size_t Bit = 0; Bit < 8; ++Bit)
        if (Byte(Text[Text.size() - 1 - I]) & (1u << Bit)) Chars[I * 8 + Bit] = true;
  } else {
    // The detour through Int64 keeps the low 32 bits for values above the signed 32-bit range and
    // for negative ones: -1 sets all 32.
    const Cardinal Bits = Cardinal(V.AsInt64());
    // 8192 is 2 to the 13th, so it puts #13 alone in the set. Codes from 32 upwards can't be given
    // this way and stay out.
    for (size_t Bit = 0; Bit < 32; ++Bit) Chars[Bit] = (Bits >> Bit) & 1;
  }
  // Stored after the whole set is built, so an error while converting V leaves the field's old set
  // in place.
  Fld->SetValidChars(Chars);
}

// Takes a TObject so that both an exception and a stream fit. PSGetUpdateException and
// CreateBlobStream use it, as nothing else here keeps a pointer to their results by which they
// could be deleted later.
Variant DataSetVariant(TObject* Obj) { return ScriptOwned(Obj); }

// A member pointer is used where the C++ signature fits the script's declaration. A lambda steps
// in where something has to be converted: buffer numbers through BufferOf, sets through SetBits,
// enumerations through a cast, and wide text from or to UTF-8. The PS functions ending in W run
// the same call as their plain namesakes. Protected steps are named by way of DSA, FA, LA and CA.
// Entries with an empty body, such as CloseBlob or UpdateIndexDefs, accept the call and change
// nothing.
const TEntry cMembers[] = {
      // Provider support
      Method<DS, +[](DS* D, SV SQL, TParams* Params, void* ResultSet) {
        // Tested before the statement runs, so a script that asks for a result set gets the error
        // without the statement having taken effect.
        if (ResultSet) throw EScriptError("A statement run here answers no result set");
        return D->PSExecuteStatement(SQL, Params);
      }>("PSExecuteStatement", "function(const ASQL: string; AParams: TParams; ResultSet: Pointer): Integer"),
      Method<DS, &DS::PSGetCommandText>("PSGetCommandText", "function: string"),
      Method<DS, +[](DS* D) { return Utf8ToWide(D->PSGetCommandText()); }>("PSGetCommandTextW",
                                                                            "function: WideString"),
      Method<DS, &DS::PSGetKeyFields>("PSGetKeyFields", "function: string"),
      Method<DS, +[](DS* D) { return Utf8ToWide(D->PSGetKeyFields()); }>("PSGetKeyFieldsW", "function: WideString"),
      Method<DS, &DS::PSGetQuoteChar>("PSGetQuoteChar", "function: string"),
      Method<DS, +[](DS* D) { return Utf8ToWide(D->PSGetQuoteChar()); }>("PSGetQuoteCharW", "function: WideString"),
      Method<DS, &DS::PSGetTableName>("PSGetTableName", "function: string"),
      Method<DS, +[](DS* D) { return Utf8ToWide(D->PSGetTableName()); }>("PSGetTableNameW", "function: WideString"),
      Method<DS, +[](DS* D, SV Text) { D->PSSetCommandText(AnsiString(Text)); }>(
          "PSSetCommandText", "procedure(const CommandText: string)"),
      Method<DS, &DS::PSEndTransaction>("PSEndTransaction", "procedure(Commit: Boolean)"),
      Method<DS, &DS::PSExecute>("PSExecute", "procedure"),
      Method<DS, &DS::PSGetAttributes>("PSGetAttributes", "procedure(List: TList)"),
      Method<DS, &DS::PSGetCommandType>("PSGetCommandType", "function: TPSCommandType"),
      Method<DS, &DS::PSGetDefaultOrder>("PSGetDefaultOrder", "function: TIndexDef"),
      Method<DS, &DS::PSGetParams>("PSGetParams", "function: TParams"),
      Method<DS, +[](DS* D, const Variant&) { return D->PSGetIndexDefs(); }>(
          "PSGetIndexDefs", "function(IndexTypes: TIndexOptions): TIndexDefs"),
      TakesNil(Method<DS, +[](DS* D, Exception* E, EUpdateError* Prev) {
                 // E passes through UpdateErrorCause before the dataset sees it. Prev may be nil,
                 // as the first error has none before it, and TakesNil names that parameter.
                 return DataSetVariant(D->PSGetUpdateException(UpdateErrorCause(E), Prev));
               }>("PSGetUpdateException", "function(E: Exception; Prev: EUpdateError): EUpdateError"),
               "Prev"),
      Method<DS, &DS::PSInTransaction>("PSInTransaction", "function: Boolean"),
      Method<DS, &DS::PSIsSQLBased>("PSIsSQLBased", "function: Boolean"),
      Method<DS, &DS::PSIsSQLSupported>("PSIsSQLSupported", "function: Boolean"),
      Method<DS, &DS::PSReset>("PSReset", "procedure"),
      Method<DS, &DS::PSSetParams>("PSSetParams", "procedure(AParams: TParams)"),
      Method<DS, &DS::PSStartTransaction>("PSStartTransaction", "procedure"),
      Method<DS, +[](DS* D, Integer Kind, DS* Delta) { return D->PSUpdateRecord(TUpdateKind(Kind), Delta); }>(
          "PSUpdateRecord", "function(UpdateKind: TUpdateKind; Delta: TDataSet): Boolean"),

      // The protected steps
      Method<DS, +[](DS*, F*) {}>("ResetAggField", "procedure(Field: TField)"),
      Method<DS, +[](DS* D, Integer B) { (D->*(&DSA::CalculateFields))(BufferOf(D, B)); }>(
          "CalculateFields", "procedure(Buffer: PChar)"),
      Method<DS, &DSA::CheckActive>("CheckActive", "procedure"),
      Method<DS, &DSA::CheckFieldCompatibility>("CheckFieldCompatibility",
                                                 "procedure(Field: TField; FieldDef: TFieldDef)"),
      Method<DS, &DSA::CheckInactive>("CheckInactive", "procedure"),
      Method<DS, &DSA::ClearBuffers>("ClearBuffers", "procedure"),
      Method<DS, +[](DS* D, Integer B) { (D->*(&DSA::ClearCalcFields))(BufferOf(D, B)); }>(
          "ClearCalcFields", "procedure(Buffer: PChar)"),
      Method<DS, +[](DS*, F*) {}>("CloseBlob", "procedure(Field: TField)"),
      Method<DS, &DSA::CloseCursor>("CloseCursor", "procedure"),
      Method<DS, &DSA::CreateFields>("CreateFields", "procedure"),
      Method<DS, +[](DS*, TDataSetField*) {}>("CreateNestedDataSet", "procedure(DataSetField: TDataSetField)"),
      Method<DS, +[](DS*, F*, void*, void*, bool) {
        // Record buffers hold their values as Variants, not in a native byte layout, so there is
        // nothing to convert between two addresses. The call raises whatever its arguments are.
        throw EScriptError("Values are converted by the fields that hold them");
      }>("DataConvert", "procedure(Field: TField; Source, Dest: Pointer; ToNative: Boolean)"),
      Method<DS, +[](DS* D, Integer Event, Integer Info) { D->DataEvent(TDataEvent(Event), NativeInt(Info)); }>(
          "DataEvent", "procedure(Event: TDataEvent; Info: Longint)"),
      Method<DS, +[](DS*, TObject*) {}>("DefChanged", "procedure(Sender: TObject)"),
      Method<DS, &DSA::DestroyFields>("DestroyFields", "procedure"),
      Method<DS, &DSA::DoAfterCancel>("DoAfterCancel", "procedure"),
      Method<DS, &DSA::DoAfterClose>("DoAfterClose", "procedure"),
      Method<DS, &DSA::DoAfterDelete>("DoAfterDelete", "procedure"),
      Method<DS, &DSA::DoAfterEdit>("DoAfterEdit", "procedure"),
      Method<DS, &DSA::DoAfterInsert>("DoAfterInsert", "procedure"),
      Method<DS, &DSA::DoAfterOpen>("DoAfterOpen", "procedure"),
      Method<DS, &DSA::DoAfterPost>("DoAfterPost", "procedure"),
      Method<DS, &DSA::DoAfterRefresh>("DoAfterRefresh", "procedure"),
      Method<DS, &DSA::DoAfterScroll>("DoAfterScroll", "procedure"),
      Method<DS, &DSA::DoBeforeCancel>("DoBeforeCancel", "procedure"),
      Method<DS, &DSA::DoBeforeClose>("DoBeforeClose", "procedure"),
      Method<DS, &DSA::DoBeforeDelete>("DoBeforeDelete", "procedure"),
      Method<DS, &DSA::DoBeforeEdit>("DoBeforeEdit", "procedure"),
      Method<DS, &DSA::DoBeforeInsert>("DoBeforeInsert", "procedure"),
      Method<DS, &DSA::DoBeforeOpen>("DoBeforeOpen", "procedure"),
      Method<DS, &DSA::DoBeforePost>("DoBeforePost", "procedure"),
      Method<DS, &DSA::DoBeforeRefresh>("DoBeforeRefresh", "procedure"),
      Method<DS, &DSA::DoBeforeScroll>("DoBeforeScroll", "procedure"),
      Method<DS, &DSA::DoOnCalcFields>("DoOnCalcFields", "procedure"),
      Method<DS, &DSA::DoOnNewRecord>("DoOnNewRecord", "procedure"),
      Method<DS, +[](DS* D, bool Restart, bool GoForward) {
        // Restart chooses between the ends and a step from the current record, GoForward the
        // direction. Restart with GoForward False thus means FindLast, not FindFirst.
        if (Restart) return GoForward ? D->FindFirst() : D->FindLast();
        return GoForward ? D->FindNext() : D->FindPrior();
      }>("FindRecord", "function(Restart, GoForward: Boolean): Boolean"),
      Method<DS, +[](DS*) {}>("FreeFieldBuffers", "procedure"),
      Method<DS, +[](DS*, F*) { return Null(); }>("GetAggregateValue", "function(Field: TField): Variant"),
      Method<DS, +[](DS*, Integer) { return Integer(0); }>("GetAggRecordCount", "function(Grp: TGroupPosInd): Integer"),
      Method<DS, &DSA::ActivateBuffers>("ActivateBuffers", "procedure"),
      Method<DS, +[](DS* D) { return D->GetBookmark(); }>("GetBookmarkStr", "function: TBookmarkStr"),
      Method<DS, +[](DS* D, Integer B) { (D->*(&DSA::GetCalcFields))(BufferOf(D, B)); }>("GetCalcFields",
                                                                                      "procedure(Buffer: PChar)"),
      Method<DS, &DSA::GetCanModify>("GetCanModify", "function: Boolean"),
      Method<DS, &DSA::GetDataSource>("GetDataSource", "function: TDataSource"),
      Method<DS, +[](DS*, F* Fld) { return Fld ? Fld->FullName() : AnsiString(); }>(
          "GetFieldFullName", "function(Field: TField): WideString"),
      Method<DS, +[](DS* D, Integer State, F* Fld) { return StateFieldValue(D, State, Fld); }>(
          "GetStateFieldValue", "function(State: TDataSetState; Field: TField): Variant"),
      Method<DS, +[](DS*, F* Fld) { return Fld && Fld->IsIndexField(); }>("GetIsIndexField",
                                                                          "function(Field: TField): Boolean"),
      Method<DS, &DSA::GetNextRecords>("GetNextRecords", "function: Integer"),
      Method<DS, &DSA::GetNextRecord>("GetNextRecord", "function: Boolean"),
      Method<DS, &DSA::GetPriorRecords>("GetPriorRecords", "function: Integer"),
      Method<DS, &DSA::GetPriorRecord>("GetPriorRecord", "function: Boolean"),
      Method<DS, &DSA::GetRecordCount>("GetRecordCount", "function: Integer"),
      Method<DS, &DSA::GetRecNo>("GetRecNo", "function: Integer"),
      Method<DS, +[](DS* D) {
        // A closed dataset has its definitions updated; on an open one the call does nothing.
        if (!D->Active()) D->FieldDefs()->Update();
      }>("InitFieldDefs", "procedure"),
      Method<DS, +[](DS* D, Integer B) { (D->*(&DSA::InitRecord))(BufferOf(D, B)); }>("InitRecord",
                                                                                   "procedure(Buffer: PChar)"),
      Method<DS, &DSA::InternalCancel>("InternalCancel", "procedure"),
      Method<DS, &DSA::InternalEdit>("InternalEdit", "procedure"),
      Method<DS, &DSA::InternalInsert>("InternalInsert", "procedure"),
      Method<DS, &DSA::InternalRefresh>("InternalRefresh", "procedure"),
      MethodByCount<DS, +[](DS* D, bool InfoQuery) { (D->*(&DSA::OpenCursor))(InfoQuery); }, false>(
          "OpenCursor", "procedure(InfoQuery: Boolean)"),
      Method<DS, +[](DS*, Integer) {}>("RefreshInternalCalcFields", "procedure(Buffer: PChar)"),
      Method<DS, &DS::Next>("BlockReadNext", "procedure"),
      Method<DS, &DS::SetActive>("SetActive", "procedure(Value: Boolean)"),
      Method<DS, +[](DS* D, const AnsiString& B) { D->GotoBookmark(B); }>("SetBookmarkStr",
                                                                           "procedure(const Value: TBookmarkStr)"),
      Method<DS, &DS::SetBlockReadSize>("SetBlockReadSize", "procedure(Value: Integer)"),
      Method<DS, &DSA::SetBufListSize>("SetBufListSize", "procedure(Value: Integer)"),
      Method<DS, +[](DS* D, Integer Index) {
        // The upper test lets Index equal BufferCount: with four buffers, 0 to 4 pass and 5 is
        // refused with an error.
        if (Index < 0 || (D->*(&DSA::BufferCount))() < Index) throw EScriptError("No record buffer %d", {Index});
        (D->*(&DSA::SetCurrentRecord))(Index);
      }>("SetCurrentRecord", "procedure(Index: Integer)"),
      TakesNil(Method<DS, &DS::SetDataSetField>("SetDataSetField", "procedure(const Value: TDataSetField)"), "Value"),
      Method<DS, &DS::SetFiltered>("SetFiltered", "procedure(Value: Boolean)"),
      Method<DS, +[](DS* D, const Variant& V) { D->SetFilterOptions(TFilterOptions::FromInteger(SetBits(V))); }>(
          "SetFilterOptions", "procedure(Value: TFilterOptions)"),
      Method<DS, +[](DS* D, SV Text) { (D->*(&DSA::SetFilterText))(AnsiString(Text)); }>(
          "SetFilterText", "procedure(const Value: string)"),
      Method<DS, &DS::SetRecNo>("SetRecNo", "procedure(Value: Integer)"),
      Method<DS, +[](DS* D, Integer State, F* Fld, const Variant& V) { SetStateFieldValue(D, State, Fld, V); }>(
          "SetStateFieldValue", "procedure(State: TDataSetState; Field: TField; const Value: Variant)"),
      Method<DS, +[](DS*) {}>("UpdateIndexDefs", "procedure"),

      // The record-buffer protocol
      Method<DS, &AllocBuffer>("AllocRecordBuffer", "function: PChar"),
      Method<DS, &FreeBuffer>("FreeRecordBuffer", "procedure(var Buffer: PChar)"),
      Method<DS, +[](DS* D, Integer B, AnsiString& Data) { Data = BookmarkText(BufferOf(D, B).Bookmark); }>(
          "GetBookmarkData", "procedure(Buffer: PChar; var Data: TBookmarkStr)"),
      Method<DS, +[](DS* D, Integer B) { return BufferOf(D, B).BookmarkFlag; }>(
          "GetBookmarkFlag", "function(Buffer: PChar): TBookmarkFlag"),
      Method<DS, &DSA::GetRecordSize>("GetRecordSize", "function: Word"),
      Method<DS, +[](DS* D, Integer B, bool Append) {
        // The buffer is validated first, so a bad number raises before the dataset is asked to add
        // anything.
        const TRecordBuffer& Buffer = BufferOf(D, B);
        // The values are copied out of the buffer, so the insert does not read from it while the
        // dataset's records change.
        std::vector<Variant> Values;
        // Values go into the list in field order, not slot order. A field that is not fkData or
        // has no slot in the buffer still adds an empty Variant, which keeps later values beside
        // their fields: with offset 0, a calculated field and offset 1, the list is slot 0, empty,
        // slot 1.
        for (TField* Fld : *D->Fields())
          if (Fld->FieldKind() == fkData && Fld->Offset() >= 0 && Fld->Offset() < Integer(Buffer.Values.size()))
            Values.push_back(Buffer.Values[size_t(Fld->Offset())]);
          else
            Values.push_back(Variant());
        // Both calls take the same list; Append decides between adding at the end and inserting at
        // the current position.
        if (Append) D->AppendRecord(Values);
        else D->InsertRecord(Values);
      }>("InternalAddRecord", "procedure(Buffer: Pointer; Append: Boolean)"),
      Method<DS, &DSA::InternalDelete>("InternalDelete", "procedure"),
      Method<DS, &DSA::InternalFirst>("InternalFirst", "procedure"),
      Method<DS, +[](DS* D, SV Bookmark) { (D->*(&DSA::InternalGotoBookmark))(BookmarkNumber(Bookmark)); }>(
          "InternalGotoBookmark", "procedure(const Bookmark: TBookmarkStr)"),
      Method<DS, +[](DS* D, Integer B) { (D->*(&DSA::InternalInitRecord))(BufferOf(D, B)); }>(
          "InternalInitRecord", "procedure(Buffer: PChar)"),
      Method<DS, &DSA::InternalLast>("InternalLast", "procedure"),
      Method<DS, &DSA::InternalPost>("InternalPost", "procedure"),
      Method<DS, +[](DS* D, Integer B) { (D->*(&DSA::InternalSetToRecord))(BufferOf(D, B)); }>(
          "InternalSetToRecord", "procedure(Buffer: PChar)"),
      Method<DS, +[](DS* D, Integer B, Integer Flag) { BufferOf(D, B).BookmarkFlag = TBookmarkFlag(Flag); }>(
          "SetBookmarkFlag", "procedure(Buffer: PChar; Value: TBookmarkFlag)"),
      Method<DS, +[](DS* D, Integer B, SV Data) { BufferOf(D, B).Bookmark = BookmarkNumber(Data); }>(
          "SetBookmarkData", "procedure(Buffer: PChar; const Data: TBookmarkStr)"),
      Method<DS, +[](DS* D, F* Fld, void* Buffer) {
        // A non-nil buffer raises here, before the field is changed. What remains is the request
        // to clear, carried out by storing Null.
        if (Buffer) NoFieldBuffer();
        D->SetFieldValue(Fld, Null());
      }>("SetFieldData", "procedure(Field: TField; Buffer: Pointer)"),
      Method<DS, +[](DS* D, Integer B, Integer Mode, bool DoCheck) {
        return (D->*(&DSA::GetRecord))(BufferOf(D, B), TGetMode(Mode), DoCheck);
      }>("GetRecord", "function(Buffer: PChar; GetMode: TGetMode; DoCheck: Boolean): TGetResult"),
      Method<DS, &DSA::InternalClose>("InternalClose", "procedure"),
      Method<DS, &DSA::InternalHandleException>("InternalHandleException", "procedure"),
      Method<DS, &DSA::InternalInitFieldDefs>("InternalInitFieldDefs", "procedure"),
      Method<DS, &DSA::InternalOpen>("InternalOpen", "procedure"),
      Method<DS, &DSA::IsCursorOpen>("IsCursorOpen", "function: Boolean"),
      Method<DS, +[](DS* D) { return HandleOf(D->ActiveBuffer()); }>("ActiveBuffer", "function: PChar"),
      Method<DS, +[](DS* D, F* Fld, Integer Mode) { return DataSetVariant(D->CreateBlobStream(Fld, TBlobStreamMode(Mode))); }>(
          "CreateBlobStream", "function(Field: TField; Mode: TBlobStreamMode): TStream"),
      Method<DS, +[](DS* D, Integer B) { return D->GetCurrentRecord(BufferOf(D, B)); }>(
          "GetCurrentRecord", "function(Buffer: PChar): Boolean"),
      Method<DS, +[](DS* D, TList* List) { D->GetDetailDataSets(List); }>("GetDetailDataSets",
                                                                         "procedure(List: TList)"),
      Method<DS, +[](DS* D, TList* Master, TList* Detail) {
        // The dataset fills vectors of fields while the script passes TList objects, so the
        // results are collected here first. The script's lists are added to, not emptied: fields
        // already in them stay in front.
        std::vector<TField*> M, Dt;
        D->GetDetailLinkFields(M, Dt);
        for (TField* Fld : M) Master->Add(Fld);
        for (TField* Fld : Dt) Detail->Add(Fld);
      }>("GetDetailLinkFields", "procedure(MasterFields, DetailFields: TList)"),
      Method<DS, +[](DS* D, Integer FieldNo, Variant& Buffer) {
        // An unknown field number gives a null pointer here and so an empty text, an empty array
        // and a result of 0 rather than an error.
        TField* Fld = D->Fields()->FieldByNumber(FieldNo);
        const AnsiString Data = Fld ? Fld->AsString() : AnsiString();
        // The script's variable is replaced by a new array, so it needs no particular size
        // beforehand. The result is the number of bytes in it.
        Buffer = ByteArrayOf(Data);
        return Integer(Data.size());
      }>("GetBlobFieldData", "function(FieldNo: Integer; var Buffer: TBlobByteData): Integer"),
      Method<DS, +[](DS* D, F* Fld, void* Buffer) {
        // The value read into V is dropped; the script is told merely whether there was one.
        if (Buffer) NoFieldBuffer();
        Variant V;
        return D->GetFieldValue(Fld, V);
      }>("GetFieldData", "function(Field: TField; Buffer: Pointer): Boolean"),
      Method<DS, +[](DS* D, TList* List, SV Names) {
        // The names are resolved into a vector first, so if GetFieldList raises, the script's list
        // is unchanged. Found fields are added behind what the list already holds.
        std::vector<TField*> Fields;
        D->GetFieldList(Fields, Names);
        for (TField* Fld : Fields) List->Add(Fld);
      }>("GetFieldList", "procedure(List: TList; const FieldNames: string)"),
      Method<DS, +[](DS*, SV Src, const Variant&, bool) { return Integer(Src.size()); }>(
          "Translate", "function(Src, Dest: PChar; ToOem: Boolean): Integer"),

      // TField
      Method<F, +[](F* Fld, SV TypeName) { (Fld->*(&FA::AccessError))(TypeName); }>(
          "AccessError", "procedure(const TypeName: string)"),
      Method<F, &F::Bind>("Bind", "procedure(Binding: Boolean)"),
      ClassMethod<F, &CheckTypeSize>("CheckTypeSize", "procedure(Value: Integer)"),
      Method<F, +[](F* Fld) {
        // An event without a handler is skipped. The call runs the handler alone and does not
        // touch the field's value.
        if (Fld->OnChange.Assigned()) Fld->OnChange(Fld);
      }>("Change", "procedure"),
      Method<F, +[](F*) {}>("FreeBuffers", "procedure"),
      Method<F, &FA::GetAsBoolean>("GetAsBoolean", "function: Boolean"),
      Method<F, +[](F* Fld) { return ByteArrayOf(Fld->AsString()); }>("GetAsByteArray", "function: Variant"),
      Method<F, &FA::GetAsCurrency>("GetAsCurrency", "function: Currency"),
      Method<F, +[](F* Fld) { return VarFromDateTime((Fld->*(&FA::GetAsDateTime))()); }>("GetAsDateTime",
                                                                                        "function: TDateTime"),
      Method<F, &FA::GetAsFloat>("GetAsFloat", "function: Double"),
      Method<F, &FA::GetAsInteger>("GetAsInteger", "function: Longint"),
      Method<F, &FA::GetAsString>("GetAsString", "function: string"),
      Method<F, &F::AsWideString>("GetAsWideString", "function: WideString"),
      Method<F, &FA::GetAsVariant>("GetAsVariant", "function: Variant"),
      Method<F, &F::CanModify>("GetCanModify", "function: Boolean"),
      Method<F, &ClassDesc>("GetClassDesc", "function: string"),
      Method<F, &F::DataSize>("GetDataSize", "function: Integer"),
      Method<F, +[](F*, void*, void*) -> bool { NoFieldBuffer(); }>("CopyData",
                                                                     "function(Source, Dest: Pointer): Boolean"),
      Method<F, &FA::GetDefaultWidth>("GetDefaultWidth", "function: Integer"),
      Method<F, &F::FieldNo>("GetFieldNo", "function: Integer"),
      Method<F, +[](F* Fld) { return !Fld->CustomConstraint().empty(); }>("GetHasConstraints", "function: Boolean"),
      Method<F, &F::IsNull>("GetIsNull", "function: Boolean"),
      Method<F, &F::Size>("GetSize", "function: Integer"),
      Method<F, +[](F* Fld, AnsiString& Text, bool DisplayText) { Text = (Fld->*(&FA::GetText))(DisplayText); }>(
          "GetText", "procedure(var Text: string; DisplayText: Boolean)"),
      Method<F, +[](F* Fld, WideString& Text, bool DisplayText) {
        // GetText gives UTF-8, so the wide variant is the same text converted, with DisplayText
        // handled identically.
        Text = Utf8ToWide((Fld->*(&FA::GetText))(DisplayText));
      }>("GetWideText", "procedure(var Text: WideString; DisplayText: Boolean)"),
      Method<F, &F::SetAsBoolean>("SetAsBoolean", "procedure(Value: Boolean)"),
      Method<F, +[](F* Fld, const Variant& V) { Fld->SetAsString(BytesOf(V)); }>("SetAsByteArray",
                                                                                 "procedure(const Value: Variant)"),
      Method<F, &F::SetAsCurrency>("SetAsCurrency", "procedure(Value: Currency)"),
      Method<F, &F::SetAsDateTime>("SetAsDateTime", "procedure(Value: TDateTime)"),
      Method<F, &F::SetAsFloat>("SetAsFloat", "procedure(Value: Double)"),
      Method<F, &F::SetAsInteger>("SetAsInteger", "procedure(Value: Longint)"),
      Method<F, &F::SetAsString>("SetAsString", "procedure(const Value: string)"),
      Method<F, &F::SetAsWideString>("SetAsWideString", "procedure(const Value: WideString)"),
      Method<F, &F::SetAsVariant>("SetAsVariant", "procedure(const Value: Variant)"),
      TakesNil(Method<F, &F::SetDataSet>("SetDataSet", "procedure(ADataSet: TDataSet)"), "ADataSet"),
      Method<F, +[](F* Fld, Integer Kind) { Fld->SetFieldKind(TFieldKind(Kind)); }>("SetFieldKind",
                                                                                     "procedure(Value: TFieldKind)"),
      TakesNil(Method<F, &F::SetParentField>("SetParentField", "procedure(AField: TObjectField)"), "AField"),
      Method<F, &F::SetSize>("SetSize", "procedure(Value: Integer)"),
      Method<F, &F::SetText>("SetText", "procedure(const Value: string)"),
      Method<F, +[](F* Fld, const WideString& V) { Fld->SetText(WideToUtf8(V)); }>(
          "SetWideText", "procedure(const Value: WideString)"),
      Method<F, &FA::SetVarValue>("SetVarValue", "procedure(const Value: Variant)"),
      // The value of a TVarRec record; a plain value stands for the record of itself.
      Method<F, +[](F* Fld, const Variant& V) {
        // The argument may be a reference to a script variable, so its type is looked at after
        // following that reference.
        const Variant& Value = DerefVariant(V);
        // Objects and interfaces are kept apart from plain values because a record arrives as one
        // of them. Anything else is treated as the value itself.
        if (Value.Type() != varDispatch && Value.Type() != varUnknown) {
          // An unassigned Variant leaves the field as it is. Null is not the same as empty, so it
          // goes on to SetAsVariant.
          if (!VarIsEmpty(Value)) Fld->SetAsVariant(Value);
        } else if (const TScriptVarRec* R = RecordArg<TScriptVarRec>(Value)) {
          // Reached when the object really is a TVarRec record; another object is ignored without
          // an error. A record holding vtInteger and 5 passes through VarRecOf and assigns the
          // integer 5.
          Fld->AssignValue(VarRecOf(*R));
        }
      }>("AssignValue", "procedure(const Value: IDispatch)"),
      MethodByCount<F, +[](F* Fld, void* Buffer, bool) {
        // NativeFormat can be left out, in which case it counts as True. It has no influence, as
        // no data is copied in either format.
        if (Buffer) NoFieldBuffer();
        return !Fld->IsNull();
      }, true>("GetData", "function(Buffer: Pointer; NativeFormat: Boolean): Boolean"),
      ClassMethod<F, +[](const TMetaClass* Class) { return Class->InheritsFrom(TBlobField::StaticClass()); }>(
          "IsBlob", "function: Boolean"),
      MethodByCount<F, +[](F* Fld, void* Buffer, bool) {
        // The address is refused before the field is cleared, so a script that passes one keeps
        // its old value.
        if (Buffer) NoFieldBuffer();
        Fld->Clear();
      }, true>("SetData", "procedure(Buffer: Pointer; NativeFormat: Boolean)"),
      Method<F, +[](F* Fld, Integer Type) { (Fld->*(&FA::SetDataType))(TFieldType(Type)); }>(
          "SetFieldType", "procedure(Value: TFieldType)"),

      // TDataLink
      Method<TDataLink, &LA::ActiveChanged>("ActiveChanged", "procedure"),
      Method<TDataLink, &LA::CheckBrowseMode>("CheckBrowseMode", "procedure"),
      Method<TDataLink, +[](TDataLink* L, Integer Event, Integer Info) {
        (L->*(&LA::DataEvent))(TDataEvent(Event), NativeInt(Info));
      }>("DataEvent", "procedure(Event: TDataEvent; Info: Longint)"),
      Method<TDataLink, &LA::DataSetChanged>("DataSetChanged", "procedure"),
      Method<TDataLink, &LA::DataSetScrolled>("DataSetScrolled", "procedure(Distance: Integer)"),
      Method<TDataLink, &LA::EditingChanged>("EditingChanged", "procedure"),
      // The link clears the field when its control took the focus.
      Method<TDataLink, +[](TDataLink* L, Variant& Field) {
        // The cast gives null for a value that holds no field. The link receives the address of
        // this local pointer, so it can clear it without touching the script's variable.
        auto* Asked = dynamic_cast<TField*>(ScriptVariantToObject(DerefVariant(Field)));
        (L->*(&LA::FocusControl))(&Asked);
        if (!Asked) Field = Null();
      }>("FocusControl", "procedure(var Field: TField)"),
      Method<TDataLink, &TDataLink::ActiveRecord>("GetActiveRecord", "function: Integer"),
      Method<TDataLink, &TDataLink::BOF>("GetBOF", "function: Boolean"),
      Method<TDataLink, &TDataLink::BufferCount>("GetBufferCount", "function: Integer"),
      Method<TDataLink, &TDataLink::Eof>("GetEOF", "function: Boolean"),
      Method<TDataLink, &TDataLink::RecordCount>("GetRecordCount", "function: Integer"),
      Method<TDataLink, &LA::LayoutChanged>("LayoutChanged", "procedure"),
      Method<TDataLink, &TDataLink::MoveBy>("MoveBy", "function(Distance: Integer): Integer"),
      Method<TDataLink, &LA::RecordChanged>("RecordChanged", "procedure(Field: TField)"),
      Method<TDataLink, &TDataLink::SetActiveRecord>("SetActiveRecord", "procedure(Value: Integer)"),
      Method<TDataLink, &TDataLink::SetBufferCount>("SetBufferCount", "procedure(Value: Integer)"),
      Method<TDataLink, &LA::UpdateData>("UpdateData", "procedure"),
      Method<TDataLink, &TDataLink::Edit>("Edit", "function: Boolean"),
      Method<TDataLink, &TDataLink::ExecuteAction>("ExecuteAction", "function(Action: TBasicAction): Boolean"),
      Method<TDataLink, &TDataLink::UpdateAction>("UpdateAction", "function(Action: TBasicAction): Boolean"),
      Method<TDataLink, &TDataLink::UpdateRecord>("UpdateRecord", "procedure"),

      // Properties the library does not publish
      Property<DS, &DS::DataSetField, &DS::SetDataSetField>("DataSetField", "TDataSetField"),
      Property<DS, &DS::FieldDefList>("FieldDefList", "TFieldDefList"),
      Property<DS, &DS::FieldList>("FieldList", "TFieldList"),
      Property<F, &F::EditMask>("EditMaskPtr", "TEditMask"),
      Property<F, &F::ParentField, &F::SetParentField>("ParentField", "TObjectField"),
      Property<F, &ValidCharsText, &SetValidCharsText>("ValidChars", "TFieldChars"),
      Property<TDataLink, &TDataLink::DataSourceFixed, &TDataLink::SetDataSourceFixed>("DataSourceFixed", "Boolean"),
      // The typed values of the field classes
      Property<TStringField, &F::AsString, &F::SetAsString>("Value", "string"),
      Property<TWideStringField, &F::AsWideString, &F::SetAsWideString>("Value", "WideString"),
      Property<TWideMemoField, &F::AsWideString, &F::SetAsWideString>("Value", "WideString"),
      Property<TIntegerField, &F::AsInteger, &F::SetAsInteger>("Value", "Longint"),
      Property<TFloatField, &F::AsFloat, &F::SetAsFloat>("Value", "Double"),
      Property<TBCDField, &F::AsCurrency, &F::SetAsCurrency>("Value", "Currency"),
      Property<TBooleanField, &F::AsBoolean, &F::SetAsBoolean>("Value", "Boolean"),
      Property<TDateTimeField, +[](TDateTimeField* Fld) { return VarFromDateTime(Fld->AsDateTime()); },
               +[](TDateTimeField* Fld, const Variant& V) { Fld->SetAsDateTime(V.AsDouble()); }>("Value",
                                                                                                 "TDateTime"),
      Property<TGuidField, +[](TGuidField* Fld) {
        // Starts as the zero GUID, which is what a script reads from a null field; there is no
        // text to parse in that case.
        GUID G{};
        if (!Fld->IsNull()) G = StringToGUID(Fld->AsString());
        // The record is made from a local value and has no tie to the field. A script that changes
        // a member of it has to assign the record back to AsGuid for the field to change.
        return NewRecord<WGuid>(G);
      }, +[](TGuidField* Fld, const Variant& V) {
        // A value that is no GUID record leaves the field alone, and so does Null; clearing the
        // field takes Clear or another value property.
        if (auto* G = RecordArg<GUID>(V)) Fld->SetAsString(GUIDToString(*G));
      }>("AsGuid", "TGUID"),
      Property<TBlobField, &F::AsString, &F::SetAsString>("Value", "string"),
      Property<TBlobField, &TBlobField::Transliterate, &TBlobField::SetTransliterate>("Transliterate", "Boolean"),
      Property<TInterfaceField, &F::AsVariant, &F::SetAsVariant>("Value", "IUnknown"),
      Property<TIDispatchField, &F::AsVariant, &F::SetAsVariant>("Value", "IDispatch"),
      Property<TAggregateField, &TAggregateField::Handle, &TAggregateField::SetHandle>("Handle", "Pointer"),
      Property<TAggregateField, &TAggregateField::ResultType,
               +[](TAggregateField* Fld, Integer T) { Fld->SetResultType(TFieldType(T)); }>("ResultType",
                                                                                            "TFieldType"),
      Property<TArrayField, &F::Size, &F::SetSize>("Size", "Integer"),
      Property<TObjectField, &TObjectField::FieldCount>("FieldCount", "Integer"),
      Property<TObjectField, &TObjectField::Fields>("Fields", "TFields"),
      Property<TObjectField, &TObjectField::FieldValues, &TObjectField::SetFieldValues>("FieldValues", "Variant",
                                                                                        true),
      Property<TObjectField, &TObjectField::UnNamed>("UnNamed", "Boolean"),
      Property<TDataSetField, &TDataSetField::NestedDataSet>("NestedDataSet", "TDataSet"),

      // The accessors behind the properties above, and a connection's steps
      Method<TAggregateField, &TAggregateField::SetHandle>("SetHandle", "procedure(Value: Pointer)"),
      Method<TAggregateField, &TAggregateField::Handle>("GetHandle", "function: Pointer"),
      Method<TBlobField, &TBlobField::BlobSize>("GetBlobSize", "function: Integer"),
      Method<TObjectField, &TObjectField::Fields>("GetFields", "function: TFields"),
      Method<TObjectField, &TObjectField::FieldValues>("GetFieldValue", "function(Index: Integer): Variant"),
      Method<TObjectField, &TObjectField::SetFieldValues>("SetFieldValue",
                                                          "procedure(Index: Integer; const Value: Variant)"),
      Method<TCustomConnection, &CA::DoConnect>("DoConnect", "procedure"),
      Method<TCustomConnection, &CA::DoDisconnect>("DoDisconnect", "procedure"),
      Method<TCustomConnection, &CA::GetConnected>("GetConnected", "function: Boolean"),
};

}  // namespace

// The span covers the static table and takes its length from the array, so it stays valid to the
// program's end and new entries need no change here.
std::span<const TEntry> DataSetMemberEntries() { return cMembers; }

}  // namespace qw::bind
