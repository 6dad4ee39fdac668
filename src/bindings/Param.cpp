// Parameter strings for scripts: the routines over NAME=VALUE texts, the parameter and its list,
// and the names of the host's command parameters. Texts cross as script strings: a routine that
// changes a parameter string changes the script's variable, in a buffer the unit sizes.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "runtime/Param.h"

namespace qw {

namespace {

using namespace bind;

/// Calls Edit on a buffer holding Text with room for Extra more bytes, and takes the result back.
template <class F>
bool EditInBuffer(AnsiString& Text, size_t Extra, F Edit) {
  // Edit works on a copy, so a call that fails halfway leaves the script's text exactly as it was.
  AnsiString Buffer = Text;
  // The added byte is for the terminating zero. With the seven bytes of "A=1|B=2" and Extra 0, the
  // buffer is eight bytes long, and everything past the text is zero.
  Buffer.resize(Text.size() + Extra + 1, '\0');
  // Edit is told the full capacity, terminator included: 8 in the example above, not the text
  // length of 7. It must stay within that size and leave the text zero-terminated.
  const bool Done = Edit(Buffer.data(), Integer(Buffer.size()));
  // Rebuilding from c_str() cuts the text at its first zero byte and so drops the unused tail. If
  // Edit shortens the example to "A=1", Text ends up three bytes long, not eight. Assigning Buffer
  // itself would carry the padding into the script's string.
  if (Done) Text = AnsiString(Buffer.c_str());
  return Done;
}

// The short-string form of the lookup: it differs from GetState_ParameterPChar only in limiting
// the length of the value.
bool GetParameter(std::string_view P, std::string_view Name, AnsiString& Value) {
  // The answer is taken before the value is trimmed, so a parameter whose value is too long still
  // counts as found.
  const bool Found = GetState_ParameterFromString(P, Name, Value);
  // A value of exactly cMaxShortParameterValue bytes is kept whole; a longer one loses its tail.
  // The test does not depend on Found, so whatever Value holds on return fits the limit, including
  // text left from before the call.
  if (Value.size() > size_t(cMaxShortParameterValue)) Value.resize(size_t(cMaxShortParameterValue));
  return Found;
}

template <class T>
auto ListGetter(bool (TParameterList::*Get)(std::string_view, T&) const) {
  return Get;
}

// Routines over plain strings come first, then constructors and list members, then the classes,
// the constant names and the two properties. The typed getters share one shape: they return
// whether they succeeded and deliver the value through the var argument, so a script should test
// the result before using the value. GetState_ParameterAsString and GetState_ParameterAsPChar lead
// to the same member function, so a change to it shows under both names.
const TEntry cEntries[] = {
    Routine<&GetParameter>("GetState_Parameter",
                           "function(P: string; const Name: ShortString; var Value: ShortString): Boolean"),
    Routine<+[](AnsiString& P, std::string_view Name) {
      // Removing a parameter needs no additional room, so Extra is 0 and the buffer only gains its
      // terminator. The success flag is dropped because the script sees a procedure; after a
      // failure P simply keeps its old text.
      EditInBuffer(P, 0, [&](AnsiChar* B, Integer Size) { return SetState_RemoveParameter(B, Size, Name); });
    }>("SetState_RemoveParameter", "procedure(var P: string; const Name: string)"),
    Routine<+[](std::string_view P, std::string_view Name, AnsiString& Value) {
      // Passes the value through at its full length, without the limit that GetParameter applies.
      // Use this entry where a value may be longer than a short string.
      return GetState_ParameterFromString(P, Name, Value);
    }>("GetState_ParameterPChar", "function(P: string; const Name: string; var Value: string): Boolean"),
    Routine<+[](AnsiString& P, std::string_view Name, std::string_view Value) {
      // No sized buffer is needed here, although the text may grow: SetState_ParameterInString
      // takes the string object itself, and P refers to the script's variable, so the change is
      // seen there directly.
      SetState_ParameterInString(P, Name, Value);
    }>("SetState_ParameterPChar", "procedure(var P: string; const Name: string; Value: string)"),
    Routine<+[](AnsiString& P, std::string_view Name, std::string_view Value) {
      // Makes the same call as SetState_ParameterPChar. The two entries differ only in name and
      // declaration, so keep them alike when changing either.
      SetState_ParameterInString(P, Name, Value);
    }>("SetState_Parameter", "procedure(var P: string; const Name: string; const Value: string)"),
    Routine<&EncodeParameterString>("EncodeParameterString", "function(const S: string): string"),
    Routine<&DecodeParameterString>("DecodeParameterString", "function(const S: string): string"),

    Constructor<TParameter, +[](const TMetaClass*, std::string_view Name,
                                std::string_view Value) { return new TParameter(Name, Value); }>(
        "Create", "constructor(const AName: string; const AValue: string)"),
    Constructor<TParameterList>(),
    Method<TParameterList, +[](TParameterList* L, std::string_view P) { L->SetState_FromString(P); }>(
        "SetState", "procedure(P: string)"),
    Method<TParameterList, +[](TParameterList* L, AnsiString& P) { P = L->GetState_ToString(); }>(
        "GetState", "procedure(var P: string)"),
    Method<TParameterList, &TParameterList::SetState_FromString>("SetState_FromString", "procedure(const S: string)"),
    Method<TParameterList, &TParameterList::GetState_ToString>("GetState_ToString", "function: string"),
    Method<TParameterList, &TParameterList::GetState_ParameterByName>("GetState_ParameterByName",
                                                                      "function(const AName: string): TParameter"),
    Method<TParameterList, &TParameterList::SetState_RemoveByName>("SetState_RemoveByName",
                                                                   "function(const AName: string): Boolean"),
    Method<TParameterList, &TParameterList::SetState_AddParameter>(
        "SetState_AddParameter", "procedure(const AName: string; const AValue: string)"),
    Method<TParameterList, &TParameterList::SetState_AddParameterAsString>(
        "SetState_AddParameterAsString", "procedure(const AName: string; const Value: string)"),
    Method<TParameterList, &TParameterList::SetState_AddParameterAsBoolean>(
        "SetState_AddParameterAsBoolean", "procedure(const AName: string; Value: Boolean)"),
    Method<TParameterList, &TParameterList::SetState_AddParameterAsInteger>(
        "SetState_AddParameterAsInteger", "procedure(const AName: string; Value: Integer)"),
    Method<TParameterList, &TParameterList::SetState_AddParameterAsDouble>(
        "SetState_AddParameterAsDouble", "procedure(const AName: string; const Value: Double)"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsString>(
        "GetState_ParameterAsString", "function(const Name: string; var Value: string): Boolean"),
    // The value as a string: scripts hold no text buffers.
    Method<TParameterList, &TParameterList::GetState_ParameterAsString>(
        "GetState_ParameterAsPChar", "function(const Name: string; var Value: string): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsLongInt>(
        "GetState_ParameterAsLongInt", "function(const Name: string; var Value: LongInt): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsInteger>(
        "GetState_ParameterAsInteger", "function(const Name: string; var Value: Integer): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsSmallInt>(
        "GetState_ParameterAsSmallInt", "function(const Name: string; var Value: SmallInt): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsWord>(
        "GetState_ParameterAsWord", "function(const Name: string; var Value: Word): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsBoolean>(
        "GetState_ParameterAsBoolean", "function(const Name: string; var Value: Boolean): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsWordBool>(
        "GetState_ParameterAsWordBool", "function(const Name: string; var Value: WordBool): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsReal>(
        "GetState_ParameterAsReal", "function(const Name: string; var Value: Real): Boolean"),
    Method<TParameterList, &TParameterList::GetState_ParameterAsDouble>(
        "GetState_ParameterAsDouble", "function(const Name: string; var Value: Double): Boolean"),
    Method<TParameterList, &TParameterList::ClearAllParameters>("ClearAllParameters", "procedure"),
    Class<TParameter>(),
    Class<TParameterList>(),
    TextConstant("cGetStateParameter", "GetActionState"),
    TextConstant("cGetStateCaption", "Caption"),
    TextConstant("cGetStateEnabled", "Enabled"),
    TextConstant("cGetStateChecked", "Checked"),
    TextConstant("cValueParam", "_Value_"),
    TextConstant("cEditParam", "_Edit_"),
    TextConstant("cListParam", "_ListItems_"),
    TextConstant("cGetListParam", "_GetList_"),
    TextConstant("cModeParam", "Mode"),
    TextConstant("cPathParam", "_Path_"),
    TextConstant("cGetCountParam", "_GetCount_"),
    TextConstant("cGetItemParam", "_GetItem_"),
    TextConstant("cParamDelimiter", "|"),
    TextConstant("cParamDelim2", "\x02"),
    TextConstant("CValuesDelimiter", "~"),
    // The item's name and value (fields of the object).
    Property<TParameter, +[](TParameter* P) { return P->Name; },
             +[](TParameter* P, const AnsiString& V) { P->Name = V; }>("Name", "string"),
    Property<TParameter, +[](TParameter* P) { return P->Value; },
             +[](TParameter* P, const AnsiString& V) { P->Value = V; }>("Value", "string"),
};

// TUnit needs no prefix in this namespace, because bind is the only one opened here. The accessor
// below has to write bind::TUnit, as it stands outside the block with that using directive.
const TUnit cUnit{"RT_Param_imp", cEntries};

}  // namespace

// Returns a reference to a static object, so the caller may keep it for the life of the program
// and must not free it.
const bind::TUnit& RT_Param_imp() { return cUnit; }

}  // namespace qw
